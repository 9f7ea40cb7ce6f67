/*
 * Checks the functions that turn values into text under a layout's masks. Three families are
 * covered: the database's number and date masks, which raise Error when a mask or date is not
 * understood; the fill and edit masks for text; and the workstation's date patterns, where
 * unreadable input gives an invalid date instead. The tests are mostly tables of input and exact
 * expected text, blanks included. They share no state, so a new rule can be added as one more row.
 */
#include "expedicao/MascarasLayoutEdoc.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::edoc;

struct CasoNumeroMascara {
    const char* mascara;
    double valor;
    const char* esperado;
};

TEST(MascarasLayoutEdoc, NumberMasksFollowTheDatabasesFillModeModel)
{
    // A 0 in the mask forces a digit and a 9 shows one only if needed: 0.5 gives "0.5" under
    // 990.99 but ".5" under 9999.99, and 7 gives "0007" under 0000. The sign follows the mask too:
    // S writes it in front even when positive, and MI puts a minus behind.
    const CasoNumeroMascara casos[] = {
        {"99990,00", 12.5, "12,50"},    // a comma in the mask is a decimal comma
        {"99990.00", 12.5, "12.50"},
        {"99990,00", 0, "0,00"},
        {"9999", 12.5, "13"},           // rounded half away from zero
        {"9999", -12.5, "-13"},
        {"9990.00", 1.005, "1.01"},     // the decimal value rounds, not its binary form just below
        {"9990.00", 9.995, "10.00"},
        {"9990.00", -0.285, "-0.29"},
        {"0000", 7, "0007"},
        {"990.99", 0.5, "0.5"},         // the 9 decimals lose their trailing zeros
        {"9999.99", 0.5, ".5"},
        {"9999.99", 0, "0."},            // a zero keeps its integer digit
        {"FM9999", 42, "42"},            // FM is removed from the mask
        {"999", 12345, "###"},           // too many digits: the mask's marks, cut to its length
        {"9G999D99", 1234.5, "1,234.5"},
        {"S999", -5, "-5"},
        {"S999", 5, "+5"},
        {"999MI", -5, "5-"},
        {"00000000000000", 11222333000181.0, "11222333000181"},
    };
    for (const CasoNumeroMascara& c : casos)
        EXPECT_EQ(formatarNumeroMascara(QString::fromUtf8(c.mascara), c.valor), QString::fromUtf8(c.esperado)) << c.mascara << " " << c.valor;
}

TEST(MascarasLayoutEdoc, AMaskTheModelDoesNotKnowRaises)
{
    // Since a comma is the decimal mark, "99,99,99" has two of them and is refused; an empty mask
    // is refused as well rather than giving an empty text.
    for (const char* mascara : {"99X9", "99,99,99", "", "AAAA"})
        EXPECT_THROW(formatarNumeroMascara(QString::fromUtf8(mascara), 1), Error) << mascara;
    // Three separate causes: an unknown element in the mask, a day that does not exist, and a text
    // that is no date.
    EXPECT_THROW(formatarDataHoraMascara(QStringLiteral("17/12/2026 08:05:09"), QStringLiteral("HH24:QQ")), Error);
    EXPECT_THROW(formatarDataHoraMascara(QStringLiteral("32/12/2026"), QStringLiteral("HH24:MI")), Error);
    EXPECT_THROW(formatarDataHoraMascara(QStringLiteral("abc"), QStringLiteral("HH24:MI")), Error);
}

TEST(MascarasLayoutEdoc, DateMasksOfTheDatabase)
{
    // The value is read day first, so 5/1/2026 is 5 January and gives 05-01-26. A value without a
    // time counts as midnight, and quoted text in the mask is copied without its quotes.
    const struct {
        const char* valor;
        const char* mascara;
        const char* esperado;
    } casos[] = {
        {"17/12/2026 08:05:09", "HH24:MI", "08:05"},
        {"17/12/2026 08:05:09", "DD/MM/YYYY HH24:MI:SS", "17/12/2026 08:05:09"},
        {"17/12/2026 14:05:09", "HH:MI AM", "02:05 PM"},
        {"17/12/2026 08:05:09", "HH24,MI", "08.05"},     // a comma of the mask is a point
        {"17/12/2026", "YYYYMMDD HH24MISS", "20261217 000000"},
        {"5/1/2026 23:59:00", "DD-MM-YY", "05-01-26"},
        {"17/12/2026 08:05:09", "\"dia \"DD", "dia 17"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(formatarDataHoraMascara(QString::fromUtf8(c.valor), QString::fromUtf8(c.mascara)), QString::fromUtf8(c.esperado)) << c.mascara;
}

TEST(MascarasLayoutEdoc, RightFillCutsOrFillsToTheMasksLength)
{
    // Only the length of the mask matters here, not its characters. Null and empty text both give
    // blanks over that length, and an empty mask leaves nothing at all.
    EXPECT_EQ(preencherDireita(QStringLiteral("XXXXX"), QStringLiteral("abc")), QStringLiteral("abc  "));
    EXPECT_EQ(preencherDireita(QStringLiteral("XX"), QStringLiteral("abcdef")), QStringLiteral("ab"));
    EXPECT_EQ(preencherDireita(QStringLiteral("XXX"), QVariant()), QStringLiteral("   "));
    EXPECT_EQ(preencherDireita(QStringLiteral("XXX"), QString()), QStringLiteral("   "));
    EXPECT_EQ(preencherDireita(QString(), QStringLiteral("a")), QString());
}

TEST(MascarasLayoutEdoc, EditMaskTextLaysTheLiteralsInAndBlanksTheMissingPlaces)
{
    // Text fills the places one by one, and literals are laid in between. In the last case the
    // typed comma takes a place of its own: "12,50" uses up the five places before the mask's
    // comma, and the two after it stay blank. A "!" moves the blanks to the left, and the third
    // part after the semicolons names the character for missing places.
    const struct {
        const char* mascara;
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"99/99/9999", "17122026", "17/12/2026"},
        {"999.999.999-99", "12345678901", "123.456.789-01"},
        {"99999", "12", "12   "},
        {"!99999", "12", "   12"},
        {"(99) 9999;0;_", "1133", "(11) 33__"},
        {"\\A99", "12", "A12"},
        {">99", "123", "123"},         // more text than places: the rest stays
        {"99990,00", "12,50", "12,50,  "},
    };
    for (const auto& c : casos)
        EXPECT_EQ(formatarTextoMascara(QString::fromUtf8(c.mascara), QString::fromUtf8(c.texto)), QString::fromUtf8(c.esperado)) << c.mascara;
}

TEST(MascarasLayoutEdoc, WorkstationDatesReadAndWritten)
{
    EXPECT_EQ(lerDataEstacao(QStringLiteral("17/12/2026")), QDate(2026, 12, 17));
    // The day comes first, and the two-digit year 26 is read as 2026.
    EXPECT_EQ(lerDataEstacao(QStringLiteral("1/2/26")), QDate(2026, 2, 1));
    EXPECT_FALSE(lerDataEstacao(QStringLiteral("12,50")).isValid());
    EXPECT_FALSE(lerDataEstacao(QStringLiteral("31/02/2026")).isValid());
    // A time after the date makes the text unreadable here, although the date itself is valid.
    EXPECT_FALSE(lerDataEstacao(QStringLiteral("17/12/2026 08:00:00")).isValid());

    // Day, hour, minute and second have one digit, so the leading zeros of dd and hh show, and
    // month 12 differs from minute 5: that tells the two meanings of mm apart. It is the month in
    // dd/mm/yyyy, but the minutes after hh, giving 08:05.
    const QDateTime m(QDate(2026, 12, 7), QTime(8, 5, 9));
    const struct {
        const char* padrao;
        const char* esperado;
    } casos[] = {
        {"dd/mm/yyyy", "07/12/2026"}, {"yyyymmdd", "20261207"}, {"d/m/yy", "7/12/26"},
        {"hh:nn:ss", "08:05:09"},     {"hh:mm", "08:05"},       {"'dia' dd", "dia 07"},
        {"dd.mm.yyyy", "07.12.2026"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(formatarDataEstacao(QString::fromUtf8(c.padrao), m), QString::fromUtf8(c.esperado)) << c.padrao;
    // The type of the value chooses the form: a date alone has no time, a date with time shows
    // seconds, and a number has a decimal comma.
    EXPECT_EQ(textoValorEstacao(QDate(2026, 12, 7)), QStringLiteral("07/12/2026"));
    EXPECT_EQ(textoValorEstacao(m), QStringLiteral("07/12/2026 08:05:09"));
    EXPECT_EQ(textoValorEstacao(12.5), QStringLiteral("12,5"));
}

} // namespace
} // namespace kavro::test
