#pragma once
// TF_Inutilizacao_CTe ("Inutilização CTe"): a carrier voids a range of CT-e numbers it will never use,
// through the fiscal-document service; the range is stored with its protocol and the carrier's voided
// ranges are listed. A company that does not use the service gets the tax authority's notice that the
// CT-e voiding was switched off. The service manager opens it modally from its voiding action.
#include "framework/forms/C_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

class QComboBox;
class QLabel;

namespace kavro::framework {
class TDBEdit;
class TDBGrid;
class TNumEdit;
} // namespace kavro::framework

namespace kavro::db {
class DatasetModel;
}

namespace kavro::edoc {

class TF_Inutilizacao_CTe : public framework::TF_DetailGrid5 {
    Q_OBJECT

public:
    explicit TF_Inutilizacao_CTe(QWidget* parent = nullptr);
    ~TF_Inutilizacao_CTe() override;

    // The row being typed (cached updates, stored by the insert of UpdInutilizacao).
    db::Query Q_Inutilizacao{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UpdInutilizacao{this};
    db::DataSource DS_Inutilizacao{&Q_Inutilizacao, this};
    // The emitter's voided ranges that have a protocol, newest first.
    db::Query Q_Inutilizacoes{QStringLiteral("Data_Base"), this};
    db::DataSource DS_Inutilizacoes{&Q_Inutilizacoes, this};
    // The companies the user may work in, as the combo shows them.
    db::Query Q_Empresas{QStringLiteral("Data_Base"), this};

    QComboBox* cbEmpresa = nullptr;
    framework::TNumEdit* edtEmitente = nullptr;
    QToolButton* btnEmitente = nullptr;
    QLabel* lblNomeEmitente = nullptr;
    framework::TDBEdit* edtSerie = nullptr;
    framework::TDBEdit* edtFaixaInicial = nullptr;
    framework::TDBEdit* edtFaixaFinal = nullptr;
    framework::TDBEdit* edtMotivo = nullptr;
    framework::TDBGrid* gridInutilizacoes = nullptr;
    db::DatasetModel* gridInutilizacoesDados = nullptr;
    QToolButton* b_Inutilizar = nullptr;

    // Presets the emitter code before the dialog is shown.
    void fncSetEmitente(double pEmitente);
    void gerenciaChamadaInutilizacao(double id_entidade, double codigoEmpresa);

    void FormShow(QObject* Sender) override;
    // "&Inutilizar": the question, then inutiliza.
    void b_InutilizarClick(QObject* Sender);
    void inutiliza();
    // The range voided through FluxoInutilizacao over the service's CT-e road; the answer's line in an
    // information box and a new row with the same emitter.
    void enviarInutilizacaoCTe(const QString& numeroInicial, const QString& numeroFinal, double codigoEmpresa,
                               const QString& serie, const QString& motivo);
    void setarProtocolo(const QString& protocolo);
    void setarRetorno(const QString& retorno);
    void atualizaGrid();
    void setarEmitenteDefault();
    // The emitter code's exit step, the search (button or F3) and the company combo's close-up.
    void edtEmitenteExit(QObject* Sender);
    void btnEmitenteClick(QObject* Sender);
    void cbEmpresaCloseUp(QObject* Sender);

    double empresaSelecionada() const;
    double idEmitenteProprio() const { return idEmitenteProprio_; }

private:
    void abreEmpresas();
    void novaLinha();
    void colocaEmitente(const QVariant& idEntidade, const QString& nome);

    double emitentePreset_ = 0;
    double idEmitenteProprio_ = 0;
};

// The protocol and the message of the last CT-e voiding (unit-wide), and their clearing when the
// library unloads.
QString protocoloUltimaInutilizacaoCTe();
QString retornoUltimaInutilizacaoCTe();
void limpaUltimaInutilizacaoCTe();

} // namespace kavro::edoc
