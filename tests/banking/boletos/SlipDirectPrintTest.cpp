// The direct print button: its fill against the generation run's fill of the same title, and the
// button itself printing or showing each title of the notes through the slip engine, storing and
// mailing nothing.
#include "BoletoTestSupport.h"
#include "MundoGeracaoBoletoDb.h"

#include "banking/boletos/GeracaoBoleto.h"
#include "platform/core/Exceptions.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

// One row of the table: banco builds the Preenchimento, prepara changes it before both fills, and
// confere receives the two filled titles, the run's first and the button's second.
struct Diferenca {
    const char* nome;
    int banco;
    std::function<void(Preenchimento&)> prepara;
    std::function<void(TgbTitulo& geracao, TgbTitulo& direta)> confere;
};

TEST(SlipDirectPrintFill, DiffersFromTheRunsFillOnlyWhereTheButtonDoes)
{
    const Diferenca casos[] = {
        {"604: no beneficiary rule", 604, {}, [](TgbTitulo& g, TgbTitulo& d) {
             EXPECT_EQ(g.Cedente.Nome(), "BENEFICIÁRIO FINAL LTDA");
             EXPECT_EQ(d.Cedente.Nome(), "FRIGORÍFICO MODELO S.A.");
         }},
        {"707: one assignor rule", 707, {}, [](TgbTitulo& g, TgbTitulo& d) {
             // The run gives bank 707 its own code and agreement. The button keeps the general
             // ones, with the seven digits 7654321 padded on the left to 007654321.
             EXPECT_EQ(g.Cedente.CodigoCedente(), "000004444");
             EXPECT_EQ(g.Cedente.CodigoConvenio(), "321");
             EXPECT_EQ(d.Cedente.CodigoCedente(), "007654321");
             EXPECT_EQ(d.Cedente.CodigoConvenio(), "87654321");
         }},
        {"033 with seven digits: nine", 33, {}, [](TgbTitulo& g, TgbTitulo& d) {
             // The run leaves a seven-digit code of bank 33 as it is, while the button pads it to
             // nine digits like the code of another bank.
             EXPECT_EQ(g.Cedente.CodigoCedente(), "7654321");
             EXPECT_EQ(d.Cedente.CodigoCedente(), "007654321");
         }},
        {"104: seven positions not set", 104, {}, [](TgbTitulo& g, TgbTitulo& d) {
             EXPECT_TRUE(g.Cedente.Cedente7posicoes);
             EXPECT_FALSE(d.Cedente.Cedente7posicoes);
         }},
        {"METODO_B: no protest line", 237, [](Preenchimento& p) {
             p.metodo = "METODO_B";
             // A value of 301 is over the limit of 300, so the run writes the line with 05 days.
             // The button drops that line and one blank, which brings the run's eight lines down
             // to six.
             p.titulo.definir("VALOR", 301.0);
         },
         [](TgbTitulo& g, TgbTitulo& d) {
             EXPECT_EQ(g.Instrucoes().value(1), "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO");
             EXPECT_EQ(d.Instrucoes(), (QStringList{"  ", "C.N.P.J./CEDENTE - 12.345.678/0001-95", "  ", "  ", "  ",
                                                    "(77) (NF: 4711)"}));
         }},
        {"METODO_E: its own order", 237, [](Preenchimento& p) { p.metodo = "METODO_E"; },
         [](TgbTitulo& g, TgbTitulo& d) {
             // The same three lines come out on both sides. The run puts the payment order line
             // second and the button puts it last.
             EXPECT_EQ(g.Instrucoes(), (QStringList{"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***",
                                                    "Sujeito a protesto apos 03 dias do vencimento"}));
             EXPECT_EQ(d.Instrucoes(), (QStringList{"Apos o vencimento cobrar 2%", "Sujeito a protesto apos 03 dias do vencimento",
                                                    "***Ordem de pagamento nao quita o boleto***"}));
             EXPECT_EQ(d.EspecieDocumento, edFatura);
         }},
        {"METODO_E: bank 001 too", 1, [](Preenchimento& p) { p.metodo = "METODO_E"; },
         [](TgbTitulo& g, TgbTitulo& d) {
             // The run adds no METODO_E lines for bank 1, but the button treats it like bank 237
             // and gives three.
             EXPECT_TRUE(g.Instrucoes().isEmpty());
             EXPECT_EQ(d.Instrucoes().size(), 3);
         }},
        {"METODO_E: 453 alike", 453, [](Preenchimento& p) { p.metodo = "METODO_E"; },
         [](TgbTitulo& g, TgbTitulo& d) { EXPECT_EQ(g.Instrucoes(), d.Instrucoes()); }},
        {"237 plain: alike", 237, {}, [](TgbTitulo& g, TgbTitulo& d) {
             // This row is the control: with no special bank or method the two fills must agree,
             // down to the bar code.
             EXPECT_EQ(g.Cedente.CodigoCedente(), d.Cedente.CodigoCedente());
             EXPECT_EQ(g.Instrucoes(), d.Instrucoes());
             EXPECT_EQ(g.CodigoBarra().Codigo(), d.CodigoBarra().Codigo());
         }},
    };
    for (const Diferenca& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case gets a fresh Preenchimento, so a method or value set by one prepara does not
        // reach the next case.
        Preenchimento p(c.banco);
        // Rows may give {} for prepara. Calling an empty std::function throws
        // std::bad_function_call, hence the test before the call.
        if (c.prepara)
            c.prepara(p);
        // Two separate titles keep both fills alive for the comparison. Between them
        // impressaoDireta is the one thing that changes, so a difference found by confere comes
        // from that flag.
        TgbTitulo geracao, direta;
        const ResultadoBoleto rg = p.preencher(geracao);
        p.impressaoDireta = true;
        const ResultadoBoleto rd = p.preencher(direta);
        c.confere(geracao, direta);
        // no texts for storage
        EXPECT_FALSE(rg.linhaDigitavel.isEmpty());
        // The direct fill still fills the title, but its result carries neither the digitable line
        // nor the instruction lines.
        EXPECT_TRUE(rd.linhaDigitavel.isEmpty());
        EXPECT_TRUE(rd.linhasInstrucao.isEmpty());
    }
}

// The empty class gives these tests a suite name of their own, which TEST_P and
// KAVRO_DB_TEST_SUITE need.
class SlipDirectPrint : public MundoGeracaoBoletoDb {};

TEST_P(SlipDirectPrint, EachTitleIsPrintedOrShownAndNothingStored)
{
    chave(9, {8101, 8102});
    form_->B_ImpressaoLaserClick(form_->B_ImpressaoLaser);
    EXPECT_EQ(saida.impressos.size(), 2u);
    EXPECT_TRUE(saida.visualizados.empty());
    // With Imprimir at 0 the same click shows the slips in place of printing them, so two entries
    // appear in visualizados.
    form_->Imprimir = 0;
    form_->B_ImpressaoLaserClick(form_->B_ImpressaoLaser);
    EXPECT_EQ(saida.visualizados.size(), 2u);
    EXPECT_TRUE(boletos().isEmpty());
    EXPECT_TRUE(notificacao->notificacoes().empty());
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_RECEBER WHERE LINHA_DIGITAVEL_BOLETO IS NOT NULL"), QStringList{"0"});
    EXPECT_TRUE(dialogos->shown().empty());
    EXPECT_FALSE(form_->B_ImpressaoLaser->isVisible());
}

TEST_P(SlipDirectPrint, NoTitleAndTheOutsideSlipPrinter)
{
    chave(9, {});
    // An empty key list gives one message and then Abort, which leaves the click before a slip is
    // made.
    EXPECT_THROW(form_->B_ImpressaoLaserClick(nullptr), Abort);
    ASSERT_EQ(dialogos->shown().size(), 1u);
    EXPECT_EQ(dialogos->shown().front().text, "Não há boletos a serem impressos!");

    chave(9, {8101, 8102});
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 8101");
    // The message of the first part is cleared so that size() and front() below speak of this
    // click alone.
    dialogos->clear();
    form_->B_ImpressaoLaserClick(nullptr);
    ASSERT_EQ(dialogos->shown().size(), 1u);
    EXPECT_EQ(dialogos->shown().front().text, mensagemCobreBemXIndisponivel("501", "11111-1"));
    // One of the two accounts uses the outside printer. Its title is answered with the message,
    // and the other is still printed, so one title being refused does not end the loop.
    EXPECT_EQ(saida.impressos.size(), 1u);
}

KAVRO_DB_TEST_SUITE(SlipDirectPrint);

} // namespace
} // namespace kavro::banking::boletos::testes
