#pragma once
// The rules of the EPEC contingency list without its window: the list query (the company's NF-e
// issued in EPEC, emission form 4, still processing or refused, and those an earlier run of the
// list selected), the selection marks, and the regeneration of a note's NF-e rows from its source
// invoice.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::db {
class Database;
class Query;
} // namespace kavro::db

namespace kavro::edoc {

// IN-list keys of the run: the notes of the run (the manager's selected-notes dataset reads them),
// the notes selected in any run since the list was created, and the key the run empties.
inline constexpr int kChaveNotasRunEPEC = 1;
inline constexpr int kChaveNotasListaEPEC = 2;
inline constexpr int kChaveNotasTituloEPEC = 10;

// The list query Q_Nota over the notes of company :empresa. Its rows: sel (1 for states P, D and R),
// the note's columns, Situacao_nota, Modo and criacao (calculated), and qtd_erros, qtd_autorizados
// and qtd_total, counted over the whole result.
void preparaConsultaNotasEPEC(db::Query& Q_Nota);

// The mark a row gets from marcarNotas: mode 0 clears, 1 selects, 2 inverts (1 becomes 0, anything
// else 1).
int marcaNotaEPEC(int modo, const QVariant& atual);

// The item-key queries of a note's origin ("F", "A", "ES", "FEA", "FEM", "FE", "DS", "DE"; FE both
// the species and the description items), each with the parameter :sequencial (the source invoice);
// none for another origin.
QStringList consultasItensOrigemNFe(const QString& origem);

// Regenerates the NF-e rows of note id_nota_fiscal as one unit of work with the session in
// replication mode: KAVRO_NFE.PKG_NOTA_FISCAL.GERAR_NFE(sequencial_nota, origem, 1), then
// KAVRO_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE(item, origem, 1) for each item key of its origin. The mode is
// off again afterwards, also when a statement fails (the error passes on, the unit is undone).
void regerarNFe(const db::Database& db, double idNotaFiscal);

} // namespace kavro::edoc
