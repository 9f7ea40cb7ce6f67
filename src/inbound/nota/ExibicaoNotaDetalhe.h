#pragma once
// The decisions of the invoice editor's show and close that need no control: where the document and
// complement numbers stand, whether the financial distribution is offered, the captions by chart of
// accounts and by country, the buttons by the invoice's situation and origin, the receivable tab, and
// the two questions of the close. The editor reads its state, asks these and applies the answers.
#include <QDate>
#include <QString>
#include <QVariant>

namespace kavro::inbound::exibicao {

// The document number (DOCUMENTO) and the complement number (NUMERO_COMPLEMENTO) with the "a"
// between them: visibility, left position and tab order of each.
struct NumerosNota {
    bool documentoVisivel = true;
    bool complementoVisivel = false;
    bool separadorVisivel = false;
    int esquerdaDocumento = 240;
    int ordemDocumento = 3;
    int esquerdaComplemento = 316;
    int ordemComplemento = 4;
};
// By the configuration's VISUALIZA_NUMERO_COMPLEMENTO and Documento_Nota_Entrada (1: the complement
// takes the document's place and the document is hidden).
NumerosNota numerosNota(int visualizaNumeroComplemento, int documentoNotaEntrada);

// Whether the financial distribution of an invoice is offered, by the day costs are distributed from
// (Data_Sistema_Custo_NE; invalid: not configured). A new invoice is offered it whenever the day is
// configured, and then its title buttons wait for the distribution; an existing one only when it was
// entered on that day or later.
struct GrupoCusto {
    bool visivel = false;
    bool bloqueiaBotoesTitulos = false;   // new invoice: the three title buttons and their menu items
};
GrupoCusto grupoCusto(bool notaNova, const QDate& dataSistemaCusto, const QDate& dataEntrada);

// The commitment caption and columns by plano_contas_unificado (1: the commitment is the ledger
// account).
struct LegendasEmpenho {
    QString legenda;                      // L_Empenho and the DESCRICAO_EMPENHO column
    bool colunasContaVisiveis = true;     // CONTA and DESCRICAO_CONTA_CONTABIL
};
LegendasEmpenho legendasEmpenho(int planoContasUnificado);

// The tax captions by the installation's country code (5860: value-added tax).
struct LegendasPais {
    QString grupoImpostos;                // GrIcmsIpi
    QString colunaValorTotalItens;        // the items' VALOR_TOTAL column; empty: left as it is
};
LegendasPais legendasPais(double codigoPaisEmpresa);

// The title, order and item buttons by the invoice's origin ("R": made by a receipt, whose titles,
// orders and items are not typed here).
struct BotoesOrigem {
    bool botoesTitulos = true;            // add, change, delete a title and their menu items
    bool ordensEItens = true;             // GroupBox1, b_add_item, b_exclui_item
};
BotoesOrigem botoesOrigem(const QString& origem, int creditoIcmsAtivoPermanente);


// The commission panels by the category's switches.
struct PaineisComissao {
    bool contaCorrente = false;           // PnlContaCorrente
    bool fechamentoEntidade = false;      // Pnl_FechamentoComissaEntidade
    QString tituloFechamento;
};
PaineisComissao paineisComissao(bool validaComissao, bool validaComissaoCompra, bool validaFechamentoFreteCompra);

// The requester panel: with the workflow, for categories that demand neither purchase orders nor an
// expense contract.
bool solicitanteVisivel(int utilizaWorkflow, int obrigaOrdemCompra, int contratoDespesa);

// The receivables compensated by the invoice, by the company's UTILIZA_COMPENSACAO_FINANCEIRA and the
// invoice's DEVOLUCAO, and the height of the financial tab.
struct TitulosReceber {
    bool visivel = false;                 // tbsTituloReceber's tab and pgcTitulos
    int alturaGrupoCusto = 0;             // half the tab's height
    QString tituloGrupoTitulos;           // GrTitulo: empty on its page, " Títulos a Pagar " on the tab
};
TitulosReceber titulosReceber(int utilizaCompensacaoFinanceira, int devolucao, int alturaAbaCusto);

// The close asks about the invoices' expenses when the Invoices tab is shown and their total differs
// from the invoice's (to the cent); a total not computed (Null) asks nothing.
bool perguntaDespesasInvoices(bool abaInvoiceVisivel, const QVariant& valorTotalInvoice, const QVariant& valorTotalNota);
// The close asks about divergences still open, unless the browse form approves payable titles.
bool perguntaDivergencias(bool aprovacaoTituloPagar, const QString& situacao);

} // namespace kavro::inbound::exibicao
