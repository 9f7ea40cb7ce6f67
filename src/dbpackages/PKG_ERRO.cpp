/*
 * Turns a raw database error into text for a user, first by finding a known key inside it and
 * otherwise by stripping the codes from the message itself. mensagem_erro takes a Null from
 * MENSAGEM_PKG as the signal to fall back.
 */
#include "dbpackages/PKG_ERRO.h"

#include "platform/db/Query.h"

#include <QRegularExpression>

namespace kavro::dbpackages::PKG_ERRO {

QVariant MENSAGEM_PKG(const db::Database& db, const QString& mensagem)
{
    if (mensagem.trimmed().isEmpty())
        return {};
    db::Query q(db);
    q.sql() << "SELECT CHAVE, MENSAGEM FROM KAVRO.MENSAGEM_ERRO";
    q.open();
    QString best;
    QString text;
    for (; !q.eof(); q.next()) {
        const QString chave = q.fieldByName("CHAVE").asString();
        // The strict size test rejects empty keys, which any message would contain, and keeps the
        // first read among matches of equal length.
        if (chave.size() > best.size() && mensagem.contains(chave, Qt::CaseInsensitive)) {
            best = chave;
            text = q.fieldByName("MENSAGEM").asString();
        }
    }
    return best.isEmpty() ? QVariant() : QVariant(text);
}

QVariant mensagem_erro(const db::Database& db, const QString& mensagem)
{
    const QVariant known = MENSAGEM_PKG(db, mensagem);
    if (!known.isNull())
        return known;
    QString text = mensagem.trimmed();
    if (text.isEmpty())
        return {};
    // "ORA-20001: texto", "ERROR:  texto", "texto (42P01)"
    static const QRegularExpression prefix(R"(^(?:ORA-\d{5}:\s*|ERROR:\s*))");
    static const QRegularExpression sqlstate(R"(\s*\([0-9A-Z]{5}\)\s*$)");
    // "ERROR: sem saldo (42P01)" becomes "sem saldo"; after that only the first line is kept.
    text.remove(prefix);
    text.remove(sqlstate);
    return text.section('\n', 0, 0).trimmed();
}

} // namespace kavro::dbpackages::PKG_ERRO
