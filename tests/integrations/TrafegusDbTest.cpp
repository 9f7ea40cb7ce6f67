// The Trafegus operations of the trip-monitoring form against a fake Trafegus service on 127.0.0.1:
// the whole send (the four look-ups and their sends, the trip insert and effect) as recorded
// exchanges, the cancel and the three updates; the look-ups and sends by reply; the trip document
// against its golden file and its edge cases; the trip's status and its bad replies.
#include "ClienteExternoLimite.h"
#include "IntegracaoTestSupport.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/ViagemTrafegus.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QFile>
#include <QTextEdit>
#include <QTimeZone>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Exercises the trip-monitoring form from end to end: a seeded shipment in the database, the real
// form on top of it, and a fake HTTP service whose replies are set by method and path.
// formulario() prepares and logs in a form and responde() sets a reply; trocas(), rowsLog() and
// statusRomaneio() read back the requests, the log rows and the shipment's stored state. Replies
// must be set before the operation that needs them. Several tests reuse one form across calls, and
// they clear its lines and its vErro flag where a check depends on the latest call alone.
const QString kSenhaTrafegus = QStringLiteral("Tr4fegus-S3nha");

// 10:20 at three hours behind UTC
QDateTime relogioTrafegus() { return QDateTime(QDate(2025, 4, 14), QTime(10, 20, 0), QTimeZone(-3 * 3600)); }

// Adds one reader to the real form: the lines of memoRetorno, where its operations report progress
// and failures to the user.
class FormularioTrafegus : public TF_IntegracaoMonitoramentoViagens {
public:
    QStringList linhas() const
    {
        const QString texto = memoRetorno->toPlainText();
        // Splitting an empty text would give a list with one empty string, so an empty memo is
        // answered with an empty list.
        return texto.isEmpty() ? QStringList() : texto.split('\n');
    }
};

// Seeds company 62 with shipment 9062 and the rows around it: vehicle, driver, assistant, carrier,
// four orders, two invoices and three CTE rows. Tests change these rows in place, and the numbers
// given here come back in their expected requests and log lines.
class TrafegusDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        if (IsSkipped())
            return;
        // The dialog service is a global pointer to a member of this fixture, so TearDown has to
        // take it back. Yes is the default answer, so a confirmation does not wait for a user.
        ui::setDialogService(&dialogos_);
        dialogos_.setDefaultAnswer(ui::Button::Yes);
        setSetting(QStringLiteral("integracoes/tempo_limite_s"), 5);
        // Kept as text so that the leading zero survives; the service must receive 042 in the
        // X-App-Trafegus header.
        setSetting(QStringLiteral("monitoramento/trafegus_aplicacao"), QStringLiteral("042"));
        // The trip document is compared with a golden file as text, so the time the form sees must
        // be the same on each run. documento() passes the same moment directly.
        relogio_ = std::make_unique<ScopedWorkstationClock>(relogioTrafegus());

        db::Query a(db());
        a.sql() << "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA)"
                << " VALUES (62, 'Trafegus', :URL, 'frigo', :SENHA)";
        a.paramByName("URL").setAsString(servidor().url());
        a.paramByName("SENHA").setAsString(kSenhaTrafegus);
        a.execSql();
        int id = 6201;
        for (const char* r : {"Authenticate:/login", "BuscarVeiculo:/veiculos/", "EnviarVeiculo:/veiculos", "AtualizarVeiculo:/veiculos/",
                              "BuscarMotorista:/motoristas/", "EnviarMotorista:/motoristas", "AtualizarMotorista:/motoristas/",
                              "BuscarAjudante:/ajudantes/", "EnviarAjudante:/ajudantes", "AtualizarAjudante:/ajudantes/",
                              "BuscarTransportador:/transportadores/", "EnviarTransportador:/transportadores", "InserirViagem:/viagens",
                              "AtualizarViagem:/viagens/:id_viagem/status/:id_viagem", "cancelarViagem:/viagens/:id_viagem/cancelar"}) {
            // Only the first colon separates name and path, because some paths hold colons of
            // their own: AtualizarViagem must keep /viagens/:id_viagem/status/:id_viagem whole.
            // section(':', 1) returns everything from the second field to the end.
            const QStringList p = QString::fromLatin1(r).split(':').mid(0, 1) + QStringList{QString::fromLatin1(r).section(':', 1)};
            // The resources get ids 6201 to 6215 under API 62, with the path kept in the
            // STORED_PROCEDURE column.
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
                                " STORED_PROCEDURE) VALUES (%1, 62, '%2', '%3')")
                     .arg(id++)
                     .arg(p[0], p[1]));
        }
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, ENDERECO, NUMERO, BAIRRO, CEP, CIDADE, UF)"
             " VALUES (62, 'FRIGORIFICO SUL LTDA', 'Frigo Sul', '10200300000144', 'Rod. BR-116', '1500', 'Distrito', '95000-000',"
             " 'CAXIAS DO SUL', 'RS')");
        // Ties the company to API row 62, whose address and credentials the form then uses.
        // Without this link the form would have no API to call.
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_CARGA_TRAFEGUS, CODIGO_PGR_PADRAO)"
             " VALUES (62, 'T', 62, 5)");
        // TIPO_RODADO 03 is sent as vehicle type 2, while 09 of the next model has no counterpart
        // and is sent empty. The vehicle starts on model 1, and a later test moves it to model 2.
        exec("INSERT INTO KAVRO_FRO.MODELO (ID_MODELO, DESCRICAO, TIPO_RODADO) VALUES (1, 'CAVALO 6X2', '03')");
        exec("INSERT INTO KAVRO_FRO.MODELO (ID_MODELO, DESCRICAO, TIPO_RODADO) VALUES (2, 'BITREM', '09')");
        // The plate is stored with a blank, while the requests must carry ABC1D23.
        exec("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, UF_PLACA, ATIVO_INATIVO, ID_MODELO)"
             " VALUES (501, 62, 'ABC 1D23', 'RS', 'A', 1)");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (900, 'JOSE', '12345678909')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (901, 'PEDRO', '98765432100')");
        // Driver and assistant are both employees; only the shipment's columns tell them apart.
        // Their document numbers are in ENTIDADE, reached through ID_ENTIDADE, and the log uses
        // that id, 900 or 901, as its key.
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (9, 'JOSE MOTORISTA', 900)");
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (10, 'PEDRO AJUDANTE', 901)");
        exec("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC, ID_ENTIDADE)"
             " VALUES (30, 'TRANSPORTES BOA VIAGEM LTDA', '11222333000181', 930)");
        // The shipment binds vehicle 501, driver 9, carrier 30 and, as CODIGO_ENTREGADOR,
        // assistant 10. Its monitoring status and trip code are left unset, so the tests can tell
        // a stored result from a fresh shipment.
        exec("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, CODIGO_MOTORISTA, PLACA_VEICULO,"
             " SEQUENCIAL_TRANSPORTADORA, CODIGO_ENTREGADOR, POLYLINE_ROTEIRIZADOR) VALUES (9062, 62, 501, 9, 'ABC 1D23', 30, 10, 'x~yz')");
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES (1, 'BELO HORIZONTE', 'MG', 3106200)");
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES (2, 'SAO PAULO', 'SP', 3550308)");
        // the company's own client (its coordinates), three clients in Brazil and one abroad
        cliente(800, "FRIGO SUL", "'Rod. BR-116'", "'1500'", "RS", 2, "-29.1678", "-51.1794", "'10200300000144'");
        cliente(801, "AÇOUGUE SÃO JOÃO DAS CARNES NOBRES LTDA", "'Rua X'", "'10'", "MG", 1, "-19.9166813", "-43.9344931", "NULL");
        cliente(802, "MERCADO CENTRAL", "'Avenida Engenheiro Luis Carlos Berrini da Zona Sul Paulistana'", "'12345'", "SP", 2,
                "-23.5505199", "-46.6333094", "NULL");
        cliente(803, "IMPORTADORA", "'Calle 1'", "'1'", "EX", 2, "0", "0", "NULL");
        cliente(804, "EMPÓRIO SEM CTE", "'Rua das Flores'", "NULL", "SP", 2, "-23.1", "-46.2", "NULL");
        // Order 96201 refers to this place, whose street and coordinates differ from those of
        // client 801 itself. The other orders have no delivery place.
        exec("INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP,"
             " LATITUDE, LONGITUDE, ID_CIDADE) VALUES (7001, 801, 'Rua da Conceição', '250', 'Centro', 'BELO HORIZONTE', 'MG',"
             " '30110-000', -19.9191, -43.9386, 1)");
        pedido(96201, 801, 1, "7001");
        pedido(96202, 802, 2, "NULL");
        pedido(96203, 803, 3, "NULL");
        pedido(96204, 804, 4, "NULL");
        exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, VALOR_TOTAL) VALUES (7101, 62, 555, 1000.5)");
        // This invoice is linked to NOTA_FISCAL 7101, while the next has NULL there. Orders 96203
        // and 96204 have no invoice at all.
        nota(1, 96201, 801, "1000.5", "7101", "MG");
        nota(2, 96202, 802, "234.06", "NULL", "SP");
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (1, 62)");
        cte(41, 9001, "150.75", "A", 96201);
        cte(42, 9002, "80.1", "A", 96202);
        // Order 96202 now has two CTE rows, one in situation A and this one in C. Orders 96203 and
        // 96204 have none.
        cte(43, 9003, "99", "C", 96202);
    }
    void TearDown() override
    {
        // The clock and the dialog pointer are given back before the base class cleans up; the
        // pointer must not remain, since dialogos_ dies with the fixture. After a skipped SetUp
        // relogio_ is still null and reset() does nothing.
        relogio_.reset();
        ui::setDialogService(nullptr);
        test::IntegracaoDbTest::TearDown();
    }

    void cliente(int codigo, const char* nome, const char* rua, const char* numero, const char* uf, int cidade, const char* lat,
                 const char* lon, const char* cgc)
    {
        db::Query q(db());
        // Street, number, coordinates and CGC are pasted into the SQL as they come, so callers
        // pass quoted literals, numbers or NULL; uf is passed bare because the template quotes it.
        // The name is bound as a parameter and read as UTF-8 for its accents. The arg calls fill
        // the lowest markers left: %1, then %2 to %4, %5, and %6 to %8.
        q.sql() << QStringLiteral("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, NOME_FANTAZIA, ENDERECO, NUMERO, BAIRRO, CEP, UF,"
                                  " ID_CIDADE, LATITUDE, LONGITUDE, CGC) VALUES (%1, :NOME, %2, %3, 'Bairro Longo de Nome Muito Extenso', "
                                  "'01310-100', '%4', %5, %6, %7, %8)")
                       .arg(codigo)
                       .arg(QLatin1String(rua), QLatin1String(numero), QLatin1String(uf))
                       .arg(cidade)
                       .arg(QLatin1String(lat), QLatin1String(lon), QLatin1String(cgc));
        q.paramByName("NOME").setAsString(QString::fromUtf8(nome));
        q.execSql();
    }
    void pedido(int numero, int cliente, int ordem, const char* local)
    {
        // local goes in unquoted, so it must be an id such as 7001 or the word NULL.
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE,"
                            " ORDEM_CARREGAMENTO, SEQUENCIAL_LOCAL_ENTREGA, SITUACAO) VALUES (%1, 62, 9062, %2, %3, %4, 'A')")
                 .arg(numero)
                 .arg(cliente)
                 .arg(ordem)
                 .arg(QLatin1String(local)));
    }
    void nota(int numero, int pedido, int cliente, const char* valor, const char* nfe, const char* ufDest)
    {
        // numero serves as both key and invoice number. The issuing state is fixed at SP, so MG as
        // destination gives an interstate invoice and SP one within the state.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, CODIGO_CLIENTE,"
                            " SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO, VALOR_TOTAL, ID_NOTA_FISCAL, UF, UF_DEST)"
                            " VALUES (%1, %1, 62, %2, %3, 9062, %4, %5, 'SP', '%6')")
                 .arg(numero)
                 .arg(cliente)
                 .arg(pedido)
                 .arg(QLatin1String(valor), QLatin1String(nfe), QLatin1String(ufDest)));
    }
    void cte(int id, int numero, const char* valor, const char* situacao, int pedido)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, VALOR_PRESTACAO_SERVICO_TOTAL)"
                            " VALUES (%1, 62, %2, '%3', %4)")
                 .arg(id)
                 .arg(numero)
                 .arg(QLatin1String(situacao), QLatin1String(valor)));
        // The CTE's id is reused as the key of its link row, and all links hang on trip 1, which
        // SetUp inserts beforehand.
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_PEDIDO)"
                            " VALUES (%1, 1, %1, %2)")
                 .arg(id)
                 .arg(pedido));
    }
    std::unique_ptr<FormularioTrafegus> formulario()
    {
        // Company and shipment are set before FormShow, and the login comes last. The login sends
        // no request: the first test records nine exchanges and none goes to /login. It does write
        // lines, so tests that compare the whole memo clear it first.
        auto f = std::make_unique<FormularioTrafegus>();
        f->vCodigoEmpresa = 62;
        f->vSequencialRomaneio = 9062;
        f->FormShow(nullptr);
        f->Autenticacao(62, QStringLiteral("Authenticate"));
        return f;
    }
    void responde(const char* metodo, const QString& caminho, int status, const QByteArray& corpo)
    {
        // status and corpo are captured by value because the handler runs later, when a request
        // arrives. Setting a path again replaces its reply, which the tests with several cases
        // rely on. The type stays JSON even for a body that is not.
        servidor().rota(metodo, caminho, [status, corpo](const test::PedidoHttp&) {
            test::RespostaHttp r;
            r.status = status;
            r.corpo = corpo;
            r.tipo = "application/json";
            return r;
        });
    }
    // METHOD path|body of each request
    QStringList trocas()
    {
        // Joining method, path and body lets one text comparison cover a whole exchange, down to
        // the blanks in the body.
        QStringList t;
        for (const test::PedidoHttp& p : servidor().pedidos())
            t << QString::fromLatin1(p.metodo) + ' ' + p.caminho + '|' + QString::fromUtf8(p.corpo);
        return t;
    }
    // IDENTIFICADOR|SITUACAO|CHAVE|MENSAGEM_RETORNO of each log row
    QStringList rowsLog()
    {
        // The order by id gives the rows a fixed sequence, which comparing the whole list needs.
        return linhas("SELECT IDENTIFICADOR, SITUACAO, CHAVE, MENSAGEM_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    }
    // NULL columns read as empty text, so "|" means neither a status nor a trip code.
    QString statusRomaneio() { return linhas("SELECT STATUS_MONITORAMENTO, ID_VIAGEM_TRAFEGUS FROM KAVRO_VEN.ROMANEIO").value(0); }
    QString documento(FormularioTrafegus& f)
    {
        // Opens the five queries that take company and shipment and hands over the other five as
        // the form has them. Closing first matters: a test changes the shipment and asks again on
        // the same form, and a query left open would still show the old rows.
        for (db::Query* q : {&f.Q_InserirViagemTrafegus, &f.Q_VeiculoTrafegus, &f.Q_MotoristaTrafegus, &f.Q_OrigemEmpresaTrafegus,
                             &f.Q_ClienteUltimaEntregaTrafegus}) {
            q->close();
            q->paramByName(QStringLiteral("codigo_empresa")).setAsFloat(62);
            q->paramByName(QStringLiteral("sequencial_romaneio")).setAsFloat(9062);
            q->open();
        }
        ConsultasViagemTrafegus c{f.Q_InserirViagemTrafegus, f.Q_VeiculoTrafegus, f.Q_MotoristaTrafegus, f.Q_OrigemEmpresaTrafegus,
                                  f.Q_ClienteUltimaEntregaTrafegus, f.Q_LocalEntregaTrafegus, f.Q_ConhecimentosTrafegus,
                                  f.Q_NFeConhecimentosTrafegus, f.Q_ConhecimentoUltimaEntregaTrafegus, f.Q_Romaneio};
        return documentoViagemTrafegus(c, 62, 9062, relogioTrafegus());
    }
    static QString golden(const QString& nome)
    {
        QFile f(QStringLiteral(KAVRO_SOURCE_DIR "/tests/integrations/goldens/") + nome);
        // A file that cannot be opened gives empty text, not an error, so a caller has to check
        // for that before it compares.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    ui::ScriptedDialogService dialogos_;
    // Held by pointer so that SetUp can start it after the skip check and TearDown can end it
    // before the fixture is destroyed.
    std::unique_ptr<ScopedWorkstationClock> relogio_;
};

TEST_P(TrafegusDb, TheWholeSendAsRecordedExchangesThenTheCancelAndTheUpdates)
{
    // The replies choose the branch of each look-up: vehicle, assistant and carrier come back
    // without a code and are then sent, while the driver is found and is not sent.
    responde("GET", "/veiculos/ABC1D23", 200, "{\"data\":[]}");
    responde("POST", "/veiculos", 200, "{\"codigo_veiculo\":\"3101\"}");
    responde("GET", "/motoristas/12345678909", 200, "{\"data\":[{\"codigo\":\"3202\"}]}");
    responde("GET", "/ajudantes/98765432100", 200, "{}");
    responde("POST", "/ajudantes", 200, "{\"codigo_embarcador\":\"3303\"}");
    responde("GET", "/transportadores/11222333000181", 200, "{\"total\":0}");
    responde("POST", "/transportadores", 200, "{\"codigo_transportador\":\"3404\"}");
    responde("POST", "/viagens", 200, "{\"cod_viagem\":\"4455\"}");
    responde("PUT", "/viagens/4455/status/4455", 201, "{\"ok\":true}");
    responde("PUT", "/viagens/4455/cancelar", 201, "{\"ok\":true}");
    auto f = formulario();
    f->actionButton = QStringLiteral("Envia");
    // One call runs the whole chain: the look-ups with the sends they lead to, the trip's insert,
    // and its effect with the code 4455 that the insert returned.
    f->OperacaoEnvia(f->vIdApi, f->layoutIntegracao());
    EXPECT_FALSE(f->vErro);
    EXPECT_TRUE(f->vViagemFaturada);
    // Status 2 belongs to the effect; an insert alone leaves 1, as TripStatusAndBadReplies shows.
    EXPECT_EQ(statusRomaneio(), QStringLiteral("2|4455"));
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_TRAFEGUS FROM KAVRO_FRO.EQUIPAMENTO"), QStringList{"3101"});
    // The driver's 3202 comes from the data list of the look-up, the assistant's 3303 from
    // codigo_embarcador in the reply to the send. Both are stored in the same column, on their own
    // employee rows.
    EXPECT_EQ(linhas("SELECT ID_ENTIDADE, ID_MOTORISTA_TRAFEGUS FROM KAVRO_RH.FUNCIONARIO ORDER BY ID_ENTIDADE"),
              (QStringList{"900|3202", "901|3303"}));

    const QStringList t = trocas();
    // Two exchanges each for vehicle, assistant and carrier, one for the driver, one insert and
    // one effect make 9. ASSERT guards the indexing below.
    ASSERT_EQ(t.size(), 9) << t.join('\n').toStdString();
    EXPECT_EQ(t[0], "GET /veiculos/ABC1D23|");
    EXPECT_EQ(t[1], "POST /veiculos|{\"veiculo\":[{\"placa\":\"ABC1D23\",\"tipo_veiculo\":\"2\"}]}");
    EXPECT_EQ(t[2], "GET /motoristas/12345678909|");
    EXPECT_EQ(t[3], "GET /ajudantes/98765432100|");
    EXPECT_EQ(t[4], "POST /ajudantes|{\"ajudante\":[{\"cpf_ajudante\":\"98765432100\",\"nome\":\"PEDRO AJUDANTE\"}]}");
    EXPECT_EQ(t[5], "GET /transportadores/11222333000181|");
    EXPECT_EQ(t[6], "POST /transportadores|{\"transportador\":[{\"documento_transportador\":\"11222333000181\",\"tipo_pessoa\":\"pjur\","
                    "\"nome\":\"TRANSPORTES BOA VIAGEM LTDA\",\"razao_social\":\"TRANSPORTES BOA VIAGEM LTDA\"}]}");
    // trimmed() drops blank space at the ends of the golden file, such as a final line break,
    // which the body sent does not have.
    EXPECT_EQ(t[7], "POST /viagens|" + golden(QStringLiteral("viagem_trafegus.json")).trimmed());
    // The blank before the opening brace is part of the body sent, here and in the cancel.
    EXPECT_EQ(t[8], "PUT /viagens/4455/status/4455| {\"status_viagem\": {\"id_novo_status\": 1}}");
    for (const test::PedidoHttp& p : servidor().pedidos()) {
        EXPECT_EQ(p.usuario, QStringLiteral("frigo"));
        EXPECT_EQ(p.senha, kSenhaTrafegus);
        EXPECT_EQ(p.cabecalho("X-App-Trafegus"), QByteArray("042"));
        EXPECT_EQ(p.cabecalho("Content-Type"), QByteArray("application/json"));
        // the look-ups' "{}" (the fake keeps no body of a GET)
        if (p.metodo == "GET") {
            EXPECT_EQ(p.cabecalho("Content-Length"), QByteArray("2"));
        }
    }
    // Seven rows for nine requests: the look-ups of vehicle and carrier that found nothing leave
    // none, while the assistant's leaves one even without a code, with an empty message. The key
    // differs by kind: the shipment, the entity or the carrier's document.
    EXPECT_EQ(rowsLog().join('\n').toStdString(), QStringList({
                             "EnviarVeiculo Placa: ABC1D23 INCLUSÃO|Integração Concluida|9062|Sucesso",
                             "BuscarMotorista Romaneio: 9062 CONSULTA|Integração Concluida|900|Sucesso",
                             "BuscarAjudante Romaneio:9062 CONSULTA|Integração Concluida|901|",
                             "EnviarAjudante Romaneio: 9062 INCLUSÃO|Integração Concluida|901|",
                             "EnviarTransportador Romaneio: 9062 INCLUSÃO|Integração Concluida|11222333000181|Sucesso",
                             "InserirViagem Romaneio: 9062 INCLUSÃO|Integração Concluida|9062|Sucesso",
                             "Efetivando viagem INCLUSÃO|Integração Concluida|9062|Sucesso",
                         }).join('\n').toStdString());

    // the cancel of an effected trip
    servidor().limpaPedidos();
    f->actionButton = QStringLiteral("Cancela");
    // The cancel moves the status from 2 to 3 and keeps the trip code. Its body asks for
    // id_novo_status 2, where the effect asked for 1.
    EXPECT_TRUE(f->CancelarViagem(62, QStringLiteral("cancelarViagem")));
    EXPECT_EQ(statusRomaneio(), QStringLiteral("3|4455"));
    EXPECT_EQ(trocas(), QStringList{"PUT /viagens/4455/cancelar| {\"status_viagem\": {\"id_novo_status\": 2}}"});

    // the updates no caller uses: the stored code in the driver's address, the object alone
    servidor().limpaPedidos();
    responde("PUT", "/veiculos/ABC1D23", 200, "{\"data\":{\"codigo\":\"3111\"}}");
    responde("PUT", "/motoristas/3202", 200, "{\"codigo\":\"3222\"}");
    responde("PUT", "/ajudantes/98765432100", 200, "{\"codigo_embarcador\":\"3333\"}");
    // The send stored new codes in the database, so the shipment's data is read again before the
    // updates; the driver's address needs the stored 3202.
    f->CarregaDadosRomaneio(62, 9062);
    EXPECT_TRUE(f->AtualizarVeiculo(62, QStringLiteral("AtualizarVeiculo")));
    EXPECT_TRUE(f->AtualizarMotorista(62, QStringLiteral("AtualizarMotorista")));
    EXPECT_TRUE(f->AtualizarAjudante(62, QStringLiteral("AtualizarAjudante")));
    EXPECT_EQ(trocas(), (QStringList{
                            "PUT /veiculos/ABC1D23|{\"placa\":\"ABC1D23\",\"tipo_veiculo\":\"2\"}",
                            "PUT /motoristas/3202|{\"cpf_motorista\":\"12345678909\",\"nome\":\"JOSE MOTORISTA\"}",
                            "PUT /ajudantes/98765432100|{\"cpf_ajudante\":\"98765432100\",\"nome\":\"PEDRO AJUDANTE\"}",
                        }));
    // The three replies hold the code in different places, data.codigo, codigo and
    // codigo_embarcador, and each new code replaces the one stored before.
    EXPECT_EQ(linhas("SELECT ID_INTEGRACAO_TRAFEGUS FROM KAVRO_FRO.EQUIPAMENTO"), QStringList{"3111"});
    EXPECT_EQ(linhas("SELECT ID_ENTIDADE, ID_MOTORISTA_TRAFEGUS FROM KAVRO_RH.FUNCIONARIO ORDER BY ID_ENTIDADE"),
              (QStringList{"900|3222", "901|3333"}));
    EXPECT_FALSE(textosLog().contains(kSenhaTrafegus));
}

TEST_P(TrafegusDb, LookUpsAndSendsByReply)
{
    const QString comunicacao = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API");
    // Each row is one reply to the driver's look-up and what must follow from it. The code may
    // stand at the top, inside an object or in a list, where the first one counts: 73, not 99. A
    // reply without a code leads to a send, and a 404 to an exception.
    const struct {
        const char* caso;
        int statusBusca;
        QByteArray busca;
        QByteArray envio;            // empty: no send expected
        const char* excecao;         // message reaching the caller; empty: none
        const char* codigo;          // the driver's code afterwards
        QStringList linhas;          // the form's lines after the login's
        bool erro;
    } casos[] = {
        {"code found", 200, "{\"codigo\":\"71\"}", "", "", "71",
         {"Buscando motorista", "Motorista encontrado, iniciando atualização do motorista"}, false},
        {"nested code", 200, "{\"motorista\":{\"codigo\":\"72\"}}", "", "", "72",
         {"Buscando motorista", "Motorista encontrado, iniciando atualização do motorista"}, false},
        {"code in an array", 200, "{\"lista\":[{\"codigo\":\"73\"},{\"codigo\":\"99\"}]}", "", "", "73",
         {"Buscando motorista", "Motorista encontrado, iniciando atualização do motorista"}, false},
        {"no code: sent", 200, "{\"lista\":[]}", "{\"codigo_motorista\":\"74\"}", "", "74",
         {"Buscando motorista", "Motorista não encontrado, iniciando inclusão do motorista", "Enviando Motorista",
          "Motorista enviado com sucesso!"},
         false},
        {"send without code nor error", 200, "{}", "{\"ok\":1}", "", "",
         {"Buscando motorista", "Motorista não encontrado, iniciando inclusão do motorista", "Enviando Motorista", "Falha! "}, true},
        {"send with errors", 200, "{}", "{\"error\":[\"CPF inválido\"]}", "", "",
         {"Buscando motorista", "Motorista não encontrado, iniciando inclusão do motorista", "Enviando Motorista",
          "Falha! [\"CPF inválido\"]"},
         true},
        {"404", 404, "{\"message\":\"not found\"}", "", "Falha de Comunicação, verifique a URL no Cadastro de API", "",
         {"Buscando motorista", "Atenção! Falha na Busca de Motorista - {\"message\":\"not found\"}"}, false},
    };
    for (const auto& c : casos) {
        // Without this a code stored by an earlier case would still be there when the next one
        // expects none.
        exec("UPDATE KAVRO_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS = NULL");
        exec("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG");
        servidor().limpaPedidos();
        responde("GET", "/motoristas/12345678909", c.statusBusca, c.busca);
        // The route is set even where no send is expected; a stray POST would then be caught by
        // the request count below.
        responde("POST", "/motoristas", 200, c.envio);
        auto f = formulario();
        f->memoRetorno->clear();
        QString excecao;
        try {
            // True comes back even when the send failed, which shows only in vErro and the lines.
            // The 404 leaves through the exception instead.
            EXPECT_TRUE(f->BuscarMotorista(62, QStringLiteral("BuscarMotorista")));
        } catch (const Error& e) {
            excecao = e.message();
        }
        EXPECT_EQ(excecao, QString::fromUtf8(c.excecao)) << c.caso;
        EXPECT_EQ(f->linhas(), c.linhas) << c.caso;
        EXPECT_EQ(f->vErro, c.erro) << c.caso;
        EXPECT_EQ(linhas("SELECT ID_MOTORISTA_TRAFEGUS FROM KAVRO_RH.FUNCIONARIO WHERE ID_ENTIDADE = 900").value(0), QLatin1String(c.codigo))
            << c.caso;
        // A driver who is found makes one request: the line announces an update, but no PUT
        // follows it.
        EXPECT_EQ(trocas().size(), c.envio.isEmpty() ? 1 : 2) << c.caso;
        if (!c.envio.isEmpty()) {
            EXPECT_EQ(trocas().value(1), "POST /motoristas|{\"motorista\":[{\"cpf_motorista\":\"12345678909\",\"nome\":\"JOSE MOTORISTA\"}]}")
                << c.caso;
        }
        // The look-up that found nothing leaves no row; the single row belongs to the failed send
        // and is keyed by the driver's entity 900.
        if (c.erro) {
            EXPECT_EQ(rowsLog(), QStringList{"EnviarMotorista Romaneio: 9062 INCLUSÃO|Integração Pendente (Falha)|900|Falha"}) << c.caso;
        }
        if (c.statusBusca == 404) {
            // After the exception the form still holds what failed: the resource, the HTTP status,
            // the identifier and the message.
            EXPECT_EQ(f->vRecurso, QStringLiteral("BuscarMotorista"));
            EXPECT_EQ(f->vStatusCode, 404);
            EXPECT_EQ(f->vIdentificador, QStringLiteral("BuscarMotorista Romaneio: 9062"));
            EXPECT_EQ(f->vMsgRetorno, QStringLiteral("Falha"));
            EXPECT_EQ(excecao, comunicacao);
        }
    }

    // a vehicle type outside the table is sent empty; the vehicle send's failure names the look-up
    exec("UPDATE KAVRO_FRO.EQUIPAMENTO SET ID_MODELO = 2");
    exec("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG");
    servidor().limpaPedidos();
    responde("GET", "/veiculos/ABC1D23", 200, "{}");
    // error may be a plain text as well as a list. The form shows its raw JSON, which is why the
    // expected line has quotes around placa.
    responde("POST", "/veiculos", 200, "{\"error\":\"placa\"}");
    auto v = formulario();
    EXPECT_TRUE(v->BuscarVeiculoTrafegus(62, QStringLiteral("BuscarVeiculo")));
    EXPECT_EQ(trocas().value(1), "POST /veiculos|{\"veiculo\":[{\"placa\":\"ABC1D23\",\"tipo_veiculo\":\"\"}]}");
    EXPECT_EQ(v->linhas().last(), QStringLiteral("Falha! \"placa\""));
    EXPECT_TRUE(v->vErro);
    EXPECT_EQ(rowsLog().join('\n').toStdString(), "EnviarVeiculo Placa: ABC1D23 INCLUSÃO|Integração Pendente (Falha)|9062|Falha");

    // the assistant: found, with its identifier without a blank; a reply whose code is nested only fails
    servidor().limpaPedidos();
    exec("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG");
    responde("GET", "/ajudantes/98765432100", 200, "{\"codigo\":\"81\"}");
    auto a = formulario();
    EXPECT_TRUE(a->BuscarAjudante(62, QStringLiteral("BuscarAjudante")));
    EXPECT_EQ(linhas("SELECT ID_MOTORISTA_TRAFEGUS FROM KAVRO_RH.FUNCIONARIO WHERE ID_ENTIDADE = 901"), QStringList{"81"});
    EXPECT_EQ(rowsLog().join('\n').toStdString(), "BuscarAjudante Romaneio:9062 CONSULTA|Integração Concluida|901|Sucesso");
    // The driver's look-up accepts a code nested like this one, while the assistant's raises.
    responde("GET", "/ajudantes/98765432100", 200, "{\"dados\":{\"codigo\":\"82\"}}");
    EXPECT_THROW(a->BuscarAjudante(62, QStringLiteral("BuscarAjudante")), Error);
    // The body held is still the look-up's own {}, so the exception came before a send was
    // prepared.
    EXPECT_EQ(a->vJsonEnvio, QStringLiteral("{}"));
    EXPECT_EQ(a->linhas().last(), QStringLiteral("Atenção! Falha na Busca do Ajudante - {\"dados\":{\"codigo\":\"82\"}}"));

    // only the second assistant: nothing looked up nor registered
    exec("UPDATE KAVRO_VEN.ROMANEIO SET CODIGO_ENTREGADOR = NULL, CODIGO_ENTREGADOR2 = 10");
    servidor().limpaPedidos();
    // A new form is made so that the shipment is read with its changed assistant columns.
    auto s = formulario();
    // The query does report an assistant, because the second column is filled, yet the look-up
    // returns true without a request.
    EXPECT_EQ(s->Q_BuscaAjudanteRomaneio.fieldByName("possui_entregador").asInteger(), 1);
    EXPECT_TRUE(s->BuscarAjudante(62, QStringLiteral("BuscarAjudante")));
    EXPECT_TRUE(trocas().isEmpty());
}

TEST_P(TrafegusDb, ConfigurationFailuresStopBeforeAnyRequest)
{
    // Removes two rows that SetUp added, so the names passed below have no path to call.
    exec("DELETE FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO IN ('BuscarMotorista', 'BuscarVeiculo')");
    auto f = formulario();
    // the driver's look-up raises the frame's message; the others abort silently
    try {
        f->BuscarMotorista(62, QStringLiteral("BuscarMotorista"));
        ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), mensagemRecursoAusenteMonitoramento(QStringLiteral("BuscarMotorista"), 62));
    }
    // Set although no request was made, so 999 is not a status that came from the service.
    EXPECT_EQ(f->vStatusCode, 999);
    EXPECT_EQ(f->vRecurso, QStringLiteral("BuscarMotorista"));
    EXPECT_THROW(f->BuscarVeiculoTrafegus(62, QStringLiteral("BuscarVeiculo")), Abort);
    EXPECT_EQ(f->vRecurso, QStringLiteral("BuscarVeiculo"));

    setSetting(QStringLiteral("monitoramento/trafegus_aplicacao"), QString());
    // Clears the lines of the login and of the two failures above, so that the index below counts
    // from the insert's own first line.
    f->memoRetorno->clear();
    EXPECT_THROW(f->InserirViagem(62, QStringLiteral("InserirViagem")), Abort);
    EXPECT_EQ(f->vRecurso, QStringLiteral("InserirViagem"));
    // The message is the second line: the insert writes one before it finds the application's
    // identifier missing.
    EXPECT_EQ(f->linhas().value(1), QStringLiteral("Atenção, identificador da aplicação Trafegus (monitoramento/trafegus_aplicacao) não "
                                                   "configurado nesta estação, nenhuma requisição enviada."));
    // Covers the login and the three failed calls together.
    EXPECT_TRUE(servidor().pedidos().empty());
}

TEST_P(TrafegusDb, TheTripDocumentAndItsEdgeCases)
{
    auto f = formulario();
    const QString texto = documento(*f);
    const QString esperado = golden(QStringLiteral("viagem_trafegus.json"));
    // golden() answers an unreadable file with empty text; stopping here reports that instead of a
    // misleading difference.
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(texto, esperado.trimmed()) << texto.toStdString();

    // no driver: an empty array; a cancelled shipment: one empty trip object
    exec("UPDATE KAVRO_VEN.ROMANEIO SET CODIGO_MOTORISTA = NULL");
    EXPECT_TRUE(documento(*f).contains(QStringLiteral("\"motoristas\": [],")));
    exec("UPDATE KAVRO_VEN.ROMANEIO SET SITUACAO = 'C'");
    // The list keeps one entry, an empty object, and does not become an empty list. The two-blank
    // indentation is part of the comparison.
    EXPECT_EQ(documento(*f), QStringLiteral("{\n  \"viagem\": [\n    {}\n  ]\n}"));

    // Milliseconds are padded to three digits, 5 becoming 005, and UTC is written as Z.
    EXPECT_EQ(textoIsoTrafegus(QDateTime(QDate(2025, 4, 14), QTime(13, 30, 0, 5), QTimeZone::utc())),
              QStringLiteral("2025-04-14T13:30:00.005Z"));
    // An offset of 5 * 3600 + 1800 seconds is written as +05:30, and the clock time stays local.
    EXPECT_EQ(textoIsoTrafegus(QDateTime(QDate(2025, 4, 14), QTime(8, 0), QTimeZone(5 * 3600 + 1800))),
              QStringLiteral("2025-04-14T08:00:00.000+05:30"));
    // The street is trimmed, and the comma stays even without a number.
    EXPECT_EQ(logradouroTrafegus(QStringLiteral(" Rua A "), QString()), QStringLiteral("Rua A,"));
    // The street is cut, not the number: ",123" takes 4 characters, so 46 of the 60 x remain and
    // the total is 50.
    EXPECT_EQ(logradouroTrafegus(QString(60, QLatin1Char('x')), QStringLiteral("123")), QString(46, QLatin1Char('x')) + ",123");
}

// The trip's insert, every request of it sent to a server of bad replies (tests/support/
// ClienteExternoLimite.h): each ends in the form's own failure (raised, or its failure flag with the
// progress lines as what the user reads), short and without the service's password.
TEST_P(TrafegusDb, BadRepliesEndInTheFormsOwnShortFailureWithoutThePassword)
{
    test::FakeRespostaGrande ruim;
    auto f = formulario();
    // The form was prepared while the row still pointed at the fixture's server. The address is
    // swapped only now, and the insert takes it from the database.
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + ruim.url() + "'");
    // Basic authentication carries user and password in Base64, so that text must stay out of
    // messages and log just as the password must.
    const QString basic = QString::fromLatin1(QByteArray("frigo:" + kSenhaTrafegus.toUtf8()).toBase64());
    test::verificaClientesExternos(
        ruim, {{"trip monitoring (Trafegus), a trip's insert",
                [&f](const QString&) {
                    // One form serves all the bad replies, so the lines and the flag of the
                    // previous one must go first, or its failure would count for this one too. The
                    // address passed in is unused because the form takes it from the API row.
                    f->memoRetorno->clear();
                    f->vErro = false;
                    test::DesfechoCliente d = test::desfechoDe([&f] { f->InserirViagem(62, QStringLiteral("InserirViagem")); });
                    // A failure may arrive as an exception or only as vErro after a normal return;
                    // both count.
                    d.falhou = d.falhou || f->vErro;
                    // Joins the exception's text with the memo, so that the checks see all the
                    // user would read. trimmed() removes the line break left over when one of the
                    // two is empty.
                    d.mensagem = QStringList{d.mensagem, f->memoRetorno->toPlainText()}.join('\n').trimmed();
                    return d;
                },
                {kSenhaTrafegus, basic},
                // the form words a failed call its own way ("Falha no Envio de Viagem")
                false}});
    EXPECT_FALSE(textosLog().contains(kSenhaTrafegus));
    EXPECT_FALSE(textosLog().contains(basic));
}

TEST_P(TrafegusDb, TripStatusAndBadReplies)
{
    // A 200 without a trip code is a refusal, not an exception: the insert returns true, sets
    // vErro, shows the raw mensagem and leaves the shipment without status or code.
    responde("POST", "/viagens", 200, "{\"mensagem\":[\"Placa sem rastreador\"]}");
    auto f = formulario();
    EXPECT_TRUE(f->InserirViagem(62, QStringLiteral("InserirViagem")));
    EXPECT_TRUE(f->vErro);
    EXPECT_FALSE(f->vViagemFaturada);
    EXPECT_EQ(f->vMsgRetorno, QStringLiteral("Falha"));
    EXPECT_EQ(f->linhas().last(), QStringLiteral("[\"Placa sem rastreador\"]"));
    EXPECT_EQ(rowsLog(), QStringList{"InserirViagem Romaneio: 9062 INCLUSÃO|Integração Pendente (Falha)|9062|Falha"});
    EXPECT_EQ(statusRomaneio(), QStringLiteral("|"));

    // not JSON: no code, the reply shown
    responde("POST", "/viagens", 200, "<html>erro</html>");
    // Cleared by hand, so that the flag checked below comes from this call and not from the one
    // before.
    f->vErro = false;
    EXPECT_TRUE(f->InserirViagem(62, QStringLiteral("InserirViagem")));
    EXPECT_TRUE(f->vErro);
    EXPECT_EQ(f->linhas().last(), QStringLiteral("<html>erro</html>"));

    // a 4xx: the communication message reaches the caller, nothing stored, the resource called
    responde("POST", "/viagens", 422, "{\"error\":[\"x\"]}");
    // The reply's status decides: a 4xx raises, where a 200 without a code only sets the flag.
    EXPECT_THROW(f->InserirViagem(62, QStringLiteral("InserirViagem")), Error);
    EXPECT_EQ(f->vRecurso, QStringLiteral("InserirViagem"));
    EXPECT_EQ(f->vStatusCode, 422);
    EXPECT_EQ(f->vIdentificador, QStringLiteral("InserirViagem Romaneio: 9062"));
    // The trip document built for the call stays in vJsonEnvio after the failure, so what was sent
    // can still be recorded.
    EXPECT_TRUE(f->vJsonEnvio.startsWith(QStringLiteral("{\n  \"viagem\"")));
    EXPECT_EQ(statusRomaneio(), QStringLiteral("|"));

    // a silent service: the failure line, the button's failure row under the resource called
    setSetting(QStringLiteral("integracoes/tempo_limite_s"), 0.3);
    // The handler sleeps 1.2 s against a limit of 0.3 s, so the client gives up well before a
    // reply exists.
    servidor().rota("POST", QStringLiteral("/viagens"), [](const test::PedidoHttp&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        return test::RespostaHttp{};
    });
    exec("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG");
    f->memoRetorno->clear();
    f->vErro = false;
    EXPECT_THROW(f->InserirViagem(62, QStringLiteral("InserirViagem")), std::exception);
    // Without a reply there is no HTTP status: 0 replaces the 422 of the earlier call, and the
    // failure line ends after its dash.
    EXPECT_EQ(f->vStatusCode, 0);
    EXPECT_EQ(f->linhas().last(), QStringLiteral("Atenção! Falha no Envio de Viagem - "));
    // InserirViagem itself writes no log row in this case, so a row for the failure has to come
    // from its caller.
    EXPECT_TRUE(rowsLog().isEmpty());
    EXPECT_EQ(statusRomaneio(), QStringLiteral("|"));
    // Back to five seconds, or the short limit would also hold for the calls below.
    setSetting(QStringLiteral("integracoes/tempo_limite_s"), 5);

    // accepted: status 1 and the code; a refused effect keeps 1 and logs the reply's status
    responde("POST", "/viagens", 200, "{\"dados\":{\"cod_viagem\":\"5566\"}}");
    // The trip code fills both markers of the resource's path, hence 5566 twice.
    responde("PUT", "/viagens/5566/status/5566", 409, "{\"erro\":\"em viagem\"}");
    responde("PUT", "/viagens/5566/cancelar", 400, "{\"erro\":\"nao\"}");
    f->vErro = false;
    // The code is found although it is nested under dados.
    EXPECT_TRUE(f->InserirViagem(62, QStringLiteral("InserirViagem")));
    EXPECT_TRUE(f->vViagemFaturada);
    EXPECT_EQ(statusRomaneio(), QStringLiteral("1|5566"));
    exec("DELETE FROM KAVRO_MAT.INTEGRACAO_LOG");
    // A refused effect returns true as well. The caller learns of it from vMsgRetorno, from the
    // last line and from the status, which stays at 1.
    EXPECT_TRUE(f->AtualizarViagem(62, QStringLiteral("AtualizarViagem")));
    EXPECT_EQ(f->linhas().last(), QStringLiteral("{\"erro\":\"em viagem\"}"));
    EXPECT_EQ(statusRomaneio(), QStringLiteral("1|5566"));
    EXPECT_EQ(linhas("SELECT SITUACAO, MENSAGEM_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG").size(), 1);
    EXPECT_EQ(f->vMsgRetorno, QStringLiteral("Falha"));
    // a refused cancel: true, the status kept, its row with the reply's status
    EXPECT_TRUE(f->CancelarViagem(62, QStringLiteral("cancelarViagem")));
    EXPECT_EQ(statusRomaneio(), QStringLiteral("1|5566"));
    // The log was emptied before the effect, so these are the rows of the refused effect and of
    // the refused cancel.
    EXPECT_EQ(rowsLog().size(), 2);
    // a cancel that gets no reply: false without abort
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + test::FakeHttpServer::enderecoSemServidor() + "'");
    // Without a reply the cancel returns false, where the 400 above returned true.
    EXPECT_FALSE(f->CancelarViagem(62, QStringLiteral("cancelarViagem")));
    // The form stores its own spelling with a capital C, not the resource name it was given.
    EXPECT_EQ(f->vRecurso, QStringLiteral("CancelarViagem"));
    EXPECT_EQ(f->vIdentificador, QStringLiteral("Cancelamento viagem Pendente"));
    EXPECT_TRUE(f->linhas().last().endsWith(QStringLiteral(", verique no console de integração")));
    // a shipment without a stored code effects "0"
    exec("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = '" + servidor().url() + "'");
    exec("UPDATE KAVRO_VEN.ROMANEIO SET ID_VIAGEM_TRAFEGUS = NULL");
    servidor().limpaPedidos();
    responde("PUT", "/viagens/0/status/0", 201, "{}");
    EXPECT_TRUE(f->AtualizarViagem(62, QStringLiteral("AtualizarViagem")));
    EXPECT_EQ(trocas().value(0).section('|', 0, 0), QStringLiteral("PUT /viagens/0/status/0"));
    // The status moves to 2 although no trip code is stored.
    EXPECT_EQ(statusRomaneio(), QStringLiteral("2|"));
}

// As with other TEST_P suites, the cases above need an instantiation with parameters before gtest
// runs them.
KAVRO_DB_TEST_SUITE(TrafegusDb);

} // namespace
