#pragma once
// The status consults of the four kinds of document through their fiscal components: the situation of
// the normal server and of the contingency server, as the status box shows them. A consult changes the
// component's operation mode only for its own time: the mode in force before is restored on every path.
#include "edoc/motor/IFiscalComponents.h"

#include <QString>

namespace kavro::edoc {

struct SituacaoServidores {
    QString sefaz;   // lblSefaz
    QString scan;    // lblScan
};

// The situation of one consult in the component's current mode: "Serviço em operação" for cStat 107,
// otherwise the reply's reason; "Não foi possível verificar o status do serviço" when the consult fails.
// `cStat` gets the reply's status (empty after a failure).
QString situacaoServidor(TspdComponente& componente, QString* cStat = nullptr);

SituacaoServidores consultarStatusServicoNFe(TspdNFe& spdNFe);
SituacaoServidores consultarStatusServicoCTe(TspdCTe& spdCTe);
SituacaoServidores consultarStatusServicoMDFe(TspdMDFe& spdMDFe);
// The NFC-e's normal server only; its mode is not touched.
QString exibirStatusNFCe(TspdNFCe& spdNFCe);

} // namespace kavro::edoc
