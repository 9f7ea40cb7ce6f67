/*
 * Passes one document to the Safe Trace shared library and returns its reply as text.
 * enviarDocumentoSafeTrace normalises the stored text's line ends and trims the credentials, then
 * chamarDLLSafeTrace loads the library, calls its export and unloads it. The folder is
 * process-wide state, set through definePastaDLLSafeTrace.
 */
#include "integrations/ChamadaDLLSafeTrace.h"

#include "integrations/DLLSafeTrace.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ScopeExit.h"
#include "platform/core/Windows1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace kavro::integrations {

namespace {

const QString kArquivoDLLSafeTrace = QStringLiteral("libDLLSafeTrace.so");

// A static inside a function is built on first use, so it does not depend on the order in which
// other files' globals are initialised.
QString& pastaDefinidaSafeTrace()
{
    static QString pasta;
    return pasta;
}

// dlerror also clears the pending message, so it is read once and kept before the test.
QString erroCarregadorSafeTrace()
{
    const char* erro = dlerror();
    return erro ? QString::fromLocal8Bit(erro) : QStringLiteral("erro desconhecido");
}

} // namespace

QString pastaDLLSafeTrace()
{
    return pastaDefinidaSafeTrace().isEmpty() ? QCoreApplication::applicationDirPath() : pastaDefinidaSafeTrace();
}

void definePastaDLLSafeTrace(const QString& pasta) { pastaDefinidaSafeTrace() = pasta; }

QByteArray paraWindows1252(const QString& texto) { return toWindows1252(texto); }

QString deWindows1252(const QByteArray& bytes) { return fromWindows1252(bytes); }

QString chamarDLLSafeTrace(const QString& endereco, const QString& documento, const QString& usuario, const QString& senha)
{
    const QString caminho = QDir(pastaDLLSafeTrace()).absoluteFilePath(kArquivoDLLSafeTrace);
    if (!QFileInfo(caminho).isFile())
        throw Error(QStringLiteral("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."));
    // Drops any message left by an earlier loader call, so the text reported belongs to this load.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here rather than during the call; RTLD_LOCAL keeps
    // the library's symbols out of later lookups.
    void* biblioteca = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca)
        throw Error(erroCarregadorSafeTrace());
    // Registered once the handle is known to be valid, so it runs on return and on each throw
    // below.
    const db::ScopeExit descarrega{[biblioteca] { dlclose(biblioteca); }};
    try {
        dlerror();
        auto envio = reinterpret_cast<EnvioXMLSafeTrace>(dlsym(biblioteca, "envioXML"));
        if (!envio)
            throw Error(erroCarregadorSafeTrace());
        // Held in named variables because the library receives bare pointers, which must stay
        // valid until the call returns.
        const QByteArray e = paraWindows1252(endereco), d = paraWindows1252(documento), u = paraWindows1252(usuario),
                         s = paraWindows1252(senha);
        const char* resposta = envio(e.constData(), d.constData(), u.constData(), s.constData());
        if (!resposta)
            throw Error(QStringLiteral("a biblioteca não deu resposta"));
        // The bytes are copied and converted while the library is still loaded; its pointer might
        // not outlive the unload.
        return deWindows1252(QByteArray(resposta));
    } catch (const Error& erro) {
        throw Error(QStringLiteral("Falha na comunicação com o WebService Safe Trace ") + erro.message());
    }
}

QString documentoEnvioSafeTrace(const QString& textoArmazenado)
{
    QString linhas = textoArmazenado;
    // The pair is replaced first; otherwise one CR LF would become two line breaks.
    linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList partes = linhas.split(u'\n');
    // "a\nb\n" splits into "a", "b" and an empty last part; dropping it gives "a\r\nb\r\n", the
    // same as for "a\nb". An empty text gives an empty document.
    if (!partes.isEmpty() && partes.last().isEmpty())
        partes.removeLast();
    QString documento;
    for (const QString& linha : partes)
        documento += linha + QStringLiteral("\r\n");
    return documento;
}

QString enviarDocumentoSafeTrace(const QString& endereco, const QString& textoArmazenado, const QString& usuario,
                                 const QString& senha)
{
    return chamarDLLSafeTrace(endereco, documentoEnvioSafeTrace(textoArmazenado), usuario.trimmed(), senha.trimmed());
}

} // namespace kavro::integrations
