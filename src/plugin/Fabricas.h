#pragma once
// The factories through which the subsystems reach one another, filled with what this build has.

namespace kavro::plugin {

// Installs every subsystem's factory; runs in the load stage.
void instalaFabricas();

} // namespace kavro::plugin
