#pragma once
// TF_Relatorio_Default5: the report frame of the second generation, titled "Visualização". An empty
// dataset still prints the frame. Lines: QRShape2 under the header, ShapeRodape over the footer.
#include "framework/report/QuadroRelatorio.h"

class QObject;

namespace kavro::framework {

class TF_Relatorio_Default5 : public QuadroRelatorio {
public:
    TF_Relatorio_Default5();

    report::LineElement* QRShape2 = nullptr;
    report::LineElement* ShapeRodape = nullptr;

    // Both load the logo once; the print flags are left as they are.
    virtual void QuickRepBeforePrint(QObject* Sender, bool& PrintReport);
    virtual void QRBand2BeforePrint(QObject* Sender, bool& PrintBand);
};

} // namespace kavro::framework
