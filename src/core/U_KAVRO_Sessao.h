#pragma once
// The session's user, company and installation; the server's clock; sequences.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

namespace kavro::core {

QString usuarioAtual();                 // the database user of the session
int codigoUsuarioAtual();
QVariant empresaAtual();                // the session's current company, as an integer
QString nomeEmpresa(double codigoEmpresa);          // "<Todas>" for 0 or less; upper case
QString ramoAtividadeEmpresa(double codigoEmpresa);
std::optional<QImage> logotipoEmpresa(); // the current company's logo; none on any failure
QString nomeInstalacao();

QDateTime dataServidor();               // the server's date and time

// Next value of a sequence; "Sequence X não existe!" for one that does not exist (other failures,
// such as a lost connection, keep their own error).
double proximoValorSequencia(const QString& sequencia);

} // namespace kavro::core
