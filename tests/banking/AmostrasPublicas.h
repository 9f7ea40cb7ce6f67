#pragma once
// The public bar-code samples of the fixtures: the valid bank-slip rows whose bank has a rule class,
// and the titles rebuilt from their free fields.
#include "TestSupport.h"

#include <functional>
#include <map>
#include <vector>

namespace kavro::banking::testes {

// The valid bank-slip rows of vectors/barcodes.csv whose bank has a rule class; empty without the
// fixtures.
std::vector<std::map<QString, QString>> amostrasCobranca();

// Fills a title with the values that a bank's free field carries, so that the rule class must give
// back the same field, computed digits included. False for a layout the bank's rules do not make.
using Decomposicao = std::function<bool(const QString& campo, TgbTitulo& t)>;
const std::map<QString, Decomposicao>& decomposicoes();

// The title of a sample row: its bank, the values of its free field, its due date (from the due
// factor) and its value. False when its bank has no decomposition, its layout is not one the bank's
// rules make, or its check digits are known to be made up.
bool tituloDaAmostra(const std::map<QString, QString>& linha, TgbTitulo& t);

} // namespace kavro::banking::testes
