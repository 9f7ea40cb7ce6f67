/*
 * Ties a field's search to its button and to F3, and converts typed letters to the chosen case.
 */
#include "banking/register/ControlesCadastro.h"

#include "platform/ui/EventGuard.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

namespace kavro::banking::cadastro {

void ligaPesquisa(QWidget* campo, QAbstractButton* botao, std::function<void()> pesquisa)
{
    auto* f3 = new QAction(campo);
    f3->setObjectName(campo->objectName() + QStringLiteral("_F3"));
    f3->setShortcut(QKeySequence(Qt::Key_F3));
    // Limits F3 to the moment campo itself has the focus, so several fields of a form can each
    // have their own F3 search.
    f3->setShortcutContext(Qt::WidgetShortcut);
    campo->addAction(f3);
    ui::connectGuarded(f3, &QAction::triggered, campo, [pesquisa] { pesquisa(); });
    if (botao)
        ui::connectGuarded(botao, &QAbstractButton::clicked, campo, [pesquisa] { pesquisa(); });
}

void aplicaCaixa(QChar& key, Caixa caixa)
{
    if (!key.isLetter())
        return;
    key = caixa == Caixa::Maiusculas ? key.toUpper() : key.toLower();
}

} // namespace kavro::banking::cadastro
