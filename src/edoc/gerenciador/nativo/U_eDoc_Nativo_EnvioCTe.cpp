// TF_eDoc_Nativo: "Envia", "Resolve", "Atualiza" and the mode box on the CT-e and trip tabs through
// the component, "Averbar Seguro", the CT-e's print and preview. The rules are EnvioCTe, AverbacaoCTe and
// ValidacaoCTe; here the form reads its controls and hands them their context.
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include "core/U_KAVRO_Sessao.h"
#include "integrations/AverbacaoCTe.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/rotas/componente/EnvioCTe.h"
#include "edoc/papeis/ImpressaoCTe.h"
#include "edoc/motor/ModoEmissaoEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/motor/fluxos/FluxoCTe.h"
#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"
#include "core/U_KAVRO_Sistema.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace kavro::edoc {
// Sends, resolves and prints CT-e through the component and handles the status and mode controls.
// envioCTe() and impressaoCTe() build a new object per call from the form's current state, so no
// send or print inherits an older context. The e-mail and insurance steps come from
// passosCTeGerenciador, which keeps them in one place. The callbacks capture the form, so these
// objects must not outlive it.
EnvioCTe TF_eDoc_Nativo::envioCTe()
{
    ContextoEnvioCTe c;
    c.spdCTe = spdCTe.get();
    c.log = progresso();
    c.limparLog = [this] { limparLog(); };
    c.formaEmissao = [this] { return formaEmissaoCTeEscolhida(); };
    c.gerarTX2 = documentoTX2CTe;
    c.validarDados = [this](const QString& chave, double id) { return validarDadosCTe(chave, id); };
    c.validaException = [this](const QString& retorno) { validaException(retorno); };
    const PassosCTeGerenciador passos = passosCTeGerenciador();
    c.email = passos.email;
    c.averbar = passos.averbar;
    c.reselecionar = [this](db::Query& selecao) { reselecionarCTe(selecao); };
    // Read once, when the context is built. Zero stands for no romaneio, whether the query is
    // missing, closed or empty; the tests run in that order because each one protects the next.
    c.sequencialRomaneio =
        Q_Romaneio && Q_Romaneio->active() && !Q_Romaneio->isEmpty() ? Q_Romaneio->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asFloat() : 0;
    return EnvioCTe(std::move(c));
}

TF_eDoc_Base::PassosCTeGerenciador TF_eDoc_Nativo::passosCTeGerenciador()
{
    PassosCTeGerenciador p;
    p.gerarTX2 = documentoTX2CTe;
    p.email = [this](db::Query&) {
        db::Query* selecao = selecionarCTe();
        // The query passed to the step is ignored in favour of a new selection. It is rewound for
        // the check, and the e-mail then selects again instead of reusing the pointer handed to
        // the check.
        selecao->first();
        verificaSelecaoReenviarEmailCTe(*selecao, true);
        gerenciaReenvioEmailsCte(*selecionarCTe(), true);
    };
    p.averbar = [this](db::Query& selecao) { averbarSeguroCTe(selecao); };
    return p;
}

// --- Send, resolve, status, mode

bool TF_eDoc_Nativo::validaEnvioCTe(const QString& operacao) { return envioCTe().validaEnvioCTe(operacao, *Q_CTeSelecionado); }

// The grid's order goes along with the selection.
core::TRetornoManager TF_eDoc_Nativo::transmitirCTe(db::Query& selecao) { return envioCTe().transmitirCTe(selecao, ordemGradeCTe()); }

void TF_eDoc_Nativo::setarFormaEmissaoCTe(TCTe& cte) { edoc::setarFormaEmissaoCTe(cte, formaEmissaoCTeEscolhida()); }

void TF_eDoc_Nativo::atualizarStatusCTe()
{
    if (!btnAtualizaStatus->isEnabled())
        return;
    try {
        // Disabled before the service is queried, so another call made meanwhile stops at the test
        // above.
        btnAtualizaStatus->setEnabled(false);
        exibirLog(QStringLiteral("Consultando Status do Serviço..."), Qt::black);
        consultarStatusServicoCTe();
        // Uses the server's date, not the workstation's. The expiry day still counts: with a
        // certificate expiring on the 10th the timer starts on the 10th but not on the 11th.
        // Without a component it does not start either.
        if (spdCTe && core::dataServidor().date() <= spdCTe->GetVencimentoCertificado())
            TimerAtualizaStatus->start();
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // Other standard exceptions leave as an Error carrying their message text, while an Abort
        // passes unchanged through the handler above.
        throw Error(exceptionMessage(e));
    }
}

void TF_eDoc_Nativo::alterarModoCTe(const QString& modo)
{
    try {
        if (!spdCTe)
            throw Error(QStringLiteral("O componente de CT-e não está configurado."));
        // A text that yields no mode leaves the component as it is.
        if (const auto novo = modoOperacaoCTe(modo)) {
            spdCTe->SetModoOperacao(*novo);
            // Returning to normal clears the contingency reason; in Qt the index -1 means no entry
            // is selected.
            if (*novo == moNormal)
                ComboBoxMotivoContingencia->setCurrentIndex(-1);
        }
        // Read back from the component, because novo may be empty and the mode in force is then
        // the earlier one.
        const TModoOperacao atual = spdCTe->ModoOperacao();
        // The reason box is hidden in normal mode and also in moFSDA; other modes show it.
        GroupBoxMotivoContingencia->setVisible(atual != moNormal && atual != moFSDA);
        ui::dialogs().information(mensagemModoAlterado(atual != moNormal, modo));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The failure ends in this box and is not thrown on, so the caller continues as after a
        // success.
        ui::dialogs().error(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                            + exceptionMessage(e));
    }
}

// --- Insurance registration

void TF_eDoc_Nativo::averbarSeguroCTe(db::Query& selecao) { averbacaoCTe().averbarSeguroCTe(selecao); }

// --- The grids' marks

// --- Print and preview

ImpressaoCTe TF_eDoc_Nativo::impressaoCTe()
{
    ContextoImpressaoCTe c;
    c.spdCTe = spdCTe.get();
    c.impressora = FNomeImpressora;
    c.log = progresso();
    c.abreArquivo = [](const QString& arquivo) { core::abreArquivo(arquivo); };
    // The document is moved into the preview, so the callback keeps no copy of it.
    c.visualizar = [this](report::Document documento) { visualizaConferencia(std::move(documento)); };
    c.fonte = fonteDacteConferencia;
    return ImpressaoCTe(std::move(c));
}

// Selects again for each print, so the marks on the grid at that moment are the ones used.
void TF_eDoc_Nativo::imprimeCTe() { impressaoCTe().imprimeCTe(*selecionarCTe()); }

} // namespace kavro::edoc
