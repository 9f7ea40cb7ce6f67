/*
 * Adds an initial order, a search button tied to the typed text and a shortcut for single hits to
 * the shared search dialog. Both Open forms lead to openWrapped; after a search, afterSearch
 * either confirms the only row or moves to the first one.
 */
#include "framework/search/C_PesquisaGlobal5.h"

#include "framework/widgets/DBGrid.h"
#include "platform/ui/EventGuard.h"

#include "ui_C_PesquisaGlobal5.h"

namespace kavro::framework {

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : SearchDialogBase(parent), ui_(std::make_unique<Ui::TF_PesquisaGlobal5>())
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    ui_->setupUi(clientArea());
    B_Localiza = ui_->B_Localiza;
    attachWidgets(B_Localiza);
    ui::connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    resize(620, 420);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5() = default;

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    return Open(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField, {});
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField, const ParameterBinder& bind)
{
    // textChanged fires only on a change, so the button is brought in line with the text left from
    // the last use.
    Word_SearchChange(Word_Search);
    return openWrapped(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField, bind);
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject* /*Sender*/)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::FormShow(QObject* Sender)
{
    SearchDialogBase::FormShow(Sender);
    // Only a text search starts in the search field, with the old text selected so that typing
    // replaces it; other styles start in the grid.
    if (style() == pgWordSearch) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// With no hits neither branch runs and the dialog stays as it is.
void TF_PesquisaGlobal5::afterSearch()
{
    // a single hit is the answer; with more the user picks from the first row
    if (Query.recordCount() == 1)
        B_OK->click();
    else if (Query.recordCount() > 1)
        Query.first();
}

} // namespace kavro::framework
