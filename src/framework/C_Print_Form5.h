#pragma once
// TF_Print_Form5: the base of the second generation's print-parameter dialogs. Besides the click
// guard of TF_Print_Form it offers the report preview, the export dialog, the export of a grid's rows
// to a spreadsheet and of a report to a PDF file.
//
// Spreadsheets are written through the core's grid writer: a header row of captions and one row per
// record, each cell typed by its column's field (a text of digits stays text with its zeros).
#include "framework/C_Global_Form5.h"
#include "framework/C_Print_Form.h"

#include <functional>

class QAbstractItemModel;
class QToolButton;

namespace kavro::db {
class Query;
}
namespace kavro::report {
class Report;
}

namespace kavro::framework {

// The target of a PDF export: ".pdf" is added unless the path already ends in it (any case).
QString caminhoPdf(const QString& caminho);
// The target of a spreadsheet export: ".xlsx" is added unless the path ends in ".xlsx" or ".xls".
QString caminhoPlanilha(const QString& caminho);

class TF_Print_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Exportar = nullptr;   // invisible
    QToolButton* B_Envia = nullptr;      // invisible
    QToolButton* B_Sair = nullptr;
    QPrintDialog* PrintDialog1();
    QPrinter* printer();

    // For descendants; the base does not use them.
    db::Query* MainTable = nullptr;
    report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    // Opens an exported spreadsheet with the desktop's program; false when none could open it.
    std::function<bool(const QString& arquivo)> abreArquivo;

    bool botaoClicado() const { return BotaoClicado; }

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormKeyPress(QObject* Sender, QChar& key) override;
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    virtual void B_ConfiguraClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void ToolButton6Click(QObject* Sender);

    // Shows the report in a TF_Preview (F_Preview while it is open), released also on error.
    void Preview(QObject* Sender, report::Report& Report);
    // The export dialog (F_RelatorioExportar while it is open) over these rows and this report.
    void exportar_relatorio(QAbstractItemModel* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas);
    // The rows to a workbook, after the overwrite question; only the first NumeroTotalColunas columns
    // (0: all). Errors reach the caller.
    void exportar_excel(QAbstractItemModel* Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // The rows to a workbook, then the offer to open it. Errors are shown as a message of its own.
    void exportar_excel2(QAbstractItemModel* Q_Registro, const QString& caminho);
    // The report to a PDF file at `caminho`, after the overwrite question.
    void exportar_pdf(report::Report& ppRelatorio, const QString& caminho);

protected:
    std::function<void(QObject*)> EventoVisualizaFilho;
    std::function<void(QObject*)> EventoImprimeFilho;

private:
    // Opens the spreadsheet, or says that no program could.
    void abrePlanilha(const QString& arquivo);

    bool BotaoClicado = false;
    PrinterSetup printerSetup_;
};

// The hidden print form of the export dialog while it is open.
extern TF_Print_Form5* F_Print_Form5;

} // namespace kavro::framework
