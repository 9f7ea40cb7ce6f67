/*
 * Runs every checkout operation through one routine, executa, driven by a constant row that says
 * which checks, path suffix, request body and reply handler apply. Control goes from the order
 * lookup to the checks, then the token, the request and the storing of the reply, and a refusal at
 * one step ends the run with its message. The session held by the connection serves the order
 * lookup, the token update and the reply handlers. The token is settled before the request because
 * the request authenticates with it.
 */
#include "integrations/Cielo.API.Checkout.h"

#include "core/TDatabase.h"
#include "core/U_DataModule_Library.h"
#include "integrations/CieloPedido.h"
#include "integrations/CieloRetornos.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/JsonIntegracao.h"
#include "integrations/QuorvaneCheckout.API.Conn.h"
#include "integrations/SessaoIntegracao.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::integrations {

// Selects the routine in trataRetorno that stores the reply; a new value needs a case there, as
// the switch has no default.
enum class Manipulador { Link, PagamentosLink, PagamentoOrderNumber, Transacao };

// One row per operation, passed by reference throughout: executa recognises kCriar and
// kPagamentosLink by address, so a copy of a row would lose their special steps.
struct TCieloCheckout::Operacao {
    const char* recurso;
    const char* codigo;          // the operation's code, and the handler's
    bool exigeLink = false;
    bool exigeOrderNumber = false;
    bool recusaCancelada = false;
    const char* sufixo = "";     // after the link id or the order number: "/payments", "/capture", "/void"
    bool comValor = false;       // the invoiced amount when it differs from the amount sent
    bool documentoLink = false;
    Manipulador manipulador = Manipulador::Link;
};

namespace {

using Operacao = TCieloCheckout::Operacao;

// The only row that asks for neither a link id nor an order number, since the link does not exist
// yet; its path parameter stays empty.
const Operacao kCriar{"CriarLinkPagamento", "I", false, false, false, "", false, true, Manipulador::Link};
const Operacao kAtualizar{"AtualizarLinkPagamento", "U", true, false, false, "", false, true, Manipulador::Link};
const Operacao kConsultar{"ConsultarLinkPagamento", "G", true, false, false, "", false, false, Manipulador::Link};
const Operacao kExcluir{"ExcluirLinkPagamento", "D", true, false, false, "", false, false, Manipulador::Link};
const Operacao kPagamentosLink{"ConsultarPagamentoIDLink", "G", true, false, false, "/payments", false, false,
                               Manipulador::PagamentosLink};
const Operacao kPagamentoOrderNumber{"ConsultarPagamentoCheckoutOrderNumber", "G", false, true, false, "", false, false,
                                     Manipulador::PagamentoOrderNumber};
// Capture and cancellation share the code "U"; recusaCancelada is what tells them apart, both in
// the checks and when the reply is stored.
const Operacao kCapturar{"CapturarTransacao", "U", false, true, false, "/capture", true, false, Manipulador::Transacao};
const Operacao kCancelar{"CancelarTransacao", "U", false, true, true, "/void", true, false, Manipulador::Transacao};

// Text that is no number becomes 0, and so does "12,5", because the conversion expects a decimal
// point whatever the locale.
double numeroPedido(const QString& texto)
{
    bool ok = false;
    const double n = texto.trimmed().toDouble(&ok);
    return ok ? n : 0;
}

// Refreshes the order's pre-authorisation percentage, as one unit of its own on the host session.
void atualizaPercentualPreAutorizacao(const core::TDatabase& host, double pedido)
{
    db::Query q(host.handle());
    q.sql() << "BEGIN kavro_ven.pkg_pedido.atualiza_perc_pre_autorizacao(:p_sequencial_pedido); COMMIT; END;";
    q.paramByName(QStringLiteral("p_sequencial_pedido")).setAsFloat(pedido);
    q.execSql();
}

// Builds the body for creating or updating a link. Price and weight are sent as digit texts, so
// 150.00 goes as "15000" and 2.5 kg as "2500". The products-only description and showDescription
// apply on creation alone; an update sends the full description even when somenteProduto is set.
Json documentoLink(const TPedido& p, bool criacao, bool somenteProduto)
{
    const auto texto = [](const QString& s) { return s.toStdString(); };
    Json j = Json::object();
    j["Type"] = "Asset";
    j["name"] = texto("Pedido (" + p.NUMERO_PEDIDO + ")");
    j["description"] = texto(criacao && somenteProduto ? p.DESCRICAO_SOMENTE_PRODUTO : p.DESCRICAO_PRODUTOS);
    if (criacao)
        j["showDescription"] = "true";
    j["price"] = texto(p.VALOR_TOTAL);
    j["weight"] = texto(p.PESO);
    j["shipping"] = Json::object({{"type", "Free"}});
    j["SoftDescriptor"] = texto("Pedido" + p.NUMERO_PEDIDO);
    return j;
}

// The operation's checks in their order; an empty text when they pass. `parametro` gets the path
// parameter.
QString confere(const Operacao& op, const TPedido& p, QString& parametro)
{
    // The identifiers are checked before the path is composed, so an operation that needs one
    // cannot go out with just its suffix.
    if (op.exigeLink && p.ID_LINK.trimmed().isEmpty())
        return QStringLiteral("ID Link Checkout Cielo não localizado, Verifique.");
    if (op.exigeOrderNumber && p.ORDER_NUMBER_LINK.isEmpty())
        return QStringLiteral("Order Number Link não gerado para o pedido, Verifique.");
    if (op.recusaCancelada && p.CARTAO_SITUACAO == QLatin1String("C"))
        return QStringLiteral("A Transação já está cancelado no sistema Cielo, Verifique.");
    // The link id takes precedence over the order number, and the suffix follows directly: order
    // number "A1" with "/capture" gives "A1/capture".
    parametro = (op.exigeLink ? p.ID_LINK : op.exigeOrderNumber ? p.ORDER_NUMBER_LINK : QString()) + QLatin1String(op.sufixo);
    // With 15000 sent and 12000 invoiced the path gains "?amount=12000"; with equal amounts
    // nothing is added, and with 15000 sent and 16000 invoiced the operation is refused. Comparing
    // the texts would put "9000" above "15000", hence the conversion.
    if (op.comValor) {
        // amounts in cents, compared as numbers
        const qint64 enviado = numeroDigitos(p.VALOR_ENVIADO);
        const qint64 nota = numeroDigitos(p.VALOR_TOTAL_NOTA);
        if (enviado < nota)
            return QStringLiteral("O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.");
        if (enviado != nota)
            parametro += QStringLiteral("?amount=") + QString::number(nota);
    }
    return {};
}

// Link operations are stored under their own code. A transaction is stored as "D" for a
// cancellation and "U" for a capture, together with the invoiced amount, which is the one confere
// let through.
void trataRetorno(const Operacao& op, TQuorvaneCheckoutConn& conexao, double pedido, const TPedido& p, const QString& retorno)
{
    SessaoIntegracao& sessao = conexao.sessao();
    const QString codigo = QLatin1String(op.codigo);
    switch (op.manipulador) {
    case Manipulador::Link: GravaRetornoLinkPagamento(sessao, pedido, retorno, codigo); break;
    case Manipulador::PagamentosLink: GravaRetornoPagamentoIDLink(sessao, pedido, retorno); break;
    case Manipulador::PagamentoOrderNumber: GravaRetornoPagamentoOrderNumber(sessao, pedido, retorno); break;
    case Manipulador::Transacao:
        GravaRetornoTransacao(sessao, pedido, retorno, op.recusaCancelada ? QStringLiteral("D") : QStringLiteral("U"), p.VALOR_TOTAL_NOTA);
        break;
    }
}

// An Error carries its text as a QString and gives it back unchanged; the text of other exceptions
// is read as UTF-8.
QString mensagemDe(const std::exception& e)
{
    if (const auto* k = dynamic_cast<const Error*>(&e))
        return k->message();
    return QString::fromUtf8(e.what());
}

} // namespace

TCieloCheckout::TCieloCheckout() = default;

TCieloCheckout::TCieloCheckout(const core::TDatabase& host) : host_(&host) {}

// The library's database is looked up at each call rather than kept, so a default-constructed
// client may exist before the data module does. A null result makes executa answer with a message.
const core::TDatabase* TCieloCheckout::host() const
{
    if (host_)
        return host_;
    return core::DataModule_Library ? &core::DataModule_Library->Database1 : nullptr;
}

// Every public operation ends up here. Expected refusals are returned as text and exceptions are
// turned into text at the bottom, so callers must compare the result with "OK" and not rely on a
// throw.
QString TCieloCheckout::executa(const Operacao& op, const QString& AIdPedido, QString& AJsonRetorno)
{
    // Cleared before anything can fail, so an early return does not leave the reply of a previous
    // call in the caller's variable.
    AJsonRetorno.clear();
    try {
        const core::TDatabase* banco = host();
        const double pedido = numeroPedido(AIdPedido);
        // Must come before the order is read: the block commits on the host session, and the order
        // is then read through the checkout connection's session, which sees only committed
        // changes of another session. An empty or "0" id skips it.
        if (&op == &kCriar && banco && !AIdPedido.isEmpty() && AIdPedido != QLatin1String("0"))
            atualizaPercentualPreAutorizacao(*banco, pedido);
        if (!banco)
            return QStringLiteral("Não foi possível conectar ao banco de dados.");
        auto conexao = std::make_unique<TQuorvaneCheckoutConn>(*banco);
        const std::optional<TPedido> p = abrePedidoCheckout(conexao->sessao().db(), pedido);
        if (!p)
            return QStringLiteral("Pedido não foi encontrado, Verifique.");
        if (p->TIPO_INTEGRACAO_API != 1)
            return QStringLiteral("Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");
        QString parametro;
        // parametro is filled by the check itself and is used only when no refusal came back.
        if (const QString recusa = confere(op, *p, parametro); !recusa.isEmpty())
            return recusa;

        const QString recurso = QLatin1String(op.recurso);
        const QString servico = p->ID_INTEGRACAO_API;
        if (conexao->RecursoHabilitado(servico, recurso)) {
            try {
                // Has to precede RequestJson, which is asked for OAUTH2 below; without a valid
                // token the operation stops here and nothing is sent.
                ValidaToken(*conexao, *banco, servico, AIdPedido);
            } catch (const Error& e) {
                return e.message();
            }
            const QString caminho = conexao->RetornaNomeServico(servico, recurso);
            // Operations other than create and update pass an empty object and are identified by
            // the path parameter alone.
            const Json corpo = op.documentoLink
                                   ? documentoLink(*p, &op == &kCriar, sistemaChamador == QLatin1String("MarendoCRM"))
                                   : Json::object();
            // Only the payment query by link looks up the authorisation's validity; the others
            // pass false for the check and true for the state, which saves them the query.
            const bool verifica = &op == &kPagamentosLink;
            const bool vigente = verifica ? VerificaDataVigente(*conexao, pedido) : true;
            int status = 0;
            const QString codigo = QLatin1String(op.codigo);
            // On any result other than "OK" the reply handler is not reached, while AJsonRetorno
            // keeps whatever the request put there for the caller to see.
            const QString resultado = conexao->RequestJson(servico, codigo, caminho, recurso, AIdPedido, corpo, parametro, status,
                                                           AJsonRetorno, codigo, TAutenticacao::OAUTH2, verifica, vigente);
            if (resultado != QLatin1String("OK"))
                return resultado;
        }
        trataRetorno(op, *conexao, pedido, *p, AJsonRetorno);
        return QStringLiteral("OK");
    } catch (const std::exception& e) {
        return mensagemDe(e);
    }
}

// The eight methods differ only in the row they pass, so a change in behaviour belongs in the row
// or in executa.
QString TCieloCheckout::CriarLinkPagamento(const QString& id, QString& r) { return executa(kCriar, id, r); }
QString TCieloCheckout::AtualizarLinkPagamento(const QString& id, QString& r) { return executa(kAtualizar, id, r); }
QString TCieloCheckout::ConsultarLinkPagamento(const QString& id, QString& r) { return executa(kConsultar, id, r); }
QString TCieloCheckout::ExcluirLinkPagamento(const QString& id, QString& r) { return executa(kExcluir, id, r); }
QString TCieloCheckout::ConsultarPagamentoIDLink(const QString& id, QString& r) { return executa(kPagamentosLink, id, r); }
QString TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const QString& id, QString& r)
{
    return executa(kPagamentoOrderNumber, id, r);
}
QString TCieloCheckout::CapturarTransacao(const QString& id, QString& r) { return executa(kCapturar, id, r); }
QString TCieloCheckout::CancelarTransacao(const QString& id, QString& r) { return executa(kCancelar, id, r); }

bool VerificaDataVigente(const TQuorvaneCheckoutConn& conexao, double sequencialPedido)
{
    const db::Database& d = conexao.sessao().db();
    db::Query q(d);
    // Aggregates without GROUP BY give one row even for an unknown order, so absence shows as QTDE
    // 0. COUNT over the history key ignores the empty side of the outer join. SYSDATE comes with
    // the same row, which keeps the workstation's clock out of the comparison.
    q.sql() << "SELECT COUNT(H.ID_HISTORICO_TRANSACAO_CARTAO) QTDE, MAX(H.VIGENCIA_AUTORIZACAO) VIGENCIA,"
            << "       MAX(P.DATA_ENTREGA) DATA_ENTREGA, MAX(SYSDATE) AGORA"
            << "  FROM KAVRO_VEN.PEDIDO P"
            << "  LEFT JOIN KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO H"
            << "    ON H.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND H.OPERACAO = 'A'"
            << " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(sequencialPedido);
    q.open();
    if (q.isEmpty() || q.fieldByName(QStringLiteral("QTDE")).asInteger() == 0)
        return false;
    // MAX skips nulls, so this is null only when no authorisation row has a validity; one dated
    // row is enough to set the delivery date aside.
    const db::Field& vigencia = q.fieldByName(QStringLiteral("VIGENCIA"));
    const QDateTime limite = vigencia.isNull() ? q.fieldByName(QStringLiteral("DATA_ENTREGA")).asDateTime() : vigencia.asDateTime();
    const QDateTime agora = q.fieldByName(QStringLiteral("AGORA")).asDateTime();
    // A limit equal to the current moment still counts as valid; a missing date does not.
    return limite.isValid() && limite >= agora;
}

// Returns at once while the stored token is valid. Otherwise it requests a new one, computes its
// expiry and writes both to the service's row; the token is not returned to the caller.
void ValidaToken(TQuorvaneCheckoutConn& conexao, const core::TDatabase& host, const QString& AIdAPI, const QString& AIdPedido)
{
    const double id = numeroPedido(AIdAPI);
    const std::optional<ServicoIntegracao> servico = servicoPorId(conexao.sessao().db(), id);
    // An unknown service or an empty validity falls through to the renewal, as does a validity
    // equal to the present moment.
    if (servico && servico->validadeToken.isValid() && workstationNow() < servico->validadeToken)
        return;
    const QString falha = QStringLiteral("Falha ao gerar novo token.");
    // Whatever is thrown inside this block, including the more specific text below, leaves as the
    // one message in falha.
    try {
        // The token request runs on a connection of its own with Basic authentication, apart from
        // the one that will carry the operation.
        TQuorvaneCheckoutConn gerador(host);
        if (!gerador.RecursoHabilitado(AIdAPI, QStringLiteral("Token")))
            throw Error(falha);
        int status = 0;
        QString retorno;
        const QString resultado = gerador.RequestJson(AIdAPI, QStringLiteral("I"), gerador.RetornaNomeServico(AIdAPI, QStringLiteral("Token")),
                                                      QString(), AIdPedido, Json::object(), QString(), status, retorno,
                                                      QStringLiteral("I"), TAutenticacao::BASIC, false, true);
        // Both conditions are needed: an "OK" result with a status outside 200 to 299 is still a
        // failure.
        if (resultado != QLatin1String("OK") || status < 200 || status > 299)
            throw Error(QStringLiteral("Falha ao gerar o Token de Autenticação."));
        const Json r = jsonDeTexto(retorno);
        // A reply without access_token, or with one that is not a string, throws here and ends as
        // falha.
        const QString token = QString::fromStdString(r.at("access_token").get<std::string>()).trimmed();
        const QDateTime momento = workstationNow();
        bool ok = false;
        const qint64 segundos = textoValorJson(r.at("expires_in")).trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(falha);
        // Counted from the moment the reply was in hand: at 10:00:00 with expires_in 1200 the
        // token is valid until 10:20:00.
        const QDateTime validade = momento.addSecs(segundos);
        const bool gravado = conexao.sessao().grava(
            [id, token, validade](const db::Database& d) {
                db::Query q(d);
                q.sql() << "UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = :TOKEN, VALIDADE_TOKEN = :VALIDADE_TOKEN"
                        << " WHERE ID_INTEGRACAO_API = :ID_INTEGRACAO_API";
                q.paramByName(QStringLiteral("TOKEN")).setAsString(token);
                q.paramByName(QStringLiteral("VALIDADE_TOKEN")).setAsDateTime(validade);
                q.paramByName(QStringLiteral("ID_INTEGRACAO_API")).setAsFloat(id);
                q.execSql();
            },
            [](const QString&) { ui::dialogs().error(QStringLiteral("Não foi possível gravar o novo token do checkout.")); });
        // A failed write shows a dialog but does not stop the operation: the connection is given
        // the token directly, and since the row keeps its old validity, a later call renews again.
        if (!gravado)
            conexao.usaToken(token);
    } catch (const std::exception&) {
        throw Error(falha);
    }
}

} // namespace kavro::integrations
