#pragma once
// TF_Single_Form5: the single screen of the second generation (SingleFormOf with GeracaoSimples5):
// Enter moves to the next field except in memos and grids (Enter rule, variant C).
#include "framework/forms/C_Global_Form5.h"

namespace kavro::framework {

struct GeracaoSimples5 {
    using Plain = TF_Global_Form5;
    static constexpr const char* objectName = "F_Single_Form5";
    static constexpr const char* dicaSair = "Fechar a tela";
    static constexpr const char* legendaSair1 = "&Sair";
    static constexpr EnterVariant enter = EnterVariant::C;
};

class TF_Single_Form5 : public SingleFormOf<GeracaoSimples5> {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* parent = nullptr) : SingleFormOf(parent) {}
};

} // namespace kavro::framework
