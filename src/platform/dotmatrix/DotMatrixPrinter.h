#pragma once
// DotMatrixPrinter: the dot-matrix page model that a host owns and hands to the print layouts.
//
//   printer.TamanhoQteColunas = 150; printer.TamanhoQteLinhas = 96;
//   printer.TamanhoQteLPP = Oito; printer.FonteTamanhoPadrao = S20cpp;
//   printer.Abrir();
//   printer.Imp(11, 5, "00000042 - FRIGORIFICO");
//   printer.ImpF(3, 120, "000123", expandido);
//   printer.Novapagina();
//   if (printer.Tag == 0) { printer.Setup(); printer.Tag = 1; }
//   printer.Fechar();
//
// Rules of the page model:
// - A job is composed whole in memory: Abrir opens it with the page properties in force (later
//   changes count from the next Abrir), Fechar renders it and hands it over, Abortar discards it.
//   A printer destroyed with a job open discards it; Abrir with a job open discards that one first.
// - Lines and columns count from 1, columns in cells of the default pitch. Imp, ImpF and
//   Novapagina without an open job, and a line or column below 1, are errors.
// - A text is written one character a cell from its column. A later text over written cells
//   replaces them with its non-blank characters and leaves the cells under its blanks as they
//   were, as an overprint on paper does.
// - A column beyond TamanhoQteColunas, or a text running past the last column, is written where it
//   falls: the line is longer than the page is wide. A line below TamanhoQteLinhas is written where
//   it falls too, below the page's last line (on continuous paper it runs onto the next form; the
//   form feed then moves to the top of the form after it). Nothing written is ever dropped.
// - A line break inside a text (CR, LF or CR LF) prints as one blank, and every other control
//   character as a blank: the text stays on its line and no byte of the data reaches the printer
//   as a command.
// - A text in a style of another width (expandido, comp12 ...) starts at its column; its
//   characters take the printer's width of that style (the cells of the page stay those of the
//   default pitch, one a character).
// - A page left empty at the end of the job (Novapagina right before Fechar) is not printed, so it
//   feeds no blank form; a job with nothing written sends nothing.
// - Setup shows the set-up dialog (queue, device or file) and answers false when it is cancelled.
//   The set-up also asks whether jobs are previewed. With OpcoesPreview.Preview set, or the preview
//   chosen in the set-up, Fechar first shows the preview; only its print button hands the job over. Fechar answers whether the job was handed over. Both dialogs go through the dialog
//   service; the preview shown is that of the installed preview handler.
#include "platform/dotmatrix/DotMatrixJob.h"
#include "platform/dotmatrix/DotMatrixOutput.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace kavro::report {
struct Document;
}

namespace kavro::dotmatrix {

class DotMatrixPrinter : public QObject {
    Q_OBJECT

public:
    explicit DotMatrixPrinter(QObject* parent = nullptr);
    ~DotMatrixPrinter() override;

    // Page properties (read at Abrir).
    int TamanhoQteColunas = 80;
    int TamanhoQteLinhas = 66;
    TLinha TamanhoQteLPP = Seis;
    TSize FonteTamanhoPadrao = S10cpp;
    bool UsaGerenciadorImpr = true;
    struct {
        bool Preview = false;
    } OpcoesPreview;
    // Free for the caller; the layouts keep 0 here until they have shown the set-up once.
    int Tag = 0;

    bool Abrir();
    void Imp(int linha, int coluna, const QString& texto);
    void ImpF(int linha, int coluna, const QString& texto, TFonte fonte);
    void Novapagina();
    bool Setup();
    bool Fechar();
    void Abortar();

    // The preview chosen in the set-up (OpcoesPreview.Preview previews whatever is chosen).
    bool previewChosen() const { return previewChosen_; }

    bool jobOpen() const { return job_ != nullptr; }
    // The open job as composed so far (nullptr when none).
    const DotMatrixJob* job() const { return job_.get(); }

    // Where jobs go; from the settings file unless the owner sets one.
    const DotMatrixOutput& output() const;
    void setOutput(const DotMatrixOutput& output);
    // Jobs go to this function instead of the output (tests, benchmarks); empty restores the output.
    void setHandOver(std::function<void(const DotMatrixJob&)> handOver) { handOver_ = std::move(handOver); }

private:
    void checkPosition(int linha, int coluna) const;
    void handOver(const DotMatrixJob& job);
    OutputChannel& channel() const;

    std::unique_ptr<DotMatrixJob> job_;
    mutable std::unique_ptr<OutputChannel> channel_;
    std::function<void(const DotMatrixJob&)> handOver_;
    bool previewChosen_ = false;
};

// The preview of a job: shows the document modally and answers true when the user asks for it to be
// printed. The page model's own viewer unless another is installed (the plug-in installs the
// library's report preview at load).
using PreviewHandler = std::function<bool(const report::Document& document)>;
void setPreviewHandler(PreviewHandler handler);   // empty: the page model's own viewer
bool showPreview(const report::Document& document);

} // namespace kavro::dotmatrix
