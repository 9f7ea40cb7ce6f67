#pragma once
// The emission-mode box of the fiscal-document managers (comboModo): filled from a mode list, entries
// marked disabled (data 1, text with " (Desabilitado)"), the index of the last valid choice kept in the
// box's "Tag" property, and the owner drawing that paints the FS-DA entry grey when FS-DA is not
// allowed. Both managers use it; the rules of the lists are edoc/ModoEmissaoEdoc.h.
#include "edoc/motor/ModoEmissaoEdoc.h"

#include <QStyledItemDelegate>

class QComboBox;
class QLabel;

namespace kavro::edoc {

// Clears the box and adds the list's entries; the label of the contingency server gets the list's
// caption when it has one; with FS-DA not allowed the list's FS-DA entry is disabled. No entry is
// chosen (the callers choose the first).
void carregaModos(QComboBox* comboModo, const ListaModosEmissao& lista, QLabel* rotuloContingencia, bool permiteFSDA);

// desabilitarItemModo: nothing without a box, with FS-DA allowed, for an index past the entries or
// when `desabilitar` is false; otherwise an entry not yet marked is marked (Tag -1 when it is the
// chosen one) and gets " (Desabilitado)".
void desabilitarItemModo(QComboBox* comboModo, int indice, bool desabilitar, bool permiteFSDA);
bool itemModoDesabilitado(const QComboBox* comboModo, int indice);

// The box's Tag: the index of the last valid choice.
int tagModo(const QComboBox* comboModo);
void defineTagModo(QComboBox* comboModo, int indice);

// comboModoChange: a disabled entry chosen puts the box back on the Tag's index; another sets the Tag.
void aplicaEscolhaModo(QComboBox* comboModo);

// The FS-DA entry is the chosen one (the second entry, its text beginning with "FS-DA").
bool entradaFSDAEscolhida(const QComboBox* comboModo);

inline const QString kAvisoFSDADesabilitado = QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.");
inline const QString kPerguntaMudarModo = QStringLiteral("Deseja realmente mudar o Modo de Transmissão?");

// comboModoDrawItem: a solid fill; the FS-DA entry in grey (on white when chosen), the others white
// when chosen and black otherwise; the text at the rectangle's top left.
class DesenhoModoEdoc : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The colours of an entry: text and background.
    static std::pair<QColor, QColor> cores(int linha, const QString& texto, bool escolhida);
};

} // namespace kavro::edoc
