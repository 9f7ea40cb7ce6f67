// TF_eDoc: the CT-e and trip tabs through the fiscal-document service: the opening of the lists, the
// document with its e-mail line, "Envia" and "Resolve", the results, the XML, the cancellation and the
// voiding. The rules are EnvioCTeServico's; here the form reads its controls and hands the road its
// context.
#include "edoc/gerenciador/servico/U_eDoc.h"

#include "integrations/AverbacaoCTe.h"
#include "edoc/rotas/componente/CancelamentoCTe.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/DocumentoCTe.h"
#include "edoc/motor/SituacaoCTe.h"
#include "edoc/gerenciador/dialogos/U_Inutilizacao_CTe.h"
#include "edoc/gerenciador/dialogos/U_Inutilizacao_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace kavro::edoc {
namespace {

// Answers empty text when the query is null, closed or has no rows, or when the column does not
// exist, so callers can read a parameter without checking that the company's row was loaded.
QString campoParametroCTeServico(db::Query* q, const char* nome)
{
    if (!q || !q->active() || q->isEmpty())
        return {};
    const db::Field* f = q->findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

} // namespace

void TF_eDoc::ligaCTeServico()
{
    ui::connectGuarded(btnInutiliza, &QPushButton::clicked, this, [this] {
        limparLog();
        inutilizarFacade();
    });
}

// --- Opening the lists

void TF_eDoc::gerenciarCTe()
{
    // A false answer means there is no list to work on: neither the connection nor the modal form
    // is touched.
    if (!abreListaCTe(false))
        return;
    preparaCaixaStatusCTeServico(*Q_Cte);
    exibeModal();
}

void TF_eDoc::gerenciarViagem()
{
    if (!abreListaCTe(true))
        return;
    // The list passed must be the one just opened, since the issuer is read from its rows.
    preparaCaixaStatusCTeServico(*Q_Viagem);
    // the MDF-e of the first trip: the trip list's scroll when it opened
    exibeModal();
}

void TF_eDoc::preparaCaixaStatusCTeServico(db::Query& lista)
{
    // The issuer of the whole tab is taken from the first row, so the cursor goes there before
    // CNPJ is read.
    lista.first();
    // A failed preparation shows its own error box and does not raise, so the steps below still
    // run after it.
    setarParametrosEDoc(lista.fieldByName(QStringLiteral("CNPJ")).value());
    VerificaVencimentoCertificado(QStringLiteral("cte"));
    // Read after the preparation above, so that the reasons come from the parameters of this
    // list's issuer; with no row loaded the text is empty.
    carregarMotivosContingencia(campoParametroCTeServico(Q_Parametros.get(), "edoc_motivos_contingencia"));
    carregarModosCTe();
    comboModo->setCurrentIndex(0);
}

// --- The road's context

QString TF_eDoc::versaoCTeModal() const { return campoParametroCTeServico(Q_Parametros.get(), "versao_cte_modal").trimmed(); }

// Builds a new road on each call. The callbacks consult the form when they run, but the tab,
// layout version, group, CNPJ and romaneio are copied here, so a road kept across a tab or issuer
// change would work with old values. It also holds pointers into the form and must not outlive it.
EnvioCTeServico TF_eDoc::envioCTeServico()
{
    ContextoEnvioCTeServico c;
    c.servico = &servico;
    c.log = progresso();
    c.limparLog = [this] { limparLog(); };
    c.formaEmissao = [this] { return formaEmissaoCTeEscolhida(); };
    c.gerarTX2 = [this](TCTe& cte) { gerarTX2CTe(cte); };
    c.validarDados = [this](const QString& chave, double id) { return validarDadosCTe(chave, id); };
    c.numeracaoAutomatica = [this] { return consultarNumeracaoAutomatica(QStringLiteral("CTE")); };
    c.atualizarStatus = [this] { atualizarStatusCTe(); };
    c.averbar = [this](db::Query& selecao) { averbarSeguroCTe(selecao, true); };
    c.reselecionar = [this](db::Query& selecao) { reselecionarCTe(selecao); };
    c.aba = abaRetorno();
    // Set whatever tab is visible, so that the replies on this road are read as CT-e ones.
    c.aba.cte = true;
    c.versaoLayout = versaoCTeModal();
    c.grupo = campoParametroCTeServico(Q_Parametros.get(), "edoc_grupo");
    c.cnpjEmpresa = campoParametroCTeServico(Q_Parametros.get(), "CNPJ");
    // The checks run in this order so that a null or closed romaneio list is never read; without a
    // current romaneio the number is 0.
    c.sequencialRomaneio =
        Q_Romaneio && Q_Romaneio->active() && !Q_Romaneio->isEmpty() ? Q_Romaneio->fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asFloat() : 0;
    return EnvioCTeServico(std::move(c));
}

TF_eDoc_Base::PassosCTeGerenciador TF_eDoc::passosCTeGerenciador()
{
    PassosCTeGerenciador p;
    p.gerarTX2 = [this](TCTe& cte) { gerarTX2CTe(cte); };
    p.averbar = [this](db::Query& selecao) { averbarSeguroCTe(selecao, true); };
    p.atualizarStatus = [this] { atualizarStatusCTe(); };
    return p;
}

void TF_eDoc::gerarTX2CTe(TCTe& cte)
{
    // Raises before the document is touched when no TX2 definition was installed on the form.
    if (!documentoTX2CTe)
        throw Error(QStringLiteral("O documento TX2 do CT-e não está disponível neste gerenciador."));
    documentoTX2CTe(cte);
    // Comes after the definition because the e-mail line goes into the text that the definition
    // has written to cte.CTe.
    incluirEmailDestinatarioCTe(cte.id_cte, cte.CTe, progresso());
}

// --- Send, resolve, results

core::TRetornoManager TF_eDoc::transmitirCTe(db::Query& selecao) { return envioCTeServico().transmitirCTe(selecao, ordemGradeCTe()); }

void TF_eDoc::aplicarSituacaoCTe(const core::TRetornoManager& resultado, bool aplicaDigitacao)
{
    envioCTeServico().aplicarSituacaoCTe(resultado, aplicaDigitacao);
}

void TF_eDoc::setarXmlCTe(const core::TRetornoManager& resultado) { envioCTeServico().setarXmlCTe(resultado); }

void TF_eDoc::descartarCTe(const QString& chave) { envioCTeServico().descartarCTe(chave); }


QString TF_eDoc::buscarXmlCancelamentoCTe(const QString& chave) { return envioCTeServico().buscarXmlCancelamentoCTe(chave); }

void TF_eDoc::exportarXmlCTe(const QString& chave_acesso, const QString& pasta)
{
    // Opened only when closed: abrirParametros passes a Null CNPJ, so calling it each time would
    // replace an issuer already chosen by the list with the company's own.
    if (!Q_Parametros->active())
        abrirParametros();
    try {
        envioCTeServico().exportarXmlCTe(chave_acesso, pasta);
    } catch (...) {
        // Only the failure path turns the buttons back on here; the exception then goes on to the
        // caller.
        habilitarBotoes(true, false);
        throw;
    }
}


// --- Cancellation

void TF_eDoc::dialogoCancelamentoCTe()
{
    // A replacement has to leave its answer in dadosCancelamentoNFe, as the dialog does, because
    // the check at the end reads cancelamento_nota in both cases.
    if (mostrarDialogoCancelamentoCTe) {
        mostrarDialogoCancelamentoCTe();
    } else {
        // The guarded pointer becomes null if the dialog is destroyed while it is shown, and the
        // release below then does nothing.
        QPointer<TF_eDocCancelamento> dialogo = new TF_eDocCancelamento(this);
        db::ScopeExit libera{[dialogo] {
            if (dialogo)
                dialogo->Release();
        }};
        dialogo->MemoJustificativaCancelamento->clear();
        dialogo->ShowModal();
    }
    // a confirmed dialog: the status once before the CT-e are cancelled
    if (dadosCancelamentoNFe.cancelamento_nota)
        atualizarStatusCTe();
}

void TF_eDoc::cancelarCTe(double id_cte)
{
    ContextoCancelamentoCTe c;
    c.log = progresso();
    c.dados = &dadosCancelamentoNFe;
    EnvioCTeServico rota = envioCTeServico();
    // The context keeps only the address of this local road, so the cancellation must finish
    // within this method and not be stored.
    c.rota = &rota;
    CancelamentoCTe(std::move(c)).cancelarCTe(id_cte);
}

void TF_eDoc::setarSituacaoCTeCancelado(const QString& chave_acesso, const QString& tipo, double id_cte)
{
    envioCTeServico().setarSituacaoCTeCancelado(chave_acesso, tipo, id_cte);
}

// --- Voiding

void TF_eDoc::inutilizarFacade()
{
    if (abaExibida(TabSheetMDFe)) {
        // the MDF-e tab's voiding
        ui::dialogs().warning(QStringLiteral("Falta Desenvolver!"));
        return;
    }
    if (abaCTeVisivel()) {
        auto* dialogo = new TF_Inutilizacao_CTe(this);
        // Releases the dialog on leaving the block, also when ShowModal raises.
        db::ScopeExit libera{[dialogo] { dialogo->Release(); }};
        dialogo->ShowModal();
        return;
    }
    auto* dialogo = new TF_Inutilizacao_eDoc(this);
    db::ScopeExit libera{[dialogo] { dialogo->Release(); }};
    // The kind is set before the dialog is shown: 1 on the NFS-e tab, 0 on the remaining tabs, the
    // romaneio one included.
    dialogo->setarTipoInutilizacao(abaExibida(TabSheetNFSe) ? 1 : 0);
    dialogo->ShowModal();
}

// --- The CT-e checks and look-ups

bool TF_eDoc::cteComRecebimento(double id_cte) { return ctePossuiTituloRecebido(id_cte); }

bool TF_eDoc::possuiGuiaRecolhimento(double codigo_empresa, double id_ordem_compra_gado)
{
    // The arguments change places here: this method takes the company first, the check takes the
    // purchase order first. Both are doubles, so the compiler would not notice a swap.
    return verificaGuiaRecolhimentoOrdemCompra(id_ordem_compra_gado, codigo_empresa);
}

// The edoc:: qualifier is needed: without it the name would find this method and call itself
// endlessly.
double TF_eDoc::empresaNotaFiscal(double id_nota_fiscal) { return edoc::empresaNotaFiscal(id_nota_fiscal); }

double TF_eDoc::empresaCupom(double id_cupom) const
{
    // Falls back to the connection named "Data_Base" when no point-of-sale connection was set.
    return edoc::empresaCupom(conexaoPontoVenda.isValid() ? conexaoPontoVenda.connectionName() : QStringLiteral("Data_Base"), id_cupom);
}

// --- Insurance registration

void TF_eDoc::averbarSeguroCTe(db::Query& selecao, bool atualiza)
{
    // The status is refreshed only when asked for and when there are rows; the registration below
    // is called in either case, even with an empty selection.
    if (atualiza && selecao.active() && !selecao.isEmpty())
        atualizarStatusCTe();
    averbacaoCTe().averbarSeguroCTe(selecao);
}

} // namespace kavro::edoc
