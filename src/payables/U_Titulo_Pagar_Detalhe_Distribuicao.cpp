// The detail form's "Distribuição Financeira": the shares' tab (buttons, grid, apportionment table,
// totals), the shares' dataset events, the regeneration from the invoice, the total check and the
// instalment button.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/DBGrid.h"
#include "framework/forms/DetailGridSupport.h"
#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {

QToolButton* botaoDistribuicao(QBoxLayout* l, const char* nome, const char* texto)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(nome));
    b->setText(QString::fromUtf8(texto));
    l->addWidget(b);
    return b;
}

// Adds a caption and a bound total to the row and returns the total, so that its source can be
// changed later. The caption is decoded as UTF-8 because it may hold accents, as in "Valor
// Título"; Latin-1 would show two characters for the "í".
framework::TDBText* totalDistribuicao(QBoxLayout* l, const char* rotulo, const char* nome, db::DataSource* fonte, const char* campo)
{
    l->addWidget(new QLabel(QString::fromUtf8(rotulo)));
    auto* t = new framework::TDBText;
    t->setObjectName(QLatin1String(nome));
    t->setDataSource(fonte);
    t->setDataField(QLatin1String(campo));
    l->addWidget(t);
    return t;
}

// Return mode as set in the list form; without a list the answer is false and the normal path is
// taken.
bool devolucaoDistribuicao(const TF_Titulo_Pagar* lista) { return lista && lista->utiliza_devolucao == 1; }

} // namespace

// Attaches the share rules to the dataset's own events, so they hold for a post or delete from the
// dialog, the grid buttons or the code alike. beforePost dereferences
// F_Titulo_Pagar_Detalhe_Custo, so criaDialogosDistribuicao must have run before the first share
// is posted.
void TF_Titulo_Pagar_Detalhe::montaDistribuicao()
{
    montaCustoTituloPagar(Q_Custo_Titulo_Pagar, Upd_Custo_Titulo_Pagar);
    montaTotalCusto(Q_Total_Custo);
    Q_Custo_Titulo_Pagar.afterOpen = [this](db::Query& q) { formataCustoTitulo(q, plano_contas_unificado); };
    // The new share is filled from the title's key and VALOR and from the totals as they were last
    // opened. The totals are then rebound without being queried again.
    Q_Custo_Titulo_Pagar.afterInsert = [this](db::Query& q) {
        db::Query* t = titulos_->dataSet();
        novoCustoTitulo(q, Q_Total_Custo, chaveDistribuicao(), t ? t->fieldByName(QStringLiteral("VALOR")).asFloat() : 0, mascaraDistribuicao());
        ligaTotaisDistribuicao();
    };
    Q_Custo_Titulo_Pagar.beforePost = [this](db::Query& q) {
        db::Query* t = titulos_->dataSet();
        if (t && t->active())
            verificaCustoTitulo(q, tituloCusto(*t, plano_contas_unificado), *F_Titulo_Pagar_Detalhe_Custo);
    };
    // A posted share can lead to regeneration from the invoice: GeraCustoTituloPagar decides
    // through regeneraCustoPendente and may save the title on the way.
    Q_Custo_Titulo_Pagar.afterPost = [this](db::Query&) { GeraCustoTituloPagar(); };
    Q_Custo_Titulo_Pagar.beforeDelete = [this](db::Query&) {
        db::Query* t = titulos_->dataSet();
        if (t && t->active())
            verificaExclusaoCustoTitulo(tituloCusto(*t, plano_contas_unificado));
    };
    Q_Custo_Titulo_Pagar.afterScroll = [this](db::Query&) { reabreTotalCusto(); };
    ui::connectGuarded(b_parcela, &QToolButton::clicked, this, [this] { b_parcelaClick(b_parcela); });
}

// Creates both dialogs once and gives them callbacks in place of copies, so they read the title's
// current key, company and dates at the moment they ask. The lambdas capture this form and must
// not outlive it.
void TF_Titulo_Pagar_Detalhe::criaDialogosDistribuicao()
{
    F_Titulo_Pagar_Detalhe_Custo.reset(framework::makeForm<TF_Titulo_Pagar_Detalhe_Custo>(&DS_Custo, &DS_Total_Custo));
    TF_Titulo_Pagar_Detalhe_Custo& d = *F_Titulo_Pagar_Detalhe_Custo;
    d.empresaTitulo = [this] {
        db::Query* t = titulos_->dataSet();
        return t && t->active() ? t->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0.0;
    };
    d.modoDevolucao = [this] { return devolucaoDistribuicao(lista); };
    d.notaFechada = [this] { return v_nota_entrada_fechado != 0; };
    d.reabreTotais = [this] { reabreTotalCusto(); };
    F_GerarParcelasContasPagar.reset(framework::makeForm<TF_GerarParcelasContasPagar>());
    TF_GerarParcelasContasPagar& g = *F_GerarParcelasContasPagar;
    g.tituloAtual = [this] { return chaveDistribuicao(); };
    // Verifica_Rateio clears v_new_sequencial itself when it refuses, but another exception could
    // leave it set. The catch clears it in that case too, then rethrows, so b_parcelaClick does
    // not reopen the title on a stale key.
    g.verificaRateio = [this] {
        try {
            Verifica_Rateio();
        } catch (...) {
            F_GerarParcelasContasPagar->v_new_sequencial = 0;
            throw;
        }
    };
    // Saves only an open title that is being edited, has no DATA_BAIXA and is on a form with
    // AtivaOuDesativa set; otherwise the dialog goes on without a save.
    g.gravaTitulo = [this] {
        db::Query* t = titulos_->dataSet();
        if (AtivaOuDesativa != 0 && t && t->active() && t->fieldByName(QStringLiteral("DATA_BAIXA")).isNull() && t->editing())
            Grava();
    };
    g.vencimentoDetalhe = [this] {
        db::Query* t = titulos_->dataSet();
        return t && t->active() ? t->fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).asDate() : QDate();
    };
    g.preencheprevisao = [this] {
        db::Query* t = titulos_->dataSet();
        if (!t || !t->active())
            return;
        // The local company's exit is called by hand because setting the text from code does not
        // pass through the edit's focus change.
        F_GerarParcelasContasPagar->EditEmpresaLocal->setText(t->fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).asString());
        F_GerarParcelasContasPagar->EditEmpresaLocalExit();
        F_GerarParcelasContasPagar->cxDateEdit2->setText(t->fieldByName(QStringLiteral("DATA_EMISSAO")).asDate().toString(QStringLiteral("dd/MM/yyyy")));
    };
}

void TF_Titulo_Pagar_Detalhe::montaAbaDistribuicao(QWidget* aba)
{
    // The tab must already have a QVBoxLayout: the cast is unchecked, and a null or different
    // layout would break the calls below.
    auto* l = static_cast<QVBoxLayout*>(aba->layout());
    auto* botoes = new QHBoxLayout;
    l->addLayout(botoes);
    b_adiciona = botaoDistribuicao(botoes, "b_adiciona", "A&diciona");
    b_modifica = botaoDistribuicao(botoes, "b_modifica", "M&odifica");
    b_exclui = botaoDistribuicao(botoes, "b_exclui", "E&xclui");
    botoes->addStretch();
    Panel12 = new QWidget;
    Panel12->setObjectName(QStringLiteral("Panel12"));
    auto* tabela = new QHBoxLayout(Panel12);
    tabela->setContentsMargins(0, 0, 0, 0);
    tabela->addWidget(new QLabel(QStringLiteral("Tabela")));
    Edit2 = new QLineEdit;
    Edit2->setObjectName(QStringLiteral("Edit2"));
    tabela->addWidget(Edit2);
    SpeedButton4 = botaoDistribuicao(tabela, "SpeedButton4", "...");
    Label44 = new QLabel;
    Label44->setObjectName(QStringLiteral("Label44"));
    tabela->addWidget(Label44, 1);
    SpeedButton5 = botaoDistribuicao(tabela, "SpeedButton5", "Aplicar");
    l->addWidget(Panel12);
    DBGrid2 = new framework::TDBGrid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    auto* modelo = new db::DatasetModel(&DS_Custo, DBGrid2);
    // Shares are changed through the dialog, not in the cells, so both the model and the grid are
    // read-only.
    modelo->setReadOnly(true);
    DBGrid2->setModel(modelo);
    DBGrid2->setReadOnly(true);
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(DBGrid2, 1);
    auto* totais = new QHBoxLayout;
    l->addLayout(totais);
    totalDistribuicao(totais, "Valor Título", "DBTextValorTitulo", titulos_, "VALOR");
    totalDistribuicao(totais, "Distribuído", "DBTextDistribuido", &DS_Total_Custo, "VALOR_DISTRIBUIDO");
    DBTextADistribuir = totalDistribuicao(totais, "A Distribuir", "DBTextADistribuir", &DS_Total_Custo, "A_DISTRIBUIR");
    totais->addStretch();

    ui::connectGuarded(b_adiciona, &QToolButton::clicked, this, [this] { b_adicionaClick(b_adiciona); });
    ui::connectGuarded(b_modifica, &QToolButton::clicked, this, [this] { b_modificaClick(b_modifica); });
    ui::connectGuarded(b_exclui, &QToolButton::clicked, this, [this] { b_excluiClick(b_exclui); });
    ui::connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
    ui::connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { ui::guard([&] { b_modificaClick(DBGrid2); }); });
    // the grid's menu: the base form's Adiciona1, Modifica1 and Exclui1 act on the shares from here
    connect(DBGrid2, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu2->popup(DBGrid2->viewport()->mapToGlobal(p)); });
    // Adiciona1, Modifica1 and Exclui1 belong to the base form and can be triggered from other
    // tabs. This test keeps the share handlers from running unless TabSheet2 is current.
    const auto naAba = [this] { return PageControl1->currentWidget() && PageControl1->currentWidget()->objectName() == QLatin1String("TabSheet2"); };
    ui::connectGuarded(Adiciona1, &QAction::triggered, this, [this, naAba] {
        if (naAba())
            b_adicionaClick(Adiciona1);
    });
    ui::connectGuarded(Modifica1, &QAction::triggered, this, [this, naAba] {
        if (naAba())
            b_modificaClick(Modifica1);
    });
    ui::connectGuarded(Exclui1, &QAction::triggered, this, [this, naAba] {
        if (naAba())
            b_excluiClick(Exclui1);
    });
    new framework::TeclaPesquisa(Edit2, SpeedButton4, true);
}

// The title's layout by chart (show step 16).
void TF_Titulo_Pagar_Detalhe::layoutDistribuicao()
{
    // The apportionment table is offered only under the unified chart. The columns are formatted
    // again because their layout depends on the chart; headerDataChanged is then needed for the
    // grid to redraw its headers, as the model is not reset.
    Panel12->setVisible(plano_contas_unificado == 1);
    if (Q_Custo_Titulo_Pagar.active()) {
        formataCustoTitulo(Q_Custo_Titulo_Pagar, plano_contas_unificado);
        if (QAbstractItemModel* m = DBGrid2->model(); m && m->columnCount() > 0)
            emit m->headerDataChanged(Qt::Horizontal, 0, m->columnCount() - 1);
    }
}

// The title's key used for shares, totals and instalments, or 0 while the title's dataset is
// closed.
double TF_Titulo_Pagar_Detalhe::chaveDistribuicao() const
{
    db::Query* t = titulos_->dataSet();
    return t && t->active() ? t->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0;
}

// The title's own MASCARA when it has one, otherwise two decimals with thousands separators. An
// absent field, an empty mask and a closed dataset all take the default.
QString TF_Titulo_Pagar_Detalhe::mascaraDistribuicao() const
{
    db::Query* t = titulos_->dataSet();
    const db::Field* f = t && t->active() ? t->findField(QStringLiteral("MASCARA")) : nullptr;
    return f && !f->asString().isEmpty() ? f->asString() : QStringLiteral("##,###,##0.00");
}

// Keeps the tab and the share dialog showing the same remainder. A title of 500 with no share has
// no total row, so both show 500; once a total row exists, both go back to A_DISTRIBUIR.
void TF_Titulo_Pagar_Detalhe::ligaTotaisDistribuicao()
{
    // without a share "A Distribuir" shows the title's VALOR
    const bool semCustos = !Q_Total_Custo.active() || Q_Total_Custo.isEmpty();
    DBTextADistribuir->setDataSource(semCustos ? titulos_ : &DS_Total_Custo);
    DBTextADistribuir->setDataField(semCustos ? QStringLiteral("VALOR") : QStringLiteral("A_DISTRIBUIR"));
    // The totals may be bound before the dialog exists, hence the test.
    if (F_Titulo_Pagar_Detalhe_Custo) {
        db::Query* t = titulos_->dataSet();
        F_Titulo_Pagar_Detalhe_Custo->mostraValorSemCustos(
            semCustos && t && t->active() ? format::formatFloat(mascaraDistribuicao(), t->fieldByName(QStringLiteral("VALOR")).asFloat())
                                          : QString());
    }
}

// Queries the totals for the current title, then rebinds them: the rebinding depends on whether
// the query returned a row, so the order matters.
void TF_Titulo_Pagar_Detalhe::reabreTotalCusto()
{
    abreTotalCusto(Q_Total_Custo, chaveDistribuicao(), mascaraDistribuicao());
    ligaTotaisDistribuicao();
}

void TF_Titulo_Pagar_Detalhe::reabreCustos()
{
    linhasCusto();
    reabreTotalCusto();
}

// `acao` is cast to AcaoDistribuicao; the buttons pass 0 to add, 1 to modify and 2 to delete.
// Fields that are absent or belong to a closed title are passed as empty texts.
bool TF_Titulo_Pagar_Detalhe::verificaPermissaoDistribuicao(int acao)
{
    db::Query* t = titulos_->dataSet();
    const auto texto = [t](const char* c) {
        const db::Field* f = t && t->active() ? t->findField(QLatin1String(c)) : nullptr;
        return f ? f->asString() : QString();
    };
    return payables::verificaPermissaoDistribuicao(AcaoDistribuicao(acao), texto("SITUACAO_APROVACAO"), texto("ORIGEM"));
}

namespace {

// Tells whether VALOR differs from its stored value. A title being inserted counts as changed, and
// so does a move between null and a number: null to 0 is caught here, before the amounts are
// compared.
bool valorAlteradoDistribuicao(db::Query& t)
{
    const db::Field& v = t.fieldByName(QStringLiteral("VALOR"));
    if (t.state() == db::DatasetState::Insert || v.oldValue().isNull() != v.isNull())
        return true;
    // Compared in cents and not as doubles, so that a binary rounding difference is not taken for
    // a new value.
    return emCentavos(db::convert::toFloat(v.oldValue())) != emCentavos(v.asFloat());
}

} // namespace

// Collects what regeneraCustoNota needs to decide: the invoice, whether shares exist, whether
// VALOR changed and the issue date. Nothing is written here. Without a title row the answer is
// false.
bool TF_Titulo_Pagar_Detalhe::regeneraCustoPendente()
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active() || t->isEmpty())
        return false;
    const db::Field* nota = t->findField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    // The loaded shares count only if they belong to this title, since the dataset may still hold
    // the rows of another one.
    const bool temCustos = Q_Custo_Titulo_Pagar.active() && !Q_Custo_Titulo_Pagar.isEmpty()
                           && Q_Custo_Titulo_Pagar.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() == chaveDistribuicao();
    return regeneraCustoNota(nota ? nota->value() : QVariant(), temCustos, valorAlteradoDistribuicao(*t),
                             t->fieldByName(QStringLiteral("DATA_EMISSAO")).asDate());
}

// Inside the save's unit of work, once the title's row is applied: the shares regenerated from the
// invoice when the title asks for it; the screen reads them after the commit.
void TF_Titulo_Pagar_Detalhe::custoAoGravar(bool exclusao)
{
    if (exclusao || !regeneraCustoPendente())
        return;
    db::Query* t = titulos_->dataSet();
    geraCustoNota(t->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(), chaveDistribuicao(),
                  t->fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate());
    // Remembered here and acted on by concluiCustoGravado, so the grid is not reloaded in the
    // middle of the save.
    custosRegerados_ = true;
}

void TF_Titulo_Pagar_Detalhe::concluiCustoGravado()
{
    if (!custosRegerados_)
        return;
    // Cleared before the reload, so a second call without a new regeneration does nothing.
    custosRegerados_ = false;
    reabreCustos();
}

// Regenerates the shares from the invoice when that is due, by one of three routes: through the
// title's save if it is being edited, not at all if its row still waits to be applied, or directly
// if it is already stored.
void TF_Titulo_Pagar_Detalhe::GeraCustoTituloPagar()
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active() || t->isEmpty())
        return;
    // 1. the value edit's exit runs first
    if (QWidget* valor = findChild<QWidget*>(QStringLiteral("DBEdit7")); valor && valor->hasFocus())
        if (QWidget* multa = findChild<QWidget*>(QStringLiteral("dbMultaPerc")))
            multa->setFocus();
    // 2.
    if (!regeneraCustoPendente())
        return;
    // 3. a title being edited: its checks, then its row, then the shares, in the save's unit of work
    if (t->editing()) {
        // The save regenerates the shares itself through custoAoGravar, so calling geraCustoNota
        // here as well would do the work twice.
        Gravar(*t);
        return;
    }
    // posted to the cache and not yet applied: the save that applies it regenerates
    if (t->updatesPending())
        return;
    // 4-5. a stored title: a unit of work of its own
    geraCustoNota(t->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(), chaveDistribuicao(),
                  t->fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDate());
    reabreCustos();
}

// Lets the caller go on when verificaRateio returns no refusal text. Otherwise the title is put
// back in edit so it can be corrected, the text is shown and Abort stops the caller.
void TF_Titulo_Pagar_Detalhe::Verifica_Rateio()
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return;
    const std::optional<QString> recusa = verificaRateio(AtivaOuDesativa != 0, chaveDistribuicao(), t->fieldByName(QStringLiteral("VALOR")).asFloat(),
                                                         t->fieldByName(QStringLiteral("CODIGO_ESPECIE")).asString());
    if (!recusa)
        return;
    if (F_GerarParcelasContasPagar)
        F_GerarParcelasContasPagar->v_new_sequencial = 0;
    if (!t->editing())
        t->edit();
    ui::dialogs().error(*recusa);
    throw Abort();
}

// Saves the title before opening the dialog, because the new share takes its key from the title.
// Afterwards the title is returned to edit so the user can continue.
void TF_Titulo_Pagar_Detalhe::b_adicionaClick(QObject* /*Sender*/)
{
    verificaPermissaoDistribuicao(0);
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return;
    // A title that is only being browsed, with VALOR unchanged, is just put in edit and the click
    // ends here. The next click finds it editing and goes on to the save and the dialog.
    if (!t->editing() && !valorAlteradoDistribuicao(*t)) {
        t->edit();
        return;
    }
    Gravar(*t);
    if (devolucaoDistribuicao(lista)) {
        // Return mode inserts and shows the dialog directly, in line with its own save path in
        // B_GravaClick; the other mode leaves both to the base form's NovoRegistro.
        Q_Custo_Titulo_Pagar.insert();
        F_Titulo_Pagar_Detalhe_Custo->ShowModal();
    } else {
        if (!t->editing())
            t->edit();
        F_Titulo_Pagar_Detalhe_Custo->NovoRegistro(Q_Custo_Titulo_Pagar);
    }
    if (t->active() && !t->editing())
        t->edit();
    desabilita_origem_avulso();
}

// Also reached by double click on the grid and from its menu, neither of which looks at the
// button, so the enabled state is tested here. The title is saved first only when it is being
// edited and is new or has a changed VALOR.
void TF_Titulo_Pagar_Detalhe::b_modificaClick(QObject* /*Sender*/)
{
    verificaPermissaoDistribuicao(1);
    if (!b_modifica->isEnabled() || !Q_Custo_Titulo_Pagar.active() || Q_Custo_Titulo_Pagar.isEmpty())
        return;
    db::Query* t = titulos_->dataSet();
    if (t && t->active() && (t->state() == db::DatasetState::Insert || valorAlteradoDistribuicao(*t)) && t->editing())
        Gravar(*t);
    if (devolucaoDistribuicao(lista)) {
        Q_Custo_Titulo_Pagar.edit();
        F_Titulo_Pagar_Detalhe_Custo->ShowModal();
    } else {
        F_Titulo_Pagar_Detalhe_Custo->AlteraRegistro(Q_Custo_Titulo_Pagar);
    }
}

// Deletes the current share and then warns if part of the title's value is left to distribute.
// Both routes pass through the dataset's beforeDelete check.
void TF_Titulo_Pagar_Detalhe::b_excluiClick(QObject* /*Sender*/)
{
    verificaPermissaoDistribuicao(2);
    if (!Q_Custo_Titulo_Pagar.active() || Q_Custo_Titulo_Pagar.isEmpty())
        return;
    if (devolucaoDistribuicao(lista)) {
        Q_Custo_Titulo_Pagar.deleteRecord();
        framework::gravaEmTransacao(Q_Custo_Titulo_Pagar, {}, {});
    } else {
        F_Titulo_Pagar_Detalhe_Custo->ExcluiRegistro(Q_Custo_Titulo_Pagar);
    }
    // The totals are read again before the warning, which would otherwise be worked out from the
    // amounts before the deletion.
    reabreTotalCusto();
    db::Query* t = titulos_->dataSet();
    const QString aviso = avisoFaltaDistribuir(Q_Total_Custo, t && t->active() ? t->fieldByName(QStringLiteral("VALOR")).asFloat() : 0);
    if (!aviso.isEmpty())
        ui::dialogs().warning(aviso);
}

// Lets the user pick an apportionment table and fills in its code and description. A null choice
// leaves both as they were. Nothing is applied until SpeedButton5 is clicked.
void TF_Titulo_Pagar_Detalhe::SpeedButton4Click(QObject* /*Sender*/)
{
    Edit2->setFocus();
    const QVariant escolhido = framework::abrePesquisa(pesquisaTabelaRateio());
    if (escolhido.isNull())
        return;
    // Converted to an integer first because QString::number on a double keeps six significant
    // digits: 1234567 would become "1.23457e+06".
    Edit2->setText(QString::number(qlonglong(db::convert::toFloat(escolhido))));
    Label44->setText(descricaoTabelaRateio(db::convert::toFloat(escolhido)));
}

// Applies the chosen table to the title. The title is saved first if it is new, has a changed
// VALOR or is being edited without a DATA_BAIXA, so the table is applied to the stored title. The
// shares are reloaded only when aplicaTabelaRateio reports success.
void TF_Titulo_Pagar_Detalhe::SpeedButton5Click(QObject* /*Sender*/)
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return;
    // 1. the title stored first
    if (t->state() == db::DatasetState::Insert || valorAlteradoDistribuicao(*t)
        || (t->editing() && t->fieldByName(QStringLiteral("DATA_BAIXA")).isNull())) {
        if (devolucaoDistribuicao(lista)) {
            Gravar(*t);
        } else {
            Grava();
            if (!t->editing())
                t->edit();
        }
    }
    // 2-3.
    const std::optional<double> id = idTabelaRateio(Edit2->text());
    if (!id)
        return;
    Label44->setText(descricaoTabelaRateio(*id));
    if (aplicaTabelaRateio(*id, Label44->text(), chaveDistribuicao()))
        reabreCustos();
}

// Opens the instalment dialog for the title. The order matters: VALOR must be filled, the shares
// are brought up to date, the title is saved, and only then is the dialog loaded. A contract ends
// by closing this form; otherwise the title is reloaded.
void TF_Titulo_Pagar_Detalhe::b_parcelaClick(QObject* /*Sender*/)
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return;
    // 1.
    if (t->fieldByName(QStringLiteral("VALOR")).isNull()) {
        ui::dialogs().error(QStringLiteral("Valor deve ser digitado !"));
        tela_.foca(QStringLiteral("DBEdit4"));
        return;
    }
    // 2.
    GeraCustoTituloPagar();
    // GeraCustoTituloPagar may already have saved the title; the editing test skips this save if
    // the title is no longer in edit.
    if (AtivaOuDesativa != 0 && t->fieldByName(QStringLiteral("DATA_BAIXA")).isNull() && t->editing()) {
        if (devolucaoDistribuicao(lista))
            Gravar(*t);
        else
            Grava();
    }
    TF_GerarParcelasContasPagar& g = *F_GerarParcelasContasPagar;
    const double valor = t->fieldByName(QStringLiteral("VALOR")).asFloat();
    g.Label7->setText(format::formatFloat(QStringLiteral("##,###,##0.00"), valor));
    g.cxDateEdit1->setText(t->fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).asDate().toString(QStringLiteral("dd/MM/yyyy")));
    const bool contrato = lista && lista->v_CadastroContrato;
    g.contrato = contrato;
    g.valorContrato = lista ? lista->v_ValorContrato : 0;
    // 3. contract registration
    if (contrato) {
        // The ratio of the contract's value to the title's, with four decimals: 12000 over a title
        // of 1000 gives "12.0000". A title of 0 gives "0" and avoids the division.
        g.Edit1->setText(valor != 0 ? QString::number(lista->v_ValorContrato / valor, 'f', 4) : QStringLiteral("0"));
        g.LabelValorContrato->setText(format::formatFloat(QStringLiteral("##,###,##0.00"), lista->v_ValorContrato));
        g.Prazo->button(0)->setChecked(true);
        g.ShowModal();
        close();
        return;
    }
    // 4.
    g.Edit1->setText(QStringLiteral("1"));
    g.Prazo->button(2)->setChecked(true);
    g.ShowModal();
    // The dialog leaves a new key in v_new_sequencial when it has one to show. With 0 there, the
    // current title is reopened. The key must be read before the dataset is closed below, after
    // which chaveDistribuicao returns 0.
    const double chave = g.v_new_sequencial != 0 ? g.v_new_sequencial : chaveDistribuicao();
    // Drops an edit still open, so that closing the dataset does not carry unsaved changes along.
    if (t->editing())
        t->cancel();
    t->close();
    if (lista && !lista->GetSQLPrincipal().isEmpty())
        t->sql() = lista->GetSQLPrincipal().split(QLatin1Char('\n'));
    // Parameters are set after the SQL, since the text being opened may have just been replaced by
    // the list's. The company is passed as 0 and the three status flags as "S", so the title is
    // located by `chave`.
    t->paramByName(QStringLiteral("empresa")).setAsFloat(0);
    t->paramByName(QStringLiteral("Usuario")).setAsString(core::usuarioAtual());
    t->paramByName(QStringLiteral("chave")).setAsFloat(chave);
    for (const char* p : {"aberto", "liquidado", "vencido"})
        t->paramByName(QLatin1String(p)).setAsString(QStringLiteral("S"));
    t->open();
    if (!t->isEmpty())
        t->edit();
    // The shares still belong to the title shown before, and the key may now be another one.
    reabreCustos();
    PageControl1->setCurrentIndex(0);
    tela_.foca(QStringLiteral("DBDateEdit2"));
    gerou_parcela = 1;
}

} // namespace kavro::payables
