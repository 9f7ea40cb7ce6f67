/*
 * Previews a report and exports it to a spreadsheet or a PDF file. Preview and exportar_relatorio
 * each open a dialog and publish it in a global pointer for as long as it lives. The direct
 * exports write the file under a wait cursor and then tell the user the result. exportar_excel and
 * exportar_pdf ask before replacing a file and let errors reach the caller, while exportar_excel2
 * turns them into a message and offers to open the finished sheet.
 */
#include "framework/forms/C_Print_Form5.h"

#include "core/U_KAVRO_Planilha.h"
#include "platform/ui/EventGuard.h"
#include "framework/report/ModeloGrade.h"
#include "framework/widgets/StringTable.h"
#include "framework/report/U_Preview.h"
#include "framework/forms/U_RelatorioExportar.h"
#include "platform/core/Exceptions.h"
#include "platform/report/Renderer.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

namespace kavro::framework {

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

const QString kPerguntaSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString kExportadoComSucesso = QStringLiteral("Relatório exportado com sucesso");

bool terminaEm(const QString& caminho, const QString& extensao)
{
    return caminho.endsWith(extensao, Qt::CaseInsensitive);
}

// True when the file does not exist or the user lets it be replaced.
bool podeGravar(const QString& arquivo)
{
    if (!QFileInfo::exists(arquivo))
        return true;
    ui::Message pergunta;
    pergunta.kind = ui::MessageKind::Warning;
    pergunta.text = kPerguntaSobrescrever;
    pergunta.buttons = {ui::Button::Yes, ui::Button::No};
    // Any answer but Yes counts as a refusal, and the caller then writes nothing.
    return ui::dialogs().show(pergunta) == ui::Button::Yes;
}

// Shows the wait cursor on the form for the life of the object, so it is also removed when the
// export throws.
class CursorEspera {
public:
    explicit CursorEspera(QWidget* form) : form_(form) { form_->setCursor(Qt::WaitCursor); }
    ~CursorEspera() { form_->unsetCursor(); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;

private:
    QWidget* form_;
};

// Puts the previous pointer back at the end of the scope, also after an exception, so a dialog
// opened while another of its kind is open does not lose the outer one.
template <typename T>
struct LimpaGlobal {
    T*& global;
    T* anterior;
    ~LimpaGlobal() { global = anterior; }
};

} // namespace

QString caminhoPdf(const QString& caminho)
{
    // "vendas" becomes "vendas.pdf", while "VENDAS.PDF" stays as it is because case is ignored.
    return terminaEm(caminho, QStringLiteral(".pdf")) ? caminho : caminho + QStringLiteral(".pdf");
}

QString caminhoPlanilha(const QString& caminho)
{
    // Both spreadsheet endings are kept. Another ending is not replaced but extended: "dados.csv"
    // becomes "dados.csv.xlsx".
    if (terminaEm(caminho, QStringLiteral(".xlsx")) || terminaEm(caminho, QStringLiteral(".xls")))
        return caminho;
    return caminho + QStringLiteral(".xlsx");
}

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : PrintFormOf(parent)
{
    applyTranslations(this, u"siLang_F_Print_Form5");

    // Asks the desktop to open the file with its default application and returns whether that
    // request succeeded; abrePlanilha relies on this result.
    abreArquivo = [](const QString& arquivo) { return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo)); };
}

TF_Print_Form5::~TF_Print_Form5()
{
    // The test keeps the destruction of one form from clearing a pointer to another.
    if (F_Print_Form5 == this)
        F_Print_Form5 = nullptr;
}

void TF_Print_Form5::ToolButton6Click(QObject* /*Sender*/)
{
    close();
}

void TF_Print_Form5::Preview(QObject* /*Sender*/, report::Report& Report)
{
    FormPtr<TF_Preview> preview(makeForm<TF_Preview>());
    // Must come before the assignment, to save the old pointer, and after preview, so that it is
    // destroyed first and the global never points to a deleted dialog.
    LimpaGlobal<TF_Preview> limpa{F_Preview, F_Preview};
    F_Preview = preview.get();
    preview->Execute(Report);
}

void TF_Print_Form5::exportar_relatorio(QAbstractItemModel* Q_Registro, report::Report* ppRelatorio,
                                        int NumeroTotalColunas)
{
    FormPtr<TF_RelatorioExportar> dialogo(makeForm<TF_RelatorioExportar>());
    LimpaGlobal<TF_RelatorioExportar> limpa{F_RelatorioExportar, F_RelatorioExportar};
    F_RelatorioExportar = dialogo.get();
    // The dialog receives plain pointers, so the model and the report must stay alive until
    // ShowModal returns.
    dialogo->Q_Registro = Q_Registro;
    dialogo->ppRelatorio = ppRelatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    dialogo->ShowModal();
}

void TF_Print_Form5::exportar_excel(QAbstractItemModel* Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    // The name is completed first, so that the overwrite question concerns the file that will
    // really be written.
    const QString arquivo = caminhoPlanilha(caminho);
    if (!podeGravar(arquivo))
        return;
    if (!Q_Registro)
        throw Error(QStringLiteral("Não há registros para exportar."));
    {
        // The inner block ends the wait cursor before the success message appears.
        CursorEspera espera(this);
        core::gravaPlanilhaGrade(arquivo, dadosPlanilha(*Q_Registro, NumeroTotalColunas));
    }
    ui::dialogs().information(kExportadoComSucesso);
}

void TF_Print_Form5::exportar_excel2(QAbstractItemModel* Q_Registro, const QString& caminho)
{
    // A failure in here, a missing model included, ends in the message below and does not reach
    // the caller; only Abort passes through.
    try {
        if (!Q_Registro)
            throw Error(QStringLiteral("Não há registros para exportar."));
        const QString arquivo = caminhoPlanilha(caminho);
        core::gravaPlanilhaGrade(arquivo, dadosPlanilha(*Q_Registro));
        ui::Message pergunta;
        pergunta.kind = ui::MessageKind::Confirmation;
        pergunta.text = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
        pergunta.caption = QStringLiteral(".:: Processo Concluído ::.");
        pergunta.buttons = {ui::Button::Yes, ui::Button::No};
        if (ui::dialogs().show(pergunta) == ui::Button::Yes)
            abrePlanilha(arquivo);
    } catch (const Abort&) {
        throw;
    } catch (...) {
        ui::dialogs().information(QStringLiteral(
            "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."));
    }
}

void TF_Print_Form5::abrePlanilha(const QString& arquivo)
{
    // An unset opener and one that returns false both lead to the warning.
    if (abreArquivo && abreArquivo(arquivo))
        return;
    ui::dialogs().warning(
        QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes "
                       "softwares estão instalado!"),
        QStringLiteral(".:: Advertência ::."));
}

void TF_Print_Form5::exportar_pdf(report::Report& ppRelatorio, const QString& caminho)
{
    // The path is used as given, so a caller that needs the ending added must apply caminhoPdf
    // first.
    if (!podeGravar(caminho))
        return;
    // Declared outside the block so that the result is judged after the normal cursor is back.
    bool gravado = false;
    {
        CursorEspera espera(this);
        gravado = report::writePdf(ppRelatorio.layout(), caminho);
    }
    // a report without pages writes no file: that is not a success
    if (!gravado)
        throw Error(QStringLiteral("O relatório não tem páginas; nenhum arquivo foi gerado."));
    ui::dialogs().information(kExportadoComSucesso);
}

} // namespace kavro::framework
