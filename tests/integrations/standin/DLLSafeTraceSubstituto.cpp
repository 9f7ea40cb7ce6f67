// envioXML of the stand-in library: the document posted to the address as text/xml in Windows-1252,
// the user and password as Basic credentials; the reply's body is the answer, a transport failure
// answers "FALHA" and its text.
#include "integrations/DLLSafeTrace.h"
#include "platform/http/HttpClient.h"

#include <string>

extern "C" __attribute__((visibility("default"))) const char* envioXML(const char* endereco, const char* documento,
                                                                      const char* usuario, const char* senha)
{
    thread_local std::string resposta;
    try {
        kavro::http::Request r;
        r.method = "POST";
        r.url = QString::fromLatin1(endereco);
        r.body = QByteArray(documento);
        r.headers.append(kavro::http::Header("Content-Type", "text/xml; charset=windows-1252"));
        r.user = QString::fromLatin1(usuario);
        r.password = QString::fromLatin1(senha);
        r.timeoutMs = 10000;
        resposta = kavro::http::send(r).body.toStdString();
    } catch (const std::exception& e) {
        resposta = std::string("FALHA ") + e.what();
    }
    return resposta.c_str();
}
