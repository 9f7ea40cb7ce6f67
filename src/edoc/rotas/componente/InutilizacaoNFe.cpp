/*
 * Voids a range of NF-e numbers through the component and turns the reply into the answer the
 * voiding workflow expects. The calls narrow down to one InutilizarNFe that talks to the
 * component; the others supply a component made for a company or unpack a PedidoInutilizacao.
 */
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
    // The component lives for this one call and is released on return, also when the request
    // throws.
    const std::unique_ptr<TspdNFe> spdNFe = criarSpdNFe(codigo_empresa);
    return InutilizarNFe(*spdNFe, aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin, aJustificativa);
}

// Only the exact code "102" counts as accepted. With any other code the protocol, message and XML
// are still filled in, so the caller can show the reason.
RespostaInutilizacao respostaInutilizacaoComponente(const core::TRetornoManager& retorno)
{
    RespostaInutilizacao r;
    r.aceita = retorno.codigoRetorno == QLatin1String("102");
    r.protocolo = retorno.protocolo;
    r.mensagem = retorno.codigoRetorno + QStringLiteral(" - ") + retorno.descricaoRetorno;
    r.xml = retorno.XML;
    // Set whatever the code and even when the XML text is empty.
    r.temXml = true;
    return r;
}

RespostaInutilizacao inutilizarNFeComponente(TspdNFe& spdNFe, const PedidoInutilizacao& p)
{
    return respostaInutilizacaoComponente(
        InutilizarNFe(spdNFe, p.ano, p.cnpj, p.modelo, p.serie, p.numeroInicial, p.numeroFinal, p.justificativa));
}

namespace {

class InutilizacaoNFeEmpresa : public IRotaInutilizacao {
public:
    // The component is made once here and reused by every request of this object.
    explicit InutilizacaoNFeEmpresa(int codigo_empresa) : spd_(criarSpdNFe(codigo_empresa)) {}
    RespostaInutilizacao pedirInutilizacao(const PedidoInutilizacao& pedido) override { return inutilizarNFeComponente(*spd_, pedido); }

private:
    std::unique_ptr<TspdNFe> spd_;
};

} // namespace

std::unique_ptr<IRotaInutilizacao> rotaInutilizacaoNFeEmpresa(int codigo_empresa)
{
    return std::make_unique<InutilizacaoNFeEmpresa>(codigo_empresa);
}

} // namespace kavro::edoc
