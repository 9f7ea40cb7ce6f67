/*
 * Carries a CT-e through the component: TX2 to XML, signature, synchronous send, and the reply
 * turned into a result. The public actions hand the selection to shared selection functions or to
 * a FluxoCTe, which calls back into this object through the IRotaCTe methods. Replies are read by
 * the core readers and then normalised, and the component's XML file is stored on the CT-e when
 * the key matches. The manager's log, form and checks arrive as callbacks in the context. The one
 * state kept between calls is whether the last CT-e was handed to the transmission.
 */
#include "edoc/rotas/componente/EnvioCTe.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/motor/SituacaoCTe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

const QString kBaseEnvioCTe = QStringLiteral("Data_Base");

// The event reply as the cancellation reads it: the event's status is the code received, its reason
// the message.
RespostaCancelamentoCTe retornoCancelamentoCTe(const QString& texto)
{
    const core::TRetornoManager r = core::lerRetornoEvento(texto);
    RespostaCancelamentoCTe resposta;
    resposta.situacao = r.situacao;
    resposta.descricaoSituacao = r.descricaoSituacao;
    // Without a return code the event's own status stands in for it, and the next line does the
    // same for the text.
    resposta.codigo = r.codigoRetorno.isEmpty() ? r.situacao.trimmed() : r.codigoRetorno;
    resposta.mensagem = r.descricaoRetorno.isEmpty() ? r.descricaoSituacao : r.descricaoRetorno;
    resposta.protocolo = r.protocoloCancelamento;
    resposta.dataCancelamento = r.dataCancelamento;
    // A blank reply leaves the XML list empty instead of holding one blank entry.
    if (!texto.trimmed().isEmpty())
        resposta.xml = QStringList{texto};
    return resposta;
}

} // namespace

std::optional<QStringList> xmlDestinatarioCTe(const QString& pasta, const QString& chave)
{
    return xmlDestinatarioEdoc(pasta, chave, QStringLiteral("-cte.xml"));
}

EnvioCTe::EnvioCTe(ContextoEnvioCTe contexto) : c_(std::move(contexto))
{
    // The test reads c_ because contexto has already been moved from. The other methods use the
    // component pointer without testing it, relying on this refusal.
    if (!c_.spdCTe)
        throw Error(QStringLiteral("O componente de CT-e não está disponível."));
}

void EnvioCTe::log(const QString& texto, const QColor& cor) const
{
    if (c_.log)
        c_.log(texto, cor);
}

// Without the manager's callback the form is the normal one, code 1 with no contingency reason.
TFormaEmissao EnvioCTe::forma() const { return c_.formaEmissao ? c_.formaEmissao() : TFormaEmissao{1, QStringLiteral("Normal"), {}}; }

void EnvioCTe::exibirResultadoCTe(const core::TRetornoManager& resultado) { fluxo().exibirResultado(resultado); }

bool EnvioCTe::validaEnvioCTe(const QString& operacao, db::Query& selecao)
{
    const TFormaEmissao f = forma();
    return validaSelecaoEnvioCTe(operacao, selecao, f.descricao == QLatin1String("FS-DA"), f.MotivoContingencia, c_.sequencialRomaneio);
}

void EnvioCTe::enviarCTe(db::Query& selecao, const QStringList& ordemGrade)
{
    enviarSelecaoCTe(selecao, passos(), [&] { transmitirCTe(selecao, ordemGrade); });
}

QStringList EnvioCTe::guardarXmlDaPasta(double id_cte, const QString& chave)
{
    // The file is looked for in the component's DiretorioXmlTomadorServico folder. When there is
    // none, nothing is stored and the empty list tells the caller so.
    const auto xml = xmlDestinatarioCTe(c_.spdCTe->DiretorioXmlTomadorServico(), chave);
    if (!xml)
        return {};
    setarXmlCTe(*xml, id_cte);
    return *xml;
}

// Builds a new flow on each call, so what must outlast a call, such as transmitido_, belongs in
// this object. The form is passed as a callback and not as a value.
FluxoCTe EnvioCTe::fluxo()
{
    return FluxoCTe(*this, passosFluxoCTeDe(c_, [this] { return forma(); }));
}

core::TRetornoManager EnvioCTe::transmitirCTe(db::Query& selecao, const QStringList& ordemGrade)
{
    return fluxo().enviarUmPorVez(selecao, ordemGrade);
}

// Sends one CT-e and returns the reply as read, not yet normalised; retornoEnvioCTe does that next
// step.
std::optional<core::TRetornoManager> EnvioCTe::pedirEnvioCTe(const TCTe& cte, const QString& chaveLinha)
{
    QStringList tx2{QStringLiteral("Formato=tx2")};
    tx2 << cte.CTe;
    // Cleared for each CT-e before the conversion, so a failure in GerarXMLporTX2 or AssinarCT is
    // reported by envioNaoTransmitidoCTe as never sent, whatever the previous CT-e did.
    transmitido_ = false;
    const QString xml = c_.spdCTe->GerarXMLporTX2(tx2.join(QStringLiteral("\r\n")));
    const QString assinado = c_.spdCTe->AssinarCT(xml);
    // Set before the call, not after it: if the send raises, the authority may already have the
    // document, and it must not count as untransmitted.
    transmitido_ = true;
    const QString resposta = c_.spdCTe->EnviarCTSincrono(assinado);
    if (c_.validaException)
        c_.validaException(resposta);
    core::TRetornoManager leitura = core::lerRetornoEnvio(resposta);
    // A reply without a key takes the row's key, so the result can still be tied to its CT-e.
    if (leitura.chaveAcesso.trimmed().isEmpty())
        leitura.chaveAcesso = chaveLinha;
    return leitura;
}

core::TRetornoManager EnvioCTe::retornoEnvioCTe(const TCTe& cte, const QString& chaveLinha, const core::TRetornoManager& lido)
{
    core::TRetornoManager leitura = lido;
    // the key the document was built with stands for a row that had none yet
    const QString chave = chaveLinha.isEmpty() ? cte.chave_acesso.trimmed() : chaveLinha;
    // The stored file is taken only when the reply speaks of this very CT-e; a reply with another
    // key keeps the XML it came with.
    if (leitura.chaveAcesso.trimmed() == chave) {
        const QStringList arquivo = guardarXmlDaPasta(cte.id_cte, chave);
        if (!arquivo.isEmpty())
            leitura.XML = arquivo;
    }
    const TFormaEmissao f = forma();
    core::TRetornoManager resultado = montarRetornoNFe(cte.id_cte, leitura, f.descricao);
    resultado.descricaoFormaEmissao = f.descricao;
    return resultado;
}

core::TRetornoManager EnvioCTe::pedirResolucaoCTe(double id_cte, const QString&, const core::TRetornoManager& consultado)
{
    // the consult's protocol read again as the authority gave it
    core::TRetornoManager leitura = consultado;
    // The status and its text are replaced by the consult's return code and description before
    // montarRetornoNFe works on them again.
    leitura.situacao = consultado.codigoRetorno;
    leitura.descricaoSituacao = consultado.descricaoRetorno;
    return montarRetornoNFe(id_cte, leitura, QString());
}

void EnvioCTe::completarXmlCTe(double id_cte, const core::TRetornoManager& r)
{
    // Only status A needs its XML completed; any other leaves before the database is queried.
    if (r.situacao != QLatin1String("A"))
        return;
    db::Query q(kBaseEnvioCTe);
    q.sql() << "SELECT ARQUIVO_CTE FROM KAVRO_FIS.CTE WHERE ID_CTE = :id_cte";
    q.paramByName("id_cte").setAsFloat(id_cte);
    q.open();
    // Stores the file only when the CT-e's row exists and its ARQUIVO_CTE is still empty, so an
    // XML already stored is not replaced.
    if (!q.eof() && q.field(0).asString().isEmpty())
        guardarXmlDaPasta(id_cte, r.chaveAcesso);
}

void EnvioCTe::aplicarSituacaoCTe(const core::TRetornoManager& resultado, bool aplicaDigitacao)
{
    // The qualifier is needed: without it the name would find this method, which would call itself
    // without end.
    edoc::aplicarSituacaoCTe(resultado, aplicaDigitacao);
}

core::TRetornoManager EnvioCTe::consultarCTe(const QString& chave, double id_cte)
{
    // The key goes along with the reply into the reader, and the normalising step then ties the
    // result to id_cte.
    return normalizarRetorno(lerConsultaNFe(c_.spdCTe->ConsultarCT(chave), chave), id_cte);
}

void EnvioCTe::resolverSelecaoCTe(db::Query& selecao)
{
    edoc::resolverSelecaoCTe(selecao, passos(), int(forma().codigo), [this](double id, const QString& chave) { resolverCTe(id, chave); });
}

PassosSelecaoCTe EnvioCTe::passos()
{
    PassosSelecaoCTe p = passosSelecaoCTeDe(c_);
    // The shared steps come from the context; only the validation is replaced, so that it runs
    // through validaEnvioCTe with the current form and load list.
    p.valida = [this](const QString& operacao, db::Query& selecao) { return validaEnvioCTe(operacao, selecao); };
    return p;
}

core::TRetornoManager EnvioCTe::resolverCTe(double id_cte, const QString& chave) { return fluxo().resolver(id_cte, chave); }

std::vector<core::TRetornoManager> EnvioCTe::pedirEnvioLoteCTe(const std::vector<TCTe>&)
{
    // Refuses instead of sending the batch one by one; transmitirCTe uses enviarUmPorVez for that.
    throw Error(QStringLiteral("O componente de CT-e envia um CT-e por pedido."));
}

core::TRetornoManager EnvioCTe::retornoLoteCTe(const TCTe&, const core::TRetornoManager&)
{
    throw Error(QStringLiteral("O componente de CT-e envia um CT-e por pedido."));
}

void EnvioCTe::cancelarCTeNoBanco(double id_cte, const QString& dataCancelamento, DadosCancelamentoNFe& dados)
{
    cancelarCTeBanco(int(id_cte), dataCancelamento, dados);
}

RespostaCancelamentoCTe EnvioCTe::pedirCancelamentoCTe(const PedidoCancelamentoCTe& pedido)
{
    // The event's time comes from core::dataServidor(), written with the time zone given in the
    // request.
    const QString momento = core::formatarDataHoraFuso(core::dataServidor(), pedido.fuso);
    return retornoCancelamentoCTe(c_.spdCTe->CancelarCTEvento(pedido.chave, pedido.protocolo, pedido.justificativa, momento, QStringLiteral("1")));
}

} // namespace kavro::edoc
