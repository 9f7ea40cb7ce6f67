#pragma once
// Digit, padding and accent helpers for fixed-width prints, bank files and documents that accept only
// plain letters.
#include <QChar>
#include <QString>

namespace kavro::core {

// The characters 0 to 9 of texto, in order.
QString somenteNumeros(const QString& texto);
// texto without its leading and trailing blanks (character 32 only; tabs stay).
QString aparaBrancos(const QString& texto);
// n copies of c; empty for n of 0 or less.
QString repeteCaractere(QChar c, int n);
// (largura - length of the untrimmed texto) blanks, then texto without surrounding blanks.
QString alinhaDireita(const QString& texto, int largura);
// The same with "0" as the fill.
QString zerosEsquerda(const QString& texto, int largura);
// The digits of texto as a number with 15 places and leading zeros (CNPJ and CPF).
QString somenteNumerosZerosEsquerda(const QString& texto);
QString substituiCaractere(const QString& texto, QChar de, QChar para);
// texto without the quantidade characters from posicao (1-based); a position outside deletes nothing.
QString removeTrecho(const QString& texto, int posicao, int quantidade);
// Accented letters to plain ones, quotes and a few signs to blanks, one character at a time.
QString removeAcentos(const QString& texto);

} // namespace kavro::core
