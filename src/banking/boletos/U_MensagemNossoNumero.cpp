/*
 * Builds the modal notice out of two labels placed in the client area of the inherited form. The
 * constructor settles everything that stays the same; exibirMensagemNossoNumero supplies the
 * message and the account before each showing.
 */
#include "banking/boletos/U_MensagemNossoNumero.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::banking::boletos {

TF_MensagemNossoNumero::TF_MensagemNossoNumero(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_MensagemNossoNumero"));
    setWindowTitle(QStringLiteral("Limite da Faixa de Nosso Número atingido ..."));
    resize(480, 260);
    // The button belongs to the base form, so its caption can only change once the base
    // constructor has run.
    B_Sair->setText(QStringLiteral("&Ok"));

    auto* layout = new QVBoxLayout(clientArea());
    lblMensagem = new QLabel(clientArea());
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setWordWrap(true);
    QFont negrito = lblMensagem->font();
    negrito.setBold(true);
    lblMensagem->setFont(negrito);
    // Stretch 1 against the note's default 0 gives the spare height to the message, so a long
    // wrapped text has room to grow.
    layout->addWidget(lblMensagem, 1);

    lblObservacao = new QLabel(clientArea());
    lblObservacao->setObjectName(QStringLiteral("lblObservacao"));
    lblObservacao->setText(QStringLiteral("Observação: Caso não deseje visualizar esta mensagem até que se atualize \n"
                                          "a Faixa de números válidos, acesse o cadastro de Contas Correntes \n"
                                          "e desmarque a opção de \"Exibir aviso de término da faixa\"."));
    layout->addWidget(lblObservacao);
}

void exibirMensagemNossoNumero(const QString& mensagem, const QVariant& conta)
{
    // The FormPtr owns the form for this scope, so each call shows a fresh one.
    framework::FormPtr<TF_MensagemNossoNumero> form(framework::makeForm<TF_MensagemNossoNumero>());
    form->lblMensagem->setText(mensagem);
    form->SeqNumeroConta = conta;
    form->ShowModal();
}

} // namespace kavro::banking::boletos
