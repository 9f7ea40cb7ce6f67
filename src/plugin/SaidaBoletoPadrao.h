#pragma once
// The printed slip's outputs of the running library: the report preview at whole-page zoom, the
// workstation's printers.
#include "banking/print/gbSaidaBoleto.h"

namespace kavro::plugin {

class SaidaBoletoPadrao : public banking::SaidaBoleto {
public:
    void Visualizar(const report::Document& ADocumento) override;
    void Imprimir(const report::Document& ADocumento, const QString& AImpressora) override;
    QStringList Impressoras() const override;
};

} // namespace kavro::plugin
