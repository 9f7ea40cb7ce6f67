// Operations of the invoice editor that the header fields and the tabs own. The frame calls them
// in their places; until each is built with its field or tab it does nothing.
#include "inbound/U_Nota_Entrada_Detalhe_Novo.h"

namespace kavro::inbound {

void TF_Nota_Entrada_Detalhe_Novo::verificaWorkflow() {}
void TF_Nota_Entrada_Detalhe_Novo::b_conferir_notaClick(QObject* /*Sender*/) {}
void TF_Nota_Entrada_Detalhe_Novo::pgcConferenciaChange(QObject* /*Sender*/) {}
bool TF_Nota_Entrada_Detalhe_Novo::existemItensCompostos()
{
    return false;
}
void TF_Nota_Entrada_Detalhe_Novo::calculaRessarcimento() {}
void TF_Nota_Entrada_Detalhe_Novo::atualizaDadosCustoMedioUnitario() {}
void TF_Nota_Entrada_Detalhe_Novo::atualizaBotaoHistoricoOC() {}
void TF_Nota_Entrada_Detalhe_Novo::Valor_Total(QObject* /*Sender*/) {}
void TF_Nota_Entrada_Detalhe_Novo::consultaChaveSefaz() {}
void TF_Nota_Entrada_Detalhe_Novo::AtualizaValorNota() {}
void TF_Nota_Entrada_Detalhe_Novo::PesoNota() {}

} // namespace kavro::inbound
