#pragma once
// The result log of the "Importação XML" tab: every operation of the tab writes its lines through
// one callback, so that the rules run without the form (tests collect the lines).
#include <QColor>
#include <QString>
#include <functional>

namespace kavro::inbound {

// Black for progress, blue for information, green for success, red for errors.
enum class CorMensagem { Preto, Azul, Verde, Vermelho };

using ExibeMensagem = std::function<void(const QString& texto, CorMensagem cor)>;

QColor corDaMensagem(CorMensagem cor);

} // namespace kavro::inbound
