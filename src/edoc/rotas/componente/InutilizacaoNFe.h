#pragma once
// The voiding of an NF-e number range through the company's own NF-e component (InutilizarNFe of the
// native manager): the component's InutilizarNF with an empty note id, its reply read by
// lerRetornoInutilizacao. Nothing is written here: FluxoInutilizacao stores a range voided with code
// "102". A failure of the component or of the reader passes on.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/fluxos/FluxoInutilizacao.h"

#include <QString>
#include <memory>

namespace kavro::edoc {

// Through the given component (the native manager's own).
core::TRetornoManager InutilizarNFe(TspdNFe& spdNFe, const QString& aAno, const QString& aCNPJCPF, const QString& aModelo,
                                    const QString& aSerie, const QString& aNFIni, const QString& aNFFin,
                                    const QString& aJustificativa);
// Through a component made for the company.
core::TRetornoManager InutilizarNFe(int codigo_empresa, const QString& aAno, const QString& aCNPJCPF, const QString& aModelo,
                                    const QString& aSerie, const QString& aNFIni, const QString& aNFFin,
                                    const QString& aJustificativa);

// The component's answer as the voiding workflow reads it: accepted with code "102", the line
// "code - description", the authority's XML.
RespostaInutilizacao respostaInutilizacaoComponente(const core::TRetornoManager& retorno);
// The request through the given component.
RespostaInutilizacao inutilizarNFeComponente(TspdNFe& spdNFe, const PedidoInutilizacao& pedido);
// The road of voiding through a component made for the company (it owns the component).
std::unique_ptr<IRotaInutilizacao> rotaInutilizacaoNFeEmpresa(int codigo_empresa);

} // namespace kavro::edoc
