#pragma once
// TF_Print_Form5: the base of the second generation's print-parameter dialogs (PrintFormOf with
// GeracaoImpressao5). Besides the click guard it offers the report preview, the export dialog, the
// export of a grid's rows to a spreadsheet and of a report to a PDF file.
//
// Spreadsheets are written through the core's grid writer: a header row of captions and one row per
// record, each cell typed by its column's field (a text of digits stays text with its zeros).
#include "framework/forms/C_Global_Form5.h"
#include "framework/forms/PrintForm.h"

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

struct GeracaoImpressao5 {
    using Plain = TF_Global_Form5;
    static constexpr const char* objectName = "F_Print_Form5";
    static constexpr const char* dicaVisualiza = "Exibir o relatório em vídeo";
    static constexpr const char* dicaImprime = "Imprimir o relatório";
    static constexpr const char* dicaSair = "Fechar a janela";
    static constexpr bool semBotoesMoldura = false;
    static constexpr bool botoesExportacao = true;
    static constexpr bool direitoImpressao = false;
    static constexpr EnterVariant enter = EnterVariant::B;
};

class TF_Print_Form5 : public PrintFormOf<GeracaoImpressao5> {
    Q_OBJECT

public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    // For descendants; the base does not use them.
    db::Query* MainTable = nullptr;
    report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    // Opens an exported spreadsheet with the desktop's program; false when none could open it.
    std::function<bool(const QString& arquivo)> abreArquivo;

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

private:
    // Opens the spreadsheet, or says that no program could.
    void abrePlanilha(const QString& arquivo);
};

// The hidden print form of the export dialog while it is open.
extern TF_Print_Form5* F_Print_Form5;

} // namespace kavro::framework
