#pragma once
// "Informe uma Justificativa...": the justification of a divergence write-off, at most 250
// characters; an empty text is refused, blanks are a justification.
#include "framework/filter/C_Filter.h"
#include "inbound/editor/ISubDialogosNota.h"

#include <memory>

class QPlainTextEdit;

namespace kavro::inbound {

class TF_Consulta_Divergencia_Baixar : public framework::TFilter, public IConsulta_Divergencia_Baixar {
public:
    explicit TF_Consulta_Divergencia_Baixar(QWidget* parent = nullptr);

    static constexpr int kLimite = 250;
    QPlainTextEdit* Memo1 = nullptr;

    void B_OKClick(QObject* Sender) override;
    void B_CancelaClick(QObject* Sender) override;

    QDialog& form() override { return *this; }
    int ShowModal() override;
    QString justificativa() override;
};

std::unique_ptr<IConsulta_Divergencia_Baixar> criaConsulta_Divergencia_Baixar(QWidget* parent);

} // namespace kavro::inbound
