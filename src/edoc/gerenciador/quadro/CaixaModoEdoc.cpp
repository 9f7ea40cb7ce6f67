/*
 * Fills the emission-mode box and keeps the user off entries that may not be chosen. The state
 * lives in the box itself: item data marks a disabled entry and a property remembers the index to
 * go back to. Filling comes first, since clearing the box drops the marks; after a choice,
 * aplicaEscolhaModo either records the new index or returns to the remembered one. The FS-DA test
 * and the painter go by row and text instead of the mark.
 */
#include "edoc/gerenciador/quadro/CaixaModoEdoc.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>

namespace kavro::edoc {
namespace {
const char* const kTagModo = "Tag";
const QString kSufixoDesabilitado = QStringLiteral(" (Desabilitado)");
} // namespace

void carregaModos(QComboBox* comboModo, const ListaModosEmissao& lista, QLabel* rotuloContingencia, bool permiteFSDA)
{
    // Clearing and filling move the current index; with the signals blocked no handler takes that
    // for a choice by the user.
    comboModo->blockSignals(true);
    comboModo->clear();
    comboModo->addItems(lista.modos);
    // Qt selects the first entry when items are added to an empty box, so the choice is undone
    // explicitly.
    comboModo->setCurrentIndex(-1);
    comboModo->blockSignals(false);
    if (rotuloContingencia && !lista.rotuloContingencia.isEmpty())
        rotuloContingencia->setText(lista.rotuloContingencia);
    // A negative index means that the list has no FS-DA entry.
    if (lista.indiceFSDA >= 0 && !permiteFSDA)
        desabilitarItemModo(comboModo, lista.indiceFSDA, true, permiteFSDA);
}

void desabilitarItemModo(QComboBox* comboModo, int indice, bool desabilitar, bool permiteFSDA)
{
    if (!comboModo || permiteFSDA || indice < 0 || indice >= comboModo->count() || !desabilitar)
        return;
    // Without this test a second call would append the suffix again.
    if (itemModoDesabilitado(comboModo, indice))
        return;
    // The entry being disabled can no longer be a place to return to. With entry 1 chosen and then
    // disabled the Tag becomes -1, so aplicaEscolhaModo leaves the box with nothing chosen.
    if (comboModo->currentIndex() == indice)
        defineTagModo(comboModo, -1);
    comboModo->setItemData(indice, 1, Qt::UserRole);
    // The suffix goes at the end, so "FS-DA (Desabilitado)" still passes the tests that look for
    // "FS-DA" at the start.
    comboModo->setItemText(indice, comboModo->itemText(indice) + kSufixoDesabilitado);
}

bool itemModoDesabilitado(const QComboBox* comboModo, int indice)
{
    // An entry never marked has no data, which toInt reads as 0, so it counts as enabled.
    return comboModo && indice >= 0 && indice < comboModo->count() && comboModo->itemData(indice, Qt::UserRole).toInt() == 1;
}

int tagModo(const QComboBox* comboModo)
{
    const QVariant v = comboModo->property(kTagModo);
    // A box whose Tag was never set gives 0, which makes the first entry the one to return to.
    return v.isValid() ? v.toInt() : 0;
}

void defineTagModo(QComboBox* comboModo, int indice) { comboModo->setProperty(kTagModo, indice); }

void aplicaEscolhaModo(QComboBox* comboModo)
{
    const int i = comboModo->currentIndex();
    if (itemModoDesabilitado(comboModo, i)) {
        // Going back is not a choice by the user; the blocker keeps the index change from running
        // the box's handlers again.
        const QSignalBlocker bloqueio(comboModo);
        comboModo->setCurrentIndex(tagModo(comboModo));
    } else {
        // An emptied choice, index -1, is not a disabled entry and is recorded like any other.
        defineTagModo(comboModo, i);
    }
}

bool entradaFSDAEscolhida(const QComboBox* comboModo)
{
    return comboModo->currentIndex() == 1 && comboModo->currentText().startsWith(QLatin1String("FS-DA"));
}

std::pair<QColor, QColor> DesenhoModoEdoc::cores(int linha, const QString& texto, bool escolhida)
{
    const bool fsda = linha == 1 && texto.startsWith(QLatin1String("FS-DA"));
    if (fsda)
        return {QColor(Qt::gray), QColor(Qt::white)};
    return {escolhida ? QColor(Qt::white) : QColor(Qt::black), escolhida ? QColor(0, 120, 215) : QColor(Qt::white)};
}

void DesenhoModoEdoc::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString texto = index.data(Qt::DisplayRole).toString();
    const bool escolhida = option.state & QStyle::State_Selected;
    const auto [frente, fundo] = cores(index.row(), texto, escolhida);
    // The view uses the same painter for the entries that follow, so the pen set here must not
    // outlive this one.
    painter->save();
    painter->fillRect(option.rect, fundo);
    painter->setPen(frente);
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, texto);
    painter->restore();
}

} // namespace kavro::edoc
