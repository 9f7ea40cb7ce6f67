// The SQL translator: any text for each backend, with typed and Null parameters. Only
// SqlTranslationError (a kavro::Error) may come out.
#include "platform/core/Exceptions.h"
#include "platform/db/SqlTranslator.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kavro::db;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    parameterNames(texto);
    for (const Backend b : {Backend::SQLite, Backend::PostgreSQL}) {
        try {
            translateSql(
                texto, b, [](const QString& nome) { return nome.size() % 2 ? FieldType::Float : FieldType::String; },
                [](const QString& nome) { return nome.startsWith(QLatin1Char('N'), Qt::CaseInsensitive); });
        } catch (const kavro::Error&) {
        }
    }
    return 0;
}
