#pragma once
// The selection of the "Importação XML" list: the check column of each row lives only in the
// dataset's cache (it is never applied), and the operations of the tab walk the rows of the list.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

// Columns of the list the operations read: the check, "Situação" and "Esp.".
struct ColunasSelecao {
    QString check = QStringLiteral("Check");
    QString situacao = QStringLiteral("situacao");
    QString especie = QStringLiteral("especie");
};

// Sets the check of every row to valor (each row edited and posted, the controls held), then goes
// back to the row it started on.
void marcarTodos(db::Query& lista, int valor, const ColunasSelecao& c = {});
// The same walk, 1 where the check was not 1 and 0 where it was.
void inverterSelecao(db::Query& lista, const ColunasSelecao& c = {});
// Rows whose check shows "1".
int contarMarcados(const db::Query& lista, const ColunasSelecao& c = {});
// Rows whose check shows "1" and whose situation shows "AUTORIZADA".
int contarMarcadosAutorizados(const db::Query& lista, const ColunasSelecao& c = {});
// Whether a checked row is of another species than `especie` (an NF-e among CT-e or the reverse).
bool especieMisturada(const db::Query& lista, const QString& especie, const ColunasSelecao& c = {});
// Unchecks the current row and posts it.
void desmarcarAtual(db::Query& lista, const ColunasSelecao& c = {});

// The text of a column on a row of the list (empty for a column it lacks or a row out of range).
QString textoNaLinha(const db::Query& lista, int row, const QString& campo);

// The refusal of a mixed selection.
inline const QString kEspeciesMisturadas = QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!");

// "Operação não permitida, a Nota está Cancelada." for a cancelled document, else empty.
QString mensagemNotaCancelada(const QString& situacao);

} // namespace kavro::inbound
