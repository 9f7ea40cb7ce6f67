/*
 * Turns a filter text into a tree of conditions and tests that tree against a dataset's current
 * record. The whole text is cut into tokens first; a recursive descent parser then builds
 * comparisons and Null tests, joined by nodes for AND, OR and NOT. Errors of syntax surface while
 * parsing, as one exception that quotes the text. Operands keep field names and look the field up
 * at each evaluation, so a parsed tree holds no pointer into a dataset and evaluating does not
 * change it.
 */
#include "platform/db/FilterExpression.h"

#include "platform/core/Exceptions.h"

#include <QRegularExpression>
#include <vector>

namespace kavro::db {

FilterExpression::~FilterExpression() = default;

namespace {

enum class Tok { End, Name, Text, Number, LParen, RParen, Op, And, Or, Not, Is, Null, Like };

struct Token {
    Tok kind = Tok::End;
    QString text;
};

[[noreturn]] void invalid(const QString& text)
{
    throw Error(QStringLiteral("Expressão de filtro inválida: %1").arg(text));
}

// Closes the list with one End token. The parser looks at the next token without a bounds check,
// so that last token must stay.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == '(') {
            out.push_back({Tok::LParen, "("});
            ++i;
        } else if (c == ')') {
            out.push_back({Tok::RParen, ")"});
            ++i;
        } else if (c == '\'') {
            QString t;
            ++i;
            for (;;) {
                if (i >= n)
                    invalid(s);
                if (s[i] == '\'') {
                    // A doubled quote stands for one quote: 'D''AGUA' gives D'AGUA. A single quote
                    // ends the text, and reaching the end of the filter before it is an error.
                    if (i + 1 < n && s[i + 1] == '\'') {
                        t += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += s[i++];
            }
            out.push_back({Tok::Text, t});
        } else if (c == '[') {
            const qsizetype close = s.indexOf(']', i + 1);
            if (close < 0)
                invalid(s);
            // What stands in brackets is a field name even when it has spaces or spells a keyword:
            // [AND] is a field, AND is not.
            out.push_back({Tok::Name, s.mid(i + 1, close - i - 1).trimmed()});
            i = close + 1;
        } else if (c.isDigit() || (c == '-' && i + 1 < n && s[i + 1].isDigit()
                                   && (out.empty() || out.back().kind == Tok::Op || out.back().kind == Tok::LParen))) {
            // A minus sign belongs to a number only at the start or after an operator or opening
            // parenthesis, as in A > -5; elsewhere it falls through to the error below. Dots are
            // taken freely, so 1.2.3 becomes one token, which operand() refuses.
            qsizetype j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == '.'))
                ++j;
            out.push_back({Tok::Number, s.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == '_') {
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == '_' || s[j] == '.' || s[j] == '$' || s[j] == '#'))
                ++j;
            const QString w = s.mid(i, j - i);
            const QString u = w.toUpper();
            Tok k = Tok::Name;
            if (u == "AND")
                k = Tok::And;
            else if (u == "OR")
                k = Tok::Or;
            else if (u == "NOT")
                k = Tok::Not;
            else if (u == "IS")
                k = Tok::Is;
            else if (u == "NULL")
                k = Tok::Null;
            else if (u == "LIKE")
                k = Tok::Like;
            out.push_back({k, w});
            i = j;
        } else if (c == '=' ) {
            out.push_back({Tok::Op, "="});
            ++i;
        } else if (c == '<' || c == '>' || c == '!') {
            QString op(c);
            if (i + 1 < n && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>')))
                op += s[++i];
            ++i;
            if (op == "!")
                invalid(s);
            // != is stored as <>, so the parser and Compare need to know only one spelling.
            out.push_back({Tok::Op, op == "!=" ? QStringLiteral("<>") : op});
        } else {
            invalid(s);
        }
    }
    out.push_back({Tok::End, {}});
    return out;
}

// One side of a comparison. A field is held by name and not by pointer, so the tree stays usable
// when the dataset builds its fields anew.
struct Operand {
    enum Kind { FieldRef, Literal, NullLiteral } kind = Literal;
    QString name;
    QVariant value;

    // The value and its type at the current record.
    std::pair<QVariant, FieldType> read(Query& q) const
    {
        if (kind == FieldRef) {
            const Field& f = q.fieldByName(name);
            const FieldType t = f.dataType() == FieldType::Unknown ? convert::typeOfValue(f.value()) : f.dataType();
            return {f.value(), t};
        }
        if (kind == NullLiteral)
            return {QVariant(), FieldType::Unknown};
        return {value, convert::typeOfValue(value)};
    }
};

// Brings one side to the type of the comparison. Text goes through fromText, which reads
// '31/12/2026' as a date; when that throws, toFieldValue gets the value instead, so fromText's
// error does not break off the filtering.
QVariant as(const QVariant& v, FieldType t)
{
    if (v.typeId() == QMetaType::QString && (t == FieldType::Float || t == FieldType::Integer || t == FieldType::Date
                                             || t == FieldType::DateTime || t == FieldType::Boolean)) {
        try {
            return convert::fromText(v.toString(), t);
        } catch (const Error&) {
            return convert::toFieldValue(v, t);
        }
    }
    return convert::toFieldValue(v, t);
}

class Compare : public FilterExpression {
public:
    Compare(Operand l, QString op, Operand r) : l_(std::move(l)), op_(std::move(op)), r_(std::move(r)) {}

    bool evaluate(Query& q, FilterOptions options) const override
    {
        auto [a, ta] = l_.read(q);
        auto [b, tb] = r_.read(q);
        if (a.isNull() || b.isNull())
            return false;
        // The type of the comparison: the field's, else the left side's.
        FieldType t = l_.kind == Operand::FieldRef ? ta : (r_.kind == Operand::FieldRef ? tb : ta);
        // With no field to settle the type, two literals of different types are compared as text.
        if (l_.kind != Operand::FieldRef && r_.kind != Operand::FieldRef && ta != tb)
            t = FieldType::String;
        const bool ci = options.testFlag(FilterOption::CaseInsensitive);
        // LIKE is settled before the type matters, so a number or date field is matched by its
        // text.
        if (op_ == "LIKE")
            return like(convert::toString(a), convert::toString(b), ci);
        int c = 0;
        switch (t) {
        case FieldType::Float:
        case FieldType::Integer:
        case FieldType::Boolean: {
            // Integers and booleans are compared as doubles too, because a number literal is held
            // as a double. A side that turns out Null here fails the test whatever the operator,
            // <> included.
            const QVariant x = as(a, FieldType::Float), y = as(b, FieldType::Float);
            if (x.isNull() || y.isNull())
                return false;
            const double dx = x.toDouble(), dy = y.toDouble();
            c = dx < dy ? -1 : (dx > dy ? 1 : 0);
            break;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            const QDateTime x = convert::toDateTime(as(a, FieldType::DateTime));
            const QDateTime y = convert::toDateTime(as(b, FieldType::DateTime));
            if (!x.isValid() || !y.isValid())
                return false;
            c = x < y ? -1 : (x > y ? 1 : 0);
            break;
        }
        default: {
            const QString x = convert::toString(a);
            QString y = convert::toString(b);
            const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // A final * on a right-hand literal asks for a prefix: 'CARNE*' loses its last
            // character, CARNE MOIDA starts with the remaining five, so = gives true and <> false.
            // A lone * leaves an empty prefix, which any text matches. With < or >, or on the left
            // side, the star is an ordinary character.
            if ((op_ == "=" || op_ == "<>") && r_.kind == Operand::Literal && y.endsWith('*')
                && !options.testFlag(FilterOption::NoPartialCompare)) {
                const bool eq = x.startsWith(y.left(y.size() - 1), cs);
                return op_ == "=" ? eq : !eq;
            }
            c = x.compare(y, cs);
            break;
        }
        }
        if (op_ == "=")
            return c == 0;
        if (op_ == "<>")
            return c != 0;
        if (op_ == "<")
            return c < 0;
        if (op_ == ">")
            return c > 0;
        if (op_ == "<=")
            return c <= 0;
        // Only >= is left, since the tokenizer produces no other operator.
        return c >= 0;
    }

private:
    // Translates the pattern into a regular expression that must cover the whole text: B_I%
    // becomes B.I.*, which matches BOI GORDO but not UM BOI. Other characters are escaped, so a
    // dot or parenthesis in the pattern stands for itself.
    static bool like(const QString& text, const QString& pattern, bool ci)
    {
        QString re;
        for (QChar ch : pattern) {
            if (ch == '%')
                re += ".*";
            else if (ch == '_')
                re += '.';
            else
                re += QRegularExpression::escape(QString(ch));
        }
        QRegularExpression rx(QRegularExpression::anchoredPattern(re),
                              ci ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption);
        return rx.match(text).hasMatch();
    }

    Operand l_;
    QString op_;
    Operand r_;
};

// Comparing the Null test with negate_ flips it for IS NOT NULL: a Null value gives true != true,
// which is false.
class IsNull : public FilterExpression {
public:
    IsNull(Operand o, bool negate) : o_(std::move(o)), negate_(negate) {}
    bool evaluate(Query& q, FilterOptions) const override { return o_.read(q).first.isNull() != negate_; }

private:
    Operand o_;
    bool negate_;
};

// The right side is evaluated only when the left has not decided the result, so a field named
// there may not be looked up for that record.
class Logical : public FilterExpression {
public:
    Logical(bool isAnd, std::shared_ptr<FilterExpression> a, std::shared_ptr<FilterExpression> b)
        : and_(isAnd), a_(std::move(a)), b_(std::move(b)) {}
    bool evaluate(Query& q, FilterOptions o) const override
    {
        return and_ ? (a_->evaluate(q, o) && b_->evaluate(q, o)) : (a_->evaluate(q, o) || b_->evaluate(q, o));
    }

private:
    bool and_;
    std::shared_ptr<FilterExpression> a_, b_;
};

// Logic here has two values, not SQL's three. With A Null, the comparison A = 1 is plain false, so
// NOT A = 1 is true, while A <> 1 is false.
class Negation : public FilterExpression {
public:
    explicit Negation(std::shared_ptr<FilterExpression> e) : e_(std::move(e)) {}
    bool evaluate(Query& q, FilterOptions o) const override { return !e_->evaluate(q, o); }

private:
    std::shared_ptr<FilterExpression> e_;
};

// Each level of precedence has its own method, which calls the next tighter one: OR, then AND,
// then NOT, then a single condition. So A = 1 OR B = 2 AND C = 3 groups the last two first. The
// methods share pos_ and leave it after the tokens they used.
class Parser {
public:
    explicit Parser(const QString& text) : text_(text), toks_(tokenize(text)) {}

    std::shared_ptr<FilterExpression> parseAll()
    {
        auto e = parseOr();
        // Tokens left over, as in A = 1 B = 2, mean the text was not one whole condition.
        if (peek().kind != Tok::End)
            invalid(text_);
        return e;
    }

private:
    const Token& peek() const { return toks_[pos_]; }
    // Taking End moves pos_ past the list, so a caller that takes a token without peeking must
    // throw on End before anyone peeks again.
    Token take() { return toks_[pos_++]; }

    std::shared_ptr<FilterExpression> parseOr()
    {
        auto e = parseAnd();
        while (peek().kind == Tok::Or) {
            take();
            e = std::make_shared<Logical>(false, e, parseAnd());
        }
        return e;
    }

    std::shared_ptr<FilterExpression> parseAnd()
    {
        auto e = parseNot();
        while (peek().kind == Tok::And) {
            take();
            e = std::make_shared<Logical>(true, e, parseNot());
        }
        return e;
    }

    std::shared_ptr<FilterExpression> parseNot()
    {
        if (peek().kind == Tok::Not) {
            take();
            // NOT binds tighter than AND: NOT A = 1 AND B = 2 negates only the first comparison.
            // The recursion allows NOT NOT.
            return std::make_shared<Negation>(parseNot());
        }
        return parsePrimary();
    }

    Operand operand()
    {
        const Token t = take();
        Operand o;
        switch (t.kind) {
        case Tok::Name:
            o.kind = Operand::FieldRef;
            o.name = t.text;
            return o;
        case Tok::Text:
            o.value = t.text;
            return o;
        case Tok::Number: {
            bool ok = false;
            const double d = t.text.toDouble(&ok);
            if (!ok)
                invalid(text_);
            o.value = d;
            return o;
        }
        case Tok::Null:
            o.kind = Operand::NullLiteral;
            return o;
        default: invalid(text_);
        }
    }

    std::shared_ptr<FilterExpression> parsePrimary()
    {
        // Parentheses group conditions, not operands: (A) = 1 is refused, because A alone is no
        // condition.
        if (peek().kind == Tok::LParen) {
            take();
            auto e = parseOr();
            if (take().kind != Tok::RParen)
                invalid(text_);
            return e;
        }
        Operand left = operand();
        if (peek().kind == Tok::Is) {
            take();
            bool negate = false;
            if (peek().kind == Tok::Not) {
                take();
                negate = true;
            }
            if (take().kind != Tok::Null)
                invalid(text_);
            return std::make_shared<IsNull>(left, negate);
        }
        bool negateLike = false;
        if (peek().kind == Tok::Not) {
            take();
            negateLike = true;
            // After an operand, NOT can only begin NOT LIKE, which is built below as a Negation
            // around the LIKE comparison.
            if (peek().kind != Tok::Like)
                invalid(text_);
        }
        if (peek().kind != Tok::Op && peek().kind != Tok::Like)
            invalid(text_);
        const Token op = take();
        const QString opText = op.kind == Tok::Like ? QStringLiteral("LIKE") : op.text;
        Operand right = operand();
        // "campo = NULL" and "campo <> NULL" read as IS NULL / IS NOT NULL.
        if (right.kind == Operand::NullLiteral && (opText == "=" || opText == "<>"))
            return std::make_shared<IsNull>(left, opText == "<>");
        std::shared_ptr<FilterExpression> e = std::make_shared<Compare>(left, opText, right);
        if (negateLike)
            e = std::make_shared<Negation>(e);
        return e;
    }

    QString text_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
};

} // namespace

std::shared_ptr<FilterExpression> FilterExpression::parse(const QString& text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    return Parser(text).parseAll();
}

} // namespace kavro::db
