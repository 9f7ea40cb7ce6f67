#pragma once
// The public sample documents (NF-e, CT-e, CNAB files, bar codes) that live beside the repository in
// ../shared/fixtures, or in $KAVRO_FIXTURES_DIR. A test whose fixture is absent is skipped, unless
// KAVRO_FIXTURES_REQUIRED is set (CI sets it when the fixtures are there): then it fails, so that a
// fixture moved or renamed does not turn its tests silently off. Header only: the slip engine's tests
// use it without the test support library.
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace kavro::test {

inline QString fixturesDir()
{
    const QString env = qEnvironmentVariable("KAVRO_FIXTURES_DIR");
    return QDir(env.isEmpty() ? QStringLiteral(KAVRO_SOURCE_DIR "/../shared/fixtures") : env).absolutePath();
}

inline QString fixturePath(const QString& relative) { return QDir(fixturesDir()).filePath(relative); }

inline bool fixturesRequired()
{
    const QString v = qEnvironmentVariable("KAVRO_FIXTURES_REQUIRED");
    return !v.isEmpty() && v != QLatin1String("0");
}

} // namespace kavro::test

// Ends the test when `available` is false: skipped, or failed when the fixtures are required.
#define KAVRO_REQUIRE_FIXTURE(available, what)                                                       \
    do {                                                                                             \
        if (!(available)) {                                                                          \
            if (::kavro::test::fixturesRequired())                                                   \
                GTEST_FAIL() << "fixture missing while KAVRO_FIXTURES_REQUIRED is set: " << (what);  \
            GTEST_SKIP() << "fixture absent: " << (what);                                            \
        }                                                                                            \
    } while (false)
