/*
 * Reads the outcome of an NF-e cancellation, marks an NFC-e's coupon as cancelled and makes the
 * component road for the cancellation walk. The outcome comes first from a consult, whose numeric
 * status is turned into a state letter, and falls back on the event's own reply when the consult
 * fails. The coupon update runs on the connection it is given, and the road is built anew at each
 * call of the returned function.
 */
#include "edoc/rotas/componente/CancelamentoNFeComponente.h"

#include "edoc/rotas/componente/RotaNFeComponente.h"

#include "core/U_KAVRO_Erros.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

const QString kBaseCancelamento = QStringLiteral("Data_Base");

// The event's infEvento read as the consult's result (a cancelled NF-e's protocol and date).
core::TRetornoManager retornoDoEventoCancelamento(const QString& resposta)
{
    // Narrows the reply to its first infEvento before any field is read, because the batch around
    // it has a cStat and an xMotivo of its own. With 128 for the batch and 135 for the event, only
    // the 135 is left to find. If a marker is absent, that end of the text is not cut.
    QString trecho = resposta;
    // The marker has no closing bracket, so the element is found even when it carries attributes
    // such as Id.
    const int inicio = trecho.indexOf(QLatin1String("<infEvento"));
    if (inicio >= 0)
        trecho = trecho.mid(inicio);
    const int fim = trecho.indexOf(QLatin1String("</infEvento>"));
    if (fim >= 0)
        trecho = trecho.left(fim);
    core::TRetornoManager r;
    r.protocoloCancelamento = core::extrairTextoEntreMarcas(trecho, QStringLiteral("<nProt"), QStringLiteral("</nProt>"));
    r.situacao = core::converterCStatSituacao(
        core::extrairTextoEntreMarcas(trecho, QStringLiteral("<cStat"), QStringLiteral("</cStat>")).trimmed().toInt());
    r.descricaoSituacao = core::extrairTextoEntreMarcas(trecho, QStringLiteral("<xMotivo"), QStringLiteral("</xMotivo>"));
    r.descricaoRetorno = r.descricaoSituacao;
    r.dataCancelamento = core::formatarDataHoraSefaz(
        core::extrairTextoEntreMarcas(trecho, QStringLiteral("<dhRegEvento"), QStringLiteral("</dhRegEvento>")));
    return r;
}

// The consult's status as a state letter (a status that is not a number stays as read).
core::TRetornoManager normalizaConsultaCancelamento(core::TRetornoManager r)
{
    bool numero = false;
    // A status of 101 parses and is converted; a letter such as C, or an empty text, does not
    // parse and is kept.
    const int cStat = r.situacao.trimmed().toInt(&numero);
    if (numero)
        r.situacao = core::converterCStatSituacao(cStat);
    if (r.descricaoRetorno.isEmpty())
        r.descricaoRetorno = r.descricaoSituacao;
    return r;
}

} // namespace

void setarCupomCancelado(double id_cupom, const QDateTime& data, const QString& motivo, const QString& usuario,
                         const db::Database& conexaoCupom)
{
    try {
        db::Query q(conexaoCupom.isValid() ? conexaoCupom : db::Database::named(kBaseCancelamento));
        // Both updates go in one block, so a single execution covers the coupon and its receipts;
        // the block holds no commit. The EXISTS looks at the coupon and not at the receipt being
        // updated: if one of two receipts was paid by an active form of code 05, both get
        // RECEBIMENTO_ENVIADO = 0.
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'C', CANCELAMENTO_DATA = :cancelamento_data, CANCELAMENTO_MOTIVO = :motivo,"
                << "         CANCELAMENTO_USER = :username, SITUACAO_WS_OFFLINE = 'P'"
                << "   WHERE ID_CUPOM = :id_cupom;"
                << "  UPDATE KAVRO_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 0"
                << "   WHERE ID_CUPOM = :id_cupom"
                << "     AND EXISTS (SELECT 1 FROM KAVRO_PDV.CUPOM_RECEBIMENTO R"
                << "                   JOIN KAVRO_PDV.FORMA_PAGAMENTO F ON F.ID_FORMA_PAGAMENTO = R.ID_FORMA_PAGAMENTO"
                << "                  WHERE R.ID_CUPOM = :id_cupom AND F.CODIGO_FORMA_PGTO_SEFAZ = '05' AND F.ATIVO = 1);"
                << "END;";
        q.paramByName("cancelamento_data").setAsDateTime(data);
        q.paramByName("motivo").setAsString(motivo);
        q.paramByName("username").setAsString(usuario);
        q.paramByName("id_cupom").setAsFloat(id_cupom);
        q.execSql();
    } catch (const Abort&) {
        // Abort is passed on as it is, so callers can still tell it from a database failure, which
        // leaves here as an Error with the exception's message.
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

// The consult is called inside the try, so a failure to reach the service and a failure to read
// its answer both lead to the fallback. Abort is not treated as such a failure and goes up to the
// caller.
core::TRetornoManager retornoConsultaCancelamentoNFe(const std::function<QString()>& consultar, const QString& respostaEvento)
{
    try {
        return normalizaConsultaCancelamento(core::lerRetornoSefaz(consultar()));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        if (respostaEvento.contains(QLatin1String("135")))
            return retornoDoEventoCancelamento(respostaEvento);
        return {};
    }
}

std::function<std::unique_ptr<IRotaNFe>()> rotaCancelamentoNFeComponente(TspdNFe* spdNFe, TspdNFCe* spdNFCe, bool isNFCe, ui::Progress log)
{
    // The component pointers are captured as they are, so the components must outlive the returned
    // function and the roads it makes.
    return [spdNFe, spdNFCe, isNFCe, log]() -> std::unique_ptr<IRotaNFe> {
        ContextoEnvioNFe rota;
        rota.spdNFe = spdNFe;
        rota.spdNFCe = spdNFCe;
        rota.isNFCe = isNFCe;
        rota.log = log;
        return std::make_unique<RotaNFeComponente>(std::move(rota));
    };
}

} // namespace kavro::edoc
