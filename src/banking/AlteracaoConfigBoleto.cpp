/*
 * Keeps one process-wide atomic counter, raised with release order and read with acquire order,
 * without a lock.
 */
#include "banking/AlteracaoConfigBoleto.h"

#include <atomic>

namespace kavro::banking {
namespace {
std::atomic<std::uint64_t> versao{0};
} // namespace

std::uint64_t versaoConfigBoleto() noexcept
{
    return versao.load(std::memory_order_acquire);
}

void configBoletoAlterada() noexcept
{
    versao.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace kavro::banking
