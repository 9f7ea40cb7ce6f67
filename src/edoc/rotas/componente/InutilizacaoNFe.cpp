#include "edoc/rotas/componente/InutilizacaoNFe.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/IFiscalComponents.h"

namespace kavro::edoc {

core::TRetornoManager InutilizarNFe(TspdNFe& spdNFe, const QString& aAno, const QString& aCNPJCPF, const QString& aModelo,
                                    const QString& aSerie, const QString& aNFIni, const QString& aNFFin,
                                    const QString& aJustificativa)
{
    const QString resposta = spdNFe.InutilizarNF(QString(), aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin, aJustificativa);
    return core::lerRetornoInutilizacao(resposta);
}

core::TRetornoManager InutilizarNFe(int codigo_empresa, const QString& aAno, const QString& aCNPJCPF, const QString& aModelo,
                                    const QString& aSerie, const QString& aNFIni, const QString& aNFFin,
                                    const QString& aJustificativa)
{
    const std::unique_ptr<TspdNFe> spdNFe = criarSpdNFe(codigo_empresa);
    return InutilizarNFe(*spdNFe, aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin, aJustificativa);
}

} // namespace kavro::edoc
