#pragma once
// What a CT-e must hold before it is sent and what a CT-e of each kind allows on the manager's buttons:
// the pre-send check of its vehicles and ICMS groups (validarDadosCTe, over the rows of the CT-e
// document's vehicle and header tag queries), the state-code rule and the actions by species.
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// The rows the check reads, by their tag names (case ignored): each vehicle's placa_334, capKG_336,
// uf_342, UF_349; the header's cst_609 ... pICMSSTRet_622.
struct DadosValidacaoCTe {
    std::vector<QVariantMap> veiculos;
    QVariantMap tags;
};
// The rows of the open vehicle query and the current row of the open header query (either may be null).
DadosValidacaoCTe lerDadosValidacaoCTe(db::Query* veiculos, db::Query* tags);

// True when no check fails. Every message goes to `log` (red; a CT-e without vehicle in black, not a
// failure); the first failing check writes an empty red line before its message.
bool validarDadosCTe(const QString& chave, const DadosValidacaoCTe& dados, const ui::Progress& log);

// An empty code, or one of the two-letter state codes (SP, MG, ... RO) read as a pair.
bool ufValida(const QString& uf);

// The action buttons a marked CT-e allows by its species: "CTe" all (with observation, documents,
// commitment term and receipts forced on); "CT", a paper CT, only "Imprime" and "Preview", the
// commitment term hidden; any other none. A CT-e issued outside the system may also be cancelled.
struct AcoesEspecieCTe {
    enum class Modo { Todas, SomenteImpressao, Nenhuma };
    Modo modo = Modo::Nenhuma;
    bool cancela = false;   // "Cancela" turned on after the rule above
};
AcoesEspecieCTe acoesEspecieCTe(const QString& especie, bool emitidoForaSistema);

} // namespace kavro::edoc
