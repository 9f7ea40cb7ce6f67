#pragma once
// The road of NF-e (and of the NFS-e's cancellation) through the fiscal-document service (IRotaNFe),
// transport only: one TX2 batch per send posted to "/ManagerAPIWeb/nfe/envia" and consulted by its
// batch number, each line read as the answer of the NF-e its key was written for; the re-send ignoring
// the mode; the authorised XML, the discard, the consult and the resolve by key; the cancel request,
// its reply and the consult; the XML export and the recording of a cancelled NF-e. What is committed
// before the service is asked and what of its answer is applied is FluxoNFe's.
//
// A request that gets no reply (a time-out, a refused or dropped connection) leaves the NF-e in P, and
// nothing is discarded on a guess; the resolve then asks the service. Each state's writes are one unit
// of work: A with its protocol, date and XML (fetched first), D with its emission form 1.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/fluxos/FluxoNFe.h"
#include "edoc/motor/fluxos/IRotaNFe.h"
#include "edoc/motor/ContextoEnvioNFeComum.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/rotas/servico/RetornoServicoEdoc.h"

#include <QColor>
#include <QHash>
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
    // The cancellation's: the NFS-e tab is the one shown (the NFS-e request) and the company's parameter
    // row (cnpj digits, edoc_grupo, cidade).
    bool abaNFSe = false;
    QString cnpj, grupo, cidade;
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

class RotaNFeServico : public IRotaNFe {
public:
    explicit RotaNFeServico(ContextoEnvioNFeServico contexto);

    // gerarNumeroLoteNFe: "NumLote=" + the next number of kavro_nfe.sq_numero_lote appended; the number.
    static double gerarNumeroLoteNFe(QStringList& lote);

    // --- The manager's entries, each into FluxoNFe over this road
    core::TRetornoManager enviarLoteNFe(db::Query& selecao);
    core::TRetornoManager enviarNFeIgnorandoModo(double id_nota, const QString& chave);
    void aplicarSituacaoNFe(const core::TRetornoManager& resultado, bool reenvio);
    core::TRetornoManager resolverNFe(int id, const QString& chave);
    void resolverNFeFacade(db::Query& Q_Notas);
    // Keeps the reply's message (mensagemCancelamento) and answers the NF-e's state at the service.
    core::TRetornoManager validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave_acesso);
    QString mensagemCancelamento;

    // The XML of an authorised NF-e: the line's recipient XML, else the service's stored one. A request
    // without reply raises " Falha ao obter o XML da NFe!"; an exception reply gives two blanks.
    QString obterXmlNFe(const core::TRetornoManager& resultado);
    // Writes the XML of obterXmlNFe on its own (a stored XML is never replaced by the blanks).
    void buscarXmlNFe(const core::TRetornoManager& resultado);
    // The service's stored XML of the key written to caminho/key.xml.
    void exportarXmlNFe(const QString& chave, const QString& caminho, double id);
    // buscarXmlCancelamentoNFe: the recipient's cancellation XML cut after "</procCancNFe>"; empty on
    // any failure.
    QString buscarXmlCancelamentoNFe(const QString& chave);
    // A cancellation the service reports: its cancellation XML fetched, then the native recording
    // (the package once, the state C).
    void setarSituacaoNFeCancelada(double id_nota, const QString& chave, const QString& protocolo, const QString& data);
    void exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento);

    // --- IRotaNFe
    // The refusal of a service that numbers NF-e itself; an inbound NF-e and a return are not sent together.
    bool lotePermitidoNFe(db::Query& selecao) override;
    void iniciarLoteNFe() override;
    // The carrier rule of an NF-e put in P.
    void emProcessamentoNFe(int id_nota) override;
    void incluirNoLoteNFe(const TNFe& nfe, db::Query& selecao) override;
    void pedirLoteNFe(db::Query& selecao, const std::function<void(const core::TRetornoManager&)>& aplicar) override;
    // The batch's post was refused before it was sent (no connection to the service).
    bool loteNaoTransmitidoNFe(const std::exception& falha) const override;
    RespostaEnvioNFe pedirNFeIgnorandoModo(const TNFe& nfe, const QString& chave) override;
    core::TRetornoManager consultarNFe(const QString& chave, double id) override;
    // "/nfe/resolve" by key, then the consult again. A reply that is a failure discards the NF-e at the
    // service (unless it is unknown there or the certificate expired) and puts it back in D; a request
    // without reply leaves it in P.
    core::TRetornoManager pedirResolucaoNFe(int id, const QString& chave, const core::TRetornoManager& consultado) override;
    void completarXmlNFe(double, const QString&) override {}
    std::optional<std::vector<core::TRetornoManager>> consultarReciboNFe(db::Query&) override { return std::nullopt; }
    // A with the XML of obterXmlNFe in one unit (fetched before anything is written).
    void aplicarAutorizadaNFe(const core::TRetornoManager& resultado) override;
    void aplicarCanceladaNFe(const core::TRetornoManager& resultado) override;
    void descartarNFe(const QString& chave) override;
    // CANCELAR_NFE, then the NF-e's or the NFS-e's cancel request, its reply and the consult of the
    // document's own key; an NF-e's C with the service's cancellation XML (an NFS-e ends at the commit).
    bool processamentoAntesDoCancelamento() const override { return true; }
    RespostaCancelamentoNFe pedirCancelamentoNFe(double id_nota_fiscal, db::Query& nota, DadosCancelamentoNFe& dados,
                                                 const LinhaCancelamentoNFe& linha) override;
    void gravarCancelamentoNFe(double id_nota_fiscal, db::Query& nota, const RespostaCancelamentoNFe& resposta, DadosCancelamentoNFe& dados,
                               const LinhaCancelamentoNFe& linha) override;
    bool cancelaFaturamento() const override { return !c_.abaNFSe; }

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    const ConexaoServicoEdoc& servico() const;
    // The connection configured for a cancellation.
    const ConexaoServicoEdoc& servicoConfigurado() const;
    TFormaEmissao forma() const;
    // The batch posted; its consult's lines.
    QStringList postaLote(const QStringList& lote, double numero);
    core::TRetornoManager montarRetorno(int id, const QString& chave, bool reconsultar, const QString& linha);

    ContextoEnvioNFeServico c_;
    DadosCancelamentoNFe dadosCancelamento_;
    QStringList lote_;
    double numeroLote_ = 0;
    QHash<QString, int> idsPorChave_;
    // the last batch's post was answered by the service
    bool postado_ = false;
};

} // namespace kavro::edoc
