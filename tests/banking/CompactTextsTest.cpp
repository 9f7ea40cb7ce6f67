// The text fields of the engine's values (one shared block per object), the in-place field fitter
// and check digits against their QString forms.
#include "platform/core/CheckDigits.h"
#include "banking/Montagem.h"
#include "banking/TextosCompactos.h"
#include "banking/gbCobranca.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kavro::banking {
namespace {

TEST(TextosCompactos, CopiesShareUntilOneSideWrites)
{
    TextosCompactos a;
    a.definir(0, QStringLiteral("agência"));
    a.definir(3, QStringLiteral("conta"));
    TextosCompactos b = a;
    EXPECT_TRUE(a.compartilhado());
    b.definir(0, QStringLiteral("outra"));
    EXPECT_EQ(a.texto(0), QStringLiteral("agência"));
    EXPECT_EQ(b.texto(0), QStringLiteral("outra"));
    EXPECT_EQ(b.texto(3), QStringLiteral("conta"));
    EXPECT_FALSE(a.compartilhado());

    // Writing what a field already holds changes nothing, so the copies stay shared.
    TextosCompactos c = a;
    c.definir(3, QStringLiteral("conta"));
    EXPECT_TRUE(c.compartilhado());

    // Fields grow, shrink, empty and take a value read from the same object.
    c.definir(1, QStringLiteral("meio"));
    c.definir(0, QString());
    c.definirUtf8(2, c.utf8(3));
    c.definir(3, QStringLiteral("c"));
    EXPECT_EQ(c.texto(0), QString());
    EXPECT_EQ(c.texto(1), QStringLiteral("meio"));
    EXPECT_EQ(c.texto(2), QStringLiteral("conta"));
    EXPECT_EQ(c.texto(3), QStringLiteral("c"));
    EXPECT_EQ(c.texto(20), QString());
    EXPECT_EQ(a.texto(3), QStringLiteral("conta"));
    for (int i = 0; i < 4; ++i)
        c.definir(i, QString());
    EXPECT_EQ(c.bytesAlocados(), 0u); // all empty: no block
}

TEST(TextosCompactos, EveryStringComesBackAsItWent)
{
    const QString textos[] = {
        QStringLiteral("São João, nº 10"),
        QString::fromUtf8("\xe2\x80\x9c" "aspas" "\xe2\x80\x9d \xe2\x82\xac"), // “aspas” €
        QString::fromUtf8("\xf0\x9f\x90\x84"),                                    // outside the BMP
        QStringLiteral("linha 1\nlinha 2\ttab"),
        QStringLiteral(" espaços nas pontas "),
    };
    TextosCompactos t;
    for (int i = 0; i < 5; ++i)
        t.definir(i, textos[i]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.texto(i), textos[i]) << i;

    // Latin-1 bytes (a return file's text) above 127 are their own characters.
    t.definir(0, QLatin1StringView("JOS\xC9 A\xC7O"));
    EXPECT_EQ(t.texto(0), QStringLiteral("JOSÉ AÇO"));
}

// A blank field of a return file is read as a view without storage (null data, no bytes): written
// into a new block or in place, it copies nothing and leaves the others as they were.
TEST(TextosCompactos, AnEmptyViewWithoutStorageIsWrittenAsAnEmptyField)
{
    TextosCompactos novo;
    novo.definir(1, QStringLiteral("depois"));
    novo.definir(0, QLatin1StringView());
    EXPECT_TRUE(novo.vazio(0));
    EXPECT_EQ(novo.texto(1), QStringLiteral("depois"));

    TextosCompactos noLugar;
    noLugar.definir(0, QStringLiteral("nome"));
    noLugar.definir(1, QStringLiteral("conta"));
    noLugar.definirUtf8(0, std::string_view());
    EXPECT_TRUE(noLugar.vazio(0));
    EXPECT_EQ(noLugar.texto(1), QStringLiteral("conta"));
}

TEST(TextosCompactos, TooMuchTextIsRefusedAndTheOldValueStays)
{
    TextosCompactos t;
    t.definir(0, QStringLiteral("antes"));
    t.definir(1, QString(40000, QLatin1Char('x')));
    EXPECT_THROW(t.definir(2, QString(30000, QLatin1Char('y'))), kavro::Error);
    EXPECT_EQ(t.texto(0), QStringLiteral("antes"));
    EXPECT_EQ(t.texto(1).size(), 40000);
    EXPECT_TRUE(t.vazio(2));
}

TEST(TgbTitulo, InstructionLinesAndPlaceOfPaymentAsSet)
{
    const QStringList listas[] = {
        {}, {QString()}, {QString(), QString()}, {QStringLiteral("a"), QString(), QStringLiteral("c")},
        {QStringLiteral("com\nquebra"), QStringLiteral("Após o vencimento")},
    };
    for (const QStringList& linhas : listas) {
        TgbTitulo t;
        t.SetInstrucoes(linhas);
        EXPECT_EQ(t.Instrucoes(), linhas) << linhas.join(QLatin1Char('|')).toStdString();
    }

    TgbTitulo t;
    EXPECT_EQ(t.LocalPagamento(), TgbTitulo::LocalPagamentoPadrao);
    t.SetLocalPagamento(QStringLiteral("PAGÁVEL SOMENTE NO BANCO"));
    TgbTitulo copia;
    copia.Assign(t);
    EXPECT_EQ(copia.LocalPagamento(), QStringLiteral("PAGÁVEL SOMENTE NO BANCO"));
    t.SetLocalPagamento(QString());
    EXPECT_EQ(t.LocalPagamento(), QString()); // an empty place is a value of its own
    copia.Assign(t);
    EXPECT_EQ(copia.LocalPagamento(), QString());
    t.SetLocalPagamento(TgbTitulo::LocalPagamentoPadrao);
    EXPECT_EQ(t.LocalPagamento(), TgbTitulo::LocalPagamentoPadrao);
}

// The in-place fitter gives what FormatarCampo gives, also where it must fall back to it.
TEST(AjustarCampo, SameAsFormatarCampo)
{
    const char* const textos[] = {"", "123", "  7 ", "ação", "João?", "a\x01" "b", "x\x7F", "Rua X, 10",
                                  "ÑÇÜéõ", "Åßº", "50% @a", "12345678901234567890", "\t\n", "ÿµ",
                                  // a no-break space or a C1 control at the ends stays (a blank after cleaning)
                                  "\xC2\xA0x\xC2\xA0", "\xC2\x85" "a ", " Ãé ",
                                  // not Latin-1, or not UTF-8: FormatarCampo's own way
                                  "ı", "€ 5", "a😀b", "\xC3", "\xC3(", "\xE9t\xE9", "\xC2"};
    // every Latin-1 character from U+0080, between letters and at the ends
    std::vector<std::string> latin1;
    for (unsigned c = 0x80; c <= 0xFF; ++c) {
        const std::string utf8{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        latin1.push_back("a" + utf8 + "b");
        latin1.push_back(utf8 + "c");
        latin1.push_back("d" + utf8);
    }
    const struct {
        int tamanho;
        bool esquerda;
        char preenchimento;
    } formas[] = {{0, false, '0'}, {1, false, '0'}, {5, false, '0'}, {5, true, ' '},
                  {8, true, '0'},  {3, false, '-'}, {6, true, 'x'},  {20, false, 'Z'}, {7, true, '\xE9'}};
    std::vector<std::string> todos(std::begin(textos), std::end(textos));
    todos.push_back(" " + std::string(300, 'x') + "é"); // longer than the fitter's own buffer
    todos.insert(todos.end(), latin1.begin(), latin1.end());
    // every ASCII byte in the fitter's words of eight and in the bytes after them
    for (int c = 1; c < 0x80; ++c) {
        for (const std::size_t em : {0, 3, 7, 8, 12, 16}) {
            std::string texto = "ABCDEFGH12345678Z";
            texto[em] = static_cast<char>(c);
            todos.push_back(texto);
        }
    }
    for (const std::string& texto : todos) {
        for (const auto& f : formas) {
            const QString esperado = FormatarCampo(QString::fromUtf8(texto.data(), qsizetype(texto.size())), f.tamanho,
                                                   f.esquerda, QLatin1Char(f.preenchimento));
            Montagem m;
            m.campo(texto, f.tamanho, f.esquerda, f.preenchimento);
            EXPECT_EQ(m.paraQString(), esperado) << texto << " / " << f.tamanho << " " << f.esquerda;
        }
    }
}

TEST(CheckDigits, InPlaceFormsAgreeAndNameTheBadCharacter)
{
    const char* const valores[] = {"", "0", "3419109123", "12345678901234567890123456789012345678901234567890",
                                   "99999999999999999999999999999999999999999999999999999999999999999999"};
    for (const char* v : valores) {
        const QString q = QString::fromLatin1(v);
        EXPECT_EQ(QString::number(Modulo10Digito(v)), Modulo10(q)) << v;
        for (const int base : {2, 7, 9, 10}) {
            EXPECT_EQ(QString::number(Modulo11Resto(v, base)), Modulo11(q, base, true)) << v << " " << base;
            EXPECT_EQ(QString::number(Modulo11Digito(v, base)), Modulo11(q, base, false)) << v << " " << base;
            EXPECT_EQ(QString::number(Modulo11VarianteDigito(v, base)), Modulo11Variante(q, base, false)) << v;
        }
    }
    const std::pair<const char*, const char*> ruins[] = {
        {"12a", "'a' não é um valor inteiro válido"},
        {"1b3c", "'c' não é um valor inteiro válido"}, // read from the right
        {"9\xc3\xa9" "1", "'é' não é um valor inteiro válido"},
    };
    for (const auto& [valor, mensagem] : ruins) {
        for (const auto& rotina : std::initializer_list<std::function<void()>>{
                 [&] { Modulo10Digito(valor); }, [&] { Modulo11Digito(valor, 9); }, [&] { Modulo11Resto(valor, 7); }}) {
            try {
                rotina();
                ADD_FAILURE() << valor;
            } catch (const ErroConversao& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(mensagem)) << valor;
            }
        }
    }
}

} // namespace
} // namespace kavro::banking
