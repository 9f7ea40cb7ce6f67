/*
 * Converts and prints documents by running LibreOffice as a child process, and shows them through
 * the desktop. Conversion and printing build their argument list and go through run(), which
 * blocks the caller until the process ends or its time is up and turns each failure into an Error.
 * Callers reach the program through officeSuite(), which prefers the one installed in a global
 * pointer over the built-in one.
 */
#include "platform/office/OfficeSuite.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"
#include "platform/core/TempFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace kavro::office {
namespace {

// Not owned: whoever installs an object must set the pointer back to nullptr before the object is
// destroyed.
OfficeSuite* g_instalado = nullptr;

constexpr int kTempoPadraoSegundos = 120;

// Used as milliseconds by run(): the default is 120 * 1000 = 120000.
int tempoLimiteMs()
{
    return timeoutSetting(QStringLiteral("office/timeout"), kTempoPadraoSegundos * 1000, 1000);
}

// A profile of the library's own, so that an instance the user has open does not take the request.
QString argumentoPerfil()
{
    const QString pasta = buscarPastaTemporaria();
    // Falls back to the system's temporary folder when no other is given. The option takes the
    // profile as a file URL, not as a plain path.
    const QString perfil = QDir(pasta.isEmpty() ? QDir::tempPath() : pasta).filePath(QStringLiteral("libreoffice-perfil"));
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil).toString();
}

bool existeProgramaDoDesktop()
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                      QStringLiteral("application/vnd.oasis.opendocument.text")});
    // Also false when the process never started. After the kill, the short wait lets it end before
    // the QProcess is destroyed.
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    // xdg-mime prints the default program's entry and nothing when there is none, so a good exit
    // code alone does not prove that one exists.
    return p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

OfficeSuite::~OfficeSuite() = default;

OfficeSuite& officeSuite()
{
    static LibreOfficeSuite libreOffice;
    return g_instalado ? *g_instalado : libreOffice;
}

void setOfficeSuite(OfficeSuite* suite) { g_instalado = suite; }

QString LibreOfficeSuite::program()
{
    for (const char* nome : {"soffice", "libreoffice"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(nome));
        if (!p.isEmpty())
            return p;
    }
    return {};
}

bool LibreOfficeSuite::canOpen() const { return !program().isEmpty() || existeProgramaDoDesktop(); }

bool LibreOfficeSuite::canConvertAndPrint() const { return !program().isEmpty(); }

bool LibreOfficeSuite::open(const QString& path)
{
    // A missing file gives false without asking the desktop. True means the request was handed
    // over; nothing waits for the document to appear.
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QStringList LibreOfficeSuite::convertArguments(const QString& path, const QString& folder)
{
    return {QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo"),
            QStringLiteral("--convert-to"), QStringLiteral("odt"), QStringLiteral("--outdir"), folder, path};
}

QStringList LibreOfficeSuite::printArguments(const QString& path, const QString& printer)
{
    // The printer's name must directly follow --pt, and the document comes last.
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo")};
    if (printer.isEmpty())
        args << QStringLiteral("-p");
    else
        args << QStringLiteral("--pt") << printer;
    args << path;
    return args;
}

void LibreOfficeSuite::run(const QStringList& arguments, const QString& what)
{
    const QString programa = program();
    if (programa.isEmpty())
        throw Error(QStringLiteral("O LibreOffice não está instalado neste computador."));
    QProcess p;
    // Both output channels are joined so that the error message below can quote whatever the
    // program wrote to either.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, QStringList{argumentoPerfil()} + arguments);
    if (!p.waitForStarted(10000))
        throw Error(QStringLiteral("Não foi possível iniciar o LibreOffice para %1.").arg(what));
    const int limite = tempoLimiteMs();
    if (!p.waitForFinished(limite)) {
        // The process must be gone before p leaves scope, so the kill is followed by a wait of up
        // to 5 seconds.
        p.kill();
        p.waitForFinished(5000);
        throw Error(QStringLiteral("O LibreOffice não concluiu %1 em %2 segundos.").arg(what).arg(limite / 1000));
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString saida = QString::fromLocal8Bit(p.readAll()).trimmed();
        throw Error(QStringLiteral("O LibreOffice não concluiu %1%2").arg(what, saida.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + saida));
    }
}

QString LibreOfficeSuite::convertToOdt(const QString& path, const QString& folder)
{
    QDir().mkpath(folder);
    // The name LibreOffice gives the result: only the last extension is replaced, so
    // "modelo.v2.doc" becomes "modelo.v2.odt".
    const QString destino = QDir(folder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".odt"));
    // A file left by an earlier conversion would pass the check after the run and hide that
    // nothing was written.
    QFile::remove(destino);
    run(convertArguments(path, folder), QStringLiteral("a conversão do documento para ODT"));
    if (!QFileInfo::exists(destino))
        throw Error(QStringLiteral("O LibreOffice não converteu o documento %1 para ODT.").arg(QFileInfo(path).fileName()));
    return destino;
}

// Zero or a negative count still prints once. Each copy has the full time limit for itself, and
// when one fails the copies before it have already been handed over.
void LibreOfficeSuite::print(const QString& path, const QString& printer, int copies)
{
    // the command line has no copy count: one hand-over per copy
    for (int i = 0; i < std::max(1, copies); ++i)
        run(printArguments(path, printer), QStringLiteral("a impressão do documento"));
}

} // namespace kavro::office
