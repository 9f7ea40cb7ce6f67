#pragma once
// TF_Nota_Entrada_Detalhe_Item_Novo ("Detalhes Item Entrada"): the modal form in which one item of
// an inbound invoice is made or changed, on the invoice editor's Q_Item_Entrada (its MainTable). The
// editor creates it once through the factory of INota_Entrada_Detalhe_Item_Novo.h and opens it with
// NovoRegistro and AlteraRegistro; the row's defaults, save checks and write are the item's save
// (GravacaoItemEntrada), which the form reaches through the editor it was handed (editorItens) with
// what it shows (contextoGravacao); the update object stays the editor's.
//
// One file a region: this one (creation, datasets, the interface), _Controles (the widgets),
// _Exibicao (the show), _Gravacao (save, new, leave, close, position), _Cabecalho (the header's
// searches and exits), _Bens (the asset routines the editor's rules call), _Icms (the tax engine, the
// ICMS tab and the release boxes) and _Valores (the value panel and the unit cost).
// _St (the tabs "ICMS ST" and "Tributação Monofásica") and _Difal (the DIFAL group and tab).
// _Distribuicao (the tab "Distribuição Financeira", the item pre-save and the lower page change).
// _Lotes (the tab "Lote Validade": the item's batches and their total).
// _Importacao (the tabs "Importação" with its additions and "IVA"), _Previdencia (the tab "Previdência").
// _Patrimonio (the screen of the tab "Patrimônio").
#include "framework/forms/C_DetailGrid2.h"
#include "inbound/editoritem/INota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/editoritem/ValidacoesFiscaisTela.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "inbound/tributos/ImpostosItemEntrada.h"
#include "inbound/tributos/ParesComparacaoItem.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QDate>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QColor;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace kavro::framework {
class TDBEdit;
class TDBText;
class TDBMemo;
class TDBCheckBox;
class TDBLookupComboBox;
class TcxDBRadioGroup;
class TF_PesquisaGlobal2;
} // namespace kavro::framework

namespace kavro::inbound {

// The dialogs the item editor owns (their forms come with their tabs); each is its named,
// captioned class until then.
class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;
class TF_NotaEntradaDetalheItemAdicao_Novo;
class TF_Nota_Entrada_Detalhe_Item_RegrasImposto;

// The searches of the header: SQL, result column, parameters; the caller's search dialog answers
// the chosen value (Null: nothing chosen). Unset: the library's search dialogs.
struct PedidoPesquisaItem {
    enum class Dialogo { Global, Global2 };
    Dialogo dialogo = Dialogo::Global2;
    QString sql;
    int coluna = 1;
    std::function<void(db::Query&)> vincula;
    bool corBloqueados = false;   // the material search paints blocked rows red
    int campoPadrao = 1;          // the column the search starts on
};

class TF_Nota_Entrada_Detalhe_Item_Novo : public framework::TF_DetailGrid2, public INota_Entrada_Detalhe_Item_Novo {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_Detalhe_Item_Novo(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Item_Novo() override;

    // ---- the interface the invoice editor reaches ----
    void NovoRegistro(db::Query& tabela) override;
    void AlteraRegistro(db::Query& tabela) override;
    void ExcluiRegistro(db::Query& tabela) override;
    QDialog& form() override { return *this; }
    void setMainTable(db::Query* tabela) override;
    ContextoGravacaoItem contextoGravacao() override;
    void antesDeGravarItem() override;
    db::Query& Q_SeriePlaca() override { return Q_SeriePlaca_; }
    void itemEscrito(bool compraGrade, const QVariant& sequencialItem) override;
    void excluirCiapItem(double sequencialItemEntrada) override;
    bool configurarCampoDesconto(double sequencial_item_entrada, double desconto_item, const QString& gravar_valor) override;

    // What the item's save reads of the form (its contextoGravacao).
    int controle_patrimonial = 0;            // 1: asset control on
    QString vOperacaoControlePatrimonial;    // "A", "R" or "T"
    bool ClickAdiciona = false;
    db::Query* getMainTable() { return MainTable; }
    db::Query& Q_Categoria() { return Q_Categoria_; }
    db::Query& Q_Bem() { return Q_Bem_; }
    db::Query& Q_TotalLote() { return Q_TotalLote_; }
    db::Query& Q_Objeto_Custo_Empenho() { return Q_Objeto_Custo_Empenho_; }
    // The form's routines the item's save runs.
    void DBEdit18Exit(QObject* Sender);
    void Valor_Unitario(QObject* Sender);
    void verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi, const QString& situacao_pis_cofins,
                           bool pergunta, bool atualiza_base, bool atualiza_valor_imposto, bool atualiza_base_ipi,
                           bool atualiza_valor_ipi, bool atualiza_base_pis_cofins, bool atualiza_base_iss,
                           bool atualiza_valor_pis, bool atualiza_valor_cofins, bool atualiza_valor_iss,
                           bool atualiza_valor_desoneracao);
    bool validaSomaParcelaCIAPBem();
    bool GerarBem();
    void atualizaDadosBemPatrimonio();
    // What the item's save checks ask of the controls (ControlesRegrasItem.cpp).
    void focaItem(FocoItem foco);
    void habilitaCodigoBem(bool habilita);
    void habilitaEdicaoNovoItem();
    void preparaNovoItem(bool mostraIntermediador);
    IEdicaoFiscal* edicaoFiscal(CampoFiscalItem campo);

    // ---- datasets (on "Data_Base") ----
    db::Query Q_Categoria_{QStringLiteral("Data_Base"), this};
    db::Query Q_Unidade{QStringLiteral("Data_Base"), this};
    db::Query Q_BaseCreditoCFOP{QStringLiteral("Data_Base"), this};
    db::Query Q_Objeto_Custo_Empenho_{QStringLiteral("Data_Base"), this};
    db::Query Q_Viagem_Despesa{QStringLiteral("Data_Base"), this};
    db::Query Q_LoteValidade{QStringLiteral("Data_Base"), this};
    db::Query Q_TotalLote_{QStringLiteral("Data_Base"), this};
    db::Query Q_NF_Complementar{QStringLiteral("Data_Base"), this};
    db::Query Q_NF_Origem{QStringLiteral("Data_Base"), this};
    db::Query Q_NF_Item{QStringLiteral("Data_Base"), this};
    db::Query Q_Bem_{QStringLiteral("Data_Base"), this};
    db::Query Q_Bens{QStringLiteral("Data_Base"), this};
    db::Query Q_Localizacao_Bem{QStringLiteral("Data_Base"), this};
    db::Query Q_SeriePlaca_{QStringLiteral("Data_Base"), this};
    db::Query Q_CiapBem{QStringLiteral("Data_Base"), this};
    db::Query Q_Adicao{QStringLiteral("Data_Base"), this};
    db::MemDataset Q_FormatoICMSSTRetido{this};
    db::Query Q_VerificaOrdemServicoIndustrial{QStringLiteral("Data_Base"), this};
    db::Query Q_ValidaNotaAlmoxarifado{QStringLiteral("Data_Base"), this};
    // The totals of the item's distribution (VALOR_DISTRIBUIDO, A_DISTRIBUIR) and its update object.
    db::Query Q_Total_Custo{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UPD_Objeto_Custo_Empenho{this};
    db::DataSource DS_Objeto_Custo_Empenho{&Q_Objeto_Custo_Empenho_, this};
    db::DataSource DS_Total_Custo{&Q_Total_Custo, this};
    db::DataSource DS_Item{this};
    db::DataSource DS_Unidade{&Q_Unidade, this};

    // ---- state shared by the tabs ----
    bool novoEmCurso = false;
    double ValorUnitarioAntigo = 0;
    QVariant qtde_objeto;
    int plano_contas_unificado_ = 0;
    bool vImpostoEntradaAutomatico = false;
    QDate vDataImpostoEntradaAutomatico;
    bool executaVerificaSituacao = false;
    bool vCalculaQtdeEstoque = true;
    bool validaBaseCiap = false;
    int V_CodigoTipoTributacao = 0;
    int V_Codigo_TipoTributacao = 0;
    int V_Diferimento = 0;
    int V_CodigoTipoReducao = 0;
    QString V_CodigoSituacaoTributaria;
    double V_Valor_ICMS = 0;
    double V_Valor_Desonerado = 0;
    bool V_TributacaoMonofasica = false;
    bool V_SituacaoTributariaIcmsOrigemMonofasica = false;
    double v_aliquota_adrem_icms = 0;
    double v_indice_mistura = 0;
    bool V_CteDifal = false;
    int V_Categoria_CreditaICMS = 0;
    int V_Categoria_CreditaIPI = 0;
    bool vHabilitaCheck = false;
    // How much of the item's save the next Grava runs (the pre-save runs its checks first).
    ModoGravacaoItem modoGravacao_ = ModoGravacaoItem::Completa;
    // The comparison pairs ("valor_total", "Cfop", ...).
    ParesComparacaoItem pares;

    // The unit cost before and after its last computation; the stock quantity last computed.
    double Custo_medio_unit_old = 0;
    double Custo_medio_unit_new = 0;
    double Qtde_Conv = 0;
    // What the tax engine reads besides the rows; unset: the database, read afresh. A caller walking a
    // whole invoice installs a FonteImpostosItemMemoria here for the walk.
    IFonteImpostosItem* fonteImpostos = nullptr;
    // How many times the tax engine ran (each call of verifica_situacao that got past its first step).
    int verificacoesSituacao = 0;
    // The ICMS value's change event: a change while the engine runs waits for its end; a change while
    // the follow-up itself runs ends the chain.
    int profundidadeVerificacao = 0;
    bool valorIcmsAlteradoNaVerificacao = false;
    bool emAtualizaIcmsDestacado = false;

    // The searches; unset: the library's dialogs (tests answer them here).
    std::function<QVariant(const PedidoPesquisaItem&)> pesquisaItem;

    // ---- the owned dialogs ----
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo = nullptr;
    TF_NotaEntradaDetalheItemAdicao_Novo* F_NotaEntradaDetalheItemAdicao_Novo = nullptr;
    TF_Nota_Entrada_Detalhe_Item_RegrasImposto* F_Nota_Entrada_Detalhe_Item_RegrasImposto = nullptr;

    // ---- controls (built in _Controles; the rest by name through controle()) ----
    QFrame* Panel1 = nullptr;
    QFrame* pnlCodigo = nullptr;
    QFrame* pnlCodigoProduto = nullptr;
    QFrame* pnlNotaSaida = nullptr;
    QFrame* pnlFabricante = nullptr;
    QFrame* pnlAplicacaoDireta = nullptr;
    QFrame* pnlValores = nullptr;
    framework::TDBEdit* DBEdit1 = nullptr;        // CODIGO_MATERIAL
    QToolButton* b_fornecedor = nullptr;
    QLineEdit* edtNotaRemessa = nullptr;          // NOTA_REMESSA
    QToolButton* btnNotaRemessa = nullptr;
    QLineEdit* Edit1 = nullptr;                   // the supplier's material code
    framework::TDBCheckBox* cbTipoAplicacao = nullptr;
    framework::TDBText* DBText1 = nullptr;
    framework::TDBMemo* DBMemo1 = nullptr;
    framework::TDBEdit* DBEdit11 = nullptr;       // CODIGO_ALMOXARIFADO
    QToolButton* b_almoxarifado = nullptr;
    framework::TDBText* DBText3 = nullptr;
    framework::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
    QLabel* Label23 = nullptr;
    framework::TDBEdit* DBEdit19 = nullptr;       // QUANTIDADE_CAIXA
    framework::TDBEdit* DBEdit13 = nullptr;       // QUANTIDADE_CONVERSAO
    framework::TDBEdit* DBEdit3 = nullptr;        // VALOR_UNITARIO_ITEM
    framework::TDBEdit* DBEdit14 = nullptr;       // VALOR_MERCADORIA
    framework::TDBEdit* DBEdit15 = nullptr;       // VALOR_IPI
    framework::TDBEdit* DBEdit12 = nullptr;       // PERCENTUAL_DESCONTO_ITEM
    framework::TDBEdit* DBEdit17 = nullptr;       // VALOR_DESCONTO_ITEM
    framework::TDBEdit* DBEdit16 = nullptr;       // REDUCAO_ICMS (ICMS tab)
    framework::TDBEdit* DBTxtQdtEstoque = nullptr;
    framework::TDBText* DBTxtDescUnidadeEntrada = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QLabel* Label10 = nullptr;
    framework::TDBEdit* DBEdit10 = nullptr;       // VALOR_UNITARIO
    QGroupBox* GroupBox1 = nullptr;
    framework::TDBEdit* DBEdit18 = nullptr;       // CODIGO_NATUREZA_OPERACAO
    QToolButton* b_cfop = nullptr;
    framework::TDBText* DBText5 = nullptr;
    framework::TDBText* DBText14 = nullptr;       // DESCRICAO_BASE_CREDITO
    framework::TDBText* DBText15 = nullptr;       // DESCRICAO_TIPO_CREDITO
    QTabWidget* PageControl4 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* pcPatrimonio = nullptr;
    QTabWidget* PageControl3 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItem2 = nullptr;

    // ---- the show, save and close ----
    void FormCreate(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    void B_GravaClick(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void B_SairClick(QObject* Sender) override;
    // A new row gets the item's initial values, an edited one its edit values; a save posts through
    // the item's save (GravacaoItemEntrada) when the form has an invoice editor.
    void Novo() override;
    void Altera() override;
    void PostaRegistro() override;
    // MainTable into edit when it is not, with the item's values for the state it entered.
    void editaItem();
    void valoresAoEntrar();
    // A new row's values, then what they leave to the form: the new-item controls, the CFOP exit.
    void iniciaNovoItem();
    // The item's save refused: its box shown, its control focused, the silent abort.
    void recusaGravacao(const std::optional<RecusaItem>& recusa);
    // What the form shows before the save's checks run: the asset code's edit.
    void antesDasChecagens();
    void PageControl4Change(QObject* Sender);
    // Height by the lower tabs shown and position on the screen's available area.
    void AjustaForm();

    // ---- service routines ----
    void creditosCategoria();
    void configuraIcmsDestacado(int codigoTipoTributacao);
    void habilitaObsIcms(bool habilita);
    void posicionaPaineisCabecalho();
    void validaAplicacaoDireta();
    void configuraAbaDifal();
    void marcaCreditoDifal();
    void atualizaDiferencialAliquota();
    // The control states a rule answers, applied by name.
    void aplicaEstados(const std::vector<std::pair<QString, EstadoCampo>>& estados);

    // ---- the header (Part of the header fields) ----
    void b_fornecedorClick(QObject* Sender);
    void Edit1Exit(QObject* Sender);
    void b_almoxarifadoClick(QObject* Sender);
    void DBEdit11Exit(QObject* Sender);
    void DBLookupComboBox1Click(QObject* Sender);
    void cbTipoAplicacaoClick(QObject* Sender);
    void b_cfopClick(QObject* Sender);
    void DBEdit18Enter(QObject* Sender);
    void btnNotaRemessaClick(QObject* Sender);
    void edtNotaRemessaExit(QObject* Sender);
    void verificaBoletimNotaEntrada();
    int Verifica_Insercao_Automatica();

    // ---- operations of the tabs, called by the show, save and close (their tabs fill them) ----
    void DBEdit13Exit(QObject* Sender);                  // the quantity exit
    void Valor_Total(QObject* Sender);
    void ckImprimeObsLivrosClick(QObject* Sender);
    void configuraAbaMonofasica(bool produtoMonofasico);
    void aplicaLiberaCampos();                         // the "libera" boxes' click handlers, in order
    void saidasSituacoes();                            // DBEdit20Exit, DBEdit38Exit, DBEdit51Exit
    void totalizaRetencaoPrevidencia();
    void atualizaIcmsDestacado();
    void chkPossuiContribuicaoClick(QObject* Sender);
    void calculaDifalItem();                           // the item's DIFAL base and value
    void recalculaDifalItem();                         // the DIFAL follow-up of the ICMS calculation
    void configuraSubstituicao(int substituicao);      // the ST controls of the situation
    void calculaIcmsMonofasico();                      // the single-phase calculation
    void carregaTributacaoMonofasica();
    void Base_Depreciacao_Bem();                       // the asset depreciation base (_Patrimonio)

    // ---- the tax engine and the ICMS tab (_Icms) ----
    void verificaSituacao(const FlagsVerificaSituacao& flags);   // with the item's three situations
    void verificaSituacao(const QString& situacao_icms, const QString& situacao_ipi, const QString& situacao_pis_cofins,
                          const FlagsVerificaSituacao& flags);
    bool BuscaBaseICMS();
    int liminarExcluiIcmsBasePis(double codigo_fornecedor);
    void deduzIcmsBasePisCofins(double valor_mercadoria, double despesas, double desconto, double frete);
    void marcaCreditosSituacao(int tipo_icms, int substituicao, int incide_custo_medio, int tipo_pis_cofins, int tipo_ipi);
    void DBEdit44Change();
    void DBEdit20Enter(QObject* Sender);
    void DBEdit20Exit(QObject* Sender);
    void b_STributariaClick(QObject* Sender);
    void DBEdit4Enter(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);
    void DBEdit16Enter(QObject* Sender);
    void DBEdit16Exit(QObject* Sender);
    void DBEdit43Enter(QObject* Sender);
    void DBEdit43Exit(QObject* Sender);
    void DBEdit44Enter(QObject* Sender);
    void DBEdit44Exit(QObject* Sender);
    void edtIcmsDiferidoExit(QObject* Sender);
    void Edt_ValorIcmsDestacadoNfeEnter(QObject* Sender);
    void Edt_ValorIcmsDestacadoNfeExit(QObject* Sender);
    // The release boxes' shared handler: `clicado` when the user clicked the box (only then is a
    // value recomputed); from code the flag and the look are stored.
    void chkLiberadoICMSClick(QCheckBox* caixa, bool clicado);
    // A box of a reset list: unchecked, or its handler run when it already is.
    void desmarcaLibera(const char* caixa);
    bool liberado(const char* caixa) const;
    void b_cst_obsicmsClick(QObject* Sender);
    // The ICMS situation search: the edit takes the focus, a chosen code goes to the field (True).
    bool pesquisaSituacaoIcms(const char* edit, const char* campo);
    void DBEditCSTOBSExit(QObject* Sender);

    // ---- the ICMS exoneration (_Desoneracao) and the IPI, PIS/COFINS and ISS tabs (_ImpostosAbas) ----
    void configuraDesoneracao(int regimeEspecial);   // the three exoneration controls of the ICMS tab
    void calculaDesoneracaoIcms();                   // value, reason and code by the configured method
    void Edt_AliquotaDesoneracaoEnter(QObject* Sender);
    void Edt_AliquotaDesoneracaoExit(QObject* Sender);
    void SpeedButton11Click(QObject* Sender);        // the IPI situation: search and exit
    void DBEdit38Enter(QObject* Sender);
    void DBEdit38Exit(QObject* Sender);
    void b_sit_pis_cofinsClick(QObject* Sender);     // the PIS/COFINS situation: search and exit
    void DBEdit51Enter(QObject* Sender);
    void DBEdit51Exit(QObject* Sender);
    void b_base_creditoClick(QObject* Sender);       // the credit base and type: search and exit
    void DBEdit49Exit(QObject* Sender);
    void b_tipo_creditoClick(QObject* Sender);
    void DBEdit50Exit(QObject* Sender);
    void pesquisaCreditoCfop(int credito);           // 0 the credit base, 1 the credit type
    void saidaCreditoCfop(int credito);
    // The rate and base edits of the three tabs, by the edit's name (DBEdit5, DBEdit47, DBEdit52,
    // Edt_BaseCalculoCofins, DBEdit53, DBEdit54, DBEdit58, DBEdit59).
    void entradaValorImposto(const QString& edit);
    void saidaValorImposto(const QString& edit);
    double BuscaAliquotaPisCofins(db::Query& QueryItem, int Imposto);
    // What these tabs' exits handed the engine last, and how many unit costs they ran.
    FlagsVerificaSituacao flagsUltimaSaidaImposto;
    int valoresUnitariosSaidaImposto = 0;
    void montaAbasImpostos();
    // Each release box beside the value it releases, the book observation's fields with their labels.
    void arrumaCaixasLibera();
    void ligaEventosAbasImpostos();

    // ---- ICMS-ST, single-phase fuel and DIFAL (_St: the tabs "ICMS ST" and "Tributação Monofásica";
    // _Difal: the group "Diferencial de Alíquota" and the tab "DIFAL") ----
    void montaControlesSt();
    void montaControlesDifal();
    void ligaEventosSt();
    void ligaEventosDifal();
    void abreFormatosIcmsSt();                          // Q_FormatoICMSSTRetido: a blank row, then the view
    bool boletimOcorrenciaItem() const;                 // the invoice editor's solicita_boletim_ocorrencia is 1
    bool itemInserindo() const;
    double sequencialProduto(double codigo_material);
    bool produtoMonofasico();                           // the material's product is a single-phase fuel
    double quantidadeUnidadeTributavel(double codigo_material);
    void rotulosMonofasico(bool monofasico);
    void habilitaCamposMonofasico(const QString& sufixo);
    void validaTrocaSituacaoMonofasica();               // may abort
    void DbEdtValorSAproveitamentoICMSSTExit(QObject* Sender);
    void DBLCBFormatoICMSSTCloseUp(QObject* Sender);
    // The four single-phase release boxes; `clicado` when the user clicked the box.
    void CkB_Libera_qBCMonoRetenClick(QCheckBox* caixa, bool clicado);
    void saidaMonofasico(const char* par, bool recalcula, bool recarrega);
    void configuraGrupoDifal(const QString& tipoNatureza);
    void Edt_AliquotaEstadoOrigemEnter(QObject* Sender);
    void Edt_AliquotaEstadoOrigemExit(QObject* Sender);
    void DBEdit37Enter(QObject* Sender);
    void DBEdit37Exit(QObject* Sender);
    void DBEditBASEDIFERENCIALExit(QObject* Sender);
    void DBEdit45Exit(QObject* Sender);
    void CKLIBERABASEDIFClick(bool clicado);
    void tbDifalShow();
    void btnCalculoDifalClick(QObject* Sender);
    void edtDifaValorCombatePobrezaExit(QObject* Sender);
    void verificaPisCofinsPobreza();                    // the conditional engine run after "Calcular"

    // ---- the value panel and the unit cost (_Valores) ----
    void Valor_Total_Item(QObject* Sender);
    void Valor_Unitario_Item(QObject* Sender);
    void entradaValor(const char* par);
    void saidaValor(QObject* Sender);
    void creditoClick(QCheckBox* caixa);
    void cbNaoConsideraDescontoClick(QObject* Sender);
    bool distribuiBensLocalizacao();                   // close step 2: assets to their cost objects
    // ---- the tab "Patrimônio" (_Bens) ----
    // Saves the item for the tab: refused while the CIAP base is not below the unit value; else the
    // item pre-save with both of the item's handlers off.
    void gravaItemPatrimonio();
    db::UpdateSQL UPD_SeriePlaca{this};
    void ligaEventosBens();
    void DBEdit34Enter(QObject* Sender);               // the initial code: proposed, then checked in the company
    void DBEdit34Exit(QObject* Sender);
    void DBEdit22Exit(QObject* Sender);                // the asset's category
    void DBEdit31Exit(QObject* Sender);                // the depreciation rate
    void DBEdit29Exit(QObject* Sender);                // the existing asset of operation "R"
    void DBEdit35Exit(QObject* Sender);                // the asset aggregated to
    void bGerarParcelasClick(QObject* Sender);         // "Gerar Parcelas"
    double valorParcelaCiap = 0;                       // "Valor Parcela"; 0: the base over the count
    // the tab's screen (_Patrimonio): searches and exits, CIAP controls, location rows and footer
    db::UpdateSQL Upd_Localizacao_Bem{this};
    db::UpdateSQL upd_CiapBem{this};
    void TabSheet1Enter(QObject* Sender);
    void pcPatrimonioChange(QObject* Sender);
    void SpeedButton8Click(QObject* Sender);           // the existing asset of "R"
    void SpeedButton3Click(QObject* Sender);           // category, brand, model
    void B_MarcaClick(QObject* Sender);
    void DBEdit25Exit(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void DBEdit24Exit(QObject* Sender);
    void SpeedButton7Click(QObject* Sender);           // the general location of "R"
    void DBEdit23Exit(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void DBEdit28Exit(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void SpeedButton9Click(QObject* Sender);           // the aggregate
    void cbGerarCIAPClick(QObject* Sender);            // Tag 0 while the show sets the tab up
    void DBValorCreditoEnter(QObject* Sender);
    void DBValorCreditoExit(QObject* Sender);
    void cbNumeroParcelaChange(QObject* Sender);
    void cbNumeroParcelaExit(QObject* Sender);
    void colunaValorCiapEditavel(bool editavel);
    bool colunaValorCiapEditavel() const;
    void b_AdicionaHistoricoClick(QObject* Sender);
    void b_ExcluiHistoricoClick(QObject* Sender);
    void objetoCustoLocalizacaoPesquisa();             // the cost-object cell's button
    void objetoCustoLocalizacaoValida(const QVariant& codigo);
    void totalLocalizacaoBem(bool avisa = true);       // the location footer; `avisa`: its message too

    // ---- the tab "Lote Validade" (_Lotes) ----
    db::UpdateSQL Upd_LoteValidade{this};
    void b_AdicionaLoteClick(QObject* Sender);
    void b_ModificaLoteClick(QObject* Sender);
    void b_ExcluiLoteClick(QObject* Sender);
    void DBGrid2ColExit(int coluna);                    // the grid column being left
    void bloqueiaColunasLote(bool bloqueia);
    double contaProdutosUnidadeBase();
    void configuraEdicaoLotes(bool retorno);           // show step 28 by the invoice's origin
    void abreAbaLotes();                               // the page change onto the batches
    bool verificaLotesFechamento();                    // close step 3: false keeps the form open

    // ---- the item pre-save, the tab "Distribuição Financeira" and the lower page change (_Distribuicao) ----
    // Stores the item before a child that needs it (distribution rows, trip expenses, allocation
    // table, assets and CIAP, import additions, suspension processes) is worked on: the item into edit
    // when `editaAntes` and it is neither in edit nor insert; the invoice editor's
    // BeforePostItemEntrada; Grava without the save's checks (with `semAfterPost` without what
    // follows the write either). Always: the item in edit. A failure (a refusal's Abort included)
    // goes on to the caller, which ends its action with it.
    void preGravaItem(bool editaAntes = true, bool semAfterPost = false);
    void b_add_obj_custo_empenhoClick(QObject* Sender);
    void b_modify_obj_custo_empenhoClick(QObject* Sender);
    void b_exc_obj_custo_empenhoClick(QObject* Sender);
    void btnDespesaClick(QObject* Sender);
    void TabSheet2Show();                              // OnShow of "Distribuição Financeira"
    void mostraDistribuicaoFinanceira() { TabSheet2Show(); }
    bool MaterialFamiliaCombustivel();
    bool ValidaNotaAlmoxarifado();
    void SpeedButton1Click(QObject* Sender);           // the allocation table: search, exit, apply
    void Edit2Exit(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void PageControl1Change(QObject* Sender);
    // Q_Objeto_Custo_Empenho and Q_Viagem_Despesa reopened for the item; Q_Total_Custo for the item.
    void reabreDistribuicao();
    void reabreTotalCusto();
    // DBEdit1 and b_fornecedor enabled only while the item has no distribution row.
    void travaMaterialDistribuicao();
    // The trip-expense form, made for each use; unset: TF_Nota_Entrada_Detalhe_Item_Despesa_Novo.
    std::function<void(TF_Nota_Entrada_Detalhe_Item_Novo& editor)> mostraDespesas;

    // ---- "Importação" with its additions and "IVA" (_Importacao) ----
    db::UpdateSQL Upd_Adiciao{this};
    db::DataSource DS_Adicao{&Q_Adicao, this};
    void montaAbaAdicao(QWidget* pagina);
    void ligaEventosImportacao();
    // A search of a code edit: `edit` takes the focus, a chosen value goes to `campo` (item in edit);
    // true when one was chosen (the caller runs the edit's exit).
    bool pesquisaCampoItem(const PedidoPesquisaItem& pedido, const char* edit, const char* campo);
    void B_UF_DesembaracaoClick(QObject* Sender);
    void DBEdit66Exit(QObject* Sender);
    void B_exportadorClick(QObject* Sender);
    void DBEdtExportadorExit(QObject* Sender);
    void b_IntermediadorClick(QObject* Sender);
    void DBIntermediadorExit(QObject* Sender);
    void rgTipoIntermediadorClick(QObject* Sender);
    void rgViaTransporteIntermediadorClick(QObject* Sender);
    void SpeedButton12Click(QObject* Sender);          // additions: "Adiciona", "Modifica", "Exclui"
    void SpeedButton13Click(QObject* Sender);
    void SpeedButton14Click(QObject* Sender);
    void Q_AdicaoAfterOpen();
    void Q_AdicaoAfterInsert();
    void Q_AdicaoBeforePost();
    void B_RubroClick(QObject* Sender);
    void DBEditRubroEnter(QObject* Sender);
    void DBEditRubroExit(QObject* Sender);
    void DBEditBaseIVAEnter(QObject* Sender);
    void DBEditBaseIVAExit(QObject* Sender);
    void DBEditAliquotaIVAEnter(QObject* Sender);
    void DBEditAliquotaIVAExit(QObject* Sender);
    void DBEditImpostoIVAEnter(QObject* Sender);
    void DBEditImpostoIVAExit(QObject* Sender);

    // ---- "Previdência" (_Previdencia) ----
    void ligaEventosPrevidencia();
    void btnTipoImpostoClick(QObject* Sender);
    void edtTipoImpostoExit(QObject* Sender);
    void btnTipoServicoClick(QObject* Sender);
    void edtTipoServicoExit(QObject* Sender);
    void calculaRetencaoPrevidencia();
    void habilitaAbaPrevidencia(bool habilita);
    void chkLiberaRetencaoClick(bool principal);
    void abreProcessosRetencao(int tipo, const char* campo, double sequencialItem, double codigoEmpresa);
    void tbPrevidenciaShow();
    // The processes form, made for each use; unset: TF_Nota_Entrada_Detalhe_Item_Processos, modal.
    // Answers the sum of the processes.
    std::function<double(double sequencialItem, const QString& tipo, double codigoEmpresa)> mostraProcessos;

    // ---- the material exit and the automatic entry taxes (_Regras) ----
    void DBEdit1Exit(QObject* Sender);
    void configuraImpostoEntradaAutomatico();
    void bloqueiaTributacaoAutomatica();
    void limpaTributacaoAutomatica();
    void corCamposRegra(const QColor& cor);
    void btnVisualizaRegrasImpostosClick(QObject* Sender);
    // Shows the missing-rule dialog; unset: TF_MsgRegraNaoLocalizada, modal.
    std::function<void(bool icms, bool ipi, bool pisCofins)> mostraRegraNaoLocalizada;
    // The counterpart's entity of the last material exit.
    int idEntidadeContraparte = 0;

    // The invoice row and the item row (nullptr / empty reads without them).
    db::Query* nota() const { return contextoEditorNota().Q_Nota_Entrada; }
    QVariant valorNota(const char* campo) const;
    QVariant valorItem(const char* campo) const;
    bool itemEditando() const;
    QString situacaoNota() const;   // first letter of SITUACAO
    double codigoPaisEmpresa() const;
    QVariant configuracao(const char* coluna) const;

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    void montaControles();
    void montaAbaDistribuicao(QWidget* pagina);
    void ligaEventosDistribuicao();
    void montaAbaLotes(QWidget* pagina);
    void ligaEventosLotes();
    void montaAbaPatrimonio();
    void ligaEventosPatrimonio();
    bool pesquisaCampoPatrimonio(const QString& sql, int coluna, const char* campo, std::function<void(db::Query&)> vincula = {});
    void mostraValorParcelaCiap(double valor);
    void sincronizaNumeroParcelaCiap();
    void ligaEventosImpostos();
    void ligaEventosValores();
    void ligaEventosRegras();
    ContextoImpostosItem contextoImpostos();
    void montaDatasets();
    void ligaEventos();
    QVariant pesquisa(const PedidoPesquisaItem& pedido);
    QWidget* tab(const char* nome) const;
    void mostraAba(QTabWidget* paginas, const char* nome, bool visivel);
    bool abaVisivel(QTabWidget* paginas, const char* nome) const;
    void reabre(db::Query& q, const char* parametro, const QVariant& valor);
    void layoutPatrimonio();

    bool ajustandoPosicao_ = false;
    bool mostrando_ = false;
    // The item as the show left it: leaving asks to save only what changed since, and the material's
    // exit re-reads the material and its taxes only for another code than the one shown.
    QVariantList registroMostrado_;
    QString materialMostrado_;
    bool itemAlterado() const;
    std::map<CampoFiscalItem, std::unique_ptr<IEdicaoFiscal>> edicoesFiscais_;
};

} // namespace kavro::inbound
