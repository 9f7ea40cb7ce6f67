/*
 * Runs a modal grid of filter criteria and, on OK, puts the resulting conditions into a query and
 * opens it again. Filtro fills the model's column names, keeps copies of the query's SQL lines and
 * parameter values, then shows the dialog; aplicaCriterios works from those copies once it is
 * accepted. Grid edits go through the delegate to CriteriosModel::setData, which checks them
 * against the same choices that fill the combo boxes. The new statement is opened on QryTeste
 * first, and the list's query is closed only after that succeeds. The rows live in the model, so
 * the caller can load them before Filtro and read them back afterwards.
 */
#include "framework/filter/C_FiltroGlobal2.h"

#include "framework/filter/FilterParameters.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/DialogService.h"

#include "ui_C_FiltroGlobal2.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace kavro::framework {
namespace {

const QString kErroCriterio = QStringLiteral("Erro no Critério de Seleção!");

int widthOf(int column)
{
    // VALOR1 and VALOR2 both fall to the default. setData cuts a text to this width before storing
    // it, so a value of 45 characters keeps its first 40.
    switch (column) {
    case CriteriosModel::CONECTOR: return kTamanhoConector;
    case CriteriosModel::CAMPO: return kTamanhoCampo;
    case CriteriosModel::OPERADOR: return kTamanhoOperador;
    default: return kTamanhoValor;
    }
}

// Combo boxes that accept only their list's items; plain edits of the column's width for values.
class CriterioDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The cast is unchecked: the grid must show a CriteriosModel directly, since a proxy model
        // in between would make index.model() another type.
        const auto* model = static_cast<const CriteriosModel*>(index.model());
        const QStringList items = model->choices(index.column());
        // This relies on the order of the Column enum: CONECTOR, CAMPO and OPERADOR come before
        // the two value columns. A column with a list added after OPERADOR would get a plain edit.
        if (index.column() <= CriteriosModel::OPERADOR) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(false);
            combo->addItems(items);
            return combo;
        }
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(kTamanhoValor);
        return edit;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        // A text that is not in the list gives -1 and leaves the combo with nothing selected;
        // setModelData then writes nothing, so the row keeps its old text until the user picks an
        // item.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(combo->findText(text));
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentText());
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            model->setData(index, edit->text());
        }
    }
};

// Maps a column to the field of the row by reference, so data and setData share one mapping. A
// column outside the enum would land on VALOR2.
QString& cell(TCriterioFiltro& r, int column)
{
    switch (column) {
    case CriteriosModel::CONECTOR: return r.CONECTOR;
    case CriteriosModel::CAMPO: return r.CAMPO;
    case CriteriosModel::OPERADOR: return r.OPERADOR;
    case CriteriosModel::VALOR1: return r.VALOR1;
    default: return r.VALOR2;
    }
}

} // namespace

CriteriosModel::CriteriosModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset makes the grid drop its current cell, which is why Filtro selects one again before the
// dialog is shown.
void CriteriosModel::setRows(const ListaCriterios& rows)
{
    beginResetModel();
    rows_ = rows;
    endResetModel();
}

int CriteriosModel::insertCriterio(int row)
{
    // A row equal to the size is valid and appends; -1 and other positions out of range are turned
    // into an append as well.
    if (row < 0 || row > rows_.size())
        row = int(rows_.size());
    beginInsertRows({}, row, row);
    rows_.insert(row, novoCriterio(campoDefault));
    endInsertRows();
    return row;
}

void CriteriosModel::removeCriterio(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
}

// A table's cells have no children, so a valid parent must answer 0, here and in columnCount.
int CriteriosModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int CriteriosModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant CriteriosModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // cell needs a row it may change, and this method is const, so it works on a copy.
        TCriterioFiltro r = rows_[index.row()];
        return cell(r, index.column());
    }
    return {};
}

bool CriteriosModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Asking flags here keeps a locked value cell from being written by code too: VALOR2 is
    // refused unless the operator is ENTRE.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    QString text = value.toString().left(widthOf(index.column()));
    const QStringList allowed = choices(index.column());
    // The value columns have an empty list and take free text; in the others a text outside the
    // list is refused and the row stays as it was.
    if (!allowed.isEmpty() && !allowed.contains(text))
        return false;
    TCriterioFiltro& r = rows_[index.row()];
    cell(r, index.column()) = text;
    // The operator must already be stored, because the clearing goes by the row's new operator.
    // Going from ENTRE with 1 and 9 to IGUAL keeps 1 and clears 9.
    if (index.column() == OPERADOR)
        ajustaValoresOperador(r);
    // The whole row is announced, since a new operator can empty both values and change which of
    // them may be edited.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

QVariant CriteriosModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CONECTOR: return QString();
    case CAMPO: return QStringLiteral("Campo");
    case OPERADOR: return QStringLiteral("Operador");
    default: return QStringLiteral("Valor");
    }
}

Qt::ItemFlags CriteriosModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TCriterioFiltro& r = rows_[index.row()];
    // The connector stays editable on the first row too, although montaLinhasCriterio ignores it
    // there.
    const bool editable = index.column() == VALOR1 ? valor1Editavel(r)
                          : index.column() == VALOR2 ? valor2Editavel(r)
                                                     : true;
    if (editable)
        f |= Qt::ItemIsEditable;
    return f;
}

// Feeds both the combo boxes and the check in setData, so what the user can pick and what the
// model accepts stay the same.
QStringList CriteriosModel::choices(int column) const
{
    switch (column) {
    case CONECTOR: return conectoresCriterio();
    case CAMPO: return campos;
    case OPERADOR: return operadoresCriterio();
    default: return {};
    }
}

TF_FiltroGlobal2::TF_FiltroGlobal2(QWidget* parent)
    : FilterForm(kFiltroGlobal2, parent), ui_(std::make_unique<Ui::TF_FiltroGlobal2>())
{
    B_OK = botaoOK();
    B_Cancela = botaoCancela();

    // setupUi creates the widgets, so the pointers below can be copied only after it has run.
    ui_->setupUi(clientArea());
    DBCtrlGrid1 = ui_->DBCtrlGrid1;
    DBNavigator1 = ui_->DBNavigator1;
    DBNavigator1Insert = ui_->DBNavigator1Insert;
    DBNavigator1Delete = ui_->DBNavigator1Delete;
    resize(660, 340);

    model_ = new CriteriosModel(this);
    DBCtrlGrid1->setModel(model_);
    // A view does not own its delegate; the grid is given as parent so that the delegate is
    // deleted with it.
    DBCtrlGrid1->setItemDelegate(new CriterioDelegate(DBCtrlGrid1));
    DBCtrlGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBCtrlGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers include a change of the current cell, so moving through the grid is enough to
    // start editing.
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DBCtrlGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Has to follow setModel, because the section must exist, and the call for all sections, which
    // would overwrite it.
    DBCtrlGrid1->horizontalHeader()->setSectionResizeMode(CriteriosModel::CONECTOR, QHeaderView::ResizeToContents);

    ui::connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OK1Click(B_OK); });
    ui::connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_Cancela1Click(B_Cancela); });
    ui::connectGuarded(DBNavigator1Insert, &QToolButton::clicked, this, [this] { insereCriterio(); });
    ui::connectGuarded(DBNavigator1Delete, &QToolButton::clicked, this, [this] { excluiCriterio(); });
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
TF_FiltroGlobal2::~TF_FiltroGlobal2() = default;

void TF_FiltroGlobal2::insereCriterio()
{
    // The new row takes the place of the current one and pushes it down: with row 1 current, the
    // new one becomes row 1 and the old one row 2. Without a current cell it goes to the end.
    const int current = DBCtrlGrid1->currentIndex().isValid() ? DBCtrlGrid1->currentIndex().row() : -1;
    const int row = model_->insertCriterio(current);
    DBCtrlGrid1->setCurrentIndex(model_->index(row, CriteriosModel::CAMPO));
}

void TF_FiltroGlobal2::excluiCriterio()
{
    const QModelIndex current = DBCtrlGrid1->currentIndex();
    if (current.isValid())
        model_->removeCriterio(current.row());
}

void TF_FiltroGlobal2::B_OK1Click(QObject* /*Sender*/)
{
    // the value being typed goes to its row before the dialog ends
    DBCtrlGrid1->setFocus();
    done(QDialog::Accepted);
}

// Filtro returns with OK false and the query untouched, but edits already stored in the model
// remain in criterios().
void TF_FiltroGlobal2::B_Cancela1Click(QObject* /*Sender*/) { done(QDialog::Rejected); }

void TF_FiltroGlobal2::Filtro(db::Query& MTable)
{
    // The same list supplies the names in the combo and, after OK, the types by which the typed
    // values are converted.
    columns_ = Colunas.isEmpty() ? colunasDaConsulta(MTable) : Colunas;
    QStringList names;
    for (const ColunaLista& c : columns_)
        names << c.nome;
    model_->campos = names;
    CampoDefault = names.isEmpty() ? QString() : names.first();
    model_->campoDefault = CampoDefault;

    ParametersValues.clear();
    for (int i = 0; i < MTable.paramCount(); ++i) {
        const db::Param& p = MTable.param(i);
        ParametersValues << ParametroFiltro{p.value(), p.name(), p.effectiveType()};
    }
    workList_ = MTable.sql();
    if (model_->rowCount() > 0)
        DBCtrlGrid1->setCurrentIndex(model_->index(0, CriteriosModel::CAMPO));
    OK = false;

    // The destructor empties the saved parameters on each way out, including cancel and an
    // exception from aplicaCriterios. It runs after aplicaCriterios has ended, so the values are
    // still there for binding.
    struct ClearSaved {
        TF_FiltroGlobal2& d;
        ~ClearSaved() { d.ParametersValues.clear(); }
    } clearSaved{*this};

    if (ShowModal() != QDialog::Accepted)
        return;
    aplicaCriterios(MTable);
}

void TF_FiltroGlobal2::aplicaCriterios(db::Query& MTable)
{
    const PartesSql parts = separaPartesSql(workList_);
    LinhasCriterio criteria;
    // Both handlers leave before either query is touched. A bad date ends in Abort, which passes
    // through Filtro to its caller; another refused criterion returns normally with OK still
    // false.
    try {
        criteria = montaLinhasCriterio(model_->rows(), columns_);
    } catch (const DataInvalida& e) {
        ui::dialogs().error(e.message());
        throw Abort();
    } catch (const CriterioInvalido&) {
        ui::dialogs().error(kErroCriterio);
        return;
    }

    // the list's own parameters, then the criteria's
    auto bind = [&](db::Query& q) {
        bindFilterParameters(q, ParametersValues);
        bindFilterParameters(q, criteria.params);
    };

    // The sort part is left out of the test. Without criteria there is no WHERE line for an AND to
    // continue, so the extra condition brings its own WHERE.
    QStringList test = parts.body + criteria.lines;
    test << (criteria.lines.isEmpty() ? QStringLiteral("WHERE 1 = 0") : QStringLiteral("AND 1 = 0"));
    bool passed = true;
    try {
        QryTeste.close();
        QryTeste.sql() = test;
        bind(QryTeste);
        QryTeste.open();
    } catch (const std::exception&) {
        passed = false;
    }
    QryTeste.close();
    if (!passed) {
        ui::dialogs().error(kErroCriterio);
        return;
    }

    // From here on the list's query changes. The body no longer has the previous filter, so the
    // new lines replace it instead of adding to it, and the old sort part goes back to the end.
    MTable.close();
    MTable.sql() = parts.body + criteria.lines + parts.sortPart;
    bind(MTable);
    MTable.open();
    OK = true;
}

} // namespace kavro::framework
