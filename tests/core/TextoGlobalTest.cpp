// Text and SQL-text helpers of the global routines.
#include "core/U_KAVRO_Texto.h"
#include "core/U_KAVRO_TextoSQL.h"

#include <gtest/gtest.h>

using namespace kavro::core;

namespace {

// Checks the helpers against literal expectations, with no fixture or database behind them. The
// last test matters most for order: it edits one SQL line list in place, switching sections on and
// off, so each check starts from what the previous call left. Being back at the starting list is
// what shows that a switch loses nothing.
TEST(TextoGlobal, Helpers)
{
    // The scan goes left to right over the source only: the first two letters become b and the odd
    // third stays.
    EXPECT_EQ(substituiTexto("aaa", "aa", "b"), "ba");
    // The inserted text is not searched again, or a replacement holding its own search text would
    // not end.
    EXPECT_EQ(substituiTexto("a", "a", "aa"), "aa");
    EXPECT_EQ(substituiTexto("abc", "", "x"), "abc");
    EXPECT_EQ(juntaLinhas(" x \r\n y  "), "x y");
    EXPECT_EQ(juntaLinhas("a\nb\rc\r\n"), "a b c");
    EXPECT_EQ(juntaLinhas(""), "");
    EXPECT_EQ(nomeArquivoValido("a/b:c"), "a-b-c");
    EXPECT_EQ(nomeArquivoValido("\"*<>?\\|\t"), "-------\t");
    EXPECT_EQ(nomeMes(3), QStringLiteral("Março"));
    EXPECT_EQ(nomeMes(12), "Dezembro");
    EXPECT_EQ(nomeMes(13), "");
    EXPECT_EQ(iif(true, 1, 2), QVariant(1));
    EXPECT_EQ(iif(QVariant(), 1, 2), QVariant(2));
}

TEST(TextoGlobal, DivideTexto)
{
    const struct {
        const char* texto;
        QStringList partes;
    } casos[] = {
        {"a|b|c", {"a", "b", "c"}},
        {"a|b|", {"a", "b", ""}},
        {"|a", {"", "a"}},
        {"a\r\n|b\r|c\n", {"a", "b", "c"}},
        {"semdelimitador", {"semdelimitador"}},
        {"", {}},
        {"\r\n", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(divideTexto(QString::fromLatin1(c.texto), "|"), c.partes) << c.texto;
    // Each character of the second argument is a delimiter by itself, not the pair as one string.
    EXPECT_EQ(divideTexto("a;b|c", ";|"), QStringList({"a", "b", "c"}));
}

TEST(TextoGlobal, OptionalSqlSections)
{
    const QStringList desligada = {
        "SELECT * FROM KAVRO_MAT.NOTA_ENTRADA n",
        " WHERE 1 = 1",
        "/*F1(R) AND n.codigo_empresa = ::empresa F1(R)*/",
        "/*F2(R) AND n.serie = ::serie F2(R)*/",
        "/*F1(R) AND n.codigo_fornecedor = ::fornecedor F1(R)*/",
    };
    // Switching on closes the comment right after the marker and turns each :: of that section
    // into a live : parameter; F2 keeps its doubled colons.
    const QStringList ligadaF1 = {
        "SELECT * FROM KAVRO_MAT.NOTA_ENTRADA n",
        " WHERE 1 = 1",
        "/*F1(I)*/ AND n.codigo_empresa = :empresa /*F1(F)*/",
        "/*F2(R) AND n.serie = ::serie F2(R)*/",
        "/*F1(I)*/ AND n.codigo_fornecedor = :fornecedor /*F1(F)*/",
    };
    QStringList sql = desligada;
    alternaMacrosSQL(sql, {"F1"}, true);
    EXPECT_EQ(sql, ligadaF1);
    alternaMacrosSQL(sql, {"F1"}, false);
    EXPECT_EQ(sql, desligada);

    // A name whose markers are absent and switching a section to the state it is in change nothing.
    alternaMacrosSQL(sql, {"F9"}, true);
    alternaMacrosSQL(sql, {"F1", "F2"}, false);
    EXPECT_EQ(sql, desligada);

    // Several lines inside one section.
    QStringList varias = {"/*CRITERIO-01(R)", " AND a = ::a", " AND b = ::b CRITERIO-01(R)*/"};
    // The opening and closing markers lie on different lines, and the line between them must lose
    // its doubled colon too.
    alternaMacrosSQL(varias, {"CRITERIO-01"}, true);
    EXPECT_EQ(varias, QStringList({"/*CRITERIO-01(I)*/", " AND a = :a", " AND b = :b /*CRITERIO-01(F)*/"}));

    // Markers replaced in every line.
    QStringList filtro = {"SELECT * FROM T", " WHERE 1 = 1 /*FILTRO*/ /*FILTRO*/"};
    substituiTextoSQL(filtro, "/*FILTRO*/", "AND y = 2");
    EXPECT_EQ(filtro, QStringList({"SELECT * FROM T", " WHERE 1 = 1 AND y = 2 AND y = 2"}));

    // A closing marker before any opening is left alone and does not stop the switch.
    QStringList torta = {"x F1(R)*/", "/*F1(R) AND c = ::c F1(R)*/"};
    alternaMacrosSQL(torta, {"F1"}, true);
    EXPECT_EQ(torta, QStringList({"x F1(R)*/", "/*F1(I)*/ AND c = :c /*F1(F)*/"}));
}

} // namespace
