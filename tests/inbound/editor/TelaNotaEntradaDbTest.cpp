// The invoice editor on screen: which controls its situation, an import, its items and titles and the
// analysis lock leave editable, and what opening a tab reads, saves and generates.
#include "NotaEntradaTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/nota/EstadoTelaNota.h"
#include "platform/db/Sequences.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QGroupBox>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;

namespace {

// The control's own enabled state, as the editor left it.
bool habilitadoTelaTeste(const QWidget* w)
{
    // Qt sets this attribute only when setEnabled(false) is called on the widget itself.
    // isEnabled() would also be false under a disabled parent, so it could not tell which control
    // the editor locked: a field inside a disabled tab still counts as enabled here.
    return !w->testAttribute(Qt::WA_ForceDisabled);
}

bool somenteLeituraTelaTeste(const QWidget* w)
{
    // Read by property name, so one helper serves edits, memos and date controls alike. A widget
    // without such a property gives an invalid QVariant, which counts as not read-only.
    return w->property("readOnly").toBool();
}

// Nothing can be typed into it: disabled or read-only.
bool bloqueadoTelaTeste(const QWidget* w)
{
    return !habilitadoTelaTeste(w) || somenteLeituraTelaTeste(w);
}

} // namespace

// Fixture of the editor tests. Its helpers replay the two sequences under test, the screen state
// and a tab change, and insert the materials, items and orders that the invoices need. The tests
// compare the controls inside the naTela callback with what SQL finds in the database.
class TelaNotaEntrada : public kavro::test::NotaEntradaDbTest {
protected:
    // The editor's show in its order for the screen state: identifying fields, the lock, the analysis.
    static void estadoDaTela(TF_Nota_Entrada_Detalhe_Novo& e)
    {
        // The order matters because later calls act on controls the earlier ones have already set.
        // Situation "O" runs the lock a second time after the analysis lock, so its final state is
        // that of ativaDesativaTela(false).
        const QString situacao = e.MainTable->fieldByName("SITUACAO").asString();
        e.habilitaDesabilitaCampos();
        e.ativaDesativaTela(!situacaoBloqueiaNota(situacao));
        if (situacao == QLatin1String("O")) {
            e.habilitaTelaAnalise(false);
            e.ativaDesativaTela(false);
        } else {
            e.habilitaTelaAnalise(true);
        }
    }
    // The tab made current as a program does, then refreshed.
    void abreAba(TF_Nota_Entrada_Detalhe_Novo& e, QWidget* aba)
    {
        // With the flag off, the signal sent by setCurrentWidget refreshes nothing, so the
        // explicit PageControl1Change below is the one refresh. It also works when the tab is
        // already current, where setCurrentWidget sends no signal at all.
        const bool mostrado = e.V_Carrega_CPF_CNPJ;
        e.V_Carrega_CPF_CNPJ = false;
        e.PageControl1->setCurrentWidget(aba);
        e.V_Carrega_CPF_CNPJ = mostrado;
        e.PageControl1Change(e.PageControl1);
    }
    // Reads the stored column by SQL, not the editor's dataset, so text typed but not saved does
    // not show up. A missing row gives an empty string.
    QString observacaoGravada(int chave)
    {
        return linhas(QString("SELECT OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)).value(0);
    }
    // extras and valores extend the column list and the value list, so they go in pairs and each
    // starts with a comma: ", ICMS" with ", 12". The item uses material 10, so the tests call
    // materiais() first.
    void item(int chave, int sequencial, const char* extras = "", const char* valores = "")
    {
        exec(QString("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                     " QUANTIDADE_UND, VALOR_TOTAL%3) VALUES (%1, %2, 10, 1, 40%4)")
                 .arg(sequencial)
                 .arg(chave)
                 .arg(QString::fromLatin1(extras), QString::fromLatin1(valores)));
    }
    void materiais()
    {
        // Materials 10 and 20 are the codes that item() and ordemEntregue() refer to.
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (10, 'CARNE BOVINA', 'KG')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (20, 'CAIXA PAPELAO', 'UN')");
    }
    // A delivered purchase order of two items for the invoice.
    void ordemEntregue(int chave)
    {
        // The order and item keys are fixed, so a test that calls this more than once has to
        // delete the earlier rows first.
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA) VALUES (2026, 1, 1)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (1, 2026, 1, 10, 10, 50)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (2, 2026, 1, 20, 4, 10)");
        // This row ties order 2026/1 to the invoice; the two order items become the invoice's two
        // items when the items tab generates them.
        exec(QString("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                     " VALUES (%1, 2026, 1)")
                 .arg(chave));
    }
};

TEST_P(TelaNotaEntrada, SituationMakesTheEditorEditableLockedOrWaitingForAnalysis)
{
    // legenda keeps the '&' of the button's shortcut; analise marks the case where the analysis
    // lock applies on top of the situation.
    struct Caso {
        const char* situacao;
        bool editavel;
        const char* legenda;
        bool analise;
    };
    // Four situations stay editable. F, C and R are locked and offer to reopen, while O is locked
    // yet keeps the closing caption, because it waits for the analysis.
    const Caso casos[] = {
        {"A", true, "&Fechar Nota", false},  {"D", true, "&Fechar Nota", false},  {"V", true, "&Fechar Nota", false},
        {"L", true, "&Fechar Nota", false},  {"F", false, "&Reabrir Nota", false}, {"C", false, "&Reabrir Nota", false},
        {"R", false, "&Reabrir Nota", false}, {"O", false, "&Fechar Nota", true},
    };
    int numero = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const int chave = insereNota({.numero = numero++, .situacao = c.situacao});
        naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            estadoDaTela(e);
            EXPECT_EQ(e.b_conferir_nota->text(), c.legenda);
            // The menu entry carries the same caption as the button, without the shortcut mark.
            EXPECT_EQ(e.FecharNota1->text(), QString::fromLatin1(c.legenda).remove('&'));
            for (QWidget* campo : std::initializer_list<QWidget*>{e.DBEdit7, e.DBEdit9, e.DBEdtModeloDocumento, e.DBEdit3,
                                                                  e.DBMemoObservacoes})
                EXPECT_EQ(bloqueadoTelaTeste(campo), !c.editavel) << campo->objectName().toStdString();
            // the left header panel itself is locked only by the analysis (its fields by the situation)
            EXPECT_EQ(habilitadoTelaTeste(e.pnTopoEsquerdo), !c.analise);
            // Adding an item follows the situation even under the analysis lock: for O the items
            // tab itself stays open, but this button and the search field are off.
            EXPECT_EQ(habilitadoTelaTeste(e.b_add_item), c.editavel);
            EXPECT_EQ(habilitadoTelaTeste(e.cbCampoPesq), c.editavel);
            EXPECT_TRUE(habilitadoTelaTeste(e.b_modifica_item));   // rows of a locked invoice still open
            // F is the one situation of the eight that enables this button; C and R are locked
            // too, but leave it off.
            EXPECT_EQ(habilitadoTelaTeste(e.btnProtocolo), QLatin1String(c.situacao) == QLatin1String("F"));
            // the analysis lock: only the items, the conference and its order divergences stay open
            for (QWidget* aberta : {e.TabSheetItens, e.TabSheetConferencia, e.tbsDivergenciaCompra})
                EXPECT_TRUE(habilitadoTelaTeste(aberta)) << aberta->objectName().toStdString();
            // These containers depend on the analysis and not on the situation. For F they remain
            // enabled themselves although the fields checked above are blocked; for O they are all
            // disabled.
            for (QWidget* fechada : std::initializer_list<QWidget*>{e.TabSheetImpostos, e.TabSheetCusto, e.tabAnexos,
                                                                    e.tbsDivergenciaNota, e.tbsTransporte, e.GroupBox1,
                                                                    e.groupOrdemCompraAnimais, e.B_Grava})
                EXPECT_EQ(habilitadoTelaTeste(fechada), !c.analise) << fechada->objectName().toStdString();
            // Expected enabled in all eight situations, including the analysis lock.
            EXPECT_TRUE(habilitadoTelaTeste(e.b_EnviarAnalise));
        });
    }
}

TEST_P(TelaNotaEntrada, SavedImportedInvoiceKeepsItsDocumentData)
{
    const int importada = insereNota({.numero = 1, .importada = 1});
    const int digitada = insereNota({.numero = 2});
    for (const int chave : {importada, digitada}) {
        SCOPED_TRACE(chave == importada ? "imported" : "typed");
        naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            // Starting from an enabled button, a disabled one after estadoDaTela can only be the
            // work of the screen state, and an enabled one shows that a typed invoice was left
            // alone.
            e.b_add_ordem->setEnabled(true);
            estadoDaTela(e);
            const bool bloqueada = chave == importada;
            EXPECT_EQ(somenteLeituraTelaTeste(e.DBEdit_ChaveAcessoNFe), bloqueada);
            EXPECT_EQ(habilitadoTelaTeste(e.b_add_item), !bloqueada);
            EXPECT_EQ(habilitadoTelaTeste(e.b_add_ordem), !bloqueada);
            // This field stays editable for both invoices, so an import locks chosen fields rather
            // than the whole screen.
            EXPECT_TRUE(habilitadoTelaTeste(e.DBEdit27));
            EXPECT_FALSE(somenteLeituraTelaTeste(e.DBEdit27));
            // the imported invoice's order button loses its click while the orders group is locked,
            // and gets it back once the group is enabled again
            int cliques = 0;
            // Receiver context of the counting connection. Declared after cliques, it is destroyed
            // first and takes the connection with it, so the lambda cannot touch a counter that is
            // gone.
            QObject contagem;
            QObject::connect(e.b_exclui_ordem, &QToolButton::clicked, &contagem, [&] { ++cliques; });
            // The group is off only while ativaDesativaTela runs and is on again before the click,
            // so a lost click comes from what that call did to the button, not from a disabled
            // parent.
            e.GroupBox1->setEnabled(false);
            e.ativaDesativaTela(true);
            e.GroupBox1->setEnabled(true);
            e.b_exclui_ordem->click();
            EXPECT_EQ(cliques, bloqueada ? 0 : 1);
            // Run again with the group enabled, the same call restores the click. The imported
            // invoice counts 0 and then 1, the typed one 1 and then 2.
            e.ativaDesativaTela(true);
            e.b_exclui_ordem->click();
            EXPECT_EQ(cliques, bloqueada ? 1 : 2);
        });
    }
}

TEST_P(TelaNotaEntrada, IdentifyingFieldsLockWithOneItemOrOneTitle)
{
    // Three invoices differ only in what hangs from them: nothing, one item, or one payable title.
    // Either of the last two is enough to lock the identifying fields.
    materiais();
    const int semNada = insereNota({.numero = 1});
    const int comItem = insereNota({.numero = 2});
    const int comTitulo = insereNota({.numero = 3});
    item(comItem, 9001);
    exec(QString("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, VALOR) VALUES (1, %1, 100)")
             .arg(comTitulo));
    for (const int chave : {semNada, comItem, comTitulo}) {
        SCOPED_TRACE(chave);
        naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            const bool bloqueia = chave != semNada;
            // DBEdit4 needs both conditions: no item or title, and DBEdit28 enabled. The empty
            // invoice therefore gives disabled and then enabled over the two passes, while the
            // other two invoices give disabled twice.
            for (bool categoria : {false, true}) {
                e.DBEdit28->setEnabled(categoria);
                // Both queries are closed before each pass, so the lock must be worked out without
                // rows left open by an earlier one.
                e.Q_Item_Entrada.close();
                e.Q_Titulo_Pagar.close();
                e.habilitaDesabilitaCampos();
                for (QWidget* campo : std::initializer_list<QWidget*>{e.DBEdit1, e.DBEdtCNPJPessoa, e.DBEdit31, e.DBEdit2,
                                                                      e.DBEdit3, e.DBEdit25, e.DBEdit30})
                    EXPECT_EQ(habilitadoTelaTeste(campo), !bloqueia) << campo->objectName().toStdString();
                EXPECT_EQ(habilitadoTelaTeste(e.DBEdit4), !bloqueia && categoria);
                // The date controls are locked in two ways at once, disabled and read-only, and
                // both have to be lifted for the empty invoice.
                for (QWidget* data : {static_cast<QWidget*>(e.DBDateEdit1), static_cast<QWidget*>(e.dbDataEmissao)}) {
                    EXPECT_EQ(habilitadoTelaTeste(data), !bloqueia);
                    EXPECT_EQ(somenteLeituraTelaTeste(data), bloqueia);
                }
            }
        });
    }
}

TEST_P(TelaNotaEntrada, TaxesTabGeneratesOnceWhileTheInvoiceHasNoLine)
{
    materiais();
    const int chave = insereNota({.numero = 1});
    // Two operation codes with a base of 40 each, so the tab must generate one tax line per code:
    // 1102|40 and 2102|40.
    item(chave, 9001, ", CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS", ", 1102, 40, 12, 4.8");
    item(chave, 9002, ", CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS", ", 2102, 40, 12, 4.8");
    const QString tributos = QString("SELECT CODIGO_NATUREZA_OPERACAO, BASE_CALCULO FROM KAVRO_MAT.TRIBUTACAO_ENTRADA"
                                     " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY CODIGO_NATUREZA_OPERACAO")
                                 .arg(chave);
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        abreAba(e, e.TabSheetImpostos);
        EXPECT_EQ(linhas(tributos), QStringList({"1102|40", "2102|40"}));
        // The selector lists the generated codes and starts on the first, while the grid holds
        // both lines.
        EXPECT_EQ(e.Edit1->count(), 2);
        EXPECT_EQ(e.Edit1->currentText(), "1102");
        EXPECT_EQ(e.Q_Grid_Tributacao.recordCount(), 2);

        // a line the user changed is not generated again
        exec(QString("UPDATE KAVRO_MAT.TRIBUTACAO_ENTRADA SET BASE_CALCULO = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
        abreAba(e, e.TabSheetItens);
        abreAba(e, e.TabSheetImpostos);
        EXPECT_EQ(linhas(tributos), QStringList({"1102|1", "2102|1"}));

        // a tab the user opens once the editor is shown is refreshed; not while it is being shown
        exec(QString("DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
        // The lines were just deleted, so the invoice again qualifies for generation. Going
        // through the items tab first makes the next setCurrentWidget a real change that sends its
        // signal; abreAba is not used because that signal is what is tested.
        e.PageControl1->setCurrentWidget(e.TabSheetItens);
        e.V_Carrega_CPF_CNPJ = false;
        e.PageControl1->setCurrentWidget(e.TabSheetImpostos);
        EXPECT_TRUE(linhas(tributos).isEmpty());
        e.PageControl1->setCurrentWidget(e.TabSheetItens);
        e.V_Carrega_CPF_CNPJ = true;
        e.PageControl1->setCurrentWidget(e.TabSheetImpostos);
        EXPECT_EQ(linhas(tributos), QStringList({"1102|40", "2102|40"}));

        // without the ICMS/IPI group the tab generates nothing
        exec(QString("DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
        // The taxes tab is already current here, so the refresh comes from abreAba's direct call.
        // The lines are gone, which leaves the hidden group as the reason that nothing is
        // generated.
        e.GrIcmsIpi->setVisible(false);
        abreAba(e, e.TabSheetImpostos);
        EXPECT_TRUE(linhas(tributos).isEmpty());
        e.GrIcmsIpi->setVisible(true);
    });
}

TEST_P(TelaNotaEntrada, ItemsTabSavesAnOpenInvoiceAndGeneratesItsItemsFromTheOrders)
{
    materiais();
    struct Caso {
        const char* situacao;
        int gerar;
        bool grava;
        int itens;
    };
    // Saving and generating are independent: F generates two items without saving, and an open
    // invoice with gerar 0 saves nothing and generates nothing. The 2 is the number of items in
    // the order.
    const Caso casos[] = {
        {"A", 1, true, 2},
        {"D", 1, true, 2},
        {"F", 1, false, 2},   // closed: generated without saving
        {"A", 0, false, 0},
    };
    int numero = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.situacao << c.gerar);
        // each invoice on an order of its own, nothing of it delivered yet
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        // Dependent rows are deleted before the order they belong to. ordemEntregue inserts the
        // same keys in every case, so the previous case's rows must be gone by then.
        exec("DELETE FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE");
        exec("DELETE FROM KAVRO_MAT.ITEM_COMPRA");
        exec("DELETE FROM KAVRO_MAT.ORDEM_COMPRA");
        const int chave = insereNota({.numero = numero++, .situacao = c.situacao});
        ordemEntregue(chave);
        naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            e.GERAR_ITEM_ENTRADA = std::uint8_t(c.gerar);
            // Typed into the dataset but not posted, so observacaoGravada later finds it only if
            // opening the tab saved the invoice.
            e.MainTable->fieldByName("OBSERVACOES").setAsString("digitada antes da aba");
            abreAba(e, e.TabSheetItens);
            EXPECT_EQ(e.Q_Item_Entrada.recordCount(), c.itens);
            // Whether or not the tab saved, the user must be able to go on typing: the dataset is
            // still in edit and the text is still there.
            EXPECT_TRUE(e.MainTable->editing());
            EXPECT_EQ(e.MainTable->fieldByName("OBSERVACOES").asString(), "digitada antes da aba");
        });
        EXPECT_EQ(observacaoGravada(chave), QString::fromUtf8(c.grava ? "digitada antes da aba" : ""));
        // Counted in the table as well as in the editor's query, which shows that the generated
        // items were really stored, also for the closed invoice.
        EXPECT_EQ(linhas(QString("SELECT SEQUENCIAL_ITEM_COMPRA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                 " ORDER BY SEQUENCIAL_ITEM_COMPRA")
                             .arg(chave))
                      .size(),
                  c.itens);
    }
    // None of the cases, including the closed invoice that is not saved, may show a message.
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

TEST_P(TelaNotaEntrada, FinancialTabSavesAnOpenInvoiceNotAClosedOneAndGeneratesTheFreightCost)
{
    // dataCusto counts backwards from today: "30" is thirty days ago and "-5" is five days ahead.
    // custos lists the expected cost rows as origin|value.
    struct Caso {
        const char* situacao;
        const char* dataCusto;   // days before today; empty: no cost-system date
        bool grava;
        QStringList custos;
    };
    const Caso casos[] = {
        {"A", "30", true, {"F|20"}},
        {"F", "30", false, {"F|20"}},
        {"A", "", true, {}},       // no distribution group: saved, nothing generated
        {"V", "-5", true, {}},     // the cost system starts after the entry
    };
    int numero = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.situacao << " " << c.dataCusto);
        const int chave = insereNota({.numero = numero++, .situacao = c.situacao});
        // The invoice key doubles as the freight key, which keeps it distinct from case to case.
        // Its value of 20 is what returns as F|20 when the cost is generated.
        exec(QString("INSERT INTO KAVRO_MAT.FRETE_NOTA_ENTRADA (ID_FRETE_NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_FRETE)"
                     " VALUES (%1, %2, 20)")
                 .arg(chave)
                 .arg(chave));
        // The setting is shared by all the cases, so the date left by the previous one is cleared
        // first; a case without a date keeps the NULL.
        exec("UPDATE KAVRO.CONFIG_KAVRO SET DATA_SISTEMA_CUSTO_NE = NULL");
        if (*c.dataCusto) {
            db::Query q(db());
            q.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET DATA_SISTEMA_CUSTO_NE = :DIA";
            q.paramByName("DIA").setAsDate(hoje().addDays(-QString::fromLatin1(c.dataCusto).toInt()));
            q.execSql();
        }
        naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            e.MainTable->fieldByName("OBSERVACOES").setAsString("digitada antes da aba");
            abreAba(e, e.TabSheetCusto);
            // isHidden() looks at the group's own flag, whereas isVisible() would also depend on
            // whether its parents are shown.
            EXPECT_EQ(!e.GrCusto->isHidden(), !c.custos.isEmpty());
            EXPECT_EQ(e.Q_DistribuicaoCusto.recordCount(), c.custos.size());
            EXPECT_TRUE(e.MainTable->editing());
        });
        // For F the freight cost is generated and stored, yet the typed text is not: generating
        // does not carry the pending edit along.
        EXPECT_EQ(observacaoGravada(chave), QString::fromUtf8(c.grava ? "digitada antes da aba" : ""));
        EXPECT_EQ(linhas(QString("SELECT ORIGEM, VALOR FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)),
                  c.custos);
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

TEST_P(TelaNotaEntrada, AFailingGenerationIsShownAndTheTabKeepsWhatItRead)
{
    materiais();
    const int chave = insereNota({.numero = 1});
    ordemEntregue(chave);
    // the second item the orders give takes a key that is already used
    const double proxima = db::nextSequenceValue(db(), QStringLiteral("KAVRO_MAT.SQ_ITEM_ENTRADA"));
    const int outra = insereNota({.numero = 2});
    // The blocking item belongs to another invoice, so it cannot be mistaken for a row generated
    // for this one.
    item(outra, int(proxima) + 2);
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.GERAR_ITEM_ENTRADA = 1;
        e.MainTable->fieldByName("OBSERVACOES").setAsString("digitada antes da aba");
        abreAba(e, e.TabSheetItens);
        // The failure leaves the items query open and empty, not closed, and the invoice still in
        // edit.
        EXPECT_TRUE(e.Q_Item_Entrada.active());
        EXPECT_EQ(e.Q_Item_Entrada.recordCount(), 0);
        EXPECT_TRUE(e.MainTable->editing());
        // the rest of the tab change ran: the screen state follows the invoice
        EXPECT_EQ(e.b_conferir_nota->text(), "&Fechar Nota");
    });
    // Exactly one dialog: the failure is reported once and not repeated by the rest of the tab
    // change.
    EXPECT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(observacaoGravada(chave), "digitada antes da aba");   // the save before it stays
    // The first item had been inserted before the second failed, and it is gone too: generation is
    // all or nothing, while the save that ran before it is kept.
    EXPECT_TRUE(linhas(QString("SELECT 1 FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)).isEmpty());
}


namespace {

// The window's frame inside the available part of its screen.
void dentroDaTelaTeste(const QWidget& janela)
{
    // availableGeometry leaves out areas such as the taskbar, and frameGeometry includes the title
    // bar and borders, so the check covers the whole window as the user sees it.
    const QRect area = janela.screen()->availableGeometry();
    EXPECT_TRUE(area.contains(janela.frameGeometry()))
        << janela.objectName().toStdString() << ": " << janela.frameGeometry().width() << "x"
        << janela.frameGeometry().height() << "+" << janela.frameGeometry().x() << "+" << janela.frameGeometry().y()
        << " on " << area.width() << "x" << area.height();
}

// A picture of the window as it is drawn: its size, and more than one colour on it.
void fotografiaTeste(QWidget& janela)
{
    const QImage foto = janela.grab().toImage();
    // The grabbed image is measured in device pixels: a window of 1000x600 at a ratio of 2 gives
    // 2000x1200.
    ASSERT_EQ(foto.size(), janela.size() * janela.devicePixelRatio());
    QSet<QRgb> cores;
    // Samples every seventh pixel in both directions and stops at three different colours, which
    // is enough to tell a drawn window from one filled with a single colour.
    for (int y = 0; y < foto.height() && cores.size() < 3; y += 7)
        for (int x = 0; x < foto.width() && cores.size() < 3; x += 7)
            cores.insert(foto.pixel(x, y));
    EXPECT_GE(cores.size(), 3) << janela.objectName().toStdString();
    // The picture is written only when the variable names a folder. save() does not create that
    // folder, so it has to exist beforehand.
    const QString pasta = qEnvironmentVariable("KAVRO_SCREENSHOTS_DIR");
    if (!pasta.isEmpty())
        foto.save(QDir(pasta).filePath(janela.objectName() + QStringLiteral(".png")));
}

} // namespace

TEST_P(TelaNotaEntrada, TheBrowseFormAndTheEditorFitTheSmallestWorkstationScreenWithTheTotalInSight)
{
    const int chave = insereNota({.numero = 77});
    TF_Nota_Entrada_Novo& f = formMostrado();
    // The fit is only meaningful on a screen of exactly this size, so any other size ends the test
    // here.
    ASSERT_EQ(f.screen()->geometry().size(), QSize(1366, 768));
    dentroDaTelaTeste(f);
    // Pending layout and scroll bar changes are processed first; otherwise the checks could
    // measure an intermediate state.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.clientScroll()->horizontalScrollBar()->isVisible());   // every tab within the width
    fotografiaTeste(f);
    naTela(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        QCoreApplication::processEvents();   // the layouts the show asked for, as the event loop runs them
        dentroDaTelaTeste(e);
        // the values panel is never scrolled away: the whole total edit is drawn
        QWidget* total = e.DBEditValorTotal;
        ASSERT_TRUE(total->isVisible());
        // visibleRegion is clipped by the parents, so a total partly scrolled out of view would
        // give a smaller rectangle than its own rect().
        EXPECT_EQ(total->visibleRegion().boundingRect(), total->rect());
        // rect() is in the edit's own coordinates; mapping it to the editor allows the comparison
        // with the window's area.
        const QRect noEditor(total->mapTo(&e, QPoint(0, 0)), total->size());
        EXPECT_TRUE(e.rect().contains(noEditor));
        // the header and the tabs scroll instead of pushing the window off the screen
        EXPECT_LE(e.minimumSizeHint().height(), e.screen()->availableGeometry().height());
        // The checks are repeated on the conference tab, since another page's contents could ask
        // for more room and push the total out. The picture is taken on this tab.
        e.PageControl1->setCurrentWidget(e.TabSheetConferencia);
        QCoreApplication::processEvents();
        dentroDaTelaTeste(e);
        EXPECT_EQ(total->visibleRegion().boundingRect(), total->rect());
        fotografiaTeste(e);
    });
}

// googletest runs TEST_P cases only for an instantiated suite, so this line has to stay for the
// tests above to run.
KAVRO_DB_TEST_SUITE(TelaNotaEntrada);
