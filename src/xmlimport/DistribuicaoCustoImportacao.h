#pragma once
// The cost distribution of the import ("Distribuição Financeira"): the rows of (material, account,
// cost object, value) of the items of direct application. The handlers of the two distribution
// tables (filters, the value check, the look-ups of the descriptions), the rows added by hand and the
// two searches, the split of a material's cost from the linked purchase orders, and the builders the
// save runs (direct-application items, the batch CT-e's row, the freight). The rows the save builds
// are marked, so that a save run again drops them and builds them anew.
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace kavro::db {
class Query;
}

namespace kavro::xmlimport {

class MotorImportacaoXml;

// One row of the share query: a group of the linked orders' items of a material by account and
// cost object, and its share of the material's sum.
struct ParteRateio {
    double material = 0;
    QVariant empenho;
    QString descricaoEmpenho;
    QVariant objetoCusto;
    QString descricaoObjetoCusto;
    double valorTotal = 0;
    double rateio = 0;
};

// The sources of the share query: the order item's cost split when it is of direct application and
// its purchase request otherwise; only the cost splits of direct orders; only the requests.
enum class VarianteRateio { PorItem, OrdensDiretas, OutrasOrdens };

// The values of an item a share splits.
struct ValoresItemDistribuicao {
    double produtoValor = 0, desconto = 0, despesasAcessorias = 0, frete = 0, ipi = 0, icmsStRetido = 0;
};
// R(share x value) - R(share x discount) + R(share x expenses) + R(share x freight) + R(share x IPI)
// + R(share x retained ICMS ST), R rounding cents with halves to even.
double valorParteRateio(double rateio, const ValoresItemDistribuicao& item);

// The freight switches of the entry category the save reads.
struct CategoriaFreteDistribuicao {
    int frete = 0;
    QVariant empenhoFrete;
    QVariant objetoCustoFrete;
    int obterContaDocReferenciado = 0;
};
CategoriaFreteDistribuicao leCategoriaFreteDistribuicao(const QVariant& categoria);

class DistribuicaoCustoImportacao {
public:
    explicit DistribuicaoCustoImportacao(MotorImportacaoXml& motor);

    // The grid's column the rules moved the focus to (a field name), empty when none.
    QString colunaFocada;

    // The split of the linked orders, in the order of account and cost object.
    std::vector<ParteRateio> partesRateio(VarianteRateio variante, double material);

    // The rows of a material from the linked orders, unless it has rows already (the filter on the
    // material stays on).
    void geraRateioOrdemCompra(const QString& material);

    void BIncluirDistribuicaoClick();
    void BExcluirDistribuicaoClick();
    // The account search (kind 8) and the cost-object search (kind 9) of the current row.
    void escolheConta();
    void escolheObjetoCusto();

    // The save's builders, in the order the save runs them.
    void geraRateioItensAplicacaoDireta();
    void geraRateioMultiCte();
    void geraRateioFrete();
    // The rows an earlier run of the save built dropped, then the three builders.
    void geraRateiosGravacao();
    void descartaRateiosGravacao();

    // The freight switches of the category; read from the category of the import when not set.
    std::optional<CategoriaFreteDistribuicao> categoriaFrete;

private:
    struct LinhaNova {
        QVariant produtoPara;
        QVariant conta;
        std::optional<QString> descricaoConta;
        QVariant objetoCusto;
        std::optional<QString> descricaoObjetoCusto;
        double valor = 0;
    };
    db::Query& tabela();
    db::Query& itens();
    void instalaEventos();
    void insereLinha(const LinhaNova& linha);
    void insereParte(const ParteRateio& parte);
    ValoresItemDistribuicao valoresItem();
    void leContaContabil(const QString& codigo);
    // A refused look-up: the error, or this generation's box and the silent stop.
    [[noreturn]] void recusaDistribuicao(const QString& mensagem);

    MotorImportacaoXml& motor_;
    bool gravacao_ = false;   // the rows built now are the save's
};

} // namespace kavro::xmlimport
