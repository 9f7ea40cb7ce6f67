// Test entry point: a QApplication on the offscreen platform, Brazilian locale, then GoogleTest.
#include "dbpackages/StoredPackages.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    kavro::dbpackages::registerStoredPackages();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
