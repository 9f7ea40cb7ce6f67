#pragma once
// The print route's NF-e hand-off: the generator form over the browse form's current invoice.
#include "printing/IImpressaoNotaEntrada.h"

namespace kavro::edoc {

class GeracaoNFeNotaEntrada : public printing::IGeracaoNFeNotaEntrada {
public:
    // IMPRIME_NOTA 1: TF_NFe (owner: the form that owns the dataset) shown, gerarNFe on the invoice
    // key alone, the form released also after an error. Otherwise the warning naming the category.
    void geraNFe(db::Query& notaEntrada) override;
};

// Installs the hand-off behind printing::criaGeracaoNFe.
void instalaGeracaoNFeNotaEntrada();

} // namespace kavro::edoc
