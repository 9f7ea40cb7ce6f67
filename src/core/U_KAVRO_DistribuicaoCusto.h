#pragma once
// The statements the financial distribution of an invoice and of a payable title share: the account
// of a ledger account code (Q_ContaContabil) and what its cost centre and cost objects make of a
// line's cost object, the user's rights on the distribution, the group of an account and the link
// of a cost object to an account.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::core {

// The account of a ledger account code (parameters codigo_empenho and codigo_empresa): among the
// accounts of the company and of the companies it is a branch of, CODIGO_EMPENHO,
// CODIGO_CONTA_CONTABIL, CONTA, POSSUI_CENTRO_CUSTO, POSSUI_OBJETO_CUSTO (the account's cost objects)
// and, when it has exactly one, CODIGO_OBJETO_CUSTO and its DESCRICAO.
QStringList sqlContaContabil();

// What an account's cost centre and cost objects make of a line's cost object.
enum class EstadoObjetoCusto {
    PreencheTrava,   // the account's one cost object, locked
    Libera,          // the user picks one
    LimpaTrava,      // none, locked
};
EstadoObjetoCusto estadoObjetoCusto(int possui_centro_custo, int possui_objeto_custo);

// The user's employee flags (KAVRO_RH.FUNCIONARIO by USERNAME = USER): PERMITE_EXCLUIR_DISTRIB_FIN or
// ALTERAR_DISTRIBUICAO; Null without a row, 0 for a Null flag.
QVariant permissaoFuncionario(const char* coluna);

// The account's group (KAVRO_GER.GRUPO_EMPENHO.TIPO) is "D" (expenses) or "I" (non-operating).
bool empenhoGrupoDespesa(double codigoEmpenho);
// The cost object is active and linked to the account (KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO).
bool objetoCustoDaConta(double codigoObjetoCusto, double codigoContaContabil);

} // namespace kavro::core
