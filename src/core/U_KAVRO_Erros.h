#pragma once
#include <QString>

namespace kavro::core {

// The user text of a database error text through kavro.pkg_erro.MENSAGEM_PKG; the text itself
// when the package knows none.
QString mensagemErroPacote(const QString& mensagem);

} // namespace kavro::core
