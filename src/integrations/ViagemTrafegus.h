#pragma once
// The Trafegus trip document: the SQL of its nine queries (each bound to :codigo_empresa and
// :sequencial_romaneio, a company 0 matching every company) and the document built from their rows,
// the place texts (name, street, postal code, cuts) and the forecasts' ISO text.
#include "integrations/JsonIntegracao.h"

#include <QDateTime>
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::integrations {

void preparaConsultaViagemTrafegus(db::Query& q);                 // Q_InserirViagemTrafegus
void preparaConsultaVeiculoTrafegus(db::Query& q);                // Q_VeiculoTrafegus
void preparaConsultaMotoristaTrafegus(db::Query& q);              // Q_MotoristaTrafegus
void preparaConsultaOrigemTrafegus(db::Query& q);                 // Q_OrigemEmpresaTrafegus
void preparaConsultaLocaisTrafegus(db::Query& q);                 // Q_LocalEntregaTrafegus
void preparaConsultaConhecimentosTrafegus(db::Query& q);          // Q_ConhecimentosTrafegus (+ :codigo_cliente)
void preparaConsultaNFeConhecimentoTrafegus(db::Query& q);        // Q_NFeConhecimentosTrafegus (+ :id_cte)
void preparaConsultaDestinoTrafegus(db::Query& q);                // Q_ClienteUltimaEntregaTrafegus
void preparaConsultaConhecimentoDestinoTrafegus(db::Query& q);    // Q_ConhecimentoUltimaEntregaTrafegus

// The queries the document reads; the first five are open (on the shipment) when it is built, the
// others are reopened by the builder.
struct ConsultasViagemTrafegus {
    db::Query& viagem;
    db::Query& veiculo;
    db::Query& motorista;
    db::Query& origem;
    db::Query& destino;
    db::Query& locais;
    db::Query& conhecimentos;
    db::Query& nfes;
    db::Query& conhecimentoDestino;
    const db::Query& romaneio;     // polyline_roteirizador
};

// The document's text, two blanks a level; `agora` the workstation clock.
QString documentoViagemTrafegus(ConsultasViagemTrafegus& c, double codigoEmpresa, double sequencialRomaneio,
                                const QDateTime& agora);

// Date and time with milliseconds and the offset ("2025-04-14T10:30:00.000-03:00"; "Z" at offset 0).
QString textoIsoTrafegus(const QDateTime& t);
// 'Ç', 'Ã' and 'Õ' made 'C', 'A' and 'O'.
QString semAcentosTrafegus(QString texto);
// Street (trimmed) + "," + number (trimmed), the street cut so the whole has at most 50 characters.
QString logradouroTrafegus(const QString& rua, const QString& numero);

} // namespace kavro::integrations
