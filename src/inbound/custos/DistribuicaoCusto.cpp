/*
 * Loads an incoming invoice's cost distribution, totals it and guards each edit to it. The SQL
 * builders supply the row list, its write statements, the balance and the check for accounts that
 * items also charge. The balance feeds both a new row's default value and the check before adding.
 * Each check returns normally when the action may go on; otherwise it throws Abort, usually after
 * a message, so callers must run it before touching data. The check before posting also writes to
 * the row, turning the typed account number into the chart account's key.
 */
#include "inbound/custos/DistribuicaoCusto.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "inbound/custos/ContasCustoNota.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kavro::inbound {

namespace DistribuicaoCustoSql {

// The left joins keep a row whose account, cost object or chart account is empty or unknown; its
// descriptions are then null. CONTA is not a column of NOTA_ENTRADA_CUSTO but comes from the join,
// and verificaLinhaDistribuicao reads it from the row to find CODIGO_CONTA_CONTABIL. Renaming that
// alias would silently skip the chart account check, since the field is looked up with findField.
QStringList distribuicaoCusto()
{
    return {
        "SELECT C.*, E.DESCRICAO DESCRICAO_EMPENHO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO,",
        "       CC.DESCRICAO DESCRICAO_CONTA_CONTABIL, CC.CONTA",
        "  FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO C",
        "  LEFT JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = C.CODIGO_EMPENHO",
        "  LEFT JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = C.CODIGO_OBJETO_CUSTO",
        "  LEFT JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.ID_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        " ORDER BY C.ID_NOTA_ENTRADA_CUSTO",
    };
}

// The list is a join, so its writes are spelled out for the one table that is stored; the joined
// descriptions and CONTA never reach it.
void preparaUpdDistribuicaoCusto(db::UpdateSQL& upd)
{
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_OBJETO_CUSTO,",
        "       CODIGO_EMPENHO, CODIGO_CONTA_CONTABIL, VALOR, ORIGEM)",
        " VALUES (:ID_NOTA_ENTRADA_CUSTO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_OBJETO_CUSTO, :CODIGO_EMPENHO,",
        "       :CODIGO_CONTA_CONTABIL, :VALOR, :ORIGEM)"};
    // SEQUENCIAL_NOTA_ENTRADA and ORIGEM are left out on purpose of the SET list: a changed row
    // stays on its invoice and keeps its origin, on which the change and delete checks depend. The
    // row is found by the key's old value.
    upd.modifySQL() = QStringList{
        "UPDATE KAVRO_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO,",
        "       CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, VALOR = :VALOR",
        " WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO"};
    upd.deleteSQL() = QStringList{"DELETE FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO"};
}

// The amount to distribute is the invoice total less the sum of its rows: with a total of 1000 and
// rows of 600 and 150, VALOR_DISTRIBUIDO is 750 and A_DISTRIBUIR 250. NVL turns the sum of no rows
// into 0. A null VALOR_TOTAL does not satisfy "= 0", so it falls to the ELSE and counts as 0, even
// in the ICMS-transfer category. The left join keeps invoices without a category.
QStringList totalCusto()
{
    return {
        "SELECT D.VALOR_DISTRIBUIDO, D.A_DISTRIBUIR_NOTA - D.VALOR_DISTRIBUIDO A_DISTRIBUIR",
        "  FROM (SELECT (SELECT NVL(SUM(C.VALOR), 0) FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO C",
        "                 WHERE C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) VALOR_DISTRIBUIDO,",
        "               CASE WHEN N.VALOR_TOTAL = 0 AND NVL(CAT.NOTA_TRANSFERENCIA_ICMS, 0) = 1 THEN",
        "                    (SELECT NVL(SUM(T.IMPOSTO_CREDITADO), 0) FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T",
        "                      WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND T.CODIGO_TIPO_IMPOSTO = 1",
        "                        AND T.CODIGO_TIPO_TRIBUTACAO <> 2 AND T.IMPOSTO_CREDITADO > 0)",
        "               ELSE NVL(N.VALOR_TOTAL, 0) END A_DISTRIBUIR_NOTA",
        "          FROM KAVRO_MAT.NOTA_ENTRADA N",
        "          LEFT JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
        "         WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) D",
    };
}

// Yields rows only when the account stands both in the invoice's distribution and in that of at
// least one of its items; the caller needs just to know whether the result is empty.
QStringList validaAlteracaoDistribuicao()
{
    return {
        "SELECT C.* FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO C",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND C.CODIGO_EMPENHO = :CODIGO_EMPENHO",
        "   AND EXISTS (SELECT 1 FROM KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA O",
        "                 JOIN KAVRO_MAT.ITEM_ENTRADA I ON I.SEQUENCIAL_ITEM_ENTRADA = O.SEQUENCIAL_ITEM_ENTRADA",
        "                WHERE I.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA AND O.CODIGO_EMPENHO = C.CODIGO_EMPENHO)",
    };
}

} // namespace DistribuicaoCustoSql

namespace {

// Does not return: callers list their checks one after another without else or return, and rely on
// the throw to stop at the first refusal.
void recusaCusto(const QString& texto)
{
    ui::dialogs().information(texto);
    throw Abort();
}

// Under payment approval, an approved or vouched title of the invoice (origin "P" never blocks)
// needs the user's ALTERAR_DISTRIBUICAO when the user has an employee row. Every title is checked,
// wherever the list stands; its position is kept.
bool titulosBloqueiamCusto(db::Query& titulos)
{
    if (db::convert::toFloat(core::valorConfiguracao("APROVACAO_PAGAMENTO")) != 1)
        return false;
    // Without loaded titles there is nothing approved to protect, so the change is not blocked.
    if (!titulos.active() || titulos.isEmpty())
        return false;
    const db::Field* situacao = titulos.findField(QStringLiteral("SITUACAO_APROVACAO"));
    const db::Field* origem = titulos.findField(QStringLiteral("ORIGEM"));
    if (!situacao || !origem)
        return false;
    bool aprovado = false;
    for (int row = 0; row < titulos.recordCount() && !aprovado; ++row) {
        const QString s = titulos.valueAt(row, situacao->index()).toString();
        // A title with situation "A" or "V" counts unless its origin is "P"; the first that counts
        // ends the loop. For instance "A" with origin "P" is passed over, while a following "V"
        // with another origin blocks.
        aprovado = (s == QLatin1String("A") || s == QLatin1String("V")) && titulos.valueAt(row, origem->index()).toString() != QLatin1String("P");
    }
    if (!aprovado)
        return false;
    const QVariant alterar = permissaoFuncionario("ALTERAR_DISTRIBUICAO");
    // Null is tested before the conversion so that a user without an employee row is not refused
    // here; with a row, only a flag of 0 blocks.
    return !alterar.isNull() && db::convert::toFloat(alterar) == 0;
}

} // namespace

// Only the exact value "A" turns deletion off; an empty origin leaves it on.
// verificaExclusaoDistribuicao uses the same test, so the button and the check cannot disagree.
bool excluiHabilitadoCusto(const QString& origem) { return origem != QLatin1String("A"); }

// Sums in the database, so only rows already written there count. An unknown invoice gives 0 and
// 0, which verificaInclusaoDistribuicao does not take for an exhausted balance because nothing is
// distributed.
TotalCusto totalCusto(double sequencialNota)
{
    db::Query q;
    q.setObjectName(QStringLiteral("Q_Total_Custo"));
    q.sql() = DistribuicaoCustoSql::totalCusto();
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.open();
    if (q.isEmpty())
        return {};
    return {q.fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).asFloat(), q.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat()};
}

// Expects the dataset to stand on the row being inserted, since it writes straight to the current
// row's fields.
void novaLinhaDistribuicao(db::Query& distribuicao, double sequencialNota)
{
    // The key is drawn from the sequence now because the insert statement takes it as a parameter.
    distribuicao.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_CUSTO"))
        .setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_MAT.SQ_NOTA_ENTRADA_CUSTO")));
    distribuicao.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    // With an origin other than "A" the row stays open to deletion and passes the origin test
    // before a change.
    distribuicao.fieldByName(QStringLiteral("ORIGEM")).setValue(QStringLiteral("M"));
    distribuicao.fieldByName(QStringLiteral("VALOR")).setAsFloat(totalCusto(sequencialNota).aDistribuir);
}

void verificaInclusaoDistribuicao(const QDate& inicioSistemaCusto, const QDate& dataEntrada, const TotalCusto& total)
{
    // Compared only when both dates are valid; a missing one skips this check. An invoice entered
    // on the very day the cost system starts is accepted.
    if (inicioSistemaCusto.isValid() && dataEntrada.isValid() && inicioSistemaCusto > dataEntrada) {
        ui::dialogs().warning(QStringLiteral("Data de Entrada menor que a Data do Sistema de Custo!!!"));
        throw Abort();
    }
    // The balance goes through emCentavos because a difference of doubles may leave a tiny
    // remainder instead of 0. The second condition lets an invoice of value 0 without distributed
    // amounts still take a row: a balance of 0 with 0 distributed passes, with 500 distributed it
    // is refused.
    if (emCentavos(total.aDistribuir) == 0 && total.distribuido > 0) {
        ui::dialogs().warning(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"));
        throw Abort();
    }
}

// Two separate tests: the query catches a row of any origin whose account the items also charge,
// and ORIGEM then catches an "A" row whose account the items do not hold. Each has its own
// message, telling the user where to make the change.
void verificaOrigemDistribuicao(db::Query& distribuicao, double sequencialNota)
{
    db::Query valida;
    valida.setObjectName(QStringLiteral("Q_validaAlteracaoDistribuicao"));
    valida.sql() = DistribuicaoCustoSql::validaAlteracaoDistribuicao();
    valida.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    valida.paramByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(distribuicao.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asFloat());
    valida.open();
    if (!valida.isEmpty())
        recusaCusto(QStringLiteral("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item. "
                                   "Por favor, altere a distribuição pelo item !"));
    if (distribuicao.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A"))
        recusaCusto(QStringLiteral("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item.\r"
                                   "Caso deseje alterá-lo, verifique as configurações de Conta Contábil e Objeto de Custo do Material!"));
}

// The general right comes first, so a user without it gets that message whatever the state of the
// titles.
void verificaPermissaoAlteracaoDistribuicao(db::Query& titulos)
{
    if (db::convert::toFloat(permissaoFuncionario("PERMITE_EXCLUIR_DISTRIB_FIN")) == 0)
        recusaCusto(QStringLiteral("Usuário não possui permissão para alterar a Distribuição Financeira !"));
    if (titulosBloqueiamCusto(titulos))
        recusaCusto(QStringLiteral("Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou Vistados !"));
}

// The origin goes first: a row that comes from the items is refused with that reason even to a
// user who also lacks the right.
void verificaAlteracaoDistribuicao(db::Query& distribuicao, db::Query& titulos, double sequencialNota)
{
    verificaOrigemDistribuicao(distribuicao, sequencialNota);
    verificaPermissaoAlteracaoDistribuicao(titulos);
}

// Shares the right and the title test with the change, but judges the row by ORIGEM alone, without
// searching the items for the same account.
void verificaExclusaoDistribuicao(db::Query& distribuicao, db::Query& titulos)
{
    if (db::convert::toFloat(permissaoFuncionario("PERMITE_EXCLUIR_DISTRIB_FIN")) == 0)
        recusaCusto(QStringLiteral("Usuário não possui permissão para excluir a Distribuição Financeira !"));
    // a row of the items' distribution: the delete button is off on it (excluiHabilitadoCusto)
    if (!excluiHabilitadoCusto(distribuicao.fieldByName(QStringLiteral("ORIGEM")).asString()))
        throw Abort();
    if (titulosBloqueiamCusto(titulos))
        recusaCusto(QStringLiteral("Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !"));
}

namespace {

// Sets only the parameters the statement has. The statements differ by chart mode and by the text
// of contasPermitidasCusto, so call this after the SQL is complete; findParam passes over a name
// that is absent.
void vinculaCusto(db::Query& q, const LinhaCusto& c)
{
    if (db::Param* p = q.findParam(QStringLiteral("CODIGO_EMPRESA")))
        p->setAsFloat(c.empresa);
    if (db::Param* p = q.findParam(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")))
        p->setAsFloat(c.sequencialNota);
}

// Shows the message, then moves the focus, then aborts; the focus must come before the throw. A
// refusal without a field, or a caller without a focus callback, leaves the focus where it is.
[[noreturn]] void recusaLinhaCusto(bool erro, const QString& texto, const std::function<void(CampoCusto)>& foca,
                                   std::optional<CampoCusto> campo)
{
    if (erro)
        ui::dialogs().error(texto);
    else
        ui::dialogs().warning(texto);
    if (campo && foca)
        foca(*campo);
    throw Abort();
}

} // namespace

// A closed or empty look-up, or a column it lacks, reads as 0, so the caller needs no test of its
// own.
ContaDialogoCusto contaDialogoCusto(db::Query& cc)
{
    const auto valor = [&cc](const char* nome) {
        const db::Field* f = cc.active() && !cc.isEmpty() ? cc.findField(QLatin1String(nome)) : nullptr;
        return f ? f->asFloat() : 0.0;
    };
    // Filled by position: the order must follow the fields of ContaDialogoCusto, as all three are
    // doubles and a swap would compile.
    return {valor("possui_objeto_custo"), valor("possui_centro_custo"), valor("codigo_conta_contabil")};
}

// Checks in order the pair of account and cost object, the account's expense group, the chart
// account and, for the dialog's unified chart, the cost object's and account's rules. The first
// refusal ends it. A row with neither account nor cost object skips the first two steps.
void verificaLinhaDistribuicao(db::Query& linha, const LinhaCusto& contexto, const std::function<void(CampoCusto)>& foca)
{
    // References to the row's live fields, not copies: what the dialog's look-up changes further
    // down is seen by the tests after it.
    const db::Field& empenho = linha.fieldByName(QStringLiteral("CODIGO_EMPENHO"));
    const db::Field& objeto = linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    const double referenciada = contexto.planoContasUnificado == 1 ? notaReferenciadaCusto(contexto.sequencialNota) : 0;

    // Only a complete pair can be checked; a row with just one of the two passes on to the next
    // steps.
    if (!empenho.isNull() && !objeto.isNull()) {
        db::Query q;
        // In this mode the cost object must be assigned to the connected user and linked to the
        // account in EMPENHO_CONTA for the company.
        if (contexto.planoContasUnificado == 0) {
            q.sql() << "SELECT 1 FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OF1"
                    << "  JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OF1.CODIGO_FUNCIONARIO"
                    << "  JOIN KAVRO_GER.EMPENHO_CONTA EC ON EC.CODIGO_OBJETO_CUSTO = OF1.CODIGO_OBJETO_CUSTO"
                    << " WHERE F.USERNAME = USER AND OF1.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO"
                    << "   AND EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA";
        } else {
            // With the unified chart the account code is itself the chart account number (CC.CONTA
            // = E.CODIGO_EMPENHO). The cost object must be active and assigned to the user.
            q.sql() << "SELECT 1 FROM KAVRO_GER.OBJETO_CUSTO O"
                    << "  JOIN KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO OF1 ON OF1.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                    << "  JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = OF1.CODIGO_FUNCIONARIO"
                    << "  JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = :CODIGO_EMPENHO"
                    << "  JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO"
                    << "  LEFT JOIN KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO ON CO.ID_CONTA_CONTABIL = CC.ID_CONTA_CONTABIL"
                    << "                                               AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                    << " WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND O.ATIVO = 1 AND F.USERNAME = USER";
            // Appended to an open WHERE clause, so it must come last. The query at the end of this
            // method appends the same text, which can therefore rely only on aliases present in
            // both, such as E and CC.
            q.sql() << contasPermitidasCusto(referenciada);
        }
        q.paramByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(objeto.asFloat());
        q.paramByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(empenho.asFloat());
        vinculaCusto(q, contexto);
        q.open();
        if (q.isEmpty()) {
            if (contexto.planoContasUnificado == 0)
                recusaLinhaCusto(false, QStringLiteral("Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!"), foca,
                                 CampoCusto::ObjetoCusto);
            // With the unified chart, a pair not found is refused only when the header's value is
            // above 1: 2 refuses, while 0 or 1 lets the row go on to the remaining checks.
            if (contexto.possuiObjetoCustoCabecalho > 1)
                recusaLinhaCusto(false, QStringLiteral("Objeto Custo e Conta Contábil não cadastrados ou não permitido para o usuário!"), foca,
                                 CampoCusto::ObjetoCusto);
        }
    }

    if (!empenho.isNull() && !core::empenhoGrupoDespesa(empenho.asFloat()))
        recusaLinhaCusto(true, QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"),
                         foca, std::nullopt);

    // An empty CONTA is allowed and leaves CODIGO_CONTA_CONTABIL as it was.
    if (db::Field* conta = linha.findField(QStringLiteral("CONTA")); conta && !conta->isNull()) {
        db::Query c;
        // Accepts an account of the company itself or of a company that has it as a branch: if
        // FILIAL lists 12 as a branch of 10, an invoice of 12 may use the accounts of both. When
        // both hold the same number, the order makes the lowest key the one that is tested and
        // stored. FILHOS counts the accounts directly below it.
        c.sql() << "SELECT CC.ID_CONTA_CONTABIL,"
                << "       (SELECT COUNT(*) FROM KAVRO_FIS.CONTA_CONTABIL FH WHERE FH.ID_CONTA_CONTABIL_PAI = CC.ID_CONTA_CONTABIL) FILHOS"
                << "  FROM KAVRO_FIS.CONTA_CONTABIL CC"
                << " WHERE CC.CONTA = :CONTA"
                << "   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                << "        OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KAVRO_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"
                << " ORDER BY CC.ID_CONTA_CONTABIL";
        c.paramByName(QStringLiteral("CONTA")).setAsFloat(conta->asFloat());
        vinculaCusto(c, contexto);
        c.open();
        if (c.isEmpty())
            recusaLinhaCusto(true, QStringLiteral("Conta Contábil inválida !"), foca, CampoCusto::Conta);
        // Only an account without children takes postings; one with even a single child is a
        // grouping level.
        if (c.fieldByName(QStringLiteral("FILHOS")).asFloat() > 0)
            recusaLinhaCusto(true, QStringLiteral("Conta Contábil não é do último nível !"), foca, CampoCusto::Conta);
        // The user types the account number, but the table stores the key; this assignment is what
        // the insert and update statements write.
        linha.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).setValue(c.fieldByName(QStringLiteral("ID_CONTA_CONTABIL")).value());
    }

    if (contexto.planoContasUnificadoDialogo == 1) {
        // Must run before the tests below, since it may fill the row's cost object, which they
        // read. Without a callback all values are 0: the allocation test is skipped, and any cost
        // object is refused.
        const ContaDialogoCusto conta = contexto.contaDialogo ? contexto.contaDialogo(empenho.asFloat()) : ContaDialogoCusto{};
        if (conta.possuiObjetoCusto >= 1 && !core::objetoCustoDaConta(objeto.asFloat(), conta.codigoContaContabil))
            recusaLinhaCusto(true, QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "), foca,
                             std::nullopt);
        // Independent of the test above: that one asks whether this cost object suits the account,
        // this one whether the account takes a cost object at all.
        if (conta.possuiCentroCusto == 0 && !objeto.isNull())
            recusaLinhaCusto(true,
                             QStringLiteral("Objeto de Custo não Permitido! A Conta Contábil ") + empenho.asString() +
                                 QStringLiteral(" não requer Objeto de Custo! Verifique o Cadastro de Plano de Contas !"),
                             foca, std::nullopt);
        // Repeats the account's permission without the cost object, so it also covers rows that
        // skipped the pair check for having none.
        if (!empenho.isNull()) {
            db::Query e;
            e.sql() << "SELECT 1 FROM KAVRO_GER.EMPENHO E"
                    << "  JOIN KAVRO_FIS.CONTA_CONTABIL CC ON CC.CONTA = E.CODIGO_EMPENHO"
                    << " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1";
            e.sql() << contasPermitidasCusto(referenciada);
            e.paramByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(empenho.asFloat());
            vinculaCusto(e, contexto);
            e.open();
            if (e.isEmpty())
                recusaLinhaCusto(true,
                                 QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
                                                "É necessário configurá-la no cadastro de Plano de Contas! "),
                                 foca, std::nullopt);
        }
    }
}

// The minimum of 115 holds only with rows; without them a tab of 200 gives 100. With header 20,
// panels 30, group row 25 and rows of 18, three rows give 20 + 30 + 25 + 54 - 2 = 127, one row
// gives 91 and is raised to 115, and fourteen count as ten, giving 253.
int alturaGrupoCusto(int alturaAba, int linhas, int alturaCabecalho, int alturaPaineis, int alturaGrupo, int alturaLinha)
{
    if (linhas <= 0)
        return alturaAba / 2;
    return std::max(115, alturaCabecalho + alturaPaineis + alturaGrupo + std::min(linhas, 10) * alturaLinha - 2);
}

} // namespace kavro::inbound
