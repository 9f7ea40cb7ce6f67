#pragma once
// The financial distribution of an inbound-invoice item ("Distribuição Financeira" of the item
// editor): the rows of KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA of the item's invoice, material and
// warehouse (two items of one material and warehouse share them), their totals, the checks a row's
// save and delete run, and the checks the tab's "Adiciona" runs first.
//
// The rules read the rows by column name, so they run on the item editor's datasets and on rows a
// test makes. A refusal shows its message through the dialog service, asks the dialog to focus its
// control and throws kavro::Abort.
#include "platform/db/Query.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::db {
class UpdateSQL;
}

namespace kavro::inbound {

namespace DistribuicaoItemSql {
// Q_Objeto_Custo_Empenho: the rows with the account's, cost object's, asset's and work orders'
// descriptions (parameters MATERIAL, ALMOXARIFADO, SEQUENCIAL_NOTA_ENTRADA); a row whose account
// does not exist is not listed. NUM_OS_SERVICO and DESC_ORDEM_SERVICO: the fleet order, else the
// industrial one.
QStringList objetoCustoEmpenho();
// UPD_Objeto_Custo_Empenho: the thirteen columns, and the item the row was made for (the table
// keeps SEQUENCIAL_ITEM_ENTRADA filled for the readers by item).
void montaUpdObjetoCustoEmpenho(db::UpdateSQL& upd);
// Q_Total_Custo: the row of the item being edited (NOTA_ENTRADA, MATERIAL, SEQUENCIAL_ITEM_ENTRADA,
// VALOR_DESCONTO the open editor's discount) with the material's distributed sum of the invoice; the
// worked-out columns are calculated fields (montaTotalCusto).
QStringList totalCusto();
// Q_Viagem_Despesa: the trip expenses a row was made from (parameter id_objeto_custo_item_entrada).
QStringList viagemDespesa();
// Q_ValidaNotaAlmoxarifado (CODIGO_EMPRESA, ENTIDADE, NOTA_ENTRADA, SERIE): the saved invoices of that
// number, series, supplier and company whose items' warehouse has product receptions, by item key.
QStringList validaNotaAlmoxarifado();
// Q_VerificaOrdemServicoIndustrial (SEQUENCIAL_NOTA_ENTRADA, sequencial_ordem_servico; 0 all): the
// work orders of the purchase requests behind the invoice's purchase orders, by number.
QStringList verificaOrdemServicoIndustrial();
// The allocation table's block, a unit of work of its own (p_id_tabela_rateio, p_codigo_almoxarifado,
// p_codigo_material, p_sequencial_nota_entrada).
QStringList incluirDistribuicaoEntrada();
} // namespace DistribuicaoItemSql

// Q_Total_Custo's SQL, its calculated VALOR_TOTAL, PERC_DESCONTO, DESCONTO_NOTA, A_DISTRIBUIR and the
// formats; rounding by Redonda as the database's ROUND.
void montaTotalCusto(db::Query& total);
// Opens the totals for the item row (its invoice, material, key and VALOR_DESCONTO_ITEM).
void abreTotalCusto(db::Query& total, const db::Query& item);
// The display formats of Q_Objeto_Custo_Empenho's amounts.
void formataObjetoCustoEmpenho(db::Query& distribuicao);

// What the row's save rules read of, and do to, the detail dialog.
class IDialogoDistribuicaoItem {
public:
    virtual ~IDialogoDistribuicaoItem();
    virtual bool bemVisivel() const = 0;                 // the asset row of "Destino"
    virtual bool frotasVisivel() const = 0;              // "Frotas"
    virtual bool manutencaoIndustrialVisivel() const = 0;
    virtual int plano_contas_unificado() const = 0;
    // Reads the account's ledger row into Q_ContaContabil and fills or locks the cost object.
    virtual void verifica_conta_contabil(double codigo_empenho) = 0;
    virtual db::Query& Q_ContaContabil() = 0;
    virtual void focaBem() = 0;
};

class RegrasDistribuicaoItem {
public:
    // `linha` the distribution row, `item` the invoice item, `nota` the invoice.
    RegrasDistribuicaoItem(db::Query& linha, const db::Query& item, const db::Query& nota)
        : linha_(linha), item_(item), nota_(nota)
    {
    }

    // A new row: key, the amount still to distribute, the item's keys.
    void novaLinha(const db::Query& total);
    // The save checks in order: amount against the balance, asset, unified-chart account, fuel,
    // industrial work order. The caller keeps the item's unit cost once they pass.
    void antesDeGravar(IDialogoDistribuicaoItem& dialogo, double referenciada);
    // Releases the trip expense that made the row (inside the delete's unit of work).
    void antesDeExcluir(const db::Query& viagemDespesa);

    // The balance of the amount check: the item's goods, expenses, IPI and freight less the other rows,
    // plus its ICMS ST, to the cent with halves to the even cent.
    double saldoDistribuir() const;

private:
    void verificaValor();
    void verificaBem(IDialogoDistribuicaoItem& dialogo);
    void verificaConta(IDialogoDistribuicaoItem& dialogo, double referenciada);
    void verificaCombustivel();
    void verificaOrdemServico();

    db::Query& linha_;
    const db::Query& item_;
    const db::Query& nota_;
};

// "Adiciona" refuses an item whose amount is all distributed ("Não há mais Saldo a ser Distribuído!!!").
bool distribuicaoEsgotada(const db::Query& total);
void verificaSaldoDistribuicao(const db::Query& total);

// The item's material is of the fuel family and group of the company's fleet parameters.
bool MaterialFamiliaCombustivel(double codigoMaterial, double codigoEmpresa);

// The item's warehouse against the warehouse of the invoice's items with product receptions; refuses
// with the message built from the warehouse edit's text and name shown.
bool ValidaNotaAlmoxarifado(const db::Query& item, const db::Query& nota, const QString& textoAlmoxarifado,
                            const QString& nomeAlmoxarifado);

// The work orders behind the invoice's purchase orders (0: all), by number.
QList<double> ordensServicoIndustrial(double sequencialNota, double ordem = 0);

} // namespace kavro::inbound
