#pragma once
// The single-phase ICMS of fuels on an inbound item (situations ending in 02, 15, 53 and 61): the
// taxable quantity, the default rates of a fuel item, the calculation per unit and the controls of
// the tab "Tributação Monofásica", as plain rules over the item row. The editor applies the states.
#include "inbound/tributos/ValidacoesFiscaisItem.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>
#include <utility>
#include <vector>

namespace kavro::inbound {

// The last two characters of a situation as a number (0 when they are not one).
int sufixoSituacaoMonofasica(const QString& situacao);

// SEQUENCIAL_PRODUTO of the material's product; 0 when none.
double sequencialProduto(const db::Database& db, double codigo_material);

// The quantity in the product's taxable unit: TON against KG divides the stock quantity by 1000, G
// against KG multiplies it (each 0 when the quantity is not above 0), KG against MC keeps it (0 when
// not above 0); the same unit yields the entry quantity (the quantity expressed in that unit); any
// other pair the stock quantity.
double quantidadeUnidadeTributavel(const QString& unidadeItem, const QString& unidadeTributavel, double quantidadeUnd,
                                   double quantidadeConversao);

// The release boxes the calculation respects.
struct LiberacoesMonofasico {
    bool base = false;            // chkLiberadaBaseICMS
    bool valor = false;           // chkLiberadoICMS
    bool qBCMonoReten = false;
    bool vICMSMonoReten = false;
    bool qBCMonoRet = false;
    bool vICMSMonoRet = false;
};

// The calculation for the taxable quantity Q: BASE_DIFERENCIAL_ALIQUOTA and VALOR_ICMS_DESTACADO_NFE
// to 0, then by the suffix the own operation, the part subject to retention (15; for ANP 420102004,
// 420102005 and 420105001 only the destination's share of it, a destination of at most 1 being a
// fraction and any larger one a percentage), the deferred part (53) or the part retained earlier (61).
// Each value a checked box guards is left alone.
void calculaIcmsMonofasico(db::Query& item, double Q, int sufixo, const LiberacoesMonofasico& libera);

// The default rates of a fuel item: from the product's sales ICMS group for an occurrence-report
// category, else from the fuel's ad-rem rate valid at the entry date (adRem and indiceMistura take what
// that read answers), and written by the situation while the item is edited.
void carregaTributacaoMonofasica(const db::Database& db, db::Query& item, const db::Query& nota, bool boletimOcorrencia,
                                 bool impostoEntradaAutomatico, double& adRem, double& indiceMistura);

// What habilitaCamposMonofasico sets.
struct EntradaCamposMonofasico {
    bool situacaoMonofasica = false;   // tributacaoMonofasica of the item's situation
    int sufixo = 0;
    bool impostoEntradaAutomatico = false;
    bool boletimOcorrencia = false;
    bool reducaoHabilitada = false;     // "Aliquota Redução" as it stands (ordinary situations)
    LiberacoesMonofasico caixas;        // the four single-phase boxes as checked
};
std::vector<std::pair<QString, EstadoCampo>> habilitaCamposMonofasico(const EntradaCamposMonofasico& e);

// The refusal of an existing item's change between a single-phase and another situation; empty when
// allowed (a new item takes any situation).
QString validaTrocaSituacaoMonofasica(bool inserindo, bool origemMonofasica, const QString& situacao);

} // namespace kavro::inbound
