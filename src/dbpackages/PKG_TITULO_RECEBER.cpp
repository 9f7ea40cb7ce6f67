/*
 * Answers amounts of a receivable title and draws its bank number. The amount functions all rest
 * on the two-argument VALOR_ABERTO, which reads a view, so a change to that view's rule moves
 * every one of them; the date parameters take no part in the result. GERANOSSONUMERO is the only
 * writer: it picks one counter row, advances it, reads it back and stores the number on the title,
 * with each check on title, bank and account made before the first write.
 */
#include "dbpackages/PKG_TITULO_RECEBER.h"

#include "dbpackages/Comandos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"

#include <QString>

namespace kavro::dbpackages::PKG_TITULO_RECEBER {

double VALOR_ABERTO(const db::Database& db, double sequencialTituloReceber)
{
    auto q = consulta(db,
                      "SELECT A.VALOR_ABERTO FROM KAVRO_FIN.V_TITULO_RECEBER_ABERTO A"
                      " WHERE A.SEQUENCIAL_TITULO_RECEBER = :TITULO",
                      {{"TITULO", sequencialTituloReceber}});
    // A title absent from the view gives 0, so a caller cannot tell it from one with nothing open.
    return q->isEmpty() ? 0.0 : q->field(0).asFloat();
}

double VALOR_ABERTO(const db::Database& db, double sequencialTituloReceber, const QDate&)
{
    return VALOR_ABERTO(db, sequencialTituloReceber);
}

double VALOR_RECEBIDO_TODOS(const db::Database& db, double sequencialTituloReceber)
{
    auto q = consulta(db, "SELECT T.VALOR FROM KAVRO_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO",
                      {{"TITULO", sequencialTituloReceber}});
    if (q->isEmpty())
        return 0.0;
    // With VALOR 500, an open value of 500 gives 0 and an open value of 0 gives 500.
    return q->field(0).asFloat() - VALOR_ABERTO(db, sequencialTituloReceber);
}

double VALOR_ATUALIZADO(const db::Database& db, double sequencialTituloReceber, const QDate&)
{
    return VALOR_ABERTO(db, sequencialTituloReceber);
}

void GERANOSSONUMERO(const db::Database& db, double sequencialTituloReceber)
{
    // The outer joins keep the title's row when it has no bank, account or correspondent, so an
    // empty result means only that the title does not exist. A correspondent account, when found,
    // takes precedence over the title's own or its bank's default.
    auto t = consulta(db,
                      "SELECT T.NUMERO_TITULO_BANCO, COALESCE(AGC.CODIGO_BANCO, T.CODIGO_BANCO) BANCO,"
                      "       COALESCE(CTC.SEQUENCIAL_CONTA_CORRENTE, AC.SEQUENCIAL_CONTA_CORRENTE) CONTA"
                      "  FROM KAVRO_FIN.TITULO_RECEBER T"
                      "  LEFT JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = T.CODIGO_BANCO"
                      "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE AC"
                      "    ON AC.SEQUENCIAL_CONTA_CORRENTE = COALESCE(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)"
                      "  LEFT JOIN KAVRO_FIN.CONTA_CORRENTE CTC ON CTC.SEQUENCIAL_CONTA_CORRENTE = AC.SEQ_CONTA_CORRESPONDENTE"
                      "  LEFT JOIN KAVRO_FIN.AGENCIA AGC ON AGC.SEQUENCIAL_AGENCIA = CTC.SEQUENCIAL_AGENCIA"
                      " WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO",
                      {{"TITULO", sequencialTituloReceber}});
    if (t->isEmpty())
        throw Error(QStringLiteral("Título a receber %1 não encontrado.").arg(db::convert::toString(sequencialTituloReceber)));
    const QString atual = t->fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString().trimmed();
    // Leaving here, before the counter is touched, makes a repeated call harmless: no number is
    // used up.
    if (!atual.isEmpty() && atual != QLatin1String("."))
        return;
    const db::Field& banco = t->fieldByName(QStringLiteral("BANCO"));
    if (banco.isNull())
        throw Error(QStringLiteral("O título a receber %1 não tem banco para o nosso número.")
                        .arg(db::convert::toString(sequencialTituloReceber)));
    auto tipo = consulta(db, "SELECT COALESCE(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO FROM KAVRO_FIN.BANCO B WHERE B.CODIGO_BANCO = :BANCO",
                         {{"BANCO", banco.asFloat()}});
    // Any kind other than "C", or a bank without a row, counts per bank.
    const bool porConta = !tipo->isEmpty() && tipo->field(0).asString() == QLatin1String("C");
    const db::Field& conta = t->fieldByName(QStringLiteral("CONTA"));
    if (porConta && conta.isNull())
        throw Error(QStringLiteral("O título a receber %1 não tem conta corrente para o nosso número.")
                        .arg(db::convert::toString(sequencialTituloReceber)));
    const QString tabela = porConta ? QStringLiteral("KAVRO_FIN.CONTA_CORRENTE") : QStringLiteral("KAVRO_FIN.BANCO");
    const QString chave = porConta ? QStringLiteral("SEQUENCIAL_CONTA_CORRENTE") : QStringLiteral("CODIGO_BANCO");
    const double valorChave = porConta ? conta.asFloat() : banco.asFloat();
    // Advancing before reading makes the value read below the new number: a null counter gives 1,
    // 41 gives 42. A count other than 1 means no single counter row matched.
    if (executa(db, "UPDATE " + tabela + " SET NUMERO_BOLETO = COALESCE(NUMERO_BOLETO, 0) + 1 WHERE " + chave + " = :CHAVE",
                {{"CHAVE", valorChave}})
        != 1)
        throw Error(QStringLiteral("Contador de nosso número não encontrado para o título a receber %1.")
                        .arg(db::convert::toString(sequencialTituloReceber)));
    auto numero = consulta(db, "SELECT NUMERO_BOLETO FROM " + tabela + " WHERE " + chave + " = :CHAVE", {{"CHAVE", valorChave}});
    // The integer conversion keeps plain digits; QString::number on the double 1234567 would give
    // "1.23457e+06".
    executa(db,
            "UPDATE KAVRO_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :NUMERO WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO",
            {{"NUMERO", QString::number(qint64(numero->field(0).asFloat()))}, {"TITULO", sequencialTituloReceber}});
}

} // namespace kavro::dbpackages::PKG_TITULO_RECEBER
