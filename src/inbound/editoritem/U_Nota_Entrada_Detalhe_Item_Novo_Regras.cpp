// The item editor's material exit and its automatic entry taxes: the material's data into the item,
// the switch and its locks, the three rules applied through the edits' own handlers, the missing-rule
// dialog and the rule viewer. The rules are plain units (EntradaMaterialItem, RegrasImpostoAutomaticoItem);
// this file reads the controls, calls them and applies what they answer.
#include "inbound/editoritem/U_MsgRegraNaoLocalizada.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

#include "core/U_KAVRO_Datasets.h"
#include "dbpackages/F_UNIDADE_COMPRA.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DataAware.h"
#include "inbound/itens/CabecalhoItemEntrada.h"
#include "inbound/itens/EntradaMaterialItem.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/RegrasImpostoAutomaticoItem.h"
#include "inbound/tributos/TributacaoMonofasicaItem.h"
#include "inbound/tributos/U_KAVRO_Fiscal.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QPalette>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::inbound {
namespace {

db::Database baseRegrasItem() { return db::Database::named(QStringLiteral("Data_Base")); }

// The item editor as the rule application reaches it: a control's handlers by its name.
class AlvoRegrasItemEditor : public IAlvoRegrasImposto {
public:
    // Holds the editor by reference and so must not outlive it; DBEdit1Exit creates one on its
    // stack for a single run of the rules.
    explicit AlvoRegrasItemEditor(TF_Nota_Entrada_Detalhe_Item_Novo& f) : f_(f) {}
    // Needs a non-null MainTable; DBEdit1Exit returns early when there is none.
    db::Query& item() override { return *f_.MainTable; }
    // A missing control, one that is not data-aware or one without a handler is passed over. The
    // handler gets a null sender, so a handler reached by the rules has to cope with that.
    void entra(const QString& controle) override
    {
        if (auto* c = dynamic_cast<framework::DataAware*>(f_.controle(controle)); c && c->OnEnter)
            c->OnEnter(nullptr);
    }
    void sai(const QString& controle) override
    {
        if (auto* c = dynamic_cast<framework::DataAware*>(f_.controle(controle)); c && c->OnExit)
            c->OnExit(nullptr);
    }
    void valorUnitario() override { f_.Valor_Unitario(nullptr); }
    // Setting a combo's index from code does not emit activated, so it is emitted by hand; this
    // reaches DBLCBFormatoICMSSTCloseUp, connected in ligaEventosSt.
    void fechaFormatoIcmsSt() override
    {
        // the combo's close-up is its activation
        if (auto* combo = qobject_cast<QComboBox*>(f_.controle(QStringLiteral("DBLCBFormatoICMSST"))))
            emit combo->activated(combo->currentIndex());
    }
    bool tributacaoMonofasica() override { return f_.V_TributacaoMonofasica; }
    // Refreshes both fuel values of the editor, the ad rem rate and the mixture index, for the
    // item's material on the entry date, but returns the index alone.
    double dadosCombustivel() override
    {
        core::dadosCombustivelAnp(f_.v_aliquota_adrem_icms, f_.v_indice_mistura, campos::numero(*f_.MainTable, "CODIGO_MATERIAL"),
                            db::convert::toDateTime(f_.valorNota("DATA_ENTRADA")).date());
        return f_.v_indice_mistura;
    }
    void recalculaMonofasico() override { f_.calculaIcmsMonofasico(); }

private:
    TF_Nota_Entrada_Detalhe_Item_Novo& f_;
};

int inteiro(const QVariant& v) { return int(db::convert::toFloat(v)); }

} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosRegras()
{
    if (auto* b = findChild<QToolButton*>(QStringLiteral("btnVisualizaRegrasImpostos")))
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, b] { btnVisualizaRegrasImpostosClick(b); });
}

// ---- the switch ----

void TF_Nota_Entrada_Detalhe_Item_Novo::configuraImpostoEntradaAutomatico()
{
    // The inbound:: call goes to the rule function; the bare name would find this member. The
    // switch depends on the note's category and entry date, so its answer can differ from one note
    // to the next.
    const ImpostoAutomaticoItem s =
        inbound::configuraImpostoEntradaAutomatico(baseRegrasItem(), db::convert::toFloat(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA")),
                                                   db::convert::toDateTime(valorNota("DATA_ENTRADA")));
    vImpostoEntradaAutomatico = s.ativo;
    // The start date is replaced only while the switch is on, so when it is off the member keeps
    // its earlier value.
    if (s.ativo)
        vDataImpostoEntradaAutomatico = s.inicio;
    if (QWidget* b = controle(QStringLiteral("btnVisualizaRegrasImpostos")))
        b->setVisible(s.botaoRegrasVisivel);
    if (s.ativo)
        bloqueiaTributacaoAutomatica();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::bloqueiaTributacaoAutomatica()
{
    aplicaEstados(inbound::bloqueiaTributacaoAutomatica());
    corCamposRegra(palette().color(QPalette::Button));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::limpaTributacaoAutomatica()
{
    // Clearing writes to the item, so it is put in edit first. Without an item only the colours
    // are reset.
    if (MainTable) {
        campos::edita(*MainTable);
        aplicaEstados(inbound::limpaTributacaoAutomatica(*MainTable));
    }
    corCamposRegra(palette().color(QPalette::Button));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::corCamposRegra(const QColor& cor)
{
    for (const QString& nome : controlesCorRegra())
        if (QWidget* w = controle(nome)) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, cor);
            p.setColor(QPalette::Window, cor);
            w->setPalette(p);
        }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnVisualizaRegrasImpostosClick(QObject* /*Sender*/)
{
    // The viewer is built on the first click, without a parent, and then kept for later clicks;
    // each click hands it the rule ids the item holds at that moment.
    if (!F_Nota_Entrada_Detalhe_Item_RegrasImposto)
        F_Nota_Entrada_Detalhe_Item_RegrasImposto = new TF_Nota_Entrada_Detalhe_Item_RegrasImposto(nullptr);
    F_Nota_Entrada_Detalhe_Item_RegrasImposto->ChamaTela(db::convert::toFloat(valorItem("id_parametro_imp_ent_icms")),
                                                         db::convert::toFloat(valorItem("id_parametro_imp_ent_ipi")),
                                                         db::convert::toFloat(valorItem("id_parametro_imp_ent_piscofins")));
}

// ---- the material exit ----

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit1Exit(QObject* Sender)
{
    if (!MainTable)
        return;
    db::Query& item = *MainTable;
    const db::Database base = baseRegrasItem();
    const auto focoMaterial = [this] {
        if (DBEdit1 && DBEdit1->isEnabled() && DBEdit1->isVisible())
            DBEdit1->setFocus();
    };
    // Shows the message, returns the focus and then throws, so no caller needs a return after it
    // and nothing further in the exit runs.
    const auto recusa = [&](const QString& texto) {
        ui::dialogs().error(texto);
        focoMaterial();
        throw Abort();
    };
    // The code is held twice: as text to tell an empty field and compare with materialMostrado_,
    // and as a number for the lookups.
    const QString codigo = campos::texto(item, "CODIGO_MATERIAL");
    const double material = campos::numero(item, "CODIGO_MATERIAL");
    const double sequencialNota = campos::numero(item, "SEQUENCIAL_NOTA_ENTRADA");
    // Taken once at the start, so the later steps meant for new items follow the state the exit
    // began with.
    const bool inserindo = item.state() == db::DatasetState::Insert;
    // a stored item still on the material it was shown with keeps the material's data and the taxes
    // it holds: the focus leaving the field (a tab change, a save from it) writes nothing
    const bool outroMaterial = inserindo || codigo != materialMostrado_;

    // the material's data, only after a change
    if (outroMaterial && !codigo.isEmpty() && core::registroAlterado(&item)) {
        // An unregistered code is refused before any material data is written. A blocked one,
        // situation B, only brings a message and the exit goes on.
        if (!materialCadastrado(base, codigo))
            recusa(QStringLiteral("Código Informado não é um material cadastrado!"));
        if (situacaoMaterial(base, codigo) == QLatin1String("B"))
            ui::dialogs().information(QStringLiteral("Código informado pertence a um material Bloqueado, verifique!"));
        idEntidadeContraparte = entidadeContraparteNota(base, db::convert::toFloat(valorNota("CODIGO_FORNECEDOR")),
                                                        db::convert::toFloat(valorNota("CODIGO_CLIENTE")));
        campos::edita(item);
        if (const auto d = leDadosMaterialItem(base, material, sequencialNota)) {
            // The name to use depends on an occurrence report: the query must be open, hold a row
            // and have an id above zero.
            const db::Query* bo = contextoEditorNota().Q_BO;
            const bool comBoletim = bo && bo->active() && !bo->isEmpty() && campos::numero(*bo, "ID_BOLETIM_OCORRENCIA_DEV") > 0;
            campos::grava(item, "NOME_MATERIAL", d->nomeItem(comBoletim));
            campos::grava(item, "UNIDADE_ENTRADA", d->unidade);
            campos::grava(item, "DESC_UNIDADE_ENTRADA", descricaoUnidade(base, d->unidade));
            campos::grava(item, "DESTACA_IPI_BASE_CALCULO_ICMS", d->destacaIpiBaseIcms);
            campos::grava(item, "CODIGO_NCM", d->codigoNcm);
            campos::grava(item, "NCM", d->ncm);
            campos::grava(item, "POSSUI_COMPOSICAO", d->possuiComposicao);
            campos::grava(item, "ID_CLASSIFICACAO_FISCAL", d->idClassificacaoFiscal);
            campos::grava(item, "CODIGO_PRODUTO_ANP", d->codigoProdutoAnp);
            campos::grava(item, "PERCENTUAL_INDICE_MISTURA", d->indiceMistura);
            // The box quantity shows two decimals for a material with composition and none
            // otherwise; only the display changes, not the stored value.
            if (db::Field* caixa = item.findField(QStringLiteral("QUANTIDADE_CAIXA")))
                caixa->displayFormat = d->possuiComposicao != 0 ? QStringLiteral(",0.00") : QStringLiteral(",0");
        }
        if (codigoPaisEmpresa() == 5860) {
            if (const auto iva = parametrosIvaMaterial(base, material)) {
                campos::grava(item, "CODIGO_NATUREZA_OPERACAO", iva->cfop);
                campos::grava(item, "CODIGO_SITUACAO_TRIBUTARIA", iva->rubro);
                campos::grava(item, "IVA_INCISO", iva->inciso);
                campos::grava(item, "IVA_CAIXA", iva->caixa);
                campos::grava(item, "ICMS", iva->aliquota);
                // Writing a field from code does not leave its edit, so the two exits are called
                // by hand, after all five values are in the item.
                DBEdit18Exit(Sender);
                DBEditRubroExit(Sender);
                for (const char* n : {"DBEdit18", "b_cfop", "DBEditRubro", "B_Rubro", "DBEditInciso", "DBEditCasilla", "DBEditBaseIVA",
                                      "DBEditAliquotaIVA", "DBEditImpostoIVA"})
                    aplicaEstadoCampo(controle(QString::fromLatin1(n)), EstadoCampo::Bloqueado);
            } else {
                // Unlike recusa this does not throw: the message is shown, the focus asked for,
                // and the rest of the exit still runs.
                ui::dialogs().error(QStringLiteral("ATENÇÃO! \rO Produto informado ") + codigo + QStringLiteral(" - ") +
                                    campos::texto(item, "NOME_MATERIAL") + QStringLiteral("\r") +
                                    QStringLiteral(" não possui Parametros IVA cadastrado para o mesmo! Por favor, verifique!"));
                focoMaterial();
            }
        }
        try {
            const QString compra = dbpackages::F_UNIDADE_COMPRA(base, sequencialNota, material);
            // Only a null unit is filled, so a unit already chosen is kept.
            if (campos::nulo(item, "CODIGO_UNIDADE_MEDIDA"))
                campos::grava(item, "CODIGO_UNIDADE_MEDIDA", compra);
        } catch (const std::exception&) {
            // the purchase unit is a hint: its errors are ignored
        }
        reabre(Q_Unidade, "MATERIAL", qint64(material));
        // Only a new item takes the default warehouse; a stored one keeps its own. A material
        // without one is refused, and otherwise DBEdit11's exit is run by hand after the write.
        if (inserindo && material != 0) {
            const auto almoxarifado = almoxarifadoPadraoItem(base, material, db::convert::toFloat(valorNota("CODIGO_EMPRESA")));
            if (!almoxarifado)
                recusa(QStringLiteral("Este material não possui almoxarifado !"));
            campos::grava(item, "CODIGO_ALMOXARIFADO", *almoxarifado);
            DBEdit11Exit(DBEdit11);
        }
        // Has to come before the next test: configuraAbaMonofasica sets V_TributacaoMonofasica
        // from the item's tax situation, and the fuel data are read only when it is true.
        configuraAbaMonofasica(core::produtoTributacaoMonofasica(QStringLiteral("P"), inbound::sequencialProduto(base, material)) == 1);
        if (V_TributacaoMonofasica)
            core::dadosCombustivelAnp(v_aliquota_adrem_icms, v_indice_mistura, material, db::convert::toDateTime(valorNota("DATA_ENTRADA")).date());
        if (inserindo)
            if (const auto desconto = descontoCustoItem(base, material, db::convert::toFloat(valorNota("CODIGO_EMPRESA"))))
                campos::grava(item, "percentual_desconto", *desconto);
        // Skipped for notes with TRANSFERENCIA set. A material type S forces direct application to
        // 1; other types leave the field as it was, and the application combo is disabled while it
        // is 1.
        if (item.editing() && inteiro(valorNota("TRANSFERENCIA")) == 0)
            if (const auto lote = loteAplicacaoMaterial(base, material)) {
                mostraAba(PageControl1, "TabLoteValidade", lote->utilizaLoteValidade == QLatin1String("S"));
                campos::grava(item, "UTILIZA_LOTE_VALIDADE", lote->utilizaLoteValidade);
                if (lote->tipoMaterial == QLatin1String("S"))
                    campos::grava(item, "APLICACAO_DIRETA", 1);
                if (cbTipoAplicacao)
                    cbTipoAplicacao->setEnabled(campos::numero(item, "APLICACAO_DIRETA") != 1);
            }
    } else if (!codigo.isEmpty()) {
        idEntidadeContraparte = entidadeContraparteNota(base, db::convert::toFloat(valorNota("CODIGO_FORNECEDOR")),
                                                        db::convert::toFloat(valorNota("CODIGO_CLIENTE")));
    }

    // the automatic rules
    if (outroMaterial && item.editing() && DBEdit1 && !DBEdit1->text().isEmpty()) {
        // Asked again here because the note's category and date may have changed since the last
        // answer; when active it also locks the tax controls.
        configuraImpostoEntradaAutomatico();
        if (vImpostoEntradaAutomatico) {
            CriteriosRegrasItem c;
            c.categoria = inteiro(valorNota("SEQUENCIAL_CATEGORIA_ENTRADA"));
            c.ufOrigem = db::convert::toString(valorNota("UF_CLIENTE_FORNECEDOR"));
            c.ufDestino = db::convert::toString(valorNota("UF_EMPRESA"));
            c.natureza = inteiro(valorNota("NATUREZA_ESTABELECIMENTO"));
            c.enquadramento = inteiro(valorNota("ENQUADRAMENTO"));
            c.idClassificacaoFiscal = inteiro(campos::valor(item, "ID_CLASSIFICACAO_FISCAL"));
            c.idEntidade = idEntidadeContraparte;
            c.dataEntrada = db::convert::toDateTime(valorNota("DATA_ENTRADA")).date();
            AlvoRegrasItemEditor alvo(*this);
            const ResultadoRegrasItem r = aplicaRegrasImpostoItem(alvo, c);
            // States are applied before the result is judged; on an error or a missing rule
            // limpaTributacaoAutomatica then sets them again from the cleared taxes.
            aplicaEstados(r.estados);
            // An error leaves by exception, so a caller that runs this exit is interrupted too; a
            // missing rule below leaves by a plain return.
            if (!r.erro.isEmpty()) {
                ui::dialogs().error(r.erro);
                limpaTributacaoAutomatica();
                if (r.focoMaterial)
                    focoMaterial();
                throw Abort();
            }
            // The taxes are cleared only after the dialog, which therefore still sees the item as
            // the rules left it. The return skips the closing steps below, so there is no page
            // change and no new ValorUnitarioAntigo.
            if (r.falta()) {
                if (mostraRegraNaoLocalizada) {
                    mostraRegraNaoLocalizada(r.faltaIcms, r.faltaIpi, r.faltaPisCofins);
                } else {
                    TF_MsgRegraNaoLocalizada dialogo(nota(), MainTable, this);
                    dialogo.ChamaTela(r.faltaIcms, r.faltaIpi, r.faltaPisCofins);
                }
                limpaTributacaoAutomatica();
                focoMaterial();
                return;
            }
        }
    }

    // what every exit that went through ends with
    validaAplicacaoDireta();
    AjustaForm();
    // For a new item the editor moves on to this page, but only if it is shown; Q_SeriePlaca_ is
    // closed so that it is not left holding earlier rows.
    if (inserindo && abaVisivel(PageControl1, "TabSheet2")) {
        PageControl1->setCurrentWidget(tab("TabSheet2"));
        Q_SeriePlaca_.close();
    }
    // Read after the rules, whose handlers can change the unit value, so the member holds the
    // value the exit ends with.
    ValorUnitarioAntigo = campos::numero(item, "VALOR_UNITARIO");
    atualizaDiferencialAliquota();
    marcaCreditoDifal();
}

} // namespace kavro::inbound
