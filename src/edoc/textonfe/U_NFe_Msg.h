#pragma once
// TF_NFe_Msg: the invoices for which no NF-e file was written, with a hint on the usual causes.
#include "edoc/textonfe/GeracaoNFeEntrada.h"

#include <QDialog>
#include <memory>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace Ui {
class TF_NFe_Msg;
}

namespace kavro::edoc {

class TF_NFe_Msg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kAlturaFechada = 233;
    static constexpr int kAlturaAberta = 370;

    explicit TF_NFe_Msg(QWidget* parent = nullptr);
    ~TF_NFe_Msg() override;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* B_OK = nullptr;
    QPushButton* B_Dica = nullptr;
    QGroupBox* GroupDica = nullptr;
    QPlainTextEdit* MemoDica = nullptr;

    // The first mtx_linha rows of the list (four texts a row; the key is not shown).
    void preencher_grid(const TMnota& mtx_nota, short mtx_linha);
    // Opens or closes the hint panel.
    void B_DicaClick();
    bool dicaAberta() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TF_NFe_Msg> ui_;
};

} // namespace kavro::edoc
