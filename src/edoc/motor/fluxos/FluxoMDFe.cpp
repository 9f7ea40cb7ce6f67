/*
 * Takes manifests through sending, resolving, cancellation and closing, with the document
 * authority reached through the IRotaMDFe it is given. The send marks manifests as in process,
 * builds their documents and asks the road either once per manifest or once for the whole lot,
 * then applies the answers. The resolve starts from a consult and goes back to the road only for a
 * state that is still open. Cancellation and closing read the stored state first and go on only
 * from A. The road is held by reference, so it must outlive the flow object.
 */
#include "edoc/motor/fluxos/FluxoMDFe.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/fluxos/IRotaMDFe.h"
#include "edoc/motor/EnvioPendenteEdoc.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QStringList>

namespace kavro::edoc {
namespace {

// Queries and transactions here share this name, which puts the update of gravarCancelamentoMDFe
// on the same database as the transaction cancelar opens around it.
const QString kBaseFluxoMDFe = QStringLiteral("Data_Base");

struct EstadoMDFe {
    QString situacao;
    QString chave;
};

// A manifest that is not found gives an empty state. That differs from "A", so cancelar and
// encerrar answer it with their warning and go no further.
EstadoMDFe estadoMDFe(double id_mdfe)
{
    db::Query q(kBaseFluxoMDFe);
    q.sql() << "SELECT M.SITUACAO_MDFE, M.CHAVE_ACESSO FROM KAVRO_FIS.MDFE M WHERE M.ID_MDFE = :id_mdfe";
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.open();
    if (q.eof())
        return {};
    return {q.field(0).asString(), q.field(1).asString()};
}

} // namespace

bool mdfeAbertoParaResolver(const QString& situacao)
{
    // The empty entry makes a consult that brought no state count as open. "P" or "REJEITADA"
    // therefore leads to another request, while "A" goes straight to being applied.
    static const QStringList abertas{QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                     QStringLiteral("REJEITADA")};
    return abertas.contains(situacao);
}

// Opens no transaction of its own: cancelar commits after it returns. Any code but 135 raises the
// road's message before the update is built, so the caller's commit is not reached.
void gravarCancelamentoMDFe(double id_mdfe, const RespostaCancelamentoMDFe& resposta, const QString& justificativa,
                            const std::function<void(const QString&, const QColor&)>& log)
{
    if (resposta.codigo.trimmed() != QLatin1String("135"))
        throw Error(resposta.mensagem);
    db::Query q(kBaseFluxoMDFe);
    // The date column and its parameter come and go together: the :data binding below tests the
    // same condition. Without a date in the answer, DATA_CANCELAMENTO is left as it was. USER is
    // the database session's user, not a value passed in.
    q.sql() << "UPDATE KAVRO_FIS.MDFE SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo, JUSTIFICATIVA_CANCELAMENTO = :justificativa,"
            << (resposta.data ? "       USUARIO_CANCELAMENTO = TRIM(USER), DATA_CANCELAMENTO = :data, SITUACAO_MDFE = 'C'"
                              : "       USUARIO_CANCELAMENTO = TRIM(USER), SITUACAO_MDFE = 'C'")
            << " WHERE ID_MDFE = :id_mdfe";
    q.paramByName("protocolo").setAsString(resposta.protocolo);
    q.paramByName("justificativa").setAsString(justificativa);
    if (resposta.data)
        q.paramByName("data").setAsDateTime(dataHoraRetornoEdoc(*resposta.data, QStringLiteral("cancelamento")));
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.execSql();
    if (log) {
        log(QString(), Qt::darkGreen);
        log(resposta.mensagem, Qt::darkGreen);
    }
}

FluxoMDFe::FluxoMDFe(IRotaMDFe& rota, PassosFluxoMDFe passos) : rota_(rota), p_(std::move(passos)) {}

// Sets the log alone; the other steps keep their defaults, and the methods test the optional ones
// before calling them.
FluxoMDFe::FluxoMDFe(IRotaMDFe& rota, std::function<void(const QString&, const QColor&)> log) : rota_(rota)
{
    p_.log = std::move(log);
}

void FluxoMDFe::log(const QString& texto, const QColor& cor) const
{
    if (p_.log)
        p_.log(texto, cor);
}

// Without a step that supplies the form, the send uses form 1, NORMAL, with no contingency data.
TFormaEmissao FluxoMDFe::forma() const { return p_.formaEmissao ? p_.formaEmissao() : TFormaEmissao{1, QStringLiteral("NORMAL"), {}}; }

void FluxoMDFe::exibirResultado(const core::TRetornoManager& resultado) const
{
    const LinhaResultadoEdoc linha = linhaResultadoMDFe(resultado);
    log(linha.texto, linha.cor);
}

// --- The send

core::TRetornoManager FluxoMDFe::enviar(db::Query& selecao, const QStringList& ordemGrade)
{
    const bool umPorPedido = rota_.umMDFePorPedido();
    // Both lists live outside the try because the lot's answers are matched and applied after it,
    // where one failing line no longer ends the run.
    std::vector<MDFeDoLote> lote;
    std::vector<core::TRetornoManager> leituras;
    core::TRetornoManager resultado;
    EnvioPendenteEdoc pendente(DocumentoEnvioEdoc::MDFe);
    try {
        rota_.verificarEnvioMDFe();
        log(QStringLiteral("Montando lote de envio MDFe..."));
        // Drawn once per run, so even when the road takes one manifest per request, three
        // manifests carry the same lot number in their documents.
        const double numeroLote = core::proximoValorSequencia(QStringLiteral("kavro_fis.sq_mdfe_numero_lote"));
        const TFormaEmissao f = forma();
        QStringList ordem = ordemGrade;
        // Without a grid order the selection's own order is used. This walk leaves the cursor at
        // the end, and the locate below puts it back on the right row.
        if (ordem.isEmpty())
            for (selecao.first(); !selecao.eof(); selecao.next())
                ordem << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
        for (const QString& numero : ordem) {
            // Besides skipping a number the selection does not hold, this positions the cursor on
            // the row whose fields are read next.
            if (!selecao.locate(QStringLiteral("NUMERO_MDFE"), numero))
                continue;
            MDFeDoLote m;
            m.numero = numero;
            m.chaveLinha = selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
            m.mdfe.id_mdfe = selecao.fieldByName(QStringLiteral("ID_MDFE")).asInteger();
            m.mdfe.descricaoFormaEmissao = f.descricao;
            // Registered before the form and the state are written, so a failure in any later step
            // finds the manifest already known to pendente.
            pendente.guarda(m.mdfe.id_mdfe);
            gravarFormaEmissaoMDFe(m.mdfe.id_mdfe, f);
            setarSituacaoMDFeProcessamento(m.mdfe.id_mdfe);
            if (p_.gerarTX2)
                p_.gerarTX2(m.mdfe, numeroLote);
            else
                gerarTX2MDFe(m.mdfe, numeroLote, p_.tx2);
            log(QStringLiteral("MDFe ") + numero + QStringLiteral(" adicionado ao lote."));
            if (!umPorPedido) {
                lote.push_back(std::move(m));
                continue;
            }
            // one per request: anything failing ends the run with this manifest in P, unless nothing
            // of it left the workstation
            log(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
            pendente.transmitindo();
            const std::vector<core::TRetornoManager> respostas = rota_.pedirEnvioMDFe({m});
            // Reached only when the road answered without raising. In this mode a failure while
            // applying the answer goes to the outer handler and ends the run, unlike in the lot
            // loop below.
            pendente.transmitido();
            for (const core::TRetornoManager& leitura : respostas) {
                resultado = rota_.retornoEnvioMDFe(m, leitura);
                rota_.aplicarRetornoMDFe(resultado, false);
                exibirResultado(resultado);
            }
        }
        if (!umPorPedido) {
            log(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
            pendente.transmitindo();
            leituras = rota_.pedirEnvioMDFe(lote);
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The road judges from the exception whether the request went out, and falhou receives
        // that verdict with the error. An Abort skips this step.
        pendente.falhou(e, rota_.envioNaoTransmitidoMDFe(e));
    }

    // the lot's answer: each line to the manifest its key was written for; a failing line stays with it
    for (const core::TRetornoManager& leitura : leituras) {
        // Matched on the key in the document's record, not on chaveLinha. A blank key is kept from
        // matching, or it would pair with a manifest whose own key is blank. With one request per
        // manifest, leituras is empty and this loop does nothing.
        const QString chave = leitura.chaveAcesso.trimmed();
        const MDFeDoLote* m = nullptr;
        for (const MDFeDoLote& l : lote)
            if (!chave.isEmpty() && l.mdfe.chave_acesso.trimmed() == chave)
                m = &l;
        if (!m)
            continue;
        try {
            resultado = rota_.retornoEnvioMDFe(*m, leitura);
            rota_.aplicarRetornoMDFe(resultado, false);
            exibirResultado(resultado);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            log(exceptionMessage(e), Qt::red);
        }
    }
    // Runs even when lines of the lot failed and were only logged.
    if (p_.aposEnvio)
        p_.aposEnvio(selecao);
    return resultado;
}

// --- The resolve

void FluxoMDFe::resolverSelecao(db::Query& selecao)
{
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        // The number column is optional in the selection; without it the road gets an empty
        // number.
        const db::Field* numero = selecao.findField(QStringLiteral("NUMERO_MDFE"));
        resolver(selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat(), selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(),
                 numero ? numero->asString() : QString());
        log(QString());
    }
}

core::TRetornoManager FluxoMDFe::resolver(double id_mdfe, const QString& chave, const QString& numero)
{
    // Declared outside the try so that a failure still returns what was read: a default result if
    // the consult failed, the consult's result if the later request did.
    core::TRetornoManager r;
    try {
        log(QStringLiteral("Consultando MDFe ..."));
        r = rota_.consultarMDFe(chave, id_mdfe);
        if (mdfeAbertoParaResolver(r.situacao)) {
            log(QStringLiteral("Setando parâmetros ..."));
            log(QStringLiteral("Resolvendo MDFe..."));
            r = rota_.pedirResolucaoMDFe(id_mdfe, chave, numero, r);
        } else if (rota_.pedeCorrecaoDoResolvido() && r.descricaoRetorno.isEmpty()) {
            r.descricaoRetorno = QStringLiteral("MDFe Resolvido, faça as correções e transmita novamente");
        }
        log(QStringLiteral("Processando retorno..."));
        rota_.completarXmlMDFe(id_mdfe, r);
        rota_.aplicarRetornoMDFe(r, true);
        exibirResultado(r);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The error stops here, so resolverSelecao goes on to the next row.
        log(exceptionMessage(e), Qt::red);
    }
    return r;
}

// --- Cancellation and closing

void FluxoMDFe::cancelarSelecao(db::Query& selecao, const QString& justificativa)
{
    // A manifest that is not in A only warns and the walk goes on; an error raised by cancelar
    // ends it, leaving the cancellations already committed in place.
    for (selecao.first(); !selecao.eof(); selecao.next())
        cancelar(selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat(), justificativa);
}

void FluxoMDFe::cancelar(double id_mdfe, const QString& justificativa)
{
    if (estadoMDFe(id_mdfe).situacao != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"));
        return;
    }
    // Written before the unit of work opens, so abandoning that unit does not bring A back, and a
    // second cancelar would then stop at the check above.
    setarSituacaoMDFeProcessamento(id_mdfe);
    log(QStringLiteral("Configurando Cancelamento..."));
    try {
        db::Transaction unidade(db::Database::named(kBaseFluxoMDFe));
        log(QStringLiteral("Carregando dados Cancelamento..."));
        log(QStringLiteral("Recebendo Retorno..."));
        const RespostaCancelamentoMDFe resposta = rota_.pedirCancelamentoMDFe(id_mdfe, justificativa);
        gravarCancelamentoMDFe(id_mdfe, resposta, justificativa, p_.log);
        unidade.commit();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void FluxoMDFe::encerrarSelecao(db::Query& selecao)
{
    for (selecao.first(); !selecao.eof(); selecao.next())
        encerrar(selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat());
}

void FluxoMDFe::encerrar(double id_mdfe)
{
    // Read once: the state for the check, and the key for the consult that follows the closing.
    const EstadoMDFe estado = estadoMDFe(id_mdfe);
    if (estado.situacao != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"));
        return;
    }
    try {
        log(QStringLiteral("Configurando Encerramento..."));
        {
            // The inner block ends the transaction before the consult, so a failed consult cannot
            // undo a closing already committed.
            db::Transaction unidade(db::Database::named(kBaseFluxoMDFe));
            log(QStringLiteral("Carregando dados Encerramento..."));
            log(QStringLiteral("Recebendo Retorno..."));
            rota_.pedirEncerramentoMDFe(id_mdfe);
            log(QStringLiteral("Processando retorno..."));
            unidade.commit();
        }
        // only the authority's consult writes E
        const core::TRetornoManager r = rota_.consultarMDFe(estado.chave, id_mdfe);
        // Any other consulted state writes nothing and is only shown.
        if (r.situacao == QLatin1String("E"))
            setarSituacaoMDFeEncerrada(id_mdfe, r.dataEncerramento, r.protocoloEncerramento);
        exibirResultado(r);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The box gives a general notice, while the raised Error carries the actual text and ends
        // the walk of encerrarSelecao.
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no "
                                           "campo \"Progresso\" !"));
        throw Error(exceptionMessage(e));
    }
}

} // namespace kavro::edoc
