#pragma once
// Finance look-ups of the global routines.
#include <QDate>
#include <QString>

namespace kavro::core {

// Whether a due date shorter than the minimum term is released for the title and the user
// (kavro_fin.pkg_titulo_pagar.LiberacaoVencimentoPagar): 0 means not released.
int verificaLiberacaoVencimento(const QString& numeroTitulo, const QString& usuarioLiberado, double codigoEmpresa,
                                double codigoFornecedor, const QDate& dataVencimento);

} // namespace kavro::core
