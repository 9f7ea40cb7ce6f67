#pragma once
// Rules of a bank's statement-history mapping that need no control: the list and its update object,
// the values of a new row, the required statement text, and the checks of the credit and debit
// histories.
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::banking::cadastro {

// The ways a statement text is matched: 0 "Texto Exato", 1 "Texto Iniciado Por".
const QStringList& formasBusca();

// The bank's rows (parameter CODIGO_BANCO) with the descriptions of their histories.
QStringList sqlExtratoBanco();
void preencheUpdateExtrato(db::UpdateSQL& upd);
// A new row: key from KAVRO_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO, the bank, statement updated, exact text.
void valoresNovoExtrato(db::Query& extrato, const QVariant& codigoBanco);
// Before a row is posted: the statement text is required ("Campo descrição precisa ser preenchido.").
void regraAntesGravarExtrato(db::Query& extrato);

// Which history a field holds: credits (movement species 'C') or debits ('D').
enum class NaturezaHistorico { Credito, Debito };

// The check on leaving a history field with text, in its order: an unknown code shows "Histórico
// Bancário Inexistente.", a history of the other species "Histórico Bancário não é do tipo 'Crédito'."
// (or 'Débito'); each aborts silently after its message. Answers the history's description.
QVariant verificaHistoricoBancario(const QVariant& codigo, NaturezaHistorico natureza);

// Gives the search's query its SELECT and binds the species: the histories of the species,
// "Descrição" and "Código", searched by words in the description (parameter WordSearch).
void preparaPesquisaHistoricos(db::Query& pesquisa, NaturezaHistorico natureza);

} // namespace kavro::banking::cadastro
