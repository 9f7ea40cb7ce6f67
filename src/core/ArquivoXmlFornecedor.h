#pragma once
// A supplier's XML file read as its text: within the size bound (LimiteArquivoXml), its bytes decoded
// in the encoding its XML declaration names (UTF-8 when it names none, as XML reads it; a UTF-8 byte
// order mark allowed), never with a byte replaced: a file whose bytes are not valid in that encoding,
// or of an encoding the import does not read (UTF-16 and UTF-32, with their byte order mark or without
// it), or that holds a NUL byte, is refused with a message naming the file and what was found. The text
// keeps every character of the file, its declaration included, so the file's bytes come back whole
// by encoding it again in the encoding it declares (bytesDocumentoXml).
#include <QByteArray>
#include <QString>

namespace kavro::core {

// The file's text; kavro::Error naming the file when it cannot be read, is above the bound or its
// bytes are refused.
QString leArquivoXmlFornecedor(const QString& caminho);
// The same for bytes already read from the file named `nomeArquivo`.
QString textoArquivoXml(const QByteArray& bytes, const QString& nomeArquivo);
// The document's text as the bytes of a file in the encoding its declaration names (UTF-8 without
// one): a text read by textoArquivoXml gives back its file's bytes.
QByteArray bytesDocumentoXml(const QString& texto);

} // namespace kavro::core
