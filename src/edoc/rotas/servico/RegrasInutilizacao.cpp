/*
 * Voids a range of document numbers by posting a form to the fiscal-document service and reading
 * its text reply. The parameters are loaded per company and given to InutilizacaoServico, whose
 * pedirInutilizacao picks the path and field names by document kind, sends the form, validates the
 * reply and only then splits it into protocol and message. Validation has to precede the reading,
 * because the readers split any text without judging it. Refusals and error statuses leave as
 * exceptions, so a returned answer is always an accepted one.
 */
#include "edoc/rotas/servico/RegrasInutilizacao.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_Utilitarios_Texto.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/http/ServicoManager.h"

#include <QRegularExpression>

namespace kavro::edoc {
namespace {

// The reply with "|" and ";" as blanks, split at its first blank.
QPair<QString, QString> protocoloERestoInutilizacao(const QString& retorno)
{
    // Trimmed before the separators become blanks, so a reply that starts with "|" keeps a leading
    // blank and gives an empty protocol.
    QString t = retorno.trimmed();
    t.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' '));
    const qsizetype branco = t.indexOf(QLatin1Char(' '));
    // A single word is all protocol, with nothing left for the message.
    if (branco < 0)
        return {t, QString()};
    return {t.left(branco), t.mid(branco + 1)};
}

} // namespace

ParametrosServicoInutilizacao leParametrosServicoInutilizacao(double codigo_empresa)
{
    ParametrosServicoInutilizacao p;
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.MENSAGEIRO, E.CGC"
            << "  FROM KAVRO_NFE.PARAMETROS P"
            << "  LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
            << " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigo_empresa);
    q.open();
    // Set before the eof test, so the year is filled even when the company has no row. It is a
    // plain number without a leading zero: 2025 gives 25, 2005 gives 5.
    p.ano = core::dataServidor().date().year() % 100;
    if (q.eof())
        return p;
    p.encontrados = true;
    p.usuario = q.fieldByName("EDOC_USUARIO").asString();
    p.host = q.fieldByName("EDOC_HOST").asString();
    p.porta = q.fieldByName("EDOC_PORTA").asString();
    p.grupo = q.fieldByName("EDOC_GRUPO").asString();
    p.senha = q.fieldByName("EDOC_SENHA").asString();
    p.mensageiro = q.fieldByName("MENSAGEIRO").asString();
    // Comes from a LEFT JOIN, so a parameters row without a matching company is still found, with
    // no CGC value to take digits from.
    p.cnpjEmpresa = core::somenteNumeros(q.fieldByName("CGC").asString());
    return p;
}

QString enviaInutilizacaoServico(const ParametrosServicoInutilizacao& p, const QString& cnpj, const QString& caminho,
                                 const QList<QPair<QString, QString>>& campos)
{
    http::Request r;
    r.method = "POST";
    r.url = http::enderecoServidorXml(p.host, p.porta) + caminho;
    // The cookie uses the cnpj argument, which pedirInutilizacao takes from the request, and not
    // p.cnpjEmpresa.
    r.headers = {{"Cookie", http::cookieServicoXml(cnpj, p.grupo, p.usuario, p.senha)},
                 {"Content-Type", "application/x-www-form-urlencoded"}};
    r.body = http::formUrlEncoded(campos);
    const http::Response resposta = http::send(r);
    // Error statuses stop here, so the acceptance test only sees replies with a status below 400.
    if (resposta.status >= 400)
        throw Error(http::resumoRespostaErro(r, resposta));
    return http::textoRespostaManager(r, resposta, QStringLiteral("Manager eDoc"));
}

bool inutilizacaoAceita(const QString& retorno)
{
    // The bars are part of the search, so a 102 inside a longer number, such as a protocol, does
    // not count as acceptance.
    return retorno.contains(QLatin1String("|102|")) && !retorno.contains(QLatin1String("EXCEPTION"))
        && !retorno.toUpper().contains(QLatin1String("REJEICAO"));
}

QString textoRecusaInutilizacao(const QString& retorno)
{
    const qsizetype primeira = retorno.indexOf(QLatin1Char(','));
    if (primeira < 0)
        return retorno;
    const qsizetype segunda = retorno.indexOf(QLatin1Char(','), primeira + 1);
    // With "a,b,c,d" the second comma is at 3 and the result is "c,d"; with "a,b" the first comma
    // is used and the result is "b".
    return retorno.mid((segunda < 0 ? primeira : segunda) + 1);
}

void validaRetornoInutilizacao(const QString& retorno)
{
    if (!inutilizacaoAceita(retorno))
        throw Error(http::trechoResposta(textoRecusaInutilizacao(retorno), {}, QStringLiteral("Manager eDoc, inutilização recusada")));
}

// "123|102|Texto aceito" becomes "123 102 Texto aceito": protocol "123", rest "102 Texto aceito",
// message "Texto aceito". A rest of one word gives an empty message.
RetornoServicoInutilizacao leRetornoInutilizacaoCTe(const QString& retorno)
{
    const auto [protocolo, resto] = protocoloERestoInutilizacao(retorno);
    const qsizetype branco = resto.indexOf(QLatin1Char(' '));
    return {protocolo, branco < 0 ? QString() : resto.mid(branco + 1).trimmed()};
}

// "123|102|x, Texto aceito" gives protocol "123" and, after the comma of the rest, "Texto aceito".
// Without a comma the whole rest is the message, the "102" included.
RetornoServicoInutilizacao leRetornoInutilizacaoEdoc(const QString& retorno)
{
    const auto [protocolo, resto] = protocoloERestoInutilizacao(retorno);
    const qsizetype virgula = resto.indexOf(QLatin1Char(','));
    return {protocolo, (virgula < 0 ? resto : resto.mid(virgula + 1)).trimmed()};
}

InutilizacaoServico::InutilizacaoServico(ParametrosServicoInutilizacao parametros, Documento documento)
    : p_(std::move(parametros)), documento_(documento)
{
}

RespostaInutilizacao InutilizacaoServico::pedirInutilizacao(const PedidoInutilizacao& pedido)
{
    RespostaInutilizacao r;
    if (documento_ == Documento::CTe) {
        // Kept as one list because it is sent twice: as separate form fields and as the lines of
        // "arquivo". A field added here appears in both.
        const QList<QPair<QString, QString>> linhas{{QStringLiteral("Ano"), pedido.ano},
                                                    {QStringLiteral("cnpj"), pedido.cnpj},
                                                    {QStringLiteral("Serie"), pedido.serie},
                                                    {QStringLiteral("CTIni"), pedido.numeroInicial},
                                                    {QStringLiteral("CTFin"), pedido.numeroFinal},
                                                    {QStringLiteral("Justificativa"), pedido.justificativa}};
        QStringList arquivo;
        for (const auto& [nome, valor] : linhas)
            arquivo << nome + QLatin1Char('=') + valor;
        QList<QPair<QString, QString>> campos = linhas;
        // The lines are joined as name=value with CR LF and encoded here on their own, before
        // enviaInutilizacaoServico passes all the fields to formUrlEncoded.
        campos.append({QStringLiteral("arquivo"), QString::fromLatin1(http::urlEncodedText(arquivo.join(QStringLiteral("\r\n"))))});
        const QString retorno = enviaInutilizacaoServico(p_, pedido.cnpj, QStringLiteral("/ManagerAPIWeb/cte/inutiliza"), campos);
        validaRetornoInutilizacao(retorno);
        const RetornoServicoInutilizacao lido = leRetornoInutilizacaoCTe(retorno);
        r.protocolo = lido.protocolo;
        r.mensagem = lido.mensagem;
    } else {
        // Unlike the CT-e form, this one carries the group as a field as well as in the cookie.
        const QList<QPair<QString, QString>> campos{{QStringLiteral("Grupo"), p_.grupo},
                                                    {QStringLiteral("CNPJ"), pedido.cnpj},
                                                    {QStringLiteral("Ano"), pedido.ano},
                                                    {QStringLiteral("Serie"), pedido.serie},
                                                    {QStringLiteral("NFIni"), pedido.numeroInicial},
                                                    {QStringLiteral("NFFin"), pedido.numeroFinal},
                                                    {QStringLiteral("Justificativa"), pedido.justificativa}};
        const QString caminho = documento_ == Documento::NFSe ? QStringLiteral("/ManagerAPIWeb/nfse/inutiliza")
                                                              : QStringLiteral("/ManagerAPIWeb/nfe/inutiliza");
        const QString retorno = enviaInutilizacaoServico(p_, pedido.cnpj, caminho, campos);
        validaRetornoInutilizacao(retorno);
        const RetornoServicoInutilizacao lido = leRetornoInutilizacaoEdoc(retorno);
        r.protocolo = lido.protocolo;
        r.mensagem = lido.mensagem;
    }
    // Reached only after validaRetornoInutilizacao has let the reply through, for either kind of
    // form.
    r.aceita = true;
    return r;
}

} // namespace kavro::edoc
