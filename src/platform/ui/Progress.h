#pragma once
// The one way a long run reports its progress: lines of text, each with its colour, in order. The form
// that shows them (a manager's log, a tab's result box) hands its workers a Progress; a worker given
// none reports nowhere. How a line looks (bold, scrolled to) is the showing form's business.
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kavro::ui {

class ProgressSink {
public:
    virtual ~ProgressSink();
    // Appends one line of progress in the colour.
    virtual void report(const QString& text, const QColor& color) = 0;
};

class ProgressFunction;

// What a worker keeps: the sink it was handed, or none. Copies refer to the same sink, which must
// outlive them; a Progress made from a function holds its own sink over it (tests, small adaptors).
class Progress {
public:
    Progress() = default;
    Progress(ProgressSink& sink) : sink_(&sink) {}
    Progress(ProgressSink* sink) : sink_(sink) {}
    template <typename F, typename = std::enable_if_t<std::is_invocable_v<F&, const QString&, const QColor&>>>
    Progress(F function);

    void operator()(const QString& text, const QColor& color = Qt::black) const
    {
        if (sink_)
            sink_->report(text, color);
    }
    explicit operator bool() const { return sink_ != nullptr; }
    ProgressSink* sink() const { return sink_; }

private:
    std::shared_ptr<ProgressSink> owned_;
    ProgressSink* sink_ = nullptr;
};

// A sink over a function (an empty function reports nowhere).
class ProgressFunction : public ProgressSink {
public:
    using Function = std::function<void(const QString& text, const QColor& color)>;
    ProgressFunction() = default;
    explicit ProgressFunction(Function function) : function_(std::move(function)) {}
    void report(const QString& text, const QColor& color) override;

private:
    Function function_;
};

template <typename F, typename>
Progress::Progress(F function)
{
    if constexpr (std::is_constructible_v<bool, const F&>)
        if (!static_cast<bool>(function))
            return;   // an empty function: no sink
    owned_ = std::make_shared<ProgressFunction>(ProgressFunction::Function(std::move(function)));
    sink_ = owned_.get();
}

// Keeps every line it is given (tests).
class RecordingProgress : public ProgressSink {
public:
    struct Line {
        QString text;
        QColor color;
        bool operator==(const Line&) const = default;
    };
    void report(const QString& text, const QColor& color) override;
    QStringList texts() const;
    std::vector<Line> lines;
};

} // namespace kavro::ui
