// The one set of follow-ups with the service manager's differences: the carrier's e-mail without
// attachments and with every address of the carrier, the slips of return notes by the company's
// parameter, the registration road that opens the first stored slip, and the expedition file without
// the company's fiscal-document parameters.
#include "AcompanhamentosEdocFixture.h"
#include "BancoDemoTeste.h"
#include "FakeIntegracaoMonitoramento.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/acompanhamentos/DocumentosEdoc.h"
#include "integrations/INotificacao.h"
#include "platform/core/Clock.h"
#include "platform/db/Schema.h"
#include "platform/db/StoredProcedures.h"

#include <QFile>

namespace kavro::test {
namespace {

// Takes the context by value and replaces the differences alone, so a test can run both managers
// over the same log, folder and callbacks. A context that does not pass through here stands for
// the native manager in these tests.
edoc::ContextoAcompanhamentosEdoc comDiferencasServico(edoc::ContextoAcompanhamentosEdoc c)
{
    c.diferencas = edoc::DiferencasAcompanhamentosEdoc::gerenciadorServico();
    return c;
}

// --- The carrier's e-mail

// Refuses the rows of one address and hands the others to the real writer.
struct NotificacaoRecusaServico : integrations::INotificacao {
    // Owns the real writer and forwards to it, so rows for other addresses still reach the
    // database and can be read back.
    NotificacaoRecusaServico(std::unique_ptr<integrations::INotificacao> real, QString recusado) : real_(std::move(real)), recusado_(std::move(recusado)) {}
    bool notificar(const integrations::TListaNotificacoes& n) override { return real_->notificar(n); }
    QString getTamanhoArquivoFormatado(const QString& c) override { return real_->getTamanhoArquivoFormatado(c); }
    double gravaNotificacao(const integrations::LinhaNotificacao& linha) override
    {
        // Throwing, instead of returning a value, lets the test see that a failure on one address
        // does not stop the rest.
        if (linha.destinatario == recusado_)
            throw Error(QStringLiteral("destinatário recusado"));
        return real_->gravaNotificacao(linha);
    }
    std::unique_ptr<integrations::INotificacao> real_;
    QString recusado_;
};

class TransportadoraServicoDb : public AcompanhamentosEdocDb {
protected:
    void SetUp() override
    {
        AcompanhamentosEdocDb::SetUp();
        if (IsSkipped())
            return;
        // any kind of the carrier's addresses; the company's own billing sender
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (11, 7001, 'FA', 'a@transp.exemplo')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (12, 7001, 'CO', 'b@transp.exemplo')");
        exec("UPDATE KAVRO_FIS.EMPRESA SET MAIL_FATURAMENTO_SAIDA = 'saida@frigo.exemplo' WHERE CODIGO_EMPRESA = 1");
    }
    // Builds a new follow-ups object per call, so no object state carries over between sends. log_
    // does carry over, and a test that compares the whole log clears it in between.
    void envia(const QVariantList& ids)
    {
        auto s = selecao(ids);
        edoc::AcompanhamentosEdocNativo(comDiferencasServico(contexto())).EnviarEmailTransportadora(*s);
    }
    struct Enviado {
        QString destino, remetente, chave, mensagem;
    };
    // Sorting by the notification's key gives the order of writing, which the tests that index
    // this list rely on.
    std::vector<Enviado> enviados()
    {
        std::vector<Enviado> e;
        db::Query q(db());
        q.sql() << "SELECT DESTINATARIO, REMETENTE, CHAVE, MENSAGEM FROM KAVRO.NOTIFICACAO ORDER BY ID_NOTIFICACAO";
        q.open();
        for (; !q.eof(); q.next())
            e.push_back({q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString()});
        return e;
    }
    int anexos() { return contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.NOTIFICACAO_ANEXO")); }
};

// Notes go out in groups of ten, so 23 make groups of 10, 10 and 3. With two addresses per group
// that is 3 x 2 = 6 rows.
TEST_P(TransportadoraServicoDb, TwentyThreeNotesGiveThreeOneRowNotificationsPerAddress)
{
    QVariantList ids;
    for (int i = 1; i <= 23; ++i) {
        nfe(i, 1000 + i);
        ids << i;
    }
    envia(ids);
    const auto e = enviados();
    // Stops the test on a wrong count and prints the log, since the loop below derives its
    // expectations from each row's position.
    ASSERT_EQ(e.size(), 6u) << textos().join(QLatin1Char('\n')).toStdString();
    for (size_t i = 0; i < e.size(); ++i) {
        // Rows come in pairs, one per address: rows 0 and 1 are group 0, rows 4 and 5 are group 2.
        // Row 5 is thus the last group's message to b@, with 3 notes and no CONTINUE... at its
        // end.
        const size_t grupo = i / 2;
        EXPECT_EQ(e[i].mensagem.count(QStringLiteral("     Nota: ")), grupo < 2 ? 10 : 3);
        EXPECT_EQ(e[i].mensagem.endsWith(QStringLiteral("CONTINUE...")), grupo < 2);
        EXPECT_EQ(e[i].destino, i % 2 ? QStringLiteral("b@transp.exemplo") : QStringLiteral("a@transp.exemplo"));
        EXPECT_EQ(e[i].remetente, QStringLiteral("saida@frigo.exemplo"));
        // the selection's last document
        EXPECT_EQ(e[i].chave, QStringLiteral("23"));
    }
    EXPECT_EQ(anexos(), 0);
    // The success line is logged per group and not per address, hence 3 lines for 6 rows.
    EXPECT_EQ(textos().count(QStringLiteral("E-mail do Romaneio (900) enviado para Transportadora (70).")), 3);
    // Equal lists mean that no line was logged in another colour, so no error was reported.
    EXPECT_EQ(textos(Qt::black), textos());
}

// Four notes per load list stay under the ten that fill a group, so each list fits one message.
// Two lists by two addresses give 4 rows, and a new load list starts its own message even though
// the carrier is the same.
TEST_P(TransportadoraServicoDb, TwoLoadListsOfFourNotesGiveOneNotificationEachWithoutContinue)
{
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO, CODIGO_EMPRESA) VALUES (901, 70, 'XYZ9K87', 1)");
    QVariantList ids;
    for (int i = 1; i <= 8; ++i) {
        nfe(i, 2000 + i, "A", i <= 4 ? 900 : 901);
        ids << i;
    }
    envia(ids);
    const auto e = enviados();
    ASSERT_EQ(e.size(), 4u);
    for (const Enviado& x : e) {
        EXPECT_EQ(x.mensagem.count(QStringLiteral("     Nota: ")), 4);
        EXPECT_FALSE(x.mensagem.contains(QStringLiteral("CONTINUE...")));
    }
    // the highest load list first
    EXPECT_EQ(textos().mid(1, 2), (QStringList{"E-mail do Romaneio (901) enviado para Transportadora (70).",
                                               "E-mail do Romaneio (900) enviado para Transportadora (70)."}));
}

TEST_P(TransportadoraServicoDb, NothingAtAllForACarrierThatDoesNotAskOrWhenOnlyCancelledNotesAreSelected)
{
    nfe(1, 3001);
    // Cancelled on the NF-e alone; its outbound invoice stays 'I'. The empty result below
    // therefore depends on the NF-e's own status.
    nfe(2, 3002, "C");
    exec("UPDATE KAVRO_VEN.TRANSPORTADORA SET ENVIAR_EMAIL_TRANSPORTADORA = 0");
    envia({1});
    // Not even the opening "Enviando e-mail" line may appear when the carrier has not asked for
    // e-mail.
    EXPECT_TRUE(log_.empty());
    exec("UPDATE KAVRO_VEN.TRANSPORTADORA SET ENVIAR_EMAIL_TRANSPORTADORA = 1");
    envia({2});
    EXPECT_TRUE(log_.empty());
    // Key 15 must hold no rows after a run that sends nothing, or a later selection under that key
    // would start with leftovers.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 15")), 0);
    EXPECT_TRUE(enviados().empty());
}

// Three rounds over the same note: a text that does not exist, an address that is refused, and a
// carrier with no address. None of them throws out of the call; each is reported in the log.
TEST_P(TransportadoraServicoDb, MissingTextOrAddressAndARefusedAddressGiveTheirLines)
{
    nfe(1, 4001);
    // Text 99 is not among the rows the fixture inserts. The opening and closing lines are still
    // expected around the message.
    exec("UPDATE KAVRO_VEN.TRANSPORTADORA SET ID_AUTO_TEXTO = 99");
    envia({1});
    EXPECT_EQ(textos(), (QStringList{"Enviando e-mail para Transportadora ...", "Texto de E-mail da Transportadora (70) não configurado!",
                                     "Envio de email para Transportadora finalizado."}));
    log_.clear();
    exec("UPDATE KAVRO_VEN.TRANSPORTADORA SET ID_AUTO_TEXTO = 31");
    {
        // The replacement lasts for this block. The ordinary composition is installed before
        // criaNotificacao() is asked, so the wrapped writer comes from it and not from this same
        // factory.
        integrations::NotificacaoInstalada recusa([] {
            integrations::instalaComposicaoNotificacao();
            auto real = integrations::criaNotificacao();
            return std::make_unique<NotificacaoRecusaServico>(std::move(real), QStringLiteral("a@transp.exemplo"));
        });
        envia({1});
    }
    // The refusal of a@ gives one error line, yet the load list is still reported as sent because
    // b@ went through.
    EXPECT_EQ(textos(), (QStringList{"Enviando e-mail para Transportadora ...",
                                     "Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário",
                                     "E-mail do Romaneio (900) enviado para Transportadora (70).", "Envio de email para Transportadora finalizado."}));
    // One row in total: the round without a text queued nothing and the refused address left
    // nothing behind. The size is asserted before the first element is read.
    ASSERT_EQ(enviados().size(), 1u);
    EXPECT_EQ(enviados()[0].destino, QStringLiteral("b@transp.exemplo"));
    log_.clear();
    exec("DELETE FROM KAVRO_VEN.ENTIDADE_EMAIL");
    envia({1});
    EXPECT_TRUE(textos().contains(QStringLiteral("Nenhum e-mail da Transportadora (70) configurado!")));
}

KAVRO_DB_TEST_SUITE(TransportadoraServicoDb);

// --- Slips

// The slip form that also records the return-note flag and the stored slips it opens.
struct BoletoServicoGravado : BoletoGravadoAcomp {
    using BoletoGravadoAcomp::BoletoGravadoAcomp;
    // Adds the flag's line before the base's, so one request leaves two entries in the list, the
    // flag first.
    bool GerenciarGeracaoBoleto(banking::boletos::TOperacaoBoleto op, bool enviar, bool linha) override
    {
        registro << QStringLiteral("devolucao=%1").arg(NotaDevolucao);
        return BoletoGravadoAcomp::GerenciarGeracaoBoleto(op, enviar, linha);
    }
    // Gives a path made from the title, where the base form gives an empty one, so the merged
    // print has a file to name. Title 61 becomes /boletos/61.pdf.
    QString carregarBoleto(double titulo) override { return QStringLiteral("/boletos/%1.pdf").arg(titulo); }
    // Records the title and the preview flag; "ImprimeBoletoGerado 61 1" means title 61 opened for
    // viewing.
    bool ImprimeBoletoGerado(double titulo, bool visualizar) override
    {
        registro << QStringLiteral("ImprimeBoletoGerado %1 %2").arg(titulo).arg(visualizar);
        return true;
    }
    // The paths are joined with commas into one entry, so a merged print is told apart from
    // several single ones.
    bool ImprimeBoletosGerados(const QStringList& boletos) override
    {
        registro << QStringLiteral("ImprimeBoletosGerados ") + boletos.join(QLatin1Char(','));
        return true;
    }
};

struct CasoBoletoServico {
    const char* nome;
    // Runs after the loop has restored the starting rows, so it states just what differs in its
    // case.
    std::function<void()> prepara;
    bool servico;
    QStringList esperado;   // what the slip form was asked, in order
};

// Extends the slip rows with what the service manager's roads consult: the approval of kind 1 on
// account 40, which is the pair title 61 uses, and the company's parameter for return notes.
class BoletosServicoCasosDb : public BoletosDb {
protected:
    void SetUp() override
    {
        BoletosDb::SetUp();
        if (IsSkipped())
            return;
        // Replaces the form the parent has just installed, so it must come after the parent's
        // SetUp. The parent's TearDown removes it.
        banking::boletos::instalaImpressaoBoleto([this](QWidget*) { return std::make_unique<BoletoServicoGravado>(registro_); });
        exec("INSERT INTO KAVRO_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) VALUES (1, 40, 1)");
        exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, DEVOLUCAO_ENTRADA_BOLETO) VALUES (1, 0)");
    }
    void processa(bool servico, const QVariantList& ids = {1})
    {
        auto s = selecao(ids);
        edoc::AcompanhamentosEdocNativo a(servico ? comDiferencasServico(contexto()) : contexto());
        a.processarBoletosPorTipoRemessa(*s);
    }
};

// Runs the same reset, change and call for each case and compares the form's whole list, so an
// extra request fails as surely as a missing one. The return note appears three times: the service
// manager skips it with the parameter at 0 and asks for operation 2 with it at 1, while the native
// manager generates with the parameter still at 0.
TEST_P(BoletosServicoCasosDb, TheSlipRoadsOfTheTwoManagersCaseByCase)
{
    // The request for an ordinary generation: operation 0, sending on, no digitable line, company
    // 1, and just where no slip exists yet.
    const QString gera = QStringLiteral("Gerenciar 0 enviar=1 linha=0 empresa=1 apenasSeNaoExistir=1");
    // ORIGEM 'DE' is what turns note 1 into a return note here; the loop sets it back to NULL.
    const auto devolucao = [this] { exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET ORIGEM = 'DE' WHERE ID_NOTA_FISCAL = 1"); };
    const std::vector<CasoBoletoServico> casos = {
        {"an authorised note", [] {}, true, {"devolucao=0", gera}},
        {"every document cancelled: no slip form", [this] { exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'C'"); }, true, {}},
        {"a return note with DEVOLUCAO_ENTRADA_BOLETO 0", devolucao, true, {}},
        {"a return note on the native manager", devolucao, false, {"devolucao=0", gera}},
        {"a last return note with the parameter 1: NotaDevolucao and opVisualizar",
         [this, devolucao] {
             devolucao();
             // Overrides the 0 that the loop has just written, so this case must change it after
             // the reset.
             exec("UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET DEVOLUCAO_ENTRADA_BOLETO = 1");
         },
         true, {"devolucao=1", "Gerenciar 2 enviar=1 linha=0 empresa=1 apenasSeNaoExistir=1"}},
        {"every financial row a wallet kind", [this] { exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 2"); }, true, {}},
        {"a stored digitable line: opReenviar",
         [this] { exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = '34191.09008 61207.727308'"); }, true,
         {"devolucao=0", "Gerenciar 1 enviar=1 linha=0 empresa=1 apenasSeNaoExistir=1"}},
        // no receivable title: the account check passes (no group fails) and the generation is asked
        {"a note without titles",
         [this] {
             // The link goes before the title it points to, in the same order as the loop's own
             // reset.
             exec("DELETE FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER");
             exec("DELETE FROM KAVRO_FIN.TITULO_RECEBER");
         },
         true, {"devolucao=0", gera}},
    };
    // The cases share one database, so each round first undoes whatever the previous one could
    // have changed.
    for (const CasoBoletoServico& caso : casos) {
        SCOPED_TRACE(caso.nome);
        exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A', ORIGEM = NULL");
        exec("UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET DEVOLUCAO_ENTRADA_BOLETO = 0");
        exec("DELETE FROM KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER");
        exec("DELETE FROM KAVRO_FIN.TITULO_RECEBER");
        // Deleting and inserting the title again, instead of updating it, also clears the
        // digitable line and the wallet kind that earlier cases set.
        exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, VALOR, CODIGO_BANCO,"
             " ID_ESPECIE_COBRANCA) VALUES (61, 1, 501, '901-1', 150, 341, 1)");
        exec("INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO,"
             " SEQUENCIAL_NOTA_SAIDA) VALUES (1, 61, 101, 1)");
        // Must precede the run, or the previous case's requests would be counted with this one's.
        registro_.clear();
        caso.prepara();
        processa(caso.servico);
        EXPECT_EQ(registro_, caso.esperado);
        // Whichever road was taken, including those that ask for no slip, keys 7 and 9 must be
        // left empty.
        EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE IN (7, 9)")), 0);
    }
}

TEST_P(BoletosServicoCasosDb, TheRegistrationRoadEndsAsEachManagerDoesAndKeepsOneOrderEachTime)
{
    // Remittance type 'SM' with a PlugBoleto account sends the title down the registration road
    // instead of to the form's generation.
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'SM', ID_CONTA_PLUGBOLETO = 'pb-77'");
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '000123'");
    PlugBoletoGravadoAcomp rotinas;
    // Lends the address of a local, so the routines have to be uninstalled before this test
    // returns.
    banking::boletos::instalaRotinasPlugBoleto(&rotinas);
    std::vector<int> pausas;
    // Records the waits instead of sleeping, which keeps the test fast and lets it check their
    // lengths and order.
    kavro::setWorkstationPause([&](int ms) { pausas.push_back(ms); });
    // the service manager, twice while it stays open
    processa(true);
    processa(true);
    // A title list kept from the first run would register 61 twice in the second. The expected
    // list has one inclusion and one query per run, the inclusion first.
    EXPECT_EQ(rotinas.chamadas, (QStringList{"inclui 61", "consulta 61 GESTAO_VENDAS E-DOC", "inclui 61", "consulta 61 GESTAO_VENDAS E-DOC"}));
    // The service manager opens the stored slip by its title, with the preview flag on, and asks
    // for no merged print.
    EXPECT_EQ(registro_, (QStringList{"ImprimeBoletoGerado 61 1", "ImprimeBoletoGerado 61 1"}));
    EXPECT_EQ(pausas, (std::vector<int>{150, 150}));
    EXPECT_EQ(textos().count(QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...")), 2);
    EXPECT_FALSE(textos().contains(QStringLiteral("Integração PlugBoleto. Processando boletos...")));
    // the native manager: the merged print after its wait
    rotinas.chamadas.clear();
    registro_.clear();
    pausas.clear();
    processa(false);
    // The recorder refers to `pausas` and must be removed before the test ends. The checks up to
    // this point are EXPECT, because a failed ASSERT would return early and leave both local
    // objects installed.
    kavro::setWorkstationPause({});
    banking::boletos::instalaRotinasPlugBoleto(nullptr);
    EXPECT_EQ(rotinas.chamadas, (QStringList{"inclui 61", "consulta 61 GESTAO_VENDAS E-DOC"}));
    EXPECT_EQ(registro_, QStringList{"ImprimeBoletosGerados /boletos/61.pdf"});
    // The native manager shares the 150 ms wait and adds 3500 ms, where each service run above
    // waited 150 alone.
    EXPECT_EQ(pausas, (std::vector<int>{150, 3500}));
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE IN (9, 10, 12, 13)")), 0);
}

TEST_P(BoletosServicoCasosDb, SettledTitlesAndTheReturnParameterAsTheDocumentsButtonReadsThem)
{
    core::limpaClausulaIn(9);
    // Key 9 carries the note's 1 and not title 61, so the title is reached through its link to the
    // note.
    core::insereClausulaIn(9, 1);
    EXPECT_FALSE(edoc::titulosBaixados());
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET DATA_BAIXA = '2026-12-17'");
    EXPECT_TRUE(edoc::titulosBaixados());
    // Empties the key that titulosBaixados() reads, so the row put there by hand does not remain
    // for later code.
    core::limpaClausulaIn(9);
    EXPECT_FALSE(edoc::AcompanhamentosEdocNativo::geraBoletoDevolucao(1));
    exec("UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET DEVOLUCAO_ENTRADA_BOLETO = 1");
    EXPECT_TRUE(edoc::AcompanhamentosEdocNativo::geraBoletoDevolucao(1));
    // The fixture inserts a parameter row for company 1 alone, and company 2 is expected to answer
    // false.
    EXPECT_FALSE(edoc::AcompanhamentosEdocNativo::geraBoletoDevolucao(2));
}

KAVRO_DB_TEST_SUITE(BoletosServicoCasosDb);

// --- The expedition file of both managers

class ExpedicaoDoisGerenciadoresDb : public AcompanhamentosEdocDb {
protected:
    // Completes what the file needs: an order item with one weighed box, a customer who wants the
    // file in layout 5, an address and text 41 for the message, and the layout's three fields.
    // Item 1 hangs on order 101, which nfe(1, 4711) created.
    void SetUp() override
    {
        AcompanhamentosEdocDb::SetUp();
        if (IsSkipped())
            return;
        nfe(1, 4711);
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (1, 101, 55)");
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, PESO) VALUES (1, 1, 12, 12.5)");
        exec("UPDATE KAVRO_FIN.CLIENTE SET ENVIAR_ARQUIVO_EXPEDICAO_EMAIL = 1, ID_LAYOUT_ARQUIVO_EXP_REC = 5 WHERE CODIGO_CLIENTE = 501");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 1001, 'FA', 'compras@cliente.exemplo')");
        exec("INSERT INTO KAVRO.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (41, 7, 'Expedição', 'Pedido <numero_pedido>')");
        exec("UPDATE KAVRO_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = 41 WHERE CODIGO_EMPRESA = 1");
        exec("INSERT INTO KAVRO_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO, ATIVO, EXPEDICAO) VALUES (5, 'F', 1, 1)");
        exec("INSERT INTO KAVRO_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM)"
             " VALUES (1, 5, 'NUMERO_CAIXA', 'XXXXXX', 1)");
        exec("INSERT INTO KAVRO_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM)"
             " VALUES (2, 5, 'PESO', '99990,00', 2)");
        // The date comes from the invoice that nfe() dates 17 December 2026; changing it there
        // changes the bytes expected below.
        exec("INSERT INTO KAVRO_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM)"
             " VALUES (3, 5, 'DATA_EMISSAO', 'dd/mm/yyyy', 3)");
    }
    // The bytes queued by one manager's follow-ups (empty when none).
    QByteArray arquivo(bool servico)
    {
        // The final query has no filter, so the queue is emptied first to leave just this run's
        // attachment. Attachments are deleted before the notifications they belong to.
        exec("DELETE FROM KAVRO.NOTIFICACAO_ANEXO");
        exec("DELETE FROM KAVRO.NOTIFICACAO");
        auto s = selecao({1});
        edoc::AcompanhamentosEdocNativo(servico ? comDiferencasServico(contexto()) : contexto()).enviarArquivoExpedicaoClientes(*s);
        return valor(QStringLiteral("SELECT ANEXO FROM KAVRO.NOTIFICACAO_ANEXO")).toByteArray();
    }
};

TEST_P(ExpedicaoDoisGerenciadoresDb, OneLayoutAndOneInvoiceGiveTheSameBytesFromBothManagers)
{
    const QByteArray nativo = arquivo(false);
    // Without this check two empty results would compare as equal and the test would pass with no
    // file made.
    ASSERT_FALSE(nativo.isEmpty()) << textos().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(arquivo(true), nativo);
    // The fields follow ORDEM with no separator: box 12 padded on the right to six characters,
    // weight 12.5 as "12,50" with a decimal comma and no padding, the date as 17/12/2026, then CR
    // LF.
    EXPECT_EQ(nativo, QByteArray("12    12,5017/12/2026\r\n"));
}

TEST_P(ExpedicaoDoisGerenciadoresDb, ACompanyWithoutFiscalDocumentParametersStillGetsTheServiceManagersFile)
{
    // Removes the row the base fixture inserted. The native manager then queues no file, while the
    // service manager's set is expected to do without it.
    exec("DELETE FROM KAVRO_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
    EXPECT_TRUE(arquivo(false).isEmpty());
    EXPECT_FALSE(arquivo(true).isEmpty());
}

KAVRO_DB_TEST_SUITE(ExpedicaoDoisGerenciadoresDb);

// --- Trip monitoring and Supplier Pay through the service manager's set

class IntegracoesServicoDb : public AcompanhamentosEdocDb {};

// Sends first and cancels afterwards on one follow-ups object. The fake keeps its list of calls
// throughout, so the second half reads on from index 2.
TEST_P(IntegracoesServicoDb, ANoteInGHoldsItsTripBackAndOnlyAOrMWithoutANoteInForceAreCancelled)
{
    FakeIntegracaoMonitoramento monitoramento;
    exec("UPDATE KAVRO_VEN.TRANSPORTADORA SET UTILIZA_SISTEMA_MONITORAMENTO = 1");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA) VALUES (901, 70)");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA) VALUES (902, 70)");
    nfe(1, 7001, "A", 900);
    nfe(2, 7002, "A", 901);
    nfe(3, 7003, "A", 902);
    // Changes the outbound invoice and leaves the NF-e at 'A', so load list 901 is held back by
    // the invoice's status.
    exec("UPDATE KAVRO_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_ROMANEIO = 901");
    auto s = selecao({1, 2, 3});
    // the first trip is refused: the next one still goes
    monitoramento.responde(-1, QStringLiteral("Viagem recusada"));
    edoc::AcompanhamentosEdocNativo a(comDiferencasServico(contexto()));
    a.enviarViagemMonitoramentoRomaneios();
    ASSERT_EQ(monitoramento.chamadas().size(), 2u);
    EXPECT_EQ(monitoramento.chamadas()[0].sequencialRomaneio, 900);
    EXPECT_EQ(monitoramento.chamadas()[1].sequencialRomaneio, 902) << "901 has a note in G";
    // Both sends get the refusal, and two lines show that the first one did not end the loop.
    EXPECT_EQ(textos(Qt::red), (QStringList{"Erro: Viagem recusada", "Erro: Viagem recusada"}));

    // Puts the invoices of 900 to 902 out of force. It must run before notes 4 and 5 are added,
    // since the invoice of note 4 has to stay in 'I'.
    exec("UPDATE KAVRO_MAT.NOTA_SAIDA SET SITUACAO = 'C'");
    exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'A', PROTOCOLO_ENVIO_MONI = 11 WHERE SEQUENCIAL_ROMANEIO = 900");
    exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'M', PROTOCOLO_ENVIO_MONI = 12 WHERE SEQUENCIAL_ROMANEIO = 902");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, STATUS_MONITORAMENTO, PROTOCOLO_ENVIO_MONI)"
         " VALUES (903, 70, 'A', 13)");
    // 904 has its invoice cancelled just below, so its status 'P' is what keeps its trip from
    // being cancelled.
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, STATUS_MONITORAMENTO, PROTOCOLO_ENVIO_MONI)"
         " VALUES (904, 70, 'P', 14)");
    nfe(4, 7004, "A", 903);   // its exit note is still in force ('I')
    nfe(5, 7005, "A", 904);
    exec("UPDATE KAVRO_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_ROMANEIO = 904");
    auto t = selecao({1, 3, 4, 5});
    monitoramento.responde(1, QStringLiteral("cancelada"));
    a.cancelarViagemMonitoramentoRomaneios();
    // Two sends plus two cancellations. Trip 11 has status 'A' and trip 12 has 'M', both without
    // an invoice in force; 13 is kept by its invoice in 'I' and 14 by its status.
    ASSERT_EQ(monitoramento.chamadas().size(), 4u);
    EXPECT_EQ(monitoramento.chamadas()[2].idViagem, 11);
    EXPECT_EQ(monitoramento.chamadas()[3].idViagem, 12);
}

TEST_P(IntegracoesServicoDb, AnAlreadyCancelledSupplierPayNoteLogsNothing)
{
    QStringList chamadas;
    // Takes the package procedure's place to record the transaction it is given. The lambda refers
    // to a local list, and the fixture's TearDown registers the package again.
    db::registerProcedure(QStringLiteral("KAVRO_VEN.PKG_SUPPLIER_PAY.CANCELARFATURAMENTO"),
                          [&chamadas](const db::Database&, db::ProcedureArgs& p) { chamadas << p.at(0).toString(); });
    exec("UPDATE KAVRO_FIN.CLIENTE SET FORMA_ANALISE_CREDITO = 2 WHERE CODIGO_CLIENTE = 501");
    nfe(1, 8001, "C");
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET DATA_CANCELAMENTO = DATA_CRIACAO");
    // The order has a transaction that could be cancelled, but its cancellation date is already
    // filled in, so neither the procedure nor the log may be touched.
    exec("UPDATE KAVRO_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'TX-9', SUPPLIER_PAY_DATA_CANCELADA = '2026-12-16'");
    edoc::AcompanhamentosEdocNativo(comDiferencasServico(contexto())).cancelarFaturamentoSupplierPay(1);
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(chamadas.isEmpty());
}

KAVRO_DB_TEST_SUITE(IntegracoesServicoDb);

// --- The demo's tannery

class AcompanhamentosServicoDemoDb : public BancoDemoDb {
protected:
    void SetUp() override
    {
        BancoDemoDb::SetUp();
        if (IsSkipped())
            return;
        // The parent here is the demo database and not the follow-ups' fixture, so the
        // notification composition has to be installed and removed by this class.
        integrations::instalaComposicaoNotificacao();
    }
    void TearDown() override
    {
        integrations::instalaNotificacao({});
        BancoDemoDb::TearDown();
    }
    // the demo's tannery
    int empresaDemo() const override { return 6; }
};

TEST_P(AcompanhamentosServicoDemoDb, TheLoadListOfTwentyThreeNotesAndTheAccountsOfEachRemittanceKind)
{
    QStringList linhas;
    QTemporaryDir pasta;
    // Built by hand with just a few callbacks, without the simulator or the load-list callback
    // that contexto() supplies. Here the load-list tab is reported as not active.
    edoc::ContextoAcompanhamentosEdoc c;
    c.log = [&](const QString& t, const QColor&) { linhas << t; };
    c.abaRomaneio = [] { return false; };
    c.empresa = [] { return 6.0; };
    c.pasta = pasta.path() + QLatin1Char('/');
    edoc::AcompanhamentosEdocNativo a(comDiferencasServico(c));
    QVariantList ids;
    // 9501 to 9523 inclusive are 23 notes, which the grouping by ten splits into 10, 10 and 3,
    // hence the three log lines.
    for (int id = 9501; id <= 9523; ++id)
        ids << id;
    auto s = selecaoNFeTeste(db(), ids);
    a.EnviarEmailTransportadora(*s);
    EXPECT_EQ(linhas.count(QStringLiteral("E-mail do Romaneio (9500) enviado para Transportadora (9500).")), 3) << linhas.join('\n').toStdString();
    db::Query q(db());
    // The filter on process 9500 limits the count to this process's notifications: three groups by
    // two addresses give 6 rows and 2 distinct recipients.
    q.sql() << "SELECT COUNT(*), COUNT(DISTINCT DESTINATARIO) FROM KAVRO.NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = 9500";
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 6);
    EXPECT_EQ(q.field(1).asInteger(), 2);
    const QStringList esperados{"SM", "PM", "PA", "PG"};
    // Pairs the ids with the list by position: 9501 gives SM, 9502 PM, 9503 PA and 9504 PG.
    for (int k = 0; k < 4; ++k) {
        // tipoRemessaConta() takes no argument and is steered through key 10, so the key is
        // cleared each round to hold a single id, and once more after the loop.
        core::limpaClausulaIn(10);
        core::insereClausulaIn(10, 9501 + k);
        EXPECT_EQ(a.tipoRemessaConta(), esperados[k]) << 9501 + k;
    }
    core::limpaClausulaIn(10);
}

KAVRO_DB_TEST_SUITE(AcompanhamentosServicoDemoDb);

} // namespace
} // namespace kavro::test
