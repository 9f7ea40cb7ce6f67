/*
 * Sends the orders of one romaneio to the Safe Trace web service, one XML document per order. The
 * settings of the given company decide whether anything happens and supply the address and login.
 * The orders are then selected, and each in turn is built or reused, optionally stored, sent, and
 * judged by the reply. The first failure ends the run: a single handler marks the romaneio, sends
 * a notification and raises the error again. The query helpers share no state, since each opens
 * its own query on the same base.
 */
#include "integrations/U_IntegracaoSafeTrace.h"

#include "integrations/ArmazenamentoSafeTrace.h"
#include "platform/db/Query.h"

#include <vector>

namespace kavro::integrations {

namespace {

const QString kBaseIntegracaoSafeTrace = QStringLiteral("Data_Base");

struct ParametrosSafeTrace {
    bool ativo = false;
    QString url, usuario, senha, destinatario;
    double idAutoTexto = 0;
};

ParametrosSafeTrace parametrosSafeTrace(double codigoEmpresa)
{
    db::Query q(kBaseIntegracaoSafeTrace);
    q.sql() << "SELECT INTEGRA_SAFE_TRACE, HOST_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, SENHA_SAFE_TRACE,"
            << "       DESTINATARIO_SAFE_TRACE, ID_AUTO_TEXTO_SAFE_TRACE"
            << "  FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.open();
    ParametrosSafeTrace p;
    // With no row for the company the defaults stand, so ativo stays false and the caller returns
    // without an error.
    if (q.isEmpty())
        return p;
    p.ativo = q.fieldByName(QStringLiteral("INTEGRA_SAFE_TRACE")).asInteger() == 1;
    p.url = q.fieldByName(QStringLiteral("URL_SAFE_TRACE")).asString();
    p.usuario = q.fieldByName(QStringLiteral("USUARIO_SAFE_TRACE")).asString();
    p.senha = q.fieldByName(QStringLiteral("SENHA_SAFE_TRACE")).asString();
    p.destinatario = q.fieldByName(QStringLiteral("DESTINATARIO_SAFE_TRACE")).asString();
    p.idAutoTexto = q.fieldByName(QStringLiteral("ID_AUTO_TEXTO_SAFE_TRACE")).asFloat();
    return p;
}

// The orders of the romaneio whose company sends and whose customer, or any customer of the same
// head office, takes part.
std::vector<PedidoSafeTrace> pedidosSafeTrace(double sequencialRomaneio)
{
    db::Query q(kBaseIntegracaoSafeTrace);
    // NVL gives head office and branch the same key. A head office with CGC 100 and no CGC_MATRIZ
    // yields 100, and so does a branch with CGC 200 and CGC_MATRIZ 100, so one active customer
    // qualifies the orders of both. EXISTS keeps an order to one row however many customers match;
    // a join would repeat it and send it twice.
    q.sql() << "SELECT P.SEQUENCIAL_PEDIDO, E.SIF, PA.DESTINATARIO_SAFE_TRACE"
            << "  FROM KAVRO_VEN.PEDIDO P"
            << "  JOIN KAVRO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            << "  JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
            << " WHERE P.SEQUENCIAL_ROMANEIO = :ROMANEIO"
            << "   AND PA.INTEGRA_SAFE_TRACE = 1"
            << "   AND EXISTS (SELECT 1 FROM KAVRO_FIN.CLIENTE M"
            << "                WHERE M.ATIVO_SAFE_TRACE = 1"
            << "                  AND NVL(M.CGC_MATRIZ, M.CGC) = NVL(C.CGC_MATRIZ, C.CGC))"
            << " ORDER BY P.SEQUENCIAL_PEDIDO";
    q.paramByName(QStringLiteral("ROMANEIO")).setAsFloat(sequencialRomaneio);
    q.open();
    std::vector<PedidoSafeTrace> pedidos;
    for (; !q.eof(); q.next())
        pedidos.push_back({q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asFloat(), q.fieldByName(QStringLiteral("SIF")).asString(),
                           q.fieldByName(QStringLiteral("DESTINATARIO_SAFE_TRACE")).asString()});
    return pedidos;
}

bool pedidoTemXmlSafeTrace(double sequencialPedido)
{
    db::Query q(kBaseIntegracaoSafeTrace);
    q.sql() << "SELECT COUNT(*) QTDE FROM KAVRO_VEN.SAFETRACE_PEDIDO"
            << " WHERE SEQUENCIAL_PEDIDO = :PEDIDO AND XML_REMESSA IS NOT NULL";
    q.paramByName(QStringLiteral("PEDIDO")).setAsFloat(sequencialPedido);
    q.open();
    return q.fieldByName(QStringLiteral("QTDE")).asInteger() > 0;
}

// Looks at the order's own customer alone, so it can be false for an order that pedidosSafeTrace
// selected through another customer of the same head office.
bool clienteProprioAtivoSafeTrace(double sequencialPedido)
{
    db::Query q(kBaseIntegracaoSafeTrace);
    q.sql() << "SELECT C.ATIVO_SAFE_TRACE FROM KAVRO_VEN.PEDIDO P"
            << "  JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
            << " WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO";
    q.paramByName(QStringLiteral("PEDIDO")).setAsFloat(sequencialPedido);
    q.open();
    return !q.isEmpty() && q.fieldByName(QStringLiteral("ATIVO_SAFE_TRACE")).asInteger() == 1;
}

// The cast to an integer avoids exponent notation: 1234567 as a double would print as 1.23457e+06.
QString numeroSafeTrace(double valor) { return QString::number(qlonglong(valor)); }

} // namespace

TIntegracaoSafeTrace::TIntegracaoSafeTrace(const core::TDatabase& host, ConstrutorPedidoSafeTrace construtor)
    : host_(host), construtor_(std::move(construtor))
{
}

// xml is both input and output: after a run it holds the text of the last order handled, and it
// stays untouched when the company is inactive or no order qualifies. gerar controls only the
// storing; building and sending go ahead either way.
void TIntegracaoSafeTrace::enviarRomaneioSafeTrace(QString& xml, bool gerar, double codigoEmpresa, double sequencialRomaneio)
{
    const ParametrosSafeTrace p = parametrosSafeTrace(codigoEmpresa);
    if (!p.ativo)
        return;
    // These checks stand before the try, so a missing setting raises its own message without
    // changing the romaneio or notifying anyone. A value of blanks counts as missing.
    if (p.url.trimmed().isEmpty())
        throw Error(QStringLiteral("URL do webservice não está parametrizado!"));
    if (p.usuario.trimmed().isEmpty())
        throw Error(QStringLiteral("O Usuário do webservice não está parametrizado!"));
    if (p.senha.trimmed().isEmpty())
        throw Error(QStringLiteral("A Senha do webservice não está parametrizado!"));
    if (p.destinatario.trimmed().isEmpty())
        throw Error(QStringLiteral("O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!"));

    // Declared outside the try so that the handler can pass the reply on; it is empty if the
    // failure comes before any send has returned.
    QString resposta;
    // each order starts from the caller's text, so a run with an empty text rebuilds every order
    const QString xmlDado = xml;
    try {
        for (const PedidoSafeTrace& pedido : pedidosSafeTrace(sequencialRomaneio)) {
            // The caller's text is used only for an order that already has a stored XML. Otherwise
            // the empty text forces a build below, whatever the caller passed.
            xml = pedidoTemXmlSafeTrace(pedido.sequencialPedido) ? xmlDado : QString();
            QString xmlPedido;
            if (xml.isEmpty()) {
                WSIntegracaoSafeTrace::romaneio documento;
                try {
                    documento.pedidos.push_back(construtor_(sequencialRomaneio, pedido));
                } catch (const Error& e) {
                    throw Error(QStringLiteral("Erro na geração dos dados de Integração Safe Trace: ") + e.message());
                }
                xml = WSIntegracaoSafeTrace::gerarXMLSafeTrace(documento);
                // front() is this order, because the document is new in each pass and receives
                // exactly one.
                xmlPedido = WSIntegracaoSafeTrace::gerarXMLSafeTrace(documento.pedidos.front());
            }
            if (gerar) {
                std::vector<std::pair<double, QString>> pedidos;
                // When the text was reused there is no separate order XML, and the list goes out
                // empty.
                if (!xmlPedido.isEmpty())
                    pedidos.emplace_back(pedido.sequencialPedido, xmlPedido);
                gravarXMLSafeTrace(sequencialRomaneio, xml, pedidos);
            }
            // The send receives identifiers and not the text, so storing has to come before it.
            const EnvioPedidoSafeTrace envio =
                enviarXMLSafeTrace(host_, sequencialRomaneio, pedido.sequencialPedido, p.url, p.usuario, p.senha);
            resposta = envio.resposta;
            if (envio.documentos == 0) {
                // an order whose own customer does not take part is built and stored, not sent
                if (!clienteProprioAtivoSafeTrace(pedido.sequencialPedido))
                    continue;
                throw Error(QStringLiteral("O XML gravado do pedido não foi encontrado para o envio (gravação não confirmada). Pedido: ")
                            + numeroSafeTrace(pedido.sequencialPedido));
            }
            // The word may stand anywhere in the reply and in any case, so "Falha ao validar" also
            // stops the run.
            if (resposta.contains(QStringLiteral("FALHA"), Qt::CaseInsensitive))
                throw Error(resposta + QStringLiteral(" Pedido: ") + numeroSafeTrace(pedido.sequencialPedido));
            atualizarEnvioSafeTrace(sequencialRomaneio);
        }
    } catch (const Error& e) {
        // If the second of three orders fails, the first has already been sent, the third is not
        // tried, and the whole romaneio gets P. The mark is set before the notification, so it has
        // been made even if notifying fails.
        atualizarSituacaoSafeTrace(sequencialRomaneio, QStringLiteral("P"));
        WSIntegracaoSafeTrace::notificarFalhaSafeTrace(codigoEmpresa, p.idAutoTexto, p.destinatario, sequencialRomaneio,
                                                       idSafeTraceRomaneio(sequencialRomaneio), resposta);
        throw Error(QStringLiteral("Falha no envio do XML. Erro: ") + e.message());
    }
}

} // namespace kavro::integrations
