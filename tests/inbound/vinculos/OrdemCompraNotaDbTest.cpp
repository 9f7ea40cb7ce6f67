/*
 * Exercises, against a real database, how purchase orders, cattle orders and fuelling codes are
 * tied to an incoming invoice and untied again. The fixture wires the production handlers to a
 * cached query, so a test types an order number, posts, and checks both the query and the table
 * behind it. The handlers read the invoice key and the in-memory invoice data at the moment they
 * run, so a test sets those before it posts. Messages go to a scripted dialog service, whose
 * answer must be set before the call that asks. The cattle and fuelling tests use queries of their
 * own and replace the search window with a function that runs the given SELECT.
 */
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/vinculos/OrdemCompraNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

namespace kavro::test {
namespace {

// Fixture for the purchase-order links. SetUp opens `lista` with the same handlers for each test;
// the tests then change `nota` to steer what the check before the post accepts.
class OrdemCompraNotaDbTest : public NotaEntradaDbTest {
protected:
    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the
        // inserts below would still run without a usable database.
        if (IsSkipped())
            return;
        // a head office, two of its branches and a supplier of another group
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (9350, 'MATRIZ', '55000000000100', NULL)");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (9351, 'FILIAL A', '55000000000200', '55000000000100')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (9352, 'FILIAL B', '55000000000300', '55000000000100')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (9353, 'OUTRO', '66000000000100', NULL)");
        // Longer than 40 characters on purpose (58), so that the cut made when the text is copied
        // to the link can be seen.
        exec("INSERT INTO KAVRO_MAT.CONDICAO_PAGAMENTO_COMPRA (CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) VALUES (9350, "
             "'30/60/90 DIAS APOS A ENTREGA DA MERCADORIA NO ALMOXARIFADO')");
        exec("INSERT INTO KAVRO_MAT.COTACAO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2026, 9350)");
        // Joins process 2026/9350 and supplier 9350 to the payment condition. Only an order
        // created with `processo` set points to this process.
        exec("INSERT INTO KAVRO_MAT.COTACAO_COMPRA_FORNECEDOR (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_CONDICAO_PAGAMENTO)"
             " VALUES (2026, 9350, 9350, 9350)");
        // OC-50 belongs to the head office and is the one order here with a purchase process,
        // hence with a payment text to copy.
        ordem(9350, "OC-50", 9350, QDate(2026, 3, 1), true);
        ordem(9351, "OC-51", 9351, QDate(2026, 3, 1));
        ordem(9352, "OC-52", 9352, QDate(2026, 3, 1));
        ordem(9353, "OC-53", 9353, QDate(2026, 3, 1));
        // Dated ten days after the invoice's 10 March, for the check of the two dates. Its
        // supplier is the head office, so the date alone can refuse it.
        ordem(9354, "OC-54", 9350, QDate(2026, 3, 20));
        // The key has to exist before the list is opened, because abreLista binds it as the
        // query's parameter.
        chave = insereNota(Nota{});
        inbound::preparaUpdOrdemCompraEntregue(upd);
        lista.sql() = inbound::sqlOrdemCompraEntregue();
        lista.setObjectName(QStringLiteral("Q_Ordem_Compra_Entregue"));
        // With cached updates a post or a delete stays in memory until it is applied. The
        // afterPost and afterDelete handlers below do that at once, so a link does not wait for a
        // later save.
        lista.setCachedUpdates(true);
        lista.setUpdateObject(&upd);
        lista.onNewRecord = [this](db::Query& q) { inbound::novaOrdemCompraEntregue(q, chave); };
        // Captures the fixture and not a copy of `nota`, so a value a test changes later counts at
        // the next post.
        lista.beforePost = [this](db::Query& q) { inbound::verificaOrdemCompraEntregue(q, nota); };
        lista.afterPost = [](db::Query& q) { inbound::gravaVinculoImediato(q); };
        lista.afterDelete = [](db::Query& q) { inbound::gravaVinculoImediato(q); };
        nota.sequencial = chave;
        nota.emissao = QDate(2026, 3, 10);
        // Comes last: it needs the SQL, the update object and the key set above.
        abreLista();
    }
    // Inserts an order of year 2026 and company 1 with a fixed CODIGO_EMPENHO of 4100, which the
    // copy test looks for. `processo` ties it to process 2026/9350.
    void ordem(int numero, const char* documento, int fornecedor, const QDate& emissao, bool processo = false)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA,"
                << " CODIGO_FORNECEDOR, DATA_EMISSAO, CODIGO_EMPENHO, VALOR_TOTAL, ANO_PROCESSO, NUMERO_PROCESSO)"
                << " VALUES (2026, :N, :DOC, 1, :F, :E, 4100, 500, :ANO, :PROC)";
        q.paramByName("N").setAsFloat(numero);
        q.paramByName("DOC").setAsString(QString::fromLatin1(documento));
        q.paramByName("F").setAsFloat(fornecedor);
        q.paramByName("E").setAsDate(emissao);
        // The two process parameters get a type even when no value follows, so that an order
        // without a process can be stored with NULL in both columns.
        q.paramByName("ANO").setDataType(db::FieldType::Float);
        q.paramByName("PROC").setDataType(db::FieldType::Float);
        if (processo) {
            q.paramByName("ANO").setAsFloat(2026);
            q.paramByName("PROC").setAsFloat(9350);
        }
        q.execSql();
    }
    // Closes before it binds and opens, so the rows are read again from the table and not taken
    // from the cache of the earlier opening.
    void abreLista()
    {
        lista.close();
        lista.paramByName("sequencial_nota_entrada").setAsFloat(chave);
        lista.open();
    }
    // Counts through a query of its own. A row that exists only in the cache of `lista` would not
    // be counted, which is what makes this a proof of the immediate write.
    int vinculosNoBanco()
    {
        db::Query q(db());
        q.sql() << "SELECT COUNT(*) FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :N";
        q.paramByName("N").setAsFloat(chave);
        q.open();
        return q.field(0).asInteger();
    }
    // Goes through the same events as a user's entry: append fills the new row, post checks the
    // number and then writes the link. A refused post throws Abort, so this is for orders expected
    // to pass.
    void vincula(const QString& numero)
    {
        lista.append();
        lista.fieldByName("NUMERO_ORDEM").setAsString(numero);
        lista.post();
    }
    // The base fixture's dialogs: `texts()` gives the messages shown so far, which pile up until
    // `clear()`.
    ui::ScriptedDialogService& dialogos() { return *dialogs; }

    int chave = 0;
    // The invoice as the check before the post sees it. It is filled by hand and not read from the
    // inserted row, so both must be kept in step where it matters.
    inbound::NotaDaOrdemCompra nota;
    // Declared before `lista`, which keeps a pointer to it: members are destroyed in reverse
    // order, so the query goes first.
    db::UpdateSQL upd;
    db::Query lista{QStringLiteral("Data_Base")};
};

// Posts one order after another for different invoice suppliers. For instance OC-52 belongs to
// 9352, whose head office is 55000000000100, so an invoice from sister branch 55000000000200 may
// take it; OC-53 is from 66000000000100 and is refused.
TEST_P(OrdemCompraNotaDbTest, TheOrderMustBelongToTheInvoiceSuppliersGroupInBothHeadOfficeDirections)
{
    struct Caso {
        const char* nome;
        const char* cgcNota;
        const char* matrizNota;
        const char* ordem;
        bool aceita;
    };
    // In the case without a typed head office the invoice gives only 55000000000300. The link to
    // 55000000000100 then has to come from the supplier's own row.
    const Caso casos[] = {
        {"branch invoice, head-office order", "55000000000200", "55000000000100", "OC-50", true},
        {"branch invoice, own order", "55000000000200", "55000000000100", "OC-51", true},
        {"branch invoice, sister branch order", "55000000000200", "55000000000100", "OC-52", true},
        {"head-office invoice, branch order", "55000000000100", "", "OC-51", true},
        {"head-office invoice, own order", "55000000000100", "", "OC-50", true},
        {"branch without head office typed, head-office order", "55000000000300", "", "OC-50", true},
        {"another group", "55000000000200", "55000000000100", "OC-53", false},
        {"head office against another group", "55000000000100", "", "OC-53", false},
        {"unknown number", "55000000000100", "", "OC-99", false},
    };
    // Several orders are allowed here, so a refusal can come only from the supplier's group or
    // from an unknown number.
    nota.permiteVariasOrdens = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos().clear();
        nota.cgcFornecedor = QString::fromLatin1(c.cgcNota);
        nota.cgcMatriz = QString::fromLatin1(c.matrizNota);
        lista.append();
        lista.fieldByName("NUMERO_ORDEM").setAsString(QString::fromLatin1(c.ordem));
        // An accepted link is deleted again, so each case starts with no link on the invoice.
        if (c.aceita) {
            lista.post();
            EXPECT_TRUE(dialogos().texts().isEmpty());
            lista.deleteRecord();
        } else {
            // A refusal shows its message and then throws Abort. The row is still being inserted
            // at that point, so cancel must drop it before the next append.
            EXPECT_THROW(lista.post(), Abort);
            EXPECT_EQ(dialogos().texts(), QStringList{inbound::kMsgOrdemInexistente});
            lista.cancel();
        }
    }
    // Holds for both paths: the accepted links were deleted from the table and the refused ones
    // did not reach it.
    EXPECT_EQ(vinculosNoBanco(), 0);
}

// Types nothing but the order number and expects the handlers to fill in the rest of the link.
TEST_P(OrdemCompraNotaDbTest, APostedLinkCopiesTheOrderAndIsInTheTableAtOnce)
{
    nota.cgcFornecedor = QStringLiteral("55000000000100");
    vincula(QStringLiteral("   OC-50  "));   // typed with blanks
    EXPECT_TRUE(dialogos().texts().isEmpty());
    EXPECT_EQ(lista.fieldByName("NUMERO_ORDEM_COMPRA").asInteger(), 9350);
    EXPECT_EQ(lista.fieldByName("ANO_ORDEM_COMPRA").asInteger(), 2026);
    EXPECT_EQ(lista.fieldByName("CODIGO_EMPENHO").asInteger(), 4100);
    // The condition has 58 characters and the link keeps the first 40, so the text ends inside
    // MERCADORIA.
    EXPECT_EQ(lista.fieldByName("PRAZO_PAGAMENTO").asString(), QStringLiteral("30/60/90 DIAS APOS A ENTREGA DA MERCADOR"));
    // Nothing is left in the cache, since the handler after the post has already applied the row.
    EXPECT_FALSE(lista.updatesPending());
    // in the table whatever becomes of the invoice's own edit
    EXPECT_EQ(vinculosNoBanco(), 1);
    // Reads the link back from the database, to see that the stored row gives the 40 characters
    // too and not just the row in memory.
    abreLista();
    ASSERT_EQ(lista.recordCount(), 1);
    EXPECT_EQ(lista.fieldByName("PRAZO_PAGAMENTO").asString().size(), 40);
    // The deletion is written by the handler after it, with no separate apply.
    lista.deleteRecord();
    EXPECT_EQ(vinculosNoBanco(), 0);
}

// Covers the two other refusals of the post: a blank number, which stops without a word, and an
// order issued after the invoice.
TEST_P(OrdemCompraNotaDbTest, AnEmptyNumberCancelsSilentlyAndALaterOrderIsRefusedWithBothDates)
{
    nota.cgcFornecedor = QStringLiteral("55000000000100");
    lista.append();
    // Blanks count as empty, as the number is trimmed before it is judged.
    lista.fieldByName("NUMERO_ORDEM").setAsString(QStringLiteral("   "));
    EXPECT_THROW(lista.post(), Abort);
    EXPECT_TRUE(dialogos().texts().isEmpty());
    lista.cancel();

    // The date check runs only with this switch on: 20 March against the invoice's 10 March is
    // refused, and the message names the order's date first.
    nota.validaEmissao = true;
    lista.append();
    lista.fieldByName("NUMERO_ORDEM").setAsString(QStringLiteral("OC-54"));
    EXPECT_THROW(lista.post(), Abort);
    EXPECT_EQ(dialogos().texts(),
              QStringList{"A emissão da ordem compra (20/03/2026) não pode ser maior que a emissão da nota (10/03/2026) !"});
    lista.cancel();
    // The same order passes with the switch off, which shows that nothing but the date had stopped
    // it.
    nota.validaEmissao = false;
    vincula(QStringLiteral("OC-54"));
    EXPECT_EQ(vinculosNoBanco(), 1);
}

// Checks the one-order rule in both places, because a second order can be typed while the dialog
// is still open, after the check at the button has passed.
TEST_P(OrdemCompraNotaDbTest, OneOrderPerInvoiceIsRefusedAtTheButtonAndAtThePost)
{
    auto registro = std::make_shared<RegistroChamadas>();
    FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Ordem_Novo> dialogo(registro);
    // The script makes the fake dialog type OC-50 when it is called, so the link is posted through
    // the real handlers.
    RoteiroEdicao r;
    r.valores["NUMERO_ORDEM"] = QStringLiteral("OC-50");
    dialogo.roteiros.push_back(r);
    QStringList passos;
    // The first three steps write their names to `passos` to show their order; the fourth opens
    // the fake dialog, which `registro` records.
    inbound::PassosVinculosNota p{[&] { passos << "grava"; }, [&] { passos << "peso"; }, [&] { passos << "saidas"; },
                                  [&](db::Query& l) { dialogo.NovoRegistro(l); }};
    nota.cgcFornecedor = QStringLiteral("55000000000100");

    inbound::adicionaOrdemCompra(lista, nota, p);
    // A save runs first, so the invoice is stored before a link points to it, and another one
    // after the two recalculating steps.
    EXPECT_EQ(passos, (QStringList{"grava", "peso", "saidas", "grava"}));
    EXPECT_EQ(registro->chamadas, QStringList{"TF_Nota_Entrada_Detalhe_Ordem_Novo.NovoRegistro(Q_Ordem_Compra_Entregue)"});
    EXPECT_EQ(vinculosNoBanco(), 1);

    // a second order typed in the same dialog: the post asks the database
    lista.append();
    // OC-51 is from a branch of the same group and would pass the supplier check, so the refusal
    // can only be about the number of orders.
    lista.fieldByName("NUMERO_ORDEM").setAsString(QStringLiteral("OC-51"));
    EXPECT_THROW(lista.post(), Abort);
    EXPECT_EQ(dialogos().texts(), QStringList{inbound::kMsgVariasOrdensCompra});
    lista.cancel();

    // the button: the save runs, then the refusal; no dialog
    dialogos().clear();
    passos.clear();
    inbound::adicionaOrdemCompra(lista, nota, p);
    // One save and no later step: the rule is checked after the first save and before the dialog.
    EXPECT_EQ(passos, QStringList{"grava"});
    EXPECT_EQ(dialogos().texts(), QStringList{inbound::kMsgVariasOrdensCompra});
    EXPECT_EQ(registro->chamadas.size(), 1);
    EXPECT_EQ(vinculosNoBanco(), 1);
}

// An invoice that already has items brings up a question before anything else. No must leave the
// invoice unsaved and the dialog closed.
TEST_P(OrdemCompraNotaDbTest, WithItemsTheQuestionAsksAndNoEndsBeforeTheSave)
{
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (9350, %1)").arg(chave));
    auto registro = std::make_shared<RegistroChamadas>();
    FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Ordem_Novo> dialogo(registro);
    // The fake is set not to save, so this test counts saves and dialog calls without adding a
    // link.
    dialogo.padrao.grava = false;
    int gravacoes = 0;
    // The second and third steps are empty functions, and the run answered with Yes must still get
    // to its second save.
    inbound::PassosVinculosNota p{[&] { ++gravacoes; }, {}, {}, [&](db::Query& l) { dialogo.NovoRegistro(l); }};
    dialogos().answer(ui::Button::No);
    inbound::adicionaOrdemCompra(lista, nota, p);
    EXPECT_EQ(dialogos().texts(), QStringList{inbound::kMsgItensLancadosOrdem});
    EXPECT_EQ(gravacoes, 0);
    EXPECT_TRUE(registro->chamadas.isEmpty());

    // With Yes the path is the usual one: a save before the dialog and one after it, even though
    // no order was entered.
    dialogos().answer(ui::Button::Yes);
    inbound::adicionaOrdemCompra(lista, nota, p);
    EXPECT_EQ(gravacoes, 2);
    EXPECT_EQ(registro->chamadas.size(), 1);
}

// Follows a cattle order through search, link and removal. The list is not opened beforehand, so
// the call that adds the order has to open it.
TEST_P(OrdemCompraNotaDbTest, ACattleOrderChosenInTheSearchIsLinkedAtOnceAndTheListReopened)
{
    exec("INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO) VALUES (9350, 1002, 'FAZENDA BOA VISTA')");
    exec("INSERT INTO KAVRO_PEC.PECUARISTA (ID_PECUARISTA, ID_ENTIDADE) VALUES (9350, 1002)");
    exec("INSERT INTO KAVRO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PECUARISTA, ID_PROPRIEDADE_RURAL, DATA_EMISSAO, VALOR_TOTAL)"
         " VALUES (9350, 9350, 9350, '2026-03-01', 1500)");
    // The value of 0 keeps this order out of the search, so 9351 must not turn up among the
    // offered ones.
    exec("INSERT INTO KAVRO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PECUARISTA, ID_PROPRIEDADE_RURAL, DATA_EMISSAO, VALOR_TOTAL)"
         " VALUES (9351, 9350, 9350, '2026-03-05', 0)");
    // Declared before the query that points to it, so that it is destroyed after it.
    db::UpdateSQL updGado;
    inbound::preparaUpdOrdCompAnimais(updGado);
    db::Query gado(db());
    gado.sql() = inbound::sqlOrdCompAnimais();
    gado.setCachedUpdates(true);
    gado.setUpdateObject(&updGado);
    gado.onNewRecord = [this](db::Query& q) { inbound::novaOrdCompAnimais(q, chave); };

    // the search offers the positive orders not yet on this invoice; the test runs its SELECT
    QList<int> oferecidas;
    // Plays the search window: binds and runs the SELECT it is given, notes the first field of
    // each row and picks the first. An empty result gives a null QVariant, as when nothing is
    // chosen.
    auto pesquisa = [&](const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula) -> QVariant {
        EXPECT_EQ(coluna, 1);
        db::Query q(db());
        q.sql() << sql;
        vincula(q);
        q.open();
        oferecidas.clear();
        for (q.first(); !q.eof(); q.next())
            oferecidas << q.field(0).asInteger();
        return oferecidas.isEmpty() ? QVariant() : QVariant(oferecidas.first());
    };
    inbound::adicionaOrdemCompraGado(gado, chave, pesquisa);
    EXPECT_EQ(oferecidas, QList<int>{9350});
    ASSERT_EQ(gado.recordCount(), 1);
    EXPECT_EQ(gado.fieldByName("ID_ORDEM_COMPRA_GADO").asInteger(), 9350);
    // The names come with the list's own SELECT, through the rancher's entity 1002 and the
    // property, so they show that the list was read again after the link.
    EXPECT_EQ(gado.fieldByName("PECUARISTA").asString(), QStringLiteral("RANCHEIRO"));
    EXPECT_EQ(gado.fieldByName("PROPRIEDADE").asString(), QStringLiteral("FAZENDA BOA VISTA"));
    EXPECT_FALSE(gado.updatesPending());

    inbound::adicionaOrdemCompraGado(gado, chave, pesquisa);   // nothing left to offer
    EXPECT_TRUE(oferecidas.isEmpty());
    EXPECT_EQ(gado.recordCount(), 1);

    // The removal asks first. The list is then closed and opened, so the empty result comes from
    // the table and not from the cache.
    dialogos().answer(ui::Button::Yes);
    inbound::excluiOrdemCompraGado(gado);
    gado.close();
    gado.paramByName("sequencial_nota_entrada").setAsFloat(chave);
    gado.open();
    EXPECT_TRUE(gado.isEmpty());
}

// Ties a fuelling code to the invoice by way of its trip rows: choosing the code takes every row
// that carries it, while a removal lets go of the current row only.
TEST_P(OrdemCompraNotaDbTest, AFuellingCodeTiesEveryTripRowAndRemovingUntiesOne)
{
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, DATA_EMISSAO) VALUES (9350, 1, '2026-03-02')");
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, DATA_EMISSAO) VALUES (9351, 1, '2026-03-03')");
    // Rows 9350 and 9351 go to trip 9350 and row 9352 to trip 9351, so code 77 has three rows over
    // two trips.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM,"
                            " CODIGO_ORDEM_ABASTECIMENTO, CODIGO_FORNECEDOR) VALUES (%1, %2, 77, 101)")
                 .arg(9350 + i)
                 .arg(i < 2 ? 9350 : 9351));
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM_ABASTECIMENTO,"
         " CODIGO_FORNECEDOR, DATA_CANCELAMENTO) VALUES (9353, 9351, 78, 101, '2026-03-04')");
    db::Query lista2(db());
    lista2.sql() = inbound::sqlOrdemAbastecimento();
    // The list cannot be edited, so the ties have to be written by statements outside it and seen
    // by reopening it.
    lista2.readOnly = true;
    QList<int> oferecidas;
    auto pesquisa = [&](const QString& sql, int, const std::function<void(db::Query&)>& vincula) -> QVariant {
        db::Query q(db());
        q.sql() << sql;
        vincula(q);
        q.open();
        oferecidas.clear();
        for (q.first(); !q.eof(); q.next())
            oferecidas << q.field(0).asInteger();
        return oferecidas.isEmpty() ? QVariant() : QVariant(oferecidas.first());
    };
    inbound::adicionaOrdemAbastecimento(lista2, chave, 101, pesquisa);
    EXPECT_EQ(oferecidas, (QList<int>{77, 77}));   // one row a trip; the cancelled order is not offered
    // Choosing 77 once ties its three rows, those of both trips.
    EXPECT_EQ(lista2.recordCount(), 3);

    // an error in the search still reopens the list
    auto falha = [](const QString&, int, const std::function<void(db::Query&)>&) -> QVariant { throw Error(QStringLiteral("falhou")); };
    // Closed first, so that an active list afterwards can only come from the reopening inside the
    // call. The error itself must still reach the caller.
    lista2.close();
    EXPECT_THROW(inbound::adicionaOrdemAbastecimento(lista2, chave, 101, falha), Error);
    EXPECT_TRUE(lista2.active());

    dialogos().answer(ui::Button::Yes);
    inbound::excluiOrdemAbastecimento(lista2, chave);
    EXPECT_EQ(dialogos().texts(), QStringList{"Deseja remover a Ordem de Abastecimento selecionada?"});
    // One of the three rows is untied; the other two keep the same code and stay on the invoice.
    EXPECT_EQ(lista2.recordCount(), 2);
}

} // namespace

// Gives the TEST_P cases above their parameter values; without an instantiation their bodies would
// not run.
KAVRO_DB_TEST_SUITE(OrdemCompraNotaDbTest);

} // namespace kavro::test
