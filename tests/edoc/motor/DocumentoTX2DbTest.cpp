// The TX2 writer on both backends: the field-line rule and a document held as data (groups, rows,
// children bound by a column of their row, the hooks).
#include "DataBaseDbTest.h"

#include "edoc/motor/DocumentoTX2.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace kavro;
using kavro::edoc::ContextoTX2;
using kavro::edoc::GrupoTX2;
using kavro::edoc::LinhasGrupoTX2;

namespace {

// Three items over two notes and the additions of one item are enough to tell apart a null from a
// blank, a first row from all rows, and a parent with children from one without. The tests build
// groups as data and compare the lines they write.
class DocumentoTX2Db : public test::DataBaseDbTest {
protected:
    void SetUp() override
    {
        test::DataBaseDbTest::SetUp();
        if (IsSkipped())
            return;
        db().execNative(QStringLiteral("CREATE TABLE TX2_ITEM_TESTE (ID INTEGER, NOME VARCHAR(60), OBS VARCHAR(200), ID_NOTA INTEGER)"));
        db().execNative(QStringLiteral("CREATE TABLE TX2_ADICAO_TESTE (ID_ITEM INTEGER, NADICAO INTEGER)"));
        // Holds a line break, an indent and trailing blanks together; the expected field is "linha
        // um linha dois", with one space in the middle and none at the end.
        exec("INSERT INTO TX2_ITEM_TESTE VALUES (1, 'Boi casado', 'linha um\r\n  linha dois  ', 7)");
        // The blank name and the null note sit in one row, because the two are treated
        // differently: the blank gives a tag with no value, the null gives no line.
        exec("INSERT INTO TX2_ITEM_TESTE VALUES (2, ' ', NULL, 7)");
        // Belongs to note 8, so it has to be missing when the items of note 7 are written.
        exec("INSERT INTO TX2_ITEM_TESTE VALUES (3, 'Outra nota', NULL, 8)");
        // Items 2 and 3 have no additions, which leaves them as parents whose child group finds no
        // row.
        exec("INSERT INTO TX2_ADICAO_TESTE VALUES (1, 1)");
        exec("INSERT INTO TX2_ADICAO_TESTE VALUES (1, 2)");
    }
    void TearDown() override
    {
        // Nothing was created after a skip, so there is nothing to drop.
        if (!IsSkipped()) {
            db().execNative(QStringLiteral("DROP TABLE TX2_ITEM_TESTE"));
            db().execNative(QStringLiteral("DROP TABLE TX2_ADICAO_TESTE"));
        }
        test::DataBaseDbTest::TearDown();
    }
    // Opens the query and applies the field-line rule once, to the row the query stands on. The
    // SQL passed in should therefore select one row at most and have no parameters, as none is
    // bound.
    QStringList campos(const QString& sql)
    {
        db::Query q;
        q.sql() << sql;
        q.open();
        QStringList linhas;
        edoc::adicionarTagsTX2(linhas, q);
        return linhas;
    }
};

TEST_P(DocumentoTX2Db, TheFieldLineRuleSkipsNullsAndTheKeyJoinsLinesAndKeepsABlankAsEmpty)
{
    struct Caso {
        const char* sql;
        QStringList esperado;
    };
    // The last column is taken as the key whatever its name. That is why the third case, whose
    // single column is xProd_I04, writes nothing although the row exists. The fourth finds no row
    // and also gives an empty list.
    const Caso casos[] = {
        {"SELECT NOME AS \"xProd_I04\", OBS AS \"infAdProd_V01\", ID AS chave FROM TX2_ITEM_TESTE WHERE ID = 1",
         {"xProd_I04=Boi casado", "infAdProd_V01=linha um linha dois"}},
        {"SELECT NOME AS \"CNPJ_E02\", OBS AS \"CPF_E03\", ID AS chave FROM TX2_ITEM_TESTE WHERE ID = 2", {"CNPJ_E02="}},
        {"SELECT NOME AS \"xProd_I04\" FROM TX2_ITEM_TESTE WHERE ID = 1", {}},
        {"SELECT NOME AS \"xProd_I04\", ID AS chave FROM TX2_ITEM_TESTE WHERE ID = 99", {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(campos(QString::fromLatin1(c.sql)), c.esperado) << c.sql;
}

TEST_P(DocumentoTX2Db, GroupsWriteTheirRowsWithChildrenBoundByAColumnOfTheRow)
{
    GrupoTX2 adicoes;
    adicoes.abertura = {"INCLUIRPARTE=ADI"};
    adicoes.fechamento = {"SALVARPARTE=ADI"};
    adicoes.sql = "SELECT NADICAO AS \"nAdicao_I26\", ID_ITEM FROM TX2_ADICAO_TESTE WHERE ID_ITEM = :id_item ORDER BY NADICAO";
    // Reads as parameter first, parent column second: :id_item takes the ID of the row of the
    // enclosing group.
    adicoes.vinculos = {{"id_item", "ID"}};

    GrupoTX2 di;
    di.sql = "SELECT NOME AS \"nDI_I19\", ID FROM TX2_ITEM_TESTE WHERE ID = :id_item";
    // One DI per item is written, even if the query were to return more rows.
    di.linhas = LinhasGrupoTX2::Primeira;
    di.abertura = {"INCLUIRPARTE=DI"};
    di.fechamento = {"SALVARPARTE=DI"};
    // The same parameter name is used on two levels with different parents. Here ID comes from the
    // item row, in the additions it comes from the DI row.
    di.vinculos = {{"id_item", "ID"}};
    di.filhos = {adicoes};
    int semDI = 0;
    // The counter and the line both reveal a wrong call: each item of note 7 finds its own DI row,
    // so this hook has to stay silent.
    di.semLinhas = [&semDI](ContextoTX2& c) {
        ++semDI;
        c.linhas << "nDraw_I51=123";
    };

    GrupoTX2 itens;
    // ID appears twice on purpose. As nItem_H02 it becomes a field, and as the last column it is
    // the unwritten key that the child group binds to.
    itens.sql = "SELECT ID AS \"nItem_H02\", NOME AS \"xProd_I04\", ID FROM TX2_ITEM_TESTE WHERE ID_NOTA = :id_nota ORDER BY ID";
    itens.abertura = {"INCLUIRITEM"};
    itens.fechamento = {"SALVARITEM"};
    itens.filhos = {di};

    QStringList linhas{"INCLUIR"};
    // The context writes into linhas itself, which is why SALVAR can be added to the same list
    // afterwards. The value is named ID_NOTA while the SQL says :id_nota, so the match has to
    // ignore case.
    ContextoTX2 contexto{linhas, {{"ID_NOTA", 7}}};
    edoc::escreverGruposTX2(contexto, {itens});
    linhas << "SALVAR";
    // Children come after the fields of their row and before its closing line. Item 2 has a DI but
    // no additions, so no ADI part is opened: a group without rows writes neither opening nor
    // closing. Its blank name still gives xProd_I04= and nDI_I19=.
    const QStringList esperado = {"INCLUIR",
                                  "INCLUIRITEM",
                                  "nItem_H02=1",
                                  "xProd_I04=Boi casado",
                                  "INCLUIRPARTE=DI",
                                  "nDI_I19=Boi casado",
                                  "INCLUIRPARTE=ADI",
                                  "nAdicao_I26=1",
                                  "SALVARPARTE=ADI",
                                  "INCLUIRPARTE=ADI",
                                  "nAdicao_I26=2",
                                  "SALVARPARTE=ADI",
                                  "SALVARPARTE=DI",
                                  "SALVARITEM",
                                  "INCLUIRITEM",
                                  "nItem_H02=2",
                                  "xProd_I04=",
                                  "INCLUIRPARTE=DI",
                                  "nDI_I19=",
                                  "SALVARPARTE=DI",
                                  "SALVARITEM",
                                  "SALVAR"};
    EXPECT_EQ(linhas, esperado);
    EXPECT_EQ(semDI, 0);
}

TEST_P(DocumentoTX2Db, HooksSkipRowsWriteBeforeTheFieldsAndAnswerAnEmptyQuery)
{
    GrupoTX2 g;
    g.sql = "SELECT NOME AS \"xProd_I04\", ID FROM TX2_ITEM_TESTE ORDER BY ID";
    g.abertura = {"INCLUIRPARTE=detExport"};
    g.fechamento = {"SALVARPARTE=detExport"};
    // Puts the fields in an inner part of their own, so that the line from antesDosCampos lands
    // inside detExport but outside ExportInd.
    g.parteDosCampos = "ExportInd";
    QStringList vistos;
    // Returning true drops the whole row, its opening and closing lines included. The hook is
    // asked about every row, so the skipped 2 still shows up in vistos.
    g.pulaLinha = [&vistos](const db::Query& q, ContextoTX2&) {
        vistos << q.findField("ID")->asString();
        return q.findField("ID")->asString() == "2";
    };
    g.antesDosCampos = [](const db::Query&, ContextoTX2& c) { c.linhas << "nDraw_I51=55"; };
    QStringList linhas;
    ContextoTX2 contexto{linhas, {}};
    edoc::escreverGrupoTX2(contexto, g);
    EXPECT_EQ(vistos, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(linhas, (QStringList{"INCLUIRPARTE=detExport", "nDraw_I51=55", "INCLUIRPARTE=ExportInd", "xProd_I04=Boi casado",
                                   "SALVARPARTE=ExportInd", "SALVARPARTE=detExport", "INCLUIRPARTE=detExport", "nDraw_I51=55",
                                   "INCLUIRPARTE=ExportInd", "xProd_I04=Outra nota", "SALVARPARTE=ExportInd",
                                   "SALVARPARTE=detExport"}));

    // Note 99 has no items, so semLinhas answers in place of the group. The opening line must not
    // appear, and the hook can still read the values of the context.
    GrupoTX2 vazio;
    vazio.sql = "SELECT NOME AS \"xProd_I04\", ID FROM TX2_ITEM_TESTE WHERE ID_NOTA = :id_nota";
    vazio.abertura = {"INCLUIRPARTE=X"};
    vazio.semLinhas = [](ContextoTX2& c) { c.linhas << "sem=" + c.valores.value("id_nota").toString(); };
    QStringList outras;
    ContextoTX2 semNota{outras, {{"id_nota", 99}}};
    edoc::escreverGrupoTX2(semNota, vazio);
    EXPECT_EQ(outras, QStringList{"sem=99"});

    GrupoTX2 primeira;
    primeira.sql = "SELECT NOME AS \"xProd_I04\", ID FROM TX2_ITEM_TESTE ORDER BY ID";
    // Three rows match and the first is written. With no opening or closing set, the field line
    // stands alone.
    primeira.linhas = LinhasGrupoTX2::Primeira;
    QStringList uma;
    ContextoTX2 c1{uma, {}};
    edoc::escreverGrupoTX2(c1, primeira);
    EXPECT_EQ(uma, QStringList{"xProd_I04=Boi casado"});
}

TEST_P(DocumentoTX2Db, ADatabaseErrorStopsTheDocument)
{
    GrupoTX2 g;
    g.sql = "SELECT COLUNA_QUE_NAO_EXISTE, ID FROM TX2_ITEM_TESTE";
    QStringList linhas;
    ContextoTX2 contexto{linhas, {}};
    // An error in the SQL has to come out as an exception. Taken as an empty result, it would
    // leave a document silently lacking a group.
    EXPECT_ANY_THROW(edoc::escreverGrupoTX2(contexto, g));
}

KAVRO_DB_TEST_SUITE(DocumentoTX2Db);

} // namespace
