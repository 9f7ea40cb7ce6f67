// The slip form's e-mail data: the title's row of qryDadosEmail (the company's switch, the outer
// joins, the first related note) and the client's financial addresses through qryEntidade.
#include "MundoBoletoDb.h"

#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

namespace kavro::banking::boletos::testes {
namespace {

class SlipEmailData : public MundoBoletoDb {
protected:
    void SetUp() override
    {
        MundoBoletoDb::SetUp();
        if (IsSkipped())
            return;
        dadosEmailBoleto();
        const char* const linhas[] = {
            // a second relation of title 8107, this one to a note
            "INSERT INTO KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_REC, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO,"
            " SEQUENCIAL_NOTA_SAIDA) VALUES (8109, 8107, 8102, 8102)",
        };
        for (const char* linha : linhas)
            exec(QString::fromUtf8(linha));
        form_.reset(framework::makeForm<TF_eDocImpressaoBoleto>());
    }
    void TearDown() override
    {
        form_.reset();
        MundoBoletoDb::TearDown();
    }
    framework::FormPtr<TF_eDocImpressaoBoleto> form_;
};

TEST_P(SlipEmailData, RowOfATitleWhoseCompanySendsSlips)
{
    form_->abreDadosEmail(8101);
    db::Query& q = form_->qryDadosEmail;
    ASSERT_EQ(q.recordCount(), 1);
    auto texto = [&](const char* nome) { return q.fieldByName(QLatin1String(nome)).asString(); };
    EXPECT_EQ(q.fieldByName("ENVIAR_EMAIL_BOLETO").asInteger(), 1);
    EXPECT_EQ(q.fieldByName("ID_AUTO_TEXTO").asInteger(), 8101);
    EXPECT_EQ(texto("ASSUNTO"), "Boleto <TITULO_NUMERO_NOTA>");
    EXPECT_EQ(texto("MENSAGEM"), "Segue o boleto de <CLIENTE_RAZAO_SOCIAL>.");
    EXPECT_EQ(texto("REMETENTE_DEFAULT"), "cobranca@frigorifico.com.br");
    EXPECT_EQ(q.fieldByName("ID_ENTIDADE").asInteger(), 8101);
    EXPECT_EQ(texto("RAZAO_SOCIAL"), "CLIENTE COBRANCA");
    EXPECT_EQ(texto("CLIENTE_CNPJ"), "12.345.678/0001-95");
    EXPECT_EQ(q.fieldByName("ID_PROCESSO_NOTIFICACAO").asInteger(), 8101);
    EXPECT_EQ(q.fieldByName("CODIGO_EMPRESA").asInteger(), 81);
    EXPECT_EQ(q.fieldByName("SEQUENCIAL_TITULO_RECEBER").asInteger(), 8101);
    EXPECT_EQ(texto("EMPRESA_CNPJ"), "12345678000195");
    EXPECT_EQ(texto("EMPRESA_RAZAO_SOCIAL"), "FRIGORIFICO MODELO SA");
    EXPECT_EQ(texto("EMPRESA_ENDERECO"), "RUA A");
    EXPECT_EQ(texto("EMPRESA_CEP"), "74000000");
    EXPECT_EQ(texto("EMPRESA_UF"), "GO");
    EXPECT_EQ(texto("EMPRESA_CIDADE"), "GOIANIA");
    EXPECT_EQ(q.fieldByName("NOTA_SAIDA").asInteger(), 501);
    EXPECT_EQ(q.fieldByName("DATA_VENCIMENTO").asDate(), QDate(2025, 3, 10));
}

TEST_P(SlipEmailData, SwitchOuterJoinsAndTheFirstNote)
{
    db::Query& q = form_->qryDadosEmail;
    // a company that does not send slips by e-mail (company 83 with the switch at 0), or has no
    // financial parameters at all
    form_->abreDadosEmail(8108);
    EXPECT_TRUE(q.isEmpty());
    exec("DELETE FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 83");
    form_->abreDadosEmail(8108);
    EXPECT_TRUE(q.isEmpty());

    // a relation to an order only and one to a note: the note's row comes first
    form_->abreDadosEmail(8107);
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("NOTA_SAIDA").asInteger(), 502);
    q.next();
    EXPECT_TRUE(q.fieldByName("NOTA_SAIDA").isNull());

    // no related document at all
    form_->abreDadosEmail(8105);
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_TRUE(q.fieldByName("NOTA_SAIDA").isNull());

    // the stored text and its process are outer joins
    exec("UPDATE KAVRO_FIN.PARAMETROS SET ID_AUTO_TEXTO = NULL WHERE CODIGO_EMPRESA = 81");
    form_->abreDadosEmail(8102);
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_TRUE(q.fieldByName("ASSUNTO").isNull());
    EXPECT_TRUE(q.fieldByName("REMETENTE_DEFAULT").isNull());
    EXPECT_TRUE(q.fieldByName("ID_PROCESSO_NOTIFICACAO").isNull());
    EXPECT_EQ(q.fieldByName("RAZAO_SOCIAL").asString(), "ANA CLIENTE");
    EXPECT_EQ(q.fieldByName("NOTA_SAIDA").asInteger(), 502);
}

TEST_P(SlipEmailData, FinancialAddressesOfTheClient)
{
    // three financial addresses in the order entered; the billing one left out
    EXPECT_EQ(form_->emailsFinanceirosEntidade(8101), "fin1@cliente.com.br;fin2@cliente.com.br;fin3@cliente.com.br");
    EXPECT_EQ(form_->qryEntidade.fieldByName("CODIGO_ENTIDADE").asInteger(), 18101);
    EXPECT_EQ(form_->qryEntidade.fieldByName("NOME").asString(), "CLIENTE COBRANCA");
    EXPECT_EQ(form_->qryEntidade.fieldByName("TIPO_MAIL").asString(), "FI");
    // none of type "FI", an unknown entity, no entity
    EXPECT_EQ(form_->emailsFinanceirosEntidade(8102), "");
    EXPECT_EQ(form_->emailsFinanceirosEntidade(9999), "");
    EXPECT_EQ(form_->emailsFinanceirosEntidade(QVariant()), "");
}

KAVRO_DB_TEST_SUITE(SlipEmailData);

} // namespace
} // namespace kavro::banking::boletos::testes
