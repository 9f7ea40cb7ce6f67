// The item editor's "Importação" (radio groups, additions and their dialog), "IVA" exits and
// "Previdência" (retention switch, release box, totals, the processes form) on both databases,
// headless. The item is read by the invoice editor's own item query; its rules come through the
// context.
#include "EditorItemTestSupport.h"

#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editoritem/ControlesRegrasItem.h"
#include "inbound/editoritem/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "inbound/itens/ItensNotaEntrada.h"
#include "inbound/itens/GravacaoItemEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/UpdateSQL.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Drives the item form without its dialog being run: SetUp stores one invoice and item 901, opens
// both as datasets, hands them to the form through the context and leaves the item in edit. Tests
// then write fields, call the form's handlers directly and look at the fields, the widgets and the
// scripted dialogs. Handlers with an enter and exit pair must be called in that order around the
// change. The tests share the form and datasets within one run, so each section sets again the
// values it depends on.
class ItemEditorImportacaoDb : public kavro::test::EditorItemDbTest {
protected:
    int antesDeGravarItem = 0;   // the item dataset's own before-post, which the pre-save leaves in place

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // After a skip there is no world to build on, and the gtest macro in the base has left
        // only its own function.
        if (IsSkipped())
            return;
        // Made only when the base SetUp left none, so a queue that is already there is kept.
        if (!dialogs)
            dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
        // There are two processes, one of company 1 with suspension 11 and one of company 3 with
        // suspension 33; the second is there to be left out of the search. Setting SITUACAO to 'A'
        // for the suppliers lets a test make a single one inactive later.
        const char* const mundo[] = {
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (9701, 'SERVICO DE LIMPEZA')",
            "UPDATE KAVRO_MAT.FORNECEDOR SET SITUACAO = 'A'",
            "INSERT INTO KAVRO_FIS.REINF_TABELA_CODIGO (TABELA, CODIGO, DESCRICAO) VALUES ('INDICATIVO_SUSPENSAO', 1, 'LIMINAR')",
            "INSERT INTO KAVRO_FIS.REINF_PROCESSO (ID_REINF_PROCESSO, NUMERO_PROCESSO, CODIGO_TIPO_PROCESSO, CODIGO_EMPRESA) VALUES (1, '00000011202640300001', 2, 1)",
            "INSERT INTO KAVRO_FIS.REINF_PROCESSO (ID_REINF_PROCESSO, NUMERO_PROCESSO, CODIGO_TIPO_PROCESSO, CODIGO_EMPRESA) VALUES (3, '00000033202640300001', 1, 3)",
            "INSERT INTO KAVRO_FIS.REINF_PROCESSO_SUSPENSAO (ID_REINF_PROCESSO_SUSPENSAO, ID_REINF_PROCESSO, CODIGO_SUSPENSAO, CODIGO_INDICATIVO_SUSPENSAO) VALUES (11, 1, '1', 1)",
            "INSERT INTO KAVRO_FIS.REINF_PROCESSO_SUSPENSAO (ID_REINF_PROCESSO_SUSPENSAO, ID_REINF_PROCESSO, CODIGO_SUSPENSAO, CODIGO_INDICATIVO_SUSPENSAO) VALUES (33, 3, '3', 1)",
        };
        for (const char* l : mundo)
            exec(QString::fromUtf8(l));
        // The invoice comes first because the item insert needs its key.
        chaveNota = insereNota({});
        // The amounts are chosen for the retention tests: 1000 + 50 of expenses - 30 of discount
        // gives a proposed base of 1020, and the rate of 11 gives 110 on a base of 1000.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO,"
                            " VALOR_MERCADORIA, VALOR_TOTAL, VALOR_UNITARIO, DESPESAS_ACESSORIAS, DESCONTO_NOTA, PREV_ALIQUOTA)"
                            " VALUES (901, %1, 9701, 5, 1000, 1000, 1000, 50, 30, 11)")
                 .arg(chaveNota));
        nota.sql() << QStringLiteral("SELECT * FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chaveNota);
        // With cached updates, a test can set the invoice to 'F' in memory without writing the
        // row.
        nota.setCachedUpdates(true);
        nota.open();
        montaItensNotaEntrada(item, updItem);
        // The item query is filtered by the invoice, so its parameter has to be set before open().
        item.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chaveNota);
        item.open();
        // Set so that tests can see whether the form puts this handler back after running its own
        // pre-save.
        item.beforePost = [this](db::Query&) { ++antesDeGravarItem; };
        // The context is shared and outlives a test, so it is emptied before the new pointers go
        // in. They point at members of this fixture and own nothing; they are set before the form
        // is built.
        contextoEditorNota() = {};
        contextoEditorNota().Q_Nota_Entrada = &nota;
        contextoEditorNota().Q_Item_Entrada = &item;
        // Puts the test's own pre-save rules in place: a text in recusaItem makes them refuse, and
        // regrasItem counts their runs.
        regrasPreGravacaoDeTeste();
        form = std::make_unique<TF_Nota_Entrada_Detalhe_Item_Novo>();
        // The form's controls must exist before the dataset is attached to them.
        form->ensureCreated();
        form->setMainTable(&item);
        // Left in edit so that tests can write fields at once.
        item.edit();
    }
    // Looks a widget up by object name and type. It gives null when either does not match, and
    // most callers use the result unchecked, so a renamed control ends in a crash and not in a
    // failed expectation.
    template <class T = QWidget>
    T* w(const char* nome) { return form->findChild<T*>(QString::fromLatin1(nome)); }
    double n(const char* campo) { return item.fieldByName(QString::fromLatin1(campo)).asFloat(); }
};

// The same button is pressed twice, once with the item rules refusing and once with them passing,
// because an addition needs a stored item to hang on.
TEST_P(ItemEditorImportacaoDb, AdditionsOpenAfterTheItemIsStoredAndWarnInOrder)
{
    // the invoice editor's rules refuse: no dialog
    recusaItem = QStringLiteral("Informe o almoxarifado!");
    // aborta tells whether the call was stopped by an abort. The refusal must come before the
    // dialog, which the empty list of run dialogs confirms.
    EXPECT_TRUE(aborta([&] { form->SpeedButton12Click(nullptr); }));
    EXPECT_TRUE(dialogs->dialogsRun().empty());
    // The refused path has to restore the handler as well; otherwise the next post of the item
    // would go without it.
    EXPECT_TRUE(static_cast<bool>(item.beforePost));
    EXPECT_TRUE(item.editing());

    recusaItem.clear();
    // Drops the texts of the refused attempt, so that avisos holds just what the dialog itself
    // says.
    dialogs->clear();
    QStringList avisos;
    dialogs->answerDialog<TF_NotaEntradaDetalheItemAdicao_Novo>([&](TF_NotaEntradaDetalheItemAdicao_Novo& d) {
        db::Query& a = *d.MainTable;
        // The new row already has its key and its link to item 901 when the dialog opens.
        EXPECT_GT(a.fieldByName(QStringLiteral("ID_ITEM_ENTRADA_ADICAO")).asFloat(), 0);
        EXPECT_EQ(a.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asInteger(), 901);
        // Nothing is filled in yet, and this save stops at the missing number. With the number
        // given, the next one stops at the manufacturer, so the checks report one fault at a time
        // and in this order.
        EXPECT_TRUE(aborta([&] { d.B_GravaClick(&d); }));
        a.fieldByName(QStringLiteral("NUMERO_ADICAO")).setAsString(QStringLiteral("1"));
        EXPECT_TRUE(aborta([&] { d.B_GravaClick(&d); }));
        // a manufacturer not found clears both fields
        a.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsString(QStringLiteral("99999"));
        // A leftover value is planted so that the clearing can be seen; an already empty field
        // would prove nothing.
        a.fieldByName(QStringLiteral("CODIGO_FABRICANTE")).setAsFloat(7);
        d.DBEdtCodFabricanteExit(&d);
        EXPECT_TRUE(a.fieldByName(QStringLiteral("CODIGO_FABRICANTE")).isNull());
        EXPECT_TRUE(a.fieldByName(QStringLiteral("RAZAO_SOCIAL_FABRICANTE")).isNull());
        // Supplier 102 is known, and the exit turns it into manufacturer 1002, the value found in
        // the table below.
        a.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsString(QStringLiteral("102"));
        d.DBEdtCodFabricanteExit(&d);
        d.B_GravaClick(&d);
        // Taken after the successful save, so a third warning would show up in the list.
        avisos = dialogs->texts();
        return 1;
    });
    form->SpeedButton12Click(nullptr);
    // One run for the refused click and one for the accepted click.
    EXPECT_EQ(regrasItem, 2);
    EXPECT_EQ(avisos, (QStringList{"O campo número adição deve ser informado!", "Código do Fabricante inválido ou não informado!"}));
    const QStringList gravadas = linhas(QStringLiteral("SELECT NUMERO_ADICAO, CODIGO_FABRICANTE FROM KAVRO_MAT.ITEM_ENTRADA_ADICAO"
                                                       " WHERE SEQUENCIAL_ITEM_ENTRADA = 901"));
    EXPECT_EQ(gravadas, QStringList{"1|1002"});
    // The form's own list has the new addition, without the test reopening the query.
    EXPECT_EQ(form->Q_Adicao.recordCount(), 1);
}

// Each section plants a value, makes the choice and checks both the widget and the field, since
// hiding a control without clearing it would save a value the clerk cannot see.
TEST_P(ItemEditorImportacaoDb, IntermediaryAndTransportWayShowHideAndClear)
{
    item.fieldByName(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR")).setAsInteger(1);
    item.fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).setAsFloat(1001);
    form->rgTipoIntermediadorClick(nullptr);
    EXPECT_TRUE(item.fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).isNull());
    // isHidden and not isVisible: the form is not shown here, and children of an unshown window
    // are not visible whatever their own setting.
    EXPECT_TRUE(w("DBIntermediador")->isHidden());
    item.fieldByName(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR")).setAsInteger(2);
    form->rgTipoIntermediadorClick(nullptr);
    EXPECT_FALSE(w("DBIntermediador")->isHidden());
    // Going back to type 2 shows the edit again, but the cleared entity does not return.
    EXPECT_TRUE(item.fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).isNull());

    item.fieldByName(QStringLiteral("IMPORT_VALOR_ADICIONAL_RENOV")).setAsFloat(25);
    // Way 4 sets the renewal amount to 0 and hides its edit; way 1, tried next, shows it again.
    item.fieldByName(QStringLiteral("TPVIA_TRANSPORTE_INTERMEDIARIO")).setAsInteger(4);
    form->rgViaTransporteIntermediadorClick(nullptr);
    EXPECT_DOUBLE_EQ(n("IMPORT_VALOR_ADICIONAL_RENOV"), 0);
    EXPECT_TRUE(w("DBEValorAdicionalRenovacao")->isHidden());
    item.fieldByName(QStringLiteral("TPVIA_TRANSPORTE_INTERMEDIARIO")).setAsInteger(1);
    form->rgViaTransporteIntermediadorClick(nullptr);
    EXPECT_FALSE(w("DBEValorAdicionalRenovacao")->isHidden());

    // through the group: "Aérea" is the fourth of thirteen, stored as 4
    auto* via = w<framework::TDBRadioGroup>("rgViaTransporteIntermediador");
    // An assertion and not an expectation, because button(3) is used right after it. Index 3 is
    // the fourth button, stored as 4, so the stored value is the index plus one.
    ASSERT_EQ(via->items().size(), 13);
    EXPECT_EQ(via->button(3)->text(), QStringLiteral("Aérea"));
    // Planted again: the amount was zeroed above, and the check after the click would otherwise
    // pass even if the click did nothing.
    item.fieldByName(QStringLiteral("IMPORT_VALOR_ADICIONAL_RENOV")).setAsFloat(25);
    via->button(3)->click();
    // Lets work queued by the click run before the fields are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(item.fieldByName(QStringLiteral("TPVIA_TRANSPORTE_INTERMEDIARIO")).asInteger(), 4);
    EXPECT_DOUBLE_EQ(n("IMPORT_VALOR_ADICIONAL_RENOV"), 0);
    EXPECT_TRUE(w("DBEValorAdicionalRenovacao")->isHidden());

    // an inactive exporter: name and entity cleared, code kept
    exec(QStringLiteral("UPDATE KAVRO_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR = 103"));
    item.fieldByName(QStringLiteral("CODIGO_FORNECEDOR_EXPORTADOR")).setAsFloat(103);
    // An entity from an earlier choice, which must not survive next to a refused exporter.
    item.fieldByName(QStringLiteral("ID_ENTIDADE_EXPORTADOR")).setAsFloat(1003);
    form->DBEdtExportadorExit(nullptr);
    EXPECT_TRUE(item.fieldByName(QStringLiteral("ID_ENTIDADE_EXPORTADOR")).isNull());
    EXPECT_EQ(item.fieldByName(QStringLiteral("CODIGO_FORNECEDOR_EXPORTADOR")).asInteger(), 103);
}

// The enter handler remembers the amount and the exit handler compares it with the new one; just
// passing through the edit must leave the mark at 0.
TEST_P(ItemEditorImportacaoDb, IvaTypedBaseAndTaxMarkTheItemChangedByHand)
{
    item.fieldByName(QStringLiteral("TRIBUTACAO_ALTERADA_MANUAL")).setAsInteger(0);
    item.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setAsFloat(100);
    form->DBEditBaseIVAEnter(nullptr);
    form->DBEditBaseIVAExit(nullptr);
    EXPECT_EQ(item.fieldByName(QStringLiteral("TRIBUTACAO_ALTERADA_MANUAL")).asInteger(), 0);
    // Entered with 100 and left empty: 100 against 0 is a change, so the mark becomes 1.
    form->DBEditBaseIVAEnter(nullptr);
    item.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).clear();   // emptied: counts as 0
    form->DBEditBaseIVAExit(nullptr);
    EXPECT_EQ(item.fieldByName(QStringLiteral("TRIBUTACAO_ALTERADA_MANUAL")).asInteger(), 1);
    // Reset so that the tax edit has to set the mark by itself.
    item.fieldByName(QStringLiteral("TRIBUTACAO_ALTERADA_MANUAL")).setAsInteger(0);
    form->DBEditImpostoIVAEnter(nullptr);
    item.fieldByName(QStringLiteral("VALOR_ICMS_NFE")).setAsFloat(7.5);
    form->DBEditImpostoIVAExit(nullptr);
    EXPECT_EQ(item.fieldByName(QStringLiteral("TRIBUTACAO_ALTERADA_MANUAL")).asInteger(), 1);
}

// The box depends on three things: the taxation types of the old and new rubro, whether the IVA
// rate edit is enabled, and whether the invoice is closed.
TEST_P(ItemEditorImportacaoDb, RubroChangeSetsTheBookBoxByTheTaxationTypes)
{
    // R1 has taxation type 1 and R2 has type 2, so going from one to the other changes the type.
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('R1', 'RUBRO UM', 1)"));
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('R2', 'RUBRO DOIS', 2)"));
    auto* livros = w<QCheckBox>("ckImprimeObsLivros");
    // Writes the old code before the enter handler and the new one before the exit handler, so the
    // exit has both types to compare.
    const auto troca = [&](const char* de, const char* para) {
        item.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).setAsString(QString::fromLatin1(de));
        form->DBEditRubroEnter(nullptr);
        item.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).setAsString(QString::fromLatin1(para));
        form->DBEditRubroExit(nullptr);
    };
    // "2" to "1": checked exactly when the IVA rate edit is disabled
    w("DBEditAliquotaIVA")->setEnabled(false);
    livros->setChecked(false);
    troca("R2", "R1");
    EXPECT_TRUE(livros->isChecked());
    EXPECT_TRUE(livros->isEnabled());
    EXPECT_EQ(item.fieldByName(QStringLiteral("DESCRICAO_SITUACAO_TRIBUTARIA")).asString(), QStringLiteral("RUBRO UM"));
    // The same change of rubro with the rate edit enabled gives the opposite result: unticked and
    // locked.
    w("DBEditAliquotaIVA")->setEnabled(true);
    troca("R2", "R1");
    EXPECT_FALSE(livros->isChecked());
    EXPECT_FALSE(livros->isEnabled());
    // an empty rubro clears the description and stops silently
    item.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).clear();
    // The abort comes without a message; the check of the texts at the end covers this step too.
    EXPECT_TRUE(aborta([&] { form->DBEditRubroExit(nullptr); }));
    EXPECT_TRUE(item.fieldByName(QStringLiteral("DESCRICAO_SITUACAO_TRIBUTARIA")).isNull());
    // a closed invoice: the box disabled
    nota.edit();
    // The invoice is edited in memory only; 'F' is the closed state that the form looks at.
    nota.fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("F"));
    w("DBEditAliquotaIVA")->setEnabled(false);
    troca("R1", "R2");
    EXPECT_FALSE(livros->isEnabled());
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

// Walks the box through on, released, recomputed, off and closed. Later sections use the base and
// principal left by the earlier ones, so their order matters.
TEST_P(ItemEditorImportacaoDb, RetentionSwitchProposesTheBaseAndDisablesWithoutLosingValues)
{
    auto* possui = w<QCheckBox>("chkPossuiContribuicao");
    // The base is proposed only over a zero base, so it is set to 0 before the click.
    item.fieldByName(QStringLiteral("PREV_BASE_CALCULO")).setAsFloat(0);
    possui->setChecked(true);
    form->chkPossuiContribuicaoClick(possui);
    // 1000 of goods + 50 of expenses - 30 of discount = 1020.
    EXPECT_DOUBLE_EQ(n("PREV_BASE_CALCULO"), 1020);
    EXPECT_TRUE(w("chkLiberaRetencaoPrincipal")->isEnabled());
    EXPECT_TRUE(w("edtPrevBaseCalculo")->isEnabled());
    // a base already set is kept
    item.fieldByName(QStringLiteral("PREV_BASE_CALCULO")).setAsFloat(500);
    // The same click with 500 already in place must not bring back 1020.
    form->chkPossuiContribuicaoClick(possui);
    EXPECT_DOUBLE_EQ(n("PREV_BASE_CALCULO"), 500);

    // released principal: a changed base keeps the typed 120.00; unticking recomputes
    auto* libera = w<QCheckBox>("chkLiberaRetencaoPrincipal");
    libera->setChecked(true);
    // setChecked changes the box in code and the handler is then called by hand, so the state must
    // be set before the call, as it is here.
    form->chkLiberaRetencaoClick(true);
    EXPECT_FALSE(qobject_cast<QLineEdit*>(w("edtPrincipalRetApurada"))->isReadOnly());
    // 120 differs on purpose from 11 % of 1000, so a recalculation would be noticed.
    item.fieldByName(QStringLiteral("PREV_RETENCAO_PRINCIPAL")).setAsFloat(120);
    item.fieldByName(QStringLiteral("PREV_BASE_CALCULO")).setAsFloat(1000);
    form->calculaRetencaoPrevidencia();
    EXPECT_DOUBLE_EQ(n("PREV_RETENCAO_PRINCIPAL"), 120);
    // The total follows the kept 120 and not the computed 110.
    EXPECT_DOUBLE_EQ(n("PREV_TOTAL_PRINCIPAL"), 120);
    libera->setChecked(false);
    form->chkLiberaRetencaoClick(true);
    // Without the release the typed amount gives way to the rule: 1000 x 11 % = 110.
    EXPECT_DOUBLE_EQ(n("PREV_RETENCAO_PRINCIPAL"), 110);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(w("edtPrincipalRetApurada"))->isReadOnly());

    // unticking: codes, bases and "Detalhes" disabled, every value kept, clicks do nothing
    possui->setChecked(false);
    form->chkPossuiContribuicaoClick(possui);
    for (const char* c : {"edtTipoImposto", "edtTipoServico", "edtPrevBaseCalculo", "edt15Anos", "lblPrevProcessoPrincipal", "btnTipoImposto"})
        EXPECT_FALSE(w(c)->isEnabled()) << c;
    EXPECT_FALSE(w("chkLiberaRetencaoPrincipal")->isEnabled());
    // Switching off only disables. The base and principal must still be there, so that ticking the
    // box again loses nothing.
    EXPECT_DOUBLE_EQ(n("PREV_BASE_CALCULO"), 1000);
    EXPECT_DOUBLE_EQ(n("PREV_RETENCAO_PRINCIPAL"), 110);
    int processos = 0;
    // Stands in for opening the processes form and counts the attempts, so a click that gets
    // through would show as 1.
    form->mostraProcessos = [&](double, const QString&, double) { return double(++processos); };
    // A label has no click(), so the mouse release is sent to it directly.
    QMouseEvent solta(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w("lblPrevProcessoPrincipal"), &solta);
    EXPECT_EQ(processos, 0);

    // a closed invoice stops the click silently
    nota.edit();
    nota.fieldByName(QStringLiteral("SITUACAO")).setAsString(QStringLiteral("F"));
    possui->setChecked(true);
    // The box was ticked in code, but the handler stops at the closed invoice, without a message.
    EXPECT_TRUE(aborta([&] { form->chkPossuiContribuicaoClick(possui); }));
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

// Follows one process row from its search to the item's totals: the form stores the row, the sum
// goes back into the named item field, and the total is worked out again.
TEST_P(ItemEditorImportacaoDb, ProcessesFormWritesEachRowOffersOnlyTheCompanySetAndFeedsTheTotals)
{
    item.fieldByName(QStringLiteral("PREV_RETENCAO_PRINCIPAL")).setAsFloat(110);
    item.fieldByName(QStringLiteral("PREV_RETENCAO_SUBCONTRATADO")).setAsFloat(20);
    // With the principal released, the 110 above counts as typed and is not worked out again from
    // the base.
    item.fieldByName(QStringLiteral("LIBERA_RETENCAO_PRINCIPAL")).setAsInteger(1);
    dialogs->answerDialog<TF_Nota_Entrada_Detalhe_Item_Processos>([&](TF_Nota_Entrada_Detalhe_Item_Processos& p) {
        QStringList pesquisas;
        QVariant resposta;
        // Replaces only the picking. The form's real SQL runs with its real parameters, the
        // offered ids are noted, and resposta is returned even when it is not among them.
        p.pesquisaProcesso = [&](const QString& sql, const std::function<void(db::Query&)>& vincula) {
            db::Query q(p.qryItemProcesso.database());
            q.sql() << sql;
            // The SQL is set first, because the parameters bound here belong to that text, and
            // both must be in place before open().
            vincula(q);
            q.open();
            for (q.first(); !q.eof(); q.next())
                pesquisas << q.fieldByName(QStringLiteral("ID")).asString();
            return resposta;
        };
        // another company's suspension chosen anyway: the row is dropped; a cancelled search too
        resposta = 33;
        p.b_add_obj_custo_empenhoClick(&p);
        EXPECT_EQ(p.qryItemProcesso.recordCount(), 0);
        // Suspension 33 exists in the table but was not offered, so the company filter works in
        // the query itself; the empty dataset shows that the form also refuses 33 when it is
        // returned.
        EXPECT_EQ(pesquisas, QStringList{"11"});
        // An invalid QVariant is what a cancelled search returns.
        resposta = QVariant();
        p.b_add_obj_custo_empenhoClick(&p);
        EXPECT_EQ(p.qryItemProcesso.recordCount(), 0);
        // a row of value 0 is refused; with 30 it is in the table at once
        resposta = 11;
        p.b_add_obj_custo_empenhoClick(&p);
        // The refusal comes from the dataset's own post. The row stays open after it, which lets
        // the next line correct the value.
        EXPECT_TRUE(aborta([&] { p.qryItemProcesso.post(); }));
        EXPECT_EQ(dialogs->texts(), QStringList{"O valor retido não foi informado"});
        p.qryItemProcesso.fieldByName(QStringLiteral("VALOR")).setAsFloat(30);
        // No explicit post is made: leaving the form stores the pending row.
        p.B_SairClick(&p);
        // Read while the script still runs, so the row is in the table before control returns to
        // the item form. The kind 0 passed below is stored as 'P'.
        EXPECT_EQ(linhas(QStringLiteral("SELECT TIPO, VALOR FROM KAVRO_MAT.ITEM_ENTRADA_PROCESSO WHERE SEQUENCIAL_ITEM_ENTRADA = 901")),
                  QStringList{"P|30"});
        return 1;
    });
    // The second argument names the item field that receives the sum of the processes.
    form->abreProcessosRetencao(0, "PREV_VALOR_PROCESSO_PRINCIPAL", 901, 1);
    // The item rules ran once before the form opened, since process rows point at a stored item.
    EXPECT_EQ(regrasItem, 1);
    EXPECT_TRUE(static_cast<bool>(item.beforePost));
    EXPECT_DOUBLE_EQ(n("PREV_VALOR_PROCESSO_PRINCIPAL"), 30);
    // 110 retained - 20 of subcontractors - 30 of processes = 60.
    EXPECT_DOUBLE_EQ(n("PREV_TOTAL_PRINCIPAL"), 60);

    // the item query reads the same sum
    item.post();
    // Closing and opening again drops the value the form had set, so the 30 read next comes from
    // the query.
    item.close();
    item.open();
    EXPECT_DOUBLE_EQ(n("PREV_VALOR_PROCESSO_PRINCIPAL"), 30);

    // a refusing item rule keeps the form closed, the handler back
    item.edit();
    recusaItem = QStringLiteral("Recusado");
    // Forgets the dialog run above; otherwise the check for no dialog would fail on the earlier
    // one.
    dialogs->clear();
    EXPECT_TRUE(aborta([&] { form->abreProcessosRetencao(1, "PREV_VALOR_PROCESSO_ADICIONAL", 901, 1); }));
    EXPECT_TRUE(dialogs->dialogsRun().empty());
    EXPECT_TRUE(static_cast<bool>(item.beforePost));
    EXPECT_TRUE(item.editing());
}

// Covers both ways to a code: the search button fills in the description and the rate, while
// leaving the edit with an unknown code clears the description and warns.
TEST_P(ItemEditorImportacaoDb, TaxAndServiceTypeSearchesAndExits)
{
    // The two rates differ so that the chosen one can be told apart: 11 is the principal rate and
    // 3.5 the one for suppliers that pay on gross revenue. The last column lets the clerk change
    // the rate, which is why the rate edit is writable below.
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, ENTRADA, REINF_RETENCAO_PREVIDENCIARIA,"
                        " REINF_ALIQUOTA_PRINCIPAL, REINF_ALIQUOTA_CPRB, PERMITIR_ALIQUOTAS_DIVERSAS) VALUES (9601, 'INSS', 1, 1, 11, 3.5, 1)"));
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.REINF_TABELA_CODIGO (TABELA, CODIGO, DESCRICAO) VALUES ('CLASSIFICACAO_SERVICOS', 100000001, 'LIMPEZA')"));
    // Makes the invoice's supplier one that pays on gross revenue, so the search must take 3.5 and
    // not 11.
    exec(QStringLiteral("UPDATE KAVRO_MAT.FORNECEDOR SET PREVIDENCIA_SOBRE_RECEITA_BRU = 1 WHERE CODIGO_FORNECEDOR = 101"));
    item.fieldByName(QStringLiteral("PREV_BASE_CALCULO")).setAsFloat(1000);
    QStringList sqls;
    // One function serves both buttons, telling them apart by the table in the SQL; the list shows
    // that each button searched once.
    form->pesquisaItem = [&](const PedidoPesquisaItem& p) {
        sqls << p.sql;
        return p.sql.contains(QStringLiteral("TIPO_IMPOSTO")) ? QVariant(9601) : QVariant(100000001);
    };
    form->btnTipoImpostoClick(nullptr);
    EXPECT_EQ(item.fieldByName(QStringLiteral("DESCRICAO_TIPO_IMPOSTO")).asString(), QStringLiteral("INSS"));
    EXPECT_DOUBLE_EQ(n("PREV_ALIQUOTA"), 3.5);              // the supplier pays on gross revenue
    // 3.5 % of the base of 1000.
    EXPECT_DOUBLE_EQ(n("PREV_RETENCAO_PRINCIPAL"), 35);
    EXPECT_FALSE(qobject_cast<QLineEdit*>(w("edtPrincipalAliq"))->isReadOnly());
    EXPECT_EQ(item.fieldByName(QStringLiteral("PREV_ALIQUOTA")).displayText(), QStringLiteral("3,50 %"));
    form->btnTipoServicoClick(nullptr);
    EXPECT_EQ(item.fieldByName(QStringLiteral("DESCRICAO_TIPO_SERVICO")).asString(), QStringLiteral("LIMPEZA"));
    EXPECT_EQ(sqls.size(), 2);
    // Nothing was said so far, so the list of warnings further down starts with the first unknown
    // code.
    EXPECT_TRUE(dialogs->texts().isEmpty());

    // codes not found: the description cleared, the warning, the code kept
    item.fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).setAsFloat(1);
    // Code 1 has no tax type row and code 2, below, no service type row. The two exits run in
    // turn, which fixes the order of the warnings.
    form->edtTipoImpostoExit(nullptr);
    item.fieldByName(QStringLiteral("CODIGO_TIPO_SERVICO")).setAsFloat(2);
    form->edtTipoServicoExit(nullptr);
    EXPECT_TRUE(item.fieldByName(QStringLiteral("DESCRICAO_TIPO_IMPOSTO")).isNull());
    EXPECT_TRUE(item.fieldByName(QStringLiteral("DESCRICAO_TIPO_SERVICO")).isNull());
    EXPECT_EQ(item.fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).asInteger(), 1);
    EXPECT_EQ(dialogs->texts(), (QStringList{"Código tipo imposto informado não foi encontrado.\n Verifique o cadastro de Tipo Imposto!",
                                             "Código tipo serviço informado não foi encontrado."}));
    EXPECT_DOUBLE_EQ(n("PREV_ALIQUOTA"), 3.5);   // rates left as they were
}

// A refused save must show the clerk the control at fault, which can sit on a sub-page that is not
// in front; the table pairs each target with the page it should bring up.
TEST_P(ItemEditorImportacaoDb, ImportRefusalsLandOnTheirControlWithItsSubPageCurrent)
{
    // When a target is added to the import checks or a control moves to another sub-page, this
    // table has to follow.
    const struct {
        FocoItem foco;
        const char* pagina;   // the sub-page of "Importação" made current
    } casos[] = {{FocoItem::TipoDi, "TabSheet3"},           {FocoItem::NumeroDi, "TabSheet3"},
                 {FocoItem::DataRegistroDi, "TabSheet3"},   {FocoItem::Exportador, "TabSheet3"},
                 {FocoItem::UfDesembaraco, "TabSheet3"},    {FocoItem::LocalDesembaraco, "TabSheet3"},
                 {FocoItem::DataDesembaraco, "TabSheet3"},  {FocoItem::BaseImportacao, "TabSheet11"},
                 {FocoItem::DespesasAduaneiras, "TabSheet11"}, {FocoItem::Iof, "TabSheet11"}};
    for (const auto& c : casos) {
        // Each case starts away from its goal, on the first main page and on tsAdicao, which no
        // case expects. Without this, a case could pass on the page left by the one before it.
        form->PageControl1->setCurrentIndex(0);
        form->PageControl2->setCurrentWidget(w("tsAdicao"));
        // Maps the target to a control name and to whether it should be brought into view; the
        // form then resolves the name to its widget.
        const ControleFocoItem alvo = controleFocoItem(c.foco);
        QWidget* controle = form->controle(alvo.controle);
        // An assertion, because the pointer is used below; a name that the form does not know ends
        // the test here and prints that name.
        ASSERT_NE(controle, nullptr) << alvo.controle.toStdString();
        ASSERT_TRUE(alvo.trazParaVista);
        framework::focaControle(controle);
        // Both levels are checked, because the right sub-page is of no use while another main page
        // covers it.
        EXPECT_EQ(form->PageControl1->currentWidget(), w("TS_Importacao")) << alvo.controle.toStdString();
        EXPECT_EQ(form->PageControl2->currentWidget(), w(c.pagina)) << alvo.controle.toStdString();
    }
}

// Gives the TEST_P cases above their database parameter; without it they would be defined but not
// run.
KAVRO_DB_TEST_SUITE(ItemEditorImportacaoDb);

} // namespace
