// The stand-ins of the sub-dialogs: made without any invoice, with their captions and the controls the
// invoice editor reaches; the justification dialog's refusals and limit.
#include "framework/FormFactory.h"
#include "framework/dbcontrols/DBCheckBox.h"
#include "inbound/standins/ISubDialogs.h"
#include "inbound/standins/SubDialogsProvisorios.h"
#include "platform/ui/DialogService.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

template <class I>
std::unique_ptr<I> cria()
{
    registraSubDialogosProvisorios();
    return framework::FormFactory<I>::create();
}

struct Esperado {
    QString classe, titulo;
    QStringList controles;
};

template <class I>
void confere(const Esperado& e)
{
    SCOPED_TRACE(e.classe.toStdString());
    const auto f = cria<I>();
    EXPECT_EQ(f->form().objectName(), e.classe);
    EXPECT_EQ(f->form().windowTitle(), e.titulo);
    for (const QString& c : e.controles)
        EXPECT_NE(f->form().template findChild<QWidget*>(c), nullptr) << c.toStdString();
}

TEST(SubDialogStandIns, MadeWithoutAnInvoiceWithCaptionsAndTheControlsTheEditorReaches)
{
    contextoEditorNota() = {};
    confere<INota_Entrada_Detalhe_Outra_Tributacao_Novo>(
        {"TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", "Detalhes Imposto", {"DBEdit4", "DBEdit1", "PanelCodigoRetencao"}});
    confere<IConsulta_Divergencia_Detalhe_Novo>({"TF_Consulta_Divergencia_Detalhe_Novo", "Detalhes Divergências", {"grdDivergencias"}});
    confere<INota_Entrada_Detalhe_Custo_Novo>(
        {"TF_Nota_Entrada_Detalhe_Custo_Novo", "Detalhes Distribuição Financeira", {"DBEdit1", "DBEdit3"}});
    confere<INota_Entrada_Detalhe_Historico_Equipamento_Novo>(
        {"TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo", "Detalhes Histórico do Equipamento", {"DBEdit4"}});
    confere<IConsulta_Divergencia_Baixar>({"TF_Consulta_Divergencia_Baixar", "Informe uma Justificativa...", {"Memo1", "B_OK", "B_Cancela"}});
    confere<INota_Entrada_Detalhe_OC_Novo>(
        {"TF_Nota_Entrada_Detalhe_OC_Novo", "Notas de Entrada vinculadas ao Item da Ordem de Compra", {"DBText3"}});
    confere<INota_Entrada_Detalhe_Titulo_Adiantamento>(
        {"TF_Nota_Entrada_Detalhe_Titulo_Adiantamento", "Titulo Adiantamento", {"DBGrid1", "SpeedButton1"}});
    confere<INota_Entrada_Detalhe_Titulos_Compensacao>(
        {"TF_Nota_Entrada_Detalhe_Titulos_Compensacao", "Adicionar Títulos a Receber", {"btnAdiciona", "B_Sair"}});
}

TEST(JustificationDialog, RefusesAnEmptyTextKeepsAtMost250CharactersAndAnswersOkOrCancel)
{
    ui::ScopedScriptedDialogs dialogos;
    const auto j = cria<IConsulta_Divergencia_Baixar>();
    auto* memo = j->form().findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* ok = j->form().findChild<QToolButton*>(QStringLiteral("B_OK"));
    auto* cancela = j->form().findChild<QToolButton*>(QStringLiteral("B_Cancela"));
    ASSERT_TRUE(memo && ok && cancela);

    dialogos.answerDialog(QStringLiteral("TF_Consulta_Divergencia_Baixar"), [&](QDialog& d) {
        memo->clear();
        ok->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
        EXPECT_EQ(d.focusWidget(), memo);
        memo->setPlainText(QString(300, QLatin1Char('x')));
        EXPECT_EQ(memo->toPlainText().size(), 250);
        ok->click();
        return d.result();
    });
    EXPECT_EQ(j->ShowModal(), int(QDialog::Accepted));
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Justificativa inválida !")});
    EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Error);
    EXPECT_EQ(j->justificativa(), QString(250, QLatin1Char('x')));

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
    EXPECT_EQ(dialogos.shown().size(), 1u);
}

} // namespace
