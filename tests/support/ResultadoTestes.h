#pragma once
// The exit code of a test run for CTest: a run whose every test was skipped (a PostgreSQL suite
// without a server, a sample document absent) is reported as skipped, not as passed.
#include <gtest/gtest.h>

namespace kavro::test {

// KAVRO_TESTS_SKIPPED_CODE of cmake/Kavro.cmake, CTest's SKIP_RETURN_CODE
inline constexpr int kCodigoTodosPulados = 77;

inline int codigoDeSaida(int resultado)
{
    const ::testing::UnitTest& execucao = *::testing::UnitTest::GetInstance();
    if (resultado == 0 && execucao.successful_test_count() == 0 && execucao.skipped_test_count() > 0)
        return kCodigoTodosPulados;
    return resultado;
}

} // namespace kavro::test
