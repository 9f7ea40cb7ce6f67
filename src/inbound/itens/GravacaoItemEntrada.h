#pragma once
// The one road of an inbound-invoice item (a row of the editor's Q_Item_Entrada): its initial values,
// its checks in their order, and its write as one unit of work (the checks, the post, the row written
// when it has a price, what follows it on the invoice). The item editor, the invoice editor's
// recalculation and the XML import's unit-cost walk all save an item through it.
//
// What it needs of the item editor comes as ContextoGravacaoItem, filled by whoever calls (the item
// editor from its datasets and controls; nothing when there is none, and what needs it is then
// skipped). What it reads of, and does to, the invoice editor goes through IEditorItensNota.
//
// A refusal is answered as a value (RecusaItem: the box, the message, the control to focus) and
// nothing is posted; the caller shows it (mostraRecusaItem) and focuses the control. A check that
// shows its own message (the fiscal checks, the cost distribution, the storeroom) answers a refusal
// without a box. While the batch CT-e import runs (vImportacaoMultiCTe, nota/ImportacaoLoteCte.h) the
// checks marked so raise kavro::Error "Multi CTe importado com inconsistências." instead.
//
// The rules read the row's columns by name: a column the row does not have reads as Null and is not
// written. Asset records are written only after every other check has passed.
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/tributos/LeiturasCaminhada.h"
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kavro::inbound {

// The text the checks raise during a batch CT-e import.
inline constexpr const char* kMultiCteInconsistente = "Multi CTe importado com inconsistências.";

// What the item's save reads of the item editor, and the editor's routines it runs, at the moment of
// the call. A routine left empty is not run; the defaults are "no item editor".
struct ContextoGravacaoItem {
    // The invoice's category as the item editor read it: a price complement or an ICMS transfer
    // (NOTA_COMPLEMENTO, NOTA_TRANSFERENCIA_ICMS), whose item carries no quantity.
    bool notaSemQuantidade = false;
    int controle_patrimonial = 0;            // 1: asset control on
    QString vOperacaoControlePatrimonial;    // "A", "R" or "T"
    bool ClickAdiciona = false;
    // The current row of the item's cost distribution on the item editor, when it shows one.
    struct LinhaDistribuicao {
        double sequencialNota = 0;
        double material = 0;
        double almoxarifado = 0;
    };
    std::optional<LinhaDistribuicao> distribuicao;

    // The item editor's routines on its row. Its unit cost and tax engine run before the save, by the
    // form (INota_Entrada_Detalhe_Item_Novo::antesDeGravarItem).
    std::function<bool()> validaSomaParcelaCIAPBem;
    std::function<void()> GerarBem;                     // a new row's assets
    std::function<void()> atualizaDadosBemPatrimonio;   // an edited row's assets
    // The asset of a code: its DESCRICAO and ID_BEM (none: not found).
    std::function<std::optional<std::pair<QVariant, QVariant>>(const QVariant& codigoBem)> bem;
    // The item's lot total (QUANTIDADE of its LOTE_VALIDADE rows).
    std::function<double(const QVariant& sequencialItem)> totalLote;

    // The item editor's tax edits the fiscal checks lock and unlock; nullptr: the form has none.
    std::function<IEdicaoFiscal*(CampoFiscalItem)> edicaoFiscal;
};

// What a new row's values leave to the item editor: its CFOP exit for a CFOP copied from the
// invoice's last item, and whether the intermediary's controls show.
struct ValoresNovoItem {
    bool cfopCopiado = false;
    bool mostraIntermediador = false;
};

// How much of the road a save runs.
enum class ModoGravacaoItem {
    Completa,       // the checks, the post, the write and what follows it
    SemChecagens,   // the post, the write and what follows (the pre-save ran its own checks)
    SoPost,         // the post alone (a pre-save before a child that needs only the row stored)
};

class LoteGravacaoItens;

// What the item's save reads of, and does to, the invoice editor (TF_Nota_Entrada_Detalhe_Novo).
class IEditorItensNota {
public:
    virtual ~IEditorItensNota();

    // The entry category's switches as the editor keeps them (1 = on).
    int Estoque = 0;
    int obriga_ordem_compra = 0;
    int contrato_despesa = 0;
    int solicita_boletim_ocorrencia = 0;
    int utilizaQuantidadeCaixa = 0;
    int vInformarQtdeAuxMovEstoque = 0;
    int vRealizaApontamentoRetornoNotaRemessa = 0;
    double NFE_transferenciaICMS = 0;
    // The last action was a click on a row's selection box: nothing is checked.
    bool vSelecao = false;
    // 1 when the item belongs to a return whose reason is a weight loss; set by the checks.
    int quebraPeso = 0;

    // During a batch CT-e import: records the text on the batch row of the current integration protocol.
    virtual void GravaLogErroMultiCTE(const QString& /*mensagem*/) {}
    // The invoice row the items belong to (the editor's MainTable); nullptr while there is none.
    virtual db::Query* notaDosItens() { return nullptr; }
    // The editor's part of what follows the write of priced items, before the tax lines are made
    // again: the header's discount from the items' while the header's is locked, the sums saved, the
    // total, the entry date.
    virtual void aposEscreverItem(db::Query& /*item*/) {}
    // The editor keeps the invoice row and saves it (gravaNota, the editor's Grava): the items' sums
    // are written into it. Without one they are not.
    virtual bool mantemNota() const { return false; }
    virtual void gravaNota() {}
    // The invoice's automatic tax lines were made again: the taxes tab shows them.
    virtual void aposRegenerarTributacao() {}

    // The walk over items open on this editor, if any (LoteGravacaoItens).
    LoteGravacaoItens* lote = nullptr;

    // The road on this editor's invoice (notaDosItens), for a form that holds only this interface:
    // a new row's values, an edited row's, the pre-save's checks and a save. Without an invoice row
    // they do nothing but the post.
    // Virtual so that a form reaches the road through this interface alone.
    virtual ValoresNovoItem iniciaItem(db::Query& item, const ContextoGravacaoItem& contexto);
    virtual void editaItem(db::Query& item, const ContextoGravacaoItem& contexto);
    virtual std::optional<RecusaItem> preGravaItem(db::Query& item, const ContextoGravacaoItem& contexto);
    virtual std::optional<RecusaItem> gravaItem(db::Query& item, const ContextoGravacaoItem& contexto,
                                                ModoGravacaoItem modo = ModoGravacaoItem::Completa);
};

class GravacaoItemEntrada {
public:
    // `item` is the row (Q_Item_Entrada), `nota` the invoice (the browse form's Q_Nota_Entrada, with
    // its CODIGO_PAIS and FORMA_CALCULO_DIFAL).
    GravacaoItemEntrada(db::Query& item, db::Query& nota, IEditorItensNota& editor, ContextoGravacaoItem contexto = {})
        : item_(item), nota_(nota), editor_(editor), contexto_(std::move(contexto))
    {
    }

    // The values of a new row, in order: the category's credits (1 and 0 without a category), the
    // keys, zeros and ones, the DIFAL credit, IPI "003" abroad or in a country without ICMS, the DI type
    // of an import, the CFOP and ICMS CST of the invoice's last item, PIS and COFINS 70. The item
    // editor then runs its CFOP exit for a copied CFOP.
    ValoresNovoItem valoresIniciais();
    // A row entering edit on an invoice abroad, outside a country without ICMS: an empty IPI CST is "003".
    void valoresAoEditar();
    // Every check of a save, in order; the asset records last. Answers the first refusal.
    std::optional<RecusaItem> confere();
    // Quantity in the stock unit, lots, asset brand and model, ST fields, PIS/COFINS copies: the
    // checks of a save that the pre-save runs alone.
    std::optional<RecusaItem> confereAntesDeGravar();
    // The save as one unit of work: the record-version check and `confere` (Completa), the post, the
    // row written when it has a material and a price, and what follows it on the invoice. A refusal
    // posts nothing.
    std::optional<RecusaItem> grava(ModoGravacaoItem modo = ModoGravacaoItem::Completa);

    // The item's value against its cost distribution; False refuses (True also after a warning).
    bool Verifica_RateioItem();
    // The storeroom's name; empty after showing why the storeroom is refused.
    QString ValidaAlmoxarifado(double codigo_almoxarifado, double codigo_empresa, double codigo_material);
    // The import data a category of imports requires; aborts at the first one missing.
    void validaDadosImportacao();

private:
    using Caixa = RecusaItem::Caixa;
    // A refusal leaving the checks (for a check marked for the batch import during one, the batch
    // text raised instead).
    struct Recusada {
        RecusaItem recusa;
    };
    [[noreturn]] void recusa(Caixa caixa, const QString& mensagem, FocoItem foco, bool marcadaLote,
                             const QString& titulo = {});
    // A check that showed its own message.
    [[noreturn]] static void recusaMostrada() { throw Recusada{}; }
    void confereTudo();
    void confereGravacao();
    void segueEscrita();
    void verificaQuantidadeEstoque();
    bool verificacoesFiscaisBrasil();
    void verificaAgregado();
    void verificaOcorrencia();
    void verificaCiap();
    void verificaObservacoesLivros();
    void verificaCaixas();
    void verificaIntermediador();
    void verificaNotaRemessa();
    void atualizaOperacaoStDief();
    void verificaSituacaoIcms();
    void verificaDifal();
    void verificaSubstituicao();
    void gravaBens();
    IEdicaoFiscal* edicao(CampoFiscalItem campo) const;

    db::Query& item_;
    db::Query& nota_;
    IEditorItensNota& editor_;
    ContextoGravacaoItem contexto_;
};

// What follows the write of an invoice's priced items: the editor's part (aposEscreverItem), the
// automatic tax lines made again from the items, the items' sums into the header and saved.
void atualizaNotaAposItens(db::Query& nota, IEditorItensNota& editor, db::Query& item);
// The invoice's automatic tax lines made again from its items, and the editor told.
void regeraTributacaoItens(db::Query& nota, IEditorItensNota& editor);

// A walk that writes many items of one invoice through the item's save: while it lives, the saves
// on `editor` leave what follows on the invoice to `conclui`, which runs it once for all of them,
// with the same stored result as after the last item's own. A walk left without `conclui` (a failure)
// runs none of it. Until `conclui` the fiscal rows every item reads are read once per key
// (LeiturasCaminhada).
class LoteGravacaoItens {
public:
    LoteGravacaoItens(IEditorItensNota& editor, db::Query& nota);
    ~LoteGravacaoItens();
    LoteGravacaoItens(const LoteGravacaoItens&) = delete;
    LoteGravacaoItens& operator=(const LoteGravacaoItens&) = delete;

    // An item's save inside the walk: its row was written (`escrito`), or it asks the tax lines anew.
    void anota(db::Query& item, bool escrito, bool regenera);
    void conclui();
    // The walk goes over `itens` as just read from the table, each row saved once.
    void percorreItensLidos(const db::Query& itens) { itensLidos_ = &itens; }
    // A row of those whose save would write again what is stored (itemComoGravado), while no row
    // before it waits for the invoice's save: it need not be sent.
    bool escritaDispensavel(const db::Query& item) const;

private:
    IEditorItensNota& editor_;
    db::Query& nota_;
    LoteGravacaoItens* anterior_;
    db::Query* itemEscrito_ = nullptr;
    bool regenera_ = false;
    const db::Query* itensLidos_ = nullptr;
    bool semPendentes_ = true;
    std::optional<LeiturasCaminhada> leituras_;
};

// A row with a material, a price and an amount: its save writes it at once, with what follows on
// the invoice; any other waits for the invoice's save.
bool itemEscritoAoGravar(const db::Query& item);

// A click on the row's selection box (SELECIONADO changed in the post that runs), or the editor's
// marking walk: such a post is no save of the item.
bool soSelecaoItem(const db::Query& item, const IEditorItensNota& editor);

} // namespace kavro::inbound
