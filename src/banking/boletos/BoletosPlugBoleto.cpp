/*
 * Registers slips with the PlugBoleto web service, asks for their state, and stores the returned
 * PDFs on the receivable titles. The caller passes an open title query whose current row supplies
 * the data: inclusion walks it in step with the JSON slips, and consultation walks it to its end.
 * The integration id on the title links the two runs, since inclusion writes it and consultation
 * skips titles without one. Each title sent or asked about fills a tLogBoleto for
 * gravarHistoricoPlugBoleto. With a log function, results go there as coloured lines; without one,
 * they surface as dialogs or an exception.
 */
#include "banking/boletos/BoletosPlugBoleto.h"

#include "banking/boletos/ConsultasFormularioBoleto.h"
#include "banking/boletos/FMXUtils.h"
#include "banking/boletos/IImpressaoBoleto.h"
#include "banking/boletos/U_PlugBoleto.h"
#include "banking/boletos/UDeDadosParaJSON.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QColor>
#include <QCoreApplication>
#include <QUrl>

namespace kavro::banking::boletos {

namespace {

const QColor kVermelhoPlugBoleto(Qt::red);
const QColor kVerdePlugBoleto(Qt::darkGreen);

// Masks the token here, so callers may pass raw text. They test first that a log function was
// given.
void linhaLogPlugBoleto(const ui::Progress& log, const QString& texto, const QColor& cor)
{
    log(semTokenPlugBoleto(texto), cor);
}

// Trimmed, so an id made of blanks counts as no id in both runs.
QString idDoTituloPlugBoleto(db::Query& titulos)
{
    return titulos.fieldByName(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO")).asString().trimmed();
}

double sequencialPlugBoleto(db::Query& titulos)
{
    return titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).asFloat();
}

QString urlConsultaPlugBoleto(const TServicosPlugBoleto& servicos, const char* parametro, const QString& id)
{
    // The id is percent-encoded so that a character such as & or = in it cannot start another
    // parameter. The encoded form is pure ASCII, which makes the Latin-1 conversion lossless.
    return servicos.ConsultaBoleto() + QLatin1Char('?') + QLatin1String(parametro) + QLatin1Char('=')
        + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The remittance kind of the title's account; empty when the account is not found.
QString tipoRemessaContaPlugBoleto(db::Query& titulos)
{
    // A title without an account ends here, before any lookup is made.
    const QVariant conta = titulos.fieldByName(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")).value();
    if (conta.isNull())
        return {};
    return db::convert::toString(
        core::buscaCampo("KAVRO_FIN.CONTA_CORRENTE", "TIPO_REMESSA", "SEQUENCIAL_CONTA_CORRENTE", "", db::convert::toFloat(conta)));
}

// The message of any exception, with the token masked.
QString textoErroPlugBoleto(const std::exception& e)
{
    // The program's own errors carry their text as a QString; for other exceptions what() is read
    // as UTF-8.
    const auto* k = dynamic_cast<const Error*>(&e);
    return semTokenPlugBoleto(k ? k->message() : QString::fromUtf8(e.what()));
}

} // namespace

void verificarCertificadoPlugBoleto(db::Query& titulos)
{
    // A missing column means the caller's SELECT is incomplete and raises an error, whereas an
    // empty expiry date further down just skips the check.
    const db::Field* dias = titulos.findField(QStringLiteral("certificado_boleto_dias_aviso"));
    if (!dias)
        throw Error(QStringLiteral(
            "Atenção! Campo [certificado_boleto_dias_aviso] não informado no processo de Inclusão do PlugBoleto"));
    const db::Field* vencimento = titulos.findField(QStringLiteral("certificado_boleto_vencimento"));
    if (!vencimento)
        throw Error(QStringLiteral(
            "Atenção! Campo [certificado_boleto_vencimento] não informado no processo de Inclusão do PlugBoleto"));
    if (vencimento->isNull())
        return;
    const QDate expira = vencimento->asDate();
    if (!expira.isValid())
        return;
    const QDate hoje = workstationToday();
    const QString data = expira.toString(QStringLiteral("dd/MM/yyyy"));
    // The expiry day itself already counts as expired, so at least one day is left when the
    // warning below is considered.
    if (hoje >= expira)
        throw Error(QStringLiteral("O Certificado está Vencido desde ") + data
                    + QStringLiteral("! É necessário atualizá-lo na Plataforma PlugBoleto e também nos Parâmetros de Cobrança! "));
    const qint64 faltam = hoje.daysTo(expira);
    const int aviso = dias->asInteger();
    // With a notice of 10 days the warning shows at 10 days left and not at 11. Zero or a negative
    // number turns it off.
    if (aviso > 0 && faltam <= aviso)
        ui::dialogs().warning(QStringLiteral("Faltam ") + QString::number(faltam)
                              + QStringLiteral(" dias para o vencimento do Certificado! É necessário atualizá-lo na Plataforma "
                                               "PlugBoleto e também nos Parâmetros de Cobrança antes do vencimento que é ")
                              + data + QStringLiteral(" !"));
}

tplugBoleto consultarSituacaoBoletoPlugBoleto(db::Query& titulos)
{
    const auto cliente = criarClienteHttpPlugBoleto(titulos);
    TServicosPlugBoleto servicos;
    definirAmbientePlugBoleto(titulos, servicos);
    const QString id = idDoTituloPlugBoleto(titulos);
    const RespostaPlugBoleto r = cliente->Get(urlConsultaPlugBoleto(servicos, "IdIntegracao", id));
    const JsonPlugBoleto j = lerJsonPlugBoleto(r.texto);
    tplugBoleto s;
    // A reply of another shape must not pass for an unknown slip: the inclusion run answers an
    // empty id by clearing the title's link and sending the slip again.
    if (!j.is_object() || !j.contains("_dados") || !j.at("_dados").is_array())
        throw Error(QStringLiteral("Resposta do PlugBoleto fora do formato esperado: _dados não é uma lista."));
    const JsonPlugBoleto& dados = j.at("_dados");
    if (!dados.empty()) {
        // The id comes from the request and not from the reply; it is filled when the service
        // returned at least one entry, and that is how the caller tells that the slip is known.
        s.id_integracao = id;
        const JsonPlugBoleto& primeiro = dados.at(0);
        if (primeiro.is_object() && primeiro.contains("situacao") && primeiro.at("situacao").is_string())
            s.situacao = QString::fromStdString(primeiro.at("situacao").get<std::string>());
    }
    return s;
}

int incluirBoletosPlugBoleto(db::Query& titulos, db::Query& observacoes, const ui::Progress& log)
{
    if (titulos.isEmpty())
        return 0;
    titulos.first();
    // The certificate is checked once, on the first row, before anything is sent.
    verificarCertificadoPlugBoleto(titulos);
    const auto cliente = criarClienteHttpPlugBoleto(titulos);
    FontesBoletoBanco fontes(titulos.database());
    const JsonPlugBoleto boletos = slipsPlugBoleto(&titulos, mapaCamposBoleto(), observacoes, fontes);
    QStringList falhas, sucessos;
    // slipsPlugBoleto was given this same query, so the cursor is set back: the loop pairs the
    // first slip with the first row.
    titulos.first();
    TServicosPlugBoleto servicos;
    definirAmbientePlugBoleto(titulos, servicos);
    const QString url = servicos.IncluiServicoBoleto();

    // The loop counts slips and not rows, so every path that continues has to advance the query
    // exactly once, or later slips would be matched with the wrong titles.
    for (const JsonPlugBoleto& boleto : boletos) {
        const double titulo = sequencialPlugBoleto(titulos);
        const QString nossoNumero = titulos.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString();
        if (!idDoTituloPlugBoleto(titulos).isEmpty()) {
            // A slip the service still knows is passed over without a history entry or a log line.
            if (!consultarSituacaoBoletoPlugBoleto(titulos).id_integracao.isEmpty()) {
                titulos.next();
                continue;
            }
            // the service no longer knows the slip: sent again as a new one
            gravarIntegracaoTitulo(QString(), titulo, QString());
        }
        tLogBoleto entrada;
        entrada.sequencial_titulo_receber = titulo;
        // Each slip travels in an array of its own, so a refusal concerns one title. The history
        // keeps the same text that is posted.
        entrada.json_envio = TFMXUtils::ReplaceHexToString(QString::fromStdString(JsonPlugBoleto::array({boleto}).dump()));
        try {
            // The inner block absorbs status errors so that the run goes on to the next title;
            // anything else reaches the outer block, which ends the run.
            try {
                const RespostaPlugBoleto r = cliente->Post(url, entrada.json_envio);
                const QString resposta = TFMXUtils::ReplaceHexToString(r.texto);
                entrada.json_retorno = resposta;
                if (r.status != 200) {
                    // a reply of the 2xx range other than 200 registered nothing
                    falhas << QStringLiteral("Boleto com título nosso número %1 não foi incluído. Status %2: %3")
                                  .arg(nossoNumero)
                                  .arg(r.status)
                                  .arg(resposta);
                    entrada.resultado = QStringLiteral("Erro");
                    entrada.mensagem = resposta;
                } else {
                    const JsonPlugBoleto j = lerJsonPlugBoleto(resposta);
                    if (statusInclusao(j) == QLatin1String("ERRO")) {
                        QString id;
                        try {
                            // A refused slip may still carry an id. When none can be read, the
                            // exception is taken as no id and the refusal goes to the failure
                            // list.
                            id = idIntegracaoFalha(&j);
                        } catch (const std::exception&) {
                            id.clear();
                        }
                        if (!id.isEmpty())
                            gravarIntegracaoTitulo(id, titulo, tipoRemessaContaPlugBoleto(titulos));
                        else
                            falhas << QStringLiteral("Ocorreu um erro:") + errosInclusao(resposta);
                        entrada.resultado = QStringLiteral("Erro");
                        entrada.mensagem = errosInclusao(resposta);
                    } else {
                        // Written title by title rather than after the loop, so an error on a
                        // later slip does not keep this id from being written.
                        gravarIntegracaoTitulo(idIntegracaoSucesso(&j), titulo, tipoRemessaContaPlugBoleto(titulos));
                        const QString texto = QStringLiteral("Boleto com título nosso número ") + nossoNumero
                            + QStringLiteral(" foi incluído.");
                        sucessos << texto;
                        entrada.resultado = QStringLiteral("Sucesso");
                        entrada.mensagem = texto;
                    }
                }
            } catch (const ErroStatusPlugBoleto& e) {
                // Without a log, statuses 400 and 403 warn at once and stay out of the failure
                // list, so they do not cause the exception at the end. Other statuses are listed
                // in both modes.
                if (e.status() == 400) {
                    if (log)
                        falhas << QStringLiteral("Boleto com o título nosso número ") + nossoNumero + QStringLiteral(" não foi incluído. ")
                               << QStringLiteral("Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente "
                                                 "Convenio Número. Campos Obrigatórios. ");
                    else
                        ui::dialogs().warning(QStringLiteral(" Boleto ") + nossoNumero
                                              + QStringLiteral(" não Gerado, Verifique os campos Cedente Conta Número, ")
                                              + QStringLiteral("Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios."));
                } else if (e.status() == 403) {
                    if (log)
                        falhas << QStringLiteral("Boleto com título nosso número ") + nossoNumero + QStringLiteral(" não foi incluído. ")
                               << QStringLiteral("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
                    else
                        ui::dialogs().warning(QStringLiteral(" Boleto ") + nossoNumero
                                              + QStringLiteral(" não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. "));
                } else {
                    falhas << QStringLiteral("Boleto com título nosso número %1 não foi incluído. Status %2: %3")
                                  .arg(nossoNumero)
                                  .arg(e.status())
                                  .arg(e.trecho());
                }
                entrada.resultado = QStringLiteral("Erro");
                entrada.mensagem = e.trecho();
            }
        } catch (...) {
            // the run ends with the error, after the title's history entry
            gravarHistoricoPlugBoleto(entrada);
            throw;
        }
        gravarHistoricoPlugBoleto(entrada);
        // Pending window events run here, while the cursor is still on the title just finished.
        QCoreApplication::processEvents();
        titulos.next();
    }

    // With a log, the failures come first, then the successes, and the result is the number of
    // lines written.
    if (log) {
        for (const QString& f : falhas)
            linhaLogPlugBoleto(log, f, kVermelhoPlugBoleto);
        for (const QString& s : sucessos)
            linhaLogPlugBoleto(log, s, kVerdePlugBoleto);
        return int(falhas.size() + sucessos.size());
    }
    // Without a log, the collected failures are raised together once all slips were tried. This
    // text does not pass through linhaLogPlugBoleto, so the token is masked here.
    if (!falhas.isEmpty())
        throw Error(semTokenPlugBoleto(falhas.join(QLatin1Char('\n'))));
    return 0;
}

void descartarBoletoPlugBoleto(db::Query& titulos, const QString& idIntegracao)
{
    const auto cliente = criarClienteHttpPlugBoleto(titulos);
    TServicosPlugBoleto servicos;
    definirAmbientePlugBoleto(titulos, servicos);
    // The body is a JSON array holding just the id, as in ["abc"].
    const QString corpo = TFMXUtils::ReplaceHexToString(
        QString::fromStdString(JsonPlugBoleto::array({idIntegracao.toStdString()}).dump()));
    const RespostaPlugBoleto r = cliente->Post(servicos.DescartaServicoBoleto(), corpo);
    // The parsed reply is not used. If this call or the Post throws, the update below is not
    // reached and the title keeps its id.
    lerJsonPlugBoleto(r.texto);
    db::Query q;
    // Selected by id and not by title, so every title that carries this id loses it.
    q.sql() << "UPDATE KAVRO_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL"
            << " WHERE ID_INTEGRACAO_PLUGBOLETO = :ID_INTEGRACAO_PLUGBOLETO";
    q.paramByName(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO")).setAsString(idIntegracao);
    q.execSql();
}

void consultarBoletosPlugBoleto(db::Query& titulos, const QString& modulo, const QString& origem,
                                const QString& justificativa, const ui::Progress& log)
{
    if (titulos.isEmpty())
        return;
    titulos.first();
    const auto cliente = criarClienteHttpPlugBoleto(titulos);
    TServicosPlugBoleto servicos;
    definirAmbientePlugBoleto(titulos, servicos);
    for (; !titulos.eof(); titulos.next()) {
        const QString id = idDoTituloPlugBoleto(titulos);
        // Titles that were never registered are passed over without a history entry; the loop
        // header still advances the query.
        if (id.isEmpty())
            continue;
        tLogBoleto entrada;
        entrada.sequencial_titulo_receber = sequencialPlugBoleto(titulos);
        bool falha = false;
        // Each title has its own block: unlike in the inclusion run, an ordinary error is reported
        // and the next title follows.
        try {
            entrada.json_envio = urlConsultaPlugBoleto(servicos, "IdIntegracao", id);
            const RespostaPlugBoleto situacao = cliente->Get(entrada.json_envio);
            entrada.json_retorno = situacao.texto;
            const JsonPlugBoleto j = lerJsonPlugBoleto(situacao.texto);
            // A reply without this member throws, and the handler below records it as this title's
            // error.
            const JsonPlugBoleto& dados = j.at("_dados");
            // An empty list, or a state that does not allow printing, skips the PDF; the entry
            // then records the consultation alone as a success.
            if (dados.dump() != "[]"
                && situacaoPermiteImpressao(QString::fromStdString(dados.at(0).value("situacao", std::string())))) {
                const QString corpo = montarJsonImpressao(titulos, mapaCamposImpressao(), {id});
                const RespostaPlugBoleto pedido = cliente->Post(servicos.SolicitandoPDF(), corpo);
                entrada.json_retorno = pedido.texto;
                // The raw reply text is searched, so the word is found wherever it stands in the
                // JSON.
                if (pedido.texto.contains(QLatin1String("FALHA"))) {
                    // The reason is fetched before descartarBoletoPlugBoleto gives the slip up.
                    const RespostaPlugBoleto motivo = cliente->Get(urlConsultaPlugBoleto(servicos, "idIntegracao", id));
                    const JsonPlugBoleto m = lerJsonPlugBoleto(motivo.texto);
                    const JsonPlugBoleto& razao = m.at("_dados").at(0).at("motivo");
                    // A reason that is not plain text, such as a list or an object, is shown as
                    // its JSON.
                    const QString textoMotivo = razao.is_string() ? QString::fromStdString(razao.get<std::string>())
                                                                  : QString::fromStdString(razao.dump());
                    descartarBoletoPlugBoleto(titulos, id);
                    if (log)
                        linhaLogPlugBoleto(log, textoMotivo, kVermelhoPlugBoleto);
                    else
                        ui::dialogs().warning(
                            QStringLiteral("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título."));
                    // The history keeps only the short message; the detailed reason goes to the
                    // log when there is one.
                    entrada.json_retorno.clear();
                    entrada.resultado = QStringLiteral("erro");
                    entrada.mensagem = QStringLiteral("Boleto em situação de Falha");
                    // Keeps the line after this branch from replacing the result with a success.
                    falha = true;
                } else {
                    // A slip still being processed only gets this message; the protocol is read
                    // and the PDF requested all the same.
                    if (pedido.texto.contains(QLatin1String("PROCESSANDO")))
                        entrada.mensagem = QStringLiteral("Impressão em processamento");
                    const QString protocolo = protocoloRespostaPDF(pedido.texto);
                    // The PDF is requested once, after this pause, and a reply that is not a PDF
                    // ends in the error below.
                    workstationPause(100);
                    const RespostaPlugBoleto pdf = cliente->Get(servicos.ProtocoloPDF()
                                                                + QString::fromLatin1(QUrl::toPercentEncoding(protocolo)));
                    // A PDF file starts with this signature; the test keeps an error page or a
                    // JSON reply from being stored as a slip.
                    if (!pdf.bytes.startsWith("%PDF-"))
                        throw Error(QStringLiteral("O PlugBoleto não devolveu o PDF do boleto %1 (protocolo %2).").arg(id, protocolo));
                    TDadosBoleto d;
                    d.sequencialTitulo = entrada.sequencial_titulo_receber;
                    d.valorBoleto = titulos.fieldByName(QStringLiteral("VALOR")).asFloat();
                    d.nomeArquivo = nomeArquivoPlugBoleto(workstationToday(), id);
                    d.justificativa = justificativa;
                    d.arquivoBoleto = pdf.bytes;
                    // Stays true for an origin other than the two below, in which case the PDF is
                    // fetched but not stored. E-DOC replaces the title's older slips, while
                    // TITULOS_RECEBER adds to them.
                    bool gravado = true;
                    if (origem == QLatin1String("E-DOC"))
                        gravado = gravarBoletoTitulo(d, modulo, justificativa, true);
                    else if (origem == QLatin1String("TITULOS_RECEBER"))
                        gravado = gravarBoletoTitulo(d, modulo, justificativa, false);
                    // gravarBoletoTitulo has already shown its own error; raising here makes the
                    // history entry an error as well.
                    if (!gravado)
                        throw Error(QStringLiteral("O boleto %1 não foi gravado no título.").arg(id));
                }
            }
            if (!falha)
                entrada.resultado = QStringLiteral("Sucesso");
        } catch (const Abort&) {
            // Caught ahead of the general handler, so an abort leaves the whole run without a
            // message or a history entry for this title.
            throw;
        } catch (const std::exception& e) {
            entrada.resultado = QStringLiteral("Erro");
            entrada.mensagem = textoErroPlugBoleto(e);
            if (log)
                linhaLogPlugBoleto(log, entrada.mensagem, kVermelhoPlugBoleto);
            else
                ui::dialogs().error(entrada.mensagem);
        }
        gravarHistoricoPlugBoleto(entrada);
        QCoreApplication::processEvents();
    }
}

void gravarHistoricoPlugBoleto(const tLogBoleto& log)
{
    try {
        db::Query q;
        q.sql() << "BEGIN"
                << "  KAVRO_FIN.PKG_HISTORICO_PLUGBOLETO.INSERIR_LOG(:p_sequencial_titulo_receber, :p_json, :p_json_retorno,"
                << "                                                  :p_resultado, :p_mensagem);"
                << "END;";
        q.paramByName(QStringLiteral("p_sequencial_titulo_receber")).setAsFloat(log.sequencial_titulo_receber);
        // The sent text, the reply and the message may contain the token and are masked; the
        // result is one of the fixed words set by the two runs.
        q.paramByName(QStringLiteral("p_json")).setAsString(semTokenPlugBoleto(log.json_envio));
        q.paramByName(QStringLiteral("p_json_retorno")).setAsString(semTokenPlugBoleto(log.json_retorno));
        q.paramByName(QStringLiteral("p_resultado")).setAsString(log.resultado);
        q.paramByName(QStringLiteral("p_mensagem")).setAsString(semTokenPlugBoleto(log.mensagem));
        q.execSql();
    } catch (const std::exception&) {
        // the history never stops a run
    }
}

QString nomeArquivoPlugBoleto(const QDate& dia, const QString& idIntegracao)
{
    // Hyphens are used because a slash would separate folders. Two downloads of one slip on the
    // same day get the same name.
    return QStringLiteral("pb_%1_%2.pdf").arg(dia.toString(QStringLiteral("dd-MM-yyyy")), idIntegracao);
}

bool gravarBoletoTitulo(const TDadosBoleto& dados, const QString& modulo, const QString& justificativa, bool substituir)
{
    // For other modules both the justification and the origin are stored as empty texts.
    const bool comJustificativa = modulo == QLatin1String("FINANCEIRO") || modulo == QLatin1String("GESTAO_VENDAS");
    const QString origem = modulo == QLatin1String("FINANCEIRO")      ? QStringLiteral("M")
                           : modulo == QLatin1String("GESTAO_VENDAS") ? QStringLiteral("A")
                                                                      : QString();
    try {
        db::Query q;
        db::inTransaction(q.database(), [&] {
            // The key is drawn before the insert because the delete further down needs it to spare
            // the new row.
            const double id = core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_TITULO_RECEBER_BOLETO"));
            q.sql() << "INSERT INTO KAVRO_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO,"
                    << "       BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA)"
                    << " VALUES (:ID_TITULO_RECEBER_BOLETO, :SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO, :BOLETO_IMPRESSO, USER,"
                    << "       SYSDATE, :ORIGEM, :VALOR_BOLETO, :JUSTIFICATIVA)";
            q.paramByName(QStringLiteral("ID_TITULO_RECEBER_BOLETO")).setAsFloat(id);
            q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(dados.sequencialTitulo);
            q.paramByName(QStringLiteral("NOME_ARQUIVO")).setAsString(dados.nomeArquivo);
            q.paramByName(QStringLiteral("BOLETO_IMPRESSO")).setAsBlob(dados.arquivoBoleto);
            q.paramByName(QStringLiteral("ORIGEM")).setAsString(origem);
            q.paramByName(QStringLiteral("VALOR_BOLETO")).setAsFloat(dados.valorBoleto);
            q.paramByName(QStringLiteral("JUSTIFICATIVA")).setAsString(comJustificativa ? justificativa : QString());
            q.execSql();
            // Leaves only the lambda: the insert stands, the older slips remain, and the function
            // still returns true.
            if (!substituir)
                return;
            // the older slips go only once the new one is in, in the same unit
            db::Query d;
            d.sql() << "DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO"
                    << " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER"
                    << "   AND ID_TITULO_RECEBER_BOLETO <> :ID_TITULO_RECEBER_BOLETO";
            d.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(dados.sequencialTitulo);
            d.paramByName(QStringLiteral("ID_TITULO_RECEBER_BOLETO")).setAsFloat(id);
            d.execSql();
        });
        return true;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Database errors are shown here and turned into false, so callers have to test the
        // result; an abort passes through instead.
        ui::dialogs().error(textoErroPlugBoleto(e));
        return false;
    }
}

void excluirBoletosTitulo(double sequencialTitulo)
{
    db::Query q;
    // Removes all stored slips of the title, unlike the delete in gravarBoletoTitulo, which spares
    // the newest. A title with no slips is no error.
    q.sql() << "DELETE FROM KAVRO_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER";
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(sequencialTitulo);
    q.execSql();
}

void gravarIntegracaoTitulo(const QString& idIntegracao, double sequencialTitulo, const QString& tipoRemessa)
{
    db::Query q;
    // An empty id breaks the link and leaves TIPO_REMESSA as it was, ignoring the argument.
    // Otherwise both columns change in one statement.
    if (idIntegracao.isEmpty()) {
        q.sql() << "UPDATE KAVRO_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = NULL"
                << " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER";
    } else {
        q.sql() << "UPDATE KAVRO_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = :ID_INTEGRACAO_PLUGBOLETO,"
                << "       TIPO_REMESSA = :TIPO_REMESSA"
                << " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER";
        q.paramByName(QStringLiteral("ID_INTEGRACAO_PLUGBOLETO")).setAsString(idIntegracao);
        q.paramByName(QStringLiteral("TIPO_REMESSA")).setAsString(tipoRemessa);
    }
    // Bound after the branches because both statements share this parameter.
    q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")).setAsFloat(sequencialTitulo);
    q.execSql();
}

namespace {

// Adapts the free functions to the IRotinasPlugBoleto interface; it holds no state, so one
// instance can serve all callers.
class RotinasPlugBoletoBanco : public IRotinasPlugBoleto {
public:
    int incluirBoletosPlugBoleto(db::Query& titulos, db::Query& observacoes, const ui::Progress& log) override
    {
        // The namespace is needed: the bare name would find this method itself and recurse without
        // end.
        return boletos::incluirBoletosPlugBoleto(titulos, observacoes, log);
    }
    void consultarBoletosPlugBoleto(db::Query& titulos, const QString& modulo, const QString& origem,
                                    const QString& justificativa, const ui::Progress& log) override
    {
        boletos::consultarBoletosPlugBoleto(titulos, modulo, origem, justificativa, log);
    }
};

} // namespace

void instalaRotinasPlugBoletoBanco()
{
    // Static, so the installed pointer stays valid after this function returns, and a repeated
    // call installs the same object.
    static RotinasPlugBoletoBanco rotinas;
    instalaRotinasPlugBoleto(&rotinas);
}

} // namespace kavro::banking::boletos
