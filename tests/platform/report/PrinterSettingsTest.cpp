// The library's current printer and its paper forms: a custom form defined twice is one form, nothing
// changes without a printer, and the default form a printer keeps in the settings file.
#include "FakeOffice.h"

#include "platform/core/Exceptions.h"
#include "platform/report/PrinterSettings.h"

#include <QPageSize>
#include <QPrinter>
#include <gtest/gtest.h>

namespace kavro::report {
namespace {
namespace printersettings {

using kavro::test::ScopedPrinters;
using kavro::test::ScopedSettingsFile;

// Each case gives the installed printers, the system default and the chosen one. A choice counts
// while that printer is installed: in the last case EPSON_LX300 is chosen but gone, and the first
// of the list is used.
TEST(PrinterSettings, TheCurrentPrinterIsTheChosenOneElseTheDefaultElseTheFirst)
{
    ScopedSettingsFile settings;
    const struct {
        const char* caso;
        QStringList impressoras;
        QString padrao;
        QString escolhida;
        QString esperada;
    } casos[] = {
        {"none", {}, {}, {}, {}},
        {"first", {"EPSON_LX300", "HP_LASER"}, {}, {}, "EPSON_LX300"},
        {"default", {"EPSON_LX300", "HP_LASER"}, "HP_LASER", {}, "HP_LASER"},
        {"chosen", {"EPSON_LX300", "HP_LASER"}, "HP_LASER", "EPSON_LX300", "EPSON_LX300"},
        {"chosen, gone", {"HP_LASER"}, {}, "EPSON_LX300", "HP_LASER"},
    };
    for (const auto& c : casos) {
        ScopedPrinters printers(c.impressoras, c.padrao);
        // An empty escolhida means no choice is made, which leaves the default or the first
        // printer to decide.
        if (!c.escolhida.isEmpty())
            CurrentPrinter::setPrinterName(c.escolhida);
        EXPECT_EQ(CurrentPrinter::printerName(), c.esperada) << c.caso;
    }
}

// Sizes go in as centimetres and are kept in millimetres, so 21 by 30 becomes 210 by 300.
TEST(PrinterSettings, ACustomFormOfTheSameNameReplacesTheFormerAndBecomesThePaper)
{
    ScopedSettingsFile settings;
    ScopedPrinters printers({"EPSON_LX300"});
    ASSERT_TRUE(setCustomForm("Custom", 18, 18));
    ASSERT_TRUE(setCustomForm("Custom", 21, 30));
    ASSERT_TRUE(setCustomForm("Envelope 23", 23, 11));
    const std::vector<PaperForm> forms = paperForms("EPSON_LX300");
    // Three calls leave two forms, as the second "Custom" overwrites the 18 by 18 one.
    ASSERT_EQ(forms.size(), 2u);
    const auto custom = paperForm("EPSON_LX300", "Custom");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->sizeMm, QSizeF(210, 300));
    ASSERT_TRUE(CurrentPrinter::paper());
    // The form defined last is the current paper, with no separate call to select it.
    EXPECT_EQ(CurrentPrinter::paper()->name, "Envelope 23");
    EXPECT_EQ(CurrentPrinter::paper()->sizeMm, QSizeF(230, 110));

    QPrinter printer;
    CurrentPrinter::applyTo(printer);
    // Half a millimetre of tolerance allows for rounding between page size units.
    EXPECT_NEAR(printer.pageLayout().pageSize().size(QPageSize::Millimeter).width(), 230, 0.5);
    EXPECT_NEAR(printer.pageLayout().pageSize().size(QPageSize::Millimeter).height(), 110, 0.5);
}

TEST(PrinterSettings, WithoutAPrinterNothingChanges)
{
    ScopedSettingsFile settings;
    ScopedPrinters printers({});
    // Defining a form without a printer returns false, while setFormToPrinter() below throws.
    // Callers have to handle both ways of failing.
    EXPECT_FALSE(setCustomForm("Custom", 18, 18));
    EXPECT_FALSE(CurrentPrinter::paper());
    EXPECT_TRUE(paperForms("").empty());
    try {
        setFormToPrinter("Custom");
        ADD_FAILURE() << "no printer to set the form on";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "OpenPrinter() failed.");
    }
}

// The longest allowed name passes and one character more throws, as do an empty name and a zero
// width.
TEST(PrinterSettings, FormNamesAndSizesOutsideTheLimitsAreRefused)
{
    ScopedSettingsFile settings;
    ScopedPrinters printers({"EPSON_LX300"});
    EXPECT_TRUE(setCustomForm(QString(kMaxFormName, 'A'), 10, 10));
    EXPECT_THROW(setCustomForm(QString(kMaxFormName + 1, 'A'), 10, 10), Error);
    EXPECT_THROW(setCustomForm("", 10, 10), Error);
    EXPECT_THROW(setCustomForm("Zero", 0, 10), Error);
    // The refused calls must store nothing, so the one accepted form remains.
    EXPECT_EQ(paperForms("EPSON_LX300").size(), 1u);
}

TEST(PrinterSettings, TheDefaultFormIsKeptPerPrinterAndIsThePaperOfALaterRun)
{
    // Lives outside the inner block, so the settings file outlasts the first set of printers and
    // carries the default form into the second.
    ScopedSettingsFile settings;
    {
        ScopedPrinters printers({"EPSON LX-300/1", "HP_LASER"});
        ASSERT_TRUE(setCustomForm("Formulário 80 colunas", 24, 28));
        // A form has to be defined before it can become the default. The failed call comes first,
        // so the next one also shows that it did no harm.
        EXPECT_THROW(setFormToPrinter("Inexistente"), Error);
        setFormToPrinter("Formulário 80 colunas");
        EXPECT_EQ(defaultForm("EPSON LX-300/1"), "Formulário 80 colunas");
        EXPECT_FALSE(defaultForm("HP_LASER"));
    }
    // a new run: nothing selected yet, the printer's default form is the paper
    ScopedPrinters printers({"EPSON LX-300/1", "HP_LASER"});
    // Nothing is chosen in this scope, so the current printer is the first of the list and its
    // paper comes from the stored default.
    ASSERT_TRUE(CurrentPrinter::paper());
    EXPECT_EQ(CurrentPrinter::paper()->name, "Formulário 80 colunas");
    EXPECT_EQ(CurrentPrinter::paper()->sizeMm, QSizeF(240, 280));
    CurrentPrinter::setPrinterName("HP_LASER");
    EXPECT_FALSE(CurrentPrinter::paper()) << "the other printer has no form";
}

} // namespace printersettings
} // namespace
} // namespace kavro::report
