#pragma once
// The manager's CT-e queries: the CT-e list (IN-list key 15), the trip list (key 14, or of a load list)
// and the selected CT-e (key 1).
#include <QStringList>

namespace kavro::edoc {

// Q_Cte: the closed CT-e of the list with their issuer, category and carrier insurance; SEL is 1 for a
// CT-e in P or D of a category that is not typed by hand.
QStringList sqlGerenciadorCTe();
// Q_Viagem: the closed CT-e of the listed trips issued by the trip's issuer, through the CT-e's trip order
// or, for a CT-e no trip order carries, through the trip order that names it.
QStringList sqlGerenciadorViagem();
// Q_ViagemCteNfe: the same columns for the CT-e of the trip orders whose outbound invoices are on the
// load list (:sequencial_romaneio).
QStringList sqlViagemCteNfe();
// Q_CTeSelecionado: the selected CT-e with their parties, the party that receives e-mail, the outbound
// invoice, the freight letter and the category's flags.
QStringList sqlCTeSelecionado();

} // namespace kavro::edoc
