#pragma once
// The entry category of an import: what its exit (edt_CategoriaEntradaExit) reads, maps, switches and
// shows. The mapping and the merge of the purchase-order list run on the first exit with an existing
// category; every later exit re-reads the switches, columns and panels. The screen state goes to the
// engine's TelaImportacao; the form applies it.
#include "xmlimport/PesquisaImportacao.h"

#include <QDate>
#include <QString>
#include <optional>

namespace kavro::xmlimport {

class MotorImportacaoXml;

// The row of q_CategoriaEntrada as the import reads it (nvl columns as 0).
struct CategoriaEntradaLida {
    double codigo = 0;
    QString descricao;
    int devolucao = 0, nota_complemento = 0, realizar_apontamento_ret_rem = 0, utiliza_quantidade_caixa = 0, servicos = 0,
        ID_MODALIDADE_TRANSPORTE = 0, SOLICITAR_BOLETIM_OCORRENCIA = 0, CONTRATO_DESPESA = 0, EXIGE_ORDEM_COMPRA_ANIMAIS = 0,
        PERMITIR_TRANSP_INTERESTADUAL = 0, IMPRIME_NOTA_DEVOLUCAO = 0, FRETE = 0, OBTER_CONTA_DOC_REFERENCIADO = 0,
        relacionar_documentos = 0;
    QVariant EMPENHO_FRETE, OBJETO_CUSTO_FRETE;
};
std::optional<CategoriaEntradaLida> leCategoriaEntrada(double codigo);

class RegrasCategoriaImportacao {
public:
    explicit RegrasCategoriaImportacao(MotorImportacaoXml& motor) : motor_(motor) {}

    // The current row of q_CategoriaEntrada: kept when a later exit holds 0.
    const std::optional<CategoriaEntradaLida>& q_CategoriaEntrada() const { return linha_; }

    // The exit; an unknown category raises "Categoria de entrada não cadastrada" with the focus asked
    // back (tela.focoCategoria), a failing mapping raises its error.
    void edt_CategoriaEntradaExit();
    // Reads the category, refuses an unknown one, and makes it the import's (the earlier
    // generations' exit does it once, before the mapping).
    void leCategoriaCadastrada(double categoria);
    // The hint label only.
    void edt_CategoriaEntradaChange();
    // The category search's request, and the chosen code written into the edit followed by the exit.
    PedidoPesquisaImportacao pedidoPesquisaCategoria() const;
    void b_PesquisaClick(const AbrePesquisaImportacao& abre);

    void atualizaListaOrdemCompra();
    static QString buscaNumeroOrdem(const QString& Text);
    void exibeColunaNotaRemessa();
    void limpaDadosCategoria();
    void configuraPaineisCategoria();
    bool novaDevolucaoFinanceiraAtiva() const;
    static void buscaCreditoImpostosCategoria(int& CreditaICMS, int& CreditaIPI, double Categoria);

private:
    // The earlier generations' exit.
    void saidaCategoriaUnica();
    // An unknown category: the error, or the box and the silent stop.
    [[noreturn]] void recusaCategoria();
    void reducaoIcmsDoItemAtual();
    void mostraAvisoPreenchimento();

    MotorImportacaoXml& motor_;
    std::optional<CategoriaEntradaLida> linha_;
};

} // namespace kavro::xmlimport
