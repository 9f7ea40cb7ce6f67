#pragma once
// The lists of the managers' MDF-e tab: their columns and queries, the preparation of a list before its
// first opening, and the search of the drivers. Both roads and the frame read them.
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// The columns of every list of the tab (KAVRO_FIS.MDFE plus ESPECIE, DESCRICAO_SITUACAO, MODO and
// TOTAL_QUANTIDADE_DOC), `sel` the constant of SEL.
QString colunasListaMDFe(int sel);
// A list of the tab before its first opening: DESCRICAO_TIPO_EMITENTE (PKG_MDFE's description, first
// 100 characters) calculated per row, and the formats of the cargo value and the document count.
void preparaListaMDFe(db::Query& lista);
// Q_MDFe: the closed manifests of IN-list key 16, marked, by number.
QString sqlListaMDFe();
// Q_MDFeRomaneioViagem: the closed manifests of a load list (its master when it has one) and of a trip,
// unmarked (:sequencial_romaneio, :id_cte_viagem).
QString sqlMDFeRomaneioViagem();
// Q_MDFeSelecionado: the manifests of IN-list key 1 with NUMERO_PROTOCOLO, DATA_HORA_EVENTO and ARQUIVO_MDFE.
QString sqlMDFeSelecionado();
// Opens Q_MDFeSelecionado into `q` (prepared as a list of the tab).
void abrirMDFeSelecionado(db::Query& q);

// The search of the drivers (employees of the driver function of KAVRO.CONFIG_KAVRO).
QString sqlPesquisaCondutorMDFe();

} // namespace kavro::edoc
