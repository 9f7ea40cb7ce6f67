/*
 * Turns numbers, dates, times and plain texts into the text a layout mask asks for. There are two
 * families: number and date masks in the database's TO_CHAR style, which raise Error on a mask
 * they can't read, and station-style text masks and date patterns, which copy what they don't know
 * as literals. A number passes from formatarNumeroMascara to toCharFmLayout, which first splits
 * the model with lerModeloNumeroLayout and then builds sign, integer part and decimals from it.
 * The functions share no state beyond constant tables, so they can be called in any order. The
 * same letters differ between the families: MM is always the month in a database mask, but can be
 * the minutes in a station pattern.
 */
#include "expedicao/MascarasLayoutEdoc.h"

#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace kavro::edoc {
namespace {

// Builds the error without raising it; callers pass the mask as it was configured, not the
// normalised model, so the user can recognise it in the message.
Error mascaraInvalidaLayout(const QString& mascara)
{
    return Error(QStringLiteral("Máscara de formato inválida: \"%1\"").arg(mascara));
}

// The number format model read into its parts.
struct ModeloNumeroLayout {
    // The G marks stay in here because their place among the digits decides where a separator
    // goes; toCharFmLayout takes them out when it counts digit places.
    QString inteiro;       // 9, 0 and G of the integer part, in order
    QString decimais;      // 9 and 0 after the decimal point
    bool temPonto = false;
    // Wins over sinalFim when a model has both a leading S and a final MI.
    bool sinalInicio = false;
    bool sinalFim = false;  // S or MI at the end
    bool menosFim = false;  // MI
    bool dolar = false;
};

// Takes the affixes off from the outside in (sign, then $), so that only digits, G and the decimal
// point remain for the loop. `original` serves the error messages alone. Lower case is accepted,
// since the model is raised to capitals first.
ModeloNumeroLayout lerModeloNumeroLayout(const QString& modelo, const QString& original)
{
    ModeloNumeroLayout m;
    QString corpo = modelo.toUpper();
    if (corpo.startsWith(QLatin1Char('S'))) {
        m.sinalInicio = true;
        corpo.remove(0, 1);
    }
    // MI has to be tested before a lone S, and it sets both flags: sinalFim puts the sign at the
    // end, menosFim leaves a positive number without one. A final S after a leading S is not taken
    // off, so the loop below refuses it.
    if (corpo.endsWith(QLatin1String("MI"))) {
        m.sinalFim = m.menosFim = true;
        corpo.chop(2);
    } else if (corpo.endsWith(QLatin1Char('S')) && !m.sinalInicio) {
        m.sinalFim = true;
        corpo.chop(1);
    }
    if (corpo.startsWith(QLatin1Char('$'))) {
        m.dolar = true;
        corpo.remove(0, 1);
    }
    if (corpo.isEmpty())
        throw mascaraInvalidaLayout(original);
    for (const QChar c : corpo) {
        // A second decimal point is refused. As formatarNumeroMascara turns commas into points
        // beforehand, "9,999.00" arrives as "9.999.00" and fails here; thousands are asked for
        // with G, as in "9G999,00".
        if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (m.temPonto)
                throw mascaraInvalidaLayout(original);
            m.temPonto = true;
        } else if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            (m.temPonto ? m.decimais : m.inteiro) += c;
        } else if (c == QLatin1Char('G')) {
            // A group mark needs a digit place before it and can't stand among the decimals.
            if (m.temPonto || m.inteiro.isEmpty())
                throw mascaraInvalidaLayout(original);
            m.inteiro += c;
        } else {
            throw mascaraInvalidaLayout(original);
        }
    }
    return m;
}

// TO_CHAR in fill mode: no leading blanks, trailing zeros of the 9 decimals dropped.
QString toCharFmLayout(double valor, const QString& modelo, const QString& original)
{
    const ModeloNumeroLayout m = lerModeloNumeroLayout(modelo, original);
    const int casas = int(m.decimais.size());
    // Rounding comes before the digits are counted, because it can add one: 999.996 on "999.99"
    // becomes 1000.00 and no longer fits three places.
    const double arredondado = arredondaBancoDados(std::fabs(valor), casas);
    // The sign is decided on the rounded value, so -0.001 with two decimals is written as zero
    // without a minus.
    const bool negativo = valor < 0 && arredondado != 0;
    QString digitos = QString::number(arredondado, 'f', casas);
    QString parteInteira = digitos.section(QLatin1Char('.'), 0, 0);
    QString parteDecimal = casas > 0 ? digitos.section(QLatin1Char('.'), 1, 1) : QString();

    const QString posicoes = QString(m.inteiro).remove(QLatin1Char('G'));
    // A zero integer part counts as no digits at all; whether a 0 is shown is settled below by the
    // mask. This is what lets 0.5 fit a model such as ".99".
    if (parteInteira == QLatin1String("0"))
        parteInteira.clear();
    // More digits than places gives a row of # one longer than the model, which
    // formatarNumeroMascara then cuts to the model's length.
    if (parteInteira.size() > posicoes.size())
        return QString(modelo.size() + 1, QLatin1Char('#'));
    // A 0 of the integer part shows every digit from its place on.
    const qsizetype primeiroZero = posicoes.indexOf(QLatin1Char('0'));
    // The number of integer digits to show, at least as many as there are places from the first 0
    // on: 7 on "9000" has its first 0 at index 1, so the width is 4 - 1 = 3 and the result "007".
    qsizetype largura = parteInteira.size();
    if (primeiroZero >= 0)
        largura = std::max(largura, posicoes.size() - primeiroZero);
    // A fraction on a mask of 9s keeps its empty integer part: 0.5 on "999.99" gives ".5", while 0
    // gives "0.".
    if (largura == 0 && (arredondado == 0 || !m.temPonto || casas == 0))
        largura = 1;   // zero keeps its integer digit
    parteInteira = parteInteira.rightJustified(largura, QLatin1Char('0'));

    // The group separators of the places taken.
    QString inteiro;
    const qsizetype resta = parteInteira.size();
    qsizetype posicao = 0;
    // Walks the mask and the digits together, aligned on the right. For 1234 on "9G999" the first
    // place takes 1, G adds the comma and the rest follows as "1,234"; for 12 nothing has been
    // written when G comes, so no separator appears.
    for (const QChar c : m.inteiro) {
        if (c == QLatin1Char('G')) {
            if (!inteiro.isEmpty())
                inteiro += QLatin1Char(',');
            continue;
        }
        // Places left, this one included, against digits available: with 12 on "999" the counts
        // are 3, 2 and 1, so the first place is skipped and the other two take 1 and 2.
        if (posicoes.size() - posicao <= resta)
            inteiro += parteInteira.at(parteInteira.size() - (posicoes.size() - posicao));
        ++posicao;
    }

    QString decimal;
    if (casas > 0) {
        // Zeros are dropped from the right only as far as the last 0 of the mask: 0.5 on "0.909"
        // has the decimals "500" and keeps "50".
        const qsizetype ultimoZero = m.decimais.lastIndexOf(QLatin1Char('0'));
        qsizetype fim = parteDecimal.size();
        while (fim > ultimoZero + 1 && parteDecimal.at(fim - 1) == QLatin1Char('0'))
            --fim;
        decimal = parteDecimal.left(fim);
    }
    QString texto = inteiro;
    // The point stays even when no decimals are left, so 12 on "999.99" gives "12.".
    if (m.temPonto)
        texto += QLatin1Char('.') + decimal;
    // The currency mark goes on before the sign, which puts a leading sign outside it: "-$12".
    if (m.dolar)
        texto.prepend(QLatin1Char('$'));
    if (m.sinalInicio)
        texto.prepend(negativo ? QLatin1Char('-') : QLatin1Char('+'));
    else if (m.sinalFim)
        texto += negativo ? QStringLiteral("-") : (m.menosFim ? QString() : QStringLiteral("+"));
    else if (negativo)
        texto.prepend(QLatin1Char('-'));
    return texto;
}

// The elements of a database date mask, longest first.
QString elementoDataLayout(const QString& mascara, qsizetype i)
{
    // The search takes the first match, so an element must stand before any other that is its own
    // beginning: MONTH before MON, DDD before DD before D, HH24 before HH. The result is in
    // capitals, and the caller reads the mask again to learn how it was written.
    static const char* const elementos[] = {"HH24", "HH12", "YYYY", "A.M.", "P.M.", "MONTH", "MON", "DAY", "YYY", "DDD", "HH", "MI",
                                            "SS",   "MM",   "DD",   "YY",   "AM",   "PM",    "DY",  "Y",   "D"};
    const QString resto = mascara.mid(i).toUpper();
    for (const char* e : elementos)
        if (resto.startsWith(QLatin1String(e)))
            return QLatin1String(e);
    return {};
}

// The locale is fixed to Brazilian Portuguese, so the names don't change with the machine's
// settings. The caller strips the point that a short name may carry.
QString nomeMesLayout(const QDate& d, bool curto)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).monthName(d.month(), curto ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString nomeDiaLayout(const QDate& d, bool curto)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).dayName(d.dayOfWeek(), curto ? QLocale::ShortFormat : QLocale::LongFormat);
}

// The capitals of a name as the element asks them ("MON" upper, "Mon" initial, "mon" lower).
QString caixaComoElementoLayout(const QString& nome, const QString& escrito)
{
    // The second letter is tested first, as it tells "MON" from "Mon". `escrito` must not be
    // empty.
    if (escrito.size() > 1 && escrito.at(1).isUpper())
        return nome.toUpper();
    if (escrito.at(0).isUpper())
        return nome.left(1).toUpper() + nome.mid(1).toLower();
    return nome.toLower();
}

// Pads to two digits with a zero, 7 to "07"; a longer number is not cut.
QString dois(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// Works on a copy with points for commas and without FM, then puts the comma back: 7.5 on "000,00"
// is built as "007.50" on "000.00" and returned as "007,50".
QString formatarNumeroMascara(const QString& mascara, double valor)
{
    QString modelo = mascara;
    modelo.replace(QLatin1Char(','), QLatin1Char('.'));
    modelo.remove(QStringLiteral("FM"), Qt::CaseInsensitive);
    QString texto = toCharFmLayout(valor, modelo, mascara);
    // The length compared is that of the model without FM. Here the overflow row is cut: 1234 on
    // "999" comes back as four # and leaves as three.
    if (texto.size() < modelo.size())
        texto = texto.rightJustified(modelo.size(), QLatin1Char(' '));
    else
        texto.truncate(modelo.size());
    texto = texto.trimmed();
    // Has to ask the original mask, because the model no longer holds a comma.
    if (mascara.contains(QLatin1Char(',')))
        texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return texto;
}

// Reads day/month/year with an optional time and writes it by a database mask. Raises Error for a
// value that is no real date or time, such as 31/02/2024, and for a mask with an unknown element.
QString formatarDataHoraMascara(const QString& valor, const QString& mascara)
{
    static const QRegularExpression momento(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{1,4})(?:\s+(\d{1,2})(?::(\d{1,2})(?::(\d{1,2}))?)?)?\s*$)"));
    const QRegularExpressionMatch lido = momento.match(valor);
    const QDate dia = lido.hasMatch() ? QDate(lido.captured(3).toInt(), lido.captured(2).toInt(), lido.captured(1).toInt()) : QDate();
    // Time parts left out are captured as empty and read as 0, so a date alone means midnight. The
    // year is taken as written: "24" is the year 24, not 2024.
    const QTime hora(lido.captured(4).toInt(), lido.captured(5).toInt(), lido.captured(6).toInt());
    if (!dia.isValid() || !hora.isValid())
        throw Error(QStringLiteral("O valor \"%1\" não é uma data e hora válida").arg(valor));

    QString m = mascara;
    // A comma in the mask is thus written as a point: "DD,MM,YYYY" gives "05.03.2024".
    m.replace(QLatin1Char(','), QLatin1Char('.'));
    QString texto;
    for (qsizetype i = 0; i < m.size();) {
        const QChar c = m.at(i);
        // Quoted text is copied without being read as elements, which is the way to get a letter
        // into the result, as in YYYY-MM-DD"T"HH24.
        if (c == QLatin1Char('"')) {
            const qsizetype fim = m.indexOf(QLatin1Char('"'), i + 1);
            if (fim < 0)
                throw mascaraInvalidaLayout(mascara);
            texto += m.mid(i + 1, fim - i - 1);
            i = fim + 1;
            continue;
        }
        if (QStringLiteral("-/.;: ").contains(c)) {
            texto += c;
            ++i;
            continue;
        }
        const QString e = elementoDataLayout(m, i);
        if (e.isEmpty())
            throw mascaraInvalidaLayout(mascara);
        const QString escrito = m.mid(i, e.size());
        // Midnight and noon both give 12, and 13 gives 1.
        const int h12 = hora.hour() % 12 == 0 ? 12 : hora.hour() % 12;
        // D counts from Sunday as 1, while Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 %
        // 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7. AM and PM are interchangeable in a mask, as the
        // hour decides which is written; the dotted forms fall to the last branch.
        if (e == QLatin1String("HH24"))
            texto += dois(hora.hour());
        else if (e == QLatin1String("HH12") || e == QLatin1String("HH"))
            texto += dois(h12);
        else if (e == QLatin1String("YYYY"))
            texto += QStringLiteral("%1").arg(dia.year(), 4, 10, QLatin1Char('0'));
        else if (e == QLatin1String("YYY"))
            texto += QStringLiteral("%1").arg(dia.year() % 1000, 3, 10, QLatin1Char('0'));
        else if (e == QLatin1String("YY"))
            texto += dois(dia.year() % 100);
        else if (e == QLatin1String("Y"))
            texto += QString::number(dia.year() % 10);
        else if (e == QLatin1String("MM"))
            texto += dois(dia.month());
        else if (e == QLatin1String("MONTH"))
            texto += caixaComoElementoLayout(nomeMesLayout(dia, false), escrito);
        else if (e == QLatin1String("MON"))
            texto += caixaComoElementoLayout(nomeMesLayout(dia, true).remove(QLatin1Char('.')), escrito);
        else if (e == QLatin1String("DD"))
            texto += dois(dia.day());
        else if (e == QLatin1String("DDD"))
            texto += QStringLiteral("%1").arg(dia.dayOfYear(), 3, 10, QLatin1Char('0'));
        else if (e == QLatin1String("D"))
            texto += QString::number(dia.dayOfWeek() % 7 + 1);
        else if (e == QLatin1String("DAY"))
            texto += caixaComoElementoLayout(nomeDiaLayout(dia, false), escrito);
        else if (e == QLatin1String("DY"))
            texto += caixaComoElementoLayout(nomeDiaLayout(dia, true).remove(QLatin1Char('.')), escrito);
        else if (e == QLatin1String("MI"))
            texto += dois(hora.minute());
        else if (e == QLatin1String("SS"))
            texto += dois(hora.second());
        else if (e == QLatin1String("AM") || e == QLatin1String("PM"))
            texto += hora.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        else
            texto += hora.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M.");
        i += e.size();
    }
    return texto;
}

// Only the mask's length matters, as the width of the result: "AB" on a mask of five characters
// becomes "AB" and three blanks, and a longer text loses its end. Null or empty gives blanks over
// the whole width; an empty mask gives an empty text.
QString preencherDireita(const QString& mascara, const QVariant& valor)
{
    QString texto = valor.isNull() || !valor.isValid() ? QString() : textoValorEstacao(valor);
    if (texto.isEmpty())
        texto = QStringLiteral(" ");
    const qsizetype tamanho = mascara.size();
    return texto.size() >= tamanho ? texto.left(tamanho) : texto.leftJustified(tamanho, QLatin1Char(' '));
}

// Merges the literals of an edit mask into the text: "12345678901" on "000.000.000-00" gives
// "123.456.789-01". Text beyond the last place is kept at the end, and `branco` fills places the
// text doesn't reach unless the mask brings its own blank.
QString formatarTextoMascara(const QString& mascaraCompleta, const QString& texto, QChar branco)
{
    // "mask;save-literals;blank": the mask is the part before the first separator not escaped.
    QString mascara;
    QStringList campos;
    {
        QString atual;
        for (qsizetype i = 0; i < mascaraCompleta.size(); ++i) {
            const QChar c = mascaraCompleta.at(i);
            // The backslash is kept with its character, so that an escaped separator doesn't split
            // the mask here and the next pass still sees it as a literal.
            if (c == QLatin1Char('\\') && i + 1 < mascaraCompleta.size()) {
                atual += c;
                atual += mascaraCompleta.at(++i);
            } else if (c == QLatin1Char(';') && campos.size() < 2) {
                campos << atual;
                atual.clear();
            } else {
                atual += c;
            }
        }
        campos << atual;
        mascara = campos.at(0);
        // The third part replaces the caller's blank: with "000.000;0;_" the text "123" becomes
        // "123.___".
        if (campos.size() >= 3 && !campos.at(2).isEmpty())
            branco = campos.at(2).at(0);
    }
    struct Posicao {
        bool literal;
        QChar c;
    };
    std::vector<Posicao> posicoes;
    bool reverso = false;
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        if (c == QLatin1Char('!')) {
            reverso = true;
        } else if (c == QLatin1Char('>') || c == QLatin1Char('<')) {
            // Case marks take no place in the result and don't change the case of the text.
            if (c == QLatin1Char('<') && i + 1 < mascara.size() && mascara.at(i + 1) == QLatin1Char('>'))
                ++i;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < mascara.size())
                posicoes.push_back({true, mascara.at(++i)});
        } else if (QStringLiteral("LlAaCc09#").contains(c)) {
            // The kinds of place are all treated alike: the text isn't checked against them, so a
            // letter passes through a 0.
            posicoes.push_back({false, c});
        } else {
            posicoes.push_back({true, c});
        }
    }
    QString resultado = texto;
    if (!reverso) {
        qsizetype indice = 0;
        for (const Posicao& p : posicoes) {
            // A literal is inserted and pushes the rest to the right; a place takes the character
            // already there, or adds a blank once the text has run out. The index moves on in both
            // cases, so it matches the mask position.
            if (p.literal)
                resultado.insert(indice, p.c);
            else if (indice >= resultado.size())
                resultado += branco;
            ++indice;
        }
    } else {
        qsizetype indice = resultado.size();
        for (auto it = posicoes.rbegin(); it != posicoes.rend(); ++it) {
            if (it->literal) {
                resultado.insert(indice, it->c);
            } else if (indice <= 0) {
                resultado.prepend(branco);
                indice = 1;
            }
            indice = std::max<qsizetype>(indice - 1, 0);
        }
    }
    return resultado;
}

// Returns an invalid QDate instead of raising, both for text of another shape and for a day that
// doesn't exist, so the caller must test isValid().
QDate lerDataEstacao(const QString& texto)
{
    static const QRegularExpression data(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})\s*$)"));
    const QRegularExpressionMatch m = data.match(texto);
    if (!m.hasMatch())
        return {};
    int ano = m.captured(3).toInt();
    // Two-digit years turn at 50: 49 is 2049 and 50 is 1950. Four digits are taken as written, and
    // three don't match.
    if (m.captured(3).size() == 2)
        ano += ano < 50 ? 2000 : 1900;
    return QDate(ano, m.captured(2).toInt(), m.captured(1).toInt());
}

// Reads the pattern in runs of one letter, whatever its case, with the length of the run choosing
// the form: d, dd, ddd and dddd go from the bare day to the full weekday name. Unknown characters
// are copied.
QString formatarDataEstacao(const QString& padrao, const QDateTime& momento)
{
    const QDate d = momento.date();
    const QTime t = momento.time();
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    QString texto;
    // Makes "mm" mean minutes right after an hour and the month elsewhere, so "dd/mm/yyyy hh:mm"
    // uses both. A branch that adds a new element must set or clear it.
    bool ultimoFoiHora = false;
    for (qsizetype i = 0; i < padrao.size();) {
        const QChar c = padrao.at(i);
        const QChar baixo = c.toLower();
        qsizetype n = 1;
        while (i + n < padrao.size() && padrao.at(i + n).toLower() == baixo)
            ++n;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // An unclosed quote takes the rest of the pattern. Quoted text leaves the hour flag
            // alone, so the mm in hh"h"mm is still minutes.
            const qsizetype fim = padrao.indexOf(c, i + 1);
            texto += padrao.mid(i + 1, fim < 0 ? -1 : fim - i - 1);
            i = fim < 0 ? padrao.size() : fim + 1;
            continue;
        }
        if (baixo == QLatin1Char('a')) {
            const QString resto = padrao.mid(i);
            if (resto.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                // The half of the day is copied from the pattern itself, keeping its case: at 15h
                // "am/pm" gives "pm" and "AM/PM" gives "PM". Only "ampm" takes the locale's words.
                texto += t.hour() < 12 ? resto.left(2) : resto.mid(3, 2);
                i += 5;
            } else if (resto.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                texto += t.hour() < 12 ? resto.left(1) : resto.mid(2, 1);
                i += 3;
            } else if (resto.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                texto += t.hour() < 12 ? br.amText() : br.pmText();
                i += 4;
            } else {
                texto += c;
                ++i;
            }
            continue;
        }
        if (baixo == QLatin1Char('d')) {
            if (n == 1)
                texto += QString::number(d.day());
            else if (n == 2)
                texto += dois(d.day());
            else if (n == 3)
                texto += br.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                texto += br.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5)
                texto += d.toString(QStringLiteral("dd/MM/yyyy"));
            else
                texto += br.toString(d, QLocale::LongFormat);
            ultimoFoiHora = false;
        } else if (baixo == QLatin1Char('m')) {
            // The cap leaves extra letters to be read as a new run; `n` is also what the loop
            // advances by, so it must match what was consumed.
            n = std::min<qsizetype>(n, 4);
            if (ultimoFoiHora && n <= 2)
                texto += n == 1 ? QString::number(t.minute()) : dois(t.minute());
            else if (n == 1)
                texto += QString::number(d.month());
            else if (n == 2)
                texto += dois(d.month());
            else if (n == 3)
                texto += br.monthName(d.month(), QLocale::ShortFormat);
            else
                texto += br.monthName(d.month(), QLocale::LongFormat);
            ultimoFoiHora = false;
        } else if (baixo == QLatin1Char('y')) {
            texto += n <= 2 ? dois(d.year() % 100) : QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            ultimoFoiHora = false;
        } else if (baixo == QLatin1Char('h')) {
            n = std::min<qsizetype>(n, 2);
            texto += n == 1 ? QString::number(t.hour()) : dois(t.hour());
            ultimoFoiHora = true;
        } else if (baixo == QLatin1Char('n')) {
            n = std::min<qsizetype>(n, 2);
            texto += n == 1 ? QString::number(t.minute()) : dois(t.minute());
            ultimoFoiHora = false;
        } else if (baixo == QLatin1Char('s')) {
            n = std::min<qsizetype>(n, 2);
            texto += n == 1 ? QString::number(t.second()) : dois(t.second());
            ultimoFoiHora = false;
        } else if (baixo == QLatin1Char('z')) {
            n = n >= 3 ? 3 : 1;
            texto += n == 1 ? QString::number(t.msec()) : QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
            ultimoFoiHora = false;
        } else {
            texto += padrao.mid(i, n);
            // Blanks and colons keep the flag, which is what carries it from "hh" to "mm" in
            // "hh:mm"; another separator clears it, so in "hh.mm" the second part is the month.
            if (c != QLatin1Char(' ') && c != QLatin1Char(':'))
                ultimoFoiHora = false;
        }
        i += n;
    }
    return texto;
}

// The plain text of a value when no mask applies to it; preencherDireita pads this result. Null
// and invalid values give an empty text.
QString textoValorEstacao(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return {};
    switch (valor.typeId()) {
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime m = valor.toDateTime();
        // A moment at exactly midnight is written as a date alone, so it can't be told from a
        // value without a time.
        if (m.time() == QTime(0, 0))
            return m.date().toString(QStringLiteral("dd/MM/yyyy"));
        return m.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0,3". From 1e15 on, this
        // format switches to an exponent.
        QString t = QString::number(valor.toDouble(), 'g', 15);
        t.replace(QLatin1Char('.'), QLatin1Char(','));
        return t;
    }
    default:
        return valor.toString();
    }
}

} // namespace kavro::edoc
