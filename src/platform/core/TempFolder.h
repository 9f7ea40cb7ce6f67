#pragma once
// The library's own temporary folder, where files are written to be opened, merged or printed.
// It is private to the running library: made at the first use under the system's temporary folder,
// readable and writable by its user only, and removed with everything in it at LibExit. Files there
// never meet those of other users or other runs, whatever their names.
#include <QString>

namespace kavro {

// buscarPastaTemporaria: the folder with its trailing separator; empty when it cannot be made.
QString buscarPastaTemporaria();

// Removes the folder and its contents; the next buscarPastaTemporaria makes a new one.
void liberaPastaTemporaria();

} // namespace kavro
