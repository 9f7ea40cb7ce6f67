#pragma once
// "Imprime na OBS. dos Livros" at the ICMS situation's exit: whether the box is enabled and what the
// change of situation does to it. The box is enabled exactly when the situation's rate edit is locked
// (vHabilitaCheck False); an invoice in situation "F" disables it and changes nothing. A change that
// makes the situation's taxation type "1" (taxed) checks the box when it is enabled and unchecks it
// otherwise; a change away from "1", or from no earlier situation, runs the box's click handler. A
// single-phase situation leaves the box as it is.
#include <QString>
#include <functional>

namespace kavro::inbound {

enum class AcaoObservacaoLivros { Nenhuma, Marca, Desmarca, Clique };

struct DecisaoObservacaoLivros {
    bool habilitada = false;
    AcaoObservacaoLivros acao = AcaoObservacaoLivros::Nenhuma;
};

struct SituacaoObservacaoLivros {
    QString situacaoNota;            // first letter of the invoice's SITUACAO
    bool vHabilitaCheck = false;
    bool mudou = false;              // the ICMS situation changed since the edit was entered
    QString sitTribOld;              // the situation when the edit was entered
    QString sitTribNew;
    bool tributacaoMonofasica = false;
};

// The taxation type (codigo_tipo_tributacao) of a situation as text; empty when there is none.
using TipoTributacaoSituacao = std::function<QString(const QString& codigo_situacao_tributaria)>;

// Looks the two types up only when the decision needs them.
DecisaoObservacaoLivros decideObservacaoLivros(const SituacaoObservacaoLivros& s, const TipoTributacaoSituacao& tipoTributacao);

} // namespace kavro::inbound
