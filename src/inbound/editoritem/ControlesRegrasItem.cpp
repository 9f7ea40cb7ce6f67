/*
 * Turns the focus targets and tax fields named by the save checks into widgets of the item editor,
 * and acts on them. Two switch tables, controleFocoItem and controleCampoFiscal, hold the control
 * names; the form's methods pass those names to controle() and skip a widget that is not found.
 * Tab pages are brought forward before focus is given, because a widget on a hidden page fails the
 * visibility test. edicaoFiscal keeps its wrappers in edicoesFiscais_, so a field resolved once
 * answers with the same object afterwards.
 */
#include "inbound/editoritem/ControlesRegrasItem.h"

#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include <QPalette>
#include <QTabWidget>
#include <QWidget>

namespace kavro::inbound {
namespace {

// Enabled and white, or disabled in the window colour.
void criPinta(QWidget* w, bool habilita)
{
    // Lets callers pass the result of controle() straight in, found or not.
    if (!w)
        return;
    // Has to come before the palette is read: a disabled widget's palette answers with its
    // Disabled colours, and the Window colour taken below depends on that.
    w->setEnabled(habilita);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, habilita ? QColor(Qt::white) : w->palette().color(QPalette::Window));
    w->setPalette(p);
}

// A description label as the fiscal checks see it: only its field.
class TextoFiscalTela : public IEdicaoFiscal {
public:
    explicit TextoFiscalTela(TDBText* texto) : texto_(texto) {}
    // Asked of the label on each call instead of being kept, so a label bound to another field
    // later is followed.
    db::Field* campo() override { return texto_->field(); }
    void aplicaEstado(EstadoCampo estado) override { aplicaEstadoCampo(texto_, estado); }

private:
    // Not owned: the label has to outlive this wrapper.
    TDBText* texto_;
};

} // namespace

// The two trailing flags are subPaginaImpostosImportacao and trazParaVista, in that order, and
// both are false when left out. Iof gives DBEdit64 on TS_Importacao with both true, UfDesembaraco
// sets only the second, and BaseIcmsSt gives its edit on TSICMSST with neither.
ControleFocoItem controleFocoItem(FocoItem foco)
{
    const QStringList importacao = {QStringLiteral("TS_Importacao")};
    const QStringList st = {QStringLiteral("TSICMSST")};
    switch (foco) {
    case FocoItem::Nenhum: return {};
    case FocoItem::QuantidadeCompra: return {QStringLiteral("DBEdit13"), {}};
    case FocoItem::UfDesembaraco: return {QStringLiteral("DBEdit66"), importacao, false, true};
    case FocoItem::TipoDi: return {QStringLiteral("cxDBRadioGroup2"), importacao, false, true};
    case FocoItem::NumeroDi: return {QStringLiteral("DBEdit62"), importacao, false, true};
    case FocoItem::DataRegistroDi: return {QStringLiteral("cxDBDateEdit1"), importacao, false, true};
    case FocoItem::Exportador: return {QStringLiteral("DBEdtExportador"), importacao, false, true};
    case FocoItem::LocalDesembaraco: return {QStringLiteral("DBEdit67"), importacao, false, true};
    case FocoItem::DataDesembaraco: return {QStringLiteral("cxDBDateEdit2"), importacao, false, true};
    case FocoItem::BaseImportacao: return {QStringLiteral("DBEdit26"), importacao, true, true};
    case FocoItem::DespesasAduaneiras: return {QStringLiteral("DBEdit36"), importacao, true, true};
    case FocoItem::Iof: return {QStringLiteral("DBEdit64"), importacao, true, true};
    case FocoItem::BaseIcmsSt: return {QStringLiteral("DbEdtBaseCalculoAproveitamentoICMSST"), st};
    case FocoItem::AliquotaIcmsSt: return {QStringLiteral("DbEdtAliquotaAproveitamentoICMSST"), st};
    case FocoItem::ValorIcmsSt: return {QStringLiteral("DbEdtValorAproveitamentoICMSST"), st};
    case FocoItem::FormatoIcmsSt: return {QStringLiteral("DBLCBFormatoICMSST"), st};
    case FocoItem::Intermediador: return {QStringLiteral("DBIntermediador"), {}};
    case FocoItem::NotaRemessa: return {QStringLiteral("edtNotaRemessa"), {}, false, true};
    case FocoItem::ReducaoIcms: return {QStringLiteral("DBEdit16"), {}, false, true};
    case FocoItem::AliquotaInterna: return {QStringLiteral("DBEdit37"), {}, false, true};
    }
    // Reached only by a value outside the cases. With no default label, a compiler that checks
    // enum switches can report a new target that has no case.
    return {};
}

QString controleCampoFiscal(CampoFiscalItem campo)
{
    switch (campo) {
    case CampoFiscalItem::DescricaoBaseCredito: return QStringLiteral("DBText14");
    case CampoFiscalItem::DescricaoTipoCredito: return QStringLiteral("DBText15");
    case CampoFiscalItem::AliquotaIcms: return QStringLiteral("DBEdit4");
    case CampoFiscalItem::ValorIcms: return QStringLiteral("DBEdit44");
    case CampoFiscalItem::AliquotaIpi: return QStringLiteral("DBEdit5");
    case CampoFiscalItem::ValorIpi: return QStringLiteral("DBEdit48");
    case CampoFiscalItem::AliquotaPis: return QStringLiteral("DBEdit53");
    case CampoFiscalItem::ValorPis: return QStringLiteral("DBEdit56");
    case CampoFiscalItem::AliquotaCofins: return QStringLiteral("DBEdit54");
    case CampoFiscalItem::ValorCofins: return QStringLiteral("DBEdit57");
    }
    return {};
}

void TF_Nota_Entrada_Detalhe_Item_Novo::focaItem(FocoItem foco)
{
    const ControleFocoItem c = controleFocoItem(foco);
    // Nenhum has no control name, so neither the pages nor the focus change.
    if (c.controle.isEmpty())
        return;
    for (const QString& nome : c.paginas) {
        QWidget* pagina = controle(nome);
        // Climbs from the page to the top of the form. QTabWidget keeps its pages in an inner
        // stacked widget, so a page's tab widget is its grandparent; indexOf confirms that w
        // itself is one of the tabs.
        for (QWidget* w = pagina; w && w->parentWidget(); w = w->parentWidget())
            if (auto* abas = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()); abas && abas->indexOf(w) >= 0)
                abas->setCurrentWidget(w);
    }
    QWidget* w = controle(c.controle);
    if (!w)
        return;
    // Without trazParaVista the focus moves only if the control can take it now; a disabled or
    // hidden one leaves it where it was.
    if (c.trazParaVista)
        framework::focaControle(w);
    else if (w->isEnabled() && w->isVisible())
        w->setFocus();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaCodigoBem(bool habilita)
{
    criPinta(controle(QStringLiteral("DBEdit29")), habilita);
    if (QWidget* b = controle(QStringLiteral("SpeedButton8")))
        b->setEnabled(habilita);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::habilitaEdicaoNovoItem()
{
    for (const char* nome : {"b_fornecedor", "DBEdit11", "b_almoxarifado"})
        if (QWidget* w = controle(QString::fromLatin1(nome)))
            w->setEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::preparaNovoItem(bool mostraIntermediador)
{
    // Read-only and enabled are separate states: criPinta below changes only the second, so the
    // edit needs both calls before it accepts typing.
    if (auto* material = qobject_cast<TDBEdit*>(controle(QStringLiteral("DBEdit1"))))
        material->setReadOnly(false);
    criPinta(controle(QStringLiteral("DBEdit1")), true);
    if (QWidget* b = controle(QStringLiteral("b_fornecedor")))
        b->setEnabled(true);
    // Caption, edit, button and description appear or vanish together.
    for (const char* nome : {"lbIntermediador", "DBIntermediador", "b_Intermediador", "DBTxtIntermediador"})
        if (QWidget* w = controle(QString::fromLatin1(nome)))
            w->setVisible(mostraIntermediador);
}

IEdicaoFiscal* TF_Nota_Entrada_Detalhe_Item_Novo::edicaoFiscal(CampoFiscalItem campo)
{
    // A reference into edicoesFiscais_, so the assignments below fill the stored entry. The form
    // keeps ownership and callers must not delete what they get.
    std::unique_ptr<IEdicaoFiscal>& e = edicoesFiscais_[campo];
    // A control that is missing or of neither type leaves the entry empty: the caller gets nullptr
    // and the next call looks again.
    if (!e) {
        QWidget* w = controle(controleCampoFiscal(campo));
        if (auto* edit = qobject_cast<TDBEdit*>(w))
            e = std::make_unique<EdicaoFiscalTela>(edit);
        else if (auto* texto = qobject_cast<TDBText*>(w))
            e = std::make_unique<TextoFiscalTela>(texto);
    }
    return e.get();
}

} // namespace kavro::inbound
