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
//
// The controls, datasets and hooks of each area are members of a small struct of their own, beside
// the area's handler file (U_Nota_Entrada_Detalhe_Novo_<Area>.h); the form derives from them, so the
// handlers and the tests reach every member by its name on the form. The form's state, the frame's
// page control and every operation are declared here.
#include "framework/forms/C_DetailGrid2.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo_Cabecalho.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo_Conferencia.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo_Datasets.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo_Financeiro.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo_Impostos.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo_Itens.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo_Vinculos.h"
#include "inbound/editoritem/INota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/itens/RecalculoItensNota.h"
#include "inbound/workspace/IEditorNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "xmlimport/IAreaTrabalhoNota.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QTabWidget;
class QWidget;

namespace Ui {
class TF_Nota_Entrada_Detalhe_Novo;
}

namespace kavro::framework {
struct AcaoTela;
} // namespace kavro::framework

namespace kavro::inbound {

class EstadoEditorNotaDetalhe;
class TF_Nota_Entrada_Novo;
using framework::AcaoTela;
class ConsultaChaveSefaz;
struct NotaChaveSefaz;
struct PedidoPesquisaNota;
struct EfeitosCategoria;
class INota_Entrada_Frete_Novo;
class INota_Entrada_Detalhe_Ordem_Novo;
class INota_Entrada_Detalhe_Outra_Tributacao_Novo;
class IConsulta_Divergencia_Detalhe_Novo;
class INota_Entrada_Detalhe_Custo_Novo;
class INota_Entrada_Detalhe_Historico_Equipamento_Novo;
class INota_Entrada_Detalhe_Tributacao_Novo;
class INota_Entrada_Detalhe_Anexos_Novo;

// The editor is the items' rules own view of it (IEditorRecalculoItens): the category switches, the
// header values before and after an edit, vSelecao and quebraPeso are those members, one state.
// The datasets come after the frame among the bases: the frame is their owner.
class TF_Nota_Entrada_Detalhe_Novo : public framework::TF_DetailGrid2, public IEditorRecalculoItens,
                                     public IEditorNotaEntrada, public IEditorNotaImportacao,
                                     public DatasetsNotaDetalhe, public ControlesCabecalhoNotaDetalhe,
                                     public ControlesItensNotaDetalhe, public ControlesImpostosNotaDetalhe,
                                     public ControlesFinanceiroNotaDetalhe,
                                     public ControlesVinculosNotaDetalhe,
                                     public ControlesConferenciaNotaDetalhe {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_Detalhe_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Novo() override;

    // The sub-dialogs (inbound/editor/ISubDialogosNota.h) the editor makes once, before its first
    // invoice, and frees in FormDestroy; nullptr where the installation fills no factory.
    INota_Entrada_Frete_Novo* F_Nota_Entrada_Frete_Novo = nullptr;
    INota_Entrada_Detalhe_Ordem_Novo* F_Nota_Entrada_Detalhe_Ordem_Novo = nullptr;
    INota_Entrada_Detalhe_Outra_Tributacao_Novo* F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo = nullptr;
    IConsulta_Divergencia_Detalhe_Novo* F_Consulta_Divergencia_Detalhe_Novo = nullptr;
    INota_Entrada_Detalhe_Custo_Novo* F_Nota_Entrada_Detalhe_Custo_Novo = nullptr;
    INota_Entrada_Detalhe_Historico_Equipamento_Novo* F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = nullptr;
    INota_Entrada_Detalhe_Tributacao_Novo* F_Nota_Entrada_Detalhe_Tributacao_Novo = nullptr;
    INota_Entrada_Detalhe_Anexos_Novo* F_Nota_Entrada_Detalhe_Anexos_Novo = nullptr;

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
    IEditorFechamentoNota& fechamentoNota() override;
    void mostraSituacaoNotaImportada() override;
    void gravaCustoItem(db::Query& itens, const std::function<void()>& custo) override;
    void gravaCustoItens(db::Query& itens, db::Query* tabela, const std::function<void()>& custo) override;

    // The browse form that made the editor (its parent), or null when made by another owner.
    TF_Nota_Entrada_Novo* formNotaEntrada() const;

    // ---- what the browse form asks of it (U_Nota_Entrada_Detalhe_Novo_Lista.cpp) ----
    framework::TF_DetailGrid2& formEditor() override { return *this; }
    void liberaCabecalhoInclusao() override;
    void travaCabecalhoAlteracao() override;
    void exibeChaveValidaSefaz(bool visivel) override;
    IEstadoEditorNota& estadoEditorNota() override;
    void libera() override;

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
    QString vCNPJPessoaOld;                         // the CNPJ when the code or CNPJ field was entered
    bool v_atualiza_boletim = false;                // linking a report also sets its NOTA_ENTRADA
    double SequenceNotaEntradaImportacao = 0;       // the invoice an XML import generated (import mode)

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
    void ajustaAlturaDistribuicao();
    void ajustaAlturaCabecalho();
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
    void b_conferir_notaClick(QObject* Sender);     // close or reopen
    void conferirNota();                            // the close or reopen the button, the save and New run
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
    // The row's category differs from the stored one.
    bool categoriaTrocada(const QVariant& categoria) const;
    void aplicaEfeitosCategoria(const EfeitosCategoria& efeitos, bool categoriaExiste);

    // ---- financial: payable titles, cost distribution, accounting and equipment tabs ----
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
    // The posts of the selection box alone (the item's save is GravacaoItemEntrada's).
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
    void GravaLogErroMultiCTE(const QString& mensagem) override;   // on the browse form's batch row
    db::Query* notaDosItens() override { return MainTable; }
    void aposEscreverItem(db::Query& item) override;
    bool mantemNota() const override { return MainTable && MainTable->active(); }
    void gravaNota() override;
    void aposRegenerarTributacao() override;
    ContextoGravacaoItem contextoGravacaoItem(db::Query& itens) override;
    void antesDeGravarItem() override;
    // The item editor the editor made (nullptr when the installation has none).
    INota_Entrada_Detalhe_Item_Novo* itemNota() const;
    // The selection box's click: the row's post only records it.
    void marcaSelecaoItem();

    // ---- links: orders, related documents, attachments, invoice expenses ----
    // U_Nota_Entrada_Detalhe_Novo_Vinculos.cpp (orders, expenses), _Documentos.cpp, _Anexos.cpp; the
    // rules in OrdemCompraNota, DocumentosRelacionados, AnexosNota and DespesaInvoiceNota.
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
    std::shared_ptr<IEditorFechamentoNota> fechamentoNota_;   // what the close asks of the editor

    std::unique_ptr<Ui::TF_Nota_Entrada_Detalhe_Novo> ui_;
    std::shared_ptr<EstadoEditorNotaDetalhe> estadoEditorNota_;
};

// The editor's global reference: set while the browse form that created it lives.
extern TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo;

// Fills the browse form's factory of the editor (IEditorNotaEntrada.h) with this editor.
void instalaEditorNotaEntrada();

} // namespace kavro::inbound
