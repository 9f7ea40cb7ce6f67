// The dot-matrix page model: composition rules, ESC/P bytes, text pages, PDF, outputs and dialogs.
#include "../report/ReportTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/dotmatrix/DotMatrixDialogs.h"
#include "platform/dotmatrix/DotMatrixPdf.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/dotmatrix/EscP.h"
#include "platform/dotmatrix/TextPages.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::dotmatrix;

namespace {

// Taking ints lets characters, command codes and values above 127 share one list without narrowing
// errors. Zero bytes are kept, which a plain string literal passed as a C string would cut at.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int c : b)
        out.append(char(c));
    return out;
}

constexpr int ESC = 0x1B;

// A printer of `cols` x `lines` whose jobs are captured.
struct Captured {
    DotMatrixPrinter printer;
    std::vector<DotMatrixJob> sent;
    // The page settings are assigned before a test calls Abrir, because a job takes them when it
    // opens.
    Captured(int cols = 40, int lines = 6, TSize pitch = S10cpp)
    {
        printer.TamanhoQteColunas = cols;
        printer.TamanhoQteLinhas = lines;
        printer.FonteTamanhoPadrao = pitch;
        // The handler holds this object's address, so a Captured must not be copied or moved: the
        // copy's printer would still push its jobs into the first object's vector.
        printer.setHandOver([this](const DotMatrixJob& j) { sent.push_back(j); });
    }
};

// The lines of the first page of a job's text pages, without the numbering and the ruler.
QStringList pageLines(const DotMatrixJob& job, int page = 0)
{
    // Pages count from 0 here but lines from 1. The list stops at the last line the composed page
    // reports, so a short page gives fewer entries than the page has lines.
    const ComposedPage composed(job.settings, job.pages.at(size_t(page)));
    QStringList out;
    for (int l = 1; l <= composed.lastLine(); ++l)
        out << composed.lineText(l);
    return out;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing output shows up as a failed
    // content check in the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each case runs on a fresh printer of 40 columns by 6 lines, so no cells carry over from one case
// to the next.
TEST(DotMatrixPrinter, WritesTextsIntoCellsByTheRulesOfThePageModel)
{
    struct Write {
        int line, column;
        QString text;
        TFonte style;
    };
    struct Case {
        const char* what;
        std::vector<Write> writes;
        QStringList lines;
    };
    // In the first case "x  y" starts at column 3: x replaces C, the two blanks leave D and E
    // alone, and y replaces F at column 6. In the third, 123456 fills columns 38 to 43 of a
    // 40-column page, and "far" at 48 leaves four blanks between. The pair CR LF counts as one
    // blank, while a lone LF, a tab and an ESC take one blank each.
    const std::vector<Case> cases = {
        {"a later text replaces cells with its non-blank characters only",
         {{1, 1, "ABCDEFGH", {}}, {1, 3, "x  y", {}}},
         {"ABxDEyGH"}},
        {"blanks over empty cells stay blank",
         {{1, 5, "  Z", {}}},
         {"      Z"}},
        {"a column beyond the page width is written where it falls",
         {{2, 38, "123456", {}}, {2, 48, "far", {}}},
         {"", QString(37, u' ') + "123456    far"}},
        {"a line break inside a text is one blank, other control characters too",
         {{1, 1, "RUA A\r\nCASA\n1\tB\x1b@", {}}},
         {"RUA A CASA 1 B @"}},
        {"a line below the page's last line is written where it falls",
         {{8, 2, "abaixo", {}}},
         {"", "", "", "", "", "", "", " abaixo"}},
        {"styled texts take one cell a character",
         {{1, 1, "000123", expandido}, {1, 10, "ABC", comp12}},
         {"000123   ABC"}},
    };
    for (const Case& c : cases) {
        Captured cap;
        cap.printer.Abrir();
        for (const Write& w : c.writes)
            cap.printer.ImpF(w.line, w.column, w.text, w.style);
        ASSERT_TRUE(cap.printer.Fechar()) << c.what;
        // Checked with ASSERT because the next line indexes the vector without a bounds check.
        ASSERT_EQ(cap.sent.size(), 1u);
        EXPECT_EQ(pageLines(cap.sent[0]), c.lines) << c.what;
    }
}

TEST(DotMatrixPrinter, PiecesOfALineStartWhereTheirCharactersFallInTheirOwnWidth)
{
    // 20 cpi: a cell is 3/60 inch. An expanded text (10 cpi) and a 12 cpi text keep their own
    // widths from their column; a text written over one of them splits it into pieces.
    Captured cap(150, 10, S20cpp);
    cap.printer.Abrir();
    cap.printer.ImpF(1, 11, "AB CD", expandido);
    cap.printer.ImpF(1, 31, "XYZ", comp12);
    cap.printer.Imp(1, 32, "k");
    cap.printer.Fechar();
    const ComposedPage page(cap.sent.at(0).settings, cap.sent.at(0).pages.at(0));
    struct Expected {
        double position;
        QString text;
        TFonte style;
    };
    // Positions are in 1/60 inch. Column 11 lies ten cells of 3 from the left, so 30, and column
    // 31 gives 90. The k at column 32 falls at 31 x 3 = 93 and takes the place of Y. Z keeps its
    // place in the 12 cpi text, two characters of 5 after 90, so 100 and not the 96 of its cell.
    const std::vector<Expected> expected = {
        {30, "AB CD", expandido}, {90, "X", comp12}, {93, "k", {}}, {100, "Z", comp12}};
    const std::vector<Piece> runs = page.pieces(1);
    // The sizes must agree before the loop, which indexes both vectors by the same i.
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_DOUBLE_EQ(runs[i].position, expected[i].position) << i;
        EXPECT_EQ(runs[i].text, expected[i].text) << i;
        EXPECT_EQ(runs[i].style, expected[i].style) << i;
    }
}

TEST(DotMatrixPrinter, SettingsAndStylesMakeTheirEscPCommands)
{
    struct Setting {
        TLinha lpp;
        TSize pitch;
        int lines;
        QByteArray header;
    };
    // The header resets the printer, sets the line spacing, then the page length, cancels the skip
    // over the perforation and ends with the pitch. ESC C counts lines at the spacing in force, so
    // ESC 2 or ESC 0 has to come before it. Pitches without a command of their own are combined:
    // 17 cpi is condensed 10 cpi, 20 cpi is condensed 12 cpi, and 5 cpi is 10 cpi in double width.
    const std::vector<Setting> settings = {
        {Seis, S10cpp, 66, bytes({ESC, '@', ESC, '2', ESC, 'C', 66, ESC, 'O', ESC, 'P'})},
        {Oito, S12cpp, 96, bytes({ESC, '@', ESC, '0', ESC, 'C', 96, ESC, 'O', ESC, 'M'})},
        {Oito, S15cpp, 88, bytes({ESC, '@', ESC, '0', ESC, 'C', 88, ESC, 'O', ESC, 'g'})},
        {Oito, S17cpp, 68, bytes({ESC, '@', ESC, '0', ESC, 'C', 68, ESC, 'O', ESC, 'P', 0x0F})},
        {Oito, S20cpp, 100, bytes({ESC, '@', ESC, '0', ESC, 'C', 100, ESC, 'O', ESC, 'M', 0x0F})},
        {Seis, S05cpp, 72, bytes({ESC, '@', ESC, '2', ESC, 'C', 72, ESC, 'O', ESC, 'P', ESC, 'W', 1})},
    };
    for (const Setting& s : settings) {
        DotMatrixJob job;
        job.settings.lpp = s.lpp;
        job.settings.pitch = s.pitch;
        job.settings.lines = s.lines;
        // One empty page leaves nothing in the output but the header and that page's form feed.
        job.pages.emplace_back();
        EXPECT_EQ(toEscP(job), s.header + bytes({0x0C})) << qPrintable(nomeTamanho(s.pitch));
    }

    struct Style {
        TFonte style;
        QByteArray on, off;
    };
    // Going back to 20 cpi first cancels condensed and double width, then selects 12 cpi and
    // condensed again. Without the cancels, the width of the styled text would carry on into the
    // plain text after it.
    const QByteArray restore20 = bytes({0x12, ESC, 'W', 0, ESC, 'M', 0x0F});
    // Bold, italic and underline do not touch the pitch, so they need no restore. Expanded text on
    // a 20 cpi page is 20 cpi in double width, which prints at 10 cpi. When bold is combined with
    // a pitch, bold goes on first and off last, so the two commands nest.
    const std::vector<Style> styles = {
        {negrito, bytes({ESC, 'E'}), bytes({ESC, 'F'})},
        {italico, bytes({ESC, '4'}), bytes({ESC, '5'})},
        {sublinhado, bytes({ESC, '-', 1}), bytes({ESC, '-', 0})},
        {expandido, bytes({0x12, ESC, 'W', 0, ESC, 'M', 0x0F, ESC, 'W', 1}), restore20},
        {comp12, bytes({0x12, ESC, 'W', 0, ESC, 'M'}), restore20},
        {comp17, bytes({0x12, ESC, 'W', 0, ESC, 'P', 0x0F}), restore20},
        {comp15, bytes({0x12, ESC, 'W', 0, ESC, 'g'}), restore20},
        {TFonte(negrito) | comp12, bytes({ESC, 'E', 0x12, ESC, 'W', 0, ESC, 'M'}), restore20 + bytes({ESC, 'F'})},
        {normal, QByteArray(), QByteArray()},
    };
    for (const Style& s : styles) {
        EXPECT_EQ(styleOn(S20cpp, s.style), s.on) << qPrintable(nomesFonte(s.style));
        EXPECT_EQ(styleOff(S20cpp, s.style), s.off) << qPrintable(nomesFonte(s.style));
    }
}

// Covers the whole byte stream of a two-page job, where the cases above check the header and the
// styles separately.
TEST(DotMatrixPrinter, AJobBecomesEscPBytesLineByLineWithAFormFeedPerPage)
{
    Captured cap(80, 66, S12cpp);
    cap.printer.TamanhoQteLPP = Oito;
    cap.printer.Abrir();
    cap.printer.Imp(2, 3, "Nota");
    cap.printer.ImpF(2, 61, "7", negrito);
    cap.printer.Novapagina();
    cap.printer.Imp(1, 1, "Ação");
    cap.printer.Fechar();
    const QByteArray expected = bytes({ESC, '@', ESC, '0', ESC, 'C', 66, ESC, 'O', ESC, 'M'})
        + "\r\n" + bytes({ESC, '$', 10, 0}) + "Nota" + bytes({ESC, '$', 0x2C, 1, ESC, 'E'}) + "7" + bytes({ESC, 'F'})
        + "\r\n" + bytes({0x0C}) + bytes({ESC, '$', 0, 0}) + "A" + bytes({0x87, 0xC6}) + "o" + "\r\n" + bytes({0x0C});
    EXPECT_EQ(toEscP(cap.sent.at(0)), expected);
}

TEST(DotMatrixPrinter, CharactersGoInTheConfiguredCodePageOrWithoutAccents)
{
    struct Case {
        const char* codePage;
        QString text;
        QByteArray encoded;
    };
    // A character the code page lacks, such as the euro sign in CP850, becomes a question mark.
    // ASCII drops the accents and keeps the base letter, and the ordinal sign becomes a plain o.
    const std::vector<Case> cases = {
        {"CP850", "ÉçãõÚ", bytes({0x90, 0x87, 0xC6, 0xE4, 0xE9})},
        {"CP850", "nº 5 ª", bytes({'n', 0xA7, ' ', '5', ' ', 0xA6})},
        {"CP850", "€", "?"},
        {"ASCII", "AÇÃO nº Ü", "ACAO no U"},
        {"ISO-8859-1", "ção", bytes({0xE7, 0xE3, 'o'})},
    };
    for (const Case& c : cases) {
        CodePage cp(QString::fromLatin1(c.codePage));
        EXPECT_EQ(cp.encode(c.text), c.encoded) << c.codePage << " " << qPrintable(c.text);
    }
    // An unknown name fails when the code page is built, before any text is encoded.
    EXPECT_THROW(CodePage(QStringLiteral("NO-SUCH-CODEPAGE")), Error);
}

TEST(DotMatrixPrinter, TextPagesShowCellsSettingsAndStyledSpans)
{
    Captured cap(24, 3, S20cpp);
    cap.printer.TamanhoQteLPP = Oito;
    cap.printer.UsaGerenciadorImpr = false;
    cap.printer.Abrir();
    cap.printer.Imp(1, 2, "NOTA");
    cap.printer.ImpF(1, 20, "000123", expandido);
    cap.printer.ImpF(3, 5, "ABC1234", comp12);
    cap.printer.Imp(4, 1, "past the end");
    cap.printer.Fechar();
    // In the ruler the last digit of each mark stands over its column, so the 0 of 10 is at column
    // 10. A line below the page's 3 lines is marked with + in place of the bar. Each style entry
    // gives line, column, length and style name: the expanded text starts at column 20 and has 6
    // characters.
    const QString expected =
        "job 24x3 Oito S20cpp spooler=no\n"
        "page 1\n"
        "    |        10        20\n"
        "   1| NOTA              000123\n"
        "   2|\n"
        "   3|    ABC1234\n"
        "   4+past the end\n"
        "styles\n"
        "   1  20 6 expandido\n"
        "   3   5 7 comp12\n"
        "end page 1\n";
    EXPECT_EQ(toTextPages(cap.sent.at(0)), expected);
}

// Covers the ways a job can end without being sent, then the calls refused because of a missing
// job or a bad position.
TEST(DotMatrixPrinter, DiscardedJobsSendNothing)
{
    struct Case {
        const char* what;
        std::function<void(DotMatrixPrinter&)> run;
    };
    // Blanks alone count as nothing written, even with a page change after them, so Fechar answers
    // false. A second Abrir drops the job in progress and starts an empty one.
    const std::vector<Case> cases = {
        {"Abortar", [](DotMatrixPrinter& p) { p.Abrir(); p.Imp(1, 1, "x"); p.Abortar(); EXPECT_FALSE(p.Fechar()); }},
        {"Abrir over an open job", [](DotMatrixPrinter& p) { p.Abrir(); p.Imp(1, 1, "old"); p.Abrir(); p.Imp(2, 1, "new"); p.Fechar(); }},
        {"nothing written", [](DotMatrixPrinter& p) { p.Abrir(); p.Imp(1, 1, "   "); p.Novapagina(); EXPECT_FALSE(p.Fechar()); }},
        {"Fechar without a job", [](DotMatrixPrinter& p) { EXPECT_FALSE(p.Fechar()); }},
    };
    for (const Case& c : cases) {
        Captured cap;
        c.run(cap.printer);
        EXPECT_FALSE(cap.printer.jobOpen()) << c.what;
        for (const DotMatrixJob& j : cap.sent)
            EXPECT_EQ(pageLines(j), QStringList({"", "new"})) << c.what;
    }
    {
        // The vector is declared outside the block because the handler refers to it. The inner
        // block ends first, so the destructor has run by the time the vector is checked.
        std::vector<DotMatrixJob> sent;
        {
            DotMatrixPrinter p;
            p.setHandOver([&](const DotMatrixJob& j) { sent.push_back(j); });
            p.Abrir();
            p.Imp(1, 1, "left open");
        }
        EXPECT_TRUE(sent.empty()) << "a printer destroyed with a job open sends nothing";
    }
    Captured cap;
    // Writing needs an open job. Lines and columns count from 1, so 0 throws, whereas positions
    // past the page's end are accepted, as the cell rules above show.
    EXPECT_THROW(cap.printer.Imp(1, 1, "no job"), Error);
    cap.printer.Abrir();
    EXPECT_THROW(cap.printer.Imp(0, 1, "x"), Error);
    EXPECT_THROW(cap.printer.Imp(1, 0, "x"), Error);
}

// The calls make four pages: "one", a blank, "three" and a last one that Novapagina opened and
// nothing filled.
TEST(DotMatrixPrinter, AnEmptyLastPageFeedsNoForm)
{
    Captured cap;
    cap.printer.Abrir();
    cap.printer.Imp(1, 1, "one");
    cap.printer.Novapagina();
    cap.printer.Novapagina();
    cap.printer.Imp(1, 1, "three");
    cap.printer.Novapagina();
    ASSERT_TRUE(cap.printer.Fechar());
    ASSERT_EQ(cap.sent.at(0).pages.size(), 3u) << "a blank page between two stays, the one at the end goes";
    // Counting the byte is enough because nothing else in this job is 0x0C: the page length is 6
    // and both texts start at position 0.
    EXPECT_EQ(toEscP(cap.sent.at(0)).count(char(0x0C)), 3);
}

// Columns and pitch changed after Abrir must not reach the open job; otherwise the cells already
// placed and those still to come would be measured on different grids.
TEST(DotMatrixPrinter, PageSettingsAreTakenWhenTheJobOpens)
{
    Captured cap(150, 96, S20cpp);
    cap.printer.TamanhoQteLPP = Oito;
    cap.printer.Abrir();
    cap.printer.TamanhoQteColunas = 10;
    cap.printer.FonteTamanhoPadrao = S10cpp;
    cap.printer.Imp(1, 1, "x");
    cap.printer.Fechar();
    const PageSettings& s = cap.sent.at(0).settings;
    EXPECT_EQ(s.columns, 150);
    EXPECT_EQ(s.lines, 96);
    EXPECT_EQ(s.pitch, S20cpp);
    EXPECT_EQ(s.lpp, Oito);
}

TEST(DotMatrixPrinter, SetupIsAnsweredThroughTheDialogService)
{
    // Must be alive before Setup runs, since it answers the dialogs in place of a user.
    ui::ScopedScriptedDialogs dialogs;
    DotMatrixPrinter printer;
    printer.setOutput(DotMatrixOutput{OutputFormat::EscP, "fila1", "", ""});
    // The first answer also checks that the dialog opens with the printer's current queue, then
    // swaps the queue for a device path.
    dialogs.answerDialog<DotMatrixSetupDialog>([](DotMatrixSetupDialog& d) {
        EXPECT_EQ(d.E_Fila->currentText(), "fila1");
        d.E_Fila->setCurrentText("");
        d.E_Caminho->setText("/dev/usb/lp0");
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(printer.Setup());
    EXPECT_EQ(printer.output().path, "/dev/usb/lp0");
    EXPECT_EQ(printer.output().queue, "");

    // The second run edits the path but rejects the dialog, so the accepted values from the first
    // run must still be there afterwards.
    dialogs.answerDialog<DotMatrixSetupDialog>([](DotMatrixSetupDialog& d) {
        d.E_Caminho->setText("/tmp/other");
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(printer.Setup());
    EXPECT_EQ(printer.output().path, "/dev/usb/lp0") << "a cancelled set-up changes nothing";
    ASSERT_EQ(dialogs.dialogsRun().size(), 2u);
    EXPECT_EQ(dialogs.dialogsRun()[0].title, "Configurar impressora matricial");
}

// The clerk picks the output and the preview in the set-up as on screen: a job of any layout is
// shown before it goes out, and only the preview's print button sends it (here into a PDF file).
TEST(DotMatrixPrinter, TheSetupOffersThePreviewAndAPdfFile)
{
    struct Case {
        const char* what;
        bool layoutPreview;      // the layout sets OpcoesPreview.Preview
        bool tickPreview;        // the clerk ticks the set-up's preview box
        bool printFromPreview;   // the clerk presses the preview's print button
        int previews;
        bool written;
    };
    // Fechar's result, the number of previews and the file on disk have to agree. With no preview
    // the job goes straight out, so printFromPreview has no effect in the third case.
    const Case cases[] = {
        {"preview chosen, printed from it", false, true, true, 1, true},
        {"preview chosen, closed without printing", false, true, false, 1, false},
        {"no preview", false, false, true, 0, true},
        {"the layout's own preview stays", true, false, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("nota.pdf");
        ui::ScopedScriptedDialogs dialogs;
        DotMatrixPrinter printer;
        printer.OpcoesPreview.Preview = c.layoutPreview;
        printer.setOutput(DotMatrixOutput{OutputFormat::EscP, "fila1", "", ""});
        bool boxLocked = false;
        dialogs.answerDialog<DotMatrixSetupDialog>([&](DotMatrixSetupDialog& d) {
            // its title whole in the title bar, beside the window's icon and three buttons
            EXPECT_GE(d.sizeHint().width(), d.fontMetrics().horizontalAdvance(d.windowTitle()) + 100);
            d.E_Formato->setCurrentIndex(d.E_Formato->findText("Arquivo PDF"));
            // keyClicks adds to the text already in the field, so it is cleared first. Typing
            // through key events takes the path a user's input takes, which setText would bypass.
            d.E_Caminho->clear();
            QTest::keyClicks(d.E_Caminho, pdf);
            // Read before the click below, so it shows the box as the dialog opened it: ticked and
            // disabled when the layout asks for the preview.
            boxLocked = !d.E_Visualizar->isEnabled() && d.E_Visualizar->isChecked();
            if (c.tickPreview)
                QTest::mouseClick(d.E_Visualizar, Qt::LeftButton, {}, QPoint(4, d.E_Visualizar->height() / 2));
            return int(QDialog::Accepted);
        });
        // Pressing the dialog's own button and returning its result tests how the buttons are
        // wired, which a fixed return value would not.
        dialogs.onDialog("DotMatrixPreviewDialog", [&](QDialog& d) {
            auto& preview = dynamic_cast<DotMatrixPreviewDialog&>(d);
            (c.printFromPreview ? preview.B_Imprime : preview.B_Sair)->click();
            return d.result();
        });
        ASSERT_TRUE(printer.Setup());
        EXPECT_EQ(boxLocked, c.layoutPreview) << "a layout's preview shows ticked and cannot be undone";
        EXPECT_EQ(printer.output().format, OutputFormat::Pdf);
        EXPECT_EQ(printer.output().path, pdf);
        printer.Abrir();
        printer.Imp(1, 1, "NOTA 000123");
        // Closing the preview without printing makes Fechar answer false, the same answer as for a
        // job with nothing to send.
        EXPECT_EQ(printer.Fechar(), c.written);
        int previews = 0;
        for (const auto& run : dialogs.dialogsRun())
            previews += run.className.endsWith("DotMatrixPreviewDialog") ? 1 : 0;
        EXPECT_EQ(previews, c.previews);
        QFile f(pdf);
        EXPECT_EQ(f.exists() && f.size() > 0, c.written);
        if (c.written && f.open(QIODevice::ReadOnly)) {
            // A PDF file starts with these five bytes, which tells it from ESC/P output written to
            // the same path.
            EXPECT_TRUE(f.read(5) == "%PDF-");
        }
    }
}

TEST(DotMatrixPrinter, ThePreviewsPrintButtonHandsTheJobOver)
{
    struct Case {
        const char* what;
        bool customHandler;
        bool print;
    };
    for (const Case c : {Case{"own viewer, print", false, true}, Case{"own viewer, close", false, false},
                         Case{"installed handler, print", true, true}, Case{"installed handler, close", true, false}}) {
        ui::ScopedScriptedDialogs dialogs;
        int shown = 0;
        // An installed handler takes the place of the built-in viewer, and its return value
        // decides whether the job goes out. Without one, the dialog's Accepted or Rejected plays
        // that part.
        if (c.customHandler)
            setPreviewHandler([&](const report::Document& d) {
                ++shown;
                EXPECT_EQ(d.pageCount(), 1);
                return c.print;
            });
        else
            dialogs.answerDialog<DotMatrixPreviewDialog>([&](DotMatrixPreviewDialog&) {
                ++shown;
                return c.print ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
        Captured cap;
        cap.printer.OpcoesPreview.Preview = true;
        cap.printer.Abrir();
        cap.printer.Imp(1, 1, "preview");
        EXPECT_EQ(cap.printer.Fechar(), c.print) << c.what;
        EXPECT_EQ(shown, 1) << c.what;
        // Approval is needed before the hand-over: a closed preview leaves the vector empty, and a
        // printed one sends the job once.
        EXPECT_EQ(cap.sent.size(), c.print ? 1u : 0u) << c.what;
        // The handler outlives the printer and refers to locals of this iteration, so it has to be
        // removed here. Left installed, it would be called with dead references by the next case
        // that shows a preview.
        setPreviewHandler({});
    }
}

TEST(DotMatrixPrinter, TheSpoolerSettingPicksTheQueueOrTheDeviceAndOneServesBoth)
{
    struct Case {
        QString queue, path;
        bool spooler;
        QString toQueue, toPath;
    };
    // The spooler setting matters only when both a queue and a path are given. With one of them
    // empty, the other is used whatever the setting says, and with both empty both results stay
    // empty.
    const std::vector<Case> cases = {
        {"matricial", "/dev/usb/lp0", true, "matricial", ""},
        {"matricial", "/dev/usb/lp0", false, "", "/dev/usb/lp0"},
        {"matricial", "", false, "matricial", ""},
        {"", "/dev/usb/lp0", true, "", "/dev/usb/lp0"},
        {"", "", true, "", ""},
    };
    for (const Case& c : cases) {
        DotMatrixOutput o{OutputFormat::EscP, c.queue, c.path, ""};
        QString q, p;
        o.target(c.spooler, q, p);
        EXPECT_EQ(q, c.toQueue);
        EXPECT_EQ(p, c.toPath);
    }
}

TEST(DotMatrixPrinter, OutputsWriteEscPTextPagesAndPdfToTheirTargets)
{
    QTemporaryDir dir;
    // Prints a one-line job and returns Fechar's answer; an Error from the output passes through
    // to the caller.
    auto print = [](DotMatrixPrinter& p, const QString& text) {
        p.Abrir();
        p.Imp(1, 1, text);
        return p.Fechar();
    };
    {
        DotMatrixPrinter p;
        p.setOutput({OutputFormat::EscP, "", dir.filePath("job.prn"), "ASCII"});
        print(p, "Ação");
        print(p, "Dois");
        const QByteArray written = readFile(dir.filePath("job.prn"));
        // Each job begins with ESC @, so counting that pair counts the jobs in the file.
        EXPECT_EQ(written.count("\x1b@"), 2) << "jobs are appended, as a device receives them";
        EXPECT_TRUE(written.contains("Acao"));
    }
    {
        DotMatrixPrinter p;
        p.setOutput({OutputFormat::TextPages, "", dir.filePath("job.txt"), ""});
        print(p, "Ação");
        // Text pages are written in UTF-8, so the accents stay whatever the printer's code page
        // is.
        EXPECT_TRUE(QString::fromUtf8(readFile(dir.filePath("job.txt"))).contains("   1|Ação\n"));
    }
    {
        DotMatrixPrinter p;
        p.setOutput({OutputFormat::Pdf, "", dir.filePath("job.pdf"), ""});
        print(p, "Primeira");
        print(p, "Segunda");
        if (report::test::havePdfTools()) {
            // Two PDF files cannot simply be joined end to end, so the second job has to yield one
            // document with both pages.
            EXPECT_EQ(report::test::pdfInfo(dir.filePath("job.pdf"), "Pages"), "2") << "the PDF holds every job sent";
        }
    }
    {
        DotMatrixPrinter p;
        p.setOutput({OutputFormat::EscP, "", "", ""});
        p.Abrir();
        p.Imp(1, 1, "x");
        // The missing target is reported when the job is closed; setOutput accepts the empty
        // values without complaint.
        EXPECT_THROW(p.Fechar(), Error) << "no output configured";
        p.setOutput({OutputFormat::EscP, "", dir.filePath("no/such/dir/job.prn"), ""});
        EXPECT_THROW(print(p, "x"), Error);
    }
}

TEST(DotMatrixPrinter, AQueueTakesTheBytesRawThroughLp)
{
    QTemporaryDir dir;
    // PATH belongs to the whole process, so the old value is kept and put back at the end for the
    // tests that follow.
    const QByteArray oldPath = qgetenv("PATH");
    const QString fake = dir.filePath("lp");
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1/args'\n/bin/cat > '%1/data'\n[ \"$2\" = recusa ] && { echo 'lp: no such queue' >&2; exit 1; }\nexit 0\n")
                    .arg(dir.path())
                    .toUtf8());
        // The script must be executable to be found as a command. The block around it closes the
        // file before lp is run, so the content is flushed and the file is no longer open for
        // writing.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", dir.path().toLocal8Bit());
    DotMatrixPrinter p;
    p.setOutput({OutputFormat::EscP, "matricial", "", ""});
    p.Abrir();
    p.Imp(1, 1, "fila");
    EXPECT_TRUE(p.Fechar());
    // The raw option makes CUPS pass the bytes on unfiltered; filtering could alter the ESC/P
    // commands.
    EXPECT_EQ(readFile(dir.filePath("args")).trimmed(), "-d matricial -o raw");
    EXPECT_TRUE(readFile(dir.filePath("data")).contains("fila"));
    p.setOutput({OutputFormat::EscP, "recusa", "", ""});
    p.Abrir();
    p.Imp(1, 1, "x");
    try {
        p.Fechar();
        ADD_FAILURE() << "a refused job must fail";
    } catch (const Error& e) {
        // What lp writes to its error output must reach the user inside the Error's message, not
        // just the fact that it failed.
        EXPECT_TRUE(e.message().contains("no such queue")) << qPrintable(e.message());
    }
    // With no lp to be found on PATH, the failure to start the program has to end in an Error as
    // well.
    qputenv("PATH", QByteArray("/nonexistent"));
    p.Abrir();
    p.Imp(1, 1, "x");
    EXPECT_THROW(p.Fechar(), Error) << "no CUPS installed";
    qputenv("PATH", oldPath);
}

// Checks the page twice: by the text extracted from the PDF, and by the pixels where one of the
// texts must be drawn.
TEST(DotMatrixPrinter, ThePdfHasTheTextsOnTheirLinesOnPaperOfThePagesSize)
{
    if (!report::test::havePdfTools())
        GTEST_SKIP() << "poppler tools not available";
    Captured cap(150, 96, S20cpp);
    cap.printer.TamanhoQteLPP = Oito;
    cap.printer.Abrir();
    cap.printer.Imp(3, 100, "XX");
    cap.printer.ImpF(3, 120, "000123", expandido);
    cap.printer.Imp(11, 5, "00000042 - FRIGORIFICO EXEMPLO");
    cap.printer.ImpF(48, 92, "ABC1234", comp12);
    cap.printer.ImpF(52, 11, "NEGRITO", negrito);
    cap.printer.Fechar();
    const report::Document doc = toDocument(cap.sent.at(0));
    ASSERT_EQ(doc.pageCount(), 1);
    // The paper follows from the grid and not from a standard size: 150 columns at 20 cpi give
    // 190.5 mm, and 96 lines at 8 per inch give 304.8 mm.
    const QSizeF mm = doc.pages[0].sizeMm();
    EXPECT_NEAR(mm.width(), 150 / 20.0 * 25.4, 0.1);    // 7.5 in
    EXPECT_NEAR(mm.height(), 96 / 8.0 * 25.4, 0.1);     // 12 in
    const QString file = report::test::outputDir() + "/dotmatrix-page.pdf";
    ASSERT_TRUE(report::writePdf(doc, file));
    const QStringList pages = report::test::pdfPages(readFile(file));
    ASSERT_EQ(pages.size(), 1);
    QStringList lines = pages[0].split(u'\n');
    // Returns -1 when the text is not found, which is why the results are asserted before they are
    // used as indexes.
    auto lineOf = [&](const QString& text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return -1;
    };
    const int number = lineOf("000123");
    const int party = lineOf("FRIGORIFICO EXEMPLO");
    const int plate = lineOf("ABC1234");
    ASSERT_GE(number, 0) << qPrintable(pages[0]);
    ASSERT_GE(party, 0);
    ASSERT_GE(plate, 0);
    EXPECT_TRUE(lines[number].contains("XX"));
    EXPECT_LT(number, party);
    EXPECT_LT(party, plate);
    EXPECT_TRUE(lines[lineOf("NEGRITO")].contains("NEGRITO"));

    // At 100 dots per inch, a distance in inches times 100 is the pixel to look at.
    const QImage png = report::test::rasterizePdfPage(file, 100);
    ASSERT_FALSE(png.isNull());
    png.save(report::test::outputDir() + "/dotmatrix-page.png");
    // the expanded number sits at column 120 of line 3: 119 cells of 1/20 inch from the left
    const int x = int((119 / 20.0 + 0.1) * 100), y = int((2.5 / 8.0) * 100);
    bool inked = false;
    // Scans 60 pixels across, the width of six characters at 10 cpi, and 4 pixels above and below
    // the middle. One dark pixel is enough, and both loops stop at it.
    for (int dx = 0; dx < 60 && !inked; ++dx)
        for (int dy = -4; dy <= 4 && !inked; ++dy)
            inked = qGray(png.pixel(x + dx, y + dy)) < 128;
    EXPECT_TRUE(inked) << "the number is drawn where its cells are";
}
