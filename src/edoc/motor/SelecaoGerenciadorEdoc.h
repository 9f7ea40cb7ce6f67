#pragma once
// The selection of the fiscal-document managers: the marked rows of a grid put under IN-list key 1,
// the query of the selected documents (Q_NFeSelecionada), the checks every action runs on it before
// doing anything, the precondition of sending and resolving NF-e, and the invoicing-date control. A
// failed check shows its warning and ends the operation with the silent abort; the precondition shows
// its warnings and answers false instead.
#include <QString>
#include <QStringList>
#include <QVariantList>

class QAbstractItemModel;

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

// The rows of a grid, in view order, whose "SEL" cell reads 1 (or is checked): their id cells, and how many of them
// have a re-delivery cell reading "Sim" (a column -1: none).
struct LinhasMarcadasGrade {
    QVariantList ids;
    int reentregas = 0;
};
LinhasMarcadasGrade linhasMarcadasGrade(const QAbstractItemModel& grade, int colunaSel, int colunaId, int colunaReentrega = -1);

// Clears keys 1 and 10 of the IN-list table.
void limpaSelecaoEdoc();
// Puts the ids (as numbers) under key 1.
void insereSelecaoEdoc(const QVariantList& ids);

// Q_NFeSelecionada: the NF-e under key 1 with their company, sales parameters, outbound invoice and
// coupon, in creation, series, kind and number order.
QStringList sqlNFeSelecionada();
// Adds the calculated state and mode names (Situacao_nota, Modo).
void preparaNFeSelecionada(db::Query& selecao);

// The tab whose names the invoicing-undo check's messages use.
enum class AbaFaturamentoEdoc { MDFe, CTe, Outra };

// The checks, from the query's current row to its end.
void verificaSelecaoExportaXml(db::Query& selecao);
void verificaSelecaoReenviarEmail(db::Query& selecao, bool pEnviandoAposAutorizacao);
// The NFS-e re-send check, from the current row: the numbers not in A or C refused, or an empty selection.
void verificaSelecaoReenviarEmailNFSe(db::Query& selecao);
void verificaSelecaoAutorizada(db::Query& selecao);
void verificaSelecaoObservacoes(db::Query& selecao);
void verificaSelecaoFaturamento(db::Query& selecao, AbaFaturamentoEdoc aba);

// The precondition of sending ("E") and resolving ("R") the NF-e of key 1; up to three warnings.
// modoNormal: the mode box shows the normal emission; motivo: the contingency reason.
bool verificaSelecaoEnvioResolucao(db::Query& selecao, const QString& operacao, bool modoNormal, const QString& motivo);

// The invoicing date against the invoice's exit date for the company (dates as "dd/MM/yyyy" or
// "yyyy-MM-dd"); an error box and the silent abort when the date is not open or the dates differ.
void validarDataFaturamento(const QString& dataFaturamento, const QString& dataSaida, double codigo_empresa);

} // namespace kavro::edoc
