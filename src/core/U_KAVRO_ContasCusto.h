#pragma once
// The ledger accounts and cost objects a financial cost line of an inbound invoice or a share of a
// payable title may take (a title has no reference state: 0), in the
// classic chart (ledger accounts of the user's cost objects) and in the unified one (the ledger
// account code is the number of a last-level accounting account of the company or its parent).
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::core {

// The ledger account :empenho for the company :codigo_empresa: its DESCRICAO and, in the unified
// chart, its accounting account's key (ID_CONTA_CONTABIL); empty when it is not offered (inactive,
// not financial, of a group other than "D" or "I", not the user's in the classic chart, not a leaf
// account of the company or its parent in the unified one).
struct EmpenhoCusto {
    bool encontrado = false;
    QString descricao;
};
EmpenhoCusto leEmpenhoCusto(bool unificado, double empenho, double empresa, double referenciada = 0, double sequencialNota = 0);

// The invoice's reference state (KAVRO_MAT.PKG_NOTA_ENTRADA.VERIFICANOTAREFERENCIADA): 1 it names a
// related inbound invoice, 2 its items' stock-expense accounts rule, 0 neither.
double notaReferenciadaCusto(double sequencialNota);

// Conditions on the accounting account CC (parameters :CODIGO_EMPRESA, :SEQUENCIAL_NOTA_ENTRADA):
// of the company or of the companies it is a branch of, of the last level, narrowed by the
// reference state. The reference filter alone: 1 an account of a related invoice's distribution,
// 2 the stock-expense account of an item's material group for the company (also of a company it
// is a branch of with `grupoDaMatriz`), any other state no filter.
QStringList contasPermitidasCusto(double referenciada, bool grupoDaMatriz = false);
QStringList filtroReferenciaCusto(double referenciada, bool grupoDaMatriz = false);

// The ledger account search (result column 2): "Descrição" and "Conta Contábil" in the unified
// chart, "Descrição" and "Código Empenho" in the classic one, with the offer leEmpenhoCusto checks.
// Parameters :CODIGO_EMPRESA and, for the reference states 1 and 2, :SEQUENCIAL_NOTA_ENTRADA.
QString sqlPesquisaEmpenhoCusto(bool unificado, double referenciada);

// The cost object search (result column 2): "Descrição" and "Código" of the session user's active
// cost objects, with the conditions of leObjetoCustoLinha (:Codigo_Empenho and :codigo_empresa in
// the classic chart, :codigo_conta when the unified account has more than one cost object).
QString sqlPesquisaObjetoCustoLinha(bool unificado, int objetosDaConta);

// The accounting account search (result column 1): "Conta", "Classificação", "Descrição" of the
// active last-level accounts of :CODIGO_EMPRESA or of a company it is a branch of, narrowed by the
// reference state, by classification.
QString sqlPesquisaContaContabilCusto(double referenciada);

// An accounting account: its key (codigo_conta_contabil), number and description.
struct ContaContabilCusto {
    bool encontrado = false;
    QVariant codigoContaContabil;
    QVariant conta;
    QString descricao;
};

// The active last-level account numbered `conta` of the company or a company it is a branch of.
ContaContabilCusto leContaContabilCusto(double conta, double empresa);

// The classic chart's account of a ledger account (Q_ConsultaConta, "/*PRG# 7093*/"): the
// accounting account the ledger account is tied to directly; when it has none, the one of its
// company and cost object, or the company's account numbered like it. With `referenciada` set
// (Q_ConsultaContaReferenciada) only the accounts the invoice's reference state allows. The first.
QStringList sqlConsultaContaCusto(bool comReferencia, double referenciada);
ContaContabilCusto consultaContaCusto(double empenho, double empresa, const QVariant& objeto, bool comReferencia,
                                      double referenciada, double sequencialNota);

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

} // namespace kavro::core
