// TF_eDoc: the tab changes of the service manager (the trip tab with its issuer's service settings, CT-e
// modes and status; the romaneio tab with the company's and the NF-e modes) and the trip tab of the
// romaneio being scrolled.
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {

void TF_eDoc::configurarAbaAtiva() { atualizarBotoesAba(); }

void TF_eDoc::atualizarBotoesAba()
{
    QWidget* aba = PageControl1->currentWidget();
    const auto imprimeEm = [this](const QString& rotulo, int esquerda) {
        LblDanfeDacte->setText(rotulo);
        LblDanfeDacte->move(esquerda, LblDanfeDacte->y());
        btnImprime->move(esquerda + 1, btnImprime->y());
    };
    if (aba == TabSheetViagem) {
        if (v_sequencial_romaneio_viagem > 0) {
            Q_Viagem->close();
            Q_Viagem->paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(v_sequencial_romaneio_viagem);
            Q_Viagem->open();
        }
        // an empty trip list leaves the buttons as they were
        if (!Q_Viagem->active() || Q_Viagem->isEmpty())
            return;
        for (QWidget* b : {btnDocumentos, btnPreview, btnExportaXML, btnInutiliza})
            b->setVisible(true);
        for (QWidget* b : {btnComprovante, btnTermoCompromisso, btnEncerra, btnCertificados})
            b->setVisible(false);
        imprimeEm(QStringLiteral("DACTE"), 273);
        setarParametrosEDoc(Q_Viagem->fieldByName(QStringLiteral("CNPJ")).value());
        carregarModosCTe();
        atualizarStatusCTe();
        return;
    }
    if (aba == TabSheetRomaneio) {
        for (QWidget* b : {btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExportaXML, btnInutiliza})
            b->setVisible(true);
        for (QWidget* b : {btnEncerra, btnCertificados})
            b->setVisible(false);
        imprimeEm(QStringLiteral("DAMDFE"), 273);
        setarParametrosEDoc(QVariant());
        carregarModosNFe();
        return;
    }
    if (aba == TabSheetMDFe) {
        // the MDF-e tab's row (its list, buttons at 350 / 351, issuer, reasons, modes and status)
        configurarAbaMDFe();
        return;
    }
}

} // namespace kavro::edoc
