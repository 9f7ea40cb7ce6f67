#pragma once
// Where the print form puts the input controls of a model's parameters, worked out without widgets.
//
// A running top position starts at 0 and grows by 25 per parameter; each parameter has a label
// "lbl" + NOME (its LABEL, right-aligned, 100 wide, at 2) and, by its type, a control named NOME at 104,
// TAMANHO wide, tagged with ORDEM: an edit (text or number, holding VALOR_DEFAULT), a date edit
// (today), or a memo 50 high for a list (which takes a further 25 of top position). Any other type
// gets its label alone. A parameter with a search (PESQUISA_DESCRICAO 1) of the text, number or list
// types gets the button "psq" + NOME beside its control and, except for a list, the label
// "lblPsq" + NOME for the description of the value; a date has no search.
//
// The group box grows by 25 per parameter (28 more for a list); the form grows with it while it stays
// at most the screen's height minus 70, after which further parameters still go into the group box.
#include "printing/ModeloDocumento.h"

#include <QRect>
#include <QString>
#include <vector>

namespace kavro::printing {

inline constexpr int kAlturaGrupoInicial = 25;
inline constexpr int kAlturaFormInicial = 145;

enum class TipoControle { Rotulo, Edit, Data, Memo, BotaoPesquisa, RotuloDescricao };

struct ControleParametro {
    TipoControle tipo = TipoControle::Rotulo;
    QString nome;
    QRect geometria;          // in the group box
    QString texto;            // a label's caption, an edit's initial text
    int tag = 0;              // ORDEM
};

struct DisposicaoParametros {
    std::vector<ControleParametro> controles;
    int alturaGrupo = kAlturaGrupoInicial;
    int alturaForm = kAlturaFormInicial;
};

DisposicaoParametros dispoeParametros(const std::vector<ParametroModelo>& parametros, int alturaTela,
                                      int alturaFormInicial = kAlturaFormInicial);

} // namespace kavro::printing
