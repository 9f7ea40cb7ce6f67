// Texts wider than their column refused by the update object before the write, with the field and
// its width, on both backends; the record keeps what was typed and the next save writes it.
#include "TestDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/TextWidths.h"
#include "platform/db/UpdateSQL.h"

using kavro::Error;
using kavro::db::ColumnParam;
using kavro::db::Query;
using kavro::db::UpdateSQL;

// A column is listed just when its whole value is one bare parameter. NVL(:VALOR, 0) and ROUND(:V,
// 2) leave VALOR out, since the length of the parameter is then not the length of what is stored.
TEST(TextWidths, TheColumnsWrittenStraightFromAParameterAreReadFromInsertsAndUpdates)
{
    struct Caso {
        const char* sql;
        QStringList esperado;   // TABLE.COLUMN=param
    };
    // The second statement writes its schema, table and alias in lower case, yet the names come
    // back in upper case and without the alias. The comma inside 'X,Y' must not split the SET
    // list, and the parameter in the WHERE is not a written column. The third holds two statements
    // in one block, with a comment between SET and WHERE.
    const Caso casos[] = {
        {"INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, OBSERVACAO) VALUES (:SEQ, NVL(:VALOR, 0), :OBSERVACAO)",
         {"KAVRO_FIN.TITULO_PAGAR.SEQUENCIAL_TITULO_PAGAR=SEQ", "KAVRO_FIN.TITULO_PAGAR.OBSERVACAO=OBSERVACAO"}},
        {"/*PRG #1754*/ UPDATE kavro_mat.item_entrada i SET i.DETALHES = :DETALHES, VALOR = ROUND(:V, 2), NCM = 'X,Y'"
         " WHERE i.SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA",
         {"KAVRO_MAT.ITEM_ENTRADA.DETALHES=DETALHES"}},
        {"BEGIN UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = :OBS -- nota\n WHERE X = 1; "
         "INSERT INTO KAVRO.LOG_KAVRO (USUARIO, OBSERVACAO) VALUES (USER, :TEXTO); END;",
         {"KAVRO.LOG_KAVRO.OBSERVACAO=TEXTO", "KAVRO_MAT.NOTA_ENTRADA.OBSERVACOES=OBS"}},
        {"DELETE FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA", {}},
    };
    for (const Caso& c : casos) {
        QStringList lidos;
        for (const ColumnParam& p : kavro::db::columnsWrittenFromParams(QString::fromUtf8(c.sql)))
            lidos << p.table + '.' + p.column + '=' + p.param;
        // Sorting both sides keeps the order of discovery out of the comparison: in the third case
        // the UPDATE comes first in the SQL but second in the expected list.
        lidos.sort();
        QStringList esperado = c.esperado;
        esperado.sort();
        EXPECT_EQ(lidos, esperado) << c.sql;
    }
}

// Adds nothing to DbTest; its own name ties the TEST_P below to the suite instantiated at the end.
class TextWidthsDb : public kavro::test::DbTest {};

// A refusal without a caption names the column as the screens would: words, and the accents of the
// endings its name was written without.
TEST(TextWidths, AColumnsReadableNameHasTheAccentsOfItsEndings)
{
    // Only the first word gets a capital. Leading, trailing and doubled underscores make no empty
    // words, so _CODIGO__EMPRESA_ gives two words with one blank between them.
    const struct {
        const char* coluna;
        const char16_t* legenda;
    } casos[] = {
        {"OBSERVACOES", u"Observações"},
        {"DESCRICAO_NATUREZA_OPERACAO", u"Descrição natureza operação"},
        {"DATA_EMISSAO", u"Data emissão"},
        {"INFORMACOES_ADICIONAIS_FISCO", u"Informações adicionais fisco"},
        {"DIVISOES", u"Divisões"},
        {"VALOR_ICMS_ST", u"Valor icms st"},
        {"SAO_PAULO", u"Sao paulo"},   // a word that is only the ending is left as it stands
        {"_CODIGO__EMPRESA_", u"Codigo empresa"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(kavro::db::readableColumnName(QString::fromLatin1(c.coluna)), QString::fromUtf16(c.legenda)) << c.coluna;
}

// With cached updates, post only keeps the change in the query; the width is checked when
// applyUpdates runs the update object's statement.
TEST_P(TextWidthsDb, AnItemAndATitleTextWiderThanItsColumnIsRefusedAndTheFixedTextIsSaved)
{
    // Both rows start with their text column null, which later shows that the refused write left
    // nothing behind.
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 1)");
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (1, 10)");
    struct Caso {
        const char* tabela;
        const char* chave;
        const char* coluna;
        int largura;
        const char* legenda;   // the field has no caption: the column's readable name
    };
    for (const Caso c : {Caso{"KAVRO_MAT.ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA", "DETALHES", 500, "Detalhes"},
                         Caso{"KAVRO_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR", "OBSERVACAO", 4000, "Observação"}}) {
        SCOPED_TRACE(c.coluna);
        const QString tabela = QString::fromLatin1(c.tabela), chave = QString::fromLatin1(c.chave), coluna = QString::fromLatin1(c.coluna);
        UpdateSQL upd;
        // The text column takes its parameter directly, the form whose width can be checked. For
        // the first case this gives SET DETALHES = :DETALHES.
        upd.modifySQL() << QStringLiteral("UPDATE %1 SET %2 = :%2 WHERE %3 = :OLD_%3").arg(tabela, coluna, chave);
        Query q(db());
        q.setUpdateObject(&upd);
        q.setCachedUpdates(true);
        q.sql() << QStringLiteral("SELECT %1, %2 FROM %3").arg(chave, coluna, tabela);
        q.open();
        q.edit();
        q.fieldByName(coluna).setAsString(QString(c.largura + 1, QLatin1Char('x')));
        q.post();
        try {
            q.applyUpdates();
            ADD_FAILURE() << "a text one character too wide was written";
        } catch (const Error& e) {
            // For DETALHES the message must give 500 as the limit and 501 as the length typed.
            EXPECT_EQ(e.message(),
                      QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres e o texto informado tem %3. Por favor, verifique!")
                          .arg(QString::fromUtf8(c.legenda))
                          .arg(c.largura)
                          .arg(c.largura + 1));
        }
        EXPECT_EQ(linhas(QStringLiteral("SELECT COALESCE(%1, 'vazio') FROM %2").arg(coluna, tabela)), QStringList{"vazio"});
        // the text at its full width goes through
        q.edit();
        // The same row is edited again with no cancel or reopen after the refusal, so a failed
        // applyUpdates must leave the query usable.
        q.fieldByName(coluna).setAsString(QString(c.largura, QLatin1Char('y')));
        q.post();
        q.applyUpdates();
        q.commitUpdates();
        // The limit is inclusive: 500 characters are stored whole where 501 were refused.
        EXPECT_EQ(linhas(QStringLiteral("SELECT LENGTH(%1) FROM %2").arg(coluna, tabela)), QStringList{QString::number(c.largura)});
    }
}

KAVRO_DB_TEST_SUITE(TextWidthsDb);
