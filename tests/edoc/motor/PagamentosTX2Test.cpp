// The card-brand tables of the payment groups, the 16–19 codes and the coupon's e-mail lines.
#include "edoc/motor/PagamentosTX2.h"

#include <gtest/gtest.h>

using namespace kavro::edoc;

// The two lookups differ in how they compare. The coupon accepts a table name anywhere inside the
// text, so a longer text such as "REDE MASTERCARD DEBITO" gives 02, while the NF-e needs the whole
// text to be a table name and gives 99.
TEST(PagamentosTX2, TheCouponBrandIsTheFirstContainedOneAndTheNFeBrandAnEqualOne)
{
    struct Caso {
        const char* texto;
        const char* cupom;
        const char* nfe;
    };
    // "AMEREICAN EXPRESS" is matched on the NF-e side exactly as spelled here, beside the usual
    // spelling, so both must keep giving 03. Text that matches nothing, the empty text included,
    // gives 99.
    const Caso casos[] = {
        {"Visa", "01", "01"},
        {"REDE MASTERCARD DEBITO", "02", "99"},
        {"American Express", "03", "03"},
        {"AMEREICAN EXPRESS", "99", "03"},
        {"AMERICAN EXPRESS CORPORATE", "03", "99"},
        {"Diners Club", "05", "05"},
        {"HIPERCARD", "07", "07"},   // HIPERCARD before HIPER
        {"HIPER", "17", "17"},
        {"Ticket Alimentação", "27", "99"},
        {"Bandeira nova", "99", "99"},
        {"", "99", "99"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(bandeiraCartaoCupom(QString::fromUtf8(c.texto)), QString::fromLatin1(c.cupom)) << c.texto;
        EXPECT_EQ(bandeiraCartaoNFe(QString::fromUtf8(c.texto)), QString::fromLatin1(c.nfe)) << c.texto;
    }
}

TEST(PagamentosTX2, CodesSixteenToNineteenWaitForTheTechnicalNote)
{
    for (const char* c : {"16", "17", "18", "19"})
        EXPECT_TRUE(codigoPagamentoNotaTecnica2020006(QString::fromLatin1(c))) << c;
    for (const char* c : {"15", "20", "01", "99", ""})
        EXPECT_FALSE(codigoPagamentoNotaTecnica2020006(QString::fromLatin1(c))) << c;
}

TEST(PagamentosTX2, TheCouponsEmailLinesByKind)
{
    // A recipient of spaces alone counts as none, so no line is produced, not even the subject.
    EXPECT_TRUE(linhasEmailCupom("  ", TipoEnvioEmailCupom::NFCe).isEmpty());
    // The space after "Assunto=" is part of the expected line.
    EXPECT_EQ(linhasEmailCupom("a@b.com", TipoEnvioEmailCupom::NFCe),
              (QStringList{"EmailDestinatario=a@b.com", "Assunto= Você recebeu uma NFC-e!", "Texto=Segue em anexo o XML e o PDF da NFC-e",
                           "AnexaPDF=1"}));
    EXPECT_EQ(linhasEmailCupom("a@b.com", TipoEnvioEmailCupom::NFe),
              (QStringList{"EmailDestinatario=a@b.com", "Assunto= Você recebeu uma NF-e!", "Texto=Segue em anexo o XML e o PDF da NF-e",
                           "AnexaPDF=1"}));
}
