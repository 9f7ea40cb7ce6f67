// "Reenvia Email" of the service manager through the face: one encoded-block request per billing
// address of each recipient, the service's reply without its "OK,", an exception reply ending only its
// NF-e, a recipient without addresses.
#include "DocumentosServicoTeste.h"
#include "edoc/rotas/servico/EmailServicoEdoc.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Fixture for re-sending mail. It adds only the rows of addresses; the NF-e rows, the tab, the
// face and the coloured log come from the base class.
class EmailServicoDb : public DocumentosServicoDb {
protected:
    // Writes the address with TIPO_MAIL 'FA', the type the re-send is expected to pick up. A row
    // of another type needs its own INSERT. The temporary made by toUtf8 lives until the whole
    // statement ends, so the pointer given to exec stays valid during the call.
    void endereco(int id, int entidade, const char* email)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (%1, %2, 'FA', '%3')")
                 .arg(id)
                 .arg(entidade)
                 .arg(QLatin1String(email))
                 .toUtf8()
                 .constData());
    }
};

TEST_P(EmailServicoDb, EachBillingAddressOfEachRecipientGetsOneRequestWithoutCopyFields)
{
    nfeAutorizada(9601, 1001);
    nfeAutorizada(9602, 1002);
    endereco(9601, 1001, "compras@cliente.exemplo");
    endereco(9602, 1001, "fiscal@cliente.exemplo");
    endereco(9603, 1002, "a@outro.exemplo");
    endereco(9604, 1002, "b@outro.exemplo");
    // A fifth address, of type 'XX', for a recipient that also has two 'FA' ones. It must be
    // passed over, so five rows give four requests.
    exec("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (9605, 1002, 'XX', 'c@outro.exemplo')");
    TF_eDoc& f = naAbaNFe(9601);
    f.limparLog();
    auto selecao = selecaoNFeTeste(db(), {9601, 9602});
    f.gerenciaReenvioemails(*selecao);

    const auto emails = face_.emails();
    // Fatal on purpose: the lines below index emails[0] to emails[3].
    ASSERT_EQ(emails.size(), 4u);
    const QStringList destinos{emails[0].value("EmailDestinatario"), emails[1].value("EmailDestinatario"), emails[2].value("EmailDestinatario"),
                               emails[3].value("EmailDestinatario")};
    // The order is by NF-e as selected, then by address id within its recipient.
    EXPECT_EQ(destinos, (QStringList{"compras@cliente.exemplo", "fiscal@cliente.exemplo", "a@outro.exemplo", "b@outro.exemplo"}));
    for (const auto& e : emails) {
        // The copy fields must be absent from the request, not merely empty.
        EXPECT_FALSE(e.contains("EmailCC"));
        EXPECT_FALSE(e.contains("EmailCCo"));
        EXPECT_EQ(e.value("AnexaPDF"), "1");
        EXPECT_EQ(e.value("Texto"), QStringLiteral("Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica"));
    }
    EXPECT_EQ(emails[0].value("ChaveNota"), chaveDe(9601));
    EXPECT_EQ(emails[0].value("Assunto"), QStringLiteral("NOTA FISCAL ELETRÔNICA : 9601"));
    // The fourth request is the second address of 9602, so the key has to change along with the
    // NF-e.
    EXPECT_EQ(emails[3].value("ChaveNota"), chaveDe(9602));
    const QStringList verdes = linhas(Qt::darkGreen);
    // One green line per request, not per NF-e: two NF-e with two addresses each give four.
    ASSERT_EQ(verdes.size(), 4);
    EXPECT_EQ(verdes[0], QStringLiteral("Email enviado com sucesso! Nota: 9601 ! Destinatário :Cliente Exemplo"));
    EXPECT_TRUE(linhas(Qt::red).isEmpty());
}

TEST_P(EmailServicoDb, AnExceptionEndsItsNFeInRedAndTheNextIsStillMailedAndNoAddressIsSaid)
{
    nfeAutorizada(9606, 1001);
    nfeAutorizada(9607, 1002);
    nfeAutorizada(9608, 1003);
    endereco(9606, 1001, "compras@cliente.exemplo");
    endereco(9607, 1001, "fiscal@cliente.exemplo");
    endereco(9608, 1002, "a@outro.exemplo");
    // Only the first address of 9606 is refused. The reply has to be scripted before the re-send
    // starts.
    face_.respondeEmail("compras@cliente.exemplo", face_.excecao("EspdManEmailException", "Caixa de correio cheia"));
    TF_eDoc& f = naAbaNFe(9606);
    f.limparLog();
    auto selecao = selecaoNFeTeste(db(), {9606, 9607, 9608});
    f.gerenciaReenvioemails(*selecao);

    const auto emails = face_.emails();
    // The refused request counts as received: one for 9606, whose second address is skipped, one
    // for 9607 and none for 9608, which has no address.
    ASSERT_EQ(emails.size(), 2u) << "the failed NF-e's second address is not mailed";
    EXPECT_EQ(emails[1].value("EmailDestinatario"), "a@outro.exemplo");
    EXPECT_EQ(linhas(Qt::red), (QStringList{"EspdManEmailException Caixa de correio cheia",
                                            "Não  existe email cadastrado para destinatário: Cliente Exemplo, nota :9608"}));
    EXPECT_EQ(linhas(Qt::darkGreen).size(), 1);
    EXPECT_TRUE(f.btnCancela->isEnabled()) << "the buttons are on after the failure";
}

TEST_P(EmailServicoDb, ReenviaAsksThenMailsTheNFeOfTheTab)
{
    nfeAutorizada(9609, 1001);
    endereco(9609, 1001, "compras@cliente.exemplo");
    TF_eDoc& f = naAbaNFe(9609);
    ui::ScopedScriptedDialogs dialogs;
    // The answer is queued before the click because the question is asked while the click is being
    // handled.
    dialogs.answer(ui::Button::Yes);
    f.btnReenviaEmail->click();
    // value(0) gives an empty string when no dialog appeared, so the comparison fails without an
    // index out of range.
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"));
    ASSERT_EQ(face_.emails().size(), 1u);
    EXPECT_EQ(face_.emails()[0].value("ChaveNota"), chaveDe(9609));
}

TEST(EmailNFeServico, TheReplyLosesOnlyItsLeadingOk)
{
    EXPECT_EQ(edoc::respostaEmailServico("OK,Enviado"), "Enviado");
    // The same marker at the end belongs to the message and stays.
    EXPECT_EQ(edoc::respostaEmailServico("Enviado, OK,"), "Enviado, OK,");
}

KAVRO_DB_TEST_SUITE(EmailServicoDb);

} // namespace
} // namespace kavro::test
