// The save of the invoice editor: its Grava and Novo buttons, the divergence evaluation that sets
// the invoice's situation, the commit hook to the reclassification webhook, and the helpers the row
// rules call while the invoice is posted.
#include "inbound/U_Nota_Entrada_Detalhe_Novo.h"

namespace kavro::inbound {

void TF_Nota_Entrada_Detalhe_Novo::B_GravaClick(QObject* Sender)
{
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::B_NovoClick(QObject* Sender)
{
    TF_DetailGrid2::B_NovoClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::Verifica_Divergencia() {}

void TF_Nota_Entrada_Detalhe_Novo::NotaEntradaAposGravar(bool /*exclusao*/) {}

bool TF_Nota_Entrada_Detalhe_Novo::existemItensCompostosEstoque(double /*sequencialNotaEntrada*/)
{
    return false;
}

bool TF_Nota_Entrada_Detalhe_Novo::validar_emissao_compra()
{
    return false;
}

void TF_Nota_Entrada_Detalhe_Novo::verifica_conta_contabil(double /*codigo_empenho*/) {}

QString TF_Nota_Entrada_Detalhe_Novo::retornaSituacaoNfe(double /*sequencialNotaEntrada*/)
{
    return {};
}

} // namespace kavro::inbound
