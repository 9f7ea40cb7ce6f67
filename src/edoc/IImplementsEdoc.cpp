/*
 * Hands out managers through a replaceable factory: an installed one answers the calls, and while
 * none is installed a provisional manager is built from the company code alone.
 */
#include "edoc/IImplementsEdoc.h"

#include "edoc/GerenciadorEdocProvisorio.h"

namespace kavro::edoc {
namespace {

FabricaGerenciadorEdoc& fabrica()
{
    static FabricaGerenciadorEdoc f;
    return f;
}

} // namespace

IImplementsEdoc::~IImplementsEdoc() = default;

GerenciadorEdoc criarGerenciadorEdoc(bool flag, double codigo_empresa)
{
    if (fabrica())
        return fabrica()(flag, codigo_empresa);
    return std::make_unique<GerenciadorEdocProvisorio>(codigo_empresa);
}

void instalaFabricaGerenciadorEdoc(FabricaGerenciadorEdoc f) { fabrica() = std::move(f); }

} // namespace kavro::edoc
