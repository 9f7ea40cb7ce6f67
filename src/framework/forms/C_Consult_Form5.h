#pragma once
// TF_Consult_Form5: the second-generation consult screen, a single screen with search, detail and
// print buttons and the second-generation title sort. Only B_Localiza has a handler of its own.
#include "framework/forms/C_Form5.h"

class QToolButton;

namespace kavro::db {
class DatasetModel;
class Field;
} // namespace kavro::db

namespace kavro::framework {

class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QToolButton* B_Localiza = nullptr;
    QToolButton* b_detalhe = nullptr;
    QToolButton* b_imprime = nullptr;
    QToolButton* b_grafico = nullptr;

    // Clears the focused control, so that the field being typed finishes its exit handling; the
    // descendant's own search follows.
    virtual void B_LocalizaClick(QObject* Sender);
    // Sorts the column's query by it (second-generation lines; the WHERE marker goes in at the
    // first sort).
    void CliqueTitulo(db::Field& Column);
    void ligaCliqueTitulo(db::DatasetModel* model);
};

} // namespace kavro::framework
