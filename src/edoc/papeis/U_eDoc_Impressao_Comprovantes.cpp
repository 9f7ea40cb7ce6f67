/*
 * Asks which receipts to print and whether to preview them, and leaves the answer in its check
 * boxes, its preview flag and its dialog result. Both confirming buttons go through one method,
 * which refuses an empty choice and otherwise stores the flag before closing. The caller reads the
 * boxes and the flag after the dialog is accepted.
 */
#include "edoc/papeis/U_eDoc_Impressao_Comprovantes.h"

#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::edoc {

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(QWidget* parent) : framework::TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_eDoc_Impressao_Comprovantes"));
    setWindowTitle(QStringLiteral("Impressão Comprovantes"));
    B_Imprime->setText(QStringLiteral("Im&prime"));
    auto* layout = new QVBoxLayout(clientArea());
    cbxComprovanteEntrega = new QCheckBox(QStringLiteral("Comprovante de Entrega"), clientArea());
    cbxComprovanteEntrega->setObjectName(QStringLiteral("cbxComprovanteEntrega"));
    cbxComprovanteEntrega->setChecked(true);
    cbxRelacaoCanhotos = new QCheckBox(QStringLiteral("Relação de Canhotos"), clientArea());
    cbxRelacaoCanhotos->setObjectName(QStringLiteral("cbxRelacaoCanhotos"));
    cbxRelacaoCanhotos->setChecked(true);
    layout->addWidget(cbxComprovanteEntrega);
    layout->addWidget(cbxRelacaoCanhotos);
    layout->addStretch();
    clientArea()->setMinimumSize(414, 151);
}

// Each showing starts as a refusal with no preview, so an answer left from an earlier showing is
// not taken for a new one. The check boxes are not reset and keep the user's last choice.
void TF_eDoc_Impressao_Comprovantes::FormShow(QObject* Sender)
{
    framework::TF_Print_Form5::FormShow(Sender);
    setResult(QDialog::Rejected);
    vVisualiza = false;
}

void TF_eDoc_Impressao_Comprovantes::B_ImprimeClick(QObject* /*Sender*/) { confirma(false); }

void TF_eDoc_Impressao_Comprovantes::B_VisualizaClick(QObject* Sender)
{
    framework::TF_Print_Form5::B_VisualizaClick(Sender);
    confirma(true);
}

void TF_eDoc_Impressao_Comprovantes::B_SairClick(QObject* /*Sender*/) { done(QDialog::Rejected); }

// With both boxes clear the dialog stays open after the warning, and neither its result nor
// vVisualiza changes.
void TF_eDoc_Impressao_Comprovantes::confirma(bool visualiza)
{
    if (!cbxComprovanteEntrega->isChecked() && !cbxRelacaoCanhotos->isChecked()) {
        ui::dialogs().warning(QStringLiteral("Não foi selecionado uma opção para impressão!"));
        return;
    }
    // Set before done, which ends the dialog and hands control back to the caller.
    vVisualiza = visualiza;
    done(QDialog::Accepted);
}

} // namespace kavro::edoc
