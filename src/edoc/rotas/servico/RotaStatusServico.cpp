/*
 * Supplies the emission modes offered for NF-e and CT-e, turns a chosen entry back into its
 * emission form, and reports when the digital certificate expires. Lists and converters depend on
 * each other by position: FS-DA is at index 1 in both lists. The NF-e list and the certificate
 * check read the shared parameter row and cope with its absence.
 */
#include "edoc/rotas/servico/RotaStatusServico.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/rotas/servico/RetornoServicoEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

// Covers a null pointer, a closed query and an empty one, so fields are read only when a row
// exists.
bool temLinha(const db::Query* q) { return q && q->active() && !q->isEmpty(); }

} // namespace

ModosEmissaoEdoc RotaStatusServico::modosNFe()
{
    // Must run before the row is read, so that svc comes from the reopened query.
    if (c_.reabreParametros)
        c_.reabreParametros();
    ModosEmissaoEdoc m;
    m.primeiraEscolhida = true;
    m.lista.modos << QStringLiteral("Normal") << QStringLiteral("FS-DA");
    // Without a row the list has three entries and EPEC moves from index 3 to 2, so
    // formaEmissaoNFe goes by text for entries other than FS-DA.
    if (temLinha(c_.parametros))
        m.lista.modos << c_.parametros->fieldByName(QStringLiteral("svc")).asString();
    m.lista.modos << QStringLiteral("EPEC");
    m.lista.indiceFSDA = 1;
    return m;
}

ModosEmissaoEdoc RotaStatusServico::modosCTe()
{
    ModosEmissaoEdoc m;
    m.primeiraEscolhida = true;
    // This order must match the cases of formaEmissaoCTe, which ignores the text.
    m.lista.modos << QStringLiteral("Normal") << QStringLiteral("FS-DA") << QStringLiteral("SVC-RS") << QStringLiteral("SVC-SP");
    m.lista.indiceFSDA = 1;
    return m;
}

TFormaEmissao RotaStatusServico::formaEmissaoNFe(int indice, const QString& texto) const
{
    // the second entry is FS-DA even when it shows disabled
    return edoc::formaEmissaoNFe(indice == 1 ? QStringLiteral("FS-DA") : texto);
}

std::optional<TFormaEmissao> RotaStatusServico::formaEmissaoCTe(int indice, const QString&) const
{
    switch (indice) {
    case 1:
        return TFormaEmissao{5, QStringLiteral("FS-DA"), {}};
    case 2:
        return TFormaEmissao{7, QStringLiteral("SVC-RS"), {}};
    case 3:
        return TFormaEmissao{8, QStringLiteral("SVC-SP"), {}};
    // Index 0 and any unlisted index, such as -1, give Normal; the optional is never empty here.
    default:
        return TFormaEmissao{1, QStringLiteral("Normal"), {}};
    }
}

AvisoCertificadoEdoc RotaStatusServico::avisoCertificado(const QString& tipo)
{
    AvisoCertificadoEdoc r;
    r.dataVermelha = false;
    try {
        db::Query* p = c_.parametros;
        const bool linha = temLinha(p);
        const auto texto = [&](const char* campo) { return linha ? p->fieldByName(QLatin1String(campo)).asString() : QString(); };
        const db::Field* dias = linha ? p->findField(QStringLiteral("qtd_dias_notificacao")) : nullptr;
        // No row, no such column or a null value gives 50; a stored 0 stays 0.
        const int notificacao = dias && !dias->isNull() ? dias->asInteger() : 50;
        // Thrown inside the try, so it reaches the caller as text in falha rather than as an
        // exception.
        if (!c_.servico)
            throw Error(QStringLiteral("Os parâmetros do Manager eDoc não foram configurados."));
        const QString resposta = c_.servico->get(caminhoVencimentoCertificado(tipo, texto("edoc_grupo"), texto("CNPJ"), texto("cidade")));
        validaException(resposta, c_.servico->delimitador);
        // Handled before the date is parsed: an empty reply is a notice, not a failure.
        if (resposta.trimmed().isEmpty()) {
            r.aviso = QStringLiteral("Data de Validade do Certificado não encontrada!");
            return r;
        }
        // Set before parsing, so the raw text stays in the result even if the date cannot be read.
        r.data = resposta.trimmed();
        const AvisoCertificado aviso = avisoVencimentoCertificado(dataVencimentoCertificado(resposta), core::dataServidor().date(), notificacao);
        r.aviso = aviso.aviso;
        r.dataVermelha = aviso.dataVermelha;
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        r.aviso.clear();
        r.falha = QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\r")
                + exceptionMessage(e);
    }
    return r;
}

} // namespace kavro::edoc
