// The coupon unit's e-mail, print, preview, XML recovery, reasons, status and CF-e SAT operations.
#include "edoc/cupons/CuponsEdoc.h"
#include "edoc/cupons/CuponsEdocComum.h"
#include "dbpackages/SO_NUMERO.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/motor/DocumentoCupom.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/rotas/conexao/ServicoModoEmissao.h"
#include "edoc/motor/SituacaoNFe.h"
#include "edoc/cupons/U_SAT.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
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

// --- E-mail, print, XML, reasons, status

void CuponsEdoc::EnviarEmailNFCe(double, const QString& Emails, const QString& Chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    // Without recipients nothing is sent and no line reaches the tape.
    if (Emails.isEmpty())
        return;
    // The coupon's id is not used by this operation, so its lines are passed with 0.
    linha(kTracosCupom, mmFita, 0);
    linha(QStringLiteral("Enviando e-mail..."), mmFita, 0);
    // Both fields travel as one block, separated by a line break and encoded together as a single
    // value, unlike the other requests, which pass a list of fields.
    const QString bloco = QStringLiteral("EmailDestinatario=") + Emails + QStringLiteral("\r\nChaveNota=") + Chave_Acesso;
    const QString resposta = servico().post(QStringLiteral("/ManagerAPIWeb/%1/email").arg(rotaCupom(TipoEnvio)), {codificaValorServico(bloco)});
    // Shared by both ways out, so that the service's reply and the closing dashes reach the tape
    // even when the check below raises.
    const auto fecha = [&] {
        linha(QStringLiteral("   ") + resposta, mmFita, 0);
        linha(QStringLiteral("   E-mail enviado para: ") + Emails, mmFita, 0);
        linha(kTracosCupom, mmFita, 0);
    };
    try {
        validaException(resposta, servico().delimitador);
    } catch (...) {
        fecha();
        throw;
    }
    fecha();
}

// Returns the full path of the stored PDF, or an empty text when any step fails; callers test for
// empty and then open or print nothing.
QString CuponsEdoc::baixaPdfTemporario(const QString& endereco, const QString& chave)
{
    try {
        const QByteArray pdf = servico().baixaArquivo(endereco);
        // The address may answer with something other than a PDF, such as an error page. The
        // signature test keeps that from being stored and opened under a .pdf name.
        if (!pdf.startsWith("%PDF"))
            return {};
        const QString pasta = buscarPastaTemporaria();
        if (pasta.isEmpty())
            return {};
        // The file is named after the access key and truncated, so fetching the same coupon again
        // replaces the earlier copy.
        QFile f(QDir(pasta).filePath(chave.trimmed() + QStringLiteral(".pdf")));
        // A short write also counts as a failure, so that a cut PDF is not handed to the viewer.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(pdf) != pdf.size())
            return {};
        return f.fileName();
    } catch (const Abort&) {
        // Caught ahead of the general handler, which would otherwise turn an Abort into an empty
        // path.
        throw;
    } catch (const std::exception&) {
        return {};   // a PDF that cannot be fetched is simply not opened
    }
}

// Returns the service's reply only when the service itself is asked to print (forms "E" and "P" on
// a reprint); the other ways give an empty text. A TipoImpressao of "R" marks a reprint.
QString CuponsEdoc::ImprimirNFe_NFCeManagerEdoc(const QString&, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                                const QString& TipoImpressao)
{
    if (chave_acesso.trimmed().isEmpty())
        return {};
    try {
        const QString chave = chave_acesso.trimmed();
        // Other than for an NFC-e, the PDF is opened on screen, whatever the terminal's print form
        // or TipoImpressao says.
        if (TipoEnvio != TTipoEnvioNFCe::teNFCE) {
            const QString endereco = servico().get(QStringLiteral("/ManagerAPIWeb/nfe/imprime?chavenota=%1&url=1&ModoImpressao=PDF").arg(chave));
            const QString arquivo = baixaPdfTemporario(endereco, chave);
            if (!arquivo.isEmpty())
                core::abreArquivo(arquivo);
            return {};
        }
        abreParametrosSeFechado();
        db::Query& p = Q_Parametros_NFCe_DBE();
        // Without a parameters row the form is empty, matches none of the cases below, and nothing
        // is printed.
        const QString forma = p.isEmpty() ? QString() : p.fieldByName(QStringLiteral("FORMA_IMPRESSAO")).asString();
        const bool reimpressao = TipoImpressao == QLatin1String("R");
        // For "E" and "P" a first print returns without a request; only a reprint goes to the
        // service. Form "L" acts on both.
        if (forma == QLatin1String("E")) {
            if (!reimpressao)
                return {};
            const QString impressora = p.fieldByName(QStringLiteral("NFCE_IMPRESSORA")).asString();
            // To QString::arg, "%20" is a place marker too. The two values given in one call fill
            // the lowest ones, %1 and %2, and leave "%20" in the address; a third value would
            // overwrite it. The single call also keeps the encoded printer name from being scanned
            // for markers.
            return servico().get(QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=%1&Url=0&ModoImpressao=impressora%2&quantidade=1"
                                                "&TextoLivre=SEGUNDA%20VIA")
                                     .arg(chave, impressora.isEmpty() ? QString() : QStringLiteral("&Impressora=") + codificaValorServico(impressora)));
        }
        if (forma == QLatin1String("P")) {
            if (!reimpressao)
                return {};
            const QString cnpj = dbpackages::SO_NUMERO(p.fieldByName(QStringLiteral("CGC")).value()).toString();
            // The view can be fixed as the NFC-e one because the other kinds have already returned
            // above.
            return servico().post(QStringLiteral("/ManagerAPIWeb/printmanager"),
                                  {QStringLiteral("chave=") + chave, QStringLiteral("Visao=TspdNFCe"), QStringLiteral("sincronizadopm=0"),
                                   QStringLiteral("cnpj=") + cnpj, QStringLiteral("grupo=") + p.fieldByName(QStringLiteral("EDOC_GRUPO")).asString()});
        }
        if (forma == QLatin1String("L")) {
            // A first print ends the address at "url=1"; a reprint adds the second-copy text. Both
            // values go in one call, so the "%20" inside the inserted text is not taken for a
            // marker.
            const QString endereco = servico().get(QStringLiteral("/ManagerAPIWeb/nfce/imprime?chavenota=%1&url=1%2")
                                                       .arg(chave, reimpressao ? QStringLiteral("&TextoLivre=SEGUNDA%20VIA") : QString()));
            const QString arquivo = baixaPdfTemporario(endereco, chave);
            if (!arquivo.isEmpty())
                core::imprimeArquivo(arquivo);
        }
        return {};
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

void CuponsEdoc::ImprimirNFCe(const QString& chave_acesso, FitaCupom*)
{
    // Goes as a reprint, so that forms "E" and "P" print as well; with "R" missing they would
    // return at once. The service's reply is dropped.
    ImprimirNFe_NFCeManagerEdoc(QString(), chave_acesso, TTipoEnvioNFCe::teNFCE, QStringLiteral("R"));
}

void CuponsEdoc::PreviewNFCe(const QString& chave_acesso, FitaCupom* mmFita)
{
    linha(kTracosCupom, mmFita, 0);
    linha(QStringLiteral("  Gerando PDF..."), mmFita, 0);
    const QString chave = chave_acesso.trimmed();
    // The terminal's print form is not consulted here: the PDF is opened on screen. If it cannot
    // be fetched, the tape just gets its closing dashes.
    const QString endereco = servico().get(QStringLiteral("/ManagerAPIWeb/nfe/imprime?chavenota=%1&url=1&ModoImpressao=PDF").arg(chave));
    const QString arquivo = baixaPdfTemporario(endereco, chave);
    if (!arquivo.isEmpty())
        core::abreArquivo(arquivo);
    linha(kTracosCupom, mmFita, 0);
}

void CuponsEdoc::RecuperarXMLNFCe(const QString& chave_acesso, FitaCupom* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio)
{
    const QString chave = chave_acesso.trimmed();
    // An empty key would make a filter that names no document, so it ends before any line or
    // request.
    if (chave.isEmpty())
        return;
    linha(kTracosCupom, mmFita, 0);
    linha(QStringLiteral("Recuperando o xml..."), mmFita, 0);
    // Three values in one call fill %1, %2 and %3, the lowest markers; the "%20" in the ordering
    // stays as the encoded space. The filter asks for authorized documents only, so a key in
    // another situation brings no XML.
    const QString resposta = servico().get(QStringLiteral("/ManagerAPIWeb/%1/consulta?&Campos=xmldestinatario&Visao=%2&Filtro=chave=%3"
                                                          "+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc")
                                               .arg(rotaCupom(TipoEnvio), visaoCupom(TipoEnvio), chave));
    // Runs before the CDATA wrapper is removed, so that an error reply is raised and not saved as
    // the coupon's XML.
    validaException(resposta, servico().delimitador);
    const QString xml = removerCDATA(resposta);
    QString arquivo;
    // the bare marks of an empty field leave no element behind
    static const QRegularExpression elemento(QStringLiteral("<[A-Za-z?!]"));
    // Asks for a "<" followed by a letter, "?" or "!": "<?xml" passes, while a bare "<>" does not
    // and counts as no XML.
    if (!xml.trimmed().isEmpty() && xml.contains(elemento)) {
        const QString pasta = buscarPastaTemporaria();
        QFile f(QDir(pasta).filePath(chave + QStringLiteral(".xml")));
        const QByteArray bytes = xml.toUtf8();
        // The folder is tested first because an empty path means the current directory to QDir,
        // and the file would land there. The length is compared in UTF-8 bytes, since an accented
        // letter is one character but two bytes.
        if (!pasta.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size())
            arquivo = f.fileName();
    }
    // The name is set only after a complete write, so an empty reply, no folder and a failed write
    // all end in the same message.
    if (!arquivo.isEmpty()) {
        linha(QStringLiteral("   Arquivo xml gerado em: ") + arquivo, mmFita, 0);
        // Formatted with no decimals because the default format would show 1234567 as
        // "1.23457e+06".
        if (ui::dialogs().ask(QStringLiteral("Deseja visualizar o arquivo XML referente ao cupom nº %1?").arg(QString::number(id_Cupom, 'f', 0))))
            core::abreArquivo(arquivo);
    } else {
        linha(QStringLiteral("  Não foi possível recuperar o xml."), mmFita, 0);
    }
    linha(kTracosCupom, mmFita, 0);
}

void CuponsEdoc::CarregarMotivosContingenciaNFCe(QComboBox& Combo)
{
    abreParametrosSeFechado();
    db::Query& p = Q_Parametros_NFCe_DBE();
    // Without a parameters row the combo is left as it was, selection included.
    if (p.isEmpty())
        return;
    Combo.addItems(motivosContingencia(p.fieldByName(QStringLiteral("EDOC_MOTIVOS_CONTINGENCIA")).asString()));
    // A combo that was empty selects its first item as items are added; clearing the selection
    // makes the operator choose a reason. The items are appended, so a combo filled before keeps
    // its old ones.
    Combo.setCurrentIndex(-1);
}

TStatusNFCe CuponsEdoc::ConsultarStatusNFCe(FitaCupom* mmFita)
{
    try {
        linha(QStringLiteral("Consultando Status do Serviço..."), mmFita, 0);
        const QString resposta = servico().get(QStringLiteral("/ManagerAPIWeb/nfce/status"));
        // Read before the reply goes to the tape: a reply that raises here leaves only the opening
        // line there and reaches the caller as an Error.
        const TStatusNFCe status = ValidarStatusNFCe(resposta);
        linha(QStringLiteral("   ") + resposta, mmFita, 0);
        return status;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw Error(exceptionMessage(e));
    }
}

TStatusNFCe CuponsEdoc::ConsultarStatusNFe(FitaCupom* mmFita)
{
    std::function<bool(const QString&)> vencido = c_.certificadoVencido;
    // Calling an empty std::function raises bad_function_call, so a manager without the check gets
    // one that answers false.
    if (!vencido)
        vencido = [](const QString&) { return false; };
    const QString resposta = consultarStatusNFeParametros(servico(), vencido);
    // An empty reply is not parsed and gives a default status; the tape still takes its line.
    const TStatusNFCe status = resposta.isEmpty() ? TStatusNFCe{} : lerStatusNFeParametros(resposta);
    linha(QStringLiteral("   ") + resposta, mmFita, 0);
    return status;
}

// --- CF-e SAT

std::unique_ptr<TSAT> CuponsEdoc::criaSat(double idCupom)
{
    // A factory supplied by the manager wins over the default client; both get the connection type
    // current at the time of the call.
    if (c_.criaSat)
        return c_.criaSat(idCupom, FtipoConexao);
    return std::make_unique<TSAT>(idCupom, FtipoConexao, c_.conexaoPontoVenda);
}

core::TRetornoManager CuponsEdoc::EnviarCFeSAT(double id_Cupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                                             TTipoEnvioNFCe TipoEnvio)
{
    // the SAT's parameter errors reach the caller before any line
    std::unique_ptr<TSAT> sat = criaSat(id_Cupom);
    core::TRetornoManager r;
    linha(QStringLiteral(" "), mmFita, id_Cupom);
    linha(kTracosCupom, mmFita, id_Cupom);
    linha(QStringLiteral("Início do Envio da CFe ao SAT"), mmFita, id_Cupom);
    linha(QStringLiteral(" "), mmFita, id_Cupom);
    try {
        // The coupon goes to P before the SAT is called. If the send then fails, nothing here
        // takes it out again; ReenviarCFe does so after asking the SAT what became of it.
        setarCupomProcessamento(id_Cupom);
        // The print settings come from the terminal that issued the coupon, found through its
        // SEQUENCIAL_PDV. The query is handed over open and has to live until enviarCFESat
        // returns.
        db::Query pdv(banco());
        pdv.sql() << "SELECT P.FORMA_IMPRESSAO, P.NFCE_IMPRESSORA FROM KAVRO_PDV.PDV P"
                  << "  JOIN KAVRO_PDV.CUPOM C ON C.SEQUENCIAL_PDV = P.SEQUENCIAL_PDV WHERE C.ID_CUPOM = :ID_CUPOM";
        pdv.paramByName(QStringLiteral("ID_CUPOM")).setAsFloat(id_Cupom);
        pdv.open();
        linha(QStringLiteral("   Enviando arquivo..."), mmFita, id_Cupom);
        TNFCe documento;
        documento.id_NFCe = id_Cupom;
        documento.TipoEnvio = TipoEnvio;
        r = sat->enviarCFESat(0, documento, pdv);
        linha(QStringLiteral("   Aguardando retorno do SAT..."), mmFita, id_Cupom);
        linha(QStringLiteral("   Processando retorno do SAT..."), mmFita, id_Cupom);
        static const QStringList registrados{QStringLiteral("R"), QStringLiteral("A"), QStringLiteral("C")};
        // "A" is green. Otherwise the emission code decides: "R" with code 1 is red, "R" with
        // another code is green, and a situation outside R, A and C is red with any code.
        if (r.situacao == QLatin1String("A"))
            linha(QStringLiteral("   Autorizado o uso da CFe"), mmFita, id_Cupom, kVerdeCupom);
        else if (FormaEmissaoSelecionada.codigo == 1 || !registrados.contains(r.situacao))
            linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, id_Cupom, Qt::red);
        else
            linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, id_Cupom, kVerdeCupom);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The failure does not leave the method: its text goes into the record and the closing
        // lines still follow. Callers must therefore test for situation "A" and not rely on an
        // exception.
        r.descricaoRetorno = exceptionMessage(e);
        linha(QStringLiteral("   ") + r.descricaoRetorno, mmFita, id_Cupom, Qt::red);
    }
    linha(QStringLiteral(" "), mmFita, id_Cupom);
    linha(QStringLiteral("Término do Envio da CFe ao SAT"), mmFita, id_Cupom);
    linha(kTracosCupom, mmFita, id_Cupom);
    return r;
}

bool CuponsEdoc::ReenviarCFe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString&,
                             TTipoEnvioNFCe)
{
    // Loaded before the SAT is consulted, so the situation read further down is the one the coupon
    // had before the consult.
    reabreNFCe(idCupom);
    core::TRetornoManager r;
    {
        // The inner block ends this client before EnviarCFeSAT creates its own for the same
        // coupon.
        std::unique_ptr<TSAT> sat = criaSat(idCupom);
        try {
            r = sat->ConsultarCFeSAT();
        } catch (const TRegistroNaoEncontrado&) {
            // A coupon that is not found is no failure here: the empty record matches neither "A"
            // nor "C", and the coupon goes on to be sent.
            r = {};
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            // Any other failure stops the re-send, because without an answer the coupon may
            // already be authorized and would be issued twice.
            throw Error(exceptionMessage(e));
        }
    }
    const QString situacao = Q_NFCe().fieldByName(QStringLiteral("SITUACAO")).asString();
    // The SAT already has a final answer, so nothing is sent. True here means settled, and that
    // includes a cancelled coupon.
    if (r.situacao == QLatin1String("A") || r.situacao == QLatin1String("C")) {
        linha(QStringLiteral("Atualização realizada!"), mmFita, idCupom);
        linha(r.descricaoRetorno, mmFita, idCupom);
        // The query still holds the row read at the start; it is reopened when the consult brought
        // another situation, for example "P" before and "A" now.
        if (situacao != r.situacao)
            reabreNFCe(idCupom);
        return true;
    }
    // A coupon left in P by an earlier attempt is released first; EnviarCFeSAT then puts it back
    // in P for the new one.
    if (situacao == QLatin1String("P"))
        setarCupomDigitacao(idCupom);
    r = EnviarCFeSAT(idCupom, mmFita, FormaEmissaoSelecionada, TTipoEnvioNFCe::TeCFE);
    // A failure swallowed by EnviarCFeSAT also ends here as false, its message already on the
    // tape.
    return r.situacao == QLatin1String("A");
}

void CuponsEdoc::CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                             const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    // Created before cancelaCupom starts, so errors from setting up the client reach the caller
    // before any line or check. It is owned here and only lent as a raw pointer, so it must
    // outlive the call.
    std::unique_ptr<TSAT> sat = criaSat(id_Cupom);
    cancelaCupom(id_Cupom, chave_Acesso, Justificativa, mmFita, UserName, TipoEnvio, sat.get());
}

} // namespace kavro::edoc
