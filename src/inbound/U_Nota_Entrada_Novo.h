#pragma once
// TF_Nota_Entrada_Novo: the inbound-invoice workspace that the host opens.
#include <QDialog>

namespace kavro::inbound {

class TF_Nota_Entrada_Novo : public QDialog {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Novo() override;
};

// The workspace's global reference: set before the form's creation handlers run, so everything
// they call may read it.
extern TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo;

} // namespace kavro::inbound
