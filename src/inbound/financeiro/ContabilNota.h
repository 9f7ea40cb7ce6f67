#pragma once
// The accounting tab of the invoice editor: the invoice's ledger account (CODIGO_EMPENHO, edit
// DBEdit23) and cost object (CODIGO_OBJETO_CUSTO, edit DBEdit24), their exit checks and searches.
// A refusal shows its warning, focuses the edit and ends with a silent abort.
#include "inbound/nota/ConsultasGravacaoNota.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// A search dialog (the editor's TF_PesquisaGlobal over the SELECT, `vincula` sets its parameters): the
// chosen row's value of column `colunaResultado`, Null when none.
using PesquisaContabil =
    std::function<QVariant(const QString& sql, int colunaResultado, const std::function<void(db::Query&)>& vincula)>;

// DBEdit23Exit: `texto` is the edit's text. Under the unified chart the account look-up runs first
// and its answer is returned (the form applies its controls).
std::optional<ContaContabilNota> DBEdit23Exit(db::Query& nota, int planoContasUnificado, const QString& texto,
                                              const std::function<void()>& foca);
// DBEdit24Exit.
void DBEdit24Exit(db::Query& nota, const QString& texto, const std::function<void()>& foca);

// The searches' SELECTs, wrapped as " SELECT X.* FROM( … )X ".
QString sqlPesquisaEmpenho(int planoContasUnificado);
QString sqlPesquisaObjetoCusto(bool restritoConta);

// b_empenhoClick and b_objeto_custoClick: a chosen value goes into the invoice and its exit runs.
void b_empenhoClick(db::Query& nota, int planoContasUnificado, const PesquisaContabil& pesquisa, const std::function<void()>& foca);
void b_objeto_custoClick(db::Query& nota, int planoContasUnificado, const PesquisaContabil& pesquisa, const std::function<void()>& foca);

} // namespace kavro::inbound
