/*
 * Decides what happens to the box from the values passed in and returns the answer without
 * touching a control; each early return keeps the default action of none.
 */
#include "inbound/tributos/ObservacaoLivrosItem.h"

namespace kavro::inbound {

DecisaoObservacaoLivros decideObservacaoLivros(const SituacaoObservacaoLivros& s, const TipoTributacaoSituacao& tipoTributacao)
{
    DecisaoObservacaoLivros d;
    if (s.situacaoNota == QLatin1String("F"))
        return d;
    d.habilitada = !s.vHabilitaCheck;
    if (!s.mudou)
        return d;
    // With no earlier situation there is no type to compare, so the click is chosen before any
    // lookup.
    if (s.sitTribOld.trimmed().isEmpty()) {
        d.acao = AcaoObservacaoLivros::Clique;
        return d;
    }
    const QString antigo = tipoTributacao ? tipoTributacao(s.sitTribOld).trimmed() : QString();
    const QString novo = tipoTributacao ? tipoTributacao(s.sitTribNew).trimmed() : QString();
    if (s.tributacaoMonofasica)
        return d;
    const QLatin1String tributada("1");
    // From "2" to "1" marks an enabled box; from "1" to "2" clicks it.
    if (antigo != tributada && novo == tributada)
        d.acao = s.vHabilitaCheck ? AcaoObservacaoLivros::Desmarca : AcaoObservacaoLivros::Marca;
    else if (antigo == tributada && novo != tributada)
        d.acao = AcaoObservacaoLivros::Clique;
    return d;
}

} // namespace kavro::inbound
