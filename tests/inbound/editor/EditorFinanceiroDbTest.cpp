// The items' cost-distribution divergence on both databases, and the invoice editor's financial,
// accounting and equipment tabs reaching their rules through their buttons and datasets.
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/custos/RateioCustoItens.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/Exceptions.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_Entrada_Detalhe_Novo;
using inbound::TF_Nota_Entrada_Novo;

namespace {

// A table test of the bare rule, with no database: from an item's amounts, whether the invoice has
// a discount and what was distributed, the function answers whether the two sides disagree once
// compared to the cent.
TEST(RateioCustoItens, AnItemDivergesWhenItsDistributionMissesItsValueToTheCent)
{
    // The amounts are filled by position: value, discount share, then the two additions. With a
    // discounted invoice {100, 10, 0, 0} expects 100 - 10 = 90, and {50, 0, 5, 2.5} expects 57.5.
    // In doubles 0.1 + 0.2 is slightly more than 0.3, so an exact comparison would break that
    // case. An item of value 0 is satisfied by nothing distributed even with freight 5, yet
    // diverges as soon as it took 3.
    struct Caso {
        const char* nome;
        inbound::ValoresItemRateio item;
        bool descontaNota;
        double distribuido;
        bool diverge;
    } casos[] = {
        {"value distributed", {100, 0, 0, 0}, false, 100, false},
        {"a cent short", {100, 0, 0, 0}, false, 99.99, true},
        {"its discount share off", {100, 10, 0, 0}, true, 90, false},
        {"the discount counts only when the invoice has one", {100, 10, 0, 0}, false, 90, true},
        {"freight and expenses on top", {50, 0, 5, 2.5}, false, 57.5, false},
        {"sums of binary fractions agree to the cent", {0.1, 0, 0.2, 0}, false, 0.3, false},
        {"value 0 with nothing distributed", {0, 0, 0, 0}, false, 0, false},
        {"value 0 with freight and nothing distributed", {0, 0, 5, 0}, false, 0, false},
        {"value 0 with something distributed", {0, 0, 0, 0}, false, 3, true},
    };
    // The case's name is streamed into the failure, and EXPECT lets the remaining cases run after
    // one fails.
    for (const Caso& c : casos)
        EXPECT_EQ(inbound::itemDivergeRateio(c.item, c.descontaNota, c.distribuido), c.diverge) << c.nome;
}

// Tests insert their rows first, then open the editor through altera. What they want to check on
// the form is copied to locals inside the callback, and the expectations on those locals follow
// once the editor has closed.
class EditorFinanceiroDbTest : public NotaEntradaDbTest {
protected:
    // A fixture member, so the fakes exist before a test body opens the editor and outlive it; the
    // equipment test scripts its sub-dialog through this object.
    FakesFormularios subDialogos;

    // An item of the invoice and what its distribution charged (0: no row).
    void item(int chave, int seq, int material, double valor, double desconto, double frete, double despesas, int aplicacaoDireta,
              double distribuido)
    {
        // The item and its distribution row share the fixed warehouse 9349 and the same material,
        // so the two rows agree on these columns.
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                << " CODIGO_ALMOXARIFADO, VALOR_TOTAL, DESCONTO_NOTA, VALOR_FRETE, DESPESAS_ACESSORIAS, APLICACAO_DIRETA)"
                << " VALUES (:S, :N, :M, 9349, :V, :D, :F, :E, :A)";
        // seq is the item's key and, further down, the distribution row's key as well. It must
        // therefore be unique across the invoices of a test, and a test can address the
        // distribution row by the item's number.
        q.paramByName("S").setAsFloat(seq);
        q.paramByName("N").setAsFloat(chave);
        q.paramByName("M").setAsFloat(material);
        q.paramByName("V").setAsFloat(valor);
        q.paramByName("D").setAsFloat(desconto);
        q.paramByName("F").setAsFloat(frete);
        q.paramByName("E").setAsFloat(despesas);
        q.paramByName("A").setAsFloat(aplicacaoDireta);
        q.execSql();
        // An exact comparison is enough because callers pass a literal 0. It leaves the item with
        // no distribution row at all, which is not the same as a row of value 0.
        if (distribuido == 0)
            return;
        db::Query d(db());
        // The name :S stands in two places of the statement and is bound once, giving the row's
        // own key and the item it belongs to the same number.
        d.sql() << "INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA,"
                << " SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (:S, :S, :N, :M, 9349, :V)";
        d.paramByName("S").setAsFloat(seq);
        d.paramByName("N").setAsFloat(chave);
        d.paramByName("M").setAsFloat(material);
        d.paramByName("V").setAsFloat(distribuido);
        d.execSql();
    }
    // Sets the invoice's header amounts, apart from its items: the total goes to both VALOR_TOTAL
    // and TOTAL_PRODUTOS, and DESCONTOS is what decides whether the items' DESCONTO_NOTA counts.
    void valoresNota(int chave, double total, double descontos)
    {
        db::Query q(db());
        q.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :T, TOTAL_PRODUTOS = :T, DESCONTOS = :D"
                << " WHERE SEQUENCIAL_NOTA_ENTRADA = :N";
        q.paramByName("T").setAsFloat(total);
        q.paramByName("D").setAsFloat(descontos);
        q.paramByName("N").setAsFloat(chave);
        q.execSql();
    }
    // Changes category 1 itself, so the setting reaches the invoices of that category; the tests
    // rely on insereNota creating theirs in it.
    void rateiaCategoria(int sim)
    {
        exec(QStringLiteral("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = %1 "
                            "WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1").arg(sim));
    }
    // Precondition: the global form exists. altera meets it by calling this from inside the
    // dialog's answer.
    TF_Nota_Entrada_Detalhe_Novo& editor() { return *inbound::F_Nota_Entrada_Detalhe_Novo; }
    // Alter on the invoice; `durante` runs while the editor is shown.
    void altera(int chave, std::function<void(TF_Nota_Entrada_Detalhe_Novo&)> durante)
    {
        // The order matters: the list form is shown and its datasets opened before the cursor is
        // placed, because Alter acts on the current invoice.
        TF_Nota_Entrada_Novo& f = formMostrado();
        abreTudo(f);
        // A failing ASSERT leaves just this helper, not the calling test, which goes on with the
        // initial values of its locals. That is why those start at values the expectations reject,
        // such as -1 or true.
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
        // Registered before the click, since the editor is shown and answered within
        // B_AlteraClick. When that call returns, durante has run and its results can be read.
        dialogs->answerDialog([this, durante](QDialog&) {
            durante(editor());
            return 0;
        });
        f.B_AlteraClick(f.B_Altera);
    }
};

// Works on itensDivergenciaRateio directly with two queries, without the editor: which items are
// examined depends on the item's APLICACAO_DIRETA and on the category, and what they should add up
// to depends on the invoice's discount.
TEST_P(EditorFinanceiroDbTest, TheDivergentItemsAreThoseExaminedWhoseDistributionMissesTheirValue)
{
    const int chave = insereNota({.numero = 9320});
    // 100 - 10 = 90 matches while the invoice has a discount; with DESCONTOS 0 the item is
    // expected to reach 100 and diverges. It is a direct application, so the category makes no
    // difference to it.
    item(chave, 9320, 9320, 100, 10, 0, 0, 1, 90);     // its discount share off
    item(chave, 9321, 9321, 50, 0, 5, 2.5, 0, 57.5);   // freight and expenses on top
    // Not a direct application, so it is left out until the category allocates; then 20 against 30
    // diverges.
    item(chave, 9322, 9322, 30, 0, 0, 0, 0, 20);       // short, examined only when the category allocates
    item(chave, 9323, 9323, 0, 0, 0, 0, 1, 0);         // nothing to distribute
    item(chave, 9324, 9324, 0, 0, 0, 0, 1, 3);         // value 0 that took something
    // The four combinations of the two switches. Item 9324 appears in each list, being examined
    // regardless of the category and wrong regardless of the discount; 9321 and 9323 appear in
    // none.
    struct Caso {
        int categoriaRateia;
        double descontosNota;
        QStringList divergentes;
    } casos[] = {
        {0, 10, {"9324"}},
        {0, 0, {"9320", "9324"}},
        {1, 10, {"9322", "9324"}},
        {1, 0, {"9320", "9322", "9324"}},
    };
    db::Query itens(db()), nota(db());
    itens.sql() << "SELECT * FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N ORDER BY SEQUENCIAL_ITEM_ENTRADA";
    nota.sql() << "SELECT * FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N";
    for (const Caso& c : casos) {
        rateiaCategoria(c.categoriaRateia);
        valoresNota(chave, 180, c.descontosNota);
        // The queries are closed and opened again for each case so they fetch the header just
        // updated; left open they would still hold the previous case's discount.
        for (db::Query* q : {&itens, &nota}) {
            q->close();
            q->paramByName("N").setAsFloat(chave);
            q->open();
        }
        // Starting on the last row shows that the function goes back to the first one by itself:
        // if it read on from the current row, the earlier items would be missing. The item numbers
        // come out in the query's order, and afterwards the cursor is expected on record 1.
        itens.last();
        EXPECT_EQ(inbound::itensDivergenciaRateio(itens, nota), c.divergentes) << c.categoriaRateia << " " << c.descontosNota;
        EXPECT_EQ(itens.recNo(), 1);
    }
}

// Follows two refusals in sequence: the divergence is checked first, and once it is cured the same
// button reaches the check on the invoice's total.
TEST_P(EditorFinanceiroDbTest, AddingTitlesIsRefusedWhileAnItemsDistributionDiverges)
{
    const int chave = insereNota({.numero = 9325});
    // The total of 0 is deliberate: it gives the second click its own refusal, which shows that
    // the divergence check was passed.
    valoresNota(chave, 0, 0);
    // Item of 100 with 40 distributed. As a direct application it is examined without touching the
    // category.
    item(chave, 9325, 9325, 100, 0, 0, 0, 1, 40);
    QStringList mensagens;
    bool abortou = false;
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // The rule is reached twice, through the button and by a direct call, so its message is
        // expected twice. The direct call must also throw Abort, which is how the caller's work is
        // stopped.
        e.b_add_vencimento->click();
        try {
            e.verificaDivergenciaRateioItem();
        } catch (const Abort&) {
            abortou = true;
        }
        mensagens << dialogs->texts();
        // distributed whole: the adding goes on to the invoice's total
        exec("UPDATE KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = 100 WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 9325");
        // The first two messages are already copied; clearing here keeps them from being collected
        // a second time with the next one.
        dialogs->clear();
        // QAbstractButton::click does nothing on a disabled button, so the button is enabled by
        // hand to be sure the handler runs.
        e.b_add_vencimento->setEnabled(true);
        e.b_add_vencimento->click();
        mensagens << dialogs->texts();
        e.close();
    });
    const QString divergencia = QStringLiteral("Existem os itens (9325) com divergência de rateio de custo. "
                                               "Necessário ajustar antes de adicionar os títulos a pagar!");
    // The order is part of the check: click, direct call, then the click after the distribution
    // was corrected to 100.
    EXPECT_EQ(mensagens, (QStringList{divergencia, divergencia,
                                      "Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!"}));
    EXPECT_TRUE(abortou);
}

// The proposal is the invoice's total less what is already distributed: 1000 - 400 = 600.
TEST_P(EditorFinanceiroDbTest, ANewDistributionRowProposesWhatIsLeftAndTheGroupBoxFollowsTheRows)
{
    const int chave = insereNota({.numero = 9326});
    valoresNota(chave, 1000, 0);
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, VALOR, ORIGEM) "
                        "VALUES (9326, %1, 400, 'M')").arg(chave));
    QVariant proposto;
    int linhas = 0, altura = 0;
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.b_AdicionaCusto->setEnabled(true);
        e.b_AdicionaCusto->click();
        // Read right after the add, while the new row is current and before the reopening below
        // moves the cursor.
        proposto = e.Q_DistribuicaoCusto.fieldByName("VALOR").value();
        // The new row is written to the table, the cached changes are confirmed and the dataset is
        // read again, so the count of 2 is of stored rows: the one of 400 and the proposed one.
        e.Q_DistribuicaoCusto.applyUpdates();
        e.Q_DistribuicaoCusto.commitUpdates();
        e.Q_DistribuicaoCusto.close();
        e.Q_DistribuicaoCusto.open();
        linhas = e.Q_DistribuicaoCusto.recordCount();
        // The maximum height is the limit set on the box, so it can be checked without depending
        // on how the window was laid out.
        altura = e.GrCusto->maximumHeight();
        e.close();
    });
    EXPECT_EQ(dialogs->texts(), QStringList{});
    EXPECT_DOUBLE_EQ(proposto.toDouble(), 600);
    EXPECT_EQ(linhas, 2);
    EXPECT_GE(altura, 115);
}

// The gate works in one direction here: within the cost system's period, 1000 - 400 = 600 still to
// distribute disables the title buttons, while before the period they are left as they were.
TEST_P(EditorFinanceiroDbTest, TheDistributionsTotalsGateTheTitlesInsideTheCostSystemsPeriod)
{
    struct Caso {
        const char* nome;
        int inicioAntesEntrada;   // days the cost system started before the entry date
        double distribuido;
        bool habilitados;
    } casos[] = {
        {"in the period, value left", 10, 400, false},
        {"in the period, all distributed", 10, 1000, true},
        {"before the period the buttons stay", -1, 400, true},
    };
    for (const Caso& c : casos) {
        // The reference into the array gives the case's index, so the invoices are numbered 9340,
        // 9341 and 9342; iterating over copies would break this arithmetic.
        const int chave = insereNota({.numero = 9340 + int(&c - casos)});
        valoresNota(chave, 1000, 0);
        // The first arg call fills both places of %1, making the invoice's key the distribution
        // row's key too, and the second fills the value.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, VALOR, ORIGEM) "
                            "VALUES (%1, %1, %2, 'M')").arg(chave).arg(c.distribuido));
        db::Query config(db());
        config.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET DATA_SISTEMA_CUSTO_NE = :D";
        // Counts from an entry date of yesterday. With 10 the system starts at today - 11, ten
        // days before the entry; with -1 the result is today, one day after it, which puts the
        // entry before the period.
        config.paramByName("D").setValue(hoje().addDays(-1 - c.inicioAntesEntrada));
        config.execSql();
        QList<bool> estados;
        altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            // The three buttons start enabled, so a disabled one at the end is the work of the
            // gate, and in the last case enabled means untouched. Adiciona2 is not forced, just
            // read.
            for (QToolButton* b : {e.b_add_vencimento, e.b_modifica_vencimento, e.b_exclui_vencimento})
                b->setEnabled(true);
            // Opening the totals for this invoice is what sets off the gate; no button or handler
            // is called.
            e.Q_Total_Custo.close();
            e.Q_Total_Custo.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(chave);
            e.Q_Total_Custo.open();
            estados = {e.b_add_vencimento->isEnabled(), e.b_modifica_vencimento->isEnabled(), e.b_exclui_vencimento->isEnabled(),
                       e.Adiciona2->isEnabled()};
            e.close();
        });
        EXPECT_EQ(estados, QList<bool>(4, c.habilitados)) << c.nome;
    }
}

// One fake dialog offers an asset of another invoice and then one of this invoice; the first must
// be refused with a message and the second kept.
TEST_P(EditorFinanceiroDbTest, AnEquipmentNoteNeedsAnAssetOfThisInvoicesDistribution)
{
    const int chave = insereNota({.numero = 9327});
    // The other invoice has a distribution with its own asset, so the refusal shows that belonging
    // to some distribution is not enough: it must be this invoice's.
    const int outra = insereNota({.numero = 9328});
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (9327, 327, 'CAMINHAO')");
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (9328, 328, 'EMPILHADEIRA')");
    // The last 0 keeps item from writing a distribution row, because the rows needed here carry an
    // ID_BEM and are inserted below. Those leave the invoice's column out, so they lead to it
    // through their item.
    item(chave, 9327, 9327, 10, 0, 0, 0, 0, 0);
    item(outra, 9328, 9328, 10, 0, 0, 0, 0, 0);
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, ID_BEM, VALOR)"
         " VALUES (9327, 9327, 9327, 10)");
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, ID_BEM, VALOR)"
         " VALUES (9328, 9328, 9328, 10)");
    // The scripts are consumed in order, one per opening of the dialog: the first click offers
    // asset 9328, the second 9327.
    subDialogos.historicoEquipamento.configura = [](FakeDialogoEdicao<inbound::INota_Entrada_Detalhe_Historico_Equipamento_Novo>& f) {
        f.roteiros.push_back({{{"ID_BEM", 9328}, {"OBSERVACOES", "OUTRA NOTA"}}, {}, true});
        f.roteiros.push_back({{{"ID_BEM", 9327}, {"OBSERVACOES", "REVISAO"}}, {}, true});
    };
    QStringList mensagens;
    int notas = -1;
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.Q_HistoricoEquip.close();
        e.Q_HistoricoEquip.paramByName("sequencial_nota_entrada").setAsFloat(chave);
        e.Q_HistoricoEquip.open();
        e.b_AdicionaHistorico->setEnabled(true);
        e.b_AdicionaHistorico->click();
        // Copied between the clicks, so the list holds what the first one raised.
        mensagens = dialogs->texts();
        // A refused row may still be in edit; it is cancelled so that the second click starts from
        // a clean state and the final count of 1 is the accepted note alone.
        if (e.Q_HistoricoEquip.editing())
            e.Q_HistoricoEquip.cancel();
        e.b_AdicionaHistorico->click();
        notas = e.Q_HistoricoEquip.recordCount();
        e.close();
    });
    EXPECT_EQ(mensagens, QStringList{"Bem Inválido! Não existe lançamentos para o mesmo nesta nota !"});
    EXPECT_EQ(notas, 1);
}

// Two exits are exercised: the instalment's, which brings in the title's value and due date, and
// the due date's, which compares it with the invoice's entry date.
TEST_P(EditorFinanceiroDbTest, TheContractBoxShowsTheInvoicesInstalmentAndRefusesOneDueBeforeTheEntry)
{
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET CONTRATO_DESPESA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    exec("INSERT INTO KAVRO_FIN.TIPO_CONTRATO (TIPO_CONTRATO, DESCRICAO) VALUES ('LO', 'LOCACAO')");
    // Contract, title and invoice are tied by contract 9330, company 1 and supplier 101, and the
    // title by its number P-1, which is what the editor is given below.
    exec("INSERT INTO KAVRO_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, CODIGO_EMPRESA, CODIGO_FORNECEDOR, TIPO_CONTRATO)"
         " VALUES (9330, 'ALUGUEL', 1, 101, 'LO')");
    db::Query parcela(db());
    parcela.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR,"
                  << " ORIGEM, ID_CONTRATO, DATA_VENCIMENTO) VALUES (9331, 1, 101, 'P-1', 500, 'T', 9330, :VENC)";
    parcela.paramByName("VENC").setAsDate(hoje().addDays(10));
    parcela.execSql();
    const int chave = insereNota({.numero = 9330});
    QString valor, numeroMostrado, vencimentoMostrado;
    QStringList mensagens;
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        db::Query& nota = *e.MainTable;
        // Alter may have left the invoice in edit already, so edit is called when it is not.
        if (!nota.editing())
            nota.edit();
        nota.fieldByName("ID_CONTRATO").setAsFloat(9330);
        nota.fieldByName("NUMERO_TITULO").setAsString(QStringLiteral("P-1"));
        e.edtParcelaExit(e.edtParcela);
        valor = e.txtValor->text();
        numeroMostrado = e.edtParcela->text();
        vencimentoMostrado = e.edtDataVencimento->text();
        // Five days ago lies before the entry date, whereas the title's own date, ten days ahead,
        // does not.
        nota.fieldByName("VENCIMENTO_PARCELA").setAsDate(hoje().addDays(-5));
        // The exit may end in Abort; the test accepts both outcomes and judges by the message.
        try {
            e.edtDataVencimentoExit(e.edtDataVencimento);
        } catch (const Abort&) {
        }
        mensagens = dialogs->texts();
        // The changes were typed for the test and are dropped before closing, so the editor has no
        // pending edit left.
        nota.cancel();
        e.close();
    });
    // Just the beginning is compared, leaving the decimals' format open.
    EXPECT_TRUE(valor.startsWith(QLatin1String("500"))) << valor.toStdString();
    EXPECT_EQ(numeroMostrado, QStringLiteral("P-1"));
    EXPECT_FALSE(vencimentoMostrado.isEmpty());
    EXPECT_EQ(mensagens, QStringList{"Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do "
                                     "título do contrato!"});
}

// Two separate rules in one opening of the editor: leaving the field with an inactive code warns,
// and a category with OBRIGATORIO_TITULO_PAGAR = 2 turns off adding, changing and deleting titles.
TEST_P(EditorFinanceiroDbTest, TheAccountingExitsAndTheTitleButtonsOfTheEditor)
{
    const int chave = insereNota({.numero = 9329});
    exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (9329, 'FRETES', 0, 1)");
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET OBRIGATORIO_TITULO_PAGAR = 2 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    QStringList mensagens;
    // They start true, so the expectations fail if the callback did not run.
    bool adiciona = true, modifica = true, exclui = true;
    altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        db::Query& nota = *e.MainTable;
        if (!nota.editing())
            nota.edit();
        nota.fieldByName("CODIGO_EMPENHO").setAsFloat(9329);
        // The code is put in both the dataset and the control, so the exit finds it in either
        // place.
        e.DBEdit23->setText(QStringLiteral("9329"));
        try {
            e.DBEdit23Exit(e.DBEdit23);
        } catch (const Abort&) {
        }
        mensagens = dialogs->texts();
        e.controlaBotoesTitulosPagar();
        // Joined with or, so a false result means that the button and its menu action are both
        // disabled.
        adiciona = e.b_add_vencimento->isEnabled() || e.Adiciona2->isEnabled();
        modifica = e.b_modifica_vencimento->isEnabled() || e.Modifica2->isEnabled();
        exclui = e.b_exclui_vencimento->isEnabled() || e.Exclui2->isEnabled();
        nota.cancel();
        e.close();
    });
    EXPECT_EQ(mensagens, QStringList{"Empenho Desativado!!"});
    EXPECT_FALSE(adiciona);
    EXPECT_FALSE(modifica);
    EXPECT_FALSE(exclui);
}

} // namespace

// The TEST_P bodies run for the parameters given to their suite here; without this line they would
// have none.
KAVRO_DB_TEST_SUITE(EditorFinanceiroDbTest);
