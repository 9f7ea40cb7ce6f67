// Test entry point: a QApplication on the offscreen platform, Brazilian locale, the stored packages
// (above the platform), then GoogleTest.
#if KAVRO_TEST_STORED_PACKAGES
#include "dbpackages/StoredPackages.h"
#endif

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
#if KAVRO_TEST_STORED_PACKAGES
    kavro::dbpackages::registerStoredPackages();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
