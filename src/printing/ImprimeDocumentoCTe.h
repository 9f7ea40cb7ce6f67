#pragma once
// The documents of the CT-e listed under IN-list key 16, as the CT-e documents form prints them: one
// row per printable item, ordered by CT-e and kind, for CT-e of type 0 (normal) or 3 (substitute):
//   "CO" the service contract: the company's contract model (KAVRO_VEN.PARAMETROS), for a CT-e of a
//        subcontracted trip whose carrier is not one of the plant's own companies;
//   "DE" each declaration model the freight payer asks for (KAVRO_VEN.DOCUMENTOS_TRANSPORTADORA), for
//        a CT-e no other CT-e replaces;
//   "CA" the freight letter, for a CT-e with one whose carrier is not one of the plant's companies;
//   "AB" the fuelling report, for a CT-e whose trip has fuelling orders.
// The contract and declaration models must be in a document group of the session's user.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::printing {

inline constexpr int kChaveCTeSelecionados = 16;
inline constexpr int kChaveCTeImpresso = 17;

// Prepares the list (ppQ_Reports): its SQL and the calculated NOME_ARQUIVO, the model's file name with
// "-" and the CT-e's id before its extension ("contrato.odt" of CT-e 12: "contrato-12.odt").
void preparaListaDocumentosCTe(db::Query& lista);

// Whether a CT-e's state bars its documents: not authorised ("A") while issued normally (form 1); a
// CT-e issued in contingency passes whatever its state.
bool cteNaoAutorizado(const QString& situacao, int formaEmissao);
QString mensagemCTeNaoAutorizado(const QString& numeroDocumento);

} // namespace kavro::printing
