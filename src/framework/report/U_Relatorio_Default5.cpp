/*
 * Builds a report page frame: one line in each of two bands, plus a hook on QRBand2 that runs both
 * before-print handlers, so the logo is loaded as that band prints.
 */
#include "framework/report/U_Relatorio_Default5.h"

namespace kavro::framework {

TF_Relatorio_Default5::TF_Relatorio_Default5()
    : QuadroRelatorio(Opcoes{145, true, QStringLiteral("Visualização")})
{
    QRShape2 = adicionaLinha(*QRBand2, QStringLiteral("QRShape2"), 52);
    ShapeRodape = adicionaLinha(*QRBand4, QStringLiteral("ShapeRodape"), 2);
    QRBand2->beforePrint = [this](report::Band&, const report::Context&) {
        // Local to the hook: what an override writes here does not reach the band.
        bool imprime = true;
        QuickRepBeforePrint(nullptr, imprime);
        QRBand2BeforePrint(nullptr, imprime);
    };
}

void TF_Relatorio_Default5::QuickRepBeforePrint(QObject* /*Sender*/, bool& /*PrintReport*/)
{
    carregaLogotipo();
}

void TF_Relatorio_Default5::QRBand2BeforePrint(QObject* /*Sender*/, bool& /*PrintBand*/)
{
    carregaLogotipo();
}

} // namespace kavro::framework
