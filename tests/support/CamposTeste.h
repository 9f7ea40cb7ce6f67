#pragma once
// Numbers put into a test's row by field name: {{"VALOR_MERCADORIA", 1000}, {"IPI", 10}}.
#include "platform/db/Query.h"

#include <QString>
#include <initializer_list>
#include <utility>

namespace kavro::test {

inline void defineNumeros(db::Query& linha, std::initializer_list<std::pair<const char*, double>> valores)
{
    for (const auto& [campo, valor] : valores)
        linha.fieldByName(QString::fromLatin1(campo)).setValue(valor);
}

} // namespace kavro::test
