/*
 * Runs the incoming invoice editor from creation to close. Creation makes the sub-dialogs and
 * publishes the editor's datasets and callbacks in the shared contextoEditorNota(), through which
 * the dialogs reach the invoice. Each show reopens the child datasets for the invoice in MainTable
 * and then derives captions, visible tabs and enabled controls from the configuration, the
 * category and the situation. The numbered steps of FormShow build on one another, so their order
 * matters. Close may be refused by two questions; otherwise it closes the datasets and brings the
 * list back to the same invoice.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "dbpackages/KAVRO_NFE.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Documentos_Novo.h"
#include "inbound/itens/GravacaoItemEntrada.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/editor/ISubDialogosNota.h"
#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/nota/ExibicaoNotaDetalhe.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"

#include "ui_U_Nota_Entrada_Detalhe_Novo.h"

#include <algorithm>

#include <QAction>
#include <QLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace kavro::inbound {

// The destructor clears this pointer only while it still names the form being destroyed, so the
// pointer to another editor is left alone.
TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo = nullptr;

// The nine sub-dialogs the editor makes once and frees with itself.
struct TF_Nota_Entrada_Detalhe_Novo::SubDialogos {
    // These members own the dialogs, while the F_ globals filled by criaSubDialogoNota merely
    // point at them. Release goes through liberaSubDialogoNota so that no global is left pointing
    // at a destroyed dialog; item and documentosAntigo have no global set here and are simply
    // reset.
    std::unique_ptr<INota_Entrada_Frete_Novo> frete;
    std::unique_ptr<INota_Entrada_Detalhe_Ordem_Novo> ordem;
    std::unique_ptr<INota_Entrada_Detalhe_Item_Novo> item;
    std::unique_ptr<INota_Entrada_Detalhe_Outra_Tributacao_Novo> outraTributacao;
    std::unique_ptr<IConsulta_Divergencia_Detalhe_Novo> divergencia;
    std::unique_ptr<INota_Entrada_Detalhe_Custo_Novo> custo;
    std::unique_ptr<INota_Entrada_Detalhe_Historico_Equipamento_Novo> historicoEquipamento;
    std::unique_ptr<INota_Entrada_Detalhe_Tributacao_Novo> tributacao;
    std::unique_ptr<INota_Entrada_Detalhe_Anexos_Novo> anexos;
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Documentos_Novo> documentosAntigo;
};

namespace {

// A control the focus can reach: on screen and enabled.
bool podeFocarNota(const QWidget* w)
{
    // isVisible also asks that every ancestor is shown, so a control on a tab page that is not the
    // current one is refused even if it was never hidden itself.
    return w && w->isVisible() && w->isEnabled();
}

// Enabled with the window colour, or disabled with the menu colour.
void coloreHabilitaNota(QWidget* w, bool habilita)
{
    if (!w)
        return;
    // The style sheet is replaced as a whole: disabling overwrites any sheet the control had, and
    // enabling clears it rather than bringing an earlier one back.
    w->setEnabled(habilita);
    w->setStyleSheet(habilita ? QString()
                              : QStringLiteral("background-color: %1;").arg(corDaTela(QStringLiteral("clMenu")).name()));
}

void abaVisivelNota(QTabWidget* paginas, QWidget* aba, bool visivel)
{
    // indexOf gives -1 for a page that is not in this tab widget; the call then does nothing, and
    // abaEstaVisivelNota answers false for such a page.
    const int i = paginas->indexOf(aba);
    if (i >= 0)
        paginas->setTabVisible(i, visivel);
}

bool abaEstaVisivelNota(const QTabWidget* paginas, QWidget* aba)
{
    const int i = paginas->indexOf(aba);
    return i >= 0 && paginas->isTabVisible(i);
}

void formataCampoNota(db::Query& q, const char* campo, const char* formato)
{
    // The format belongs to the dataset's field, not to a control, so whatever displays the field
    // follows it. A column the query does not have is skipped without an error, as in the two
    // helpers below.
    if (db::Field* f = q.findField(QString::fromLatin1(campo)))
        f->displayFormat = QString::fromLatin1(formato);
}

void legendaCampoNota(db::Query& q, const char* campo, const QString& legenda)
{
    if (db::Field* f = q.findField(QString::fromLatin1(campo)))
        f->displayLabel = legenda;
}

void campoVisivelNota(db::Query& q, const char* campo, bool visivel)
{
    if (db::Field* f = q.findField(QString::fromLatin1(campo)))
        f->visible = visivel;
}

void reabreNota(db::Query& q, const char* parametro, const QVariant& valor)
{
    // The query is closed before the parameter changes so that open() runs it again with the new
    // value. A name the query does not know is ignored, and the query then just reopens; the
    // look-up lists without a parameter use it that way.
    q.close();
    if (db::Param* p = q.findParam(QString::fromLatin1(parametro)))
        p->setValue(valor);
    q.open();
}

void defineParametroNota(db::Query& q, const char* parametro, const QVariant& valor)
{
    if (db::Param* p = q.findParam(QString::fromLatin1(parametro)))
        p->setValue(valor);
}

double numeroNota(const QVariant& v)
{
    // Null becomes 0, so callers cannot tell an empty code from a code 0. The old and new values
    // kept by FormShow rely on this to compare as plain numbers.
    return v.isNull() ? 0.0 : db::convert::toFloat(v);
}

int inteiroNota(const QVariant& v)
{
    return v.isNull() ? 0 : int(db::convert::toLargeInt(v));
}

template <class I>
std::unique_ptr<I> criaSubDialogoNota(I*& global)
{
    // a factory the installation did not fill leaves its dialog out (its first use says so)
    std::unique_ptr<I> dialogo = framework::FormFactory<I>::isSet() ? framework::FormFactory<I>::create(nullptr) : nullptr;
    // The global is written in both cases: with no factory set it becomes null, so a pointer from
    // an earlier editor does not linger.
    global = dialogo.get();
    return dialogo;
}

template <class I>
void liberaSubDialogoNota(std::unique_ptr<I>& dialogo, I*& global)
{
    // The global is cleared before the dialog is destroyed, and only if it still points at this
    // one; a dialog published later by another editor stays reachable.
    if (global == dialogo.get())
        global = nullptr;
    dialogo.reset();
}

} // namespace

TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(QWidget* parent)
    : TF_DetailGrid2(parent), DatasetsNotaDetalhe(this), ui_(std::make_unique<Ui::TF_Nota_Entrada_Detalhe_Novo>())
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
    setWindowTitle(QStringLiteral("Detalhes Nota Entrada"));
    ui_->setupUi(clientArea());
    // The header's controls are taken from the generated form into members here. The freight
    // letter's controls bound at the end of the constructor are not among them, so the monta steps
    // must have run before that loop dereferences them.
    DBEdit5 = ui_->DBEdit5;
    b_empresa = ui_->b_empresa;
    DBTextEmpresa = ui_->DBTextEmpresa;
    DBDateEdit1 = ui_->DBDateEdit1;
    dbDataEmissao = ui_->dbDataEmissao;
    Label1 = ui_->Label1;
    DBEdit1 = ui_->DBEdit1;
    DBEdtCNPJPessoa = ui_->DBEdtCNPJPessoa;
    DBText1 = ui_->DBText1;
    b_fornecedor = ui_->b_fornecedor;
    DBEdit28 = ui_->DBEdit28;
    b_categoria = ui_->b_categoria;
    DBTextCategoria = ui_->DBTextCategoria;
    DBEdtModeloDocumento = ui_->DBEdtModeloDocumento;
    DBEdit2 = ui_->DBEdit2;
    DBEdit3 = ui_->DBEdit3;
    DBEditNotaEntrada = ui_->DBEditNotaEntrada;
    DBEdit_ChaveAcessoNFe = ui_->DBEdit_ChaveAcessoNFe;
    imgChaveValidaSefaz = ui_->imgChaveValidaSefaz;
    DBEditValorTotal = ui_->DBEditValorTotal;
    DBTextSituacao = ui_->DBTextSituacao;
    // the situation by the caption of its letter, as the workspace's list shows it
    DBTextSituacao->textoDoCampo = [](const db::Field& descricao) {
        const db::Query& nota = descricao.dataSet();
        const db::Field* letra = nota.findField(QStringLiteral("SITUACAO"));
        const db::Field* baixa = nota.findField(QStringLiteral("DATA_BAIXA_DIVERGENCIA"));
        // The checks run in order of precedence. Without a situation letter the field's own text
        // is shown; a filled DATA_BAIXA_DIVERGENCIA then wins over whatever the letter is and
        // shows FECHADA; only after that is the letter turned into its caption.
        if (!letra || letra->isNull())
            return descricao.displayText();
        if (baixa && !baixa->isNull())
            return QStringLiteral("FECHADA");
        return db::convert::toString(dbpackages::KAVRO_NFE::DESCRICAO_SITUACAO(letra->value(), QStringLiteral("NE")));
    };
    DBTextSenha = ui_->DBTextSenha;
    DBMemoObservacoes = ui_->DBMemoObservacoes;
    PageControl1 = ui_->PageControl1;
    TabSheetItens = ui_->TabSheetItens;
    imgChaveValidaSefaz->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
    imgChaveValidaSefaz->setVisible(false);
    montaControles();
    montaDatasets();
    montaVinculos();

    montaCabecalho();
    const std::pair<framework::TDBText*, const char*> cartaFrete[] = {
        {DBTextChaveCte, "CHAVE_ACESSO_CTE"},           {DBTextNumeroCte, "NUMERO_CTE"},
        {DBTextValorCte, "VALOR_CTE"},                  {DBTextChaveCartaFrete, "SEQUENCIAL_CARTA_FRETE"},
        {DBTextNumeroCartaFrete, "NUMERO_CARTA_FRETE"}, {DBTextValorCartaFrete, "VALOR_CARTA_FRETE"},
        {DBTextEmpresaCartaFrete, "RAZAO_SOCIAL_EMPRESA"},
    };
    for (const auto& [controle, campo] : cartaFrete) {
        controle->setDataSource(&DS_CartaFrete);
        controle->setDataField(QString::fromLatin1(campo));
    }
    // as large as its content asks; the first show fits it to the screen
    resize(sizeHint());
}

TF_Nota_Entrada_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Novo()
{
    // Covers an editor destroyed without FormDestroy having run. When it has run, subDialogos_ is
    // already null and the call returns at once.
    liberaSubDialogos();
    if (F_Nota_Entrada_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Novo = nullptr;
}

TF_Nota_Entrada_Novo* TF_Nota_Entrada_Detalhe_Novo::formNotaEntrada() const
{
    // Null when the editor's parent is not the workspace form, so callers test the result before
    // reading its configuration or title number.
    return qobject_cast<TF_Nota_Entrada_Novo*>(parentWidget());
}

// Null before criaSubDialogos, after liberaSubDialogos, and also when no factory was set for the
// item dialog; callers must test it each time.
INota_Entrada_Detalhe_Item_Novo* TF_Nota_Entrada_Detalhe_Novo::itemNota() const { return subDialogos_ ? subDialogos_->item.get() : nullptr; }

// ---- creation ----

void TF_Nota_Entrada_Detalhe_Novo::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    FirstTabField = DBEdit5;
    LblResultadoSefaz->setText(QString());
    criaSubDialogos();
    tamanho_form = 0;
    codigo_fornecedor_pesquisa_lupa = 0;
}

void TF_Nota_Entrada_Detalhe_Novo::criaSubDialogos()
{
    // A second call keeps the existing dialogs and the context as they are.
    if (subDialogos_)
        return;
    subDialogos_ = std::make_unique<SubDialogos>();
    SubDialogos& s = *subDialogos_;
    s.frete = criaSubDialogoNota(F_Nota_Entrada_Frete_Novo);
    s.ordem = criaSubDialogoNota(F_Nota_Entrada_Detalhe_Ordem_Novo);
    // The item dialog does not go through criaSubDialogoNota: no global is set, and it receives a
    // pointer back to this editor instead. That pointer is valid only while the editor lives,
    // which holds because the editor owns the dialog and releases it first.
    if (framework::FormFactory<INota_Entrada_Detalhe_Item_Novo>::isSet()) {
        s.item = framework::FormFactory<INota_Entrada_Detalhe_Item_Novo>::create(nullptr);
        s.item->editorItens = this;
    }
    s.outraTributacao = criaSubDialogoNota(F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo);
    s.divergencia = criaSubDialogoNota(F_Consulta_Divergencia_Detalhe_Novo);
    s.custo = criaSubDialogoNota(F_Nota_Entrada_Detalhe_Custo_Novo);
    s.historicoEquipamento = criaSubDialogoNota(F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo);
    s.tributacao = criaSubDialogoNota(F_Nota_Entrada_Detalhe_Tributacao_Novo);
    s.anexos = criaSubDialogoNota(F_Nota_Entrada_Detalhe_Anexos_Novo);
    s.documentosAntigo = std::make_unique<TF_Nota_Entrada_Detalhe_Documentos_Novo>();

    // Publishes the editor to its dialogs. The pointers address members and the lambdas capture
    // this, so none may outlive the editor: each entry set here needs its counterpart in
    // liberaSubDialogos. The lambdas read their value when called, so a dialog sees the current
    // flag or field and not the one in force at creation.
    ContextoEditorNota& contexto = contextoEditorNota();
    contexto.Q_Item_Entrada = &Q_Item_Entrada;
    contexto.Q_Titulo_Pagar = &Q_Titulo_Pagar;
    contexto.cfopSelecionado = [this] { return db::convert::toFloat(Edit1->currentText()); };
    contexto.habilitaDescontoNota = [this](bool habilita) { coloreHabilitaNota(DBEdit8, habilita); };
    contexto.Observacao_Imposto = [this](double cfop, int tipoImposto, int tipoTributacao, double empresa) {
        return Observacao_Imposto(cfop, tipoImposto, tipoTributacao, empresa);
    };
    contexto.GERAR_ITEM_ENTRADA = [this] { return int(GERAR_ITEM_ENTRADA); };
    contexto.itensVisiveis = [this] { return PageControl1 && PageControl1->isTabVisible(PageControl1->indexOf(TabSheetItens)); };
    contexto.DBEdit8Exit = [this] { DBEdit8Exit(DBEdit8); };
    contexto.DBEdit9Exit = [this] { DBEdit9Exit(DBEdit9); };
    contexto.reabreItens = [this](double sequencialNota) {
        Q_Item_Entrada.close();
        Q_Item_Entrada.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
        Q_Item_Entrada.open();
    };
    contexto.Estoque = [this] { return Estoque; };
    contexto.solicita_boletim_ocorrencia = [this] { return solicita_boletim_ocorrencia; };
    contexto.vInformarQtdeAuxMovEstoque = [this] { return vInformarQtdeAuxMovEstoque; };
    contexto.vRealizaApontamentoRetornoNotaRemessa = [this] { return vRealizaApontamentoRetornoNotaRemessa; };
    contexto.FsolicitarBoletimOcorrencia = [this] { return FsolicitarBoletimOcorrencia; };
    contexto.Q_Ordem_Compra_Entregue = &Q_Ordem_Compra_Entregue;
    contexto.Q_ItensOrdemCompra = &Q_ItensOrdemCompra;
    contexto.Q_BO = &Q_BO;
    contexto.Q_ItemPedidoBO = &Q_ItemPedidoBO;
    contexto.Q_Total_Custo = &Q_Total_Custo;
    // Null without a workspace parent. ligaDataSource sets it again when the invoice is bound, in
    // case the parent has become available by then.
    contexto.Q_ConfigKavro = formNotaEntrada() ? &formNotaEntrada()->Q_ConfigKavro : nullptr;
    contexto.descontoNotaHabilitado = [this] { return DBEdit8->isEnabled(); };
    contexto.descontoNota = [this] { return MainTable ? db::convert::toFloat(valorNota(QStringLiteral("DESCONTOS"))) : 0.0; };
    // the item's save on the item editor's row, with what the item editor shows now
    const auto gravacao = [this] {
        // A save object is built anew for each call, so it works with the item editor's state at
        // that moment; without an item editor it gets a default context. MainTable is dereferenced
        // here, which is why the three callers below test it first.
        return GravacaoItemEntrada(Q_Item_Entrada, *MainTable, *this, itemNota() ? itemNota()->contextoGravacao() : ContextoGravacaoItem());
    };
    contexto.ValidaAlmoxarifado = [this, gravacao](double almoxarifado, double empresa, double material) {
        // Without an invoice table the save object is not built: this call returns a null string,
        // Verifica_RateioItem returns true and BeforePostItemEntrada returns no refusal.
        return MainTable ? gravacao().ValidaAlmoxarifado(almoxarifado, empresa, material) : QString();
    };
    contexto.Verifica_RateioItem = [this, gravacao] { return !MainTable || gravacao().Verifica_RateioItem(); };
    contexto.BeforePostItemEntrada = [this, gravacao]() -> std::optional<RecusaItem> {
        if (!MainTable)
            return std::nullopt;
        return gravacao().confereAntesDeGravar();
    };
    contexto.notaReferenciada = [this] {
        // A closed query or a missing VERIFICA column counts as 0, the same answer as a stored 0.
        const db::Field* f = Q_VerificaNotasReferenciadas.active() ? Q_VerificaNotasReferenciadas.findField(QStringLiteral("VERIFICA")) : nullptr;
        return f ? f->asFloat() : 0.0;
    };
    contexto.documentosRelacionadosComLinhas = [this] {
        // A hidden tab answers false even if the query still holds rows. The active test comes
        // before isEmpty so that a closed query is not asked for its rows.
        return abaEstaVisivelNota(PageControl1, tsDocumentosRelacionados) && q_DocumentosRelacionados.active()
               && !q_DocumentosRelacionados.isEmpty();
    };
}

void TF_Nota_Entrada_Detalhe_Novo::FormDestroy(QObject* Sender)
{
    TF_DetailGrid2::FormDestroy(Sender);
    liberaSubDialogos();
}

void TF_Nota_Entrada_Detalhe_Novo::liberaSubDialogos()
{
    if (!subDialogos_)
        return;
    SubDialogos& s = *subDialogos_;
    liberaSubDialogoNota(s.frete, F_Nota_Entrada_Frete_Novo);
    liberaSubDialogoNota(s.ordem, F_Nota_Entrada_Detalhe_Ordem_Novo);
    s.item.reset();
    liberaSubDialogoNota(s.outraTributacao, F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo);
    liberaSubDialogoNota(s.divergencia, F_Consulta_Divergencia_Detalhe_Novo);
    liberaSubDialogoNota(s.custo, F_Nota_Entrada_Detalhe_Custo_Novo);
    liberaSubDialogoNota(s.historicoEquipamento, F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo);
    liberaSubDialogoNota(s.tributacao, F_Nota_Entrada_Detalhe_Tributacao_Novo);
    liberaSubDialogoNota(s.anexos, F_Nota_Entrada_Detalhe_Anexos_Novo);
    s.documentosAntigo.reset();
    subDialogos_.reset();
    ContextoEditorNota& contexto = contextoEditorNota();
    // The context is shared, so it is emptied only if it still belongs to this editor.
    // criaSubDialogos sets all these entries together with Q_Item_Entrada, which makes that one
    // pointer a sufficient mark of ownership: if another editor has published itself since, its
    // entries stay. An entry added there and forgotten here would keep a lambda with a dangling
    // this.
    if (contexto.Q_Item_Entrada == &Q_Item_Entrada) {
        contexto.Q_Nota_Entrada = nullptr;
        contexto.Q_Item_Entrada = nullptr;
        contexto.Q_Titulo_Pagar = nullptr;
        contexto.cfopSelecionado = {};
        contexto.habilitaDescontoNota = {};
        contexto.Observacao_Imposto = {};
        contexto.GERAR_ITEM_ENTRADA = {};
        contexto.itensVisiveis = {};
        contexto.DBEdit8Exit = {};
        contexto.DBEdit9Exit = {};
        contexto.reabreItens = {};
        contexto.Estoque = {};
        contexto.solicita_boletim_ocorrencia = {};
        contexto.vInformarQtdeAuxMovEstoque = {};
        contexto.vRealizaApontamentoRetornoNotaRemessa = {};
        contexto.FsolicitarBoletimOcorrencia = {};
        contexto.Q_Ordem_Compra_Entregue = nullptr;
        contexto.Q_ItensOrdemCompra = nullptr;
        contexto.Q_BO = nullptr;
        contexto.Q_ItemPedidoBO = nullptr;
        contexto.Q_Total_Custo = nullptr;
        contexto.Q_ConfigKavro = nullptr;
        contexto.descontoNotaHabilitado = {};
        contexto.descontoNota = {};
        contexto.ValidaAlmoxarifado = {};
        contexto.Verifica_RateioItem = {};
        contexto.BeforePostItemEntrada = {};
        contexto.notaReferenciada = {};
        contexto.documentosRelacionadosComLinhas = {};
    }
}

// ---- binding ----

void TF_Nota_Entrada_Detalhe_Novo::ligaDataSource(db::DataSource* ds)
{
    // Pairs each control with its invoice column. The supplier or customer controls are missing on
    // purpose: their column depends on the kind of invoice and is set by
    // HabilitaFornecedorOuCliente.
    const std::pair<framework::DataAware*, const char*> campos[] = {
        {DBEdit5, "CODIGO_EMPRESA"},
        {DBTextEmpresa, "RAZAO_SOCIAL_EMPRESA"},
        {DBDateEdit1, "DATA_ENTRADA"},
        {dbDataEmissao, "DATA_EMISSAO"},
        {DBEdit28, "SEQUENCIAL_CATEGORIA_ENTRADA"},
        {DBTextCategoria, "NOME_CATEGORIA"},
        {DBEdtModeloDocumento, "CODIGO_MODELO_DOCUMENTO"},
        {DBEdit2, "ESPECIE"},
        {DBEdit3, "SERIE"},
        {DBEditNotaEntrada, "NOTA_ENTRADA"},
        {DBEdit25, "DOCUMENTO"},
        {DBEdit30, "NUMERO_COMPLEMENTO"},
        {dbNFOrigem, "NOTA_COMPLEMENTO"},
        {dbSerieOrigem, "SERIE_COMPLEMENTO"},
        {DBEdit16, "ID_RECEPCAO_PRODUTO"},
        {cbUFDestino, "UF_DESTINO"},
        {cxDB_RegraFinanceira, "REGRA_FINANCEIRA_DEVOLUCAO"},
        {DBEdit31, "CODIGO_INDICE"},
        {DBEdit32, "ID_PROPRIEDADE_RURAL"},
        {DBEdit_ChaveAcessoNFe, "CHAVE_ACESSO_NFE"},
        {DBEdit11, "CODIGO_FUNCIONARIO"},
        {DBEdit23, "CODIGO_EMPENHO"},
        {DBEdit24, "CODIGO_OBJETO_CUSTO"},
        {DBEditPesoBruto, "PESO_BRUTO"},
        {DBEditPesoLiquido, "PESO_LIQUIDO"},
        {DBEdit7, "TOTAL_PRODUTOS"},
        {DBEdit6, "FRETE"},
        {DBEdit27, "VALOR_IPI"},
        {DBEdit29, "VALOR_SERVICO"},
        {DBEdit8, "DESCONTOS"},
        {DBEdit9, "DESPESAS_ACESSORIAS"},
        {DBEdit26, "SUBSTITUICAO_ICMS"},
        {DBEditValorTotal, "VALOR_TOTAL"},
        {DBTextSituacao, "DESCRICAO_SITUACAO"},
        {DBTextSenha, "SENHA"},
        {DBMemoObservacoes, "OBSERVACOES"},
        {DBMemoInformacoesFisco, "INFORMACOES_ADICIONAIS_FISCO"},
    };
    for (const auto& [controle, campo] : campos) {
        controle->setDataSource(ds);
        controle->setDataField(QString::fromLatin1(campo));
    }
    // These three get only the data source here. The call with 0 below gives them the supplier's
    // columns as the starting state.
    DBEdit1->setDataSource(ds);
    DBEdtCNPJPessoa->setDataSource(ds);
    DBText1->setDataSource(ds);
    ligaDataSourceCabecalho(ds);
    HabilitaFornecedorOuCliente(0);
    ligaDataSourceFinanceiro(ds);
    if (subDialogos_) {
        // The context follows the bound invoice, and a null data source clears it. This happens
        // only once the sub-dialogs exist, so criaSubDialogos has to run before the binding for
        // the dialogs to find their invoice.
        contextoEditorNota().Q_Nota_Entrada = ds ? ds->dataSet() : nullptr;
        if (formNotaEntrada())
            contextoEditorNota().Q_ConfigKavro = &formNotaEntrada()->Q_ConfigKavro;
    }
}

void TF_Nota_Entrada_Detalhe_Novo::HabilitaFornecedorOuCliente(int Devolucao)
{
    // Only the value 1 means customer; any other value gives the supplier. Caption, code, tax
    // number and name change together, so the header does not mix the two parties.
    const bool cliente = Devolucao == 1;
    Label1->setText(cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    DBEdit1->setDataField(cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"));
    DBEdtCNPJPessoa->setDataField(cliente ? QStringLiteral("CGC_CLIENTE") : QStringLiteral("CGC_FORNECEDOR"));
    DBText1->setDataField(cliente ? QStringLiteral("RAZAO_SOCIAL_CLIENTE") : QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
}

// ---- reading ----

QVariant TF_Nota_Entrada_Detalhe_Novo::valorNota(const QString& campo) const
{
    // Missing table, closed table and unknown column all give a null QVariant. numeroNota and
    // inteiroNota turn that into 0 and toString into an empty text, so FormShow needs no test of
    // its own for each column.
    if (!MainTable || !MainTable->active())
        return {};
    const db::Field* f = MainTable->findField(campo);
    return f ? f->value() : QVariant();
}

void TF_Nota_Entrada_Detalhe_Novo::leConfiguracao()
{
    // Each call replaces the previous query, so a show works with the configuration as it is at
    // that time. configuracao() answers null before this call and again after fechaDatasets.
    configuracao_ = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    configuracao_->sql() << QStringLiteral("SELECT /*PRG #1754*/ C.* FROM KAVRO.CONFIG_KAVRO C");
    configuracao_->open();
}

QVariant TF_Nota_Entrada_Detalhe_Novo::configuracao(const QString& coluna) const
{
    if (!configuracao_ || !configuracao_->active() || configuracao_->isEmpty())
        return {};
    const db::Field* f = configuracao_->findField(coluna);
    return f ? f->value() : QVariant();
}

void TF_Nota_Entrada_Detalhe_Novo::leChavesCategoria()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ OBRIGATORIO_ORDEM_COMPRA, SOLICITAR_BOLETIM_OCORRENCIA, VALIDA_COMISSAO,")
            << QStringLiteral("       VALIDA_COMISSAO_COMPRA, VALIDA_FECHAMENTO_FRETE_COMPRA, NOTA_COMPLEMENTO,")
            << QStringLiteral("       OBRIGATORIO_TITULO_PAGAR, EFD_REGISTROC100, EXIGE_ORDEM_ABASTECIMENTO,")
            << QStringLiteral("       NVL(CONTRATO_DESPESA, 0) CONTRATO_DESPESA,")
            << QStringLiteral("       NVL(REALIZAR_APONTAMENTO_RET_REM, 0) REALIZAR_APONTAMENTO_RET_REM")
            << QStringLiteral("  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA")
            << QStringLiteral(" WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA");
    // The category comes from the invoice's current value, not from a stored one, so this must be
    // called again whenever the category changes.
    q.paramByName(QStringLiteral("CATEGORIA")).setValue(valorNota(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")));
    q.open();
    // A category that is null or not found gives no row; each column then reads as null instead of
    // raising an error on an empty query.
    const auto coluna = [&](const char* nome) {
        return q.isEmpty() ? QVariant() : q.fieldByName(QString::fromLatin1(nome)).value();
    };
    const QVariant obrigaOrdem = coluna("OBRIGATORIO_ORDEM_COMPRA");
    // The default differs from the other flags: a missing value means that the purchase order is
    // required. An invoice without a category therefore ends with obriga_ordem_compra at 1,
    // contrato_despesa at 0 and valida_comissao at false.
    obriga_ordem_compra = obrigaOrdem.isNull() ? 1 : inteiroNota(obrigaOrdem);
    contrato_despesa = inteiroNota(coluna("CONTRATO_DESPESA"));
    valida_comissao = inteiroNota(coluna("VALIDA_COMISSAO")) == 1;
    valida_comissao_compra = inteiroNota(coluna("VALIDA_COMISSAO_COMPRA")) == 1;
    valida_fechamento_frete_compra = inteiroNota(coluna("VALIDA_FECHAMENTO_FRETE_COMPRA")) == 1;
    solicita_boletim_ocorrencia = inteiroNota(coluna("SOLICITAR_BOLETIM_OCORRENCIA"));
    exige_ordem_abastecimento = inteiroNota(coluna("EXIGE_ORDEM_ABASTECIMENTO"));
    utiliza_registroc100 = inteiroNota(coluna("EFD_REGISTROC100"));
    vObrigatorioTituloPagar = inteiroNota(coluna("OBRIGATORIO_TITULO_PAGAR"));
    vRealizaApontamentoRetornoNotaRemessa = inteiroNota(coluna("REALIZAR_APONTAMENTO_RET_REM"));
}

// ---- show ----

void TF_Nota_Entrada_Detalhe_Novo::FormShow(QObject* Sender)
{
    // what a check finds belongs to the invoice of this show only
    encontrouDivergencia = false;
    // nothing of the last invoice's close or reopen is posted for this one; installs OnCommit
    preparaGravacao();

    // 1
    V_Carrega_CPF_CNPJ = false;
    setWindowState(windowState() | Qt::WindowMaximized);
    v_credito_icms_ativo_permanente = 0;
    nao_gravou_detalhe = false;
    v_larguracoluna = 193;
    // The flags that depend on the category go back to 0, so that the last invoice's category does
    // not count before this one's is read; step 25 fills them for certain.
    utiliza_registroc100 = 0;
    vObrigatorioTituloPagar = 0;
    vRealizaApontamentoRetornoNotaRemessa = 0;
    FirstTabField = DBEdit1;
    vCGCFornecedorold = db::convert::toString(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
    // the lower header tabs as high as their pages ask (the transport page has four lines)
    pnlPageControl2->setMinimumHeight(95);
    pnlPageControl2->setMaximumHeight(QWIDGETSIZE_MAX);
    pnlPageControl2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // 2
    TF_DetailGrid2::FormShow(Sender);
    // Without an open invoice the show ends here, and V_Carrega_CPF_CNPJ keeps the false set at
    // step 1, because only step 44 turns it on.
    if (!MainTable || !MainTable->active())
        return;
    db::Query& nota = *MainTable;
    const bool notaNova = nota.state() == db::DatasetState::Insert;
    const QVariant chave = valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    const double sequencial = numeroNota(chave);
    const QVariant empresa = valorNota(QStringLiteral("CODIGO_EMPRESA"));
    const QVariant ehFrete = valorNota(QStringLiteral("EH_FRETE"));
    const QString situacao = valorNota(QStringLiteral("SITUACAO")).toString();

    // 3
    quebraPeso = 0;
    utilizaQuantidadeCaixa = 0;
    vNFE_Produtor_Rural = 0;
    vNF_Frete = 0;
    auxT = notaNova ? 0 : 1;
    v_codigo_cliente_old = numeroNota(valorNota(QStringLiteral("CODIGO_CLIENTE")));
    v_codigo_fornecedor_old = numeroNota(valorNota(QStringLiteral("CODIGO_FORNECEDOR")));
    // 4
    leConfiguracao();
    // A null setting reads as 0, and the value is narrowed to 8 bits, so it must lie between 0 and
    // 255.
    GERAR_ITEM_ENTRADA = std::uint8_t(inteiroNota(configuracao(QStringLiteral("GERAR_ITEM_ENTRADA"))));
    // 5
    reabreNota(Q_Parametros, "CODIGO_EMPRESA", empresa);
    // 6
    const std::vector<DatasetFilhoNota> filhos = datasetsFilhos();
    // The search result is dereferenced without a test, so each query passed to filho must be
    // listed in datasetsFilhos().
    const auto filho = [&](db::Query& q) -> const DatasetFilhoNota& {
        return *std::find_if(filhos.begin(), filhos.end(), [&](const DatasetFilhoNota& f) { return f.dataset == &q; });
    };
    reabreDatasetFilho(filho(Q_NotaEntradaAnexos), sequencial);
    reabreDatasetFilho(filho(Q_Ordem_Compra_Entregue), sequencial);
    reabreDatasetFilho(filho(Q_Titulo_Pagar), sequencial);
    {
        // vSelecao is up only while the items are being opened. The scope guard lowers it even if
        // the opening throws, so it cannot stay set for the rest of the session.
        vSelecao = true;
        db::ScopeExit limpaSelecao{[this] { vSelecao = false; }};
        reabreDatasetFilho(filho(Q_Item_Entrada), sequencial);
    }
    reabreDatasetFilho(filho(Q_Frete_Nota), sequencial);
    // The frete parameter has to be in place before the reopening, which is handed only the
    // invoice key. The same applies to the two parameters of Q_Outra_Tributacao in step 9.
    defineParametroNota(Q_Grid_Tributacao, "frete", ehFrete);
    reabreDatasetFilho(filho(Q_Grid_Tributacao), sequencial);
    reabreNota(qryTipoLigacao, "", {});
    reabreNota(qryGrupoTensao, "", {});
    // 7
    configuraAbaEnergia();
    // 8
    formataCampoNota(Q_Grid_Tributacao, "BASE_CALCULO", "#,###,###,##0.00");
    formataCampoNota(Q_Grid_Tributacao, "IMPOSTO_CREDITADO", "#,###,###,##0.00");
    formataCampoNota(Q_Grid_Tributacao, "ALIQUOTA", "#,###,###,##0.0000");
    // The CFOP box takes the code of the row the query stands on after opening. Step 14 then looks
    // at that text to decide whether the box's exit runs.
    if (!Q_Grid_Tributacao.isEmpty()) {
        if (db::Field* cfop = Q_Grid_Tributacao.findField(QStringLiteral("CODIGO_NATUREZA_OPERACAO")))
            Edit1->setEditText(cfop->asString());
    }
    // 9
    defineParametroNota(Q_Outra_Tributacao, "codigo_pais",
                        core::buscaCampo("kavro_fis.pais pais, kavro_fis.empresa empresa", "pais.codigo_pais", "empresa.codigo_empresa",
                                         "pais.id_pais = empresa.id_pais", empresa));
    defineParametroNota(Q_Outra_Tributacao, "frete", ehFrete);
    reabreDatasetFilho(filho(Q_Outra_Tributacao), sequencial);
    // 10
    reabreDatasetFilho(filho(Q_DistribuicaoCusto), sequencial);
    reabreDatasetFilho(filho(q_DocumentosRelacionados), sequencial);
    reabreNota(Q_TipoDocRelacionados, "", {});
    // 11
    if (!q_DocumentosRelacionados.isEmpty()) {
        dbcomboTipo->setEnabled(false);
        checkRateioManual->setEnabled(false);
    } else {
        // With no related documents yet, manual apportionment is offered only when the text of the
        // chosen type begins with NE.
        const bool entrada = dbcomboTipo->currentText().startsWith(QLatin1String("NE"));
        checkRateioManual->setVisible(entrada);
        checkRateioManual->setEnabled(entrada);
    }
    // Any value other than 0 shows the column, not just 1; null hides it.
    campoVisivelNota(q_DocumentosRelacionados, "RATEIO", inteiroNota(valorNota(QStringLiteral("RATEIO_MANUAL"))) != 0);
    if (situacao != QLatin1String("F") && situacao != QLatin1String("C"))
        framework::habilitaControles(tsDocumentosRelacionados, true);
    // 12
    {
        const db::Field* origem = Q_DistribuicaoCusto.isEmpty() ? nullptr : Q_DistribuicaoCusto.findField(QStringLiteral("ORIGEM"));
        // Only the row the query stands on after opening is looked at. ORIGEM "A" there switches
        // deletion off in both the button and the menu; no row, no such column or another origin
        // leaves it on.
        const bool exclui = !origem || origem->asString() != QLatin1String("A");
        b_ExcluiCusto->setEnabled(exclui);
        MenuItem5->setEnabled(exclui);
    }
    // 13
    reabreNota(Q_Total_Custo, "SEQUENCIAL_NOTA_ENTRADA", chave);
    reabreDatasetFilho(filho(Q_NotaEntradaInvoice), sequencial);
    // 14
    if (!Edit1->currentText().isEmpty() && nota.state() == db::DatasetState::Edit && podeFocarNota(Edit1))
        Edit1Exit(Edit1);
    else
        Label32->clear();
    // 15
    PageControl1->setCurrentWidget(TabSheetItens);
    pgcConferencia->setCurrentIndex(0);
    // 16
    aplicaNumeros();
    // 17
    abaVisivelNota(PageControl2, tbsContabil, inteiroNota(configuracao(QStringLiteral("UTILIZA_OBJETO_CUSTO_ENTRADA"))) == 1);
    // 18
    aplicaAcoesNaTela(botoesOrigemNota(valorNota(QStringLiteral("ORIGEM")).toString(), v_credito_icms_ativo_permanente));
    // Viewing the payable titles stays possible whatever the rules for the invoice's origin have
    // just switched off.
    view_Titulo_Pagar->setEnabled(true);
    // 19
    DBEdit28Exit(DBEdit28);
    // 20
    if (notaNova) {
        // Category and index can be changed only while the invoice is new; the other branch locks
        // them for an invoice already saved.
        coloreHabilitaNota(DBEdit28, true);
        b_categoria->setEnabled(true);
        coloreHabilitaNota(DBEdit31, true);
        b_moeda->setEnabled(true);
        // Focus goes to the first control in this order that is visible and enabled. The category
        // leads, and it was enabled just above, so the others are reached only when it is not on
        // screen.
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit28, DBEdtCNPJPessoa, DBEdit4, DBEdit25, DBEdit30, dbNFOrigem, dbSerieOrigem})
            if (podeFocarNota(w)) {
                w->setFocus();
                break;
            }
    } else {
        coloreHabilitaNota(DBEdit28, false);
        b_categoria->setEnabled(false);
        if (podeFocarNota(DBEdit4))
            DBEdit4->setFocus();
        else
            TabSheetItens->setFocus();
        coloreHabilitaNota(DBEdit31, false);
        b_moeda->setEnabled(false);
    }
    // 21
    aplicaAcoesNaTela(botoesSituacaoNota(situacao));
    // 22: a new invoice has no number to be audited against
    numero_antigo = nota.state() == db::DatasetState::Edit ? numeroNota(valorNota(QStringLiteral("NOTA_ENTRADA"))) : 0;
    // 23
    {
        const exibicao::GrupoCusto g = exibicao::grupoCusto(notaNova, db::convert::toDate(configuracao(QStringLiteral("DATA_SISTEMA_CUSTO_NE"))),
                                                            db::convert::toDate(valorNota(QStringLiteral("DATA_ENTRADA"))));
        GrCusto->setVisible(g.visivel);
        // The three buttons and the three menu actions are switched off together, so that the menu
        // does not offer what the buttons refuse. This comes after steps 18 and 21, which could
        // otherwise enable them again.
        if (g.bloqueiaBotoesTitulos) {
            view_Titulo_Pagar->setEnabled(true);
            for (QWidget* w : std::initializer_list<QWidget*>{b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
                w->setEnabled(false);
            for (QAction* a : {Adiciona2, Modifica2, Exclui2})
                a->setEnabled(false);
        }
    }
    // 24
    plano_contas_unificado = inteiroNota(configuracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")));
    {
        // One set of captions serves both charts of accounts: the same legend goes to the header
        // label and to the grid column, and the two account columns are shown or hidden together.
        const exibicao::LegendasEmpenho l = exibicao::legendasEmpenho(plano_contas_unificado);
        pnDistribuicaoFinanceiraTopo->setVisible(false);
        L_Empenho->setText(l.legenda);
        legendaCampoNota(Q_DistribuicaoCusto, "DESCRICAO_EMPENHO", l.legenda);
        campoVisivelNota(Q_DistribuicaoCusto, "CONTA", l.colunasContaVisiveis);
        campoVisivelNota(Q_DistribuicaoCusto, "DESCRICAO_CONTA_CONTABIL", l.colunasContaVisiveis);
    }
    // Checked at opening only for an existing invoice in the unified chart; a new invoice has no
    // saved ledger account to check.
    if (nota.state() == db::DatasetState::Edit && plano_contas_unificado == 1)
        verifica_conta_contabil(numeroNota(valorNota(QStringLiteral("CODIGO_EMPENHO"))));
    // 25
    leChavesCategoria();
    // 26
    {
        // Needs the category flag read by leChavesCategoria in step 25, and an invoice that
        // already exists; on a new one both buttons stay off.
        const bool boletins = nota.state() == db::DatasetState::Edit && solicita_boletim_ocorrencia == 1;
        SpeedButton8->setEnabled(boletins);
        SpeedButton9->setEnabled(boletins);
    }
    // 27
    {
        db::Query w(QStringLiteral("Data_Base"));
        w.sql() << QStringLiteral("SELECT /*PRG #1754*/ NVL(ATIVO, 0) ATIVO FROM KAVRO_GER.GRUPO_WORKFLOW WHERE ID_TABELA_BASE = 1");
        w.open();
        // No row for the group counts as workflow off. The panel's visibility also depends on two
        // category flags, so this step too must follow step 25.
        utiliza_workflow = w.isEmpty() ? 0 : w.fieldByName(QStringLiteral("ATIVO")).asInteger();
        panel_Solicitante->setVisible(exibicao::solicitanteVisivel(utiliza_workflow, obriga_ordem_compra, contrato_despesa));
    }
    // 28
    if (abaEstaVisivelNota(PageControl2, tbsTransporte))
        exibePlaca(inteiroNota(valorNota(QStringLiteral("UTILIZA_PLACA"))) == 1);
    // 29
    {
        const exibicao::PaineisComissao p =
            exibicao::paineisComissao(valida_comissao, valida_comissao_compra, valida_fechamento_frete_compra);
        PnlContaCorrente->setVisible(p.contaCorrente);
        Pnl_FechamentoComissaEntidade->setVisible(p.fechamentoEntidade);
        // The title is written only when the panel is shown; a hidden panel keeps its last one.
        if (p.fechamentoEntidade)
            Pnl_FechamentoComissaEntidade->setTitle(p.tituloFechamento);
    }
    // 30
    reabreNota(Q_BO, "SEQUENCIAL_NOTA_ENTRADA", chave);
    reabreNota(Q_OrdemAbastecimento, "SEQUENCIAL_NOTA_ENTRADA", chave);
    reabreDatasetFilho(filho(qryOrdCompAnimais), sequencial);
    valida_ordem_compra_animais = true;
    // 31
    new_despesas_acessorias = old_despesas_acessorias = numeroNota(valorNota(QStringLiteral("DESPESAS_ACESSORIAS")));
    // Old and new start out equal, as with the expenses above and the discounts below, so right
    // after the opening none of these totals counts as changed.
    new_total_produtos = old_total_produtos = numeroNota(valorNota(QStringLiteral("TOTAL_PRODUTOS")));
    new_descontos = old_descontos = numeroNota(valorNota(QStringLiteral("DESCONTOS")));
    // 32
    if (INota_Entrada_Detalhe_Item_Novo* ie = itemNota())
        ie->configurarCampoDesconto(0, 0, QStringLiteral("N"));
    // 33
    {
        QVariant pais;
        TF_Nota_Entrada_Novo* browse = formNotaEntrada();
        // The workspace's configuration is preferred when it is open and has a row; otherwise the
        // country comes from the configuration read at step 4.
        if (browse && browse->Q_ConfigKavro.active() && !browse->Q_ConfigKavro.isEmpty())
            pais = browse->Q_ConfigKavro.fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).value();
        else
            pais = configuracao(QStringLiteral("CODIGO_PAIS_EMPRESA"));
        const exibicao::LegendasPais l = exibicao::legendasPais(numeroNota(pais));
        GrIcmsIpi->setTitle(l.grupoImpostos);
        // An empty legend means that the country asks for no special caption, so the column keeps
        // the one it has.
        if (!l.colunaValorTotalItens.isEmpty())
            legendaCampoNota(Q_Item_Entrada, "VALOR_TOTAL", l.colunaValorTotalItens);
    }
    // 34
    if (valorNota(QStringLiteral("TIPO_ENTIDADE")).toString() == QLatin1String("E")) {
        // For entity type E the number loses its display and edit masks and is shown without
        // formatting.
        if (db::Field* f = nota.findField(QStringLiteral("NOTA_ENTRADA"))) {
            f->displayFormat.clear();
            f->editFormat.clear();
        }
    }
    // 35
    reabreNota(Q_VerificaNotasReferenciadas, "SEQUENCIAL_NOTA", chave);
    // 36
    abreCartaFrete();
    // 37
    alternaCamposPessoa();
    verificaWorkflow();
    habilitaDesabilitaCampos();
    // 38
    ativaDesativaTela(!situacaoBloqueiaNota(situacao));
    // 39
    exibePageControlInferior();
    reabreNota(Q_EspecieSerie, "CODIGO", valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO")));
    // 40
    if (GRB_RegraFinanceira->isVisibleTo(this))
        cxDB_RegraFinanceira->setEnabled(!regraFinanceiraBloqueada());
    // 41
    v_codigo_modelo_documento_old = valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).toString();
    v_sequencial_categoria_entrada_old = numeroNota(valorNota(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")));
    // The state of the access key check starts afresh for each invoice: no error, no remembered
    // key, result buttons hidden and query buttons off. configuraConsultaSefaz runs after this,
    // because a reset placed after it would undo its choices.
    ErroChaveAcessoSefaz = QStringLiteral("N");
    v_ChaveAcessoNfe.clear();
    SincronizaTecnoSpeed = 0;
    SBResultadoSefazErro->setVisible(false);
    SBResultadoSefazOk->setVisible(false);
    SBSinconizaSEFAZ->setEnabled(false);
    SBConsultaSEFAZ->setEnabled(false);
    // 42
    configuraConsultaSefaz();
    atualizaBotaoHistoricoOC();
    verificaPropriedadeRural();
    // 43
    if (encontrouDivergencia) {
        // The flag was cleared at the top of this show, so true here means that something since
        // then found a divergence in this invoice. The conference tab then replaces the items tab
        // chosen at step 15.
        PageControl1->setCurrentWidget(TabSheetConferencia);
        PageControl1Change(PageControl1);
    }
    // 44
    V_Carrega_CPF_CNPJ = true;
    // 45
    if (valorNota(QStringLiteral("SITUACAO_NOTA")).toString() == QLatin1String("O")) {
        // SITUACAO_NOTA is a separate column from SITUACAO: the letter O locks the screen even
        // when the situation itself would leave it open, and the button then offers to close the
        // invoice.
        habilitaTelaAnalise(false);
        ativaDesativaTela(false);
        b_conferir_nota->setText(QStringLiteral("&Fechar Nota"));
        FecharNota1->setText(QStringLiteral("Fechar Nota"));
    } else {
        habilitaTelaAnalise(true);
        // lifting the analysis lock enables the left header and the groups again: a closed,
        // cancelled or denied invoice is locked once more, as every tab change leaves it
        if (situacaoBloqueiaNota(situacao))
            ativaDesativaTela(false);
    }
    // 46
    if (vNotaGeradaImportacaoXML && contrato_despesa == 1) {
        // The record must be in edit state before the title number is written. Without a workspace
        // the number is set to null.
        if (!nota.editing())
            nota.edit();
        if (db::Field* titulo = nota.findField(QStringLiteral("NUMERO_TITULO"))) {
            TF_Nota_Entrada_Novo* browse = formNotaEntrada();
            nota.setFieldValue(*titulo, browse ? QVariant(browse->v_numero_titulo) : QVariant());
        }
        // Runs the instalment's exit as if the user had left the field, after the title number is
        // in place.
        edtParcelaExit(edtParcela);
    }
    // 47
    aplicaTitulosReceber();
    // 48
    V_Ressarcimento_Automatico = ressarcimentoAutomatico();
    // Comes last because it measures the header, and earlier steps show and hide parts of it.
    ajustaAlturaCabecalho();
}

void TF_Nota_Entrada_Detalhe_Novo::ajustaAlturaCabecalho()
{
    // the height of the expense contract's header or more when the left header's fields ask for it
    // (the lower header tabs): its fields never cut, no gap under them
    const int base = grbContratoDespesas->isVisibleTo(this) ? 320 : 220;
    const QMargins margens = Panel1->layout() ? Panel1->layout()->contentsMargins() : QMargins();
    // The larger of the base and the left header's needs wins. With the contract group hidden the
    // base is 220: a left header of 240 with margins of 6 and 6 gives 252, while one of 180 gives
    // 192 and the panel stays at 220. isVisibleTo is used for the base because it answers for the
    // group even while the window itself is not on screen yet.
    Panel1->setFixedHeight(std::max(base, pnTopoEsquerdo->sizeHint().height() + margens.top() + margens.bottom()));
}

void TF_Nota_Entrada_Detalhe_Novo::aplicaNumeros()
{
    const exibicao::NumerosNota n = exibicao::numerosNota(inteiroNota(configuracao(QStringLiteral("VISUALIZA_NUMERO_COMPLEMENTO"))),
                                                          inteiroNota(configuracao(QStringLiteral("DOCUMENTO_NOTA_ENTRADA"))));
    DBEdit30->setVisible(n.complementoVisivel);
    DBEdit25->setVisible(n.documentoVisivel);
    Label29->setVisible(n.separadorVisivel);
    // the positions count from the first number's place, 240 pixels into the header
    const int origem = std::min(n.esquerdaDocumento, n.esquerdaComplemento);
    // Both places are taken relative to the leftmost one. If the document were at 240 and the
    // complement at 330, origem would be 240 and the fields would move to 0 and 90; the vertical
    // position is kept.
    DBEdit25->move(n.esquerdaDocumento - origem, DBEdit25->y());
    DBEdit30->move(n.esquerdaComplemento - origem, DBEdit30->y());
    DBEdit25->setProperty("TabOrder", n.ordemDocumento);
    DBEdit30->setProperty("TabOrder", n.ordemComplemento);
    // The TabOrder property only records the number; the real order is set by setTabOrder, from
    // the field with the lower number to the other. On equal numbers DBEdit30 goes first.
    QWidget* primeiro = n.ordemDocumento < n.ordemComplemento ? static_cast<QWidget*>(DBEdit25) : DBEdit30;
    QWidget* segundo = primeiro == DBEdit25 ? static_cast<QWidget*>(DBEdit30) : DBEdit25;
    QWidget::setTabOrder(primeiro, segundo);
}

void TF_Nota_Entrada_Detalhe_Novo::abreCartaFrete()
{
    const QVariant carta = valorNota(QStringLiteral("SEQUENCIAL_CARTA_FRETE"));
    if (carta.isNull()) {
        // An invoice without a freight letter closes the query and hides the group, so the letter
        // of the previously shown invoice does not remain on screen.
        Q_CartaFrete.close();
        gbCartaFrete->setVisible(false);
        return;
    }
    reabreNota(Q_CartaFrete, "SEQUENCIAL_CARTA_FRETE", carta);
    formataCampoNota(Q_CartaFrete, "VALOR_CTE", "##,###,##0.00");
    formataCampoNota(Q_CartaFrete, "VALOR_CARTA_FRETE", "##,###,##0.00");
    gbCartaFrete->setVisible(true);
}

void TF_Nota_Entrada_Detalhe_Novo::aplicaTitulosReceber()
{
    // Closed or empty parameters, or a parameter set without this column, give null, which counts
    // as 0 in the call below.
    const QVariant compensacao =
        Q_Parametros.active() && !Q_Parametros.isEmpty() && Q_Parametros.findField(QStringLiteral("UTILIZA_COMPENSACAO_FINANCEIRA"))
            ? Q_Parametros.fieldByName(QStringLiteral("UTILIZA_COMPENSACAO_FINANCEIRA")).value()
            : QVariant();
    const exibicao::TitulosReceber t = exibicao::titulosReceber(inteiroNota(compensacao), inteiroNota(valorNota(QStringLiteral("DEVOLUCAO"))),
                                                                TabSheetCusto->height());
    abaVisivelNota(pgcTitulos, tbsTituloReceber, t.visivel);
    pgcTitulos->setVisible(t.visivel);
    ajustaAlturaDistribuicao();
    GrTitulo->setTitle(t.tituloGrupoTitulos);
    if (t.visivel) {
        // The compensation titles are read only when their tab is shown. They are found through
        // the list of child datasets because reabreDatasetFilho needs the list's entry and not
        // just the query.
        for (const DatasetFilhoNota& f : datasetsFilhos())
            if (f.dataset == &Q_Titulo_Compensacao)
                reabreDatasetFilho(f, numeroNota(valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))));
        // The titles group is a single widget that changes place: it sits on its own tab next to
        // the receivables when they are shown, and directly on the cost tab otherwise.
        GrTitulo->setParent(tbsTituloPagar);
        tbsTituloPagar->layout()->addWidget(GrTitulo);
    } else {
        GrTitulo->setParent(TabSheetCusto);
        TabSheetCusto->layout()->addWidget(GrTitulo);
    }
    // Qt hides a widget when its parent changes, so the group has to be shown again after either
    // move.
    GrTitulo->show();
}

// ---- close ----

void TF_Nota_Entrada_Detalhe_Novo::FormClose(QObject* Sender, framework::CloseAction& action)
{
    // 1
    if (exibicao::perguntaDespesasInvoices(abaEstaVisivelNota(PageControl1, TabInvoice), valor_total_invoice,
                                           valorNota(QStringLiteral("VALOR_TOTAL")))) {
        // Answering no keeps the form open. The return comes before the base close and before the
        // datasets are closed, so the editor stays usable.
        if (!ui::dialogs().ask(QStringLiteral("A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?"))) {
            action = framework::CloseAction::caNone;
            return;
        }
    }
    // 2
    TF_Nota_Entrada_Novo* browse = formNotaEntrada();
    if (exibicao::perguntaDivergencias(browse && browse->v_AprovacaoTituloPagar, valorNota(QStringLiteral("SITUACAO")).toString())) {
        if (!ui::dialogs().ask(QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"))) {
            action = framework::CloseAction::caNone;
            // Staying in the editor also puts the invoice back into edit state, so that the user
            // can go on working on it.
            if (MainTable && !MainTable->editing())
                MainTable->edit();
            return;
        }
    }
    // 3
    TF_DetailGrid2::FormClose(Sender, action);
    // 4
    fechaDatasets();
    // 5: the list reads the saved state again and stays on this invoice
    if (action != framework::CloseAction::caNone && MainTable) {
        // The key is read before the table is closed, since reopening loses the current row;
        // locate then finds the invoice again. With no row or a null key the list stays where the
        // reopening leaves it.
        const db::Field* chave = MainTable->active() && !MainTable->isEmpty()
                                     ? MainTable->findField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")) : nullptr;
        const QVariant nota = chave ? chave->value() : QVariant();
        MainTable->close();
        MainTable->open();
        if (!nota.isNull())
            MainTable->locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota);
    }
    // 6
    TimerSefaz->stop();
}

void TF_Nota_Entrada_Detalhe_Novo::fechaDatasets()
{
    // Closes the child datasets through their list and the remaining queries by name. A query
    // added to the editor has to appear in one of the two, or it keeps the last invoice's rows
    // after the close.
    for (const DatasetFilhoNota& f : datasetsFilhos())
        f.dataset->close();
    for (db::Query* q : {&Q_Parametros, &Q_UF, &Q_EspecieSerie, &Q_ModalidadeFrete, &Q_ModalidadeTransporte, &qryTipoLigacao,
                         &qryGrupoTensao, &Q_TipoDocRelacionados, &Q_VerificaNotasReferenciadas, &Q_InsereNotasRomaneioRef,
                         &Q_CartaFrete, &Q_BO, &Q_ItemPedidoBO, &Q_TaxaDescontoContratual, &Q_Empenho, &Q_OrdemAbastecimento,
                         &Q_Total_Custo, &Q_validaAlteracaoDistribuicao, &Q_ContaContabil, &Q_ItensOrdemCompra,
                         &Q_VerificaLoteValidade, &Q_ItemNota, &Q_Atualiza_Item, &Q_GeraTituloPagar, &Q_ExcluirTitulos,
                         &Q_VerificaTransportadora, &Q_ParametrosFinanceiro, &SP_ComplementoTitulo, &Qr_Ressarcimento,
                         &Q_Invoice, &Q_Compra, &Q_Divergencias, &Q_DivergenciaRecepcaoFisica, &Q_DivergenciaRecepcaoFisicaDet,
                         &Q_ItensOcorencias, &Q_DivergenciaCompra, &qryWorkflow, &Q_PermissaoBaixarDivergencias, &Q_NumeroNFe,
                         &Q_Protocolo, &qryConsultaSituacaoChave, &Q_ParametrosEDoc})
        q->close();
    // Dropping the configuration makes configuracao() answer null until the next show reads it
    // again.
    configuracao_.reset();
}

} // namespace kavro::inbound
