#pragma once
// Look-ups of the invoice editor that the rules of a post call: whether the category checks the
// purchase orders' issue dates, the situation of the linked NF-e, and the cost object that the
// budget account dictates.
#include "core/U_KAVRO_DistribuicaoCusto.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kavro::inbound {

// True when the row's category has validar_emissao_ordem_compra 1.
bool validar_emissao_compra(db::Query& nota);

// SITUACAO of the KAVRO_NFE.NOTA_FISCAL linked to the stored invoice; "D" when there is none.
QString retornaSituacaoNfe(const db::Database& db, double sequencialNotaEntrada);

// How the editor's cost-object search button and edit are left.
struct ControlesObjetoCusto {
    bool botaoHabilitado = false;
    bool somenteLeitura = true;
};

// The budget account's flags (the editor's Q_ContaContabil).
struct ContaContabilNota {
    bool encontrada = false;
    double idContaContabil = 0;
    int possui_centro_custo = 0;
    int possui_objeto_custo = 0;       // cost objects linked to the account
    QVariant codigo_objeto_custo;      // the one linked, when there is exactly one
    QString descricao;
    // Unset: the controls stay as they are.
    std::optional<ControlesObjetoCusto> controles;
};

// The account of a ledger account code and what it makes of a line's cost object: the core's,
// shared with the payable titles' distribution.
using core::EstadoObjetoCusto;
using core::estadoObjetoCusto;
using core::sqlContaContabil;

// Reads the account of `codigo_empenho` among the accounts of the row's company and of the
// companies it is a branch of, puts the row in edit state and, from the account: fixes the one
// cost object (and locks its controls), unlocks the controls of an open invoice whose account
// takes cost centres, or clears the cost object (and locks its controls).
ContaContabilNota verifica_conta_contabil(db::Query& nota, double codigo_empenho);

} // namespace kavro::inbound
