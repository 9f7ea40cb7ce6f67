// The stand-ins that write: the advance titles tied to the invoice, the receivables recorded for
// compensation under key 3; on both databases.
#include "core/CoreDbTest.h"
#include "framework/FormFactory.h"
#include "inbound/standins/ISubDialogs.h"
#include "inbound/standins/SubDialogsProvisorios.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QDialog>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::inbound;

// Stands in for an open invoice editor: a one-row dataset in memory, invoice 500 of company 1, is
// published through the shared editor context before each test, while companies, suppliers and
// titles are real rows in the database. Messages are caught by the scripted dialogs, so no window
// waits for a user.
class SubDialogosDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip in the base set-up only leaves that function. Without this check the inserts
        // below would still run.
        if (IsSkipped())
            return;
        registraSubDialogosProvisorios();
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (1, 'Matriz', '44555666000199')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (10, 'Frigorífico', '11222333000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (20, 'Outro', '99888777000166')");
        // The fields are declared before the dataset is opened, and the row is posted before
        // anyone reads it through the context.
        nota.addField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), db::FieldType::Float);
        nota.addField(QStringLiteral("CODIGO_EMPRESA"), db::FieldType::Float);
        nota.open();
        nota.append();
        nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(500);
        nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(1);
        nota.post();
        // The context is global, so it is emptied first, to drop whatever an earlier test left,
        // and then pointed at this fixture's own dataset.
        contextoEditorNota() = {};
        contextoEditorNota().Q_Nota_Entrada = &nota;
    }
    void TearDown() override
    {
        // The context holds the address of a member of this fixture; it is cleared here so that no
        // later test follows a pointer to a destroyed dataset.
        contextoEditorNota() = {};
        CoreDbTest::TearDown();
    }

    // Inserts a payable title of company 1 worth 100. `baixa` is an ISO date, or nullptr for a
    // title not yet settled; `origem` is the code that decides whether the title counts as an
    // advance.
    void titulo(int chave, const char* origem, const char* numero, const char* baixa, int fornecedor = 10)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
                << " VALOR, ORIGEM, DATA_BAIXA) VALUES (:c, 1, :f, :n, 100, :o, :b)";
        q.paramByName("c").setAsFloat(chave);
        q.paramByName("f").setAsFloat(fornecedor);
        q.paramByName("n").setAsString(QString::fromLatin1(numero));
        q.paramByName("o").setAsString(QString::fromLatin1(origem));
        // An empty QVariant writes NULL to DATA_BAIXA, and that is what marks the title as not
        // settled.
        q.paramByName("b").setValue(baixa ? QVariant(QDate::fromString(QString::fromLatin1(baixa), Qt::ISODate)) : QVariant());
        q.execSql();
    }
    QVariant notaDoTitulo(int chave) { return valor(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave)); }

    db::MemDataset nota;
    ui::ScopedScriptedDialogs dialogos;
};

TEST_P(SubDialogosDb, AdvancesAreTiedAtOnceUntilOneThatIsNotSettled)
{
    // Five titles, three of them listed for supplier 10: origins A and T count as advances,
    // settled or not. Title 4 drops out by its origin and title 5 by its supplier.
    titulo(1, "A", "ADT-1", "2024-04-01");
    titulo(2, "A", "ADT-2", nullptr);
    titulo(3, "T", "ADT-3", "2024-04-03");
    titulo(4, "M", "MAT-4", "2024-04-03");       // not an advance
    titulo(5, "A", "ADT-5", "2024-04-03", 20);   // another supplier
    const auto dialogo = framework::FormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>::create();
    db::Query& lista = dialogo->Q_Titulo_Adiantamento();
    lista.paramByName("CGC_FORNECEDOR").setAsString(QStringLiteral("11222333000181"));
    lista.paramByName("CODIGO_EMPRESA").setAsFloat(1);
    lista.open();
    ASSERT_EQ(lista.recordCount(), 3);

    // An empty selection ends in Abort after one message, before any title is touched.
    EXPECT_THROW(adicionaAdiantamentosNoVencimento(lista, {}, 500), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !")});

    // The rows are passed as 2, 1, 0 but handled from the lowest up: title 1 is tied although it
    // comes last in the selection, and title 3, named first, is not.
    dialogos.clear();
    // Rows 0 (settled) and 1 (not settled) and 2: the first is tied, the second stops the run.
    EXPECT_THROW(adicionaAdiantamentosNoVencimento(lista, {2, 1, 0}, 500), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título "
                                                           "(ADT-2) para poder inclui-lo nos Vencimentos desta Nota!")});
    EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Error);
    // Title 1 keeps invoice 500 although the call ended in Abort: each advance is stored as it is
    // handled, and a later refusal does not undo it. The list is read again too, so it falls from
    // three rows to two.
    EXPECT_EQ(notaDoTitulo(1).toInt(), 500);
    EXPECT_TRUE(notaDoTitulo(2).isNull());
    EXPECT_TRUE(notaDoTitulo(3).isNull());
    EXPECT_EQ(lista.recordCount(), 2) << "the tied advance left the list";

    dialogos.clear();
    // Row numbers moved when title 1 left the list, so title 3 is found again by its key. recNo
    // counts from 1 and the selection from 0, hence the minus one: a record number of 2 is passed
    // as row 1.
    lista.locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 3);
    adicionaAdiantamentosNoVencimento(lista, {lista.recNo() - 1}, 500);
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(notaDoTitulo(3).toInt(), 500);
}

TEST_P(SubDialogosDb, ChosenReceivablesAreRecordedUnderKey3WithKeysFromTheDatabase)
{
    // Four receivables of one customer. Number 34 has a settlement date, so three are open. The
    // due dates run against the keys on purpose: 32 falls due in May, 31 in June and 33 in July.
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (7, 'Cliente')");
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, DATA_VENCIMENTO, VALOR) VALUES (31, 1, 7, '2024-06-30', 50)");
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, DATA_VENCIMENTO, VALOR) VALUES (32, 1, 7, '2024-05-31', 60)");
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, DATA_VENCIMENTO, VALOR) VALUES (33, 1, 7, '2024-07-31', 70)");
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, DATA_VENCIMENTO, VALOR, DATA_BAIXA) VALUES (34, 1, 7, '2024-07-31', 70, '2024-07-01')");
    const auto dialogo = framework::FormFactory<INota_Entrada_Detalhe_Titulos_Compensacao>::create();
    dialogo->vSequencialNotaEntrada = 500;
    db::Query& lista = dialogo->Q_Titulo_Compensacao();
    lista.paramByName("CODIGO_CLIENTE").setAsFloat(7);
    // Zero in company or currency means no filter: the receivables belong to company 1 and are
    // still listed.
    lista.paramByName("CODIGO_EMPRESA").setAsFloat(0);
    lista.paramByName("MOEDA").setAsFloat(0);
    lista.open();
    ASSERT_EQ(lista.recordCount(), 3) << "open receivables of every company and currency";

    // With no row marked the call warns and aborts. Unlike the refusal of an unsettled advance,
    // this message is a warning and not an error.
    EXPECT_THROW(registraTitulosCompensacao(lista, 500), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Não há Títulos selecionados!")});
    EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Warning);

    // The choice is made in the rows themselves: SELECIONADO set to 1 and posted is what the
    // recording looks for, so no row numbers are passed. Receivable 33 stays unmarked.
    for (int chave : {31, 32}) {
        ASSERT_TRUE(lista.locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), chave));
        lista.edit();
        lista.fieldByName(QStringLiteral("SELECIONADO")).setValue(1);
        lista.post();
    }
    // The recording has to empty key 3 before it fills it. If 99 survived, the first count below
    // would be 3 instead of 2.
    exec("INSERT INTO KAVRO.CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 99)");   // left by an earlier run
    EXPECT_TRUE(registraTitulosCompensacao(lista, 500));
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 3")), 2);
    // The two counts work together: two rows in total, and both of them are 31 or 32, so nothing
    // is left over and nothing is missing.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 3 AND NUMERO IN (31, 32)")), 2);

    db::Query rows(db());
    // Ordered by the generated key, the rows come back in the order in which their keys were given
    // out, which is what the due-date check below relies on.
    rows.sql() << "SELECT ID_NOTA_ENTRADA_COMPENSACAO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR"
               << "  FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO ORDER BY ID_NOTA_ENTRADA_COMPENSACAO";
    rows.open();
    ASSERT_EQ(rows.recordCount(), 2);
    QList<int> recebiveis;
    for (; !rows.eof(); rows.next()) {
        EXPECT_FALSE(rows.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_COMPENSACAO")).isNull());
        EXPECT_EQ(rows.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asInteger(), 500);
        EXPECT_TRUE(rows.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).isNull());
        recebiveis << rows.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asInteger();
    }
    // Receivable 31 was marked first, but 32 is due on 2024-05-31 and 31 on 2024-06-30, so 32 is
    // recorded first.
    EXPECT_EQ(recebiveis, (QList<int>{32, 31})) << "by due date";

    // The recorded receivables are no longer offered for this invoice.
    lista.close();
    // Closing and opening again runs the query anew with the same parameters. Of the three open
    // receivables two are now recorded, which leaves 33.
    lista.open();
    EXPECT_EQ(lista.recordCount(), 1);
}

KAVRO_DB_TEST_SUITE(SubDialogosDb);

} // namespace
} // namespace kavro::test
