#pragma once
// The complement chain of inbound invoices, as the unit costs walk it: an invoice complements another
// when its NOTA_COMPLEMENTO and SERIE_COMPLEMENTO are the other's number and series and both belong to
// the same supplier (the same client on a return). The walks end at an invoice they have already
// visited, so stored references that form a cycle are walked once.
#include "platform/db/Query.h"

#include <functional>
#include <optional>

namespace kavro::core {

// An invoice of the chain as the walks follow it.
struct EloNotaComplemento {
    double sequencialNota = 0;
    double empresa = 0;
    double devolucao = 0;
    double cliFor = 0;
};

class IFonteCadeiaComplemento {
public:
    virtual ~IFonteCadeiaComplemento() = default;
    // The first invoice (in key order) complementing the one given; the one it complements.
    virtual std::optional<EloNotaComplemento> complementar(const EloNotaComplemento& nota) = 0;
    virtual std::optional<EloNotaComplemento> origem(const EloNotaComplemento& nota) = 0;
};

// Forward from the invoice to the last complement of the chain.
EloNotaComplemento ultimoComplemento(IFonteCadeiaComplemento& fonte, EloNotaComplemento nota);
// Backward from the invoice to the first of the chain, each invoice visited once, in order.
void percorreOrigens(IFonteCadeiaComplemento& fonte, EloNotaComplemento nota, const std::function<void(const EloNotaComplemento&)>& visita);

// The statements of Q_NF_Complementar and Q_NF_Origem (parameters EMPRESA, SEQUENCIAL_NOTA_ENTRADA,
// DEVOLUCAO, CLI_FOR) and of Q_NF_Item (SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL: the invoice's
// totals as TOTAL_PRODUTOS_NOTA, DESCONTOS_NOTA, DESPESAS_ACESSORIAS_NOTA, FRETE_NOTA and its item rows
// of the material).
void montaConsultasCadeiaComplemento(db::Query& complementar, db::Query& origem, db::Query& item);
// One step of a walk on Q_NF_Complementar or Q_NF_Origem; none when the query returns no row.
std::optional<EloNotaComplemento> eloCadeiaComplemento(db::Query& consulta, const EloNotaComplemento& nota);

} // namespace kavro::core
