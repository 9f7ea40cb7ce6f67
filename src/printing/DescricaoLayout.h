#pragma once
// What one inbound-invoice dot-matrix layout is, as data: its page, tag, header variant, limit and
// position tables; and the records the frame reads for it, so that tests, sweeps and benchmarks
// can feed a layout records of their own.
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "printing/FormatosCampo.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace kavro::printing {

using dotmatrix::DotMatrixPrinter;

// A layout procedure: owner of what it creates, the caller's printer, the invoice key.
using TImpressaoNotaEntradaProc = void (*)(QObject* AOwner, DotMatrixPrinter& RDprint, double SequencialNotaEntrada);

// One row read by the frame: columns by name (any case).
class Registro {
public:
    QVariant valor(const QString& coluna) const { return valores_.value(coluna.toUpper()); }
    void define(const QString& coluna, const QVariant& valor) { valores_.insert(coluna.toUpper(), valor); }
    bool contem(const QString& coluna) const { return valores_.contains(coluna.toUpper()); }

private:
    QHash<QString, QVariant> valores_;
};

// What the frame reads for one invoice: the header record (none when the invoice or its company,
// category or party is missing), the payable titles and the items, in print order; the layouts of
// goods and services read the goods as items and the services apart.
struct DadosNotaEntrada {
    std::optional<Registro> cabecalho;
    std::vector<Registro> titulos;
    std::vector<Registro> itens;
    std::vector<Registro> servicos;
};

// A value written at a cell: a column of the record (or a fixed text) in a format.
struct Campo {
    QString nome;                   // the record's column; empty: the fixed text
    int linha = 0;                  // 0 in item tables: the item's line
    int coluna = 0;                 // column of the page
    Formato formato = Formato::Texto;
    int largura = 0;                // n of Tn
    dotmatrix::TFonte estilo;
    bool acimaDeZero = false;       // written only when the value is greater than 0
    QString fixo;
    QString mascara;                // of Formato::Mascara
    bool semAcentos = false;        // the text through removeAcentos
};

// Helpers that read like the layouts' tables.
Campo campo(const QString& nome, int linha, int coluna, Formato formato = Formato::Texto, int largura = 0,
            dotmatrix::TFonte estilo = {});
Campo fixo(const QString& texto, int linha, int coluna);
Campo colunaItem(const QString& nome, int coluna, Formato formato = Formato::Texto, int largura = 0,
                 bool acimaDeZero = false);

enum class VarianteCabecalho { Cliente, Fornecedor };

// One title of a grid: the line and the columns of its number, due date and value.
struct PosicaoTitulo {
    int linha, numero, vencimento, valor;
};

// The company dispatch: an invoice of the company is printed by the other plant's layout.
struct Despacho {
    int empresa;
    TImpressaoNotaEntradaProc destino;
};

// One of the fixed observation lines: characters [inicio, inicio + tamanho) of the observation
// (1-based), trimmed at both ends when apara is set.
struct LinhaObservacao {
    int linha, coluna, inicio, tamanho;
    bool apara = false;
};

// Which items query the layout reads.
struct ColunasConsultaItens {
    bool classificacao = false;     // adds the fiscal classification's CODIGO_CLASSIFICACAO
    bool valorUnitarioDoItem = false;   // VALOR_UNITARIO is the item's VALOR_UNITARIO column
    bool quantidadeItens = false;   // adds QTD_ITENS, the invoice's number of items, on every row
    bool produtosEServicos = false; // goods (materials of type P or M) and services (type S) apart
};

struct DescricaoLayout;

// Writes the invoice on the open job; false when it has more counted lines than the layout allows.
using Composicao = std::function<bool(const DescricaoLayout&, const DadosNotaEntrada&, DotMatrixPrinter&)>;

struct DescricaoLayout {
    QString nome;                   // the layout procedure's name
    QString tag;                    // after the first keyword of its statements
    bool tagNosTitulos = false;     // the titles query carries the tag too
    VarianteCabecalho variante = VarianteCabecalho::Fornecedor;
    ColunasConsultaItens consultaItens;
    bool leTitulos = true;          // the layout prints payable titles

    // The company read before anything else: each company of the table is handed to its layout.
    std::vector<Despacho> despacho;
    // A failing read shows "Nota Fiscal não encontrada para impressão."; a layout that dispatches
    // then stops, one that does not goes on. Unguarded, the error passes on.
    bool leituraEmpresaProtegida = false;
    QString tagEmpresa;             // after SELECT in the company read

    // Reads the invoice in place of the frame's header, titles and items queries (the owner is
    // the caller's, for its invoice context).
    std::function<DadosNotaEntrada(const DescricaoLayout&, QObject* owner, double sequencialNotaEntrada)> leitura;
    // Reads what the layout adds to the header record (after the header, titles and items).
    std::function<void(DadosNotaEntrada&)> complementaLeitura;

    int colunas = 80, linhas = 66;
    dotmatrix::TLinha lpp = dotmatrix::Seis;
    dotmatrix::TSize fonte = dotmatrix::S10cpp;
    std::optional<bool> gerenciador;    // empty: as the printer has it
    bool preview = false;
    bool setupAoAbrir = false;      // the set-up right after Abrir, at every print
    bool setupUmaVez = true;        // the set-up before the first Fechar of a printer (Tag 0)

    int limite = 0;                 // counted lines allowed (greater refuses)
    bool contaObservacoes = true;   // observation pieces count with the items

    std::vector<Campo> cabecalho;   // header fields, before the titles
    std::vector<PosicaoTitulo> gradeTitulos;   // the titles placed one a position; the rest not printed
    // Titles that a grid cannot place (written after the header); used when gradeTitulos is empty.
    std::function<void(const std::vector<Registro>& titulos, DotMatrixPrinter& impressora)> titulos;
    // What the tables cannot say, written after the header and the titles.
    std::function<void(const DadosNotaEntrada& dados, DotMatrixPrinter& impressora)> aposCabecalho;

    int primeiraLinhaItem = 1;
    std::vector<Campo> colunasItem;

    int larguraObservacao = 0;      // observations joined into one line, cut in pieces of this width
    int pecasObservacao = 3;        // at most; 0: as many as the text needs
    int colunaObservacao = 1;
    int linhasAntesObservacao = 0;  // blank lines between the last item and the first piece

    // Observation lines at fixed places, written after the limit (they do not count); from the
    // observation joined into one line, or as stored.
    std::vector<LinhaObservacao> observacoesFixas;
    bool observacaoComoGravada = false;

    std::vector<Campo> totais;      // tax and totals boxes, carrier block, stub: after the limit
    // What the tables cannot say, written after the totals.
    std::function<void(const DadosNotaEntrada& dados, DotMatrixPrinter& impressora)> aposTotais;

    int primeiraLinhaRodape = 0;    // the items again at the foot (0: none)
    std::vector<Campo> colunasRodape;

    // Continuation pages: the items run over as many pages as they need (see PaginasContinuadas.h).
    int linhaBase = 0;              // the item area starts below it
    int linhasPorPagina = 0;        // rows of the item area of a page
    int colunaTransporte = 10;      // the carry and brought-forward lines
    std::vector<Campo> asteriscos;  // the boxes of a continued page
    std::vector<Campo> colunasServico;   // the service rows of the goods-and-services form

    // The composition of the page(s); empty: the single page of compoeNotaEntrada.
    Composicao compoe;
};

} // namespace kavro::printing
