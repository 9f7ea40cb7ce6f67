#pragma once
// kavro_fin.pkg_titulo_pagar: rules of payable titles kept in the database.
#include "platform/db/Database.h"

#include <QDateTime>
#include <QVariant>

namespace kavro::dbpackages::PKG_TITULO_PAGAR {

// LiberacaoVencimentoPagar(codigo_empresa, codigo_fornecedor, numero_titulo, usuario_liberado,
// data_vencimento): 1 when KAVRO_FIN.LIBERACAO_VENCIMENTO_PAGAR releases that due date (the day) of the
// company's title of the supplier to the user (names compared trimmed, in upper case); else 0.
// Reads only.
QVariant LiberacaoVencimentoPagar(const db::Database& db, double codigoEmpresa, double codigoFornecedor,
                                  const QString& numeroTitulo, const QString& usuarioLiberado,
                                  const QDateTime& dataVencimento);

} // namespace kavro::dbpackages::PKG_TITULO_PAGAR
