/*
 * Works out which character ends up in each cell of a dot-matrix page and how wide it prints.
 * ComposedPage sorts the page's spans by line once; compose() then lays the spans of one line over
 * each other, and lineText() and pieces() read the result as plain text or as runs to print. Lines
 * share one cell buffer, so a composed line lasts only until the next compose() call.
 */
#include "platform/dotmatrix/DotMatrixJob.h"

#include <QStringList>
#include <algorithm>

namespace kavro::dotmatrix {

namespace {

// Width of a character of the pitch in 1/60 inch, before double width.
double baseUnits(TSize size)
{
    switch (size) {
    // S05cpp is 10 cpi in double width: charUnits() doubles these 6 units to 12, and 60 / 12 = 5
    // cpi.
    case S05cpp:
    case S10cpp:
        return 6;
    case S12cpp:
        return 5;
    case S15cpp:
        return 4;
    case S17cpp:
        return 3.5;   // condensed 10 cpi: 17.14 cpi
    case S20cpp:
        return 3;     // condensed 12 cpi
    }
    return 6;
}

} // namespace

QString nomeLinha(TLinha lpp) { return lpp == Oito ? QStringLiteral("Oito") : QStringLiteral("Seis"); }

QString nomeTamanho(TSize size)
{
    switch (size) {
    case S05cpp: return QStringLiteral("S05cpp");
    case S10cpp: return QStringLiteral("S10cpp");
    case S12cpp: return QStringLiteral("S12cpp");
    case S17cpp: return QStringLiteral("S17cpp");
    case S20cpp: return QStringLiteral("S20cpp");
    case S15cpp: return QStringLiteral("S15cpp");
    }
    return {};
}

QString nomesFonte(TFonte fonte)
{
    static const std::pair<TTipoFonte, const char*> names[] = {
        {negrito, "negrito"}, {italico, "italico"}, {sublinhado, "sublinhado"}, {expandido, "expandido"},
        {normal, "normal"},   {comp12, "comp12"},   {comp17, "comp17"},         {comp20, "comp20"},
        {comp15, "comp15"}};
    QStringList out;
    for (const auto& [flag, name] : names)
        if (fonte.testFlag(flag))
            out << QString::fromLatin1(name);
    return out.join(u'+');
}

double PageSettings::cellUnits() const { return charUnits(pitch, {}); }

// A comp flag replaces the page's pitch, its double width included; with several set, the first
// one tested wins. On an S05cpp page no flag gives 12, comp17 gives 3.5 and comp17 with expandido
// gives 7. expandido alone stays at 12, not 24.
double charUnits(TSize pitch, TFonte fonte)
{
    double units = baseUnits(pitch);
    bool doubleWidth = pitch == S05cpp;
    if (fonte.testFlag(comp12)) {
        units = baseUnits(S12cpp);
        doubleWidth = false;
    } else if (fonte.testFlag(comp17)) {
        units = baseUnits(S17cpp);
        doubleWidth = false;
    } else if (fonte.testFlag(comp20)) {
        units = baseUnits(S20cpp);
        doubleWidth = false;
    } else if (fonte.testFlag(comp15)) {
        units = baseUnits(S15cpp);
        doubleWidth = false;
    }
    if (fonte.testFlag(expandido))
        doubleWidth = true;
    return doubleWidth ? units * 2 : units;
}

bool DotMatrixJob::hasText() const
{
    for (const JobPage& p : pages)
        for (const Span& s : p.spans)
            if (!s.text.trimmed().isEmpty())
                return true;
    return false;
}

ComposedPage::ComposedPage(const PageSettings& settings, const JobPage& page) : settings_(settings), page_(page)
{
    for (const Span& s : page.spans)
        lastLine_ = std::max(lastLine_, s.line);
    start_.assign(size_t(lastLine_) + 2, 0);
    for (const Span& s : page.spans)
        ++start_[size_t(s.line) + 1];
    for (size_t l = 1; l < start_.size(); ++l)
        start_[l] += start_[l - 1];
    order_.resize(page.spans.size());
    // A copy is advanced while filling, as compose() needs start_ intact.
    std::vector<int> next(start_.begin(), start_.end() - 1);
    for (size_t id = 0; id < page.spans.size(); ++id)
        order_[size_t(next[size_t(page.spans[id].line)]++)] = int(id);
}

const std::vector<ComposedPage::Cell>& ComposedPage::compose(int line) const
{
    cells_.clear();
    if (line < 1 || line > lastLine_)
        return cells_;
    for (int k = start_[size_t(line)]; k < start_[size_t(line) + 1]; ++k) {
        const int id = order_[size_t(k)];
        const Span& s = page_.spans[size_t(id)];
        const size_t end = size_t(s.column - 1 + s.text.size());
        // Only grows, since an earlier text may reach further right; new cells are blank with span
        // -1. The cell pointer is taken afterwards because resize can move the buffer.
        if (cells_.size() < end)
            cells_.resize(end);
        const QChar* text = s.text.constData();
        Cell* cell = cells_.data() + (s.column - 1);
        for (qsizetype i = 0; i < s.text.size(); ++i, ++cell) {
            // A blank leaves what is under it; on an empty cell it still belongs to its text, so
            // that the text prints in one go.
            if (text[i] != u' ' || cell->span < 0)
                *cell = Cell{text[i], id, int(i)};
        }
    }
    return cells_;
}

QString ComposedPage::lineText(int line) const
{
    const std::vector<Cell>& cells = compose(line);
    size_t n = cells.size();
    while (n > 0 && cells[n - 1].ch == u' ')
        --n;
    QString out(qsizetype(n), Qt::Uninitialized);
    QChar* d = out.data();
    for (size_t i = 0; i < n; ++i)
        d[i] = cells[i].ch;
    return out;
}

int ComposedPage::widestLine() const
{
    int widest = 0;
    for (int l = 1; l <= lastLine(); ++l)
        widest = std::max(widest, int(lineText(l).size()));
    return widest;
}

std::vector<Piece> ComposedPage::pieces(int line) const
{
    std::vector<Piece> out;
    const std::vector<Cell>& cells = compose(line);
    size_t i = 0;
    while (i < cells.size()) {
        const Cell& first = cells[i];
        size_t j = i + 1;
        // A run ends where another text took over a cell: "ABCDE" with "x" written over the C
        // gives the pieces AB, x and DE.
        if (first.span >= 0)
            while (j < cells.size() && cells[j].span == first.span && cells[j].index == cells[j - 1].index + 1)
                ++j;
        if (first.span >= 0) {
            // blanks at either end of a piece print nothing
            size_t a = i, b = j;
            while (a < b && cells[a].ch == u' ')
                ++a;
            while (b > a && cells[b - 1].ch == u' ')
                --b;
            if (a < b) {
                const Span& s = page_.spans[size_t(first.span)];
                Piece r;
                r.line = line;
                r.column = int(a) + 1;
                r.style = s.style;
                // A text starts on the page's grid, but its characters advance by their own width.
                // On a 10 cpi page the third character of a comp12 text at column 11 sits at 10 *
                // 6 + 2 * 5 = 70, while its cell is column 13.
                r.position = (s.column - 1) * settings_.cellUnits() + cells[a].index * charUnits(settings_.pitch, s.style);
                r.text.reserve(qsizetype(b - a));
                for (size_t k = a; k < b; ++k)
                    r.text.append(cells[k].ch);
                out.push_back(std::move(r));
            }
        }
        i = j;
    }
    return out;
}

} // namespace kavro::dotmatrix
