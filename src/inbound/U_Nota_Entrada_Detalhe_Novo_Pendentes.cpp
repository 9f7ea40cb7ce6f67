// Operations of the invoice editor that the header fields and the tabs own. The frame calls them
// in their places; until each is built with its field or tab it does nothing.
#include "inbound/U_Nota_Entrada_Detalhe_Novo.h"

namespace kavro::inbound {

void TF_Nota_Entrada_Detalhe_Novo::DBEdit28Exit(QObject* /*Sender*/) {}
void TF_Nota_Entrada_Detalhe_Novo::Edit1Exit(QObject* /*Sender*/) {}
void TF_Nota_Entrada_Detalhe_Novo::verificaWorkflow() {}
void TF_Nota_Entrada_Detalhe_Novo::controlaBotoesTitulosPagar() {}
void TF_Nota_Entrada_Detalhe_Novo::edtParcelaExit(QObject* /*Sender*/) {}
void TF_Nota_Entrada_Detalhe_Novo::b_conferir_notaClick(QObject* /*Sender*/) {}
void TF_Nota_Entrada_Detalhe_Novo::pgcConferenciaChange(QObject* /*Sender*/) {}
bool TF_Nota_Entrada_Detalhe_Novo::existemItensCompostos()
{
    return false;
}
void TF_Nota_Entrada_Detalhe_Novo::calculaRessarcimento() {}
void TF_Nota_Entrada_Detalhe_Novo::atualizaDadosCustoMedioUnitario() {}
void TF_Nota_Entrada_Detalhe_Novo::atualizaBotaoHistoricoOC() {}
bool TF_Nota_Entrada_Detalhe_Novo::regraFinanceiraBloqueada()
{
    return false;
}
void TF_Nota_Entrada_Detalhe_Novo::Valor_Total(QObject* /*Sender*/) {}
void TF_Nota_Entrada_Detalhe_Novo::consultaChaveSefaz() {}
void TF_Nota_Entrada_Detalhe_Novo::b_gera_tributacaoClick(QObject* /*Sender*/) {}
void TF_Nota_Entrada_Detalhe_Novo::atualizaGradesTributacao() {}
double TF_Nota_Entrada_Detalhe_Novo::ValorNotaTransferenciaICMS(double /*SequencialNotaEntrada*/)
{
    return 0.0;
}
void TF_Nota_Entrada_Detalhe_Novo::AtualizaValorNota() {}
void TF_Nota_Entrada_Detalhe_Novo::PesoNota() {}
void TF_Nota_Entrada_Detalhe_Novo::verificaDivergenciaRateioItem() {}

} // namespace kavro::inbound
