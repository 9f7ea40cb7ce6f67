#pragma once
// Occurrence reports (KAVRO_VEN.BOLETIM_OCORRENCIA_DEV, "B.O.") of a return invoice and the search
// of the origin invoice: the report's value, the totals a link or an unlink leaves, the statements
// that link and release a report at once (outside the editor's save) and the searches' SELECTs.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace kavro::inbound {

// One item of a report with the group it belongs to (its outbound invoice, order and client).
struct ItemBoletimOcorrencia {
    QVariant notaSaida, pedido, cliente;
    double produto = 0;
    double valorUnitario = 0;
    double peso = 0;
    double quantidade = 0;
    QString unidade;   // CODIGO_UNIDADE_MEDIDA
};

// The report's value: per product and unit price, weight times price for the unit "KG" or none,
// else quantity times price, rounded to 2 places; summed per group; the first group (by outbound
// invoice, order and client, ascending) is the value. 0 without items.
double valorBoletimOcorrencia(const std::vector<ItemBoletimOcorrencia>& itens);

// The report's items as the value reads them.
std::vector<ItemBoletimOcorrencia> leItensBoletimOcorrencia(const db::Database& db, double boletim);
// The report has items (reports of operation "R" count as having them: they are never linked).
bool boletimTemItens(const db::Database& db, double boletim);

// TOTAL_PRODUTOS and VALOR_TOTAL after adding or removing a report's value.
struct TotaisBoletim {
    double totalProdutos = 0;
    double valorTotal = 0;
    bool primeiro = false;   // the first report: the client and issue date follow it
};
TotaisBoletim totaisComBoletim(double totalProdutosAtual, double valor, bool adiciona, bool temOutrosBoletins);

// Writes the link at once: the report's SEQUENCIAL_NOTA_ENTRADA, and NOTA_ENTRADA := 1 when
// `marcaUsado` (the category does not print the return). Reports of operation "R" are never touched.
void vinculaBoletim(const db::Database& db, double boletim, double notaEntrada, bool marcaUsado);
// Releases it: SEQUENCIAL_NOTA_ENTRADA := Null, and NOTA_ENTRADA := 0 when `marcaUsado`.
void liberaBoletim(const db::Database& db, double boletim, bool marcaUsado);
// The report's client (Null without one).
QVariant clienteBoletim(const db::Database& db, double boletim);

// The editor's list of linked reports (parameter SEQUENCIAL_NOTA_ENTRADA).
QStringList sqlListaBoletins();
// The free reports of the company's client or of a branch of the same head office (parameters
// CODIGO_EMPRESA, CODIGO_CLIENTE, CGC_CLIENTE).
QString sqlPesquisaBoletins();
// The origin-invoice search: supplier mode or client mode, limited to the party when it has one
// (parameters CODIGO_EMPRESA, and CODIGO_PARTE with the party), or to one invoice (CHAVE).
QString sqlPesquisaNotaOrigem(bool modoCliente, bool comParte, bool porChave);

} // namespace kavro::inbound
