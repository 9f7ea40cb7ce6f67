// The slip e-mail of a title: one notification with the client's financial addresses, the stored
// text, the tags in order and the slip attached; the company's switch; missing parameters, sender or
// recipient reported in the manager's log or in the form's mode.
#include "MundoGeracaoBoletoDb.h"

#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <optional>

namespace kavro::banking::boletos::testes {
namespace {

// The fixture adds two readers of a notification's tags and the expected tag list. The form, the
// recorded notifications and the scripted dialogs come from the base class.
class SlipEmail : public MundoGeracaoBoletoDb {
protected:
    // Names are collected in list order, so comparing the result with kTags checks the order of
    // the tags as well as their presence.
    QStringList nomesTags(const integrations::TNotificacoes& n) const
    {
        QStringList t;
        for (const integrations::TTag& tag : n.Entidade->ListaTags)
            t << tag.variavel.toString();
        return t;
    }
    // Returns the value of the first tag with that name. The text "(ausente)" tells a missing tag
    // from one that is present and empty, as <CLIENTE_LISTA_VENCER> is below.
    QString valorTag(const integrations::TNotificacoes& n, const QString& nome) const
    {
        for (const integrations::TTag& tag : n.Entidade->ListaTags)
            if (tag.variavel.toString() == nome)
                return tag.valor.toString();
        return QStringLiteral("(ausente)");
    }
    // The tags a notification carries with or without a slip. <LISTA_ANEXO> is left out because it
    // is added at the end when a file is attached.
    const QStringList kTags{"<EMPRESA_CNPJ>", "<EMPRESA_RAZAO_SOCIAL>", "<EMPRESA_ENDERECO>", "<EMPRESA_CEP>", "<EMPRESA_UF>",
                            "<EMPRESA_CIDADE>", "<CLIENTE_CNPJ>", "<CLIENTE_RAZAO_SOCIAL>", "<CLIENTE_LISTA_ATRASADOS>",
                            "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>", "<CLIENTE_TOTAL_VENCER>",
                            "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>", "<CLIENTE_LIMITE_CREDITO>",
                            "<CLIENTE_SALDO_LIMITE_CREDITO>", "<TITULO_DATA_VENCIMENTO>", "<TITULO_NUMERO_NOTA>"};
};

TEST_P(SlipEmail, OneNotificationToTheThreeAddressesWithTheStoredSlip)
{
    // A stored slip must exist before the call, since this overload takes no path and attaches
    // what it finds stored for the title.
    guardaBoleto(8101, "GUARDADO");
    EXPECT_TRUE(form_->GerarNotificacaoEnvioBoleto(8101, true));
    ASSERT_EQ(notificacao->notificacoes().size(), 1u);
    const integrations::TNotificacoes& n = notificacao->notificacoes().front();
    EXPECT_EQ(n.chave.toDouble(), 8101);
    EXPECT_EQ(n.tabela, "KAVRO_FIN.TITULO_RECEBER");
    EXPECT_EQ(n.remetente, "cobranca@frigorifico.com.br");
    EXPECT_EQ(n.destinatario, "fin1@cliente.com.br;fin2@cliente.com.br;fin3@cliente.com.br");
    // Subject and message leave the form with their tags unreplaced; the values travel beside them
    // in ListaTags.
    EXPECT_EQ(n.assunto, "Boleto <TITULO_NUMERO_NOTA>");
    EXPECT_EQ(n.mensagem, "Segue o boleto de <CLIENTE_RAZAO_SOCIAL>.");
    EXPECT_EQ(n.nome, "CLIENTE COBRANCA");
    EXPECT_EQ(n.codigoEmpresa.toDouble(), 81);
    EXPECT_EQ(n.idProcesso.toDouble(), 8101);
    EXPECT_EQ(n.Entidade->idEntidade.toDouble(), 8101);
    EXPECT_EQ(nomesTags(n), QStringList(kTags) << "<LISTA_ANEXO>");
    EXPECT_EQ(valorTag(n, "<EMPRESA_RAZAO_SOCIAL>"), "FRIGORIFICO MODELO SA");
    EXPECT_EQ(valorTag(n, "<CLIENTE_CNPJ>"), "12.345.678/0001-95");
    EXPECT_EQ(valorTag(n, "<CLIENTE_LISTA_VENCER>"), "");
    EXPECT_EQ(valorTag(n, "<TITULO_DATA_VENCIMENTO>"), "10/03/2025");
    EXPECT_EQ(valorTag(n, "<TITULO_NUMERO_NOTA>"), "501");
    EXPECT_EQ(valorTag(n, "<LISTA_ANEXO>"), "guardado-8101.pdf");
    ASSERT_EQ(n.ListaAnexos.size(), 1u);
    EXPECT_EQ(n.ListaAnexos.front().nomeArquivo, "guardado-8101.pdf");
    // The stored slip is written out to the temporary folder, and the attachment points to that
    // copy.
    EXPECT_EQ(n.ListaAnexos.front().caminhoArquivo, buscarPastaTemporaria() + "guardado-8101.pdf");
    EXPECT_TRUE(n.ListaAnexos.front().tamanhoArquivo.endsWith(" bytes"));

    // with a path, that file goes; a refused notification answers False
    const QString outro = buscarPastaTemporaria() + "outro-8101.pdf";
    QFile f(outro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-outro");
    f.close();
    // The double still records a notification it refuses. The count therefore rises to two
    // although the form answers false.
    notificacao->responde(false);
    EXPECT_FALSE(form_->GerarNotificacaoEnvioBoleto(8101, outro, true));
    ASSERT_EQ(notificacao->notificacoes().size(), 2u);
    EXPECT_EQ(notificacao->notificacoes().back().ListaAnexos.front().caminhoArquivo, outro);
}

// A title with no slip still gets its e-mail. The attachment list is empty and <LISTA_ANEXO> is
// absent, not present with an empty value.
TEST_P(SlipEmail, WithoutStoredSlipOrPathNothingIsAttached)
{
    EXPECT_TRUE(form_->GerarNotificacaoEnvioBoleto(8101, true));
    ASSERT_EQ(notificacao->notificacoes().size(), 1u);
    const integrations::TNotificacoes& n = notificacao->notificacoes().front();
    EXPECT_TRUE(n.ListaAnexos.empty());
    EXPECT_EQ(nomesTags(n), kTags);
}

TEST_P(SlipEmail, NothingToSendAnswersTrueAndQueuesNothing)
{
    // not asked, and a company without the switch
    EXPECT_TRUE(form_->GerarNotificacaoEnvioBoleto(8101, false));
    // True here means that nothing failed, not that an e-mail went out. Callers cannot take it as
    // proof of a queued notification.
    EXPECT_TRUE(form_->GerarNotificacaoEnvioBoleto(8108, true));
    EXPECT_TRUE(notificacao->notificacoes().empty());
    EXPECT_TRUE(dialogos->shown().empty());
}

TEST_P(SlipEmail, MissingParametersGoToTheManagersLogOrTheBox)
{
    // company 84 sends slips but has no company row: no e-mail data
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, ENVIAR_EMAIL_BOLETO) VALUES (84, 1)");
    // The title belongs to company 84 but uses client 8101, who has financial addresses, so the
    // missing company row is what leaves the data empty.
    exec("INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, NUMERO_TITULO, VALOR)"
         " VALUES (8110, 84, 8101, 'T-10', 10)");
    const QString linha = QStringLiteral("Esta empresa não está com parâmetros de Notificação configurados.");
    // Two recorders are used so that each step can check both that the assigned log received the
    // line and that the other one stayed as it was.
    GerenciadorGravado servico, nativo;
    // the log of the manager that drives the form, never another's
    form_->gerenciador = servico.boleto();
    // Missing parameters are reported, yet the answer is true. Compare a missing sender or
    // recipient, which answers false in the next test.
    EXPECT_TRUE(form_->GerarNotificacaoEnvioBoleto(8110, true));
    EXPECT_EQ(servico.log, QStringList{linha});
    EXPECT_EQ(servico.cores.front(), QColor(Qt::red));
    EXPECT_TRUE(nativo.log.isEmpty());
    form_->gerenciador = nativo.boleto();
    EXPECT_TRUE(form_->GerarNotificacaoEnvioBoleto(8110, true));
    EXPECT_EQ(nativo.log, QStringList{linha});
    EXPECT_EQ(servico.log.size(), 1);
    EXPECT_TRUE(dialogos->shown().empty());
    // With no manager assigned, the same text goes to a warning box, with a prefix that the log
    // line does not have.
    form_->gerenciador = {};
    EXPECT_TRUE(form_->GerarNotificacaoEnvioBoleto(8110, true));
    ASSERT_EQ(dialogos->shown().size(), 1u);
    EXPECT_EQ(dialogos->shown().front().text, "ATENÇÃO! " + linha);
    EXPECT_EQ(dialogos->shown().front().kind, ui::MessageKind::Warning);
    // In this mode the message is raised as an exception instead of shown, so the caller has to
    // catch it.
    form_->ImpressaoBoletoPelaTelaTituloReceber = true;
    EXPECT_THROW(form_->GerarNotificacaoEnvioBoleto(8110, true), Error);
    EXPECT_TRUE(notificacao->notificacoes().empty());
}

TEST_P(SlipEmail, AMissingSenderOrRecipientFailsEachTitleAndIsToldOnce)
{
    // the notes' NF-e, authorised
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, SITUACAO)"
         " VALUES (8101, 81, '1', 1501, 'A')");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, SITUACAO)"
         " VALUES (8102, 81, '2', 1502, 'A')");
    // Links each note to the NF-e of the same key. The messages then name the NF-e, as in number
    // 1502 series 2, and not the note's own number 502.
    exec("UPDATE KAVRO_MAT.NOTA_SAIDA SET SITUACAO = 'I', ID_NOTA_FISCAL = SEQUENCIAL_NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA IN (8101, 8102)");
    const QString semDestinatario =
        QStringLiteral("É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe 1502 série 2");
    const QString semRemetente = QStringLiteral("É necessário informar o email do remetente(Processo Notificação 1) para a NFe 1501 série 1");

    // driven by a manager: its log gets the line once; every such title fails
    GerenciadorGravado nativo;
    form_->gerenciador = nativo.boleto();
    // Both calls fail, but the log below holds a single line: the answer is given for each title
    // and the message once for the form.
    EXPECT_FALSE(form_->GerarNotificacaoEnvioBoleto(8102, true));
    EXPECT_FALSE(form_->GerarNotificacaoEnvioBoleto(8102, true));
    EXPECT_EQ(nativo.log, QStringList{semDestinatario});
    EXPECT_EQ(nativo.cores.front(), QColor(Qt::red));
    // a title with its addresses still goes
    EXPECT_TRUE(form_->GerarNotificacaoEnvioBoleto(8101, true));
    // The count of one belongs to title 8101. The two failed calls before it queued nothing.
    EXPECT_EQ(notificacao->notificacoes().size(), 1u);
    EXPECT_TRUE(dialogos->shown().empty());

    // no manager open: told in the form's mode, once a form
    exec("UPDATE KAVRO.PROCESSO_NOTIFICACAO SET REMETENTE_DEFAULT = NULL");
    // What has already been told is remembered by the form, so a new one is needed for the message
    // to appear again. It also starts with no manager.
    form_.reset(framework::makeForm<TF_eDocImpressaoBoleto>());
    EXPECT_FALSE(form_->GerarNotificacaoEnvioBoleto(8101, true));
    EXPECT_FALSE(form_->GerarNotificacaoEnvioBoleto(8101, true));
    ASSERT_EQ(dialogos->shown().size(), 1u);
    EXPECT_EQ(dialogos->shown().front().text, semRemetente);
    EXPECT_EQ(dialogos->shown().front().kind, ui::MessageKind::Warning);
    // both missing: both lines
    form_.reset(framework::makeForm<TF_eDocImpressaoBoleto>());
    form_->ImpressaoBoletoPelaTelaTituloReceber = true;
    // Title 8102 now lacks both addresses. The sender's line comes first, then the recipient's,
    // joined by a line break in one exception.
    EXPECT_EQ(erroLevantado([&] { form_->GerarNotificacaoEnvioBoleto(8102, true); }), "É necessário informar o email do remetente(Processo Notificação 1) para a NFe 1502 série 2\n" + semDestinatario);
    EXPECT_EQ(notificacao->notificacoes().size(), 1u);
}

KAVRO_DB_TEST_SUITE(SlipEmail);

} // namespace
} // namespace kavro::banking::boletos::testes
