#include "framework/report/U_Relatorio_Default.h"

namespace kavro::framework {

TF_Relatorio_Default::TF_Relatorio_Default() : QuadroRelatorio(Opcoes{146, false, QString()})
{
    QRShape1 = adicionaLinha(*QRBand2, QStringLiteral("QRShape1"), 52);
    QRShape2 = adicionaLinha(*QRBand4, QStringLiteral("QRShape2"), 2);
    // The report's own before-print runs as its first band, the page header, prints.
    QRBand2->beforePrint = [this](report::Band&, const report::Context&) {
        bool imprime = true;
        F_Relatorio_DefaultBeforePrint(nullptr, imprime);
    };
}

void TF_Relatorio_Default::F_Relatorio_DefaultBeforePrint(QObject* /*Sender*/, bool& /*PrintReport*/)
{
    carregaLogotipo();
}

} // namespace kavro::framework
