#pragma once
// The invoice editor's sub-dialogs as the editor and its tabs use them: one small interface per form
// with what the editor calls on it and the members it reads or sets, made through
// framework::FormFactory into the editor's members of the same names (F_Nota_Entrada_Frete_Novo, ...).
// The plug-in's composition root points each factory at the form of the
// class name in `nomeFormulario`; tests install fakes (tests/support/FakeFormularios.h).
//
// Controls the editor focuses, enables or shows are reached by their names through controle()
// (the names each interface lists); a form without such a control answers nullptr.
#include "framework/forms/IDialogoEdicao.h"

#include <QString>
#include <QVariant>

class QDialog;

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

using framework::IDialogoEdicao;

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

} // namespace kavro::inbound
