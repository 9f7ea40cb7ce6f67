#pragma once
// The contract instalment of an inbound invoice of a contract-expense category (box
// grbContratoDespesas): the contract and the instalment (a payable title of the contract that no
// other invoice holds) on the invoice row's ID_CONTRATO, DESCRICAO_CONTRATO, SEQUENCIAL_TITULO_PAGAR,
// NUMERO_TITULO, VALOR_TITULO and VENCIMENTO_PARCELA. The rules run only while the invoice's
// SITUACAO is "A" or "D"; a refusal shows its message and ends with a silent abort.
#include <QString>
#include <QVariant>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// A search dialog over the SELECT (its parameters set by `vincula`): the value of column
// `colunaResultado` of the chosen row, Null when none was chosen (the editor's: the library's
// TF_PesquisaGlobal5).
using PesquisaContrato =
    std::function<QVariant(const QString& sql, int colunaResultado, const std::function<void(db::Query&)>& vincula)>;

// The SELECTs of the searches and look-ups (parameters CODIGO_FORNECEDOR, ID_CONTRATO,
// SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO as each needs).
QString sqlPesquisaContratos();
QString sqlPesquisaParcelas();

// btnContratoClick: the supplier's contracts with a pending value; the chosen one runs the exit.
void btnContratoClick(db::Query& nota, const PesquisaContrato& pesquisa);
// edtContratoExit: the contract's description when it has a pending value.
void edtContratoExit(db::Query& nota);
// btnParcelaClick: the contract's open instalments; the chosen one runs the exit.
void btnParcelaClick(db::Query& nota, const PesquisaContrato& pesquisa);
// edtParcelaExit: the instalment's due date, number and value; answers the value (txtValor), Null
// when no instalment was found.
QVariant edtParcelaExit(db::Query& nota);
// edtDataVencimentoExit: an instalment due before the entry date is refused.
void edtDataVencimentoExit(db::Query& nota, int contratoDespesa);

} // namespace kavro::inbound
