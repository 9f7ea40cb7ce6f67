// The stand-ins of the sub-dialogs: made without any invoice, with their captions and the controls the
// invoice editor reaches.
#include "framework/FormFactory.h"
#include "inbound/standins/ISubDialogs.h"
#include "inbound/standins/SubDialogsProvisorios.h"

#include <QDialog>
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
    // findChild searches the whole widget tree, so a control may sit inside panels or tabs.
    for (const QString& c : e.controles)
        EXPECT_NE(f->form().template findChild<QWidget*>(c), nullptr) << c.toStdString();
}

TEST(SubDialogStandIns, MadeWithoutAnInvoiceWithItsCaptionAndTheControlsTheEditorReaches)
{
    // Emptying the shared context proves that the dialog can be made with no invoice open.
    contextoEditorNota() = {};
    confere<INota_Entrada_Detalhe_OC_Novo>(
        {"TF_Nota_Entrada_Detalhe_OC_Novo", "Notas de Entrada vinculadas ao Item da Ordem de Compra", {"DBText3"}});
}

} // namespace
