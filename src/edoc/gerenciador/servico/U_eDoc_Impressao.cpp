// TF_eDoc: "Exporta XML", "Imprime" and "Preview" through the fiscal-document service over the
// selection of the visible tab, and the imported inbound document's road. The walks, checks, messages
// and conference copies are the native ones (ImpressaoDocumentosEdoc); the official documents come from
// the service (ImpressaoServicoEdoc) on the user's e-doc printer.
#include "edoc/rotas/servico/ImpressaoServicoEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QPushButton>
#include <QTabWidget>

namespace kavro::edoc {

void TF_eDoc::ligaImpressao()
{
    ui::connectGuarded(btnExportaXML, &QPushButton::clicked, this, [this] { exportarXmlFacade(); });
    ui::connectGuarded(btnImprime, &QPushButton::clicked, this, [this] { btnImprimeClick(); });
    ui::connectGuarded(btnPreview, &QPushButton::clicked, this, [this] { previewFacade(); });
}

ImpressaoDocumentosEdoc TF_eDoc::impressaoDocumentos()
{
    ImpressaoDocumentosEdoc impressao({}, Caminho_RTM, impressoraEdoc(), false,
                                      progresso(), saidaConferencia);
    ImpressaoDocumentosEdoc::DocumentosServico documentos;
    documentos.pdf = [this](db::Query& linha) {
        return baixaPdfNFeServico(servico, linha.fieldByName(QStringLiteral("chave_acesso")).asString(),
                                  [this](const QString& endereco, const QString& arquivo) { return baixarArquivoEdoc(endereco, arquivo); });
    };
    documentos.imprime = [this](db::Query& linha) {
        imprimeNFeServico(servico, linha.fieldByName(QStringLiteral("chave_acesso")).asString(), impressoraEdoc());
    };
    impressao.usaServico(std::move(documentos));
    return impressao;
}

void TF_eDoc::configurarImpressaoUnidadeTributada() { edoc::configurarImpressaoUnidadeTributada(servico); }

void TF_eDoc::imprimeFacade()
{
    if (tratarImportadoDaFachada(QStringLiteral("Imprimir")))
        return;
    habilitarBotoes(false, false);
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    if (abaMDFeVisivel()) {
        imprimeMDFe();
        return;
    }
    try {
        if (abaCTeVisivel()) {
            imprimeCTe();
            return;
        }
        db::Query* selecao = selecionarNFe();
        configurarImpressaoUnidadeTributada();
        if (abaExibida(TabSheetNFSe))
            imprimeNFSe(*selecao);
        else
            impressaoDocumentos().imprimeNFe(*selecao);
    } catch (const Abort&) {
        // the empty selection's warning was shown
    } catch (const std::exception& e) {
        // an unreachable service ends the NF-e run: its line in red
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

} // namespace kavro::edoc
