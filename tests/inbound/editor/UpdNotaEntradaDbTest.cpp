// The update object of the invoice row and its new-row defaults, read back from the table.
#include "RegrasNotaEntradaTestSupport.h"

using namespace kavro;
using kavro::test::EditorDeTeste;
using kavro::test::Nota;
using kavro::test::desvinculos;

namespace {

class UpdNotaEntradaDb : public test::RegrasNotaEntradaDbTest {};

TEST_P(UpdNotaEntradaDb, NewRowDefaults)
{
    struct Caso {
        int empresaNaCaixa;
        int empresaEsperada;
        QVariant serie;
    };
    const Caso casos[] = {
        {0, 1, QVariant()},                     // the session's company, country 55
        {2, 2, QStringLiteral("A")},            // country 598
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresaNaCaixa);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        f.selecionaEmpresa(c.empresaNaCaixa);
        db::Query& q = f.Q_Nota_Entrada;
        q.insert();
        EXPECT_EQ(q.fieldByName("CODIGO_EMPRESA").asInteger(), c.empresaEsperada);
        EXPECT_EQ(q.fieldByName("SERIE").isNull(), c.serie.isNull());
        if (!c.serie.isNull()) {
            EXPECT_EQ(q.fieldByName("SERIE").asString(), c.serie.toString());
        }
        EXPECT_FALSE(q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").isNull());
        EXPECT_FALSE(q.fieldByName("SENHA").isNull());
        EXPECT_EQ(q.fieldByName("DATA_ENTRADA").asDate(), core::dataServidor().date());
        const std::pair<const char*, QString> textos[] = {
            {"TIPO_FRETE", "C"}, {"CONFERIDA", "N"}, {"SITUACAO", "A"}, {"DESCRICAO_SITUACAO", "ABERTA"},
            {"ORIGEM", "M"}, {"TIPO_DOCUMENTOS_RELACIONADOS", "NE"}, {"CODIGO_INDICE", "1"}, {"VALOR_TOTAL", "0"},
            {"DESCONTOS", "0"}, {"VOUCHER", "0"}, {"IMPORTADA", "0"}};
        for (const auto& [campo, valor] : textos)
            EXPECT_EQ(q.fieldByName(QString::fromLatin1(campo)).asString(), valor) << campo;
        EXPECT_EQ(editor.modos, std::vector<int>{0});
        editor.modos.clear();
        q.cancel();
        liberaForm();
    }
}

TEST_P(UpdNotaEntradaDb, InsertWritesEveryColumnWithItsDefault)
{
    inbound::TF_Nota_Entrada_Novo& f = abre();
    db::Query& q = novaNota(f);
    q.fieldByName("CODIGO_CLIENTE").setAsFloat(0);
    q.fieldByName("DESCONTOS").clear();
    q.fieldByName("CONFERIDA").clear();
    q.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(7);
    q.fieldByName("USUARIO_BAIXA_DIVERGENCIA").setAsString(QStringLiteral("ANA"));
    q.fieldByName("JUSTIFICATIVA_BAIXA_DIVERGEN").setAsString(QStringLiteral("conferida a mao"));
    q.fieldByName("QBCMONORETEN").setAsFloat(1.5);
    q.fieldByName("VICMSMONORETEN").setAsFloat(2.25);
    q.fieldByName("VOUCHER").setAsFloat(3);
    const int chave = q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger();
    const double senha = q.fieldByName("SENHA").asFloat();
    q.post();
    q.applyUpdates();

    EXPECT_TRUE(gravado(chave, "CODIGO_CLIENTE").isNull());
    EXPECT_EQ(gravado(chave, "CODIGO_FORNECEDOR").toInt(), 101);
    EXPECT_EQ(gravado(chave, "DESCONTOS").toDouble(), 0.0);
    EXPECT_EQ(gravado(chave, "CONFERIDA").toString(), "N");
    EXPECT_EQ(gravado(chave, "SENHA").toDouble(), senha);
    EXPECT_EQ(gravado(chave, "SEQUENCIAL_TRANSPORTADORA").toInt(), 7);
    EXPECT_EQ(gravado(chave, "USUARIO_BAIXA_DIVERGENCIA").toString(), "ANA");
    EXPECT_EQ(gravado(chave, "JUSTIFICATIVA_BAIXA_DIVERGEN").toString(), "conferida a mao");
    EXPECT_DOUBLE_EQ(gravado(chave, "QBCMONORETEN").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(gravado(chave, "VICMSMONORETEN").toDouble(), 2.25);
    EXPECT_DOUBLE_EQ(gravado(chave, "VOUCHER").toDouble(), 3);
    EXPECT_EQ(gravado(chave, "SITUACAO").toString(), "A");
}

TEST_P(UpdNotaEntradaDb, ModifyKeepsWhatItMustNotRewrite)
{
    const QString antiga = QStringLiteral("35260322333444000181550010000047111000047110");
    const QString nova = QStringLiteral("35260322333444000181550010000047121000047125");
    struct Caso {
        const char* nome;
        int categoria;
        int importada;
        bool chaveMuda;
    };
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ) VALUES ('MS', 'MATO GROSSO DO SUL', 50)");
    const Caso casos[] = {
        {"typed invoice", 1, 0, true},
        {"imported invoice", 1, 1, false},
        {"invoice the plant prints", 9, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // the company keeps one live invoice of a key: each case's invoice alone
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        Nota n;
        n.categoria = c.categoria;
        n.importada = c.importada;
        n.chave = antiga;
        n.numero = 100 + c.categoria + c.importada;
        const int chave = insereNota(n);
        // An NF-e: its key is kept, and checked (the warning of a hidden editor does not stop the save).
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SENHA = 55, VOUCHER = 4, VOUCHER_UTILIZADO = 1, ID_MODELO_DOCUMENTO_EFD = 1 "
                            "WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = f.Q_Nota_Entrada;
        ASSERT_TRUE(posiciona(q, chave));
        q.edit();
        q.fieldByName("CHAVE_ACESSO_NFE").setAsString(nova);
        q.fieldByName("SENHA").setAsFloat(99);
        q.fieldByName("VOUCHER").setAsFloat(8);
        q.fieldByName("VOUCHER_UTILIZADO").setAsFloat(8);
        q.fieldByName("CODIGO_CLIENTE").setAsFloat(0);
        q.fieldByName("VALOR_TOTAL").clear();
        q.fieldByName("VALOR_RESSARCIMENTO").clear();
        q.fieldByName("SEQUENCIAL_TRANSPORTADORA").setAsFloat(12);
        q.post();
        q.applyUpdates();

        EXPECT_EQ(gravado(chave, "CHAVE_ACESSO_NFE").toString(), c.chaveMuda ? nova : antiga);
        EXPECT_EQ(gravado(chave, "SENHA").toInt(), 55);
        EXPECT_DOUBLE_EQ(gravado(chave, "VOUCHER").toDouble(), 4);
        EXPECT_DOUBLE_EQ(gravado(chave, "VOUCHER_UTILIZADO").toDouble(), 1);
        EXPECT_TRUE(gravado(chave, "CODIGO_CLIENTE").isNull());
        EXPECT_EQ(gravado(chave, "VALOR_TOTAL").toDouble(), 0.0);
        EXPECT_EQ(gravado(chave, "VALOR_RESSARCIMENTO").toDouble(), 0.0);
        EXPECT_EQ(gravado(chave, "SEQUENCIAL_TRANSPORTADORA").toInt(), 12);
        liberaForm();
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(UpdNotaEntradaDb);
