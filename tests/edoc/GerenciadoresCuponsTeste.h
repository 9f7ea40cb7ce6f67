#pragma once
// The two managers the coupon tests run through, each made new and not shown.
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include <functional>

namespace kavro::test {

struct GerenciadorCupons {
    const char* nome;
    std::function<edoc::TF_eDoc_Base*()> cria;
};

inline const GerenciadorCupons kGerenciadoresCupons[] = {
    {"nativo", [] { return static_cast<edoc::TF_eDoc_Base*>(new edoc::TF_eDoc_Nativo()); }},
    {"servico", [] { return static_cast<edoc::TF_eDoc_Base*>(new edoc::TF_eDoc()); }}};

} // namespace kavro::test
