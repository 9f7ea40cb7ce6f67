#pragma once
// The delivery receipts (comprovantes de entrega) of the selected outbound NF-e and their stub list
// (relação de canhotos), printed by the manager's "Comprovantes" button: the receipt breaks each NF-e
// into pages of a fixed number of item lines, adds the orders' slaughter traceability on a page of
// its own or the payment-on-delivery receipt; the stub list carries each NF-e's key as a Code 128
// bar code.
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace kavro::edoc {

// One page of a receipt (Q_ComprovanteQuebra): the NF-e, the page, the NF-e's last page (its item count
// over 13) and the item rows it holds.
struct QuebraComprovante {
    double id_nota_fiscal = 0;
    int quebra = 0;
    int quebra_final = 0;
    int inicio_selecao = 0;
    int fim_selecao = 0;
};
std::vector<QuebraComprovante> quebrasComprovante(int linhas);

// ppComprovante over the NF-e under key 1 (pages of `linhas` item lines); the orders of the receipts go
// under key 13 for the traceability.
report::Document documentoComprovante(int linhas);
// ppCanhotos over the NF-e under key 13; none when Q_Canhotos has no row.
std::unique_ptr<report::Report> relatorioCanhotos();

// What the receipts dialog answered: nullopt when it was cancelled.
struct EscolhaComprovantes {
    bool comprovanteEntrega = false;
    bool relacaoCanhotos = false;
    bool visualiza = false;
};

struct ContextoComprovantesEdoc {
    std::function<db::Query*()> selecionarNFe;                                    // key 1 rebuilt
    std::function<int(int id_nota)> geraDocSemValidadeFiscal;
    std::function<std::optional<EscolhaComprovantes>()> escolhe;                  // the receipts dialog
    std::function<void(report::Document documento, bool naImpressora)> saida;
};

class ComprovantesEdoc {
public:
    explicit ComprovantesEdoc(ContextoComprovantesEdoc contexto) : c_(std::move(contexto)) {}

    // The button: the selection, the unprintable NF-e left out of it (and named in the warning after
    // the others are printed), the dialog, the receipts and the stub list.
    void btnComprovanteClick();
    void imprimeComprovante(int linhas, bool Visualiza);
    void imprimeRelacaoCanhotos(bool Visualiza);

private:
    void imprimeCanhotos(const QVariantList& ids, bool Visualiza);
    ContextoComprovantesEdoc c_;
};

} // namespace kavro::edoc
