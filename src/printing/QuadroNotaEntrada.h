#pragma once
// The frame of the inbound-invoice dot-matrix layouts: what every layout reads, how it writes a
// page from its description, and the course of a print on the caller's printer.
//
// The course: the company dispatch (an invoice of a company of the layout's table is printed by
// that plant's layout, and the call returns as that layout returns); read the invoice (header,
// titles, items); set the page; Abrir (and the set-up at once, where the layout shows it there);
// write the page(s); Novapagina; the set-up on the printer's first print (Tag 0); Fechar; mark the
// invoice printed once Fechar has handed the job over.
// Every early stop discards the job, so nothing is sent and nothing marked:
// - no header row (no such invoice, or no company, category or party for it): the warning
//   "Nota Fiscal não encontrada para impressão." and the silent abort;
// - more counted lines than the layout allows: "A nota possui mais itens que o permitido!"
//   (information) and the silent abort;
// - a cancelled set-up: the silent abort, Tag stays 0;
// - a preview closed without printing: the silent abort;
// - a database error: passes on;
// - a guarded company read that fails: "Nota Fiscal não encontrada para impressão." (warning,
//   ".:: Advertência ::."); a dispatching layout then ends with the silent abort (the invoice may
//   be another plant's), one that does not dispatch goes on.
// The marking runs as one unit of work of its own, a savepoint when the caller holds a
// transaction, so it never commits or rolls back the caller's work.
#include "printing/DescricaoLayout.h"

#include <QDateTime>
#include <QStringList>

namespace kavro::db {
class Query;
}

namespace kavro::printing {

// The statements, with the layout's tag after their first keyword.
enum class TipoItens { Todos, Mercadorias, Servicos };
QStringList sqlCabecalho(const DescricaoLayout& layout);
QStringList sqlTitulos(const DescricaoLayout& layout);
QStringList sqlItens(const DescricaoLayout& layout, TipoItens tipo = TipoItens::Todos);
QStringList sqlMarcacao(const QString& tag);
QStringList sqlEmpresa(const QString& tag);

// Reads the invoice on "Data_Base". Dates come as "DD/MM/YYYY" texts, HORA_ENTRADA (client
// variant) as the server's time "HH:MM:SS", titles in due-date and number order.
DadosNotaEntrada leNotaEntrada(const DescricaoLayout& layout, double sequencialNotaEntrada);

// The current row of a query as a record; a date column as "DD/MM/YYYY" (empty for Null).
Registro registroAtual(const db::Query& q);
QString textoData(const QVariant& v);

// The clock HORA_ENTRADA is read from: the database server's (dataServidor) unless set.
void setRelogioServidorImpressao(std::function<QDateTime()> relogio);

void ajustaPagina(const DescricaoLayout& layout, DotMatrixPrinter& impressora);

// Writes the invoice on the open job. False when the item and counted observation lines exceed
// the limit: the items and observations are written, nothing after them.
bool compoeNotaEntrada(const DescricaoLayout& layout, const DadosNotaEntrada& dados, DotMatrixPrinter& impressora);

// The observation joined into one line and cut in pieces of the layout's width (at most its
// number of pieces); empty pieces are left out.
QStringList pecasObservacao(const DescricaoLayout& layout, const QString& observacoes);
// A text cut in pieces of largura characters, at most maximo of them (0: all).
QStringList pecasTexto(const QString& texto, int largura, int maximo);

// A field's text from a record (empty: nothing to write) and its writing at a line.
QString textoDoCampo(const Campo& campo, const Registro& registro);
void escreveCampo(DotMatrixPrinter& impressora, const Campo& campo, int linha, const Registro& registro);
// Fields at their own lines; item columns at the given line.
void escreveCampos(DotMatrixPrinter& impressora, const std::vector<Campo>& campos, const Registro& registro);
void escreveLinha(DotMatrixPrinter& impressora, const std::vector<Campo>& colunas, int linha, const Registro& registro);

// The invoice's company (0 when there is no such invoice).
double leEmpresaNota(const QString& tag, double sequencialNotaEntrada);
// The company dispatch of the layout: true when the invoice was printed by another layout.
bool despachaEmpresa(const DescricaoLayout& layout, QObject* owner, DotMatrixPrinter& impressora,
                     double sequencialNotaEntrada);

// The whole print, as told at the top.
void imprimeNotaEntrada(const DescricaoLayout& layout, QObject* owner, DotMatrixPrinter& impressora,
                        double sequencialNotaEntrada);

// USO_INTERNO := 'I' for the invoice, as one unit of work.
void marcaNotaImpressa(const QString& tag, double sequencialNotaEntrada);

// The texts of the frame's messages.
inline const QString kNotaNaoEncontrada = QStringLiteral("Nota Fiscal não encontrada para impressão.");
inline const QString kMaisItensQuePermitido = QStringLiteral("A nota possui mais itens que o permitido!");

} // namespace kavro::printing
