#pragma once
// The designer's page: every band of a definition one under the other, each under a caption strip,
// with its elements drawn by the report layer as they will print (fields and computed values show
// their name in brackets). The page is a Document page, drawn by paintPage like any other; the
// areas say where each band and element lies on it, for selecting with the mouse.
#include "platform/report/Document.h"

#include <QRectF>
#include <QString>
#include <vector>

namespace kavro::report {

class DefinitionEditor;

struct DesignArea {
    QString pointer;      // the band's or element's place in the definition
    QRectF rect;          // mm on the design page
};

struct DesignPage {
    Page page;
    std::vector<DesignArea> bands;      // the band's body, below its caption
    std::vector<DesignArea> elements;   // in drawing order; the last one hit is on top

    // The element under a point, else empty.
    QString elementAt(const QPointF& mm) const;
    QString bandAt(const QPointF& mm) const;
    QRectF areaOf(const QString& pointer) const;
};

inline constexpr double kDesignCaptionHeight = 4.0;   // mm above each band

DesignPage designPage(const DefinitionEditor& editor);

} // namespace kavro::report
