#pragma once
// The registration (averbação) of the CT-e's cargo insurance after a send, a resolve, a cancellation or
// the "Averbar Seguro" buttons: each CT-e of a selection registered (or, when cancelled, its
// registration cancelled) with the insurer through enviarAverbacaoCTe, the result kept on the CT-e's
// insurance rows and copied to its trip order's insurance and to the MDF-e insurance that carries it;
// then the cancelled CT-e whose registration is pending and whose insurer resends within its days.
#include "integrations/U_AverbacaoSeguro.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <QString>
#include <QVariantList>
#include <functional>

namespace kavro::db {
class Query;
}

namespace kavro::edoc {

struct ContextoAverbacaoCTe {
    ui::Progress log;
    // Marks the selection's rows again in the current list.
    std::function<void(db::Query&)> reselecionar;
    // Reopens the CT-e selection over IN-list key 1 (Q_CTeSelecionado) and answers it.
    std::function<db::Query*()> reabrirSelecao;
    // The insurer's registration call.
    std::function<TXMLAverbacao(bool cancelamento, double id_cte)> enviar = enviarAverbacaoCTe;
};

// Records a result on the CT-e's insurance rows: A (registration) or C (cancellation) for trAverbado and
// trTeste, P otherwise. A registration also numbers the trip order's insurance of the same insurers and
// adds the number once to an MDF-e insurance carrying the CT-e; a cancellation removes that number from
// it. The date is the reply's ("dd/MM/yyyy" + " " + time), or the server's when it has none. One unit.
void gravarRetornoAverbacao(const TXMLAverbacao& resultado, bool cancelamento, double id_cte);

// Q_CtePendenteAverbacaoSeguro: cancelled CT-e whose first carrier insurance row with a reply is pending
// at an insurer that resends, issued at most its NUMERO_DIA_ENVIO whole days before or after today.
QVariantList ctePendentesAverbacao();

class AverbacaoCTe {
public:
    explicit AverbacaoCTe(ContextoAverbacaoCTe contexto);

    // The run: the selection, then the pending CT-e (the selection reopened over them), then the
    // selection marked again; a failure is logged in red after the reselection.
    void averbarSeguroCTe(db::Query& selecao);
    // Each row of the query from the first, by the insurer's answer; a database error stops the walk.
    void averbarCTes(db::Query& selecao);
    // The pending CT-e under IN-list key 1 and the selection reopened over them.
    db::Query* selecionarCTeAverbacaoPendente();

private:
    void log(const QString& texto, const QColor& cor) const;
    ContextoAverbacaoCTe c_;
};

} // namespace kavro::edoc
