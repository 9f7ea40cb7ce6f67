/*
 * One sink passes each line to its function, dropping it when that is empty; the other appends
 * lines to a list in call order.
 */
#include "platform/ui/Progress.h"

namespace kavro::ui {

ProgressSink::~ProgressSink() = default;

void ProgressFunction::report(const QString& text, const QColor& color)
{
    if (function_)
        function_(text, color);
}

void RecordingProgress::report(const QString& text, const QColor& color) { lines.push_back({text, color}); }

QStringList RecordingProgress::texts() const
{
    QStringList out;
    for (const Line& l : lines)
        out << l.text;
    return out;
}

} // namespace kavro::ui
