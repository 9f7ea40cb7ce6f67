#pragma once
// The library's current printer settings: the printer and the paper that its print dialogs and its
// report printing start from, and the named paper forms defined on each printer.
//
// A paper form is a named paper size of a printer ("Custom", 180 x 180 mm). The forms of a printer
// and the printer's default form live in the settings file (as a print server keeps its forms):
//   printers/<printer>/forms/<form> = "<width>x<height>" in millimetres
//   printers/<printer>/default_form = <form>
// with the printer's and the form's names percent-encoded. The current printer is the one chosen
// last in a print dialog of the library, else the system's default, else the first one there is;
// its paper is the form selected last, else its default form.
//
// The workstation's printers come through PrinterCatalog, so that tests (and machines without a
// printer, such as CI) can say which printers there are.
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QPrinter;

namespace kavro::report {

class PrinterCatalog {
public:
    virtual ~PrinterCatalog();
    virtual QStringList printerNames() const = 0;
    // Empty when the system names none.
    virtual QString defaultPrinterName() const = 0;
};

// The system's printers (QPrinterInfo) unless another catalog is installed.
PrinterCatalog& printerCatalog();
// Installs a catalog (not owned); nullptr restores the system's.
void setPrinterCatalog(PrinterCatalog* catalog);

struct PaperForm {
    QString name;
    QSizeF sizeMm;
};

// The most characters of a form's name (the device settings hold 32 with the terminator).
inline constexpr int kMaxFormName = 31;

class CurrentPrinter {
public:
    // Empty when the workstation has no printer.
    static QString printerName();
    static void setPrinterName(const QString& printer);
    // The paper of the current settings: the form selected last on this printer, else its default.
    static std::optional<PaperForm> paper();
    static void setPaper(const PaperForm& form);
    // Gives a printer the current printer's name and paper.
    static void applyTo(QPrinter& printer);
    // Back to the system's default printer and its default paper.
    static void reset();
};

// The forms defined on a printer, by name.
std::vector<PaperForm> paperForms(const QString& printer);
std::optional<PaperForm> paperForm(const QString& printer, const QString& name);
// The printer's default form; none when it has none.
std::optional<QString> defaultForm(const QString& printer);

// Defines on the current printer the form `name`, widthCm x heightCm centimetres, in place of a form of
// the same name, and makes it the paper of the current settings. False, and nothing changed, when the
// workstation has no printer. kavro::Error for an empty name, one longer than kMaxFormName or a size
// that is not positive.
bool setCustomForm(const QString& name, int widthCm, int heightCm);
// Makes the form the default paper of the current printer. kavro::Error "OpenPrinter() failed."
// without a printer, and one naming the form when the printer has no form of that name.
void setFormToPrinter(const QString& name);

} // namespace kavro::report
