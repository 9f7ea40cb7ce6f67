#pragma once
// Database tests of the single-invoice report, the materials receipt and the certificate print
// form: the test database behind "Data_Base", a fixed workstation clock and the rows each test
// reads (companies, supplier, materials, warehouses, inbound invoices with their purchase orders and
// approvers; clients, products and outbound invoices with their items).
#include "../framework/report/PrintTestSupport.h"
#include "TestDatabase.h"
#include "platform/core/Clock.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <memory>

namespace kavro::test {

using framework::test::paginasPdf;
using framework::test::textoPdf;

class RelatoriosDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Inbound invoices: 101 (number 4711, company 4) with items of materials 1001 and 1002 in
    // warehouses 3 and 12, an item without warehouse and one without material, and two purchase
    // orders; 100, an earlier one of company 4 with material 1001; 102 with no item that has a
    // material and a warehouse; 103 of company 5.
    void insereNotasEntrada();
    // Outbound invoices of companies 4 and 5 with their items, products, clients and parameters.
    void insereNotasSaida();

    // The invoice row as the browse form holds it.
    std::unique_ptr<db::Query> notaEntrada(double sequencial) const;
    QVariant valor(const QString& sql) const;

    std::unique_ptr<ScopedWorkstationClock> relogio_;
};

// The text without runs of blanks, for comparing lines of a laid-out PDF.
QString simplificado(const QString& texto);

} // namespace kavro::test
