#include "dbpackages/PKG_TITULO_PAGAR.h"

#include "platform/db/Query.h"

namespace kavro::dbpackages::PKG_TITULO_PAGAR {

QVariant LiberacaoVencimentoPagar(const db::Database& db, double codigoEmpresa, double codigoFornecedor,
                                  const QString& numeroTitulo, const QString& usuarioLiberado,
                                  const QDateTime& dataVencimento)
{
    const QDate dia = dataVencimento.date();
    if (!dia.isValid())
        return 0;
    db::Query q(db);
    q.sql() << "select 1 liberado"
            << "  from kavro_fin.liberacao_vencimento_pagar l"
            << " where l.codigo_empresa = :codigo_empresa"
            << "   and l.codigo_fornecedor = :codigo_fornecedor"
            << "   and l.numero_titulo = :numero_titulo"
            << "   and upper(trim(l.usuario_liberado)) = :usuario_liberado"
            << "   and l.data_vencimento >= :dia_vencimento"
            << "   and l.data_vencimento < :dia_seguinte";
    q.paramByName("codigo_empresa").setAsFloat(codigoEmpresa);
    q.paramByName("codigo_fornecedor").setAsFloat(codigoFornecedor);
    q.paramByName("numero_titulo").setAsString(numeroTitulo);
    q.paramByName("usuario_liberado").setAsString(usuarioLiberado.trimmed().toUpper());
    q.paramByName("dia_vencimento").setAsDate(dia);
    q.paramByName("dia_seguinte").setAsDate(dia.addDays(1));
    q.open();
    return q.isEmpty() ? 0 : 1;
}

} // namespace kavro::dbpackages::PKG_TITULO_PAGAR
