#pragma once
// The import data of an inbound item (tab "Importação" of the item editor): the transport ways and
// intermediary kinds, the look-ups of the clearance state, exporter, intermediary and manufacturer,
// the declaration's additions (Q_Adicao, Upd_Adiciao and their save check) and the IVA rubro's book
// observation rule. The rules write the rows by field name.
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace kavro::inbound {

struct OpcaoImportacao {
    const char* texto;
    int valor;
};
// "Via Transporte Intermediador" in order ("Marítima" 1 … "Por reboque" 13).
const std::vector<OpcaoImportacao>& viasTransporteIntermediador();
// "Tipo Intermediador": 1 por conta própria, 2 por conta e ordem, 3 por encomenda.
const std::vector<OpcaoImportacao>& tiposIntermediador();
inline constexpr int kViaTransporteMaritima = 1;

// The intermediary's fields are shown for the second and third kinds.
bool mostraIntermediador(const QVariant& tipoIntermediador);
// A kind without intermediary clears NOME_INTERMEDIADOR and IMPORT_ID_ENTIDADE_INTER; answers
// whether the fields are shown.
bool aplicaTipoIntermediador(db::Query& item);
// A way other than "Marítima" sets IMPORT_VALOR_ADICIONAL_RENOV to 0; answers whether the merchant
// marine value is shown.
bool aplicaViaTransporte(db::Query& item);

namespace ImportacaoItemSql {
QString pesquisaUf();                 // "UF", "Descrição" of the states but "EX"
QString pesquisaFornecedorAtivo();    // "Código", "Razão Social", "CGC", "Fantasia"
QString pesquisaEntidade();           // id and name of every entity
QString pesquisaRubro();              // "Descrição", "Código" of the taxation situations
QStringList adicoes();                // Q_Adicao of :SEQUENCIAL_ITEM_ENTRADA
void montaUpdAdicao(db::UpdateSQL& upd);
} // namespace ImportacaoItemSql

// UF_DESEMBARACO_DESCRICAO from the state (empty text for no state, Null when not found).
void aplicaUfDesembaraco(const db::Database& db, db::Query& item);
// The active supplier of CODIGO_FORNECEDOR_EXPORTADOR: RAZAO_FORNECEDOR_EXPORTADOR and
// ID_ENTIDADE_EXPORTADOR, both cleared when not found; the code stays.
void aplicaExportador(const db::Database& db, db::Query& item);
// The entity of IMPORT_ID_ENTIDADE_INTER: NOME_INTERMEDIADOR, or both cleared.
void aplicaIntermediador(const db::Database& db, db::Query& item);
// The active supplier of the addition's CODIGO_FORNECEDOR: RAZAO_SOCIAL_FABRICANTE and
// CODIGO_FABRICANTE (its entity), both cleared when not found.
void aplicaFabricante(const db::Database& db, db::Query& adicao);
// The warning that refuses an addition's post, in order; nullopt when it may be saved.
std::optional<QString> recusaAdicao(const db::Query& adicao);
// A new addition: its key from KAVRO_MAT.SQ_ITEM_ENTRADA_ADICAO and the item.
void novaAdicao(db::Query& adicao, const QVariant& sequencialItem);

// What a rubro change does to "Imprime na OBS. dos Livros", by the taxation types (codigo_tipo_tributacao
// as text) of the old and the new situation.
enum class ObsLivrosRubro { Nada, Clique, Marca };
ObsLivrosRubro obsLivrosTrocaRubro(const QString& situacaoAntiga, const QString& tipoAntigo, const QString& tipoNovo);
// The taxation type of a situation, as text (empty when not found).
QString tipoTributacaoSituacao(const db::Database& db, const QString& situacao);

} // namespace kavro::inbound
