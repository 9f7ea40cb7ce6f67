#pragma once
// The SOAP client of the XML store service (ISDM.h) over libcurl and pugixml: rpc/encoded calls of the
// namespace "urn:U_SDM-ISDM" with the action "urn:U_SDM-ISDM#<operation>", and answers read inline or
// by multi-reference. With the WSDL, the SOAP address it names must lie on the WSDL's own scheme, host
// and port: the credentials never go to another origin or over a weaker scheme.
#include "xmlimport/ISDM.h"

namespace kavro::xmlimport {

// The client (what GetISDM gives once installed).
std::unique_ptr<ISDM> criaClienteISDM(bool UseWSDL, const QString& Addr, const ConexaoISDM& HTTPRIO);

// Installs the client behind GetISDM.
void instalaClienteISDM();

} // namespace kavro::xmlimport
