#pragma once
// What the detail form's field rules do to its controls, addressed by the controls' names
// (DBEdit20, B_Local, TabSheetNotaEntrada, ...): the form answers with its widgets, tests with a
// recording double.
#include <QString>

namespace kavro::payables {

// The colours of an edit: white while it may be typed in, the button face when disabled, the menu
// colour when switched to read-only.
enum class CorControle { Branco, FaceBotao, Menu };

class ITelaTituloDetalhe {
public:
    virtual ~ITelaTituloDetalhe() = default;
    virtual void foca(const QString& controle) = 0;
    // Whether the control can take the focus now (visible and enabled).
    virtual bool podeFocar(const QString& controle) = 0;
    virtual void habilita(const QString& controle, bool habilitado) = 0;
    virtual bool habilitado(const QString& controle) = 0;
    virtual void somenteLeitura(const QString& controle, bool somente) = 0;
    virtual void colore(const QString& controle, CorControle cor) = 0;
    virtual void mostra(const QString& controle, bool visivel) = 0;
    // A label's or a tab's caption.
    virtual void legenda(const QString& controle, const QString& texto) = 0;
    // The edit mask of a data field's editor.
    virtual void mascara(const QString& controle, const QString& mascara) = 0;
};

} // namespace kavro::payables
