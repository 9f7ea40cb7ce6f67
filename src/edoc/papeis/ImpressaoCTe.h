#pragma once
// "Imprime" and "Preview" of the CT-e and trip tabs: the official DACTE of an authorised, cancelled or
// contingency CT-e through the CT-e component (on the remembered printer, or as PDFs merged into one
// "Dactes" file that is opened), and the manager's own conference reports of the others: DacteConferencia
// for the CT-e under IN-list key 5 and ppRCT for the hand-typed ones under key 25, one CT-e a page.
#include "edoc/motor/IFiscalComponents.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

inline constexpr int kChaveManualCTe = 25;

// What a conference page lists of a CT-e beside its own row: its documents (Q_DocDacte), its service
// components (Q_ServicoDacte), its cargo quantities (for the "TARIFA" row) and its carrier
// (Q_DacteTransportador). Read by the CT-e document's tables.
struct DocumentoDacte {
    QString chave;          // the NF-e key; empty for a paper invoice
    QString serie;
    QString numero;
    QString retiradaCnpj;   // the pick-up place's CNPJ
};
struct ServicoDacte {
    QString nome;
    double valor = 0;
};
struct CargaDacte {
    QString unidade;        // "01" kg, "02" tonnes, ...
    double quantidade = 0;
};
struct FonteDacteConferencia {
    std::function<std::vector<DocumentoDacte>(double id_cte)> documentos;
    std::function<std::vector<ServicoDacte>(double id_cte)> servicos;
    std::function<std::vector<CargaDacte>(double id_cte)> cargas;
    std::function<QStringList(double id_cte)> transportador;
};

// The lists over the CT-e's own tables: CTE_DOCUMENTO with the pick-up place's CNPJ, the service
// components by their material's name, CTE_CARGA, and as the carrier the CT-e's vehicles (plate, state,
// a third party's owner) and drivers.
FonteDacteConferencia fonteDacteConferenciaCTe();

// DESC_DOC_NFE: "CHAVE: " + key + " NF " + the key's characters 26 to 34; empty without a key.
QString descricaoDocumentoDacte(const QString& chave);
// The "TARIFA": over the cargo rows of units "01" (its quantity in thousands) and "02", grouped by unit,
// the components' total divided by the unit's quantity; a unit without quantity counts 0.
double tarifaDacte(double totalComponentes, const std::vector<CargaDacte>& cargas);

struct ConferenciaCTe {
    report::Document documento;
    int conhecimentos = 0;
};
// Q_DacteConferencia over key 5 (manual false) or 25: one page per CT-e, the page label "1/" + its page
// counter, the money columns as "#,0.00", the logo in the header when given.
ConferenciaCTe documentoConferenciaCTe(const db::Database& db, bool manual, const std::optional<QImage>& logotipo,
                                       const FonteDacteConferencia& fonte);

struct ContextoImpressaoCTe {
    TspdCTe* spdCTe = nullptr;
    QString impressora;
    ui::Progress log;
    // The merged PDF handed to the desktop (abreArquivo).
    std::function<void(const QString&)> abreArquivo;
    // A conference report to the report viewer.
    std::function<void(report::Document)> visualizar;
    FonteDacteConferencia fonte;
    // The service back-end's DACTE in place of the component's: printed by the service (the selection's
    // current row), or its PDF written to the file given.
    std::function<void(db::Query& linha)> imprimirDacte;
    std::function<void(db::Query& linha, const QString& pdf)> exportarDacte;
};

class ImpressaoCTe {
public:
    explicit ImpressaoCTe(ContextoImpressaoCTe contexto);
    // The DACTE of each A, C or contingency CT-e on the printer; the others refused by number; the
    // result message. An empty selection warns and aborts.
    void imprimeCTe(db::Query& selecao);
    // The official DACTE of A, C and FS-DA as one "Dactes" PDF (failures end that part silently), then
    // the conference of key 5 and the manual report of key 25.
    void previewCTe(db::Query& selecao);

private:
    ContextoImpressaoCTe c_;
};

} // namespace kavro::edoc
