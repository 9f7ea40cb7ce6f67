/*
 * Runs database package procedures that generate tax lines, items and freight cost for one
 * invoice, and answers whether such lines already exist. Two private helpers do the database work:
 * one executes a block, the other tests whether a select returns a row. The public functions
 * mostly pair a text with a helper, and the invoice key goes in as the parameter sequencial_nota.
 * Only geraTributacaoSemLinhas checks before it generates.
 */
#include "inbound/nota/GeracoesNotaEntrada.h"

#include "platform/db/Query.h"

namespace kavro::inbound {

namespace {

// Every block passed here must contain :sequencial_nota, the one parameter that is bound. The
// procedure returns no result, so the caller has to read the generated rows again.
void executaBlocoGeracao(const db::Database& db, const QStringList& bloco, double sequencialNota)
{
    db::Query q(db);
    q.sql() = bloco;
    q.paramByName("sequencial_nota").setAsFloat(sequencialNota);
    q.execSql();
}

// The select needs the same parameter name. Only the presence of a row matters, which is why the
// callers select the constant 1.
bool existeLinhaGeracao(const db::Database& db, const char* sql, double sequencialNota)
{
    db::Query q(db);
    q.sql() << QString::fromLatin1(sql);
    q.paramByName("sequencial_nota").setAsFloat(sequencialNota);
    q.open();
    return !q.isEmpty();
}

} // namespace

QStringList blocoGeraTributacao()
{
    return {QStringLiteral("BEGIN"), QStringLiteral(" kavro_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota);"),
            QStringLiteral("  COMMIT; "), QStringLiteral("END;")};
}

QStringList blocoGeraItens()
{
    return {QStringLiteral("BEGIN"), QStringLiteral(" kavro_mat.pkg_item_entrada.gera_item_entrada(:sequencial_nota);"),
            QStringLiteral("  COMMIT; "), QStringLiteral("END;")};
}

QStringList blocoGeraCustoFrete()
{
    return {QStringLiteral("BEGIN"), QStringLiteral(" kavro_mat.pkg_nota_entrada_custo.Gera_Custo_Nota_Frete(:sequencial_nota);"),
            QStringLiteral("  COMMIT; "), QStringLiteral("END;")};
}

bool notaTemTributacao(const db::Database& db, double sequencialNota)
{
    return existeLinhaGeracao(db,
                              "SELECT 1 FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T WHERE T.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota",
                              sequencialNota);
}

bool notaTemItens(const db::Database& db, double sequencialNota)
{
    return existeLinhaGeracao(db, "SELECT 1 FROM KAVRO_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota",
                              sequencialNota);
}

// An invoice without tax lines, or whose lines all lack a code, gives an empty list. DISTINCT
// makes a code shared by several lines appear once.
QStringList naturezasOperacaoTributacao(const db::Database& db, double sequencialNota)
{
    db::Query q(db);
    q.sql() << "SELECT DISTINCT T.CODIGO_NATUREZA_OPERACAO"
            << "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T"
            << " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
            << "   AND T.CODIGO_NATUREZA_OPERACAO IS NOT NULL"
            << " ORDER BY T.CODIGO_NATUREZA_OPERACAO";
    q.paramByName("sequencial_nota").setAsFloat(sequencialNota);
    q.open();
    QStringList naturezas;
    for (; !q.eof(); q.next())
        naturezas << q.field(0).asString();
    return naturezas;
}

// Runs without looking for existing lines; geraTributacaoSemLinhas is the variant that does.
void geraTributacaoNota(const db::Database& db, double sequencialNota)
{
    executaBlocoGeracao(db, blocoGeraTributacao(), sequencialNota);
}

// Existing lines are left untouched, and false tells the caller that nothing ran. True means the
// block was executed, not that it wrote lines: if it wrote none, the next call runs it again.
bool geraTributacaoSemLinhas(const db::Database& db, double sequencialNota)
{
    if (notaTemTributacao(db, sequencialNota))
        return false;
    geraTributacaoNota(db, sequencialNota);
    return true;
}

// Nothing here checks for existing items; a caller that wants to generate only once can ask
// notaTemItens first.
void geraItensNota(const db::Database& db, double sequencialNota)
{
    executaBlocoGeracao(db, blocoGeraItens(), sequencialNota);
}

// There is no matching existence test for the freight cost, so each call runs the procedure.
void geraCustoFreteNota(const db::Database& db, double sequencialNota)
{
    executaBlocoGeracao(db, blocoGeraCustoFrete(), sequencialNota);
}

} // namespace kavro::inbound
