#pragma once
// A waiting panel over a form while a long step runs on the user-interface thread: a framed box
// with its text, centred on the form, above the other controls, painted at once (the step gives
// the event loop no chance to paint it).
#include <QFrame>

class QLabel;

namespace kavro::framework {

class PainelAguarde : public QFrame {
    Q_OBJECT

public:
    PainelAguarde(const QString& texto, QWidget* form);

    QLabel* rotulo() const { return rotulo_; }
    // Sized to its text, centred on the form, raised, shown and painted.
    void mostra();

private:
    QLabel* rotulo_;
};

} // namespace kavro::framework
