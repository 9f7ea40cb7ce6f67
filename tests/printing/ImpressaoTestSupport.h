#pragma once
// Database tests of the inbound-invoice prints: the test database behind "Data_Base", a printer
// whose jobs are kept, and invoices built from a few choices (items, observation, titles, carrier,
// rural property).
#include "TestDatabase.h"
#include "platform/db/Query.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/dotmatrix/TextPages.h"
#include "printing/QuadroNotaEntrada.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

namespace kavro::test {

// What one test invoice holds.
struct NotaTeste {
    double chave = 101;
    double numero = 4711;
    int empresa = 4;
    int itens = 3;                  // generated items "MATERIAL 01" ... with values
    QString observacoes;
    int titulos = 0;                // titles of species "TIT", due 10 days apart
    int transportadora = 1;         // 0 none; 1 "TRANSPORTES ESTRELA LTDA" with a plate, 2 without; 3 "PROPRIO"
    QString placaNota;              // the invoice's own plate
    bool propriedade = false;       // the rural property "FAZENDA SANTA RITA" with a city
    bool tributos = true;           // an ICMS and an IPI line
    bool semCliente = false;        // no client: the client variant finds no party
};

class ImpressaoDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Companies 4 and 5, the category, the client's and the supplier's entities, materials,
    // natures, the title species, carriers, city, postal code and rural property.
    void insereCadastros();
    void insereNota(const NotaTeste& nota);
    QVariant valor(const QString& sql) const;
    QString usoInterno(double chave) const;

    // A printer of jobs kept in `enviados`, its set-up shown once already (Tag 1).
    struct Impressora {
        dotmatrix::DotMatrixPrinter printer;
        std::vector<dotmatrix::DotMatrixJob> enviados;
        Impressora();
        QString paginas(size_t job = 0) const { return dotmatrix::toTextPages(enviados.at(job)); }
        QStringList linhas(size_t job = 0) const;   // the cells of the first page, one string a line
    };
};

// Golden text pages kept beside the tests.
QString golden(const QString& nome);
QByteArray goldenBytes(const QString& nome);
// Writes what a test produced beside the build's other outputs, for a look after a failure.
void guardaSaida(const QString& nome, const QByteArray& conteudo);

} // namespace kavro::test
