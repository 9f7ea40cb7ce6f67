// Test entry point: a QApplication on the offscreen platform, Brazilian locale, the stored packages
// (above the platform), then GoogleTest.
#if KAVRO_TEST_STORED_PACKAGES
#include "dbpackages/StoredPackages.h"
#endif

#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ResultadoTestes.h"

int main(int argc, char** argv)
{
    // The offscreen platform gets one screen of 1366 x 768, the smallest screen of the plant's
    // workstations, so the forms are laid out as a clerk sees them.
    QString telaOffscreen;
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    if (plataforma.isEmpty() || plataforma == "offscreen") {
        telaOffscreen = QDir::temp().filePath(QStringLiteral("kavro-tela-%1.json").arg(QCoreApplication::applicationPid()));
        QFile arquivo(telaOffscreen);
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            arquivo.write(R"({"screens":[{"name":"kavro","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96}]})");
            arquivo.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(telaOffscreen));
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    // Qt's own settings (the file dialog's history) go to a directory of the run, not the user's home.
    QTemporaryDir configuracaoQt;
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME") && configuracaoQt.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuracaoQt.path()));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QApplication app(argc, argv);
    if (!telaOffscreen.isEmpty()) {
        // programs the tests start read the platform from the environment, not the removed file
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QFile::remove(telaOffscreen);
    }
#if KAVRO_TEST_STORED_PACKAGES
    kavro::dbpackages::registerStoredPackages();
#endif
    // No test opens a program of the desktop or sends a file to a real printer.
    kavro::ui::RecordingDesktopService desktop;
    kavro::ui::setDesktopService(&desktop);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = kavro::test::codigoDeSaida(RUN_ALL_TESTS());
    kavro::ui::setDesktopService(nullptr);
    return result;
}
