/*
 * Imitates the workstation's office program and printers by recording paths and print jobs instead
 * of starting anything. Scripted failures to open or print are matched by file name alone, without
 * the folder.
 */
#include "FakeOffice.h"

#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace kavro::test {

bool FakeOfficeSuite::open(const QString& path)
{
    if (falhaAbertura.contains(QFileInfo(path).fileName()))
        return false;
    abertos << path;
    return true;
}

QString FakeOfficeSuite::convertToOdt(const QString& path, const QString& folder)
{
    if (!instalado)
        throw Error(QStringLiteral("O LibreOffice não está instalado neste computador."));
    // Recorded before the file is written, so a failed write still counts as handed over.
    convertidos << path;
    // completeBaseName drops only the last suffix: "a.b.doc" becomes "a.b.odt" in folder.
    const QString destino = QDir(folder).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".odt"));
    QFile f(destino);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("conversão: não gravou ") + destino);
    f.write(resultadoConversao);
    return destino;
}

void FakeOfficeSuite::print(const QString& path, const QString& printer, int copies)
{
    // A refused job throws here and so is not in impressos.
    if (falhaImpressao.contains(QFileInfo(path).fileName()))
        throw Error(QStringLiteral("a impressora recusou o documento"));
    impressos.push_back({path, printer, copies});
}

ScopedPrinters::ScopedPrinters(QStringList printers, QString defaultPrinter)
    : printers_(std::move(printers)), default_(std::move(defaultPrinter))
{
    report::setPrinterCatalog(this);
    report::CurrentPrinter::reset();
}

ScopedPrinters::~ScopedPrinters()
{
    report::CurrentPrinter::reset();
    // Unregistered before the lists are destroyed, so that no later lookup reaches a dead object.
    report::setPrinterCatalog(nullptr);
}

} // namespace kavro::test
