#pragma once
// A local HTTP server for the fakes of the outside services: listens on 127.0.0.1 on a free port while
// it lives, answers each request through the route of its method and path (404 without one), records
// every request, and gives up on a silent client after a few seconds. Made with Tls::Sim it speaks
// HTTPS with a self-signed certificate for 127.0.0.1 made at start (its PEM in arquivoCertificado()).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kavro::test {

struct PedidoHttp {
    QByteArray metodo;
    QString caminho;
    QString alvo;                                // the request target as sent (path and query)
    QMap<QString, QString> consulta;            // query parameters
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    QByteArray corpo;
    QString usuario;                             // Basic authentication
    QString senha;

    QByteArray cabecalho(const QByteArray& nome) const;
    // The body read as an url-encoded form.
    QMap<QString, QString> formulario() const;
};

struct RespostaHttp {
    int status = 200;
    QByteArray corpo;
    QByteArray tipo = "text/plain; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> cabecalhos;   // extra headers (Location, ...)
};

// A reply of a fake JSON service.
inline RespostaHttp respostaJson(int status, const QByteArray& corpo)
{
    RespostaHttp r;
    r.status = status;
    r.corpo = corpo;
    r.tipo = "application/json";
    return r;
}

class FakeHttpServer {
public:
    using Rota = std::function<RespostaHttp(const PedidoHttp&)>;

    enum class Tls { Nao, Sim };
    explicit FakeHttpServer(Tls tls = Tls::Nao);
    virtual ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // "http://127.0.0.1:<port>" ("https://" with Tls::Sim)
    QString url() const;
    // The PEM file of the self-signed certificate (Tls::Sim); empty otherwise.
    QString arquivoCertificado() const;
    int porta() const;
    void rota(const QByteArray& metodo, const QString& caminho, Rota rota);
    // The route registered for that method and path (empty when none), so a later route can wrap it.
    Rota rotaRegistrada(const QByteArray& metodo, const QString& caminho) const;
    std::vector<PedidoHttp> pedidos() const;
    void limpaPedidos();

    // An address where nothing listens (a refused connection).
    static QString enderecoSemServidor();
    // The next reply to that path is made by its route (the request processed and recorded) and then
    // dropped: the connection closes before the body arrives.
    void derrubaProximaResposta(const QString& caminho);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace kavro::test
