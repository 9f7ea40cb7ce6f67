#pragma once
// The factory of the fiscal-document managers: a company whose fiscal parameter MENSAGEIRO is exactly
// "M" gets the service back-end's manager (made by the maker instalaGerenciadorEdocServico installs;
// without one the factory refuses), any other company, one without a parameters row included, a new
// native manager with its NF-e, CT-e and MDF-e components configured. instalaGerenciadoresEdoc puts it behind
// criarGerenciadorEdoc (edoc/IImplementsEdoc.h).
#include "edoc/motor/IImplementsEdoc.h"

#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace kavro::edoc {

// The service back-end's maker: its manager for the company.
using FabricaGerenciadorServico = std::function<GerenciadorEdoc(double codigo_empresa)>;
void instalaFabricaGerenciadorServico(FabricaGerenciadorServico fabrica);

// The refusal for a service company while no service maker is installed (%1 the company).
extern const QString kGerenciadorServicoAusente;

// criarGerenciadorEdoc of the managers. `flag` has no effect. A database error reading the company's
// parameters, or a service company without a service maker (Error with kGerenciadorServicoAusente),
// passes to the caller and no manager is made.
GerenciadorEdoc criarGerenciadorEdocEmpresa(bool flag, double codigo_empresa);

// Installs criarGerenciadorEdocEmpresa as the factory of criarGerenciadorEdoc.
void instalaGerenciadoresEdoc();

// The service back-end's maker for the factory (MENSAGEIRO "M"): a new TF_eDoc per use, with the
// service's roads.
void instalaGerenciadorEdocServico();

} // namespace kavro::edoc
