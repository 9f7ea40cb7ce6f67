#pragma once
// The editor's header: company, dates, counterpart, category, document model, numbers, access key,
// the right-hand groups, the lower page control (transport, accounting, energy), the freight rows,
// and the controls of the entry category, returns and reception. Their handlers:
// U_Nota_Entrada_Detalhe_Novo_Cabecalho.cpp, _Pesquisas.cpp, _Modelo.cpp, _Frete.cpp, _Categoria.cpp,
// _Devolucao.cpp, _Recepcao.cpp.

#include <QVariant>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QWidget;

namespace kavro::framework {
class TDBEdit;
class TDBDateEdit;
class TDBText;
class TDBGrid;
class TDBLookupComboBox;
class TcxDBRadioGroup;
} // namespace kavro::framework

namespace kavro::inbound {

struct PedidoPesquisaNota;

struct ControlesCabecalhoNotaDetalhe {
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
    QWidget* pnOrigem = nullptr;                    // the origin invoice with its labels and search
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
    QWidget* panel_Solicitante = nullptr;
    framework::TDBEdit* DBEdit11 = nullptr;         // requester
    QToolButton* b_solicitante = nullptr;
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
    QWidget* pnlNotaEnergiaEletrica = nullptr;
    framework::TDBLookupComboBox* cmbTipoLigacao = nullptr;
    framework::TDBLookupComboBox* cmbGrupoTensao = nullptr;
    // freight apportionment
    QWidget* panelFrete = nullptr;
    QToolButton* b_add_frete = nullptr;
    QToolButton* b_exclui_frete = nullptr;
    framework::TDBGrid* view_FreteNota = nullptr;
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
    // The searches of these operations; unset: the library's search dialogs.
    std::function<QVariant(const PedidoPesquisaNota&)> pesquisaNota;
    // The value of a report; unset: from its items.
    std::function<double(double boletim)> valorBoletimNota;
};

} // namespace kavro::inbound
