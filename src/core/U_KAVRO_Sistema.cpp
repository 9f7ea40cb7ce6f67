/*
 * Wraps desktop, folder, host and library calls in independent functions that hold no state.
 * Opening and printing both test that the file exists before handing its absolute path to the
 * desktop service, and failures come back as false or an empty string.
 */
#include "core/U_KAVRO_Sistema.h"

#include "platform/ui/Desktop.h"

#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

namespace kavro::core {

bool abreArquivo(const QString& arquivo)
{
    if (!QFileInfo::exists(arquivo))
        return false;
    // fromLocalFile keeps a relative path relative, so the path is made absolute first.
    ui::desktop().openUrl(QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath()));
    return true;
}

bool imprimeArquivo(const QString& arquivo)
{
    if (!QFileInfo::exists(arquivo))
        return false;
    return ui::desktop().printFile(QFileInfo(arquivo).absoluteFilePath());
}

QString pastaEspecial(QStandardPaths::StandardLocation pasta)
{
    return QStandardPaths::writableLocation(pasta);
}

QString pastaDadosComuns()
{
    // The last of the generic data folders is the system-wide one (/usr/share, /usr/local/share...).
    const QStringList pastas = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    return pastas.isEmpty() ? QString() : pastas.last();
}

QString nomeTerminal()
{
    const QString cliente = qEnvironmentVariable("ClientName").trimmed();
    // The comparisons are case-sensitive, since upper-casing comes last; only the computer name is
    // cut to 15 characters.
    const bool usaComputador = cliente.isEmpty() || cliente == QLatin1String("Console")
        || cliente == QLatin1String("MS Sans Serif") || cliente.size() < 4 || cliente.contains(QLatin1Char('?'))
        || cliente.contains(QChar(0xFF));
    const QString nome = usaComputador ? QSysInfo::machineHostName().left(15) : cliente;
    return nome.toUpper();
}

bool dllCarregavel(const QString& dll)
{
    QLibrary biblioteca(dll);
    if (!biblioteca.load())
        return false;
    biblioteca.unload();
    return true;
}

} // namespace kavro::core
