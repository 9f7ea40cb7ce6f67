#pragma once
// The count of this process's writes to the slip layout lines of the bar-code types
// (KAVRO_FIN.CONFIG_BOLETO). The bank register moves it after each write, committed or not; whoever
// keeps lines it has read keeps them only while the count stays where it was when it read them.
#include <cstdint>

namespace kavro::banking {

std::uint64_t versaoConfigBoleto() noexcept;
void configBoletoAlterada() noexcept;

} // namespace kavro::banking
