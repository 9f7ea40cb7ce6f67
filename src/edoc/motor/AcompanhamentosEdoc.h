#pragma once
// The follow-ups the fiscal-document manager runs around an NF-e's authorisation (Supplier Pay, card
// transactions, bank slips by remittance type, the pallet voucher, trip monitoring, traceability, the
// carrier's e-mail and the customer's expedition file), called by the send, the resolve, the e-mail
// re-send and the cancellation in the order of their trigger. The manager holds one; this default does
// nothing, and the follow-ups' own unit installs its maker (instalaFabricaAcompanhamentosEdoc).
#include <QString>
#include <functional>
#include <memory>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class IAcompanhamentosEdoc {
public:
    virtual ~IAcompanhamentosEdoc() = default;

    // Send, romaneio tab, before the transmission: a failure stops the send.
    virtual void validarPreAutorizacoesSupplierPay() {}
    virtual void verificaPreAutorizacaoCartao() {}
    // Send (romaneio tab) and resolve, after the transmission.
    virtual void enviarFaturamentoSupplierPay() {}
    virtual void solicitarBoletosSupplierPay() {}
    virtual void capturarTransacoesCartao() {}
    // Every tab, after the transmission or the resolve.
    virtual void processarBoletosPorTipoRemessa(db::Query& /*selecao*/) {}
    // The pallet voucher of the selected NF-e, previewed when it has one.
    virtual void previewValePallet(db::Query& /*selecao*/) {}
    virtual void enviarViagemMonitoramentoRomaneios() {}
    virtual void enviarRomaneiosSafeTrace() {}
    virtual void integrarMonitoramentoViagens() {}
    // Resolve, for every resolved NF-e; cancellation, for the cancelled one.
    virtual void cancelarFaturamentoSupplierPay(double /*id_nota*/) {}
    virtual void cancelarViagemMonitoramentoRomaneios() {}
    // "Envia" and "Reenvia Email" with the romaneio tab visible.
    virtual void EnviarEmailTransportadora(db::Query& /*selecao*/) {}
    virtual void enviarArquivoExpedicaoClientes(db::Query& /*selecao*/) {}
    // The slips of the selection's authorised NF-e by the slip engine (the re-send of slip e-mails:
    // operation banking::boletos::opReenviar).
    virtual void gerarEnviarBoletos(db::Query& /*selecao*/, int /*operacao*/) {}
    // Undo invoicing, per load list: the webhook reclassification; a refusal raises for the caller
    // to roll back.
    virtual void enviarReclassificacaoWebhook(const QString& /*id*/, const QString& /*operacao*/) {}
    // The documents button: the remittance type of the default account of the visible tab's titles
    // ("SM" the slip engine; "PM", "PA", "PG" the slip-registration road; anything else no slips), that
    // road, and the slip homologation of the titles of the NF-e under key 7.
    virtual QString tipoRemessaDocumentos() { return QStringLiteral("SM"); }
    virtual void processarPlugBoleto() {}
    virtual bool verificaContasBoletoHomologadas() { return true; }
};

class TF_eDoc_Nativo;
using FabricaAcompanhamentosEdoc = std::function<std::unique_ptr<IAcompanhamentosEdoc>(TF_eDoc_Nativo&)>;
// The maker each new native manager asks for its follow-ups; none installed: the default.
void instalaFabricaAcompanhamentosEdoc(FabricaAcompanhamentosEdoc fabrica);
std::unique_ptr<IAcompanhamentosEdoc> criarAcompanhamentosEdoc(TF_eDoc_Nativo& gerenciador);

} // namespace kavro::edoc
