/*
 * Stands in for trip monitoring at two levels: objects made by an installed factory, and a SOAP
 * service reached over HTTP. Each object from the factory writes its calls into the Estado it
 * shares with FakeIntegracaoMonitoramento, so the test can read them after that object is gone.
 * The SOAP side keeps one current mode in Impl; the setters switch it under a mutex, and the route
 * records the request before answering in that mode.
 */
#include "FakeIntegracaoMonitoramento.h"

#include "FakeHttpServer.h"

#include <QThread>
#include <mutex>

namespace kavro::test {

namespace {

class EnvioFalsoMonitoramento : public integrations::IIntegracaoMonitoramento {
public:
    explicit EnvioFalsoMonitoramento(std::shared_ptr<FakeIntegracaoMonitoramento::Estado> estado) : estado_(std::move(estado)) {}

    void enviarViagemMonitoramento(QString& XMLEnvio, QString& XMLRetorno, int& Codigo, double CodigoEmpresa, double SequencialRomaneio,
                                   bool Atualizar, QString& Mensagem) override
    {
        FakeIntegracaoMonitoramento::Chamada c;
        c.codigoEmpresa = CodigoEmpresa;
        c.sequencialRomaneio = SequencialRomaneio;
        c.atualizar = Atualizar;
        // Recorded before responde can throw, so a failed send still shows in chamadas.
        estado_->chamadas.push_back(c);
        XMLEnvio.clear();
        XMLRetorno.clear();
        responde(Codigo, Mensagem);
    }

    void cancelarViagemMonitoramento(int IdViagem, const QString& Identificador, const QString& Cnpj, double CodigoEmpresa,
                                     QString& XMLRetorno, int& Codigo, bool Atualizar, QString& Mensagem) override
    {
        // sequencialRomaneio stays 0 here, as idViagem does for a send; cancelamento tells the two
        // apart.
        FakeIntegracaoMonitoramento::Chamada c;
        c.cancelamento = true;
        c.codigoEmpresa = CodigoEmpresa;
        c.idViagem = IdViagem;
        c.identificador = Identificador;
        c.cnpj = Cnpj;
        c.atualizar = Atualizar;
        estado_->chamadas.push_back(c);
        XMLRetorno.clear();
        responde(Codigo, Mensagem);
    }

private:
    void responde(int& Codigo, QString& Mensagem)
    {
        // The code is already -1 when the failure is thrown, so a caller that catches it does not
        // see an earlier result; Mensagem is then left as it came.
        Codigo = -1;
        if (!estado_->falha.isEmpty())
            throw Error(estado_->falha);
        Codigo = estado_->codigo;
        Mensagem = estado_->mensagem;
    }

    std::shared_ptr<FakeIntegracaoMonitoramento::Estado> estado_;
};

} // namespace

// The factory captures its own shared_ptr to the state, which must exist first: estado_ is
// declared before instalada_ and so is initialised before it.
FakeIntegracaoMonitoramento::FakeIntegracaoMonitoramento()
    : estado_(std::make_shared<Estado>()),
      instalada_(std::make_unique<integrations::IntegracaoMonitoramentoInstalada>(
          [estado = estado_] { return std::make_unique<EnvioFalsoMonitoramento>(estado); }))
{
}

FakeIntegracaoMonitoramento::~FakeIntegracaoMonitoramento() = default;

struct FakeServicoViagemSoap::Impl {
    FakeHttpServer servidor;
    mutable std::mutex trava;
    int id = 1;
    QString mensagem = QStringLiteral("Viagem importada");
    enum class Modo { Retorno, Falha, Http, Silencio } modo = Modo::Retorno;
    QString falha;
    int status = 200;
    QByteArray corpo;
    std::vector<Pedido> pedidos;

    RespostaHttp responde(const PedidoHttp& p)
    {
        std::unique_lock lock(trava);
        pedidos.push_back({p.cabecalho("SOAPAction"), p.corpo});
        RespostaHttp r;
        r.tipo = "text/xml; charset=utf-8";
        switch (modo) {
        case Modo::Silencio:
            // Released before the wait so that pedidos() and the setters are not held up for 1.5
            // seconds; afterwards an empty reply with status 200 goes back.
            lock.unlock();
            QThread::msleep(1500);
            return r;
        case Modo::Http:
            r.status = status;
            r.corpo = corpo;
            return r;
        case Modo::Falha:
            r.status = 500;
            // Escaping keeps the envelope well formed when the text holds characters such as < or
            // &.
            r.corpo = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                      "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>"
                + falha.toHtmlEscaped().toUtf8() + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
            return r;
        case Modo::Retorno:
            break;
        }
        // Only the first 4096 bytes are searched, and a request without an unprefixed
        // CancelarViagem tag there is answered as ImportarViagem.
        const QByteArray op = p.corpo.left(4096).contains("<CancelarViagem") ? "CancelarViagem" : "ImportarViagem";
        const QByteArray ns = servidor.url().toUtf8() + "/sivirafull/Service.asmx";
        // With the initial values an import yields an ImportarViagemResult holding Id 1, Mensagem
        // "Viagem importada" and the fixed Identificador 700.
        r.corpo = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""
                  " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body><"
            + op + "Response xmlns=\"" + ns + "\"><" + op + "Result><Id>" + QByteArray::number(id) + "</Id><Mensagem>"
            + mensagem.toHtmlEscaped().toUtf8() + "</Mensagem><Identificador>700</Identificador></" + op + "Result></" + op
            + "Response></soap:Body></soap:Envelope>";
        return r;
    }
};

FakeServicoViagemSoap::FakeServicoViagemSoap() : d_(std::make_unique<Impl>())
{
    d_->servidor.rota("POST", QStringLiteral("/sivirafull/Service.asmx"), [this](const PedidoHttp& p) { return d_->responde(p); });
}

FakeServicoViagemSoap::~FakeServicoViagemSoap() = default;

QString FakeServicoViagemSoap::endereco() const { return d_->servidor.url() + QStringLiteral("/sivirafull/Service.asmx"); }

void FakeServicoViagemSoap::responde(int id, const QString& mensagem)
{
    std::lock_guard lock(d_->trava);
    // Also ends an earlier fault, HTTP or silent mode, which otherwise stays in force for later
    // requests.
    d_->modo = Impl::Modo::Retorno;
    d_->id = id;
    d_->mensagem = mensagem;
}

void FakeServicoViagemSoap::respondeFalha(const QString& faultstring)
{
    std::lock_guard lock(d_->trava);
    d_->modo = Impl::Modo::Falha;
    d_->falha = faultstring;
}

void FakeServicoViagemSoap::respondeHttp(int status, const QByteArray& corpo)
{
    std::lock_guard lock(d_->trava);
    d_->modo = Impl::Modo::Http;
    d_->status = status;
    d_->corpo = corpo;
}

void FakeServicoViagemSoap::naoResponde()
{
    std::lock_guard lock(d_->trava);
    d_->modo = Impl::Modo::Silencio;
}

std::vector<FakeServicoViagemSoap::Pedido> FakeServicoViagemSoap::pedidos() const
{
    std::lock_guard lock(d_->trava);
    // Returns a copy made under the lock, so the caller's list does not change as requests arrive.
    return d_->pedidos;
}

} // namespace kavro::test
