#pragma once
// The orders an inbound invoice fulfils, in the editor's right-hand header: purchase orders of
// materials (KAVRO_MAT.ORDEM_COMPRA_ENTREGUE), cattle purchase orders
// (KAVRO_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO) and the fuelling orders of CT-e trips
// (KAVRO_FIS.CTE_VIAGEM_ABASTECIMENTO, tied through their own SEQUENCIAL_NOTA_ENTRADA). Order and
// cattle links are written row by row at once after each post and delete, apart from the invoice's
// save.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace kavro::db {
class Query;
class UpdateSQL;
}

namespace kavro::inbound {

// A search dialog over the SELECT (its parameters set by `vincula`): the value of column
// `colunaResultado` of the chosen row, Null when none was chosen (the library's TF_PesquisaGlobal5).
using PesquisaVinculo =
    std::function<QVariant(const QString& sql, int colunaResultado, const std::function<void(db::Query&)>& vincula)>;

// The editor's steps the link operations run.
struct PassosVinculosNota {
    std::function<void()> grava;          // invoice into edit state, the editor's save, edit state again
    std::function<void()> pesoNota;       // the invoice weights from the items
    std::function<void()> saidasValores;  // the exits of the total-products and service-value fields
    std::function<void(db::Query& lista)> novaOrdem; // the order dialog on a new row of the list
};

inline const QString kMsgVariasOrdensCompra = QStringLiteral(
    "Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens de Compra para a mesma "
    "nota fiscal. Por favor verifique.");
inline const QString kMsgItensLancadosOrdem =
    QStringLiteral("Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?");
inline const QString kMsgOrdemInexistente = QStringLiteral("Ordem compra inexistente ou não pertence ao mesmo fornecedor da nota !");

// Q_Ordem_Compra_Entregue (:sequencial_nota_entrada): the delivered orders with the account, the value
// and the payment terms (the first 40 characters of the quotation's payment condition).
QStringList sqlOrdemCompraEntregue();
void preparaUpdOrdemCompraEntregue(db::UpdateSQL& upd);

// What the checks of a link read of the invoice and its parameters.
struct NotaDaOrdemCompra {
    double sequencial = 0;
    QString cgcMatriz;          // the invoice supplier's head office
    QString cgcFornecedor;
    QDate emissao;
    int permiteVariasOrdens = 0; // PERMITE_VARIAS_ORDENS_COMPRA: 0 one order per invoice
    bool validaEmissao = false;  // the category validates the order's issue date
};
// From the invoice row (SEQUENCIAL_NOTA_ENTRADA, CGC_MATRIZ, CGC_FORNECEDOR, DATA_EMISSAO).
NotaDaOrdemCompra notaDaOrdemCompra(db::Query& nota, int permiteVariasOrdens, bool validaEmissao);

bool notaTemItens(double sequencialNota);

// b_add_ordemClick: the items question (No ends), the save, the one-order rule, the order dialog on
// a new row, then the weights, the value exits and the save again.
void adicionaOrdemCompra(db::Query& lista, const NotaDaOrdemCompra& nota, const PassosVinculosNota& passos);
// Q_Ordem_Compra_EntregueAfterInsert.
void novaOrdemCompraEntregue(db::Query& lista, double sequencialNota);
// Q_Ordem_Compra_EntregueBeforePost: the one-order rule against the database, an empty number
// cancelling silently, the order of the supplier's group by its trimmed number, the copied columns,
// the issue-date rule.
void verificaOrdemCompraEntregue(db::Query& lista, const NotaDaOrdemCompra& nota);

// After a post or delete of a link list: its cached change is written at once.
void gravaVinculoImediato(db::Query& lista);

// qryOrdCompAnimais (:sequencial_nota_entrada) with the farmer, the property and the order's value.
QStringList sqlOrdCompAnimais();
void preparaUpdOrdCompAnimais(db::UpdateSQL& upd);
// qryOrdCompAnimaisAfterInsert: the key from its sequence and the invoice.
void novaOrdCompAnimais(db::Query& lista, double sequencialNota);
// The search of btnAdicionaOc: positive cattle orders not linked to this invoice, newest first;
// column 1 is the order number. Parameter :sequencial_nota_entrada.
QString sqlPesquisaOrdemCompraGado();
// btnAdicionaOcClick after the save (the cattle-order rule of the save skipped by the caller):
// `pesquisa` answers the chosen order (Null: none); the chosen one is linked and written at once;
// the list is reopened in every case.
void adicionaOrdemCompraGado(db::Query& lista, double sequencialNota, const PesquisaVinculo& pesquisa);
// btnExcluiOcClick: "Deseja excluir registro?"; Yes deletes the current link and writes it at once.
void excluiOrdemCompraGado(db::Query& lista);

// Q_OrdemAbastecimento (:sequencial_nota_entrada): the invoice's fuelling orders with their trips.
QStringList sqlOrdemAbastecimento();
// The search of the fuelling orders of the supplier (:codigo_fornecedor) not cancelled and not tied;
// column 1 is the order's code.
QString sqlPesquisaOrdemAbastecimento();
// Ties every trip row of the fuelling order's code to the invoice; answers the rows tied.
int vinculaOrdemAbastecimento(double codigoOrdemAbastecimento, double sequencialNota);
// btnAdicionaOrdemAbastecimentoClick after the save: the search, the tie, the list reopened also
// after an error (which passes on).
void adicionaOrdemAbastecimento(db::Query& lista, double sequencialNota, double codigoFornecedor,
                                const PesquisaVinculo& pesquisa);
// btnExcluiOrdemAbastecimentoClick: "Deseja remover a Ordem de Abastecimento selecionada?"; Yes unties
// the current row and reopens the list.
void excluiOrdemAbastecimento(db::Query& lista, double sequencialNota);

} // namespace kavro::inbound
