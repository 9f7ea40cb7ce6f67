/*
 * Turns public bar codes back into titles, so that a bank's rules can be run on known free fields.
 * One function filters the CSV rows; another cuts a row's code into bank, due factor, value and
 * free field, and passes the field to the slicer stored under the bank code. A slicer copies the
 * values a title must supply, skips the nosso-número check digit where the field carries one, and
 * answers whether the layout is usable. After a false answer the title may be partly filled, so
 * each row needs a fresh one.
 */
#include "AmostrasPublicas.h"

#include "platform/core/CheckDigits.h"
#include "banking/gbRegraBanco.h"

namespace kavro::banking::testes {

namespace {

std::map<QString, Decomposicao> montarDecomposicoes()
{
    std::map<QString, Decomposicao> d;
    d[QStringLiteral("001")] = [](const QString& f, TgbTitulo& t) {
        // The agreement is not read from the field. Its length matters: seven characters go with
        // the 17-digit number, six with the 11-digit number followed by agency and beneficiary
        // code.
        if (f.startsWith(QLatin1String("000000"))) {
            t.Cedente.SetCodigoConvenio(QStringLiteral("1234567"));
            t.SetNossoNumero(f.mid(6, 17));
        } else {
            t.Cedente.SetCodigoConvenio(QStringLiteral("123456"));
            t.SetNossoNumero(f.left(11));
            t.Cedente.ContaBancaria.SetCodigoAgencia(f.mid(11, 4));
            t.Cedente.SetCodigoCedente(f.mid(15, 8));
        }
        t.SetCarteira(f.mid(23, 2));
        return true;
    };
    d[QStringLiteral("004")] = [](const QString& f, TgbTitulo& t) {
        t.Cedente.ContaBancaria.SetCodigoAgencia(f.left(4));
        t.Cedente.ContaBancaria.SetNumeroConta(f.mid(4, 7));
        t.Cedente.ContaBancaria.SetDigitoConta(f.mid(11, 1));
        // Position 19, between number and carteira, is the number's check digit and is left for
        // the rules to compute.
        t.SetNossoNumero(f.mid(12, 7));
        t.SetCarteira(f.mid(20, 2));
        return f.endsWith(QLatin1String("000"));
    };
    d[QStringLiteral("021")] = [](const QString& f, TgbTitulo& t) {
        t.SetNossoNumero(f.left(8));
        t.Cedente.ContaBancaria.SetNumeroConta(f.mid(8, 10));
        t.Cedente.ContaBancaria.SetDigitoConta(f.mid(18, 1));
        return f.mid(19, 4) == QLatin1String("4021");
    };
    d[QStringLiteral("033")] = [](const QString& f, TgbTitulo& t) {
        t.Cedente.SetCodigoCedente(f.mid(1, 7));
        t.SetNossoNumero(f.mid(8, 12));
        t.SetCarteira(f.mid(22, 3));
        return f.startsWith(QLatin1Char('9')) && f.at(21) == QLatin1Char('0');
    };
    d[QStringLiteral("104")] = [](const QString& f, TgbTitulo& t) {
        t.Cedente.SetCodigoCedente(f.left(6));
        t.Cedente.SetDigitoCodigoCedente(f.mid(6, 1));
        // Undoes the spread of the 17 digits: in 6543219345167829012345678 the pieces 1, 2, 345,
        // 678 and 901234567 join to 12345678901234567.
        t.SetNossoNumero(f.mid(10, 1) + f.mid(14, 1) + f.mid(7, 3) + f.mid(11, 3) + f.mid(15, 9));
        // The rules make the layout whose number starts with its modality (1 or 2) and the issuer 4;
        // older layouts of the bank put other digits there.
        return (t.NossoNumero().at(0) == QLatin1Char('1') || t.NossoNumero().at(0) == QLatin1Char('2'))
            && t.NossoNumero().at(1) == QLatin1Char('4');
    };
    d[QStringLiteral("237")] = [](const QString& f, TgbTitulo& t) {
        t.Cedente.ContaBancaria.SetCodigoAgencia(f.left(4));
        t.SetCarteira(f.mid(4, 2));
        t.SetNossoNumero(f.mid(6, 11));
        t.Cedente.ContaBancaria.SetNumeroConta(f.mid(17, 7));
        return f.endsWith(QLatin1Char('0'));
    };
    d[QStringLiteral("341")] = [](const QString& f, TgbTitulo& t) {
        t.SetCarteira(f.left(3));
        // The number's check digit at position 11 is skipped.
        t.SetNossoNumero(f.mid(3, 8));
        t.Cedente.ContaBancaria.SetCodigoAgencia(f.mid(12, 4));
        t.Cedente.ContaBancaria.SetNumeroConta(f.mid(16, 5));
        // Samples with made-up accounts carry an account digit that is not the account's own.
        return f.endsWith(QLatin1String("000")) && f.mid(21, 1) == Modulo10(f.mid(12, 9));
    };
    d[QStringLiteral("399")] = [](const QString& f, TgbTitulo& t) {
        if (f.endsWith(QLatin1String("001"))) {
            t.SetNossoNumero(f.left(10));
            t.Cedente.ContaBancaria.SetCodigoAgencia(f.mid(11, 4));
            t.Cedente.ContaBancaria.SetNumeroConta(f.mid(15, 5));
            t.Cedente.ContaBancaria.SetDigitoConta(f.mid(20, 2));
        } else {
            t.CobrancaRegistrada = 0;
            t.Cedente.SetCodigoCedente(f.left(7));
            // The rule drops the last three characters of an unregistered number, so three zeros
            // are added for it to drop.
            t.SetNossoNumero(f.mid(7, 13) + QStringLiteral("000"));
            t.SetDataJuliana(f.mid(20, 4));
        }
        return f.endsWith(QLatin1String("001")) || f.endsWith(QLatin1Char('2'));
    };
    d[QStringLiteral("422")] = [](const QString& f, TgbTitulo& t) {
        t.Cedente.ContaBancaria.SetCodigoAgencia(f.mid(1, 5));
        t.Cedente.ContaBancaria.SetNumeroConta(f.mid(6, 8));
        t.Cedente.SetDigitoCodigoCedente(f.mid(14, 1));
        t.SetNossoNumero(f.mid(15, 8));
        return f.startsWith(QLatin1Char('7')) && f.endsWith(QLatin1Char('2'));
    };
    d[QStringLiteral("707")] = [](const QString& f, TgbTitulo& t) {
        t.Cedente.ContaBancaria.SetCodigoAgencia(f.left(4));
        t.SetCarteira(f.mid(4, 3));
        t.Cedente.SetCodigoConvenio(f.mid(7, 7));
        t.SetNossoNumero(f.mid(14, 10));
        return true;
    };
    d[QStringLiteral("745")] = [](const QString& f, TgbTitulo& t) {
        t.SetCarteira(f.mid(1, 3));
        t.Cedente.SetCodigoConvenio(f.mid(4, 9));
        t.SetNossoNumero(f.mid(13, 11));
        return f.startsWith(QLatin1Char('3'));
    };
    d[QStringLiteral("748")] = [](const QString& f, TgbTitulo& t) {
        // A first digit other than 1 counts as unregistered.
        t.CobrancaRegistrada = f.startsWith(QLatin1Char('1')) ? 1 : 0;
        t.SetCarteira(f.mid(1, 1));
        t.SetNossoNumero(f.mid(2, 8));
        t.Cedente.ContaBancaria.SetCodigoAgencia(f.mid(11, 4));
        t.Cedente.ContaBancaria.SetPostoAgencia(f.mid(15, 2));
        t.Cedente.SetCodigoCedente(f.mid(17, 5));
        return f.mid(22, 2) == QLatin1String("10");
    };
    d[QStringLiteral("756")] = [](const QString& f, TgbTitulo& t) {
        t.SetCarteira(f.mid(5, 2));
        t.Cedente.ContaBancaria.SetCodigoAgencia(f.mid(1, 4));
        t.Cedente.SetCodigoCedente(f.mid(7, 6));
        t.Cedente.SetDigitoCodigoCedente(f.mid(13, 1));
        t.SetNossoNumero(f.mid(14, 7));
        t.SetParcela(f.mid(22, 3));
        // The first digit repeats the last digit of the carteira.
        return f.at(0) == f.at(6);
    };
    return d;
}

} // namespace

std::vector<std::map<QString, QString>> amostrasCobranca()
{
    std::vector<std::map<QString, QString>> r;
    const QString pasta = pastaFixtures();
    if (pasta.isEmpty())
        return r;
    // The rows are taken by non-const reference because operator[] may insert: a row without a
    // kind or valid column reads as empty and is dropped.
    for (auto& linha : lerCsv(pasta + QStringLiteral("/vectors/barcodes.csv"))) {
        if (linha[QStringLiteral("kind")] == QLatin1String("cobranca") && linha[QStringLiteral("valid")] == QLatin1String("yes")
            && RegraBancoRegistrada(linha[QStringLiteral("barcode")].left(3)))
            r.push_back(std::move(linha));
    }
    return r;
}

const std::map<QString, Decomposicao>& decomposicoes()
{
    // Built on the first call and kept until the program ends, so the returned reference and its
    // iterators stay valid.
    static const std::map<QString, Decomposicao> d = montarDecomposicoes();
    return d;
}

bool tituloDaAmostra(const std::map<QString, QString>& linha, TgbTitulo& t)
{
    // The sample file's notes flag this source's codes as made up: its check digits follow no bank rule.
    static const QString amostraComDigitosInventados = QStringLiteral("BancoSantanderCarteira1012Tests.cs");
    // at() throws std::out_of_range if the row has no such column.
    const QString codigo = linha.at(QStringLiteral("barcode"));
    const QString banco = codigo.left(3);
    const auto it = decomposicoes().find(banco);
    if (it == decomposicoes().end())
        return false;
    t.Cedente.ContaBancaria.Banco.SetCodigo(banco);
    // The free field starts after 19 digits: bank 3, currency 1, check digit 1, due factor 4 and
    // value 10. The slicer runs before the source is looked at, so a sample with made-up digits
    // fills the title too.
    if (!it->second(codigo.mid(19), t) || linha.at(QStringLiteral("source_path")).endsWith(amostraComDigitosInventados))
        return false;
    // The factor counts days from 7 October 1997: 1000 gives 3 July 2000.
    t.DataVencimento = QDate(1997, 10, 7).addDays(codigo.mid(5, 4).toInt());
    // Ten digits of cents can exceed a 32-bit integer, hence toLongLong; 0000012345 is 123.45.
    t.ValorDocumento = Currency::fromCents(codigo.mid(9, 10).toLongLong());
    return true;
}

} // namespace kavro::banking::testes
