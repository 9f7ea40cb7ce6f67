#pragma once
// The write-off of an invoice's divergences from the conference page: the physical-receipt and
// permission checks, the person's confirmation, then the workflow request or the direct write-off
// (the invoice closed with the confirmed person, the server's time and the justification), and the
// reimbursement of the supplier's advances that a write-off or a close computes.
#include "platform/db/Query.h"

#include <QString>
#include <functional>
#include <optional>

namespace kavro::inbound {

// What the write-off needs of the editor.
struct EditorBaixaDivergencias {
    double sequencialNota = 0;
    double codigoEmpresa = 0;
    // The login confirmation (TF_Login_Confirmacao): the user it confirmed, nullopt when it did not.
    std::function<std::optional<QString>()> confirmaLogin;
    // The justification dialog: its text, nullopt when cancelled.
    std::function<std::optional<QString>()> pedeJustificativa;
    std::function<void(const QString&)> setEnviaWebHooks;
    std::function<void(const QString&)> setTipo_Operacao;
    // The workflow's screen state (verificaWorkflow) after a request.
    std::function<void()> verificaWorkflow;
    // V_Ressarcimento_Automatico and the reimbursement, run when the mode is not "N".
    QString modoRessarcimento = QStringLiteral("N");
    std::function<void()> calculaRessarcimento;
    // Grava and edit state again, when the row is being edited or inserted.
    std::function<void()> gravaSeEditando;
    std::function<void(bool ativa)> ativaDesativaTela;
};

enum class ResultadoBaixa {
    Interrompida,        // a cancelled confirmation or justification, a refused permission: nothing written
    PedidoWorkflow,      // the workflow road: a request (or none) and the screen state
    Baixada,             // the invoice closed directly
};

// b_baixarClick over the invoice row `nota` (the browse form's Q_Nota_Entrada). A refusal shows its
// message and aborts.
ResultadoBaixa baixaDivergencias(db::Query& nota, const EditorBaixaDivergencias& editor);

// The amounts of the supplier's advances (Qr_Ressarcimento): the current row's SALDO_ADIANTAMENTO and
// TOTAL_SALDO_COMPENSAR; nullopt when it has no rows.
struct SaldoRessarcimento {
    double saldoAdiantamento = 0;
    double totalSaldoCompensar = 0;
};
// The reimbursement by the mode: "N" 0; "P" asks while VALOR_RESSARCIMENTO is 0 and there are advances
// (No gives 0); any other mode the amount to compensate; no advances give 0. Writes VALOR_RESSARCIMENTO of the row and answers it.
double calculaRessarcimento(db::Query& nota, const QString& modo, const std::optional<SaldoRessarcimento>& saldo);

// Qr_Ressarcimento: the supplier's advance titles (origin "A" or "T") that carry the invoice's key, of
// the suppliers of the same CNPJ root (head office and branches) in the companies of the invoice
// company's CNPJ root, with SALDO_ADIANTAMENTO (the title's value), SALDO_COMPENSAR (its value less
// what the invoices' due dates took of it) and TOTAL_SALDO_COMPENSAR (the sum over the rows); only rows
// with something to compensate. Parameters :CGC_FORNECEDOR, :CODIGO_EMPRESA, :SEQUENCIAL_NOTA_ENTRADA.
QString sqlRessarcimento();

} // namespace kavro::inbound
