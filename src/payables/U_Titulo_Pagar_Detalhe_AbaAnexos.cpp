// The detail form's tab "Anexos": the title's files with their buttons, menu items and link, the
// approval screen's way of opening them, and the invoice tab's list of the invoice's attachments.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "core/U_KAVRO_Anexos.h"
#include "core/U_KAVRO_Sistema.h"
#include "framework/widgets/DBGrid.h"
#include "payables/AnexosTitulo.h"
#include "payables/DadosDetalheTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/ui/EventGuard.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {

// Position of NOME_ARQUIVO in the setColumns list of montaAnexos: DESCRICAO is 0 and NOME_ARQUIVO
// is 1. Reordering the columns there means changing this value too, or the link moves to another
// column.
constexpr int kColunaArquivoTitulo = 1;

// Gives 0 when there is no dataset or it is closed, so callers can pass the list's dataset without
// checking it first.
double chaveTituloAnexo(db::Query* t)
{
    return t && t->active() ? t->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0;
}

QToolButton* botaoAnexos(QHBoxLayout* l, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(dica);
    l->addWidget(b);
    return b;
}

} // namespace

// Wires the attachment dataset, its dialog and the tab's controls. The tabs must already be built,
// because tabAnexos and its grid are looked up by name and used at once.
void TF_Titulo_Pagar_Detalhe::montaAnexos()
{
    abridorAnexos = [](const QString& caminho) { return core::abreArquivo(caminho); };
    montaTituloPagarAnexos(Q_TituloPagarAnexos, UPD_TituloPagarAnexos);
    // The key is read from the list's current title when a row is inserted, not when the form is
    // built, so a title saved just before the insert supplies its own key.
    Q_TituloPagarAnexos.onNewRecord = [this](db::Query& q) { novoAnexoTitulo(q, chaveTituloAnexo(titulos_->dataSet())); };
    Q_TituloPagarAnexos.beforePost = [](db::Query& q) { core::verificaAnexo(q); };
    Q_TituloPagarAnexos.afterPost = [this](db::Query& q) {
        // Stands in for the dialog's path when the dialog does not exist yet, since this handler
        // is set before the dialog is made. Both operands are QString variables, so the
        // conditional refers to arquivoAnexado itself and not to a copy.
        QString semArquivo;
        gravaAnexoTitulo(q, F_Titulo_Pagar_Detalhe_Anexos ? F_Titulo_Pagar_Detalhe_Anexos->arquivoAnexado : semArquivo);
    };
    Q_TituloPagarAnexos.afterOpen = [this](db::Query& q) {
        // Each open sets these two buttons by the rows found. The null checks are needed because
        // the handler is installed before the buttons are created further down.
        if (B_ModificaAnexos)
            B_ModificaAnexos->setEnabled(!q.isEmpty());
        if (B_ExcluiAnexos)
            B_ExcluiAnexos->setEnabled(!q.isEmpty());
    };
    F_Titulo_Pagar_Detalhe_Anexos = std::make_unique<TF_Titulo_Pagar_Detalhe_Anexos>(&DS_TituloPagarAnexos, this);
    F_Titulo_Pagar_Detalhe_Anexos->ensureCreated();

    QWidget* aba = PageControl1->findChild<QWidget*>(QStringLiteral("tabAnexos"));
    auto* linha = new QHBoxLayout;
    // Index 0 puts the button row above what the tab already holds. The cast relies on the tab's
    // layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(aba->layout())->insertLayout(0, linha);
    B_AdicionaAnexos = botaoAnexos(linha, "B_AdicionaAnexos", QStringLiteral("&Adiciona"), QStringLiteral("Adiciona Anexo"));
    B_ModificaAnexos = botaoAnexos(linha, "B_ModificaAnexos", QStringLiteral("&Modifica"), QStringLiteral("Modifica Anexo"));
    B_ExcluiAnexos = botaoAnexos(linha, "B_ExcluiAnexos", QStringLiteral("E&xclui   "), QStringLiteral("Exclui Anexo"));
    linha->addStretch();
    ui::connectGuarded(B_AdicionaAnexos, &QToolButton::clicked, this, [this] { B_AdicionaAnexosClick(B_AdicionaAnexos); });
    ui::connectGuarded(B_ModificaAnexos, &QToolButton::clicked, this, [this] { B_ModificaAnexosClick(B_ModificaAnexos); });
    ui::connectGuarded(B_ExcluiAnexos, &QToolButton::clicked, this, [this] { B_ExcluiAnexosClick(B_ExcluiAnexos); });

    auto* grade = aba->findChild<framework::TDBGrid*>(QStringLiteral("DBGridAnexos"));
    auto* modelo = new db::DatasetModel(&DS_TituloPagarAnexos, grade);
    modelo->setReadOnly(true);
    modelo->setColumns({{QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}, {QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo")}});
    grade->setModel(modelo);
    grade->setReadOnly(true);
    ui::connectGuarded(grade, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // Only the file-name column acts as a link; a click on the description just selects the
        // row.
        if (i.column() == kColunaArquivoTitulo)
            abreAnexoTituloAtual();
    });
    ui::connectGuarded(grade, &QAbstractItemView::doubleClicked, this, [this, grade] { cxGridAnexosDblClick(grade); });
    // Double clicks on these grids of the other tabs run the same handler, which works on the
    // current row of Q_TituloPagarAnexos and not on the row of the grid that was clicked. A grid
    // that is not found is skipped.
    for (const char* nome : {"DBGridNotaEntrada", "DBGridTipoBaixa"})
        if (auto* g = PageControl1->findChild<QAbstractItemView*>(QLatin1String(nome)))
            ui::connectGuarded(g, &QAbstractItemView::doubleClicked, this, [this, g] { cxGridAnexosDblClick(g); });

    // The menu items call the click handlers of the buttons, so the shortcuts follow the same
    // checks and save steps as a mouse click.
    itemMenuDoBotao(grade, "MenuItem4", QStringLiteral("&Adiciona"), QKeySequence(Qt::Key_Insert), B_AdicionaAnexos,
                    [this](QObject* s) { B_AdicionaAnexosClick(s); });
    itemMenuDoBotao(grade, "MenuItem5", QStringLiteral("&Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), B_ModificaAnexos,
                    [this](QObject* s) { B_ModificaAnexosClick(s); });
    itemMenuDoBotao(grade, "MenuItem7", QStringLiteral("&Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), B_ExcluiAnexos,
                    [this](QObject* s) { B_ExcluiAnexosClick(s); });

    if (auto* nota = PageControl1->findChild<QToolButton*>(QStringLiteral("btnAnexos")))
        ui::connectGuarded(nota, &QToolButton::clicked, this, [this, nota] { B_AnexosNotaEntradaClick(nota); });
    // The page is compared by widget and not by index, so moving the tab does not break this. The
    // connection is a plain one, as only the call to tabAnexosShow is guarded.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this, aba](int i) {
        if (PageControl1->widget(i) == aba)
            ui::guard([this] { tabAnexosShow(); });
    });
}

void TF_Titulo_Pagar_Detalhe::reabreAnexos(double chave) { reabre(Q_TituloPagarAnexos, QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), chave); }

// Sets the three buttons from two conditions. Outside the approval screen with no rows, only
// adding is enabled; with rows, all three are; from the approval screen, none is.
void TF_Titulo_Pagar_Detalhe::tabAnexosShow()
{
    const bool aprovacaoTela = tela_aprovacao_titulo_chamou == QLatin1String("SIM");
    const bool comLinhas = Q_TituloPagarAnexos.active() && !Q_TituloPagarAnexos.isEmpty();
    B_AdicionaAnexos->setEnabled(!aprovacaoTela);
    B_ModificaAnexos->setEnabled(!aprovacaoTela && comLinhas);
    B_ExcluiAnexos->setEnabled(!aprovacaoTela && comLinhas);
}

// Adds a file to a title that is in edit or insert. A title still being inserted is saved first,
// so that the attachment refers to a stored title, and it ends up in edit again so the user can go
// on.
void TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick(QObject*)
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active() || !t->editing())
        return;
    const bool inserindo = t->state() == db::DatasetState::Insert;
    if (lista && lista->utiliza_devolucao == 1) {
        // Gravar puts the title back in edit by itself, so no edit() follows here, unlike after
        // Grava in the other branch.
        if (inserindo)
            Gravar(*t);
        Q_TituloPagarAnexos.append();
        F_Titulo_Pagar_Detalhe_Anexos->ShowModal();
        // A row still in edit after the dialog closes was not posted, so the appended record is
        // dropped.
        if (Q_TituloPagarAnexos.editing())
            Q_TituloPagarAnexos.cancel();
    } else {
        if (inserindo) {
            Grava();
            t->edit();
        }
        F_Titulo_Pagar_Detalhe_Anexos->NovoRegistro(Q_TituloPagarAnexos);
    }
    // Adding another file requires the title to be in edit, so that state is restored here if it
    // was lost, except when v_nota_entrada_fechado is 1.
    if (v_nota_entrada_fechado != 1 && !t->editing())
        t->edit();
    reabreAnexos(chaveTituloAnexo(t));
}

// Changes the current attachment. Unlike adding, it does not require the title to be in edit; it
// only saves it first when it is still being inserted, by the same two routes as
// B_AdicionaAnexosClick.
void TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick(QObject*)
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active() || !Q_TituloPagarAnexos.active() || Q_TituloPagarAnexos.isEmpty())
        return;
    const bool devolucao = lista && lista->utiliza_devolucao == 1;
    if (t->state() == db::DatasetState::Insert) {
        if (devolucao) {
            Gravar(*t);
        } else {
            Grava();
            t->edit();
        }
    }
    if (devolucao) {
        Q_TituloPagarAnexos.edit();
        F_Titulo_Pagar_Detalhe_Anexos->ShowModal();
        // Closing the dialog without posting discards the changes to the row.
        if (Q_TituloPagarAnexos.editing())
            Q_TituloPagarAnexos.cancel();
    } else {
        F_Titulo_Pagar_Detalhe_Anexos->AlteraRegistro(Q_TituloPagarAnexos);
    }
}

// Deletes the current row, directly when utiliza_devolucao is 1 and otherwise through the dialog's
// ExcluiRegistro. The list is then reopened, which sets the modify and delete buttons again
// through afterOpen.
void TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick(QObject*)
{
    db::Query* t = titulos_->dataSet();
    if (!Q_TituloPagarAnexos.active() || Q_TituloPagarAnexos.isEmpty())
        return;
    if (lista && lista->utiliza_devolucao == 1)
        Q_TituloPagarAnexos.deleteRecord();
    else
        F_Titulo_Pagar_Detalhe_Anexos->ExcluiRegistro(Q_TituloPagarAnexos);
    reabreAnexos(chaveTituloAnexo(t));
}

// From the approval screen a double click can only open a file, and a row without a file name does
// nothing. Elsewhere it depends on the modify button being enabled, so it cannot edit when the
// button could not.
void TF_Titulo_Pagar_Detalhe::cxGridAnexosDblClick(QObject* Sender)
{
    if (tela_aprovacao_titulo_chamou == QLatin1String("SIM")) {
        if (Q_TituloPagarAnexos.active() && !Q_TituloPagarAnexos.isEmpty()
            && !Q_TituloPagarAnexos.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().isEmpty())
            abreAnexoTituloAtual();
        return;
    }
    if (B_ModificaAnexos->isEnabled())
        B_ModificaAnexosClick(Sender);
}

void TF_Titulo_Pagar_Detalhe::abreAnexoTituloAtual()
{
    if (!Q_TituloPagarAnexos.active() || Q_TituloPagarAnexos.isEmpty())
        return;
    // The opener is read from the member at each call, so one assigned after montaAnexos takes
    // effect.
    abreAnexoTitulo(Q_TituloPagarAnexos.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).asFloat(), abridorAnexos);
}

// Works on the invoice, not on Q_TituloPagarAnexos; without a current invoice row nothing is
// shown.
void TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick(QObject*)
{
    if (!Q_NotaEntrada.active() || Q_NotaEntrada.isEmpty())
        return;
    mostraAnexosNotaEntrada(Q_NotaEntrada.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(), abridorAnexos, this);
}

} // namespace kavro::payables
