#pragma once
// The forms in which an outside service may echo a credential of the call (its error page, its
// "EXCEPTION" reply), each one the mask must find: the secret as sent, in another case, in Base64 and
// base64url with and without the padding, percent-encoded twice and three times, and as numeric
// character references without their ";" (decimal, hexadecimal, zero-padded, the symbols only).
#include <QString>
#include <functional>
#include <vector>

namespace kavro::test {

struct FormaEco {
    const char* nome;
    std::function<QString(const QString& segredo)> escreve;
};

const std::vector<FormaEco>& formasEco();

} // namespace kavro::test
