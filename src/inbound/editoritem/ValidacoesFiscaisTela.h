#pragma once
// The fiscal checks of an item (inbound/tributos/ValidacoesFiscaisItem.h) on the item editor's own
// controls: its data-aware tax edits and "libera" boxes, each answering the checks as it is
// (a control may be absent: nullptr).
#include "inbound/tributos/ValidacoesFiscaisItem.h"

#include <QString>

class QCheckBox;

namespace kavro::framework {
class TDBEdit;
class TDBText;
} // namespace kavro::framework

namespace kavro::inbound {

using framework::TDBEdit;
using framework::TDBText;
using framework::aplicaEstadoCampo;

// A data-aware edit as the checks see it: its field and aplicaEstadoCampo.
class EdicaoFiscalTela : public IEdicaoFiscal {
public:
    explicit EdicaoFiscalTela(TDBEdit* edit = nullptr) : edit_(edit) {}
    db::Field* campo() override;
    void aplicaEstado(EstadoCampo estado) override;
    TDBEdit* edit() const { return edit_; }

private:
    TDBEdit* edit_;
};

// A check box as the checks see it.
class CaixaLiberaTela : public ICaixaLibera {
public:
    explicit CaixaLiberaTela(QCheckBox* caixa) : caixa_(caixa) {}
    bool marcada() override;
    void habilita(bool habilita) override;

private:
    QCheckBox* caixa_;
};

bool LiberaEdicaoCampo(TDBEdit* campo, QCheckBox* libera);
bool LiberaEdicaoCampoCondicional(TDBEdit* base, TDBEdit* aliquota, TDBEdit* valor, QCheckBox* libera);
bool ValidaSituacaoTributariaICMS(const QString& situacao, bool valida, TDBEdit* aliquota, double transferenciaIcms,
                                  TDBEdit* valor, QCheckBox* libera, const QString& categoriaEntrada,
                                  double regimeEspecial);
bool ValidaSituacaoTributariaIPI(const QString& situacao, bool valida, TDBEdit* aliquota, TDBEdit* valor, QCheckBox* libera);
bool ValidaSituacaoTributariaPisCofins(const QString& situacao, bool valida, TDBEdit* aliquotaPis, TDBEdit* valorPis,
                                       TDBEdit* aliquotaCofins, TDBEdit* valorCofins, QCheckBox* liberaPis,
                                       QCheckBox* liberaCofins);
// The description control's field receives the type's (base's) description, or empty when refused.
bool ValidaTipoCreditoCFOP(TDBText* descricao, double cfop, double tipoCredito);
bool ValidaBaseCreditoCFOP(TDBText* descricao, double cfop, double baseCredito);

} // namespace kavro::inbound
