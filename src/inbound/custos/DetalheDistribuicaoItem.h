#pragma once
// The detail dialog of an item's financial distribution row ("Detalhes da Distribuição
// Financeira"): which accounts, assets and work orders a row may take, and how the dialog lays
// itself out by the invoice category's demands. The unified chart's and the per-user accounts and
// the cost objects are those of the invoice's financial cost line (ContasCustoNota).
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kavro::inbound {

// The account rules' mode, tested in this order.
enum class ModoContaItem { AplicacaoDireta, Unificado, PorUsuario };
ModoContaItem modoContaItem(bool aplicacaoDireta, int planoContasUnificado);

// The account search of the mode (result column 2; "Descrição" and "Conta Contábil", per user
// "Descrição" and "Código Empenho"). Parameters: CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA and, for
// direct application, CODIGO_MATERIAL.
QString sqlPesquisaContaItem(ModoContaItem modo, double referenciada);
// A typed account passes the conditions its mode's search offers (direct application: of the
// material's family and group, or any when the group allows all, in a group of type "D" or "I").
struct ContaItem {
    bool encontrada = false;
    QString descricao;
};
ContaItem leContaItem(ModoContaItem modo, double empenho, double empresa, double material, double referenciada,
                      double sequencialNota);
// The warning of a refused account, by mode.
QString mensagemContaItem(ModoContaItem modo);

// The asset search: active fleet equipment and the industrial objects, by description (column 2).
QString sqlPesquisaBemItem();
// The asset of a code among the company group's fleet equipment and industrial objects (the
// company, its branches, its head office and the head office's branches), the fleet first.
struct BemItem {
    bool encontrado = false;
    bool ativo = false;
    QString descricao;
};
BemItem leBemItem(double codigoBem, double empresa);
// The asset's cost object (Q_ObjCusto); 0 without one.
double objetoCustoBem(double codigoBem);

// Industrial work orders: the open ones offered (column 1), and a typed one found among the open
// ones (a closed order is cleared as an unknown one).
QString sqlPesquisaOrdemIndustrial();
struct OrdemServicoItem {
    bool encontrada = false;
    QString descricao;
};
OrdemServicoItem leOrdemIndustrial(double numero);
// Fleet work orders of the asset (parameter CODIGO_BEM): the open ones offered, newest first, and a
// typed one found among them; the description is its opening date.
QString sqlPesquisaOrdemFrotas();
OrdemServicoItem leOrdemFrotas(double numero, double codigoBem);

// The invoice's category demands: INFORMAR_EQUIPAMENTO, EXIGE_OS_MNT_APLICACAO_DIRETA,
// TIPO_OS_APLICACAO_DIRETA (Q_INFORMAR_EQUIPAMENTO).
struct DemandasCategoriaItem {
    int informarEquipamento = 0;
    int exigeOs = 0;
    QString tipoOs;
};
QStringList sqlInformarEquipamento();
DemandasCategoriaItem leDemandasCategoriaItem(double sequencialNota);

// The dialog's layout at the show.
struct LayoutDetalheDistribuicao {
    bool bemVisivel = false;
    int alturaDestino = 80;
    int ordemBem = -1;          // tab order within "Destino": the asset first when shown
    int ordemObjetoCusto = 1;
    bool frotasVisivel = false;
    int topoFrotas = 215;
    bool manutencaoVisivel = false;
    bool ordemFrotasVisivel = false;
    int alturaDialogo = 276;
};
inline constexpr int kAlturaGrupoOrdemServicoItem = 60;
LayoutDetalheDistribuicao layoutDetalheDistribuicao(const DemandasCategoriaItem& demandas, bool combustivel);

} // namespace kavro::inbound
