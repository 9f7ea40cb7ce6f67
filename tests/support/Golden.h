#pragma once
// Golden files of our own beside the tests (tests/<pasta>/, e.g. "edoc/goldens"): what a test wrote is
// compared with its golden byte for byte (a text as its UTF-8 bytes). On a mismatch the message names
// the first line that differs, with the lines around it, and the output is kept under
// build/test-output/<pasta>/. With KAVRO_GRAVA_GOLDENS set the output is written as the new golden and
// the comparison passes.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace kavro::test {

QString caminhoGolden(const QString& pasta, const QString& nome);

// The golden's bytes; empty when there is no such file.
QByteArray leGolden(const QString& pasta, const QString& nome);

::testing::AssertionResult confereGolden(const QString& pasta, const QString& nome, const QByteArray& obtido);
::testing::AssertionResult confereGolden(const QString& pasta, const QString& nome, const QString& obtido);

} // namespace kavro::test
