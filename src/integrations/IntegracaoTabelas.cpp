/*
 * Turns operation letters and status numbers into the words, verbs and pending flags of the log,
 * and reads the integration tables for services and resources. The index made by
 * RetornaTipoOperacao is what palavraOperacao and metodoOperacao take, so the three must keep one
 * order. Each look-up runs one query on the connection passed in and holds no state between calls.
 * The resource look-ups want an address that is not null; the service look-ups do not. A name
 * look-up without a row gives back its own input, a service look-up an empty optional.
 */
#include "integrations/IntegracaoTabelas.h"

#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"

namespace kavro::integrations {

int RetornaTipoOperacao(const QString& codigo)
{
    // An empty code becomes the null character, which matches no letter and so ends at 4. Case
    // counts: "INCLUIR" gives 0, "i" gives 4.
    const QChar letra = codigo.isEmpty() ? QChar() : codigo.at(0);
    if (letra == QLatin1Char('I'))
        return 0;
    if (letra == QLatin1Char('U'))
        return 1;
    if (letra == QLatin1Char('G'))
        return 2;
    if (letra == QLatin1Char('D'))
        return 3;
    return 4;
}

QString palavraOperacao(int indice)
{
    switch (indice) {
    case 0:
        return QStringLiteral("INCLUSÃO");
    case 1:
        return QStringLiteral("ALTERAÇÃO");
    case 2:
        return QStringLiteral("CONSULTA");
    case 3:
        return QStringLiteral("EXCLUSÃO");
    default:
        return QStringLiteral("PATCH");
    }
}

QByteArray metodoOperacao(int indice)
{
    static const QByteArray metodos[] = {"POST", "PUT", "GET", "DELETE", "PATCH"};
    // An index outside 0 to 4 is read as 4, which keeps the array access in range and agrees with
    // the default branch of palavraOperacao: 7 is PATCH in both.
    return metodos[(indice >= 0 && indice <= 4) ? indice : 4];
}

SituacaoStatus situacaoDoStatus(int status, TabelaStatus tabela)
{
    const bool monitoramento = tabela == TabelaStatus::Monitoramento;
    // 999 lies outside the ranges below, so with the Servicos table it falls through to the last
    // result.
    if (monitoramento && status == kStatusFalhaMonitoramento)
        return {QStringLiteral("Integração Pendente (Falha)"), QStringLiteral("Integração com pendências"), 1};
    if (status >= 200 && status <= 299)
        return {QStringLiteral("Integração Concluida"), QStringLiteral("Integração OK"), 0};
    // The range ends at 414: 404 gets the client text, while 415 to 499 reach the last return,
    // which leaves the row pending as well.
    if (status >= 300 && status <= 414)
        return {QStringLiteral("Integração Pendente (Cliente)"), QStringLiteral("Integração com pendências"), 1};
    if (status >= 500 && status <= 511)
        return {QStringLiteral("Integração Pendente (Servidor)"), QStringLiteral("Integração com pendências"), 1};
    if (status == kStatusConexaoRecusada && !monitoramento)
        return {QStringLiteral("Conexão Recusada (Servidor não está online)"), QStringLiteral("Não Houve Integração"), 1};
    // Also takes 0 and the 1xx numbers. Only 200 to 299 gives resolve 0, so whatever is not
    // recognised stays pending.
    return {QStringLiteral("ERRO DESCONHECIDO"), QStringLiteral("Integração com pendências"), 1};
}

QString textoDataHoraIntegracao(const QDateTime& momento)
{
    // MM is the month and mm the minutes; hh without an AM/PM mark counts 24 hours, as in
    // "05/03/2024 14:07:09". An invalid moment gives an empty text.
    return momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString agoraIntegracao() { return textoDataHoraIntegracao(workstationNow()); }

bool recursoHabilitadoPorId(const db::Database& d, double idIntegracaoApi, const QString& nomeRecurso)
{
    db::Query q(d);
    // Only the presence of a row matters, hence the constant. The inner join makes a service
    // without the resource count as not enabled.
    q.sql() << "select 1 existe"
            << "  from kavro_mat.integracao_api a"
            << "  join kavro_mat.integracao_recurso r on r.id_integracao_api = a.id_integracao_api"
            << " where upper(r.nome_recurso) = upper(:NomeRecurso)"
            << "   and a.id_integracao_api = :id_integracao_api"
            << "   and a.url is not null";
    q.paramByName("NomeRecurso").setAsString(nomeRecurso);
    q.paramByName("id_integracao_api").setAsFloat(idIntegracaoApi);
    q.open();
    return !q.isEmpty();
}

QString retornaNomeServico(const db::Database& d, const QString& nomeApi, const QString& nomeRecurso)
{
    db::Query q(d);
    // Several services can contain the name, so the order by decides: the lowest resource id wins.
    // coalesce keeps a null name from making the whole pattern null; the pattern is then '%%' and
    // fits any service that has a name.
    q.sql() << "select r.stored_procedure"
            << "  from kavro_mat.integracao_api a"
            << "  join kavro_mat.integracao_recurso r on r.id_integracao_api = a.id_integracao_api"
            << " where upper(r.nome_recurso) = upper(:NomeRecurso)"
            << "   and upper(a.nome) like '%' || coalesce(upper(:nomeApi), '') || '%'"
            << "   and a.url is not null"
            << " order by r.id_integracao_recurso";
    q.paramByName("NomeRecurso").setAsString(nomeRecurso);
    q.paramByName("nomeApi").setAsString(nomeApi);
    q.open();
    // Only a missing row falls back to the resource name; a row that is found is used whatever its
    // column holds.
    return q.isEmpty() ? nomeRecurso : q.fieldByName("stored_procedure").asString();
}

QString retornaNomeServicoPorId(const db::Database& d, double idIntegracaoApi, const QString& nomeRecurso)
{
    db::Query q(d);
    // The id picks one service, so the order by matters only when that service has the resource
    // name more than once.
    q.sql() << "select r.stored_procedure"
            << "  from kavro_mat.integracao_api a"
            << "  join kavro_mat.integracao_recurso r on r.id_integracao_api = a.id_integracao_api"
            << " where upper(r.nome_recurso) = upper(:NomeRecurso)"
            << "   and a.id_integracao_api = :id_integracao_api"
            << "   and a.url is not null"
            << " order by r.id_integracao_recurso";
    q.paramByName("NomeRecurso").setAsString(nomeRecurso);
    q.paramByName("id_integracao_api").setAsFloat(idIntegracaoApi);
    q.open();
    return q.isEmpty() ? nomeRecurso : q.fieldByName("stored_procedure").asString();
}

QString retornaNomeRecurso(const db::Database& d, const QString& nomeApi, const QString& servico)
{
    db::Query q(d);
    // The reverse of retornaNomeServico: the path must be equal as a whole, while the service name
    // is still matched by contains.
    q.sql() << "select r.nome_recurso"
            << "  from kavro_mat.integracao_api a"
            << "  join kavro_mat.integracao_recurso r on r.id_integracao_api = a.id_integracao_api"
            << " where upper(r.stored_procedure) = upper(:servico)"
            << "   and upper(a.nome) like '%' || coalesce(upper(:nomeApi), '') || '%'"
            << "   and a.url is not null"
            << " order by r.id_integracao_recurso";
    q.paramByName("servico").setAsString(servico);
    q.paramByName("nomeApi").setAsString(nomeApi);
    q.open();
    return q.isEmpty() ? servico : q.fieldByName("nome_recurso").asString();
}

namespace {
std::optional<ServicoIntegracao> leServico(db::Query& q)
{
    // The caller must have set the SQL and its parameters. Only the first row is read, so a query
    // that can find several needs its own order.
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    ServicoIntegracao s;
    s.id = q.fieldByName("id_integracao_api").asFloat();
    s.nome = q.fieldByName("nome").asString();
    s.url = q.fieldByName("url").asString();
    // One slash is taken off, so a path that begins with "/" can be appended without doubling it;
    // "base//" would become "base/".
    if (s.url.endsWith(QLatin1Char('/')))
        s.url.chop(1);
    s.usuario = q.fieldByName("usuario").asString().trimmed();
    s.senha = q.fieldByName("senha").asString().trimmed();
    s.token = q.fieldByName("token").asString().trimmed();
    // A null expiry becomes an invalid QDateTime, which isValid() tells apart from a real date.
    s.validadeToken = q.fieldByName("validade_token").isNull() ? QDateTime() : q.fieldByName("validade_token").asDateTime();
    s.dominio = q.fieldByName("dominio").asString().trimmed();
    return s;
}

// Stops before the where clause so that each caller adds its own condition. The columns must cover
// those leServico reads by name.
void selectServico(db::Query& q)
{
    q.sql() << "select a.id_integracao_api, a.nome, a.url, a.usuario, a.senha, a.token, a.validade_token, a.dominio"
            << "  from kavro_mat.integracao_api a";
}
} // namespace

std::optional<ServicoIntegracao> servicoPorNome(const db::Database& d, const QString& nome)
{
    db::Query q(d);
    selectServico(q);
    q.sql() << " where upper(a.nome) = :nome_api"
            << " order by a.id_integracao_api";
    // The SQL raises only the column to upper case, so the value has to be raised here or a
    // lower-case name would never match.
    q.paramByName("nome_api").setAsString(nome.toUpper());
    return leServico(q);
}

std::optional<ServicoIntegracao> servicoPorId(const db::Database& d, double id)
{
    db::Query q(d);
    selectServico(q);
    q.sql() << " where a.id_integracao_api = :id_integracao_api";
    q.paramByName("id_integracao_api").setAsFloat(id);
    return leServico(q);
}

double Sequence(const db::Database& d, const QString& nome)
{
    const QString n = nome.trimmed();
    try {
        return db::nextSequenceValue(d, n);
    } catch (const Error&) {
        // The cause is replaced, so a lost connection reads the same as a missing sequence.
        // Exceptions not derived from Error pass through unchanged.
        throw Error(QStringLiteral("Sequence %1 não existe!").arg(n));
    }
}

} // namespace kavro::integrations
