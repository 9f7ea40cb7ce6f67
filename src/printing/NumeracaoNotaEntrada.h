#pragma once
// The numbering of an inbound invoice at its first print: the next number of the company's invoice
// series (KAVRO_MAT.NOTA_SAIDA_SEQUENCIA, shared with the outbound invoices), taken under the
// series table's exclusive lock and written, with the printed mark, into the series, the invoice
// and the stock-ledger entries of its items in one transaction of its own, committed before any
// page is composed.
//
// - A transaction already open on the connection: refused (kNumeracaoEmTransacao); a number must be
//   committed before its paper prints, so the numbering never joins nor ends the caller's work.
// - The lock is waited for a bounded time (the setting "database/lock_timeout"), then refused with
//   kSerieEmUso; nothing is numbered.
// - A company without a series row: refused, naming the company.
// - The caller's invoice dataset (when the context offers one and it stands on the invoice) takes
//   the number through edit, post (its own post rules run) and, after the commit, the number alone
//   is accepted in its cache; on any failure the number alone is taken back: its other pending
//   changes stay as they were, and the next print tries again.
#include "platform/db/Query.h"

#include <QString>
#include <optional>

namespace kavro::printing {

struct ContextoNumeracao {
    db::Database banco;                      // the connection; an invalid handle: "Data_Base"
    db::Query* notaEntrada = nullptr;        // the caller's invoice dataset; nullptr: the database only
    double CodigoEmpresa = 0;
    double SequencialNotaEntrada = 0;
    std::optional<double> propriedadeRural;  // the property chosen for the print, stored on the invoice
    QString tag;                             // after the first keyword of the statements ("" none)
};

// Numbers the invoice and answers the number.
double NumeraNotaEntrada(const ContextoNumeracao& contexto);

// The number after the last one used: one more, and one more again when its text is longer than
// six digits and its last six are all zero (the forms print only the last six digits).
double proximoNumeroNota(double ultimoUsado);

// The invoice number as the numbering layouts print it: its digits, only the last six of a longer
// number (1234567 prints "234567").
QString numeroNotaSeisDigitos(double numero);

QString semSerieNotas(double empresa);
inline const QString kSerieEmUso = QStringLiteral(
    "A série de numeração de notas está em uso por outra estação. Aguarde e imprima novamente; a nota não foi numerada nem impressa.");
inline const QString kNumeracaoEmTransacao = QStringLiteral(
    "Não é possível numerar a nota para impressão com uma transação em aberto. Conclua ou desfaça a operação em andamento e imprima novamente.");

} // namespace kavro::printing
