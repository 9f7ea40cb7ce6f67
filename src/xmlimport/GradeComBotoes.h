#pragma once
// A read-only grid of a memory table with its add ("Adiciona registro ") and remove ("Exclui
// registro ") buttons beside it, inside a group box of the import form.
#include "platform/db/DatasetModel.h"

#include <vector>

class QBoxLayout;
class QGroupBox;
class QTableView;
class QToolButton;

namespace kavro::xmlimport {

// `destino`: the group's layout to add to; a new vertical layout of the group when null.
QTableView* gradeComBotoes(QGroupBox* grupo, db::Query& tabela, const QString& nome, std::vector<db::DatasetColumn> colunas,
                           QToolButton*& adiciona, QToolButton*& exclui, QBoxLayout* destino = nullptr);

} // namespace kavro::xmlimport
