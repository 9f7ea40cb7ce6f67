/*
 * Lets the fiscal checks, which know only the IEdicaoFiscal and ICaixaLibera interfaces, run on
 * the editor's Qt controls. Each overload wraps its controls in adapters and returns the answer of
 * the function of the same name that takes interface pointers or a field. An absent control is
 * passed on as a null pointer. The adapters live in local optionals of the overload, so the
 * pointers are valid only until it returns.
 */
#include "inbound/editoritem/ValidacoesFiscaisTela.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"

#include <QCheckBox>

#include <optional>

namespace kavro::inbound {
namespace {

// The edit's and the box's answers, or none for an absent control.
IEdicaoFiscal* edicaoTela(std::optional<EdicaoFiscalTela>& e, TDBEdit* edit)
{
    if (!edit)
        return nullptr;
    // The adapter is built inside the caller's optional, so the returned pointer outlives this
    // helper; one to a local adapter would dangle.
    e.emplace(edit);
    return &*e;
}

ICaixaLibera* caixaTela(std::optional<CaixaLiberaTela>& c, QCheckBox* caixa)
{
    if (!caixa)
        return nullptr;
    c.emplace(caixa);
    return &*c;
}

db::Field* campoTexto(TDBText* descricao) { return descricao ? descricao->field() : nullptr; }

} // namespace

db::Field* EdicaoFiscalTela::campo() { return edit_ ? edit_->field() : nullptr; }

void EdicaoFiscalTela::aplicaEstado(EstadoCampo estado) { aplicaEstadoCampo(edit_, estado); }

// There is no null test here, unlike in campo: this adapter must be built on an existing box,
// which caixaTela ensures.
bool CaixaLiberaTela::marcada() { return caixa_->isChecked(); }

// Disabling also clears the tick, and enabling does not bring it back, so a box that was disabled
// in between returns unticked.
void CaixaLiberaTela::habilita(bool habilita)
{
    caixa_->setEnabled(habilita);
    if (!habilita)
        caixa_->setChecked(false);
}

// The adapter pointers select the interface overload; passing the controls themselves would make
// this function call itself.
bool LiberaEdicaoCampo(TDBEdit* campo, QCheckBox* libera)
{
    std::optional<EdicaoFiscalTela> e;
    std::optional<CaixaLiberaTela> c;
    return LiberaEdicaoCampo(edicaoTela(e, campo), caixaTela(c, libera));
}

// Each control needs an optional of its own, since a second emplace on the same one would destroy
// the adapter already handed out.
bool LiberaEdicaoCampoCondicional(TDBEdit* base, TDBEdit* aliquota, TDBEdit* valor, QCheckBox* libera)
{
    std::optional<EdicaoFiscalTela> b, a, v;
    std::optional<CaixaLiberaTela> c;
    return LiberaEdicaoCampoCondicional(edicaoTela(b, base), edicaoTela(a, aliquota), edicaoTela(v, valor), caixaTela(c, libera));
}

bool ValidaSituacaoTributariaICMS(const QString& situacao, bool valida, TDBEdit* aliquota, double transferenciaIcms,
                                  TDBEdit* valor, QCheckBox* libera, const QString& categoriaEntrada, double regimeEspecial)
{
    std::optional<EdicaoFiscalTela> a, v;
    std::optional<CaixaLiberaTela> c;
    return ValidaSituacaoTributariaICMS(situacao, valida, edicaoTela(a, aliquota), transferenciaIcms, edicaoTela(v, valor),
                                        caixaTela(c, libera), categoriaEntrada, regimeEspecial);
}

bool ValidaSituacaoTributariaIPI(const QString& situacao, bool valida, TDBEdit* aliquota, TDBEdit* valor, QCheckBox* libera)
{
    std::optional<EdicaoFiscalTela> a, v;
    std::optional<CaixaLiberaTela> c;
    return ValidaSituacaoTributariaIPI(situacao, valida, edicaoTela(a, aliquota), edicaoTela(v, valor), caixaTela(c, libera));
}

bool ValidaSituacaoTributariaPisCofins(const QString& situacao, bool valida, TDBEdit* aliquotaPis, TDBEdit* valorPis,
                                       TDBEdit* aliquotaCofins, TDBEdit* valorCofins, QCheckBox* liberaPis,
                                       QCheckBox* liberaCofins)
{
    std::optional<EdicaoFiscalTela> ap, vp, ac, vc;
    std::optional<CaixaLiberaTela> cp, cc;
    return ValidaSituacaoTributariaPisCofins(situacao, valida, edicaoTela(ap, aliquotaPis), edicaoTela(vp, valorPis),
                                             edicaoTela(ac, aliquotaCofins), edicaoTela(vc, valorCofins),
                                             caixaTela(cp, liberaPis), caixaTela(cc, liberaCofins));
}

// Only the description needs converting, to the field behind the control; the two codes pass
// through unchanged.
bool ValidaTipoCreditoCFOP(TDBText* descricao, double cfop, double tipoCredito)
{
    return ValidaTipoCreditoCFOP(campoTexto(descricao), cfop, tipoCredito);
}

bool ValidaBaseCreditoCFOP(TDBText* descricao, double cfop, double baseCredito)
{
    return ValidaBaseCreditoCFOP(campoTexto(descricao), cfop, baseCredito);
}

} // namespace kavro::inbound
