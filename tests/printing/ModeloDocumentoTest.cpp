// Rules of the document models that need no database: the name a document is written under, a
// model's code as typed, and the CT-e states that bar their documents.
#include "printing/ImprimeDocumentoCTe.h"
#include "printing/ModeloDocumento.h"

#include <gtest/gtest.h>

namespace kavro::printing {
namespace {

// Runs plain functions against tables of inputs and expected results: the file name a document is
// written under, the number read from a typed code, and whether a CT-e's state bars its documents.
TEST(ModeloDocumento, ADocumentIsWrittenUnderItsBaseNameCleanedAsAnOdt)
{
    // Folders are cut at either kind of slash, forbidden characters and leading dots are dropped,
    // and the extension becomes .odt. Where no name is left, as for ".." or "pasta/",
    // documento.odt stands in.
    const struct {
        const char* nomeArquivo;
        const char* esperado;
    } casos[] = {
        {"termo.odt", "termo.odt"},
        {"termo", "termo.odt"},
        {"contrato-12.doc", "contrato-12.odt"},
        {"../x", "x.odt"},
        {"../../etc/passwd", "passwd.odt"},
        {"C:\\WINDOWS\\TEMP\\declaração.doc", "declaração.odt"},
        {"/tmp/abs.odt", "abs.odt"},
        {"a:b*c?\"<d>|e.docx", "abcde.odt"},
        {"..", "documento.odt"},
        {".", "documento.odt"},
        {"", "documento.odt"},
        {".oculto", "oculto.odt"},
        {"pasta/", "documento.odt"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(nomeArquivoDocumento(QString::fromUtf8(c.nomeArquivo)), QString::fromUtf8(c.esperado)) << c.nomeArquivo;
}

TEST(ModeloDocumento, AModelsCodeIsAWholeNumber)
{
    // Blanks around the digits are accepted, but trailing text or a decimal comma refuses the
    // whole code instead of yielding its leading digits.
    EXPECT_EQ(codigoModelo(" 9700 "), 9700.0);
    EXPECT_EQ(codigoModelo("0"), 0.0);
    for (const char* texto : {"", "12a", "1 OR 1=1", "1,5", "1'"})
        EXPECT_FALSE(codigoModelo(texto)) << texto;
}

TEST(ModeloDocumento, OnlyACTeIssuedNormallyAndNotAuthorisedIsBarred)
{
    // P is barred under form 1 and passes under 5; A passes under 1.
    const struct {
        const char* situacao;
        int forma;
        bool barrado;
    } casos[] = {{"A", 1, false}, {"P", 1, true}, {"D", 1, true}, {"C", 1, true}, {"P", 5, false}, {"D", 4, false}, {"A", 3, false}};
    for (const auto& c : casos)
        EXPECT_EQ(cteNaoAutorizado(c.situacao, c.forma), c.barrado) << c.situacao << c.forma;
    EXPECT_EQ(mensagemCTeNaoAutorizado("1501"), "O CT-e 1501 Não esta com situação Autorizada! Por favor Verifique.");
}

} // namespace
} // namespace kavro::printing
