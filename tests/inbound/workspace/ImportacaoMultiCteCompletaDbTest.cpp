// The batch CT-e import with the real forms: a CT-e 3.00 becomes an invoice with the batch's account
// and cost object, and a blocked material leaves only its error in the row's log; a CT-e 4.00 goes to
// the second generation, one line per freight component, and its invoice stays open in the editor.
#include "ImportacaoXmlTestSupport.h"
#include "OutraEstacaoImportacao.h"
#include "ScopedSettings.h"
#include "framework/widgets/FormFactory.h"
#include "Fixtures.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QDateEdit>

using namespace kavro;
using namespace kavro::test;

namespace {

// The freight components of the public DACTE "dacte_tomador_outros" (221.19 in all).
const std::pair<const char*, const char*> kComponentesDacte[] = {{"FPESO", "117.78"}, {"FVALOR", "4.24"}, {"PEDAGIO", "13.11"},
                                                                 {"TAXAS", "79.64"},  {"GRIS", "3.15"},   {"TAS", "3.27"}};

// The carrier's freight CT-e 4.00 with the DACTE's components in place of its single value.
QString cteDeComponentes(const QString& chave, const QDate& emissao, int numero)
{
    QString prestacao = QStringLiteral("<vPrest><vTPrest>221.19</vTPrest><vRec>221.19</vRec>");
    for (const auto& [nome, valor] : kComponentesDacte)
        prestacao += QStringLiteral("<Comp><xNome>%1</xNome><vComp>%2</vComp></Comp>").arg(QLatin1String(nome), QLatin1String(valor));
    prestacao += QStringLiteral("</vPrest>");
    return cteFrete(chave, emissao, numero, QStringLiteral("4.00"))
        .replace(QStringLiteral("<vPrest><vTPrest>350.10</vTPrest><vRec>350.10</vRec></vPrest>"), prestacao);
}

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
    void insereLinha(int id, const QString& chave, const QString& xml = {})
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE, CTE_CHAVE_ACESSO,"
                << "  CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_XML, CTE_FINALIZADO) VALUES (:ID, :ID, :ID, '1', :CHAVE, :EMISSAO, 'A', :XML, 0)";
        q.paramByName("ID").setAsFloat(id);
        q.paramByName("CHAVE").setAsString(chave);
        q.paramByName("EMISSAO").setAsDateTime(QDateTime(hoje(), QTime(8, 0)));
        q.paramByName("XML").setAsString(xml.isEmpty() ? cteFrete(chave, hoje(), id) : xml);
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
    // A material of the category's parameters for each of the DACTE's components (301 to 306).
    void parametrosDosComponentes()
    {
        int i = 0;
        for (const auto& [nome, valor] : kComponentesDacte) {
            (void)valor;
            const int material = 301 + i;
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA,"
                                " CODIGO_ALMOXARIFADO) VALUES (%1, '%2', 'UN', 'D', 0, 1)")
                     .arg(material)
                     .arg(QLatin1String(nome)));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (%1, 1)").arg(material));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (%1, 'UN', 1)").arg(material));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA,"
                                " MATERIAL_DESCRICAO_DE, CODIGO_MATERIAL, UNIDADE_MEDIDA, CST_ICMS, ALIQUOTA_ICMS, CST_IPI, ALIQUOTA_IPI,"
                                " CST_PIS_COFINS, ALIQUOTA_PIS, ALIQUOTA_COFINS) VALUES (%1, 4, '%2', %3, 'UN', '090', 0, '49', 0, '98', 0, 0)")
                     .arg(10 + i)
                     .arg(QLatin1String(nome))
                     .arg(material));
            ++i;
        }
    }
    framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> real_{xmlimport::criaImportacaoV3};
    framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V2_Novo> realV2_{xmlimport::criaImportacaoV2};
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
    // ... and it is the item's only one: no freight row counts the cost a second time.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE :chave IS NOT NULL", chave), 1);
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

TEST_P(MultiCteCompletaDb, ACte400GoesToTheSecondGenerationOneLinePerComponentAndStaysOpen)
{
    parametrosDosComponentes();
    const QString chave = chaveCteDoMes(hoje(), 72);
    insereLinha(72, chave, cteDeComponentes(chave, hoje(), 72));
    importa(72);
    EXPECT_EQ(logDe(72).toStdString(), "");
    // Each component is a line of its own parameter's material, at its own value.
    ASSERT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", chave), 1);
    EXPECT_EQ(DbTest::linhas("SELECT CODIGO_MATERIAL, VALOR_MERCADORIA FROM KAVRO_MAT.ITEM_ENTRADA WHERE CODIGO_MATERIAL > 300 ORDER BY CODIGO_MATERIAL"),
              (QStringList{"301|117.78", "302|4.24", "303|13.11", "304|79.64", "305|3.15", "306|3.27"}));
    // The second generation has no unattended mode: its success box shows; the invoice is left open.
    EXPECT_TRUE(dialogs->texts().contains(QStringLiteral("Documento 72 - Dados Importados com sucesso."))) << dialogs->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", chave).toString(), QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR_TOTAL FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", chave).toDouble(), 221.19);
    // ... and the editor opens on it, also when the batch drives the form.
    QStringList abertos;
    for (const auto& d : dialogs->dialogsRun())
        abertos << d.className;
    EXPECT_TRUE(abertos.contains(QStringLiteral("kavro::inbound::TF_Nota_Entrada_Detalhe_Novo"))) << abertos.join(QLatin1Char(',')).toStdString();
    // No batch or freight distribution in this generation.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE :chave IS NOT NULL", chave), 0);
}

// The batch imports a CT-e that a clerk's workstation books after the batch's save checked the key
// and before it writes: the row's log names that invoice, which stays alone with its title.
TEST_P(MultiCteCompletaDb, AnotherWorkstationBookingTheCteMidSaveLeavesOnlyItsInvoice)
{
    parametrosDosComponentes();
    const db::Database outra = database().openAnother(QStringLiteral("segunda_estacao"));
    const db::ScopeExit fecha{[] { db::Database::close(QStringLiteral("segunda_estacao")); }};
    const struct {
        const char* versao;
        int id;
        QString falha;   // the generation's frame around the refusal
    } casos[] = {
        {"3.00", 74, QStringLiteral("Erro ao importar nota 74 - %1")},
        {"4.00", 75, QStringLiteral("Importação não realizada!\r\r%1")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.versao);
        exec("DELETE FROM KAVRO_FIN.TITULO_PAGAR");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        const QString chave = chaveCteDoMes(hoje(), c.id);
        insereLinha(c.id, chave, QLatin1String(c.versao) == QLatin1String("3.00") ? QString() : cteDeComponentes(chave, hoje(), c.id));
        const NotaOutraEstacao deOutra{9000. + c.id, QString::number(c.id), hoje(), 350.10};
        int vezes = 0;
        // On SQLite the batch's unit holds the database's write lock from its start: the other
        // workstation's booking waits for it (briefly here) and is refused, and the batch's invoice
        // is the one.
        ScopedSettings espera;
        espera.set(QStringLiteral("database/lock_timeout"), 150);
        QString recusaDaOutra;
        auto observa = [&](xmlimport::MotorImportacaoXml& m) {
            m.gravacao().observa = [&](const QString& passo, int) {
                if (passo == QLatin1String("travaChave") && vezes++ == 0) {
                    try {
                        outraEstacaoImporta(outra, 1, chave, deOutra);
                    } catch (const Error& e) {
                        recusaDaOutra = e.message();
                    }
                }
            };
        };
        framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> v3{[&](QWidget* dono) {
            auto f = xmlimport::criaImportacaoV3(dono);
            observa(dynamic_cast<xmlimport::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&>(*f).motor());
            return f;
        }};
        framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V2_Novo> v2{[&](QWidget* dono) {
            auto f = xmlimport::criaImportacaoV2(dono);
            observa(dynamic_cast<xmlimport::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo&>(*f).motor());
            return f;
        }};
        dialogs->clear();
        importa(c.id);
        EXPECT_EQ(vezes, 1);
        if (!isPostgres()) {
            EXPECT_EQ(recusaDaOutra, QStringLiteral("Outra sessão está gravando no banco de dados: o documento de chave de acesso %1 não "
                                                    "pôde ser importado agora. Tente de novo quando ela terminar.")
                                         .arg(chave));
            const QStringList notas = DbTest::linhas("SELECT SEQUENCIAL_NOTA_ENTRADA, CHAVE_ACESSO_NFE FROM KAVRO_MAT.NOTA_ENTRADA");
            ASSERT_EQ(notas.size(), 1);
            EXPECT_TRUE(notas[0].endsWith(QLatin1Char('|') + chave));
            EXPECT_FALSE(notas[0].startsWith(QString::number(9000 + c.id)));
            continue;
        }
        EXPECT_EQ(recusaDaOutra, QString());
        EXPECT_EQ(logDe(c.id), c.falha.arg(recusaChaveImportada(QString::number(c.id), hoje()))) << logDe(c.id).toStdString();
        EXPECT_EQ(DbTest::linhas("SELECT SEQUENCIAL_NOTA_ENTRADA, CHAVE_ACESSO_NFE FROM KAVRO_MAT.NOTA_ENTRADA"),
                  QStringList{QString::number(9000 + c.id) + QLatin1Char('|') + chave});
        EXPECT_EQ(DbTest::linhas("SELECT SEQUENCIAL_NOTA_ENTRADA, VALOR FROM KAVRO_FIN.TITULO_PAGAR"), QStringList{QString::number(9000 + c.id) + QStringLiteral("|350.1")});
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE :chave IS NOT NULL", chave), 0);
    }
}

TEST_P(MultiCteCompletaDb, ThePublicDacteOfLayout400IsRefusedIntoTheRowsLog)
{
    const char* const arquivo = "brazilfiscalreport/tests/fixtures/dacte/dacte_tomador_outros.xml";
    QFile f(fixturePath(QString::fromLatin1(arquivo)));
    KAVRO_REQUIRE_FIXTURE(f.open(QIODevice::ReadOnly), arquivo);
    parametrosDosComponentes();
    // Its protocol carries another key (34 digits): the document checks refuse it.
    insereLinha(73, QStringLiteral("42240302484555000343570020003396861082134657"), QString::fromUtf8(f.readAll()));
    importa(73);
    EXPECT_TRUE(logDe(73).startsWith(QStringLiteral("Documento não autorizado na SEFAZ: o protocolo de autorização é de outra chave ("
                                                     "4224030248244242523254224232424242)")))
        << logDe(73).toStdString();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave",
                    QStringLiteral("42240302484555000343570020003396861082134657")),
              0);
}

