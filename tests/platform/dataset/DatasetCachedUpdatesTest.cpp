// Cached updates and the update object: what reaches the database, when, and what a failure leaves.
#include "DatasetTestSupport.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"

using namespace kavro;
using namespace kavro::db;
using kavro::test::datasetRows;
using kavro::test::tableRows;

namespace {
const QString kOriginal = "1:Um|2:Dois|3:Tres";
}

class DatasetCachedUpdates : public kavro::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        kavro::test::createTestTable(db(), GetParam());
        kavro::test::fillUpdateObject(upd);
        q = std::make_unique<Query>(db());
        q->setUpdateObject(&upd);
        q->setCachedUpdates(true);
        q->sql() << "SELECT ID, NOME, VALOR, DATA FROM KAVRO.TESTE_DATASET ORDER BY ID";
        q->open();
    }

    void change(int id, const QString& nome, int newId = 0)
    {
        ASSERT_TRUE(q->locate("ID", id));
        q->edit();
        if (newId)
            q->fieldByName("ID").setAsInteger(newId);
        q->fieldByName("NOME").setAsString(nome);
        q->post();
    }
    void add(int id, const QString& nome, bool atTop = false)
    {
        if (atTop) {
            q->first();
            q->insert();
        } else {
            q->append();
        }
        q->fieldByName("ID").setAsInteger(id);
        q->fieldByName("NOME").setAsString(nome);
        q->post();
    }
    void remove(int id)
    {
        ASSERT_TRUE(q->locate("ID", id));
        q->deleteRecord();
    }

    UpdateSQL upd;
    std::unique_ptr<Query> q;
};

TEST_P(DatasetCachedUpdates, FailedApplyWritesNothingAndCanBeAppliedAgain)
{
    for (const bool outer : {false, true}) {
        SCOPED_TRACE(outer ? "inside the caller's transaction" : "without a transaction");
        if (outer) {   // start again from the table as it was
            exec("DELETE FROM KAVRO.TESTE_DATASET WHERE ID > 3");
            exec("UPDATE KAVRO.TESTE_DATASET SET NOME = 'Um' WHERE ID = 1");
            q->open();
        }
        change(1, "Um alterado");
        add(2, "Novo");   // the key is taken: the insert fails after the modify ran
        std::optional<Transaction> t;
        if (outer)
            t.emplace(db());
        EXPECT_THROW(q->applyUpdates(), DatabaseError);
        EXPECT_EQ(tableRows(db()), kOriginal);   // the modify that ran first was undone
        EXPECT_TRUE(q->updatesPending());

        // The cause is fixed (the new row takes a free key) and the same cache is applied again.
        ASSERT_TRUE(q->locate("NOME", "Novo"));
        q->edit();
        q->fieldByName("ID").setAsInteger(4);
        q->post();
        EXPECT_EQ(q->updateStatus(), UpdateStatus::Inserted);
        q->applyUpdates();
        if (t)
            t->commit();
        q->commitUpdates();
        EXPECT_FALSE(q->updatesPending());
        EXPECT_EQ(tableRows(db()), "1:Um alterado|2:Dois|3:Tres|4:Novo");
    }
}

TEST_P(DatasetCachedUpdates, ApplyInsideARolledBackTransactionLeavesTheDatabaseAsItWas)
{
    change(1, "X");
    remove(2);
    add(5, "Cinco");
    {
        Transaction t(db());
        q->applyUpdates();
        EXPECT_EQ(tableRows(db()), "1:X|3:Tres|5:Cinco");
        t.rollback();
    }
    EXPECT_EQ(tableRows(db()), kOriginal);
    EXPECT_TRUE(q->updatesPending());
    EXPECT_EQ(datasetRows(*q), "1:X|3:Tres|5:Cinco");

    inTransaction(db(), [&] { q->applyUpdates(); });
    q->commitUpdates();
    EXPECT_EQ(tableRows(db()), "1:X|3:Tres|5:Cinco");
}

TEST_P(DatasetCachedUpdates, ASaveCommittedInsideARolledBackTransactionIsPendingAgain)
{
    struct Caso {
        const char* nome;
        bool mudaDepois;      // the record is changed again after the inner save, before the rollback
        bool desfaz;          // the caller's transaction rolls back
        const char* tabela;   // after the cache is applied once more and committed
    };
    const Caso casos[] = {
        {"rolled back", false, true, "1:X|3:Tres|5:Cinco"},
        {"rolled back after a further change", true, true, "1:Y|3:Tres|5:Cinco"},
        {"committed", false, false, "1:X|3:Tres|5:Cinco"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO.TESTE_DATASET");
        exec("INSERT INTO KAVRO.TESTE_DATASET (ID, NOME) VALUES (1, 'Um')");
        exec("INSERT INTO KAVRO.TESTE_DATASET (ID, NOME) VALUES (2, 'Dois')");
        exec("INSERT INTO KAVRO.TESTE_DATASET (ID, NOME) VALUES (3, 'Tres')");
        q->open();
        change(1, "X");
        remove(2);
        add(5, "Cinco");
        {
            Transaction caller(db());
            inTransaction(db(), [&] { q->applyUpdates(); });
            q->commitUpdatesWithTransaction();
            EXPECT_FALSE(q->updatesPending());
            if (c.mudaDepois)
                change(1, "Y");
            if (c.desfaz)
                caller.rollback();
            else
                caller.commit();
        }
        EXPECT_EQ(q->updatesPending(), c.desfaz || c.mudaDepois);
        if (c.desfaz) {
            EXPECT_EQ(tableRows(db()), kOriginal);
        }
        // the next save writes what is pending, once
        inTransaction(db(), [&] { q->applyUpdates(); });
        q->commitUpdatesWithTransaction();
        EXPECT_FALSE(q->updatesPending());
        EXPECT_EQ(tableRows(db()), c.tabela);
    }
}

TEST_P(DatasetCachedUpdates, OldValuesAddressTheRowsOfModifyAndDelete)
{
    change(1, "Dez", 10);   // the key itself changes: the modify finds the row by its old key
    ASSERT_TRUE(q->locate("ID", 10));
    EXPECT_EQ(q->fieldByName("ID").oldValue().toInt(), 1);
    EXPECT_EQ(q->fieldByName("NOME").oldValue().toString(), "Um");
    change(2, "Dois alterado");
    remove(2);              // changed, then deleted: deleted by the key it had in the database
    change(3, "Trinta", 30);
    remove(30);
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(tableRows(db()), "10:Dez");

    // After commitUpdates the values written are the old values of the next change.
    ASSERT_TRUE(q->locate("ID", 10));
    EXPECT_EQ(q->fieldByName("ID").oldValue().toInt(), 10);
}

TEST_P(DatasetCachedUpdates, RowsAreWrittenInTheOrderTheyWereChanged)
{
    remove(3);
    add(3, "Outro tres", true);   // placed before the deleted row: its insert must wait for the delete
    q->applyUpdates();
    q->commitUpdates();
    EXPECT_EQ(tableRows(db()), "1:Um|2:Dois|3:Outro tres");
}

TEST_P(DatasetCachedUpdates, CancelAndRevertGiveBackWhatWasRead)
{
    change(1, "X");
    remove(2);
    add(7, "Sete");
    EXPECT_EQ(datasetRows(*q), "1:X|3:Tres|7:Sete");
    ASSERT_TRUE(q->locate("ID", 1));
    q->revertRecord();
    EXPECT_EQ(q->fieldByName("NOME").asString(), "Um");
    EXPECT_EQ(q->updateStatus(), UpdateStatus::Unmodified);
    q->cancelUpdates();
    EXPECT_EQ(datasetRows(*q), kOriginal);
    EXPECT_FALSE(q->updatesPending());

    // Committed changes are no longer cancelled.
    change(3, "Tres gravado");
    q->applyUpdates();
    q->commitUpdates();
    q->cancelUpdates();
    EXPECT_EQ(datasetRows(*q), "1:Um|2:Dois|3:Tres gravado");
    EXPECT_EQ(tableRows(db()), "1:Um|2:Dois|3:Tres gravado");
}

TEST_P(DatasetCachedUpdates, OneFieldIsAcceptedOrRestoredWithoutTheRecordsOtherChanges)
{
    struct Caso {
        const char* what;
        bool outraAlteracao;   // the record has a change of another field too
        bool aceita;           // accepted as written (the table took it meanwhile), else restored
        UpdateStatus depois;
    };
    const Caso casos[] = {
        {"accepted alone", false, true, UpdateStatus::Unmodified},
        {"restored alone", false, false, UpdateStatus::Unmodified},
        {"accepted beside another change", true, true, UpdateStatus::Modified},
        {"restored beside another change", true, false, UpdateStatus::Modified},
    };
    for (const Caso& c : casos) {
        exec("UPDATE KAVRO.TESTE_DATASET SET NOME = 'Um', VALOR = NULL WHERE ID = 1");
        exec("UPDATE KAVRO.TESTE_DATASET SET NOME = 'Dois' WHERE ID = 2");
        q->close();
        q->open();
        change(2, "Dois mudado");            // another record's change stays pending throughout
        ASSERT_TRUE(q->locate("ID", 1));
        q->edit();
        if (c.outraAlteracao)
            q->fieldByName("VALOR").setAsFloat(5);
        q->fieldByName("NOME").setAsString("Um numerado");
        q->post();
        if (c.aceita) {
            exec("UPDATE KAVRO.TESTE_DATASET SET NOME = 'Um numerado' WHERE ID = 1");
            q->acceptCachedField("NOME");
        } else {
            q->restoreCachedField("NOME", "Um");
        }
        EXPECT_EQ(q->updateStatus(), c.depois) << c.what;
        EXPECT_EQ(q->fieldByName("NOME").asString(), c.aceita ? "Um numerado" : "Um") << c.what;
        EXPECT_EQ(q->fieldByName("VALOR").asFloat(), c.outraAlteracao ? 5 : 0) << c.what;
        EXPECT_TRUE(q->updatesPending()) << c.what;
        q->applyUpdates();
        q->commitUpdates();
        EXPECT_EQ(tableRows(db()), QString(c.aceita ? "1:Um numerado|2:Dois mudado|3:Tres" : "1:Um|2:Dois mudado|3:Tres")) << c.what;
    }
    q->edit();
    EXPECT_THROW(q->acceptCachedField("NOME"), Error) << "not while the record is edited";
    q->cancel();
}

TEST_P(DatasetCachedUpdates, WithoutCachedUpdatesEachPostWritesThroughTheUpdateObject)
{
    Query live(db());
    live.sql() << "SELECT ID, NOME FROM KAVRO.TESTE_DATASET ORDER BY ID";
    live.open();
    EXPECT_THROW(live.edit(), Error);   // no update object: read-only
    EXPECT_EQ(live.state(), DatasetState::Browse);

    live.setUpdateObject(&upd);
    live.edit();
    live.fieldByName("NOME").setAsString("Um gravado");
    live.post();
    EXPECT_EQ(tableRows(db()), "1:Um gravado|2:Dois|3:Tres");
    EXPECT_FALSE(live.updatesPending());

    // A failing write keeps the new row in insert state; onPostError may retry after fixing it.
    live.append();
    live.fieldByName("ID").setAsInteger(2);
    live.fieldByName("NOME").setAsString("Repetido");
    EXPECT_THROW(live.post(), DatabaseError);
    EXPECT_EQ(live.state(), DatasetState::Insert);
    int errors = 0;
    live.onPostError = [&](Query& d, const Error&, DataAction& action) {
        ++errors;
        d.fieldByName("ID").setAsInteger(8);
        action = DataAction::Retry;
    };
    live.post();
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(tableRows(db()), "1:Um gravado|2:Dois|3:Tres|8:Repetido");

    // A row that is gone from the table fails the write instead of passing for saved.
    exec("DELETE FROM KAVRO.TESTE_DATASET WHERE ID = 3");
    ASSERT_TRUE(live.locate("ID", 3));
    live.edit();
    live.fieldByName("NOME").setAsString("Fantasma");
    live.onPostError = [](Query&, const Error&, DataAction& action) { action = DataAction::Abort; };
    EXPECT_THROW(live.post(), Abort);
    EXPECT_EQ(live.state(), DatasetState::Edit);
    live.cancel();
    QStringList deleteErrors;
    live.onDeleteError = [&](Query&, const Error& e, DataAction&) { deleteErrors << e.message(); };
    EXPECT_THROW(live.deleteRecord(), Error);
    EXPECT_EQ(deleteErrors.size(), 1);
    EXPECT_EQ(live.recordCount(), 4);   // the row stays in the list

    // A write inside the caller's transaction goes with it.
    ASSERT_TRUE(live.locate("ID", 8));
    {
        Transaction t(db());
        live.deleteRecord();
        EXPECT_EQ(tableRows(db()), "1:Um gravado|2:Dois");
        t.rollback();
    }
    EXPECT_EQ(tableRows(db()), "1:Um gravado|2:Dois|8:Repetido");
}

TEST_P(DatasetCachedUpdates, OnUpdateRecordAndCommentOnlyStatements)
{
    // The criteria rows of the filter dialogs: a query that returns no row, rows added in the cache
    // and an update object whose statements are comments only.
    Query criterio(db());
    UpdateSQL updCriterio;
    updCriterio.insertSQL() << "/* insert */";
    updCriterio.modifySQL() << "/* update */";
    updCriterio.deleteSQL() << "/* delete */";
    criterio.setUpdateObject(&updCriterio);
    criterio.setCachedUpdates(true);
    criterio.sql() << "SELECT ID, NOME FROM KAVRO.TESTE_DATASET WHERE 1 = 0";
    criterio.open();
    criterio.appendRecord({99, "criterio"});
    criterio.applyUpdates();
    criterio.commitUpdates();
    EXPECT_EQ(criterio.recordCount(), 1);
    EXPECT_EQ(tableRows(db()), kOriginal);

    // onUpdateRecord writes in place of the update object.
    QStringList seen;
    q->onUpdateRecord = [&](Query& d, UpdateKind kind, UpdateAction& action) {
        seen << QString("%1:%2").arg(int(kind)).arg(d.fieldByName("ID").oldValue().toInt());
        action = kind == UpdateKind::Delete ? UpdateAction::Skip : UpdateAction::Applied;
    };
    change(1, "x");
    remove(2);
    q->applyUpdates();
    EXPECT_EQ(seen, (QStringList{QString("%1:1").arg(int(UpdateKind::Modify)), QString("%1:2").arg(int(UpdateKind::Delete))}));
    EXPECT_EQ(tableRows(db()), kOriginal);

    q->onUpdateRecord = [](Query&, UpdateKind, UpdateAction&) {};   // leaves Fail
    EXPECT_THROW(q->applyUpdates(), Error);
}

KAVRO_DB_TEST_SUITE(DatasetCachedUpdates);
