// The regions, tabs and controls of the invoice editor that the designer file does not hold: the
// tool-bar buttons, the rest of the header, the lower page control, the nine tabs of PageControl1
// with their grids and buttons, and the bottom panel. Each control is named as its member, so the
// locks and the tests find it by name.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/widgets/ContentScrollArea.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_Nota_Entrada_Detalhe_Novo.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// Names a control and hands back the same typed pointer, so it can wrap a `new`. The helpers below
// all end here: each makes a child of the given parent, names it and appends it to a layout when
// one is passed. montaControles uses them to build the containers first and their contents next,
// and stores the results in the members. It then takes finished header blocks out of their first
// layouts and regroups them inside a scroll area, so the position a control gets at creation is
// not always its last one.
template <class W>
W* nomeiaControleNota(W* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// A child of `pai` added to `layout` (when given).
template <class W, class... A>
W* controleNota(QWidget* pai, QLayout* layout, const char* nome, A&&... args)
{
    // The parent goes last in the constructor call, after the forwarded arguments, so W needs a
    // constructor that ends with the parent widget. That parent owns the control, and the pointer
    // returned here must not be deleted while the parent still counts on it.
    auto* w = nomeiaControleNota(new W(std::forward<A>(args)..., pai), nome);
    // In a box layout addWidget appends, so the order of the calls is the order on screen. A null
    // layout leaves the control unplaced: the caller then gives it a grid cell or a fixed
    // geometry, which this plain call cannot express.
    if (layout)
        layout->addWidget(w);
    return w;
}

// The tip is optional: an empty `dica` leaves the button's tool tip as it was. An & in `texto`
// becomes a keyboard shortcut and is not shown as a character.
QToolButton* botaoNota(QWidget* pai, QLayout* layout, const char* nome, const QString& texto, const QString& dica = {})
{
    auto* b = controleNota<QToolButton>(pai, layout, nome);
    b->setText(texto);
    if (!dica.isEmpty())
        b->setToolTip(dica);
    return b;
}

// A plain panel that already has its own box layout, horizontal unless told otherwise. Callers use
// p->layout() at once without testing it for null, and cast it to QBoxLayout for stretches, so the
// layout set here must stay a box layout.
QWidget* painelNota(QWidget* pai, QLayout* layout, const char* nome, bool horizontal = true)
{
    auto* p = controleNota<QWidget>(pai, layout, nome);
    // The two layout classes have no common type for ?:, so one branch is cast to the base and the
    // other converts to it. Passing `p` to the constructor installs the layout on the panel.
    QBoxLayout* l = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(p)) : new QVBoxLayout(p);
    l->setContentsMargins(2, 2, 2, 2);
    return p;
}

// Works as painelNota does, with two differences: a title, and a default direction that is
// vertical. Callers that want the fields of a group in one line pass true as the last argument.
QGroupBox* grupoNota(QWidget* pai, QLayout* layout, const char* nome, const QString& titulo, bool horizontal = false)
{
    auto* g = controleNota<QGroupBox>(pai, layout, nome);
    g->setTitle(titulo);
    QBoxLayout* l = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(g)) : new QVBoxLayout(g);
    l->setContentsMargins(4, 4, 4, 4);
    return g;
}

QLabel* rotuloNota(QWidget* pai, QLayout* layout, const char* nome, const QString& texto)
{
    auto* l = controleNota<QLabel>(pai, layout, nome);
    l->setText(texto);
    return l;
}

// Makes a page with its own layout and appends it to `pagina`, so the call order fixes the tab
// order and the indexes. It does not go through controleNota because a page is placed by addTab,
// with its title, and not by a layout.
QWidget* abaNota(QTabWidget* pagina, const char* nome, const QString& titulo, bool horizontal = false)
{
    auto* aba = nomeiaControleNota(new QWidget(pagina), nome);
    QBoxLayout* l = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(aba)) : new QVBoxLayout(aba);
    l->setContentsMargins(4, 4, 4, 4);
    pagina->addTab(aba, titulo);
    return aba;
}

// `largura` is an upper limit in pixels, not a fixed width: the edit may still shrink below it.
// The default 0 sets no limit, so the edit takes the room its layout gives.
framework::TDBEdit* editNota(QWidget* pai, QLayout* layout, const char* nome, int largura = 0)
{
    auto* e = controleNota<framework::TDBEdit>(pai, layout, nome);
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

} // namespace

// Must run once, after the designer form is set up and its edits are in the members: DBEdit1,
// DBEdit_ChaveAcessoNFe, DBEditValorTotal and others are used here without a null test. A second
// run would create a second set of controls under the same names. The order matters throughout,
// since containers are made before their contents, and blocks are regrouped after the methods
// called near the end have run.
void TF_Nota_Entrada_Detalhe_Novo::montaControles()
{
    using framework::TDBGrid;
    using framework::TDBText;

    // ---- tool bar and the form's menu ----
    b_conferir_nota = addToolButton(QStringLiteral("b_conferir_nota"), QStringLiteral("&Fechar Nota"),
                                    QStringLiteral("Fecha/Reabre a Nota"));
    // The protocol and close commands exist twice, as a tool button and as an item of PopupMenu1.
    // They are separate objects and nothing here links them, so a change of caption or state has
    // to be made on both.
    btnProtocolo = addToolButton(QStringLiteral("btnProtocolo"), QStringLiteral("Protocolo"),
                                 QStringLiteral("Imprime Protocolo de Pagamento"));
    b_EnviarAnalise = addToolButton(QStringLiteral("b_EnviarAnalise"), QStringLiteral("Enviar para Análise"), {});
    FecharNota1 = addMenuItem(PopupMenu1, QStringLiteral("FecharNota1"), QStringLiteral("Fechar Nota"));
    Protocolo1 = addMenuItem(PopupMenu1, QStringLiteral("Protocolo1"), QStringLiteral("Protocolo"));

    // ---- header ----
    Panel1 = ui_->Panel1;
    // These members point at widgets the designer file already made; no control is created.
    // DBEdit4 is likewise a second name for DBEditNotaEntrada, so a change through one is seen
    // through the other.
    pnTopoEsquerdo = ui_->pnTopoEsquerdo;
    auto* esquerda = ui_->topoEsquerdoLayout;
    DBEdit4 = DBEditNotaEntrada;

    // access key with the tax-authority check
    esquerda->removeWidget(DBEdit_ChaveAcessoNFe);
    // removeWidget takes the widget out of the grid but leaves it alive with its old parent.
    // Adding it to Panel25's layout below gives it the new parent, and Panel25 then takes over the
    // row.
    esquerda->removeWidget(imgChaveValidaSefaz);
    // No layout is passed because the panel goes into a grid cell with a span, set further down
    // once its contents are in place.
    Panel25 = painelNota(pnTopoEsquerdo, nullptr, "Panel25");
    Panel25->layout()->addWidget(DBEdit_ChaveAcessoNFe);
    Panel25->layout()->addWidget(imgChaveValidaSefaz);
    // The check's buttons and result label sit in a panel of their own inside Panel25, to the
    // right of the key. Hiding this one panel therefore hides all of them and leaves the key edit
    // visible.
    PnConsultaChaveAcesso = painelNota(Panel25, Panel25->layout(), "PnConsultaChaveAcesso");
    SBConsultaSEFAZ = botaoNota(PnConsultaChaveAcesso, PnConsultaChaveAcesso->layout(), "SBConsultaSEFAZ",
                                QStringLiteral("Consultar"));
    SBSinconizaSEFAZ = botaoNota(PnConsultaChaveAcesso, PnConsultaChaveAcesso->layout(), "SBSinconizaSEFAZ",
                                 QStringLiteral("Sincronizar"));
    SBResultadoSefazOk = botaoNota(PnConsultaChaveAcesso, PnConsultaChaveAcesso->layout(), "SBResultadoSefazOk",
                                   QStringLiteral("OK"));
    SBResultadoSefazErro = botaoNota(PnConsultaChaveAcesso, PnConsultaChaveAcesso->layout(), "SBResultadoSefazErro",
                                     QStringLiteral("Erro"));
    LblResultadoSefaz = rotuloNota(PnConsultaChaveAcesso, PnConsultaChaveAcesso->layout(), "LblResultadoSefaz", {});
    // Row 4, starting at column 1 and seven columns wide, so columns 1 to 7. Column 0 stays out of
    // the span.
    esquerda->addWidget(Panel25, 4, 1, 1, 7);
    // painelNota gives each panel 2 pixels of margin. Nested, the inner controls would be inset by
    // 2 + 2 = 4 pixels, so both are set to 0 to keep them in line with the grid's other fields.
    Panel25->layout()->setContentsMargins(0, 0, 0, 0);
    PnConsultaChaveAcesso->layout()->setContentsMargins(0, 0, 0, 0);

    // the model's search button beside the model
    esquerda->removeWidget(DBEdtModeloDocumento);
    auto* pnModelo = painelNota(pnTopoEsquerdo, nullptr, "pnModelo");
    pnModelo->layout()->setContentsMargins(0, 0, 0, 0);
    // The edit is added before the button is created, which puts the button to its right. Both
    // then count as one item of the grid, in the single cell at row 3, column 1.
    pnModelo->layout()->addWidget(DBEdtModeloDocumento);
    B_ModeloDocumento = botaoNota(pnModelo, pnModelo->layout(), "B_ModeloDocumento", QStringLiteral("..."),
                                  QStringLiteral("Pesquisar Modelo"));
    // the button right beside the box, the cell's room after them
    if (auto* linha = qobject_cast<QBoxLayout*>(pnModelo->layout()))
        linha->addStretch(1);
    esquerda->addWidget(pnModelo, 3, 1);

    // the placeholders over the party edits, as wide as them; Tab goes to the edits themselves
    edtCodTransparente = controleNota<QLineEdit>(pnTopoEsquerdo, nullptr, "edtCodTransparente");
    edtCodTransparente->setPlaceholderText(QStringLiteral("Código"));
    edtCNPJTransparente = controleNota<QLineEdit>(pnTopoEsquerdo, nullptr, "edtCNPJTransparente");
    edtCNPJTransparente->setPlaceholderText(QStringLiteral("CNPJ"));
    // The limit is copied once. If the maximum width of DBEdit1 or DBEdtCNPJPessoa changes later,
    // the placeholder does not follow and has to be set again.
    edtCodTransparente->setMaximumWidth(DBEdit1->maximumWidth());
    edtCNPJTransparente->setMaximumWidth(DBEdtCNPJPessoa->maximumWidth());
    for (QLineEdit* marcador : {edtCodTransparente, edtCNPJTransparente})
        marcador->setFocusPolicy(Qt::ClickFocus);
    esquerda->addWidget(edtCodTransparente, 1, 1);
    esquerda->addWidget(edtCNPJTransparente, 1, 3);
    // lower() puts both at the bottom of the stacking order among their siblings, so where they
    // share a cell the party edit is in front and gets the clicks. A placeholder comes into view
    // when the edit before it is hidden or the placeholder is raised.
    edtCodTransparente->lower();
    edtCNPJTransparente->lower();

    // the document numbers beside the dates, where the total was before it went down to the values
    // (placed by position: the configuration swaps them); the origin invoice beside the currency
    rotuloNota(pnTopoEsquerdo, nullptr, "LabelDocumento", QStringLiteral("Documento"));
    // The label is found again by its object name, which works because the parent was set when it
    // was created. The name has to stay unique under pnTopoEsquerdo, as findChild returns a single
    // match and would otherwise move another label.
    esquerda->addWidget(pnTopoEsquerdo->findChild<QLabel*>(QStringLiteral("LabelDocumento")), 5, 4);
    // This panel has no layout on purpose, so the edits inside can trade places by geometry. Do
    // not replace it with painelNota: a layout would take the positions over again.
    pnNumeros = controleNota<QWidget>(pnTopoEsquerdo, nullptr, "pnNumeros");
    // Without a layout the panel has no size hint, and the grid could squeeze it until its
    // children are cut off. The minimum covers them: the last edit ends at 76 + 64 = 140, inside
    // the 142 pixels.
    pnNumeros->setMinimumSize(142, 24);
    DBEdit25 = editNota(pnNumeros, nullptr, "DBEdit25");
    Label29 = rotuloNota(pnNumeros, nullptr, "Label29", QStringLiteral("a"));
    DBEdit30 = editNota(pnNumeros, nullptr, "DBEdit30");
    // From left to right: first edit 0 to 64, a gap of 2, the label 66 to 76, second edit 76 to
    // 140. Changing one width means moving what stands to its right and checking the panel's
    // minimum.
    DBEdit25->setGeometry(0, 0, 64, 24);
    Label29->setGeometry(66, 0, 10, 24);
    DBEdit30->setGeometry(76, 0, 64, 24);
    esquerda->addWidget(pnNumeros, 5, 5);
    pnOrigem = painelNota(pnTopoEsquerdo, nullptr, "pnOrigem");
    pnOrigem->layout()->setContentsMargins(0, 0, 0, 0);
    dbNFOrigem = editNota(pnOrigem, nullptr, "dbNFOrigem", 90);
    dbSerieOrigem = editNota(pnOrigem, nullptr, "dbSerieOrigem", 50);

    rotuloNota(pnTopoEsquerdo, nullptr, "LabelMoeda", QStringLiteral("Moeda"));
    esquerda->addWidget(pnTopoEsquerdo->findChild<QLabel*>(QStringLiteral("LabelMoeda")), 6, 0);
    DBEdit31 = editNota(pnTopoEsquerdo, nullptr, "DBEdit31", 70);
    b_moeda = botaoNota(pnTopoEsquerdo, nullptr, "b_moeda", QStringLiteral("..."), QStringLiteral("Pesquisar Moeda"));
    // Row 6 is filled by hand across the grid's eight columns: label in 0, edit in 1, button in 2,
    // pnOrigem in 3 to 5 and panel_propriedade in 6 and 7. A wider span for one of them would
    // overlap its neighbour.
    esquerda->addWidget(DBEdit31, 6, 1);
    esquerda->addWidget(b_moeda, 6, 2);
    esquerda->addWidget(pnOrigem, 6, 3, 1, 3);
    // Label, edit and button share one panel, so the whole property field can be shown or hidden
    // with a single call.
    panel_propriedade = painelNota(pnTopoEsquerdo, nullptr, "panel_propriedade");
    panel_propriedade->layout()->setContentsMargins(0, 0, 0, 0);
    rotuloNota(panel_propriedade, panel_propriedade->layout(), "LabelPropriedade", QStringLiteral("Propriedade"));
    DBEdit32 = editNota(panel_propriedade, panel_propriedade->layout(), "DBEdit32", 90);
    b_propriedade = botaoNota(panel_propriedade, panel_propriedade->layout(), "b_propriedade", QStringLiteral("..."));
    esquerda->addWidget(panel_propriedade, 6, 6, 1, 2);

    // right header
    pnTopoDireito = painelNota(Panel1, nullptr, "pnTopoDireito", false);
    auto* direita = pnTopoDireito->layout();
    // The situation group comes from the designer's header row. It is moved to the top of the
    // right header before pnTopoDireito takes its place in that row.
    ui_->cabecalhoLayout->removeWidget(ui_->GroupBoxSituacao);
    direita->addWidget(ui_->GroupBoxSituacao);
    ui_->cabecalhoLayout->addWidget(pnTopoDireito);

    PnRecepcao = painelNota(pnTopoDireito, direita, "PnRecepcao");
    rotuloNota(PnRecepcao, PnRecepcao->layout(), "LabelRecepcao", QStringLiteral("Recepção"));
    grbContratoDespesas = grupoNota(pnTopoDireito, direita, "grbContratoDespesas", QStringLiteral("Contrato"), true);
    edtContrato = controleNota<framework::TDBEdit>(grbContratoDespesas, grbContratoDespesas->layout(), "edtContrato");
    btnContrato = botaoNota(grbContratoDespesas, grbContratoDespesas->layout(), "btnContrato", QStringLiteral("..."));
    edtParcela = controleNota<framework::TDBEdit>(grbContratoDespesas, grbContratoDespesas->layout(), "edtParcela");
    btnParcela = botaoNota(grbContratoDespesas, grbContratoDespesas->layout(), "btnParcela", QStringLiteral("..."));
    edtDataVencimento = controleNota<framework::TDBEdit>(grbContratoDespesas, grbContratoDespesas->layout(), "edtDataVencimento");
    PnlContaCorrente = grupoNota(pnTopoDireito, direita, "PnlContaCorrente", QStringLiteral("Fechamento Comissão"), true);
    DBContaCorrente = editNota(PnlContaCorrente, PnlContaCorrente->layout(), "DBContaCorrente", 90);
    SbtContaCorrente = botaoNota(PnlContaCorrente, PnlContaCorrente->layout(), "SbtContaCorrente", QStringLiteral("..."));
    Pnl_FechamentoComissaEntidade =
        grupoNota(pnTopoDireito, direita, "Pnl_FechamentoComissaEntidade", QStringLiteral("Fechamento Comissão Compra"), true);
    DBE_ComissaoEntidade =
        editNota(Pnl_FechamentoComissaEntidade, Pnl_FechamentoComissaEntidade->layout(), "DBE_ComissaoEntidade", 90);
    b_comissaoentidade = botaoNota(Pnl_FechamentoComissaEntidade, Pnl_FechamentoComissaEntidade->layout(),
                                   "b_comissaoentidade", QStringLiteral("..."));
    // The last argument is left out, so the seven texts stand one below the other, unlike in the
    // neighbouring groups, which pass true and lay their fields in a line.
    gbCartaFrete = grupoNota(pnTopoDireito, direita, "gbCartaFrete", QStringLiteral("Carta Frete"));
    DBTextChaveCte = controleNota<TDBText>(gbCartaFrete, gbCartaFrete->layout(), "DBTextChaveCte");
    DBTextNumeroCte = controleNota<TDBText>(gbCartaFrete, gbCartaFrete->layout(), "DBTextNumeroCte");
    DBTextValorCte = controleNota<TDBText>(gbCartaFrete, gbCartaFrete->layout(), "DBTextValorCte");
    DBTextChaveCartaFrete = controleNota<TDBText>(gbCartaFrete, gbCartaFrete->layout(), "DBTextChaveCartaFrete");
    DBTextNumeroCartaFrete = controleNota<TDBText>(gbCartaFrete, gbCartaFrete->layout(), "DBTextNumeroCartaFrete");
    DBTextValorCartaFrete = controleNota<TDBText>(gbCartaFrete, gbCartaFrete->layout(), "DBTextValorCartaFrete");
    DBTextEmpresaCartaFrete = controleNota<TDBText>(gbCartaFrete, gbCartaFrete->layout(), "DBTextEmpresaCartaFrete");
    GroupBox6 = grupoNota(pnTopoDireito, direita, "GroupBox6", QStringLiteral("Boletim de Ocorrência"), true);
    SpeedButton8 = botaoNota(GroupBox6, GroupBox6->layout(), "SpeedButton8", QStringLiteral("+"));
    SpeedButton9 = botaoNota(GroupBox6, GroupBox6->layout(), "SpeedButton9", QStringLiteral("-"));
    // The parent is GroupBox6 and not the right header: this group is shown, hidden and moved
    // together with GroupBox6, and the regrouping loop at the end does not name it.
    GRB_RegraFinanceira = grupoNota(GroupBox6, GroupBox6->layout(), "GRB_RegraFinanceira", QStringLiteral("Regra Financeira"));
    cxDB_RegraFinanceira = controleNota<framework::TcxDBRadioGroup>(GRB_RegraFinanceira, GRB_RegraFinanceira->layout(),
                                                                    "cxDB_RegraFinanceira");
    cxDB_RegraFinanceira->setFlat(true);
    GRB_RegraFinanceira->layout()->setContentsMargins(2, 0, 2, 0);
    groupOrdemCompraAnimais =
        grupoNota(pnTopoDireito, direita, "groupOrdemCompraAnimais", QStringLiteral("Ordem de Compra de Animais"), true);
    view_OrdCompAnimais = controleNota<TDBGrid>(groupOrdemCompraAnimais, groupOrdemCompraAnimais->layout(), "view_OrdCompAnimais");
    btnAdicionaOc = botaoNota(groupOrdemCompraAnimais, groupOrdemCompraAnimais->layout(), "btnAdicionaOc", QStringLiteral("+"));
    btnExcluiOc = botaoNota(groupOrdemCompraAnimais, groupOrdemCompraAnimais->layout(), "btnExcluiOc", QStringLiteral("-"));
    GroupBox1 = grupoNota(pnTopoDireito, direita, "GroupBox1", QStringLiteral("Ordem Compra"), true);
    // The height limit of this grid is set twice below: the loop gives 64 to the three order
    // lists, then view_OC alone is raised to 80. The second call has to stay after the loop, or
    // the 64 would win.
    view_OC = controleNota<TDBGrid>(GroupBox1, GroupBox1->layout(), "view_OC");
    b_add_ordem = botaoNota(GroupBox1, GroupBox1->layout(), "b_add_ordem", QStringLiteral("+"));
    b_exclui_ordem = botaoNota(GroupBox1, GroupBox1->layout(), "b_exclui_ordem", QStringLiteral("-"));
    // The requester's fields are nested in the order group, so they follow GroupBox1 into its
    // column and disappear when it is hidden.
    panel_Solicitante = painelNota(GroupBox1, GroupBox1->layout(), "panel_Solicitante");
    rotuloNota(panel_Solicitante, panel_Solicitante->layout(), "LabelSolicitante", QStringLiteral("Solicitante"));
    DBEdit11 = editNota(panel_Solicitante, panel_Solicitante->layout(), "DBEdit11", 90);
    b_solicitante = botaoNota(panel_Solicitante, panel_Solicitante->layout(), "b_solicitante", QStringLiteral("..."));
    gbOrdemAbastecimento = grupoNota(pnTopoDireito, direita, "gbOrdemAbastecimento", QStringLiteral("Ordem de Abastecimento"), true);
    view_OrdemAbastecimento = controleNota<TDBGrid>(gbOrdemAbastecimento, gbOrdemAbastecimento->layout(), "view_OrdemAbastecimento");
    // the header's lists show a few rows: the items below them stay in sight
    for (TDBGrid* lista : {view_OrdCompAnimais, view_OC, view_OrdemAbastecimento})
        lista->setMaximumHeight(64);
    // the orders' titles take two lines
    view_OC->setMaximumHeight(80);

    // ---- lower header page control ----
    pnlPageControl2 = painelNota(clientArea(), nullptr, "pnlPageControl2", false);
    // Position 1 is a temporary place. Near the end the panel is taken out of this layout and put
    // under the left header, at row 7 of its grid.
    ui_->verticalLayout->insertWidget(1, pnlPageControl2);
    PageControl2 = controleNota<QTabWidget>(pnlPageControl2, pnlPageControl2->layout(), "PageControl2");
    tbsTransporte = abaNota(PageControl2, "tbsTransporte", QStringLiteral("Transporte"));
    tbsContabil = abaNota(PageControl2, "tbsContabil", QStringLiteral("Contábil"));
    tbsEnergia = abaNota(PageControl2, "tbsEnergia", QStringLiteral("Energia"));
    // The tab page stacks its contents vertically. The extra horizontal panel keeps the labels,
    // edits and buttons on one line, and gives the fields a single widget to lock or hide.
    PnlTransporte = painelNota(tbsTransporte, tbsTransporte->layout(), "PnlTransporte");
    rotuloNota(PnlTransporte, PnlTransporte->layout(), "LabelTransportadora", QStringLiteral("Transportadora"));
    DBEdit13 = editNota(PnlTransporte, PnlTransporte->layout(), "DBEdit13", 90);
    b_transportadora = botaoNota(PnlTransporte, PnlTransporte->layout(), "b_transportadora", QStringLiteral("..."));
    rotuloNota(PnlTransporte, PnlTransporte->layout(), "LabelModalidade", QStringLiteral("Modalidade"));
    DBEdit17 = editNota(PnlTransporte, PnlTransporte->layout(), "DBEdit17", 60);
    b_modalidade = botaoNota(PnlTransporte, PnlTransporte->layout(), "b_modalidade", QStringLiteral("..."));
    lblPlaca = rotuloNota(PnlTransporte, PnlTransporte->layout(), "lblPlaca", QStringLiteral("Placa"));
    DBEditPlaca = editNota(PnlTransporte, PnlTransporte->layout(), "DBEditPlaca", 90);
    DBEditUFPlaca = editNota(PnlTransporte, PnlTransporte->layout(), "DBEditUFPlaca", 40);
    PnlOBjCustoEmpenho = painelNota(tbsContabil, tbsContabil->layout(), "PnlOBjCustoEmpenho");
    rotuloNota(PnlOBjCustoEmpenho, PnlOBjCustoEmpenho->layout(), "LabelObjetoCusto", QStringLiteral("Objeto de Custo"));
    DBEdit24 = editNota(PnlOBjCustoEmpenho, PnlOBjCustoEmpenho->layout(), "DBEdit24", 90);
    b_objeto_custo = botaoNota(PnlOBjCustoEmpenho, PnlOBjCustoEmpenho->layout(), "b_objeto_custo", QStringLiteral("..."));
    pnlNotaEnergiaEletrica = painelNota(tbsEnergia, tbsEnergia->layout(), "pnlNotaEnergiaEletrica");
    rotuloNota(pnlNotaEnergiaEletrica, pnlNotaEnergiaEletrica->layout(), "LabelTipoLigacao", QStringLiteral("Tipo Ligação"));
    cmbTipoLigacao = controleNota<framework::TDBLookupComboBox>(pnlNotaEnergiaEletrica, pnlNotaEnergiaEletrica->layout(),
                                                                "cmbTipoLigacao");
    rotuloNota(pnlNotaEnergiaEletrica, pnlNotaEnergiaEletrica->layout(), "LabelGrupoTensao", QStringLiteral("Grupo Tensão"));
    cmbGrupoTensao = controleNota<framework::TDBLookupComboBox>(pnlNotaEnergiaEletrica, pnlNotaEnergiaEletrica->layout(),
                                                                "cmbGrupoTensao");

    // ---- main page control: the nine tabs in order ----
    PageControl1 = ui_->PageControl1;
    TabSheetItens = ui_->TabSheetItens;
    // Deleting the label also takes it out of its parent and its layout. The designer object would
    // keep the old address, so the pointer is cleared; code that runs later must not expect this
    // label.
    delete ui_->LabelItens;
    ui_->LabelItens = nullptr;
    // This page comes from the designer file, so it keeps the layout it has and does not go
    // through abaNota. The pages after it are created here and appended, which leaves this one
    // ahead of them.
    auto* itens = TabSheetItens->layout();
    Panel7 = painelNota(TabSheetItens, itens, "Panel7");
    b_add_item = botaoNota(Panel7, Panel7->layout(), "b_add_item", QStringLiteral("+"), QStringLiteral("Adiciona registro "));
    b_modifica_item = botaoNota(Panel7, Panel7->layout(), "b_modifica_item", QStringLiteral("M"),
                                QStringLiteral("Modifica registro "));
    b_exclui_item = botaoNota(Panel7, Panel7->layout(), "b_exclui_item", QStringLiteral("-"), QStringLiteral("Exclui registro "));
    b_Historico_OC = botaoNota(Panel7, Panel7->layout(), "b_Historico_OC", QStringLiteral("OC"), QStringLiteral("Histórico OC"));
    // the search's caption on its own line, not over it: the grid keeps the room
    GroupBox2 = grupoNota(Panel7, Panel7->layout(), "GroupBox2", {}, true);
    GroupBox2->setFlat(true);
    GroupBox2->layout()->setContentsMargins(0, 0, 0, 0);
    rotuloNota(GroupBox2, GroupBox2->layout(), "LabelPesquisa", QStringLiteral("Pesquisa"));
    // The positions follow the order of addItems: Código is 0 and Descrição is 1. A combo box that
    // is not editable selects its first item when filled, so the search starts on Código. Code
    // that tests the index depends on this order.
    cbCampoPesq = controleNota<QComboBox>(GroupBox2, GroupBox2->layout(), "cbCampoPesq");
    cbCampoPesq->addItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    edtPesq = controleNota<QLineEdit>(GroupBox2, GroupBox2->layout(), "edtPesq");
    // The grid joins the tab's layout after Panel7. The marking buttons are created later still,
    // but they go into Panel7, so they end up to the right of the search and not below the grid.
    view_ItensEntrada = controleNota<TDBGrid>(TabSheetItens, itens, "view_ItensEntrada");
    // the marking buttons on the buttons' line, so the grid keeps the tab's height
    auto* marcacao = painelNota(Panel7, Panel7->layout(), "PanelMarcacaoItens");
    b_MarcarTodos = botaoNota(marcacao, marcacao->layout(), "b_MarcarTodos", QStringLiteral("Todos"), QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos =
        botaoNota(marcacao, marcacao->layout(), "b_DesmarcarTodos", QStringLiteral("Nenhum"), QStringLiteral("Desmarcar Todos"));
    // The menu is created without entries at this point; no item is added to it in this method.
    PopupMenuItens = addMenu(QStringLiteral("PopupMenuItens"));

    // From here on each abaNota call on PageControl1 appends the next tab, so the order of these
    // blocks is the order of the tabs, with Conferência last. Moving a block changes the index of
    // the tabs after it.
    TabSheetImpostos = abaNota(PageControl1, "TabSheetImpostos", QStringLiteral("Imp&ostos"));
    Panel8 = painelNota(TabSheetImpostos, TabSheetImpostos->layout(), "Panel8");
    rotuloNota(Panel8, Panel8->layout(), "LabelCfop", QStringLiteral("CFOP"));
    Edit1 = controleNota<QComboBox>(Panel8, Panel8->layout(), "Edit1");
    // Although named as an edit, this is a combo box. Being editable, it accepts typed text as
    // well as a choice, so its text may be a value that is not in its list.
    Edit1->setEditable(true);
    SpeedButton1 = botaoNota(Panel8, Panel8->layout(), "SpeedButton1", QStringLiteral("..."));
    Label32 = rotuloNota(Panel8, Panel8->layout(), "Label32", {});
    b_gera_tributacao = botaoNota(Panel8, Panel8->layout(), "b_gera_tributacao", QStringLiteral("Processar"));
    GrIcmsIpi = grupoNota(TabSheetImpostos, TabSheetImpostos->layout(), "GrIcmsIpi", QStringLiteral("ICMS/IPI/PIS/COFINS/ISS"));
    view_Tributacao = controleNota<TDBGrid>(GrIcmsIpi, GrIcmsIpi->layout(), "view_Tributacao");
    // Created after the grid and in a vertical group, so this button panel stands below
    // view_Tributacao. The other group of this tab is built in the same order.
    Panel13 = painelNota(GrIcmsIpi, GrIcmsIpi->layout(), "Panel13");
    b_exclui_tributacao = botaoNota(Panel13, Panel13->layout(), "b_exclui_tributacao", QStringLiteral("-"));
    PopupMenuTributacao = addMenu(QStringLiteral("PopupMenuTributacao"));
    MenuItem11 = addMenuItem(PopupMenuTributacao, QStringLiteral("MenuItem11"), QStringLiteral("Exclui"));
    GrOutrosImpostos = grupoNota(TabSheetImpostos, TabSheetImpostos->layout(), "GrOutrosImpostos", QStringLiteral("Outros Impostos"));
    view_OutraTributacao = controleNota<TDBGrid>(GrOutrosImpostos, GrOutrosImpostos->layout(), "view_OutraTributacao");
    Panel12 = painelNota(GrOutrosImpostos, GrOutrosImpostos->layout(), "Panel12");
    b_add_tributacao = botaoNota(Panel12, Panel12->layout(), "b_add_tributacao", QStringLiteral("+"));
    b_modifica_tributacao = botaoNota(Panel12, Panel12->layout(), "b_modifica_tributacao", QStringLiteral("M"));
    b_del_tributacao = botaoNota(Panel12, Panel12->layout(), "b_del_tributacao", QStringLiteral("-"));

    TabSheetFrete = abaNota(PageControl1, "TabSheetFrete", QStringLiteral("Rateio de Frete"));
    panelFrete = painelNota(TabSheetFrete, TabSheetFrete->layout(), "panelFrete");
    b_add_frete = botaoNota(panelFrete, panelFrete->layout(), "b_add_frete", QStringLiteral("+"));
    b_exclui_frete = botaoNota(panelFrete, panelFrete->layout(), "b_exclui_frete", QStringLiteral("-"));
    view_FreteNota = controleNota<TDBGrid>(TabSheetFrete, TabSheetFrete->layout(), "view_FreteNota");

    TabSheetCusto = abaNota(PageControl1, "TabSheetCusto", QStringLiteral("Fin&anceiro"));
    // The distribution group is added before pgcTitulos, so the tab shows the distribution above
    // and the titles below. Inside the group the same rule gives the search line, then the
    // buttons, then the grid.
    GrCusto = grupoNota(TabSheetCusto, TabSheetCusto->layout(), "GrCusto", QStringLiteral("Distribuição Financeira"));
    pnDistribuicaoFinanceiraTopo = painelNota(GrCusto, GrCusto->layout(), "pnDistribuicaoFinanceiraTopo");
    rotuloNota(pnDistribuicaoFinanceiraTopo, pnDistribuicaoFinanceiraTopo->layout(), "LabelTabela", QStringLiteral("Tabela"));
    Edit2 = controleNota<QLineEdit>(pnDistribuicaoFinanceiraTopo, pnDistribuicaoFinanceiraTopo->layout(), "Edit2");
    SpeedButton2 = botaoNota(pnDistribuicaoFinanceiraTopo, pnDistribuicaoFinanceiraTopo->layout(), "SpeedButton2", QStringLiteral("..."));
    SpeedButton3 = botaoNota(pnDistribuicaoFinanceiraTopo, pnDistribuicaoFinanceiraTopo->layout(), "SpeedButton3", QStringLiteral("OK"));
    Label39 = rotuloNota(pnDistribuicaoFinanceiraTopo, pnDistribuicaoFinanceiraTopo->layout(), "Label39", {});
    Panel16 = painelNota(GrCusto, GrCusto->layout(), "Panel16");
    b_AdicionaCusto = botaoNota(Panel16, Panel16->layout(), "b_AdicionaCusto", QStringLiteral("+"));
    b_ModificaCusto = botaoNota(Panel16, Panel16->layout(), "b_ModificaCusto", QStringLiteral("M"));
    b_ExcluiCusto = botaoNota(Panel16, Panel16->layout(), "b_ExcluiCusto", QStringLiteral("-"));
    L_Empenho = rotuloNota(Panel16, Panel16->layout(), "L_Empenho", QStringLiteral("Empenho"));
    PopupMenuCusto = addMenu(QStringLiteral("PopupMenuCusto"));
    MenuItem5 = addMenuItem(PopupMenuCusto, QStringLiteral("MenuItem5"), QStringLiteral("Exclui"));
    view_DistribuicaoCusto = controleNota<TDBGrid>(GrCusto, GrCusto->layout(), "view_DistribuicaoCusto");
    // A tab control inside a tab: its pages are separate from those of PageControl1 and have their
    // own indexes, starting again at 0 with the titles to pay.
    pgcTitulos = controleNota<QTabWidget>(TabSheetCusto, TabSheetCusto->layout(), "pgcTitulos");
    tbsTituloPagar = abaNota(pgcTitulos, "tbsTituloPagar", QStringLiteral(" Títulos a Pagar "));
    tbsTituloReceber = abaNota(pgcTitulos, "tbsTituloReceber", QStringLiteral(" Título a Receber Compensados "));
    GrTitulo = grupoNota(tbsTituloPagar, tbsTituloPagar->layout(), "GrTitulo", {});
    // The panel is kept in a local variable and not in a member, so later code can reach it only
    // through its object name or through its children.
    auto* botoesTitulo = painelNota(GrTitulo, GrTitulo->layout(), "PanelBotoesTitulo");
    b_add_vencimento = botaoNota(botoesTitulo, botoesTitulo->layout(), "b_add_vencimento", QStringLiteral("+"));
    b_modifica_vencimento = botaoNota(botoesTitulo, botoesTitulo->layout(), "b_modifica_vencimento", QStringLiteral("M"));
    b_exclui_vencimento = botaoNota(botoesTitulo, botoesTitulo->layout(), "b_exclui_vencimento", QStringLiteral("-"),
                                    QStringLiteral("Exclui o registro corrente"));
    // The cast is needed because QLayout itself has no addStretch. It holds as long as painelNota
    // installs a box layout.
    static_cast<QBoxLayout*>(botoesTitulo->layout())->addStretch(1);   // the buttons together on the left
    view_Titulo_Pagar = controleNota<TDBGrid>(GrTitulo, GrTitulo->layout(), "view_Titulo_Pagar");
    PopupMenuTitulos = addMenu(QStringLiteral("PopupMenuTitulos"));
    // These items repeat the three buttons above as separate actions. Disabling a button does not
    // disable its menu item.
    Adiciona2 = addMenuItem(PopupMenuTitulos, QStringLiteral("Adiciona2"), QStringLiteral("Adiciona"));
    Modifica2 = addMenuItem(PopupMenuTitulos, QStringLiteral("Modifica2"), QStringLiteral("Modifica"));
    Exclui2 = addMenuItem(PopupMenuTitulos, QStringLiteral("Exclui2"), QStringLiteral("Exclui"));
    view_Titulo_Compensacao = controleNota<TDBGrid>(tbsTituloReceber, tbsTituloReceber->layout(), "view_Titulo_Compensacao");

    TabSheetEquipamento = abaNota(PageControl1, "TabSheetEquipamento", QStringLiteral("Histórico do Bem"));
    auto* botoesHistorico = painelNota(TabSheetEquipamento, TabSheetEquipamento->layout(), "PanelBotoesHistorico");
    b_AdicionaHistorico = botaoNota(botoesHistorico, botoesHistorico->layout(), "b_AdicionaHistorico", QStringLiteral("+"));
    b_ExcluiHistorico = botaoNota(botoesHistorico, botoesHistorico->layout(), "b_ExcluiHistorico", QStringLiteral("-"));
    view_HistoricoEquip = controleNota<TDBGrid>(TabSheetEquipamento, TabSheetEquipamento->layout(), "view_HistoricoEquip");

    TabInvoice = abaNota(PageControl1, "TabInvoice", QStringLiteral("Invoices"));
    grd_NotaEntradaInvoice = controleNota<TDBGrid>(TabInvoice, TabInvoice->layout(), "grd_NotaEntradaInvoice");

    tsDocumentosRelacionados = abaNota(PageControl1, "tsDocumentosRelacionados", QStringLiteral("Documentos Relacionados"));
    Panel22 = painelNota(tsDocumentosRelacionados, tsDocumentosRelacionados->layout(), "Panel22");
    b_AdicionaDocumento = botaoNota(Panel22, Panel22->layout(), "b_AdicionaDocumento", QStringLiteral("+"));
    b_ModificaDocumento = botaoNota(Panel22, Panel22->layout(), "b_ModificaDocumento", QStringLiteral("M"));
    b_ExcluiDocumento = botaoNota(Panel22, Panel22->layout(), "b_ExcluiDocumento", QStringLiteral("-"));
    dbcomboTipo = controleNota<framework::TDBLookupComboBox>(Panel22, Panel22->layout(), "dbcomboTipo");
    checkRateioManual = controleNota<framework::TDBCheckBox>(Panel22, Panel22->layout(), "checkRateioManual");
    checkRateioManual->setText(QStringLiteral("Rateio Manual"));
    view_DocRelacionados = controleNota<TDBGrid>(tsDocumentosRelacionados, tsDocumentosRelacionados->layout(), "view_DocRelacionados");

    tabAnexos = abaNota(PageControl1, "tabAnexos", QStringLiteral("Anexos"));
    Panel26 = painelNota(tabAnexos, tabAnexos->layout(), "Panel26");
    B_AdicionaAnexos = botaoNota(Panel26, Panel26->layout(), "B_AdicionaAnexos", QStringLiteral("+"));
    B_ModificaAnexos = botaoNota(Panel26, Panel26->layout(), "B_ModificaAnexos", QStringLiteral("M"));
    B_ExcluiAnexos = botaoNota(Panel26, Panel26->layout(), "B_ExcluiAnexos", QStringLiteral("-"));
    view_Anexos = controleNota<TDBGrid>(tabAnexos, tabAnexos->layout(), "view_Anexos");

    TabSheetConferencia = abaNota(PageControl1, "TabSheetConferencia", QStringLiteral("Conferência"));
    // The buttons get a line of their own above the nested tabs, so they stay in sight whichever
    // divergence page is open.
    auto* botoesConferencia = painelNota(TabSheetConferencia, TabSheetConferencia->layout(), "PanelBotoesConferencia");
    b_baixar = botaoNota(botoesConferencia, botoesConferencia->layout(), "b_baixar", QStringLiteral("Baixar Divergências"));
    b_reabrir = botaoNota(botoesConferencia, botoesConferencia->layout(), "b_reabrir", QStringLiteral("Reabrir Divergências"));
    PopupMenuConferencia = addMenu(QStringLiteral("PopupMenuConferencia"));
    BaixarDivergncias1 = addMenuItem(PopupMenuConferencia, QStringLiteral("BaixarDivergncias1"), QStringLiteral("Baixar Divergências"));
    ReabrirDivergncias1 =
        addMenuItem(PopupMenuConferencia, QStringLiteral("ReabrirDivergncias1"), QStringLiteral("Reabrir Divergências"));
    pgcConferencia = controleNota<QTabWidget>(TabSheetConferencia, TabSheetConferencia->layout(), "pgcConferencia");
    // Of the three pages, this method fills the first one, with a grid and the receipt group. The
    // other two leave here with an empty layout, before montaConferencia is called.
    tbsDivergenciaNota = abaNota(pgcConferencia, "tbsDivergenciaNota", QStringLiteral("Divergências Nota"));
    tbsDivergenciaCompra = abaNota(pgcConferencia, "tbsDivergenciaCompra", QStringLiteral("Divergências Ordem Compra x Nota"));
    tbsDivergenciaResolvida =
        abaNota(pgcConferencia, "tbsDivergenciaResolvida", QStringLiteral("Divergências Resolvidas pelo Console"));
    view_Conferencia = controleNota<TDBGrid>(tbsDivergenciaNota, tbsDivergenciaNota->layout(), "view_Conferencia");
    // The receipt group shares the page with the divergence grid above it and holds two grids, one
    // under the other. Hiding the group leaves its room to view_Conferencia.
    grd_RecepcaoFisica = grupoNota(tbsDivergenciaNota, tbsDivergenciaNota->layout(), "grd_RecepcaoFisica", QStringLiteral("Recepção Física"));
    view_RecepcaoFisica = controleNota<TDBGrid>(grd_RecepcaoFisica, grd_RecepcaoFisica->layout(), "view_RecepcaoFisica");
    view_RecepcaoFisicaDet = controleNota<TDBGrid>(grd_RecepcaoFisica, grd_RecepcaoFisica->layout(), "view_RecepcaoFisicaDet");

    // ---- bottom panel ----
    pnBottom = ui_->pnBottom;
    auto* baixo = ui_->bottomLayout;
    // The label and the memo are taken out of the bottom layout now and placed in a column of
    // Panel35 further down. In between they stay alive under their old parent.
    baixo->removeWidget(ui_->LabelObservacoes);
    baixo->removeWidget(DBMemoObservacoes);
    // weights and the two memos side by side in one low row, the values in one line below them
    Panel35 = painelNota(pnBottom, baixo, "Panel35");
    Panel35->layout()->setContentsMargins(0, 0, 0, 0);
    // Made with controleNota and not painelNota, because it needs a grid layout and a widget
    // accepts a single layout: painelNota would already have installed a box layout. Panel3 is
    // built in this way for the same reason.
    PnlPeso = controleNota<QWidget>(Panel35, Panel35->layout(), "PnlPeso");
    auto* pesos = new QGridLayout(PnlPeso);
    pesos->setContentsMargins(2, 0, 2, 0);
    // The label is created with no layout and placed here by cell: labels in column 0, edits in
    // column 1, one weight per row.
    pesos->addWidget(rotuloNota(PnlPeso, nullptr, "LabelPesoBruto", QStringLiteral("Peso Bruto")), 0, 0);
    DBEditPesoBruto = editNota(PnlPeso, nullptr, "DBEditPesoBruto", 100);
    pesos->addWidget(DBEditPesoBruto, 0, 1);
    pesos->addWidget(rotuloNota(PnlPeso, nullptr, "LabelPesoLiquido", QStringLiteral("Peso Líquido")), 1, 0);
    DBEditPesoLiquido = editNota(PnlPeso, nullptr, "DBEditPesoLiquido", 100);
    pesos->addWidget(DBEditPesoLiquido, 1, 1);
    // Nothing is put into this panel here. With no contents and no margins it takes hardly any
    // room between the weights and the memos.
    PnlQuantVol = painelNota(Panel35, Panel35->layout(), "PnlQuantVol", false);
    PnlQuantVol->layout()->setContentsMargins(0, 0, 0, 0);
    auto* observacoes = painelNota(Panel35, Panel35->layout(), "PanelObservacoes", false);
    observacoes->layout()->setContentsMargins(2, 0, 2, 0);
    observacoes->layout()->setSpacing(0);
    // The widget passes to the new column, which then owns it, and the layout places it. The label
    // goes in before the memo, so it stands above it.
    ui_->LabelObservacoes->setParent(observacoes);
    observacoes->layout()->addWidget(ui_->LabelObservacoes);
    DBMemoObservacoes->setParent(observacoes);
    DBMemoObservacoes->setMaximumHeight(44);
    observacoes->layout()->addWidget(DBMemoObservacoes);
    auto* fisco = painelNota(Panel35, Panel35->layout(), "PanelInformacoesFisco", false);
    fisco->layout()->setContentsMargins(2, 0, 2, 0);
    fisco->layout()->setSpacing(0);
    // Equal factors make the two memo columns share the spare width, while the weights keep a
    // factor of 0 and their natural size. setStretchFactor finds a widget that is already in the
    // layout, so this has to come after both panels are created.
    for (QWidget* coluna : {observacoes, fisco})
        static_cast<QHBoxLayout*>(Panel35->layout())->setStretchFactor(coluna, 1);
    QLabel* rotuloFisco = rotuloNota(fisco, fisco->layout(), "LabelInformacoesFisco", QStringLiteral("Informações Adicionais Fisco"));
    DBMemoInformacoesFisco = controleNota<framework::TDBMemo>(fisco, fisco->layout(), "DBMemoInformacoesFisco");
    // the memos' fields are named by their labels in the messages about them
    ui_->LabelObservacoes->setBuddy(DBMemoObservacoes);
    rotuloFisco->setBuddy(DBMemoInformacoesFisco);
    DBMemoInformacoesFisco->setMaximumHeight(44);

    Panel3 = controleNota<QWidget>(pnBottom, baixo, "Panel3");
    // Two rows: captions in row 0, edits in row 1, one column per value. That keeps the values in
    // one low line.
    auto* valores = new QGridLayout(Panel3);
    valores->setContentsMargins(2, 2, 2, 2);
    // Each entry holds the address of a member, so the loop can create the edit and store it there
    // in one pass. The order of the entries is the order on screen, and a new value needs no more
    // than a new entry.
    const struct {
        const char* nome;
        const char* rotulo;
        framework::TDBEdit** membro;
    } camposValor[] = {
        {"DBEdit7", "Valor Produtos", &DBEdit7},       {"DBEdit6", "Frete", &DBEdit6},
        {"DBEdit27", "IPI", &DBEdit27},                {"DBEdit29", "Valor Serviço", &DBEdit29},
        {"DBEdit8", "Descontos", &DBEdit8},            {"DBEdit9", "Despesas Acessórias", &DBEdit9},
        {"DBEdit26", "ICMS Substituição", &DBEdit26},
    };
    int coluna = 0;
    for (const auto& c : camposValor) {
        // Captions are read as UTF-8 because they carry accents, while the control names go
        // through fromLatin1 and should stay plain ASCII. These caption labels get no object name,
        // so they cannot be found by name.
        auto* rotulo = new QLabel(QString::fromUtf8(c.rotulo), Panel3);
        valores->addWidget(rotulo, 0, coluna);
        *c.membro = controleNota<framework::TcxDBCurrencyEdit>(Panel3, nullptr, c.nome);
        valores->addWidget(*c.membro, 1, coluna);
        // Seven entries use columns 0 to 6, so `coluna` is 7 after the loop. The total's label and
        // edit use that value and stay at the far right even when entries are added.
        ++coluna;
    }
    // the total edit of the designer file moves here, last
    auto* rotuloTotal = ui_->LabelValorTotal;
    // The total still sits in the left header's grid up to here. It has to leave that grid before
    // it is handed to Panel3, which becomes its parent and places it.
    esquerda->removeWidget(rotuloTotal);
    esquerda->removeWidget(DBEditValorTotal);
    rotuloTotal->setParent(Panel3);
    DBEditValorTotal->setParent(Panel3);
    valores->addWidget(rotuloTotal, 0, coluna);
    valores->addWidget(DBEditValorTotal, 1, coluna);
    // Another second name for an existing widget: DBEdit10 and DBEditValorTotal are the same edit.
    DBEdit10 = DBEditValorTotal;
    // The freight and substitution values start disabled, so the user cannot type in them. This
    // has to follow the loop above, which is what gives both members a value.
    DBEdit6->setEnabled(false);
    DBEdit26->setEnabled(false);

    // The timer belongs to the editor and is destroyed with it. It gets its interval but is not
    // started, so nothing fires until some code calls start(); from then on it fires every 6
    // seconds until it is stopped.
    TimerSefaz = new QTimer(this);
    TimerSefaz->setObjectName(QStringLiteral("TimerSefaz"));
    TimerSefaz->setInterval(6000);
    // This and the three calls after it come once the pages and panels above exist, and before the
    // header is regrouped. What they add inside a container moves along with that container; what
    // they would add straight to the right header's own layout would end up below the two columns.
    montaConferencia();

    montaControlesCategoria();

    montaControlesFinanceiro();
    montaAbaImpostos();

    // On a small screen the header and the tabs scroll; the values panel stays in sight below them.
    auto* rolagem = new framework::ContentScrollArea(clientArea());
    rolagem->setObjectName(QStringLiteral("ScrollCabecalhoAbas"));
    // Created without a parent because it is handed to the scroll area by setWidget further down,
    // after its contents are in place.
    auto* superior = new QWidget;
    superior->setObjectName(QStringLiteral("pnSuperior"));
    auto* empilhados = new QVBoxLayout(superior);
    empilhados->setContentsMargins(0, 0, 0, 0);
    // The header and the main tabs leave the form's layout and are stacked in the scrolled widget,
    // header first. The header gets factor 0 and the tabs 1, so spare height goes to the tabs. The
    // cast gives both entries of the list the same type.
    for (QWidget* w : {ui_->Panel1, static_cast<QWidget*>(ui_->PageControl1)}) {
        ui_->verticalLayout->removeWidget(w);
        empilhados->addWidget(w, w == ui_->PageControl1 ? 1 : 0);
    }
    // the lower header tabs (transport, accounting, energy) under the left header, the right
    // header's groups in two columns: the header is as high as the left one and the items show below
    ui_->verticalLayout->removeWidget(pnlPageControl2);
    pnlPageControl2->setParent(pnTopoEsquerdo);
    // Row 7 is the first one below the currency line in row 6, and the span of 8 covers columns 0
    // to 7, the full width of the left header.
    ui_->topoEsquerdoLayout->addWidget(pnlPageControl2, 7, 0, 1, 8);
    ui_->topoEsquerdoLayout->setRowStretch(7, 0);
    // Nothing is placed in row 8 here. With the one positive factor set in these two calls it
    // takes the spare height, so the fields stay together at the top when the right header is
    // taller.
    ui_->topoEsquerdoLayout->setRowStretch(8, 1);
    // The row of columns has no owner yet: it becomes part of the right header when insertLayout
    // receives it below.
    auto* colunas = new QHBoxLayout;
    colunas->setContentsMargins(0, 0, 0, 0);
    // Index 0 is the column of the groups and index 1 the column of the order lists. No layout is
    // passed, since each panel enters `colunas` after it is filled.
    QWidget* paineisDireita[2] = {painelNota(pnTopoDireito, nullptr, "pnTopoDireitoGrupos", false),
                                  painelNota(pnTopoDireito, nullptr, "pnTopoDireitoListas", false)};
    QBoxLayout* colunaDireita[2] = {static_cast<QBoxLayout*>(paineisDireita[0]->layout()),
                                    static_cast<QBoxLayout*>(paineisDireita[1]->layout())};
    // The type of the list is written out because its members are pointers of different classes,
    // which the compiler could not merge by itself. Within each column the groups keep the order
    // they have here. A right-header group missing from this list stays in the old stack, under
    // both columns.
    for (QWidget* grupo : std::initializer_list<QWidget*>{ui_->GroupBoxSituacao, PnRecepcao, grbContratoDespesas, PnlContaCorrente,
                                                          Pnl_FechamentoComissaEntidade, gbCartaFrete, GroupBox6,
                                                          groupOrdemCompraAnimais, GroupBox1, gbOrdemAbastecimento}) {
        direita->removeWidget(grupo);
        // The three order groups go to column 1 and the remaining seven to column 0. For example,
        // GroupBox1 gives 1, and GroupBox6 matches none of the three and gives 0.
        const int coluna = grupo == groupOrdemCompraAnimais || grupo == GroupBox1 || grupo == gbOrdemAbastecimento ? 1 : 0;
        grupo->setParent(paineisDireita[coluna]);
        colunaDireita[coluna]->addWidget(grupo);
    }
    for (int c = 0; c < 2; ++c) {
        colunaDireita[c]->setContentsMargins(0, 0, 0, 0);
        // The stretch has to come after the groups. It takes up the spare height at the bottom, so
        // the groups stay at the top and close up when some of them are hidden.
        colunaDireita[c]->addStretch(1);
        // The same factor for both columns makes them share the width of the right header evenly.
        colunas->addWidget(paineisDireita[c], 1);
    }
    // The listed groups have already left this layout. Inserting at position 0 puts the two
    // columns above anything that is still in it.
    static_cast<QBoxLayout*>(direita)->insertLayout(0, colunas);
    ui_->cabecalhoLayout->setStretchFactor(pnTopoEsquerdo, 0);
    // With 0 for the left header and 1 for the right, the extra width of a large window goes to
    // the groups and lists, while the left fields keep their natural width.
    ui_->cabecalhoLayout->setStretchFactor(pnTopoDireito, 1);
    // the tabs ask only for the room of the page shown: a tall page elsewhere does not push the
    // header out of sight
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // The scrolled widget is complete at this point: header, lower tabs and main tabs are inside.
    // The scroll area then takes the first place in the form's layout, with factor 1, so it gets
    // the height that is left over.
    rolagem->setWidget(superior);
    ui_->verticalLayout->insertWidget(0, rolagem, 1);
    // Fixed height means the panel keeps the height its contents ask for. When the window shrinks,
    // the scroll area above gives way and not the values.
    pnBottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // a tab the user opens is refreshed; while the editor is shown it places its pages itself
    ui::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, [this] {
        // currentChanged also fires when code changes the page, not just on a click, so the
        // refresh depends on this flag being true. The connection is made after the tabs are
        // built, so adding them does not trigger it.
        if (V_Carrega_CPF_CNPJ)
            PageControl1Change(PageControl1);
    });
}

} // namespace kavro::inbound
