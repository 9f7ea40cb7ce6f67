#pragma once
// KAVRO.PERMISSAO_EMPRESA: whether the session user may see a company.
#include "platform/db/Database.h"

namespace kavro::dbpackages {

// PERMISSAO_EMPRESA(codigo_empresa): 1 when KAVRO.USUARIO_EMPRESA grants the company to the session
// user (the rows of KAVRO.EMPRESAS_PERMITIDAS), else 0. Reads only. In a WHERE the same question is
// written as membership in KAVRO.EMPRESAS_PERMITIDAS.
double PERMISSAO_EMPRESA(const db::Database& db, double codigoEmpresa);

} // namespace kavro::dbpackages
