#pragma once
// The fiscal checks of one inbound-invoice item: its ICMS, IPI and PIS/COFINS tax situations, its
// CFOP, the PIS/COFINS credit base and type allowed for the CFOP, and whether a PIS/COFINS situation may
// be used for a supplier who is a natural person. Each answers True to let the caller go on; False
// means the check failed and its message was shown (through the dialog service). They also set the
// item editor's tax edits to match the situation: read and write their fields, lock, open, release or
// hold them, enable the "libera" boxes; those writes go into the item row being edited.
//
// `valida` True is the save of an item (value checks on, no boxes); False the editing of a field.
// A check box may be absent (nullptr); edits are the item editor's data-aware edits.
#include "framework/AcoesTela.h"

#include <QString>

class QCheckBox;
class QWidget;

namespace kavro::framework {
class TDBEdit;
class TDBText;
} // namespace kavro::framework

namespace kavro::inbound {

using framework::TDBEdit;
using framework::TDBText;

// Control states the checks set (framework/AcoesTela.h).
using framework::EstadoCampo;
using framework::aplicaEstadoCampo;

// With a box: the edit released when the box is checked, held when not. Always True.
bool LiberaEdicaoCampo(TDBEdit* campo, QCheckBox* libera);
// With a box: the box enabled only when base and rate are positive (else disabled and unchecked);
// the value edit released when the box is checked and both are positive, else held. Always True.
bool LiberaEdicaoCampoCondicional(TDBEdit* base, TDBEdit* aliquota, TDBEdit* valor, QCheckBox* libera);

bool ValidaSituacaoTributariaICMS(const QString& situacao, bool valida, TDBEdit* aliquota, double transferenciaIcms,
                                  TDBEdit* valor, QCheckBox* libera, const QString& categoriaEntrada,
                                  double regimeEspecial);
bool ValidaSituacaoTributariaIPI(const QString& situacao, bool valida, TDBEdit* aliquota, TDBEdit* valor, QCheckBox* libera);
bool ValidaSituacaoTributariaPisCofins(const QString& situacao, bool valida, TDBEdit* aliquotaPis, TDBEdit* valorPis,
                                       TDBEdit* aliquotaCofins, TDBEdit* valorCofins, QCheckBox* liberaPis,
                                       QCheckBox* liberaCofins);
bool ValidaCFOPEntrada(double cfop);
// The description control's field receives the type's (base's) description, or empty when refused.
bool ValidaTipoCreditoCFOP(TDBText* descricao, double cfop, double tipoCredito);
bool ValidaBaseCreditoCFOP(TDBText* descricao, double cfop, double baseCredito);
bool ValidaPisCofinsPessoaFisica(const QString& situacao, double codigoFornecedor);

} // namespace kavro::inbound
