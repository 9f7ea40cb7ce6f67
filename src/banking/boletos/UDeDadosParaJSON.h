#pragma once
// The field maps of the slip-registration service: which dataset column goes to which JSON key with
// which JSON type, and the two bodies built with them (the slips of a registration request and the
// PDF request of one slip). The maps are built once, on first use, and live until the library
// unloads; they never change in between.
#include "banking/boletos/PreenchimentoBoleto.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::banking::boletos {

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(QString ANomeColunaDataSet, QString ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : NomeColunaDataSet(std::move(ANomeColunaDataSet)), NomeColunaAPI(std::move(ANomeColunaAPI)),
          TipoDoCampoJSON(ATipoDoCampoJSon)
    {
    }
    QString NomeColunaDataSet;       // empty: the key has no column
    QString NomeColunaAPI;
    TJSONTipoCampo TipoDoCampoJSON;
};

using TMapaCampos = std::vector<TDeDadosParaJSON>;

// The slip map: 59 mappings in the service's order.
const TMapaCampos& mapaCamposBoleto();
// The print map: TIPO_IMPRESSAO_PLUGBOLETO -> "TipoImpressao".
const TMapaCampos& mapaCamposImpressao();

// The slips of every record of the titles dataset, first to last, as a JSON array (members in map
// order, then "TituloMensagem01" .. "08" for the non-empty message lines). The observations dataset
// is closed and reopened for each title (its parameters follow the current title) and must deliver
// OBSERVACAO_BOLETO; the titles must have SEQUENCIAL_TITULO_RECEBER, DESCONTO_ABATIMENTO,
// VALOR_MULTA and DIAS_PROTESTO (a missing one raises). The tags' look-ups go through `fontes`
// (without it, the database of the titles). Null titles give an empty array.
nlohmann::ordered_json slipsPlugBoleto(db::Query* titulos, const TMapaCampos& mapa, db::Query& observacoes,
                                       FontesBoleto& fontes);
// The same as JSON text; empty text when no titles dataset is given.
QString montarJsonBoletos(db::Query* titulos, const TMapaCampos& mapa, db::Query& observacoes);
QString montarJsonBoletos(db::Query* titulos, const TMapaCampos& mapa, db::Query& observacoes, FontesBoleto& fontes);

// The PDF request of the current title: the print map's keys, then "Boletos" with the ids (an id that
// reads as a JSON number goes as a number, any other as a string).
QString montarJsonImpressao(db::Query& titulos, const TMapaCampos& mapa, const QStringList& ids);

// The message lines of a slip from the bank's observation: the tags replaced ("<numero nota>",
// "<numero pedido>", "<codigo cliente>", "<codigo agente>", "<valor abatimento>", "<valor_multa>",
// "<dias protesto>"; a failing look-up leaves its tag), line breaks removed, then eight lines cut at
// the periods, each trimmed, cut to 70 characters and without accents; text after the last period is
// never a line. Empty lines where the text has no more periods.
QStringList linhasMensagemBoleto(const QString& observacao, const CamposBoleto& titulo, FontesBoleto& fontes);

} // namespace kavro::banking::boletos
