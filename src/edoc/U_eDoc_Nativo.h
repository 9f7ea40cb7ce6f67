#pragma once
// TF_eDoc_Nativo: the fiscal-document manager of the native back-end ("Gerenciador e-Doc"). One form
// for every kind of document: an entry operation chooses the tab, loads its documents, prepares the
// emission-mode and status box and shows the form modally; the form frees itself once the entry
// operation returns. While it is shown it is F_eDoc_Nativo and the managers' presence
// (IGerenciadorAberto) names it.
//
// The rules without a control live beside it (ModoEmissaoEdoc, StatusServicoEdoc, ConsultasGerenciadorEdoc,
// ConexaoServicoEdoc, ConfiguracaoGerenciadorEdoc, SqlGerenciadorEdoc, CaixaModoEdoc); the form reads
// its controls, calls them and shows the result. The operations behind the action buttons come with
// their own units.
#include "core/U_KAVRO_Retornos.h"
#include "edoc/AcompanhamentosEdoc.h"
#include "edoc/AcompanhamentosEdocNativo.h"
#include "edoc/CancelamentoCTe.h"
#include "edoc/CancelamentoNFe.h"
#include "edoc/ConexaoServicoEdoc.h"
#include "edoc/EnvioMDFe.h"
#include "edoc/OperacoesMDFe.h"
#include "edoc/IFiscalComponents.h"
#include "edoc/IGerenciadorAberto.h"
#include "edoc/IGerenciadorEPEC.h"
#include "edoc/IImplementsEdoc.h"
#include "edoc/ServicoNFSe.h"
#include "framework/C_Form5.h"
#include "platform/db/Database.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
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
class TF_eDoc_Nativo;
}

namespace kavro::db {
class DataSource;
class DatasetModel;
class Query;
class UpdateSQL;
}

namespace kavro::report {
struct Document;
}

namespace kavro::edoc {

class EmailDocumentosEdoc;
class ImpressaoDocumentosEdoc;
class EnvioNFe;
class TF_eDocNFeCancelamento;

class TF_eDoc_Nativo : public framework::TF_Single_Form5, public IGerenciadorAberto, public IGerenciadorEPEC {
    Q_OBJECT

public:
    explicit TF_eDoc_Nativo(QWidget* parent = nullptr);
    ~TF_eDoc_Nativo() override;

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
    QLabel* Label22 = nullptr;
    QLabel* lblScan = nullptr;
    QComboBox* cmbImpressoras = nullptr;
    QPushButton* btnAtualizaStatus = nullptr;
    QGroupBox* GroupBoxMotivoContingencia = nullptr;
    QComboBox* ComboBoxMotivoContingencia = nullptr;
    QFrame* Pnl_Impressao = nullptr;
    QPushButton* BtnImprimeFormulario = nullptr;
    QPushButton* BtnCancelaFormulario = nullptr;
    QMenu* ppChaveAcesso = nullptr;
    QTimer* TimerAtualizaStatus = nullptr;
    QTimer* TimerStandBy = nullptr;

    // --- Form state
    QString vIdentificador;
    bool FIs_NFCe = false;
    bool FSemControle = false;
    int vParametroDataFaturamento = 0;
    QString vDataFaturamento;
    int vCodigoEmpresa = 0;
    double FEmitente_CTe = 0;
    int FIntervaloConsultaSefaz = 5000;
    int FNumeroTentativas = 2;
    QString FNomeImpressora;
    bool utilizaSistemaMonitoramento = false;
    bool utilizaIntegracaoSafeTrace = false;
    bool V_ValidaSigSifApuracaoFechamentoAbate = false;
    bool V_ExistGuiaRecolhimento = false;
    bool vPermiteContigenciaFSDA = true;
    QString FSQLPlugBoleto;
    double idEntidadePreferencias = 0;    // the staff entity of the preference row

    // The service connection (ServerURL, delimitador, the Cookie header), set by abrirParametros.
    ConexaoServicoEdoc servico;
    const QString& delimitador() const { return servico.delimitador; }

    // The fiscal components: NF-e, CT-e and MDF-e from the factory, NFC-e for a model-65 NF-e.
    std::unique_ptr<TspdNFe> spdNFe;
    std::unique_ptr<TspdCTe> spdCTe;
    std::unique_ptr<TspdMDFe> spdMDFe;
    std::unique_ptr<TspdNFCe> spdNFCe;

    // The lists and parameter queries. Q_Cte, Q_Viagem, Q_NFSe and Q_MDFe stay empty until their tabs
    // are built.
    std::unique_ptr<db::Query> Q_NFe, Q_Parametros, Q_ParametrosVendas, Q_NotasDestinadas, Q_OrdemCompra, Q_Romaneio;
    std::unique_ptr<db::Query> Q_Cte, Q_Viagem, Q_NFSe, Q_MDFe, Q_UsuarioPreferencias;

    // --- Entry operations (IImplementsEdoc through GerenciadorEdocNativo)
    TNFe gerenciarNFe(int id_nota_fiscal);
    void gerenciarOrdemCompra(int id_ordem_compra);
    void gerenciarRomaneio();
    void fncSetIdentificador(const QString& pIdentificador) { vIdentificador = pIdentificador; }
    void fncSetEmitenteCTe(double pEmitente) { FEmitente_CTe = pEmitente; }
    void parametroControleDataFaturamento(int pParametroDataFaturamento, const QString& pDataFaturamento, int pCodigoEmpresa);

    // --- The frame
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    // Appends a line to the progress log in the colour, bold unless black; with the country code 5860
    // a non-empty line also opens the warning box.
    void exibirLog(const QString& texto, const QColor& cor) override;
    // Clears the progress log (the next line is its first).
    void limparLog();
    void validaException(const QString& retorno) const;
    bool validaExceptionSemRetornarExcecao(const QString& retorno) const;
    // Reopens Q_Parametros for the company of datasetAtual and sets the service connection from it.
    void abrirParametros();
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

    // IGerenciadorAberto
    bool Showing() const override;
    bool TabSheetNFeVisible() const override;
    bool TabSheetNFSeVisible() const override;

    // --- Status box and emission mode
    void carregarModosNFe();
    void carregarModosCTe();
    void carregarModosNFCe();
    void formaEmissaoNFe(TFormaEmissao& forma) const;
    void formaEmissaoCTe(TFormaEmissao& forma) const;
    QString textoMotivoContingencia() const;
    void comboModoChange();
    void comboModoCloseUp();
    void alterarModoFacade();
    void alterarModoNFe(const QString& modo);
    void consultarStatusServicoNFe();
    void consultarStatusServicoCTe();
    void consultarStatusServicoMDFe();
    void exibirStatusNFCe();
    void atualizarStatusFacade();
    void atualizarStatusNFe();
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
    // date (U_eDoc_Nativo_ServicoModo.cpp; rules in ServicoModoEmissao)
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

    // --- Contingency control, certificate and communication panels, printer and preferences
    void HabilitarControleContingenciaEPEC(bool Habilitar);
    void desabilitarItemModo(QComboBox* combo, int indice, bool desabilitar);
    void VerificaVencimentoCertificado(const QString& tipo);
    bool verificaCertificadoVencido(const QString& retorno);
    void exibirFalhaComunicacao(bool mostrar, const QString& texto);
    void cmbImpressorasCloseUp();
    void abrirPreferenciasUsuario();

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

    // --- E-mail of documents (EmailDocumentosEdoc)
    QString Caminho_RTM;
    QString Caminho_Logo;
    void enviarEmailNFe(const QString& chave_acesso, double id_nota, double id_entidade, const QString& numero_documento,
                        const QString& nome_destinatario, int codigo_empresa, const QStringList& xml, bool log);
    void enviarEmailCTe(const QString& chave_acesso, double id_cte, double id_entidade, const QString& numero_documento,
                        const QString& nome, int codigo_empresa, const QStringList& xml, bool log);
    void gerenciaReenvioemails(db::Query& selecao, bool pEnviandoAposAutorizacao);
    void gerenciaReenvioEmailsCte(db::Query& selecao, bool pEnviandoAposAutorizacao);
    void reenviarEmailFacade();
    void btnReenviaClick();
    void Q_ParametrosAfterOpen(db::Query& q);

    // --- Tab set-up, invoicing-date control, CT-e mode, look-ups, commitment term, export
    void PageControl1Change() { configurarAbaAtiva(); }
    void configurarAbaAtiva();
    void validarDataFaturamentoRomaneio();
    void parametroControleCTe(double vEmitente_CTe) { FEmitente_CTe = vEmitente_CTe; }
    QString retornaModoCTe();
    QString identificacaoPerfilNFe(double id_nota) const;
    QString identificacaoPerfilCategoriaPDV(double categoria) const;
    int geraDocSemValidadeFiscal(int id_nota) const;
    double cteEmitidoForaSistema(double id_cte) const;
    void btnTermoCompromissoClick();
    void btnExportaRomaneioExcelClick();

    // --- Export, print and preview (ImpressaoDocumentosEdoc); pre-printed forms (FormularioPreImpressoEdoc)
    QPushButton* BtnCancelaIntegral = nullptr;
    QString vTipo;   // "Exportar", "Imprimir" or "Visualizar": the last run of the imported document
    // The conference copy: on the printer (true) or in the report viewer; tests record it.
    std::function<void(report::Document documento, bool naImpressora)> saidaConferencia;
    // The XML of one selected NF-e written into a folder (key, folder, id).
    std::function<void(const QString& chave, const QString& caminho, double id_nota_fiscal)> exportarXmlNFeSelecao;
    // The cancellation dialog over the selection with its `imprime` (0 "Integral", 1 "Formulário");
    // true when the user confirmed it.
    std::function<bool(db::Query& selecao, int pImprime)> gerenciaCancelamentoImpressao;
    void exportarXmlFacade();
    void imprimeFacade();
    void btnImprimeClick() { imprimeFacade(); }
    void previewFacade();
    void previewNFe();
    void tratarDocumentoImportado();
    void btnImprimeNotaClick();
    void imprimirNotasFormulario(db::Query& selecao);
    void cancelarImpressao(int pImprime);
    void BtnCancelaIntegralClick() { cancelarImpressao(0); }
    void BtnCancelaFormularioClick() { cancelarImpressao(1); }
    void habilitaControlesImpressao(bool habilitar, bool habilitarCasoException);
    void liberarIcmsStRetido(const QString& nota_saida);
    // --- NF-e send, resolve, result line, XML export, EPEC and voiding (U_eDoc_Nativo_Envio.cpp; the
    // road itself is EnvioNFe)
    QToolButton* btnContingencia = nullptr;
    // The follow-ups around an authorisation; made by criarAcompanhamentosEdoc on first use.
    std::unique_ptr<IAcompanhamentosEdoc> acompanhamentos;
    IAcompanhamentosEdoc& acompanhamentosEdoc();
    void btnEnviaClick();
    void enviarNFe(db::Query& selecao);
    core::TRetornoManager enviarLoteNFe(db::Query& selecao);
    core::TRetornoManager montarRetornoNFe(int id, const core::TRetornoManager& leitura, const QString& modo, bool = false);
    core::TRetornoManager normalizarRetorno(const core::TRetornoManager& leitura, double id);
    void aplicarSituacaoNFe(const core::TRetornoManager& resultado, bool reenvio);
    core::TRetornoManager enviarNFeIgnorandoModo(const QString& id);
    core::TRetornoManager resolverNFe(double id, const core::TRetornoManager& resultado);
    core::TRetornoManager consultarNFe(const QString& chave, double id);
    void reselecionarNFe(db::Query& selecao);
    void atualizarNumeroChaveNFe(db::Query& selecao);
    void btnResolveClick();
    void resolverFacade();
    void exibirResultadoNFe(const core::TRetornoManager& resultado, const QString& documento);
    // Writes the selected NF-e's stored XML into `caminho` (the export walk's call; `chave` and `id`
    // are not used: every selected NF-e is written once).
    void exportarXmlNFe(const QString& chave, const QString& caminho, double id_nota_fiscal);
    void btnContingenciaClick();
    bool romaneioSemChaveAdquirente(int romaneio);
    void enviar_nfeEpec_completo(db::Query& q_notas);
    void inutilizarFacade();
    core::TRetornoManager InutilizarNFe(const QString& aAno, const QString& aCNPJCPF, const QString& aModelo, const QString& aSerie,
                                        const QString& aNFIni, const QString& aNFFin, const QString& aJustificativa);
    // --- NFS-e through the service (U_eDoc_Nativo_NFSe.cpp; the road itself is ServicoNFSe)
    QTableView* cxGridNFSe = nullptr;
    // The key dialog of an accepted RPS (TF_eDocSetaChaveNFSe, shown modally); tests replace it.
    std::function<void(const QString& numeroRps)> informaChaveNFSe;
    void gerenciarNFSe(int id_nota_fiscal);
    void limitarModosNFSe();
    bool abaNFSeAtiva() const;
    db::Query* selecionarNFSeMarcadas();
    void enviarNFSeFacade(db::Query& selecao);
    void resolverNFSeFacade(db::Query& selecao);
    void exibirStatusNFSe();
    void gerenciaReenvioemailsNFSe(db::Query& selecao);
    void gerenciaEnvioemailsNFSe(db::Query& selecao);
    void exportarXmlNFSe(const QString& caminho, double id_nota_fiscal);
    void imprimeNFSe(db::Query& selecao);
    void previewNFSe();
    ServicoNFSe servicoNFSe();
    EmpresaNFSe empresaNFSe() const;
    // The send and resolve facades: the selection's check for the operation ("E", "R"), the log
    // cleared, the body, the selection marked again; an error in red.
    void fachadaNFSe(db::Query& selecao, const QString& operacao, const std::function<void(db::Query&)>& corpo);

    // IGerenciadorEPEC: the EPEC list opened by this manager
    double empresaGerenciador() const override;
    void reabrirNFeSelecionada() override;
    void resolverNFeFacade(db::Query& Q_Notas) override;
    LogGerenciadorEPEC logGerenciador() const override;
    // --- The follow-ups' context and the "Monitoramento" button (U_eDoc_Nativo_Acompanhamentos.cpp; the
    // rules are AcompanhamentosEdocNativo)
    ContextoAcompanhamentosEdoc contextoAcompanhamentos();
    void BtnMonitoramentoClick();

    // --- NF-e cancellation (U_eDoc_Nativo_Cancelamento.cpp; the road itself is CancelamentoNFe, the
    // dialog TF_eDocNFeCancelamento)
    DadosCancelamentoNFe dadosCancelamentoNFe;
    QString vTipoReimpressao = QStringLiteral("0");   // "1" when a selected NF-e is of type 1
    // The dialog of the running cancellation (the dialog unit's form variable).
    QPointer<TF_eDocNFeCancelamento> F_eDocNFeCancelamento;
    // The follow-up points after a cancellation (Supplier Pay per NF-e, trip monitoring once).
    void btnCancelaClick();
    void cancelarFacade();
    void verificaSelecaoCancelamento(db::Query& query);
    void gerenciaCancelamento(db::Query& query);
    void cancelarNFe(double id_nota_fiscal);
    void cancelarNFeBanco(int id_nota_fiscal, const QDateTime& data_cancelamento);
    void cancelarCTeBanco(int id_cte, const QString& data_cancelamento);
    void setarSituacaoNFeCancelada(double id_nota_fiscal, const QString& protocoloCancelamento, const QString& dataCancelamento,
                                   const QString& xmlDestinatario);
    void cancelarNotaImpressa(double id_nota_fiscal);
    bool mdfeBloqueiaDocumento(double idCTe, double idNotaFiscal);
    void InformacoesDoCancelamento(QObject* sender);
    void dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                           int sequencial_pedido_destino, bool cancelamento_nota);
    void cancelarFaturamentoSupplierPay(double id_nota_fiscal);
    void cancelarViagemMonitoramentoRomaneios();

    // --- CT-e and trips (U_eDoc_Nativo_CTe.cpp; the rules are SituacaoCTe, CancelamentoCTe, ConsultasCTe)
    QTableView* cxGridCTe = nullptr;
    QTableView* cxGridViagem = nullptr;
    QPushButton* btnDesfazerFaturamentoCTe = nullptr;   // "Desfazer Manifestação" of the trip tab
    std::unique_ptr<db::Query> Q_CTeSelecionado;
    void gerenciarCTe();
    void gerenciarViagem();
    // Rebuilds IN-list key 1 from the marked rows of the visible CT-e or trip list and reopens Q_CTeSelecionado.
    db::Query* selecionarCTe();
    void reselecionarCTe(db::Query& selecao);
    void cancelarCTeFacade();
    void cancelarCTeSelecionados(db::Query& selecao);
    void cancelarCTe(double id_cte);
    void btnDesfazerFaturamentoCTeClick();
    void exportarXmlCTe(const QString& chave_acesso, const QString& pasta, const QString& xml);
    void reenviarEmailCTeFacade();
    void desfazerFaturamentoCTe(double id_viagem, double id_cte);

private:
    EnvioNFe envioNFe();
    void ligaEnvio();
    void ligaAcompanhamentos();
    void ligaControles();
    void ligaListas();
    void preparaCaixaStatusNFe();
    void preparaCaixaStatusNFCe();
    void reabreParametrosEmpresa(double codigo_empresa);
    void reabreParametrosVendas();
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
    void ligaSelecao();
    EmailDocumentosEdoc emailDocumentos();
    void ligaImpressao();
    ImpressaoDocumentosEdoc impressaoDocumentos();
    void ligaCancelamento();
    void ligaCTe();
    // The visible list reopened and the rows of the selection (by its id column; the lists' key is
    // ID_NOTA_FISCAL) marked again; errors logged in black.
    void remarcaListaAtual(db::Query& selecao, const QString& campoId);
    void exportarXmlCTeSelecao(db::Query& selecao, const QString& pasta);
    // The status box, parameters and certificate notice of the CT-e and trip lists.
    void preparaCaixaStatusCTe();
    CancelamentoCTe cancelamentoCTe();
    db::DatasetModel* modeloCTe_ = nullptr;
    db::DatasetModel* modeloViagem_ = nullptr;
    CancelamentoNFe cancelamentoNFe();
    TF_eDocNFeCancelamento* criaDialogoCancelamento(db::Query& selecao);
    // reselecionarNFe of the cancellation: the rows marked again, the NF-e tab's list reopened.
    bool documentoImportadoAtual() const;
    // The imported-document test of a facade: true when it handled the run.
    bool tratarImportadoDaFachada(const QString& tipo);
    // The visible list reopened with the invoices of `ids` marked again.
    void remarcaSelecao(const QVariantList& ids);
    bool abaVisivelImpressao(QWidget* aba) const;
    bool abaExibida(QWidget* aba) const;

    // --- MDF-e (U_eDoc_Nativo_MDFe.cpp)
public:
    QTableView* cxGridMDFe = nullptr;
    QPushButton* btnInserirCondutor = nullptr;
    QPushButton* btnObservacaoMDFe = nullptr;
    // The observation dialog on the first selected manifest, in typing only.
    void btnObservacaoMDFeClick();
    // The driver search, then the insertion on each selected manifest.
    void btnInserirCondutorClick();
    // The MDF-e tab alone over IN-list key 16, shown modally; an empty list warns and shows nothing.
    void abrirGerenciadorMDFe();
    bool abaMDFeVisivel() const;
    // IN-list key 1 := the marked rows of the MDF-e grid; Q_MDFeSelecionado reopened.
    db::Query* selecionarMDFe();
    void marcarMDFe(int valor);
    void inverterMDFe();
    TFormaEmissao formaEmissaoMDFe() const;
    void carregarModosMDFe();
    void alterarModoMDFe(const QString& modo);
    // The list reopened and the selection marked again; open transactions are left alone.
    void reselecionarMDFe(db::Query& selecao);
    void encerrarFacade();
    // The manifests of a load list (its master) and of a trip in the MDF-e tab.
    void verificarMDFeViagem(int sequencial_romaneio, int id_cte_viagem);
    void habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem);
    EnvioMDFe envioMDFe();
    OperacoesMDFe operacoesMDFe(EnvioMDFe& envio);
    // "Atualiza" on the MDF-e tab: the status of both servers; TimerAtualizaStatus gives the button
    // back while the certificate is in force.
    void atualizarStatusMDFe();
    // The MDF-e page chosen by the user: its list reopened, its buttons and label, and with manifests
    // the issuer's parameters, the reasons, the MDF-e modes and the reason group.
    void configurarAbaMDFe();
    // The trip last seen by the trip list's scroll.
    int v_sequencial_viagem_selecionada = 0;
    // The trip list's and the load list's scroll: the MDF-e tab of the trip (not while the load-list
    // tab is visible) or of the load list under the cursor.
    void Q_ViagemAfterScroll(db::Query& q);
    void Q_RomaneioAfterScroll(db::Query& q);

private:
    void ligaMDFe();
    // The trip and load-list grids move their lists, whose scroll shows the manifests.
    void ligaRolagemMDFe();
    // "Imprime" on the MDF-e tab: the DAMDFE of each selected manifest on the printer of the form.
    void imprimirMDFeDaAba();
    // The "DAMDFE" label at 350, "Preview" under it and "Imprime" beside it (under it without "Preview").
    void posicionaImpressaoMDFe();
    // The issuer's parameters, the reasons, the MDF-e modes at the first and the reason group.
    void preparaCaixaStatusMDFe();
    // The branches of the facades on the MDF-e tab; true when the tab is the visible one.
    bool enviarMDFeDaAba();
    bool resolverMDFeDaAba();
    bool cancelarMDFeDaAba();
    void exportarXmlMDFeDaAba();
    QStringList ordemGradeMDFe() const;
    std::unique_ptr<db::Query> Q_MDFeSelecionado;
    db::DatasetModel* modeloMDFe_ = nullptr;
    QSortFilterProxyModel* gradeMDFe_ = nullptr;

    std::unique_ptr<Ui::TF_eDoc_Nativo> ui_;
    std::unique_ptr<db::UpdateSQL> UPD_UsuarioPreferencias;
    db::DatasetModel* modeloRomaneio_ = nullptr;
    db::DatasetModel* modeloOrdemCompra_ = nullptr;
    db::DatasetModel* modeloNFSe_ = nullptr;
    QSortFilterProxyModel* gradeNFSe_ = nullptr;
    QSortFilterProxyModel* gradeRomaneio_ = nullptr;
    QSortFilterProxyModel* gradeOrdemCompra_ = nullptr;
    std::optional<RegistroGerenciadorAberto> presenca_;
    bool emExibicao_ = false;
    int linhasLog_ = 0;
    QLabel* chaveClicada_ = nullptr;
};

// The native manager while it is shown; nullptr otherwise.
extern TF_eDoc_Nativo* F_eDoc_Nativo;

// IImplementsEdoc over a native manager form. Releasing it frees a form that was never shown; a form
// that was shown has freed itself when its entry operation returned.
class GerenciadorEdocNativo : public IImplementsEdoc {
public:
    // liberaFormulario false: the form as its own dialogs see it, never freed through this handle.
    explicit GerenciadorEdocNativo(TF_eDoc_Nativo* form, bool liberaFormulario = true) : form_(form), libera_(liberaFormulario) {}
    ~GerenciadorEdocNativo() override;

    TF_eDoc_Nativo* form() const { return form_; }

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

private:
    TF_eDoc_Nativo& formulario() const;
    QPointer<TF_eDoc_Nativo> form_;
    bool libera_ = true;
};

} // namespace kavro::edoc
