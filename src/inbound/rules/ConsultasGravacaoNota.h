#pragma once
// Look-ups of the invoice editor that the rules of a post call: whether the category checks the
// purchase orders' issue dates, the situation of the linked NF-e, and the cost object that the
// budget account dictates.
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

// The account of a ledger account code (the editor's and the cost line's Q_ContaContabil, parameters
// codigo_empenho and codigo_empresa): among the accounts of the company and of the companies it is a
// branch of, CODIGO_EMPENHO, CODIGO_CONTA_CONTABIL, CONTA, POSSUI_CENTRO_CUSTO, POSSUI_OBJETO_CUSTO (the
// account's cost objects) and, when it has exactly one, CODIGO_OBJETO_CUSTO and its DESCRICAO.
QStringList sqlContaContabil();

// What an account's cost centre and cost objects make of a line's cost object.
enum class EstadoObjetoCusto {
    PreencheTrava,   // the account's one cost object, locked
    Libera,          // the user picks one
    LimpaTrava,      // none, locked
};
EstadoObjetoCusto estadoObjetoCusto(int possui_centro_custo, int possui_objeto_custo);

// Reads the account of `codigo_empenho` among the accounts of the row's company and of the
// companies it is a branch of, puts the row in edit state and, from the account: fixes the one
// cost object (and locks its controls), unlocks the controls of an open invoice whose account
// takes cost centres, or clears the cost object (and locks its controls).
ContaContabilNota verifica_conta_contabil(db::Query& nota, double codigo_empenho);

} // namespace kavro::inbound
