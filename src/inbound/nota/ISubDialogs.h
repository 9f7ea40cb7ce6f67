#pragma once
// The forms of the inbound-invoice items and sub-dialogs as the invoice editor and its tabs use them:
// one small interface per form with what the editor calls on it and the members it reads or sets,
// made through framework::FormFactory. The plug-in's composition root points each factory at the
// form of the class name in `nomeFormulario` (the item editor's room, the invoice editor's
// sub-dialogs); tests install fakes (tests/support/FakeFormularios.h). The header stands alone:
// whoever includes it needs none of this folder's code.
//
// Controls the editor focuses, enables or shows are reached by their names through controle()
// (the names each interface lists); a form without such a control answers nullptr. The header only
// names QDialog and QWidget: the rules that include it touch no widget.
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

// The edit protocol of the edit base forms on one of the editor's datasets: each returns when the
// form closes (ExcluiRegistro shows no form).
class IDialogoEdicao {
public:
    virtual ~IDialogoEdicao() = default;
    virtual void NovoRegistro(db::Query& tabela) = 0;
    virtual void AlteraRegistro(db::Query& tabela) = 0;
    virtual void ExcluiRegistro(db::Query& tabela) = 0;
    // The form itself (caption, visibility); modal runs go through the dialog service.
    virtual QDialog& form() = 0;
    // A control of the form by its name (nullptr: none). A template so that it compiles where it is
    // called, on the form's side, which includes the widgets this header only names.
    template <class Dialogo = QDialog>
    QWidget* controle(const QString& nome)
    {
        return static_cast<Dialogo&>(form()).template findChild<QWidget*>(nome);
    }
};

// "Rateio de Frete" on the editor's Q_Frete_Nota (NovoRegistro, ExcluiRegistro): the row's
// sequencial_nota_entrada is the carried invoice when the row is posted.
class INota_Entrada_Frete_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Frete_Novo";
};

// "Detalhes Ordem Compra" on Q_Ordem_Compra_Entregue (NovoRegistro, ExcluiRegistro); the link row
// is posted through the editor's own before-post rules.
class INota_Entrada_Detalhe_Ordem_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Ordem_Novo";
};

// "Detalhes Imposto" on Q_Outra_Tributacao. Controls: DBEdit4 (tax type), DBEdit1 (base),
// PanelCodigoRetencao ("Código Retenção").
class INota_Entrada_Detalhe_Outra_Tributacao_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo";
    // Whether the panel of the retention code is shown (whatever the form's own visibility).
    virtual bool codigoRetencaoVisivel() = 0;
};

// "Detalhes Distribuição Financeira" on Q_DistribuicaoCusto. Controls: DBEdit1 (cost object),
// DBEdit3 (account).
class INota_Entrada_Detalhe_Custo_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Custo_Novo";
    bool vchecaFormShow = true;          // cleared by the editor before AlteraRegistro
    int plano_contas_unificado = 0;
    // The account look-up (fields possui_objeto_custo, possui_centro_custo, codigo_conta_contabil).
    virtual db::Query& Q_ContaContabil() = 0;
    // Looks the account up for the invoice's company and fills or locks the row's cost object.
    virtual void verifica_conta_contabil(double codigo_empenho) = 0;
};

// "Detalhes Histórico do Equipamento" on Q_HistoricoEquip. Control: DBEdit4 (asset code).
class INota_Entrada_Detalhe_Historico_Equipamento_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo";
};

// "Nota Entrada Tributação Detalhe " on Q_Grid_Tributacao. Controls: rtipoimposto (field
// CODIGO_TIPO_IMPOSTO: "ICMS" 1, "IPI" 2), cx (CODIGO_TIPO_TRIBUTACAO: "Tributado" 1, "Isentas" 2,
// "Outras" 3, "Diferença" 4, "Substituição Tributária" 5), PnlTributacao. Leaving either group while
// a line is inserted writes the editor's Observacao_Imposto into the line's OBSERVACOES.
class INota_Entrada_Detalhe_Tributacao_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Tributacao_Novo";
    // The values of the items selected in rtipoimposto and cx (0 with none selected).
    virtual int tipoImpostoSelecionado() = 0;
    virtual int tipoTributacaoSelecionado() = 0;
};

// "Detalhes Anexos" on Q_NotaEntradaAnexos: the file button stores the chosen path in arquivoAnexado
// (cleared at show) and the file name in the row's NOME_ARQUIVO.
class INota_Entrada_Detalhe_Anexos_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Anexos_Novo";
    QString arquivoAnexado;
};

// "Detalhes Divergências": the open divergences of the invoice. Callers close Q_Compra, set its
// parameter SEQUENCIAL_NOTA_ENTRADA, open it and show the form modally when it has rows.
class IConsulta_Divergencia_Detalhe_Novo {
public:
    static constexpr const char* nomeFormulario = "TF_Consulta_Divergencia_Detalhe_Novo";
    virtual ~IConsulta_Divergencia_Detalhe_Novo() = default;
    virtual db::Query& Q_Compra() = 0;
    virtual QDialog& form() = 0;
    virtual int ShowModal() = 0;
};

// "Informe uma Justificativa...": the justification of a divergence write-off (at most 250
// characters; an empty text is refused). The caller reads justificativa() after ShowModal answered
// QDialog::Accepted.
class IConsulta_Divergencia_Baixar {
public:
    static constexpr const char* nomeFormulario = "TF_Consulta_Divergencia_Baixar";
    virtual ~IConsulta_Divergencia_Baixar() = default;
    virtual QDialog& form() = 0;
    virtual int ShowModal() = 0;
    virtual QString justificativa() = 0;
};

// "Notas de Entrada vinculadas ao Item da Ordem de Compra": the invoices that received a purchase-
// order item. The editor sets and opens Q_Notas (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,
// CODIGO_MATERIAL) and the caption of the label DBText3, then shows it; it changes nothing.
class INota_Entrada_Detalhe_OC_Novo {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_OC_Novo";
    virtual ~INota_Entrada_Detalhe_OC_Novo() = default;
    virtual db::Query& Q_Notas() = 0;
    virtual QDialog& form() = 0;
    virtual int ShowModal() = 0;
};

// "Titulo Adiantamento": the supplier's advance titles (Q_Titulo_Adiantamento, parameters
// CGC_FORNECEDOR and CODIGO_EMPRESA, set and opened by the caller). "Adiciona no Vencimento" ties the
// settled ones selected in its grid to the invoice at once.
class INota_Entrada_Detalhe_Titulo_Adiantamento {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Titulo_Adiantamento";
    virtual ~INota_Entrada_Detalhe_Titulo_Adiantamento() = default;
    virtual db::Query& Q_Titulo_Adiantamento() = 0;
    virtual QDialog& form() = 0;
    virtual int ShowModal() = 0;
};

// "Adicionar Títulos a Receber": the client's open receivables (Q_Titulo_Compensacao, parameters
// CODIGO_CLIENTE, CODIGO_EMPRESA, MOEDA); its OK records the chosen ones under key 3 of
// KAVRO.CLAUSULA_IN and in KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO.
class INota_Entrada_Detalhe_Titulos_Compensacao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Titulos_Compensacao";
    virtual ~INota_Entrada_Detalhe_Titulos_Compensacao() = default;
    double vSequencialNotaEntrada = 0;
    bool InseriuCompensacao = false;
    virtual db::Query& Q_Titulo_Compensacao() = 0;
    virtual QDialog& form() = 0;
    virtual int ShowModal() = 0;
};

// "Detalhes Documentos Relacionados" on q_DocumentosRelacionados, made for each add or change.
// Controls: pc_Notas with the pages TabNFP, ts_nota_saida, ts_nota_entrada, TabNP, TabCTe; B_Sair
// (clicked while the save runs, it closes the dialog once that save has succeeded).
class INota_entrada_Detalhe_Documento_Referenciados_Novo : public IDialogoEdicao {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo";
    QVariant nota_entrada_relacionada;   // Null while only a number was typed
    QVariant nota_saida_relacionada;
};

// The global references the editor creates its sub-dialogs into (and frees them from).
inline INota_Entrada_Frete_Novo* F_Nota_Entrada_Frete_Novo = nullptr;
inline INota_Entrada_Detalhe_Ordem_Novo* F_Nota_Entrada_Detalhe_Ordem_Novo = nullptr;
inline INota_Entrada_Detalhe_Outra_Tributacao_Novo* F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo = nullptr;
inline IConsulta_Divergencia_Detalhe_Novo* F_Consulta_Divergencia_Detalhe_Novo = nullptr;
inline INota_Entrada_Detalhe_Custo_Novo* F_Nota_Entrada_Detalhe_Custo_Novo = nullptr;
inline INota_Entrada_Detalhe_Historico_Equipamento_Novo* F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = nullptr;
inline INota_Entrada_Detalhe_Tributacao_Novo* F_Nota_Entrada_Detalhe_Tributacao_Novo = nullptr;
inline INota_Entrada_Detalhe_Anexos_Novo* F_Nota_Entrada_Detalhe_Anexos_Novo = nullptr;

} // namespace kavro::inbound
