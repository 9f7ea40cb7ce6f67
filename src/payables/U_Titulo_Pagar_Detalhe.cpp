/*
 * Builds the entry form of one payable title and runs its opening, origin changes and saving. The
 * constructor binds the editors to the dataset behind the list's data source, and hands each exit
 * or search to a rule function that works on that dataset. The title row is therefore shared with
 * the list, and edits left unsaved must be cancelled when the form closes. A change of origin can
 * leave a removal pending in origem: it is held until the save, and dropped when the form closes
 * without one.
 */
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "core/U_KAVRO_Consultas.h"
#include "framework/search/PesquisaCampo.h"
#include "payables/CabecalhoTituloPagar.h"
#include "payables/DadosDetalheTitulo.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "payables/HistoricoPagamentoTitulo.h"
#include "payables/EncargosTituloPagar.h"
#include "payables/ResumoLiquidadoTitulo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/VinculosTituloPagar.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/EventGuard.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QScopeGuard>
#include <QHBoxLayout>
#include <QLabel>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTabWidget>
#include <tuple>
#include <vector>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace kavro::payables {

namespace {

// Makes one editor bound to a column of the title and adds it as a labelled row. The object name
// matters, since code elsewhere in the form finds and shows controls by it. The pointer goes back
// to the caller, which uses it to attach a search button or an exit; date columns pass TDBDateEdit
// as the type.
template <class Editor = framework::TDBEdit>
Editor* editorTitulo(QFormLayout* l, db::DataSource* fonte, const char* nome, const char* campo, const QString& rotulo)
{
    auto* e = new Editor;
    e->setObjectName(QLatin1String(nome));
    e->setDataSource(fonte);
    e->setDataField(QLatin1String(campo));
    l->addRow(rotulo, e);
    return e;
}

// The search button of a code edit, beside it in its row.
QToolButton* botaoPesquisa(framework::TDBEdit* edit, const char* nome)
{
    // The button is a child of the edit and lies inside it, so it moves, hides and dies with the
    // edit.
    auto* b = new QToolButton(edit);
    b->setObjectName(QLatin1String(nome));
    b->setText(QStringLiteral("..."));
    b->setCursor(Qt::ArrowCursor);
    // Without focus of its own the button is skipped by Tab, and a click on it does not take the
    // focus away from the edit.
    b->setFocusPolicy(Qt::NoFocus);
    // Keeps 24 pixels free on the right, so long text does not run under the button.
    edit->setTextMargins(0, 0, 24, 0);
    auto* l = new QHBoxLayout(edit);
    l->setContentsMargins(0, 0, 0, 0);
    l->addStretch();
    l->addWidget(b);
    return b;
}

} // namespace

TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(db::DataSource* titulos, QWidget* parent)
    : framework::TF_DetailGrid2(parent), titulos_(titulos)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe"));
    setWindowTitle(QStringLiteral("Título Pagar Detalhe"));
    // The data source is used at once, so it must not be null. ShowModal reads its dataset again
    // at each opening.
    MainTable = titulos->dataSet();

    auto* principal = new QVBoxLayout(clientArea());
    pnlCabecalho = new QWidget;
    pnlCabecalho->setObjectName(kPainelCabecalho);
    // the title's fields, and beside them its origin: the page below keeps the height of the screen
    auto* cabecalho = new QHBoxLayout(pnlCabecalho);
    cabecalho->setContentsMargins(0, 0, 0, 0);
    auto* campos = new QFormLayout;
    cabecalho->addLayout(campos, 1);
    auto* ladoOrigem = new QVBoxLayout;
    cabecalho->addLayout(ladoOrigem);
    principal->addWidget(pnlCabecalho);
    editorTitulo(campos, titulos, "DBEditChave", "SEQUENCIAL_TITULO_PAGAR", QStringLiteral("Chave"))->setReadOnly(true);
    DBEditEmpresa = editorTitulo(campos, titulos, "DBEdit20", "CODIGO_EMPRESA", QStringLiteral("Empresa"));
    b_empresa = botaoPesquisa(DBEditEmpresa, "b_Empresa");
    auto* local = editorTitulo(campos, titulos, "DBEdit13", "CODIGO_EMPRESA_LOCAL", QStringLiteral("Local de Cobrança"));
    auto* bLocal = botaoPesquisa(local, "B_Local");
    DBEditCodigoEspecie = editorTitulo(campos, titulos, "DBEdit15", "CODIGO_ESPECIE", QStringLiteral("Espécie"));
    auto* bEspecie = botaoPesquisa(DBEditCodigoEspecie, "B_Especie");
    auto* numero = editorTitulo(campos, titulos, "DBEdit1", "NUMERO_TITULO", QStringLiteral("Número"));
    auto* fornecedor = editorTitulo(campos, titulos, "DBEdit2", "CODIGO_FORNECEDOR", QStringLiteral("Fornecedor"));
    auto* bFornecedor = botaoPesquisa(fornecedor, "b_Fornecedor");
    editorTitulo(campos, titulos, "DBEditRazaoSocial", "RAZAO_SOCIAL_FORNECEDOR", QStringLiteral("Razão Social"))->setReadOnly(true);
    auto* contrato = editorTitulo(campos, titulos, "DBEdit18", "ID_CONTRATO", QStringLiteral("Contrato"));
    auto* bContrato = botaoPesquisa(contrato, "B_Contrato");
    auto* documento = editorTitulo(campos, titulos, "dbdtDocumento", "DOCUMENTO", QStringLiteral("Documento"));
    auto* bMatricula = botaoPesquisa(documento, "b_Matricula");
    // the origin change shows and hides them by these names
    for (auto [editor, nome] : {std::pair{contrato, "Label40"}, std::pair{documento, "lblDocumento"}})
        if (QWidget* rotulo = campos->labelForField(editor))
            rotulo->setObjectName(QLatin1String(nome));

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(kPaginas);
    principal->addWidget(PageControl1, 1);
    // The pages must exist before the lines below: montaAbaFavorecido looks its page up by name,
    // and the document page is taken as index 0.
    montaAbas();
    montaAbaFavorecido();
    montaOcorrencias();
    montaAnexos();
    auto* documentoAba = PageControl1->widget(0);
    // the values in two columns, each a panel of its own: Tab goes down the left one, then the right one
    auto* colunasValores = new QHBoxLayout;
    auto* pnlValores = new QWidget;
    pnlValores->setObjectName(QStringLiteral("pnlValores"));
    auto* valores = new QFormLayout(pnlValores);
    valores->setContentsMargins(0, 0, 0, 0);
    colunasValores->addWidget(pnlValores, 1);
    // The cast is unchecked: the document page must have a vertical box layout. The values go in
    // at position 0, and the later blocks go in below them at position 1.
    static_cast<QVBoxLayout*>(documentoAba->layout())->insertLayout(0, colunasValores);
    DBDateEmissao = editorTitulo<framework::TDBDateEdit>(valores, titulos, "DBDateEdit1", "DATA_EMISSAO", QStringLiteral("Emissão"));
    Label6 = qobject_cast<QLabel*>(valores->labelForField(DBDateEmissao));
    if (Label6)
        Label6->setObjectName(QStringLiteral("Label6"));
    auto* vencimentoOriginal = editorTitulo<framework::TDBDateEdit>(valores, titulos, "DBDateEdit2", "DATA_VENCIMENTO_ORIGINAL", QStringLiteral("Vencimento Original"));
    auto* vencimento = editorTitulo<framework::TDBDateEdit>(valores, titulos, "DBDateEdit3", "DATA_VENCIMENTO", QStringLiteral("Vencimento"));
    auto* valor = editorTitulo(valores, titulos, "DBEdit7", "VALOR", QStringLiteral("Valor"));
    auto* indice = editorTitulo(valores, titulos, "DBEdit4", "CODIGO_INDICE", QStringLiteral("Moeda"));
    auto* bIndice = botaoPesquisa(indice, "b_indice");
    // Keeps these editors by object name, so the exits can be attached further down from a table
    // of names and rules.
    QHash<QString, framework::TDBEdit*> encargos;
    for (const auto& [nome, campo, rotulo] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"dbMultaPerc", "JUROS_MULTA", "% Multa"}, {"dbMoraPerc", "JUROS_MORA", "% Mora"}, {"DBEdit12", "VALOR_JUROS", "Juros"},
             {"DBEdit8", "MULTA", "Multa"}, {"DBEdit9", "MORA_DIARIA", "Mora Diária"},
             {"DBEdit14", "DESPESAS", "Despesas"}, {"dbEdtTaxaBoleto", "TAXA_BOLETO", "Taxa Boleto"}})
        encargos.insert(QLatin1String(nome), editorTitulo(valores, titulos, nome, campo, QString::fromUtf8(rotulo)));
    auto* desconto = editorTitulo(valores, titulos, "AdrockDBCalcEdit4", "DESCONTO", QStringLiteral("Desconto"));
    auto* tipoDesconto = new framework::TDBComboBox;
    tipoDesconto->setObjectName(QStringLiteral("DBComboBox1"));
    tipoDesconto->addItems({QStringLiteral("%"), QStringLiteral("$")});
    tipoDesconto->setDataSource(titulos);
    tipoDesconto->setDataField(QStringLiteral("DESC_TIPO_DESCONTO"));
    valores->addRow(QStringLiteral("Tipo Desconto"), tipoDesconto);
    DBDateDesconto = editorTitulo<framework::TDBDateEdit>(valores, titulos, "DBDateEdit4", "DATA_DESCONTO", QStringLiteral("Data Limite Desconto"));
    // a title carries a discount or a daily discount: a discount left at zero hands the focus on to the
    // daily discount, the field after the discount's group
    encargos.insert(QStringLiteral("DBEdit16"),
                    editorTitulo(valores, titulos, "DBEdit16", "DESCONTO_DIARIO", QStringLiteral("Desconto Diário")));
    auto* banco = editorTitulo(valores, titulos, "DBEdit10", "CODIGO_BANCO", QStringLiteral("Banco"));
    auto* bBanco = botaoPesquisa(banco, "b_Banco");
    editorTitulo(valores, titulos, "DBEdit11", "NUMERO_TITULO_BANCO", QStringLiteral("Nº Título Banco"));
    // the first half on the left, so the page shows them all with its memos
    auto* pnlValores2 = new QWidget;
    pnlValores2->setObjectName(QStringLiteral("pnlValores2"));
    auto* valores2 = new QFormLayout(pnlValores2);
    valores2->setContentsMargins(0, 0, 0, 0);
    colunasValores->addWidget(pnlValores2, 1);
    // Runs once all the rows are in. There are 18, so metade is (18 + 1) / 2 = 9: rows 0 to 8,
    // Emissão to Multa, stay on the left, and the nine from Mora Diária on move to the right. With
    // an odd count the left column would keep the extra row. The row taken is always number
    // metade, because the following ones move up after each removal.
    for (int metade = (valores->rowCount() + 1) / 2; valores->rowCount() > metade;) {
        const QFormLayout::TakeRowResult linha = valores->takeRow(metade);
        QWidget* rotulo = linha.labelItem ? linha.labelItem->widget() : nullptr;
        QWidget* campo = linha.fieldItem ? linha.fieldItem->widget() : nullptr;
        // takeRow hands the two layout items to the caller but leaves their widgets alive, so the
        // items are deleted here and the widgets reused. The widgets must be read out of the items
        // first.
        delete linha.labelItem;
        delete linha.fieldItem;
        if (rotulo && campo)
            valores2->addRow(rotulo, campo);
        else if (campo)
            valores2->addRow(campo);
    }
    pgcObservacao = new QTabWidget;
    pgcObservacao->setObjectName(QStringLiteral("pgcObservacao"));
    for (const auto& [nome, campo, rotulo, tamanho] : std::vector<std::tuple<const char*, const char*, const char*, int>>{
             {"edmObservacao", "OBSERVACAO", "Observação", 1024},
             {"edmObservacaoPagEletronico", "OBSERVACAO_PAGFOR", "Observação Pagamento Eletrônico", 40}}) {
        auto* m = new framework::TDBMemo;
        m->setObjectName(QLatin1String(nome));
        m->setDataSource(titulos);
        m->setDataField(QLatin1String(campo));
        m->setProperty("maxLength", tamanho);
        pgcObservacao->addTab(m, QString::fromUtf8(rotulo));
    }
    // Each of the three blocks is inserted at position 1 and pushes the earlier ones down. The
    // page therefore ends up as values, sales order, exchange closing, memos, the reverse of the
    // order in which they are inserted.
    static_cast<QVBoxLayout*>(documentoAba->layout())->insertWidget(1, pgcObservacao);
    // the exchange closing, shown for a foreign title
    auto* pnlFechamentoCambio = new QGroupBox(QStringLiteral("Fechamento Câmbio"));
    pnlFechamentoCambio->setObjectName(QStringLiteral("pnlFechamentoCambio"));
    auto* fechamento = new QFormLayout(pnlFechamentoCambio);
    editorTitulo<framework::TDBDateEdit>(fechamento, titulos, "DBDateEdit5", "DATA_FECHAMENTO_CAMBIO", QStringLiteral("Data"));
    auto* valorFechamento = editorTitulo(fechamento, titulos, "DBEdit3", "VALOR_FECHAMENTO_CAMBIO", QStringLiteral("Valor"));
    static_cast<QVBoxLayout*>(documentoAba->layout())->insertWidget(1, pnlFechamentoCambio);
    // the sales order, shown for a title compensated with a receivable
    auto* pnlOrdemVenda = new QWidget;
    pnlOrdemVenda->setObjectName(QStringLiteral("pnlOrdemVenda"));
    auto* ordemVenda = new QFormLayout(pnlOrdemVenda);
    auto* edtOrdemExp = editorTitulo(ordemVenda, titulos, "edtOrdemExp", "ID_ORDEM_VENDA", QStringLiteral("Ordem de Venda"));
    auto* btnOrdemVenda = botaoPesquisa(edtOrdemExp, "btnOrdemVenda");
    lbOrdemVenda = new QLabel;
    lbOrdemVenda->setObjectName(QStringLiteral("lbOrdemVenda"));
    ordemVenda->addRow(lbOrdemVenda);
    pnlOrdemVenda->hide();
    static_cast<QVBoxLayout*>(documentoAba->layout())->insertWidget(1, pnlOrdemVenda);
    framework::ligaPesquisaCampo(indice, bIndice, [] { return pesquisaIndice(); });
    framework::ligaPesquisaCampo(banco, bBanco, [] { return pesquisaBanco(); });

    // the exits of the header and the values, each over the list's current title
    const auto saida = [this](framework::TDBEdit* e, std::function<void(db::Query&, const QString&)> regra) {
        // The dataset is fetched at the moment of the exit, and the rule is skipped while no title
        // is open. The editor and the rule are captured by value, because this helper ends with
        // the constructor while the handler stays on the editor.
        e->OnExit = [this, e, regra](QObject*) {
            if (db::Query* t = titulos_->dataSet(); t && t->active())
                regra(*t, e->text());
        };
    };
    saida(DBEditEmpresa, [this](db::Query& t, const QString& x) { empresaExit(t, tela_, x); });
    saida(local, [this](db::Query& t, const QString& x) { localExit(t, tela_, x); });
    saida(DBEditCodigoEspecie, [this](db::Query& t, const QString& x) { especieExit(t, tela_, x); });
    saida(numero, [](db::Query& t, const QString& x) { numeroTituloExit(t, x); });
    saida(fornecedor, [this](db::Query& t, const QString& x) { fornecedorExit(t, tela_, x); });
    saida(vencimentoOriginal, [this](db::Query& t, const QString&) { vencimentoOriginalExit(t, tela_); });
    saida(vencimento, [this](db::Query& t, const QString&) { vencimentoExit(t, tela_); });
    // the value and the exchange-closing value share the value exit
    const auto valorSaida = [this](db::Query& t, const QString&) {
        // Turns the chosen button into the origin code stored in the title. With no button chosen
        // the index is -1 and the rule gets an empty string. The cost generation is passed as a
        // callback, so valorExit decides whether it runs.
        const int i = RG_Origem->itemIndex();
        const QString origemTitulo = i >= 0 && i < RG_Origem->values().size() ? RG_Origem->values().at(i) : QString();
        valorExit(t, origemTitulo, [this] { GeraCustoTituloPagar(); }, &Q_Cotacao, &Q_ValorAtualizado);
    };
    saida(valor, valorSaida);
    saida(valorFechamento, valorSaida);
    saida(desconto, [this](db::Query& t, const QString&) { descontoExit(t, tela_, &Q_ValorAtualizado); });
    saida(DBDateDesconto, [this](db::Query& t, const QString&) { dataDescontoExit(t, tela_, &Q_ValorAtualizado); });
    saida(encargos.value(QStringLiteral("DBEdit8")), [this](db::Query& t, const QString&) { dataDescontoExit(t, tela_, &Q_ValorAtualizado); });
    // These rules share one signature, so a table of function pointers attaches them. Each name
    // must be a key of encargos: a missing one would give a null editor, which the exit helper
    // dereferences. The capture regra = regra copies the structured binding, which cannot be
    // captured by plain name before C++20.
    for (const auto& [nome, regra] : std::vector<std::pair<const char*, void (*)(db::Query&, db::Query*)>>{
             {"dbMultaPerc", multaPercExit}, {"dbMoraPerc", moraPercExit}, {"DBEdit12", valorJurosExit}, {"DBEdit9", moraDiariaExit},
             {"DBEdit16", descontoDiarioExit}, {"dbEdtTaxaBoleto", taxaBoletoExit}})
        saida(encargos.value(QLatin1String(nome)), [this, regra = regra](db::Query& t, const QString&) { regra(t, &Q_ValorAtualizado); });
    // The discount type is a combo box, which the exit helper for edits does not accept, so the
    // check for an open title is repeated here.
    tipoDesconto->OnExit = [this](QObject*) {
        if (db::Query* t = titulos_->dataSet(); t && t->active())
            tipoDescontoExit(*t, tela_, &Q_ValorAtualizado);
    };
    saida(indice, [this](db::Query& t, const QString& x) { indiceExit(t, tela_, x); });
    saida(banco, [](db::Query& t, const QString& x) { bancoExit(t, x); });
    saida(contrato, [this](db::Query& t, const QString& x) { contratoExit(t, tela_, x); });
    saida(edtOrdemExp, [this](db::Query&, const QString& x) { lbOrdemVenda->setText(descricaoOrdemVenda(x)); });
    // the contract's choice goes into the title without its exit
    ui::connectGuarded(bContrato, &QAbstractButton::clicked, contrato, [this, contrato] {
        db::Query* t = titulos_->dataSet();
        if (!t || !t->active())
            return;
        contrato->setFocus();
        const QVariant escolhido = framework::abrePesquisa(pesquisaContrato(*t));
        // A null choice leaves the title as it was, without even putting it into edit.
        if (escolhido.isNull())
            return;
        // A field can be set only while the row is being edited. A title already in edit is left
        // in that state, so what was typed before is kept.
        if (!t->editing())
            t->edit();
        t->fieldByName(QStringLiteral("ID_CONTRATO")).setValue(escolhido);
    });
    new framework::TeclaPesquisa(contrato, bContrato);
    // Gives the search its title or stops it: with no open title Abort ends the click before any
    // search is built. It returns a reference, so the search builder needs no null check.
    const auto tituloAtual = [this]() -> db::Query& {
        db::Query* t = titulos_->dataSet();
        if (!t || !t->active())
            throw Abort();
        return *t;
    };
    framework::ligaPesquisaCampo(documento, bMatricula, [tituloAtual] { return pesquisaMatricula(tituloAtual()); });
    framework::ligaPesquisaCampo(edtOrdemExp, btnOrdemVenda, [] { return pesquisaOrdemVenda(); });
    framework::ligaPesquisaCampo(DBEditEmpresa, b_empresa, [] { return pesquisaEmpresa(); });
    framework::ligaPesquisaCampo(local, bLocal, [] { return pesquisaEmpresa(); });
    framework::ligaPesquisaCampo(DBEditCodigoEspecie, bEspecie, [] { return pesquisaEspecie(); });
    framework::ligaPesquisaCampo(fornecedor, bFornecedor, [] { return pesquisaFornecedor(); });

    RG_Origem = new framework::TDBRadioGroup;
    RG_Origem->setObjectName(QStringLiteral("RG_Origem"));
    RG_Origem->setTitle(QStringLiteral("Origem"));
    // The configuration value 1 selects the other set of origins. Items and values run in
    // parallel: button i shows itens[i] and stores valores[i], so both lists must keep the same
    // order and length.
    const ItensOrigem origens = itensOrigem(db::convert::toFloat(core::valorConfiguracao("utiliza_academico")) == 1);
    RG_Origem->setItems(origens.itens);
    RG_Origem->setValues(origens.valores);
    // after the group has written the chosen value into the title
    if (auto* grupo = RG_Origem->findChild<QButtonGroup*>())
        connect(grupo, &QButtonGroup::idClicked, this, [this](int i) { RG_OrigemClick(i); });
    RG_Origem->setDataSource(titulos);
    RG_Origem->setDataField(QStringLiteral("ORIGEM"));
    for (int i = 0; i < origens.itens.size(); ++i)
        if (QRadioButton* b = RG_Origem->button(i))
            b->setObjectName(botaoOrigem(i));
    ladoOrigem->addWidget(RG_Origem);
    // The origin code of the chosen button, or an empty string when none is chosen. The change and
    // exit handlers below each hold a copy of this lambda.
    const auto valorOrigem = [this] {
        const int i = RG_Origem->itemIndex();
        return i >= 0 && i < RG_Origem->values().size() ? RG_Origem->values().at(i) : QString();
    };
    // Tells origem which button was chosen when the focus entered the group. ShowModal does the
    // same at opening, and RG_OrigemClick after each accepted click.
    RG_Origem->OnEnter = [this](QObject*) { origem.enter(RG_Origem->itemIndex()); };
    // The list pointer may be null; the contract flag then counts as false.
    RG_Origem->OnChange = [this, valorOrigem](QObject*) {
        if (db::Query* t = titulos_->dataSet(); t && t->active())
            origemChange(*t, tela_, valorOrigem(), lista && lista->v_CadastroContrato);
    };
    RG_Origem->OnExit = [this, valorOrigem](QObject*) {
        if (db::Query* t = titulos_->dataSet(); t && t->active())
            origemExit(*t, tela_, valorOrigem());
    };
    auto* label32 = new QLabel(QStringLiteral("Emissão"));
    label32->setObjectName(QStringLiteral("Label32"));
    ladoOrigem->addWidget(label32);
    ladoOrigem->addStretch();

    b_parcela = addToolButton(QStringLiteral("b_parcela"), QStringLiteral("G&erar Parcelas"), QStringLiteral("Gera as parcelas do Título"));

    montaDistribuicao();
    Q_NotaEntrada.setObjectName(QStringLiteral("Q_NotaEntrada"));
    montaNotasTitulo(Q_NotaEntrada);
    montaHistoricoPagamento(Q_Baixa);
    Q_Baixa.setObjectName(QStringLiteral("Q_Baixa"));
    montaHistoricoCancelamentoPagFor(Q_HistoricoCancelamentoPagFor);
    montaHistoricoCancelamento(Q_HistoricoCancelamento);
    montaParametrosAprovacao(Q_Parametros);
    montaHistoricoAprovacao(Q_HistoricoAprovacao);
    montaMascaraEntidade(Q_Aux);
    montaTitulosPagosAdiantamento(Q_TipoBaixa);
    montaTitulosAdiantamento(Q_TitulosAdiantamento);
    montaConversaoOrigem(Q_ConversaoOrigem);
    montaConversaoDestino(Q_ConversaoDestino);
    montaTotalAdiantamento(Q_Total);
    montaConfigKavro(Q_ConfigKavro);
    montaResumo(Q_Resumo);
    montaCotacao(Q_Cotacao);
    montaValorAtualizado(Q_ValorAtualizado);
    for (auto [q, nome] : {std::pair{&Q_Total, "Q_Total"}, std::pair{&Q_ConfigKavro, "Q_ConfigKavro"}, std::pair{&Q_Resumo, "Q_Resumo"},
                           std::pair{&Q_Cotacao, "Q_Cotacao"}, std::pair{&Q_ValorAtualizado, "Q_ValorAtualizado"}})
        q->setObjectName(QLatin1String(nome));
    // Taken after montaHistoricoPagamento has prepared Q_Baixa, so the copy holds the finished
    // statement; moved above that call, it would miss it.
    sql_baixa = Q_Baixa.sqlText();
    montaModalidades();
    // The key above it is read-only, so the company is the first header field that can be typed
    // in.
    FirstTabField = DBEditEmpresa;
    resize(760, 720);
}

TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe() = default;

// "Favorecido": the party's code with its search and exit, its name, document and account.
void TF_Titulo_Pagar_Detalhe::montaAbaFavorecido()
{
    // The result is used unchecked, so montaAbas must already have made a page with this name.
    auto* aba = PageControl1->findChild<QWidget*>(QStringLiteral("tbFavorecido"));
    auto* campos = new QFormLayout;
    static_cast<QVBoxLayout*>(aba->layout())->insertLayout(0, campos);
    auto* codigo = editorTitulo(campos, titulos_, "edtFavorecido", "CODIGO_FAVORECIDO", QStringLiteral("Favorecido"));
    auto* botao = botaoPesquisa(codigo, "btnFavorecido");
    for (const auto& [nome, campo, rotulo] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"edtRazaoFavorecido", "RAZAO_FAVORECIDO", "Razão Social"}, {"edtBancoFavorecido", "CODIGO_BANCO_FAVORECIDO_CCE", "Banco"},
             {"edtAgenciaFavorecido", "AGENCIA_FAVORECIDO_CCE", "Agência"}, {"edtContaFavorecido", "CONTA_FAVORECIDO_CCE", "Conta"}})
        editorTitulo(campos, titulos_, nome, campo, QString::fromUtf8(rotulo))->setReadOnly(true);
    // This edit is not created here: it is looked up on the page and only gets its column, and
    // nothing happens if the page has none.
    if (auto* documento = aba->findChild<framework::TDBEdit*>(QStringLiteral("edtCGCFavorecido")))
        documento->setDataField(QStringLiteral("CGC_FAVORECIDO"));
    // Unlike the header exits, this one passes no typed text; the rule gets only the title and the
    // screen.
    codigo->OnExit = [this](QObject*) {
        if (db::Query* t = titulos_->dataSet(); t && t->active())
            favorecidoExit(*t, tela_);
    };
    framework::ligaPesquisaCampo(codigo, botao, [this] {
        db::Query* t = titulos_->dataSet();
        if (!t || !t->active())
            throw Abort();
        return pesquisaFavorecido(*t);
    });
}

int TF_Titulo_Pagar_Detalhe::linhasCusto()
{
    // Counts the cost rows by running the query again, so the number reflects what is stored now.
    // With no open title the key is 0. The query stays open on these rows after the call.
    db::Query* t = titulos_->dataSet();
    Q_Custo_Titulo_Pagar.close();
    Q_Custo_Titulo_Pagar.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))
        .setAsFloat(t && t->active() ? t->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0);
    Q_Custo_Titulo_Pagar.open();
    return Q_Custo_Titulo_Pagar.recordCount();
}

// The list's current title: a title of a closed invoice (and one not being edited) is only shown.
int TF_Titulo_Pagar_Detalhe::ShowModal()
{
    db::Query* t = titulos_->dataSet();
    MainTable = t;
    // Only a title not being edited can take the view-only path: with v_nota_entrada_fechado at 1
    // and the title already in edit, the form still opens for editing. In browse state either flag
    // is enough.
    if (t && !t->editing() && (v_nota_entrada_fechado == 1 || AtivaOuDesativa == 0)) {
        somenteConsulta_ = true;
        // The flag is reset on leaving the block, even when ConsultaRegistro throws; otherwise the
        // next opening would still count as view-only.
        const auto consultado = qScopeGuard([this] { somenteConsulta_ = false; });
        ConsultaRegistro(*t);
        return result();
    }
    // Must come before the invoices are reopened: a removal left pending from an earlier opening
    // would make reabreNotaEntrada query key 0 instead of this title.
    origem.descarta();
    reabreNotaEntrada();
    origem.enter(RG_Origem->itemIndex());
    const int r = FramedForm::ShowModal();
    // a removal the save did not carry out is dropped with the edit
    origem.descarta();
    // The dataset belongs to the list, so a row still in edit after closing would stay open there.
    // After a completed save the row is no longer in edit and nothing is cancelled.
    if (t && t->editing())
        t->cancel();
    return r;
}

void TF_Titulo_Pagar_Detalhe::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    nao_gravou = false;
    // One flag goes to the three steps, in this order: origin, costs, occurrences. A step that
    // throws keeps the following ones from running.
    OnCommit = [this](bool exclusao) {
        origem.aoGravar(exclusao);
        custoAoGravar(exclusao);
        ocorrenciasAoGravar(exclusao);
    };
    criaDialogosDistribuicao();
    // the advance origin only where an opener allows it
    if (QRadioButton* adiantamento = RG_Origem->button(2))
        adiantamento->setEnabled(AdiantamentoFornecedorDetalhe);
}

void TF_Titulo_Pagar_Detalhe::Grava()
{
    // The base save comes first. If it throws, the two closing calls are skipped and the pending
    // origin and cost changes are not marked as done.
    TF_DetailGrid2::Grava();
    origem.concluiGravacao();
    concluiCustoGravado();
}

void TF_Titulo_Pagar_Detalhe::reabreNotaEntrada()
{
    db::Query* t = titulos_->dataSet();
    Q_NotaEntrada.close();
    const double chave = t && t->active() ? t->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0;
    // While a removal is pending the query gets key 0 instead of the title's own. Title 15 with
    // its invoices about to be unlinked is thus asked for as 0, and its invoices leave the screen
    // although the save has not run yet.
    Q_NotaEntrada.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(origem.remocaoPendente() ? 0 : chave);
    Q_NotaEntrada.open();
}

void TF_Titulo_Pagar_Detalhe::RG_OrigemClick(int indice)
{
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return;
    // A closed query counts as no invoices, and origem.click takes this number into account when
    // it judges the change.
    const int notas = Q_NotaEntrada.active() ? Q_NotaEntrada.recordCount() : 0;
    // A returned index means the change was refused and names the button to go back to; no value
    // means it was accepted. If button 3 is clicked and 0 comes back, button 0 is chosen again and
    // the title gets the first origin code.
    if (const std::optional<int> volta = origem.click(*t, tela_, indice, notas)) {
        RG_Origem->setItemIndex(*volta);
        // The group has already written the clicked value into the title, so resetting the button
        // is not enough: the field has to be put back too, or the save would store the refused
        // origin.
        if (t->editing() && *volta >= 0 && *volta < RG_Origem->values().size())
            t->fieldByName(QStringLiteral("ORIGEM")).setAsString(RG_Origem->values().at(*volta));
        RG_Origem->update();
        return;
    }
    // The invoices are read again only when the click left a removal pending, which empties their
    // list.
    if (origem.remocaoPendente())
        reabreNotaEntrada();
    // The accepted button becomes the new entry point, so the next click is judged from it and not
    // from the one chosen at opening.
    origem.enter(indice);
}

// Adds nothing to the base deletion; what the form itself contributes hangs on the OnCommit
// handler set in FormCreate.
void TF_Titulo_Pagar_Detalhe::ExcluiRegistro(db::Query& tabela) { TF_DetailGrid2::ExcluiRegistro(tabela); }

} // namespace kavro::payables
