/*
 * Answers the manager's questions about emission modes, contingency and certificate expiry from
 * whichever fiscal components the context holds. A component that is absent is tolerated
 * throughout: it gives an empty state, no contingency or no expiry date.
 */
#include "edoc/rotas/componente/RotaStatusComponente.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {

ModosEmissaoEdoc RotaStatusComponente::modosNFe() { return {listaModosNFe(c_.spdNFe ? c_.spdNFe->UF() : QString()), false}; }

ModosEmissaoEdoc RotaStatusComponente::modosCTe() { return {listaModosCTe(c_.spdCTe ? c_.spdCTe->UF() : QString()), false}; }

// The mode is found from its text; the list index is ignored.
TFormaEmissao RotaStatusComponente::formaEmissaoNFe(int, const QString& texto) const { return edoc::formaEmissaoNFe(texto); }

std::optional<TFormaEmissao> RotaStatusComponente::formaEmissaoCTe(int indice, const QString& texto) const
{
    // A negative index means that nothing is chosen in the list, so there is no mode to derive
    // from the text.
    if (indice < 0)
        return std::nullopt;
    return edoc::formaEmissaoCTe(texto);
}

bool RotaStatusComponente::emContingenciaNFe(int) const { return c_.spdNFe && c_.spdNFe->ModoOperacao() != moNormal; }

bool RotaStatusComponente::emContingenciaCTe(int) const { return c_.spdCTe && c_.spdCTe->ModoOperacao() != moNormal; }

// Does not let a standard exception out: a failure while reading the certificate, the parameters
// or the server date comes back as text in `falha`.
AvisoCertificadoEdoc RotaStatusComponente::avisoCertificado(const QString& tipo)
{
    AvisoCertificadoEdoc r;
    try {
        std::optional<QDate> vencimento;
        if (tipo == QLatin1String("cte") && c_.spdCTe)
            vencimento = c_.spdCTe->GetVencimentoCertificado();
        else if (tipo == QLatin1String("mdfe") && c_.spdMDFe)
            vencimento = c_.spdMDFe->GetVencimentoCertificado();
        else if (tipo == QLatin1String("nfe") && c_.spdNFe)
            vencimento = c_.spdNFe->GetVencimentoCertificado();
        db::Query* p = c_.parametros;
        // The limit falls back to 50 when the parameters query is absent, closed or empty; active
        // is tested before the rows are.
        const int limite = p && p->active() && !p->isEmpty() ? p->fieldByName(QStringLiteral("qtd_dias_notificacao")).asInteger() : 50;
        // The server date is asked for only when there is an expiry to compare with it.
        const QDate hoje = vencimento ? core::dataServidor().date() : QDate();
        const AvisoCertificado aviso = avisoVencimentoCertificado(vencimento, hoje, limite);
        r.aviso = aviso.aviso;
        r.data = aviso.data;
        r.dataVermelha = aviso.dataVermelha;
    } catch (const std::exception& e) {
        // Cleared so that the failure text is not accompanied by a half-filled notice.
        r = {};
        r.falha = QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o parâmetro \"caminho do certificado\"!")
                + QStringLiteral("\r") + exceptionMessage(e);
    }
    return r;
}

} // namespace kavro::edoc
