/*
 * Builds the SQL that decides which ledger accounts, cost objects and accounting accounts a cost
 * line may take, and runs it to check a single code. Ledger accounts and cost objects each have
 * one builder whose `pesquisa` switch yields either the search list or the check, so both share
 * their joins. The condition fragments begin with AND and refer to the alias CC, so they need a
 * statement with that alias and its WHERE already written. The reference state given to the
 * builders also decides which parameters the text contains. Search functions return the text with
 * its parameters unbound; the look-ups bind, open and read it.
 */
#include "core/U_KAVRO_ContasCusto.h"

#include "dbpackages/PKG_CONTA_CONTABIL.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::core {

namespace {

// The ledger accounts a cost line may take: the search lists them, the exit checks one of them.
QStringList empenhosCusto(bool unificado, double referenciada, bool pesquisa)
{
    // The text ends inside its WHERE clause, with no ORDER BY, so that leEmpenhoCusto can append
    // one more AND. DISTINCT folds the repeated rows the joins produce, for instance a ledger
    // account tied to several of the user's cost objects.
    QStringList s;
    if (unificado) {
        s << (pesquisa ? QStringLiteral("SELECT DISTINCT P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"Conta Contábil\"")
                       : QStringLiteral("SELECT DISTINCT P.DESCRICAO, CC.ID_CONTA_CONTABIL"))
          << "  FROM KAVRO_GER.EMPENHO P"
          << "  JOIN KAVRO_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO"
          << "  JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.CONTA = P.CODIGO_EMPENHO"
          << " WHERE G.TIPO IN ('D', 'I') AND P.ATIVO = 1 AND P.TIPO_EMPENHO_FINANCEIRO = 1";
        // Only the unified chart narrows by the reference state; the classic branch ignores
        // `referenciada` and therefore never contains :SEQUENCIAL_NOTA_ENTRADA.
        s << contasPermitidasCusto(referenciada);
    } else {
        // The constant 0 gives the classic check the same column names as the unified one; it is
        // not an account key and leEmpenhoCusto does not read it in this chart.
        s << (pesquisa ? QStringLiteral("SELECT DISTINCT P.DESCRICAO \"Descrição\", P.CODIGO_EMPENHO \"Código Empenho\"")
                       : QStringLiteral("SELECT DISTINCT P.DESCRICAO, 0 ID_CONTA_CONTABIL"))
          << "  FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OCF"
          << "  JOIN KAVRO_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
          << "  JOIN KAVRO_GER.EMPENHO_CONTA EC ON EC.CODIGO_OBJETO_CUSTO = OCF.CODIGO_OBJETO_CUSTO"
          << "  JOIN KAVRO_GER.EMPENHO P ON P.CODIGO_EMPENHO = EC.CODIGO_EMPENHO"
          << "  JOIN KAVRO_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = P.CODIGO_GRUPO_EMPENHO"
          << " WHERE FU.USERNAME = USER AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA"
          << "   AND G.TIPO IN ('D', 'I') AND P.ATIVO = 1 AND P.TIPO_EMPENHO_FINANCEIRO = 1";
    }
    return s;
}

// Binds the two parameters by searching for them first, because the statements differ in which
// they contain: :SEQUENCIAL_NOTA_ENTRADA appears only with the filter of reference state 1 or 2. A
// parameter that is not in the text is skipped.
void vinculaNotaCusto(db::Query& q, double empresa, double sequencialNota)
{
    if (db::Param* p = q.findParam(QStringLiteral("CODIGO_EMPRESA")))
        p->setAsFloat(empresa);
    if (db::Param* p = q.findParam(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")))
        p->setAsFloat(sequencialNota);
}

// Has an OR at its top level, so whoever inserts it must put parentheses around it; otherwise the
// OR would escape the conditions joined to it by AND. FILIAL is read from branch to parent: the
// given company is the branch, and the accounts of its parent are accepted too.
const char* const kEmpresaOuMatrizCusto =
    "CC.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)";

// The account of the first row of an opened look-up (CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO).
ContaContabilCusto contaLidaCusto(db::Query& q)
{
    // An empty result returns the defaults, with `encontrado` false and Null key and number.
    // Otherwise only the current row after opening is read, so a statement that can match several
    // accounts has to put the preferred one first.
    ContaContabilCusto c;
    if (q.isEmpty())
        return c;
    c.encontrado = true;
    c.codigoContaContabil = q.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).value();
    c.conta = q.fieldByName(QStringLiteral("CONTA")).value();
    c.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    return c;
}

} // namespace

double notaReferenciadaCusto(double sequencialNota)
{
    // A SELECT of one function call FROM DUAL yields exactly one row, so the field is read without
    // a test for an empty result.
    db::Query q;
    q.setObjectName(QStringLiteral("Q_VerificaNotasReferenciadas"));
    q.sql() << "SELECT KAVRO_MAT.PKG_NOTA_ENTRADA.VERIFICANOTAREFERENCIADA(:SEQUENCIAL_NOTA_ENTRADA) REFERENCIADA FROM DUAL";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.open();
    return q.field(0).asFloat();
}

QStringList filtroReferenciaCusto(double referenciada, bool grupoDaMatriz)
{
    QStringList s;
    // State 2 goes from the invoice's items to their materials, then by family and group to the
    // stock-expense account. Both variants of the last line also close the IN subquery opened on
    // the first, so a change to either must keep its parentheses balanced.
    if (referenciada == 2)
        s << "   AND CC.CONTA IN (SELECT G.CONTA_DESPESA_ESTOQUE FROM KAVRO_MAT.GRUPO_CONTA_CONTABIL G"
          << "                     JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND M.CODIGO_GRUPO = G.CODIGO_GRUPO"
          << "                     JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
          << "                    WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
          << (grupoDaMatriz ? QStringLiteral("                      AND (G.CODIGO_EMPRESA = :CODIGO_EMPRESA OR G.CODIGO_EMPRESA IN"
                                             " (SELECT FG.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL FG WHERE FG.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))")
                            : QStringLiteral("                      AND G.CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    else if (referenciada == 1)
        s << "   AND CC.CONTA IN (SELECT NC.CODIGO_EMPENHO FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO NC"
          << "                     JOIN KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D ON D.NOTA_ENTRADA_RELACIONADA = NC.SEQUENCIAL_NOTA_ENTRADA"
          << "                    WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)";
    return s;
}

QStringList contasPermitidasCusto(double referenciada, bool grupoDaMatriz)
{
    // The NOT EXISTS keeps last-level accounts: one that any other account names as its parent is
    // left out. The result carries on an existing WHERE, and further AND conditions or an ORDER BY
    // may follow it.
    QStringList s{QStringLiteral("   AND (%1)").arg(QLatin1String(kEmpresaOuMatrizCusto)),
                  "   AND NOT EXISTS (SELECT 1 FROM KAVRO_FIS.CONTA_CONTABIL FH WHERE FH.ID_CONTA_CONTABIL_PAI = CC.ID_CONTA_CONTABIL)"};
    return s << filtroReferenciaCusto(referenciada, grupoDaMatriz);
}

QString sqlPesquisaEmpenhoCusto(bool unificado, double referenciada)
{
    return empenhosCusto(unificado, referenciada, true).join(QLatin1Char('\n'));
}

EmpenhoCusto leEmpenhoCusto(bool unificado, double empenho, double empresa, double referenciada, double sequencialNota)
{
    db::Query q;
    // Works only because the builder's text still ends in its WHERE clause; an ORDER BY added
    // there would make this statement invalid.
    q.sql() << empenhosCusto(unificado, referenciada, false) << "   AND P.CODIGO_EMPENHO = :empenho";
    vinculaNotaCusto(q, empresa, sequencialNota);
    q.paramByName(QStringLiteral("empenho")).setAsFloat(empenho);
    q.open();
    EmpenhoCusto e;
    // Several rows can come back for one code in the unified chart, as the company and its parent
    // may each have an account with that number. Rows whose account has children are passed over,
    // and the first one left supplies the description. In the classic chart the test of
    // `unificado` comes first, so the package is not called with the constant 0.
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

namespace {

QStringList objetosCustoLinha(bool unificado, int objetosDaConta, bool pesquisa)
{
    QStringList s;
    // The search hides inactive cost objects, while the check reads ATIVO instead of filtering on
    // it, so a caller can tell an inactive object from one that is not offered at all.
    s << (pesquisa ? QStringLiteral("SELECT O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\"")
                   : QStringLiteral("SELECT O.DESCRICAO, O.CODIGO_OBJETO_CUSTO, O.ATIVO"))
      << "  FROM KAVRO_GER.OBJETO_CUSTO O"
      << (pesquisa ? QStringLiteral(" WHERE O.ATIVO = 1") : QStringLiteral(" WHERE O.CODIGO_OBJETO_CUSTO = :objeto_custo"))
      << "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT OCF.CODIGO_OBJETO_CUSTO FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OCF"
      << "                                   JOIN KAVRO_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
      << "                                  WHERE FU.USERNAME = USER)";
    // In the unified chart a count of 0 or 1 adds no condition, so any cost object of the user
    // passes; with 2 or more, the object must be listed for the account.
    if (!unificado)
        s << "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT EC.CODIGO_OBJETO_CUSTO FROM KAVRO_GER.EMPENHO_CONTA EC"
          << "                                  WHERE EC.CODIGO_EMPENHO = :Codigo_Empenho AND EC.CODIGO_EMPRESA = :codigo_empresa)";
    else if (objetosDaConta > 1)
        s << "   AND O.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO X"
          << "                                  WHERE X.ID_CONTA_CONTABIL = :codigo_conta)";
    return s;
}

} // namespace

QString sqlPesquisaObjetoCustoLinha(bool unificado, int objetosDaConta)
{
    return objetosCustoLinha(unificado, objetosDaConta, true).join(QLatin1Char('\n'));
}

ObjetoCustoLinha leObjetoCustoLinha(bool unificado, const QVariant& objeto, double empenho, double empresa,
                                   double idContaContabil, int objetosDaConta)
{
    db::Query q;
    q.sql() << objetosCustoLinha(unificado, objetosDaConta, false);
    // Must stay the same test as in objetosCustoLinha, since :codigo_conta is in the text only
    // under this condition. With `objetosDaConta` 1, for example, neither the condition nor the
    // parameter exists, and `idContaContabil` goes unused.
    const bool daConta = unificado && objetosDaConta > 1;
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
    o.ativo = q.fieldByName(QStringLiteral("ATIVO")).asInteger() != 0;
    o.descricao = q.fieldByName(QStringLiteral("DESCRICAO")).asString();
    return o;
}

QString sqlPesquisaContaContabilCusto(double referenciada)
{
    QStringList s{"SELECT CC.CONTA \"Conta\", CC.CLASSIFICACAO \"Classificação\", CC.DESCRICAO \"Descrição\"",
                  "  FROM KAVRO_FIS.CONTA_CONTABIL CC",
                  " WHERE CC.ATIVA = 1"};
    // Unlike the ledger account search, this one passes true, so that under state 2 the material
    // groups of the parent company count as well. The ORDER BY has to come after these conditions.
    s << contasPermitidasCusto(referenciada, true) << " ORDER BY CC.CLASSIFICACAO";
    return s.join(QLatin1Char('\n'));
}

ContaContabilCusto leContaContabilCusto(double conta, double empresa)
{
    db::Query q;
    q.sql() << "SELECT CC.ID_CONTA_CONTABIL CODIGO_CONTA_CONTABIL, CC.CONTA, CC.DESCRICAO"
            << "  FROM KAVRO_FIS.CONTA_CONTABIL CC"
            << " WHERE CC.ATIVA = 1 AND CC.CONTA = :CONTA"
            << contasPermitidasCusto(0);
    // State 0 adds no reference filter, so the text has no :SEQUENCIAL_NOTA_ENTRADA and the 0
    // handed to vinculaNotaCusto is not bound.
    q.paramByName(QStringLiteral("CONTA")).setAsFloat(conta);
    vinculaNotaCusto(q, empresa, 0);
    q.open();
    return contaLidaCusto(q);
}

QStringList sqlConsultaContaCusto(bool comReferencia, double referenciada)
{
    // P and CC have no separate join condition: the parenthesised OR ties them. The fallbacks
    // apply only while P.CODIGO_CONTA_CONTABIL is Null, so a direct tie excludes them.
    QStringList s{"SELECT /*PRG# 7093*/ CC.CONTA, CC.ID_CONTA_CONTABIL CODIGO_CONTA_CONTABIL, CC.DESCRICAO",
                  "  FROM KAVRO_GER.EMPENHO P, KAVRO_FIS.CONTA_CONTABIL CC",
                  " WHERE P.CODIGO_EMPENHO = :codigo_empenho",
                  "   AND (CC.ID_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL",
                  "        OR (P.CODIGO_CONTA_CONTABIL IS NULL",
                  "            AND (CC.ID_CONTA_CONTABIL IN (SELECT EC.CODIGO_CONTA_CONTABIL FROM KAVRO_GER.EMPENHO_CONTA EC",
                  "                                           WHERE EC.CODIGO_EMPENHO = P.CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                  "                                             AND EC.CODIGO_OBJETO_CUSTO = :codigo_objeto_custo)",
                  QStringLiteral("                 OR (CC.CONTA = P.CODIGO_EMPENHO AND (%1)))))").arg(QLatin1String(kEmpresaOuMatrizCusto))};
    // The filter has to be added before the ORDER BY. It can also remove a directly tied account,
    // and the fallbacks do not then take its place.
    if (comReferencia)
        s << filtroReferenciaCusto(referenciada);
    // the direct tie first, then the company's and cost object's, then the account of the same number
    s << " ORDER BY CASE WHEN CC.ID_CONTA_CONTABIL = P.CODIGO_CONTA_CONTABIL THEN 0 WHEN CC.CONTA = P.CODIGO_EMPENHO THEN 2 ELSE 1 END,"
      << "          CC.CONTA";
    // With no direct tie, ledger account 3200 tied through its company and cost object to account
    // 4100 gives 4100 rank 1 and an account numbered 3200 rank 2, so 4100 is read although its
    // number is higher.
    return s;
}

ContaContabilCusto consultaContaCusto(double empenho, double empresa, const QVariant& objeto, bool comReferencia,
                                      double referenciada, double sequencialNota)
{
    db::Query q;
    q.sql() << sqlConsultaContaCusto(comReferencia, referenciada);
    q.paramByName(QStringLiteral("codigo_empenho")).setAsFloat(empenho);
    q.paramByName(QStringLiteral("codigo_objeto_custo")).setValue(objeto);
    // Without `comReferencia` the text has no invoice parameter and `sequencialNota` is ignored.
    vinculaNotaCusto(q, empresa, sequencialNota);
    q.open();
    return contaLidaCusto(q);
}

} // namespace kavro::core
