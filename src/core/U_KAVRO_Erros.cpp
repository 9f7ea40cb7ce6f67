/*
 * Exchanges a database error message for the text that kavro.pkg_erro.MENSAGEM_PKG returns for it,
 * keeping the original message when that text is blank.
 */
#include "core/U_KAVRO_Erros.h"

#include "platform/db/Query.h"

namespace kavro::core {

QString mensagemErroPacote(const QString& mensagem)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "select kavro.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual";
    q.paramByName("mensagem").setAsString(mensagem);
    q.open();
    const QString texto = q.fieldByName("mensagem").asString();
    return texto.trimmed().isEmpty() ? mensagem : texto;
}

} // namespace kavro::core
