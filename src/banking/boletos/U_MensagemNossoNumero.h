#pragma once
// TF_MensagemNossoNumero ("Limite da Faixa de Nosso Número atingido ..."): the warning that an
// account's slip numbers have run out or are about to, with the current number, the limit and the
// bank to ask for a new range. Its exit button reads "&Ok".
#include "framework/forms/C_Form5.h"

#include <QVariant>

class QLabel;

namespace kavro::banking::boletos {

class TF_MensagemNossoNumero : public framework::TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_MensagemNossoNumero(QWidget* parent = nullptr);

    QLabel* lblMensagem = nullptr;   // centred, word-wrapped: the message
    QLabel* lblObservacao = nullptr; // the fixed three lines on how to switch the warning off
    QVariant SeqNumeroConta;         // the account, set when the form is shown
};

// Creates the form, puts the message and the account into it, shows it modally and releases it,
// also when an error passes.
void exibirMensagemNossoNumero(const QString& mensagem, const QVariant& conta);

} // namespace kavro::banking::boletos
