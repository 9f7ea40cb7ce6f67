/*
 * Previews a dot-matrix job in a form that lives for one handler call; the handler returns true,
 * so that the job prints, when B_ImprimeClick set the flag before closing.
 */
#include "printing/U_VisualizacaoMatricial.h"

#include "platform/dotmatrix/DotMatrixPrinter.h"

namespace kavro::printing {

TF_PreviewMatricial::TF_PreviewMatricial(QWidget* parent) : TF_Preview(parent)
{
    setObjectName(QStringLiteral("F_PreviewMatricial"));
}

void TF_PreviewMatricial::B_ImprimeClick(QObject* /*Sender*/)
{
    imprimir_ = true;
    close();
}

void instalaVisualizacaoMatricial()
{
    dotmatrix::setPreviewHandler([](const report::Document& documento) {
        TF_PreviewMatricial form;
        form.Execute(documento);
        return form.imprimir();
    });
}

} // namespace kavro::printing
