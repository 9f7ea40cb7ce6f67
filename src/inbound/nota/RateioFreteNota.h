#pragma once
// The freight apportionment row of a freight invoice: the carried invoice is chosen by its supplier
// and its number, within the freight invoice's company; its key is found when the row is saved.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace kavro::db {
class Database;
}

namespace kavro::inbound {

// The suppliers: "Razão Social", "Código", "CGC", "Fantasia"; the code is column 2.
QString sqlPesquisaFornecedorFrete();
// The supplier's invoices of the company (:codigo_fornecedor, :codigo_empresa), newest issue first:
// "Nota Entrada", "Série", "Espécie", "Data Entrada"; the number is column 1.
QString sqlPesquisaNotaFrete();
// The invoices of one number (:nota_entrada) of the supplier and company, newest issue first, with
// "Data Emissão" and "Sequencial" (column 6, the key).
QString sqlEscolhaNotaFrete();

// The typed invoice number as an integer; none for an empty text or one that is not a whole number.
std::optional<qlonglong> numeroNotaFrete(const QString& texto);
inline QString msgNumeroNotaFreteInvalido(const QString& texto)
{
    return QStringLiteral("O número da Nota Entrada \"%1\" não é um número inteiro. Por favor verifique.").arg(texto);
}
inline QString msgVariasNotasFrete(const QString& texto)
{
    return QStringLiteral("Existe  mais de uma Nota de Entrada com o Número ") + texto
           + QStringLiteral(" cadastrada para este Fornecedor\rPor favor clique em OK e selecione a Nota desejada");
}

// The keys of the supplier's invoices of that number in the company.
QVariantList chavesNotaFrete(const db::Database& db, qlonglong numero, double fornecedor, double empresa);

} // namespace kavro::inbound
