#pragma once
// The cost distribution of the invoice (upper half of the editor's financial tab): its lists, the
// amount still to distribute, the checks before adding, changing and deleting a row, and the checks
// of a row's post in both chart modes.
#include "core/U_KAVRO_DistribuicaoCusto.h"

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

namespace DistribuicaoCustoSql {
// Q_DistribuicaoCusto (:SEQUENCIAL_NOTA_ENTRADA) with the descriptions of account, cost object and
// chart account (CONTA); Upd_DistribuicaoCusto.
QStringList distribuicaoCusto();
void preparaUpdDistribuicaoCusto(db::UpdateSQL& upd);
// Q_Total_Custo: VALOR_DISTRIBUIDO and A_DISTRIBUIR (an ICMS-transfer invoice of total 0 distributes
// its credited ICMS).
QStringList totalCusto();
// Q_validaAlteracaoDistribuicao (:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPENHO): the invoice's rows of the
// account that the items' distribution also charges.
QStringList validaAlteracaoDistribuicao();
} // namespace DistribuicaoCustoSql

struct TotalCusto {
    double distribuido = 0;
    double aDistribuir = 0;
};
TotalCusto totalCusto(double sequencialNota);

// Q_DistribuicaoCustoAfterInsert: key, invoice, origin "M" and VALOR = what is still to distribute.
void novaLinhaDistribuicao(db::Query& distribuicao, double sequencialNota);

// Adding: an invoice entered before the cost system's start, or nothing left to distribute.
void verificaInclusaoDistribuicao(const QDate& inicioSistemaCusto, const QDate& dataEntrada, const TotalCusto& total);
// Changing the current row (before the dialog opens): a row the items' distribution charges, a row of
// origin "A", the user's right, and the approved or vouched titles of the invoice (every title, origin
// "P" never blocks) under payment approval.
void verificaAlteracaoDistribuicao(db::Query& distribuicao, db::Query& titulos, double sequencialNota);
// The same in two steps, as the editor runs them around its button's state: the row's origin (the
// items' distribution), then the user's rights.
void verificaOrigemDistribuicao(db::Query& distribuicao, double sequencialNota);
void verificaPermissaoAlteracaoDistribuicao(db::Query& titulos);
// Q_DistribuicaoCustoAfterScroll on an invoice that is not closed: b_ExcluiCusto and the menu's
// "Exclui" only for a row that does not come from the items.
bool excluiHabilitadoCusto(const QString& origem);
// Deleting: the user's right and, under payment approval, the invoice's approved or vouched titles.
void verificaExclusaoDistribuicao(db::Query& distribuicao, db::Query& titulos);

// The controls a refused row check focuses in the dialog.
enum class CampoCusto { ObjetoCusto, Conta };

// The account of the row as the distribution dialog looks it up (its Q_ContaContabil: possui_objeto_custo,
// possui_centro_custo, codigo_conta_contabil; 0 without a row).
struct ContaDialogoCusto {
    double possuiObjetoCusto = 0;
    double possuiCentroCusto = 0;
    double codigoContaContabil = 0;
};
ContaDialogoCusto contaDialogoCusto(db::Query& contaContabil);

struct LinhaCusto {
    double sequencialNota = 0;
    double empresa = 0;
    int planoContasUnificado = 0;      // the editor's
    int possuiObjetoCustoCabecalho = 0; // possui_objeto_custo of the header's account look-up
    int planoContasUnificadoDialogo = 0; // the dialog's
    // With the dialog's unified chart: the dialog's look-up of the row's account (which fills or locks
    // the row's cost object) and what it found.
    std::function<ContaDialogoCusto(double codigoEmpenho)> contaDialogo;
};
// Q_DistribuicaoCustoBeforePost: each refusal shows its message, focuses the dialog's control and
// ends with a silent abort; CODIGO_CONTA_CONTABIL takes the key of the row's CONTA.
void verificaLinhaDistribuicao(db::Query& linha, const LinhaCusto& contexto, const std::function<void(CampoCusto)>& foca);

// The group box's height: half the tab's; with rows, the grid's header, panels and group row and
// up to ten data rows, less 2; never below 115.
int alturaGrupoCusto(int alturaAba, int linhas, int alturaCabecalho, int alturaPaineis, int alturaGrupo, int alturaLinha);

// The user's employee flags (KAVRO_RH.FUNCIONARIO by USERNAME = USER); Null without a row.
using core::permissaoFuncionario;

} // namespace kavro::inbound
