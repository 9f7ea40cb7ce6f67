#pragma once
// The rules of the import's item rows as handlers of the item table's fields, run on every
// assignment (by the user, a search button or the mapping): the material, its units, conversion
// factor, warehouse and storage remittance; the mapped CFOP and situation codes with their checks;
// the linked purchase orders and the memo of their keys. A validation refuses a value by raising
// (a message and a silent abort, or an exception during the batch import); what a handler had
// written before it refused stays. The form reads the screen state kept here (column editability,
// the cost-distribution panel, the focused column) and passes its search dialog in.
#include "xmlimport/ApoioRegrasItens.h"
#include "xmlimport/PesquisaImportacao.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace kavro::db {
class Field;
class Query;
} // namespace kavro::db

namespace kavro::xmlimport {

class MotorImportacaoXml;

// How a cell of the referenced-documents grid of a CT-e is drawn: its font colour and the panel it
// shows with its text (an NF-e's grid draws itself).
struct DesenhoDocumentoReferenciado {
    enum Cor { Padrao, Vermelho, Azul } cor = Padrao;
    bool mostraNaoEncontrado = false;   // pnlDocRefNaoEncontrado, with `textoNaoEncontrado`
    QString textoNaoEncontrado;
    bool mostraSaida = false;           // pnlDocRefNaoEncontradoSaida
};
DesenhoDocumentoReferenciado desenhoDocumentoReferenciado(int notaNaoEncontrada, const QString& tipo_doc, const QString& situacao);

// The search kinds of the form's buttons.
enum TipoPesquisa {
    PesquisaMaterial = 0, PesquisaCfop = 1, PesquisaIcms = 2, PesquisaIpi = 3, PesquisaPisCofins = 4,
    PesquisaAlmoxarifado = 5, PesquisaFornecedor = 6, PesquisaUnidade = 7, PesquisaConta = 8,
    PesquisaObjetoCusto = 9, PesquisaNotaRemessa = 10
};

class RegrasItensImportacao {
public:
    explicit RegrasItensImportacao(MotorImportacaoXml& motor);

    // The hidden memo of the linked orders: "year/number" a line.
    QStringList Memo_OrdemCompra;
    // The cost-distribution group box ("Distribuição Financeira") follows the focused row.
    bool GBDistribuicaoVisivel = false;
    // Grid columns made read-only at run time, by field name (absent: editable).
    QHash<QString, bool> colunaSomenteLeitura;
    // The column the rules moved the focus to (a field name), empty when none.
    QString colunaFocada;

    // The search dialog; the shared dialogs when not replaced.
    AbrePesquisaImportacao abrePesquisaDialogo = abrePesquisaDialogoGlobal;
    // The cost distribution of a material from the linked orders; does nothing until it is installed.
    std::function<void(const QString& material)> geraRateioOrdemCompra;
    // The entry tax-rule viewer ("Regras de Impostos de Entrada") with the three rule keys.
    std::function<void(double icms, double ipi, double pisCofins)> mostraRegrasImpostos;

    bool somenteLeitura(const QString& campo) const { return colunaSomenteLeitura.value(campo, false); }

    // The shared search: the request of a kind over the focused rows, nullopt outside 0 to 10.
    std::optional<PedidoPesquisaImportacao> pedidoPesquisa(int tipo);
    // Opens the kind's search; the chosen code as text, '' when nothing was chosen.
    QString pesquisaCodigo(int tipo);
    QString abrePesquisa(const PedidoPesquisaImportacao& pedido);
    // Opens the kind's search and writes the chosen code into a field of another table's current
    // row (put in edit); nothing when the search is cancelled.
    void escolheCodigoEm(int tipo, db::Query& tabela, const QString& campo);

    // Search buttons of the item grid by the field of their column (the warehouse, unit, material,
    // remittance note and the four PARA codes); false for a column without one.
    bool botaoPesquisa(const QString& campo);
    // F3 in a cell editor of the column of `campo`: the column's search while an NF-e is imported
    // without the automatic entry tax; true when it was taken.
    bool teclaF3(const QString& campo);

    // The material.
    void escolheMaterial();
    // The material cell left with a typed text: the stored materials are checked first.
    void materialDigitado(const QString& texto);
    void rxmDataProdutoChange();
    // The "Aplicação Direta" column read-only for a direct-application row (where the generation
    // changes it).
    void defineAplicacaoDiretaEditavel(double aplicacao);
    void validaMateriais();
    // Units and factor.
    void escolheUnidade();
    void AtualizaFatorConversao(const QString& CodigoMaterial, const QString& UnidadeDANFE);
    static void validaUnidadeMedida(const QString& unidade_medida);
    // The save's unit check: the refusal's text after its box (the earlier generations), empty when the
    // unit exists; the later generations raise validaUnidadeMedida's error.
    QString recusaUnidadeMedida(const QString& unidade);
    // Warehouse and remittance note.
    void escolheAlmoxarifado();
    bool validaAlmoxarifado(double material, double almoxarifado);
    static QString textoAlmoxarifadoNaoPermitido(double material, double almoxarifado);
    void escolheNotaRemessa();

    // The mapped fiscal codes.
    void escolheCodigoFiscal(int tipo);
    void montaRegraCfop();
    void validaCfopOperacao();
    // The "% Redução" cell left with a text.
    void validaReducaoIcms(const QString& texto);
    void visualizaRegrasImpostos();

    // The linked purchase orders.
    void b_add_ordemClick();
    void b_exclui_ordemClick();
    // The second generation's memo of orders: the search's order appended as a line, then the items
    // refreshed; the whole memo cleared, without asking and without refreshing the items.
    void B_OrdemCompraClick();
    void B_LimpaOCClick();
    // The open orders of the emitter's supplier group in the company (the add button's search).
    PedidoPesquisaImportacao pedidoPesquisaOrdens();
    // Reads the picked order ("year/number") and appends it; false when no order has that key.
    bool adicionaOrdem(const QString& chave);
    // The payment terms of an order without a quotation (number, year): the payment forms of its
    // purchase process, through the order package.
    std::function<QString(double numero, double ano)> concatenaFormaPagamento;
    void atualizaMemoOrdemCompra();
    void verificaOrdemCompraDireta();
    static bool categoriaExigeOrdemCompra(double categoria);

    // After a scroll of the item table (also called by the form when it shows).
    void aposRolagemItens();

private:
    struct SelecaoAlmoxarifado {
        bool achou = false;
        double aplicacao = 0;
        double almoxarifado = 0;
        QVariant empresa;   // the company the selection yields (validaMateriais)
    };
    db::Query& itens();
    void instalaEventos();
    void editaItem();
    void postaItem();
    bool multiCte() const;
    bool nfe() const;
    QString material() ;
    // The material's row (name, principal and purchase units), upper-casing the supplier's unit or not.
    bool leMaterial(const QString& codigo, bool maiusculas, bool restricaoBoletim, QString& nome, QString& principal, QString& compra);
    bool restricaoBoletim();
    double boletimAtual();
    SelecaoAlmoxarifado selecionaAlmoxarifado(double codigo, bool validacao);
    void mostraDistribuicao(const QString& codigo, double aplicacao);
    void aplicacaoDiretaDoMaterial(double codigo);
    double fornecedorPorEntidade();
    double fornecedorPorCgc();
    // The CFOP list's SELECT; `cfop` adds the code condition.
    PedidoPesquisaImportacao listaCfop(double fornecedor, const QVariant& cfop = {});
    bool excecaoUf();
    void validaCfopPara(const QVariant& valor);
    void verificaPrimeiroDigito(const QString& cfopPara);
    // How the refused CFOP ends ("Dentro do Estado", "Fora do Estado", "em Exportação"); empty when allowed.
    QString fimRecusaPrimeiroDigito(const QString& cfopPara);
    void validaSituacao(const QString& campo, const QVariant& valor);
    int tipoTributacao(const QString& tabela, const QString& coluna, const QString& codigo, bool entrada);
    void mudancaIcms();
    void mudancaIpi();
    void mudancaCofins();
    void validaNotaRemessa(const QVariant& valor);
    PedidoPesquisaImportacao pedidoNotasRemessa(const QVariant& nota = {});


    MotorImportacaoXml& motor_;
};

} // namespace kavro::xmlimport
