/*
 * Writes one log row for a call and updates the resource the call belongs to. linhaDoLog first
 * prepares the masked texts and the status words, nomeRecursoDoLog settles the resource name, and
 * escreveLinha then does the database work: find the resource, take the id, close earlier rows,
 * insert, move the pointer. Both forms of GravaLogIntegracao share these steps and differ in the
 * connection used and in what becomes of a failure. The OpcoesLog presets select the variant at
 * each step.
 */
#include "integrations/LogIntegracao.h"

#include "integrations/IntegracaoTabelas.h"
#include "integrations/SessaoIntegracao.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

namespace kavro::integrations {

// Takes the member defaults of the struct as they stand, so a changed default changes this
// variant, and also the other two wherever they do not set that member.
OpcoesLog OpcoesLog::webhook() { return OpcoesLog{}; }

// Earlier pending rows stay open here. Each call moves the pointer and the summary, and a failure
// to log does not disturb the caller.
OpcoesLog OpcoesLog::checkout()
{
    OpcoesLog o;
    o.recurso = Recurso::PorNomeEServico;
    o.resolveAnteriores = false;
    o.textosGrandesDepois = true;
    o.movimento = Movimento::Sempre;
    o.engoleFalhas = true;
    return o;
}

// Failures still reach the caller, since engoleFalhas keeps its default. The cut applies to the
// reply and the message; the sent text is kept whole.
OpcoesLog OpcoesLog::monitoramento()
{
    OpcoesLog o;
    o.recurso = Recurso::PorNomeEServico;
    o.resolveAnteriores = false;
    o.movimento = Movimento::SoPonteiro;
    o.corteTextos = 2000;
    o.tabela = TabelaStatus::Monitoramento;
    return o;
}

namespace {

// The values of the row, complete before any write begins. It owns its strings, so a copy can wait
// inside a held write.
struct LinhaLog {
    QString identificador, situacao, resumo, mensagem, envio, retorno, chave;
    int resolve = 1;
};

// Answers a null value when no resource fits, which escreveLinha takes as nothing to log. If
// several fit, the lowest id is used.
QVariant idRecursoDoLog(const db::Database& d, const OpcoesLog& o, const ChamadaLog& c, const QString& nomeRecurso)
{
    db::Query q(d);
    q.sql() << "select id_integracao_recurso from kavro_mat.integracao_recurso";
    // The path only has to be contained in STORED_PROCEDURE here. When the earlier look-up by path
    // found nothing, nomeRecurso is the path itself, and a row is found only if a resource bears
    // that name.
    if (o.recurso == OpcoesLog::Recurso::PorCaminho) {
        q.sql() << " where upper(nome_recurso) = upper(:nome_recurso)"
                << "   and upper(stored_procedure) like '%' || upper(:servico) || '%'";
        q.paramByName("servico").setAsString(c.servico);
    } else {
        q.sql() << " where upper(nome_recurso) = upper(:nome_recurso)"
                << "   and id_integracao_api = :id_integracao_api";
        q.paramByName("id_integracao_api").setAsFloat(c.idIntegracaoApi);
    }
    q.sql() << " order by id_integracao_recurso";
    q.paramByName("nome_recurso").setAsString(nomeRecurso);
    q.open();
    return q.isEmpty() ? QVariant() : q.fieldByName("id_integracao_recurso").value();
}

void escreveLinha(const db::Database& d, const OpcoesLog& o, const ChamadaLog& c, const QString& nomeRecurso,
                  const LinhaLog& l)
{
    const QVariant recurso = idRecursoDoLog(d, o, c, nomeRecurso);
    // Without a resource the call goes unlogged and no error is raised; leaving here also spends
    // no sequence value.
    if (recurso.isNull())
        return;
    // Taken before the update below, because the rows being closed must point to the new row's id.
    const double id = Sequence(d, QStringLiteral("KAVRO_MAT.SQ_INTEGRACAO_LOG"));
    // Read once, so that the log row and the resource pointer carry the same time text.
    const QString agora = agoraIntegracao();

    int resolvidas = 0;
    // If row 40 is pending for the same resource, identifier and key and the new row is 57, row 40
    // gets id_resolve_integracao 57 and resolve_integracao 0. The status of the new call is not
    // looked at: a failed retry closes the older row too and stays pending in its place.
    if (o.resolveAnteriores) {
        db::Query r(d);
        r.sql() << "update kavro_mat.integracao_log"
                << "   set id_resolve_integracao = :id_novo, resolve_integracao = 0"
                << " where id_integracao_recurso = :id_integracao_recurso"
                << "   and identificador = :identificador"
                << "   and chave = :chave"
                << "   and resolve_integracao = 1"
                << "   and id_integracao_log < :id_novo";
        r.paramByName("id_novo").setAsFloat(id);
        r.paramByName("id_integracao_recurso").setValue(recurso);
        r.paramByName("identificador").setAsString(l.identificador);
        r.paramByName("chave").setAsString(l.chave);
        resolvidas = r.execSql();
    }

    db::Query i(d);
    i.sql() << "insert into kavro_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log,"
            << "       identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno, resolve_integracao)"
            << " values (:id_integracao_log, :id_integracao_recurso, :timestamp_log, :identificador, :chave,"
            << "       :situacao, :json_envio, :json_retorno, :mensagem_retorno, :resolve_integracao)";
    i.paramByName("id_integracao_log").setAsFloat(id);
    i.paramByName("id_integracao_recurso").setValue(recurso);
    i.paramByName("timestamp_log").setAsString(agora);
    i.paramByName("identificador").setAsString(l.identificador);
    i.paramByName("chave").setAsString(l.chave);
    i.paramByName("situacao").setAsString(l.situacao);
    // The insert then carries empty texts and the update after it fills them by id. Both must stay
    // in the same transaction, or a failure between them would leave a row without its texts.
    const bool depois = o.textosGrandesDepois;
    i.paramByName("json_envio").setAsString(depois ? QString() : l.envio);
    i.paramByName("json_retorno").setAsString(depois ? QString() : l.retorno);
    i.paramByName("mensagem_retorno").setAsString(depois ? QString() : l.mensagem);
    i.paramByName("resolve_integracao").setAsInteger(l.resolve);
    i.execSql();
    if (depois) {
        db::Query u(d);
        u.sql() << "update kavro_mat.integracao_log"
                << "   set json_envio = :json_envio, json_retorno = :json_retorno, mensagem_retorno = :mensagem_retorno"
                << " where id_integracao_log = :id_integracao_log";
        u.paramByName("json_envio").setAsString(l.envio);
        u.paramByName("json_retorno").setAsString(l.retorno);
        u.paramByName("mensagem_retorno").setAsString(l.mensagem);
        u.paramByName("id_integracao_log").setAsFloat(id);
        u.execSql();
    }

    if (o.movimento == OpcoesLog::Movimento::Nunca)
        return;
    // With QuandoNadaResolvido a call that closed an earlier row leaves the pointer alone:
    // resolvidas 0 moves it, 1 does not. When resolveAnteriores is off the count stays 0, so that
    // choice would act like Sempre.
    const bool move = o.movimento == OpcoesLog::Movimento::Sempre || o.movimento == OpcoesLog::Movimento::SoPonteiro
                   || (o.movimento == OpcoesLog::Movimento::QuandoNadaResolvido && resolvidas == 0);
    if (!move)
        return;
    db::Query m(d);
    if (o.movimento == OpcoesLog::Movimento::SoPonteiro) {
        m.sql() << "update kavro_mat.integracao_recurso set ponteiro_integracao = :ponteiro"
                << " where id_integracao_recurso = :id_integracao_recurso";
    } else {
        m.sql() << "update kavro_mat.integracao_recurso set ponteiro_integracao = :ponteiro, ultima_mensagem = :resumo"
                << " where id_integracao_recurso = :id_integracao_recurso";
        // Bound only in this branch, as the pointer-only statement has no such parameter.
        m.paramByName("resumo").setAsString(l.resumo);
    }
    m.paramByName("ponteiro").setAsString(agora);
    m.paramByName("id_integracao_recurso").setValue(recurso);
    m.execSql();
}

LinhaLog linhaDoLog(const OpcoesLog& opcoes, const ChamadaLog& chamada, const MascaraSegredos& mascara)
{
    LinhaLog l;
    const QString palavra = palavraOperacao(chamada.operacao);
    // "123" with operation 0 gives "123 INCLUSÃO". The word is part of what the closing of earlier
    // rows compares, so a later "123 ALTERAÇÃO" does not close a pending "123 INCLUSÃO".
    l.identificador = chamada.identificador.isEmpty() ? palavra : chamada.identificador + ' ' + palavra;
    const SituacaoStatus s = situacaoDoStatus(chamada.status, opcoes.tabela);
    l.situacao = s.situacao;
    l.resumo = s.resumo;
    l.resolve = s.resolve;
    l.chave = chamada.chave;
    auto corta = [&](const QString& t) { return opcoes.corteTextos > 0 ? t.left(opcoes.corteTextos) : t; };
    l.envio = mascara.aplica(chamada.envio);
    // Masked first and cut afterwards: a secret split by the cut might no longer be recognised.
    l.retorno = corta(mascara.aplica(chamada.retorno));
    // Only an absent message is replaced by the reply; one that is present but empty stays empty.
    l.mensagem = corta(mascara.aplica(chamada.mensagem ? *chamada.mensagem : chamada.retorno));
    return l;
}

QString nomeRecursoDoLog(const db::Database& host, const OpcoesLog& opcoes, const ChamadaLog& chamada)
{
    return opcoes.recurso == OpcoesLog::Recurso::PorCaminho ? retornaNomeRecurso(host, chamada.nomeApi, chamada.servico)
                                                            : chamada.nomeRecurso;
}

} // namespace

void GravaLogIntegracao(const db::Database& d, const OpcoesLog& opcoes, const ChamadaLog& chamada,
                        const MascaraSegredos& mascara)
{
    const LinhaLog l = linhaDoLog(opcoes, chamada, mascara);
    // The name look-up runs inside the transaction, on the same connection as the writes.
    db::inTransaction(d, [&] { escreveLinha(d, opcoes, chamada, nomeRecursoDoLog(d, opcoes, chamada), l); });
}

void GravaLogIntegracao(SessaoIntegracao& sessao, const OpcoesLog& opcoes, const ChamadaLog& chamada,
                        const MascaraSegredos& mascara)
{
    const LinhaLog l = linhaDoLog(opcoes, chamada, mascara);
    try {
        // Resolved before the write is handed over, because the write may run later and receives
        // only its own connection.
        const QString nomeRecurso = nomeRecursoDoLog(sessao.host(), opcoes, chamada);
        // Everything is captured by value: a held write can run after this function has returned,
        // when references to its arguments would dangle.
        sessao.grava(
            [opcoes, chamada, nomeRecurso, l](const db::Database& d) { escreveLinha(d, opcoes, chamada, nomeRecurso, l); },
            [engole = opcoes.engoleFalhas](const QString& mensagem) {
                // A held write has no caller left to throw to, so its failure arrives here as a
                // text and is shown unless the options swallow failures.
                if (!engole)
                    ui::dialogs().error(QStringLiteral("Não foi possível gravar o log de integração: %1").arg(mensagem));
            });
    } catch (const Error&) {
        // Covers what is raised before this call returns, such as a failed name look-up; the same
        // option decides whether it goes on to the caller.
        if (!opcoes.engoleFalhas)
            throw;
    }
}

} // namespace kavro::integrations
