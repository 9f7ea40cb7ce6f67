// PDF merge through qpdf, and the workstation helpers.
#include "core/U_KAVRO_Pdf.h"
#include "core/U_KAVRO_Sistema.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Must stand before the qpdf headers, which look at it while they are being included.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

using namespace kavro::core;

namespace {

// Page sizes serve as marks: a merged file shows by its widths which source each page came from.
// The painter is declared after the writer and so destroyed first, which ends the drawing and
// completes the file before the function returns.
void criaPdf(const QString& arquivo, int paginas, QPageSize::PageSizeId tamanho)
{
    QPdfWriter escritor(arquivo);
    escritor.setPageSize(QPageSize(tamanho));
    QPainter pintor(&escritor);
    for (int i = 1; i <= paginas; ++i) {
        // The first page exists as soon as painting begins, so three pages need two calls.
        if (i > 1)
            escritor.newPage();
        pintor.drawText(200, 200, QStringLiteral("Página %1").arg(i));
    }
}

// Widths in points of the pages of a PDF, in order.
std::vector<int> largurasPaginas(const QString& arquivo)
{
    QPDF pdf;
    pdf.processFile(QFile::encodeName(arquivo).constData());
    std::vector<int> r;
    for (auto& pagina : QPDFPageDocumentHelper(pdf).getAllPages()) {
        // A page may inherit its box from a parent node of the page tree, which this lookup
        // follows. False asks for no private copy, as the box is only read.
        QPDFObjectHandle caixa = pagina.getAttribute("/MediaBox", false);
        // Adding 0.5 before the cut to int rounds to the nearest point: A5 is 148 mm or about
        // 419.5 points wide and counts as 420.
        r.push_back(int(caixa.getArrayItem(2).getNumericValue() - caixa.getArrayItem(0).getNumericValue() + 0.5));
    }
    return r;
}

class UnePdfs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pasta_.isValid());
        a4_ = pasta_.filePath("a4.pdf");
        a5_ = pasta_.filePath("a5.pdf");
        criaPdf(a4_, 2, QPageSize::A4);
        criaPdf(a5_, 3, QPageSize::A5);
        // The process number keeps test runs at the same time from writing to the same file in the
        // temporary folder.
        nome_ = QStringLiteral("kavro-core-merge-%1.pdf").arg(QCoreApplication::applicationPid());
    }
    // The folder and the name are joined directly, so the folder must come with its trailing
    // separator.
    void TearDown() override { QFile::remove(kavro::buscarPastaTemporaria() + nome_); }

    QTemporaryDir pasta_;
    QString a4_, a5_, nome_;
};

TEST_F(UnePdfs, MergesInListOrder)
{
    QString caminho;
    // A5 stands in the list twice, which shows that a repeated file is merged again and not
    // dropped: 3 + 2 + 3 pages make 8.
    unePdfs({a5_, a4_, a5_}, nome_, caminho);
    // The merged file lands in the library's private folder, never in the shared one.
    EXPECT_EQ(caminho, kavro::buscarPastaTemporaria() + nome_);
    EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).filePath(nome_)));
    EXPECT_EQ(contaPaginasPdf(caminho), 8);
    EXPECT_EQ(largurasPaginas(caminho), (std::vector<int>{420, 420, 420, 595, 595, 420, 420, 420}));
}

TEST_F(UnePdfs, EmptyListLeavesNoFileAndFailuresRaise)
{
    // A merged file of an earlier run is not taken for this one's.
    const QString destino = unePdfs({a4_}, nome_);
    ASSERT_TRUE(QFile::exists(destino));
    // An empty list still returns the path, so callers cannot take a returned path as proof that a
    // file exists.
    EXPECT_EQ(unePdfs({}, nome_), destino);
    EXPECT_FALSE(QFile::exists(destino));

    // The first file is good and the second is missing, so a merge written step by step would
    // leave a partial file behind.
    EXPECT_THROW(unePdfs({a4_, pasta_.filePath("nao-existe.pdf")}, nome_), kavro::Error);
    EXPECT_FALSE(QFile::exists(destino));

    QFile lixo(pasta_.filePath("lixo.pdf"));
    ASSERT_TRUE(lixo.open(QIODevice::WriteOnly));
    lixo.write("isto nao e um pdf");
    lixo.close();
    EXPECT_THROW(unePdfs({lixo.fileName()}, nome_), kavro::Error);
    EXPECT_THROW(contaPaginasPdf(lixo.fileName()), kavro::Error);
}

// The client's name is trimmed and put in capitals. Names that are too short, reserved or contain
// characters outside those accepted give way to the computer's name, cut to 15 characters. The
// literal with the accented character is split in two because its last escape would otherwise take
// in the digits 01.
TEST(Sistema, NomeTerminal)
{
    const QByteArray anterior = qgetenv("ClientName");
    // Remembered apart from the value, so that a variable that was not set is removed at the end
    // and not left empty.
    const bool tinha = qEnvironmentVariableIsSet("ClientName");
    const QString computador = QSysInfo::machineHostName().left(15).toUpper();
    const struct {
        const char* cliente;
        QString esperado;
    } casos[] = {
        {"estacao09", "ESTACAO09"}, {"  caixa-02  ", "CAIXA-02"}, {"ab", computador}, {"", computador},
        {"Console", computador}, {"MS Sans Serif", computador}, {"pc?01", computador}, {"pc\xc3\xbf" "01", computador},
    };
    for (const auto& c : casos) {
        qputenv("ClientName", QByteArray(c.cliente));
        EXPECT_EQ(nomeTerminal(), c.esperado) << c.cliente;
    }
    if (tinha)
        qputenv("ClientName", anterior);
    else
        qunsetenv("ClientName");
}

TEST(Sistema, FilesThatDoNotExist)
{
    EXPECT_FALSE(abreArquivo(QStringLiteral("/nao/existe/arquivo.pdf")));
    EXPECT_FALSE(imprimeArquivo(QStringLiteral("/nao/existe/arquivo.pdf")));
    // A library that cannot be loaded is answered with false and not with an error.
    EXPECT_FALSE(dllCarregavel(QStringLiteral("/nao/existe/PDFSplitMerge.so")));
    EXPECT_FALSE(pastaEspecial(QStandardPaths::TempLocation).isEmpty());
}

} // namespace
