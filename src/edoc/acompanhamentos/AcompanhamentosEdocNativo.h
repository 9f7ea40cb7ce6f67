#pragma once
// The follow-ups of the native manager around an NF-e's authorisation, over the manager's context (its
// log, its tabs, its selection, its NF-e component and lists): Supplier Pay (pre-authorisations,
// invoicing, slips, cancellation), the card pre-authorisation check and capture, the slips by the
// remittance type of the account (the slip engine or the slip-registration service), the carrier's
// e-mail, the customer's expedition file, the trip monitoring, the traceability send and the webhook
// reclassification. Each follow-up logs and goes on, except where its rule raises (a pre-authorisation,
// a cancellation, the webhook). Outside services are reached through their interface headers.
#include "banking/boletos/IImpressaoBoleto.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "expedicao/ArquivoExpedicaoEdoc.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QWidget;

namespace kavro::report {
struct Document;
}

namespace kavro::edoc {

class TspdNFe;

// Where the service manager's follow-ups differ from the native manager's: switches of the one set of
// follow-ups, off for the native manager.
struct DiferencasAcompanhamentosEdoc {
    // The carrier's e-mail is its one notification row, without the invoices' XML and DANFE.
    bool transportadoraSemAnexos = false;
    // The carrier's addresses: every address of its entity, with the company's own billing sender
    // (KAVRO_FIS.EMPRESA), instead of its 'FA' addresses with the sales parameters' sender.
    bool transportadoraTodosEnderecos = false;
    // The carrier notification's key and company: the selection's last document (not its first).
    bool transportadoraUltimoDocumento = false;
    // Return notes ("DE") get slips only when the company's DEVOLUCAO_ENTRADA_BOLETO is 1; a last
    // document that is one then sets NotaDevolucao and previews the slips.
    bool boletoDevolucaoPorParametro = false;
    // The registration road logs its own line, waits for no processing, hands no log to the consult and
    // ends by opening the first title's stored slip instead of the merged print.
    bool plugBoletoAbreBoletoGerado = false;
    // The expedition e-mail's addresses without the join to the company's fiscal-document parameters.
    bool expedicaoSemParametrosEdoc = false;
    // The trip-monitoring form writes its progress lines into the manager's log (its own text stays
    // empty) instead of handing them back as one text.
    bool monitoramentoNoLog = false;

    // The service manager's set.
    static DiferencasAcompanhamentosEdoc gerenciadorServico();
};

struct ContextoAcompanhamentosEdoc {
    ui::Progress log;
    std::function<banking::boletos::GerenciadorBoleto()> gerenciadorBoleto;   // the manager as its slip forms ask it
    ui::Progress progresso;                         // the log as the outside clients write there (their lines' own look)
    std::function<bool()> abaRomaneio;              // the romaneio tab is the one shown
    std::function<bool()> abaNFe;                   // the NF-e tab is the one shown
    std::function<double()> empresa;                // the company of the visible tab
    TspdNFe* spdNFe = nullptr;
    std::function<QString()> caminhoRtm;            // the DANFE template
    std::function<QString()> numeroPedido;          // numero_pedido of the romaneio list's current row
    std::function<QVariantList()> romaneios;        // SEQUENCIAL_ROMANEIO of every row of the romaneio list
    std::function<double()> idNFeAtual;             // id_nota_fiscal of the NF-e list's current row
    std::function<bool(const QString& pergunta)> confirma;
    QString pasta;                                  // the temporary folder, with its separator
    QWidget* dono = nullptr;
    DiferencasAcompanhamentosEdoc diferencas;       // the native manager's: none
    std::function<void(report::Document documento, bool naImpressora)> saida;   // the pallet voucher's preview
};

class AcompanhamentosEdocNativo : public IAcompanhamentosEdoc {
public:
    explicit AcompanhamentosEdocNativo(ContextoAcompanhamentosEdoc contexto);

    void validarPreAutorizacoesSupplierPay() override;
    void verificaPreAutorizacaoCartao() override;
    void enviarFaturamentoSupplierPay() override;
    void solicitarBoletosSupplierPay() override;
    void capturarTransacoesCartao() override;
    void processarBoletosPorTipoRemessa(db::Query& selecao) override;
    void enviarViagemMonitoramentoRomaneios() override;
    void enviarRomaneiosSafeTrace() override;
    // The load lists of IN-list key 14 (their masters when transshipped) through the trip-monitoring
    // form, for the companies that monitor with layout 'T' or 'A'; only lists with no pending invoice
    // and status P or 0. A failure of one list is its red line and the next follows.
    void integrarMonitoramentoViagens() override;
    void cancelarFaturamentoSupplierPay(double id_nota) override;
    void cancelarViagemMonitoramentoRomaneios() override;
    void EnviarEmailTransportadora(db::Query& selecao) override;
    void enviarArquivoExpedicaoClientes(db::Query& selecao) override;
    void gerarEnviarBoletos(db::Query& selecao, int operacao) override;
    void enviarReclassificacaoWebhook(const QString& id, const QString& operacao) override;

    // The slip roads.
    QString tipoRemessaConta();
    QString tipoRemessaDocumentos() override;
    bool verificaContasBoletoHomologadas() override;
    void processarPlugBoleto() override;
    void previewValePallet(db::Query& selecao) override;
    void imprimirBoletosPlugBoleto();
    // The title's nosso número as its own unit (a savepoint inside a caller's transaction); a failure
    // is logged in red and answers false.
    bool gerarNossoNumero(double sequencialTitulo);
    static bool romaneioPossuiItensLote(double romaneio);
    // The company's DEVOLUCAO_ENTRADA_BOLETO (null as 0) is 1: return notes get slips too.
    static bool geraBoletoDevolucao(double codigo_empresa);

    ArquivoExpedicaoEdoc& expedicao() { return expedicao_; }

private:
    void log(const QString& texto, const QColor& cor = Qt::black);
    void supplierPay(const char* rotina, int filtrarAutorizada, const QString& inicio, const QString& fim, bool levanta, bool voltaP);
    void cartoes(bool captura);
    std::unique_ptr<db::Query> parametrosPlugBoleto();
    // The titles' keys the slip-registration query reads: the load lists' invoices (key 9) on the
    // romaneio tab, the current NF-e's titles (key 10) otherwise.
    void preparaChavesTitulos();

    ContextoAcompanhamentosEdoc c_;
    ArquivoExpedicaoEdoc expedicao_;
};

// Installs the native follow-ups as the maker of every new native manager.
void instalaAcompanhamentosEdocNativo();

} // namespace kavro::edoc
