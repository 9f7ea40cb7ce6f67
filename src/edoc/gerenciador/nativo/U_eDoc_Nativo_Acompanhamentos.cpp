// TF_eDoc_Nativo: the follow-ups after an authorisation as this form hands them its log, tabs, lists and
// NF-e component (the rules are AcompanhamentosEdocNativo's), and the "Monitoramento" button.
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include "banking/boletos/IImpressaoBoleto.h"
#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/cupons/ProgressoEdoc.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

namespace kavro::edoc {
// Builds the context the follow-ups run on, handles the monitoring button and installs the factory
// that joins the two. acompanhamentosEdoc() makes its object once and keeps it, so
// instalaAcompanhamentosEdocNativo has to run before the form first asks for it; a later
// installation does not reach that form.
ContextoAcompanhamentosEdoc TF_eDoc_Nativo::contextoAcompanhamentos()
{
    ContextoAcompanhamentosEdoc c = contextoAcompanhamentosComum();
    c.spdNFe = spdNFe.get();
    c.saida = [this](report::Document documento, bool naImpressora) {
        // Tested when a document comes out, not when the context is built, so saidaConferencia may
        // be set later; while it is empty the document is dropped.
        if (saidaConferencia)
            saidaConferencia(std::move(documento), naImpressora);
    };
    return c;
}

void TF_eDoc_Nativo::BtnMonitoramentoClick()
{
    if (!BtnMonitoramento->isEnabled())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?")) != ui::Button::Yes)
        return;
    // The send below takes no argument, so the selection is rebuilt first; the returned query is
    // not needed here.
    selecionarNFe();
    acompanhamentosEdoc().enviarViagemMonitoramentoRomaneios();
}

void TF_eDoc_Nativo::ligaAcompanhamentos()
{
    ui::connectGuarded(BtnMonitoramento, &QPushButton::clicked, this, [this] { BtnMonitoramentoClick(); });
}

void instalaAcompanhamentosEdocNativo()
{
    instalaFabricaAcompanhamentosEdoc(
        [](TF_eDoc_Nativo& f) -> std::unique_ptr<IAcompanhamentosEdoc> { return std::make_unique<AcompanhamentosEdocNativo>(f.contextoAcompanhamentos()); });
}

} // namespace kavro::edoc
