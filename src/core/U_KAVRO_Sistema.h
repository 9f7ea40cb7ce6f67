#pragma once
// Files, programs and the workstation: open and print through the desktop, special folders, the name of
// the user's terminal, whether a library loads.
#include <QStandardPaths>
#include <QString>

namespace kavro::core {

// When the file exists, asks the desktop to open it with its associated program and answers true
// (whether the program started is not known); false when the file does not exist.
bool abreArquivo(const QString& arquivo);
// The file printed on the default printer (the print spooler's "lp"): true only when a printer took
// it; false also when the file does not exist.
bool imprimeArquivo(const QString& arquivo);

// The path of a special folder; empty when the system does not know it.
QString pastaEspecial(QStandardPaths::StandardLocation pasta);
// The application-data folder shared by all users of the workstation.
QString pastaDadosComuns();

// The terminal-services client's name (environment "ClientName") in upper case, or the computer name
// (at most 15 characters) when that is empty, "Console", "MS Sans Serif", shorter than 4 characters, or
// holds "?" or "ÿ".
QString nomeTerminal();

// True when the shared library can be loaded (it is unloaded again at once).
bool dllCarregavel(const QString& dll);

} // namespace kavro::core
