// TF_eDoc: the NF-e road through the fiscal-document service: the dispatchers of "Envia" and "Resolve",
// the send with its follow-up points, the batch, the states, the resolve, the XML and the EPEC list.
// The road is RotaNFeServico, the workflow the frame's FluxoNFe; here the form reads its controls and
// hands the road its context.
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "edoc/motor/ContextoEnvioNFeComum.h"
#include "edoc/motor/ControleEnvioEdoc.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/rotas/servico/RotaStatusServico.h"
#include "edoc/rotas/servico/PapeisEdocServico.h"
#include "edoc/rotas/servico/ServicoNFSe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/EventGuard.h"

#include <QComboBox>
#include <QLabel>

namespace kavro::edoc {
namespace {

// A function-local static is built on first use, so an installer that runs while another unit's
// globals are initialising still finds it constructed. It starts as an empty std::function, which
// acompanhamentosServico() tests before calling.
FabricaAcompanhamentosServico& fabricaAcompanhamentosServico()
{
    static FabricaAcompanhamentosServico fabrica;
    return fabrica;
}

} // namespace

// Install the maker before a form first asks for its follow-ups: acompanhamentosServico() keeps
// the object it obtained, so a later maker reaches just the forms that have none yet.
void instalaFabricaAcompanhamentosServico(FabricaAcompanhamentosServico fabrica) { fabricaAcompanhamentosServico() = std::move(fabrica); }

IAcompanhamentosEdoc& TF_eDoc::acompanhamentosServico()
{
    // Built on the first request and kept by the form, so successive roads share one follow-up
    // object. With no maker installed the base class stands in and its virtual calls do nothing.
    // An installed maker must return an object, since the pointer is dereferenced below without a
    // test.
    if (!acompanhamentosServico_)
        acompanhamentosServico_ = fabricaAcompanhamentosServico() ? fabricaAcompanhamentosServico()(*this)
                                                                  : std::make_unique<IAcompanhamentosEdoc>();
    return *acompanhamentosServico_;
}

// Builds a fresh context per call, so the tab and the other controls are read as they stand now.
// The context holds a pointer to servico and lambdas over this; a road made from it must not
// outlive the form.
ContextoEnvioNFeServico TF_eDoc::contextoRotaNFe()
{
    ContextoEnvioNFeServico c;
    // The shared fields are filled first; the assignments below then have the last word on the
    // fields they set.
    preencherContextoEnvioNFe(c);
    c.servico = &servico;
    c.gerarTX2 = [this](TNFe& nfe) { gerarTX2NFe(nfe); };
    // Passed as a callback, so the numbering setting is consulted when the road asks for it and
    // not when the context is built.
    c.numeracaoAutomatica = [this] { return consultarNumeracaoAutomatica(QStringLiteral("NFE")); };
    c.acompanhamentos = &acompanhamentosServico();
    c.abaOrdemCompra = abaExibida(TabSheetOrdemCompra);
    c.aba = abaRetorno();
    c.boletosAoResolver = false;
    return c;
}

RotaNFeServico TF_eDoc::rotaNFeServico() { return RotaNFeServico(contextoRotaNFe()); }

// Builds the full service context, and the conversion to the return type keeps just what
// ContextoEnvioNFeComum can hold.
ContextoEnvioNFeComum TF_eDoc::contextoFluxoNFe() { return contextoRotaNFe(); }

// Hands out makers, not finished roads: apart from nfse, each lambda builds a new road when it is
// called and so sees the form's state at that moment. rotaNFSeServico(servico) is called right
// here, while this table is being filled. The lambdas capture this, which ties the table's use to
// the life of the form.
RotasEdoc TF_eDoc::rotasServico()
{
    RotasEdoc r;
    r.nfe = [this]() -> std::unique_ptr<IRotaNFe> { return std::make_unique<RotaNFeServico>(rotaNFeServico()); };
    // Cancellation uses the same road class as the send; what differs is the road that
    // rotaCancelamentoNFe() prepares.
    r.cancelamentoNFe = [this]() -> std::unique_ptr<IRotaNFe> { return std::make_unique<RotaNFeServico>(rotaCancelamentoNFe()); };
    r.cte = [this]() -> std::unique_ptr<IRotaCTe> { return std::make_unique<EnvioCTeServico>(envioCTeServico()); };
    r.mdfe = [this]() -> std::unique_ptr<IRotaMDFe> { return std::make_unique<EnvioMDFeServico>(envioMDFeServico()); };
    r.nfse = rotaNFSeServico(servico);
    r.status = [this]() -> std::unique_ptr<IRotaStatusEdoc> {
        // The road borrows servico and the parameter query without owning them. The company is
        // evaluated inside the lambda, so reopening the parameters follows a change of company
        // made after the road was built.
        return std::make_unique<RotaStatusServico>(
            ContextoStatusServico{&servico, Q_Parametros.get(), [this] { reabreParametrosEmpresa(empresaAtual()); }});
    };
    r.papeis = [this]() -> std::unique_ptr<IPapeisEdoc> {
        ContextoPapeisServico c;
        c.servico = &servico;
        // The log is taken once, when this maker runs, unlike the callbacks below, which go back
        // to the form at each call.
        c.log = progresso();
        c.habilitaBotoes = [this] { habilitarBotoes(true, false); };
        c.impressaoDocumentos = [this] { return impressaoDocumentos(); };
        c.impressaoCTe = [this] { return impressaoCTeServico(); };
        c.configurarImpressaoUnidadeTributada = [this] { configurarImpressaoUnidadeTributada(); };
        c.enviarEmailCTe = [this](const QString& chave, double id_cte, double id_entidade, const QString& numero, const QString& nome) {
            enviarEmailCTe(chave, id_cte, id_entidade, numero, nome);
        };
        c.abaNFSe = [this] { return abaNFSeAtiva(); };
        c.exportarXmlNFe = [this](const QString& chave, const QString& pasta, double id) { exportarXmlNFe(chave, pasta, id); };
        c.exportarXmlNFSe = [this](const QString& pasta, double id) { exportarXmlNFSe(pasta, id); };
        c.exportarXmlCTe = [this](const QString& chave, const QString& pasta) { exportarXmlCTe(chave, pasta); };
        c.falhaExportacao = [this](const std::exception& e) { falhaExportacaoXml(e); };
        c.verificaSelecaoReenviarEmailMDFe = [this](db::Query& selecao) { return verificaSelecaoReenviarEmailMDFe(selecao); };
        c.reenviaEmailsMDFe = [this](db::Query& selecao) { gerenciaReenvioEmailsMDFe(selecao); };
        c.verificaSelecaoExportaXmlMDFe = [this](db::Query& selecao) { return verificaSelecaoExportaXMLMDFe(selecao); };
        c.exportarXmlMDFe = [this](const QString& chave, const QString& pasta) { exportarXmlMDFe(chave, pasta); };
        c.previewMDFe = [this](db::Query& selecao) { return previewMDFeServico(selecao); };
        c.impressora = [this] { return impressoraEdoc(); };
        c.baixarArquivo = [this](const QString& endereco, const QString& arquivo) { return baixarArquivoEdoc(endereco, arquivo); };
        return std::make_unique<PapeisEdocServico>(std::move(c));
    };
    return r;
}

QVariant TF_eDoc::impressoraTX2NFe() const
{
    db::Query* q = Q_UsuarioPreferencias.get();
    // The query may be missing, closed or empty, and a field may be read just when none of these
    // holds. Otherwise 0 and an empty printer name go out with the flag false. The combo's index
    // goes along in both cases and is -1 when nothing is chosen.
    const bool temPreferencia = q && q->active() && !q->isEmpty();
    return impressoraTX2NFeServico(temPreferencia, temPreferencia ? q->fieldByName(QStringLiteral("utiliza_impressao_edoc")).asInteger() : 0,
                                   temPreferencia ? q->fieldByName(QStringLiteral("impressora")).asString() : QString(),
                                   ComboBoxImpressoras->currentIndex());
}

void TF_eDoc::gerarTX2NFe(TNFe& nfe)
{
    // The environment letter is derived from the caption of lblAmbiente, so a change to that
    // label's text changes what the TX2 is generated with.
    ParametrosTX2NFe p = parametrosTX2NFeServico(letraAmbienteEdoc(lblAmbiente->text()), impressoraTX2NFe(), csrtEmpresa(int(empresaAtual())));
    p.log = progresso();
    // The edoc:: qualifier is needed: inside this method the plain name finds the one-argument
    // member first, which hides the namespace function with the parameters.
    edoc::gerarTX2NFe(nfe, p);
}

// --- The dispatchers

void TF_eDoc::enviarFacade()
{
    // The tabs are tested in a fixed order, the first match returns, and NF-e is what remains when
    // none matches. resolverFacade() repeats the same order; keep the two in step, or one tab
    // would send one kind of document and resolve another.
    if (abaMDFeAtiva()) {
        enviarMDFe(*selecionarMDFe());
        return;
    }
    if (abaNFSeAtiva()) {
        enviarNFSeFacade(*selecionarNFSeMarcadas());
        return;
    }
    if (abaCTeVisivel()) {
        enviarCTe(*selecionarCTe());
        return;
    }
    db::Query* selecao = selecionarNFe();
    enviarNFe(*selecao);
    // The selection is made again after the send instead of reusing the first pointer, so the
    // load-list follow-ups work from one made after the transmission. If enviarNFe raises, this
    // step does not run.
    enviarAcompanhamentosRomaneio(*selecionarNFe());
}

void TF_eDoc::resolverFacade()
{
    if (abaMDFeAtiva()) {
        resolverSelecaoMDFe(*selecionarMDFe());
        return;
    }
    if (abaNFSeAtiva()) {
        resolverNFSeFacade(*selecionarNFSeMarcadas());
        return;
    }
    if (abaCTeVisivel()) {
        db::Query* selecao = selecionarCTe();
        // Rewinds the cursor so that the resolve starts at the first row, wherever the selection
        // left it. The NF-e branch does the same; the MDF-e and NFS-e branches pass their
        // selection on as it comes.
        selecao->first();
        resolverSelecaoCTe(*selecao);
        return;
    }
    db::Query* selecao = selecionarNFe();
    selecao->first();
    resolverNFeFacade(*selecao);
}

// --- The send

void TF_eDoc::enviarNFe(db::Query& selecao)
{
    OpcoesEnvioNFeGerenciador opcoes;
    opcoes.boletosNaSelecaoRefeita = true;
    opcoes.layoutsMonitoramento = {QStringLiteral("T"), QStringLiteral("A")};
    // The batch goes in as a callback so that the shared sequence can run follow-ups on both sides
    // of the transmission. The lambda drops the TRetornoManager that enviarLoteNFe returns, so
    // nothing after it can rely on that value here.
    enviarNFeComAcompanhamentos(selecao, acompanhamentosServico(), [this](db::Query& q) { enviarLoteNFe(q); }, opcoes);
}

core::TRetornoManager TF_eDoc::enviarLoteNFe(db::Query& selecao) { return enviarLoteNFeRota(selecao); }

// This and the next four methods each build a new road for a single call, so no state held in a
// road object carries over from one to the next.
void TF_eDoc::buscarXmlNFe(const core::TRetornoManager& resultado) { rotaNFeServico().buscarXmlNFe(resultado); }

void TF_eDoc::descartarNFe(const QString& chave) { rotaNFeServico().descartarNFe(chave); }

void TF_eDoc::exportarXmlNFe(const QString& chave, const QString& caminho, double id) { rotaNFeServico().exportarXmlNFe(chave, caminho, id); }

QString TF_eDoc::buscarXmlCancelamentoNFe(const QString& chave) { return rotaNFeServico().buscarXmlCancelamentoNFe(chave); }

void TF_eDoc::setarSituacaoNFeCancelada(double id_nota_fiscal, const QString& chave_acesso, const QString& numero_protocolo_cancelamento,
                                        const QString& data_cancelamento)
{
    rotaNFeServico().setarSituacaoNFeCancelada(id_nota_fiscal, chave_acesso, numero_protocolo_cancelamento, data_cancelamento);
}

void TF_eDoc::nfseCancelada(const core::TRetornoManager& r)
{
    // The NFS-e cancellation is recorded through the NF-e's setter, so r.id_documento has to be an
    // id_nota_fiscal.
    setarSituacaoNFeCancelada(r.id_documento, r.chaveAcesso, r.protocoloCancelamento, r.dataCancelamento);
}

} // namespace kavro::edoc
