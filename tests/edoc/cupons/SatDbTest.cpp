// The CF-e SAT client on both backends: the coupon's TX2 against golden files of our own, the checks
// of the construction in their order, and the send, consult, cancel and print against a fake SAT
// manager on 127.0.0.1.
#include "Golden.h"
#include "SatTestSupport.h"
#include "DataBaseDbTest.h"
#include "ScopedSettings.h"

#include "edoc/cupons/U_SAT.h"
#include "platform/db/Query.h"
#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>
#include <thread>

using namespace kavro;
using kavro::edoc::TF_SAT;
using kavro::edoc::TNFCe;
using kavro::edoc::TRegistroNaoEncontrado;
using kavro::edoc::TSAT;
using kavro::edoc::TTipoConexao;

namespace {

// Drives TSAT against a real database and the fake SAT manager that the fixture holds as sat. A
// test prepares rows by SQL or sets the reply the fake will give, makes the call, and then
// compares the result or error text, the requests the fake recorded and the coupon's row. tx2()
// generates the text without calling the send, falhaEnvio() reduces a send to its error message,
// and valor() reads a single value back. Coupon 1001 and point of sale 7 serve most tests, so the
// preparation has to come before the TSAT is constructed.
class SatDb : public test::MundoSatDbTest {
protected:
    // Puts CRLF between the lines that GerarTX2Sat leaves in r.NFCe, none after the last. The
    // coupon goes both to the constructor and to id_NFCe, and the two must agree.
    QString tx2(double cupom, const QString& forma, const QString& impressora)
    {
        TSAT s(cupom, TTipoConexao::tcBDE);
        TNFCe r;
        r.id_NFCe = cupom;
        db::MemDataset p;
        test::parametrosPdvSat(p, forma, impressora);
        s.GerarTX2Sat(0, r, p);
        return r.NFCe.join(QStringLiteral("\r\n"));
    }

    // Gives the first row as text. No row at all gives an empty string, so compare against a value
    // that is not empty.
    QString valor(const QString& sql) { return linhas(sql).value(0); }

    // The message of a send of the rural-property coupon that fails ("no error" when it does not).
    QString falhaEnvio(TNFCe& r)
    {
        // r belongs to the caller, so the TX2 lines generated before the failure can still be read
        // after the exception has unwound this function.
        TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
        r.id_NFCe = test::kCupomPropriedade;
        db::MemDataset p;
        test::parametrosPdvSat(p, QStringLiteral("E"), QString());
        // Only Error is turned into text; an exception of another type leaves the helper and fails
        // the test.
        try {
            s.enviarCFESat(0, r, p);
        } catch (const Error& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }
};

TEST_P(SatDb, TheTx2OfEachConsumerMatchesItsGolden)
{
    // The cases differ in the consumer, in the form of printing, E or P, and in whether a printer
    // is named, so a change to one branch should upset only its own golden.
    const struct {
        double cupom;
        const char* forma;
        const char* impressora;
        const char* golden;
    } casos[] = {
        {test::kCupomPropriedade, "E", "Caixa 1 Térmica", "sat_propriedade_rural.tx2"},
        {test::kCupomCpf, "E", "", "sat_cpf_homologacao.tx2"},
        {test::kCupomAnonimo, "P", "Caixa 1 Térmica", "sat_nao_identificado.tx2"},
    };
    for (const auto& c : casos) {
        const QByteArray obtido = tx2(c.cupom, QString::fromLatin1(c.forma), QString::fromUtf8(c.impressora)).toUtf8();
        EXPECT_TRUE(test::confereGolden(QStringLiteral("edoc/goldens"), QString::fromLatin1(c.golden), obtido));
        // The last line must stay unterminated; a generator that added an empty closing line would
        // show here.
        EXPECT_FALSE(obtido.endsWith("\r\n"));
    }
}

TEST_P(SatDb, TagNamesAreUpperCaseAndBlanksAreEmptyValues)
{
    const QStringList l = tx2(test::kCupomAnonimo, QStringLiteral("P"), QString()).split(QStringLiteral("\r\n"));
    // The order of the four opening lines counts, so they are compared as a slice and not looked
    // up one by one.
    EXPECT_EQ(l.mid(0, 4), QStringList({"Formato=tx2", "IdIntegracao=1003", "INCLUIR", "VERSAODADOSENT_A03=0.07"}));
    EXPECT_TRUE(l.contains(QStringLiteral("IM_C13=")));
    EXPECT_TRUE(l.contains(QStringLiteral("CNPJ_E02=")));
    // A tag is followed by its value on the same line, and QStringList::contains matches whole
    // lines only. Searching the joined text finds the tag whatever its value.
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QLatin1String("XLGR_G02")));
    // This coupon yields no item block, whereas the rural-property coupon does, as
    // OneTsatDestroyedLeavesAnotherWorking checks.
    EXPECT_FALSE(l.contains(QStringLiteral("INCLUIRITEM")));
    EXPECT_FALSE(l.contains(QStringLiteral("INCLUIRPARTE=PAGAMENTO")));
    EXPECT_EQ(l.last(), QStringLiteral("SALVAR"));
}

TEST_P(SatDb, TheConstructionChecksComeInTheirOrder)
{
    // every parameter missing; each one given in turn lets the next check speak
    exec("UPDATE KAVRO_PDV.PDV SET SAT_PORTA = NULL, SAT_VERSAO = NULL, SAT_SIGN_AC = NULL WHERE SEQUENCIAL_PDV = 7");
    exec("UPDATE KAVRO_PDV.PARAMETROS SET SAT_DELIMITADOR = NULL, CNPJ_SOFTWARE_HOUSE = NULL WHERE CODIGO_EMPRESA = 1");
    exec("UPDATE KAVRO_PDV.PARAMETRO_EMPRESA SET SAT_ID_MODELO_DOCUMENTO = NULL WHERE CODIGO_EMPRESA = 1");
    // With the rural property gone from the coupon, the address messages speak of the client,
    // whose row 501 is emptied next and refilled by the later corrections.
    exec("UPDATE KAVRO_PDV.CUPOM SET ID_PROPRIEDADE_RURAL = NULL WHERE ID_CUPOM = 1001");
    exec("UPDATE KAVRO_PDV.CLIENTE SET CEP = NULL, ENDERECO = NULL, BAIRRO = NULL WHERE ID_CLIENTE = 501");
    // Each row pairs the message expected now with the statement that cures it. With SAT_PORTA
    // null the first message appears; once it is '8095' the delimiter message follows. A new check
    // in the constructor needs its row at the matching place.
    const struct {
        const char* mensagem;
        const char* correcao;
    } passos[] = {
        {"Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.",
         "UPDATE KAVRO_PDV.PDV SET SAT_PORTA = '8095' WHERE SEQUENCIAL_PDV = 7"},
        {"O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na kavro_pdv.parametros campo "
         "sat_delimitador.",
         "UPDATE KAVRO_PDV.PARAMETROS SET SAT_DELIMITADOR = '|' WHERE CODIGO_EMPRESA = 1"},
        {"O CNPJ da Software House não está parametrizado.",
         "UPDATE KAVRO_PDV.PARAMETROS SET CNPJ_SOFTWARE_HOUSE = '16716114000172' WHERE CODIGO_EMPRESA = 1"},
        {"A versão do SAT utilizado não está parametrizada.", "UPDATE KAVRO_PDV.PDV SET SAT_VERSAO = '0.07' WHERE SEQUENCIAL_PDV = 7"},
        {"O modelo de documento utilizado para o SAT não está parametrizado.",
         "UPDATE KAVRO_PDV.PARAMETRO_EMPRESA SET SAT_ID_MODELO_DOCUMENTO = 59 WHERE CODIGO_EMPRESA = 1"},
        {"A assinatura do SAT não está parametrizada.", "UPDATE KAVRO_PDV.PDV SET SAT_SIGN_AC = 'X' WHERE SEQUENCIAL_PDV = 7"},
        {"A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado.",
         "UPDATE KAVRO_FIN.CIDADE SET DESCRICAO = ' ' WHERE ID_CIDADE = 1901"},
        {"O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro do cliente.",
         "UPDATE KAVRO_FIN.CIDADE SET DESCRICAO = 'CUIABÁ' WHERE ID_CIDADE = 1901"},
        {"O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do cliente.",
         "UPDATE KAVRO_PDV.CLIENTE SET BAIRRO = 'Centro' WHERE ID_CLIENTE = 501"},
        {"O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro do cliente.",
         "UPDATE KAVRO_PDV.CLIENTE SET ENDERECO = 'Rua A' WHERE ID_CLIENTE = 501"},
    };
    for (const auto& p : passos) {
        try {
            // Construction alone has to throw; no method is called on the object.
            TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
            // ADD_FAILURE does not return, so the correction below still runs and the later steps
            // keep their starting state.
            ADD_FAILURE() << "no error for: " << p.mensagem;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(p.mensagem));
        }
        exec(QString::fromUtf8(p.correcao));
        // The UF step needs two statements. Its own correction blanks the city's name and this one
        // gives the client a CEP, so the UF is found while the município is still blank, which
        // brings up the next message.
        if (QByteArray(p.mensagem).startsWith("A UF"))
            exec("UPDATE KAVRO_PDV.CLIENTE SET CEP = '78000001' WHERE ID_CLIENTE = 501");
    }
    // All ten corrections are in place, so the same constructor call now has to pass.
    EXPECT_NO_THROW({ TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE); });
    // a consumer not identified needs no address
    exec("UPDATE KAVRO_PDV.CLIENTE SET ENDERECO = NULL WHERE ID_CLIENTE = 501");
    // An empty ENDERECO raised the last message of the table. It is empty again here, and the
    // changed CPF is what lets the construction through, this time over the connection passed with
    // tcDBE.
    exec("UPDATE KAVRO_PDV.CUPOM SET CPF = '00000000000' WHERE ID_CUPOM = 1001");
    EXPECT_NO_THROW({ TSAT s(test::kCupomPropriedade, TTipoConexao::tcDBE, db()); });
}

TEST_P(SatDb, ByPointOfSaleItReadsTheDeviceAndItsPrinter)
{
    // A number on its own is the SEQUENCIAL_PDV; the constructor for a coupon takes a TTipoConexao
    // as well.
    TSAT s(7.0);
    EXPECT_EQ(s.NomeImpressora(), QStringLiteral("Caixa 1 Térmica"));
    EXPECT_EQ(s.Serie(), QStringLiteral("900004019"));
    // Printing on the device's printer takes one request and returns "OK", while the PDF route
    // tested further down returns the address of the file.
    EXPECT_EQ(s.ImprimirCFE(test::kChaveCupomSat), QStringLiteral("OK"));
    ASSERT_EQ(sat.pedidos().size(), 1u);
    EXPECT_EQ(sat.pedidos()[0].consulta.value(QStringLiteral("ChaveNota")), test::kChaveCupomSat);

    // A missing address gives the same message as the missing port in the construction test, here
    // through the constructor that takes a connection.
    exec("UPDATE KAVRO_PDV.PDV SET SAT_IP = NULL WHERE SEQUENCIAL_PDV = 12");
    try {
        TSAT semEndereco(12.0, db());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."));
    }
}

TEST_P(SatDb, ASendStoresTheTx2AuthorisesTheCouponAndPrintsOnThePrinter)
{
    TSAT s(test::kCupomPropriedade, TTipoConexao::tcDBE, db());
    TNFCe r;
    r.id_NFCe = test::kCupomPropriedade;
    db::MemDataset p;
    test::parametrosPdvSat(p, QStringLiteral("E"), QStringLiteral("Caixa 1 Térmica"));
    // One call makes three requests in this order: the send, a consult of the coupon and, as a
    // printer is named, the print.
    const core::TRetornoManager ret = s.enviarCFESat(0, r, p);

    EXPECT_EQ(ret.situacao, QStringLiteral("A"));
    EXPECT_EQ(ret.codigoRetorno, QStringLiteral("100"));
    EXPECT_EQ(ret.descricaoRetorno, QStringLiteral("Autorizado o uso da CFe pelo SAT."));
    EXPECT_EQ(ret.chaveAcesso, test::kChaveCupomSat);
    EXPECT_EQ(ret.numero_documento, QStringLiteral("4019"));
    EXPECT_EQ(s.protocolo(), QStringLiteral("123456"));
    // The first four columns are compared as text. The date is cut off by section() and read below
    // as a QDateTime, so the way a backend writes it does not matter.
    EXPECT_EQ(linhas("SELECT SITUACAO, CHAVE_ACESSO, NUMERO_DOCUMENTO, SERIE_NFE, DATA_AUTORIZACAO FROM KAVRO_PDV.CUPOM"
                     " WHERE ID_CUPOM = 1001")
                  .value(0)
                  .section(QLatin1Char('|'), 0, 3),
              QStringLiteral("A|") + test::kChaveCupomSat + QStringLiteral("|4019|900004019"));
    db::Query data(db());
    data.sql() << "SELECT DATA_AUTORIZACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001";
    data.open();
    EXPECT_EQ(data.field(0).asDateTime(), QDateTime(QDate(2026, 12, 16), QTime(10, 15, 30)));

    const auto pedidos = sat.pedidos();
    // The indexes 0 to 2 are used below, so a wrong count has to end the test here.
    ASSERT_EQ(pedidos.size(), 3u);
    // The decoded body, the lines left in r and the stored TXT2 must be one and the same text.
    const QString enviado = test::FakeSatManager::decodifica(pedidos[0].corpo);
    EXPECT_EQ(enviado, r.NFCe.join(QStringLiteral("\r\n")));
    EXPECT_EQ(enviado, valor("SELECT TXT2 FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"));
    EXPECT_FALSE(pedidos[0].corpo.contains('='));   // the whole body is the encoded text
    EXPECT_EQ(pedidos[1].consulta.value(QStringLiteral("consulta")), QStringLiteral("sat"));
    EXPECT_TRUE(pedidos[1].consulta.value(QStringLiteral("filtro")).endsWith(QLatin1String("1001")));
    EXPECT_EQ(pedidos[2].consulta.value(QStringLiteral("ModoImpressao")), QStringLiteral("impressora"));
    EXPECT_EQ(pedidos[2].consulta.value(QStringLiteral("Impressora")), QStringLiteral("Caixa 1 Térmica"));
    // The send, the consult and the print must all carry the same cookie and headers, so the check
    // covers each of them.
    for (const auto& pedido : pedidos) {
        EXPECT_EQ(pedido.cabecalho("Cookie"), QByteArray("ManagerAPIWeb=cnpj=11222333000181&grupo=PDV&usuario=caixa&senha=S3gr3d0-SAT;"));
        EXPECT_EQ(pedido.cabecalho("Content-Type"), QByteArray("text/html"));
        EXPECT_EQ(pedido.cabecalho("Content-Language"), QByteArray("pt-br"));
    }
}

TEST_P(SatDb, ASendAnsweredWithAnotherCodeKeepsTheTx2AndTheState)
{
    // The third field is the reply's code. 06098 is not taken as an authorisation, and the whole
    // reply is quoted in the message after the fixed introduction.
    sat.envia = QStringLiteral("0|") + test::kChaveCupomSat + QStringLiteral("|06098|SAT em processamento");
    TNFCe r;
    EXPECT_EQ(falhaEnvio(r), QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r"
                                            "Problema ao Enviar CFe ao SAT: 0|")
                                 + test::kChaveCupomSat + QStringLiteral("|06098|SAT em processamento"));
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), QStringLiteral("D"));
    // The TX2 is in the row although the send failed, so storing it must not depend on an accepted
    // reply.
    EXPECT_EQ(valor("SELECT TXT2 FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), r.NFCe.join(QStringLiteral("\r\n")));
    // A failed send stops there: no consult and no print follow it.
    EXPECT_EQ(sat.pedidos().size(), 1u);
}

// Replies of 5 MB that quote the request, the SAT manager's password of the cookie among it, as it
// stands, percent-encoded and JSON-escaped: each message keeps its own words and only the first few
// hundred characters of the reply, the password masked.
TEST_P(SatDb, ALongReplyQuotingThePasswordGivesAShortMessageWithoutIt)
{
    const QString eco = QStringLiteral(" pedido: grupo=PDV&usuario=caixa&senha=S3gr3d0-SAT "
                                       "{\"senha\":\"S3gr3d0\\u002dSAT\"} senha=S3gr3d0%2DSAT")
                            .repeated(5 * 1024 * 1024 / 150);
    const QString envio = QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.\r");
    // The first copy as the message must show it: the keys, quotes and separators stay, and each
    // spelling of the value becomes eight asterisks.
    const QString pedido = QStringLiteral(" pedido: grupo=PDV&usuario=caixa&senha=******** "
                                          "{\"senha\":\"********\"} senha=********");
    // An exception reply is reduced to what follows its second delimiter, with a space before it.
    // A send puts its introduction ahead of that, a consult does not.
    const struct {
        const char* nome;
        bool consulta;
        QString resposta;
        QString inicio;
    } casos[] = {
        {"a send answered 06098", false, QStringLiteral("0|") + test::kChaveCupomSat + QStringLiteral("|06098|SAT em processamento") + eco,
         envio + QStringLiteral("Problema ao Enviar CFe ao SAT: 0|") + test::kChaveCupomSat + QStringLiteral("|06098|SAT em processamento")
             + pedido},
        {"a send answered with an exception", false, QStringLiteral("EXCEPTION|EspdManagerException|Falha") + eco,
         envio + QStringLiteral(" Falha") + pedido},
        {"a consult answered with an exception", true, QStringLiteral("EXCEPTION|EspdManagerException|Falha") + eco,
         QStringLiteral(" Falha") + pedido},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both replies are set, so the consulta flag alone decides which call meets the text.
        sat.envia = c.resposta;
        sat.consulta = c.resposta;
        QString mensagem = QStringLiteral("no error");
        if (c.consulta) {
            try {
                TSAT(test::kCupomPropriedade, TTipoConexao::tcBDE).ConsultarCFeSAT();
            } catch (const Error& e) {
                mensagem = e.message();
            }
        } else {
            TNFCe r;
            mensagem = falhaEnvio(r);
        }
        EXPECT_TRUE(mensagem.startsWith(c.inicio)) << qPrintable(mensagem);
        EXPECT_LT(mensagem.size(), 1000);
        // The part before the hyphen is common to the three spellings, so one search covers them
        // all.
        EXPECT_FALSE(mensagem.contains(QLatin1String("S3gr3d0"))) << qPrintable(mensagem);
    }
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), QStringLiteral("D"));
}

TEST_P(SatDb, RepliesWithoutContentAnExceptionOrNoDelimiterRaiseTheirTexts)
{
    // An empty reply, an exception and a text with no delimiter each have their own message. For
    // the exception only the third field is kept, after a space.
    const struct {
        const char* resposta;
        const char* mensagem;
    } casos[] = {
        {"", "Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"},
        {"EXCEPTION|EspdManagerException|Cupom não localizado no banco", " Cupom não localizado no banco"},
        {"tudo certo sem campos",
         "O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do Delimitador configurado no "
         "NeverStop, por favor verifique."},
    };
    for (const auto& c : casos) {
        sat.consulta = QString::fromUtf8(c.resposta);
        TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
        try {
            s.ConsultarCFeSAT();
            ADD_FAILURE() << c.resposta;
        } catch (const TRegistroNaoEncontrado&) {
            // The not-found type must not be used for these replies, even if its text were right,
            // so it has a handler of its own ahead of Error.
            ADD_FAILURE() << c.resposta;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensagem));
        }
    }
    // The phrase is recognised in either case and with more text after it. The first variant has
    // no delimiter and still counts as not found, so this test has to come before the delimiter
    // check.
    for (const char* resposta : {"Nenhum registro foi encontrado", "nenhum REGISTRO foi encontrado|x"}) {
        sat.consulta = QString::fromLatin1(resposta);
        TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
        try {
            s.ConsultarCFeSAT();
            ADD_FAILURE() << resposta;
        } catch (const TRegistroNaoEncontrado& e) {
            EXPECT_EQ(e.message(), QStringLiteral("O Cupom Consultado não foi encontrado no SAT."));
        }
    }
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), QStringLiteral("D"));
}

TEST_P(SatDb, AConsultOfAnAuthorisedCouponChangesNothingAndACancelledOneIsWritten)
{
    // The key and date differ from what the fake reports, so a consult that overwrote them would
    // show.
    exec("UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'A', CHAVE_ACESSO = 'PRIMEIRA', DATA_AUTORIZACAO = '2026-12-01 08:00:00'"
         " WHERE ID_CUPOM = 1001");
    {
        TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
        EXPECT_EQ(s.ConsultarCFeSAT().situacao, QStringLiteral("A"));
    }
    EXPECT_EQ(valor("SELECT CHAVE_ACESSO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), QStringLiteral("PRIMEIRA"));
    db::Query data(db());
    data.sql() << "SELECT DATA_AUTORIZACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001";
    data.open();
    EXPECT_EQ(data.field(0).asDateTime(), QDateTime(QDate(2026, 12, 1), QTime(8, 0)));

    // The code 07000 in the third field means cancelled and becomes situacao C with codigoRetorno
    // 101. The reply also carries a date, 16 December.
    sat.consulta = test::kChaveCupomSat + QStringLiteral("|x|07000|x|2026-12-16|10:15:30|4019|x|x|Cancelado");
    TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
    const core::TRetornoManager r = s.ConsultarCFeSAT();
    EXPECT_EQ(r.situacao, QStringLiteral("C"));
    EXPECT_EQ(r.codigoRetorno, QStringLiteral("101"));
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Cancelamento Homologado pelo SAT."));
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), QStringLiteral("C"));
    // The query holds the row it read before; closing and opening it runs the SELECT again.
    data.close();
    data.open();
    // The cancellation changed SITUACAO only: the authorisation date is still 1 December and not
    // the date of the reply.
    EXPECT_EQ(data.field(0).asDateTime(), QDateTime(QDate(2026, 12, 1), QTime(8, 0)));

    // another code leaves the result and the row as they were
    sat.consulta = test::kChaveCupomSat + QStringLiteral("|x|08000|x|2026-12-16|10:15:30|4019|x|x|Outro");
    // A separate object, so the C of the previous consult cannot be mistaken for its result.
    TSAT t(test::kCupomPropriedade, TTipoConexao::tcBDE);
    EXPECT_TRUE(t.ConsultarCFeSAT().situacao.isEmpty());
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), QStringLiteral("C"));
}

TEST_P(SatDb, ACancelReportsItsResultAndWritesNoRow)
{
    TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
    core::TRetornoManager r = s.CancelarCFESAT(test::kChaveCupomSat, QStringLiteral("desistência"));
    EXPECT_EQ(r.situacao, QStringLiteral("C"));
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("Cupom cancelado com sucesso"));
    const auto pedidos = sat.pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    // The equals sign travels encoded as %3D, while the key needs no encoding.
    EXPECT_EQ(pedidos[0].corpo, QByteArray("chavenota%3D") + test::kChaveCupomSat.toLatin1());

    // A refused cancel is returned and not thrown, unlike a refused send: situacao stays empty,
    // and the fields 07098 and its text become "07098: Cupom fora do prazo".
    sat.cancela = QStringLiteral("0|07098|Cupom fora do prazo");
    r = s.CancelarCFESAT(test::kChaveCupomSat, QString());
    EXPECT_TRUE(r.situacao.isEmpty());
    EXPECT_EQ(r.descricaoRetorno, QStringLiteral("\r Problema ao Cancelar CFe pelo SAT. \r07098: Cupom fora do prazo"));
    // The row is still D after both calls, the accepted cancel included, so CancelarCFESAT does
    // not record the cancellation.
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), QStringLiteral("D"));
}

TEST_P(SatDb, ThePdfIsPrintedOnlyFromTheSatManagerAndOnlyWhenItIsAPdf)
{
    // FORMA_IMPRESSAO 'P' selects the PDF route. It has to be set before the TSAT below is
    // constructed.
    exec("UPDATE KAVRO_PDV.PDV SET FORMA_IMPRESSAO = 'P' WHERE SEQUENCIAL_PDV = 7");
    ui::ScopedRecordingDesktop desktop;
    {
        // The fake answers with an address on its own server. TSAT fetches the file from there,
        // saves it under a name that starts with the key, and gives the local path to the desktop,
        // which only records it here.
        sat.imprime = sat.url() + QStringLiteral("/cupom.pdf");
        TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
        EXPECT_EQ(s.ImprimirCFE(test::kChaveCupomSat), sat.imprime);
        ASSERT_EQ(desktop.printed.size(), 1);
        const QString impresso = desktop.printed.at(0);
        EXPECT_TRUE(QFileInfo(impresso).fileName().startsWith(test::kChaveCupomSat + QLatin1Char('_')));
        QFile f(impresso);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), sat.pdf);
        s.ImprimirCFE(test::kChaveCupomSat);
        ASSERT_EQ(desktop.printed.size(), 2);
        EXPECT_NE(desktop.printed.at(1), impresso);   // a new file each time
    }
    // Each row breaks one condition: the host is spelled differently, the port is not the
    // manager's, the scheme is a local file, the content is no PDF, or there is no address. The
    // port is 1, or 2 if the fake itself has 1, so it always differs.
    const struct {
        QString endereco;
        QByteArray corpo;
    } recusados[] = {
        {QStringLiteral("http://localhost:%1/cupom.pdf").arg(sat.porta()), sat.pdf},
        {QStringLiteral("http://127.0.0.1:%1/cupom.pdf").arg(sat.porta() == 1 ? 2 : 1), sat.pdf},
        {QStringLiteral("file:///etc/passwd"), sat.pdf},
        {sat.url() + QStringLiteral("/cupom.pdf"), QByteArray("<html>não é um PDF</html>")},
        {QString(), sat.pdf},
    };
    for (const auto& c : recusados) {
        sat.imprime = c.endereco;
        // The table took its copies of the good PDF before the loop, so replacing sat.pdf does not
        // spoil later rows.
        sat.pdf = c.corpo;
        TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
        EXPECT_THROW(s.ImprimirCFE(test::kChaveCupomSat), Error) << c.endereco.toStdString();
    }
    // Still the two files of the first block: nothing refused reached the desktop.
    EXPECT_EQ(desktop.printed.size(), 2);
}

TEST_P(SatDb, ASendRunsOnAWorkerThreadWithItsOwnConnectionAndNoWidget)
{
    const qsizetype widgets = QApplication::allWidgets().size();
    QString erro;
    QString situacao;
    // Read on the test's thread, so the worker needs only this string and not the fixture's
    // database object.
    const QString url = database().url();
    std::thread envio([&] {
        try {
            // The worker opens a connection under its own name and passes it with tcDBE, leaving
            // db() to the test's thread.
            db::Database conexao = db::Database::open(url, QStringLiteral("sat_pdv_thread"));
            {
                // The inner block destroys the TSAT and the dataset before the connection they use
                // is closed by name.
                db::MemDataset p;
                test::parametrosPdvSat(p, QStringLiteral("E"), QStringLiteral("Caixa 1 Térmica"));
                TSAT s(test::kCupomPropriedade, TTipoConexao::tcDBE, conexao);
                TNFCe r;
                r.id_NFCe = test::kCupomPropriedade;
                situacao = s.enviarCFESat(0, r, p).situacao;
            }
            db::Database::close(QStringLiteral("sat_pdv_thread"));
        } catch (const std::exception& e) {
            // An exception that left the thread's function would end the whole program, so its
            // text is carried out and compared after the join.
            erro = QString::fromUtf8(e.what());
        }
    });
    // erro and situacao are written by the worker without a lock; they may be read only after this
    // join.
    envio.join();
    EXPECT_EQ(erro, QString());
    EXPECT_EQ(situacao, QStringLiteral("A"));
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001"), QStringLiteral("A"));
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
}

TEST_P(SatDb, OneTsatDestroyedLeavesAnotherWorking)
{
    // Held by pointer so that it can be destroyed while the second object is alive. Anything the
    // two shared would be gone by the time the send below runs.
    auto primeiro = std::make_unique<TSAT>(test::kCupomAnonimo, TTipoConexao::tcBDE);
    TSAT segundo(test::kCupomPropriedade, TTipoConexao::tcBDE);
    primeiro.reset();
    TNFCe r;
    r.id_NFCe = test::kCupomPropriedade;
    db::MemDataset p;
    test::parametrosPdvSat(p, QStringLiteral("E"), QStringLiteral("Caixa 1 Térmica"));
    EXPECT_EQ(segundo.enviarCFESat(0, r, p).situacao, QStringLiteral("A"));
    // The items are read from the database during the send, so their presence shows that this part
    // still works as well.
    EXPECT_TRUE(r.NFCe.contains(QStringLiteral("INCLUIRITEM")));
}

TEST_P(SatDb, ARefusedConnectionNamesNeitherTheCookieNorThePassword)
{
    // Port 1 replaces the fake's own port, so the connection is refused and the message comes from
    // the transport, not from a reply.
    exec("UPDATE KAVRO_PDV.PDV SET SAT_PORTA = '1' WHERE SEQUENCIAL_PDV = 7");
    TSAT s(test::kCupomPropriedade, TTipoConexao::tcBDE);
    try {
        s.ConsultarCFeSAT();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_FALSE(e.message().contains(QLatin1String("S3gr3d0")));
        EXPECT_FALSE(e.message().contains(QLatin1String("ManagerAPIWeb=")));
    }
}

// The TEST_P bodies run only through this instantiation, once for each backend. The plain TEST
// below needs no database and stands outside it.
KAVRO_DB_TEST_SUITE(SatDb);

TEST(Sat, ReplaceCaracteresKeepsTheLength)
{
    // The table pins the mapping as it stands: º and ª become a full stop, Ë and Ü become small
    // letters, Ç keeps its case, and the en dash and the small ñ, ü and ë pass unchanged.
    const struct {
        const char* de;
        const char* para;
    } casos[] = {
        {"ç", "c"}, {"º", "."}, {"ª", "."}, {"Ë", "e"}, {"Ü", "u"}, {"Ç", "C"}, {"ã", "a"},
        {"Açougue nº 1 – São João", "Acougue n. 1 – Sao Joao"}, {"ñ ü ë", "ñ ü ë"},
    };
    for (const auto& c : casos) {
        const QString r = TF_SAT::ReplaceCaracteres(QString::fromUtf8(c.de));
        EXPECT_EQ(r, QString::fromUtf8(c.para)) << c.de;
        // size() counts UTF-16 units and not bytes, so "ç" and "c" both measure 1; each character
        // must be replaced by exactly one.
        EXPECT_EQ(r.size(), QString::fromUtf8(c.de).size());
    }
}

} // namespace
