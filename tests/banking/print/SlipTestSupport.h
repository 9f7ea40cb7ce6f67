#pragma once
// Helpers of the printed-slip tests: a filled title, page look-ups, a recording output and the
// poppler tools that read a written PDF back.
#include "TestSupport.h"

#include "banking/print/gbSaidaBoleto.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavro::banking::testes {

// A registered title of the bank with every printed field filled.
void preencherBoleto(TgbTitulo& t, const QString& banco);

// The first text of the page equal to `texto`; null when none is.
const report::TextItem* acharTexto(const report::Page& page, const QString& texto);
// Every text of the page equal to `texto`, from the top of the page down.
std::vector<const report::TextItem*> textosIguais(const report::Page& page, const QString& texto);

// Records what the slip outputs are asked to do; its printers are given.
class SaidaGravada : public SaidaBoleto {
public:
    QStringList impressoras;
    std::vector<int> visualizados;      // page counts
    std::vector<QString> impressos;     // printer of each print ("" = default)

    void Visualizar(const report::Document& d) override { visualizados.push_back(d.pageCount()); }
    void Imprimir(const report::Document&, const QString& impressora) override { impressos.push_back(impressora); }
    QStringList Impressoras() const override { return impressoras; }
};

// Installs a SaidaGravada for the object's lifetime.
class SaidaInstalada {
public:
    SaidaInstalada() { definirSaidaBoleto(&saida); }
    ~SaidaInstalada() { definirSaidaBoleto(nullptr); }
    SaidaGravada saida;
};

// pdftoppm, pdftotext and pdfinfo are installed.
bool temPoppler();
// The number of pages pdfinfo reports; -1 when it cannot read the file.
int paginasPdf(const QString& pdf);
// The text of each page (pdftotext -layout).
QStringList textosPdf(const QString& pdf);

// A word of a PDF page with its box in mm from the paper's corner (pdftotext -bbox).
struct PalavraPdf {
    QRectF mm;
    QString texto;
};
std::vector<PalavraPdf> palavrasPdf(const QString& pdf, int pagina);
// The words whose centre lies in the box, from top to bottom and left to right, one blank apart.
QString textoNaCaixa(const std::vector<PalavraPdf>& palavras, const QRectF& mm);

// The same strip (mm from the paper's corner) of every page, rendered in grey at `dpi`.
std::vector<QImage> faixasPdf(const QString& pdf, const QRectF& mm, int dpi);
// Reads the Interleaved 2 of 5 symbol of a strip from a few scan lines between `topo` and
// `topo + altura` pixels; the first line giving 44 digits wins, else the last reading's complaint.
QString lerFaixa(const QImage& img, int topo, int altura);

} // namespace kavro::banking::testes
