#pragma once
// TDBText: a label that shows a field's display text.
#include "framework/widgets/dbcontrols/DataAware.h"

#include <QLabel>

namespace kavro::framework {

class TDBText : public QLabel, public DataAware {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit TDBText(QWidget* parent = nullptr);

protected:
    void dataChange() override;
    void updateData() override {}
    QVariant controlValue() const override { return text(); }
    void setControlValue(const QVariant& v) override { setText(v.toString()); }
};

} // namespace kavro::framework
