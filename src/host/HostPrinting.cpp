#include "host/HostPrinting.h"

#include "platform/core/Exceptions.h"
#include "platform/dotmatrix/DotMatrixDialogs.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <cstdio>
#include <dlfcn.h>

namespace kavro::host {

namespace {

using PrintExportFn = void (*)(QObject*, dotmatrix::DotMatrixPrinter*, double);

void sayHost(const QString& text) { std::fprintf(stderr, "kavro-host: %s\n", qPrintable(text)); }

// Messages go to stderr and take their first button; a preview is printed from and the printer
// set-up keeps the output given, as the command line asked; other dialogs are cancelled. Used while printing to an output given on the command
// line, so that a run needs nobody at the screen.
class ConsoleDialogs : public ui::DialogService {
public:
    ui::Button show(const ui::Message& m) override
    {
        sayHost(m.text);
        return m.buttons.empty() ? ui::Button::Ok : m.buttons.front();
    }
    QStringList chooseFiles(const ui::FileChooserRequest&) override { return {}; }
    std::optional<QString> input(const ui::InputRequest&) override { return std::nullopt; }
    int exec(QDialog& dialog) override
    {
        // the previews of dot-matrix jobs print through their button of this name
        if (auto* imprime = dialog.findChild<QAbstractButton*>(QStringLiteral("B_Imprime"))) {
            imprime->click();
            return QDialog::Accepted;
        }
        return qobject_cast<dotmatrix::DotMatrixSetupDialog*>(&dialog) ? QDialog::Accepted : QDialog::Rejected;
    }
};

// The invoices' data: the file is the owner's alone, like the databases, a new one as an old one.
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;

void emptyFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return;   // a device
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerFile))
        throw Error(QStringLiteral("Não foi possível gravar em \"%1\": %2").arg(path, f.errorString()));
    // a file of another owner that this user may write keeps the mode its owner gave it
    f.setPermissions(kOwnerFile);
}

} // namespace

std::optional<dotmatrix::DotMatrixOutput> parseOutput(const QString& text, QString& error)
{
    using dotmatrix::OutputFormat;
    const qsizetype colon = text.indexOf(u':');
    const QString kind = colon < 0 ? QString() : text.left(colon).trimmed().toLower();
    const QString target = colon < 0 ? QString() : text.mid(colon + 1).trimmed();
    dotmatrix::DotMatrixOutput o;
    if (kind == u"text")
        o.format = OutputFormat::TextPages;
    else if (kind == u"pdf")
        o.format = OutputFormat::Pdf;
    if (target.isEmpty() || (kind != u"text" && kind != u"pdf" && kind != u"escp" && kind != u"queue")) {
        error = QStringLiteral("--output espera text:ARQUIVO, pdf:ARQUIVO, escp:ARQUIVO-OU-DISPOSITIVO ou queue:NOME, não \"%1\".").arg(text);
        return std::nullopt;
    }
    if (kind == u"queue")
        o.queue = target;
    else
        o.path = target;
    return o;
}

int runPrints(void* plugin, const PrintRequest& request)
{
    if (!request.exportName.startsWith(QLatin1String("ex_"))) {
        sayHost(QStringLiteral("\"%1\" não é uma exportação de impressão (seus nomes começam por ex_).").arg(request.exportName));
        return 1;
    }
    auto print = reinterpret_cast<PrintExportFn>(dlsym(plugin, request.exportName.toUtf8().constData()));
    if (!print) {
        sayHost(QStringLiteral("a biblioteca não tem a exportação de impressão %1.").arg(request.exportName));
        return 1;
    }
    QObject owner;
    owner.setObjectName(QStringLiteral("kavro_host"));
    dotmatrix::DotMatrixPrinter printer(&owner);
    ConsoleDialogs consoleDialogs;
    struct Restore {
        bool on = false;
        ~Restore() { if (on) ui::setDialogService(nullptr); }
    } restore;
    try {
        if (request.output) {
            if (!request.output->path.isEmpty())
                emptyFile(request.output->path);
            printer.setOutput(*request.output);
            printer.Tag = 1;   // the output is chosen: no set-up
            ui::setDialogService(&consoleDialogs);
            restore.on = true;
        }
        for (double key : request.keys)
            print(&owner, &printer, key);
    } catch (const Abort&) {
        // ends quietly: what stopped it has been shown already
    } catch (const Error& e) {
        sayHost(e.message());
        return 5;
    } catch (const std::exception& e) {
        sayHost(QString::fromLocal8Bit(e.what()));
        return 5;
    }
    return 0;
}

} // namespace kavro::host
