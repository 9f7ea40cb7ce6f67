#pragma once
// The events and documents of authorised manifests through the fiscal-document service, without the
// manager's controls: the cancellation (P committed before the request, then the event and C in one
// unit of work), the closing settled by a consult, the e-mail to each billing address, and the DAMDFE
// from the service for the preview and the printer. The bodies of the events carry each value
// URL-encoded, so a justification holding "&" or "=" stays one field.
#include "edoc/rotas/componente/OperacoesMDFe.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class ConexaoServicoEdoc;
class EnvioMDFeServico;

struct ContextoEventosMDFeServico {
    const ConexaoServicoEdoc* servico = nullptr;
    ui::Progress log;
    // Turns the action buttons back on after a failing e-mail or export.
    std::function<void()> habilitarBotoes;
    // Downloads an address the service answered into a file of ours (only the service's own host).
    std::function<void(const QString& endereco, const QString& arquivo)> baixarArquivo;
};

class EventosMDFeServico {
public:
    EventosMDFeServico(ContextoEventosMDFeServico contexto, EnvioMDFeServico& envio);

    // One manifest in A: P (own commit), then the request and its answer in one unit of work; any
    // failure rolls that unit back and is raised with its text. Another state: the warning only.
    void cancelarUmMDFe(double id_mdfe, const QString& justificativa);
    // The reply "protocol|status|message": 135 writes the protocol, the justification, the user and C
    // (no commit of its own); another status raises the message. The status.
    QString validaRetornoCancelamentoMDFe(const QString& retorno, double id_mdfe, const QString& justificativa);
    // The message of the last cancellation reply.
    const QString& ultimaMensagemCancelamento() const { return ultimaMensagem_; }

    // One manifest in A: the event in a unit of work, then the consult that writes E; a failure shows
    // its box, rolls back and is raised.
    void encerrarUmMDFe(double id_mdfe);

    // A and C pass; another state, or nothing selected, warns and aborts.
    static void verificaSelecaoReenviarEmailMDFe(db::Query& selecao);
    // One request per billing address; a failure ends this manifest with a red line.
    void enviarEmailMDFe(const QString& chave, double id_mdfe, const QString& numero);

    // GET ".../mdfe/xml?ChaveNota=" for the export.
    QString xmlMDFe(const QString& chave) const;
    // The DAMDFE's PDF of the row: the address of ".../mdfe/imprime?...&Url=1" downloaded to `arquivo`.
    void pdfMDFe(db::Query& linha, const QString& arquivo) const;
    // The row printed by the service on `impressora` (empty: its default).
    void imprimirMDFe(db::Query& linha, const QString& impressora) const;

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    const ConexaoServicoEdoc& servico() const;
    ContextoEventosMDFeServico c_;
    EnvioMDFeServico& envio_;
    QString ultimaMensagem_;
};

} // namespace kavro::edoc
