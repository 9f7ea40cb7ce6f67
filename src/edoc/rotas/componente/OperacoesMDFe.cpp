/*
 * Runs what can be done with manifests after they are sent: cancelling, closing, adding a driver,
 * mailing, exporting the XML, printing and previewing. Cancelling and closing go to a FluxoMDFe
 * over the EnvioMDFe given at construction, while the driver event is posted through the service
 * connection and the rest uses the component. The verifica methods are separate checks, to be
 * called before the matching action, and they end a refused action by warning and throwing Abort.
 * Abort means the user has already been told, so the catch blocks let it through, while other
 * exceptions are shown or logged.
 */
#include "edoc/rotas/componente/OperacoesMDFe.h"

#include "core/U_KAVRO_Pdf.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/fluxos/IRotaMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace kavro::edoc {
namespace {

const QString kBaseOperacoesMDFe = QStringLiteral("Data_Base");

} // namespace

// The EnvioMDFe is kept by reference and not owned, so it must outlive this object.
OperacoesMDFe::OperacoesMDFe(ContextoOperacoesMDFe contexto, EnvioMDFe& envio) : c_(std::move(contexto)), envio_(envio) {}

void OperacoesMDFe::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

// Passes when every selected manifest is in situation A or E. A single one outside them refuses
// the whole selection, and the warning lists the numbers at fault.
void OperacoesMDFe::verificaSelecaoCancelamentoMDFe(db::Query& selecao)
{
    const QString lista = numerosForaDaSituacaoMDFe(selecao, {QStringLiteral("A"), QStringLiteral("E")});
    if (!lista.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não é permitido o cancelamento da(s) MDFe(s) ") + lista
                              + QStringLiteral(" pois somente é permitido o cancelamento de MDFe Autorizadas! "));
        throw Abort();
    }
}

void OperacoesMDFe::gerenciaCancelamentoMDFe(db::Query& selecao, const QString& justificativa)
{
    // This workflow is built with the log alone, without the form of emission, TX2 parameters and
    // after-send step that EnvioMDFe::fluxo() supplies for sends.
    FluxoMDFe(envio_, c_.log).cancelarSelecao(selecao, justificativa);
}

void OperacoesMDFe::processarCancelamentoMDFe(double id_mdfe, const QString& justificativa)
{
    FluxoMDFe(envio_, c_.log).cancelar(id_mdfe, justificativa);
}

QString OperacoesMDFe::validaRetornoCancelamentoMDFe(const QString& protocolo, const QString& codigo, const QString& descricao,
                                                      const QString& justificativa, double id_mdfe, const QString& data)
{
    // The braces fill the answer by position: protocol, code, description, date. Keep that order,
    // since the values are easy to swap unnoticed.
    gravarCancelamentoMDFe(id_mdfe, {protocolo, codigo, descricao, data}, justificativa, c_.log);
    return codigo;
}

void OperacoesMDFe::gerenciaEncerramentoMDFe(db::Query& selecao) { FluxoMDFe(envio_, c_.log).encerrarSelecao(selecao); }

void OperacoesMDFe::processarEncerramentoMDFe(double id_mdfe) { FluxoMDFe(envio_, c_.log).encerrar(id_mdfe); }

// Writes the row without committing; inserirCondutorMDFe calls it inside its own transaction and
// commits afterwards. The entity id travels as a QVariant, so it is bound just as it was read.
void OperacoesMDFe::gravarCondutorMDFe(double id_mdfe, const QVariant& id_entidade, const QString& nome, const QString& cpf)
{
    db::Query q(kBaseOperacoesMDFe);
    q.sql() << "INSERT INTO KAVRO_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF)"
            << " VALUES (:id, :id_mdfe, :id_entidade, :nome, :cpf)";
    q.paramByName("id").setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_FIS.SQ_MDFE_MOTORISTA")));
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.paramByName("id_entidade").setValue(id_entidade);
    q.paramByName("nome").setAsString(nome);
    q.paramByName("cpf").setAsString(cpf);
    q.execSql();
}

// Adds one driver to every selected manifest, each in its own transaction. The loop stops at the
// first manifest that is not in situation A, and what was done before it stays: with situations A,
// A, E the first two get the driver and the third brings the warning.
void OperacoesMDFe::inserirCondutorMDFe(const QVariant& codigo_funcionario, db::Query& selecao)
{
    db::Query condutor(kBaseOperacoesMDFe);
    condutor.sql() << "SELECT E.ID_ENTIDADE, E.CPF_CNPJ, E.NOME FROM KAVRO_RH.FUNCIONARIO F"
                   << "  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE"
                   << " WHERE F.CODIGO_FUNCIONARIO = :codigo";
    condutor.paramByName("codigo").setValue(codigo_funcionario);
    condutor.open();
    log(QStringLiteral("Configurando a Inserção do Condutor..."));
    // An unknown employee, or one with no linked entity, is only logged in red; no exception is
    // raised and no request goes out.
    if (condutor.eof()) {
        log(QStringLiteral("Condutor ") + codigo_funcionario.toString() + QStringLiteral("não localizado..."), Qt::red);
        return;
    }
    const QVariant id_entidade = condutor.field(0).value();
    const QString cpf = condutor.field(1).asString();
    const QString nome = condutor.field(2).asString();
    // The selection is reopened before the loop, so the situation, key and protocol used below
    // come from freshly loaded rows.
    abrirMDFeSelecionado(selecao);
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        if (selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString() != QLatin1String("A")) {
            ui::dialogs().warning(QStringLiteral("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!"));
            if (c_.limparLog)
                c_.limparLog();
            break;
        }
        try {
            log(QStringLiteral("Configurando a Inserção do Condutor..."));
            // The commit is reached only after the service has answered and the row is written, so
            // an exception on the way skips it.
            db::Transaction t(db::Database::named(kBaseOperacoesMDFe));
            // every value URL-encoded: a name holding "&" or "=" stays one field
            const auto v = [](const QString& texto) { return codificaValorServico(texto); };
            const QStringList corpo{QStringLiteral("ChaveNota=") + v(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString()),
                                    QStringLiteral("DHEvento=") + v(dataHoraEventoMDFe(selecao)),
                                    QStringLiteral("NumProtocolo=") + v(selecao.fieldByName(QStringLiteral("NUMERO_PROTOCOLO")).asString()),
                                    QStringLiteral("SequenciaEvento=1"), QStringLiteral("Documento=ICO"),
                                    QStringLiteral("NomeCondutor=") + v(nome), QStringLiteral("CPFCondutor=") + v(cpf)};
            log(QStringLiteral("Carregando dados Condutor..."));
            log(QStringLiteral("Recebendo Retorno..."));
            // Raised inside the try, so a missing connection is shown and passed on like a failed
            // request.
            if (!c_.conexao)
                throw Error(QStringLiteral("A conexão com o Manager eDoc não está configurada."));
            // The event is posted before the driver is stored, so a request that throws, or a
            // reply that validaException rejects, leaves no row in MDFE_MOTORISTA.
            const QString resposta = c_.conexao->post(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"), corpo);
            if (c_.validaException)
                c_.validaException(resposta);
            gravarCondutorMDFe(selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat(), id_entidade, nome, cpf);
            t.commit();
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& ex) {
            // The message is shown here and raised again as an Error with the same text, which
            // also ends the loop: the manifests after the failed one are not tried.
            const QString mensagem = exceptionMessage(ex);
            ui::dialogs().error(mensagem);
            throw Error(mensagem);
        }
    }
}

void OperacoesMDFe::verificaSelecaoReenviarEmailMDFe(db::Query& selecao, bool aposAutorizacao)
{
    // No check is needed right after an authorisation, because gerenciaReenvioEmailsMDFe then
    // skips by itself the rows that are not in situation A.
    if (aposAutorizacao)
        return;
    const QString lista = numerosForaDaSituacaoMDFe(selecao, {QStringLiteral("A")});
    if (!lista.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Para a(s) mdfe(s) ") + lista
                              + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de MDFes Autorizadas! "));
        throw Abort();
    }
}

// Works in two modes. After a send, rows not in situation A are passed over and the mailing runs
// without log lines: with A, R, A two manifests are mailed. On a request from the user every row
// is mailed with its progress logged, so verificaSelecaoReenviarEmailMDFe has to run first.
void OperacoesMDFe::gerenciaReenvioEmailsMDFe(db::Query& selecao, bool aposAutorizacao)
{
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        if (aposAutorizacao && selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString() != QLatin1String("A"))
            continue;
        enviarEmailMDFe(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat(),
                        selecao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString(),
                        selecao.fieldByName(QStringLiteral("ARQUIVO_MDFE")).asString(), !aposAutorizacao);
    }
}

// Writes the XML and the PDF to the temporary folder under the manifest's key, then sends one mail
// per address found. A failure other than Abort is not passed on, so the caller's loop goes on to
// the next manifest; it is logged only when verboso is true.
void OperacoesMDFe::enviarEmailMDFe(const QString& chave, double id_mdfe, double codigo_empresa, const QString& numero, const QString& xml,
                                    bool verboso)
{
    try {
        const QDir pasta(c_.pastaTemporaria);
        const QString arquivoXml = pasta.filePath(chave + QStringLiteral(".xml"));
        const QString arquivoPdf = pasta.filePath(chave + QStringLiteral(".pdf"));
        QFile f(arquivoXml);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivoXml));
        f.write(xml.toUtf8());
        // Closed before the mailing so that buffered text is on disk when the component attaches
        // the file by its path.
        f.close();
        c_.spdMDFe->ExportarMDFe(xml, QString(), arquivoPdf, 1);
        if (verboso) {
            log(QStringLiteral("Configurando envio de email..."));
            log(QStringLiteral("Carregando parâmetros..."));
        }
        db::Query q(kBaseOperacoesMDFe);
        // The two tables have no join between them: each address is paired with the company's
        // parameter row, so three addresses and one parameter row give three mails. DISTINCT
        // reduces an address registered under several entities to one mail. A company without a
        // parameter row gives no rows, and so no mail.
        q.sql() << "SELECT DISTINCT EE.EMAIL, P.SERVIDOR_SMTP, P.PORTA_SMTP, P.EMAIL_REMETENTE, P.USUARIO_AUT_SMTP, P.SENHA_EMAIL"
                << "  FROM KAVRO_VEN.ENTIDADE_EMAIL EE, KAVRO_NFE.PARAMETROS P"
                << " WHERE P.CODIGO_EMPRESA = :codigo_empresa AND EE.TIPO_MAIL = 'FA'"
                << "   AND EE.ID_ENTIDADE IN (" << sqlEntidadesEmailMDFe() << ")"
                << " ORDER BY 1";
        q.paramByName("codigo_empresa").setAsFloat(codigo_empresa);
        // This parameter does not appear in the text above; it comes in with the subquery of
        // sqlEntidadesEmailMDFe().
        q.paramByName("id_mdfe").setAsFloat(id_mdfe);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            if (verboso)
                log(QStringLiteral("Enviando email..."));
            // This is a reference to the component's own settings, which keep their values between
            // mails. Every field used is therefore set again on each pass, and the copy lists are
            // emptied so that no earlier recipient remains.
            TEmailSettings& s = c_.spdMDFe->EmailSettings();
            s.ServidorSmtp = q.field(1).asString();
            s.Porta = int(q.field(2).asInteger());
            s.EmailRemetente = q.field(3).asString();
            s.Usuario = q.field(4).asString();
            s.Senha = q.field(5).asString();
            s.EmailDestinatario = q.field(0).asString();
            s.CC.clear();
            s.CCo.clear();
            s.Assunto = QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais");
            s.Mensagem = QStringLiteral("Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais");
            c_.spdMDFe->EnviaEmailXMLMDFe(arquivoXml, arquivoPdf, s.EmailDestinatario);
            if (verboso) {
                log(QStringLiteral("Recuperando retorno..."));
                log(QStringLiteral("! MDFe: ") + numero + QStringLiteral(" ! Destinatário :") + s.EmailDestinatario, Qt::darkGreen);
            }
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The buttons are enabled again here only on failure; after a normal run that is left to
        // the caller.
        if (c_.habilitarBotoes)
            c_.habilitarBotoes();
        if (verboso)
            log(exceptionMessage(e), Qt::red);
    }
}

void OperacoesMDFe::verificaSelecaoExportaXMLMDFe(db::Query& selecao)
{
    // Cancelled manifests pass as well as authorised ones, unlike in the e-mail check.
    const QString lista = numerosForaDaSituacaoMDFe(selecao, {QStringLiteral("A"), QStringLiteral("C")});
    if (!lista.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("O(s) MDFe(s) ") + lista
                              + QStringLiteral(" selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes Autorizados ou Cancelados! "));
        throw Abort();
    }
}

void OperacoesMDFe::exportarXmlMDFe(const QString& chave, const QString& pasta, const QString& xml)
{
    // The lambda refers to the caller's string, which is enough because the other overload calls
    // it before returning.
    exportarXmlMDFe(chave, pasta, [&xml] { return xml; });
}

void OperacoesMDFe::exportarXmlMDFe(const QString& chave, const QString& pasta, const std::function<QString()>& obterXml)
{
    try {
        log(QStringLiteral("Recuperando XML"));
        // Fetched inside the try, so a failure to obtain the XML is reported in the same way as a
        // failure to write it.
        const QString xml = obterXml();
        // The text is checked before the file is opened, so an exception reply does not truncate a
        // file already exported under this key.
        if (c_.validaException)
            c_.validaException(xml);
        QFile f(pasta + QStringLiteral("/") + chave + QStringLiteral(".xml"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(f.fileName()));
        f.write(xml.toUtf8());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString texto = QStringLiteral("Problemas ao exportar XML!\r") + exceptionMessage(e);
        ui::dialogs().error(texto);
        if (c_.habilitarBotoes)
            c_.habilitarBotoes();
        // The dialog has already shown this text when the Error is raised, so a caller that shows
        // it again would repeat the message.
        throw Error(texto);
    }
}

// A manifest can be printed in situation E, A or C, or in any situation when its form of emission
// is not 1. One in P is refused with form 1 but accepted with form 2.
bool OperacoesMDFe::damdfeDisponivelMDFe(db::Query& selecao)
{
    const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO_MDFE")).asString();
    return situacao == QLatin1String("E") || situacao == QLatin1String("A") || situacao == QLatin1String("C")
           || selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() != 1;
}

namespace {

// Printing and preview both start here, so an empty selection ends with a warning before any
// document is touched.
void exigeSelecaoImpressaoMDFe(const db::Query& selecao)
{
    if (selecao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"));
        throw Abort();
    }
}

} // namespace

void OperacoesMDFe::imprimirMDFe(db::Query& selecao, const QString& impressora)
{
    imprimirMDFe(selecao, [this, &impressora](db::Query& linha) {
        c_.spdMDFe->ImprimirMDFe(linha.fieldByName(QStringLiteral("ARQUIVO_MDFE")).asString(), QString(), impressora);
    });
}

// Prints row by row through the given function. Refused rows do not stop the others: their numbers
// are collected and shown once at the end, together with whether anything was printed. An
// exception from the function ends the run before that summary.
void OperacoesMDFe::imprimirMDFe(db::Query& selecao, const ImpressaoMDFe& imprime)
{
    exigeSelecaoImpressaoMDFe(selecao);
    ResultadoImpressaoEdoc resultado;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        if (!damdfeDisponivelMDFe(selecao)) {
            resultado.recusados << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
            continue;
        }
        imprime(selecao);
        resultado.impresso = true;
    }
    mostraResultadoImpressao(resultado);
}

QString OperacoesMDFe::previewMDFe(db::Query& selecao)
{
    return previewMDFe(selecao, [this](db::Query& linha, const QString& arquivo) {
        c_.spdMDFe->ExportarMDFe(linha.fieldByName(QStringLiteral("ARQUIVO_MDFE")).asString(), QString(), arquivo, 1);
    });
}

// Makes one PDF per printable manifest, named by its key in the temporary folder, and joins them
// into one document. Returns the path of the joined file, or an empty string when every row was
// refused.
QString OperacoesMDFe::previewMDFe(db::Query& selecao, const PdfMDFe& pdf)
{
    exigeSelecaoImpressaoMDFe(selecao);
    const QDir pasta(c_.pastaTemporaria);
    QStringList arquivos, recusados;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        if (!damdfeDisponivelMDFe(selecao)) {
            recusados << selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString();
            continue;
        }
        const QString arquivo = pasta.filePath(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString() + QStringLiteral(".pdf"));
        pdf(selecao, arquivo);
        arquivos << arquivo;
    }
    // Built ahead because both warnings below begin with it; refused numbers 12 and 15 appear as
    // "12, 15". It is shown only if something was refused.
    const QString aviso = QStringLiteral("Os Documentos ") + recusados.join(QStringLiteral(", "))
        + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    if (arquivos.isEmpty()) {
        ui::dialogs().warning(aviso);
        return {};
    }
    if (!recusados.isEmpty())
        ui::dialogs().warning(aviso + QStringLiteral("\rOS outros Documentos Selecionados foram impressos!"));
    // The name carries the local date and time down to the second, so previews made in different
    // seconds get different files. A single PDF also passes through the join, so the result has
    // the same kind of name either way.
    const QString unido = core::unePdfs(arquivos, QStringLiteral("MDFe") + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyyyhhmmss"))
                                                      + QStringLiteral(".pdf"));
    if (c_.abreArquivo)
        c_.abreArquivo(unido);
    return unido;
}

} // namespace kavro::edoc
