/*
 * Keeps the radio buttons in an exclusive QButtonGroup whose ids are the item positions, so the
 * index read or set is simply a button id. setItens replaces the buttons and leaves none checked.
 */
#include "printing/GrupoRadio.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace kavro::printing {

GrupoRadio::GrupoRadio(QWidget* parent) : QGroupBox(parent), grupo_(new QButtonGroup(this))
{
    grupo_->setExclusive(true);
    new QGridLayout(this);
}

void GrupoRadio::setItens(const QStringList& itens, int colunas)
{
    // buttons() returns its list by value, so removing from the group does not disturb the loop.
    for (QAbstractButton* b : grupo_->buttons()) {
        grupo_->removeButton(b);
        delete b;
    }
    auto* grade = static_cast<QGridLayout*>(layout());
    // Zero columns would divide by zero below. With 2 columns, item 3 lands in row 1, column 1.
    colunas = qMax(1, colunas);
    for (int i = 0; i < itens.size(); ++i) {
        auto* b = new QRadioButton(itens.at(i), this);
        b->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        grupo_->addButton(b, i);
        grade->addWidget(b, i / colunas, i % colunas);
    }
}

int GrupoRadio::ItemIndex() const
{
    return grupo_->checkedId();
}

void GrupoRadio::setItemIndex(int indice)
{
    if (QAbstractButton* b = grupo_->button(indice)) {
        b->setChecked(true);
        return;
    }
    if (QAbstractButton* marcado = grupo_->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // that one call.
        grupo_->setExclusive(false);
        marcado->setChecked(false);
        grupo_->setExclusive(true);
    }
}

QRadioButton* GrupoRadio::botao(int indice) const
{
    return qobject_cast<QRadioButton*>(grupo_->button(indice));
}

int GrupoRadio::quantidade() const
{
    return int(grupo_->buttons().size());
}

} // namespace kavro::printing
