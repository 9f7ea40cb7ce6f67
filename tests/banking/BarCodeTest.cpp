// Bar code, due-date factor, digitable line and bar-code picture.
#include "Fixtures.h"
#include "TestSupport.h"
#include "platform/core/CheckDigits.h"
#include "banking/ArquivoBanco.h"
#include "banking/Montagem.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Exceptions.h"

#include <QColor>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace kavro::banking {
namespace {

using testes::mensagemDe;

// A rule class whose free field is given by the test.
class RegraFixa : public TgbRegraBanco {
public:
    RegraFixa(QString codigo, QString campo) : codigo_(std::move(codigo)), campo_(std::move(campo)) {}
    QString Codigo() const override { return codigo_; }
    QString GetNomeBanco() const override { return QStringLiteral("Teste"); }
    QString CalcularDigitoNossoNumero(const TgbTitulo&) const override { return QStringLiteral("0"); }
    // Hands over the text given at construction without looking at the title or checking it, so a
    // test can feed the assembly 24 characters or a letter and see them refused there.
    QString GetCampoLivreCodigoBarra(const TgbTitulo&) const override { return campo_; }

private:
    QString codigo_;
    QString campo_;
};

FabricaRegraBanco fixa(const QString& codigo, const QString& campo)
{
    // The strings are captured by value because the factory is called after this function has
    // returned, when the references may be dead. Each call makes a new rule object.
    return [=] { return std::make_unique<RegraFixa>(codigo, campo); };
}

// Sets bank, due date and amount and leaves the rest of the title as built, which is enough when
// the free field comes from RegraFixa. The pointer returned is the address of the argument and
// carries no ownership.
TgbTitulo* tituloPadrao(TgbTitulo& t, const QString& banco)
{
    t.Cedente.ContaBancaria.Banco.SetCodigo(banco);
    t.DataVencimento = QDate(2025, 3, 10);
    t.ValorDocumento = Currency::fromCents(15000);
    return &t;
}

// The factor counts days and is compared as text without padding: 10 March 2025 is 16 days after
// 22 February 2025, hence 1016. Negative and five-digit factors are plain results here; it is
// CodigoBarra that refuses them.
TEST(FatorVencimento, RestartsAtOneThousandOn20250222)
{
    const std::pair<QDate, const char*> casos[] = {
        {QDate(2025, 2, 21), "9999"}, {QDate(2025, 2, 22), "1000"}, {QDate(2025, 3, 10), "1016"},
        {QDate(2000, 7, 3), "1000"},  {QDate(1997, 10, 7), "0"},    {QDate(1997, 10, 6), "-1"},
        {QDate(2049, 10, 13), "9999"}, {QDate(2049, 10, 14), "10000"},
        {QDate(), "-35710"}, // not set: counted from the day zero of the date-time values
    };
    for (const auto& [data, fator] : casos)
        EXPECT_EQ(FatorVencimento(data), QLatin1String(fator)) << data.toString(Qt::ISODate).toStdString();
}

TEST(CodigoBarra, WorkedExampleAndItsDigitableLine)
{
    // The rule has to be registered before CodigoBarra runs, because the title knows only its bank
    // code and the free field comes from the rule found for it.
    RegistroRegraBanco r(QStringLiteral("341"), fixa(QStringLiteral("341"), QStringLiteral("1091234567812345678900000")));
    TgbTitulo t;
    tituloPadrao(t, QStringLiteral("341"));
    const TgbCobCodBar codigo = t.CodigoBarra();
    // The code is 3419, general digit 4, factor 1016, amount 0000015000 and the free field.
    // Weighted 2 to 9 over and over from the right, the other 43 digits sum to 733; 733 leaves 7
    // when divided by 11, and 11 - 7 = 4.
    EXPECT_EQ(codigo.Codigo(), QStringLiteral("34194101600000150001091234567812345678900000"));
    // Field 1 is 3419 and free digits 1 to 5, fields 2 and 3 are ten free digits each, and each
    // field ends in a modulo 10 digit. For 341910912 the doubled and reduced digits sum to 37, so
    // 3 completes 40. Then come the general digit, the factor and the amount.
    EXPECT_EQ(codigo.LinhaDigitavel(), QStringLiteral("34191.09123 34567.812341 56789.000009 4 10160000015000"));
}

TEST(CodigoBarra, FieldsOfTheCode)
{
    const QString zeros(25, QLatin1Char('0'));
    RegistroRegraBanco r(QStringLiteral("341"), fixa(QStringLiteral("341"), zeros));
    const struct {
        QDate vencimento;
        const char* valor;
        const char* fator;
        const char* montante;
    } casos[] = {
        {QDate(2025, 3, 10), "150.00", "1016", "0000015000"},
        {QDate(2025, 2, 21), "150.005", "9999", "0000015001"}, // rounded to the cent
        {QDate(2025, 2, 22), "0", "1000", "0000000000"},
        {QDate(2049, 10, 13), "99999999.99", "9999", "9999999999"},
        {QDate(1997, 10, 7), "1", "0000", "0000000100"},
    };
    for (const auto& c : casos) {
        TgbTitulo t;
        tituloPadrao(t, QStringLiteral("341"));
        t.DataVencimento = c.vencimento;
        t.ValorDocumento = Currency::parse(QString::fromLatin1(c.valor));
        const QString codigo = t.CodigoBarra().Codigo();
        // A wrong length ends the test here, since the slices below rely on fixed places: 0 to 3
        // bank and currency, 4 general digit, 5 to 8 factor, 9 to 18 amount, 19 to 43 free field.
        ASSERT_EQ(codigo.size(), 44);
        EXPECT_EQ(codigo.left(4), QStringLiteral("3419"));
        EXPECT_EQ(codigo.mid(5, 4), QLatin1String(c.fator)) << c.valor;
        EXPECT_EQ(codigo.mid(9, 10), QLatin1String(c.montante)) << c.valor;
        EXPECT_EQ(codigo.mid(19), zeros);
        // The slices above skip place 4, so the general digit is covered by this check.
        EXPECT_TRUE(testes::codigoBarraValido(codigo)) << codigo.toStdString();
    }
    // 3419 1016 0000015000 and 25 zeros weigh a multiple of 11: the digit 0 is written as 1.
    TgbTitulo t;
    tituloPadrao(t, QStringLiteral("341"));
    // With weights 2 to 9 from the right the 43 digits sum to 188, which leaves 1 when divided by
    // 11. 11 - 1 = 10 does not fit in one digit, and 1 takes its place.
    EXPECT_EQ(t.CodigoBarra().Codigo().at(4), QLatin1Char('1'));
}

// Each case spoils one thing only, so its message can be tied to it: five have a good free field
// and a bad date or amount, two the reverse. The amount limit follows from its ten digits:
// 100000000.00 is 10000000000 cents, which needs eleven.
TEST(CodigoBarra, RefusesCodesNoBankCouldRead)
{
    const struct {
        QDate vencimento;
        const char* valor;
        const char* campo;
        const char* mensagem;
    } casos[] = {
        {QDate(), "10", "0000000000000000000000000",
         "O título não tem data de vencimento: o código de barras do banco 341 não pode ser gerado"},
        {QDate(1997, 10, 6), "10", "0000000000000000000000000",
         "O vencimento 06/10/1997 está fora do período que o código de barras do banco 341 comporta (fator -1)"},
        {QDate(2049, 10, 14), "10", "0000000000000000000000000",
         "O vencimento 14/10/2049 está fora do período que o código de barras do banco 341 comporta (fator 10000)"},
        {QDate(2025, 3, 10), "100000000.00", "0000000000000000000000000",
         "O valor do documento 100.000.000,00 não cabe no código de barras do banco 341 (de 0,00 a 99.999.999,99)"},
        {QDate(2025, 3, 10), "-0.01", "0000000000000000000000000",
         "O valor do documento -0,01 não cabe no código de barras do banco 341 (de 0,00 a 99.999.999,99)"},
        {QDate(2025, 3, 10), "10", "000000000000000000000000",
         "O campo livre do código de barras do banco 341 deve ter 25 dígitos, mas a regra do banco gerou "
         "\"000000000000000000000000\""},
        {QDate(2025, 3, 10), "10", "00000000000000000000000A0",
         "O campo livre do código de barras do banco 341 deve ter 25 dígitos, mas a regra do banco gerou "
         "\"00000000000000000000000A0\""},
    };
    for (const auto& c : casos) {
        // Registered anew on each pass, since the free field belongs to the case.
        RegistroRegraBanco r(QStringLiteral("341"), fixa(QStringLiteral("341"), QString::fromLatin1(c.campo)));
        TgbTitulo t;
        tituloPadrao(t, QStringLiteral("341"));
        t.DataVencimento = c.vencimento;
        t.ValorDocumento = Currency::parse(QString::fromLatin1(c.valor));
        // A marker value: the key is written by CodigoBarra as a side effect, and a refused code
        // must leave the earlier key alone.
        t.SetChaveASBACE(QStringLiteral("antes"));
        EXPECT_EQ(mensagemDe([&] { t.CodigoBarra(); }), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(t.ChaveASBACE(), QStringLiteral("antes"));
    }
}

// An unknown bank is reported under its fitted code, so an empty one appears as 000. Both
// operations need the rule first and therefore give the same message.
TEST(CodigoBarra, UnknownAndUnavailableBanks)
{
    const std::pair<const char*, const char*> casos[] = {
        {"229", "Os boletos para o banco 237 não estão disponíveis"}, // 229 is shown as 237 and finds nothing
        {"999", "Os boletos para o banco 999 não estão disponíveis"},
        {"", "Os boletos para o banco 000 não estão disponíveis"},
    };
    for (const auto& [banco, mensagem] : casos) {
        TgbTitulo t;
        tituloPadrao(t, QString::fromLatin1(banco));
        t.SetChaveASBACE(QStringLiteral("antes"));
        EXPECT_EQ(mensagemDe([&] { t.CodigoBarra(); }), QString::fromUtf8(mensagem)) << banco;
        EXPECT_EQ(mensagemDe([&] { t.CalcularDigitoNossoNumero(); }), QString::fromUtf8(mensagem)) << banco;
        EXPECT_EQ(t.ChaveASBACE(), QStringLiteral("antes"));
    }

    // Only Codigo is overridden, so every other operation gets the answer of the base class. The
    // bank is found, but it can do nothing.
    struct SemOperacoes : TgbRegraBanco {
        QString Codigo() const override { return QStringLiteral("998"); }
    };
    RegistroRegraBanco r(QStringLiteral("998"), [] { return std::make_unique<SemOperacoes>(); });
    TgbTitulo t;
    tituloPadrao(t, QStringLiteral("998"));
    // A bank that has a rule without this operation gets a message naming the operation, unlike
    // the one for a bank without a rule.
    EXPECT_EQ(mensagemDe([&] { t.CodigoBarra(); }),
              QStringLiteral("A geração de código de barras para títulos do banco 998 não está disponível"));
    EXPECT_EQ(mensagemDe([&] { t.DigitoNossoNumero(); }),
              QStringLiteral("O cálculo do dígito do nosso número para o banco 998 não está disponível"));
    QString a, n, c, e, u = QStringLiteral("padrão");
    // Formatting reports a missing operation by returning false instead of throwing, and the
    // caller's default in the last argument must survive it.
    EXPECT_FALSE(FormatarBoletoPeloBanco(t, a, n, c, e, u));
    EXPECT_EQ(u, QStringLiteral("padrão"));
}

TEST(CodigoBarra, ErrorsOfTheBankRulePassUnchanged)
{
    TgbTitulo t;
    testes::preencherTitulo(t, QStringLiteral("341"));
    // The letter makes the bank's own rule fail while it converts the number. The exception has to
    // arrive with its own type, not replaced by one of the messages about unavailable operations.
    t.SetNossoNumero(QStringLiteral("12A"));
    EXPECT_THROW(t.CodigoBarra(), ErroConversao);
    EXPECT_THROW(t.CalcularDigitoNossoNumero(), ErroConversao);
}

TEST(CodigoBarra, AsbaceKeyOnlyForBanestes)
{
    TgbTitulo t;
    testes::preencherTitulo(t, QStringLiteral("021"));
    const QString codigo = t.CodigoBarra().Codigo();
    // CodigoBarra leaves the key on the title. It equals the free field, the 25 digits from place
    // 19 on.
    EXPECT_EQ(t.ChaveASBACE(), codigo.mid(19));
    EXPECT_EQ(t.ChaveASBACE().size(), 25);

    // The same title is used again on purpose: without clearing, the key of bank 021 would stay on
    // a title that now belongs to 237.
    t.Cedente.ContaBancaria.Banco.SetCodigo(QStringLiteral("237"));
    t.CodigoBarra();
    EXPECT_TRUE(t.ChaveASBACE().isEmpty());
}

// The bank code as typed: fewer digits, blanks around them, fitted to three before the rule is found.
TEST(CodigoBarra, BankCodeFittedToThreeDigits)
{
    TgbTitulo referencia;
    testes::preencherTitulo(referencia, QStringLiteral("001"));
    const QString codigo = referencia.CodigoBarra().Codigo();
    for (const char* banco : {"1", "01", " 001", "001 "}) {
        TgbTitulo t;
        // The title is filled for 001 first and only the bank code is then replaced, so a
        // difference from the reference can come from nothing but the fitting of that code.
        testes::preencherTitulo(t, QStringLiteral("001"));
        t.Cedente.ContaBancaria.Banco.SetCodigo(QString::fromLatin1(banco));
        EXPECT_EQ(t.CodigoBarra().Codigo(), codigo) << banco;
    }
}

// A value of digits is fitted by the assembly (and a record's 9(n) field) itself; whatever it is, the
// result is the fitter's, a byte that is no digit (of any class, at any place of values up to 17
// bytes) sending it there.
TEST(Montagem, ZerosFitsAsTheFitterDoes)
{
    const std::string digitos = "12345678901234567";
    // '/' and ':' are the neighbours of '0' and '9' in ASCII, the limits a range test gets wrong
    // most easily. 0xB9 and 0xBA are '9' and ':' with the high bit set, which a test that masks or
    // treats bytes as signed could let through.
    const char naoDigitos[] = {'/', ':', ' ', '\0', 'A', '\x80', '\xB9', '\xBA', '\xC3', '\xFF'};
    std::vector<std::string> valores;
    // Each length from 0 to 17 gives the plain digits and one value for every place and every
    // non-digit, 1 + 10n values for length n. Code that handles several bytes at a time is thus
    // tried at each offset.
    for (std::size_t n = 0; n <= digitos.size(); ++n) {
        valores.push_back(digitos.substr(0, n));
        for (std::size_t i = 0; i < n; ++i)
            for (const char c : naoDigitos) {
                std::string v = digitos.substr(0, n);
                v[i] = c;
                valores.push_back(v);
            }
    }
    // The literal is split because a hex escape takes all hex digits that follow it: written in
    // one piece, \xA9 would swallow the 12.
    valores.push_back("\xC3\xA9" "12"); // é12
    for (const std::string& v : valores) {
        // An empty value finds no offending byte and so counts as digits only.
        const bool soDigitos = v.find_first_not_of("0123456789") == std::string::npos;
        EXPECT_EQ(soDigitosAscii(v), soDigitos) << v;
        // Widths below and above the value lengths exercise both cutting and padding; 20 exceeds
        // the longest value, so it pads every one.
        for (const int largura : {1, 4, 9, 20}) {
            Montagem feita;
            Montagem esperada;
            // The leading "ab" shows that the field is written after what is already held and does
            // not disturb it.
            feita.bruto("ab").zeros(v, largura);
            esperada.bruto("ab").campo(v, largura, false, '0');
            EXPECT_EQ(feita.texto(), esperada.texto()) << v << " " << largura;
            // a record's 9(n) field likewise
            Registro registro(largura + 2);
            // Columns count from 1 and include both ends: for width 4 the field takes columns 3 to
            // 6 of a record of 6, right after "ab", which makes the text comparable with the
            // assembly.
            registro.Literal(1, "ab").N(3, largura + 2, v);
            EXPECT_EQ(registro.texto(), esperada.texto()) << v << " " << largura;
        }
    }
}

// The line is written after what the assembly holds; a code that is no bar code leaves it as it was.
TEST(LinhaDigitavel, AppendedToTheAssembly)
{
    Montagem m;
    m.bruto("linha: ");
    TgbCobCodBar::DeUtf8("34194101600000150001091234567812345678900000").LinhaDigitavel(m);
    EXPECT_EQ(m.texto(), std::string_view("linha: 34191.09123 34567.812341 56789.000009 4 10160000015000"));
    // The letter in last place belongs to field 3, so the failure must not leave fields 1 and 2
    // behind; the one in first place fails in field 1, and the short code fails by its length.
    for (const char* codigo : {"3419410160000015000109123456781234567890000X", "3419", "X4194101600000150001091234567812345678900000"}) {
        Montagem outra;
        outra.bruto("antes");
        EXPECT_THROW(TgbCobCodBar::DeUtf8(codigo).LinhaDigitavel(outra), kavro::Error) << codigo;
        EXPECT_EQ(outra.texto(), std::string_view("antes")) << codigo;
    }
}

TEST(LinhaDigitavel, RefusesWhatIsNotABarCode)
{
    // The length is refused with a message that quotes the code. A letter in a code of 44
    // characters is a conversion error instead.
    EXPECT_EQ(mensagemDe([] { TgbCobCodBar(QStringLiteral("3419")).LinhaDigitavel(); }),
              QStringLiteral("O código de barras \"3419\" não tem 44 dígitos"));
    EXPECT_THROW(TgbCobCodBar(QStringLiteral("3419410160000015000109123456781234567890000X")).LinhaDigitavel(),
                 ErroConversao);
}

// A code of any length kept as given; ASCII of up to 48 characters also as its bytes, a unit beyond
// ASCII anywhere (the last eight units included) keeping it as text.
TEST(CodigoBarra, KeepsTheCodeAsGiven)
{
    // Doubled to 88 digits, so that lengths beyond 44 can be cut from it.
    const QString digitos = QStringLiteral("34194101600000150001091234567812345678900000").repeated(2);
    // Returns the first n digits with one unit replaced; posicao must be less than n.
    const auto comUnidade = [&](qsizetype n, qsizetype posicao, char16_t u) {
        QString r = digitos.left(n);
        r[posicao] = QChar(u);
        return r;
    };
    const struct {
        const char* caso;
        QString codigo;
        // Whether the byte form is expected. If not, CodigoAscii gives an empty string and only
        // Codigo holds the code, as for 49 digits, which are ASCII but too long.
        bool ascii;
    } casos[] = {
        {"empty", QString(), true},
        {"seven", digitos.left(7), true},
        {"eight", digitos.left(8), true},
        {"nine", digitos.left(9), true},
        {"a code", digitos.left(44), true},
        {"forty-eight", digitos.left(48), true},
        {"forty-nine", digitos.left(49), false},
        {"seven, one beyond ASCII", comUnidade(7, 6, u'é'), false},
        {"nine, the last beyond ASCII", comUnidade(9, 8, u'é'), false},
        {"a code, the first beyond ASCII", comUnidade(44, 0, u'\x0130'), false},
        {"a code, the last beyond ASCII", comUnidade(44, 43, u'\xFF10'), false},
        {"forty-eight, the last beyond ASCII", comUnidade(48, 47, u'\x0080'), false},
        {"a code with a letter", comUnidade(44, 43, u'X'), true},
    };
    for (const auto& c : casos) {
        const TgbCobCodBar codigo(c.codigo);
        EXPECT_EQ(codigo.Codigo(), c.codigo) << c.caso;
        EXPECT_EQ(codigo.CodigoAscii(), c.ascii ? c.codigo.toStdString() : std::string()) << c.caso;
        TgbCobCodBar outro(digitos.left(44)); // set over a code already kept
        // The object already holds the bytes of a code of 44 digits. If the new code is kept as
        // text, those old bytes must not show through CodigoAscii.
        outro.SetCodigo(c.codigo);
        EXPECT_EQ(outro.Codigo(), c.codigo) << c.caso;
        outro.SetCodigo(digitos.left(44)); // and back
        EXPECT_EQ(outro.CodigoAscii(), digitos.left(44).toStdString()) << c.caso;
    }
}

// The start is 0000 and the stop 100, with 0 narrow and 1 wide; an empty code is just these two.
// In each pair the first digit gives the bars and the second the spaces, taken in turn: 10001 and
// 01001 become 1001000011. A character that is no digit turns the whole result into "Erro".
TEST(GetPadraoBarras, InterleavesPairsOfDigits)
{
    const std::pair<const char*, const char*> casos[] = {
        {"", "0000100"},
        {"12", "0000" "1001000011" "100"},   // bars of 1 (10001), spaces of 2 (01001)
        {"1", "0000" "0100101001" "100"},    // odd length: drawn as 01
        {"90", "0000" "0010011100" "100"},
        {"12a", "Erro"},
        {"4 5", "Erro"},
    };
    for (const auto& [codigo, padrao] : casos)
        EXPECT_EQ(TgbCobCodBar(QString::fromLatin1(codigo)).GetPadraoBarras(), QLatin1String(padrao)) << codigo;
}

// Reads the picture back: one row, runs of black and white, 1 column narrow and 3 wide.
QString lerImagem(const QImage& imagem)
{
    // The index is the digit; each pattern has two wide elements out of five.
    static const char* const padroes[] = {"00110", "10001", "01001", "11000", "00101",
                                          "10100", "01100", "00011", "10010", "01010"};
    QString elementos;
    int x = 0;
    bool barra = true;
    while (x < imagem.width()) {
        int largura = 0;
        // The expected colour alternates, starting with black. A picture that starts with white
        // gives a run of width 0, which is refused below, so the outer loop cannot spin without
        // advancing.
        while (x < imagem.width() && (qGray(imagem.pixel(x, 0)) < 128) == barra) {
            for (int y = 1; y < imagem.height(); ++y) {
                if (imagem.pixel(x, y) != imagem.pixel(x, 0))
                    return QStringLiteral("column %1 is not uniform").arg(x);
            }
            ++largura;
            ++x;
        }
        if (largura != 1 && largura != 3)
            return QStringLiteral("element of width %1 at %2").arg(largura).arg(x);
        elementos += largura == 1 ? QLatin1Char('0') : QLatin1Char('1');
        barra = !barra;
    }
    if (!elementos.startsWith(QLatin1String("0000")) || !elementos.endsWith(QLatin1String("100")))
        return QStringLiteral("no start or stop");
    // Takes off the four elements of the start and the three of the stop.
    const QString meio = elementos.mid(4, elementos.size() - 7);
    QString digitos;
    for (qsizetype i = 0; i + 10 <= meio.size(); i += 10) {
        QString barras, espacos;
        for (int k = 0; k < 5; ++k) {
            // Bars stand at the even places of the ten and spaces at the odd ones, the reverse of
            // the interleaving in GetPadraoBarras.
            barras += meio.at(i + 2 * k);
            espacos += meio.at(i + 2 * k + 1);
        }
        for (const QString& p : {barras, espacos}) {
            const auto it = std::find_if(std::begin(padroes), std::end(padroes),
                                         [&](const char* q) { return p == QLatin1String(q); });
            if (it == std::end(padroes))
                return QStringLiteral("bad digit pattern");
            digitos += QChar('0' + int(it - std::begin(padroes)));
        }
    }
    return digitos;
}

TEST(Imagem, DrawsTheInterleavedCode)
{
    const QString codigo = QStringLiteral("34194101600000150001091234567812345678900000");
    const QImage imagem = TgbCobCodBar(codigo).Imagem();
    // A digit has three narrow and two wide elements, 3 + 2 * 3 = 9 columns. 44 digits take 396,
    // the start 4 and the stop 3 + 1 + 1 = 5, in all 405.
    EXPECT_EQ(imagem.width(), 405);
    EXPECT_EQ(imagem.height(), 50);
    EXPECT_EQ(lerImagem(imagem), codigo);

    // An odd number of digits gets a leading zero, as the pairs require.
    EXPECT_EQ(lerImagem(TgbCobCodBar(QStringLiteral("123")).Imagem()), QStringLiteral("0123"));
    const QImage vazia = TgbCobCodBar(QString()).Imagem();
    // Only start and stop are left: 4 + 5 columns.
    EXPECT_EQ(vazia.width(), 9);
    EXPECT_EQ(lerImagem(vazia), QString());
}

TEST(Imagem, NonDigitShowsErro)
{
    const QImage imagem = TgbCobCodBar(QStringLiteral("3419X")).Imagem();
    EXPECT_EQ(imagem.height(), 50);
    // Dark pixels are merely counted, since the exact shape of the letters depends on the font in
    // use.
    int pretos = 0;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            pretos += qGray(imagem.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(pretos, 0);                            // the word is written ...
    EXPECT_EQ(qGray(imagem.pixel(imagem.width() - 1, 49)), 255); // ... at the top left, on white
}

// Every code the engine makes passes the payer bank's checks, for every bank and a spread of titles.
TEST(CodigoBarra, EveryCodeOfEveryBankIsValid)
{
    // The second and third dates lie on either side of the factor's restart, giving 9999 and 1000.
    const QDate vencimentos[] = {QDate(2024, 12, 31), QDate(2025, 2, 21), QDate(2025, 2, 22), QDate(2031, 7, 15)};
    const char* const numeros[] = {"1", "1234567", "98765432101", "00000000000000001"};
    const char* const valores[] = {"0", "0.01", "150", "1234567.89"};
    int gerados = 0;
    for (const QString& banco : CodigosBancosRegistrados()) {
        for (int i = 0; i < 4; ++i) {
            TgbTitulo t;
            testes::preencherTitulo(t, banco);
            t.DataVencimento = vencimentos[i];
            t.SetNossoNumero(QString::fromLatin1(numeros[i]));
            // The amounts are shifted by one against the other lists, so the first title gets 0.01
            // and the last one 0.
            t.ValorDocumento = Currency::parse(QString::fromLatin1(valores[(i + 1) % 4]));
            t.SetCarteira(QString::number(1 + 3 * i));
            t.CobrancaRegistrada = i % 2;
            const QString codigo = t.CodigoBarra().Codigo();
            const QString linha = TgbCobCodBar(codigo).LinhaDigitavel();
            EXPECT_TRUE(testes::codigoBarraValido(codigo)) << banco.toStdString() << " " << codigo.toStdString();
            EXPECT_TRUE(testes::linhaDigitavelValida(linha)) << banco.toStdString() << " " << linha.toStdString();
            EXPECT_EQ(codigo.left(3), banco);
            // The factor is padded with zeros on the left to the four places it has in the code.
            EXPECT_EQ(codigo.mid(5, 4), FormatarCampo(FatorVencimento(vencimentos[i]), 4, false, QLatin1Char('0')));

            // The line carries the code's digits: rebuild the code from it.
            QString d = linha;
            d.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
            // Without separators the line has 47 digits, with the field digits at 9, 20 and 31,
            // which are left out. The 15 digits from 32 are general digit, factor and amount, and
            // go right after the first four: 4 + 15 + 5 + 10 + 10 = 44.
            EXPECT_EQ(d.left(4) + d.mid(32, 15) + d.mid(4, 5) + d.mid(10, 10) + d.mid(21, 10), codigo);
            ++gerados;
        }
    }
    // Four titles for each of 29 banks. Registering a further bank means changing this number, and
    // an empty list of banks cannot pass unnoticed.
    EXPECT_EQ(gerados, 29 * 4);
}


TEST(ValidarLinhaDigitavel, ChecksTheFieldsTheCodeAndItsGeneralDigit)
{
    const QString linha = QStringLiteral("34191.09123 34567.812341 56789.000009 4 10160000015000");
    const QString digitos = QString(linha).remove(QLatin1Char('.')).remove(QLatin1Char(' '));
    // Works on a copy, so linha and digitos stay intact for the other cases. The place counts from
    // 0 and, for a printed line, includes dots and blanks: the general digit is at 32 in the
    // digits and at 38 as printed.
    const auto trocar = [&](int posicao, char c, const QString& em) {
        QString r = em;
        r[posicao] = QLatin1Char(c);
        return r;
    };
    const auto trocarDigito = [&](int posicao, char c) { return trocar(posicao, c, digitos); };
    const auto trocarImpressa = [&](int posicao, char c) { return trocar(posicao, c, linha); };
    // Blanks and dots are ignored wherever they stand, but a hyphen is refused. The field digits
    // do not cover factor and amount, so a changed amount can be caught only through the general
    // digit.
    const struct {
        const char* caso;
        QString linha;
        bool valida;
    } casos[] = {
        {"as printed", linha, true},
        {"digits only", digitos, true},
        {"other spacing", QStringLiteral("34191.09123  34567.812341 56789.000009 4 10160000015000 "), true},
        {"blanks and dots swapped", QStringLiteral("34191 09123.34567 812341.56789 000009.4.10160000015000"), true},
        {"field 1 digit", trocarDigito(9, '0'), false},
        {"field 2 digit", trocarDigito(20, '0'), false},
        {"field 3 digit", trocarDigito(31, '0'), false},
        {"general digit", trocarDigito(32, '5'), false},
        {"amount changed, fields intact", trocarDigito(46, '1'), false},
        {"printed, field 1 digit", trocarImpressa(10, '0'), false},
        {"printed, field 1 changed", trocarImpressa(0, '4'), false},
        {"printed, field 2 digit", trocarImpressa(23, '0'), false},
        {"printed, field 2 changed", trocarImpressa(12, '4'), false},
        {"printed, field 3 digit", trocarImpressa(36, '0'), false},
        {"printed, field 3 changed", trocarImpressa(25, '6'), false},
        {"printed, general digit", trocarImpressa(38, '5'), false},
        {"printed, amount changed", trocarImpressa(53, '1'), false},
        {"one digit short", digitos.left(46), false},
        {"one digit more", digitos + QLatin1Char('0'), false},
        {"a letter", trocarDigito(40, 'A'), false},
        {"a hyphen", QString(linha).replace(5, 1, QLatin1Char('-')), false},
        {"a letter in a printed line", QString(linha).replace(0, 1, QLatin1Char('X')), false},
        {"empty", QString(), false},
    };
    for (const auto& c : casos) {
        // A marker value: the code is handed back only if the whole line is valid, and a refused
        // line must not touch the caller's object.
        TgbCobCodBar codigo(QStringLiteral("intocado"));
        EXPECT_EQ(ValidarLinhaDigitavel(c.linha, &codigo), c.valida) << c.caso;
        EXPECT_EQ(codigo.Codigo(), c.valida ? QStringLiteral("34194101600000150001091234567812345678900000")
                                            : QStringLiteral("intocado"))
            << c.caso;
    }
}

// Lines of several banks, byte for byte, each way: code to line (as text and as bytes), line checked
// and its code given back; a unit outside Latin-1 in place of a digit is no digit.
TEST(LinhaDigitavel, LinesOfSeveralBanksByteForByte)
{
    const struct {
        const char* codigo;
        const char* linha;
    } casos[] = {
        {"00197101400000741700000000000000000014751407", "00190.00009 00000.000000 00147.514079 7 10140000074170"},
        {"03391101400000741709765432700000014751420007", "03399.76540 32700.000014 47514.200071 1 10140000074170"},
        {"10499101400000741706543276000000000001475144", "10496.54328 76000.000000 00014.751440 9 10140000074170"},
        {"23795101400000741701006070000014751400100420", "23791.00601 70000.014756 14001.004200 5 10140000074170"},
        {"34196101400000741700070014751441006100422000", "34190.07004 14751.441008 61004.220002 6 10140000074170"},
        {"39994101400000741707654327000000000014706952", "39997.65435 27000.000003 00147.069520 4 10140000074170"},
        {"74891101400000741703700147514010060754327106", "74893.70010 47514.010066 07543.271063 1 10140000074170"},
        {"75695101400000741707100607654327601475143001", "75697.10069 07654.327605 14751.430019 5 10140000074170"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        const QString linha = QString::fromLatin1(c.linha);
        EXPECT_EQ(TgbCobCodBar(QString::fromLatin1(c.codigo)).LinhaDigitavel(), linha);
        Montagem bytes;
        TgbCobCodBar::DeUtf8(c.codigo).LinhaDigitavel(bytes);
        EXPECT_EQ(bytes.texto(), std::string_view(c.linha));
        TgbCobCodBar lido;
        EXPECT_TRUE(ValidarLinhaDigitavel(linha, &lido));
        EXPECT_EQ(lido.Codigo(), QString::fromLatin1(c.codigo));
        // The places are the first digit, the check digits of fields 1 and 2, the general digit
        // and the last digit of the amount.
        for (const int posicao : {0, 10, 23, 38, 53}) {
            QString outra = linha;
            // For '3' this gives U+0133, whose low byte is 0x33, again '3'. Code that narrows
            // units to bytes before checking them would take the line as valid.
            outra[posicao] = QChar(0x0130 + outra.at(posicao).unicode() - u'0'); // the low byte of a digit
            EXPECT_FALSE(ValidarLinhaDigitavel(outra)) << posicao;
            // The place now holds 0x0130 plus the digit, so taking 0x0130 off gives the digit
            // back. QChar::isDigit is true for these full-width forms, hence a check by range 0 to
            // 9 is needed.
            outra[posicao] = QChar(0xFF10 + outra.at(posicao).unicode() - 0x0130); // a full-width digit
            EXPECT_FALSE(ValidarLinhaDigitavel(outra)) << posicao;
        }
    }
}

// The line of every code the engine makes validates and gives its code back.
TEST(ValidarLinhaDigitavel, LinesOfEveryBankGiveTheirCodeBack)
{
    for (const QString& banco : CodigosBancosRegistrados()) {
        TgbTitulo t;
        testes::preencherTitulo(t, banco);
        const TgbCobCodBar codigo = t.CodigoBarra();
        TgbCobCodBar lido;
        // The code is validated and rebuilt from the printed form, so both directions must agree
        // for the free field of every registered bank.
        EXPECT_TRUE(ValidarLinhaDigitavel(codigo.LinhaDigitavel(), &lido)) << banco.toStdString();
        EXPECT_EQ(lido.Codigo(), codigo.Codigo()) << banco.toStdString();
    }
}

} // namespace
} // namespace kavro::banking

namespace kavro::banking {
namespace {

// Moves 1 and the 14 digits after it behind 2379 and drops the three field digits. This function
// only rearranges: the ten digits of the short line lose the field digit at the end and give nine,
// with no error.
TEST(LinhaDigitavel, RearrangedIntoTheBarCode)
{
    EXPECT_EQ(CodigoBarraDaLinhaDigitavel(u"23794042013007777001168006190000137700000013500"),
              QStringLiteral("23791377000000135004042030077770016800619000"));
    // a shorter line leaves out what it lacks
    EXPECT_EQ(CodigoBarraDaLinhaDigitavel(u"2379404201"), QStringLiteral("237940420"));
    EXPECT_TRUE(CodigoBarraDaLinhaDigitavel(u"").isEmpty());
}

TEST(LinhaDigitavel, PublishedSlipsGiveTheirBarCodes)
{
    const QString pasta = testes::pastaFixtures();
    KAVRO_REQUIRE_FIXTURE(!pasta.isEmpty(), "vectors/barcodes.csv");
    int conferidos = 0;
    for (const auto& linha : testes::lerCsv(pasta + QStringLiteral("/vectors/barcodes.csv"))) {
        // Collection slips, which have another layout, and rows listed as invalid are passed over.
        if (linha.at(QStringLiteral("kind")) != QLatin1String("cobranca") || linha.at(QStringLiteral("valid")) != QLatin1String("yes"))
            continue;
        QString digitos;
        for (const QChar c : linha.at(QStringLiteral("typable_line")))
            if (c.isDigit())
                digitos += c;
        // The functions below work by position, so a row that does not come down to 47 digits ends
        // the test here.
        ASSERT_EQ(digitos.size(), 47) << linha.at(QStringLiteral("typable_line")).toStdString();
        EXPECT_EQ(CodigoBarraDaLinhaDigitavel(digitos), linha.at(QStringLiteral("barcode"))) << digitos.toStdString();
        TgbCobCodBar reconstruido;
        // The same line goes through the checking function too, which must accept it and rebuild
        // the same code as the plain rearrangement.
        ASSERT_TRUE(ValidarLinhaDigitavel(digitos, &reconstruido));
        EXPECT_EQ(reconstruido.Codigo(), linha.at(QStringLiteral("barcode")));
        ++conferidos;
    }
    // Without this floor, a file that is empty or whose rows are all passed over would let the
    // loop succeed without comparing anything.
    EXPECT_GT(conferidos, 100);
}

} // namespace
} // namespace kavro::banking
