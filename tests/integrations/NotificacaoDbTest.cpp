// The e-mail queue: the rows a notification with tags and attachments gives, column by column; the
// address checks and their messages; the size texts at the thresholds; a failure that leaves nothing
// of its notification; the result of a batch; the saving of new recipient addresses; the installed
// composer and its default.
#include "FakeNotificacao.h"
#include "IntegracaoTestSupport.h"
#include "integrations/FilaNotificacao.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Fixture of the database cases: a temporary folder holds the attachment files, and the two query
// helpers give each stored row as text with its columns joined by a bar, so a whole row can be
// compared in one string.
class NotificacaoDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so this one has to stop by
        // itself before it uses the connection.
        if (IsSkipped())
            return;
        // This session name is what the queue writes to USUARIO_CRIACAO; the expected row of the
        // first test depends on it.
        db().session().userName = QStringLiteral("ANA");
        ASSERT_TRUE(pasta_.isValid());
    }

    // Returns the full path of the file it writes. The QFile closes as it goes out of scope, so
    // the content is on disk before the caller reads it. A name used twice overwrites the earlier
    // file.
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = QDir(pasta_.path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }

    // The file is written first because the size text is read from it. Without idEntidade the
    // attachment goes with whichever notification holds it; with one, it goes only when the id is
    // that of the notification's entity.
    TAnexo anexo(const QString& nome, const QByteArray& conteudo, const QVariant& idEntidade = {})
    {
        const QString caminho = arquivo(nome, conteudo);
        return TAnexo{nome, caminho, getTamanhoArquivoFormatado(caminho), idEntidade};
    }

    // A notification that can be queued as it stands. Its tags are written in the texts in another
    // case than they are registered in, and VENCIMENTO is used without being registered, so it has
    // to come out unchanged.
    std::unique_ptr<TNotificacoes> notificacao(double idEntidade)
    {
        auto n = std::make_unique<TNotificacoes>();
        n->chave = idEntidade;
        n->tabela = QStringLiteral("KAVRO_FIN.TITULO_RECEBER");
        n->remetente = QStringLiteral("financeiro@frigo.com.br");
        n->destinatario = QStringLiteral("cliente@boavista.com.br;outro@boavista.com.br");
        n->assunto = QStringLiteral("Boleto <numero> de <Cliente_CNPJ>");
        n->mensagem = QStringLiteral("Segue: <LISTA_ANEXO>. CNPJ <CLIENTE_CNPJ>, vencimento <VENCIMENTO>.");
        n->nome = QStringLiteral("BOA VISTA");
        n->codigoEmpresa = 3;
        n->idProcesso = 1;
        n->Entidade->idEntidade = idEntidade;
        n->Entidade->adicionarTag(QStringLiteral("<CLIENTE_CNPJ>"), QStringLiteral("22.333.444/0001-81"));
        n->Entidade->adicionarTag(QStringLiteral("<NUMERO>"), 4711);
        // Registered empty: notificar puts the names of the attachments in its place. It must
        // remain the third tag, since the first test reads it back as ListaTags[2].
        n->Entidade->adicionarTag(QStringLiteral("<LISTA_ANEXO>"), QString());
        return n;
    }

    // Tests pick columns out of these rows by position, counted from zero: ID_NOTIFICACAO is 0 and
    // CHAVE is 10. A column added before CHAVE shifts those lookups.
    QStringList notificacoes()
    {
        return linhas("SELECT ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO,"
                      "       MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA"
                      "  FROM KAVRO.NOTIFICACAO ORDER BY ID_NOTIFICACAO");
    }
    QStringList anexos()
    {
        return linhas("SELECT ID_NOTIFICACAO, NOME_ARQUIVO FROM KAVRO.NOTIFICACAO_ANEXO ORDER BY ID_NOTIFICACAO_ANEXO");
    }

    QTemporaryDir pasta_;
};

TEST_P(NotificacaoDb, RowsOfANotificationWithTagsAndTwoAttachments)
{
    ui::ScopedScriptedDialogs dialogs;
    TListaNotificacoes lista;
    lista.push_back(notificacao(1001));
    lista[0]->ListaAnexos.push_back(anexo(QStringLiteral("a.pdf"), "%PDF-a"));
    // Belongs to entity 1002 while the notification is for 1001, so it must be missing both from
    // the text of the message and from the attachment table.
    lista[0]->ListaAnexos.push_back(anexo(QStringLiteral("outra.pdf"), "%PDF-x", 1002));
    // The length is given because the content has a zero byte in it: six characters plus three
    // binary bytes make 9. Without it the array would end at the zero, and a truncated blob would
    // go unnoticed.
    lista[0]->ListaAnexos.push_back(anexo(QStringLiteral("b.pdf"), QByteArray("%PDF-b\0\x01\xff", 9), 1001));

    EXPECT_TRUE(notificar(lista));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(notificacoes(),
              QStringList{"1|1|ANA|E|financeiro@frigo.com.br|cliente@boavista.com.br;outro@boavista.com.br|"
                          "Boleto 4711 de 22.333.444/0001-81|"
                          "Segue: a.pdf; b.pdf. CNPJ 22.333.444/0001-81, vencimento <VENCIMENTO>.|0|KAVRO_FIN.TITULO_RECEBER|1001|3"});
    EXPECT_EQ(anexos(), (QStringList{"1|a.pdf", "1|b.pdf"}));
    db::Query q(db());
    q.sql() << "SELECT ANEXO, DATA_CRIACAO FROM KAVRO.NOTIFICACAO_ANEXO A JOIN KAVRO.NOTIFICACAO N"
            << "    ON N.ID_NOTIFICACAO = A.ID_NOTIFICACAO WHERE A.NOME_ARQUIVO = 'b.pdf'";
    q.open();
    EXPECT_EQ(q.fieldByName("ANEXO").asBytes(), QByteArray("%PDF-b\0\x01\xff", 9));
    EXPECT_FALSE(q.fieldByName("DATA_CRIACAO").isNull());
    // the caller's tag is left as it was
    EXPECT_TRUE(lista[0]->Entidade->ListaTags[2].valor.toString().isEmpty());
}

// The first notification breaks at its second attachment, when its row and a.pdf may already be
// written; both must be gone afterwards. The second one is still queued, yet the batch as a whole
// gives false.
TEST_P(NotificacaoDb, AFailingAttachmentLeavesNothingOfItsNotificationAndTheNextFollows)
{
    ui::ScopedScriptedDialogs dialogs;
    TListaNotificacoes lista;
    lista.push_back(notificacao(1001));
    lista[0]->ListaAnexos.push_back(anexo(QStringLiteral("a.pdf"), "%PDF-a"));
    // The path points into the temporary folder but the file is never created, so reading it
    // fails.
    lista[0]->ListaAnexos.push_back(TAnexo{QStringLiteral("sumiu.pdf"), pasta_.filePath("sumiu.pdf"), {}, {}});
    lista.push_back(notificacao(1002));
    lista[1]->ListaAnexos.push_back(anexo(QStringLiteral("c.pdf"), "%PDF-c"));

    EXPECT_FALSE(notificar(lista));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith("Erro ao gerar Anexo Notificação. Erro: ")) << dialogs.shown()[0].text.toStdString();
    EXPECT_TRUE(dialogs.shown()[0].text.contains("sumiu.pdf"));
    const QStringList rows = notificacoes();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].section('|', 10, 10), QStringLiteral("1002"));
    // The id is taken from the row instead of being fixed, so the check doesn't depend on whether
    // the undone notification used up a number.
    EXPECT_EQ(anexos(), QStringList{rows[0].section('|', 0, 0) + "|c.pdf"});
}

// With a transaction already open, a failed notification may undo only its own work. The caller's
// row 9 and notification 1002 must both survive until the caller commits.
TEST_P(NotificacaoDb, InsideTheCallersTransactionANotificationIsASavepoint)
{
    ui::ScopedScriptedDialogs dialogs;
    TListaNotificacoes lista;
    lista.push_back(notificacao(1001));
    lista[0]->ListaAnexos.push_back(TAnexo{QStringLiteral("sumiu.pdf"), pasta_.filePath("sumiu.pdf"), {}, {}});
    lista.push_back(notificacao(1002));
    {
        db::Transaction chamador(db());
        // Written before notificar runs: a rollback of the whole transaction, instead of one to
        // the savepoint, would lose this row.
        exec("INSERT INTO KAVRO.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, REMETENTE_DEFAULT) VALUES (9, 'x@y.com.br')");
        EXPECT_FALSE(notificar(lista));
        chamador.commit();
    }
    EXPECT_EQ(notificacoes().size(), 1);
    EXPECT_EQ(linhas("SELECT ID_PROCESSO_NOTIFICACAO FROM KAVRO.PROCESSO_NOTIFICACAO"), QStringList{"9"});
}

// Calls the writer directly, without notificar around it, so a failure reaches the caller as an
// exception and not as a dialog.
TEST_P(NotificacaoDb, TheRowWriterWithTheDateWithoutTime)
{
    LinhaNotificacao linha;
    linha.idProcesso = 2;
    linha.remetente = QStringLiteral("expedicao@frigo.com.br");
    linha.destinatario = QStringLiteral("transportes@rodomar.com.br");
    linha.assunto = QStringLiteral("Carga");
    linha.mensagem = QStringLiteral("Carga liberada.");
    linha.tabela = QStringLiteral("KAVRO_VEN.ROMANEIO");
    linha.chave = QStringLiteral("77");
    linha.codigoEmpresa = 1;
    linha.dataSemHora = true;
    linha.anexos.push_back({QStringLiteral("romaneio.txt"), arquivo(QStringLiteral("romaneio.txt"), "carga")});
    const double id = gravaLinhaNotificacao(linha);
    EXPECT_EQ(id, 1);
    db::Query q(db());
    q.sql() << "SELECT DATA_CRIACAO FROM KAVRO.NOTIFICACAO";
    q.open();
    EXPECT_EQ(q.fieldByName("DATA_CRIACAO").asDateTime().time(), QTime(0, 0));
    EXPECT_EQ(anexos(), QStringList{"1|romaneio.txt"});

    // The same line is written again with a missing file. The count staying at 1 shows that the
    // second row was undone along with its attachment.
    linha.anexos[0].caminhoArquivo = pasta_.filePath("nao-existe.txt");
    EXPECT_THROW(gravaLinhaNotificacao(linha), FalhaAnexoNotificacao);
    EXPECT_EQ(notificacoes().size(), 1);
}

TEST_P(NotificacaoDb, ARowThatFailsShowsItsMessageAndOnlyAFullBatchIsTrue)
{
    ui::ScopedScriptedDialogs dialogs;
    TListaNotificacoes lista;
    lista.push_back(notificacao(1001));
    lista.push_back(notificacao(1002));
    // the id the first one takes is already there
    exec("INSERT INTO KAVRO.NOTIFICACAO (ID_NOTIFICACAO, CHAVE) VALUES (1, 'antiga')");
    // The first notification collides with the existing id 1 and the second still goes in, so the
    // rows are the old one followed by 1002. One failure is enough for false.
    EXPECT_FALSE(notificar(lista));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith("Erro ao gerar Notificação. Erro: ")) << dialogs.shown()[0].text.toStdString();
    const QStringList rows = notificacoes();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].section('|', 10, 10), QStringLiteral("1002"));
    // An empty batch also counts as not queued.
    EXPECT_FALSE(notificar(TListaNotificacoes{}));
}

// An address is compared within its entity and its type: the one already stored as CP is still
// added as FI. Process 1 saves under FI and process 7 under PE.
TEST_P(NotificacaoDb, NewRecipientAddressesAreSavedOnceWhateverTheirCase)
{
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (5001, 5001, 'BOA VISTA')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 5001, 'FI', 'fin@boavista.com.br')");
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (2, 5001, 'CP', 'novo@boavista.com.br')");
    TListaNotificacoes lista;
    lista.push_back(notificacao(5001));
    // Splits into five pieces: the same address twice in different cases, a new one after a line
    // break, and two blanks. Trimmed and in lower case, that leaves fin, already stored as FI, and
    // novo, the only row added.
    lista[0]->destinatario = QStringLiteral(" FIN@BoaVista.com.br;fin@boavista.COM.BR;\r\nNovo@BoaVista.com.br; ;");
    salvarEmailsDestinatarios(lista, 1);
    EXPECT_EQ(linhas("SELECT TIPO_MAIL, EMAIL FROM KAVRO_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 5001 ORDER BY ID_ENTIDADE_EMAIL"),
              (QStringList{"FI|fin@boavista.com.br", "CP|novo@boavista.com.br", "FI|novo@boavista.com.br"}));
    // No PE row exists yet, so both addresses are added, each once.
    salvarEmailsDestinatarios(lista, 7);
    EXPECT_EQ(linhas("SELECT TIPO_MAIL, EMAIL FROM KAVRO_VEN.ENTIDADE_EMAIL WHERE TIPO_MAIL = 'PE' ORDER BY EMAIL"),
              (QStringList{"PE|fin@boavista.com.br", "PE|novo@boavista.com.br"}));
}

// Until a composer is installed, the default refuses quietly in notificar, gives an empty size
// text and throws when asked to write a row.
TEST_P(NotificacaoDb, TheInstalledComposerAndItsDefault)
{
    {
        auto padrao = criaNotificacao();
        TListaNotificacoes lista;
        lista.push_back(notificacao(1001));
        EXPECT_FALSE(padrao->notificar(lista));
        EXPECT_TRUE(padrao->getTamanhoArquivoFormatado(arquivo("x", "abc")).isEmpty());
        EXPECT_THROW(padrao->gravaNotificacao(LinhaNotificacao{}), Error);
        EXPECT_TRUE(notificacoes().isEmpty());
    }
    instalaComposicaoNotificacao();
    auto composer = criaNotificacao();
    // Puts the default back after the composer was created: an instance already handed out must
    // keep working.
    instalaNotificacao({});
    TListaNotificacoes lista;
    lista.push_back(notificacao(1001));
    EXPECT_TRUE(composer->notificar(lista));
    EXPECT_EQ(composer->getTamanhoArquivoFormatado(arquivo("x", "abc")), QStringLiteral("3 bytes"));
    EXPECT_EQ(notificacoes().size(), 1);
}

KAVRO_DB_TEST_SUITE(NotificacaoDb);

// Pins which characters and positions are accepted: underscore, hyphen and digits pass, while
// plus, accents, parentheses, a dot beside the at sign or at either end, and a second at sign
// fail.
TEST(Notificacao, AddressChecks)
{
    const struct {
        const char* email;
        bool valido;
    } casos[] = {
        {"a@b.c.de", true},        {"a@bc.de", false},        {"ana@frigo.com.br", true},   {"anã@frigo.com.br", false},
        {"ana.@frigo.com", false}, {"ana@.frigo.com", false}, {"ana@fr@igo.com", false},    {"anafrigo.com.br", false},
        {".ana@frigo.com", false}, {"ana@frigo.com.", false}, {"ana@frigocombr", false},    {"ana(x)@frigo.com", false},
        {"ana@frigo.com;", false}, {"ana+1@frigo.com", false}, {"ana_1-x@frigo.com", true}, {"ana@frigo.com@", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(validarEmail(QString::fromUtf8(c.email)), c.valido) << c.email;
}

// The first two failing cases blank two fields at once, so the message shows which check comes
// first: message before sender, sender before subject. A trailing semicolon is an invalid address
// here, although salvarEmailsDestinatarios skips blank pieces.
TEST(Notificacao, ListChecksInTheirOrderWithTheirMessages)
{
    const auto base = [] {
        auto n = std::make_unique<TNotificacoes>();
        n->chave = 1001;
        n->nome = QStringLiteral("BOA VISTA");
        n->mensagem = QStringLiteral("m");
        n->remetente = QStringLiteral("r@frigo.com");
        n->assunto = QStringLiteral("a");
        n->destinatario = QStringLiteral("ana@frigo.com.br;bia@frigo.com.br");
        return n;
    };
    // The changes are plain function pointers, so their lambdas can't capture anything. A null
    // message marks the case that must pass.
    const struct {
        void (*muda)(TNotificacoes&);
        const char* mensagem;
    } casos[] = {
        {[](TNotificacoes&) {}, nullptr},
        {[](TNotificacoes& n) { n.mensagem = "  "; n.remetente.clear(); }, "É Necessário Informar uma Mensagem para a Entidade: "},
        {[](TNotificacoes& n) { n.remetente = " "; n.assunto.clear(); }, "É Necessário Informar o Remetente para a Entidade: "},
        {[](TNotificacoes& n) { n.assunto.clear(); }, "É Necessário Informar o Assunto para a Entidade: "},
        {[](TNotificacoes& n) { n.destinatario = " "; }, "É Necessário informar o Email para a Entidade: "},
        {[](TNotificacoes& n) { n.destinatario = "ana@frigo.com.br;"; }, "Email Inválido para a Entidade: "},
        {[](TNotificacoes& n) { n.destinatario = "ana@frigo.com.br;bia@frigo"; }, "Email Inválido para a Entidade: "},
    };
    for (const auto& c : casos) {
        ui::ScopedScriptedDialogs dialogs;
        TListaNotificacoes lista;
        lista.push_back(base());
        lista.push_back(base());
        // Only the second entry is spoiled, so the check has to get past a valid first one to find
        // it.
        c.muda(*lista[1]);
        EXPECT_EQ(validarListaDeEmail(lista), c.mensagem == nullptr);
        if (!c.mensagem) {
            EXPECT_TRUE(dialogs.shown().empty());
            continue;
        }
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.mensagem;
        EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8(c.mensagem) + "1001 - BOA VISTA!");
    }
}

// A unit changes only above its limit: 1024 is still bytes, and 1025 divided by 1024 is about
// 1.001, shown as 1 Kb. Decimals use a comma and a zero decimal is dropped, so 1536 gives 1,5 Kb.
TEST(Notificacao, SizeTexts)
{
    const struct {
        qint64 bytes;
        const char* texto;
    } casos[] = {
        {1024, "1024 bytes"},
        {1025, "1 Kb"},
        {1536, "1,5 Kb"},
        {1048576, "1024 Kb"},
        {1048577, "1 Mb"},
        {1073741824, "1024 Mb"},
        {1073741825, "1 Gb"},
        {5368709120LL + 536870912LL, "5,5 Gb"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(formatarTamanhoArquivo(c.bytes), QString::fromUtf8(c.texto)) << c.bytes;
    // A file that doesn't exist gives -1 instead of a size.
    EXPECT_EQ(TamanhoArquivoBytes(QStringLiteral("/nao/existe/arquivo.pdf")), -1);
}

// The fake is in force from its construction to the end of the block. The composer is declared
// after it and so is destroyed before it.
TEST(Notificacao, TheFakeRecordsWhatIsQueuedAndPutsTheDefaultBack)
{
    {
        test::FakeNotificacao fake;
        auto composer = criaNotificacao();
        TListaNotificacoes lista;
        lista.push_back(std::make_unique<TNotificacoes>());
        lista[0]->destinatario = QStringLiteral("a@b.com.br");
        EXPECT_TRUE(composer->notificar(lista));
        LinhaNotificacao linha;
        linha.tabela = QStringLiteral("KAVRO_VEN.ROMANEIO");
        EXPECT_EQ(composer->gravaNotificacao(linha), 1);
        // From here on writing throws, and the refused line isn't recorded: the count below stays
        // at 2.
        fake.falhaGravacao(QStringLiteral("fora do ar"));
        EXPECT_THROW(composer->gravaNotificacao(linha), Error);
        ASSERT_EQ(fake.linhas().size(), 2u);
        EXPECT_EQ(fake.linhas()[0].destinatario, QStringLiteral("a@b.com.br"));
        EXPECT_EQ(fake.linhas()[1].tabela, QStringLiteral("KAVRO_VEN.ROMANEIO"));
        EXPECT_EQ(fake.vivos(), 1);
    }
    EXPECT_FALSE(criaNotificacao()->notificar(TListaNotificacoes{}));
    EXPECT_THROW(criaNotificacao()->gravaNotificacao(LinhaNotificacao{}), Error);
}

// Each tag works on the result of the one before. The first A turns the text's a into a b tag,
// which B then replaces with x along with the original one. The second A finds nothing left, the
// empty name is skipped, and C has no tag, so it stays.
TEST(Notificacao, TagsAreReplacedWithoutRegardToCaseInListOrder)
{
    const std::vector<TTag> tags{{"<A>", "<b>"}, {"<B>", "x"}, {"<A>", "nunca"}, {"", "vazio"}};
    EXPECT_EQ(SubstituiVariavelMensagem(tags, QStringLiteral("<a> e <B> e <C>")), QStringLiteral("x e x e <C>"));
}

} // namespace
