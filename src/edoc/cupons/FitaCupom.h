#pragma once
// The tape of a coupon operation: the coloured lines the operation writes for its caller (bold unless
// black) and the text the operation log stores. The caller passes one or none: over the sale screen's
// rich edit (FitaCupomEditor) or, on a point-of-sale thread that has no widget, a text document of its
// own (FitaCupomDocumento).
#include <QColor>
#include <QString>
#include <QTextDocument>

class QTextEdit;

namespace kavro::edoc {

class FitaCupom {
public:
    virtual ~FitaCupom() = default;
    // One line at the end (the first line when nothing is written yet).
    virtual void acrescenta(const QString& texto, const QColor& cor) = 0;
    // The whole tape as the coupon's operation log stores it.
    virtual QString texto() const = 0;
};

// The tape on a rich edit the caller owns (the user-interface thread).
class FitaCupomEditor : public FitaCupom {
public:
    explicit FitaCupomEditor(QTextEdit& editor) : editor_(editor) {}
    void acrescenta(const QString& texto, const QColor& cor) override;
    QString texto() const override;

private:
    QTextEdit& editor_;
};

// The tape in a document of its own, no widget: any thread may write it.
class FitaCupomDocumento : public FitaCupom {
public:
    void acrescenta(const QString& texto, const QColor& cor) override;
    QString texto() const override { return documento_.toPlainText(); }
    QString toPlainText() const { return texto(); }
    void setPlainText(const QString& texto) { documento_.setPlainText(texto); }
    const QTextDocument& documento() const { return documento_; }

private:
    QTextDocument documento_;
};

} // namespace kavro::edoc
