// The invoice print layouts on both databases: rows added, changed and deleted through the list and
// its edit form with the key from the sequence, a description that repeats refused, "A&brir Arquivo"
// saving a new row before its definition is designed, the designer's data and template store, and the
// custom paper form the managers set; the report designer on a layout: its edits, undo and redo,
// saving, the question on closing, and the caller's transaction.
#include "ModelosTestSupport.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "printing/IImpressaoDocumentos.h"
#include "printing/ImpressaoDocumentos.h"
#include "printing/IRelatoriosArmazenados.h"
#include "printing/LayoutNotaFiscal.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "printing/U_Designer.h"
#include "printing/U_LayoutNotaFiscalDetalhe.h"
#include "platform/db/Transaction.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/report/PrinterSettings.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::printing::test {
namespace {

using framework::FormPtr;

// Edit forms run as scripted dialogs, so the checks a test passes to naEdicao or desenha execute
// inside a button's click(), before that click returns. Rows are then read back from the database
// to see what was really stored.
class LayoutNotaFiscalDb : public ModelosDbTest {
protected:
    // The list's show handler is called directly, with the form as its own sender, so the test
    // does not depend on a window appearing on screen.
    FormPtr<TF_LayoutNotaFiscal> abreLista()
    {
        auto lista = framework::makeOwnedForm<TF_LayoutNotaFiscal>();
        lista->FormShow(lista.get());
        return lista;
    }
    // Opens the edit form through the button and hands it to `passo` while it is shown.
    void naEdicao(QToolButton* botao, const std::function<void(TF_LayoutNotaFiscalDetalhe&)>& passo)
    {
        // Guards against a button that opens nothing: the checks in `passo` would then be skipped
        // without a failure.
        bool mostrado = false;
        dialogs->answerDialog<TF_LayoutNotaFiscalDetalhe>([&](TF_LayoutNotaFiscalDetalhe& d) {
            mostrado = true;
            passo(d);
            // The form is answered as rejected even when `passo` has saved. A row written with
            // B_Grava or btnAbrirArquivo must therefore stay stored whatever the dialog's result
            // is.
            return int(QDialog::Rejected);
        });
        botao->click();
        EXPECT_TRUE(mostrado);
    }
    // Sets the dataset field rather than typing into the edit control, then presses the real save
    // button, so trimming, capitals and refusals are exercised through the form.
    static void grava(TF_LayoutNotaFiscalDetalhe& d, const QString& descricao)
    {
        d.MainTable->fieldByName("DESCRICAO").setAsString(descricao);
        d.B_Grava->click();
    }
    // The layout "NOTA A5" designed: `passo` drives the designer while it is open.
    void desenha(const std::function<void(TF_Designer&)>& passo)
    {
        // The designer's answer has to be in place before the edit form opens, because clicking
        // btnAbrirArquivo runs the designer nested inside the edit form's own step.
        bool aberto = false;
        dialogs->answerDialog<TF_Designer>([&](TF_Designer& d) {
            aberto = true;
            passo(d);
            // Hands back the result the designer already holds, so that what `passo` did by
            // closing it is not overwritten by the script.
            return int(d.result());
        });
        auto lista = abreLista();
        naEdicao(lista->B_Novo, [&](TF_LayoutNotaFiscalDetalhe& d) {
            // Typed in lower case; the tests built on this helper expect the stored row to read
            // NOTA A5.
            d.MainTable->fieldByName("DESCRICAO").setAsString("nota a5");
            d.btnAbrirArquivo->click();
        });
        EXPECT_TRUE(aberto);
    }
    // Ordered by key so the answer is predictable with several rows: with keys 5 and 6 in the
    // table it is the definition of 5 that is looked at.
    QString layoutGravado() const { return valor("SELECT LAYOUT FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL ORDER BY ID_LAYOUT_NOTA_FISCAL").toString(); }
    QStringList descricoes() const
    {
        // Keys grow as rows are added, so sorting by key lets the expected lists be written in the
        // order in which the tests create the rows.
        db::Query q(db());
        q.sql() << "SELECT DESCRICAO FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL ORDER BY ID_LAYOUT_NOTA_FISCAL";
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }
};

TEST_P(LayoutNotaFiscalDb, RowsAreAddedChangedAndDeletedWithTheKeyFromTheSequence)
{
    auto lista = abreLista();
    EXPECT_EQ(lista->windowTitle(), "Layout Nota Fiscal");
    // isHidden() reports an explicit hide, whereas isVisible() would also be false just because
    // the window is not on screen.
    EXPECT_TRUE(lista->B_Print->isHidden());
    EXPECT_TRUE(lista->B_Localiza->isHidden());
    QStringList titulos;
    // The whole header row is compared, so an extra or reordered column fails as well as a wrong
    // title.
    for (int c = 0; c < lista->modeloGrade()->columnCount(); ++c)
        titulos << lista->modeloGrade()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titulos, (QStringList{"Código", "Descrição"}));

    // Read inside the form before the save: the new row must carry its key from the moment the
    // form opens on it.
    double chave = 0;
    naEdicao(lista->B_Novo, [&](TF_LayoutNotaFiscalDetalhe& d) {
        EXPECT_EQ(d.windowTitle(), "Detalhes Layout Nota Fiscal");
        chave = d.MainTable->fieldByName("ID_LAYOUT_NOTA_FISCAL").asFloat();
        // Blanks on both sides and small letters, while the row is expected as NFE MODELO 1:
        // saving trims the text and turns it into capitals.
        grava(d, "  nfe modelo 1 ");
    });
    EXPECT_GT(chave, 0);
    naEdicao(lista->B_Novo, [&](TF_LayoutNotaFiscalDetalhe& d) { grava(d, "NFE MODELO 2"); });
    EXPECT_EQ(descricoes(), (QStringList{"NFE MODELO 1", "NFE MODELO 2"}));
    // The lowest stored key equals the one seen in the form, so the key was written unchanged and
    // the second row received a greater one.
    EXPECT_EQ(valor(QStringLiteral("SELECT MIN(ID_LAYOUT_NOTA_FISCAL) FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL")).toDouble(), chave);

    // B_Altera opens the list's current row, so the list is positioned first; if the row is not
    // found the test stops instead of changing another one.
    ASSERT_TRUE(lista->MainTable->locate("DESCRICAO", "NFE MODELO 1"));
    naEdicao(lista->B_Altera, [&](TF_LayoutNotaFiscalDetalhe& d) {
        EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit);
        grava(d, "NFE FORMULARIO CONTINUO");
    });
    EXPECT_EQ(descricoes(), (QStringList{"NFE FORMULARIO CONTINUO", "NFE MODELO 2"}));

    ASSERT_TRUE(lista->MainTable->locate("DESCRICAO", "NFE MODELO 2"));
    // The answer is queued before the click because the question is asked while the click is still
    // running.
    dialogs->answer(ui::Button::Yes);
    lista->B_Exclui->click();
    EXPECT_EQ(descricoes(), QStringList{"NFE FORMULARIO CONTINUO"});
    // Covers the messages of the whole test, so it also shows that the two inserts and the change
    // were saved without a word.
    EXPECT_EQ(mensagens(), QStringList{"Deseja excluir registro?"});
}

TEST_P(LayoutNotaFiscalDb, ADescriptionThatAnotherLayoutHasOrNoneIsRefused)
{
    auto lista = abreLista();
    naEdicao(lista->B_Novo, [&](TF_LayoutNotaFiscalDetalhe& d) { grava(d, "DANFE"); });
    // Three refusals: the same text, a text that becomes DANFE once trimmed and capitalised, and
    // an empty one. The first two must quote the normalised description; the empty one gets its
    // own message.
    for (const char* repetida : {"DANFE", "danfe ", ""}) {
        // Drops the messages of the attempt before, so that the count of one below belongs to this
        // attempt.
        dialogs->clear();
        naEdicao(lista->B_Novo, [&](TF_LayoutNotaFiscalDetalhe& d) { grava(d, repetida); });
        ASSERT_EQ(mensagens().size(), 1) << repetida;
        // An empty C string starts with its terminator, so this is false just for the "" case.
        if (*repetida)
            EXPECT_TRUE(mensagens()[0].contains("com a descrição \"DANFE\"")) << mensagens()[0].toStdString();
        else
            EXPECT_EQ(mensagens()[0], kDescricaoObrigatoria);
    }
    // The refused rows leave no trace although their edit form was closed with the new row still
    // pending.
    EXPECT_EQ(descricoes(), QStringList{"DANFE"});
    // changing the one row keeps its own description
    ASSERT_TRUE(lista->MainTable->locate("DESCRICAO", "DANFE"));
    dialogs->clear();
    naEdicao(lista->B_Altera, [&](TF_LayoutNotaFiscalDetalhe& d) { grava(d, "DANFE"); });
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

TEST_P(LayoutNotaFiscalDb, OpeningTheFileSavesANewRowFirstAndSaysWhenThereIsNoDesigner)
{
    auto lista = abreLista();
    // This test registers no designer, so the click goes through the save of the new row and then
    // ends in the message about the missing designer.
    naEdicao(lista->B_Novo, [&](TF_LayoutNotaFiscalDetalhe& d) {
        d.MainTable->fieldByName("DESCRICAO").setAsString("CONTINUO 80");
        d.btnAbrirArquivo->click();
        EXPECT_EQ(d.MainTable->state(), db::DatasetState::Edit) << "saved and put back into edit";
    });
    // The edit form was rejected after the click, yet the row stays: opening the file had already
    // stored it.
    EXPECT_EQ(descricoes(), QStringList{"CONTINUO 80"});
    EXPECT_EQ(mensagens(), QStringList{kDesignerIndisponivel});
}

TEST_P(LayoutNotaFiscalDb, TheDesignerGetsTheLayoutsDefinitionAndDataAndSavesIntoItsRow)
{
    // Supplies the two invoice queries in place of the program's own. The parameter is spelt in
    // lower case for the invoice and in capitals for the items, and both sources must still reach
    // the designer.
    struct Consultas : IConsultasImpressaoNotaFiscal {
        ConsultaImpressao Q_NotaFiscal() override
        {
            return {"SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO FROM KAVRO_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :id_nota_fiscal",
                    {{"id_nota_fiscal", db::FieldType::Float}}};
        }
        ConsultaImpressao Q_ItemNota() override
        {
            return {"SELECT N.ID_NOTA_FISCAL, N.VALOR_TOTAL FROM KAVRO_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL",
                    {{"ID_NOTA_FISCAL", db::FieldType::Float}}};
        }
    };
    struct Designer : IDesignerRelatorio {
        // The factory builds a new Designer for each opening, so the log lives in the test and the
        // object just points to it.
        QStringList* registro;
        explicit Designer(QStringList* r) : registro(r) {}
        // Logs three entries for a run: the name, the content it was given and the data source
        // names. It then stores a fixed text through grava, so the next run can show whether that
        // text came back.
        void Executa(DefinicaoArmazenada& d, const report::NamedSources& dados) override
        {
            *registro << d.nome << (d.conteudo.isEmpty() ? "<vazio>" : d.conteudo) << dados.names().join(",");
            d.grava("<layout versão 2/>");
        }
    };
    QStringList registro;
    framework::ScopedFormFactory<IDesignerRelatorio> designer([&](QWidget*) { return std::make_unique<Designer>(&registro); });
    framework::ScopedFormFactory<IConsultasImpressaoNotaFiscal> gerenciador([](QWidget*) { return std::make_unique<Consultas>(); });

    auto lista = abreLista();
    naEdicao(lista->B_Novo, [&](TF_LayoutNotaFiscalDetalhe& d) {
        d.MainTable->fieldByName("DESCRICAO").setAsString("DANFE A4");
        // Two openings within one edit session: the first finds no definition, the second must
        // find what the first one saved, without the edit form being reopened.
        d.btnAbrirArquivo->click();
        d.btnAbrirArquivo->click();
    });
    EXPECT_EQ(registro, (QStringList{"DANFE A4", "<vazio>", "RBpp_NotaFiscal,RBpp_ItemNota,RBpp_Imprime_Comprovante_Retencao",
                                     "DANFE A4", "<layout versão 2/>",
                                     "RBpp_NotaFiscal,RBpp_ItemNota,RBpp_Imprime_Comprovante_Retencao"}));
    // The accented letter in the text also checks that the column keeps characters beyond ASCII on
    // both databases.
    EXPECT_EQ(valor("SELECT LAYOUT FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL").toString(), "<layout versão 2/>");
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

TEST_P(LayoutNotaFiscalDb, TheDesignersDataFollowTheInvoiceAndTheVoucher)
{
    // Here the invoice query is filtered by company and sorted by key, so it yields two invoices
    // the test can step through in a known order.
    struct Consultas : IConsultasImpressaoNotaFiscal {
        ConsultaImpressao Q_NotaFiscal() override
        {
            return {"SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO FROM KAVRO_NFE.NOTA_FISCAL N WHERE N.CODIGO_EMPRESA = :EMPRESA "
                    "ORDER BY N.ID_NOTA_FISCAL",
                    {{"EMPRESA", db::FieldType::Float}}};
        }
        ConsultaImpressao Q_ItemNota() override
        {
            // The parameter is left out of the typed list on purpose of the check: its value has
            // to come from the invoice the master query stands on.
            return {"SELECT N.VALOR_TOTAL FROM KAVRO_NFE.NOTA_FISCAL N WHERE N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL", {}};
        }
    };
    framework::ScopedFormFactory<IConsultasImpressaoNotaFiscal> gerenciador([](QWidget*) { return std::make_unique<Consultas>(); });
    // Two invoices of one company with different totals, 10.5 and 20.25, so the item row tells
    // which invoice it belongs to.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, VALOR_TOTAL) VALUES (71, 4, 5001, 10.5)");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, VALOR_TOTAL) VALUES (72, 4, 5002, 20.25)");
    exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (30, 'Agropecuária Chaco', '80012345')");
    exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO, SIGLA) VALUES (6, 'GUARANI', 'Gs')");
    // The voucher's key is 1 and its relation is 900, so finding it by 900 cannot be mistaken for
    // a search by key. Supplier 30 and index 6 provide the name and the currency symbol expected
    // below.
    exec("INSERT INTO KAVRO_FIS.COMPROVANTE_RETENCAO_IVA (ID_COMPROVANTE_RETENCAO_IVA, ID_RELACIONAMENTO_RETENCAO_IVA, CODIGO_EMPRESA, "
         "CODIGO_FORNECEDOR, CODIGO_INDICE, NUMERO_COMPROVANTE, VALOR_RETENCAO_10, VALOR_TOTAL_RETIDO) "
         "VALUES (1, 900, 4, 30, 6, '001-001-0000123', 3000, 3000)");

    // Declared before the data object that receives it as owner, so it is destroyed after it.
    QObject dono;
    DadosLayoutNotaFiscal dados(&dono);
    ASSERT_TRUE(dados.Q_NotaFiscal);
    // The type comes from the list beside the SQL text, which says Float for EMPRESA.
    EXPECT_EQ(dados.Q_NotaFiscal->paramByName("EMPRESA").dataType(), db::FieldType::Float);
    dados.Q_NotaFiscal->paramByName("EMPRESA").setValue(4);
    dados.Q_NotaFiscal->open();
    const report::NamedSources fontes = dados.fontes();
    // Looked up in small letters although the source is called RBpp_ItemNota: names are matched
    // without regard to case.
    const report::DataSource* itens = fontes.find("rbpp_itemnota");
    ASSERT_TRUE(itens);
    // The test opens just the invoice query; the item row is there because the items are read
    // along with the invoice.
    ASSERT_EQ(itens->rowCount(), 1);
    EXPECT_DOUBLE_EQ(itens->value(0, "VALOR_TOTAL").toDouble(), 10.5);
    // The `itens` pointer was taken before this step and is not fetched again, so the source must
    // read the live dataset and not a snapshot.
    dados.Q_NotaFiscal->next();
    EXPECT_DOUBLE_EQ(itens->value(0, "VALOR_TOTAL").toDouble(), 20.25) << "the items follow the invoice";

    // The voucher does not hang on the invoice: it takes its own parameter and is opened by
    // itself, after `fontes` was built, and the source still shows the row.
    dados.Q_Imprime_Comprovante_Retencao->paramByName("ID_RELACIONAMENTO_RETENCAO_IVA").setValue(900);
    dados.Q_Imprime_Comprovante_Retencao->open();
    const report::DataSource* comprovante = fontes.find("RBpp_Imprime_Comprovante_Retencao");
    ASSERT_EQ(comprovante->rowCount(), 1);
    EXPECT_EQ(comprovante->value(0, "NOME_FORNECEDOR").toString(), "Agropecuária Chaco");
    EXPECT_EQ(comprovante->value(0, "SIMBOLO_MOEDA").toString(), "Gs");
    EXPECT_EQ(comprovante->value(0, "NUMERO_COMPROVANTE").toString(), "001-001-0000123");
}

TEST_P(LayoutNotaFiscalDb, TheManagersCustomFormIsOneFormAndNothingWithoutAPrinter)
{
    // Comes before the first create(), since the layout manager is obtained through its factory
    // and not by naming a class.
    registraImpressaoDocumentos();
    {
        auto layout = framework::FormFactory<ILayoutNotaFiscal>::create();
        layout->SetCustomForm("Custom", 18, 18);
        // Repeating the call with the same name and size must reuse the form: the printer is
        // expected to have one, not two.
        layout->SetCustomForm("Custom", 18, 18);
        layout->SetFormToPrinter("Custom");
    }
    // Checked after the layout object is gone, so the form and the chosen paper must outlive the
    // manager that set them.
    EXPECT_EQ(report::paperForms("EPSON_LX300").size(), 1u);
    EXPECT_EQ(report::defaultForm("EPSON_LX300"), "Custom");
    ASSERT_TRUE(report::CurrentPrinter::paper());
    // SetCustomForm takes centimetres while paper sizes are in millimetres: 18 becomes 180.
    EXPECT_EQ(report::CurrentPrinter::paper()->sizeMm, QSizeF(180, 180));

    // From here to the end of the test there is no printer, and the current printer has no paper.
    kavro::test::ScopedPrinters semImpressora({});
    auto layout = framework::FormFactory<ILayoutNotaFiscal>::create();
    // A different size from before: had it been applied, the stored form would read 210 by 290
    // instead of 180 by 180.
    layout->SetCustomForm("Custom", 21, 29);
    EXPECT_FALSE(report::CurrentPrinter::paper());
    EXPECT_EQ(report::paperForm("EPSON_LX300", "Custom")->sizeMm, QSizeF(180, 180)) << "no printer, no change";
}

TEST_P(LayoutNotaFiscalDb, TheDesignersEditsUndoRedoAndSaveIntoTheLayout)
{
    framework::ScopedFormFactory<IDesignerRelatorio> fabrica([](QWidget* p) { return std::make_unique<TF_Designer>(p); });
    desenha([&](TF_Designer& d) {
        EXPECT_EQ(descricoes(), QStringList{"NOTA A5"}) << "the new row is saved before the designer opens";
        EXPECT_EQ(d.windowTitle(), "Gerador de Relatórios");
        EXPECT_TRUE(d.windowState().testFlag(Qt::WindowMaximized));
        SessaoDesigner& s = *d.sessao();
        report::DefinitionEditor& ed = s.editor();
        EXPECT_TRUE(ed.fields().contains("RBpp_NotaFiscal.NOME_ENTIDADE")) << ed.fields().join(",").toStdString();
        // addBand returns the identifier that addField needs to place the field in that band; the
        // field's own identifier then becomes the selection that the arrow keys act on.
        const QString banda = ed.addBand("detail", 5);
        d.seleciona(ed.addField(banda, "VALOR_TOTAL", {100, 0, 30, 5}));
        // An arrow moves the selection by 0.1 and Shift with an arrow by 1: two steps right take x
        // from 100 to 100.2, one Shift step down takes y from 0 to 1.
        QTest::keyClick(d.pagina, Qt::Key_Right);
        QTest::keyClick(d.pagina, Qt::Key_Right);
        QTest::keyClick(d.pagina, Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(ed.rect(s.selecao), QRectF(100.2, 1, 30, 5));
        // This edit goes straight to the editor and not through the form, so atualiza() brings the
        // form up to date before its actions are triggered.
        ed.set(s.selecao, "format", "#,##0.00");
        d.atualiza();
        for (int i = 0; i < 3; ++i)
            d.acaoDesfazer->trigger();   // the format, the move down, the second move right
        // The undos left x at 100.1 and y at 0. Two redos restore 100.2 and then 1, while the
        // format stays undone and reads empty. Each key press must thus be an undo step of its
        // own.
        d.acaoRefazer->trigger();
        d.acaoRefazer->trigger();
        EXPECT_EQ(ed.rect(s.selecao), QRectF(100.2, 1, 30, 5));
        EXPECT_EQ(ed.at(s.selecao)["format"], "");
        d.salva();
        EXPECT_TRUE(d.fecha()) << "nothing left to save: no question";
    });
    // Opened without text translation and compared as a whole, so key order, spacing and line ends
    // of the written JSON count too.
    QFile golden(QStringLiteral(KAVRO_SOURCE_DIR "/tests/printing/goldens/designer_nota_a5.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(layoutGravado(), QString::fromUtf8(golden.readAll()));
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

TEST_P(LayoutNotaFiscalDb, ClosingWithChangesAsksCancelKeepsTheDesignerAndNoLeavesTheLayout)
{
    framework::ScopedFormFactory<IDesignerRelatorio> fabrica([](QWidget* p) { return std::make_unique<TF_Designer>(p); });
    desenha([&](TF_Designer& d) {
        // The summary band is saved first; the title band added after it is the unsaved change the
        // closing questions are about.
        d.sessao()->editor().addBand("summary", 8);
        d.salva();
        d.sessao()->editor().addBand("title", 12);
        // One answer is queued for each attempt to close. Cancel must leave the change pending, or
        // the second attempt would not ask again.
        dialogs->answer(ui::Button::Cancel);
        EXPECT_FALSE(d.fecha()) << "Cancel keeps it open";
        dialogs->answer(ui::Button::No);
        EXPECT_TRUE(d.fecha());
    });
    const QString gravado = layoutGravado();
    EXPECT_TRUE(gravado.contains("\"summary\"")) << gravado.toStdString();
    EXPECT_FALSE(gravado.contains("\"title\": \"\"")) << "saving names the definition after the layout";
    EXPECT_TRUE(gravado.contains("\"title\": \"NOTA A5\""));
    // The word title also occurs as the key of the definition's own title, so the band is looked
    // for by its kind.
    EXPECT_FALSE(gravado.contains("\"kind\": \"title\"")) << "No leaves the layout as it was";
    EXPECT_EQ(mensagens(), (QStringList{kSalvarAlteracoes, kSalvarAlteracoes}));

    // Yes saves on closing
    auto lista = abreLista();
    // The table holds a single row by now, so the newly opened list already stands on it.
    naEdicao(lista->B_Altera, [&](TF_LayoutNotaFiscalDetalhe& det) {
        dialogs->answerDialog<TF_Designer>([&](TF_Designer& d) {
            EXPECT_FALSE(d.sessao()->editor().modified()) << "the stored definition loads as saved";
            d.sessao()->editor().addBand("title", 12);
            dialogs->answer(ui::Button::Yes);
            EXPECT_TRUE(d.fecha());
            return int(QDialog::Accepted);
        });
        det.btnAbrirArquivo->click();
    });
    EXPECT_TRUE(layoutGravado().contains("\"kind\": \"title\""));
}

TEST_P(LayoutNotaFiscalDb, TheDesignerNeverCommitsTheCallersTransaction)
{
    framework::ScopedFormFactory<IDesignerRelatorio> fabrica([](QWidget* p) { return std::make_unique<TF_Designer>(p); });
    // Row 5 is stored before the caller's transaction begins and row 6 inside it, so after the
    // rollback just row 5 may remain.
    exec("INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO) VALUES (5, 'NOTA A5')");
    {
        db::Transaction chamador(db());
        exec("INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO) VALUES (6, 'DO CHAMADOR')");
        auto lista = abreLista();
        lista->MainTable->first();
        naEdicao(lista->B_Altera, [&](TF_LayoutNotaFiscalDetalhe& det) {
            dialogs->answerDialog<TF_Designer>([&](TF_Designer& d) {
                d.sessao()->editor().addBand("detail", 5);
                d.salva();
                EXPECT_TRUE(d.fecha());
                return int(QDialog::Accepted);
            });
            det.btnAbrirArquivo->click();
        });
        // The save is visible inside the open transaction. Had the designer committed to achieve
        // that, row 6 would survive the rollback below.
        EXPECT_TRUE(layoutGravado().contains("\"detail\""));
        chamador.rollback();
    }
    EXPECT_EQ(descricoes(), QStringList{"NOTA A5"}) << "the caller's row was never committed";
}

TEST_P(LayoutNotaFiscalDb, ADefinitionThatDoesNotLoadOpensNoDesigner)
{
    // The real designer is registered, so the one message must come from the definition and not
    // from a missing designer.
    framework::ScopedFormFactory<IDesignerRelatorio> fabrica([](QWidget* p) { return std::make_unique<TF_Designer>(p); });
    // The JSON is well formed and its band list is merely empty, which leaves the version number
    // as the reason for the refusal.
    exec("INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (5, 'NOTA A5', "
         "'{\"version\": 9, \"bands\": []}')");
    auto lista = abreLista();
    naEdicao(lista->B_Altera, [&](TF_LayoutNotaFiscalDetalhe& det) { det.btnAbrirArquivo->click(); });
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_TRUE(mensagens().first().contains("version: versão 9")) << mensagens().first().toStdString();
    EXPECT_TRUE(dialogs->dialogsRun().size() == 1) << "only the edit form was shown";
    // A definition that cannot be read is kept exactly as stored, not emptied or rewritten.
    EXPECT_EQ(layoutGravado(), "{\"version\": 9, \"bands\": []}");
}

// Parameterised tests run just when their fixture is instantiated; this line does it for the
// databases.
KAVRO_DB_TEST_SUITE(LayoutNotaFiscalDb);

} // namespace
} // namespace kavro::printing::test
