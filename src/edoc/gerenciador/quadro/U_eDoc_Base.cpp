// TF_eDoc_Base: the parts of the entry operations and of the status refresh both managers run.
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include "core/U_KAVRO_Consultas.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QFrame>
#include <QGroupBox>
#include <QPushButton>

namespace kavro::edoc {

// Call it after Q_NFe is opened: the first row's situation decides whether the cancellation group
// shows, and an empty list has no row to read, hence the early return.
bool TF_eDoc_Base::verificaNFePropria()
{
    if (Q_NFe->isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado"));
        V_ExistGuiaRecolhimento = false;
        return false;
    }
    GroupCancelamento->setVisible(Q_NFe->fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C"));
    return true;
}

// False means pre-printed forms: their layout is already in place and the caller has no electronic
// set-up to go on with.
bool TF_eDoc_Base::preparaPaineisNFePropria()
{
    if (!utilizaNFe()) {
        layoutFormularioPreImpresso();
        return false;
    }
    // Before the other steps, because it reopens Q_Parametros for the current company and sets the
    // service connection from it.
    abrirParametros();
    VerificaVencimentoCertificado(QStringLiteral("nfe"));
    pnlVerificaCertificado->setVisible(true);
    carregarMotivosContingencia(motivosContingenciaEmpresa());
    Panel1->setVisible(true);
    Pnl_Impressao->setVisible(false);
    resize(width(), 605);
    return true;
}

// Differs from the NF-e's panels in the height, 600 against 605, and in showing the certificate
// panel before the parameters are opened.
bool TF_eDoc_Base::preparaPaineisRomaneio()
{
    if (!utilizaNFe()) {
        layoutFormularioPreImpresso();
        return false;
    }
    pnlVerificaCertificado->setVisible(true);
    abrirParametros();
    VerificaVencimentoCertificado(QStringLiteral("nfe"));
    carregarMotivosContingencia(motivosContingenciaEmpresa());
    Panel1->setVisible(true);
    Pnl_Impressao->setVisible(false);
    resize(width(), 600);
    return true;
}

TNFe TF_eDoc_Base::exibeNFe()
{
    exibeModal();
    // Read after the modal show has returned, so it holds what was done to the NF-e while the form
    // was open; the guide flag is cleared afterwards so that it does not reach the next document.
    const TNFe resultado = resultadoNFe();
    V_ExistGuiaRecolhimento = false;
    return resultado;
}

bool TF_eDoc_Base::iniciaConsultaStatusNFe()
{
    // The button doubles as the mark of a running consult: it is disabled below, so a second call
    // ends here until something enables it again.
    if (core::valorConfiguracao("CODIGO_PAIS_EMPRESA").toInt() == 5860 || !btnAtualizaStatus->isEnabled())
        return false;
    TFormaEmissao forma;
    formaEmissaoNFe(forma);
    // Neither mode has a status consult; leaving before the button is touched keeps it enabled.
    if (forma.descricao == QLatin1String("FS-DA") || forma.descricao == QLatin1String("EPEC"))
        return false;
    btnAtualizaStatus->setEnabled(false);
    exibirLog(QStringLiteral("Consultando Status do Serviço..."), Qt::black);
    return true;
}

// Overwrites all six values together, so nothing of an earlier answer mixes with this one.
// cancelamento_nota is the confirmation that cancelarMDFeDaAba tests once the dialog closes.
void TF_eDoc_Base::dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                                     int sequencial_pedido_destino, bool cancelamento_nota)
{
    dadosCancelamentoNFe.justificativa = justificativa;
    dadosCancelamentoNFe.motivo = motivo;
    dadosCancelamentoNFe.reimprime = reimprime;
    dadosCancelamentoNFe.id_recepcao_produto = id_recepcao_produto;
    dadosCancelamentoNFe.sequencial_pedido_destino = sequencial_pedido_destino;
    dadosCancelamentoNFe.cancelamento_nota = cancelamento_nota;
}

namespace {

// The road of a kind made by the installed maker; a manager without one refuses.
template <class Rota, class Fabrica, class... Args>
std::unique_ptr<Rota> rotaInstalada(const Fabrica& fabrica, const char* tipo, Args&&... args)
{
    // Tested before the call so that the error names the document kind, where calling an empty
    // maker would fail without saying which road is absent.
    if (!fabrica)
        throw Error(QStringLiteral("O gerenciador não tem rota de %1 instalada.").arg(QString::fromUtf8(tipo)));
    return fabrica(std::forward<Args>(args)...);
}

} // namespace

std::unique_ptr<IRotaNFe> TF_eDoc_Base::rotaNFe() { return rotaInstalada<IRotaNFe>(rotas_.nfe, "NF-e"); }

std::unique_ptr<IRotaCTe> TF_eDoc_Base::rotaCTe() { return rotaInstalada<IRotaCTe>(rotas_.cte, "CT-e"); }

std::unique_ptr<IRotaMDFe> TF_eDoc_Base::rotaMDFe() { return rotaInstalada<IRotaMDFe>(rotas_.mdfe, "MDF-e"); }

std::unique_ptr<IRotaStatusEdoc> TF_eDoc_Base::rotaStatus() const { return rotaInstalada<IRotaStatusEdoc>(rotas_.status, "status"); }

// The steps are an argument and so are built before the maker is tested, even when the call then
// refuses.
std::unique_ptr<IRotaNFSe> TF_eDoc_Base::rotaNFSe() { return rotaInstalada<IRotaNFSe>(rotas_.nfse, "NFS-e", passosNFSe()); }

std::unique_ptr<IPapeisEdoc> TF_eDoc_Base::rotaPapeis() { return rotaInstalada<IPapeisEdoc>(rotas_.papeis, "papéis"); }

CancelamentoNFe TF_eDoc_Base::cancelamentoNFe()
{
    ContextoCancelamentoNFe c = contextoCancelamentoGerenciador();
    // Set after the form has filled its context, so the installed road replaces any the form put
    // there.
    c.rota = rotas_.cancelamentoNFe;
    return CancelamentoNFe(std::move(c));
}

} // namespace kavro::edoc
