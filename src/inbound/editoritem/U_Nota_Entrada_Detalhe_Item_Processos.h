#pragma once
// TF_Nota_Entrada_Detalhe_Item_Processos ("Valores não retidos por Processos Administrativos/Judiciais"):
// the suspension processes of one item and kind ('P' principal, 'A' additional retention), each row
// written as soon as it is posted or deleted. The item editor's "Detalhes" makes it for one use, shows
// it modally and takes valorTotalDosProcessos.
#include "framework/forms/C_Form5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QVariant>
#include <functional>

class QFrame;
class QLabel;
class QTableView;
class QToolButton;

namespace kavro::db {
class DatasetModel;
}

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Item_Processos : public framework::TF_Single_Form5 {
    Q_OBJECT

public:
    TF_Nota_Entrada_Detalhe_Item_Processos(QWidget* AOwner, double pSequencialItemEntrada, const QString& pTipo,
                                           double pCodigoEmpresa);

    db::Query qryItemProcesso{QStringLiteral("Data_Base"), this};
    db::UpdateSQL updItemProcesso{this};
    db::DataSource dsrItemProcesso{&qryItemProcesso, this};

    QTableView* grdProcessosItemEntrada = nullptr;
    db::DatasetModel* grdProcessosItemEntradaDBTableView1 = nullptr;
    QLabel* lblRodapeProcessos = nullptr;   // the footer sum of "Valor Retido"
    QFrame* pnlBotoes = nullptr;
    QToolButton* b_add_obj_custo_empenho = nullptr;
    QToolButton* b_exc_obj_custo_empenho = nullptr;

    // The sum of `valor` over the rows (0 for none).
    double valorTotalDosProcessos();

    void FormShow(QObject* Sender) override;
    void B_SairClick(QObject* Sender) override;
    void b_add_obj_custo_empenhoClick(QObject* Sender);
    void b_exc_obj_custo_empenhoClick(QObject* Sender);
    void grdProcessosItemEntradaDBTableView1Column1PropertiesButtonClick(QObject* Sender);

    // The process search (SQL, parameters' binder); answers the chosen suspension or Null. Unset:
    // TF_PesquisaGlobal5.
    std::function<QVariant(const QString& sql, const std::function<void(db::Query&)>& vincula)> pesquisaProcesso;

private:
    void qryItemProcessoAfterOpen();
    void qryItemProcessoAfterInsert();
    void qryItemProcessoBeforePost();
    void qryItemProcessoAfterPost();
    void atualizaRodape();
    QVariant pesquisa(const QString& sql, const std::function<void(db::Query&)>& vincula);

    double FSequencialItemEntrada = 0;
    QString FTipo;
    double FCodigoEmpresa = 0;
};

} // namespace kavro::inbound
