/*
 * Checks the connection parameters and builds the connection only from a complete set, logging the
 * outcome either way.
 */
#include "inbound/sefaz/ConexaoXml.h"

#include "platform/core/Exceptions.h"

namespace kavro::inbound {

ConexaoXml configurarConexaoXml(const ParametrosConexaoXml& p, const ui::Progress& log)
{
    const QStringList ausentes = parametrosXmlAusentes(p);
    // Every gap is logged before the error is raised, so one attempt shows all that is missing.
    for (const QString& mensagem : ausentes)
        log(mensagem, CorMensagem::Vermelho);
    if (!ausentes.isEmpty())
        throw Error(QStringLiteral("Atenção! Host não configurado para CNPJ ") + p.cnpj);
    const ConexaoXml c = core::montaConexaoXml(p);
    log(QStringLiteral("Conectado no e-Doc (") + c.ServerURL + QStringLiteral("). CNPJ: ") + p.cnpj, CorMensagem::Preto);
    return c;
}

} // namespace kavro::inbound
