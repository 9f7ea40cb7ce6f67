/*
 * Converts dataset rows and texts to JSON values and picks single members out of reply texts.
 * Whole numbers are stored as integers on the way in, so they are written without a decimal part.
 * Reading has two manners: getCamposJsonString answers an empty text for bad input, while
 * jsonDeTexto lets the parse error reach its caller.
 */
#include "integrations/JsonIntegracao.h"

#include "platform/db/Query.h"

#include <cmath>

namespace kavro::integrations {

QString RetornaJsonErro(const QString& mensagem)
{
    Json j = Json::object();
    j["errorCode"] = "404";
    j["status"] = "Erro";
    j["message"] = mensagem.toStdString();
    return textoJson(j);
}

namespace {
// 3.0 is written as 3 and 2.5 stays 2.5. The limit lies below 2^53, up to which a double holds
// every whole number exactly, and keeps the cast within long long.
Json numeroJsonDeDouble(double v)
{
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9.0e15)
        return Json(static_cast<long long>(v));
    return Json(v);
}
} // namespace

Json numeroJson(const QString& texto)
{
    QString t = texto.trimmed();
    bool ok = false;
    // Whole numbers are tried first because a double would round long ones: "9007199254740993"
    // keeps its last digit.
    const qlonglong inteiro = t.toLongLong(&ok);
    if (ok)
        return Json(inteiro);
    // A comma marks the decimals, so dots are then thousands marks: "1.234,56" becomes "1234.56".
    // Without a comma the dot is the decimal point and "1.234" stays 1.234.
    if (t.contains(QLatin1Char(','))) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    const double v = t.toDouble(&ok);
    return ok ? numeroJsonDeDouble(v) : Json(0);
}

Json linhaParaObjeto(const db::Query& q)
{
    Json j = Json::object();
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field& f = q.field(i);
        const std::string nome = f.fieldName().toLower().toStdString();
        switch (f.dataType()) {
        case db::FieldType::Integer:
        case db::FieldType::Float:
        case db::FieldType::Boolean:
            j[nome] = f.isNull() ? Json(0) : numeroJsonDeDouble(f.asFloat());
            break;
        case db::FieldType::Date:
        case db::FieldType::DateTime:
            j[nome] = f.isNull() ? std::string()
                                 : f.asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
            break;
        default:
            j[nome] = f.isNull() ? std::string() : f.asString().toStdString();
            break;
        }
    }
    return j;
}

QString textoValorJson(const Json& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_null())
        return {};
    return QString::fromStdString(v.dump());
}

namespace {
// Thrown to leave all levels of the recursion at once; an empty text would only mean "not in this
// branch" and the search would go on.
struct CampoJsonInvalido {};


// Objects and arrays are entered but their own names are not compared. In {"a":{"id":""},"id":"7"}
// the search for "id" gets an empty text from "a", goes on and answers "7".
QString buscaCampoJson(const Json& objeto, const QString& nome)
{
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        const Json& v = it.value();
        if (v.is_object() || v.is_array()) {
            if (v.is_array() && (v.empty() || !v.front().is_object()))
                throw CampoJsonInvalido{};
            const QString achado = buscaCampoJson(v.is_array() ? v.front() : v, nome);
            if (!achado.isEmpty())
                return achado;
        } else if (QString::fromStdString(it.key()).trimmed().compare(nome, Qt::CaseInsensitive) == 0) {
            return textoValorJson(v);
        }
    }
    return {};
}
} // namespace

QString getCamposJsonString(const QString& json, const QString& nome)
{
    std::string ascii;
    ascii.reserve(size_t(json.size()));
    for (const QChar c : json)
        ascii.push_back(c.unicode() < 128 ? char(c.unicode()) : '?');
    // With exceptions off, a bad text gives a discarded value, which is not an object and so ends
    // in the empty answer below.
    const Json j = Json::parse(ascii, nullptr, false);
    if (!j.is_object())
        return {};
    try {
        return buscaCampoJson(j, nome.trimmed());
    } catch (const CampoJsonInvalido&) {
        return {};
    }
}

QString textoJson(const Json& j) { return QString::fromStdString(j.dump()); }

Json jsonDeTexto(const QString& texto) { return Json::parse(texto.toStdString()); }

} // namespace kavro::integrations
