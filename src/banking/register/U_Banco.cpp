/*
 * Shows the banks in a read-only grid and hands every change to a detail form that works on the
 * same query. The constructor wires query, model and grid, and FormCreate then builds the detail
 * form, which the button handlers use without a check, so it has to run before them. Defaults and
 * the pre-post rule hang on the query's events and so apply to edits made in the detail form.
 */
#include "banking/register/U_Banco.h"

#include "banking/register/RegrasBanco.h"
#include "banking/register/U_Banco_Detalhe.h"
#include "banking/register/UpdateCadastro.h"
#include "framework/widgets/DBGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/db/DatasetModel.h"

#include "ui_U_Banco.h"

#include <QHeaderView>
#include <QToolButton>

namespace kavro::banking::cadastro {

TF_Banco* F_Banco = nullptr;

TF_Banco::TF_Banco(QWidget* parent) : framework::TF_EntryGrid2(parent), ui_(std::make_unique<Ui::TF_Banco>())
{
    F_Banco = this;
    setObjectName(QStringLiteral("F_Banco"));
    setWindowTitle(QStringLiteral("Banco"));
    ui_->setupUi(clientArea());
    DBGrid1 = ui_->DBGrid1;
    resize(560, 420);

    Upd_Banco.setObjectName(QStringLiteral("Upd_Banco"));
    preparaLista(Q_Banco, QStringLiteral("Q_Banco"), sqlBancos(), Upd_Banco, &preencheUpdateBanco);
    Q_Banco.keyFields = QStringList{QStringLiteral("CODIGO_BANCO")};
    Q_Banco.afterInsert = [](db::Query& q) { valoresNovoBanco(q); };
    Q_Banco.beforePost = [](db::Query& q) { regraAntesGravarBanco(q); };
    DS_Banco.setObjectName(QStringLiteral("DS_Banco"));

    modelo_ = new db::DatasetModel(&DS_Banco, this);
    modelo_->setColumns({{QStringLiteral("CODIGO_BANCO"), QStringLiteral("Código"), 60},
                         {QStringLiteral("NOME"), QStringLiteral("Nome"), 260},
                         {QStringLiteral("HOME_PAGE"), QStringLiteral("Home Page"), 200}});
    modelo_->setReadOnly(true);
    DBGrid1->setModel(modelo_);
    // Has to follow setModel, because a Qt view gets a new selection model each time its model is
    // set.
    modelo_->setSelectionModel(DBGrid1->selectionModel());
    modelo_->connectHeader(DBGrid1->horizontalHeader());
    ligaCliqueTitulo(modelo_);
    ui::connectGuarded(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });

    Grid = DBGrid1;
    B_Print->setEnabled(true);
}

TF_Banco::~TF_Banco()
{
    // Released before the members are destroyed, since the detail form was given DS_Banco. After
    // FormDestroy this reset does nothing.
    detalhe_.reset();
    // A newer browse may have taken over the global, and its pointer must survive this one's end.
    if (F_Banco == this)
        F_Banco = nullptr;
}

void TF_Banco::FormCreate(QObject* Sender)
{
    framework::TF_EntryGrid2::FormCreate(Sender);
    MainTable = &Q_Banco;
    detalhe_.reset(framework::makeForm<TF_Banco_Detalhe>(&DS_Banco, this));
}

void TF_Banco::FormDestroy(QObject* Sender)
{
    detalhe_.reset();
    framework::TF_EntryGrid2::FormDestroy(Sender);
}

void TF_Banco::B_NovoClick(QObject* /*Sender*/) { detalhe_->NovoRegistro(Q_Banco); }

void TF_Banco::B_AlteraClick(QObject* /*Sender*/) { detalhe_->AlteraRegistro(Q_Banco); }

void TF_Banco::B_ExcluiClick(QObject* /*Sender*/) { detalhe_->ExcluiRegistro(Q_Banco); }

void TF_Banco::DBGrid1DblClick(QObject* /*Sender*/)
{
    // Going through the button makes a double click obey the same enabled state as Altera.
    if (B_Altera->isEnabled())
        B_Altera->click();
}

void cadastrarBancos(QWidget* parent)
{
    auto browse = framework::makeOwnedForm<TF_Banco>(parent);
    browse->ShowModal();
}

} // namespace kavro::banking::cadastro
