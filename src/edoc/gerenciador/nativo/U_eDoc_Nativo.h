#pragma once
// TF_eDoc_Nativo: the fiscal-document manager of the native back-end ("Gerenciador e-Doc") on the
// frame both managers share (TF_eDoc_Base): NF-e, CT-e and MDF-e through the fiscal components. An
// entry operation chooses the tab, loads its documents, prepares the emission-mode and status box and
// shows the form modally; the form frees itself once the entry operation returns. While it is shown it
// is F_eDoc_Nativo.
//
// What stays here needs a fiscal component, the workstation's printer box or a component unit
// (StatusServicoEdoc, EmailDocumentosEdoc, ImpressaoDocumentosEdoc, OperacoesMDFe); the roads the frame
// runs the workflows over are the components' (rotasComponentes: RotaNFeComponente, EnvioCTe, EnvioMDFe,
// the service's ServicoNFSe, the papers PapeisEdocComponente), handed by the factory. The rest is the
// frame's.
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/rotas/componente/CancelamentoCTe.h"
#include "edoc/papeis/CartaFreteEdoc.h"
#include "edoc/motor/DocumentoCTe.h"
#include "edoc/rotas/componente/EnvioMDFe.h"
#include "edoc/papeis/ImpressaoCTe.h"
#include "integrations/U_AverbacaoSeguro.h"
#include "edoc/motor/ValidacaoCTe.h"
#include "edoc/rotas/componente/OperacoesMDFe.h"
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/rotas/componente/OperacoesMDFe.h"
#include "edoc/gerenciador/quadro/U_eDoc_Base.h"

#include <QPointer>
#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace kavro::db {
class DatasetModel;
class Query;
}

namespace kavro::report {
struct Document;
}

namespace kavro::edoc {

class EmailDocumentosEdoc;
class ImpressaoDocumentosEdoc;
class AverbacaoCTe;
class EnvioCTe;
class IRotaInutilizacao;
class RotaNFeComponente;
struct ContextoEnvioNFe;
class TF_eDocNFeCancelamento;

class TF_eDoc_Nativo : public TF_eDoc_Base {
    Q_OBJECT

public:
    explicit TF_eDoc_Nativo(QWidget* parent = nullptr);
    ~TF_eDoc_Nativo() override;

    // --- The workstation's printer box of the group "Gerenciador e-Doc"
    QComboBox* cmbImpressoras = nullptr;

    // --- Form state of the component roads
    bool FIs_NFCe = false;
    int FIntervaloConsultaSefaz = 5000;
    int FNumeroTentativas = 2;
    QString FNomeImpressora;

    // The fiscal components: NF-e, CT-e and MDF-e from the factory, NFC-e for a model-65 NF-e.
    std::unique_ptr<TspdNFe> spdNFe;
    std::unique_ptr<TspdCTe> spdCTe;
    std::unique_ptr<TspdMDFe> spdMDFe;
    std::unique_ptr<TspdNFCe> spdNFCe;

    // --- Entry operations (IImplementsEdoc through GerenciadorEdocNativo)
    TNFe gerenciarNFe(int id_nota_fiscal) override;
    void gerenciarRomaneio() override;
    void gerenciarMDFe() override { abrirGerenciadorMDFe(); }

    void FormCreate(QObject* Sender) override;
    std::unique_ptr<IImplementsEdoc> interfaceEdoc() override;

    // --- Status box and emission mode through the components (the lists, forms, contingency and
    // certificate over the status road, rotasComponentes)
    void carregarModosNFCe();
    void alterarModoFacade() override;
    void alterarModoNFe(const QString& modo);
    void consultarStatusServicoNFe();
    void consultarStatusServicoCTe();
    void consultarStatusServicoMDFe();
    void exibirStatusNFCe();
    void atualizarStatusFacade() override;
    void atualizarStatusNFe();

    void cmbImpressorasCloseUp();

    // --- E-mail of documents (EmailDocumentosEdoc)
    void enviarEmailNFe(const QString& chave_acesso, double id_nota, double id_entidade, const QString& numero_documento,
                        const QString& nome_destinatario, int codigo_empresa, const QStringList& xml, bool log);
    void enviarEmailCTe(const QString& chave_acesso, double id_cte, double id_entidade, const QString& numero_documento,
                        const QString& nome, int codigo_empresa, const QStringList& xml, bool log);
    void gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao);
    void gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao);
    void btnReenviaClick();
    void Q_ParametrosAfterOpen(db::Query& q) override;

    // --- Export, print and preview (ImpressaoDocumentosEdoc); the pre-printed forms and the facades
    // both managers share are the frame's
    // The XML of one selected NF-e written into a folder (key, folder, id).
    std::function<void(const QString& chave, const QString& caminho, double id_nota_fiscal)> exportarXmlNFeSelecao;
    void imprimeFacade();
    void btnImprimeClick() { imprimeFacade(); }
    void liberarIcmsStRetido(const QString& nota_saida);
    // --- NF-e send, resolve, result line, XML export, EPEC and voiding (U_eDoc_Nativo_Envio.cpp; the
    // road itself is RotaNFeComponente, the workflow the frame's FluxoNFe)
    // The follow-ups around an authorisation; made by criarAcompanhamentosEdoc on first use.
    std::unique_ptr<IAcompanhamentosEdoc> acompanhamentos;
    IAcompanhamentosEdoc& acompanhamentosEdoc();
    void btnEnviaClick();
    void enviarNFe(db::Query& selecao);
    core::TRetornoManager enviarLoteNFe(db::Query& selecao);
    core::TRetornoManager montarRetornoNFe(int id, const core::TRetornoManager& leitura, const QString& modo, bool = false);
    core::TRetornoManager normalizarRetorno(const core::TRetornoManager& leitura, double id);
    core::TRetornoManager consultarNFe(const QString& chave, double id);
    void btnResolveClick();
    void resolverFacade();
    // Writes the selected NF-e's stored XML into `caminho` (the export walk's call; `chave` and `id`
    // are not used: every selected NF-e is written once).
    void exportarXmlNFe(const QString& chave, const QString& caminho, double id_nota_fiscal);
    bool romaneioSemChaveAdquirente(int romaneio);
    void enviar_nfeEpec_completo(db::Query& q_notas);
    void inutilizarFacade();
    // The voiding road of the manager's own NF-e component.
    std::unique_ptr<IRotaInutilizacao> rotaInutilizacaoNFe();
    core::TRetornoManager InutilizarNFe(const QString& aAno, const QString& aCNPJCPF, const QString& aModelo, const QString& aSerie,
                                        const QString& aNFIni, const QString& aNFFin, const QString& aJustificativa);
    // --- NFS-e through the service (the tab is the frame's, U_eDoc_NFSe.cpp; here U_eDoc_Nativo_NFSe.cpp)
    IAcompanhamentosEdoc& acompanhamentosNFSe() override { return acompanhamentosEdoc(); }
    void nfseCancelada(const core::TRetornoManager& r) override;

    ContextoEnvioNFeComum contextoFluxoNFe() override;
    // The roads of the components' emission mode over this form: NF-e, CT-e and MDF-e through its
    // components, the NF-e's cancellation through the NF-e or NFC-e component, NFS-e through the service.
    RotasEdoc rotasComponentes();
    // --- The follow-ups' context and the "Monitoramento" button (U_eDoc_Nativo_Acompanhamentos.cpp; the
    // rules are AcompanhamentosEdocNativo)
    ContextoAcompanhamentosEdoc contextoAcompanhamentos();
    void BtnMonitoramentoClick();

    // --- NF-e cancellation (U_eDoc_Nativo_Cancelamento.cpp; the road itself is CancelamentoNFe, the
    // dialog TF_eDocNFeCancelamento; the data it answers are the frame's dadosCancelamentoNFe)
    // The dialog of the running cancellation (the dialog unit's form variable).
    QPointer<TF_eDocNFeCancelamento> F_eDocNFeCancelamento;
    // The follow-up point after an NF-e's cancellation (Supplier Pay).
    void btnCancelaClick();
    std::shared_ptr<void> abreDialogoCancelamentoNFe(db::Query& selecao) override;
    bool mostraGrupoCancelamento() const override;
    void cancelarNFeBanco(int id_nota_fiscal, const QDateTime& data_cancelamento);
    void cancelarCTeBanco(int id_cte, const QString& data_cancelamento);
    void setarSituacaoNFeCancelada(double id_nota_fiscal, const QString& protocoloCancelamento, const QString& dataCancelamento,
                                   const QString& xmlDestinatario);
    bool mdfeBloqueiaDocumento(double idCTe, double idNotaFiscal);
    void InformacoesDoCancelamento(QObject* sender);
    void cancelarFaturamentoSupplierPay(double id_nota_fiscal);

    // --- CT-e and trips (U_eDoc_Nativo_CTe.cpp; the rules are SituacaoCTe, CancelamentoCTe, ConsultasCTe)
    void gerenciarCTe() override;
    void gerenciarViagem() override;
    void dialogoCancelamentoCTe() override;
    std::shared_ptr<void> abreDialogoCancelamentoCTe() override;
    void cancelarCTe(double id_cte);
    void exportarXmlCTe(const QString& chave_acesso, const QString& pasta, const QString& xml);
    void desfazerFaturamentoCTe(double id_viagem, double id_cte);

    // --- Undo invoicing (U_eDoc_Nativo_Documentos2.cpp); the documents, certificates, freight
    // letters, fuelling orders and receipts are the frame's
    void btnDesfazerClick();
    bool titulosBaixados();
    IAcompanhamentosEdoc& acompanhamentosGerenciador() override { return acompanhamentosEdoc(); }
    bool cancelamentoComVariosDocumentos() const override;

private:
    void ligaDocumentos();

private:
    ContextoEnvioNFe contextoRotaNFe();
    RotaNFeComponente rotaNFeComponente();
    void ligaEnvio();
    void ligaAcompanhamentos();
    void preparaCaixaStatusNFe();
    void preparaCaixaStatusNFCe();
    EmailDocumentosEdoc emailDocumentos();
    void ligaImpressao();
    ImpressaoDocumentosEdoc impressaoDocumentos();
    void ligaCancelamento();
    // The status box, parameters and certificate notice of the CT-e and trip lists.
    void preparaCaixaStatusCTe();
    CancelamentoCTe cancelamentoCTe();
    ContextoCancelamentoNFe contextoCancelamentoGerenciador() override;
    TF_eDocNFeCancelamento* criaDialogoCancelamento(db::Query& selecao);
    // reselecionarNFe of the cancellation: the rows marked again, the NF-e tab's list reopened.
    void liberaReferenciaGlobal() override;
    void configurarConexaoServico() override;
    void preparaCaixaStatusOrdemCompra() override { preparaCaixaStatusNFe(); }

    // --- CT-e send, resolve, status, mode and print (U_eDoc_Nativo_EnvioCTe.cpp; the rules are EnvioCTe;
    // the insurance and the grids' marks are the frame's)
public:
    bool validaEnvioCTe(const QString& operacao);
    core::TRetornoManager transmitirCTe(db::Query& selecao);
    void setarFormaEmissaoCTe(TCTe& cte);
    void atualizarStatusCTe();
    void alterarModoCTe(const QString& modo);
    // "Averbar Seguro": the run over the CT-e selection; a failure outside the run is written in red.
    void averbarSeguroCTe(db::Query& selecao);
    // The CT-e branches of "Imprime" and "Preview"; the conference page's lists from the CT-e's own tables
    // (tests replace them).
    FonteDacteConferencia fonteDacteConferencia = fonteDacteConferenciaCTe();
    void imprimeCTe();

private:
    EnvioCTe envioCTe();
    PassosCTeGerenciador passosCTeGerenciador() override;
    ImpressaoCTe impressaoCTe();

    // --- MDF-e through the component (U_eDoc_Nativo_MDFe.cpp); the tab is the frame's
public:
    // The driver search, then the insertion on each selected manifest.
    void btnInserirCondutorClick() override;
    // The MDF-e tab alone over IN-list key 16, shown modally; an empty list warns and shows nothing.
    void abrirGerenciadorMDFe();
    void alterarModoMDFe(const QString& modo);
    // The closing of each selected manifest through the component, then the reselection.
    PassosMDFeGerenciador passosMDFeGerenciador() override;
    EnvioMDFe envioMDFe();
    OperacoesMDFe operacoesMDFe(EnvioMDFe& envio);
    // "Atualiza" on the MDF-e tab: the status of both servers; TimerAtualizaStatus gives the button
    // back while the certificate is in force.
    void atualizarStatusMDFe();
    // The MDF-e page chosen by the user: its list reopened, its buttons and label, and with manifests
    // the issuer's parameters, the reasons, the MDF-e modes and the reason group.
    void configurarAbaMDFe() override;

private:
    // "Imprime" on the MDF-e tab: the DAMDFE of each selected manifest on the printer of the form.
    void imprimirMDFeDaAba();
    // The issuer's parameters, the reasons, the MDF-e modes at the first and the reason group.
    void preparaCaixaStatusMDFe();
    // The branches of the facades on the MDF-e tab; true when the tab is the visible one.
    bool enviarMDFeDaAba();
    bool resolverMDFeDaAba();
    bool cancelarMDFeDaAba() override;
};

// The native manager while it is shown; nullptr otherwise.
extern TF_eDoc_Nativo* F_eDoc_Nativo;

// IImplementsEdoc over a native manager form.
class GerenciadorEdocNativo : public GerenciadorEdocFormulario {
public:
    explicit GerenciadorEdocNativo(TF_eDoc_Nativo* form, bool liberaFormulario = true) : GerenciadorEdocFormulario(form, liberaFormulario) {}

    TF_eDoc_Nativo* form() const { return static_cast<TF_eDoc_Nativo*>(form_.data()); }
};

} // namespace kavro::edoc
