/*
 * Shows the manifestation events of one access key in a read-only grid, with the stored web
 * service reply of the current event below it. The constructor prepares the query, the grid and
 * the handlers without opening anything; abreHistorico then sets the key and opens the query. Each
 * move to another event refreshes the reply through the query's afterScroll. B_GravaClick repeats
 * the reading for the key that the query's parameter already holds.
 */
#include "inbound/workspace/U_HistoricoManifesto.h"

#include "framework/widgets/DBGrid.h"
#include "platform/db/DatasetModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

TF_HistoricoManifesto* F_HistoricoManifesto = nullptr;

TF_HistoricoManifesto::TF_HistoricoManifesto(QWidget* parent) : framework::TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_HistoricoManifesto"));
    setWindowTitle(QStringLiteral("Histórico de Manifestação do Destinatário"));
    Q_Historico.setObjectName(QStringLiteral("Q_Historico"));
    // A code outside the listed ones leaves descr_evento Null. The ID breaks ties: of two events
    // with the same date, the one with the higher ID comes first.
    Q_Historico.sql() << "select hm.*,"
                      << "       case when hm.evento in ('1', 'CO') then 'Confirmação da Operação'"
                      << "            when hm.evento in ('2', 'CC') then 'Ciência da Operação'"
                      << "            when hm.evento in ('3', 'DO') then 'Desconhecimento'"
                      << "            when hm.evento in ('4', 'OR') then 'Operação não Realizada'"
                      << "            when hm.evento = 'X' then 'Desacordo' end descr_evento"
                      << "  from kavro_nfe.historico_manifesto hm"
                      << " where hm.chave_acesso = :chave"
                      << " order by hm.data_evento desc, hm.id_historico_manifesto desc";
    Q_Historico.readOnly = true;

    auto* layout = new QVBoxLayout(clientArea());
    grdHistorico = new framework::TDBGrid(clientArea());
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    view_Historico = new db::DatasetModel(&DS_Historico, this);
    view_Historico->setObjectName(QStringLiteral("view_Historico"));
    view_Historico->setColumns({{"chave_acesso", "Chave"},
                                {"descr_evento", "Evento"},
                                {"data_evento", "Data Evento"},
                                {"usuario", "Usuário"},
                                {"justificativa", "Justificativa"}});
    view_Historico->setReadOnly(true);
    grdHistorico->setModel(view_Historico);
    grdHistorico->setReadOnly(true);
    // Has to follow setModel, which gives the view a new selection model.
    view_Historico->setSelectionModel(grdHistorico->selectionModel());
    grdHistorico->verticalHeader()->hide();
    layout->addWidget(grdHistorico);
    layout->addWidget(new QLabel(QStringLiteral("   Retorno Web Service"), clientArea()));
    mmRetorno = new QPlainTextEdit(clientArea());
    mmRetorno->setObjectName(QStringLiteral("mmRetorno"));
    mmRetorno->setReadOnly(true);
    layout->addWidget(mmRetorno);
    // The reply comes from hm.* and is not a grid column. With no events the box is cleared, so
    // the reply of the previous key does not remain.
    Q_Historico.afterScroll = [this](db::Query& q) {
        mmRetorno->setPlainText(q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("webservice_retorno")).asString());
    };
    // Copies the handler, so it must come after the assignment above.
    Q_Historico.afterOpen = Q_Historico.afterScroll;

    B_Grava->setText(QStringLiteral("&Sincronizar"));
    B_Grava->setToolTip(QStringLiteral("Envia Ciencia da Operação para verificar situação da nota"));
    B_Novo->hide();
    NO_Insert = true;
    NO_Delete = true;
}

// The query is closed first so that opening it runs the statement with the new key.
void TF_HistoricoManifesto::abreHistorico(const QString& chaveAcesso)
{
    Q_Historico.close();
    Q_Historico.paramByName(QStringLiteral("chave")).setAsString(chaveAcesso);
    Q_Historico.open();
}

void TF_HistoricoManifesto::B_GravaClick(QObject* /*Sender*/)
{
    // The key is read back from the parameter, so abreHistorico must have been called with a key
    // before this.
    chave = Q_Historico.paramByName(QStringLiteral("chave")).value().toString();
    abreHistorico(chave);
}

} // namespace kavro::inbound
