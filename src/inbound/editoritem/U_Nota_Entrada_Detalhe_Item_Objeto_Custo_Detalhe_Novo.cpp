/*
 * Dialog for one line of an invoice item's cost distribution: value, ledger account, asset, cost
 * object, and fuel or service order data. The constructor builds and wires the controls, setEditor
 * binds them to the item editor's data sources, and FormShow then adapts the layout to the item's
 * category, so setEditor has to come before the first show. Each search button writes the chosen
 * code into the line and calls the matching exit handler, so picked and typed codes pass the same
 * checks. Q_ContaContabil_ holds the last account read and is shared by the account and cost
 * object handlers. The totals belong to the editor and are reopened through it.
 */
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/custos/ContasCustoNota.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/nota/ConsultasGravacaoNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {

namespace {

// Puts the query into editing before the write, so callers can set a single field without checking
// the state first.
void escreveDetalheDist(db::Query& q, const char* campo, const QVariant& valor)
{
    campos::edita(q);
    campos::grava(q, campo, valor);
}

// isVisibleTo the window is true even before the window itself is shown, so the test already works
// inside FormShow. The exit handlers also use it as a gate: a hidden or disabled edit is not
// validated.
bool podeFocarDetalheDist(const QWidget* w) { return w && w->isEnabled() && w->isVisibleTo(w->window()); }

} // namespace

TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(QWidget* parent)
    : TF_DetailGrid2(parent)
{
    setObjectName(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo"));
    setWindowTitle(QStringLiteral("Detalhes da Distribuição Financeira"));
    // The SQL is set once here; verifica_conta_contabil later only binds parameters and reopens.
    Q_INFORMAR_EQUIPAMENTO.sql() = sqlInformarEquipamento();
    Q_ContaContabil_.sql() = sqlContaContabil();
    montaControlesDetalhe();
}

// Builds the sections top to bottom and connects the events. The edits and texts show no data
// until setEditor gives them a source and a field. The object names are set because other code can
// find the controls by them.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::montaControlesDetalhe()
{
    auto* l = new QVBoxLayout(clientArea());
    const auto edit = [](QWidget* pai, const char* nome) {
        auto* e = new framework::TDBEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    const auto texto = [](QWidget* pai, const char* nome) {
        auto* t = new framework::TDBText(pai);
        t->setObjectName(QString::fromLatin1(nome));
        return t;
    };
    const auto botao = [](QWidget* pai, const char* nome) {
        auto* b = new QToolButton(pai);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        return b;
    };
    PNtopo = new QFrame(clientArea());
    PNtopo->setObjectName(QStringLiteral("PNtopo"));
    auto* lt = new QGridLayout(PNtopo);
    lt->addWidget(new QLabel(QStringLiteral("Distribuído R$ "), PNtopo), 0, 0);
    lt->addWidget(DBText3 = texto(PNtopo, "DBText3"), 0, 1);
    lt->addWidget(new QLabel(QStringLiteral("A Distribuir R$ "), PNtopo), 0, 2);
    lt->addWidget(DBText4 = texto(PNtopo, "DBText4"), 0, 3);
    lt->addWidget(new QLabel(QStringLiteral("Valor"), PNtopo), 1, 0);
    lt->addWidget(DBEdit3 = edit(PNtopo, "DBEdit3"), 1, 1);
    l->addWidget(PNtopo);

    GroupBox1 = new QGroupBox(QStringLiteral("Destino"), clientArea());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* ld = new QGridLayout(GroupBox1);
    ld->addWidget(new QLabel(QStringLiteral("Conta Contábil"), GroupBox1), 0, 0);
    ld->addWidget(DBEdit2 = edit(GroupBox1, "DBEdit2"), 0, 1);
    ld->addWidget(b_empenho = botao(GroupBox1, "b_empenho"), 0, 2);
    ld->addWidget(DBText2 = texto(GroupBox1, "DBText2"), 0, 3);
    auto* rotuloBem = new QLabel(QStringLiteral("Bem"), GroupBox1);
    // FormShow looks the label up by this name to hide it with the rest of the asset row, as no
    // member keeps it.
    rotuloBem->setObjectName(QStringLiteral("lblBem"));
    ld->addWidget(rotuloBem, 1, 0);
    ld->addWidget(DBEdit4 = edit(GroupBox1, "DBEdit4"), 1, 1);
    ld->addWidget(b_equipamento = botao(GroupBox1, "b_equipamento"), 1, 2);
    ld->addWidget(DBText5 = texto(GroupBox1, "DBText5"), 1, 3);
    ld->addWidget(new QLabel(QStringLiteral("Objeto Custo"), GroupBox1), 2, 0);
    ld->addWidget(DBEdit1 = edit(GroupBox1, "DBEdit1"), 2, 1);
    ld->addWidget(b_objeto_custo = botao(GroupBox1, "b_objeto_custo"), 2, 2);
    ld->addWidget(DBText1 = texto(GroupBox1, "DBText1"), 2, 3);
    l->addWidget(GroupBox1);

    gpbFrotas = new QGroupBox(QStringLiteral("Frotas"), clientArea());
    gpbFrotas->setObjectName(QStringLiteral("gpbFrotas"));
    auto* lf = new QGridLayout(gpbFrotas);
    lf->addWidget(new QLabel(QStringLiteral("Quantidade"), gpbFrotas), 0, 0);
    lf->addWidget(edtQuantidadeComb = edit(gpbFrotas, "edtQuantidadeComb"), 0, 1);
    lf->addWidget(new QLabel(QStringLiteral("KM Atual"), gpbFrotas), 0, 2);
    lf->addWidget(edtKMAtual = edit(gpbFrotas, "edtKMAtual"), 0, 3);
    l->addWidget(gpbFrotas);

    grpManutencaoIndustrial = new QGroupBox(QStringLiteral("Manutenção Industrial"), clientArea());
    grpManutencaoIndustrial->setObjectName(QStringLiteral("grpManutencaoIndustrial"));
    auto* lm = new QGridLayout(grpManutencaoIndustrial);
    lm->addWidget(new QLabel(QStringLiteral("Quantidade"), grpManutencaoIndustrial), 0, 0);
    lm->addWidget(DBEditQTOS = edit(grpManutencaoIndustrial, "DBEditQTOS"), 0, 1);
    lm->addWidget(new QLabel(QStringLiteral("Ordem Serviço"), grpManutencaoIndustrial), 0, 2);
    lm->addWidget(DBEditNROS = edit(grpManutencaoIndustrial, "DBEditNROS"), 0, 3);
    // Despite its name this button belongs to the industrial order in DBEditNROS; the fleet
    // order's button is b_OrdemServicoFrotas in the next group.
    lm->addWidget(b_pesquisaOrdemServicoFrotas = botao(grpManutencaoIndustrial, "b_pesquisaOrdemServicoFrotas"), 0, 4);
    lm->addWidget(DBTextDescOS = texto(grpManutencaoIndustrial, "DBTextDescOS"), 1, 0, 1, 5);
    l->addWidget(grpManutencaoIndustrial);

    gpOrdemServicoFrotas = new QGroupBox(QStringLiteral("Ordem de Serviço Frotas"), clientArea());
    gpOrdemServicoFrotas->setObjectName(QStringLiteral("gpOrdemServicoFrotas"));
    auto* lo = new QGridLayout(gpOrdemServicoFrotas);
    lo->addWidget(new QLabel(QStringLiteral("Quantidade"), gpOrdemServicoFrotas), 0, 0);
    lo->addWidget(DBEdit5 = edit(gpOrdemServicoFrotas, "DBEdit5"), 0, 1);
    lo->addWidget(new QLabel(QStringLiteral("Ordem Serviço"), gpOrdemServicoFrotas), 0, 2);
    lo->addWidget(DBEdit6 = edit(gpOrdemServicoFrotas, "DBEdit6"), 0, 3);
    lo->addWidget(b_OrdemServicoFrotas = botao(gpOrdemServicoFrotas, "b_OrdemServicoFrotas"), 0, 4);
    lo->addWidget(DBText6 = texto(gpOrdemServicoFrotas, "DBText6"), 1, 0, 1, 5);
    l->addWidget(gpOrdemServicoFrotas);
    l->addStretch(1);

    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEditNROS->OnExit = [this](QObject* s) { DBEditNROSExit(s); };
    DBEdit6->OnExit = [this](QObject* s) { DBEdit6Exit(s); };
    // Leaving one of these amount edits validates nothing; it only refreshes the totals.
    for (framework::TDBEdit* e : {DBEdit3, edtQuantidadeComb, edtKMAtual, DBEditQTOS, DBEdit5})
        e->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    // Handlers can throw Abort, and Qt does not support an exception leaving a slot, so new
    // buttons belong on this guarded path and not on a plain connect.
    const auto liga = [this](QToolButton* b, void (TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::*h)(QObject*)) {
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b, h] { (this->*h)(b); });
    };
    liga(b_empenho, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_empenhoClick);
    liga(b_objeto_custo, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_objeto_custoClick);
    liga(b_equipamento, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_equipamentoClick);
    liga(b_pesquisaOrdemServicoFrotas, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_pesquisaOrdemServicoFrotasClick);
    liga(b_OrdemServicoFrotas, &TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_OrdemServicoFrotasClick);
    new framework::TeclaPesquisa(DBEdit2, b_empenho, true);
    new framework::TeclaPesquisa(DBEdit4, b_equipamento, true);
    new framework::TeclaPesquisa(DBEditNROS, b_pesquisaOrdemServicoFrotas, true);
    new framework::TeclaPesquisa(DBEdit6, b_OrdemServicoFrotas, true);
    new framework::TeclaPesquisa(DBEdit1, b_objeto_custo);
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::setEditor(TF_Nota_Entrada_Detalhe_Item_Novo* editor)
{
    // The pointer is kept, not owned. Passing null clears it but leaves the bindings of an earlier
    // call in place.
    editor_ = editor;
    if (!editor)
        return;
    // DBEditQTOS and DBEdit5 share one quantity field, while the industrial and the fleet order
    // numbers have a field each.
    const std::pair<framework::TDBEdit*, const char*> linha[] = {
        {DBEdit2, "CODIGO_EMPENHO"}, {DBEdit4, "CODIGO_BEM"}, {DBEdit1, "CODIGO_OBJETO_CUSTO"}, {edtQuantidadeComb, "QUANTIDADE_COMBUSTIVEL"},
        {edtKMAtual, "KM_ATUAL"}, {DBEditQTOS, "QUANTIDADE_OS_MANUTENCAO"}, {DBEditNROS, "NUM_OS_MANUTENCAO_INDUSTRIAL"},
        {DBEdit3, "VALOR"}, {DBEdit5, "QUANTIDADE_OS_MANUTENCAO"}, {DBEdit6, "NUM_OS_FROTAS"}};
    for (const auto& [e, campo] : linha) {
        e->setDataSource(&editor->DS_Objeto_Custo_Empenho);
        e->setDataField(QString::fromLatin1(campo));
    }
    // DBTextDescOS and DBText6 show the same description field, so whichever order was checked
    // last decides the text in both.
    const std::pair<framework::TDBText*, const char*> textos[] = {{DBText2, "DESCRICAO_EMPENHO"}, {DBText5, "DESCRICAO_BEM"},
                                                                  {DBText1, "DESCRICAO_OBJETO_CUSTO"}, {DBTextDescOS, "DESC_ORDEM_SERVICO"},
                                                                  {DBText6, "DESC_ORDEM_SERVICO"}};
    for (const auto& [t, campo] : textos) {
        t->setDataSource(&editor->DS_Objeto_Custo_Empenho);
        t->setDataField(QString::fromLatin1(campo));
    }
    // The distributed and remaining amounts come from the editor's totals source, not from the
    // line, which is why they change only when the totals are reopened.
    DBText3->setDataSource(&editor->DS_Total_Custo);
    DBText3->setDataField(QStringLiteral("VALOR_DISTRIBUIDO"));
    DBText4->setDataSource(&editor->DS_Total_Custo);
    DBText4->setDataField(QStringLiteral("A_DISTRIBUIR"));
}

// Null without an editor, and also while the editor has no MainTable.
const db::Query* TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::item() const { return editor_ ? editor_->MainTable : nullptr; }

double TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::empresaNota() const
{
    // Company 0 stands for no editor; the lookups that use it still run with that value.
    return editor_ ? db::convert::toFloat(editor_->valorNota("CODIGO_EMPRESA")) : 0;
}

double TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::chaveNota() const
{
    return editor_ ? db::convert::toFloat(editor_->valorNota("SEQUENCIAL_NOTA_ENTRADA")) : 0;
}

// The context's callback wins when it is set; otherwise the value is looked up from the note key.
double TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::referenciada() const
{
    if (const auto& r = contextoEditorNota().notaReferenciada)
        return r();
    return notaReferenciadaCusto(chaveNota());
}

// Worked out afresh on each call, so ticking or clearing cbTipoAplicacao in the editor counts from
// the next search or exit. It depends on plano_contas_unificado_, which FormShow loads.
ModoContaItem TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::modoConta() const
{
    const bool aplicacaoDireta = editor_ && editor_->cbTipoAplicacao && editor_->cbTipoAplicacao->isChecked();
    return modoContaItem(aplicacaoDireta, plano_contas_unificado_);
}

// pesquisaDetalhe, when set, replaces the search dialog altogether and gets the same SQL, column
// and binder. A null result means nothing was chosen, and the callers then leave the line as it
// is.
QVariant TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::pesquisa(const QString& sql, int coluna,
                                                                           const std::function<void(db::Query&)>& vincula)
{
    if (pesquisaDetalhe)
        return pesquisaDetalhe(sql, coluna, vincula);
    return framework::abrePesquisa(framework::pesquisaContendo(sql, coluna, 1, vincula));
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::focaBem()
{
    if (podeFocarDetalheDist(DBEdit4))
        DBEdit4->setFocus();
}

// Locks or unlocks the account, asset, cost object, value and fuel controls. The service order
// edits are not in the list and stay as they are. It sets b_objeto_custo without looking at the
// account, so whichever of this and verifica_conta_contabil runs last decides that button.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::travaDestino(bool trava)
{
    for (QToolButton* b : {b_empenho, b_objeto_custo, b_equipamento})
        b->setEnabled(!trava);
    for (framework::TDBEdit* e : {DBEdit2, DBEdit1, DBEdit3, DBEdit4, edtQuantidadeComb, edtKMAtual}) {
        e->setEnabled(!trava);
        QFont f = e->font();
        f.setBold(trava);
        e->setFont(f);
        QPalette p = e->palette();
        // Unlocking sets black on white outright; it does not restore an earlier palette.
        p.setColor(QPalette::Text, trava ? QColor(0, 0, 128) : QColor(Qt::black));
        p.setColor(QPalette::Base, trava ? palette().color(QPalette::Window) : QColor(Qt::white));
        e->setPalette(p);
    }
}

// The step order matters. travaDestino(false) enables b_objeto_custo again after the account check
// may have disabled it, and the closing DBEdit2Exit can apply the account's rule once more. When
// the line is locked for travel expenses, DBEdit2 is disabled, so that last call returns at once
// and the lock holds.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::FormShow(QObject* Sender)
{
    // Read again on each show, and before any call to modoConta, which depends on it.
    plano_contas_unificado_ = int(db::convert::toFloat(core::valorConfiguracao(db::SqlFragment("plano_contas_unificado"))));
    // Set before the base FormShow so that the base already finds it.
    FirstTabField = DBEdit3;
    TF_DetailGrid2::FormShow(Sender);
    Atualiza_Valores();
    if (!MainTable || !editor_)
        return;
    // A line whose own note key is 0 uses the editor's note key for the category demands below.
    db::Query& linha = *MainTable;
    // 2
    const DemandasCategoriaItem demandas = leDemandasCategoriaItem(campos::numero(linha, "SEQUENCIAL_NOTA_ENTRADA") != 0
                                                                       ? campos::numero(linha, "SEQUENCIAL_NOTA_ENTRADA")
                                                                       : chaveNota());
    // The fuel family is only asked for when informarEquipamento is 1; otherwise the second
    // argument is false without the call.
    layout = layoutDetalheDistribuicao(demandas, demandas.informarEquipamento == 1 && editor_->MaterialFamiliaCombustivel());
    for (QWidget* w : {static_cast<QWidget*>(DBEdit4), static_cast<QWidget*>(b_equipamento), static_cast<QWidget*>(DBText5),
                       GroupBox1->findChild<QWidget*>(QStringLiteral("lblBem"))})
        if (w)
            w->setVisible(layout.bemVisivel);
    // The height is fixed from the layout, so hiding the asset row does not leave a gap in the
    // group.
    GroupBox1->setFixedHeight(layout.alturaDestino);
    // With the asset row visible, tabbing goes from the asset to the cost object, whose value
    // DBEdit4Exit may just have filled in.
    if (layout.bemVisivel)
        QWidget::setTabOrder(DBEdit4, DBEdit1);
    // 3
    if (linha.state() == db::DatasetState::Edit && plano_contas_unificado_ == 1)
        verifica_conta_contabil(campos::numero(linha, "CODIGO_EMPENHO"));
    // 4
    gpbFrotas->setVisible(layout.frotasVisivel);
    // 5
    travaDestino(false);
    // 6
    grpManutencaoIndustrial->setVisible(layout.manutencaoVisivel);
    gpOrdemServicoFrotas->setVisible(layout.ordemFrotasVisivel);
    resize(width(), layout.alturaDialogo);
    // Only a line being inserted is prefilled, so opening an existing line never replaces its
    // order. If the note has orders 120 and 135, the first one, 120, is proposed.
    if (layout.manutencaoVisivel && linha.state() == db::DatasetState::Insert) {
        const QList<double> ordens = ordensServicoIndustrial(chaveNota());
        if (!ordens.isEmpty()) {
            escreveDetalheDist(linha, "QUANTIDADE_OS_MANUTENCAO", campos::valor(*item(), "QUANTIDADE_CONVERSAO"));
            escreveDetalheDist(linha, "NUM_OS_MANUTENCAO_INDUSTRIAL", ordens.first());
            // Fills in the description, or clears the proposed number when that order cannot be
            // used.
            verificaOrdemIndustrial();
        }
    }
    // 7
    if (editor_->Q_Viagem_Despesa.active() && !editor_->Q_Viagem_Despesa.isEmpty() && linha.state() == db::DatasetState::Edit)
        travaDestino(true);
    // 8
    DBEdit2Exit(DBEdit2);
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::B_NovoClick(QObject* Sender)
{
    // Runs before the base handler, so an exception from the balance check keeps the base handler
    // from running.
    if (editor_)
        verificaSaldoDistribuicao(editor_->Q_Total_Custo);
    TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::Atualiza_Valores()
{
    // The totals query is owned by the editor, so the refresh goes through it; without an editor
    // nothing happens.
    if (editor_)
        editor_->reabreTotalCusto();
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit3Exit(QObject*)
{
    // Tests DBEdit3 and not the sender, although four other edits share this handler. While
    // DBEdit3 is locked, none of them refreshes the totals.
    if (podeFocarDetalheDist(DBEdit3))
        Atualiza_Valores();
}

// Reads the account for the note's company and sets the cost object controls from its two flags.
// It leaves Q_ContaContabil_ open on purpose: b_objeto_custoClick and DBEdit1Exit read the account
// code and the object flag from it. The line goes into editing even when no field is written.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::verifica_conta_contabil(double codigo_empenho)
{
    // Closed first so that the reopening runs with the new parameter values.
    Q_ContaContabil_.close();
    Q_ContaContabil_.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(codigo_empenho);
    Q_ContaContabil_.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresaNota());
    Q_ContaContabil_.open();
    if (!MainTable)
        return;
    db::Query& linha = *MainTable;
    campos::edita(linha);
    // An account that is not found counts as having both flags 0.
    const bool lida = !Q_ContaContabil_.isEmpty();
    const int centro = lida ? int(campos::numero(Q_ContaContabil_, "POSSUI_CENTRO_CUSTO")) : 0;
    const int objetos = lida ? int(campos::numero(Q_ContaContabil_, "POSSUI_OBJETO_CUSTO")) : 0;
    switch (estadoObjetoCusto(centro, objetos)) {
    // The account brings its own cost object, which is written to the line and closed to changes.
    case EstadoObjetoCusto::PreencheTrava:
        campos::grava(linha, "CODIGO_OBJETO_CUSTO", campos::valor(Q_ContaContabil_, "CODIGO_OBJETO_CUSTO"));
        campos::grava(linha, "DESCRICAO_OBJETO_CUSTO", campos::valor(Q_ContaContabil_, "DESCRICAO"));
        b_objeto_custo->setEnabled(false);
        // Read-only, not disabled: the edit can still take focus, so its exit still validates the
        // code written here.
        DBEdit1->setReadOnly(true);
        break;
    // The user may choose; the object already in the line is kept.
    case EstadoObjetoCusto::Libera:
        b_objeto_custo->setEnabled(true);
        DBEdit1->setReadOnly(false);
        break;
    // Code and description are cleared together, so no object from a previous account stays
    // behind.
    case EstadoObjetoCusto::LimpaTrava:
        campos::grava(linha, "CODIGO_OBJETO_CUSTO", QVariant());
        campos::grava(linha, "DESCRICAO_OBJETO_CUSTO", QVariant());
        b_objeto_custo->setEnabled(false);
        DBEdit1->setReadOnly(true);
        break;
    }
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_empenhoClick(QObject*)
{
    if (!MainTable)
        return;
    DBEdit2->setFocus();
    const ModoContaItem modo = modoConta();
    const double material = item() ? campos::numero(*item(), "CODIGO_MATERIAL") : 0;
    const double empresa = empresaNota();
    const double nota = chaveNota();
    // The per-user mode passes 0 instead of looking up the referenced note; DBEdit2Exit does the
    // same, so search and check agree.
    const QVariant escolha = pesquisa(sqlPesquisaContaItem(modo, modo == ModoContaItem::PorUsuario ? 0 : referenciada()), 2,
                                      [=](db::Query& q) {
                                          // The SQL differs by mode and may lack some of these
                                          // parameters, so each is bound only if findParam returns
                                          // it.
                                          for (const auto& [nome, valor] : {std::pair{"CODIGO_EMPRESA", empresa},
                                                                            std::pair{"SEQUENCIAL_NOTA_ENTRADA", nota},
                                                                            std::pair{"CODIGO_MATERIAL", material}})
                                              if (db::Param* p = q.findParam(QString::fromLatin1(nome)))
                                                  p->setAsFloat(valor);
                                      });
    if (escolha.isNull())
        return;
    escreveDetalheDist(*MainTable, "CODIGO_EMPENHO", escolha);
    // Runs the same check as typing the code, which also fills in the description.
    DBEdit2Exit(DBEdit2);
}

// Checks the account in the line and writes its description. An empty account passes without a
// message, and a disabled or hidden edit is skipped.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit2Exit(QObject*)
{
    if (!MainTable || !podeFocarDetalheDist(DBEdit2) || campos::nulo(*MainTable, "CODIGO_EMPENHO"))
        return;
    db::Query& linha = *MainTable;
    const ModoContaItem modo = modoConta();
    // The account row is reloaded first so that the cost object controls follow the new account,
    // even if the check below then rejects it.
    if (modo == ModoContaItem::Unificado && plano_contas_unificado_ == 1)
        verifica_conta_contabil(campos::numero(linha, "CODIGO_EMPENHO"));
    const ContaItem c = leContaItem(modo, campos::numero(linha, "CODIGO_EMPENHO"), empresaNota(),
                                    item() ? campos::numero(*item(), "CODIGO_MATERIAL") : 0,
                                    modo == ModoContaItem::PorUsuario ? 0 : referenciada(), chaveNota());
    // Returns the focus to the edit and throws, which also stops a caller such as b_empenhoClick
    // or FormShow.
    if (!c.encontrada) {
        ui::dialogs().warning(mensagemContaItem(modo));
        DBEdit2->setFocus();
        throw Abort();
    }
    // The description is read separately by account code and does not come from the check above.
    escreveDetalheDist(linha, "DESCRICAO_EMPENHO",
                       core::buscaCampo(db::SqlFragment("KAVRO_GER.EMPENHO"), db::SqlFragment("DESCRICAO"), db::SqlFragment("CODIGO_EMPENHO"),
                                        db::SqlFragment(""), campos::numero(linha, "CODIGO_EMPENHO")));
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_objeto_custoClick(QObject*)
{
    if (!MainTable)
        return;
    const bool unificado = plano_contas_unificado_ == 1;
    const double empenho = campos::numero(*MainTable, "CODIGO_EMPENHO");
    // With the unified plan, the account must be read before the search, because its object flag
    // helps choose the SQL. This call can also rewrite or clear the line's cost object.
    if (unificado)
        verifica_conta_contabil(empenho);
    DBEdit1->setFocus();
    const int objetos = unificado && !Q_ContaContabil_.isEmpty() ? int(campos::numero(Q_ContaContabil_, "POSSUI_OBJETO_CUSTO")) : 0;
    // Without the unified plan nothing is reloaded here, so this uses whatever account row is
    // still open, or 0 when the query is closed or empty. active() is tested first for that
    // reason.
    const double conta = Q_ContaContabil_.active() && !Q_ContaContabil_.isEmpty() ? campos::numero(Q_ContaContabil_, "CODIGO_CONTA_CONTABIL") : 0;
    const double empresa = empresaNota();
    const QVariant escolha = pesquisa(sqlPesquisaObjetoCustoLinha(unificado, objetos), 2, [=](db::Query& q) {
        // Bound only where the chosen SQL has the parameter, as in b_empenhoClick.
        for (const auto& [nome, valor] : {std::pair{"Codigo_Empenho", empenho}, std::pair{"codigo_empresa", empresa}, std::pair{"codigo_conta", conta}})
            if (db::Param* p = q.findParam(QString::fromLatin1(nome)))
                p->setAsFloat(valor);
    });
    if (escolha.isNull())
        return;
    escreveDetalheDist(*MainTable, "CODIGO_OBJETO_CUSTO", escolha);
    DBEdit1Exit(DBEdit1);
}

// Checks the cost object against the account and company and writes its description. It is called
// after typing, after a search, and by DBEdit4Exit once the asset has supplied an object.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit1Exit(QObject*)
{
    if (!MainTable || !podeFocarDetalheDist(DBEdit1) || campos::nulo(*MainTable, "CODIGO_OBJETO_CUSTO"))
        return;
    db::Query& linha = *MainTable;
    const bool unificado = plano_contas_unificado_ == 1;
    // May replace the cost object code in the line, so the code is read again below and not kept
    // from the test above.
    if (unificado)
        verifica_conta_contabil(campos::numero(linha, "CODIGO_EMPENHO"));
    // The query may never have been opened when the plan is not unified, so a closed one counts as
    // no account and gives 0.
    const bool lida = Q_ContaContabil_.active() && !Q_ContaContabil_.isEmpty();
    const ObjetoCustoLinha o = leObjetoCustoLinha(unificado, campos::valor(linha, "CODIGO_OBJETO_CUSTO"), campos::numero(linha, "CODIGO_EMPENHO"),
                                                  empresaNota(), lida ? campos::numero(Q_ContaContabil_, "CODIGO_CONTA_CONTABIL") : 0,
                                                  unificado && lida ? int(campos::numero(Q_ContaContabil_, "POSSUI_OBJETO_CUSTO")) : 0);
    // A missing object and an inactive one share a single message.
    if (!o.encontrado || !o.ativo) {
        ui::dialogs().warning(QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário ou não está Ativo!"));
        // A read-only cost object cannot be corrected in its own edit, so the focus goes to the
        // asset instead, if that can take it.
        if (DBEdit1->isReadOnly())
            focaBem();
        else
            DBEdit1->setFocus();
        throw Abort();
    }
    escreveDetalheDist(linha, "DESCRICAO_OBJETO_CUSTO", o.descricao);
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_equipamentoClick(QObject*)
{
    if (!MainTable)
        return;
    DBEdit4->setFocus();
    // The asset search binds no parameters, hence the empty binder; the company is only checked
    // afterwards in DBEdit4Exit.
    const QVariant escolha = pesquisa(sqlPesquisaBemItem(), 2, {});
    if (escolha.isNull())
        return;
    escreveDetalheDist(*MainTable, "CODIGO_BEM", escolha);
    DBEdit4Exit(DBEdit4);
}

// Validates the asset and derives the cost object from it. A null code is skipped, while a code of
// 0 skips the lookup but still reaches the cost object step.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit4Exit(QObject*)
{
    if (!MainTable || !podeFocarDetalheDist(DBEdit4) || campos::nulo(*MainTable, "CODIGO_BEM"))
        return;
    db::Query& linha = *MainTable;
    const double codigo = campos::numero(linha, "CODIGO_BEM");
    if (codigo != 0) {
        const BemItem b = leBemItem(codigo, empresaNota());
        if (!b.encontrado) {
            ui::dialogs().error(QStringLiteral("ATENÇÃO: O Bem não foi localizado !"));
            focaBem();
            throw Abort();
        }
        // An inactive asset is rejected like a missing one, only with its own message; in both
        // cases the description and cost object are not touched.
        if (!b.ativo) {
            ui::dialogs().error(QStringLiteral("ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!"));
            focaBem();
            throw Abort();
        }
        escreveDetalheDist(linha, "DESCRICAO_BEM", b.descricao);
    }
    // When verifica_conta_contabil has made the cost object read-only, the account decides it and
    // the asset must not overwrite it.
    if (!DBEdit1->isReadOnly()) {
        // Asset 57 writes the result of objetoCustoBem(57); asset 0 writes 0. DBEdit1Exit then
        // checks the code and fills in its description.
        escreveDetalheDist(linha, "CODIGO_OBJETO_CUSTO", codigo != 0 ? objetoCustoBem(codigo) : 0.0);
        DBEdit1Exit(DBEdit1);
    }
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_pesquisaOrdemServicoFrotasClick(QObject*)
{
    if (!MainTable)
        return;
    DBEditNROS->setFocus();
    // Searches industrial orders, without a parameter for the asset, unlike the fleet search
    // below.
    const QVariant escolha = pesquisa(sqlPesquisaOrdemIndustrial(), 1, {});
    if (escolha.isNull())
        return;
    escreveDetalheDist(*MainTable, "NUM_OS_MANUTENCAO_INDUSTRIAL", escolha);
    DBEditNROSExit(DBEditNROS);
}

// Needs a non-null MainTable, which both callers check. A failed lookup clears the number and the
// description without a message or Abort, so FormShow can try a proposed order without
// interrupting the opening of the dialog.
void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::verificaOrdemIndustrial()
{
    db::Query& linha = *MainTable;
    // a closed order is not offered by the search, so it is not taken typed either
    const OrdemServicoItem o = leOrdemIndustrial(campos::numero(linha, "NUM_OS_MANUTENCAO_INDUSTRIAL"));
    if (o.encontrada) {
        escreveDetalheDist(linha, "DESC_ORDEM_SERVICO", o.descricao);
    } else {
        escreveDetalheDist(linha, "DESC_ORDEM_SERVICO", QVariant());
        escreveDetalheDist(linha, "NUM_OS_MANUTENCAO_INDUSTRIAL", QVariant());
    }
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEditNROSExit(QObject*)
{
    // Unlike the account and cost object exits, there is no focus test here, so the order is
    // checked even if its edit is hidden or disabled.
    if (!MainTable || campos::nulo(*MainTable, "NUM_OS_MANUTENCAO_INDUSTRIAL"))
        return;
    verificaOrdemIndustrial();
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::b_OrdemServicoFrotasClick(QObject*)
{
    if (!MainTable)
        return;
    // The fleet search is limited to one asset, so without an asset it stops before opening.
    if (campos::nulo(*MainTable, "CODIGO_BEM")) {
        ui::dialogs().warning(QStringLiteral("É Necessário Infromar o Bem!"));
        throw Abort();
    }
    DBEdit6->setFocus();
    const double bem = campos::numero(*MainTable, "CODIGO_BEM");
    // The asset is captured by value and bound by name, as this SQL always carries the parameter.
    const QVariant escolha = pesquisa(sqlPesquisaOrdemFrotas(), 1, [bem](db::Query& q) { q.paramByName(QStringLiteral("CODIGO_BEM")).setAsFloat(bem); });
    if (escolha.isNull())
        return;
    escreveDetalheDist(*MainTable, "NUM_OS_FROTAS", escolha);
    DBEdit6Exit(DBEdit6);
}

void TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::DBEdit6Exit(QObject*)
{
    // A number of 0 means no fleet order, so the asset is not demanded for it.
    if (!MainTable || campos::numero(*MainTable, "NUM_OS_FROTAS") == 0)
        return;
    db::Query& linha = *MainTable;
    // Repeated here because a typed number does not pass through the button's check.
    if (campos::nulo(linha, "CODIGO_BEM")) {
        ui::dialogs().warning(QStringLiteral("É Necessário Infromar o Bem!"));
        throw Abort();
    }
    // The order is looked up together with the asset, so a number that belongs to another asset
    // counts as not found.
    const OrdemServicoItem o = leOrdemFrotas(campos::numero(linha, "NUM_OS_FROTAS"), campos::numero(linha, "CODIGO_BEM"));
    if (!o.encontrada) {
        ui::dialogs().warning(QStringLiteral("ATENÇÃO! Ordem de Serviço não localizado. Por favor verifique."));
        // The rejected number is removed from the line before the throw, where the account and
        // cost object exits keep the code and take the focus back.
        escreveDetalheDist(linha, "NUM_OS_FROTAS", QVariant());
        throw Abort();
    }
    escreveDetalheDist(linha, "DESC_ORDEM_SERVICO", o.descricao);
}

} // namespace kavro::inbound
