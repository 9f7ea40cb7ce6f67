// The plain rules of the card checkout: amounts and weights as digit texts, the item weights, values
// and descriptions of a payment link, the service's status words and its dates.
#include "FakeCieloCheckout.h"
#include "integrations/CieloPedido.h"
#include "integrations/CieloRetornos.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// textoDigitos scales the amount by ten to the power of casas, rounds it and writes the whole
// number without separators or leading zeros, so 0.99 with two places is "99" and not "099".
// numeroDigitos is the way back to a number.
TEST(CieloCheckoutRegras, AmountsAndWeightsAreDigitTexts)
{
    // The small values pin the rounding: 0.005 with two places is half a cent and goes up to "1",
    // while 0.0004 with three places is 0.4 and falls to "0".
    const struct {
        double valor;
        int casas;
        const char* texto;
    } casos[] = {
        {1234.5, 2, "123450"}, {0.99, 2, "99"}, {1, 2, "100"}, {0, 2, "0"}, {1499.9, 2, "149990"},
        {0.005, 2, "1"},       {12.5, 3, "12500"}, {0.0004, 3, "0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(textoDigitos(c.valor, c.casas), QString::fromLatin1(c.texto)) << c.valor;
    EXPECT_EQ(numeroDigitos(QStringLiteral("149990")), 149990);
    // The comparison must be made on the numbers: as texts, "99" sorts after "100".
    EXPECT_LT(numeroDigitos(QStringLiteral("99")), numeroDigitos(QStringLiteral("100")));
    // A text that is not a number reads as 0 and raises nothing, so a caller cannot tell it from a
    // real zero.
    EXPECT_EQ(numeroDigitos(QStringLiteral("x")), 0);
}

TEST(CieloCheckoutRegras, ItemWeightsAndValues)
{
    ItemPedidoCheckout pesado;          // shipped, weighed
    pesado.embarcado = true;
    pesado.quantidade = 10;
    pesado.quantidadePeso = 9.75;
    pesado.valorUnitario = 2;
    pesado.tipoUnidade = QStringLiteral("U");
    pesado.unidadePesoProduto = QStringLiteral("KG");
    pesado.pesoMedioEstoque = 1.1;
    // The copy is taken before tipoEmbalagem is set on pesado below, so semPeso differs from it
    // only in the missing weighed quantity.
    ItemPedidoCheckout semPeso = pesado;   // shipped, not weighed
    semPeso.quantidadePeso = 0;
    ItemPedidoCheckout porUnidade;         // not shipped, by unit
    porUnidade.quantidade = 4;
    porUnidade.tipoUnidade = QStringLiteral("U");
    porUnidade.pesoMedioEstoque = 12.5;
    porUnidade.pesoLiquidoProduto = 11;
    porUnidade.valorUnitario = 3.333;
    ItemPedidoCheckout semMedia = porUnidade;
    semMedia.pesoMedioEstoque = 0;
    ItemPedidoCheckout porPeso;            // not shipped, by weight
    porPeso.quantidade = 7.5;
    porPeso.valorUnitario = 10;

    // The weighed quantity wins for a shipped item.
    EXPECT_DOUBLE_EQ(pesoItemPedido(pesado), 9.75);
    // Without a weighed quantity a shipped item falls back to its plain quantity, 10, and not to
    // 10 x 1.1 = 11, although it is sold by unit and has an average weight.
    EXPECT_DOUBLE_EQ(pesoItemPedido(semPeso), 10);
    // By unit, the weight is the quantity times the stock average: 4 x 12.5 = 50.
    EXPECT_DOUBLE_EQ(pesoItemPedido(porUnidade), 50);
    // With no stock average, the product's net weight takes its place: 4 x 11 = 44.
    EXPECT_DOUBLE_EQ(pesoItemPedido(semMedia), 44);
    EXPECT_DOUBLE_EQ(pesoItemPedido(porPeso), 7.5);
    // the weighed quantity shows in the description only for packaging 'L'
    EXPECT_DOUBLE_EQ(pesoDescricaoItem(pesado), 11);
    // The packaging changes only now, because the check above needs the same item without it: 10 x
    // 1.1 = 11 there, the weighed 9.75 from here on.
    pesado.tipoEmbalagem = QStringLiteral("L");
    EXPECT_DOUBLE_EQ(pesoDescricaoItem(pesado), 9.75);
    // The price multiplies the weighed 9.75, not the quantity of 10, which would give 20.
    EXPECT_DOUBLE_EQ(valorItemPedido(pesado), 19.5);
    // Here the price is per unit: 4 x 3.333 = 13.332, rounded to cents. The weight of 50 plays no
    // part.
    EXPECT_DOUBLE_EQ(valorItemPedido(porUnidade), 13.33);
    EXPECT_DOUBLE_EQ(valorItemPedido(porPeso), 75);
}

TEST(CieloCheckoutRegras, DescriptionsArePaddedJoinedAndCut)
{
    ItemPedidoCheckout a;
    a.descricao = QStringLiteral("PICANHA BOVINA RESFRIADA EMBALADA");
    a.quantidade = 1234.5;
    a.valorUnitario = 10;
    ItemPedidoCheckout b;
    b.descricao = QStringLiteral("ALCATRA");
    b.quantidade = 2;
    b.valorUnitario = 0.125;
    // Each name is cut or padded to 20 characters and each item closes with its own bar, the last
    // one too. The amount is the item's total, not its unit price: 2 x 0.125 = 0,25.
    EXPECT_EQ(descricaoProdutos({a, b}),
              QStringLiteral("PICANHA BOVINA RESFR - 1.234,500(KG) - R$ 12.345,00|ALCATRA              - 2,000(KG) - R$ 0,25|"));
    EXPECT_EQ(descricaoSomenteProduto({a, b}), QStringLiteral("PICANHA BOVINA RESFR|ALCATRA             |"));
    EXPECT_TRUE(descricaoProdutos({}).isEmpty());

    // 30 items of 22 characters with their commas: cut at 512, a comma after a bar dropped
    const std::vector<ItemPedidoCheckout> muitos(30, b);
    const QString d = descricaoSomenteProduto(muitos);
    EXPECT_FALSE(d.contains(QStringLiteral("|,")));
    // The cut comes before the commas are dropped. One item takes 20 characters, a bar and a
    // comma, so 512 characters hold 23 whole items and 6 characters more; losing 23 commas leaves
    // 489. Dropping the commas first would leave a full 512.
    EXPECT_EQ(d.size(), 512 - 512 / 22);
    EXPECT_TRUE(d.startsWith(QStringLiteral("ALCATRA             |ALCATRA")));
}

TEST(CieloCheckoutRegras, StatusWords)
{
    // English and Portuguese words share the codes, in any mix of ASCII case. The match is on the
    // whole text without trimming, so "Paid " gives 0, the same answer as for an empty or unknown
    // word.
    const struct {
        const char* texto;
        int status;
    } casos[] = {
        {"Pending", 1},      {"pendente", 1}, {"PAID", 2},         {"pAgO", 2},      {"Denied", 3},    {"negado", 3},
        {"Expired", 4},      {"expirado", 4}, {"Canceled", 5},     {"cancelado", 5}, {"anulado", 5},   {"Voided", 5},
        {"Not Finished", 6}, {"NÃO FINALIZADO", 6}, {"Authorized", 7}, {"autorizado", 7}, {"Chargeback", 8}, {"", 0},
        {"Paid ", 0},        {"Refunded", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RetornaStatusTransacao(QString::fromUtf8(c.texto)), c.status) << c.texto;
    // only a to z are upper-cased: "ã" stays as it is
    EXPECT_EQ(RetornaStatusTransacao(QStringLiteral("não finalizado")), 0);
}

TEST(CieloCheckoutRegras, DatesAreReadInUtc)
{
    EXPECT_EQ(leDataIsoUtc(QStringLiteral("2026-04-14T09:05:07.123Z")), QDateTime(QDate(2026, 4, 14), QTime(9, 5, 7, 123)));
    // The offset is applied and may move the day: 21:30 at -03:00 is 00:30 UTC on the 15th.
    EXPECT_EQ(leDataIsoUtc(QStringLiteral("2026-04-14T21:30:00-03:00")), QDateTime(QDate(2026, 4, 15), QTime(0, 30)));
    // A text without a zone keeps its clock time, as if it were already UTC.
    EXPECT_EQ(leDataIsoUtc(QStringLiteral("2026-04-14T09:05:07")), QDateTime(QDate(2026, 4, 14), QTime(9, 5, 7)));
    EXPECT_THROW(leDataIsoUtc(QStringLiteral("14/04/2026")), Error);
}

TEST(CieloCheckoutInterface, TheDefaultNeverAnswersOkAndTheFakeAnswersItsScript)
{
    using Op = QString (ICieloCheckout::*)(const QString&, QString&);
    // The operations share one signature, so a table of member pointers lets a single loop put the
    // same demands on each of them.
    const Op operacoes[] = {&ICieloCheckout::CriarLinkPagamento,       &ICieloCheckout::AtualizarLinkPagamento,
                            &ICieloCheckout::ConsultarLinkPagamento,   &ICieloCheckout::ExcluirLinkPagamento,
                            &ICieloCheckout::ConsultarPagamentoIDLink, &ICieloCheckout::ConsultarPagamentoCheckoutOrderNumber,
                            &ICieloCheckout::CapturarTransacao,        &ICieloCheckout::CancelarTransacao};
    {
        const auto padrao = criaCieloCheckout();
        for (Op op : operacoes) {
            // The earlier content proves that the call clears the output text, not merely leaves
            // it alone.
            QString retorno = QStringLiteral("antes");
            EXPECT_EQ(((*padrao).*op)(QStringLiteral("1"), retorno), CieloCheckoutIndisponivel::mensagem());
            EXPECT_TRUE(retorno.isEmpty());
        }
    }
    {
        // While this object lives, criaCieloCheckout hands out a client that answers from its
        // script and records its calls. The inner block ends that before the last check below.
        test::FakeCieloCheckout falso;
        falso.responde(QStringLiteral("Falha"), QStringLiteral("{}"));
        const auto cliente = criaCieloCheckout();
        QString retorno;
        EXPECT_EQ(cliente->CapturarTransacao(QStringLiteral("77"), retorno), QStringLiteral("Falha"));
        EXPECT_EQ(retorno, QStringLiteral("{}"));
        // The single scripted answer was used up by the call before, and a call with no script
        // left gets "OK".
        EXPECT_EQ(cliente->ConsultarPagamentoCheckoutOrderNumber(QStringLiteral("78"), retorno), QStringLiteral("OK"));
        ASSERT_EQ(falso.chamadas().size(), 2u);
        EXPECT_EQ(falso.chamadas()[1].operacao, QStringLiteral("ConsultarPagamentoCheckoutOrderNumber"));
        EXPECT_EQ(falso.chamadas()[1].idPedido, QStringLiteral("78"));
    }
    QString retorno;
    // With the fake gone, the factory is back to the client that refuses.
    EXPECT_EQ(criaCieloCheckout()->CriarLinkPagamento(QStringLiteral("1"), retorno), CieloCheckoutIndisponivel::mensagem());
}

} // namespace
