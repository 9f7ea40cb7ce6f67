/*
 * Lets the row rules query and drive the invoice editor through an interface, without knowing its
 * widgets. Each method first checks that the editor is there, and where needed its control:
 * queries then fall back to a default and actions do nothing.
 */
#include "inbound/EstadoEditorNotaDetalhe.h"

#include "framework/dbcontrols/DBEdit.h"
#include "inbound/ListaNotasEntrada.h"
#include "inbound/U_Nota_Entrada_Detalhe_Novo.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// Focus where the control can take it: on screen and enabled.
void foca(QWidget* w)
{
    // isVisible() is also false when a parent is hidden, so a control on a tab not being shown
    // does not get the focus.
    if (w && w->isVisible() && w->isEnabled())
        w->setFocus();
}

} // namespace

// The editor is held by a QPointer, which turns null when the window is destroyed; this object
// does not own it and may outlive it.
EstadoEditorNotaDetalhe::EstadoEditorNotaDetalhe(TF_Nota_Entrada_Detalhe_Novo* editor) : editor_(editor) {}
EstadoEditorNotaDetalhe::~EstadoEditorNotaDetalhe() = default;

bool EstadoEditorNotaDetalhe::mostrando() const { return editor_ && editor_->isVisible(); }

bool EstadoEditorNotaDetalhe::chaveAcessoHabilitada() const
{
    // Without an editor or key edit the answer is true, so the key counts as enabled.
    return !editor_ || !editor_->DBEdit_ChaveAcessoNFe || editor_->DBEdit_ChaveAcessoNFe->isEnabled();
}

QString EstadoEditorNotaDetalhe::rotuloParte() const
{
    return editor_ && editor_->Label1 ? editor_->Label1->text() : IEstadoEditorNota::rotuloParte();
}

QString EstadoEditorNotaDetalhe::campoParte() const
{
    // An edit not yet bound to a field has an empty name, which also falls back to the interface's
    // default.
    if (editor_ && editor_->DBEdit1 && !editor_->DBEdit1->dataField().isEmpty())
        return editor_->DBEdit1->dataField();
    return IEstadoEditorNota::campoParte();
}

void EstadoEditorNotaDetalhe::habilitaFornecedorOuCliente(int devolucao)
{
    if (editor_)
        editor_->HabilitaFornecedorOuCliente(devolucao);
}

void EstadoEditorNotaDetalhe::focaModelo()
{
    if (editor_)
        foca(editor_->DBEdtModeloDocumento);
}

void EstadoEditorNotaDetalhe::focaSerie()
{
    if (editor_)
        foca(editor_->DBEdit3);
}

void EstadoEditorNotaDetalhe::focaChaveAcesso()
{
    if (editor_)
        foca(editor_->DBEdit_ChaveAcessoNFe);
}

void EstadoEditorNotaDetalhe::focaFornecedor()
{
    if (editor_)
        foca(editor_->DBEdit1);
}

void EstadoEditorNotaDetalhe::ativaAbaItens()
{
    if (editor_ && editor_->PageControl1 && editor_->TabSheetItens)
        editor_->PageControl1->setCurrentWidget(editor_->TabSheetItens);
}

void EstadoEditorNotaDetalhe::bloqueiaCategoriaEmpresa(bool categoria, bool empresa)
{
    if (!editor_)
        return;
    // The colour is written as "#rrggbb", a form that style sheets accept.
    const QString cinza = QStringLiteral("background-color: %1;").arg(corDaTela(QStringLiteral("clMenu")).name());
    // Locks only: false for a flag leaves that pair as it is and does not enable it again. Edit
    // and button are tested separately, so either may be missing.
    auto bloqueia = [&](QWidget* edit, QToolButton* botao) {
        if (edit) {
            edit->setEnabled(false);
            edit->setStyleSheet(cinza);
        }
        if (botao)
            botao->setEnabled(false);
    };
    if (categoria)
        bloqueia(editor_->DBEdit28, editor_->b_categoria);
    if (empresa)
        bloqueia(editor_->DBEdit5, editor_->b_empresa);
}

} // namespace kavro::inbound
