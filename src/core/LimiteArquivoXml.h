#pragma once
// The bound of a supplier XML the import takes, in bytes: the setting importacao_xml/tamanho_maximo_mb
// (20 MB when unset or not a positive number). Every road that reads such a file checks its size
// against it before reading it.
#include <QString>

namespace kavro::core {

qint64 limiteTamanhoXml();
// Refuses (kavro::Error) the file of that path and size above the bound, naming the file and the bound.
void verificaTamanhoArquivoXml(const QString& caminho, qint64 bytes);

} // namespace kavro::core
