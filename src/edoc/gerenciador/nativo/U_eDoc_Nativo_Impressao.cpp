// TF_eDoc_Nativo: "Imprime" and the previews through the components, the XML export's branch, the
// imported inbound document and the release of retained ICMS-ST units (the facades are the frame's,
// U_eDoc_Base_Impressao.cpp).
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include "edoc/gerenciador/dialogos/U_eDocValidaNumeroNota.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/papeis/FormularioPreImpressoEdoc.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "framework/report/U_Preview.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/report/PrinterSettings.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QDialog>
#include <QGroupBox>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {
namespace {

// The destructor turns the buttons on again however imprimeFacade leaves: by the MDF-e branch's
// early return, after a swallowed Abort or while another exception passes through. It keeps a
// reference, so it must stay a local of a method of the living form.
struct ReabilitaBotoesImpressao {
    TF_eDoc_Nativo& form;
    ~ReabilitaBotoesImpressao() { form.habilitarBotoes(true, false); }
};

} // namespace

void TF_eDoc_Nativo::ligaImpressao()
{
    exportarXmlNFeSelecao = [this](const QString& chave, const QString& caminho, double id) { exportarXmlNFe(chave, caminho, id); };
    ui::connectGuarded(btnExportaXML, &QPushButton::clicked, this, [this] { exportarXmlFacade(); });
    ui::connectGuarded(btnImprime, &QPushButton::clicked, this, [this] { btnImprimeClick(); });
    ui::connectGuarded(btnPreview, &QPushButton::clicked, this, [this] { previewFacade(); });
}

// Made anew at each call, so a component or printer changed since the last print is picked up. It
// receives bare pointers to the form's components, null for one not configured, and must not be
// kept beyond them.
ImpressaoDocumentosEdoc TF_eDoc_Nativo::impressaoDocumentos()
{
    return ImpressaoDocumentosEdoc({spdNFe.get(), spdNFCe.get(), spdCTe.get()}, Caminho_RTM, FNomeImpressora, FIs_NFCe,
                                   progresso(), saidaConferencia);
}

void TF_eDoc_Nativo::imprimeFacade()
{
    // An imported inbound document has its own run; true means it was made, so the buttons and the
    // tabs' branches are left alone.
    if (tratarImportadoDaFachada(QStringLiteral("Imprimir")))
        return;
    habilitarBotoes(false, false);
    ReabilitaBotoesImpressao reabilita{*this};
    if (abaMDFeVisivel()) {
        imprimirMDFeDaAba();
        return;
    }
    // Only Abort ends quietly here. Any other exception goes on to the caller, with the buttons
    // turned on again during the unwinding.
    try {
        if (abaCTeVisivel())
            imprimeCTe();
        else if (abaExibida(TabSheetNFSe))
            imprimeNFSe(*selecionarNFe());
        else
            impressaoDocumentos().imprimeNFe(*selecionarNFe());
    } catch (const Abort&) {
        // the empty selection's warning was shown
    }
}

// The edoc:: qualifier is needed: the bare name would find this member and call itself without
// end.
void TF_eDoc_Nativo::liberarIcmsStRetido(const QString& nota_saida) { edoc::liberarIcmsStRetido(nota_saida); }

} // namespace kavro::edoc
