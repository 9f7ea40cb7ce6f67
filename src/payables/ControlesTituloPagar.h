#pragma once
// Which controls of the payable-title detail form the user may change, decided at every show from
// who opened the form, the title's state, approval and origin, the invoice, the configuration and the
// user's rights. Each stage answers the actions on the form's controls (framework/AcoesTela.h), a
// later action overriding an earlier one; the form reads its state, calls the stages in the order of
// its show (running its own field rules between them) and applies each list. Nothing here touches a
// widget or the database.
#include "framework/widgets/AcoesTela.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kavro::payables {

using framework::AcaoTela;
using framework::AcoesTela;
using framework::EstadoCampo;

// The control groups by the names of their controls (edit first, then its button).
namespace grupoTitulo {
QStringList empresa();      // DBEdit20, b_Empresa
QStringList local();        // DBEdit13, B_Local
QStringList especie();      // DBEdit15, B_Especie
QStringList numero();       // DBEdit1
QStringList fornecedor();   // DBEdit2, b_Fornecedor
QStringList contrato();     // DBEdit18, B_Contrato
QStringList documento();    // dbdtDocumento, b_Matricula
QStringList emissao();      // DBDateEdit1
QStringList vencimentoOriginal();  // DBDateEdit2
QStringList vencimento();   // DBDateEdit3
QStringList moeda();        // DBEdit4, b_indice
QStringList valor();        // DBEdit7
QStringList desconto();     // AdrockDBCalcEdit4, DBComboBox1, DBDateEdit4
QStringList encargos();     // the eight charge edits
QStringList banco();        // DBEdit10, b_Banco, DBEdit11
QStringList memos();        // edmObservacao, edmObservacaoPagEletronico
QStringList custo();        // b_adiciona, b_modifica, b_exclui, Adiciona1, Modifica1, Exclui1
QStringList modalidade();   // SpeedButton1..3
QStringList ocorrencia();   // b_add_ocorrencia, b_del_ocorrencia
} // namespace grupoTitulo

// The origin button at a position of RG_Origem (its object name).
QString botaoOrigem(int posicao);
// The container a control of the groups lies in: the header panel, a tab sheet of PageControl1, or
// empty for the tool bar and the menus.
QString containerControleTitulo(const QString& controle);
inline const QString kPainelCabecalho = QStringLiteral("pnlCabecalho");
inline const QString kPaginas = QStringLiteral("PageControl1");
// The tab sheets the working-capital mode makes read-only.
QStringList abasCapitalGiro();

// What the rules read.
struct EntradaControlesTitulo {
    enum class Estado { Consulta, Edicao, Insercao };
    Estado estado = Estado::Edicao;
    bool contextoNota = false;         // an invoice editor handed its invoice over
    QString origem;                    // ORIGEM of the list row
    QString situacaoAprovacao;         // SITUACAO_APROVACAO of the row
    int aprovacaoPagamento = 0;        // configuration APROVACAO_PAGAMENTO
    int replicacaoDados = 0;           // configuration utiliza_replicacao_dados
    bool metodoC = false;              // configuration CALCULO_FATURAMENTO is "METODO_C"
    bool academico = false;            // eight origin buttons
    bool cadastroContrato = false;     // the list form's v_CadastroContrato
    bool capitalGiro = false;          // the list form's vCapitalGiro
    int tituloLista = 0;               // the list form's titulo
    bool listaVisivel = false;         // the list form is on screen
    bool ativaOuDesativa = true;
    bool notaEntradaFechada = false;   // v_nota_entrada_fechado
    bool tributacaoEntrada = false;    // the title has a sequencial_tributacao_entrada
    bool adiantamentoFornecedor = false;  // AdiantamentoFornecedorDetalhe
    double alteraTituloPagar = 1;      // the company parameter ALTERA_TITULO_PAGAR
    std::optional<double> alterarDistribuicao;  // ALTERAR_DISTRIBUICAO of the user's employee row
    bool alteraDistribuicao = false;   // the form's altera_distribuicao before this show
    bool integrado = false;            // Data_Integracao set and Numero_Recno_DataFlex not 0
    bool historicoComBaixas = false;   // Q_Baixa has rows
    bool dataEmissaoEditavel = false;  // TF_Titulo_Pagar.habilitarDataEmissao
    // METODO_C: of the stored title
    QString recnoDataflexGravado;
    int diasAteVencimentoOriginal = 0;
    QString situacaoAprovacaoGravada;

    bool editando() const { return estado != Estado::Consulta; }
};

// What a stage leaves besides its actions.
struct ControlesTitulo {
    AcoesTela acoes;
    bool alteraDistribuicao = false;   // the form's altera_distribuicao after the stage
};

// Rules 1-3 (insert, approval, integration): show step 12.
ControlesTitulo regrasInsercaoAprovacao(const EntradaControlesTitulo& e);
// The editable (true) or locked (false) set by AtivaOuDesativa and ALTERA_TITULO_PAGAR.
AcoesTela AtivaDesativaControle(const EntradaControlesTitulo& e, bool alteraDistribuicao);
// Rules 4-7 (AtivaDesativaControle, billing method, currency lock, a new title's company): steps 14
// and 16. `antes` are the actions applied before in this show (the currency lock asks whether the
// currency field is enabled).
AcoesTela regrasAtivacao(const EntradaControlesTitulo& e, bool alteraDistribuicao, const AcoesTela& antes);
// Rules 9-10 (the origin buttons, payroll), after aplicaLocalCobranca.
AcoesTela regrasOrigem(const EntradaControlesTitulo& e);
// Rules 12-17, after exibeFechamentoCambio.
AcoesTela regrasBloqueio(const EntradaControlesTitulo& e);
// Only while the list form is visible and the origin is D or P: position 3 alone.
AcoesTela desabilita_origem_avulso(const EntradaControlesTitulo& e);
AcoesTela habilita_origem_previsao(const EntradaControlesTitulo& e);
// Step 18 ("&Novo" hidden for a contract title) and rules 18-21.
AcoesTela regrasFinais(const EntradaControlesTitulo& e, const AcoesTela& antes);

// Every stage in show order (the form's own field rules between them left out).
ControlesTitulo controlesTitulo(const EntradaControlesTitulo& e);

// Whether a control is left enabled, not read-only, in a container not switched off, after the
// actions in order from the designed state (everything enabled and editable).
bool controleEditavel(const AcoesTela& acoes, const QString& controle);
bool controleVisivel(const AcoesTela& acoes, const QString& controle);

// The close: every header, value and charge control, the memos, the discount controls and the origin
// group enabled again.
AcoesTela reabilitaControlesTitulo(bool academico);

} // namespace kavro::payables
