#pragma once
// The viewer of an item's entry tax rules ("Regras de Impostos de Entrada") as the import forms use
// it: made through framework::FormFactory by the form that shows it, which owns it. The composition
// root installs it with the entry tax rules of the items; tests install fakes. Stands alone.
namespace kavro::inbound {

class INota_Entrada_Detalhe_Item_RegrasImposto {
public:
    static constexpr const char* nomeFormulario = "TF_Nota_Entrada_Detalhe_Item_RegrasImposto";
    virtual ~INota_Entrada_Detalhe_Item_RegrasImposto() = default;
    // Keeps the three rule keys, shows the three rules modally and closes when the user leaves.
    virtual void ChamaTela(double ID_ParametroICMS, double ID_ParametroIPI, double ID_ParametroPISCOFINS) = 0;
};

} // namespace kavro::inbound
