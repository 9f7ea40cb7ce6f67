#pragma once
// Data-aware combo boxes.
//   TDBComboBox        a text field chosen from Items (or typed, when editable); written on exit
//   TDBLookupComboBox  a key field chosen by the text of another dataset's rows (ListSource:
//                      KeyField's value is written, ListField's text is shown); written when chosen
#include "framework/widgets/dbcontrols/DataAware.h"

#include <QComboBox>
#include <QPointer>

namespace kavro::framework {

class TDBComboBox : public QComboBox, public DataAware {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)

public:
    explicit TDBComboBox(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    QStringList items() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void dataChange() override;
    void updateData() override;
    QVariant controlValue() const override { return currentText(); }
    void setControlValue(const QVariant& v) override;
};

class TDBLookupComboBox : public QComboBox, public DataAware {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString KeyField READ keyField WRITE setKeyField)
    Q_PROPERTY(QString ListField READ listField WRITE setListField)

public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    db::DataSource* listSource() const { return listSource_; }
    void setListSource(db::DataSource* source);
    QString keyField() const { return keyField_; }
    void setKeyField(const QString& name);
    QString listField() const { return listField_; }
    void setListField(const QString& name);
    // The key of the row shown (Null when none).
    QVariant keyValue() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void dataChange() override;
    void updateData() override;
    QVariant controlValue() const override { return currentIndex(); }
    void setControlValue(const QVariant& v) override { setCurrentIndex(v.toInt()); }

private:
    void reloadList();
    void choose(int index);

    QPointer<db::DataSource> listSource_;
    QString keyField_;
    QString listField_;
    std::vector<QMetaObject::Connection> listConnections_;
    QMetaObject::Connection sourceConnection_;
};

} // namespace kavro::framework
