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
// category or party is missing), the payable titles and the items, in print order.
struct DadosNotaEntrada {
    std::optional<Registro> cabecalho;
    std::vector<Registro> titulos;
    std::vector<Registro> itens;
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

struct DescricaoLayout {
    QString nome;                   // the layout procedure's name
    QString tag;                    // after the first keyword of its statements
    bool tagNosTitulos = false;     // the titles query carries the tag too
    VarianteCabecalho variante = VarianteCabecalho::Fornecedor;

    int colunas = 80, linhas = 66;
    dotmatrix::TLinha lpp = dotmatrix::Seis;
    dotmatrix::TSize fonte = dotmatrix::S10cpp;
    std::optional<bool> gerenciador;    // empty: as the printer has it
    bool preview = false;

    int limite = 0;                 // counted lines allowed (greater refuses)
    bool contaObservacoes = true;   // observation pieces count with the items

    std::vector<Campo> cabecalho;   // header fields, before the titles
    std::vector<PosicaoTitulo> gradeTitulos;   // the titles placed one a position; the rest not printed
    // Titles that a grid cannot place (written after the header); used when gradeTitulos is empty.
    std::function<void(const std::vector<Registro>& titulos, DotMatrixPrinter& impressora)> titulos;

    int primeiraLinhaItem = 1;
    std::vector<Campo> colunasItem;

    int larguraObservacao = 0;      // observations joined into one line, cut in pieces of this width
    int pecasObservacao = 3;
    int colunaObservacao = 1;

    std::vector<Campo> totais;      // tax and totals boxes, carrier block, stub: after the limit

    int primeiraLinhaRodape = 0;    // the items again at the foot (0: none)
    std::vector<Campo> colunasRodape;
};

} // namespace kavro::printing
