#pragma once
// What the native manager asks the fiscal-document service for beside the fiscal components: the NFC-e
// and NF-e emission modes, the NF-e status text and whether the service numbers a kind of document
// itself. Requests go through the manager's service connection.
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"

#include <QString>
#include <functional>

namespace kavro::edoc {

// ConsultaFormaEmissaoNFCE / NFE: the raw reply of "/ManagerAPIWeb/<kind>/modo?GetConfig=1".
QString consultaFormaEmissaoServico(const ConexaoServicoEdoc& servico, const QString& tipo);

// The service's NFC-e mode name of a coupon's emission code: "1" → "1", "5" → "FSDA", "9" → "10", any
// other code an empty name.
QString modoServicoNFCe(const QString& modo);
// SetarModoManagerNFCe: the mode set at the service; a failed request or an exception reply shows
// "Problemas ao alterar Modo!" and the message in an error box, and raises nothing.
void setarModoManagerNFCe(const ConexaoServicoEdoc& servico, const QString& modo);
// verificarManagerAtivoNFCe: the service answers the NFC-e mode without an exception; a failed request
// raises.
bool verificarManagerAtivoNFCe(const ConexaoServicoEdoc& servico);

// The service's NF-e mode name: "FS-DA" → "FSDA", every other name unchanged.
QString modoServicoNFe(const QString& modo);
// AlterarModoNFeParametros: nothing for an empty mode; else the mode set at the service and the
// information box of the change, or the error box of a failed request or an exception reply (no
// success box; nothing raised).
void alterarModoNFeParametros(const ConexaoServicoEdoc& servico, const QString& modo);
// ConsultarStatusNFeParametros: the NF-e status text; empty when `certificadoVencido` finds an expired
// certificate in it (and shows its warning); an exception reply or a failed request raises a plain
// kavro::Error with its message.
QString consultarStatusNFeParametros(const ConexaoServicoEdoc& servico, const std::function<bool(const QString&)>& certificadoVencido);
// consultarNumeracaoAutomatica: the NumeroAutomatico value of the configuration of "NFCE", "NFE", "MDFE"
// or "CTE" (empty when the line is absent); another kind asks nothing and gives an empty text.
QString consultarNumeracaoAutomatica(const ConexaoServicoEdoc& servico, const QString& tipo);
// The value of one name of a configuration reply (lines of name "=" value; the name in any letter
// case); empty when the line is absent.
QString valorConfiguracaoServico(const QString& resposta, const QString& nome);

} // namespace kavro::edoc
