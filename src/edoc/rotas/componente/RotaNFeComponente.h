#pragma once
// The road of NF-e through the NF-e and NFC-e components (IRotaNFe), transport only: a batch of TX2
// documents converted, signed, transmitted and its receipt consulted; one NF-e sent alone ignoring
// the mode; the consult by key and the receipt of a whole batch; the XML the component keeps in its
// folder; a cancellation's event and consult; the voiding of a number range. What is committed before
// the component is asked and what of its answer is applied is FluxoNFe's. Also the EPEC batch of
// stored XML and the XML export of the native manager.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/ContextoEnvioNFeComum.h"
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/fluxos/FluxoInutilizacao.h"
#include "edoc/motor/fluxos/IRotaNFe.h"

#include <QColor>
#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// What the road asks of the manager that runs it.
struct ContextoEnvioNFe : ContextoEnvioNFeComum {
    TspdNFe* spdNFe = nullptr;
    // The cancellation of an NFC-e goes through its own component.
    TspdNFCe* spdNFCe = nullptr;
    bool isNFCe = false;
    // The service's exception reply check (validaException).
    std::function<void(const QString&)> validaException;
    // A cancellation the authority reports and the database has not seen (setarSituacaoNFeCancelada).
    std::function<void(const core::TRetornoManager&)> cancelada;
    int numeroTentativas = 2;
    int intervaloConsulta = 5000;
};

class RotaNFeComponente : public IRotaNFe, public IRotaInutilizacao {
public:
    explicit RotaNFeComponente(ContextoEnvioNFe contexto);

    // --- The manager's entries, each into FluxoNFe over this road
    core::TRetornoManager enviarLoteNFe(db::Query& selecao);
    void aplicarSituacaoNFe(const core::TRetornoManager& resultado, bool reenvio);
    core::TRetornoManager enviarNFeIgnorandoModo(double id_nota);
    void resolverNFeFacade(db::Query& Q_Notas);
    // The stored XML of each row of q_notas from its current row, sent as one batch.
    void enviarNFeEpecCompleto(db::Query& q_notas);
    // Writes each NF-e of the selection once as caminho/key.xml; a stored service error reply raises.
    void exportarXmlNFe(db::Query& selecao, const QString& caminho);
    // The coloured result line of a document in the log.
    void exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento);

    // --- IRotaNFe
    bool lotePermitidoNFe(db::Query&) override { return true; }
    void iniciarLoteNFe() override;
    void emProcessamentoNFe(int) override {}
    void incluirNoLoteNFe(const TNFe& nfe, db::Query& selecao) override;
    // The batch transmitted, its receipt consulted (consults that fail are as unanswered ones), the
    // receipt number and the component's XML of each NF-e stored, each protocol read.
    void pedirLoteNFe(db::Query& selecao, const std::function<void(const core::TRetornoManager&)>& aplicar) override;
    // The batch never reached the component's transmission (its conversion or signature failed).
    bool loteNaoTransmitidoNFe(const std::exception&) const override { return !transmitido_; }
    RespostaEnvioNFe pedirNFeIgnorandoModo(const TNFe& nfe, const QString& chave) override;
    // The component's situation consult of one key, normalised for NF-e `id_nota`.
    core::TRetornoManager consultarNFe(const QString& chave, double id_nota) override;
    // The component resolves by the consult itself.
    core::TRetornoManager pedirResolucaoNFe(int, const QString&, const core::TRetornoManager& consultado) override { return consultado; }
    // Stores the component's XML of the key when the row's is empty.
    void completarXmlNFe(double id_nota, const QString& chave) override;
    // The receipt of the current row (in P, with a receipt shared by more than one NF-e) when the
    // authority has processed it: each NF-e of it still in P with its protocol.
    std::optional<std::vector<core::TRetornoManager>> consultarReciboNFe(db::Query& selecao) override;
    void aplicarAutorizadaNFe(const core::TRetornoManager& resultado) override;
    void aplicarCanceladaNFe(const core::TRetornoManager& resultado) override;
    void descartarNFe(const QString&) override {}
    // The event through the component (the NF-e's database side before it, the NFC-e's coupon and
    // database side only once cancelled), the consult after it.
    bool processamentoAntesDoCancelamento() const override { return !c_.isNFCe; }
    RespostaCancelamentoNFe pedirCancelamentoNFe(double id_nota_fiscal, db::Query& nota, DadosCancelamentoNFe& dados,
                                                 const LinhaCancelamentoNFe& linha) override;
    void gravarCancelamentoNFe(double id_nota_fiscal, db::Query& nota, const RespostaCancelamentoNFe& resposta, DadosCancelamentoNFe& dados,
                               const LinhaCancelamentoNFe& linha) override;
    bool cancelaFaturamento() const override { return true; }

    // --- IRotaInutilizacao: the component's InutilizarNF.
    RespostaInutilizacao pedirInutilizacao(const PedidoInutilizacao& pedido) override;

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    TspdNFe& spd() const;
    QString modoAtual() const;
    QString pastaXml() const;
    QString transmitir(const QString& tx2);

    ContextoEnvioNFe c_;
    QString lote_;
    int quantidade_ = 0;
    // the last batch was handed to the component's transmission
    bool transmitido_ = false;
};

} // namespace kavro::edoc
