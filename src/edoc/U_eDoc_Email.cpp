// TF_eDoc: "Reenvia Email" through the fiscal-document service: the facade by tab and the NF-e road
// (EmailNFeServico); the NFS-e walk is the frame's.
#include "edoc/EmailServicoEdoc.h"
#include "edoc/SelecaoGerenciadorEdoc.h"
#include "edoc/U_eDoc.h"
#include "platform/db/Query.h"
#include "platform/db/ScopeExit.h"
#include "platform/ui/DialogService.h"

namespace kavro::edoc {

// The visible tab decides the road, and only the NF-e one asks for confirmation here.
void TF_eDoc::reenviarEmailFacade()
{
    // Gives the buttons back on every return and also when a step throws.
    db::ScopeExit reabilita{[this] { habilitarBotoes(true, false); }};
    if (abaMDFeVisivel()) {
        gerenciaReenvioEmailsMDFe();
        return;
    }
    if (abaExibida(TabSheetNFSe)) {
        gerenciaReenvioemailsNFSe(*selecionarNFSeMarcadas());
        return;
    }
    if (abaCTeVisivel()) {
        reenviarEmailCTeFacade();
        return;
    }
    db::Query* selecao = selecionarNFe();
    verificaSelecaoReenviarEmail(*selecao);
    // Any answer other than Yes counts as a refusal.
    if (ui::dialogs().confirm(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?")) != ui::Button::Yes)
        return;
    limparLog();
    habilitarBotoes(false, false);
    // Selects again after the confirmation instead of reusing the query checked above, so the walk
    // works on a freshly made selection. The slips follow only if this call returns without
    // throwing.
    gerenciaReenvioemails(*selecionarNFe());
    reenviarBoletosFaturamento(acompanhamentosServico());
}

// The edoc:: prefix is needed: inside the class the plain name finds this one-argument member,
// which hides the namespace function.
void TF_eDoc::verificaSelecaoReenviarEmail(db::Query& query) { edoc::verificaSelecaoReenviarEmail(query, false); }

void TF_eDoc::gerenciaReenvioemails(db::Query& query)
{
    // The temporary lasts until the chained call returns, so the lambdas' use of this stays within
    // the form's lifetime.
    EmailNFeServico(servico, [this](const QString& t, const QColor& c) { exibirLog(t, c); }, [this] { habilitarBotoes(true, false); })
        .gerenciaReenvioemails(query);
}

void TF_eDoc::enviarEmailNFe(const QString& chave_acesso, double id_nota, double id_entidade, const QString& numero_documento,
                             const QString& nome_destinatario)
{
    EmailNFeServico(servico, [this](const QString& t, const QColor& c) { exibirLog(t, c); }, [this] { habilitarBotoes(true, false); })
        .enviarEmailNFe(chave_acesso, id_nota, id_entidade, numero_documento, nome_destinatario);
}

} // namespace kavro::edoc
