// The frame's NF-e send with its follow-up points, the same on both managers; each gives its batch.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "edoc/motor/ControleEnvioEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::edoc {

void TF_eDoc_Base::enviarNFeComAcompanhamentos(db::Query& selecao, IAcompanhamentosEdoc& a, const std::function<void(db::Query&)>& lote,
                                               const OpcoesEnvioNFeGerenciador& opcoes)
{
    if (!verificaSelecaoEnvioResolucao(QStringLiteral("E")))
        return;
    const bool romaneio = abaExibida(TabSheetRomaneio);
    try {
        limparLog();
        if (romaneio) {
            a.validarPreAutorizacoesSupplierPay();
            a.verificaPreAutorizacaoCartao();
        }
        lote(selecao);
        if (romaneio) {
            a.enviarFaturamentoSupplierPay();
            a.solicitarBoletosSupplierPay();
            a.capturarTransacoesCartao();
        }
        exibirLog(QString(), Qt::black);
        // the service manager's bank slips read the selection as the batch left it
        a.processarBoletosPorTipoRemessa(opcoes.boletosNaSelecaoRefeita ? *selecionarNFe() : selecao);
        try {
            a.previewValePallet(selecao);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception&) {
            // the voucher's preview never stops the send
        }
        reselecionarNFe(selecao);
        if (utilizaSistemaMonitoramento)
            a.enviarViagemMonitoramentoRomaneios();
        if (utilizaIntegracaoSafeTrace)
            a.enviarRomaneiosSafeTrace();
        // the company's own parameters: Q_ParametrosVendas holds the flag of layout "R" only
        if (integraMonitoramentoViagensEnvio(empresaAtual(), opcoes.layoutsMonitoramento))
            a.integrarMonitoramentoViagens();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        reselecionarNFe(selecao);
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

} // namespace kavro::edoc
