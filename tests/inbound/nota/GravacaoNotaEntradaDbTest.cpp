// The invoice row's save: the imported header and the partial updates run as one unit of work of
// their caller; the connection failing at any of its statements leaves every table as it was, and
// the save run again afterwards writes what a first one would.
#include "InstantaneoBanco.h"
#include "TestDatabase.h"

#include "inbound/nota/GravacaoNotaEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"

#include <QDate>

using namespace kavro;
using kavro::test::DbTest;

namespace {

class GravacaoNotaEntradaDb : public DbTest {
protected:
    // The header of an imported invoice as the import binds it: supplier 101, company 1, 1.380,00.
    void insereImportada(double chave, double numero, const QString& acesso)
    {
        db::Query q(db());
        inbound::preparaInsercaoNotaImportada(q);
        const QDate emissao(2026, 3, 5);
        const std::pair<const char*, QVariant> valores[] = {
            {"SEQUENCIAL_NOTA_ENTRADA", chave}, {"CODIGO_FORNECEDOR", 101.0}, {"CODIGO_EMPRESA", 1.0}, {"NOTA_ENTRADA", numero},
            {"SERIE", QStringLiteral("1")}, {"ESPECIE", QStringLiteral("NFe")}, {"DATA_EMISSAO", emissao},
            {"DATA_ENTRADA", QDateTime(emissao, QTime(0, 0))}, {"DESPESAS_ACESSORIAS", 0.0}, {"VALOR_TOTAL", 1380.0},
            {"DESCONTOS", 0.0}, {"TOTAL_PRODUTOS", 1300.0}, {"SENHA", chave}, {"VALOR_IPI", 80.0}, {"FRETE", 0.0},
            {"SEQUENCIAL_CATEGORIA_ENTRADA", 2.0}, {"USUARIO", QStringLiteral("DEMO")}, {"TIPO_FRETE", QStringLiteral("C")},
            {"PESO_BRUTO", 700.0}, {"PESO_LIQUIDO", 700.0}, {"ESPECIE_VOLUMES", QStringLiteral("SACO")}, {"DATA_LIVRO", emissao},
            {"SUBSTITUICAO_ICMS", 0.0}, {"UF", QStringLiteral("MS")}, {"VALOR_SERVICO", 0.0}, {"PLACA_VEICULO", QStringLiteral("ABC1D23")},
            {"CHAVE_ACESSO_NFE", acesso}, {"UF_PLACA", QStringLiteral("MS")}, {"ID_MODELO_DOCUMENTO_EFD", 55.0}};
        for (const auto& [nome, valor] : valores)
            q.paramByName(QString::fromLatin1(nome)).setValue(valor);
        for (const char* nulo : {"CODIGO_CLIENTE", "CODIGO_TIPO_LIGACAO", "CODIGO_GRUPO_TENSAO", "ORIGEM_FRETE", "DESTINO_FRETE",
                                 "ID_MODALIDADE_TRANSPORTE", "ID_CONTRATO"}) {
            q.paramByName(QString::fromLatin1(nulo)).setDataType(db::FieldType::Float);
            q.paramByName(QString::fromLatin1(nulo)).clear();
        }
        q.paramByName(QStringLiteral("VENCIMENTO_PARCELA")).setDataType(db::FieldType::Date);
        q.paramByName(QStringLiteral("VENCIMENTO_PARCELA")).clear();
        q.execSql();
    }
    // The save of an imported invoice 9802 beside an invoice 9801 whose divergences go to analysis.
    void grava()
    {
        db::Transaction unidade(db());
        insereImportada(9802, 7401, QStringLiteral("50260322333444000181550010000074011000074010"));
        inbound::gravaArquivoXmlNota(db(), 9802, QStringLiteral("<nfeProc versao=\"4.00\"/>"));
        inbound::gravaTipoDocumentosRelacionadosNota(db(), 9802, QStringLiteral("NF"));
        inbound::gravaRegraFinanceiraDevolucaoNota(db(), 9802, QStringLiteral("R"));
        inbound::enviaNotaAnaliseDivergencias(db(), 9801);
        unidade.commit();
    }
    QString nota(double chave)
    {
        return linhas(QStringLiteral("SELECT NOTA_ENTRADA, SITUACAO, SITUACAO_ANTERIOR, IMPORTADA, CONFERIDA, ORIGEM, CODIGO_INDICE, VALOR_TOTAL,"
                                     " VALOR_IPI, BASE_ICMS, ARQUIVO_XML, TIPO_DOCUMENTOS_RELACIONADOS, REGRA_FINANCEIRA_DEVOLUCAO"
                                     " FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                          .arg(chave))
            .join(QLatin1Char(';'));
    }
};

TEST_P(GravacaoNotaEntradaDb, AFaultAtEachStatementLeavesTheRowsAsBeforeAndTheNextSaveWritesThemWhole)
{
    insereImportada(9801, 46101, QStringLiteral("50260322333444000181550010000461011000461010"));
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'D' WHERE SEQUENCIAL_NOTA_ENTRADA = 9801");
    test::FotografoBanco fotografo(db());
    const test::InstantaneoBanco antes = fotografo.tira();
    int falhas = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 50) << "the save never succeeded";
        bool falhou = false;
        {
            db::ScopedStatementFault falha(db(), n);
            try {
                grava();
            } catch (const DatabaseError&) {
                falhou = true;
            }
            EXPECT_EQ(falhou, falha.fired());
        }
        if (!falhou)
            break;
        ++falhas;
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(test::diferencasBanco(antes, fotografo.tira()), QStringList());
    }
    // the unit's begin, the insert, three updates of the new invoice, one of the other and the commit:
    // each statement failed once
    EXPECT_EQ(falhas, 7);
    EXPECT_EQ(nota(9802).toStdString(), "7401|A||1|N|M|1|1380|80|0|<nfeProc versao=\"4.00\"/>|NF|R");
    EXPECT_EQ(nota(9801).toStdString(), "46101|O|D|1|N|M|1|1380|80|0|||");
    // the undo puts the situation kept back
    db::inTransaction(db(), [&] { inbound::desfazEnvioNotaAnaliseDivergencias(db(), 9801); });
    EXPECT_EQ(nota(9801).toStdString(), "46101|D||1|N|M|1|1380|80|0|||");
}

KAVRO_DB_TEST_SUITE(GravacaoNotaEntradaDb);

} // namespace
