#pragma once
// Adding payable titles to an inbound invoice (the editor's b_add_vencimento): the checks, the save,
// the purchase orders' advances, the compensation offer, the withheld taxes, then either the carrier's
// automatic freight instalments or one title through the payable-title forms, and the compensation
// link. Not one transaction: the save, the links and the title each stay written when a later step
// refuses.
#include "inbound/financeiro/EditorTitulosPagar.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// Valida_GeracaoTitPagar_ImpostosRetidos: false, after the "Atenção" box listing them, when a withheld
// tax of the invoice that makes a title has no title parameters for the invoice's company.
bool Valida_GeracaoTitPagar_ImpostosRetidos(double sequencialNota);

// incluiAdiantamentoOrdemCompra: for each delivered purchase order while the invoice is not paid, the
// first advance of that order in the advance list (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) is linked
// and announced when it is settled; an unsettled one is skipped silently.
void incluiAdiantamentoOrdemCompra(db::Query& adiantamentos, db::Query& ordensEntregues, double totalNota,
                                   double sequencialNota);

// retornaVencimentoCondicaoPagamento: the due date ("dd/MM/yyyy") the payment terms suggest from the
// issue date: of the delivered purchase orders' processes (ordens true) or of the sales orders under
// key 70 of KAVRO.CLAUSULA_IN (false); empty when they suggest none.
QString retornaVencimentoCondicaoPagamento(bool ordens, double sequencialNota, double empresa, const QDate& dataEmissao);

// The invoice's sums the adding reads.
double valorPagoNota(double sequencialNota);       // VALOR_PAGO of its VENCIMENTOS_NOTA rows
double valorUsadoNota(double sequencialNota);      // what its titles already take (core::valorUsadoTitulosNota)
double valorRetidoNota(double sequencialNota);     // its withheld taxes that reduce the titles

// The local company of the titles: the company's parameter, else the user's collection company,
// else the current company.
double empresaLocalTitulos(double empresaNota);

class InclusaoTitulosPagar {
public:
    explicit InclusaoTitulosPagar(IEditorTitulosPagar& editor) : editor_(editor) {}
    // b_add_vencimentoClick. A refusal shows its message and ends with a silent abort.
    void executa();
    // The last key generated (0 when none).
    double ultimaChave() const { return ultimaChave_; }

private:
    void geraPorFormulario(double fornecedor, double empresaLocal, double total, double restante, double retido);
    void vinculaCompensacao(double sequencialNota);

    IEditorTitulosPagar& editor_;
    double ultimaChave_ = 0;
    int compensa_ = 0;
};

} // namespace kavro::inbound
