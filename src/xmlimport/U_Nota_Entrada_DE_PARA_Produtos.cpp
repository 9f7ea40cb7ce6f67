/*
 * Shows the state of the import engine motor_ in widgets and carries the user's edits back to it.
 * Most handlers first copy the caller's fields and the edits into the engine, then call the part
 * of it that holds the rule; those that change screen state copy the result back. Widget signals
 * run through executa, which turns an Error into a message box, while direct callers of the public
 * methods get the exception itself. The caller's fields and the XML text must be set before
 * ExecutaWS, which passes them on.
 */
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xmlimport/DanfeImportacao.h"
#include "xmlimport/RelatorioDivergenciaXml.h"

#include "ui_U_Nota_Entrada_DE_PARA_Produtos.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/GradeBandas.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CargaTelaImportacao.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/GravacaoPrimeiraGeracao.h"
#include "xmlimport/TomadorCTe.h"

#include <QScopedValueRollback>
#include <QLabel>
#include <QDateEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace kavro::xmlimport {

namespace {

// The minimum date stands for "no date", so a blank edit reaches the engine as an invalid QDate.
QDate dataDoEditPrimeira(const QDateEdit& e) { return e.date() == e.minimumDate() ? QDate() : e.date(); }
// QDateEdit ignores an invalid date and would keep showing the previous one, so a missing date is
// written as the minimum.
void mostraDataPrimeira(QDateEdit& e, const QDate& d) { e.setDate(d.isValid() ? d : e.minimumDate()); }
// Makes an edit able to look empty: at its minimum date it shows the special text. That text is a
// space because Qt takes an empty one as "feature off". The minimum is set first, since the last
// line reads it back.
void preparaDataPrimeira(QDateEdit& e)
{
    e.setMinimumDate(QDate(1899, 12, 30));
    e.setSpecialValueText(QStringLiteral(" "));
    e.setDate(e.minimumDate());
}

// The 21 columns of the item grid in its six bands.
std::vector<framework::ColunaBanda> colunasItensPrimeira()
{
    // The two flags are the search button and read-only. ("Material", "Código", true) gives an
    // editable cell with a button, while (false, true) gives a cell that only displays.
    auto c = [](const char* banda, const char* titulo, const char* campo, bool botao = false, bool leitura = false) {
        return framework::ColunaBanda{QString::fromUtf8(banda), QString::fromUtf8(titulo), QString::fromLatin1(campo), botao, leitura, 0};
    };
    // The DE columns are read-only and their PARA partners carry a search button. "Und" of the
    // items and "Fator" have neither flag, so they are plain typed cells.
    return {
        c("Itens", "Código", "ProdutoDe", false, true),         c("Itens", "Descrição", "ProdutoDescricao", false, true),
        c("Itens", "Qtde", "ProdutoQtde", false, true),         c("Itens", "Und", "UnidadeMedida"),
        c("Itens", "Unitário", "ProdutoUnitario", false, true), c("Itens", "Valor", "ProdutoValor", false, true),
        c("Material", "Código", "ProdutoPara", true),           c("Material", "Descrição", "DescricaoProdutoPara", false, true),
        c("Material", "Und", "UnidadeMaterial", true),          c("Material", "Fator", "FatorConversao"),
        c("Material", "Quantidade", "QuantidadeConvertida", false, true), c("Material", "Ap.D", "AplicacaoDireta", false, true),
        c("Material", "Almox", "CodigoAlmoxarifado", true),
        c("CFOP", "DE", "CfopDe", false, true),                 c("CFOP", "PARA", "CfopPara", true),
        c("ICMS", "DE", "IcmsDe", false, true),                 c("ICMS", "PARA", "IcmsPara", true),
        c("IPI", "DE", "IpiDe", false, true),                   c("IPI", "PARA", "IpiPara", true),
        c("PIS/COFINS", "DE", "CofinsDe", false, true),         c("PIS/COFINS", "PARA", "CofinsPara", true),
    };
}

} // namespace

TF_Nota_Entrada_DE_PARA_Produtos::TF_Nota_Entrada_DE_PARA_Produtos(QWidget* parent)
    : TF_DetailGrid5(parent), motor_(primeiraGeracao()), ui_(std::make_unique<Ui::TF_Nota_Entrada_DE_PARA_Produtos>()),
      qryItensCompra_(db::Database::named(QStringLiteral("Data_Base")))
{
    setObjectName(motor_.geracao().nomeFormulario());
    setWindowTitle(motor_.geracao().titulo());
    ui_->setupUi(clientArea());
    ui_->edt_CategoriaEntrada->setDecimals(0);   // a category number, not an amount
    // The engine gets the address, not a copy: the kind set by the loading is the one FormShow
    // reads from this same variable.
    motor_.tipoDocumentoXML = &U_Nota_Entrada_DE_PARA_Produtos::vTipoDocumentoXML;
    U_Nota_Entrada_DE_PARA_Produtos::F_Nota_Entrada_DE_PARA_Produtos = this;
    preparaDataPrimeira(*ui_->edt_Data);
    preparaDataPrimeira(*ui_->edt_DataEmi);
    motor_.tabelas.abreTodas();
    framework::TcxGradeBandas& g = *ui_->cxGrid1;
    g.setColunas(motor_.tabelas.RxMemoryData, colunasItensPrimeira());
    g.onBotao = [this](const QString& campo) { executa([&] { botaoPesquisaItens(campo); }); };
    // executa returns nothing, so the answer comes out through the captured variable. If the
    // engine raises, it stays false and the grid is told that the key was not taken.
    g.onTecla = [this](const QString& campo, int tecla) {
        bool tomada = false;
        executa([&] { tomada = teclaItens(campo, tecla); });
        return tomada;
    };
    // Its waiting panel, floating over the form like the later generations' one, shows the progress
    // of a document of many items.
    auto* aguarde = new QLabel(QStringLiteral("Aguarde, criando nota!"), clientArea());
    aguarde->setObjectName(QStringLiteral("pnlGerandoNota"));
    aguarde->setFrameShape(QFrame::Panel);
    // Without its own background the label would let the form beneath show through its text.
    aguarde->setAutoFillBackground(true);
    aguarde->move(400, 264);
    aguarde->resize(360, 40);
    aguarde->hide();
    mostraProgressoNoPainel(motor_, aguarde);
    ui_->cxGrid2->setModel(new db::DatasetModel(&motor_.tabelas.RxMTitulos, this));
    ui_->dbgDocReferenciados->setModel(new db::DatasetModel(&motor_.tabelas.RxMemoryDocRelacionados, this));
    qryItensCompra_.setObjectName(QStringLiteral("qryItensCompra"));
    // Orders are matched as "year/number" text without leading zeros: year 2024 and number 15 give
    // "2024/15", so a memo line "2024/015" finds nothing. The wanted orders come from the
    // CLAUSULA_IN rows of key 0, which atualizaItensCompra fills before opening; with no rows
    // there the result is empty. ORDER BY 1 sorts that text, so "2024/10" comes before "2024/9".
    qryItensCompra_.sql() << "SELECT CAST(CAST(IC.ANO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(10)) || '/'"
                          << "       || CAST(CAST(IC.NUMERO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(20)) ORDEM_COMPRA,"
                          << "       IC.CODIGO_MATERIAL, MA.NOME DESCRICAO_MATERIAL, IC.QUANTIDADE, IC.CODIGO_UNIDADE_MEDIDA,"
                          << "       IC.VALOR_UNITARIO, IC.VALOR_TOTAL"
                          << "  FROM KAVRO_MAT.ITEM_COMPRA IC"
                          << "  JOIN KAVRO_MAT.ORDEM_COMPRA OC ON OC.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA"
                          << "   AND OC.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA"
                          << "  JOIN KAVRO_MAT.V_MATERIAL MA ON MA.CODIGO_MATERIAL = IC.CODIGO_MATERIAL"
                          << " WHERE CAST(CAST(IC.ANO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(10)) || '/'"
                          << "       || CAST(CAST(IC.NUMERO_ORDEM_COMPRA AS INTEGER) AS VARCHAR(20))"
                          << "       IN (SELECT C.CARACTER FROM KAVRO.CLAUSULA_IN C WHERE C.CHAVE = 0)"
                          << " ORDER BY 1, IC.CODIGO_MATERIAL";
    ui_->grdItensCompra->setModel(new db::DatasetModel(&qryItensCompra_, this));
    connect(ui_->edt_CategoriaEntrada, &QLineEdit::editingFinished, this, [this] {
        // the refusal's message takes the focus from the edit: that is no second exit
        if (aplicando_ || saindoCategoria_)
            return;
        // The rollback resets the flag however the block is left, even by an exception that
        // executa does not catch; otherwise later exits would be ignored.
        const QScopedValueRollback saindo(saindoCategoria_, true);
        executa([this] { edt_CategoriaEntradaExit(ui_->edt_CategoriaEntrada); });
    });
    connect(ui_->B_OrdemCompra, &QToolButton::clicked, this, [this] { executa([this] { B_OrdemCompraClick(ui_->B_OrdemCompra); }); });
    connect(ui_->B_LimpaOC, &QToolButton::clicked, this, [this] { executa([this] { B_LimpaOCClick(ui_->B_LimpaOC); }); });
    connect(ui_->sbInserirTitulo, &QToolButton::clicked, this, [this] { sbInserirTituloClick(ui_->sbInserirTitulo); });
    connect(ui_->sbExcluirTitulo, &QToolButton::clicked, this, [this] { sbExcluirTituloClick(ui_->sbExcluirTitulo); });
    // the buttons run here alone: the base's own wiring of them would save the document twice
    disconnect(B_Grava, &QToolButton::clicked, this, nullptr);
    disconnect(B_Novo, &QToolButton::clicked, this, nullptr);
    connect(B_Grava, &QToolButton::clicked, this, [this] { executa([this] { B_GravaClick(B_Grava); }); });
    B_Novo->setText(QStringLiteral("&Imprimir Divergencias"));
    B_Novo->setVisible(false);
    connect(B_Novo, &QToolButton::clicked, this, [this] { executa([this] { B_NovoClick(B_Novo); }); });
    connect(ui_->btnPreview, &QPushButton::clicked, this, [this] { executa([this] { btnPreviewClick(ui_->btnPreview); }); });
    // The save closes the form through this callback, so it needs no knowledge of the widget.
    motor_.gravacao().fechaFormulario = [this] { close(); };
    // A title's unknown supplier: this generation's box, then the silent stop.
    fornecedorTituloRecusadoEmCaixa(motor_.tabelas, QString());
}

// Another form may have taken over the form variable since this one was built, so it is cleared
// only while it still points here.
TF_Nota_Entrada_DE_PARA_Produtos::~TF_Nota_Entrada_DE_PARA_Produtos()
{
    if (U_Nota_Entrada_DE_PARA_Produtos::F_Nota_Entrada_DE_PARA_Produtos == this)
        U_Nota_Entrada_DE_PARA_Produtos::F_Nota_Entrada_DE_PARA_Produtos = nullptr;
}

// Common guard of the signal handlers. Abort ends the step silently, because whoever raised it has
// nothing more to tell; Error is shown with its message. Other exception types pass through.
void TF_Nota_Entrada_DE_PARA_Produtos::executa(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Abort&) {
    } catch (const Error& e) {
        ui::dialogs().error(e.message());
    }
}

// Must come before an engine call that depends on the caller's fields or on what is typed, since
// the engine keeps its own copies and does not see later changes to the form.
void TF_Nota_Entrada_DE_PARA_Produtos::contextoParaMotor()
{
    ContextoImportacao& c = motor_.contexto;
    c.CodigoEmpresa = CodigoEmpresa;
    c.nChaveAcesso = nChaveAcesso;
    c.nEspecie = nEspecie;
    c.CNPJEmitente = CNPJEmitente;
    c.CNPJDestinatario = CNPJDestinatario;
    leTela();
}

// Only the two CNPJs return to the public fields; company, access key and kind travel one way,
// from the form to the engine.
void TF_Nota_Entrada_DE_PARA_Produtos::contextoDoMotor()
{
    CNPJEmitente = motor_.contexto.CNPJEmitente;
    CNPJDestinatario = motor_.contexto.CNPJDestinatario;
    aplicaTela();
}

void TF_Nota_Entrada_DE_PARA_Produtos::leTela()
{
    motor_.tela.dataEntrada = dataDoEditPrimeira(*ui_->edt_Data);
    motor_.tela.dataEmissao = dataDoEditPrimeira(*ui_->edt_DataEmi);
    motor_.tela.categoriaEntrada = ui_->edt_CategoriaEntrada->text();
    motor_.itens().Memo_OrdemCompra = ui_->Memo_OrdemCompra->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty text yields one empty string, not an empty list. Without this step an
    // empty memo would count as one order with no number.
    if (motor_.itens().Memo_OrdemCompra == QStringList{QString()})
        motor_.itens().Memo_OrdemCompra.clear();
}

// Writes the engine's screen state to the widgets. edt_Data is left out: leTela reads the entry
// date, but nothing here writes it back.
void TF_Nota_Entrada_DE_PARA_Produtos::aplicaTela()
{
    // While this flag is up, an editingFinished set off by these updates does not run the
    // category's exit, which would call the engine again in the middle of the refresh.
    aplicando_ = true;
    const TelaImportacao& t = motor_.tela;
    Ui::TF_Nota_Entrada_DE_PARA_Produtos& u = *ui_;
    if (u.edt_CategoriaEntrada->text() != t.categoriaEntrada)
        u.edt_CategoriaEntrada->setText(t.categoriaEntrada);
    mostraDataPrimeira(*u.edt_DataEmi, t.dataEmissao);
    u.edt_DataEmi->setEnabled(t.dataEmissaoHabilitada);
    u.L_Documento->setText(t.documento);
    u.L_Remetente->setText(t.remetente);
    u.L_Valor->setText(t.valorExibido());
    u.lblCategoria->setText(t.lblCategoria);
    u.btnPreview->setVisible(t.btnPreviewVisivel);
    u.grpDocReferenciados->setVisible(t.grpDocReferenciadosVisivel);
    u.pTituloPagar->setVisible(t.pTituloPagarVisivel);
    u.pgcItens->setFixedHeight(t.alturaGradeItens);
    const QString memo = motor_.itens().Memo_OrdemCompra.join(QLatin1Char('\n'));
    // Written only when different, because setPlainText resets the cursor and the undo history
    // even for the same text.
    if (u.Memo_OrdemCompra->toPlainText() != memo)
        u.Memo_OrdemCompra->setPlainText(memo);
    aplicando_ = false;
}

void TF_Nota_Entrada_DE_PARA_Produtos::setXml(const QString& texto) { motor_.xml = texto; }
void TF_Nota_Entrada_DE_PARA_Produtos::setDataEmissao(const QDate& data) { mostraDataPrimeira(*ui_->edt_DataEmi, data); }
void TF_Nota_Entrada_DE_PARA_Produtos::setDataEntrada(const QDate& data) { mostraDataPrimeira(*ui_->edt_Data, data); }

// Sets the text without running the category's exit rules. The engine learns the value at the next
// leTela.
void TF_Nota_Entrada_DE_PARA_Produtos::setCategoriaEntrada(const QString& codigo)
{
    aplicando_ = true;
    ui_->edt_CategoriaEntrada->setText(codigo);
    aplicando_ = false;
}

void TF_Nota_Entrada_DE_PARA_Produtos::ExecutaWS()
{
    contextoParaMotor();
    motor_.ExecutaWS(nEspecie);
    contextoDoMotor();
    // Cleared on each call, so a payer read from an earlier CT-e does not remain when the next
    // document is an NF-e or none was bound.
    CNPJEmitenteCTe.clear();
    CNPJTipoCTe.clear();
    if (motor_.documento() && motor_.documento()->cte) {
        const TomadorCTe tomador = lerTomadorCTe(*motor_.documento());
        CNPJEmitenteCTe = tomador.cnpj;
        CNPJTipoCTe = tomador.tipo;
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos::FormCreate(QObject* Sender)
{
    TF_DetailGrid5::FormCreate(Sender);
    motor_.FormCreate();
}

void TF_Nota_Entrada_DE_PARA_Produtos::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    contextoParaMotor();
    // A false result ends the showing here, leaving the tabs and the focus untouched. The kind is
    // read only below, because the loading sets it.
    if (!carregaTelaImportacao(*this, [this] { motor_.CarregaDadosNotaFiscal(); }, [this] { contextoDoMotor(); }))
        return;
    // The orders and their items go with an NF-e.
    const bool nfe = U_Nota_Entrada_DE_PARA_Produtos::vTipoDocumentoXML == QLatin1String("NFe");
    ui_->grpOrdemCompra->setVisible(nfe);
    ui_->pgcItens->setTabVisible(ui_->pgcItens->indexOf(ui_->tabItensCompra), nfe);
    ui_->pgcItens->setCurrentWidget(ui_->tabItensNota);
    // A disabled widget cannot take the focus, so when the engine has locked the issue date the
    // cursor starts at the entry date.
    if (ui_->edt_DataEmi->isEnabled())
        ui_->edt_DataEmi->setFocus();
    else
        ui_->edt_Data->setFocus();
}

void TF_Nota_Entrada_DE_PARA_Produtos::FormDestroy(QObject* Sender)
{
    TF_DetailGrid5::FormDestroy(Sender);
    U_Nota_Entrada_DE_PARA_Produtos::F_Nota_Entrada_DE_PARA_Produtos = nullptr;
}

// Runs the engine's category check on the current screen. The state is copied back on both paths,
// so whatever the check changed before refusing is still shown.
void TF_Nota_Entrada_DE_PARA_Produtos::edt_CategoriaEntradaExit(QObject*)
{
    contextoParaMotor();
    try {
        motor_.categoria().edt_CategoriaEntradaExit();
    } catch (...) {
        // The focus is asked for before rethrowing, thus before executa opens the message box. The
        // box then takes it away again, which is why saindoCategoria_ guards the signal.
        if (motor_.tela.focoCategoria)
            ui_->edt_CategoriaEntrada->setFocus();
        contextoDoMotor();
        throw;
    }
    contextoDoMotor();
}

void TF_Nota_Entrada_DE_PARA_Produtos::B_GravaClick(QObject*)
{
    contextoParaMotor();
    GravacaoImportacao& g = motor_.gravacao();
    // Runs after success and after failure alike. A save that raises after the note was recorded
    // must still disable the button, or a second click could save the note again.
    auto aplica = [&] {
        if (g.notaGravada)
            B_Grava->setEnabled(false);
        // The engine names the control by its object name, since it holds no widgets. The name is
        // kept in focoGravacao_ and then cleared, so that the next save does not reuse it.
        if (!g.controleFocado.isEmpty()) {
            if (QWidget* w = findChild<QWidget*>(g.controleFocado))
                w->setFocus();
            focoGravacao_ = g.controleFocado;
            g.controleFocado.clear();
        }
    };
    try {
        GravacaoPrimeiraGeracao(motor_).grava();
    } catch (...) {
        aplica();
        throw;
    }
    aplica();
}

void TF_Nota_Entrada_DE_PARA_Produtos::B_OrdemCompraClick(QObject*)
{
    // Also brings the memo's typed lines into the engine's list; the chosen order is appended to
    // that list, and aplicaTela then rewrites the memo from it.
    contextoParaMotor();
    RegrasItensImportacao& r = motor_.itens();
    const QString ordem = r.abrePesquisa(r.pedidoPesquisaOrdens());
    // An empty text means that no order was chosen, and nothing changes.
    if (ordem.isEmpty())
        return;
    r.Memo_OrdemCompra << ordem;
    aplicaTela();
    // Only the focused item's warehouse and direct application.
    db::Query& itens = motor_.tabelas.RxMemoryData;
    if (!itens.isEmpty())
        r.rxmDataProdutoChange();
    atualizaItensCompra();
}

void TF_Nota_Entrada_DE_PARA_Produtos::B_LimpaOCClick(QObject*)
{
    ui_->Memo_OrdemCompra->clear();
    // The list is cleared along with the widget because atualizaItensCompra reads the engine's
    // list, not the memo. With no orders left, the item grid becomes empty.
    motor_.itens().Memo_OrdemCompra.clear();
    atualizaItensCompra();
}

// Rebuilds the key 0 list and runs the query again, in that order, because the query reads the
// list when it opens. Blank lines are skipped and the others trimmed, so " 2024/15 " still matches
// "2024/15". The key must stay the same as in the query's C.CHAVE = 0.
void TF_Nota_Entrada_DE_PARA_Produtos::atualizaItensCompra()
{
    core::limpaClausulaIn(0);
    for (const QString& linha : motor_.itens().Memo_OrdemCompra)
        if (!linha.trimmed().isEmpty())
            core::insereClausulaIn(0, linha.trimmed());
    qryItensCompra_.close();
    qryItensCompra_.open();
    qryItensCompraAfterOpen();
}

// Called by hand after each opening, as the formats are set on the fields of the opened query.
void TF_Nota_Entrada_DE_PARA_Produtos::qryItensCompraAfterOpen()
{
    qryItensCompra_.fieldByName(QStringLiteral("QUANTIDADE")).displayFormat = QStringLiteral(",0.00");
    for (const char* c : {"VALOR_UNITARIO", "VALOR_TOTAL"})
        qryItensCompra_.fieldByName(QLatin1String(c)).displayFormat = QStringLiteral("###,###,##0.00");
}

void TF_Nota_Entrada_DE_PARA_Produtos::botaoPesquisaItens(const QString& campo)
{
    contextoParaMotor();
    motor_.itens().botaoPesquisa(campo);
}

// Answers false for keys other than F3, before touching the engine, so that the grid handles them
// itself.
bool TF_Nota_Entrada_DE_PARA_Produtos::teclaItens(const QString& campo, int tecla)
{
    if (tecla != Qt::Key_F3)
        return false;
    contextoParaMotor();
    return motor_.itens().teclaF3(campo);
}

// Guards itself with executa, so its connection needs no wrapper. Only the screen is read
// beforehand, not the caller's fields.
void TF_Nota_Entrada_DE_PARA_Produtos::sbInserirTituloClick(QObject*)
{
    executa([this] {
        leTela();
        motor_.titulos().sbInserirTituloClick();
    });
}

void TF_Nota_Entrada_DE_PARA_Produtos::sbExcluirTituloClick(QObject*)
{
    executa([this] { motor_.titulos().sbExcluirTituloClick(); });
}

// ensureCreated is called on the finished object because virtual calls made inside a constructor
// would not reach overrides of a further derived class. The caller owns the result, even when a
// parent is given.
std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos> criaImportacaoPrimeiraGeracao(QWidget* parent)
{
    auto form = std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos>(parent);
    form->ensureCreated();
    return form;
}

void registraImportacaoPrimeiraGeracao()
{
    framework::FormFactory<TF_Nota_Entrada_DE_PARA_Produtos>::set(criaImportacaoPrimeiraGeracao);
}

// Uses the form's own key and company, so no copy to the engine is needed first.
void TF_Nota_Entrada_DE_PARA_Produtos::btnPreviewClick(QObject* /*Sender*/)
{
    mostraDanfe(nChaveAcesso, servicoDanfeDaEmpresa(CodigoEmpresa));
}

// Passes only the company: the printout does not depend on the document loaded in the form.
void TF_Nota_Entrada_DE_PARA_Produtos::B_NovoClick(QObject* /*Sender*/) { imprimeDivergencias(CodigoEmpresa, this); }

} // namespace kavro::xmlimport
