// The slip query in its two variants, by titles under key 10 and by notes under key 9: which titles
// are read, the telling columns, the calculated columns, and the differences of the variants.
#include "MundoBoletoDb.h"

#include "banking/boletos/ConsultaBoleto.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

class SlipQuery : public MundoBoletoDb {
protected:
    // The query of a variant opened for the origin; the rows by title key.
    db::Query& abre(bool laser, const QString& origem, int opcao = 0, const QDate& base = QDate(2025, 5, 20))
    {
        q_ = std::make_unique<db::Query>(db());
        preparaConsultaBoleto(*q_);
        abreConsultaBoleto(*q_, laser ? sqlBoletoLaser() : sqlBoletoAvulso(), origem, opcao, base);
        return *q_;
    }
    QStringList titulos()
    {
        QStringList t;
        for (q_->first(); !q_->eof(); q_->next())
            t << q_->fieldByName("SEQUENCIAL_TITULO_RECEBER").asString();
        return t;
    }
    // The column of a title's row.
    QVariant valor(double titulo, const char* coluna)
    {
        EXPECT_TRUE(q_->locate("SEQUENCIAL_TITULO_RECEBER", titulo)) << titulo;
        return q_->fieldByName(QLatin1String(coluna)).value();
    }
    QString texto(double titulo, const char* coluna) { return db::convert::toString(valor(titulo, coluna)); }
    double numero(double titulo, const char* coluna) { return db::convert::toFloat(valor(titulo, coluna)); }

    std::unique_ptr<db::Query> q_;
};

TEST_P(SlipQuery, TitlesChosenByNotesOrByTitlesAndNeverSettled)
{
    chave(9, {8101, 8102});
    chave(10, {8101, 8103, 8104, 8105, 8106});
    abre(true, "A");
    EXPECT_EQ(titulos(), (QStringList{"8101", "8102"}));
    abre(false, "A");
    EXPECT_EQ(titulos(), (QStringList{"8101", "8102"}));
    // by titles: the settled one and the one of a kind that is no collection are left out; the
    // single-document variant needs a bank and a note
    abre(true, "M");
    EXPECT_EQ(titulos(), (QStringList{"8101", "8105", "8106"}));
    abre(false, "M");
    EXPECT_EQ(titulos(), (QStringList{"8101"}));
    // the sections are switched back for the next run
    abre(true, "A");
    EXPECT_EQ(titulos(), (QStringList{"8101", "8102"}));
}

TEST_P(SlipQuery, TellingColumnsOfBothVariants)
{
    chave(9, {8101, 8102});
    chave(10, {8105, 8106});
    for (bool laser : {true, false}) {
        SCOPED_TRACE(laser ? "laser" : "avulso");
        abre(laser, "A");
        // number by the bank's rule: "N" the note, "P" the order
        EXPECT_EQ(texto(8101, "NUMERO_TITULO"), "501");
        EXPECT_EQ(texto(8101, "NUMERO_DOCUMENTO"), "501");
        EXPECT_EQ(texto(8102, "NUMERO_TITULO"), "9002");
        EXPECT_EQ(texto(8102, "NUMERO_DOCUMENTO"), "9002");
        // due date: the original for kind "O"
        EXPECT_EQ(valor(8101, "DATA_VENCIMENTO").toDate(), QDate(2025, 3, 10));
        EXPECT_EQ(valor(8102, "DATA_VENCIMENTO").toDate(), QDate(2025, 2, 28));
        EXPECT_EQ(texto(8101, "DATA_VENCIMENTO_HSBC"), "100325");
        EXPECT_EQ(texto(8102, "DATA_VENCIMENTO_HSBC"), "280225");
        EXPECT_EQ(texto(8101, "VENCIMENTO_JULIANO"), "0695");
        EXPECT_EQ(numero(8101, "VALOR"), 1000);
        // interest: the client's own, else the kind's, in hundredths
        EXPECT_DOUBLE_EQ(numero(8101, "MORA"), 0.09);
        EXPECT_DOUBLE_EQ(numero(8102, "MORA"), 0.06);
        // payment place of the correspondent account's bank
        EXPECT_EQ(texto(8101, "LOCAL_PAGAMENTO"), "PAGAVEL 237");
        EXPECT_EQ(texto(8102, "LOCAL_PAGAMENTO"), "PAGAVEL CAIXA");
        // assignor address: the account's own, printed
        EXPECT_EQ(texto(8101, "ENDERECO_CEDENTE"), "AV CONTA,5 - B1 - C1 - GO - CEP: 74000001");
        // assignor code: the bank's for "B", the account's for "C"
        EXPECT_EQ(texto(8101, "CODIGO_CEDENTE"), "7654321");
        EXPECT_EQ(texto(8101, "DIGITO_CEDENTE"), "9");
        EXPECT_EQ(texto(8102, "CODIGO_CEDENTE"), "3411");
        EXPECT_EQ(texto(8102, "CODIGO_CEDENTE_FORMATADO"), "34117");
        EXPECT_EQ(numero(8101, "VALOR_MULTA"), 20);
        EXPECT_EQ(numero(8101, "VALOR_DESCONTO"), 100);
        EXPECT_EQ(texto(8101, "DATA_PROTESTO"), "15/03/2025");
        EXPECT_TRUE(valor(8102, "DATA_PROTESTO").isNull());
        // guarantor and responsibility from the correspondent account, the company's document by default
        EXPECT_EQ(numero(8102, "IMPRIME_SACADOR_AVALISTA"), 1);
        EXPECT_EQ(texto(8102, "SACADOR_AVALISTA"), "AVALISTA");
        EXPECT_EQ(texto(8102, "SACADOR_AVALISTA_CNPJ"), "12345678000195");
        EXPECT_EQ(texto(8102, "BOLETO_RESPONSABILIDADE"), "E");
        EXPECT_EQ(texto(8101, "BOLETO_RESPONSABILIDADE"), "B");
        EXPECT_EQ(numero(8102, "BANCO_CORRESPONDENTE"), 104);
        // defaults of kind, portfolio, account and title
        EXPECT_EQ(numero(8101, "TIPO_IDENTIFICADOR_BOLETO"), 4);
        EXPECT_EQ(numero(8101, "COBRANCA_REGISTRADA"), 1);
        EXPECT_EQ(numero(8102, "COBRANCA_REGISTRADA"), 0);
        EXPECT_EQ(numero(8101, "TIPO_COBRANCA_CARTEIRA"), 0);
        EXPECT_EQ(texto(8101, "CIP"), "000");
        EXPECT_EQ(texto(8101, "SITUACAO_APROVACAO"), "A");
        EXPECT_EQ(texto(8101, "PARCELA"), "001");
        EXPECT_EQ(texto(8101, "INSTRUCAO"), " ");
        EXPECT_EQ(texto(8101, "CEP_CIDADE_CLIENTE"), "CEP: 01000000 - SAO PAULO");
        EXPECT_EQ(texto(8101, "ENDERECO_BAIRRO_CLIENTE"), "RUA CADASTRO, 7 - BCAD");
        EXPECT_EQ(texto(8101, "ENDERECO"), "RUA COBRANCA");
        EXPECT_EQ(texto(8101, "UF"), "RJ");
        EXPECT_EQ(numero(8101, "SEQ_CONTA_CORRENTE_DEFAULT"), 8101);
        EXPECT_EQ(numero(8102, "SEQ_CONTA_CORRENTE_DEFAULT"), 8102);
        EXPECT_EQ(texto(8101, "NUMERO_TITULO_BANCO"), "1234567");
        // abatements: an "S" instruction negated, blanks removed, "." as the decimal comma, empty as 0
        EXPECT_DOUBLE_EQ(numero(8101, "DESCONTO_ABATIMENTO"), 8.75);
    }
}

TEST_P(SlipQuery, DifferencesOfTheVariants)
{
    chave(9, {8101, 8102});
    abre(true, "A");
    EXPECT_EQ(texto(8101, "CNPJ_CLIENTE"), "12345678000195");
    EXPECT_EQ(texto(8102, "ENDERECO"), "RUA CAD2");            // billing street blank
    EXPECT_EQ(numero(8101, "CODIGO_REPRESENTANTE"), 11);         // the order's
    EXPECT_EQ(numero(8101, "CODIGO_CLIENTE_REPRESENTANTE"), 111);
    EXPECT_EQ(texto(8102, "ENDERECO_CEDENTE"), "RUA B, 20 DISTRITO"); // the own account's company
    EXPECT_DOUBLE_EQ(numero(8102, "DESCONTO_ABATIMENTO"), 0);    // the bank does not take it
    EXPECT_EQ(numero(8102, "TIPO_IMPRESSAO_PLUGBOLETO"), 2);
    EXPECT_EQ(numero(8101, "TIPO_IMPRESSAO_PLUGBOLETO"), 0);
    EXPECT_EQ(texto(8102, "OPERACAO_DAYCOVAL"), "OP2");
    EXPECT_EQ(texto(8102, "CODIGO_CEDENTE_DAYCOVAL"), "1112223");
    EXPECT_EQ(texto(8101, "CODIGO_CEDENTE_DAYCOVAL"), "7654321");

    abre(false, "A");
    EXPECT_EQ(texto(8101, "CNPJ_CLIENTE"), "12.345.678/0001-95");
    EXPECT_EQ(texto(8102, "ENDERECO"), "  ");
    EXPECT_EQ(numero(8101, "CODIGO_REPRESENTANTE"), 5);          // the title's
    EXPECT_EQ(numero(8101, "CODIGO_CLIENTE_REPRESENTANTE"), 5);
    EXPECT_EQ(texto(8102, "ENDERECO_CEDENTE"), "RUA A, 10 CENTRO");
    EXPECT_DOUBLE_EQ(numero(8102, "DESCONTO_ABATIMENTO"), 7.5);
    EXPECT_EQ(q_->findField("TIPO_IMPRESSAO_PLUGBOLETO"), nullptr);
    EXPECT_EQ(texto(8102, "OPERACAO_DAYCOVAL"), "PCOP");
    EXPECT_EQ(texto(8102, "CODIGO_CEDENTE_DAYCOVAL"), "PC123");
    EXPECT_EQ(texto(8102, "DIGITO_CEDENTE_DAYCOVAL"), "4");
}

TEST_P(SlipQuery, ValueOptionsAndNumberFallback)
{
    chave(10, {8101, 8105});
    for (int opcao : {0, 1, 2}) {
        SCOPED_TRACE(opcao);
        abre(true, "M", opcao, QDate(2025, 5, 20));
        EXPECT_EQ(numero(8101, "VALOR"), 1000);
        EXPECT_EQ(valor(8101, "DATA_VENCIMENTO").toDate(), opcao == 2 ? QDate(2025, 5, 20) : QDate(2025, 3, 10));
        EXPECT_EQ(texto(8101, "VENCIMENTO_JULIANO"), opcao == 2 ? "1405" : "0695");
        // HSBC's date keeps the title's due date
        EXPECT_EQ(texto(8101, "DATA_VENCIMENTO_HSBC"), "100325");
    }
    // bank 756 numbers by note, and the title has none: its own number
    EXPECT_EQ(texto(8105, "NUMERO_TITULO"), "T-5");
    EXPECT_EQ(texto(8105, "NUMERO_DOCUMENTO"), "T-5");
    EXPECT_TRUE(valor(8105, "NOTA_SAIDA").isNull());
}

KAVRO_DB_TEST_SUITE(SlipQuery);

TEST(SlipQueryRules, CalculatedValues)
{
    EXPECT_EQ(vencimentoJuliano(QDate(2025, 3, 10)), "0695");
    EXPECT_EQ(vencimentoJuliano(QDate(2024, 12, 31)), "3664");
    EXPECT_EQ(vencimentoJuliano(QDate()), "");
    EXPECT_EQ(dataVencimentoHsbc(QDate(2025, 3, 10)), "100325");
    EXPECT_EQ(dataProtesto(QDate(2025, 2, 25), 5), QVariant("02/03/2025"));
    EXPECT_TRUE(dataProtesto(QDate(2025, 2, 25), 0).isNull());
    EXPECT_TRUE(dataProtesto(QDate(2025, 2, 25), QVariant()).isNull());
    EXPECT_EQ(complementoNumerico(" 1 2.5 "), 12.5);
    EXPECT_EQ(complementoNumerico("3,75"), 3.75);
    EXPECT_EQ(complementoNumerico(""), 0);
    EXPECT_EQ(complementoNumerico("abc"), 0);
}

} // namespace
} // namespace kavro::banking::boletos::testes
