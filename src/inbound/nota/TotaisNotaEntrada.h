#pragma once
// The header values of an inbound invoice that come from its other values and from its items: the
// total, the sums of the items' ICMS ST, freight, import tax and single-phase fuel ICMS, and the gross
// and net weights. The header edits, the items' after-post, the purchase orders and the occurrence
// reports call them on the invoice row (the browse form's Q_Nota_Entrada).
#include "platform/db/Query.h"

#include <functional>

namespace kavro::inbound {

// VALOR_TOTAL := TOTAL_PRODUTOS + FRETE + DESPESAS_ACESSORIAS + VALOR_IPI + VICMSMONORETEN +
// SUBSTITUICAO_ICMS + VALOR_SERVICO − DESCONTOS (empty values as 0; the import tax is not part of it),
// the row put in edit state first. A CAT 108/2013 import keeps the total as typed. When the row cannot
// take the total, the error is shown and VALOR_TOTAL keeps its value. True when the total was written.
bool Valor_Total(db::Query& nota, bool v_nf_importacao_cat108);

// Entering the products value: `old_total_produtos` takes it (0 when empty). For a category that
// requests occurrence reports the field is refused while a report is linked to the invoice (warning,
// silent abort: the focus stays out), and cleared to 0 otherwise, to be typed anew.
void entraTotalProdutos(db::Query& nota, double& old_total_produtos, int FsolicitarBoletimOcorrencia, bool possuiBoletimVinculado);

// The items' sums into SUBSTITUICAO_ICMS, FRETE, VALOR_IMPOSTO_IMPORTACAO, QBCMONORETEN and
// VICMSMONORETEN; then `Grava` (the editor's save) and the row back in edit state.
void AtualizaValorNota(db::Query& nota, const std::function<void()>& Grava);

// PESO_LIQUIDO and PESO_BRUTO from the items that are sales products: an item in "KG", or of a product
// whose quantity is measured as shipped, weighs its quantity; any other its boxes (else its quantity)
// times the product's net weight; the gross weight adds each row's packaging once. Null weights when
// no item is a sales product.
void PesoNota(db::Query& nota);

} // namespace kavro::inbound
