/*
 * Runs the plug-in tests under a QApplication, choosing the offscreen platform before it is built
 * unless one is set.
 */
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "ResultadoTestes.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return kavro::test::codigoDeSaida(RUN_ALL_TESTS());
}
