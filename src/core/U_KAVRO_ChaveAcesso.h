#pragma once
// Check of a 44-digit NF-e or CT-e access key against the data typed for the invoice.
#include <QDate>
#include <QString>

namespace kavro::core {

// mensagens is empty when the key agrees; otherwise it holds the lines to show. A key of another length,
// with a wrong check digit or with a character that is not a digit gets its message, never a conversion
// error. documento empty: only the length and the check digit are checked.
void validaChaveAcesso(const QString& chave, int codigoUf, const QString& documento, QString& mensagens,
                       const QString& documentoAlternativo, int numero, int serie, int modelo,
                       const QDate& dataEmissao);

QString validaChaveAcesso(const QString& chave, int codigoUf, const QString& documento,
                          const QString& documentoAlternativo, int numero, int serie, int modelo,
                          const QDate& dataEmissao);

} // namespace kavro::core
