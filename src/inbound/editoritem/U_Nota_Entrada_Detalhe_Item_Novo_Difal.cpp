// The DIFAL of the item: the group "Diferencial de Alíquota" of the ICMS tab (its enabling, the
// item's base and value, the exits of the two rates, the base and the difference, the base's release
// box) and the tab "DIFAL" with the split between the states and the poverty fund ("Calcular").
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/DifalItem.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::inbound {
namespace {

// Both calculations of this unit, calculaDifalItem for the group and calculaDifalPartilha for the
// tab, receive the connection from here, so they work over the same database.
db::Database baseDifalItem() { return db::Database::named(QStringLiteral("Data_Base")); }

// Adds one row to the grid: the label in column 0, the bound calculator edit in column 1. The grid
// must already be installed on its widget, because parentWidget() supplies the parent of both
// controls. The object name matters as much as the field: ligaEventosDifal finds the edits by it.
framework::TDBEdit* editDifal(QGridLayout* g, db::DataSource* fonte, int linha, const char* rotulo, const char* nome, const char* campo)
{
    QWidget* pai = g->parentWidget();
    auto* e = new framework::TcxDBCalcEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setDataSource(fonte);
    e->setDataField(QString::fromLatin1(campo));
    g->addWidget(new QLabel(QString::fromUtf8(rotulo), pai), linha, 0);
    g->addWidget(e, linha, 1);
    return e;
}

} // namespace

// ---- the controls ----

void TF_Nota_Entrada_Detalhe_Item_Novo::montaControlesDifal()
{
    // Without this tab, or if its layout is not a grid, the group is left out and the later
    // lookups by name find nothing to wire.
    if (QWidget* icms = tab("TabSheet10"))
        if (auto* gi = qobject_cast<QGridLayout*>(icms->layout())) {
            auto* grupo = new QGroupBox(QStringLiteral("Diferencial de Alíquota"), icms);
            grupo->setObjectName(QStringLiteral("GroupBox5"));
            // rowCount() is the first row after the existing ones: with rows 0 to 4 in use it
            // gives 5, and the group spans columns 0 to 2 there.
            gi->addWidget(grupo, gi->rowCount(), 0, 1, 3);
            auto* g = new QGridLayout(grupo);
            editDifal(g, &DS_Item, 0, "Base Cálculo", "DBEditBASEDIFERENCIAL", "BASE_DIFERENCIAL_ALIQUOTA");
            auto* libera = new framework::TDBCheckBox(grupo);
            libera->setObjectName(QStringLiteral("CKLIBERABASEDIF"));
            // The same 1 and 0 that CKLIBERABASEDIFClick writes to the column.
            libera->ValueChecked = QStringLiteral("1");
            libera->ValueUnchecked = QStringLiteral("0");
            libera->setDataSource(&DS_Item);
            libera->setDataField(QStringLiteral("LIBERA_BASE_DIF_ALIQUOTA"));
            libera->setToolTip(QStringLiteral("Alterar o valor da base de cálculo diferencial aliquota"));
            g->addWidget(libera, 0, 2);
            editDifal(g, &DS_Item, 1, "Alíquota Origem", "Edt_AliquotaEstadoOrigem", "ALIQUOTA_ESTADO_ORIGEM");
            editDifal(g, &DS_Item, 2, "Aliq. ICMS Interno %", "DBEdit37", "ALIQUOTA_ICMS_INTERNO");
            // The one edit of the group created disabled; its exit is wired all the same and runs
            // if the field is enabled later.
            editDifal(g, &DS_Item, 3, "Diferencial Aliquota %", "DBEdit45", "DIFERENCIAL_ALIQUOTA")->setEnabled(false);
            editDifal(g, &DS_Item, 4, "Valor Dif. Alíquota", "Edt_ValorDiferencialAliquota", "VALOR_DIFERENCIAL_ALIQUOTA");
        }
    auto* difal = new QWidget;
    difal->setObjectName(QStringLiteral("tbDifal"));
    PageControl4->addTab(difal, QStringLiteral("DIFAL"));
    auto* g = new QGridLayout(difal);
    const struct {
        const char* rotulo;
        const char* nome;
        const char* campo;
    } campos[] = {
        {"Base Calc. UF Término", "edtDifaBaseCalcUFTermino", "DIFAL_BASE_ICMS_DESTINO"},
        {"Alíquota UF Término %", "edtDifaAliquotaUFDestino", "DIFAL_ALIQUOTA_ICMS_DESTINO"},
        {"Percentual Partilha %", "edtDifaPercentualPartilha", "DIFAL_PERCENTUAL_PARTILHA"},
        {"Alíq. Redução UF Término %", "edtAliquotaReducaoUfDest", "DIFAL_ALIQUOTA_REDUCAO_DESTINO"},
        {"Alíquota InterEstadual %", "edtDifaAliquotaInterEstadual", "DIFAL_ALIQUOTA_INTERESTADUAL"},
        {"Valor ICMS Início", "edtDifaValorICMSInicio", "DIFAL_VALOR_ICMS_INICIO"},
        {"Valor ICMS Término", "edtDifaValorICMSDestino", "DIFAL_VALOR_ICMS_DESTINO"},
        {"% Combate Pobreza", "edtDifaPercentualPobreza", "DIFAL_PERCENTUAL_POBREZA"},
        {"Valor Combate Pobreza", "edtDifaValorCombatePobreza", "DIFAL_VALOR_COMBATE_POBREZA"},
    };
    // The nine entries take rows 0 to 8, which leaves linha at 9 for the button; an entry added to
    // the table moves the button down by itself.
    int linha = 0;
    for (const auto& c : campos)
        editDifal(g, &DS_Item, linha++, c.rotulo, c.nome, c.campo);
    auto* calcular = new QPushButton(QStringLiteral("Calcular"), difal);
    calcular->setObjectName(QStringLiteral("btnCalculoDifal"));
    g->addWidget(calcular, linha, 1);
}

// Must run after montaControlesDifal, since the controls are found by object name; one that is not
// found is skipped without an error.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosDifal()
{
    const auto edit = [this](const char* n) { return findChild<framework::TDBEdit*>(QString::fromLatin1(n)); };
    // The two rates need the entry as well as the exit: the entry remembers the value that the
    // exit compares with.
    if (auto* e = edit("Edt_AliquotaEstadoOrigem")) {
        e->OnEnter = [this](QObject* s) { Edt_AliquotaEstadoOrigemEnter(s); };
        e->OnExit = [this](QObject* s) { Edt_AliquotaEstadoOrigemExit(s); };
    }
    if (auto* e = edit("DBEdit37")) {
        e->OnEnter = [this](QObject* s) { DBEdit37Enter(s); };
        e->OnExit = [this](QObject* s) { DBEdit37Exit(s); };
    }
    if (auto* e = edit("DBEditBASEDIFERENCIAL"))
        e->OnExit = [this](QObject* s) { DBEditBASEDIFERENCIALExit(s); };
    if (auto* e = edit("DBEdit45"))
        e->OnExit = [this](QObject* s) { DBEdit45Exit(s); };
    if (auto* e = edit("edtDifaValorCombatePobreza"))
        e->OnExit = [this](QObject* s) { edtDifaValorCombatePobrezaExit(s); };
    // clicked comes from the user and not from setChecked, so a box refreshed from the row does
    // not start the handler. The argument is ignored there; the state is read from the box.
    if (auto* c = findChild<QCheckBox*>(QStringLiteral("CKLIBERABASEDIF")))
        ui::connectGuarded(c, &QCheckBox::clicked, this, [this] { CKLIBERABASEDIFClick(true); });
    if (auto* b = findChild<QPushButton*>(QStringLiteral("btnCalculoDifal")))
        ui::connectGuarded(b, &QPushButton::clicked, this, [this, b] { btnCalculoDifalClick(b); });
    // The signal comes for every page of the control, hence the test for the DIFAL page.
    ui::connectGuarded(PageControl4, &QTabWidget::currentChanged, this, [this] {
        if (PageControl4->currentWidget() == tab("tbDifal"))
            tbDifalShow();
    });
}

// ---- the group "Diferencial de Alíquota" ----

void TF_Nota_Entrada_Detalhe_Item_Novo::configuraGrupoDifal(const QString& tipoNatureza)
{
    const bool monofasico = situacaoMonofasica(db::convert::toString(valorItem("CODIGO_SITUACAO_TRIBUTARIA")).trimmed());
    aplicaEstados(estadosGrupoDifal(tipoNatureza, monofasico, V_CteDifal, vImpostoEntradaAutomatico));
}

// Hands the row, the note and the state of the release box to the free function of the same name.
// The inbound:: prefix is required, because inside the class the plain name finds this member.
void TF_Nota_Entrada_Detalhe_Item_Novo::calculaDifalItem()
{
    // a row shown for reading keeps what it holds
    if (!itemEditando() || !nota())
        return;
    inbound::calculaDifalItem(baseDifalItem(), *MainTable, *nota(), boletimOcorrenciaItem(), V_TributacaoMonofasica,
                              liberado("CKLIBERABASEDIF"));
}

// The guarded way into calculaDifalItem, used by the exits of the rates and of the base: the item
// must be in edit and recalculaDifalItemPermitido must agree.
void TF_Nota_Entrada_Detalhe_Item_Novo::recalculaDifalItem()
{
    db::Query* itens = contextoEditorNota().Q_Item_Entrada;
    // Without an item query in the context this test lets the call through, and itemEditando() in
    // calculaDifalItem still decides.
    if (!MainTable || !nota() || (itens && !itens->editing()))
        return;
    if (recalculaDifalItemPermitido(*MainTable, *nota()))
        calculaDifalItem();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaEstadoOrigemEnter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("aliq_estado_origem"), *MainTable);
}

// Passing through the field without changing it leaves the row untouched. After a change the
// difference of the rates is updated first, so that the DIFAL is recalculated over the new rates.
void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaEstadoOrigemExit(QObject*)
{
    if (!MainTable || !pares.mudou(QStringLiteral("aliq_estado_origem"), *MainTable))
        return;
    atualizaDiferencialAliquota();
    recalculaDifalItem();
}

// A key of its own keeps this value apart from the origin rate's.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit37Enter(QObject*)
{
    if (MainTable)
        pares.lembra(QStringLiteral("aliq_icms_interno"), *MainTable);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit37Exit(QObject*)
{
    if (!MainTable || !pares.mudou(QStringLiteral("aliq_icms_interno"), *MainTable))
        return;
    atualizaDiferencialAliquota();
    recalculaDifalItem();
}

// No value is remembered on entry here, so each exit recalculates, even with the base unchanged.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditBASEDIFERENCIALExit(QObject*)
{
    atualizaDiferencialAliquota();
    recalculaDifalItem();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit45Exit(QObject*)
{
    Valor_Unitario(this);
    marcaCreditoDifal();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::CKLIBERABASEDIFClick(bool)
{
    db::Query* itens = contextoEditorNota().Q_Item_Entrada;
    // The note editor's item query, when there is one, decides whether the item is in edit;
    // MainTable answers otherwise.
    if (!MainTable || !(itens ? itens->editing() : MainTable->editing()))
        return;
    auto* caixa = findChild<QCheckBox*>(QStringLiteral("CKLIBERABASEDIF"));
    auto* base = findChild<framework::TDBEdit*>(QStringLiteral("DBEditBASEDIFERENCIAL"));
    if (!caixa || !base)
        return;
    campos::edita(*MainTable);
    // Written before the branches, so the row already agrees with the box when calculaDifalItem
    // runs.
    campos::grava(*MainTable, "LIBERA_BASE_DIF_ALIQUOTA", caixa->isChecked() ? 1 : 0);
    if (caixa->isChecked() && base->isEnabled()) {
        base->setReadOnly(false);
    } else if (base->isEnabled()) {
        // Taking the release back recalculates the item before the base is locked again.
        calculaDifalItem();
        base->setReadOnly(true);
    }
    // These two also run when the base is disabled and neither branch was taken.
    aplicaEstadoCampo(base, EstadoCampo::Retido);
    LiberaEdicaoCampo(base, caixa);
}

// ---- the tab "DIFAL" ----

void TF_Nota_Entrada_Detalhe_Item_Novo::tbDifalShow()
{
    if (QWidget* e = controle(QStringLiteral("edtDifaBaseCalcUFTermino")); e && e->isEnabled())
        e->setFocus();
}

// Splits the DIFAL and reports a problem with the destination rate. An invalid rate ends the
// click; a missing one gives the warning and still goes on to the PIS/COFINS check, as does any
// other result.
void TF_Nota_Entrada_Detalhe_Item_Novo::btnCalculoDifalClick(QObject*)
{
    if (!MainTable || !nota())
        return;
    const auto foco = [this] {
        if (QWidget* e = controle(QStringLiteral("edtDifaAliquotaUFDestino")); e && e->isEnabled())
            e->setFocus();
    };
    switch (calculaDifalPartilha(baseDifalItem(), *MainTable, *nota(), boletimOcorrenciaItem())) {
    case PartilhaDifal::AliquotaDestinoInvalida:
        ui::dialogs().warning(QStringLiteral("A Alíquota UF Término deve ser menor que 100.\rPor Favor Verifique!"));
        foco();
        return;
    case PartilhaDifal::SemAliquotaDestino:
        ui::dialogs().warning(QStringLiteral("A Alíquota UF Término não foi informada.\rPor Favor Verifique!"));
        foco();
        break;
    default:
        break;
    }
    verificaPisCofinsPobreza();
}

// A poverty fund value typed by hand goes through the same check as one calculated by the button.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtDifaValorCombatePobrezaExit(QObject*) { verificaPisCofinsPobreza(); }

// Acts when liminarExcluiIcmsBasePis gives 1 for the note's supplier and the item has a
// VALOR_ICMS_DESTACADO_NFE above zero; otherwise the item stays as it is.
void TF_Nota_Entrada_Detalhe_Item_Novo::verificaPisCofinsPobreza()
{
    if (liminarExcluiIcmsBasePis(db::convert::toFloat(valorNota("CODIGO_FORNECEDOR"))) != 1
        || !(db::convert::toFloat(valorItem("VALOR_ICMS_DESTACADO_NFE")) > 0))
        return;
    // The base is always asked for, each value only while its box is not released: with PIS
    // released and COFINS not, the base and the COFINS value are updated and the PIS value is
    // kept.
    FlagsVerificaSituacao f;
    f.atualiza_base_pis_cofins = true;
    f.atualiza_valor_pis = !liberado("chkLiberadoPIS");
    f.atualiza_valor_cofins = !liberado("chkLiberadoCOFINS");
    verificaSituacao(f);
}

} // namespace kavro::inbound
