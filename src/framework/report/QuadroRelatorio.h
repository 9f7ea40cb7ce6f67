#pragma once
// The frame the default reports of both generations share: A4 portrait with 10 mm margins, a page
// header with the company's logo and the title, a page footer with the system's name, the print date
// and the page number. Elements are placed in the pixels of the report's screen design (96 to the
// inch) and kept in millimetres by the report.
//
// Listings add their column header and detail bands with montaColunas(): one printed column per grid
// column, side by side; a column that does not fit turns the page to landscape once, and one that
// still does not fit is left out.
#include "platform/report/Report.h"

#include <QImage>
#include <functional>
#include <optional>
#include <vector>

class QTableView;

namespace kavro::framework {

struct ColunaGrade;

// Millimetres of a design pixel.
constexpr double kMmPorPixel = 25.4 / 96.0;
inline double pxParaMm(double px) { return px * kMmPorPixel; }
inline QRectF retanguloPx(double x, double y, double w, double h)
{
    return {pxParaMm(x), pxParaMm(y), pxParaMm(w), pxParaMm(h)};
}

// The system's name in the reports' footer.
extern const QString kNomeSistemaRelatorio;

class QuadroRelatorio {
public:
    virtual ~QuadroRelatorio();
    QuadroRelatorio(const QuadroRelatorio&) = delete;
    QuadroRelatorio& operator=(const QuadroRelatorio&) = delete;

    report::Report& relatorio() { return report_; }
    const report::Report& relatorio() const { return report_; }

    // Page header.
    report::Band* QRBand2 = nullptr;
    report::ImageElement* QRImage1 = nullptr;
    report::TextElement* QRLabel1 = nullptr;      // the title
    // Page footer.
    report::Band* QRBand4 = nullptr;
    report::TextElement* QRLabel4 = nullptr;      // system's name
    report::TextElement* QRLabel5 = nullptr;      // "Emissão:"
    report::TextElement* QRSysData1 = nullptr;    // print date and time
    report::TextElement* QRLabel6 = nullptr;      // "Página:"
    report::TextElement* QRSysData2 = nullptr;    // page number

    // Set once the logo has been loaded, so that it is read once a report.
    int QRImage1Tag = 0;
    // Where the logo comes from: the session's current company unless replaced. No image leaves the
    // logo area empty.
    std::function<std::optional<QImage>()> fonteLogotipo;

    void setTitulo(const QString& titulo);

    bool paisagem() const;
    // Landscape; the footer's date and page move 328 pixels to the right, the title and the lines
    // follow the band's right edge.
    void mudaParaPaisagem();
    // Width of the bands, in design pixels.
    double larguraFaixaPx() const;

    // Lays the report out (the before-print handlers run as the bands print).
    report::Document prepara() { return report_.layout(); }

protected:
    struct Opcoes {
        double larguraLogoPx = 146;
        bool imprimeSeVazio = true;
        QString tituloRelatorio;
    };
    explicit QuadroRelatorio(const Opcoes& opcoes);

    report::LineElement* adicionaLinha(report::Band& faixa, const QString& nome, double yPx);
    // Loads the logo unless the image is disabled or already loaded; errors leave it empty.
    void carregaLogotipo();

    struct ColunaImpressa {
        QString campo;
        QString titulo;
        int larguraPx = 0;
        Qt::Alignment alinhamentoTitulo = Qt::AlignLeft;
        Qt::Alignment alinhamentoDado = Qt::AlignLeft;
    };
    // Adds the columns to the two bands; answers how many were printed.
    int montaColunas(report::Band& cabecalho, report::Band& detalhe, const std::vector<ColunaImpressa>& colunas);
    // The listing of a grid: its rows (as the grid displays them) become the report's source and each
    // column `coluna` answers for, in the screen's order, a printed column. Nothing happens for a grid
    // without a model.
    using ColunaDaGrade = std::function<std::optional<ColunaImpressa>(const ColunaGrade&)>;
    void montaListagem(const QTableView* grade, report::Band& cabecalho, report::Band& detalhe,
                       const ColunaDaGrade& coluna);

    report::Report report_;

private:
    void ajustaLarguras();
    std::vector<report::LineElement*> linhas_;
};

} // namespace kavro::framework
