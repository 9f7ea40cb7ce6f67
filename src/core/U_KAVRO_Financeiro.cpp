#include "core/U_KAVRO_Financeiro.h"

#include "platform/db/Query.h"

namespace kavro::core {

int verificaLiberacaoVencimento(const QString& numeroTitulo, const QString& usuarioLiberado, double codigoEmpresa,
                                double codigoFornecedor, const QDate& dataVencimento)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "select kavro_fin.pkg_titulo_pagar.LiberacaoVencimentoPagar(:codigo_empresa,"
            << "                                                         :codigo_fornecedor,"
            << "                                                         :numero_titulo,"
            << "                                                         :usuario_liberado,"
            << "                                                         :data_vencimento) liberacao"
            << "  from dual";
    q.paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
    q.paramByName("codigo_fornecedor").setAsFloat(codigoFornecedor);
    q.paramByName("numero_titulo").setAsString(numeroTitulo);
    q.paramByName("usuario_liberado").setAsString(usuarioLiberado);
    q.paramByName("data_vencimento").setAsDateTime(dataVencimento.startOfDay());
    q.open();
    return q.fieldByName("liberacao").asInteger();
}

} // namespace kavro::core
