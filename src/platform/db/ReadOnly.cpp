#include "platform/db/ReadOnly.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace kavro::db {
namespace {
namespace readonly {

struct Token {
    enum Kind { Word, Symbol } kind = Word;
    QString text;   // words in upper case
};

// The words and symbols of a text outside literals, quoted names and comments. False when a
// literal, a quoted name or a block comment is left open.
bool tokenize(const QString& s, std::vector<Token>& out)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s.at(i + 1) == u'-') {
            while (i < n && s.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 2;
        } else if (c == u'\'' || c == u'"') {
            // a doubled quote inside is the quote itself
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    return false;
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.push_back({Token::Symbol, c == u'\'' ? QStringLiteral("'literal'") : QStringLiteral("\"name\"")});
            i = j + 1;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'_' || s.at(j) == u'$' || s.at(j) == u'#'))
                ++j;
            out.push_back({Token::Word, s.mid(i, j - i).toUpper()});
            i = j;
        } else {
            out.push_back({Token::Symbol, QString(c)});
            ++i;
        }
    }
    return true;
}

const QSet<QString>& forbiddenWords()
{
    // writes, schema changes, transaction control, locks, session changes, procedure calls
    static const QSet<QString> words{
        QStringLiteral("INSERT"),  QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),  QStringLiteral("MERGE"),
        QStringLiteral("INTO"),    QStringLiteral("CREATE"),
        QStringLiteral("DROP"),    QStringLiteral("ALTER"),    QStringLiteral("TRUNCATE"), QStringLiteral("GRANT"),
        QStringLiteral("REVOKE"),  QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"),
        QStringLiteral("BEGIN"),   QStringLiteral("LOCK"),     QStringLiteral("CALL"),    QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"), QStringLiteral("PRAGMA"),   QStringLiteral("ATTACH"),  QStringLiteral("DETACH"),
        QStringLiteral("VACUUM"),  QStringLiteral("COPY"),     QStringLiteral("SET"),     QStringLiteral("RESET"),
        QStringLiteral("NOTIFY"),  QStringLiteral("LISTEN")};
    return words;
}

bool readOnlySwitchOn(const Database& db)
{
    QSqlQuery q(db.qt());
    if (!q.exec(QStringLiteral("PRAGMA query_only")) || !q.next())
        throw DatabaseError(QStringLiteral("Não foi possível ler o modo somente leitura da conexão."), q.lastError().databaseText());
    return q.value(0).toInt() != 0;
}

} // namespace readonly
} // namespace

bool isSingleQuery(const QString& sql)
{
    std::vector<readonly::Token> tokens;
    if (!readonly::tokenize(sql, tokens))
        return false;
    // one ";" may end the statement
    while (!tokens.empty() && tokens.back().kind == readonly::Token::Symbol && tokens.back().text == QLatin1String(";"))
        tokens.pop_back();
    size_t first = 0;
    while (first < tokens.size() && tokens[first].kind == readonly::Token::Symbol && tokens[first].text == QLatin1String("("))
        ++first;
    if (first >= tokens.size() || tokens[first].kind != readonly::Token::Word
        || (tokens[first].text != QLatin1String("SELECT") && tokens[first].text != QLatin1String("WITH")))
        return false;
    for (const readonly::Token& t : tokens) {
        if (t.kind == readonly::Token::Symbol && t.text == QLatin1String(";"))
            return false;
        if (t.kind == readonly::Token::Word && readonly::forbiddenWords().contains(t.text))
            return false;
    }
    return true;
}

bool answersRows(const QString& sql)
{
    std::vector<readonly::Token> tokens;
    // an unterminated quote: the server's own error says what is wrong
    if (!readonly::tokenize(sql, tokens))
        return true;
    size_t first = 0;
    while (first < tokens.size() && tokens[first].kind == readonly::Token::Symbol && tokens[first].text == QLatin1String("("))
        ++first;
    if (first >= tokens.size() || tokens[first].kind != readonly::Token::Word)
        return false;
    const QString& verb = tokens[first].text;
    if (verb == QLatin1String("SELECT") || verb == QLatin1String("VALUES"))
        return true;
    if (verb != QLatin1String("WITH"))
        return false;
    // a WITH whose statements write ("WITH x AS (...) INSERT ...", "... AS (DELETE ... RETURNING ...)")
    for (size_t i = first + 1; i < tokens.size(); ++i) {
        const readonly::Token& t = tokens[i];
        if (t.kind != readonly::Token::Word)
            continue;
        if (t.text == QLatin1String("INSERT") || t.text == QLatin1String("DELETE") || t.text == QLatin1String("MERGE"))
            return false;
        // "FOR UPDATE" locks the rows it reads
        if (t.text == QLatin1String("UPDATE") && !(i > 0 && tokens[i - 1].kind == readonly::Token::Word && tokens[i - 1].text == QLatin1String("FOR")))
            return false;
    }
    return true;
}

ReadOnlyUnit::ReadOnlyUnit(const Database& db) : db_(db)
{
    if (db_.backend() == Backend::PostgreSQL) {
        unit_ = std::make_unique<Transaction>(db_);
        // a transaction may turn read-only at any time; leaving the unit (a rollback, to its savepoint
        // when it is nested) turns it back
        db_.execNative(QStringLiteral("SET LOCAL transaction_read_only = on"));
    } else {
        restoreWritable_ = !readonly::readOnlySwitchOn(db_);
        db_.execNative(QStringLiteral("PRAGMA query_only = 1"));
    }
}

ReadOnlyUnit::~ReadOnlyUnit()
{
    try {
        if (unit_)
            unit_->rollback();
        else if (restoreWritable_)
            db_.execNative(QStringLiteral("PRAGMA query_only = 0"));
    } catch (...) {
        // a destructor must not throw; the connection's error stays for the next statement
    }
}

} // namespace kavro::db
