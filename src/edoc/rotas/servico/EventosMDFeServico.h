#pragma once
// The events and documents of authorised manifests through the fiscal-document service, without the
// manager's controls: the cancellation and the closing (FluxoMDFe's over the service's road), the e-mail
// to each billing address, and the DAMDFE from the service for the preview and the printer.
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

    // One manifest cancelled and one closed, FluxoMDFe's over the service's road (`envio`).
    void cancelarUmMDFe(double id_mdfe, const QString& justificativa);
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
};

} // namespace kavro::edoc
