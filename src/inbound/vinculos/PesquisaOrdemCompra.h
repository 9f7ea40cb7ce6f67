#pragma once
// The purchase orders an inbound invoice may be linked to: the order search of the link dialog, the
// look-up of a typed document number, the items made from a linked order, and the invoice's totals
// from all its linked orders. An order is selectable while an item of it is still pending, it was sent,
// the item and the order are approved and it was not written off by hand, it belongs to the invoice's
// company and to its supplier's group, and no invoice other than a closed one holds it.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kavro::db {
class Database;
class Query;
}

namespace kavro::inbound {

// What the search and the look-up take of the invoice.
struct NotaPesquisaOrdem {
    QString fornecedor;     // the supplier's head-office CNPJ, else its own
    QDate emissao;          // the day of the index factor
    double empresa = 0;
};
// From the invoice row (CGC_MATRIZ, CGC_FORNECEDOR, DATA_EMISSAO, CODIGO_EMPRESA).
NotaPesquisaOrdem notaPesquisaOrdem(db::Query& nota);

// The order search: one row per order; column 2 ("Documento") is the document number. Parameters
// :fornecedor, :data_emissao, :codigo_empresa (vinculaPesquisaOrdem). The column "Prazo Pagamento"
// is computed after the rows are read (preparaPesquisaOrdem).
QString sqlPesquisaOrdemCompra();
void vinculaPesquisaOrdem(db::Query& q, const NotaPesquisaOrdem& nota);
// Prepares the closed search query once: the amounts in the application's number format, the key and
// quotation columns hidden, and the calculated "Prazo Pagamento": the quotation's payment condition,
// else the order's process payment forms (KAVRO_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO), cut to
// 40 characters. The forms are read in one statement a result (each opening and refresh: the query's
// beforeOpen and beforeRefresh, which call any handler set before).
void preparaPesquisaOrdem(db::Query& q);

// The first pending, selectable order of the document number (blanks trimmed on both sides), by year
// and number; none for an empty number.
struct OrdemLocalizada {
    bool achou = false;
    QVariant data, processo, valor, ano, numero;
};
OrdemLocalizada localizaOrdemCompra(const db::Database& db, const NotaPesquisaOrdem& nota, const QString& numeroOrdem);

inline const QString kMsgOrdemNaoCadastrada = QStringLiteral("Ordem de Compra não cadastrada ou já baixada!");
inline const QString kMsgOrdemInvalida = QStringLiteral("Ordem de Compra inválida!");

// Makes the invoice's items from the order's pending items (KAVRO_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA),
// in the caller's unit of work.
void geraItensOrdemCompra(const db::Database& db, double sequencialNota, double anoOrdem, double numeroOrdem);

// The sums of the invoice's linked orders: the order's discount (only where the company's
// CONSIDERA_DESC_OC_NE is 1), additions, IPI, and the values of its items of goods and of services.
struct TotaisOrdensCompra {
    double desconto = 0, acrescimo = 0, produtos = 0, servicos = 0, ipi = 0;
};
// Over every row of the link list (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA), from the first.
TotaisOrdensCompra totaisOrdensCompra(db::Query& ordens);
// Writes the sums into the invoice row (put into edit): TOTAL_PRODUTOS, VALOR_SERVICO and VALOR_IPI
// always; DESCONTOS, then `saidaDesconto`, when there is a discount over goods or any service; the
// same for DESPESAS_ACESSORIAS and `saidaDespesas` with the additions.
void aplicaTotaisOrdensCompra(db::Query& nota, const TotaisOrdensCompra& t, const std::function<void()>& saidaDesconto,
                              const std::function<void()>& saidaDespesas);

} // namespace kavro::inbound
