#pragma once
// Where the observation dialog writes the text of a document by its kind, and the write itself: one
// statement per document with bound parameters, all of them one unit of work (a savepoint inside a
// caller's open transaction, so a caller's work is neither committed nor undone by it).
#include <QString>
#include <QVariant>
#include <optional>

namespace kavro::db {
class Database;
class Query;
} // namespace kavro::db

namespace kavro::edoc {

struct DestinoObservacao {
    QString sql;          // the statement, with :OBSERVACOES and :chave
    QString campoChave;   // the key column of the selected rows (or of the observation row, "mdf")
    QString pergunta;     // asked before writing into more than one document
};

// "ne" inbound invoice (KAVRO_MAT.NOTA_ENTRADA.OBSERVACOES_ADICIONAIS by ID_NOTA_FISCAL), "ns"
// outbound invoice (KAVRO_MAT.NOTA_SAIDA.OBSERVACOES_CORPO by ID_NOTA_FISCAL), "ct" CT-e
// (KAVRO_FIS.CTE.OBSERVACOES_GERAIS by ID_CTE), "mdf" MDF-e (KAVRO_FIS.MDFE.INFORMACAO_COMPLEMENTAR by
// ID_MDFE); none for another kind.
std::optional<DestinoObservacao> destinoObservacao(const QString& tipo);

// The keys of the rows of a query of selected documents (none for no query).
QVariantList chavesDocumentos(db::Query* documentos, const QString& campoChave);

// The refusal of a text longer than the destination's column ("O campo "<caption>" aceita no máximo N
// caracteres ..."), the caption that of the field OBSERVACOES of `origem` when it has one; empty when
// the text fits.
QString recusaLarguraObservacao(const db::Database& db, const DestinoObservacao& destino, const QString& texto,
                                const db::Query* origem);

// Writes texto into the documents of the keys. A text longer than the column is refused (kavro::Error)
// before anything else. With more than one key, asks the destination's question first (warning,
// Yes/No, No the default, title "Atenção"): false, with nothing written, on No. An empty text is
// written as Null. A failure undoes the unit and passes on.
bool gravaObservacao(const db::Database& db, const DestinoObservacao& destino, const QVariantList& chaves,
                     const QString& texto);

} // namespace kavro::edoc
