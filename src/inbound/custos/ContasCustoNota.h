#pragma once
// The ledger accounts and cost objects of a financial cost line: the core's, shared with the payable
// titles' distribution.
#include "core/U_KAVRO_ContasCusto.h"

namespace kavro::inbound {

using core::ContaContabilCusto;
using core::EmpenhoCusto;
using core::ObjetoCustoLinha;
using core::consultaContaCusto;
using core::contasPermitidasCusto;
using core::filtroReferenciaCusto;
using core::leContaContabilCusto;
using core::leEmpenhoCusto;
using core::leObjetoCustoLinha;
using core::notaReferenciadaCusto;
using core::sqlConsultaContaCusto;
using core::sqlPesquisaContaContabilCusto;
using core::sqlPesquisaEmpenhoCusto;
using core::sqlPesquisaObjetoCustoLinha;

} // namespace kavro::inbound
