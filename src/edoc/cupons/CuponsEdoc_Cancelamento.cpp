// The coupon unit's cancellation (with the cash-closing check) and number-range voiding.
#include "edoc/cupons/CuponsEdoc.h"
#include "edoc/cupons/CuponsEdocComum.h"
#include "dbpackages/SO_NUMERO.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/rotas/componente/CancelamentoNFeComponente.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/motor/DocumentoCupom.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/motor/TipoEmissaoPdv.h"
#include "edoc/motor/SituacaoNFe.h"
#include "edoc/cupons/U_SAT.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/FollowUps.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/DialogService.h"
#include "core/U_KAVRO_Sistema.h"
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QFile>

namespace kavro::edoc {

using namespace cupom;

// --- Cancellation

bool CuponsEdoc::caixaFechadoParaCupom(double idCupom)
{
    // Counts the closings of the coupon's own terminal dated at or after the coupon's creation;
    // one is enough. A coupon created at 10:00 with a closing at 18:00 gives true; with only a
    // closing at 09:00 it gives false. An id that matches no coupon joins to nothing and also
    // gives false.
    db::Query q(banco());
    q.sql() << "SELECT COUNT(1) TOTAL FROM KAVRO_PDV.FECHAMENTO F"
            << "  JOIN KAVRO_PDV.CUPOM C ON F.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV"
            << " WHERE C.ID_CUPOM = :ID_CUPOM AND F.DATA_FECHAMENTO >= C.CRIACAO_DATA";
    q.paramByName(QStringLiteral("ID_CUPOM")).setAsFloat(idCupom);
    q.open();
    return q.fieldByName(QStringLiteral("TOTAL")).asInteger() > 0;
}

core::TRetornoManager CuponsEdoc::lerRetornoCancelamentoCupom(const QString& retorno)
{
    // The reply is cut at its first two delimiters only. With "|" as the delimiter, "123|135|ok|x"
    // gives protocol "123", code "135" and description "ok|x". No situation is filled in here, so
    // a caller that needs one must get it elsewhere.
    const QString delimitador = servico().delimitador;
    core::TRetornoManager r;
    // An empty delimiter is tested apart because indexOf finds an empty text at position 0, which
    // would leave the protocol blank. Without a delimiter the whole reply becomes the protocol,
    // and code and description stay empty.
    const qsizetype a = delimitador.isEmpty() ? -1 : retorno.indexOf(delimitador);
    r.protocoloCancelamento = a < 0 ? retorno : retorno.left(a);
    const QString resto = a < 0 ? QString() : retorno.mid(a + delimitador.size());
    const qsizetype b = delimitador.isEmpty() ? -1 : resto.indexOf(delimitador);
    r.codigoRetorno = b < 0 ? resto : resto.left(b);
    r.descricaoRetorno = b < 0 ? QString() : resto.mid(b + delimitador.size());
    return r;
}

void CuponsEdoc::gravarProtocoloCancelamentoCupom(double idCupom, const QString& protocolo)
{
    // Reopens the cancellation query only when it is closed or has no row; cancelaCupom has
    // already opened it by the time it gets here. The update below goes by ID_CUPOM, not by the
    // query's current row.
    if (!Q_Cancelamento_NFCe().active() || Q_Cancelamento_NFCe().isEmpty())
        reabreCancelamento(idCupom);
    blocoCupom(banco(), QStringLiteral("Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: "),
               QStringLiteral("  UPDATE KAVRO_PDV.CUPOM SET CANCELAMENTO_PROTOCOLO = :CANCELAMENTO_PROTOCOLO WHERE ID_CUPOM = :ID_CUPOM;"),
               [&](db::Query& q) {
                   q.paramByName(QStringLiteral("CANCELAMENTO_PROTOCOLO")).setAsString(protocolo);
                   q.paramByName(QStringLiteral("ID_CUPOM")).setAsFloat(idCupom);
               });
}

void CuponsEdoc::CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                              const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    // The null SAT client is what selects the service path in cancelaCupom; CancelarCFe passes a
    // real one.
    cancelaCupom(id_Cupom, chave_Acesso, Justificativa, mmFita, UserName, TipoEnvio, nullptr);
}

void CuponsEdoc::cancelaCupom(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                              const QString& UserName, TTipoEnvioNFCe TipoEnvio, TSAT* sat)
{
    const QString palavra = sat ? QStringLiteral("CFe") : palavraCupom(TipoEnvio);
    linha(kTracosCupom, mmFita, id_Cupom);
    linha(QStringLiteral("Cancelando %1...").arg(palavra), mmFita, id_Cupom);
    reabreCancelamento(id_Cupom);
    // Checked on a freshly reopened row, before a transaction starts or a request goes out. This
    // refusal returns normally after its warning, while a failure further down ends in Abort.
    if (Q_Cancelamento_NFCe().fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")) {
        ui::dialogs().warning(sat ? QStringLiteral("Atenção! Somente é permitido cancelar um CFe-SAT na situação \"Autorizada\"!")
                                  : QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na "
                                                   "situação \"Autorizada\"!"));
        linha(kTracosCupom, mmFita, id_Cupom);
        return;
    }
    const QString chaveCupom = Q_Cancelamento_NFCe().fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
    // A unit is opened only when the connection has none. Inside a caller's transaction this stays
    // null, and both the commit and the rollback below are left to that caller.
    std::unique_ptr<db::Transaction> unidade;
    db::FollowUps seguimentos;   // once the cancellation is committed
    if (!banco().inTransaction())
        unidade = std::make_unique<db::Transaction>(banco());
    try {
        // Raised inside the try so that the refusal takes the same way out as any other failure:
        // error box, unit dropped, red line, Abort.
        if (caixaFechadoParaCupom(id_Cupom))
            throw Error(QStringLiteral("Fechamento de caixa já realizado."));
        // The cancellation is written to the database before the request, so a failure of the
        // statement stops everything while the service or the SAT has not been called yet. It
        // stays uncommitted in the unit opened above until the answer is known.
        setarCupomCancelado(id_Cupom, fDataServidor(banco()), Justificativa, UserName, banco());
        core::TRetornoManager r;
        QString descricao;
        if (sat) {
            // The SAT receives a fixed reason; the typed justification goes only to
            // setarCupomCancelado above.
            r = sat->CancelarCFESAT(chave_Acesso, QStringLiteral("Cancelamento da CFe."));
            descricao = r.descricaoRetorno;
        } else {
            abreParametrosSeFechado();
            db::Query& p = Q_Parametros_NFCe_DBE();
            const QString cnpj = p.isEmpty() ? QString() : dbpackages::SO_NUMERO(p.fieldByName(QStringLiteral("CGC")).value()).toString();
            const QString grupo = p.isEmpty() ? QString() : p.fieldByName(QStringLiteral("EDOC_GRUPO")).asString();
            // The typed justification is one value of the line: its "&" or "=" add no field.
            const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/%1/cancela").arg(rotaCupom(TipoEnvio)),
                                                    {QStringLiteral("ChaveNota=") + chaveCupom + QStringLiteral("&Justificativa=")
                                                         + codificaValorServico(Justificativa),
                                                     QStringLiteral("CNPJ=") + cnpj, QStringLiteral("Grupo=") + grupo});
            // Checked before the reply is split, so that an exception reply goes to the catch
            // below and is not read as a protocol.
            validaException(resposta, servico().delimitador);
            r = lerRetornoCancelamentoCupom(resposta);
            // Kept apart because the consult on the next lines replaces the whole record, and the
            // red line must still show what the cancel request answered. The consult is needed
            // since the split reply carries no situation, and the decision below rests on "C".
            descricao = r.descricaoRetorno;
            if (TipoEnvio == TTipoEnvioNFCe::teNFCE || TipoEnvio == TTipoEnvioNFCe::TeNFE)
                r = consultarCupomPorChave(chave_Acesso, TipoEnvio, id_Cupom);
        }
        // Anything other than "C" counts as not cancelled: the unit is rolled back, which takes
        // the early update with it. No exception is raised here; the operator sees only the red
        // line and the closing dashes.
        if (r.situacao != QLatin1String("C")) {
            linha(QStringLiteral("   ") + descricao, mmFita, id_Cupom, Qt::red);
            if (unidade)
                unidade->rollback();
        } else {
            // Only the service path stores a protocol here. It runs before the commit, so a
            // failure to store it reaches the catch with the unit still open.
            if (!sat)
                gravarProtocoloCancelamentoCupom(id_Cupom, r.protocoloCancelamento);
            linha(QStringLiteral("   Evento Registrado e Vinculado a %1!").arg(palavra), mmFita, id_Cupom, kVerdeCupom);
            if (unidade) {
                unidade->commit();
                // The cast to qint64 keeps the number whole in the message: QString::number of the
                // double 1234567 would give "1.23457e+06".
                seguimentos.committed(QStringLiteral("O cancelamento do cupom %1 foi gravado").arg(QString::number(qint64(id_Cupom))));
            }
        }
    } catch (const Abort&) {
        // Ends the uncommitted unit before the Abort goes on to the caller; there is no box or
        // line, as an Abort carries no message to show.
        unidade.reset();
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = exceptionMessage(e);
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + mensagem);
        // Dropped before the two lines below, so that their log writes do not belong to the
        // abandoned unit. With a caller's transaction there is nothing to drop, and the Abort
        // tells the caller to end it.
        unidade.reset();
        linha(QStringLiteral("   ") + mensagem, mmFita, id_Cupom, Qt::red);
        linha(kTracosCupom, mmFita, id_Cupom);
        // The message has already been shown, so callers get an Abort and not the original error,
        // which would bring a second box.
        throw Abort();
    }
    // The closing dashes run as a step after the commit, so trouble in writing them is kept apart
    // from the cancellation itself. After a refusal the same call is made with nothing noted as
    // committed.
    seguimentos.run(kEtapaRegistroCupom, [&] { linha(kTracosCupom, mmFita, id_Cupom); });
}

// --- Voiding

core::TRetornoManager CuponsEdoc::lerRetornoInutilizacaoCupom(const QString& retorno)
{
    // A voiding reply has the same three fields as a cancellation, so the same split serves. The
    // protocol is then moved: "9001|102|ok" ends with protocolo "9001" and protocoloCancelamento
    // empty.
    core::TRetornoManager r = lerRetornoCancelamentoCupom(retorno);
    r.protocolo = r.protocoloCancelamento;
    r.protocoloCancelamento.clear();
    r.retorno_completo = retorno;
    return r;
}

// Does nothing unless the reply looks like a failure, and then raises its text. The accented word
// needs its own test, because "Rejeição" in upper case is "REJEIÇÃO", which does not contain
// "REJEICAO".
void CuponsEdoc::validarRejeicaoInutilizacao(const QString& retorno)
{
    // "|102|" is the voided range's code: a success, returned as the record.
    if (!retorno.contains(QLatin1String("EXCEPTION")) && !retorno.toUpper().contains(QLatin1String("REJEICAO"))
        && !retorno.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive))
        return;
    // Skips the first two fields, so with "|" the reply "a|b|texto|x" raises "texto|x". Fewer than
    // two delimiters leave an empty text; an empty delimiter skips the loop and raises the whole
    // reply.
    const QString delimitador = servico().delimitador;
    QString resto = retorno;
    for (int i = 0; i < 2 && !delimitador.isEmpty(); ++i) {
        const qsizetype p = resto.indexOf(delimitador);
        resto = p < 0 ? QString() : resto.mid(p + delimitador.size());
    }
    throw Error(resto);
}

core::TRetornoManager CuponsEdoc::InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin, const QString& motivo,
                                                 bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio)
{
    abreParametrosSeFechado();
    db::Query& p = Q_Parametros_NFCe_DBE();
    const QString cnpj = p.isEmpty() ? QString() : dbpackages::SO_NUMERO(p.fieldByName(QStringLiteral("CGC")).value()).toString();
    // The two-digit year comes from the database server's date, not the workstation's: 2031 goes
    // as "31".
    const QString ano = ServerDate(banco()).toString(QStringLiteral("yy"));
    const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/%1/inutiliza").arg(rotaCupom(TipoEnvio)),
                                            {QStringLiteral("Ano=") + ano, QStringLiteral("Serie=") + Serie, QStringLiteral("NFIni=") + NotaIni,
                                             QStringLiteral("NFFin=") + NotaFin, QStringLiteral("CNPJ=") + cnpj,
                                             QStringLiteral("Justificativa=") + codificaValorServico(motivo)});
    core::TRetornoManager r = lerRetornoInutilizacaoCupom(resposta);
    // Without MostrarExcecao a rejection comes back as an ordinary record, and the caller has to
    // look at its code and description.
    if (MostrarExcecao)
        validarRejeicaoInutilizacao(resposta);
    return r;
}

} // namespace kavro::edoc
