#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies that the online accounting
// integration recorded for this session, listed and printable.
#include "framework/forms/C_Form5.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <memory>

class QTableView;
class QLabel;
class QStandardItemModel;

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

class TF_ProcessarContabilizacaoInconsistencia : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    std::unique_ptr<db::Query> Q_Inconsistencia;
    QTableView* cxGrid1DBTableView1 = nullptr;
    QLabel* lbTotal = nullptr;
    QToolButton* B_Imprime = nullptr;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* Sender) override;
    void reabre();                          // closes and reopens Q_Inconsistencia
    void B_ImprimeClick();
    report::Document Relatorio();           // the report "Relação Inconsistências Contabilização"
    void montaRelatorio(report::Report& r); // the same, declared over the rows of Q_Inconsistencia

private:
    QStandardItemModel* model_ = nullptr;
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;

// The accounting-integration path of the error dialog (framework::instalaInconsistenciasContabeis,
// which the plug-in gives this): records the inconsistencies, lists them when
// there are any, then clears this session's rows, also when listing them fails.
void mostraInconsistenciasContabeis();

} // namespace kavro::inbound
