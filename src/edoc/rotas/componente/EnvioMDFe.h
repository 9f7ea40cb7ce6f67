#pragma once
// The road of manifests through the MDF-e component, without the manager's controls: the lists of the
// tab, the checks before a send or a resolve, one run of synchronous sends under one batch number, the
// resolve of manifests left in processing and the situation consult. A manifest is committed in P
// before it is sent and moves on only by an answer of the tax authority; a lost reply leaves it in P
// until a consult tells its fate.
#include "edoc/motor/DocumentoMDFe.h"
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/ListasMDFe.h"
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "edoc/motor/fluxos/IRotaMDFe.h"
#include "edoc/motor/fluxos/SelecaoMDFe.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// What the road asks of the manager that runs it.
struct ContextoEnvioMDFe {
    TspdMDFe* spdMDFe = nullptr;
    ui::Progress log;
    std::function<void()> limparLog;
    std::function<TFormaEmissao()> formaEmissao;
    // The service's exception reply check (validaException).
    std::function<void(const QString&)> validaException;
    // The e-mail after a complete run, over the selection reopened.
    std::function<void(db::Query&)> email;
    // Marks the selection's rows again in the current list.
    std::function<void(db::Query&)> reselecionar;
    ParametrosTX2MDFe tx2;
};

// The MDF-e component's road (IRotaMDFe) with the checks and the actions over the selection; the send,
// resolve, cancellation and closing are FluxoMDFe's over it.
class EnvioMDFe : public IRotaMDFe {
public:
    explicit EnvioMDFe(ContextoEnvioMDFe contexto);

    // The checks of the selection before a send or a resolve (SelecaoMDFe's).
    void verificaNotasRomaneioMDFe(db::Query& selecao);
    bool verificaSelecaoEnvioResolucaoMDFe(char operacao, db::Query& selecao);
    // The send action: the checks, the run in `ordemGrade` (the grid's NUMERO_MDFE in order), the
    // reselection; a failure is logged in red after the reselection.
    void transmitirMDFe(db::Query& selecao, const QStringList& ordemGrade);
    // One run: one batch number; for each manifest the form of emission, P, its TX2, its send, its XML
    // and its result. A failure stops the run and is raised again. The e-mail follows a complete run.
    core::TRetornoManager enviarLoteMDFe(db::Query& selecao, const QStringList& ordemGrade);
    // The resolve action over the selection (normal mode only).
    void resolverMDFeSelecionados(db::Query& selecao);
    // The resolve of one manifest; a failure is logged in red.
    void resolverMDFe(double id_mdfe, const QString& chave);
    // The component's situation consult of one key, normalised for manifest `id_mdfe`.
    core::TRetornoManager consultarSituacaoMDFe(const QString& chave, double id_mdfe);
    void exibirResultadoMDFe(const core::TRetornoManager& resultado);
    // Runs the action, then marks the selection again (SelecaoMDFe's).
    void executarEReselecionar(db::Query& selecao, const std::function<void()>& corpo);

    // IRotaMDFe: the component's consult is the answer (no request of its own), its folder's XML.
    core::TRetornoManager consultarMDFe(const QString& chave, double id_mdfe) override { return consultarSituacaoMDFe(chave, id_mdfe); }
    core::TRetornoManager pedirResolucaoMDFe(double id_mdfe, const QString& chave, const QString& numero,
                                             const core::TRetornoManager& consultado) override;
    bool pedeCorrecaoDoResolvido() const override { return false; }
    void completarXmlMDFe(double id_mdfe, const core::TRetornoManager& resultado) override;
    void aplicarRetornoMDFe(const core::TRetornoManager& resultado, bool resolvendo) override;
    // The component sends one manifest per request (synchronous, its folder's XML kept); its events
    // read the manifest with its company state's zone.
    void verificarEnvioMDFe() override {}
    bool umMDFePorPedido() const override { return true; }
    std::vector<core::TRetornoManager> pedirEnvioMDFe(const std::vector<MDFeDoLote>& lote) override;
    // No manifest of the last request reached the component's transmission (a conversion or signature failed).
    bool envioNaoTransmitidoMDFe(const std::exception&) const override { return !transmitido_; }
    core::TRetornoManager retornoEnvioMDFe(const MDFeDoLote& mdfe, const core::TRetornoManager& leitura) override;
    RespostaCancelamentoMDFe pedirCancelamentoMDFe(double id_mdfe, const QString& justificativa) override;
    void pedirEncerramentoMDFe(double id_mdfe) override;

private:
    FluxoMDFe fluxo();
    SelecaoMDFe selecaoMDFe() const;
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    ContextoEnvioMDFe c_;
    // a manifest of the last request was handed to the component's transmission
    bool transmitido_ = false;
};

} // namespace kavro::edoc
