#pragma once
// The invoice-print queries of the printed invoice layouts: the invoice ("Q_NotaFiscal") and its
// items ("Q_ItemNota"), both by :SEQUENCIAL_NOTA_ENTRADA. The fiscal-document managers answer
// IConsultasImpressaoNotaFiscal with these texts; the layouts' designer and print take the
// manager's when one is registered, else these.
#include "printing/IImpressaoDocumentos.h"

namespace kavro::printing {

ConsultaImpressao consultaNotaFiscal();
ConsultaImpressao consultaItemNota();

// The manager's queries when one is registered, else the two above.
ConsultaImpressao consultaNotaFiscalAtual();
ConsultaImpressao consultaItemNotaAtual();

} // namespace kavro::printing
