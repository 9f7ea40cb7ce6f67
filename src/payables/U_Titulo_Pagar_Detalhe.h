#pragma once
// TF_Titulo_Pagar_Detalhe ("Título Pagar Detalhe"): the detail form of a payable title over the list
// form's DS_TituloPagar. It has no title dataset of its own: it edits the list's current record and
// saves it through the list's cached updates in one unit of work. The header panel and the thirteen
// tabs of PageControl1 hold the editors named as the field rules address them; every show reopens
// the form's datasets for the title and applies the control rules (ControlesTituloPagar) in order.
// The cost-share, modality, instalment, occurrence and attachment dialogs come with their own forms.
#include "framework/forms/C_DetailGrid2.h"
#include "payables/ControlesTituloPagar.h"
#include "payables/CustoTituloPagar.h"
#include "payables/ITitulosPagar.h"
#include "payables/OrigemTituloPagar.h"
#include "payables/RelatorioHistoricoPagamento.h"
#include "payables/TelaTituloDetalheWidgets.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace kavro::framework {
class TDBEdit;
class TDBGrid;
class TDBRadioGroup;
class TDBText;
} // namespace kavro::framework

namespace kavro::payables {

class TF_Titulo_Pagar;
class TF_Titulo_Pagar_Detalhe_Custo;
class TF_GerarParcelasContasPagar;
class TF_Titulo_Pagar_Detalhe_Modalidade;
class TF_Titulo_Pagar_Detalhe_Ocorrencia;
class TF_Titulo_Pagar_Detalhe_Anexos;

class TF_Titulo_Pagar_Detalhe : public framework::TF_DetailGrid2, public IF_Titulo_Pagar_Detalhe {
    Q_OBJECT

public:
    TF_Titulo_Pagar_Detalhe(db::DataSource* titulos, QWidget* parent = nullptr);
    ~TF_Titulo_Pagar_Detalhe() override;

    // The cost distribution of the title (KAVRO_FIN.CUSTO_TITULO_PAGAR), by SEQUENCIAL_TITULO_PAGAR.
    db::Query Q_Custo_Titulo_Pagar{QStringLiteral("Data_Base"), this};
    // The invoices of the title (none while their removal waits for the save).
    db::Query Q_NotaEntrada{QStringLiteral("Data_Base"), this};
    db::Query Q_Baixa{QStringLiteral("Data_Base"), this};
    db::Query Q_HistoricoCancelamentoPagFor{QStringLiteral("Data_Base"), this};
    db::Query Q_HistoricoCancelamento{QStringLiteral("Data_Base"), this};
    db::Query Q_Parametros{QStringLiteral("Data_Base"), this};
    db::Query Q_HistoricoAprovacao{QStringLiteral("Data_Base"), this};
    db::Query Q_Aux{QStringLiteral("Data_Base"), this};
    db::Query Q_TipoBaixa{QStringLiteral("Data_Base"), this};
    db::Query Q_TitulosAdiantamento{QStringLiteral("Data_Base"), this};
    db::Query Q_ConversaoOrigem{QStringLiteral("Data_Base"), this};
    db::Query Q_ConversaoDestino{QStringLiteral("Data_Base"), this};
    // The advance totals, the configuration's currencies, the settled amounts per currency, the quote.
    db::Query Q_Total{QStringLiteral("Data_Base"), this};
    db::Query Q_ConfigKavro{QStringLiteral("Data_Base"), this};
    db::Query Q_Resumo{QStringLiteral("Data_Base"), this};
    db::Query Q_Cotacao{QStringLiteral("Data_Base"), this};
    // The title's updated value on the server's day (the net-value recomputation reopens it).
    db::Query Q_ValorAtualizado{QStringLiteral("Data_Base"), this};
    db::DataSource DS_Total{&Q_Total, this};
    db::DataSource DS_Resumo{&Q_Resumo, this};
    db::DataSource DS_Cotacao{&Q_Cotacao, this};
    db::DataSource DS_TitulosAdiantamento{&Q_TitulosAdiantamento, this};
    db::DataSource DS_ConversaoOrigem{&Q_ConversaoOrigem, this};
    db::DataSource DS_ConversaoDestino{&Q_ConversaoDestino, this};
    db::DataSource DS_Baixa{&Q_Baixa, this};
    db::DataSource DS_HistoricoCancelamentoPagFor{&Q_HistoricoCancelamentoPagFor, this};
    db::DataSource DS_HistoricoCancelamento{&Q_HistoricoCancelamento, this};
    db::DataSource DS_HistoricoAprovacao{&Q_HistoricoAprovacao, this};
    db::DataSource DS_NotaEntrada{&Q_NotaEntrada, this};
    db::DataSource DS_Custo{&Q_Custo_Titulo_Pagar, this};
    // The payment modalities of the title (ModalidadeTitulo; U_Titulo_Pagar_Detalhe_Modalidades.cpp)
    // and the form that edits one, made and freed with this form.
    db::Query Q_Titulo_Modalidade{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_Titulo_Modalidade{this};
    db::Query Q_Total_Modalidade{QStringLiteral("Data_Base"), this};
    db::DataSource DS_Titulo_Modalidade{&Q_Titulo_Modalidade, this};
    TF_Titulo_Pagar_Detalhe_Modalidade* modalidade() const { return modalidade_.get(); }
    void reabreModalidades();
    void Q_Titulo_ModalidadeAfterOpen(db::Query& dataSet);
    void Q_Titulo_ModalidadeAfterInsert(db::Query& dataSet);
    void Q_Titulo_ModalidadeBeforePost(db::Query& dataSet);
    void SpeedButton1Click(QObject* Sender);   // "Ad&iciona"
    void SpeedButton2Click(QObject* Sender);   // "&Modifica"
    void SpeedButton3Click(QObject* Sender);   // "Excl&ui"
    // The origin's rules and the invoice links' removal the save carries out.
    OrigemTituloPagar origem;

    // The list form that made this form (its modes, its invoice context, whether it is on screen).
    TF_Titulo_Pagar* lista = nullptr;
    bool aprovacao = false;
    bool altera_distribuicao = false;
    int plano_contas_unificado = 0;
    int gerou_parcela = 0;
    bool nao_gravou = false;          // the user refused to save on close
    QString sql_baixa;
    QString numero;                   // searched for in the list after instalments
    QString tela_aprovacao_titulo_chamou;

    QWidget* pnlCabecalho = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* pgcObservacao = nullptr;
    QToolButton* SpeedButton6 = nullptr;      // "&Vencimentos"
    QToolButton* b_imprimir = nullptr;        // "Im&prime"
    QAction* Vencimentos1 = nullptr;
    QAction* MenuItem6 = nullptr;
    QLabel* Label6 = nullptr;                 // the issue date's caption

    bool AdiantamentoFornecedorDetalhe = false;   // the advance origin may be chosen
    framework::TDBRadioGroup* RG_Origem = nullptr;
    QToolButton* b_parcela = nullptr;             // the instalment generator
    framework::TDBEdit* DBEditEmpresa = nullptr;
    framework::TDBEdit* DBEditCodigoEspecie = nullptr;
    framework::TDBEdit* DBDateEmissao = nullptr;
    framework::TDBEdit* DBDateDesconto = nullptr;
    QToolButton* b_empresa = nullptr;
    QLabel* lbOrdemVenda = nullptr;

    QDialog& form() override { return *this; }
    QAction* Novo1() override { return TF_DetailGrid2::Novo1; }
    int ShowModal() override;
    void ExcluiRegistro(db::Query& tabela) override;

    // The cost distribution ("Distribuição Financeira", U_Titulo_Pagar_Detalhe_Distribuicao.cpp):
    // the shares' update object and totals, the share dialog and the instalment generator, the tab.
    db::UpdateSQL Upd_Custo_Titulo_Pagar{this};
    db::Query Q_Total_Custo{QStringLiteral("Data_Base"), this};
    db::DataSource DS_Total_Custo{&Q_Total_Custo, this};
    framework::FormPtr<TF_Titulo_Pagar_Detalhe_Custo> F_Titulo_Pagar_Detalhe_Custo;
    framework::FormPtr<TF_GerarParcelasContasPagar> F_GerarParcelasContasPagar;
    QToolButton* b_adiciona = nullptr;
    QToolButton* b_modifica = nullptr;
    QToolButton* b_exclui = nullptr;
    QWidget* Panel12 = nullptr;               // the apportionment table, under the unified chart
    QLineEdit* Edit2 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QLabel* Label44 = nullptr;                // the chosen table's description
    framework::TDBGrid* DBGrid2 = nullptr;
    framework::TDBText* DBTextADistribuir = nullptr;
    // Regenerates the shares of an invoice title from the invoice (after the title's checks and its
    // row are written, in that save's unit of work).
    void GeraCustoTituloPagar();
    // The total check; aborts with its error when the stored shares miss the title's value.
    void Verifica_Rateio();
    // 0 add, 1 alter, 2 delete: true or an abort.
    bool verificaPermissaoDistribuicao(int acao);
    void b_adicionaClick(QObject* Sender);
    void b_modificaClick(QObject* Sender);
    void b_excluiClick(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void b_parcelaClick(QObject* Sender);
    void reabreTotalCusto();
    void reabreCustos();
    void desabilita_origem_avulso();
    void reabreTotais(double chave);
    // The cost rows of the current title.
    int linhasCusto();
    // The save: the title's unit of work, the invoice links' removal inside it.
    void Grava() override;
    // Posts the dataset, applies and commits its cached updates in a unit of work and puts it back in
    // edit; on a failure it is put back in edit and the error passes on.
    void Gravar(db::Query& tabela);
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void FormClose(QObject* Sender, framework::CloseAction& action) override;
    void FormDestroy(QObject* Sender) override;
    void B_GravaClick(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void PageControl1Change(int indice);
    void SpeedButton6Click(QObject* Sender);
    void b_imprimirClick(QObject* Sender);
    // What the control rules read of the form, the list and the title now.
    EntradaControlesTitulo entradaControles();
    // The printed history's summary as the screen's panels stand.
    ResumoHistorico resumoHistorico();
    // Applies the actions to the form's controls.
    void aplica(const AcoesTela& acoes);
    // RG_OrigemClick on the item index the user chose.
    void RG_OrigemClick(int indice);
    void reabreNotaEntrada();
    ITelaTituloDetalhe& tela() { return tela_; }
    void montaAbaFavorecido();

    // ---- The occurrences of the title (U_Titulo_Pagar_Detalhe_Ocorrencias.cpp) ----
    db::Query Q_HistoricoOcorrencia{QStringLiteral("Data_Base"), this};
    db::UpdateSQL Upd_HistoricoOcorrencia{this};
    db::DataSource DS_HistoricoOcorrencia{&Q_HistoricoOcorrencia, this};
    std::unique_ptr<TF_Titulo_Pagar_Detalhe_Ocorrencia> F_Titulo_Pagar_Detalhe_Ocorrencia;
    void b_add_ocorrenciaClick(QObject* Sender);
    void b_del_ocorrenciaClick(QObject* Sender);
    // A click on a cell of DBGrid4 (0-based column).
    void DBGrid4CellClick(int coluna);
    // The stored title copied into the list's current record, nothing left pending; the cost
    // shares reopened and, without an invoice context, the header's rules applied again (also when
    // the reading fails).
    void recarregaTitulo();

    // ---- The files kept with the title (U_Titulo_Pagar_Detalhe_AbaAnexos.cpp) ----
    db::Query Q_TituloPagarAnexos{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UPD_TituloPagarAnexos{this};
    db::DataSource DS_TituloPagarAnexos{&Q_TituloPagarAnexos, this};
    std::unique_ptr<TF_Titulo_Pagar_Detalhe_Anexos> F_Titulo_Pagar_Detalhe_Anexos;
    QToolButton* B_AdicionaAnexos = nullptr;
    QToolButton* B_ModificaAnexos = nullptr;
    QToolButton* B_ExcluiAnexos = nullptr;
    // The desktop's opener of an attachment's copy (core::abreArquivo; tests replace it).
    std::function<bool(const QString&)> abridorAnexos;
    void B_AdicionaAnexosClick(QObject* Sender);
    void B_ModificaAnexosClick(QObject* Sender);
    void B_ExcluiAnexosClick(QObject* Sender);
    // The grid's double click (also of the invoice tab's grids): from the approval screen it opens
    // the file, otherwise it modifies the row.
    void cxGridAnexosDblClick(QObject* Sender);
    // The file-name link of the current row.
    void abreAnexoTituloAtual();
    // Showing tabAnexos: the buttons and menu items by the approval screen and the rows.
    void tabAnexosShow();
    // " &Anexos" of the invoice tab: the attachments of the invoice of Q_NotaEntrada's current row.
    void B_AnexosNotaEntradaClick(QObject* Sender);

private:
    void montaDistribuicao();
    void criaDialogosDistribuicao();
    void montaAbaDistribuicao(QWidget* aba);
    void layoutDistribuicao();
    double chaveDistribuicao() const;
    QString mascaraDistribuicao() const;
    void ligaTotaisDistribuicao();
    bool regeneraCustoPendente();
    void custoAoGravar(bool exclusao);
    void concluiCustoGravado();
    bool custosRegerados_ = false;
    void montaModalidades();
    void montaOcorrencias();
    void montaAnexos();
    void reabreAnexos(double chave);
    void reabreOcorrencias(double chave);
    void ocorrenciasAoGravar(bool exclusao);
    void montaAbas();
    void montaResumoHistorico(QWidget* aba);
    // The show's currency captions and the settled amounts (steps 7 and 9).
    void legendasMoedasTitulo(double chave);
    void abreResumoTitulo(double chave);
    void abreDatasetsTitulo(double chave);
    db::DataSource* titulos_;
    TelaTituloDetalheWidgets tela_{this};
    framework::FormPtr<TF_Titulo_Pagar_Detalhe_Modalidade> modalidade_;
    bool somenteConsulta_ = false;      // the title is shown for viewing only
};

} // namespace kavro::payables
