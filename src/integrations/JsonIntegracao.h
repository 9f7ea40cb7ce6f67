#pragma once
// The JSON of the integration clients: objects keep their members in the order written, the error
// reply object is made here, and dataset rows become objects here.
#include <QString>
#include <nlohmann/json.hpp>

namespace kavro::db {
class Query;
}

namespace kavro::integrations {

using Json = nlohmann::ordered_json;

// {"errorCode":"404","status":"Erro","message":<mensagem>} as text.
QString RetornaJsonErro(const QString& mensagem);

// A number written from a text ("123" → 123, "1,5" and "1.5" → 1.5); 0 when the text is no number.
Json numeroJson(const QString& texto);

// The current row of a dataset as an object: one member a column, named in lower case, in column
// order; numbers as numbers (empty → 0), texts as strings (empty → ""), dates as
// "yyyy-mm-dd hh:mm:ss".
Json linhaParaObjeto(const db::Query& q);

// The value, as text, of the first member named `nome` (trimmed, without regard to case) met by a
// depth-first walk of the JSON object text: members in order, objects entered, of an array only its
// first element (which must be an object). A match with an empty value ends the walk of its object
// and the search goes on in the enclosing one. The text is read as ASCII (others become "?"). Empty
// when nothing is found, the text is not a JSON object, or an array before the match is empty or
// does not begin with an object.
QString getCamposJsonString(const QString& json, const QString& nome);

QString textoJson(const Json& j);
// A member's value as text: a string as it is, null as empty, any other value as JSON text.
QString textoValorJson(const Json& v);
Json jsonDeTexto(const QString& texto);   // throws nlohmann::json::parse_error

} // namespace kavro::integrations
