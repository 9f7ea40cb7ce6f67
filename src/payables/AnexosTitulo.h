#pragma once
// The files kept with a payable title (KAVRO_FIN.TITULO_PAGAR_ANEXOS, the bytes in ARQUIVO): the
// detail form's dataset and its statements (never the bytes), the new row, the save that writes the
// row and the chosen file's bytes together, the local name of a copy and opening one.
#include <QString>
#include <functional>

namespace kavro::core {
struct AnexoAberto;
}

namespace kavro::db {
class Query;
class UpdateSQL;
} // namespace kavro::db

namespace kavro::payables {

// Q_TituloPagarAnexos (:SEQUENCIAL_TITULO_PAGAR) with UPD_TituloPagarAnexos and cached updates.
void montaTituloPagarAnexos(db::Query& q, db::UpdateSQL& upd);
// AfterInsert: the key from KAVRO_FIN.SQ_TITULO_PAGAR_ANEXOS and the title.
void novoAnexoTitulo(db::Query& anexos, double titulo);
// AfterPost: the chosen file (`arquivoAnexado`, empty: the stored bytes stay) is read first; then
// the row is applied and the bytes written, both inside the caller's unit of work; the path is then
// cleared. A file that cannot be read raises before anything is written.
void gravaAnexoTitulo(db::Query& anexos, QString& arquivoAnexado);

// The name of a stored file's copy: its last component, without the extension (from the last full
// stop) wherever that text occurs, cleaned as limpaNomeArquivo does, with the extension again
// ("relatorio final.rev.pdf" gives "relatorio_final_rev.pdf").
QString nomeLocalAnexoTitulo(const QString& nomeArquivo);
// Opens the title attachment `idAnexo`: its copy under nomeLocalAnexoTitulo in the library's private
// temporary folder, a program written but not opened (core::gravaEAbreAnexo).
core::AnexoAberto abreAnexoTitulo(double idAnexo, const std::function<bool(const QString&)>& abre);

} // namespace kavro::payables
