// The slip generation run: per title the stored slip or a new one (numbered, rendered, stored with
// its texts, e-mailed), the merged print, the first-row and approval checks, regeneration, the
// outside slip printer reported, homologation divergences, and each new slip as one unit of work.
#include "MundoGeracaoBoletoDb.h"

#include "banking/boletos/GeracaoBoleto.h"
#include "banking/boletos/GravacaoBoleto.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Embaralhador.h"
#include "framework/report/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>
#include <optional>

namespace kavro::banking::boletos::testes {
namespace {

// Runs the form's slip generation against a test database and checks what it leaves behind: stored
// slip rows, title and counter columns, messages, e-mails and the merged print. A test usually
// selects its notes with chave, changes a few rows through exec, calls gera or one of the form's
// own entry points, and reads the results through boletos, linhas, textos and paginasImpressas.
// The form, the recorded dialogs and the recorded desktop live as long as the test, so a test that
// runs the generation more than once must reset the flags, the slip table or the records it checks
// again.
class SlipRun : public MundoGeracaoBoletoDb {
protected:
    // The run over the notes' titles (origin "A").
    bool gera(const QString& operacao = QStringLiteral("I"), bool regerar = false, bool enviar = false,
              bool somenteLinha = false)
    {
        // Origin, date and the empty justification stay fixed, so a test varies just the operation
        // and the three flags. A test that needs a justification calls GerarBoleto itself, as the
        // one that reads JUSTIFICATIVA back does.
        return form_->GerarBoleto("A", operacao, 0, QDate(2025, 3, 1), QString(), regerar, enviar, somenteLinha);
    }
    QStringList textos() const
    {
        // Keeps the order in which the messages were shown and drops their kind; a test that cares
        // about error or warning reads dialogos directly.
        QStringList t;
        for (const ui::Message& m : dialogos->shown())
            t << m.text;
        return t;
    }
};

// Needs no database: a recorded manager supplies the two tab flags. In these cases the letter
// follows the operation alone, and the origin turns to "M" only for viewing with the NFS-e tab;
// sending again with that same tab still gives "A".
TEST(SlipRunOrigin, OriginAndOperationFollowTheDrivingManagersNfseTab)
{
    GerenciadorGravado gerenciador;
    struct Caso {
        const char* nome;
        TOperacaoBoleto operacao;
        bool nfe, nfse;
        const char* origem;
        const char* letra;
    } casos[] = {
        {"no tab", opVisualizar, false, false, "A", "I"},
        {"NFS-e tab", opVisualizar, false, true, "M", "I"},
        {"NF-e tab only", opVisualizar, true, false, "A", "I"},
        {"send", opEnviar, true, true, "A", "N"},
        {"send again", opReenviar, false, true, "A", "N"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gerenciador.nfe = c.nfe;
        gerenciador.nfse = c.nfse;
        const OrigemOperacaoBoleto o = origemOperacaoBoleto(c.operacao, gerenciador.boleto());
        EXPECT_EQ(o.Origem, c.origem);
        EXPECT_EQ(o.Operacao, c.letra);
    }
    // The manager argument may be left out, and the result is then the same as with no tab
    // selected.
    const OrigemOperacaoBoleto semGerenciador = origemOperacaoBoleto(opVisualizar);
    EXPECT_EQ(semGerenciador.Origem, "A");
    EXPECT_EQ(semGerenciador.Operacao, "I");
}

TEST_P(SlipRun, NewSlipsAreNumberedRenderedStoredAndMerged)
{
    chave(9, {8101, 8102});
    // Title 8102 loses its bank number while 8101 keeps its own, so one run covers both a number
    // to be drawn and a number already there.
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 8102");
    EXPECT_TRUE(form_->GerenciarGeracaoBoleto(opVisualizar, false, false));
    // Each entry reads title, origin, file name. A generated name is shown just as "Tit", while a
    // slip put there by guardaBoleto shows its full name, which is how the tests tell new slips
    // from stored ones.
    EXPECT_EQ(boletos(), (QStringList{"8101|A|Tit", "8102|A|Tit"}));
    // One page per title in the merged file.
    EXPECT_EQ(paginasImpressas(), 2);
    EXPECT_TRUE(textos().isEmpty()) << textos().join('\n').toStdString();
}

TEST_P(SlipRun, TheNfseTabRunsOverTheTitlesAndMailsTheNewFile)
{
    chave(10, {8101});
    GerenciadorGravado servico;
    // The tab is the only thing that changes the origin here; it shows up as the "M" in the stored
    // row below.
    servico.nfse = true;
    form_->gerenciador = servico.boleto();
    EXPECT_TRUE(form_->GerenciarGeracaoBoleto(opVisualizar, true, false));
    EXPECT_EQ(boletos(), QStringList{"8101|M|Tit"});
    // ASSERT and not EXPECT, because the following lines call front(), which is undefined on an
    // empty list.
    ASSERT_EQ(notificacao->notificacoes().size(), 1u);
    ASSERT_EQ(notificacao->notificacoes().front().ListaAnexos.size(), 1u);
    EXPECT_TRUE(notificacao->notificacoes().front().ListaAnexos.front().nomeArquivo.startsWith("Tit"));
    EXPECT_EQ(paginasImpressas(), 1);
}

TEST_P(SlipRun, StoredRowsHoldEveryColumnAndTheTitlesDigitableLine)
{
    chave(9, {8101});
    // Set before the run, as it decides whether the merged file goes to the printer or is opened.
    form_->Imprimir = 0;
    EXPECT_TRUE(form_->GerarBoleto("A", "I", 0, QDate(2025, 3, 1), "segunda via", false, false, false));
    // Nulls are turned into words so that a missing value cannot pass for an empty one, and the
    // creation date is checked only for presence because it changes with each run.
    const QStringList linha = linhas(
        "SELECT B.ID_TITULO_RECEBER_BOLETO, B.SEQUENCIAL_TITULO_RECEBER, B.USUARIO_CRIACAO, B.ORIGEM, B.VALOR_BOLETO,"
        " B.LINHA_INSTRUCAO_1, COALESCE(B.LINHA_INSTRUCAO_2, 'nula'), B.JUSTIFICATIVA,"
        " CASE WHEN B.DATA_CRIACAO IS NULL THEN 'sem data' ELSE 'com data' END"
        " FROM KAVRO_FIN.TITULO_RECEBER_BOLETO B");
    EXPECT_EQ(linha, QStringList{"1|8101|" + core::usuarioAtual() + "|A|1000|Obs do banco 501.|nula|segunda via|com data"});
    db::Query b(db());
    b.sql() << "SELECT B.NOME_ARQUIVO, B.BOLETO_IMPRESSO, B.MENSAGEM_COMPLETA, T.LINHA_DIGITAVEL_BOLETO, T.NUMERO_TITULO_BANCO"
            << "  FROM KAVRO_FIN.TITULO_RECEBER_BOLETO B"
            << "  JOIN KAVRO_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER";
    b.open();
    // The name is "Tit", then the title's bank number 1234567, then the note number 501.
    EXPECT_TRUE(b.fieldByName("NOME_ARQUIVO").asString().startsWith("Tit1234567501"));
    // A PDF begins with these four bytes, so this proves that a rendered document was stored
    // without comparing its content.
    EXPECT_TRUE(b.fieldByName("BOLETO_IMPRESSO").asBytes().startsWith("%PDF"));
    EXPECT_TRUE(b.fieldByName("MENSAGEM_COMPLETA").asString().contains("Obs do banco 501."));
    // the title keeps its number; the line is the slip's, five groups
    EXPECT_EQ(b.fieldByName("NUMERO_TITULO_BANCO").asString(), "1234567");
    const QString linhaDigitavel = b.fieldByName("LINHA_DIGITAVEL_BOLETO").asString();
    // Empty parts are skipped, so a doubled space between groups would not be counted as a sixth
    // group.
    EXPECT_EQ(linhaDigitavel.split(' ', Qt::SkipEmptyParts).size(), 5) << linhaDigitavel.toStdString();
    EXPECT_TRUE(linhaDigitavel.startsWith("237"));
    // Imprimir 0: the merged file is opened, not printed
    EXPECT_TRUE(desktop.printed.isEmpty());
    EXPECT_EQ(paginasImpressas(), 1);
}

TEST_P(SlipRun, ASlipOfACreditBureauItemIsStoredOnTheItem)
{
    chave(9, {8101});
    exec("INSERT INTO KAVRO_FIN.SERASA_PEFIN_ITEM (ID_SERASA_PEFIN_ITEM, SEQUENCIAL_TITULO_RECEBER) VALUES (7, 8101)");
    // With an item id set, the run writes the slip, its texts and its line to that item's row;
    // neither the slip table nor the title's own line is touched, as the next checks show.
    form_->ID_SERASA_PEFIN_ITEM = 7;
    EXPECT_TRUE(gera());
    EXPECT_TRUE(boletos().isEmpty());
    EXPECT_EQ(linhas("SELECT COALESCE(LINHA_DIGITAVEL_BOLETO, 'nula') FROM KAVRO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8101"),
              QStringList{"nula"});
    db::Query i(db());
    i.sql() << "SELECT * FROM KAVRO_FIN.SERASA_PEFIN_ITEM";
    i.open();
    EXPECT_TRUE(i.fieldByName("NOME_ARQUIVO").asString().startsWith("Tit1234567"));
    EXPECT_TRUE(i.fieldByName("BOLETO_IMPRESSO").asBytes().startsWith("%PDF"));
    EXPECT_TRUE(i.fieldByName("LINHA_DIGITAVEL").asString().startsWith("237"));
    EXPECT_EQ(i.fieldByName("LINHA_INSTRUCAO_1").asString(), "Obs do banco 501.");
    // Instruction lines without a text stay null and are not filled with empty strings.
    EXPECT_TRUE(i.fieldByName("LINHA_INSTRUCAO_8").isNull());
    EXPECT_EQ(i.fieldByName("LOCAL_PAGAMENTO").asString(), "PAGAVEL 237");
}

TEST_P(SlipRun, AStoredSlipIsReusedAndMergedUnlessOnlyNewOnesAreAsked)
{
    chave(9, {8101, 8102});
    // Only 8101 starts with a stored slip, so each pass meets one slip to reuse and one to make.
    guardaBoleto(8101, "GUARDADO");
    struct Caso {
        int apenasSeNaoExistir;
        // With 0 the stored slip and the new one are merged, giving 2 pages; with 1 only the new
        // one is, giving 1.
        int paginas;
    } casos[] = {{0, 2}, {1, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.apenasSeNaoExistir);
        // The previous pass stored a slip for 8102. Without this delete the second pass would find
        // both stored and have nothing new to make.
        exec("DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = 8102");
        // Cleared so that the page count below belongs to this pass alone.
        desktop.printed.clear();
        form_->SetEnviaBoletoApenasSeNaoExistir(c.apenasSeNaoExistir);
        EXPECT_TRUE(gera());
        // the stored slip is not rendered again; the new one is stored and, with 1, printed alone
        EXPECT_EQ(boletos(), (QStringList{"8102|A|Tit", "8101|A|guardado-8101.pdf"}));
        EXPECT_EQ(paginasImpressas(), c.paginas);
    }
}

TEST_P(SlipRun, RegenerationEndsAtTheFirstTitleWithASupplierCode)
{
    chave(9, {8101, 8102});
    struct Caso {
        // The title that gets the supplier code in this pass.
        double autorizado;
        QStringList gravados;
    } casos[] = {
        // the first title has the code: both keep their stored slips
        {8101, {"8101|A|guardado-8101.pdf", "8102|A|guardado-8102.pdf"}},
        // the second has it: the first is made again, the second keeps its slip
        {8102, {"8101|A|Tit", "8101|A|guardado-8101.pdf", "8102|A|guardado-8102.pdf"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.autorizado);
        exec("DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO");
        // The codes are cleared on all titles first; otherwise the first pass's code on 8101 would
        // still be there in the second pass and end the regeneration before 8101 is made again.
        exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = NULL");
        // QString::number writes a double with six significant digits by default, enough for 8101;
        // a title number of seven digits would come out in exponent form and match no row.
        exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = 'AUT-1' WHERE SEQUENCIAL_TITULO_RECEBER = "
             + QString::number(c.autorizado));
        guardaBoleto(8101, "UM");
        guardaBoleto(8102, "DOIS");
        // Regeneration adds a row and keeps the old one, so in the second case 8101 ends with two
        // slips.
        EXPECT_TRUE(gera("I", true));
        QStringList gravados = boletos();
        // Sorted because only the set of rows matters here. Capitals sort before small letters, so
        // "Tit" comes before "guardado" for the same title.
        gravados.sort();
        EXPECT_EQ(gravados, c.gravados);
    }
}

TEST_P(SlipRun, WhileInvoicingSlipsAreStoredAndMailedButNotMerged)
{
    chave(9, {8101});
    // This flag suppresses the merged print, but storing and mailing go on as usual.
    form_->Faturamento = 1;
    EXPECT_TRUE(form_->GerenciarGeracaoBoleto(opEnviar, true, false));
    EXPECT_EQ(boletos(), QStringList{"8101|A|Tit"});
    ASSERT_EQ(notificacao->linhas().size(), 1u);
    EXPECT_EQ(notificacao->linhas().front().anexos.size(), 1u);
    // Both desktop records are checked, since a merged file could be printed or opened depending
    // on Imprimir.
    EXPECT_TRUE(desktop.printed.isEmpty());
    EXPECT_TRUE(desktop.opened.empty());

    // "N": the stored slip's e-mail goes again, nothing new is made
    EXPECT_TRUE(form_->GerenciarGeracaoBoleto(opReenviar, true, false));
    EXPECT_EQ(boletos(), QStringList{"8101|A|Tit"});
    // The mail record grows over both calls: one line from the first sending and one from the
    // repeat.
    EXPECT_EQ(notificacao->linhas().size(), 2u);
}

TEST_P(SlipRun, AnEarlierTitlesFailedEmailFailsTheRun)
{
    // the second client has no financial address: its title is not mailed, the run answers False
    // although the title after it is mailed
    chave(9, {8101, 8102});
    // Title 8109 belongs to client 8101, who can be mailed, and is there to show that a later
    // success does not hide the earlier failure.
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE,"
         " NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_BANCO, ID_ESPECIE_COBRANCA, NUMERO_TITULO_BANCO)"
         " VALUES (8109, 81, 81, 8101, 'T-9', '2025-02-10', '2025-04-20', 700, 237, 8101, '1234599')");
    // The run reaches titles through their notes, so this row is what brings 8109 in, under note
    // 8102 and after title 8102.
    exec("INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER,"
         " SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (8110, 8109, 8102, 8102)");
    GerenciadorGravado servico;
    form_->gerenciador = servico.boleto();
    // Operation "N" with the e-mail flag set; False reports the mail failure, not a failure to
    // make slips, as the three stored rows below show.
    EXPECT_FALSE(form_->GerarBoleto("A", "N", 0, QDate(2025, 3, 1), QString(), false, true, false));
    EXPECT_EQ(boletos(), (QStringList{"8101|A|Tit", "8102|A|Tit", "8109|A|Tit"}));
    // Two of the three titles are mailed: 8101 and 8109.
    EXPECT_EQ(notificacao->linhas().size(), 2u);
    // The failed mail leaves exactly one entry in the manager's log.
    EXPECT_EQ(servico.log.size(), 1);
    // the print still runs
    EXPECT_EQ(paginasImpressas(), 3);
}

TEST_P(SlipRun, AnUnapprovedTitleStopsTheRunUnlessOnlyTheLineIsAsked)
{
    chave(9, {8101, 8102});
    // The second title is the unapproved one, so that the first is already finished when the run
    // stops.
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET SITUACAO_APROVACAO = 'P' WHERE SEQUENCIAL_TITULO_RECEBER = 8102");
    EXPECT_THROW(gera(), Abort);
    ASSERT_EQ(textos().size(), 1);
    EXPECT_EQ(textos().front(), "Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não autorizada!");
    EXPECT_EQ(dialogos->shown().front().kind, ui::MessageKind::Error);
    // the title before it stays stored; nothing merged
    EXPECT_EQ(boletos(), QStringList{"8101|A|Tit"});
    // -1 is what paginasImpressas answers when nothing was printed, as opposed to a page count.
    EXPECT_EQ(paginasImpressas(), -1);

    exec("DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO");
    // The last flag asks only for the line. The title still has situation 'P', yet the run goes
    // through and both slips are stored.
    EXPECT_TRUE(gera("I", false, false, true));
    EXPECT_EQ(boletos(), (QStringList{"8101|A|Tit", "8102|A|Tit"}));
}

TEST_P(SlipRun, NoRowsAndTheFirstRowsChecks)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        const char* texto;
    } casos[] = {
        {"no title", "DELETE FROM KAVRO.CLAUSULA_IN", "Não há boletos a serem impressos!"},
        {"no bank", "UPDATE KAVRO_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 8101",
         "O título referente a nota 501 não esta relacionado a nenhum banco!"},
        {"no account", "UPDATE KAVRO_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = NULL WHERE CODIGO_BANCO = 237",
         "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"},
    };
    // Each check is tried in both ways of reporting: with the flag off a message box is shown and
    // Abort is thrown, with it on the exception itself carries the text and no box appears.
    for (bool levanta : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (levanta ? " raising" : " boxes"));
            // Each case damages shared rows, such as the bank's default account, so it runs inside
            // its own transaction and is rolled back at the end; otherwise the next case would
            // meet the previous one's damage.
            db::Transaction t(db());
            chave(9, {8101, 8102});
            // Must come after chave, since the first case deletes the selection that chave has
            // just made.
            exec(QString::fromUtf8(c.preparo));
            dialogos->clear();
            form_->ImpressaoBoletoPelaTelaTituloReceber = levanta;
            if (levanta) {
                EXPECT_EQ(erroLevantado([&] { gera(); }), QString::fromUtf8(c.texto));
                EXPECT_TRUE(dialogos->shown().empty());
            } else {
                EXPECT_THROW(gera(), Abort);
                EXPECT_EQ(textos(), QStringList{QString::fromUtf8(c.texto)});
            }
            EXPECT_TRUE(boletos().isEmpty());
            t.rollback();
        }
    }
    // a supplier authorisation code on the first row skips its checks
    chave(9, {8101});
    exec("UPDATE KAVRO_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = NULL WHERE CODIGO_BANCO = 237");
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET SUPPLIER_CODIGO_AUTORIZACAO = 'AUT' WHERE SEQUENCIAL_TITULO_RECEBER = 8101");
    dialogos->clear();
    // Box mode is needed here: in raising mode the text would travel in the exception, be
    // swallowed by the catch below, and the final check could not see it.
    form_->ImpressaoBoletoPelaTelaTituloReceber = false;
    // Whether the run succeeds does not matter; only the absence of the account message is
    // checked, so any exception is ignored.
    try {
        gera();
    } catch (...) {
    }
    EXPECT_FALSE(textos().contains("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"));
}

TEST_P(SlipRun, NumbersFollowTheBanksOrTheAccountsCounter)
{
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER IN (8101, 8102)");
    // A counter holds the last number used, so the next number is the counter plus one: 41 gives
    // 42.
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 41 WHERE SEQUENCIAL_CONTA_CORRENTE = 8101");
    exec("UPDATE KAVRO_FIN.BANCO SET NUMERO_BOLETO = 900 WHERE CODIGO_BANCO = 104");
    exec("UPDATE KAVRO_FIN.BANCO SET NUMERO_BOLETO = 70 WHERE CODIGO_BANCO = 341");
    // The cases build on each other and must stay in this order. "kept" relies on the 42 that
    // "kind C" stored in the title, "dot" then moves the same counter to 43, and "kind B" has to
    // clear the 901 drawn by the case before it.
    struct Caso {
        const char* nome;
        double titulo;
        const char* preparo;
        const char* numero;
        const char* contador;
    } casos[] = {
        // bank 237 numbers by account: the default account's counter
        {"kind C", 8101, nullptr, "42", "SELECT NUMERO_BOLETO FROM KAVRO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8101"},
        // a title keeps the number it has
        {"kept", 8101, nullptr, "42", "SELECT NUMERO_BOLETO FROM KAVRO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8101"},
        // "." counts as no number
        {"dot", 8101, "UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_RECEBER = 8101", "43",
         "SELECT NUMERO_BOLETO FROM KAVRO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8101"},
        // the account has a correspondent of bank 104, numbered by bank: that bank's counter
        {"correspondent kind B", 8102, nullptr, "901", "SELECT NUMERO_BOLETO FROM KAVRO_FIN.BANCO WHERE CODIGO_BANCO = 104"},
        // without the correspondent: bank 341 numbers by bank
        {"kind B", 8102,
         "UPDATE KAVRO_FIN.CONTA_CORRENTE SET SEQ_CONTA_CORRESPONDENTE = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 8102;"
         "UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 8102",
         "71", "SELECT NUMERO_BOLETO FROM KAVRO_FIN.BANCO WHERE CODIGO_BANCO = 341"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.preparo)
            for (const QString& comando : QString::fromLatin1(c.preparo).split(';'))
                exec(comando);
        EXPECT_EQ(gerarNossoNumero(c.titulo), c.numero);
        // The counter must end at the number returned. For "kept" this means it stays at 42, as no
        // new number is drawn.
        EXPECT_EQ(linhas(QString::fromLatin1(c.contador)), QStringList{QString::fromLatin1(c.numero)});
    }
}

TEST_P(SlipRun, AnEndedNumberRangeWarnsAndTheSlipIsStillMade)
{
    chave(9, {8101});
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 8101");
    // The range is 1 to 42 and the counter stands at 41, so the number drawn, 42, is the last one
    // of the range.
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 41, NOSSO_NUMERO_INI = 1, NOSSO_NUMERO_FIM = 42"
         " WHERE SEQUENCIAL_CONTA_CORRENTE = 8101");
    EXPECT_TRUE(gera());
    // The warning is a form of its own and not a message box, so it is found among the dialogs run
    // and not in textos.
    ASSERT_EQ(dialogos->dialogsRun().size(), 1u);
    EXPECT_EQ(dialogos->dialogsRun().front().className, "kavro::banking::boletos::TF_MensagemNossoNumero");
    EXPECT_EQ(boletos(), QStringList{"8101|A|Tit"});
    EXPECT_EQ(linhas("SELECT NUMERO_TITULO_BANCO FROM KAVRO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8101"),
              QStringList{"42"});
}

TEST_P(SlipRun, ACallersOpenTransactionIsNeitherCommittedNorEnded)
{
    chave(9, {8101});
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 8101");
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = 41 WHERE SEQUENCIAL_CONTA_CORRENTE = 8101");
    {
        // Opened before any call, so that the number and the run have to work inside a transaction
        // they did not start.
        db::Transaction chamador(db());
        // A change of the caller's own, on a client the slip does not involve. It must survive the
        // calls and vanish only with the caller's rollback.
        exec("UPDATE KAVRO_FIN.CLIENTE SET RAZAO_SOCIAL = 'DO CHAMADOR' WHERE CODIGO_CLIENTE = 8102");
        EXPECT_EQ(gerarNossoNumero(8101), "42");
        // Checked after drawing the number and again after the run, as either could have ended the
        // transaction.
        EXPECT_TRUE(db().inTransaction());
        EXPECT_TRUE(gera());
        EXPECT_TRUE(db().inTransaction());
        EXPECT_EQ(boletos(), QStringList{"8101|A|Tit"});
        chamador.rollback();
    }
    // the caller's rollback undoes the run's work with its own
    EXPECT_TRUE(boletos().isEmpty());
    EXPECT_EQ(linhas("SELECT RAZAO_SOCIAL FROM KAVRO_FIN.CLIENTE WHERE CODIGO_CLIENTE = 8102"), QStringList{"ANA CLIENTE"});
    // The counter went to 42 inside the transaction and returns to 41 with the rollback, so the
    // number can be drawn again.
    EXPECT_EQ(linhas("SELECT NUMERO_BOLETO FROM KAVRO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8101"), QStringList{"41"});
}

TEST_P(SlipRun, ATitleThatCannotBeRenderedGivesItsNumberBack)
{
    chave(9, {8101, 8102});
    // the second title has no due date: its slip cannot be made
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL, DATA_VENCIMENTO = NULL, DATA_VENCIMENTO_ORIGINAL = NULL"
         " WHERE SEQUENCIAL_TITULO_RECEBER = 8102");
    // Without the correspondent, 8102 is numbered by bank 341, which makes the counter set to 70
    // below the one to watch: a number drawn would be 71.
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET SEQ_CONTA_CORRESPONDENTE = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 8102");
    exec("UPDATE KAVRO_FIN.BANCO SET NUMERO_BOLETO = 70 WHERE CODIGO_BANCO = 341");
    EXPECT_ANY_THROW(gera());
    // the first stays stored; the second has neither slip, nor line, nor number, and the counter is back
    EXPECT_EQ(boletos(), QStringList{"8101|A|Tit"});
    // Number and line are read together, because they must be undone as one unit with the slip.
    EXPECT_EQ(linhas("SELECT COALESCE(NUMERO_TITULO_BANCO, 'nulo'), COALESCE(LINHA_DIGITAVEL_BOLETO, 'nula')"
                     " FROM KAVRO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8102"),
              QStringList{"nulo|nula"});
    EXPECT_EQ(linhas("SELECT NUMERO_BOLETO FROM KAVRO_FIN.BANCO WHERE CODIGO_BANCO = 341"), QStringList{"70"});
    // The exception must not leave the failed title's transaction open on the connection.
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(SlipRun, AnAccountOfTheOutsideSlipPrinterIsReportedAndTheOthersStored)
{
    chave(9, {8101, 8102});
    // a third title, of note 501 on the account of bank 341
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE,"
         " NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA,"
         " NUMERO_TITULO_BANCO) VALUES (8109, 81, 81, 8101, 'T-9', '2025-02-10', '2025-04-20', 700, 341, 8102, 8101, '7654399')");
    // Ties the new title to note 8101, so it is processed in the same run as the title that is
    // refused.
    exec("INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER,"
         " SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (8110, 8109, 8101, 8101)");
    // The flag sits on the account, so only titles of account 8101 are refused; 8109 uses account
    // 8102. The counter is set to 41 so that a drawn number would show as 42.
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1, NUMERO_BOLETO = 41 WHERE SEQUENCIAL_CONTA_CORRENTE = 8101");
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 8101");
    // The expected text comes from the same function the form uses, so the check after it makes
    // sure that it really names the note and the account.
    const QString aviso = mensagemCobreBemXIndisponivel("501", "11111-1");
    EXPECT_TRUE(aviso.contains("501") && aviso.contains("11111-1") && aviso.contains("CobreBemX"));
    EXPECT_TRUE(gera());
    // Exactly one message: the refused title is reported once and the other two pass silently.
    EXPECT_EQ(textos(), QStringList{aviso});
    EXPECT_EQ(dialogos->shown().front().kind, ui::MessageKind::Warning);
    EXPECT_EQ(boletos(), (QStringList{"8109|A|Tit", "8102|A|Tit"}));
    EXPECT_EQ(paginasImpressas(), 2);
    // no number was drawn for it
    EXPECT_EQ(linhas("SELECT COALESCE(NUMERO_TITULO_BANCO, 'nulo') FROM KAVRO_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8101"),
              QStringList{"nulo"});
    EXPECT_EQ(linhas("SELECT NUMERO_BOLETO FROM KAVRO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 8101"), QStringList{"41"});

    // raising mode: the run raises that text
    exec("DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO");
    // The box-mode message is removed and the same data is run again, now with the error raised.
    dialogos->clear();
    form_->ImpressaoBoletoPelaTelaTituloReceber = true;
    EXPECT_EQ(erroLevantado([&] { gera(); }), aviso);
    // In raising mode the error ends the whole run, so the titles that were stored in box mode are
    // not stored here.
    EXPECT_TRUE(boletos().isEmpty());
}

TEST_P(SlipRun, AHomologationDivergenceLeavesTheTitleWithoutASlip)
{
    chave(9, {8101, 8102});
    // account 8101 homologated with a key its settings no longer give
    exec("INSERT INTO KAVRO_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO,"
         " VERSAO_CHAVE_BOLETO, CHAVE_BOLETO) VALUES (1, 8101, 8101, 1, 1, '" + core::embaralhaTexto("E", "A|B") + "')");
    // Set by the handler below, to prove that the divergence report was really opened.
    bool relatorio = false;
    // Answers the preview in place of a user; the handler only notes the call and closes it with
    // 0.
    dialogos->answerDialog<framework::TF_Preview>([&](framework::TF_Preview&) {
        relatorio = true;
        return 0;
    });
    EXPECT_TRUE(gera());
    EXPECT_TRUE(textos().contains(mensagemChaveHomologacaoInvalida()));
    EXPECT_TRUE(relatorio);
    // Only the title of the divergent account is skipped; the run goes on to 8102.
    EXPECT_EQ(boletos(), QStringList{"8102|A|Tit"});
    EXPECT_EQ(paginasImpressas(), 1);

    // raising mode: the text is raised, nothing of that title stored
    exec("DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO");
    // The first run printed a page, so the record is emptied for the last check to speak of the
    // second run alone.
    desktop.printed.clear();
    dialogos->clear();
    form_->ImpressaoBoletoPelaTelaTituloReceber = true;
    EXPECT_EQ(erroLevantado([&] { gera(); }), mensagemChaveHomologacaoInvalida());
    EXPECT_TRUE(boletos().isEmpty());
    EXPECT_TRUE(desktop.printed.isEmpty());
}

// A TEST_P runs only once its suite is instantiated. SlipRunOrigin is a plain TEST and does not
// depend on this.
KAVRO_DB_TEST_SUITE(SlipRun);

} // namespace
} // namespace kavro::banking::boletos::testes
