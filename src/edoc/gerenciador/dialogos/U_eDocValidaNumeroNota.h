#pragma once
// TF_eDocValidaNumeroNota ("Formulário de Confirmação"): before a manager prints the selected
// documents in their category's layout, the user types the number of the first one; OK closes the
// dialog only when the typed number is the expected one (compared as numbers, so leading zeros do
// not matter).
#include "framework/filter/C_Filter5.h"

#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace kavro::edoc {

// The refusal of a typed number against the expected one: empty when they are equal. The text is
// read with the session's number format; a text that is no number raises the conversion error.
QString recusaNumeroNota(const QString& digitado, double esperado);

class TF_eDocValidaNumeroNota : public framework::TFilter5 {
    Q_OBJECT

public:
    explicit TF_eDocValidaNumeroNota(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;   // "Informe o Número da Nota"
    QLabel* Label1 = nullptr;         // "Número"
    QLineEdit* Edit1 = nullptr;
    // The expected number, set by the caller before showing.
    double v_numero_nota = 0;

    void SpeedButton2Click(QObject* Sender) override;
};

} // namespace kavro::edoc
