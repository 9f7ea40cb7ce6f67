#pragma once
// The save checks of an inbound-invoice item: the row of the editor's Q_Item_Entrada is normalised
// and refused when its fiscal, stock, asset or import data do not hold together. The editor's
// before-post event calls Q_Item_EntradaBeforePost; the item editor calls BeforePostItemEntrada,
// Verifica_RateioItem and ValidaAlmoxarifado itself.
//
// A refusal shows its message through the dialog service, asks the editor to focus the offending
// control (a FocoItem the item editor maps to its control) and throws kavro::Abort, so the row stays in edit
// state. While the batch CT-e import runs (vImportacaoMultiCTe, nota/ImportacaoLoteCte.h) the checks marked so raise
// kavro::Error "Multi CTe importado com inconsistências." instead of showing anything.
//
// The rules read the row's columns by name: a column the row does not have reads as Null and is not
// written. Asset records are written only after every other check has passed.
#include "inbound/nota/ISubDialogs.h"
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>

namespace kavro::inbound {

// The text the checks raise during a batch CT-e import.
inline constexpr const char* kMultiCteInconsistente = "Multi CTe importado com inconsistências.";

// What the item checks read of, and do to, the invoice editor (TF_Nota_Entrada_Detalhe_Novo).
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

    // The item editor; nullptr while none is made (its checks are then skipped).
    virtual INota_Entrada_Detalhe_Item_Novo* itemEditor() const { return F_Nota_Entrada_Detalhe_Item_Novo; }
    // Shows the pages of a focus target and focuses its control; by default the item editor's
    // (INota_Entrada_Detalhe_Item_Novo::focaItem).
    virtual void focaItem(FocoItem foco);
    // The item editor's asset-code edit and its search button: enabled (white) or disabled (menu colour).
    virtual void habilitaCodigoBem(bool habilita);
    // During a batch CT-e import: records the text on the batch row of the current integration protocol.
    virtual void GravaLogErroMultiCTE(const QString& /*mensagem*/) {}
    // A new row: the item editor's supplier button, storeroom edit and button enabled.
    virtual void habilitaEdicaoNovoItem();
    // After a new row's defaults (the item editor's preparaNovoItem).
    virtual void preparaNovoItem(bool mostraIntermediador);
};

class RegrasItemEntrada {
public:
    // `item` is the row being posted (Q_Item_Entrada), `nota` the invoice (the browse form's
    // Q_Nota_Entrada, with its CODIGO_PAIS and FORMA_CALCULO_DIFAL).
    RegrasItemEntrada(db::Query& item, db::Query& nota, IEditorItensNota& editor) : item_(item), nota_(nota), editor_(editor) {}

    // The defaults of a new row, in order: the category's credits (1 and 0 without a category), the
    // keys, zeros and ones, the DIFAL credit, IPI "003" abroad or in a country without ICMS, the DI type
    // of an import, the CFOP (with the item editor's CFOP exit) and ICMS CST of the invoice's last item,
    // PIS and COFINS 70.
    void Q_Item_EntradaAfterInsert();
    // A row entering edit on an invoice abroad, outside a country without ICMS: an empty IPI CST is "003".
    void Q_Item_EntradaAfterEdit();
    // Every check of a post, in order; the asset records last.
    void Q_Item_EntradaBeforePost();
    // Quantity in the stock unit, lots, asset brand and model, ST fields, PIS/COFINS copies.
    void BeforePostItemEntrada();
    // The item's value against its cost distribution; False refuses (True also after a warning).
    bool Verifica_RateioItem();
    // The storeroom's name; empty after showing why the storeroom is refused.
    QString ValidaAlmoxarifado(double codigo_almoxarifado, double codigo_empresa, double codigo_material);
    // The import data a category of imports requires; aborts at the first one missing.
    void validaDadosImportacao();

private:
    enum class Caixa { Erro, Aviso };
    // A refusal: the message (or, for a check marked for the batch import, the batch text raised),
    // the focus, the silent abort.
    [[noreturn]] void recusa(Caixa caixa, const QString& mensagem, FocoItem foco, bool marcadaLote,
                             const QString& titulo = {});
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

    db::Query& item_;
    db::Query& nota_;
    IEditorItensNota& editor_;
};

} // namespace kavro::inbound
