#pragma once
// The drawing commands of a laid-out document as lines of text, to compare two layouts.
#include "platform/report/Document.h"

#include <QStringList>

namespace kavro::test {

// One line a page and a command; pictures by their size and a hash of their pixels.
QStringList drawingCommands(const kavro::report::Document& doc);

} // namespace kavro::test
