#pragma once
// The text of a reply's body, read in the encoding the reply gives: its byte order mark (UTF-8, UTF-16 or
// UTF-32, either order), else the charset of its Content-Type, else UTF-8; a body without either whose
// bytes alternate with zeros is UTF-16 of that order. Whatever is read so must hold no NUL: a body that
// does (or is not valid in the encoding it names) is no text, and every check of a reply runs on the
// text, never on bytes read in another encoding.
#include "platform/http/HttpClient.h"

#include <QString>
#include <optional>

namespace kavro::http {

// The body's text; nothing for a body that is not text by the rule above.
std::optional<QString> textoDoCorpo(const Response& resposta);

} // namespace kavro::http
