#pragma once
// The supplier's advance titles an inbound invoice may count among its due dates: the list the
// advance dialog shows and the attaching of the chosen ones.
#include <QStringList>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// The advance list ("/*PRG 1766*/", parameters CGC_FORNECEDOR and CODIGO_EMPRESA): payable titles of
// origin "A" or "T" of the supplier's group, of the company, its branches or the branches of its
// parent, one row per title and advance with what its due dates paid (VALOR_PAGO_VENCIMENTOS, and
// QTDE_VENCIMENTOS), the open refund of the advance's receivables (RESSARCIMENTO_ABERTO), the origin's
// label and the advance's purchase order (OC "year/number"), ordered by that order.
QStringList sqlTituloAdiantamento();

// Readies a query over that list: the calculated VALOR_ABERTO (value less the paid due dates, the
// payments the advance made and its refund), and the rows kept: those in no due date and of no
// invoice, or in due dates whose value exceeds what they paid plus the refund, and then only with an open
// value above 0. The amounts the database keeps in its packages are read once for the whole result
// when the list opens. Display formats ",0.00".
void preparaListaAdiantamentos(db::Query& lista);

// Ties the selected advances (rows of the list, 0-based) to the invoice. None selected: "ATENÇÃO: É
// necessário selecionar o(s) Titulo(s) !". Every row is checked first: one not settled refuses with
// its number before anything is written. Then all are tied in one unit of work, the list and the
// editor's payable titles (`titulosPagar`, when given) reopened. Refusals: an error box and Abort.
void adicionaAdiantamentosNoVencimento(db::Query& lista, const std::vector<int>& linhasSelecionadas,
                                       double sequencialNotaEntrada, db::Query* titulosPagar);

} // namespace kavro::inbound
