#pragma once
// The invoice row's save: the one writer of KAVRO_MAT.NOTA_ENTRADA for the inbound rooms and the
// supplier XML import (the prints' numbering and mark, and the fiscal-document managers' observations,
// write their own columns in their own subsystems; the stored package's stand-in PKG_CTE aside). Its
// statements, each named:
// - the update object of the workspace's row (Upd_Nota_Entrada): insert, modify and delete from the
//   row's fields of the same names; the editor's "Grava", the close and the reopen write through it;
// - the header of an invoice the supplier XML import creates;
// - the partial updates of an invoice already written: the supplier's XML, the kind of its related
//   documents, the financial rule of a return, the divergences sent to analysis and the undo.
// Every value is bound; no statement commits: each runs in its caller's unit of work. The company's
// hold on an access key, with its re-check, is taken by the caller before the insert and before a
// change of the key, in the same unit.
#include "platform/db/Database.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// Insert: every column the workspace edits, the carrier, the divergence release columns and the two
// single-phase ICMS columns included, so a new invoice keeps them from its first save. Null amounts
// are stored as 0, a 0 supplier or client as Null, a Null "conferida" as "N".
QStringList sqlInsereNotaEntrada();
// Modify, by :OLD_SEQUENCIAL_NOTA_ENTRADA. SENHA, VOUCHER and VOUCHER_UTILIZADO are never rewritten;
// the stored access key stays when the category prints the invoice or the stored row was imported.
QStringList sqlAlteraNotaEntrada();
// Delete, by :OLD_SEQUENCIAL_NOTA_ENTRADA.
QStringList sqlExcluiNotaEntrada();

// Fills the three statements of an update object.
void montaUpdNotaEntrada(db::UpdateSQL& upd);

// The header of an imported invoice: open ("A"), imported (1), not conferred, origin "M", index 1,
// the ICMS and IPI bases, rates and amounts at 0 but VALOR_IPI. `q` gets the statement; the caller binds its
// parameters (the columns of the same names) and sends it after checking the values.
void preparaInsercaoNotaImportada(db::Query& q);

// The partial updates, by the invoice's key.
void gravaArquivoXmlNota(const db::Database& base, double nota, const QString& xml);
void gravaTipoDocumentosRelacionadosNota(const db::Database& base, double nota, const QString& tipo);
void gravaRegraFinanceiraDevolucaoNota(const db::Database& base, double nota, const QString& regra);
// The divergences sent to analysis: the situation kept in SITUACAO_ANTERIOR, the invoice in "O";
// the undo puts the kept situation back.
void enviaNotaAnaliseDivergencias(const db::Database& base, double nota);
void desfazEnvioNotaAnaliseDivergencias(const db::Database& base, double nota);

} // namespace kavro::inbound
