#pragma once
// The README's walks of the demo, read from the repository's README.md: a test of a walk checks that
// every figure it asserts is the one the walk states, so the README and the test cannot drift apart.
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace kavro::test {

// The README's bullet that begins with `inicio` (its lines joined by one space); empty when absent.
inline QString passeioReadme(const QString& inicio)
{
    QFile f(QStringLiteral(KAVRO_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QStringList bullet;
    for (const QString& linha : linhas) {
        if (!bullet.isEmpty()) {
            if (linha.startsWith(QLatin1String("  ")) && !linha.trimmed().isEmpty()) {
                bullet << linha.trimmed();
                continue;
            }
            break;
        }
        if (linha.startsWith(QLatin1String("- ") + inicio))
            bullet << linha.mid(2).trimmed();
    }
    return bullet.join(QLatin1Char(' '));
}

// Each text is stated in the walk (whitespace as the README's lines join it).
inline void readmeDiz(const QString& passeio, std::initializer_list<const char*> textos)
{
    ASSERT_FALSE(passeio.isEmpty()) << "the README's walk is not found";
    for (const char* t : textos)
        EXPECT_TRUE(passeio.contains(QString::fromUtf8(t))) << "the README's walk does not say: " << t << "\n" << passeio.toStdString();
}

} // namespace kavro::test
