// The rule classes of the 29 banks: nosso-número check digit, free field, slip display values and
// the answer to remittance and return files.
#include "TestSupport.h"
#include "platform/core/CheckDigits.h"
#include "banking/gbCob021.h"
#include "banking/gbCob756.h"
#include "banking/gbCobranca.h"
#include "banking/gbRegraBanco.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kavro::banking {
namespace {

// The expected rows fill these texts by position. All five have the same type, so swapping two
// members would still compile and would shift the meaning of every row.
struct Exibicao {
    QString agenciaCodigoCedente, nossoNumero, carteira, especie, usoBanco;
    // Compares all five texts exactly, blanks included.
    bool operator==(const Exibicao&) const = default;
};

// GoogleTest finds this operator through the namespace of Exibicao and uses it to print both sides
// of a failed comparison. The brackets and bars make leading and trailing blanks visible, which
// matter in texts such as " CIP ".
std::ostream& operator<<(std::ostream& os, const Exibicao& e)
{
    return os << '[' << e.agenciaCodigoCedente.toStdString() << " | " << e.nossoNumero.toStdString() << " | "
              << e.carteira.toStdString() << " | " << e.especie.toStdString() << " | " << e.usoBanco.toStdString()
              << ']';
}

// The caller's defaults come in as these texts; a bank overwrites what it shows differently.
Exibicao exibir(const TgbTitulo& t)
{
    // The texts are markers, so a result shows which ones the bank left alone: an unregistered
    // title of bank 399 gives back AG/CED, NN-DV, CART and USO unchanged. The kind starts empty,
    // so an empty kind in a result does not tell whether the bank cleared it or never wrote it.
    Exibicao e{QStringLiteral("AG/CED"), QStringLiteral("NN-DV"), QStringLiteral("CART"), QString(), QStringLiteral("USO")};
    // A false answer is reported without ending the test, and the texts are still returned for the
    // caller to compare.
    EXPECT_TRUE(FormatarBoletoPeloBanco(t, e.agenciaCodigoCedente, e.nossoNumero, e.carteira, e.especie, e.usoBanco));
    return e;
}

QString campoLivre(const TgbTitulo& t)
{
    // Asks the rule class directly, without building the whole bar code. The created rule is used
    // at once, so the title must already hold the code of a registered bank.
    return CriarRegraBanco(t.Cedente.ContaBancaria.Banco.Codigo())->GetCampoLivreCodigoBarra(t);
}

// The Safra correspondent of bank 237 reads the current year.
class BankRules : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the fixed time is in place before the test
    // body starts. The year 2025 is where the 25 in the rows of bank 237 with correspondent 422
    // comes from; another year here would change their field, digit and display.
    ScopedWorkstationClock relogio{QDateTime(QDate(2025, 6, 30), QTime(10, 0))};
};

// Every bank with the same title (TestSupport's preencherTitulo).
TEST_F(BankRules, StandardTitleOfEveryBank)
{
    // One row per bank, with the results of one common title. Since the input is the same,
    // differences between rows come from the rules of the banks.
    const struct {
        const char* banco;
        // Kept as text because a digit may have two characters, as in 97 for bank 021, or be a
        // letter, as in P for bank 237.
        const char* digito;
        // The 25 characters of the free field. For bank 237 they read 1234 (agency), 09
        // (carteira), 00001234567 (number), 0056789 (account) and a closing 0.
        const char* campo;
        Exibicao exibicao;
    } casos[] = {
        {"001", "9", "0000000000000000123456709", {"1234-5/07654321-9", "00000000001234567-9", "09", "DM", "CIP"}},
        {"004", "9", "1234005678901234567909000", {"1234-5/7654321-9", "1234567-9", "09", "DM", "CIP"}},
        {"021", "97", "0123456700000567890402109", {"1234/00007654321-9", "01234567-97", "09", "DM", "CIP"}},
        {"033", "9", "9765432100000123456790009", {"1234/7654321", "1234567-9", "009", "DM", "CIP"}},
        {"094", "5", "0000076543210001234567093", {"1234-5/7654321-9", "0001234567-5", "09", "DM", "0000CIP"}},
        {"104", "9", "6543219000000000012345674", {"1234/654321-9", "00000000001234567-9", "09", "DM", "CIP"}},
        {"212", "1", "1234009123456700012345671", {"01234/076543219", "12345/009/0001234567-1", "009", "DM", "CIP"}},
        {"224", "1", "1234009123456700012345671", {"1234/0076543219", "1234/009/0001234567-1", "009", "DM", " CIP "}},
        {"237", "7", "1234090000123456700567890", {"1234-5/7654321-9", "09/00001234567-7", "09", "DM", " CIP "}},
        {"246", "1", "1234009123456700012345671", {"01234/076543219", "12345/009/0001234567-1", "009", "DM", "CIP"}},
        {"274", "7", "1234090000123456700567890", {"1234-5/7654321-9", "09/00001234567-7", "09", "DM", " CIP "}},
        {"275", "6", "1234005678900000001234567", {"1234/0056789-0", "000000001234567-6", "9", "", "CIP"}},
        {"329", "7", "1234090000123456700567890", {"1234/7654321-9", "00001234567-7", "009", "DM", "0000CIP"}},
        {"341", "8", "0090123456781234567897000", {"1234/54321-9", "009/01234567-8", "009", "DM", "CIP"}},
        {"347", "0", "1234765432190000001234567", {"1234.7654321.9", "0000001234567", "09", "01", "CIP"}},
        {"356", "6", "1234005678960000001234567", {"1234/0056789-6", "1234567", "09", "DM", "CIP"}},
        {"399", "4", "0001234567412345678900001", {"1234/56789-00", "0001234567-4", "CART", "", "CIP"}},
        {"409", "9", "0425031012345000123456792", {"1234-5/654321-9", "1/00012345679/2", "09 ", "DM", "CIP"}},
        {"422", "9", "7012340005678990123456792", {"01234/07654321-9", "01234567-9", "09", "DM", "CIP"}},
        {"453", "1", "0234123456789112345671000", {"1234 03.0056789-0", "1234567-1", "CV", "DM", "0000000CIP"}},
        {"457", "7", "1234090000123456700567890", {"1234-5/7654321-9", "09/00001234567-7", "09", "DM", " CIP "}},
        {"479", "9", "0076543210000000123456798", {"1234/7654321", "       1234567-9", "09 ", "DM", "CIP"}},
        {"604", "1", "1234009123456700012345671", {"12345/076543219", "12345/009/0001234567-1", "009", "DM", "CIP"}},
        {"643", "1", "1234009123456700012345671", {"1234/7654321", "1234/009/00012345671", "009", "DM", " CIP "}},
        {"653", "4", "3000001234567876543210000", {"1234/007654321-9", "01234567", "009", "DM", "CIP"}},
        {"707", "1", "1234009123456700012345671", {"1234-5/7654321-9", "12345/009/0001234567-1", "009", "DM", " CIP "}},
        {"745", "9", "3009001234567000012345679", {"1234/001234567", "0001234567-9", "CART", "DM", "CIP"}},
        {"748", "3", "1901234567312340754321105", {"1234.07.54321", "12/034567-3", "009", "DM", "0000CIP"}},
        {"756", "4", "9123409654321912345674001", {"1234/6543219", "1234567-4", "9", "DM", "CIP"}},
    };
    // A row lost in an edit would otherwise go unnoticed, because the loop checks only what the
    // table holds. ASSERT ends the test here, before any row runs.
    ASSERT_EQ(std::size(casos), 29u);
    for (const auto& c : casos) {
        // A new title for each row keeps values set for one bank from reaching the next.
        TgbTitulo t;
        testes::preencherTitulo(t, QLatin1String(c.banco));
        // Adds the bank code to every failure reported until the end of this pass.
        SCOPED_TRACE(c.banco);
        EXPECT_EQ(t.CalcularDigitoNossoNumero(), QLatin1String(c.digito));
        EXPECT_EQ(campoLivre(t), QLatin1String(c.campo));
        // The same field again, this time cut out of the finished bar code. The first 19 digits
        // are bank, currency, check digit, due factor and value, so this also catches a correct
        // field that was put in the wrong place.
        EXPECT_EQ(t.CodigoBarra().Codigo().mid(19), QLatin1String(c.campo));
        EXPECT_EQ(exibir(t), c.exibicao);
    }
}

// Check digit of the nosso número, per bank, for carteiras and numbers of several widths.
TEST_F(BankRules, CheckDigitOfEveryBank)
{
    struct Caso {
        // The carteira is part of the sum at some banks. For bank 237, carteira 1 with number 1
        // gives 1 x 7 + 1 x 2 = 9 and 11 - 9 = 2, while bank 001 gives 9 for the same row.
        const char* carteira;
        // The short numbers reach different remainders. At bank 001, number 1 gives 1 x 2 = 2 and
        // 11 - 2 = 9; number 40 gives 4 x 3 = 12, remainder 1, and the resulting 10 is written as
        // 0.
        const char* nossoNumero;
        // Bank 021 has two digits, the second computed over the number with the first one
        // appended. Number 1 gives 9; then 9 x 2 + 1 x 3 = 21, remainder 10, and 11 - 10 = 1,
        // together 91.
        const char* digito;
    };
    // Each bank needs exactly four cases: a fifth does not compile, but a missing one does and
    // leaves null texts in its place.
    const std::pair<const char*, std::array<Caso, 4>> bancos[] = {
        {"001", {{{"1", "1", "9"}, {"12", "7654321", "8"}, {"109", "12345678901234567", "5"}, {"9", "40", "0"}}}},
        {"004", {{{"1", "1", "9"}, {"12", "7654321", "8"}, {"109", "12345678901234567", "9"}, {"9", "40", "0"}}}},
        {"021", {{{"1", "1", "91"}, {"12", "7654321", "88"}, {"109", "12345678901234567", "97"}, {"9", "40", "06"}}}},
        {"033", {{{"1", "1", "9"}, {"12", "7654321", "8"}, {"109", "12345678901234567", "8"}, {"9", "40", "0"}}}},
        {"094", {{{"1", "1", "3"}, {"12", "7654321", "9"}, {"109", "12345678901234567", "6"}, {"9", "40", "0"}}}},
        {"104", {{{"1", "1", "9"}, {"12", "7654321", "8"}, {"109", "12345678901234567", "5"}, {"9", "40", "0"}}}},
        {"212", {{{"1", "1", "2"}, {"12", "7654321", "5"}, {"109", "12345678901234567", "2"}, {"9", "40", "3"}}}},
        {"224", {{{"1", "1", "2"}, {"12", "7654321", "5"}, {"109", "12345678901234567", "2"}, {"9", "40", "3"}}}},
        {"237", {{{"1", "1", "2"}, {"12", "7654321", "1"}, {"109", "12345678901234567", "P"}, {"9", "40", "2"}}}},
        {"246", {{{"1", "1", "2"}, {"12", "7654321", "5"}, {"109", "12345678901234567", "2"}, {"9", "40", "3"}}}},
        {"274", {{{"1", "1", "2"}, {"12", "7654321", "1"}, {"109", "12345678901234567", "P"}, {"9", "40", "2"}}}},
        {"275", {{{"1", "1", "6"}, {"12", "7654321", "6"}, {"109", "12345678901234567", "4"}, {"9", "40", "9"}}}},
        {"329", {{{"1", "1", "2"}, {"12", "7654321", "1"}, {"109", "12345678901234567", "P"}, {"9", "40", "2"}}}},
        {"341", {{{"1", "1", "9"}, {"12", "7654321", "2"}, {"109", "12345678901234567", "6"}, {"9", "40", "0"}}}},
        {"347", {{{"1", "1", "1"}, {"12", "7654321", "6"}, {"109", "12345678901234567", "0"}, {"9", "40", "4"}}}},
        {"356", {{{"1", "1", "6"}, {"12", "7654321", "6"}, {"109", "12345678901234567", "4"}, {"9", "40", "9"}}}},
        {"399", {{{"1", "1", "9"}, {"12", "7654321", "6"}, {"109", "12345678901234567", "5"}, {"9", "40", "0"}}}},
        {"409", {{{"1", "1", "9"}, {"12", "7654321", "8"}, {"109", "12345678901234567", "0"}, {"9", "40", "0"}}}},
        {"422", {{{"1", "1", "9"}, {"12", "7654321", "8"}, {"109", "12345678901234567", "9"}, {"9", "40", "0"}}}},
        {"453", {{{"1", "1", "2"}, {"12", "7654321", "7"}, {"109", "12345678901234567", "1"}, {"9", "40", "7"}}}},
        {"457", {{{"1", "1", "2"}, {"12", "7654321", "1"}, {"109", "12345678901234567", "P"}, {"9", "40", "2"}}}},
        {"479", {{{"1", "1", "9"}, {"12", "7654321", "8"}, {"109", "12345678901234567", "9"}, {"9", "40", "0"}}}},
        {"604", {{{"1", "1", "2"}, {"12", "7654321", "5"}, {"109", "12345678901234567", "2"}, {"9", "40", "3"}}}},
        {"643", {{{"1", "1", "2"}, {"12", "7654321", "5"}, {"109", "12345678901234567", "2"}, {"9", "40", "3"}}}},
        {"653", {{{"1", "1", "8"}, {"12", "7654321", "4"}, {"109", "12345678901234567", "4"}, {"9", "40", "6"}}}},
        {"707", {{{"1", "1", "2"}, {"12", "7654321", "5"}, {"109", "12345678901234567", "2"}, {"9", "40", "3"}}}},
        {"745", {{{"1", "1", "9"}, {"12", "7654321", "8"}, {"109", "12345678901234567", "5"}, {"9", "40", "0"}}}},
        {"748", {{{"1", "1", "3"}, {"12", "7654321", "2"}, {"109", "12345678901234567", "3"}, {"9", "40", "4"}}}},
        {"756", {{{"1", "1", "2"}, {"12", "7654321", "2"}, {"109", "12345678901234567", "4"}, {"9", "40", "0"}}}},
    };
    for (const auto& [banco, casos] : bancos) {
        for (const Caso& c : casos) {
            TgbTitulo t;
            testes::preencherTitulo(t, QLatin1String(banco));
            // Set after the common filling, so that these two values replace the standard ones;
            // the other fields keep their standard values.
            t.SetCarteira(QLatin1String(c.carteira));
            t.SetNossoNumero(QLatin1String(c.nossoNumero));
            // The bank and the case go into the message because the loops set no trace.
            EXPECT_EQ(t.DigitoNossoNumero(), QLatin1String(c.digito)) << banco << " " << c.carteira << "/" << c.nossoNumero;
        }
    }
}

// Variants that a field of the title switches on, with the values each one changes.
TEST_F(BankRules, VariantsOfTheRules)
{
    // Each row starts from the same title as StandardTitleOfEveryBank and changes a few fields.
    // Compare a row with its bank's row there to see what the change does.
    const struct {
        // Names the row in failure messages; the bank code alone would not do, since several rows
        // share a bank.
        const char* nome;
        const char* banco;
        // Changes the title in place, after it has been filled.
        std::function<void(TgbTitulo&)> ajuste;
        // P stands where the subtraction gives 10. For bank 237 with carteira 09 and number 2 the
        // sum is 9 x 7 + 2 x 2 = 67, remainder 1, and 11 - 1 = 10.
        const char* digito;
        const char* campo;
        Exibicao exibicao;
    } casos[] = {
        {"237 carteira 9, number 1, standard display", "237",
         [](TgbTitulo& t) {
             t.SetCarteira(QStringLiteral("9"));
             t.SetNossoNumero(QStringLiteral("1"));
             // Selects the other display form: this row expects the carteira in three digits and
             // the number in two groups, 009/0001/0000001-1, where the other rows of the bank show
             // 09/ and eleven digits together.
             t.Cedente.ContaBancaria.NossoNumeroRegraPadrao = 1;
             // With an empty bank use the caller's text stays, so the row expects USO.
             t.Cedente.ContaBancaria.SetUsoBanco(QString());
         },
         "1", "1234090000000000100567890", {"1234-5/7654321-9", "009/0001/0000001-1", "009", "DM", "USO"}},
        {"237 remainder 1 gives P", "237", [](TgbTitulo& t) { t.SetNossoNumero(QStringLiteral("2")); },
         "P", "1234090000000000200567890", {"1234-5/7654321-9", "09/00000000002-P", "09", "DM", " CIP "}},
        {"237 correspondent 320: own digit base, common free field", "237",
         [](TgbTitulo& t) { t.Cedente.ContaBancaria.SetBancoCorrespondente(QStringLiteral("320")); },
         "7", "1234090000123456700567890", {"1234-5/7654321-9", "09/00001234567-7", "09", "DM", " CIP "}},
        {"237 correspondent 422 in 2025", "237",
         [](TgbTitulo& t) { t.Cedente.ContaBancaria.SetBancoCorrespondente(QStringLiteral("422")); },
         "2", "1234092501234567900567890", {"1234-5/7654321-9", "09/25012345679-2", "09", "DM", "CIP"}},
        {"237 correspondent 422, no bank use", "237",
         [](TgbTitulo& t) {
             t.Cedente.ContaBancaria.SetBancoCorrespondente(QStringLiteral("422"));
             // Two blanks instead of the standard bank use. The row expects CIP130, where the row
             // before it, with the same correspondent, expects CIP.
             t.Cedente.ContaBancaria.SetUsoBanco(QStringLiteral("  "));
         },
         "2", "1234092501234567900567890", {"1234-5/7654321-9", "09/25012345679-2", "09", "DM", "CIP130"}},
        {"237 correspondent 229 carries the beneficiary code", "237",
         [](TgbTitulo& t) { t.Cedente.ContaBancaria.SetBancoCorrespondente(QStringLiteral("229")); },
         "7", "1234090000123456776543210", {"1234-5/7654321-9", "09/00001234567-7", "09", "DM", " CIP "}},
        {"237 correspondent 707 carries the beneficiary code", "237",
         [](TgbTitulo& t) { t.Cedente.ContaBancaria.SetBancoCorrespondente(QStringLiteral("707")); },
         "7", "1234090000123456776543210", {"1234-5/7654321-9", "09/00001234567-7", "09", "DM", " CIP "}},
        {"237 nine-digit beneficiary code shown whole", "237",
         [](TgbTitulo& t) { t.Cedente.SetCodigoCedente(QStringLiteral("123456789")); },
         "7", "1234090000123456700567890", {"1234-5/123456789-9", "09/00001234567-7", "09", "DM", " CIP "}},
        {"329 nine-digit beneficiary code", "329",
         [](TgbTitulo& t) { t.Cedente.SetCodigoCedente(QStringLiteral("123456789")); },
         "7", "1234090000123456700567890", {"1234/123456789-9", "00001234567-7", "009", "DM", "0000CIP"}},
        {"457 nine-digit beneficiary code", "457",
         [](TgbTitulo& t) { t.Cedente.SetCodigoCedente(QStringLiteral("123456789")); },
         "7", "1234090000123456700567890", {"1234-5/123456789-9", "09/00001234567-7", "09", "DM", " CIP "}},
        {"274 nine-digit beneficiary code", "274",
         [](TgbTitulo& t) { t.Cedente.SetCodigoCedente(QStringLiteral("123456789")); },
         "7", "1234090000123456700567890", {"1234-5/123456789-9", "09/00001234567-7", "09", "DM", " CIP "}},
        {"094 nine-digit beneficiary code", "094",
         [](TgbTitulo& t) { t.Cedente.SetCodigoCedente(QStringLiteral("123456789")); },
         "5", "0001234567890001234567093", {"1234-5/123456789-9", "0001234567-5", "09", "DM", "0000CIP"}},
        {"001 six-character agreement: agency and code in the field", "001",
         [](TgbTitulo& t) { t.Cedente.SetCodigoConvenio(QStringLiteral("123456")); },
         "9", "0000123456712340765432109", {"1234-5/07654321-9", "00001234567-9", "09", "DM", "CIP"}},
        {"001 without the digit on the slip", "001",
         [](TgbTitulo& t) { t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 0; },
         "9", "0000000000000000123456709", {"1234-5/07654321-9", "00000000001234567", "09", "DM", "CIP"}},
        {"033 eight-character number switches to twelve digits", "033",
         [](TgbTitulo& t) { t.SetNossoNumero(QStringLiteral("12345678")); },
         "9", "9765432100001234567890009", {"1234/7654321", "000012345678-9", "009", "DM", "CIP"}},
        {"033 eight-character beneficiary code shown in nine", "033",
         [](TgbTitulo& t) { t.Cedente.SetCodigoCedente(QStringLiteral("12345678")); },
         "9", "9234567800000123456790009", {"1234/012345678", "1234567-9", "009", "DM", "CIP"}},
        {"021 key digit 9 raised to 0", "021", [](TgbTitulo& t) { t.SetNossoNumero(QStringLiteral("184")); },
         "81", "0000018400000567890402106", {"1234/00007654321-9", "00000184-81", "09", "DM", "CIP"}},
        {"104 seventeen-digit number spread over the field", "104",
         [](TgbTitulo& t) { t.SetNossoNumero(QStringLiteral("12345678901234567")); },
         "5", "6543219345167829012345678", {"1234/654321-9", "12345678901234567-5", "09", "DM", "CIP"}},
        {"104 seven-position beneficiary, invoice", "104",
         [](TgbTitulo& t) {
             // The code now takes seven positions of the field, 7654321, and its own digit is no
             // longer there; the standard row has 654321 followed by the digit 9. The last digit
             // of the field changes with it, from 4 to 0.
             t.Cedente.Cedente7posicoes = true;
             t.EspecieDocumento = edFatura;
         },
         "9", "7654321000000000012345670", {"1234/7654321-9", "00000000001234567-9", "09", "FAT", "CIP"}},
        {"104 rent shows no kind", "104", [](TgbTitulo& t) { t.EspecieDocumento = edAluguel; },
         "9", "6543219000000000012345674", {"1234/654321-9", "00000000001234567-9", "09", "", "CIP"}},
        {"399 unregistered with a three-character number", "399",
         [](TgbTitulo& t) {
             t.CobrancaRegistrada = 0;
             // Nothing is left of a three-character number once its last three are dropped, so the
             // 13 number positions are all zeros. The 0695 after them is day 069 of a year ending
             // in 5, the due date 10 March 2025.
             t.SetNossoNumero(QStringLiteral("123"));
         },
         "6", "7654321000000000000006952", {"AG/CED", "NN-DV", "CART", "", "USO"}},
        {"399 unregistered drops the last three characters", "399",
         [](TgbTitulo& t) {
             t.CobrancaRegistrada = 0;
             // Losing its last three characters turns 123456789 into 123456, which the field shows
             // as 0000000123456.
             t.SetNossoNumero(QStringLiteral("123456789"));
         },
         "7", "7654321000000012345606952", {"AG/CED", "NN-DV", "CART", "", "USO"}},
        {"399 correspondent 637, one-digit account digit", "399",
         [](TgbTitulo& t) { t.Cedente.ContaBancaria.SetBancoCorrespondente(QStringLiteral("637")); },
         "4", "0001234567412340567890001", {"1234/056789-0", "0001234567-4", "CART", "", "CIP"}},
        {"399 correspondent 637, two-digit account digit", "399",
         [](TgbTitulo& t) {
             t.Cedente.ContaBancaria.SetBancoCorrespondente(QStringLiteral("637"));
             // Account and digit share seven positions: 56789 and 12 fill them as 5678912, whereas
             // the one-character digit of the row before leaves room for a zero in front, 0567890.
             t.Cedente.ContaBancaria.SetDigitoConta(QStringLiteral("12"));
         },
         "4", "0001234567412345678912001", {"1234/56789-12", "0001234567-4", "CART", "", "CIP"}},
        {"409 due date in the field", "409", [](TgbTitulo& t) { t.DataVencimento = QDate(2025, 3, 15); },
         "9", "0425031512345000123456792", {"1234-5/654321-9", "1/00012345679/2", "09 ", "DM", "CIP"}},
        {"748 without beneficiary code uses the account", "748",
         [](TgbTitulo& t) { t.Cedente.SetCodigoCedente(QStringLiteral("0")); },
         "9", "1901234567912340756789106", {"1234.07.00000", "12/034567-9", "009", "DM", "0000CIP"}},
        {"748 unregistered", "748", [](TgbTitulo& t) { t.CobrancaRegistrada = 0; },
         "3", "3901234567312340754321109", {"1234.07.54321", "12/034567-3", "009", "DM", "0000CIP"}},
        {"756 instalment 1 is aligned left", "756", [](TgbTitulo& t) { t.SetParcela(QStringLiteral("1")); },
         "4", "9123409654321912345674100", {"1234/6543219", "1234567-4", "9", "DM", "CIP"}},
        {"756 leading zeros of the code, no digit on the slip", "756",
         [](TgbTitulo& t) {
             // The digit is left off the slip only; the field of this row still carries it, the 8
             // before the closing 001.
             t.Cedente.ContaBancaria.ImprimirDigitoBoleto = 0;
             // The leading zeros must survive, because the code takes six positions in the field
             // and appears on the slip as 0001239. The code also enters the digit: with weights 3
             // 1 9 7 the agency 1234 adds 60, 0000001239 adds 41 and the number 1234567 adds 144.
             // The sum 245 leaves remainder 3, and 11 - 3 = 8.
             t.Cedente.SetCodigoCedente(QStringLiteral("000123"));
         },
         "8", "9123409000123912345678001", {"1234/0001239", "1234567", "9", "DM", "CIP"}},
        {"347 receipt", "347", [](TgbTitulo& t) { t.EspecieDocumento = edRecibo; },
         "0", "1234765432190000001234567", {"1234.7654321.9", "0000001234567", "09", "05", "CIP"}},
        {"347 invoice has no code", "347", [](TgbTitulo& t) { t.EspecieDocumento = edFatura; },
         "0", "1234765432190000001234567", {"1234.7654321.9", "0000001234567", "09", "", "CIP"}},
        {"745 indicated trade bill", "745", [](TgbTitulo& t) { t.EspecieDocumento = edDuplicataMercantialIndicacao; },
         "9", "3009001234567000012345679", {"1234/001234567", "0001234567-9", "CART", "DMI", "CIP"}},
        {"745 other kinds keep the caller's", "745", [](TgbTitulo& t) { t.EspecieDocumento = edFatura; },
         "9", "3009001234567000012345679", {"1234/001234567", "0001234567-9", "CART", "", "CIP"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TgbTitulo t;
        testes::preencherTitulo(t, QLatin1String(c.banco));
        // Runs after the filling so that the row's values are the ones that stay.
        c.ajuste(t);
        EXPECT_EQ(t.CalcularDigitoNossoNumero(), QLatin1String(c.digito));
        EXPECT_EQ(campoLivre(t), QLatin1String(c.campo));
        EXPECT_EQ(exibir(t), c.exibicao);
        // Tests the bar code as a whole, not just the field, since a variant changes digits that
        // the code's own check digit covers.
        EXPECT_TRUE(testes::codigoBarraValido(t.CodigoBarra().Codigo()));
    }
}

// Uses a plain test instead of the fixture because it sets its own times, one on each side of the
// new year.
TEST(BankRulesYear, SafraCorrespondentFollowsTheCurrentYear)
{
    // The same title serves both years, so a digit or field kept from the first reading would make
    // the second one fail.
    TgbTitulo t;
    testes::preencherTitulo(t, QStringLiteral("237"));
    t.Cedente.ContaBancaria.SetBancoCorrespondente(QStringLiteral("422"));
    QString antes, depois;
    {
        ScopedWorkstationClock relogio(QDateTime(QDate(2025, 12, 31), QTime(23, 59)));
        antes = t.CodigoBarra().Codigo();
        // The number becomes 25012345679, the year followed by 01234567 and its digit 9. With
        // carteira 09 and weights 2 to 7 from the right the sum is 240, remainder 9, and 11 - 9 =
        // 2.
        EXPECT_EQ(t.DigitoNossoNumero(), QStringLiteral("2"));
    }
    {
        ScopedWorkstationClock relogio(QDateTime(QDate(2026, 1, 1), QTime(0, 1)));
        depois = t.CodigoBarra().Codigo();
        // The year digit 6 in place of 5 has weight 5, so the sum rises from 240 to 245; remainder
        // 3 gives 8.
        EXPECT_EQ(t.DigitoNossoNumero(), QStringLiteral("8"));
        // Positions 6 and 7 of the field, right after agency and carteira, hold the two-digit
        // year.
        EXPECT_EQ(campoLivre(t).mid(6, 2), QStringLiteral("26"));
    }
    EXPECT_NE(antes, depois);
}

TEST(BankRuleRoutines, BanestesKey)
{
    // The key of a text whose first digit leads to remainder 1 carries the raised digit.
    EXPECT_EQ(DuploDigitoAsbace(QStringLiteral("00000003000005678904021")), QStringLiteral("98"));
    // The text is the field of the variant "021 key digit 9 raised to 0" without its last two
    // characters, and the key is those two.
    EXPECT_EQ(DuploDigitoAsbace(QStringLiteral("00000184000005678904021")), QStringLiteral("06"));
    // The first digit goes in and may come back changed. With 9 at the end the weighted sum is
    // 265, remainder 1, which gives no single digit. So 9 is raised to 10 and written as 0; the
    // sum falls by 9 x 2 to 247, remainder 5, and 11 - 5 = 6.
    int k1 = 9;
    EXPECT_EQ(SegundoDigitoAsbace(QStringLiteral("00000184000005678904021"), k1), 6);
    EXPECT_EQ(k1, 0);
    // This is the first digit before any raising, the 9 that the call above starts from.
    EXPECT_EQ(Modulo10Asbace(QStringLiteral("00000184000005678904021")), 9);
}

TEST(BankRuleRoutines, SicoobDigitWeighsFromTheLeft)
{
    // 21 digits, weights 3 1 9 7 ...: 1 x 3 = 3, 11 - 3 = 8.
    EXPECT_EQ(ModuloSicoob(QStringLiteral("100000000000000000000")), QStringLiteral("8"));
    // A sum of zero gives 0, not 11 - 0 = 11.
    EXPECT_EQ(ModuloSicoob(QStringLiteral("000000000000000000000")), QStringLiteral("0"));
    EXPECT_EQ(ModuloSicoob(QStringLiteral("010000000000000000000")), QStringLiteral("0")); // remainder 1
    // A letter raises the conversion error and is not counted as a number.
    EXPECT_THROW(ModuloSicoob(QStringLiteral("1a")), ErroConversao);
}

// Banks without file support answer in one of two ways: those in the first list throw an error
// with the bank's name, those in the second return false. Banks 104, 341 and 653 are in neither
// list.
TEST(BankRuleRoutines, RemittanceAndReturn)
{
    // The names are compared letter by letter as part of the message. The blank in front of the
    // name of bank 212 belongs to it, so that message has two blanks after the dash.
    const std::pair<const char*, const char*> recusam[] = {
        {"001", "Banco do Brasil SA"}, {"004", "BANCO DO NORDESTE"}, {"021", "BANESTES"}, {"033", "Santander"},
        {"212", " Banco Original S/A"}, {"246", "ABC do Brasil"}, {"275", "Banco Real S.A."}, {"347", "SUDAMERIS"},
        {"356", "Banco Real ABN AMRO"}, {"399", "HSBC"}, {"409", "UNIBANCO"}, {"422", "Banco Safra"},
        {"453", "BANCO RURAL"}, {"479", "Bank Boston"}, {"604", "BANCO INDUSTRIAL DO BRASIL"},
        {"643", "Banco Pine S/A"}, {"745", "CITIBANK"},
    };
    TgbCobranca cobranca;
    // One title and one line go in, so that the checks at the end can tell whether a call added or
    // removed something.
    cobranca.Titulos.Add(TgbTitulo());
    QStringList linhas{QStringLiteral("linha")};
    for (const auto& [banco, nome] : recusam) {
        const auto regra = CriarRegraBanco(QLatin1String(banco));
        // Stops the test before a null rule is used.
        ASSERT_TRUE(regra) << banco;
        // Caught by hand because the text of the message is checked too; EXPECT_THROW looks only
        // at the type.
        try {
            regra->GerarRemessa(cobranca, linhas);
            // Reached only when the call returns without throwing.
            ADD_FAILURE() << banco;
        } catch (const kavro::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Geração de arquivo remessa não está disponível para o banco %1 - %2")
                                       .arg(QLatin1String(banco), QString::fromUtf8(nome)));
        }
        try {
            regra->LerRetorno(cobranca, linhas);
            ADD_FAILURE() << banco;
        } catch (const kavro::Error& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Processamento de arquivo retorno não está disponível para o banco %1 - %2")
                          .arg(QLatin1String(banco), QString::fromUtf8(nome)));
        }
    }
    for (const char* banco : {"094", "224", "237", "274", "329", "457", "707", "748", "756"}) {
        const auto regra = CriarRegraBanco(QLatin1String(banco));
        EXPECT_FALSE(regra->GerarRemessa(cobranca, linhas)) << banco;
        EXPECT_FALSE(regra->LerRetorno(cobranca, linhas)) << banco;
    }
    // Checked after both loops, so it covers the calls that threw as well as those that returned
    // false.
    EXPECT_EQ(cobranca.Titulos.Count(), 1);
    EXPECT_EQ(linhas, QStringList{QStringLiteral("linha")});
}

TEST(BankRuleRoutines, NonDigitWhereADigitIsComputedFails)
{
    // Runs over the registered codes, so a newly registered bank is tested without a change here.
    for (const QString& banco : CodigosBancosRegistrados()) {
        TgbTitulo t;
        testes::preencherTitulo(t, banco);
        // The banks compute digits over different fields. A letter in number, carteira and agency
        // makes each of them meet one, whichever fields its rules use.
        t.SetNossoNumero(QStringLiteral("12X45"));
        t.SetCarteira(QStringLiteral("X9"));
        t.Cedente.ContaBancaria.SetCodigoAgencia(QStringLiteral("12X4"));
        // Asking for the bar code is what starts the computing. The expected type is the base
        // class, so errors derived from it count too.
        EXPECT_THROW(t.CodigoBarra(), kavro::Error) << banco.toStdString();
    }
}

} // namespace
} // namespace kavro::banking
