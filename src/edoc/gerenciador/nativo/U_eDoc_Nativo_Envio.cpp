// TF_eDoc_Nativo: "Envia", "Resolve", the XML export, the EPEC send and the voiding. The road of the
// NF-e is RotaNFeComponente, the workflow over it FluxoNFe (run by the frame); here the form reads its
// controls, checks the tab and hands the road its context.
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/papeis/EmailDocumentosEdoc.h"
#include "edoc/motor/ContextoEnvioNFeComum.h"
#include "edoc/motor/fluxos/FluxoInutilizacao.h"
#include "edoc/motor/fluxos/FluxoNFe.h"
#include "edoc/rotas/componente/CancelamentoNFeComponente.h"
#include "edoc/rotas/componente/EnvioCTe.h"
#include "edoc/rotas/componente/RotaNFeComponente.h"
#include "edoc/rotas/componente/RotaStatusComponente.h"
#include "edoc/rotas/servico/ServicoNFSe.h"
#include "edoc/rotas/componente/InutilizacaoNFe.h"
#include "edoc/rotas/componente/PapeisEdocComponente.h"
#include "edoc/motor/SituacaoNFe.h"
#include "edoc/gerenciador/dialogos/U_Inutilizacao_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocContingenciaEPEC.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>

namespace kavro::edoc {
namespace {

// Takes the send, resolve, export and voiding actions from the form to the road of the document
// shown. A send or resolve click first passes operacaoNFePermitida, then disables the buttons,
// then tries MDF-e, CT-e and NFS-e in that order and falls through to NF-e. contextoRotaNFe
// gathers the component, callbacks and retry settings for the NF-e road, and rotasComponentes
// offers the roads as factories. The follow-ups object is built once per form, by an installed
// factory or as the plain base.
FabricaAcompanhamentosEdoc& fabricaAcompanhamentos()
{
    // A local static is created at first use, so installing a factory does not depend on the order
    // in which units initialise their globals.
    static FabricaAcompanhamentosEdoc fabrica;
    return fabrica;
}

// The checks before a send or a resolve: an NF-e coupon is the point of sale's, the invoicing date, a
// process without control. False after the box of a refusal.
bool operacaoNFePermitida(TF_eDoc_Nativo& f, const QString& avisoNFCe, const QString& avisoSemControle)
{
    if (f.FIs_NFCe) {
        ui::dialogs().warning(avisoNFCe);
        return false;
    }
    // The date check runs only for the value 1. It returns nothing, so it can refuse only by
    // throwing, which leaves the click before the buttons are disabled.
    if (f.vParametroDataFaturamento == 1)
        f.validarDataFaturamentoRomaneio();
    if (f.FSemControle) {
        ui::dialogs().warning(avisoSemControle);
        return false;
    }
    return true;
}

} // namespace

// A second call replaces the factory; a form that has already built its follow-ups keeps the
// object it has.
void instalaFabricaAcompanhamentosEdoc(FabricaAcompanhamentosEdoc fabrica) { fabricaAcompanhamentos() = std::move(fabrica); }

std::unique_ptr<IAcompanhamentosEdoc> criarAcompanhamentosEdoc(TF_eDoc_Nativo& gerenciador)
{
    // Without a factory the form gets a plain IAcompanhamentosEdoc, so acompanhamentosEdoc() still
    // has an object to return.
    if (fabricaAcompanhamentos())
        return fabricaAcompanhamentos()(gerenciador);
    return std::make_unique<IAcompanhamentosEdoc>();
}

IAcompanhamentosEdoc& TF_eDoc_Nativo::acompanhamentosEdoc()
{
    // Built at first use and then kept. With the native factory, the spdNFe pointer is taken at
    // that moment and is not refreshed here.
    if (!acompanhamentos)
        acompanhamentos = criarAcompanhamentosEdoc(*this);
    return *acompanhamentos;
}

void TF_eDoc_Nativo::ligaEnvio()
{
    ui::connectGuarded(btnEnvia, &QPushButton::clicked, this, [this] { btnEnviaClick(); });
    ui::connectGuarded(btnResolve, &QPushButton::clicked, this, [this] { btnResolveClick(); });
    // The log is cleared in the click and not in inutilizarFacade, so a direct call to the latter
    // keeps the log.
    ui::connectGuarded(btnInutiliza, &QPushButton::clicked, this, [this] {
        limparLog();
        inutilizarFacade();
    });
}

ContextoEnvioNFe TF_eDoc_Nativo::contextoRotaNFe()
{
    ContextoEnvioNFe c;
    // The common part goes first; the assignments below then add to it or replace what it set.
    preencherContextoEnvioNFe(c);
    c.spdNFe = spdNFe.get();
    // Runs when a document's TX2 is generated, so the environment label, the printer and the
    // company are read then and not when the context is built.
    c.gerarTX2 = [this](TNFe& nfe) {
        ParametrosTX2NFe p;
        p.ambiente = letraAmbienteEdoc(lblAmbiente->text());
        // An empty name leaves the default of ParametrosTX2NFe in place.
        if (!FNomeImpressora.isEmpty())
            p.impressoraEdoc = FNomeImpressora;
        p.csrt = csrtEmpresa(int(empresaAtual()));
        p.email = [](TNFe& n) { incluirEmailNFe(n); };
        p.log = progresso();
        gerarTX2NFe(nfe, p);
    };
    c.validaException = [this](const QString& retorno) { validaException(retorno); };
    c.email = [this](db::Query& q) { gerenciaReenvioemails(q, true); };
    // The document is named by the return's own id_documento, so the callback does not rely on the
    // current row of the selection.
    c.cancelada = [this](const core::TRetornoManager& r) {
        setarSituacaoNFeCancelada(r.id_documento, r.protocoloCancelamento, r.dataCancelamento, r.xmlDestinatario);
    };
    // A borrowed pointer to the object the form owns; asking for it here also builds it if this is
    // the first use.
    c.acompanhamentos = &acompanhamentosEdoc();
    c.numeroTentativas = FNumeroTentativas;
    c.intervaloConsulta = FIntervaloConsultaSefaz;
    return c;
}

RotaNFeComponente TF_eDoc_Nativo::rotaNFeComponente()
{
    // Stops with a readable message before a road is built around a null component.
    // contextoRotaNFe itself makes no such test.
    if (!spdNFe)
        throw Error(QStringLiteral("O componente de NF-e não está disponível."));
    return RotaNFeComponente(contextoRotaNFe());
}

// Only what fits ContextoEnvioNFeComum is handed to the workflow from the component's context.
ContextoEnvioNFeComum TF_eDoc_Nativo::contextoFluxoNFe() { return contextoRotaNFe(); }

RotasEdoc TF_eDoc_Nativo::rotasComponentes()
{
    // The entries are functions, so a road is built when it is asked for, and a missing NF-e
    // component raises its error then and not while this table is filled. They capture this, so
    // the table must not outlive the form.
    RotasEdoc r;
    r.nfe = [this]() -> std::unique_ptr<IRotaNFe> { return std::make_unique<RotaNFeComponente>(rotaNFeComponente()); };
    // The closing () runs the factory just returned, so the components and FIs_NFCe are read at
    // the time of the request.
    r.cancelamentoNFe = [this] { return rotaCancelamentoNFeComponente(spdNFe.get(), spdNFCe.get(), FIs_NFCe, progresso())(); };
    r.cte = [this]() -> std::unique_ptr<IRotaCTe> { return std::make_unique<EnvioCTe>(envioCTe()); };
    r.mdfe = [this]() -> std::unique_ptr<IRotaMDFe> { return std::make_unique<EnvioMDFe>(envioMDFe()); };
    // rotaNFSeServico is called now, while the table is filled; the other entries wait for a
    // request.
    r.nfse = rotaNFSeServico(servico);
    r.status = [this]() -> std::unique_ptr<IRotaStatusEdoc> {
        return std::make_unique<RotaStatusComponente>(ContextoStatusComponente{spdNFe.get(), spdCTe.get(), spdMDFe.get(), Q_Parametros.get()});
    };
    r.papeis = [this]() -> std::unique_ptr<IPapeisEdoc> {
        ContextoPapeisComponente c;
        c.impressaoDocumentos = [this] { return impressaoDocumentos(); };
        c.impressaoCTe = [this] { return impressaoCTe(); };
        c.emailDocumentos = [this] { return emailDocumentos(); };
        c.envioMDFe = [this] { return envioMDFe(); };
        // The caller's EnvioMDFe travels by reference, so the operations work on that same object
        // and not on a new one.
        c.operacoesMDFe = [this](EnvioMDFe& envio) { return operacoesMDFe(envio); };
        c.exportarXmlNFe = [this](const QString& chave, const QString& pasta, double id) { exportarXmlNFeSelecao(chave, pasta, id); };
        c.exportarXmlCTe = [this](const QString& chave, const QString& pasta, const QString& xml) { exportarXmlCTe(chave, pasta, xml); };
        c.limparLog = [this] { limparLog(); };
        c.desabilitaBotoes = [this] { habilitarBotoes(false, false); };
        return std::make_unique<PapeisEdocComponente>(std::move(c));
    };
    return r;
}

std::unique_ptr<IRotaInutilizacao> TF_eDoc_Nativo::rotaInutilizacaoNFe()
{
    // Only the component and the log are set; the callbacks contextoRotaNFe provides stay at their
    // defaults, so this road is for voiding and not for sending.
    ContextoEnvioNFe c;
    c.spdNFe = spdNFe.get();
    c.log = progresso();
    return std::make_unique<RotaNFeComponente>(std::move(c));
}

// --- "Envia"

void TF_eDoc_Nativo::btnEnviaClick()
{
    // Refusals come before the buttons are disabled, so returning here leaves nothing to restore.
    if (!operacaoNFePermitida(*this, QStringLiteral("Atenção! Operação não permitida. O envio de documento NFC-e deve ser feito pelo PDV!"),
                              QStringLiteral("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle.")))
        return;
    habilitarBotoes(false, false);
    // Re-enables the buttons on each way out: the early returns below, the normal end and an
    // exception.
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    // True means the MDF-e tab has taken the click, and the other documents are not tried.
    if (enviarMDFeDaAba())
        return;
    if (abaCTeVisivel()) {
        enviarCTe(*selecionarCTe());
        return;
    }
    if (abaExibida(TabSheetNFSe)) {
        enviarNFSeFacade(*selecionarNFSeMarcadas());
        return;
    }
    db::Query* selecao = selecionarNFe();
    enviarNFe(*selecao);
    if (abaExibida(TabSheetRomaneio)) {
        // Not reached when the send throws. The follow-ups reuse the query that was sent, without
        // selecting again.
        acompanhamentosEdoc().EnviarEmailTransportadora(*selecao);
        acompanhamentosEdoc().enviarArquivoExpedicaoClientes(*selecao);
    }
}

void TF_eDoc_Nativo::enviarNFe(db::Query& selecao)
{
    // Passing enviarLoteNFe as the sending step keeps its tab checks on this path; the lambda
    // drops the batch's return.
    enviarNFeComAcompanhamentos(selecao, acompanhamentosEdoc(), [this](db::Query& q) { enviarLoteNFe(q); }, {});
}

core::TRetornoManager TF_eDoc_Nativo::enviarLoteNFe(db::Query& selecao)
{
    if (abaExibida(TabSheetRomaneio)) {
        // One romaneio per line, blank lines skipped: "12\r\n15\r\n" is checked as 12, then 15.
        // The first one found without a key returns an empty result, so nothing in the batch is
        // sent, not even the romaneios already checked.
        for (const QString& romaneio : romaneiosDaSelecao().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (romaneioSemChaveAdquirente(romaneio.trimmed().toInt()))
                return {};
    }
    // On the purchase-order tab a true answer refuses the whole batch with the same empty return.
    if (abaExibida(TabSheetOrdemCompra) && entradaEDevolucaoNaSelecao(selecao))
        return {};
    return enviarLoteNFeRota(selecao);
}

bool TF_eDoc_Nativo::romaneioSemChaveAdquirente(int romaneio)
{
    return edoc::romaneioSemChaveAdquirente(romaneio, progresso());
}

core::TRetornoManager TF_eDoc_Nativo::montarRetornoNFe(int id, const core::TRetornoManager& leitura, const QString& modo, bool)
{
    return edoc::montarRetornoNFe(id, leitura, modo);
}

core::TRetornoManager TF_eDoc_Nativo::normalizarRetorno(const core::TRetornoManager& leitura, double id)
{
    return edoc::normalizarRetorno(leitura, id);
}

core::TRetornoManager TF_eDoc_Nativo::consultarNFe(const QString& chave, double id) { return rotaNFeComponente().consultarNFe(chave, id); }

// --- "Resolve"

void TF_eDoc_Nativo::btnResolveClick()
{
    if (!operacaoNFePermitida(*this, QStringLiteral("Atenção! Operação não permitida. Resolver documento NFC-e deve ser feito pelo PDV!"),
                              QStringLiteral("Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle.")))
        return;
    habilitarBotoes(false, false);
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    resolverFacade();
}

void TF_eDoc_Nativo::resolverFacade()
{
    // Follows the order of btnEnviaClick, with NF-e as what remains; a new document type needs its
    // branch in both methods, ahead of that last step.
    if (resolverMDFeDaAba())
        return;
    if (abaCTeVisivel()) {
        resolverSelecaoCTe(*selecionarCTe());
        return;
    }
    if (abaExibida(TabSheetNFSe)) {
        resolverNFSeFacade(*selecionarNFSeMarcadas());
        return;
    }
    resolverNFeFacade(*selecionarNFe());
}

void TF_eDoc_Nativo::enviar_nfeEpec_completo(db::Query& q_notas) { rotaNFeComponente().enviarNFeEpecCompleto(q_notas); }

// --- XML export

void TF_eDoc_Nativo::exportarXmlNFe(const QString&, const QString& caminho, double id_nota_fiscal)
{
    try {
        // On the NFS-e tab the id names the document to export; otherwise the current selection
        // decides.
        if (abaNFSeAtiva())
            exportarXmlNFSe(caminho, id_nota_fiscal);
        else
            rotaNFeComponente().exportarXmlNFe(*selecionarNFe(), caminho);
    } catch (const Abort&) {
        // Must stay ahead of the general handler, so that an interrupted operation is not reported
        // as an export failure.
        throw;
    } catch (const std::exception& e) {
        falhaExportacaoXml(e);
    }
}

// --- Voiding

void TF_eDoc_Nativo::inutilizarFacade()
{
    // The MDF-e and CT-e tabs end with a message; the dialog below opens for NFS-e and for NF-e.
    if (abaExibida(TabSheetMDFe)) {
        ui::dialogs().warning(QStringLiteral("Falta Desenvolver!"));
        return;
    }
    if (abaCTeVisivel()) {
        ui::dialogs().error(kAvisoInutilizacaoCTe);
        return;
    }
    auto* dialogo = new TF_Inutilizacao_eDoc(this);
    // Set up right after creation, so the dialog is released even if a later step throws.
    db::ScopeExit libera{[dialogo] { dialogo->Release(); }};
    // The type is 1 for NFS-e and 0 otherwise, and it has to be set before the dialog is shown.
    dialogo->setarTipoInutilizacao(abaExibida(TabSheetNFSe) ? 1 : 0);
    dialogo->ShowModal();
}

core::TRetornoManager TF_eDoc_Nativo::InutilizarNFe(const QString& aAno, const QString& aCNPJCPF, const QString& aModelo,
                                                    const QString& aSerie, const QString& aNFIni, const QString& aNFFin,
                                                    const QString& aJustificativa)
{
    // The component is dereferenced in the call below, so this test must stay before it.
    if (!spdNFe)
        throw Error(QStringLiteral("O componente de NF-e não está disponível."));
    return edoc::InutilizarNFe(*spdNFe, aAno, aCNPJCPF, aModelo, aSerie, aNFIni, aNFFin, aJustificativa);
}

} // namespace kavro::edoc
