/*
 * Reads the stock row once into a plain struct, from which the two refusals decide without going
 * back to the database. An empty string means accepted. The refusals cannot tell which codes the
 * reading was made with, so the caller must pass them the same storeroom and material, or the
 * message names the wrong ones.
 */
#include "inbound/itens/AlmoxarifadoItem.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::inbound {
namespace {

// Codes in their shortest decimal form, as both messages write them.
QString codigoAlmoxarifadoTexto(double v) { return QString::number(v, 'g', 15); }

} // namespace

EstoqueAlmoxarifado leEstoqueAlmoxarifado(const db::Database& db, double almoxarifado, double material)
{
    db::Query q(db);
    // The left join keeps a stock row whose storeroom is not in the view: existe is then true with
    // a null company, which the item's save refuses and the import accepts.
    q.sql() << "SELECT /*PRG# 1707*/ A.Nome, A.CODIGO_EMPRESA, E.ativo"
            << "  FROM KAVRO_MAT.ESTOQUE E"
            << "  LEFT JOIN KAVRO_MAT.v_Almoxarifado A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"
            << " WHERE E.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "   AND E.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO";
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setAsFloat(material);
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setAsFloat(almoxarifado);
    q.open();
    EstoqueAlmoxarifado e;
    if (q.isEmpty())
        return e;
    e.existe = true;
    e.empresa = q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    e.ativo = q.fieldByName(QStringLiteral("ativo")).value();
    e.nome = q.fieldByName(QStringLiteral("Nome")).asString();
    return e;
}

QString recusaAlmoxarifadoItem(const EstoqueAlmoxarifado& estoque, double almoxarifado, double empresa, double material)
{
    // The null test comes before the conversion, so a storeroom without company is refused
    // whatever the invoice's company is.
    if (!estoque.existe || estoque.empresa.isNull() || db::convert::toFloat(estoque.empresa) != empresa)
        return QStringLiteral("ATENÇÃO: O almoxarifado ") + codigoAlmoxarifadoTexto(almoxarifado) + QStringLiteral(" não pertence a empresa ")
               + codigoAlmoxarifadoTexto(empresa) + QStringLiteral(", ou não pertence ao material ") + codigoAlmoxarifadoTexto(material)
               + QStringLiteral("! Por favor, verifique! ");
    // Only an explicit 0 refuses; a null ATIVO counts as active.
    if (!estoque.ativo.isNull() && db::convert::toFloat(estoque.ativo) == 0)
        return QStringLiteral("Operação não permitida! Almoxarifado ") + codigoAlmoxarifadoTexto(almoxarifado)
               + QStringLiteral(" desativado para o Material ") + codigoAlmoxarifadoTexto(material)
               + QStringLiteral("! Verifique o cadastro de Materiais!");
    return {};
}

// Looks neither at the company nor at ATIVO, so a deactivated stock row still passes here.
QString recusaAlmoxarifadoImportacao(const EstoqueAlmoxarifado& estoque, double almoxarifado, double material)
{
    if (estoque.existe)
        return {};
    return QStringLiteral("ATENÇÃO: O almoxarifado ") + codigoAlmoxarifadoTexto(almoxarifado)
           + QStringLiteral(" não está permitido para o material/produto ") + codigoAlmoxarifadoTexto(material)
           + QStringLiteral("!\r\nVerifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.");
}

} // namespace kavro::inbound
