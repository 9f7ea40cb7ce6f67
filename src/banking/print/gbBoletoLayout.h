#pragma once
// The slip's report: the four areas of a layout (delivery receipt as the title band, payer's receipt
// and registration form as two detail bands that print once, compensation form as the summary band)
// drawn from the filled values. A4 portrait, margins top 5, left 10, right 10, bottom 0 mm.
#include "banking/print/gbBoleto.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QImage>
#include <memory>

namespace kavro::banking {

// Area heights of a layout, in mm.
struct AlturasLayout {
    double comprovante = 49.5, recibo = 97.1, ficha = 89.7, compensacao = 100.0;
};
AlturasLayout Alturas(TLayoutBoleto ALayout);

// The compensation form's rectangle on its page, in mm from the paper's corner.
QRectF RetanguloCompensacao(const report::Document& ADocumento);

// The placeholder picture standing for a bank's logo: its code in a frame.
QImage LogoBanco(const QString& ACodigo);

std::unique_ptr<report::Report> MontarBoleto(const ValoresBoleto& AValores);

// Chooses nothing: lays the title out on the given layout (PrepararBoleto, then the pages), with
// today's date from the workstation clock.
report::Document LayoutTitulo(TgbTitulo& ATitulo, TLayoutBoleto ALayout);

} // namespace kavro::banking
