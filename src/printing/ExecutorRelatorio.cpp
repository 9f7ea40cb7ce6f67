/*
 * Turns a stored definition and its data sources into a laid-out document, then previews or prints
 * it. Both routes build the document first through monta, which turns a load error into a message,
 * so neither a preview nor a print dialog opens for a model that fails. documentoDefinicao does
 * the building itself and lets its errors pass to callers that want them.
 */
#include "printing/ExecutorRelatorio.h"

#include "framework/widgets/FramedForm.h"
#include "framework/report/U_Preview.h"
#include "platform/core/Exceptions.h"
#include "platform/report/PrinterSettings.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QPrintDialog>
#include <QPrinter>
#include <optional>

namespace kavro::printing {

namespace {

const QString kTituloAdvertencia = QStringLiteral(".:: Advertência ::.");

// An empty result means that the user has already been told, so callers just return. Only kavro
// Error is caught; other exceptions pass on.
std::optional<report::Document> monta(const DefinicaoArmazenada& definicao, const report::NamedSources& dados)
{
    try {
        return documentoDefinicao(definicao, dados);
    } catch (const Error& e) {
        ui::dialogs().error(QStringLiteral("O modelo \"%1\" não pôde ser impresso.\n%2").arg(definicao.nome, e.message()),
                            kTituloAdvertencia);
        return std::nullopt;
    }
}

} // namespace

report::Document documentoDefinicao(const DefinicaoArmazenada& definicao, const report::NamedSources& dados)
{
    // Blank content is refused here, before the loader sees it, with a message of its own.
    if (definicao.conteudo.trimmed().isEmpty())
        throw Error(QStringLiteral("O modelo não tem definição gravada."));
    // The title is filled in before layout(), so that the resulting document is built with it.
    auto relatorio = report::Report::fromDefinition(definicao.conteudo.toUtf8(), &dados);
    if (relatorio->title.isEmpty())
        relatorio->title = definicao.nome;
    return relatorio->layout();
}

void ExecutorRelatorio::Visualiza(const DefinicaoArmazenada& definicao, const report::NamedSources& dados)
{
    std::optional<report::Document> documento = monta(definicao, dados);
    if (!documento)
        return;
    framework::FormPtr<framework::TF_Preview> preview(framework::makeForm<framework::TF_Preview>());
    // The document is moved into the preview and must not be used here afterwards.
    preview->Execute(std::move(*documento));
}

void ExecutorRelatorio::Imprime(const DefinicaoArmazenada& definicao, const report::NamedSources& dados)
{
    std::optional<report::Document> documento = monta(definicao, dados);
    if (!documento)
        return;
    QPrinter impressora(QPrinter::HighResolution);
    // The current printer's settings go in before the dialog is built on the same QPrinter, so the
    // user starts from them and the choices made there are the ones printed with.
    report::CurrentPrinter::applyTo(impressora);
    QPrintDialog dialogo(&impressora);
    // Cancelling ends quietly, without a message.
    if (ui::dialogs().exec(dialogo) != QDialog::Accepted)
        return;
    report::print(*documento, impressora);
}

} // namespace kavro::printing
