/*
 * Builds a listing report from a grid, then previews it or returns it laid out. Each public
 * function follows the same path: turn away a grid without a model, make the title, let
 * criaListagem pick and fill the report class, and pass the result to visualiza or prepara. The
 * preview works on the report inside the listing, so the listing is held until the preview
 * returns.
 */
#include "framework/report/ImprimeListagem.h"

#include "framework/widgets/DBGrid.h"
#include "framework/widgets/FramedForm.h"
#include "framework/widgets/StringTable.h"
#include "framework/report/U_Listagem.h"
#include "framework/report/U_Listagem5.h"
#include "framework/report/U_Preview.h"

#include <QTableView>
#include <memory>

namespace kavro::framework {
namespace {

std::unique_ptr<QuadroRelatorio> criaListagem(QTableView* grid, const QString& titulo, bool segundaGeracao)
{
    // Null for a view that is not a TDBGrid. That null, or the second generation, leads to
    // TF_Listagem5 below.
    auto* dbGrid = qobject_cast<TDBGrid*>(grid);
    if (dbGrid && !segundaGeracao) {
        auto listagem = std::make_unique<TF_Listagem>();
        listagem->CriaRelatorio(dbGrid);
        listagem->setTitulo(titulo);
        return listagem;
    }
    auto listagem = std::make_unique<TF_Listagem5>();
    // The pointer's type picks the overload of CriaRelatorio: one for a TDBGrid, one for any other
    // table view.
    if (dbGrid)
        listagem->CriaRelatorio(dbGrid);
    else
        listagem->CriaRelatorio(grid);
    listagem->setTitulo(titulo);
    return listagem;
}

QString tituloListagem(const QString& caption)
{
    return QStringLiteral("Listagem ") + caption;
}

QString tituloListagem5(const QString& caption)
{
    return translatedText(u"siLang_F_EntryGrid5", u"IDS_0") + caption;
}

void visualiza(QuadroRelatorio& listagem)
{
    FormPtr<TF_Preview> preview(makeForm<TF_Preview>());
    preview->Execute(listagem.relatorio());
}

} // namespace

void imprimeListagem(QTableView* grid, const QString& caption)
{
    if (!grid || !grid->model())
        return;
    const std::unique_ptr<QuadroRelatorio> listagem = criaListagem(grid, tituloListagem(caption), false);
    visualiza(*listagem);
}

void imprimeListagem5(QTableView* grid, const QString& caption)
{
    if (!grid || !grid->model())
        return;
    const std::unique_ptr<QuadroRelatorio> listagem = criaListagem(grid, tituloListagem5(caption), true);
    visualiza(*listagem);
}

report::Document documentoListagem(QTableView* grid, const QString& caption)
{
    // The caller gets a default Document here, not an exception.
    if (!grid || !grid->model())
        return {};
    // The listing is freed at the end of this statement; the document is returned by value and
    // outlives it.
    return criaListagem(grid, tituloListagem(caption), false)->prepara();
}

report::Document documentoListagem5(QTableView* grid, const QString& caption)
{
    if (!grid || !grid->model())
        return {};
    return criaListagem(grid, tituloListagem5(caption), true)->prepara();
}

} // namespace kavro::framework
