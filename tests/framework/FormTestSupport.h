#pragma once
// Small helpers for the form tests.
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace kavro::framework::test {

// Shows a window and makes it the active one, so that shortcuts and focus behave as on a desktop.
inline bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace kavro::framework::test
