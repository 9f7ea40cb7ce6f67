#pragma once
// The operations on authorised manifests, without the manager's controls: the cancellation and the
// closing (FluxoMDFe's over the component's road, `envio`), the driver insertion through
// the fiscal-document service, the e-mail of the XML and the DAMDFE, the XML export and the DAMDFE
// preview. Each refusing check shows its warning and ends with a silent abort.
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/fluxos/SelecaoMDFe.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class ConexaoServicoEdoc;
class EnvioMDFe;


// The DAMDFE of the selection's current manifest written to `arquivo` (the component's export, the
// service's PDF), or printed on a printer.
using PdfMDFe = std::function<void(db::Query& linha, const QString& arquivo)>;
using ImpressaoMDFe = std::function<void(db::Query& linha)>;

struct ContextoOperacoesMDFe {
    TspdMDFe* spdMDFe = nullptr;
    ui::Progress log;
    std::function<void()> limparLog;
    std::function<void(const QString&)> validaException;
    // The service connection of the manager (the driver insertion).
    const ConexaoServicoEdoc* conexao = nullptr;
    // The user's temporary folder.
    QString pastaTemporaria;
    // Opens a merged DAMDFE (core::abreArquivo).
    std::function<bool(const QString&)> abreArquivo;
    // Turns the action buttons back on after a failing e-mail or export.
    std::function<void()> habilitarBotoes;
};

class OperacoesMDFe {
public:
    OperacoesMDFe(ContextoOperacoesMDFe contexto, EnvioMDFe& envio);

    // Cancellation: A or E only, else the list's warning; nothing selected, its own.
    void verificaSelecaoCancelamentoMDFe(db::Query& selecao);
    // Each selected manifest cancelled in turn; the first failure is raised (the facade logs it).
    void gerenciaCancelamentoMDFe(db::Query& selecao, const QString& justificativa);
    // One manifest: P committed, then the event and the row's C in one transaction; only 135 commits.
    void processarCancelamentoMDFe(double id_mdfe, const QString& justificativa);
    // "135" writes C with protocol, justification, user and date inside the caller's transaction;
    // another code raises the authority's description.
    QString validaRetornoCancelamentoMDFe(const QString& protocolo, const QString& codigo, const QString& descricao,
                                          const QString& justificativa, double id_mdfe, const QString& data);

    // Closing of each selected manifest; a failure is raised after its box.
    void gerenciaEncerramentoMDFe(db::Query& selecao);
    void processarEncerramentoMDFe(double id_mdfe);

    // Adds the employee's entity as a driver of each selected manifest through the service; a manifest
    // not in A stops the loop with its warning and clears the log.
    void inserirCondutorMDFe(const QVariant& codigo_funcionario, db::Query& selecao);
    // The driver row, inside the caller's transaction.
    static void gravarCondutorMDFe(double id_mdfe, const QVariant& id_entidade, const QString& nome, const QString& cpf);

    // E-mail: the check (only when asked by the user) and the mailing of each manifest.
    void verificaSelecaoReenviarEmailMDFe(db::Query& selecao, bool aposAutorizacao);
    void gerenciaReenvioEmailsMDFe(db::Query& selecao, bool aposAutorizacao);
    void enviarEmailMDFe(const QString& chave, double id_mdfe, double codigo_empresa, const QString& numero, const QString& xml,
                         bool verboso);

    // Export: A or C only; then one file folder/key.xml per manifest.
    void verificaSelecaoExportaXMLMDFe(db::Query& selecao);
    void exportarXmlMDFe(const QString& chave, const QString& pasta, const QString& xml);
    // The same with the XML fetched by `xml` (a failure of it is the export's).
    void exportarXmlMDFe(const QString& chave, const QString& pasta, const std::function<QString()>& xml);

    // The DAMDFE of the manifests in E, A or C or in contingency form, merged into one file and opened.
    // The merged file's path; empty when nothing was printed.
    QString previewMDFe(db::Query& selecao);
    QString previewMDFe(db::Query& selecao, const PdfMDFe& pdf);
    // The same manifests printed on `impressora` by the component, then the run's message; nothing
    // selected: its warning and a silent abort.
    void imprimirMDFe(db::Query& selecao, const QString& impressora);
    void imprimirMDFe(db::Query& selecao, const ImpressaoMDFe& imprime);
    // The selection's current manifest has a DAMDFE: E, A or C, or emitted in contingency.
    static bool damdfeDisponivelMDFe(db::Query& selecao);

private:
    void log(const QString& texto, const QColor& cor = Qt::black) const;
    ContextoOperacoesMDFe c_;
    EnvioMDFe& envio_;
};

} // namespace kavro::edoc
