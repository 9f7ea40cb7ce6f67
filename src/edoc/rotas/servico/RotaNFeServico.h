#pragma once
// The road of NF-e through the fiscal-document service, without the manager's controls: one TX2 batch
// per send posted to "/ManagerAPIWeb/nfe/envia" and consulted by its batch number, each line applied to
// its NF-e; the EPEC re-send ignoring the mode; the authorised XML, the discard, the consult and the
// resolve by key; the resolve of a selection; the XML export and the recording of a cancelled NF-e.
//
// A document is never lost: each NF-e is committed in P before the request and only what the service
// reports moves it on. A request that gets no reply (a time-out, a refused or dropped connection)
// leaves the NF-e in P, and nothing is discarded on a guess; the resolve then asks the service. Each
// state's writes are one unit of work: A with its protocol, date and XML (fetched first), D with its
// emission form 1.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/rotas/componente/CancelamentoNFe.h"
#include "edoc/motor/ContextoEnvioNFeComum.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/rotas/servico/RetornoServicoEdoc.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class ConexaoServicoEdoc;

// What the road asks of the manager that runs it.
struct ContextoEnvioNFeServico : ContextoEnvioNFeComum {
    const ConexaoServicoEdoc* servico = nullptr;
    // The service's NumeroAutomatico for "NFE" (consultarNumeracaoAutomatica).
    std::function<QString()> numeracaoAutomatica;
    // The purchase-order tab is the one shown: an inbound NF-e and a return are not sent together.
    bool abaOrdemCompra = false;
    AbaRetornoServico aba;
};

// The printer line (impressora_edoc) of the service manager's NF-e: the preference row's printer when
// the user has a row whose utiliza_impressao_edoc is not 0, unless it is 1 with the printer box on its
// first entry ("Impressora Padrão eDoc"); null otherwise (the service's default printer).
QVariant impressoraTX2NFeServico(bool temPreferencia, int utilizaImpressaoEdoc, const QString& impressora, int indiceCaixa);

// The NF-e document's options of the service manager: the printer line given, the presumed-credit
// part for every item that has one (the company switch not read), the queries that write every
// referenced document (consultasTX2NFeServico).
struct ParametrosTX2NFe;
ParametrosTX2NFe parametrosTX2NFeServico(const QString& ambiente, const QVariant& impressora, const QString& csrt);

// The three lines of the refusal when the service numbers the NF-e itself.
extern const QString kNumeracaoAutomaticaNFeServico;

class EnvioNFeServico {
public:
    explicit EnvioNFeServico(ContextoEnvioNFeServico contexto);

    // gerarNumeroLoteNFe: "NumLote=" + the next number of kavro_nfe.sq_numero_lote appended; the number.
    static double gerarNumeroLoteNFe(QStringList& lote);

    // The batch over the selection (checked before): the numbering and mixed-type refusals, P for each
    // NF-e with its document, the POST, the consult by batch number at once and each line applied to
    // its NF-e. The last result; an exception ends the batch with its message.
    core::TRetornoManager enviarLoteNFe(db::Query& selecao);
    // An EPEC NF-e registered in contingency, sent alone with "ignorarmodo=true"; applied without a
    // further re-send.
    core::TRetornoManager enviarNFeIgnorandoModo(double id_nota, const QString& chave);
    // Writes the result's state: A (with the XML, one unit), G, C, P (an EPEC registration re-sent
    // alone when `reenvio`), D (discarded at the service first; with emission form 1, one unit).
    void aplicarSituacaoNFe(const core::TRetornoManager& resultado, bool reenvio);
    // The XML of an authorised NF-e: the line's recipient XML, else the service's stored one. A request
    // without reply raises " Falha ao obter o XML da NFe!"; an exception reply gives two blanks.
    QString obterXmlNFe(const core::TRetornoManager& resultado);
    // Writes the XML of obterXmlNFe on its own (a stored XML is never replaced by the blanks).
    void buscarXmlNFe(const core::TRetornoManager& resultado);
    void descartarNFe(const QString& chave);
    core::TRetornoManager consultarNFe(const QString& chave, double id);
    // Consults the NF-e and asks the service to resolve it when it is still open there; the result
    // applied and shown. Failures go to the log in red.
    core::TRetornoManager resolverNFe(int id, const QString& chave);
    // The resolve of Q_Notas from its current row (Normal and SCAN only), then the follow-ups.
    void resolverNFeFacade(db::Query& Q_Notas);
    // The service's stored XML of the key written to caminho/key.xml.
    void exportarXmlNFe(const QString& chave, const QString& caminho, double id);
    // buscarXmlCancelamentoNFe: the recipient's cancellation XML cut after "</procCancNFe>"; empty on
    // any failure.
    QString buscarXmlCancelamentoNFe(const QString& chave);
    // A cancellation the service reports: its cancellation XML fetched, then the native recording
    // (the package once, the state C).
    void setarSituacaoNFeCancelada(double id_nota, const QString& chave, const QString& protocolo, const QString& data);
    void exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento);

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    const ConexaoServicoEdoc& servico() const;
    TFormaEmissao forma() const;
    // The batch posted; its consult's lines.
    QStringList postaLote(const QStringList& lote, double numero);
    core::TRetornoManager montarRetorno(int id, const QString& chave, bool reconsultar, const QString& linha);
    void aplicarAutorizada(const core::TRetornoManager& r);

    ContextoEnvioNFeServico c_;
    DadosCancelamentoNFe dadosCancelamento_;
};

} // namespace kavro::edoc
