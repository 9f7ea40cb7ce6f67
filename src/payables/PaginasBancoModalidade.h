#pragma once
// The controls of the modality form's bank pages, as data: each with its objectName, the page or
// panel that holds it, its kind, the row column it is bound to, its caption and, for a radio group,
// its code list. The form builds its pages from this list (after the tab sheets and inner pages of
// bancosAbas); the bank pages' model names the same controls. The units of the release-form choosers,
// bank fields and look-ups add their rows here.
#include <QString>

#include <vector>

namespace kavro::payables {

// Lista: a look-up box over one of the form's bank lists (`lista` = the query, `coluna` its key).
// Entrada: a plain edit bound to no column (a bar-code entry, at most 47 characters). Escolha: a plain
// choice group bound to no column, its items in `lista` separated by "|", the first chosen.
enum class TipoControleAba { Painel, Rotulo, Edit, Memo, Radio, Check, Botao, Lista, Entrada, Escolha };

struct ControleAba {
    QString nome;
    QString pai;        // a tab sheet, an inner page or a panel built before
    TipoControleAba tipo;
    QString coluna;     // the bound column ("" none)
    QString legenda;
    QString lista;      // a radio group's code list (ListasCodigoModalidade)
};

const std::vector<ControleAba>& controlesPaginasBanco();
// The release forms' controls (PaginasFormaLancamento.cpp), added once to the table.
void acrescentaControlesFormaLancamento(std::vector<ControleAba>& controles);
// The bank fields' and look-ups' controls (CamposBancoModalidade), those not in the table yet.
void acrescentaControlesCamposBanco(std::vector<ControleAba>& controles);

} // namespace kavro::payables
