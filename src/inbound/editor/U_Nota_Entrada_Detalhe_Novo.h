#pragma once
// TF_Nota_Entrada_Detalhe_Novo ("Detalhes Nota Entrada"): the editor of one inbound invoice, shown
// by the browse form's New, Alter and Delete over its main dataset Q_Nota_Entrada. One instance is
// made with the browse form and reused for every invoice: nothing that depends on the invoice is
// prepared at creation; FormShow reads the configuration, the category and every child dataset
// again each time, FormClose closes them.
//
// The operations are spread over files by concern:
//   U_Nota_Entrada_Detalhe_Novo.cpp               creation, show and close of the frame
//   U_Nota_Entrada_Detalhe_Novo_Controles.cpp     the regions, tabs and controls
//   U_Nota_Entrada_Detalhe_Novo_Datasets.cpp      the datasets and their update objects
//   U_Nota_Entrada_Detalhe_Novo_Tela.cpp          screen state by situation and the tab change
//   U_Nota_Entrada_Detalhe_Novo_Gravacao.cpp      the save, the divergence evaluation, the commit hook
//   U_Nota_Entrada_Detalhe_Novo_Cabecalho.cpp     the header's controls and the counterpart
//   U_Nota_Entrada_Detalhe_Novo_Pesquisas.cpp     the header's coded look-ups, closings and date locks
//   U_Nota_Entrada_Detalhe_Novo_Modelo.cpp        the document model, access key and series
//   U_Nota_Entrada_Detalhe_Novo_Frete.cpp         the freight rows and the transport tab's lock
//   U_Nota_Entrada_Detalhe_Novo_Categoria.cpp     the entry category and what it switches
//   U_Nota_Entrada_Detalhe_Novo_Devolucao.cpp     the origin invoice and the occurrence reports
//   U_Nota_Entrada_Detalhe_Novo_Recepcao.cpp      the physical reception and the purchase-order history
//   U_Nota_Entrada_Detalhe_Novo_Impostos.cpp      the taxes tab, the CFOP picker, the item search, the apportionment table
//   U_Nota_Entrada_Detalhe_Novo_Itens.cpp         the items tab
//   U_Nota_Entrada_Detalhe_Novo_Totais.cpp        the header values, the totals and the recalculation of the items
//   U_Nota_Entrada_Detalhe_Novo_Financeiro.cpp    the payable titles, the contract instalment, accounting
//   U_Nota_Entrada_Detalhe_Novo_Distribuicao.cpp  the cost distribution and the equipment history
//   U_Nota_Entrada_Detalhe_Novo_Vinculos.cpp      purchase, cattle and fuelling orders, invoice expenses
//   U_Nota_Entrada_Detalhe_Novo_Documentos.cpp    the related documents
//   U_Nota_Entrada_Detalhe_Novo_Anexos.cpp        the attachments
//   U_Nota_Entrada_Detalhe_Novo_Conferencia.cpp   the conference page, write-off, workflow, analysis, key check
//   U_Nota_Entrada_Detalhe_Novo_Fechamento.cpp    the close and the reopen over IEditorFechamentoNota
#include "framework/C_DetailGrid2.h"
#include "inbound/editor/IEditorNotaEntrada.h"
#include "inbound/rules/EditorTitulosPagar.h"
#include "inbound/rules/RecalculoItensNota.h"
#include "inbound/workspace/IAreaTrabalhoNota.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace Ui {
class TF_Nota_Entrada_Detalhe_Novo;
}

namespace kavro::framework {
class TDBEdit;
class TDBDateEdit;
class TDBText;
class TDBMemo;
class TDBGrid;
class TDBCheckBox;
class TDBLookupComboBox;
class TcxDBRadioGroup;
struct AcaoTela;
} // namespace kavro::framework

namespace kavro::inbound {

class EstadoEditorNotaDetalhe;
class TF_Nota_Entrada_Novo;
class INota_entrada_Detalhe_Documento_Referenciados_Novo;
using framework::AcaoTela;
class ConsultaChaveSefaz;
struct NotaChaveSefaz;
struct PedidoPesquisaNota;
struct EfeitosCategoria;

// An editable child dataset of the invoice: read by the invoice key (parameter
// SEQUENCIAL_NOTA_ENTRADA) and written through its update object to `tabela` by `chaves`.
struct DatasetFilhoNota {
    QString nome;
    db::Query* dataset = nullptr;
    db::UpdateSQL* atualizacao = nullptr;
    QString tabela;
    QStringList chaves;
    bool excluiRegistros = true;   // false: the update object has no delete
    bool gravaRegistros = true;    // false: the update object writes nothing
};

// The editor is the items' rules own view of it (IEditorRecalculoItens): the category switches, the
// header values before and after an edit, vSelecao and quebraPeso are those members, one state.
class TF_Nota_Entrada_Detalhe_Novo : public framework::TF_DetailGrid2, public IEditorRecalculoItens,
                                     public IEditorNotaEntrada, public IEditorNotaImportacao {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_Detalhe_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Novo() override;

    // Binds every header control to the browse form's data source of the invoice.
    void ligaDataSource(db::DataSource* dsNotaEntrada) override;

    // Switches the supplier-or-client pair: 1 the client (CODIGO_CLIENTE, CGC_CLIENTE,
    // RAZAO_SOCIAL_CLIENTE), any other value the supplier. Only rebinds; reads and writes nothing.
    void HabilitaFornecedorOuCliente(int Devolucao) override;

    // IEditorNotaImportacao: the editor as the supplier XML import reaches it.
    db::Query& itensNotaEntrada() override { return Q_Item_Entrada; }
    db::Query* tabelaPrincipal() override { return MainTable; }
    void defineTabelaPrincipal(db::Query* tabela) override { MainTable = tabela; }
    void defineSolicitaBoletimOcorrencia(int valor) override { solicita_boletim_ocorrencia = valor; }
    void defineSequenceNotaEntradaImportacao(double chave) override { SequenceNotaEntradaImportacao = chave; }
    void AlteraRegistro(db::Query& MTable) override { TF_DetailGrid2::AlteraRegistro(MTable); }

    // The browse form that made the editor (its parent), or null when made by another owner.
    TF_Nota_Entrada_Novo* formNotaEntrada() const;

    // ---- what the browse form asks of it (U_Nota_Entrada_Detalhe_Novo_Lista.cpp) ----
    framework::TF_DetailGrid2& formEditor() override { return *this; }
    void liberaCabecalhoInclusao() override;
    void travaCabecalhoAlteracao() override;
    void exibeChaveValidaSefaz(bool visivel) override;
    IEstadoEditorNota& estadoEditorNota() override;
    void libera() override;

    // ---- tool bar and menus ----
    QToolButton* b_conferir_nota = nullptr;   // "&Fechar Nota" / "&Reabrir Nota"
    QToolButton* btnProtocolo = nullptr;      // "Protocolo"
    QToolButton* b_EnviarAnalise = nullptr;
    QAction* FecharNota1 = nullptr;           // form menu: "Fechar Nota" / "Reabrir Nota"
    QAction* Protocolo1 = nullptr;
    QMenu* PopupMenuConferencia = nullptr;
    QAction* BaixarDivergncias1 = nullptr;    // "Baixar Divergências"
    QAction* ReabrirDivergncias1 = nullptr;   // "Reabrir Divergências"

    // ---- header ----
    QWidget* Panel1 = nullptr;                // the whole header
    QWidget* pnTopoEsquerdo = nullptr;
    QWidget* pnTopoDireito = nullptr;
    framework::TDBEdit* DBEdit5 = nullptr;          // company code
    QToolButton* b_empresa = nullptr;
    framework::TDBText* DBTextEmpresa = nullptr;
    framework::TDBDateEdit* DBDateEdit1 = nullptr;  // entry date
    framework::TDBDateEdit* dbDataEmissao = nullptr;
    QLabel* Label1 = nullptr;                       // "Fornecedor" / "Cliente"
    framework::TDBEdit* DBEdit1 = nullptr;          // supplier or client code
    framework::TDBEdit* DBEdtCNPJPessoa = nullptr;  // its CNPJ
    QLineEdit* edtCodTransparente = nullptr;        // placeholder "Código"
    QLineEdit* edtCNPJTransparente = nullptr;       // placeholder "CNPJ"
    framework::TDBText* DBText1 = nullptr;          // its name
    QToolButton* b_fornecedor = nullptr;
    framework::TDBEdit* DBEdit28 = nullptr;         // entry category
    QToolButton* b_categoria = nullptr;
    framework::TDBText* DBTextCategoria = nullptr;
    framework::TDBEdit* DBEdtModeloDocumento = nullptr;
    QToolButton* B_ModeloDocumento = nullptr;
    framework::TDBEdit* DBEdit2 = nullptr;          // species
    framework::TDBEdit* DBEdit3 = nullptr;          // series
    framework::TDBEdit* DBEditNotaEntrada = nullptr; // NOTA_ENTRADA
    framework::TDBEdit* DBEdit4 = nullptr;          // the same control as DBEditNotaEntrada
    QWidget* pnNumeros = nullptr;                   // document and complement numbers, placed by position
    framework::TDBEdit* DBEdit25 = nullptr;         // DOCUMENTO
    QLabel* Label29 = nullptr;                      // "a"
    framework::TDBEdit* DBEdit30 = nullptr;         // NUMERO_COMPLEMENTO
    framework::TDBEdit* dbNFOrigem = nullptr;       // NOTA_COMPLEMENTO
    framework::TDBEdit* dbSerieOrigem = nullptr;    // SERIE_COMPLEMENTO
    framework::TDBEdit* DBEdit31 = nullptr;         // currency
    QToolButton* b_moeda = nullptr;
    QWidget* panel_propriedade = nullptr;           // rural property
    framework::TDBEdit* DBEdit32 = nullptr;
    QToolButton* b_propriedade = nullptr;
    QWidget* Panel25 = nullptr;                     // access key and its check
    framework::TDBEdit* DBEdit_ChaveAcessoNFe = nullptr;
    QLabel* imgChaveValidaSefaz = nullptr;          // "Nota Importada, válida no SEFAZ"
    QWidget* PnConsultaChaveAcesso = nullptr;
    QToolButton* SBConsultaSEFAZ = nullptr;
    QToolButton* SBSinconizaSEFAZ = nullptr;
    QToolButton* SBResultadoSefazOk = nullptr;
    QToolButton* SBResultadoSefazErro = nullptr;
    QLabel* LblResultadoSefaz = nullptr;

    // right header
    framework::TDBText* DBTextSituacao = nullptr;
    framework::TDBText* DBTextSenha = nullptr;
    QWidget* PnRecepcao = nullptr;                  // product reception
    QGroupBox* grbContratoDespesas = nullptr;       // expense contract
    QLineEdit* edtContrato = nullptr;
    QToolButton* btnContrato = nullptr;
    QLineEdit* edtParcela = nullptr;
    QToolButton* btnParcela = nullptr;
    QLineEdit* edtDataVencimento = nullptr;
    QGroupBox* PnlContaCorrente = nullptr;          // sales-commission closing
    framework::TDBEdit* DBContaCorrente = nullptr;
    QToolButton* SbtContaCorrente = nullptr;
    QGroupBox* Pnl_FechamentoComissaEntidade = nullptr; // purchase-commission or freight closing
    framework::TDBEdit* DBE_ComissaoEntidade = nullptr;
    QToolButton* b_comissaoentidade = nullptr;
    QGroupBox* gbCartaFrete = nullptr;              // freight letter (read only)
    framework::TDBText* DBTextChaveCte = nullptr;
    framework::TDBText* DBTextNumeroCte = nullptr;
    framework::TDBText* DBTextValorCte = nullptr;
    framework::TDBText* DBTextChaveCartaFrete = nullptr;
    framework::TDBText* DBTextNumeroCartaFrete = nullptr;
    framework::TDBText* DBTextValorCartaFrete = nullptr;
    framework::TDBText* DBTextEmpresaCartaFrete = nullptr;
    QGroupBox* GroupBox6 = nullptr;                 // occurrence reports
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* SpeedButton9 = nullptr;
    QGroupBox* GRB_RegraFinanceira = nullptr;       // "Regra Financeira"
    framework::TcxDBRadioGroup* cxDB_RegraFinanceira = nullptr;
    QGroupBox* groupOrdemCompraAnimais = nullptr;
    framework::TDBGrid* view_OrdCompAnimais = nullptr;
    QToolButton* btnAdicionaOc = nullptr;
    QToolButton* btnExcluiOc = nullptr;
    QGroupBox* GroupBox1 = nullptr;                 // "Ordem Compra"
    framework::TDBGrid* view_OC = nullptr;
    QToolButton* b_add_ordem = nullptr;
    QToolButton* b_exclui_ordem = nullptr;
    QWidget* panel_Solicitante = nullptr;
    framework::TDBEdit* DBEdit11 = nullptr;         // requester
    QToolButton* b_solicitante = nullptr;
    QGroupBox* gbOrdemAbastecimento = nullptr;
    framework::TDBGrid* view_OrdemAbastecimento = nullptr;

    // lower header page control
    QWidget* pnlPageControl2 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* tbsTransporte = nullptr;               // "Transporte"
    QWidget* tbsContabil = nullptr;                 // "Contábil"
    QWidget* tbsEnergia = nullptr;                  // "Energia"
    QWidget* PnlTransporte = nullptr;
    framework::TDBEdit* DBEdit13 = nullptr;         // carrier
    QToolButton* b_transportadora = nullptr;
    framework::TDBEdit* DBEdit17 = nullptr;         // transport modality
    QToolButton* b_modalidade = nullptr;
    QLabel* lblPlaca = nullptr;                     // the three plate controls
    framework::TDBEdit* DBEditPlaca = nullptr;
    framework::TDBEdit* DBEditUFPlaca = nullptr;
    QWidget* PnlOBjCustoEmpenho = nullptr;
    framework::TDBEdit* DBEdit24 = nullptr;         // cost object
    QToolButton* b_objeto_custo = nullptr;
    QWidget* pnlNotaEnergiaEletrica = nullptr;
    framework::TDBLookupComboBox* cmbTipoLigacao = nullptr;
    framework::TDBLookupComboBox* cmbGrupoTensao = nullptr;

    // ---- main page control ----
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetItens = nullptr;               // "I&tens"
    QWidget* TabSheetImpostos = nullptr;            // "Imp&ostos"
    QWidget* TabSheetFrete = nullptr;               // "Rateio de Frete"
    QWidget* TabSheetCusto = nullptr;               // "Fin&anceiro"
    QWidget* TabSheetEquipamento = nullptr;         // "Histórico do Bem"
    QWidget* TabInvoice = nullptr;                  // "Invoices"
    QWidget* tsDocumentosRelacionados = nullptr;    // "Documentos Relacionados"
    QWidget* tabAnexos = nullptr;                   // "Anexos"
    QWidget* TabSheetConferencia = nullptr;         // "Conferência"

    // items
    QWidget* Panel7 = nullptr;                      // item buttons
    QToolButton* b_add_item = nullptr;
    QToolButton* b_modifica_item = nullptr;
    QToolButton* b_exclui_item = nullptr;
    QToolButton* b_Historico_OC = nullptr;
    QToolButton* b_MarcarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QGroupBox* GroupBox2 = nullptr;                 // " Pesquisa "
    QComboBox* cbCampoPesq = nullptr;               // "Código", "Descrição"
    QLineEdit* edtPesq = nullptr;
    framework::TDBGrid* view_ItensEntrada = nullptr;
    QMenu* PopupMenuItens = nullptr;

    // taxes
    QWidget* Panel8 = nullptr;                      // CFOP picker
    QComboBox* Edit1 = nullptr;                     // CFOP (free text)
    QToolButton* SpeedButton1 = nullptr;
    QLabel* Label32 = nullptr;                      // nature name
    QToolButton* b_gera_tributacao = nullptr;       // "Processar"
    QGroupBox* GrIcmsIpi = nullptr;                 // "ICMS/IPI/PIS/COFINS/ISS" or "IVA"
    framework::TDBGrid* view_Tributacao = nullptr;
    QWidget* Panel13 = nullptr;
    QToolButton* b_exclui_tributacao = nullptr;
    QMenu* PopupMenuTributacao = nullptr;
    QAction* MenuItem11 = nullptr;
    QGroupBox* GrOutrosImpostos = nullptr;
    framework::TDBGrid* view_OutraTributacao = nullptr;
    QWidget* Panel12 = nullptr;
    QToolButton* b_add_tributacao = nullptr;
    QToolButton* b_modifica_tributacao = nullptr;
    QToolButton* b_del_tributacao = nullptr;
    // taxes tab (its own file): the controls the frame lacks and the grids' data sources
    QToolButton* b_adiciona_tributacao = nullptr;
    QAction* MenuItemAdicionaTributacao = nullptr;  // main grid: "Adiciona" (Ins)
    QMenu* PopupMenuOutraTributacao = nullptr;
    QAction* MenuItemAdicionaOutraTributacao = nullptr;
    QAction* MenuItemModificaOutraTributacao = nullptr;
    QAction* MenuItemExcluiOutraTributacao = nullptr;

    // freight apportionment
    QWidget* panelFrete = nullptr;
    QToolButton* b_add_frete = nullptr;
    QToolButton* b_exclui_frete = nullptr;
    framework::TDBGrid* view_FreteNota = nullptr;

    // financial
    QGroupBox* GrCusto = nullptr;                   // financial distribution
    QWidget* pnDistribuicaoFinanceiraTopo = nullptr;
    QLineEdit* Edit2 = nullptr;                     // apportionment table
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QLabel* Label39 = nullptr;
    QWidget* Panel16 = nullptr;                     // distribution buttons
    QToolButton* b_AdicionaCusto = nullptr;
    QToolButton* b_ModificaCusto = nullptr;
    QToolButton* b_ExcluiCusto = nullptr;
    QMenu* PopupMenuCusto = nullptr;
    QAction* MenuItem5 = nullptr;
    QLabel* L_Empenho = nullptr;                    // "Empenho" / "Conta Contábil"
    framework::TDBGrid* view_DistribuicaoCusto = nullptr;
    QTabWidget* pgcTitulos = nullptr;
    QWidget* tbsTituloPagar = nullptr;              // " Títulos a Pagar "
    QWidget* tbsTituloReceber = nullptr;            // " Título a Receber Compensados "
    QGroupBox* GrTitulo = nullptr;                  // the payable titles
    framework::TDBGrid* view_Titulo_Pagar = nullptr;
    QToolButton* b_add_vencimento = nullptr;
    QToolButton* b_modifica_vencimento = nullptr;
    QToolButton* b_exclui_vencimento = nullptr;
    QMenu* PopupMenuTitulos = nullptr;
    QAction* Adiciona2 = nullptr;
    QAction* Modifica2 = nullptr;
    QAction* Exclui2 = nullptr;
    framework::TDBGrid* view_Titulo_Compensacao = nullptr;

    // equipment, invoices, related documents, attachments
    QToolButton* b_AdicionaHistorico = nullptr;
    QToolButton* b_ExcluiHistorico = nullptr;
    framework::TDBGrid* view_HistoricoEquip = nullptr;
    framework::TDBGrid* grd_NotaEntradaInvoice = nullptr;
    QWidget* Panel22 = nullptr;                     // related-document buttons
    QToolButton* b_AdicionaDocumento = nullptr;
    QToolButton* b_ModificaDocumento = nullptr;
    QToolButton* b_ExcluiDocumento = nullptr;
    framework::TDBLookupComboBox* dbcomboTipo = nullptr;
    framework::TDBCheckBox* checkRateioManual = nullptr; // "Rateio Manual"
    framework::TDBGrid* view_DocRelacionados = nullptr;
    QWidget* Panel26 = nullptr;                     // attachment buttons
    QToolButton* B_AdicionaAnexos = nullptr;
    QToolButton* B_ModificaAnexos = nullptr;
    QToolButton* B_ExcluiAnexos = nullptr;
    framework::TDBGrid* view_Anexos = nullptr;

    // conference
    QTabWidget* pgcConferencia = nullptr;
    QWidget* tbsDivergenciaNota = nullptr;          // "Divergências Nota"
    QWidget* tbsDivergenciaCompra = nullptr;        // "Divergências Ordem Compra x Nota"
    QWidget* tbsDivergenciaResolvida = nullptr;     // "Divergências Resolvidas pelo Console"
    framework::TDBGrid* view_Conferencia = nullptr;
    QGroupBox* grd_RecepcaoFisica = nullptr;        // physical receipt group
    framework::TDBGrid* view_RecepcaoFisica = nullptr;
    framework::TDBGrid* view_RecepcaoFisicaDet = nullptr;
    QToolButton* b_baixar = nullptr;
    QToolButton* b_reabrir = nullptr;
    // conference: write-off, workflow, analysis, physical receipt (U_Nota_Entrada_Detalhe_Novo_Conferencia.cpp)
    QWidget* Panel36 = nullptr;                     // the direct write-off's date, user and justification
    QWidget* pnlWorkflow = nullptr;                 // the write-off requests, newest first
    framework::TDBGrid* view_Workflow = nullptr;
    framework::TDBGrid* cxGridDBTableView1 = nullptr;   // divergences the console has not resolved
    framework::TDBGrid* view_ItensOcorencias = nullptr;
    framework::TDBMemo* memoComoResolver = nullptr; // COMO_RESOLVER of the current material

    // ---- bottom panel ----
    QWidget* pnBottom = nullptr;
    QWidget* Panel35 = nullptr;                     // weights and observations
    QWidget* PnlPeso = nullptr;
    framework::TDBEdit* DBEditPesoBruto = nullptr;
    framework::TDBEdit* DBEditPesoLiquido = nullptr;
    QWidget* PnlQuantVol = nullptr;
    framework::TDBMemo* DBMemoObservacoes = nullptr;
    framework::TDBMemo* DBMemoInformacoesFisco = nullptr;
    QWidget* Panel3 = nullptr;                      // header values
    framework::TDBEdit* DBEdit7 = nullptr;          // TOTAL_PRODUTOS
    framework::TDBEdit* DBEdit6 = nullptr;          // FRETE
    framework::TDBEdit* DBEdit27 = nullptr;         // VALOR_IPI
    framework::TDBEdit* DBEdit29 = nullptr;         // VALOR_SERVICO
    framework::TDBEdit* DBEdit8 = nullptr;          // DESCONTOS
    framework::TDBEdit* DBEdit9 = nullptr;          // DESPESAS_ACESSORIAS
    framework::TDBEdit* DBEdit26 = nullptr;         // SUBSTITUICAO_ICMS
    framework::TDBEdit* DBEditValorTotal = nullptr; // VALOR_TOTAL
    framework::TDBEdit* DBEdit10 = nullptr;         // the same control as DBEditValorTotal

    QTimer* TimerSefaz = nullptr;                   // disabled at creation, 6000 ms

    // ---- editable child datasets (cached updates, by the invoice key) ----
    db::Query Q_Item_Entrada{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Item_Entrada{this};
    db::Query Q_Grid_Tributacao{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UpdateSQL1{this};
    db::Query Q_Outra_Tributacao{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Outra_Tributacao{this};
    db::Query Q_DistribuicaoCusto{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_DistribuicaoCusto{this};
    db::Query Q_HistoricoEquip{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_HistoricoEquip{this};
    db::Query Q_Titulo_Pagar{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Titulo_Pagar{this};
    db::Query Q_Titulo_Compensacao{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Up_Titulo_Compensacao{this};
    db::Query Q_Ordem_Compra_Entregue{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Ordem_Compra_Entregue{this};
    db::Query qryOrdCompAnimais{QStringLiteral("Data_Base"), this};
    db::UpdateSQL updOrdCompAnimais{this};
    db::Query Q_Frete_Nota{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Frete_Nota{this};
    db::Query q_DocumentosRelacionados{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UPD_DocumentosRelacionados{this};
    db::Query Q_NotaEntradaAnexos{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UPD_NotaEntradaAnexos{this};
    db::Query Q_NotaEntradaInvoice{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_NotaEntradaInvoice{this};

    // ---- read-only datasets ----
    db::Query Q_Parametros{QStringLiteral("Data_Base"), this};
    db::Query Q_UF{QStringLiteral("Data_Base"), this};
    db::Query Q_EspecieSerie{QStringLiteral("Data_Base"), this};
    db::Query Q_ModalidadeFrete{QStringLiteral("Data_Base"), this};
    db::Query Q_ModalidadeTransporte{QStringLiteral("Data_Base"), this};
    db::Query qryTipoLigacao{QStringLiteral("Data_Base"), this};
    db::Query qryGrupoTensao{QStringLiteral("Data_Base"), this};
    db::Query Q_TipoDocRelacionados{QStringLiteral("Data_Base"), this};
    db::Query Q_VerificaNotasReferenciadas{QStringLiteral("Data_Base"), this};
    db::Query Q_InsereNotasRomaneioRef{QStringLiteral("Data_Base"), this};
    db::Query Q_CartaFrete{QStringLiteral("Data_Base"), this};
    db::Query Q_BO{QStringLiteral("Data_Base"), this};
    db::Query Q_ItemPedidoBO{QStringLiteral("Data_Base"), this};
    db::Query Q_TaxaDescontoContratual{QStringLiteral("Data_Base"), this};
    db::Query Q_Empenho{QStringLiteral("Data_Base"), this};
    db::Query Q_OrdemAbastecimento{QStringLiteral("Data_Base"), this};
    db::Query Q_Total_Custo{QStringLiteral("Data_Base"), this};
    db::Query Q_validaAlteracaoDistribuicao{QStringLiteral("Data_Base"), this};
    db::Query Q_ContaContabil{QStringLiteral("Data_Base"), this};
    db::Query Q_ItensOrdemCompra{QStringLiteral("Data_Base"), this};
    db::Query Q_VerificaLoteValidade{QStringLiteral("Data_Base"), this};
    db::Query Q_ItemNota{QStringLiteral("Data_Base"), this};
    db::Query Q_Atualiza_Item{QStringLiteral("Data_Base"), this};
    db::Query Q_GeraTituloPagar{QStringLiteral("Data_Base"), this};
    db::Query Q_ExcluirTitulos{QStringLiteral("Data_Base"), this};
    db::Query Q_VerificaTransportadora{QStringLiteral("Data_Base"), this};
    db::Query Q_ParametrosFinanceiro{QStringLiteral("Data_Base"), this};
    db::Query SP_ComplementoTitulo{QStringLiteral("Data_Base"), this};
    db::Query Qr_Ressarcimento{QStringLiteral("Data_Base"), this};
    db::Query Q_Invoice{QStringLiteral("Data_Base"), this};
    db::Query Q_Compra{QStringLiteral("Data_Base"), this};
    db::Query Q_Divergencias{QStringLiteral("Data_Base"), this};
    db::Query Q_DivergenciaRecepcaoFisica{QStringLiteral("Data_Base"), this};
    db::Query Q_DivergenciaRecepcaoFisicaDet{QStringLiteral("Data_Base"), this};
    db::Query Q_ItensOcorencias{QStringLiteral("Data_Base"), this};
    db::Query Q_DivergenciaCompra{QStringLiteral("Data_Base"), this};
    db::Query qryWorkflow{QStringLiteral("Data_Base"), this};
    db::Query Q_PermissaoBaixarDivergencias{QStringLiteral("Data_Base"), this};
    db::Query Q_NumeroNFe{QStringLiteral("Data_Base"), this};
    db::Query Q_Protocolo{QStringLiteral("Data_Base"), this};
    db::Query qryConsultaSituacaoChave{QStringLiteral("Data_Base"), this};
    db::Query Q_ParametrosEDoc{QStringLiteral("Data_Base"), this};
    db::DataSource DS_CartaFrete{&Q_CartaFrete, this};
    // conference
    db::DataSource DS_Compra{&Q_Compra, this};
    db::DataSource DS_DivergenciaCompra{&Q_DivergenciaCompra, this};
    db::DataSource DS_ItensOcorencias{&Q_ItensOcorencias, this};
    db::DataSource ds_DivergenciaRecepcaoFisica{&Q_DivergenciaRecepcaoFisica, this};
    db::DataSource ds_DivergenciaRecepcaoFisicaDet{&Q_DivergenciaRecepcaoFisicaDet, this};
    db::DataSource dsWorkflow{&qryWorkflow, this};

    // The editable child datasets in the order FormShow reopens them.
    std::vector<DatasetFilhoNota> datasetsFilhos();
    // Reopens a child dataset with the invoice key; its update object is made from the dataset's
    // columns the first time it opens without statements of its own.
    static void reabreDatasetFilho(const DatasetFilhoNota& filho, double sequencialNotaEntrada);

    // ---- form state (reset by FormShow unless said otherwise) ----
    int auxT = 0;                                   // 0: shown for a new invoice, 1: an existing one
    std::uint8_t GERAR_ITEM_ENTRADA = 0;
    int exige_ordem_abastecimento = 0;
    int utiliza_registroc100 = 0;
    int vObrigatorioTituloPagar = 0;
    bool valida_comissao = false;
    bool valida_comissao_compra = false;
    bool valida_fechamento_frete_compra = false;
    bool valida_ordem_compra_animais = false;
    int utiliza_workflow = 0;
    int plano_contas_unificado = 0;
    double numero_antigo = 0;                       // the number when shown for an existing invoice
    double v_codigo_cliente_old = 0;
    double v_codigo_fornecedor_old = 0;
    QString vCGCFornecedorold;
    QString v_codigo_modelo_documento_old;
    double v_sequencial_categoria_entrada_old = 0;
    QString v_ChaveAcessoNfe;
    QString ErroChaveAcessoSefaz = QStringLiteral("N");  // "N": no key error pending
    int SincronizaTecnoSpeed = 0;
    bool V_Carrega_CPF_CNPJ = false;                // False while FormShow runs
    QString V_Ressarcimento_Automatico = QStringLiteral("N");
    bool encontrouDivergencia = false;              // a check found a problem during this show
    double detalheDivergenciaPendente = 0;          // invoice whose divergence detail waits for the commit
    int v_larguracoluna = 193;
    QWidget* ctrl = nullptr;                        // the supplier or CNPJ edit whose exit ran last
    QVariant valor_total_invoice;
    int v_credito_icms_ativo_permanente = 0;
    bool nao_gravou_detalhe = false;
    int vNFE_Produtor_Rural = 0;
    int vNF_Frete = 0;
    int NFeEstorno = 0;
    bool v_nf_importacao_cat108 = false;
    int FsolicitarBoletimOcorrencia = 0;
    int tamanho_form = 0;
    double codigo_fornecedor_pesquisa_lupa = 0;

    // the save
    QString Tipo_Operacao;                          // "N", "I" closed, "D" reopened; empty at first
    QString EnviaWebHooks;                          // "S": the next commit posts to the webhook
    QString Usuario;
    QString Log_Kavro;

    // ---- frame ----
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    void FormDestroy(QObject* Sender) override;

    // ---- screen state and tab change ----
    void ativaDesativaTela(bool status);
    void habilitaDesabilitaCampos();
    void exibePageControlInferior();
    void habilitaTelaAnalise(bool status);
    void PageControl1Change(QObject* Sender);
    // Applies screen actions (inbound/EstadoTelaNota.h) to the editor's controls, a name the rules
    // use for a control the form shares under another one (DBEdit4, DBEdit10) resolved; answers the
    // names that no control has.
    QStringList aplicaAcoesNaTela(const std::vector<AcaoTela>& acoes);

    // ---- the save ----
    void B_GravaClick(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void Verifica_Divergencia();
    // The divergence detail the evaluation found while a unit of work was open, shown once it has
    // ended (no dialog waits on the user while the invoice's row is held).
    void mostraDetalheDivergenciaPendente();
    // The commit hook: False for a save, True for a deletion; raises to abort the commit.
    void NotaEntradaAposGravar(bool exclusao);
    bool existemItensCompostosEstoque(double sequencialNotaEntrada);
    bool validar_emissao_compra();
    void verifica_conta_contabil(double codigo_empenho);
    QString retornaSituacaoNfe(double sequencialNotaEntrada);
    // At each show: the webhook state of another invoice or an earlier showing is dropped and the
    // commit hook installed.
    void preparaGravacao();
    // The company uses the divergence console (the browse form's utiliza_console_divergencia).
    bool usaConsoleDivergencia();

    // ---- operations of the header and the tabs (filled by their own work) ----
    void DBEdit28Exit(QObject* Sender);             // the category rules
    void Edit1Exit(QObject* Sender);                // the CFOP check
    void alternaCamposPessoa();
    void DBEdit1Exit(QObject* Sender);              // the supplier or client code
    void verificaPropriedadeRural();
    void verificaWorkflow();
    void configuraConsultaSefaz();
    void configuraAbaEnergia();
    void ExibeChaveAcesso();
    void exibePlaca(bool visivel);
    QString ressarcimentoAutomatico();
    void controlaBotoesTitulosPagar();
    void edtParcelaExit(QObject* Sender);           // the contract instalment
    void b_conferir_notaClick(QObject* Sender) override;     // close or reopen
    void pgcConferenciaChange(QObject* Sender);
    bool existemItensCompostos();
    void calculaRessarcimento();                    // the reimbursement step
    void atualizaDadosCustoMedioUnitario();         // the items' average unit cost
    void atualizaBotaoHistoricoOC();                // the purchase-order history button of the items
    bool regraFinanceiraBloqueada();                // the return's occurrence report is paid by card
    void Valor_Total(QObject* Sender);
    void configuraPainelTransporte();               // the transport tab's lock by category and model
    void consultaChaveSefaz();                      // the key's status with the tax authority
    void b_gera_tributacaoClick(QObject* Sender);   // deletes and regenerates the automatic tax lines
    void atualizaGradesTributacao();                // reopens both tax grids
    double ValorNotaTransferenciaICMS(double SequencialNotaEntrada);
    // taxes tab, CFOP picker, item search and apportionment table (U_Nota_Entrada_Detalhe_Novo_Impostos.cpp)
    double SequenceNotaEntradaImportacao = 0;       // the invoice an XML import generated (import mode)
    void b_adiciona_tributacaoClick(QObject* Sender);
    void b_exclui_tributacaoClick(QObject* Sender);
    void b_add_tributacaoClick(QObject* Sender);
    void b_modifica_tributacaoClick(QObject* Sender);
    void b_del_tributacaoClick(QObject* Sender);
    void ds_grid_tributacaoDataChange();
    void view_TributacaoCellClick();
    QString Observacao_Imposto(double CFOP, double Tipo_Imposto, double Tipo_Tributacao, double Codigo_empresa);
    static double arredondaValor(int casas, double valor);
    void SpeedButton1Click(QObject* Sender);        // the CFOP search
    void cbCampoPesqClick(QObject* Sender);
    void edtPesqChange(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);        // the apportionment-table search
    void Edit2Exit(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);        // the apportionment table applied
    void AtualizaValorNota();                       // the item sums into the header, then the save
    void PesoNota();                                // gross and net weight from the items
    void verificaDivergenciaRateioItem();           // raises when an item's distribution differs

    // ---- conference: divergences, key check, close and reopen ----
    // Builds the conference page's panels and grids, gives its datasets their SQL and wires its buttons.
    void montaConferencia();
    void TabSheetConferenciaShow(QObject* Sender);
    void b_baixarClick(QObject* Sender);            // the write-off of the divergences
    void b_reabrirClick(QObject* Sender);           // the divergences validated again, the workflow state
    void b_EnviarAnaliseClick(QObject* Sender);     // the hand-over to analysis and its undoing
    void btnProtocoloClick(QObject* Sender);        // "Protocolo de Pagamento"
    void SBConsultaSEFAZClick(QObject* Sender);
    void SBSinconizaSEFAZClick(QObject* Sender);
    void TimerSefazTimer(QObject* Sender);
    // The invoice row read again by its key (the analysis hand-over writes it directly).
    void atualizaRegistroNota();
    // The justification dialog's text; nullopt when cancelled.
    std::optional<QString> pedeJustificativaBaixa();
    // The login confirmation of a write-off: the user it confirmed, nullopt when it did not.
    std::optional<QString> confirmaLoginBaixa();
    // The physical receipt's detail shows the products under the current material; the master's
    // layout with or without the occurrence-report bands.
    void filtraDetalheRecepcaoFisica();
    void aplicaLayoutRecepcaoFisica(bool layoutOcorrencia);

    // ---- header: counterpart, look-ups, document model, access key, series and freight ----
    // (U_Nota_Entrada_Detalhe_Novo_Cabecalho.cpp, U_Nota_Entrada_Detalhe_Novo_Frete.cpp)
    QString vCNPJPessoaOld;                         // the CNPJ when the code or CNPJ field was entered
    QWidget* Pn_ModalidadeFrete = nullptr;          // transport tab: freight modality
    QLabel* Label17 = nullptr;                      // "Modalidade Frete"
    framework::TDBLookupComboBox* DBLookupComboBox2 = nullptr; // TIPO_FRETE
    QWidget* Pn_ModalidadeTransporte = nullptr;
    QLabel* Label20 = nullptr;                      // "Modalidade Transporte"
    framework::TDBText* DBTextModalidade = nullptr; // DESCRICAO_MODALIDADE_TRANSP
    framework::TDBText* DBTextTransportadora = nullptr; // RAZAO_SOCIAL
    QWidget* Panel4 = nullptr;                      // freight cities and volumes
    framework::TDBEdit* DBEdit19 = nullptr;         // ORIGEM_FRETE
    QToolButton* btnCidadeOrigem = nullptr;
    framework::TDBText* DBTextCidadeOrigem = nullptr;
    framework::TDBEdit* DBEdit22 = nullptr;         // DESTINO_FRETE
    QToolButton* btnCidadeDestino = nullptr;
    framework::TDBText* DBTextCidadeDestino = nullptr;
    framework::TDBEdit* DBEditQuantidadeVolumes = nullptr;
    framework::TDBEdit* DBEditEspecieVolumes = nullptr;
    db::DataSource DS_ModalidadeFrete{&Q_ModalidadeFrete, this};

    void b_fornecedorClick(QObject* Sender);
    void DBEdit1Enter(QObject* Sender);             // also the CNPJ edit's
    void DBEdtCNPJPessoaExit(QObject* Sender);
    void DBEdit1Change(QObject* Sender);            // also the CNPJ edit's
    void edtCodTransparenteEnter(QObject* Sender);
    void edtCNPJTransparenteEnter(QObject* Sender);
    void edtCodTransparenteExit(QObject* Sender);   // both placeholders
    void carregaFornecedor();
    void carregaCliente();
    // The supplier chosen among those of one CNPJ: code, state and name (all Null when none).
    struct FornecedorEscolhido {
        QVariant codigo, uf, razaoSocial;
    };
    FornecedorEscolhido escolheFornecedorCnpj(const QString& cnpj);
    void verificaPropriedadeFornecedor();
    void verificaPropriedadeCliente();
    void exibePropriedadeRural(bool visivel);
    void b_propriedadeClick(QObject* Sender);
    void DBEdit32Exit(QObject* Sender);

    void b_empresaClick(QObject* Sender);
    void DBEdit5Exit(QObject* Sender);
    void b_moedaClick(QObject* Sender);
    void DBEdit31Exit(QObject* Sender);
    void b_solicitanteClick(QObject* Sender);
    void DBEdit11Exit(QObject* Sender);
    void b_transportadoraClick(QObject* Sender);
    void DBEdit13Exit(QObject* Sender);
    void b_modalidadeClick(QObject* Sender);
    void DBEdit17Exit(QObject* Sender);
    void btnCidadeOrigemClick(QObject* Sender);
    void btnCidadeDestinoClick(QObject* Sender);
    void DBEdit19Exit(QObject* Sender);
    void DBEdit22Exit(QObject* Sender);
    void SbtContaCorrenteClick(QObject* Sender);
    void DBContaCorrenteExit(QObject* Sender);
    void b_comissaoentidadeClick(QObject* Sender);
    void DBE_ComissaoEntidadeExit(QObject* Sender);
    void DBDateEdit1Enter(QObject* Sender);
    void DBDateEdit1Exit(QObject* Sender);
    void dbDataEmissaoEnter(QObject* Sender);
    void sugereTransportadora();

    void B_ModeloDocumentoClick(QObject* Sender);
    void DBEdtModeloDocumentoExit(QObject* Sender);
    void DBEdit_ChaveAcessoNFeExit(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    bool consultaChaveSefazAtiva();

    void B_Adiciona_NotaClick(QObject* Sender);     // b_add_frete
    void B_Exclui_NotaClick(QObject* Sender);       // b_exclui_frete
    void Q_Frete_NotaBeforePost(db::Query& q);
    // ---- entry category, returns and occurrence reports, reception ----
    QGroupBox* grpInformacoesfisco = nullptr;      // "Informações Adicionais do Fisco"
    QLabel* lblUFDestino = nullptr;                 // "UF Destino"
    framework::TDBLookupComboBox* cbUFDestino = nullptr;  // UF_DESTINO over Q_UF
    QLabel* lblNFOrigem = nullptr;                  // "NF Origem"
    QLabel* lblSerieOrigem = nullptr;               // "Série NF Origem"
    QToolButton* b_NF_Origem = nullptr;
    framework::TDBEdit* DBEdit16 = nullptr;         // ID_RECEPCAO_PRODUTO
    QToolButton* SpeedButton7 = nullptr;            // reception search
    QToolButton* SpeedButton5 = nullptr;            // the same search, at the top
    db::DataSource DS_UF{&Q_UF, this};
    bool v_atualiza_boletim = false;                // linking a report also sets its NOTA_ENTRADA
    // The searches of these operations; unset: the library's search dialogs.
    std::function<QVariant(const PedidoPesquisaNota&)> pesquisaNota;
    void b_categoriaClick(QObject* Sender);
    void DBEdit28KeyDown(QObject* Sender, int& key);
    bool usaNovaDevolucaoFinanceira();
    void montaControlesCategoria();
    // The search dialog of these operations (the first generation's for the category).
    QVariant abrePesquisaNota(const PedidoPesquisaNota& pedido, bool primeiraGeracao);
    void b_NF_OrigemClick(QObject* Sender);
    void dbNFOrigemKeyDown(QObject* Sender, int& key);
    void PreencherDados(double BO, bool Adiciona);
    void SpeedButton8Click(QObject* Sender);     // links an occurrence report
    void SpeedButton9Click(QObject* Sender);     // unlinks the selected one
    bool possuiBoletimPedidoCartao(double sequencialNotaEntrada);
    void montaControlesRecepcao();
    void SpeedButton7Click(QObject* Sender);     // reception search (also SpeedButton5)
    void DBEdit16Exit(QObject* Sender);          // reception check
    void b_Historico_OCClick(QObject* Sender);   // purchase-order history of the selected item
    // The value of a report; unset: from its items.
    std::function<double(double boletim)> valorBoletimNota;
    // The row's category differs from the stored one.
    bool categoriaTrocada(const QVariant& categoria) const;
    void aplicaEfeitosCategoria(const EfeitosCategoria& efeitos, bool categoriaExiste);

    // ---- financial: payable titles, cost distribution, accounting and equipment tabs ----
    framework::TDBEdit* DBEdit23 = nullptr;         // the invoice's ledger account (CODIGO_EMPENHO)
    QToolButton* b_empenho = nullptr;
    QLabel* txtValor = nullptr;                     // the contract instalment's value
    QAction* MenuItem3 = nullptr;                   // the distribution grid's "Adiciona"
    QAction* MenuItem4 = nullptr;                   // and "Modifica"
    QToolButton* b_ModificaHist = nullptr;
    QMenu* PopupMenuHistorico = nullptr;
    QAction* AdicionaHist1 = nullptr;
    QAction* ModificaHist1 = nullptr;
    QAction* ExcluiHist1 = nullptr;
    db::DataSource DS_Titulo_Pagar{&Q_Titulo_Pagar, this};
    db::DataSource DS_Titulo_Compensacao{&Q_Titulo_Compensacao, this};
    db::DataSource DS_DistribuicaoCusto{&Q_DistribuicaoCusto, this};
    db::DataSource DS_HistoricoEquip{&Q_HistoricoEquip, this};
    // flag, InsereDataVencimentoTitulo and InseriuCompensacao of the titles; the category's switches
    // are the editor's own fields, read into it for each operation
    EstadoTitulosPagar estadoTitulos;
    // The material codes of the items whose cost distribution differs from their value.
    QStringList itensDivergenciaRateio();
    void b_add_vencimentoClick(QObject* Sender);
    void b_modifica_vencimentoClick(QObject* Sender);
    void b_exclui_vencimentoClick(QObject* Sender);
    void btnContratoClick(QObject* Sender);
    void edtContratoExit(QObject* Sender);
    void btnParcelaClick(QObject* Sender);
    void edtDataVencimentoExit(QObject* Sender);
    void b_AdicionaCustoClick(QObject* Sender);
    void b_ModificaCustoClick(QObject* Sender);
    void b_ExcluiCustoClick(QObject* Sender);
    void DBEdit23Exit(QObject* Sender);
    void DBEdit24Exit(QObject* Sender);
    void b_empenhoClick(QObject* Sender);
    void b_objeto_custoClick(QObject* Sender);
    void b_AdicionaHistoricoClick(QObject* Sender);
    void b_ModificaHistClick(QObject* Sender);
    void b_ExcluiHistoricoClick(QObject* Sender);

    // ---- items tab and header values (U_Nota_Entrada_Detalhe_Novo_Itens.cpp, _Totais.cpp) ----
    void b_add_itemClick(QObject* Sender);
    void b_modifica_itemClick(QObject* Sender);
    void b_exclui_itemClick(QObject* Sender);
    void b_MarcarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    // Marks (1) or unmarks (0) every item without checking or writing any.
    void marcaItens(int valor);
    void Q_Item_EntradaAfterOpen();
    void Q_Item_EntradaAfterInsert();
    void Q_Item_EntradaAfterEdit();
    void Q_Item_EntradaBeforePost();
    void Q_Item_EntradaAfterPost();
    void Q_Item_EntradaBeforeDelete();
    void Q_Item_EntradaAfterDelete();
    void Q_Item_EntradaAfterScroll();
    // The header edits' exits spread the invoice's discount and expenses over the items again.
    void RecalculaImpostoItens();
    void DBEdit7Enter(QObject* Sender);
    void DBEdit7Exit(QObject* Sender);
    void DBEdit8Exit(QObject* Sender);
    void DBEdit9Enter(QObject* Sender);
    void DBEdit9Exit(QObject* Sender);
    void DBEdit10Enter(QObject* Sender);
    void valorNotaExit(QObject* Sender);            // freight, IPI, services, ICMS substitution
    // What the items' rules ask of the editor.
    void focaTotalProdutos() override;
    db::Query* reabreItens() override;
    void b_gera_tributacaoClick(double sequencialNotaEntrada) override;
    void GravaLogErroMultiCTE(const QString& mensagem) override;   // on the browse form's batch row
    // The selection box's click: the row's post only records it.
    void marcaSelecaoItem();

    // ---- links (vinculos): orders, related documents, attachments, invoice expenses ----
    // U_Nota_Entrada_Detalhe_Novo_Vinculos.cpp (orders, expenses), _Documentos.cpp, _Anexos.cpp; the
    // rules in OrdemCompraNota, DocumentosRelacionados, AnexosNota and DespesaInvoiceNota.
    QToolButton* btnAdicionaOrdemAbastecimento = nullptr;
    QToolButton* btnExcluiOrdemAbastecimento = nullptr;
    QToolButton* SpeedButton4 = nullptr;            // invoices: "Adiciona registro "
    QToolButton* SpeedButton6 = nullptr;            // invoices: "Exclui registro "
    QToolButton* btnPesquisaInvoice = nullptr;      // the "Número Invoice" search (F3)
    db::DataSource DS_Ordem_Compra_Entregue{&Q_Ordem_Compra_Entregue, this};
    db::DataSource DS_OrdCompAnimais{&qryOrdCompAnimais, this};
    db::DataSource DS_OrdemAbastecimento{&Q_OrdemAbastecimento, this};
    db::DataSource DS_DocumentosRelacionados{&q_DocumentosRelacionados, this};
    db::DataSource DS_NotaEntradaAnexos{&Q_NotaEntradaAnexos, this};
    db::DataSource DS_NotaEntradaInvoice{&Q_NotaEntradaInvoice, this};
    // The search dialog the link operations open (the library's TF_PesquisaGlobal5; tests replace it):
    // the value of the chosen row's column, Null when none was chosen.
    std::function<QVariant(const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula)> pesquisaVinculos;
    // The desktop's opener of an attachment's copy (core::abreArquivo; tests replace it).
    std::function<bool(const QString& caminho)> abridorAnexos;
    // The related-documents dialog while an add or change runs.
    INota_entrada_Detalhe_Documento_Referenciados_Novo* dialogoDocumentos = nullptr;
    void montaVinculos();
    void gravaNotaVinculos();                       // edit state, the save, edit state again
    void b_add_ordemClick(QObject* Sender);
    void b_exclui_ordemClick(QObject* Sender);
    void btnAdicionaOcClick(QObject* Sender);
    void btnExcluiOcClick(QObject* Sender);
    void btnAdicionaOrdemAbastecimentoClick(QObject* Sender);
    void btnExcluiOrdemAbastecimentoClick(QObject* Sender);
    void b_addDocumentosRelacionadosClick(QObject* Sender);
    void B_modificaRefClick(QObject* Sender);
    void b_delDocumentosRelacionadosClick(QObject* Sender);
    void dbcomboTipoCloseUp(QObject* Sender);
    void checkRateioManualClick(QObject* Sender);
    void B_AdicionaAnexosClick(QObject* Sender);
    void B_ModificaAnexosClick(QObject* Sender);
    void B_ExcluiAnexosClick(QObject* Sender);
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(QObject* Sender);
    // the items' value exits of the total-products and service-value fields (their owner fills them)

    // The configuration row as this show read it (a column the installation lacks reads as Null).
    QVariant configuracao(const QString& coluna) const;

private:
    struct SubDialogos;
    void montaControles();
    void montaDatasets();
    void montaAbaImpostos();                        // taxes tab: controls, events, update objects
    void montaDatasetsImpostos();
    void reabreGridTributacao();
    bool verificandoCfop_ = false;
    void montaConsultas();
    void montaAbaItens();                           // items tab: dataset, grid, buttons
    void montaValoresNota();                        // the header value edits' entries and exits
    void criaSubDialogos();
    void liberaSubDialogos();
    void leConfiguracao();
    void leChavesCategoria();
    void aplicaNumeros();
    void aplicaTitulosReceber();
    void abreCartaFrete();
    // header: the transport tab's controls, the handlers, the freight rows and the binding
    void montaCabecalho();
    void ligaDataSourceCabecalho(db::DataSource* ds);
    void travaPainelTransporte(bool trava);
    void montaFreteNota();
    // Whether the invoice row is in edit or insert state.
    bool notaEditando() const;
    void fechaDatasets();
    QVariant valorNota(const QString& campo) const;
    // financial, accounting and equipment tabs
    void montaControlesFinanceiro();
    void montaDatasetsFinanceiro();
    void ligaDataSourceFinanceiro(db::DataSource* dsNotaEntrada);

    std::unique_ptr<SubDialogos> subDialogos_;
    // conference: the key check's state and panel
    std::shared_ptr<ConsultaChaveSefaz> consultaSefaz_;   // shared: the type stays incomplete here
    void pintaPainelSefaz();
    NotaChaveSefaz notaChaveSefaz() const;
    std::unique_ptr<db::Query> configuracao_;

    std::unique_ptr<Ui::TF_Nota_Entrada_Detalhe_Novo> ui_;
    std::shared_ptr<EstadoEditorNotaDetalhe> estadoEditorNota_;
};

// The editor's global reference: set while the browse form that created it lives.
extern TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo;

// Fills the browse form's factory of the editor (IEditorNotaEntrada.h) with this editor.
void instalaEditorNotaEntrada();

} // namespace kavro::inbound
