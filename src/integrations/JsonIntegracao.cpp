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
    const qlonglong inteiro = t.toLongLong(&ok);
    if (ok)
        return Json(inteiro);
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

QString textoJson(const Json& j) { return QString::fromStdString(j.dump()); }

Json jsonDeTexto(const QString& texto) { return Json::parse(texto.toStdString()); }

} // namespace kavro::integrations
