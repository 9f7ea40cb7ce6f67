#pragma once
// The bad replies every client of an outside service meets, run against one client's own call (the
// fake answers them at whatever path the client asks):
//   - a reply just under the bound (chunked, and with its length declared) reaches the client whole;
//   - one just over it (both ways) and a gzip bomb end in the client's own error;
//   - a 5 MB error page that echoes the request (its cookie, token, password), with status 500 and
//     with 400, ends in the client's own error too; for a client of the "ManagerAPIWeb" services, also
//     the same page with status 200 as their "EXCEPTION|code|text" reply.
//   - a 5 KB error page (status 500) that repeats each secret in one of the forms of FormasEco.h, a
//     page a form; for a client of the "ManagerAPIWeb" services, also their "EXCEPTION" reply of
//     status 200 in UTF-16 (with its byte order mark and without), whose text the message shows masked.
// No message holds any of the call's secrets, in any of those forms; every failure's message is under 1,000 characters. The bounds
// (http/limite_resposta_mb and http/limite_download_mb) are set to 1 MB, and to 8 MB for the page, in
// the current settings file: the caller holds a settings file of its own (ScopedSettings).
#include "FakeRespostaGrande.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace kavro::test {

// What a client's call came to: its own failure, raised or answered as that client reports one.
struct DesfechoCliente {
    bool falhou = false;
    QString mensagem;
};

// Runs the call: the kavro::Error it raises (the HTTP layer's included), or no failure.
DesfechoCliente desfechoDe(const std::function<void()>& chamada);

struct ClienteExterno {
    const char* nome;
    // The client's call to its service at `base` ("http(s)://127.0.0.1:<port>", the fake's address).
    std::function<DesfechoCliente(const QString& base)> chama;
    QStringList segredos;           // what the request carries and no message may show (the page repeats one)
    bool nomeiaOTamanho = true;     // its message for a reply past the bound says the reply was too large
    bool excecaoStatus200 = false;  // it reads the "EXCEPTION" replies of status 200 as errors
};

// Each client through every bad reply above (gtest expectations, one trace a client and a case).
void verificaClientesExternos(FakeRespostaGrande& servidor, const std::vector<ClienteExterno>& clientes);

} // namespace kavro::test
