#pragma once
// Fixture invoices of the NF-e text layout: a company of São Paulo, a legal-person supplier of Mato
// Grosso do Sul, a rancher with two rural properties (with and without an address), a legal-person
// carrier whose registration is "ISENTO" and a natural-person carrier, and the three invoices
// 5001 (carrier, thirteen items over every ICMS row), 5002 (rural property with an address,
// natural-person carrier) and 5003 (rural property without an address, no carrier).
#include "core/CoreDbTest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kavro::test {

class NFeTextoDbTest : public CoreDbTest {
protected:
    void SetUp() override;
    // The fixture rows; recuperaIpi sets KAVRO.CONFIG_KAVRO.RECUPERA_IPI.
    void criaNotasNFe(bool recuperaIpi = true) const;
    // The invoices under IN-list key 1, in place of what was there.
    void listaNotas(const QList<double>& notas) const;
    // The file's text for the invoices listed.
    QString textoArquivo(const QList<double>& notas) const;
    // Inserts an item of invoice 5001 with the given tax situations (Null for an empty text).
    void insereItem(double sequencial, double nota, const QString& icms, const QString& ipi, const QString& pis,
                    const QString& cofins) const;
};

// The records' tags of a text, in order ("A", "B", ...).
QStringList tagsNFe(const QString& texto);

} // namespace kavro::test
