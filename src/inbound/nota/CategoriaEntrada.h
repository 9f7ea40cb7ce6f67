#pragma once
// The entry category of an inbound invoice: what choosing it does to the invoice row and to the
// editor. The category is read once (leCategoriaEntrada); efeitosCategoria turns it, with the
// row's state and the company's parameters, into the editor's flags, the controls shown, hidden,
// enabled and disabled (by objectName; a tab page by its page's name) and the row fields to write,
// in order. Nothing here touches a widget: the editor applies the result.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kavro::inbound {

// A search dialog the editor opens: the value of column `colunaResultado` of the chosen row, Null
// when none was chosen. `vincula` sets the SELECT's parameters (the text never takes a value).
struct PedidoPesquisaNota {
    QString sql;
    int colunaResultado = 1;
    bool pesquisaPalavra = false;
    std::function<void(db::Query&)> vincula;
};
using PesquisaNota = std::function<QVariant(const PedidoPesquisaNota&)>;

// The category's row with its document model; a column that is Null reads as 0 through flag().
struct CategoriaEntrada {
    bool existe = false;
    QHash<QString, QVariant> colunas;   // upper-case names

    QVariant valor(const QString& coluna) const { return colunas.value(coluna.toUpper()); }
    int flag(const QString& coluna) const;
};

// "SELECT /*PRG #1754*/" of every column the workspace reads, with the model's CODIGO, DESCRICAO and
// its default series formatted with FORMATO_SERIE (CODIGO_MODELO_DOCUMENTO_EFD,
// DESC_MODELO_DOCUMENTO_EFD, SERIE_PADRAO).
CategoriaEntrada leCategoriaEntrada(const db::Database& db, const QVariant& categoria);

// The category's description and complement flag among the active categories the session user may
// use; none when it is not one of them.
struct CategoriaPermitida {
    QString descricao;
    QVariant notaComplemento;
};
std::optional<CategoriaPermitida> categoriaPermitida(const db::Database& db, const QVariant& categoria);

// The search of the category button: active categories the user may use, "Descrição" and "Código".
QString sqlPesquisaCategoria();

// A series formatted as the model's FORMATO_SERIE gives it ("000" pads with zeros); the series
// itself without a format or when the format is not made of zeros.
QString formataSerieModelo(const QString& serie, const QString& formato);

// The order groups and the editor flags they set, in the order of precedence of the category's
// columns. `grupos` lists each group (by objectName) shown or hidden, in the order applied.
struct GruposOrdemCategoria {
    std::vector<std::pair<QString, bool>> grupos;
    int solicitaBoletimOcorrencia = 0;
    int exigeOrdemAbastecimento = 0;
    std::optional<int> contratoDespesa;   // unset: the flag keeps its value
};
GruposOrdemCategoria gruposOrdemCategoria(int solicitarBoletimOcorrencia, int exigeOrdemAbastecimento, int contratoDespesa,
                                          int exigeOrdemCompraAnimais, bool usaNovaDevolucaoFinanceira);

// The company parameters the category reads (KAVRO_VEN.PARAMETROS of the row's company).
struct ParametrosCategoria {
    QString serieMateriaPrima, especieMateriaPrima;
    int controlaNumeracaoNota = 0;
    QString especieDevolucaoSaida, serieDevolucaoSaida;
    QString serieProdutorRural, especieProdutorRural;
};
ParametrosCategoria leParametrosCategoria(db::Query& parametros);

// The model's defaults for the row's model code (Q_EspecieSerie).
struct EspecieSerieModelo {
    QString especiePadrao, seriePadrao, formatoSerie;
    QString serieFormatada() const { return formataSerieModelo(seriePadrao, formatoSerie); }
};

// What the editor and the row hold when the category is applied.
struct EntradaCategoria {
    bool editando = false;              // the row is being edited or inserted
    bool notaNova = false;              // the row is being inserted
    // The category is being chosen: a new row, or a category other than the stored one. Only then
    // does the model's or the rural producer's series replace the row's (a stored invoice keeps the
    // series of its document).
    bool categoriaEscolhida = false;
    QString situacao;                   // SITUACAO
    QString codigoModelo;               // the row's CODIGO_MODELO_DOCUMENTO (after a new row takes the category's)
    bool temNumero = false;             // NOTA_ENTRADA is set
    int utilizaNfe = 0;                 // the browse form's utiliza_nfe
    bool usaNovaDevolucaoFinanceira = false;
    QString calculoFaturamento;         // the browse form's vCalculoFaturamento
    int utilizaObjetoCustoEntrada = 0;  // configuration UTILIZA_OBJETO_CUSTO_ENTRADA
    int utilizaWorkflow = 0;
    int obrigaOrdemCompraAtual = 0;     // the editor's obriga_ordem_compra before the category
    ParametrosCategoria parametros;
    EspecieSerieModelo modelo;
    // The next own number of a kind ("NE", "DS", "NEP"): the numbering function.
    std::function<QVariant(const QString& tipoNota)> numeroNFe;
    // One more than the highest number of the company's returns of that species and series.
    std::function<double(const QString& especie, const QString& serie)> proximoNumeroDevolucao;
};

struct EfeitosCategoria {
    // editor flags
    int nfeProdutorRural = 0;
    int utilizaRegistroC100 = 0;
    int obrigatorioTituloPagar = 0;
    int realizaApontamentoRetornoNotaRemessa = 0;
    int utilizaQuantidadeCaixa = 0;
    int nfFrete = 0;
    int solicitarBoletimOcorrenciaCategoria = 0;   // FsolicitarBoletimOcorrencia
    bool validaComissao = false;
    bool validaComissaoCompra = false;
    bool validaFechamentoFreteCompra = false;
    int creditoIcmsAtivoPermanente = 0;
    int estoque = 0;
    int informarQtdeAuxMovEstoque = 0;
    int solicitaBoletimOcorrencia = 0;
    int exigeOrdemAbastecimento = 0;
    std::optional<int> contratoDespesa;
    std::optional<int> obrigaOrdemCompra;
    bool nfImportacaoCat108 = false;
    std::optional<QString> codigoModeloAntigo;     // v_codigo_modelo_documento_old of a new row
    int modoParte = 0;                             // 1 client mode, 0 supplier mode
    bool abreListaEstados = false;                 // the state list of UF_DESTINO reopened (else closed)
    bool abreModalidadesFrete = false;
    bool mascaraPlaca = false;                     // "LLL 0A00" on the plate field
    bool destacaFiscoMeiaLargura = false;
    int alturaCabecalho = 220;
    QString tituloFechamento;                      // the closing panel's caption when shown

    // controls, in the order applied (a tab page by its page's objectName)
    std::vector<std::pair<QString, bool>> visivel;
    std::vector<std::pair<QString, bool>> habilitado;
    std::vector<QString> cinza;                    // disabled and grey (the rest of habilitado: white)
    // row fields, in the order written
    std::vector<std::pair<QString, QVariant>> campos;
    // The first of these that can take the focus takes it (empty: the focus stays).
    std::vector<QString> ordemFoco;
};

// Steps 3 and 5 onwards of the category operation for a category that exists, and the steps that
// follow whether it exists or not (obriga_ordem_compra, the panels, the buttons, the model "55").
EfeitosCategoria efeitosCategoria(const CategoriaEntrada& c, const EntradaCategoria& e);

// One more than the highest number that the company's outbound invoices and its inbound invoices
// of origin "D" of the species and series use, 1 when there is none; the invoice
// `excluida` itself is left out.
double proximoNumeroDevolucao(const db::Database& db, double empresa, const QString& especie, const QString& serie,
                              double excluida = 0);
// Whether another invoice (outbound of the species and series, or inbound of origin "D" of them)
// already has the number.
bool numeroDevolucaoUsado(const db::Database& db, double empresa, const QString& especie, const QString& serie, double numero,
                          double excluida);

// usaNovaDevolucaoFinanceira: the configuration's start of the new financial return is set and the
// entry date is on or after it.
bool usaNovaDevolucaoFinanceira(const QVariant& inicioNovaDevolucaoFinanceira, const QVariant& dataEntrada);

} // namespace kavro::inbound
