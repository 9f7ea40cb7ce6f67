// The SMP actions of the trip-monitoring form against a fake ApisulLog service on 127.0.0.1: the
// golden requests of InsereSMP, BuscaSMP and CancelaSMP (SOAP action, namespaces, only assigned
// elements in their order, the token as an int), the replies (refused, accepted with messages, a
// fault, HTTP 500, not XML, a silent service), the shipment's SMP state and its edge cases, the
// missing settings, and the token masked in the stored request.
#include "IntegracaoTestSupport.h"
#include "integrations/ApisulLogProd.h"
#include "integrations/IntegracaoTabelas.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/ui/DialogService.h"
#include "platform/xml/Xml.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Texts compared as std::string, so that a failure prints them.
std::string txt(const QString& s) { return s.toStdString(); }
// One item per line, so a failed comparison shows which line of a log or list differs.
std::string txt(const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); }

// Used both in the endpoint setting and as the fake's route; the two must agree or the calls miss
// the route.
const QString kCaminhoSmp = QStringLiteral("/ApisulLog.Integracao.SMP.svc");
// Ends with a slash, while the fixture's setting is written without one; the golden requests
// expect the slash in both cases.
const QString kEspacoSmp = QStringLiteral("http://smp.apisul.test/");
const QString kRaizSmp = QStringLiteral("http://schemas.datacontract.test/");
const QString kModelo = kRaizSmp + QStringLiteral("2004/07/ApisulLog.Integracao.Modelo");
const QString kChamada = kRaizSmp + QStringLiteral("2004/07/ApisulLog.Integracao.Modelo.Chamada");

// A reply of the fake: the operation's result holding `conteudo`.
QByteArray respostaSmp(const char* operacao, const QString& conteudo)
{
    // The four arguments are replaced in one pass, so a percent sign followed by a digit inside
    // `conteudo` stays as it is. The prefix `a` is declared on the Result element, which lets the
    // callers write `a:` elements without declaring it.
    return QStringLiteral("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                          "<%1Response xmlns=\"%2\"><%1Result xmlns:a=\"%3\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
                          "%4</%1Result></%1Response></s:Body></s:Envelope>")
        .arg(QLatin1String(operacao), kEspacoSmp, kRaizSmp + QStringLiteral("2004/07/ApisulLog.Integracao.Modelo.Retorno"), conteudo)
        .toUtf8();
}

QString mensagensSmp(const char* lista, const QList<QPair<int, QString>>& mensagens)
{
    // `lista` names the wrapping element, such as MensagensErro or MensagensAviso; the items have
    // the same shape in each. With no messages the wrapper is still written, but empty.
    QString s = QStringLiteral("<a:%1>").arg(QLatin1String(lista));
    for (const auto& [codigo, texto] : mensagens)
        s += QStringLiteral("<a:RetornoMensagem><a:Codigo>%1</a:Codigo><a:Mensagem>%2</a:Mensagem></a:RetornoMensagem>").arg(codigo).arg(texto);
    return s + QStringLiteral("</a:%1>").arg(QLatin1String(lista));
}

// A company, a carrier, a vehicle, a driver and a shipment 54101 with three orders, together with
// a fake service that answers by SOAP action. A test sets the replies, clicks the form's buttons,
// and then compares the recorded requests, the coloured log, the shipment's SMP columns and the
// stored log rows.
class ApisulSmpDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone; without this check the
        // inserts would go on without a usable database.
        if (IsSkipped())
            return;
        // Questions of the form are answered with Yes by the scripted service, so no dialog waits
        // for a user.
        ui::setDialogService(&dialogos_);
        dialogos_.setDefaultAnswer(ui::Button::Yes);
        setSetting(QStringLiteral("apisul/endereco"), servidor().url() + kCaminhoSmp);
        // Written without the closing slash on purpose of the comparison: the golden requests
        // carry it with one.
        setSetting(QStringLiteral("apisul/espaco_nomes"), QStringLiteral("http://smp.apisul.test"));
        setSetting(QStringLiteral("apisul/raiz_contratos"), kRaizSmp);
        // Long enough for a normal reply; the silent case lowers it to 300 ms.
        setSetting(QStringLiteral("apisul/tempo_maximo_ms"), 3000);
        instalaFalsoSmp();

        // The company supplies the trip's first point. Its postcode goes out with the hyphen,
        // 79000-000, while those of the customers are sent as digits.
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ENDERECO, NUMERO, CIDADE, UF, CEP)"
             " VALUES (541, 'FRIGORIFICO SAO JOAO LTDA', 'RUA DAS INDUSTRIAS', '100', 'CAMPO GRANDE', 'MS', '79000-000')");
        // The blanks around the token must be gone in the request, which carries 4321. The URL
        // here differs from the endpoint setting, and the calls reach the fake through the
        // setting.
        exec("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN)"
             " VALUES (541, 'ApisulLog', 'http://127.0.0.1:1', 'frigo', 'S3nha-Apisul', ' 4321 ')");
        exec("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE)"
             " VALUES (5411, 541, 'SMP', '/smp')");
        // Ties the company to the API row above through ID_API_APISUL, and gives the
        // CNPJEmbarcador of the request.
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_APISUL, CNPJ_EMBARCADOR_APISULLOG)"
             " VALUES (541, 'A', 541, '54100000000191')");
        // This number appears in the request as CNPJTransportadora and again as EmitenteCNPJ of
        // each vehicle and tracker.
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC) VALUES (5410, 'TRANSPORTES LTDA', '11222333000181')");
        exec("INSERT INTO KAVRO_VEN.TIPO_OPERACAO_TRANSP (ID_TIPO_OPERACAO_TRANSP, DESCRICAO, CODIGO_INTEGRACAO_APISULLOG)"
             " VALUES (5401, 'DISTRIBUICAO', '3')");
        exec("INSERT INTO KAVRO_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO) VALUES (5401, 'CAVALO MECANICO')");
        // The tracker's number, maker and communication type become the Rastreadores element of
        // the tractor; the trailer is sent without one.
        exec("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_TIPO, RASTREADOR, ID_FABRICANTE,"
             " ID_TIPO_COMUNICACAO) VALUES (5401, 541, 'ABC1D23', 5401, 'RST-998', 12, 3)");
        // The driver's document number comes from this entity row, not from the employee row.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (5401, 'JOAO', 'F', '12345678909')");
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (5401, 'JOAO MOTORISTA', 5401)");
        // Has no entity, and so no document number; the edge cases use this driver to see the
        // Motoristas element left out.
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME) VALUES (5402, 'SEM ENTIDADE')");
        // Day and time of departure are in two columns: 2026-03-10 and the time part of the second
        // make 2026-03-10T07:45:30.000. The trailer plate 'XYZ 9K88' is sent as XYZ9K88.
        exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, CODIGO_VEICULO,"
             " CODIGO_MOTORISTA, PLACA_VEICULO, PLACA_CARRETA, DATA_SAIDA, HORARIO_SAIDA, ID_TIPO_OPERACAO_TRANSP)"
             " VALUES (54101, 541, 5410, 5401, 5401, 'ABC-1D23', 'XYZ 9K88', '2026-03-10', '1899-12-30 07:45:30', 5401)");
        // another shipment with an SMP: the resets leave it alone
        exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, STATUS_MONITORAMENTO, ID_INTEGRACAO_APISUL)"
             " VALUES (54102, 541, '7', '77/2026')");
        // Accents, outer blanks and the hyphen are there to be removed: the request has ACOUGUE
        // CONCEICAO, "AVENIDA BRASIL,200" and 79800000.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP)"
             " VALUES (5421, 'AÇOUGUE CONCEIÇÃO', '12.345.678/0001-90', ' AVENIDA BRASIL ', '200', 'CENTRO', 'DOURADOS', 'MS', '79800-000')");
        // Its own address must not show in the request, since the order that delivers here names a
        // delivery place.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, CIDADE, UF, CEP)"
             " VALUES (5422, 'MERCADO BOA VISTA', 'RUA X', '1', 'CAMPO GRANDE', 'MS', '79000-001')");
        // State 'EX' marks a customer abroad; orders for it yield no delivery point.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CIDADE, UF) VALUES (5423, 'IMPORTADORA ASUNCION', 'ASUNCION', 'EX')");
        // Replaces the customer's address in the point. The street loses its accents in the
        // request, RUA DO PORTAO, while the city keeps them, PONTA PORÃ.
        exec("INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, CIDADE, UF, CEP)"
             " VALUES (5431, 5422, 'RUA DO PORTÃO', '15', 'PONTA PORÃ', 'MS', '79900-100')");
        // Needs the shipment row inserted above, as it updates that row and then creates its
        // orders.
        restauraRomaneio();
        // The invoices of orders 54201 and 54203 belong to one customer and are summed into one
        // load: 1000.5 + 250.25 = 1250.75.
        nota(54201, "1000.5");
        nota(54203, "250.25");
        nota(54202, "300");
    }
    void TearDown() override
    {
        // The service is a member of this fixture, so the global pointer must be cleared before
        // the fixture is destroyed.
        ui::setDialogService(nullptr);
        test::IntegracaoDbTest::TearDown();
    }

    // Adds an order to shipment 54101. `remessa` and `local` are put into the SQL as they stand,
    // so the text "NULL" gives a null column and "5422" a number.
    void pedido(int numero, int cliente, const char* remessa, const char* local, int ordem)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE,"
                            " CODIGO_CLIENTE_REMESSA, SEQUENCIAL_LOCAL_ENTREGA, ORDEM_CARREGAMENTO) VALUES (%1, 541, 54101, %2, %3, %4, %5)")
                 .arg(numero)
                 .arg(cliente)
                 .arg(QLatin1String(remessa), QLatin1String(local))
                 .arg(ordem));
    }
    // The fixture's shipment and orders as SetUp made them, without an SMP.
    void restauraRomaneio()
    {
        // Undoes what a test or an edge case changed in the shipment. The invoices are left alone,
        // so the order numbers below must stay the ones they refer to.
        exec("UPDATE KAVRO_VEN.ROMANEIO SET PLACA_CARRETA = 'XYZ 9K88', CODIGO_VEICULO = 5401, CODIGO_MOTORISTA = 5401,"
             " STATUS_MONITORAMENTO = NULL, ID_INTEGRACAO_APISUL = NULL WHERE SEQUENCIAL_ROMANEIO = 54101");
        // Empties the whole table, since the fixed numbers inserted next would otherwise meet the
        // rows of the round before.
        exec("DELETE FROM KAVRO_VEN.PEDIDO");
        // Two orders of the same customer with loading order 1, and between them one with order 2.
        // Delivery points go out from the highest loading order down, so order 54202 comes first.
        pedido(54201, 5421, "NULL", "NULL", 1);
        // Customer 5429 has no row in the fixture; the point must come from the consignee 5422 and
        // its delivery place 5431.
        pedido(54202, 5429, "5422", "5431", 2);
        pedido(54203, 5421, "NULL", "NULL", 1);
    }
    void nota(int pedido, const char* valor)
    {
        // %1 stands twice in the text, so the invoice gets the same number as its order. The value
        // is passed as text and reaches the SQL unchanged.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO, VALOR_TOTAL)"
                            " VALUES (%1, 541, %1, %2)")
                 .arg(pedido)
                 .arg(QLatin1String(valor)));
    }
    // Makes a form ready for a click. No window is shown, so FormShow is called by hand, after the
    // company and the shipment are set.
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> formulario()
    {
        auto f = std::make_unique<TF_IntegracaoMonitoramentoViagens>();
        f->vCodigoEmpresa = 541;
        f->vSequencialRomaneio = 54101;
        f->FormShow(nullptr);
        return f;
    }
    // Every reply of the fake by SOAP action; with silencio set the route answers too late. One route
    // for the whole test, reading a shared state: a late answer may still run while the test goes on.
    struct EstadoFalsoSmp {
        // Guards the two fields below, which the test changes while the server may be answering.
        std::mutex m;
        // The key is the SOAPAction header as received, with its quotes; the value is the HTTP
        // status and the body.
        std::map<QByteArray, std::pair<int, QByteArray>> respostas;
        bool silencio = false;
    };
    // Replaces an earlier reply for the same action, so a test can change the answer between two
    // clicks.
    void respondeSmp(const QByteArray& acao, int status, const QByteArray& corpo)
    {
        const std::lock_guard trava(estado_->m);
        estado_->respostas[acao] = {status, corpo};
    }
    void silencio(bool s)
    {
        const std::lock_guard trava(estado_->m);
        estado_->silencio = s;
    }
    void instalaFalsoSmp()
    {
        // The lambda holds its own shared pointer to the state, not the fixture, so an answer that
        // ends late still finds it alive.
        servidor().rota("POST", kCaminhoSmp, [estado = estado_](const test::PedidoHttp& p) {
            test::RespostaHttp r;
            r.tipo = "text/xml; charset=utf-8";
            bool silencio = false;
            {
                const std::lock_guard trava(estado->m);
                // An action without a prepared reply gets 404 and an empty body, so an unexpected
                // call shows up as a failure in the log.
                const auto it = estado->respostas.find(p.cabecalho("SOAPAction"));
                r.status = it == estado->respostas.end() ? 404 : it->second.first;
                r.corpo = it == estado->respostas.end() ? QByteArray() : it->second.second;
                // Copied under the lock so that the wait below runs without it; otherwise the test
                // could not set a reply while a late answer sleeps.
                silencio = estado->silencio;
            }
            if (silencio)
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return r;
        });
    }
    QByteArray acao(const char* operacao) const { return '"' + (kEspacoSmp + "ISMP/" + operacao).toUtf8() + '"'; }
    // Prepares an accepted insert. NumeroSMP 4567 and AnoSMP 2026 are what the shipment later
    // keeps as 4567/2026; IdSMP is larger than 32 bits can hold.
    void aceitaInsere(const QString& mensagens = mensagensSmp("MensagensSucesso", {{1, "SMP gravada"}}))
    {
        respondeSmp(acao("InsereSMP"), 200,
                    respostaSmp("InsereSMP", "<MensagensErro xmlns=\"x\"/><TransacaoOk xmlns=\"x\">true</TransacaoOk>" + mensagens
                                                 + "<a:AnoSMP>2026</a:AnoSMP><a:IdSMP>9000000001</a:IdSMP><a:NumeroSMP>4567</a:NumeroSMP>"));
    }
    // The request of the fake's n-th call: the Body's first element.
    QString corpoPedido(size_t n = 0)
    {
        const std::vector<test::PedidoHttp> p = servidor().pedidos();
        // With fewer calls than asked for, the empty text makes the comparison fail instead of
        // reading past the end.
        if (p.size() <= n)
            return {};
        pugi::xml_document doc;
        xml::parse(doc, p[n].corpo);
        // Leaves the envelope out, so the golden texts cover the operation element and what is
        // inside it.
        return xml::outerXml(xml::elements(xml::child(doc.document_element(), "Body")).front());
    }
    // "cor|texto" of each line of the progress log.
    static QStringList linhasCor(const TF_IntegracaoMonitoramentoViagens& f)
    {
        QStringList out;
        // Goes through the memo block by block and takes the colour of the first fragment, which
        // stands for the whole line.
        for (QTextBlock b = f.memoRetorno->document()->begin(); b.isValid(); b = b.next()) {
            // an empty line has no fragment, and so no colour
            const QColor c = b.begin().atEnd() ? corPretaMonitoramento() : b.begin().fragment().charFormat().foreground().color();
            // A colour that is none of the three is reported as "preto", so that word does not
            // prove the text is really black.
            const char* nome = c == corVermelhaMonitoramento() ? "vermelho"
                             : c == corVerdeMonitoramento()    ? "verde"
                             : c == corAzulMonitoramento()     ? "azul"
                                                               : "preto";
            out << QLatin1String(nome) + '|' + b.text();
        }
        return out;
    }
    // Gives "status|id" with nulls as empty text: "|" before a send, "7|4567/2026" with an SMP,
    // "0|" after a reset.
    QString smpRomaneio(int romaneio = 54101)
    {
        return linhas(QStringLiteral("SELECT STATUS_MONITORAMENTO, ID_INTEGRACAO_APISUL FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = %1")
                          .arg(romaneio))
            .value(0);
    }
    // IDENTIFICADOR|SITUACAO|CHAVE of each log row.
    QStringList rowsSmp() { return linhas("SELECT IDENTIFICADOR, SITUACAO, CHAVE FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"); }
    // Builds the expected row from the same tables the program uses, so these tests check which
    // status was logged and not the wording of the situation.
    static QString linhaLog(const char* identificador, int status)
    {
        return QLatin1String(identificador) + ' ' + palavraOperacao(0) + '|' + situacaoDoStatus(status, TabelaStatus::Monitoramento).situacao + QStringLiteral("|54101");
    }
    // The SMP record the send builds, read back from the recorded request.
    QString elementoPedido(const char* caminho, size_t n = 0)
    {
        // Follows a path such as "Body/InsereSMP/smp/Pontos" from the envelope down, taking the
        // first child of each name. The two bracketed texts tell a missing call from a missing
        // element.
        const std::vector<test::PedidoHttp> p = servidor().pedidos();
        if (p.size() <= n)
            return QStringLiteral("<sem pedido>");
        pugi::xml_document doc;
        xml::parse(doc, p[n].corpo);
        // The document element is the envelope itself, so a path starts with the element below it.
        pugi::xml_node no = doc.document_element();
        for (const QString& parte : QString::fromLatin1(caminho).split('/')) {
            no = xml::child(no, parte.toUtf8().constData());
            if (!no)
                return QStringLiteral("<ausente>");
        }
        return xml::outerXml(no);
    }

    ui::ScriptedDialogService dialogos_;
    // Shared with the route's lambda, so it can outlive the fixture.
    std::shared_ptr<EstadoFalsoSmp> estado_ = std::make_shared<EstadoFalsoSmp>();
};

// Sends the fixture's shipment and follows one accepted insert through the request, the log, the
// shipment and the stored row, then clicks again to see that a shipment with an SMP is not sent
// twice.
TEST_P(ApisulSmpDb, InsereSmpGoldenRequestAndAcceptedReply)
{
    // The notice comes before the success in the reply, but the log below shows the success first;
    // the order of the lines is therefore not simply that of the reply.
    aceitaInsere(mensagensSmp("MensagensAviso", {{7, "Rota sem raio"}}) + mensagensSmp("MensagensSucesso", {{1, "SMP gravada"}}));
    auto f = formulario();
    f->btn_EnviaClick(nullptr);

    const std::vector<test::PedidoHttp> pedidos = servidor().pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].cabecalho("SOAPAction"), QByteArray("\"http://smp.apisul.test/ISMP/InsereSMP\""));
    // Elements without a value are left out, such as Cargas at the origin and Rastreadores on the
    // trailer, but the empty Observacao is sent. The second point takes its name from customer
    // 5422 and its address from the delivery place.
    EXPECT_EQ(txt(corpoPedido()), txt(QStringLiteral(
            "<InsereSMP xmlns=\"http://smp.apisul.test/\"><token>4321</token>"
            "<smp xmlns=\"http://schemas.datacontract.test/2004/07/ApisulLog.Integracao.Modelo\">"
            "<CNPJEmbarcador>54100000000191</CNPJEmbarcador><CNPJTransportadora>11222333000181</CNPJTransportadora>"
            "<DataInicioViagem>2026-03-10T07:45:30.000</DataInicioViagem><IdTipoOperacao>3</IdTipoOperacao>"
            "<Motoristas><MotoristaModeloIntegracao><IdTipoDocumento>1</IdTipoDocumento><IdTipoMotorista>1</IdTipoMotorista>"
            "<Nome>JOAO MOTORISTA</Nome><NumeroDocumento>12345678909</NumeroDocumento></MotoristaModeloIntegracao></Motoristas>"
            "<Observacao/>"
            "<Pontos>"
            "<SMPPontoModeloIntegracao><Apelido>FRIGORIFICO SAO JOAO LTDA</Apelido><CEP>79000-000</CEP><Cidade>CAMPO GRANDE</Cidade>"
            "<Endereco>RUA DAS INDUSTRIAS,100</Endereco><Estado>MS</Estado><IdTipoPontoSMP>1</IdTipoPontoSMP>"
            "<Identificador>541 - FRIGORIFICO SAO JOAO LTDA</Identificador><Pais>BR</Pais><TempoPermanencia>1</TempoPermanencia>"
            "</SMPPontoModeloIntegracao>"
            "<SMPPontoModeloIntegracao><Apelido>MERCADO BOA VISTA</Apelido><CEP>79900100</CEP>"
            "<Cargas><SMPPontoCargaModeloIntegracao><Projeto>DEMAIS PERCURSOS</Projeto><TipoCarga>DIVERSOS</TipoCarga>"
            "<ValorCarga>300</ValorCarga></SMPPontoCargaModeloIntegracao></Cargas>"
            "<Cidade>PONTA PORÃ</Cidade><Endereco>RUA DO PORTAO,15</Endereco><Estado>MS</Estado><IdTipoPontoSMP>2</IdTipoPontoSMP>"
            "<Identificador>5422 - MERCADO BOA VISTA</Identificador><Pais>BR</Pais><TempoPermanencia>1</TempoPermanencia>"
            "</SMPPontoModeloIntegracao>"
            "<SMPPontoModeloIntegracao><Apelido>ACOUGUE CONCEICAO</Apelido><CEP>79800000</CEP>"
            "<Cargas><SMPPontoCargaModeloIntegracao><Projeto>DEMAIS PERCURSOS</Projeto><TipoCarga>DIVERSOS</TipoCarga>"
            "<ValorCarga>1250.75</ValorCarga></SMPPontoCargaModeloIntegracao></Cargas>"
            "<Cidade>DOURADOS</Cidade><Endereco>AVENIDA BRASIL,200</Endereco><Estado>MS</Estado><IdTipoPontoSMP>2</IdTipoPontoSMP>"
            "<Identificador>5421 - ACOUGUE CONCEICAO</Identificador><Pais>BR</Pais><TempoPermanencia>1</TempoPermanencia>"
            "</SMPPontoModeloIntegracao>"
            "</Pontos>"
            "<Veiculos>"
            "<VeiculoModeloIntegracao><Autonomo>true</Autonomo><EmitenteCNPJ>11222333000181</EmitenteCNPJ><IdPerfil>1</IdPerfil>"
            "<IdTipoClassificacao>1</IdTipoClassificacao><IdTipoFaturamento>2</IdTipoFaturamento><Placa>ABC1D23</Placa>"
            "<Rastreadores><RastreadorModeloIntegracao><EmitenteCNPJ>11222333000181</EmitenteCNPJ><IdFabricante>12</IdFabricante>"
            "<IdTipoComunicacao>3</IdTipoComunicacao><Numero>RST-998</Numero></RastreadorModeloIntegracao></Rastreadores>"
            "<TipoVeiculo>CAVALO MECANICO</TipoVeiculo></VeiculoModeloIntegracao>"
            "<VeiculoModeloIntegracao><Autonomo>true</Autonomo><EmitenteCNPJ>11222333000181</EmitenteCNPJ><IdPerfil>1</IdPerfil>"
            "<IdTipoClassificacao>2</IdTipoClassificacao><IdTipoFaturamento>2</IdTipoFaturamento><Placa>XYZ9K88</Placa>"
            "<TipoVeiculo>CAVALO MECANICO</TipoVeiculo></VeiculoModeloIntegracao>"
            "</Veiculos>"
            "</smp></InsereSMP>")));

    // Green is used for successes, blue for notices and black for the progress lines.
    EXPECT_EQ(txt(linhasCor(*f)), txt((QStringList{"preto|Executando Autenticação", "preto|Enviando Romaneio:54101",
                                          "verde|Código: 1 - SMP gravada", "azul|Código: 7 - Rota sem raio", "verde|SMP Inserido"})));
    // The id is the number and the year of the reply joined by a slash; the look-up and the cancel
    // split it again.
    EXPECT_EQ(txt(smpRomaneio()), txt(QStringLiteral("7|4567/2026")));
    EXPECT_TRUE(f->vViagemFaturada);
    EXPECT_EQ(txt(rowsSmp()), txt(QStringList{linhaLog("InsereSMP", 200)}));
    // the memo keeps the request as sent; the stored one has the token masked
    EXPECT_TRUE(f->mmRequest->toPlainText().contains(QLatin1String("<token>4321</token>")));
    const QString envio = linhas("SELECT JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG").value(0);
    EXPECT_TRUE(envio.contains(QLatin1String("<token>****</token>"))) << envio.toStdString();
    // Looks for the token's digits in the log texts as a whole, so a copy outside the token
    // element would be found too.
    EXPECT_FALSE(textosLog().contains(QLatin1String("4321")));
    EXPECT_EQ(txt(linhas("SELECT JSON_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG").value(0)), txt(f->memoRetorno->toPlainText()));

    // a second send says so and calls nothing
    f->btn_EnviaClick(nullptr);
    // The count stays at one: the second click is stopped by the shipment's own state, before any
    // call.
    EXPECT_EQ(servidor().pedidos().size(), 1u);
    EXPECT_EQ(txt(linhasCor(*f).last()), txt(QStringLiteral("verde|Romaneio já possui SMP")));
}

// Checks the look-up and the cancel one after the other on the same form. Both free the shipment
// here, so it has to be marked again between them.
TEST_P(ApisulSmpDb, BuscaAndCancelaGoldenRequestsAndTheResets)
{
    // The SMP is written straight into the shipment, so the test needs no send before the look-up.
    exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '7', ID_INTEGRACAO_APISUL = '4567/2026' WHERE SEQUENCIAL_ROMANEIO = 54101");
    // Status has a prefix of its own here, while the edge cases send it without one; it must be
    // found either way.
    respondeSmp(acao("BuscaSMP"), 200,
                respostaSmp("BuscaSMP", "<TransacaoOk>true</TransacaoOk><a:SMP xmlns:b=\"m\"><b:Status>Não aprovada</b:Status></a:SMP>"));
    respondeSmp(acao("CancelaSMP"), 200, respostaSmp("CancelaSMP", "<TransacaoOk>true</TransacaoOk><a:SMPCancelada>true</a:SMPCancelada>"));
    auto f = formulario();
    f->btnCorrigeClick(nullptr);
    ASSERT_EQ(servidor().pedidos().size(), 1u);
    EXPECT_EQ(servidor().pedidos()[0].cabecalho("SOAPAction"), QByteArray("\"http://smp.apisul.test/ISMP/BuscaSMP\""));
    // The stored 4567/2026 is split at the slash into NumeroSMP 4567 and AnoSMP 2026, and the year
    // goes first in the request.
    EXPECT_EQ(txt(corpoPedido()), txt("<BuscaSMP xmlns=\"http://smp.apisul.test/\"><token>4321</token><buscaSMPModeloIntegracao xmlns=\"" + kChamada
                                 + "\"><AnoSMP>2026</AnoSMP><NumeroSMP>4567</NumeroSMP></buscaSMPModeloIntegracao></BuscaSMP>"));
    EXPECT_EQ(txt(linhasCor(*f)), txt((QStringList{"preto|Executando Autenticação", "preto|Iniciando Busca Romaneio:54101", "verde|Não aprovada",
                                          "azul|Executando update para reutilização do SMP", "verde|Update concluído"})));
    // A reset leaves status 0 with no id, which differs from the "|" of a shipment that was not
    // sent yet.
    EXPECT_EQ(txt(smpRomaneio()), txt(QStringLiteral("0|")));
    // The second shipment shows that the update is limited to the one on the form.
    EXPECT_EQ(txt(smpRomaneio(54102)), txt(QStringLiteral("7|77/2026")));
    EXPECT_EQ(txt(rowsSmp()), txt(QStringList{linhaLog("BuscaSMP", 200)}));
    // Unlike the send, the look-up leaves the request memo empty and stores no request text.
    EXPECT_TRUE(f->mmRequest->toPlainText().isEmpty());
    EXPECT_TRUE(linhas("SELECT JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG").value(0).isEmpty());

    exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '7', ID_INTEGRACAO_APISUL = '4567/2026' WHERE SEQUENCIAL_ROMANEIO = 54101");
    // Cleared so that the lines compared below are the cancel's alone.
    f->memoRetorno->clear();
    f->btnCancelaClick(nullptr);
    ASSERT_EQ(servidor().pedidos().size(), 2u);
    EXPECT_EQ(servidor().pedidos()[1].cabecalho("SOAPAction"), QByteArray("\"http://smp.apisul.test/ISMP/CancelaSMP\""));
    // Index 1 is the second recorded call; the look-up's request is still at index 0.
    EXPECT_EQ(txt(corpoPedido(1)), txt("<CancelaSMP xmlns=\"http://smp.apisul.test/\"><token>4321</token><cancelaSMPModeloIntegracao xmlns=\""
                                  + kChamada + "\"><AnoSMP>2026</AnoSMP><NumeroSMP>4567</NumeroSMP></cancelaSMPModeloIntegracao></CancelaSMP>"));
    EXPECT_EQ(txt(linhasCor(*f)), txt((QStringList{"preto|Executando Autenticação", "preto|Cancelando Romaneio:54101",
                                          "verde|Cancelamento SMP Concluído"})));
    EXPECT_EQ(txt(smpRomaneio()), txt(QStringLiteral("0|")));
    EXPECT_EQ(txt(smpRomaneio(54102)), txt(QStringLiteral("7|77/2026")));
    // The cancel is logged as CancelamentoSMP, which is not the name of the SOAP operation.
    EXPECT_EQ(txt(rowsSmp()), txt((QStringList{linhaLog("BuscaSMP", 200), linhaLog("CancelamentoSMP", 200)})));
}

// A reply can arrive with HTTP 200 and still refuse: TransacaoOk false makes each of the three
// actions show its errors and log 400, with the shipment unchanged.
TEST_P(ApisulSmpDb, RefusedRepliesShowEachErrorAndLog400)
{
    // Two errors, so that the test sees a line for each and not just for the first.
    const QString erros = mensagensSmp("MensagensErro", {{10, "Placa inválida"}, {22, "Motorista bloqueado"}});
    respondeSmp(acao("InsereSMP"), 200, respostaSmp("InsereSMP", erros + "<TransacaoOk>false</TransacaoOk>"));
    respondeSmp(acao("BuscaSMP"), 200, respostaSmp("BuscaSMP", erros + "<TransacaoOk>false</TransacaoOk>"));
    respondeSmp(acao("CancelaSMP"), 200, respostaSmp("CancelaSMP", erros + "<TransacaoOk>false</TransacaoOk>"));
    const QStringList vermelhas{"vermelho|Código: 10 - Mensagem: Placa inválida", "vermelho|Código: 22 - Mensagem: Motorista bloqueado"};
    auto f = formulario();
    f->btn_EnviaClick(nullptr);
    // Skips the two progress lines that open each action.
    EXPECT_EQ(txt(linhasCor(*f).mid(2)), txt(vermelhas));
    EXPECT_EQ(txt(smpRomaneio()), txt(QStringLiteral("|")));
    EXPECT_FALSE(f->vViagemFaturada);
    EXPECT_EQ(txt(rowsSmp()), txt(QStringList{linhaLog("InsereSMP", 400)}));
    EXPECT_TRUE(linhas("SELECT JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG").value(0).contains(QLatin1String("<token>****</token>")));

    // The look-up and the cancel need a shipment with an SMP; the refused send left it without
    // one.
    exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '7', ID_INTEGRACAO_APISUL = '4567/2026' WHERE SEQUENCIAL_ROMANEIO = 54101");
    // Both handlers have the same signature, so one loop can call them through member pointers.
    for (auto clique : {&TF_IntegracaoMonitoramentoViagens::btnCorrigeClick, &TF_IntegracaoMonitoramentoViagens::btnCancelaClick}) {
        f->memoRetorno->clear();
        (f.get()->*clique)(nullptr);
        EXPECT_EQ(txt(linhasCor(*f).mid(2)), txt(vermelhas));
    }
    // A refused look-up or cancel must keep the number, as the SMP is still in force at the
    // service.
    EXPECT_EQ(txt(smpRomaneio()), txt(QStringLiteral("7|4567/2026")));
    EXPECT_EQ(txt(rowsSmp()), txt((QStringList{linhaLog("InsereSMP", 400), linhaLog("BuscaSMP", 400), linhaLog("CancelamentoSMP", 400)})));
}

// Runs the three actions against four kinds of failure. Each round first sends a shipment without
// an SMP, then marks it and tries the look-up and the cancel, which must leave the mark in place.
TEST_P(ApisulSmpDb, FailedCallsShowTheErrorLogAndAbortSilently)
{
    // A SOAP fault comes with HTTP 500 too; its faultstring must be shown in place of the bare
    // status.
    const QByteArray falha = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
                             "<faultcode>s:Client</faultcode><faultstring>Token inválido</faultstring></s:Fault></s:Body></s:Envelope>";
    // `silencio` makes the fake wait before it answers, and `trecho` is a piece of the text
    // expected in the red line.
    const struct {
        const char* nome;
        int status;
        QByteArray corpo;
        bool silencio;
        const char* trecho;   // in the red line
    } casos[] = {
        {"fault", 500, falha, false, "Token inválido"},
        {"http 500", 500, "erro interno", false, "HTTP 500"},
        {"not xml", 200, "isto não é XML", false, "HTTP 200"},
        {"silent", 200, {}, true, "o servidor não respondeu dentro do tempo limite (0,3 s)."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the log and the SMP of the round before, so that counts and states start equal
        // for each failure.
        exec("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG");
        exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = NULL, ID_INTEGRACAO_APISUL = NULL WHERE SEQUENCIAL_ROMANEIO = 54101");
        silencio(c.silencio);
        // The fake sleeps 1500 ms: beyond the limit of 300 ms, which the message shows as 0,3 s,
        // but within the usual 3000 ms.
        setSetting(QStringLiteral("apisul/tempo_maximo_ms"), c.silencio ? 300 : 3000);
        for (const char* op : {"InsereSMP", "BuscaSMP", "CancelaSMP"})
            respondeSmp(acao(op), c.status, c.corpo);
        auto f = formulario();
        f->btn_EnviaClick(nullptr);
        QStringList l = linhasCor(*f);
        // Stops the test before l[2] is read if the log is shorter than expected.
        ASSERT_GE(l.size(), 4);
        EXPECT_TRUE(l[2].startsWith(QLatin1String("vermelho|Erro: "))) << l[2].toStdString();
        EXPECT_TRUE(l[2].contains(QString::fromUtf8(c.trecho))) << l[2].toStdString();
        // in our words, never the transfer library's
        for (const char* ingles : {"timed out", "milliseconds", "bytes received", "Error parsing"})
            EXPECT_FALSE(l[2].contains(QLatin1String(ingles), Qt::CaseInsensitive)) << ingles << ": " << l[2].toStdString();
        // the button's failure record: for "Envia" the silent abort's message is emptied and, with no
        // failed resource named, only its empty red line is left
        EXPECT_EQ(l.size(), 4);
        EXPECT_EQ(txt(l.value(3)), "preto|");
        EXPECT_EQ(txt(smpRomaneio()), txt(QStringLiteral("|")));
        QStringList log = rowsSmp();
        // The failed send writes a single row, unlike the other two buttons further down.
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(txt(log[0]), txt(linhaLog("InsereSMP", 500)));
        EXPECT_TRUE(linhas("SELECT JSON_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG").value(0).startsWith("Erro: "));
        EXPECT_TRUE(linhas("SELECT JSON_ENVIO FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG").value(0).contains("<token>****</token>"));

        exec("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG");
        exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '7', ID_INTEGRACAO_APISUL = '4567/2026' WHERE SEQUENCIAL_ROMANEIO = 54101");
        f->memoRetorno->clear();
        f->btnCorrigeClick(nullptr);
        f->btnCancelaClick(nullptr);
        l = linhasCor(*f);
        // One red line with a text from each of the two buttons.
        EXPECT_EQ(l.filter(QStringLiteral("vermelho|Erro: ")).size(), 2) << l.join('\n').toStdString();
        log = rowsSmp();
        // Two clicks write four rows. Rows 0 and 2 are compared: the look-up's carries 500, the
        // cancel's 400 for the same failure. Rows 1 and 3 are counted but not compared.
        ASSERT_EQ(log.size(), 4) << log.join('\n').toStdString();
        EXPECT_EQ(txt(log[0]), txt(linhaLog("BuscaSMP", 500)));
        EXPECT_EQ(txt(log[2]), txt(linhaLog("CancelamentoSMP", 400)));
        EXPECT_EQ(txt(smpRomaneio()), txt(QStringLiteral("7|4567/2026")));
    }
    // The last case of the table left the fake silent.
    silencio(false);
}

// Goes through shipments with something missing, then the status words of the look-up, then a
// cancel the service accepts without cancelling. Each part sets the shipment again, since the part
// before has changed it.
TEST_P(ApisulSmpDb, EdgeCasesOfTheShipment)
{
    const QString semSmp = QStringLiteral("azul|Romaneio não possui SMP, necessita ser enviado");
    // id without "/": the send sees an SMP, the look-up and the cancel none
    exec("UPDATE KAVRO_VEN.ROMANEIO SET ID_INTEGRACAO_APISUL = '4567' WHERE SEQUENCIAL_ROMANEIO = 54101");
    {
        // The form lives in this block alone, so the cases below start with new ones.
        auto f = formulario();
        f->btn_EnviaClick(nullptr);
        f->btnCorrigeClick(nullptr);
        f->btnCancelaClick(nullptr);
        // Keeps the lines that speak of the SMP, one for each button, and drops the progress
        // lines.
        EXPECT_EQ(txt(linhasCor(*f).filter(QRegularExpression("SMP"))), txt((QStringList{"verde|Romaneio já possui SMP", semSmp, semSmp})));
        EXPECT_TRUE(servidor().pedidos().empty());
        EXPECT_TRUE(rowsSmp().isEmpty());
    }
    exec("UPDATE KAVRO_VEN.ROMANEIO SET ID_INTEGRACAO_APISUL = NULL WHERE SEQUENCIAL_ROMANEIO = 54101");

    // the mended accepted insert without success messages marks the shipment
    aceitaInsere(QString());
    // A case changes the fixture's shipment through SQL, sends it, and compares one element of the
    // request. The send must be accepted in each case, even without vehicle or driver.
    const struct {
        const char* nome;
        QStringList mudancas;
        const char* caminho;   // an element of the request (under Envelope)
        // A null text skips the comparison of the element; the last case uses this and is checked
        // on its points instead.
        QString esperado;
    } casos[] = {
        {"only the tractor", {"UPDATE KAVRO_VEN.ROMANEIO SET PLACA_CARRETA = NULL WHERE SEQUENCIAL_ROMANEIO = 54101"},
         "Body/InsereSMP/smp/Veiculos",
         "<Veiculos><VeiculoModeloIntegracao><Autonomo>true</Autonomo><EmitenteCNPJ>11222333000181</EmitenteCNPJ><IdPerfil>1</IdPerfil>"
         "<IdTipoClassificacao>1</IdTipoClassificacao><IdTipoFaturamento>2</IdTipoFaturamento><Placa>ABC1D23</Placa>"
         "<Rastreadores><RastreadorModeloIntegracao><EmitenteCNPJ>11222333000181</EmitenteCNPJ><IdFabricante>12</IdFabricante>"
         "<IdTipoComunicacao>3</IdTipoComunicacao><Numero>RST-998</Numero></RastreadorModeloIntegracao></Rastreadores>"
         "<TipoVeiculo>CAVALO MECANICO</TipoVeiculo></VeiculoModeloIntegracao></Veiculos>"},
        {"no equipment row", {"UPDATE KAVRO_VEN.ROMANEIO SET CODIGO_VEICULO = 9999 WHERE SEQUENCIAL_ROMANEIO = 54101"},
         "Body/InsereSMP/smp/Veiculos", "<ausente>"},
        {"driver without entity", {"UPDATE KAVRO_VEN.ROMANEIO SET CODIGO_MOTORISTA = 5402 WHERE SEQUENCIAL_ROMANEIO = 54101"},
         "Body/InsereSMP/smp/Motoristas", "<ausente>"},
        {"all orders abroad",
         {"UPDATE KAVRO_VEN.PEDIDO SET CODIGO_CLIENTE = 5423, CODIGO_CLIENTE_REMESSA = NULL, SEQUENCIAL_LOCAL_ENTREGA = NULL"},
         "Body/InsereSMP/smp/Pontos",
         "<Pontos><SMPPontoModeloIntegracao><Apelido>FRIGORIFICO SAO JOAO LTDA</Apelido><CEP>79000-000</CEP><Cidade>CAMPO GRANDE</Cidade>"
         "<Endereco>RUA DAS INDUSTRIAS,100</Endereco><Estado>MS</Estado><IdTipoPontoSMP>1</IdTipoPontoSMP>"
         "<Identificador>541 - FRIGORIFICO SAO JOAO LTDA</Identificador><Pais>BR</Pais><TempoPermanencia>1</TempoPermanencia>"
         "</SMPPontoModeloIntegracao></Pontos>"},
        {"a delivery without loading order comes right after the origin",
         {"UPDATE KAVRO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = NULL WHERE SEQUENCIAL_PEDIDO IN (54201, 54203)"},
         "Body/InsereSMP/smp/Pontos/SMPPontoModeloIntegracao", QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Brings the shipment back before each case, which also removes the SMP the case before
        // received; with it the send would stop early.
        restauraRomaneio();
        for (const QString& m : c.mudancas)
            exec(m);
        // Makes this case's request number 0, the one elementoPedido reads when no index is given.
        servidor().limpaPedidos();
        auto f = formulario();
        f->btn_EnviaClick(nullptr);
        if (!c.esperado.isNull()) {
            EXPECT_EQ(txt(elementoPedido(c.caminho)), txt(c.esperado));
        }
        // The reply has no messages at all, so the closing line follows the two progress lines
        // directly.
        EXPECT_EQ(txt(linhasCor(*f).mid(2)), txt(QStringList{"verde|SMP Inserido"}));
        EXPECT_EQ(txt(smpRomaneio()), txt(QStringLiteral("7|4567/2026")));
        EXPECT_TRUE(f->vViagemFaturada);
        // The case is recognised by the start of its name, so renaming it would drop this check
        // without a failure.
        if (QLatin1String(c.nome).startsWith(QLatin1String("a delivery"))) {
            pugi::xml_document doc;
            xml::parse(doc, servidor().pedidos().at(0).corpo);
            QStringList pontos;
            // Writes each point as identifier:type:load, the last being 1 when Cargas is present;
            // the origin gives 1:0 and a delivery 2:1.
            for (const pugi::xml_node& p : xml::descendants(doc.document_element(), "SMPPontoModeloIntegracao"))
                pontos << xml::textAt(p, "Identificador") + ':' + xml::textAt(p, "IdTipoPontoSMP") + ':'
                              + QString::number(xml::child(p, "Cargas") ? 1 : 0);
            // With no loading order, customer 5421 moves ahead of 5422, whose order is 2. In the
            // golden request, where it has order 1, it comes after.
            EXPECT_EQ(txt(pontos), txt((QStringList{"541 - FRIGORIFICO SAO JOAO LTDA:1:0", "5421 - ACOUGUE CONCEICAO:2:1",
                                           "5422 - MERCADO BOA VISTA:2:1"})));
        }
    }
    // The last case left orders without a loading order and an SMP on the shipment.
    restauraRomaneio();

    // look-up words: only the three exact ones free the shipment; a reply without SMP is an empty status
    const struct {
        // Compared with case and accents: "cancelada" and "Nao aprovada" do not count. The third
        // word that frees the shipment, "Não aprovada", is covered by the look-up test above.
        QString status;
        bool libera;
    } palavras[] = {{"cancelada", false}, {"Nao aprovada", false}, {"Recusado", false}, {"Em andamento", false},
                    {"", false}, {"Cancelada", true}, {"Recusada", true}};
    for (const auto& p : palavras) {
        SCOPED_TRACE(p.status.toStdString());
        exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '7', ID_INTEGRACAO_APISUL = '4567/2026' WHERE SEQUENCIAL_ROMANEIO = 54101");
        // For the empty status the whole SMP element is left out of the reply.
        const QString smp = p.status.isEmpty() ? QString() : "<a:SMP><Status>" + p.status + "</Status></a:SMP>";
        respondeSmp(acao("BuscaSMP"), 200, respostaSmp("BuscaSMP", "<TransacaoOk>true</TransacaoOk>" + smp));
        auto f = formulario();
        f->btnCorrigeClick(nullptr);
        // An empty line has no fragment, so it is reported as "preto" whatever colour it was
        // written with.
        EXPECT_EQ(txt(linhasCor(*f).value(2)), txt((p.status.isEmpty() ? "preto|" : "verde|") + p.status));
        EXPECT_EQ(txt(smpRomaneio()), txt(p.libera ? QStringLiteral("0|") : QStringLiteral("7|4567/2026")));
    }

    // an accepted cancel without SMPCancelada changes, shows and writes nothing
    exec("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG");
    exec("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = '7', ID_INTEGRACAO_APISUL = '4567/2026' WHERE SEQUENCIAL_ROMANEIO = 54101");
    // The transaction is accepted but SMPCancelada is false; the two flags are separate, and
    // freeing the shipment needs the second.
    respondeSmp(acao("CancelaSMP"), 200, respostaSmp("CancelaSMP", "<TransacaoOk>true</TransacaoOk><a:SMPCancelada>false</a:SMPCancelada>"));
    auto f = formulario();
    f->btnCancelaClick(nullptr);
    // Just the two progress lines: neither a success nor an error is shown.
    EXPECT_EQ(txt(linhasCor(*f)), txt((QStringList{"preto|Executando Autenticação", "preto|Cancelando Romaneio:54101"})));
    EXPECT_EQ(txt(smpRomaneio()), txt(QStringLiteral("7|4567/2026")));
    EXPECT_TRUE(rowsSmp().isEmpty());
}

// Checks two ways for an action to end before any call: a setting left empty, which writes no log
// row, and a token that is not a number, which does.
TEST_P(ApisulSmpDb, MissingSettingsOrTokenEndTheAction)
{
    for (const char* chave : {"apisul/endereco", "apisul/espaco_nomes", "apisul/raiz_contratos"}) {
        SCOPED_TRACE(chave);
        // Kept so that the setting can be put back and the next round has one setting missing, not
        // two.
        const QVariant antes = setting(QLatin1String(chave));
        setSetting(QLatin1String(chave), QString());
        auto f = formulario();
        f->btn_EnviaClick(nullptr);
        f->btnCorrigeClick(nullptr);
        const QString linha = QStringLiteral("vermelho|Atenção, serviço SMP não configurado: falta a configuração \"%1\".")
                                  .arg(QLatin1String(chave));
        // The same line twice, one from each button, naming the setting that is empty.
        EXPECT_EQ(txt(linhasCor(*f).filter(QStringLiteral("vermelho"))), txt((QStringList{linha, linha})));
        setSetting(QLatin1String(chave), antes);
    }
    // Checked after the loop, so it covers the three settings together.
    EXPECT_TRUE(servidor().pedidos().empty());
    EXPECT_TRUE(rowsSmp().isEmpty());

    // a token that is not a whole number: the send's own handler shows it and logs 500
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = 'abc' WHERE ID_INTEGRACAO_API = 541");
    auto f = formulario();
    f->btn_EnviaClick(nullptr);
    // Here the progress lines are shown first, and the error takes the place where a reply would
    // be reported.
    EXPECT_EQ(txt(linhasCor(*f).mid(2)), txt(QStringList{"vermelho|Erro: 'abc' não é um valor inteiro válido"}));
    EXPECT_EQ(txt(rowsSmp()), txt(QStringList{linhaLog("InsereSMP", 500)}));
    // The token is converted before the request goes out, so the fake sees nothing although the
    // log has a row.
    EXPECT_TRUE(servidor().pedidos().empty());
}

// Runs the fixture's tests once for each database; the tests below it need none.
KAVRO_DB_TEST_SUITE(ApisulSmpDb);

// The binding's tables: the operations in the interface's order with their contracts, and the
// lists named after their items.
TEST(ApisulLogProd, OperationsAndNamedTypes)
{
    QStringList nomes;
    for (const OperacaoSmp& o : operacoesSmp())
        nomes << QLatin1String(o.nome);
    EXPECT_EQ(txt(nomes), txt((QStringList{"InsereSMP", "BuscaSMP", "BuscaListaSMP", "CancelaSMP", "InserePontoSMP", "FinalizaSMP",
                                  "BuscaTiposCarga", "BuscaTipoCarga", "BuscaSMPPlanoViagem", "AtualizaPreSMPCarregamento",
                                  "ReprogramaSMP", "InserePreSMP"})));
    // Each operation takes the token as its first parameter, declared as an int.
    for (const OperacaoSmp& o : operacoesSmp())
        EXPECT_STREQ(o.parametros[0], "token:int") << o.nome;
    // Index 11 is InserePreSMP, the last of the list above; its result contract lies under
    // Negocio.
    EXPECT_STREQ(operacoesSmp()[11].contratoResultado, "ApisulLog.Negocio.Integracao.Modelo.Retorno");
    // Types without an item are not lists and have no name to derive. For a list the name is
    // "ArrayOf" followed by the item's name.
    for (const TipoNomeadoSmp& t : tiposNomeadosSmp())
        if (t.item) {
            EXPECT_EQ(txt(QLatin1String(t.nome)), txt("ArrayOf" + QLatin1String(t.item)));
        }

    // element order: upper case before lower case
    EXPECT_STREQ(kTipoVeiculoModeloIntegracao.elementos[0].nome, "ANTT");
    EXPECT_STREQ(kTipoVeiculoModeloIntegracao.elementos[1].nome, "Altura");
    // the reply's base record first
    EXPECT_STREQ(kTipoRetornoInsereSMP.elementos[0].nome, "MensagensErro");
    EXPECT_STREQ(kTipoRetornoInsereSMP.elementos[3].nome, "MensagensSucesso");
    // a long keeps its 64 bits, an int its 32
    RegistroSoap r(kTipoRetornoInsereSMP);
    // The same value goes into both fields. IdSMP returns it whole, while NumeroSMP keeps the low
    // 32 bits: 9000000001 less twice 4294967296 is 410065409.
    r.defineInteiro("IdSMP", 9000000001LL);
    r.defineInteiro("NumeroSMP", 9000000001LL);
    EXPECT_EQ(r.inteiro("IdSMP"), 9000000001LL);
    EXPECT_EQ(r.inteiro("NumeroSMP"), qint64(qint32(9000000001LL)));
}

} // namespace

namespace {

// With the flag the client reads the endpoint from the service description, and refuses one on
// another server; the component records where it bound and sees the request.
TEST(ApisulLogProd, BindsThroughTheServiceDescription)
{
    test::ScopedSettings configuracoes;
    // Declared before the server because the route below holds a reference to it and must not
    // outlive it.
    QString local;
    test::FakeHttpServer servidor;
    setSetting(QStringLiteral("apisul/endereco"), servidor.url() + kCaminhoSmp);
    setSetting(QStringLiteral("apisul/espaco_nomes"), kEspacoSmp);
    setSetting(QStringLiteral("apisul/raiz_contratos"), kRaizSmp);
    local = servidor.url() + QStringLiteral("/porta.svc");
    // Answers the description when the query asks for singleWsdl and 404 otherwise. The address is
    // read on each request, so changing `local` later changes the next description.
    servidor.rota("GET", kCaminhoSmp, [&local](const test::PedidoHttp& p) {
        test::RespostaHttp r;
        r.status = p.consulta.contains(QStringLiteral("singleWsdl")) ? 200 : 404;
        // Two ports are described and the wrong one stands first, so a client that took the first
        // port would not reach the fake.
        r.corpo = QStringLiteral("<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                                 "<wsdl:service name=\"SMP\"><wsdl:port name=\"Outra\" binding=\"b\"><soap:address location=\"http://127.0.0.1:1/x\"/></wsdl:port>"
                                 "<wsdl:port name=\"BasicHttpBinding_ISMP\" binding=\"b\"><soap:address location=\"%1\"/></wsdl:port>"
                                 "</wsdl:service></wsdl:definitions>")
                      .arg(local)
                      .toUtf8();
        return r;
    });
    // The call is expected at the described address; nothing is registered for a POST at the
    // configured path.
    servidor.rota("POST", QStringLiteral("/porta.svc"), [](const test::PedidoHttp&) {
        test::RespostaHttp r;
        r.corpo = respostaSmp("CancelaSMP", "<TransacaoOk>true</TransacaoOk><a:SMPCancelada>true</a:SMPCancelada>");
        return r;
    });
    ComponenteSoap componente;
    QStringList vistos;
    // Notes the operation and whether the request carried token 5, giving "CancelaSMP:1" when it
    // did.
    componente.OnBeforeExecute = [&vistos](const QString& metodo, const QByteArray& pedido) {
        vistos << metodo + ':' + QString::number(pedido.contains("<token>5</token>"));
    };
    RegistroSoap cancela(kTipoCancelaSMPModeloIntegracao);
    cancela.defineInteiro("NumeroSMP", 1);
    // The first argument asks for binding through the description; the component is passed in so
    // that its fields can be read after the call.
    const RegistroSoap r = ObterClienteSMP(true, {}, &componente)->CancelaSMP(5, cancela);
    EXPECT_TRUE(r.flag("SMPCancelada"));
    EXPECT_EQ(txt(componente.WSDLLocation), txt(servidor.url() + kCaminhoSmp + "?singleWsdl"));
    EXPECT_EQ(txt(componente.Service + '/' + componente.Port), "SMP/BasicHttpBinding_ISMP");
    // The address in use is the one from the description, not the one from the setting.
    EXPECT_EQ(txt(componente.URL), txt(local));
    EXPECT_EQ(txt(vistos), "CancelaSMP:1");

    // The next description names another host. Getting the client must already fail, before an
    // operation is called.
    local = QStringLiteral("http://10.255.255.1/porta.svc");
    EXPECT_THROW(ObterClienteSMP(true), Error);
}

} // namespace
