#pragma once
// RelatorioNFSe: the conference copy of the NFS-e under IN-list key 5 (the invoices not yet authorised
// that a preview shows): the issuer, the RPS and invoice numbers, the city hall's title and address,
// the taker, the services, the approximate taxes, the instalments, the withholdings, the total in words
// and the observations, one NFS-e a page.
#include "platform/db/Database.h"
#include "platform/report/Document.h"

#include <QImage>
#include <QString>
#include <optional>

namespace kavro::edoc {

// The city hall's street address on the copy: an installation value (setting "edoc/endereco_prefeitura_nfse").
QString enderecoPrefeituraNFSe();

struct ConferenciaNFSe {
    report::Document documento;
    int notas = 0;
};
// Each NFS-e of key `chave` with its services (kavro_nfe.vw_item_nfe2), its instalments above zero
// (kavro_nfe.vw_fatura2) and the withholdings of its service items; the logo in the header when given.
ConferenciaNFSe documentoConferenciaNFSe(const db::Database& db, const std::optional<QImage>& logotipo, int chave = 5);

} // namespace kavro::edoc
