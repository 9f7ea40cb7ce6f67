#include "edoc/rotas/servico/RegrasInutilizacao.h"

#include "core/U_KAVRO_Sessao.h"
#include "core/U_Utilitarios_Texto.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/http/ServicoManager.h"

#include <QRegularExpression>

namespace kavro::edoc {
namespace {

bool semValorInutilizacao(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// The reply with "|" and ";" as blanks, split at its first blank.
QPair<QString, QString> protocoloERestoInutilizacao(const QString& retorno)
{
    QString t = retorno.trimmed();
    t.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char(';'), QLatin1Char(' '));
    const qsizetype branco = t.indexOf(QLatin1Char(' '));
    if (branco < 0)
        return {t, QString()};
    return {t.left(branco), t.mid(branco + 1)};
}

} // namespace

std::optional<RecusaFaixaInutilizacao> verificaFaixaInutilizacao(const FaixaInutilizacao& f)
{
    if (semValorInutilizacao(f.numeroInicial))
        return RecusaFaixaInutilizacao{QStringLiteral("O Campo faixa inicial deve ser preenchido!")};
    if (semValorInutilizacao(f.numeroFinal))
        return RecusaFaixaInutilizacao{QStringLiteral("O Campo faixa final deve ser preenchido!")};
    if (f.serie.trimmed().isEmpty())
        return RecusaFaixaInutilizacao{QStringLiteral("O Campo Série deve ser preenchido!")};
    if (f.verificaEmitente && !f.temEmitente)
        return RecusaFaixaInutilizacao{QStringLiteral("O Emitente deve ser preenchido!")};
    if (f.numeroFinal.toDouble() < f.numeroInicial.toDouble())
        return RecusaFaixaInutilizacao{QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"), true};
    if (f.motivo.size() < 15)
        return RecusaFaixaInutilizacao{QStringLiteral("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!")};
    return std::nullopt;
}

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
    p.cnpjEmpresa = core::somenteNumeros(q.fieldByName("CGC").asString());
    return p;
}

QString mensagemSemParametrosInutilizacao(double codigo_empresa)
{
    return QStringLiteral("Parâmetros não cadastrados para empresa ") + QString::number(codigo_empresa, 'f', 0)
        + QStringLiteral("! Por Favor verifique!");
}

QString enviaInutilizacaoServico(const ParametrosServicoInutilizacao& p, const QString& cnpj, const QString& caminho,
                                 const QList<QPair<QString, QString>>& campos)
{
    http::Request r;
    r.method = "POST";
    r.url = http::enderecoServidorXml(p.host, p.porta) + caminho;
    r.headers = {{"Cookie", http::cookieServicoXml(cnpj, p.grupo, p.usuario, p.senha)},
                 {"Content-Type", "application/x-www-form-urlencoded"}};
    r.body = http::formUrlEncoded(campos);
    const http::Response resposta = http::send(r);
    if (resposta.status >= 400)
        throw Error(http::resumoRespostaErro(r, resposta));
    return QString::fromUtf8(resposta.body);
}

bool inutilizacaoAceita(const QString& retorno)
{
    return retorno.contains(QLatin1String("|102|")) && !retorno.contains(QLatin1String("EXCEPTION"))
        && !retorno.toUpper().contains(QLatin1String("REJEICAO"));
}

QString textoRecusaInutilizacao(const QString& retorno)
{
    const qsizetype primeira = retorno.indexOf(QLatin1Char(','));
    if (primeira < 0)
        return retorno;
    const qsizetype segunda = retorno.indexOf(QLatin1Char(','), primeira + 1);
    return retorno.mid((segunda < 0 ? primeira : segunda) + 1);
}

void validaRetornoInutilizacao(const QString& retorno)
{
    if (!inutilizacaoAceita(retorno))
        throw Error(textoRecusaInutilizacao(retorno));
}

RetornoServicoInutilizacao leRetornoInutilizacaoCTe(const QString& retorno)
{
    const auto [protocolo, resto] = protocoloERestoInutilizacao(retorno);
    const qsizetype branco = resto.indexOf(QLatin1Char(' '));
    return {protocolo, branco < 0 ? QString() : resto.mid(branco + 1).trimmed()};
}

RetornoServicoInutilizacao leRetornoInutilizacaoEdoc(const QString& retorno)
{
    const auto [protocolo, resto] = protocoloERestoInutilizacao(retorno);
    const qsizetype virgula = resto.indexOf(QLatin1Char(','));
    return {protocolo, (virgula < 0 ? resto : resto.mid(virgula + 1)).trimmed()};
}

} // namespace kavro::edoc
