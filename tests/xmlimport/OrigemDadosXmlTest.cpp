// The XML source dialog's rules without controls: control states, the checks before an import, the
// service's address and reply, versions and generations, the folder search with its backup move and
// the text clean-up.
#include "support/Fixtures.h"
#include "xmlimport/OrigemDadosXml.h"

#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;
using T = TipoDocumentoOrigem;
using F = FonteCTe;

// The ASSERT ends only this helper, not the calling test, so a failed open is reported and the
// test goes on. The parent folder must already exist, because QFile does not create folders.
// WriteOnly truncates, so writing the same path again replaces the content, and the file is closed
// when f leaves scope, ready for the code under test to read or move.
void grava(const QString& caminho, const QByteArray& conteudo)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// A file that is missing or cannot be opened gives the same empty array as an empty file.
// Comparing the result with non-empty content therefore also proves that the file exists.
QByteArray le(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Feeds kind, source and the click that caused the change to estadoDadosXml and compares the whole
// returned state. The click matters for one pair only: a CT-e from a folder is labelled "Arquivo
// XML" after a kind click and "Caminho" after a source click, with the same flags in both. For an
// NF-e the source makes no difference.
TEST(OrigemDadosXml, TheControlsFollowTheKindAndTheSource)
{
    const struct {
        T tipo;
        F fonte;
        bool fonteMudou;
        const char* rotulo;
        // The flags stand in the order in which the loop checks them, so a new flag needs a value
        // in each row as well as an EXPECT of its own.
        bool arquivo, pasta, fonteHabilitada, camposPasta, preferencias;
    } casos[] = {
        {T::NFe, F::Arquivo, false, "Chave de Acesso", false, false, false, false, false},
        {T::NFe, F::Pasta, false, "Chave de Acesso", false, false, false, false, false},
        {T::CTe, F::Arquivo, false, "Arquivo XML", true, false, true, false, false},
        {T::CTe, F::Pasta, false, "Arquivo XML", false, true, true, true, true},
        {T::CTe, F::Pasta, true, "Caminho", false, true, true, true, true},
        {T::CTe, F::Arquivo, true, "Arquivo XML", true, false, true, false, false},
    };
    for (const auto& c : casos) {
        const EstadoDadosXml e = estadoDadosXml(c.tipo, c.fonte, c.fonteMudou);
        // Kind and source are not in this text; it tells rows apart by label and click, which is
        // enough to find a failing row in most cases but not between the two NF-e rows.
        const std::string onde = c.rotulo + std::string(c.fonteMudou ? " (source click)" : " (kind click)");
        EXPECT_EQ(e.lblComando, QString::fromUtf8(c.rotulo)) << onde;
        EXPECT_EQ(e.b_arquivo, c.arquivo) << onde;
        EXPECT_EQ(e.btnImportacaoPasta, c.pasta) << onde;
        EXPECT_EQ(e.RGTipoImportacao, c.fonteHabilitada) << onde;
        EXPECT_EQ(e.camposPasta, c.camposPasta) << onde;
        EXPECT_EQ(e.preferencias, c.preferencias) << onde;
    }
}

// Each row breaks one rule while the fields checked earlier are filled in, which fixes the order
// for a folder import: path, backup folder, presence of the key, length of the key. Swapping two
// checks would show up only where a row leaves both fields wrong.
TEST(OrigemDadosXml, TheChecksBeforeAnImportRefuseInOrder)
{
    QTemporaryDir dir;
    const QString existente = dir.filePath(QStringLiteral("cte.xml"));
    grava(existente, "<cteProc/>");
    // By modulo 11 the digit after 43 ones would be 2 (weighted sum 229, remainder 9, 11 - 9), yet
    // the folder row with this key is accepted. The key searched for in a folder is thus held to
    // its length, not to its check digit.
    const QString chaveCTe = QString(44, QLatin1Char('1'));
    const QString semDigito = QStringLiteral("3524031122233300018155001000000123100000123");   // 43 digits
    // The check digit for these 43 leading digits is 5: the weights 2 to 9 from the right give
    // 336, the remainder by 11 is 6, and 11 - 6 = 5. This key ends in 6 and is refused; the last
    // row carries the same key ending in 5 and is accepted.
    const QString digitoErrado = QStringLiteral("35240311222333000181550010000001231000001236");
    const struct {
        // The initialisers are positional: kind, source, the main field edt_ChaveAcesso (key, file
        // or folder, depending on the first two), the backup folder and edtChaveAcesso, the key to
        // look for in the folder.
        EntradaDadosXml e;
        const char* texto;   // null: accepted
        const char* foco;
        bool erro;
    } casos[] = {
        {{T::NFe, F::Arquivo, QStringLiteral("   "), {}, {}}, "É necessário informar uma chave de acesso! Por favor Verifique!", "", false},
        {{T::CTe, F::Pasta, QString(), {}, {}}, "É necessário informar o caminho! Por favor Verifique!", "", false},
        {{T::CTe, F::Arquivo, QString(), {}, {}}, "É necessário informar um arquivo XML CTe válido! Por favor Verifique!", "", false},
        {{T::CTe, F::Pasta, dir.path(), QString(), chaveCTe},
         "É necessário informar o caminho de backup dos arquivos! Por favor Verifique!", "edtCaminhoBackup", false},
        {{T::CTe, F::Pasta, dir.path(), dir.path(), QString()}, "É necessário informar a chave a ser localizada! Por favor Verifique!", "edtChaveAcesso", false},
        {{T::CTe, F::Pasta, dir.path(), dir.path(), chaveCTe.left(43)}, "Informe uma chave válida! Por favor Verifique!", "edtChaveAcesso", false},
        {{T::CTe, F::Pasta, dir.path(), dir.path(), chaveCTe}, nullptr, "", false},
        {{T::CTe, F::Arquivo, dir.filePath(QStringLiteral("falta")), {}, {}}, "Arquivo Inexistente !", "edt_ChaveAcesso", true},
        {{T::CTe, F::Arquivo, dir.filePath(QStringLiteral("cte")), {}, {}}, nullptr, "", false},
        {{T::NFe, F::Arquivo, semDigito, {}, {}}, "", "edt_ChaveAcesso", false},
        {{T::NFe, F::Arquivo, digitoErrado, {}, {}}, "", "edt_ChaveAcesso", false},
        {{T::NFe, F::Arquivo, QStringLiteral("35240311222333000181550010000001231000001235"), {}, {}}, nullptr, "", false},
    };
    // The row is copied because the check takes its input by modifiable reference and may complete
    // the file name in it; the table itself is const.
    for (auto c : casos) {
        const std::optional<RecusaDadosXml> r = recusaImportacaoDadosXml(c.e);
        const std::string onde = c.e.edt_ChaveAcesso.toStdString() + " / " + c.e.edtChaveAcesso.toStdString();
        if (!c.texto) {
            EXPECT_FALSE(r) << onde << ": " << (r ? r->texto.toStdString() : "");
            continue;
        }
        // It must be an ASSERT: the lines below dereference r, which is empty when the input was
        // accepted.
        ASSERT_TRUE(r) << onde;
        // An empty expected text means that some message is required but its wording is not fixed
        // here, as in the two rows with a bad NF-e key.
        if (*c.texto)
            EXPECT_EQ(r->texto, QString::fromUtf8(c.texto)) << onde;
        else
            EXPECT_FALSE(r->texto.isEmpty()) << onde;
        EXPECT_EQ(r->foco, QString::fromUtf8(c.foco)) << onde;
        EXPECT_EQ(r->erro, c.erro) << onde;
    }
    // The file name gets its extension before the check.
    EntradaDadosXml semExtensao{T::CTe, F::Arquivo, dir.filePath(QStringLiteral("cte")), {}, {}};
    // The result is ignored on purpose, since only the change to the argument counts: ".../cte"
    // has to come back as ".../cte.xml", the file written at the start.
    recusaImportacaoDadosXml(semExtensao);
    EXPECT_EQ(semExtensao.edt_ChaveAcesso, existente);
}

// The group name holds spaces and an ampersand. Left as it is, the "&" would end the grupo value
// and start another parameter; encoded, "PLANTA & CIA" becomes "PLANTA+%26+CIA".
TEST(OrigemDadosXml, TheServiceAddressEncodesEveryValue)
{
    EXPECT_EQ(enderecoXmlNotaServico(QStringLiteral("https://edoc:8443"), QStringLiteral("3524"), QStringLiteral("PLANTA & CIA"),
                                     QStringLiteral("11222333000181")),
              QStringLiteral("https://edoc:8443/ManagerAPIWeb/nfe/xml?ChaveNota=3524&encode=true&grupo=PLANTA+%26+CIA&cnpj=11222333000181"));
}

TEST(OrigemDadosXml, AReplyReportingAnExceptionRaises)
{
    QStringList avisos;
    // Collects the warnings in place of showing them, so the test can tell a reply that warns and
    // raises from one that only raises.
    const auto avisa = [&](const QString& t) { avisos << t; };
    EXPECT_NO_THROW(validaRetornoServicoXml(QStringLiteral("<nfeProc versao=\"4.00\"/>"), QStringLiteral("|"), avisa));
    try {
        validaRetornoServicoXml(QStringLiteral("EXCEPTION;EspdManNFeHandleNotFoundException;Handle"), QStringLiteral(";"), avisa);
        FAIL() << "not raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), avisoNotaNaoEncontradaServico());
    }
    // The unknown-handle reply gives one warning with the long instructions and also raises the
    // shorter message. The count also shows that the normal reply before it warned about nothing.
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0].split(QLatin1Char('\n')),
              (QStringList{"Nota Fiscal não encontrada! ", "Por favor, verifique estes passos:", "", "1) Integridade do XML ( Pode estar corrompido).",
                           "2) Está salvo em formato ANSI.", "Caso afirmativo siga os seguintes passos:", "1) Descarte o XML enviado pelo fornecedor.",
                           "2) Efetue o download do XML no site da receita federal utilizando a chave de acesso da nota e o Certificado Digital.",
                           "3) Salve em formato ANSI.", "4) Importe novamente na pasta do edoc.", "5) Tente novamente."}));
    try {
        // Split at ";", the third part is the message: "EXCEPTION;E123;Grupo sem acesso" raises
        // "Grupo sem acesso".
        validaRetornoServicoXml(QStringLiteral("EXCEPTION;E123;Grupo sem acesso"), QStringLiteral(";"), avisa);
        FAIL() << "not raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Grupo sem acesso"));
    }
    // With "|" as the delimiter the pipes were taken out before: the whole reply is the message.
    try {
        validaRetornoServicoXml(QStringLiteral("EXCEPTIONE123Grupo sem acesso"), QStringLiteral("|"), avisa);
        FAIL() << "not raised";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("EXCEPTIONE123Grupo sem acesso"));
    }
}

TEST(OrigemDadosXml, TheVersionChoosesTheGeneration)
{
    // The pair of asserts shows that neither document order nor the highest number decides: 4.00
    // is preferred to an outer 3.10, but 2.00 is preferred to an inner 4.00. A version not known
    // for the kind, such as 1.10, gives an empty string.
    EXPECT_EQ(versaoDocumentoOrigem(T::NFe, QStringLiteral("<a versao=\"3.10\"><b versao=\"4.00\"/></a>")), QStringLiteral("4.00"));
    EXPECT_EQ(versaoDocumentoOrigem(T::NFe, QStringLiteral("<a versao=\"2.00\"><b versao=\"4.00\"/></a>")), QStringLiteral("2.00"));
    EXPECT_EQ(versaoDocumentoOrigem(T::NFe, QStringLiteral("<a versao=\"1.10\"/>")), QString());
    EXPECT_EQ(versaoDocumentoOrigem(T::CTe, QStringLiteral("<cteProc versao=\"2.0\"/>")), QStringLiteral("2.0"));
    EXPECT_EQ(versaoDocumentoOrigem(T::CTe, QStringLiteral("not xml")), QString());
    // The version is matched as text, not as a number: for a CT-e "2.0" is generation 1 and "2.00"
    // is generation 2. An empty version gives 0 for an NF-e but 2 for a CT-e, so a CT-e without a
    // readable version still gets a generation.
    const struct {
        T tipo;
        const char* versao;
        int geracao;
    } tabela[] = {{T::NFe, "2.00", 1}, {T::NFe, "3.10", 2}, {T::NFe, "4.00", 3}, {T::NFe, "1.10", 0}, {T::NFe, "", 0},
                  {T::CTe, "1.04", 1}, {T::CTe, "2.0", 1}, {T::CTe, "3.00", 3}, {T::CTe, "4.00", 3}, {T::CTe, "2.00", 2}, {T::CTe, "", 2}};
    for (const auto& c : tabela)
        EXPECT_EQ(geracaoDaVersao(c.tipo, QString::fromLatin1(c.versao)), c.geracao) << c.versao;
    // Public CT-e samples of each layout.
    const struct {
        const char* arquivo;
        int geracao;
    } amostras[] = {{"sped-da/examples/cte/fixtures/cte_hom_com_prot.xml", 3},
                    {"brazilfiscalreport/tests/fixtures/dacte/dacte_icms_st.xml", 3},
                    {"sped-da/examples/cte/fixtures/cte_hom_prot_canc.xml", 2},
                    {"sped-nfe/tests/fixtures/xml/cte.xml", 1}};
    for (const auto& a : amostras) {
        const QByteArray texto = le(fixturePath(QString::fromLatin1(a.arquivo)));
        // An empty read is how an absent sample shows itself, so it is dealt with before the text
        // is parsed; otherwise the CT-e fallback to generation 2 could pass for a real result.
        KAVRO_REQUIRE_FIXTURE(!texto.isEmpty(), a.arquivo);
        EXPECT_EQ(geracaoDaVersao(T::CTe, versaoDocumentoOrigem(T::CTe, QString::fromUtf8(texto))), a.geracao) << a.arquivo;
    }
}

TEST(OrigemDadosXml, TheLastMatchingFileOfTheFolderMovesToTheBackupWhole)
{
    QTemporaryDir dir;
    const QString chave = QStringLiteral("35240333444555000181570010000000451000000459");
    // Both names contain the key and differ in their prefix, so the content tells which one was
    // taken: "b-" wins as the last match.
    grava(dir.filePath(QStringLiteral("a-") + chave + QStringLiteral(".xml")), "<primeiro/>");
    grava(dir.filePath(QStringLiteral("b-") + chave + QStringLiteral(".xml")), "<segundo/>");
    grava(dir.filePath(QStringLiteral("outro.xml")), "<outro/>");
    const QString backup = dir.filePath(QStringLiteral("backup/2026/12"));
    EXPECT_FALSE(procuraCTeNaPasta(dir.path(), QStringLiteral("999"), backup));
    const std::optional<ArquivoCTePasta> a = procuraCTeNaPasta(dir.path(), chave, backup);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->nome, QStringLiteral("b-") + chave + QStringLiteral(".xml"));
    EXPECT_EQ(a->texto, QStringLiteral("<segundo/>"));
    EXPECT_TRUE(QDir(backup).exists()) << "made with its parents";
    moveCTeParaBackup(*a);
    EXPECT_EQ(le(QDir(backup).filePath(a->nome)), QByteArray("<segundo/>"));
    EXPECT_FALSE(QFile::exists(dir.filePath(a->nome)));
    // The found record still names the old place after the move, so a second call meets a missing
    // source and must return without raising.
    EXPECT_NO_THROW(moveCTeParaBackup(*a)) << "a file already moved is left alone";

    // A backup that cannot be written keeps the supplier's file.
    const std::optional<ArquivoCTePasta> b = procuraCTeNaPasta(dir.path(), chave, backup);
    // With "b-" gone from the folder the search now returns "a-", as the content "<primeiro/>"
    // below confirms. The moved copy lies in a subfolder of the searched folder and is not what
    // comes back.
    ASSERT_TRUE(b);
    ASSERT_TRUE(QDir(backup).mkpath(b->nome));   // a folder where the file should go
    EXPECT_THROW(moveCTeParaBackup(*b), Error);
    EXPECT_EQ(le(dir.filePath(b->nome)), QByteArray("<primeiro/>"));
}

// A Latin-1 CT-e of the folder is read in the encoding it declares and reaches the backup byte for
// byte; the same bytes declared UTF-8 are refused naming the file, which stays where it was.
TEST(OrigemDadosXml, AFolderFileIsReadInItsDeclaredEncodingAndBackedUpWhole)
{
    QTemporaryDir dir;
    const QString chave = QStringLiteral("35240333444555000181570010000000451000000459");
    // The byte C3 is "Ã" in Latin-1. The hex escape ends before the "O", which is not a hex digit,
    // so the literal holds the bytes C3 4F.
    const QByteArray latin1("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><cteProc><xNome>TRANSPORTES S\xC3O JO\xC3O</xNome></cteProc>");
    const QString nome = QStringLiteral("cte-") + chave + QStringLiteral(".xml");
    grava(dir.filePath(nome), latin1);
    const QString backup = dir.filePath(QStringLiteral("backup"));
    const std::optional<ArquivoCTePasta> a = procuraCTeNaPasta(dir.path(), chave, backup);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->texto.contains(QStringLiteral("TRANSPORTES SÃO JOÃO")));
    moveCTeParaBackup(*a);
    EXPECT_EQ(le(QDir(backup).filePath(nome)), latin1);

    QByteArray declaradoUtf8 = latin1;
    // Only the declaration changes. In UTF-8 the byte C3 opens a two-byte sequence and needs a
    // continuation byte from 80 to BF; the 4F that follows makes the content invalid.
    declaradoUtf8.replace("ISO-8859-1", "UTF-8");
    grava(dir.filePath(nome), declaradoUtf8);
    // It stays empty when nothing is raised, so the comparison below also fails if the file is
    // accepted.
    QString erro;
    try {
        procuraCTeNaPasta(dir.path(), chave, backup);
    } catch (const Error& e) {
        erro = e.message();
    }
    EXPECT_EQ(erro, QStringLiteral("O arquivo \"%1\" não pode ser importado: ele declara a codificação UTF-8, e o seu conteúdo não é válido nela.")
                        .arg(dir.filePath(nome)));
    EXPECT_EQ(le(dir.filePath(nome)), declaradoUtf8);
}

// The order of the lists matters because later ones search text already changed by earlier ones.
// "Ã‡Ãƒ" first becomes "A‡Aƒ", then "A‡" becomes "C", leaving "CAƒ". The fragments in the table
// are therefore written with a plain "A" or "i", the form they have after the accents are gone.
TEST(OrigemDadosXml, TheCleanUpAppliesItsListsInOrder)
{
    const struct {
        const char* de;
        const char* para;
    } casos[] = {
        {"Ação", "Acao"},            // accents
        {"50%", "50e"},              // symbols
        {"Ðß", "DB"},                // further letters
        {"i»¿fim", "fim"},           // wrong code page
        // "Ã" turned into "A" by the first list, the fragment is found as "A‡" and "ƒ" stays
        {"Ã‡Ãƒ", "CAƒ"},
        {"A£o A©", "ao e"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(retiraCaracteres(QString::fromUtf8(c.de)), QString::fromUtf8(c.para)) << c.de;
}

} // namespace
} // namespace kavro::test
