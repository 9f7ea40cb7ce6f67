#pragma once
// The forms behind the interfaces of IImpressaoDocumentos.h.
namespace kavro::printing {

// Points the factories of ILayoutNotaFiscal, IImprimeDocumento and IeDocImpressaoDocumentos at the
// forms of this folder (the plug-in's composition root calls it at load).
void registraImpressaoDocumentos();

} // namespace kavro::printing
