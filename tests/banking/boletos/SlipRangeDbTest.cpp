// The slip-number range check: the used-up and the ending warnings with their exact lines, the
// account named for a bank that numbers by account, no message without a range or on an error,
// and the warning form itself.
#include "MundoBoletoDb.h"

#include "banking/boletos/FaixaNossoNumero.h"
#include "banking/boletos/U_MensagemNossoNumero.h"
#include "platform/db/Database.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

// Fixture that records the range warnings instead of leaving them on screen. A test calls
// registraAvisos() first, sets the numbers and limits by UPDATE, calls verificarFaixaNossoNumero,
// and then looks at both the returned value and the recorded lists.
class SlipRange : public MundoBoletoDb {
protected:
    // The warnings shown: their message and account.
    void registraAvisos()
    {
        // The handler is found by the full class name as text, so renaming the form or its
        // namespace needs a change here as well. It returns 1 as the dialog's result.
        dialogos->onDialog(QStringLiteral("kavro::banking::boletos::TF_MensagemNossoNumero"), [this](QDialog& d) {
            auto& f = dynamic_cast<TF_MensagemNossoNumero&>(d);
            mensagens << f.lblMensagem->text();
            contas << f.SeqNumeroConta;
            return 1;
        });
    }
    // Filled together with contas, one entry in each for a warning, so the same index means the
    // same warning.
    QStringList mensagens;
    QVariantList contas;
};

// Builds the expected text, its lines parted by a carriage return alone and with an empty line
// before the advice. The "Atual" number is the next one to be used: a last number of 99 is shown
// as 100.
QString linhasFaixa(const QString& primeira, const QString& atual, const QString& limite, const QString& banco)
{
    return QStringList{primeira, "Nosso-Número: ", " Atual  -> " + atual, " Limite -> " + limite, "",
                       "Entre em contato com o Banco " + banco + ", para obter uma nova faixa."}
        .join('\r');
}

TEST_P(SlipRange, WarningsOfTheRangeAsATable)
{
    registraAvisos();
    struct Caso {
        const char* nome;
        int banco;
        double conta;
        const char* numero;     // the last number used, of the bank (341) or of the account (237)
        const char* fim;
        const char* resta;
        const char* flag;
        QString mensagem;       // empty: none
        // True only when the next number is already past the end. Reaching the end warns too but
        // gives false, since that number can still be used.
        bool resultado;
    };
    const QString acabou = QStringLiteral("A faixa de nosso-número acabou!");
    // The check works with the last number plus one. With the end at 100, 99 gives 100 and 100
    // gives 101, beyond the range. With 10 as the remaining quantity, 90 gives 91, which leaves 9
    // and warns; 89 gives 90, which leaves 10 and stays silent.
    const Caso casos[] = {
        {"next number reaches the end", 341, 8102, "99", "100", "NULL", "0", linhasFaixa(acabou, "100", "100", "ITAU"), false},
        {"next number passes the end", 341, 8102, "100", "100", "NULL", "0", linhasFaixa(acabou, "101", "100", "ITAU"), true},
        {"ending with the warning asked", 341, 8102, "90", "100", "10", "1",
         linhasFaixa("A faixa de nosso-número atual está acabando!!", "91", "100", "ITAU"), false},
        {"ending without the warning", 341, 8102, "90", "100", "10", "0", QString(), false},
        {"not yet ending", 341, 8102, "89", "100", "10", "1", QString(), false},
        {"numbered by account", 237, 8101, "99", "100", "NULL", "0",
         linhasFaixa("A faixa de nosso-número da conta corrente 11111-1(CONTA 237) acabou!", "100", "100", "BRADESCO"), false},
        {"no end of range", 341, 8102, "500", "NULL", "10", "1", QString(), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        contas.clear();
        // The same number goes to bank 341 and, below, to the accounts, so each case finds it
        // wherever its bank keeps its numbering.
        exec("UPDATE KAVRO_FIN.BANCO SET NUMERO_BOLETO = " + QString::fromLatin1(c.numero) + " WHERE CODIGO_BANCO = 341");
        // No WHERE: the limits apply to each account. A "NULL" in the table is spliced in unquoted
        // and becomes an SQL NULL, meaning no end or no remaining quantity.
        exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = " + QString::fromLatin1(c.numero) + ", NOSSO_NUMERO_INI = 1, NOSSO_NUMERO_FIM = "
             + QString::fromLatin1(c.fim) + ", QUANTIDADE_RESTA_MSG = " + QString::fromLatin1(c.resta) + ", FLAG_MENSAGEM = "
             + QString::fromLatin1(c.flag));
        EXPECT_EQ(verificarFaixaNossoNumero(c.banco, c.conta), c.resultado);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(mensagens.isEmpty());
        } else {
            ASSERT_EQ(mensagens.size(), 1);
            EXPECT_EQ(mensagens.front(), c.mensagem);
            EXPECT_EQ(contas.front().toDouble(), c.conta);
        }
    }
}

TEST_P(SlipRange, AnAccountOfAnotherBankOrAFailingQueryGivesNothing)
{
    const QString sql = sqlFaixaNossoNumero().join('\n');
    EXPECT_TRUE(sql.startsWith("SELECT /*PRG# 4405*/"));
    EXPECT_TRUE(sql.contains(":CODIGO_BANCO") && sql.contains(":SEQ_NUMERO_CONTA"));
    registraAvisos();
    // Gives the accounts an end of range, so the silence in the next call comes from the bank not
    // matching and not from a missing limit.
    exec("UPDATE KAVRO_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = 1");
    EXPECT_FALSE(verificarFaixaNossoNumero(341, 8101));   // the account is of bank 237
    // Without the alias the query can't run. The check has to answer false and show nothing,
    // neither a warning nor an error message.
    db::Database::removeAlias(QStringLiteral("Data_Base"));
    EXPECT_FALSE(verificarFaixaNossoNumero(341, 8102));
    // Put back at once, because the alias is shared and later work depends on it.
    db::Database::setAlias(QStringLiteral("Data_Base"), db());
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_TRUE(dialogos->shown().empty());
}

TEST_P(SlipRange, TheWarningForm)
{
    framework::FormPtr<TF_MensagemNossoNumero> f(framework::makeForm<TF_MensagemNossoNumero>());
    EXPECT_EQ(f->objectName(), "F_MensagemNossoNumero");
    EXPECT_EQ(f->windowTitle(), "Limite da Faixa de Nosso Número atingido ...");
    EXPECT_EQ(f->B_Sair->text(), "&Ok");
    EXPECT_TRUE(f->lblMensagem->wordWrap());
    EXPECT_EQ(f->lblMensagem->alignment(), Qt::AlignCenter);
    EXPECT_EQ(f->lblObservacao->text(),
              "Observação: Caso não deseje visualizar esta mensagem até que se atualize \n"
              "a Faixa de números válidos, acesse o cadastro de Contas Correntes \n"
              "e desmarque a opção de \"Exibir aviso de término da faixa\".");

    // shown modally with the message and the account, then released; Ok closes it
    bool fechou = false;
    // Registered before the call, since the form runs modally inside exibirMensagemNossoNumero and
    // can be examined only from this handler.
    dialogos->answerDialog<TF_MensagemNossoNumero>([&](TF_MensagemNossoNumero& m) {
        EXPECT_EQ(m.lblMensagem->text(), "linha 1\rlinha 2");
        EXPECT_EQ(m.SeqNumeroConta.toInt(), 8102);
        m.B_Sair->click();
        // Noted right after the click, so it proves that the Ok button itself closes the form and
        // not the handler's return.
        fechou = !m.isVisible();
        return 1;
    });
    exibirMensagemNossoNumero("linha 1\rlinha 2", 8102);
    EXPECT_TRUE(fechou);
    ASSERT_EQ(dialogos->dialogsRun().size(), 1u);
    EXPECT_EQ(dialogos->dialogsRun().front().title, "Limite da Faixa de Nosso Número atingido ...");
}

KAVRO_DB_TEST_SUITE(SlipRange);

} // namespace
} // namespace kavro::banking::boletos::testes
