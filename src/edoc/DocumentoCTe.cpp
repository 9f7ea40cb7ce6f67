/*
 * Runs SHA-1 over the CSRT joined to the access key and Base64-encodes the digest's hexadecimal
 * text.
 */
#include "edoc/DocumentoCTe.h"

#include "core/U_Utilitarios_Hash.h"

namespace kavro::edoc {

QString hashCSRTCTe(const QString& csrt, const QString& chave_acesso)
{
    core::TDigestSha1 digest{};
    core::calculaSha1((csrt.isEmpty() ? QStringLiteral("1") : csrt) + chave_acesso, digest);
    return core::codificaBase64(core::sha1ParaHex(digest));
}

} // namespace kavro::edoc
