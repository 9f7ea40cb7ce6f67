// The trip-monitoring form against fakes of the providers on 127.0.0.1: the validation table by
// layout, status and action; the logins of PathFind, Ravex and Trafegus with the token cache under an
// injected clock; the operation frame (missing resources, path parameters, the statuses of a failure,
// the cut reply, a silent provider) and the failure record; the dispatch order of every action,
// recorded by a form whose provider operations are replaced; the route planner's vehicle and order
// checks; and the managers' drive with and without the service manager's log.
#include "FakeMonitoramentoViagens.h"
#include "IntegracaoTestSupport.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Progress.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Each case starts from a freshly seeded database and a local HTTP server, creates a form for one
// shipment, drives it through its button handlers or by direct calls, and compares what it leaves
// behind: memo lines, public fields, log rows and the requests the server received. The company
// number picks the scenario, since it fixes the provider, the parameters and the shipment, which
// is 9000 plus the company. Operations are replaced by recorders, while validation, login and the
// request frame run for real; a hook joins the two by calling the frame from inside a recorded
// operation. Routes must be registered before the press that needs them. The clock and the dialog
// service are process-wide, so the fixture puts them back after each case.
const QString kSenhaProvedor = QStringLiteral("S3nha-Provedor_91");
// The tokens are named because they are used twice: as what the fake provider hands out, and as
// text that must not turn up in the log or in the shown lines.
const QString kTokenPathfind = QStringLiteral("tk-pathfind-0001");
const QString kTokenRavex = QStringLiteral("rx-token-0001");

// The form with its provider operations recorded: each answers true unless told otherwise, or runs
// the hook a test gives it.
class FormularioMonitoramentoGravado : public TF_IntegracaoMonitoramentoViagens {
public:
    // Calls in the order they were made, each as operation(resource). The resource is the one the
    // form passed, so LiberarViagem called with another resource name shows up as such.
    QStringList passos;
    // Fixed answers by operation name; a name that is absent counts as true, so a test lists just
    // the operation that has to fail.
    std::map<QString, bool> respostas;
    // Hooks by operation name. A hook takes precedence over an entry in respostas and receives the
    // resource, which lets a test run the real request frame or press another button in the middle
    // of an action.
    std::map<QString, std::function<bool(const QString&)>> ganchos;

    // The call is recorded before its hook runs, so whatever the hook triggers is listed after the
    // operation that caused it, and an operation that fails or throws is still in the list.
    bool passo(const char* operacao, const QString& recurso)
    {
        const QString nome = QLatin1String(operacao);
        passos << nome + '(' + recurso + ')';
        if (auto g = ganchos.find(nome); g != ganchos.end())
            return g->second(recurso);
        // The end iterator is tested first, so the answer is read only when there is one.
        auto r = respostas.find(nome);
        return r == respostas.end() || r->second;
    }

// The stringised name is both the recorded text and the key for respostas and ganchos, so the keys
// must match the method names letter for letter. The first argument, a double, is dropped. With
// override, a changed signature in the form's class fails to compile instead of silently letting
// the real operation run.
#define KAVRO_PASSO_GRAVADO(nome) \
    bool nome(double, const QString& recurso) override { return passo(#nome, recurso); }
    KAVRO_PASSO_GRAVADO(ConfirmarCarregamento)
    KAVRO_PASSO_GRAVADO(LiberarViagem)
    KAVRO_PASSO_GRAVADO(ConsultarLiberacaoViagem)
    KAVRO_PASSO_GRAVADO(ReverterLiberacaoViagem)
    KAVRO_PASSO_GRAVADO(BuscarVeiculoTrafegus)
    KAVRO_PASSO_GRAVADO(BuscarMotorista)
    KAVRO_PASSO_GRAVADO(BuscarAjudante)
    KAVRO_PASSO_GRAVADO(BuscarTransportador)
    KAVRO_PASSO_GRAVADO(InserirViagem)
    KAVRO_PASSO_GRAVADO(AtualizarViagem)
    KAVRO_PASSO_GRAVADO(CancelarViagem)
    KAVRO_PASSO_GRAVADO(localizarViagemFaturadaIdentificador)
    KAVRO_PASSO_GRAVADO(enviarViagemFaturada)
    KAVRO_PASSO_GRAVADO(localizarEntrega)
    KAVRO_PASSO_GRAVADO(enviarEntrega)
    KAVRO_PASSO_GRAVADO(enviarNotasFiscais)
    KAVRO_PASSO_GRAVADO(enviarItensNotasFiscais)
    KAVRO_PASSO_GRAVADO(cancelarViagemFaturada)
    KAVRO_PASSO_GRAVADO(obterRotas)
    KAVRO_PASSO_GRAVADO(cancelarRota)
    KAVRO_PASSO_GRAVADO(enviarTipoVeiculo)
    KAVRO_PASSO_GRAVADO(localizarTransportadora)
    KAVRO_PASSO_GRAVADO(enviarVeiculoRavex)
    KAVRO_PASSO_GRAVADO(enviarGrupoReferencia)
    KAVRO_PASSO_GRAVADO(ObterEstado)
    KAVRO_PASSO_GRAVADO(ObterCidade)
    KAVRO_PASSO_GRAVADO(enviarPontoReferencia)
    KAVRO_PASSO_GRAVADO(enviarProdutos)
    KAVRO_PASSO_GRAVADO(enviarPedido)
    KAVRO_PASSO_GRAVADO(enviarItensPedido)
#undef KAVRO_PASSO_GRAVADO
    void btnApisulEnviaClick(QObject*) override { passos << QStringLiteral("btnApisulEnviaClick"); }
    // The ApisulLog handlers take no resource, so this one and its two neighbours are recorded by
    // bare name, without parentheses. Respostas and ganchos have no effect on them.
    void btnApisulBuscaClick(QObject*) override { passos << QStringLiteral("btnApisulBuscaClick"); }
    void btnApisulCancelaClick(QObject*) override { passos << QStringLiteral("btnApisulCancelaClick"); }

    // The memo as a list of lines. Splitting an empty text would give a list holding one empty
    // string, so that case returns an empty list, which is what a run without messages is compared
    // with. A blank line at the end of a longer memo is kept as an empty entry.
    QStringList linhas() const
    {
        const QString texto = memoRetorno->toPlainText();
        return texto.isEmpty() ? QStringList() : texto.split('\n');
    }
};

// Builds a reply from a status and a body and leaves the content type at the default of
// RespostaHttp; respondeLogin is the helper that sets JSON.
test::RespostaHttp respostaMonitoramento(int status, const QByteArray& corpo)
{
    test::RespostaHttp r;
    r.status = status;
    r.corpo = corpo;
    return r;
}

// Seeds one company for each scenario, with a shipment numbered 9000 plus the company: 61
// PathFind, 62 Trafegus, 63 Ravex, 64 ApisulLog, and 65 to 71 for incomplete or unusual
// parameters. The tests rely on these numbers in messages and log keys, so a new scenario should
// get a new company instead of altering an existing one.
class MonitoramentoViagensDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be tested here
        // before the first statement touches the database.
        if (IsSkipped())
            return;
        // Confirmation dialogs are answered by script, as nobody is there to press a button. Yes
        // is the default so that cancellations go through; a test that wants a refusal queues a
        // single No.
        ui::setDialogService(&dialogos_);
        dialogos_.setDefaultAnswer(ui::Button::Yes);
        // The reply limit in seconds, ample for a local server. The silent-provider case lowers it
        // to 0.3.
        setSetting(QStringLiteral("integracoes/tempo_limite_s"), 5);
        // the APIs: PathFind 61, Trafegus 62, Ravex 63, ApisulLog 64, one without resources 70
        api(61, QStringLiteral("PathFind"));
        // Without a third argument the API's address is that of the fake server, so the providers
        // share one server and are told apart by path.
        api(62, QStringLiteral("Trafegus"));
        api(63, QStringLiteral("Ravex"));
        api(64, QStringLiteral("ApisulLog"));
        api(70, QStringLiteral("Sem recursos"));
        // Resource ids are the API number followed by two digits, such as 6101 for the login of
        // API 61; the tests read the pointers back by these ids. API 70 gets no resource on
        // purpose.
        recurso(6101, 61, "Authenticate", "/login");
        recurso(6102, 61, "confirmarCarregamento", "/carregamento");
        // This path is awkward by design: :id is a prefix of :idRoute, and :idRoute occurs twice.
        // A replacement that ignores either point produces a path the fake server does not know.
        recurso(6103, 61, "liberarViagem", "/rotas/:idRoute/liberacao/:id/:idRoute");
        recurso(6201, 62, "Authenticate", "/login");
        recurso(6202, 62, "BuscarVeiculo", "/veiculo");
        recurso(6301, 63, "Authenticate", "/token");
        recurso(6401, 64, "SMP", "/smp");
        // The layout letter and the column holding the API number are separate values, and both
        // must fit for a provider to be found. The last argument is the PGR code, given to company
        // 62 alone.
        empresa(61, "P", "ID_API_CARGA_PATHFIND", 61);
        empresa(62, "T", "ID_API_CARGA_TRAFEGUS", 62, 5);
        empresa(63, "X", "ID_API_RAVEX", 63);
        empresa(64, "A", "ID_API_APISUL", 64);
        // The companies from here on depart from the normal set-up: 65 has a letter that belongs
        // to no provider, 66 is Trafegus without a PGR code, 67 has the Ravex letter but only a
        // PathFind API number, 68 and 69 have incomplete orders, and 71 points to the API without
        // resources.
        empresa(65, "Z", "ID_API_RAVEX", 63);
        empresa(66, "T", "ID_API_CARGA_TRAFEGUS", 62);
        empresa(67, "X", "ID_API_CARGA_PATHFIND", 61);
        empresa(68, "P", "ID_API_CARGA_PATHFIND", 61);
        empresa(69, "P", "ID_API_CARGA_PATHFIND", 61);
        empresa(71, "P", "ID_API_CARGA_PATHFIND", 70);
        // The model stores the wheel type as '03', while the form's header query is expected to
        // give 2, so the value read on the form is a translated one.
        exec("INSERT INTO KAVRO_FRO.MODELO (ID_MODELO, DESCRICAO, TIPO_RODADO) VALUES (1, 'CAVALO 6X2', '03')");
        // The plate is stored with a hyphen here and with a space on the shipments, so the vehicle
        // lookup and the form's header are exercised with both spellings.
        exec("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, ATIVO_INATIVO, ID_MODELO)"
             " VALUES (501, 61, 'ABC-1D23', 'A', 1)");
        // This vehicle is inactive and has no model; the lookup by plate must treat it as not
        // registered.
        exec("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, ATIVO_INATIVO) VALUES (502, 61, 'XYZ9K88', 'I')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (900, 'JOSE', '12345678909')");
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (9, 'JOSE MOTORISTA', 900)");
        // The list must hold every company created above, because formulario derives the shipment
        // number from the company and opens it.
        for (int e : {61, 62, 63, 64, 65, 66, 67, 68, 69, 71})
            romaneio(9000 + e, e);
        // The last two arguments are pieces of SQL: a bare number for the route id and a quoted
        // literal for the point of interest, with NULL for an absent value. Order numbers start
        // with the company, so 96102 is the second order of company 61.
        pedido(96101, 61, 9061, "7001", "'P1'");
        pedido(96102, 61, 9061, "7002", "'P2'");
        pedido(96201, 62, 9062, "NULL", "NULL");
        pedido(96601, 66, 9066, "NULL", "NULL");
        pedido(96301, 63, 9063, "NULL", "NULL");
        // Company 68 mixes an order without a route id with a complete one, so validation has to
        // stop the shipment even though just one of its orders is at fault. Company 69 has the
        // route id but no point of interest.
        pedido(96801, 68, 9068, "NULL", "'P8'");
        pedido(96802, 68, 9068, "7008", "'P8'");
        pedido(96901, 69, 9069, "7009", "NULL");
        pedido(97101, 71, 9071, "7101", "'P71'");
    }
    // The dialog service is a member of this fixture and the clocks set by tests refer to local
    // variables of the test body, so both registrations would dangle in the next test if they were
    // not withdrawn.
    void TearDown() override
    {
        ui::setDialogService(nullptr);
        setWorkstationClock({});
        test::IntegracaoDbTest::TearDown();
    }

    // The user and the domain are stored with spaces around them on purpose: the login tests
    // expect them trimmed, so ' frigo ' has to reach the provider as frigo.
    void api(int id, const QString& nome, const QString& url = {})
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, DOMINIO)"
                << " VALUES (:ID, :NOME, :URL, ' frigo ', :SENHA, ' OPERADOR ')";
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("NOME").setAsString(nome);
        q.paramByName("URL").setAsString(url.isEmpty() ? servidor().url() : url);
        q.paramByName("SENHA").setAsString(kSenhaProvedor);
        q.execSql();
    }
    // The resource's path is kept in the STORED_PROCEDURE column; markers that start with a colon
    // are filled in by the request frame when the operation runs.
    void recurso(int id, int api, const char* nome, const char* caminho)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)"
                << " VALUES (:ID, :API, :NOME, :CAMINHO)";
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("API").setAsInteger(api);
        q.paramByName("NOME").setAsString(QLatin1String(nome));
        q.paramByName("CAMINHO").setAsString(QLatin1String(caminho));
        q.execSql();
    }
    // The column name is put into the statement's text because an identifier cannot be a bound
    // parameter. A pgr of 0 is stored as NULL, the state that company 66 needs for its message
    // about the PGR code.
    void empresa(int codigo, const char* layout, const char* coluna, int api, int pgr = 0)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, %1, CODIGO_PGR_PADRAO)"
                            " VALUES (%2, '%3', %4, %5)")
                 .arg(QLatin1String(coluna))
                 .arg(codigo)
                 .arg(QLatin1String(layout))
                 .arg(api)
                 .arg(pgr ? QString::number(pgr) : QStringLiteral("NULL")));
    }
    // The shipments share vehicle 501 and driver 9, so differences between the scenarios come from
    // the company's parameters, the orders and the status.
    void romaneio(int numero, int empresa)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, CODIGO_MOTORISTA,"
                            " PLACA_VEICULO) VALUES (%1, %2, 501, 9, 'ABC 1D23')")
                 .arg(numero)
                 .arg(empresa));
    }
    // rota and poi go into the statement as they are, so a text value must bring its own quotes:
    // 'P1' with quotes is a value, NULL without them is an absent one.
    void pedido(int numero, int empresa, int romaneio, const char* rota, const char* poi)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, ROTA_MONITORAMENTO_ID,"
                            " ROTA_MONITORAMENTO_POI, SITUACAO) VALUES (%1, %2, %3, %4, %5, 'A')")
                 .arg(numero)
                 .arg(empresa)
                 .arg(romaneio)
                 .arg(QLatin1String(rota))
                 .arg(QLatin1String(poi)));
    }
    // Sets the monitoring status that validation and dispatch depend on. An empty value is written
    // as NULL, meaning the shipment has not been sent; status(61, "3") puts '3' on shipment 9061.
    void status(int empresa, const QString& valor)
    {
        exec(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = %1 WHERE SEQUENCIAL_ROMANEIO = %2")
                 .arg(valor.isEmpty() ? QStringLiteral("NULL") : "'" + valor + "'")
                 .arg(9000 + empresa));
    }
    // Company and shipment are assigned before FormShow because it loads the header and picks the
    // API from them. The form is not logged in yet: a test that calls the request frame directly
    // has to call Autenticacao first, while the button handlers do it themselves.
    std::unique_ptr<FormularioMonitoramentoGravado> formulario(int empresa)
    {
        auto f = std::make_unique<FormularioMonitoramentoGravado>();
        f->vCodigoEmpresa = empresa;
        f->vSequencialRomaneio = 9000 + empresa;
        f->FormShow(nullptr);
        return f;
    }
    // Registers a fixed JSON reply to a POST, for logins and also for other resources. Status and
    // body are captured by value because the handler runs later, when the arguments are gone.
    // Registering the same path again replaces the reply, which is how a test makes the second
    // login differ from the first.
    void respondeLogin(const QString& caminho, int status, const QByteArray& corpo)
    {
        servidor().rota("POST", caminho, [status, corpo](const test::PedidoHttp&) {
            test::RespostaHttp r;
            r.status = status;
            r.corpo = corpo;
            r.tipo = "application/json";
            return r;
        });
    }
    // Compares the path as a whole, so a resource with parameters is found under its filled-in
    // path. The result holds copies and can be read after more requests arrive.
    std::vector<test::PedidoHttp> pedidosEm(const QString& caminho)
    {
        std::vector<test::PedidoHttp> p;
        for (const test::PedidoHttp& x : servidor().pedidos())
            if (x.caminho == caminho)
                p.push_back(x);
        return p;
    }
    // The resource's stored pointer as text, or an empty string when there is none. For a login
    // resource it holds the time of the last accepted login, from which the token's age is
    // counted.
    QString ponteiro(int recurso)
    {
        return linhas(QStringLiteral("SELECT PONTEIRO_INTEGRACAO FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = %1")
                          .arg(recurso))
            .value(0);
    }
    // IDENTIFICADOR|SITUACAO|CHAVE of each log row, in id order.
    QStringList rowsLog()
    {
        return linhas("SELECT IDENTIFICADOR, SITUACAO, CHAVE FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    }
    // An operation of the PathFind API run through the frame.
    static OperacaoRest operacaoTeste(const QString& recurso = QStringLiteral("confirmarCarregamento"))
    {
        // The method is left at its default, which the POST routes of the fake server match. A
        // failed run is logged under identificadorPendente and an accepted one under
        // identificadorSucesso, both with INCLUSÃO appended, so a test can tell from the log row
        // which way the frame went.
        OperacaoRest op;
        op.idApi = 61;
        op.linha = QStringLiteral("Enviando Carregamento dos Pedidos");
        op.recurso = recurso;
        op.nomeFalha = recurso;
        op.corpo = QStringLiteral("[{\"idRoute\":\"7001\"}]");
        op.identificadorPendente = QStringLiteral("Confirmação Pendente");
        op.textoFalha = QStringLiteral("Atenção! Falha - ");
        op.identificadorSucesso = QStringLiteral("Confirmação Concluída");
        op.linhaSucesso = QStringLiteral("Confirmado");
        return op;
    }

    // Declared in the fixture so that it lives through the whole test body; the global
    // registration made in SetUp points to it until TearDown.
    ui::ScriptedDialogService dialogos_;
};

// Each row sets a status, opens a new form, marks two fields with a known text and calls the
// validation directly, so no request is involved. For example, company 61 with status 2 and Envia
// must be refused with the line that points to Resolve, while the same company with no status
// passes and leaves the marked fields alone.
TEST_P(MonitoramentoViagensDb, ValidationByLayoutStatusAndAction)
{
    const QString semApi = QStringLiteral("Atenção, API para comunicação com sistema de monitoramento não parametrizada. "
                                          "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    const QString semPgr = QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. "
                                          "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");
    const struct {
        int empresa;
        const char* status;
        const char* acao;
        // Doubles as the expected result: an empty list means that validation accepts the
        // shipment, anything else that it refuses with exactly these lines.
        QStringList mensagens;
        const char* recurso;        // vRecurso after the run ("antes" when kept)
        const char* identificador;
    } casos[] = {
        {61, "", "Envia", {}, "antes", ""},
        {61, "2", "Envia", {"Viagem em Liberação, utilize a opção Resolve"}, "Validação Romaneio Pathfind", "9061"},
        {61, "3", "Envia", {"Viagem Liberada"}, "Validação Romaneio Pathfind", "9061"},
        {61, "3", "Resolve", {"Viagem Liberada"}, "Validação Romaneio Pathfind", "9061"},
        {61, "", "Resolve", {"Atenção, viagem não enviada, utilize o botão Envia"}, "Validação Romaneio Pathfind", "9061"},
        {61, "A", "Resolve", {"Atenção, viagem não enviada, utilize o botão Envia"}, "Validação Romaneio Pathfind", "9061"},
        {61, "1", "Cancela", {"Atenção viagem não liberada!"}, "Validação Romaneio ", "Viagem não liberada"},
        {61, "3", "Cancela", {}, "antes", ""},
        {62, "1", "Envia", {"Atenção Viagem Agendada, utilize a opção resolve!"}, "Validação Romaneio Trafegus", "9062"},
        {66, "1", "Envia", {semPgr, "Atenção Viagem Agendada, utilize a opção resolve!"}, "Validação Romaneio Trafegus", "9066"},
        {62, "2", "Envia", {"Atenção Viagem Enviada!"}, "Validação Romaneio Trafegus", "9062"},
        {62, "3", "Envia", {"Atenção Viagem Cancelada"}, "Validação Romaneio Trafegus", "9062"},
        {62, "3", "Cancela", {"Atenção, Viagem Cancelada"}, "Validação Romaneio Trafegus", "9062"},
        {62, "", "Cancela", {}, "antes", ""},
        {67, "", "Envia", {semApi}, "Parametrização", "API não encontrada"},
        {63, "", "Resolve", {}, "antes", ""},
        {65, "", "Resolve", {"Atenção, viagem não enviada, utilize o botão Envia"}, "antes", "9065"},
        {68, "", "Envia", {"Atenção, pedido 96801 não possui id de monitoramento informado "}, "Validação Romaneio",
         "Pedido sem id de monitoramento"},
        {69, "", "Envia", {"Atenção, pedido  não possui poi de monitoramento informado "}, "Validação Romaneio",
         "Pedido sem poi de monitoramento"},
    };
    for (const auto& c : casos) {
        const QString caso = QStringLiteral("%1 %2 %3").arg(c.empresa).arg(QLatin1String(c.status)).arg(QLatin1String(c.acao));
        status(c.empresa, QLatin1String(c.status));
        auto f = formulario(c.empresa);
        f->actionButton = QLatin1String(c.acao);
        // The marker separates a field that validation left alone from one it set; an initial
        // empty string could not show that difference.
        f->vRecurso = QStringLiteral("antes");
        f->vJsonEnvio = QStringLiteral("antes");
        const bool ok = f->ValidaParametrizacao(f->vIdApi, f->layoutIntegracao());
        EXPECT_EQ(ok, c.mensagens.isEmpty()) << caso.toStdString();
        // The whole memo is compared, order included. Company 66 gets two lines, which shows that
        // an absent PGR code does not end the validation and the status is still examined.
        EXPECT_EQ(f->linhas(), c.mensagens) << caso.toStdString();
        // The expected texts contain accents and are stored as UTF-8, so Latin-1 decoding, good
        // enough for the status and the action, would garble them.
        EXPECT_EQ(f->vRecurso, QString::fromUtf8(c.recurso)) << caso.toStdString();
        EXPECT_EQ(f->vIdentificador, QString::fromUtf8(c.identificador)) << caso.toStdString();
        if (!ok) {
            // 999 is the status the form gives to refusals of its own, made before a provider has
            // answered, which keeps them apart from HTTP statuses.
            EXPECT_EQ(f->vStatusCode, 999) << caso.toStdString();
            EXPECT_TRUE(f->vJsonEnvio.isEmpty()) << caso.toStdString();
            EXPECT_TRUE(f->vErro) << caso.toStdString();
        }
    }
}

// Reads the form right after FormShow, without a press, then calls the validation only because it
// opens the status query from which the SMP number and year are read.
TEST_P(MonitoramentoViagensDb, ShowSetsTheApiTheCaptionAndTheHeader)
{
    auto p = formulario(61);
    EXPECT_EQ(p->vIdApi, 61);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Integração Monioramento de Viagem - PathFind"));
    // The shipment holds the plate with a space; the header shows it with letters and digits
    // alone.
    EXPECT_EQ(p->dbPlaca->text(), QStringLiteral("ABC1D23"));
    EXPECT_EQ(p->dbCodTransportador->text(), QStringLiteral("9"));
    EXPECT_EQ(p->dbTransportador->text(), QStringLiteral("JOSE MOTORISTA"));
    // The header query returns the order number as text padded with zeros to 15 characters, so
    // 96101 becomes ten zeros and the number. Comparing it with an unpadded text would fail.
    EXPECT_EQ(p->Q_Romaneio.fieldByName("sequencial_pedido").asString(), QStringLiteral("000000000096101"));
    EXPECT_EQ(p->Q_Romaneio.fieldByName("tipo_rodado").asInteger(), 2);
    auto z = formulario(65);
    // A layout letter that no provider uses gives API 0, and the caption then has no provider name
    // after it.
    EXPECT_EQ(z->vIdApi, 0);
    EXPECT_EQ(z->windowTitle(), QStringLiteral("Integração Monioramento de Viagem"));
    EXPECT_EQ(formulario(64)->windowTitle(), QStringLiteral("Integração Monioramento de Viagem - ApisulLog"));
    // The form is not on screen, so isVisible would be false for every widget; isVisibleTo tells
    // whether the button would appear once the form is shown.
    EXPECT_FALSE(p->btnEnviaCarga->isVisibleTo(p.get()));
    EXPECT_FALSE(p->btnApisulEnvia->isVisibleTo(p.get()));
    EXPECT_TRUE(p->btn_Envia->isVisibleTo(p.get()));

    // the SMP read back from the shipment
    exec("UPDATE KAVRO_VEN.ROMANEIO SET ID_INTEGRACAO_APISUL = '123/2026' WHERE SEQUENCIAL_ROMANEIO = 9061");
    // The stored value is number/year: 123/2026 splits into 123 and 2026. Without a slash the
    // whole text counts as the year and the number is null, and with no value, as for company 63,
    // both are null.
    exec("UPDATE KAVRO_VEN.ROMANEIO SET ID_INTEGRACAO_APISUL = '2026' WHERE SEQUENCIAL_ROMANEIO = 9062");
    p->ValidaParametrizacao(61, QStringLiteral("P"));
    EXPECT_EQ(p->Q_ValidaStatusRomaneio.fieldByName("NumeroSMP").asString(), QStringLiteral("123"));
    EXPECT_EQ(p->Q_ValidaStatusRomaneio.fieldByName("AnoSMP").asString(), QStringLiteral("2026"));
    auto t = formulario(62);
    t->ValidaParametrizacao(62, QStringLiteral("T"));
    EXPECT_TRUE(t->Q_ValidaStatusRomaneio.fieldByName("NumeroSMP").isNull());
    EXPECT_EQ(t->Q_ValidaStatusRomaneio.fieldByName("AnoSMP").asString(), QStringLiteral("2026"));
    auto x = formulario(63);
    x->ValidaParametrizacao(63, QStringLiteral("X"));
    EXPECT_TRUE(x->Q_ValidaStatusRomaneio.fieldByName("NumeroSMP").isNull());
    EXPECT_TRUE(x->Q_ValidaStatusRomaneio.fieldByName("AnoSMP").isNull());
}

// Three forms log in at 10:00, 11:59 and 12:01. The second is 119 minutes after the first login
// and must not contact the provider, the third is 121 minutes after it and must. Each is a new
// form, so the token can only be reused through the database.
TEST_P(MonitoramentoViagensDb, PathfindLoginSendsItsJsonStoresTheTokenAndReusesItFor120Minutes)
{
    QDateTime agora(QDate(2026, 12, 17), QTime(10, 0, 0));
    // The clock reads agora by reference, so assigning to that variable later moves the time for
    // the code under test without another registration.
    setWorkstationClock([&agora] { return agora; });
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"" + kTokenPathfind.toUtf8() + "\",\"expira\":7200}");
    servidor().rota("POST", QStringLiteral("/carregamento"), [](const test::PedidoHttp&) { return respostaMonitoramento(200, "{}"); });
    auto f = formulario(61);
    EXPECT_TRUE(f->Autenticacao(61, QStringLiteral("Authenticate")));
    ASSERT_EQ(pedidosEm("/login").size(), 1u);
    // The body is compared as text, so the order of the keys matters. The domain, the user and the
    // password go out as operationCode, userCode and uuid, the first two without their surrounding
    // spaces.
    EXPECT_EQ(QString::fromUtf8(pedidosEm("/login").front().corpo),
              "{\"operationCode\":\"OPERADOR\",\"userCode\":\"frigo\",\"uuid\":\"" + kSenhaProvedor + "\"}");
    EXPECT_EQ(f->accessToken, kTokenPathfind);
    EXPECT_EQ(linhas("SELECT TOKEN FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 61"), QStringList{kTokenPathfind});
    EXPECT_EQ(ponteiro(6101), QStringLiteral("17/12/2026 10:00:00"));
    EXPECT_EQ(rowsLog(), QStringList{"Atualização Token INCLUSÃO|Integração Concluida|9061"});
    // The provider received the real password, as checked above, but the log row holds four
    // asterisks in its place: masking applies to what is stored, not to what is sent.
    EXPECT_EQ(linhas("SELECT JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG"),
              QStringList{"{\"operationCode\":\"OPERADOR\",\"userCode\":\"frigo\",\"uuid\":\"****\"}"});

    // the bearer token goes on the later requests
    EXPECT_TRUE(f->executaOperacaoRest(operacaoTeste()));
    ASSERT_EQ(pedidosEm("/carregamento").size(), 1u);
    EXPECT_EQ(pedidosEm("/carregamento").front().cabecalho("Authorization"), "Bearer " + kTokenPathfind.toUtf8());
    EXPECT_EQ(pedidosEm("/carregamento").front().corpo, QByteArray("[{\"idRoute\":\"7001\"}]"));

    // The token is 119 minutes old at this point, one minute inside the limit.
    agora = QDateTime(QDate(2026, 12, 17), QTime(11, 59, 0));
    auto g = formulario(61);
    EXPECT_TRUE(g->Autenticacao(61, QStringLiteral("Authenticate")));
    // The count stays at one login, so the token of this form was read from the API's row and not
    // requested again.
    EXPECT_EQ(pedidosEm("/login").size(), 1u);
    EXPECT_EQ(g->accessToken, kTokenPathfind);

    // Now 121 minutes have passed since the login of 10:00. The use at 11:59 did not extend the
    // token's life, as otherwise no second login would be needed.
    agora = QDateTime(QDate(2026, 12, 17), QTime(12, 1, 0));
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"tk-pathfind-0002\"}");
    auto h = formulario(61);
    EXPECT_TRUE(h->Autenticacao(61, QStringLiteral("Authenticate")));
    EXPECT_EQ(pedidosEm("/login").size(), 2u);
    EXPECT_EQ(h->accessToken, QStringLiteral("tk-pathfind-0002"));
    EXPECT_EQ(ponteiro(6101), QStringLiteral("17/12/2026 12:01:00"));

    // no secret in a row or a shown line
    const QString tudo = textosLog() + f->memoRetorno->toPlainText() + h->memoRetorno->toPlainText();
    // Covers the log's texts and the memos of both forms that really logged in, with each secret
    // that was in play, including the second token.
    for (const QString& segredo : {kSenhaProvedor, kTokenPathfind, QStringLiteral("tk-pathfind-0002")})
        EXPECT_FALSE(tudo.contains(segredo)) << segredo.toStdString();
}

// A login succeeds at 10:00, the next is refused at 12:30 and a third is tried a minute later. The
// refusal must not renew the stored time: if it did, the old token would look fresh at 12:31 and
// be sent again.
TEST_P(MonitoramentoViagensDb, AFailedLoginIsLoggedWith999AndLeavesTheOldTokenExpired)
{
    QDateTime agora(QDate(2026, 12, 17), QTime(10, 0, 0));
    setWorkstationClock([&agora] { return agora; });
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"" + kTokenPathfind.toUtf8() + "\"}");
    EXPECT_TRUE(formulario(61)->Autenticacao(61, QStringLiteral("Authenticate")));

    agora = QDateTime(QDate(2026, 12, 17), QTime(12, 30, 0));
    // The refusal repeats the password in its body, so the test also shows that masking covers
    // replies, both in the memo line and in the log.
    respondeLogin(QStringLiteral("/login"), 401, "{\"erro\":\"credenciais\",\"uuid\":\"" + kSenhaProvedor.toUtf8() + "\"}");
    auto f = formulario(61);
    EXPECT_FALSE(f->Autenticacao(61, QStringLiteral("Authenticate")));
    EXPECT_TRUE(f->vErro);
    EXPECT_EQ(f->vStatusCode, 401);
    EXPECT_EQ(f->vRecurso, QStringLiteral("Authenticate"));
    EXPECT_EQ(f->vIdentificador, QStringLiteral("Validação Token Pendente"));
    EXPECT_EQ(f->linhas().last(), QStringLiteral("Erro ao executar {\"erro\":\"credenciais\",\"uuid\":\"****\"}"));
    EXPECT_EQ(rowsLog().last(), QStringLiteral("Atualização Token Falha INCLUSÃO|Integração Pendente (Falha)|9061"));
    // The pointer still shows the accepted login of 10:00, which is what makes the next attempt
    // ask for a new token.
    EXPECT_EQ(ponteiro(6101), QStringLiteral("17/12/2026 10:00:00"));

    // the token of 10:00 is still expired a minute later: a new login is tried
    agora = agora.addSecs(60);
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"tk-novo\"}");
    auto g = formulario(61);
    EXPECT_TRUE(g->Autenticacao(61, QStringLiteral("Authenticate")));
    // Three requests: the first login, the refused one and the one after it.
    EXPECT_EQ(pedidosEm("/login").size(), 3u);
    EXPECT_EQ(g->accessToken, QStringLiteral("tk-novo"));
    EXPECT_FALSE((textosLog() + f->memoRetorno->toPlainText()).contains(kSenhaProvedor));
}

// Compares the two other ways of identifying the user. Ravex exchanges the credentials for a token
// in a form-encoded body, whereas Trafegus has no login request and sends user and password with
// each operation.
TEST_P(MonitoramentoViagensDb, RavexLoginSendsThePasswordGrantAndTrafegusUsesBasic)
{
    respondeLogin(QStringLiteral("/token"), 200, "{\"access_token\":\"" + kTokenRavex.toUtf8() + "\",\"token_type\":\"bearer\"}");
    auto x = formulario(63);
    EXPECT_TRUE(x->Autenticacao(63, QStringLiteral("Authenticate")));
    ASSERT_EQ(pedidosEm("/token").size(), 1u);
    EXPECT_EQ(pedidosEm("/token").front().corpo, ("password=" + kSenhaProvedor + "&username=frigo&grant_type=password").toUtf8());
    EXPECT_EQ(x->accessToken, kTokenRavex);
    EXPECT_EQ(linhas("SELECT TOKEN FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 63"), QStringList{kTokenRavex});
    // The request is logged as an empty object because the real body consists of credentials. In
    // the reply only the token is masked and the remaining fields stay readable.
    EXPECT_EQ(linhas("SELECT JSON_ENVIO, JSON_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG"),
              QStringList{"{}|{\"access_token\":\"****\",\"token_type\":\"bearer\"}"});

    // The application number comes from a setting and travels in a header of its own beside the
    // credentials, so it must be set before the operation runs.
    setSetting(QStringLiteral("monitoramento/trafegus_aplicacao"), QStringLiteral("123"));
    // Registered on the server directly, since respondeLogin answers only POST and this resource
    // is read with GET.
    servidor().rota("GET", QStringLiteral("/veiculo"), [](const test::PedidoHttp&) { return respostaMonitoramento(200, "{\"ok\":1}"); });
    auto t = formulario(62);
    // Succeeds without contacting the server, as the next check on /login confirms.
    EXPECT_TRUE(t->Autenticacao(62, QStringLiteral("Authenticate")));
    EXPECT_TRUE(pedidosEm("/login").empty());
    OperacaoRest op = operacaoTeste(QStringLiteral("BuscarVeiculo"));
    op.idApi = 62;
    op.metodo = "GET";
    op.corpo = QStringLiteral("{}");
    EXPECT_TRUE(t->executaOperacaoRest(op));
    ASSERT_EQ(pedidosEm("/veiculo").size(), 1u);
    EXPECT_EQ(pedidosEm("/veiculo").front().usuario, QStringLiteral("frigo"));
    EXPECT_EQ(pedidosEm("/veiculo").front().senha, kSenhaProvedor);
    EXPECT_EQ(pedidosEm("/veiculo").front().cabecalho("X-App-Trafegus"), QByteArray("123"));
    EXPECT_FALSE(textosLog().contains(kSenhaProvedor));
    EXPECT_FALSE(textosLog().contains(kTokenRavex));
}

// Two kinds of gap are tried: a login resource that does not exist and an operation's resource
// that does not exist. Both must end in Abort before a request is sent, but they leave different
// lines and identifiers.
TEST_P(MonitoramentoViagensDb, MissingResourcesStopBeforeAnyRequest)
{
    // the login resource is missing: both lines, then the silent abort
    auto f = formulario(71);
    // The API number is given explicitly, so it is API 70, without resources, that the lookup
    // fails on.
    EXPECT_THROW(f->Autenticacao(70, QStringLiteral("Authenticate")), Abort);
    EXPECT_EQ(f->linhas(), (QStringList{"Executando Autenticação", "Atenção, recurso login não parametrizado no Console de Integração",
                                        "Atenção, recurso Authenticate não parametrizado na API 70, verifique no console de Integração."}));
    EXPECT_EQ(f->vStatusCode, 999);
    EXPECT_EQ(f->vIdentificador, QStringLiteral("Recurso Pendente"));
    // an operation's resource is missing: only the credentials line, since no row is found
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"t\"}");
    auto g = formulario(61);
    // The frame is entered only after a good login, so the abort below can be blamed on the
    // unknown resource; ASSERT ends the test if that condition fails.
    ASSERT_TRUE(g->Autenticacao(61, QStringLiteral("Authenticate")));
    // The memo already holds the login's lines. Its length is kept so that just the lines added by
    // the operation are compared.
    const qsizetype antes = g->linhas().size();
    EXPECT_THROW(g->executaOperacaoRest(operacaoTeste(QStringLiteral("naoConfigurado"))), Abort);
    EXPECT_EQ(g->linhas().mid(antes), (QStringList{"Enviando Carregamento dos Pedidos",
                                                   "Atenção, recurso login não parametrizado no Console de Integração"}));
    EXPECT_EQ(g->vIdentificador, QStringLiteral("Autenticação Pendente"));
    EXPECT_EQ(g->vRecurso, QStringLiteral("naoConfigurado"));
    EXPECT_EQ(servidor().pedidos().size(), 1u);   // the login only

    // a layout letter of none of the providers: API 0, and "Envia" ends at the login with both lines
    auto z = formulario(65);
    // Called without EXPECT_THROW: the button handler catches the abort itself, whereas direct
    // calls to Autenticacao let it through.
    z->btn_EnviaClick(nullptr);
    EXPECT_EQ(z->linhas(), (QStringList{"Executando Autenticação", "Atenção, recurso login não parametrizado no Console de Integração",
                                        "Atenção, recurso Authenticate não parametrizado na API 0, verifique no console de Integração.",
                                        ""}));
    EXPECT_EQ(servidor().pedidos().size(), 1u);
}

// Sends an operation whose path has parameters and whose request and reply are both longer than
// 2000 characters, then reads the lengths of what was logged.
TEST_P(MonitoramentoViagensDb, FrameReplacesPathParametersAndCutsTheReply)
{
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"t\"}");
    servidor().rota("POST", QStringLiteral("/rotas/7001/liberacao/55/7001"), [](const test::PedidoHttp&) {
        return respostaMonitoramento(202, "{\"r\":\"" + QByteArray(3000, 'a') + "\"}");
    });
    auto f = formulario(61);
    ASSERT_TRUE(f->Autenticacao(61, QStringLiteral("Authenticate")));
    OperacaoRest op = operacaoTeste(QStringLiteral("liberarViagem"));
    // The short name comes first on purpose. Replacing :id as plain text would turn :idRoute into
    // 55Route; the route registered above answers only if the markers are treated as whole names
    // and both occurrences of :idRoute are filled in.
    op.parametrosCaminho = {{QStringLiteral(":id"), QStringLiteral("55")}, {QStringLiteral(":idRoute"), QStringLiteral("7001")}};
    // The request has 2512 characters, 2500 letters and 12 of JSON around them, and must be logged
    // in full. The reply has 3008 and is cut to 2000.
    op.corpo = "{\"texto\":\"" + QString(2500, QLatin1Char('b')) + "\"}";
    RespostaRest r;
    EXPECT_TRUE(f->executaOperacaoRest(op, &r));
    EXPECT_EQ(r.status, 202);
    // The object was parsed from the whole reply; the cut text has lost its closing quote and
    // brace and would not be valid JSON. The cut therefore concerns only what is logged.
    EXPECT_TRUE(r.objeto.has_value());
    const QStringList tamanhos = linhas("SELECT LENGTH(JSON_ENVIO), LENGTH(JSON_RETORNO), LENGTH(MENSAGEM_RETORNO), IDENTIFICADOR"
                                        "  FROM KAVRO_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG ="
                                        " (SELECT MAX(ID_INTEGRACAO_LOG) FROM KAVRO_MAT.INTEGRACAO_LOG)");
    EXPECT_EQ(tamanhos, QStringList{QString::number(op.corpo.size()) + "|2000|2000|Confirmação Concluída INCLUSÃO"});
    EXPECT_EQ(f->linhas().last(), QStringLiteral("Confirmado"));
    EXPECT_EQ(ponteiro(6103).isEmpty(), false);
}

// Each row makes the provider refuse with one status and presses Envia, with a hook that runs the
// real frame inside the dispatch. It follows the failure from the reply to the last log row, the
// form's fields and the memo. The cases without any reply come after the table.
TEST_P(MonitoramentoViagensDb, FailedOperationsEndInTheFailureRecordOfEnvia)
{
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"t\"}");
    const QString falhaUrl = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API");
    // statusLog is the status the form ends with, which is not always the one received: 500 ends
    // as 0. Status 415 keeps its number, yet its situation is the unknown error, while 414 is
    // still put down to the client. mensagem is the text that replaces the provider's reply and is
    // empty for statuses without an explanation of their own.
    const struct {
        int status;
        const char* situacao;
        int statusLog;
        QString mensagem;
    } casos[] = {
        {500, "ERRO DESCONHECIDO", 0, QString()},
        {414, "Integração Pendente (Cliente)", 414, QString()},
        {415, "ERRO DESCONHECIDO", 415, QString()},
        {404, "Integração Pendente (Cliente)", 404, falhaUrl},
        {401, "Integração Pendente (Cliente)", 401, QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API")},
        {403, "Integração Pendente (Cliente)", 403, QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet")},
    };
    for (const auto& c : casos) {
        servidor().rota("POST", QStringLiteral("/carregamento"), [&c](const test::PedidoHttp&) { return respostaMonitoramento(c.status, "recusado"); });
        auto f = formulario(61);
        // The hook replaces the recorded answer with the frame's real result, so the handler meets
        // the failure just as it would with the real operation.
        f->ganchos["ConfirmarCarregamento"] = [&f](const QString&) { return f->executaOperacaoRest(operacaoTeste()); };
        f->btn_EnviaClick(nullptr);
        // LiberarViagem is absent: a failed confirmation ends the send, so the release is not
        // requested.
        EXPECT_EQ(f->passos, QStringList{"ConfirmarCarregamento(confirmarCarregamento)"}) << c.status;
        EXPECT_EQ(f->vJsonRetorno, c.mensagem) << c.status;
        EXPECT_FALSE(f->vViagemFaturada);
        const QStringList ultima = linhas("SELECT SITUACAO, IDENTIFICADOR, JSON_ENVIO, JSON_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG"
                                          " WHERE ID_INTEGRACAO_LOG = (SELECT MAX(ID_INTEGRACAO_LOG) FROM KAVRO_MAT.INTEGRACAO_LOG)");
        EXPECT_EQ(ultima, QStringList{QString::fromUtf8(c.situacao) + "|Confirmação Pendente INCLUSÃO|[{\"idRoute\":\"7001\"}]|"
                                      + c.mensagem})
            << c.status;
        EXPECT_EQ(f->vStatusCode, c.statusLog) << c.status;
        // The line before the last is the frame's own, followed by the closing record of the
        // handler. The provider's body is appended to it for the 4xx rows but not for 500. value()
        // gives an empty text, not a crash, if the memo is shorter than expected.
        EXPECT_EQ(f->linhas().value(f->linhas().size() - 2),
                  c.status >= 500 ? QStringLiteral("Atenção! Falha - ") : QStringLiteral("Atenção! Falha - recusado"))
            << c.status;
    }
    // a refused connection and a provider that never answers: status 0
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + test::FakeHttpServer::enderecoSemServidor() + "' WHERE ID_INTEGRACAO_API = 61");
    // With nobody listening at the address there is no HTTP status at all, so the form reports 0
    // and the row falls under the unknown error, as with a 500.
    auto f = formulario(61);
    f->ganchos["ConfirmarCarregamento"] = [&f](const QString&) { return f->executaOperacaoRest(operacaoTeste()); };
    f->btn_EnviaClick(nullptr);
    EXPECT_EQ(f->vStatusCode, 0);
    EXPECT_EQ(rowsLog().last(), QStringLiteral("Confirmação Pendente INCLUSÃO|ERRO DESCONHECIDO|9061")) << rowsLog().join('\n').toStdString()
        << f->linhas().join('\n').toStdString();

    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + servidor().url() + "' WHERE ID_INTEGRACAO_API = 61");
    // The limit is 0.3 s and the handler below sleeps for 1.5 s, so the form gives up long before
    // the 200 is sent. The late success must not count.
    setSetting(QStringLiteral("integracoes/tempo_limite_s"), 0.3);
    servidor().rota("POST", QStringLiteral("/carregamento"), [](const test::PedidoHttp&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return respostaMonitoramento(200, "{}");
    });
    auto g = formulario(61);
    g->ganchos["ConfirmarCarregamento"] = [&g](const QString&) { return g->executaOperacaoRest(operacaoTeste()); };
    g->btn_EnviaClick(nullptr);
    EXPECT_EQ(g->vStatusCode, 0);
    EXPECT_EQ(rowsLog().last(), QStringLiteral("Confirmação Pendente INCLUSÃO|ERRO DESCONHECIDO|9061"));
}

// Resolve handles a failed operation differently from Envia: the text kept as the reply is that of
// the abort, and not an explanation chosen by status.
TEST_P(MonitoramentoViagensDb, OtherButtonsLogTheirFailureUnderTheResourceLookedUpLast)
{
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"t\"}");
    // Status 1 is what makes Resolve call LiberarViagem on a PathFind shipment.
    status(61, QStringLiteral("1"));
    auto f = formulario(61);
    f->ganchos["LiberarViagem"] = [&f](const QString&) {
        OperacaoRest op = operacaoTeste(QStringLiteral("liberarViagem"));
        // The filled-in path is /rotas/1/liberacao/2/1, for which this test registers no reply, so
        // the operation fails. The longer name comes first here, the opposite order to the test of
        // path parameters.
        op.parametrosCaminho = {{QStringLiteral(":idRoute"), QStringLiteral("1")}, {QStringLiteral(":id"), QStringLiteral("2")}};
        return f->executaOperacaoRest(op);
    };
    f->btnCorrigeClick(nullptr);
    // the abort's message unchanged, in black, and the row under the upper-cased resource name
    EXPECT_EQ(f->linhas().last(), QStringLiteral("Operação interrompida"));
    EXPECT_EQ(f->vJsonRetorno, QStringLiteral("Operação interrompida"));
    // The inner join also requires the failure row to carry the id of an existing resource; a row
    // without one would vanish from the result and the comparison would fail.
    EXPECT_EQ(linhas("SELECT L.IDENTIFICADOR, L.SITUACAO, R.NOME_RECURSO, L.JSON_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG L"
                     "  JOIN KAVRO_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO"
                     " WHERE L.ID_INTEGRACAO_LOG = (SELECT MAX(ID_INTEGRACAO_LOG) FROM KAVRO_MAT.INTEGRACAO_LOG)"),
              QStringList{"Confirmação Pendente INCLUSÃO|Integração Pendente (Cliente)|liberarViagem|Operação interrompida"});
}

// Each row combines a company, a status and a button with the exact list of operations expected.
// The operations only answer, so a row shows the decisions of the handler alone: which calls, in
// which order, with which resource, and where it stops after a false answer.
TEST_P(MonitoramentoViagensDb, DispatchOrderOfEachLayoutAndAction)
{
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"t\"}");
    respondeLogin(QStringLiteral("/token"), 200, "{\"access_token\":\"r\"}");
    // A value in CODIGO_ENTREGADOR is what makes the Trafegus send look for an assistant; it is
    // removed again further down to show the other branch.
    exec("UPDATE KAVRO_VEN.ROMANEIO SET CODIGO_ENTREGADOR = 12 WHERE SEQUENCIAL_ROMANEIO = 9062");
    using Botao = void (FormularioMonitoramentoGravado::*)(QObject*);
    // The handlers are held as member pointers so that the table can name the button. A pointer to
    // a member inherited from the form's class converts to one of the derived class without a
    // cast.
    const Botao envia = &FormularioMonitoramentoGravado::btn_EnviaClick, resolve = &FormularioMonitoramentoGravado::btnCorrigeClick,
                cancela = &FormularioMonitoramentoGravado::btnCancelaClick;
    const struct {
        int empresa;
        const char* status;
        Botao botao;
        const char* falso;   // an operation that answers false
        QStringList passos;
    } casos[] = {
        {61, "", envia, "", {"ConfirmarCarregamento(confirmarCarregamento)", "LiberarViagem(consultarliberacaoViagem)"}},
        {61, "", envia, "ConfirmarCarregamento", {"ConfirmarCarregamento(confirmarCarregamento)"}},
        {61, "1", resolve, "", {"LiberarViagem(liberarViagem)"}},
        {61, "2", resolve, "", {"ConsultarLiberacaoViagem(consultaliberacaoViagem)"}},
        {61, "3", cancela, "", {"ReverterLiberacaoViagem(reverterliberacaoViagem)"}},
        {62, "", envia, "",
         {"BuscarVeiculoTrafegus(BuscarVeiculo)", "BuscarMotorista(BuscarMotorista)", "BuscarAjudante(BuscarAjudante)",
          "BuscarTransportador(BuscarTransportador)", "InserirViagem(InserirViagem)", "AtualizarViagem(AtualizarViagem)"}},
        {62, "", envia, "InserirViagem",
         {"BuscarVeiculoTrafegus(BuscarVeiculo)", "BuscarMotorista(BuscarMotorista)", "BuscarAjudante(BuscarAjudante)",
          "BuscarTransportador(BuscarTransportador)", "InserirViagem(InserirViagem)"}},
        {62, "1", resolve, "", {"AtualizarViagem(AtualizarViagem)"}},
        {62, "", cancela, "", {}},
        {62, "2", cancela, "", {"CancelarViagem(cancelarViagem)"}},
        {63, "", envia, "",
         {"localizarViagemFaturadaIdentificador(localizarViagemFaturadaIdentificador)", "enviarViagemFaturada(enviarViagemFaturada)",
          "localizarEntrega(localizarEntrega)", "enviarEntrega(enviarEntregas)"}},
        {63, "", cancela, "", {"cancelarViagemFaturada(cancelarViagemFaturada)"}},
        {64, "", envia, "", {"btnApisulEnviaClick"}},
        {64, "", resolve, "", {"btnApisulBuscaClick"}},
        {64, "", cancela, "", {"btnApisulCancelaClick"}},
    };
    for (const auto& c : casos) {
        status(c.empresa, QLatin1String(c.status));
        auto f = formulario(c.empresa);
        // An empty name means that no operation fails; testing the first character avoids adding
        // an entry under an empty key.
        if (*c.falso)
            f->respostas[QLatin1String(c.falso)] = false;
        // Set to true beforehand so that the handler has to clear it; a send that never touched
        // the flag would otherwise pass as not accepted.
        f->vViagemFaturada = true;
        (f.get()->*c.botao)(nullptr);
        EXPECT_EQ(f->passos, c.passos) << c.empresa << ' ' << c.status << ' ' << f->linhas().join(" / ").toStdString();
        // the accepted send: PathFind's release sent, Ravex's walk through its invoices without an error
        if (c.botao == envia) {
            // PathFind is accepted only when the row has no failing operation, and Ravex in its
            // single send. For Trafegus and ApisulLog the flag must end false even though the
            // operations all answered true.
            EXPECT_EQ(f->vViagemFaturada, (c.empresa == 61 && !*c.falso) || c.empresa == 63) << c.empresa;
        }
    }
    // a Trafegus shipment without assistants skips BuscarAjudante
    exec("UPDATE KAVRO_VEN.ROMANEIO SET CODIGO_ENTREGADOR = NULL WHERE SEQUENCIAL_ROMANEIO = 9062");
    status(62, QString());
    auto t = formulario(62);
    // The same shipment and status as in the full Trafegus row, with only the assistant's code
    // removed, so the absent step can have no other cause.
    t->btn_EnviaClick(nullptr);
    EXPECT_FALSE(t->passos.join(',').contains(QStringLiteral("BuscarAjudante")));

    // "Cancela" answered no does nothing
    dialogos_.answer(ui::Button::No);
    // The loop above left requests on the server; clearing them lets the check below show that a
    // refused confirmation does not even log in.
    servidor().limpaPedidos();
    // With status 3 a confirmed cancellation would call ReverterLiberacaoViagem, as the table
    // shows, so the empty list is due to the answer No and not to the status.
    status(61, QStringLiteral("3"));
    auto p = formulario(61);
    p->btnCancelaClick(nullptr);
    EXPECT_TRUE(p->passos.isEmpty());
    EXPECT_TRUE(p->linhas().isEmpty());
    EXPECT_TRUE(servidor().pedidos().empty());
    EXPECT_EQ(dialogos_.shown().back().text, QStringLiteral("Atenção! Confirma o cancelamento?!"));

    // the route planner's return and cancellation
    auto x = formulario(63);
    // Both handlers run on the same form, each adding its single operation, so finishing the first
    // must leave the form ready for the next.
    x->btnProcessaRetornoClick(nullptr);
    x->btnCancelaRotaClick(nullptr);
    EXPECT_EQ(x->passos, (QStringList{"obterRotas(obterRotas)", "cancelarRota(cancelarRota)"}));
}

// Replaces the SQL of the form's queries with constant rows, so the walk can be tested without
// deliveries or invoices in the database. In each list one record has a null monitoring id and has
// to be sent, and another has an id and must only be reported.
TEST_P(MonitoramentoViagensDb, RavexSendWalksDeliveriesInvoicesAndItems)
{
    respondeLogin(QStringLiteral("/token"), 200, "{\"access_token\":\"r\"}");
    auto f = formulario(63);
    // A trip that already has a monitoring id: enviarViagemFaturada must then be absent from the
    // list of steps, while the search for the trip is still made.
    f->Q_ViagemFaturada.sql() = QStringList{"SELECT 5 id_monitoramento FROM DUAL"};
    f->Q_Entregas.sql() = QStringList{"SELECT 11 sequencial_pedido, NULL id_entrega_monitoramento FROM DUAL",
                                      "UNION ALL SELECT 12, 40 FROM DUAL"};
    f->Q_NotasFiscais.sql() = QStringList{"SELECT 21 id_nota_fiscal, '100' numero, '1' serie, NULL id_monitoramento_nota FROM DUAL",
                                          "UNION ALL SELECT 22, '101', '1', 7 FROM DUAL"};
    f->Q_ItensNotasFiscais.sql() = QStringList{"SELECT 31 id_item_nota, NULL id_integracao_monitoramento FROM DUAL",
                                               "UNION ALL SELECT 32, 4 FROM DUAL"};
    f->btn_EnviaClick(nullptr);
    // The three sending operations appear once each, although every list has two records: 11, 21
    // and 31 are sent, while 12, 22 and 32 already have an id.
    EXPECT_EQ(f->passos, (QStringList{"localizarViagemFaturadaIdentificador(localizarViagemFaturadaIdentificador)",
                                      "localizarEntrega(localizarEntrega)", "enviarEntrega(enviarEntregas)",
                                      "localizarEntrega(localizarEntrega)", "enviarNotasFiscais(enviarNotasFiscais)",
                                      "enviarItensNotasFiscais(enviarItensNotasFiscais)"}));
    const QStringList l = f->linhas();
    // These lines are looked up one by one, so their order is not fixed by this test; only the
    // closing line is checked by position.
    for (const char* esperada : {"Viagem já está integrado com Ravex", "Entrega do pedido: 11",
                                 "Entrega do pedido: 12 já está integrado com Ravex", "Nota Fiscal Documento: 100 Série: 1",
                                 "Nota Fiscal Documento: 101 Série: 1 já está integrado com Ravex", "Item Nota Fiscal: 31",
                                 "Item Nota Fiscal: 32 já está integrado com Ravex"})
        EXPECT_TRUE(l.contains(QString::fromUtf8(esperada))) << esperada;
    EXPECT_EQ(l.last(), QStringLiteral("Notas Fiscal Concluída"));
}

// The orders to send are taken from the list in CLAUSULA_IN. The first form runs with that list
// empty and must stop after the login without an error; the second has one order in it.
TEST_P(MonitoramentoViagensDb, OrdersSentToRavexGetTheirIntegrationRow)
{
    respondeLogin(QStringLiteral("/token"), 200, "{\"access_token\":\"r\"}");
    // nothing listed: nothing after the login
    auto vazio = formulario(63);
    vazio->btnEnviaPedidosClick(nullptr);
    EXPECT_TRUE(vazio->passos.isEmpty());
    EXPECT_EQ(vazio->actionButton, QStringLiteral("Envia Pedido"));

    exec("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 96301)");
    // A row of another order that is already there. The check at the end filters by order 96301,
    // so it can be satisfied only by a row that the form itself wrote.
    exec("INSERT INTO KAVRO_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO)"
         " VALUES (900, 96201, 'F', 'P')");
    auto f = formulario(63);
    // One order item whose product and item both lack a Ravex id, so both have to be sent. With an
    // id in either column the matching step would not be expected.
    f->Q_ItemPedido.sql() = QStringList{"SELECT 77 sequencial_produto, NULL prod_integracao_ravex, 88 sequencial_item_pedido,",
                                        "       NULL item_integracao_ravex, 1 total_registro FROM DUAL"};
    f->btnEnviaPedidosClick(nullptr);
    EXPECT_EQ(f->passos, (QStringList{"enviarProdutos(enviarProdutos)", "enviarItensPedido(enviarItensPedido)"}));
    // The new row takes situation E and has the text API where a file name would stand, which
    // marks it as sent through the API.
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO FROM KAVRO_VEN.PEDIDO_INTEGRACAO"
                     " WHERE SEQUENCIAL_PEDIDO = 96301"),
              QStringList{"96301|F|E|API"});
    EXPECT_TRUE(f->linhas().contains(QStringLiteral("Pedido 96301 integrado com sucesso...")));
    // Each run over the orders closes with a separator of 36 dots, after the line that reports the
    // order as integrated.
    EXPECT_EQ(f->linhas().last(), QString(36, QLatin1Char('.')));
}

// The buttons are pressed from inside a running operation, as can happen when events are handled
// during a wait. If the inner press were accepted, the hook would call itself again without end.
TEST_P(MonitoramentoViagensDb, APressWhileAnActionRunsIsIgnored)
{
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"t\"}");
    auto f = formulario(61);
    f->ganchos["ConfirmarCarregamento"] = [&f](const QString&) {
        f->btn_EnviaClick(nullptr);
        f->btnCorrigeClick(nullptr);
        return true;
    };
    f->btn_EnviaClick(nullptr);
    // The outer action goes on undisturbed once the hook returns true, and neither inner press has
    // added a step or interrupted the sequence.
    EXPECT_EQ(f->passos, (QStringList{"ConfirmarCarregamento(confirmarCarregamento)", "LiberarViagem(consultarliberacaoViagem)"}));
    // after it, the next press runs (and starts from a cleared record)
    f->ganchos.clear();
    status(61, QStringLiteral("1"));
    // Imitates an error left over from an earlier action; the press must start clean and still
    // reach its operation.
    f->vErro = true;
    f->btnCorrigeClick(nullptr);
    EXPECT_EQ(f->passos.last(), QStringLiteral("LiberarViagem(liberarViagem)"));
}

// Covers the route planner's checks, above all how the record of an unknown vehicle behaves under
// three transaction states: none open, one opened by the caller, and the one opened by the route
// import itself.
TEST_P(MonitoramentoViagensDb, VehicleByPlateAndOrderChecks)
{
    auto f = formulario(63);
    // Spaces and hyphens are ignored in the comparison, so both spellings find vehicle 501. It
    // belongs to company 61 while 63 is asked for, so the lookup is not limited to the company's
    // own vehicles.
    EXPECT_EQ(f->BuscaVeiculoPlaca(QStringLiteral(" ABC 1D23 "), 63, 9063), 501);
    EXPECT_EQ(f->BuscaVeiculoPlaca(QStringLiteral("ABC-1D23"), 63, 9063), 501);
    const QString contagem = QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS");
    // an inactive vehicle is none: the row, the line and the silent abort
    EXPECT_THROW(f->BuscaVeiculoPlaca(QStringLiteral("XYZ9K88"), 63, 9063), Abort);
    // The order is stored as 0 because the lookup knows only the plate, the company and the
    // shipment.
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_ROMANEIO, DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, PLACA"
                     "  FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS"),
              QStringList{"9063|Veículo não cadastrado.|63|0|XYZ9K88"});
    EXPECT_EQ(f->linhas().last(), QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"));

    // inside a caller's transaction: nothing of the caller is committed, the row is kept at its end
    {
        // The caller changes an order and then rolls back. The change must disappear, yet the
        // record of the unknown vehicle must remain, so the form may neither commit the caller's
        // work nor let its own row depend on it.
        db::Transaction chamador(db());
        exec("UPDATE KAVRO_VEN.PEDIDO SET SITUACAO = 'X' WHERE SEQUENCIAL_PEDIDO = 96301");
        EXPECT_THROW(f->BuscaVeiculoPlaca(QStringLiteral("NAO0000"), 63, 9063), Abort);
        // The transaction must still be open after the abort; if the form had ended it, the
        // rollback below would come too late for the order.
        EXPECT_TRUE(db().inTransaction());
        chamador.rollback();
    }
    EXPECT_EQ(linhas("SELECT SITUACAO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 96301"), QStringList{"A"});
    EXPECT_EQ(linhas(contagem), QStringList{"2"});

    // inside the route import's own: its work is committed with the row
    f->abreTransacaoRotas();
    // The opposite rule to the one above: in the import's own transaction the abort commits what
    // was done so far, so the order keeps 'Y' and the later desfazTransacaoRotas no longer has it
    // to undo.
    exec("UPDATE KAVRO_VEN.PEDIDO SET SITUACAO = 'Y' WHERE SEQUENCIAL_PEDIDO = 96301");
    EXPECT_THROW(f->BuscaVeiculoPlaca(QStringLiteral("NAO0001"), 63, 9063), Abort);
    f->desfazTransacaoRotas();
    EXPECT_EQ(linhas("SELECT SITUACAO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 96301"), QStringList{"Y"});
    EXPECT_EQ(linhas(contagem), QStringList{"3"});

    // A cancelled order that is on no shipment, the counterpart of 96301, which is active and tied
    // to shipment 9063.
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO) VALUES (96302, 63, 'C')");
    // In these checks true means that the order has to be left out. Order 96301 belongs to company
    // 63, so asking for 61 reports it and asking for 63 does not.
    EXPECT_TRUE(f->PedidoForaEmpresa(96301, 61, 9063));
    EXPECT_FALSE(f->PedidoForaEmpresa(96301, 63, 9063));
    // True even though the order is tied to the very shipment that is asked about: having any
    // shipment is enough.
    EXPECT_TRUE(f->PedidoVinculadoRomaneio(96301, 63, 9063));
    EXPECT_FALSE(f->PedidoVinculadoRomaneio(96302, 63, 9063));
    EXPECT_TRUE(f->PedidoCancelado(96302, 63, 9063));
    EXPECT_FALSE(f->PedidoCancelado(96301, 63, 9063));
    // Only the three checks that returned true write a line. A line from one that returned false
    // would fall among these and break the comparison.
    EXPECT_EQ(f->linhas().mid(f->linhas().size() - 3),
              (QStringList{"Pedido não é da empresa corrente", "Pedido já está vinculado a um romaneio",
                           "O Pedido 96302 está cancelado e não será vinculado ao Romaneio 9063"}));

    // The hook of the SOAP call copies the envelope it is given into the request memo, and this
    // can be tested without making a call.
    f->HTTPRIOBeforeExecute(QStringLiteral("InsereSMP"), "<soap:Envelope/>");
    EXPECT_EQ(f->mmRequest->toPlainText(), QStringLiteral("<soap:Envelope/>"));
}

// Uses the real form with none of its operations replaced, created through the installed factory
// in the way the managers do. The whole send runs twice against the fake server, once with the
// form's own memo and once with a log handed in from outside.
TEST_P(MonitoramentoViagensDb, TheManagersDriveTheFormUnseen)
{
    // The installation lasts as long as this object, so the factory is withdrawn at the end of the
    // test and later tests start without one.
    MonitoramentoViagensInstalado instalado([](QWidget* owner) -> std::unique_ptr<IF_IntegracaoMonitoramentoViagens> {
        return std::make_unique<TF_IntegracaoMonitoramentoViagens>(owner);
    });
    respondeLogin(QStringLiteral("/login"), 200, "{\"token\":\"t\"}");
    respondeLogin(QStringLiteral("/carregamento"), 200, "{}");
    // The release step of Envia looks up this resource name. The marker in its path is filled with
    // the route id of the shipment's order, 7001, which gives the path registered on the next
    // line.
    recurso(6110, 61, "consultarliberacaoViagem", "/liberacao/:idRoute");
    respondeLogin(QStringLiteral("/liberacao/7001"), 202, "{}");
    // One list serves both runs, which shows that the choice of destination does not alter the
    // lines or their order.
    const QStringList linhasEnvio{"Executando Autenticação", "Integração Monitoramento de Viagens..", "Enviando Carregamento dos Pedidos",
                                  "Carregamento de Pedidos confirmado", "Enviando Liberação de Viagem",
                                  "Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi Liberada pelo "
                                  "sistema de monitoramento"};
    // The log is assigned before FormShow so that it is in place before the first line is written.
    // Text and flag are copied into the pair before the form is destroyed on return, as neither
    // can be read from it afterwards.
    auto envia = [](int empresa, ui::Progress progresso = {}) {
        std::unique_ptr<IF_IntegracaoMonitoramentoViagens> f = criaMonitoramentoViagens();
        EXPECT_EQ(F_IntegracaoMonitoramentoViagens, f.get());
        f->progresso = progresso;
        f->vCodigoEmpresa = empresa;
        f->vSequencialRomaneio = 9000 + empresa;
        f->FormShow(nullptr);
        f->btn_EnviaClick(nullptr);
        return std::make_pair(f->textoRetorno(), f->vViagemFaturada);
    };
    const auto [texto, aceita] = envia(61);
    EXPECT_EQ(texto, linhasEnvio.join('\n'));
    EXPECT_TRUE(aceita);
    // The global pointer follows the form's life: it was equal to the form inside the lambda and
    // is null again once the form is gone.
    EXPECT_EQ(F_IntegracaoMonitoramentoViagens, nullptr);

    // handed a manager's log: the lines go there with their colours, and the form's text stays empty
    ui::RecordingProgress gerenciador;
    // Puts the shipment back to not sent, whatever the first run left in its status, because Envia
    // passes validation for this company in that state.
    status(61, QString());
    const auto [vazio, aceita2] = envia(61, gerenciador);
    EXPECT_TRUE(vazio.isEmpty());
    EXPECT_TRUE(aceita2);
    EXPECT_EQ(gerenciador.texts(), linhasEnvio);
    std::vector<QColor> cores;
    for (const ui::RecordingProgress::Line& l : gerenciador.lines)
        cores.push_back(l.color);
    const QColor preta = corPretaMonitoramento();
    // One colour a line, in the order of linhasEnvio: green marks the confirmed loading, the
    // highlight colour the closing hint to use Resolve, and the rest are black.
    EXPECT_EQ(cores, (std::vector<QColor>{preta, preta, preta, corVerdeMonitoramento(), preta, corDestaqueMonitoramento()}));
}

// Bodies written with TEST_P run only for a suite that has been instantiated, so without this line
// the tests above would compile but not run.
KAVRO_DB_TEST_SUITE(MonitoramentoViagensDb);

// What a manager's test sees of the fake: one form a shipment, its calls, the answer it was given.
TEST(MonitoramentoViagensFalso, RecordsEachShipmentAndAnswersTheGivenResult)
{
    // With no factory installed the function returns null instead of failing, and this also shows
    // that no earlier test left one behind.
    EXPECT_EQ(criaMonitoramentoViagens(), nullptr);
    // Creating the fake installs its factory, so the calls inside the loop get a form without
    // further set-up.
    test::FakeMonitoramentoViagens falso;
    falso.responde(QStringLiteral("Viagem enviada"), true);
    // Two shipments, each with a form of its own that is destroyed at the end of its turn. What
    // the fake recorded must outlive them, because it is read after the loop.
    for (double romaneio : {10.0, 11.0}) {
        auto f = criaMonitoramentoViagens();
        ASSERT_TRUE(f);
        f->vCodigoEmpresa = 3;
        f->vSequencialRomaneio = romaneio;
        f->FormShow(nullptr);
        f->btn_EnviaClick(nullptr);
        EXPECT_TRUE(f->vViagemFaturada);
        EXPECT_EQ(f->textoRetorno(), QStringLiteral("Viagem enviada"));
    }
    ASSERT_EQ(falso.formularios().size(), 2u);
    EXPECT_EQ(falso.formularios().back().sequencialRomaneio, 11.0);
    // The calls are kept for each form separately, so the second record has just its own two and
    // not those of the first shipment.
    EXPECT_EQ(falso.formularios().back().chamadas, (QStringList{"FormShow", "btn_EnviaClick"}));
    EXPECT_EQ(F_IntegracaoMonitoramentoViagens, nullptr);
}

} // namespace
