/*
 * Turns criteria rows into lines of SQL with bound parameters, and splits a query's lines so that
 * such a filter can be replaced. One table of operators gives both the names offered to the user
 * and the SQL written for them. montaLinhasCriterio looks up the column and operator of a row and
 * lets the operator's shape decide how many parameters to make. separaPartesSql finds the markers
 * again, so filtering a query twice does not pile up conditions.
 */
#include "framework/filter/FilterCriteriaRows.h"

#include "framework/filter/FilterValues.h"

namespace kavro::framework {
namespace {

const QString kDataInvalidaCriterio = QStringLiteral("Data Inválida!\n\rFormato válido : DD/MM/AAAA");

// The shape tells montaLinhasCriterio how to read the values: one, a text pattern, two, a
// comma-separated list or none. Only Like uses before and after.
struct Operator {
    const char* name;
    const char* sql;
    enum Shape { One, Like, Between, In, None } shape;
    const char* before;   // LIKE pattern around the value
    const char* after;
};

// The order here does not reach the user, as operadoresCriterio sorts the names. The names NULO,
// ENTRE and IGUAL are also compared or set as plain text below, so renaming one means changing
// those places too.
const Operator kOperators[] = {
    {"IGUAL", "=", Operator::One, "", ""},
    {"DIFERENTE", "<>", Operator::One, "", ""},
    {"MAIOR", ">", Operator::One, "", ""},
    {"MAIOR IGUAL", ">=", Operator::One, "", ""},
    {"MENOR", "<", Operator::One, "", ""},
    {"MENOR IGUAL", "<=", Operator::One, "", ""},
    {"INICIADO", "LIKE", Operator::Like, "", "%"},
    {"FINALIZADO", "LIKE", Operator::Like, "%", ""},
    {"CONTENDO", "LIKE", Operator::Like, "%", "%"},
    {"ENTRE", "BETWEEN", Operator::Between, "", ""},
    {"DENTRO", "IN", Operator::In, "", ""},
    {"NULO", "IS NULL", Operator::None, "", ""},
};

// Blanks around the name are ignored, but case counts. The null result for an unknown name becomes
// a CriterioInvalido in montaLinhasCriterio.
const Operator* findOperator(const QString& name)
{
    for (const Operator& o : kOperators)
        if (name.trimmed() == QLatin1String(o.name))
            return &o;
    return nullptr;
}

} // namespace

const QStringList& conectoresCriterio()
{
    static const QStringList c{QStringLiteral("E"), QStringLiteral("OU")};
    return c;
}

const QStringList& operadoresCriterio()
{
    static const QStringList ops = [] {
        QStringList l;
        for (const Operator& o : kOperators)
            l << QString::fromLatin1(o.name);
        l.sort();
        return l;
    }();
    return ops;
}

TCriterioFiltro novoCriterio(const QString& campoDefault)
{
    TCriterioFiltro r;
    r.CONECTOR = QStringLiteral("E");
    r.OPERADOR = QStringLiteral("IGUAL");
    r.CAMPO = campoDefault;
    return r;
}

void ajustaValoresOperador(TCriterioFiltro& row)
{
    if (row.OPERADOR.trimmed() == QLatin1String("NULO")) {
        row.VALOR1.clear();
        row.VALOR2.clear();
    } else if (row.OPERADOR.trimmed() != QLatin1String("ENTRE")) {
        row.VALOR2.clear();
    }
}

// These two tests match the clearing in ajustaValoresOperador, so a value cell that an operator
// change locks is also emptied.
bool valor1Editavel(const TCriterioFiltro& row) { return row.OPERADOR.trimmed() != QLatin1String("NULO"); }

bool valor2Editavel(const TCriterioFiltro& row) { return row.OPERADOR.trimmed() == QLatin1String("ENTRE"); }

LinhasCriterio montaLinhasCriterio(const ListaCriterios& rows, const QList<ColunaLista>& columns)
{
    LinhasCriterio out;
    // No rows means no marker and no WHERE, so the query is left without a filter.
    if (rows.isEmpty())
        return out;
    // The marker gets a line of its own ahead of the conditions: separaPartesSql cuts from it
    // onwards when the filter is replaced.
    out.lines << whereMarker() << QStringLiteral("WHERE ");

    auto parameter = [&](const ColunaLista& c, const QString& text, bool like, const char* before,
                         const char* after) {
        ParametroFiltro p;
        // The number comes from the parameters made so far, over all rows, so the parameter must
        // be appended before the next is named. A row with ENTRE followed by one with IGUAL gives
        // pCriterio1, pCriterio2 and pCriterio3.
        p.name = QStringLiteral("pCriterio") + QString::number(out.params.size() + 1);
        const QString v = text.trimmed();
        if (like) {
            // The value is bound as text whatever the column's type: CONTENDO with abc binds
            // %abc%, INICIADO binds abc%.
            p.value = QString::fromLatin1(before) + v + QString::fromLatin1(after);
            p.type = db::FieldType::String;
        } else {
            // Set before the conversion because the handler below uses the type to tell a bad date
            // from other bad values.
            p.type = comparisonType(c.tipo);
            try {
                p.value = comparisonValue(v, c.tipo);
            } catch (const Error& e) {
                if (p.type == db::FieldType::Date || p.type == db::FieldType::DateTime)
                    throw DataInvalida(kDataInvalidaCriterio);
                throw CriterioInvalido(e.message());
            }
        }
        out.params.push_back(p);
        return QLatin1Char(':') + p.name;
    };

    for (int i = 0; i < rows.size(); ++i) {
        const TCriterioFiltro& r = rows[i];
        QString connector;
        // The first row has nothing to be joined to, so its connector is neither used nor checked.
        if (i > 0) {
            const QString k = r.CONECTOR.trimmed();
            if (k == QLatin1String("E"))
                connector = QStringLiteral("AND");
            else if (k == QLatin1String("OU"))
                connector = QStringLiteral("OR");
            else
                throw CriterioInvalido(QStringLiteral("Conector inválido: %1").arg(k));
        }
        const ColunaLista* c = findColumn(columns, r.CAMPO.trimmed());
        if (!c)
            throw CriterioInvalido(QStringLiteral("Campo desconhecido: %1").arg(r.CAMPO.trimmed()));
        const Operator* op = findOperator(r.OPERADOR);
        if (!op)
            throw CriterioInvalido(QStringLiteral("Operador inválido: %1").arg(r.OPERADOR.trimmed()));

        // The name is taken from the column list, not from the row's text, so the SQL gets the
        // list's spelling.
        const QString quoted = quotedIdentifier(c->nome);
        QString column = quoted;
        QString value;
        switch (op->shape) {
        case Operator::One: value = parameter(*c, r.VALOR1, false, "", ""); break;
        case Operator::Like:
            column = textExpression(quoted, c->tipo);
            value = parameter(*c, r.VALOR1, true, op->before, op->after);
            break;
        case Operator::Between:
            value = parameter(*c, r.VALOR1, false, "", "");
            // Made in a second statement so that the lower bound gets the lower number:
            // :pCriterio1 AND :pCriterio2.
            value += QStringLiteral(" AND ") + parameter(*c, r.VALOR2, false, "", "");
            break;
        case Operator::In: {
            QStringList items;
            // Every element becomes its own parameter, trimmed and converted by the column's type:
            // 1, 2,3 gives (:pCriterio1, :pCriterio2, :pCriterio3).
            for (const QString& element : r.VALOR1.split(QLatin1Char(',')))
                items << parameter(*c, element, false, "", "");
            value = QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')');
            break;
        }
        case Operator::None: break;
        }
        // A second row with connector OU and operator MAIOR becomes OR, two blanks, the quoted
        // column and > :pCriterio2. For NULO the value is empty and the line ends after IS NULL
        // and a blank.
        out.lines << connector + QStringLiteral("  ") + column + QLatin1Char(' ') + QString::fromLatin1(op->sql)
                         + QLatin1Char(' ') + value;
    }
    return out;
}

PartesSql separaPartesSql(const QStringList& lines)
{
    PartesSql p;
    p.body = lines;
    const int order = lastLineContaining(p.body, orderByMarker());
    if (order >= 0) {
        p.sortPart = p.body.mid(order);
        p.body = p.body.mid(0, order);
    }
    const int where = lastLineContaining(p.body, whereMarker());
    if (where >= 0)
        p.body = p.body.mid(0, where);
    return p;
}

} // namespace kavro::framework
