#pragma once
// Changing and deleting the invoice's payable titles (the editor's b_modifica_vencimento and
// b_exclui_vencimento), and the rules that enable the three title buttons.
#include "inbound/financeiro/EditorTitulosPagar.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace kavro::inbound {

// The current title through the payable-title forms; a title the user may not see is refused with
// "Usuário não possui direitos para alterar este vencimento !".
void modificaTituloPagar(IEditorTitulosPagar& editor);

// Deletes the current title: all titles at once for an invoice of automatic freight instalments; an
// advance unlinked after the user's yes, a contract instalment unlinked without a question; any other
// title through the payable-title forms, then the withheld taxes brought up to date.
void excluiTituloPagar(IEditorTitulosPagar& editor);

// Whether the invoice's carrier makes its freight titles automatically (Q_VerificaTransportadora).
bool geraTituloFreteAutomatico(double sequencialNota);

struct BotoesTitulos {
    bool adiciona = false, modifica = false, exclui = false;
    bool operator==(const BotoesTitulos&) const = default;
};

// After each scroll of the titles list: a closed invoice ("F") keeps the buttons as they are.
BotoesTitulos botoesAposRolagem(const BotoesTitulos& atual, const QString& situacao, bool temTitulos,
                                int creditoIcmsAtivoPermanente, bool tituloImpostoRetido);

// controlaBotoesTitulosPagar: OBRIGATORIO_TITULO_PAGAR 2 disables all three; a contract expense
// disables adding and deleting once it has titles (modify follows the ICMS-credit lock) and all three
// without titles; otherwise the buttons stay.
BotoesTitulos controlaBotoesTitulosPagar(const BotoesTitulos& atual, int obrigatorioTituloPagar, int contratoDespesa,
                                         bool temTitulos, int creditoIcmsAtivoPermanente);

// The titles gate of the cost distribution: inside the cost system's period (its start not later
// than the entry date) titles may be added only when the whole value is distributed.
BotoesTitulos portaoTitulosCusto(const BotoesTitulos& atual, const QDate& inicioSistemaCusto, const QDate& dataEntrada,
                                 double aDistribuir, const QString& situacao, int obrigatorioTituloPagar,
                                 int creditoIcmsAtivoPermanente);

} // namespace kavro::inbound
