#pragma once
// A fake of the PlugBoleto slip-registration service on 127.0.0.1 over TLS (its certificate and key
// made in memory for 127.0.0.1): one server plays the registration API and the print service. Each
// route answers what the test scripts (by default: every slip registered with a new id "PB-<n>",
// known to the situation query in "EMITIDO", a PDF request answered with the protocol "PROTO-1",
// whose download is a small PDF, and every discard accepted) and every request is recorded.
#include "FakeHttpServer.h"

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace kavro::test {

class ScopedSettings;

class FakePlugBoleto {
public:
    using Rota = FakeHttpServer::Rota;

    FakePlugBoleto();
    FakePlugBoleto(const FakePlugBoleto&) = delete;
    FakePlugBoleto& operator=(const FakePlugBoleto&) = delete;

    static constexpr const char* kToken = "TOKEN-SH-SEGREDO-7731";
    static constexpr const char* kCnpjPadrao = "99888777000166";
    static constexpr const char* kCaminhoInclusao = "/api/v1/boletos/lote";
    static constexpr const char* kCaminhoConsulta = "/api/v1/boletos";
    static constexpr const char* kCaminhoDescarte = "/api/v1/boletos/descarta/lote";
    static constexpr const char* kCaminhoImpressao = "/api/v1/boletos/impressao/lote";
    static constexpr const char* kCaminhoProtocolo = "/api/v1/boletos/impressao/lote/";

    QString url() const { return servidor_.url(); }
    QString arquivoCertificado() const { return servidor_.arquivoCertificado(); }

    // Points the four base addresses at this server, the token and default tax id at the constants
    // above, and the trusted authorities at this server's certificate.
    void configura(ScopedSettings& settings) const;

    // The answers, replaceable by the test before it calls.
    Rota inclusao;
    Rota consulta;
    Rota impressao;
    Rota descarte;
    // The download of a protocol's PDF.
    void protocolo(const QString& protocolo, Rota rota);

    std::vector<PedidoHttp> pedidos() const { return servidor_.pedidos(); }
    // The requests of one method and path.
    std::vector<PedidoHttp> pedidos(const QByteArray& metodo, const QString& caminho) const;
    void limpaPedidos() { servidor_.limpaPedidos(); }

    // A JSON reply of status 200.
    static RespostaHttp json(const QByteArray& corpo, int status = 200);
    // The default PDF of a protocol.
    static QByteArray pdfPadrao();

private:
    FakeHttpServer servidor_;
    std::atomic<int> ids_{0};
};

} // namespace kavro::test
