/*
 * Builds new strings from the given text and keeps no state between calls. Line joining runs
 * through two private steps: one cuts the text into lines, the other trims each of them and then
 * the joined result. Splitting by delimiters does its own line-break removal, and its
 * list-returning form delegates to the one that fills a caller's list.
 */
#include "core/U_KAVRO_Texto.h"

namespace kavro::core {

namespace {

// Blanks and control characters at both ends.
QString apara(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= ' ')
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= ' ')
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// Lines as a string list reads them: CR LF, CR or LF end a line; a final line break adds no line.
QStringList linhas(const QString& texto)
{
    QStringList r;
    QString atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            r << atual;
            atual.clear();
            // The LF of a CR LF pair is skipped here; otherwise it would add an empty line.
            if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            atual += c;
        }
    }
    if (!atual.isEmpty())
        r << atual;
    return r;
}

} // namespace

QString substituiTexto(const QString& texto, const QString& procurado, const QString& substituto)
{
    // QString::replace matches an empty pattern between characters and would insert substituto
    // there.
    if (procurado.isEmpty())
        return texto;
    QString r = texto;
    r.replace(procurado, substituto);
    return r;
}

QString juntaLinhas(const QString& texto)
{
    QString r;
    // An empty line still adds its blank, so "a", "" and "b" give "a  b" with two blanks.
    for (const QString& linha : linhas(texto))
        r += apara(linha) + QLatin1Char(' ');
    return apara(r);
}

void divideTexto(const QString& texto, const QString& delimitadores, QStringList& partes)
{
    partes.clear();
    QString t = texto;
    t.remove(QStringLiteral("\r\n"));
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    if (t.isEmpty())
        return;
    QString atual;
    for (const QChar c : t) {
        // Each character of delimitadores separates by itself; with ";" the text "a;;b;" gives
        // "a", "", "b", "".
        if (delimitadores.contains(c)) {
            partes << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    partes << atual;
}

QStringList divideTexto(const QString& texto, const QString& delimitadores)
{
    QStringList partes;
    divideTexto(texto, delimitadores, partes);
    return partes;
}

QString nomeMes(int mes)
{
    static const char* const nomes[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                                        "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(nomes[mes - 1]) : QString();
}

QVariant iif(const QVariant& condicao, const QVariant& seVerdadeiro, const QVariant& seFalso)
{
    // Both values are already evaluated by the caller, unlike with the ?: operator.
    return condicao.toBool() ? seVerdadeiro : seFalso;
}

QString nomeArquivoValido(const QString& nome)
{
    static const QString proibidos = QStringLiteral("\"*/:<>?\\|");
    QString r = nome;
    for (QChar& c : r)
        if (proibidos.contains(c))
            c = QLatin1Char('-');
    return r;
}

} // namespace kavro::core
