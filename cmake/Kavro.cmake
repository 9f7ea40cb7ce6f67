# Layers, tests and the shared precompiled header.
#
# Each folder of src/ is a library target ("layer") with the layers it builds on; what a layer may
# include is the include matrix of docs/architecture.md, checked by tests/architecture.
#
# A new folder needs one file, src/<folder>/CMakeLists.txt, with one line:
#
#   kavro_add_layer(payables DEPENDS framework)
#   kavro_add_layer(banking/register DEPENDS framework banking)
#
# and its tests one more, tests/<folder>/CMakeLists.txt:
#
#   kavro_add_layer_tests(payables)

set(KAVRO_SRC_DIR ${CMAKE_SOURCE_DIR}/src)

# Shared precompiled header: the Qt and standard headers nearly every unit includes.
set(KAVRO_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList> <QtCore/QHash>
  <QtCore/QMap> <QtCore/QDate> <QtCore/QDateTime> <QtCore/QObject> <QtCore/QByteArray>
  <QtSql/QSqlDatabase> <QtSql/QSqlQuery> <QtSql/QSqlError>
  <QtWidgets/QWidget> <QtWidgets/QDialog>
  <string> <vector> <memory> <functional> <optional> <stdexcept>)

# The target of a layer: "core" -> kavro_core, "banking/register" -> kavro_banking_register;
# "platform" is the shared platform library, "base" its small base (clock, exceptions, settings).
function(kavro_layer_target layer out)
  string(REPLACE "/" "_" name "${layer}")
  set(${out} kavro_${name} PARENT_SCOPE)
endfunction()

# The sources under `dir` (.cpp, .h, .ui), without the sub-folders that are layers of their own
# (those with a CMakeLists.txt).
function(kavro_folder_sources dir out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  foreach(lists ${nested})
    get_filename_component(sub ${lists} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${sub}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# kavro_add_layer(<folder> [DEPENDS <layer>...] [LIBS <library>...])
#
# The folder of src/ holding the calling CMakeLists.txt becomes the static library of the layer, with
# every source under it (new files are picked up, with no edit here), the include root src/, and
# links to the layers it builds on (DEPENDS, by folder name) and to other libraries (LIBS). The
# plug-in links every layer; its symbols stay hidden.
function(kavro_add_layer folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LIBS" ${ARGN})
  file(RELATIVE_PATH here ${KAVRO_SRC_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT here STREQUAL folder)
    message(FATAL_ERROR "kavro_add_layer(${folder}) called from src/${here}")
  endif()
  kavro_layer_target(${folder} target)
  kavro_folder_sources(${CMAKE_CURRENT_SOURCE_DIR} sources)
  set(deps)
  foreach(dep ${ARG_DEPENDS})
    kavro_layer_target(${dep} dep_target)
    list(APPEND deps ${dep_target})
  endforeach()
  # a folder of interfaces only (headers, no unit) is a library of headers
  set(units ${sources})
  list(FILTER units INCLUDE REGEX "\\.cpp$")
  if(NOT units)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${KAVRO_SRC_DIR})
    target_link_libraries(${target} INTERFACE ${deps} ${ARG_LIBS})
    set_property(GLOBAL APPEND PROPERTY KAVRO_LAYERS ${target})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  kavro_moc_in_batches(${target})
  target_include_directories(${target} PUBLIC ${KAVRO_SRC_DIR})
  target_link_libraries(${target} PUBLIC ${deps} ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # a layer on the base alone (the slip engine) has no Qt Sql or Widgets to precompile
  if(NOT ARG_DEPENDS STREQUAL "base")
    kavro_use_pch(${target})
  endif()
  set_property(GLOBAL APPEND PROPERTY KAVRO_LAYERS ${target})
endfunction()

# In a batched build each target's moc output would be one more unit of its own (mocs_compilation.cpp,
# some two seconds of CPU for a target with Q_OBJECT classes, as much as parsing its headers again). It
# is compiled inside the target's batches instead, through a small source that includes it.
function(kavro_moc_in_batches target)
  if(NOT KAVRO_UNITY_BUILD)
    return()
  endif()
  set(mocs ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp)
  set(wrapper ${CMAKE_CURRENT_BINARY_DIR}/${target}_mocs_batched.cpp)
  file(CONFIGURE OUTPUT ${wrapper} CONTENT "#include \"${mocs}\"\n")
  set_source_files_properties(${wrapper} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
  target_sources(${target} PRIVATE ${wrapper})
  set_source_files_properties(${mocs} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# Two precompiled headers for the whole build, each compiled once: one for the layers, one for the
# tests (with GoogleTest, at the tests' optimisation level). A precompiled header is some 160 MB and
# costs as much as a dozen sources; every target reuses its kind's header. Its owner is a target of
# its own with the consumers' flags (position-independent code, Qt's definitions): a consumer whose
# flags make the header unusable fails the build through -Winvalid-pch and -Werror.
function(kavro_pch_owners)
  set(source ${CMAKE_BINARY_DIR}/kavro_pch_owner.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// compiled only to produce the precompiled headers the targets share\n")
  endif()
  add_library(kavro_pch_layers OBJECT ${source})
  # default visibility, as the shared platform library needs; the layers above (hidden) may use it
  target_link_libraries(kavro_pch_layers PRIVATE Qt6::Widgets Qt6::Sql Qt6::PrintSupport)
  target_precompile_headers(kavro_pch_layers PRIVATE ${KAVRO_PCH_HEADERS})
  add_library(kavro_pch_tests OBJECT ${source})
  # not Qt Test: it defines the folder of each test target, which would make the header unusable
  target_link_libraries(kavro_pch_tests PRIVATE Qt6::Widgets Qt6::Sql Qt6::PrintSupport GTest::gtest)
  kavro_test_build_options(kavro_pch_tests)
  target_precompile_headers(kavro_pch_tests PRIVATE ${KAVRO_PCH_HEADERS} <gtest/gtest.h>)
endfunction()

# The shared precompiled header of the layers (platform and above).
function(kavro_use_pch target)
  target_precompile_headers(${target} REUSE_FROM kavro_pch_layers)
endfunction()

# Test code is compiled at a lighter optimisation level than the layers it tests (KAVRO_TEST_OPTIMIZATION,
# -O1 by default; empty keeps the build type's): it is run a few times, not shipped. The layers keep
# the build type's level, so the code under test is the code that ships.
set(KAVRO_TEST_OPTIMIZATION "-O1" CACHE STRING "Optimisation flag of the test code in optimised builds")
function(kavro_test_build_options target)
  get_target_property(done ${target} KAVRO_TEST_BUILD_OPTIONS)
  if(done)
    return()
  endif()
  set_target_properties(${target} PROPERTIES KAVRO_TEST_BUILD_OPTIONS ON)
  if(KAVRO_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE
      "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:${KAVRO_TEST_OPTIMIZATION}>")
  endif()
endfunction()

# The shared precompiled header of the tests.
function(kavro_use_test_pch target)
  kavro_test_build_options(${target})
  target_precompile_headers(${target} REUSE_FROM kavro_pch_tests)
endfunction()

# kavro_add_test(<name> SOURCES ... [LIBS ...]): one GoogleTest executable, each test suite a CTest
# entry (a suite of database tests one a backend), the same names on every build.
function(kavro_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kavro_moc_in_batches(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  kavro_use_test_pch(${name})
  kavro_discover_tests(${name})
endfunction()

# The exit code of a test run whose every test was skipped: kCodigoTodosPulados of
# tests/support/ResultadoTestes.h, which the test mains return.
set(KAVRO_TESTS_SKIPPED_CODE 77)

# The CTest entries of a test executable, listed when CTest runs and the executable is newer than its
# list (cmake/KavroSuiteTests.cmake): one a test suite, "Suite" or "Prefix/Suite/SQLite", each running
# the suite's tests in one process (`--gtest_filter=Suite.*`, or `Prefix/Suite.*/SQLite`).
function(kavro_discover_tests name)
  cmake_parse_arguments(ARG "" "TEST_PREFIX;TIMEOUT" "" ${ARGN})
  kavro_test_build_options(${name})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites_include.cmake")
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  set(executable "$<TARGET_FILE:${name}>")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [==[${executable}]==])
  if(NOT EXISTS [==[${tests_file}]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN [==[${executable}]==] OR
     NOT [==[${tests_file}]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")
    set(EXECUTABLE [==[${executable}]==])
    set(WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(PREFIX [==[${ARG_TEST_PREFIX}]==])
    set(TIMEOUT [==[${ARG_TIMEOUT}]==])
    set(OUTPUT [==[${tests_file}]==])
    set(SKIP_CODE ${KAVRO_TESTS_SKIPPED_CODE})
    include([==[${CMAKE_SOURCE_DIR}/cmake/KavroSuiteTests.cmake]==])
  endif()
  include([==[${tests_file}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# kavro_add_layer_tests(<folder> [LIBS ...]) in tests/<folder>/CMakeLists.txt: one executable of
# every .cpp under the folder (sub-folders that are layers of their own excepted), linking the
# layer's target and the test support only.
function(kavro_add_layer_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  kavro_layer_target(${folder} layer)
  kavro_folder_sources(${CMAKE_CURRENT_SOURCE_DIR} sources)
  if(NOT sources)
    return()
  endif()
  if(folder MATCHES "^platform")
    set(main kavro_test_main_platform)
  else()
    set(main kavro_test_main)
  endif()
  kavro_add_test(${layer}_tests SOURCES ${sources} LIBS ${layer} ${main} kavro_test_support ${ARG_LIBS})
endfunction()

# Batched builds (KAVRO_UNITY_BUILD): the sources of a target are compiled sixteen to a unit, so the
# names a file keeps to itself (an anonymous namespace, `static`, a macro) must not clash with those of
# another file of the same target. A file gives them a word of its own or a namespace of its own inside
# the anonymous one (`namespace { namespace vasquedol {`), and undefines its macros at its end.
