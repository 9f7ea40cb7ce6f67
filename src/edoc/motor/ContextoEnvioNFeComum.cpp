/*
 * Holds the steps shared by the NF-e send roads, which act through callbacks carried in the
 * context. The batch and lone-send paths put the note in processing before its TX2 is generated
 * and return the same TNFe that gerarTX2 worked on. The other callbacks used here are tested
 * before the call; gerarTX2 is not, so it must be set or std::function throws.
 */
#include "edoc/motor/ContextoEnvioNFeComum.h"

#include "edoc/motor/SituacaoNFe.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {

void logEnvioNFe(const ContextoEnvioNFeComum& c, const QString& texto, const QColor& cor)
{
    if (c.log)
        c.log(texto, cor);
}

TFormaEmissao formaEmissaoEnvioNFe(const ContextoEnvioNFeComum& c)
{
    if (c.formaEmissao)
        return c.formaEmissao();
    TFormaEmissao f;
    f.descricao = QStringLiteral("Normal");
    return f;
}

QString motivoContingenciaEnvioNFe(const ContextoEnvioNFeComum& c) { return c.motivoContingencia ? c.motivoContingencia() : QString(); }

TNFe nfeDaLinhaLoteEnvio(const ContextoEnvioNFeComum& c, db::Query& selecao, const std::function<void(int)>& emProcessamento)
{
    TNFe nfe;
    nfe.id_nota = selecao.fieldByName(QStringLiteral("id_nota_fiscal")).asInteger();
    // Form 1 is normal emission; a row already holding another form, say 4, keeps it.
    if (selecao.fieldByName(QStringLiteral("forma_emissao")).asInteger() == 1 && c.aplicarFormaEmissao)
        c.aplicarFormaEmissao(nfe);
    setarSituacaoNFeProcessamento(nfe.id_nota);
    if (emProcessamento)
        emProcessamento(nfe.id_nota);
    if (c.atualizarNumeroChave)
        c.atualizarNumeroChave(selecao);
    c.gerarTX2(nfe);
    return nfe;
}

TNFe nfeSozinhaEnvio(const ContextoEnvioNFeComum& c, double id_nota)
{
    setarSituacaoNFeProcessamento(id_nota);
    TNFe nfe;
    // The cast drops a fraction, and the id must fit an int.
    nfe.id_nota = int(id_nota);
    c.gerarTX2(nfe);
    return nfe;
}

void resolverNFeSemChaveEnvio(const ContextoEnvioNFeComum& c, double id_nota)
{
    logEnvioNFe(c, QStringLiteral("Resolvendo NFe..."));
    setarSituacaoNFeDigitacao(id_nota, motivoContingenciaEnvioNFe(c));
    logEnvioNFe(c, QStringLiteral("NFe Resolvida!!"));
}

} // namespace kavro::edoc
