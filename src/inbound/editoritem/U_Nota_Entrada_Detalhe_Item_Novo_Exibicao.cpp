// The item editor's show: the shared state reset, then the form laid out and enabled by the
// invoice, its category and the configuration, step by step in their order; and the service
// routines the show and the tabs share.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "core/U_KAVRO_Datasets.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/itens/CabecalhoItemEntrada.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/DifalItem.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {
namespace {

// Prepares the invoice item editor each time it is shown and supplies the routines that keep its
// controls in step with the item row. FormShow drives the work: it clears the tax state, opens the
// category row once for the later steps, then fixes visibility, enabled state, defaults and focus,
// with later steps overriding earlier ones. The layout routines share the item dataset, the V_
// flags and the category query, so they depend on the steps that load these. A guard object closes
// every show by recording the row as displayed, and itemAlterado later compares against that
// record. The routines that write differential values leave closed invoices and rows not being
// edited alone.
db::Database baseExibicaoItem() { return db::Database::named(QStringLiteral("Data_Base")); }

// Four situation codes count as closed here. FormShow also uses a narrower test, 'F' or 'O' alone,
// to make the whole form read-only, so the two must not be swapped.
bool notaFechadaItem(const QString& situacao)
{
    return situacao == QLatin1String("C") || situacao == QLatin1String("F") || situacao == QLatin1String("O")
           || situacao == QLatin1String("R");
}

// Goes through a floating value and cuts the fraction, so 1.9 becomes 1; meant for columns that
// hold codes and 0/1 flags.
int inteiroExibicao(const QVariant& v) { return int(db::convert::toFloat(v)); }

} // namespace

// Works through the list in order, looking each control up by name.
void TF_Nota_Entrada_Detalhe_Item_Novo::aplicaEstados(const std::vector<std::pair<QString, EstadoCampo>>& estados)
{
    for (const auto& [nome, estado] : estados)
        aplicaEstadoCampo(controle(nome), estado);
}

// Shows or hides one page, then recomputes whether the page control itself should be seen. Hiding
// the last visible page hides the control, and showing a page later brings it back.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraAba(QTabWidget* paginas, const char* nome, bool visivel)
{
    QWidget* p = tab(nome);
    if (!paginas || !p)
        return;
    // The index is -1 when the page belongs to another page control; such a call changes nothing.
    const int i = paginas->indexOf(p);
    if (i < 0)
        return;
    paginas->setTabVisible(i, visivel);
    // a page control with no page to show is hidden, not left as an empty strip
    bool algumaPagina = false;
    for (int j = 0; j < paginas->count() && !algumaPagina; ++j)
        algumaPagina = paginas->isTabVisible(j);
    paginas->setVisible(algumaPagina);
}

// Answers for the tab's own visibility flag, not for which page is current. A missing control, a
// missing page or a page of another control all give false.
bool TF_Nota_Entrada_Detalhe_Item_Novo::abaVisivel(QTabWidget* paginas, const char* nome) const
{
    QWidget* p = tab(nome);
    const int i = paginas && p ? paginas->indexOf(p) : -1;
    return i >= 0 && paginas->isTabVisible(i);
}

// Tells whether closing or moving on would lose work. Pending updates or an inserted row are
// enough; otherwise the answer depends on the focused editor and on the comparison with the values
// recorded at the end of the show.
bool TF_Nota_Entrada_Detalhe_Item_Novo::itemAlterado() const
{
    const db::Query* item = MainTable;
    if (!item)
        return false;
    if (item->updatesPending() || item->state() == db::DatasetState::Insert)
        return true;
    // what is being typed counts as a change
    if (const auto* editor = dynamic_cast<const framework::DataAware*>(focusWidget()); editor && editor->dataLink().isModified())
        return true;
    // Edit state alone is not a change: the row must differ from the snapshot FormShow took after
    // its own writes, so defaults filled in by the show don't make this comparison true.
    return item->state() == db::DatasetState::Edit && core::registroDifere(item, registroMostrado_);
}

// Runs numbered steps whose order matters, because many controls are set more than once and the
// last step wins. It needs an assigned MainTable and writes to the row mostly under an editing
// check, since a browsed row can't take values.
void TF_Nota_Entrada_Detalhe_Item_Novo::FormShow(QObject* Sender)
{
    if (!MainTable)
        return;
    // While this is true PageControl4Change returns at once, so the page selections made below
    // don't move the focus.
    mostrando_ = true;
    db::Query& item = *MainTable;
    // The destructor runs on every way out: the normal end, the early return in step 50, or an
    // exception from a step. The flag is therefore always lowered and the snapshot always holds
    // the row as the show left it.
    struct FimMostra {
        TF_Nota_Entrada_Detalhe_Item_Novo& form;
        db::Query& item;
        ~FimMostra()
        {
            form.mostrando_ = false;
            form.registroMostrado_ = core::valoresDoRegistro(&item);
            form.materialMostrado_ = campos::texto(item, "CODIGO_MATERIAL");
        }
    } fim{*this, item};
    const QString situacao = situacaoNota();
    const bool fechada = notaFechadaItem(situacao);
    const bool inserindo = item.state() == db::DatasetState::Insert;
    const bool editando = item.state() == db::DatasetState::Edit;
    const bool pais5860 = codigoPaisEmpresa() == 5860;
    const ContextoEditorNota& contexto = contextoEditorNota();
    const auto flag = [](const std::function<int()>& f) { return f ? f() : 0; };

    // 1, 2
    ValorUnitarioAntigo = campos::numero(item, "VALOR_UNITARIO");
    abreFormatosIcmsSt();
    // Held at false while the pairs and the highlighted ICMS field are being loaded; step 9 turns
    // it on again.
    executaVerificaSituacao = false;
    vCalculaQtdeEstoque = true;
    V_CodigoTipoTributacao = 0;
    V_Codigo_TipoTributacao = 0;
    V_Diferimento = 0;
    V_CodigoTipoReducao = 0;
    V_CodigoSituacaoTributaria.clear();
    V_Valor_ICMS = 0;
    V_Valor_Desonerado = 0;
    V_SituacaoTributariaIcmsOrigemMonofasica = false;
    // Cleared before step 9 because configuraIcmsDestacado branches on it; the value for this
    // item's tax code is worked out in step 13.
    V_TributacaoMonofasica = false;
    v_aliquota_adrem_icms = 0;
    v_indice_mistura = 0;
    // Computed once per show and kept, since configuraAbaDifal uses it in step 48 to decide on the
    // differential page.
    V_CteDifal = verificaDifalCte(baseExibicaoItem(), db::convert::toString(valorNota("CODIGO_MODELO_DOCUMENTO")),
                                  db::convert::toFloat(valorNota("SEQUENCIAL_NOTA_ENTRADA")));
    V_Categoria_CreditaICMS = 0;
    V_Categoria_CreditaIPI = 0;
    // The pairs are emptied before step 8 loads them from the item, so nothing of the item shown
    // before remains.
    pares.limpa();

    // 3
    bool itensBoletim = false;
    // When the flag is 1, calculation stays on only if the query returns rows for this invoice: no
    // rows gives itensBoletim and vCalculaQtdeEstoque both false, and step 45 then opens the stock
    // quantity for typing.
    if (flag(contexto.vInformarQtdeAuxMovEstoque) == 1 && contexto.Q_ItemPedidoBO) {
        reabre(*contexto.Q_ItemPedidoBO, "SEQUENCIAL_NOTA_ENTRADA", valorNota("SEQUENCIAL_NOTA_ENTRADA"));
        itensBoletim = !contexto.Q_ItemPedidoBO->isEmpty();
        vCalculaQtdeEstoque = itensBoletim;
    }

    // 4
    if (!fechada && inteiroExibicao(valorNota("IMPORTADA")) == 1) {
        // For an imported invoice the two panels are disabled as a whole first and the exceptions
        // opened afterwards; in the opposite order the blanket call would close them again where
        // they sit inside those panels.
        framework::habilitaControles(pnlCodigo, false);
        framework::habilitaControles(pnlValores, false);
        DBLookupComboBox1->setEnabled(true);
        for (framework::TDBEdit* e : {DBEdit19, DBEdit15}) {
            e->setEnabled(true);
            e->setReadOnly(false);
        }
    } else if (!fechada) {
        // Lifts any disabling left on these containers by an earlier show of the same form. A
        // closed invoice takes neither branch and is handled by later steps.
        for (QWidget* w : {static_cast<QWidget*>(Panel1), static_cast<QWidget*>(PageControl1), static_cast<QWidget*>(pnlCodigo),
                           static_cast<QWidget*>(pnlValores)})
            framework::habilitaControles(w, true);
        MenuItem1->setEnabled(true);
        MenuItem2->setEnabled(true);
        if (QWidget* f = controle(QStringLiteral("DBLCBFormatoICMSST")))
            f->setEnabled(true);
    }

    // 5
    const char* abasBrasil[] = {"TabSheet10", "TSICMSST", "TabSheet12", "TabSheet13", "TabSheet14"};
    for (const char* caixa : {"cbIcms", "cbIpi", "cbPis", "cbCofins", "CBICMSST", "cbxDifAliquota"})
        if (QWidget* w = controle(QString::fromLatin1(caixa)))
            w->setVisible(!pais5860);
    for (const char* aba : abasBrasil)
        mostraAba(PageControl4, aba, !pais5860);
    mostraAba(PageControl4, "TabIVA", pais5860);
    GroupBox2->setMinimumHeight(pais5860 ? 45 : 89);
    // Selected after the visibility changes, because hiding the current tab makes Qt pick another
    // page on its own.
    PageControl4->setCurrentWidget(tab(pais5860 ? "TabIVA" : "TabSheet10"));

    // 6, 7
    creditosCategoria();
    // Copies the rate from the second column only when the first is blank and the source is above
    // zero: blank with 12 becomes 12, while a stored "0" is kept. It comes before the pairs are
    // loaded and before step 52 computes the differential from this column.
    if (campos::texto(item, "ALIQUOTA_ESTADO_ORIGEM").trimmed().isEmpty() && campos::numero(item, "ALIQUOTAESTADOORIGEM") > 0)
        campos::grava(item, "ALIQUOTA_ESTADO_ORIGEM", campos::valor(item, "ALIQUOTAESTADOORIGEM"));

    // 8, 9
    pares.iniciaDoItem(item);
    // -1 stands for an item without a tax situation code. configuraIcmsDestacado needs a code of 0
    // or more, so the highlighted ICMS field stays closed in that case.
    V_CodigoTipoTributacao = campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty()
                                 ? -1
                                 : inteiroExibicao(campos::valor(item, "CODIGO_TIPO_TRIBUTACAO"));
    configuraIcmsDestacado(V_CodigoTipoTributacao);
    executaVerificaSituacao = true;

    // 10
    reabre(Q_Categoria_, "SEQUENCIAL_CATEGORIA_ENTRADA", valorNota("SEQUENCIAL_CATEGORIA_ENTRADA"));
    // The category row just opened serves the rest of the show, including layoutPatrimonio, the
    // box quantity, the import page and the special regime in step 51. Steps that read
    // Q_Categoria_ can't move above this point.
    const bool boletimCategoria = campos::numero(Q_Categoria_, "SOLICITAR_BOLETIM_OCORRENCIA") == 1;
    for (const char* pauta : {"ckbBaseICMSPauta", "ckbBaseICMSSTPauta"})
        if (QWidget* w = controle(QString::fromLatin1(pauta)))
            w->setVisible(boletimCategoria);

    // 11, 12, 13
    if (editando) {
        // Only a row in Edit state goes through this, using the codes stored on the item. It must
        // follow step 9, which sets executaVerificaSituacao back to true.
        verifica_situacao(campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA"), campos::texto(item, "SITUACAO_TRIBUTARIA_IPI"),
                          campos::texto(item, "SITUACAO_TRIBUTARIA_PIS"), false, false, false, false, false, false, false, false,
                          false, false, false);
        ckImprimeObsLivrosClick(nullptr);
    }
    plano_contas_unificado_ = inteiroExibicao(configuracao("PLANO_CONTAS_UNIFICADO"));
    const QString cst = campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA").trimmed();
    // The trimmed code is compared whole against four values: "061" sets both flags, "060" clears
    // them.
    V_TributacaoMonofasica = cst == QLatin1String("002") || cst == QLatin1String("015") || cst == QLatin1String("053")
                             || cst == QLatin1String("061");
    V_SituacaoTributariaIcmsOrigemMonofasica = V_TributacaoMonofasica;
    configuraAbaMonofasica(produtoMonofasico());

    // 14
    if (QWidget* p5 = controle(QStringLiteral("Panel5")))
        p5->setVisible(plano_contas_unificado_ == 1);

    // 15, 16, 17
    if (!editando)
        cbTipoAplicacao->setEnabled(true);
    // Provisional: step 18 decides the material field again from the grid setting and the item's
    // state.
    DBEdit1->setEnabled(true);
    // With the occurrence report not requested, the field and its button are open just for a new
    // item. For any other flag value they keep the state they had.
    if (flag(contexto.solicita_boletim_ocorrencia) == 0) {
        const EstadoCampo e = inserindo ? EstadoCampo::Aberto : EstadoCampo::Bloqueado;
        aplicaEstados({{QStringLiteral("DBEdit11"), e}});
        b_almoxarifado->setEnabled(inserindo);
    }
    // True when the stock flag is 0 and neither the delivered orders nor the report query has
    // rows. An absent callback counts as 0 and an absent query as empty.
    const bool semOrigemValores = flag(contexto.Estoque) == 0
                                  && (!contexto.Q_Ordem_Compra_Entregue || contexto.Q_Ordem_Compra_Entregue->isEmpty())
                                  && (!contexto.Q_BO || contexto.Q_BO->isEmpty());
    {
        const EstadoCampo e = semOrigemValores ? EstadoCampo::Bloqueado : EstadoCampo::Aberto;
        aplicaEstados({{QStringLiteral("DBEdit19"), e}, {QStringLiteral("DBEdit13"), e}, {QStringLiteral("DBEdit3"), e},
                       {QStringLiteral("DBEdit12"), e}, {QStringLiteral("DBEdit17"), e}});
        // The condition that locks the quantity, price and discount editors also zeroes their
        // columns, so no amount stays behind a field the user can't reach. Rows not being edited
        // are left as stored.
        if (semOrigemValores && item.editing())
            for (const char* c : {"QUANTIDADE_CAIXA", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM",
                                  "PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM"})
                campos::grava(item, c, 0);
    }

    // 18
    QWidget* foco = nullptr;
    // Looks for the field before reading it, so a dataset without the column counts as not
    // read-only.
    const bool materialSomenteLeitura = item.findField(QStringLiteral("CODIGO_MATERIAL"))
                                        && item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).readOnly;
    const int estoque = flag(contexto.Estoque);
    // isVisibleTo(window) asks whether the control would be seen once the window is up; isVisible
    // would say false while the window itself is still hidden.
    const bool podeFocar = [](QWidget* w) { return w && w->isEnabled() && w->isVisibleTo(w->window()); }(DBLookupComboBox1);
    if (inteiroExibicao(configuracao("COMPRA_GRADE")) != 1) {
        // Rows in the cost object query lock the material, since it was already used for them; a
        // closed or empty query leaves it open.
        const EstadoCampo material = Q_Objeto_Custo_Empenho_.active() && !Q_Objeto_Custo_Empenho_.isEmpty()
                                         ? EstadoCampo::Bloqueado
                                         : EstadoCampo::Aberto;
        aplicaEstados({{QStringLiteral("DBEdit1"), material}});
        b_fornecedor->setEnabled(!materialSomenteLeitura);
        if (inserindo) {
            // Inserting overrides both locks just applied, because a new item can't go on without
            // a material.
            DBEdit1->setEnabled(true);
            b_fornecedor->setEnabled(true);
            foco = DBEdit1;
        } else if (!DBEdit19->isHidden()) {
            // With stock flag 1 the focus goes to the quantity; otherwise to the lookup, or
            // nowhere if the lookup can't take it.
            foco = estoque == 1 ? static_cast<QWidget*>(DBEdit19) : (podeFocar ? DBLookupComboBox1 : nullptr);
        } else if (db::convert::toString(valorNota("ORIGEM")) != QLatin1String("R")) {
            foco = estoque == 1 ? static_cast<QWidget*>(DBEdit13) : (podeFocar ? DBLookupComboBox1 : nullptr);
        } else {
            // An item with origin 'R' gets no focus target here; the lot page is brought forward
            // instead.
            PageControl1->setCurrentWidget(tab("TabLoteValidade"));
        }
    } else if (inserindo) {
        aplicaEstados({{QStringLiteral("DBEdit1"), EstadoCampo::Aberto}});
        b_fornecedor->setEnabled(true);
        foco = DBEdit1;
    } else {
        aplicaEstados({{QStringLiteral("DBEdit1"), EstadoCampo::Bloqueado}});
        b_fornecedor->setEnabled(false);
        // The material is locked on an existing grid item, so focus falls to the next editable
        // field: DBEdit11, then DBEdit13, then none.
        foco = DBEdit11->isEnabled() ? static_cast<QWidget*>(DBEdit11) : (DBEdit13->isEnabled() ? DBEdit13 : nullptr);
    }

    // 19, 20
    if (inserindo) {
        // On a new item this also resets the observation columns, not just the controls.
        habilitaObsIcms(false);
        if (QWidget* obs = controle(QStringLiteral("ckImprimeObsLivros")))
            obs->setEnabled(false);
    }
    // Picked from what step 18 left enabled, and set before the base class show is called.
    FirstTabField = DBEdit1->isEnabled() ? static_cast<QWidget*>(DBEdit1)
                    : DBEdit11->isEnabled() ? static_cast<QWidget*>(DBEdit11)
                    : DBEdit13->isEnabled() ? static_cast<QWidget*>(DBEdit13)
                                            : nullptr;
    TF_DetailGrid2::FormShow(Sender);
    // Done after the base show, which could otherwise move the focus away, and checked again
    // because a disabled widget can't take focus.
    if (foco && foco->isEnabled())
        foco->setFocus();

    // 21, 22, 23, 24
    if (campos::texto(item, "UTILIZACAO").isEmpty() && item.editing())
        campos::grava(item, "UTILIZACAO", QStringLiteral("C"));
    // Read once and used as the filter for the detail queries below, for the lots and their total,
    // and for the CIAP instalment lookup in step 38.
    const QVariant chave = campos::valor(item, "SEQUENCIAL_ITEM_ENTRADA");
    reabre(Q_Localizacao_Bem, "SEQUENCIAL_ITEM_ENTRADA", chave);
    validaBaseCiap = true;
    reabre(Q_Adicao, "SEQUENCIAL_ITEM_ENTRADA", chave);
    // The unit query must be open for this material before the quantity and unit pair is
    // initialised on the next line.
    reabre(Q_Unidade, "MATERIAL", qint64(campos::numero(item, "CODIGO_MATERIAL")));
    pares.iniciaQuantidadeUnidade(item);
    reabreDistribuicao();
    reabreTotalCusto();
    novoEmCurso = false;

    // 25, 26, 27, 28
    const bool custoCategoria = campos::numero(Q_Categoria_, "OBJETO_CUSTO_ITEM_NOTA_ENTRADA") != 0;
    const bool aplicacaoDireta = campos::numero(item, "APLICACAO_DIRETA") == 1;
    // Either source is enough: a category that asks for cost objects per item, or an item marked
    // for direct application.
    mostraAba(PageControl1, "TabSheet2", custoCategoria || aplicacaoDireta);
    if (custoCategoria || aplicacaoDireta)
        mostraDistribuicaoFinanceira();
    // Lots need a material that uses them, an invoice that isn't a transfer, and a situation other
    // than 'C', 'R' or 'O'. 'F' is not excluded: its lots stay on view and step 37 disables the
    // controls around them.
    const bool lotes = campos::texto(item, "UTILIZA_LOTE_VALIDADE") == QLatin1String("S")
                       && inteiroExibicao(valorNota("TRANSFERENCIA")) == 0 && situacao != QLatin1String("C")
                       && situacao != QLatin1String("R") && situacao != QLatin1String("O");
    mostraAba(PageControl1, "TabLoteValidade", lotes);
    reabre(Q_LoteValidade, "SEQUENCIAL_ITEM_ENTRADA", chave);
    reabre(Q_TotalLote_, "SEQUENCIAL_ITEM_ENTRADA", chave);
    ClickAdiciona = false;
    // This follows the category alone; step 45 hides the same two controls again when the stock
    // quantity is typed by hand.
    const bool caixas = campos::numero(Q_Categoria_, "UTILIZA_QUANTIDADE_CAIXA") == 1;
    Label23->setVisible(caixas);
    DBEdit19->setVisible(caixas);
    const bool retorno = db::convert::toString(valorNota("ORIGEM")) == QLatin1String("R");
    // Disabling the container is enough to block its children, as Qt widgets follow a disabled
    // parent.
    Panel1->setEnabled(!retorno);
    if (QWidget* c = tab("TabSheet2"))
        c->setEnabled(!retorno);
    configuraEdicaoLotes(retorno);

    // 29, 30, 31
    if (editando) {
        // The memo opens only for a material of type 'S'. A material that isn't found locks it
        // too.
        const auto material = leMaterialItem(baseExibicaoItem(), campos::numero(item, "CODIGO_MATERIAL"));
        aplicaEstados({{QStringLiteral("DBMemo1"),
                        material && material->tipo == QLatin1String("S") ? EstadoCampo::Aberto : EstadoCampo::Bloqueado}});
    }
    posicionaPaineisCabecalho();
    validaAplicacaoDireta();
    // Shown when the invoice's country code is 55 or the company is in the special country: 55
    // shows it, 10 hides it unless pais5860 holds.
    GroupBox1->setVisible(!(inteiroExibicao(valorNota("codigo_pais")) != 55 && !pais5860));

    // 32, 33, 34, 35, 36
    controle_patrimonial = inteiroExibicao(campos::valor(Q_Categoria_, "CONTROLE_PATRIMONIAL"));
    // Reads controle_patrimonial, assigned just above, and the category row from step 10.
    layoutPatrimonio();
    // Page selection follows the layout calls and asks first whether the page is visible, since
    // those calls may have hidden it.
    if (abaVisivel(PageControl3, "tsObjetoCusto"))
        PageControl3->setCurrentWidget(tab("tsObjetoCusto"));
    if (abaVisivel(PageControl1, "TabSheet2"))
        PageControl1->setCurrentWidget(tab("TabSheet2"));
    // Chosen a second time because steps since 5 may have shown or hidden pages of this control,
    // which can change the current one.
    PageControl4->setCurrentWidget(tab(pais5860 ? "TabIVA" : "TabSheet10"));
    mostraAba(PageControl1, "TS_Importacao", campos::numero(Q_Categoria_, "IMPORTACAO") == 1);
    const bool somenteLeitura = situacao == QLatin1String("F") || situacao == QLatin1String("O");
    for (const char* l : {"lblPrevProcessoPrincipal", "lblPrevProcessoAdicional"})
        if (QWidget* w = controle(QString::fromLatin1(l)))
            w->setEnabled(!somenteLeitura);

    // 37
    if (somenteLeitura) {
        // Placed after the steps that open fields, so that a finished situation closes whatever
        // they enabled in these containers.
        framework::habilitaControles(Panel1, false);
        framework::habilitaControles(PageControl1, false);
        MenuItem1->setEnabled(false);
        MenuItem2->setEnabled(false);
        if (QWidget* f = controle(QStringLiteral("DBLCBFormatoICMSST")))
            f->setEnabled(false);
    } else if (aplicacaoDireta) {
        framework::habilitaControles(PageControl1, true);
    }
    for (QToolButton* b : {B_Novo, B_Grava})
        b->setEnabled(!somenteLeitura);
    for (QAction* a : {Novo1, Grava1})
        a->setEnabled(!somenteLeitura);

    // 38, 39, 40
    if (item.editing()) {
        // Takes the instalment number from the table rather than from the row in memory, and
        // writes it back to the row. An item with no stored row yet gets 0.
        db::Query parcela(baseExibicaoItem());
        parcela.sql() << "SELECT NUMERO_PARCELA_CIAP_BEM FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA";
        parcela.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(chave);
        parcela.open();
        campos::grava(item, "NUMERO_PARCELA_CIAP_BEM", parcela.isEmpty() ? 0.0 : parcela.field(0).asFloat());
    }
    if (!inserindo)
        reabre(Q_SeriePlaca_, "SEQUENCIAL_ITEM_ENTRADA", chave);
    AjustaForm();
    // Raised again because AjustaForm and the handlers called by the layout run in between; the
    // check is on from here regardless of what they did.
    validaBaseCiap = true;

    // 41, 42, 43, 44
    if (auto* via = findChild<framework::TDBRadioGroup*>(QStringLiteral("rgViaTransporteIntermediador")))
        for (const char* n : {"lbValorAdicionalRenovacao", "DBEValorAdicionalRenovacao"})
            if (QWidget* w = controle(QString::fromLatin1(n)))
                w->setVisible(via->itemIndex() == 0);
    // Item discounts are available only when no invoice discount applies: enabled with 10 closes
    // both fields, enabled with 0 or not enabled opens them. This replaces the enabled flag set by
    // earlier steps.
    const bool descontoNota = !contexto.descontoNotaHabilitado || !contexto.descontoNotaHabilitado()
                              || (contexto.descontoNota ? contexto.descontoNota() : 0.0) == 0;
    DBEdit12->setEnabled(descontoNota);
    DBEdit17->setEnabled(descontoNota);
    if (QWidget* d = controle(QStringLiteral("btnDespesa")))
        if (QWidget* e = controle(QStringLiteral("b_exc_obj_custo_empenho")))
            d->setEnabled(e->isEnabled());
    if (auto* tipo = findChild<framework::TDBRadioGroup*>(QStringLiteral("rgTipoIntermediador"))) {
        // Choices 1 and 2 show the intermediary's controls; 0, or no choice at all (-1), hides
        // them.
        const bool mostra = tipo->itemIndex() == 1 || tipo->itemIndex() == 2;
        for (const char* n : {"lbIntermediador", "DBIntermediador", "b_Intermediador", "DBTxtIntermediador"})
            if (QWidget* w = controle(QString::fromLatin1(n)))
                w->setVisible(mostra);
    }

    // 45
    if (flag(contexto.vInformarQtdeAuxMovEstoque) != 1 || itensBoletim) {
        // The quantity is calculated here, so the editor is dressed as plain bold text that can't
        // be typed in or reached with Tab.
        DBTxtQdtEstoque->setReadOnly(true);
        DBTxtQdtEstoque->setFocusPolicy(Qt::NoFocus);
        DBTxtQdtEstoque->setFrame(false);
        QPalette p = DBTxtQdtEstoque->palette();
        p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
        p.setColor(QPalette::Text, QColor(0, 0, 128));
        DBTxtQdtEstoque->setPalette(p);
        QFont f = DBTxtQdtEstoque->font();
        f.setBold(true);
        DBTxtQdtEstoque->setFont(f);
        vCalculaQtdeEstoque = true;
    } else {
        // Every property changed by the other branch is put back one by one; leaving one out would
        // let the calculated look survive on an editable field.
        DBTxtQdtEstoque->setReadOnly(false);
        DBTxtQdtEstoque->setFocusPolicy(Qt::StrongFocus);
        DBTxtQdtEstoque->setFrame(true);
        DBTxtQdtEstoque->setPalette(QApplication::palette());
        QFont f = DBTxtQdtEstoque->font();
        f.setBold(false);
        DBTxtQdtEstoque->setFont(f);
        Label23->setVisible(false);
        DBEdit19->setVisible(false);
        // The box quantity becomes null rather than 0, as its editor has just been hidden and no
        // count was given. The pairs are then reloaded from the changed row.
        if (item.editing())
            campos::grava(item, "QUANTIDADE_CAIXA", QVariant());
        pares.iniciaDoItem(item);
        vCalculaQtdeEstoque = false;
    }

    // 46, 47, 48, 49
    aplicaLiberaCampos();
    // Overrides the focus given after the base show: an enabled and visible material field takes
    // it, judged after aplicaLiberaCampos has had its say.
    if (DBEdit1->isEnabled() && DBEdit1->isVisibleTo(this))
        DBEdit1->setFocus();
    saidasSituacoes();
    configuraAbaDifal();
    totalizaRetencaoPrevidencia();
    if (auto* retencoes = findChild<QTabWidget*>(QStringLiteral("pgctrlPrevidRetencoes")))
        retencoes->setCurrentIndex(0);
    configuraImpostoEntradaAutomatico();

    // 50: the retention box's silent abort on a closed invoice ends the show here
    atualizaIcmsDestacado();
    try {
        chkPossuiContribuicaoClick(controle(QStringLiteral("chkPossuiContribuicao")));
    } catch (const Abort&) {
        // Steps 51 to 53 are skipped, but the guard still lowers the flag and records the
        // snapshot.
        return;
    }

    // 51, 52, 53
    configuraDesoneracao(inteiroExibicao(campos::valor(Q_Categoria_, "POSSUI_REGIME_ESPECIAL")));
    aplicaEstados({{QStringLiteral("Edt_ValorDiferencialAliquota"), EstadoCampo::Inativo}});
    atualizaDiferencialAliquota();
    marcaCreditoDifal();
    // Step 10 decides whether these boxes are seen; here they are disabled at the very end, so
    // they only inform.
    for (const char* pauta : {"ckbBaseICMSPauta", "ckbBaseICMSSTPauta"})
        if (QWidget* w = controle(QString::fromLatin1(pauta)))
            w->setEnabled(false);
}

// ---- the asset tab's layout by the category's operation ----

void TF_Nota_Entrada_Detalhe_Item_Novo::layoutPatrimonio()
{
    // Relies on FormShow having checked MainTable, loaded controle_patrimonial and opened the
    // category row. It settles the broad page layout by operation first, then refines the
    // depreciation and CIAP parts.
    db::Query& item = *MainTable;
    if (controle_patrimonial != 1) {
        mostraAba(PageControl1, "TabSheet1", false);
        mostraAba(pcPatrimonio, "tsAgregado", false);
        mostraAba(PageControl3, "tsObjetoCusto", false);
        // A string holding one NUL character, not an empty string: its length is 1 and it equals
        // none of the operation letters.
        vOperacaoControlePatrimonial = QString(QChar(0));
        return;
    }
    mostraAba(PageControl1, "TabSheet1", true);
    // Only the first character counts, so "AB" is treated as "A".
    vOperacaoControlePatrimonial = campos::texto(Q_Categoria_, "OPERACAO_CONTROLE_PATRIMONIAL").left(1);
    const QString op = vOperacaoControlePatrimonial;
    const bool novoBem = op == QLatin1String("A") || op == QLatin1String("T");
    // 'A' and 'T' describe a new asset and share most pages; 'R' points to an existing one. Any
    // other letter skips this block and leaves these controls as they were.
    if (novoBem || op == QLatin1String("R")) {
        const bool reuso = op == QLatin1String("R");
        const auto mostra = [this](const char* nome, bool visivel) {
            if (QWidget* w = controle(QString::fromLatin1(nome)))
                w->setVisible(visivel);
        };
        mostra("DBEditCodigoBemInicial", !reuso);
        // The initial code can be typed only while the column is null; once assigned it is locked.
        if (!reuso)
            aplicaEstados({{QStringLiteral("DBEditCodigoBemInicial"),
                            campos::nulo(item, "CODIGO_BEM_INICIAL") ? EstadoCampo::Aberto : EstadoCampo::Bloqueado}});
        mostra("DBEdit29", reuso);
        mostra("SpeedButton8", reuso);
        if (reuso) {
            // Same rule for the existing asset: with ID_BEM filled, both the field and its search
            // button are closed.
            const EstadoCampo e = campos::nulo(item, "ID_BEM") ? EstadoCampo::Aberto : EstadoCampo::Bloqueado;
            aplicaEstados({{QStringLiteral("DBEdit29"), e}});
            if (QWidget* b = controle(QStringLiteral("SpeedButton8")))
                b->setEnabled(e == EstadoCampo::Aberto);
        }
        if (auto* descricao = qobject_cast<framework::TDBEdit*>(controle(QStringLiteral("DBEditDescricaoBem")))) {
            descricao->setReadOnly(reuso);
            aplicaEstadoCampo(descricao, reuso ? EstadoCampo::Bloqueado : EstadoCampo::Aberto);
            // Comes after the state call, which may disable the control; with 'R' the description
            // stays enabled but read-only, so its text can still be selected.
            descricao->setEnabled(true);
        }
        mostra("PnlPatrimonioGeral", !reuso);
        mostraAba(pcPatrimonio, "tsDepreciacao", !reuso);
        mostra("PnlPatrimonioDepreciacao", !reuso);
        mostra("lblDepreciacaoAcumulada", op != QLatin1String("A"));
        mostra("DBEditDepreciacaoAcumulada", op != QLatin1String("A"));
        // Aggregating is offered only for 'A' with a converted quantity of exactly 1; a quantity
        // of 2 hides the page.
        mostraAba(pcPatrimonio, "tsAgregado", op == QLatin1String("A") && campos::numero(item, "QUANTIDADE_CONVERSAO") == 1);
        mostraAba(PageControl3, "tsObjetoCusto", !reuso);
        mostra("PnlLocalizacaoObjetoGeral", reuso);
        aplicaEstados({{QStringLiteral("DBEditObjetoCustoBem"), reuso ? EstadoCampo::Aberto : EstadoCampo::Bloqueado}});
        if (QWidget* b = controle(QStringLiteral("b_objeto_custo_bem")))
            b->setEnabled(reuso);
        mostraAba(pcPatrimonio, "tsSeriePlaca", !reuso);
        mostraAba(pcPatrimonio, "tsCiap", !reuso);
        mostra("PnlPatrimonioCiap", !reuso);
        // 'R' shows "Localização" (the page of its cost object)
        pcPatrimonio->setCurrentWidget(tab(reuso ? "tsLocalizacao" : "tsSeriePlaca"));
    }
    // isHidden looks at the panel's own flag, so the test works even while its page or window is
    // not on screen. For 'R' the panel was hidden above and depreciation is skipped.
    if (QWidget* geral = controle(QStringLiteral("PnlPatrimonioGeral")); geral && !geral->isHidden()) {
        if (campos::numero(item, "CALCULAR_DEPRECIACAO") == 1) {
            mostraAba(pcPatrimonio, "tsDepreciacao", true);
            db::Query categoria(baseExibicaoItem());
            categoria.sql() << "SELECT TAXA_DEPRECIACAO, VIDA_UTIL FROM KAVRO_FIS.CATEGORIA WHERE ID_CATEGORIA = :ID_CATEGORIA";
            categoria.paramByName(QStringLiteral("ID_CATEGORIA")).setValue(campos::valor(item, "ID_CATEGORIA_BEM"));
            categoria.open();
            // A rate defined by the asset category fixes life and rate for the item. With no
            // category row, or a rate of 0, the user fills them in.
            const EstadoCampo e = !categoria.isEmpty() && campos::numero(categoria, "TAXA_DEPRECIACAO") != 0 ? EstadoCampo::Bloqueado
                                                                                                          : EstadoCampo::Aberto;
            aplicaEstados({{QStringLiteral("DBEditVidaUtil"), e}, {QStringLiteral("DBEditTaxaDepreciacao"), e}});
        } else {
            mostraAba(pcPatrimonio, "tsDepreciacao", false);
            if (QWidget* d = controle(QStringLiteral("PnlPatrimonioDepreciacao")))
                d->setVisible(false);
        }
    }
    if (QWidget* ciap = controle(QStringLiteral("chkGerarCiap"))) {
        // Tag is 0 only during this call and 1 afterwards, which lets the handler tell the initial
        // layout from a later click.
        ciap->setProperty("Tag", 0);
        cbGerarCIAPClick(ciap);
        ciap->setProperty("Tag", 1);
    }
}

// ---- service routines ----

void TF_Nota_Entrada_Detalhe_Item_Novo::creditosCategoria()
{
    // Zeroed first, so a category that isn't found leaves no credit from the item shown before.
    // The routine uses its own query because FormShow calls it before Q_Categoria_ is reopened.
    V_Categoria_CreditaICMS = 0;
    V_Categoria_CreditaIPI = 0;
    db::Query q(baseExibicaoItem());
    q.sql() << "SELECT COALESCE(CREDITA_ICMS, 0) CREDITA_ICMS, COALESCE(CREDITA_IPI, 0) CREDITA_IPI"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
    q.paramByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setValue(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA"));
    q.open();
    if (q.isEmpty())
        return;
    V_Categoria_CreditaICMS = int(q.fieldByName(QStringLiteral("CREDITA_ICMS")).asFloat());
    V_Categoria_CreditaIPI = int(q.fieldByName(QStringLiteral("CREDITA_IPI")).asFloat());
}

// Opens the field on an invoice not closed, for a type code that is 0 or more and not 1: code 0
// opens it, 1 and -1 close it. For single-phase taxation the enabled state is kept as found and
// only the appearance is refreshed.
void TF_Nota_Entrada_Detalhe_Item_Novo::configuraIcmsDestacado(int codigoTipoTributacao)
{
    auto* destacado = qobject_cast<framework::TDBEdit*>(controle(QStringLiteral("Edt_ValorIcmsDestacadoNfe")));
    if (!destacado)
        return;
    if (!V_TributacaoMonofasica) {
        const bool habilita = !notaFechadaItem(situacaoNota()) && codigoTipoTributacao >= 0 && codigoTipoTributacao != 1;
        destacado->setEnabled(habilita);
        destacado->setReadOnly(!habilita);
    }
    aplicaEstadoCampo(destacado, destacado->isEnabled() ? EstadoCampo::Aberto : EstadoCampo::Bloqueado);
    // The text colour is set after the field state has been applied, so that call can't replace
    // it.
    QPalette p = destacado->palette();
    p.setColor(QPalette::Text, destacado->isEnabled() ? QColor(Qt::black) : QApplication::palette().color(QPalette::WindowText));
    destacado->setPalette(p);
}

// Opening only touches the controls. Closing also clears the columns behind them, provided the
// item is being edited, so that no observation stays marked behind a locked box.
void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaObsIcms(bool habilita)
{
    const char* obs[] = {"IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
                         "IMPRIME_OBS_BASE_CALCULO_ICMS", "IMPRIME_OBS_VALOR_ICMS"};
    for (const char* n : obs)
        aplicaEstadoCampo(controle(QString::fromLatin1(n)), habilita ? EstadoCampo::Aberto : EstadoCampo::Bloqueado);
    if (habilita || !itemEditando())
        return;
    for (const char* c : {"IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPRIME_OBS_BASE_CALCULO_ICMS",
                          "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_LIVROS"})
        campos::grava(*MainTable, c, 0);
    // This column is cleared to null, unlike the 0 written to the others.
    campos::grava(*MainTable, "IMPRIME_OBS_CST_ICMS_NOTA", QVariant());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::posicionaPaineisCabecalho()
{
    // The callback may be unset, in which case the panel is hidden.
    const auto& remessa = contextoEditorNota().vRealizaApontamentoRetornoNotaRemessa;
    // the header's row layout places the visible panels one after the other
    pnlNotaSaida->setVisible(remessa && remessa() == 1);
}

// Checks the direct application mark against the material's type, and may end the caller: for a
// product with the box checked it shows an error, undoes the choice and throws Abort. An unknown
// material is left unchecked.
void TF_Nota_Entrada_Detalhe_Item_Novo::validaAplicacaoDireta()
{
    if (!MainTable)
        return;
    db::Query& item = *MainTable;
    const auto material = leMaterialItem(baseExibicaoItem(), campos::numero(item, "CODIGO_MATERIAL"));
    if (!material)
        return;
    if (material->tipo == QLatin1String("P") && cbTipoAplicacao->isChecked()) {
        ui::dialogs().error(QStringLiteral("ATENÇÃO! Não é possível selecionar a opção Aplicação Direta pois se trata de um produto e "
                                           "Aplicação Direta somente é permitido para Material e Serviço. Por favor verifique."));
        // Column and box are both cleared before the throw, otherwise the refused choice would
        // still be there after the abort.
        if (item.editing())
            campos::grava(item, "APLICACAO_DIRETA", 0);
        cbTipoAplicacao->setChecked(false);
        throw Abort();
    }
    // For type 'M' with no approved order found, the material's own setting rules: 1 forces direct
    // application and locks the box, anything else leaves the user free. With an order found
    // nothing is changed.
    if (material->tipo == QLatin1String("M")
        && !possuiOrdemCompraAprovada(baseExibicaoItem(), material->codigo, db::convert::toFloat(valorNota("SEQUENCIAL_NOTA_ENTRADA")))) {
        if (item.editing() && material->aplicacaoDireta == 1) {
            campos::grava(item, "APLICACAO_DIRETA", 1);
            cbTipoAplicacao->setEnabled(false);
        } else {
            cbTipoAplicacao->setEnabled(true);
        }
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::configuraAbaDifal()
{
    // Uses V_CteDifal from step 2 of the show along with the item's operation nature, so it has to
    // run after both are loaded.
    const bool visivel = abaDifalVisivel(db::convert::toFloat(valorItem("CODIGO_NATUREZA_OPERACAO")), V_CteDifal);
    mostraAba(PageControl4, "tbDifal", visivel);
    if (QWidget* d = tab("tbDifal"))
        d->setEnabled(visivel);
}

// Writes 1 only when the company marks automatically and the differential is above zero; otherwise
// it writes 0, replacing any mark already on the row.
void TF_Nota_Entrada_Detalhe_Item_Novo::marcaCreditoDifal()
{
    if (notaFechadaItem(situacaoNota()) || !itemEditando())
        return;
    const bool marca = marcaAutoDifalEmpresa(baseExibicaoItem(), db::convert::toFloat(valorNota("CODIGO_EMPRESA")))
                       && campos::numero(*MainTable, "DIFERENCIAL_ALIQUOTA") > 0;
    campos::grava(*MainTable, "CREDITA_DIFERENCIAL_ALIQUOTA", marca ? 1 : 0);
}

// Recomputes the differential from the origin state rate and the internal rate on the row. The
// credit mark is refreshed last because it reads the value just written.
void TF_Nota_Entrada_Detalhe_Item_Novo::atualizaDiferencialAliquota()
{
    if (notaFechadaItem(situacaoNota()) || !itemEditando())
        return;
    db::Query& item = *MainTable;
    campos::grava(item, "DIFERENCIAL_ALIQUOTA",
                  CalculaDiferencialAliquota(baseExibicaoItem(), campos::numero(item, "ALIQUOTA_ESTADO_ORIGEM"),
                                             campos::numero(item, "ALIQUOTA_ICMS_INTERNO")));
    marcaCreditoDifal();
}

// When the user changes page, moves the focus to that page's first field. Pages not in the table
// leave the focus alone.
void TF_Nota_Entrada_Detalhe_Item_Novo::PageControl4Change(QObject* /*Sender*/)
{
    if (mostrando_)
        return;
    const QWidget* atual = PageControl4->currentWidget();
    if (!atual)
        return;
    const std::pair<const char*, const char*> primeiros[] = {
        {"TabSheet10", "DBEdit20"}, {"TSICMSST", "DbEdtAliquotaAproveitamentoICMSST"}, {"TabSheet12", "DBEdit38"},
        {"TabSheet13", "DBEdit51"}, {"TabSheet14", "DBEdit58"},  {"TabIVA", "DBEditRubro"},
    };
    // A first field that is missing, disabled or hidden is passed over without trying another one
    // on the page.
    for (const auto& [aba, campo] : primeiros)
        if (atual->objectName() == QLatin1String(aba))
            if (QWidget* w = controle(QString::fromLatin1(campo)); w && w->isEnabled() && w->isVisibleTo(this))
                w->setFocus();
}

} // namespace kavro::inbound
