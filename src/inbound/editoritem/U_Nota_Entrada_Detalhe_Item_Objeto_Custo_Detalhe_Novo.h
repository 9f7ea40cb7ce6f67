#pragma once
// TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo ("Detalhes da Distribuição Financeira"):
// one financial distribution row of an item (the item editor's Q_Objeto_Custo_Empenho, its
// MainTable): account, asset, cost object, fuel quantity and odometer, the industrial or fleet work
// order with its quantity, and the amount. The item editor creates it once and opens it with
// NovoRegistro and AlteraRegistro; the row's save rules (DistribuicaoItemEntrada) read its state.
#include "framework/forms/C_DetailGrid2.h"
#include "inbound/custos/DetalheDistribuicaoItem.h"
#include "inbound/custos/DistribuicaoItemEntrada.h"
#include "platform/db/Query.h"

#include <functional>

class QGroupBox;
class QFrame;
class QToolButton;

namespace kavro::framework {
class TDBEdit;
class TDBText;
} // namespace kavro::framework

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Item_Novo;

class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo : public framework::TF_DetailGrid2, public IDialogoDistribuicaoItem {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(QWidget* parent = nullptr);

    // The item editor whose datasets the controls show (set by the editor when it creates the dialog).
    void setEditor(TF_Nota_Entrada_Detalhe_Item_Novo* editor);
    TF_Nota_Entrada_Detalhe_Item_Novo* editor() const { return editor_; }

    int plano_contas_unificado_ = 0;
    db::Query Q_INFORMAR_EQUIPAMENTO{QStringLiteral("Data_Base"), this};
    LayoutDetalheDistribuicao layout;

    QGroupBox* GroupBox1 = nullptr;            // "Destino"
    framework::TDBEdit* DBEdit2 = nullptr;     // CODIGO_EMPENHO
    QToolButton* b_empenho = nullptr;
    framework::TDBText* DBText2 = nullptr;
    framework::TDBEdit* DBEdit4 = nullptr;     // CODIGO_BEM
    QToolButton* b_equipamento = nullptr;
    framework::TDBText* DBText5 = nullptr;
    framework::TDBEdit* DBEdit1 = nullptr;     // CODIGO_OBJETO_CUSTO
    QToolButton* b_objeto_custo = nullptr;
    framework::TDBText* DBText1 = nullptr;
    QGroupBox* gpbFrotas = nullptr;
    framework::TDBEdit* edtQuantidadeComb = nullptr;
    framework::TDBEdit* edtKMAtual = nullptr;
    QGroupBox* grpManutencaoIndustrial = nullptr;
    framework::TDBEdit* DBEditQTOS = nullptr;
    framework::TDBEdit* DBEditNROS = nullptr;
    framework::TDBText* DBTextDescOS = nullptr;
    QToolButton* b_pesquisaOrdemServicoFrotas = nullptr;
    QFrame* PNtopo = nullptr;
    framework::TDBText* DBText3 = nullptr;     // VALOR_DISTRIBUIDO
    framework::TDBText* DBText4 = nullptr;     // A_DISTRIBUIR
    framework::TDBEdit* DBEdit3 = nullptr;     // VALOR
    QGroupBox* gpOrdemServicoFrotas = nullptr;
    framework::TDBEdit* DBEdit5 = nullptr;     // QUANTIDADE_OS_MANUTENCAO
    framework::TDBEdit* DBEdit6 = nullptr;     // NUM_OS_FROTAS
    framework::TDBText* DBText6 = nullptr;
    QToolButton* b_OrdemServicoFrotas = nullptr;

    // The searches (a search dialog's answer; Null: nothing chosen); unset: the library's dialogs.
    std::function<QVariant(const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula)> pesquisaDetalhe;

    void FormShow(QObject* Sender) override;
    void B_NovoClick(QObject* Sender) override;
    void b_empenhoClick(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void b_objeto_custoClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void b_equipamentoClick(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);
    void b_pesquisaOrdemServicoFrotasClick(QObject* Sender);
    void DBEditNROSExit(QObject* Sender);
    void b_OrdemServicoFrotasClick(QObject* Sender);
    void DBEdit6Exit(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void Atualiza_Valores();
    // The account mode of the row's item (direct application, unified chart, per user).
    ModoContaItem modoConta() const;

    // ---- what the row's save rules read ----
    bool bemVisivel() const override { return layout.bemVisivel; }
    bool frotasVisivel() const override { return layout.frotasVisivel; }
    bool manutencaoIndustrialVisivel() const override { return layout.manutencaoVisivel; }
    int plano_contas_unificado() const override { return plano_contas_unificado_; }
    void verifica_conta_contabil(double codigo_empenho) override;
    db::Query& Q_ContaContabil() override { return Q_ContaContabil_; }
    void focaBem() override;

private:
    void montaControlesDetalhe();
    QVariant pesquisa(const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula);
    // The invoice's company, key and reference state, and the item row.
    double empresaNota() const;
    double chaveNota() const;
    double referenciada() const;
    const db::Query* item() const;
    void travaDestino(bool trava);
    void verificaOrdemIndustrial();

    TF_Nota_Entrada_Detalhe_Item_Novo* editor_ = nullptr;
    db::Query Q_ContaContabil_{QStringLiteral("Data_Base"), this};
};

} // namespace kavro::inbound
