#pragma once
// The DANFE of the NF-e loaded in an import form: the fiscal-document service renders it and answers
// the address of the PDF, which is downloaded anew into the library's private temporary folder and
// opened by the desktop. Only an http or https address is followed, and only a PDF is opened: a failed
// request or download, or a body that is not a PDF, raises and opens nothing.
#include <QString>
#include <functional>

namespace kavro::xmlimport {

struct ServicoDanfe {
    // The service's base address; empty until the workspace ran its service connection.
    QString servidor;
    // A GET of the configured service client: the reply body; raises on a failed call.
    std::function<QString(const QString& url)> obtem;
};

// The service as the workspace set it up, or else prepared from the company's fiscal-document
// parameters (their first missing one raised).
ServicoDanfe servicoDanfeDaEmpresa(double codigoEmpresa);

// "/ManagerAPIWeb/nfe/imprime?ChaveNota=" + key + "&Url=1", the key encoded.
QString enderecoImpressaoDanfe(const QString& servidor, const QString& chave);

// Asks for the DANFE of `chave`, downloads it to "<private temporary folder><chave>.pdf" and hands that
// file to `abre` (the desktop's opener when empty). Returns the file.
QString mostraDanfe(const QString& chave, const ServicoDanfe& servico, const std::function<bool(const QString&)>& abre = {});

} // namespace kavro::xmlimport
