/*
 * Prints the receipts of the titles selected in a grid, after asking for a payment date when the
 * receipt layout carries one. The print routine checks the selection, fills the IN-list table with
 * the selected keys, picks the layout from the configuration and passes the receipts to a preview.
 * Company, title number and proposed date all come from the current title.
 */
#include "payables/U_Titulo_Pagar_DataPagamento.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "framework/report/U_Preview.h"
#include "payables/RelatorioRecibo.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace kavro::payables {

TF_Titulo_Pagar_DataPagamento::TF_Titulo_Pagar_DataPagamento(QWidget* parent) : framework::TFilter(parent)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_DataPagamento"));
    setWindowTitle(QStringLiteral("Informe a data"));
    auto* l = new QFormLayout(clientArea());
    data_pagamento = new QLineEdit;
    data_pagamento->setObjectName(QStringLiteral("data_pagamento"));
    data_pagamento->setInputMask(QStringLiteral("99/99/9999;_"));
    l->addRow(QStringLiteral("Data Pagamento"), data_pagamento);
}

// Text that is not a full dd/MM/yyyy date gives an invalid QDate: a half-typed date does, and so
// does 31/02/2024.
QDate TF_Titulo_Pagar_DataPagamento::data() const { return QDate::fromString(data_pagamento->text(), QStringLiteral("dd/MM/yyyy")); }

void TF_Titulo_Pagar_DataPagamento::setData(const QDate& d) { data_pagamento->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); }

void TF_Titulo_Pagar_DataPagamento::B_OKClick(QObject* Sender)
{
    // The date is checked after the base handler has run; Abort leaves before Accepted is set
    // below.
    TFilter::B_OKClick(Sender);
    if (!data().isValid()) {
        ui::dialogs().error(QStringLiteral("Informe uma data válida !"));
        data_pagamento->setFocus();
        throw Abort();
    }
    setModalResult(QDialog::Accepted);
}

void imprimeRecibosTitulos(db::Query& titulos, QAbstractItemView& grade, TF_Titulo_Pagar_DataPagamento& dialogo, QWidget* dono)
{
    if (!titulos.active() || titulos.isEmpty())
        return;
    QItemSelectionModel* selecao = grade.selectionModel();
    // recNo counts from 1 and grid rows from 0, so record 3 is row 2. The current row must itself
    // be selected, because the company, number and date below are read from it.
    const int atual = titulos.recNo() - 1;
    if (!selecao || !selecao->hasSelection() || !selecao->isRowSelected(atual, QModelIndex())) {
        ui::dialogs().information(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"));
        grade.setFocus();
        return;
    }
    // Emptied first, so keys of an earlier print do not join this one.
    core::limpaClausulaIn(0);
    const db::Field& chave = titulos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
    for (const QModelIndex& i : selecao->selectedRows())
        titulos.readRow(i.row(), [&] { core::insereClausulaIn(0, chave.asFloat()); });
    const EmpresaRecibo empresa = leEmpresaRecibo(titulos.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    const LayoutRecibo layout = layoutRecibo(core::valorConfiguracao("IMPRIME_RECIBO_PAGAR").toString());
    QDate data;
    if (reciboDatado(layout)) {
        // Only the current title is asked for its last payment; without one the print ends before
        // the dialog opens.
        const std::optional<QDate> ultimo = ultimoPagamentoTitulo(chave.asFloat());
        if (!ultimo) {
            ui::dialogs().warning(QStringLiteral("Não existe Pagamento nesta data!"));
            return;
        }
        dialogo.setData(*ultimo);
        if (dialogo.ShowModal() != QDialog::Accepted)
            return;
        data = dialogo.data();
    }
    const std::vector<ReciboImpressao> recibos =
        recibosImpressao(layout, empresa, data, titulos.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), workstationToday(),
                         dialogo.v_lista_valor_liquidado == QLatin1String("S"));
    // Declared before the report built over it, so it is destroyed after it.
    const report::MemoryDataSource fonte = fonteRecibos(layout, recibos);
    std::unique_ptr<report::Report> r = relatorioRecibo(layout, fonte, core::logotipoEmpresa());
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>(dono));
    preview->Execute(*r);
}

} // namespace kavro::payables
