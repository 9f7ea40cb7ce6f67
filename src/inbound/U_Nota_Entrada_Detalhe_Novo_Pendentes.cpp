// Operations of the invoice editor that the header fields and the tabs own. The frame calls them
// in their places; until each is built with its field or tab it does nothing.
#include "inbound/U_Nota_Entrada_Detalhe_Novo.h"

namespace kavro::inbound {

void TF_Nota_Entrada_Detalhe_Novo::alternaCamposPessoa() {}
void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit(QObject* /*Sender*/) {}
void TF_Nota_Entrada_Detalhe_Novo::verificaPropriedadeRural() {}
void TF_Nota_Entrada_Detalhe_Novo::configuraConsultaSefaz() {}
void TF_Nota_Entrada_Detalhe_Novo::configuraAbaEnergia() {}
void TF_Nota_Entrada_Detalhe_Novo::ExibeChaveAcesso() {}
void TF_Nota_Entrada_Detalhe_Novo::exibePlaca(bool /*visivel*/) {}
QString TF_Nota_Entrada_Detalhe_Novo::ressarcimentoAutomatico()
{
    return QStringLiteral("N");
}
void TF_Nota_Entrada_Detalhe_Novo::configuraPainelTransporte() {}

} // namespace kavro::inbound
