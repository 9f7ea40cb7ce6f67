/*
 * Supplies the account look-up, user rights and checks used when costs are distributed over
 * accounts and cost objects. The counts that sqlContaContabil returns as POSSUI_CENTRO_CUSTO and
 * POSSUI_OBJETO_CUSTO are the inputs of estadoObjetoCusto, which turns them into the state of the
 * line's cost object. The other functions each run one small query of their own and share no
 * state.
 */
#include "core/U_KAVRO_DistribuicaoCusto.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::core {

QStringList sqlContaContabil()
{
    // The subquery U keeps only accounts with exactly one cost object, where MIN simply returns
    // that one. The LEFT JOINs preserve the other accounts: one linked to object 10 gives count 1
    // and code 10, one linked to 10 and 20 gives count 2 and a Null code.
    return {"SELECT /*PRG# 7093*/ E.CODIGO_EMPENHO, C.ID_CONTA_CONTABIL CODIGO_CONTA_CONTABIL, C.CONTA,",
            "       NVL(C.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO,",
            "       (SELECT COUNT(*) FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X",
            "         WHERE X.ID_CONTA_CONTABIL = C.ID_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,",
            "       U.CODIGO_OBJETO_CUSTO, O.DESCRICAO",
            "  FROM KAVRO_GER.EMPENHO E",
            "  JOIN KAVRO_FIS.CONTA_CONTABIL C ON E.CODIGO_EMPENHO = C.CONTA",
            "  LEFT JOIN (SELECT X.ID_CONTA_CONTABIL, MIN(X.CODIGO_OBJETO_CUSTO) CODIGO_OBJETO_CUSTO",
            "               FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X",
            "              GROUP BY X.ID_CONTA_CONTABIL HAVING COUNT(*) = 1) U ON U.ID_CONTA_CONTABIL = C.ID_CONTA_CONTABIL",
            "  LEFT JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = U.CODIGO_OBJETO_CUSTO",
            " WHERE E.CODIGO_EMPENHO = :codigo_empenho",
            "   AND (C.CODIGO_EMPRESA = :codigo_empresa",
            "        OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL F",
            "                                 WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))",
            " ORDER BY C.ID_CONTA_CONTABIL"};
}

EstadoObjetoCusto estadoObjetoCusto(int possui_centro_custo, int possui_objeto_custo)
{
    // For example, (1, 1) fills and locks, (1, 3) and (1, 0) leave the choice to the user, and (0,
    // 1) clears and locks, because without a cost centre the count is not considered.
    if (possui_centro_custo == 1 && possui_objeto_custo == 1)
        return EstadoObjetoCusto::PreencheTrava;
    return possui_centro_custo != 0 ? EstadoObjetoCusto::Libera : EstadoObjetoCusto::LimpaTrava;
}

QVariant permissaoFuncionario(const char* coluna)
{
    // `coluna` only selects one of two fixed statements and never becomes part of the SQL; an
    // unknown name throws before anything is opened.
    db::Query q;
    if (QLatin1String(coluna) == QLatin1String("PERMITE_EXCLUIR_DISTRIB_FIN"))
        q.sql() << "SELECT /*PRG #4050*/ PERMITE_EXCLUIR_DISTRIB_FIN FROM KAVRO_RH.FUNCIONARIO" << " WHERE USERNAME = USER";
    else if (QLatin1String(coluna) == QLatin1String("ALTERAR_DISTRIBUICAO"))
        q.sql() << "SELECT /*PRG #4044*/ ALTERAR_DISTRIBUICAO FROM KAVRO_RH.FUNCIONARIO" << "WHERE USERNAME = USER";
    else
        throw Error(QStringLiteral("Permissão desconhecida: %1").arg(QLatin1String(coluna)));
    q.open();
    if (q.isEmpty())
        return {};
    return q.field(0).isNull() ? QVariant(0.0) : q.field(0).value();
}

bool empenhoGrupoDespesa(double codigoEmpenho)
{
    db::Query g;
    g.sql() << "SELECT G.TIPO FROM KAVRO_GER.EMPENHO E"
            << "  LEFT JOIN KAVRO_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO"
            << " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO";
    g.paramByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(codigoEmpenho);
    g.open();
    // An unknown ledger account, or one without a group, gives an empty text and so false.
    const QString tipo = g.isEmpty() ? QString() : g.field(0).asString();
    return tipo == QLatin1String("D") || tipo == QLatin1String("I");
}

bool objetoCustoDaConta(double codigoObjetoCusto, double codigoContaContabil)
{
    db::Query o;
    o.sql() << "SELECT 1 FROM KAVRO_GER.OBJETO_CUSTO O"
            << "  JOIN KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO ON CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
            << " WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND O.ATIVO = 1"
            << "   AND CO.ID_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL";
    o.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(codigoObjetoCusto);
    o.paramByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).setAsFloat(codigoContaContabil);
    o.open();
    return !o.isEmpty();
}

} // namespace kavro::core
