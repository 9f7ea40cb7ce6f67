#pragma once
// The road of manifests through the fiscal-document service, without the manager's controls: the lot of
// the selection under one number posted as TX2, a consult per key of its reply, each consult line read
// and applied to its manifest; the service's state setters (the cancelled one consults the service for
// its date and cancellation XML), the XML, the consult and the discard by key, the resolve of manifests
// left in processing, the status text and the mode change.
//
// A manifest is committed in P (with its emission form) before the lot is posted and moves on only by
// what the service reports. A request that gets no reply leaves it in P and discards nothing: the
// resolve asks the service again. A stored XML is never replaced by the blanks of an exception reply.
// The status text and the mode change are the form's (U_eDoc_MDFe.cpp); the status reader is here.
#include "edoc/motor/DocumentoMDFe.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/fluxos/IRotaMDFe.h"
#include "edoc/rotas/servico/RetornoServicoEdoc.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class ConexaoServicoEdoc;
class SelecaoMDFe;

struct ContextoEnvioMDFeServico {
    const ConexaoServicoEdoc* servico = nullptr;
    ui::Progress log;
    std::function<void()> limparLog;
    std::function<TFormaEmissao()> formaEmissao;
    // The service's NumeroAutomatico for "MDFE" (consultarNumeracaoAutomatica).
    std::function<QString()> numeracaoAutomatica;
    // The status refresh before a send or a resolve (atualizarStatusMDFe).
    std::function<void()> atualizarStatus;
    // Marks the selection's rows again in the current list.
    std::function<void(db::Query&)> reselecionar;
    // The return log (Registra_Log_Retorno of "F_eDoc", "insert").
    std::function<void(const QString&)> registraRetorno;
    ParametrosTX2MDFe tx2;
};

// What the status text of ".../mdfe/status" tells: the environment, the mode in force and the tax
// authority's situation; `indiceModo` 1 (contingency) unless the mode reads exactly "Normal".
struct StatusServicoMDFe {
    QString ambiente;
    QString modo;
    int indiceModo = 0;
    QString sefaz;
};
StatusServicoMDFe lerStatusMDFe(const QString& retorno);

// The access key of one line of the lot's reply: a line holding "999" or "CONTINGÊNCIA" (any case) is
// read from its start, any other after its first field; the text before the next delimiter.
QString chaveLinhaLoteMDFe(const QString& linha, const QString& delimitador);
// A line of the consult after a send (its field list has no cstat) in the positions of the reader.
QString linhaConsultaLoteMDFe(const QString& linha, const QString& delimitador);

// The service's road of MDF-e (IRotaMDFe) with its lot send; the resolve's workflow is FluxoMDFe's.
class EnvioMDFeServico : public IRotaMDFe {
public:
    explicit EnvioMDFeServico(ContextoEnvioMDFeServico contexto);

    // The send action: the load list's NF-e check, the selection's check "E", the status, the lot, the
    // reselection; a failure logged in red after the reselection.
    void enviarMDFe(db::Query& selecao);
    // The lot (FluxoMDFe's): numbering refusal, P for each manifest with its form and TX2, the POST, the
    // audit rows, a consult per key and each line applied. A failing line is logged in red and the next
    // applied.
    void montarEnviarLoteMDFe(db::Query& selecao);

    // The result's XML stored, then its state written by its letter (D only while resolving, with the
    // discard at the service).
    void tratarRetornoMDFe(const core::TRetornoManager& resultado, bool resolvendo);
    void salvarXmlMDFe(const core::TRetornoManager& resultado);
    // C after a new consult of the key, with the cancellation XML and the consulted date.
    void setarSituacaoMDFeCancelado(const QString& chave, double id_mdfe);
    // The cancellation XML of the key cut after "</procCancMDFe>"; empty on any failure.
    QString buscarXmlCancelamentoMDFe(const QString& chave);
    core::TRetornoManager consultarMDFe(const QString& chave, double id_mdfe) override;
    void descartarMDFe(const QString& chave);
    void exibirResultadoMDFe(const core::TRetornoManager& resultado);

    // The resolve action (normal mode only): each selected manifest resolved, then the reselection.
    void resolverMDFe(db::Query& selecao);
    // One manifest: consulted, asked to resolve when still open at the service, the result applied and
    // shown; a failure is logged in red.
    void resolverUmMDFe(double id_mdfe, const QString& chave, const QString& numero);

    // IRotaMDFe: the resolve's POST (recorded in the return log; a reply with a failure puts the
    // manifest in D and discards it unless unknown there, a request without reply leaves it in P), then
    // the consult; the service's XML and its C and D.
    core::TRetornoManager pedirResolucaoMDFe(double id_mdfe, const QString& chave, const QString& numero,
                                             const core::TRetornoManager& consultado) override;
    bool pedeCorrecaoDoResolvido() const override { return true; }
    void completarXmlMDFe(double, const core::TRetornoManager&) override {}
    void aplicarRetornoMDFe(const core::TRetornoManager& resultado, bool resolvendo) override { tratarRetornoMDFe(resultado, resolvendo); }
    // The send: refused while the service numbers MDF-e itself; the whole lot in one POST (its reply and
    // consults in the return log), each consult line with its key. The events: the manifest's row, the
    // body with every value URL-encoded (a justification holding "&" or "=" stays one field); the
    // cancellation's reply "protocol|status|message", the closing's reply told in red.
    void verificarEnvioMDFe() override;
    bool umMDFePorPedido() const override { return false; }
    std::vector<core::TRetornoManager> pedirEnvioMDFe(const std::vector<MDFeDoLote>& lote) override;
    // The send's post was refused before it was sent (no connection to the service).
    bool envioNaoTransmitidoMDFe(const std::exception& falha) const override;
    core::TRetornoManager retornoEnvioMDFe(const MDFeDoLote& mdfe, const core::TRetornoManager& leitura) override;
    RespostaCancelamentoMDFe pedirCancelamentoMDFe(double id_mdfe, const QString& justificativa) override;
    void pedirEncerramentoMDFe(double id_mdfe) override;

private:
    FluxoMDFe fluxo();
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    const ConexaoServicoEdoc& servico() const;
    TFormaEmissao forma() const;
    void registra(const QString& texto) const;
    // The status refreshed when the selection has rows, the action, the reselection; a failure is
    // logged in red after the reselection.
    void executarEReselecionar(db::Query& selecao, const std::function<void()>& corpo);
    // The checks and the walk of a selection both roads share (the load list, the selection).
    SelecaoMDFe regrasMDFe();
    core::TRetornoManager montarRetorno(double id, const QString& chave, bool reconsultar, const QString& linha);

    ContextoEnvioMDFeServico c_;
    // the last send's post was answered by the service
    bool postado_ = false;
};

} // namespace kavro::edoc
