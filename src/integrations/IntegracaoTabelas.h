#pragma once
// The integration tables KAVRO_MAT.INTEGRACAO_API, INTEGRACAO_RECURSO and INTEGRACAO_LOG: the five
// operations of a call, the status rules of a log row, the date-time text of the log and of the
// resource pointer, the look-ups of services and resources, and the sequence of the log.
#include "platform/db/Database.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace kavro::integrations {

// Index of an operation code by its first letter: "I" 0, "U" 1, "G" 2, "D" 3, any other 4.
int RetornaTipoOperacao(const QString& codigo);
// "INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH".
QString palavraOperacao(int indice);
// POST, PUT, GET, DELETE, PATCH.
QByteArray metodoOperacao(int indice);

struct SituacaoStatus {
    QString situacao;        // SITUACAO of the log row
    QString resumo;          // ULTIMA_MENSAGEM of the resource
    int resolve = 1;         // RESOLVE_INTEGRACAO: 1 pending
};
// The status rules of the services' clients, or of the trip-monitoring form (which knows the status
// 999 of a configuration or login failure and no refused connection).
enum class TabelaStatus { Servicos, Monitoramento };
SituacaoStatus situacaoDoStatus(int status, TabelaStatus tabela = TabelaStatus::Servicos);

// The status of a refused connection in the log.
constexpr int kStatusConexaoRecusada = 10061;
// The status of a failure before any call (the trip-monitoring form).
constexpr int kStatusFalhaMonitoramento = 999;

// "dd/mm/yyyy hh:mm:ss"; agoraIntegracao() from the workstation clock.
QString textoDataHoraIntegracao(const QDateTime& momento);
QString agoraIntegracao();

// The enabled-resource check with the service chosen by id (by name: core::integracaoApiAtiva).
bool recursoHabilitadoPorId(const db::Database& d, double idIntegracaoApi, const QString& nomeRecurso);
// STORED_PROCEDURE of the first resource found as the enabled-resource check finds it (service by
// name, contains); the resource name when none.
QString retornaNomeServico(const db::Database& d, const QString& nomeApi, const QString& nomeRecurso);
// The same with the service chosen by id.
QString retornaNomeServicoPorId(const db::Database& d, double idIntegracaoApi, const QString& nomeRecurso);
// NOME_RECURSO of the first resource of a service chosen by name (contains) with an address whose
// STORED_PROCEDURE equals the path without regard to case; the path when none.
QString retornaNomeRecurso(const db::Database& d, const QString& nomeApi, const QString& servico);

struct ServicoIntegracao {
    double id = 0;
    QString nome;
    QString url;             // without a final "/"; empty when null
    QString usuario;         // trimmed
    QString senha;           // trimmed
    QString token;           // trimmed
    QDateTime validadeToken;
    QString dominio;         // trimmed
};
// The service whose upper-cased NOME equals the upper-cased name (exactly).
std::optional<ServicoIntegracao> servicoPorNome(const db::Database& d, const QString& nome);
std::optional<ServicoIntegracao> servicoPorId(const db::Database& d, double id);

// Next value of a sequence; any failure is "Sequence <name> não existe!".
double Sequence(const db::Database& d, const QString& nome);

} // namespace kavro::integrations
