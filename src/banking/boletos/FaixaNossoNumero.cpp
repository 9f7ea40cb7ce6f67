/*
 * Checks whether the range of "nosso número" values of an account is used up or running low, and
 * shows a message when it is. One query reads the counter, the limit and the warning settings; a
 * separate function turns those values into a text or nothing, without touching the database. The
 * check then reports whether the next number lies beyond the limit, a stricter test than the one
 * that triggers the message.
 */
#include "banking/boletos/FaixaNossoNumero.h"

#include "banking/boletos/U_MensagemNossoNumero.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::banking::boletos {

namespace {

// Null stays Null; in the query's equality tests it matches no row, so the check ends with false.
void bindFaixaNossoNumero(db::Param& p, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        p.setValue(QVariant());
    else
        p.setAsFloat(db::convert::toFloat(v));
}

} // namespace

// The counter comes from the bank for type "B", also assumed when the type is Null, and from the
// account otherwise; the limits are the account's in both cases. The inner joins require the
// account to belong to an agency of the given bank. COALESCE keeps one missing part from making
// the whole account name Null.
QStringList sqlFaixaNossoNumero()
{
    return {"SELECT /*PRG# 4405*/ COALESCE(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO,",
            "       CASE WHEN COALESCE(B.TIPO_NUMERACAO_BOLETO, 'B') = 'B' THEN COALESCE(B.NUMERO_BOLETO, 0)",
            "            ELSE COALESCE(C.NUMERO_BOLETO, 0) END NUMERO_BOLETO,",
            "       B.NOME NOME_BANCO,",
            "       COALESCE(C.NUMERO_CONTA, '') || '-' || COALESCE(C.DIGITO_CONTA, '') || '(' || COALESCE(C.NOME, '') || ')' NOME_CONTA,",
            "       C.NOSSO_NUMERO_INI, C.NOSSO_NUMERO_FIM, C.FLAG_MENSAGEM, C.QUANTIDADE_RESTA_MSG",
            "  FROM KAVRO_FIN.BANCO B",
            "  JOIN KAVRO_FIN.AGENCIA A ON A.CODIGO_BANCO = B.CODIGO_BANCO",
            "  JOIN KAVRO_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA",
            " WHERE B.CODIGO_BANCO = :CODIGO_BANCO",
            "   AND C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA"};
}

std::optional<QString> mensagemFaixaNossoNumero(const FaixaNossoNumero& faixa)
{
    if (faixa.fim.isNull() || !faixa.fim.isValid())
        return std::nullopt;
    const double fim = db::convert::toFloat(faixa.fim);
    const double proximo = faixa.numeroBoleto + 1;
    QString abertura;
    QString estado;
    // With 99 as the last number and 100 as the limit, the next number equals the limit and the
    // range is already announced as ended. With 950, a margin of 50 and a limit of 1000, the
    // softer warning appears, but only if the flag is 1.
    if (fim <= proximo) {
        abertura = QStringLiteral("A faixa de nosso-número ");
        estado = QStringLiteral("acabou!");
    } else if (fim <= faixa.numeroBoleto + faixa.quantidadeRestaMsg && faixa.flagMensagem == 1) {
        abertura = QStringLiteral("A faixa de nosso-número atual ");
        estado = QStringLiteral("está acabando!!");
    } else {
        return std::nullopt;
    }
    const QString linha1 = faixa.tipoNumeracao == QLatin1String("B")
        ? abertura + estado
        : abertura + QStringLiteral("da conta corrente ") + faixa.nomeConta + QLatin1Char(' ') + estado;
    const QStringList linhas{linha1,
                             QStringLiteral("Nosso-Número: "),
                             QStringLiteral(" Atual  -> ") + db::convert::toString(proximo),
                             QStringLiteral(" Limite -> ") + faixa.fimTexto,
                             QString(),
                             QStringLiteral("Entre em contato com o Banco ") + faixa.nomeBanco
                                 + QStringLiteral(", para obter uma nova faixa.")};
    return linhas.join(QLatin1Char('\r'));
}

bool verificarFaixaNossoNumero(const QVariant& banco, const QVariant& conta)
{
    try {
        db::Query q;
        q.sql() = sqlFaixaNossoNumero();
        bindFaixaNossoNumero(q.paramByName(QStringLiteral("CODIGO_BANCO")), banco);
        bindFaixaNossoNumero(q.paramByName(QStringLiteral("SEQ_NUMERO_CONTA")), conta);
        q.open();
        if (q.isEmpty())
            return false;
        FaixaNossoNumero faixa;
        faixa.tipoNumeracao = q.fieldByName(QStringLiteral("TIPO_NUMERACAO_BOLETO")).asString();
        faixa.numeroBoleto = q.fieldByName(QStringLiteral("NUMERO_BOLETO")).asFloat();
        faixa.nomeBanco = q.fieldByName(QStringLiteral("NOME_BANCO")).asString();
        faixa.nomeConta = q.fieldByName(QStringLiteral("NOME_CONTA")).asString();
        const db::Field& fim = q.fieldByName(QStringLiteral("NOSSO_NUMERO_FIM"));
        // Without an upper limit there is nothing to compare, so no message is shown.
        if (fim.isNull())
            return false;
        faixa.fim = fim.value();
        faixa.fimTexto = fim.asString();
        faixa.flagMensagem = q.fieldByName(QStringLiteral("FLAG_MENSAGEM")).asInteger();
        faixa.quantidadeRestaMsg = q.fieldByName(QStringLiteral("QUANTIDADE_RESTA_MSG")).asFloat();
        if (const std::optional<QString> mensagem = mensagemFaixaNossoNumero(faixa))
            exibirMensagemNossoNumero(*mensagem, conta);
        // False while the next number still equals the limit: at 99 of 100 the message appears yet
        // the result is false; at 100 of 100 it is true.
        return db::convert::toFloat(faixa.fim) < faixa.numeroBoleto + 1;
    } catch (...) {
        // A failure in the query or in showing the message gives the same false as a range with
        // numbers left.
        return false;
    }
}

} // namespace kavro::banking::boletos
