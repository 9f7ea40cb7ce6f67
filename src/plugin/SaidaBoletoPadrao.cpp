/*
 * Sends a finished slip document to a modal-style preview form or straight to a printer, and lists
 * the printer names from the same catalog that supplies the default one.
 */
#include "plugin/SaidaBoletoPadrao.h"

#include "framework/widgets/FramedForm.h"
#include "framework/report/U_Preview.h"
#include "platform/report/PrinterSettings.h"
#include "platform/report/Renderer.h"

#include <QPrinter>

namespace kavro::plugin {

void SaidaBoletoPadrao::Visualizar(const report::Document& ADocumento)
{
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>());
    preview->ppViewer1->setZoomSetting(framework::ReportViewer::ZoomSetting::WholePage);
    preview->Execute(ADocumento);
}

void SaidaBoletoPadrao::Imprimir(const report::Document& ADocumento, const QString& AImpressora)
{
    QPrinter printer(QPrinter::HighResolution);
    // An empty name means the catalog's default printer. If that is empty too, no name is set and
    // QPrinter keeps the one it chose at construction.
    const QString nome = AImpressora.isEmpty() ? report::printerCatalog().defaultPrinterName() : AImpressora;
    if (!nome.isEmpty())
        printer.setPrinterName(nome);
    printer.setDocName(ADocumento.title);
    report::print(ADocumento, printer);
}

QStringList SaidaBoletoPadrao::Impressoras() const
{
    return report::printerCatalog().printerNames();
}

} // namespace kavro::plugin
