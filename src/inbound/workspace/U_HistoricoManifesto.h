#pragma once
// TF_HistoricoManifesto ("Histórico de Manifestação do Destinatário"): the manifestation events of one
// access key, newest first, with the tax authority's reply of the current event. "&Sincronizar"
// reads the key's events again.
#include "framework/forms/C_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

class QPlainTextEdit;

namespace kavro::framework {
class TDBGrid;
}

namespace kavro::inbound {

class TF_HistoricoManifesto : public framework::TF_DetailGrid5 {
    Q_OBJECT

public:
    explicit TF_HistoricoManifesto(QWidget* parent = nullptr);

    db::Query Q_Historico{QStringLiteral("Data_Base"), this};
    db::DataSource DS_Historico{&Q_Historico, this};
    framework::TDBGrid* grdHistorico = nullptr;
    db::DatasetModel* view_Historico = nullptr;
    QPlainTextEdit* mmRetorno = nullptr;     // "   Retorno Web Service"
    QString sEspecie;
    double empresa = 0;
    QString chave;

    // Opens the events of a key.
    void abreHistorico(const QString& chaveAcesso);
    void B_GravaClick(QObject* Sender) override;
};

extern TF_HistoricoManifesto* F_HistoricoManifesto;

} // namespace kavro::inbound
