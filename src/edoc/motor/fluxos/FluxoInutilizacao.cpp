/*
 * Checks a typed number range, decides which road it takes and records it once the road has
 * accepted it. The check and the choice touch neither the database nor a road: they answer with a
 * refusal or a decision, and inutilizarFaixa does not repeat them, so its caller runs them first.
 * Data then flows from the road's answer to the dialog's gravarFaixa, which gets the protocol, and
 * the id it returns keys the XML update. No transaction is opened here.
 */
#include "edoc/motor/fluxos/FluxoInutilizacao.h"

#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

bool semValorInutilizacao(const QVariant& v) { return v.isNull() || v.toString().trimmed().isEmpty(); }

// The XML column of the two tables of voided ranges (the names are ours, never typed).
void gravarXmlInutilizacao(const RegistroInutilizacao& registro, double id, const QStringList& xml)
{
    // An SQL identifier cannot be bound as a parameter, so both names are pasted into the
    // statement and must match one of these spellings exactly, case included.
    static const QStringList tabelas{QStringLiteral("KAVRO_MAT.INUTILIZACAO_NFE"), QStringLiteral("KAVRO_FIS.CTE_INUTILIZACAO")};
    static const QStringList colunas{QStringLiteral("ID_INUTILIZACAO_NFE"), QStringLiteral("ID_CTE_INUTILIZACAO")};
    if (!tabelas.contains(registro.tabela) || !colunas.contains(registro.colunaId))
        throw Error(QStringLiteral("Tabela de inutilização desconhecida: %1.").arg(registro.tabela));
    try {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << QStringLiteral("UPDATE %1 SET XML = :XML WHERE %2 = :ID").arg(registro.tabela, registro.colunaId);
        q.paramByName("XML").setAsString(xml.join(QStringLiteral("\r\n")));
        q.paramByName("ID").setAsFloat(id);
        q.execSql();
    } catch (const Abort&) {
        // Caught ahead of the general handler so that an Abort keeps its type and gets no error
        // text.
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao setar o XML da inutilizacao!\r") + exceptionMessage(e));
    }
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
    // Compared as numbers, since as text "9" would sort after "10". A range of 10 to 9 is refused,
    // while 10 to 10 passes as a single number.
    if (f.numeroFinal.toDouble() < f.numeroInicial.toDouble())
        return RecusaFaixaInutilizacao{QStringLiteral("O campo faixa inicial não pode ser maior que o campo faixa final!"), true};
    if (f.motivo.size() < 15)
        return RecusaFaixaInutilizacao{QStringLiteral("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!")};
    return std::nullopt;
}

bool inutilizacaoPeloServico(bool nfse, const QString& mensageiro) { return nfse || mensageiro == QLatin1String("M"); }

const QString kAvisoInutilizacaoCTe = QStringLiteral(
    "A partir de 24/04/2023 para ambientes de homologação e 26/06/2023 para ambientes de produção o serviço de "
    "Inutilização de CT-e será desativado pela SEFAZ conforme Norma Técnica 2023.001");

QString mensagemSemParametrosInutilizacao(double codigo_empresa)
{
    // Format 'f' with no decimals keeps a long code whole: 1234567 would come out as 1.23457e+06
    // in the default format.
    return QStringLiteral("Parâmetros não cadastrados para empresa ") + QString::number(codigo_empresa, 'f', 0)
        + QStringLiteral("! Por Favor verifique!");
}

EscolhaRotaInutilizacao escolheRotaInutilizacao(DocumentoInutilizacao documento, bool temParametros, const QString& mensageiro,
                                                double codigo_empresa)
{
    if (documento != DocumentoInutilizacao::CTe)
        return {inutilizacaoPeloServico(documento == DocumentoInutilizacao::NFSe, mensageiro), {}};
    // Tested before the messenger, so a company without its row gets this message and not the
    // notice, whatever the messenger holds.
    if (!temParametros)
        return {false, mensagemSemParametrosInutilizacao(codigo_empresa)};
    if (mensageiro != QLatin1String("M"))
        return {false, kAvisoInutilizacaoCTe};
    return {true, {}};
}

ResultadoInutilizacao inutilizarFaixa(IRotaInutilizacao& rota, const PedidoInutilizacao& pedido, const RegistroInutilizacao& registro)
{
    const RespostaInutilizacao resposta = rota.pedirInutilizacao(pedido);
    ResultadoInutilizacao r;
    r.mensagem = resposta.mensagem;
    if (!resposta.aceita)
        return r;
    r.protocolo = resposta.protocolo;
    if (!registro.gravarFaixa)
        throw Error(QStringLiteral("A gravação da faixa inutilizada não está disponível."));
    const double id = registro.gravarFaixa(resposta.protocolo);
    r.gravada = true;
    // The flag decides, not the content: with an empty list the update still runs and writes an
    // empty text.
    if (resposta.temXml)
        gravarXmlInutilizacao(registro, id, resposta.xml);
    return r;
}

} // namespace kavro::edoc
