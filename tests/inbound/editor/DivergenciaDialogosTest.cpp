// The divergence dialogs of the invoice editor: the detail list leaves out the refused divergences
// and those of an item occurrence, its cells' colours; the write-off justification's refusals and
// limit; the four financial dialogs made without an invoice, with their captions and controls.
#include "core/CoreDbTest.h"
#include "framework/widgets/FormFactory.h"
#include "inbound/editor/U_Consulta_Divergencia_Baixar.h"
#include "inbound/editor/U_Consulta_Divergencia_Detalhe_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DialogService.h"

#include <QDialog>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Makes the form through its factory function with no parent, so the returned unique_ptr alone
// owns it and frees it at the end of the check. The checks are EXPECTs: a wrong caption does not
// hide a missing control, and the trace names the dialog that failed.
template <class I>
void confereDialogo(std::unique_ptr<I> (*cria)(QWidget*), const QString& classe, const QString& titulo, const QStringList& controles)
{
    SCOPED_TRACE(classe.toStdString());
    const auto f = cria(nullptr);
    EXPECT_EQ(f->form().objectName(), classe);
    EXPECT_EQ(f->form().windowTitle(), titulo);
    // The search goes through all descendants by object name, so a control nested in a panel is
    // found too. The template keyword is required because the type of f depends on I.
    for (const QString& c : controles)
        EXPECT_NE(f->form().template findChild<QWidget*>(c), nullptr) << c.toStdString();
}

TEST(FinancialDialogs, MadeWithoutAnInvoiceWithCaptionsAndTheControlsTheEditorReaches)
{
    // Must come before the first factory call: an invoice left in the editor context by an earlier
    // test could otherwise reach the dialogs.
    contextoEditorNota() = {};
    confereDialogo(criaConsulta_Divergencia_Detalhe_Novo, "TF_Consulta_Divergencia_Detalhe_Novo", "Detalhes Divergências", {"grdDivergencias"});
    confereDialogo(criaConsulta_Divergencia_Baixar, "TF_Consulta_Divergencia_Baixar", "Informe uma Justificativa...", {"Memo1", "B_OK", "B_Cancela"});
    confereDialogo(criaNota_Entrada_Detalhe_Titulo_Adiantamento, "TF_Nota_Entrada_Detalhe_Titulo_Adiantamento", "Titulo Adiantamento",
                   {"DBGrid1", "SpeedButton1"});
    confereDialogo(criaNota_Entrada_Detalhe_Titulos_Compensacao, "TF_Nota_Entrada_Detalhe_Titulos_Compensacao", "Adicionar Títulos a Receber",
                   {"btnAdiciona", "B_Sair", "view_Titulo", "b_MarcarTodos", "b_DesmarcarTodos", "b_InverterSelecao"});
}

TEST(DivergenceDetail, CellsAreWhiteOnTheFocusedRowRedWhenObligatoryElseBlack)
{
    // One row per case, and focus is decided before the type: an "O" cell is red, yet turns white
    // on the focused row. An empty type counts as not obligatory and gives black.
    struct Caso {
        const char* tipo;
        bool focada;
        QColor cor;
    };
    for (const Caso& c : {Caso{"O", true, Qt::white}, Caso{"V", true, Qt::white}, Caso{"O", false, Qt::red}, Caso{"V", false, Qt::black},
                          Caso{"", false, Qt::black}}) {
        SCOPED_TRACE(std::string(c.tipo) + (c.focada ? " focused" : ""));
        EXPECT_EQ(estiloCelulaDivergencia(QString::fromLatin1(c.tipo), c.focada).cor, c.cor);
    }
}

TEST(JustificationDialog, RefusesAnEmptyTextKeepsAtMost250CharactersAndAnswersOkOrCancel)
{
    ui::ScopedScriptedDialogs dialogos;
    // Registers the real dialog for this scope, so the create() call below yields it. It has to
    // stand before that call.
    framework::ScopedFormFactory<IConsulta_Divergencia_Baixar> real{criaConsulta_Divergencia_Baixar};
    const auto j = framework::FormFactory<IConsulta_Divergencia_Baixar>::create();
    auto* memo = j->form().findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* ok = j->form().findChild<QToolButton*>(QStringLiteral("B_OK"));
    auto* cancela = j->form().findChild<QToolButton*>(QStringLiteral("B_Cancela"));
    ASSERT_TRUE(memo && ok && cancela);

    // The handler is set before ShowModal because that call returns only when the dialog has
    // ended. The handler plays the user meanwhile, and the result it returns is what ShowModal is
    // expected to give.
    dialogos.answerDialog(QStringLiteral("TF_Consulta_Divergencia_Baixar"), [&](QDialog& d) {
        memo->clear();
        ok->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        EXPECT_EQ(d.focusWidget(), memo);
        // The limit also holds for text set by code, not just for keystrokes: of 300 characters
        // the first 250 stay, and the second click on OK then accepts them.
        memo->setPlainText(QString(300, QLatin1Char('x')));
        EXPECT_EQ(memo->toPlainText().size(), 250);
        ok->click();
        return d.result();
    });
    EXPECT_EQ(j->ShowModal(), int(QDialog::Accepted));
    // Exactly one message, from the click on the empty memo; the accepted text of 250 characters
    // adds none.
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Justificativa inválida !")});
    EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Error);
    // The text is read after the dialog has closed, which works because j still owns the form and
    // its memo.
    EXPECT_EQ(j->justificativa(), QString(250, QLatin1Char('x')));

    // The same instance is shown again, so each handler sets the memo itself rather than rely on
    // what the last run left there.
    dialogos.answerDialog(QStringLiteral("TF_Consulta_Divergencia_Baixar"), [&](QDialog& d) {
        memo->setPlainText(QStringLiteral("   "));
        cancela->click();
        return d.result();
    });
    EXPECT_EQ(j->ShowModal(), int(QDialog::Rejected));

    dialogos.answerDialog(QStringLiteral("TF_Consulta_Divergencia_Baixar"), [&](QDialog& d) {
        memo->setPlainText(QStringLiteral("   "));   // blanks are a justification
        ok->click();
        return d.result();
    });
    EXPECT_EQ(j->ShowModal(), int(QDialog::Accepted));
    // The count runs over all three showings: it is still the one refusal from the first, so
    // neither cancelling nor accepting blanks raised a message.
    EXPECT_EQ(dialogos.shown().size(), 1u);
}

class DivergenciaDetalheDb : public kavro::test::CoreDbTest {};

TEST_P(DivergenciaDetalheDb, ListsTheOpenDivergencesOfTheInvoiceInFourColumns)
{
    // Each of the other three rows misses the list for one reason only: 2 is refused ('R'), 3
    // belongs to an item occurrence and 4 to invoice 501. A lost filter therefore shows up as an
    // additional record.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, VALOR_A, VALOR_B, TIPO, SITUACAO)"
         " VALUES (1, 500, 'Preço acima da ordem', 10, 12, 'O', 'P')");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, VALOR_A, VALOR_B, TIPO, SITUACAO)"
         " VALUES (2, 500, 'Recusada', 1, 2, 'V', 'R')");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, VALOR_A, VALOR_B, TIPO, SITUACAO)"
         " VALUES (3, 500, 'Da ocorrência', 1, 2, 'V', 'P')");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, VALOR_A, VALOR_B, TIPO, SITUACAO)"
         " VALUES (4, 501, 'Outra nota', 1, 2, 'V', 'P')");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_ITEM_ENTRADA) VALUES (3, 1)");
    framework::ScopedFormFactory<IConsulta_Divergencia_Detalhe_Novo> real{criaConsulta_Divergencia_Detalhe_Novo};
    const auto d = framework::FormFactory<IConsulta_Divergencia_Detalhe_Novo>::create();
    db::Query& compra = d->Q_Compra();
    // The parameter has to be set before open(), as it selects the invoice whose divergences are
    // read.
    compra.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(500);
    compra.open();
    // An ASSERT, since the field read below means nothing unless exactly one row came back.
    ASSERT_EQ(compra.recordCount(), 1);
    EXPECT_EQ(compra.fieldByName(QStringLiteral("OCORRENCIA")).asString(), QStringLiteral("Preço acima da ordem"));

    auto* grade = d->form().findChild<QTableView*>(QStringLiteral("grdDivergencias"));
    ASSERT_TRUE(grade);
    QStringList titulos;
    QList<int> larguras;
    // Titles and widths are gathered for whatever columns the model has and compared as whole
    // lists, so an added, missing or reordered column fails as well as a changed width.
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
        larguras << grade->horizontalHeader()->sectionSize(c);
    }
    EXPECT_EQ(titulos, (QStringList{"Tipo", "Ocorrência", "Valor A", "Valor B"}));
    EXPECT_EQ(larguras, (QList<int>{60, 643, 80, 87}));
}

KAVRO_DB_TEST_SUITE(DivergenciaDetalheDb);

} // namespace
