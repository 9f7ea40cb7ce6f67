#include "integrations/ChamadaDLLSafeTrace.h"

#include "integrations/DLLSafeTrace.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ScopeExit.h"
#include "platform/dotmatrix/EscP.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

namespace kavro::integrations {

namespace {

const QString kArquivoDLLSafeTrace = QStringLiteral("libDLLSafeTrace.so");

QString& pastaDefinidaSafeTrace()
{
    static QString pasta;
    return pasta;
}

QString erroCarregadorSafeTrace()
{
    const char* erro = dlerror();
    return erro ? QString::fromLocal8Bit(erro) : QStringLiteral("erro desconhecido");
}

// 0x80 to 0x9F of Windows-1252; 0 where the code page has no character.
constexpr char16_t kFaixa80SafeTrace[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QString pastaDLLSafeTrace()
{
    return pastaDefinidaSafeTrace().isEmpty() ? QCoreApplication::applicationDirPath() : pastaDefinidaSafeTrace();
}

void definePastaDLLSafeTrace(const QString& pasta) { pastaDefinidaSafeTrace() = pasta; }

QByteArray paraWindows1252(const QString& texto) { return dotmatrix::CodePage(QStringLiteral("CP1252")).encode(texto); }

QString deWindows1252(const QByteArray& bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (c >= 0x80 && c <= 0x9F)
            texto += kFaixa80SafeTrace[c - 0x80] ? QChar(kFaixa80SafeTrace[c - 0x80]) : QChar(u'?');
        else
            texto += QChar(char16_t(c));
    }
    return texto;
}

QString chamarDLLSafeTrace(const QString& endereco, const QString& documento, const QString& usuario, const QString& senha)
{
    const QString caminho = QDir(pastaDLLSafeTrace()).absoluteFilePath(kArquivoDLLSafeTrace);
    if (!QFileInfo(caminho).isFile())
        throw Error(QStringLiteral("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique."));
    dlerror();
    void* biblioteca = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca)
        throw Error(erroCarregadorSafeTrace());
    const db::ScopeExit descarrega{[biblioteca] { dlclose(biblioteca); }};
    try {
        dlerror();
        auto envio = reinterpret_cast<EnvioXMLSafeTrace>(dlsym(biblioteca, "envioXML"));
        if (!envio)
            throw Error(erroCarregadorSafeTrace());
        const QByteArray e = paraWindows1252(endereco), d = paraWindows1252(documento), u = paraWindows1252(usuario),
                         s = paraWindows1252(senha);
        const char* resposta = envio(e.constData(), d.constData(), u.constData(), s.constData());
        if (!resposta)
            throw Error(QStringLiteral("a biblioteca não deu resposta"));
        return deWindows1252(QByteArray(resposta));
    } catch (const Error& erro) {
        throw Error(QStringLiteral("Falha na comunicação com o WebService Safe Trace ") + erro.message());
    }
}

QString documentoEnvioSafeTrace(const QString& textoArmazenado)
{
    QString linhas = textoArmazenado;
    linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList partes = linhas.split(u'\n');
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
