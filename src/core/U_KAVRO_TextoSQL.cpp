/*
 * Edits SQL text held as a list of lines. The overloads taking a query pass the list from its
 * sql() to the list versions, which change it in place. Marker replacement works line by line,
 * while section switching joins the lines, rewrites one name after another and splits the result
 * again.
 */
#include "core/U_KAVRO_TextoSQL.h"

#include "core/U_KAVRO_Texto.h"
#include "platform/db/Query.h"

namespace kavro::core {

void substituiTextoSQL(QStringList& linhas, const QString& marcador, const QString& texto)
{
    for (QString& linha : linhas)
        linha = substituiTexto(linha, marcador, texto);
}

void substituiTextoSQL(db::Query& consulta, const QString& marcador, const QString& texto)
{
    substituiTextoSQL(consulta.sql(), marcador, texto);
}

void alternaMacrosSQL(QStringList& linhas, const QStringList& nomes, bool ligar)
{
    // Joining and splitting an empty list would leave one empty line in it.
    if (linhas.isEmpty())
        return;
    // Joined because a section may open on one line and close on another.
    QString sql = linhas.join(QLatin1Char('\n'));

    for (const QString& nome : nomes) {
        const QString desligadaInicio = QStringLiteral("/*") + nome + QStringLiteral("(R)");
        const QString desligadaFim = nome + QStringLiteral("(R)*/");
        const QString ligadaInicio = QStringLiteral("/*") + nome + QStringLiteral("(I)*/");
        const QString ligadaFim = QStringLiteral("/*") + nome + QStringLiteral("(F)*/");
        const QString& inicioAntigo = ligar ? desligadaInicio : ligadaInicio;
        const QString& fimAntigo = ligar ? desligadaFim : ligadaFim;
        const QString& inicioNovo = ligar ? ligadaInicio : desligadaInicio;
        const QString& fimNovo = ligar ? ligadaFim : desligadaFim;

        // Each section runs from an old opening to the first old closing after it; a closing without
        // an opening before it is left alone.
        qsizetype de = 0;
        for (;;) {
            const qsizetype inicio = sql.indexOf(inicioAntigo, de);
            if (inicio < 0)
                break;
            // The search starts past the opening, which already contains the name and "(R)" and
            // could otherwise overlap the closing.
            const qsizetype fim = sql.indexOf(fimAntigo, inicio + inicioAntigo.size());
            if (fim < 0)
                break;
            const qsizetype depois = fim + fimAntigo.size();
            QString secao = sql.mid(inicio, depois - inicio);
            secao.replace(inicioAntigo, inicioNovo);
            secao.replace(fimAntigo, fimNovo);
            // Halving undoes doubling: ":id" becomes "::id" when switched off and ":id" again when
            // switched on.
            if (ligar)
                secao.replace(QStringLiteral("::"), QStringLiteral(":"));
            else
                secao.replace(QStringLiteral(":"), QStringLiteral("::"));
            sql = sql.left(inicio) + secao + sql.mid(depois);
            // Continues after the rewritten section, whose length may differ from the old one.
            de = inicio + secao.size();
        }
    }
    linhas = sql.split(QLatin1Char('\n'));
}

void alternaMacrosSQL(db::Query& consulta, const QStringList& nomes, bool ligar)
{
    alternaMacrosSQL(consulta.sql(), nomes, ligar);
}

} // namespace kavro::core
