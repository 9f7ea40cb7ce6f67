#pragma once
// A local server on 127.0.0.1 whose replies are made as they are sent, never held whole: large
// bodies, gzip bombs and echoing error pages for the tests of the replies' bound.
//   GET /fluxo?bytes=N[&tamanho=1]   N bytes of "x" (chunked; with tamanho=1 a Content-Length too)
//   GET /bomba?bytes=N               a gzip body (Content-Encoding: gzip) inflating to N zero bytes
//   any /eco                         status 500, a text page of `bytesEco` bytes that repeats the
//                                    request's Cookie and Authorization headers
#include <QString>
#include <memory>

namespace kavro::test {

class FakeRespostaGrande {
public:
    FakeRespostaGrande();
    ~FakeRespostaGrande();
    FakeRespostaGrande(const FakeRespostaGrande&) = delete;
    FakeRespostaGrande& operator=(const FakeRespostaGrande&) = delete;

    QString url() const;   // "http://127.0.0.1:<port>"
    qint64 bytesEco = 5 * 1024 * 1024;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace kavro::test
