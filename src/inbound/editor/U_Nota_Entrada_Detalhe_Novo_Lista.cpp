// What the browse form asks of the editor it creates (IEditorNotaEntrada): the header's locks of
// New and Alter, the imported-key mark of the row the list shows, the editor as the row rules see
// it, and the factory the plug-in and the tests install.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/EstadoEditorNotaDetalhe.h"
#include "inbound/nota/ListaNotasEntrada.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

void TF_Nota_Entrada_Detalhe_Novo::liberaCabecalhoInclusao()
{
    DBEdit5->setEnabled(true);
    DBEdit5->setStyleSheet(QString());
    b_empresa->setEnabled(true);
    DBDateEdit1->setEnabled(true);
    dbDataEmissao->setEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Novo::travaCabecalhoAlteracao()
{
    DBEdit5->setEnabled(false);
    DBEdit5->setStyleSheet(QStringLiteral("background-color: %1;").arg(corDaTela(QStringLiteral("clMenu")).name()));
    b_empresa->setEnabled(false);
    DBDateEdit1->setEnabled(false);
    PageControl1->setCurrentWidget(TabSheetItens);
}

void TF_Nota_Entrada_Detalhe_Novo::exibeChaveValidaSefaz(bool visivel) { imgChaveValidaSefaz->setVisible(visivel); }

IEstadoEditorNota& TF_Nota_Entrada_Detalhe_Novo::estadoEditorNota()
{
    if (!estadoEditorNota_)
        estadoEditorNota_ = std::make_shared<EstadoEditorNotaDetalhe>(this);
    return *estadoEditorNota_;
}

void TF_Nota_Entrada_Detalhe_Novo::libera()
{
    if (F_Nota_Entrada_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Novo = nullptr;
    Free();
}

void instalaEditorNotaEntrada()
{
    fabricaEditorNotaEntrada() = [](QWidget* browse) -> IEditorNotaEntrada* {
        auto* editor = framework::makeForm<TF_Nota_Entrada_Detalhe_Novo>(browse);
        F_Nota_Entrada_Detalhe_Novo = editor;
        return editor;
    };
}

} // namespace kavro::inbound
