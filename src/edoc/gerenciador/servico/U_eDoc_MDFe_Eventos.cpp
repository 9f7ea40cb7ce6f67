// TF_eDoc: the MDF-e events and documents through the fiscal-document service: the cancellation with
// the service manager's dialog, "Encerra" (both FluxoMDFe's over rotaMDFe()), "Inserir Condutor", the
// e-mail, the XML export, the DAMDFE preview and print. The rules are EventosMDFeServico's and
// OperacoesMDFe's checks and walks.
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "core/U_KAVRO_Sistema.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/rotas/componente/OperacoesMDFe.h"
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"
#include "edoc/motor/fluxos/FluxoMDFe.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QPlainTextEdit>

namespace kavro::edoc {
namespace {

// The component-free walks of OperacoesMDFe (checks, driver, export, DAMDFE lists) over the service.
struct OperacoesMDFeDoServico {
    // The send context stays empty because the documents come from the service through the
    // callbacks given to each walk. The lambdas refer to the form, and the methods below use this
    // object as a temporary that lives for one call.
    explicit OperacoesMDFeDoServico(TF_eDoc& f)
        : envio(ContextoEnvioMDFe{}),
          operacoes(
              [&f] {
                  ContextoOperacoesMDFe c;
                  c.log = f.progresso();
                  c.limparLog = [&f] { f.limparLog(); };
                  c.validaException = [&f](const QString& r) { f.validaException(r); };
                  c.conexao = &f.servico;
                  c.pastaTemporaria = QDir::tempPath();
                  c.abreArquivo = [](const QString& arquivo) { return core::abreArquivo(arquivo); };
                  c.habilitarBotoes = [&f] { f.habilitarBotoes(true, true); };
                  return c;
              }(),
              envio)
    {
    }
    // Must stay declared above operacoes: members are built in order of declaration, and the
    // constructor of operacoes is given envio.
    EnvioMDFe envio;
    OperacoesMDFe operacoes;
};

// A check that warns and aborts, as a yes or no.
template <class Checagem>
bool passaChecagemMDFe(Checagem&& checagem)
{
    // Only an Abort becomes a "no". Other exceptions, such as a database error, pass through to
    // the caller instead of looking like a refused selection.
    try {
        checagem();
        return true;
    } catch (const Abort&) {
        return false;
    }
}

} // namespace

EventosMDFeServico TF_eDoc::eventosMDFeServico(EnvioMDFeServico& envio)
{
    // envio is passed on by reference. The callers keep it in a local variable declared before the
    // events object, so that it is destroyed after it.
    ContextoEventosMDFeServico c;
    c.servico = &servico;
    c.log = progresso();
    c.habilitarBotoes = [this] { habilitarBotoes(true, true); };
    c.baixarArquivo = [this](const QString& endereco, const QString& arquivo) { baixarArquivoEdoc(endereco, arquivo); };
    return EventosMDFeServico(std::move(c), envio);
}

// --- Cancellation

bool TF_eDoc::validarCancelamentoMDFe(db::Query& selecao)
{
    return passaChecagemMDFe([&] { OperacoesMDFeDoServico(*this).operacoes.verificaSelecaoCancelamentoMDFe(selecao); });
}

void TF_eDoc::cancelarMDFe(db::Query& selecao)
{
    auto* dialogo = new TF_eDocCancelamento(this);
    // Releases the dialog on each way out: the early return, the normal end and an exception.
    db::ScopeExit libera{[dialogo] { dialogo->Release(); }};
    // The dialog answers through this shared structure, which keeps its values between runs.
    // Without the reset, closing the dialog unanswered could reuse the confirmation and reason of
    // an earlier cancellation.
    dadosCancelamentoNFe.justificativa.clear();
    dadosCancelamentoNFe.cancelamento_nota = false;
    dialogo->imprime = 0;
    dialogo->MemoJustificativaCancelamento->clear();
    dialogo->ShowModal();
    if (!dadosCancelamentoNFe.cancelamento_nota)
        return;
    // Copied before the service is called, so that the walk keeps its reason even if the shared
    // structure changes.
    const QString justificativa = dadosCancelamentoNFe.justificativa;
    // Owned here and declared before the flow, which works on it by reference, so the road lives
    // through the whole walk.
    const std::unique_ptr<IRotaMDFe> rota = rotaMDFe();
    try {
        // Comes before the walk: if the status query throws, no MDF-e has been sent for
        // cancellation.
        atualizarStatusMDFe();
        FluxoMDFe(*rota, progresso()).cancelarSelecao(selecao, justificativa);
        reselecionarMDFe(selecao);
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        // The list is read again after a failure too, since some rows may have been cancelled
        // before the one that failed. The error is written afterwards, below an empty line.
        reselecionarMDFe(selecao);
        exibirLog(QString(), Qt::red);
        exibirLog(exceptionMessage(e), Qt::red);
    }
}

// --- Closing

// --- Driver

void TF_eDoc::btnInserirCondutorClick()
{
    // The selection is taken before the driver is asked for, so a failure there spares the user
    // the search. A null code means that no driver was chosen, and nothing is sent.
    db::Query* selecao = selecionarMDFe();
    const QVariant codigo = pesquisarCondutor();
    if (codigo.isNull())
        return;
    OperacoesMDFeDoServico(*this).operacoes.inserirCondutorMDFe(codigo, *selecao);
}

// --- E-mail

bool TF_eDoc::verificaSelecaoReenviarEmailMDFe(db::Query& selecao)
{
    return passaChecagemMDFe([&] { EventosMDFeServico::verificaSelecaoReenviarEmailMDFe(selecao); });
}

void TF_eDoc::gerenciaReenvioEmailsMDFe(db::Query& selecao)
{
    // Asked once for the whole selection; a "no" sends nothing.
    if (!ui::dialogs().ask(QStringLiteral("Deseja reenviar o email da MDFe?")))
        return;
    // Starts at the first row wherever the earlier check left the cursor. Each row becomes its own
    // call, with its key, id and number.
    for (selecao.first(); !selecao.eof(); selecao.next())
        enviarEmailMDFe(selecao.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), selecao.fieldByName(QStringLiteral("ID_MDFE")).asFloat(),
                        selecao.fieldByName(QStringLiteral("NUMERO_MDFE")).asString());
}

void TF_eDoc::enviarEmailMDFe(const QString& chave, double id_mdfe, const QString& numero)
{
    // Needs a name because eventosMDFeServico takes a non-const reference, which cannot bind to a
    // temporary.
    EnvioMDFeServico envio = envioMDFeServico();
    eventosMDFeServico(envio).enviarEmailMDFe(chave, id_mdfe, numero);
}

// --- XML, preview and print

bool TF_eDoc::verificaSelecaoExportaXMLMDFe(db::Query& selecao)
{
    return passaChecagemMDFe([&] { OperacoesMDFeDoServico(*this).operacoes.verificaSelecaoExportaXMLMDFe(selecao); });
}

void TF_eDoc::exportarXmlMDFe(const QString& chave, const QString& pasta)
{
    EnvioMDFeServico envio = envioMDFeServico();
    EventosMDFeServico eventos = eventosMDFeServico(envio);
    // The XML is fetched by a callback, so the walk decides when, and whether, the service is
    // asked for it.
    OperacoesMDFeDoServico(*this).operacoes.exportarXmlMDFe(chave, pasta, [&] { return eventos.xmlMDFe(chave); });
}

QString TF_eDoc::previewMDFeServico(db::Query& selecao)
{
    EnvioMDFeServico envio = envioMDFeServico();
    EventosMDFeServico eventos = eventosMDFeServico(envio);
    // The walk chooses the file name of each row and the callback fills that file with the
    // service's PDF. The text returned is the walk's own result.
    return OperacoesMDFeDoServico(*this).operacoes.previewMDFe(
        selecao, [&eventos](db::Query& linha, const QString& arquivo) { eventos.pdfMDFe(linha, arquivo); });
}

void TF_eDoc::imprimirMDFe(db::Query& selecao)
{
    EnvioMDFeServico envio = envioMDFeServico();
    EventosMDFeServico eventos = eventosMDFeServico(envio);
    // Read once before the walk, so the whole selection goes to the same printer. The callback may
    // hold it by reference because the walk ends before this method does.
    const QString impressora = impressoraEdoc();
    OperacoesMDFeDoServico(*this).operacoes.imprimirMDFe(selecao,
                                                         [&eventos, &impressora](db::Query& linha) { eventos.imprimirMDFe(linha, impressora); });
}

// --- The facades' MDF-e branches over the tab's selection

bool TF_eDoc::cancelarMDFeDaAba()
{
    // False tells the facade that this tab is not concerned and another branch may act.
    if (!abaMDFeVisivel())
        return false;
    db::Query* selecao = selecionarMDFe();
    if (validarCancelamentoMDFe(*selecao))
        cancelarMDFe(*selecao);
    // True means that the tab took the request, not that anything was cancelled. A refused check
    // or an unconfirmed dialog also ends here, which keeps the facade from going on to another
    // kind of document.
    return true;
}

// The selection is dereferenced at once, so selecionarMDFe has to deliver one or throw.
void TF_eDoc::imprimeMDFe() { imprimirMDFe(*selecionarMDFe()); }

} // namespace kavro::edoc
