#pragma once
// The workflow of the plant's own CT-e, once for both roads (IRotaCTe): the send one CT-e per request or
// in one batch (the emission form stamped, P committed, the document built, the road asked, only the
// authority's answer applied and never D), the resolve (the consult, the road asked when the CT-e is
// still open, the answer applied with D allowed) and the cancellation (P committed, then one unit of
// work that only a cancelled answer commits). A failure before the reply ends a send run with the CT-e
// in P; one after it stays with its CT-e.
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/SituacaoNFe.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class IRotaCTe;
struct DadosCancelamentoNFe;

// Writes the chosen form on the CT-e (FORMA_EMISSAO; the server's date and the reason only for FS-DA)
// as one committed unit and copies its description into the record. "Problemas ao setar a forma de
// Emissão do CTe! " and the database's text on failure.
void setarFormaEmissaoCTe(TCTe& cte, const TFormaEmissao& forma);
// The result line of a CT-e: green for C, for P in FS-DA and for A; red for the other P, D and G.
LinhaResultadoEdoc linhaResultadoCTe(const core::TRetornoManager& resultado);
// A consulted state the resolve still asks the road about (else the CT-e is resolved and must be
// corrected and sent again).
bool cteAbertoParaResolver(const QString& situacao);

// The precondition of a send ("E") or a resolve ("R") of the selection (IN-list key 1) on either road:
// every check runs and each failing one shows its warning. `fsda`: the chosen form is FS-DA and its
// reason must be given.
bool validaSelecaoEnvioCTe(const QString& operacao, db::Query& selecao, bool fsda, const QString& motivoContingencia,
                           double sequencialRomaneio);

// The send and resolve actions over a CT-e selection, the same on either road.
struct PassosSelecaoCTe {
    std::function<void(const QString&, const QColor&)> log;
    std::function<void()> limparLog;
    // The precondition of the operation ("E" or "R").
    std::function<bool(const QString& operacao, db::Query& selecao)> valida;
    // Run after the precondition when the selection has rows (the service's status refresh).
    std::function<void()> antes;
    std::function<void(db::Query&)> averbar;
    std::function<void(db::Query&)> reselecionar;
};
// The send: the precondition, `antes`, the log cleared, `transmitir`, then the insurance over the
// reopened selection; a failure marks the selection again and goes to the log in red.
void enviarSelecaoCTe(db::Query& selecao, const PassosSelecaoCTe& p, const std::function<void()>& transmitir);
// The resolve from the selection's current row: the log cleared, Normal only (`formaEmissao` 1), the
// precondition, `antes`, each CT-e resolved, the insurance; a failure as for the send.
void resolverSelecaoCTe(db::Query& selecao, const PassosSelecaoCTe& p, int formaEmissao,
                        const std::function<void(double id_cte, const QString& chave)>& resolver);

// What the workflow asks of the manager around the road.
struct PassosFluxoCTe {
    std::function<void(const QString&, const QColor&)> log;
    // The chosen emission form with its contingency reason.
    std::function<TFormaEmissao()> formaEmissao;
    // The CT-e's TX2 document (fills cte.CTe and cte.chave_acesso).
    std::function<void(TCTe&)> gerarTX2;
    // The pre-send check of one CT-e; false skips it.
    std::function<bool(const QString& chave, double id_cte)> validarDados;
    // The e-mail after a complete run, over the selection.
    std::function<void(db::Query&)> email;
};

// The steps a road's context gives alike (log, form, document, pre-send check; the e-mail where it has one).
template <class Contexto>
PassosFluxoCTe passosFluxoCTeDe(const Contexto& c, std::function<TFormaEmissao()> forma)
{
    PassosFluxoCTe p;
    p.log = c.log;
    p.formaEmissao = std::move(forma);
    p.gerarTX2 = c.gerarTX2;
    p.validarDados = c.validarDados;
    if constexpr (requires { c.email; })
        p.email = c.email;
    return p;
}
// The selection's steps a road's context gives alike (log, its clearing, insurance, reselection).
template <class Contexto>
PassosSelecaoCTe passosSelecaoCTeDe(const Contexto& c)
{
    PassosSelecaoCTe p;
    p.log = c.log;
    p.limparLog = c.limparLog;
    p.averbar = c.averbar;
    p.reselecionar = c.reselecionar;
    return p;
}

class FluxoCTe {
public:
    FluxoCTe(IRotaCTe& rota, PassosFluxoCTe passos);

    // One request per CT-e of `ordemGrade` (NUMERO_DOCUMENTO of the selection's rows, in that order). An
    // error before the reply ends the run, raised again; one after it is logged in red and the next CT-e
    // follows. The e-mail follows a complete run. The last result applied.
    core::TRetornoManager enviarUmPorVez(db::Query& selecao, const QStringList& ordemGrade);
    // Every CT-e of the selection that passes its pre-send check in one request; each line of the answer
    // applied to the CT-e its key was written for (a line of another key is passed over). An error before
    // the reply ends the run, raised again; one of a line is logged in red and the next line follows.
    // The e-mail follows the run. The last result applied; none when no CT-e was valid (nothing asked).
    core::TRetornoManager enviarLote(db::Query& selecao);
    // The resolve of one CT-e: consult, the road asked while open, state applied with D allowed, result
    // line; failures in red, the stopped authority in silence.
    core::TRetornoManager resolver(double id_cte, const QString& chave);
    void exibirResultado(const core::TRetornoManager& resultado) const;

    // One CT-e cancelled: the checks (a refusal warns and changes nothing), P committed, and without the
    // dialog's confirmation nothing more. Then one unit of work: the database side (a CT-e issued outside
    // the system ends there, committed), the road asked, only 101 or 135 recorded (protocol, reason, user,
    // C with the event's date and XML) and committed. Another answer rolls back: the component's 219 is
    // told in red, any other refusal or failure shows the error box, goes to the log and is raised.
    void cancelar(double id_cte, DadosCancelamentoNFe& dados);
    // The dialog, then, when confirmed, each CT-e of the selection from its first row, then the selection
    // marked again. An exception ends the walk.
    void cancelarSelecao(db::Query& selecao, DadosCancelamentoNFe* dados, const std::function<void()>& mostrarDialogo,
                         const std::function<void(db::Query&)>& reselecionar);

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    TFormaEmissao forma() const;
    // An answer after the reply read, applied (never D) and shown; a failure stays with its CT-e, in red.
    bool aplicarResposta(const std::function<core::TRetornoManager()>& ler, core::TRetornoManager& resultado);

    IRotaCTe& rota_;
    PassosFluxoCTe p_;
};

} // namespace kavro::edoc
