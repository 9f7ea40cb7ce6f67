#pragma once
// The transfer of shipped boxes between two sales orders, without a screen. A box is one row of
// KAVRO_VEN.ITEM_PEDIDO_LOTE; moving it re-points it to an item of the other order. Each order lives
// in the local database ("LOCAL") or in the master database ("REMOTO", the connection of the setting
// "database/master"); a box that changes database is copied to the other side under that side's new
// key and deleted on its own side.
//
// No transaction spans the two databases. Both sides' units stay open through the whole transfer;
// the side that received copies commits first, then the side that deleted them. A failure before the
// first commit rolls both back. When the second commit fails, the copies are deleted again on the side
// that received them (a unit of work of its own) and the error names both failures and the boxes: a
// box is never lost. Between the two commits a copied box is visible in both databases.
#include "platform/db/Database.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

inline constexpr const char* kPedidoLocal = "LOCAL";
inline constexpr const char* kPedidoRemoto = "REMOTO";

// The two databases of a transfer: the library's ("Data_Base") and the master, invalid when the
// installation names none (every order is then local).
struct ConexoesTransferencia {
    db::Database local;
    db::Database mestre;
    // The connection of a side ("LOCAL" or "REMOTO"); a remote side without a master raises.
    db::Database de(const QString& link) const;
};
ConexoesTransferencia conexoesTransferencia();

// An order found by its key, and where: first locally, then in the master.
struct PedidoEncontrado {
    QString link;
    QString razaoSocial;
    double codigoEmpresa = 0;
};
// The destination side finds only orders neither invoiced ('F') nor cancelled ('C').
std::optional<PedidoEncontrado> buscaPedidoTransferencia(const ConexoesTransferencia& c, double pedido, bool destino);

// The order items of a product code (0: every product), and where they were found.
struct ItemPedidoEncontrado {
    QString link;
    QString descricao;
    double sequencialItemPedido = 0;
};
// A local destination order without items still counts as found for code 0.
std::optional<ItemPedidoEncontrado> buscaItemPedidoTransferencia(const ConexoesTransferencia& c, double pedido,
                                                                 double codigoProduto, bool destino);

// Whether an order must be moved item by item: it has composed or similar products.
enum class RestricaoPedido { Nenhuma, Composto, Similar };
RestricaoPedido restricaoPedido(const db::Database& d, double pedido);
// The message that refuses "<Todos>" on such an origin order; empty for none.
QString mensagemRestricaoPedido(RestricaoPedido r);

// The grid of one side: the boxes of an order's items whose product has the code (0: any), on the
// side's connection: TIPO, ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA,
// SEQUENCIAL_PRODUTO, PRODUTO ("00000000 - description", 250 characters at most), PESO,
// DATA_PRODUCAO, QUANTIDADE, PRODUTO_PEDIDO, PRODUTO_EXPEDIDO and CODIGO_SIF (always read from the
// local database, by box number).
class GradeCaixas {
public:
    explicit GradeCaixas(db::Query& grade) : grade_(grade) {}
    // Closes the grid and gives it the text of the side ("LOCAL" or "REMOTO").
    void prepara(const ConexoesTransferencia& c, const QString& link);
    void abre(double pedido, double codigoProduto);
    bool preparada() const { return !link_.isEmpty(); }
    const QString& link() const { return link_; }

private:
    void calculaCampos(db::Query& q) const;
    db::Query& grade_;
    db::Database local_;
    QString link_;
    QHash<QString, QString> sifPorCaixa_;
};

// One box chosen in the source grid.
struct CaixaTransferencia {
    double idItemPedidoLote = 0;
    double sequencialItemPedido = 0;
    QString numeroCaixa;
    double produtoExpedido = 0;
    QString produto;             // the grid's PRODUTO text, for the missing-products message
};
CaixaTransferencia caixaDaGrade(const db::Query& grade);

struct LadoTransferencia {
    double pedido = 0;
    QString link;
    double itemPedido = 0;       // the side's chosen order item; 0 = all
};

struct CaixaMovida {
    QString numeroCaixa;
    double idAnterior = 0;
    double idNovo = 0;           // the same key unless the box changed database
};

struct ResultadoTransferencia {
    std::vector<CaixaMovida> movidas;
    // "Os seguintes produtos não estão cadastrados no pedido destino …" with one line a product;
    // empty when every box found its item.
    QString mensagemProdutosFaltantes;
};

// The stages at which a test may inject a failure (the function raises).
inline constexpr const char* kEtapaCopiaCaixa = "copia_caixa";
inline constexpr const char* kEtapaPrimeiroCommit = "primeiro_commit";
inline constexpr const char* kEtapaSegundoCommit = "segundo_commit";

class TransferenciaEtiquetas {
public:
    explicit TransferenciaEtiquetas(ConexoesTransferencia conexoes);

    // Moves the boxes from `fonte` to `alvo` in one transfer (see the header comment). Every moved
    // box gets its label-control row, or loses it when it goes back to the order it came from.
    ResultadoTransferencia transfere(const std::vector<CaixaTransferencia>& caixas, const LadoTransferencia& fonte,
                                     const LadoTransferencia& alvo);

    // The label-control row of the box between the two orders (either way round): deleted, True;
    // none, False.
    bool excluirControleEtiqueta(const QString& numeroCaixa, double pedidoA, double pedidoB);

    std::function<void(const QString& etapa)> aoPassarEtapa;

private:
    double itemAlvo(const db::Database& alvo, const CaixaTransferencia& caixa, const LadoTransferencia& lado);
    double move(const CaixaTransferencia& caixa, const LadoTransferencia& fonte, const LadoTransferencia& alvo,
                double itemDestino);
    double copia(const db::Database& de, const db::Database& para, double idCaixa, double itemDestino);
    void recontaItens(const db::Database& d, const std::vector<double>& itens, bool marcaExpedido);
    void excluiConsistencias(const std::vector<CaixaMovida>& movidas, const LadoTransferencia& fonte);
    void gravaControleEtiquetas(const std::vector<CaixaMovida>& movidas, double pedidoFonte, double pedidoAlvo);
    void etapa(const char* nome) const;

    ConexoesTransferencia c_;
};

// Boxes of the local database allocated to items of the order.
bool pedidoTemCaixasLocais(const db::Database& local, double pedido);

} // namespace kavro::edoc
