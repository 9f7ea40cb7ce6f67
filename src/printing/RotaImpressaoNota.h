#pragma once
// The route of the workspace's print button (IImpressaoNotaEntrada.h): the print dialog, then the
// NF-e hand-off and the configured layout as the company's NF-e use and environment decide.
#include "printing/DescricaoLayout.h"

namespace kavro::db {
class Query;
class DataSource;
}

namespace kavro::printing {

// Whether the configured layout prints after the dialog: the company does not use NF-e, or uses it
// in the test environment (2).
bool imprimeLayoutAposDialogo(int utilizaNfe, int tipoAmbiente);

void imprimeNotaDoFormulario(QObject* dono, db::Query& notaEntrada, db::DataSource* fonte, DotMatrixPrinter& RDprint,
                             int utilizaNfe, int tipoAmbiente);

// Installs the print route as the browse form's IImpressaoNotaEntrada.
void instalaImpressaoNotaEntrada();

} // namespace kavro::printing
