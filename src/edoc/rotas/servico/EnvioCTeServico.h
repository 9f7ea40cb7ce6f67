#pragma once
// The road of the plant's own CT-e through the fiscal-document service, without the manager's controls:
// the send by batches (any layout but "4.00": one TX2 text with its batch header, consulted by batch
// number and each line applied to its CT-e) or one CT-e per request (layout "4.00", consulted by key and
// applied only when authorised), both FluxoCTe's over this road; the results with the authorised XML, the discard, the consult, the
// resolve with the stopped-service check, the cancellation request and its recording, the status text
// and the XML export.
//
// A CT-e is committed in P before it is sent and moves on only by what the service reports. A request
// that gets no reply (a time-out, a refused or dropped connection) leaves the CT-e in P and discards
// nothing; the resolve then asks the service.
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/fluxos/FluxoCTe.h"
#include "edoc/motor/fluxos/IRotaCTe.h"
#include "edoc/rotas/servico/RetornoServicoEdoc.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class ConexaoServicoEdoc;

// What the road asks of the manager that runs it.
struct ContextoEnvioCTeServico {
    const ConexaoServicoEdoc* servico = nullptr;
    ui::Progress log;
    std::function<void()> limparLog;
    // The chosen CT-e emission form with the contingency reason of the reason box.
    std::function<TFormaEmissao()> formaEmissao;
    // The CT-e's document: the TX2 definition followed by its "emaildestinatario=" line.
    std::function<void(TCTe&)> gerarTX2;
    // The pre-send check of one CT-e (validarDadosCTe); false skips it, its messages in the log.
    std::function<bool(const QString& chave, double id_cte)> validarDados;
    // The service's NumeroAutomatico for "CTE" (consultarNumeracaoAutomatica).
    std::function<QString()> numeracaoAutomatica;
    // The CT-e status refresh (atualizarStatusCTe) before a send or a resolve of a selection with rows.
    std::function<void()> atualizarStatus;
    // The flagged insurance registration of the selection after a send or a resolve.
    std::function<void(db::Query&)> averbar;
    // Marks the selection's rows again in the current list.
    std::function<void(db::Query&)> reselecionar;
    AbaRetornoServico aba;
    QString versaoLayout;        // the company's versao_cte_modal, trimmed
    QString grupo;               // edoc_grupo
    QString cnpjEmpresa;         // the company's CNPJ (the XML export)
    double sequencialRomaneio = 0;
};

// servicoParalisado: the reply holds "108" or "109" and, upper-cased, "PARALISADO"; then the red line
// "SEFAZ: Serviço paralizado Momentaneamente" (108) or "SEFAZ: Serviço paralizado sem Previsão" goes to
// `log` before true is answered. One check for the CT-e resolve and the insurance's stopped authority.
bool servicoParalisado(const QString& resposta, const ui::Progress& log = {});
inline bool sefazParalisada(const QString& resposta, const ui::Progress& log = {})
{
    return servicoParalisado(resposta, log);
}

// recortarXmlCancelamentoCTe / extrairEventoCTe: the text without its first nine characters, kept up to
// and including the first "</procEventoCTe>"; a text without the tag gives no XML.
QString recortarXmlCancelamentoCTe(const QString& texto);
inline QString extrairEventoCTe(const QString& texto) { return recortarXmlCancelamentoCTe(texto); }

// The CT-e status text as lerStatusCTe reads it: the environment, the mode box's entry (Normal 0, FSDA 1,
// SVCRS 2, SVCSP 3; none for another mode) and the two servers' situations, "|" and ";" read as blanks.
struct StatusCTeServico {
    QString ambiente;
    std::optional<int> indiceModo;
    QString scan;
    QString sefaz;
};
StatusCTeServico lerStatusCTe(const QString& resposta);

// incluirEmailDestinatarioCTe (montarEmailsDestinatarioCTe): the billing addresses ('FA') of the party
// TOMADOR_PAPEL names, joined by ","; for a row whose address is blank three red lines go to `log`. The
// line "emaildestinatario=" + the addresses is appended to `linhas`, also when none was found.
void incluirEmailDestinatarioCTe(double id_cte, QStringList& linhas, const ui::Progress& log = {});
inline void montarEmailsDestinatarioCTe(double id_cte, QStringList& linhas,
                                        const ui::Progress& log = {})
{
    incluirEmailDestinatarioCTe(id_cte, linhas, log);
}

// The three lines of the refusal when the service numbers the CT-e itself.
extern const QString kNumeracaoAutomaticaCTeServico;

// The service's road of CT-e (IRotaCTe) with the manager's actions over the selection; the workflow of
// one CT-e per request and of the resolve is FluxoCTe's, the batch is the service's own.
class EnvioCTeServico : public IRotaCTe {
public:
    explicit EnvioCTeServico(ContextoEnvioCTeServico contexto);

    // incluirLoteCTe: the batch header ("incluirenviCTe", "idLote=" + the next number of
    // kavro_fis.sq_cte_numero_lote, "versao=" + the layout, "salvarenviCTe") appended; the number.
    static double incluirLoteCTe(QStringList& lista, const QString& versao);

    // The precondition ("E" or "R") as the native road's, the FS-DA test by the emission form's code 5.
    bool validaEnvioCTe(const QString& operacao, db::Query& selecao);
    // The send action: the precondition, the status refreshed, the log cleared, the transmission, the
    // flagged insurance; a failure marks the selection again and goes to the log in red.
    void enviarCTe(db::Query& selecao, const QStringList& ordemGrade);
    // By the layout: one batch of the valid CT-e of the selection, or one request per CT-e in
    // `ordemGrade` (the grid's NUMERO_DOCUMENTO in its order). The last result.
    core::TRetornoManager transmitirCTe(db::Query& selecao, const QStringList& ordemGrade);
    // The XML first (setarXmlCTe), then A, G, P as the native road; D (only with aplicaDigitacao)
    // discarded at the service first; C recorded with the package.
    void aplicarSituacaoCTe(const core::TRetornoManager& resultado, bool aplicaDigitacao) override;
    // The result's recipient XML, else the service's stored one; an exception reply stores nothing.
    void setarXmlCTe(const core::TRetornoManager& resultado);
    // An unknown CT-e ("não foi encontrad") is no error.
    void descartarCTe(const QString& chave);
    core::TRetornoManager consultarCTe(const QString& chave, double id_cte) override;
    // The resolve over the selection from its current row (Normal only), then the flagged insurance.
    void resolverSelecaoCTe(db::Query& selecao);
    // Consult; an open CT-e asked to be resolved. A request answered with a failure (an exception reply,
    // the stopped authority) discards the CT-e (unless unknown there) and puts it in D; a request
    // without reply leaves it in P. Failures go to the log in red.
    core::TRetornoManager resolverCTe(double id_cte, const QString& chave);
    // The cancellation XML of a key; empty on any failure.
    QString buscarXmlCancelamentoCTe(const QString& chave);
    // The service's XML of the key written to pasta/key.xml.
    void exportarXmlCTe(const QString& chave_acesso, const QString& pasta);
    // The C state: the consulted cancellation date and the cancellation XML (an empty XML keeps the
    // stored one); tipo "R" adds the package's cancellation.
    void setarSituacaoCTeCancelado(const QString& chave_acesso, const QString& tipo, double id_cte);
    void exibirResultadoCTe(const core::TRetornoManager& resultado);

    // IRotaCTe: the POST of one CT-e and its consult by key, applied only when authorised; the resolve's
    // POST (a reply with a failure discards the CT-e and puts it in D; the stopped authority ends it).
    std::optional<core::TRetornoManager> pedirEnvioCTe(const TCTe& cte, const QString& chaveLinha) override;
    // The service numbering the CT-e itself refuses a send (kNumeracaoAutomaticaCTeServico).
    void verificarEnvioCTe() override;
    // Any layout but "4.00" sends in batches.
    bool loteCTe() const override;
    core::TRetornoManager retornoEnvioCTe(const TCTe& cte, const QString& chaveLinha, const core::TRetornoManager& leitura) override;
    core::TRetornoManager pedirResolucaoCTe(double id_cte, const QString& chave, const core::TRetornoManager& consultado) override;
    void completarXmlCTe(double id_cte, const core::TRetornoManager& resultado) override;
    // The batch: its header (incluirLoteCTe) and the CT-e's documents in one POST, consulted by the
    // batch's number; each consult line with its key.
    std::vector<core::TRetornoManager> pedirEnvioLoteCTe(const std::vector<TCTe>& lote) override;
    // The send's post was refused before it was sent (no connection to the service).
    bool envioNaoTransmitidoCTe(const std::exception& falha) const override;
    core::TRetornoManager retornoLoteCTe(const TCTe& cte, const core::TRetornoManager& linha) override;
    // The cancellation: the package, the POST and its reply "protocol|code|message" (no date: the
    // cancelled answer's date and XML are the service's consult and its stored event).
    void cancelarCTeNoBanco(double id_cte, const QString& dataCancelamento, DadosCancelamentoNFe& dados) override;
    RespostaCancelamentoCTe pedirCancelamentoCTe(const PedidoCancelamentoCTe& pedido) override;
    void completarCancelamentoCTe(const PedidoCancelamentoCTe& pedido, RespostaCancelamentoCTe& resposta) override;

private:
    FluxoCTe fluxo();
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    const ConexaoServicoEdoc& servico() const;
    TFormaEmissao forma() const;
    PassosSelecaoCTe passos();
    core::TRetornoManager transmitirCTeUmPorVez(db::Query& selecao, const QStringList& ordemGrade);
    core::TRetornoManager montarRetorno(double id, const QString& chave, bool reconsultar, const QString& linha);

    ContextoEnvioCTeServico c_;
    // the last send's post was answered by the service
    bool postado_ = false;
};

} // namespace kavro::edoc
