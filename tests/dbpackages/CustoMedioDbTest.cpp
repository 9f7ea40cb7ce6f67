// The average cost of a material in a company at a date, on both backends.
#include "TestDatabase.h"

#include "dbpackages/CUSTO_MEDIO.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace kavro;

// Fills a few invoices and items and asks for the average cost, the summed value over the summed
// quantity. The rows are chosen so that each filter has one that would shift the result if it were
// let through: another company, a cancelled invoice, a later date, an item without quantity. Each
// test starts from these rows.
class CustoMedioDb : public kavro::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from that method, so without this check the
        // inserts would still run.
        if (IsSkipped())
            return;
        // invoice key, company, entry date, situation; then items: invoice, material, quantity, value
        const char* const notas[] = {
            "(1, 4, '2024-02-01', 'A')", "(2, 4, '2024-03-07', 'F')", "(3, 5, '2024-02-01', 'F')",
            "(4, 4, '2024-02-15', 'C')", "(5, 4, '2024-04-01', 'F')",
        };
        for (const char* n : notas)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, DATA_ENTRADA,"
                                " SITUACAO) VALUES %1")
                     .arg(QString::fromLatin1(n)));
        const char* const itens[] = {
            "(11, 1, 1001, 1000, 5000)",    // 5,00 a unit
            "(21, 2, 1001, 1234.5, 9876.54)",
            "(22, 2, 1001, 0, 300)",        // no quantity: left out
            "(23, 2, 1002, 20, 1200)",
            "(31, 3, 1001, 10, 1000)",      // another company
            "(41, 4, 1001, 100, 99999)",    // a cancelled invoice
            "(51, 5, 1001, 10, 99999)",     // after the date
        };
        for (const char* i : itens)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                                " CODIGO_MATERIAL, QUANTIDADE_UND, VALOR_TOTAL) VALUES %1")
                     .arg(QString::fromLatin1(i)));
    }
};

TEST_P(CustoMedioDb, WeighsTheCompanysEntriesOfTheMaterialUpToTheDay)
{
    struct Caso {
        double material;
        QDateTime data;
        double empresa;
        double esperado;
    };
    // On 7 March invoices 1 and 2 count, 14876.54 / 2234.5; the 300 of the item without quantity
    // stays out of the value too. A day earlier only 5000 / 1000 = 5 is left. With no entry to
    // weigh the cost is 0, not an error.
    const Caso casos[] = {
        {1001, QDateTime(QDate(2024, 3, 7), QTime(18, 45)), 4, (5000 + 9876.54) / (1000 + 1234.5)},
        {1001, QDateTime(QDate(2024, 3, 6), QTime(23, 59)), 4, 5},
        {1001, QDateTime(QDate(2024, 1, 31), QTime(0, 0)), 4, 0},
        {1001, QDateTime(QDate(2024, 3, 7), QTime(0, 0)), 5, 100},
        {1002, QDateTime(QDate(2024, 12, 31), QTime(0, 0)), 4, 60},
        {1003, QDateTime(QDate(2024, 12, 31), QTime(0, 0)), 4, 0},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(dbpackages::CUSTO_MEDIO(db(), c.material, c.data, c.empresa), c.esperado, 1e-9)
            << c.material << " " << c.data.toString(Qt::ISODate).toStdString() << " " << c.empresa;
}

KAVRO_DB_TEST_SUITE(CustoMedioDb);
