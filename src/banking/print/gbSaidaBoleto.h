#pragma once
// The printed slip's outputs on a title: preview, print, PDF file and pictures.
//
// The preview window and the printers reach the slip through SaidaBoleto, which the plug-in's load
// stage installs (the preview through the dialog service, printing over QPrinter, the printers of
// QPrinterInfo); tests install a recording double.
#include "banking/print/gbBoleto.h"
#include "platform/report/Document.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace kavro::banking {

class SaidaBoleto {
public:
    virtual ~SaidaBoleto() = default;
    // Shows the pages at whole-page zoom; returns when the preview closes.
    virtual void Visualizar(const report::Document& ADocumento) = 0;
    // Prints without a dialog on the named printer; empty: the default printer.
    virtual void Imprimir(const report::Document& ADocumento, const QString& AImpressora) = 0;
    virtual QStringList Impressoras() const = 0;
};

// The installed output; kavro::Error when none is.
SaidaBoleto& saidaBoleto();
// Installs an output (not owned); nullptr removes it.
void definirSaidaBoleto(SaidaBoleto* ASaida);

// A title's slip on a layout: the filled values and the laid-out pages, with the printer chosen.
struct BoletoMontado {
    ValoresBoleto valores;
    report::Document documento;
    QString impressora;             // empty: the default printer
};
BoletoMontado MontarTitulo(TgbTitulo& ATitulo, TLayoutBoleto ALayout);

// The first installed printer whose name, upper-cased, contains "PDF" becomes the slip's printer;
// without one the printer stays.
void SelecionarImpressoraPDF(BoletoMontado& ABoleto);

void Visualizar(TgbTitulo& ATitulo);
void Imprimir(TgbTitulo& ATitulo);

// Writes the slip's PDF into the library's private temporary folder as "Tit" + nosso número +
// document number + date-and-time digits + ".pdf" (characters a file name cannot hold replaced by
// "_", a suffix "_2", "_3", ... when the name is taken) and returns its path. AOperacao "I" also
// prints and "V" also previews the same pages; AOrigemGeracao other than "A" first picks the PDF
// printer. AMensagemInstrucao receives the instruction lines. On any error nothing is returned and
// the error passes on.
QString GerarPDF(TgbTitulo& ATitulo, const QString& AOperacao, const QString& AOrigemGeracao,
                 QStringList& AMensagemInstrucao);

// Page 1 of the slip on TBoleto, whatever the bank, at one bit per pixel.
QImage ImagemBoleto(TgbTitulo& ATitulo);
// The compensation form alone, cut from the page of the slip on TBoleto that holds it (page 1 of
// ImagemBoleto unless both optional areas print).
QImage ImagemFichaCompensacao(TgbTitulo& ATitulo);

// Resolution of the slip pictures.
inline constexpr double DpiImagemBoleto = 150;

} // namespace kavro::banking
