#pragma once
// The fiscal checks of one inbound-invoice item: its ICMS, IPI and PIS/COFINS tax situations, its
// CFOP, the PIS/COFINS credit base and type allowed for the CFOP, and whether a PIS/COFINS situation may
// be used for a supplier who is a natural person. Each answers True to let the caller go on; False
// means the check failed and its message was shown (through the dialog service). They also set the
// item editor's tax edits to match the situation: read and write their fields, lock, open, release or
// hold them, enable the "libera" boxes; those writes go into the item row being edited.
//
// The edits and boxes are reached through IEdicaoFiscal and ICaixaLibera, in the order the checks
// take them: the item editor answers with its controls (inbound/editoritem/ValidacoesFiscaisTela.h, which
// also takes the controls themselves), a rule without the form with none.
//
// `valida` True is the save of an item (value checks on, no boxes); False the editing of a field.
// An edit or a box may be absent (nullptr).
#include "framework/widgets/AcoesTela.h"

#include <QString>

namespace kavro::db {
class Field;
}

namespace kavro::inbound {

// Control states the checks set (framework/AcoesTela.h).
using framework::EstadoCampo;

// A tax edit as the checks see it: the field it shows (nullptr: none) and the state it is given.
class IEdicaoFiscal {
public:
    virtual ~IEdicaoFiscal() = default;
    virtual db::Field* campo() = 0;
    virtual void aplicaEstado(EstadoCampo estado) = 0;
};

// A "libera" box beside a value edit: whether it is checked; enabled or not (a box disabled is
// unchecked too).
class ICaixaLibera {
public:
    virtual ~ICaixaLibera() = default;
    virtual bool marcada() = 0;
    virtual void habilita(bool habilita) = 0;
};

// With a box: the edit released when the box is checked, held when not. Always True.
bool LiberaEdicaoCampo(IEdicaoFiscal* campo, ICaixaLibera* libera);
// With a box: the box enabled only when base and rate are positive (else disabled and unchecked);
// the value edit released when the box is checked and both are positive, else held. Always True.
bool LiberaEdicaoCampoCondicional(IEdicaoFiscal* base, IEdicaoFiscal* aliquota, IEdicaoFiscal* valor, ICaixaLibera* libera);

bool ValidaSituacaoTributariaICMS(const QString& situacao, bool valida, IEdicaoFiscal* aliquota, double transferenciaIcms,
                                  IEdicaoFiscal* valor, ICaixaLibera* libera, const QString& categoriaEntrada,
                                  double regimeEspecial);
bool ValidaSituacaoTributariaIPI(const QString& situacao, bool valida, IEdicaoFiscal* aliquota, IEdicaoFiscal* valor,
                                 ICaixaLibera* libera);
bool ValidaSituacaoTributariaPisCofins(const QString& situacao, bool valida, IEdicaoFiscal* aliquotaPis, IEdicaoFiscal* valorPis,
                                       IEdicaoFiscal* aliquotaCofins, IEdicaoFiscal* valorCofins, ICaixaLibera* liberaPis,
                                       ICaixaLibera* liberaCofins);
bool ValidaCFOPEntrada(double cfop);
// The description field receives the type's (base's) description, or empty when refused.
bool ValidaTipoCreditoCFOP(db::Field* descricao, double cfop, double tipoCredito);
bool ValidaBaseCreditoCFOP(db::Field* descricao, double cfop, double baseCredito);
bool ValidaPisCofinsPessoaFisica(const QString& situacao, double codigoFornecedor);

} // namespace kavro::inbound
