#pragma once
// The ledger accounts and cost objects a financial cost line of an inbound invoice may take, in the
// classic chart (ledger accounts of the user's cost objects) and in the unified one (the ledger
// account code is the number of a last-level accounting account of the company or its parent).
#include <QString>
#include <QVariant>

namespace kavro::inbound {

// The ledger account :empenho for the company :codigo_empresa: its DESCRICAO and, in the unified
// chart, its accounting account's key (ID_CONTA_CONTABIL); empty when it is not offered (inactive,
// not financial, of a group other than "D" or "I", not the user's in the classic chart, not a leaf
// account of the company or its parent in the unified one).
struct EmpenhoCusto {
    bool encontrado = false;
    QString descricao;
};
EmpenhoCusto leEmpenhoCusto(bool unificado, double empenho, double empresa);

// The cost object :objeto_custo assigned to the session user: in the classic chart also tied to the
// ledger account for the company; in the unified chart, when the account has more than one cost
// object, one of those listed for it (idContaContabil, 0 for none).
struct ObjetoCustoLinha {
    bool encontrado = false;
    bool ativo = false;
    QString descricao;
};
ObjetoCustoLinha leObjetoCustoLinha(bool unificado, const QVariant& objeto, double empenho, double empresa,
                                   double idContaContabil, int objetosDaConta);

} // namespace kavro::inbound
