#pragma once
// A local server on 127.0.0.1 whose replies are made as they are sent, never held whole: large
// bodies, gzip bombs and echoing error pages for the tests of the replies' bound.
//   GET /fluxo?bytes=N[&tamanho=1][&binario=1]
//                                    N bytes of "x" (chunked; with tamanho=1 a Content-Length too), as
//                                    text/plain, which the server compresses for a client that accepts
//                                    it, or (binario=1) application/octet-stream, sent as it is
//   GET /bomba?bytes=N               a gzip body (Content-Encoding: gzip) inflating to N zero bytes
//   any /eco                         status 500, a text page of `bytesEco` bytes that repeats what the
//                                    request carried: its target, every header and its body (sent
//                                    with its length, never compressed)
// The scenario EcoExcecao answers the same page with status 200 after "EXCEPTION|EspdManEcoException|",
// as the fiscal-document service and the SAT manager report an error; Pagina answers the page given to
// respondePagina as it is (a reply a test wrote byte by byte).
// Every other path, with any method, answers the scenario set by `responde` (404 while none is), so
// that a client's own call, to its own path, meets it.
#include "FakeHttpServer.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kavro::test {

class FakeRespostaGrande {
public:
    enum class Cenario { Nenhum, Fluxo, FluxoComTamanho, Bomba, Eco, EcoExcecao, Pagina };

    explicit FakeRespostaGrande(FakeHttpServer::Tls tls = FakeHttpServer::Tls::Nao);
    ~FakeRespostaGrande();
    FakeRespostaGrande(const FakeRespostaGrande&) = delete;
    FakeRespostaGrande& operator=(const FakeRespostaGrande&) = delete;

    QString url() const;   // "http://127.0.0.1:<port>" ("https://" with Tls::Sim)
    int porta() const;
    QString arquivoCertificado() const;   // the PEM of its certificate (Tls::Sim); empty otherwise
    qint64 bytesEco = 5 * 1024 * 1024;

    // The reply of every other path: `bytes` of "x" (chunked, or with its Content-Length), a gzip
    // body inflating to `bytes` zeros, or the echoing error page (with the status `bytes`, 500 when 0).
    void responde(Cenario cenario, qint64 bytes = 0);
    // Every other path answers `corpo` with `status` and `tipo` as its Content-Type (none when empty).
    void respondePagina(int status, const QByteArray& corpo, const QByteArray& tipo);
    // The bodies of "x" handed to the connection to their last byte, and the requests echoed, since the
    // server started.
    int corposCompletos() const;
    int ecos() const;
    // What the last echoed request carried (its target, headers and body, as the page repeats them).
    QByteArray ultimoEco() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace kavro::test
