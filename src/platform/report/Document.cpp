/*
 * Answers a page's oriented size and its texts, and joins documents by moving their pages.
 */
#include "platform/report/Document.h"

namespace kavro::report {

QSizeF Page::sizeMm() const
{
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QStringList Page::texts() const
{
    QStringList out;
    for (const DrawCommand& c : commands)
        if (const auto* t = std::get_if<TextItem>(&c))
            out << t->text;
    return out;
}

void Document::append(Document other)
{
    // Only a document with neither pages nor title takes the other's title, so the first one
    // appended names the whole.
    if (pages.empty() && title.isEmpty())
        title = other.title;
    pages.insert(pages.end(), std::make_move_iterator(other.pages.begin()), std::make_move_iterator(other.pages.end()));
}

} // namespace kavro::report

// Stops the build if a new member makes these moves throwing.
static_assert(std::is_nothrow_move_constructible_v<kavro::report::DrawCommand>);
static_assert(std::is_nothrow_move_constructible_v<kavro::report::Page>);
