// The demo invoices' children agree with the routines that keep them: validating, regenerating the
// taxes and generating items from the delivered orders change nothing the demo did not mean.
#include "TestDatabase.h"

#include "dbpackages/GERAR_NUMERO_NFE.h"
#include "dbpackages/PKG_ITEM_ENTRADA.h"
#include "dbpackages/PKG_NOTA_ENTRADA.h"
#include "dbpackages/PKG_TRIBUTACAO_ENTRADA.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Sequences.h"

#include <QHash>

#include <cmath>

using namespace kavro;
using namespace kavro::db;
using namespace kavro::dbpackages;
using kavro::test::DbTest;

// Loads the demo contents and treats them as a fixed point: a routine run over the demo must leave
// the rows it owns as they were. The first test takes the rows as text, runs the package routine
// and compares; the others recompute what the data should hold, the goods value of each item and
// the room above the highest key, and gather all mismatches before failing. Each test migrates
// first, since the lookups need the demo rows.
class DemoChildren : public DbTest {
protected:
    kavro::test::Contents contents() const override { return kavro::test::Contents::Demo; }
    // Turns the printed invoice number into its key; the number is looked up within company 1
    // only, so an invoice of another company is not found here.
    double invoice(int numero) const
    {
        Query q(db());
        q.sql() << "SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = :N";
        q.paramByName("N").setAsFloat(numero);
        q.open();
        return q.field(0).asFloat();
    }
    // Renders each row as its columns joined by a bar, so that whole result sets compare as string
    // lists. The statement must use the parameter :NOTA and have its own ORDER BY, because the
    // comparison depends on row order.
    QStringList rows(const QString& sql, double nota) const
    {
        Query q(db());
        q.sql() << sql;
        q.paramByName("NOTA").setAsFloat(nota);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cols;
            for (int i = 0; i < q.fieldCount(); ++i)
                cols << q.field(i).asString();
            out << cols.join('|');
        }
        return out;
    }
};

TEST_P(DemoChildren, TheRoutinesKeepTheDemoAsItIs)
{
    migrate(db(), embeddedMigrations(true));
    const double limpa = invoice(45871), divergente = invoice(45902);
    // A missing invoice must stop the test here; otherwise the comparisons below would find two
    // empty lists and pass.
    ASSERT_GT(limpa, 0);
    ASSERT_GT(divergente, 0);
    const QString divergencias = "SELECT TIPO, DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
                                 " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY DESCRICAO";
    const QString impostos = "SELECT CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM"
                             "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                             " ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO";
    for (double nota : {limpa, divergente}) {
        // Both snapshots are taken before any routine runs, so a side effect of the validation on
        // the tax lines would show as well.
        const QStringList antes = rows(divergencias, nota), linhas = rows(impostos, nota);
        PKG_NOTA_ENTRADA::VALIDAR_NOTA(db(), nota);
        EXPECT_EQ(rows(divergencias, nota), antes);
        PKG_TRIBUTACAO_ENTRADA::GERA_TRIBUTACAO_ITEM(db(), nota);
        EXPECT_EQ(rows(impostos, nota), linhas);
        // Zero means no item was added: the demo's items already cover the open quantities of the
        // orders delivered with these invoices.
        EXPECT_EQ(PKG_ITEM_ENTRADA::GERA_ITEM_ENTRADA(db(), nota), 0);
    }
    EXPECT_TRUE(rows(divergencias, limpa).isEmpty());
    // Pins the demo itself: one invoice without divergences and one with a single divergence,
    // which the loop alone would not notice if both were empty.
    EXPECT_EQ(rows(divergencias, divergente).size(), 1);
    // The next number for company 1 and series NE follows from the demo rows, so a change to those
    // moves this figure.
    EXPECT_EQ(GERAR_NUMERO_NFE(db(), 1, "NE"), 1201);
}

// Every demo item, of every company, carries the goods value the clerk's typing stores: its quantity
// times its unit value, to the cent, less its discount; by hand for the workspace's two invoices
// (40 x 3.500,00; 10.000 x 4,64205; 2.900 x 31,831034 = 92.309,9986, so 92.310,00), which are then
// their products' totals.
TEST_P(DemoChildren, EveryDemoItemCarriesTheGoodsValueItsTypingStores)
{
    migrate(db(), embeddedMigrations(true));
    Query q(db());
    q.sql() << "SELECT I.SEQUENCIAL_ITEM_ENTRADA, I.QUANTIDADE_CONVERSAO, I.VALOR_UNITARIO_ITEM, I.VALOR_DESCONTO_ITEM,"
               "       I.VALOR_MERCADORIA FROM KAVRO_MAT.ITEM_ENTRADA I ORDER BY I.SEQUENCIAL_ITEM_ENTRADA";
    q.open();
    QStringList faltas;
    int itens = 0;
    for (; !q.eof(); q.next(), ++itens) {
        // The product is rounded to the cent first and the discount is taken off afterwards;
        // rounding the difference instead could give another cent.
        const double digitado = std::round(q.field(1).asFloat() * q.field(2).asFloat() * 100) / 100 - q.field(3).asFloat();
        // A null is tested by itself, since read as a number it could pass for a goods value of
        // zero. The margin of 0.001 absorbs binary noise and is still well below a cent.
        if (q.field(4).isNull() || std::abs(q.field(4).asFloat() - digitado) > 0.001)
            faltas << QStringLiteral("%1: %2 x %3 gives %4, the item holds %5")
                          .arg(q.field(0).asString(), q.field(1).asString(), q.field(2).asString())
                          .arg(digitado)
                          .arg(q.field(4).isNull() ? QStringLiteral("nothing") : q.field(4).asString());
    }
    // Guards against a query that returns next to nothing, which would leave the list of
    // mismatches empty.
    EXPECT_GT(itens, 100);
    EXPECT_TRUE(faltas.isEmpty()) << faltas.join(u'\n').toStdString();

    const QString mercadorias = "SELECT I.CODIGO_MATERIAL, I.VALOR_MERCADORIA FROM KAVRO_MAT.ITEM_ENTRADA I"
                                " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY I.CODIGO_MATERIAL";
    EXPECT_EQ(rows(mercadorias, invoice(45871)).join(u' ').toStdString(), "14001|140000 14002|46420.5");
    EXPECT_EQ(rows(mercadorias, invoice(45902)).join(u' ').toStdString(), "14003|92310");
}

// A sequence SQ_NAME of a schema gives the keys of its table NAME (the table's first column, its
// primary key): on the demo database its next value lies above every demo row's key.
TEST_P(DemoChildren, NoDemoRowHoldsAKeyItsSequenceWillGiveAgain)
{
    // The same list is migrated and then parsed, so the tables and sequences examined are those
    // the database was built from.
    const std::vector<Migration> migracoes = embeddedMigrations(true);
    migrate(db(), migracoes);
    // Maps a qualified table name to its first column, filled only when that column is declared
    // PRIMARY KEY and the table is not session scoped.
    QHash<QString, QString> chaves;
    QStringList sequencias;
    for (const Migration& m : migracoes) {
        // Keys and sequences are gathered from the schema migrations; the demo ones matter only
        // through the rows they leave.
        if (m.demo)
            continue;
        for (const SchemaStatement& st : parseSchemaScript(m.script)) {
            if (st.kind == SchemaStatement::CreateSequence)
                sequencias << st.schema + u'.' + st.name;
            else if (st.kind == SchemaStatement::CreateTable && !st.table.sessionScoped && !st.table.columns.empty()
                     && st.table.columns.front().rest.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
                chaves.insert(st.table.schema + u'.' + st.table.name, st.table.columns.front().name);
        }
    }
    QStringList acima;
    int conferidas = 0;
    for (const QString& sequencia : sequencias) {
        const int ponto = sequencia.indexOf(u'.');
        const QString nome = sequencia.mid(ponto + 1);
        // A sequence without the prefix names no table by this convention and is left out.
        if (!nome.startsWith(QLatin1String("SQ_")))
            continue;
        // Keeps the schema with its point and drops the three characters of the prefix: S.SQ_X
        // becomes S.X.
        const QString tabela = sequencia.left(ponto + 1) + nome.mid(3);
        if (!chaves.contains(tabela))
            continue;
        Query q(db());
        // MAX over an empty table is null; NVL makes it 0, which any positive next value exceeds.
        q.sql() << QStringLiteral("SELECT NVL(MAX(%1), 0) FROM %2").arg(chaves.value(tabela), tabela);
        q.open();
        const double maior = q.field(0).asFloat();
        // Asking for the next value uses it up, so the sequence is one step further on after the
        // check.
        const double proximo = nextSequenceValue(db(), sequencia);
        ++conferidas;
        // Equality is a clash as well: with a highest key of 50 and a next value of 50 the next
        // insert would repeat the key.
        if (maior >= proximo)
            acima << QStringLiteral("%1: chave %2 >= %3").arg(tabela).arg(maior).arg(proximo);
    }
    // The pairing rests on names, so a renamed prefix would leave nothing to compare and no
    // failure; this count catches that.
    EXPECT_GT(conferidas, 10);
    EXPECT_TRUE(acima.isEmpty()) << acima.join(u'\n').toStdString();
}

KAVRO_DB_TEST_SUITE(DemoChildren);
