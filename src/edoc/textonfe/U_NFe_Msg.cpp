/*
 * Shows a list of invoices in a three-column grid, with a hint panel that opens below it. The
 * caller fills the grid through preencher_grid and then runs the dialog. Showing it puts the panel
 * back to closed, and B_DicaClick toggles panel, height and button text together.
 */
#include "edoc/textonfe/U_NFe_Msg.h"

#include "platform/ui/EventGuard.h"
#include "ui_U_NFe_Msg.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>

namespace kavro::edoc {

TF_NFe_Msg::TF_NFe_Msg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TF_NFe_Msg>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("F_NFe_Msg"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    Image1 = ui_->Image1;
    Label1 = ui_->Label1;
    Grid = ui_->Grid;
    B_OK = ui_->B_OK;
    B_Dica = ui_->B_Dica;
    GroupDica = ui_->GroupDica;
    MemoDica = ui_->MemoDica;
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Grid->setColumnWidth(0, 100);
    Grid->setColumnWidth(1, 60);
    Grid->setColumnWidth(2, 326);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    MemoDica->setPlainText(QStringList{
        QStringLiteral("Possivelmente as notas acima não foram geradas por ausência de dados obrigatórios para a Nota Fiscal "),
        QStringLiteral("Eletrônica, por favor, verifique as seguintes situações:"),
        QString(),
        QStringLiteral("- No cadastro de Empresa/Cliente/Fornecedor, verifique se o campo CEP está relacionado a um CEP "),
        QStringLiteral("cadastrado no sistema;"),
        QString(),
        QStringLiteral("- No cadastro de CEP verifique se o campo Cidade está preenchido;"),
    }.join(u'\n'));
    ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this] { accept(); });
    ui::connectGuarded(B_Dica, &QPushButton::clicked, this, [this] { B_DicaClick(); });
    GroupDica->hide();
    resize(width(), kAlturaFechada);
}

TF_NFe_Msg::~TF_NFe_Msg() = default;

void TF_NFe_Msg::preencher_grid(const TMnota& mtx_nota, short mtx_linha)
{
    Grid->setRowCount(mtx_linha);
    // The first of the four texts in a row is the key and is skipped: row 2, column 1 comes from 2
    // * 4 + 1 + 1 = 10. The grid takes ownership of the items.
    for (int linha = 0; linha < mtx_linha && linha < 200; ++linha)
        for (int coluna = 0; coluna < 3; ++coluna)
            Grid->setItem(linha, coluna, new QTableWidgetItem(mtx_nota.at(size_t(linha * 4 + coluna + 1))));
}

void TF_NFe_Msg::B_DicaClick()
{
    // Asks whether the panel would show with the dialog open, so the answer also holds while the
    // dialog itself is hidden.
    const bool abrir = !GroupDica->isVisibleTo(this);
    GroupDica->setVisible(abrir);
    // A fixed height keeps the user from dragging the dialog to a size that fits neither state.
    setFixedHeight(abrir ? kAlturaAberta : kAlturaFechada);
    B_Dica->setText(abrir ? QStringLiteral("Dica <<") : QStringLiteral("Dica >>"));
}

bool TF_NFe_Msg::dicaAberta() const { return GroupDica->isVisibleTo(this); }

void TF_NFe_Msg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Reset before the centring below, which then works with the closed height and not with that
    // of an earlier opening.
    GroupDica->hide();
    setFixedHeight(kAlturaFechada);
    B_Dica->setText(QStringLiteral("Dica >>"));
    B_Dica->setFocus();
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

} // namespace kavro::edoc
