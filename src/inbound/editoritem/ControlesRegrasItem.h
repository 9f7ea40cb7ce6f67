#pragma once
// The item editor's controls as the item's save checks name them (inbound/itens/GravacaoItemEntrada):
// where each focus target lives and which edit shows each tax field. The form answers the checks'
// requests (its contextoGravacao: focaItem, habilitaCodigoBem, habilitaEdicaoNovoItem,
// preparaNovoItem, edicaoFiscal) with these.
#include "inbound/nota/ContextoEditorNota.h"

#include <QString>
#include <QStringList>

namespace kavro::inbound {

// Where a focus target lives on the item editor: the control's name, the pages to show first
// (outermost first) and whether the page is the import page's tax sub-page, which the form picks.
struct ControleFocoItem {
    QString controle;
    QStringList paginas;
    bool subPaginaImpostosImportacao = false;
    bool trazParaVista = false;   // focaControle: every parent page made current
};
ControleFocoItem controleFocoItem(FocoItem foco);

// The name of the item editor's control that shows a tax field (a TDBText for the descriptions, a
// TDBEdit for the others).
QString controleCampoFiscal(CampoFiscalItem campo);

} // namespace kavro::inbound
