// The invoice editor's taxes tab on screen: "Processar" and the posts that regenerate the automatic
// lines, the CFOP exit with its refusals, the add and delete of the main-tax grid and its buttons.
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// The control's own enabled state, as the editor left it.
bool habilitadoImpostosTeste(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

// Each test starts from the operations, tax, material and observation that SetUp inserts, opens
// the editor through naTela and compares the screen with the stored lines read by linhasNota.
class EditorImpostos : public NotaEntradaDbTest {
protected:
    // Holds the fake sub-dialogs and the register of calls made to them; a test must set a
    // configura before the editor opens that dialog.
    FakesFormularios subDialogos;

    void SetUp() override
    {
        // The base comes first because it prepares the database used by exec. A skip raised there
        // leaves the base's SetUp alone, so this one has to test for it and return, or it would
        // insert without a database.
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        // CFOPs 1102, 2102 and 3102 differ in TIPO_NATUREZA (DE, FE, EI), which is what the exit
        // judges. The observation is tied to CFOP 2102, tax 1 and taxation 1; a test that wants it
        // must use those three.
        const char* const linhas[] = {
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
            " VALUES (1102, 'COMPRA DENTRO DO ESTADO', 'DE', 'E')",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
            " VALUES (2102, 'COMPRA DE OUTRO ESTADO', 'FE', 'E')",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
            " VALUES (3102, 'COMPRA DO EXTERIOR', 'EI', 'E')",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, BASE_CALCULO_CUMULATIVA)"
            " VALUES (21, 'INSS', 0, 1)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 21)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (10, 'CARNE BOVINA', 'KG')",
            "INSERT INTO KAVRO_MAT.OBSERVACAO_IMPOSTO (ID_OBSERVACAO_IMPOSTO, SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO,"
            " CODIGO_TIPO_TRIBUTACAO, OBSERVACAO) VALUES (1, 2102, 1, 1, 'ICMS DE OUTRO ESTADO')",
        };
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));
    }
    // An invoice of company 1 (SP) from supplier 101 (MS) with one taxed item of CFOP 2102.
    int notaComItem()
    {
        // The amounts agree with each other: 12 percent of 500 is 60, the credit expected later on
        // the automatic line.
        const int chave = insereNota({.numero = 9260});
        exec(QString("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                     " QUANTIDADE_UND, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS)"
                     " VALUES (9262, %1, 10, 1, 500, 2102, 500, 12, 60)")
                 .arg(chave));
        return chave;
    }
    // Runs acao while the editor of the given invoice is on screen. The checks sit inside acao, so
    // a failing ASSERT there ends acao but not the test.
    void naTela(int chave, const std::function<void(TF_Nota_Entrada_Detalhe_Novo&)>& acao)
    {
        inbound::TF_Nota_Entrada_Novo& f = formMostrado();
        abreTudo(f);
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
        // Without this flag an editor that did not open would let the test pass, since none of the
        // checks in acao would have run.
        bool mostrou = false;
        // Answers by the form's name, so another dialog does not receive acao. The lambda captures
        // locals by reference and therefore has to run before naTela returns, which it does inside
        // B_AlteraClick.
        dialogs->answerDialog("F_Nota_Entrada_Detalhe_Novo", [&](QDialog&) {
            mostrou = true;
            acao(*inbound::F_Nota_Entrada_Detalhe_Novo);
            return 0;
        });
        f.B_AlteraClick(f.B_Altera);
        EXPECT_TRUE(mostrou);
    }
    // Reads the stored lines with a query of its own, not the editor's grid, so changes still
    // cached in a dataset do not show. A line reads tax|CFOP|credit|origin, as in 1|2102|60|A, and
    // automatic lines (A) sort before manual ones (M).
    QStringList linhasNota(int chave)
    {
        db::Query q(db());
        q.sql() << QString("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, IMPOSTO_CREDITADO, ORIGEM"
                           "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                           " ORDER BY ORIGEM, CODIGO_TIPO_IMPOSTO")
                       .arg(chave);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << QString("%1|%2|%3|%4").arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString());
        return out;
    }
    static void abreAbaImpostos(TF_Nota_Entrada_Detalhe_Novo& e)
    {
        e.PageControl1->setTabVisible(e.PageControl1->indexOf(e.TabSheetImpostos), true);
        e.PageControl1->setCurrentWidget(e.TabSheetImpostos);
        e.PageControl1Change(e.PageControl1);
    }
};

} // namespace

// Processing may be repeated at will: automatic lines are replaced and not added to, while lines
// of origin M stay, both the one inserted beforehand and the one posted during the test.
TEST_P(EditorImpostos, ProcessKeepsManualLinesAndAPostedOtherTaxLeavesOneSetOfAutomaticLines)
{
    const int chave = notaComItem();
    // A manual line of tax 2, with a credit of 1 that no calculation on the item gives, so its
    // survival is easy to recognise.
    exec(QString("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
                 " CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, IMPOSTO_CREDITADO, ORIGEM)"
                 " VALUES (9270, %1, 2, 3, 2102, 10, 1, 'M')")
             .arg(chave));
    // The fake fills the new line with tax 21 and a credit of 11, the values looked for at the
    // end.
    subDialogos.outraTributacao.configura = [](FakeOutraTributacao& f) {
        f.padrao.valores = {{"CODIGO_TIPO_IMPOSTO", 21}, {"BASE_CALCULO", 100}, {"IMPOSTO_CREDITADO", 11}};
    };
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.Edit1->setEditText(QStringLiteral("2102"));
        e.b_gera_tributacaoClick(e.b_gera_tributacao);
        // The state after the first processing is the yardstick: the automatic line from the item,
        // 60, beside the manual one. The second processing must give the same list, with no second
        // line of tax 1.
        const QStringList uma = linhasNota(chave);
        EXPECT_EQ(uma, (QStringList{"1|2102|60|A", "2|2102|1|M"}));
        e.b_gera_tributacaoClick(e.b_gera_tributacao);
        EXPECT_EQ(linhasNota(chave), uma);
        EXPECT_EQ(e.Label32->text(), "COMPRA DE OUTRO ESTADO");

        // an other-tax line posted regenerates once, then its own row is written as typed by hand
        e.b_add_tributacao->setEnabled(true);
        e.b_add_tributacaoClick(e.b_add_tributacao);
        // The added line is still cached in its dataset, so the table looks as before, although
        // the post has regenerated the automatic lines.
        EXPECT_EQ(linhasNota(chave), uma);
        // Sends the cached line to the table. The processing after it must then leave it alone,
        // because it was stored with origin M.
        e.Q_Outra_Tributacao.applyUpdates();
        e.Q_Outra_Tributacao.commitUpdates();
        e.b_gera_tributacaoClick(e.b_gera_tributacao);
        EXPECT_EQ(linhasNota(chave), (QStringList{"1|2102|60|A", "2|2102|1|M", "21|2102|11|M"}));
    });
}

// Company and supplier are in different states, so of the three registered CFOPs only 2102 fits.
// For the others the outcome depends on the tab shown at the exit and on the kind of refusal.
TEST_P(EditorImpostos, CfopExitRefusesInOrderAndActivatesTheTaxesTabForAnotherState)
{
    const int chave = notaComItem();
    // A message, an abort and a change of tab are separate outcomes, so each has its own field: an
    // unknown CFOP may give the message without aborting.
    struct Caso {
        const char* cfop;
        bool naAbaImpostos;   // the CFOP can take the focus
        QString mensagem;     // empty: accepted
        bool aborta;
        bool abaImpostosNoFim;
        const char* nome;
    };
    const QString fora = QStringLiteral("Não pode utilizar esta CFOP, pois não é Fora do Estado!");
    const QString inexistente = QStringLiteral("CFOP inexistente !");
    // 1102 starts on another tab, yet the refusal brings up the taxes tab and aborts. 9999 does
    // not switch tabs: on the taxes tab it aborts, elsewhere it gives the message, stays where it
    // was and clears the name.
    const Caso casos[] = {
        {"2102", false, {}, false, false, "COMPRA DE OUTRO ESTADO"},
        {"1102", false, fora, true, true, ""},
        {"3102", true, fora, true, true, ""},
        {"9999", true, inexistente, true, true, ""},
        // a CFOP that cannot take the focus: the exit goes on
        {"9999", false, inexistente, false, false, ""},
    };
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(testing::Message() << c.cfop << " " << c.naAbaImpostos);
            {
                // The tab is placed without its change signal, so the change handler does not run
                // as part of the preparation. The inner block ends the silence before the exit,
                // whose own tab change is under test.
                const QSignalBlocker semTroca(e.PageControl1);
                e.PageControl1->setCurrentWidget(c.naAbaImpostos ? e.TabSheetImpostos : e.TabSheetConferencia);
            }
            // The cases share one editor, so the flag and the name are reset each time. ANTERIOR
            // is a marker: finding it afterwards proves that the exit ended before writing the
            // name.
            e.encontrouDivergencia = false;
            e.Label32->setText(QStringLiteral("ANTERIOR"));
            e.Edit1->setEditText(QString::fromLatin1(c.cfop));
            // Messages pile up over the cases, so the count before the exit is kept and compared
            // with the count after it.
            const size_t antes = dialogs->shown().size();
            if (c.aborta)
                EXPECT_THROW(e.Edit1Exit(e.Edit1), Abort);
            else
                EXPECT_NO_THROW(e.Edit1Exit(e.Edit1));
            if (c.mensagem.isEmpty()) {
                EXPECT_EQ(dialogs->shown().size(), antes);
                EXPECT_FALSE(e.encontrouDivergencia);
            } else {
                // Exactly one new message, checked with ASSERT because the next line reads the
                // last element.
                ASSERT_EQ(dialogs->shown().size(), antes + 1);
                EXPECT_EQ(dialogs->shown().back().text, c.mensagem);
                EXPECT_TRUE(e.encontrouDivergencia);
            }
            // a refusal that takes the focus ends the exit before the name
            EXPECT_EQ(e.Label32->text(), c.aborta ? QStringLiteral("ANTERIOR") : QString::fromLatin1(c.nome));
            EXPECT_EQ(e.PageControl1->currentWidget() == e.TabSheetImpostos, c.abaImpostosNoFim);
            // A refused CFOP does not turn off processing; the loop below shows what does.
            EXPECT_TRUE(habilitadoImpostosTeste(e.b_gera_tributacao));
        }
        // An empty text and 0 both count as no CFOP. Whether the exit also aborts is left open;
        // the check is on the button.
        for (const char* vazio : {"", "0"}) {
            e.Edit1->setEditText(QString::fromLatin1(vazio));
            try {
                e.Edit1Exit(e.Edit1);
            } catch (const Abort&) {
            }
            EXPECT_FALSE(habilitadoImpostosTeste(e.b_gera_tributacao)) << vazio;
        }
    });
}

// Covers the main-tax grid by hand: delete with nothing to delete, add without a CFOP, and an
// accepted add whose remaining columns are filled by the editor.
TEST_P(EditorImpostos, MainTaxAddTakesTheObservationAndDeleteWithoutLinesWarns)
{
    // An invoice without items, so the grid starts with no lines.
    const int chave = insereNota({.numero = 9261});
    // Tax 1 and taxation 1, together with CFOP 2102, match the observation inserted in SetUp;
    // another pair would leave no text to find.
    subDialogos.tributacao.configura = [](FakeTributacao& f) {
        f.tipoImposto = 1;
        f.tipoTributacao = 1;
        f.padrao.valores = {{"CODIGO_TIPO_IMPOSTO", 1}, {"CODIGO_TIPO_TRIBUTACAO", 1}, {"BASE_CALCULO", 100}};
    };
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // no lines: the delete warns
        e.b_exclui_tributacao->setEnabled(true);
        e.b_exclui_tributacaoClick(e.b_exclui_tributacao);
        // Stops here if nothing was shown, since back() on an empty list is undefined.
        ASSERT_FALSE(dialogs->shown().empty());
        EXPECT_EQ(dialogs->shown().back().text, "Não existe Tributação gerada para ser removida!");
        EXPECT_EQ(dialogs->shown().back().caption, ".:: Advertência ::.");
        EXPECT_EQ(dialogs->shown().back().kind, ui::MessageKind::Warning);

        // the add needs a CFOP
        e.b_adiciona_tributacao->setEnabled(true);
        e.Edit1->setEditText(QString());
        e.b_adiciona_tributacaoClick(e.b_adiciona_tributacao);
        EXPECT_EQ(dialogs->shown().back().text, "Informe a Natureza de Operação!");
        // The register has no opening of the sub-dialog, so the refusal came before it and not
        // after the user had filled it in.
        EXPECT_FALSE(subDialogos.registro->chamadas.contains("TF_Nota_Entrada_Detalhe_Tributacao_Novo.NovoRegistro(Q_Grid_Tributacao)"));

        e.Edit1->setEditText(QStringLiteral("2102"));
        // The CFOP's exit is not run in this test, so the name it would have written is put in by
        // hand.
        e.Label32->setText(QStringLiteral("COMPRA DE OUTRO ESTADO"));
        {
            // Moves off the taxes tab without the change signal, so the add starts from another
            // tab and its handler has not run.
            const QSignalBlocker semTroca(e.PageControl1);
            e.PageControl1->setCurrentWidget(e.TabSheetConferencia);
        }
        e.b_adiciona_tributacaoClick(e.b_adiciona_tributacao);
        EXPECT_TRUE(subDialogos.registro->chamadas.contains("TF_Nota_Entrada_Detalhe_Tributacao_Novo.NovoRegistro(Q_Grid_Tributacao)"));
        // The fields below are read from the current row, so there has to be one.
        ASSERT_FALSE(e.Q_Grid_Tributacao.isEmpty());
        // None of the four values checked from here on was given to the fake: the observation
        // comes from the table, the CFOP from Edit1, and M marks the line as entered by hand.
        EXPECT_EQ(e.Q_Grid_Tributacao.fieldByName("OBSERVACOES").asString(), "ICMS DE OUTRO ESTADO");
        EXPECT_EQ(e.Q_Grid_Tributacao.fieldByName("ORIGEM").asString(), "M");
        EXPECT_EQ(e.Q_Grid_Tributacao.fieldByName("CODIGO_NATUREZA_OPERACAO").asFloat(), 2102);
        EXPECT_EQ(e.Q_Grid_Tributacao.fieldByName("TRIBUTACAO").asString(), "Tributado");
    });
}

// The same generated line is looked at twice, and the visibility of the items tab is the one thing
// changed between the two looks.
TEST_P(EditorImpostos, MainGridButtonsFollowTheItemsTab)
{
    const int chave = notaComItem();
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.Edit1->setEditText(QStringLiteral("2102"));
        e.b_gera_tributacaoClick(e.b_gera_tributacao);
        ASSERT_FALSE(e.Q_Grid_Tributacao.isEmpty());
        const int itens = e.PageControl1->indexOf(e.TabSheetItens);
        e.PageControl1->setTabVisible(itens, true);
        // Called directly so the buttons are worked out again; changing a tab's visibility is not
        // a change of data.
        e.ds_grid_tributacaoDataChange();
        // The helper looks at the button's own flag, because isEnabled is also false for a widget
        // whose parent is disabled. The menu entry is an action with no parent widget to inherit
        // from, so isEnabled serves.
        EXPECT_FALSE(habilitadoImpostosTeste(e.b_exclui_tributacao));   // a generated line is only regenerated
        EXPECT_FALSE(e.MenuItem11->isEnabled());
        // With the items tab hidden, the generated line may be deleted like any other.
        e.PageControl1->setTabVisible(itens, false);
        e.ds_grid_tributacaoDataChange();
        EXPECT_TRUE(habilitadoImpostosTeste(e.b_exclui_tributacao));
        EXPECT_TRUE(e.MenuItem11->isEnabled());
    });
}

// GoogleTest applies an instantiation to the whole suite, so the tests defined below it are
// covered too and need no second one.
KAVRO_DB_TEST_SUITE(EditorImpostos);

// Typing in the search box moves the item grid at once; a text that is not a number raises a
// message and leaves the grid on its row.
TEST_P(EditorImpostos, ItemSearchMovesTheGridByCodeAndKeepsItOnANonNumericCode)
{
    const int chave = notaComItem();
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (12, 'SAL GROSSO', 'KG')");
    exec(QString("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
                 " VALOR_TOTAL) VALUES (9263, %1, 12, 1, 5)")
             .arg(chave));
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.Q_Item_Entrada.recordCount(), 2);
        // Starts on material 10, so that arriving at 12 is a real move and not the row it was
        // already on.
        e.Q_Item_Entrada.first();
        ASSERT_EQ(e.Q_Item_Entrada.fieldByName("CODIGO_MATERIAL").asFloat(), 10);
        // the field combo takes no keys
        e.cbCampoPesq->setCurrentIndex(0);
        // Qt's own combo box would go to the next entry on this key. The text still reading Código
        // shows that the key was swallowed, and the searches below depend on that choice.
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(e.cbCampoPesq, &tecla);
        EXPECT_EQ(e.cbCampoPesq->currentText(), QStringLiteral("Código"));

        // setText emits textChanged, so the search runs inside this call with no key or button.
        e.edtPesq->setText(QStringLiteral("12"));
        EXPECT_EQ(e.Q_Item_Entrada.fieldByName("CODIGO_MATERIAL").asFloat(), 12);
        const size_t antes = dialogs->shown().size();
        e.edtPesq->setText(QStringLiteral("abc"));
        ASSERT_EQ(dialogs->shown().size(), antes + 1);
        EXPECT_EQ(dialogs->shown().back().text, QStringLiteral("O valor inserido não é válido. Por favor, insira um número ou escolha a "
                                                               "opção \"DESCRIÇÃO\" no campo de Pesquisa"));
        // Still 12, the row found by the previous search.
        EXPECT_EQ(e.Q_Item_Entrada.fieldByName("CODIGO_MATERIAL").asFloat(), 12);
    });
}

// The button is pressed twice on the same editor with a different cost-system date: first refused
// without side effects, then confirmed and carried out.
TEST_P(EditorImpostos, ApportionmentTableIsRefusedBeforeTheCostDateAndAppliedAfterTheQuestion)
{
    // The entry lies ten days back, between the two cost-system dates tried below: today, which
    // refuses it, and thirty days ago, which accepts it.
    const int chave = insereNota({.numero = 9264, .diasEntrada = 10});
    exec(QString("UPDATE KAVRO_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 90 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
    exec("INSERT INTO KAVRO_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (9265, 'DOIS SETORES')");
    // The percentages act as weights and need not add up to 100: 2 and 1 split the total of 90
    // into 90 * 2 / 3 = 60 and 90 * 1 / 3 = 30.
    exec("INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO, PERCENTUAL)"
         " VALUES (9266, 9265, 10, 2)");
    exec("INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO, PERCENTUAL)"
         " VALUES (9267, 9265, 20, 1)");
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.Edit2->setText(QStringLiteral("9265"));
        // The exit looks up the table's name, which the question further down repeats.
        e.Edit2Exit(e.Edit2);
        EXPECT_EQ(e.Label39->text(), "DOIS SETORES");

        // a cost-system date after the entry date: refused, nothing saved
        db::Query custo(db());
        custo.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET DATA_SISTEMA_CUSTO_NE = :D";
        custo.paramByName("D").setAsDate(hoje());
        custo.execSql();
        // An edit left pending on purpose: whether it reaches the database tells if the button
        // saved the invoice.
        e.MainTable->edit();
        e.MainTable->fieldByName("OBSERVACOES").setAsString(QStringLiteral("DIGITADA"));
        EXPECT_THROW(e.SpeedButton3Click(e.SpeedButton3), Abort);
        EXPECT_EQ(dialogs->shown().back().text, "Data de Entrada menor que a Data do Sistema de Custo!!!");
        // A separate query on the table, since the editor's dataset would show the typed text
        // whether saved or not. NULL here means the refusal came before the save.
        db::Query observacao(db());
        observacao.sql() << QString("SELECT OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave);
        observacao.open();
        EXPECT_TRUE(observacao.field(0).isNull());

        // Yes: the invoice saved, the table's split written and the distribution read again
        custo.paramByName("D").setAsDate(hoje().addDays(-30));
        custo.execSql();
        // The answer is queued before the click because the question is asked within it.
        dialogs->answer(ui::Button::Yes);
        e.SpeedButton3Click(e.SpeedButton3);
        EXPECT_EQ(dialogs->shown().back().text, "Deseja incluir a Distribuição Financeira com base na Tabela DOIS SETORES?");
        // Reopened to fetch the row again; the open query would go on returning the earlier NULL.
        observacao.close();
        observacao.open();
        EXPECT_EQ(observacao.field(0).asString(), "DIGITADA");
        QStringList distribuicao;
        // The test does not reopen this dataset, so finding the new rows shows that the button
        // did.
        for (e.Q_DistribuicaoCusto.first(); !e.Q_DistribuicaoCusto.eof(); e.Q_DistribuicaoCusto.next())
            distribuicao << e.Q_DistribuicaoCusto.fieldByName("CODIGO_OBJETO_CUSTO").asString() + "|" +
                                e.Q_DistribuicaoCusto.fieldByName("VALOR").asString();
        EXPECT_EQ(distribuicao, (QStringList{"10|60", "20|30"}));
    });
}
