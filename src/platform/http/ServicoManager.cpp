/*
 * Builds the base address and the credential cookie for calls to these services, and turns their
 * replies into text. The address and cookie functions depend on their arguments alone. A reply is
 * decoded first; only a text containing "EXCEPTION" is then logged and masked, with the secrets
 * drawn from `pedido`, so that must be the request that was answered.
 */
#include "platform/http/ServicoManager.h"

#include "platform/core/Exceptions.h"
#include "platform/http/TextoResposta.h"

#include <QUrl>

namespace kavro::http {
namespace {

// The two separators are tested by name because Unicode puts them in categories of their own,
// outside Other_Control.
bool temControleManager(const QString& s)
{
    for (const QChar c : s)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

} // namespace

QString enderecoServidorXml(const QString& host, const QString& porta)
{
    const QString h = host.trimmed().toLower();
    // only a scheme written out names one: "httpxml.interno" is a host that starts with those letters
    if (h.startsWith(QLatin1String("https://")) || h.startsWith(QLatin1String("http://")))
        return h + QLatin1Char(':') + porta;
    return QStringLiteral("https://") + h + QLatin1Char(':') + porta;
}

QByteArray cookieServicoXml(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha)
{
    const struct {
        const char* nome;
        const QString& valor;
    } partes[] = {{"cnpj", cnpj}, {"grupo", grupo}, {"usuario", usuario}, {"senha", senha}};
    QByteArray cookie("ManagerAPIWeb=");
    bool primeiro = true;
    for (const auto& p : partes) {
        if (temControleManager(p.valor))
            throw Error(QStringLiteral("Atenção! O parâmetro %1 do serviço de XML contém caracteres inválidos!")
                            .arg(QString::fromLatin1(p.nome)));
        if (!primeiro)
            cookie += '&';
        primeiro = false;
        cookie += p.nome;
        cookie += '=';
        // Encoding keeps a value inside its field: "a&b" becomes "a%26b", and "=" and ";" are
        // escaped too.
        cookie += QUrl::toPercentEncoding(p.valor);
    }
    cookie += ';';
    return cookie;
}

QString textoRespostaManager(const Request& pedido, const Response& resposta, const QString& servico)
{
    const std::optional<QString> lido = textoDoCorpo(resposta);
    // a reply of NULs between the characters would hide its words (and a password) from every check
    if (!lido)
        throw Error(QStringLiteral("O serviço %1 respondeu um conteúdo que não é texto (%2 bytes).").arg(servico).arg(resposta.body.size()));
    const QString& texto = *lido;
    if (!texto.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive))
        return texto;
    const QStringList segredos = credenciaisDoPedido(pedido);
    // The text goes in unmasked because registraRespostaErro masks it itself.
    registraRespostaErro(QStringLiteral("%1, exceção de %2").arg(servico, QUrl(pedido.url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery).toString()),
                         texto, segredos);
    return mascaraCredenciais(texto, segredos);
}

} // namespace kavro::http
