#pragma once
// Finance look-ups of the global routines.
#include <QDate>
#include <QString>

namespace kavro::db {
class Database;
}

namespace kavro::core {

// Whether a due date shorter than the minimum term is released for the title and the user
// (kavro_fin.pkg_titulo_pagar.LiberacaoVencimentoPagar): 0 means not released.
int verificaLiberacaoVencimento(const QString& numeroTitulo, const QString& usuarioLiberado, double codigoEmpresa,
                                double codigoFornecedor, const QDate& dataVencimento);

// What the payable titles of an invoice already take of its total: the parts of advance and contract
// titles it consumes (KAVRO_MAT.VENCIMENTOS_NOTA) and its own titles. Titles of a withheld tax and
// cancelled titles (SITUACAO "C") take nothing; excetoTitulo (a title key, 0 for none) is left out.
double valorUsadoTitulosNota(const db::Database& db, double sequencialNota, double excetoTitulo = 0);

// Whether an occurrence report linked to the invoice belongs to a sales order paid by card (its
// collection kind of TIPO "CT"): such a return is always refunded.
bool boletimPedidoCartao(const db::Database& db, double sequencialNota);

} // namespace kavro::core
