// Access key against the typed invoice data.
#include "core/U_KAVRO_ChaveAcesso.h"

#include <gtest/gtest.h>

namespace {
namespace chaveacesso {

using namespace kavro::core;

// An authorised NF-e: state 41, July 2017, issuer 06117473000150, model 55, series 1, number 46320.
const QString chave = QStringLiteral("41170706117473000150550010000463202612756525");
// A key of the series range 890-899 (issued by a natural person without the issuer's CNPJ).
const QString chaveSerie890 = QStringLiteral("35240112345678000195558901234567891123456780");

// Opens the message when fields differ. The length and check digit refusals come without it and
// without the closing line.
const QString cabecalho = QStringLiteral("Divergencia entre Chave de Acesso e Informação Digitada na Nota: \r\n");
const QString rodape = QStringLiteral("Por Favor Corrija a Informação e Tente Novamente!");

// One call and the whole message it must give; an empty message means that the key was accepted.
struct CasoChave {
    const char* nome;
    QString chave;
    int uf;
    QString documento;
    // A second document that the key may match instead. When it is empty, the document is not
    // compared at all.
    QString alternativo;
    int numero, serie, modelo;
    QDate emissao;
    QString esperado;
};

// The cases show the order of the checks: length, then check digit, then fields. A key with a
// wrong check digit and number 0 gets the check digit message alone. The letter replaces the
// character at index 30, so the key keeps its 44 characters and gets past the length check.
// Differing fields are gathered in one message, in a fixed order from state to number.
TEST(ChaveAcesso, Table)
{
    const QDate emissao(2017, 7, 12);
    const CasoChave casos[] = {
        {"agrees (document without its leading zero)", chave, 41, "6117473000150", "99999999000199", 46320, 1, 55, emissao, ""},
        {"agrees through the alternative document", chave, 41, "11111111000111", "06117473000150", 46320, 1, 55, emissao, ""},
        {"no alternative document: the document is not compared", chave, 41, "11111111000111", "", 46320, 1, 55, emissao, ""},
        {"neither document", chave, 41, "11111111000111", "22222222000122", 46320, 1, 55, emissao,
         cabecalho + "   CNPJ/CPF inválido\r\n" + rodape},
        {"every field differs", chave, 35, "11111111000111", "22222222000122", 1, 2, 57, QDate(2018, 8, 1),
         cabecalho + "   Estado inválido\r\n   Mês Inválido\r\n   Ano Inválido\r\n   CNPJ/CPF inválido\r\n"
                     "   Modelo inválido\r\n   Série inválida\r\n   Número inválido\r\n" + rodape},
        {"series 890-899 skips the document", chaveSerie890, 35, "11111111000111", "22222222000122", 123456789, 890, 55,
         QDate(2024, 1, 15), ""},
        {"empty document: only length and check digit", chave, 0, "", "x", 0, 0, 0, QDate(), ""},
        {"43 digits", chave.left(43), 41, "06117473000150", "", 46320, 1, 55, emissao,
         "Chave de Acesso deve possuir 44 dígitos\r\n"},
        {"45 digits", chave + "1", 41, "06117473000150", "", 46320, 1, 55, emissao,
         "Chave de Acesso deve possuir 44 dígitos\r\n"},
        {"wrong check digit", chave.left(43) + "6", 41, "", "", 0, 0, 0, emissao, "Chave de Acesso Inválida!\r\n"},
        {"a letter in the key", chave.left(30) + "A" + chave.mid(31), 41, "06117473000150", "", 46320, 1, 55, emissao,
         "Chave de Acesso Inválida!\r\n"},
        {"a letter as check digit", chave.left(43) + "X", 41, "", "", 0, 0, 0, emissao, "Chave de Acesso Inválida!\r\n"},
    };
    for (const auto& c : casos) {
        // Old text in the output must be gone after the call, also when the key is accepted and
        // there is nothing to report.
        QString mensagens = QStringLiteral("stale");
        validaChaveAcesso(c.chave, c.uf, c.documento, mensagens, c.alternativo, c.numero, c.serie, c.modelo, c.emissao);
        EXPECT_EQ(mensagens, c.esperado) << c.nome;
    }
}

} // namespace chaveacesso
} // namespace
