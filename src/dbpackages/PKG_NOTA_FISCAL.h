#pragma once
// KAVRO_NFE.PKG_NOTA_FISCAL: the NF-e package, as far as the library calls it. The generation of an
// NF-e from its source invoice belongs to the database: what it writes is not kept here, so the
// stand-in only records each call on the connection's session (with whether the session was in
// replication mode at the time) and touches no row.
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::dbpackages::PKG_NOTA_FISCAL {

// GERAR_NFE(sequencial_nota, origem, regerar): (re)generates the NF-e rows of a source invoice of
// the origin ("F", "A", "ES", "FEA", "FEM", "FE", "DS", "DE"). Records
// "GERAR_NFE(<sequencial>, <origem>, <regerar>)" and touches no row.
void GERAR_NFE(const db::Database& db, const QVariant& sequencialNota, const QVariant& origem, const QVariant& regerar);

// VALIDAREGRATRANSPORTADORA(p_id_nota): the carrier rule of an NF-e before its send. The rule lives
// in the database and is not kept here: records "VALIDAREGRATRANSPORTADORA(<id>)" and passes.
void VALIDAREGRATRANSPORTADORA(const db::Database& db, const QVariant& idNota);

// SETARFORMAEMISSAO(p_id_nota, p_forma_emissao, p_justificativa): writes the emission form and the
// contingency reason (empty: none) of one NF-e of KAVRO_NFE.NOTA_FISCAL; an id without a row touches
// nothing.
void SETARFORMAEMISSAO(const db::Database& db, const QVariant& idNota, const QVariant& formaEmissao, const QVariant& justificativa);

// DENEGAR_NFE_FACADE(p_id_nota): records the tax authority's denial of one NF-e: its state becomes
// 'G'. An id without a row touches nothing; commits nothing.
void DENEGAR_NFE_FACADE(const db::Database& db, const QVariant& idNota);
// CANCELAR_NFE(id_nota_fiscal, reimprime_nota, justificativa, data_cancelamento, motivo_cancelamento,
// id_recepcao_fisica, sequencia_pedido_destino): the database side of an NF-e cancellation. The stock,
// order, reception and re-invoicing work belongs to the database; the stand-in records the call (see
// chamadasCancelamento) and writes the NF-e's justification and cancellation date, nothing else. An id
// without a row touches nothing; commits nothing.
void CANCELAR_NFE(const db::Database& db, const QVariant& idNota, const QVariant& reimprime, const QVariant& justificativa,
                  const QVariant& dataCancelamento, const QVariant& motivo, const QVariant& idRecepcao, const QVariant& pedidoDestino);
// The CANCELAR_NFE calls of the session, in order ("CANCELAR_NFE(<id>, <reimprime>, ...)"); calls of a
// unit of work that was rolled back stay listed.
QStringList chamadasCancelamento(const db::Database& db);
void limpaChamadasCancelamento(const db::Database& db);

// The calls the NF-e generation stand-ins (this package and KAVRO_NFE.PKG_ITEM_NOTA) recorded on the
// session, in order; each ends in " [RPL]" when the session was in replication mode.
QStringList chamadasGeracao(const db::Database& db);
void limpaChamadasGeracao(const db::Database& db);
// Records one call (for the generation stand-ins).
void registraChamadaGeracao(const db::Database& db, const QString& rotina, const QVariantList& argumentos);

} // namespace kavro::dbpackages::PKG_NOTA_FISCAL
