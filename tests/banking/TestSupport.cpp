/*
 * Builds a fully filled title and supplies the checks and file readers that the slip tests share.
 * The two validators recompute check digits from the digits alone and call no engine code, so an
 * engine error can't hide behind the same error here. The CSV reader splits its header and its
 * rows with one quote-aware splitter, then pairs them by position. Failures come back as plain
 * values (false, an empty string, an empty list or a marker text), which leaves the assertion to
 * the calling test.
 */
#include "TestSupport.h"

#include "platform/core/Exceptions.h"

#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <map>

namespace kavro::banking::testes {

// Only kavro::Error and types derived from it are turned into text; any other exception passes
// through to the test.
QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const kavro::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

void preencherTitulo(TgbTitulo& t, const QString& banco)
{
    // A reference, so the setters below write into the title itself, not into a copy.
    TgbContaBancaria& c = t.Cedente.ContaBancaria;
    c.Banco.SetCodigo(banco);
    c.SetCodigoAgencia(QStringLiteral("1234"));
    c.SetDigitoAgencia(QStringLiteral("5"));
    c.SetPostoAgencia(QStringLiteral("07"));
    c.SetNumeroConta(QStringLiteral("56789"));
    c.SetDigitoConta(QStringLiteral("0"));
    c.SetCodigoAgenciaCorrespondente(QStringLiteral("77"));
    c.SetTipoConta(QStringLiteral("03"));
    c.SetTipoContrato(QStringLiteral("12"));
    c.SetNumeroContrato(QStringLiteral("3456789"));
    c.SetDigitoContrato(QStringLiteral("1"));
    c.SetUsoBanco(QStringLiteral(" CIP "));
    c.ImprimirDigitoBoleto = 1;
    t.Cedente.SetCodigoCedente(QStringLiteral("7654321"));
    t.Cedente.SetDigitoCodigoCedente(QStringLiteral("9"));
    t.Cedente.SetCodigoConvenio(QStringLiteral("1234567"));
    t.Cedente.SetCodigoEmpresaBanco(QStringLiteral("87654321"));
    t.SetCarteira(QStringLiteral("09"));
    t.SetNossoNumero(QStringLiteral("1234567"));
    t.EspecieDocumento = edDuplicataMercantil;
    t.DataVencimento = QDate(2025, 3, 10);
    t.ValorDocumento = Currency::fromCents(15000);
    t.SetParcela(QStringLiteral("001"));
    // Goes with DataVencimento: 10 March is day 69 of 2025 (31 + 28 + 10), written 069 and
    // followed by the year's last digit, 5. Change both together.
    t.SetDataJuliana(QStringLiteral("0695"));
    t.CobrancaRegistrada = 1;
}

bool codigoBarraValido(const QString& codigo)
{
    if (codigo.size() != 44 || codigo.at(3) != QLatin1Char('9'))
        return false;
    int soma = 0;
    int peso = 2;
    for (int pos = 44; pos >= 1; --pos) {
        // Skipping the check digit leaves the weight where it was: position 6 weighs 8 and
        // position 4 weighs 9.
        if (pos == 5)
            continue;
        const QChar c = codigo.at(pos - 1);
        if (!c.isDigit())
            return false;
        soma += c.digitValue() * peso;
        // Position 44 weighs 2, position 37 weighs 9, and position 36 starts again at 2.
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // The result lies between 1 and 9. A remainder of 4 gives 7, while 0, 1 and 10 give 1.
    const int esperado = (r == 0 || r == 1 || r == 10) ? 1 : 11 - r;
    return codigo.at(4).digitValue() == esperado;
}

bool linhaDigitavelValida(const QString& linha)
{
    QString d;
    for (QChar c : linha) {
        if (c.isDigit())
            d += c;
        else if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    }
    // Digits from index 32 on count towards this length only; the loop below stops at index 31.
    if (d.size() != 47)
        return false;
    // Fields of 9, 10 and 10 digits, each followed by its digit; weights alternate 2 and 1 so that the
    // last digit of the field weighs 2.
    const int inicios[] = {0, 10, 21};
    const int tamanhos[] = {9, 10, 10};
    for (int f = 0; f < 3; ++f) {
        int soma = 0;
        for (int i = 0; i < tamanhos[f]; ++i) {
            const int peso = (tamanhos[f] - i) % 2 == 1 ? 2 : 1;
            const int p = d.at(inicios[f] + i).digitValue() * peso;
            // Adds the digits of a two-digit product: 7 * 2 = 14 counts as 5, which is 14 - 9.
            soma += p > 9 ? p - 9 : p;
        }
        // The outer modulo turns 10 into 0 when the sum is a multiple of ten; a sum of 23 gives 7.
        const int esperado = (10 - soma % 10) % 10;
        if (d.at(inicios[f] + tamanhos[f]).digitValue() != esperado)
            return false;
    }
    return true;
}

QString pastaFixtures()
{
    const QString pasta = kavro::test::fixturesDir();
    return QDir(pasta).exists() ? pasta : QString();
}

namespace {

// Walks the line once, with aspas telling whether a comma separates fields or is text. For
// example, a,"b,c" gives the two fields a and b,c.
QStringList camposCsv(const QString& linha)
{
    QStringList campos;
    QString atual;
    bool aspas = false;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar c = linha.at(i);
        if (aspas) {
            if (c == QLatin1Char('"') && i + 1 < linha.size() && linha.at(i + 1) == QLatin1Char('"')) {
                atual += c;
                // Steps over the second quote of a doubled pair, which would otherwise close the
                // field.
                ++i;
            } else if (c == QLatin1Char('"')) {
                aspas = false;
            } else {
                atual += c;
            }
        } else if (c == QLatin1Char('"')) {
            aspas = true;
        } else if (c == QLatin1Char(',')) {
            campos << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last field has no comma after it, so it is added here; a line ending in a comma gets an
    // empty last field.
    campos << atual;
    return campos;
}

} // namespace

std::vector<std::map<QString, QString>> lerCsv(const QString& caminho)
{
    std::vector<std::map<QString, QString>> linhas;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return linhas;
    QTextStream in(&arquivo);
    const QStringList cabecalho = camposCsv(in.readLine());
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        if (linha.trimmed().isEmpty())
            continue;
        const QStringList campos = camposCsv(linha);
        std::map<QString, QString> registro;
        // The header decides the columns: a short row gets empty strings for the missing ones,
        // extra fields are dropped, and a repeated column name keeps its last value.
        for (qsizetype i = 0; i < cabecalho.size(); ++i)
            registro[cabecalho.at(i)] = campos.value(i);
        linhas.push_back(std::move(registro));
    }
    return linhas;
}

} // namespace kavro::banking::testes
