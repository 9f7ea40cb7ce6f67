#pragma once
// The supplier's bank of a modality row, as the Santander release forms and the paying-bank exit
// take it back: the stored row's, else the supplier's, else the bank of the supplier entity's first
// active account.
#include <QString>
#include <QVariant>

#include <optional>

namespace kavro::payables {

// The statement; :titulo (SEQUENCIAL_TITULO_PAGAR) and :titulo_modalidade (ID_TITULO_PAGAR_MODALIDADE)
// are bound as text. The paying bank's exit sends it without the screen's tag.
QString sqlBancoFornecedorModalidade(bool comEtiqueta = true);
// nullopt when the title or its supplier is not found; a Null value when none of the three has a bank.
std::optional<QVariant> bancoFornecedorModalidade(const QVariant& titulo, const QVariant& tituloModalidade, bool comEtiqueta = true);
// NOME of KAVRO_FIN.BANCO for the bank; Null when there is none.
QVariant nomeBancoModalidade(const QVariant& codigoBanco);

} // namespace kavro::payables
