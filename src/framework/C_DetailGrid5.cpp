/*
 * Sorts the query behind a grid when a title is clicked: the model's titleClicked leads to
 * CliqueTitulo, which orders the SQL lines of the dataset that owns the field.
 */
#include "framework/C_DetailGrid5.h"

#include "framework/TitleSort.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

namespace kavro::framework {

void TF_DetailGrid5::CliqueTitulo(db::Field& Column)
{
    db::Query& q = Column.dataSet();
    aplicaOrdenacao(q, ordenaLinhasSegundaGeracao(q.sql(), Column.fieldName(), RegraMarcaWhere::PrimeiraOrdenacao));
}

void TF_DetailGrid5::ligaCliqueTitulo(db::DatasetModel* model)
{
    // A null model is ignored, and so is a click on a column without a field.
    if (!model)
        return;
    ui::connectGuarded(model, &db::DatasetModel::titleClicked, this, [this, model](int column) {
        if (db::Field* f = model->fieldAt(column))
            CliqueTitulo(*f);
    });
}

} // namespace kavro::framework
