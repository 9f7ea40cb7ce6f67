/*
 * Hands a caller's SELECT to the shared search dialog base, which wraps it, shows the dialog and
 * returns the chosen value. Both Open forms end in openWrapped with an empty order field; they
 * differ only in whether a parameter binder is passed.
 */
#include "framework/search/C_PesquisaGlobal2.h"

#include "ui_C_PesquisaGlobal2.h"

namespace kavro::framework {

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : SearchDialogBase(parent), ui_(std::make_unique<Ui::TF_PesquisaGlobal2>())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    ui_->setupUi(clientArea());
    B_Pesquisa = ui_->B_Pesquisa;
    attachWidgets(B_Pesquisa);
    resize(620, 420);
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    return openWrapped(SQL, ResultField, DefaultField, DefaultOperator, Style, QString());
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const ParameterBinder& bind)
{
    return openWrapped(SQL, ResultField, DefaultField, DefaultOperator, Style, QString(), bind);
}

void TF_PesquisaGlobal2::FormShow(QObject* Sender)
{
    SearchDialogBase::FormShow(Sender);
    // isVisibleTo asks whether the field would show once the form does, so the test does not
    // depend on the form being on screen already.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}

} // namespace kavro::framework
