#pragma once
// TF_IntegracaoMonitoramentoViagens ("Integração Monioramento de Viagem"): one shipment of one company
// reported to the company's monitoring provider, PathFind ("P"), Trafegus ("T"), Ravex ("X") or the
// SMP service of ApisulLog ("A"). The fiscal-document managers drive it unseen through
// IMonitoramentoViagens.h; a user presses its buttons. Each button sets its action word, clears the
// failure record and runs its dispatcher, which validates the company and the shipment
// (ValidacaoMonitoramento), logs in (Autenticacao) and calls the provider's operations in their order;
// an action that ends with an exception writes the failure record as one log row. A press while an
// action runs is ignored.
//
// Files: this one's .cpp (show, shipment data, validation, buttons, dispatchers), _Quadro.cpp (login
// and token cache, the operation frame, the failure record, the log writer, the progress log), and
// _Roteirizador.cpp (the route-planner actions, orders sent to Ravex, the vehicle by plate and the
// order checks). The providers' operations are virtual methods, one file per provider
// (_PathFind.cpp, _Trafegus.cpp, _Ravex.cpp, _Apisul.cpp); each runs through OperacaoRest.
#include "integrations/ApisulLogProd.h"
#include "integrations/ChamadaServico.h"
#include "integrations/IMonitoramentoViagens.h"
#include "integrations/JsonIntegracao.h"
#include "integrations/OperacoesRavex.h"
#include "platform/db/Query.h"

#include <QColor>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QLineEdit;
class QTextEdit;

namespace Ui {
class TF_IntegracaoMonitoramentoViagens;
}

namespace kavro::db {
class Transaction;
}

namespace kavro::integrations {

// The colours of the progress log.
QColor corPretaMonitoramento();
QColor corVermelhaMonitoramento();
QColor corVerdeMonitoramento();
QColor corAzulMonitoramento();
QColor corDestaqueMonitoramento();   // the system's highlight colour

// The reply of one REST call: the status (0 when the call failed or answered 500 or more), the text
// and, when the text is a JSON object, the object.
struct RespostaRest {
    bool recebida = false;
    int status = 0;
    QString texto;
    std::optional<Json> objeto;
};

// How an operation judges a reply.
enum class JulgamentoRest {
    Sucesso,     // the database update, the log row and the green line
    Recusa,      // the failure path
    SemEfeito,   // the operation showed its own line; nothing written, result true
};

// What is particular to one REST operation of a provider; the frame does the rest.
struct OperacaoRest {
    double idApi = 0;                    // the company's API
    QString linha;                       // the black line that names the step
    QString recurso;                     // resource name looked up in the company's API
    QString nomeFalha;                   // vRecurso of the failure record
    QByteArray metodo = "POST";
    QString corpo;                       // JSON text sent as the body; empty sends none
    QList<QPair<QString, QString>> parametrosCaminho;   // ":name" in the address → value (percent-encoded)
    QString sufixoEndereco;              // appended to the address as it stands (already encoded)
    bool envioEhEndereco = false;        // the request text is the address, not the body
    QString prefixoEnvioFalha;           // before the request text in vJsonEnvio ("Apenas url: ")
    QString identificadorPendente;       // vIdentificador of a failure
    QString textoFalha, sufixoFalha;     // red line: textoFalha + reply text + sufixoFalha
    bool abortaNaFalha = true;
    int operacaoLog = 0;
    QString chave;                       // log key; empty: the shipment number
    QString identificadorSucesso;        // identifier of the success row
    QString linhaSucesso;                // shown in green after the success row; empty shows none
    bool limpaMsgRetorno = false;        // Trafegus: vMsgRetorno cleared before the call
    std::function<JulgamentoRest(const RespostaRest&)> julga;   // default: status 200 to 299
    std::function<void(const RespostaRest&)> aplica;             // the database update of a success
};

// The report of a resource not configured for the API.
QString mensagemRecursoAusenteMonitoramento(const QString& recurso, double idApi);

struct BuscaTrafegus;
struct EnvioTrafegus;
struct AtualizacaoTrafegus;

class TF_IntegracaoMonitoramentoViagens : public QDialog, public IF_IntegracaoMonitoramentoViagens {
    Q_OBJECT

public:
    explicit TF_IntegracaoMonitoramentoViagens(QWidget* parent = nullptr);
    ~TF_IntegracaoMonitoramentoViagens() override;

    // Public fields (vCodigoEmpresa, vSequencialRomaneio and vViagemFaturada in the interface).
    int vIdApi = 0;
    int vStatusCode = 0;
    QString vRecurso, vJsonEnvio, vJsonRetorno, vIdentificador;
    QString vMsgRetorno;
    QString accessToken;
    QString actionButton;
    bool vErro = false;
    double vCodigoCliente = 0, vSequencialTipoCliente = 0;
    double vSequencialPedido = 0, vSequencialItemPedido = 0, vSequencialProduto = 0;
    double vSequencialNota = 0, vSequencialItemNota = 0;
    double vidRetornoRoteirizador = 0;
    QString vIdRota;
    bool vExisteTransportadora = false;
    // What the route-planning screen hands over: the selected vehicle's equipment code, the client
    // type's description and the default freight modality. Without that screen they stay empty.
    double vCodigoEquipamentoRoteirizador = 0;
    QString vDescricaoTipoClienteRoteirizador;
    QString vModalidadeFreteRoteirizador;

    // Controls
    QLineEdit* dbPlaca = nullptr;
    QLineEdit* dbCodTransportador = nullptr;
    QLineEdit* dbTransportador = nullptr;
    QLineEdit* dbRomaneio = nullptr;
    QTextEdit* memoRetorno = nullptr;
    QPlainTextEdit* mmRequest = nullptr;
    QPushButton* btn_Envia = nullptr;
    QPushButton* btnCorrige = nullptr;
    QPushButton* btnCancela = nullptr;
    QPushButton* btnEnviaCarga = nullptr;
    QPushButton* btnEnviaPedidos = nullptr;
    QPushButton* btnProcessaRetorno = nullptr;
    QPushButton* btnCancelaRota = nullptr;
    QPushButton* btnApisulEnvia = nullptr;
    QPushButton* btnApisulCancela = nullptr;
    QPushButton* btnApisulBusca = nullptr;

    // The form's queries on "Data_Base". The providers' queries (from Q_ViagemFaturada on) are made
    // with their parameters; their operations give them their SQL, and one without SQL is not opened.
    db::Query Q_Parametros, Q_Romaneio, Q_ValidaStatusRomaneio, Q_ValidaRotaIdRomaneio, Q_ValidaRotaMonitoramentoPOI,
        Q_BuscaAjudanteRomaneio, Q_ParametrosIntegracao, Q_ValidaToken, Q_PedidoIntegracao;
    db::Query Q_ViagemFaturada, Q_Entregas, Q_NotasFiscais, Q_ItensNotasFiscais, Q_Pedido, Q_ValidaClienteRavex,
        Q_ItemPedido, Q_TipoVeiculo, Q_Veiculo, Q_InserirViagemTrafegus;
    // The Trafegus trip document's other queries (ViagemTrafegus.h).
    db::Query Q_VeiculoTrafegus{QStringLiteral("Data_Base"), this}, Q_MotoristaTrafegus{QStringLiteral("Data_Base"), this},
        Q_OrigemEmpresaTrafegus{QStringLiteral("Data_Base"), this}, Q_LocalEntregaTrafegus{QStringLiteral("Data_Base"), this},
        Q_ConhecimentosTrafegus{QStringLiteral("Data_Base"), this}, Q_NFeConhecimentosTrafegus{QStringLiteral("Data_Base"), this},
        Q_ClienteUltimaEntregaTrafegus{QStringLiteral("Data_Base"), this},
        Q_ConhecimentoUltimaEntregaTrafegus{QStringLiteral("Data_Base"), this};
    // ApisulLog's send (on "Data_Base")
    db::Query Q_RomaneioApisul, Q_TipoOPeracaoApisul, Q_VeiculoApisul, Q_MotoristaApisul, Q_LocalEntregaApisul;
    // The SOAP client component of the send: its requests reach mmRequest through HTTPRIOBeforeExecute.
    ComponenteSoap HTTPRIO;

    // IF_IntegracaoMonitoramentoViagens
    void FormShow(QObject* Sender) override;
    void btn_EnviaClick(QObject* Sender) override;
    QString textoRetorno() const override;

    void CarregaDadosRomaneio(double CodigoEmpresa, double SequencialRomaneio);
    bool ValidaParametrizacao(double AIdAPI, const QString& AIntegracao);
    QString layoutIntegracao() const;

    void OperacaoEnvia(double AIdAPI, const QString& AIntegracao);
    void OperacaoResolve(double AIdAPI, const QString& AIntegracao);
    void OperacaoCancela(double AIdAPI, const QString& AIntegracao);
    void OperacaoEnviaCarga(double AIdAPI, const QString& AIntegracao);
    void OperacaoEnviaPedido(double AIdAPI, const QString& AIntegracao);
    void OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao);
    void OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao);
    void openQuerys(const QString& vProcesso);

    void btnCorrigeClick(QObject* Sender);
    void btnCancelaClick(QObject* Sender);
    void btnEnviaCargaClick(QObject* Sender);
    void btnEnviaPedidosClick(QObject* Sender);
    void btnProcessaRetornoClick(QObject* Sender);
    void btnCancelaRotaClick(QObject* Sender);
    // The route-planning screen shows its four buttons.
    void mostraBotoesRoteirizador();

    // A copy of each outgoing SOAP request into mmRequest.
    void HTTPRIOBeforeExecute(const QString& MethodName, const QByteArray& SOAPRequest);
    void memoRetornoPropertiesChange(QObject* Sender);

    // Request frame
    bool Autenticacao(double AIdAPI, const QString& ARecurso);
    void exibirLog(const QString& texto, const QColor& cor);
    // The frame every REST operation runs (steps 1 to 9); the result of the operation. A failure
    // aborts silently unless the operation says otherwise. The reply is handed back when asked.
    bool executaOperacaoRest(const OperacaoRest& operacao, RespostaRest* resposta = nullptr);
    QString getCamposJsonString(const QString& json, const QString& value) const;
    double Sequence(const QString& ANome_Sequence) const;
    // The request set-up of the frame for a resource of the company's API, with the credentials the
    // login prepared (Trafegus: also its application header).
    ChamadaServico chamadaMonitoramento(const QString& endereco, const QByteArray& metodo) const;
    const MascaraSegredos& mascara() const { return mascara_; }

    // The route planner's checks
    double BuscaVeiculoPlaca(const QString& APlaca, double ACodigoEmpresa, double ASequencialRomaneio);
    bool PedidoForaEmpresa(double ASequencialPedido, double ACodigoEmpresa, double ASequencialRomaneio);
    bool PedidoVinculadoRomaneio(double ASequencialPedido, double ACodigoEmpresa, double ASequencialRomaneio);
    bool PedidoCancelado(double ASequencialPedido, double ACodigoEmpresa, double ASequencialRomaneio);
    // The route import's unit of work on "Data_Base": opened when none is open, so that the vehicle
    // check commits only the import's own work.
    void abreTransacaoRotas();
    void confirmaTransacaoRotas();
    void desfazTransacaoRotas();
    // Stores the import's work up to here: a commit of its own transaction, or inside a caller's
    // the savepoint released and the next one opened.
    void gravaParcialRotas();

    // PathFind
    virtual bool ConfirmarCarregamento(double AIdAPI, const QString& ARecurso);
    virtual bool LiberarViagem(double AIdAPI, const QString& ARecurso);
    virtual bool ConsultarLiberacaoViagem(double AIdAPI, const QString& ARecurso);
    virtual bool ReverterLiberacaoViagem(double AIdAPI, const QString& ARecurso);
    // Trafegus: each look-up sends its register when the service knows no code; no caller updates.
    virtual bool BuscarVeiculoTrafegus(double AIdAPI, const QString& ARecurso);
    virtual bool BuscarMotorista(double AIdAPI, const QString& ARecurso);
    virtual bool BuscarAjudante(double AIdAPI, const QString& ARecurso);
    virtual bool BuscarTransportador(double AIdAPI, const QString& ARecurso);
    virtual bool EnviarVeiculoTrafegus(double AIdAPI, const QString& ARecurso);
    virtual bool EnviarMotorista(double AIdAPI, const QString& ARecurso);
    virtual bool EnviarAjudante(double AIdAPI, const QString& ARecurso);
    virtual bool EnviarTransportador(double AIdAPI, const QString& ARecurso);
    virtual bool AtualizarVeiculo(double AIdAPI, const QString& ARecurso);
    virtual bool AtualizarMotorista(double AIdAPI, const QString& ARecurso);
    virtual bool AtualizarAjudante(double AIdAPI, const QString& ARecurso);
    virtual bool InserirViagem(double AIdAPI, const QString& ARecurso);
    virtual bool AtualizarViagem(double AIdAPI, const QString& ARecurso);
    virtual bool CancelarViagem(double AIdAPI, const QString& ARecurso);
    // Ravex
    virtual bool localizarViagemFaturadaIdentificador(double AIdAPI, const QString& ARecurso);
    virtual bool enviarViagemFaturada(double AIdAPI, const QString& ARecurso);
    virtual bool localizarEntrega(double AIdAPI, const QString& ARecurso);
    virtual bool enviarEntrega(double AIdAPI, const QString& ARecurso);
    virtual bool enviarNotasFiscais(double AIdAPI, const QString& ARecurso);
    virtual bool enviarItensNotasFiscais(double AIdAPI, const QString& ARecurso);
    virtual bool cancelarViagemFaturada(double AIdAPI, const QString& ARecurso);
    virtual bool obterRotas(double AIdAPI, const QString& ARecurso);
    virtual bool cancelarRota(double AIdAPI, const QString& ARecurso);
    virtual bool enviarTipoVeiculo(double AIdAPI, const QString& ARecurso);
    virtual bool localizarTransportadora(double AIdAPI, const QString& ARecurso);
    virtual bool enviarVeiculoRavex(double AIdAPI, const QString& ARecurso);
    virtual bool enviarGrupoReferencia(double AIdAPI, const QString& ARecurso);
    virtual bool ObterEstado(double AIdAPI, const QString& ARecurso);
    virtual bool ObterCidade(double AIdAPI, const QString& ARecurso);
    virtual bool enviarPontoReferencia(double AIdAPI, const QString& ARecurso);
    virtual bool enviarProdutos(double AIdAPI, const QString& ARecurso);
    virtual bool enviarPedido(double AIdAPI, const QString& ARecurso);
    virtual bool enviarItensPedido(double AIdAPI, const QString& ARecurso);
    virtual bool alterarPontoReferencia(double AIdAPI, const QString& ARecurso);
    virtual bool alterarVeiculoRavex(double AIdAPI, const QString& ARecurso);
    virtual bool obterItensRota(double AIdAPI, const QString& ARecurso, const QString& APlaca, double idRetornoRoterizador);
    virtual bool cancelarPedido(double AIdAPI, const QString& ARecurso);
    // The Ravex operation pattern: the table's method and address, the typed body, the success test,
    // the stored id, the green line, the log row and the failure style.
    bool executaRavex(const PassoRavex& passo, RespostaRest* resposta = nullptr);
    // The SQL of each provider's queries, given when the form is made (one in each provider's file).
    void preparaConsultasPathFind();
    void preparaConsultasTrafegus();
    void preparaConsultasRavex();
    void preparaConsultasApisul();
    // ApisulLog (the hidden buttons' handlers)
    virtual void btnApisulEnviaClick(QObject* Sender);
    virtual void btnApisulBuscaClick(QObject* Sender);
    virtual void btnApisulCancelaClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;

    // Runs an action as a button does: the action word, the cleared failure record, the dispatcher
    // with vIdApi and the layout, and the failure record when it ends with an exception. Ignored
    // while another action runs.
    void executaAcao(const QString& acao, void (TF_IntegracaoMonitoramentoViagens::*dispatcher)(double, const QString&),
                     bool envia = false, bool enviaCarga = false);
    // The resource look-up (Q_ParametrosIntegracao stays on its row); false when there is none.
    bool consultaRecurso(double AIdAPI, const QString& ARecurso);
    // One row of the integration log through the shared writer, the form's option.
    void GravaLogIntegracao(const QString& recurso, int operacao, double idApi, int status, const QString& chave,
                            const QString& envio, const QString& retorno, const QString& identificador,
                            bool movePonteiro = true);
    // The failure record of a button's action ended by an exception.
    void gravaFalhaAcao(const std::exception& e, bool envia, bool enviaCarga);
    // Raises the communication-failure message of a client-error status (Trafegus).
    void ValidaStatusComunicacao(int status) const;
    // The status read by the validation (status_monitoramento, null as 0).
    int statusRomaneio() const;
    QString numeroRomaneio() const;

private:
    // Fills the failure record of a configuration failure (999) and shows its red line.
    void falhaConfiguracao(const QString& recurso, const QString& identificador, const QString& mensagem);
    // The validation (not for "A") and the login every send, resolve and cancel starts with.
    bool validaEAutentica(double AIdAPI, const QString& AIntegracao);
    bool falhaVerificacoesRecurso(double AIdAPI, const QString& nomeFalha, const QString& ARecurso, bool interrompe);
    void preencheCabecalho();
    // Reopens a provider query when it has SQL, binding the parameters it names.
    void reabre(db::Query& q, std::initializer_list<std::pair<const char*, QVariant>> parametros);
    bool OperacaoEnviaRavex(double AIdAPI);
    // PathFind (_PathFind.cpp): the confirmation's routes and their points; the trip operations'
    // common part (":idRoute", the address as request text).
    QString corpoCarregamentoPathFind();
    OperacaoRest operacaoViagemPathFind(double AIdAPI, const QString& ARecurso) const;
    // Ravex billed trip (_RavexViagem.cpp): the ids of a delivery's and an invoice's steps, the
    // invoice's items after it was sent, and the clearing of every id of the trip.
    void parametrosNotaRavex(PassoRavex& p);
    void preparaConsultasViagemRavex();
    void enviaItensNotaRavex(double AIdAPI);
    void limpaIdsViagemRavex();
    void recusaComErroRavex(const RespostaRest& r);
    // Trafegus (_Trafegus.cpp): the frame's checks and the application id, giving the resource
    // address; one request, the reply filled in as it arrives; the register operations' common steps.
    QString enderecoTrafegus(double AIdAPI, const QString& ARecurso, const QString& operacao, bool lancaSemRecurso = false);
    void executaTrafegus(const QString& endereco, const QByteArray& metodo, const QString& corpo, RespostaRest& r);
    bool buscaTrafegus(const BuscaTrafegus& b, double AIdAPI, const QString& ARecurso);
    bool enviaTrafegus(const EnvioTrafegus& e, double AIdAPI, const QString& ARecurso);
    bool atualizaTrafegus(const AtualizacaoTrafegus& a, double AIdAPI, const QString& ARecurso);
    bool statusViagemTrafegus(bool cancela, double AIdAPI, const QString& ARecurso);
    // ApisulLog: the settings' check (a red line when one is missing), the token, a log row, a
    // failure's red line and row, a refusal's red lines and row, the shipment freed of its SMP, the SMP of the send.
    bool configuracaoApisulPronta();
    void tokenApisul();
    void gravaLogApisul(int status, const QString& identificador, const QString& envio, const QString& retorno);
    void falhaApisul(const std::exception& e, int status, const QString& identificador, const QString& envio);
    bool recusaApisul(const RegistroSoap& retorno, const QString& identificador, const QString& envio);
    void liberaRomaneioApisul();
    // true when the shipment has an SMP number, else the blue line; the request of its number and year
    bool romaneioComSmpApisul();
    RegistroSoap numeroAnoApisul(const TipoRegistroSoap& tipo);
    // The service call: on a failure its red line and row (the request text when asked), then the silent abort.
    RegistroSoap chamaApisul(const std::function<RegistroSoap()>& chamada, int statusFalha, const QString& identificador,
                             bool comPedido);
    RegistroSoap montaSmpApisul();

    std::unique_ptr<Ui::TF_IntegracaoMonitoramentoViagens> ui_;
    CredenciaisServico credenciais_;      // the authenticator attached by the login
    MascaraSegredos mascara_;
    int statusUltimaResposta_ = 0;         // restResponse: the status of the last reply
    bool acaoEmCurso_ = false;
    std::unique_ptr<db::Transaction> transacaoRotas_;
    int token = 0;                         // the ApisulLog token
};

// Installs the form behind criaMonitoramentoViagens.
void instalaMonitoramentoViagensFormulario();

} // namespace kavro::integrations
