#pragma once
// Text helpers of the global routines: replacement, line joining and splitting, month names, file names.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::core {

// Every occurrence of procurado replaced, left to right, without scanning the replacement again.
// An empty procurado leaves the text as it is.
QString substituiTexto(const QString& texto, const QString& procurado, const QString& substituto);

// The lines of texto joined into one: each line trimmed and followed by one blank, the whole trimmed.
QString juntaLinhas(const QString& texto);

// Line breaks removed, then texto split at each character of delimitadores; an empty texto gives no part,
// a trailing delimiter an empty last part.
void divideTexto(const QString& texto, const QString& delimitadores, QStringList& partes);
QStringList divideTexto(const QString& texto, const QString& delimitadores);

// "Janeiro" ... "Dezembro" for 1 to 12; empty for any other number.
QString nomeMes(int mes);

// seVerdadeiro when condicao converts to true, else seFalso.
QVariant iif(const QVariant& condicao, const QVariant& seVerdadeiro, const QVariant& seFalso);

// Each of " * / : < > ? \ | replaced by "-".
QString nomeArquivoValido(const QString& nome);

} // namespace kavro::core
