#pragma once
// The physical reception of an invoice's goods (KAVRO_VEN.RECEPCAO_PRODUTO) as the invoice's
// ID_RECEPCAO_PRODUTO: the search of the receptions no invoice took and the check of a typed one.
// The reception's invoice number and series are its NUMERO_DOCUMENTO and SERIE_DOCUMENTO.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

namespace kavro::inbound {

// The company's receptions of the supplier's entity that no inbound invoice has by number and series
// nor as its reception: "Código Recepção", "Data", "Nº Romaneio" (parameters CODIGO_EMPRESA,
// CODIGO_FORNECEDOR).
QString sqlPesquisaRecepcoes();

// What the check of a reception reads of the invoice.
struct NotaRecepcao {
    QVariant recepcao;           // ID_RECEPCAO_PRODUTO
    QVariant empresa, fornecedor;
    double chaveNota = 0;        // the invoice itself, left out of both tests
    bool verificaUso = true;     // inserted, or edited with another reception than the stored one
};
// The reception exists with the supplier's entity and the company, no other inbound invoice has its
// number and series, and (verificaUso) no other holds it as its reception. An empty reception passes.
bool recepcaoAceita(const db::Database& db, const NotaRecepcao& n);

} // namespace kavro::inbound
