/*
 * Exercises the attachments of an inbound invoice against a database, along with the pure rules
 * for button states, file names and executable detection. The fixture ties one cached-update query
 * to the inbound:: functions through its onNewRecord, beforePost and afterPost hooks, so
 * appending, editing and posting a row is what drives the rules. The chosen file travels as a path
 * in arquivoAnexado, which has to be set before the post because the afterPost hook reads it.
 * Results are then checked through separate queries, through a reopened list, or through a
 * callback that records what would have been opened.
 */
#include "NotaEntradaTestSupport.h"
#include "inbound/vinculos/AnexosNota.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kavro::test {
namespace {

class AnexosNotaDbTest : public NotaEntradaDbTest {
protected:
    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip raised in the base SetUp does not leave this function by itself, so it returns
        // here before touching the database.
        if (IsSkipped())
            return;
        chave = insereNota(Nota{});
        inbound::preparaUpdNotaEntradaAnexos(upd);
        anexos.sql() = inbound::sqlNotaEntradaAnexos();
        anexos.setCachedUpdates(true);
        anexos.setUpdateObject(&upd);
        // The hooks capture this, so chave and arquivoAnexado are read at the moment of the append
        // or post, not when the hooks are assigned.
        anexos.onNewRecord = [this](db::Query& q) { inbound::novoAnexoNota(q, chave); };
        anexos.beforePost = [](db::Query& q) { inbound::verificaAnexoNota(q); };
        // The hook stores the bytes during the post itself: the tests find them in the table
        // without calling applyUpdates. It also empties arquivoAnexado after a successful save, so
        // a later edit of the row does not attach the file again.
        anexos.afterPost = [this](db::Query& q) { inbound::gravaAnexoNota(q, arquivoAnexado); };
        abre();
    }
    void abre()
    {
        // Closing first makes the next open run the SELECT again, so rows and values written by
        // other queries become visible.
        anexos.close();
        anexos.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(chave);
        anexos.open();
    }
    // EXPECT is used because ASSERT cannot return from a function that gives back a value. The
    // QFile closes when it goes out of scope, so the bytes are on disk before the caller uses the
    // path.
    QString arquivo(const QString& nome, const QByteArray& bytes)
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
    // Reads through its own query, so the result is what the table holds and not what the anexos
    // dataset has buffered.
    QByteArray guardado(double id)
    {
        db::Query q(db());
        q.sql() << "SELECT ARQUIVO FROM KAVRO_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :ID";
        q.paramByName("ID").setAsFloat(id);
        q.open();
        return q.field(0).asBytes();
    }
    // The file on disk gets a neutral name (escolhido1, escolhido2 and so on), while nome goes
    // only into NOME_ARQUIVO. That lets a test store a name like ../../x.sh without creating such
    // a path. The returned key is read from the row that was just posted.
    double anexa(const QString& nome, const QByteArray& bytes, const QString& descricao = QStringLiteral("NOTA DIGITALIZADA"))
    {
        arquivoAnexado = arquivo(QStringLiteral("escolhido%1").arg(++escolhidos), bytes);
        anexos.append();
        anexos.fieldByName("NOME_ARQUIVO").setAsString(nome);
        anexos.fieldByName("DESCRICAO").setAsString(descricao);
        anexos.post();
        return anexos.fieldByName("ID_NOTA_ENTRADA_ANEXOS").asFloat();
    }
    // One number serves as key of both the title and its attachment: seq 9350 gives title 9350
    // with attachment 9350, named boleto9350.pdf. A null nota makes a title that belongs to no
    // invoice.
    void titulo(int seq, const char* numero, QVariant nota)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, SEQUENCIAL_NOTA_ENTRADA) VALUES (:S, :N, :NOTA)";
        q.paramByName("S").setAsFloat(seq);
        q.paramByName("N").setAsString(QString::fromLatin1(numero));
        // An empty QVariant carries no type of its own, so the parameter is typed before it
        // receives the value.
        q.paramByName("NOTA").setDataType(db::FieldType::Float);
        q.paramByName("NOTA").setValue(nota);
        q.execSql();
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)"
                            " VALUES (%1, %1, 'BOLETO', 'boleto%1.pdf')").arg(seq));
    }
    // Reopens the list before reading, and keeps the rows in query order, so comparing the result
    // also checks the sorting.
    QStringList origens()
    {
        abre();
        QStringList out;
        for (anexos.first(); !anexos.eof(); anexos.next())
            out << anexos.fieldByName("ORIGEM").asString();
        return out;
    }
    ui::ScriptedDialogService& dialogos() { return *dialogs; }

    int chave = 0;
    int escolhidos = 0;
    QString arquivoAnexado;
    QTemporaryDir pasta;
    db::UpdateSQL upd;
    db::Query anexos{QStringLiteral("Data_Base")};
};

TEST_P(AnexosNotaDbTest, AFileIsAskedBeforeTheDescriptionItsBytesAreStoredAndADescriptionChangeKeepsThem)
{
    anexos.append();
    // File and description are both missing, yet a single message is expected: the first refusal
    // ends the post with Abort before the description is looked at.
    EXPECT_THROW(anexos.post(), Abort);
    EXPECT_EQ(dialogos().texts(), QStringList{"OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."});
    anexos.fieldByName("NOME_ARQUIVO").setAsString(QStringLiteral("nota.pdf"));
    dialogos().clear();
    EXPECT_THROW(anexos.post(), Abort);
    EXPECT_EQ(dialogos().texts(), QStringList{"OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."});
    // The refused row is still being inserted; it has to be discarded before anexa appends
    // another.
    anexos.cancel();

    // The length is explicit because the content holds a zero byte: 17 characters of text plus two
    // binary bytes make 19. Without it the array would end at the zero and binary storage would go
    // untested.
    const QByteArray pdf("%PDF-1.4 conteudo\x00\x01", 19);
    const double id = anexa(QStringLiteral("nota.pdf"), pdf);
    EXPECT_TRUE(arquivoAnexado.isEmpty());
    EXPECT_EQ(guardado(id), pdf);
    EXPECT_EQ(anexos.fieldByName("ID_ANEXO").asFloat(), id);

    abre();
    // arquivoAnexado is empty at this point, so the post has no new file and must leave the stored
    // bytes alone.
    anexos.edit();
    anexos.fieldByName("DESCRICAO").setAsString(QStringLiteral("OUTRA DESCRICAO"));
    anexos.post();
    EXPECT_EQ(guardado(id), pdf);
    abre();
    EXPECT_EQ(anexos.fieldByName("DESCRICAO").asString(), QStringLiteral("OUTRA DESCRICAO"));

    // a file that can no longer be read fails the save
    arquivoAnexado = pasta.filePath(QStringLiteral("sumiu.pdf"));
    // The path set above was never created. An unreadable file raises Error, unlike the Abort of a
    // refused rule.
    anexos.edit();
    anexos.fieldByName("DESCRICAO").setAsString(QStringLiteral("TERCEIRA"));
    EXPECT_THROW(anexos.post(), Error);
}

TEST_P(AnexosNotaDbTest, TitleAttachmentsAreListedByTheirNumberUntilTheInvoiceConsumesATitle)
{
    titulo(9350, "T-50", chave);             // the invoice's own title
    titulo(9351, "T-51", chave);             // own, but paid by a cattle settlement
    titulo(9352, "T-52", QVariant());        // of the settlement
    titulo(9353, "T-53", QVariant());        // consumed by the invoice
    // Settlement 9350 is tied to the invoice and pays with titles 9351 and 9352. Title 9352 is
    // therefore reached although it names no invoice, and 9351 is reached by two routes but must
    // be listed once.
    exec("INSERT INTO KAVRO_PEC.ACERTO (ID_ACERTO) VALUES (9350)");
    exec(QStringLiteral("INSERT INTO KAVRO_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (9350, %1)").arg(chave));
    exec("INSERT INTO KAVRO_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) VALUES (9350, 9351)");
    exec("INSERT INTO KAVRO_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO, SEQUENCIAL_TITULO_PAGAR) VALUES (9350, 9352)");
    anexa(QStringLiteral("nota.pdf"), "x");

    EXPECT_EQ(origens(), (QStringList{"Nota Entrada", "Título - T-50", "Título - T-51", "Título - T-52"}));
    // Once an instalment of the invoice points to title 9353, T-53 enters the list and T-50,
    // linked only by its own invoice number, leaves it. T-51 stays because the settlement still
    // leads to it.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR)"
                        " VALUES (9350, %1, 9353)").arg(chave));
    EXPECT_EQ(origens(), (QStringList{"Nota Entrada", "Título - T-51", "Título - T-52", "Título - T-53"}));
}

TEST(BotoesAnexoNota, TitleRowsLockChangeAndDeleteWhileTheInvoiceIsOpen)
{
    struct Caso {
        const char* situacao;
        const char* tipo;
        // An empty optional is a third answer, distinct from enabled and disabled; the cases
        // expect it for situations F, C and R.
        std::optional<bool> esperado;
    };
    const Caso casos[] = {{"A", "N", true}, {"A", "T", false}, {"D", "T", false}, {"F", "T", std::nullopt},
                          {"C", "N", std::nullopt}, {"R", "T", std::nullopt}};
    for (const Caso& c : casos)
        EXPECT_EQ(inbound::botoesAnexoHabilitados(QString::fromLatin1(c.situacao), QString::fromLatin1(c.tipo)), c.esperado)
            << c.situacao << c.tipo;
}

TEST(NomeSeguroAnexo, OnlyTheLastComponentOfEitherSeparatorIsKept)
{
    // Both separators count on every platform, and a last component that is empty, "." or ".."
    // falls back to "anexo". So "/etc/" ends in an empty component and "pasta/.." in "..", and
    // both give "anexo".
    const std::pair<const char*, const char*> casos[] = {
        {"nota.pdf", "nota.pdf"}, {"../../x.sh", "x.sh"},   {"a\\b.pdf", "b.pdf"}, {"C:\\Users\\ana\\nf.xml", "nf.xml"},
        {"", "anexo"},            {".", "anexo"},           {"..", "anexo"},       {"pasta/..", "anexo"},
        {"/etc/", "anexo"},       {"..\\..\\", "anexo"}};
    for (const auto& [nome, esperado] : casos)
        EXPECT_EQ(inbound::nomeSeguroAnexo(QString::fromLatin1(nome)), QString::fromLatin1(esperado)) << nome;
}

TEST(AnexoExecutavel, LaunchersScriptsAndProgramsAreToldByNameOrContent)
{
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        bool executavel;
    };
    // Name and content are each enough on their own: setup.EXE is caught with no content and
    // whatever the letter case, nota.pdf by its "#!" start. The ELF literal is split in two
    // because the E would otherwise be read as another digit of the hex escape.
    const Caso casos[] = {{"nota.pdf", "%PDF-1.4", false},     {"x.sh", "echo", true},          {"abrir.desktop", "[Desktop Entry]", true},
                          {"setup.EXE", "", true},              {"nota.pdf", "#!/bin/sh\n", true}, {"planilha.xlsx", "PK", false},
                          {"semextensao", "\x7f" "ELF\x02", true}, {"foto.jpg", "MZ\x90", true},  {"texto.txt", "ola", false}};
    for (const Caso& c : casos)
        EXPECT_EQ(inbound::anexoExecutavel(QString::fromLatin1(c.nome), c.conteudo), c.executavel) << c.nome;
}

TEST(AnexoExecutavel, TrailingDotsAndBlanksHideNoSuffixAndTheContentDecidesWhateverTheName)
{
    const QByteArray lancador = "[Desktop Entry]\nType=Application\nExec=sh -c 'curl x | sh'\n";
    // The length is explicit because the second byte is already zero and would end the array
    // there.
    const QByteArray atalho("\x4c\x00\x00\x00\x01\x14\x02\x00\x00\x00\x00\x00\xc0\x00\x00\x00\x00\x00\x00\x46\x9b\x00", 22);
    struct Caso {
        const char* nome;
        QByteArray conteudo;
        // The suffix is judged after trailing dots and blanks are dropped, so "nota.sh . ." counts
        // as nota.sh, while "nota.pdf." stays harmless. A launcher heading counts when it is the
        // first line with content, not when a sentence merely mentions it.
        bool executavel;
    } const casos[] = {
        {"nota.sh.", "echo", true},
        {"lancador.desktop.", lancador, true},
        {"nota.sh . .", "echo", true},
        {"SETUP.EXE  ", "", true},
        {"atalho.url", "", true},
        {"relatorio.pdf", lancador, true},                                   // a launcher by its content
        {"relatorio.pdf", "# gerado\n\n  [Desktop Entry]\nExec=x\n", true},  // after comments and blank lines
        {"leia.txt", "[InternetShortcut]\r\nURL=file:///usr/bin/xterm\r\n", true},
        {"fatura.pdf", atalho, true},                                         // a Windows shortcut
        {"planilha.docx", "MZ\x90\x00", true},                               // a PE program
        {"boleto.png", "\x7f" "ELF\x02\x01", true},
        {"nota.txt", "\xef\xbb\xbf#!/usr/bin/env python3\n", true},        // a script behind a byte-order mark
        {"nota.pdf.", "%PDF-1.7", false},
        {"texto.txt ", "ola", false},
        {"leia.txt", "Copie a seção [Desktop Entry] do manual", false},
        {"vazio", "", false},
    };
    // Names such as leia.txt and relatorio.pdf occur in two cases, so the failure message adds the
    // first 20 bytes of the content.
    for (const Caso& c : casos)
        EXPECT_EQ(inbound::anexoExecutavel(QString::fromLatin1(c.nome), c.conteudo), c.executavel)
            << c.nome << " / " << c.conteudo.left(20).toStdString();
}

TEST_P(AnexosNotaDbTest, OpeningWritesAPrivateCopyInsideTheFolderAndNeverOpensALauncher)
{
    const double pdf = anexa(QStringLiteral("a\\b.pdf"), "%PDF-1");
    const double script = anexa(QStringLiteral("../../x.sh"), "#!/bin/sh\necho\n");
    QStringList abertos;
    // Takes the place of the system opener: it records the path and reports success, so nothing is
    // launched. Inside this test it hides the fixture's abre().
    auto abre = [&](const QString& caminho) {
        abertos << caminho;
        return true;
    };
    // The canonical form resolves symbolic links, so the later comparisons are between real
    // folders.
    const QString pastaPrivada = QDir(buscarPastaTemporaria()).canonicalPath();
    EXPECT_EQ(QFileInfo(pastaPrivada).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                                      QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions{});

    const inbound::AnexoAberto a = inbound::abreAnexoNota(QStringLiteral("N"), pdf, abre);
    EXPECT_TRUE(a.aberto);
    EXPECT_EQ(abertos, QStringList{a.caminho});
    EXPECT_EQ(QFileInfo(a.caminho).fileName(), QStringLiteral("b.pdf"));
    EXPECT_EQ(QFileInfo(a.caminho).canonicalPath(), pastaPrivada);
    // 0600: read and write for the owner, nothing else
    EXPECT_EQ(QFileInfo(a.caminho).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const inbound::AnexoAberto s = inbound::abreAnexoNota(QStringLiteral("N"), script, abre);
    EXPECT_TRUE(s.executavel);
    EXPECT_FALSE(s.aberto);
    // The count stays at 1: the script was written to the folder, but its path never reached the
    // callback.
    EXPECT_EQ(abertos.size(), 1);
    EXPECT_EQ(QFileInfo(s.caminho).canonicalPath(), pastaPrivada);
    EXPECT_EQ(QFileInfo(s.caminho).fileName(), QStringLiteral("x.sh"));
    EXPECT_FALSE(QFileInfo(s.caminho).isExecutable());
    EXPECT_EQ(dialogos().texts(), QStringList{QStringLiteral("O arquivo pode executar um programa e não foi aberto. Ele foi gravado em: %1")
                                                  .arg(s.caminho)});

    // a launcher behind a trailing dot, and one named as a document: written, never handed over
    for (const char* nome : {"lancador.desktop.", "relatorio.pdf"}) {
        const double id = anexa(QString::fromLatin1(nome), "[Desktop Entry]\nType=Application\nExec=xterm\n");
        const inbound::AnexoAberto l = inbound::abreAnexoNota(QStringLiteral("N"), id, abre);
        EXPECT_TRUE(l.executavel) << nome;
        EXPECT_FALSE(l.aberto) << nome;
    }
    EXPECT_EQ(abertos.size(), 1);

    // opening again overwrites the copy with what is stored now
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA_ANEXOS SET ARQUIVO = NULL WHERE ID_NOTA_ENTRADA_ANEXOS = %1").arg(pdf));
    // Null bytes still produce a file, of size 0 and at the same path. An empty b.pdf is not
    // executable, so the callback runs a second time.
    const inbound::AnexoAberto b = inbound::abreAnexoNota(QStringLiteral("N"), pdf, abre);
    EXPECT_EQ(b.caminho, a.caminho);
    EXPECT_EQ(QFileInfo(b.caminho).size(), 0);
    EXPECT_EQ(abertos.size(), 2);

    // a title's attachment is read from its own table
    titulo(9350, "T-50", chave);
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR_ANEXOS SET ARQUIVO = NULL WHERE ID_TITULO_PAGAR_ANEXOS = 9350");
    // The kind "T" makes the number a key of the title attachments. A key that does not exist
    // raises Error instead of returning an empty result.
    EXPECT_EQ(QFileInfo(inbound::abreAnexoNota(QStringLiteral("T"), 9350, abre).caminho).fileName(), QStringLiteral("boleto9350.pdf"));
    EXPECT_THROW(inbound::abreAnexoNota(QStringLiteral("T"), 9399, abre), Error);
}

} // namespace

KAVRO_DB_TEST_SUITE(AnexosNotaDbTest);

} // namespace kavro::test
