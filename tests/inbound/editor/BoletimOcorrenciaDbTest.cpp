// Occurrence reports and the origin invoice of a return in the invoice editor: the report's value,
// links written at once with the totals they bring and put back on failure, the reports offered,
// and the origin search in supplier and client mode.
#include "FakeFormularios.h"
#include "RegrasNotaEntradaTestSupport.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/CategoriaEntrada.h"
#include "inbound/vinculos/BoletimOcorrencia.h"
#include "platform/db/StatementFaults.h"

#include <QGroupBox>
#include <QToolButton>

using namespace kavro;
using inbound::ItemBoletimOcorrencia;
using inbound::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// The fields after the three group keys are product, unit price, weight, quantity and unit. KG or
// no unit multiplies the price by the weight: 10.0 * 2.5 = 25, with the 99 ignored. Other units
// multiply by the quantity: 10.0 * 3 = 30.
TEST(BoletimOcorrencia, TheValueIsWeightOrQuantityTimesPriceRoundedPerProductOfTheFirstGroup)
{
    const QVariant nf1 = 10, nf2 = 20, pedido = 5, cliente = 201;
    struct Caso {
        const char* nome;
        std::vector<ItemBoletimOcorrencia> itens;
        double valor;
    };
    // In the rounding case, weights 1 and 2 at 1.005 come to 3.02 and one unit at 0.333 to 0.33,
    // together 3.35. In the last case the group of invoice 10 counts although the one of invoice
    // 20 stands first in the list, so "first" goes by key and not by position.
    const Caso casos[] = {
        {"no items", {}, 0},
        {"kilograms by weight",
         {{nf1, pedido, cliente, 1, 10.0, 2.5, 99, QStringLiteral("KG")}}, 25.0},
        {"no unit by weight",
         {{nf1, pedido, cliente, 1, 10.0, 2.5, 99, QString()}}, 25.0},
        {"units by quantity",
         {{nf1, pedido, cliente, 1, 10.0, 2.5, 3, QStringLiteral("UN")}}, 30.0},
        {"each product and price rounded, then summed",
         {{nf1, pedido, cliente, 1, 1.005, 1, 0, QStringLiteral("KG")},
          {nf1, pedido, cliente, 1, 1.005, 2, 0, QStringLiteral("KG")},
          {nf1, pedido, cliente, 2, 0.333, 0, 1, QStringLiteral("CX")}},
         3.02 + 0.33},
        {"only the first group",
         {{nf2, pedido, cliente, 1, 7.0, 1, 0, QStringLiteral("KG")}, {nf1, pedido, cliente, 1, 5.0, 1, 0, QStringLiteral("KG")}},
         5.0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The tolerance absorbs binary fractions; amounts such as 3.02 have no exact double.
        EXPECT_NEAR(inbound::valorBoletimOcorrencia(c.itens), c.valor, 1e-9);
    }
}

// The arguments are the current total, the report's value, whether it is being linked, and whether
// the invoice already had a link. The first link discards the typed total, so 999 becomes 100. The
// next adds to it, 100 + 50.25 = 150.25, and unlinking takes 100 off again, leaving 50.25.
TEST(BoletimOcorrencia, TotalsFollowEachLinkAndUnlink)
{
    inbound::TotaisBoletim t = inbound::totaisComBoletim(999, 100, true, false);
    EXPECT_TRUE(t.primeiro);
    EXPECT_EQ(t.totalProdutos, 100);
    t = inbound::totaisComBoletim(t.totalProdutos, 50.25, true, true);
    EXPECT_FALSE(t.primeiro);
    EXPECT_EQ(t.totalProdutos, 150.25);
    EXPECT_EQ(t.valorTotal, 150.25);
    t = inbound::totaisComBoletim(t.totalProdutos, 100, false, true);
    EXPECT_EQ(t.totalProdutos, 50.25);
    EXPECT_EQ(t.valorTotal, 50.25);
}

// Holds a set of reports that differ in one respect at a time, plus a search stub that runs the
// editor's own SELECT. Tests set `escolha`, click the link or unlink button, and compare the
// editor's unsaved totals with what the report's row holds in the database.
class BoletimOcorrenciaDb : public test::RegrasNotaEntradaDbTest {
protected:
    test::FakesFormularios subDialogos;
    // Keys returned by the latest search, in the order of the SELECT; emptied before each search.
    QList<int> oferecidos;
    // What the search stub answers. A null value stands for a search closed without a choice.
    QVariant escolha;
    QString sqlPesquisa;

    void SetUp() override
    {
        test::RegrasNotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        // Both categories are returns that ask for a report. The second also prints its own
        // return, which changes what a link writes to the report.
        categoria(9257, "DEVOLUCAO = 1, SOLICITAR_BOLETIM_OCORRENCIA = 1");
        categoria(9258, "DEVOLUCAO = 1, SOLICITAR_BOLETIM_OCORRENCIA = 1, IMPRIME_NOTA_DEVOLUCAO = 1");
        exec("UPDATE KAVRO_MAT.NOTA_ENTRADA_PARAMETROS SET UTILIZA_CONSOLE_DIVERGENCIA = 0");
        // a branch of the client's head office, and a client of another one
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE, CGC_MATRIZ) "
             "VALUES (9250, 'FILIAL', '77888999000262', 'GO', 2001, '77888999000181')");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE, CGC_MATRIZ) "
             "VALUES (9251, 'OUTRO', '55666777000181', 'GO', 2001, '55666777000181')");
        // The values are report, client, company, operation, taken flag and linked invoice. 9250
        // is the client's own and 9251 belongs to a branch with the same CGC_MATRIZ. 9252 has
        // another head office, 9253 operation R, 9254 is taken, 9255 is of company 2, and 9256 has
        // no items.
        const char* boletins[] = {
            "(9250, 201, 1, 'I', 0, NULL)", "(9251, 9250, 1, 'P', 0, NULL)", "(9252, 9251, 1, 'I', 0, NULL)",
            "(9253, 201, 1, 'R', 0, NULL)", "(9254, 201, 1, 'I', 1, NULL)", "(9255, 201, 2, 'I', 0, NULL)",
            "(9256, 201, 1, 'I', 0, NULL)",
        };
        for (const char* b : boletins)
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_CLIENTE, "
                                "CODIGO_EMPRESA, OPERACAO, NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES %1")
                     .arg(QLatin1String(b)));
        // every report but 9256 has an item
        for (int b : {9250, 9251, 9252, 9253, 9254, 9255})
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, "
                                "ID_BOLETIM_OCORRENCIA_DEV, QUANTIDADE) VALUES (%1, %1, 1)")
                     .arg(b));
    }

    // Dereferences the global editor pointer, so the form must be open: novaDevolucao calls abre()
    // before it comes here.
    TF_Nota_Entrada_Detalhe_Novo& ed() { return *inbound::F_Nota_Entrada_Detalhe_Novo; }

    // A new return of client 201 in the editor, its category applied; the searches answered by
    // running their SELECT (the rows offered kept) and choosing `escolha`.
    TF_Nota_Entrada_Detalhe_Novo& novaDevolucao(int categoria)
    {
        // Starts from fresh editor settings, in client mode, so nothing carries over when a test
        // calls this more than once.
        editor = test::EditorDeTeste();
        editor.cliente = true;
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = novaNota(f);
        TF_Nota_Entrada_Detalhe_Novo& e = ed();
        e.MainTable = &q;
        e.FormShow(&e);
        q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(categoria);
        // Setting the field from code does not move the focus, so the exit handler that applies
        // the category is called by hand. The client is filled in afterwards, once the category
        // has settled which party the invoice has.
        e.DBEdit28Exit(e.DBEdit28);
        q.fieldByName("CODIGO_CLIENTE").setAsFloat(201);
        q.fieldByName("CGC_CLIENTE").setAsString(QStringLiteral("77888999000181"));
        e.pesquisaNota = [this](const inbound::PedidoPesquisaNota& p) {
            sqlPesquisa = p.sql;
            db::Query r(db());
            r.sql() << p.sql;
            // Parameters can be bound only after the SQL text is set and must be in place before
            // open(). The hook is optional, as a search may have none.
            if (p.vincula)
                p.vincula(r);
            r.open();
            oferecidos.clear();
            // colunaResultado counts columns from 1 and field() from 0, hence the subtraction.
            for (r.first(); !r.eof(); r.next())
                oferecidos << r.field(p.colunaResultado - 1).asInteger();
            return escolha;
        };
        // the value of each report: its number less 9200
        e.valorBoletimNota = [](double bo) { return bo - 9200; };
        return e;
    }

    // Reads one column of a report through a query of its own, so the tests see what reached the
    // database rather than the editor's list. The column name goes into the text because an
    // identifier cannot be a bound parameter.
    QVariant boletim(int id, const char* coluna)
    {
        db::Query r(db());
        r.sql() << QStringLiteral("SELECT %1 V FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = %2")
                       .arg(QLatin1String(coluna))
                       .arg(id);
        r.open();
        return r.fieldByName("V").value();
    }
    // Takes the total from the editor's current row, including changes not yet saved.
    double total(const char* campo) { return ed().MainTable->fieldByName(QString::fromLatin1(campo)).asFloat(); }
};

TEST_P(BoletimOcorrenciaDb, ReportsOfferedAreTheFreeOnesOfTheClientOrItsHeadOffice)
{
    novaDevolucao(9257);
    escolha = QVariant();
    // 9256 is offered although it has no items: the search does not look at them, and the refusal
    // comes when the report is linked.
    ed().SpeedButton8Click(ed().SpeedButton8);
    // not another head office's, not an operation "R", not one taken, not another company's
    EXPECT_EQ(oferecidos, (QList<int>{9250, 9251, 9256}));
    EXPECT_TRUE(ed().Q_BO.isEmpty());
    ed().MainTable->cancel();
}

// The stubbed values are 50 for report 9250 and 51 for 9251. The totals therefore run 50, then
// 101, then 51 once 9250 is unlinked.
TEST_P(BoletimOcorrenciaDb, TwoLinksAddBothValuesAndUnlinkingOneSubtractsItsOwn)
{
    TF_Nota_Entrada_Detalhe_Novo& e = novaDevolucao(9257);
    db::Query& q = *e.MainTable;
    escolha = 9250;
    e.SpeedButton8Click(e.SpeedButton8);
    EXPECT_EQ(dialogs->texts(), QStringList());
    // the first link saved the invoice, then wrote the link at once
    const double chave = q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat();
    // The link needs an invoice key in the table, so the first one saves the new invoice. The row
    // must be back in edit afterwards, or the user could not go on typing.
    EXPECT_EQ(gravado(int(chave), "SEQUENCIAL_NOTA_ENTRADA").toDouble(), chave);
    EXPECT_EQ(boletim(9250, "SEQUENCIAL_NOTA_ENTRADA").toDouble(), chave);
    EXPECT_EQ(boletim(9250, "NOTA_ENTRADA").toInt(), 1);
    EXPECT_EQ(total("TOTAL_PRODUTOS"), 50);
    EXPECT_EQ(total("VALOR_TOTAL"), 50);
    EXPECT_TRUE(q.editing());

    escolha = 9251;
    e.SpeedButton8Click(e.SpeedButton8);
    EXPECT_EQ(total("TOTAL_PRODUTOS"), 101);
    EXPECT_EQ(e.Q_BO.recordCount(), 2);

    // the first of the list is unlinked
    e.Q_BO.first();
    e.SpeedButton9->setEnabled(true);
    // The confirmation is queued before the click, because the handler asks for it while it runs.
    dialogs->answer(ui::Button::Yes);
    e.SpeedButton9Click(e.SpeedButton9);
    EXPECT_EQ(total("TOTAL_PRODUTOS"), 51);
    EXPECT_EQ(total("VALOR_TOTAL"), 51);
    EXPECT_TRUE(boletim(9250, "SEQUENCIAL_NOTA_ENTRADA").isNull());
    EXPECT_EQ(boletim(9250, "NOTA_ENTRADA").toInt(), 0);
    // Unlinking touches one report; the other must still point at the invoice.
    EXPECT_EQ(boletim(9251, "SEQUENCIAL_NOTA_ENTRADA").toDouble(), chave);
    EXPECT_EQ(e.Q_BO.recordCount(), 1);
    q.cancel();
}

// The value each link brings is read from the report's own items.
TEST_P(BoletimOcorrenciaDb, LinksReadTheValueOfTheReportsItems)
{
    // Two more free reports of client 201 in company 1, so the search offers them like 9250. Their
    // items are inserted below.
    for (int b : {9443, 9444})
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_CLIENTE, "
                            "CODIGO_EMPRESA, OPERACAO, NOTA_ENTRADA) VALUES (%1, 201, 1, 'I', 0)")
                 .arg(b));
    // item, report, product, unit price, weight, quantity, unit
    const char* itens[] = {
        "(9445, 9443, 1, 10.5, 2, 99, 'KG')",     // weight: 21.00
        "(9446, 9443, 2, 3.333, 3, 0, NULL)",     // weight: 9.999 -> 10.00
        "(9447, 9444, 1, 7.25, 100, 4, 'UN')",    // quantity: 29.00
        "(9448, 9444, 3, 1.005, 50, 2, 'CX')",    // quantity: 2.01
    };
    for (const char* i : itens)
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, "
                            "ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PRODUTO, VALOR_UNITARIO, PESO, QUANTIDADE, "
                            "CODIGO_UNIDADE_MEDIDA) VALUES %1")
                 .arg(QLatin1String(i)));
    TF_Nota_Entrada_Detalhe_Novo& e = novaDevolucao(9257);
    // Removes the stub set by novaDevolucao, so that the value comes from the items in the
    // database.
    e.valorBoletimNota = nullptr;
    db::Query& q = *e.MainTable;

    escolha = 9443;
    e.SpeedButton8Click(e.SpeedButton8);
    EXPECT_EQ(dialogs->texts(), QStringList());
    // Report 9443 is worth 21.00 + 10.00 = 31.00. Report 9444 is worth 29.00 + 2.01 = 31.01, which
    // brings the total to 62.01. Taking 9443 off again leaves 31.01.
    EXPECT_NEAR(total("TOTAL_PRODUTOS"), 31.00, 1e-9);
    escolha = 9444;
    e.SpeedButton8Click(e.SpeedButton8);
    EXPECT_EQ(dialogs->texts(), QStringList());
    EXPECT_NEAR(total("TOTAL_PRODUTOS"), 62.01, 1e-9);
    EXPECT_NEAR(total("VALOR_TOTAL"), 62.01, 1e-9);
    ASSERT_EQ(e.Q_BO.recordCount(), 2);

    e.Q_BO.first();
    // The amounts expected below hold only if 9443 is the report being unlinked, so the test stops
    // here when the list is in another order.
    ASSERT_EQ(e.Q_BO.fieldByName("ID_BOLETIM_OCORRENCIA_DEV").asInteger(), 9443);
    e.SpeedButton9->setEnabled(true);
    dialogs->answer(ui::Button::Yes);
    e.SpeedButton9Click(e.SpeedButton9);
    EXPECT_NEAR(total("TOTAL_PRODUTOS"), 31.01, 1e-9);
    EXPECT_NEAR(total("VALOR_TOTAL"), 31.01, 1e-9);
    EXPECT_TRUE(boletim(9443, "SEQUENCIAL_NOTA_ENTRADA").isNull());
    EXPECT_EQ(boletim(9444, "SEQUENCIAL_NOTA_ENTRADA").toDouble(), q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat());
    q.cancel();
}

// With a category that prints the return, v_atualiza_boletim is false. The link still writes the
// invoice key to the report, but its NOTA_ENTRADA flag stays 0, where category 9257 sets it to 1.
TEST_P(BoletimOcorrenciaDb, ACategoryThatPrintsTheReturnLeavesTheReportOffered)
{
    TF_Nota_Entrada_Detalhe_Novo& e = novaDevolucao(9258);
    EXPECT_FALSE(e.v_atualiza_boletim);
    escolha = 9250;
    e.SpeedButton8Click(e.SpeedButton8);
    EXPECT_EQ(boletim(9250, "SEQUENCIAL_NOTA_ENTRADA").toDouble(), e.MainTable->fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat());
    EXPECT_EQ(boletim(9250, "NOTA_ENTRADA").toInt(), 0);
    e.MainTable->cancel();
}

// A report of a sales order paid by card makes the return a refund: the link sets "Reembolso" and
// locks the rule; once only other reports remain the rule is free again and keeps its value.
TEST_P(BoletimOcorrenciaDb, AReportOfAnOrderPaidByCardForcesTheRefund)
{
    // A start date long past puts the new financial return in force, and with it the rule's group,
    // which the test asserts is not hidden.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_NOVA_DEV_FINANCEIRA = '2000-01-01'");
    exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (1, 'Cartão', 'CT')");
    exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (2, 'Boleto', 'BL')");
    // Order 9301 is paid by card (CT) and 9302 by slip (BL). Report 9250 is then tied to the card
    // order and 9251 to the slip one.
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA) VALUES (9301, 1, 1, 1)");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA) VALUES (9302, 2, 1, 2)");
    exec("UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_PEDIDO = 9301 WHERE ID_BOLETIM_OCORRENCIA_DEV = 9250");
    exec("UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_PEDIDO = 9302 WHERE ID_BOLETIM_OCORRENCIA_DEV = 9251");
    TF_Nota_Entrada_Detalhe_Novo& e = novaDevolucao(9257);
    db::Query& q = *e.MainTable;
    ASSERT_FALSE(e.GRB_RegraFinanceira->isHidden());
    // Starts from a rule other than R, so that the forced change can be told apart from a value
    // left alone.
    q.fieldByName("REGRA_FINANCEIRA_DEVOLUCAO").setAsString(QStringLiteral("C"));

    // an order paid by slip leaves the rule as chosen
    escolha = 9251;
    e.SpeedButton8Click(e.SpeedButton8);
    EXPECT_EQ(q.fieldByName("REGRA_FINANCEIRA_DEVOLUCAO").asString(), QStringLiteral("C"));
    EXPECT_TRUE(e.cxDB_RegraFinanceira->isEnabled());

    // One card report is enough to force the refund, even though the slip report was linked first
    // and stays linked.
    escolha = 9250;
    e.SpeedButton8Click(e.SpeedButton8);
    EXPECT_EQ(q.fieldByName("REGRA_FINANCEIRA_DEVOLUCAO").asString(), QStringLiteral("R"));
    EXPECT_FALSE(e.cxDB_RegraFinanceira->isEnabled());
    EXPECT_TRUE(e.regraFinanceiraBloqueada());

    // the card order's report unlinked: the rule is free again, still "Reembolso"
    ASSERT_TRUE(e.Q_BO.locate(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), 9250));
    e.SpeedButton9->setEnabled(true);
    dialogs->answer(ui::Button::Yes);
    e.SpeedButton9Click(e.SpeedButton9);
    EXPECT_EQ(e.Q_BO.recordCount(), 1);
    EXPECT_TRUE(e.cxDB_RegraFinanceira->isEnabled());
    EXPECT_FALSE(e.regraFinanceiraBloqueada());
    EXPECT_EQ(q.fieldByName("REGRA_FINANCEIRA_DEVOLUCAO").asString(), QStringLiteral("R"));
    // The confirmation of the unlink is the one dialog expected; the rule is forced and released
    // without a message.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Deseja excluir o registro selecionado?")});
    q.cancel();
}

TEST_P(BoletimOcorrenciaDb, AReportWithoutItemsIsRefusedAndChangesNothing)
{
    TF_Nota_Entrada_Detalhe_Novo& e = novaDevolucao(9257);
    escolha = 9256;
    EXPECT_THROW(e.SpeedButton8Click(e.SpeedButton8), Abort);
    EXPECT_EQ(dialogs->texts(),
              QStringList{"Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. "});
    EXPECT_TRUE(boletim(9256, "SEQUENCIAL_NOTA_ENTRADA").isNull());
    // The items are checked before the invoice is saved, so a refusal leaves the new row in Insert
    // with nothing written.
    EXPECT_EQ(e.MainTable->state(), db::DatasetState::Insert);
    e.MainTable->cancel();
}

// The first link is made without trouble, which saves the invoice and sets the total to 50. The
// faults that follow then strike the second link and the unlinking, and not the first save.
TEST_P(BoletimOcorrenciaDb, AFailureWhileLinkingPutsTheLinkAndTheTotalsBack)
{
    TF_Nota_Entrada_Detalhe_Novo& e = novaDevolucao(9257);
    escolha = 9250;
    e.SpeedButton8Click(e.SpeedButton8);
    ASSERT_EQ(total("TOTAL_PRODUTOS"), 50);
    dialogs->clear();

    // the list of reports fails to reopen after the link was written
    escolha = 9251;
    {
        // the search, the item check, the link; then the list
        db::ScopedStatementFault falha(db(), 4);
        e.SpeedButton8Click(e.SpeedButton8);
        // Without this the test could pass with the fault unused, for instance if the link came to
        // run fewer statements.
        EXPECT_TRUE(falha.fired());
    }
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts().front().startsWith("Problemas ao adicionar o B.O.! ")) << dialogs->texts().front().toStdString();
    // The text must go on past the fixed prefix, which shows that the cause of the failure was
    // added to it.
    EXPECT_GT(dialogs->texts().front().size(), QStringLiteral("Problemas ao adicionar o B.O.! ").size());
    EXPECT_TRUE(boletim(9251, "SEQUENCIAL_NOTA_ENTRADA").isNull());
    EXPECT_EQ(boletim(9251, "NOTA_ENTRADA").toInt(), 0);
    // Linking 9251 would have made the total 101; it must be 50 again, in step with the report
    // released in the database.
    EXPECT_EQ(total("TOTAL_PRODUTOS"), 50);
    EXPECT_EQ(total("VALOR_TOTAL"), 50);

    // a failure while unlinking links the report again
    dialogs->clear();
    // Unlinking asks for the report's value in order to subtract it, so a stub that throws makes
    // it fail. Both link columns must then be as they were, and the dialog must carry the stub's
    // own text.
    e.valorBoletimNota = [](double) -> double { throw Error(QStringLiteral("sem valor")); };
    e.Q_BO.first();
    e.SpeedButton9->setEnabled(true);
    dialogs->answer(ui::Button::Yes);
    e.SpeedButton9Click(e.SpeedButton9);
    EXPECT_EQ(dialogs->texts().back().toStdString(), "Problemas ao excluir o B.O.! sem valor");
    EXPECT_EQ(boletim(9250, "SEQUENCIAL_NOTA_ENTRADA").toDouble(), e.MainTable->fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat());
    EXPECT_EQ(boletim(9250, "NOTA_ENTRADA").toInt(), 1);
    e.MainTable->cancel();
}

TEST_P(BoletimOcorrenciaDb, AFirstLinkWhoseSaveIsRefusedReleasesTheReport)
{
    TF_Nota_Entrada_Detalhe_Novo& e = novaDevolucao(9257);
    // Marks the new invoice as imported, which makes its save refuse with a message.
    e.MainTable->fieldByName("IMPORTACAO_QUORVANE_API").setAsFloat(1);
    escolha = 9250;
    // The invoice value's recomputation after the link saves again, and is refused again.
    EXPECT_THROW(e.SpeedButton8Click(e.SpeedButton8), Abort);
    // The order is the refusal of the save, the link's own failure message, and the refusal of the
    // second save. The middle one ends right after its prefix, since the Abort gives no reason to
    // show.
    ASSERT_EQ(dialogs->texts().size(), 3);
    EXPECT_TRUE(dialogs->texts().at(0).startsWith("Esse Documento foi importado pela API Contábil"));
    EXPECT_EQ(dialogs->texts().at(1).toStdString(), "Problemas ao adicionar o B.O.! ");
    EXPECT_TRUE(dialogs->texts().at(2).startsWith("Esse Documento foi importado pela API Contábil"));
    EXPECT_TRUE(boletim(9250, "SEQUENCIAL_NOTA_ENTRADA").isNull());
    EXPECT_EQ(boletim(9250, "NOTA_ENTRADA").toInt(), 0);
    e.MainTable->cancel();
}

TEST_P(BoletimOcorrenciaDb, TheOriginSearchListsThePartysInvoicesAndTakesTheChosenOne)
{
    // Three invoices make up the choice: a purchase of series 3, one of supplier 102 that must not
    // be offered, and a sale-side one of client 201. Just the key expected in each mode may come
    // back.
    test::Nota compra;
    compra.numero = 9251;
    compra.serie = QStringLiteral("3");
    const int deCompra = insereNota(compra);
    test::Nota outroFornecedor;
    outroFornecedor.numero = 9252;
    outroFornecedor.fornecedor = 102;
    insereNota(outroFornecedor);
    test::Nota venda;
    venda.numero = 9253;
    venda.fornecedor = 0;
    venda.cliente = 201;
    venda.categoria = 2;
    const int deVenda = insereNota(venda);

    struct Caso {
        const char* nome;
        bool cliente;
        QList<int> oferecidas;
        int escolhida;
        const char* parte;
    };
    const Caso casos[] = {
        {"supplier mode", false, {deCompra}, deCompra, "CODIGO_FORNECEDOR"},
        {"client mode", true, {deVenda}, deVenda, "CODIGO_CLIENTE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TF_Nota_Entrada_Detalhe_Novo& e = novaDevolucao(c.cliente ? 9257 : 1);
        db::Query& q = *e.MainTable;
        // novaDevolucao leaves the editor with client 201. The supplier case switches the party by
        // hand and fills in 101, the supplier whose purchase is to be found.
        if (!c.cliente) {
            e.HabilitaFornecedorOuCliente(0);
            q.fieldByName("CODIGO_FORNECEDOR").setAsFloat(101);
        }
        escolha = c.escolhida;
        e.b_NF_OrigemClick(e.b_NF_Origem);
        QList<int> semEsta = oferecidos;
        EXPECT_EQ(semEsta, c.oferecidas);
        // The column title in the SELECT shows which of the two searches the editor built.
        EXPECT_TRUE(sqlPesquisa.contains(c.cliente ? "\"Cliente\"" : "\"Fornecedor\""));
        EXPECT_EQ(q.fieldByName("NOTA_COMPLEMENTO").asInteger(), c.cliente ? 9253 : 9251);
        EXPECT_EQ(q.fieldByName("SERIE_COMPLEMENTO").asString().toStdString(), c.cliente ? "1" : "3");
        EXPECT_EQ(q.fieldByName(c.parte).asInteger(), c.cliente ? 201 : 101);
        // The row is cancelled and the form released so that the next case opens an editor of its
        // own.
        q.cancel();
        liberaForm();
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(BoletimOcorrenciaDb);
