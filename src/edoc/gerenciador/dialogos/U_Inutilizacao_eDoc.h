#pragma once
// TF_Inutilizacao_eDoc ("Inutilização"): the company voids a range of NF-e (or NFS-e) numbers it will
// never use, through the fiscal-document service when its messenger is "M" (NFS-e always), otherwise
// through its own NF-e component; each voided range is stored with its protocol (and, from the
// component, the tax authority's reply) and the company's voided ranges are listed. The managers
// create it, tell it the kind (setarTipoInutilizacao), show it modally and release it.
#include "framework/forms/C_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QStringList>
#include <functional>
#include <memory>

class QComboBox;

namespace kavro::framework {
class TDBEdit;
class TDBGrid;
} // namespace kavro::framework

namespace kavro::db {
class DatasetModel;
}

namespace kavro::edoc {

class IRotaInutilizacao;

// The road of an NF-e's voiding through the component of the native manager shown; null when none is
// shown. The native manager installs it when made; without it the dialog voids through the company's
// own component (rotaInutilizacaoNFeEmpresa).
using RotaInutilizacaoDoGerenciador = std::function<std::unique_ptr<IRotaInutilizacao>()>;
void instalaRotaInutilizacaoDoGerenciador(RotaInutilizacaoDoGerenciador rota);

class TF_Inutilizacao_eDoc : public framework::TF_DetailGrid5 {
    Q_OBJECT

public:
    explicit TF_Inutilizacao_eDoc(QWidget* parent = nullptr);
    ~TF_Inutilizacao_eDoc() override;

    // The company's voided ranges that have a protocol (for NFS-e, of its NFS-e series), newest first.
    db::Query Q_Inutilizacoes{QStringLiteral("Data_Base"), this};
    db::DataSource DS_Inutilizacoes{&Q_Inutilizacoes, this};
    // The entry: opened empty; a typed key starts the row.
    db::Query Q_inutilizacaoEdoc{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UpdInutilizacaoEdoc{this};
    db::DataSource DS_inutilizacaoEdoc{&Q_inutilizacaoEdoc, this};

    framework::TDBEdit* edtSerie = nullptr;
    framework::TDBEdit* edtFaixaInicial = nullptr;
    framework::TDBEdit* edtFaixaFinal = nullptr;
    framework::TDBEdit* edtMotivo = nullptr;
    QComboBox* cbOperacao = nullptr;        // "0 - Entrada", "1 - Saída"; the mouse only
    framework::TDBGrid* gridInutilizacoes = nullptr;
    db::DatasetModel* gridInutilizacoesDados = nullptr;
    QToolButton* b_Inutilizar = nullptr;

    // 0 NF-e, any other value NFS-e; set before the dialog is shown.
    void setarTipoInutilizacao(double pnota_servico_eletronica);

    void FormShow(QObject* Sender) override;
    void b_InutilizarClick(QObject* Sender);
    void inutiliza();
    // The range voided through FluxoInutilizacao: the service's road for an NFS-e or a company whose
    // messenger is "M", else the component's; the answer's line in an information box.
    void enviarInutilizacaoEdoc(const QString& numeroInicial, const QString& numeroFinal, double codigoEmpresa,
                                const QString& serie, const QString& motivo);
    void setarProtocolo(const QString& numero_protocolo);

private:
    void abreInutilizacoes();
    void abreEntrada();
    // Stores the entry row; its id.
    double gravaEntrada();
};

// The kind of the next voiding dialog and the protocol of the last service reply (unit-wide).
double tipoInutilizacaoEdoc();
QString protocoloUltimaInutilizacaoEdoc();

} // namespace kavro::edoc
