#pragma once
// The workflow of MDF-e, once for both roads (IRotaMDFe): the resolve of each manifest of a selection
// (the consult, the road asked while the manifest is still open, the answer applied with D allowed).
#include "edoc/motor/U_KAVRO_Retornos.h"

#include <QColor>
#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class IRotaMDFe;

// A consulted state the resolve still asks the road about.
bool mdfeAbertoParaResolver(const QString& situacao);

class FluxoMDFe {
public:
    FluxoMDFe(IRotaMDFe& rota, std::function<void(const QString&, const QColor&)> log);

    // One manifest: consulted, the road asked while open, the answer applied and shown; a failure is
    // logged in red.
    core::TRetornoManager resolver(double id_mdfe, const QString& chave, const QString& numero);
    // Each manifest of the selection from its first row, a blank line after each.
    void resolverSelecao(db::Query& selecao);
    void exibirResultado(const core::TRetornoManager& resultado) const;

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;

    IRotaMDFe& rota_;
    std::function<void(const QString&, const QColor&)> log_;
};

} // namespace kavro::edoc
