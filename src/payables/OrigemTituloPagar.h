#pragma once
// The origin of a payable title (radio group RG_Origem over ORIGEM): its items by configuration,
// the rules of its change and click, the company rule the detail form applies several times, and
// the removal of the title's invoice links when the user moves it to an origin without invoices.
// The removal waits with the title: it is carried out inside the title's save, after its row is
// written, so that a cancelled edit or a failed save keeps the links.
#include "payables/TelaTituloDetalhe.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kavro::db {
class Query;
}

namespace kavro::payables {

// The items and stored values: M T A D P, then C "Acadêmico" when academic, O "Conversão" and
// L "Folha Pagamento".
struct ItensOrigem {
    QStringList itens;
    QStringList valores;
};
ItensOrigem itensOrigem(bool academico);

// The company field's rule: with utiliza_replicacao_dados 1 the field and its button are disabled
// and the field read-only; otherwise all three are open.
void regraEmpresa(ITelaTituloDetalhe& tela);

// RG_OrigemChange on the group's value: the invoice tab and its label for M, T and A; the contract
// fields for T (or P in contract-registration mode) while the title has no exchange contract; the
// academic document fields for C.
void origemChange(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& valor, bool cadastroContrato);
// RG_OrigemExit: a contract title without an exchange contract moves to the contract field.
void origemExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& valor);

class OrigemTituloPagar {
public:
    // RG_OrigemEnter.
    void enter(int indice) { oldOrigem = indice; }
    // RG_OrigemClick on the item index: the invoice tab and the company field by index, the company
    // rule while editing, the colours, aplicaLocalCobranca; an index above 2 while the title lists
    // invoices asks first. Answers the index the group must show again after a No, none otherwise.
    std::optional<int> click(db::Query& titulo, ITelaTituloDetalhe& tela, int indice, int notasListadas);

    // The title whose invoice links are to be removed, while one is.
    std::optional<double> remocaoPendente() const { return pendente_; }
    // The save hook: removes the links of the pending title (SEQUENCIAL_NOTA_ENTRADA Null, its
    // KAVRO_MAT.VENCIMENTOS_NOTA rows deleted) in the save's unit of work. The removal stays pending
    // until concluiGravacao, so that a save that fails keeps it for the next one.
    void aoGravar(bool exclusao);
    // After the save committed; a cancel drops the removal.
    void concluiGravacao() { pendente_.reset(); }
    void descarta() { pendente_.reset(); }

    int oldOrigem = 0;

private:
    std::optional<double> pendente_;
};

} // namespace kavro::payables
