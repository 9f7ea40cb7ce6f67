#pragma once
// What the item's rules and the editor's forms read of the invoice editor and of the item editor's
// controls, as plain values: the item editor's control a refused check focuses (FocoItem), its tax
// edits (CampoFiscalItem) and the invoice being edited (ContextoEditorNota). No form is named here:
// the invoice editor's sub-dialogs are inbound/editor/ISubDialogosNota.h, the item editor's
// interface is beside its form (inbound/editoritem/INota_Entrada_Detalhe_Item_Novo.h).

#include "platform/ui/DialogService.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

class IEdicaoFiscal;   // inbound/tributos/ValidacoesFiscaisItem.h

// The item editor's control a refused item check moves the focus to.
enum class FocoItem {
    Nenhum,
    QuantidadeCompra,      // QUANTIDADE_CONVERSAO
    UfDesembaraco,         // the clearance state on the import page
    TipoDi,
    NumeroDi,
    DataRegistroDi,
    Exportador,
    LocalDesembaraco,
    DataDesembaraco,
    BaseImportacao,        // these three on the import page's tax sub-page
    DespesasAduaneiras,
    Iof,
    BaseIcmsSt,            // these four on the ICMS-ST page
    AliquotaIcmsSt,
    ValorIcmsSt,
    FormatoIcmsSt,
    Intermediador,
    NotaRemessa,
    ReducaoIcms,
    AliquotaInterna,
};

// A refusal of an item's save, as the save answers it: the box to show (none when the check showed
// its own message), its text and title, and the item editor's control to focus. The form shows it
// through the dialog service, focuses the control and ends its action with the silent abort, so the
// row stays in edit state.
struct RecusaItem {
    enum class Caixa { Nenhuma, Erro, Aviso, Informacao };
    Caixa caixa = Caixa::Nenhuma;
    QString mensagem;
    QString titulo;
    FocoItem foco = FocoItem::Nenhum;
    bool operator==(const RecusaItem&) const = default;
};

// Shows a refusal's box through the dialog service (nothing when its check showed its own).
inline void mostraRecusaItem(const RecusaItem& recusa)
{
    switch (recusa.caixa) {
    case RecusaItem::Caixa::Nenhuma: return;
    case RecusaItem::Caixa::Erro: ui::dialogs().error(recusa.mensagem, recusa.titulo); return;
    case RecusaItem::Caixa::Aviso: ui::dialogs().warning(recusa.mensagem, recusa.titulo); return;
    case RecusaItem::Caixa::Informacao: ui::dialogs().information(recusa.mensagem, recusa.titulo); return;
    }
}

// The item editor's tax edits the save checks of an item read and set.
enum class CampoFiscalItem {
    DescricaoBaseCredito,  // the CFOP's PIS/COFINS credit base, shown
    DescricaoTipoCredito,  // and its credit type
    AliquotaIcms,
    ValorIcms,
    AliquotaIpi,
    ValorIpi,
    AliquotaPis,
    ValorPis,
    AliquotaCofins,
    ValorCofins,
};

// What the sub-dialogs read of the invoice editor. The editor fills it when it is created and
// empties it when it goes; the forms reach the invoice being edited through it (the current row of
// the browse form's Q_Nota_Entrada), as the originals reached it through the editor's global.
struct ContextoEditorNota {
    db::Query* Q_Nota_Entrada = nullptr;
    db::Query* Q_Item_Entrada = nullptr;
    db::Query* Q_Titulo_Pagar = nullptr;
    // The editor's Observacao_Imposto: the observation of a tax line for the CFOP, the tax type, the
    // taxation type and the company.
    std::function<QString(double cfop, int tipoImposto, int tipoTributacao, double empresa)> Observacao_Imposto;
    // The value of the editor's CFOP selector.
    std::function<double()> cfopSelecionado;
    // Enables (white) or disables (menu colour) the editor's header discount edit.
    std::function<void(bool habilita)> habilitaDescontoNota;
    // The editor's GERAR_ITEM_ENTRADA (the configuration's switch, read when it is shown) and whether
    // its items tab (TabSheetItens) is shown.
    std::function<int()> GERAR_ITEM_ENTRADA;
    std::function<bool()> itensVisiveis;
    // The exit handlers of the editor's discount (DBEdit8, DESCONTOS) and expenses (DBEdit9,
    // DESPESAS_ACESSORIAS) fields.
    std::function<void()> DBEdit8Exit;
    std::function<void()> DBEdit9Exit;
    // Closes the editor's item list and reopens it for the invoice.
    std::function<void(double sequencialNota)> reabreItens;

    // What the item editor reads of the invoice editor, live (a category change alters the flags):
    // its Estoque, solicita_boletim_ocorrencia, vInformarQtdeAuxMovEstoque,
    // vRealizaApontamentoRetornoNotaRemessa and FsolicitarBoletimOcorrencia (0 while unset).
    std::function<int()> Estoque;
    std::function<int()> solicita_boletim_ocorrencia;
    std::function<int()> vInformarQtdeAuxMovEstoque;
    std::function<int()> vRealizaApontamentoRetornoNotaRemessa;
    std::function<int()> FsolicitarBoletimOcorrencia;
    // Its datasets, and the browse form's configuration row (CODIGO_PAIS_EMPRESA, CALCULO_FATURAMENTO).
    db::Query* Q_Ordem_Compra_Entregue = nullptr;
    db::Query* Q_ItensOrdemCompra = nullptr;     // the order items of the current item's material
    db::Query* Q_BO = nullptr;
    db::Query* Q_ItemPedidoBO = nullptr;
    db::Query* Q_Total_Custo = nullptr;
    db::Query* Q_ConfigKavro = nullptr;
    // The header discount edit DBEdit8: whether it is enabled, and its field's value.
    std::function<bool()> descontoNotaHabilitado;
    std::function<double()> descontoNota;
    // The item rules' storeroom check (the name; empty after its message) and the cost
    // distribution's check of the item (False refuses).
    std::function<QString(double almoxarifado, double empresa, double material)> ValidaAlmoxarifado;
    std::function<bool()> Verifica_RateioItem;
    // The item row's save checks (GravacaoItemEntrada), which the item editor's
    // pre-save runs before it stores the item for a child; they answer their refusal.
    std::function<std::optional<RecusaItem>()> BeforePostItemEntrada;
    // The cost line's account rules: the editor's Q_VerificaNotasReferenciadas (the invoice's
    // reference state) and whether its related-documents tab is shown with rows.
    std::function<double()> notaReferenciada;
    std::function<bool()> documentosRelacionadosComLinhas;
};
inline ContextoEditorNota& contextoEditorNota()
{
    static ContextoEditorNota c;
    return c;
}


} // namespace kavro::inbound
