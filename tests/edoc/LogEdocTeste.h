#pragma once
// The coloured lines a manager road writes to its log, recorded as the tests read them.
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kavro::test {

struct LinhaLogEdoc {
    QString texto;
    QColor cor;
};

inline QStringList textosLogEdoc(const std::vector<LinhaLogEdoc>& log)
{
    QStringList t;
    for (const auto& l : log)
        t << l.texto;
    return t;
}

// The first line that starts with `inicio`.
inline std::optional<LinhaLogEdoc> linhaLogQueComeca(const std::vector<LinhaLogEdoc>& log, const QString& inicio)
{
    for (const auto& l : log)
        if (l.texto.startsWith(inicio))
            return l;
    return std::nullopt;
}

} // namespace kavro::test
