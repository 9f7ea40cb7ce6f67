// The purchase-order link dialog opened from the invoice editor's button: the typed look-up, the save
// of the link with the items made from its order as one unit, "Novo", and the switch that turns the
// items off.
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "inbound/vinculos/OrdemCompraNota.h"
#include "inbound/vinculos/PesquisaOrdemCompra.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/StatementFaults.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_Entrada_Detalhe_Novo;
using inbound::TF_Nota_Entrada_Detalhe_Ordem_Novo;
using inbound::TF_Nota_Entrada_Novo;

namespace {

// Drives the link dialog by calling its handlers inside the invoice editor and judges the outcome
// by counting database rows. SetUp seeds three orders and one saved invoice, whose key is kept in
// chave. comDialogo opens the editor on that invoice, then the link dialog, and runs the test's
// lambda while both are shown; digita enters an order number there. After comDialogo returns,
// vinculos and itens count what was stored for chave. A lambda that does not end in a save cancels
// the dataset before closing, so that no unsaved row is left behind.
class OrdemCompraDialogo : public NotaEntradaDbTest {
protected:
    FakesFormularios subDialogos;
    // Declared after subDialogos, so it is constructed later and destroyed earlier: the real link
    // dialog is registered on top of whatever the fakes set up and is withdrawn before they are.
    framework::ScopedFormFactory<inbound::INota_Entrada_Detalhe_Ordem_Novo> real{inbound::criaNota_Entrada_Detalhe_Ordem_Novo};
    int chave = 0;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so it must be tested
        // here before the inserts below run.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (9500, 'REAL')");
        exec("INSERT INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO) VALUES (9500, 1, 'GERAL')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, CODIGO_FAMILIA, CODIGO_GRUPO, TIPO_MATERIAL)"
             " VALUES (9500, 'PARAFUSO', 'UN', 9500, 1, 'M')");
        // 9500 and 9502 belong to company 1 and 9501 to company 2. The look-up must therefore
        // refuse 9501, while 9502 serves as the competing link in the one-order-per-invoice test.
        ordem(9500, "OC-9500", 1);
        ordem(9501, "OC-9501", 2);
        ordem(9502, "OC-9502", 1);
        // The tests start with item generation on; the two that need it off set the column back to
        // 0 before they open the dialog.
        exec("UPDATE KAVRO.CONFIG_KAVRO SET GERAR_ITEM_ENTRADA = 1");
        chave = insereNota({.numero = 9500});
    }
    // Inserts an approved order of supplier 101 with two items of the same material. Their totals,
    // 3 x 10 = 30 and 2 x 5 = 10, add up to the 40 stored in the order's header, so the two must
    // be changed together.
    void ordem(int numero, const char* documento, int empresa)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA,"
                            " CODIGO_FORNECEDOR, DATA_EMISSAO, VALOR_TOTAL, CODIGO_INDICE, ENVIADA, APROVADO)"
                            " VALUES (2026, %1, '%2', %3, 101, '2026-03-01', 40, 9500, 1, 'S')")
                 .arg(numero)
                 .arg(QLatin1String(documento))
                 .arg(empresa));
        // Item keys derive from the order number: 9500 gives 95001 and 95002, 9501 gives 95011 and
        // 95012. Ten or more items per order would run into the next order's keys.
        int seq = numero * 10;
        for (const auto& [quantidade, unitario] : {std::pair{3, 10}, std::pair{2, 5}})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                                " CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO)"
                                " VALUES (%1, 2026, %2, 9500, %3, 0, %4, %5, 1)")
                     .arg(++seq)
                     .arg(numero)
                     .arg(quantidade)
                     .arg(unitario)
                     .arg(quantidade * unitario));
    }
    TF_Nota_Entrada_Detalhe_Novo& editor() { return *inbound::F_Nota_Entrada_Detalhe_Novo; }
    // The link dialog from the editor's button on the invoice; `noDialogo` acts on it while it is shown.
    void comDialogo(const std::function<void(TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Ordem_Novo&)>& noDialogo)
    {
        TF_Nota_Entrada_Novo& f = formMostrado();
        abreTudo(f);
        // A failed ASSERT leaves this helper but not the calling test, whose row counts still run
        // afterwards.
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
        // Each answer is registered before the click that opens its dialog, because the action has
        // to run while that click is still in progress. The outer answer meets the editor, and
        // registers the inner one by class name for the link dialog.
        dialogs->answerDialog([this, noDialogo](QDialog&) {
            TF_Nota_Entrada_Detalhe_Novo& e = editor();
            e.b_add_ordem->setEnabled(true);
            e.PageControl1->setTabVisible(e.PageControl1->indexOf(e.TabSheetItens), true);
            dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Ordem_Novo"), [&e, noDialogo](QDialog& d) {
                noDialogo(e, dynamic_cast<TF_Nota_Entrada_Detalhe_Ordem_Novo&>(d));
                return 0;
            });
            e.b_add_ordemClick(e.b_add_ordem);
            // The link dialog is finished by now. Closing the editor ends the outer dialog and
            // lets the B_AlteraClick below return to the test.
            e.close();
            return 0;
        });
        f.B_AlteraClick(f.B_Altera);
    }
    // Sets the field and then runs the edit's exit handler by hand, since writing to the dataset
    // moves no focus. The look-up and its messages come from that exit.
    static void digita(TF_Nota_Entrada_Detalhe_Ordem_Novo& d, const QString& texto)
    {
        d.MainTable->fieldByName(QStringLiteral("NUMERO_ORDEM")).setAsString(texto);
        d.DBEdit1Exit(d.DBEdit1);
    }
    // Reads the first column of the first row without an isEmpty test, which suits COUNT(*)
    // because it yields a row even when nothing matches.
    int conta(const QString& sql)
    {
        db::Query q(db());
        q.sql() << sql;
        q.open();
        return q.field(0).asInteger();
    }
    // Counts links to whichever order, so a link made outside the dialog is included.
    int vinculos() { return conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)); }
    int itens() { return conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)); }
};

// The refusals come first and the valid number last, all on the same row, which also shows that a
// refused number does not block a later good one.
TEST_P(OrdemCompraDialogo, TheTypedNumberIsCheckedAndASaveWithoutOneIsRefused)
{
    comDialogo([&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        // another company's order, and an empty edit, are refused and cleared
        for (const char* texto : {"OC-9501", ""}) {
            dialogs->clear();
            digita(d, QString::fromLatin1(texto));
            EXPECT_EQ(dialogs->texts(), QStringList{inbound::kMsgOrdemNaoCadastrada}) << texto;
            EXPECT_TRUE(d.MainTable->fieldByName(QStringLiteral("NUMERO_ORDEM")).isNull());
        }
        // Drops the message of the last refusal so that the comparison sees the save's message
        // alone.
        dialogs->clear();
        d.B_GravaClick(d.B_Grava);
        EXPECT_EQ(dialogs->texts(), QStringList{inbound::kMsgOrdemInvalida});
        EXPECT_TRUE(d.isVisible());
        // The blanks around the number must not defeat the look-up. The date and total shown are
        // those SetUp stored, 2026-03-01 and 40, in local format.
        digita(d, QStringLiteral(" OC-9500 "));
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("01/03/2026"));
        EXPECT_EQ(d.Edit4->text(), QStringLiteral("40,00"));
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA")).asInteger(), 9500);
        // The valid number is still unsaved here; cancel discards it, and the count of 0 below
        // confirms that looking an order up stores nothing.
        d.MainTable->cancel();
        d.close();
    });
    EXPECT_EQ(vinculos(), 0);
}

// Both order items hold material 9500, so the two invoice items also show that equal materials are
// not merged. The editor's product total is 30 + 10 = 40, read while the editor is still open.
TEST_P(OrdemCompraDialogo, GravaWritesTheLinkAndItsItemsAndReopensTheItemList)
{
    comDialogo([&](TF_Nota_Entrada_Detalhe_Novo& e, TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        digita(d, QStringLiteral("OC-9500"));
        d.B_GravaClick(d.B_Grava);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(e.Q_Item_Entrada.recordCount(), 2);
        EXPECT_DOUBLE_EQ(e.MainTable->fieldByName(QStringLiteral("TOTAL_PRODUTOS")).asFloat(), 40);
    });
    EXPECT_EQ(vinculos(), 1);
    EXPECT_EQ(itens(), 2);
}

// The competing link is inserted after the number was looked up, so the refusal has to come from
// the save itself.
TEST_P(OrdemCompraDialogo, ARefusedLinkGeneratesNothingAndTheDialogStaysOnIt)
{
    comDialogo([&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        digita(d, QStringLiteral("OC-9500"));
        // meanwhile another order was linked: one order per invoice
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                            " VALUES (%1, 2026, 9502)")
                 .arg(chave));
        dialogs->clear();
        EXPECT_THROW(d.B_GravaClick(d.B_Grava), Abort);
        EXPECT_EQ(dialogs->texts(), QStringList{inbound::kMsgVariasOrdensCompra});
        EXPECT_EQ(itens(), 0);
        // The typed number and the edit state survive the refusal, so the user can correct the row
        // instead of entering it again.
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("NUMERO_ORDEM")).asString().trimmed(), QStringLiteral("OC-9500"));
        EXPECT_TRUE(d.MainTable->editing());
        d.MainTable->cancel();
        d.close();
    });
    EXPECT_EQ(vinculos(), 1);   // the other order only
    EXPECT_EQ(itens(), 0);
}

// Repeats the save on the same typed row with the fault moved one statement further each pass. The
// loop ends when a save succeeds or when the fault falls after the commit. In both cases link and
// items exist, which the final counts rely on.
TEST_P(OrdemCompraDialogo, AStatementFailingAnywhereInTheUnitWritesNeitherLinkNorItems)
{
    comDialogo([&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        digita(d, QStringLiteral("OC-9500"));
        int falhas = 0;
        for (int n = 1; n < 80; ++n) {
            // The inner block that follows lifts the fault before the checks, whose own queries
            // would otherwise run under it.
            bool falhou = false;
            {
                db::ScopedStatementFault falha(db(), n);
                try {
                    d.B_GravaClick(d.B_Grava);
                } catch (...) {
                    falhou = true;
                    // Ties the exception to the injected fault; an error with another cause would
                    // otherwise pass for an expected failure.
                    EXPECT_TRUE(falha.fired()) << n;
                }
            }
            if (!falhou)
                break;
            // A transaction left open would hide a missing rollback and would make the next pass
            // start nested.
            EXPECT_EQ(db().transactionDepth(), 0) << n;
            // a failure after the unit committed (the item list, the totals) finds both written
            if (vinculos() == 1) {
                EXPECT_EQ(itens(), 2) << n;
                break;
            }
            ++falhas;
            EXPECT_EQ(itens(), 0) << n;
            EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("NUMERO_ORDEM")).asString().trimmed(), QStringLiteral("OC-9500")) << n;
        }
        // Guards against an empty proof: at least three failures must have struck before the
        // commit for the loop to mean anything.
        EXPECT_GT(falhas, 2);
        // A successful save may have closed the dialog already, while a failure after the commit
        // can leave it open.
        if (d.isVisible()) {
            d.MainTable->cancel();
            d.close();
        }
    });
    EXPECT_EQ(vinculos(), 1);
    EXPECT_EQ(itens(), 2);
}

// Novo stores the current link and leaves the dialog on a fresh row. The emptied date and the
// Insert state show that row is new; cancelling it keeps the link count at 1.
TEST_P(OrdemCompraDialogo, NovoSavesGeneratesReloadsAndInsertsTheNextRow)
{
    comDialogo([&](TF_Nota_Entrada_Detalhe_Novo& e, TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        digita(d, QStringLiteral("OC-9500"));
        d.B_NovoClick(d.B_Novo);
        EXPECT_EQ(e.Q_Item_Entrada.recordCount(), 2);
        EXPECT_EQ(d.MainTable->state(), db::DatasetState::Insert);
        EXPECT_TRUE(d.Edit1->text().isEmpty());
        EXPECT_DOUBLE_EQ(e.MainTable->fieldByName(QStringLiteral("TOTAL_PRODUTOS")).asFloat(), 40);
        d.MainTable->cancel();
        d.close();
    });
    EXPECT_EQ(vinculos(), 1);
    EXPECT_EQ(itens(), 2);
}

TEST_P(OrdemCompraDialogo, WithTheSwitchOffNothingIsGeneratedAndTheCloseOffersToSave)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET GERAR_ITEM_ENTRADA = 0");
    comDialogo([&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        digita(d, QStringLiteral("OC-9500"));
        dialogs->clear();
        // The answer is queued before the click because the question is asked inside B_GravaClick.
        // The Yes leads to the stored link counted below.
        dialogs->answer(ui::Button::Yes);
        d.B_GravaClick(d.B_Grava);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Dados alterados. Deseja gravar o registro?")});
    });
    EXPECT_EQ(vinculos(), 1);
    EXPECT_EQ(itens(), 0);
}

// With generation off, Novo still moves on to a new row, and the invoice ends with one link and no
// items.
TEST_P(OrdemCompraDialogo, WithTheSwitchOffNovoSavesTheLinkOnly)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET GERAR_ITEM_ENTRADA = 0");
    comDialogo([&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Ordem_Novo& d) {
        digita(d, QStringLiteral("OC-9500"));
        d.B_NovoClick(d.B_Novo);
        EXPECT_EQ(d.MainTable->state(), db::DatasetState::Insert);
        d.MainTable->cancel();
        d.close();
    });
    EXPECT_EQ(vinculos(), 1);
    EXPECT_EQ(itens(), 0);
}

} // namespace

// GoogleTest runs a TEST_P body only for the parameters its suite is instantiated with, so the
// tests above depend on this line.
KAVRO_DB_TEST_SUITE(OrdemCompraDialogo);
