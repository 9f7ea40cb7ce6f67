/*
 * Answers the row rules' questions about the open invoice editor and carries out their requests on
 * its controls, so the rules need not know the form. It holds the editor without owning it. The
 * pointer turns null when the form is destroyed, which is why the methods test it on each call:
 * queries then fall back to a neutral answer and commands do nothing. Nothing is cached, so an
 * answer reflects the form at that moment.
 */
#include "inbound/editor/EstadoEditorNotaDetalhe.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/nota/ListaNotasEntrada.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// Focus where the control can take it: on screen and enabled.
void foca(QWidget* w)
{
    // A control on a tab page that is not showing counts as invisible, so the focus stays where it
    // was.
    if (w && w->isVisible() && w->isEnabled())
        w->setFocus();
}

} // namespace

EstadoEditorNotaDetalhe::EstadoEditorNotaDetalhe(TF_Nota_Entrada_Detalhe_Novo* editor) : editor_(editor) {}
EstadoEditorNotaDetalhe::~EstadoEditorNotaDetalhe() = default;

QString EstadoEditorNotaDetalhe::erroChaveAcessoSefaz() const
{
    // "N": no situation of the key is pending
    if (!editor_ || editor_->ErroChaveAcessoSefaz == QLatin1String("N"))
        return {};
    return editor_->ErroChaveAcessoSefaz;
}

int EstadoEditorNotaDetalhe::nfeProdutorRural() const { return editor_ ? editor_->vNFE_Produtor_Rural : 0; }
int EstadoEditorNotaDetalhe::planoContasUnificado() const { return editor_ ? editor_->plano_contas_unificado : 0; }
int EstadoEditorNotaDetalhe::contratoDespesa() const { return editor_ ? editor_->contrato_despesa : 0; }
bool EstadoEditorNotaDetalhe::validaOrdemCompraAnimais() const { return editor_ && editor_->valida_ordem_compra_animais; }

bool EstadoEditorNotaDetalhe::semOrdensCompraAnimais() const
{
    // A missing editor, a closed query and an empty one all count as having no orders.
    return !editor_ || !editor_->qryOrdCompAnimais.active() || editor_->qryOrdCompAnimais.isEmpty();
}

bool EstadoEditorNotaDetalhe::notaFechada() const
{
    // The closed state is read from the button's caption: it offers reopening only while the
    // invoice is closed. The comparison includes the ampersand, so changing the caption's text
    // means changing this line as well.
    return editor_ && editor_->b_conferir_nota && editor_->b_conferir_nota->text() == QLatin1String("&Reabrir Nota");
}

bool EstadoEditorNotaDetalhe::mostrando() const { return editor_ && editor_->isVisible(); }

// isEnabled() would also be false under a disabled panel; this attribute is set only when the edit
// itself was disabled. A missing edit counts as enabled.
bool chaveAcessoDoModelo(const QWidget* edit) { return !edit || !edit->testAttribute(Qt::WA_ForceDisabled); }

bool EstadoEditorNotaDetalhe::chaveAcessoHabilitada() const
{
    // the key of an electronic document is not cleared for a locked header
    return !editor_ || chaveAcessoDoModelo(editor_->DBEdit_ChaveAcessoNFe);
}

QString EstadoEditorNotaDetalhe::rotuloParte() const
{
    return editor_ && editor_->Label1 ? editor_->Label1->text() : IEstadoEditorNota::rotuloParte();
}

QString EstadoEditorNotaDetalhe::campoParte() const
{
    // An edit not bound to a field would give an empty name, so the interface's default is used
    // instead.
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
    // The rules can call this while the form is only partly built, so both the pages and the tab
    // are tested.
    if (editor_ && editor_->PageControl1 && editor_->TabSheetItens)
        editor_->PageControl1->setCurrentWidget(editor_->TabSheetItens);
}

void EstadoEditorNotaDetalhe::ajustaObjetoCusto(const ControlesObjetoCusto& controles)
{
    if (!editor_)
        return;
    // The button and the edit are handled separately, so a form lacking one still gets the other
    // adjusted.
    if (editor_->b_objeto_custo)
        editor_->b_objeto_custo->setEnabled(controles.botaoHabilitado);
    if (editor_->DBEdit24)
        editor_->DBEdit24->setReadOnly(controles.somenteLeitura);
}

// This only locks: a false argument leaves its pair as it is and does not enable it again. With
// categoria true and empresa false, the category edit and its button are disabled and the company
// pair keeps its state.
void EstadoEditorNotaDetalhe::bloqueiaCategoriaEmpresa(bool categoria, bool empresa)
{
    if (!editor_)
        return;
    const QString cinza = QStringLiteral("background-color: %1;").arg(corDaTela(QStringLiteral("clMenu")).name());
    auto bloqueia = [&](QWidget* edit, QToolButton* botao) {
        if (edit) {
            edit->setEnabled(false);
            // The style sheet is replaced to show the lock in the menu colour, the same look
            // coloreCabecalho gives a disabled edit.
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
