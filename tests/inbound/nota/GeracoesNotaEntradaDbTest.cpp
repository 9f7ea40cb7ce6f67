// The generation blocks a tab of the invoice editor runs: taxes from the items, items from the
// delivered orders, the freight cost. Each is a unit of its own: committed when nothing is open,
// a part of the caller's transaction (never committing or ending it) when one is, and undone
// whole when it fails.
#include "TestDatabase.h"

#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/nota/GeracoesNotaEntrada.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"

#include <functional>
#include <optional>

using namespace kavro;
using namespace kavro::db;
using namespace kavro::inbound;
using kavro::test::DbTest;

namespace {

// Runs the three generation blocks against a small seeded database and checks both the rows they
// write and how they behave towards transactions. Each block is described by one of these records,
// so two tests can loop over the same list: one for success inside and outside a caller's
// transaction, one for a forced key clash. The remaining tests cover when taxes may be generated
// and a category lookup. Invoices 100 and 300 feed the blocks, while 200 is the bystander that
// carries the caller's pending change and the clashing rows. SetUp has to seed all of this before
// a block can run.
struct BlocoGeracao {
    const char* nome;
    // The invoice number is fixed inside the callable, so the loops only pass the connection.
    std::function<void(const Database&)> gera;
    const char* linhas;      // the rows the block writes, as text
    // Written as rows() renders them: the fields of a row joined by '|', in the order of the
    // query's ORDER BY.
    QStringList esperadas;
    const char* sequencia;   // the keys of its rows
    const char* tabela;      // and their table
    const char* ocupa;       // a row of another invoice with a key of that sequence: %1
    // With 2, one insert succeeds before the failure, so there is really something to undo. The
    // freight block inserts a single row and therefore uses 1.
    int passo;               // which of the next keys to take (1: the first insert fails)
};

} // namespace

class GeracoesNotaEntrada : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function; without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (10, 'CARNE BOVINA', 'KG')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (20, 'CAIXA PAPELAO', 'UN')");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (1, 'COMPRA')");
        // Invoice numbers become 5100, 5200 and 5300. The total of 60 matches the order items (50
        // + 10) and the items of invoice 300 (40 + 20). Cost object 7 is the one expected back in
        // the freight cost row.
        for (int nota : {100, 200, 300})
            exec(QString("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE,"
                         " SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL, CODIGO_OBJETO_CUSTO)"
                         " VALUES (%1, 1, %2, '1', 1, 'A', 60, 60, 7)")
                     .arg(nota)
                     .arg(nota + 5000));
        // invoice 100: no items, one delivered order of two items
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA) VALUES (2026, 1, 1)");
        // Becomes "10|10|50|1" in the generated items: material, quantity, total and the key of
        // this order item.
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (1, 2026, 1, 10, 10, 50)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (2, 2026, 1, 20, 4, 10)");
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
             " VALUES (100, 2026, 1)");
        // invoice 300: taxed items of two CFOPs and two freight rows
        exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
             " VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS, BASE_CALCULO_IPI, IPI, VALOR_IPI)"
             " VALUES (9001, 300, 10, 1, 40, 1102, 40, 12, 4.8, 40, 5, 2)");
        // No IPI here, so this item gives one tax line (20 at 18% = 3.6) while the one above gives
        // two (40 at 12% = 4.8 and 40 at 5% = 2): three lines in all.
        exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
             " VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS)"
             " VALUES (9002, 300, 20, 1, 20, 2102, 20, 18, 3.6)");
        // The two freight rows, 12.5 and 7.5, are summed into the single cost row "7|F|20".
        exec("INSERT INTO KAVRO_MAT.FRETE_NOTA_ENTRADA (ID_FRETE_NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_NOTA_FRETE,"
             " VALOR_FRETE) VALUES (1, 300, 100, 12.5)");
        exec("INSERT INTO KAVRO_MAT.FRETE_NOTA_ENTRADA (ID_FRETE_NOTA_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_NOTA_FRETE,"
             " VALOR_FRETE) VALUES (2, 300, 200, 7.5)");
    }

    // Takes the connection as an argument so that the same query can be read from another session,
    // which sees committed rows only.
    QStringList rows(const Database& d, const QString& sql) const
    {
        Query q(d);
        q.sql() << sql;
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
    // Reads on the test's own connection, so it also sees changes that are not yet committed.
    QStringList rows(const QString& sql) const { return rows(db(), sql); }
    QString observacao(double nota) const
    {
        const QStringList r = rows(QString("SELECT OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
        // An empty string is returned for a missing row too, so this cannot tell a missing invoice
        // from one without remarks.
        return r.value(0);
    }

    static std::vector<BlocoGeracao> blocos()
    {
        return {
            {"taxes", [](const Database& d) { geraTributacaoNota(d, 300); },
             "SELECT CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, IMPOSTO_CREDITADO, ORIGEM"
             " FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 300"
             " ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO",
             {"1|1102|40|4.8|A", "1|2102|20|3.6|A", "2|1102|40|2|A"}, "KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA", "KAVRO_MAT.TRIBUTACAO_ENTRADA",
             "INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
             " CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ORIGEM) VALUES (%1, 200, 1, 1, 'M')",
             2},
            {"items", [](const Database& d) { geraItensNota(d, 100); },
             "SELECT CODIGO_MATERIAL, QUANTIDADE_UND, VALOR_TOTAL, SEQUENCIAL_ITEM_COMPRA FROM KAVRO_MAT.ITEM_ENTRADA"
             " WHERE SEQUENCIAL_NOTA_ENTRADA = 100 ORDER BY SEQUENCIAL_ITEM_COMPRA",
             {"10|10|50|1", "20|4|10|2"}, "KAVRO_MAT.SQ_ITEM_ENTRADA", "KAVRO_MAT.ITEM_ENTRADA",
             "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
             " QUANTIDADE_UND, VALOR_TOTAL) VALUES (%1, 200, 10, 1, 1)",
             2},
            {"freight cost", [](const Database& d) { geraCustoFreteNota(d, 300); },
             "SELECT CODIGO_OBJETO_CUSTO, ORIGEM, VALOR FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO"
             " WHERE SEQUENCIAL_NOTA_ENTRADA = 300 ORDER BY ID_NOTA_ENTRADA_CUSTO",
             {"7|F|20"}, "KAVRO_MAT.SQ_NOTA_ENTRADA_CUSTO", "KAVRO_MAT.NOTA_ENTRADA_CUSTO",
             "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, ORIGEM, VALOR)"
             " VALUES (%1, 200, 'T', 1)",
             1},
        };
    }
};

TEST_P(GeracoesNotaEntrada, TaxesAreGeneratedOnlyWhileTheInvoiceHasNoLine)
{
    EXPECT_FALSE(notaTemTributacao(db(), 300));
    EXPECT_TRUE(naturezasOperacaoTributacao(db(), 300).isEmpty());
    // True means that this call generated the lines; false, as below, means it found some and left
    // them alone.
    EXPECT_TRUE(geraTributacaoSemLinhas(db(), 300));
    EXPECT_TRUE(notaTemTributacao(db(), 300));
    // Three tax lines but two entries: the ICMS and IPI lines of 1102 share one CFOP, which is
    // listed once.
    EXPECT_EQ(naturezasOperacaoTributacao(db(), 300), QStringList({"1102", "2102"}));

    // the user removes a generated line: opening the tab again does not bring it back
    exec("DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 300 AND CODIGO_NATUREZA_OPERACAO = 2102");
    EXPECT_FALSE(geraTributacaoSemLinhas(db(), 300));
    // Two lines are left, both of 1102. One remaining line would be enough to prevent a new
    // generation.
    EXPECT_EQ(naturezasOperacaoTributacao(db(), 300), QStringList({"1102"}));

    // a typed line without a CFOP counts as a line but not as a CFOP
    exec("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
         " BASE_CALCULO, ORIGEM) VALUES (800, 200, 11, 10, 'M')");
    EXPECT_FALSE(geraTributacaoSemLinhas(db(), 200));
    EXPECT_TRUE(naturezasOperacaoTributacao(db(), 200).isEmpty());

    // Invoice 100 has a delivered order but no items yet; the order does not count as items.
    EXPECT_FALSE(notaTemItens(db(), 100));
    EXPECT_TRUE(notaTemItens(db(), 300));
}

TEST_P(GeracoesNotaEntrada, RelatedDocumentsTypedByHandFollowTheCategory)
{
    exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, PERMITIR_DIGITACAO_MANUAL)"
         " VALUES (2, 'DOCUMENTOS', 1)");
    // Category 1 was seeded without the flag and still answers "0", while a null value, a null
    // string and an unknown category give an empty text. A caller can thus tell "not allowed" from
    // "no category".
    const std::pair<QVariant, const char*> casos[] = {
        {2, "1"}, {1, "0"}, {QVariant(), ""}, {QString(), ""}, {99, ""},
    };
    for (const auto& [categoria, esperado] : casos)
        EXPECT_EQ(permitirDigitacaoManualCategoria(db(), categoria), QString::fromLatin1(esperado)) << categoria.toString().toStdString();
}

TEST_P(GeracoesNotaEntrada, EachBlockCommitsAsAUnitAndLeavesTheCallersTransactionAlone)
{
    // The blocks write to different tables, so what one commits does not alter the rows expected
    // of the next.
    for (const BlocoGeracao& b : blocos()) {
        SCOPED_TRACE(b.nome);
        const QString linhas = QString::fromLatin1(b.linhas);

        // inside the caller's transaction: its pending change stays pending, the transaction open
        {
            // Opened before the update, so that both the remark and the block's rows hang on this
            // one transaction.
            Transaction chamador(db());
            exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = 'pendente' WHERE SEQUENCIAL_NOTA_ENTRADA = 200");
            b.gera(db());
            // Back to 1: whatever unit the block opened for itself is closed, and the caller's is
            // still there.
            EXPECT_EQ(db().transactionDepth(), 1);
            EXPECT_EQ(rows(linhas), b.esperadas);
            chamador.rollback();
        }
        // Had the block committed, the remark would have survived the rollback together with its
        // rows.
        EXPECT_EQ(observacao(200), QString());
        EXPECT_TRUE(rows(linhas).isEmpty()) << "the block belonged to the caller's transaction";

        // alone: committed, seen by another session
        b.gera(db());
        // With no caller the block has to open and finish its own transaction; a depth above 0
        // would mean it left one open.
        EXPECT_EQ(db().transactionDepth(), 0);
        // Each block gets its own connection name; "freight cost" becomes geracoes_freight_cost.
        const QString conexao = QStringLiteral("geracoes_%1").arg(QString::fromLatin1(b.nome).replace(' ', '_'));
        const Database outra = database().openAnother(conexao);
        // Closes the second session at the end of each pass, even when a read throws. The captured
        // name is declared earlier and so outlives this guard.
        const ScopeExit fecha{[&conexao] { Database::close(conexao); }};
        // Reading through a second session is what proves the commit: the writing session would
        // see its own rows either way.
        EXPECT_EQ(rows(outra, linhas), b.esperadas);
    }
}

TEST_P(GeracoesNotaEntrada, AFailingBlockUndoesWhatItWroteAndKeepsTheCallersWork)
{
    // the freight block replaces the cost rows of its origin: the old one must survive a failure
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO, ORIGEM,"
         " VALOR) VALUES (-1, 300, 7, 'F', 99)");
    for (const BlocoGeracao& b : blocos()) {
        SCOPED_TRACE(b.nome);
        const QString linhas = QString::fromLatin1(b.linhas);
        // Taken before the clash is prepared; both passes must come back to exactly this.
        const QStringList antes = rows(linhas);
        // a key the block will take is already used, so one of its inserts fails
        const double proxima = nextSequenceValue(db(), QString::fromLatin1(b.sequencia));
        exec(QString::fromLatin1(b.ocupa).arg(proxima + b.passo, 0, 'f', 0));

        for (bool comChamador : {true, false}) {
            SCOPED_TRACE(comChamador ? "in the caller's transaction" : "alone");
            // Optional, so one loop body serves both passes: filled, it is the caller's
            // transaction; empty, the block runs alone.
            std::optional<Transaction> chamador;
            if (comChamador) {
                chamador.emplace(db());
                exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = 'pendente' WHERE SEQUENCIAL_NOTA_ENTRADA = 200");
            }
            EXPECT_ANY_THROW(b.gera(db()));
            // Read before the caller commits or rolls back, so the undo seen here is the block's
            // own work.
            EXPECT_EQ(rows(linhas), antes);
            // The failure must not end the caller's transaction, nor leave one open when there is
            // no caller.
            EXPECT_EQ(db().transactionDepth(), comChamador ? 1 : 0);
            if (chamador) {
                // The update made before the block is still there, so the undo went back only to
                // where the block began.
                EXPECT_EQ(observacao(200), "pendente");
                // The caller can still commit after the failure, and its remark is kept.
                chamador->commit();
                EXPECT_EQ(observacao(200), "pendente");
                // Clears the committed remark, so the next block's check cannot pass on an old
                // value.
                exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 200");
            }
            // the next try starts again before the used key
            exec(QString("DELETE FROM %1 WHERE SEQUENCIAL_NOTA_ENTRADA = 200").arg(QString::fromLatin1(b.tabela)));
            // Sequence values are not given back by an undo, so the clash has to be laid again
            // ahead of the current position. Continuing the example, the failed run used 11 and
            // 12; this reads 13 and occupies 15, and the next run inserts 14 before failing.
            const double depois = nextSequenceValue(db(), QString::fromLatin1(b.sequencia));
            exec(QString::fromLatin1(b.ocupa).arg(depois + b.passo, 0, 'f', 0));
        }
    }
}

KAVRO_DB_TEST_SUITE(GeracoesNotaEntrada);
