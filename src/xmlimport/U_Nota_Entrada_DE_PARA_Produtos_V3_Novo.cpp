/*
 * Shows the import engine's state on a form and hands the user's input back to it. A typical
 * action copies the public fields and controls into the engine, makes one engine call, and then
 * copies the results out and redraws the controls. The signals wired here run through executa,
 * which turns errors into messages, while the interface methods called directly let exceptions
 * reach their caller. The flag aplicando_ is shared by the code that fills controls and the signal
 * handlers, so that a value set by the program is not taken for typing. The constructor opens the
 * engine's tables before it binds the grids to them.
 */
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "xmlimport/DanfeImportacao.h"
#include "xmlimport/RelatorioDivergenciaXml.h"

#include "ui_U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "core/U_Utilitarios_Numeros.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/GradeBandas.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CargaTelaImportacao.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/GradeComBotoes.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IRegrasImpostoItem.h"

#include <QScopedValueRollback>
#include <QDateEdit>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

namespace kavro::xmlimport {

namespace {

// The tax columns of the item table in the order of ColunaImposto.
const char* const kCamposColunasImposto[kColunasImposto] = {"CfopPara",   "IcmsPara",     "AliquotaIcms",   "IpiPara",
                                                            "AliquotaIPI", "CofinsPara",  "AliquotaPis",    "AliquotaCofins",
                                                            "CfopDe",     "IcmsDe",       "IpiDe",          "CofinsDe"};

// A date edit shows its minimum as empty.
QDate dataDoEdit(const QDateEdit& e) { return e.date() == e.minimumDate() ? QDate() : e.date(); }
// The reverse of dataDoEdit: an invalid date is stored as the minimum, shows as blank and is read
// back as an invalid date.
void mostraData(QDateEdit& e, const QDate& d) { e.setDate(d.isValid() ? d : e.minimumDate()); }
void preparaData(QDateEdit& e)
{
    // The minimum doubles as the mark for no date, so this one day cannot be entered as a real
    // date.
    e.setMinimumDate(QDate(1899, 12, 30));
    // The special text must not be empty, because Qt then shows the minimum as an ordinary date; a
    // single space makes the edit look blank.
    e.setSpecialValueText(QStringLiteral(" "));
    e.setDate(e.minimumDate());
}

// The item grid: its bands and columns, the search buttons on the material, unit, warehouse,
// remittance note and the four PARA codes.
std::vector<framework::ColunaBanda> colunasItensV3(const GeracaoImportacao& geracao)
{
    const bool segunda = geracao.gradeItensSegundaGeracao();
    // Both flags are off by default, so a column given neither, such as FatorConversao, is plain
    // typed input. The titles carry accents and are read as UTF-8, while the field names are plain
    // ASCII.
    auto c = [](const char* banda, const char* titulo, const char* campo, bool botao = false, bool leitura = false) {
        return framework::ColunaBanda{QString::fromUtf8(banda), QString::fromUtf8(titulo), QString::fromLatin1(campo), botao, leitura, 0};
    };
    std::vector<framework::ColunaBanda> colunas{
        c("Itens", "Código", "ProdutoDe", false, true),        c("Itens", "Descrição", "ProdutoDescricao", false, true),
        c("Itens", "Qtde", "ProdutoQtde", false, true),        c("Itens", "Und", "UnidadeMedida", false, true),
        c("Itens", "Unitário", "ProdutoUnitario", false, true), c("Itens", "Valor", "ProdutoValor", false, true),
        c("Itens", "Valor Líquido", "ProdutoValorLiquido", false, true), c("Itens", "Agrupar Qtde*", "AgruparMaterial"),
        c("Material", "Código", "ProdutoPara", true),          c("Material", "Descrição", "DescricaoProdutoPara", false, true),
        c("Material", "Und", "UnidadeMaterial", true),         c("Material", "Fator", "FatorConversao"),
        c("Material", "Qtde Compra", "QuantidadeCompra", false, true), c("Material", "Qtde Estoque", "QuantidadeConvertida", false, true),
        c("Material", "Und Estoque", "UnidadeEstoque", false, true), c("Material", "Aplicação Direta", "AplicacaoDireta"),
        c("Material", "Almox", "CodigoAlmoxarifado", true),    c("Material", "Qtde Cx/Pç", "QtdeCxPc"),
        c("Material", "Nota Remessa", "NotaRemessa", true),
        c("CFOP", "DE", "CfopDe", false, true),                c("CFOP", "PARA", "CfopPara", true),
        c("ICMS", "DE", "IcmsDe", false, true),                c("ICMS", "PARA", "IcmsPara", true),
        c("ICMS", "Alíq.", "AliquotaIcms"),                    c("ICMS", "% Redução", "ReducaoIcms"),
        c("IPI", "DE", "IpiDe", false, true),                  c("IPI", "PARA", "IpiPara", true),
        c("IPI", "Alíq.", "AliquotaIPI"),
        c("PIS/COFINS", "DE", "CofinsDe", false, true),        c("PIS/COFINS", "PARA", "CofinsPara", true),
        c("PIS/COFINS", "Alíq.PIS", "AliquotaPis"),            c("PIS/COFINS", "Alíq.COF", "AliquotaCofins"),
    };
    // The full list has 32 columns; the other generation loses two of them below and ends with 30.
    if (!segunda)
        return colunas;
    // No remittance note or box quantity in this generation's item table.
    std::erase_if(colunas, [](const framework::ColunaBanda& k) { return k.campo == QLatin1String("NotaRemessa") || k.campo == QLatin1String("QtdeCxPc"); });
    // Only the title gets shorter. The field name stays, so code that finds the column by its
    // field, such as aplicaColunasItens, works for both generations.
    for (framework::ColunaBanda& k : colunas)
        if (k.campo == QLatin1String("AplicacaoDireta"))
            k.titulo = QStringLiteral("Ap.D");
    return colunas;
}

// The cells of the referenced-documents grid of a CT-e: the font colour of the row and the panels.
class DesenhoDocumentosV3 : public QStyledItemDelegate {
public:
    DesenhoDocumentosV3(QObject* parent, std::function<void(const DesenhoDocumentoReferenciado&)> painel)
        : QStyledItemDelegate(parent), painel_(std::move(painel))
    {
    }
    // Asked at each drawing and not once, so the colouring follows the kind of document loaded at
    // that moment. Without this function the cells are drawn in the standard way.
    std::function<bool()> ativo;
    // Borrowed from the engine and not owned; while it is null the cells keep their standard look.
    db::Query* tabela = nullptr;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base fills the palette first; the colour set below would otherwise be overwritten.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!ativo || !ativo() || !tabela)
            return;
        // Values are taken by field name from the cell's row, not from the cell's own column, so
        // the cells of one row come out in the same colour.
        const auto valor = [&](const char* campo) { return tabela->valueAt(index.row(), tabela->fieldByName(QLatin1String(campo)).index()); };
        // Only a stored value of exactly 1 counts as not found; a 0 or a 2 is passed on as 0.
        const DesenhoDocumentoReferenciado d = desenhoDocumentoReferenciado(db::convert::toFloat(valor("NotaNaoEncontrada")) == 1 ? 1 : 0,
                                                                            db::convert::toString(valor("tipo_doc")),
                                                                            db::convert::toString(valor("situacao")));
        // The default colour leaves the palette alone, red stays red, and any other value is drawn
        // in blue.
        if (d.cor != DesenhoDocumentoReferenciado::Padrao)
            option->palette.setColor(QPalette::Text, d.cor == DesenhoDocumentoReferenciado::Vermelho ? Qt::red : Qt::blue);
        // Runs whenever a cell's style is prepared, so many times for the same row. The callback
        // has to be cheap and give the same result when repeated.
        if (painel_)
            painel_(d);
    }

private:
    std::function<void(const DesenhoDocumentoReferenciado&)> painel_;
};

} // namespace

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* parent)
    : TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(parent, terceiraGeracao())
{
}

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* parent, const GeracaoImportacao& geracao)
    : TF_DetailGrid5(parent), motor_(geracao), ui_(std::make_unique<Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>())
{
    // The name comes from the generation's policy, so the two generations can give the same form
    // class different object names.
    setObjectName(geracao.nomeFormulario());
    setWindowTitle(motor_.geracao().titulo());
    ui_->setupUi(clientArea());
    ui_->edt_CategoriaEntrada->setDecimals(0);   // a category number, not an amount
    // The engine holds a pointer to the variable and not a copy. The second generation's form
    // moves it to its own variable after this constructor returns.
    motor_.tipoDocumentoXML = &U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML;
    B_Grava->setText(QStringLiteral("&Importar"));
    B_Novo->setText(QStringLiteral("&Imprimir Divergencias"));
    B_Novo->setVisible(false);
    preparaData(*ui_->edt_Data);
    preparaData(*ui_->edt_DataEmi);
    // Binds a plain table view to one engine table. The model is a child of the form, so Qt
    // deletes it in the base destructor, after the engine and its tables are gone.
    auto grade = [this](QTableView* view, db::Query& tabela) {
        auto* modelo = new db::DatasetModel(&tabela, this);
        view->setModel(modelo);
        modelo->connectHeader(view->horizontalHeader());   // each title whole
        framework::acompanhaConteudoDasColunas(*view);
        return modelo;
    };
    motor_.tabelas.abreTodas();
    preparaGradeItens();
    modeloTitulos_ = grade(ui_->dbgTitulos, motor_.tabelas.RxMTitulos);
    modeloDistribuicao_ = grade(ui_->dbgDistribuicao, motor_.tabelas.RxMDistribuicaoCusto);
    modeloDocumentos_ = grade(ui_->dbgDocReferenciados, motor_.tabelas.RxMemoryDocRelacionados);
    preparaDocumentosReferenciados();
    preparaOrdensCompra();
    preparaTitulos();
    preparaDistribuicao();
    preparaPaineis();
    connect(ui_->btnVisualizaRegrasImpostos, &QToolButton::clicked, this,
            [this] { executa([this] { btnVisualizaRegrasImpostosClick(ui_->btnVisualizaRegrasImpostos); }); });
    // One change of date runs both engine steps in this order. If the first one throws, executa
    // ends the handler and the second does not run.
    connect(ui_->edt_Data, &QDateEdit::dateChanged, this, [this] {
        if (!aplicando_)
            executa([this] {
                edt_DataPropertiesChange(ui_->edt_Data);
                edt_DataPropertiesEditValueChanged(ui_->edt_Data);
            });
    });
    connect(ui_->edt_CategoriaEntrada, &QLineEdit::editingFinished, this, [this] {
        // the refusal's message takes the focus from the edit: that is no second exit
        if (aplicando_ || saindoCategoria_)
            return;
        // The guard puts the flag back to its old value on every way out of the handler, an
        // exception included.
        const QScopedValueRollback saindo(saindoCategoria_, true);
        executa([this] { edt_CategoriaEntradaExit(ui_->edt_CategoriaEntrada); });
    });
    // the buttons run here alone: the base's own wiring of them would save the document twice
    disconnect(B_Grava, &QToolButton::clicked, this, nullptr);
    disconnect(B_Novo, &QToolButton::clicked, this, nullptr);
    // These connections must follow the disconnects above, which remove every link from the
    // button's click to this form and would take the new ones too.
    connect(B_Grava, &QToolButton::clicked, this, [this] { executa([this] { B_GravaClick(B_Grava); }); });
    connect(B_Novo, &QToolButton::clicked, this, [this] { executa([this] { B_NovoClick(B_Novo); }); });
    connect(ui_->btnPreview, &QPushButton::clicked, this, [this] { executa([this] { btnPreviewClick(ui_->btnPreview); }); });
    // The completion's waiting panel, and the form closed at its end.
    motor_.gravacao().aguarde = [this](bool visivel) {
        ui_->pnlGerandoNota->setVisible(visivel);
        ui_->pnlGerandoNota->repaint();
    };
    motor_.gravacao().fechaFormulario = [this] { close(); };
    // When the engine asks to leave, it goes through the same handler as the exit button.
    motor_.B_SairClick = [this] { B_SairClick(B_Sair); };
    mostraProgressoNoPainel(motor_, ui_->pnlGerandoNota);
}

// Members are destroyed after this body, and child widgets and models later still, in the base
// destructor. The links from these two models to the form are therefore cut here, while the form's
// members are still valid.
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo()
{
    // The tables go before the grids: their footers follow them no longer.
    for (db::DatasetModel* m : {modeloTitulos_, modeloDistribuicao_})
        if (m)
            m->disconnect(this);
    rodapeTitulos_ = nullptr;
    rodapeDistribuicao_ = nullptr;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::preparaGradeItens()
{
    framework::TcxGradeBandas& g = *ui_->cxGrid1;
    g.setColunas(motor_.tabelas.RxMemoryData, colunasItensV3(motor_.geracao()));
    // This model comes from the grid itself, unlike the other grids' models, which the constructor
    // makes.
    modeloItens_ = g.modelo();
    framework::acompanhaConteudoDasColunas(g);
    // Capturing the field name by reference is fine here because executa calls the function before
    // it returns.
    g.onBotao = [this](const QString& campo) { executa([&] { botaoPesquisaItens(campo); }); };
    // The flag stays false when the search throws: executa has then shown the message or ended
    // silently, and the grid is told the key was not taken.
    g.onTecla = [this](const QString& campo, int tecla) {
        bool tomada = false;
        executa([&] { tomada = teclaItens(campo, tecla); });
        return tomada;
    };
    // The material cell checks the stored materials before the typed code reaches the field; the
    // reduction cell wants an ICMS of reduced base.
    g.onValidaEdicao = [this](const QString& campo, const QString& texto) {
        // Not wrapped in executa, so a refusal travels on to the grid as an exception instead of
        // ending here as a message.
        if (campo == QLatin1String("ProdutoPara"))
            motor_.itens().materialDigitado(texto);
        else if (campo == QLatin1String("ReducaoIcms")) {
            try {
                motor_.itens().validaReducaoIcms(texto);
            } catch (...) {
                // Puts the column states and any focus request left by the refused check on the
                // grid before the error goes on.
                aplicaColunasItens();
                throw;
            }
        }
    };
    motor_.itens().mostraRegrasImpostos = [this](double icms, double ipi, double pisCofins) {
        // Made on first use and kept for later ones. It has no Qt parent, so regrasImposto_ alone
        // owns it.
        if (!regrasImposto_)
            regrasImposto_ = framework::FormFactory<inbound::INota_Entrada_Detalhe_Item_RegrasImposto>::create(nullptr);
        regrasImposto_->ChamaTela(icms, ipi, pisCofins);
    };
    // An edited cell can change what the item rules allow, so the read-only states, the focus and
    // the distribution panel are applied again after each change of data.
    connect(modeloItens_, &QAbstractItemModel::dataChanged, this, [this] { aplicaColunasItens(); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::preparaDocumentosReferenciados()
{
    // The grid is the parent because setItemDelegate does not take ownership of the delegate.
    auto* desenho = new DesenhoDocumentosV3(ui_->dbgDocReferenciados, [this](const DesenhoDocumentoReferenciado& d) {
        if (d.mostraNaoEncontrado) {
            ui_->pnlDocRefNaoEncontrado->setText(d.textoNaoEncontrado);
            ui_->pnlDocRefNaoEncontrado->setVisible(true);
            // The engine's state is set together with the widget. aplicaTela writes the visibility
            // from that state, and would hide the panel again if only the widget had been shown.
            motor_.tela.pnlDocRefNaoEncontradoVisivel = true;
        }
        if (d.mostraSaida) {
            ui_->pnlDocRefNaoEncontradoSaida->setVisible(true);
            motor_.tela.pnlDocRefNaoEncontradoSaidaVisivel = true;
        }
    });
    desenho->tabela = &motor_.tabelas.RxMemoryDocRelacionados;
    // Reads through the engine's pointer at each call, so it follows a new loading and also the
    // second generation's switch to its own variable.
    desenho->ativo = [this] { return *motor_.tipoDocumentoXML == QLatin1String("CTe"); };
    ui_->dbgDocReferenciados->setItemDelegate(desenho);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::preparaOrdensCompra()
{
    // The linked orders' grid, read-only, with its two buttons.
    QToolButton *adiciona = nullptr, *exclui = nullptr;
    gradeComBotoes(ui_->grpOrdemCompra, motor_.tabelas.RxMemoryOrdemCompra, QStringLiteral("view_OC"),
                   {{QStringLiteral("ANO_ORDEM_COMPRA"), QStringLiteral("Ano")},
                    {QStringLiteral("NUMERO_ORDEM_COMPRA"), QStringLiteral("Número")},
                    {QStringLiteral("CODIGO_EMPENHO"), QStringLiteral("Conta\nContábil")},
                    {QStringLiteral("PRAZO_PAGAMENTO"), QStringLiteral("Prazo\nPagamento")}},
                   adiciona, exclui);
    // The helper has filled both button pointers by now; the names make the buttons findable with
    // findChild.
    adiciona->setObjectName(QStringLiteral("b_add_ordem"));
    exclui->setObjectName(QStringLiteral("b_exclui_ordem"));
    connect(adiciona, &QToolButton::clicked, this, [this] {
        executa([this] {
            // The dates and the category are read first because the engine sees only its own copy
            // of them. Removing an order, below, does not read the screen.
            leTela();
            motor_.itens().b_add_ordemClick();
            aplicaColunasItens();
        });
    });
    connect(exclui, &QToolButton::clicked, this, [this] { executa([this] { motor_.itens().b_exclui_ordemClick(); }); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaColunasItens()
{
    framework::TcxGradeBandas& g = *ui_->cxGrid1;
    RegrasItensImportacao& r = motor_.itens();
    // Only fields with an entry in the rules' table are touched. If just AplicacaoDireta has one,
    // the four rate columns keep whatever state they had.
    for (const QString& campo : {QStringLiteral("AplicacaoDireta"), QStringLiteral("AliquotaIcms"), QStringLiteral("AliquotaIPI"),
                                 QStringLiteral("AliquotaPis"), QStringLiteral("AliquotaCofins")})
        if (r.colunaSomenteLeitura.contains(campo))
            g.setSomenteLeitura(campo, r.somenteLeitura(campo));
    // A focus request is used once and then cleared. Left in place, it would pull the cursor back
    // to that column at every later change of data.
    if (!r.colunaFocada.isEmpty()) {
        g.focaCampo(r.colunaFocada);
        r.colunaFocada.clear();
    }
    ui_->GBDistribuicao->setVisible(r.GBDistribuicaoVisivel);
    aplicaFinanceiro();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::botaoPesquisaItens(const QString& campo)
{
    // The column states are applied on both paths, so a search that ends in an error still shows
    // what the rules changed before it failed; the error then goes on to the caller.
    try {
        motor_.itens().botaoPesquisa(campo);
    } catch (...) {
        aplicaColunasItens();
        throw;
    }
    aplicaColunasItens();
}

bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::teclaItens(const QString& campo, int tecla)
{
    // Any other key is reported as not taken, without asking the engine or touching the columns.
    if (tecla != Qt::Key_F3)
        return false;
    bool tomada = false;
    try {
        tomada = motor_.itens().teclaF3(campo);
    } catch (...) {
        aplicaColunasItens();
        throw;
    }
    aplicaColunasItens();
    return tomada;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnVisualizaRegrasImpostosClick(QObject*) { motor_.itens().visualizaRegrasImpostos(); }

// Calls the function at once and on the same thread, so callers may capture locals by reference.
// Only Abort and Error stop here; any other exception type passes through to the caller.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::executa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Abort&) {
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::contextoParaMotor()
{
    // After this the engine works on its own copies, so a public field changed later has no effect
    // until the next call. The controls are read last, by leTela.
    ContextoImportacao& c = motor_.contexto;
    c.CodigoEmpresa = CodigoEmpresa;
    c.UfEmpresa = UfEmpresa;
    c.nChaveAcesso = nChaveAcesso;
    c.nEspecie = nEspecie;
    c.codigo_fornecedor = codigo_fornecedor;
    c.CNPJEmitente = CNPJEmitente;
    c.CNPJDestinatario = CNPJDestinatario;
    c.MultiCte_CONTA = MultiCte_CONTA;
    c.MultiCte_OBJETO_CUSTO = MultiCte_OBJETO_CUSTO;
    c.MultiCte_DESCR_CONTA_CONTABIL_MC = MultiCte_DESCR_CONTA_CONTABIL_MC;
    c.MultiCte_DESCR_OBJETO_CUSTO_MC = MultiCte_DESCR_OBJETO_CUSTO_MC;
    leTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::contextoDoMotor()
{
    const ContextoImportacao& c = motor_.contexto;
    // Only these three fields are taken back. Without this the next contextoParaMotor would
    // overwrite the engine's values with the form's old ones.
    CNPJEmitente = c.CNPJEmitente;
    CNPJDestinatario = c.CNPJDestinatario;
    codigo_fornecedor = c.codigo_fornecedor;
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::leTela()
{
    // A blank date edit reaches the engine as an invalid date and not as the minimum. The category
    // goes over as text, exactly as typed.
    motor_.tela.dataEntrada = dataDoEdit(*ui_->edt_Data);
    motor_.tela.dataEmissao = dataDoEdit(*ui_->edt_DataEmi);
    motor_.tela.categoriaEntrada = ui_->edt_CategoriaEntrada->text();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaTela()
{
    // Filling the controls can raise their signals; while the flag is on, the date and category
    // handlers wired in the constructor ignore them. It is a plain switch and not a counter, so a
    // nested use would turn it off for the outer one.
    aplicando_ = true;
    const TelaImportacao& t = motor_.tela;
    Ui::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& u = *ui_;
    // Written only when different, because setting the text moves the cursor to the end even when
    // the text is the same.
    if (u.edt_CategoriaEntrada->text() != t.categoriaEntrada)
        u.edt_CategoriaEntrada->setText(t.categoriaEntrada);
    // The emission date is shown from the engine's state. The entry date is not written here: in
    // this exchange it goes only from the control to the engine.
    mostraData(*u.edt_DataEmi, t.dataEmissao);
    u.edt_DataEmi->setEnabled(t.dataEmissaoHabilitada);
    u.L_Documento->setText(t.documento);
    u.L_Remetente->setText(t.remetente);
    u.L_Valor->setText(t.valorExibido());
    u.lbPreenchimento->setVisible(t.lbPreenchimentoVisivel);
    u.btnPreview->setVisible(t.btnPreviewVisivel);
    u.grpDocReferenciados->setVisible(t.grpDocReferenciadosVisivel);
    u.pTituloPagar->setVisible(t.pTituloPagarVisivel);
    u.sbInserirTitulo->setEnabled(t.sbInserirTituloHabilitado);
    u.sbExcluirTitulo->setEnabled(t.sbExcluirTituloHabilitado);
    aplicaFinanceiro();
    u.btnVisualizaRegrasImpostos->setVisible(t.btnVisualizaRegrasImpostosVisivel);
    u.pnlDocRefNaoEncontrado->setVisible(t.pnlDocRefNaoEncontradoVisivel);
    u.pnlDocRefNaoEncontradoSaida->setVisible(t.pnlDocRefNaoEncontradoSaidaVisivel);
    u.cxGrid1->setFixedHeight(t.alturaGradeItens);
    // The item grid's focused column: the tax column the engine focused, none otherwise.
    if (t.colunaFocada >= 0) {
        // The number is an index into the list of tax fields, so 0 focuses CfopPara and 3 focuses
        // IpiPara. It must stay below kColunasImposto, and a negative value means no column.
        u.cxGrid1->focaCampo(QLatin1String(kCamposColunasImposto[t.colunaFocada]));
    } else if (u.cxGrid1->currentIndex().isValid()) {
        // An invalid index leaves the grid with no current cell.
        u.cxGrid1->setCurrentIndex({});
    }
    aplicando_ = false;
}

// Only stores the text in the engine; no control changes and no loading starts here.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::setXml(const QString& texto) { motor_.xml = texto; }
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::xml() const { return motor_.xml; }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::setDataEmissao(const QDate& data)
{
    // The flag keeps the program's own change from being treated as typing.
    aplicando_ = true;
    mostraData(*ui_->edt_DataEmi, data);
    aplicando_ = false;
}

// Unlike setDataEmissao, this leaves the flag alone, so a new date runs the entry-date handlers
// just as typing does. Setting the date already shown raises no signal and runs nothing.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::setDataEntrada(const QDate& data) { mostraData(*ui_->edt_Data, data); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::setCategoriaEntrada(const QString& codigo)
{
    // Sets the text without running the category's exit. B_GravaClick later compares the text with
    // the category the engine holds and runs the exit if it is still due.
    aplicando_ = true;
    ui_->edt_CategoriaEntrada->setText(codigo);
    aplicando_ = false;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaWS(const QString& sEspecie)
{
    contextoParaMotor();
    motor_.ExecutaWS(sEspecie);
    contextoDoMotor();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::HabilitaDesabilitaImpostoEntradaAutomatico()
{
    contextoParaMotor();
    motor_.HabilitaDesabilitaImpostoEntradaAutomatico();
    contextoDoMotor();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::HabilitaDesabilitaColunasImpostoAuto()
{
    // Works on what the engine already holds: neither the public fields nor the controls are read
    // first.
    motor_.HabilitaDesabilitaColunasImpostoAuto();
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaDadosNotaFiscal()
{
    contextoParaMotor();
    // A loading that fails still leaves what the engine gathered on the form and in the public
    // fields before the error goes on.
    try {
        motor_.CarregaDadosNotaFiscal();
    } catch (...) {
        contextoDoMotor();
        throw;
    }
    contextoDoMotor();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_DataPropertiesChange(QObject*)
{
    // A change of date needs only the controls' values, so the public fields are not copied into
    // the engine here.
    leTela();
    motor_.edt_DataPropertiesChange();
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_DataPropertiesEditValueChanged(QObject*)
{
    leTela();
    motor_.edt_DataPropertiesEditValueChanged();
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::edt_CategoriaEntradaExit(QObject*)
{
    contextoParaMotor();
    // The contract fields are kept apart from the rest of the screen state, so they are read by a
    // call of their own before the engine runs.
    leContrato();
    try {
        motor_.categoria().edt_CategoriaEntradaExit();
    } catch (...) {
        // A refused category can still have changed the engine's state, so the form is brought
        // into line before the error is passed on.
        contextoDoMotor();
        aplicaCategoria();
        throw;
    }
    contextoDoMotor();
    aplicaCategoria();
    // the category's panels are shown now: the window takes their room once they are laid out
    QMetaObject::invokeMethod(this, [this] { cresceAoConteudoAtual(); }, Qt::QueuedConnection);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_GravaClick(QObject* Sender)
{
    contextoParaMotor();
    leContrato();
    try {
        // A category typed but not left yet (the toolbar takes no focus): its exit first.
        const double categoria = core::textoParaNumero(motor_.tela.categoriaEntrada, 0);
        // With 12 typed, the exit runs when the engine holds no category or a different one, such
        // as 7, and is skipped when it already holds 12. A text that gives zero or less runs no
        // exit here.
        if (categoria > 0 && (!motor_.SeqCategoriaEntrada.isValid() || motor_.SeqCategoriaEntrada.toDouble() != categoria))
            motor_.categoria().edt_CategoriaEntradaExit();
        // Reached only when a pending exit has passed; an exit that throws ends the method before
        // anything is saved.
        motor_.gravacao().grava();
    } catch (...) {
        // A refused save also leaves results to show, such as the control to focus, so the same
        // step runs on both paths.
        aplicaGravacao();
        throw;
    }
    aplicaGravacao();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::aplicaGravacao()
{
    // The general state goes on first. The lock and the focus below come last, so that the earlier
    // steps do not undo them.
    contextoDoMotor();
    aplicaCategoria();
    GravacaoImportacao& g = motor_.gravacao();
    // The invoice exists once committed: a failed completion is not saved again from here.
    if (g.notaGravada)
        B_Grava->setEnabled(false);
    ui_->rgRegraFinanceira->setEnabled(g.regraFinanceiraHabilitada);
    // The radio button is set only when the rule is locked and the contract's rule is R; otherwise
    // the present choice stays.
    if (!g.regraFinanceiraHabilitada && motor_.paineis().contrato.regraFinanceira == QLatin1String("R"))
        ui_->rbReembolso->setChecked(true);
    // The engine names the control by its object name. If the form has no widget of that name, the
    // focus stays where it is.
    if (!g.controleFocado.isEmpty()) {
        if (QWidget* w = findChild<QWidget*>(g.controleFocado))
            w->setFocus();
        // The name is kept for focoGravacao even when no widget was found. The engine's copy is
        // cleared so that a later save does not move the focus again.
        focoGravacao_ = g.controleFocado;
        g.controleFocado.clear();
    }
}

// The qualified name is needed: an unqualified call would come back to this override without end.
int TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ShowModal() { return TF_DetailGrid5::ShowModal(); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormCreate(QObject* Sender)
{
    TF_DetailGrid5::FormCreate(Sender);
    motor_.FormCreate();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    // The public fields must be in the engine before its own show step runs, since that step sees
    // only the engine's copy.
    contextoParaMotor();
    // The engine's show step and the copy back are handed over as two functions, and the loading
    // helper decides when each one runs.
    carregaTelaImportacao(*this, [this] { motor_.FormShow(); }, [this] { contextoDoMotor(); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::FormClose(QObject* Sender, framework::CloseAction& action)
{
    // The routes own the form and release it after it closes: the form is not freed here.
    TF_DetailGrid5::FormClose(Sender, action);
    // The engine is told of the close after the base class has handled it, whatever close action
    // the base has settled on.
    motor_.FormClose();
}

std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V3_Novo> criaImportacaoV3(QWidget* parent)
{
    auto form = std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(parent);
    // Called once the constructor has finished, when virtual calls reach this class's own
    // overrides.
    form->ensureCreated();
    return form;
}

void registraImportacaoV3() { framework::FormFactory<INota_Entrada_DE_PARA_Produtos_V3_Novo>::set(criaImportacaoV3); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::btnPreviewClick(QObject* /*Sender*/)
{
    // Uses the form's public fields directly, not the engine's copies, so the key and the company
    // must be set on the form itself.
    mostraDanfe(nChaveAcesso, servicoDanfeDaEmpresa(CodigoEmpresa));
}

// Depends only on the company code, not on the document that is loaded.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_NovoClick(QObject* /*Sender*/) { imprimeDivergencias(CodigoEmpresa, this); }

} // namespace kavro::xmlimport
