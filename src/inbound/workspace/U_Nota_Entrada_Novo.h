#pragma once
// TF_Nota_Entrada_Novo ("Notas Entrada"): the inbound-invoice workspace that the host opens. A
// browse form over the inbound invoices of the companies the user may see, filtered by company,
// situation, entry period and a typed search, with the tabs "Notas de Entrada", "Importação XML"
// and "Multi CTe". Its main dataset Q_Nota_Entrada is the one dataset through which an invoice is
// inserted, changed and deleted: the editor and the forms of the other subsystems work on its
// current row through the global F_Nota_Entrada_Novo.
#include "framework/forms/C_EntryGrid2.h"
#include "inbound/editor/IEditorNotaEntrada.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/nota/RegrasNotaEntrada.h"
#include "inbound/sefaz/ConexaoXml.h"
#include "inbound/workspace/IAreaTrabalhoNota.h"
#include "inbound/workspace/LegendaImportacaoXml.h"
#include "inbound/workspace/PesquisaNotas.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "printing/IContextoNotaImpressao.h"
#include "xmlimport/IImportacaoXml.h"

#include <QColor>
#include <array>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace Ui {
class TF_Nota_Entrada_Novo;
}

namespace kavro::db {
class DatasetModel;
}

namespace kavro::framework {
class PainelAguarde;
class TDBGrid;
}

namespace kavro::inbound {

class TF_Nota_Entrada_Novo : public framework::TF_EntryGrid2, public printing::IContextoNotaImpressao, public IAreaTrabalhoNota {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Novo() override;

    // Tool bar and menus
    QToolButton* btnLocaliza = nullptr;
    QToolButton* BtneDoc = nullptr;
    QToolButton* b_imprime_nota = nullptr;   // prints the current invoice in the configured layout
    QAction* ExecutaConsulta1 = nullptr;   // "Executa Consulta" (F9)
    QAction* eDoc1 = nullptr;
    QAction* ImportaXML1 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Sair2 = nullptr;              // "&Sair" (Esc)
    QAction* Localizar1 = nullptr;         // "Localizar" (F3)

    // Filter panel
    QComboBox* Combo_Empresa = nullptr;
    QComboBox* ComboCampo = nullptr;
    QComboBox* ComboOperador = nullptr;
    QLineEdit* Word_Search = nullptr;
    QToolButton* btnPesquisaEmitente = nullptr;
    QLabel* lbEmitente = nullptr;
    QLabel* lbPeriodoEntrada = nullptr;
    QDateEdit* DataInicialEd = nullptr;
    QDateEdit* DataFinalEd = nullptr;
    QLabel* lbSituacao = nullptr;
    QCheckBox* CkbAbertas = nullptr;
    QCheckBox* CkbAdvertencia = nullptr;
    QCheckBox* CkbDivergentes = nullptr;
    QCheckBox* CkbCanceladas = nullptr;
    QCheckBox* CkbDenegadas = nullptr;
    QCheckBox* CkbFechadas = nullptr;
    QCheckBox* ChkAgAnalise = nullptr;
    QCheckBox* ChkAnalisado = nullptr;

    // Tabs
    QTabWidget* pgPrincipal = nullptr;
    QWidget* tsNotasEntrada = nullptr;
    QWidget* tsImportacaoXML = nullptr;
    QWidget* tsMultiCte = nullptr;
    framework::TDBGrid* grd_NotasEntrada = nullptr;
    QToolButton* btn_ExportaExcelNotaEntrada = nullptr;
    QLabel* lbPeriodoEmissaoXml = nullptr;
    QDateEdit* cxDataInicial = nullptr;
    QDateEdit* cxDataFinal = nullptr;
    QCheckBox* cbExibiDocumentosImportacaoXmllgnorada = nullptr;
    QToolButton* btnIgnorarImportacao = nullptr;
    QToolButton* btnDesfazerIgnorarImportacao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;
    framework::TDBGrid* grd_ImportacaoXml = nullptr;
    QToolButton* btnExportaExcel = nullptr;
    QTextEdit* redtResultado = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lbPeriodoEmissaoMultiCte = nullptr;
    QDateEdit* cxDataInicialMultiCTE = nullptr;
    QDateEdit* cxDataFinalMultiCTE = nullptr;
    QToolButton* btnPosicinarInconcistencia = nullptr;
    framework::TDBGrid* grd_MultiCTE = nullptr;
    // over each tab's list, while the search narrowed it
    QLabel* lbPesquisaAtivaNotas = nullptr;
    QLabel* lbPesquisaAtivaXml = nullptr;
    QLabel* lbPesquisaAtivaMultiCte = nullptr;

    // Datasets (on "Data_Base")
    db::Query Q_Nota_Entrada{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Nota_Entrada{this};
    db::DataSource DS_Nota_Entrada{&Q_Nota_Entrada, this};
    db::Query Q_Empresa{QStringLiteral("Data_Base"), this};
    db::Query Q_NotaEntradaParametro{QStringLiteral("Data_Base"), this};
    db::Query Q_ConfigKavro{QStringLiteral("Data_Base"), this};
    db::Query qryFluxoEntrada{QStringLiteral("Data_Base"), this};
    db::Query SP_DESCRICAO_SITUACAO_TELAS{QStringLiteral("Data_Base"), this};
    db::Query Q_ParametrosEDoc{QStringLiteral("Data_Base"), this};
    db::Query Q_ImportaXML{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UpImportaXML{this};
    db::DataSource DS_ImportaXML{&Q_ImportaXML, this};
    db::Query Q_MultiCTE{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UpMultiCTE{this};
    db::DataSource DS_MultiCTE{&Q_MultiCTE, this};
    db::Query Q_BuscaNFOrigem{QStringLiteral("Data_Base"), this};
    db::Query Q_BoletimOcorrenciaDev{QStringLiteral("Data_Base"), this};
    db::Query Q_TitulosAbertos{QStringLiteral("Data_Base"), this};
    db::Query Q_ConsultaNota{QStringLiteral("Data_Base"), this};
    db::Query Q_CNPJDestinatario{QStringLiteral("Data_Base"), this};

    db::DatasetModel* view_NotasEntrada = nullptr;
    db::DatasetModel* view_ImportacaoXml = nullptr;
    db::DatasetModel* view_MultiCTE = nullptr;

    // Public fields
    bool vAtivaCadNotaEntrada = true;
    bool telaChamadaNotaEntrada = false;
    QString SQLOriginalNotaEntrada;
    QString SQLOriginalImportaXML;
    QString SQLOriginalMultiCTE;
    // The form's own dot-matrix printer, lent to the layouts it prints (its Tag lives as long as the form).
    dotmatrix::DotMatrixPrinter RDprint{this};
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int tipo_emissor = 0;
    QString vCalculoFaturamento;
    QString vFluxoEntrada;
    bool v_AprovacaoTituloPagar = false;
    bool vLimpaMemo = true;
    QString v_numero_titulo;
    QString situacao_impressao;
    double id_propriedade = 0;
    double id_categoria_MultiCTe = 0;
    bool vAborta = false;
    bool vAtivaModoDesenvolvedor = false;

    // Life cycle
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    void FormDestroy(QObject* Sender) override;
    void FormKeyDown(QObject* Sender, int& key, Qt::KeyboardModifiers shift) override;

    // New, Alter, Delete
    void B_NovoClick(QObject* Sender) override;
    void B_AlteraClick(QObject* Sender) override;
    void B_ExcluiClick(QObject* Sender) override;
    void view_NotasEntradaDblClick(QObject* Sender);

    // Localiza and the search controls
    void btnLocalizaClick(QObject* Sender);
    void ComboCampoCloseUp(QObject* Sender);
    void ComboOperadorCloseUp(QObject* Sender);
    void Combo_EmpresaCloseUp(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void Word_SearchExit(QObject* Sender);
    void Word_SearchKeyDown(QObject* Sender, int& key);
    void btnPesquisaEmitenteClick(QObject* Sender);

    // Dataset events
    void Q_Nota_EntradaBeforeOpen(db::Query& DataSet);
    void Q_Nota_EntradaAfterOpen(db::Query& DataSet);
    void Q_Nota_EntradaAfterScroll(db::Query& DataSet);
    void Q_ParametrosEDocBeforeOpen(db::Query& DataSet);
    void Q_Nota_EntradaAfterInsert(db::Query& DataSet);
    void Q_Nota_EntradaBeforePost(db::Query& DataSet);
    void Q_Nota_EntradaAfterPost(db::Query& DataSet);
    void Q_Nota_EntradaBeforeDelete(db::Query& DataSet);
    // The first invoice of the chain of complements that NF belongs to.
    TRetornoNFOrigemP BuscaNFOrigem(TRetornoNFOrigemP NF);
    // The editor state the row rules read; null: an editor with its defaults.
    IEstadoEditorNota* estadoEditor = nullptr;

    // Drawing: the text colour of a row of the list (its situation box's colour), and whether its
    // "MDe" cell offers the manifestation history.
    QColor corDaLinha(int row) const;
    bool view_NotasEntradaULTIMO_EVENTOGetProperties(int row) const;

    void pgPrincipalChange(QObject* Sender);
    void btn_ExportaExcelNotaEntradaClick(QObject* Sender);
    void btnExportaExcelClick(QObject* Sender);
    void BtneDocClick(QObject* Sender);
    void b_imprime_notaClick(QObject* Sender);
    // The print context the layouts read: the invoice row shown.
    db::Query* notaEntradaImpressao() const override { return const_cast<db::Query*>(&Q_Nota_Entrada); }

    // IAreaTrabalhoNota: the workspace as the supplier XML import reaches it.
    db::Query& notasEntrada() override { return Q_Nota_Entrada; }
    db::Query& empresas() override { return Q_Empresa; }
    db::Query& parametrosEDoc() override { return Q_ParametrosEDoc; }
    QString enderecoServidor() const override { return ServerURL; }
    QString obtemDoServidor(const QString& url) override;
    bool chamadaComoAreaTrabalho() const override { return telaChamadaNotaEntrada; }
    void defineNumeroTitulo(const QString& numero) override { v_numero_titulo = numero; }
    QString numeroTitulo() const override { return v_numero_titulo; }
    QDialog* dadosXml() override;
    IEditorNotaImportacao& editorNota() override;
    void btnPosicinarInconcistenciaClick(QObject* Sender);

    // Selection operations of the "Importação XML" list
    void marcarTodosImportacao(int value);
    void inverterSelecaoImportacao();
    int contarMarcadosAutorizados();
    int contarMarcados();
    void validarEspecieMarcada(const QString& species);
    void mensagemNotaCancelada(const QString& situation, QString& message);

    // ---- the "Importação XML" tab's commands and result log (U_Nota_Entrada_Novo_ImportacaoXml.cpp)
    QToolButton* btnImportarManual = nullptr;      // "Importar XML manual para base"
    QToolButton* btnForcarDownloadXML = nullptr;   // hidden and disabled: run by the import only
    QToolButton* b_mde = nullptr;                  // "Manifestação"
    QToolButton* b_importa_nota = nullptr;         // "&Gerar Nota Entrada"
    QToolButton* btnExportarXML = nullptr;         // "Exportar XML em pasta local"
    QToolButton* btnArquivoRTM = nullptr;          // "Download DaNFe/DaCTe"
    QString ServerURL;
    QString e_delimitador;
    QVariant codEmpresa;
    ConexaoXml IdHTTP1;                            // the XML-store client as configurarConexaoXml set it
    QString Erro, MsgErro, CNPJDestinatario;
    // A stored row of the key being imported whose XML is empty (removed by the forced download).
    QVariant idXmlVazioImportacao;

    // One line of the result log, shown at once.
    void exibirMensagem(const QString& texto, const QColor& cor, bool negrito = false);
    // The result log as the tab's workers get it: each line through exibirMensagem.
    ui::Progress logImportacao();
    // The selected company's CGC (its column CNPJ).
    QString cnpjEmpresaSelecionada();
    // How a row of the list is drawn.
    DesenhoLinhaXml desenhoLinhaXml(int row) const;
    void btnIgnorarImportacaoClick(QObject* Sender);
    void btnDesfazerIgnorarImportacaoClick(QObject* Sender);
    void btnImportarManualClick(QObject* Sender);
    void btnForcarDownloadXMLClick(QObject* Sender);
    void configurarConexaoXml();
    // "Manifestação" and the transmission of the chosen event for each checked key.
    void b_mdeClick(QObject* Sender);
    // "&Gerar Nota Entrada": the one checked authorised row through the third-generation import form.
    void b_importa_notaClick(QObject* Sender);
    // "Download DaNFe/DaCTe" of the checked documents; the opener of the merged copy (the desktop's
    // unless replaced).
    void btnArquivoRTMClick(QObject* Sender);
    // "Exportar XML em pasta local": the export dialog of the stored XML of inbound invoices.
    void btnExportarXMLClick(QObject* Sender);
    std::function<bool(const QString&)> abreArquivoDanfe;

    // ---- the "Multi CTe" tab's import (U_Nota_Entrada_Novo_MultiCte.cpp)
    QToolButton* btnImportarMultiCTE = nullptr;    // "Importar Multi CTe"
    framework::PainelAguarde* pnlGerandoNota = nullptr;   // "Aguarde, criando nota!"
    void btnImportarMultiCTEClick(QObject* Sender);
    // The current row's error log (by the row's own key; the protocol is not used to find it).
    void GravaLogErroMultiCTE(int FProtocoloIntegracao, const QString& FMessage);
    void NotificarErroMultiCTE(QObject* Sender, const std::exception& E);
    // The manifestation history of the current row of the active tab.
    void cxEditRepository1ButtonItem1PropertiesButtonClick(QObject* Sender);

    // The situation box of a letter group, and the colour the database gave it.
    QCheckBox* caixa(CaixaSituacao c) const;
    QColor corDaCaixa(CaixaSituacao c) const { return coresCaixas_[size_t(c)]; }
    // The company chosen in Combo_Empresa (0 for "<Todas>"), and choosing one.
    double empresaSelecionada() const;
    void selecionaEmpresa(double codigo);
    // The active tab as a search tab.
    AbaPesquisa abaAtiva() const;
    // The display mask of the document number for companies of country 5860 (the entry parameters'
    // MASCARA_NUMERO_DOCUMENTO, reopened for the selected company); empty elsewhere.
    QString mascaraNumeroDocumento();
    // A hook the manifestation history uses: the "MDe" cell's button of a row.
    std::function<void(int row)> onHistoricoManifesto;

private:
    void criaDatasets();
    void criaAbaImportacaoXml();
    void criaAbaMultiCte();
    void marcaIgnorarImportacao(int valor, const QString& pergunta);
    void habilitaComandosDaAba();
    void criaGrades();
    void ligaEventos();
    void abreEmpresas();
    void aplicaCondicaoPesquisa(db::Query& lista, AbaPesquisa aba);
    // The tab's line over its list: the search it was opened with, hidden without one.
    void avisaPesquisaAtiva(AbaPesquisa aba);
    void localizaNotasEntrada();
    void localizaOutraAba(AbaPesquisa aba, QObject* Sender);
    void recusaTodas();
    void ajustaColunas(framework::TDBGrid* grade);
    void mostraConsoleDivergencia(bool visivel);
    CampoPesquisa campoAtual() const;
    void setaNotaSuprimento(int valor);

    RegrasNotaEntrada regrasNota();
    IEstadoEditorNota& estadoEditorNota();

    std::unique_ptr<Ui::TF_Nota_Entrada_Novo> ui_;
    IEstadoEditorNota estadoEditorPadrao_;
    std::array<QColor, kCaixasSituacao> coresCaixas_{};
    IEditorNotaEntrada* editor_ = nullptr;   // made through criaEditorNotaEntrada
};

// The workspace's global reference: set before the form's creation handlers run, so everything
// they call may read it.
extern TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo;

// Set by the supplier XML import while it generates an invoice; Alter clears it (the flag lives
// beside the import forms).
using xmlimport::vNotaGeradaImportacaoXML;

} // namespace kavro::inbound
