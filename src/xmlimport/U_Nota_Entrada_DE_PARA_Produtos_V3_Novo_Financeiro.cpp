// The lower panels of the third generation's import form: the payable titles ("Títulos a Pagar")
// and the cost distribution ("Distribuição Financeira"), their grids, buttons, pop-up items,
// searches and footers, and the advance-title picker the loading opens.
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "framework/widgets/TitulosGrade.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/EventGuard.h"
#include "xmlimport/DistribuicaoCustoImportacao.h"
#include "xmlimport/U_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::xmlimport {

namespace {

// One mask serves both footers, so the title total and the distribution total are written with the
// same grouping and two fixed decimals.
const QString kRodapeFinanceiro = QStringLiteral("###,###,###,##0.00");

// The cells of the two grids: a search button (and F3) on the code columns, the edit lock of a row
// and the text colour of a row.
class DelegadoFinanceiro : public QStyledItemDelegate {
public:
    // The grid is the delegate's parent and so destroys it, while the model is only referenced and
    // must live as long as the grid is painted or edited. Installing the filter on the grid itself
    // is what makes F3 work when no cell editor is open.
    DelegadoFinanceiro(QTableView& grade, db::DatasetModel& modelo) : QStyledItemDelegate(&grade), grade_(grade), modelo_(modelo)
    {
        grade.setItemDelegate(this);
        grade.installEventFilter(this);
    }
    // The search of a column, by field name.
    std::map<QString, std::function<void()>> pesquisas;
    // Whether the row may be edited (the dataset is on the row).
    std::function<bool()> podeEditar;
    // The row is the zero-based row of the grid. An unset function means no row is drawn blue.
    std::function<bool(int linha)> azul;
    // Runs a search on behalf of the delegate. Both the button and F3 call it without testing it,
    // so it must be set wherever pesquisas has an entry.
    std::function<void(const std::function<void()>&)> executa;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Returning null makes the view open no editor at all. A grid that leaves podeEditar
        // unset, as the distribution grid does, has no lock here.
        if (podeEditar && !podeEditar())
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto* linha = qobject_cast<QLineEdit*>(editor);
        // The lookup goes by field name and not by column number, so moving a column in the model
        // keeps its search. Columns without an entry get the plain editor.
        const auto p = pesquisas.find(campo(index.column()));
        if (linha && p != pesquisas.end()) {
            QAction* botao = linha->addAction(grade_.style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
            // The lambda below outlives this call, so it takes its own copy of the function
            // instead of the map iterator.
            auto pesquisa = p->second;
            QObject::connect(botao, &QAction::triggered, &grade_, [this, linha, pesquisa] {
                // The editor is closed first and without a commit, so half-typed text is dropped
                // and cannot overwrite what the search puts in the row. The cast is needed because
                // createEditor is const and the signal is not.
                emit const_cast<DelegadoFinanceiro*>(this)->closeEditor(linha, QAbstractItemDelegate::RevertModelCache);
                executa(pesquisa);
            });
        }
        return editor;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only one cell is current, but comparing rows marks the whole line.
        const bool selecionada = grade_.currentIndex().isValid() && grade_.currentIndex().row() == index.row();
        // The current row is tested before the blue rule, so a blue row has its text role set to
        // black while the cursor is on it and goes back to blue afterwards.
        if (selecionada) {
            option->palette.setColor(QPalette::Text, Qt::black);
            option->backgroundBrush = option->palette.brush(QPalette::Window);
        } else if (azul && azul(index.row())) {
            option->palette.setColor(QPalette::Text, Qt::blue);
        } else {
            option->palette.setColor(QPalette::Text, option->palette.color(QPalette::WindowText));
        }
    }
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // The view also installs its delegate as event filter on the open editors, so the object
        // is compared to tell the grid's own keys from an editor's.
        if (objeto == &grade_ && evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F3) {
            const auto p = pesquisas.find(campo(grade_.currentIndex().column()));
            if (p != pesquisas.end()) {
                executa(p->second);
                // The key is consumed only when the column has a search; otherwise F3 goes on to
                // the usual handling.
                return true;
            }
        }
        // The base class handles the editor's Enter, Tab, Escape and loss of focus. Without this
        // call, typed values would no longer be committed that way.
        return QStyledItemDelegate::eventFilter(objeto, evento);
    }

private:
    QString campo(int coluna) const
    {
        // A column without a field gives an empty name, which matches none of the registered
        // searches.
        const db::Field* f = modelo_.fieldAt(coluna);
        return f ? f->fieldName() : QString();
    }
    QTableView& grade_;
    db::DatasetModel& modelo_;
};

// The footer of a grid: the sum of a field over the rows the grid shows.
QString somaRodape(db::Query& tabela, const char* campo)
{
    double soma = 0;
    // A closed dataset skips the loop and gives a footer of zero. With open rows of 100.10 and
    // 50.40 the sum is 150.50. The field index is looked up once, before the loop, and not for
    // each row.
    if (tabela.active()) {
        const int indice = tabela.fieldByName(QLatin1String(campo)).index();
        for (int linha = 0; linha < tabela.recordCount(); ++linha)
            soma += db::convert::toFloat(tabela.valueAt(linha, indice));
    }
    return format::formatFloat(kRodapeFinanceiro, soma);
}

// The footers and the focus follow every change of a grid's rows.
void acompanhaModeloFinanceiro(QAbstractItemModel& modelo, QObject* contexto, const std::function<void()>& f)
{
    // Four signals are needed because a reload, an added row, a removed row and an edited cell are
    // announced separately; missing one would leave an old total on screen. The context object
    // ends the connections when it is destroyed.
    QObject::connect(&modelo, &QAbstractItemModel::modelReset, contexto, f);
    QObject::connect(&modelo, &QAbstractItemModel::rowsInserted, contexto, f);
    QObject::connect(&modelo, &QAbstractItemModel::rowsRemoved, contexto, f);
    QObject::connect(&modelo, &QAbstractItemModel::dataChanged, contexto, f);
}

// The parent owns the button, but the caller must still put it in a layout and connect it. Hint
// and text are read as UTF-8 because they may carry accents; the object name is plain Latin-1.
QToolButton* botaoFinanceiro(QWidget* pai, const char* nome, const char* dica, const char* texto)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setToolTip(QString::fromUtf8(dica));
    b->setText(QString::fromUtf8(texto));
    return b;
}

} // namespace

// Sets up the title grid in dependency order: columns, selection, delegate, footer, buttons,
// pop-up menu, and last the model signals that call aplicaFinanceiro.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::preparaTitulos()
{
    const auto c = [](const char* campo, const char* titulo, bool leitura = false) {
        db::DatasetColumn col(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        col.readOnly = leitura;
        return col;
    };
    // Razão Social and Observação are the two read-only columns: they are displayed beside the
    // codes but not typed.
    modeloTitulos_->setColumns({c("Fornecedor", "Fornecedor"), c("RazaoSocial", "Razão Social", true), c("DataVencimento", "Data Vencimento"),
                                c("Valor", "Valor"), c("Aprovado", "Aprovado"), c("SequencialTitulo", "SequencialTitulo"),
                                c("Adiantamento", "Adiantamento"), c("AdiantamentoDescricao", "Observação", true)});
    QTableView& grade = *ui_->dbgTitulos;
    // A view gets a new selection model each time its model is set, so the grid must already have
    // its model here and must not be given another later.
    modeloTitulos_->setSelectionModel(grade.selectionModel());
    // The columns stay in the model and are only hidden in the view, found by field name so that
    // their position does not matter.
    for (const char* oculto : {"Aprovado", "SequencialTitulo", "Adiantamento"})
        grade.setColumnHidden(modeloTitulos_->columnOfField(QLatin1String(oculto)), true);
    framework::mantemTitulosInteiros(&grade);
    auto* delegado = new DelegadoFinanceiro(grade, *modeloTitulos_);
    delegado->executa = [this](const std::function<void()>& f) { executa(f); };
    delegado->pesquisas[QStringLiteral("Fornecedor")] = [this] { motor_.titulos().escolheFornecedor(); };
    // The lock is not a plain query: it calls iniciaEdicao on the title rules, and the answer
    // decides whether the cell opens.
    delegado->podeEditar = [this] { return motor_.titulos().iniciaEdicao(); };
    delegado->azul = [this](int linha) {
        db::Query& t = motor_.tabelas.RxMTitulos;
        // Only a value of exactly 1 in Adiantamento is passed on as 1; any other value is passed
        // as 0. The grid row is used directly as the dataset position.
        return corTitulo(db::convert::toFloat(t.valueAt(linha, t.fieldByName(QStringLiteral("Adiantamento")).index())) == 1 ? 1 : 0)
               == CorTitulo::Azul;
    };
    rodapeTitulos_ = new QLabel(ui_->grpTituloPagar);
    rodapeTitulos_->setObjectName(QStringLiteral("rodapeTitulos"));
    rodapeTitulos_->setAlignment(Qt::AlignRight);
    ui_->layoutTitulos->addWidget(rodapeTitulos_);
    ui_->sbInserirTitulo->setToolTip(QStringLiteral("Inclui Titulo"));
    ui_->sbExcluirTitulo->setToolTip(QStringLiteral("Exclui Titulo"));
    ui::connectGuarded(ui_->sbInserirTitulo, &QToolButton::clicked, this, [this] { sbInserirTituloClick(ui_->sbInserirTitulo); });
    ui::connectGuarded(ui_->sbExcluirTitulo, &QToolButton::clicked, this, [this] { sbExcluirTituloClick(ui_->sbExcluirTitulo); });
    auto* menu = new QMenu(&grade);
    menu->setObjectName(QStringLiteral("PopupTitulos"));
    QAction* adiciona = menu->addAction(QStringLiteral("&Adiciona"));
    adiciona->setObjectName(QStringLiteral("Adiciona1"));
    QAction* exclui = menu->addAction(QStringLiteral("&Exclui"));
    exclui->setObjectName(QStringLiteral("Exclui1"));
    // The menu items press the buttons instead of calling the handlers, so both ways share one
    // path, and a disabled button also makes its menu item do nothing.
    connect(adiciona, &QAction::triggered, ui_->sbInserirTitulo, &QToolButton::click);
    connect(exclui, &QAction::triggered, ui_->sbExcluirTitulo, &QToolButton::click);
    grade.setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the grid, which would shift the menu by the headers.
    connect(&grade, &QWidget::customContextMenuRequested, menu, [menu, &grade](const QPoint& p) { menu->popup(grade.viewport()->mapToGlobal(p)); });
    // These signals may fire before preparaDistribuicao has made the other footer;
    // aplicaFinanceiro returns at once until both labels exist.
    acompanhaModeloFinanceiro(*modeloTitulos_, this, [this] { aplicaFinanceiro(); });
    motor_.abreSeletorAdiantamentos = [this](double total) { abreSeletorAdiantamentos(total); };
}

// Follows the same steps as preparaTitulos, but with searches on two code columns and with no edit
// lock or row colour on the delegate.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::preparaDistribuicao()
{
    const auto c = [](const char* campo, const char* titulo, bool leitura = false) {
        db::DatasetColumn col(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        col.readOnly = leitura;
        return col;
    };
    modeloDistribuicao_->setColumns({c("CodigoContaContabil", "Código"), c("ContaContabil", "Conta Contábil", true),
                                     c("CodigoObjetoCusto", "Código"), c("ObjetoCusto", "Objeto Custo", true), c("Valor", "Valor")});
    QTableView& grade = *ui_->dbgDistribuicao;
    modeloDistribuicao_->setSelectionModel(grade.selectionModel());
    auto* delegado = new DelegadoFinanceiro(grade, *modeloDistribuicao_);
    delegado->executa = [this](const std::function<void()>& f) { executa(f); };
    delegado->pesquisas[QStringLiteral("CodigoContaContabil")] = [this] { motor_.distribuicao().escolheConta(); };
    delegado->pesquisas[QStringLiteral("CodigoObjetoCusto")] = [this] { motor_.distribuicao().escolheObjetoCusto(); };
    auto* botoes = new QHBoxLayout;
    QToolButton* inclui = botaoFinanceiro(ui_->GBDistribuicao, "BIncluirDistribuicao", "Inclui Distribuição Financeira", "+");
    QToolButton* exclui = botaoFinanceiro(ui_->GBDistribuicao, "BExcluirDistribuicao", "Exclui Distribuição Financeira", "-");
    botoes->addWidget(inclui);
    botoes->addWidget(exclui);
    botoes->addStretch();
    // Position 0 puts the buttons above what the layout already holds, while the footer is
    // appended at its end.
    ui_->layoutDistribuicao->insertLayout(0, botoes);
    rodapeDistribuicao_ = new QLabel(ui_->GBDistribuicao);
    rodapeDistribuicao_->setObjectName(QStringLiteral("rodapeDistribuicao"));
    rodapeDistribuicao_->setAlignment(Qt::AlignRight);
    ui_->layoutDistribuicao->addWidget(rodapeDistribuicao_);
    ui::connectGuarded(inclui, &QToolButton::clicked, this, [this, inclui] { BIncluirDistribuicaoClick(inclui); });
    ui::connectGuarded(exclui, &QToolButton::clicked, this, [this, exclui] { BExcluirDistribuicaoClick(exclui); });
    acompanhaModeloFinanceiro(*modeloDistribuicao_, this, [this] { aplicaFinanceiro(); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaFinanceiro()
{
    // Model signals call this method, and the calls below can change the model or the current cell
    // in turn. The flag stops such a nested call from starting the work again.
    if (!rodapeTitulos_ || !rodapeDistribuicao_ || aplicandoFinanceiro_)
        return;
    aplicandoFinanceiro_ = true;
    // The destructor clears the flag on every way out, an exception included. A flag left set
    // would freeze the footers and the focus for the rest of the form's life.
    struct Fim {
        bool& b;
        ~Fim() { b = false; }
    } fim{aplicandoFinanceiro_};
    RegrasTitulosImportacao& t = motor_.titulos();
    if (modeloTitulos_->readOnly() != !t.gradeEditavel)
        modeloTitulos_->setReadOnly(!t.gradeEditavel);
    rodapeTitulos_->setText(somaRodape(motor_.tabelas.RxMTitulos, "Valor"));
    rodapeDistribuicao_->setText(somaRodape(motor_.tabelas.RxMDistribuicaoCusto, "Valor"));
    // Carries out a focus request that the rules leave as a field name. The record number counts
    // from 1 and the rows from 0, so record 3 becomes row 2. Without a dataset or a current record
    // the row is -1: no cell is chosen, but the grid still takes the focus.
    const auto foca = [](QTableView& grade, db::DatasetModel& modelo, QString& campo) {
        if (campo.isEmpty())
            return;
        const int coluna = modelo.columnOfField(campo);
        const int linha = modelo.dataSet() ? modelo.dataSet()->recNo() - 1 : -1;
        if (coluna >= 0 && linha >= 0)
            grade.setCurrentIndex(modelo.index(linha, coluna));
        grade.setFocus();
        // The name is a reference into the rules object, so clearing it uses up the request;
        // otherwise each later change of a row would pull the focus back.
        campo.clear();
    };
    foca(*ui_->dbgTitulos, *modeloTitulos_, t.colunaFocada);
    // Being last, the distribution grid keeps the focus if both grids have a request pending.
    foca(*ui_->dbgDistribuicao, *modeloDistribuicao_, motor_.distribuicao().colunaFocada);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::geraTitulosAutomaticos()
{
    // The screen is read into the engine before the titles are generated and written back
    // afterwards, so the rules work on what the user sees.
    leTela();
    motor_.titulos().geraTitulosAutomaticos();
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::sbInserirTituloClick(QObject*)
{
    executa([this] {
        leTela();
        motor_.titulos().sbInserirTituloClick();
    });
    // Called explicitly because a focus request made after the last model signal would otherwise
    // wait for the next change of a row.
    aplicaFinanceiro();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::sbExcluirTituloClick(QObject*)
{
    // Unlike the insertion, the removal does not read the screen first.
    executa([this] { motor_.titulos().sbExcluirTituloClick(); });
    aplicaFinanceiro();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::BIncluirDistribuicaoClick(QObject*)
{
    executa([this] { motor_.distribuicao().BIncluirDistribuicaoClick(); });
    aplicaFinanceiro();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::BExcluirDistribuicaoClick(QObject*)
{
    executa([this] { motor_.distribuicao().BExcluirDistribuicaoClick(); });
    aplicaFinanceiro();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::abreSeletorAdiantamentos(double rVALOR_TOTAL)
{
    auto* seletor = new TF_Nota_Entrada_Detalhe_Titulo_Adiantamento_V3(motor_, this);
    seletor->ensureCreated();
    // The total has to be in place before ShowModal, which holds this method until the picker
    // closes. A new picker is built for each opening and released afterwards.
    seletor->rVALOR_TOTAL = rVALOR_TOTAL;
    seletor->ShowModal();
    seletor->Release();
}

} // namespace kavro::xmlimport
