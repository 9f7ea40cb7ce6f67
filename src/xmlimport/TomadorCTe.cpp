/*
 * Finds which party pays for a CT-e's transport by mapping the payer code through a small table to
 * a CNPJ path and a label.
 */
#include "xmlimport/TomadorCTe.h"

#include "xmlimport/DocumentoXml.h"

namespace kavro::xmlimport {

TomadorCTe lerTomadorCTe(const DocumentoXml& documento)
{
    const pugi::xml_node inf = documento.inf;
    QString codigo = textoEm(inf, "ide/toma3/toma");
    if (codigo.isEmpty())
        codigo = textoEm(inf, "ide/toma03/toma");
    // Code "3", for example, reads dest/CNPJ and is labelled "Destinatario".
    static const struct {
        const char* codigo;
        const char* caminho;
        const char* tipo;
    } kPartes[] = {
        {"0", "rem/CNPJ", "Remetente"},       {"1", "exped/CNPJ", "Expedidor"},      {"2", "receb/CNPJ", "Recebedor"},
        {"3", "dest/CNPJ", "Destinatario"},   {"4", "ide/toma4/CNPJ", "Tomador"},
    };
    for (const auto& p : kPartes)
        if (codigo == QLatin1String(p.codigo))
            return {textoEm(inf, p.caminho), QString::fromLatin1(p.tipo)};
    // An empty code ends here too, as does "03", since the codes are compared as text.
    return {textoEm(inf, "rem/CNPJ"), QStringLiteral("Remetente")};
}

} // namespace kavro::xmlimport
