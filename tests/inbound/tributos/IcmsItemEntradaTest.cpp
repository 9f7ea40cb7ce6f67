// ICMS of an inbound-invoice item: shares of the invoice's discount and expenses, base, value, deferral,
// the country without ICMS and the rounding residue of the shares.
#include "inbound/tributos/U_KAVRO_Icms.h"
#include "platform/core/Exceptions.h"

#include <functional>
#include <gtest/gtest.h>

namespace {
namespace icmsitementrada {

using namespace kavro::core;

// Checks the ICMS calculation of an inbound invoice item without a database. The lookups the
// calculation needs, such as country, currency, the other items' shares and the largest item, are
// functions that answer from the fields of this struct. A case starts from dadosBase(), changes
// the data or this environment, and calcula() runs calculaIcmsItemEntrada, which returns its
// results through references and pointers. The tests cover the table of bases and values, the
// rounding residue of the shares, a zero invoice total and the single-phase codes.
struct Ambiente {
    QVariant pais = 55;
    // Equal to the default indiceNota, so the invoice is in national currency unless a case
    // changes one of them.
    QVariant moedaNacional = 1;
    QVariant indiceNota = 1;                       // Null: the invoice has no row
    std::optional<TRateioOutrosItens> outros;      // the other stored items
    QVariant maiorItem;                            // key of the largest stored item

    // The functions keep a pointer to this object and read its fields when they are called, so the
    // environment must outlive the calculation.
    FonteCalculoIcms fonte() const
    {
        FonteCalculoIcms f;
        // An unknown column gives Null, just as an unset setting would.
        f.valorConfiguracao = [this](const QString& coluna) {
            return coluna == QLatin1String("codigo_pais_empresa") ? pais
                 : coluna == QLatin1String("moeda_nacional")      ? moedaNacional
                                                                   : QVariant();
        };
        f.codigoIndiceNota = [this](double) { return indiceNota; };
        f.rateioOutrosItens = [this](double, double) { return outros; };
        f.itemMaiorValor = [this](double) { return maiorItem; };
        return f;
    }
};

struct Resultado {
    double aliquota, reducao, base, valor, descontoItem, despesasItem;
};

struct CasoIcms {
    const char* nome;
    // Runs on fresh data before each calculation, so a case cannot affect the next one.
    std::function<void(TDadosCalculoIcms&, Ambiente&)> prepara;
    // Rate, reduction and base are passed by reference and may be overwritten, which is why they
    // appear here as inputs and again in the expected result.
    double aliquota, reducao, base;   // inputs
    Resultado esperado;
};

// Taxed item of goods 100, value to compute, no shares.
TDadosCalculoIcms dadosBase()
{
    TDadosCalculoIcms d;
    d.codigoTipoTributacao = 1;
    d.calculaValorIcms = 1;
    d.valorMercadoria = 100;
    d.totalNota = 1000;
    d.sequencialNotaEntrada = 7;
    // The key 70 is what the residue test compares with the largest item.
    d.sequencialItemEntrada = 70;
    return d;
}

Resultado calcula(const CasoIcms& c)
{
    TDadosCalculoIcms d = dadosBase();
    Ambiente amb;
    c.prepara(d, amb);
    // The three outputs start at -1, so a result that was not written can be told from a
    // calculated 0. The case with calculaValorIcms 0 expects exactly this -1.
    Resultado r{c.aliquota, c.reducao, c.base, -1, -1, -1};
    d.valorIcms = &r.valor;
    d.descontoNotaItem = &r.descontoItem;
    d.despesasAcessoriasItem = &r.despesasItem;
    calculaIcmsItemEntrada(r.aliquota, r.reducao, r.base, d, amb.fonte());
    return r;
}

TEST(IcmsItemEntrada, Table)
{
    // Shares follow the item's part of the invoice: 10 * 100 / 1000 = 1.00 leaves a base of 99,
    // and 99 * 18 % = 17.82. For country 5860 the given base includes the tax: 1100 / 1.10 = 1000.
    // In national currency the result loses its cents, so 1100.4 also gives 1000, while in foreign
    // currency 1100.556 gives 1000.51 and a tax of 100.05.
    const CasoIcms casos[] = {
        {"discount share of the invoice", [](auto& d, auto&) { d.descontosNota = 10; },
         18, 0, 0, {18, 0, 99, 17.82, 1.00, 0}},
        {"expense share of the invoice", [](auto& d, auto&) { d.despesasAcessoriasNota = 30; },
         10, 0, 0, {10, 0, 103, 10.30, 0, 3.00}},
        {"the item's own discount counts in its share and leaves the base", [](auto& d, auto&) {
             // The goods value arrives net of the item's own discount. The share uses the gross 90
             // + 10 = 100, which gives 1.00, and the base is 90 - 1 = 89.
             d.valorMercadoria = 90; d.valorDescontoItem = 10; d.descontosNota = 10; },
         0, 0, 0, {0, 0, 89, 0, 1.00, 0}},
        {"the item's own discount leaves the base: 200 less 10 at 7 %", [](auto& d, auto&) {
             d.valorMercadoria = 190; d.valorDescontoItem = 10; },
         7, 0, 0, {7, 0, 190, 13.30, 0, 0}},
        {"the item's own discount kept in the base when asked", [](auto& d, auto&) {
             // The flag puts the item's own discount back: 190 + 10 = 200, and 7 % of it is 14.
             d.valorMercadoria = 190; d.valorDescontoItem = 10; d.naoConsideraDesconto = 1; },
         7, 0, 0, {7, 0, 200, 14, 0, 0}},
        {"guideline price starts the base", [](auto& d, auto&) { d.modalidadeIcms = 1; d.valorPauta = 120; },
         10, 0, 0, {10, 0, 120, 12, 0, 0}},
        {"guideline price only with modality 1", [](auto& d, auto&) { d.modalidadeIcms = 2; d.valorPauta = 120; },
         10, 0, 0, {10, 0, 100, 10, 0, 0}},
        {"discount left out of the base", [](auto& d, auto&) { d.descontosNota = 10; d.naoConsideraDesconto = 1; },
         18, 0, 0, {18, 0, 100, 18, 1.00, 0}},
        {"IPI and freight enter the base, reduction rounded", [](auto& d, auto&) {
             // The reduction applies to the sum: (200 + 10 + 5) * 0.6667 = 143.3405, rounded to
             // 143.34 before the 12 % gives 17.20.
             d.valorMercadoria = 200; d.valorIpiBase = 10; d.valorFrete = 5; },
         12, 33.33, 0, {12, 33.33, 143.34, 17.20, 0, 0}},
        {"given base kept", [](auto&, auto&) {},
         18, 0, 100, {18, 0, 100, 18, 0, 0}},
        {"deferral applied to the given base", [](auto& d, auto&) { d.percentualDiferimento = 50; },
         18, 0, 100, {18, 0, 100, 9.00, 0, 0}},
        {"base recomputed on request", [](auto& d, auto&) { d.atualizaBase = 1; },
         18, 0, 555, {18, 0, 100, 18, 0, 0}},
        {"no goods value: base kept", [](auto& d, auto&) { d.valorMercadoria = 0; d.totalNota = 0; },
         18, 0, 0, {18, 0, 0, 0, 0, 0}},
        {"value not asked for stays untouched", [](auto& d, auto&) { d.calculaValorIcms = 0; },
         18, 0, 0, {18, 0, 100, -1, 0, 0}},
        {"country 5860, national currency: tax included, no cents", [](auto&, auto& a) { a.pais = 5860; },
         10, 0, 1100, {10, 0, 1000, 100, 0, 0}},
        {"country 5860, national currency rounds the base", [](auto&, auto& a) { a.pais = 5860; },
         10, 0, 1100.4, {10, 0, 1000, 100, 0, 0}},
        {"country 5860, foreign currency: two places", [](auto&, auto& a) { a.pais = 5860; a.indiceNota = 2; },
         10, 0, 1100.556, {10, 0, 1000.51, 100.05, 0, 0}},
        {"country 5860, invoice without row: two places", [](auto&, auto& a) { a.pais = 5860; a.indiceNota = QVariant(); },
         10, 0, 1100.556, {10, 0, 1000.51, 100.05, 0, 0}},
        {"country 5860, rate 0", [](auto&, auto& a) { a.pais = 5860; },
         0, 0, 1100, {0, 0, 1100, 0, 0, 0}},
        {"country code Null is not 5860", [](auto&, auto& a) { a.pais = QVariant(); },
         10, 0, 1100, {10, 0, 1100, 110, 0, 0}},
        {"not taxed, no ICMS: rate and reduction cleared, value 0", [](auto& d, auto&) { d.codigoTipoTributacao = 2; },
         18, 20, 0, {0, 0, 100, 0, 0, 0}},
        {"not taxed, no ICMS: base even without goods", [](auto& d, auto&) {
             d.codigoTipoTributacao = 2; d.valorMercadoria = 0; d.valorFrete = 8; d.totalNota = 0; },
         18, 20, 0, {0, 0, 8, 0, 0, 0}},
        {"not taxed, over the given base", [](auto& d, auto&) {
             // The given 50 wins even though a new base is requested. The deferral then takes 10 %
             // off the tax: 50 * 12 % = 6, less 0.60 is 5.40.
             d.codigoTipoTributacao = 2; d.icmsSobreBaseInformada = 1; d.atualizaBase = 1; d.percentualDiferimento = 10; },
         12, 0, 50, {12, 0, 50, 5.4, 0, 0}},
        {"not taxed, any other flag: full computation", [](auto& d, auto&) {
             // Just the value 1 selects the given base; 2 follows the path of a taxed item, and
             // the base becomes the goods value of 100.
             d.codigoTipoTributacao = 2; d.icmsSobreBaseInformada = 2; },
         12, 0, 0, {12, 0, 100, 12, 0, 0}},
    };
    for (const auto& c : casos) {
        const Resultado r = calcula(c);
        EXPECT_DOUBLE_EQ(r.aliquota, c.esperado.aliquota) << c.nome;
        EXPECT_DOUBLE_EQ(r.reducao, c.esperado.reducao) << c.nome;
        EXPECT_DOUBLE_EQ(r.base, c.esperado.base) << c.nome;
        EXPECT_DOUBLE_EQ(r.valor, c.esperado.valor) << c.nome;
        EXPECT_DOUBLE_EQ(r.descontoItem, c.esperado.descontoItem) << c.nome;
        EXPECT_DOUBLE_EQ(r.despesasItem, c.esperado.despesasItem) << c.nome;
    }
}

TEST(IcmsItemEntrada, RoundingResidueGoesToTheLargestItem)
{
    // Three items of 100 in an invoice of 300 with discount 10 and expenses 20: shares 3.33 and 6.67.
    const struct {
        const char* nome;
        std::optional<TRateioOutrosItens> outros;
        QVariant maior;
        double desconto, despesas;
    } casos[] = {
        {"largest item takes the residue", TRateioOutrosItens{6.66, 13.34}, 70, 3.34, 6.66},
        {"another item is the largest", TRateioOutrosItens{6.66, 13.34}, 71, 3.33, 6.67},
        {"single item invoice", std::nullopt, 70, 3.33, 6.67},
        {"shares already add up", TRateioOutrosItens{6.67, 13.33}, 70, 3.33, 6.67},
    };
    for (const auto& c : casos) {
        TDadosCalculoIcms d = dadosBase();
        d.totalNota = 300;
        d.descontosNota = 10;
        d.despesasAcessoriasNota = 20;
        // Asks for the residue adjustment; the other tests leave it unset and get plain shares.
        d.ajustaRateio = 1;
        Ambiente amb;
        amb.outros = c.outros;
        amb.maiorItem = c.maior;
        double desconto = -1, despesas = -1, valor = -1;
        d.descontoNotaItem = &desconto;
        d.despesasAcessoriasItem = &despesas;
        d.valorIcms = &valor;
        double aliquota = 10, reducao = 0, base = 0;
        calculaIcmsItemEntrada(aliquota, reducao, base, d, amb.fonte());
        EXPECT_DOUBLE_EQ(desconto, c.desconto) << c.nome;
        EXPECT_DOUBLE_EQ(despesas, c.despesas) << c.nome;
        // The base must use the adjusted shares: 100 - 3.34 + 6.66 = 103.32 for the largest item,
        // against 103.34 for the others.
        EXPECT_DOUBLE_EQ(base, 100 - c.desconto + c.despesas) << c.nome;
    }
}

TEST(IcmsItemEntrada, ZeroInvoiceTotalWithSharesIsRefused)
{
    for (const bool comDesconto : {true, false}) {
        TDadosCalculoIcms d = dadosBase();
        // A share divides by the invoice total, so a discount or an expense alone is enough to
        // make a zero total an error.
        d.totalNota = 0;
        (comDesconto ? d.descontosNota : d.despesasAcessoriasNota) = 5;
        double desconto = -1, despesas = -1, valor = -1;
        d.descontoNotaItem = &desconto;
        d.despesasAcessoriasItem = &despesas;
        d.valorIcms = &valor;
        double aliquota = 18, reducao = 0, base = 0;
        try {
            // The temporary environment lives until the end of this full statement, so the
            // functions it hands out stay valid during the call.
            calculaIcmsItemEntrada(aliquota, reducao, base, d, Ambiente().fonte());
            ADD_FAILURE() << "no error";
        } catch (const kavro::Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("total da nota"))) << e.message().toStdString();
        }
        // The error must come before any output is written: the three results keep their -1 and
        // the base its 0.
        EXPECT_EQ(desconto, -1);
        EXPECT_EQ(despesas, -1);
        EXPECT_EQ(valor, -1);
        EXPECT_EQ(base, 0);
    }
    // Nothing to share: a zero total is fine.
    TDadosCalculoIcms d = dadosBase();
    d.totalNota = 0;
    double aliquota = 18, reducao = 0, base = 0;
    EXPECT_NO_THROW(calculaIcmsItemEntrada(aliquota, reducao, base, d, Ambiente().fonte()));
    EXPECT_DOUBLE_EQ(base, 100);
}

TEST(IcmsItemEntrada, SinglePhaseSuffix)
{
    const struct {
        const char* codigo;
        bool esperado;
    } casos[] = {{"002", true}, {"015", true}, {"053", true}, {"061", true}, {"1061", true},
                 {"61", false}, {"060", false}, {"0AB", false}, {"", false}};
    for (const auto& c : casos)
        EXPECT_EQ(sufixoTributacaoMonofasica(QString::fromLatin1(c.codigo)), c.esperado) << c.codigo;
}

} // namespace icmsitementrada
} // namespace
