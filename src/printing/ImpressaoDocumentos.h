#pragma once
// The forms behind the interfaces of IImpressaoDocumentos.h.
namespace kavro::printing {

// Points the factories of ILayoutNotaFiscal, IImprimeDocumento, IeDocImpressaoDocumentos and those of
// IRelatoriosArmazenados.h (the designer, the run of a stored definition, an invoice's layout print)
// at the implementations of this folder (the plug-in's composition root calls it at load).
void registraImpressaoDocumentos();

} // namespace kavro::printing
