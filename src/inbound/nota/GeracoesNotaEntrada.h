#pragma once
// The generation blocks the invoice editor runs when a tab is opened: the tax lines from the items,
// the items from the delivered purchase orders and the freight cost of the financial distribution.
// Each is one block of the database with its own COMMIT: one unit of work (its own transaction, or a
// savepoint of the caller's), so a failure undoes only what the block wrote and its COMMIT never
// commits, nor rolls back, work the caller has pending.
#include "platform/db/Database.h"

#include <QStringList>

namespace kavro::inbound {

// The invoice has a line in KAVRO_MAT.TRIBUTACAO_ENTRADA.
bool notaTemTributacao(const db::Database& db, double sequencialNota);
// The distinct CFOPs (codigo_natureza_operacao) of the invoice's tax lines, in code order; a line
// without one is left out.
QStringList naturezasOperacaoTributacao(const db::Database& db, double sequencialNota);
// The invoice has an item (KAVRO_MAT.ITEM_ENTRADA).
bool notaTemItens(const db::Database& db, double sequencialNota);

// kavro_mat.pkg_tributacao_entrada.gera_tributacao_item of the invoice.
void geraTributacaoNota(const db::Database& db, double sequencialNota);
// The same, only when the invoice has no tax line yet; true when it ran.
bool geraTributacaoSemLinhas(const db::Database& db, double sequencialNota);
// kavro_mat.pkg_item_entrada.gera_item_entrada of the invoice.
void geraItensNota(const db::Database& db, double sequencialNota);
// kavro_mat.pkg_nota_entrada_custo.Gera_Custo_Nota_Frete of the invoice.
void geraCustoFreteNota(const db::Database& db, double sequencialNota);

// The block texts, as the screen sends them.
QStringList blocoGeraTributacao();
QStringList blocoGeraItens();
QStringList blocoGeraCustoFrete();

} // namespace kavro::inbound
