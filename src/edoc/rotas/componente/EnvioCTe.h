#pragma once
// The road of the plant's own CT-e through the CT-e component, without the manager's controls: the
// checks before a send or a resolve, the send one CT-e per request in the order of the active grid, the
// emission form stamped on each CT-e, the resolve of CT-e left in processing with its consult, and the
// result line. A CT-e is committed in P before it is sent and moves on only by an answer of the tax
// authority (the send never applies D); a lost reply leaves it in P until a resolve tells its fate.
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/fluxos/FluxoCTe.h"
#include "edoc/motor/fluxos/IRotaCTe.h"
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
struct ContextoEnvioCTe {
    TspdCTe* spdCTe = nullptr;
    ui::Progress log;
    std::function<void()> limparLog;
    // The chosen CT-e emission form with the contingency reason of the reason box.
    std::function<TFormaEmissao()> formaEmissao;
    // The CT-e's TX2 document (fills cte.CTe and cte.chave_acesso; raises on a missing key).
    std::function<void(TCTe&)> gerarTX2;
    // The pre-send check of one CT-e (validarDadosCTe); false skips it, its messages in the log.
    std::function<bool(const QString& chave, double id_cte)> validarDados;
    // The service's exception reply check (validaException).
    std::function<void(const QString&)> validaException;
    // The e-mail after a complete send, over the selection.
    std::function<void(db::Query&)> email;
    // The insurance registration of the selection after a send or a resolve (averbarSeguroCTe).
    std::function<void(db::Query&)> averbar;
    // Marks the selection's rows again in the current list.
    std::function<void(db::Query&)> reselecionar;
    // The load list the manager is on; 0 outside one.
    double sequencialRomaneio = 0;
};

// The component's XML of a key (folder + key + "-cte.xml"); nullopt when absent.
std::optional<QStringList> xmlDestinatarioCTe(const QString& pasta, const QString& chave);

// The CT-e component's road (IRotaCTe) with the manager's actions over the selection; the workflow is
// FluxoCTe's.
class EnvioCTe : public IRotaCTe {
public:
    explicit EnvioCTe(ContextoEnvioCTe contexto);

    // The precondition of a send ("E") or a resolve ("R") of the selection (IN-list key 1): every check
    // runs and each failing one shows its warning.
    bool validaEnvioCTe(const QString& operacao, db::Query& selecao);
    // The send action: the precondition, the log cleared, the transmission in `ordemGrade` (the active
    // grid's NUMERO_DOCUMENTO in its order), then the insurance; a failure marks the selection again
    // and goes to the log in red.
    void enviarCTe(db::Query& selecao, const QStringList& ordemGrade);
    // One request per CT-e. An error before the reply ends the run and is raised again; one after the
    // reply is logged in red and the next CT-e follows. The e-mail follows a complete run. The last result.
    core::TRetornoManager transmitirCTe(db::Query& selecao, const QStringList& ordemGrade);
    // The component's consult of a key read (with the text fallback) and normalised for CT-e `id_cte`.
    core::TRetornoManager consultarCTe(const QString& chave, double id_cte) override;
    // The resolve action over the selection from its current row (Normal only), then the insurance.
    void resolverSelecaoCTe(db::Query& selecao);
    // The resolve of one CT-e: consult, state applied with D allowed, result line; failures in red.
    core::TRetornoManager resolverCTe(double id_cte, const QString& chave);
    void exibirResultadoCTe(const core::TRetornoManager& resultado);

    // IRotaCTe: the component's synchronous send and its reply, the consult read again as the resolve.
    std::optional<core::TRetornoManager> pedirEnvioCTe(const TCTe& cte, const QString& chaveLinha) override;
    // The CT-e never reached the component's transmission (its conversion or signature failed).
    bool envioNaoTransmitidoCTe(const std::exception&) const override { return !transmitido_; }
    core::TRetornoManager retornoEnvioCTe(const TCTe& cte, const QString& chaveLinha, const core::TRetornoManager& leitura) override;
    core::TRetornoManager pedirResolucaoCTe(double id_cte, const QString& chave, const core::TRetornoManager& consultado) override;
    void completarXmlCTe(double id_cte, const core::TRetornoManager& resultado) override;
    void aplicarSituacaoCTe(const core::TRetornoManager& resultado, bool aplicaDigitacao) override;
    // The component asks one CT-e per request: a batch is refused.
    std::vector<core::TRetornoManager> pedirEnvioLoteCTe(const std::vector<TCTe>& lote) override;
    core::TRetornoManager retornoLoteCTe(const TCTe& cte, const core::TRetornoManager& linha) override;
    // The cancellation: the package, the component's event (its status, protocol, date and XML read
    // from the event reply).
    void cancelarCTeNoBanco(double id_cte, const QString& dataCancelamento, DadosCancelamentoNFe& dados) override;
    RespostaCancelamentoCTe pedirCancelamentoCTe(const PedidoCancelamentoCTe& pedido) override;
    void completarCancelamentoCTe(const PedidoCancelamentoCTe&, RespostaCancelamentoCTe&) override {}

private:
    FluxoCTe fluxo();
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    TFormaEmissao forma() const;
    PassosSelecaoCTe passos();
    // Stores the component's XML of the key on the CT-e; the lines read, empty when there is no file.
    QStringList guardarXmlDaPasta(double id_cte, const QString& chave);
    ContextoEnvioCTe c_;
    // the last CT-e was handed to the component's transmission
    bool transmitido_ = false;
};

} // namespace kavro::edoc
