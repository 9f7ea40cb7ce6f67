// Two workstations on one invoice: the second save of a row the first changed since it was read is
// refused and writes nothing, the first one's values stay; on PostgreSQL a save that waits on a row
// another session holds gives up after the lock timeout with the layer's message.
#include "RegrasNotaEntradaTestSupport.h"

#include "ScopedSettings.h"
#include "inbound/nota/GravacaoNotaEntrada.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"

using namespace kavro;
using kavro::test::Nota;

namespace {

class ConcorrenciaNotaDb : public test::RegrasNotaEntradaDbTest {
protected:
    // The invoice as another workstation reads it, with the invoice's statements.
    static void abreNaOutraSessao(db::Query& q, db::UpdateSQL& upd, int chave)
    {
        inbound::montaUpdNotaEntrada(upd);
        q.sql() << "SELECT N.* FROM KAVRO_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :CHAVE";
        q.paramByName("CHAVE").setAsFloat(chave);
        q.setCachedUpdates(true);
        q.setUpdateObject(&upd);
        q.open();
    }
    // ... and saves it: one column changed, written by the modify statement in a unit of its own.
    static void gravaNaOutraSessao(const db::Database& outra, int chave, const char* coluna, const QVariant& valor)
    {
        db::UpdateSQL upd;
        db::Query q(outra);
        abreNaOutraSessao(q, upd, chave);
        q.edit();
        q.fieldByName(QString::fromLatin1(coluna)).setValue(valor);
        q.post();
        db::inTransaction(outra, [&] { q.applyUpdates(); });
    }
};

TEST_P(ConcorrenciaNotaDb, TheSecondSaveOfAChangedInvoiceIsRefusedAndTheFirstOnesValuesStay)
{
    Nota n;
    n.numero = 8801;
    const int chave = insereNota(n);
    const db::Database outra = database().openAnother(QStringLiteral("segunda_estacao"));
    // B opens the invoice, then A saves its observation
    inbound::TF_Nota_Entrada_Novo& f = abre();
    db::Query& q = f.Q_Nota_Entrada;
    ASSERT_TRUE(posiciona(q, chave));
    gravaNaOutraSessao(outra, chave, "OBSERVACOES", QStringLiteral("conferida pela estação A"));
    EXPECT_EQ(gravado(chave, QStringLiteral("VERSAO_REGISTRO")).toInt(), 1);
    // B saves what it typed over the row it read
    dialogs->clear();
    q.edit();
    q.fieldByName("OBSERVACOES").setAsString(QStringLiteral("digitada na estação B"));
    EXPECT_THROW(q.post(), Abort);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().kind, ui::MessageKind::Error);
    EXPECT_EQ(dialogs->shown().front().text,
              QStringLiteral("A nota foi alterada por outra sessão; reabra-a para ver as alterações e grave de novo."));
    EXPECT_TRUE(q.editing());
    EXPECT_EQ(q.fieldByName("OBSERVACOES").asString(), QStringLiteral("digitada na estação B"));
    EXPECT_EQ(gravado(chave, QStringLiteral("OBSERVACOES")).toString(), QStringLiteral("conferida pela estação A"));
    EXPECT_EQ(gravado(chave, QStringLiteral("VERSAO_REGISTRO")).toInt(), 1);
    q.cancel();
    q.cancelUpdates();
    liberaForm();

    // A reads the row again; B, reopened, saves over A's change; A's save of the row it read
    // then writes nothing, even by the bare statement without the check before the post
    db::UpdateSQL upd;
    db::Query lidaPorA(outra);
    abreNaOutraSessao(lidaPorA, upd, chave);
    inbound::TF_Nota_Entrada_Novo& g = abre();
    db::Query& r = g.Q_Nota_Entrada;
    ASSERT_TRUE(posiciona(r, chave));
    r.edit();
    r.fieldByName("OBSERVACOES").setAsString(QStringLiteral("digitada na estação B"));
    r.post();
    db::inTransaction(db(), [&] { r.applyUpdates(); });
    EXPECT_EQ(gravado(chave, QStringLiteral("VERSAO_REGISTRO")).toInt(), 2);
    lidaPorA.edit();
    lidaPorA.fieldByName("OBSERVACOES").setAsString(QStringLiteral("por cima"));
    lidaPorA.post();
    EXPECT_THROW(db::inTransaction(outra, [&] { lidaPorA.applyUpdates(); }), Error);
    EXPECT_EQ(gravado(chave, QStringLiteral("OBSERVACOES")).toString(), QStringLiteral("digitada na estação B"));
    lidaPorA.cancelUpdates();
    lidaPorA.close();
    liberaForm();
    db::Database::close(QStringLiteral("segunda_estacao"));
}

TEST_P(ConcorrenciaNotaDb, OnPostgresASaveWaitingOnAHeldRowGivesUpAfterTheLockTimeout)
{
    if (!isPostgres())
        GTEST_SKIP() << "SQLite has one writer at a time: its wait is the busy timeout";
    Nota n;
    n.numero = 8802;
    const int chave = insereNota(n);
    test::ScopedSettings ajustes;
    ajustes.set(QStringLiteral("database/lock_timeout"), 300);
    const db::Database segura = database().openAnother(QStringLiteral("estacao_que_segura"));
    const db::Database espera = database().openAnother(QStringLiteral("estacao_que_espera"));
    db::Transaction unidade(segura);
    {
        db::Query u(segura);
        u.sql() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = 'em edição' WHERE SEQUENCIAL_NOTA_ENTRADA = :CHAVE";
        u.paramByName("CHAVE").setAsFloat(chave);
        u.execSql();
    }
    try {
        gravaNaOutraSessao(espera, chave, "OBSERVACOES", QStringLiteral("esperou"));
        ADD_FAILURE() << "the save did not wait for the held row";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Outra sessão está gravando este registro e não o liberou a tempo. "
                                              "Tente de novo quando ela terminar."));
    }
    EXPECT_EQ(espera.transactionDepth(), 0);
    unidade.rollback();
    EXPECT_TRUE(gravado(chave, QStringLiteral("OBSERVACOES")).toString().isEmpty());
    db::Database::close(QStringLiteral("estacao_que_segura"));
    db::Database::close(QStringLiteral("estacao_que_espera"));
}

KAVRO_DB_TEST_SUITE(ConcorrenciaNotaDb);

} // namespace
