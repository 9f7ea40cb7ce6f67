/*
 * Sorts an edit form's query by a clicked column title, with ligaCliqueTitulo routing the model's
 * clicks to CliqueTitulo.
 */
#include "framework/forms/C_DetailGrid5.h"

#include "framework/forms/TitleSort.h"

namespace kavro::framework {

void TF_DetailGrid5::CliqueTitulo(db::Field& Column) { ordenaSegundaGeracao(Column, RegraMarcaWhere::PrimeiraOrdenacao); }

void TF_DetailGrid5::ligaCliqueTitulo(db::DatasetModel* model)
{
    ligaCliqueTituloGrade(this, model, [this](db::Field& f) { CliqueTitulo(f); });
}

} // namespace kavro::framework
