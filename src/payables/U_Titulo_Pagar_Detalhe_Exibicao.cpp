// The detail form's tabs and its show: the datasets reopened for the title, the control rules in
// order with the field rules they run between, the invoice context's due dates.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "payables/CabecalhoTituloPagar.h"
#include "payables/DadosDetalheTitulo.h"
#include "payables/EncargosTituloPagar.h"
#include "payables/HistoricoPagamentoTitulo.h"
#include "payables/RegrasTituloPagar.h"
#include "payables/ResumoLiquidadoTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/VinculosTituloPagar.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::payables {

namespace {

const QString kAbaNota = QStringLiteral("TabSheetNotaEntrada");

// Object names are plain ASCII, captions are UTF-8 because of the accents, and an ampersand in a
// caption marks its access key. The button starts without a parent: the layout hands it to the
// page, so the layout must already belong to one, as those from linha in montaAbas do.
QToolButton* botaoAba(QBoxLayout* l, const char* nome, const char* texto)
{
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(nome));
    b->setText(QString::fromUtf8(texto));
    l->addWidget(b);
    return b;
}

// Puts a grid at the bottom of a page, so the order of calls decides the order on screen. The page
// must already have its layout, since aba->layout() is used unchecked; montaAbas creates it
// together with the page. Rows can't be edited here: both the model and the grid are set
// read-only.
framework::TDBGrid* gradeAba(QWidget* aba, const char* nome, db::DatasetModel* m)
{
    auto* g = new framework::TDBGrid;
    g->setObjectName(QLatin1String(nome));
    // A Qt view doesn't own its model, so the grid is made its parent and the two are destroyed
    // together.
    m->setParent(g);
    m->setReadOnly(true);
    g->setModel(m);
    g->setReadOnly(true);
    aba->layout()->addWidget(g);
    return g;
}

// For grids that need no row styling; the conversion grids call the other overload with their own
// model.
framework::TDBGrid* gradeAba(QWidget* aba, const char* nome, db::DataSource* fonte)
{
    return gradeAba(aba, nome, new db::DatasetModel(fonte));
}

// A conversion grid's rows: the title's own row navy and bold, the others black.
class ModeloConversao : public db::DatasetModel {
public:
    // The title's key comes in as a callback, not a number, because the model is built once in
    // montaAbas while the title changes from show to show.
    ModeloConversao(db::DataSource* fonte, std::function<double()> chaveTitulo)
        : DatasetModel(fonte), chaveTitulo_(std::move(chaveTitulo))
    {
    }
    // Answers only the colour and font roles itself; text, alignment and the rest stay with
    // DatasetModel.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::ForegroundRole && role != Qt::FontRole)
            return DatasetModel::data(index, role);
        // The view may ask for a row while the query is closed or has just shrunk. An empty
        // variant then makes it fall back to its default look, and no row is read.
        db::Query* q = dataSet();
        if (!q || !q->active() || index.row() >= q->recordCount())
            return {};
        double chaveLinha = 0;
        // The key is read inside the callback because fieldByName speaks for whichever row the
        // query stands on, and the row being painted is rarely that one.
        q->readRow(index.row(), [&] { chaveLinha = q->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat(); });
        // With the title's key at 50, the row with key 50 gets the highlighted style and a row
        // with key 51 the plain one. The last argument is false because the model can't know about
        // selection; DelegateConversao deals with that.
        const EstiloLinha estilo = estiloLinhaConversao(chaveLinha, chaveTitulo_(), false);
        if (role == Qt::ForegroundRole)
            return estilo.cor;
        QFont fonte;
        fonte.setBold(estilo.negrito);
        return fonte;
    }

private:
    std::function<double()> chaveTitulo_;
};

// The selected cell of the focused conversion grid: white, not bold.
class DelegateConversao : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call comes first since it copies the model's font and colour into the option; run
    // afterwards, it would overwrite the selected style with the row's own. The delegate must be
    // created with the grid as its parent, because that is how it learns about focus. Without
    // focus or selection the model's style stands.
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, index);
        const auto* grade = qobject_cast<const QWidget*>(parent());
        if (!(opcao->state & QStyle::State_Selected) || !grade || !grade->hasFocus())
            return;
        // The two zero keys carry no title: the true flag is what asks for the selected style.
        const EstiloLinha estilo = estiloLinhaConversao(0, 0, true);
        opcao->font.setBold(estilo.negrito);
        // Both palette roles are set so that the colour holds whether the style paints the cell
        // with the highlighted or the normal text role.
        opcao->palette.setColor(QPalette::HighlightedText, estilo.cor);
        opcao->palette.setColor(QPalette::Text, estilo.cor);
    }
};

// Tolerates a title query that lacks the column: the result is then an empty string, the same as
// for a blank value. Callers that must tell the two apart have to use findField themselves, as
// entradaControles does for DATA_INTEGRACAO.
QString textoDetalhe(db::Query& t, const char* campo)
{
    const db::Field* f = t.findField(QLatin1String(campo));
    return f ? f->asString() : QString();
}

// A missing column counts as 0, so tests such as "greater than 0" or "different from 0" simply
// come out false.
double numeroDetalhe(db::Query& t, const char* campo)
{
    const db::Field* f = t.findField(QLatin1String(campo));
    return f ? f->asFloat() : 0;
}


// Ties a label to one field of a data source. The text is right-aligned so that amounts stacked in
// a panel line up.
framework::TDBText* textoDados(const QString& nome, db::DataSource* fonte, const char* campo)
{
    auto* t = new framework::TDBText;
    t->setObjectName(nome);
    t->setDataSource(fonte);
    t->setDataField(QLatin1String(campo));
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return t;
}

// The object name matters as much as the text: captions are later changed, and labels found, by
// name, for example LbNacional in FormClose.
QLabel* rotulo(const char* nome, const char* texto)
{
    auto* l = new QLabel(QString::fromUtf8(texto));
    l->setObjectName(QLatin1String(nome));
    return l;
}

} // namespace

// The summary of "Histórico Pagamento": the legend, the national panel (original, updated, settled
// per currency, open), the quote and the foreign panel headed by the currency's symbol. A hidden row
// leaves no gap.
void TF_Titulo_Pagar_Detalhe::montaResumoHistorico(QWidget* aba)
{
    auto* paineis = new QHBoxLayout;
    // The cast relies on montaAbas giving every page a QVBoxLayout. The panels land below whatever
    // the page holds at that moment, here the DBGridBaixa grid.
    static_cast<QVBoxLayout*>(aba->layout())->addLayout(paineis);
    auto* legenda = new QGroupBox(QStringLiteral("Legenda"));
    legenda->setObjectName(QStringLiteral("pnlLegenda"));
    auto* ll = new QVBoxLayout(legenda);
    ll->addWidget(rotulo("lblLiquidacao", "Liquidação"));
    auto* estorno = rotulo("lblEstorno", "Estorno");
    estorno->setStyleSheet(QStringLiteral("color: red"));
    ll->addWidget(estorno);
    paineis->addWidget(legenda);

    auto* nacional = new QWidget;
    nacional->setObjectName(QStringLiteral("pnlMoedaNacional"));
    auto* ln = new QGridLayout(nacional);
    ln->addWidget(rotulo("lbMoedaNacional", "Moeda Nacional"), 0, 0, 1, 2);
    struct Linha {
        const char* rotulo;
        const char* texto;
        const char* valor;
        db::DataSource* fonte;
        const char* campo;
    };
    // Two sources feed this panel: the title's own query gives the first two amounts, the summary
    // query the settled ones. The three settled rows share the caption "Liquidado" until
    // legendasMoedasTitulo sets the captions for the title's currencies.
    const Linha linhas[] = {{"lblOriginal", "Original", "DBTextOriginal", titulos_, "VALOR_TITULO"},
                            {"lblAtualizado", "Atualizado", "DBTextAtualizado", titulos_, "VALOR_ATUALIZADO"},
                            {"LbNacional", "Liquidado", "DBTextLiquidadoN", &DS_Resumo, "VALOR_LIQUIDADO_N"},
                            {"LbEstrangeira1", "Liquidado", "DBTextLiquidado1E", &DS_Resumo, "VALOR_LIQUIDADO1_E"},
                            {"LbEstrangeira2", "Liquidado", "DBTextLiquidado2E", &DS_Resumo, "VALOR_LIQUIDADO2_E"}};
    // Row 0 holds the heading, so the five lines take rows 1 to 5. The increment sits in the
    // second call, after the label has used the same row, and leaves i at 6 for "Em Aberto".
    int i = 1;
    for (const Linha& l : linhas) {
        ln->addWidget(rotulo(l.rotulo, l.texto), i, 0);
        ln->addWidget(textoDados(QLatin1String(l.valor), l.fonte, l.campo), i++, 1);
    }
    ln->addWidget(rotulo("lblEmAberto", "Em Aberto"), i, 0);
    // A plain label, not a bound one: the open amount is calculated by emAbertoHistorico, and
    // FormShow looks this label up by name to write it.
    auto* aberto = rotulo("DBTextEmAberto", "");
    aberto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ln->addWidget(aberto, i, 1);
    paineis->addWidget(nacional);

    auto* cotacao = new QGroupBox(QStringLiteral("Cotação"));
    cotacao->setObjectName(QStringLiteral("pnlCotacao"));
    auto* lc = new QVBoxLayout(cotacao);
    lc->addWidget(textoDados(QStringLiteral("DBTextValorCambio"), &DS_Cotacao, "VALOR_CAMBIO"));
    lc->addWidget(textoDados(QStringLiteral("DBTextCotacaoHoje"), &DS_Cotacao, "COTACAO_HOJE"));
    paineis->addWidget(cotacao);

    auto* estrangeira = new QGroupBox;
    estrangeira->setObjectName(QStringLiteral("pnlMoedaEstrangeira"));
    auto* le = new QVBoxLayout(estrangeira);
    // The names are built from the field, giving for instance DBTextVALOR_TOTAL, so renaming a
    // column here also renames the widget that other code may look up.
    for (const char* campo : {"VALOR_TOTAL", "VALOR_ATUALIZADO_DOLAR", "VALOR_LIQUIDO_DOLAR"})
        le->addWidget(textoDados(QStringLiteral("DBText") + QLatin1String(campo), titulos_, campo));
    paineis->addWidget(estrangeira);
    paineis->addStretch();
}

// Builds the pages first and fills them afterwards. "Documento" must stay first, because FormShow
// and FormClose return to it by index 0; the other pages are reached by object name, so their
// order is free but their names are not.
void TF_Titulo_Pagar_Detalhe::montaAbas()
{
    struct Aba {
        const char* nome;
        const char* legenda;
    };
    for (const Aba& a : {Aba{"TabSheet1", "Documento"}, Aba{"TabSheet2", "Distribuição Financeira"}, Aba{"tbFavorecido", "Favorecido"},
                         Aba{"TabSheet4", "Modalidade Pagamento"}, Aba{"TabSheet3", "Histórico Pagamento"},
                         Aba{"TabSheet5", "Ocorrências"}, Aba{"tabAnexos", "Anexos"}, Aba{"TabSheetNotaEntrada", "Nota Entrada"},
                         Aba{"TabSheet7", "Histórico Cancelamento PagFor"}, Aba{"tbs_Conversao", "Conversão"},
                         Aba{"tabTitulosAdiantamento", "Títulos de Adiantamento"},
                         Aba{"tbHistoricoCancelamentoBaixa", "Hist. Cancelamento Baixa"},
                         Aba{"tbsHistoricoAprovacao", "Histórico Aprovação"}}) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(a.nome));
        new QVBoxLayout(w);
        PageControl1->addTab(w, QString::fromUtf8(a.legenda));
    }
    // Finds a page among the tab control's descendants, which works only once addTab has adopted
    // it. An unknown name gives a null pointer that the calls below would use unchecked.
    const auto aba = [this](const char* nome) { return PageControl1->findChild<QWidget*>(QLatin1String(nome)); };
    // Adds an empty horizontal row at the bottom of the page. The layout is attached before it is
    // returned, so buttons added to it get their parent at once.
    const auto linha = [](QWidget* w) {
        auto* l = new QHBoxLayout;
        static_cast<QVBoxLayout*>(w->layout())->addLayout(l);
        return l;
    };
    montaAbaDistribuicao(aba("TabSheet2"));
    auto* favorecido = aba("tbFavorecido");
    auto* lbl = new QLabel(QStringLiteral("CNPJ"));
    lbl->setObjectName(QStringLiteral("lblCGCFavorecido"));
    favorecido->layout()->addWidget(lbl);
    auto* cgc = new framework::TDBEdit;
    cgc->setObjectName(QStringLiteral("edtCGCFavorecido"));
    cgc->setDataSource(titulos_);
    cgc->setDataField(QStringLiteral("CNPJ_CPF_FAVORECIDO"));
    favorecido->layout()->addWidget(cgc);
    QHBoxLayout* modalidade = linha(aba("TabSheet4"));
    botaoAba(modalidade, "SpeedButton1", "Ad&iciona");
    botaoAba(modalidade, "SpeedButton2", "&Modifica");
    botaoAba(modalidade, "SpeedButton3", "Excl&ui");
    modalidade->addStretch();
    // On this page the buttons come above the grid because their row was added before it.
    gradeAba(aba("TabSheet4"), "DBGrid3", &DS_Titulo_Modalidade);
    gradeAba(aba("TabSheet3"), "DBGridBaixa", &DS_Baixa);
    // "Histórico Pagamento" reads from top to bottom as grid, summary, print button; that is
    // simply the order of these calls.
    montaResumoHistorico(aba("TabSheet3"));
    QHBoxLayout* historico = linha(aba("TabSheet3"));
    b_imprimir = botaoAba(historico, "b_imprimir", "Im&prime");
    b_imprimir->setToolTip(QStringLiteral("Imprime Histórico Pagamento"));
    historico->addStretch();
    QHBoxLayout* ocorrencia = linha(aba("TabSheet5"));
    botaoAba(ocorrencia, "b_add_ocorrencia", "&Adiciona");
    botaoAba(ocorrencia, "b_del_ocorrencia", "&Exclui");
    ocorrencia->addStretch();
    auto* anexos = new framework::TDBGrid;
    anexos->setObjectName(QStringLiteral("DBGridAnexos"));
    aba("tabAnexos")->layout()->addWidget(anexos);
    {
        // the advance totals of "Compensação"
        auto* total = new QWidget;
        total->setObjectName(QStringLiteral("p_Total"));
        auto* l = new QHBoxLayout(total);
        // The field name serves both as the binding and as the end of the widget's name.
        // reabreTotais formats the same four fields, so a total added here needs adding there too.
        for (const auto& [campo, texto] : {std::pair{"VALOR_ADIANTAMENTO", "Valor Título"}, std::pair{"T_COMPENSADO", "Compensado"},
                                           std::pair{"T_RESARCIDO", "Ressarcido"}, std::pair{"SALDO", "Saldo"}}) {
            l->addWidget(new QLabel(QString::fromUtf8(texto)));
            l->addWidget(textoDados(QStringLiteral("DBText") + QLatin1String(campo), &DS_Total, campo));
        }
        l->addStretch();
        aba("TabSheetNotaEntrada")->layout()->addWidget(total);
    }
    gradeAba(aba("TabSheetNotaEntrada"), "DBGridNotaEntrada", &DS_NotaEntrada);
    QHBoxLayout* nota = linha(aba("TabSheetNotaEntrada"));
    SpeedButton6 = botaoAba(nota, "SpeedButton6", "&Vencimentos");
    botaoAba(nota, "btnAnexos", " &Anexos");
    nota->addStretch();
    gradeAba(aba("TabSheet7"), "DBGrid6", &DS_HistoricoCancelamentoPagFor);
    // Evaluated each time a row is styled, so the grids follow the title now open. With the title
    // query closed or the column absent it gives 0.
    const auto chaveTitulo = [this] {
        const db::Query* t = titulos_ ? titulos_->dataSet() : nullptr;
        const db::Field* f = t && t->active() ? t->findField(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")) : nullptr;
        return f ? f->asFloat() : 0.0;
    };
    for (auto [nome, fonte] : {std::pair{"DBGridConversaoOrigem", &DS_ConversaoOrigem}, std::pair{"DBGridConversaoDestino", &DS_ConversaoDestino}}) {
        framework::TDBGrid* g = gradeAba(aba("tbs_Conversao"), nome, new ModeloConversao(fonte, chaveTitulo));
        // setItemDelegate doesn't take ownership, so the grid as parent both frees the delegate
        // and gives it the widget whose focus it checks.
        g->setItemDelegate(new DelegateConversao(g));
    }
    gradeAba(aba("tabTitulosAdiantamento"), "DBGridTitulosAdiantamento", &DS_TitulosAdiantamento);
    gradeAba(aba("tbHistoricoCancelamentoBaixa"), "DBGridHistoricoCancelamento", &DS_HistoricoCancelamento);
    gradeAba(aba("tbsHistoricoAprovacao"), "DBGridHistoricoAprovacao", &DS_HistoricoAprovacao);

    // The menu entries repeat the two buttons and get an empty key sequence, so they claim no
    // shortcut of their own.
    Vencimentos1 = addMenuItem(PopupMenu1, QStringLiteral("Vencimentos1"), QStringLiteral("&Vencimentos"), QKeySequence());
    MenuItem6 = addMenuItem(PopupMenu1, QStringLiteral("MenuItem6"), QStringLiteral("Im&prime"), QKeySequence());
    ui::connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(SpeedButton6); });
    // b_imprimirClick throws Abort when there is nothing to print, and an exception must not
    // travel through Qt's signal dispatch, hence the guarded connection.
    ui::connectGuarded(b_imprimir, &QToolButton::clicked, this, [this] { b_imprimirClick(b_imprimir); });
    // the menu twins act only while their button does
    ui::connectGuarded(Vencimentos1, &QAction::triggered, this, [this] {
        if (SpeedButton6->isEnabled())
            SpeedButton6Click(Vencimentos1);
    });
    ui::connectGuarded(MenuItem6, &QAction::triggered, this, [this] {
        if (b_imprimir->isEnabled())
            b_imprimirClick(MenuItem6);
    });
    // Connected last on purpose: a tab widget emits currentChanged when its first page is added,
    // and a handler connected earlier would run while the grids and buttons didn't exist yet.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { ui::guard([&] { PageControl1Change(i); }); });
}

// The way the rule functions reach the screen: they return lists of actions naming widgets, and
// this carries a list out on the form.
void TF_Titulo_Pagar_Detalhe::aplica(const AcoesTela& acoes) { framework::aplicaAcoesTela(this, acoes); }

// Takes a snapshot of what the control rules need, so that they can decide without touching the
// form. It runs queries of its own and is repeated at every tab change through
// desabilita_origem_avulso, so anything slow added here is felt there. With no open title it
// returns the defaults.
EntradaControlesTitulo TF_Titulo_Pagar_Detalhe::entradaControles()
{
    EntradaControlesTitulo e;
    db::Query* t = titulos_->dataSet();
    if (!t || !t->active())
        return e;
    // Insert and edit are told apart; any other dataset state counts as consultation.
    e.estado = t->state() == db::DatasetState::Insert ? EntradaControlesTitulo::Estado::Insercao
               : t->state() == db::DatasetState::Edit ? EntradaControlesTitulo::Estado::Edicao
                                                      : EntradaControlesTitulo::Estado::Consulta;
    e.origem = textoDetalhe(*t, "ORIGEM");
    e.situacaoAprovacao = textoDetalhe(*t, "SITUACAO_APROVACAO");
    e.aprovacaoPagamento = int(db::convert::toFloat(core::valorConfiguracao("APROVACAO_PAGAMENTO")));
    e.replicacaoDados = int(db::convert::toFloat(core::valorConfiguracao("UTILIZA_REPLICACAO_DADOS")));
    e.metodoC = core::valorConfiguracao("CALCULO_FATURAMENTO").toString() == QLatin1String("METODO_C");
    e.academico = db::convert::toFloat(core::valorConfiguracao("UTILIZA_ACADEMICO")) == 1;
    // Without a list form these fields keep their defaults.
    if (lista) {
        e.contextoNota = lista->ITitulo_Pagar::contextoNota.aberta;
        e.cadastroContrato = lista->v_CadastroContrato;
        e.capitalGiro = lista->vCapitalGiro;
        e.tituloLista = lista->titulo;
        e.listaVisivel = lista->isVisible();
    }
    e.ativaOuDesativa = AtivaOuDesativa != 0;
    e.notaEntradaFechada = v_nota_entrada_fechado != 0;
    e.tributacaoEntrada = numeroDetalhe(*t, "SEQUENCIAL_TRIBUTACAO_ENTRADA") > 0;
    e.adiantamentoFornecedor = AdiantamentoFornecedorDetalhe;
    e.alteraTituloPagar = 0;
    {
        // The block limits the query's lifetime to this one lookup, by the company of the title
        // and not that of the session. A company without a parameter row keeps the 0 set above.
        db::Query p;
        p.sql() << "SELECT /*PRG #4044*/ ALTERA_TITULO_PAGAR FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa";
        p.paramByName(QStringLiteral("empresa")).setAsFloat(numeroDetalhe(*t, "CODIGO_EMPRESA"));
        p.open();
        if (!p.isEmpty())
            e.alteraTituloPagar = p.fieldByName(QStringLiteral("ALTERA_TITULO_PAGAR")).asFloat();
    }
    // The user's right to change the distribution is looked up only when payment approval is on
    // and the title's situation is "A" or "V"; otherwise the field keeps its default.
    if (e.aprovacaoPagamento == 1 && (e.situacaoAprovacao == QLatin1String("A") || e.situacaoAprovacao == QLatin1String("V")))
        e.alterarDistribuicao = alterarDistribuicaoUsuario(core::usuarioAtual());
    // This is the form's value at the time of the snapshot. FormShow changes the member right
    // after the first rules, which is why it passes the new value to regrasAtivacao separately.
    e.alteraDistribuicao = altera_distribuicao;
    const db::Field* integracao = t->findField(QStringLiteral("DATA_INTEGRACAO"));
    // Both signs are required: a title with an integration date but a NUMERO_RECNO_DATAFLEX of 0
    // doesn't count as integrated.
    e.integrado = integracao && !integracao->isNull() && numeroDetalhe(*t, "NUMERO_RECNO_DATAFLEX") != 0;
    // Means something only after the payment history has been opened; while Q_Baixa is closed it
    // reads as "no settlements".
    e.historicoComBaixas = Q_Baixa.active() && !Q_Baixa.isEmpty();
    e.dataEmissaoEditavel = habilitarDataEmissao(*t);
    // Under METODO_C the rules also look at the stored title, not only at the values on screen,
    // and measure the days to the original due date from the server's date.
    if (e.metodoC) {
        const db::Field* vencimento = t->findField(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"));
        const TituloGravadoMetodoC g = tituloGravadoMetodoC(numeroDetalhe(*t, "SEQUENCIAL_TITULO_PAGAR"),
                                                            vencimento ? vencimento->asDate() : QDate(), core::dataServidor().date());
        e.recnoDataflexGravado = g.recnoDataflex;
        e.diasAteVencimentoOriginal = g.diasAteVencimentoOriginal;
        e.situacaoAprovacaoGravada = g.situacaoAprovacao;
    }
    return e;
}

// Reopens the detail queries for one title. The tabs that depend on their content are shown or
// hidden right after their query opens, because the test reads the fresh result. For the same
// reason Q_Parametros is opened before QTDE_APROVACAO_FINANCEIRA is read.
void TF_Titulo_Pagar_Detalhe::abreDatasetsTitulo(double chave)
{
    reabreCustos();
    reabre(Q_HistoricoCancelamentoPagFor, QStringLiteral("sequencial_titulo_pagar"), chave);
    tela_.mostra(QStringLiteral("TabSheet7"), !Q_HistoricoCancelamentoPagFor.isEmpty());
    db::Query* t = titulos_->dataSet();
    abreParametrosAprovacao(Q_Parametros, t && t->active() ? t->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value() : QVariant());
    reabre(Q_HistoricoAprovacao, QStringLiteral("sequencial_titulo_pagar"), chave);
    // The approval history appears only where more than one financial approval is configured: 2
    // shows the tab, 1 hides it.
    tela_.mostra(QStringLiteral("tbsHistoricoAprovacao"),
                 Q_Parametros.fieldByName(QStringLiteral("QTDE_APROVACAO_FINANCEIRA")).asFloat() > 1);
    reabreNotaEntrada();
    reabre(Q_TipoBaixa, QStringLiteral("CHAVE"), chave);
    reabreModalidades();
    reabreOcorrencias(chave);
    reabreAnexos(chave);
}

// The order carries meaning: the datasets open first, then the snapshot for the rules is taken,
// then the rule lists run one after another, each applied before the next is computed. Where two
// lists touch the same control, the later one is applied last.
void TF_Titulo_Pagar_Detalhe::FormShow(QObject* Sender)
{
    db::Query* t = titulos_->dataSet();
    MainTable = t;
    const bool ativo = t && t->active();
    const double chave = ativo ? t->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat() : 0;
    // 1-3
    pgcObservacao->setCurrentIndex(0);
    if (ativo) {
        reabreTotais(chave);
        layoutNotaEntrada(tela_, textoDetalhe(*t, "ORIGEM"));
    }
    aprovacao = false;
    // Kept before abreHistoricoPagamento is handed the query further down.
    sql_baixa = Q_Baixa.sqlText();
    if (Label6)
        Label6->setText(core::valorConfiguracao("CALCULO_FATURAMENTO").toString() == QLatin1String("METODO_C") ? QStringLiteral("Movimento")
                                                                                                         : QStringLiteral("Emissão"));
    // 4. the first control to focus
    QWidget* local = findChild<QWidget*>(QStringLiteral("DBEdit13"));
    // The first enabled one wins, in the order origin, DBEdit13, company; DBEditCodigoEspecie is
    // the fallback and is taken without a check. DBEdit13 may be missing from the form, so it is
    // tested for null first.
    FirstTabField = RG_Origem->isEnabled() ? static_cast<QWidget*>(RG_Origem)
                    : local && local->isEnabled() ? local
                    : DBEditEmpresa->isEnabled() ? static_cast<QWidget*>(DBEditEmpresa)
                                                 : static_cast<QWidget*>(DBEditCodigoEspecie);
    TF_DetailGrid2::FormShow(Sender);
    // 5-6
    plano_contas_unificado = int(db::convert::toFloat(core::valorConfiguracao("PLANO_CONTAS_UNIFICADO")));
    PageControl1->setCurrentIndex(0);
    // Without an open title only the general setup above takes place. Everything below reads the
    // record and relies on this return.
    if (!ativo)
        return;
    // The other amounts borrow VALOR's display format, so they show the same decimals. Columns the
    // query doesn't have are skipped.
    const QString formato = t->fieldByName(QStringLiteral("VALOR")).displayFormat;
    for (const char* c : {"MULTA", "MORA_DIARIA", "DESPESAS", "ABATIMENTO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESCONTO", "DESCONTO_DIARIO"})
        if (db::Field* f = t->findField(QLatin1String(c)))
            f->displayFormat = formato;
    // 7
    legendasMoedasTitulo(chave);
    // 8-9
    abreHistoricoPagamento(Q_Baixa, chave, core::dataServidor().date());
    // Printing needs at least one settlement row. The menu entry follows too, since it asks the
    // button whether it is enabled.
    b_imprimir->setEnabled(!Q_Baixa.isEmpty());
    if (auto* aberto = findChild<QLabel*>(QStringLiteral("DBTextEmAberto")))
        aberto->setText(format::formatFloat(QStringLiteral("##,###,##0.00"), emAbertoHistorico(Q_Baixa, numeroDetalhe(*t, "VALOR_ATUALIZADO"))));
    abreResumoTitulo(chave);
    abreCotacao(Q_Cotacao, *t, textoDetalhe(*t, "ORIGEM"));
    abreDatasetsTitulo(chave);
    // 10
    if (t->editing() && textoDetalhe(*t, "ORIGEM").isEmpty())
        t->fieldByName(QStringLiteral("ORIGEM")).setAsString(QStringLiteral("M"));
    // 11
    if (pedidoChequeTitulo(chave))
        ui::dialogs().information(QStringLiteral("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !"));
    // 12
    const EntradaControlesTitulo e = entradaControles();
    // The snapshot is taken after ORIGEM has had its default: a blank origin on a record in edit
    // mode has become "M" by now, so the rules and step 16 see "M". Changes made to the record
    // from here on, in the invoice and return steps, are not reflected in it.
    ControlesTitulo feitos = regrasInsercaoAprovacao(e);
    altera_distribuicao = feitos.alteraDistribuicao;
    aplica(feitos.acoes);
    // Applies a list and also keeps it, because regrasAtivacao and regrasFinais receive all the
    // actions taken so far and decide with them in view.
    const auto etapa = [&](const AcoesTela& acoes) {
        aplica(acoes);
        feitos.acoes.insert(feitos.acoes.end(), acoes.begin(), acoes.end());
    };
    // 13
    gerou_parcela = 0;
    if (lista && lista->ITitulo_Pagar::contextoNota.aberta) {
        const ContextoNotaEntrada& nota = lista->ITitulo_Pagar::contextoNota;
        const bool adiciona = nota.flag == QLatin1String("Adiciona");
        // An invoice that brings no due date leaves both dates blank, so a default already in the
        // record can't pass for a chosen one.
        if (adiciona && nota.InsereDataVencimentoTitulo.isEmpty() && t->editing()) {
            t->fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).clear();
            t->fieldByName(QStringLiteral("DATA_VENCIMENTO")).clear();
        }
        // The values were put in by code, so no field was ever left by the user. The exit rules of
        // DBEdit13 and the company are therefore run by hand, with the text now in each editor,
        // before the focus moves on.
        if ((adiciona || nota.flag == QLatin1String("AdicionaImpostoRetido")) && t->editing()) {
            if (auto* l = qobject_cast<framework::TDBEdit*>(local))
                localExit(*t, tela_, l->text());
            empresaExit(*t, tela_, DBEditEmpresa->text());
            tela_.foca(QStringLiteral("DBDateEdit2"));
        }
    }
    // 14
    etapa(regrasAtivacao(e, altera_distribuicao, feitos.acoes));
    // 15. return-invoice mode
    if (lista && lista->utiliza_devolucao == 1 && t->editing()) {
        // Company, supplier, amount and issue date come from the return, not from typing. The
        // supplier's name has to be fetched as well, since setting the code alone leaves the name
        // field as it was; an unknown supplier gives an empty name.
        t->fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(lista->v_EmpresaDevolucao);
        t->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(lista->v_ClienteDevolucao);
        db::Query f;
        f.sql() << "SELECT /*PRG #4044*/ RAZAO_SOCIAL FROM KAVRO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :fornecedor";
        f.paramByName(QStringLiteral("fornecedor")).setAsFloat(lista->v_ClienteDevolucao);
        f.open();
        t->fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).setAsString(f.isEmpty() ? QString() : f.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
        t->fieldByName(QStringLiteral("VALOR")).setAsFloat(lista->v_ValorDevolucao);
        t->fieldByName(QStringLiteral("DATA_EMISSAO")).setAsDateTime(core::dataServidor());
        // A return fills this one record, so starting another is blocked on both the button and
        // the menu.
        B_Novo->setEnabled(false);
        TF_DetailGrid2::Novo1->setEnabled(false);
        tela_.foca(QStringLiteral("DBEdit1"));
    }
    // 16
    if (e.origem == QLatin1String("M"))
        aplicaLocalCobranca(*t, tela_);
    // The origin rules and the distribution layout come before the locking rules, so a lock is
    // applied over whatever they enabled.
    etapa(regrasOrigem(e));
    exibeFechamentoCambio(*t, tela_);
    layoutDistribuicao();
    etapa(regrasBloqueio(e));
    // 17. the conversion the title takes part in, the advances that paid it
    const double conversao = conversaoDoTitulo(chave);
    // Both sides are searched by the conversion's number, not the title's, so each grid can list
    // other titles of the same conversion. That is why ModeloConversao has to mark the title's own
    // row.
    reabre(Q_ConversaoOrigem, QStringLiteral("SEQUENCIAL_CONVERSAO"), conversao);
    reabre(Q_ConversaoDestino, QStringLiteral("SEQUENCIAL_CONVERSAO"), conversao);
    tela_.mostra(QStringLiteral("tbs_Conversao"), !Q_ConversaoDestino.isEmpty());
    reabre(Q_TitulosAdiantamento, QStringLiteral("CHAVE"), chave);
    tela_.mostra(QStringLiteral("tabTitulosAdiantamento"), !Q_TitulosAdiantamento.isEmpty());
    // 18-19
    etapa(regrasFinais(e, feitos.acoes));
    // Checked after the last rule list, when the entry's visibility has been decided.
    if (!TF_DetailGrid2::Novo1->isVisible())
        TF_DetailGrid2::Novo1->setShortcut(QKeySequence());
    // 20
    reabre(Q_HistoricoCancelamento, QStringLiteral("sequencial_titulo"), chave);
    exibeOrdemVendaCompensacao(tela_, chave);
}

// Takes a fresh snapshot, so it also works after the record has changed since the show. The
// namespace is spelled out because the method hides the free function of the same name.
void TF_Titulo_Pagar_Detalhe::desabilita_origem_avulso() { aplica(payables::desabilita_origem_avulso(entradaControles())); }

void TF_Titulo_Pagar_Detalhe::reabreTotais(double chave)
{
    // Bound controls stay quiet during the reopening, and the scope guard turns them back on even
    // if the query throws. The formats are set afterwards, on the fields of the opened query.
    Q_Total.disableControls();
    const db::ScopeExit mostra{[this] { Q_Total.enableControls(); }};
    reabre(Q_Total, QStringLiteral("CHAVE"), chave);
    for (const char* c : {"VALOR_ADIANTAMENTO", "T_COMPENSADO", "T_RESARCIDO", "SALDO"})
        if (db::Field* f = Q_Total.findField(QLatin1String(c)))
            f->displayFormat = QStringLiteral("##,###,##0.00");
}

void TF_Titulo_Pagar_Detalhe::legendasMoedasTitulo(double chave)
{
    // Expects an open title; FormShow calls it only past its early return. Opening the
    // configuration also yields the currencies that decide the captions.
    const MoedasResumo m = abreConfigKavro(Q_ConfigKavro, chave);
    db::Query* t = titulos_->dataSet();
    aplicaLegendasResumo(tela_, legendasMoedas(m), m.comLinha, t->fieldByName(QStringLiteral("CODIGO_INDICE")).value());
}

// The summary depends on the title's currencies, so they are read again here and the method
// doesn't need legendasMoedasTitulo to have run first.
void TF_Titulo_Pagar_Detalhe::abreResumoTitulo(double chave) { abreResumo(Q_Resumo, chave, abreConfigKavro(Q_ConfigKavro, chave)); }

void TF_Titulo_Pagar_Detalhe::PageControl1Change(int indice)
{
    // An index of -1, sent when no page is current, gives a null page and ends here. Pages are
    // then recognised by object name, so moving a tab doesn't break the handler.
    QWidget* aba = PageControl1->widget(indice);
    if (!aba)
        return;
    const QString nome = aba->objectName();
    db::Query* t = titulos_->dataSet();
    if (nome == QLatin1String("TabSheet4"))
        reabreModalidades();
    if (nome == QLatin1String("TabSheet2"))
        GeraCustoTituloPagar();
    // Runs on each tab change, after the page's data has been refreshed, so that its locks are put
    // back over what the refresh may have changed.
    desabilita_origem_avulso();
    if (nome == QLatin1String("TabSheet3") && t && t->active())
        historicoPagamentoTabChange(*t, tela_);
    if (nome == QLatin1String("tbFavorecido") && t && t->active())
        documentoFavorecido(tela_, textoDetalhe(*t, "TIPO_PESSOA_FAVORECIDO_CCE"));
}

} // namespace kavro::payables
