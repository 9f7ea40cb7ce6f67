#pragma once
// The TX2 of one MDF-e (model 58, layout "3.00") as a definition of the one TX2 writer: the header with
// the batch number, then the loading towns, route states, unloading towns with their documents, seals,
// road modal, CIOT, drivers, trailers, toll vouchers, contracting parties, insurance with its
// registrations, freight payments, their components and their instalments.
#include "edoc/motor/IImplementsEdoc.h"

#include <QString>
#include <QVariant>

namespace kavro::edoc {

struct ParametrosTX2MDFe {
    QString ambiente = QStringLiteral("P");  // the environment letter of the technical notes
    QString csrt;                             // the company's CSRT; empty: the switch's text stands in ("1")
};

// The company and model (58 when empty) of a manifest; false when it has no row (company 0).
bool buscarEmpresaModeloMDFe(double id_mdfe, double& empresa, QString& modelo);
// Whether the note 2021.001 version 1.01 is in force for the manifest.
bool notaTecnica2021001Vigente(double id_mdfe, const QString& ambiente = QStringLiteral("P"));

// Builds the manifest of mdfe.id_mdfe into mdfe.MDFe (a new list) with the batch number, sets its key
// and stores the text (gravarTX2MDFe). An empty key raises "Atenção! A Chave de acesso não foi gerada
// corretamente!"; a database error of a tag query propagates and ARQUIVO_TX2 keeps its value.
void gerarTX2MDFe(TMDFe& mdfe, double lote, const ParametrosTX2MDFe& parametros = {});
// Stores the TX2 text of a manifest; a failing write is ignored.
void gravarTX2MDFe(const TMDFe& mdfe);

} // namespace kavro::edoc
