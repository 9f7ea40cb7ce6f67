#pragma once
// What the EPEC contingency list (TF_eDocContingenciaEPEC) asks of the fiscal-document manager that
// opened it. Both managers implement it: the list asks its own opener, never a manager it did not
// get, and hands it only the notes the user selected.
#include "platform/ui/Progress.h"

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

class IGerenciadorEPEC {
public:
    virtual ~IGerenciadorEPEC() = default;

    // The company whose notes the list shows (the company of the manager's fiscal parameters).
    virtual double empresaGerenciador() const = 0;
    // Closes and reopens the manager's selected-notes dataset (the notes under IN-list key 1).
    virtual void reabrirNFeSelecionada() = 0;
    // Resolves the notes of Q_Notas from its current row to its end, writing to the manager's own
    // progress log. Q_Notas has at least id_nota_fiscal, chave_acesso, situacao and numero_recibo.
    virtual void resolverNFeFacade(db::Query& Q_Notas) = 0;
    // Hands the manager's progress log to the sink: its whole text as one line, in the colour of its
    // last line.
    virtual void copiarLog(const ui::Progress& destino) const = 0;
};

} // namespace kavro::edoc
