// TF_eDoc: the MDF-e branches of the e-mail, export, print, preview and cancellation facades and the
// CT-e tabs' documents dialog until their roads through the service land; each refuses with the
// manager's message.
#include "edoc/U_eDoc.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {
namespace {

void ramoPendenteServico()
{
    ui::dialogs().warning(
        QStringLiteral("Atenção! Operação ainda não disponível no Gerenciador e-Doc do Manager eDoc para este tipo de documento."));
}

} // namespace

void TF_eDoc::cancelarMDFe() { ramoPendenteServico(); }
void TF_eDoc::gerenciaReenvioEmailsMDFe() { ramoPendenteServico(); }
void TF_eDoc::exportarXmlMDFeDaAba() { ramoPendenteServico(); }
void TF_eDoc::imprimeMDFe() { ramoPendenteServico(); }
void TF_eDoc::previewMDFe() { ramoPendenteServico(); }
void TF_eDoc::documentosCTe() { ramoPendenteServico(); }

} // namespace kavro::edoc
