/*
 * Runs the sending, resolving and cancelling of CT-e, from the checks of the selection to the
 * recording of the authority's answer. The free functions validate the selection and wrap the walk
 * over it; FluxoCTe handles the documents themselves and leaves the talk with the authority to
 * rota_. A CT-e is put in processing before it is transmitted, so one whose reply is lost can
 * still be picked up by a resolve. Replies to a send are read, recorded and shown one by one, and
 * a bad one does not stop the others. A cancellation keeps its package call and the recorded event
 * in one transaction, committed when the authority accepts or when the CT-e was issued outside the
 * system.
 */
#include "edoc/motor/fluxos/FluxoCTe.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/EnvioPendenteEdoc.h"
#include "edoc/motor/fluxos/FluxoNFe.h"
#include "edoc/motor/fluxos/IRotaCTe.h"
#include "edoc/motor/SituacaoCTe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QHash>

namespace kavro::edoc {
namespace {

const QString kBaseFluxoCTe = QStringLiteral("Data_Base");

// The selected CT-e (key 1) whose trip order's NF-e is not authorised, as "CTe n - NFe m".
QStringList cteComNFeNaoAutorizada()
{
    db::Query q(kBaseFluxoCTe);
    // The selection is read from CLAUSULA_IN under key 1, so it must be filled before the call.
    // COALESCE matters: in SQL a null SITUACAO compared with 'A' is not true, and that NF-e would
    // drop out of the list. CT-e whose orders have no output note give no row.
    q.sql() << "SELECT C.NUMERO_DOCUMENTO AS NUMERO_CTE, N.NUMERO_DOCUMENTO AS NUMERO_NFE"
            << "  FROM KAVRO_FIS.CTE C"
            << "  JOIN KAVRO_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM_PEDIDO = C.ID_CTE_VIAGEM_PEDIDO OR VP.ID_CTE = C.ID_CTE"
            << "  JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = VP.SEQUENCIAL_PEDIDO"
            << "  JOIN KAVRO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL"
            << " WHERE C.ID_CTE IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 1)"
            << "   AND COALESCE(N.SITUACAO, ' ') <> 'A'"
            << " ORDER BY C.NUMERO_DOCUMENTO, N.NUMERO_DOCUMENTO";
    q.open();
    QStringList lista;
    for (; !q.eof(); q.next())
        lista << QStringLiteral("CTe ") + q.fieldByName(QStringLiteral("NUMERO_CTE")).asString() + QStringLiteral(" - NFe ")
                + q.fieldByName(QStringLiteral("NUMERO_NFE")).asString();
    // The join on CTE_VIAGEM_PEDIDO accepts either of two links, so the same pair can come back
    // more than once. "CTe 10 - NFe 55" found twice is listed once.
    lista.removeDuplicates();
    return lista;
}

// The walk of a send or a resolve: `antes` when the selection has rows, the operation, then the
// insurance over the reopened selection (it reads the states the operation left); a failure marks the
// selection again and goes to the log in red.
void executaSelecaoEnvioCTe(db::Query& selecao, const PassosSelecaoCTe& p, const std::function<void()>& operacao)
{
    executaOuReselecionaEdoc(
        [&] {
            // An empty selection skips this preparation, but the operation after it still runs.
            if (!selecao.isEmpty() && p.antes)
                p.antes();
            operacao();
            // Closing and opening again also takes the cursor away from the end, where the
            // operation's walk may have left it, before the insurance reads the rows.
            selecao.close();
            selecao.open();
            if (p.averbar)
                p.averbar(selecao);
        },
        [&] {
            if (p.reselecionar)
                p.reselecionar(selecao);
        },
        p.log);
}

// The CT-e with what its cancellation needs.
void abreCancelamentoCTe(db::Query& q, double id_cte)
{
    // The LEFT JOINs keep the CT-e's row when issuer, company or state is missing, so an empty
    // result means the CT-e itself does not exist. NVL gives the database's current time when no
    // cancellation date is stored.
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

QString campoCancelamentoCTe(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); }

// The comparison is exact, so the caller trims the code first. Any other code, an empty one
// included, counts as a refusal.
bool cancelamentoAceitoCTe(const QString& codigo) { return codigo == QLatin1String("101") || codigo == QLatin1String("135"); }

// One text for both the error box and the exception raised after it; the detail goes to the log,
// which this text points to.
const QString kErroCancelamentoCTe = QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\r")
    + QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"Progresso\" !");

} // namespace


// Stores the emission form on the CT-e and its description in `cte`. Date and reason of
// contingency are kept for code 5 alone; other codes clear both, so a CT-e first sent with 5 and
// then with 1 does not carry the old reason along. The block commits by itself, ahead of the
// transmission.
void setarFormaEmissaoCTe(TCTe& cte, const TFormaEmissao& forma)
{
    cte.descricaoFormaEmissao = forma.descricao;
    try {
        const bool fsda = forma.codigo == 5;
        db::Query q(kBaseFluxoCTe);
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_FIS.CTE SET FORMA_EMISSAO = :forma_emissao, CONTINGENCIA_DATA = :contingencia_data,"
                << "         CONTINGENCIA_JUSTIFICATIVA = :contingencia_justificativa"
                << "   WHERE ID_CTE = :id_cte;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("forma_emissao").setAsInteger(forma.codigo);
        if (fsda) {
            q.paramByName("contingencia_data").setAsDateTime(core::dataServidor());
            q.paramByName("contingencia_justificativa").setAsString(forma.MotivoContingencia);
        } else {
            q.paramByName("contingencia_data").clear();
            q.paramByName("contingencia_justificativa").clear();
        }
        q.paramByName("id_cte").setAsFloat(cte.id_cte);
        q.execSql();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Problemas ao setar a forma de Emissão do CTe! ") + exceptionMessage(e));
    }
}

LinhaResultadoEdoc linhaResultadoCTe(const core::TRetornoManager& resultado)
{
    return linhaResultadoDocumentoEdoc(resultado, QStringLiteral("CTe"), QStringLiteral("FS-DA"), {QStringLiteral("A")});
}

bool cteAbertoParaResolver(const QString& situacao)
{
    // The empty QString is a member on purpose: a consult that brings no state counts as open and
    // leads to the resolution. The match is exact, so "A" or "C" is not open.
    static const QStringList abertas{QStringLiteral("P"), QString(), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                     QStringLiteral("REJEITADA")};
    return abertas.contains(situacao);
}

// Runs its checks to the end instead of stopping at the first failure, so the user may see several
// boxes in one attempt. The result is true when none of them refused.
bool validaSelecaoEnvioCTe(const QString& operacao, db::Query& selecao, bool fsda, const QString& motivoContingencia,
                           double sequencialRomaneio)
{
    const bool envio = operacao == QLatin1String("E");
    bool ok = true;
    if (selecao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione um CTe para prosseguir! "));
        ok = false;
    }

    db::Query q(kBaseFluxoCTe);
    // Counts the CT-e that do not fit the operation; one is enough to refuse the whole selection.
    // With three closed CT-e in D and one in P, a send counts 1 and is refused. A null state never
    // matches the wanted one, and a null FECHADO counts as open.
    q.sql() << "SELECT COUNT(1) FROM KAVRO_FIS.CTE C"
            << " WHERE C.ID_CTE IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 1)"
            << "   AND (COALESCE(C.SITUACAO, ' ') <> :situacao OR COALESCE(C.FECHADO, 0) = 0)";
    q.paramByName("situacao").setAsString(envio ? QStringLiteral("D") : QStringLiteral("P"));
    q.open();
    if (q.field(0).asInteger() > 0) {
        ui::dialogs().warning(envio ? QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\r"
                                                     "Utilize o botão resolver caso tenha CTe em Processamento.")
                                    : QStringLiteral("Atenção! Somente é permitido resolver CTe em Processamento!\r"
                                                     "Utilize o botão enviar caso tenha CTe em Digitação."));
        ok = false;
    }

    // Applies when the load list has a trip. The NF-e still to be authorised hold back a send, not
    // a resolve, whose CT-e are already in processing.
    if (viagemDoRomaneioCTe(sequencialRomaneio) > 0) {
        const QStringList lista = cteComNFeNaoAutorizada();
        if (envio && !lista.isEmpty()) {
            ui::dialogs().warning(QStringLiteral("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \r")
                                  + lista.join(QLatin1Char(',')));
            ok = false;
        }
    }

    if (envio && fsda && motivoContingencia.trimmed().isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "));
        ok = false;
    }
    return ok;
}

void enviarSelecaoCTe(db::Query& selecao, const PassosSelecaoCTe& p, const std::function<void()>& transmitir)
{
    // The validation stands outside the wrapped walk: a refusal has already shown its box, so it
    // leaves the log as it was and does not mark the selection again.
    if (p.valida && !p.valida(QStringLiteral("E"), selecao))
        return;
    executaSelecaoEnvioCTe(selecao, p, [&] {
        if (p.limparLog)
            p.limparLog();
        transmitir();
        if (p.log)
            p.log(QString(), Qt::black);
    });
}

void resolverSelecaoCTe(db::Query& selecao, const PassosSelecaoCTe& p, int formaEmissao,
                        const std::function<void(double id_cte, const QString& chave)>& resolver)
{
    if (p.limparLog)
        p.limparLog();
    // Checked before the validation, so a wrong emission form gives a single warning and the
    // selection is not queried.
    if (formaEmissao != 1) {
        ui::dialogs().warning(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"));
        return;
    }
    if (p.valida && !p.valida(QStringLiteral("R"), selecao))
        return;
    executaSelecaoEnvioCTe(selecao, p, [&] {
        for (; !selecao.eof(); selecao.next()) {
            resolver(selecao.fieldByName(QStringLiteral("ID_CTE")).asFloat(), selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString());
            if (p.log)
                p.log(QString(), Qt::black);
        }
    });
}

FluxoCTe::FluxoCTe(IRotaCTe& rota, PassosFluxoCTe passos) : rota_(rota), p_(std::move(passos)) {}

void FluxoCTe::log(const QString& texto, const QColor& cor) const
{
    if (p_.log)
        p_.log(texto, cor);
}

// Asked again for each CT-e, so a form changed during a run applies from the next document on.
// Without a function from the manager the form is code 1, "Normal".
TFormaEmissao FluxoCTe::forma() const { return p_.formaEmissao ? p_.formaEmissao() : TFormaEmissao{1, QStringLiteral("Normal"), {}}; }

void FluxoCTe::exibirResultado(const core::TRetornoManager& resultado) const
{
    const LinhaResultadoEdoc linha = linhaResultadoCTe(resultado);
    log(linha.texto, linha.cor);
}

// Takes the reading of the reply as a function so that its errors are caught here too. A failure
// is logged in red and answered with false, which lets the caller go on with the next CT-e. If
// `ler` itself raises, `resultado` keeps the previous reply.
bool FluxoCTe::aplicarResposta(const std::function<core::TRetornoManager()>& ler, core::TRetornoManager& resultado)
{
    try {
        resultado = ler();
        // The state is recorded before the result is shown, so the log does not announce an
        // outcome that failed to reach the database.
        rota_.aplicarSituacaoCTe(resultado, false);
        exibirResultado(resultado);
        return true;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
        return false;
    }
}

// Sends in the order of the grid, not of the query, and waits for each reply before the next CT-e.
// What it returns is the last reply read, not a summary of the run.
core::TRetornoManager FluxoCTe::enviarUmPorVez(db::Query& selecao, const QStringList& ordemGrade)
{
    // Tested before the walk, because a CT-e put in processing without a document to send would be
    // stuck there for nothing.
    if (!p_.gerarTX2)
        throw Error(QStringLiteral("O documento TX2 do CT-e não está disponível neste gerenciador."));
    core::TRetornoManager resultado;
    for (const QString& numero : ordemGrade) {
        // locate also moves the cursor, and the fields below are read from the row it finds. A
        // number that is no longer in the selection is skipped.
        if (!selecao.locate(QStringLiteral("NUMERO_DOCUMENTO"), numero))
            continue;
        const double id = selecao.fieldByName(QStringLiteral("ID_CTE")).asFloat();
        const QString chaveLinha = selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();

        // Up to the reply: an error ends the run (the CT-e at hand stays in P until a resolve, unless
        // nothing of it left the workstation: then it is put back as it was).
        std::optional<core::TRetornoManager> leitura;
        TCTe cte;
        EnvioPendenteEdoc pendente(DocumentoEnvioEdoc::CTe);
        try {
            cte.id_cte = int(id);
            cte.chave_acesso = chaveLinha;
            // Must come before guarda and the state change: an invalid CT-e is passed over with
            // its state and emission form untouched.
            if (p_.validarDados && !p_.validarDados(chaveLinha, id))
                continue;
            // Has to precede the two writes that follow, since what is put back after a failed
            // send is the CT-e as it was before them.
            pendente.guarda(id);
            setarFormaEmissaoCTe(cte, forma());
            // Goes ahead of the TX2 and the transmission: if the reply is lost, the CT-e is in P,
            // the state that validaSelecaoEnvioCTe requires for a resolve.
            setarSituacaoCTeProcessamento(id);
            p_.gerarTX2(cte);
            log(QStringLiteral("CTe ") + numero + QStringLiteral(" enviado a SEFAZ."));
            log(QStringLiteral("CTe ") + numero + QStringLiteral(" aguardando retorno da SEFAZ"));
            // Marks the point from which the CT-e may have left the workstation. It must stay
            // directly before the request, or a local failure could be taken for a lost reply.
            pendente.transmitindo();
            leitura = rota_.pedirEnvioCTe(cte, chaveLinha);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            // The road judges whether the error came before anything was transmitted, because it
            // alone knows its own kinds of failure.
            pendente.falhou(e, rota_.envioNaoTransmitidoCTe(e));
        }
        if (!leitura)
            continue;   // still with the authority: the resolve tells its fate

        if (aplicarResposta([&] { return rota_.retornoEnvioCTe(cte, chaveLinha, *leitura); }, resultado))
            log(QString());
    }
    // Runs once after the whole walk, even when some replies could not be applied. An exception
    // that ends the run skips it.
    if (p_.email)
        p_.email(selecao);
    return resultado;
}

// Sends the valid CT-e of the selection in one request, then matches the replies to them by access
// key. As in enviarUmPorVez, the return value is the last reply read.
core::TRetornoManager FluxoCTe::enviarLote(db::Query& selecao)
{
    if (!p_.gerarTX2)
        throw Error(QStringLiteral("O documento TX2 do CT-e não está disponível neste gerenciador."));
    std::vector<TCTe> lote;
    std::vector<core::TRetornoManager> linhas;
    EnvioPendenteEdoc pendente(DocumentoEnvioEdoc::CTe);
    try {
        log(QStringLiteral("Montando lote de envio CTe..."));
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            const double id = selecao.fieldByName(QStringLiteral("ID_CTE")).asFloat();
            const QString chaveLinha = selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
            if (p_.validarDados && !p_.validarDados(chaveLinha, id))
                continue;
            TCTe cte;
            cte.id_cte = int(id);
            cte.chave_acesso = chaveLinha;
            // One `pendente` serves the whole batch, so a failure while a later CT-e is being
            // prepared also concerns the ones already guarded.
            pendente.guarda(id);
            setarFormaEmissaoCTe(cte, forma());
            setarSituacaoCTeProcessamento(id);
            p_.gerarTX2(cte);
            // The copy is taken after setarFormaEmissaoCTe, so the batch carries the description
            // of the emission form.
            lote.push_back(cte);
            log(QStringLiteral("CTe ") + selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString() + QStringLiteral(" adicionado ao lote."));
        }
        // a batch without a valid CT-e is not sent
        if (lote.empty())
            return {};
        log(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"));
        pendente.transmitindo();
        linhas = rota_.pedirEnvioLoteCTe(lote);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        pendente.falhou(e, rota_.envioNaoTransmitidoCTe(e));
    }

    QHash<QString, const TCTe*> porChave;
    // The map points into `lote`, so the vector must not grow or be moved from here on. Keys are
    // trimmed here and in the replies, so padding does not break the match.
    for (const TCTe& cte : lote)
        porChave.insert(cte.chave_acesso.trimmed(), &cte);
    // The loop above left the cursor at the end and changed the rows' states; the reopened
    // selection shows them as stored.
    selecao.close();
    selecao.open();
    core::TRetornoManager resultado;
    for (const core::TRetornoManager& linha : linhas) {
        const QString chave = linha.chaveAcesso.trimmed();
        const auto cte = porChave.constFind(chave);
        // A reply without a key, with a key that was not in the batch, or for a row no longer
        // selected is passed over. Nothing is recorded for it here, so its CT-e stays in
        // processing.
        if (chave.isEmpty() || cte == porChave.constEnd() || !selecao.locate(QStringLiteral("CHAVE_ACESSO"), chave))
            continue;
        aplicarResposta([&] { return rota_.retornoLoteCTe(**cte, linha); }, resultado);
    }
    if (p_.email)
        p_.email(selecao);
    return resultado;
}

// Consults first and asks for a resolution just when the answer is still open. Failures other than
// Abort end in the log, not in an exception, so a walk over several CT-e can go on; the return
// value then holds what was read up to the failure.
core::TRetornoManager FluxoCTe::resolver(double id_cte, const QString& chave)
{
    core::TRetornoManager r;
    try {
        log(QStringLiteral("Consultando CTe ..."));
        r = rota_.consultarCTe(chave, id_cte);
        // With "A" the consult already settles the matter, and the default text fills in when the
        // authority sent no description. With "REJEITADA" or an empty state the code takes the
        // other branch and asks for the resolution.
        if (!cteAbertoParaResolver(r.situacao)) {
            if (r.descricaoRetorno.isEmpty())
                r.descricaoRetorno = QStringLiteral("CTe Resolvido, faça as correções e transmita novamente");
        } else {
            log(QStringLiteral("Setando parâmetros ..."));
            log(QStringLiteral("Resolvendo CTe..."));
            // The consult's answer goes in as an argument and is then replaced by the
            // resolution's, which is the one recorded below.
            r = rota_.pedirResolucaoCTe(id_cte, chave, r);
        }
        log(QStringLiteral("Processando retorno..."));
        // Comes before the state is applied and the result shown, so both work on `r` after this
        // step.
        rota_.completarXmlCTe(id_cte, r);
        rota_.aplicarSituacaoCTe(r, true);
        exibirResultado(r);
    } catch (const AutoridadeParalisada&) {
        // the road has said why in the log
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
    return r;
}

void FluxoCTe::cancelarSelecao(db::Query& selecao, DadosCancelamentoNFe* dados, const std::function<void()>& mostrarDialogo,
                               const std::function<void(db::Query&)>& reselecionar)
{
    if (mostrarDialogo)
        mostrarDialogo();
    // Read after the dialog, which answers through `dados`. A null pointer or an unconfirmed
    // dialog ends the call with nothing cancelled and the selection as it was.
    if (!dados || !dados->cancelamento_nota)
        return;
    // A CT-e refused by a check or by the authority returns normally and the walk goes on. An
    // exception ends it, and the selection is then not marked again.
    for (selecao.first(); !selecao.eof(); selecao.next())
        cancelar(selecao.fieldByName(QStringLiteral("id_cte")).asFloat(), *dados);
    if (reselecionar)
        reselecionar(selecao);
}

// Three checks come first, each with its own box and without a change to the CT-e: authorised
// state, no blocking MDF-e, no settled receivable. Then come the processing state, the package
// inside a transaction, the request to the authority, and the commit or rollback that its answer
// decides.
void FluxoCTe::cancelar(double id_cte, DadosCancelamentoNFe& dados)
{
    db::Query cte(kBaseFluxoCTe);
    abreCancelamentoCTe(cte, id_cte);
    // eof is tested first because a missing CT-e has no row to read the state from; it gets the
    // same warning as one that is not authorised.
    if (cte.eof() || campoCancelamentoCTe(cte, "SITUACAO") != QLatin1String("A")) {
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
    // Done before the transaction opens, so it is not part of what the rollbacks below undo: after
    // a refusal or a failure the CT-e is left for a resolve.
    setarSituacaoCTeProcessamento(id_cte);
    if (!dados.cancelamento_nota)
        return;

    log(QStringLiteral("Configurando Cancelamento..."));
    db::Transaction unidade(db::Database::named(kBaseFluxoCTe));
    // The package runs before the authority is asked, so a database refusal stops the cancellation
    // while nothing has been sent. It is also outside the try, and its error leaves with its own
    // text instead of the general one.
    rota_.cancelarCTeNoBanco(
        id_cte, cte.fieldByName(QStringLiteral("DATA_CANCELAMENTO_CTE")).asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), dados);
    if (cteEmitidoForaSistema(id_cte) != 0) {
        // issued outside the system: the tax authority never saw it, the database side is all there is
        unidade.commit();
        return;
    }

    PedidoCancelamentoCTe pedido;
    pedido.id_cte = id_cte;
    pedido.chave = campoCancelamentoCTe(cte, "CHAVE_ACESSO");
    pedido.protocolo = campoCancelamentoCTe(cte, "PROTOCOLO");
    // Read after the database side has run, since cancelarCTeBanco replaces a blank justification
    // in `dados` with the stored or default one. Database and authority then get the same text.
    pedido.justificativa = dados.justificativa;
    pedido.fuso = campoCancelamentoCTe(cte, "FUSO");
    pedido.cnpj = campoCancelamentoCTe(cte, "CNPJ");
    RespostaCancelamentoCTe resposta;
    // Separates the two kinds of failure for the log. If the code is "135" and the recording then
    // fails, the exception's text is shown, not the authority's message of success.
    bool aceito = false;
    try {
        log(QStringLiteral("Carregando dados Cancelamento..."));
        log(QStringLiteral("Recebendo Retorno..."));
        resposta = rota_.pedirCancelamentoCTe(pedido);
        // With this one situacao the validation is passed over, and the answer's code alone
        // decides in the test that follows.
        if (resposta.situacao.trimmed() != QLatin1String("219"))
            validaRetornoCancelamentoCTe(resposta.protocolo, resposta.codigo, resposta.mensagem, dados.justificativa, id_cte,
                                         resposta.dataCancelamento, p_.log);
        if (!cancelamentoAceitoCTe(resposta.codigo.trimmed())) {
            // A refusal without an exception undoes the package's work and returns normally, so
            // the next CT-e of the selection still gets its turn.
            unidade.rollback();
            log(QString(), Qt::red);
            log(resposta.descricaoSituacao, Qt::red);
            return;
        }
        aceito = true;
        // Must precede the recording, which takes the XML and the date from `resposta`.
        rota_.completarCancelamentoCTe(pedido, resposta);
        // the event's XML and date belong to the same record: written before the one commit
        setarSituacaoCTeCancelado(id_cte, pedido.chave, QStringLiteral("N"), resposta.xml, resposta.dataCancelamento);
        unidade.commit();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        ui::dialogs().error(kErroCancelamentoCTe);
        unidade.rollback();
        // a refusal is told in the authority's words; a failure after the answer in its own
        log(aceito || resposta.mensagem.isEmpty() ? exceptionMessage(e) : resposta.mensagem, Qt::red);
        // Raised again after the rollback so that cancelarSelecao stops at this CT-e instead of
        // going on to the next.
        throw Error(kErroCancelamentoCTe);
    }
}

} // namespace kavro::edoc
