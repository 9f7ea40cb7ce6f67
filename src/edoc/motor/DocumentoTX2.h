#pragma once
// The one TX2 writer of every fiscal document. A document is data: an ordered list of groups, each with
// the open and close lines its kind writes, its tag query, its parameters, whether it writes its first
// row or every row, and child groups written inside each row and bound by a column of that row. The
// tag queries' column aliases are the TX2 field names; the last column is the row's key and never a line.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QHash>
#include <QVariantHash>
#include <functional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// The field-line rule: for the current row, every column but the last, in column order; a null writes
// nothing; the value's lines joined into one (each trimmed, one blank between) and trimmed, so a single
// blank gives an empty value. Fewer than two columns write nothing. Tag queries quote their aliases
// ("cUF_B02"), so the names keep their case on every backend.
void adicionarTagsTX2(QStringList& linhas, const db::Query& consulta);
// The same rule over a query of the point-of-sale connection (the coupon's documents).
void incluirTagsConsultaFD(QStringList& linhas, const db::Query& consulta);

// The rule with the two adjustments a kind may ask for: the TX2 name of a column and its value before
// the lines are joined. Empty functions leave both as they are.
struct AjusteTagsTX2 {
    std::function<QString(const QString& coluna)> nome;
    std::function<QString(const QString& valor)> valor;
    // Decimals of a numeric column (by its name), "." as the point; a text "0" is a fixed value of
    // the query and stays as it is.
    QHash<QString, int> casas;
    // The text of a date column (a QDate mask, such as "yyyy-MM-dd"); empty: the field's own text.
    QString formatoData;
    // The mask of one column by its name, before formatoData (a date-time text that SQLite reads
    // as a date and time keeps its time).
    QHash<QString, QString> formatoDataColuna = {};
};
void adicionarTagsTX2(QStringList& linhas, const db::Query& consulta, const AjusteTagsTX2& ajuste);

enum class LinhasGrupoTX2 { Primeira, Todas };

// What a group's hooks see: the lines written so far and the document's values (the parameters the
// groups take by name, such as id_nota or AMBIENTE).
struct ContextoTX2 {
    QStringList& linhas;
    QVariantHash valores;
    QString banco = QStringLiteral("Data_Base");
};

struct GrupoTX2 {
    QString nome;
    QStringList abertura;    // written before each row, e.g. "INCLUIRPARTE=Nref"
    QStringList fechamento;  // written after each row
    // A row for which this answers true takes the other open and close lines (a row that is one of
    // two groups, such as a vehicle written as veic or as ObsCont).
    std::function<bool(const db::Query&)> usaAlternativa;
    QStringList aberturaAlternativa, fechamentoAlternativa;
    QString sql;
    LinhasGrupoTX2 linhas = LinhasGrupoTX2::Todas;
    // Parameter of the query → column of the parent row; other parameters come from the document's
    // values by name (case-insensitive), null when absent.
    std::vector<std::pair<QString, QString>> vinculos;
    // Overrides a parameter's value (document values the group computes itself).
    std::function<void(db::Query&, const ContextoTX2&)> parametros;
    // The row is left out (its open, field and close lines and its children).
    std::function<bool(const db::Query&, ContextoTX2&)> pulaLinha;
    // Lines written after the open lines and before the row's fields.
    std::function<void(const db::Query&, ContextoTX2&)> antesDosCampos;
    // Wraps the row's fields in "INCLUIRPARTE=<name>" / "SALVARPARTE=<name>" (inside the open lines).
    QString parteDosCampos;
    // Called once when the query has no row.
    std::function<void(ContextoTX2&)> semLinhas;
    // Adjustments of the field-line rule.
    AjusteTagsTX2 ajuste;
    std::vector<GrupoTX2> filhos;
    // Groups written after the row's close lines, also bound to the row.
    std::vector<GrupoTX2> seguintes;
};

// SQL pieces of the tag queries, over expressions of our own: a number as the text of its branch (its
// decimals are the writer's), a whole number as text, text left-padded with zeros to n characters,
// the digits of a document or phone (".", "/", "-", blanks and parentheses removed).
QString numeroSqlTX2(const QString& expressao);
QString inteiroSqlTX2(const QString& expressao);
QString zerosSqlTX2(const QString& expressao, int n);
// A number as text with exactly n decimals (1 to 15), rounded; computed on whole numbers so that both
// backends write it alike whatever its column's type.
QString decimaisSqlTX2(const QString& expressao, int n);
QString digitosSqlTX2(const QString& expressao);

// A group of one query with its open and close lines (none when empty).
GrupoTX2 grupoTX2(const QString& sql, LinhasGrupoTX2 linhas, const QString& abertura = {}, const QString& fechamento = {});

// (Re)opens a header query with every parameter from the document's values by name (null when absent).
void abrirCabecalhoTX2(db::Query& consulta, const ContextoTX2& contexto);

// Writes the groups in order; a database error propagates and stops the document.
void escreverGruposTX2(ContextoTX2& contexto, const std::vector<GrupoTX2>& grupos);
// One group, its parameters bound from the parent row when given.
void escreverGrupoTX2(ContextoTX2& contexto, const GrupoTX2& grupo, const db::Query* linhaPai = nullptr);

} // namespace kavro::edoc
