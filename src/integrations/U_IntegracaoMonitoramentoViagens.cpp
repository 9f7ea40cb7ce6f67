/*
 * Runs the dialog that sends one shipment to its company's monitoring provider. Showing the form
 * opens Q_Parametros, whose layout letter decides the API id, the window title and later the
 * branch each dispatcher takes. A button goes through executaAcao to a dispatcher, which
 * validates, logs in and then calls the provider's operations until one reports failure. These
 * steps share the public fields rather than arguments: vCodigoEmpresa and vSequencialRomaneio must
 * be set before the form is shown, and vErro, vRecurso and the vJson fields carry a failure to the
 * log row.
 */
#include "integrations/U_IntegracaoMonitoramentoViagens.h"

#include "integrations/ConsultasMonitoramento.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/ValidacaoMonitoramento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "ui_U_IntegracaoMonitoramentoViagens.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace kavro::integrations {

namespace {
// Connection name given to the queries built in the constructor. The header repeats the same
// literal for the queries it initialises in place, so a change here has to be made there too.
const QString kBaseMonitoramentoViagens = QStringLiteral("Data_Base");

// Gives one text for both exception families: the project's Error supplies its own message, while
// the what() of other exceptions is decoded as UTF-8 so that accented text survives.
QString textoExcecaoMonitoramento(const std::exception& e)
{
    if (const auto* k = dynamic_cast<const Error*>(&e))
        return k->message();
    return QString::fromUtf8(e.what());
}
} // namespace

// Builds the form in a fixed order: the queries and the ui object first, then the widgets and the
// pointers to them, then the signal connections, and last the SQL of the queries. Nothing is
// opened here; FormShow reads the first data once the owner has filled in the company and the
// shipment.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(QWidget* parent)
    : QDialog(parent),
      Q_Parametros(kBaseMonitoramentoViagens, this),
      Q_Romaneio(kBaseMonitoramentoViagens, this),
      Q_ValidaStatusRomaneio(kBaseMonitoramentoViagens, this),
      Q_ValidaRotaIdRomaneio(kBaseMonitoramentoViagens, this),
      Q_ValidaRotaMonitoramentoPOI(kBaseMonitoramentoViagens, this),
      Q_BuscaAjudanteRomaneio(kBaseMonitoramentoViagens, this),
      Q_ParametrosIntegracao(kBaseMonitoramentoViagens, this),
      Q_ValidaToken(kBaseMonitoramentoViagens, this),
      Q_PedidoIntegracao(kBaseMonitoramentoViagens, this),
      Q_ViagemFaturada(kBaseMonitoramentoViagens, this),
      Q_Entregas(kBaseMonitoramentoViagens, this),
      Q_NotasFiscais(kBaseMonitoramentoViagens, this),
      Q_ItensNotasFiscais(kBaseMonitoramentoViagens, this),
      Q_Pedido(kBaseMonitoramentoViagens, this),
      Q_ValidaClienteRavex(kBaseMonitoramentoViagens, this),
      Q_ItemPedido(kBaseMonitoramentoViagens, this),
      Q_TipoVeiculo(kBaseMonitoramentoViagens, this),
      Q_Veiculo(kBaseMonitoramentoViagens, this),
      Q_InserirViagemTrafegus(kBaseMonitoramentoViagens, this),
      ui_(std::make_unique<Ui::TF_IntegracaoMonitoramentoViagens>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("F_IntegracaoMonitoramentoViagens"));
    // The public pointers only alias widgets that setupUi created as descendants of this dialog.
    // They are null before that call, and Qt's parent-child ownership deletes the widgets, so they
    // must not be deleted through these members.
    dbPlaca = ui_->dbPlaca;
    dbCodTransportador = ui_->dbCodTransportador;
    dbTransportador = ui_->dbTransportador;
    dbRomaneio = ui_->dbRomaneio;
    memoRetorno = ui_->memoRetorno;
    mmRequest = ui_->mmRequest;
    btn_Envia = ui_->btn_Envia;
    btnCorrige = ui_->btnCorrige;
    btnCancela = ui_->btnCancela;
    btnEnviaCarga = ui_->btnEnviaCarga;
    btnEnviaPedidos = ui_->btnEnviaPedidos;
    btnProcessaRetorno = ui_->btnProcessaRetorno;
    btnCancelaRota = ui_->btnCancelaRota;
    btnApisulEnvia = ui_->btnApisulEnvia;
    btnApisulCancela = ui_->btnApisulCancela;
    btnApisulBusca = ui_->btnApisulBusca;
    // Hidden buttons stay connected. The route-planner ones appear through
    // mostraBotoesRoteirizador, and the ApisulLog ones serve as the Sender when a dispatcher calls
    // their handlers directly.
    for (QPushButton* b : {btnEnviaCarga, btnEnviaPedidos, btnProcessaRetorno, btnCancelaRota, btnApisulEnvia,
                           btnApisulCancela, btnApisulBusca})
        b->setVisible(false);
    mmRequest->setVisible(false);

    // Connects a button to a member handler and passes that button as its Sender. The button and
    // the handler are captured by value because the inner lambda runs long after the constructor
    // has returned.
    auto liga = [this](QPushButton* b, void (TF_IntegracaoMonitoramentoViagens::*handler)(QObject*)) {
        ui::connectGuarded(b, &QPushButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
    };
    liga(btn_Envia, &TF_IntegracaoMonitoramentoViagens::btn_EnviaClick);
    liga(btnCorrige, &TF_IntegracaoMonitoramentoViagens::btnCorrigeClick);
    liga(btnCancela, &TF_IntegracaoMonitoramentoViagens::btnCancelaClick);
    liga(btnEnviaCarga, &TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick);
    liga(btnEnviaPedidos, &TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick);
    liga(btnProcessaRetorno, &TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick);
    liga(btnCancelaRota, &TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick);
    liga(btnApisulEnvia, &TF_IntegracaoMonitoramentoViagens::btnApisulEnviaClick);
    liga(btnApisulCancela, &TF_IntegracaoMonitoramentoViagens::btnApisulCancelaClick);
    liga(btnApisulBusca, &TF_IntegracaoMonitoramentoViagens::btnApisulBuscaClick);
    ui::connectGuarded(memoRetorno, &QTextEdit::textChanged, this, [this] { memoRetornoPropertiesChange(memoRetorno); });

    // The SQL has to be in place before the first show, because reabre leaves a query with empty
    // SQL closed.
    preparaConsultaParametrosMonitoramento(Q_Parametros);
    preparaConsultaRomaneioMonitoramento(Q_Romaneio);
    preparaConsultaStatusRomaneio(Q_ValidaStatusRomaneio);
    preparaConsultaRotaIdRomaneio(Q_ValidaRotaIdRomaneio);
    preparaConsultaRotaPoiRomaneio(Q_ValidaRotaMonitoramentoPOI);
    preparaConsultaAjudanteRomaneio(Q_BuscaAjudanteRomaneio);
    preparaConsultaParametrosIntegracao(Q_ParametrosIntegracao);
    preparaConsultaValidaToken(Q_ValidaToken);
    preparaConsultaPedidoIntegracao(Q_PedidoIntegracao);
    preparaConsultasPathFind();
    preparaConsultasTrafegus();
    preparaConsultasRavex();
    preparaConsultasApisul();
}

// Clears the global form pointer only when it refers to this instance, so destroying one form does
// not drop the reference to another that is still alive.
TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens()
{
    if (F_IntegracaoMonitoramentoViagens == this)
        F_IntegracaoMonitoramentoViagens = nullptr;
}

// Qt delivers this event at each show, not just the first, so hiding the form and showing it again
// reloads the parameters and the shipment.
void TF_IntegracaoMonitoramentoViagens::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guard([this] { FormShow(this); });
}

QString TF_IntegracaoMonitoramentoViagens::textoRetorno() const { return memoRetorno->toPlainText(); }

// Returns the provider's letter without surrounding blanks, so a stored "T " compares equal to
// "T". Before FormShow has opened Q_Parametros, or when the company has no row, the result is
// empty and matches no provider branch.
QString TF_IntegracaoMonitoramentoViagens::layoutIntegracao() const
{
    if (!Q_Parametros.active() || Q_Parametros.isEmpty())
        return {};
    return Q_Parametros.findField(QStringLiteral("layout_integracao"))->asString().trimmed();
}

QString TF_IntegracaoMonitoramentoViagens::numeroRomaneio() const { return numeroSimples(vSequencialRomaneio); }

// Reads the company's parameters again and derives from them the API id and the title, then loads
// the shipment. The parameters come first because CarregaDadosRomaneio already asks for the
// layout. With a letter outside the table, vIdApi and the title keep the values they had.
void TF_IntegracaoMonitoramentoViagens::FormShow(QObject*)
{
    Q_Parametros.close();
    Q_Parametros.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(vCodigoEmpresa);
    Q_Parametros.open();
    // One row for each provider: its layout letter, the column of Q_Parametros that holds its API
    // id, and the name ending the title. Layout "X", for example, takes vIdApi from id_api_ravex
    // and ends the title with "Ravex". A new provider needs a row here and a branch in the
    // dispatchers.
    struct LayoutMonitoramento {
        const char* letra;
        const char* parametro;
        const char* provedor;
    };
    static const LayoutMonitoramento layouts[] = {
        {"P", "id_api_carga_pathfind", "PathFind"},
        {"T", "id_api_carga_trafegus", "Trafegus"},
        {"X", "id_api_ravex", "Ravex"},
        {"A", "id_api_apisul", "ApisulLog"},
    };
    const QString layout = layoutIntegracao();
    for (const LayoutMonitoramento& l : layouts) {
        if (layout != QLatin1String(l.letra))
            continue;
        vIdApi = int(numeroMonitoramento(Q_Parametros, QLatin1String(l.parametro)));
        setWindowTitle(QStringLiteral("Integração Monioramento de Viagem - ") + QLatin1String(l.provedor));
    }
    CarregaDadosRomaneio(vCodigoEmpresa, vSequencialRomaneio);
}

// Closes the query, binds the new values and opens it again. A parameter that the SQL does not
// name is skipped, which lets callers pass the same company and shipment pair to different
// queries. A query without SQL is left untouched, so callers test active() before walking through
// its rows.
void TF_IntegracaoMonitoramentoViagens::reabre(db::Query& q, std::initializer_list<std::pair<const char*, QVariant>> parametros)
{
    if (q.sql().isEmpty())
        return;
    q.close();
    for (const auto& [nome, valor] : parametros)
        if (db::Param* p = q.findParam(QLatin1String(nome)))
            p->setValue(valor);
    q.open();
}

// Loads the shipment selected by the fields vCodigoEmpresa and vSequencialRomaneio, so both must
// be set before the call.
void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double, double)
{
    reabre(Q_Romaneio, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_romaneio", vSequencialRomaneio}});
    preencheCabecalho();
    // OperacaoEnvia reads the helper's row without reopening its query, so the Trafegus data must
    // be loaded here, before a send.
    if (layoutIntegracao() == QLatin1String("T")) {
        reabre(Q_BuscaAjudanteRomaneio, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_romaneio", vSequencialRomaneio}});
        reabre(Q_InserirViagemTrafegus, {{"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
    }
}

// Fills the header from the current shipment row. Without a row every box is emptied, so the plate
// or number of a shipment shown earlier cannot remain on the screen.
void TF_IntegracaoMonitoramentoViagens::preencheCabecalho()
{
    const bool temLinha = Q_Romaneio.active() && !Q_Romaneio.isEmpty();
    auto texto = [&](const char* campo) { return temLinha ? Q_Romaneio.fieldByName(QLatin1String(campo)).asString() : QString(); };
    dbPlaca->setText(texto("placa_veiculo"));
    dbRomaneio->setText(texto("sequencial_romaneio"));
    // PathFind shows the driver in place of the carrier
    const bool motorista = layoutIntegracao() == QLatin1String("P");
    dbCodTransportador->setText(motorista ? texto("codigo_motorista") : QString());
    dbTransportador->setText(motorista ? texto("nome") : QString());
}

// Reads the row left by the last ValidaParametrizacao and does not query the database itself. It
// returns 0 when that query is closed or found nothing, a value that none of the status tests in
// the dispatchers accept.
int TF_IntegracaoMonitoramentoViagens::statusRomaneio() const
{
    if (!Q_ValidaStatusRomaneio.active() || Q_ValidaStatusRomaneio.isEmpty())
        return 0;
    return int(numeroMonitoramento(Q_ValidaStatusRomaneio, QStringLiteral("status_monitoramento")));
}

// Collects the facts from the database into one structure, lets validaParametrizacaoMonitoramento
// judge them, and turns its answers into red lines and the failure record. Returns true only when
// there is no failure.
bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(double, const QString& AIntegracao)
{
    // The braces' backing array lives as long as this named list, so the same key can serve
    // several reabre calls below.
    const std::initializer_list<std::pair<const char*, QVariant>> chave = {{"codigo_empresa", vCodigoEmpresa},
                                                                           {"sequencial_romaneio", vSequencialRomaneio}};
    // Reopened for each validation, since the dispatchers take their status from this same query
    // afterwards.
    reabre(Q_ValidaStatusRomaneio, chave);
    EntradaValidacaoMonitoramento e;
    e.layout = AIntegracao;
    e.acao = actionButton;
    e.status = statusRomaneio();
    e.sequencialRomaneio = vSequencialRomaneio;
    // Tests presence, not magnitude: a stored 0 counts as configured, while a null column, an
    // unknown column or a missing parameter row does not.
    auto temValor = [this](const char* campo) {
        const db::Field* f = Q_Parametros.active() && !Q_Parametros.isEmpty() ? Q_Parametros.findField(QLatin1String(campo)) : nullptr;
        return f && !f->isNull();
    };
    e.temApiPathfind = temValor("id_api_carga_pathfind");
    e.temApiTrafegus = temValor("id_api_carga_trafegus");
    e.temApiRavex = temValor("id_api_ravex");
    e.temPgrPadrao = temValor("codigo_pgr_padrao");
    // The route and point checks apply to PathFind alone; for other layouts these two fields keep
    // their defaults and the queries are not run.
    if (AIntegracao == QLatin1String("P")) {
        reabre(Q_ValidaRotaIdRomaneio, chave);
        if (!Q_ValidaRotaIdRomaneio.isEmpty())
            e.pedidoSemRota = numeroMonitoramento(Q_ValidaRotaIdRomaneio, QStringLiteral("sequencial_pedido"));
        reabre(Q_ValidaRotaMonitoramentoPOI, chave);
        e.temPoi = !Q_ValidaRotaMonitoramentoPOI.isEmpty();
    }
    const std::vector<FalhaValidacaoMonitoramento> falhas = validaParametrizacaoMonitoramento(e);
    // Each failure gets its own red line, but the record fields are overwritten on every turn.
    // With two failures the log shows both, while vIdentificador ends with the second one's value.
    // vRecurso changes only when a failure names a resource.
    for (const FalhaValidacaoMonitoramento& f : falhas) {
        vStatusCode = kStatusFalhaMonitoramento;
        if (f.recurso)
            vRecurso = *f.recurso;
        vIdentificador = f.identificador;
        vJsonEnvio.clear();
        exibirLog(f.mensagem, corVermelhaMonitoramento());
        vErro = true;
    }
    return falhas.empty();
}

// ---- buttons

void TF_IntegracaoMonitoramentoViagens::executaAcao(const QString& acao,
                                                    void (TF_IntegracaoMonitoramentoViagens::*dispatcher)(double, const QString&),
                                                    bool envia, bool enviaCarga)
{
    // the progress log lets pending events through: a second press would start over on the same
    // client and request
    if (acaoEmCurso_)
        return;
    // Set before the first line that could let events through, and released by the scope guard on
    // every way out, including an exception.
    acaoEmCurso_ = true;
    const db::ScopeExit fim{[this] { acaoEmCurso_ = false; }};
    // Must precede the dispatcher: ValidaParametrizacao passes this word on as the action to be
    // judged.
    actionButton = acao;
    // Emptied at the start so that a failure record written by this action cannot carry the
    // request, reply or identifier of an earlier one.
    vRecurso.clear();
    vJsonEnvio.clear();
    vJsonRetorno.clear();
    vIdentificador.clear();
    vErro = false;
    // An exception from the dispatcher becomes a failure record here instead of reaching the
    // caller. Code that calls btn_EnviaClick directly therefore learns the outcome from
    // vViagemFaturada and textoRetorno.
    try {
        (this->*dispatcher)(vIdApi, layoutIntegracao());
    } catch (const std::exception& e) {
        gravaFalhaAcao(e, envia, enviaCarga);
    }
}

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick(QObject*)
{
    // The true argument makes gravaFalhaAcao explain the HTTP status of the last reply and log
    // vRecurso as the resource.
    executaAcao(QStringLiteral("Envia"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnvia, true);
}

void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick(QObject*)
{
    executaAcao(QStringLiteral("Resolve"), &TF_IntegracaoMonitoramentoViagens::OperacaoResolve);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaClick(QObject*)
{
    // Checked here as well as in executaAcao, otherwise the user would be asked to confirm a
    // cancellation that would then be ignored.
    if (acaoEmCurso_)
        return;
    if (!ui::dialogs().ask(QStringLiteral("Atenção! Confirma o cancelamento?!")))
        return;
    executaAcao(QStringLiteral("Cancela"), &TF_IntegracaoMonitoramentoViagens::OperacaoCancela);
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick(QObject*)
{
    // Passes enviaCarga instead of envia: the HTTP status is explained too, but a 404 keeps the
    // exception's own text and the logged resource comes from the look-up query.
    executaAcao(QStringLiteral("Envia Carga"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga, false, true);
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick(QObject*)
{
    executaAcao(QStringLiteral("Envia Pedido"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido);
}

void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick(QObject*)
{
    executaAcao(QStringLiteral("Processa Retorno"), &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick(QObject*)
{
    executaAcao(QStringLiteral("Cancela Rota"), &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas);
}

void TF_IntegracaoMonitoramentoViagens::mostraBotoesRoteirizador()
{
    for (QPushButton* b : {btnEnviaCarga, btnEnviaPedidos, btnProcessaRetorno, btnCancelaRota})
        b->setVisible(true);
}

// Turns the exception that ended an action into one line on the screen and one row in the
// integration log. Sends get a message chosen by the last HTTP status, in red; the other actions
// show the exception's text in black.
void TF_IntegracaoMonitoramentoViagens::gravaFalhaAcao(const std::exception& e, bool envia, bool enviaCarga)
{
    QString mensagem = textoExcecaoMonitoramento(e);
    if (envia || enviaCarga) {
        const int s = statusUltimaResposta_;
        // The 404 test belongs to envia only, while 400 counts for both kinds of send. A trip send
        // ending in 404 shows the URL message; a load send ending in 404 goes on with the original
        // text.
        if ((envia && s == 404) || s == 400)
            mensagem = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API");
        else if (s == 403)
            mensagem = QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet");
        else if (s == 401)
            mensagem = QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
        // Compared after the status has been explained. A silent abort that follows a 401 thus
        // shows the credentials message, whereas one that follows a status with no message of its
        // own leaves the text empty instead of showing the abort's wording.
        if (mensagem.toUpper() == QString::fromUtf8(Abort::kTextoAbort).toUpper())
            mensagem.clear();
    }
    // Masked once, before both uses, so the screen and the log row receive the same text.
    vJsonRetorno = mascara_.aplica(mensagem);
    exibirLog(vJsonRetorno, envia || enviaCarga ? corVermelhaMonitoramento() : corPretaMonitoramento());
    // Only a trip send names its resource through vRecurso. The other actions take it from the row
    // where the last resource look-up left Q_ParametrosIntegracao, or log an empty name when there
    // is none.
    QString recurso = vRecurso;
    if (!envia)
        recurso = Q_ParametrosIntegracao.active() && !Q_ParametrosIntegracao.isEmpty()
                    ? Q_ParametrosIntegracao.fieldByName(QStringLiteral("nome_recurso")).asString().toUpper()
                    : QString();
    GravaLogIntegracao(recurso, 0, vIdApi, vStatusCode, numeroRomaneio(), vJsonEnvio, vJsonRetorno, vIdentificador);
}

// ---- dispatchers

bool TF_IntegracaoMonitoramentoViagens::validaEAutentica(double AIdAPI, const QString& AIntegracao)
{
    // layout "A" is not validated here and logs in with its resource "SMP"
    const bool apisul = AIntegracao == QLatin1String("A");
    // The order matters: a failed validation has already written its red lines and returns before
    // the login is attempted.
    if (!apisul && !ValidaParametrizacao(AIdAPI, AIntegracao))
        return false;
    return Autenticacao(AIdAPI, apisul ? QStringLiteral("SMP") : QStringLiteral("Authenticate"));
}

// Validates, logs in and runs the provider's sending sequence. vViagemFaturada goes back to false
// first, so a true value afterwards can only come from this send. A layout letter without a branch
// sends nothing.
void TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(double AIdAPI, const QString& AIntegracao)
{
    vViagemFaturada = false;
    vErro = false;
    const bool apisul = AIntegracao == QLatin1String("A");
    if (!validaEAutentica(AIdAPI, AIntegracao))
        return;
    if (AIntegracao == QLatin1String("P")) {
        exibirLog(QStringLiteral("Integração Monitoramento de Viagens.."), corPretaMonitoramento());
        // the send is accepted once the release is sent
        if (ConfirmarCarregamento(AIdAPI, QStringLiteral("confirmarCarregamento")))
            vViagemFaturada = LiberarViagem(AIdAPI, QStringLiteral("consultarliberacaoViagem"));
    } else if (AIntegracao == QLatin1String("T")) {
        using Passo = bool (TF_IntegracaoMonitoramentoViagens::*)(double, const QString&);
        // Runs one Trafegus step, provided no earlier one has set vErro. Vehicle, driver, helper
        // and carrier come before InserirViagem because each look-up registers what the service
        // does not know yet, and the trip is inserted after them.
        auto passo = [&](Passo operacao, const char* recurso) { return !vErro && (this->*operacao)(AIdAPI, QLatin1String(recurso)); };
        if (!passo(&TF_IntegracaoMonitoramentoViagens::BuscarVeiculoTrafegus, "BuscarVeiculo")
            || !passo(&TF_IntegracaoMonitoramentoViagens::BuscarMotorista, "BuscarMotorista"))
            return;
        // The helper's step is skipped unless the row loaded with the shipment has
        // possui_entregador equal to 1; a shipment without a helper goes straight on to the
        // carrier.
        const bool ajudante = Q_BuscaAjudanteRomaneio.active() && !Q_BuscaAjudanteRomaneio.isEmpty()
                           && numeroMonitoramento(Q_BuscaAjudanteRomaneio, QStringLiteral("possui_entregador")) == 1;
        if (ajudante && !passo(&TF_IntegracaoMonitoramentoViagens::BuscarAjudante, "BuscarAjudante"))
            return;
        if (!passo(&TF_IntegracaoMonitoramentoViagens::BuscarTransportador, "BuscarTransportador")
            || !passo(&TF_IntegracaoMonitoramentoViagens::InserirViagem, "InserirViagem"))
            return;
        // Last step of the sequence, so its result decides nothing further here.
        passo(&TF_IntegracaoMonitoramentoViagens::AtualizarViagem, "AtualizarViagem");
    } else if (AIntegracao == QLatin1String("X")) {
        OperacaoEnviaRavex(AIdAPI);
    } else if (apisul) {
        btnApisulEnviaClick(btnApisulEnvia);
    }
}

// Takes a trip that was already sent one step further, according to its status. PathFind releases
// at status 1 and queries the release at 2, Trafegus updates at 1, and ApisulLog runs its search.
// Other statuses end without a call, after the validation and the login.
void TF_IntegracaoMonitoramentoViagens::OperacaoResolve(double AIdAPI, const QString& AIntegracao)
{
    const bool apisul = AIntegracao == QLatin1String("A");
    if (!validaEAutentica(AIdAPI, AIntegracao))
        return;
    // the status read before the action: a release sent now is queried by a later Resolve
    const int status = statusRomaneio();
    if (AIntegracao == QLatin1String("P")) {
        if (status == 1)
            LiberarViagem(AIdAPI, QStringLiteral("liberarViagem"));
        else if (status == 2)
            ConsultarLiberacaoViagem(AIdAPI, QStringLiteral("consultaliberacaoViagem"));
    } else if (AIntegracao == QLatin1String("T")) {
        if (status == 1)
            AtualizarViagem(AIdAPI, QStringLiteral("AtualizarViagem"));
    } else if (apisul) {
        btnApisulBuscaClick(btnApisulBusca);
    }
}

// Undoes the trip at the provider. Only Trafegus is held to status 1 or 2 at this point; the other
// providers' operations are called whatever the status is.
void TF_IntegracaoMonitoramentoViagens::OperacaoCancela(double AIdAPI, const QString& AIntegracao)
{
    const bool apisul = AIntegracao == QLatin1String("A");
    if (!validaEAutentica(AIdAPI, AIntegracao))
        return;
    const int status = statusRomaneio();
    if (AIntegracao == QLatin1String("P"))
        ReverterLiberacaoViagem(AIdAPI, QStringLiteral("reverterliberacaoViagem"));
    else if (AIntegracao == QLatin1String("T")) {
        if (status == 1 || status == 2)
            CancelarViagem(AIdAPI, QStringLiteral("cancelarViagem"));
    } else if (AIntegracao == QLatin1String("X"))
        cancelarViagemFaturada(AIdAPI, QStringLiteral("cancelarViagemFaturada"));
    else if (apisul)
        btnApisulCancelaClick(btnApisulCancela);
}

// The route-planner actions use the "Authenticate" resource for whatever layout is set and have no
// separate path for ApisulLog. The && keeps the login from running after a failed validation.
void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao)
{
    if (ValidaParametrizacao(AIdAPI, AIntegracao) && Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        obterRotas(AIdAPI, QStringLiteral("obterRotas"));
}

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao)
{
    if (ValidaParametrizacao(AIdAPI, AIntegracao) && Autenticacao(AIdAPI, QStringLiteral("Authenticate")))
        cancelarRota(AIdAPI, QStringLiteral("cancelarRota"));
}

// The billed trip, its deliveries, invoices and invoice items; the first false ends the action.
bool TF_IntegracaoMonitoramentoViagens::OperacaoEnviaRavex(double AIdAPI)
{
    const QColor preto = corPretaMonitoramento(), destaque = corDestaqueMonitoramento();
    // Opened ahead of the look-up, and its id_monitoramento is tested only after it: 0 means the
    // trip still has to be sent, another value means that Ravex already has it.
    reabre(Q_ViagemFaturada, {{"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
    if (!localizarViagemFaturadaIdentificador(AIdAPI, QStringLiteral("localizarViagemFaturadaIdentificador")))
        return false;
    if (numeroMonitoramento(Q_ViagemFaturada, QStringLiteral("id_monitoramento")) == 0) {
        if (!enviarViagemFaturada(AIdAPI, QStringLiteral("enviarViagemFaturada")))
            return false;
    } else {
        exibirLog(QStringLiteral("Viagem já está integrado com Ravex"), destaque);
    }
    if (vErro)
        return false;
    // Reopens trip, deliveries and invoices, so that the loop below works on rows read after the
    // trip was located or sent.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    if (Q_Entregas.active())
        Q_Entregas.first();
    for (; Q_Entregas.active() && !Q_Entregas.eof(); Q_Entregas.next()) {
        // Set before the calls, because the operations' arguments carry just the API and the
        // resource, not the delivery.
        vSequencialPedido = numeroMonitoramento(Q_Entregas, QStringLiteral("sequencial_pedido"));
        const QString pedido = numeroSimples(vSequencialPedido);
        exibirLog(QStringLiteral("Localizando Entrega: ") + pedido, preto);
        if (!localizarEntrega(AIdAPI, QStringLiteral("localizarEntrega")))
            return false;
        exibirLog(QStringLiteral("Enviando Entrega"), preto);
        // Looked up after localizarEntrega, so the test sees the row as that call left it. A null
        // id, or a query without the column, counts as not sent yet.
        const db::Field* entrega = Q_Entregas.findField(QStringLiteral("id_entrega_monitoramento"));
        if ((!entrega || entrega->isNull()) && !vErro) {
            exibirLog(QStringLiteral("Entrega do pedido: ") + pedido, preto);
            if (!enviarEntrega(AIdAPI, QStringLiteral("enviarEntregas")))
                return false;
        } else if (vSequencialPedido != 0) {
            exibirLog(QStringLiteral("Entrega do pedido: ") + pedido + QStringLiteral(" já está integrado com Ravex"), destaque);
        } else {
            exibirLog(QStringLiteral("Entrega já está integrado com Ravex"), destaque);
        }
    }
    if (vErro)
        return false;
    // Read again because the deliveries have just been processed; the invoice loop should start
    // from current rows.
    openQuerys(QStringLiteral("MonitoramentoRavex"));
    exibirLog(QStringLiteral("Enviando Notas Fiscais"), preto);
    if (Q_NotasFiscais.active())
        Q_NotasFiscais.first();
    // A while loop, since the two branches advance differently: an invoice just sent must first
    // find its place again, while one already integrated simply moves on.
    while (Q_NotasFiscais.active() && !Q_NotasFiscais.eof()) {
        vSequencialNota = numeroMonitoramento(Q_NotasFiscais, QStringLiteral("id_nota_fiscal"));
        const QString linha = QStringLiteral("Nota Fiscal Documento: ") + Q_NotasFiscais.fieldByName(QStringLiteral("numero")).asString()
                            + QStringLiteral(" Série: ") + Q_NotasFiscais.fieldByName(QStringLiteral("serie")).asString();
        const db::Field* integrada = Q_NotasFiscais.findField(QStringLiteral("id_monitoramento_nota"));
        if (!integrada || integrada->isNull()) {
            exibirLog(linha, preto);
            // Fallback position in case the invoice cannot be located by id after the send. With
            // recNo() at 3, posicao is 2, the value handed to moveTo.
            const int posicao = Q_NotasFiscais.recNo() - 1;
            if (!enviarNotasFiscais(AIdAPI, QStringLiteral("enviarNotasFiscais")))
                return false;
            // the send reads the trip's datasets again: go on after the invoice just sent
            if (!Q_NotasFiscais.active())
                break;
            if (!Q_NotasFiscais.locate(QStringLiteral("id_nota_fiscal"), vSequencialNota))
                Q_NotasFiscais.moveTo(posicao);
            Q_NotasFiscais.next();
            // Skips the item check below, which is meant for invoices integrated before this pass.
            continue;
        }
        exibirLog(linha + QStringLiteral(" já está integrado com Ravex"), destaque);
        // An invoice can be integrated while some of its items are not, for instance when an
        // earlier send stopped between them. Reopening the items for this invoice lets the loop
        // send only those without an id, so a repeated send resumes where the last one ended.
        reabre(Q_ItensNotasFiscais,
               {{"id_nota_fiscal", vSequencialNota}, {"sequencial_romaneio", vSequencialRomaneio}, {"codigo_empresa", vCodigoEmpresa}});
        exibirLog(QStringLiteral("Verificando Itens Pendentes de Nota Fiscal Integrada"), preto);
        for (; Q_ItensNotasFiscais.active() && !Q_ItensNotasFiscais.eof(); Q_ItensNotasFiscais.next()) {
            const QString item = Q_ItensNotasFiscais.fieldByName(QStringLiteral("id_item_nota")).asString();
            const db::Field* idItem = Q_ItensNotasFiscais.findField(QStringLiteral("id_integracao_monitoramento"));
            if (!idItem || idItem->isNull()) {
                // Identifies the item for the send, whose arguments do not mention it.
                vSequencialItemNota = numeroMonitoramento(Q_ItensNotasFiscais, QStringLiteral("id_item_nota"));
                exibirLog(QStringLiteral("Item Nota Fiscal: ") + item, preto);
                if (!enviarItensNotasFiscais(AIdAPI, QStringLiteral("enviarItensNotasFiscais")))
                    return false;
            } else {
                exibirLog(QStringLiteral("Item Nota Fiscal: ") + item + QStringLiteral(" já está integrado com Ravex"), destaque);
            }
        }
        Q_NotasFiscais.next();
    }
    exibirLog(QStringLiteral("Notas Fiscal Concluída"), corVerdeMonitoramento());
    // Reached only when no step returned false. An early return leaves the false set by
    // OperacaoEnvia, so a partly sent trip is not reported as billed.
    vViagemFaturada = !vErro;
    return true;
}

// Reopens the Ravex queries of one process, named by the text; other layouts and unknown names do
// nothing. Reopening discards the current position, so a loop running over one of these queries
// has to find its row again afterwards.
void TF_IntegracaoMonitoramentoViagens::openQuerys(const QString& vProcesso)
{
    if (layoutIntegracao() != QLatin1String("X"))
        return;
    if (vProcesso == QLatin1String("EnviaPedidoRavex")) {
        reabre(Q_Pedido, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_pedido", vSequencialPedido}});
        // Depends on the row just read: the client code comes from Q_Pedido, so the order query
        // must be opened first.
        reabre(Q_ValidaClienteRavex, {{"codigo_cliente", numeroMonitoramento(Q_Pedido, QStringLiteral("codigo_cliente"))}});
        vCodigoCliente = numeroMonitoramento(Q_ValidaClienteRavex, QStringLiteral("codigo_cliente"));
        vSequencialTipoCliente = numeroMonitoramento(Q_ValidaClienteRavex, QStringLiteral("sequencial_tipo_cliente"));
    } else if (vProcesso == QLatin1String("MonitoramentoRavex")) {
        const std::initializer_list<std::pair<const char*, QVariant>> viagem = {{"sequencial_romaneio", vSequencialRomaneio},
                                                                                {"codigo_empresa", vCodigoEmpresa}};
        reabre(Q_ViagemFaturada, viagem);
        reabre(Q_Entregas, viagem);
        reabre(Q_NotasFiscais, viagem);
    }
}

// Replaces the previous text, so mmRequest holds only the latest outgoing request, decoded as
// UTF-8.
void TF_IntegracaoMonitoramentoViagens::HTTPRIOBeforeExecute(const QString&, const QByteArray& SOAPRequest)
{
    mmRequest->setPlainText(QString::fromUtf8(SOAPRequest));
}

void TF_IntegracaoMonitoramentoViagens::memoRetornoPropertiesChange(QObject*) {}

// Registers a factory, so code that knows only the interface can create this form; it must run
// before the first creation. The returned unique_ptr owns the form while owner is also its Qt
// parent. Release the pointer before the parent is destroyed, since a QObject deletes its
// remaining children.
void instalaMonitoramentoViagensFormulario()
{
    instalaMonitoramentoViagens([](QWidget* owner) -> std::unique_ptr<IF_IntegracaoMonitoramentoViagens> {
        return std::make_unique<TF_IntegracaoMonitoramentoViagens>(owner);
    });
}

} // namespace kavro::integrations
