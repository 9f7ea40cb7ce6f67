#pragma once
// The item editor as the invoice editor and its tabs use it, with what the item's rules read of its
// controls (FocoItem, CampoFiscalItem), and what the editor's forms read of the invoice editor
// (ContextoEditorNota), made through framework::FormFactory. The plug-in's composition root points
// the factory at the form of the class name in `nomeFormulario` (the item editor's room); tests
// install fakes (tests/support/FakeFormularios.h). The invoice editor's other sub-dialogs are
// inbound/editor/ISubDialogosNota.h. The header stands alone: whoever includes it needs none of this
// folder's code.
//
// Controls the editor focuses, enables or shows are reached by their names through controle()
// (the names each interface lists); a form without such a control answers nullptr. The header only
// names QDialog and QWidget: the rules that include it touch no widget.
#include "framework/forms/IDialogoEdicao.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QDialog;
class QWidget;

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
    // The item row's save rules (RegrasItemEntrada::BeforePostItemEntrada), which the item editor's
    // pre-save runs before it stores the item for a child; a refusal aborts.
    std::function<void()> BeforePostItemEntrada;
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

using framework::IDialogoEdicao;

// The item editor, a detail form whose MainTable is the editor's Q_Item_Entrada. Controls the editor
// reads or sets: b_fornecedor, b_almoxarifado, DBEdit11, DBEdit1, DBEdit13, Edit1, DBEdit29,
// SpeedButton8, DBEdit16, DBEdit37, DBEdit66, edtNotaRemessa, DBIntermediador, lbIntermediador,
// b_Intermediador, DBTxtIntermediador, cxDBRadioGroup2 (TIPO_DI), rgTipoIntermediador
// (IMPORT_TIPO_INTERMEDIADOR: "Importação por conta própria" 1, "Importação por conta e ordem" 2,
// "Importação por encomenda" 3), DBText14, DBText15, DBEdit4, DBEdit44, DBEdit5, DBEdit48, DBEdit53,
// DBEdit54, DBEdit56, DBEdit57, PageControl1, TS_Importacao, PageControl2, TabSheet3, TabSheet11,
// PageControl4, TSICMSST, DbEdtBaseCalculoAproveitamentoICMSST, DbEdtAliquotaAproveitamentoICMSST,
// DbEdtValorAproveitamentoICMSST, DBLCBFormatoICMSST, DBEdit62, cxDBDateEdit1, DBEdtExportador,
// DBEdit67, cxDBDateEdit2, DBEdit26, DBEdit36, DBEdit64, DBEdit12, DBEdit17.
class INota_Entrada_Detalhe_Item_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Item_Novo";
    static const QStringList& controles()
    {
        static const QStringList nomes = {
            "b_fornecedor", "b_almoxarifado", "DBEdit11", "DBEdit1", "DBEdit13", "Edit1", "DBEdit29", "SpeedButton8",
            "DBEdit16", "DBEdit37", "DBEdit66", "edtNotaRemessa", "DBIntermediador", "lbIntermediador", "b_Intermediador",
            "DBTxtIntermediador", "cxDBRadioGroup2", "rgTipoIntermediador", "DBText14", "DBText15", "DBEdit4", "DBEdit44",
            "DBEdit5", "DBEdit48", "DBEdit53", "DBEdit54", "DBEdit56", "DBEdit57", "PageControl1", "TS_Importacao",
            "PageControl2", "TabSheet3", "TabSheet11", "PageControl4", "TSICMSST", "DbEdtBaseCalculoAproveitamentoICMSST",
            "DbEdtAliquotaAproveitamentoICMSST", "DbEdtValorAproveitamentoICMSST", "DBLCBFormatoICMSST", "DBEdit62",
            "cxDBDateEdit1", "DBEdtExportador", "DBEdit67", "cxDBDateEdit2", "DBEdit26", "DBEdit36", "DBEdit64", "DBEdit12",
            "DBEdit17"};
        return nomes;
    }

    int controle_patrimonial = 0;            // 1: asset control on
    QString vOperacaoControlePatrimonial;    // "A", "R" or "T"
    bool ClickAdiciona = false;

    // Its MainTable (the editor's Q_Item_Entrada, or the dataset the editor points it at).
    virtual db::Query* getMainTable() = 0;
    virtual void setMainTable(db::Query* tabela) = 0;
    // The invoice's entry category (NOTA_COMPLEMENTO, NOTA_TRANSFERENCIA_ICMS), the asset by
    // CODIGO_BEM (DESCRICAO, ID_BEM), an item's lot total by SEQUENCIAL_ITEM_ENTRADA (QUANTIDADE), the
    // item's cost distribution, its plates and serials by SEQUENCIAL_ITEM_ENTRADA.
    virtual db::Query& Q_Categoria() = 0;
    virtual db::Query& Q_Bem() = 0;
    virtual db::Query& Q_TotalLote() = 0;
    virtual db::Query& Q_Objeto_Custo_Empenho() = 0;
    virtual db::Query& Q_SeriePlaca() = 0;

    // Exit of the CFOP edit: the CFOP's credit base and type, nature and name into the item row.
    virtual void DBEdit18Exit(QObject* Sender) = 0;
    // The item's unit cost into VALOR_UNITARIO of MainTable's row.
    virtual void Valor_Unitario(QObject* Sender) = 0;
    virtual void verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi, const QString& situacao_pis_cofins,
                                   bool pergunta, bool atualiza_base, bool atualiza_valor_imposto, bool atualiza_base_ipi,
                                   bool atualiza_valor_ipi, bool atualiza_base_pis_cofins, bool atualiza_base_iss,
                                   bool atualiza_valor_pis, bool atualiza_valor_cofins, bool atualiza_valor_iss,
                                   bool atualiza_valor_desoneracao) = 0;
    virtual bool validaSomaParcelaCIAPBem() = 0;
    virtual bool GerarBem() = 0;
    virtual void atualizaDadosBemPatrimonio() = 0;
    virtual void excluirCiapItem(double sequencialItemEntrada) = 0;
    // Sum of the other items' discounts plus desconto_item: the editor's discount edit is enabled
    // only when it is 0; with gravar_valor "S" it is written into the invoice's DESCONTOS.
    virtual bool configurarCampoDesconto(double sequencial_item_entrada, double desconto_item, const QString& gravar_valor) = 0;
    // The PIS (Imposto 3) or COFINS (4) rate of an item dataset's row as a fraction: the CFOP's
    // observation rate, times the material's presumed credit when it has one.
    virtual double BuscaAliquotaPisCofins(db::Query& QueryItem, int Imposto) = 0;

    // What the item's save checks ask of its controls; the form maps each target to its control. A
    // form without them (the tests' doubles) does nothing and answers no edit.
    // The pages of a focus target shown and its control focused.
    virtual void focaItem(FocoItem /*foco*/) {}
    // The asset-code edit and its search button: enabled (white) or disabled (menu colour).
    virtual void habilitaCodigoBem(bool /*habilita*/) {}
    // A new row: the supplier button, storeroom edit and button enabled.
    virtual void habilitaEdicaoNovoItem() {}
    // After a new row's defaults: the material edit writable, enabled and white, the supplier button
    // enabled; the intermediary controls shown only for an import by order or by commission.
    virtual void preparaNovoItem(bool /*mostraIntermediador*/) {}
    // A tax edit as the fiscal checks see it (nullptr: the form has none).
    virtual IEdicaoFiscal* edicaoFiscal(CampoFiscalItem /*campo*/) { return nullptr; }
};

// The global reference the editor creates the item editor into (and frees it from).
inline INota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo = nullptr;

} // namespace kavro::inbound
