/*
 * Works out which printer and paper are in use, from a choice held in memory and from forms kept
 * in the settings. printerName() checks the choice against the catalog's printers, and the paper
 * and form functions for the current printer build on its answer. The choice is shared by the
 * whole process under one mutex, which the stored forms do not use. That mutex is not recursive,
 * so printerName() has to be called before a method locks it.
 */
#include "platform/report/PrinterSettings.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Settings.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUrl>

#include <mutex>

namespace kavro::report {
namespace {

class SystemPrinters : public PrinterCatalog {
public:
    QStringList printerNames() const override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinterName() const override { return QPrinterInfo::defaultPrinterName(); }
};

// An installed catalog must stay alive until it is replaced or taken out with nullptr, since
// printerCatalog() hands out a reference to it.
PrinterCatalog* g_catalog = nullptr;

struct Current {
    std::mutex mutex;
    QString printer;                       // chosen in a dialog; empty: the system's default
    std::optional<PaperForm> paper;        // selected; none: the printer's default form
    QString paperPrinter;                  // the printer the selection was made on
};

Current& current()
{
    static Current c;
    return c;
}

// Encoding keeps a name inside one segment of the settings path: "A/B" becomes "A%2FB", where a
// bare slash would open another level. The result is ASCII, so Latin-1 loses nothing.
QString encoded(const QString& name) { return QString::fromLatin1(QUrl::toPercentEncoding(name)); }
QString decoded(const QString& key) { return QUrl::fromPercentEncoding(key.toLatin1()); }

QString printerGroup(const QString& printer) { return QStringLiteral("printers/") + encoded(printer); }

QString formKey(const QString& printer, const QString& form)
{
    return printerGroup(printer) + QStringLiteral("/forms/") + encoded(form);
}

QString defaultFormKey(const QString& printer) { return printerGroup(printer) + QStringLiteral("/default_form"); }

// Reads back what sizeText() writes: "180x180" gives 180 by 180. A wrong number of parts, a part
// that is not a number, or a side of zero or less gives none, which the callers treat as no such
// form.
std::optional<QSizeF> parseSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return std::nullopt;
    bool okW = false, okH = false;
    const double w = parts[0].toDouble(&okW);
    const double h = parts[1].toDouble(&okH);
    if (!okW || !okH || w <= 0 || h <= 0)
        return std::nullopt;
    return QSizeF(w, h);
}

QString sizeText(const QSizeF& s) { return QString::number(s.width(), 'g', 10) + 'x' + QString::number(s.height(), 'g', 10); }

} // namespace

PrinterCatalog::~PrinterCatalog() = default;

PrinterCatalog& printerCatalog()
{
    static SystemPrinters system;
    return g_catalog ? *g_catalog : system;
}

void setPrinterCatalog(PrinterCatalog* catalog) { g_catalog = catalog; }

QString CurrentPrinter::printerName()
{
    const QStringList printers = printerCatalog().printerNames();
    QString chosen;
    {
        std::lock_guard lock(current().mutex);
        chosen = current().printer;
    }
    // A chosen printer that is gone is passed over but not forgotten, so it is used again once the
    // catalog lists it.
    if (!chosen.isEmpty() && printers.contains(chosen))
        return chosen;
    const QString byDefault = printerCatalog().defaultPrinterName();
    if (!byDefault.isEmpty() && printers.contains(byDefault))
        return byDefault;
    return printers.isEmpty() ? QString() : printers.first();
}

void CurrentPrinter::setPrinterName(const QString& printer)
{
    std::lock_guard lock(current().mutex);
    current().printer = printer;
}

std::optional<PaperForm> CurrentPrinter::paper()
{
    const QString printer = printerName();
    if (printer.isEmpty())
        return std::nullopt;
    {
        std::lock_guard lock(current().mutex);
        // The selection counts for the printer it was made on. After a switch to another printer
        // that one's default form applies, and switching back brings the selection into force
        // again.
        if (current().paper && current().paperPrinter == printer)
            return current().paper;
    }
    // A default that names a form without a readable size gives no paper, as paperForm() then
    // finds none.
    if (const auto name = defaultForm(printer))
        return paperForm(printer, *name);
    return std::nullopt;
}

void CurrentPrinter::setPaper(const PaperForm& form)
{
    // Resolved before locking, because printerName() takes the same mutex and would block on it.
    const QString printer = printerName();
    std::lock_guard lock(current().mutex);
    current().paper = form;
    current().paperPrinter = printer;
}

void CurrentPrinter::applyTo(QPrinter& printer)
{
    const QString name = printerName();
    if (name.isEmpty())
        return;
    printer.setPrinterName(name);
    // ExactMatch keeps the form's own size; a fuzzy match could take 210 x 296 mm for A4.
    if (const auto p = paper())
        printer.setPageSize(QPageSize(p->sizeMm, QPageSize::Millimeter, p->name, QPageSize::ExactMatch));
}

void CurrentPrinter::reset()
{
    std::lock_guard lock(current().mutex);
    current().printer.clear();
    current().paper.reset();
    current().paperPrinter.clear();
}

std::vector<PaperForm> paperForms(const QString& printer)
{
    const QString group = printerGroup(printer) + QStringLiteral("/forms");
    std::vector<PaperForm> forms;
    // The child keys are still encoded, so they go into the path as they are and are decoded just
    // for the form's name. Entries whose size does not parse are skipped.
    for (const QString& key : settingChildKeys(group))
        if (const auto size = parseSize(setting(group + QLatin1Char('/') + key).toString()))
            forms.push_back({decoded(key), *size});
    return forms;
}

std::optional<PaperForm> paperForm(const QString& printer, const QString& name)
{
    if (const auto size = parseSize(setting(formKey(printer, name)).toString()))
        return PaperForm{name, *size};
    return std::nullopt;
}

std::optional<QString> defaultForm(const QString& printer)
{
    const QString name = setting(defaultFormKey(printer)).toString();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

bool setCustomForm(const QString& name, int widthCm, int heightCm)
{
    if (name.isEmpty() || name.size() > kMaxFormName)
        throw Error(QStringLiteral("O nome do formulário de papel deve ter de 1 a %1 caracteres: \"%2\".").arg(kMaxFormName).arg(name));
    if (widthCm <= 0 || heightCm <= 0)
        throw Error(QStringLiteral("O formulário de papel %1 precisa de largura e altura positivas.").arg(name));
    const QString printer = CurrentPrinter::printerName();
    if (printer.isEmpty())
        return false;
    // Centimetres become millimetres: 18 x 18 cm is stored as "180x180".
    const PaperForm form{name, QSizeF(widthCm * 10.0, heightCm * 10.0)};
    // one key per name: a form of the same name is replaced, never doubled
    setSetting(formKey(printer, name), sizeText(form.sizeMm));
    // This selects the form for the running process; the printer's stored default form stays as it
    // was.
    CurrentPrinter::setPaper(form);
    return true;
}

void setFormToPrinter(const QString& name)
{
    const QString printer = CurrentPrinter::printerName();
    if (printer.isEmpty())
        throw Error(QStringLiteral("OpenPrinter() failed."));
    if (!paperForm(printer, name))
        throw Error(QStringLiteral("A impressora %1 não tem o formulário de papel \"%2\".").arg(printer, name));
    // This changes the stored default alone: a form selected earlier on this printer still comes
    // first in paper().
    setSetting(defaultFormKey(printer), name);
}

} // namespace kavro::report
