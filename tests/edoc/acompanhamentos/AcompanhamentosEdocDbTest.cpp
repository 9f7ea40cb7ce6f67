/*
 * Checks, over a real schema, the work done around the sending of electronic invoices: the
 * expedition file, Supplier Pay, the carrier's e-mail, the outside integrations, card transactions
 * and bank slips. A test inserts its rows, picks invoices with selecao, calls one step and then
 * looks at three places: the coloured lines in log_, the rows left in the database and the calls
 * kept by a fake. A fake has to exist before the step runs, and log_ keeps growing until a test
 * clears it between two runs. The rule tested again and again is that one invoice's failure is
 * written in red and leaves the others to go on.
 */
#include "AcompanhamentosEdocFixture.h"
#include "EdocTestSupport.h"
#include "FakeCieloCheckout.h"
#include "FakeIntegracaoMonitoramento.h"
#include "FakeIntegracaoSafeTrace.h"
#include "FakeMonitoramentoViagens.h"
#include "FakeReclassificacao.h"
#include "GerenciadorNativoTeste.h"
#include "core/CoreDbTest.h"
#include "dbpackages/PKG_SUPPLIER_PAY.h"
#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "integrations/FilaNotificacao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"
#include "platform/core/Clock.h"
#include "platform/ui/DialogService.h"
#include "banking/boletos/IImpressaoBoleto.h"
#include "core/U_KAVRO_ClausulaIn.h"

#include <QDialog>
#include <QTextEdit>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::simulador::Operacao;

// --- The expedition file over the database

class ArquivoExpedicaoDb : public AcompanhamentosEdocDb {
protected:
    // Leaves a case where the file goes out: one invoice with two boxes, a customer who asks for
    // the file, addresses, the message text and a usable layout. Each test then spoils one part of
    // it.
    void SetUp() override
    {
        AcompanhamentosEdocDb::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts below would run with no database behind them.
        if (IsSkipped())
            return;
        nfe(1, 4711);
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (1, 101, 55)");
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, PESO) VALUES (1, 1, 12, 12.5)");
        // The second box has no weight, to show what an empty value becomes in the file.
        exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA, PESO) VALUES (2, 1, 13, NULL)");
        // Layout 5 is the id that layout() writes, so the customer keeps pointing at whatever
        // layout a test sets.
        exec("UPDATE KAVRO_FIN.CLIENTE SET ENVIAR_ARQUIVO_EXPEDICAO_EMAIL = 1, ID_LAYOUT_ARQUIVO_EXP_REC = 5 WHERE CODIGO_CLIENTE = 501");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (1, 1001, 'FA', 'compras@cliente.exemplo')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (2, 1001, 'FA', 'estoque@cliente.exemplo')");
        // An address of another type for the same entity. It must get nothing, which is why two
        // messages are expected and not three.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (3, 1001, 'FI', 'financeiro@cliente.exemplo')");
        // The tag is in lower case in the subject and in upper case in the message; both must be
        // replaced, so the match has to ignore case.
        exec("INSERT INTO KAVRO.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (41, 7, 'Expedição do pedido <numero_pedido>', 'Segue o arquivo do pedido <NUMERO_PEDIDO>.')");
        exec("UPDATE KAVRO_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = 41 WHERE CODIGO_EMPRESA = 1");
        layout("P", {{"NUMERO_CAIXA", "XXXX"}, {"PESO", "99990,00"}, {"DATA_EMISSAO", "yyyymmdd"}});
    }
    // Replaces the whole layout, so a test may call it again with the same ids. The place of a
    // pair in the list becomes its ORDEM: in ABadMaskNamesPositionAndCaptionAndLeavesTheFile the
    // second pair, PESO, is the field 2 that the red line names.
    void layout(const char* formato, const std::vector<std::pair<const char*, const char*>>& campos, int ativo = 1, int expedicao = 1)
    {
        exec("DELETE FROM KAVRO_VEN.LAYOUT_EXP_REC_CAMPOS");
        exec("DELETE FROM KAVRO_VEN.LAYOUT_ARQUIVO_EXP_REC");
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO, ATIVO, EXPEDICAO) VALUES (5, '%1', %2, %3)")
                 .arg(QLatin1String(formato)).arg(ativo).arg(expedicao));
        int ordem = 0;
        for (const auto& [campo, mascara] : campos) {
            // The field and its mask go in as parameters because one test passes SQL text as the
            // field name, which must be stored as plain data.
            db::Query q(db());
            q.sql() << "INSERT INTO KAVRO_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC, CAMPO, FORMATO, ORDEM)"
                       " VALUES (:id, 5, :campo, :formato, :ordem)";
            // Raised before use, so the first field gets 1; the same number is both its id and its
            // position.
            ++ordem;
            q.paramByName("id").setAsInteger(ordem);
            q.paramByName("campo").setAsString(QString::fromUtf8(campo));
            q.paramByName("formato").setAsString(QString::fromUtf8(mascara));
            q.paramByName("ordem").setAsInteger(ordem);
            q.execSql();
        }
    }
    // Runs the sending for invoice 1. The object lives only during this call, so its display
    // control is copied to controle_ for the tests to read.
    void envia()
    {
        // The context gives the log to write on, the order number that replaces the tag (PED-77)
        // and the folder for the file. The folder has to end in a slash, which QTemporaryDir does
        // not add.
        edoc::ArquivoExpedicaoEdoc e(edoc::ContextoArquivoExpedicao{[this](const QString& t, const QColor& c) { log_.push_back({t, c}); },
                                                                    [] { return QStringLiteral("PED-77"); }, pasta_.path() + QLatin1Char('/')});
        auto s = selecao({1});
        e.enviarArquivoExpedicaoClientes(*s);
        controle_ = e.FcontrolaExibicaoMSGExpedicao;
    }
    int notificacoes() { return contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.NOTIFICACAO")); }
    QString arquivoPasta() { return pasta_.path() + QStringLiteral("/EXPEDICAO_NF4711.txt"); }
    // Starts at -1 so that the 0 expected after a run cannot be the starting value.
    int controle_ = -1;
};

// Follows the case that works to its end: no red line, one queued message for each of the two
// billing addresses with the file stored in the database, and nothing left in the folder.
TEST_P(ArquivoExpedicaoDb, OneQueuedEMailPerBillingAddressWithTheFileThenTheFileIsDeleted)
{
    envia();
    EXPECT_EQ(textos(Qt::red), QStringList());
    EXPECT_EQ(textos(), (QStringList{"Configurando Layout Da Expedição para envio de email...", "Carregando parâmetros...",
                                     "Envio de email com o Layout da Expedição finalizado."}));
    db::Query q(db());
    q.sql() << "SELECT N.DESTINATARIO, N.ASSUNTO, N.MENSAGEM, N.ID_PROCESSO_NOTIFICACAO, N.TABELA, N.CHAVE, N.REMETENTE, A.NOME_ARQUIVO, A.ANEXO"
               "  FROM KAVRO.NOTIFICACAO N JOIN KAVRO.NOTIFICACAO_ANEXO A ON A.ID_NOTIFICACAO = N.ID_NOTIFICACAO ORDER BY N.DESTINATARIO";
    q.open();
    // The join gives one row for each message and attachment, so 2 means two messages with one
    // file each. The fields read below belong to the first address in alphabetical order.
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("compras@cliente.exemplo"));
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("Expedição do pedido PED-77"));
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("Segue o arquivo do pedido PED-77."));
    EXPECT_EQ(q.field(3).asInteger(), 7);
    EXPECT_EQ(q.field(4).asString(), QStringLiteral("KAVRO_NFE.NOTA_FISCAL"));
    // CHAVE holds the id of the invoice, 1, and not its number, 4711, which shows in the file
    // name.
    EXPECT_EQ(q.field(5).asString(), QStringLiteral("1"));
    EXPECT_EQ(q.field(6).asString(), QStringLiteral("expedicao@frigo.exemplo"));
    EXPECT_EQ(q.field(7).asString(), QStringLiteral("EXPEDICAO_NF4711.txt"));
    // Box 12 weighs 12.5, box 13 has no weight: empty after the trim of P.
    const QByteArray bytes = q.field(8).value().toByteArray();
    // The test does not fix the order of the boxes, so both orders are accepted. In a line, 12.5
    // under the mask 99990,00 becomes 12,50 and the issue date under yyyymmdd becomes 20261217.
    EXPECT_TRUE(bytes == QByteArray("12;12,50;20261217\r\n13;;20261217\r\n") || bytes == QByteArray("13;;20261217\r\n12;12,50;20261217\r\n"))
        << bytes.constData();
    EXPECT_FALSE(QFile::exists(arquivoPasta()));
}

// Three runs with the customer's request switched off. The first two still give a red line, so the
// layout is judged before the request is looked at; only with a usable layout does the missing
// request end it in silence.
TEST_P(ArquivoExpedicaoDb, AnInactiveOrReceptionLayoutGivesItsRedLineAndNoFileEvenWithoutTheRequest)
{
    exec("UPDATE KAVRO_FIN.CLIENTE SET ENVIAR_ARQUIVO_EXPEDICAO_EMAIL = 0 WHERE CODIGO_CLIENTE = 501");
    layout("P", {{"NUMERO_CAIXA", "XXXX"}}, 0, 1);
    envia();
    // The number in the message, 1001, is the customer's entity and not the customer code, 501.
    EXPECT_EQ(textos(Qt::red), QStringList{"Arquivo Expedição não enviado porque o Layout 5 parametrizado nas Preferências do Cliente 1001 não está Ativo."});
    log_.clear();
    layout("P", {{"NUMERO_CAIXA", "XXXX"}}, 1, 0);
    envia();
    EXPECT_EQ(textos(Qt::red),
              QStringList{"Arquivo Expedição não enviado porque o Layout 5 parametrizado nas Preferências do Cliente 1001 não é do tipo Expedição."});
    EXPECT_EQ(notificacoes(), 0);
    // A usable layout of a customer who does not ask for the file: nothing at all.
    log_.clear();
    layout("P", {{"NUMERO_CAIXA", "XXXX"}});
    envia();
    EXPECT_TRUE(log_.empty());
}

// The format letter is compared with its case: the small t is taken for no known format, and the
// run ends with neither a queued message nor a file in the folder.
TEST_P(ArquivoExpedicaoDb, ALowerCaseLetterGivesNoFileAndNothingQueued)
{
    layout("t", {{"NUMERO_CAIXA", "XXXX"}});
    envia();
    EXPECT_EQ(notificacoes(), 0);
    EXPECT_TRUE(QDir(pasta_.path()).entryList(QDir::Files).isEmpty());
}

TEST_P(ArquivoExpedicaoDb, WithoutABillingAddressTheFileIsBuiltAndDeletedWithTheRedLine)
{
    // The address of type FI stays in the table and must not be used in place of the missing FA
    // ones.
    exec("DELETE FROM KAVRO_VEN.ENTIDADE_EMAIL WHERE TIPO_MAIL = 'FA'");
    envia();
    EXPECT_EQ(textos(Qt::red), QStringList{"Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento 4711!"});
    // The file is removed even though no message took it, so a failed sending leaves nothing
    // behind in the folder.
    EXPECT_FALSE(QFile::exists(arquivoPasta()));
    EXPECT_EQ(controle_, 0);
    EXPECT_FALSE(textos().contains(QStringLiteral("Envio de email com o Layout da Expedição finalizado.")));
}

TEST_P(ArquivoExpedicaoDb, ABadMaskNamesPositionAndCaptionAndLeavesTheFile)
{
    // The second mask mixes a text mark into a numeric one. The first field is correct, so the
    // message must name position 2 and not simply the layout.
    layout("F", {{"NUMERO_CAIXA", "XXXX"}, {"PESO", "99X9"}});
    envia();
    ASSERT_EQ(textos(Qt::red).size(), 1);
    // Compared by its beginning, as more text may follow the fixed part.
    EXPECT_TRUE(textos(Qt::red).at(0).startsWith(QStringLiteral(
        "Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado possui o campo 2 - Peso Liquido com "
        "problema de formato. Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ")))
        << textos(Qt::red).at(0).toStdString();
    EXPECT_EQ(notificacoes(), 0);
}

TEST_P(ArquivoExpedicaoDb, AFieldThatIsNotAColumnOfTheDataViewIsRefusedNotRun)
{
    // A layout edited to carry SQL: neither its field nor its caption reaches the statement.
    exec("INSERT INTO KAVRO_VEN.EXP_EXPEDICAO_CAMPOS (CAMPO, DESCRICAO) VALUES ('1 AS X FROM KAVRO.DUAL --', 'Injetado')");
    // The second attempt goes through the caption of a valid field: the quotation mark would close
    // a quoted column name if the caption were put into the statement.
    exec("UPDATE KAVRO_VEN.EXP_EXPEDICAO_CAMPOS SET DESCRICAO = 'Lote\" FROM KAVRO.DUAL --' WHERE CAMPO = 'ID_LOTE'");
    layout("P", {{"1 AS X FROM KAVRO.DUAL --", "XXXX"}});
    envia();
    ASSERT_EQ(textos(Qt::red).size(), 1);
    // Refused with the same message as a bad mask, under the caption found for the field. Nothing
    // is queued, so the field stopped the run before any file was sent.
    EXPECT_TRUE(textos(Qt::red).at(0).contains(QStringLiteral("o campo 1 - Injetado com problema de formato"))) << textos(Qt::red).at(0).toStdString();
    EXPECT_EQ(notificacoes(), 0);
    log_.clear();
    layout("P", {{"ID_LOTE", "9999"}, {"NUMERO_CAIXA", "XXXX"}});
    envia();
    EXPECT_EQ(textos(Qt::red), QStringList()) << textos(Qt::red).join(QLatin1Char('\n')).toStdString();
    // The odd caption does no harm to a valid field: the file is built and goes to both addresses.
    EXPECT_EQ(notificacoes(), 2);
}

TEST_P(ArquivoExpedicaoDb, WithoutTheAutoTextNothingIsQueued)
{
    exec("UPDATE KAVRO_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = NULL WHERE CODIGO_EMPRESA = 1");
    envia();
    EXPECT_EQ(notificacoes(), 0);
    // Two red lines are expected, and the first of them has to name the missing text, so that the
    // user knows what to set up.
    EXPECT_EQ(textos(Qt::red).size(), 2);
    EXPECT_TRUE(textos(Qt::red).at(0).startsWith(QStringLiteral("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto")));
}

// A TEST_P case does not run until its suite is instantiated, so a new fixture in this group of
// tests needs a line like this one too.
KAVRO_DB_TEST_SUITE(ArquivoExpedicaoDb);

// --- Supplier Pay

class SupplierPayDb : public AcompanhamentosEdocDb {
protected:
    // Puts the customer on credit form 2, without which the Supplier Pay steps pass its invoices
    // over. Ids run from 1 to 3 and numbers from 101 to 103: the package is called with the id,
    // while the log shows the number.
    void SetUp() override
    {
        AcompanhamentosEdocDb::SetUp();
        if (IsSkipped())
            return;
        exec("UPDATE KAVRO_FIN.CLIENTE SET FORMA_ANALISE_CREDITO = 2 WHERE CODIGO_CLIENTE = 501");
        for (int i = 1; i <= 3; ++i)
            nfe(i, 100 + i);
    }
    // Each procedure of the package records its calls; `falha` ids raise.
    void pacote(const char* rotina, QList<double> falhas = {})
    {
        // Registers the procedure under its full package name, so the step under test calls it as
        // it would the installed one. The list of failures is captured by copy because the
        // procedure is called after this function has returned.
        db::registerProcedure(QStringLiteral("KAVRO_VEN.PKG_SUPPLIER_PAY.") + QLatin1String(rotina),
                              [this, falhas, r = QString::fromLatin1(rotina)](const db::Database&, db::ProcedureArgs& a) {
                                  // Noted before the failure is raised, so chamadas_ also shows
                                  // the calls that failed.
                                  chamadas_ << QStringLiteral("%1 %2").arg(r).arg(a.at(0).toDouble());
                                  if (falhas.contains(a.at(0).toDouble()))
                                      throw Error(QStringLiteral("Supplier Pay recusou a nota"));
                              });
    }
    QStringList chamadas_;
};

// The failure is put on the second of three invoices, so that both the work done before it and the
// work that follows are seen.
TEST_P(SupplierPayDb, AnInvoicingFailureOnOneNFeLeavesTheOthersInvoicedAndThatOneInProcessing)
{
    pacote("ENVIARFATURAMENTO", {2});
    auto s = selecao({1, 2, 3});
    edoc::AcompanhamentosEdocNativo a(contexto());
    a.enviarFaturamentoSupplierPay();
    EXPECT_EQ(chamadas_, (QStringList{"ENVIARFATURAMENTO 1", "ENVIARFATURAMENTO 2", "ENVIARFATURAMENTO 3"}));
    // The three situations are joined into one text, so the middle letter is invoice 2: P for the
    // failed one, A for its neighbours.
    EXPECT_EQ(situacao(1) + situacao(2) + situacao(3), QStringLiteral("APA"));
    EXPECT_EQ(textos(Qt::red), QStringList{"Supplier Pay recusou a nota"});
    EXPECT_EQ(textos(Qt::darkGreen).count(QStringLiteral("Supplier Pay - Faturamento OK")), 2);
    EXPECT_TRUE(textos().contains(QStringLiteral("Supplier Pay - Enviando Faturamento ...NFE 102")));
}

TEST_P(SupplierPayDb, WithoutThePackageNothingIsTakenForDone)
{
    // The stand-in: the pre-authorisation stops the send, the invoicing puts every NF-e back to P.
    auto s = selecao({1, 2});
    edoc::AcompanhamentosEdocNativo a(contexto());
    // The pre-authorisation lets its error out, which stops the sending, whereas the invoicing
    // below catches it invoice by invoice and goes on.
    EXPECT_THROW(a.validarPreAutorizacoesSupplierPay(), Error);
    EXPECT_FALSE(textos(Qt::darkGreen).contains(QStringLiteral("Supplier Pay - Pré-Autorizações - Ok")));
    a.enviarFaturamentoSupplierPay();
    EXPECT_EQ(situacao(1) + situacao(2), QStringLiteral("PP"));
    a.solicitarBoletosSupplierPay();   // nothing in A any more
    // The two lines are those of the two failed invoicings. The pre-authorisation raised in place
    // of logging, and the slip request found no invoice to ask for.
    EXPECT_EQ(textos(Qt::red).count(dbpackages::PKG_SUPPLIER_PAY::mensagemNaoInstalado()), 2);
}

// Three runs over the same selection, with one thing changed on the customer each time. Invoice 1
// is in A, invoice 2 is in P with emission form 5, and invoice 3 is in P without it.
TEST_P(SupplierPayDb, OnlyCustomersOfCreditForm2AndTheFilterOfTheFsdaRule)
{
    pacote("SOLICITARBOLETOS");
    // The type that allows the sending exists from the start, but the customer is not linked to it
    // until the second run, so its mere presence must change nothing.
    exec("INSERT INTO KAVRO_FIN.TIPO_ANALISE_CREDITO (ID_TIPO_ANALISE_CREDITO, SUPPLIER_ENVIO_NFE_FSDA) VALUES (1, 1)");
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_EMISSAO = 5 WHERE ID_NOTA_FISCAL = 2");
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 3");
    auto s = selecao({1, 2, 3});
    edoc::AcompanhamentosEdocNativo(contexto()).solicitarBoletosSupplierPay();
    EXPECT_EQ(chamadas_, QStringList{"SOLICITARBOLETOS 1"});   // FS-DA in P goes only when the type allows it
    chamadas_.clear();
    exec("UPDATE KAVRO_FIN.CLIENTE SET ID_TIPO_ANALISE_CREDITO = 1 WHERE CODIGO_CLIENTE = 501");
    edoc::AcompanhamentosEdocNativo(contexto()).solicitarBoletosSupplierPay();
    // Invoice 2 now goes as well. Invoice 3 is in P too but was not issued in form 5, so the
    // permission does not reach it.
    EXPECT_EQ(chamadas_, (QStringList{"SOLICITARBOLETOS 1", "SOLICITARBOLETOS 2"}));
    chamadas_.clear();
    exec("UPDATE KAVRO_FIN.CLIENTE SET FORMA_ANALISE_CREDITO = 1 WHERE CODIGO_CLIENTE = 501");
    edoc::AcompanhamentosEdocNativo(contexto()).solicitarBoletosSupplierPay();
    // On credit form 1 even the invoice in A is passed over, so the customer's form is decided
    // before the invoice's situation.
    EXPECT_TRUE(chamadas_.isEmpty());
}

TEST_P(SupplierPayDb, ACancellationFailureRaisesAndLeavesTheNFeInProcessing)
{
    // Invoices 1 and 2 are cancelled and, with the next line, their orders carry a transaction
    // code. Invoice 3 gets neither.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'C', DATA_CANCELAMENTO = DATA_CRIACAO WHERE ID_NOTA_FISCAL IN (1, 2)");
    exec("UPDATE KAVRO_VEN.PEDIDO SET SUPPLIER_CODIGO_TRANSACAO = 'TX-1' WHERE SEQUENCIAL_PEDIDO IN (101, 102)");
    pacote("CANCELARFATURAMENTO", {2});
    edoc::AcompanhamentosEdocNativo a(contexto());
    a.cancelarFaturamentoSupplierPay(1);
    EXPECT_EQ(textos(Qt::darkGreen), QStringList{"Supplier Pay - Cancelamento Ok"});
    // This step works on a single invoice, so its error goes to the caller and not only to the
    // log. The situation still moves from C to P, which shows that the change outlives the
    // exception.
    EXPECT_THROW(a.cancelarFaturamentoSupplierPay(2), Error);
    EXPECT_EQ(situacao(2), QStringLiteral("P"));
    a.cancelarFaturamentoSupplierPay(3);   // not cancelled: nothing
    EXPECT_EQ(chamadas_, (QStringList{"CANCELARFATURAMENTO 1", "CANCELARFATURAMENTO 2"}));
}

KAVRO_DB_TEST_SUITE(SupplierPayDb);

// --- The carrier's e-mail

class EmailTransportadoraDb : public AcompanhamentosEdocDb {
protected:
    // Gives the carrier's entity two addresses, so each message is queued twice; the counts in the
    // tests below rest on this.
    void SetUp() override
    {
        AcompanhamentosEdocDb::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (11, 7001, 'FA', 'a@transp.exemplo')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (12, 7001, 'FA', 'b@transp.exemplo')");
    }
    // Returns the messages in the order they were queued, which lets a test tell the groups apart
    // by their position.
    QStringList mensagens()
    {
        QStringList m;
        db::Query q(db());
        q.sql() << "SELECT MENSAGEM FROM KAVRO.NOTIFICACAO ORDER BY ID_NOTIFICACAO";
        q.open();
        for (; !q.eof(); q.next())
            m << q.field(0).asString();
        return m;
    }
};

// A message lists at most ten invoices, so 23 make groups of 10, 10 and 3. Three groups for two
// addresses give the six messages.
TEST_P(EmailTransportadoraDb, TwentyThreeInvoicesOfOneLoadListGiveThreeEMailsPerAddress)
{
    QVariantList ids;
    for (int i = 1; i <= 23; ++i) {
        nfe(i, 1000 + i);
        ids << i;
    }
    auto s = selecao(ids);
    edoc::AcompanhamentosEdocNativo(contexto()).EnviarEmailTransportadora(*s);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 6) << textos().join(QLatin1Char('\n')).toStdString();
    for (int e = 0; e < 6; ++e) {
        // Each group goes to both addresses before the next begins, so messages 0 and 1 are the
        // first group, 2 and 3 the second, and 4 and 5 the last. The last one lists three invoices
        // and has no mark of continuation.
        const int grupo = e / 2;
        EXPECT_EQ(m[e].count(QStringLiteral("     Nota: ")), grupo < 2 ? 10 : 3);
        EXPECT_EQ(m[e].endsWith(QStringLiteral("CONTINUE...")), grupo < 2);
        EXPECT_TRUE(m[e].startsWith(QStringLiteral("De Frigorífico Exemplo para Transportes Rápidos:     Pedido: ")));
    }
    // Two addresses, two files for an invoice (XML and PDF) and 23 invoices: 92 attachments.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.NOTIFICACAO_ANEXO")), 2 * 2 * 23);
    EXPECT_EQ(valor(QStringLiteral("SELECT ASSUNTO FROM KAVRO.NOTIFICACAO WHERE ID_NOTIFICACAO = (SELECT MIN(ID_NOTIFICACAO) FROM KAVRO.NOTIFICACAO)")).toString(),
              QStringLiteral("Carga ABC1D23 romaneio 900"));
    // The line is written once for a group and not for each address, hence three and not six.
    EXPECT_EQ(textos().count(QStringLiteral("E-mail do Romaneio (900) enviado para Transportadora (70).")), 3);
    EXPECT_EQ(textos().last(), QStringLiteral("Envio de email para Transportadora finalizado."));
}

// The selection decides what is attached, not what is listed: the message covers the three
// invoices of the load list, while the files are those of invoice 2002 alone.
TEST_P(EmailTransportadoraDb, InvoicesOutsideTheSelectionAreListedWithoutAttachments)
{
    nfe(1, 2001);
    nfe(2, 2002);
    nfe(3, 2003);
    auto s = selecao({2});
    edoc::AcompanhamentosEdocNativo(contexto()).EnviarEmailTransportadora(*s);
    const QStringList m = mensagens();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].count(QStringLiteral("     Nota: ")), 3);
    // Fixes the exact text of one invoice's block, with its line ends and the blank line that
    // parts it from the next.
    EXPECT_TRUE(m[0].contains(QStringLiteral("     Nota: 2002\r\n     Data: 17/12/2026\r\n     Chave de Acesso: ") + chave(2002)
                              + QStringLiteral("\r\n     Peso Bruto: 20,5 Kg \r\n     Valor Total: R$ 150\r\n\r\n")));
    db::Query q(db());
    q.sql() << "SELECT NOME_ARQUIVO FROM KAVRO.NOTIFICACAO_ANEXO ORDER BY ID_NOTIFICACAO_ANEXO";
    q.open();
    QStringList nomes;
    for (; !q.eof(); q.next())
        nomes << q.field(0).asString();
    // The same two files come twice, once for each address, the XML before the PDF.
    EXPECT_EQ(nomes, (QStringList{chave(2002) + ".xml", chave(2002) + ".pdf", chave(2002) + ".xml", chave(2002) + ".pdf"}));
    EXPECT_EQ(valor(QStringLiteral("SELECT DISTINCT ID_PROCESSO_NOTIFICACAO FROM KAVRO.NOTIFICACAO")).toInt(), 4);
}

TEST_P(EmailTransportadoraDb, AFailingExportLeavesNoRowForThatAddress)
{
    nfe(1, 3001);
    // Set on the global registry, the one used by the components that the step makes for itself. A
    // scripted failure serves one call, so it falls on the first address's export and is gone when
    // the second is exported.
    edoc::simulador::RegistroSefaz::global().falha(Operacao::Danfe, QStringLiteral("Modelo do DANFE não encontrado"));
    auto s = selecao({1});
    edoc::AcompanhamentosEdocNativo(contexto()).EnviarEmailTransportadora(*s);
    // The first address's export failed: nothing of it is queued; the second one goes whole.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.NOTIFICACAO")), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT DESTINATARIO FROM KAVRO.NOTIFICACAO")).toString(), QStringLiteral("b@transp.exemplo"));
    // The XML and the PDF of the second address. The first left no message and no attachment
    // either.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.NOTIFICACAO_ANEXO")), 2);
    EXPECT_TRUE(textos().contains(QStringLiteral("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário")));
}

// Takes away one condition at a time: the message text, the addresses and then the carrier's wish
// to be written to. The first two leave a line in the log, while the last ends in silence because
// nothing was asked for.
TEST_P(EmailTransportadoraDb, NoAutoTextNoAddressOrACarrierThatDoesNotAskGetTheirLines)
{
    nfe(1, 4001);
    auto s = selecao({1});
    // No text has the id 99. It is put back to 31 below so that the next run can get as far as the
    // addresses.
    exec("UPDATE KAVRO_VEN.TRANSPORTADORA SET ID_AUTO_TEXTO = 99");
    edoc::AcompanhamentosEdocNativo(contexto()).EnviarEmailTransportadora(*s);
    EXPECT_TRUE(textos(Qt::black).contains(QStringLiteral("Texto de E-mail da Transportadora (70) não configurado!")));
    log_.clear();
    exec("UPDATE KAVRO_VEN.TRANSPORTADORA SET ID_AUTO_TEXTO = 31");
    exec("DELETE FROM KAVRO_VEN.ENTIDADE_EMAIL");
    edoc::AcompanhamentosEdocNativo(contexto()).EnviarEmailTransportadora(*s);
    EXPECT_TRUE(textos(Qt::black).contains(QStringLiteral("Nenhum e-mail da Transportadora (70) configurado!")));
    log_.clear();
    exec("UPDATE KAVRO_VEN.TRANSPORTADORA SET ENVIAR_EMAIL_TRANSPORTADORA = 0");
    edoc::AcompanhamentosEdocNativo(contexto()).EnviarEmailTransportadora(*s);
    EXPECT_TRUE(log_.empty());
    // Counted once at the end, so it covers the three runs together.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.NOTIFICACAO")), 0);
}

KAVRO_DB_TEST_SUITE(EmailTransportadoraDb);

// --- Webhook, trip monitoring, traceability

class IntegracoesAcompanhamentoDb : public AcompanhamentosEdocDb {};

// Opens the conditions one by one: no batch items, then batch items with the resource still off,
// then both in place. Only the last of these posts, and a refusal comes back as an exception.
TEST_P(IntegracoesAcompanhamentoDb, TheWebhookPostsOnlyForBatchItemsWithTheResourceOnAndARefusalRaises)
{
    FakeReclassificacao webhook;
    nfe(1, 5001);
    edoc::AcompanhamentosEdocNativo a(contexto());
    a.enviarReclassificacaoWebhook(QStringLiteral("900"), QStringLiteral("D"));
    EXPECT_TRUE(webhook.posts().empty());   // no batch items
    // From here to the box, the rows build the chain that makes a load list count as having batch
    // items: the item type, its material, the product, the product's account entry and the order
    // item that points to that entry.
    exec("INSERT INTO KAVRO_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (1, '04', 'Produto Acabado')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (8, 'Picanha', 1)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (55, 8)");
    exec("INSERT INTO KAVRO_VEN.CONTA_CORRENTE_PRODUTO (ID_CONTA_CORRENTE_PRODUTO, SEQUENCIAL_PRODUTO) VALUES (66, 55)");
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, SEQ_CONTA_CORRENTE_ENTRADA) VALUES (1, 101, 55, 66)");
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA) VALUES (1, 1, 1)");
    EXPECT_TRUE(edoc::AcompanhamentosEdocNativo::romaneioPossuiItensLote(900));
    a.enviarReclassificacaoWebhook(QStringLiteral("900"), QStringLiteral("D"));
    EXPECT_TRUE(webhook.posts().empty());   // the resource is off
    // The resource counts as on when these two rows exist: the integration and, linked to it, a
    // resource with this name.
    exec("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'QuorvaneWebhooks', 'http://127.0.0.1:1')");
    exec("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'Reclassificacao')");
    webhook.responde(QStringLiteral("OK"));
    a.enviarReclassificacaoWebhook(QStringLiteral("900"), QStringLiteral("D"));
    // Exactly one post after three calls, so the two earlier ones were really stopped and not
    // merely delayed.
    ASSERT_EQ(webhook.posts().size(), 1u);
    EXPECT_EQ(webhook.posts()[0].id, QStringLiteral("900"));
    EXPECT_EQ(webhook.posts()[0].operacao, QStringLiteral("D"));
    EXPECT_EQ(webhook.posts()[0].tipo, QStringLiteral("FAT"));
    EXPECT_EQ(webhook.posts()[0].jsonRetorno, QStringLiteral("N"));
    webhook.responde(QStringLiteral("Serviço indisponível"));
    try {
        a.enviarReclassificacaoWebhook(QStringLiteral("900"), QStringLiteral("D"));
        FAIL() << "a refusal must raise";
    } catch (const Error& e) {
        // The provider's answer is joined to the fixed text after a carriage return, which is part
        // of the message.
        EXPECT_EQ(e.message(), QStringLiteral("Erro ao comunicar com o WebHooks \rServiço indisponível"));
    }
    // Nothing made through the fake may be left alive, and this is checked after the call that
    // raised.
    EXPECT_EQ(webhook.vivos(), 0);
}

// Three load lists with different monitoring states: 901 has none and is sent like 900, while 902
// is already in A and is left alone. Both sends are refused, which shows that the second is tried
// after the first fails.
TEST_P(IntegracoesAcompanhamentoDb, TripMonitoringSendsOnlyStatusPAndAFailureDoesNotStopTheNext)
{
    FakeIntegracaoMonitoramento monitoramento;
    exec("UPDATE KAVRO_VEN.TRANSPORTADORA SET UTILIZA_SISTEMA_MONITORAMENTO = 1");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, STATUS_MONITORAMENTO) VALUES (901, 70, NULL)");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA, STATUS_MONITORAMENTO) VALUES (902, 70, 'A')");
    nfe(1, 6001, "A", 900);
    nfe(2, 6002, "A", 901);
    nfe(3, 6003, "A", 902);
    auto s = selecao({1, 2, 3});
    monitoramento.responde(-1, QStringLiteral("Viagem recusada"));
    edoc::AcompanhamentosEdocNativo(contexto()).enviarViagemMonitoramentoRomaneios();
    ASSERT_EQ(monitoramento.chamadas().size(), 2u);
    EXPECT_EQ(monitoramento.chamadas()[0].sequencialRomaneio, 900);
    EXPECT_EQ(monitoramento.chamadas()[1].sequencialRomaneio, 901);
    EXPECT_TRUE(monitoramento.chamadas()[0].atualizar);
    EXPECT_EQ(textos(Qt::red), (QStringList{"Erro: Viagem recusada", "Erro: Viagem recusada"}));
    EXPECT_TRUE(textos().contains(QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: 901")));

    // The cancellation: status A or M, and no invoice of the romaneio still in force ('I').
    exec("UPDATE KAVRO_VEN.ROMANEIO SET PROTOCOLO_ENVIO_MONI = 4455 WHERE SEQUENCIAL_ROMANEIO = 902");
    monitoramento.responde(1, QStringLiteral("cancelada"));
    edoc::AcompanhamentosEdocNativo(contexto()).cancelarViagemMonitoramentoRomaneios();
    // The count has not moved: 902 is in A, but its invoice is still in force, so the trip cannot
    // be cancelled yet.
    EXPECT_EQ(monitoramento.chamadas().size(), 2u);
    exec("UPDATE KAVRO_MAT.NOTA_SAIDA SET SITUACAO = 'C' WHERE SEQUENCIAL_ROMANEIO = 902");
    edoc::AcompanhamentosEdocNativo(contexto()).cancelarViagemMonitoramentoRomaneios();
    ASSERT_EQ(monitoramento.chamadas().size(), 3u);
    EXPECT_TRUE(monitoramento.chamadas()[2].cancelamento);
    // The trip to cancel is named by the protocol stored at its sending, 4455, while the load
    // list's own number goes as the identifier.
    EXPECT_EQ(monitoramento.chamadas()[2].idViagem, 4455);
    EXPECT_EQ(monitoramento.chamadas()[2].identificador, QStringLiteral("902"));
    EXPECT_TRUE(textos(Qt::darkGreen).contains(QStringLiteral("Integração Viagem Cancelada! cancelada")));
}

// Of the four load lists given, two reach the form: 900 as it is and 901 through its master, 903.
// The master is not in the list, so its number can come only from the link in 901.
TEST_P(IntegracoesAcompanhamentoDb, TheTripMonitoringIntegrationSendsTheReadyLoadListsOfKey14ThroughTheForm)
{
    exec("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'T'");
    // 901 is transshipped under 903 (status "0"); 902 was sent already; 904 still has a denied invoice
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, STATUS_MONITORAMENTO) VALUES (903, 1, '0')");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, TRANSBORDO_CARGA, SEQUENCIAL_ROMANEIO_MESTRE) VALUES (901, 1, 1, 903)");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, STATUS_MONITORAMENTO) VALUES (902, 1, '1')");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (904, 1)");
    nfe(1, 6101, "A", 900);
    nfe(2, 6102, "A", 901);
    nfe(3, 6103, "G", 904);
    exec("UPDATE KAVRO_MAT.NOTA_SAIDA SET SITUACAO = 'G' WHERE SEQUENCIAL_ROMANEIO = 904");
    // This step takes its load lists from key 14 and not from the selected invoices. The key is
    // cleared first, as rows left there would be sent too.
    core::limpaClausulaIn(14);
    for (double r : {900.0, 901.0, 902.0, 904.0})
        core::insereClausulaIn(14, r);

    FakeMonitoramentoViagens formulario;
    formulario.responde(QStringLiteral("Viagem 77 inserida"), true);
    edoc::AcompanhamentosEdocNativo(contexto()).integrarMonitoramentoViagens();
    ASSERT_EQ(formulario.formularios().size(), 2u);
    EXPECT_EQ(formulario.formularios()[0].sequencialRomaneio, 900);
    EXPECT_EQ(formulario.formularios()[1].sequencialRomaneio, 903) << "the master of the transshipped list";
    EXPECT_EQ(formulario.formularios()[1].codigoEmpresa, 1);
    // The form is driven without a user: it is shown and then its send button is pressed, in that
    // order.
    EXPECT_EQ(formulario.formularios()[1].chamadas, (QStringList{QStringLiteral("FormShow"), QStringLiteral("btn_EnviaClick")}));
    EXPECT_EQ(textos().value(0), QStringLiteral("Iniciando Integração"));
    EXPECT_EQ(textos(Qt::darkGreen), (QStringList{"Envio da Integração Concluída!", "Viagem 77 inserida", "Envio da Integração Concluída!",
                                                  "Viagem 77 inserida"}));
    EXPECT_EQ(integrations::F_IntegracaoMonitoramentoViagens, nullptr) << "the global names no freed form";

    // the provider refuses: the reply in red, the next list follows
    log_.clear();
    // The fake does not change the state of the load lists, so the second run finds the same two
    // ready again.
    formulario.responde(QStringLiteral("Placa sem cadastro"), false);
    edoc::AcompanhamentosEdocNativo(contexto()).integrarMonitoramentoViagens();
    EXPECT_EQ(textos(Qt::red), (QStringList{"Erro: Placa sem cadastro", "Erro: Placa sem cadastro"}));

    // another layout: nothing at all
    log_.clear();
    exec("UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'P'");
    edoc::AcompanhamentosEdocNativo(contexto()).integrarMonitoramentoViagens();
    EXPECT_TRUE(log_.empty());
    // Two forms from each of the first two runs and none from the third: the layout is checked
    // before any form is made.
    EXPECT_EQ(formulario.formularios().size(), 4u);
}

// No fake is made here, so there is no form to send through. The missing form must count as the
// failure of each load list, with its number in the line, and must not end the loop at the first.
TEST_P(IntegracoesAcompanhamentoDb, WithoutTheTripMonitoringFormEachLoadListGetsItsRedLine)
{
    exec("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'A'");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (901, 1)");
    core::limpaClausulaIn(14);
    core::insereClausulaIn(14, 900.0);
    core::insereClausulaIn(14, 901.0);
    edoc::AcompanhamentosEdocNativo(contexto()).integrarMonitoramentoViagens();
    const QStringList vermelhas = textos(Qt::red);
    ASSERT_EQ(vermelhas.size(), 2);
    EXPECT_TRUE(vermelhas[0].startsWith(QStringLiteral("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: 900. Erro: ")));
    EXPECT_TRUE(vermelhas[1].startsWith(QStringLiteral("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: 901. Erro: ")));
    EXPECT_TRUE(vermelhas[1].contains(QStringLiteral("não está disponível"))) << vermelhas[1].toStdString();
}

// The two invoices are on different load lists because the sending goes by load list. The failure
// set on the fake holds for both, so two red lines show that the first did not end the run.
TEST_P(IntegracoesAcompanhamentoDb, AFailingTraceabilitySendWritesItsRedLineAndTheNextGoesOn)
{
    FakeIntegracaoSafeTrace safeTrace;
    exec("UPDATE KAVRO_FIN.CLIENTE SET ATIVO_SAFE_TRACE = 1");
    exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, SEQUENCIAL_TRANSPORTADORA) VALUES (901, 70)");
    nfe(1, 7001, "A", 900);
    nfe(2, 7002, "A", 901);
    auto s = selecao({1, 2});
    safeTrace.falha(QStringLiteral("Falha no envio do XML. Erro: tempo esgotado"));
    edoc::AcompanhamentosEdocNativo(contexto()).enviarRomaneiosSafeTrace();
    EXPECT_EQ(safeTrace.envios().size(), 2u);
    EXPECT_EQ(textos(Qt::red), (QStringList{"Falha no envio do XML. Erro: tempo esgotado", "Falha no envio do XML. Erro: tempo esgotado"}));
}

KAVRO_DB_TEST_SUITE(IntegracoesAcompanhamentoDb);

// --- Cards

class CartoesDb : public AcompanhamentosEdocDb {
protected:
    // Gives four orders a card authorisation each. The first three are wrong in exactly one point,
    // so each message has a single cause, and the fourth is right in all of them.
    void SetUp() override
    {
        AcompanhamentosEdocDb::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, TIPO_INTEGRACAO_API) VALUES (3, 'Cartão', 'CT', 1)");
        for (int i = 1; i <= 4; ++i) {
            nfe(i, 800 + i, "D");
            exec(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 3 WHERE SEQUENCIAL_PEDIDO = %1").arg(100 + i));
        }
        // Validity is judged against the present time, so the dates are worked out from now; fixed
        // ones would in time make the valid cases expire.
        const QDateTime agora = QDateTime::currentDateTime();
        historico(101, agora.addDays(-1), 2, 500);   // expired
        historico(102, agora.addDays(5), 3, 500);    // refused
        historico(103, agora.addDays(5), 7, 100);    // less than the NF-e's 150
        // Exactly the invoice's value. The limit itself is accepted, since only a value above the
        // authorised one is refused.
        historico(104, agora.addDays(5), 2, 150);    // good
    }
    // The order number also serves as the id of the row, so an order can have only one entry here.
    void historico(int pedido, const QDateTime& vigencia, int status, double valor)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA,"
                   " VIGENCIA_AUTORIZACAO, VALOR, STATUS) VALUES (:id, :pedido, 'F', :data, :vigencia, :valor, :status)";
        q.paramByName("id").setAsInteger(pedido);
        q.paramByName("pedido").setAsInteger(pedido);
        q.paramByName("data").setAsDateTime(QDateTime::currentDateTime().addDays(-2));
        q.paramByName("vigencia").setAsDateTime(vigencia);
        q.paramByName("valor").setAsFloat(valor);
        q.paramByName("status").setAsInteger(status);
        q.execSql();
    }
};

TEST_P(CartoesDb, ThePreAuthorisationIsCheckedOnTheNFeBeingSent)
{
    FakeCieloCheckout cielo;
    auto s = selecao({1, 2, 3, 4});   // still in D: the send checks them before the transmission
    edoc::AcompanhamentosEdocNativo(contexto()).verificaPreAutorizacaoCartao();
    EXPECT_EQ(cielo.chamadas().size(), 4u);
    // The three invoices with a bad authorisation go to P and the good one stays in D, still
    // waiting to be sent.
    EXPECT_EQ(situacao(1) + situacao(2) + situacao(3) + situacao(4), QStringLiteral("PPPD"));
    EXPECT_EQ(textos(Qt::red), (QStringList{"A Pré Autorização do Cartão de Crédito do Pedido 101 expirou!",
                                            "A Pré Autorização do Cartão de Crédito do Pedido 102 está com status (Negado)",
                                            "O Valor da Nota Fiscal (150,00) ultrapassa o valor Pré Autorizado no Cartão de Crédito (100,00)"}));
}

TEST_P(CartoesDb, TheCaptureReadsTheAuthorisedOnesAndAFailurePutsThatNFeInProcessing)
{
    FakeCieloCheckout cielo;
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL IN (1, 2)");
    // The answers are used in the order given: OK for order 101, the refusal for 102.
    cielo.responde(QStringLiteral("OK"));
    cielo.responde(QStringLiteral("Transação não encontrada"));
    auto s = selecao({1, 2, 3});
    edoc::AcompanhamentosEdocNativo(contexto()).capturarTransacoesCartao();
    // Two calls for three selected invoices: the third is still in D, so there is nothing to
    // capture for it yet.
    ASSERT_EQ(cielo.chamadas().size(), 2u);
    EXPECT_EQ(cielo.chamadas()[0].operacao, QStringLiteral("CapturarTransacao"));
    EXPECT_EQ(cielo.chamadas()[0].idPedido, QStringLiteral("101"));
    EXPECT_EQ(situacao(1) + situacao(2), QStringLiteral("AP"));
    EXPECT_EQ(textos(Qt::red), QStringList{"Transação não encontrada"});
    EXPECT_EQ(textos(Qt::darkGreen), QStringList{"Integração Vendas Cartão - Transação OK"});
}

KAVRO_DB_TEST_SUITE(CartoesDb);

// --- Slips

TEST_P(BoletosDb, TheSlipEngineRunsForAHomologatedAccountWithTheOperationAndFlags)
{
    // Homologation is kept for a pair of charge kind and account. Without this row the step warns
    // and makes no slips, as the next test shows.
    exec("INSERT INTO KAVRO_FIN.HOMOLOGACAO_BOLETO (ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) VALUES (1, 40, 1)");
    auto s = selecao({1});
    edoc::AcompanhamentosEdocNativo a(contexto());
    a.processarBoletosPorTipoRemessa(*s);
    EXPECT_EQ(registro_, QStringList{"Gerenciar 0 enviar=1 linha=0 empresa=1 apenasSeNaoExistir=1"});
    EXPECT_EQ(textos(Qt::darkGreen), QStringList{"Geração dos Boletos Concluída..."});
    a.gerarEnviarBoletos(*s, banking::boletos::opReenviar);
    // The same engine is used for the second call; only the operation changes, from 0 to 1, the
    // value of opReenviar.
    EXPECT_EQ(registro_.last(), QStringLiteral("Gerenciar 1 enviar=1 linha=0 empresa=1 apenasSeNaoExistir=1"));
    // The step passes its invoices and titles through these keys and must leave them empty, or a
    // later step using the same keys would pick them up.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE IN (7, 9)")), 0);
}

TEST_P(BoletosDb, AnAccountNotHomologatedWarnsAndMakesNoSlips)
{
    auto s = selecao({1});
    edoc::AcompanhamentosEdocNativo(contexto()).processarBoletosPorTipoRemessa(*s);
    EXPECT_TRUE(registro_.isEmpty());
    // The warning comes in a dialog and not in the log, so the recorded dialogs are read here.
    ASSERT_EQ(dialogos_.texts().size(), 1);
    EXPECT_TRUE(dialogos_.texts().at(0).startsWith(QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta 12345-6")));
}

TEST_P(BoletosDb, OnlyWalletKindsGiveNothingAndNoLine)
{
    // Both the order and its title are changed, since the charge kind is kept in the two places.
    // With no kind left that needs a slip, the step ends without a line or a dialog.
    exec("UPDATE KAVRO_VEN.PEDIDO SET ID_ESPECIE_COBRANCA = 2");
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET ID_ESPECIE_COBRANCA = 2");
    auto s = selecao({1});
    edoc::AcompanhamentosEdocNativo(contexto()).processarBoletosPorTipoRemessa(*s);
    EXPECT_TRUE(registro_.isEmpty());
    EXPECT_TRUE(log_.empty());
    EXPECT_TRUE(dialogos_.texts().isEmpty());
}

TEST_P(BoletosDb, AnAccountWithARegistrationIdIsPGWhateverItsRemittanceType)
{
    auto s = selecao({1});
    // The function takes no argument, so its input has to be in key 9 before it is asked for the
    // type.
    core::insereClausulaIn(9, 1);
    edoc::AcompanhamentosEdocNativo a(contexto());
    EXPECT_EQ(a.tipoRemessaConta(), QStringLiteral("SM"));
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'XX'");
    EXPECT_EQ(a.tipoRemessaConta(), QStringLiteral("XX"));
    // The stored type goes back to SM, the value that gave SM above, so the PG that follows can
    // come only from the registration id.
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'SM', ID_CONTA_PLUGBOLETO = 'pb-77'");
    EXPECT_EQ(a.tipoRemessaConta(), QStringLiteral("PG"));
    // Any other type: no slips at all.
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'XX', ID_CONTA_PLUGBOLETO = NULL");
    a.processarBoletosPorTipoRemessa(*s);
    EXPECT_TRUE(registro_.isEmpty());
}

TEST_P(BoletosDb, TheNossoNumeroIsItsOwnUnitInsideTheCallersTransaction)
{
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '.'");
    edoc::AcompanhamentosEdocNativo a(contexto());
    {
        // The caller changes the title inside its own transaction and then asks for a number that
        // fails. If the failure undid more than its own part, the 151 would be lost, so the value
        // is read before the commit and again after it.
        db::Transaction chamador(db());
        exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET VALOR = 151");
        EXPECT_FALSE(a.gerarNossoNumero(999));   // no such title: logged, the caller's work stays
        EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM KAVRO_FIN.TITULO_RECEBER")).toDouble(), 151);
        chamador.commit();
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT VALOR FROM KAVRO_FIN.TITULO_RECEBER")).toDouble(), 151);
    ASSERT_EQ(textos(Qt::red).size(), 1);
    EXPECT_TRUE(textos(Qt::red).at(0).startsWith(QStringLiteral("Não foi possível gerar o nosso número do título 999")));
}

TEST_P(BoletosDb, ThePlugBoletoRoadRegistersFetchesWaitsAndClearsItsKeys)
{
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET ID_CONTA_PLUGBOLETO = 'pb-77'");
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '000123'");
    PlugBoletoGravadoAcomp rotinas;
    // The installed pointer is to a local object, so it has to be taken out again before the test
    // ends. The same goes for the pause below, whose function holds a reference to a local list.
    banking::boletos::instalaRotinasPlugBoleto(&rotinas);
    std::vector<int> pausas;
    // Pauses are noted and not waited for, which keeps the test fast and lets it check their
    // lengths.
    kavro::setWorkstationPause([&](int ms) { pausas.push_back(ms); });
    auto s = selecao({1});
    edoc::AcompanhamentosEdocNativo(contexto()).processarBoletosPorTipoRemessa(*s);
    kavro::setWorkstationPause({});
    banking::boletos::instalaRotinasPlugBoleto(nullptr);
    EXPECT_EQ(rotinas.chamadas, (QStringList{"inclui 61", "consulta 61 GESTAO_VENDAS E-DOC"}));
    // A short pause and then a long one. The long one gives the service time to process the slips;
    // the test that follows shows when it is left out.
    EXPECT_EQ(pausas, (std::vector<int>{150, 3500}));
    EXPECT_TRUE(textos().contains(QStringLiteral("Integração PlugBoleto. Incluindo boletos, Aguarde...")));
    // Four keys are used on this road, and none may still hold rows when it ends.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE IN (9, 10, 12, 13)")), 0);
    EXPECT_TRUE(registro_.isEmpty());   // no slip engine run
}

// With the manager's log the wait for the service's processing is decided by the registration's
// answer: lines written, the wait; a registration that wrote nothing, none.
TEST_P(BoletosDb, ThePlugBoletoRoadWaitsOnlyWhenTheRegistrationWroteOnTheLog)
{
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET ID_CONTA_PLUGBOLETO = 'pb-77'");
    exec("UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '000123'");
    // Lets a test choose how many lines the registration writes and reports, while the recording
    // of the base class is kept.
    struct RotinasQueEscrevem : PlugBoletoGravadoAcomp {
        int linhas = 0;
        int incluirBoletosPlugBoleto(db::Query& titulos, db::Query& observacoes, const ui::Progress& log) override
        {
            PlugBoletoGravadoAcomp::incluirBoletosPlugBoleto(titulos, observacoes, log);
            for (int i = 0; i < linhas; ++i)
                log(QStringLiteral("Boleto incluído."), Qt::darkGreen);
            // The number returned must match the lines written above, since it is this answer that
            // decides the wait.
            return linhas;
        }
    };
    for (const int linhas : {0, 1}) {
        RotinasQueEscrevem rotinas;
        rotinas.linhas = linhas;
        banking::boletos::instalaRotinasPlugBoleto(&rotinas);
        std::vector<int> pausas;
        kavro::setWorkstationPause([&](int ms) { pausas.push_back(ms); });
        ui::RecordingProgress clientes;
        edoc::ContextoAcompanhamentosEdoc c = contexto();
        // Gives the step a separate progress log, so the lines of the registration go there and
        // not to log_. This is what makes the wait depend on the answer; the test before this one
        // sets no such log.
        c.progresso = clientes;
        auto s = selecao({1});
        edoc::AcompanhamentosEdocNativo(c).processarBoletosPorTipoRemessa(*s);
        // Put back before the assertions and on each pass, because the list and the routines
        // belong to the body of the loop.
        kavro::setWorkstationPause({});
        banking::boletos::instalaRotinasPlugBoleto(nullptr);
        EXPECT_EQ(int(clientes.lines.size()), linhas);
        // With 0 lines only the short pause of 150 is made; with 1 the long one of 3500 follows
        // it.
        EXPECT_EQ(pausas, linhas ? (std::vector<int>{150, 3500}) : (std::vector<int>{150})) << linhas;
        EXPECT_EQ(textos().contains(QStringLiteral("Integração PlugBoleto. Processando boletos...")), linhas > 0) << linhas;
        // The second pass looks for the processing line in the same log, so the lines of the first
        // must not be there.
        log_.clear();
    }
}

KAVRO_DB_TEST_SUITE(BoletosDb);

} // namespace
} // namespace kavro::test
