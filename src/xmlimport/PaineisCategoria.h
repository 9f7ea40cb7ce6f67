#pragma once
// The three panels a category may ask for on the import form: the customers' return reports that the
// invoice settles (with the financial rule of the return), the livestock purchase orders it pays, and
// the expense contract with the instalment it settles. They only collect the links; the save checks
// and writes them. Searches go through the request the tests answer; messages through the dialogs.
#include "xmlimport/PesquisaImportacao.h"

#include <QDate>
#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::xmlimport {

class MotorImportacaoXml;

// Which of the category's panels the form shows.
struct PaineisVisiveis {
    bool gbBoletimOcorrencia = false;   // "Boletim Ocorrência"
    bool gbOrdemCompra = false;         // "Ordem Compra"
    bool GRB_RegraFinanceira = false;   // "Regra Financeira"
    bool gbContratoDespesas = false;    // "Contrato Despesas"
    bool gbOrdemCompraAnimais = false;  // "Ordem Compra Animais"
};

// The contract panel's controls.
struct ContratoTela {
    QString edtContrato, txtContrato, edtParcela, txtValor;
    QDate edtDataVencimento;                 // invalid: empty
    QString regraFinanceira;                 // cxDB_RegraFinanceira: "R", "C" or empty
    bool focoParcela = false;                // the exit moved the focus to the instalment
};

// The money masks of the panels' searches ("FM999G999G999D90", "FM999G999G990D90") in the Brazilian
// format: grouping ".", decimal ",", no padding; a "9" before the decimals leaves a zero integer out.
QString formataMascaraFM(double valor, bool zeroInteiro);

class PaineisCategoria {
public:
    explicit PaineisCategoria(MotorImportacaoXml& motor) : motor_(motor) {}

    ContratoTela contrato;
    // The search dialog; the shared dialogs when not replaced.
    AbrePesquisaImportacao abrePesquisa = abrePesquisaDialogoGlobal;

    // Return reports.
    void btnAdicionaBOClick();
    void btnExcluiBOClick();
    PedidoPesquisaImportacao pedidoBoletins() const;
    // True when a return report linked to the invoice belongs to a sales order paid by card.
    static bool existeBOPedidoCartao(double sequencialNotaEntrada);

    // Animal purchase orders: an order already in the table is not added again.
    void btnAdicionaOcAnimaisClick();
    void btnExcluiOcAnimaisClick();
    PedidoPesquisaImportacao pedidoOrdensGado() const;

    // The contract and its instalment.
    void btnContratoClick();
    void edtContratoExit();
    PedidoPesquisaImportacao pedidoContratos() const;
    void btnParcelaClick();
    void edtParcelaExit();
    PedidoPesquisaImportacao pedidoParcelas() const;
    // False when the due date is refused (earlier than the entry date).
    bool edtDataVencimentoExit();
    // Clears the contract, instalment, value and due date (and NumeroTitulo).
    void limpaContrato();

private:
    double numeroContrato() const;
    void limpaCamposContrato();
    static void excluiRegistro(db::Query& tabela);

    MotorImportacaoXml& motor_;
};

} // namespace kavro::xmlimport
