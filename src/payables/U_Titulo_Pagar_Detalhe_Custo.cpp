/*
 * Builds and drives the dialog that edits one cost share, with its widgets bound straight to the
 * current row of the `custos` dataset. FormShow reads the chart setting and derives from it, from
 * the row's ORIGEM and from the callbacks what may be edited. Each code edit then has an exit
 * handler that looks its code up and writes the description back into the row, or warns and throws
 * Abort. The ledger account state lives in `conta_`, which verifica_conta_contabil refreshes
 * before the object lookups read it under the unified chart. Saving and closing follow the base
 * grid form, except in return mode, which has its own path.
 */
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Datasets.h"
#include "framework/forms/DetailGridSupport.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {

QToolButton* botaoCustoTitulo(QHBoxLayout* l, const char* nome)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(nome));
    b->setText(QStringLiteral("..."));
    // Without focus the button stays out of the tab order, and clicking it leaves the keyboard
    // focus in the edit beside it.
    b->setFocusPolicy(Qt::NoFocus);
    l->addWidget(b);
    return b;
}

framework::TDBText* textoCustoTitulo(const char* nome, db::DataSource* fonte, const char* campo)
{
    auto* t = new framework::TDBText;
    t->setObjectName(QLatin1String(nome));
    t->setDataSource(fonte);
    t->setDataField(QLatin1String(campo));
    return t;
}

} // namespace

// Creates the widgets and connects the exits and searches, but reads no title data: the callbacks
// such as empresaTitulo are assigned after construction and the chart setting is read in FormShow.
// `custos` must already have its dataset, because MainTable is taken from it here.
TF_Titulo_Pagar_Detalhe_Custo::TF_Titulo_Pagar_Detalhe_Custo(db::DataSource* custos, db::DataSource* totais, QWidget* parent)
    : framework::TF_DetailGrid2(parent), custos_(custos)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Custo"));
    setWindowTitle(QStringLiteral("Distribuição Financeira"));
    MainTable = custos->dataSet();
    auto* principal = new QVBoxLayout(clientArea());
    auto* valor = new QFormLayout;
    principal->addLayout(valor);
    DBEdit1 = new framework::TcxDBCalcEdit;
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(custos);
    DBEdit1->setDataField(QStringLiteral("VALOR"));
    valor->addRow(QStringLiteral("Valor"), DBEdit1);

    GroupBox1 = new QGroupBox(QStringLiteral("Destino"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    principal->addWidget(GroupBox1);
    auto* destino = new QFormLayout(GroupBox1);
    // Builds one "code, search button, description" row. The edit and the button come in as
    // references to the member pointers, so the call both creates the widgets and fills the
    // members. The row layout is returned so that a caller can append to it, as the cost object
    // row does with L_Conta_Contabil.
    const auto linhaCodigo = [&](framework::TDBEdit*& edit, const char* nome, const char* campo, QToolButton*& botao, const char* nomeBotao,
                                 const char* descricao, const char* nomeDescricao, QLabel* rotulo) {
        auto* l = new QHBoxLayout;
        edit = new framework::TcxDBCalcEdit;
        edit->setObjectName(QLatin1String(nome));
        edit->setDataSource(custos);
        edit->setDataField(QLatin1String(campo));
        l->addWidget(edit);
        botao = botaoCustoTitulo(l, nomeBotao);
        l->addWidget(textoCustoTitulo(nomeDescricao, custos, descricao), 1);
        destino->addRow(rotulo, l);
        return l;
    };
    QHBoxLayout* objeto = linhaCodigo(DBEdit2, "DBEdit2", "CODIGO_OBJETO_CUSTO", b_objeto, "b_objeto", "DESCRICAO_OBJETO_CUSTO",
                                      "DBTextObjeto", new QLabel(QStringLiteral("Objeto Custo")));
    L_Conta_Contabil = new QLabel;
    L_Conta_Contabil->setObjectName(QStringLiteral("L_Conta_Contabil"));
    objeto->addWidget(L_Conta_Contabil);
    Label3 = new QLabel(QStringLiteral("Empenho"));
    Label3->setObjectName(QStringLiteral("Label3"));
    linhaCodigo(DBEdit3, "DBEdit3", "CODIGO_EMPENHO", b_empenho, "b_empenho", "DESCRICAO_EMPENHO", "DBTextEmpenho", Label3);
    DBMemo1 = new framework::TDBMemo;
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setDataSource(custos);
    DBMemo1->setDataField(QStringLiteral("OBSERVACAO"));
    DBMemo1->setProperty("maxLength", 500);
    destino->addRow(QStringLiteral("Observaçâo"), DBMemo1);
    Panelhistorico = new QWidget;
    Panelhistorico->setObjectName(QStringLiteral("Panelhistorico"));
    auto* historico = new QHBoxLayout(Panelhistorico);
    historico->setContentsMargins(0, 0, 0, 0);
    historico->addWidget(new QLabel(QStringLiteral("Histórico Contábil")));
    DBEdit4 = new framework::TcxDBCalcEdit;
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    DBEdit4->setDataSource(custos);
    DBEdit4->setDataField(QStringLiteral("CODIGO_HISTORICO"));
    historico->addWidget(DBEdit4);
    btn_historico = botaoCustoTitulo(historico, "btn_historico");
    historico->addWidget(textoCustoTitulo("DBTextHistorico", custos, "DESCRICAO_HISTORICO"), 1);
    destino->addRow(Panelhistorico);

    auto* totaisLinha = new QHBoxLayout;
    principal->addLayout(totaisLinha);
    totaisLinha->addWidget(new QLabel(QStringLiteral("Distribuído")));
    totaisLinha->addWidget(textoCustoTitulo("DBTextDistribuido", totais, "VALOR_DISTRIBUIDO"));
    totaisLinha->addWidget(new QLabel(QStringLiteral("A Distribuir")));
    totaisLinha->addWidget(textoCustoTitulo("DBTextADistribuir", totais, "A_DISTRIBUIR"));
    LabelADistribuir = new QLabel;
    LabelADistribuir->setObjectName(QStringLiteral("LabelADistribuir"));
    // Hidden until mostraValorSemCustos gives it a text; it then takes the place of
    // DBTextADistribuir.
    LabelADistribuir->hide();
    totaisLinha->addWidget(LabelADistribuir);
    totaisLinha->addStretch();
    principal->addStretch();

    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit3->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
    // The query is built inside the lambda, so it uses the chart, the company and the empenho
    // current when the lambda runs. Under the unified chart the account is checked first, because
    // possuiObjetoCusto and CODIGO_CONTA_CONTABIL are read from `conta_` in the return below.
    framework::ligaPesquisaCampo(DBEdit2, b_objeto, [this] {
        if (plano_contas_unificado == 1)
            verifica_conta_contabil(numeroCusto("CODIGO_EMPENHO"));
        return pesquisaObjetoCustoTitulo(plano_contas_unificado, numeroCusto("CODIGO_EMPENHO"), empresaTitulo ? empresaTitulo() : 0,
                                         conta_.possuiObjetoCusto(), conta_.numero("CODIGO_CONTA_CONTABIL"));
    });
    framework::ligaPesquisaCampo(DBEdit3, b_empenho, [this] { return pesquisaEmpenhoTitulo(plano_contas_unificado, empresaTitulo ? empresaTitulo() : 0); },
                                 true);
    framework::ligaPesquisaCampo(DBEdit4, btn_historico, [] { return pesquisaHistoricoTitulo(); });
    FirstTabField = DBEdit1;
    resize(620, 340);
}

// Reads a number from the current share. A closed dataset, an absent field and a null value all
// give 0, so callers cannot tell an empty code from a stored 0.
double TF_Titulo_Pagar_Detalhe_Custo::numeroCusto(const char* campo) const
{
    const db::Query* c = custos_->dataSet();
    const db::Field* f = c && c->active() ? c->findField(QLatin1String(campo)) : nullptr;
    return f && !f->isNull() ? f->asFloat() : 0;
}

// Writes one field of the current share, putting the dataset in edit first when it is not editing.
// A closed dataset is ignored, but the field itself must exist since it is fetched with
// fieldByName.
void TF_Titulo_Pagar_Detalhe_Custo::escreveCusto(const char* campo, const QVariant& valor)
{
    db::Query* c = custos_->dataSet();
    if (!c || !c->active())
        return;
    if (!c->editing())
        c->edit();
    c->fieldByName(QLatin1String(campo)).setValue(valor);
}

// True when the share's ORIGEM is exactly "A". FormShow then disables the object and empenho
// controls, and verifica_conta_contabil does not unlock the object.
bool TF_Titulo_Pagar_Detalhe_Custo::origemAutomatica() const
{
    const db::Query* c = custos_->dataSet();
    const db::Field* f = c && c->active() ? c->findField(QStringLiteral("ORIGEM")) : nullptr;
    return f && f->asString() == QLatin1String("A");
}

// Locks the cost object by making the edit read-only, not disabled. The difference matters in
// DBEdit2Exit: a disabled edit skips the lookup, while a read-only one is still checked.
void TF_Titulo_Pagar_Detalhe_Custo::travaObjeto(bool trava)
{
    b_objeto->setEnabled(!trava);
    DBEdit2->setReadOnly(trava);
}

// Loads `conta_` with the current dataset, company and chart before asking for the state, since
// the company and chart may have changed since the last call. Fixo and Nenhum both lock the cost
// object. Livre unlocks it, but not for a share of automatic origin, whose lock is left as it is.
void TF_Titulo_Pagar_Detalhe_Custo::verifica_conta_contabil(double codigo_empenho)
{
    conta_.custo = custos_->dataSet();
    conta_.empresa = empresaTitulo ? empresaTitulo() : 0;
    conta_.unificado = plano_contas_unificado;
    switch (conta_.estado(codigo_empenho)) {
    case ContaCustoTitulo::Objeto::Fixo: travaObjeto(true); break;
    case ContaCustoTitulo::Objeto::Livre:
        if (!origemAutomatica())
            travaObjeto(false);
        break;
    case ContaCustoTitulo::Objeto::Nenhum: travaObjeto(true); break;
    }
}

// Swaps two labels in the same place: a non-empty text shows LabelADistribuir and hides the bound
// total, an empty one does the reverse. For example "150,00" shows that text, and "" brings
// A_DISTRIBUIR back.
void TF_Titulo_Pagar_Detalhe_Custo::mostraValorSemCustos(const QString& valor)
{
    LabelADistribuir->setText(valor);
    LabelADistribuir->setVisible(!valor.isEmpty());
    if (auto* t = findChild<QLabel*>(QStringLiteral("DBTextADistribuir")))
        t->setVisible(valor.isEmpty());
}

// Runs at each showing of the reused dialog, so it sets the state again from the current row. The
// base FormShow goes first and the button states set below override what it left.
void TF_Titulo_Pagar_Detalhe_Custo::FormShow(QObject* Sender)
{
    MainTable = custos_->dataSet();
    FirstTabField = DBEdit1;
    TF_DetailGrid2::FormShow(Sender);
    const bool devolucao = modoDevolucao && modoDevolucao();
    B_Grava->setEnabled(true);
    Grava1->setEnabled(true);
    B_Novo->setEnabled(!devolucao);
    Novo1->setEnabled(!devolucao);
    // The chart has to be known before the checks below, because DBEdit2Exit, the captions and the
    // account check all branch on it. `conta_` keeps its own copy, which must match.
    plano_contas_unificado = int(db::convert::toFloat(core::valorConfiguracao("PLANO_CONTAS_UNIFICADO")));
    conta_.unificado = plano_contas_unificado;
    const bool automatica = origemAutomatica();
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit2, DBEdit3, b_objeto, b_empenho})
        w->setEnabled(!automatica);
    db::Query* c = custos_->dataSet();
    // A new share has no object to describe, so the caption is just emptied. Otherwise the
    // object's exit is run by hand to refresh the description and caption; it can throw Abort for
    // a code that is not found, hence the guard.
    if (c && c->state() == db::DatasetState::Insert)
        L_Conta_Contabil->clear();
    else
        ui::guard([this] { DBEdit2Exit(DBEdit2); });
    // DBEdit2Exit returns before the account check when the object is empty or its edit is
    // disabled, so a share under edit gets its lock set here too.
    if (c && c->state() == db::DatasetState::Edit && plano_contas_unificado == 1)
        verifica_conta_contabil(numeroCusto("CODIGO_EMPENHO"));
    Label3->setText(plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
    L_Conta_Contabil->setVisible(plano_contas_unificado != 1);
    Panelhistorico->setVisible(mostraHistoricoContabil());
    // Comes last so that a closed invoice wins over the states set above, including Grava, which
    // was enabled unconditionally.
    if (notaFechada && notaFechada()) {
        framework::habilitaControles(GroupBox1, false);
        DBEdit1->setEnabled(false);
        B_Novo->setEnabled(false);
        Novo1->setEnabled(false);
        B_Grava->setEnabled(false);
        Grava1->setEnabled(false);
    }
}

// Checks the empenho, or the ledger account under the unified chart, when the edit is left. A
// disabled or blank edit passes unchecked. The account check precedes the lookup, so the object's
// lock follows the new code even when that code is then refused.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit3Exit(QObject* /*Sender*/)
{
    if (!DBEdit3->isEnabled() || DBEdit3->text().trimmed().isEmpty())
        return;
    const double empenho = numeroCusto("CODIGO_EMPENHO");
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(empenho);
    const QVariant descricao = descricaoEmpenhoTitulo(plano_contas_unificado, empenho, empresaTitulo ? empresaTitulo() : 0);
    if (descricao.isNull()) {
        ui::dialogs().warning(plano_contas_unificado == 1
                                  ? QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como "
                                                   "visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!")
                                  : QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não estar "
                                                   "ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!"));
        // Focus returns to the refused code and Abort stops the caller's sequence, so the old
        // description is not overwritten.
        DBEdit3->setFocus();
        throw Abort();
    }
    escreveCusto("DESCRICAO_EMPENHO", descricao);
}

// Checks the cost object against the empenho or account and refreshes the account caption. A null
// description means the object is refused, which ends in a warning and Abort.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit2Exit(QObject* /*Sender*/)
{
    const double empresa = empresaTitulo ? empresaTitulo() : 0;
    const double empenho = numeroCusto("CODIGO_EMPENHO");
    // With the edit disabled, as for a share of automatic origin, the user cannot correct the
    // code, so the caption is refreshed and nothing is validated.
    if (!DBEdit2->isEnabled()) {
        L_Conta_Contabil->setText(legendaContaContabil(empenho, empresa, numeroCusto("CODIGO_OBJETO_CUSTO")));
        return;
    }
    if (DBEdit2->text().trimmed().isEmpty())
        return;
    if (plano_contas_unificado == 1)
        verifica_conta_contabil(empenho);
    const double objeto = numeroCusto("CODIGO_OBJETO_CUSTO");
    const QVariant descricao = descricaoObjetoTitulo(plano_contas_unificado, objeto, empenho, empresa, conta_.possuiObjetoCusto(),
                                                     conta_.numero("CODIGO_CONTA_CONTABIL"));
    if (descricao.isNull()) {
        ui::dialogs().warning(plano_contas_unificado == 1
                                  ? QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode "
                                                   "não estar ativo ou não pertencer a esta conta contábil! Verifique no cadastro de Conta Contábil!")
                                  : QStringLiteral("Este objeto de custo pode não estar cadastrado ou então não permitido para o usuário, pode "
                                                   "não estar ativo ou não pertencer a este empenho! Verifique no cadastro de empenho!"));
        DBEdit2->setFocus();
        throw Abort();
    }
    // FormShow also calls this for a row that is merely being browsed. escreveCusto would put such
    // a row in edit, so the description is written only when the row is already being changed.
    db::Query* c = custos_->dataSet();
    if (c && (c->editing() || c->state() == db::DatasetState::Insert))
        escreveCusto("DESCRICAO_OBJETO_CUSTO", descricao);
    L_Conta_Contabil->setText(legendaContaContabil(empenho, empresa, objeto));
}

// Fills the history's description and ID_HISTORICO from its code. A null code clears both, so no
// id of a previously chosen history stays behind. No warning is given here, and a row that is not
// being edited or inserted is left alone.
void TF_Titulo_Pagar_Detalhe_Custo::DBEdit4Exit(QObject* /*Sender*/)
{
    db::Query* c = custos_->dataSet();
    if (!c || !c->active() || !(c->editing() || c->state() == db::DatasetState::Insert))
        return;
    const db::Field& codigo = c->fieldByName(QStringLiteral("CODIGO_HISTORICO"));
    const QVariant chave = codigo.isNull() ? QVariant() : QVariant(codigo.asFloat());
    escreveCusto("DESCRICAO_HISTORICO", chave.isNull() ? QVariant() : core::buscaCampo("KAVRO_FIS.HISTORICO", "DESCRICAO", "CODIGO_HISTORICO", "", chave));
    escreveCusto("ID_HISTORICO", chave.isNull() ? QVariant() : core::buscaCampo("KAVRO_FIS.HISTORICO", "ID_HISTORICO", "CODIGO_HISTORICO", "", chave));
}

// Refuses to save while the empenho edit is blank. In return mode the save is done here and the
// dialog closes; otherwise the base form saves.
void TF_Titulo_Pagar_Detalhe_Custo::B_GravaClick(QObject* Sender)
{
    if (DBEdit3->text().trimmed().isEmpty()) {
        ui::dialogs().information(QStringLiteral("Cadastre um empenho válido!"));
        DBEdit3->setFocus();
        throw Abort();
    }
    db::Query* c = custos_->dataSet();
    if (modoDevolucao && modoDevolucao() && c) {
        // Runs the pending exit handling before the row is written, so that a value still being
        // typed in the focused edit is dealt with first.
        ExecutaOnExit();
        framework::gravaEmTransacao(*c, OnCommit, [c] { c->edit(); });
        close();
        return;
    }
    TF_DetailGrid2::B_GravaClick(Sender);
}

// In return mode the close goes to FramedForm directly, past TF_DetailGrid2, and asks its own
// question when updates are pending or the record has changed. Answering No neither saves nor
// cancels anything here.
void TF_Titulo_Pagar_Detalhe_Custo::FormClose(QObject* Sender, framework::CloseAction& action)
{
    db::Query* c = custos_->dataSet();
    if (modoDevolucao && modoDevolucao()) {
        FramedForm::FormClose(Sender, action);
        if (c && c->active() && (c->updatesPending() || core::registroAlterado(c))
            && ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"), {ui::Button::Yes, ui::Button::No})
                   == ui::Button::Yes)
            framework::gravaEmTransacao(*c, OnCommit, [c] { c->edit(); });
    } else {
        TF_DetailGrid2::FormClose(Sender, action);
    }
    // Runs in both modes and whatever the answer was, so the detail form's totals are read again
    // after the dialog closes.
    if (reabreTotais)
        reabreTotais();
}

} // namespace kavro::payables
