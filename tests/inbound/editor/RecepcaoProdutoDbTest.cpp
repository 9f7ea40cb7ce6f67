// The physical reception of an invoice in the editor on both databases: the receptions offered, the
// check of a typed one, and the purchase-order history of the selected item.
#include "FakeFormularios.h"
#include "RegrasNotaEntradaTestSupport.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_OC_Novo.h"
#include "inbound/nota/CategoriaEntrada.h"
#include "inbound/nota/RecepcaoProduto.h"

#include <QDialog>
#include <QLabel>
#include <QTableView>

#include <map>

using namespace kavro;
using inbound::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// Tests the editor's reception field and its purchase-order history by calling the editor's
// handlers on seeded rows. SetUp stores six receptions, one free and each of the others barred for
// a different reason, and the invoices that bar them. nova and altera put a new or a saved invoice
// into the editor and replace its search window with a callback that runs the real SQL, records
// the keys offered in oferecidas and answers escolha. The history tests open the dialog from the
// editor's button, two with a fake that exposes its parameters and one with the real form.
class RecepcaoProdutoDb : public test::RegrasNotaEntradaDbTest {
protected:
    test::FakesFormularios subDialogos;
    // Holds the result of the latest search, as each search clears it first. An empty list after
    // an earlier full one therefore shows that a search ran and found nothing.
    QList<int> oferecidas;
    // The answer given to the next search, set by the test beforehand; a null QVariant stands for
    // leaving the search without a choice.
    QVariant escolha;
    int comRecepcao = 0;    // the invoice that holds reception 9253
    int propria = 0;        // the invoice numbered as its own reception 9255

    void SetUp() override
    {
        test::RegrasNotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        // id, company, entity, number, series
        const char* recepcoes[] = {
            "(9250, 1, 1001, 9250, '1', 'N')",   // free, of supplier 101's entity
            "(9251, 1, 1002, 9251, '1', 'N')",   // of another supplier
            "(9252, 2, 1001, 9252, '1', 'N')",   // of another company
            "(9253, 1, 1001, 9253, '1', 'N')",   // held by an invoice
            "(9254, 1, 1001, 9254, '1', 'N')",   // an invoice has its number and series
            "(9255, 1, 1001, 9255, '1', 'N')",   // the invoice of that number holds it too
        };
        for (const char* r : recepcoes)
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, ID_ENTIDADE, "
                                "NUMERO_DOCUMENTO, SERIE_DOCUMENTO, TIPO_DOCUMENTO) VALUES %1")
                     .arg(QLatin1String(r)));
        // Invoice 9300 holds reception 9253 although their numbers differ, so only the link can
        // bar that reception.
        test::Nota a;
        a.numero = 9300;
        comRecepcao = insereNota(a);
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_RECEPCAO_PRODUTO = 9253 WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                 .arg(comRecepcao));
        // The opposite case: invoice 9254 shares the number of reception 9254 but has no link to
        // it.
        test::Nota b;
        b.numero = 9254;
        insereNota(b);
        // Both conditions meet in invoice 9255. To other invoices the reception is taken, while
        // this invoice must be able to keep it.
        test::Nota c;
        c.numero = 9255;
        propria = insereNota(c);
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_RECEPCAO_PRODUTO = 9255 WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                 .arg(propria));
    }

    // Reads the global pointer on each call, so after liberaForm and a new abre it yields the
    // editor in use then. nova and altera call abre before this.
    TF_Nota_Entrada_Detalhe_Novo& ed() { return *inbound::F_Nota_Entrada_Detalhe_Novo; }

    // Stands in for the search window but still executes the SQL and the parameter binding the
    // editor supplies, so a wrong condition shows up in oferecidas.
    void respondePesquisas(TF_Nota_Entrada_Detalhe_Novo& e)
    {
        e.pesquisaNota = [this](const inbound::PedidoPesquisaNota& p) {
            db::Query r(db());
            r.sql() << p.sql;
            // A request without parameters may leave the binder empty, and calling an empty
            // std::function would throw.
            if (p.vincula)
                p.vincula(r);
            r.open();
            oferecidas.clear();
            for (r.first(); !r.eof(); r.next())
                oferecidas << r.field(p.colunaResultado - 1).asInteger();
            // The answer is returned whether or not it was among the rows offered; the test
            // decides both independently.
            return escolha;
        };
    }

    // A new invoice of supplier 101 in the editor.
    TF_Nota_Entrada_Detalhe_Novo& nova()
    {
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = novaNota(f);
        TF_Nota_Entrada_Detalhe_Novo& e = ed();
        // The dataset must be attached before FormShow, which sets the editor up for the invoice
        // it finds there. The fake search goes in last, once the editor is shown.
        e.MainTable = &q;
        e.FormShow(&e);
        respondePesquisas(e);
        return e;
    }

    // The saved invoice in the editor, in edit state.
    TF_Nota_Entrada_Detalhe_Novo& altera(int chave)
    {
        inbound::TF_Nota_Entrada_Novo& f = abre();
        // EXPECT is used because GoogleTest's ASSERT macros need a function returning void, and
        // this one returns the editor.
        EXPECT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
        TF_Nota_Entrada_Detalhe_Novo& e = ed();
        e.MainTable = &f.Q_Nota_Entrada;
        e.FormShow(&e);
        // The field is going to be written and the check run against this row, so the dataset has
        // to be in edit state before the test gets it.
        f.Q_Nota_Entrada.edit();
        respondePesquisas(e);
        return e;
    }
};

// Of the six receptions one qualifies. The choice then goes into the invoice and passes the check
// without a message.
TEST_P(RecepcaoProdutoDb, TheSearchOffersTheFreeReceptionsOfTheSuppliersEntityAndChecksTheChoice)
{
    TF_Nota_Entrada_Detalhe_Novo& e = nova();
    escolha = 9250;
    e.SpeedButton7Click(e.SpeedButton5);
    EXPECT_EQ(oferecidas, QList<int>{9250});
    EXPECT_EQ(e.MainTable->fieldByName("ID_RECEPCAO_PRODUTO").asInteger(), 9250);
    EXPECT_EQ(dialogs->texts(), QStringList());

    // a supplier without entity: nothing
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET ID_ENTIDADE = NULL WHERE CODIGO_FORNECEDOR = 101");
    escolha = QVariant();
    e.SpeedButton7Click(e.SpeedButton7);
    EXPECT_TRUE(oferecidas.isEmpty());
    e.MainTable->cancel();
}

// Runs the cases on one unsaved invoice whose own number matches none of the seeded receptions.
// Each refusal clears the field and each case writes its own value, so the order of the cases does
// not matter.
TEST_P(RecepcaoProdutoDb, TheCheckRefusesAnUnknownForeignOrUsedReceptionAndClearsIt)
{
    struct Caso {
        const char* nome;
        // A null value stands for an edit left empty, which is allowed because the reception is
        // optional.
        QVariant recepcao;
        bool aceita;
    };
    const Caso casos[] = {
        {"empty", QVariant(), true},
        {"free", 9250, true},
        {"unknown", 9999, false},
        {"another supplier's", 9251, false},
        {"another company's", 9252, false},
        {"held by another invoice", 9253, false},
        {"another invoice's number and series", 9254, false},
        {"held by the invoice of its number", 9255, false},
    };
    TF_Nota_Entrada_Detalhe_Novo& e = nova();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Messages are compared as a whole list, so those of the previous case have to go first.
        dialogs->clear();
        e.MainTable->fieldByName("ID_RECEPCAO_PRODUTO").setValue(c.recepcao);
        if (c.aceita) {
            EXPECT_NO_THROW(e.DBEdit16Exit(e.DBEdit16));
            EXPECT_EQ(e.MainTable->fieldByName("ID_RECEPCAO_PRODUTO").value(), c.recepcao);
            EXPECT_EQ(dialogs->texts(), QStringList());
        } else {
            // The refusal has three parts: Abort keeps the user in the edit, the field is emptied,
            // and one message is shown. The text is the same for all the reasons.
            EXPECT_THROW(e.DBEdit16Exit(e.DBEdit16), Abort);
            EXPECT_TRUE(e.MainTable->fieldByName("ID_RECEPCAO_PRODUTO").isNull());
            EXPECT_EQ(dialogs->texts(), QStringList{"Recepção do Produto não informada no Sistema!"});
        }
    }
    e.MainTable->cancel();
}

// Invoice 9255 meets both conditions that would bar its reception, holding it and sharing its
// number and series. The check passes only if it leaves the invoice being edited out of the
// comparison.
TEST_P(RecepcaoProdutoDb, ASavedInvoiceKeepsItsOwnReceptionOnARecheck)
{
    // its number and series are the reception's, and it holds it
    TF_Nota_Entrada_Detalhe_Novo& e = altera(propria);
    EXPECT_NO_THROW(e.DBEdit16Exit(e.DBEdit16));
    EXPECT_EQ(e.MainTable->fieldByName("ID_RECEPCAO_PRODUTO").asInteger(), 9255);
    EXPECT_EQ(dialogs->texts(), QStringList());

    // another invoice changed to a reception that one holds is refused
    e.MainTable->cancel();
    // The first editor is released before the second invoice is opened; e must not be used after
    // this, which is why altera returns a new reference.
    liberaForm();
    TF_Nota_Entrada_Detalhe_Novo& outra = altera(comRecepcao);
    // This invoice already holds 9253 and tries to change to 9255, so being a saved invoice with a
    // reception gives no general exemption.
    outra.MainTable->fieldByName("ID_RECEPCAO_PRODUTO").setAsFloat(9255);
    EXPECT_THROW(outra.DBEdit16Exit(outra.DBEdit16), Abort);
    EXPECT_TRUE(outra.MainTable->fieldByName("ID_RECEPCAO_PRODUTO").isNull());
    outra.MainTable->cancel();
}

// The dialog reads the editor's purchase-order item: what the order item received and cost.
TEST_P(RecepcaoProdutoDb, TheHistoryDialogSeesWhatTheOrderItemReceivedAndCost)
{
    // The chain the history needs: an invoice item of material 9440, a link from the invoice to
    // order 9441, and an order item of that same order and material.
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (9440, 'CAIXA', 'UN')");
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) "
                        "VALUES (9440, %1, 9440)").arg(propria));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) "
                        "VALUES (%1, 2026, 9441)").arg(propria));
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, "
         "QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, FRETE, VALOR_ICMS_ST, VALOR_IPI, DESCONTO_VALOR, ACRESCIMO_VALOR, "
         "VALOR_TOTAL) VALUES (9442, 2026, 9441, 9440, 100, 37.5, 12.3456, 15.5, 4.25, 3.1, 2.2, 1.1, 1234.56)");
    TF_Nota_Entrada_Detalhe_Novo& e = altera(propria);
    // The history starts from the selected invoice item, so without one the checks below would say
    // nothing.
    ASSERT_FALSE(e.Q_Item_Entrada.isEmpty());
    struct Esperado {
        const char* campo;
        double valor;
    };
    // Two values are derived: the balance is 100 - 37.5 = 62.5, and the taxes are 4.25 + 3.1 =
    // 7.35, with freight kept apart. The others are read back as inserted.
    const Esperado esperados[] = {
        {"QUANTIDADE", 100},      {"QUANTIDADE_RECEBIDA", 37.5}, {"QUANTIDADE_SALDO", 62.5},
        {"VALOR_UNITARIO", 12.3456}, {"FRETE", 15.5},            {"VALOR_IMPOSTOS", 7.35},
        {"DESCONTO_VALOR", 2.2},  {"ACRESCIMO_VALOR", 1.1},      {"VALOR_TOTAL", 1234.56},
    };
    // Set inside the answer and checked after the click, since otherwise a dialog that did not
    // open would skip the checks in silence.
    bool mostrado = false;
    dialogs->answerDialog([&](QDialog&) {
        mostrado = true;
        // ultimo is the fake made by this click. Its parameter must already be set while the
        // dialog is shown.
        EXPECT_EQ(subDialogos.historicoOrdemCompra.ultimo->notas.paramByName("NUMERO_ORDEM_COMPRA").value().toInt(), 9441);
        // A tolerance is needed because sums such as 4.25 + 3.1 have no exact binary form; 1e-9 is
        // still far below the last decimal inserted.
        for (const Esperado& x : esperados)
            EXPECT_NEAR(e.Q_ItensOrdemCompra.fieldByName(QString::fromLatin1(x.campo)).asFloat(), x.valor, 1e-9) << x.campo;
        EXPECT_EQ(e.Q_ItensOrdemCompra.fieldByName("CODIGO_UNIDADE_MEDIDA").asString().toStdString(), "UN");
        return 0;
    });
    e.b_Historico_OCClick(e.b_Historico_OC);
    EXPECT_TRUE(mostrado);
    e.MainTable->cancel();
}

// Checks how the order item is picked and labelled, and which keys are passed on to the dialog.
TEST_P(RecepcaoProdutoDb, TheHistoryShowsTheOrderItemOfTheSelectedMaterialWithItsFormats)
{
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (9250, 'SAL GROSSO', 'KG')");
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) "
                        "VALUES (9250, %1, 9250)").arg(propria));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) "
                        "VALUES (%1, 2026, 9251)").arg(propria));
    // Only the first row matches both order and material. The second shares the order but has
    // another material, and the third has the material in another order, so dropping either
    // condition raises the record count above 1.
    for (const char* item : {"(9252, 2026, 9251, 9250, 10, 55.5)", "(9253, 2026, 9251, 9251, 1, 1)", "(9254, 2026, 9259, 9250, 3, 3)"})
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, "
                            "CODIGO_MATERIAL, QUANTIDADE, VALOR_TOTAL) VALUES %1")
                 .arg(QLatin1String(item)));
    TF_Nota_Entrada_Detalhe_Novo& e = altera(propria);
    ASSERT_FALSE(e.Q_Item_Entrada.isEmpty());
    bool mostrado = false;
    dialogs->answerDialog([&](QDialog& d) {
        mostrado = true;
        test::FakeHistoricoOrdemCompra* h = subDialogos.historicoOrdemCompra.ultimo;
        EXPECT_EQ(h->notas.paramByName("ANO_ORDEM_COMPRA").value().toInt(), 2026);
        EXPECT_EQ(h->notas.paramByName("NUMERO_ORDEM_COMPRA").value().toInt(), 9251);
        EXPECT_EQ(h->notas.paramByName("CODIGO_MATERIAL").value().toInt(), 9250);
        EXPECT_TRUE(h->notas.active());
        QWidget* material = d.findChild<QWidget*>(QStringLiteral("DBText3"));
        // The label is checked if the dialog has one; the same text is checked on the editor's
        // query further down in any case.
        if (material) {
            EXPECT_EQ(material->property("text").toString().toStdString(), "9250 - SAL GROSSO");
        }
        return 0;
    });
    e.b_Historico_OCClick(e.b_Historico_OC);
    EXPECT_TRUE(mostrado);
    // The query belongs to the editor, so it can still be read after the dialog has closed.
    EXPECT_EQ(e.Q_ItensOrdemCompra.recordCount(), 1);
    // Both texts are composed by the query or the editor: code and name for the material, year and
    // number for the order.
    EXPECT_EQ(e.Q_ItensOrdemCompra.fieldByName("CODIGO_DESCRICAO_MATERIAL").asString().toStdString(), "9250 - SAL GROSSO");
    EXPECT_EQ(e.Q_ItensOrdemCompra.fieldByName("ANO_NUMERO_ORDEM_COMPRA").asString().toStdString(), "2026/9251");
    // Money is shown with two decimals and quantities with four; the unit text is part of the
    // quantity's format itself.
    EXPECT_EQ(e.Q_ItensOrdemCompra.fieldByName("VALOR_TOTAL").displayFormat.toStdString(), "#,###,###,##0.00");
    EXPECT_EQ(e.Q_ItensOrdemCompra.fieldByName("QUANTIDADE").displayFormat.toStdString(), "#,###,###,##0.0000 UN");
    e.MainTable->cancel();
}

// The history dialog itself: the invoices that delivered the order and hold an item of its material,
// with the order item's quantity, unit, price and total, beside the editor's current order item.
TEST_P(RecepcaoProdutoDb, TheHistoryListsTheInvoicesThatReceivedTheOrderItem)
{
    // Replaces the fake for this test alone, and the scope must outlast the click below that
    // creates the dialog.
    framework::ScopedFormFactory<inbound::INota_Entrada_Detalhe_OC_Novo> real(inbound::criaNota_Entrada_Detalhe_OC_Novo);
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (9250, 'SAL GROSSO', 'KG')");
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, "
         "QUANTIDADE, QUANTIDADE_RECEBIDA, CODIGO_UNIDADE_MEDIDA, VALOR_UNITARIO, VALOR_TOTAL) "
         "VALUES (9252, 2026, 9251, 9250, 10, 4, 'KG', 5.55, 55.5)");
    // The same material in another order, 9259. Invoice 9258 delivers that one and must stay out
    // of the list.
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, "
         "QUANTIDADE, VALOR_TOTAL) VALUES (9253, 2026, 9259, 9250, 3, 3)");
    // each invoice: its number, the order it delivered, whether it has an item of the material
    struct Entrega {
        int numero, ordem;
        bool item;
    };
    // Seeded with the invoice from SetUp, so the loop reuses it for 9255 instead of inserting a
    // second invoice with that number.
    std::map<int, int> chaves{{9255, propria}};
    // 9255 and 9256 should be listed. 9257 delivered the order but has no item of the material,
    // and 9258 has the item but delivered another order, so each is missing one of the two
    // conditions.
    for (const Entrega& x : {Entrega{9255, 9251, true}, Entrega{9256, 9251, true}, Entrega{9257, 9251, false}, Entrega{9258, 9259, true}}) {
        if (!chaves.count(x.numero)) {
            test::Nota n;
            n.numero = x.numero;
            // A situation different from that of 9255, so the two listed rows prove that its
            // description is looked up per invoice.
            n.situacao = QStringLiteral("D");
            chaves[x.numero] = insereNota(n);
        }
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) "
                            "VALUES (%1, 2026, %2)").arg(chaves[x.numero]).arg(x.ordem));
        // The invoice number doubles as the item's key, which is unique here because each number
        // occurs once in the list.
        if (x.item)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) "
                                "VALUES (%1, %2, 9250)").arg(x.numero).arg(chaves[x.numero]));
    }
    TF_Nota_Entrada_Detalhe_Novo& e = altera(propria);
    bool mostrado = false;
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_OC_Novo"), [&](QDialog& d) {
        mostrado = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Notas de Entrada vinculadas ao Item da Ordem de Compra"));
        auto& h = dynamic_cast<inbound::TF_Nota_Entrada_Detalhe_OC_Novo&>(d);
        db::Query& notas = h.Q_Notas();
        QStringList linhas;
        for (notas.first(); !notas.eof(); notas.next())
            linhas << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                          .arg(notas.fieldByName("NOTA_ENTRADA").asString(), notas.fieldByName("SERIE").asString(),
                               notas.fieldByName("DESCRICAO_SITUACAO").asString(), notas.fieldByName("CODIGO_FORNECEDOR").asString(),
                               notas.fieldByName("QUANTIDADE").asString(), notas.fieldByName("CODIGO_UNIDADE_MEDIDA").asString(),
                               notas.fieldByName("VALOR_TOTAL").asString());
        // Both rows show 10 KG and 55.5, the order item's own figures; the invoice items were
        // inserted without quantity or value. The comparison also fixes the order of the rows.
        EXPECT_EQ(linhas, (QStringList{QString::fromUtf8("9255 1 ABERTA 101 10 KG 55.5"),
                                       QString::fromUtf8("9256 1 DIVERGÊNCIAS 101 10 KG 55.5")}));
        // Checks the grid apart from the query, so a grid not connected to the data would be
        // noticed.
        EXPECT_EQ(h.grdNotas->model()->rowCount(), 2);
        EXPECT_EQ(h.DBText3->text(), QStringLiteral("9250 - SAL GROSSO"));
        // Returns a marker text when the label is missing, so the comparison fails readably
        // instead of dereferencing a null pointer.
        const auto rotulo = [&d](const char* campo) {
            const auto* l = d.findChild<QLabel*>(QStringLiteral("DBText_") + QLatin1String(campo));
            return l ? l->text() : QStringLiteral("<sem rótulo>");
        };
        EXPECT_EQ(rotulo("ANO_NUMERO_ORDEM_COMPRA"), QStringLiteral("2026/9251"));
        // The balance is the ordered 10 less the received 4, shown with the quantity format's four
        // decimals.
        EXPECT_EQ(rotulo("QUANTIDADE_SALDO"), QStringLiteral("6,0000 UN"));
        return 0;
    });
    e.b_Historico_OCClick(e.b_Historico_OC);
    EXPECT_TRUE(mostrado);
    e.MainTable->cancel();
}

} // namespace

// Without an instantiation GoogleTest has no parameters to run the tests of this fixture with.
KAVRO_DB_TEST_SUITE(RecepcaoProdutoDb);
