#pragma once
// The set-up of the XML-store HTTP client from the company's fiscal-document parameters (run first by
// the manifestation), with its lines in the result log. The client and its rules are the core's.
#include "core/U_KAVRO_ConexaoXml.h"
#include "inbound/sefaz/ResultadoImportacao.h"

namespace kavro::inbound {

using core::ConexaoXml;
using core::ParametrosConexaoXml;
using core::parametrosXmlAusentes;
using core::textoParametroXml;
// The base address of a host and port (platform/http).
using http::enderecoServidorXml;

// One red line for each missing parameter; raises "Atenção! Host não configurado para CNPJ " + cnpj
// when any is missing, else the black line "Conectado no e-Doc (" + address + "). CNPJ: " + cnpj.
ConexaoXml configurarConexaoXml(const ParametrosConexaoXml& p, const ui::Progress& log);

} // namespace kavro::inbound
