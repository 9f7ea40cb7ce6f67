/*
 * Runs the export dialog on top of a print form that it owns. FormCreate makes that form and puts
 * it in the global F_Print_Form5, keeping the earlier pointer; FormDestroy or the destructor puts
 * the earlier one back. b_arquivoClick only fills the path field, while B_LocalizaClick reads path
 * and format and hands the work to the print form: Q_Registro for Excel, ppRelatorio for PDF. Both
 * of these start null and are set from outside.
 */
#include "framework/forms/U_RelatorioExportar.h"

#include "framework/forms/C_Print_Form5.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/DialogService.h"
#include "ui_U_RelatorioExportar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace kavro::framework {

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

namespace {

// The format is chosen by comparing the combo's current text with these two, so they must match
// its items letter for letter.
const QString kFormatoExcel = QStringLiteral("Excel");
const QString kFormatoPdf = QStringLiteral("PDF");

} // namespace

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent)
    : TF_Single_Form5(parent), ui_(std::make_unique<Ui::TF_RelatorioExportar>())
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    setBorderIcons(true, true);

    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    addToolBarSeparator(QStringLiteral("ToolButton1"));
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Salvar"), QStringLiteral("Salvar"));
    B_Localiza->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    b_detalhe = addToolButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                              QStringLiteral("Exibir detalhes do item selecionado"));
    b_imprime = addToolButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"));
    b_grafico = addToolButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"));
    b_detalhe->setVisible(false);
    b_imprime->setVisible(false);
    b_grafico->setVisible(false);

    // setupUi creates the combo, the path field and the file button; the members only point to
    // them, so this comes before the connections.
    ui_->setupUi(clientArea());
    cxComboFormaExportar = ui_->cxComboFormaExportar;
    caminho = ui_->caminho;
    b_arquivo = ui_->b_arquivo;

    ui::connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(B_Localiza); });
    ui::connectGuarded(b_arquivo, &QToolButton::clicked, this, [this] { b_arquivoClick(b_arquivo); });
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Cleared only while it still points here, so that another dialog registered since keeps its
    // place.
    if (F_RelatorioExportar == this)
        F_RelatorioExportar = nullptr;
    // Covers a destruction without FormDestroy; after FormDestroy printForm_ is null. It runs in
    // the body because the members, and the print form with them, are freed after it.
    if (printForm_ && F_Print_Form5 == printForm_.get())
        F_Print_Form5 = previousPrintForm_;
}

void TF_RelatorioExportar::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    // Saved before the global is overwritten two lines below, or the earlier form could not be
    // restored.
    previousPrintForm_ = F_Print_Form5;
    printForm_.reset(makeForm<TF_Print_Form5>());
    F_Print_Form5 = printForm_.get();
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender)
{
    TF_Single_Form5::FormDestroy(Sender);
    if (printForm_) {
        // The global is put back before reset() frees the form it points to, and left alone if
        // another form has taken it.
        if (F_Print_Form5 == printForm_.get())
            F_Print_Form5 = previousPrintForm_;
        printForm_.reset();
    }
}

void TF_RelatorioExportar::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Set at each show, so a dialog shown again starts with Excel.
    cxComboFormaExportar->setCurrentText(kFormatoExcel);
}

void TF_RelatorioExportar::b_arquivoClick(QObject* /*Sender*/)
{
    const bool pdf = cxComboFormaExportar->currentText() == kFormatoPdf;
    ui::FileChooserRequest SaveDialog1;
    SaveDialog1.kind = ui::FileChooserKind::Save;
    SaveDialog1.title = QStringLiteral("Exportar");
    SaveDialog1.filter = pdf ? QStringLiteral("PDF (*.pdf)|*.pdf") : QStringLiteral("Excel (*.xlsx)|*.xlsx");
    SaveDialog1.defaultExt = pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx");
    SaveDialog1.fileName = caminho->text();
    const QString escolhido = ui::dialogs().saveFile(SaveDialog1);
    // An empty answer keeps the path already in the field.
    if (!escolhido.isEmpty())
        caminho->setText(escolhido);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* /*Sender*/)
{
    // By default a click does not give a QToolButton the focus; clearing it ends the edit in the
    // focused field before the path is read.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    const QString destino = caminho->text();
    if (destino.isEmpty()) {
        ui::dialogs().information(
            QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
        caminho->setFocus();
        return;
    }
    // printForm_ is made in FormCreate, so the form has to be created before the calls below use
    // it.
    ensureCreated();
    const QString formato = cxComboFormaExportar->currentText();
    if (formato == kFormatoPdf) {
        if (ppRelatorio)
            printForm_->exportar_pdf(*ppRelatorio, caminhoPdf(destino));
    } else if (formato == kFormatoExcel) {
        printForm_->exportar_excel2(Q_Registro, destino);
    }
}

} // namespace kavro::framework
