#pragma once
// The ICMS-ST of an inbound item: the two groups of the tab "ICMS ST" by the substitution flag of the
// item's situation and the format of the retained ST, and the fields they clear.
#include "inbound/tributos/ValidacoesFiscaisItem.h"
#include "platform/db/Database.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"

#include <QString>
#include <utility>
#include <vector>

namespace kavro::inbound {

// With credit (flag 1) the credit group opens and the retained format, base, rate and reduction are
// cleared (the retained value stays); without, the credit base, rate and reduction are cleared (the
// value stays) and the retained group opens, its base, rate and reduction only for format 1 or 2,
// which also zero VALOR_ICMS_ST when no value was retained. The rates of the credit group follow only
// without the automatic tax rules.
std::vector<std::pair<QString, EstadoCampo>> configuraSubstituicao(db::Query& item, int substituicao, bool impostoEntradaAutomatico);

// Format 1 or 2: the retained value stands for the ST value.
void copiaValorIcmsStRetido(db::Query& item);

// The format list: a blank row, then KAVRO_FIS.VW_FORMATO_ICMS_ST_RETIDO (CODIGO, DESCRICAO).
void carregaFormatosIcmsStRetido(const db::Database& db, db::MemDataset& lista);

} // namespace kavro::inbound
