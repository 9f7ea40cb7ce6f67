// The tabs "ICMS ST" and "Tributação Monofásica": their groups and edits, the ST controls the tax
// engine sets, the value exit and the format list, the single-phase labels, enabling, defaults and
// calculation, the guard against switching a stored item between single-phase and other situations,
// and the four single-phase release boxes.
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/IcmsStItem.h"
#include "inbound/tributos/TributacaoMonofasicaItem.h"
#include "inbound/tributos/U_KAVRO_Fiscal.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace kavro::inbound {
namespace {

db::Database baseStItem() { return db::Database::named(QStringLiteral("Data_Base")); }

// The four single-phase release boxes, their fields and the edit each releases.
struct CaixaMonofasico {
    const char* caixa;
    const char* campo;
    const char* edit;
};
// The object names repeat those given in montaControlesSt and read again in
// habilitaCamposMonofasico and calculaIcmsMonofasico; a box renamed in one place has to be renamed
// in all of them, or its lookup finds nothing.
const CaixaMonofasico kCaixasMonofasico[] = {
    {"CkB_Libera_qBCMonoReten", "LIBERA_QBCMONORETEN", "BEdt_qBCMonoReten"},
    {"CkB_LiberavICMSMonoReten", "LIBERA_VICMSMONORETEN", "Edt_vICMSMonoReten"},
    {"CkB_LiberaqBCMonoRet", "LIBERA_QBCMONORET", "Edt_qBCMonoRet"},
    {"CkB_LiberavICMSMonoRet", "LIBERA_VICMSMONORET", "Edt_vICMSMonoRet"},
};

// The building of the tabs' controls, bound to the item.
struct MontaSt {
    db::DataSource* fonte;

    // Fills two cells of the row, the label in coluna and the edit to its right. The parent comes
    // from the layout, so g must already be installed on a widget. Captions are read as UTF-8 for
    // their accents; object and field names are plain ASCII.
    framework::TDBEdit* edit(QGridLayout* g, int linha, int coluna, const char* rotulo, const char* nome, const char* campo)
    {
        QWidget* pai = g->parentWidget();
        auto* e = new framework::TcxDBCalcEdit(pai);
        e->setObjectName(QString::fromLatin1(nome));
        e->setDataSource(fonte);
        e->setDataField(QString::fromLatin1(campo));
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), pai), linha, coluna);
        g->addWidget(e, linha, coluna + 1);
        return e;
    }
    framework::TDBCheckBox* caixa(QGridLayout* g, int linha, int coluna, const char* nome, const char* campo, const char* dica)
    {
        auto* c = new framework::TDBCheckBox(g->parentWidget());
        c->setObjectName(QString::fromLatin1(nome));
        // The field holds 1 or 0, the same values CkB_Libera_qBCMonoRetenClick writes.
        c->ValueChecked = QStringLiteral("1");
        c->ValueUnchecked = QStringLiteral("0");
        c->setDataSource(fonte);
        c->setDataField(QString::fromLatin1(campo));
        c->setToolTip(QString::fromUtf8(dica));
        g->addWidget(c, linha, coluna);
        return c;
    }
    // A group in a column of the tab's first row: the groups side by side keep the tab as low as
    // the ICMS tab, so the item window needs no more height for it.
    static QGridLayout* grupo(QWidget* pai, QGridLayout* g, int coluna, const char* nome, const char* titulo)
    {
        auto* b = new QGroupBox(QString::fromUtf8(titulo), pai);
        b->setObjectName(QString::fromLatin1(nome));
        g->addWidget(b, 0, coluna, Qt::AlignTop);
        // The returned layout is already installed on the new group box, which is what lets edit
        // and caixa take the box as their parent.
        return new QGridLayout(b);
    }
};

} // namespace

// ---- the controls ----

void TF_Nota_Entrada_Detalhe_Item_Novo::montaControlesSt()
{
    // Has to run before ligaEventosSt, which finds these controls by name, and after the ICMS tab
    // is built, since its labels and base edit are completed at the end.
    MontaSt m{&DS_Item};
    auto* mono = new QWidget;
    mono->setObjectName(QStringLiteral("TbS_TributacaoMonofasica"));
    PageControl4->addTab(mono, QStringLiteral("Tributação Monofásica"));
    auto* gm = new QGridLayout(mono);
    QGridLayout* reten = MontaSt::grupo(mono, gm, 0, "GB_SujeitoRetencao", "ICMS sujeito a Retenção");
    m.edit(reten, 0, 0, "Base Cálculo", "BEdt_qBCMonoReten", "QBCMONORETEN");
    m.caixa(reten, 0, 2, "CkB_Libera_qBCMonoReten", "LIBERA_QBCMONORETEN", "Alterar o valor da base de cálculo");
    m.edit(reten, 1, 0, "Valor ad rem", "BEdt_adRemICMSReten", "ADREMICMSRETEN");
    m.edit(reten, 2, 0, "Valor ICMS", "Edt_vICMSMonoReten", "VICMSMONORETEN");
    m.caixa(reten, 2, 2, "CkB_LiberavICMSMonoReten", "LIBERA_VICMSMONORETEN", "Alterar o valor do imposto");
    m.edit(reten, 3, 0, "Percentual Destino %", "Edt_PercentualDestino", "PERCENTUAL_DESTINO");
    auto* motivo = new framework::TcxDBRadioGroup(reten->parentWidget());
    motivo->setObjectName(QStringLiteral("RdG_MotivoReducaoAdRem"));
    motivo->setTitle(QStringLiteral("Motivo Redução ad rem"));
    motivo->setItems({QStringLiteral("Transporte coletivo de passageiros"), QStringLiteral("Outros")});
    // Each value belongs to the caption at the same index: choosing the second, Outros, stores 9
    // in MOTREDADREM.
    motivo->setValues({QStringLiteral("1"), QStringLiteral("9")});
    motivo->setDataSource(&DS_Item);
    motivo->setDataField(QStringLiteral("MOTREDADREM"));
    reten->addWidget(motivo, 4, 0, 1, 3);
    QGridLayout* ret = MontaSt::grupo(mono, gm, 1, "GB_RetidoAnteriormente", "ICMS Retido Anteriormente");
    m.edit(ret, 0, 0, "Base Cálculo", "Edt_qBCMonoRet", "QBCMONORET");
    m.caixa(ret, 0, 2, "CkB_LiberaqBCMonoRet", "LIBERA_QBCMONORET", "Alterar o valor da base de cálculo");
    m.edit(ret, 1, 0, "Valor ad rem", "Edt_adRemICMSRet", "ADREMICMSRET");
    m.edit(ret, 2, 0, "Valor ICMS", "Edt_vICMSMonoRet", "VICMSMONORET");
    m.caixa(ret, 2, 2, "CkB_LiberavICMSMonoRet", "LIBERA_VICMSMONORET", "Alterar o valor do imposto");
    // The empty row 1 takes up the spare height, which keeps the groups at the top. The ST tab
    // stretches row 2 instead because its row 1 holds the pauta box.
    gm->setRowStretch(1, 1);

    auto* st = new QWidget;
    st->setObjectName(QStringLiteral("TSICMSST"));
    PageControl4->addTab(st, QStringLiteral("ICMS ST"));
    auto* gs = new QGridLayout(st);
    QGridLayout* sem = MontaSt::grupo(st, gs, 0, "GBSemAproveitamentoCreditoICMSST", "Sem Aproveitamento de Crédito");
    m.edit(sem, 0, 0, "Base Cálculo", "DbEdtBaseCalculoSAproveitamentoICMSST", "BASE_CALCULO_ICMS_ST_RETIDO");
    m.edit(sem, 1, 0, "Alíquota %", "DbEdtAliquotaSAproveitamentoICMSST", "ALIQUOTA_ICMS_ST_RETIDO");
    m.edit(sem, 2, 0, "Alíquota Redução %", "DbEdtAliquotaRedSAproveitamentoICMSST", "ALIQUOTA_RED_ICMS_ST_RETIDO");
    m.edit(sem, 3, 0, "Valor", "DbEdtValorSAproveitamentoICMSST", "VALOR_ICMS_ST_RETIDO");
    sem->addWidget(new QLabel(QStringLiteral("Formato"), sem->parentWidget()), 4, 0);
    auto* formato = new framework::TDBLookupComboBox(sem->parentWidget());
    formato->setObjectName(QStringLiteral("DBLCBFormatoICMSST"));
    // The data source is a child of the editor and goes with it. The rows of the list come from
    // abreFormatosIcmsSt, which loads the query separately.
    formato->setListSource(new db::DataSource(&Q_FormatoICMSSTRetido, this));
    formato->setKeyField(QStringLiteral("CODIGO"));
    formato->setListField(QStringLiteral("DESCRICAO"));
    formato->setDataSource(&DS_Item);
    formato->setDataField(QStringLiteral("FORMATO_ICMS_ST_RETIDO"));
    sem->addWidget(formato, 4, 1);
    QGridLayout* com = MontaSt::grupo(st, gs, 1, "GBAproveitamentoCreditoICMSST", "Aproveitamento de Crédito");
    m.edit(com, 0, 0, "Base Cálculo", "DbEdtBaseCalculoAproveitamentoICMSST", "BASE_CALCULO_ICMS_ST");
    m.edit(com, 1, 0, "Alíquota %", "DbEdtAliquotaAproveitamentoICMSST", "ALIQUOTA_ICMS_ST");
    m.edit(com, 2, 0, "Alíquota Redução %", "DbEdtAliquotaRedAproveitamentoICMSST", "ALIQUOTA_REDUCAO_ICMS_ST");
    m.edit(com, 3, 0, "Valor", "DbEdtValorAproveitamentoICMSST", "VALOR_ICMS_ST");
    framework::TDBCheckBox* pauta = m.caixa(gs, 1, 0, "ckbBaseICMSSTPauta", "MODALIDADE_ICMS_ST", "");
    pauta->setText(QStringLiteral("Base ICMS ST Calculada com Pauta"));
    gs->setRowStretch(2, 1);

    // the ICMS tab's labels the single-phase items rename, and its base edit
    QWidget* icms = tab("TabSheet10");
    // Without the ICMS tab, or with another kind of layout on it, the naming below is left out;
    // the two new tabs are complete by then.
    auto* gi = icms ? qobject_cast<QGridLayout*>(icms->layout()) : nullptr;
    if (!gi)
        return;
    // Names the caption in column 0 of the edit's row, so that rotulosMonofasico can find it. A
    // caption that already has a name keeps it, and an edit missing from the grid is passed over.
    const auto rotuloDe = [gi](const char* edit, const char* nome) {
        auto* e = gi->parentWidget()->findChild<QWidget*>(QString::fromLatin1(edit));
        const int i = e ? gi->indexOf(e) : -1;
        if (i < 0)
            return;
        int l = 0, c = 0, rs = 0, cs = 0;
        gi->getItemPosition(i, &l, &c, &rs, &cs);
        if (QLayoutItem* it = gi->itemAtPosition(l, 0); it && qobject_cast<QLabel*>(it->widget()) && it->widget()->objectName().isEmpty())
            it->widget()->setObjectName(QString::fromLatin1(nome));
    };
    // Added in a new last row only when no DBEdit43 exists, and before rotuloDe looks for it,
    // which otherwise would find no row for Label56.
    if (!findChild<QWidget*>(QStringLiteral("DBEdit43")))
        m.edit(gi, gi->rowCount(), 0, "Base Cálculo", "DBEdit43", "BASE_CALCULO_ICMS");
    rotuloDe("DBEdit4", "Label4");
    rotuloDe("DBEdit43", "Label56");
    rotuloDe("DBEdit44", "Label57");
    // A label of its own, in column 2, since the sign is shown and hidden apart from the caption.
    if (!findChild<QLabel*>(QStringLiteral("Label12")))
        if (auto* e = findChild<QWidget*>(QStringLiteral("DBEdit4")); e && gi->indexOf(e) >= 0) {
            int l = 0, c = 0, rs = 0, cs = 0;
            gi->getItemPosition(gi->indexOf(e), &l, &c, &rs, &cs);
            auto* pct = new QLabel(QStringLiteral("%"), icms);
            pct->setObjectName(QStringLiteral("Label12"));
            gi->addWidget(pct, l, 2);
        }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosSt()
{
    const auto edit = [this](const char* n) { return findChild<framework::TDBEdit*>(QString::fromLatin1(n)); };
    for (const char* n : {"DbEdtValorSAproveitamentoICMSST", "DbEdtValorAproveitamentoICMSST"})
        if (auto* e = edit(n))
            e->OnExit = [this](QObject* s) { DbEdtValorSAproveitamentoICMSSTExit(s); };
    // The activated signal fires on the user's choice and not when the index is set from code; the
    // tax rules emit it themselves to run the same handler.
    if (auto* formato = findChild<framework::TDBLookupComboBox*>(QStringLiteral("DBLCBFormatoICMSST")))
        ui::connectGuarded(formato, QOverload<int>::of(&QComboBox::activated), this, [this, formato] { DBLCBFormatoICMSSTCloseUp(formato); });
    // With recalcula the exit runs the single-phase calculation, and with recarrega it first loads
    // the tax data again. The ICMS value edits have both off, so a typed value does not start a
    // calculation, while Edt_PercentualDestino has both on.
    const struct {
        const char* edit;
        const char* par;
        bool recalcula;
        bool recarrega;
    } saidas[] = {
        {"Edt_adRemICMSRet", "adRemICMSRet", true, false},   {"Edt_qBCMonoRet", "qBCMonoRet", true, false},
        {"BEdt_adRemICMSReten", "adRemICMSReten", true, false}, {"BEdt_qBCMonoReten", "qBCMonoReten", true, false},
        {"Edt_PercentualDestino", "PercentualDestino", true, true}, {"Edt_vICMSMonoReten", "vICMSMonoReten", false, false},
        {"Edt_vICMSMonoRet", "vICMSMonoRet", false, false},
    };
    for (const auto& s : saidas)
        if (auto* e = edit(s.edit)) {
            // The entry remembers the value under the pair's name and saidaMonofasico compares
            // with it, so merely passing through an edit changes nothing.
            e->OnEnter = [this, par = s.par](QObject*) {
                if (MainTable)
                    pares.lembra(QString::fromLatin1(par), *MainTable);
            };
            // The row s is copied into the handler because the saidas array is gone when this
            // method returns; the literals it points to remain.
            e->OnExit = [this, s](QObject*) { saidaMonofasico(s.par, s.recalcula, s.recarrega); };
        }
    for (const CaixaMonofasico& c : kCaixasMonofasico)
        if (auto* caixa = findChild<QCheckBox*>(QString::fromLatin1(c.caixa)))
            ui::connectGuarded(caixa, &QCheckBox::clicked, this, [this, caixa] { CkB_Libera_qBCMonoRetenClick(caixa, true); });
}

void TF_Nota_Entrada_Detalhe_Item_Novo::abreFormatosIcmsSt() { carregaFormatosIcmsStRetido(baseStItem(), Q_FormatoICMSSTRetido); }

// ---- ICMS ST ----

void TF_Nota_Entrada_Detalhe_Item_Novo::configuraSubstituicao(int substituicao)
{
    if (MainTable)
        aplicaEstados(inbound::configuraSubstituicao(*MainTable, substituicao, vImpostoEntradaAutomatico));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DbEdtValorSAproveitamentoICMSSTExit(QObject*)
{
    if (!MainTable)
        return;
    // The copy comes first so that the total, and after it the unit value, are worked out with the
    // copied ST value in the item.
    copiaValorIcmsStRetido(*MainTable);
    Valor_Total(this);
    Valor_Unitario(this);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBLCBFormatoICMSSTCloseUp(QObject*)
{
    verificaSituacao(FlagsVerificaSituacao{});
    DbEdtValorSAproveitamentoICMSSTExit(this);
}

// ---- single-phase fuel ----

bool TF_Nota_Entrada_Detalhe_Item_Novo::boletimOcorrenciaItem() const
{
    // The callable may be unset, which counts as no; only the answer 1 counts as yes.
    const auto& f = contextoEditorNota().solicita_boletim_ocorrencia;
    return f && f() == 1;
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::itemInserindo() const
{
    db::Query* itens = contextoEditorNota().Q_Item_Entrada;
    // The note's own item query decides when there is one, MainTable otherwise; with neither the
    // answer is false.
    db::Query* q = itens ? itens : MainTable;
    return q && q->state() == db::DatasetState::Insert;
}

double TF_Nota_Entrada_Detalhe_Item_Novo::sequencialProduto(double codigo_material)
{
    return inbound::sequencialProduto(baseStItem(), codigo_material);
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::produtoMonofasico()
{
    return core::produtoTributacaoMonofasica(QStringLiteral("P"), sequencialProduto(db::convert::toFloat(valorItem("CODIGO_MATERIAL")))) == 1;
}

double TF_Nota_Entrada_Detalhe_Item_Novo::quantidadeUnidadeTributavel(double codigo_material)
{
    return inbound::quantidadeUnidadeTributavel(db::convert::toString(valorItem("CODIGO_UNIDADE_MEDIDA")).toUpper(),
                                                core::unidadeTributavelProduto(sequencialProduto(codigo_material)),
                                                db::convert::toFloat(valorItem("QUANTIDADE_UND")),
                                                db::convert::toFloat(valorItem("QUANTIDADE_CONVERSAO")));
}

// Two questions are answered separately: the product decides whether the tab is shown, the item's
// tax situation decides the labels and V_TributacaoMonofasica. A single-phase product with another
// situation therefore shows the tab under ordinary labels. Code that needs the flag for the
// current item has to call this first.
void TF_Nota_Entrada_Detalhe_Item_Novo::configuraAbaMonofasica(bool produtoMonofasico)
{
    mostraAba(PageControl4, "TbS_TributacaoMonofasica", produtoMonofasico);
    const QString situacao = db::convert::toString(valorItem("CODIGO_SITUACAO_TRIBUTARIA")).trimmed();
    V_TributacaoMonofasica = situacaoMonofasica(situacao);
    rotulosMonofasico(V_TributacaoMonofasica);
    // Only the last two characters go on: situation 061 passes 61.
    if (produtoMonofasico)
        habilitaCamposMonofasico(situacao.right(2));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::rotulosMonofasico(bool monofasico)
{
    const auto rotulo = [this](const char* nome) { return findChild<QLabel*>(QString::fromLatin1(nome)); };
    if (QLabel* l = rotulo("Label4"))
        l->setText(monofasico ? QStringLiteral("Valor ad rem") : QStringLiteral("Alíquota"));
    // An ad rem rate is an amount per unit and not a percentage, so the sign has to go.
    if (QLabel* l = rotulo("Label12"))
        l->setVisible(!monofasico);
    if (QLabel* l = rotulo("Label56"))
        l->setText(monofasico ? QStringLiteral("Base ICMS Monofásico") : QStringLiteral("Base Cálculo"));
    if (QLabel* l = rotulo("Label57"))
        l->setText(monofasico ? QStringLiteral("Valor ICMS") : QStringLiteral("Valor Imposto"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaCamposMonofasico(const QString& sufixo)
{
    EntradaCamposMonofasico e;
    e.situacaoMonofasica = core::tributacaoMonofasica(db::convert::toString(valorItem("CODIGO_SITUACAO_TRIBUTARIA")));
    // The conversion gives 0 for an empty or non-numeric suffix, so the text 61 arrives as the
    // number 61 and a blank situation as 0.
    e.sufixo = sufixo.trimmed().toInt();
    e.impostoEntradaAutomatico = vImpostoEntradaAutomatico;
    e.boletimOcorrencia = boletimOcorrenciaItem();
    // This takes the present state of DBEdit16, so whatever enables or locks that edit has to run
    // before.
    e.reducaoHabilitada = DBEdit16 && DBEdit16->isEnabled();
    e.caixas.qBCMonoReten = liberado("CkB_Libera_qBCMonoReten");
    e.caixas.vICMSMonoReten = liberado("CkB_LiberavICMSMonoReten");
    e.caixas.qBCMonoRet = liberado("CkB_LiberaqBCMonoRet");
    e.caixas.vICMSMonoRet = liberado("CkB_LiberavICMSMonoRet");
    aplicaEstados(inbound::habilitaCamposMonofasico(e));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::carregaTributacaoMonofasica()
{
    if (!MainTable || !nota())
        return;
    // Passes the editor's ad rem rate and mixture index along; the tab is set up afterwards, from
    // the item as the load left it.
    inbound::carregaTributacaoMonofasica(baseStItem(), *MainTable, *nota(), boletimOcorrenciaItem(), vImpostoEntradaAutomatico,
                                         v_aliquota_adrem_icms, v_indice_mistura);
    configuraAbaMonofasica(produtoMonofasico());
}

void TF_Nota_Entrada_Detalhe_Item_Novo::calculaIcmsMonofasico()
{
    if (!MainTable)
        return;
    const QString situacao = campos::texto(*MainTable, "CODIGO_SITUACAO_TRIBUTARIA");
    // Items with another tax situation or no material code are left alone: no field is written and
    // the tab keeps its state.
    if (!core::tributacaoMonofasica(situacao) || campos::texto(*MainTable, "CODIGO_MATERIAL").trimmed().isEmpty())
        return;
    configuraAbaMonofasica(produtoMonofasico());
    // The quantity is passed in the product's taxable unit, since an ad rem tax is charged per
    // unit of quantity.
    const double q = quantidadeUnidadeTributavel(campos::numero(*MainTable, "CODIGO_MATERIAL"));
    // The release boxes are read anew for each run, so a box ticked now takes effect at the next
    // calculation without any state being kept here.
    LiberacoesMonofasico l;
    l.base = liberado("chkLiberadaBaseICMS");
    l.valor = liberado("chkLiberadoICMS");
    l.qBCMonoReten = liberado("CkB_Libera_qBCMonoReten");
    l.vICMSMonoReten = liberado("CkB_LiberavICMSMonoReten");
    l.qBCMonoRet = liberado("CkB_LiberaqBCMonoRet");
    l.vICMSMonoRet = liberado("CkB_LiberavICMSMonoRet");
    inbound::calculaIcmsMonofasico(*MainTable, q, sufixoSituacaoMonofasica(situacao), l);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::validaTrocaSituacaoMonofasica()
{
    db::Query* itens = contextoEditorNota().Q_Item_Entrada;
    db::Query* q = itens ? itens : MainTable;
    // Only a stored item under change is checked; a new one may take any situation, and browsing
    // changes none.
    if (!q || q->state() != db::DatasetState::Edit)
        return;
    // An empty answer allows the change. Otherwise it is the text to show, and the Abort at the
    // end keeps the caller from going on with the refused situation.
    const QString recusa = inbound::validaTrocaSituacaoMonofasica(false, V_SituacaoTributariaIcmsOrigemMonofasica,
                                                                  db::convert::toString(valorItem("CODIGO_SITUACAO_TRIBUTARIA")));
    if (recusa.isEmpty())
        return;
    ui::dialogs().information(recusa);
    if (QWidget* e = controle(QStringLiteral("DBEdit20")); e && e->isEnabled())
        e->setFocus();
    throw Abort();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::CkB_Libera_qBCMonoRetenClick(QCheckBox* caixa, bool clicado)
{
    db::Query* itens = contextoEditorNota().Q_Item_Entrada;
    // The edit state is asked of the note's item query when there is one, but the flag is written
    // to MainTable, hence the edita call before the write.
    if (!caixa || !MainTable || !(itens ? itens->editing() : MainTable->editing()))
        return;
    const CaixaMonofasico* c = nullptr;
    for (const CaixaMonofasico& k : kCaixasMonofasico)
        if (caixa->objectName() == QLatin1String(k.caixa))
            c = &k;
    if (!c)
        return;
    campos::edita(*MainTable);
    campos::grava(*MainTable, c->campo, caixa->isChecked() ? 1 : 0);
    // With no tax situation the flag is still stored, but no edit is released and nothing is
    // calculated.
    if (campos::texto(*MainTable, "CODIGO_SITUACAO_TRIBUTARIA").trimmed().isEmpty())
        return;
    auto* edit = findChild<framework::TDBEdit*>(QString::fromLatin1(c->edit));
    if (edit)
        edit->setReadOnly(false);
    LiberaEdicaoCampo(edit, caixa);
    if (caixa->isChecked() && edit && edit->isEnabled())
        edit->setFocus();
    // Passing clicado as false sets the flag and the edit without starting a calculation.
    if (clicado)
        calculaIcmsMonofasico();
}

// Leaves at once when the value is the one remembered on entry. Reloading comes before
// calculating, because the calculation works on the item the reload has filled: a changed
// Edt_PercentualDestino does both, a changed Edt_qBCMonoRet only the second.
void TF_Nota_Entrada_Detalhe_Item_Novo::saidaMonofasico(const char* par, bool recalcula, bool recarrega)
{
    if (!MainTable || !pares.mudou(QString::fromLatin1(par), *MainTable))
        return;
    if (recarrega)
        carregaTributacaoMonofasica();
    if (recalcula)
        calculaIcmsMonofasico();
}

} // namespace kavro::inbound
