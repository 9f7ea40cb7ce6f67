/*
 * Builds the workspace dialog with one label and publishes it in the global F_Nota_Entrada_Novo
 * for as long as it exists.
 */
#include "inbound/U_Nota_Entrada_Novo.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kavro::inbound {

TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo = nullptr;

TF_Nota_Entrada_Novo::TF_Nota_Entrada_Novo(QWidget* parent) : QDialog(parent)
{
    F_Nota_Entrada_Novo = this;
    setObjectName("F_Nota_Entrada_Novo");
    setWindowTitle("Notas Entrada");
    resize(1000, 640);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("Notas Entrada", this);
    label->setObjectName("tsNotasEntrada");
    layout->addWidget(label);
}

TF_Nota_Entrada_Novo::~TF_Nota_Entrada_Novo()
{
    // Another dialog may have taken the global since; its pointer must outlive this one.
    if (F_Nota_Entrada_Novo == this)
        F_Nota_Entrada_Novo = nullptr;
}

} // namespace kavro::inbound
