/*
 * Runs the steps that go with issuing and cancelling NF-e: supplier-credit calls, card checks and
 * captures, bank slips, the carrier's e-mail, and trip and traceability messages. The methods pass
 * sets of ids to their SQL through rows of kavro.clausula_in, told apart by key; keys 1 and 14 are
 * read here and must be loaded by the caller, while the others are filled and cleared by the slip
 * and carrier methods. The tab, current note, company, folder and log come from callbacks and
 * values in the context c_, and c_.diferencas switches between two behaviours. Failures of single
 * documents mostly become red log lines so that the batch goes on, whereas Abort is rethrown to
 * the caller.
 */
#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"

#include "banking/boletos/IImpressaoBoleto.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Erros.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "edoc/acompanhamentos/DocumentosEdoc.h"
#include "edoc/motor/IFiscalComponents.h"
#include "expedicao/MascarasLayoutEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "integrations/ICieloCheckout.h"
#include "integrations/IIntegracaoMonitoramento.h"
#include "integrations/IIntegracaoSafeTrace.h"
#include "integrations/IMonitoramentoViagens.h"
#include "integrations/INotificacao.h"
#include "integrations/IReclassificacao.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Clock.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Transaction.h"
#include "platform/report/Document.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace kavro::edoc {
namespace {

// The transactions below are opened on this same name, so that a package block run through a Query
// and the commit that follows it act on one database.
const QString kBaseAcompanhamentos = QStringLiteral("Data_Base");
// The SQL texts repeat these numbers as literals (ci.chave = 7, 9, 10, 12, 13 and 15), so changing
// a constant means changing the matching queries as well. Two steps that run one inside the other
// must not share a key, because filling a key starts by clearing it.
constexpr int kChaveSelecaoAcomp = 1;
constexpr int kChaveNFeBoletosAcomp = 7;
constexpr int kChaveNotasBoletoAcomp = 9;
constexpr int kChaveTitulosAcomp = 10;
constexpr int kChaveTitulosPdfAcomp = 12;
constexpr int kChaveRomaneiosAcomp = 13;
constexpr int kChaveTransportadoraAcomp = 15;

// A column that the query does not have reads as an empty string instead of raising. Selections
// with different column lists can therefore pass through the same methods: without
// linha_digitavel, for instance, the slip code takes the note as having no slip line yet.
QString campoAcomp(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

// Both a missing column and a NULL come back as 0, so callers cannot tell them from a stored zero.
// Flag tests such as "!= 1" then read as off. Ids also travel as double, which holds whole numbers
// exactly up to 2^53.
double numeroAcomp(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asFloat() : 0;
}

// Builds the text that names a document in the log, the kind and the number parted by a blank. A
// selection without numero_documento shows the number as 0, through numeroAcomp.
QString documentoAcomp(const db::Query& q)
{
    return campoAcomp(q, "especie") + QLatin1Char(' ') + textoValorEstacao(numeroAcomp(q, "numero_documento"));
}

// The user's text of a database error.
QString textoUsuarioAcomp(const std::exception& e)
{
    // Turning the error into the user's text may itself throw; the inner handler then falls back
    // to the raw message of the first exception, so the original cause is not lost. The e used
    // there is the function's parameter, since the inner catch does not name its own.
    try {
        return core::mensagemErroPacote(exceptionMessage(e));
    } catch (const std::exception&) {
        return exceptionMessage(e);
    }
}

QString valorMoedaAcomp(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

// Every occurrence of the tag, in any case.
QString substituiTagAcomp(QString texto, const QString& tag, const QString& valor)
{
    // The tag is escaped so that its characters are matched literally and not as pattern syntax.
    // The text is taken by value, so the caller's string stays as it was and the changed copy is
    // returned.
    return texto.replace(QRegularExpression(QRegularExpression::escape(tag), QRegularExpression::CaseInsensitiveOption), valor);
}

// Whatever falls outside 1 to 7 is named "Chargeback", 0 included. The 0 that cartoes uses when
// there is no history row does not get here, because the missing validity date is tested first and
// gives the expiry message.
QString descricaoStatusCartao(int status)
{
    switch (status) {
    case 1: return QStringLiteral("Pendente");
    case 2: return QStringLiteral("Pago");
    case 3: return QStringLiteral("Negado");
    case 4: return QStringLiteral("Expirado");
    case 5: return QStringLiteral("Cancelado");
    case 6: return QStringLiteral("Não Finalizado");
    case 7: return QStringLiteral("Autorizado");
    default: return QStringLiteral("Chargeback");
    }
}

// The fragment refers to the alias n, so a query that embeds it must name nota_fiscal that way.
// EXISTS is used instead of a join because an entity may have several client rows, and a join
// would repeat the note and call the package once for each of them.
const char* const kClienteSupplierPay = "EXISTS (SELECT 1 FROM kavro_fin.cliente cli WHERE cli.id_entidade = n.id_entidade_dest"
                                        " AND cli.forma_analise_credito = 2)";

} // namespace

// Members are initialised in the order of their declaration, so c_ has to be declared before
// expedicao_, whose initialiser reads the log, the order number callback, the folder and a switch
// from it. The parameter was moved from by then and must not be used in its place.
AcompanhamentosEdocNativo::AcompanhamentosEdocNativo(ContextoAcompanhamentosEdoc contexto)
    : c_(std::move(contexto)), expedicao_(ContextoArquivoExpedicao{c_.log, c_.numeroPedido, c_.pasta, c_.diferencas.expedicaoSemParametrosEdoc})
{
}

// The set of switches for the service manager; a field not set here keeps the default of the
// struct. Among the effects: the carrier's mail goes without files and to the addresses of any
// kind, return notes get slips by company parameter, and the slip flow drops its long wait and
// shows one generated slip instead of the joined set.
DiferencasAcompanhamentosEdoc DiferencasAcompanhamentosEdoc::gerenciadorServico()
{
    DiferencasAcompanhamentosEdoc d;
    d.transportadoraSemAnexos = true;
    d.transportadoraTodosEnderecos = true;
    d.transportadoraUltimoDocumento = true;
    d.boletoDevolucaoPorParametro = true;
    d.plugBoletoAbreBoletoGerado = true;
    d.expedicaoSemParametrosEdoc = true;
    d.monitoramentoNoLog = true;
    return d;
}

// The log callback is optional, and without it the line is dropped. Methods should write through
// here and not call c_.log directly, since calling an empty std::function throws.
void AcompanhamentosEdocNativo::log(const QString& texto, const QColor& cor)
{
    if (c_.log)
        c_.log(texto, cor);
}

// --- Supplier Pay

void AcompanhamentosEdocNativo::supplierPay(const char* rotina, int filtrarAutorizada, const QString& inicio, const QString& fim, bool levanta,
                                            bool voltaP)
{
    // Calls one package routine for the notes of key 1, oldest first. The two flags set the
    // failure policy: with levanta the first failure is thrown and the remaining notes are not
    // tried; without it the failure is logged and the next note follows, after the note's
    // situation was set when voltaP is on.
    db::Query q(kBaseAcompanhamentos);
    // MAX picks a single credit type even if the entity has several clients, so each note gives
    // one row. With filtrarAutorizada 0 no situation is tested. With 1, a note in 'A' passes
    // through one of the three branches when the credit type's flag is NULL, 0 or 1, while one in
    // 'P' needs forma_emissao 5 and the flag at 1: 'P' with 5 and flag 0 stays out, 'P' with 5 and
    // flag 1 goes in.
    q.sql() << "SELECT n.id_nota_fiscal, n.especie, n.numero_documento"
            << "  FROM kavro_nfe.nota_fiscal n"
            << "  LEFT JOIN kavro_fin.tipo_analise_credito tac ON tac.id_tipo_analise_credito ="
            << "       (SELECT MAX(c2.id_tipo_analise_credito) FROM kavro_fin.cliente c2 WHERE c2.id_entidade = n.id_entidade_dest)"
            << " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)"
            << QString::fromLatin1("   AND ") + QLatin1String(kClienteSupplierPay)
            << "   AND (:filtrarAutorizada = 0"
            << "        OR (n.situacao = 'A' AND COALESCE(n.forma_emissao, 1) <> 5)"
            << "        OR (n.situacao = 'A' AND n.forma_emissao = 5 AND COALESCE(tac.supplier_envio_nfe_fsda, 0) = 0)"
            << "        OR (n.situacao IN ('P', 'A') AND n.forma_emissao = 5 AND tac.supplier_envio_nfe_fsda = 1))"
            << " ORDER BY n.data_criacao, n.id_nota_fiscal";
    q.paramByName("filtrarAutorizada").setAsInteger(filtrarAutorizada);
    q.open();
    for (; !q.eof(); q.next()) {
        const double id = numeroAcomp(q, "id_nota_fiscal");
        log(inicio + documentoAcomp(q));
        try {
            db::Query bloco(kBaseAcompanhamentos);
            // A routine name cannot be a bind variable, so it is spliced into the block. Callers
            // must pass a fixed literal here, as the three methods below do; the note's id goes as
            // a parameter.
            bloco.sql() << "BEGIN" << QStringLiteral("  kavro_ven.pkg_supplier_pay.%1(:p_id_nota_fiscal);").arg(QLatin1String(rotina)) << "END;";
            bloco.paramByName("p_id_nota_fiscal").setAsFloat(id);
            bloco.execSql();
        } catch (const Abort&) {
            // This handler has to stand before the general one. An Abort then leaves the loop and
            // reaches the caller, instead of being turned into a red line with the loop running
            // on.
            throw;
        } catch (const std::exception& e) {
            const QString texto = textoUsuarioAcomp(e);
            // The throw comes before the voltaP test, so in raising mode the note's situation is
            // left alone by this method. None of the callers below asks for both.
            if (levanta)
                throw Error(texto);
            // The situation is set before the red line is written. Should that call throw, the
            // exception leaves the method from inside the handler and the remaining notes are not
            // processed.
            if (voltaP)
                setarSituacaoNFeProcessamento(id);
            log(texto, Qt::red);
            continue;
        }
        if (levanta)
            log(QString(), Qt::darkGreen);
        log(fim, Qt::darkGreen);
    }
}

// Runs with no filter on the situation, so notes still to be authorised are covered. The first
// refusal is thrown with the user's text, which lets the caller stop before going on with the
// batch.
void AcompanhamentosEdocNativo::validarPreAutorizacoesSupplierPay()
{
    supplierPay("revalidarpreautorizacao", 0, QStringLiteral("Supplier Pay - Validando Pré-Autorizações..."),
                QStringLiteral("Supplier Pay - Pré-Autorizações - Ok"), true, false);
}

// Takes the notes the filter admits and keeps going after a failure; a refused note is handed to
// setarSituacaoNFeProcessamento, so that it does not stay as if its billing had been accepted.
void AcompanhamentosEdocNativo::enviarFaturamentoSupplierPay()
{
    supplierPay("enviarfaturamento", 1, QStringLiteral("Supplier Pay - Enviando Faturamento ..."), QStringLiteral("Supplier Pay - Faturamento OK"),
                false, true);
}

// Uses the same filter as the billing step, but a failure here is just logged: the note keeps its
// situation, as what failed is the request for slips and not the billing.
void AcompanhamentosEdocNativo::solicitarBoletosSupplierPay()
{
    supplierPay("solicitarboletos", 1, QStringLiteral("Supplier Pay - Solicitando Boletos ..."), QStringLiteral("Supplier Pay - Boletos Ok"), false,
                false);
}

// Works on one note given by the caller, not on key 1. The call returns silently when the
// conditions do not hold: the order must carry a transaction code and no cancellation date of its
// own, and the note must already have data_cancelamento. It therefore has to run after the note's
// cancellation was recorded.
void AcompanhamentosEdocNativo::cancelarFaturamentoSupplierPay(double id_nota)
{
    db::Query q(kBaseAcompanhamentos);
    q.sql() << "SELECT n.id_nota_fiscal"
            << "  FROM kavro_nfe.nota_fiscal n"
            << "  JOIN kavro_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal"
            << "  JOIN kavro_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido"
            << " WHERE n.id_nota_fiscal = :id_nota_fiscal"
            << "   AND p.supplier_codigo_transacao IS NOT NULL"
            << "   AND p.supplier_pay_data_cancelada IS NULL"
            << "   AND n.data_cancelamento IS NOT NULL"
            << QString::fromLatin1("   AND ") + QLatin1String(kClienteSupplierPay);
    q.paramByName("id_nota_fiscal").setAsFloat(id_nota);
    q.open();
    if (q.eof())
        return;
    log(QStringLiteral("Supplier Pay - Solicitando Cancelamento ..."));
    try {
        // On an error the transaction object is destroyed uncommitted before the handler's body
        // starts. The change of situation made there is thus outside this transaction and does not
        // depend on its commit.
        db::Transaction unidade(db::Database::named(kBaseAcompanhamentos));
        db::Query bloco(kBaseAcompanhamentos);
        bloco.sql() << "BEGIN" << "  kavro_ven.pkg_supplier_pay.cancelarfaturamento(:p_id_nota_fiscal);" << "END;";
        bloco.paramByName("p_id_nota_fiscal").setAsFloat(id_nota);
        bloco.execSql();
        unidade.commit();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString texto = textoUsuarioAcomp(e);
        // The situation is set before the throw, since nothing after the throw would run. The
        // caller receives the user's text and the success line below is not written.
        setarSituacaoNFeProcessamento(id_nota);
        throw Error(texto);
    }
    log(QStringLiteral("Supplier Pay - Cancelamento Ok"), Qt::darkGreen);
}

// --- Card pre-authorisation and capture

void AcompanhamentosEdocNativo::cartoes(bool captura)
{
    // One loop serves two passes over the card orders of key 1. With captura on, the transaction
    // is captured and the row is done; with it off, the payment is consulted and the stored
    // authorisation is compared with the note. Both share the failure handling at the end, so a
    // failed capture also changes the note's situation.
    db::Query vendas(kBaseAcompanhamentos);
    // Capture is limited to notes in 'A', while the check takes notes in any situation, since it
    // is of use before authorisation. DISTINCT covers the joined columns, so a note tied to two
    // orders still gives two rows, and each order is handled by itself.
    vendas.sql() << "SELECT DISTINCT n.id_nota_fiscal, n.especie, n.numero_documento, ns.sequencial_pedido, ec.tipo_integracao_api, n.valor_total"
                 << "  FROM kavro_nfe.nota_fiscal n"
                 << "  JOIN kavro_mat.nota_saida ns ON ns.id_nota_fiscal = n.id_nota_fiscal"
                 << "  JOIN kavro_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido"
                 << "  JOIN kavro_fin.especie_cobranca ec ON ec.id_especie_cobranca = p.id_especie_cobranca"
                 << " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)"
                 << "   AND ec.tipo = 'CT' AND ec.tipo_integracao_api = 1"
                 << (captura ? "   AND n.situacao = 'A'" : "")
                 << " ORDER BY n.id_nota_fiscal";
    vendas.open();
    if (vendas.eof())
        return;
    // Created after the empty test, so a batch without card orders does not build the client. The
    // same object then serves the whole loop.
    std::unique_ptr<integrations::ICieloCheckout> cliente = integrations::criaCieloCheckout();
    for (; !vendas.eof(); vendas.next()) {
        const double id = numeroAcomp(vendas, "id_nota_fiscal");
        const QString pedido = textoValorEstacao(numeroAcomp(vendas, "sequencial_pedido"));
        try {
            QString json;
            if (captura) {
                log(QStringLiteral("Integração Vendas Cartão - Atualizando valor da transação ...") + documentoAcomp(vendas));
                // An answer other than "OK" is itself the error message. It is thrown so that the
                // handler below logs it and changes the situation, in the same way as for an
                // exception from the call.
                const QString r = cliente->CapturarTransacao(pedido, json);
                if (r != QLatin1String("OK"))
                    throw Error(r);
                log(QStringLiteral("Integração Vendas Cartão - Transação OK"), Qt::darkGreen);
                continue;
            }
            log(QStringLiteral("Integração Vendas Cartão - Consultando Pagamento ...") + documentoAcomp(vendas));
            const QString r = cliente->ConsultarPagamentoCheckoutOrderNumber(pedido, json);
            if (r != QLatin1String("OK"))
                throw Error(r);
            // The newest row with OPERACAO 'F' is the one that counts: the rows come by DATA
            // descending and no loop follows. It is read after the consultation above has answered
            // "OK".
            db::Query historico(kBaseAcompanhamentos);
            historico.sql() << "SELECT VIGENCIA_AUTORIZACAO, VALOR, STATUS FROM KAVRO_VEN.HISTORICO_TRANSACAO_CARTAO"
                            << " WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND OPERACAO = 'F'"
                            << " ORDER BY DATA DESC";
            historico.paramByName("SEQUENCIAL_PEDIDO").setAsFloat(numeroAcomp(vendas, "sequencial_pedido"));
            historico.open();
            // With no history row the date stays invalid, the status is 0 and the value is 0. The
            // first test below catches the invalid date, so an order without history is reported
            // as expired.
            const QDateTime vigencia = historico.eof() ? QDateTime() : historico.fieldByName(QStringLiteral("VIGENCIA_AUTORIZACAO")).asDateTime();
            const int status = historico.eof() ? 0 : historico.fieldByName(QStringLiteral("STATUS")).asInteger();
            const double autorizado = historico.eof() ? 0 : historico.fieldByName(QStringLiteral("VALOR")).asFloat();
            const double total = numeroAcomp(vendas, "valor_total");
            // The first test that fails gives the message: validity, then status, then amount.
            // Statuses 2 and 7 pass. With a valid date and status 7, a note of 150.00 against
            // 120.00 authorised is refused, quoting "150,00" and "120,00"; a note of exactly
            // 120.00 passes, because the comparison is strict.
            QString falha;
            if (!vigencia.isValid() || core::dataServidor() > vigencia)
                falha = QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido + QStringLiteral(" expirou!");
            else if (status != 2 && status != 7)
                falha = QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido + QStringLiteral(" está com status (")
                        + descricaoStatusCartao(status) + QStringLiteral(")");
            else if (total > autorizado)
                falha = QStringLiteral("O Valor da Nota Fiscal (") + valorMoedaAcomp(total)
                        + QStringLiteral(") ultrapassa o valor Pré Autorizado no Cartão de Crédito (") + valorMoedaAcomp(autorizado) + QStringLiteral(")");
            // A refusal found here is logged without a throw, so the loop goes on to the next
            // order. When the check passes, nothing more is written than the consulting line
            // above.
            if (!falha.isEmpty()) {
                setarSituacaoNFeProcessamento(id);
                log(falha, Qt::red);
            }
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            // Setting the situation can fail too, and an Error from it must not hide the first
            // cause or end the loop. Exceptions that are not of type Error still go out.
            try {
                setarSituacaoNFeProcessamento(id);
            } catch (const Error&) {
                // the message below says what failed
            }
            log(textoUsuarioAcomp(e), Qt::red);
        }
    }
}

void AcompanhamentosEdocNativo::verificaPreAutorizacaoCartao() { cartoes(false); }

void AcompanhamentosEdocNativo::capturarTransacoesCartao() { cartoes(true); }

// --- Slips

std::unique_ptr<db::Query> AcompanhamentosEdocNativo::parametrosPlugBoleto()
{
    // The titles of collection kind 'CO' not yet settled: of the load lists' invoices (key 9) on the
    // romaneio tab, of the NF-e's titles (key 10) on the NF-e tab.
    const bool romaneio = c_.abaRomaneio && c_.abaRomaneio();
    // Returns the query unopened. The list in key 9 or 10 has to be filled before the caller opens
    // it, and the tab is asked here, when the text is built, so the keys must have been prepared
    // under the same tab. The default account is the title's own and otherwise the bank's: a title
    // with NULL whose bank has 12 gives 12.
    auto q = std::make_unique<db::Query>(kBaseAcompanhamentos);
    q->sql() << "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.ID_INTEGRACAO_PLUGBOLETO, T.NUMERO_TITULO_BANCO, T.NUMERO_TITULO, T.VALOR,"
             << "       T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.CODIGO_BANCO, T.DATA_DESCONTO, T.DESCONTO, T.MULTA, T.CODIGO_EMPRESA,"
             << "       COALESCE(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE) SEQ_CONTA_CORRENTE_DEFAULT,"
             << "       C.NUMERO_CONTA CONTA_CORRENTE_DEFAULT, C.TIPO_IMPRESSAO_PLUGBOLETO, CL.RAZAO_SOCIAL NOME_CLIENTE,"
             << "       CL.CGC CNPJ_CLIENTE, E.CGC CNPJ, T.NOTA_SAIDA"
             << "  FROM (SELECT TR.*, NS.NOTA_SAIDA, NS.SEQUENCIAL_NOTA_SAIDA SEQ_NOTA FROM KAVRO_FIN.TITULO_RECEBER TR"
             << "          LEFT JOIN KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER TN ON TN.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER"
             << "          LEFT JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = TN.SEQUENCIAL_NOTA_SAIDA) T"
             << "  JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO"
             << "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
             << "  JOIN KAVRO_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = T.CODIGO_CLIENTE"
             << "  JOIN KAVRO_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA"
             << "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE C"
             << "    ON C.SEQUENCIAL_CONTA_CORRENTE = COALESCE(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)"
             << " WHERE EC.TIPO = 'CO' AND T.DATA_BAIXA IS NULL"
             << (romaneio ? "   AND T.SEQ_NOTA IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 9)"
                          : "   AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 10)")
             << " ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER ";
    return q;
}

// The first title in the query's order decides the type for the whole batch. An account with
// ID_CONTA_PLUGBOLETO filled gives "PG" whatever TIPO_REMESSA says; otherwise the trimmed type is
// used, so " PM " gives "PM". No title, no account or a blank type falls back to "SM". The title
// keys must be loaded beforehand.
QString AcompanhamentosEdocNativo::tipoRemessaConta()
{
    std::unique_ptr<db::Query> titulos = parametrosPlugBoleto();
    titulos->open();
    if (titulos->eof())
        return QStringLiteral("SM");
    db::Query conta(kBaseAcompanhamentos);
    conta.sql() << "SELECT ID_CONTA_PLUGBOLETO, TIPO_REMESSA FROM KAVRO_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA";
    conta.paramByName("CONTA").setValue(titulos->fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).value());
    conta.open();
    if (conta.eof())
        return QStringLiteral("SM");
    if (!conta.field(0).isNull() && !conta.field(0).asString().isEmpty())
        return QStringLiteral("PG");
    const QString tipo = conta.field(1).asString().trimmed();
    return tipo.isEmpty() ? QStringLiteral("SM") : tipo;
}

// Loads the list that parametrosPlugBoleto will read for the current tab. On the romaneio tab, the
// chosen load lists go into key 13 and the invoices found through them into key 9; on the NF-e
// tab, the titles of the current note go into key 10. Each key is cleared first, so ids from an
// earlier run do not join the batch.
void AcompanhamentosEdocNativo::preparaChavesTitulos()
{
    if (c_.abaRomaneio && c_.abaRomaneio()) {
        core::limpaClausulaIn(kChaveNotasBoletoAcomp);
        db::Query notas(kBaseAcompanhamentos);
        // A load list is matched through its master when it has one. With 50 in key 13, list 50
        // itself (no master) and list 51 (master 50) both bring their invoices; 51 alone in the
        // key would not bring list 51, because its COALESCE gives 50.
        notas.sql() << "SELECT ns.sequencial_nota_saida FROM kavro_mat.nota_saida ns"
                    << "  JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = ns.sequencial_romaneio"
                    << " WHERE COALESCE(r.sequencial_romaneio_mestre, r.sequencial_romaneio) IN"
                    << "       (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 13)";
        core::limpaClausulaIn(kChaveRomaneiosAcomp);
        if (c_.romaneios)
            for (const QVariant& r : c_.romaneios())
                core::insereClausulaIn(kChaveRomaneiosAcomp, r.toDouble());
        // Opened after key 13 was filled, since the subquery reads that key when the statement
        // runs. Opening it where it is declared would return the invoices of the previous choice.
        notas.open();
        for (; !notas.eof(); notas.next())
            core::insereClausulaIn(kChaveNotasBoletoAcomp, notas.field(0).asFloat());
    } else {
        core::limpaClausulaIn(kChaveTitulosAcomp);
        db::Query titulos(kBaseAcompanhamentos);
        titulos.sql() << "SELECT tn.sequencial_titulo_receber FROM kavro_fin.relacionamento_titulo_receber tn"
                      << "  JOIN kavro_mat.nota_saida ns ON ns.sequencial_nota_saida = tn.sequencial_nota_saida"
                      << " WHERE ns.id_nota_fiscal = :ID_NOTA_FISCAL";
        // Without a callback for the current note the id is 0, which leaves key 10 empty unless a
        // note with that id exists. An empty key makes tipoRemessaConta answer "SM".
        titulos.paramByName("ID_NOTA_FISCAL").setAsFloat(c_.idNFeAtual ? c_.idNFeAtual() : 0);
        titulos.open();
        for (; !titulos.eof(); titulos.next())
            core::insereClausulaIn(kChaveTitulosAcomp, titulos.field(0).asFloat());
    }
}

// The order matters: the type is read from the first title of the keys that were just loaded. The
// keys stay filled afterwards, and the next call of preparaChavesTitulos clears those it uses.
QString AcompanhamentosEdocNativo::tipoRemessaDocumentos()
{
    preparaChavesTitulos();
    return tipoRemessaConta();
}

void AcompanhamentosEdocNativo::previewValePallet(db::Query& selecao) { visualizaValePallet(selecao, c_.saida); }

// Chooses the slip road from the account's remittance type. "PM", "PA" and "PG" go to
// processarPlugBoleto, "SM" to the system's own slip form, and another type ends the method with
// nothing done and nothing logged.
void AcompanhamentosEdocNativo::processarBoletosPorTipoRemessa(db::Query& selecao)
{
    // Closing and reopening runs the selection again, so that the situation and the slip line
    // tested below are those now in the database. It also leaves the cursor on the first row,
    // which the next tests read.
    selecao.close();
    selecao.open();
    // The titles' query reads the load lists' invoices or the NF-e's titles.
    preparaChavesTitulos();
    const QString tipo = tipoRemessaConta();
    if (tipo == QLatin1String("PM") || tipo == QLatin1String("PA") || tipo == QLatin1String("PG")) {
        processarPlugBoleto();
        return;
    }
    if (tipo != QLatin1String("SM"))
        return;
    // The first note stands for the selection: with a digitable line on it the operation is a
    // resend, otherwise a first send. An empty selection counts as a first send.
    const bool comLinha = !selecao.eof() && !campoAcomp(selecao, "linha_digitavel").isEmpty();
    gerarEnviarBoletos(selecao, comLinha ? banking::boletos::opReenviar : banking::boletos::opEnviar);
}

void AcompanhamentosEdocNativo::gerarEnviarBoletos(db::Query& selecao, int operacao)
{
    // Declared outside the try because the lines at the end compare the global pointer with it
    // after the handler has run. The form lives until the method returns, while the global is a
    // plain pointer that owns nothing.
    std::unique_ptr<banking::boletos::IF_eDocImpressaoBoleto> form;
    try {
        // Return notes by the company's parameter (the service manager's rule); the native takes them all.
        const bool porParametro = c_.diferencas.boletoDevolucaoPorParametro;
        // The company's parameter is read from the row where the cursor stands on entry, before
        // the loop moves it. Without the switch devolucao is false, and return notes are let in by
        // the !porParametro part of the loop's test.
        const bool devolucao = porParametro && !selecao.eof() && geraBoletoDevolucao(numeroAcomp(selecao, "codigo_empresa"));
        bool ultimaDevolucao = false;
        core::limpaClausulaIn(kChaveNFeBoletosAcomp);
        // Key 7 receives the notes in 'A'. With the switch on, a note of origin 'DE' also needs
        // the company's parameter: 'A' and 'DE' with the parameter off is left out.
        // ultimaDevolucao is overwritten on each row, so after the loop it tells about the last
        // row of the selection, whether or not that row entered the key.
        for (selecao.first(); !selecao.eof(); selecao.next()) {
            ultimaDevolucao = campoAcomp(selecao, "origem") == QLatin1String("DE");
            if (campoAcomp(selecao, "situacao") == QLatin1String("A") && (!porParametro || !ultimaDevolucao || devolucao))
                core::insereClausulaIn(kChaveNFeBoletosAcomp, numeroAcomp(selecao, "id_nota_fiscal"));
        }
        // The collection kind comes from the order, or from the invoice's titles when the order
        // gives none. Kind 'CA' marks the row as duplicata 'S', and such invoices get no slip, so
        // they are not placed in key 9.
        db::Query documentos(kBaseAcompanhamentos);
        documentos.sql() << "SELECT n.codigo_empresa, n.sequencial_romaneio, n.sequencial_nota_saida,"
                         << "       CASE WHEN COALESCE(ecp.tipo, ecn.tipo) = 'CA' THEN 'S' ELSE 'N' END AS duplicata"
                         << "  FROM kavro_mat.nota_saida n"
                         << "  LEFT JOIN kavro_ven.pedido p ON p.sequencial_pedido = n.sequencial_pedido"
                         << "  LEFT JOIN kavro_fin.especie_cobranca ecp ON ecp.id_especie_cobranca = p.id_especie_cobranca"
                         << "  LEFT JOIN kavro_fin.especie_cobranca ecn ON ecn.id_especie_cobranca ="
                         << "       (SELECT MAX(t.id_especie_cobranca) FROM kavro_fin.titulo_receber t"
                         << "          JOIN kavro_fin.relacionamento_titulo_receber tn ON tn.sequencial_titulo_receber = t.sequencial_titulo_receber"
                         << "         WHERE tn.sequencial_nota_saida = n.sequencial_nota_saida)"
                         << " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 7)"
                         << " ORDER BY n.sequencial_nota_saida DESC";
        documentos.open();
        core::limpaClausulaIn(kChaveNotasBoletoAcomp);
        int comBoleto = 0;
        for (; !documentos.eof(); documentos.next())
            if (campoAcomp(documentos, "duplicata") != QLatin1String("S")) {
                core::insereClausulaIn(kChaveNotasBoletoAcomp, numeroAcomp(documentos, "sequencial_nota_saida"));
                ++comBoleto;
            }
        // The type is worked out again after key 9 was rewritten: on the romaneio tab it now
        // depends on the invoices just chosen, on the NF-e tab still on the titles of key 10. When
        // no invoice is left for slips, the form is not created.
        if (comBoleto > 0 && tipoRemessaConta() == QLatin1String("SM")) {
            // The loop above left the cursor past the end. Going back is needed to read
            // codigo_empresa below, which comes from the invoice with the highest sequence, as the
            // rows are in descending order.
            documentos.first();
            form = banking::boletos::criaImpressaoBoleto(c_.dono);
            if (!form)
                throw Error(QStringLiteral("A geração de boletos não está disponível nesta instalação."));
            // Publishes the form through the global while the unique_ptr keeps ownership. The
            // global must be cleared before this method returns, or it would point to a destroyed
            // form.
            banking::boletos::F_eDocImpressaoBoleto = form.get();
            if (c_.gerenciadorBoleto)
                form->gerenciador = c_.gerenciadorBoleto();
            form->Empresa = numeroAcomp(documentos, "codigo_empresa");
            form->SetEnviaBoletoApenasSeNaoExistir(1);
            // For a return note the operation received from the caller is replaced by viewing. The
            // choice rests on the last row of the selection and applies to the whole call.
            if (ultimaDevolucao && devolucao) {
                form->NotaDevolucao = 1;
                operacao = banking::boletos::opVisualizar;
            }
            log(QString());
            // Reads key 7, so it has to run before the keys are cleared below. When an account
            // does not pass, the generation is skipped and this method adds no line about it.
            if (verificaContasBoletoHomologadas()) {
                log(QStringLiteral("Iniciando geração e envio dos Boletos..."));
                if (form->GerenciarGeracaoBoleto(banking::boletos::TOperacaoBoleto(operacao), true, false))
                    log(QStringLiteral("Geração dos Boletos Concluída..."), Qt::darkGreen);
                else
                    log(QStringLiteral("Falha no Envio dos Boletos!"), Qt::red);
            }
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
    // The clearing has its own try because it also follows a logged failure above. An Error here
    // becomes a log line, so the global pointer is still reset afterwards.
    try {
        core::limpaClausulaIn(kChaveNFeBoletosAcomp);
        core::limpaClausulaIn(kChaveNotasBoletoAcomp);
    } catch (const Error& e) {
        log(e.message(), Qt::red);
    }
    // The comparison keeps a form that someone else has put in the global meanwhile. When no form
    // was created both sides may be null, and the assignment then changes nothing.
    if (banking::boletos::F_eDocImpressaoBoleto == form.get())
        banking::boletos::F_eDocImpressaoBoleto = nullptr;
}

// Takes the notes of key 7 and stops at the first account that core::verificaHomologacaoBoleto
// refuses. With no titles at all the answer is true, so an empty list does not block the
// generation.
bool AcompanhamentosEdocNativo::verificaContasBoletoHomologadas()
{
    db::Query contas(kBaseAcompanhamentos);
    // The account is the correspondent of the title's account, then the title's own, then the
    // bank's: a title on account 5 whose correspondent is 8 is checked as 8. Grouping by
    // collection kind and account checks a pair once however many titles share it.
    contas.sql() << "SELECT x.id_especie_cobranca, x.sequencial_conta_corrente, MAX(x.supplier_codigo_autorizacao) supplier_codigo_autorizacao,"
                 << "       MAX(cc.numero_conta) numero_conta, MAX(cc.digito_conta) digito"
                 << "  FROM (SELECT t.id_especie_cobranca, t.supplier_codigo_autorizacao,"
                 << "               COALESCE(ccc.seq_conta_correspondente, t.sequencial_conta_corrente, b.sequencial_conta_corrente) sequencial_conta_corrente"
                 << "          FROM kavro_fin.titulo_receber t"
                 << "          JOIN kavro_fin.relacionamento_titulo_receber tn ON tn.sequencial_titulo_receber = t.sequencial_titulo_receber"
                 << "          JOIN kavro_mat.nota_saida ns ON ns.sequencial_nota_saida = tn.sequencial_nota_saida"
                 << "          LEFT JOIN kavro_fin.banco b ON b.codigo_banco = t.codigo_banco"
                 << "          LEFT JOIN kavro_fin.conta_corrente ccc ON ccc.sequencial_conta_corrente = t.sequencial_conta_corrente"
                 << "         WHERE ns.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 7)) x"
                 << "  LEFT JOIN kavro_fin.conta_corrente cc ON cc.sequencial_conta_corrente = x.sequencial_conta_corrente"
                 << " GROUP BY x.id_especie_cobranca, x.sequencial_conta_corrente";
    contas.open();
    for (; !contas.eof(); contas.next()) {
        // Groups that carry a supplier authorisation code are left out of the account check, so
        // they cannot make the method return false.
        if (!campoAcomp(contas, "supplier_codigo_autorizacao").isEmpty())
            continue;
        const QString conta = campoAcomp(contas, "numero_conta") + QLatin1Char('-') + campoAcomp(contas, "digito");
        if (!core::verificaHomologacaoBoleto(conta, true, numeroAcomp(contas, "sequencial_conta_corrente"), numeroAcomp(contas, "id_especie_cobranca")))
            return false;
    }
    return true;
}

// A company without a row, a NULL and a value other than 1 all count as off, so return notes get
// slips by this rule just when the parameter is exactly 1.
bool AcompanhamentosEdocNativo::geraBoletoDevolucao(double codigo_empresa)
{
    db::Query q(kBaseAcompanhamentos);
    q.sql() << "SELECT COALESCE(DEVOLUCAO_ENTRADA_BOLETO, 0) FROM KAVRO_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigo_empresa);
    q.open();
    return !q.eof() && q.field(0).asInteger() == 1;
}

// Each title has a transaction of its own, so a failure loses that title's number and not those
// already generated. The failure is logged and answered with false; the caller's loop disregards
// the answer and goes on to the next title.
bool AcompanhamentosEdocNativo::gerarNossoNumero(double sequencialTitulo)
{
    try {
        db::Transaction unidade(db::Database::named(kBaseAcompanhamentos));
        db::Query bloco(kBaseAcompanhamentos);
        bloco.sql() << "BEGIN" << "  kavro_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber);" << "END;";
        bloco.paramByName("p_sequencial_titulo_receber").setAsFloat(sequencialTitulo);
        bloco.execSql();
        unidade.commit();
        return true;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(QStringLiteral("Não foi possível gerar o nosso número do título ") + textoValorEstacao(sequencialTitulo) + QStringLiteral(": ")
                + textoUsuarioAcomp(e),
            Qt::red);
        return false;
    }
}

// Follows the slips from their bank numbers to the print: missing numbers are generated, the
// titles are registered, the service gets time to process them, and the result is fetched and
// shown. The keys from preparaChavesTitulos must be loaded on entry, and they are cleared at the
// end because several queries along the way read them.
void AcompanhamentosEdocNativo::processarPlugBoleto()
{
    try {
        std::unique_ptr<db::Query> titulos = parametrosPlugBoleto();
        titulos->open();
        if (!titulos->eof()) {
            // The first title tells whether numbers are needed: an empty value or a lone "."
            // counts as none. If so, the routine is called for each title of the query, the first
            // included; if the first has a number, the step is skipped.
            const QString nn = titulos->fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString().trimmed();
            if (nn.isEmpty() || nn == QLatin1String(".")) {
                for (; !titulos->eof(); titulos->next())
                    gerarNossoNumero(titulos->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat());
                // The rows already fetched still hold the old numbers, so the query is built and
                // opened again to hand the new ones to the registration. This also brings the
                // cursor back to the first row.
                titulos = parametrosPlugBoleto();
                titulos->open();
            }
        }
        const bool servico = c_.diferencas.plugBoletoAbreBoletoGerado;
        // the service is given time to process unless the registration ran and wrote nothing on the log
        bool semNovidade = false;
        if (!titulos->eof()) {
            log(servico ? QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...")
                        : QStringLiteral("Integração PlugBoleto. Incluindo boletos, Aguarde..."));
            // The account's text is used when its flag is 1, and the bank's otherwise. Because of
            // the LEFT JOIN a missing account gives NULL for the flag and so falls to the bank's
            // text. The bank and account of the first title serve for the whole batch.
            db::Query observacoes(kBaseAcompanhamentos);
            observacoes.sql() << "SELECT CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN C.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END OBSERVACAO_BOLETO"
                              << "  FROM KAVRO_FIN.BANCO B"
                              << "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE"
                              << " WHERE B.CODIGO_BANCO = :BANCO";
            observacoes.paramByName("BANCO").setValue(titulos->fieldByName(QStringLiteral("CODIGO_BANCO")).value());
            observacoes.paramByName("SEQUENCIAL_CONTA_CORRENTE").setValue(titulos->fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).value());
            observacoes.open();
            const int linhas = banking::boletos::rotinasPlugBoleto().incluirBoletosPlugBoleto(*titulos, observacoes, c_.progresso);
            // The count means something just when there is a progress callback to write to. With a
            // callback and 0 lines the long pause below is skipped; with 2 lines, or with no
            // callback, it is kept.
            semNovidade = c_.progresso && linhas == 0;
            workstationPause(150);
        }
        // The service's behaviour goes on without this pause. processEvents lets the window paint
        // the line just logged before the pause begins.
        if (!servico && !semNovidade) {
            log(QStringLiteral("Integração PlugBoleto. Processando boletos..."));
            QCoreApplication::processEvents();
            workstationPause(3500);
        }
        // Also called when no title was found; it then returns by itself once its own list is
        // empty. An error thrown there is caught below and logged in red.
        imprimirBoletosPlugBoleto();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
    // Runs after success and after a logged error, but not before the print is done, since
    // imprimirBoletosPlugBoleto reads keys 9 or 10 and fills key 12. Clearing keeps these ids out
    // of the next batch.
    for (int chave : {kChaveNotasBoletoAcomp, kChaveTitulosAcomp, kChaveTitulosPdfAcomp, kChaveRomaneiosAcomp})
        core::limpaClausulaIn(chave);
}

// Fetches and shows the slips already registered for the titles in the keys. It raises its errors
// and clears nothing, leaving both to processarPlugBoleto. The parameter 0 differs from
// gerarEnviarBoletos, which passes 1 to the same setter.
void AcompanhamentosEdocNativo::imprimirBoletosPlugBoleto()
{
    std::unique_ptr<banking::boletos::IF_eDocImpressaoBoleto> form = banking::boletos::criaImpressaoBoleto(c_.dono);
    if (!form)
        throw Error(QStringLiteral("A impressão de boletos não está disponível nesta instalação."));
    if (c_.gerenciadorBoleto)
        form->gerenciador = c_.gerenciadorBoleto();
    form->Empresa = c_.empresa ? c_.empresa() : 0;
    form->SetEnviaBoletoApenasSeNaoExistir(0);
    std::unique_ptr<db::Query> titulos = parametrosPlugBoleto();
    titulos->open();
    // The titles go through key 12 to a second query that reads TITULO_RECEBER itself. A title
    // tied to two invoices appears twice in parametrosPlugBoleto, but comes once from this one, so
    // its slip is not consulted or printed twice.
    core::limpaClausulaIn(kChaveTitulosPdfAcomp);
    for (; !titulos->eof(); titulos->next())
        core::insereClausulaIn(kChaveTitulosPdfAcomp, titulos->fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat());
    db::Query solicita(kBaseAcompanhamentos);
    solicita.sql() << "SELECT T.SEQUENCIAL_TITULO_RECEBER, T.VALOR, T.ID_INTEGRACAO_PLUGBOLETO, E.CGC CNPJ, '0' conta_homologada"
                   << "  FROM KAVRO_FIN.TITULO_RECEBER T JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
                   << " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 12)"
                   << " ORDER BY T.SEQUENCIAL_TITULO_RECEBER";
    solicita.open();
    if (solicita.eof())
        return;
    if (c_.diferencas.plugBoletoAbreBoletoGerado) {
        // no log of its own: the consult reports through its boxes; then the first title's slip is shown
        banking::boletos::rotinasPlugBoleto().consultarBoletosPlugBoleto(solicita, QStringLiteral("GESTAO_VENDAS"), QStringLiteral("E-DOC"), QString(),
                                                                         ui::Progress{});
        // The consultation received this query and may have moved its cursor, so it is put back on
        // the first title before field 0 is read.
        solicita.first();
        form->ImprimeBoletoGerado(solicita.field(0).asFloat(), true);
        return;
    }
    banking::boletos::rotinasPlugBoleto().consultarBoletosPlugBoleto(solicita, QStringLiteral("GESTAO_VENDAS"), QStringLiteral("E-DOC"), QString(),
                                                                     c_.progresso);
    QStringList boletos;
    // Starts again from the first row because the consultation has used the same query. A title
    // with an empty path has no slip to show and is passed over; the others go to the form in a
    // single call, which is not made when the list is empty.
    for (solicita.first(); !solicita.eof(); solicita.next()) {
        const QString caminho = form->carregarBoleto(solicita.field(0).asFloat()).trimmed();
        if (!caminho.isEmpty())
            boletos << caminho;
    }
    if (!boletos.isEmpty())
        form->ImprimeBoletosGerados(boletos);
}

// --- The carrier's e-mail

void AcompanhamentosEdocNativo::EnviarEmailTransportadora(db::Query& selecao)
{
    // Sends each load list's carrier a message with the data of its invoices. Authorised notes of
    // the selection go to key 15, the load lists that hold them are read, and for each list a text
    // is filled in and one notification per address is recorded. A failure at one address does not
    // stop the others; one outside that step ends the sending with a red line.
    try {
        core::limpaClausulaIn(kChaveTransportadoraAcomp);
        for (selecao.first(); !selecao.eof(); selecao.next())
            if (campoAcomp(selecao, "situacao") == QLatin1String("A"))
                core::insereClausulaIn(kChaveTransportadoraAcomp, numeroAcomp(selecao, "id_nota_fiscal"));
        db::Query transp(kBaseAcompanhamentos);
        // The selected notes choose the load lists, but the rows are the notes of those whole
        // lists. One selected note in a list of six therefore brings six into the message. The
        // order by load list is required by the loop below, which detects the change of list from
        // row to row.
        transp.sql() << "SELECT r.sequencial_romaneio, t.sequencial_transportadora, t.id_auto_texto, t.e_mail, ns.sequencial_pedido, ns.nota_saida,"
                     << "       ns.data_emissao, n.chave_acesso, ns.peso_bruto, ns.valor_total, r.placa_veiculo, t.razao_social"
                     << "  FROM kavro_ven.romaneio r"
                     << "  JOIN kavro_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora"
                     << "  JOIN kavro_mat.nota_saida ns ON ns.sequencial_romaneio = r.sequencial_romaneio"
                     << "  JOIN kavro_nfe.nota_fiscal n ON n.id_nota_fiscal = ns.id_nota_fiscal"
                     << " WHERE t.enviar_email_transportadora = 1"
                     << "   AND r.sequencial_romaneio IN (SELECT ns2.sequencial_romaneio FROM kavro_mat.nota_saida ns2"
                     << "         WHERE ns2.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 15))"
                     << " ORDER BY r.sequencial_romaneio DESC, ns.nota_saida";
        transp.open();
        if (transp.eof())
            return;
        log(QStringLiteral("Enviando e-mail para Transportadora ..."));
        // The row chosen here gives the company and the notification key for the whole run,
        // including load lists that the row does not belong to. They are read now because the
        // attachment step moves this cursor later on.
        if (c_.diferencas.transportadoraUltimoDocumento)
            selecao.last();
        else
            selecao.first();
        const double empresa = numeroAcomp(selecao, "codigo_empresa");
        const QString chaveNotificacao = textoValorEstacao(numeroAcomp(selecao, "id_nota_fiscal"));
        const QString CrLf = QStringLiteral("\r\n");
        while (!transp.eof()) {
            const double romaneio = numeroAcomp(transp, "sequencial_romaneio");
            const double transportadora = numeroAcomp(transp, "sequencial_transportadora");
            db::Query autoTexto(kBaseAcompanhamentos);
            autoTexto.sql() << "SELECT * FROM KAVRO.AUTO_TEXTO WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO";
            autoTexto.paramByName("ID_AUTO_TEXTO").setValue(transp.fieldByName(QStringLiteral("id_auto_texto")).value());
            autoTexto.open();
            db::Query enderecos(kBaseAcompanhamentos);
            // The two forms differ in which addresses are taken and where the sender comes from:
            // addresses of any kind with repeats removed and the sender from the company's row, or
            // just those of kind 'FA' and the sender from the parameters. Both return the same
            // column names, so the code below does not depend on the choice.
            if (c_.diferencas.transportadoraTodosEnderecos)
                enderecos.sql() << "SELECT DISTINCT ee.email AS destino, e.mail_faturamento_saida AS remetente, e.razao_social"
                                << "  FROM kavro_ven.transportadora t"
                                << "  JOIN kavro_ven.entidade_email ee ON ee.id_entidade = t.id_entidade"
                                << "  JOIN kavro_fis.empresa e ON e.codigo_empresa = :codigo_empresa"
                                << " WHERE t.sequencial_transportadora = :sequencial_transportadora"
                                << " ORDER BY destino";
            else
                enderecos.sql() << "SELECT ee.email AS destino, pv.mail_faturamento_saida AS remetente, e.razao_social"
                                << "  FROM kavro_ven.transportadora t"
                                << "  JOIN kavro_ven.entidade_email ee ON ee.id_entidade = t.id_entidade AND ee.tipo_mail = 'FA'"
                                << "  JOIN kavro_fis.empresa e ON e.codigo_empresa = :codigo_empresa"
                                << "  LEFT JOIN kavro_ven.parametros pv ON pv.codigo_empresa = e.codigo_empresa"
                                << " WHERE t.sequencial_transportadora = :sequencial_transportadora"
                                << " ORDER BY ee.email";
            enderecos.paramByName("codigo_empresa").setAsFloat(empresa);
            enderecos.paramByName("sequencial_transportadora").setAsFloat(transportadora);
            enderecos.open();

            QString lista;
            QStringList chaves;
            const QString placa = campoAcomp(transp, "placa_veiculo");
            const QString razaoTransportadora = campoAcomp(transp, "razao_social");
            int linhas = 0;
            // A message takes at most ten invoices, and the outer loop picks up the rest of the
            // list: 23 invoices give messages of 10, 10 and 3, the first two ending in
            // "CONTINUE...". With exactly ten, the next row belongs to another list or does not
            // exist, so the mark is not added.
            while (!transp.eof() && numeroAcomp(transp, "sequencial_romaneio") == romaneio && linhas < 10) {
                lista += QStringLiteral("     Pedido: ") + textoValorEstacao(numeroAcomp(transp, "sequencial_pedido")) + CrLf
                         + QStringLiteral("     Nota: ") + campoAcomp(transp, "nota_saida") + CrLf + QStringLiteral("     Data: ")
                         + transp.fieldByName(QStringLiteral("data_emissao")).asDate().toString(QStringLiteral("dd/MM/yyyy")) + CrLf
                         + QStringLiteral("     Chave de Acesso: ") + campoAcomp(transp, "chave_acesso") + CrLf + QStringLiteral("     Peso Bruto: ")
                         + textoValorEstacao(numeroAcomp(transp, "peso_bruto")) + QStringLiteral(" Kg ") + CrLf
                         + QStringLiteral("     Valor Total: R$ ") + textoValorEstacao(numeroAcomp(transp, "valor_total")) + CrLf + CrLf;
                chaves << campoAcomp(transp, "chave_acesso");
                ++linhas;
                transp.next();
            }
            if (linhas == 10 && !transp.eof() && numeroAcomp(transp, "sequencial_romaneio") == romaneio)
                lista += QStringLiteral("CONTINUE...");

            const QString seqTransp = textoValorEstacao(transportadora);
            // Both tests stand after the inner loop on purpose. That loop is what advances the
            // cursor, so a continue placed before it would meet the same row again without end.
            if (autoTexto.eof()) {
                log(QStringLiteral("Texto de E-mail da Transportadora (") + seqTransp + QStringLiteral(") não configurado!"));
                continue;
            }
            if (enderecos.eof()) {
                log(QStringLiteral("Nenhum e-mail da Transportadora (") + seqTransp + QStringLiteral(") configurado!"));
                continue;
            }
            bool algum = false;
            for (; !enderecos.eof(); enderecos.next()) {
                // The tags are replaced one after the other, so a value put in early is searched
                // again for the later tags. The invoice list goes last, and its contents are
                // therefore not searched. The same steps serve the subject and the body.
                auto textos = [&](QString t) {
                    t = substituiTagAcomp(t, QStringLiteral("<placa_veiculo>"), placa);
                    t = substituiTagAcomp(t, QStringLiteral("<sequencial_romaneio>"), textoValorEstacao(romaneio));
                    t = substituiTagAcomp(t, QStringLiteral("<razao_social_empresa>"), campoAcomp(enderecos, "razao_social"));
                    t = substituiTagAcomp(t, QStringLiteral("<razao_social_transportadora>"), razaoTransportadora);
                    return substituiTagAcomp(t, QStringLiteral("<lista_dados_notas>"), lista);
                };
                try {
                    integrations::LinhaNotificacao linha;
                    linha.idProcesso = autoTexto.fieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).asFloat();
                    linha.remetente = campoAcomp(enderecos, "remetente");
                    linha.destinatario = campoAcomp(enderecos, "destino");
                    linha.assunto = textos(autoTexto.fieldByName(QStringLiteral("ASSUNTO")).asString());
                    linha.mensagem = textos(autoTexto.fieldByName(QStringLiteral("MENSAGEM")).asString());
                    linha.tabela = QStringLiteral("KAVRO_NFE.NOTA_FISCAL");
                    linha.chave = chaveNotificacao;
                    linha.codigoEmpresa = empresa;
                    linha.dataSemHora = true;
                    // Attaches the files of the invoices listed in this message. locate moves the
                    // selection's cursor to the note so that its XML can be read; an invoice of
                    // the load list that is not in the selection appears in the text but gets no
                    // files. An empty access key is skipped too.
                    for (const QString& chave : c_.diferencas.transportadoraSemAnexos ? QStringList() : chaves) {
                        if (chave.isEmpty() || !selecao.locate(QStringLiteral("chave_acesso"), chave))
                            continue;
                        // The folder is joined to the name without a separator, so c_.pasta must
                        // already end in one. Files of the same name are overwritten, and this is
                        // done again for each address.
                        const QString xml = c_.pasta + chave + QStringLiteral(".xml");
                        const QString pdf = c_.pasta + chave + QStringLiteral(".pdf");
                        QFile arquivo(xml);
                        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
                            throw Error(arquivo.errorString());
                        const QByteArray bytes = campoAcomp(selecao, "arquivo_nfe").toUtf8();
                        // A short write would leave a cut XML to be attached, so the count is
                        // compared with the size and a difference raises the error for this
                        // address.
                        if (arquivo.write(bytes) != bytes.size())
                            throw Error(arquivo.errorString());
                        // Closed explicitly so that buffered bytes reach the disk before the file
                        // is listed as an attachment. The export below takes the XML text from the
                        // field and not from this file.
                        arquivo.close();
                        if (!c_.spdNFe)
                            throw Error(QStringLiteral("O componente da NF-e não está disponível."));
                        c_.spdNFe->ExportarDanfe(QStringLiteral("1"), campoAcomp(selecao, "arquivo_nfe"), c_.caminhoRtm ? c_.caminhoRtm() : QString(), 1,
                                                 pdf, false);
                        linha.anexos.push_back({chave + QStringLiteral(".xml"), xml});
                        linha.anexos.push_back({chave + QStringLiteral(".pdf"), pdf});
                    }
                    integrations::criaNotificacao()->gravaNotificacao(linha);
                    // Set after the notification was recorded, so the line for the load list is
                    // written when at least one address went through, even if others failed.
                    algum = true;
                } catch (const Abort&) {
                    throw;
                } catch (const std::exception&) {
                    log(QStringLiteral("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário"));
                }
            }
            if (algum)
                log(QStringLiteral("E-mail do Romaneio (") + textoValorEstacao(romaneio) + QStringLiteral(") enviado para Transportadora (") + seqTransp
                    + QStringLiteral(")."));
        }
        log(QStringLiteral("Envio de email para Transportadora finalizado."));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        log(exceptionMessage(e), Qt::red);
    }
}

void AcompanhamentosEdocNativo::enviarArquivoExpedicaoClientes(db::Query& selecao) { expedicao_.enviarArquivoExpedicaoClientes(selecao); }

// --- The webhook reclassification

bool AcompanhamentosEdocNativo::romaneioPossuiItensLote(double romaneio)
{
    // Counts the order items of the load list that have lots. The inner joins also demand the
    // chain from the entry account to the product, material and item type; an item that breaks it
    // is not counted.
    db::Query q(kBaseAcompanhamentos);
    q.sql() << "SELECT COUNT(1) FROM kavro_ven.pedido p"
            << "  JOIN kavro_ven.item_pedido ip ON ip.sequencial_pedido = p.sequencial_pedido"
            << "  JOIN kavro_ven.conta_corrente_produto ccp ON ccp.id_conta_corrente_produto = ip.seq_conta_corrente_entrada"
            << "  JOIN kavro_ven.produto pr ON pr.sequencial_produto = ccp.sequencial_produto"
            << "  JOIN kavro_mat.material m ON m.codigo_material = pr.codigo_material"
            << "  JOIN kavro_fis.tipo_item_efd te ON te.id_tipo_item_efd = m.id_tipo_item_efd"
            << " WHERE p.sequencial_romaneio = :romaneio"
            << "   AND EXISTS (SELECT 1 FROM kavro_ven.item_pedido_lote l WHERE l.sequencial_item_pedido = ip.sequencial_item_pedido)";
    q.paramByName("romaneio").setAsFloat(romaneio);
    q.open();
    return !q.eof() && q.field(0).asFloat() > 0;
}

void AcompanhamentosEdocNativo::enviarReclassificacaoWebhook(const QString& id, const QString& operacao)
{
    bool ok = false;
    // Text that is not a number becomes 0, so "abc" is looked up as load list 0 while " 4512 " is
    // looked up as 4512. The client below still receives the id as it came.
    const double romaneio = id.trimmed().toDouble(&ok);
    // The database is asked first; the setting of the integration is read only for a load list
    // with lots. If either fails, the method returns silently, since there is nothing to notify.
    if (!romaneioPossuiItensLote(ok ? romaneio : 0) || !core::integracaoApiAtiva(QStringLiteral("QuorvaneWebhooks"), QStringLiteral("Reclassificacao")))
        return;
    try {
        std::unique_ptr<integrations::IReclassificacao> cliente = integrations::criaReclassificacao();
        const QString r = cliente->Post_Reclassificacao(id, operacao, QStringLiteral("FAT"), QStringLiteral("N"));
        // An answer other than "OK" is thrown as the message and joins the errors of the call
        // itself. Unlike most steps here, the failure is not logged but raised again with a
        // prefix, so the caller must handle it.
        if (r != QLatin1String("OK"))
            throw Error(r);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(QStringLiteral("Erro ao comunicar com o WebHooks ") + QLatin1Char('\r') + exceptionMessage(e));
    }
}

// --- Trip monitoring and traceability

namespace {

// Q_RomaneioEnvioXMLMonitoramento: the romaneios (masters of a transshipment) of the NF-e of key 1.
std::unique_ptr<db::Query> romaneiosMonitoramentoAcomp()
{
    // Returns the query already open. A transshipped list is replaced by its master, and the IN
    // makes a master shared by several lists appear once. A NULL monitoring status is read as 'P',
    // so a list not yet sent qualifies for sending. Key 1 must be loaded before the call.
    auto q = std::make_unique<db::Query>(kBaseAcompanhamentos);
    q->sql() << "SELECT r.sequencial_romaneio, COALESCE(t.utiliza_sistema_monitoramento, 0) utiliza_sistema_monitoramento,"
             << "       (SELECT COUNT(1) FROM kavro_mat.nota_saida x WHERE x.sequencial_romaneio = r.sequencial_romaneio"
             << "           AND (x.situacao = 'G' OR x.situacao IS NULL)) possui_nota_pendentes,"
             << "       (SELECT COUNT(1) FROM kavro_mat.nota_saida x WHERE x.sequencial_romaneio = r.sequencial_romaneio"
             << "           AND x.situacao = 'I') possui_nota_aprovadas,"
             << "       COALESCE(r.status_monitoramento, 'P') status_monitoramento, r.protocolo_envio_moni"
             << "  FROM kavro_ven.romaneio r"
             << "  LEFT JOIN kavro_ven.transportadora t ON t.sequencial_transportadora = r.sequencial_transportadora"
             << " WHERE r.sequencial_romaneio IN ("
             << "       SELECT CASE WHEN r2.transbordo_carga = 1 THEN r2.sequencial_romaneio_mestre ELSE r2.sequencial_romaneio END"
             << "         FROM kavro_mat.nota_saida ns JOIN kavro_ven.romaneio r2 ON r2.sequencial_romaneio = ns.sequencial_romaneio"
             << "        WHERE ns.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1))"
             << " ORDER BY r.sequencial_romaneio";
    q->open();
    return q;
}

} // namespace

namespace {

// The romaneios of the query that `qualifica` admits, each through `passo` (code and message back);
// a code up to 0 is a red "Erro: " line, an error of one romaneio its red line, and the next follows.
void viagensMonitoramentoAcomp(const ui::Progress& log, const std::function<bool(db::Query&)>& qualifica,
                               const QStringList& inicio, const std::function<QString(db::Query&, int&)>& passo,
                               const std::function<void(const QString&)>& aceito)
{
    // Holds the loop that sending and cancelling share; the callbacks are run before it returns,
    // so they may capture the caller's locals by reference. A list is passed over without a log
    // line when its carrier does not use monitoring, when it has pending notes, or when qualifica
    // refuses it.
    std::unique_ptr<db::Query> q = romaneiosMonitoramentoAcomp();
    for (; !q->eof(); q->next()) {
        if (numeroAcomp(*q, "utiliza_sistema_monitoramento") != 1 || numeroAcomp(*q, "possui_nota_pendentes") > 0 || !qualifica(*q))
            continue;
        const QString romaneio = textoValorEstacao(numeroAcomp(*q, "sequencial_romaneio"));
        try {
            // arg is applied just to lines that contain the marker, because calling it on a text
            // without one makes Qt print a warning. The first line given by the callers is blank
            // and parts one load list from the next in the log.
            for (const QString& linha : inicio)
                log(linha.contains(QLatin1String("%1")) ? linha.arg(romaneio) : linha, Qt::black);
            // Starts at 0, which counts as failure, so a step that does not set the code is
            // reported as an error and not as accepted.
            int codigo = 0;
            const QString mensagem = passo(*q, codigo);
            if (codigo <= 0)
                log(QStringLiteral("Erro: ") + mensagem, Qt::red);
            else
                aceito(mensagem);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            log(QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ") + romaneio + QStringLiteral(". Erro: ") + exceptionMessage(e),
                Qt::red);
        }
    }
}

} // namespace

// Sends lists with status 'P', one by one, through a single client. The shared loop has already
// dropped those with pending notes, so a trip leaves when no note of the list is in 'G' or without
// a situation.
void AcompanhamentosEdocNativo::enviarViagemMonitoramentoRomaneios()
{
    std::unique_ptr<integrations::IIntegracaoMonitoramento> envio = integrations::criaIntegracaoMonitoramento();
    const double empresa = c_.empresa ? c_.empresa() : 0;
    viagensMonitoramentoAcomp(
        c_.log, [](db::Query& q) { return campoAcomp(q, "status_monitoramento") == QLatin1String("P"); },
        {QStringLiteral(" "), QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: %1")},
        [&](db::Query& q, int& codigo) {
            QString envioXml, retornoXml, mensagem;
            envio->enviarViagemMonitoramento(envioXml, retornoXml, codigo, empresa, numeroAcomp(q, "sequencial_romaneio"), true, mensagem);
            return mensagem;
        },
        [this](const QString& mensagem) {
            log(QStringLiteral("Envio do XML Concluído!"), Qt::darkGreen);
            log(mensagem, Qt::darkGreen);
        });
}

void AcompanhamentosEdocNativo::cancelarViagemMonitoramentoRomaneios()
{
    std::unique_ptr<integrations::IIntegracaoMonitoramento> envio = integrations::criaIntegracaoMonitoramento();
    const double empresa = c_.empresa ? c_.empresa() : 0;
    viagensMonitoramentoAcomp(
        c_.log,
        [](db::Query& q) {
            // Cancelling needs a status of 'A' or 'M' and no note of the list in 'I'. As the
            // shared loop also refuses pending notes, a list with a single note in 'I', 'G' or
            // NULL is left as it is.
            const QString status = campoAcomp(q, "status_monitoramento");
            return (status == QLatin1String("A") || status == QLatin1String("M")) && numeroAcomp(q, "possui_nota_aprovadas") == 0;
        },
        {QString(), QStringLiteral("Iniciando o cancelamento da Integração da Viagem...")},
        [&](db::Query& q, int& codigo) {
            QString retornoXml, mensagem;
            // The protocol is read through numeroAcomp, so a NULL is passed as 0, and a value with
            // decimals loses them in the conversion to int.
            envio->cancelarViagemMonitoramento(int(numeroAcomp(q, "protocolo_envio_moni")), textoValorEstacao(numeroAcomp(q, "sequencial_romaneio")),
                                               QString(), empresa, retornoXml, codigo, true, mensagem);
            return mensagem;
        },
        [this](const QString& mensagem) {
            log(QStringLiteral("Integração Viagem Cancelada! ") + mensagem, Qt::darkGreen);
            log(mensagem, Qt::darkGreen);
        });
}

namespace {

// Q_RomaneioEnvioMonitoramentoViagem: the load lists of key 14 (the master of a transshipped one) of
// the companies that monitor their trips with layout 'T' or 'A'.
std::unique_ptr<db::Query> romaneiosIntegracaoAcomp()
{
    // DISTINCT joins the lists that lead to the same master: 51 and 52, both transshipped from 50,
    // give a single row for 50, so the trip is sent once. Company parameters are taken from the
    // list in key 14, while status and pending notes come from the list actually sent. Key 14 must
    // be loaded beforehand.
    auto q = std::make_unique<db::Query>(kBaseAcompanhamentos);
    q->sql() << "SELECT DISTINCT p.utiliza_monitoramento_viagem, x.sequencial_romaneio,"
             << "       (SELECT COUNT(1) FROM kavro_mat.nota_saida ns WHERE ns.sequencial_romaneio = x.sequencial_romaneio"
             << "           AND COALESCE(ns.situacao, 'G') = 'G') possui_nota_pendentes,"
             << "       COALESCE(x.status_monitoramento, 'P') status_monitoramento"
             << "  FROM kavro_ven.romaneio r"
             << "  JOIN kavro_ven.parametros p ON p.codigo_empresa = r.codigo_empresa"
             << "  JOIN kavro_ven.romaneio x ON x.sequencial_romaneio ="
             << "       CASE WHEN r.transbordo_carga = 1 THEN r.sequencial_romaneio_mestre ELSE r.sequencial_romaneio END"
             << " WHERE r.sequencial_romaneio IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 14)"
             << "   AND p.utiliza_monitoramento_viagem = 1 AND p.layout_integracao IN ('T', 'A')"
             << " ORDER BY x.sequencial_romaneio";
    q->open();
    return q;
}

} // namespace

// Sends each qualifying load list through a monitoring form created for it and released at the end
// of its turn. When the query brings no list the method leaves no trace in the log; a failure of
// one list is written in red and the next is tried.
void AcompanhamentosEdocNativo::integrarMonitoramentoViagens()
{
    std::unique_ptr<db::Query> q = romaneiosIntegracaoAcomp();
    if (q->isEmpty())
        return;
    log(QStringLiteral("Iniciando Integração"));
    for (; !q->eof(); q->next()) {
        const QString status = campoAcomp(*q, "status_monitoramento");
        // Status 'P' and '0' both count as not yet sent, and NULL was already turned into 'P' by
        // the query. Lists with pending notes are skipped here until a later run finds them
        // settled.
        if (numeroAcomp(*q, "utiliza_monitoramento_viagem") != 1 || numeroAcomp(*q, "possui_nota_pendentes") > 0
            || (status != QLatin1String("P") && status != QLatin1String("0")))
            continue;
        const double romaneio = numeroAcomp(*q, "sequencial_romaneio");
        try {
            log(QString());
            std::unique_ptr<integrations::IF_IntegracaoMonitoramentoViagens> form = integrations::criaMonitoramentoViagens(c_.dono);
            if (!form)
                throw Error(QStringLiteral("A integração de monitoramento de viagens não está disponível nesta instalação: nada foi enviado."));
            // the global names the form only while it lives
            const db::ScopeExit solta{[&form] {
                // Locals are destroyed in reverse order, so this guard, declared after the form,
                // runs before the form is freed, on a normal exit and on an exception alike. The
                // comparison leaves alone a global that names another form.
                if (integrations::F_IntegracaoMonitoramentoViagens == form.get())
                    integrations::F_IntegracaoMonitoramentoViagens = nullptr;
            }};
            if (c_.diferencas.monitoramentoNoLog)
                form->progresso = c_.log;
            // The form is driven without user action: company and load list are set first, then
            // its show handler and its send handler are called directly, with no sender. The
            // result is read from the form's own fields afterwards, while it is still alive.
            form->vCodigoEmpresa = int(c_.empresa ? c_.empresa() : 0);
            form->vSequencialRomaneio = romaneio;
            form->FormShow(nullptr);
            form->btn_EnviaClick(nullptr);
            if (form->vViagemFaturada) {
                log(QStringLiteral("Envio da Integração Concluída!"), Qt::darkGreen);
                log(form->textoRetorno(), Qt::darkGreen);
            } else {
                log(QStringLiteral("Erro: ") + form->textoRetorno(), Qt::red);
            }
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            log(QStringLiteral("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: ") + textoValorEstacao(romaneio)
                    + QStringLiteral(". Erro: ") + exceptionMessage(e),
                Qt::red);
        }
    }
}

// Sends each load list once, however many of its notes are in key 1: DISTINCT folds them together.
// A list qualifies through at least one note in 'I' whose client has the traceability flag on.
void AcompanhamentosEdocNativo::enviarRomaneiosSafeTrace()
{
    db::Query q(kBaseAcompanhamentos);
    q.sql() << "SELECT DISTINCT ns.sequencial_romaneio"
            << "  FROM kavro_mat.nota_saida ns"
            << "  JOIN kavro_fin.cliente cli ON cli.codigo_cliente = ns.codigo_cliente"
            << " WHERE ns.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)"
            << "   AND cli.ativo_safe_trace = 1 AND ns.situacao = 'I'"
            << " ORDER BY ns.sequencial_romaneio";
    q.open();
    std::unique_ptr<integrations::IIntegracaoSafeTrace> envio = integrations::criaIntegracaoSafeTrace();
    for (; !q.eof(); q.next()) {
        const double romaneio = q.field(0).asFloat();
        try {
            log(QStringLiteral(" "));
            log(QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: ") + textoValorEstacao(romaneio));
            QString xml;
            // No result is tested, so a failure has to come as an exception; the success line
            // below is reached when the call returns. An error is logged in red by the handler and
            // the next load list follows.
            envio->enviarRomaneioSafeTrace(xml, true, c_.empresa ? c_.empresa() : 0, romaneio);
            log(QStringLiteral("Envio do XML Concluído!"), Qt::darkGreen);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            log(exceptionMessage(e), Qt::red);
        }
    }
}

} // namespace kavro::edoc
