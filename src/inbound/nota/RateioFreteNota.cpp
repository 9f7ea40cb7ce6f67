/*
 * Provides the queries that identify the carried invoice in a freight apportionment. The user
 * picks a supplier and then an invoice number; the number is parsed as an integer and resolved to
 * keys within that supplier and company. Since a number can occur more than once, a separate
 * choice list shows the candidates with their key.
 */
#include "inbound/nota/RateioFreteNota.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

QString sqlPesquisaFornecedorFrete()
{
    return QStringLiteral("SELECT /*PRG #1754*/ RAZAO_SOCIAL \"Razão Social\", CODIGO_FORNECEDOR \"Código\", CGC \"CGC\","
                          " NOME_FANTASIA \"Fantasia\" FROM KAVRO_MAT.FORNECEDOR");
}

QString sqlPesquisaNotaFrete()
{
    return QStringLiteral("SELECT /*PRG #1754*/ N.NOTA_ENTRADA \"Nota Entrada\", N.SERIE \"Série\", N.ESPECIE \"Espécie\","
                          " N.DATA_ENTRADA \"Data Entrada\"\n"
                          "  FROM KAVRO_MAT.NOTA_ENTRADA N\n"
                          " WHERE N.CODIGO_FORNECEDOR = :codigo_fornecedor AND N.CODIGO_EMPRESA = :codigo_empresa\n"
                          " ORDER BY N.DATA_EMISSAO DESC");
}

// Uses the same three filters as chavesNotaFrete, so the list offers the invoices whose keys that
// function returns.
QString sqlEscolhaNotaFrete()
{
    return QStringLiteral("SELECT /*PRG #1754*/ N.NOTA_ENTRADA \"Nota Entrada\", N.SERIE \"Série\", N.ESPECIE \"Espécie\","
                          " N.DATA_ENTRADA \"Data Entrada\", N.DATA_EMISSAO \"Data Emissão\", N.SEQUENCIAL_NOTA_ENTRADA \"Sequencial\"\n"
                          "  FROM KAVRO_MAT.NOTA_ENTRADA N\n"
                          " WHERE N.CODIGO_FORNECEDOR = :codigo_fornecedor AND N.CODIGO_EMPRESA = :codigo_empresa\n"
                          "   AND N.NOTA_ENTRADA = :nota_entrada\n"
                          " ORDER BY N.DATA_EMISSAO DESC");
}

// Surrounding blanks are ignored, so " 123 " gives 123. An empty text, "12,5" and a number too
// large for 64 bits all give no value instead of 0.
std::optional<qlonglong> numeroNotaFrete(const QString& texto)
{
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// Returns every match rather than the first, so the caller can tell no invoice, exactly one and
// several apart. The order by key keeps the result stable between calls.
QVariantList chavesNotaFrete(const db::Database& db, qlonglong numero, double fornecedor, double empresa)
{
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA"
            << " WHERE NOTA_ENTRADA = :nota_entrada AND CODIGO_FORNECEDOR = :codigo_fornecedor AND CODIGO_EMPRESA = :codigo_empresa"
            << " ORDER BY SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName(QStringLiteral("nota_entrada")).setAsInteger(numero);
    q.paramByName(QStringLiteral("codigo_fornecedor")).setAsFloat(fornecedor);
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa);
    q.open();
    QVariantList chaves;
    for (q.first(); !q.eof(); q.next())
        chaves << q.field(0).value();
    return chaves;
}

} // namespace kavro::inbound
