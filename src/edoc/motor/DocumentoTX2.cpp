/*
 * Turns lists of groups into the "name=value" lines of a TX2 document. Control runs from the list
 * to a group: its parameters are bound, its query is opened, and each row kept writes open lines,
 * fields, child groups and close lines, with the same routine calling itself for nested groups.
 * The shared context carries the growing lines and the document values, and hooks can change both,
 * so groups depend on their order. The remaining functions build SQL text for the tag queries.
 */
#include "edoc/motor/DocumentoTX2.h"

#include "core/U_KAVRO_Texto.h"
#include "dbpackages/FORMAT_VALOR_NFCE.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

// An exact-case key wins; the scan that ignores case runs only after that lookup misses.
QVariant valorDocumentoTX2(const QVariantHash& valores, const QString& nome)
{
    const auto it = valores.constFind(nome);
    if (it != valores.constEnd())
        return *it;
    for (auto i = valores.constBegin(); i != valores.constEnd(); ++i)
        if (i.key().compare(nome, Qt::CaseInsensitive) == 0)
            return i.value();
    return {};
}

// The parent's column comes first, then the document value, and the group's hook runs last so that
// what it sets stands. A linked column that is null in the parent still counts as bound, while one
// the parent row lacks falls back to the document value.
void vinculaParametrosTX2(db::Query& q, const GrupoTX2& grupo, const ContextoTX2& contexto, const db::Query* pai)
{
    for (int i = 0; i < q.paramCount(); ++i) {
        db::Param& p = q.param(i);
        bool vinculado = false;
        if (pai) {
            for (const auto& [parametro, coluna] : grupo.vinculos) {
                if (parametro.compare(p.name(), Qt::CaseInsensitive) != 0)
                    continue;
                if (const db::Field* f = pai->findField(coluna)) {
                    p.setValue(f->value());
                    vinculado = true;
                }
                break;
            }
        }
        if (!vinculado)
            p.setValue(valorDocumentoTX2(contexto.valores, p.name()));
    }
    if (grupo.parametros)
        grupo.parametros(q, contexto);
}

} // namespace

void adicionarTagsTX2(QStringList& linhas, const db::Query& consulta, const AjusteTagsTX2& ajuste)
{
    const int colunas = consulta.fieldCount();
    if (colunas < 2 || consulta.isEmpty())
        return;
    for (int i = 0; i < colunas - 1; ++i) {
        const db::Field& f = consulta.field(i);
        if (f.isNull())
            continue;
        // Only the written name changes here; the masks and decimals below are looked up by the
        // query's own column name, case included.
        const QString nome = ajuste.nome ? ajuste.nome(f.fieldName()) : f.fieldName();
        QString texto = f.asString();
        const int tipo = f.value().typeId();
        const auto mascara = ajuste.formatoDataColuna.constFind(f.fieldName());
        // A column mask applies only to real date values. A plain date is taken at the start of
        // its day, so a mask with hours still has a time to print.
        if (mascara != ajuste.formatoDataColuna.constEnd() && tipo == QMetaType::QDateTime)
            texto = f.value().toDateTime().toString(*mascara);
        else if (mascara != ajuste.formatoDataColuna.constEnd() && tipo == QMetaType::QDate)
            texto = f.asDate().startOfDay().toString(*mascara);
        else if (!ajuste.formatoData.isEmpty() && (tipo == QMetaType::QDate || tipo == QMetaType::QDateTime))
            texto = f.asDate().toString(ajuste.formatoData);
        const auto casas = ajuste.casas.constFind(f.fieldName());
        // A text "0" is kept, but a numeric 0 still gets its decimals. Text that does not parse,
        // such as "10,5", is left unchanged.
        if (casas != ajuste.casas.constEnd() && !(f.value().typeId() == QMetaType::QString && texto == QLatin1String("0"))) {
            bool numero = false;
            const double v = texto.trimmed().toDouble(&numero);
            if (numero)
                texto = dbpackages::formatValorNfce(v, *casas);
        }
        const QString valor = ajuste.valor ? ajuste.valor(texto) : texto;
        linhas << nome + QLatin1Char('=') + core::juntaLinhas(valor).trimmed();
    }
}

void adicionarTagsTX2(QStringList& linhas, const db::Query& consulta) { adicionarTagsTX2(linhas, consulta, {}); }

void incluirTagsConsultaFD(QStringList& linhas, const db::Query& consulta) { adicionarTagsTX2(linhas, consulta, {}); }

void escreverGrupoTX2(ContextoTX2& contexto, const GrupoTX2& grupo, const db::Query* linhaPai)
{
    db::Query q(contexto.banco);
    q.sql() << grupo.sql;
    vinculaParametrosTX2(q, grupo, contexto, linhaPai);
    q.open();
    // This hook answers an empty result, not one whose rows were all skipped.
    if (q.isEmpty()) {
        if (grupo.semLinhas)
            grupo.semLinhas(contexto);
        return;
    }
    for (q.first(); !q.eof(); q.next()) {
        // With Primeira, a skipped first row ends the group; the second row does not take its
        // place.
        if (grupo.pulaLinha && grupo.pulaLinha(q, contexto)) {
            if (grupo.linhas == LinhasGrupoTX2::Primeira)
                break;
            continue;
        }
        // Decided once per row so that the open and close lines come from the same pair.
        const bool alternativa = grupo.usaAlternativa && grupo.usaAlternativa(q);
        contexto.linhas << (alternativa ? grupo.aberturaAlternativa : grupo.abertura);
        if (grupo.antesDosCampos)
            grupo.antesDosCampos(q, contexto);
        if (!grupo.parteDosCampos.isEmpty())
            contexto.linhas << QStringLiteral("INCLUIRPARTE=") + grupo.parteDosCampos;
        adicionarTagsTX2(contexto.linhas, q, grupo.ajuste);
        if (!grupo.parteDosCampos.isEmpty())
            contexto.linhas << QStringLiteral("SALVARPARTE=") + grupo.parteDosCampos;
        // Children run their own queries, once per row of this one, and bind to this row alone,
        // not to a grandparent's.
        for (const GrupoTX2& filho : grupo.filhos)
            escreverGrupoTX2(contexto, filho, &q);
        contexto.linhas << (alternativa ? grupo.fechamentoAlternativa : grupo.fechamento);
        for (const GrupoTX2& seguinte : grupo.seguintes)
            escreverGrupoTX2(contexto, seguinte, &q);
        if (grupo.linhas == LinhasGrupoTX2::Primeira)
            break;
    }
}

QString numeroSqlTX2(const QString& expressao)
{
    // Adding 0.0 forces a decimal result: on SQLite an integer 0 becomes '0.0', which the writer's
    // exception for a text "0" does not match.
    return QStringLiteral("CAST((%1) + 0.0 AS VARCHAR(40))").arg(expressao);
}

QString inteiroSqlTX2(const QString& expressao)
{
    return QStringLiteral("CAST(CAST(%1 AS INTEGER) AS VARCHAR(20))").arg(expressao);
}

QString zerosSqlTX2(const QString& expressao, int n)
{
    const QString texto = QStringLiteral("CAST(%1 AS VARCHAR(20))").arg(expressao);
    // With n = 3, '7' becomes '0007' and is cut from position 2 to '007'; a longer '12345' keeps
    // its last three characters, '345'. The expression must not contain a percent sign followed by
    // a digit, since the later arg call would replace it.
    return QStringLiteral("SUBSTR('%1' || %2, LENGTH(%2) + 1, %3)").arg(QString(n, QLatin1Char('0')), texto).arg(n);
}

QString decimaisSqlTX2(const QString& expressao, int n)
{
    // the digits of the rounded number times 10^n, with n zeros before them, cut at the point
    const QString digitos = QStringLiteral("('%1' || CAST(ABS(CAST(ROUND((%2) * 1%1) AS BIGINT)) AS VARCHAR(30)))")
                                .arg(QString(n, QLatin1Char('0')), expressao);
    // For -3.456 and n = 2 the digits are '00346': '003' is cast to 3, '46' follows the point, and
    // the sign is added apart, giving '-3.46'. The leading zeros leave a digit before the point
    // for small values, so 0.05 gives '005' and then '0.05'. The number times 10^n must fit a
    // BIGINT.
    return QStringLiteral("CASE WHEN (%1) < 0 THEN '-' ELSE '' END || CAST(CAST(SUBSTR(%2, 1, LENGTH(%2) - %3) AS BIGINT) AS VARCHAR(30))"
                          " || '.' || SUBSTR(%2, LENGTH(%2) - %3 + 1, %3)")
        .arg(expressao, digitos)
        .arg(n);
}

QString digitosSqlTX2(const QString& expressao)
{
    return QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(%1, '.', ''), '/', ''), '-', ''), ' ', ''), '(', ''), ')', '')")
        .arg(expressao);
}

GrupoTX2 grupoTX2(const QString& sql, LinhasGrupoTX2 linhas, const QString& abertura, const QString& fechamento)
{
    GrupoTX2 g;
    g.sql = sql;
    g.linhas = linhas;
    // An empty text leaves the list empty, so no blank line reaches the document.
    if (!abertura.isEmpty())
        g.abertura = {abertura};
    if (!fechamento.isEmpty())
        g.fechamento = {fechamento};
    return g;
}

void abrirCabecalhoTX2(db::Query& consulta, const ContextoTX2& contexto)
{
    // Closing first lets the same query object be opened again with the current document values.
    consulta.close();
    for (int i = 0; i < consulta.paramCount(); ++i)
        consulta.param(i).setValue(valorDocumentoTX2(contexto.valores, consulta.param(i).name()));
    consulta.open();
}

void escreverGruposTX2(ContextoTX2& contexto, const std::vector<GrupoTX2>& grupos)
{
    for (const GrupoTX2& g : grupos)
        escreverGrupoTX2(contexto, g);
}

} // namespace kavro::edoc
