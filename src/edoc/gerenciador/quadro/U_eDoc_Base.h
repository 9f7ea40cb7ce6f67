#pragma once
// TF_eDoc_Base: the frame both fiscal-document managers ("Gerenciador e-Doc") share, the native one
// (TF_eDoc_Nativo, through the fiscal components) and the service one (TF_eDoc, through the
// fiscal-document service): the Designer layout, the tabs and their lists and queries, the progress
// log, the group "Gerenciador e-Doc" with its mode box, the panels, the selection and its checks, the
// service connection and the calls of the rule units beside them. It holds one road per document kind
// (RotasEdoc: the components' or the service's, handed by the factory that opens the manager) and runs
// each action's workflow over it; it includes neither road. What differs between the two managers'
// screens (their dialogs, tabs, printer boxes and follow-ups) is a virtual each form fills. The
// progress log is the sink (ui::ProgressSink) the form hands the workers it drives.
//
// The rules without a control live beside it (ModoEmissaoEdoc, ConsultasGerenciadorEdoc,
// ConexaoServicoEdoc, SqlGerenciadorEdoc, CaixaModoEdoc, SelecaoGerenciadorEdoc, ...); the form reads
// its controls, calls them and shows the result.
#include "banking/boletos/IImpressaoBoleto.h"
#include "edoc/cupons/CuponsEdoc.h"
#include "edoc/gerenciador/dialogos/IGerenciadorEPEC.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/rotas/conexao/ConexaoServicoEdoc.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "edoc/motor/U_KAVRO_Retornos.h"
#include "edoc/motor/ValidacaoCTe.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/motor/fluxos/RotasEdoc.h"
#include "edoc/papeis/CartaFreteEdoc.h"
#include "edoc/papeis/ImpressaoDocumentosEdoc.h"
#include "framework/forms/C_Form5.h"
#include "integrations/U_AverbacaoSeguro.h"
#include "platform/db/Database.h"
#include "platform/ui/Progress.h"
#include "printing/IImpressaoDocumentos.h"
#include "platform/report/Document.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTextEdit;
class QTimer;
class QToolButton;

namespace Ui {
class TF_eDoc_Base;
}

namespace kavro::db {
class DataSource;
class DatasetModel;
class Query;
class UpdateSQL;
}

namespace kavro::edoc {

struct ContextoAcompanhamentosEdoc;
struct ContextoEnvioNFeComum;
class TF_eDocNFeCancelamento;
class AverbacaoCTe;
class IRotaCTe;
struct PassosSelecaoCTe;
class IRotaMDFe;
class IRotaNFe;

class TF_eDoc_Base : public framework::TF_Single_Form5,
                     public ui::ProgressSink,
                     public IGerenciadorEPEC,
                     public printing::IGerenciadorDocumentosCTe {
    Q_OBJECT

public:
    explicit TF_eDoc_Base(QWidget* parent = nullptr);
    ~TF_eDoc_Base() override;

    // --- Controls (the Designer file)
    QFrame* pnlAlerta = nullptr;
    QLabel* lblTextoDocumentosPendentes = nullptr;
    QFrame* pnlVerificaCertificado = nullptr;
    QLabel* lblInfoCertificado = nullptr;
    QLabel* lblInfoDataCertificado = nullptr;
    QFrame* pnlStatusComunicacaoManager = nullptr;
    QTextEdit* MemoMensagemFalhaComunicacao = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetNFe = nullptr;
    QWidget* TabSheetCTe = nullptr;
    QWidget* TabSheetNFSe = nullptr;
    QWidget* TabSheetRomaneio = nullptr;
    QWidget* TabSheetOrdemCompra = nullptr;
    QWidget* TabSheetViagem = nullptr;
    QWidget* TabSheetMDFe = nullptr;
    QWidget* TabSheetDFe = nullptr;
    QGroupBox* GroupCancelamento = nullptr;
    QLabel* DBText4 = nullptr;             // the NF-e's access key
    QLabel* DBTextDFe4 = nullptr;          // the imported document's access key
    QTableView* cxGridRomaneio = nullptr;
    QTableView* cxGridOrdemCompra = nullptr;
    QTableView* cxGridNFSe = nullptr;
    QFrame* Panel4 = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* btnExportaRomaneioExcel = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* LabelOperacoes = nullptr;
    QLabel* LblDanfeDacte = nullptr;
    QLabel* LabelExtras = nullptr;
    QPushButton* btnEnvia = nullptr;
    QPushButton* btnResolve = nullptr;
    QPushButton* btnCancela = nullptr;
    QPushButton* btnImprime = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnReenviaEmail = nullptr;
    QPushButton* btnExportaXML = nullptr;
    QPushButton* btnInutiliza = nullptr;
    QPushButton* btnEncerra = nullptr;
    QPushButton* btnDocumentos = nullptr;
    QPushButton* btnCertificados = nullptr;
    QPushButton* btnComprovante = nullptr;
    QPushButton* BtnMonitoramento = nullptr;
    QPushButton* btnTermoCompromisso = nullptr;
    QPushButton* btnObservacoesRomaneio = nullptr;
    QPushButton* btnObservacoesOrdemCompra = nullptr;
    QGroupBox* GroupProgresso = nullptr;
    QTextEdit* RichProgresso = nullptr;
    QGroupBox* GroupBoxEdoc = nullptr;
    QLabel* lblAmbiente = nullptr;
    QComboBox* comboModo = nullptr;
    QLabel* lblSefaz = nullptr;
    // Which fiscal components the manager reaches the tax authority through.
    QLabel* lblComponentes = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* lblScan = nullptr;
    // The place of each form's printer controls in the group "Gerenciador e-Doc".
    QWidget* PanelImpressoras = nullptr;
    QPushButton* btnAtualizaStatus = nullptr;
    QGroupBox* GroupBoxMotivoContingencia = nullptr;
    QComboBox* ComboBoxMotivoContingencia = nullptr;
    QFrame* Pnl_Impressao = nullptr;
    QPushButton* BtnImprimeFormulario = nullptr;
    QPushButton* BtnCancelaFormulario = nullptr;
    QToolButton* btnContingencia = nullptr;
    QMenu* ppChaveAcesso = nullptr;
    QTimer* TimerAtualizaStatus = nullptr;
    QTimer* TimerStandBy = nullptr;

    // --- Form state
    QString vIdentificador;
    bool FSemControle = false;
    int vParametroDataFaturamento = 0;
    QString vDataFaturamento;
    int vCodigoEmpresa = 0;
    double FEmitente_CTe = 0;
    bool utilizaSistemaMonitoramento = false;
    bool utilizaIntegracaoSafeTrace = false;
    bool V_ValidaSigSifApuracaoFechamentoAbate = false;
    bool V_ExistGuiaRecolhimento = false;
    bool vPermiteContigenciaFSDA = true;
    QString FSQLPlugBoleto;
    double idEntidadePreferencias = 0;    // the staff entity of the preference row

    // The roads of the company's emission mode, one per kind (the factory hands them); each call makes
    // the road anew over the form's state. A kind without a road refuses with an error.
    void instalaRotas(RotasEdoc rotas) { rotas_ = std::move(rotas); }
    std::unique_ptr<IRotaNFe> rotaNFe();
    std::unique_ptr<IRotaCTe> rotaCTe();
    std::unique_ptr<IRotaMDFe> rotaMDFe();
    std::unique_ptr<IRotaNFSe> rotaNFSe();
    std::unique_ptr<IPapeisEdoc> rotaPapeis();

    // The service connection (ServerURL, delimitador, the Cookie header), set by abrirParametros.
    ConexaoServicoEdoc servico;
    const QString& delimitador() const { return servico.delimitador; }

    // The lists and parameter queries. The CT-e, trip and MDF-e lists get their statements from their
    // tabs (ligaCTe, the MDF-e tab).
    std::unique_ptr<db::Query> Q_NFe, Q_Parametros, Q_ParametrosVendas, Q_NotasDestinadas, Q_OrdemCompra, Q_Romaneio;
    std::unique_ptr<db::Query> Q_Cte, Q_Viagem, Q_NFSe, Q_MDFe, Q_UsuarioPreferencias;

    // --- Entry operations (IImplementsEdoc through GerenciadorEdocFormulario): the form shown modally on
    // one tab; they return when it closes
    virtual TNFe gerenciarNFe(int id_nota_fiscal) = 0;
    // The cattle order: its list, the parameters, the certificate notice and reasons, the order's
    // checks, the show, then the list in edit with the NF-e modes.
    virtual void gerenciarOrdemCompra(int id_ordem_compra);
    virtual void gerenciarRomaneio() = 0;
    virtual void gerenciarCTe() = 0;
    virtual void gerenciarViagem() = 0;
    virtual void gerenciarMDFe() = 0;
    // The NFS-e tab, the same on both managers (abrirAbaNFSe).
    void gerenciarNFSe(int id_nota_fiscal) { abrirAbaNFSe(id_nota_fiscal); }
    void fncSetIdentificador(const QString& pIdentificador) { vIdentificador = pIdentificador; }
    void fncSetEmitenteCTe(double pEmitente) { FEmitente_CTe = pEmitente; }
    void parametroControleDataFaturamento(int pParametroDataFaturamento, const QString& pDataFaturamento, int pCodigoEmpresa);

    // --- The frame
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    // Appends a line to the progress log in the colour, bold unless black; with the country code 5860
    // a non-empty line also opens the warning box.
    void exibirLog(const QString& texto, const QColor& cor);
    // The progress log as the workers get it: each line through exibirLog.
    void report(const QString& texto, const QColor& cor) override { exibirLog(texto, cor); }
    ui::Progress progresso() { return *this; }
    // The form as the slip forms it drives ask it: its log and, while it is showing, its NF-e and
    // NFS-e tabs' visibility.
    banking::boletos::GerenciadorBoleto gerenciadorBoleto();
    // Clears the progress log (the next line is its first).
    void limparLog();
    void validaException(const QString& retorno) const;
    bool validaExceptionSemRetornarExcecao(const QString& retorno) const;
    // Reopens Q_Parametros for the company of datasetAtual and sets the service connection from it.
    virtual void abrirParametros();
    db::Query* datasetAtual() const;
    double empresaAtual() const;
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void marcarOrdemCompra(int valor);
    void marcarRomaneio(int valor);
    void marcarCTe(int valor);
    void marcarViagem(int valor);
    void inverterOrdemCompra();
    void inverterRomaneio();
    void inverterCTe();
    void inverterViagem();
    void DBText4Click(QLabel* origem, const QPoint& posicao);
    void CopiarChaveAcesso1Click();

    // The form is showing; its tab sheets TabSheetNFe and TabSheetNFSe are visible.
    bool Showing() const;
    bool TabSheetNFeVisible() const;
    bool TabSheetNFSeVisible() const;

    // --- Status box and emission mode: the lists, forms and contingency over the status road
    // (U_eDoc_Base_Modo.cpp), each back-end's mode change and status
    std::unique_ptr<IRotaStatusEdoc> rotaStatus() const;
    void carregarModosNFe();
    void carregarModosCTe();
    // The form of the box's entry (codigo and descricao; the CT-e's left as it was for an entry the road
    // has no form of).
    void formaEmissaoNFe(TFormaEmissao& forma) const;
    void formaEmissaoCTe(TFormaEmissao& forma) const;
    virtual void alterarModoFacade() = 0;
    virtual void atualizarStatusFacade() = 0;
    // The NF-e emission is in a contingency mode (the reason group shows).
    bool emContingenciaNFe() const;
    bool emContingenciaCTe() const;
    QString textoMotivoContingencia() const;
    void comboModoChange();
    void comboModoCloseUp();
    void btnAtualizaStatusClick();
    void TimerAtualizaStatusTimer();
    void TimerStandByTimer();
    QString validarStatus(const QString& retorno);
    void validarModo(const QString& retorno);
    void carregarMotivosContingencia(const QString& motivos);
    void setarFormaEmissaoNFe(int id_nota, int forma_emissao);
    void TrataIndicadoresContingencia(const TFormaEmissao& forma);
    void habilitarBotoes(bool habilitar, bool extras);
    bool abaCTeVisivel() const;
    QString modeloDocumentoNFe(double id_nota) const;
    double tipoDocumentoNFe(double id_nota) const;

    // --- The service's emission modes, status, numbering, the terminals' emission type, the server's
    // date (modos/U_eDoc_Base_ServicoModo.cpp; rules in ServicoModoEmissao)
    // The point of sale's own connection (tcDBE); the shared "Data_Base" (tcBDE) when not set.
    db::Database conexaoPontoVenda;
    QString ConsultaFormaEmissaoNFCE();
    QString ConsultaFormaEmissaoNFE();
    void SetarModoManagerNFCe(const QString& modo);
    bool verificarManagerAtivoNFCe();
    void AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                  const QString& Motivo_Contingencia, const QDateTime& Data_Contingencia);
    void InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa, const QString& Motivo,
                               const QString& Usuario, const QString& ContingenciaForma, TTipoConexao TipoConexao);
    void AlterarModoNFeParametros(const QString& modo);
    QString ConsultarStatusNFeParametros();
    TStatusNFCe ValidarStatusNFeParametros(const QString& retorno);
    QString consultarNumeracaoAutomatica(const QString& tipo);
    QDateTime fDataServidor();
    QDateTime ServerDate();

    // --- Contingency control, certificate and communication panels, preferences
    void HabilitarControleContingenciaEPEC(bool Habilitar);
    void desabilitarItemModo(QComboBox* combo, int indice, bool desabilitar);
    // The certificate notice of a kind ("nfe", "cte", "mdfe", "nfse") over the status road; a failed
    // lookup shows its error box.
    void VerificaVencimentoCertificado(const QString& tipo);
    bool verificaCertificadoVencido(const QString& retorno);
    void exibirFalhaComunicacao(bool mostrar, const QString& texto);
    // The user's preference row opened for edit (a new row when none); the service form also fills its
    // e-doc printer controls from it.
    virtual void abrirPreferenciasUsuario();

    // --- The selection and its checks (SelecaoGerenciadorEdoc), observations
    std::unique_ptr<db::Query> Q_NFeSelecionada, Q_Observacoes;
    db::DataSource* DS_Observacoes = nullptr;
    int V_QtdeReentradaSelecionado = 0;           // marked load-list rows that are re-deliveries
    int v_sequencial_romaneio_selecionado = 0;    // the load list of the current row
    // Rebuilds IN-list keys 1 and 10 from the visible tab and reopens Q_NFeSelecionada.
    db::Query* selecionarNFe();
    void selecionarNotasRomaneio();
    void selecionarNotasOrdemCompra();
    QTableView* gridAtiva() const;
    bool verificaSelecaoEnvioResolucao(const QString& operacao);
    void verificaSelecaoFaturamento(db::Query& selecao);
    void aplicarFormaEmissaoNFe(TNFe& nfe);
    void observacoes();
    void gerenciaObservacoes(db::Query&) {}
    void Q_RomaneioAfterOpen(db::Query& q);
    // The form as its own dialogs reach it (never freed through this handle).
    virtual std::unique_ptr<IImplementsEdoc> interfaceEdoc() = 0;

    // --- Parameters read after Q_Parametros opens (the native form's report files)
    virtual void Q_ParametrosAfterOpen(db::Query&) {}
    QString Caminho_RTM;
    QString Caminho_Logo;

    // --- Tab set-up, invoicing-date control, CT-e mode, look-ups, commitment term, export
    void PageControl1Change() { configurarAbaAtiva(); }
    // The tab's buttons, print label and settings (the service manager's are its own).
    virtual void configurarAbaAtiva();
    void validarDataFaturamentoRomaneio();
    void parametroControleCTe(double vEmitente_CTe) { FEmitente_CTe = vEmitente_CTe; }
    QString retornaModoCTe();
    QString identificacaoPerfilNFe(double id_nota) const;
    QString identificacaoPerfilCategoriaPDV(double categoria) const;
    int geraDocSemValidadeFiscal(int id_nota) const;
    double cteEmitidoForaSistema(double id_cte) const;
    void btnTermoCompromissoClick();
    void btnExportaRomaneioExcelClick();

    // --- Result line, reselection, the NF-e numbers, the EPEC list (U_eDoc_Base_Envio.cpp)
    void exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento);
    void reselecionarNFe(db::Query& selecao);
    void atualizarNumeroChaveNFe(db::Query& selecao);
    // The steps both NF-e roads take over this manager (all but the TX2 and the follow-ups).
    void preencherContextoEnvioNFe(ContextoEnvioNFeComum& c);
    // The form's steps of the NF-e workflow (its TX2, e-mail and follow-ups); the frame runs FluxoNFe
    // over them and its road.
    virtual ContextoEnvioNFeComum contextoFluxoNFe() = 0;
    core::TRetornoManager enviarLoteNFeRota(db::Query& selecao);
    // One NF-e sent alone ignoring the mode (the EPEC re-send; the component reads the key from the
    // document, the service asks by `chave`).
    core::TRetornoManager enviarNFeIgnorandoModo(double id_nota, const QString& chave);
    // The resolve of one NF-e by its key: consult, the road asked while open, the answer applied.
    core::TRetornoManager resolverNFe(int id_nota, const QString& chave);
    void aplicarSituacaoNFe(const core::TRetornoManager& resultado, bool reenvio);
    // IGerenciadorEPEC: the resolve of a selection (also of the EPEC list)
    void resolverNFeFacade(db::Query& Q_Notas) override;
    void btnContingenciaClick();

    // IGerenciadorEPEC: the EPEC list opened by this manager
    double empresaGerenciador() const override;
    void reabrirNFeSelecionada() override;
    void copiarLog(const ui::Progress& destino) const override;

    // --- CT-e and trip lists, the CT-e selection, the undo of CT-e invoicing (U_eDoc_Base_CTe.cpp)
    QTableView* cxGridCTe = nullptr;
    QTableView* cxGridViagem = nullptr;
    QPushButton* btnDesfazerFaturamentoCTe = nullptr;   // "Desfazer Manifestação" of the trip tab
    std::unique_ptr<db::Query> Q_CTeSelecionado;
    // Rebuilds IN-list key 1 from the marked rows of the visible CT-e or trip list and reopens Q_CTeSelecionado.
    db::Query* selecionarCTe();
    // The marked rows of the trip grid or of the single-CT-e grid into IN-list key 1.
    void selecionarCTeViagem();
    void selecionarCTeAvulso();
    void reselecionarCTe(db::Query& selecao);
    void btnDesfazerFaturamentoCTeClick();
    // The cancellation facade's CT-e branch on both managers: the selection's check, the question, the
    // form's dialog (kept open through the walk), each CT-e cancelled, then the insurance over the
    // reopened selection; an error in red and the selection marked again.
    void cancelarCTeFacade();
    // The walk over the selection through FluxoCTe over the form's road: the form's dialog, then, when
    // confirmed, each CT-e cancelled and the selection marked again.
    void cancelarCTeSelecionados(db::Query& selecao);
    // The walk's dialog step: the form's cancellation dialog shown modally, answering through
    // dadosCancelamentoNFe (the service form also reads its CT-e status once after a confirmed one).
    virtual void dialogoCancelamentoCTe() = 0;
    // The form's cancellation dialog for the walk (released when the answer goes); none to open first.
    virtual std::shared_ptr<void> abreDialogoCancelamentoCTe() { return {}; }
    // The insurance of the cancelled CT-e of the selection (the manager's averbar step).
    void averbarCTeCancelados(db::Query& selecao);
    void desfazerFaturamentoCTe(double id_viagem, double id_cte);
    // The CT-e or trip tab alone with its buttons and its list opened; false after the warning when the
    // list is empty.
    bool abreListaCTe(bool viagem);
    // The trip of a load list: its trip-order CT-e become the trip list (habilitaEdoc_Nfe_Cte) and the
    // trip tab's set-up reopens that list for the load list.
    int v_id_viagem_romaneio = 0;
    int v_sequencial_romaneio_viagem = 0;
    void verificarViagemRomaneio(int sequencial_romaneio);
    void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
    // The trip page of configurarAbaAtiva; false when its list has no rows (nothing set up).
    bool configurarAbaViagem();
    // "Preview" at the label's place and "Imprime" beside it, the button panel wide enough for them.
    void posicionarBotoesImpressao();

    // --- What the frame runs over the CT-e road through FluxoCTe (U_eDoc_Base_EnvioCTe.cpp)
    // The chosen CT-e emission form with the reason box's contingency reason.
    TFormaEmissao formaEmissaoCTeEscolhida() const;
    core::TRetornoManager consultarCTe(const QString& chave, double id_cte);
    // The resolve of one CT-e over the form's road.
    core::TRetornoManager resolverCTe(double id_cte, const QString& chave);
    void exibirResultadoCTe(const core::TRetornoManager& resultado);
    // What each manager adds to the CT-e workflow over the road: its TX2 document, its e-mail after a
    // complete send, its insurance of a selection, its status refresh before a run over a selection with
    // rows (none: no refresh).
    struct PassosCTeGerenciador {
        std::function<void(TCTe&)> gerarTX2;
        std::function<void(db::Query&)> email;
        std::function<void(db::Query&)> averbar;
        std::function<void()> atualizarStatus;
    };
    virtual PassosCTeGerenciador passosCTeGerenciador() = 0;
    PassosSelecaoCTe passosSelecaoCTe(const PassosCTeGerenciador& g);
    // "Envia" of the CT-e or trip tab: the selection's check, the status refresh, the log cleared, the
    // road's check, the CT-e sent over the road one per request in the grid's order (the selection's
    // when the grid gives none) or in one batch, then the insurance; a failure marks the selection again
    // and goes to the log in red.
    void enviarCTe(db::Query& selecao);
    // "Resolve" of the tab: Normal only, the check, the status refresh, each CT-e resolved over the
    // road from the selection's current row, then the insurance.
    void resolverSelecaoCTe(db::Query& selecao);

    // --- The CT-e document and pre-send check, the insurance registration and the grids' marks, the
    // same on both managers (U_eDoc_Base_EnvioCTe.cpp; the rules are AverbacaoCTe and ValidacaoCTe)
    QPushButton* btnAverbarSeguro = nullptr;         // "Averbar Seguro" of the trip tab
    QPushButton* btnAverbarSeguroManual = nullptr;   // "Averbar Seguro" of the CT-e tab
    // The CT-e's TX2 document (fills cte.CTe and cte.chave_acesso): gerarTX2CTe with the company's
    // CSRT; tests replace it.
    std::function<void(TCTe&)> documentoTX2CTe;
    // The rows of the CT-e document's vehicle and header tag queries that the pre-send check reads.
    std::function<DadosValidacaoCTe(double id_cte)> dadosValidacaoCTe;
    // The insurer's registration call; tests replace it.
    std::function<TXMLAverbacao(bool cancelamento, double id_cte)> enviarAverbacao;
    bool validarDadosCTe(const QString& chave, double id_cte);
    // "Averbar Seguro": refused in a process without control; the log cleared, the insurance of the
    // selection, a failure in red.
    void btnAverbarSeguroClick();
    void averbarCTes(db::Query& selecao);
    db::Query* selecionarCTeAverbacaoPendente();
    // The SEL column of the trip grid and of the single-CT-e grid: key 1 rebuilt, the buttons by the
    // species of the last marked CT-e.
    void cxGridDBTViagemSelPropertiesEditValueChanged();
    void cxGridDBTCTeAvulsoSelPropertiesEditValueChanged();
    // The NUMERO_DOCUMENTO of the active tab's grid (trips or CT-e), in the grid's order.
    QStringList ordemGradeCTe() const;
    // "Observações" of the trip tab: the dialog on the first selected CT-e, all of them in typing.
    QPushButton* btnObservacoesViagem = nullptr;
    bool validarSelecaoObservacoesCTe(db::Query& documentos);
    void btnObservacoesViagemClick();
    // The grids' marks by the names of the service manager.
    void selecionarCTeAvulsos() { selecionarCTeAvulso(); }

    // --- The MDF-e tab both managers share (U_eDoc_MDFe_Aba.cpp): the grid over Q_MDFe, the selection,
    // the marks, the observations, the manifests of the trip or load list under the cursor
    QTableView* cxGridMDFe = nullptr;
    QPushButton* btnInserirCondutor = nullptr;
    QPushButton* btnObservacaoMDFe = nullptr;
    std::unique_ptr<db::Query> Q_MDFeSelecionado;
    bool abaMDFeVisivel() const;
    // IN-list key 1 := the marked rows of the MDF-e grid; Q_MDFeSelecionado reopened.
    db::Query* selecionarMDFe();
    void marcarMDFe(int valor);
    void inverterMDFe();
    // The mode box: item 1 contingency (2, "CONTINGENCIA"), any other normal, with the typed reason.
    TFormaEmissao formaEmissaoMDFe() const;
    void carregarModosMDFe();
    // The list reopened and the selection marked again; open transactions are left alone.
    void reselecionarMDFe(db::Query& selecao);
    // The observation dialog on the first selected manifest, in typing only.
    void btnObservacaoMDFeClick();
    // The manifests of a load list (its master) and of a trip in the MDF-e tab.
    void verificarMDFeViagem(int sequencial_romaneio, int id_cte_viagem);
    void habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem);
    // The trip last seen by the trip list's scroll.
    int v_sequencial_viagem_selecionada = 0;
    // The trip list's and the load list's scroll: the MDF-e tab of the trip (not while the load-list
    // tab is visible) or of the load list under the cursor.
    void Q_ViagemAfterScroll(db::Query& q);
    void Q_RomaneioAfterScroll(db::Query& q);
    // The NUMERO_MDFE of the grid, in the grid's order.
    QStringList ordemGradeMDFe() const;
    // The MDF-e page chosen by the user (the tab set-up); each form fills it.
    virtual void configurarAbaMDFe() {}
    // "Encerra" (MDF-e tab only): the question, the log cleared, the buttons off around each form's
    // closing of the selection; an error marks the selection again and is logged in red.
    void encerrarFacade();
    // What each manager adds to the MDF-e workflow over the road: its step after a complete send, its
    // status refresh before a run over a selection with rows (none: no refresh), and whether a send goes
    // in the grid's order (else the selection's).
    struct PassosMDFeGerenciador {
        std::function<void(db::Query&)> aposEnvio;
        std::function<void()> atualizarStatus;
        bool ordemDaGrade = false;
    };
    virtual PassosMDFeGerenciador passosMDFeGerenciador() = 0;
    // "Envia" of the MDF-e tab: the load list's invoices and the selection checked, the status refresh,
    // the log cleared, the send over the road, the selection marked again; a failure in red.
    void enviarMDFe(db::Query& selecao);
    // "Resolve" of the tab: the log cleared, Normal only, the check, the status refresh, each manifest
    // resolved over the road, the selection marked again.
    void resolverSelecaoMDFe(db::Query& selecao);
    // The closing of the selection over the road after the status refresh, then marked again.
    void encerrarMDFeSelecionados(db::Query& selecao);
    // "Inserir Condutor": each form's driver road after the search of pesquisarCondutor (the employees
    // of the configured driver function); the chosen employee's code, Null when none was chosen.
    virtual void btnInserirCondutorClick() = 0;
    QVariant pesquisarCondutor() const;

    // --- The NF-e send with its follow-up points (U_eDoc_EnvioNFe.cpp): the selection's check "E", the
    // batch `lote`, the invoicing follow-ups of a load list, the bank slips, the reselection, the trip
    // integrations; an error logged in red.
    struct OpcoesEnvioNFeGerenciador {
        bool boletosNaSelecaoRefeita = false;
        QStringList layoutsMonitoramento{QStringLiteral("T")};
    };
    void enviarNFeComAcompanhamentos(db::Query& selecao, IAcompanhamentosEdoc& a, const std::function<void(db::Query&)>& lote,
                                     const OpcoesEnvioNFeGerenciador& opcoes);

    // --- NFS-e, the same tab on both managers (U_eDoc_NFSe.cpp), over the NFS-e road
    // The key dialog of an accepted RPS (TF_eDocSetaChaveNFSe, shown modally); tests replace it.
    std::function<void(const QString& numeroRps)> informaChaveNFSe;
    // gerenciarNFSe: the tab on the NFS-e of the IN-list key, shown modally.
    void abrirAbaNFSe(int id_nota_fiscal);
    void limitarModosNFSe();
    bool abaNFSeAtiva() const;
    db::Query* selecionarNFSeMarcadas();
    void enviarNFSeFacade(db::Query& selecao);
    void resolverNFSeFacade(db::Query& selecao);
    void exibirStatusNFSe();
    void gerenciaReenvioemailsNFSe(db::Query& selecao);
    void gerenciaEnvioemailsNFSe(db::Query& selecao);
    // What the frame hands the NFS-e road: the company, the log, the RPS, the key dialog.
    PassosNFSe passosNFSe();
    EmpresaNFSe empresaNFSe() const;
    // The XML, print and preview of NFS-e over the road (U_eDoc_NFSe.cpp); the print names
    // impressoraNFSe (the papers road's; the NFS-e road's default printer when empty).
    void exportarXmlNFSe(const QString& caminho, double id_nota_fiscal);
    void imprimeNFSe(db::Query& selecao);
    void previewNFSe();
    QString impressoraNFSe();

    // --- Documents, certificates and the undo of invoicing shared by both forms
    // (U_eDoc_Base_Faturamento.cpp; the rules are DocumentosEdoc)
    QPushButton* btnDesfazer = nullptr;   // "Desfazer Faturamento" of the romaneio tab
    void BtnCertificadosClick();
    // The remittance type of "Documentos": the registration road (PM, PA, PG) run, false; true for the
    // manager's own documents (SM); false for any other.
    bool remessaDocumentosPropria(IAcompanhamentosEdoc& a);
    // The NF-e road of "Documentos": the duplicata, the slips and the side documents of the selection.
    void documentosFinanceirosNFe(IAcompanhamentosEdoc& a, bool devolucaoPeloParametro);
    // A return NF-e ("DE") gets its documents only by the company's DEVOLUCAO_ENTRADA_BOLETO (the
    // service manager's rule); the native manager treats it as any other.
    virtual bool devolucaoDocumentosPeloParametro() const { return false; }
    // "Desfazer Faturamento" over the marked rows, each one unit with its reclassification post.
    void desfazerFaturamentoSelecao(IAcompanhamentosEdoc& a, bool verificaRemessaFechada);

    // --- "Preview" over the visible tab (U_eDoc_Base_Impressao.cpp): the tab's preview over the papers
    // road, the buttons off meanwhile (quadro/U_eDoc_Papeis.cpp); an error in red. The CT-e tab's
    // "Reenvia Email": the check, the question, the road's walk.
    void previewFacade();
    // The merged DAMDFE of the printable selected manifests (empty when none).
    QString previewMDFe();
    void previewCTe();
    void previewNFe();
    void reenviarEmailCTeFacade();
    void reenviaEmailsCTe(db::Query& selecao);
    // "Reenvia Email" over the visible tab (U_eDoc_Base_Documentos.cpp): the MDF-e tab's branch, the
    // NFS-e walk, the CT-e facade, else the NF-e check, the question, the road's walk, then the slips.
    void reenviarEmailFacade();
    void reenviarEmailMDFeDaAba();
    void reenviaEmailsNFe(db::Query& selecao);

    // --- "Exporta XML" over the visible tab (U_eDoc_Base_Impressao.cpp): the checks, the question, the
    // folder, the papers road's writer of the tab, the green line; an error in red. The writers raise
    // after their own box ("Problemas ao exportar XML!", falhaExportacaoXml).
    void exportarXmlFacade();
    // The MDF-e tab's check of the selection (false once its warning was shown) and its writer.
    bool verificaSelecaoExportaXmlMDFeDaAba(db::Query& selecao);
    void exportarXmlMDFeSelecao(db::Query& selecao, const QString& pasta);
    void exportarXmlCTeSelecao(db::Query& selecao, const QString& pasta);
    void gerenciaExportacao(db::Query& selecao, const QString& pasta);
    [[noreturn]] void falhaExportacaoXml(const std::exception& e);

    // --- The imported inbound document of the DF-e view (U_eDoc_Base_Impressao.cpp): the facades'
    // test, the run of `vTipo` ("Exportar", "Imprimir" or "Visualizar") over the papers road.
    QString vTipo;
    bool documentoImportadoAtual() const;
    DocumentoImportadoEdoc documentoImportado() const;
    // True when the current document is an imported one and the run was made (errors logged in red).
    bool tratarImportadoDaFachada(const QString& tipo);
    void tratarDocumentoImportado();
    // The send and resolve facades: the selection's check for the operation ("E", "R"), the log
    // cleared, the body, the selection marked again; an error in red.
    void fachadaNFSe(db::Query& selecao, const QString& operacao, const std::function<void(db::Query&)>& corpo);
    // The follow-up points after an NFS-e send, and the recording of an NFS-e the service reports
    // cancelled, of each manager.
    virtual IAcompanhamentosEdoc& acompanhamentosNFSe() = 0;
    virtual void nfseCancelada(const core::TRetornoManager& r) = 0;

    // The form's own global reference released (F_eDoc_Nativo, F_eDoc).
    virtual void liberaReferenciaGlobal() {}

    // --- Point-of-sale coupons (U_eDoc_Cupons.cpp): both managers offer the one coupon unit, made over
    // the form's service connection, point-of-sale connection, log and certificate check. The point of
    // sale opens its context and calls the operations without showing the form, one at a time; a
    // point-of-sale thread takes a unit of its own on that thread's connection (novaUnidadeCupons),
    // which touches no widget and opens its own context.
    CuponsEdoc& cupons();
    std::unique_ptr<CuponsEdoc> novaUnidadeCupons(const db::Database& conexao) const;
    bool exceptionStandBy() { return cupons().exceptionStandBy; }
    TTipoConexao FtipoConexao() { return cupons().FtipoConexao; }
    TOrigemEnvio_Log fOrigemEnvioNota() { return cupons().fOrigemEnvioNota; }
    void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV, TOrigemEnvio_Log Origem_Envio_log);
    void RegistrarLogNFCe(const QString& Ocorrencia, FitaCupom* mmFita, double idCupom);
    TStatusNFCe ConsultarStatusNFCe(FitaCupom* mmFita);
    TStatusNFCe ConsultarStatusNFe(FitaCupom* mmFita);
    TStatusNFCe ValidarStatusNFCe(const QString& retorno);
    void CarregarMotivosContingenciaNFCe(QComboBox& Combo);
    // The service's automatic numbering of a kind (consultarNumeracaoAutomatica).
    QString numeracaoAutomaticaManager(const QString& tipo) { return consultarNumeracaoAutomatica(tipo); }
    bool EnviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio);
    double GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);
    void GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom);
    void DescartarNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    bool ReenviarNFCe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                      TTipoEnvioNFCe TipoEnvio, int docPendente);
    void TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom);
    QString ResolverNFCe(double id_cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    core::TRetornoManager ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    void CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    core::TRetornoManager InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin, const QString& motivo,
                                         bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);
    QString ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                        const QString& TipoImpressao);
    void ImprimirNFCe(const QString& chave_acesso, FitaCupom* mmFita);
    void PreviewNFCe(const QString& chave_acesso, FitaCupom* mmFita);
    void EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, FitaCupom* mmFita, TTipoEnvioNFCe TipoEnvio);
    void RecuperarXMLNFCe(const QString& chave_acesso, FitaCupom* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio);
    // The library's private temporary folder (the coupon's PDF and XML files); empty when it cannot be made.
    QString GetNomeDiretorioTemp() const;
    core::TRetornoManager EnviarCFeSAT(double id_Cupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada,
                                       TTipoEnvioNFCe TipoEnvio);
    bool ReenviarCFe(double idCupom, FitaCupom* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                     TTipoEnvioNFCe TipoEnvio);
    void CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, FitaCupom* mmFita,
                     const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    // --- The cancellation data both managers' dialogs answer (dadosCancelamento), the checks of the
    // selection and the walk over it (U_eDoc_Base_Cancelamento.cpp) over the cancellation road
    DadosCancelamentoNFe dadosCancelamentoNFe;
    QString vTipoReimpressao = QStringLiteral("0");   // "1" when a selected NF-e is of type 1
    void verificaSelecaoCancelamento(db::Query& query);
    void gerenciaCancelamento(db::Query& query);
    // The walk over the form's cancellation context and the cancellation road.
    CancelamentoNFe cancelamentoNFe();
    // What the form's cancellation adds to the frame's context: its dialog, its rule of UTILIZA_NFE, its
    // Supplier Pay follow-up.
    virtual ContextoCancelamentoNFe contextoCancelamentoGerenciador() = 0;
    // One NF-e cancelled over the form's road with the kept dialog data.
    void cancelarNFe(double id_nota_fiscal);
    // What both forms' cancellation contexts hold alike, over the form's dialog (read when called).
    ContextoCancelamentoNFe contextoCancelamentoNFe(std::function<TF_eDocNFeCancelamento*()> dialogo);
    // "Cancela" on both managers: the MDF-e tab's branch, the CT-e's (cancelarCTeFacade), else the
    // NF-e selection's check, the question, the form's dialog kept open through the walk, the trip
    // monitoring and, once confirmed, the cancellation group.
    void cancelarFacade();
    // The MDF-e tab's cancellation; true when the tab is the visible one.
    virtual bool cancelarMDFeDaAba() = 0;
    // The form's NF-e cancellation dialog over the selection (released when the answer goes).
    virtual std::shared_ptr<void> abreDialogoCancelamentoNFe(db::Query& selecao) = 0;
    // The confirmed cancellation shows its group: the native form while the NF-e tab is visible, the
    // service form while it is the shown one.
    virtual bool mostraGrupoCancelamento() const = 0;
    void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                           int sequencial_pedido_destino, bool cancelamento_nota);

    // --- Pre-printed forms and the cancellation of printed invoices, the same on both managers
    // (U_eDoc_Formulario.cpp; the rules are FormularioPreImpressoEdoc and CancelamentoNFe)
    QPushButton* BtnCancelaIntegral = nullptr;
    // The conference copies and reports of the manager: on the printer (true) or in the report
    // viewer; tests record them.
    std::function<void(report::Document documento, bool naImpressora)> saidaConferencia;
    // A conference copy in the report viewer, the action buttons off while it shows.
    void visualizaConferencia(report::Document documento);
    // Each manager's cancellation dialog over the selection with its `imprime` (0 "Integral", 1
    // "Formulário"), the kept data cleared first; true when the user confirmed it.
    std::function<bool(db::Query& selecao, int pImprime)> gerenciaCancelamentoImpressao;
    // What both managers' hooks do around their dialog: `imprime` set, the kept data cleared, the
    // panel off, the cancellation run, the dialog released; true when the user confirmed it.
    bool cancelaImpressaoComDialogo(QPointer<TF_eDocNFeCancelamento>& dialogo, int pImprime, const std::function<void()>& cancelamento);
    void btnImprimeNotaClick();
    // The run over the selection; a run stopped by a failure writes one red line naming the invoice,
    // and the list is reloaded with the selection marked again whatever happened.
    void imprimirNotasFormulario(db::Query& selecao);
    void setarSituacaoNotaImpressa(double id_nota_fiscal);
    void cancelarImpressao(int pImprime);
    void BtnCancelaIntegralClick() { cancelarImpressao(0); }
    void BtnCancelaFormularioClick() { cancelarImpressao(1); }
    // One printed invoice cancelled with the kept cancellation data (the walk of either manager's
    // cancellation calls it for a company without electronic invoices).
    void cancelarNotaImpressa(double id_nota_fiscal);
    // The cancellation dialog of the running cancellation shows several documents.
    virtual bool cancelamentoComVariosDocumentos() const { return false; }
    void habilitaControlesImpressao(bool habilitar, bool habilitarCasoException);

    // --- "Documentos", freight letters, fuelling orders and receipts, the same on both managers
    // (U_eDoc_Documentos.cpp; the rules are DocumentosEdoc, CartaFreteEdoc and ComprovantesEdoc). The
    // document-print dialog opened by "Documentos" calls the manager back (IGerenciadorDocumentosCTe).
    QString sql_impressao_duplicata;   // the duplicata SQL of the last documents run
    // The reprint question of the freight letter (through the dialog service); tests may replace it.
    std::function<std::optional<bool>(const QString& texto)> perguntaReimpressaoCartaFrete;
    // The follow-ups of the manager (slips of "Documentos").
    virtual IAcompanhamentosEdoc& acompanhamentosGerenciador() = 0;
    void btnDocumentosClick();
    void imprimeCartaFrete(bool p_imprimir) override;
    void controlarReimpressaoCartaFrete(bool p_imprimir);
    void reimprimirCartaFrete(bool p_imprimir) { controlarReimpressaoCartaFrete(p_imprimir); }
    void registrarEmissaoCartaFrete(double sequencial_carta_frete);
    void previewAbastecimentoViagem(bool p_imprimir) override;
    void geraNotaEntradaCartaFrete();
    void btnComprovanteClick();
    void imprimeComprovante(int linhas, bool Visualiza);
    void imprimeRelacaoCanhotos(bool Visualiza);
    CartaFreteEdoc& cartaFrete();

protected:
    // What each manager adds to its coupon unit's context (the service manager's coupon document).
    virtual void ajustaContextoCupons(ContextoCuponsEdoc&) const {}

    // The romaneio tab's "Desfazer Faturamento" button.
    void criaBotaoDesfazer();
    // Right after the first load of the user's preferences when the form is shown (also in the
    // imported view): the service form reads the service's current mode there.
    virtual void aposPreferenciasUsuario() {}
    // A company whose EPEC control lacks its interval ends the show handler at that warning (the
    // native form goes on with the timer off).
    virtual bool paraExibicaoSemIntervaloEPEC() const { return false; }
    // Q_Parametros reopened for the company, then the form's service connection set from it.
    void reabreParametrosEmpresa(double codigo_empresa);
    virtual void configurarConexaoServico() = 0;
    void reabreParametrosVendas();
    // The parts of the entry operations both forms run: the tab shown and its list opened (the NF-e's:
    // true for an imported inbound document), the imported view's panels, the NF-e's record after the
    // show, the collection-guide check of an inbound NF-e, the cattle order's checks before the show, the
    // list put in edit with the NF-e modes after it, the company's contingency reasons.
    bool abreListaNFe(int id_nota_fiscal);
    void mostraDocumentoImportado();
    TNFe resultadoNFe() const;
    void verificaGuiaNotaEntrada();
    bool abreListaOrdemCompra(int id_ordem_compra);
    void verificaOrdemCompraAntesDeExibir(int id_ordem_compra);
    void editaListaAposExibir(db::Query& lista);
    bool abreListaRomaneio();
    QString motivosContingenciaEmpresa() const;
    // The own NF-e: false after the warning when the list is empty; the cancellation group otherwise.
    bool verificaNFePropria();
    // The panels of an own NF-e and of a load list (pre-printed forms without electronic invoices, or
    // the parameters, the certificate notice and the contingency reasons); true for electronic invoices.
    bool preparaPaineisNFePropria();
    bool preparaPaineisRomaneio();
    // The modal show of an NF-e, its record, the guide flag cleared.
    TNFe exibeNFe();
    // The start of an NF-e status refresh: false when none is due (country 5860, the button disabled,
    // FS-DA or EPEC); else the button disabled and the log's line.
    bool iniciaConsultaStatusNFe();
    // The status box the cattle order's list prepares before the show (the native form's component);
    // none for the service form, which fills its mode list after the show.
    virtual void preparaCaixaStatusOrdemCompra() {}
    void selecaoDaPagina(const std::function<void()>& ordemCompra, const std::function<void()>& romaneio,
                         const std::function<void()>& viagem, const std::function<void()>& cte);
    void layoutFormularioPreImpresso();
    bool utilizaNFe() const;
    void exibeModal();
    // What closing does, once: the log cleared, the presence and the global released.
    void encerraExibicao();
    void marcaLinhasGrade(db::Query& lista, QTableView* grade, const QString& tituloChave, const QString& campoChave,
                          const std::function<QVariant(const QVariant&)>& novoValor, bool reabrir);
    QComboBox* caixaModo() const { return comboModo; }
    // The visible list reopened and the rows of the selection (by its id column; the lists' key is
    // ID_NOTA_FISCAL) marked again; errors logged in black.
    void remarcaListaAtual(db::Query& selecao, const QString& campoId);
    bool abaExibida(QWidget* aba) const;
    // What both forms hand the follow-ups around an authorisation: the log, the tabs, the lists, the
    // company, the questions and the temporary folder (U_eDoc_Base_Acompanhamentos.cpp).
    ContextoAcompanhamentosEdoc contextoAcompanhamentosComum();
    // The slips of a re-send: with the company's ENVIAR_EMAIL_BOLETO 1 and the user's "Sim" to "Deseja
    // reenviar o email dos boletos das nota Fiscal eletrônica?", the log cleared, the buttons off and the
    // slips again (opReenviar) over the selection.
    void reenviarBoletosFaturamento(IAcompanhamentosEdoc& a);

    // The MDF-e tab: shown alone with its buttons (entry operation); Q_MDFe reopened over IN-list key 16
    // (false when empty); the page's buttons when the user chooses it; the "DAMDFE" label at 350.
    void mostraSomenteAbaMDFe();
    bool reabreListaMDFe();
    void botoesAbaMDFe();
    void posicionaImpressaoMDFe();
    // The grid and its buttons; the trip and load-list grids moving their lists, whose scroll shows
    // the manifests.
    void ligaMDFe();
    void ligaRolagemMDFe();
    db::DatasetModel* modeloMDFe_ = nullptr;
    QSortFilterProxyModel* gradeMDFe_ = nullptr;

    std::unique_ptr<Ui::TF_eDoc_Base> ui_;
    std::unique_ptr<db::UpdateSQL> UPD_UsuarioPreferencias;
    db::DatasetModel* modeloRomaneio_ = nullptr;
    db::DatasetModel* modeloOrdemCompra_ = nullptr;
    db::DatasetModel* modeloNFSe_ = nullptr;
    db::DatasetModel* modeloCTe_ = nullptr;
    db::DatasetModel* modeloViagem_ = nullptr;
    QSortFilterProxyModel* gradeNFSe_ = nullptr;
    QSortFilterProxyModel* gradeRomaneio_ = nullptr;
    QSortFilterProxyModel* gradeOrdemCompra_ = nullptr;

private:
    void ligaListas();
    void ligaControles();
    void ligaSelecao();
    void ligaCTe();
    void ligaFormulario();
    void ligaDocumentosGerenciador();
    std::unique_ptr<CartaFreteEdoc> cartaFrete_;
    void ligaEnvioCTe();
    void marcasGradeCTe(bool viagem);

protected:
    AverbacaoCTe averbacaoCTe();

private:

    bool emExibicao_ = false;
    int linhasLog_ = 0;
    QLabel* chaveClicada_ = nullptr;
    std::unique_ptr<CuponsEdoc> cupons_;
    RotasEdoc rotas_;
};

// IImplementsEdoc over a manager form. Releasing it frees a form that was never shown; a form that was
// shown has freed itself when its entry operation returned.
class GerenciadorEdocFormulario : public IImplementsEdoc {
public:
    // liberaFormulario false: the form as its own dialogs see it, never freed through this handle.
    explicit GerenciadorEdocFormulario(TF_eDoc_Base* form, bool liberaFormulario = true) : form_(form), libera_(liberaFormulario) {}
    ~GerenciadorEdocFormulario() override;

    void parametroControleDataFaturamento(int p, const QString& d, int e) override;
    void gerenciarRomaneio() override;
    void gerenciarCTe() override;
    void gerenciarMDFe() override;
    void gerenciarViagem() override;
    void gerenciarNFSe(int id_nota_fiscal) override;
    void gerenciarOrdemCompra(int id_ordem_compra) override;
    TNFe gerenciarNFe(int id_nota_fiscal) override;
    void fncSetIdentificador(const QString& pIdentificador) override;
    void fncSetEmitenteCTe(double pEmitente) override;
    db::Query* selecionarNFe() override;
    db::Query* selecionarCTe() override;

protected:
    TF_eDoc_Base& formulario() const;
    // Runs one entry operation; the form frees itself however it returns.
    template <class F>
    auto exibe(F&& operacao) -> decltype(operacao(std::declval<TF_eDoc_Base&>()));
    QPointer<TF_eDoc_Base> form_;
    bool libera_ = true;
};

} // namespace kavro::edoc
