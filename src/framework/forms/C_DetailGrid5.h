#pragma once
// TF_DetailGrid5: the second-generation edit form, DetailForm with kDetalhe5: the buttons run the
// focused edit's exit before the save, the delete question may be answered by the caller, the
// questions follow the active language; and a sort by column titles.
#include "framework/forms/DetailForm.h"

namespace kavro::db {
class DatasetModel;
class Field;
} // namespace kavro::db

namespace kavro::framework {

class TF_DetailGrid5 : public DetailForm {
    Q_OBJECT

public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr) : DetailForm(kDetalhe5, parent) {}

    // Sorts the column's query by it (second-generation lines; the WHERE marker goes in at the
    // first sort).
    void CliqueTitulo(db::Field& Column);
    void ligaCliqueTitulo(db::DatasetModel* model);
};

} // namespace kavro::framework
