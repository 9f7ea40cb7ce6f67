/*
 * Maps each message colour to the QColor that paints it, with a darker green than Qt::green and
 * black as fallback.
 */
#include "inbound/sefaz/ResultadoImportacao.h"

namespace kavro::inbound {

QColor corDaMensagem(CorMensagem cor)
{
    switch (cor) {
    case CorMensagem::Preto: return QColor(Qt::black);
    case CorMensagem::Azul: return QColor(Qt::blue);
    case CorMensagem::Verde: return QColor(0, 128, 0);
    case CorMensagem::Vermelho: return QColor(Qt::red);
    }
    return QColor(Qt::black);
}

} // namespace kavro::inbound
