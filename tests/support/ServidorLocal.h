#pragma once
// The server under the fakes of the outside services, on cpp-httplib (for the fakes' own sources):
// plain HTTP, or HTTPS with a self-signed certificate for 127.0.0.1 made at start, its PEM written to
// `arquivoCertificado` (which the caller removes).
#include <QString>
#include <httplib.h>
#include <memory>

namespace kavro::test {

std::unique_ptr<httplib::Server> criaServidorLocal(bool tls, QString& arquivoCertificado);

} // namespace kavro::test
