#pragma once
// TDBText: a label that shows a field's display text.
#include "framework/widgets/dbcontrols/DataAware.h"

#include <QLabel>
#include <functional>

namespace kavro::framework {

class TDBText : public QLabel, public DataAware {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit TDBText(QWidget* parent = nullptr);

    // When set, the text shown for the field in place of its display text (a code by its caption).
    std::function<QString(const db::Field&)> textoDoCampo;

protected:
    void dataChange() override;
    void updateData() override {}
    QVariant controlValue() const override { return text(); }
    void setControlValue(const QVariant& v) override { setText(v.toString()); }
};

} // namespace kavro::framework
