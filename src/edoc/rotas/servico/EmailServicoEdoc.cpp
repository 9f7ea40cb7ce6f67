/*
 * Sends the e-mail of an NF-e through the service, one request for each address registered for the
 * recipient. enviarEmailNFe reads the addresses, builds an encoded body for each, posts it and
 * reports its progress through the log callback; gerenciaReenvioemails repeats this for the rows
 * of a selection. Failures of a note become a red log line, so only an Abort passes out of its
 * sending.
 */
#include "edoc/rotas/servico/EmailServicoEdoc.h"

#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {

QStringList enderecosEmailServico(double id_entidade)
{
    db::Query q(QStringLiteral("Data_Base"));
    // DISTINCT matters here: an address registered twice for the entity would otherwise receive
    // the same note twice.
    q.sql() << "SELECT DISTINCT e.email"
            << "  FROM kavro_ven.entidade_email e"
            << " WHERE e.tipo_mail = 'FA'"
            << "   AND e.id_entidade = :id_entidade"
            << " ORDER BY e.email";
    q.paramByName(QStringLiteral("id_entidade")).setAsFloat(id_entidade);
    q.open();
    QStringList enderecos;
    for (; !q.eof(); q.next())
        enderecos << q.field(0).asString();
    return enderecos;
}

QStringList camposEmailNFeServico(const QString& endereco, const QString& chave_acesso, const QString& numero_documento)
{
    // The values are left unencoded because corpoBlocoServico encodes the joined block as a whole;
    // encoding them here as well would do it twice.
    return {QStringLiteral("EmailDestinatario=") + endereco, QStringLiteral("ChaveNota=") + chave_acesso,
            QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : ") + numero_documento,
            QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"), QStringLiteral("AnexaPDF=1")};
}

QString respostaEmailServico(const QString& resposta)
{
    // Drops the three characters of "OK,": "OK,sent" gives "sent". A reply with another beginning
    // is shown whole.
    return resposta.startsWith(QLatin1String("OK,")) ? resposta.mid(3) : resposta;
}

EmailNFeServico::EmailNFeServico(const ConexaoServicoEdoc& servico, Log log, std::function<void()> habilitaBotoes)
    : servico_(servico), log_(std::move(log)), habilitaBotoes_(std::move(habilitaBotoes))
{
}

void EmailNFeServico::linha(const QString& texto, const QColor& cor) const
{
    // The log callback may be empty; the sending then goes on without reporting.
    if (log_)
        log_(texto, cor);
}

void EmailNFeServico::enviarEmailNFe(const QString& chave_acesso, double /*id_nota*/, double id_entidade, const QString& numero_documento,
                                     const QString& nome_destinatario)
{
    try {
        linha(QStringLiteral("Configurando envio de email..."));
        linha(QStringLiteral("Carregando parâmetros..."));
        const QStringList enderecos = enderecosEmailServico(id_entidade);
        // A recipient without an address is reported but is no error: the loop below simply has
        // nothing to send.
        if (enderecos.isEmpty())
            linha(QStringLiteral("Não  existe email cadastrado para destinatário: ") + nome_destinatario + QStringLiteral(", nota :")
                      + numero_documento,
                  Qt::red);
        for (const QString& endereco : enderecos) {
            const QStringList corpo = corpoBlocoServico(camposEmailNFeServico(endereco, chave_acesso, numero_documento));
            linha(QStringLiteral("Enviando email..."));
            const QString resposta = servico_.post(QStringLiteral("/ManagerAPIWeb/nfe/email"), corpo);
            linha(QStringLiteral("Recuperando retorno..."));
            // Must come before the green line, or an exception reply would be logged as a success.
            // The catch lies outside the loop, so a failure here also ends the sending to the
            // remaining addresses of the note.
            validaException(resposta, servico_.delimitador);
            linha(respostaEmailServico(resposta) + QStringLiteral("! Nota: ") + numero_documento + QStringLiteral(" ! Destinatário :")
                      + nome_destinatario,
                  Qt::darkGreen);
        }
    } catch (const Abort&) {
        // Placed ahead of the general handler, so that an Abort reaches the caller instead of
        // turning into a log line.
        throw;
    } catch (const std::exception& e) {
        // Called only on failure, before the message is logged; the callback may be empty.
        if (habilitaBotoes_)
            habilitaBotoes_();
        linha(exceptionMessage(e), Qt::red);
    }
}

void EmailNFeServico::gerenciaReenvioemails(db::Query& selecao)
{
    // A note whose sending fails is logged by enviarEmailNFe and the walk goes on to the next,
    // while an Abort ends it. The caller's own query is moved: it starts again from the first row
    // and is left at its end.
    for (selecao.first(); !selecao.eof(); selecao.next())
        enviarEmailNFe(selecao.fieldByName(QStringLiteral("chave_acesso")).asString(), selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat(),
                       selecao.fieldByName(QStringLiteral("id_entidade_dest")).asFloat(),
                       selecao.fieldByName(QStringLiteral("numero_documento")).asString(), selecao.fieldByName(QStringLiteral("nome_dest")).asString());
}

} // namespace kavro::edoc
