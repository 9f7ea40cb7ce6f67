#include "edoc/rotas/componente/CancelamentoCTe.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/SituacaoCTe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <optional>

namespace kavro::edoc {
namespace {

const QString kBaseCancelamentoCTe = QStringLiteral("Data_Base");

// Q_CancelamentoCTe: the CT-e with what its cancellation needs.
void abreCancelamentoCTe(db::Query& q, double id_cte)
{
    q.sql() << "SELECT C.ID_CTE, C.JUSTIFICATIVA_CANCELAMENTO, C.DATA_CANCELAMENTO, C.SITUACAO, C.CHAVE_ACESSO, E.CPF_CNPJ CNPJ,"
            << "       NVL(C.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_CTE, ES.FUSO_HORARIO FUSO, C.NUMERO_PROTOCOLO PROTOCOLO"
            << "  FROM KAVRO_FIS.CTE C"
            << "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE"
            << "  LEFT JOIN KAVRO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_MAT.ESTADO ES ON ES.UF = EM.UF"
            << " WHERE C.ID_CTE = :id_cte";
    q.paramByName("id_cte").setAsFloat(id_cte);
    q.open();
}

QString campoCTe(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

// The event reply as the cancellation reads it: the event's status is the code received, its reason
// the message.
core::TRetornoManager retornoCancelamentoCTe(const QString& resposta)
{
    core::TRetornoManager r = core::lerRetornoEvento(resposta);
    if (r.codigoRetorno.isEmpty())
        r.codigoRetorno = r.situacao.trimmed();
    if (r.descricaoRetorno.isEmpty())
        r.descricaoRetorno = r.descricaoSituacao;
    if (!resposta.trimmed().isEmpty())
        r.XML = QStringList{resposta};
    return r;
}

} // namespace

CancelamentoCTe::CancelamentoCTe(ContextoCancelamentoCTe contexto) : c_(std::move(contexto)) {}

void CancelamentoCTe::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

void CancelamentoCTe::cancelarCTeSelecionados(db::Query& selecao)
{
    if (c_.mostrarDialogo)
        c_.mostrarDialogo();
    if (!c_.dados || !c_.dados->cancelamento_nota)
        return;
    for (selecao.first(); !selecao.eof(); selecao.next())
        cancelarCTe(selecao.fieldByName(QStringLiteral("id_cte")).asFloat());
    if (c_.reselecionar)
        c_.reselecionar(selecao);
}

void CancelamentoCTe::cancelarCTe(double id_cte)
{
    DadosCancelamentoNFe semDialogo;
    DadosCancelamentoNFe& dados = c_.dados ? *c_.dados : semDialogo;
    db::Query cte(kBaseCancelamentoCTe);
    abreCancelamentoCTe(cte, id_cte);
    if (cte.eof() || campoCTe(cte, "SITUACAO") != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!"));
        return;
    }
    QString descricaoMDFe;
    if (mdfeBloqueiaDocumento(id_cte, 0, &descricaoMDFe)) {
        ui::dialogs().warning(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"")
                              + descricaoMDFe + QStringLiteral("\"!"));
        return;
    }
    if (ctePossuiTituloRecebido(id_cte)) {
        ui::dialogs().warning(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. Por favor cancele a "
                                             "baixa do Titulo se quiser continuar o Cancelamento!\""));
        return;
    }
    setarSituacaoCTeProcessamento(id_cte);
    if (!dados.cancelamento_nota)
        return;

    log(QStringLiteral("Configurando Cancelamento..."));
    std::optional<db::Transaction> unidade;
    unidade.emplace(db::Database::named(kBaseCancelamentoCTe));
    cancelarCTeBanco(int(id_cte), cte.fieldByName(QStringLiteral("DATA_CANCELAMENTO_CTE")).asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                     dados);
    if (cteEmitidoForaSistema(id_cte) != 0) {
        // issued outside the system: the tax authority never saw it, the database side is all there is
        unidade->commit();
        return;
    }

    core::TRetornoManager retorno;
    try {
        if (c_.cancelarNoServico) {
            PedidoCancelamentoCTe pedido;
            pedido.id_cte = id_cte;
            pedido.chave = campoCTe(cte, "CHAVE_ACESSO");
            pedido.justificativa = dados.justificativa;
            pedido.fuso = campoCTe(cte, "FUSO");
            pedido.cnpj = campoCTe(cte, "CNPJ");
            c_.cancelarNoServico(pedido);
            unidade->commit();
            return;
        }
        log(QStringLiteral("Carregando dados Cancelamento..."));
        log(QStringLiteral("Recebendo Retorno..."));
        if (!c_.spdCTe)
            throw Error(QStringLiteral("O componente de CT-e não está configurado."));
        const QString momento = core::formatarDataHoraFuso(core::dataServidor(), campoCTe(cte, "FUSO"));
        const QString resposta = c_.spdCTe->CancelarCTEvento(campoCTe(cte, "CHAVE_ACESSO"), campoCTe(cte, "PROTOCOLO"), dados.justificativa,
                                                             momento, QStringLiteral("1"));
        retorno = retornoCancelamentoCTe(resposta);
        if (retorno.situacao.trimmed() != QLatin1String("219"))
            validaRetornoCancelamentoCTe(retorno.protocoloCancelamento, retorno.codigoRetorno, retorno.descricaoRetorno, dados.justificativa,
                                         id_cte, retorno.dataCancelamento, c_.log);
        if (retorno.codigoRetorno != QLatin1String("101") && retorno.codigoRetorno != QLatin1String("135")) {
            unidade->rollback();
            log(QString(), Qt::red);
            log(retorno.descricaoSituacao, Qt::red);
            return;
        }
        // the event's XML and date belong to the same record: written before the one commit
        setarSituacaoCTeCancelado(id_cte, campoCTe(cte, "CHAVE_ACESSO"), QStringLiteral("N"), retorno.XML, retorno.dataCancelamento);
        unidade->commit();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\r")
                            + QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"Progresso\" !"));
        if (unidade)
            unidade->rollback();
        log(retorno.descricaoRetorno.isEmpty() ? exceptionMessage(e) : retorno.descricaoRetorno, Qt::red);
        throw Error(QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\r")
                    + QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"Progresso\" !"));
    }
}

} // namespace kavro::edoc
