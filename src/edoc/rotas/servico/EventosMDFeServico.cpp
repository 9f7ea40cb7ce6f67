/*
 * Runs what follows an authorised manifest: cancelling, closing, mailing, and fetching its XML or
 * printed form from the service. The first two are passed to FluxoMDFe with the send's class as
 * the road, so requests and replies are handled there. The others talk to the service directly,
 * here. The e-mail turns its failures into a red log line, while the XML, PDF and print methods
 * let them reach the caller.
 */
#include "edoc/rotas/servico/EventosMDFeServico.h"

#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/rotas/servico/EnvioMDFeServico.h"
#include "edoc/motor/SituacaoMDFe.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/fluxos/SelecaoMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

const QString kBaseEventosMDFe = QStringLiteral("Data_Base");

} // namespace

// `envio` is kept by reference and the connection by pointer, so both must outlive this object. A
// missing connection is refused at once, which lets servico() dereference without a test.
EventosMDFeServico::EventosMDFeServico(ContextoEventosMDFeServico contexto, EnvioMDFeServico& envio) : c_(std::move(contexto)), envio_(envio)
{
    if (!c_.servico)
        throw Error(QStringLiteral("A conexão com o Manager eDoc não está disponível."));
}

void EventosMDFeServico::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

const ConexaoServicoEdoc& EventosMDFeServico::servico() const { return *c_.servico; }

// --- Cancellation and closing

void EventosMDFeServico::cancelarUmMDFe(double id_mdfe, const QString& justificativa)
{
    // The workflow lives for this one call. It gets the log alone, without the emission form and
    // TX2 settings that the send hands over.
    FluxoMDFe(envio_, c_.log).cancelar(id_mdfe, justificativa);
}

void EventosMDFeServico::encerrarUmMDFe(double id_mdfe) { FluxoMDFe(envio_, c_.log).encerrar(id_mdfe); }

// --- E-mail

void EventosMDFeServico::verificaSelecaoReenviarEmailMDFe(db::Query& selecao)
{
    // cancelled manifests are mailed too, as the NF-e and NFS-e re-sends do
    const QString lista = numerosForaDaSituacaoMDFe(selecao, {QStringLiteral("A"), QStringLiteral("C")});
    // The list holds the numbers of the manifests outside the two states, so one of them is enough
    // to stop the whole selection.
    if (!lista.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Para a(s) mdfe(s) ") + lista
                              + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de MDFes "
                                               "Autorizadas ou Canceladas! "));
        // The user has already read the reason, so the abort only stops the caller's action.
        throw Abort();
    }
}

void EventosMDFeServico::enviarEmailMDFe(const QString& chave, double id_mdfe, const QString& numero)
{
    try {
        const QString assunto = QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais");
        const QString texto = QStringLiteral("Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais");
        log(QStringLiteral("Configurando envio de email..."));
        log(QStringLiteral("Carregando parâmetros..."));
        // Q_MDFeEmail
        db::Query q(kBaseEventosMDFe);
        // DISTINCT keeps an address shared by several of the manifest's entities from getting the
        // same mail twice. The :id_mdfe bound below sits in the text that sqlEntidadesEmailMDFe
        // returns.
        q.sql() << "SELECT DISTINCT EE.EMAIL FROM KAVRO_VEN.ENTIDADE_EMAIL EE"
                << " WHERE EE.TIPO_MAIL = 'FA' AND EE.ID_ENTIDADE IN (" << sqlEntidadesEmailMDFe() << ")"
                << " ORDER BY EE.EMAIL";
        q.paramByName("id_mdfe").setAsFloat(id_mdfe);
        q.open();
        // With no address found the loop does not run: no request is made and no result is logged.
        for (q.first(); !q.eof(); q.next()) {
            const QString endereco = q.field(0).asString();
            const QStringList formulario{QStringLiteral("EmailDestinatario=") + endereco, QStringLiteral("ChaveNota=") + chave,
                                         QStringLiteral("EmailCCo="), QStringLiteral("EmailCC="), QStringLiteral("Assunto=") + assunto,
                                         QStringLiteral("Texto=") + texto, QStringLiteral("AnexaPDF=1")};
            log(QStringLiteral("Enviando email..."));
            const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/mdfe/email"), corpoBlocoServico(formulario));
            log(QStringLiteral("Recuperando retorno..."));
            // A refusal throws out of the loop. With addresses a, b and c and a failure at b, a
            // has its mail and c is not tried.
            validaException(resposta, servico().delimitador);
            log(resposta + QStringLiteral("! MDFe: ") + numero + QStringLiteral(" ! Destinatário :") + endereco, Qt::darkGreen);
        }
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The failure ends here and is not rethrown, so a caller going through several manifests
        // can carry on with the next.
        if (c_.habilitarBotoes)
            c_.habilitarBotoes();
        log(exceptionMessage(e), Qt::red);
    }
}

// --- XML and DAMDFE

QString EventosMDFeServico::xmlMDFe(const QString& chave) const
{
    // The reply is returned as it came, without validaException, so the caller has to tell an
    // exception reply from an XML.
    return servico().get(QStringLiteral("/ManagerAPIWeb/mdfe/xml?ChaveNota=") + codificaValorServico(chave));
}

void EventosMDFeServico::pdfMDFe(db::Query& linha, const QString& arquivo) const
{
    const QString chave = linha.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
    const QString resposta = servico().get(QStringLiteral("/ManagerAPIWeb/mdfe/imprime?ChaveNota=") + codificaValorServico(chave)
                                           + QStringLiteral("&Url=1"));
    // With Url=1 the reply is used as an address, so an exception text has to be stopped before it
    // is taken for one.
    validaException(resposta, servico().delimitador);
    // Without a download callback this throws, and `arquivo` is not written.
    if (!c_.baixarArquivo)
        throw Error(QStringLiteral("O download do DAMDFE não está disponível."));
    c_.baixarArquivo(resposta.trimmed(), arquivo);
}

void EventosMDFeServico::imprimirMDFe(db::Query& linha, const QString& impressora) const
{
    const QString chave = linha.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString();
    // The service does the printing, one copy with Url=0, so nothing is downloaded. The printer's
    // name is encoded because it may hold blanks or "&".
    const QString resposta = servico().get(QStringLiteral("/ManagerAPIWeb/mdfe/imprime?ChaveNota=") + codificaValorServico(chave)
                                           + QStringLiteral("&Impressora=") + codificaValorServico(impressora)
                                           + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0"));
    // The reply is read only for a failure; a print that passes leaves no log line here.
    validaException(resposta, servico().delimitador);
}

} // namespace kavro::edoc
