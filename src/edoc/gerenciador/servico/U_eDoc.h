#pragma once
// TF_eDoc: the fiscal-document manager of the service back-end ("Gerenciador e-Doc"), for companies
// whose MENSAGEIRO is "M": the native manager's frame (TF_eDoc_Base) with every exchange with the tax
// authority through the fiscal-document service. It has no fiscal components and no workstation
// printer box; the user's e-doc printer is CheckUtilizaImpressaoEdoc with ComboBoxImpressoras, kept in
// the user's preference row. The factory makes one per use (instalaGerenciadorEdocServico,
// U_ControleTipoDocumento.h); while it
// is shown it is F_eDoc. The roads the frame runs the workflows over are the service's (rotasServico:
// RotaNFeServico, EnvioCTeServico, EnvioMDFeServico, ServicoNFSe, the papers PapeisEdocServico), handed
// by the factory.
//
// The service's conventions are plain units beside it: the connection (ConexaoServicoEdoc), the reply
// reader and result builder (RetornoServicoEdoc), the printer choice (PreferenciaImpressoraEdoc).
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/rotas/servico/EnvioCTeServico.h"
#include "edoc/papeis/ImpressaoCTe.h"
#include "edoc/rotas/servico/EnvioMDFeServico.h"
#include "edoc/rotas/servico/RotaNFeServico.h"
#include "edoc/rotas/servico/EventosMDFeServico.h"
#include "edoc/rotas/servico/RetornoServicoEdoc.h"
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include <QPointer>
#include <QVariant>

class QCheckBox;

namespace kavro::edoc {

struct ContextoAcompanhamentosEdoc;
class TF_eDocCancelamento;
class TF_eDocNFeCancelamento;

class TF_eDoc : public TF_eDoc_Base {
    Q_OBJECT

public:
    explicit TF_eDoc(QWidget* parent = nullptr);
    ~TF_eDoc() override;

    // --- The e-doc printer of the group "Gerenciador e-Doc"
    QCheckBox* CheckUtilizaImpressaoEdoc = nullptr;   // "Utilizar Gerenciador eDoc"
    QComboBox* ComboBoxImpressoras = nullptr;          // the company's impressoras_edoc

    // --- Entry operations
    TNFe gerenciarNFe(int id_nota_fiscal) override;
    void gerenciarRomaneio() override;
    // The CT-e and trip tabs go through the service (U_eDoc_CTe.cpp), the MDF-e tab too (U_eDoc_MDFe.cpp).
    // The NFS-e tab is the frame's.
    void gerenciarCTe() override;
    void gerenciarViagem() override;

    // --- The frame
    void FormCreate(QObject* Sender) override;
    void FormCloseQuery(QObject* Sender, bool& canClose) override;
    std::unique_ptr<IImplementsEdoc> interfaceEdoc() override;

    // --- The service connection
    // setarParametrosEDoc (configurarParametrosEdoc): the company of datasetAtual's parameters checked
    // in order and the connection set from them, the company's CNPJ (cnpj Null) or the one named in the
    // cookie. A failure clears the connection and shows its error box titled with the form's caption;
    // nothing is raised and nothing is sent until a preparation succeeds.
    void setarParametrosEDoc(const QVariant& cnpj);
    void configurarParametrosEdoc(const QVariant& cnpj) { setarParametrosEDoc(cnpj); }
    void abrirParametros() override { setarParametrosEDoc(QVariant()); }

    // --- Replies of the service
    // The visible tab as the reader sees it.
    AbaRetornoServico abaRetorno() const;
    core::TRetornoManager normalizarRetorno(const QString& linha, double id_documento);
    core::TRetornoManager montarRetornoNFe(int id_documento, const QString& chave, bool reconsultar, const QString& forma,
                                           const QString& linha);
    // By the visible kind: the MDF-e consult on the MDF-e tab, the CT-e's in CT-e context, else the NF-e's.
    core::TRetornoManager consultarPorChave(const QString& chave, double id_documento);
    core::TRetornoManager consultarNFe(const QString& chave, double id);
    QString descricaoSituacao(const QString& situacao) const;
    // A file the service answered the address of, downloaded from the company's own service into
    // `arquivo` (every print, preview and export road of this form); answers the file written.
    QString baixarArquivoEdoc(const QString& endereco, const QString& arquivo) const;

    // --- Status box and emission mode through the service (the lists, forms, contingency and
    // certificate over the status road, rotasServico)
    void alterarModoFacade() override;
    void alterarModoNFe(const QString& modo);
    void atualizarStatusFacade() override;
    void atualizarStatusNFe();
    // The service's mode in force when the form is shown (CT-e context, MDF-e tab, else NF-e); when the
    // service cannot be reached, FSemControle and the communication-failure panel.
    void lerModoAtual();
    bool verificaCertificadoVencidoStatus(const QString& retorno) { return verificaCertificadoVencido(retorno); }
    void desabilitaItemModo(QComboBox* combo, int indice, bool desabilitar) { desabilitarItemModo(combo, indice, desabilitar); }
    bool permiteContingenciaFSDA(double codigo_empresa) const;
    void Registra_Log_Retorno(const QString& form, const QString& action, const QString& obs);

    // --- The user's e-doc printer preference
    void abrirPreferenciasUsuario() override { carregarPreferenciaImpressora(); }
    void carregarPreferenciaImpressora();
    void CheckUtilizaImpressaoEdocClick();
    void carregarImpressorasEdoc(const QString& lista, const QString& impressoraAtual);
    void ComboBoxImpressorasCloseUp();
    void gravarPreferenciaImpressora();
    // impressoraEdoc / impressoraEdocEscolhida: the printer the service prints on; empty for its default.
    QString impressoraEdoc() const;

    // --- "Envia" and "Resolve"
    void btnEnviaClick();
    void btnResolveClick();
    // The dispatchers by tab: MDF-e, CT-e context, NFS-e, and the NF-e send or resolve otherwise.
    void enviarFacade();
    void resolverFacade();

    // --- The NF-e road through the service (U_eDoc_NFe.cpp); the road is RotaNFeServico, the workflow
    // the frame's FluxoNFe
    ContextoEnvioNFeServico contextoRotaNFe();
    RotaNFeServico rotaNFeServico();
    ContextoEnvioNFeComum contextoFluxoNFe() override;
    // The roads of the service's emission mode over this form: every kind, the NF-e's cancellation with
    // its parameters, through the fiscal-document service.
    RotasEdoc rotasServico();
    void enviarNFe(db::Query& selecao);
    core::TRetornoManager enviarLoteNFe(db::Query& selecao);
    void buscarXmlNFe(const core::TRetornoManager& resultado);
    void descartarNFe(const QString& chave);
    void exportarXmlNFe(const QString& chave, const QString& caminho, double id);
    QString buscarXmlCancelamentoNFe(const QString& chave);
    void setarSituacaoNFeCancelada(double id_nota_fiscal, const QString& chave_acesso, const QString& numero_protocolo_cancelamento,
                                   const QString& data_cancelamento);
    // The NF-e's TX2 with this form's options: the preference row's printer, every presumed-credit
    // item, every referenced document.
    void gerarTX2NFe(TNFe& nfe);
    QVariant impressoraTX2NFe() const;
    // The follow-up points of the sends and resolves (their service implementation is installed by
    // instalaFabricaAcompanhamentosServico; none does nothing).
    IAcompanhamentosEdoc& acompanhamentosServico();
    IAcompanhamentosEdoc& acompanhamentosNFSe() override { return acompanhamentosServico(); }
    // An NFS-e the service reports cancelled, recorded as the service records an NF-e.
    void nfseCancelada(const core::TRetornoManager& r) override;

    // --- The follow-ups around an authorisation (U_eDoc_Acompanhamentos.cpp): the native manager's
    // with this manager's differences (DiferencasAcompanhamentosEdoc::gerenciadorServico), reached
    // through acompanhamentosServico(); the "Monitoramento" button, the re-send's slips, the romaneio
    // tab's carrier e-mail and expedition file, and the points the cancellation and the undo call.
    ContextoAcompanhamentosEdoc contextoAcompanhamentos();
    void BtnMonitoramentoClick();
    void enviarXmlMonitoramentoViagem();
    void cancelarMonitoramentoViagem();
    void cancelarFaturamentoSupplierPay(double id_nota_fiscal);
    // The undo of billing, inside the row's unit of work: a refusal raises for the caller to roll back.
    void enviarReclassificacaoWebhook(const QString& AId_Reclassificacao, const QString& AOperacao);
    static bool romaneioPossuiReclassificacao(double sequencial_romaneio);
    // On the romaneio tab, after a send or a re-send: the carrier's e-mail, then the expedition files.
    void enviarAcompanhamentosRomaneio(db::Query& selecao);
    // "Reenvia Email" on the NF-e and romaneio tabs: the slips of the frame's re-send
    // (reenviarBoletosFaturamento), then the romaneio tab's follow-ups.
    void btnReenviaClick();

    // --- CT-e and trips through the service (U_eDoc_CTe.cpp, U_eDoc_CTeStatus.cpp; the rules are
    // EnvioCTeServico's, the lists and checks the frame's)
    EnvioCTeServico envioCTeServico();
    PassosCTeGerenciador passosCTeGerenciador() override;
    // The opened list's service parameters (its issuer's CNPJ), certificate, reasons and CT-e modes.
    void preparaCaixaStatusCTeServico(db::Query& lista);
    // The company's versao_cte_modal, trimmed ("4.00": one CT-e per request; else batches).
    QString versaoCTeModal() const;
    // The CT-e document: the TX2 definition, then its "emaildestinatario=" line.
    void gerarTX2CTe(TCTe& cte);
    core::TRetornoManager transmitirCTe(db::Query& selecao);
    void aplicarSituacaoCTe(const core::TRetornoManager& resultado, bool aplicaDigitacao);
    void setarXmlCTe(const core::TRetornoManager& resultado);
    void descartarCTe(const QString& chave);
    QString buscarXmlCancelamentoCTe(const QString& chave);
    void exportarXmlCTe(const QString& chave_acesso, const QString& pasta);
    // The status refresh while "Atualiza" is enabled; an expired certificate keeps it disabled.
    void atualizarStatusCTe();
    void lerStatusCTe(const QString& resposta);
    // "Atualiza" of the CT-e and MDF-e tabs (only while the button is enabled): the service's status at
    // `caminho` shown by `ler`, the log cleared and the timer on; an expired certificate keeps the
    // button off.
    void consultaStatusServico(const QString& caminho, const std::function<void(const QString& resposta)>& ler);
    void alterarModoCTe(const QString& modo);
    // The cancellation facade's CT-e branch is the frame's cancelarCTeFacade and walk over this form's
    // road; the walk's dialog step: mostrarDialogoCancelamentoCTe, then, confirmed, the status once.
    void dialogoCancelamentoCTe() override;
    void cancelarCTe(double id_cte);
    void setarSituacaoCTeCancelado(const QString& chave_acesso, const QString& tipo, double id_cte);
    // The cancellation dialog of the CT-e branch (TF_eDocCancelamento, its justification cleared, shown
    // modally); it answers through dadosCancelamentoNFe. Tests replace it.
    std::function<void()> mostrarDialogoCancelamentoCTe;
    // Voiding: the CT-e voiding form in CT-e context; the MDF-e tab's row (its road's); the NF-e and
    // NFS-e form otherwise.
    void inutilizarFacade();
    // "Averbar Seguro" and the run with its status refresh (`atualiza`).
    void averbarSeguroCTe(db::Query& selecao, bool atualiza);
    void processarAverbacaoCTe(db::Query& selecao, bool atualiza) { averbarSeguroCTe(selecao, atualiza); }
    // The tab changes (U_eDoc_CTeAbas.cpp): the trip tab with its issuer's settings, CT-e modes and
    // status; the romaneio tab with no issuer and the NF-e modes; the MDF-e tab's row is
    // configurarAbaMDFe.
    void configurarAbaAtiva() override;
    void atualizarBotoesAba();
    // The CT-e branches of the e-mail and print facades (U_eDoc_CTeImpressao.cpp); the e-mail's walk
    // is the papers road's (PapeisEdocServico).
    void gerenciaReenvioEmailsCte(db::Query& selecao) { reenviaEmailsCTe(selecao); }
    void enviarEmailCTe(const QString& chave_acesso, double id_cte, double id_entidade, const QString& numero_documento, const QString& nome);
    void imprimeCTe();
    ImpressaoCTe impressaoCTeServico();
    bool validarTagsCTe(const QString& numero, double id_cte) { return validarDadosCTe(numero, id_cte); }
    // The CT-e checks and look-ups under this form's names (U_eDoc_CTe.cpp).
    static bool cteComRecebimento(double id_cte);
    static bool possuiGuiaRecolhimento(double codigo_empresa, double id_ordem_compra_gado);
    static double empresaNotaFiscal(double id_nota_fiscal);
    // On the point of sale's connection (conexaoPontoVenda; the shared one when not set).
    double empresaCupom(double id_cupom) const;

    void liberaReferenciaGlobal() override;

    // --- Print mode and papers (the base's U_eDoc_Formulario.cpp and U_eDoc_Documentos.cpp): the
    // follow-ups of "Documentos" are this manager's, the printed invoices are cancelled through its
    // dialog (U_eDoc_CancelamentoImpressao.cpp)
    IAcompanhamentosEdoc& acompanhamentosGerenciador() override { return acompanhamentosServico(); }
    bool cancelamentoComVariosDocumentos() const override;

    // --- Point-of-sale coupons (U_eDoc_Cupons.cpp): the frame's coupon unit, with this manager's coupon
    // document (the homologation name of an NFC-e's consumer, the intermediary indicator by layout)
    void ajustaContextoCupons(ContextoCuponsEdoc& contexto) const override;

    // --- MDF-e through the service (U_eDoc_MDFe.cpp, U_eDoc_MDFe_Eventos.cpp); the rules are
    // EnvioMDFeServico's and EventosMDFeServico's, the tab is the frame's
    // The MDF-e tab alone over IN-list key 16, the issuer's service parameters, the certificate, the
    // reasons and the two modes, shown modally; an empty list warns and shows nothing.
    void gerenciarMDFe() override;
    void configurarAbaMDFe() override;
    bool abaMDFeAtiva() const { return abaMDFeVisivel(); }
    void marcarTodosMDFe(int valor) { marcarMDFe(valor); }
    void inverterSelecaoMDFe() { inverterMDFe(); }
    EnvioMDFeServico envioMDFeServico();
    EventosMDFeServico eventosMDFeServico(EnvioMDFeServico& envio);
    // "Atualiza" on the MDF-e tab (only while the button is enabled): the environment, the mode and the
    // authority's situation; an expired certificate stops it before the timer.
    void atualizarStatusMDFe();
    void alterarModoMDFe(const QString& modo);
    PassosMDFeGerenciador passosMDFeGerenciador() override;
    core::TRetornoManager consultarMDFe(const QString& chave, double id_mdfe);
    // The cancellation: the check (A and E pass; nothing selected warns), the service manager's dialog,
    // each selected manifest, the reselection.
    bool validarCancelamentoMDFe(db::Query& selecao);
    void cancelarMDFe(db::Query& selecao);
    // "Encerra": the status, each selected manifest closed, the reselection.
    // "Inserir Condutor": the driver search, then the insertion through the service.
    void btnInserirCondutorClick() override;
    bool verificaSelecaoReenviarEmailMDFe(db::Query& selecao);
    // "Deseja reenviar o email da MDFe?", then each selected manifest mailed.
    void gerenciaReenvioEmailsMDFe(db::Query& selecao);
    void enviarEmailMDFe(const QString& chave, double id_mdfe, const QString& numero);
    bool verificaSelecaoExportaXMLMDFe(db::Query& selecao);
    void exportarXmlMDFe(const QString& chave, const QString& pasta);
    // The DAMDFE of the printable selected manifests merged and opened; the merged file.
    QString previewMDFeServico(db::Query& selecao);
    // The printable selected manifests printed by the service on the user's e-doc printer.
    void imprimirMDFe(db::Query& selecao);
    // A manifest not in D or C holds the CT-e (id_nota_fiscal 0) or the NF-e (id_cte 0).
    bool existeMDFeAtivo(double id_cte, double id_nota_fiscal) const;

    // --- Cancellation through the service (U_eDoc_Cancelamento.cpp; the road is RotaNFeServico,
    // the walk and the checks CancelamentoNFe's, the dialog TF_eDocCancelamento)
    QPointer<TF_eDocCancelamento> F_eDocCancelamento;
    void btnCancelaClick();
    std::shared_ptr<void> abreDialogoCancelamentoNFe(db::Query& selecao) override;
    bool mostraGrupoCancelamento() const override { return abaExibida(TabSheetNFe); }
    core::TRetornoManager validaRetornoCancelamento(const QString& retorno, double id_nota, const QString& chave_acesso);
    // The MDF-e branch of the facade (the CT-e branch is the frame's cancelarCTeFacade).
    bool cancelarMDFeDaAba() override;

    // --- E-mail through the service (U_eDoc_Email.cpp; the road is EmailNFeServico)
    void gerenciaReenvioemails(db::Query& query) { reenviaEmailsNFe(query); }
    void enviarEmailNFe(const QString& chave_acesso, double id_nota, double id_entidade, const QString& numero_documento,
                        const QString& nome_destinatario);

    // --- Export, print and preview through the service (U_eDoc_Impressao.cpp; the roads are
    // ImpressaoDocumentosEdoc with the service's documents and ImpressaoServicoEdoc; the papers road
    // PapeisEdocServico walks the selections)
    void imprimeFacade();
    void btnImprimeClick() { imprimeFacade(); }
    void configurarImpressaoUnidadeTributada();
    // --- "Desfazer Faturamento" (U_eDoc_DocumentosFinanceiros.cpp): the native road without the
    // closed-remittance check; "Documentos" is the frame's, with this form's rule of returns
    void btnDesfazerClick();
    bool devolucaoDocumentosPeloParametro() const override { return true; }
    // The MDF-e branch of "Imprime" (U_eDoc_MDFe_Eventos.cpp; the CT-e one is imprimeCTe).
    void imprimeMDFe();

protected:
    void configurarConexaoServico() override;
    void aposPreferenciasUsuario() override { lerModoAtual(); }
    bool paraExibicaoSemIntervaloEPEC() const override { return true; }

private:
    // "Envia" and "Resolve": the invoicing-date check, the refusal without control, the buttons off
    // around the dispatcher.
    void despachaComControle(const QString& avisoSemControle, void (TF_eDoc::*despacho)());
    // The company's parameters checked in order; the first missing one raises its message.
    ParametrosServicoEdoc parametrosVerificados() const;
    // Closes every query of the form (fechaConsultasForm).
    void fechaConsultasForm();
    bool preferenciaImpressoraAberta() const;
    QString cnpjEmitente_;   // the issuer named by the last preparation; empty for the company's own

    // --- The follow-ups (U_eDoc_Acompanhamentos.cpp)
    void ligaAcompanhamentos();

    // --- The cancellation of printed invoices (U_eDoc_CancelamentoImpressao.cpp)
    void ligaCancelamentoImpressao();
    CancelamentoNFe cancelamentoImpressao();
    QPointer<TF_eDocNFeCancelamento> dialogoCancelamentoImpressao_;

    // --- Export, print and preview (U_eDoc_Impressao.cpp)
    void ligaImpressao();
    void ligaDocumentos();
    ImpressaoDocumentosEdoc impressaoDocumentos();

    // --- Cancellation (U_eDoc_Cancelamento.cpp)
    void ligaCancelamento();
    ContextoCancelamentoNFe contextoCancelamentoGerenciador() override;
    // The service's road with the cancellation's parameters (each walk's one road).
    RotaNFeServico rotaCancelamentoNFe();

    // --- The CT-e tabs' buttons (U_eDoc_CTe.cpp)
    void ligaCTeServico();
    std::unique_ptr<IAcompanhamentosEdoc> acompanhamentosServico_;

    // --- MDF-e through the service (U_eDoc_MDFe.cpp): the trip and load-list scrolls
    void ligaMDFeServico();
};

// The service manager while it is shown; nullptr otherwise.
extern TF_eDoc* F_eDoc;

// IImplementsEdoc over a service manager form.
class GerenciadorEdocServico : public GerenciadorEdocFormulario {
public:
    explicit GerenciadorEdocServico(TF_eDoc* form, bool liberaFormulario = true) : GerenciadorEdocFormulario(form, liberaFormulario) {}

    TF_eDoc* form() const { return static_cast<TF_eDoc*>(form_.data()); }
    // The service manager names no CT-e issuer: the CT-e's own row does.
    void fncSetEmitenteCTe(double) override {}
};

// The follow-up points of the service manager (the follow-ups' own implementation installs itself).
using FabricaAcompanhamentosServico = std::function<std::unique_ptr<IAcompanhamentosEdoc>(TF_eDoc&)>;
void instalaFabricaAcompanhamentosServico(FabricaAcompanhamentosServico fabrica);

// Installs the one set of follow-ups, with the service manager's differences, as the maker of every
// new service manager.
void instalaAcompanhamentosEdocServico();

} // namespace kavro::edoc
