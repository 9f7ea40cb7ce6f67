#pragma once
// The result log of the "Importação XML" tab: every operation of the tab writes its lines into the
// tab's progress sink (ui::Progress), so that the rules run without the form (tests record the lines).
#include "platform/ui/Progress.h"

#include <QColor>

namespace kavro::inbound {

// The tab's colours: black for progress, blue for information, green for success, red for errors.
struct CorMensagem {
    static inline const QColor Preto{Qt::black};
    static inline const QColor Azul{Qt::blue};
    static inline const QColor Verde{0, 128, 0};
    static inline const QColor Vermelho{Qt::red};
};

} // namespace kavro::inbound
