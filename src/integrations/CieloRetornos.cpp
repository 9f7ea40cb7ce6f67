/*
 * Turns the JSON replies of the card checkout into updates of the order and rows of its card
 * history. Each handler first parses the reply and pulls out what it needs, with the strict or
 * optional member readers, then maps the payment status to a card situation and a history
 * operation. Database work is packed into a lambda handed to the session through grava, so parsing
 * errors surface before a write is queued. The lambdas capture copies of the extracted values, not
 * references into the parsed JSON, and share no state except the session.
 */
#include "integrations/CieloRetornos.h"

#include "dbpackages/PKG_PEDIDO.h"
#include "dbpackages/PKG_RPL.h"
#include "integrations/CieloPedido.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/JsonIntegracao.h"
#include "integrations/SessaoIntegracao.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QTimeZone>
#include <optional>

namespace kavro::integrations {
namespace {

// A payment's validity when the service gives none: 15 days.
constexpr qint64 kHorasValidade = 360;

// Parse failures are swallowed on purpose: a syntax error and valid JSON of another kind, such as
// an array, both end at the same final message. Empty or blank text gets its own message first.
Json leRetorno(const QString& json)
{
    if (json.trimmed().isEmpty())
        throw Error(mensagemRetornoVazio());
    try {
        Json j = jsonDeTexto(json);
        if (j.is_object())
            return j;
    } catch (const nlohmann::json::exception&) {
    }
    throw Error(QStringLiteral("O retorno do checkout não é um objeto JSON válido."));
}

// The returned reference points into objeto, so the parsed document must outlive it; the handlers
// keep theirs in a local for that reason. Nested calls such as cart then items raise on the first
// missing level, and a parent that is not an object counts as a missing field.
const Json& membro(const Json& objeto, const char* nome)
{
    if (objeto.is_object()) {
        const auto it = objeto.find(nome);
        if (it != objeto.end())
            return *it;
    }
    throw Error(QStringLiteral("O retorno do checkout não traz o campo \"%1\".").arg(QLatin1String(nome)));
}

// A null pointer means the key is absent or the parent is not an object. A key that is present
// with a JSON null still gives a pointer, so callers test for presence, not for content.
const Json* membroOpcional(const Json& objeto, const char* nome)
{
    if (!objeto.is_object())
        return nullptr;
    const auto it = objeto.find(nome);
    return it == objeto.end() ? nullptr : &*it;
}

// Works on the value's text form and demands a whole number: "1500" gives 1500, while "12.50" or
// an empty text raises with the field's name.
qint64 inteiroDe(const Json& v, const char* nome)
{
    const QString texto = textoValorJson(v);
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("\"%1\" não é um valor inteiro válido (campo \"%2\").").arg(texto, QLatin1String(nome)));
    return n;
}

// Accepts the status in three shapes: a JSON integer, digits as text, or a word. So 2, "2" and
// "Paid" all end as 2, and an unknown word ends as 0.
int statusDe(const Json& v)
{
    if (v.is_number_integer() || v.is_number_unsigned())
        return v.get<int>();
    const QString texto = textoValorJson(v).trimmed();
    bool ok = false;
    const int n = texto.toInt(&ok);
    return ok ? n : RetornaStatusTransacao(texto);
}

QDateTime agora() { return workstationNow(); }

// Callback for a write that fails inside the session; it shows the message in a dialog instead of
// throwing to the handler.
void falhaAdiada(const QString& mensagem)
{
    ui::dialogs().error(QStringLiteral("Não foi possível gravar o retorno do checkout: %1").arg(mensagem));
}

// One history row in the making. The defaults stand for what a handler does not know: an invalid
// date or an unset amount is written as null, not as zero.
struct Historico {
    QString operacao;
    QDateTime dataEvento;
    QDateTime vigencia;              // none when invalid
    std::optional<double> valor;
    int status = 0;
    QString link;
    QString bandeira;
    QString codigoAutorizacao;
};

// A null date still gets its DateTime type, so the parameter is typed whether or not there is a
// value.
void defineDataHora(db::Param& p, const QDateTime& v)
{
    if (v.isValid()) {
        p.setAsDateTime(v);
    } else {
        p.setDataType(db::FieldType::DateTime);
        p.clear();
    }
}

// Runs inside the caller's unit of work, on the database that the session passes to the lambda, so
// the row stands or falls with the order's update.
void insereHistorico(const db::Database& d, double pedido, const Historico& h)
{
    const double id = Sequence(d, QStringLiteral("KAVRO_VEN.SQ_HISTORICO_TRANSACAO_CARTAO"));
    db::Query q(d);
    q.sql() << "INSERT INTO KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO,"
            << "       DATA, DATA_EVENTO, VIGENCIA_AUTORIZACAO, VALOR, STATUS, LINK_PREAUTORIZACAO, BANDEIRA, CODIGO_AUTORIZACAO)"
            << " VALUES (:ID, :SEQUENCIAL_PEDIDO, :OPERACAO, :DATA, :DATA_EVENTO, :VIGENCIA_AUTORIZACAO, :VALOR, :STATUS,"
            << "       :LINK_PREAUTORIZACAO, :BANDEIRA, :CODIGO_AUTORIZACAO)";
    q.paramByName(QStringLiteral("ID")).setAsFloat(id);
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(pedido);
    q.paramByName(QStringLiteral("OPERACAO")).setAsString(h.operacao);
    // DATA is the moment of recording; DATA_EVENTO is when the payment event happened, which may
    // be earlier.
    q.paramByName(QStringLiteral("DATA")).setAsDateTime(agora());
    defineDataHora(q.paramByName(QStringLiteral("DATA_EVENTO")), h.dataEvento);
    defineDataHora(q.paramByName(QStringLiteral("VIGENCIA_AUTORIZACAO")), h.vigencia);
    db::Param& valor = q.paramByName(QStringLiteral("VALOR"));
    // The type is fixed before the value because an unset amount leaves the parameter without one,
    // as in a link deletion.
    valor.setDataType(db::FieldType::Float);
    if (h.valor)
        valor.setAsFloat(*h.valor);
    q.paramByName(QStringLiteral("STATUS")).setAsInteger(h.status);
    q.paramByName(QStringLiteral("LINK_PREAUTORIZACAO")).setAsString(h.link);
    q.paramByName(QStringLiteral("BANDEIRA")).setAsString(h.bandeira);
    q.paramByName(QStringLiteral("CODIGO_AUTORIZACAO")).setAsString(h.codigoAutorizacao);
    q.execSql();
}

// CARTAO_SITUACAO of the order, unless it already is that.
void situacaoCartao(const db::Database& d, double pedido, const QString& situacao)
{
    db::Query q(d);
    // The IS NULL branch is needed because in SQL a null compared with <> is not true, so an order
    // without a card situation would otherwise never receive its first one.
    q.sql() << "UPDATE KAVRO_VEN.PEDIDO SET CARTAO_SITUACAO = :CARTAO_SITUACAO"
            << " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND (CARTAO_SITUACAO IS NULL OR CARTAO_SITUACAO <> :CARTAO_SITUACAO)";
    q.paramByName(QStringLiteral("CARTAO_SITUACAO")).setAsString(situacao);
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(pedido);
    q.execSql();
}

// The card situation and the history operation of a payment's status; nothing for 1, 6 and 0.
struct Desfecho {
    QString cartao, operacao;
};
// Denied (3) gives R, ended payments (4, 5, 8) give C, and paid or authorized (2, 7) give A with
// the operation the caller chose. An empty result tells the handler to write nothing, and numbers
// outside the known range fall there too.
std::optional<Desfecho> desfechoPagamento(int status, const QString& operacaoPago)
{
    switch (status) {
    case 3: return Desfecho{QStringLiteral("R"), QStringLiteral("C")};
    case 4:
    case 5:
    case 8: return Desfecho{QStringLiteral("C"), QStringLiteral("C")};
    case 2:
    case 7: return Desfecho{QStringLiteral("A"), operacaoPago};
    default: return std::nullopt;
    }
}

void grava(SessaoIntegracao& sessao, SessaoIntegracao::Escrita escrita) { sessao.grava(std::move(escrita), falhaAdiada); }

} // namespace

QString mensagemRetornoVazio() { return QStringLiteral("Retorno da API vazio. Por favor verifique."); }

int RetornaStatusTransacao(const QString& status)
{
    QString s = status;
    // Only ASCII letters are changed, so "paid" matches "PAID" and accented letters are compared
    // as they come.
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    // The words are UTF-16 literals, so the accented one does not depend on the encoding of narrow
    // strings.
    static const struct {
        const char16_t* palavra;
        int numero;
    } palavras[] = {
        {u"PENDENTE", 1},  {u"PENDING", 1},        {u"PAGO", 2},      {u"PAID", 2},          {u"NEGADO", 3},
        {u"DENIED", 3},    {u"EXPIRADO", 4},       {u"EXPIRED", 4},   {u"CANCELADO", 5},     {u"CANCELED", 5},
        {u"ANULADO", 5},   {u"VOIDED", 5},         {u"NÃO FINALIZADO", 6}, {u"NOT FINISHED", 6}, {u"AUTORIZADO", 7},
        {u"AUTHORIZED", 7}, {u"CHARGEBACK", 8},
    };
    for (const auto& p : palavras)
        if (s == QString::fromUtf16(p.palavra))
            return p.numero;
    return 0;
}

QDateTime leDataIsoUtc(const QString& texto)
{
    QDateTime d = QDateTime::fromString(texto.trimmed(), Qt::ISODateWithMs);
    if (!d.isValid())
        throw Error(QStringLiteral("\"%1\" não é uma data e hora ISO 8601 válida.").arg(texto));
    // A text without offset is parsed as local time; setTimeZone keeps its clock reading and only
    // relabels it as UTC. With an offset the reading is converted: 09:05:07-03:00 becomes
    // 12:05:07.
    if (d.timeSpec() == Qt::LocalTime)
        d.setTimeZone(QTimeZone::utc());
    const QDateTime u = d.toUTC();
    // Rebuilt from date and time alone, so the result keeps the UTC clock reading but no longer
    // carries the UTC mark. Converting it to UTC again would shift it.
    return QDateTime(u.date(), u.time());
}

void GravaRetornoLinkPagamento(SessaoIntegracao& sessao, double pedido, const QString& json, const QString& operacao)
{
    // Deletion is handled before the JSON is touched, so the caller may pass an empty text here.
    // The history row gets operation C and status 5, with neither amount nor validity.
    if (operacao == QLatin1String("D")) {
        grava(sessao, [pedido](const db::Database& d) {
            db::Query q(d);
            q.sql() << "UPDATE KAVRO_VEN.PEDIDO SET ID_LINK = NULL, URL_LINK = NULL, CARTAO_SITUACAO = 'C'"
                    << " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
            q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(pedido);
            q.execSql();
            Historico h;
            h.operacao = QStringLiteral("C");
            h.dataEvento = agora();
            h.status = 5;
            insereHistorico(d, pedido, h);
        });
        return;
    }
    const Json r = leRetorno(json);
    const QString idLink = textoValorJson(membro(r, "id"));
    const QString url = textoValorJson(membro(r, "shortUrl"));
    const qint64 preco = inteiroDe(membro(r, "price"), "price");
    const Json* expiracao = membroOpcional(r, "expirationDate");
    // An expiration date in the reply wins; without one the link is valid for 360 hours from now.
    // A date that is present but unreadable raises rather than falling back.
    const QDateTime vigencia = expiracao ? leDataIsoUtc(textoValorJson(*expiracao)) : agora().addSecs(kHorasValidade * 3600);
    grava(sessao, [=](const db::Database& d) {
        db::Query q(d);
        q.sql() << "UPDATE KAVRO_VEN.PEDIDO SET ID_LINK = :ID_LINK, URL_LINK = :URL_LINK, SITUACAO = 'E', CARTAO_SITUACAO = 'P'"
                << " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
        q.paramByName(QStringLiteral("ID_LINK")).setAsString(idLink);
        q.paramByName(QStringLiteral("URL_LINK")).setAsString(url);
        q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(pedido);
        q.execSql();
        Historico h;
        h.operacao = QStringLiteral("A");
        h.dataEvento = agora();
        h.vigencia = vigencia;
        // The service sends cents: a price of 12345 is stored as 123.45.
        h.valor = double(preco) / 100;
        h.status = 1;
        h.link = url;
        insereHistorico(d, pedido, h);
        // Called inside the same lambda, after the order carries the new link and its history row
        // exists.
        dbpackages::PKG_PEDIDO::INSERIR_NOTIFICACAO_LINK_PGTO(d, pedido);
    });
}

void GravaRetornoPagamentoOrderNumber(SessaoIntegracao& sessao, double pedido, const QString& json)
{
    const Json r = leRetorno(json);
    const Json& itens = membro(membro(r, "cart"), "items");
    qint64 preco = 0;
    // The amount comes from the first cart item. The cart and its items must be present, but an
    // empty list or an item without unitPrice leaves the amount at 0.
    if (itens.is_array() && !itens.empty())
        if (const Json* unitario = membroOpcional(itens.front(), "unitPrice"))
            preco = inteiroDe(*unitario, "unitPrice");
    const Json& pagamento = membro(r, "payment");
    const int status = statusDe(membro(pagamento, "status"));
    const std::optional<Desfecho> desfecho = desfechoPagamento(status, QStringLiteral("F"));
    // Leaves before the dates are read, so a payment still pending needs no createdDate or
    // finishedDate.
    if (!desfecho)
        return;
    Historico h;
    h.operacao = desfecho->operacao;
    h.dataEvento = leDataIsoUtc(textoValorJson(membro(pagamento, "createdDate")));
    // Validity counts from the end of the payment: finished on 14 April at 10:00, it runs to 29
    // April at 10:00.
    h.vigencia = leDataIsoUtc(textoValorJson(membro(pagamento, "finishedDate"))).addSecs(kHorasValidade * 3600);
    h.valor = double(preco) / 100;
    h.status = status;
    if (const Json* codigo = membroOpcional(pagamento, "authorizationCode"))
        h.codigoAutorizacao = textoValorJson(*codigo);
    if (const Json* bandeira = membroOpcional(pagamento, "brand"))
        h.bandeira = textoValorJson(*bandeira);
    const QString cartao = desfecho->cartao;
    grava(sessao, [=](const db::Database& d) {
        // The situation is updated only if it differs, but the history row is inserted on each
        // call, even for a reply already recorded.
        situacaoCartao(d, pedido, cartao);
        insereHistorico(d, pedido, h);
    });
}

void GravaRetornoPagamentoIDLink(SessaoIntegracao& sessao, double pedido, const QString& json)
{
    const Json r = leRetorno(json);
    const Json& pedidos = membro(r, "orders");
    // A link nobody has paid yet has no orders; that is a normal answer, so it returns without an
    // error or a write.
    if (!pedidos.is_array() || pedidos.empty())
        return;
    const Json& primeiro = pedidos.front();
    const QString orderNumber = textoValorJson(membro(primeiro, "orderNumber"));
    const Json& pagamento = membro(primeiro, "payment");
    // Date, status and price are read before the outcome is known, so a malformed field raises
    // even for a pending payment.
    const QDateTime evento = leDataIsoUtc(textoValorJson(membro(pagamento, "createdDate")));
    const int status = statusDe(membro(pagamento, "status"));
    const qint64 preco = inteiroDe(membro(pagamento, "price"), "price");
    const std::optional<Desfecho> desfecho = desfechoPagamento(status, QStringLiteral("P"));
    if (!desfecho)
        return;
    // The order's own situation has two outcomes here: A when the card is approved, otherwise C. A
    // denied payment therefore leaves the order at C while its card situation is R.
    const QString situacao = desfecho->cartao == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("C");
    Historico h;
    h.operacao = desfecho->operacao;
    h.dataEvento = evento;
    h.vigencia = agora().addSecs(kHorasValidade * 3600);
    h.valor = double(preco) / 100;
    h.status = status;
    const QString cartao = desfecho->cartao;
    grava(sessao, [=](const db::Database& d) {
        // Named and declared first so that it lives until the lambda ends and covers both the
        // update and the history insert. As an unnamed temporary it would end at once.
        const dbpackages::PKG_RPL::ModoReplicacao replicacao(d);
        db::Query q(d);
        // NVL keeps the order number already stored when the reply brings a null one.
        q.sql() << "UPDATE KAVRO_VEN.PEDIDO SET ORDER_NUMBER_LINK = NVL(:ORDER_NUMBER_LINK, ORDER_NUMBER_LINK),"
                << "       SITUACAO = :SITUACAO, CARTAO_SITUACAO = :CARTAO_SITUACAO, DATA_ALTERACAO = :DATA_ALTERACAO"
                << " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO";
        q.paramByName(QStringLiteral("ORDER_NUMBER_LINK")).setAsString(orderNumber);
        q.paramByName(QStringLiteral("SITUACAO")).setAsString(situacao);
        q.paramByName(QStringLiteral("CARTAO_SITUACAO")).setAsString(cartao);
        q.paramByName(QStringLiteral("DATA_ALTERACAO")).setAsDateTime(agora());
        q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(pedido);
        q.execSql();
        insereHistorico(d, pedido, h);
    });
}

void GravaRetornoTransacao(SessaoIntegracao& sessao, double pedido, const QString& json, const QString& operacao,
                           const QString& valorTotalNota)
{
    const Json r = leRetorno(json);
    const int status = statusDe(membro(r, "status"));
    const bool captura = operacao == QLatin1String("U");
    // A capture succeeds only with paid or authorized. The statuses listed here raise before the
    // write is queued, so a refused capture leaves the order and its history as they were.
    if (captura) {
        QString motivo;
        switch (status) {
        case 1:
        case 6: motivo = QStringLiteral("Transação em processamento"); break;
        case 3: motivo = QStringLiteral("Transação não autorizada"); break;
        case 4: motivo = QStringLiteral("Transação expirada"); break;
        case 5: motivo = QStringLiteral("Transação cancelada pelo logista"); break;
        case 8: motivo = QStringLiteral("Transação cancelada pelo cliente"); break;
        default: break;
        }
        if (!motivo.isEmpty())
            throw Error(QStringLiteral("Erro ao capturar a transação: ") + motivo);
    }
    // Status 0, the result of an unknown word, and numbers above 8 are ignored without a message,
    // for capture and void alike.
    if (status < 1 || status > 8)
        return;
    Historico h;
    h.operacao = captura ? QStringLiteral("V") : QStringLiteral("C");
    h.dataEvento = agora();
    // The invoice total arrives as digits in cents: "12345" becomes 123.45.
    h.valor = double(numeroDigitos(valorTotalNota)) / 100;
    h.status = status;
    // An operation other than U is treated as a void, giving card situation C and history
    // operation C; a capture gives A and V.
    const QString cartao = captura ? QStringLiteral("A") : QStringLiteral("C");
    grava(sessao, [=](const db::Database& d) {
        situacaoCartao(d, pedido, cartao);
        insereHistorico(d, pedido, h);
    });
}

} // namespace kavro::integrations
