/*
 * Runs the send as one chain of blocking calls, where the options in p decide which follow-ups
 * take part and the first failure skips the rest, the pallet preview apart.
 */
#include "edoc/OrdemAcompanhamentosEdoc.h"

#include "edoc/AcompanhamentosEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"

namespace kavro::edoc {

void enviarComAcompanhamentos(IAcompanhamentosEdoc& a, db::Query& selecao, const PassosEnvioAcompanhado& p)
{
    try {
        p.limparLog();
        if (p.romaneio) {
            a.validarPreAutorizacoesSupplierPay();
            a.verificaPreAutorizacaoCartao();
        }
        p.transmitir();
        if (p.romaneio) {
            a.enviarFaturamentoSupplierPay();
            a.solicitarBoletosSupplierPay();
            a.capturarTransacoesCartao();
        }
        p.log(QString(), Qt::black);
        // Without a selecaoBoletos callback the slips read the selection the caller passed in.
        a.processarBoletosPorTipoRemessa(p.selecaoBoletos ? p.selecaoBoletos() : selecao);
        try {
            a.previewValePallet(selecao);
        } catch (const Abort&) {
            throw;
        } catch (const std::exception&) {
            // the voucher's preview never stops the send
        }
        p.reselecionar();
        if (p.monitoramento)
            a.enviarViagemMonitoramentoRomaneios();
        if (p.safeTrace)
            a.enviarRomaneiosSafeTrace();
        if (p.integraMonitoramento && p.integraMonitoramento())
            a.integrarMonitoramentoViagens();
    } catch (const Abort&) {
        // An Abort goes on to the caller with no reselection and no red text; other exceptions are
        // reported below and end here, so the caller sees a normal return.
        throw;
    } catch (const std::exception& e) {
        p.reselecionar();
        p.log(QString(), Qt::red);
        p.log(exceptionMessage(e), Qt::red);
    }
}

} // namespace kavro::edoc
