/*
 * Sets up the layout list on the inherited main query. The constructor gives the query its SQL,
 * update statements and insert and post hooks, and binds the grid to it through a model.
 * FormCreate then builds the edit form on the same data source, and FormShow opens the query. The
 * edit handlers pass that query to the edit form without testing the pointer, so FormCreate must
 * have run before a button is used.
 */
#include "printing/U_LayoutNotaFiscal.h"

#include "framework/widgets/DBGrid.h"
#include "printing/LayoutNotaFiscal.h"
#include "printing/U_LayoutNotaFiscalDetalhe.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/report/PrinterSettings.h"
#include "platform/ui/EventGuard.h"

#include "ui_U_LayoutNotaFiscal.h"

#include <QToolButton>

namespace kavro::printing {

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(QWidget* parent)
    : framework::TF_EntryGrid5(parent), ui_(std::make_unique<Ui::TF_LayoutNotaFiscal>())
{
    setObjectName(QStringLiteral("F_LayoutNotaFiscal"));
    setWindowTitle(QStringLiteral("Layout Nota Fiscal"));
    ui_->setupUi(clientArea());
    DBGrid1 = ui_->DBGrid1;
    resize(480, 420);

    B_Localiza->setVisible(false);
    B_Pesquisa_Principal->setVisible(false);
    B_Print->setVisible(false);

    MainTable->sql() = sqlLayouts();
    MainTable->keyFields = QStringList{QStringLiteral("ID_LAYOUT_NOTA_FISCAL")};
    preencheUpdateLayout(*UPD_MainTable);
    MainTable->afterInsert = [](db::Query& q) { novoLayout(q); };
    MainTable->beforePost = [](db::Query& q) { antesGravarLayout(q); };

    modelo_ = new db::DatasetModel(DS_MainTable, this);
    modelo_->setColumns({{QStringLiteral("ID_LAYOUT_NOTA_FISCAL"), QStringLiteral("Código"), 70},
                         {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 320}});
    modelo_->setReadOnly(true);
    DBGrid1->setModel(modelo_);
    // Must follow setModel: Qt gives the view a new selection model there, and an earlier one
    // would no longer be the grid's.
    modelo_->setSelectionModel(DBGrid1->selectionModel());
    modelo_->connectHeader(DBGrid1->horizontalHeader());
    ligaCliqueTitulo(modelo_);
    ui::connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
    Grid = DBGrid1;
}

TF_LayoutNotaFiscal::~TF_LayoutNotaFiscal()
{
    // The edit form is bound to the inherited DS_MainTable, so it is released before the base
    // class is destroyed.
    detalhe_.reset();
    // Cleared so that nothing done to the query during the base's teardown can still call the
    // hooks.
    MainTable->afterInsert = nullptr;
    MainTable->beforePost = nullptr;
}

void TF_LayoutNotaFiscal::FormCreate(QObject* Sender)
{
    framework::TF_EntryGrid5::FormCreate(Sender);
    detalhe_.reset(framework::makeForm<TF_LayoutNotaFiscalDetalhe>(DS_MainTable, this));
}

void TF_LayoutNotaFiscal::FormShow(QObject* Sender)
{
    framework::TF_EntryGrid5::FormShow(Sender);
    // Closing first makes each showing run the query again instead of keeping the rows of the last
    // one.
    MainTable->close();
    MainTable->open();
}

void TF_LayoutNotaFiscal::FormDestroy(QObject* Sender)
{
    detalhe_.reset();
    framework::TF_EntryGrid5::FormDestroy(Sender);
}

void TF_LayoutNotaFiscal::B_NovoClick(QObject* /*Sender*/) { detalhe_->NovoRegistro(*MainTable); }

void TF_LayoutNotaFiscal::B_AlteraClick(QObject* Sender)
{
    // The base handler comes first; if it throws, the edit form is not reached.
    framework::TF_EntryGrid5::B_AlteraClick(Sender);
    detalhe_->AlteraRegistro(*MainTable);
}

void TF_LayoutNotaFiscal::B_ExcluiClick(QObject* Sender)
{
    framework::TF_EntryGrid5::B_ExcluiClick(Sender);
    detalhe_->ExcluiRegistro(*MainTable, true);
}

void TF_LayoutNotaFiscal::DBGrid1DblClick(QObject* /*Sender*/)
{
    // The double click goes through the button, so it edits only while the button is enabled.
    if (B_Altera->isEnabled())
        B_Altera->click();
}

void TF_LayoutNotaFiscal::SetCustomForm(const QString& FormName, int ax, int ay)
{
    report::setCustomForm(FormName, ax, ay);
}

void TF_LayoutNotaFiscal::SetFormToPrinter(const QString& FormName) { report::setFormToPrinter(FormName); }

} // namespace kavro::printing
