// Test entry point of the slip engine: a QGuiApplication on the offscreen platform, then GoogleTest.
#include <QGuiApplication>
#include <QLocale>
#include <gtest/gtest.h>

#include "ResultadoTestes.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return kavro::test::codigoDeSaida(RUN_ALL_TESTS());
}
