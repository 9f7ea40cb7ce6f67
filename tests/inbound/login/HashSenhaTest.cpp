// The salted hash of the embedded database's logins: what confirms, what never does.
#include "inbound/login/HashSenha.h"

#include <gtest/gtest.h>

using namespace kavro::inbound;

namespace {
// The members are ln, r and p, as the prefix of the hash shows. In scrypt ln is the base-two
// logarithm of the cost, so 10 means 1024 where the default 15 means 32768; the low value keeps
// the many hashes here quick.
const CustoHashSenha kCustoLeveTeste{10, 8, 1};
}

TEST(HashSenha, OnlyTheSamePasswordConfirms)
{
    // One hash serves all the candidates, since its salt is read back from the text when checking.
    const QString hash = geraHashSenha(QStringLiteral("Senha Forte-1"), kCustoLeveTeste);
    struct Caso {
        QString senha;
        bool confere;
    } const casos[] = {
        {"Senha Forte-1", true},
        {"senha forte-1", false},    // capitals count
        {"Senha Forte-1 ", false},   // so do blanks
        {"Senha Forte-", false},
        {"", false},
        {QString::fromUtf8("Senha Forte-1\xc3\xa9"), false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(confereHashSenha(c.senha, hash), c.confere) << qPrintable(c.senha);
}

TEST(HashSenha, EachHashHasItsOwnSaltAndCarriesItsCost)
{
    const QString a = geraHashSenha(QStringLiteral("igual"), kCustoLeveTeste);
    const QString b = geraHashSenha(QStringLiteral("igual"), kCustoLeveTeste);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("$scrypt$ln=10,r=8,p=1$"))) << qPrintable(a);
    EXPECT_FALSE(a.contains(QStringLiteral("igual")));
    // With no cost argument the default applies, and the text records it, so hashes of different
    // costs can be checked side by side.
    EXPECT_TRUE(geraHashSenha(QStringLiteral("x")).startsWith(QStringLiteral("$scrypt$ln=15,r=8,p=1$")));
    // the same password in composed and decomposed form is one password
    const QString composta = QString::fromUtf8("Jos\xc3\xa9"), decomposta = QString::fromUtf8("Jose\xcc\x81");
    // The two strings differ in code points, U+00E9 against e followed by U+0301. They can match
    // only if both functions bring the text to one form before hashing.
    EXPECT_TRUE(confereHashSenha(decomposta, geraHashSenha(composta, kCustoLeveTeste)));
}

TEST(HashSenha, AMalformedOrOverpricedHashNeverConfirms)
{
    const QString bom = geraHashSenha(QStringLiteral("abc"), kCustoLeveTeste);
    // The text starts with the separator, so the first part is empty and the salt and hash are
    // parts 3 and 4.
    const QStringList partes = bom.split('$');   // "", scrypt, cost, salt, hash
    const QString sal = partes[3], hash = partes[4];
    // The untouched hash has to confirm first; otherwise the refusals below would prove nothing
    // about the changes made to it.
    ASSERT_TRUE(confereHashSenha(QStringLiteral("abc"), bom));
    const QString casos[] = {
        QString(),
        QStringLiteral("abc"),
        "$pbkdf2$ln=10,r=8,p=1$" + sal + "$" + hash,
        "$scrypt$ln=30,r=8,p=1$" + sal + "$" + hash,   // a stored text must not stall the check
        "$scrypt$ln=10,r=64,p=1$" + sal + "$" + hash,
        "$scrypt$ln=10,r=8,p=16$" + sal + "$" + hash,
        "$scrypt$ln=4,r=8,p=1$" + sal + "$" + hash,
        "$scrypt$ln=10,r=0,p=1$" + sal + "$" + hash,
        "$scrypt$r=8,ln=10,p=1$" + sal + "$" + hash,
        "$scrypt$ln=10,r=8,p=1$" + sal + "$" + hash.left(hash.size() - 4),
        "$scrypt$ln=10,r=8,p=1$" + sal + "$" + hash + "$",
        "$scrypt$ln=10,r=8,p=1$$" + hash,
        "$scrypt$ln=10,r=8,p=1$" + sal + "$*" + hash.mid(1),
        "scrypt$ln=10,r=8,p=1$" + sal + "$" + hash,
    };
    for (const QString& c : casos)
        EXPECT_FALSE(confereHashSenha(QStringLiteral("abc"), c)) << qPrintable(c);
    // Making a hash at an excessive cost throws, while checking one just returns false.
    EXPECT_THROW(geraHashSenha(QStringLiteral("abc"), {25, 8, 1}), std::exception);
}
