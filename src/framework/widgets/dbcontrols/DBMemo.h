#pragma once
// TDBMemo (and TcxDBMemo): a multi-line data-aware editor; Enter makes a new line. A blob field is
// read and written as UTF-8 text.
#include "framework/widgets/dbcontrols/DataAware.h"

#include <QPlainTextEdit>

namespace kavro::framework {

class TDBMemo : public QPlainTextEdit, public DataAware {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit TDBMemo(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void dataChange() override;
    void updateData() override;
    QVariant controlValue() const override { return toPlainText(); }
    void setControlValue(const QVariant& v) override;
};

class TcxDBMemo : public TDBMemo {
    Q_OBJECT

public:
    using TDBMemo::TDBMemo;
};

} // namespace kavro::framework
