// The readers of NF-e and CT-e documents (the stand-in's and the import's, its value check and tax
// readers included) and of the tax authority's replies: any bytes, read by each.
// Only kavro::Error (XmlError among them) may come out.
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "platform/core/Exceptions.h"
#include "xmlimport/DocumentoXml.h"
#include "xmlimport/LeitoresImpostos.h"
#include "xmlimport/LeituraDocumentoXml.h"
#include "xmlimport/ValoresDocumento.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace {

void semErroInesperado(const std::function<void()>& leitura)
{
    try {
        leitura();
    } catch (const kavro::Error&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    semErroInesperado([&] { kavro::xmlimport::leDocumentoXml(texto, QStringLiteral("NFE")); });
    semErroInesperado([&] { kavro::xmlimport::leDocumentoXml(texto, QStringLiteral("CTE")); });
    // The import's document: the items read at the parse, then every value checked.
    for (const QString& especie : {QStringLiteral("NFE"), QStringLiteral("CTE")})
        semErroInesperado([&] {
            const kavro::xmlimport::DocumentoXml d = kavro::xmlimport::leDocumento(texto, especie);
            // the tax readers over the groups each item kept
            using kavro::xmlimport::ItemXml;
            for (const ItemXml& item : d.itens) {
                kavro::xmlimport::lerICMSNFe(item.grupo(ItemXml::Icms));
                kavro::xmlimport::lerICMSNFe200(item.grupo(ItemXml::Icms));
                kavro::xmlimport::lerIPINFe(item.grupo(ItemXml::Ipi));
                kavro::xmlimport::lerPISNFe(item.grupo(ItemXml::Pis));
                kavro::xmlimport::lerCOFINSNFe(item.grupo(ItemXml::Cofins));
            }
            kavro::xmlimport::lerICMSCTe(d.grupos.imp);
            kavro::xmlimport::verificaQuantidadeItens(d);
            kavro::xmlimport::verificaValoresDocumento(d);
        });
    semErroInesperado([&] { kavro::core::lerRetornoSefaz(texto); });
    semErroInesperado([&] { kavro::core::lerRetornoEventoCTe(texto); });
    semErroInesperado([&] { kavro::core::lerRetornoConsulta(texto); });
    semErroInesperado([&] { kavro::core::extrairDocZip(texto); });
    semErroInesperado([&] { kavro::core::formatarDataHoraSefaz(texto.left(64)); });
    return 0;
}
