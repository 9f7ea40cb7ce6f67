#pragma once
// Stand-ins of the inbound-invoice sub-dialogs for the running program, until their
// subsystem builds the real forms: each keeps the caption, the base form, the edit protocol, the members
// and controls of its interface (ISubDialogs.h) and does the least its callers rely on. Creating any of
// them needs no invoice.
#include "inbound/standins/ISubDialogs.h"

#include <memory>
#include <vector>

class QWidget;

namespace kavro::db {
class Query;
}

namespace kavro::inbound {

std::unique_ptr<INota_Entrada_Detalhe_OC_Novo> criaHistoricoOrdemCompraProvisorio(QWidget* parent);

// Points every factory of ISubDialogs.h at its stand-in (the item editor's at the real form), but for the
// forms built for real (the purchase-order link, the tax line, the other-tax line, the freight apportionment, the advance
// and compensation titles, the divergence dialogs, the financial cost line, the equipment history, the
// related documents and the attachments: the invoice editor's installer).
void registraSubDialogosProvisorios();

} // namespace kavro::inbound
