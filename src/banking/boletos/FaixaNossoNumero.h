#pragma once
// The slip-number range of a bank's account: before a slip is made, the user is warned when the
// account's range of nosso números is used up, or close to its end and the account asks for the
// warning. The check never stops the slip.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace kavro::banking::boletos {

// The row of the range query for a bank and an account.
struct FaixaNossoNumero {
    QString tipoNumeracao;          // "B" numbered by bank (also when null), "C" by account
    double numeroBoleto = 0;        // the last number used (of the bank for "B", of the account otherwise)
    QString nomeBanco;
    QString nomeConta;              // number "-" digit "(" name ")"
    QVariant fim;                   // NOSSO_NUMERO_FIM; null: no range
    QString fimTexto;               // the column's text
    int flagMensagem = 0;           // 1: warn before the range ends
    double quantidadeRestaMsg = 0;  // how many numbers before the end the warning starts
};

// The range query: marker "/*PRG# 4405*/", :CODIGO_BANCO and :SEQ_NUMERO_CONTA.
QStringList sqlFaixaNossoNumero();

// The warning for the row, six lines separated by a carriage return alone; none when the range
// neither ended nor is ending (or there is no range).
std::optional<QString> mensagemFaixaNossoNumero(const FaixaNossoNumero& faixa);

// Reads the range of the bank's account and shows the warning (TF_MensagemNossoNumero) when it
// applies. True only when the end of the range is below the next number; False otherwise and on
// any error, which is swallowed.
bool verificarFaixaNossoNumero(const QVariant& banco, const QVariant& conta);

} // namespace kavro::banking::boletos
