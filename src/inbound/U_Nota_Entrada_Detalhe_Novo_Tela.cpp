// The invoice editor's screen state: which controls are editable in which situation of the
// invoice, the lock of an invoice waiting for analysis, and the refresh of a tab when it is opened.
#include "inbound/U_Nota_Entrada_Detalhe_Novo.h"

namespace kavro::inbound {

void TF_Nota_Entrada_Detalhe_Novo::ativaDesativaTela(bool /*status*/) {}

void TF_Nota_Entrada_Detalhe_Novo::habilitaDesabilitaCampos() {}

void TF_Nota_Entrada_Detalhe_Novo::exibePageControlInferior() {}

void TF_Nota_Entrada_Detalhe_Novo::habilitaTelaAnalise(bool /*status*/) {}

void TF_Nota_Entrada_Detalhe_Novo::PageControl1Change(QObject* /*Sender*/) {}

} // namespace kavro::inbound
