/*
 * Turns a document's data into lists of texts placed by line and column for the plants'
 * certificate and guide forms, and sends such a list to the dot matrix printer. Each block
 * function reads the record and the options, fills a local Bloco through the small formatting
 * helpers and moves the finished list out; it prints nothing and keeps no state between calls.
 * imprimeTextos is the separate step that writes a list. The order of a list matters, because with
 * some options texts share a line and the later one wins where they meet.
 */
#include "printing/TotaisCertificado.h"

#include "core/U_KAVRO_Texto.h"
#include "core/U_Utilitarios_Texto.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/format/DisplayFormat.h"

namespace kavro::printing {

namespace {

using dotmatrix::comp17;
using dotmatrix::normal;

const QString kDiversos = QStringLiteral("DIVERSOS");
const QString kLumeta = QStringLiteral("LUMETA");

// The texts of one block, columns counted from the layout's left column.
class Bloco {
public:
    // Added to each column passed to comp and norm: with col 2, a text given at column 24 is
    // stored at 26. Lines are stored as they come.
    explicit Bloco(int col) : col_(col) {}
    void comp(int linha, int coluna, const QString& texto) { textos_.push_back({linha, col_ + coluna, texto, comp17}); }
    void norm(int linha, int coluna, const QString& texto) { textos_.push_back({linha, col_ + coluna, texto, normal}); }
    // Callable only on an rvalue, hence the std::move(b) that ends the block functions: it gives
    // the list away, so it has to be the last use of the block.
    TextosTotais textos() && { return std::move(textos_); }

private:
    int col_;
    TextosTotais textos_;
};

// Three decimals with thousands grouping, passed to alinhaDireita with a width of 15; quantidade
// below uses two decimals and a width of 10.
QString peso(double v) { return core::alinhaDireita(format::formatFloat(QStringLiteral(",0.000"), v), 15); }
QString quantidade(double v) { return core::alinhaDireita(format::formatFloat(QStringLiteral(",0.00"), v), 10); }
QString vias(double v) { return format::formatFloat(QStringLiteral("00"), v); }
QString cidadeData(const QString& cidade) { return core::alinhaDireita(cidade, 24) + QStringLiteral(","); }
QString rodoviario(const DadosTotaisCertificado& d) { return QStringLiteral("Rodoviário - ") + d.meioTransporte; }
QString origem(const DadosTotaisCertificado& d)
{
    // No blank before the hyphen: "123" and "456" give "123- S.I.F 456". The fixed part prints
    // even when both are empty.
    return d.estabelecimentoOrigem + QStringLiteral("- S.I.F ") + d.sif;
}

// Day "DD", the month's name and the year ("YYYY", or "YY" when `anoCurto`), in the normal style.
void data(Bloco& b, int linha, int colDia, int colMes, int colAno, const QDate& dia, bool anoCurto = false)
{
    // Zero padded to two digits: day 5 gives "05". An invalid QDate has 0 for each part, so it
    // prints "00" here and passes month 0 to nomeMes.
    b.norm(linha, colDia, QStringLiteral("%1").arg(dia.day(), 2, 10, QChar(u'0')));
    b.norm(linha, colMes, core::nomeMes(dia.month()));
    // The short form pads after taking the last two digits, so 2007 gives "07" and not "7".
    b.norm(linha, colAno, anoCurto ? QStringLiteral("%1").arg(dia.year() % 100, 2, 10, QChar(u'0'))
                                   : QStringLiteral("%1").arg(dia.year(), 4, 10, QChar(u'0')));
}

} // namespace

TextosTotais totaisCertificadoSanitario(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col)
{
    const bool c = o.metodoC;
    const bool i = o.imprimeDados;
    Bloco b(col);
    b.comp(23, c ? 24 : 32, d.notas);
    b.comp(23, c ? 44 : 60, d.serie);
    b.comp(23, c ? 66 : 76, peso(d.totalPeso));
    b.comp(23, c ? 87 : 97, quantidade(d.totalQuantidade));
    b.comp(23, c ? 103 : 113, d.graus);
    if (c) {
        b.comp(26, 31, d.pontoEmbarque);
        b.comp(26, 95, d.remetente);
        b.comp(28, 97, d.embarcador);
    }
    if (i) {
        b.comp(26, 37, d.cidadeNfe);
        b.comp(26, 103, d.nomeEmpresaNfe);
    }
    b.comp(27, c ? 25 : 33, kLumeta);
    if (o.imprimeDiversos)
        b.comp(27, c ? 89 : 103, kDiversos);
    else if (c)
        b.comp(27, 99, d.consignatarioIni);
    else
        b.comp(26, 95, d.consignatarioIni);
    if (i) {
        b.comp(28, 47, QStringLiteral("S.I.F. 5904"));
        b.comp(28, 103, d.nomeEmpresaNfe);
    }
    if (!i)
        b.comp(29, c ? 28 : 35, d.meioTransporte);
    else
        b.comp(29, 39, rodoviario(d));
    if (o.imprimeDiversos)
        b.comp(29, 96, kDiversos);
    else
        b.comp(29, c ? 92 : 96, d.destino);
    b.comp(30, c ? 38 : 47, d.horaLacre);
    b.comp(30, c ? 89 : 100, d.numeroLacre);
    b.comp(31, c ? 79 : 87, vias(d.vias));
    if (c)
        data(b, 34, 87, 97, 122, d.hoje);
    else
        data(b, 34, 94, 106, 135, d.hoje);
    return std::move(b).textos();
}

// o.metodoC is not read here, so one set of positions serves both methods. The texts are not
// appended strictly by line, and imprimeTextos keeps their order.
TextosTotais totaisBrezanti(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col)
{
    const bool i = o.imprimeDados;
    Bloco b(col);
    b.comp(38, 25, d.notas);
    b.comp(38, 83, d.serie);
    b.comp(38, 135, d.graus);
    b.comp(41, 34, d.pontoEmbarque);
    b.comp(41, 101, d.remetente);
    b.comp(43, 100, d.embarcador);
    if (!i)
        b.comp(43, 41, origem(d));
    b.comp(42, 103, o.imprimeDiversos ? kDiversos : d.consignatarioIni);
    if (i) {
        b.comp(43, 41, QStringLiteral("S.I.F. 6158"));
        b.comp(43, 41, d.nomeEmpresaNfe);
    }
    b.comp(44, 33, i ? rodoviario(d) : d.meioTransporte);
    b.comp(44, 98, o.imprimeDiversos ? kDiversos : d.destino);
    b.comp(45, 48, d.horaLacre);
    b.comp(46, 30, d.numeroLacre);
    b.comp(47, 99, vias(d.vias));
    b.norm(51, 68, cidadeData(d.cidade));
    data(b, 51, 114, 125, 151, d.hoje);
    return std::move(b).textos();
}

TextosTotais totaisGuiaTransitoLumeta(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col)
{
    const bool c = o.metodoC;
    const bool i = o.imprimeDados;
    Bloco b(col);
    b.comp(23, c ? 25 : 32, d.notas);
    b.comp(23, c ? 55 : 60, d.serie);
    b.comp(23, c ? 71 : 76, peso(d.totalPeso));
    b.comp(23, c ? 92 : 97, quantidade(d.totalQuantidade));
    b.comp(23, c ? 107 : 113, d.graus);
    if (c) {
        b.comp(24, 31, d.pontoEmbarque);
        b.comp(24, 95, d.remetente);
        b.comp(26, 97, d.embarcador);
        b.comp(26, 41, origem(d));
    }
    if (i) {
        b.comp(26, 37, d.cidadeNfe);
        b.comp(26, 103, d.nomeEmpresaNfe);
    }
    b.comp(c ? 25 : 27, c ? 28 : 33, kLumeta);
    b.comp(c ? 25 : 27, c ? 98 : 103, o.imprimeDiversos ? kDiversos : d.consignatarioIni);
    if (i) {
        b.comp(28, 47, QStringLiteral("S.I.F. 5904"));
        b.comp(28, 103, d.nomeEmpresaNfe);
    }
    if (!i)
        b.comp(c ? 27 : 28, c ? 30 : 35, d.meioTransporte);
    else
        b.comp(29, 39, rodoviario(d));
    if (o.imprimeDiversos)
        b.comp(27, 92, kDiversos);
    else
        b.comp(c ? 27 : 29, c ? 92 : 96, d.destino);
    b.comp(c ? 28 : 30, c ? 40 : 47, d.horaLacre);
    b.comp(c ? 28 : 30, c ? 96 : 100, d.numeroLacre);
    b.comp(c ? 29 : 31, c ? 80 : 87, vias(d.vias));
    if (c) {
        b.norm(32, 25, cidadeData(d.cidade));
        data(b, 32, 77, 95, 126, d.hoje);
    } else {
        data(b, 34, 94, 106, 135, d.hoje);
    }
    return std::move(b).textos();
}

TextosTotais totaisGuiaTransitoLumetaVintoreja(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col)
{
    const bool c = o.metodoC;
    const bool i = o.imprimeDados;
    Bloco b(col);
    b.comp(24, 25, d.notas);
    // the series and the weight at their own places with either billing method
    b.comp(24, 55, d.serie);
    b.comp(24, 71, peso(d.totalPeso));
    b.comp(24, 92, quantidade(d.totalQuantidade));
    b.comp(24, 107, d.graus);
    if (c) {
        b.comp(26, 26, d.pontoEmbarque);
        b.comp(26, 87, d.remetente);
        b.comp(28, 87, d.embarcador);
        b.comp(28, 27, origem(d));
    }
    if (i)
        b.comp(28, 37, d.cidadeNfe);
    b.comp(27, 26, kLumeta);
    if (o.imprimeDiversos)
        b.comp(27, 90, kDiversos);
    else
        b.comp(27, 87, d.consignatarioIni);
    if (i)
        b.comp(28, 103, d.nomeEmpresaNfe);
    b.comp(29, 26, i ? rodoviario(d) : d.meioTransporte);
    b.comp(29, 87, o.imprimeDiversos ? kDiversos : d.destino);
    b.comp(30, c ? 30 : 50, d.horaLacre);
    b.comp(30, 87, d.numeroLacre);
    b.comp(31, c ? 56 : 60, vias(d.vias));
    if (c) {
        b.norm(34, 23, cidadeData(d.cidade));
        // The last argument asks for the two digit year, so 2031 prints as "31" at column 117; the
        // branch below prints four digits.
        data(b, 34, 70, 93, 117, d.hoje, true);
    } else {
        data(b, 34, 75, 95, 120, d.hoje);
    }
    return std::move(b).textos();
}

TextosTotais totaisGuiaTransitoCaldevo(const DadosTotaisCertificado& d, const OpcoesTotais& o, int col)
{
    const bool i = o.imprimeDados;
    Bloco b(col);
    b.comp(24, 25, d.notas);
    b.comp(24, 55, d.serie);
    b.comp(24, 71, peso(d.totalPeso));
    b.comp(24, 89, quantidade(d.totalQuantidade));
    b.comp(24, 107, d.graus);
    b.comp(27, 28, d.pontoEmbarque);
    b.comp(27, 88, d.remetente);
    b.comp(29, 90, d.embarcador);
    // The establishment typed on the form wins; one that is empty or only blanks falls back to the
    // composed origem. The trim serves the test alone, and the typed text prints as given.
    b.comp(29, 36, d.estabelecimentoInformado.trimmed().isEmpty() ? origem(d) : d.estabelecimentoInformado);
    if (i) {
        b.comp(29, 37, d.cidadeNfe);
        b.comp(29, 103, d.nomeEmpresaNfe);
    }
    b.comp(28, 26, QStringLiteral("CALDEVO - S.I.F.: 7341"));
    b.comp(28, 90, o.imprimeDiversos ? kDiversos : d.consignatarioIni);
    if (i) {
        b.comp(29, 47, QStringLiteral("S.I.F. 7341"));
        b.comp(29, 103, d.nomeEmpresaNfe);
    }
    if (i)
        b.comp(30, 39, rodoviario(d));
    else
        b.comp(30, 27, d.meioTransporte);
    b.comp(30, 87, o.imprimeDiversos ? kDiversos : d.destino);
    b.comp(31, 38, d.horaLacre);
    b.comp(31, 89, d.numeroLacre);
    b.comp(32, 78, vias(d.vias));
    b.norm(35, 28, cidadeData(d.cidade));
    // Takes emissao where the other blocks take hoje, so printing the same invoice on a later day
    // gives the same date.
    data(b, 35, 73, 96, 121, d.emissao);
    return std::move(b).textos();
}

void imprimeTextos(dotmatrix::DotMatrixPrinter& impressora, const TextosTotais& textos)
{
    for (const TextoTotais& t : textos)
        impressora.ImpF(t.linha, t.coluna, t.texto, t.estilo);
}

QString removeChar(const QString& linha)
{
    // the length without what a trim removes on either side: blanks and control characters
    qsizetype inicio = 0;
    // The two scans narrow [inicio, fim) to the part inside the outer blanks and control
    // characters. A line made only of those ends with inicio equal to fim and comes back
    // unchanged.
    qsizetype fim = linha.size();
    while (inicio < fim && linha.at(inicio).unicode() <= u' ')
        ++inicio;
    while (fim > inicio && linha.at(fim - 1).unicode() <= u' ')
        --fim;
    QString resultado = linha;
    // Counts from the start of the whole line, not from inicio: "\r\nab" has inicio 2 and fim 4,
    // so its first two characters are looked at and the result is two blanks and "ab".
    for (qsizetype k = 0; k < fim - inicio; ++k)
        if (resultado.at(k) == u'\r' || resultado.at(k) == u'\n')
            resultado[k] = u' ';
    return resultado;
}

} // namespace kavro::printing
