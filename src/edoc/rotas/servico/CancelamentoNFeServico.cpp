/*
 * Builds the text that asks the service to cancel a note and cuts the leading fields off its
 * reply, without sending anything itself.
 */
#include "edoc/rotas/servico/CancelamentoNFeServico.h"

#include "core/U_KAVRO_Sessao.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <optional>

namespace kavro::edoc {
QString linhaCancelamentoNFeServico(const QString& chave, const QString& justificativa)
{
    return QStringLiteral("ChaveNota=") + chave + QStringLiteral("&Justificativa=") + codificaValorServico(justificativa);
}

QString mensagemRetornoCancelamento(const QString& retorno, const QString& delimitador)
{
    QString resto = retorno;
    if (delimitador.isEmpty())
        return resto;
    // With the delimiter "|", "A|B|text|x" becomes "B|text|x" and then "text|x", so later
    // delimiters stay in the message. "A|text" loses only "A|", since the second step finds
    // nothing.
    for (int passo = 0; passo < 2; ++passo) {
        const int i = int(resto.indexOf(delimitador));
        if (i >= 0)
            resto = resto.mid(i + delimitador.size());
    }
    return resto;
}

} // namespace kavro::edoc
