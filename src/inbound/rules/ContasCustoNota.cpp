/*
 * Answers two look-ups for a cost line: whether a company may take a ledger account, and whether
 * the session user may take a cost object under it. The `unificado` flag picks the chart: each
 * function builds its SQL for it and binds the parameters that text holds. Nothing is shared
 * between the two: the caller supplies the accounting account's key and its count of cost objects
 * to the second, as the first returns neither. A look-up without a qualifying row answers a struct
 * whose `encontrado` is still false.
 */
#include "inbound/rules/ContasCustoNota.h"

#include "dbpackages/PKG_CONTA_CONTABIL.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

// The unified statement can give one row per matching accounting account, of the company and of
// its parent, so the rows are walked until one passes the leaf test. DESCRICAO comes from EMPENHO,
// not from the accounting account.
EmpenhoCusto leEmpenhoCusto(bool unificado, double empenho, double empresa)
{
    db::Query q;
    if (unificado) {
        q.sql() << "SELECT DISTINCT P.DESCRICAO, CC.ID_CONTA_CONTABIL"
                << "  FROM KAVRO_GER.EMPENHO P"
                << "  JOIN KAVRO_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO"
                << "  JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.CONTA = P.CODIGO_EMPENHO"
                << " WHERE G.TIPO IN ('D', 'I') AND P.ATIVO = 1 AND P.TIPO_EMPENHO_FINANCEIRO = 1"
                << "   AND (CC.CODIGO_EMPRESA = :codigo_empresa"
                << "        OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL F"
                << "                                  WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))"
                << "   AND P.CODIGO_EMPENHO = :empenho";
    } else {
        // The constant 0 gives both statements the same columns. DISTINCT folds the repeats of an
        // account reached through several of the user's cost objects.
        q.sql() << "SELECT DISTINCT P.DESCRICAO, 0 ID_CONTA_CONTABIL"
                << "  FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OCF"
                << "  JOIN KAVRO_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
                << "  JOIN KAVRO_GER.EMPENHO_CONTA EC ON EC.CODIGO_OBJETO_CUSTO = OCF.CODIGO_OBJETO_CUSTO"
                << "  JOIN KAVRO_GER.EMPENHO P ON P.CODIGO_EMPENHO = EC.CODIGO_EMPENHO"
                << "  JOIN KAVRO_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO"
                << " WHERE FU.USERNAME = USER AND EC.CODIGO_EMPRESA = :codigo_empresa"
                << "   AND G.TIPO IN ('D', 'I') AND P.ATIVO = 1 AND P.TIPO_EMPENHO_FINANCEIRO = 1"
                << "   AND P.CODIGO_EMPENHO = :empenho";
    }
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("empenho")).setAsFloat(empenho);
    q.open();
    EmpenhoCusto e;
    for (q.first(); !q.eof(); q.next()) {
        // the unified chart offers last-level accounts only
        if (unificado
            && dbpackages::PKG_CONTA_CONTABIL::POSSUI_FILHOS(q.database(), q.fieldByName(QStringLiteral("ID_CONTA_CONTABIL")).asFloat()) != 0)
            continue;
        e.encontrado = true;
        e.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
        break;
    }
    return e;
}

ObjetoCustoLinha leObjetoCustoLinha(bool unificado, const QVariant& objeto, double empenho, double empresa,
                                   double idContaContabil, int objetosDaConta)
{
    db::Query q;
    q.sql() << "SELECT O.DESCRICAO, O.CODIGO_OBJETO_CUSTO, O.ATIVO"
            << "  FROM KAVRO_GER.OBJETO_CUSTO O"
            << " WHERE O.CODIGO_OBJETO_CUSTO = :objeto_custo"
            << "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT OCF.CODIGO_OBJETO_CUSTO FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OCF"
            << "                                   JOIN KAVRO_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
            << "                                  WHERE FU.USERNAME = USER)";
    // With an account count of 0 or 1 the unified chart adds no account filter, so only the
    // assignment to the user is checked; from 2 on the object must be listed for the account. The
    // same conditions must guard the clause and its parameters, or a bind would name a parameter
    // the text lacks.
    const bool daConta = unificado && objetosDaConta > 1;
    if (!unificado)
        q.sql() << "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM KAVRO_GER.EMPENHO_CONTA EC"
                << "                                  WHERE EC.CODIGO_EMPENHO = :Codigo_Empenho AND EC.CODIGO_EMPRESA = :codigo_empresa)";
    else if (daConta)
        q.sql() << "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X"
                << "                                  WHERE X.ID_CONTA_CONTABIL = :codigo_conta)";
    q.paramByName(QStringLiteral("objeto_custo")).setValue(objeto);
    if (!unificado) {
        q.paramByName(QStringLiteral("Codigo_Empenho")).setAsFloat(empenho);
        q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    } else if (daConta) {
        q.paramByName(QStringLiteral("codigo_conta")).setAsFloat(idContaContabil);
    }
    q.open();
    ObjetoCustoLinha o;
    if (q.isEmpty())
        return o;
    o.encontrado = true;
    // ATIVO is reported rather than filtered on, so a caller can tell an inactive object from one
    // that was not found.
    o.ativo = q.fieldByName(QStringLiteral("ATIVO")).asInteger() != 0;
    o.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    return o;
}

} // namespace kavro::inbound
