// TF_eDoc_Base: the imported inbound document, "Exporta XML" and "Preview" over the selection of the
// visible tab.
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "framework/report/U_Preview.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/report/PrinterSettings.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "ui_U_eDoc_Base.h"

#include <QDialog>
#include <QGroupBox>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {

namespace {

// Exports and previews the XML documents of whichever tab is showing. Both entry points first
// offer the call to the imported inbound document, and go on only when that path declines it. They
// then choose by tab, MDF-e before CT-e, with NF-e as the last resort. The export checks the
// selection, asks for confirmation and a folder, and only then writes; failures of either action
// end as red lines in the log.
bool temLinhasImpressao(const db::Query* q) { return q && q->active() && !q->isEmpty(); }

} // namespace

bool TF_eDoc_Base::documentoImportadoAtual() const
{
    // The order of the conditions matters: the column is read only after the dataset is known to
    // be open and to have a row.
    return vIdentificador == kIdentificadorNotaEntrada && temLinhasImpressao(Q_NotasDestinadas.get())
           && Q_NotasDestinadas->fieldByName(QStringLiteral("importada")).asInteger() == 1;
}

// True means the imported path took the call, even if it failed or was aborted, so the caller must
// stop there. An Abort leaves no trace, while other standard exceptions are logged in red.
bool TF_eDoc_Base::tratarImportadoDaFachada(const QString& tipo)
{
    if (!documentoImportadoAtual())
        return false;
    // Set before the call because tratarDocumentoImportado() takes no argument.
    vTipo = tipo;
    try {
        tratarDocumentoImportado();
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        exibirLog(exceptionMessage(e), Qt::red);
    }
    return true;
}

// Reads the current row without testing it, so the dataset must be open on a row, as
// documentoImportadoAtual() establishes.
DocumentoImportadoEdoc TF_eDoc_Base::documentoImportado() const
{
    DocumentoImportadoEdoc documento;
    documento.especie = Q_NotasDestinadas->fieldByName(QStringLiteral("especie")).asString();
    documento.chave = Q_NotasDestinadas->fieldByName(QStringLiteral("chave_acesso_nfe")).asString();
    documento.nota_entrada = Q_NotasDestinadas->fieldByName(QStringLiteral("nota_entrada")).asString();
    documento.id_nota_fiscal = Q_NotasDestinadas->fieldByName(QStringLiteral("id_nota_fiscal")).asFloat();
    documento.situacao = Q_NotasDestinadas->fieldByName(QStringLiteral("situacao")).asString();
    return documento;
}

void TF_eDoc_Base::exportarXmlFacade()
{
    if (tratarImportadoDaFachada(QStringLiteral("Exportar")))
        return;
    // Re-enables the buttons on every way out from here: a refused check, a No, an empty folder,
    // an exception or success. The imported path returns before this guard exists.
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    try {
        const bool mdfe = abaMDFeVisivel();
        // Both flags are fixed once, so the check and the writing below follow the same kind of
        // document even if the tab changes while a dialog is open.
        const bool cte = !mdfe && abaCTeVisivel();
        db::Query* manifestos = nullptr;
        if (mdfe) {
            manifestos = selecionarMDFe();
            if (!verificaSelecaoExportaXmlMDFeDaAba(*manifestos))
                return;
        } else if (cte) {
            db::Query* selecao = selecionarCTe();
            selecao->first();
            verificaSelecaoExportaXMLCTe(*selecao);
        } else {
            verificaSelecaoExportaXml(*selecionarNFe());
        }
        if (!ui::dialogs().ask(QStringLiteral("Deseja realmente Exportar o XML?")))
            return;
        habilitarBotoes(false, false);
        const QString pasta = ui::dialogs().chooseFolder(QStringLiteral("Selecione a pasta"));
        // An empty path means no folder was chosen; leaving before limparLog() keeps the previous
        // log on screen.
        if (pasta.isEmpty())
            return;
        limparLog();
        // the writer shows its own box before it ends the walk
        if (mdfe)
            exportarXmlMDFeSelecao(*manifestos, pasta);
        else if (cte)
            exportarXmlCTeSelecao(*selecionarCTe(), pasta);
        else
            gerenciaExportacao(*selecionarNFe(), pasta);
        exibirLog(QString(), Qt::darkGreen);
        exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, Qt::darkGreen);
    } catch (const std::exception& e) {
        exibirLog(QStringLiteral(" "), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

// Never returns normally: after the box is closed and the buttons are enabled, it throws an Error
// with the same text, which stops the caller's walk.
void TF_eDoc_Base::falhaExportacaoXml(const std::exception& e)
{
    const QString texto = QStringLiteral("Problemas ao exportar XML!\r") + exceptionMessage(e);
    ui::dialogs().error(texto);
    habilitarBotoes(true, true);
    throw Error(texto);
}

void TF_eDoc_Base::previewFacade()
{
    if (tratarImportadoDaFachada(QStringLiteral("Visualizar")))
        return;
    try {
        if (abaMDFeVisivel()) {
            previewMDFe();
            return;
        }
        if (abaCTeVisivel()) {
            previewCTe();
            return;
        }
        // Reached only when neither the MDF-e nor the CT-e tab claims the call; what is not NFS-e
        // is previewed as NF-e.
        if (abaExibida(TabSheetNFSe))
            previewNFSe();
        else
            previewNFe();
    } catch (const Abort&) {
    } catch (const std::exception& e) {
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

} // namespace kavro::edoc
