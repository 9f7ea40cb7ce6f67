#pragma once
// TF_DetailGrid2: the first-generation edit form, DetailForm with kDetalhe2: Novo and Grava may be
// replaced (calling the base) and Grava runs the focused edit's exit itself.
//
// A descendant builds its controls into clientArea(), binds them to the browse form's data source,
// sets FirstTabField and installs its OnCommit; it may override Novo and Grava (calling the base).
#include "framework/forms/DetailForm.h"

namespace kavro::framework {

class TF_DetailGrid2 : public DetailForm {
    Q_OBJECT

public:
    explicit TF_DetailGrid2(QWidget* parent = nullptr) : DetailForm(kDetalhe2, parent) {}
};

} // namespace kavro::framework
