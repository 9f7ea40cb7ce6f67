// The entry category of the invoice editor: its search button, F3 in its edit and the exit that
// applies it. The rules are the plain unit CategoriaEntrada; this file reads the row and the
// editor, calls it and applies the result to the controls and the row.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "inbound/nota/CategoriaEntrada.h"
#include "inbound/nota/ExibicaoNotaDetalhe.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/nota/RegrasNotaEntrada.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/EventGuard.h"

#include <QAction>
#include <algorithm>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// F3 of the category and origin edits.
class TeclasCategoriaNota : public QObject {
public:
    // The filter is a child of the editor, so Qt deletes it together with the editor and the
    // stored reference holds for the filter's whole life.
    explicit TeclasCategoriaNota(TF_Nota_Entrada_Detalhe_Novo& editor) : QObject(&editor), editor_(editor) {}

    // Hands key presses of the two watched edits to the editor's handlers by reference. A handler
    // that has used the key sets it to 0, and the true returned here keeps the edit from seeing
    // it. Other events and keys pass through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            int key = static_cast<QKeyEvent*>(event)->key();
            // The handlers run inside the guard because this is called straight from Qt's event
            // delivery. When the guard reports a failure the key is swallowed too, so the edit
            // does not act on a key whose handler did not finish.
            const bool ok = ui::guard([&] {
                if (watched == editor_.DBEdit28)
                    editor_.DBEdit28KeyDown(watched, key);
                else if (watched == editor_.dbNFOrigem)
                    editor_.dbNFOrigemKeyDown(watched, key);
            });
            if (!ok || key == 0)
                return true;
        }
        return false;
    }

private:
    TF_Nota_Entrada_Detalhe_Novo& editor_;
};

// Reads a setting or column as an int, with null counting as 0, so a missing setting behaves like
// one that is switched off.
int inteiroCategoria(const QVariant& v)
{
    return v.isNull() ? 0 : int(db::convert::toLargeInt(v));
}

// Shows or hides a control; a tab page by its tab.
void mostraCategoria(QWidget* w, bool visivel)
{
    // Qt keeps tab pages inside an inner stacked widget, so the tab widget is not the page's
    // direct parent and has to be searched for upwards. A null control skips the loop and the call
    // does nothing.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* abas = qobject_cast<QTabWidget*>(p)) {
            const int i = abas->indexOf(w);
            // Index -1 means the control lies deeper inside a page and is not the page itself. The
            // search then stops at this nearest tab widget and the control's own visibility is set
            // instead.
            if (i >= 0) {
                abas->setTabVisible(i, visivel);
                return;
            }
            break;
        }
    if (w)
        w->setVisible(visivel);
}

// Closing first makes the open read the rows afresh. A query without a statement is left closed,
// since there is nothing to run.
void reabreListaCategoria(db::Query& q)
{
    q.close();
    if (!q.sql().isEmpty())
        q.open();
}

} // namespace

// Builds the controls of the category, returns and reception, and connects their handlers. The
// panels, the tax memo, the edits and the buttons used here without a null check must already
// exist, and the method is meant for one run per editor because it creates new controls.
void TF_Nota_Entrada_Detalhe_Novo::montaControlesCategoria()
{
    // origin-invoice labels and search beside the origin edits
    auto* esquerda = qobject_cast<QGridLayout*>(pnTopoEsquerdo->layout());
    lblNFOrigem = new QLabel(QStringLiteral("NF Origem"), pnTopoEsquerdo);
    lblNFOrigem->setObjectName(QStringLiteral("lblNFOrigem"));
    lblSerieOrigem = new QLabel(QStringLiteral("Série NF Origem"), pnTopoEsquerdo);
    lblSerieOrigem->setObjectName(QStringLiteral("lblSerieOrigem"));
    b_NF_Origem = new QToolButton(pnTopoEsquerdo);
    b_NF_Origem->setObjectName(QStringLiteral("b_NF_Origem"));
    b_NF_Origem->setText(QStringLiteral("..."));
    // The order of this list is the order in which the layout of pnOrigem receives the controls:
    // number label and edit, series label and edit, then the search button. Moving them into one
    // panel lets them be placed as a group.
    if (esquerda && pnOrigem) {
        for (QWidget* w : std::initializer_list<QWidget*>{lblNFOrigem, dbNFOrigem, lblSerieOrigem, dbSerieOrigem, b_NF_Origem}) {
            w->setParent(pnOrigem);
            pnOrigem->layout()->addWidget(w);
        }
    }

    // the reception: its edit and search in PnRecepcao, a second search at the top
    DBEdit16 = new framework::TDBEdit(PnRecepcao);
    DBEdit16->setObjectName(QStringLiteral("DBEdit16"));
    DBEdit16->setMaximumWidth(90);
    PnRecepcao->layout()->addWidget(DBEdit16);
    SpeedButton7 = new QToolButton(PnRecepcao);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setText(QStringLiteral("..."));
    PnRecepcao->layout()->addWidget(SpeedButton7);
    SpeedButton5 = addToolButton(QStringLiteral("SpeedButton5"), QStringLiteral("Recepção"), QStringLiteral("Recepção Produto"));
    if (auto* rotulo = PnRecepcao->findChild<QLabel*>(QStringLiteral("LabelRecepcao")))
        rotulo->setText(QStringLiteral("Recepção Produto"));

    // the tax authority's additional information: its own group over the memo
    if (QWidget* memoPai = DBMemoInformacoesFisco->parentWidget()) {
        grpInformacoesfisco = new QGroupBox(QStringLiteral("Informações Adicionais do Fisco"), memoPai);
        grpInformacoesfisco->setObjectName(QStringLiteral("grpInformacoesfisco"));
        auto* l = new QVBoxLayout(grpInformacoesfisco);
        l->setContentsMargins(4, 4, 4, 4);
        // The new group's title carries the same caption, so the old label is hidden to avoid
        // showing it twice.
        if (auto* rotulo = memoPai->findChild<QLabel*>(QStringLiteral("LabelInformacoesFisco")))
            rotulo->hide();
        // The memo leaves its old layout before it changes parent, so that layout no longer
        // manages a widget that now belongs to the group. The group then joins the old parent's
        // layout in its place.
        memoPai->layout()->removeWidget(DBMemoInformacoesFisco);
        DBMemoInformacoesFisco->setParent(grpInformacoesfisco);
        l->addWidget(DBMemoInformacoesFisco);
        memoPai->layout()->addWidget(grpInformacoesfisco);
    }

    // the destination state of a freight invoice, on the top panel of the cost distribution
    lblUFDestino = new QLabel(QStringLiteral("UF Destino"), pnDistribuicaoFinanceiraTopo);
    lblUFDestino->setObjectName(QStringLiteral("lblUFDestino"));
    pnDistribuicaoFinanceiraTopo->layout()->addWidget(lblUFDestino);
    cbUFDestino = new framework::TDBLookupComboBox(pnDistribuicaoFinanceiraTopo);
    cbUFDestino->setObjectName(QStringLiteral("cbUFDestino"));
    cbUFDestino->setListSource(&DS_UF);
    // Key and list field are the same column, so the stored value is also the text shown.
    cbUFDestino->setKeyField(QStringLiteral("UF"));
    cbUFDestino->setListField(QStringLiteral("UF"));
    pnDistribuicaoFinanceiraTopo->layout()->addWidget(cbUFDestino);
    Q_UF.setObjectName(QStringLiteral("Q_UF"));
    // The first branch adds an empty row, which lets the user choose no state; its CAST gives the
    // column a type for the union. Oracle sorts nulls last in ascending order, so the empty row
    // comes after the states. The query is opened later, in aplicaEfeitosCategoria, when the
    // category asks for it.
    Q_UF.sql() = QStringList{QStringLiteral("SELECT /*PRG #1754*/ CAST(NULL AS VARCHAR(2)) UF FROM DUAL"),
                             QStringLiteral("UNION ALL SELECT E.UF FROM KAVRO_MAT.ESTADO E"),
                             QStringLiteral(" ORDER BY 1")};
    Q_UF.readOnly = true;

    // the return's financial rule
    cxDB_RegraFinanceira->setItems({QStringLiteral("Reembolso"), QStringLiteral("Compensação")});
    // Values pair with the captions above by position: "Reembolso" stores R and "Compensação"
    // stores C. Change the two lists together.
    cxDB_RegraFinanceira->setValues({QStringLiteral("R"), QStringLiteral("C")});
    SpeedButton8->setToolTip(QStringLiteral("Adiciona registro "));
    SpeedButton9->setToolTip(QStringLiteral("Exclui registro "));

    // One filter serves both edits and tells them apart by the watched object, so another edit
    // needs a branch in eventFilter as well as an entry in this list.
    auto* teclas = new TeclasCategoriaNota(*this);
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit28, dbNFOrigem})
        w->installEventFilter(teclas);
    // the exit runs once the edit has written the value typed back into the row
    DBEdit28->OnExit = [this](QObject* sender) { DBEdit28Exit(sender); };
    // the header in the order of the screen
    {
        // Chains the edits pairwise, remembering the last one that exists. If DBEdit28 were null,
        // DBEdtCNPJPessoa would lead straight to DBEdtModeloDocumento and the chain would stay
        // whole.
        QWidget* anterior = nullptr;
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit5, DBEdit1, DBEdtCNPJPessoa, DBEdit28, DBEdtModeloDocumento, DBEdit2,
                                                          DBEdit3, DBEdit4, DBEdit_ChaveAcessoNFe, dbDataEmissao, DBDateEdit1}) {
            if (!w)
                continue;
            if (anterior)
                QWidget::setTabOrder(anterior, w);
            anterior = w;
        }
    }
    ui::connectGuarded(b_categoria, &QToolButton::clicked, this, [this] { b_categoriaClick(b_categoria); });
    ui::connectGuarded(b_NF_Origem, &QToolButton::clicked, this, [this] { b_NF_OrigemClick(b_NF_Origem); });
    ui::connectGuarded(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(SpeedButton8); });
    ui::connectGuarded(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(SpeedButton9); });
    montaControlesRecepcao();
}

// Passes the configured start and the invoice's entry date to the free function of the same name,
// which decides. The inbound:: prefix is required, because inside the class the bare name finds
// this member. Without a row the date is null.
bool TF_Nota_Entrada_Detalhe_Novo::usaNovaDevolucaoFinanceira()
{
    return inbound::usaNovaDevolucaoFinanceira(configuracao(QStringLiteral("INICIO_NOVA_DEV_FINANCEIRA")),
                                               MainTable ? valorNota(QStringLiteral("DATA_ENTRADA")) : QVariant());
}

// Searches for a category and applies the one chosen through DBEdit28Exit, the same path as typing
// it. The row is put into edit state first, because fields are written here and the exit does its
// main work only on a row being edited.
void TF_Nota_Entrada_Detalhe_Novo::b_categoriaClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    db::Query& nota = *MainTable;
    if (!nota.editing())
        nota.edit();
    // These two fields are cleared before the search opens, so they stay empty even if the user
    // then picks nothing. findField lets a row without them pass.
    for (const char* campo : {"CODIGO_FUNCIONARIO", "NOME"})
        if (db::Field* f = nota.findField(QString::fromLatin1(campo)))
            f->setValue(QVariant());
    if (!DBEdit28->isEnabled())
        return;
    DBEdit28->setFocus();
    PedidoPesquisaNota pedido;
    pedido.sql = sqlPesquisaCategoria();
    pedido.colunaResultado = 2;
    const QVariant escolhida = abrePesquisaNota(pedido, true);
    // A null result means that nothing was chosen; the row keeps its category and no effects are
    // applied.
    if (escolhida.isNull())
        return;
    nota.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setValue(escolhida);
    // The value was set from code and not typed, so the exit is called directly; otherwise the
    // effects would wait until the focus left the edit.
    DBEdit28Exit(b_categoria);
}

// F3 acts as a click on the search button. While that button is disabled the key is left as it is
// and goes on to the edit.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit28KeyDown(QObject* /*Sender*/, int& key)
{
    if (key == Qt::Key_F3 && b_categoria->isEnabled()) {
        key = 0;
        b_categoriaClick(b_categoria);
    }
}

// Applies the row's category to the editor. It refreshes the parameters and category flags,
// gathers the facts in an EntradaCategoria, lets efeitosCategoria work out the effects, has
// aplicaEfeitosCategoria carry them out, and finally updates the panels that depend on the
// resulting flags.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit28Exit(QObject* /*Sender*/)
{
    if (!MainTable || !MainTable->active())
        return;
    db::Query& nota = *MainTable;
    const db::Database db = nota.database();
    const QVariant categoria = nota.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).value();

    // 1, 2
    Q_Parametros.close();
    if (db::Param* p = Q_Parametros.findParam(QStringLiteral("CODIGO_EMPRESA")))
        p->setValue(nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    Q_Parametros.open();
    const CategoriaEntrada c = leCategoriaEntrada(db, categoria);
    // For a category that is not found these three flags keep their previous values.
    // v_atualiza_boletim is the inverse of its column: 0 there turns it on, 1 turns it off.
    if (c.existe) {
        v_atualiza_boletim = c.flag(QStringLiteral("IMPRIME_NOTA_DEVOLUCAO")) == 0;
        NFE_transferenciaICMS = c.flag(QStringLiteral("NOTA_TRANSFERENCIA_ICMS"));
        NFeEstorno = c.flag(QStringLiteral("NFE_ESTORNO"));
    }
    // A row that is merely being viewed gets the parameters and flags above and nothing more,
    // since the steps below write to its fields.
    if (!nota.editing())
        return;
    const bool notaNova = nota.state() == db::DatasetState::Insert;

    // 3, 4
    mostraCategoria(tsDocumentosRelacionados, false);
    // Name and complement mark are looked up again just for a new invoice or a changed category,
    // so an untouched old invoice keeps what it has. If the category is not permitted, the name is
    // blanked and the mark set to null.
    if (notaNova || categoriaTrocada(categoria)) {
        const std::optional<CategoriaPermitida> permitida = categoriaPermitida(db, categoria);
        nota.fieldByName(QStringLiteral("NOME_CATEGORIA")).setValue(permitida ? QVariant(permitida->descricao) : QVariant(QString()));
        nota.fieldByName(QStringLiteral("CATEGORIA_NOTA_COMPLEMENTO")).setValue(permitida ? permitida->notaComplemento : QVariant());
    }

    // 5 to 7: the category's effects
    EntradaCategoria e;
    e.editando = true;
    e.notaNova = notaNova;
    e.categoriaEscolhida = notaNova || categoriaTrocada(categoria);
    e.situacao = nota.fieldByName(QStringLiteral("SITUACAO")).asString();
    // A new invoice takes the document model from its category; an existing one, or one whose
    // category was not found, uses the model in the row. This value also selects the species and
    // series defaults read below.
    e.codigoModelo = notaNova && c.existe ? c.valor(QStringLiteral("CODIGO_MODELO_DOCUMENTO_EFD")).toString()
                                          : nota.fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).asString();
    e.temNumero = !nota.fieldByName(QStringLiteral("NOTA_ENTRADA")).isNull();
    // The browse form may be absent, in which case the electronic-invoice setting counts as 0 and
    // the billing mode as empty.
    TF_Nota_Entrada_Novo* browse = formNotaEntrada();
    e.utilizaNfe = browse ? browse->utiliza_nfe : 0;
    e.calculoFaturamento = browse ? browse->vCalculoFaturamento : QString();
    e.usaNovaDevolucaoFinanceira = usaNovaDevolucaoFinanceira();
    e.utilizaObjetoCustoEntrada = inteiroCategoria(configuracao(QStringLiteral("UTILIZA_OBJETO_CUSTO_ENTRADA")));
    e.obrigaOrdemCompraAtual = obriga_ordem_compra;
    e.parametros = leParametrosCategoria(Q_Parametros);
    Q_EspecieSerie.close();
    if (db::Param* p = Q_EspecieSerie.findParam(QStringLiteral("CODIGO")))
        p->setValue(e.codigoModelo);
    Q_EspecieSerie.open();
    // Without a row for the model, the defaults in e.modelo stay as they were constructed.
    if (!Q_EspecieSerie.isEmpty()) {
        e.modelo.especiePadrao = Q_EspecieSerie.fieldByName(QStringLiteral("ESPECIE_PADRAO")).asString();
        e.modelo.seriePadrao = Q_EspecieSerie.fieldByName(QStringLiteral("SERIE_PADRAO")).asString();
        e.modelo.formatoSerie = Q_EspecieSerie.fieldByName(QStringLiteral("FORMATO_SERIE")).asString();
    }
    const double empresa = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
    // Numbers are supplied as callbacks, so their queries run when the rules ask for one and not
    // on each exit. Both lambdas capture locals of this method by reference, so e must not be kept
    // beyond this call.
    e.numeroNFe = [&](const QString& tipo) {
        Q_NumeroNFe.close();
        Q_NumeroNFe.sql() = sqlNumeroNFe();
        Q_NumeroNFe.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
        Q_NumeroNFe.paramByName(QStringLiteral("TIPO_NOTA")).setAsString(tipo);
        Q_NumeroNFe.open();
        const QVariant numero = Q_NumeroNFe.fieldByName(QStringLiteral("NUMERO_NOTA")).value();
        Q_NumeroNFe.close();
        return numero;
    };
    const double chave = nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
    e.proximoNumeroDevolucao = [&](const QString& especie, const QString& serie) {
        return proximoNumeroDevolucao(db, empresa, especie, serie, chave);
    };
    // This has to precede the panel updates below: applying the effects sets obriga_ordem_compra,
    // contrato_despesa, the commission and freight flags and solicita_boletim_ocorrencia, which
    // those updates read. Run earlier, they would show the previous category's state.
    const EfeitosCategoria r = efeitosCategoria(c, e);
    aplicaEfeitosCategoria(r, c.existe);

    // 8 to 11
    {
        db::Query w(db);
        w.sql() << QStringLiteral("SELECT /*PRG #1754*/ NVL(ATIVO, 0) ATIVO FROM KAVRO_GER.GRUPO_WORKFLOW WHERE ID_TABELA_BASE = 1");
        w.open();
        // NVL covers a null ATIVO and the isEmpty test covers a missing row; both leave the
        // workflow counted as off.
        utiliza_workflow = w.isEmpty() ? 0 : w.fieldByName(QStringLiteral("ATIVO")).asInteger();
    }
    panel_Solicitante->setVisible(exibicao::solicitanteVisivel(utiliza_workflow, obriga_ordem_compra, contrato_despesa));
    ajustaAlturaCabecalho();
    {
        const exibicao::PaineisComissao p =
            exibicao::paineisComissao(valida_comissao, valida_comissao_compra, valida_fechamento_frete_compra);
        PnlContaCorrente->setVisible(p.contaCorrente);
        Pnl_FechamentoComissaEntidade->setVisible(p.fechamentoEntidade);
        // The title depends on which closing applies, so it is set only while the group is shown.
        if (p.fechamentoEntidade)
            Pnl_FechamentoComissaEntidade->setTitle(p.tituloFechamento);
    }
    const bool boletins = solicita_boletim_ocorrencia == 1;
    SpeedButton8->setEnabled(boletins);
    SpeedButton9->setEnabled(boletins);

    // 13, 14: the focus goes where the user sent it (the tab order follows the screen)
    configuraAbaEnergia();
    exibePageControlInferior();
    configuraPainelTransporte();
    // Read from the row again rather than taken from the local variable, because the effects
    // applied above may write fields of the row.
    v_sequencial_categoria_entrada_old = nota.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).asFloat();
    configuraConsultaSefaz();
}

// Compares the category with the field's value from before the current edit. Old 12 and new 12
// give false, old null and new 12 give true, and null on both sides gives false.
bool TF_Nota_Entrada_Detalhe_Novo::categoriaTrocada(const QVariant& categoria) const
{
    if (!MainTable)
        return false;
    const db::Field& f = MainTable->fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"));
    const QVariant gravada = f.oldValue();
    if (gravada.isNull() != categoria.isNull())
        return true;
    // Both sides are compared as numbers, so the same code held in different variant types does
    // not count as a change.
    return !categoria.isNull() && db::convert::toFloat(gravada) != db::convert::toFloat(categoria);
}

// Carries out the computed effects in a fixed order: flags, row fields, visibility, enabling, grey
// colour, lookup lists. The caller must have checked MainTable and have the row in edit state.
// When existe is false, the flags in the first block keep the values of the earlier category.
void TF_Nota_Entrada_Detalhe_Novo::aplicaEfeitosCategoria(const EfeitosCategoria& r, bool existe)
{
    db::Query& nota = *MainTable;
    vInformarQtdeAuxMovEstoque = r.informarQtdeAuxMovEstoque;
    if (existe) {
        vNFE_Produtor_Rural = r.nfeProdutorRural;
        utiliza_registroc100 = r.utilizaRegistroC100;
        vObrigatorioTituloPagar = r.obrigatorioTituloPagar;
        vRealizaApontamentoRetornoNotaRemessa = r.realizaApontamentoRetornoNotaRemessa;
        utilizaQuantidadeCaixa = r.utilizaQuantidadeCaixa;
        vNF_Frete = r.nfFrete;
        FsolicitarBoletimOcorrencia = r.solicitarBoletimOcorrenciaCategoria;
        valida_comissao = r.validaComissao;
        valida_comissao_compra = r.validaComissaoCompra;
        valida_fechamento_frete_compra = r.validaFechamentoFreteCompra;
        v_credito_icms_ativo_permanente = r.creditoIcmsAtivoPermanente;
        Estoque = r.estoque;
        solicita_boletim_ocorrencia = r.solicitaBoletimOcorrencia;
        exige_ordem_abastecimento = r.exigeOrdemAbastecimento;
        // An unset optional means that the category has no say, so the current value stays. The
        // same holds for the old model code and the purchase-order requirement below.
        if (r.contratoDespesa)
            contrato_despesa = *r.contratoDespesa;
        v_nf_importacao_cat108 = r.nfImportacaoCat108;
        if (r.codigoModeloAntigo)
            v_codigo_modelo_documento_old = *r.codigoModeloAntigo;
        HabilitaFornecedorOuCliente(r.modoParte);
        alternaCamposPessoa();
    }
    if (r.obrigaOrdemCompra)
        obriga_ordem_compra = *r.obrigaOrdemCompra;

    // Effects naming a field that this row does not have are skipped.
    for (const auto& [campo, valor] : r.campos)
        if (db::Field* f = nota.findField(campo))
            f->setValue(valor);
    if (existe)
        ExibeChaveAcesso();

    // the rules name the number and total edits as the form's other names for them
    const auto controle = [this](const QString& nome) -> QWidget* {
        if (nome == QLatin1String("DBEdit4"))
            return DBEdit4;
        if (nome == QLatin1String("DBEdit10"))
            return DBEdit10;
        // Yields null for a name that is no widget of the form; the loops below allow for that.
        return findChild<QWidget*>(nome);
    };
    for (const auto& [nome, valor] : r.visivel)
        mostraCategoria(controle(nome), valor);
    for (const auto& [nome, valor] : r.habilitado) {
        // A name that matches no widget is tried as an action, and ignored if it is neither.
        // Enabling a widget also clears its style sheet, which removes the grey background left by
        // an earlier category.
        if (QWidget* w = controle(nome)) {
            w->setEnabled(valor);
            if (valor)
                w->setStyleSheet(QString());
        } else if (auto* a = findChild<QAction*>(nome)) {
            a->setEnabled(valor);
        }
    }
    // Must follow the enabling loop, which clears style sheets; in this order a control named in
    // both lists ends up grey.
    for (const QString& nome : r.cinza)
        if (QWidget* w = controle(nome))
            w->setStyleSheet(QStringLiteral("background-color: %1;").arg(corDaTela(QStringLiteral("clMenu")).name()));
    if (!existe)
        return;
    // The cap is half the parent's width at this moment, in whole pixels: 901 gives 450. A parent
    // 1 pixel wide would give 0, so the result is raised to 1.
    if (r.destacaFiscoMeiaLargura && grpInformacoesfisco && grpInformacoesfisco->parentWidget())
        grpInformacoesfisco->setMaximumWidth(std::max(1, grpInformacoesfisco->parentWidget()->width() / 2));
    // The state list is held open just for categories that use it, and reopening it reads the
    // states afresh.
    if (r.abreListaEstados)
        reabreListaCategoria(Q_UF);
    else
        Q_UF.close();
    if (r.abreModalidadesFrete)
        reabreListaCategoria(Q_ModalidadeFrete);
    DBEditPlaca->setInputMask(r.mascaraPlaca ? QStringLiteral("LLL 0A00") : QString());
}

} // namespace kavro::inbound
