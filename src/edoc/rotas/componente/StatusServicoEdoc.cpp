/*
 * Asks a fiscal component for the situation of its normal and contingency servers by switching its
 * operation mode, consulting, and putting the old mode back. The NF-e, CT-e and MDF-e consults
 * take the same path: a guard notes the mode in force, situacaoNoModo sets another, and
 * situacaoServidor turns the reply or the failure into a text. They differ in when the second
 * server is asked and in which mode.
 */
#include "edoc/rotas/componente/StatusServicoEdoc.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/ModoEmissaoEdoc.h"

namespace kavro::edoc {
namespace {

// Puts the component's mode back when the consult ends, whatever way it ends.
class ModoPreservado {
public:
    explicit ModoPreservado(TspdComponente& c) : c_(c), modo_(c.ModoOperacao()) {}
    ~ModoPreservado() { c_.SetModoOperacao(modo_); }
    ModoPreservado(const ModoPreservado&) = delete;
    ModoPreservado& operator=(const ModoPreservado&) = delete;

private:
    TspdComponente& c_;
    TModoOperacao modo_;
};

// Leaves the component in `modo`, so the caller must hold a ModoPreservado for the change to end
// with the consult.
QString situacaoNoModo(TspdComponente& c, TModoOperacao modo, QString* cStat = nullptr)
{
    c.SetModoOperacao(modo);
    return situacaoServidor(c, cStat);
}

} // namespace

QString situacaoServidor(TspdComponente& componente, QString* cStat)
{
    // Cleared before the consult, so that a failure cannot leave the status of an earlier call for
    // the caller to compare.
    if (cStat)
        cStat->clear();
    try {
        const core::TRetornoManager r = core::lerRetornoStatus(componente.StatusDoServico());
        if (cStat)
            *cStat = r.situacao;
        return r.situacao == QLatin1String("107") ? QStringLiteral("Serviço em operação") : r.descricaoRetorno;
    } catch (const std::exception&) {
        return QStringLiteral("Não foi possível verificar o status do serviço");
    }
}

SituacaoServidores consultarStatusServicoNFe(TspdNFe& spdNFe)
{
    ModoPreservado preservado(spdNFe);
    SituacaoServidores s;
    QString cStat;
    s.sefaz = situacaoNoModo(spdNFe, moNormal, &cStat);
    // A failed consult leaves cStat empty, so it leads to the contingency server just as any
    // status other than 107 does.
    if (cStat == QLatin1String("107"))
        s.scan = QStringLiteral("Status do serviço não consultado - SEFAZ em Operação");
    else
        s.scan = situacaoNoModo(spdNFe, servidorContingenciaNFe(spdNFe.UF()));
    return s;
}

SituacaoServidores consultarStatusServicoCTe(TspdCTe& spdCTe)
{
    ModoPreservado preservado(spdCTe);
    SituacaoServidores s;
    s.sefaz = situacaoNoModo(spdCTe, moNormal);
    // The contingency mode depends on the UF; where there is none, no second consult is made.
    if (const auto contingencia = servidorContingenciaCTe(spdCTe.UF()))
        s.scan = situacaoNoModo(spdCTe, *contingencia);
    else
        s.scan = QStringLiteral("UF não possui servidor de SCAN");
    return s;
}

SituacaoServidores consultarStatusServicoMDFe(TspdMDFe& spdMDFe)
{
    ModoPreservado preservado(spdMDFe);
    // A braced list is evaluated from left to right, so the normal server is consulted first and
    // the two mode changes never interleave.
    return {situacaoNoModo(spdMDFe, moNormal), situacaoNoModo(spdMDFe, moContingencia)};
}

QString exibirStatusNFCe(TspdNFCe& spdNFCe) { return situacaoServidor(spdNFCe); }

} // namespace kavro::edoc
