#pragma once
// A radio group: a framed list of exclusive choices laid out in columns, with the index of the
// chosen one (-1 when none is chosen).
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace kavro::printing {

class GrupoRadio : public QGroupBox {
    Q_OBJECT

public:
    explicit GrupoRadio(QWidget* parent = nullptr);

    void setItens(const QStringList& itens, int colunas = 1);
    int ItemIndex() const;
    // -1 clears the choice.
    void setItemIndex(int indice);
    QRadioButton* botao(int indice) const;
    int quantidade() const;

private:
    QButtonGroup* grupo_ = nullptr;
};

} // namespace kavro::printing
