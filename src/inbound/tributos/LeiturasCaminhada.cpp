#include "inbound/tributos/LeiturasCaminhada.h"

namespace kavro::inbound {
namespace {
// Each workstation's walk runs on its own thread, with its own connection.
thread_local LeiturasCaminhada* caminhadaAberta = nullptr;
} // namespace

LeiturasCaminhada::LeiturasCaminhada() : anterior_(caminhadaAberta) { caminhadaAberta = this; }

LeiturasCaminhada::~LeiturasCaminhada() { caminhadaAberta = anterior_; }

LeiturasCaminhada* LeiturasCaminhada::aberta() { return caminhadaAberta; }

} // namespace kavro::inbound
