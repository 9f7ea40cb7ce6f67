#pragma once
// The cancellation of one NF-e (or NFS-e) through the fiscal-document service, without the manager's
// controls: the checks, P committed, then the database side (CANCELAR_NFE), the service's cancel
// request, its reply and the consult by key in one unit of work. An NF-e the service reports cancelled
// gets its state C, protocol, date and cancellation XML (fetched before the commit) inside that same
// unit, so the package runs once and a failure anywhere leaves the NF-e in P for the resolve. An NFS-e
// ends at the commit of the database side. The walk and the checks of the selection are
// CancelamentoNFe's.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/rotas/componente/CancelamentoNFe.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class ConexaoServicoEdoc;

struct ContextoCancelamentoNFeServico {
    const ConexaoServicoEdoc* servico = nullptr;
    ui::Progress log;
    // The company's UTILIZA_NFE (the error box of a failure).
    std::function<int()> utilizaNFe;
    // The NFS-e tab is the one shown: the NFS-e request.
    bool abaNFSe = false;
    // The company's parameter row: cnpj (digits), edoc_grupo, cidade.
    QString cnpj, grupo, cidade;
    // The consult by key (".../nfe/consulta?limite=1..."), read by the service's line reader.
    std::function<core::TRetornoManager(const QString& chave, double id)> consultarNFe;
    // The recipient's cancellation XML; empty when it cannot be fetched.
    std::function<QString(const QString& chave)> buscarXmlCancelamentoNFe;
    // Supplier Pay after a recorded cancellation.
    std::function<void(double id_nota)> cancelarFaturamentoSupplierPay;
    // The dialog's grid of several documents is shown (the per-row reception and destination).
    std::function<bool()> variosDocumentosComLeitor;
    DadosCancelamentoNFe* dados = nullptr;
};

// The first line of ".../nfe/cancela": the key and the justification, the justification URL-encoded so
// that "&", "=" and line breaks stay inside its field.
QString linhaCancelamentoNFeServico(const QString& chave, const QString& justificativa);
// The message of a cancel reply: what follows the second delimiter; a missing delimiter drops nothing
// at its step.
QString mensagemRetornoCancelamento(const QString& retorno, const QString& delimitador);

// The service's road of cancellation (IRotaNFe); the workflow of one NF-e is FluxoNFe's.
class CancelamentoNFeServico : public IRotaNFe {
public:
    explicit CancelamentoNFeServico(ContextoCancelamentoNFeServico contexto);

    void cancelarNFe(double id_nota_fiscal, const QString& chave_acesso, db::Query* selecao = nullptr);
    // Keeps the reply's message (mensagemCancelamento) and answers the NF-e's state at the service.
    core::TRetornoManager validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave_acesso);

    QString mensagemCancelamento;

    // IRotaNFe: CANCELAR_NFE, then the NF-e's or the NFS-e's cancel request, its reply and the consult;
    // an NF-e's C with the service's cancellation XML (an NFS-e ends at the commit).
    bool processamentoAntesDoCancelamento() const override { return true; }
    RespostaCancelamentoNFe pedirCancelamentoNFe(double id_nota_fiscal, db::Query& nota, DadosCancelamentoNFe& dados,
                                                 const LinhaCancelamentoNFe& linha) override;
    void gravarCancelamentoNFe(double id_nota_fiscal, db::Query& nota, const RespostaCancelamentoNFe& resposta, DadosCancelamentoNFe& dados,
                               const LinhaCancelamentoNFe& linha) override;
    bool cancelaFaturamento() const override { return !c_.abaNFSe; }

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    const ConexaoServicoEdoc& servico() const;

    ContextoCancelamentoNFeServico c_;
    QString chaveAcesso_;   // the key the walk's row gives (the consult's)
};

} // namespace kavro::edoc
