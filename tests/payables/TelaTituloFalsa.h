/*
 * Implements the detail form's interface over sets and maps keyed by control name, so rules can
 * run without a real form. Disabled and hidden controls are what gets stored, so a name no rule
 * touched, or a misspelled one, reads as enabled and visible. Colour, caption and mask keep the
 * last value given, while focus calls pile up in order.
 */
#pragma once
// The detail form's controls as the field rules see them: every control enabled and visible until a
// rule says otherwise; what the rules did, recorded by control.
#include "payables/TelaTituloDetalhe.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace kavro::test {

class TelaTituloFalsa : public payables::ITelaTituloDetalhe {
public:
    QStringList focos;
    QSet<QString> desabilitados, ocultos, somenteLeitura_;
    QHash<QString, payables::CorControle> cores;
    QHash<QString, QString> legendas, mascaras;

    void foca(const QString& c) override { focos << c; }
    // Being read-only does not stop focus; only a disabled or hidden control refuses it.
    bool podeFocar(const QString& c) override { return !desabilitados.contains(c) && !ocultos.contains(c); }
    void habilita(const QString& c, bool h) override
    {
        if (h)
            desabilitados.remove(c);
        else
            desabilitados.insert(c);
    }
    bool habilitado(const QString& c) override { return !desabilitados.contains(c); }
    void somenteLeitura(const QString& c, bool s) override
    {
        if (s)
            somenteLeitura_.insert(c);
        else
            somenteLeitura_.remove(c);
    }
    void colore(const QString& c, payables::CorControle cor) override { cores.insert(c, cor); }
    void mostra(const QString& c, bool v) override
    {
        if (v)
            ocultos.remove(c);
        else
            ocultos.insert(c);
    }
    void legenda(const QString& c, const QString& t) override { legendas.insert(c, t); }
    void mascara(const QString& c, const QString& m) override { mascaras.insert(c, m); }
    bool visivel(const QString& c) const { return !ocultos.contains(c); }
};

} // namespace kavro::test
