/*
 * Runs an editing session over a stored definition. The constructor loads its text into the
 * editor, key moves change only the editor's copy, and salva carries that copy back to the
 * definition. podeFechar relies on the editor's modified state, which salva resets.
 */
#include "printing/SessaoDesigner.h"

#include "platform/report/NamedSources.h"
#include "platform/ui/DialogService.h"

namespace kavro::printing {

const QString kSalvarAlteracoes = QStringLiteral("Deseja salvar as alterações?");

SessaoDesigner::SessaoDesigner(DefinicaoArmazenada& definicao, const report::NamedSources& dados)
    : definicao_(definicao), dados_(dados), editor_(&dados)
{
    // a new invoice layout reads the items, each with its invoice's fields; another the first source
    const QStringList nomes = dados.names();
    const QString itens = QStringLiteral("RBpp_ItemNota");
    // The empty-list test comes before first(), which must not be called on an empty list.
    editor_.load(definicao.conteudo.toUtf8(), dados.find(itens) ? itens : nomes.isEmpty() ? QString() : nomes.first());
}

bool SessaoDesigner::teclaMove(int key, Qt::KeyboardModifiers modificadores)
{
    // Only a path inside an elements list can be moved; false tells the caller the key was not
    // used.
    if (selecao.isEmpty() || !selecao.contains(QLatin1String("/elements/")))
        return false;
    const double passo = modificadores.testFlag(Qt::ShiftModifier) ? 1.0 : 0.1;
    switch (key) {
    case Qt::Key_Left:
        editor_.move(selecao, -passo, 0);
        return true;
    case Qt::Key_Right:
        editor_.move(selecao, passo, 0);
        return true;
    // Vertical positions grow downwards, so Up subtracts the step.
    case Qt::Key_Up:
        editor_.move(selecao, 0, -passo);
        return true;
    case Qt::Key_Down:
        editor_.move(selecao, 0, passo);
        return true;
    default:
        return false;
    }
}

void SessaoDesigner::salva()
{
    // The title is filled before the text is taken, so the saved text already carries it.
    if (editor_.document()["title"].get<std::string>().empty() && !definicao_.nome.isEmpty())
        editor_.set(QString(), "title", definicao_.nome.toStdString());
    const QString texto = QString::fromUtf8(editor_.text());
    // Storing comes first: if grava throws, conteudo keeps the old text and the editor stays
    // modified. Without a grava the text is kept only in the definition.
    if (definicao_.grava)
        definicao_.grava(texto);
    definicao_.conteudo = texto;
    editor_.markSaved();
}

bool SessaoDesigner::podeFechar()
{
    if (!editor_.modified())
        return true;
    switch (ui::dialogs().confirm(kSalvarAlteracoes, {ui::Button::Yes, ui::Button::No, ui::Button::Cancel})) {
    case ui::Button::Yes:
        salva();
        return true;
    case ui::Button::No:
        // The definition keeps its last saved text.
        return true;
    default:
        return false;
    }
}

} // namespace kavro::printing
