#pragma once
// TF_Single_Form: the single screen of the first generation (SingleFormOf with GeracaoSimples2):
// the Sair texts in Spanish, Enter rule variant A.
#include "framework/forms/C_Global_Form.h"

namespace kavro::framework {

struct GeracaoSimples2 {
    using Plain = TF_Global_Form;
    static constexpr const char* objectName = "F_Single_Form";
    static constexpr const char* dicaSair = "Cerra la pantalla";
    static constexpr const char* legendaSair1 = "&Salir";
    static constexpr EnterVariant enter = EnterVariant::A;
};

class TF_Single_Form : public SingleFormOf<GeracaoSimples2> {
    Q_OBJECT

public:
    explicit TF_Single_Form(QWidget* parent = nullptr) : SingleFormOf(parent) {}
};

} // namespace kavro::framework
