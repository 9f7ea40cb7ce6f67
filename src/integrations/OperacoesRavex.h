#pragma once
// The Ravex operations of the trip-monitoring form as data: the table of every operation (resource,
// method, how its address is formed), the failure styles, the body writer with its member types and
// the texts a Ravex exchange is made of (success test, ISO dates, decimal point). The form runs a
// PassoRavex through TF_IntegracaoMonitoramentoViagens::executaRavex.
#include "integrations/JsonIntegracao.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::integrations {

struct OperacaoRest;
struct RespostaRest;

// How the request address is formed from the resource's configured one.
enum class EnderecoRavex {
    Configurado,   // as configured
    Seguido,       // followed by a value (percent-encoded, no separator)
    Parametros,    // placeholders (":name") replaced, every occurrence
};

struct OperacaoTabelaRavex {
    const char* operacao;   // the form's method
    const char* recurso;    // the resource name its dispatcher passes (empty: given by its caller)
    const char* metodo;
    EnderecoRavex endereco;
};

// Every Ravex operation of the form, in one table.
const std::vector<OperacaoTabelaRavex>& operacoesRavex();
// The row of an operation; kavro::Error for one not in the table.
const OperacaoTabelaRavex& operacaoTabelaRavex(const QString& operacao);

// How an operation ends when its resource checks fail, when the reply is not a success and when the
// call raises.
enum class EstiloFalhaRavex {
    Levanta,    // raising: failure record and line, silent abort
    Retorna,    // returning: failure record and line, false
    Sinaliza,   // flagging: failure record and line, vErro set, false; a failed check sends nothing
};

struct ComportamentoFalhaRavex {
    bool abortaNaVerificacao;   // a failed check aborts (else false with vErro)
    bool abortaNaFalha;         // a failed call aborts (else false)
    bool sinalizaErro;          // a failed call sets vErro
};
ComportamentoFalhaRavex comportamentoFalhaRavex(EstiloFalhaRavex estilo);

// A JSON object whose members keep the order they are added in, each with its type.
class CorpoRavex {
public:
    CorpoRavex& texto(const char* nome, const QString& valor);     // a JSON string ("" for empty)
    CorpoRavex& decimal(const char* nome, const QString& valor);   // a string, its first comma a point
    CorpoRavex& numero(const char* nome, double valor);
    CorpoRavex& logico(const char* nome, bool valor);
    CorpoRavex& nulo(const char* nome);
    QString json() const;   // "{}" without members

private:
    Json objeto_ = Json::object();
};

// The first comma of a text turned into a point.
QString pontoDecimalRavex(QString texto);
// A stored date and time as Ravex reads it, unshifted: 2026-03-04T08:15:00.000Z; a null one is
// 1899-12-30T00:00:00.000Z.
QString dataIsoRavex(const QDateTime& valor);
// A reply is a success when its status is 200 and its "success" reads "true".
bool sucessoRavex(int status, const QString& resposta);
// A JSON number, string or null member as a number, read with the point as separator (null and
// anything else: 0).
double numeroJsonRavex(const Json& objeto, const char* membro);

// One Ravex operation for the form to run: what is particular to it. The table gives the method and
// how the address is formed.
struct PassoRavex {
    double idApi = 0;
    QString operacao;                    // the table's operation
    QString recurso;                     // the resource name as passed
    EstiloFalhaRavex estilo = EstiloFalhaRavex::Levanta;
    QString linha;                       // black progress line
    QString corpo;                       // the JSON body; empty sends {}
    QList<QPair<QString, QString>> parametros;   // placeholders and their values
    QString seguidoPor;                  // the value that follows the address
    QString nomeFalha, pendente;         // vRecurso and vIdentificador of a failure
    QString prefixoFalha, sufixoFalha;   // red line: prefix, reply, suffix
    QString membroId = QStringLiteral("data");   // the reply member of the returned id
    std::function<void(const QString& id)> grava;   // the UPDATE of the Ravex column
    QString linhaSucesso;                // green; empty shows none
    QString textoLog;                    // the log row's identifier; empty: the returned id
    QString chaveLog;                    // the log key; empty with chaveEhId: the returned id
    bool chaveEhId = false;
    // A reply that is not a success means "not found" (the look-ups): the hook runs, true, nothing stored.
    std::function<void()> naoEncontrado;
    // A reply that is not a success is a refusal the operation shows itself: the hook runs, true,
    // nothing stored (an exception still takes the failure path).
    std::function<void(const RespostaRest& resposta)> recusa;
};

// The suffix of most failure lines.
QString sufixoConsoleRavex();
// A step with its operation, resource, style and failure texts; the rest is filled by the operation.
PassoRavex passoRavex(double idApi, const char* operacao, const QString& recurso, EstiloFalhaRavex estilo, const QString& nomeFalha,
                      const QString& pendente, const QString& prefixoFalha, const QString& sufixoFalha = sufixoConsoleRavex());
// A column's text of a dataset's current row; empty for a null, a missing column or no row.
QString textoCampoRavex(const db::Query& q, const char* campo);

// One UPDATE of a record's Ravex column by its key on "Data_Base"; table, column and key are names of
// our own, the values bound.
void gravaIdRavex(const char* tabela, const char* coluna, const char* chave, const QVariant& valorChave, const QString& id);

// The frame's description of a Ravex step: the table's method and address (a followed value
// percent-encoded), the body ({} without members), the failure texts and whether a failure aborts.
OperacaoRest operacaoRestRavex(const PassoRavex& passo);

} // namespace kavro::integrations
