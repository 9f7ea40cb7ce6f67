#pragma once
// The attachments of an inbound invoice (KAVRO_MAT.NOTA_ENTRADA_ANEXOS, the file's bytes in ARQUIVO)
// and, beside them, those of the payable titles that pay it (KAVRO_FIN.TITULO_PAGAR_ANEXOS, read
// only). Opening an attachment writes a copy into the library's private temporary folder and hands
// it to the desktop, unless the file would run a program.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavro::db {
class Query;
class UpdateSQL;
}

namespace kavro::inbound {

// Q_NotaEntradaAnexos (:SEQUENCIAL_NOTA_ENTRADA): the invoice's own attachments ("N", "Nota Entrada")
// and the title attachments ("T", "Título - " + number): of its own titles while it consumes no
// title of another origin and no cattle settlement pays them, of the titles it consumes, of the
// titles of its cattle settlements. ID_ANEXO is the key in the attachment's own table.
QStringList sqlNotaEntradaAnexos();
// Insert and modify of DESCRICAO and NOME_ARQUIVO, delete by the key; ARQUIVO has its own statement.
void preparaUpdNotaEntradaAnexos(db::UpdateSQL& upd);
// Q_NotaEntradaAnexosAfterInsert.
void novoAnexoNota(db::Query& anexos, double sequencialNota);
// Q_NotaEntradaAnexosBeforePost: a file first, then a description.
void verificaAnexoNota(db::Query& anexos);
// Q_NotaEntradaAnexosAfterPost: the row written and, when the dialog chose a file, its bytes stored
// (both inside the dialog's save); `arquivoAnexado` is cleared. A file that cannot be read raises.
void gravaAnexoNota(db::Query& anexos, QString& arquivoAnexado);
// Q_NotaEntradaAnexosAfterScroll: the change and delete buttons while the invoice is open (none of
// "F", "C", "R"): enabled on the invoice's own rows, disabled on a title's. No value: keep them.
std::optional<bool> botoesAnexoHabilitados(const QString& situacaoNota, const QString& tipoAnexo);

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
// Opens the attachment `idAnexo` of its table (TIPO "N" the invoice's, otherwise a title's): the
// copy, readable and writable by its owner only, replaces an earlier one; a program is written but
// not opened, and a message says where it is. `abre` is the desktop's opener (core::abreArquivo).
AnexoAberto abreAnexoNota(const QString& tipo, double idAnexo, const std::function<bool(const QString&)>& abre);

} // namespace kavro::inbound
