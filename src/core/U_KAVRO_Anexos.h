#pragma once
// Attachments kept in the database: the attachment list of an inbound invoice (its own and those
// of the payable titles that pay it) and opening one. Opening writes a copy into the library's
// private temporary folder and hands it to the desktop, unless the file would run a program.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::core {

// Q_NotaEntradaAnexos (:SEQUENCIAL_NOTA_ENTRADA): the invoice's own attachments ("N", "Nota Entrada")
// and the title attachments ("T", "Título - " + number): of its own titles while it consumes no
// title of another origin and no cattle settlement pays them, of the titles it consumes, of the
// titles of its cattle settlements. ID_ANEXO is the key in the attachment's own table.
QStringList sqlNotaEntradaAnexos();

// BeforePost of an attachment row: a file (NOME_ARQUIVO) first, then a description (DESCRICAO).
void verificaAnexo(db::Query& anexo);
// The chosen file's bytes, read whole; a file that cannot be read raises naming it.
QByteArray leArquivoAnexo(const QString& caminho);

// What opening an attachment did.
struct AnexoAberto {
    QString caminho;          // the copy written
    bool aberto = false;      // handed to the opener
    bool executavel = false;  // a file that launches a program: written, not opened
};

// The name a stored file name gets in the temporary folder: its last component ("/" and "\" both
// separate), a fixed name for an empty one, "." or "..".
QString nomeSeguroAnexo(const QString& nomeArquivo);
// Whether the file would run a program when opened: by its suffix (judged without trailing dots and
// blanks), or, whatever the name, by its first bytes (a script's "#!", an ELF or PE executable, a
// Windows shortcut, a desktop launcher or Internet shortcut after blank and comment lines).
bool anexoExecutavel(const QString& nome, const QByteArray& conteudo);
// Writes `bytes` into the folder `pasta` under nomeSeguroAnexo(nome) and opens the copy: readable
// and writable by its owner only, it replaces an earlier one; a program is written but not opened,
// and a message says where it is. `abre` is the desktop's opener (core::abreArquivo). An empty
// folder, or a copy that cannot be written, raises.
AnexoAberto gravaEAbreAnexo(const QString& pasta, const QString& nome, const QByteArray& bytes,
                            const std::function<bool(const QString&)>& abre);
// Opens the attachment `idAnexo` of its table (TIPO "N" the invoice's, otherwise a title's) with
// gravaEAbreAnexo in the library's private temporary folder. A key not stored raises.
AnexoAberto abreAnexoNota(const QString& tipo, double idAnexo, const std::function<bool(const QString&)>& abre);

} // namespace kavro::core
