#pragma once
// The working tables of the import form, in memory: the items and their working copy, the payable
// titles, the referenced documents, the cost distribution and its working copy, the purchase orders,
// the return reports and the animal purchase orders. The loading empties them; the save reads them.
// The handlers of their fields belong to the rules that fill them; the titles' supplier look-up is
// installed here.
#include "platform/db/MemDataset.h"

#include <memory>
#include <vector>

namespace kavro::xmlimport {

struct TabelasImportacao {
    TabelasImportacao();

    db::MemDataset RxMemoryData;             // the items, one row per supplier item (a CT-e's freight row)
    db::MemDataset RxMemoryDataAux;          // their working copy
    db::MemDataset RxMTitulos;               // payable titles
    db::MemDataset RxMemoryDocRelacionados;  // referenced documents
    db::MemDataset RxMDistribuicaoCusto;     // cost distribution
    db::MemDataset RxMDistribuicaoCustoAux;  // its working copy
    db::MemDataset RxMemoryOrdemCompra;      // purchase orders
    db::MemDataset RxMemoryBO;               // return reports
    db::MemDataset RxMemoryOcAnimais;        // animal purchase orders
    db::MemDataset Q_FormatoST;              // the formats of the withheld ICMS-ST

    // Each table, in the order of the closing.
    std::vector<db::MemDataset*> todas();
    // Opens every table empty.
    void abreTodas();
    void fechaTodas();
};

// A copy of every working table (its rows in their order, its filter and current row), put back by
// restaura(): what a failed save changed of them is undone, without the tables' events.
class CopiaTabelasImportacao {
public:
    explicit CopiaTabelasImportacao(TabelasImportacao& tabelas);
    ~CopiaTabelasImportacao();
    void restaura();

private:
    struct Copia {
        db::MemDataset* tabela = nullptr;
        std::unique_ptr<db::MemDataset> linhas;
        bool ativa = false, filtrada = false;
        QString filtro;
        int registro = 0;
    };
    std::vector<Copia> copias_;
};

// The supplier's name of a title row ("Fornecedor não existe!" for a code that is not a supplier).
void leRazaoSocialFornecedor(db::Field& fornecedor);
// The earlier generations refuse a title's unknown supplier in a box captioned "Títulos" (the text
// after the prefix), then stop silently.
void fornecedorTituloRecusadoEmCaixa(TabelasImportacao& tabelas, const QString& prefixo);

} // namespace kavro::xmlimport
