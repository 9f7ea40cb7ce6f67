// The time zone of a state, as the events sent to the tax authority carry it.
#include "core/CoreDbTest.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

class FusoHorarioDb : public CoreDbTest {};

TEST_P(FusoHorarioDb, OffsetOfTheStateAsStored)
{
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, FUSO_HORARIO) VALUES ('MT', '-04:00')");
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, FUSO_HORARIO) VALUES ('SP', '-03:00')");
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF) VALUES ('XX')");
    EXPECT_EQ(edoc::buscarFusoHorario(QStringLiteral("MT")), QStringLiteral("-04:00"));
    EXPECT_EQ(edoc::buscarFusoHorario(QStringLiteral("SP")), QStringLiteral("-03:00"));
    EXPECT_EQ(edoc::buscarFusoHorario(QStringLiteral("XX")), QString());
    EXPECT_EQ(edoc::buscarFusoHorario(QStringLiteral("RS")), QString());
}

KAVRO_DB_TEST_SUITE(FusoHorarioDb);

} // namespace
} // namespace kavro::test
