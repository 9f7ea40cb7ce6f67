/*
 * Computes the ICMS of one inbound item: it shares out the invoice's discount and expenses, builds
 * the base, applies the rate and takes off the deferred part. Rate, reduction and base travel as
 * in-out references, while the tax and the two shares leave through optional pointers in the data.
 * The shares must be settled before the base, which includes them. Stored values are reached only
 * through the functions of a FonteCalculoIcms, either passed in or the one installed for the whole
 * process.
 */
#include "inbound/tributos/U_KAVRO_Icms.h"

#include "platform/core/Arredondamento.h"
#include "inbound/tributos/U_KAVRO_IcmsBancoDados.h"
#include "platform/core/Exceptions.h"

namespace kavro::core {

namespace {

// The database through "Data_Base" unless another source is defined.
FonteCalculoIcms& fonteInstalada()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised. The reference returned lets defineFonteCalculoIcms replace the object in place.
    static FonteCalculoIcms fonte = fonteCalculoIcmsBancoDados();
    return fonte;
}

// The long double parameter carries products to the rounding unnarrowed; a conversion to double
// before it could move a value lying close to half a cent.
double round2(long double valor)
{
    return arredondaMeioParEstendido(valor, 2);
}

void escreve(double* destino, double valor)
{
    if (destino)
        *destino = valor;
}

// Null equals nothing, not even another Null. Two values that both read as numbers are compared as
// numbers, so the text "5860" matches 5860; otherwise their texts are compared.
bool igual(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return false;
    bool okA = false;
    bool okB = false;
    const double na = a.toDouble(&okA);
    const double nb = b.toDouble(&okB);
    return okA && okB ? na == nb : a.toString() == b.toString();
}

// A source may be filled in part: a function is demanded only on the path that needs it. The same
// reference is returned, so check and call fit in one expression.
template <typename F>
const F& exige(const F& funcao, const char* nome)
{
    if (!funcao)
        throw Error(QStringLiteral("Cálculo do ICMS sem acesso ao banco de dados (%1).").arg(QLatin1String(nome)));
    return funcao;
}

// Base of step "gross + IPI + expenses + freight - discount, less its reduction".
double baseIcms(const TDadosCalculoIcms& d, double valorMercadoria, double descontoNotaItem,
                double despesasAcessoriasItem, double reducao)
{
    const double bruto = d.modalidadeIcms == 1 && d.valorPauta > 0 ? d.valorPauta : valorMercadoria;
    // The goods value arrives with the item's own discount added back, so the discount is taken
    // off just once below. Goods of 100 with an own discount of 10 and a share of 5 give 85, or
    // 100 when naoConsideraDesconto is not 0.
    double a = bruto + d.valorIpiBase + despesasAcessoriasItem + d.valorFrete;
    // the item's own discount and its share of the invoice's are both unconditional: neither is taxed
    if (d.naoConsideraDesconto == 0)
        a -= descontoNotaItem + d.valorDescontoItem;
    // The reduction is rounded as an amount of its own before it is subtracted: 200 reduced by
    // 41.67 percent loses 83.34 and leaves 116.66.
    const double r = round2(static_cast<long double>(a) * reducao / 100);
    return round2(static_cast<long double>(a) - r);
}

} // namespace

void defineFonteCalculoIcms(FonteCalculoIcms fonte)
{
    fonteInstalada() = std::move(fonte);
}

const FonteCalculoIcms& fonteCalculoIcms()
{
    return fonteInstalada();
}

void calculaIcmsItemEntrada(double& aliquotaIcms, double& reducaoIcms, double& baseCalculoIcms,
                            const TDadosCalculoIcms& dados, const FonteCalculoIcms& fonte)
{
    // The total is the divisor of both shares, so a zero total is refused before any output is
    // touched. With nothing to share out, a zero total passes because no division happens.
    if (dados.totalNota == 0 && (dados.descontosNota > 0 || dados.despesasAcessoriasNota > 0))
        throw Error(QStringLiteral("O total da nota está zerado: não é possível ratear o desconto e as despesas "
                                   "acessórias da nota entre os itens. Por favor verifique!"));

    double descontoNotaItem = 0;
    double despesasAcessoriasItem = 0;
    // Zeros go out first, so an error in the adjustment below does not leave old shares with the
    // caller.
    escreve(dados.descontoNotaItem, 0);
    escreve(dados.despesasAcessoriasItem, 0);

    const double valorMercadoria = dados.valorMercadoria + dados.valorDescontoItem;
    // An item of 250 in a total of 1000 carries 25 percent; of an invoice discount of 33.33 that
    // is 8.3325, rounded to 8.33.
    if (dados.descontosNota > 0)
        descontoNotaItem = round2(static_cast<long double>(valorMercadoria) * 100 / dados.totalNota
                                  * dados.descontosNota / 100);
    if (dados.despesasAcessoriasNota > 0)
        despesasAcessoriasItem = round2(static_cast<long double>(dados.despesasAcessoriasNota)
                                        * (static_cast<long double>(valorMercadoria) * 100 / dados.totalNota) / 100);
    // Must follow both roundings, whose cents it corrects, and precede the writing of the shares
    // and the base that uses them.
    if (dados.ajustaRateio == 1)
        ajustaDiferencaRateio(descontoNotaItem, despesasAcessoriasItem, valorMercadoria, dados.descontosNota,
                              dados.despesasAcessoriasNota, dados.sequencialItemEntrada,
                              dados.sequencialNotaEntrada, fonte);
    escreve(dados.descontoNotaItem, descontoNotaItem);
    escreve(dados.despesasAcessoriasItem, despesasAcessoriasItem);

    const bool tributado = dados.codigoTipoTributacao == 1;
    const double s = dados.icmsSobreBaseInformada;
    const bool recalculaBase = baseCalculoIcms == 0 || dados.atualizaBase == 1;
    double valorIcms = 0;

    if (!tributado && s == 0) {
        // No ICMS: rate and reduction cleared, the base still follows the item.
        aliquotaIcms = 0;
        reducaoIcms = 0;
        if (recalculaBase)
            baseCalculoIcms = baseIcms(dados, valorMercadoria, descontoNotaItem, despesasAcessoriasItem, 0);
        // Without calculaValorIcms the caller's tax value stays as it was.
        if (dados.calculaValorIcms == 1)
            escreve(dados.valorIcms, 0);
        return;
    }

    // The informed base is used as it stands and the tax is worked out whatever calculaValorIcms
    // says: 1000 at 18 percent gives 180.
    if (!tributado && s == 1) {
        valorIcms = round2(static_cast<long double>(baseCalculoIcms) * aliquotaIcms / 100);
    } else {
        // A base already filled in is kept unless atualizaBase is 1, and goods of zero or less
        // never rebuild it.
        if (recalculaBase && valorMercadoria > 0)
            baseCalculoIcms = baseIcms(dados, valorMercadoria, descontoNotaItem, despesasAcessoriasItem, reducaoIcms);
        if (dados.calculaValorIcms != 1)
            return;

        const QVariant pais = exige(fonte.valorConfiguracao, "valorConfiguracao")(QStringLiteral("codigo_pais_empresa"));
        // A country that is not configured is Null, matches nothing and so takes this ordinary
        // calculation.
        if (!igual(pais, 5860)) {
            valorIcms = round2(static_cast<long double>(baseCalculoIcms) * aliquotaIcms / 100);
        } else {
            // Country without ICMS: the tax (IVA) is included in the price; the national currency has no cents.
            const QVariant indice = exige(fonte.codigoIndiceNota, "codigoIndiceNota")(dados.sequencialNotaEntrada);
            const QVariant moedaNacional = fonte.valorConfiguracao(QStringLiteral("moeda_nacional"));
            // If either side is Null the currencies do not match and two places are used.
            const int casas = igual(indice, moedaNacional) ? 0 : 2;
            baseCalculoIcms = arredondaMeioPar(baseCalculoIcms, casas);
            // Takes the tax out of a price that includes it: 110000 at 10 percent is divided by
            // 110 / 10 = 11, giving 10000. A zero rate is answered first because the rate is
            // itself a divisor.
            valorIcms = aliquotaIcms == 0
                ? 0
                : arredondaMeioParEstendido(static_cast<long double>(baseCalculoIcms)
                                                / ((100 + static_cast<long double>(aliquotaIcms)) / aliquotaIcms),
                                            casas);
            // The base leaves without the tax, 100000 in that example, so a base that is kept
            // rather than rebuilt must come in with the tax included.
            baseCalculoIcms = baseCalculoIcms - valorIcms;
        }
    }

    // Deferral: the deferred part of the tax is not due now.
    valorIcms = (1 - dados.percentualDiferimento / 100) * valorIcms;
    // Each branch that computes a tax meets here, so deferral applies to the informed base and to
    // IVA too; 0 percent keeps the tax whole, 100 makes it 0.
    escreve(dados.valorIcms, valorIcms);
}

void calculaIcmsItemEntrada(double& aliquotaIcms, double& reducaoIcms, double& baseCalculoIcms,
                            const TDadosCalculoIcms& dados)
{
    calculaIcmsItemEntrada(aliquotaIcms, reducaoIcms, baseCalculoIcms, dados, fonteCalculoIcms());
}

// Gives the cents lost in rounding to one item, the one the source names as largest. Three equal
// items sharing 100.00 get 33.33 each; the others hold 66.66, so the named item rises by 0.01 to
// 33.34. The sum of the others must exclude this item, since its fresh share is added here.
void ajustaDiferencaRateio(double& descontoNotaItem, double& despesasAcessoriasItem, double valorMercadoria,
                           double descontosNota, double despesasAcessoriasNota, double sequencialItemEntrada,
                           double sequencialNotaEntrada, const FonteCalculoIcms& fonte)
{
    Q_UNUSED(valorMercadoria);
    if (!(descontosNota > 0 || despesasAcessoriasNota > 0))
        return;
    const std::optional<TRateioOutrosItens> outros =
        exige(fonte.rateioOutrosItens, "rateioOutrosItens")(sequencialNotaEntrada, sequencialItemEntrada);
    if (!outros)
        return;

    // The database computes these differences in decimal; rounding far below a cent drops the binary residue.
    const double diferencaDesconto = Redonda(descontosNota - (outros->descontoNota + descontoNotaItem), 9);
    const double diferencaDespesas =
        Redonda(despesasAcessoriasNota - (outros->despesasAcessorias + despesasAcessoriasItem), 9);
    // Shares that already add up skip the second lookup.
    if (diferencaDesconto == 0 && diferencaDespesas == 0)
        return;

    const QVariant maior = exige(fonte.itemMaiorValor, "itemMaiorValor")(sequencialNotaEntrada);
    // Other items keep their rounded share and leave the difference to the named one.
    if (maior.isNull() || maior.toDouble() != sequencialItemEntrada)
        return;
    // The difference is signed, so shares that add up to too much lower this item's share.
    descontoNotaItem = Redonda(descontoNotaItem + diferencaDesconto, 9);
    despesasAcessoriasItem = Redonda(despesasAcessoriasItem + diferencaDespesas, 9);
}

// The leading characters are ignored: "102" and "202" both end in 2 and pass, while a bare "02" is
// too short. A suffix that is not a number becomes 0, which matches none of the four.
bool sufixoTributacaoMonofasica(const QString& codigoSituacaoTributaria)
{
    if (codigoSituacaoTributaria.size() < 3)
        return false;
    bool ok = false;
    int sufixo = codigoSituacaoTributaria.right(2).toInt(&ok);
    if (!ok)
        sufixo = 0;
    return sufixo == 2 || sufixo == 15 || sufixo == 53 || sufixo == 61;
}

} // namespace kavro::core
