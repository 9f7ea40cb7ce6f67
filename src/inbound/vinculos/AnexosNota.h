#pragma once
// The attachments of an inbound invoice (KAVRO_MAT.NOTA_ENTRADA_ANEXOS, the file's bytes in ARQUIVO):
// the row's statements, its new row, its checks and its save.
#include "core/U_KAVRO_Anexos.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavro::db {
class Query;
class UpdateSQL;
}

namespace kavro::inbound {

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

// The generic attachment units live in the core; the invoice's forms reach them here.
using core::AnexoAberto;
using core::abreAnexoNota;
using core::anexoExecutavel;
using core::nomeSeguroAnexo;
using core::sqlNotaEntradaAnexos;

} // namespace kavro::inbound
