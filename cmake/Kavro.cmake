# Shared precompiled header: the Qt and standard headers nearly every unit includes.
set(KAVRO_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash>
  <QtCore/QMap> <QtCore/QDate> <QtCore/QDateTime> <QtCore/QObject> <QtCore/QByteArray>
  <QtSql/QSqlDatabase> <QtSql/QSqlQuery> <QtSql/QSqlError>
  <QtWidgets/QWidget> <QtWidgets/QDialog>
  <string> <vector> <memory> <functional> <optional> <stdexcept>)

# kavro_add_test(<name> SOURCES ... [LIBS ...]): one GoogleTest executable, each test a CTest entry.
function(kavro_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kavro_test_support ${ARG_LIBS})
  # Qt's test module defines a per-target build folder, so each test target has its own header.
  target_precompile_headers(${name} PRIVATE ${KAVRO_PCH_HEADERS} <gtest/gtest.h>)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
