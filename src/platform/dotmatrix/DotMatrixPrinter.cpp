/*
 * Collects the texts of a job in memory and releases them in one go when the job is closed. Abrir
 * must come first, since it creates the job and its first page; Imp, ImpF and Novapagina then add
 * to the last page. Fechar takes the job out of the printer, shows the preview if one is wanted,
 * and passes the job to the hand-over function or else to the output channel.
 */
#include "platform/dotmatrix/DotMatrixPrinter.h"

#include "platform/core/Exceptions.h"
#include "platform/dotmatrix/DotMatrixDialogs.h"
#include "platform/dotmatrix/DotMatrixPdf.h"
#include "platform/report/Document.h"
#include "platform/ui/DialogService.h"

namespace kavro::dotmatrix {

namespace {

// The handler is shared by the whole process and is constructed at the first call, so it can be
// installed at any moment of start-up.
PreviewHandler& previewHandler()
{
    static PreviewHandler handler;
    return handler;
}

// Line breaks and other control characters print as blanks (a CR LF pair as one).
QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The CR of a CR LF pair is skipped and the LF becomes the blank, so "A\r\nB" fills three
        // cells: "A B".
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
        out.append(control ? QChar(u' ') : QChar(c));
    }
    return out;
}

} // namespace

void setPreviewHandler(PreviewHandler handler) { previewHandler() = std::move(handler); }

bool showPreview(const report::Document& document)
{
    if (previewHandler())
        return previewHandler()(document);
    DotMatrixPreviewDialog dialog(document);
    return ui::dialogs().exec(dialog) == QDialog::Accepted;
}

DotMatrixPrinter::DotMatrixPrinter(QObject* parent) : QObject(parent) {}

DotMatrixPrinter::~DotMatrixPrinter() = default;

bool DotMatrixPrinter::Abrir()
{
    auto job = std::make_unique<DotMatrixJob>();
    job->settings.columns = TamanhoQteColunas;
    job->settings.lines = TamanhoQteLinhas;
    job->settings.lpp = TamanhoQteLPP;
    job->settings.pitch = FonteTamanhoPadrao;
    job->settings.spooler = UsaGerenciadorImpr;
    // A job has a page from the start, which is why ImpF can use pages.back() without a test.
    job->pages.emplace_back();
    job_ = std::move(job);
    return true;
}

// Only the lower bounds are checked, because texts beyond the page's size are allowed.
void DotMatrixPrinter::checkPosition(int linha, int coluna) const
{
    if (!job_)
        throw Error(QStringLiteral("Impressora matricial: nenhum trabalho aberto (Abrir)."));
    if (linha < 1 || coluna < 1)
        throw Error(QStringLiteral("Impressora matricial: posição inválida (linha %1, coluna %2).").arg(linha).arg(coluna));
}

void DotMatrixPrinter::Imp(int linha, int coluna, const QString& texto) { ImpF(linha, coluna, texto, {}); }

void DotMatrixPrinter::ImpF(int linha, int coluna, const QString& texto, TFonte fonte)
{
    checkPosition(linha, coluna);
    if (texto.isEmpty())
        return;
    job_->pages.back().spans.push_back(Span{linha, coluna, printable(texto), fonte});
}

void DotMatrixPrinter::Novapagina()
{
    if (!job_)
        throw Error(QStringLiteral("Impressora matricial: nenhum trabalho aberto (Abrir)."));
    job_->pages.emplace_back();
}

bool DotMatrixPrinter::Setup()
{
    DotMatrixSetupDialog dialog(output(), previewChosen_, OpcoesPreview.Preview);
    if (ui::dialogs().exec(dialog) != QDialog::Accepted)
        return false;
    setOutput(dialog.output());
    // While the owner forces the preview, the dialog's answer is ignored and the earlier choice of
    // the user stays.
    if (!OpcoesPreview.Preview)
        previewChosen_ = dialog.preview();
    return true;
}

bool DotMatrixPrinter::Fechar()
{
    if (!job_)
        return false;
    // Moving the job out closes it at once: jobOpen() is false during the preview, and the job is
    // freed on every way out, an exception included.
    const std::unique_ptr<DotMatrixJob> job = std::move(job_);
    auto blank = [](const JobPage& p) {
        for (const Span& s : p.spans)
            if (!s.text.trimmed().isEmpty())
                return false;
        return true;
    };
    // Only the last page is tested, and a page holding nothing but blanks counts as empty. The
    // first page is kept, so the job still has one.
    if (job->pages.size() > 1 && blank(job->pages.back()))
        job->pages.pop_back();
    if (!job->hasText())
        return false;
    if ((OpcoesPreview.Preview || previewChosen_) && !showPreview(toDocument(*job)))
        return false;
    handOver(*job);
    return true;
}

void DotMatrixPrinter::Abortar() { job_.reset(); }

// The settings are read at the first use rather than at construction; an owner that calls
// setOutput before then avoids reading them.
OutputChannel& DotMatrixPrinter::channel() const
{
    if (!channel_)
        channel_ = std::make_unique<OutputChannel>(DotMatrixOutput::fromSettings());
    return *channel_;
}

const DotMatrixOutput& DotMatrixPrinter::output() const { return channel().output(); }

void DotMatrixPrinter::setOutput(const DotMatrixOutput& output)
{
    // the same output keeps its channel (a PDF keeps the jobs it holds)
    if (!channel_ || !(channel_->output() == output))
        channel_ = std::make_unique<OutputChannel>(output);
}

void DotMatrixPrinter::handOver(const DotMatrixJob& job)
{
    if (handOver_)
        handOver_(job);
    else
        channel().send(job);
}

} // namespace kavro::dotmatrix
