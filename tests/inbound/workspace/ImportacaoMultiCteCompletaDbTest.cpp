// The batch CT-e import with the real third-generation form: a CT-e 3.00 becomes an invoice with the
// batch's account and cost object, and a blocked material leaves only its error in the row's log.
#include "ImportacaoXmlTestSupport.h"
#include "framework/FormFactory.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QDateEdit>

using namespace kavro;
using namespace kavro::test;

namespace {

class MultiCteCompletaDb : public ImportacaoXmlDb {
protected:
    void SetUp() override
    {
        ImportacaoXmlDb::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (1, 'N')");
        cadastraFreteCte();
    }
    void insereLinha(int id, const QString& chave)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE, CTE_CHAVE_ACESSO,"
                << "  CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_XML, CTE_FINALIZADO) VALUES (:ID, :ID, :ID, '1', :CHAVE, :EMISSAO, 'A', :XML, 0)";
        q.paramByName("ID").setAsFloat(id);
        q.paramByName("CHAVE").setAsString(chave);
        q.paramByName("EMISSAO").setAsDateTime(QDateTime(hoje(), QTime(8, 0)));
        q.paramByName("XML").setAsString(cteFrete(chave, hoje(), id));
        q.execSql();
        insereMde(id, 1, chave, QStringLiteral("CTE"));
    }
    QString logDe(int id)
    {
        db::Query q(db());
        q.sql() << "SELECT CTE_LOG_ERROS FROM KAVRO_VEN.ITEM_MULTICTE WHERE ID_ITEM_MULTICTE = :ID";
        q.paramByName("ID").setAsFloat(id);
        q.open();
        return q.fieldByName("CTE_LOG_ERROS").asString();
    }
    void importa(int id)
    {
        inbound::TF_Nota_Entrada_Novo& f = formMostrado();
        {
            const QSignalBlocker b(f.pgPrincipal);
            f.pgPrincipal->setCurrentWidget(f.tsMultiCte);
        }
        f.cxDataInicialMultiCTE->setDate(hoje().addDays(-30));
        f.btnLocalizaClick(f.btnLocaliza);
        ASSERT_TRUE(f.Q_MultiCTE.locate("ID_ITEM_MULTICTE", double(id)));
        f.btnImportarMultiCTEClick(f.btnImportarMultiCTE);
    }
    framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> real_{xmlimport::criaImportacaoV3};
};

} // namespace

TEST_P(MultiCteCompletaDb, ACte300BecomesAnInvoiceWithTheBatchsAccountAndObject)
{
    const QString chave = chaveCteDoMes(hoje(), 71);
    insereLinha(71, chave);
    importa(71);
    EXPECT_EQ(logDe(71), QString());
    EXPECT_EQ(dialogs->texts(), QStringList{});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave AND CODIGO_FORNECEDOR = 103"
                    " AND SEQUENCIAL_CATEGORIA_ENTRADA = 4", chave),
              1);
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR_TOTAL FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", chave).toDouble(), 350.10);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE CODIGO_MATERIAL = 300 AND :chave IS NOT NULL", chave), 1);
    // A cost row carries the batch's cost object and account (its number), with the freight's value.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE CODIGO_OBJETO_CUSTO = 55 AND CODIGO_EMPENHO = 3101"
                    " AND CODIGO_MATERIAL = 300 AND VALOR = 350.1 AND :chave IS NOT NULL", chave),
              1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_NFE.HISTORICO_MANIFESTO WHERE :chave IS NOT NULL", chave), 0) << "a CT-e is never confirmed";
}

TEST_P(MultiCteCompletaDb, ABlockedMaterialLeavesItsErrorInTheRowsLogAndNothingWritten)
{
    exec("UPDATE KAVRO_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 300");
    const QString chave = chaveCteDoMes(hoje(), 72);
    insereLinha(72, chave);
    importa(72);
    // The blocked material is not mapped: the save's check of the row stops the import.
    EXPECT_EQ(logDe(72), QStringLiteral("Erro ao importar nota 72 - Existe campo Para do produto que deve ser informado."));
    EXPECT_EQ(dialogs->texts(), QStringList{}) << "the unattended batch shows no box";
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE :chave IS NOT NULL", chave), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE :chave IS NOT NULL", chave), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR WHERE :chave IS NOT NULL", chave), 0);
}

KAVRO_DB_TEST_SUITE(MultiCteCompletaDb);
