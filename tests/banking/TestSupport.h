#pragma once
// Helpers of the slip-engine tests: a filled title, independent bar-code checks, fixture files.
#include "banking/gbCobranca.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>
#include <map>
#include <optional>
#include <vector>

// Readable QStrings in the failures of the tests.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kavro::banking::testes {

// The message of the kavro::Error that f throws; "<no error>" when it throws none.
QString mensagemDe(const std::function<void()>& f);

// A title with every field the bank rules read filled with distinct values; the bank given.
void preencherTitulo(TgbTitulo& t, const QString& banco);

// Checks a bar code as a payer's bank does, without the engine's routines: 44 digits, currency 9,
// general check digit over the other 43 (weights 2-9 from position 44, skipping 5; 0, 1, 10 give 1).
bool codigoBarraValido(const QString& codigo);
// The three field digits of a digitable line (47 digits once the punctuation is removed).
bool linhaDigitavelValida(const QString& linha);

// The fixtures folder: KAVRO_FIXTURES_DIR, else "<source>/../shared/fixtures"; empty when absent.
QString pastaFixtures();

// Rows of a CSV file with a header line (quoted fields may hold commas); empty when unreadable.
std::vector<std::map<QString, QString>> lerCsv(const QString& caminho);

} // namespace kavro::banking::testes
