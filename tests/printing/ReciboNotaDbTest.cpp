// The materials receipt on both backends: the orders, approvers and buyers as lists each entry
// followed by "; ", an invoice without orders, the receiving user and the copies of the print
// dialog; and the operations the browse form and the managers reach through the interfaces.
#include "ImpressaoTestSupport.h"
#include "RelatoriosTestSupport.h"

#include "framework/widgets/NumEdit.h"
#include "platform/ui/DialogService.h"
#include "printing/ICertificadoSanitario.h"
#include "printing/IRelatoriosNotaEntrada.h"
#include "printing/RelatoriosNotaEntrada.h"
#include "printing/U_Rel_Nota_Avulsa_Certificado.h"
#include "printing/U_Rel_Nota_Entrada_Unica.h"
#include "printing/U_Relatorio_Recibo_Nota.h"

#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::printing;
using kavro::test::simplificado;
using kavro::test::textoPdf;

namespace {

// "Page size:" of pdfinfo, e.g. "841.89 x 595.276 pts (A4)".
QString tamanhoPagina(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    // A program that cannot be started, a run over 30 seconds or a failing exit code gives an
    // empty text. The caller notices it because splitting that text yields fewer than three parts.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // "Page size:" has ten characters, so mid(10) leaves the measures and trimmed removes the
    // padding before them.
    for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (linha.startsWith(QLatin1String("Page size:")))
            return linha.mid(10).trimmed();
    return {};
}

} // namespace

// Each test gets its own fixture object, and with it a fresh dialog script and a fresh temporary
// directory that is removed afterwards. The report factories are global, so they are installed in
// SetUp and taken out in TearDown.
class ReciboNotaDb : public kavro::test::RelatoriosDbTest {
protected:
    void SetUp() override
    {
        RelatoriosDbTest::SetUp();
        // A skip in the base class only returns from its own SetUp. Without this check the inserts
        // below would still run for a skipped test.
        if (IsSkipped())
            return;
        insereNotasEntrada();
        instalaRelatoriosImpressao();
    }
    void TearDown() override
    {
        // The factories are emptied before the base class tears down, so they do not stay
        // installed for later tests. TearDown also runs after a skipped SetUp.
        instalaFabricaRelatoriosNotaEntrada({});
        instalaFabricaCertificadoInspecao({});
        RelatoriosDbTest::TearDown();
    }

    ui::ScopedScriptedDialogs dialogos;
    QTemporaryDir pasta;
};

// Checks the lists on the form itself, without a PDF. The separator follows each entry, the last
// one included, so two orders give "15/2024; 16/2024; " and no orders give an empty text.
TEST_P(ReciboNotaDb, ListsTheOrdersTheirApproversAndBuyersEachFollowedByASemicolon)
{
    struct Caso {
        double nota;
        const char* ordens;
        const char* autorizantes;
        const char* executores;
    };
    const Caso casos[] = {
        // ANA approves on both levels, once; ZECA is no user of the application; DIEGO's rows are of
        // the other kind of level; "JOAO " is trimmed
        {101, "15/2024; 16/2024; ", "ANA; BRUNO; CARLA; ", "JOAO; MARIA; "},
        {102, "", "", ""},
    };
    for (const Caso& c : casos) {
        // A new form for each invoice, so the empty lists of 102 cannot be hidden by texts left
        // from 101. The queries are opened first, then the document is prepared, and only then are
        // lists and labels compared.
        TF_Relatorio_Recibo_Nota recibo;
        recibo.abreConsultas(c.nota);
        const report::Document documento = recibo.prepara();
        EXPECT_EQ(recibo.ordensCompra(), QString::fromLatin1(c.ordens)) << c.nota;
        EXPECT_EQ(recibo.autorizantes(), QString::fromLatin1(c.autorizantes)) << c.nota;
        EXPECT_EQ(recibo.executores(), QString::fromLatin1(c.executores)) << c.nota;
        EXPECT_EQ(recibo.QRLabel9->text, recibo.ordensCompra());
        EXPECT_EQ(recibo.QRLabel20->text, recibo.autorizantes());
        EXPECT_EQ(recibo.QRLabel21->text, recibo.executores());
        EXPECT_EQ(documento.pageCount(), 1);
    }
}

TEST_P(ReciboNotaDb, PrintsForTheConfirmedUserWithTheCopiesOfThePrintDialog)
{
    const QString pdf = pasta.filePath(QStringLiteral("recibo.pdf"));
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pdf);
    // The receipt of this invoice is one page long, so two copies must give the two PDF pages
    // checked below.
    impressora.setCopyCount(2);
    criaRelatoriosNotaEntrada()->imprimeReciboNota(101, QStringLiteral("Fulano de Tal"), impressora);
    const QString texto = textoPdf(pdf);
    // An empty text is taken as a sign that the tool is absent; the page count, size and content
    // checks are then skipped.
    if (texto.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(kavro::test::paginasPdf(pdf), 2);
    // A4 landscape in points, as pdfinfo rounds it or not
    const QStringList tamanho = tamanhoPagina(pdf).split(u' ');
    // Split at blanks, "841.89 x 595.276 pts (A4)" has the width at index 0 and the height at
    // index 2. The assertion keeps at(2) within the list.
    ASSERT_GE(tamanho.size(), 3) << tamanhoPagina(pdf).toStdString();
    EXPECT_EQ(qRound(tamanho.at(0).toDouble()), 842) << tamanhoPagina(pdf).toStdString();
    EXPECT_EQ(qRound(tamanho.at(2).toDouble()), 595) << tamanhoPagina(pdf).toStdString();
    const QString linhas = simplificado(texto);
    // These are substrings of the whole text. The lists appear here without the blank that ends
    // them on the form.
    for (const char* esperado : {"Recibo Materiais", "Nota: 4711 Fornecedor: 30-JOSE DA SILVA Dt. Entrada: 07/03/2024",
                                 "O.C.: 15/2024; 16/2024;", "Autorizante Compra: ANA; BRUNO; CARLA;",
                                 "Executor Compra: JOAO; MARIA;", "Receptor Compra: Fulano de Tal",
                                 "Itens Código Material Und. Qtd. Nota Qtd. Conferida",
                                 "1 1001 BOI GORDO KG 1.234,50 1.234,50", "2 1002 SAL MINERAL SC 20,00 19,00",
                                 "3 1003 VACINA AFTOSA DS 50,00"})
        EXPECT_TRUE(linhas.contains(QString::fromUtf8(esperado))) << esperado << "\n" << linhas.toStdString();
}

TEST_P(ReciboNotaDb, AnInvoiceWithoutPurchaseOrdersPrintsTheThreeListsEmpty)
{
    const QString pdf = pasta.filePath(QStringLiteral("sem_ordens.pdf"));
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pdf);
    imprimeReciboNota(102, QStringLiteral("Fulano de Tal"), impressora);
    const QString texto = textoPdf(pdf);
    if (texto.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // Split into lines, contains compares whole entries. "O.C.:" is therefore found only if
    // nothing follows the label on its line.
    const QStringList linhas = simplificado(texto).split(u'\n');
    for (const char* sozinha : {"O.C.:", "Autorizante Compra:", "Executor Compra:"})
        EXPECT_TRUE(linhas.contains(QString::fromLatin1(sozinha))) << sozinha << "\n" << texto.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Receptor Compra: Fulano de Tal")));
    EXPECT_TRUE(linhas.contains(QStringLiteral("1 1003 VACINA AFTOSA DS 50,00")));
}

TEST_P(ReciboNotaDb, TheInterfacesOpenTheirFormsModallyAndReleaseThem)
{
    auto nota = notaEntrada(101);
    QString numero;
    // The answer is registered before the form is opened, because the call below returns only once
    // the dialog has been answered. The lambda reads the field while the form still exists.
    dialogos.answerDialog<TF_Rel_Nota_Entrada_Unica>([&](TF_Rel_Nota_Entrada_Unica& f) {
        numero = f.NotaEntradaID->text();
        return int(QDialog::Rejected);
    });
    criaRelatoriosNotaEntrada()->relatorioNotaEntradaUnica(nullptr, *nota);
    EXPECT_EQ(numero, QStringLiteral("4711"));

    insereNotasSaida();
    NotaCertificado n;
    n.sequencialNotaSaida = 900;
    n.notaSaida = 5501;
    n.codigoEmpresa = 5;
    // Starts at 0, so the expected 2 can only come from the dialog's field and also shows that the
    // answer ran.
    double vias = 0;
    dialogos.answerDialog<TF_Rel_Nota_Avulsa_Certificado_Inspecao>([&](TF_Rel_Nota_Avulsa_Certificado_Inspecao& f) {
        vias = f.edVias->Value();
        return int(QDialog::Rejected);
    });
    criaCertificadoInspecao()->certificadoInspecao(n);
    EXPECT_EQ(vias, 2);
    // One dialog for each interface call; no message box may have appeared either.
    ASSERT_EQ(dialogos.dialogsRun().size(), 2u);
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(" | ").toStdString();
}

// TEST_P only registers test patterns; they run once the suite is instantiated with its
// parameters.
KAVRO_DB_TEST_SUITE(ReciboNotaDb);
