# Run by CTest (through the include file kavro_discover_tests writes) when a test executable is newer
# than its list: asks the executable for its tests and writes one CTest entry a test suite, and a
# suite of database tests one entry a backend ("Db/NotaDb/SQLite", "Db/NotaDb/PostgreSQL"), each
# running that suite's tests in one process. A process a test cost more than most tests themselves
# (the libraries' loading and relocation, the application object).
#
# Variables: EXECUTABLE, WORKING_DIR, PREFIX (put before each name), TIMEOUT (seconds, or empty),
# OUTPUT (the file of add_test lines), SKIP_CODE (the exit code of a run whose tests were all skipped).

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIR}"
                TIMEOUT 60
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE listing_errors
                RESULT_VARIABLE listing_result)
if(NOT listing_result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${listing_result}):\n${listing}\n${listing_errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(groups "")
set(suite "")
foreach(line IN LISTS lines)
  # "Suite." on its own line (a typed suite adds "  # TypeParam = ..."), then "  Test" lines (a
  # parameterised one adds "  # GetParam() = ...").
  string(REGEX REPLACE "  #.*$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  (.+)$")
    set(test "${CMAKE_MATCH_1}")
    if(test MATCHES "^DISABLED_" OR suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    if(test MATCHES "/(SQLite|PostgreSQL)$")
      set(group "${suite}/${CMAKE_MATCH_1}")
      set(filter "${suite}.*/${CMAKE_MATCH_1}")
    else()
      set(group "${suite}")
      set(filter "${suite}.*")
    endif()
    if(NOT group IN_LIST groups)
      list(APPEND groups "${group}")
      string(MAKE_C_IDENTIFIER "${group}" key)
      set(filter_${key} "${filter}")
    endif()
  endif()
endforeach()

set(script "")
foreach(group IN LISTS groups)
  string(MAKE_C_IDENTIFIER "${group}" key)
  set(name "${PREFIX}${group}")
  string(APPEND script "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter_${key}}]==])\n")
  string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==]"
                       " SKIP_RETURN_CODE ${SKIP_CODE} ENVIRONMENT QT_QPA_PLATFORM=offscreen")
  if(TIMEOUT)
    string(APPEND script " TIMEOUT ${TIMEOUT}")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
