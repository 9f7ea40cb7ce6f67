#pragma once
// The apportionment-table panel of the invoice editor's financial tab: the search of the tables, the
// table's description and the apply, which fills the invoice's financial distribution from the table
// through kavro_ger.pkg_tabela_rateio_item.incluir_nota_entrada_custo (a block with its own COMMIT:
// one unit of work).
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::inbound {

// The entry date lies before the cost-system date (both set): the apportionment is refused and the
// entry-date edit is locked after a tax line is posted.
bool entradaAntesSistemaCusto(const QDate& dataSistemaCusto, const QDate& dataEntrada);

// The search of the tables: columns "Tabela" and "Descrição".
QString sqlPesquisaTabelaRateio();
// The block the apply sends (parameters p_id_tabela_rateio, p_sequencial_nota_entrada).
QStringList blocoIncluirTabelaRateio();
// Edit2Exit: the table's DESCRICAO; empty for an unregistered (or empty) id.
QString descricaoTabelaRateio(const QString& idTabela);

// SpeedButton3Click. `nota` is the invoice row; `dataSistemaCusto` the configuration's
// Data_Sistema_Custo_NE. In order: an entry date before the cost-system date is refused (warning, then
// a silent abort) before anything is saved; an invoice in edit or insert state is saved (`grava`, which
// puts it back in edit state); with a table, the question, and Yes runs the block for the table and
// the invoice on `db`, then `reabreDistribuicao`. A table id that is not a number fails before anything is
// written. True when the block ran.
bool aplicaTabelaRateio(const db::Database& db, db::Query& nota, const QString& idTabela, const QString& descricao, const QDate& dataSistemaCusto,
                        const std::function<void()>& grava, const std::function<void()>& reabreDistribuicao);

} // namespace kavro::inbound
