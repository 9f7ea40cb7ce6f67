#pragma once
// ICMS base and value of an inbound-invoice item, with the item's share of the invoice's discount and
// accessory expenses, and the rounding residue of those shares.
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace kavro::core {

// Input of calculaIcmsItemEntrada. Flags are numbers where 1 means yes.
struct TDadosCalculoIcms {
    double valorPauta = 0;                // guideline unit price x quantity, 0 when none
    double modalidadeIcms = 0;            // 1 = base by guideline price
    double valorDescontoItem = 0;
    double percentualDiferimento = 0;
    double icmsSobreBaseInformada = 0;    // 1 = outside normal taxation: value over the base as given
    double naoConsideraDesconto = 0;      // 1 = the discount does not reduce the base
    double sequencialItemEntrada = 0;
    double sequencialNotaEntrada = 0;
    double calculaValorIcms = 0;
    double atualizaBase = 0;              // 1 = recompute the base even when one is given
    double* valorIcms = nullptr;          // receives the ICMS value
    double* despesasAcessoriasItem = nullptr;  // receives the item's share of the accessory expenses
    double* descontoNotaItem = nullptr;        // receives the item's share of the invoice's discount
    double ajustaRateio = 0;              // 1 = rounding residue of the shares to the largest item
    double codigoTipoTributacao = 0;      // 1 = taxed
    double valorIpiBase = 0;              // IPI value when IPI enters the base
    double valorFrete = 0;
    double despesasAcessoriasNota = 0;
    double totalNota = 0;                 // products total plus services value of the invoice
    double valorMercadoria = 0;           // goods value net of the item's own discount
    double descontosNota = 0;             // 0 when not to be shared
};

// The other stored items of the invoice: sums of their discount and expense shares.
struct TRateioOutrosItens {
    double descontoNota = 0;
    double despesasAcessorias = 0;
};

// What the calculation reads from the database; the database layer provides it.
struct FonteCalculoIcms {
    // A column of the configuration ("codigo_pais_empresa", "moeda_nacional"); Null when absent.
    std::function<QVariant(const QString& coluna)> valorConfiguracao;
    // codigo_indice of the invoice; Null when the invoice has no row.
    std::function<QVariant(double sequencialNotaEntrada)> codigoIndiceNota;
    // The invoice's other stored items (every item but this one); nothing when there is none.
    std::function<std::optional<TRateioOutrosItens>(double sequencialNotaEntrada, double sequencialItemEntrada)>
        rateioOutrosItens;
    // Key of the invoice's stored item of largest valor_total; Null when it has no item.
    std::function<QVariant(double sequencialNotaEntrada)> itemMaiorValor;
};

// The source that the calls without one use: the database through "Data_Base" (fonteCalculoIcmsBancoDados,
// which works once the database is attached) unless another one is defined.
void defineFonteCalculoIcms(FonteCalculoIcms fonte);
const FonteCalculoIcms& fonteCalculoIcms();

// aliquotaIcms and reducaoIcms in percent; baseCalculoIcms 0 when not yet known. An invoice total of 0
// with a discount or expenses to share is refused with kavro::Error, before anything is changed.
void calculaIcmsItemEntrada(double& aliquotaIcms, double& reducaoIcms, double& baseCalculoIcms,
                            const TDadosCalculoIcms& dados, const FonteCalculoIcms& fonte);
void calculaIcmsItemEntrada(double& aliquotaIcms, double& reducaoIcms, double& baseCalculoIcms,
                            const TDadosCalculoIcms& dados);

// Gives the difference between the invoice's discount and expenses and the sum of the items' shares to
// this item when it is the invoice's stored item of largest total.
void ajustaDiferencaRateio(double& descontoNotaItem, double& despesasAcessoriasItem, double valorMercadoria,
                           double descontosNota, double despesasAcessoriasNota, double sequencialItemEntrada,
                           double sequencialNotaEntrada, const FonteCalculoIcms& fonte);

// The suffix test of single-phase taxation: a code of at least 3 characters whose last two, read as a
// number (0 when they are not one), are 2, 15, 53 or 61.
bool sufixoTributacaoMonofasica(const QString& codigoSituacaoTributaria);

} // namespace kavro::core
