// The stored slips of receivable titles: the newest one written back into the library's private
// temporary folder (under a "Tit" name when it has none, never outside the folder), one slip opened
// or printed through the desktop, and the listed slips merged in order and opened or printed.
#include "MundoBoletoDb.h"

#include "banking/boletos/BoletosArmazenados.h"
#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "core/U_KAVRO_Pdf.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/Clock.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "platform/ui/Desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

// Checks how slips already stored in the database become files again and reach the desktop. Tests
// insert rows with guarda or build small PDFs with pdfCom, call the free functions or the slip
// form, and compare the path returned, the bytes on disk and what the recording desktop was asked
// to open or print. All files go to the one folder given by buscarPastaTemporaria, so names are
// shared between calls and a later write replaces an earlier one.
class StoredSlips : public MundoBoletoDb {
protected:
    // The name is a QVariant so that a test can store a null name as well as a blank one; user,
    // origin and value are fixed because no test here looks at them.
    void guarda(int id, double titulo, const QVariant& nome, const QByteArray& pdf, const QDateTime& data) const
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO,"
                << " BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO)"
                << " VALUES (:ID, :TITULO, :NOME, :PDF, 'BOLETO', :DATA, 'A', 10)";
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("TITULO").setAsFloat(titulo);
        q.paramByName("NOME").setValue(nome);
        q.paramByName("PDF").setAsBlob(pdf);
        q.paramByName("DATA").setAsDateTime(data);
        q.execSql();
    }
    // A file that cannot be opened gives an empty array, so a missing file shows up as a failed
    // comparison.
    static QByteArray conteudo(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A PDF of one page with the text.
    static QString pdfCom(const QString& texto, const QString& nome)
    {
        report::Report r;
        r.addBand(report::BandKind::Detail, 10).addText({0, 0, 100, 8}, texto);
        const QString caminho = buscarPastaTemporaria() + nome;
        // Removes a file left by an earlier run, so that the one read later is surely the one
        // written here.
        QFile::remove(caminho);
        EXPECT_TRUE(report::writePdf(r.layout(), caminho));
        return caminho;
    }
    // Records the open and print requests, so no viewer or printer is started; each test gets a
    // fresh fixture and so empty records.
    ui::ScopedRecordingDesktop desktop;
};

// A fixed base date; tests add days to it to decide which slip is the newest.
const QDateTime kCriacao(QDate(2025, 3, 10), QTime(9, 0, 0));

TEST_P(StoredSlips, TheNewestStoredSlipIsWrittenIntoThePrivateFolder)
{
    guarda(1, 8101, "Tit1-antigo.pdf", "PDF-1", kCriacao);
    // The newest by date, but not by id: id 3 is dated a day earlier, so picking the highest id
    // would return "PDF-2". The blanks around the name must be trimmed from the file name.
    guarda(2, 8101, " Tit1-novo.pdf ", "PDF-3", kCriacao.addDays(2));
    guarda(3, 8101, "Tit1-meio.pdf", "PDF-2", kCriacao.addDays(1));
    // Newer than all the others but of another title, so it must not be picked for 8101.
    guarda(4, 8102, "Tit2.pdf", "OUTRO", kCriacao.addDays(5));
    const QString caminho = carregarBoleto(8101);
    EXPECT_EQ(caminho, buscarPastaTemporaria() + "Tit1-novo.pdf");
    EXPECT_EQ(conteudo(caminho), "PDF-3");
    // read again: the same file, written over
    EXPECT_EQ(carregarBoleto(8101), caminho);
    // A title without a stored slip gives an empty path and no exception.
    EXPECT_EQ(carregarBoleto(8199), QString());
}


TEST_P(StoredSlips, ABlankNameGetsATitNameOfTheTitleAndTheTime)
{
    guarda(1, 8101, QVariant(), "PDF-A", kCriacao);
    guarda(2, 8102, "   ", "PDF-B", kCriacao);
    // The made-up name is "Tit", the title, then day, month, year and time: 8101 at 14:05:09 on 10
    // March 2025 gives Tit810110032025140509.
    ScopedWorkstationClock relogio(QDateTime(QDate(2025, 3, 10), QTime(14, 5, 9)));
    const QString primeiro = carregarBoleto(8101);
    EXPECT_EQ(QFileInfo(primeiro).fileName(), "Tit810110032025140509.pdf");
    // Moves the fixed clock on by one second. The name has no finer part than seconds, so within
    // the same second the second file would replace the first.
    workstationPause(1000);
    const QString segundo = carregarBoleto(8101);
    EXPECT_EQ(QFileInfo(segundo).fileName(), "Tit810110032025140510.pdf");
    EXPECT_TRUE(QFileInfo::exists(primeiro));
    EXPECT_TRUE(QFileInfo::exists(segundo));
    EXPECT_EQ(QFileInfo(carregarBoleto(8102)).fileName(), "Tit810210032025140510.pdf");
    // Day, hour, minute and second are padded to two digits, as 01, 08, 07 and 06 show; without
    // that the parts could not be told apart.
    EXPECT_EQ(nomeArquivoBoleto(8101, QDateTime(QDate(2025, 12, 1), QTime(8, 7, 6))), "Tit810101122025080706.pdf");
}

TEST_P(StoredSlips, AStoredNameNeverReachesOutsideThePrivateFolder)
{
    const QString pasta = buscarPastaTemporaria();
    ASSERT_FALSE(pasta.isEmpty());
    struct Caso {
        const char* armazenado;
        // A null here means that nothing usable is left of the stored name and the generated "Tit"
        // name is expected. Otherwise only the last path part is kept, with backslash and colon
        // turned into hyphens, so "..\w:1.pdf" becomes "..-w-1.pdf".
        const char* escrito;
    } casos[] = {{"../x.pdf", "x.pdf"}, {"/tmp/abs/y.pdf", "y.pdf"}, {"sub/../../z.pdf", "z.pdf"},
                 {"..\\w:1.pdf", "..-w-1.pdf"}, {"..", nullptr}, {"pasta/", nullptr}};
    int id = 1;
    // The clock is fixed because the two cases without a usable name get one made from the time.
    ScopedWorkstationClock relogio(QDateTime(QDate(2025, 3, 10), QTime(14, 5, 9)));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.armazenado);
        // One row at a time: all cases share the same date, so with older rows present the newest
        // would not be defined.
        exec("DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO");
        guarda(id++, 8101, QString::fromLatin1(c.armazenado), "PDF", kCriacao);
        const QString caminho = carregarBoleto(8101);
        // absolutePath has no slash at its end while the folder's path does, hence the slash added
        // before comparing.
        EXPECT_EQ(QFileInfo(caminho).absolutePath() + '/', pasta);
        EXPECT_EQ(QFileInfo(caminho).fileName(), c.escrito ? QString::fromLatin1(c.escrito) : QStringLiteral("Tit810110032025140509.pdf"));
        EXPECT_EQ(conteudo(caminho), "PDF");
    }
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(pasta + "../x.pdf").absoluteFilePath()));
}

TEST_P(StoredSlips, OneStoredSlipOpenedOrPrintedThroughTheDesktop)
{
    guarda(1, 8101, "Tit-um.pdf", "PDF", kCriacao);
    // True opens the file, False prints it; each leaves its entry in a different desktop record.
    EXPECT_TRUE(ImprimeBoletoGerado(8101, true));
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened.front().toLocalFile(), buscarPastaTemporaria() + "Tit-um.pdf");
    EXPECT_TRUE(ImprimeBoletoGerado(8101, false));
    EXPECT_EQ(desktop.printed, QStringList{buscarPastaTemporaria() + "Tit-um.pdf"});
    EXPECT_FALSE(ImprimeBoletoGerado(8199, true));
    // any error is False
    db::Database::removeAlias(QStringLiteral("Data_Base"));
    EXPECT_FALSE(ImprimeBoletoGerado(8101, true));
    // The alias is put back at once, since code that looks up the database by this name would fail
    // without it.
    db::Database::setAlias(QStringLiteral("Data_Base"), db());
    // Neither the unknown title nor the failed lookup reached the desktop.
    EXPECT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.printed.size(), 1);
}

TEST_P(StoredSlips, NothingToMergeInEachMode)
{
    // With the second argument False an empty list is announced in a box and counts as success;
    // with True, below, it is False and silent.
    EXPECT_TRUE(ImprimeBoletosGerados({}, false, 1));
    ASSERT_EQ(dialogos->shown().size(), 1u);
    EXPECT_EQ(dialogos->shown().front().kind, ui::MessageKind::Information);
    EXPECT_EQ(dialogos->shown().front().text, "Nenhum Boleto a Ser Impresso!");
    EXPECT_FALSE(ImprimeBoletosGerados({}, true, 1));
    EXPECT_EQ(dialogos->shown().size(), 1u);
    // a file that cannot be read is an error: False and nothing shown
    EXPECT_FALSE(ImprimeBoletosGerados({buscarPastaTemporaria() + "nao-existe.pdf"}, false, 1));
    EXPECT_EQ(dialogos->shown().size(), 1u);
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_TRUE(desktop.printed.isEmpty());
}

TEST_P(StoredSlips, TheMergedSlipsAreShownOrPrintedByTheUsersModeAndImprimir)
{
    const QStringList lista{pdfCom("PRIMEIRO BOLETO", "b1.pdf"), pdfCom("SEGUNDO BOLETO", "b2.pdf")};
    const QString unido = buscarPastaTemporaria() + "Merge.pdf";

    EXPECT_TRUE(ImprimeBoletosGerados(lista, false, 1));   // no employee row: printed
    EXPECT_EQ(desktop.printed, QStringList{unido});
    // Both one-page files are in the merged file.
    EXPECT_EQ(core::contaPaginasPdf(unido), 2);
    EXPECT_TRUE(ImprimeBoletosGerados(lista, false, 0));   // Imprimir 0 opens
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened.back().toLocalFile(), unido);

    // The user name is stored with blanks around it, so the row is found only if the comparison
    // trims them.
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, MODO_EMISSAO_DOCUMENTO_EDOC)"
         " VALUES (8101, 'USUARIO BOLETO', ' " + db().session().userName + " ', 'V')");
    EXPECT_TRUE(ImprimeBoletosGerados(lista, false, 1));   // the user's mode "V" shows, even with Imprimir 1
    EXPECT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(desktop.printed.size(), 1);
    EXPECT_TRUE(dialogos->shown().empty());

    // the merge keeps the list's order
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString primeiraPagina = textoPdfBoleto(unido, {"-f", "1", "-l", "1"});
        EXPECT_TRUE(primeiraPagina.contains("PRIMEIRO BOLETO"));
        EXPECT_FALSE(primeiraPagina.contains("SEGUNDO BOLETO"));
    }

    // through the slip form: its mode and its Imprimir
    exec("UPDATE KAVRO_RH.FUNCIONARIO SET MODO_EMISSAO_DOCUMENTO_EDOC = 'I'");
    // The form takes no print arguments: it passes its own Imprimir, and its title-screen flag
    // chooses the silent answer for an empty list, as the last checks show.
    framework::FormPtr<TF_eDocImpressaoBoleto> form(framework::makeForm<TF_eDocImpressaoBoleto>());
    EXPECT_TRUE(form->ImprimeBoletosGerados(lista));
    EXPECT_EQ(desktop.printed.size(), 2);
    form->ImpressaoBoletoPelaTelaTituloReceber = true;
    EXPECT_FALSE(form->ImprimeBoletosGerados({}));
    EXPECT_TRUE(dialogos->shown().empty());
}

TEST_P(StoredSlips, TheSlipFormWritesAndPrintsTheStoredSlip)
{
    guarda(1, 8101, "Tit-form.pdf", "PDF", kCriacao);
    framework::FormPtr<TF_eDocImpressaoBoleto> form(framework::makeForm<TF_eDocImpressaoBoleto>());
    // The form's methods must give the same path and the same printing as the free functions.
    EXPECT_EQ(form->carregarBoleto(8101), buscarPastaTemporaria() + "Tit-form.pdf");
    EXPECT_TRUE(form->ImprimeBoletoGerado(8101, false));
    EXPECT_EQ(desktop.printed, QStringList{buscarPastaTemporaria() + "Tit-form.pdf"});
}

// Instantiates the TEST_P cases above, which would not run otherwise.
KAVRO_DB_TEST_SUITE(StoredSlips);

} // namespace
} // namespace kavro::banking::boletos::testes
