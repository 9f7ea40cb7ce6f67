#include "dbpackages/StoredPackages.h"

#include "dbpackages/PKG_ERRO.h"
#include "dbpackages/PKG_KAVRO.h"
#include "dbpackages/SET_NLS_PARAMETERS.h"
#include "platform/db/Field.h"
#include "platform/db/StoredProcedures.h"

namespace kavro::dbpackages {

void registerStoredPackages()
{
    using db::Database;
    using db::ProcedureArgs;
    db::registerProcedure("KAVRO.PKG_KAVRO.SET_EMPRESA", [](const Database& d, ProcedureArgs& a) {
        PKG_KAVRO::SET_EMPRESA(d, db::convert::toFloat(a.at(0)));
    });
    db::registerProcedure("KAVRO.PKG_KAVRO.SET_USUARIO", [](const Database& d, ProcedureArgs& a) {
        PKG_KAVRO::SET_USUARIO(d, db::convert::toString(a.at(0)));
    });
    db::registerFunction("KAVRO.PKG_ERRO.MENSAGEM_PKG", [](const Database& d, ProcedureArgs& a) {
        return PKG_ERRO::MENSAGEM_PKG(d, db::convert::toString(a.at(0)));
    });
    db::registerFunction("KAVRO.PKG_ERRO.MENSAGEM_ERRO", [](const Database& d, ProcedureArgs& a) {
        return PKG_ERRO::mensagem_erro(d, db::convert::toString(a.at(0)));
    });
    db::registerProcedure("KAVRO.SET_NLS_PARAMETERS", [](const Database& d, ProcedureArgs&) { SET_NLS_PARAMETERS(d); });
}

} // namespace kavro::dbpackages
