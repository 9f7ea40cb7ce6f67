// The native manager's own part of the NFS-e tab (the tab itself is the frame's, U_eDoc_NFSe.cpp): the
// recording of a cancelled NFS-e, the XML export, print and preview of NFS-e through the service.
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "edoc/gerenciador/dialogos/U_eDocSetaChaveNFSe.h"
#include "edoc/motor/DocumentoNFSe.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "edoc/papeis/RelatorioConferenciaNFSe.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTableView>

namespace kavro::edoc {

void TF_eDoc_Nativo::nfseCancelada(const core::TRetornoManager& r)
{
    setarSituacaoNFeCancelada(r.id_documento, r.protocoloCancelamento, r.dataCancelamento, r.xmlDestinatario);
}

} // namespace kavro::edoc
