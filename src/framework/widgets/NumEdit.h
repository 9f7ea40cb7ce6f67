#pragma once
// TNumEdit: a single-line edit for a decimal number. With the focus it shows the plain number for
// typing; without it, it paints the number with a fixed number of decimals and, when asked,
// thousands separators. It filters the typed keys, toggles the sign with the minus key, keeps the
// number of decimals, and keeps the focus while its value lies outside MinValue..MaxValue.
// The decimal separator is always the application's current one (the default QLocale).
#include <QLineEdit>
#include <functional>

namespace kavro::framework {

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE setValue)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)

public:
    explicit TNumEdit(QWidget* parent = nullptr);

    // The number the text reads as; 0 when the text is the control's name.
    double Value() const;
    // The text becomes the value with Decimals decimals, without thousands separators.
    void setValue(double value);

    int Decimals() const { return decimals_; }
    void setDecimals(int decimals);   // 0 to 255
    bool ShowSeparator() const { return showSeparator_; }
    void setShowSeparator(bool on);
    double MinValue() const { return minValue_; }
    void setMinValue(double v) { minValue_ = v; }
    double MaxValue() const { return maxValue_; }
    void setMaxValue(double v) { maxValue_ = v; }
    Qt::Alignment Alignment() const { return QLineEdit::alignment(); }
    void setAlignment(Qt::Alignment alignment);

    // Called with the control when the focus would leave it with a value out of range; without a
    // handler the workstation beeps.
    std::function<void(TNumEdit& sender)> OnOutOfRange;

    // Whether the value passes the range check (MinValue and MaxValue both 0: every value passes).
    bool inRange() const;
    // The text painted while the control has no focus.
    QString formattedText() const;

    // Reads a number from a text: its digits and its first decimal separator; negative when the text
    // starts with "-" and the number is not 0. "-1.234,56" reads -1234.56 and "12abc3" reads 123.
    static double readNumber(const QString& text, QChar decimalSeparator);
    static QChar decimalSeparator();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString fixedText(double value) const;
    bool wholeTextSelected() const;
    int caret() const;

    int decimals_ = 2;
    bool showSeparator_ = true;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool focusedByMouse_ = false;
};

} // namespace kavro::framework
