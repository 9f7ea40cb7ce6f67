// The import form's category step on screen: the category search and keys, the item columns the
// category switches, and the panels of return reports, animal purchase orders and expense contract.
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "framework/widgets/DBGrid.h"
#include "framework/widgets/GradeBandas.h"
#include "framework/widgets/TitulosGrade.h"
#include "xmlimport/GradeComBotoes.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/PaineisCategoria.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace kavro::xmlimport {

// Builds a read-only grid with its add and remove buttons on the right. The buttons come back
// through the two references without object names or connections, so the caller has to supply
// both.
QTableView* gradeComBotoes(QGroupBox* grupo, db::Query& tabela, const QString& nome, std::vector<db::DatasetColumn> colunas,
                           QToolButton*& adiciona, QToolButton*& exclui, QBoxLayout* destino)
{
    auto* linha = new QHBoxLayout;
    auto* view = new QTableView(grupo);
    view->setObjectName(nome);
    // The view owns the model, but the model only points to the dataset, which must outlive the
    // view.
    auto* modelo = new db::DatasetModel(&tabela, view);
    modelo->setColumns(std::move(colunas));
    modelo->setReadOnly(true);
    view->setModel(modelo);
    // Must come after setModel, since the view has no selection model before it has a model.
    modelo->setSelectionModel(view->selectionModel());
    // each title whole, each cell as wide as its texts
    modelo->connectHeader(view->horizontalHeader());
    framework::colunasNosTitulos(view);
    framework::acompanhaConteudoDasColunas(*view);
    linha->addWidget(view);
    auto* botoes = new QVBoxLayout;
    adiciona = new QToolButton(grupo);
    adiciona->setToolTip(QStringLiteral("Adiciona registro "));
    adiciona->setText(QStringLiteral("+"));
    exclui = new QToolButton(grupo);
    exclui->setToolTip(QStringLiteral("Exclui registro "));
    exclui->setText(QStringLiteral("-"));
    botoes->addWidget(adiciona);
    botoes->addWidget(exclui);
    // The stretch takes the spare height and keeps both buttons at the top beside the grid.
    botoes->addStretch();
    linha->addLayout(botoes);
    // With no target layout the group gets a new one. That works only for a group that has none
    // yet, because Qt does not replace a widget's existing layout.
    if (destino)
        destino->addLayout(linha);
    else
        (new QVBoxLayout(grupo))->addLayout(linha);
    return view;
}

namespace {

// F3 in an edit runs the handler.
class TeclaF3 : public QObject {
public:
    // The class does not test for F3 itself: each key press goes to the function, which picks its
    // keys and returns true to consume them. The parent only sets the lifetime; the caller still
    // has to install the filter on the edit.
    TeclaF3(QObject* parent, std::function<bool(int)> tecla) : QObject(parent), tecla_(std::move(tecla)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && tecla_(static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int)> tecla_;
};

// A QDateEdit cannot be empty, so its minimum date stands for no date and is read back as a null
// QDate. aplicaCategoria does the reverse when it writes the edit.
QDate dataDoEditPainel(const QDateEdit& e) { return e.date() == e.minimumDate() ? QDate() : e.date(); }

} // namespace

// Arranges the header, fills the three category groups and connects their events. It creates the
// contract edits that leContrato and aplicaCategoria use, and both of those cope with being called
// before it.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::preparaPaineis()
{
    Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& u = *ui_;
    // the header in the form's width: each value beside its caption, the two hints on lines of their
    // own under the fields, the side groups as high as the fields; the right side keeps the room
    if (auto* dados = qobject_cast<QGridLayout*>(u.Panel_Dados->layout())) {
        // The widgets leave their old cells first, since adding them again alone would not clear
        // the earlier placement. Removing them from the layout neither hides nor deletes them.
        for (QWidget* w : {static_cast<QWidget*>(u.lblAgrupar), static_cast<QWidget*>(u.lbPreenchimento),
                           static_cast<QWidget*>(u.grpOrdemCompraAnimais), static_cast<QWidget*>(u.grpBoletimOcorrencia),
                           static_cast<QWidget*>(u.grpOrdemCompra), static_cast<QWidget*>(u.grpContratoDespesas)})
            dados->removeWidget(w);
        // The two hints take rows 3 and 4 across columns 0 to 5, the width of the fields.
        dados->addWidget(u.lblAgrupar, 3, 0, 1, 6);
        dados->addWidget(u.lbPreenchimento, 4, 0, 1, 6);
        // The groups start right after the fields, at columns 6, 7, 8 and 9, and each spans rows 0
        // to 4, so they reach down to the last hint line.
        int coluna = 6;
        for (QWidget* w : {static_cast<QWidget*>(u.grpOrdemCompraAnimais), static_cast<QWidget*>(u.grpBoletimOcorrencia),
                           static_cast<QWidget*>(u.grpOrdemCompra), static_cast<QWidget*>(u.grpContratoDespesas)})
            dados->addWidget(w, 0, coluna++, 5, 1);
        u.edt_CategoriaEntrada->setMaximumWidth(80);
        // Spare width goes to the last field column and not to the side groups.
        dados->setColumnStretch(5, 1);
    }
    // The panels borrow the search of the item rules. An empty answer becomes an invalid QVariant,
    // so the panels can tell no choice from a chosen value.
    motor_.paineis().abrePesquisa = [this](const PedidoPesquisaImportacao& p) {
        QString t = motor_.itens().abrePesquisa(p);
        return t.isEmpty() ? QVariant() : QVariant(t);
    };
    // Return reports, under the financial rule.
    QToolButton *addBO = nullptr, *excBO = nullptr;
    // The group's own box layout receives the grid; if the cast gives null, gradeComBotoes creates
    // a layout instead.
    auto* layoutBO = qobject_cast<QBoxLayout*>(u.grpBoletimOcorrencia->layout());
    QTableView* viewBO = gradeComBotoes(u.grpBoletimOcorrencia, motor_.tabelas.RxMemoryBO, QStringLiteral("view_BoletimOcorrencia"),
                                        {{QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), QStringLiteral("B.O.")},
                                         {QStringLiteral("DATA"), QStringLiteral("Data")},
                                         {QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("Pedido")},
                                         {QStringLiteral("NF"), QStringLiteral("N.F.")},
                                         {QStringLiteral("TIPO_DEVOLUCAO"), QStringLiteral("Tipo Devolução")}},
                                        addBO, excBO, layoutBO);
    Q_UNUSED(viewBO);
    addBO->setObjectName(QStringLiteral("btnAdicionaBO"));
    excBO->setObjectName(QStringLiteral("btnExcluiBO"));
    connect(addBO, &QToolButton::clicked, this, [this, addBO] { btnAdicionaBOClick(addBO); });
    connect(excBO, &QToolButton::clicked, this, [this, excBO] { btnExcluiBOClick(excBO); });
    // A change of choice makes both radio buttons emit toggled, one with false. Testing for true
    // lets only the newly chosen one write the rule.
    connect(u.rbReembolso, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            motor_.paineis().contrato.regraFinanceira = QStringLiteral("R");
    });
    connect(u.rbCompensacao, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            motor_.paineis().contrato.regraFinanceira = QStringLiteral("C");
    });
    // Animal purchase orders.
    QToolButton *addOc = nullptr, *excOc = nullptr;
    // No layout is passed here, unlike the return reports above.
    gradeComBotoes(u.grpOrdemCompraAnimais, motor_.tabelas.RxMemoryOcAnimais, QStringLiteral("view_OrdCompAnimais"),
                   {{QStringLiteral("ID_ORDEM_COMPRA_GADO"), QStringLiteral("Número")},
                    {QStringLiteral("PECUARISTA"), QStringLiteral("Pecuarista")},
                    {QStringLiteral("PROPRIEDADE"), QStringLiteral("Propriedade")},
                    {QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total")}},
                   addOc, excOc);
    addOc->setObjectName(QStringLiteral("btnAdicionaOcAnimais"));
    excOc->setObjectName(QStringLiteral("btnExcluiOcAnimais"));
    connect(addOc, &QToolButton::clicked, this, [this, addOc] { btnAdicionaOcAnimaisClick(addOc); });
    connect(excOc, &QToolButton::clicked, this, [this, excOc] { btnExcluiOcAnimaisClick(excOc); });
    // The contract and its instalment.
    auto* g = new QGridLayout(u.grpContratoDespesas);
    edtContrato_ = new QLineEdit(u.grpContratoDespesas);
    edtContrato_->setObjectName(QStringLiteral("edtContrato"));
    edtContrato_->setAlignment(Qt::AlignRight);
    auto* btnContrato = new QToolButton(u.grpContratoDespesas);
    btnContrato->setObjectName(QStringLiteral("btnContrato"));
    btnContrato->setText(QStringLiteral("..."));
    txtContrato_ = new QLabel(u.grpContratoDespesas);
    txtContrato_->setObjectName(QStringLiteral("txtContrato"));
    edtParcela_ = new QLineEdit(u.grpContratoDespesas);
    edtParcela_->setObjectName(QStringLiteral("edtParcela"));
    // The instalment edit starts disabled, and aplicaCategoria honours a focus request for it only
    // once it is enabled.
    edtParcela_->setEnabled(false);
    auto* btnParcela = new QToolButton(u.grpContratoDespesas);
    btnParcela->setObjectName(QStringLiteral("btnParcela"));
    btnParcela->setText(QStringLiteral("..."));
    txtValor_ = new QLabel(u.grpContratoDespesas);
    txtValor_->setObjectName(QStringLiteral("txtValor"));
    edtDataVencimento_ = new QDateEdit(u.grpContratoDespesas);
    edtDataVencimento_->setObjectName(QStringLiteral("edtDataVencimento"));
    edtDataVencimento_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The minimum date marks an empty field. The special text is a space because Qt shows the date
    // itself when that text is empty.
    edtDataVencimento_->setMinimumDate(QDate(1899, 12, 30));
    edtDataVencimento_->setSpecialValueText(QStringLiteral(" "));
    // A new edit would start on a default date; moving it to the minimum makes it begin blank and
    // be read as no date.
    edtDataVencimento_->setDate(edtDataVencimento_->minimumDate());
    g->addWidget(new QLabel(QStringLiteral("Contrato"), u.grpContratoDespesas), 0, 0);
    g->addWidget(edtContrato_, 0, 1);
    g->addWidget(btnContrato, 0, 2);
    g->addWidget(txtContrato_, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Parcela"), u.grpContratoDespesas), 1, 0);
    g->addWidget(edtParcela_, 1, 1);
    g->addWidget(btnParcela, 1, 2);
    g->addWidget(txtValor_, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Vencimento"), u.grpContratoDespesas), 2, 0);
    g->addWidget(edtDataVencimento_, 2, 1);
    connect(btnContrato, &QToolButton::clicked, this, [this, btnContrato] { btnContratoClick(btnContrato); });
    // editingFinished also fires when an edit loses the focus, which aplicaCategoria can cause by
    // focusing another one. The flag keeps such a refresh from running the exit rules as if the
    // user had left the field.
    connect(edtContrato_, &QLineEdit::editingFinished, this, [this] {
        if (!aplicando_)
            edtContratoExit(edtContrato_);
    });
    connect(btnParcela, &QToolButton::clicked, this, [this, btnParcela] { btnParcelaClick(btnParcela); });
    connect(edtParcela_, &QLineEdit::editingFinished, this, [this] {
        if (!aplicando_)
            edtParcelaExit(edtParcela_);
    });
    // A refused date sends the focus back to the edit, so the user stays on it until the date is
    // accepted.
    connect(edtDataVencimento_, &QDateEdit::editingFinished, this, [this] {
        if (!aplicando_ && !edtDataVencimentoExit(edtDataVencimento_))
            edtDataVencimento_->setFocus();
    });
    // The category search, F3 and the hint.
    connect(u.b_Pesquisa, &QToolButton::clicked, this, [this] { b_PesquisaClick(ui_->b_Pesquisa); });
    // textChanged also fires when code sets the text, so the same flag separates a refresh from
    // typing.
    connect(u.edt_CategoriaEntrada, &QLineEdit::textChanged, this, [this] {
        if (!aplicando_)
            edt_CategoriaEntradaChange(ui_->edt_CategoriaEntrada);
    });
    u.edt_CategoriaEntrada->installEventFilter(new TeclaF3(u.edt_CategoriaEntrada, [this](int k) { return edt_CategoriaEntradaKeyDown(k); }));
    // F3 in the contract edit presses its button.
    edtContrato_->installEventFilter(new TeclaF3(edtContrato_, [btnContrato](int k) {
        // With the button disabled the filter returns false and F3 goes on to the edit as an
        // ordinary key.
        if (k != Qt::Key_F3 || !btnContrato->isEnabled())
            return false;
        btnContrato->click();
        return true;
    }));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::leContrato()
{
    // The contract widgets are created together in preparaPaineis, so testing this one pointer
    // covers them all.
    if (!edtContrato_)
        return;
    ContratoTela& c = motor_.paineis().contrato;
    c.edtContrato = edtContrato_->text();
    c.edtParcela = edtParcela_->text();
    c.edtDataVencimento = dataDoEditPainel(*edtDataVencimento_);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaCategoria()
{
    // Writes the engine's state to the screen. While the flag is set, the change and exit handlers
    // connected in preparaPaineis ignore the signals this causes; it is cleared before the item
    // columns are refreshed.
    aplicando_ = true;
    Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& u = *ui_;
    const TelaImportacao& t = motor_.tela;
    u.lblCategoria->setText(t.lblCategoria);
    framework::TcxGradeBandas& g = *u.cxGrid1;
    // Only the columns named in the map are touched; the others keep the visibility they had.
    for (auto it = t.colunaVisivel.begin(); it != t.colunaVisivel.end(); ++it)
        g.setColunaVisivel(it.key(), it.value());
    // Converted and purchased quantity share one flag, so they are always locked or opened
    // together.
    g.setSomenteLeitura(QStringLiteral("QuantidadeConvertida"), !t.quantidadesEditaveis);
    g.setSomenteLeitura(QStringLiteral("QuantidadeCompra"), !t.quantidadesEditaveis);
    u.grpBoletimOcorrencia->setVisible(t.paineis.gbBoletimOcorrencia);
    u.rgRegraFinanceira->setVisible(t.paineis.GRB_RegraFinanceira);
    // The purchase order group needs two conditions: the category asks for it and the orders are
    // not kept in the memo.
    u.grpOrdemCompra->setVisible(t.paineis.gbOrdemCompra && !motor_.geracao().ordensEmMemo());
    u.grpContratoDespesas->setVisible(t.paineis.gbContratoDespesas);
    u.grpOrdemCompraAnimais->setVisible(t.paineis.gbOrdemCompraAnimais);
    // The method can run before the contract widgets exist, in which case only the parts above and
    // the category focus apply.
    if (edtContrato_) {
        const ContratoTela& c = motor_.paineis().contrato;
        edtContrato_->setText(c.edtContrato);
        txtContrato_->setText(c.txtContrato);
        edtParcela_->setText(c.edtParcela);
        txtValor_->setText(c.txtValor);
        // A null date cannot be set on the edit, so it is written as the minimum date, which shows
        // as blank.
        edtDataVencimento_->setDate(c.edtDataVencimento.isValid() ? c.edtDataVencimento : edtDataVencimento_->minimumDate());
        if (c.focoParcela && edtParcela_->isEnabled())
            edtParcela_->setFocus();
    }
    // Comes after the instalment's focus, so the category edit wins if both are requested. The
    // visibility test also fails while a parent is hidden.
    if (t.focoCategoria && u.edt_CategoriaEntrada->isVisible())
        u.edt_CategoriaEntrada->setFocus();
    aplicando_ = false;
    aplicaColunasItens();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::b_PesquisaClick(QObject* Sender)
{
    // Calls made on behalf of any other object are ignored.
    if (Sender != ui_->b_Pesquisa)
        return;
    executa([this] {
        leTela();
        const QString escolhida = motor_.itens().abrePesquisa(motor_.categoria().pedidoPesquisaCategoria());
        // Leaves only the lambda: the search gave nothing, so the category on screen stays as it
        // was.
        if (escolhida.isEmpty())
            return;
        setCategoriaEntrada(escolhida);
        // The exit handler is called by hand so that a category picked in the search goes through
        // the same rules as one typed and left.
        edt_CategoriaEntradaExit(this);
    });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaChange(QObject*)
{
    // Reading the screen first gives the rules the text as just typed. Only the hint is refreshed
    // afterwards, not the whole category step, since this runs on each change of the text.
    leTela();
    motor_.categoria().edt_CategoriaEntradaChange();
    ui_->lbPreenchimento->setVisible(motor_.tela.lbPreenchimentoVisivel);
}

bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaKeyDown(int Key)
{
    if (Key != Qt::Key_F3)
        return false;
    // Clicking the button reuses its connection to b_PesquisaClick. If it is disabled nothing
    // opens, yet F3 is still consumed, unlike in the contract edit.
    ui_->b_Pesquisa->click();
    return true;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnAdicionaBOClick(QObject*)
{
    // The return report and animal order buttons neither read the contract edits first nor call
    // aplicaCategoria afterwards, as the contract handlers below do.
    executa([this] { motor_.paineis().btnAdicionaBOClick(); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnExcluiBOClick(QObject*)
{
    executa([this] { motor_.paineis().btnExcluiBOClick(); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnAdicionaOcAnimaisClick(QObject*)
{
    executa([this] { motor_.paineis().btnAdicionaOcAnimaisClick(); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnExcluiOcAnimaisClick(QObject*)
{
    executa([this] { motor_.paineis().btnExcluiOcAnimaisClick(); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnContratoClick(QObject*)
{
    executa([this] {
        // The edits are copied to the engine before its rule runs. Without this, aplicaCategoria
        // would afterwards overwrite freshly typed text with the engine's older values.
        leContrato();
        motor_.paineis().btnContratoClick();
    });
    aplicaCategoria();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtContratoExit(QObject*)
{
    executa([this] {
        leContrato();
        motor_.paineis().edtContratoExit();
    });
    // Runs after the action, to show the contract text, instalment, value and due date as the rule
    // left them.
    aplicaCategoria();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnParcelaClick(QObject*)
{
    executa([this] {
        leContrato();
        motor_.paineis().btnParcelaClick();
    });
    aplicaCategoria();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtParcelaExit(QObject*)
{
    executa([this] {
        leContrato();
        motor_.paineis().edtParcelaExit();
    });
    // Also carries out the focus and panel changes the rule may have left in the engine's state.
    aplicaCategoria();
}

bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edtDataVencimentoExit(QObject*)
{
    // Stays true if the action ends before the assignment, so only an explicit refusal by the rule
    // sends the focus back to the date.
    bool aceita = true;
    executa([&] {
        // This handler reads the whole screen as well as the contract edits, and it does not call
        // aplicaCategoria, so a refused date remains in the edit to be corrected.
        leTela();
        leContrato();
        aceita = motor_.paineis().edtDataVencimentoExit();
    });
    return aceita;
}

} // namespace kavro::xmlimport
