// The invoice editor's frame on both databases: its sub-dialogs, the child datasets reopened for
// each invoice it shows, what the show sets by configuration, situation and origin, and the
// questions of the close.
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/db/Field.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
#include <vector>

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_Entrada_Detalhe_Novo;
using inbound::TF_Nota_Entrada_Novo;

namespace {

// A page's visibility belongs to its tab, so the page is looked up by index. A widget that is no
// page of `paginas` has index -1 and reads as hidden too.
bool abaVisivel(const QTabWidget* paginas, QWidget* aba)
{
    return paginas->isTabVisible(paginas->indexOf(aba));
}

class EditorNotaDetalhe : public NotaEntradaDbTest {
protected:
    // the sub-dialogs are fakes, whatever another test left installed
    FakesFormularios subDialogos;

    // A column name cannot be bound as a parameter, so it goes into the SQL text and only the
    // value is bound. The UPDATE has no WHERE: every row of the table takes the value, and it
    // stays there until it is set again.
    void configura(const char* coluna, const QVariant& valor)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET %1 = :VALOR").arg(QLatin1String(coluna));
        q.paramByName("VALOR").setValue(valor);
        q.execSql();
    }
    // The caller chooses the id, so it must not repeat within a test. DESCRICAO is not filled
    // here; a test that edits and posts the row has to supply it.
    void anexo(int id, int nota, const QString& nome)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, NOME_ARQUIVO)"
                << " VALUES (:ID, :NOTA, :NOME)";
        q.paramByName("ID").setAsFloat(id);
        q.paramByName("NOTA").setAsFloat(nota);
        q.paramByName("NOME").setAsString(nome);
        q.execSql();
    }
    // Dereferences the global without a check, so call it only once formMostrado() has made the
    // main form and, with it, the editor.
    TF_Nota_Entrada_Detalhe_Novo& editor() { return *inbound::F_Nota_Entrada_Detalhe_Novo; }
    // Alter on the invoice; `durante` runs while the editor is shown.
    void altera(TF_Nota_Entrada_Novo& f, int chave, std::function<void(TF_Nota_Entrada_Detalhe_Novo&)> durante)
    {
        abreTudo(f);
        // ASSERT returns from altera only. With a key that is not in the list the editor is not
        // shown, `durante` does not run, and the calling test goes on.
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
        // The answer has to be in place before the click, because the click shows the editor and
        // comes back only when the dialog has ended. `durante` is captured by value, so the stored
        // answer holds its own copy.
        dialogs->answerDialog([this, durante](QDialog&) {
            durante(editor());
            return 0;
        });
        // Calls the handler itself with the button as its argument, so the test does not depend on
        // the button being enabled.
        f.B_AlteraClick(f.B_Altera);
    }
};

// Each fake writes its name into one list when it is configured, so the list shows the order of
// creation and would grow if a sub-dialog were made a second time.
TEST_P(EditorNotaDetalhe, SubDialogsAreMadeOnceInOrderBeforeAnyInvoiceAndFreedWithTheEditor)
{
    FakesFormularios fakes;
    QStringList ordem;
    // The inner lambda takes auto& so that one recorder fits the configuration callback of every
    // fake, whatever its type.
    const auto anota = [&ordem](const char* nome) { return [&ordem, nome](auto&) { ordem << QString::fromLatin1(nome); }; };
    fakes.frete.configura = anota("frete");
    fakes.ordem.configura = anota("ordem");
    fakes.item.configura = anota("item");
    fakes.outraTributacao.configura = anota("outraTributacao");
    fakes.divergencia.configura = anota("divergencia");
    fakes.custo.configura = anota("custo");
    fakes.historicoEquipamento.configura = anota("historicoEquipamento");
    fakes.tributacao.configura = anota("tributacao");
    fakes.anexos.configura = anota("anexos");

    const int chave = insereNota({.numero = 10});
    TF_Nota_Entrada_Novo& f = formMostrado();
    const QStringList esperada = {"frete", "ordem", "item", "outraTributacao", "divergencia", "custo", "historicoEquipamento",
                                  "tributacao", "anexos"};
    // The list is already full here, before the first altera: the sub-dialogs come with the form
    // and not with an invoice.
    EXPECT_EQ(ordem, esperada);
    TF_Nota_Entrada_Detalhe_Novo& e = editor();
    EXPECT_EQ(e.F_Nota_Entrada_Frete_Novo, fakes.frete.ultimo);
    EXPECT_EQ(e.F_Nota_Entrada_Detalhe_Ordem_Novo, fakes.ordem.ultimo);
    // The item editor is reached through a global of its own, not through a member of the editor.
    // That is why its release is checked further down by the global turning null.
    EXPECT_EQ(inbound::F_Nota_Entrada_Detalhe_Item_Novo, fakes.item.ultimo);
    EXPECT_EQ(e.F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo, fakes.outraTributacao.ultimo);
    EXPECT_EQ(e.F_Consulta_Divergencia_Detalhe_Novo, fakes.divergencia.ultimo);
    EXPECT_EQ(e.F_Nota_Entrada_Detalhe_Custo_Novo, fakes.custo.ultimo);
    EXPECT_EQ(e.F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo, fakes.historicoEquipamento.ultimo);
    EXPECT_EQ(e.F_Nota_Entrada_Detalhe_Tributacao_Novo, fakes.tributacao.ultimo);
    EXPECT_EQ(e.F_Nota_Entrada_Detalhe_Anexos_Novo, fakes.anexos.ultimo);
    // each sub-dialog's own form goes with it
    std::vector<QPointer<QDialog>> formularios;
    // A QPointer turns null by itself when its object is destroyed, so it can still be asked after
    // the editor is gone. The item editor is left out of this list.
    for (QDialog* d : {&fakes.frete.ultimo->form(), &fakes.ordem.ultimo->form(), &fakes.outraTributacao.ultimo->form(),
                       &fakes.divergencia.ultimo->form(), &fakes.custo.ultimo->form(), &fakes.historicoEquipamento.ultimo->form(),
                       &fakes.tributacao.ultimo->form(), &fakes.anexos.ultimo->form()})
        formularios.emplace_back(d);

    // Shown twice, so that reuse is tested on a first show and on one that follows a close.
    for (int vez = 0; vez < 2; ++vez)
        altera(f, chave, [](TF_Nota_Entrada_Detalhe_Novo& e) { e.close(); });
    EXPECT_EQ(ordem, esperada);   // none made again for an invoice

    // From here `f` and `e` refer to destroyed objects; only the global and the QPointers may be
    // read.
    liberaForm();
    EXPECT_EQ(inbound::F_Nota_Entrada_Detalhe_Item_Novo, nullptr);
    for (size_t i = 0; i < formularios.size(); ++i)
        EXPECT_TRUE(formularios[i].isNull()) << i;
}

// Compares the key bound to each dataset with the invoice being shown, for three invoices in a row
// through the same editor. A dataset that stayed on the previous invoice would fail from the
// second round on.
TEST_P(EditorNotaDetalhe, EachInvoiceShownReopensEveryChildDatasetWithItsOwnKey)
{
    std::vector<int> chaves;
    // Gives invoices 20, 21 and 22 one attachment each, nota0.pdf to nota2.pdf with ids 9600 to
    // 9602, so the file name alone tells whose rows were read.
    for (int i = 0; i < 3; ++i) {
        chaves.push_back(insereNota({.numero = 20 + i}));
        anexo(9600 + i, chaves.back(), QStringLiteral("nota%1.pdf").arg(i));
    }
    TF_Nota_Entrada_Novo& f = formMostrado();
    TF_Nota_Entrada_Detalhe_Novo& e = editor();
    // The parameter's name is kept with each query because Q_VerificaNotasReferenciadas calls its
    // key SEQUENCIAL_NOTA, unlike the others.
    struct Consulta {
        QString nome;
        db::Query* dataset;
        QString parametro;
    };
    std::vector<Consulta> consultas = {
        {"Q_Total_Custo", &e.Q_Total_Custo, "SEQUENCIAL_NOTA_ENTRADA"},
        {"Q_BO", &e.Q_BO, "SEQUENCIAL_NOTA_ENTRADA"},
        {"Q_OrdemAbastecimento", &e.Q_OrdemAbastecimento, "SEQUENCIAL_NOTA_ENTRADA"},
        {"Q_VerificaNotasReferenciadas", &e.Q_VerificaNotasReferenciadas, "SEQUENCIAL_NOTA"},
    };
    // The children come from the editor's own list, so a dataset added there is tested without a
    // change here, provided its key parameter has the usual name.
    for (const inbound::DatasetFilhoNota& filho : e.datasetsFilhos())
        if (filho.dataset != &e.Q_HistoricoEquip && filho.dataset != &e.Q_Titulo_Compensacao)   // reopened by their tabs
            consultas.push_back({filho.nome, filho.dataset, "SEQUENCIAL_NOTA_ENTRADA"});
    for (int i = 0; i < 3; ++i) {
        const int chave = chaves[size_t(i)];
        altera(f, chave, [&, i, chave](TF_Nota_Entrada_Detalhe_Novo& ed) {
            // Looks at the open state and the bound key instead of the rows, which also works for
            // a child that has no rows for this invoice.
            for (const Consulta& c : consultas) {
                SCOPED_TRACE(c.nome.toStdString());
                EXPECT_TRUE(c.dataset->active());
                EXPECT_EQ(c.dataset->paramByName(c.parametro).value().toDouble(), chave);
            }
            // The count comes first: exactly one row means that the name read next cannot come
            // from a result that mixes invoices.
            ASSERT_EQ(ed.Q_NotaEntradaAnexos.recordCount(), 1);
            EXPECT_EQ(ed.Q_NotaEntradaAnexos.fieldByName("NOME_ARQUIVO").asString(), QStringLiteral("nota%1.pdf").arg(i));
            ed.close();
        });
        // the close closes them again
        EXPECT_FALSE(e.Q_Item_Entrada.active());
        EXPECT_FALSE(e.Q_NotaEntradaAnexos.active());
    }
}

TEST_P(EditorNotaDetalhe, TheChildsUpdateObjectWritesItsTableByItsKey)
{
    const int chave = insereNota({.numero = 30});
    anexo(9610, chave, QStringLiteral("antes.pdf"));
    TF_Nota_Entrada_Novo& f = formMostrado();
    altera(f, chave, [](TF_Nota_Entrada_Detalhe_Novo& e) {
        db::Query& anexos = e.Q_NotaEntradaAnexos;
        anexos.edit();
        anexos.fieldByName("NOME_ARQUIVO").setAsString(QStringLiteral("depois.pdf"));
        anexos.fieldByName("DESCRICAO").setAsString(QStringLiteral("NOTA DIGITALIZADA"));   // an attachment needs one
        anexos.post();
        // The order matters: post ends the edit, applyUpdates sends the pending change to the
        // table, and commitUpdates then clears it from the dataset.
        anexos.applyUpdates();
        anexos.commitUpdates();
        e.close();
    });
    // Reads with a query of its own after the editor has closed, so the name comes from the table
    // and not from what the child dataset still held.
    db::Query q(db());
    q.sql() << "SELECT NOME_ARQUIVO FROM KAVRO_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = 9610";
    q.open();
    EXPECT_EQ(q.fieldByName("NOME_ARQUIVO").asString(), "depois.pdf");
}

// Each case lists only the columns that differ from the defaults the loop sets, the invoice to
// insert, and the checks to run while the editor is on screen.
TEST_P(EditorNotaDetalhe, WhatTheShowSetsByConfigurationSituationAndOrigin)
{
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, QVariant>> configuracao;
        Nota nota;
        std::function<void(TF_Nota_Entrada_Detalhe_Novo&)> confere;
    };
    const Caso casos[] = {
        {"document number hidden, complement in its place", {{"DOCUMENTO_NOTA_ENTRADA", 1}}, {.numero = 41},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             // isVisibleTo asks for the state relative to the editor, so the answer does not
             // depend on the editor's own window being on screen.
             EXPECT_FALSE(e.DBEdit25->isVisibleTo(&e));
             EXPECT_FALSE(e.Label29->isVisibleTo(&e));
             // the complement at the numbers' place, the document 76 pixels after it
             EXPECT_EQ(e.DBEdit30->x(), 0);
             EXPECT_EQ(e.DBEdit25->x(), 76);
             EXPECT_EQ(e.DBEdit30->property("TabOrder").toInt(), 3);
             EXPECT_EQ(e.DBEdit25->property("TabOrder").toInt(), 4);
         }},
        {"complement number shown", {{"VISUALIZA_NUMERO_COMPLEMENTO", 1}}, {.numero = 42},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             EXPECT_TRUE(e.DBEdit25->isVisibleTo(&e));
             EXPECT_TRUE(e.DBEdit30->isVisibleTo(&e));
             EXPECT_TRUE(e.Label29->isVisibleTo(&e));
             // The reverse of the case above: the document number is at 0 and the complement at
             // 76. The tab order goes with the position, so the leftmost box has 3 in both cases.
             EXPECT_EQ(e.DBEdit25->x(), 0);
             EXPECT_EQ(e.DBEdit30->x(), 76);
             EXPECT_EQ(e.DBEdit25->property("TabOrder").toInt(), 3);
         }},
        {"neither", {}, {.numero = 43},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             // With both columns at 0 the document number is shown alone, without the complement
             // or the label.
             EXPECT_TRUE(e.DBEdit25->isVisibleTo(&e));
             EXPECT_FALSE(e.DBEdit30->isVisibleTo(&e));
             EXPECT_FALSE(e.Label29->isVisibleTo(&e));
             EXPECT_EQ(e.L_Empenho->text(), "Empenho");
             EXPECT_EQ(e.GrIcmsIpi->title(), "ICMS/IPI/PIS/COFINS/ISS");
             EXPECT_FALSE(abaVisivel(e.PageControl2, e.tbsContabil));
         }},
        {"unified chart of accounts", {{"PLANO_CONTAS_UNIFICADO", 1}}, {.numero = 44},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             EXPECT_EQ(e.plano_contas_unificado, 1);
             EXPECT_EQ(e.L_Empenho->text(), "Conta Contábil");
             EXPECT_FALSE(e.pnDistribuicaoFinanceiraTopo->isVisibleTo(&e));
         }},
        {"value-added tax country", {{"CODIGO_PAIS_EMPRESA", 5860}}, {.numero = 45},
         [](TF_Nota_Entrada_Detalhe_Novo& e) { EXPECT_EQ(e.GrIcmsIpi->title(), "IVA"); }},
        {"cost object configured", {{"UTILIZA_OBJETO_CUSTO_ENTRADA", 1}}, {.numero = 46},
         [](TF_Nota_Entrada_Detalhe_Novo& e) { EXPECT_TRUE(abaVisivel(e.PageControl2, e.tbsContabil)); }},
        {"warnings: write-off offered", {}, {.numero = 47, .situacao = "V"},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             // The button and its menu entry must agree, so both are checked. A warning can be
             // written off but not reopened, and the invoice can still be closed.
             EXPECT_TRUE(e.b_baixar->isEnabled());
             EXPECT_TRUE(e.BaixarDivergncias1->isEnabled());
             EXPECT_FALSE(e.b_reabrir->isEnabled());
             EXPECT_FALSE(e.ReabrirDivergncias1->isEnabled());
             EXPECT_TRUE(e.b_conferir_nota->isEnabled());
             EXPECT_FALSE(e.btnProtocolo->isEnabled());
         }},
        {"closed: protocol", {}, {.numero = 48, .situacao = "F"},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             EXPECT_FALSE(e.b_baixar->isEnabled());
             EXPECT_TRUE(e.btnProtocolo->isEnabled());
             EXPECT_TRUE(e.Protocolo1->isEnabled());
             // Stays enabled on a closed invoice, because the same button then reopens it.
             EXPECT_TRUE(e.b_conferir_nota->isEnabled());
         }},
        {"cancelled: no close", {}, {.numero = 49, .situacao = "C"},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             EXPECT_FALSE(e.b_conferir_nota->isEnabled());
             EXPECT_FALSE(e.btnProtocolo->isEnabled());
         }},
        {"made by a receipt", {}, {.numero = 50, .origem = "R"},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             EXPECT_FALSE(e.GroupBox1->isEnabled());
             EXPECT_FALSE(e.b_add_vencimento->isEnabled());
             EXPECT_FALSE(e.Adiciona2->isEnabled());
             // The origin locks the adding of due dates, not the grid that shows them.
             EXPECT_TRUE(e.view_Titulo_Pagar->isEnabled());
         }},
        {"typed here", {}, {.numero = 51, .origem = "M"},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             EXPECT_TRUE(e.GroupBox1->isEnabled());
             EXPECT_TRUE(e.b_add_vencimento->isEnabled());
             EXPECT_TRUE(e.Exclui2->isEnabled());
         }},
        {"existing invoice", {}, {.numero = 52},
         [](TF_Nota_Entrada_Detalhe_Novo& e) {
             // auxT is 1 for an invoice that exists and 0 for a new one, as the test of the new
             // invoice shows. numero_antigo takes the number the invoice had when it was opened.
             EXPECT_EQ(e.auxT, 1);
             EXPECT_EQ(e.numero_antigo, 52);
             EXPECT_FALSE(e.DBEdit28->isEnabled());
             EXPECT_FALSE(e.b_categoria->isEnabled());
             // without items or titles its currency can still be changed
             EXPECT_TRUE(e.DBEdit31->isEnabled());
             // no cost date configured: no financial distribution
             EXPECT_FALSE(e.GrCusto->isVisibleTo(&e));
             // the company does not compensate receivables: the titles straight on the financial tab
             EXPECT_FALSE(e.pgcTitulos->isVisibleTo(&e));
             // The group of titles is moved out of the hidden page control onto the tab itself;
             // left inside, it would be hidden with it.
             EXPECT_EQ(e.GrTitulo->parentWidget(), e.TabSheetCusto);
             EXPECT_EQ(e.GrTitulo->title(), " Títulos a Pagar ");
             // The height is set although the group is hidden. The division is between integers,
             // so an odd tab height is rounded down.
             EXPECT_EQ(e.GrCusto->height(), e.TabSheetCusto->height() / 2);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The table keeps what the previous case wrote, so all five columns go back to their
        // defaults first. The first case leaves DOCUMENTO_NOTA_ENTRADA at 1, for instance, and the
        // second needs it at 0 again.
        configura("DOCUMENTO_NOTA_ENTRADA", 0);
        configura("VISUALIZA_NUMERO_COMPLEMENTO", 0);
        configura("PLANO_CONTAS_UNIFICADO", 0);
        configura("UTILIZA_OBJETO_CUSTO_ENTRADA", 0);
        configura("CODIGO_PAIS_EMPRESA", 1058);
        for (const auto& [coluna, valor] : c.configuracao)
            configura(coluna, valor);
        const int chave = insereNota(c.nota);
        TF_Nota_Entrada_Novo& f = formMostrado();
        altera(f, chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            c.confere(e);
            e.close();
        });
        // The editor is the only dialog run. The count holds for each case because the record is
        // cleared at the end of the loop, and the form is freed there so that no case sees
        // controls set by another.
        EXPECT_EQ(dialogs->dialogsRun().size(), 1u);
        liberaForm();
        dialogs->clear();
    }
}

TEST_P(EditorNotaDetalhe, ANewInvoiceHasNoOldNumberAndEachShowStartsClean)
{
    const int chave = insereNota({.numero = 60});
    TF_Nota_Entrada_Novo& f = formMostrado();
    altera(f, chave, [](TF_Nota_Entrada_Detalhe_Novo& e) {
        EXPECT_EQ(e.numero_antigo, 60);
        e.close();
    });
    // what the last invoice left behind
    editor().encontrouDivergencia = true;
    // These are dirtied after the close, so the clean values found below can only come from the
    // next show.
    editor().Tipo_Operacao = QStringLiteral("I");
    editor().EnviaWebHooks = QStringLiteral("S");
    // A new invoice does not go through altera, so the answer is set here. It returns without
    // calling close().
    dialogs->answerDialog([this](QDialog&) {
        TF_Nota_Entrada_Detalhe_Novo& e = editor();
        EXPECT_EQ(e.auxT, 0);
        EXPECT_EQ(e.numero_antigo, 0);
        EXPECT_FALSE(e.encontrouDivergencia);
        EXPECT_EQ(e.PageControl1->currentWidget(), e.TabSheetItens);
        EXPECT_TRUE(e.Tipo_Operacao.isEmpty());
        EXPECT_TRUE(e.EnviaWebHooks.isEmpty());
        // An existing invoice has these two locked; a new one has to leave the category open to be
        // chosen.
        EXPECT_TRUE(e.DBEdit28->isEnabled());
        EXPECT_TRUE(e.b_categoria->isEnabled());
        EXPECT_TRUE(e.DBEdit31->isEnabled());
        EXPECT_FALSE(e.GrCusto->isVisibleTo(&e));   // no cost date configured
        EXPECT_TRUE(e.V_Carrega_CPF_CNPJ);
        EXPECT_EQ(e.ErroChaveAcessoSefaz, "N");
        return 0;
    });
    f.B_NovoClick(f.B_Novo);
    // Once the editor is gone the list must not be left in the middle of the insert that the click
    // began.
    EXPECT_FALSE(f.Q_Nota_Entrada.editing());
}

// An item editor whose discount check, run by the show, finds a problem when told to.
class ItemQueAcusa : public FakeItem {
public:
    using FakeItem::FakeItem;
    bool acusa = false;
    // Runs inside the editor's show, which is why it can raise the flag on the global editor. It
    // then passes the call on, so the fake behaves as usual whether or not a problem was reported.
    bool configurarCampoDesconto(double item, double desconto, const QString& gravar) override
    {
        if (acusa)
            inbound::F_Nota_Entrada_Detalhe_Novo->encontrouDivergencia = true;
        return FakeItem::configurarCampoDesconto(item, desconto, gravar);
    }
};

// The show has to clear the flag before it runs the discount check. Cleared afterwards, the
// problem just found would be lost and the first show would open on the items tab; not cleared at
// all, the second show would still land on the conference tab.
TEST_P(EditorNotaDetalhe, AProblemFoundDuringAShowEndsThatShowOnTheConferenceTabOnly)
{
    ItemQueAcusa* item = nullptr;
    // Replaces the fixture's fake item editor for the length of this test. It has to be in force
    // before formMostrado(), since the item editor is made along with the form.
    framework::ScopedFormFactory<inbound::INota_Entrada_Detalhe_Item_Novo> fabrica([&item](QWidget*) {
        auto f = std::make_unique<ItemQueAcusa>(std::make_shared<RegistroChamadas>());
        // The raw pointer is taken before the unique_ptr is moved out. It owns nothing and is good
        // only while the form lives.
        item = f.get();
        return std::unique_ptr<inbound::INota_Entrada_Detalhe_Item_Novo>(std::move(f));
    });
    const int chave = insereNota({.numero = 65});
    TF_Nota_Entrada_Novo& f = formMostrado();
    // Proves that the factory was used, before the pointer is dereferenced.
    ASSERT_NE(item, nullptr);
    item->acusa = true;
    altera(f, chave, [](TF_Nota_Entrada_Detalhe_Novo& e) {
        EXPECT_EQ(e.PageControl1->currentWidget(), e.TabSheetConferencia);
        e.close();
    });
    item->acusa = false;
    altera(f, chave, [](TF_Nota_Entrada_Detalhe_Novo& e) {
        EXPECT_FALSE(e.encontrouDivergencia);
        EXPECT_EQ(e.PageControl1->currentWidget(), e.TabSheetItens);
        e.close();
    });
}

TEST_P(EditorNotaDetalhe, CloseAsksAboutInvoiceExpensesThatDifferFromTheTotal)
{
    const int chave = insereNota({.numero = 70});
    // One cent above the 100.00 given to the invoices below, so the smallest difference in money
    // must already bring up the question.
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 100.01 WHERE NOTA_ENTRADA = 70"));
    // the invoices tab exists for a category that uses invoices
    exec(QStringLiteral("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1"));
    TF_Nota_Entrada_Novo& f = formMostrado();
    altera(f, chave, [this](TF_Nota_Entrada_Detalhe_Novo& e) {
        const QString pergunta = "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?";
        // The sum is set on the editor directly, so no invoice rows are needed.
        e.valor_total_invoice = 100.00;
        dialogs->answer(ui::Button::No);
        e.close();
        EXPECT_TRUE(e.isVisible());   // No keeps the editor open
        EXPECT_EQ(dialogs->texts(), QStringList{pergunta});
        // A refused close must stop before it closes the child datasets, or the editor would stay
        // open without its rows.
        EXPECT_TRUE(e.Q_Item_Entrada.active());

        e.valor_total_invoice = 100.01;
        e.close();
        EXPECT_FALSE(e.isVisible());
        // The list of texts still holds the question of the first close, so an unchanged list
        // means that nothing more was asked.
        EXPECT_EQ(dialogs->texts(), QStringList{pergunta});   // equal values: no question
    });
}

TEST_P(EditorNotaDetalhe, CloseOfAnInvoiceWithDivergencesAsksAndNoKeepsItInEdit)
{
    const int chave = insereNota({.numero = 80, .situacao = "D"});
    TF_Nota_Entrada_Novo& f = formMostrado();
    int nova = 0;
    altera(f, chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // Takes the list out of edit first. When it is found in edit again below, only the refused
        // close can have put it there.
        f.Q_Nota_Entrada.cancel();
        dialogs->answer(ui::Button::No);
        e.close();
        EXPECT_TRUE(e.isVisible());
        EXPECT_TRUE(f.Q_Nota_Entrada.editing());
        EXPECT_EQ(dialogs->texts(), QStringList{"Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"});

        // another workstation adds an invoice while this one is open
        nova = insereNota({.numero = 81});
        dialogs->answer(ui::Button::Yes);
        // The refused close left the invoice in edit, so the edit is cancelled again before the
        // second try.
        f.Q_Nota_Entrada.cancel();
        e.close();
        EXPECT_FALSE(e.isVisible());
    });
    // the close read the list again
    EXPECT_TRUE(chaves(f.Q_Nota_Entrada).contains(nova));
}

// The list read again after the editor closes stays on the invoice the clerk worked on, with the
// situation it was left in.
TEST_P(EditorNotaDetalhe, TheListReadAgainAfterTheCloseStaysOnThatInvoice)
{
    for (int numero : {91, 92, 93})
        insereNota({.numero = numero});
    TF_Nota_Entrada_Novo& f = formMostrado();
    abreTudo(f);
    // the second row of the list, where a list read again does not start
    const int segunda = int(db::convert::toFloat(f.Q_Nota_Entrada.valueAt(1, f.Q_Nota_Entrada.fieldByName("SEQUENCIAL_NOTA_ENTRADA").index())));
    altera(f, segunda, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // another workstation closes it meanwhile
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(segunda));
        // Drops the list's pending edit, so the situation read after the close is the one just
        // written to the table.
        f.Q_Nota_Entrada.cancel();
        // Leaves by the exit button, where the other tests call close().
        e.B_Sair->click();
        EXPECT_FALSE(e.isVisible());
    });
    ASSERT_EQ(chaves(f.Q_Nota_Entrada).size(), 3);
    EXPECT_EQ(f.Q_Nota_Entrada.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger(), segunda);
    // The row had another situation when the list was opened, so finding F shows that it was read
    // again and not merely kept.
    EXPECT_EQ(f.Q_Nota_Entrada.fieldByName("SITUACAO").asString(), QStringLiteral("F"));
}

// Gives the parameterized tests above their databases; a TEST_P without an instantiation does not
// run.
KAVRO_DB_TEST_SUITE(EditorNotaDetalhe);

} // namespace
