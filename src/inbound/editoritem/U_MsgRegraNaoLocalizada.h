#pragma once
// TF_MsgRegraNaoLocalizada ("ATENÇÃO"): which entry tax rules an item lacks and under which criteria
// each was looked up; made by the item editor for one showing and freed when it closes.
#include "platform/db/DataSource.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

class TF_MsgRegraNaoLocalizada : public QDialog {
    Q_OBJECT

public:
    // The labels show the invoice's and the item's rows.
    TF_MsgRegraNaoLocalizada(db::Query* nota, db::Query* item, QWidget* parent = nullptr);
    ~TF_MsgRegraNaoLocalizada() override;

    QGroupBox* GroupBoxICMS = nullptr;
    QGroupBox* GroupBoxIPI = nullptr;
    QGroupBox* GroupBoxPISCOFINS = nullptr;
    QLineEdit* edtNaturezaICMS = nullptr;
    QLineEdit* edtEnquadramentoICMS = nullptr;
    QLineEdit* edtEnquadramentoPISCOFINS = nullptr;
    QPushButton* B_OK = nullptr;

    // Shows the groups of the missing rules with the criteria filled and shows the dialog modally.
    void ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS);
    // The groups and boxes as ChamaTela leaves them (without showing).
    void preparaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    db::Query* nota_;
    db::DataSource dsNota_;
    db::DataSource dsItem_;
};

} // namespace kavro::inbound
