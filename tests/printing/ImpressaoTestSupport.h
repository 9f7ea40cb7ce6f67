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
#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace kavro::test {

// An item of a test invoice: a material of the register (1001-1040 goods "MATERIAL nn", 2001-2040
// services "SERVICO nn", 3001 a good with a name of 60 characters).
struct ItemTeste {
    int material = 1001;
    double quantidade = 1, valorUnitario = 0, total = 0;
    QString detalhes;
    double valorUnitarioDocumento = 0;   // the item's own VALOR_UNITARIO
};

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
    std::vector<ItemTeste> itensExplicitos;   // in place of the generated items when given
    std::vector<ItemTeste> servicos;          // besides the items
    std::optional<double> valorTotal;         // the invoice's total (else products and freight)
    QString especie = QStringLiteral("NF");
    QString serie = QStringLiteral("1");
    QString usoInterno;
};

// A dot-matrix print of the invoice with that key.
using LayoutImpressao = void (*)(QObject*, dotmatrix::DotMatrixPrinter&, double);

// An invoice a layout with a limit of lines prints (`imprime`) or refuses.
struct CasoLimiteItens {
    const char* what;
    LayoutImpressao layout;
    int empresa, itens, observacao;   // observation length in characters
    bool imprime;
};

class ImpressaoDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Companies 4 and 5, the category, the client's and the supplier's entities, materials,
    // services, natures, the title species, carriers, city, postal code and rural property.
    void insereCadastros();
    void insereNota(const NotaTeste& nota);
    void insereItem(double chave, int ordem, const ItemTeste& item);
    // Deletes every invoice with its items, titles and tax lines.
    void apagaNotas();
    QVariant valor(const QString& sql) const;
    QString usoInterno(double chave) const;

    // A printer of jobs kept in `enviados`, its set-up shown once already (Tag 1).
    struct Impressora {
        dotmatrix::DotMatrixPrinter printer;
        std::vector<dotmatrix::DotMatrixJob> enviados;
        Impressora();
        QString paginas(size_t job = 0) const { return dotmatrix::toTextPages(enviados.at(job)); }
        QStringList linhas(size_t job = 0, size_t pagina = 0) const;   // the cells of a page, one string a line
        size_t numeroPaginas(size_t job = 0) const { return enviados.at(job).pages.size(); }
    };

    // Each case's invoice (keys from `chave` + 1, the observation made by `observacao` from its length)
    // printed: one job sent and the invoice marked "I"; or refused past the limit: the clerk told "A
    // nota possui mais itens que o permitido!", nothing sent, the job discarded, the invoice not marked.
    void verificaLimiteItens(const std::vector<CasoLimiteItens>& casos, double chave, const std::function<QString(int)>& observacao);

    // Compares pages with a golden file (and keeps them beside the build's outputs).
    static void comparaComGolden(const QString& nome, const QString& paginas);
};

// The cells of a page of a job, one string a line.
QStringList linhasDaPagina(const dotmatrix::DotMatrixJob& job, size_t pagina);
// The text of a line from a column (1-based) to the end of the line.
QString desde(const QStringList& linhas, int linha, int coluna);
// The text of a line in [coluna, coluna + largura).
QString celulas(const QStringList& linhas, int linha, int coluna, int largura);
// A text of the given length, "abc…z" over and over: a cut shows where it falls.
QString alfabeto(int tamanho);

// Golden text pages kept beside the tests.
QString golden(const QString& nome);
QByteArray goldenBytes(const QString& nome);
// Writes what a test produced beside the build's other outputs, for a look after a failure.
void guardaSaida(const QString& nome, const QByteArray& conteudo);

} // namespace kavro::test
