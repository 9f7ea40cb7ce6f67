#pragma once
// TF_Relatorio_Default: the report frame of the first generation. An empty dataset prints nothing.
// The header line QRShape1 and the footer line QRShape2 frame the page.
#include "framework/report/QuadroRelatorio.h"

class QObject;

namespace kavro::framework {

class TF_Relatorio_Default : public QuadroRelatorio {
public:
    TF_Relatorio_Default();

    report::LineElement* QRShape1 = nullptr;   // under the header
    report::LineElement* QRShape2 = nullptr;   // over the footer

    // Before the report prints: loads the logo once. PrintReport is left as it is.
    virtual void F_Relatorio_DefaultBeforePrint(QObject* Sender, bool& PrintReport);
};

} // namespace kavro::framework
