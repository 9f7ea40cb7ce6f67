/*
 * Sends, resolves and cancels NF-e against a road (rota_) that does the talking, while the code
 * here decides what state each note is left in. Batch answers, single re-sends and consults all
 * meet in aplicarSituacao, which turns the answered state into the matching write and can start
 * one EPEC re-send of its own. Cancellation takes a separate path: the free functions load and
 * check the note, then cancelar opens a transaction around the road's request and record.
 * Callbacks for log, dialog data and follow-ups are tested before use, so a flow built for one
 * purpose leaves the others' steps empty. Abort passes through every handler untouched, whereas
 * other exceptions are logged or raised again as Error with their text.
 */
#include "edoc/motor/fluxos/FluxoNFe.h"

#include "dbpackages/KAVRO_NFE.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <optional>
#include <vector>

namespace kavro::edoc {
namespace {

// The queries here and the transaction in cancelar take the same database name; changing one alone
// would separate the checks from the unit of work.
const QString kBaseFluxoNFe = QStringLiteral("Data_Base");

} // namespace

// Reopens the caller's query on one note. The state and coupon joins are outer, so a note without
// either still yields a row, but a note whose company is missing yields none and notaCancelavelNFe
// then refuses it. The cancellation date falls back to the database clock when none is stored yet.
void abreNotaCancelamentoNFe(db::Query& q, double id_nota_fiscal)
{
    q.close();
    q.sql().clear();
    q.sql() << "SELECT T.CHAVE_ACESSO, T.ID_NOTA_FISCAL, T.NUMERO_DOCUMENTO, T.SERIE, T.SITUACAO, T.JUSTIFICATIVA_CANCELAMENTO,"
            << "       T.DATA_EMISSAO, NVL(T.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_NFE, T.NUMERO_PROTOCOLO,"
            << "       ES.FUSO_HORARIO, T.ESPECIE, C.ID_CUPOM"
            << "  FROM KAVRO_NFE.NOTA_FISCAL T"
            << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
            << "  LEFT JOIN KAVRO_MAT.ESTADO ES ON ES.UF = E.UF"
            << "  LEFT JOIN KAVRO_PDV.CUPOM C ON C.ID_NOTA_FISCAL = T.ID_NOTA_FISCAL"
            << " WHERE T.ID_NOTA_FISCAL = :id_nota_fiscal";
    q.paramByName("id_nota_fiscal").setAsFloat(id_nota_fiscal);
    q.open();
}

// A note that was not found gets the same warning as one in another state. Expects the query as
// abreNotaCancelamentoNFe leaves it, on its first row; the manifest check runs only once the note
// is known to be in A.
bool notaCancelavelNFe(db::Query& nota, double id_nota_fiscal)
{
    if (nota.eof() || nota.fieldByName(QStringLiteral("SITUACAO")).asString() != QLatin1String("A")) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!"));
        return false;
    }
    QString descricaoMDFe;
    // The zero CT-e id switches off that half of the query, so only manifests listing this note
    // are found.
    if (mdfeBloqueiaDocumento(0, id_nota_fiscal, &descricaoMDFe)) {
        ui::dialogs().warning(QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"")
                              + descricaoMDFe + QStringLiteral("\"!"));
        return false;
    }
    return true;
}

void mostraErroCancelamentoNFe(int utilizaNFe, const QString& mensagem)
{
    if (utilizaNFe != 0)
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\r")
                            + QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"Progresso\" !"));
    else
        ui::dialogs().error(QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r") + mensagem);
}

// Both values stay invalid QVariants when there is no selection, it is closed, or it is past its
// last row. The columns are looked up with findField because not every selection carries them.
LinhaCancelamentoNFe linhaCancelamentoNFe(const db::Query* selecao, bool variosDocumentosComLeitor)
{
    LinhaCancelamentoNFe l;
    l.variosDocumentosComLeitor = variosDocumentosComLeitor;
    if (selecao && selecao->active() && !selecao->eof()) {
        if (const db::Field* f = selecao->findField(QStringLiteral("id_recepcao_produto")))
            l.id_recepcao_produto = f->value();
        if (const db::Field* f = selecao->findField(QStringLiteral("sequencial_pedido_destino")))
            l.sequencial_pedido_destino = f->value();
    }
    return l;
}

// Pass 0 for the kind of document not being asked about: each half of the WHERE needs its id above
// zero, so a 0 never matches rows. With no manifest at all the answer is false and `descricao` is
// left as the caller had it.
bool mdfeBloqueiaDocumento(double id_cte, double id_nota_fiscal, QString* descricao)
{
    db::Query q(kBaseFluxoNFe);
    q.sql() << "SELECT M.ID_MDFE, M.SITUACAO_MDFE FROM KAVRO_FIS.MDFE_DOCUMENTO D"
            << "  JOIN KAVRO_FIS.MDFE M ON M.ID_MDFE = D.ID_MDFE"
            << " WHERE (:ID_NOTA_FISCAL > 0 AND D.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)"
            << "    OR (:ID_CTE > 0 AND D.ID_CTE = :ID_CTE)"
            << " ORDER BY M.ID_MDFE DESC";
    q.paramByName("ID_NOTA_FISCAL").setAsFloat(id_nota_fiscal);
    q.paramByName("ID_CTE").setAsFloat(id_cte);
    q.open();
    if (q.eof())
        return false;
    // Rows come by descending ID_MDFE and only the first is read, so the manifest with the highest
    // id decides. If manifest 20 is in C and manifest 12 in A, the answer is false.
    const QString situacao = q.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
    // Filled whenever a manifest is found, even one that does not block, so the caller must go by
    // the return value and not by the text. Cut to 100 characters.
    if (descricao)
        *descricao = db::convert::toString(dbpackages::KAVRO_NFE::DESCRICAO_SITUACAO(situacao)).left(100);
    return situacao != QLatin1String("D") && situacao != QLatin1String("C");
}

bool VerificaBO(int id_nota_fiscal)
{
    db::Query q(kBaseFluxoNFe);
    q.sql() << "SELECT COUNT(*) TOTAL FROM KAVRO_MAT.NOTA_SAIDA NS"
            << " WHERE NS.ID_NOTA_FISCAL = :ID_NFe"
            << "   AND EXISTS (SELECT 1 FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI WHERE BI.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO)";
    q.paramByName("ID_NFe").setAsFloat(id_nota_fiscal);
    q.open();
    return q.fieldByName(QStringLiteral("TOTAL")).asInteger() > 0;
}

// A consult that brought no state counts as open too, so the road is asked instead of the note
// being taken as settled. The match is exact and case-sensitive.
bool nfeAbertaParaResolver(const QString& situacao)
{
    static const QStringList abertas{QString(), QStringLiteral("P"), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                     QStringLiteral("RECEBIDA")};
    return abertas.contains(situacao);
}

FluxoNFe::FluxoNFe(IRotaNFe& rota, PassosFluxoNFe passos) : rota_(rota), p_(std::move(passos)) {}

// Only the log is carried into the cancellation's steps. `dados` stays null, so on a flow built
// this way cancelarSelecao returns at once and cancelar stops before its unit of work. The context
// is copied, but the road is held by reference and must outlive the flow.
FluxoNFe::FluxoNFe(IRotaNFe& rota, const ContextoEnvioNFeComum& envio) : rota_(rota), e_(envio) { p_.log = envio.log; }

TFormaEmissao FluxoNFe::forma() const { return formaEmissaoEnvioNFe(e_); }

void FluxoNFe::exibirResultado(const core::TRetornoManager& resultado) const
{
    const LinhaResultadoEdoc linha = linhaResultadoNFe(resultado, QStringLiteral("NFe"));
    log(linha.texto, linha.cor);
}

// Works in two phases told apart by `transmitindo`: building the batch, where each note is changed
// in turn, and the request, after which the authority may already hold the notes. A road that
// refuses the selection gives back an empty result with nothing changed.
core::TRetornoManager FluxoNFe::enviarLote(db::Query& selecao)
{
    // what each NF-e was before the send put it in P: written back when nothing was transmitted
    std::vector<EstadoEnvioNFe> antes;
    bool transmitindo = false;
    try {
        if (!rota_.lotePermitidoNFe(selecao))
            return {};
        log(QStringLiteral("Montando lote de envio NFe..."));
        rota_.iniciarLoteNFe();
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            // Read before nfeDaLinhaLoteEnvio, which moves the note to P; taken afterwards, the
            // snapshot would restore P instead of the earlier state.
            antes.push_back(leEstadoEnvioNFe(selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat()));
            const TNFe nfe = nfeDaLinhaLoteEnvio(e_, selecao, [this](int id) { rota_.emProcessamentoNFe(id); });
            rota_.incluirNoLoteNFe(nfe, selecao);
            log(QStringLiteral("NFe ") + selecao.fieldByName(QStringLiteral("numero_documento")).asString()
                + QStringLiteral(" adicionado ao lote."));
        }

        log(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
        core::TRetornoManager resultado;
        // Set before the call and not after it, because a failure inside the request may come
        // after the notes have left.
        transmitindo = true;
        // each answer applied as the road reads it: one that fails leaves the ones before it applied
        rota_.pedirLoteNFe(selecao, [&](const core::TRetornoManager& r) {
            resultado = r;
            aplicarSituacao(r, true);
            exibirResultado(r);
        });
        if (e_.email)
            e_.email(selecao);
        return resultado;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The earlier states go back only when it is certain nothing was sent. If building the
        // third note fails, `transmitindo` is still false and all three snapshots are restored.
        // After a lost reply the road does not confirm that nothing left, so the notes stay in P
        // for a later resolve; restoring them would invite a second send of notes the authority
        // may have.
        if (antes.empty() || (transmitindo && !rota_.loteNaoTransmitidoNFe(e)))
            throw Error(exceptionMessage(e));
        for (const EstadoEnvioNFe& estado : antes)
            restauraEstadoEnvioNFe(estado);
        throw Error(exceptionMessage(e) + QStringLiteral("\rNada foi transmitido à SEFAZ: a NFe permanece como estava antes do envio."));
    }
}

// Reached from aplicarSituacao for an EPEC registration, and calls it back with the answer. An
// answer the road did not mark as received is shown but writes no state.
core::TRetornoManager FluxoNFe::enviarIgnorandoModo(double id_nota, const QString& chave)
{
    try {
        log(QStringLiteral("Envio NFe..."));
        const TNFe nfe = nfeSozinhaEnvio(e_, id_nota);
        log(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ"));
        const RespostaEnvioNFe resposta = rota_.pedirNFeIgnorandoModo(nfe, chave);
        if (resposta.recebida) {
            // the re-send is never re-sent: an authority that answers it with the registration again
            // leaves the NF-e in P
            const bool antes = reenviando_;
            // The previous value is put back on leaving the block, also by exception, so the next
            // note of the same batch can still have its own re-send. Traced: a batch answer P with
            // EPEC calls here, the flag goes up, a second P with EPEC finds it up and only P is
            // written.
            reenviando_ = true;
            db::ScopeExit restaura{[this, antes] { reenviando_ = antes; }};
            aplicarSituacao(resposta.resultado, true);
        }
        exibirResultado(resposta.resultado);
        return resposta.resultado;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

// The one place where an answered state becomes a write, shared by send, re-send and resolve.
// `id_documento` must be filled by then, which is why the resolve paths stamp it first. A state
// other than A, G, C, P or D writes nothing.
void FluxoNFe::aplicarSituacao(const core::TRetornoManager& r, bool reenvio)
{
    const double id = r.id_documento;
    if (r.situacao == QLatin1String("A")) {
        rota_.aplicarAutorizadaNFe(r);
    } else if (r.situacao == QLatin1String("G")) {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == QLatin1String("C")) {
        rota_.aplicarCanceladaNFe(r);
    } else if (r.situacao == QLatin1String("P")) {
        setarSituacaoNFeProcessamento(id);
        rota_.emProcessamentoNFe(int(id));
        // P is written before this test, so a re-send that fails leaves the note in P. The road
        // forgets the old registration first, then the same key is sent again.
        if (r.EPEC && reenvio && !reenviando_) {
            rota_.descartarNFe(r.chaveAcesso);
            enviarIgnorandoModo(id, r.chaveAcesso);
        }
    } else if (r.situacao == QLatin1String("D")) {
        // forgotten by the road first: a failed discard leaves the NF-e in P
        rota_.descartarNFe(r.chaveAcesso);
        setarSituacaoNFeDigitacao(id, motivoContingenciaEnvioNFe(e_));
    }
}

// Does not raise ordinary failures: it logs them and returns whatever had been read so far, which
// is an empty result if the consult itself failed. Callers cannot tell success from the return
// alone.
core::TRetornoManager FluxoNFe::resolver(int id_nota, const QString& chave)
{
    core::TRetornoManager r;
    try {
        log(QStringLiteral("Consultando NFe ..."));
        r = rota_.consultarNFe(chave, id_nota);
        if (nfeAbertaParaResolver(r.situacao)) {
            log(QStringLiteral("Setando parâmetros ..."));
            log(QStringLiteral("Resolvendo NFe..."));
            r = rota_.pedirResolucaoNFe(id_nota, chave, r);
        }
        log(QStringLiteral("Processando retorno..."));
        // Stamped with the note that was asked about, so the state is written to it whatever id
        // the answer carried.
        r.id_documento = id_nota;
        aplicarSituacao(r, true);
        exibirResultado(r);
        rota_.completarXmlNFe(id_nota, chave);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
    return r;
}

// The second half of resolver for an answer already in hand; the road is not asked to resolve
// again, even for an open state. On failure it returns the caller's result without the stamped id.
core::TRetornoManager FluxoNFe::aplicarResolucao(double id_nota, const core::TRetornoManager& resultado)
{
    try {
        if (nfeAbertaParaResolver(resultado.situacao)) {
            log(QStringLiteral("Setando parâmetros ..."));
            log(QStringLiteral("Resolvendo NFe..."));
        }
        log(QStringLiteral("Processando retorno..."));
        core::TRetornoManager r = resultado;
        r.id_documento = id_nota;
        aplicarSituacao(r, true);
        exibirResultado(r);
        return r;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
    return resultado;
}

void FluxoNFe::resolverSelecao(db::Query& Q_Notas)
{
    if (e_.limparLog)
        e_.limparLog();
    const TFormaEmissao f = forma();
    if (f.codigo != 1 && f.codigo != 3) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }

    bool atalho = false;
    try {
        if (const auto lote = rota_.consultarReciboNFe(Q_Notas);
            lote && ui::dialogs().ask(QStringLiteral("Deseja resolver todos os documentos em \"Processamento\" deste mesmo Lote/Recibo?"))) {
            // Raised before the loop, so a failure midway does not send the notes already applied
            // through the row-by-row resolve as well. A failure while reading the receipt or
            // asking the question leaves it down and the rows are walked.
            atalho = true;
            for (const core::TRetornoManager& r : *lote) {
                aplicarResolucao(r.id_documento, r);
                rota_.completarXmlNFe(r.id_documento, r.chaveAcesso);
            }
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        // the shortcut is a convenience: the per-row resolve below (or a later one) settles the rest
    }

    if (!atalho) {
        // A refusal here leaves the whole method, so the follow-ups at the end do not run either.
        if (e_.verificaResolucao && !e_.verificaResolucao())
            return;
        try {
            for (; !Q_Notas.eof(); Q_Notas.next()) {
                const double id = Q_Notas.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat();
                const QString chave = Q_Notas.fieldByName(QStringLiteral("chave_acesso")).asString().trimmed();
                if (!chave.isEmpty())
                    resolver(int(id), chave);
                else
                    resolverNFeSemChaveEnvio(e_, id);
                log(QString());
            }
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            // resolver keeps its own failures to itself, so what arrives here comes from reading a
            // row or from a note without a key. It ends the walk, but the follow-ups below still
            // run.
            if (e_.reselecionar)
                e_.reselecionar(Q_Notas);
            log(exceptionMessage(e), Qt::red);
        }
    }

    try {
        if (e_.reselecionar)
            e_.reselecionar(Q_Notas);
        // The steps run in sequence under one handler: the first that fails is logged in red and
        // the remaining ones are skipped. The states already applied to the notes are not touched
        // by that.
        if (IAcompanhamentosEdoc* a = e_.acompanhamentos) {
            a->enviarFaturamentoSupplierPay();
            a->solicitarBoletosSupplierPay();
            if (e_.boletosAoResolver)
                a->processarBoletosPorTipoRemessa(Q_Notas);
            a->capturarTransacoesCartao();
            for (Q_Notas.first(); !Q_Notas.eof(); Q_Notas.next())
                a->cancelarFaturamentoSupplierPay(Q_Notas.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat());
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
}

void FluxoNFe::log(const QString& texto, const QColor& cor) const
{
    if (p_.log)
        p_.log(texto, cor);
}

// The order matters: checks, then P outside the transaction, then the request inside it. Because P
// is written before the unit opens, rolling back cannot take it away, and the note stays open for
// resolver to settle.
void FluxoNFe::cancelar(double id_nota_fiscal, db::Query* selecao)
{
    // Stands in when no dialog data was given; its `cancelamento_nota` is false by default, so the
    // method ends before anything is asked of the road.
    DadosCancelamentoNFe semDialogo;
    DadosCancelamentoNFe& dados = p_.dados ? *p_.dados : semDialogo;
    db::Query nota(kBaseFluxoNFe);
    abreNotaCancelamentoNFe(nota, id_nota_fiscal);
    if (!notaCancelavelNFe(nota, id_nota_fiscal))
        return;
    if (rota_.processamentoAntesDoCancelamento())
        setarSituacaoNFeProcessamento(id_nota_fiscal);
    if (!dados.cancelamento_nota)
        return;

    // Optional so that the handler can tell an open unit from one not yet started or already
    // finished.
    std::optional<db::Transaction> unidade;
    try {
        log(QStringLiteral("Configurando Cancelamento..."));
        unidade.emplace(db::Database::named(kBaseFluxoNFe));
        const LinhaCancelamentoNFe linha = linhaCancelamentoNFe(selecao, p_.variosDocumentosComLeitor && p_.variosDocumentosComLeitor());
        const RespostaCancelamentoNFe resposta = rota_.pedirCancelamentoNFe(id_nota_fiscal, nota, dados, linha);
        if (resposta.consulta.situacao == QLatin1String("C")) {
            // the road's records of the cancellation in the unit of the package's work
            rota_.gravarCancelamentoNFe(id_nota_fiscal, nota, resposta, dados, linha);
            unidade->commit();
            // Committed and released before Supplier Pay is called: an exception there finds no
            // unit to roll back, so the recorded cancellation stands although the error is still
            // shown and raised.
            unidade.reset();
            if (p_.cancelarFaturamentoSupplierPay && rota_.cancelaFaturamento())
                p_.cancelarFaturamentoSupplierPay(id_nota_fiscal);
            log(QString(), Qt::darkGreen);
            log(resposta.mensagem, Qt::darkGreen);
        } else {
            // A refusal by the authority is not an exception. The method returns normally after
            // the red line, so cancelarSelecao goes on to the next note, while a raised failure
            // stops it.
            unidade->rollback();
            unidade.reset();
            log(QString(), Qt::red);
            log(resposta.mensagem, Qt::red);
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Without the callback the value 1 is used, which picks the text pointing to the progress
        // field instead of the one carrying the message.
        mostraErroCancelamentoNFe(p_.utilizaNFe ? p_.utilizaNFe() : 1, exceptionMessage(e));
        if (unidade)
            unidade->rollback();
        throw Error(exceptionMessage(e));
    }
}

void FluxoNFe::cancelarSelecao(db::Query& selecao)
{
    if (!p_.dados || !p_.dados->cancelamento_nota)
        return;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        const double id = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asFloat();
        // A note with a return occurrence is passed over without a warning or log line.
        if (!VerificaBO(int(id)))
            cancelar(id, &selecao);
    }
}

} // namespace kavro::edoc
