#pragma once
// KAVRO_NFE: the stand-alone description routines of the fiscal-document schema. Pure look-ups of
// fixed codes: they touch no rows.
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

namespace kavro::dbpackages::KAVRO_NFE {

// DESCRICAO_SITUACAO(situacao, tipo): the caption of a state letter. tipo "NE" (inbound invoice):
// "A" ABERTA, "D" DIVERGÊNCIAS, "V" ADVERTÊNCIAS, "O" AG. ANÁLISE, "L" ANALISADO, "C" CANCELADA,
// "R" DENEGADA, and "FECHADA" for "F" and any other letter. Otherwise ("NF", or no type) the
// state of a fiscal document: "A" Autorizada, "C" Cancelada, "P" Processamento, "G" Denegada,
// "E" Encerrada, "X" Consumo Indevido, "D" Digitação, "I" Inutilizada; Null for any other letter.
// Null for a Null letter.
QVariant DESCRICAO_SITUACAO(const QVariant& situacao, const QString& tipo = QString());

// DESCRICAO_FORMA_EMISSAO(forma): the name of a published emission-mode code: 1 Normal, 2 FS-IA,
// 3 SCAN, 4 EPEC, 5 FS-DA, 6 SVC-AN, 7 SVC-RS, 9 Off-line; Null for any other code or Null.
QVariant DESCRICAO_FORMA_EMISSAO(const QVariant& forma);

// DESCRICAO_SITUACAO_TELAS(situacao in out, cor_label out): the caption and the colour name of a
// situation box of the screens, by the letter the screen passes: "D" Abertas, "V" Advertências,
// "I" Divergentes, "C" Canceladas, "R" Denegadas, "F" Fechadas, "O" Ag. Análise, "L" Analisado.
// Another letter keeps its text, in the window's text colour.
struct SituacaoTela {
    QString situacao;
    QString corLabel;   // a colour name of the screens ("clRed", "clWindowText", ...)
};
SituacaoTela DESCRICAO_SITUACAO_TELAS(const QString& situacao);

} // namespace kavro::dbpackages::KAVRO_NFE
