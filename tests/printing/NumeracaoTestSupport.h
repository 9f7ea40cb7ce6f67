#pragma once
// Tests of the forms that number the invoice at print: a calling form that offers the invoice
// dataset (cached updates, an update object for the columns the print dialog and the numbering
// write), the company's series and the stock-ledger entries of an invoice's items.
#include "ImpressaoTestSupport.h"

#include "platform/db/DataSource.h"
#include "platform/db/UpdateSQL.h"
#include "printing/IContextoNotaImpressao.h"

#include <QObject>

namespace kavro::test {

// A form that shows invoices: its Q_Nota_Entrada holds the invoices given, in key order.
class FormaNotaTeste : public QObject, public printing::IContextoNotaImpressao {
public:
    FormaNotaTeste();
    // Opens the invoices and stands on `atual`.
    void abre(const QList<double>& chaves, double atual);
    db::Query* notaEntradaImpressao() const override { return const_cast<db::Query*>(&Q_Nota_Entrada); }

    db::Query Q_Nota_Entrada{QStringLiteral("Data_Base")};
    db::UpdateSQL Upd_Nota_Entrada;
    db::DataSource DS_Nota_Entrada{&Q_Nota_Entrada};
};

class NumeracaoDbTest : public ImpressaoDbTest {
protected:
    void SetUp() override;
    // The company's series with its last number used (a row replacing any other of the company).
    void defineSerie(int empresa, double ultimo);
    void semSerie(int empresa);
    // Each item of the invoice points at a ledger entry of its own (key: the item's).
    void ligaEstoque(double chave);
    double ultimoDaSerie(int empresa) const;
    double numeroDaNota(double chave) const;
    // The ledger documents of the invoice's items.
    QList<double> documentosEstoque(double chave) const;
};

} // namespace kavro::test
