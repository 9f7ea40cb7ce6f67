// TF_eDoc: the follow-ups around an authorisation as this form hands them its log, tabs and lists (the
// rules are AcompanhamentosEdocNativo's, with the service manager's differences), the "Monitoramento"
// button, the re-send's slips and the points the cancellation and the undo of billing call.
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QPushButton>

namespace kavro::edoc {

ContextoAcompanhamentosEdoc TF_eDoc::contextoAcompanhamentos()
{
    ContextoAcompanhamentosEdoc c = contextoAcompanhamentosComum();
    c.diferencas = DiferencasAcompanhamentosEdoc::gerenciadorServico();
    return c;
}

void TF_eDoc::ligaAcompanhamentos()
{
    ui::connectGuarded(BtnMonitoramento, &QPushButton::clicked, this, [this] { BtnMonitoramentoClick(); });
    ui::connectGuarded(btnReenviaEmail, &QPushButton::clicked, this, [this] { btnReenviaClick(); });
}

void TF_eDoc::BtnMonitoramentoClick()
{
    if (!BtnMonitoramento->isEnabled())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?")) != ui::Button::Yes)
        return;
    selecionarNFe();
    enviarXmlMonitoramentoViagem();
}

void TF_eDoc::enviarXmlMonitoramentoViagem() { acompanhamentosServico().enviarViagemMonitoramentoRomaneios(); }

void TF_eDoc::cancelarMonitoramentoViagem() { acompanhamentosServico().cancelarViagemMonitoramentoRomaneios(); }

void TF_eDoc::cancelarFaturamentoSupplierPay(double id_nota_fiscal) { acompanhamentosServico().cancelarFaturamentoSupplierPay(id_nota_fiscal); }

void TF_eDoc::enviarReclassificacaoWebhook(const QString& AId_Reclassificacao, const QString& AOperacao)
{
    acompanhamentosServico().enviarReclassificacaoWebhook(AId_Reclassificacao, AOperacao);
}

bool TF_eDoc::romaneioPossuiReclassificacao(double sequencial_romaneio) { return AcompanhamentosEdocNativo::romaneioPossuiItensLote(sequencial_romaneio); }

void TF_eDoc::enviarAcompanhamentosRomaneio(db::Query& selecao)
{
    if (!abaExibida(TabSheetRomaneio))
        return;
    acompanhamentosServico().EnviarEmailTransportadora(selecao);
    acompanhamentosServico().enviarArquivoExpedicaoClientes(selecao);
}

void TF_eDoc::btnReenviaClick()
{
    // the documents' e-mails and the slips, then the NF-e tabs' follow-ups of a re-send
    reenviarEmailFacade();
    if (!abaExibida(TabSheetNFe) && !abaExibida(TabSheetRomaneio))
        return;
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    enviarAcompanhamentosRomaneio(*selecionarNFe());
}

void instalaAcompanhamentosEdocServico()
{
    instalaFabricaAcompanhamentosServico(
        [](TF_eDoc& f) -> std::unique_ptr<IAcompanhamentosEdoc> { return std::make_unique<AcompanhamentosEdocNativo>(f.contextoAcompanhamentos()); });
}

} // namespace kavro::edoc
