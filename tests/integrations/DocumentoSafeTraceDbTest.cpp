// The traceability documents: an order with a box and a carcass as its stored text (element order,
// empty elements, the integer 0, the dates and weights in their formats), an order without boxes, a
// romaneio's text, the weight format's cases, and the failure e-mail queued through the queue's
// writer with the stored text or the defaults.
#include "IntegracaoTestSupport.h"
#include "integrations/DocumentoSafeTrace.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations::WSIntegracaoSafeTrace;

namespace {

// Fills only part of the fields. Those left unset are as important as the others, because the
// expected text shows how each of them is written when nothing was assigned.
pedido pedidoComCaixaECarcaca()
{
    pedido p;
    p.tipoProteina = QStringLiteral("BOVINO");
    p.numeroPedido = QStringLiteral("7001");
    p.emailRetorno = QStringLiteral("qualidade@frigo.com.br");
    p.sifFrigorifico = QStringLiteral("1234");
    p.siglaWebService = QStringLiteral("SAFETRACE");
    // codigoArquivo and qtdeDentes are not set here, yet the text shows 1 and 0: the first is the
    // type's own default, and a zero count is written out rather than left empty. A box has 2 as
    // its codigoArquivo.
    entrada e;
    e.numeroPedido = QStringLiteral("900");
    e.dataAbate = formataDataHoraSafeTrace(QDateTime(QDate(2026, 3, 2), QTime(6, 30, 5)));
    e.loteAbate = QStringLiteral("12");
    e.sequencialAbateLote = QStringLiteral("3");
    e.sexo = QStringLiteral("M");
    e.idBanda = QStringLiteral("1");
    // The ampersand here and the angle brackets in the farm's name must come out escaped, or the
    // text would not be well-formed XML.
    e.acabamento = QStringLiteral("MEDIANO & UNIFORME");
    e.pesoCarcacaQuente = formataPesoSafeTrace(132.25);
    e.dataDesossa = formataDataHoraSafeTrace(QDateTime(QDate(2026, 3, 4), QTime(14, 0)));
    e.loteDesossa = QStringLiteral("802");
    // Fourteen digits do not fit in 32 bits, so the field needs a 64-bit number. cnpjPropriedade
    // is left unset and must give an empty element, not a 0.
    e.cnpjFrigorifico = 11222333000181;
    e.nomePropriedade = QStringLiteral("FAZENDA <BOA> VISTA");
    p.entradas.push_back(e);
    caixa c;
    c.numeroPedido = QStringLiteral("7001");
    c.codigoProduto = 7891234567895;
    c.nomeProduto = QStringLiteral("PICANHA");
    c.pesoLiquidoProduto = formataPesoSafeTrace(1234.5);
    c.idCaixa = QStringLiteral("CX0001");
    c.dataDesossa = formataDataHoraSafeTrace(QDateTime(QDate(2026, 3, 4), QTime(14, 0)));
    // The slaughter date sits one level deeper, in an inter element inside loteDesossa, and is
    // written without a time but still with UTC.
    c.loteDesossa.inter = formataDataSafeTrace(QDate(2026, 3, 2));
    c.numeroNota = QStringLiteral("5501");
    p.caixas.push_back(c);
    return p;
}

TEST(DocumentoSafeTrace, StoredTextOfAnOrder)
{
    const QString esperado = QStringLiteral(
        "<?xml version=\"1.0\"?>"
        "<pedido><tipoProteina>BOVINO</tipoProteina><numeroPedido>7001</numeroPedido>"
        "<emailRetorno>qualidade@frigo.com.br</emailRetorno><sifFrigorifico>1234</sifFrigorifico>"
        "<siglaWebService>SAFETRACE</siglaWebService>"
        "<entradas><entrada><codigoArquivo>1</codigoArquivo><numeroPedido>900</numeroPedido>"
        "<dataAbate>2026-03-02 06:30:05 UTC</dataAbate><loteAbate>12</loteAbate><sequencialAbateLote>3</sequencialAbateLote>"
        "<sexo>M</sexo><idBanda>1</idBanda><qtdeDentes>0</qtdeDentes><acabamento>MEDIANO &amp; UNIFORME</acabamento>"
        "<pesoCarcacaQuente>132.250</pesoCarcacaQuente><dataDesossa>2026-03-04 14:00:00 UTC</dataDesossa>"
        "<loteDesossa>802</loteDesossa><nomeQuarto/><sifFrigorifico/><razaosocialFrigorifico/>"
        "<cnpjFrigorifico>11222333000181</cnpjFrigorifico><ufFrigorifico/><municipioFrigorifico/>"
        "<nomePropriedade>FAZENDA &lt;BOA&gt; VISTA</nomePropriedade><razaoSocialPropriedade/><cnpjPropriedade/>"
        "<ufPropriedade/><nirfPropriedade/><municipioPropriedade/><latitudePropriedade/><longitudePropriedade/>"
        "<CAR/><codPropriedade/><nfPropriedade/><GTA/><sifDesossa/></entrada></entradas>"
        "<caixas><caixa><codigoArquivo>2</codigoArquivo><numeroPedido>7001</numeroPedido>"
        "<codigoProduto>7891234567895</codigoProduto><nomeProduto>PICANHA</nomeProduto>"
        "<pesoLiquidoProduto>1,234.500</pesoLiquidoProduto><idCaixa>CX0001</idCaixa>"
        "<dataDesossa>2026-03-04 14:00:00 UTC</dataDesossa><loteDesossa><inter>2026-03-02 UTC</inter></loteDesossa>"
        "<sifFrigorifico/><numeroNota>5501</numeroNota><palete/><cnpjDestino/></caixa></caixas></pedido>\n");
    // The whole text is compared, so a moved element, a different form of empty element or a lost
    // final line break fails the test.
    EXPECT_EQ(gerarXMLSafeTrace(pedidoComCaixaECarcaca()).toStdString(), esperado.toStdString());
}

TEST(DocumentoSafeTrace, AnOrderWithoutBoxesAndARomaneio)
{
    // Only two fields are set. Empty texts and empty lists are both written as self-closed
    // elements; none is left out.
    pedido p;
    p.numeroPedido = QStringLiteral("7002");
    p.siglaWebService = QStringLiteral("SAFETRACE");
    const QString cabecalho = QStringLiteral("<tipoProteina/><numeroPedido>7002</numeroPedido><emailRetorno/><sifFrigorifico/>"
                                             "<siglaWebService>SAFETRACE</siglaWebService><entradas/><caixas/>");
    EXPECT_EQ(gerarXMLSafeTrace(p).toStdString(), QString("<?xml version=\"1.0\"?><pedido>" + cabecalho + "</pedido>\n").toStdString());
    // A romaneio wraps its orders in one pedidos element under a single XML declaration, and each
    // order keeps the same inner text as when it is written alone.
    romaneio r;
    r.pedidos.push_back(p);
    // The same order goes in twice and must come out twice: the writer does not merge equal
    // orders.
    r.pedidos.push_back(p);
    EXPECT_EQ(gerarXMLSafeTrace(r).toStdString(),
              QString("<?xml version=\"1.0\"?><pedidos><pedido>" + cabecalho + "</pedido><pedido>" + cabecalho + "</pedido></pedidos>\n")
                  .toStdString());
}

TEST(DocumentoSafeTrace, WeightFormat)
{
    // Three decimals, a point for them and a comma for thousands. Rounding comes before grouping,
    // so 999.9996 becomes 1,000.000. 9999.9994 still fits as 9,999.999, but 10000 needs a fifth
    // whole digit and gives ten # signs instead of an error.
    const struct {
        double peso;
        const char* texto;
    } casos[] = {{0, "0.000"},           {0.5, "0.500"},          {12, "12.000"},      {999.9996, "1,000.000"},
                 {1234.5, "1,234.500"}, {9999.9994, "9,999.999"}, {-25.125, "-25.125"}, {10000, "##########"}};
    for (const auto& c : casos)
        EXPECT_EQ(formataPesoSafeTrace(c.peso), QString::fromLatin1(c.texto)) << c.peso;
    // A null date gives an empty text, which the document then writes as an empty element.
    EXPECT_TRUE(formataDataHoraSafeTrace(QDateTime()).isEmpty());
    EXPECT_TRUE(formataDataSafeTrace(QDate()).isEmpty());
}

// Prepares one notification process with two stored texts, one complete and one without subject
// and message, so that both sources of the e-mail can be tried.
class FalhaSafeTraceDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        // The skip of the base SetUp does not end this method, so it is checked before the session
        // and tables are used.
        if (IsSkipped())
            return;
        // The session's user is written to the queued row as USUARIO_CRIACAO.
        db().session().userName = QStringLiteral("ANA");
        exec("INSERT INTO KAVRO.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, REMETENTE_DEFAULT) VALUES (5, 'rastreio@frigo.com.br')");
        // The marker in the message is replaced by the romaneio's number and the failure text is
        // appended at the end, which is why the stored message finishes with a colon and a blank.
        exec("INSERT INTO KAVRO.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) "
             "VALUES (51, 5, 'Rastreio', 'O romaneio <Sequencial_Romaneio> falhou: ')");
        // Subject and message stay NULL, so text 52 leads to the default ones.
        exec("INSERT INTO KAVRO.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO) VALUES (52, 5)");
    }
};

TEST_P(FalhaSafeTraceDb, TheFailureEMailWithTheStoredTextOrTheDefaults)
{
    // Catches the dialogs a failure would show, so that the test can check both their absence and,
    // later, their content.
    ui::ScopedScriptedDialogs dialogs;
    notificarFalhaSafeTrace(2, 51, QStringLiteral("qualidade@frigo.com.br"), 880, 33, QStringLiteral("FALHA: CNPJ inválido"));
    // The failure text starts with a blank because it is joined straight to the default message:
    // "881." and " FALHA" give "881. FALHA".
    notificarFalhaSafeTrace(2, 52, QStringLiteral("qualidade@frigo.com.br"), 881, 34, QStringLiteral(" FALHA"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
    // Ordering by id lists the rows in the order of the two calls. ENVIADO 0 shows that the mail
    // is only queued, and CHAVE carries the fifth argument, 33 and 34, not the romaneio.
    EXPECT_EQ(linhas("SELECT ID_PROCESSO_NOTIFICACAO, USUARIO_CRIACAO, TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO,"
                     "       TABELA, CHAVE, CODIGO_EMPRESA FROM KAVRO.NOTIFICACAO ORDER BY ID_NOTIFICACAO"),
              (QStringList{"5|ANA|E|rastreio@frigo.com.br|qualidade@frigo.com.br|Rastreio|O romaneio 880 falhou: FALHA: CNPJ inválido|0|"
                           "KAVRO_VEN.SAFETRACE|33|2",
                           "5|ANA|E|rastreio@frigo.com.br|qualidade@frigo.com.br|Falha envio/estrutura Integração Safe Trace|"
                           "Falha ao enviar o XML de Integração Safe Trace para o romanenio 881. FALHA|0|KAVRO_VEN.SAFETRACE|34|2"}));
    db::Query q(db());
    q.sql() << "SELECT DATA_CRIACAO FROM KAVRO.NOTIFICACAO";
    q.open();
    // The creation date is stored without a time of day.
    EXPECT_EQ(q.fieldByName("DATA_CRIACAO").asDateTime().time(), QTime(0, 0));

    // a failing insert is shown and does not reach the caller
    exec("INSERT INTO KAVRO.NOTIFICACAO (ID_NOTIFICACAO) VALUES (3)");
    // Two mails are queued so far, so the row just inserted by hand takes the id 3 that the next
    // one would get, and the insert fails on the key.
    notificarFalhaSafeTrace(2, 51, QStringLiteral("qualidade@frigo.com.br"), 882, 35, QStringLiteral("FALHA"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Error);
    // Only the start is compared, as what follows is the text of the database error.
    EXPECT_TRUE(dialogs.shown()[0].text.startsWith("Erro ao gerar Notificação. Erro: "));
}

KAVRO_DB_TEST_SUITE(FalhaSafeTraceDb);

} // namespace
