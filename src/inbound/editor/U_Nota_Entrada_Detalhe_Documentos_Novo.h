#pragma once
// The older form of the related documents, kept in the editor's set of dialogs: made and released with
// the editor, opened by nothing, so it carries no behaviour of its own.
#include "framework/forms/C_Form5.h"

namespace kavro::inbound {

class TF_Nota_Entrada_Detalhe_Documentos_Novo : public framework::TF_Single_Form5 {
public:
    explicit TF_Nota_Entrada_Detalhe_Documentos_Novo(QWidget* parent = nullptr) : TF_Single_Form5(parent)
    {
        setObjectName(QStringLiteral("TF_Nota_Entrada_Detalhe_Documentos_Novo"));
        setWindowTitle(QStringLiteral("Detalhes Documentos Relacionados"));
    }
};

} // namespace kavro::inbound
