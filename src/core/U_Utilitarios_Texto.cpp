/*
 * Filters, trims, pads and replaces characters, returning a new string each time and leaving the
 * argument as it was. The padding functions combine repeteCaractere for the fill with aparaBrancos
 * for the content. removeAcentos looks each character up in a table that is built once, on first
 * use, and only read by later calls.
 */
#include "core/U_Utilitarios_Texto.h"

#include <QHash>

namespace kavro::core {

QString somenteNumeros(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    // Compared with "0" to "9" rather than by isDigit, which would also accept digits of other
    // scripts.
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

QString aparaBrancos(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio) == QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto.at(fim - 1) == QLatin1Char(' '))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString repeteCaractere(QChar c, int n)
{
    // The test matters because the padding functions pass a negative count when the text is wider
    // than largura.
    return n > 0 ? QString(n, c) : QString();
}

QString alinhaDireita(const QString& texto, int largura)
{
    return repeteCaractere(QLatin1Char(' '), largura - int(texto.size())) + aparaBrancos(texto);
}

QString zerosEsquerda(const QString& texto, int largura)
{
    // "42" with width 5 gives "00042"; a longer text comes back without being cut to the width.
    return repeteCaractere(QLatin1Char('0'), largura - int(texto.size())) + aparaBrancos(texto);
}

QString somenteNumerosZerosEsquerda(const QString& texto)
{
    QString digitos = somenteNumeros(texto);
    qsizetype zeros = 0;
    // Leading zeros go first so that they cannot push the result beyond 15 places; "0012-3" gives
    // "000000000000123", and more than 15 significant digits are kept.
    while (zeros < digitos.size() && digitos.at(zeros) == QLatin1Char('0'))
        ++zeros;
    digitos.remove(0, zeros);
    return digitos.rightJustified(15, QLatin1Char('0'));
}

QString substituiCaractere(const QString& texto, QChar de, QChar para)
{
    QString r = texto;
    r.replace(de, para);
    return r;
}

QString removeTrecho(const QString& texto, int posicao, int quantidade)
{
    if (posicao < 1 || posicao > texto.size() || quantidade <= 0)
        return texto;
    QString r = texto;
    // QString counts from 0, hence posicao - 1: "abcdef", 2, 3 gives "aef". A count past the end
    // removes the rest.
    r.remove(posicao - 1, quantidade);
    return r;
}

namespace {

const QHash<char16_t, QChar>& tabelaAcentos()
{
    static const QHash<char16_t, QChar> tabela = [] {
        QHash<char16_t, QChar> t;
        auto faixa = [&t](char16_t de, char16_t ate, char para) {
            for (char16_t c = de; c <= ate; ++c)
                t.insert(c, QLatin1Char(para));
        };
        auto um = [&t](std::initializer_list<char16_t> codigos, char para) {
            for (char16_t c : codigos)
                t.insert(c, QLatin1Char(para));
        };
        // These become blanks instead of vanishing, so later positions do not shift.
        um({34, 39, 163, 164, 169, 172, 177, 182, 188, 189, 190, 191, 222, 247, 254, 8221, 8224, 8225}, ' ');
        faixa(192, 198, 'A');
        um({199}, 'C');
        faixa(200, 203, 'E');
        um({161}, 'I');
        faixa(204, 207, 'I');
        um({208}, 'D');
        um({209}, 'N');
        faixa(210, 214, 'O');
        um({216}, 'O');
        faixa(217, 219, 'U');
        um({221, 376}, 'Y');
        um({166, 170}, 'a');
        faixa(224, 230, 'a');
        um({223}, 'b');
        um({162, 231}, 'c');
        faixa(232, 235, 'e');
        faixa(236, 239, 'i');
        um({241}, 'n');
        um({167, 176, 186, 248}, 'o');
        faixa(242, 246, 'o');
        um({181}, 'u');
        faixa(249, 251, 'u');
        um({165, 253, 255}, 'y');
        um({178}, '2');
        um({179}, '3');
        um({338}, 'R');
        um({339, 352}, 'S');
        um({381}, 'Z');
        um({382}, 'z');
        um({402}, 'f');
        return t;
    }();
    return tabela;
}

} // namespace

QString removeAcentos(const QString& texto)
{
    const auto& tabela = tabelaAcentos();
    QString r = texto;
    for (QChar& c : r) {
        const auto it = tabela.constFind(c.unicode());
        // Characters without an entry stay unchanged; "ação" gives "acao".
        if (it != tabela.constEnd())
            c = *it;
    }
    return r;
}

} // namespace kavro::core
