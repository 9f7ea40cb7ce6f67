// Pagination of a report: bands are placed top to bottom; a band that does not fit goes to the
// next page, which gets its page header, column header and repeated group headers first.
// Values that need the page count are drawn again once the last page is known.
#include "platform/core/Clock.h"
#include "platform/report/Report.h"

#include <QPartialOrdering>

namespace kavro::report {

namespace {

// Summed heights carry rounding errors; this keeps a band that exactly fills the page from moving
// to the next one.
constexpr double kEpsilon = 1e-6;

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool lessThan(const QVariant& a, const QVariant& b)
{
    bool okA = false;
    bool okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    // Numbers of different types compare as doubles. If either side is a string the variants are
    // compared instead, so two texts "10" and "9" are not ordered by their numeric value.
    if (okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return da < db;
    return QVariant::compare(a, b) == QPartialOrdering::Less;
}

} // namespace

// Lays out one report and is used once, since run() moves the document out. Bands are drawn at y_,
// which grows down to bottom_, and ctx_ is the shared state that elements, keys and totals read,
// so its row must be right before each call.
class LayoutEngine {
public:
    explicit LayoutEngine(Report& report);
    Document run();

private:
    // An element that asked for the page count: the range [begin, end) of its commands on the
    // page, and a copy of the context as it was, since ctx_ moves on to other rows and totals.
    struct Deferred {
        size_t page;
        size_t begin;
        size_t end;
        const Element* element;
        QPointF origin;
        Context ctx;
    };

    int groupCount() const { return int(groups_.size()); }
    std::vector<QVariant> keysAt(int row);
    void processRow(int row);
    void openGroups(int level, int row);
    void closeGroups(int level);
    void accumulate();
    void resetAggregates(AggregateScope::Kind kind, const Group* group);

    bool printBody(Band& band, const std::function<void()>& beforeDraw = {});
    double printFixed(Band& band, double top);
    void drawBand(const Band& band, double top);
    double measured(const Band& band) const { return band.printsFor(ctx_) ? band.heightFor(ctx_) : 0.0; }
    double detailsHeight() const;
    double measureGroup(int level, int row);

    void openPage();
    void finishPage(bool last);
    void newPage();
    bool fits(double height) const { return y_ + height <= bottom_ + kEpsilon; }
    double capacity() const;
    void applyDeferred();

    Report& report_;
    const DataSource* data_;
    // Borrowed from the report, which must keep its groups and bands alive during run(). Index 0
    // is the outermost group.
    std::vector<Group*> groups_;
    std::vector<Band*> details_;
    Band* title_;
    Band* pageHeader_;
    Band* columnHeader_;
    Band* summary_;
    Band* pageFooter_;
    PageSetup setup_;
    QSizeF paper_;

    Document doc_;
    Context ctx_;
    std::vector<QVariant> keys_;
    int rows_ = 0;
    int openLevels_ = 0;      // groups whose header has printed and whose footer has not
    // The last row whose details are done; footers read their fields from it.
    int lastRow_ = -1;
    double y_ = 0;
    double bottom_ = 0;
    // Set by printBody(), including for the title. While it is false no page break is made, so a
    // band taller than the page is still printed and leaves no blank page before it.
    bool pageHasBody_ = false;
    std::vector<Deferred> deferred_;
};

LayoutEngine::LayoutEngine(Report& report)
    : report_(report),
      data_(report.dataSource()),
      details_(report.details()),
      title_(report.band(BandKind::Title)),
      pageHeader_(report.band(BandKind::PageHeader)),
      columnHeader_(report.band(BandKind::ColumnHeader)),
      summary_(report.band(BandKind::Summary)),
      pageFooter_(report.band(BandKind::PageFooter)),
      setup_(report.page),
      paper_(report.page.paperSizeMm())
{
    for (const auto& g : report.groups())
        groups_.push_back(g.get());
}

Document LayoutEngine::run()
{
    ctx_.report_ = &report_;
    ctx_.data_ = data_;
    ctx_.printedAt_ = workstationNow();
    ctx_.aggregates_.assign(report_.aggregates().size(), {});
    doc_.title = report_.title;

    rows_ = data_ ? data_->rowCount() : 1;     // without a source the details print once
    // Returns a document with a title but no pages.
    if (rows_ == 0 && !report_.printIfEmpty)
        return std::move(doc_);
    keys_.assign(groups_.size(), QVariant());
    ctx_.row_ = data_ && rows_ > 0 ? 0 : -1;

    openPage();
    for (int row = 0; row < rows_; ++row)
        processRow(row);
    if (rows_ > 0) {
        // The closing footers and the summary show the last row.
        ctx_.row_ = lastRow_;
        closeGroups(0);
    }
    if (summary_)
        printBody(*summary_);
    finishPage(true);
    // Must follow the last finishPage(), whose footer may itself ask for the page count.
    applyDeferred();
    return std::move(doc_);
}

// ---- rows and groups

std::vector<QVariant> LayoutEngine::keysAt(int row)
{
    // Leaves the context on `row`; processRow() relies on this, and measureGroup() restores the
    // row afterwards.
    ctx_.row_ = data_ ? row : -1;
    std::vector<QVariant> keys;
    keys.reserve(groups_.size());
    for (Group* g : groups_)
        keys.push_back(g->key ? g->key(ctx_) : QVariant());
    return keys;
}

void LayoutEngine::processRow(int row)
{
    ctx_.record_ = row + 1;
    std::vector<QVariant> keys = keysAt(row);
    int level = groupCount();
    if (row == 0) {
        level = 0;
    } else {
        // The outermost changed key decides: from (A, 1) to (B, 1) the level is 0, and the inner
        // group closes too although its key is equal. A level equal to groupCount() means no
        // change.
        for (int i = 0; i < groupCount(); ++i) {
            if (keys[size_t(i)] != keys_[size_t(i)]) {
                level = i;
                break;
            }
        }
        if (level < groupCount()) {
            // Footers belong to the old group, so they print with its last row and before the new
            // row is added to any total.
            ctx_.row_ = lastRow_;
            closeGroups(level);
            ctx_.row_ = data_ ? row : -1;
        }
    }
    keys_ = std::move(keys);
    if (level < groupCount())
        openGroups(level, row);

    bool accumulated = false;
    // Handed to printBody() to run after a possible page break, so the old page's footer does not
    // count a row printed on the next page. The flag counts the row once however many detail bands
    // it has.
    const auto countRow = [&] {
        if (!accumulated) {
            accumulate();
            accumulated = true;
        }
    };
    for (Band* detail : details_)
        printBody(*detail, countRow);
    // Counts a row for which no detail band printed.
    countRow();
    lastRow_ = ctx_.row_;
}

void LayoutEngine::openGroups(int level, int row)
{
    // Keeps a page break below from repeating headers of groups that have not printed theirs yet.
    openLevels_ = level;
    for (int i = level; i < groupCount(); ++i)
        resetAggregates(AggregateScope::Kind::Group, groups_[size_t(i)]);

    // Ends as soon as a break has given an empty page, so several groups starting together cause
    // one break.
    for (int i = level; i < groupCount() && pageHasBody_; ++i) {
        const Group& g = *groups_[size_t(i)];
        if (g.newPageBefore) {
            newPage();
        } else if (g.keepTogether) {
            const double h = measureGroup(i, row);
            // Moves the group only when a fresh page can hold it. With 80 mm left and a capacity
            // of 250, a group of 120 moves and one of 300 starts here.
            if (!fits(h) && h <= capacity())
                newPage();
        }
    }
    // The headers stay with the group's first detail.
    double need = detailsHeight();
    for (int i = level; i < groupCount(); ++i)
        need += measured(groups_[size_t(i)]->header);
    if (!fits(need) && pageHasBody_)
        newPage();

    for (int i = level; i < groupCount(); ++i) {
        printBody(groups_[size_t(i)]->header);
        // Raised only after printing, so a break made for this header does not print it twice.
        openLevels_ = i + 1;
    }
}

void LayoutEngine::closeGroups(int level)
{
    // Innermost first. A page break before a footer still repeats the headers of its own group and
    // the outer ones.
    for (int i = groupCount() - 1; i >= level; --i) {
        openLevels_ = i + 1;
        printBody(groups_[size_t(i)]->footer);
    }
    openLevels_ = level;
}

double LayoutEngine::detailsHeight() const
{
    double h = 0;
    for (const Band* d : details_)
        h += measured(*d);
    return h;
}

// Height of the group that starts at `row` on `level`, with its nested groups; band hooks do not run.
double LayoutEngine::measureGroup(int level, int row)
{
    const int savedRow = ctx_.row_;
    const double limit = capacity();
    std::vector<QVariant> previous = keysAt(row);
    double h = detailsHeight();
    for (int i = level; i < groupCount(); ++i)
        h += measured(groups_[size_t(i)]->header);
    int last = row;
    // Stops once the height passes the capacity: the caller then needs only to know that the group
    // is too tall, and the result is no longer the full height.
    for (int r = row + 1; r < rows_ && h <= limit; ++r) {
        std::vector<QVariant> keys = keysAt(r);
        int changed = groupCount();
        for (int i = 0; i < groupCount(); ++i) {
            if (keys[size_t(i)] != previous[size_t(i)]) {
                changed = i;
                break;
            }
        }
        // A change on this level or further out ends the group being measured.
        if (changed <= level)
            break;
        if (changed < groupCount()) {
            // As in printing, inner footers are measured with the row before the change and the
            // new headers with the row after it.
            ctx_.row_ = data_ ? r - 1 : -1;
            for (int i = groupCount() - 1; i >= changed; --i)
                h += measured(groups_[size_t(i)]->footer);
            ctx_.row_ = data_ ? r : -1;
            for (int i = changed; i < groupCount(); ++i)
                h += measured(groups_[size_t(i)]->header);
        }
        h += detailsHeight();
        previous = std::move(keys);
        last = r;
    }
    ctx_.row_ = data_ ? last : -1;
    for (int i = groupCount() - 1; i >= level; --i)
        h += measured(groups_[size_t(i)]->footer);
    ctx_.row_ = savedRow;
    return h;
}

// ---- totals

void LayoutEngine::accumulate()
{
    const std::vector<Aggregate>& aggregates = report_.aggregates();
    for (size_t i = 0; i < aggregates.size(); ++i) {
        const Aggregate& a = aggregates[i];
        Context::AggregateState& s = ctx_.aggregates_[i];
        // Without a value function the aggregate counts rows, nulls included.
        if (!a.value) {
            ++s.count;
            continue;
        }
        const QVariant v = a.value(ctx_);
        // Nulls change neither sum nor count: 4, null and 8 leave a sum of 12 and a count of 2.
        if (isNull(v))
            continue;
        ++s.count;
        switch (a.kind) {
        case AggregateKind::Sum:
        case AggregateKind::Average:
            s.sum += v.toDouble();
            break;
        case AggregateKind::Minimum:
            if (isNull(s.minimum) || lessThan(v, s.minimum))
                s.minimum = v;
            break;
        case AggregateKind::Maximum:
            if (isNull(s.maximum) || lessThan(s.maximum, v))
                s.maximum = v;
            break;
        case AggregateKind::Count:
            break;
        }
    }
}

void LayoutEngine::resetAggregates(AggregateScope::Kind kind, const Group* group)
{
    const std::vector<Aggregate>& aggregates = report_.aggregates();
    for (size_t i = 0; i < aggregates.size(); ++i) {
        const AggregateScope& scope = aggregates[i].scope;
        // Page totals are reset whatever their group; group totals only when they belong to the
        // group given.
        if (scope.kind == kind && (kind != AggregateScope::Kind::Group || scope.group == group))
            ctx_.aggregates_[i] = {};
    }
}

// ---- bands

bool LayoutEngine::printBody(Band& band, const std::function<void()>& beforeDraw)
{
    // The hook comes first because it may change what the test and the height below depend on. A
    // band that does not print neither breaks the page nor calls `beforeDraw`.
    if (band.beforePrint)
        band.beforePrint(band, ctx_);
    if (!band.printsFor(ctx_))
        return false;
    const double h = band.heightFor(ctx_);
    if (pageHasBody_ && (band.newPageBefore || !fits(h)))
        newPage();
    if (beforeDraw)
        beforeDraw();
    drawBand(band, y_);
    y_ += h;
    pageHasBody_ = true;
    return true;
}

// For headers and footers, whose place is given: it makes no page break and does not mark the page
// as having body. The caller advances y_ by the height returned, 0 when nothing printed.
double LayoutEngine::printFixed(Band& band, double top)
{
    if (band.beforePrint)
        band.beforePrint(band, ctx_);
    if (!band.printsFor(ctx_))
        return 0;
    const double h = band.heightFor(ctx_);
    drawBand(band, top);
    return h;
}

void LayoutEngine::drawBand(const Band& band, double top)
{
    const size_t pageIndex = doc_.pages.size() - 1;
    std::vector<DrawCommand>& commands = doc_.pages.back().commands;
    const QPointF origin(setup_.margins.left(), top);
    for (const auto& element : band.elements()) {
        if (!element->printsFor(ctx_))
            continue;
        // Cleared for each element so that only those that asked themselves are drawn again.
        ctx_.pageCountAsked_ = false;
        const size_t begin = commands.size();
        element->draw(ctx_, origin, commands);
        if (ctx_.pageCountAsked_)
            deferred_.push_back({pageIndex, begin, commands.size(), element.get(), origin, ctx_});
    }
}

// ---- pages

double LayoutEngine::capacity() const
{
    // Uses the set heights, without running hooks or measuring rows. With bottom_ at 280, a margin
    // of 10 and headers of 20 and 8, the capacity is 242.
    double fixed = setup_.margins.top();
    if (pageHeader_ && pageHeader_->visible)
        fixed += pageHeader_->height;
    if (columnHeader_ && columnHeader_->visible)
        fixed += columnHeader_->height;
    return bottom_ - fixed;
}

void LayoutEngine::openPage()
{
    Page page;
    page.pageSize = setup_.size;
    page.orientation = setup_.orientation;
    doc_.pages.push_back(std::move(page));
    // Set before any header prints, as headers may show the page number; page totals restart here,
    // after the previous page's footer has used them.
    ctx_.page_ = int(doc_.pages.size());
    resetAggregates(AggregateScope::Kind::Page, nullptr);

    const bool first = ctx_.page_ == 1;
    y_ = setup_.margins.top();
    bottom_ = paper_.height() - setup_.margins.bottom();
    // The space is reserved whenever the footer is visible, also on a first or last page that
    // leaves it out.
    if (pageFooter_ && pageFooter_->visible)
        bottom_ -= pageFooter_->height;
    pageHasBody_ = false;

    if (pageHeader_ && (!first || pageHeader_->printOnFirstPage))
        y_ += printFixed(*pageHeader_, y_);
    if (first && title_)
        printBody(*title_);
    if (columnHeader_)
        y_ += printFixed(*columnHeader_, y_);
    // Empty on the first page, where no group is open yet.
    for (int i = 0; i < openLevels_; ++i)
        if (groups_[size_t(i)]->repeatHeader)
            y_ += printFixed(groups_[size_t(i)]->header, y_);
}

void LayoutEngine::finishPage(bool last)
{
    if (!pageFooter_)
        return;
    if ((last && !pageFooter_->printOnLastPage) || (ctx_.page_ == 1 && !pageFooter_->printOnFirstPage))
        return;
    const int savedRow = ctx_.row_;
    // At a break the context may already be on the next row, so the footer is given the last
    // finished one, and the row is put back for the band waiting to print.
    if (lastRow_ >= 0)
        ctx_.row_ = lastRow_;
    // Placed from the paper's bottom edge: 297 mm paper with a 10 mm margin and a 15 mm footer
    // puts it at 272.
    printFixed(*pageFooter_, paper_.height() - setup_.margins.bottom() - pageFooter_->height);
    ctx_.row_ = savedRow;
}

void LayoutEngine::newPage()
{
    finishPage(false);
    openPage();
}

void LayoutEngine::applyDeferred()
{
    const int total = doc_.pageCount();
    // Goes backwards because a redraw may give a different number of commands. With ranges [3, 4)
    // and [7, 8) on a page, replacing the later one first leaves the earlier indexes valid.
    for (auto it = deferred_.rbegin(); it != deferred_.rend(); ++it) {
        Context ctx = it->ctx;
        ctx.pageCount_ = total;
        std::vector<DrawCommand> fresh;
        it->element->draw(ctx, it->origin, fresh);
        std::vector<DrawCommand>& commands = doc_.pages[it->page].commands;
        const auto begin = commands.begin() + qsizetype(it->begin);
        commands.erase(begin, commands.begin() + qsizetype(it->end));
        commands.insert(commands.begin() + qsizetype(it->begin), std::make_move_iterator(fresh.begin()),
                        std::make_move_iterator(fresh.end()));
    }
}

Document Report::layout()
{
    return LayoutEngine(*this).run();
}

} // namespace kavro::report
