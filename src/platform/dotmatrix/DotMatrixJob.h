#pragma once
// One print job of the dot-matrix page model: the page settings in force when it was opened and
// the texts written on each page, in the order written. The renderers (ESC/P, text pages, PDF)
// compose the character cells of a page from these texts with the rules of DotMatrixPrinter.h.
#include <QFlags>
#include <QString>
#include <vector>

namespace kavro::dotmatrix {

// Lines per inch.
enum TLinha { Seis, Oito };
// Default pitch, in characters per inch (this order is the component's).
enum TSize { S05cpp, S10cpp, S12cpp, S17cpp, S20cpp, S15cpp };

enum TTipoFonte : unsigned {
    negrito = 0x001,
    italico = 0x002,
    sublinhado = 0x004,
    expandido = 0x008,
    normal = 0x010,
    comp12 = 0x020,
    comp17 = 0x040,
    comp20 = 0x080,
    comp15 = 0x100,
};
Q_DECLARE_FLAGS(TFonte, TTipoFonte)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFonte)

QString nomeLinha(TLinha lpp);          // "Seis", "Oito"
QString nomeTamanho(TSize size);        // "S05cpp" ...
QString nomesFonte(TFonte fonte);       // "negrito+comp12"; empty for the default style

struct PageSettings {
    int columns = 80;
    int lines = 66;
    TLinha lpp = Seis;
    TSize pitch = S10cpp;
    bool spooler = true;

    double linesPerInch() const { return lpp == Oito ? 8.0 : 6.0; }
    // Width of one cell of the default pitch, in 1/60 inch (the unit of ESC/P positions).
    double cellUnits() const;
};

// Width of one character written in `fonte` on a page of default pitch `pitch`, in 1/60 inch.
double charUnits(TSize pitch, TFonte fonte);

struct Span {
    int line = 1;                 // 1-based
    int column = 1;               // 1-based, in cells of the default pitch
    QString text;                 // control characters already turned into blanks
    TFonte style;
};

struct JobPage {
    std::vector<Span> spans;
};

struct DotMatrixJob {
    PageSettings settings;
    std::vector<JobPage> pages;

    bool hasText() const;
};

// A piece of a line that the printer prints in one go: consecutive characters of one text.
struct Piece {
    int line = 1;
    double position = 0;          // from the left margin, in 1/60 inch
    int column = 1;               // the cell of its first character
    QString text;
    TFonte style;
};

// The character cells of one page after every text was written over the ones before. Lines are
// composed one at a time, when asked for.
class ComposedPage {
public:
    ComposedPage(const PageSettings& settings, const JobPage& page);

    int lastLine() const { return lastLine_; }
    // The cells of a line (1-based) as text, without trailing blanks.
    QString lineText(int line) const;
    // What the printer prints on a line, left to right.
    std::vector<Piece> pieces(int line) const;
    // The widest line in cells.
    int widestLine() const;

private:
    struct Cell {
        QChar ch = u' ';
        int span = -1;            // the text that wrote the cell; -1: nothing
        int index = 0;            // the character of that text
    };
    const std::vector<Cell>& compose(int line) const;

    const PageSettings& settings_;
    const JobPage& page_;
    int lastLine_ = 0;
    std::vector<int> order_;      // span indices by line, in the order written
    std::vector<int> start_;      // first entry of each line in order_ (lastLine_ + 1 entries)
    mutable std::vector<Cell> cells_;
};

} // namespace kavro::dotmatrix
