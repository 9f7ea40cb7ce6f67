// TF_eDoc: the CT-e's papers through the fiscal-document service: the e-mail block posted per billing
// address of the CT-e's party, the DACTE printed by the service on its default printer or downloaded
// as a PDF (the papers road, PapeisEdocServico, walks the selections of "Reenvia Email", "Preview" and
// "Exporta XML").
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "core/U_KAVRO_Sistema.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/papeis/ImpressaoCTe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

// Sends the papers of a CT-e by asking the service with the access key of each row. imprimeCTe
// takes the selection and hands it to an ImpressaoCTe built for that one run by
// impressaoCTeServico, and the callbacks set there come back to this form to print or download a
// row. The replies pass validaException before they count as success. E-mail failures end in the
// log, while a failed print travels on to the caller.
QString chaveDaLinhaCTe(db::Query& q) { return q.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(); }

} // namespace

void TF_eDoc::enviarEmailCTe(const QString& chave_acesso, double id_cte, double id_entidade, const QString& numero_documento,
                             const QString& nome)
{
    try {
        exibirLog(QStringLiteral("Configurando envio de email..."), Qt::black);
        exibirLog(QStringLiteral("Carregando parâmetros..."), Qt::black);
        db::Query Q_email(QStringLiteral("Data_Base"));
        abreEnderecosEmail(Q_email, id_entidade, int(empresaAtual()));
        // With no address the loop below has nothing to walk, so the method ends normally after
        // this red line.
        if (Q_email.isEmpty())
            exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome + QStringLiteral(", cte :") + numero_documento, Qt::red);
        // One post goes out per address. A reply refused by validaException leaves the loop, so
        // the addresses after it are not tried.
        for (; !Q_email.eof(); Q_email.next()) {
            // EmailCCo and EmailCC are empty and left out
            const QStringList campos{QStringLiteral("EmailDestinatario=") + Q_email.fieldByName(QStringLiteral("email")).asString(),
                                     QStringLiteral("ChaveNota=") + chave_acesso,
                                     QStringLiteral("Assunto=Envio de Conhecimento Transporte Eletrônico CT-e: ") + numero_documento,
                                     QStringLiteral("Texto=Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico"),
                                     QStringLiteral("AnexaPDF=1")};
            exibirLog(QStringLiteral("Enviando email..."), Qt::black);
            const QString resposta = servico.post(QStringLiteral("/ManagerAPIWeb/cte/email"), corpoBlocoServico(campos));
            exibirLog(QStringLiteral("Recuperando retorno..."), Qt::black);
            validaException(resposta);
            exibirLog(resposta.trimmed() + QStringLiteral("! CTe: ") + numero_documento + QStringLiteral(" ! Destinatário :") + nome, Qt::darkGreen);
        }
    } catch (const Abort&) {
        // An Abort goes on to the caller without the red line or the button reset. Other standard
        // exceptions stop in the branch below, so a caller sees a normal return even when the
        // e-mail failed.
        throw;
    } catch (const std::exception& e) {
        habilitarBotoes(true, false);
        exibirLog(exceptionMessage(e), Qt::red);
    }
    (void)id_cte;
}

ImpressaoCTe TF_eDoc::impressaoCTeServico()
{
    // The callbacks capture this form, so the ImpressaoCTe returned must not outlive it.
    ContextoImpressaoCTe c;
    c.log = progresso();
    c.abreArquivo = [](const QString& arquivo) { core::abreArquivo(arquivo); };
    c.visualizar = [this](report::Document documento) { visualizaConferencia(std::move(documento)); };
    c.fonte = fonteDacteConferenciaCTe();
    // the service's default printer: a CT-e never names one
    c.imprimirDacte = [this](db::Query& linha) {
        const QString resposta = servico.get(QStringLiteral("/ManagerAPIWeb/cte/imprime?ChaveNota=") + codificaValorServico(chaveDaLinhaCTe(linha))
                                             + QStringLiteral("&Url=2&Impressora=&ModoImpressao=impressora&quantidade=1"));
        validaException(resposta);
    };
    c.exportarDacte = [this](db::Query& linha, const QString& pdf) {
        const QString resposta =
            servico.get(QStringLiteral("/ManagerAPIWeb/cte/imprime?ChaveNota=") + codificaValorServico(chaveDaLinhaCTe(linha)) + QStringLiteral("&url=1"));
        // The body of a good reply is the address of the PDF. It is checked first, so that an
        // error text is not taken for an address, and trimmed before the download.
        validaException(resposta);
        baixarArquivoEdoc(resposta.trimmed(), pdf);
    };
    return ImpressaoCTe(std::move(c));
}

void TF_eDoc::imprimeCTe()
{
    db::Query* selecao = selecionarCTe();
    try {
        impressaoCTeServico().imprimeCTe(*selecao);
    } catch (...) {
        // Only the buttons are handled here. The rethrow leaves the message to the caller, as
        // imprimeFacade does with its red line.
        habilitarBotoes(true, false);
        throw;
    }
}

} // namespace kavro::edoc
