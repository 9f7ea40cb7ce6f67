// The simulated emission as round trips through the readers the managers use: TX2 batches converted,
// signed and sent, each key meeting its scripted fate; receipts, consults, events, voiding, status per
// mode, prints and e-mails.
#include "EdocTestSupport.h"
#include "Fixtures.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Exceptions.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace kavro::edoc::simulador {

using namespace kavro::core;

namespace {

// The CNPJ of the issuer, shared by the keys, the company parameters given to the components, the
// voidings and the certificate's expiry. It has to stay 14 digits long, since the key is built
// from fixed widths.
const QString kCnpj = QStringLiteral("44555666000199");

// A key of the company: state 51, May 2024, the model, series 1, the number and the emission type.
QString chave(int numero, const char* modelo = "55", char tpEmis = '1')
{
    // The parts add up to 44 digits: 6 + 14 for the CNPJ + 2 + 3 + 9 + 1 + 8 + 1. chave(1) gives
    // 512405, the CNPJ, 55, 001, 000000001, 1, 00000001 and 0. The last digit is a constant, not a
    // computed check digit, so two keys differ only through the arguments. Padding with zeros
    // keeps the width for numbers of up to eight digits.
    return QStringLiteral("512405") + kCnpj + QLatin1String(modelo) + QStringLiteral("001")
        + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QLatin1Char(tpEmis) + QStringLiteral("%1").arg(numero, 8, 10, QLatin1Char('0'))
        + QStringLiteral("0");
}

// A document of one item and one payment. The text ends in a line break, so several can be joined
// with + into a single batch.
QString tx2NFe(const QString& k, int numero)
{
    // The first arg fills %1 with the key and the second fills every %2, so the number turns up in
    // three places: number 3 gives nNF 3, "Cliente 3" and a total of 3.50. Tests use this to tell
    // which document of a batch they are reading.
    return QStringLiteral("INCLUIR\nID_A03=NFe%1\nserie_B07=1\nnNF_B08=%2\nCNPJ_E02=11222333000181\nxNome_E04=Cliente %2\n"
                          "INCLUIRITEM\nnItem_H02=1\nSALVARITEM\nINCLUIRPARTE=YA\ntPag_YA02=01\nSALVARPARTE=YA\nvNF_W16=%2.50\nSALVAR\n")
        .arg(k)
        .arg(numero);
}

// Four components, one per document type, work on one shared registry and one temporary folder.
// Tests script a behaviour in the registry, call a component, pass its reply through a reader,
// then look at the registry or the folder.
class Emissao : public ::testing::Test {
protected:
    void SetUp() override
    {
        registro.limpa();
        ParametrosFiscaisEmpresa p;
        p.CNPJ = kCnpj;
        p.UF = QStringLiteral("MT");
        p.caminhoCertificado = QStringLiteral("/cert/empresa.pfx");
        p.senhaCertificado = QStringLiteral("segredo");
        nfe = criaSpdNFeSimulado(p, registro);
        nfce = criaSpdNFCeSimulado(p, registro);
        cte = criaSpdCTeSimulado(p, registro);
        mdfe = criaSpdMDFeSimulado(p, registro);
        // The components have different types, so the list names their base class explicitly. Each
        // one gets the temporary folder as its XML folder, the same folder temXml looks in.
        for (TspdComponente* c : std::initializer_list<TspdComponente*>{nfe.get(), nfce.get(), cte.get(), mdfe.get()})
            c->configuracao().DiretorioXml = pasta.path();
    }

    // Converts, signs and sends; the send's reply.
    QString enviaNFe(const QString& tx2) { return nfe->EnviarNF(QStringLiteral("1"), nfe->AssinarNota(nfe->ConverterLoteParaXml(tx2, lkTXTDataSet, QStringLiteral("pl_009o"))), false); }
    // Empty when the reply brought no receipt, as with a stopped service.
    QString recibo(const QString& resposta) { return lerRetornoEnvio(resposta).recibo; }
    // Files are named by the key plus a suffix for the kind of document or event, such as
    // -nfe.xml, -cte.xml, -mdfe.xml or -caneve.xml.
    bool temXml(const QString& k, const char* sufixo = "-nfe.xml") const { return QFile::exists(QDir(pasta.path()).filePath(k + QLatin1String(sufixo))); }

    // The order of these members matters: they are destroyed in reverse, so the components go
    // first, while the registry they were created with and the folder they write to still exist.
    QTemporaryDir pasta;
    RegistroSefaz registro;
    std::unique_ptr<TspdNFe> nfe;
    std::unique_ptr<TspdNFCe> nfce;
    std::unique_ptr<TspdCTe> cte;
    std::unique_ptr<TspdMDFe> mdfe;
};

// Follows the asynchronous path: the send answers 103 with a receipt only, and consulting that
// receipt brings one protocol per document and writes the files. The synchronous path then does
// the same in one call.
TEST_F(Emissao, ABatchOfThreeNFeToItsReceipt)
{
    const QString k[] = {chave(1), chave(2), chave(3)};
    const QString resposta = enviaNFe(tx2NFe(k[0], 1) + tx2NFe(k[1], 2) + tx2NFe(k[2], 3));
    const TRetornoManager envio = lerRetornoEnvio(resposta);
    EXPECT_EQ(envio.situacao, "103");
    EXPECT_FALSE(envio.recibo.isEmpty());
    EXPECT_FALSE(temXml(k[0])) << "the component learns of the protocols from the receipt";

    const TRetornoRecibo r = lerRetornoRecibo(nfe->ConsultarRecibo(envio.recibo), 3);
    EXPECT_EQ(r.cStat, "104");
    // Stops the test here if the count is wrong, because the loop below indexes three entries.
    ASSERT_EQ(r.protNFe.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.protNFe[std::size_t(i)].chaveAcesso, k[i]);
        EXPECT_EQ(r.protNFe[std::size_t(i)].situacao, "100");
        EXPECT_FALSE(r.protNFe[std::size_t(i)].protocolo.isEmpty());
        ASSERT_TRUE(temXml(k[i]));
        const QString xml = test::leArquivo(QDir(pasta.path()).filePath(k[i] + QStringLiteral("-nfe.xml")));
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<nfeProc"))) << xml.left(40).toStdString();
        // The saved file is itself readable as a consult reply, and its protocol must equal the
        // one the receipt gave for the same key.
        EXPECT_EQ(lerRetornoConsulta(xml).protocolo, r.protNFe[std::size_t(i)].protocolo);
        EXPECT_TRUE(xml.contains(QStringLiteral("<nNF>%1</nNF>").arg(i + 1)));
        EXPECT_TRUE(xml.contains(QStringLiteral("<vNF>%1.50</vNF>").arg(i + 1)));
        EXPECT_TRUE(xml.contains(QStringLiteral("<xNome>Cliente %1</xNome>").arg(i + 1)));
    }
    // The registry keeps the TX2 of each document apart, as lines, even when it arrived in a batch
    // of three. trimmed drops the final line break, which would otherwise leave an empty last line
    // after the split.
    EXPECT_EQ(registro.tx2(k[1]), tx2NFe(k[1], 2).trimmed().split(QLatin1Char('\n')));
    EXPECT_EQ(lerRetornoSefaz(nfe->ConsultarNF(k[2])).situacao, "100");

    // a synchronous send answers the protocols at once
    const QString k4 = chave(4);
    // The last argument, true, asks for the synchronous answer, so the send's own reply is read
    // with the receipt reader and the file exists without a further consult.
    const QString sincrono = nfe->EnviarNF(QStringLiteral("1"), nfe->AssinarNota(nfe->ConverterLoteParaXml(tx2NFe(k4, 4), lkTXTDataSet, {})), true);
    const TRetornoRecibo s = lerRetornoRecibo(sincrono, 1);
    EXPECT_EQ(s.cStat, "104");
    EXPECT_EQ(s.protNFe.at(0).chaveAcesso, k4);
    EXPECT_TRUE(temXml(k4));
    EXPECT_EQ(registro.envios(Operacao::ConsultaRecibo).size(), 1u) << "only the batch's own consult";
}

TEST_F(Emissao, EachFateOfAnNFe)
{
    // Each row is a fate and what it leaves in three places: the receipt, the consult by key and
    // the folder. They can disagree: a rejected key has a 539 in the receipt but is unknown (217)
    // by key, and a batch that is never ready is already authorised by key.
    const struct {
        const char* caso;
        Destino destino;
        int consultasEm105;        // receipt consults answered 105 before 104 (-1: all of them)
        QString cStatProtocolo;    // "": no protocol of the key in the receipt
        QString cStatConsulta;     // ConsultarNF afterwards
        bool xml;
    } casos[] = {
        {"authorised", Destino::autorizar(), 0, "100", "100", true},
        {"denied", Destino::denegar(QStringLiteral("301")), 0, "301", "301", true},
        {"rejected", Destino::rejeitar(QStringLiteral("539"), QStringLiteral("Rejeicao: Duplicidade de NF-e")), 0, "539", "217", false},
        {"processing for two consults", Destino::processar(2), 2, "100", "100", true},
        {"never ready", Destino::processar(-1), -1, "", "100", false},
        {"protocol left out", Destino::omitirProtocolo(), 0, "", "100", true},
    };
    // Incremented before use, so the cases take numbers 11 to 16 and no case sees the document of
    // another.
    int numero = 10;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString k = chave(++numero);
        // The fate is looked up by key, so it has to be set before the document is sent.
        registro.defineDestino(k, c.destino);
        const QString nRec = recibo(enviaNFe(tx2NFe(k, numero)));
        ASSERT_FALSE(nRec.isEmpty());
        TRetornoRecibo r;
        // The limit of five keeps the case that stays at 105 from looping for ever. With
        // processar(2), the consults at i = 0 and i = 1 answer 105 and the one at i = 2 answers
        // 104 and leaves the loop.
        for (int i = 0; i < 5; ++i) {
            r = lerRetornoRecibo(nfe->ConsultarRecibo(nRec), 1);
            if (r.cStat != QLatin1String("105"))
                break;
            // A 105 is accepted only while i is below the scripted count, so the fates with a
            // count of 0 fail on their first 105. A negative count accepts it every time.
            EXPECT_TRUE(c.consultasEm105 < 0 || i < c.consultasEm105);
        }
        if (c.consultasEm105 < 0) {
            EXPECT_EQ(r.cStat, "105");
        } else {
            EXPECT_EQ(r.cStat, "104");
            // With the protocol left out, the entry for the document is still there, but its
            // status is empty, which matches the "" of that row.
            EXPECT_EQ(r.protNFe.at(0).situacao, c.cStatProtocolo);
            // Only an authorised (100) or denied (301) document carries a protocol number. For a
            // rejected or omitted one the number must be empty.
            EXPECT_EQ(r.protNFe.at(0).protocolo.isEmpty(), c.cStatProtocolo != QLatin1String("100") && c.cStatProtocolo != QLatin1String("301"));
        }
        // Checked before the consult on the next line, since a consult by key can write the file
        // too. The other way round, the case that is never ready could find a file the receipt had
        // not produced.
        EXPECT_EQ(temXml(k), c.xml);
        EXPECT_EQ(lerRetornoSefaz(nfe->ConsultarNF(k)).situacao, c.cStatConsulta);
    }
}

// The send raises, yet the document was authorised. A caller that gets an error from a send
// therefore can't conclude that nothing was registered and has to consult the key.
TEST_F(Emissao, ALostReplyIsToldByTheConsultOnly)
{
    const QString k = chave(30);
    registro.defineDestino(k, Destino::respostaPerdida());
    EXPECT_THROW(enviaNFe(tx2NFe(k, 30)), Error);
    EXPECT_FALSE(temXml(k));
    const TRetornoManager consulta = lerRetornoSefaz(nfe->ConsultarNF(k));
    EXPECT_EQ(consulta.situacao, "100");
    EXPECT_EQ(consulta.chaveAcesso, k);
    EXPECT_FALSE(consulta.protocolo.isEmpty());
    EXPECT_TRUE(temXml(k)) << "the consult hands the processed XML over";
}

// A stop can be scripted for one key through its fate, or for a whole operation mode through the
// service status. Either way the send does not raise: it answers the stop code with no receipt,
// and the key stays unknown.
TEST_F(Emissao, AStoppedServiceReceivesNothing)
{
    const QString k = chave(31);
    registro.defineDestino(k, Destino::paralisado(QStringLiteral("109")));
    const TRetornoManager r = lerRetornoEnvio(enviaNFe(tx2NFe(k, 31)));
    EXPECT_EQ(r.situacao, "109");
    EXPECT_TRUE(r.descricaoSituacao.toUpper().contains(QStringLiteral("PARALISADO")));
    EXPECT_TRUE(r.recibo.isEmpty());
    EXPECT_EQ(lerRetornoSefaz(nfe->ConsultarNF(k)).situacao, "217");

    // This key has no fate of its own. The 108 comes from the status set for the component's
    // current mode.
    registro.defineStatus(moNormal, QStringLiteral("108"), QStringLiteral("Servico Paralisado Momentaneamente"));
    EXPECT_EQ(lerRetornoEnvio(enviaNFe(tx2NFe(chave(32), 32))).situacao, "108");
}

// In these modes the batch still gets a receipt and a 104, but the text of the protocol says the
// document was only registered, and the consult by key answers 217.
TEST_F(Emissao, ContingencyModesRegisterWithoutSending)
{
    const struct {
        TModoOperacao modo;
        std::initializer_list<const char*> motivo;
    } casos[] = {
        {moFSDA, {"REGISTRADA", "999"}},
        {moEPEC, {"EPEC", "124", "RECEBIDO"}},
    };
    int numero = 40;
    for (const auto& c : casos) {
        nfe->SetModoOperacao(c.modo);
        // The emission type inside the key goes with the mode: 5 for moFSDA and 4 for moEPEC.
        const QString k = chave(++numero, "55", c.modo == moFSDA ? '5' : '4');
        const TRetornoRecibo r = lerRetornoRecibo(nfe->ConsultarRecibo(recibo(enviaNFe(tx2NFe(k, numero)))), 1);
        ASSERT_EQ(r.cStat, "104");
        // The words are compared in upper case, and all the words of the row must be in the same
        // description.
        for (const char* palavra : c.motivo)
            EXPECT_TRUE(r.protNFe.at(0).descricaoSituacao.toUpper().contains(QLatin1String(palavra))) << palavra;
        EXPECT_EQ(lerRetornoSefaz(nfe->ConsultarNF(k)).situacao, "217") << "the authority has not received it";
        // sent again alone, ignoring the mode
        const TRetornoRecibo depois = lerRetornoRecibo(
            nfe->ConsultarRecibo(recibo(enviaNFe(tx2NFe(k, numero) + QStringLiteral("ignorarmodo=true\n")))), 1);
        // The ignorarmodo line comes after SALVAR, outside the document, and applies to the whole
        // batch. The same key now reaches the authority with status 100, although the component's
        // mode was not changed.
        EXPECT_EQ(depois.protNFe.at(0).situacao, "100");
    }
    // The last send was the one that ignored the mode, and it is still recorded under the mode the
    // component was set to.
    EXPECT_EQ(registro.envios(Operacao::Envio).back().modoOperacao, "EPEC");
}

// The simulator has no fiscal value: a component set to production, or a document of production, is
// refused with the same message and leaves nothing behind (no request recorded, no document, no file).
TEST_F(Emissao, TheProductionEnvironmentIsRefusedLeavingNothing)
{
    // Prepared while the component is still in homologation, because both steps are refused once
    // it is set to production. The registry is then cleared, so that the checks below can ask for
    // an entirely empty one.
    const QString k = chave(60);
    const QString homologado = nfe->AssinarNota(nfe->ConverterLoteParaXml(tx2NFe(k, 60), lkTXTDataSet, QStringLiteral("pl_009o")));
    registro.limpa();
    // Runs one operation that must raise, and compares the exact message so that an error for some
    // other reason does not count. The three checks afterwards run for each case, so a trace left
    // by one operation is reported under its own name.
    const auto recusa = [&](const char* caso, const std::function<void()>& operacao) {
        SCOPED_TRACE(caso);
        try {
            operacao();
            ADD_FAILURE() << "a production document reached the simulator";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Simulador: somente ambiente de homologação"));
        }
        EXPECT_TRUE(registro.envios().empty());
        EXPECT_EQ(registro.documento(k), nullptr);
        EXPECT_TRUE(QDir(pasta.path()).isEmpty());
    };
    // a document of production to a component of homologation
    QString tx2Producao = tx2NFe(k, 60);
    // Puts the environment field inside the document, right after the series. The component itself
    // is still in homologation, so the refusal can only come from the document.
    tx2Producao.replace(QStringLiteral("serie_B07=1\n"), QStringLiteral("serie_B07=1\ntpAmb_B24=1\n"));
    recusa("TX2 of production", [&] { nfe->ConverterLoteParaXml(tx2Producao, lkTXTDataSet, QStringLiteral("pl_009o")); });
    QString xmlProducao = homologado;
    // Makes sure the replacement below changes something. Without the tag, the document would
    // remain one of homologation and the next cases would test nothing.
    ASSERT_EQ(xmlProducao.count(QStringLiteral("<tpAmb>2</tpAmb>")), 1);
    xmlProducao.replace(QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb>1</tpAmb>"));
    recusa("XML of production, signed", [&] { nfe->AssinarNota(xmlProducao); });
    recusa("XML of production, sent", [&] { nfe->EnviarNF(QStringLiteral("1"), xmlProducao, false); });
    recusa("CT-e of production", [&] { cte->EnviarCTSincrono(QStringLiteral("<CTe><infCte><ide><tpAmb>1</tpAmb></ide></infCte></CTe>")); });

    // a component set to production: every operation that sends or records
    for (TspdComponente* c : std::initializer_list<TspdComponente*>{nfe.get(), nfce.get(), cte.get(), mdfe.get()})
        c->configuracao().Ambiente = akProducao;
    // From here the documents are those of homologation or carry no environment at all, so the
    // refusal comes from the component's setting.
    recusa("conversion", [&] { nfe->ConverterLoteParaXml(tx2NFe(k, 60), lkTXTDataSet, QStringLiteral("pl_009o")); });
    recusa("signing", [&] { nfe->AssinarNota(homologado); });
    recusa("NF-e send", [&] { nfe->EnviarNF(QStringLiteral("1"), homologado, false); });
    recusa("NFC-e send", [&] { nfce->EnviarNF(QStringLiteral("1"), homologado, true); });
    // The key was never sent, which in homologation would answer 217. The environment is checked
    // first, so this raises instead of returning a reply.
    recusa("NF-e cancellation", [&] { nfe->CancelarNFeEvento(k, QStringLiteral("1"), QStringLiteral("Erro de digitação"), {}, 1, {}, {}); });
    recusa("voiding", [&] { nfe->InutilizarNF({}, QStringLiteral("24"), kCnpj, QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("5"),
                                              QStringLiteral("6"), QStringLiteral("Numeração pulada por erro")); });
    recusa("manifestation", [&] { nfe->EnviarManifestacaoDestinatario(210200, k, kCnpj, {}, {}, 1, {}, QStringLiteral("91")); });
    recusa("CT-e send", [&] { cte->EnviarCTSincrono(QStringLiteral("<CTe/>")); });
    recusa("MDF-e closing", [&] { mdfe->EncerrarMDFe(chave(61, "58"), QStringLiteral("1"), {}, {}, {}, {}, {}, {}, {}); });
    // what only reads stays open
    EXPECT_NO_THROW(nfe->ConsultarNF(k));
}

// The protocol of authorisation and the protocol of cancellation are different values. The event
// reply gives the second, and a later consult gives both, each in its own field.
TEST_F(Emissao, NFeAndNFCeCancellation)
{
    const QString k = chave(50);
    // The receipt has to be consulted before cancelling, because the protocol of authorisation is
    // taken from it.
    const TRetornoRecibo r = lerRetornoRecibo(nfe->ConsultarRecibo(recibo(enviaNFe(tx2NFe(k, 50)))), 1);
    const QString autorizacao = r.protNFe.at(0).protocolo;
    const TRetornoManager evento = lerRetornoEvento(
        nfe->CancelarNFeEvento(k, autorizacao, QStringLiteral("Erro de digitação no pedido"), QStringLiteral("2024-05-10T10:00:00"), 1,
                               QStringLiteral("-04:00"), QStringLiteral("1")));
    EXPECT_EQ(evento.situacao, "135");
    EXPECT_EQ(evento.chaveAcesso, k);
    EXPECT_FALSE(evento.protocoloCancelamento.isEmpty());
    EXPECT_TRUE(evento.descricaoRetorno.endsWith(QStringLiteral(". Cancelamento registrado")));
    EXPECT_TRUE(temXml(k, "-caneve.xml"));
    EXPECT_EQ(registro.envios(Operacao::Cancelamento).at(0).protocolo, autorizacao);

    const TRetornoManager consulta = lerRetornoSefaz(nfe->ConsultarNF(k));
    EXPECT_EQ(consulta.situacao, "101");
    EXPECT_EQ(consulta.protocolo, autorizacao);
    EXPECT_EQ(consulta.protocoloCancelamento, evento.protocoloCancelamento);
    // 101 is turned into the letter "C", the one-letter status for a cancelled document.
    EXPECT_EQ(converterCStatSituacao(consulta.situacao.toInt()), "C");

    // The same event with the same sequence number, 1, is answered as a duplicate (573). For a key
    // that was never sent the answer is 217. Neither case raises.
    const QString repetido = nfe->CancelarNFeEvento(k, autorizacao, QStringLiteral("Erro de digitação no pedido"),
                                                     QStringLiteral("2024-05-10T10:00:00"), 1, QStringLiteral("-04:00"), QStringLiteral("1"));
    EXPECT_EQ(lerRetornoEvento(repetido).situacao, "573");
    EXPECT_EQ(lerRetornoEvento(nfe->CancelarNFeEvento(chave(99), {}, {}, {}, 1, {}, {})).situacao, "217");

    // an NFC-e through its own component
    const QString kc = chave(51, "65");
    // The batch text has no model field, so the 65 in the XML can't have been copied from it.
    const QString xml = nfce->AssinarNota(nfce->ConverterLoteParaXml(tx2NFe(kc, 51), lkTXTDataSet, QStringLiteral("pl_009o")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<mod>65</mod>")));
    const QString nRec = recibo(nfce->EnviarNF(QStringLiteral("1"), xml, false));
    EXPECT_EQ(lerRetornoRecibo(nfce->ConsultarRecibo(nRec), 1).protNFe.at(0).situacao, "100");
    // The protocol is left empty here, and the cancellation is registered all the same.
    EXPECT_EQ(lerRetornoEvento(nfce->CancelarNF(kc, {}, QStringLiteral("Cupom emitido em duplicidade"), {}, 1, {}, {})).situacao, "135");
    EXPECT_EQ(lerRetornoSefaz(nfce->ConsultarNF(kc)).situacao, "101");
}

TEST_F(Emissao, CTeSentCancelledAndConsulted)
{
    const QString k = chave(60, "57");
    const QString tx2 = QStringLiteral("Formato=tx2\nincluirCTe\nid_3=CTe%1\nserie_11=1\nnCT_12=60\nvTPrest_228=350.00\nincluirseg\nrespSeg_1=4\nsalvarseg\nsalvarCTe\n").arg(k);
    // The CT-e is sent synchronously: the reply already carries the key and the protocol, and no
    // receipt is consulted before the file is there.
    const TRetornoManager envio = lerRetornoEnvio(cte->EnviarCTSincrono(cte->AssinarCT(cte->GerarXMLporTX2(tx2))));
    EXPECT_EQ(envio.situacao, "100");
    EXPECT_EQ(envio.chaveAcesso, k);
    EXPECT_FALSE(envio.protocolo.isEmpty());
    EXPECT_TRUE(temXml(k, "-cte.xml"));
    EXPECT_TRUE(test::leArquivo(QDir(pasta.path()).filePath(k + QStringLiteral("-cte.xml"))).contains(QStringLiteral("<vTPrest>350.00</vTPrest>")));

    // Scripts the reply to the next cancellation only. The first call gets 219 and the identical
    // call after it gets the normal 135.
    registro.responde(Operacao::Cancelamento, QStringLiteral("219"), QStringLiteral("Rejeicao: CT-e ja esta vinculado a um MDF-e"));
    EXPECT_EQ(lerRetornoEvento(cte->CancelarCTEvento(k, envio.protocolo, QStringLiteral("Frete cobrado em duplicidade"), {}, QStringLiteral("1"))).situacao, "219");
    EXPECT_EQ(lerRetornoSefaz(cte->ConsultarCT(k)).situacao, "100") << "a refused cancellation changes nothing";

    const TRetornoManager cancelamento =
        lerRetornoEvento(cte->CancelarCTEvento(k, envio.protocolo, QStringLiteral("Frete cobrado em duplicidade"), {}, QStringLiteral("1")));
    EXPECT_EQ(cancelamento.situacao, "135");
    EXPECT_EQ(cancelamento.chaveAcesso, k);
    const TRetornoManager consulta = lerRetornoSefaz(cte->ConsultarCT(k));
    EXPECT_EQ(consulta.situacao, "101");
    EXPECT_EQ(consulta.protocoloCancelamento, cancelamento.protocoloCancelamento);

    // The mode applies to what is sent from here on, and the new key uses emission type 5 to go
    // with it. There is no receipt in this path, so the contingency text is read from the send's
    // own reply.
    cte->SetModoOperacao(moFSDA);
    const QString k2 = chave(61, "57", '5');
    const TRetornoManager contingencia = lerRetornoEnvio(
        cte->EnviarCTSincrono(cte->AssinarCT(cte->GerarXMLporTX2(QStringLiteral("Formato=tx2\nincluirCTe\nid_3=CTe%1\nsalvarCTe\n").arg(k2)))));
    EXPECT_TRUE(contingencia.descricaoSituacao.contains(QStringLiteral("REGISTRADA")) && contingencia.descricaoSituacao.contains(QStringLiteral("999")));
}

TEST_F(Emissao, MDFeSentClosedAndCancelled)
{
    // Converts, signs and sends one MDF-e and reads the reply. The document number in the text is
    // fixed at 7, so the documents are told apart by their keys alone.
    const auto envia = [this](const QString& k) {
        const QString tx2 = QStringLiteral("Formato=tx2\nincluirenviMDFe\nidLote=1\nversao=3.00\nid_3=MDFe%1\nserie_9=1\nnMDF_10=7\n"
                                           "incluirinfMunCarrega\ncMunCarrega_1=5103403\nsalvarinfMunCarrega\nsalvarenviMDFe\n")
                                .arg(k);
        return lerRetornoEnvio(mdfe->EnviarMDFeSincrono(mdfe->AssinarMDFe(mdfe->ConverterTx2ParaXml(tx2))));
    };
    // Two documents, since one is to be closed and the other cancelled, and the consult of each
    // must fill only its own kind of protocol.
    const QString encerrada = chave(70, "58"), cancelada = chave(71, "58");
    const TRetornoManager envio = envia(encerrada);
    EXPECT_EQ(envio.situacao, "100");
    EXPECT_EQ(envio.chaveAcesso, encerrada);
    EXPECT_TRUE(temXml(encerrada, "-mdfe.xml"));
    envia(cancelada);

    const TRetornoManager encerramento = lerRetornoEvento(mdfe->EncerrarMDFe(encerrada, envio.protocolo, QStringLiteral("2024-05-10T18:00:00-04:00"),
                                                                             QStringLiteral("1"), QStringLiteral("2024-05-10"), QStringLiteral("51"),
                                                                             QStringLiteral("5103403"), QStringLiteral("-04:00"), QString()));
    EXPECT_EQ(encerramento.situacao, "135");
    EXPECT_EQ(registro.envios(Operacao::Encerramento).at(0).codigoMunicipio, "5103403");
    const TRetornoManager fechada = lerRetornoSefaz(mdfe->ConsultarMDFe(encerrada));
    EXPECT_EQ(fechada.situacao, "132");
    EXPECT_EQ(converterCStatSituacao(fechada.situacao.toInt()), "E");
    // The event reader puts the protocol of any event in protocoloCancelamento, a closing
    // included. The consult reader separates them, so the same number is found in
    // protocoloEncerramento here.
    EXPECT_EQ(fechada.protocoloEncerramento, encerramento.protocoloCancelamento);
    EXPECT_TRUE(fechada.protocoloCancelamento.isEmpty());
    // Closing a document that is already closed answers 631 and does not raise.
    EXPECT_EQ(lerRetornoEvento(mdfe->EncerrarMDFe(encerrada, {}, {}, QStringLiteral("1"), {}, {}, {}, {}, {})).situacao, "631");

    EXPECT_EQ(lerRetornoEvento(mdfe->CancelarMDFe(cancelada, {}, QStringLiteral("Viagem desfeita pelo cliente"), {}, QStringLiteral("1"), {})).situacao, "135");
    const TRetornoManager cancelamento = lerRetornoSefaz(mdfe->ConsultarMDFe(cancelada));
    EXPECT_EQ(cancelamento.situacao, "101");
    EXPECT_FALSE(cancelamento.protocoloCancelamento.isEmpty());
    EXPECT_TRUE(cancelamento.protocoloEncerramento.isEmpty());
    EXPECT_EQ(lerRetornoSefaz(mdfe->ConsultarMDFe(chave(72, "58"))).situacao, "217");

    mdfe->SetModoOperacao(moContingencia);
    EXPECT_TRUE(envia(chave(73, "58")).descricaoSituacao.contains(QStringLiteral("REGISTRADA")));
}

// Status is scripted per operation mode, while the certificate's expiry is scripted per company.
// One setting in the registry therefore reaches each component of that CNPJ.
TEST_F(Emissao, VoidingAndStatusPerMode)
{
    const TRetornoManager inutilizacao = lerRetornoInutilizacao(
        nfe->InutilizarNF({}, QStringLiteral("24"), kCnpj, QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("5"),
                          QStringLiteral("9"), QStringLiteral("Numeracao pulada pelo sistema")));
    // The result of a voiding is read from codigoRetorno, not from situacao as in the other
    // replies.
    EXPECT_EQ(inutilizacao.codigoRetorno, "102");
    EXPECT_FALSE(inutilizacao.protocolo.isEmpty());

    registro.defineStatus(moSVCAN, QStringLiteral("108"), QStringLiteral("Servico Paralisado Momentaneamente"));
    // A failure is different from a stopped service: the status call raises and gives no reply to
    // read.
    registro.defineFalhaStatus(moEPEC, QStringLiteral("Falha de conexão"));
    const struct {
        TModoOperacao modo;
        const char* cStat;    // nullptr: raises
    } casos[] = {{moNormal, "107"}, {moSVCAN, "108"}, {moSVCRS, "107"}, {moEPEC, nullptr}};
    // The same component goes through the modes in turn. Modes with nothing scripted answer 107,
    // and so do the other three components, which were never moved from their initial mode.
    for (const auto& c : casos) {
        nfe->SetModoOperacao(c.modo);
        if (!c.cStat) {
            EXPECT_THROW(nfe->StatusDoServico(), Error);
            continue;
        }
        EXPECT_EQ(lerRetornoStatus(nfe->StatusDoServico()).situacao, QLatin1String(c.cStat)) << c.modo;
    }
    for (TspdComponente* c : std::initializer_list<TspdComponente*>{cte.get(), mdfe.get(), nfce.get()})
        EXPECT_EQ(lerRetornoStatus(c->StatusDoServico()).situacao, "107");

    EXPECT_GT(nfe->GetVencimentoCertificado(), QDate::currentDate());
    // Set once for the CNPJ, then seen by two components: the CT-e one reports the date and the
    // NF-e one refuses to sign.
    registro.defineVencimentoCertificado(kCnpj, QDate(2024, 1, 31));
    EXPECT_EQ(cte->VencimentoCertificado(), QDate(2024, 1, 31));
    EXPECT_THROW(nfe->AssinarNota(QStringLiteral("<NFe/>")), Error) << "an expired certificate does not sign";
}

TEST_F(Emissao, PrintsExportsAndMail)
{
    const QString k = chave(80);
    const QString nRec = recibo(enviaNFe(tx2NFe(k, 80)));
    // The reply is ignored, but the call is needed: consulting the receipt is what writes the file
    // read on the next line.
    nfe->ConsultarRecibo(nRec);
    const QString xml = test::leArquivo(QDir(pasta.path()).filePath(k + QStringLiteral("-nfe.xml")));
    nfe->ImprimirDanfe(QStringLiteral("1"), xml, QString(), QStringLiteral("Expedição"));
    ASSERT_EQ(registro.impressoes().size(), 1u);
    EXPECT_EQ(registro.impressoes()[0].componente, "NFe");
    EXPECT_EQ(registro.impressoes()[0].impressora, QStringLiteral("Expedição"));
    EXPECT_EQ(registro.impressoes()[0].documento, k);

    const QString pdf = QDir(pasta.path()).filePath(QStringLiteral("danfce.pdf"));
    const QString kc = chave(81, "65");
    // An XML that was converted but neither signed nor sent is enough for an export. The PDF goes
    // to the path given, and its first bytes are checked.
    nfce->ExportarDanfce(QStringLiteral("1"), nfce->ConverterLoteParaXml(tx2NFe(kc, 81), lkTXTDataSet, {}), {}, 1, pdf);
    EXPECT_TRUE(test::leArquivo(pdf).startsWith(QStringLiteral("%PDF")));
    const QString damdfe = QDir(pasta.path()).filePath(QStringLiteral("damdfe.pdf"));
    mdfe->ExportarMDFe(mdfe->ConverterTx2ParaXml(QStringLiteral("incluirenviMDFe\nid_3=MDFe%1\nsalvarenviMDFe").arg(chave(82, "58"))), {}, damdfe, 1);
    EXPECT_TRUE(test::leArquivo(damdfe).startsWith(QStringLiteral("%PDF")));

    // A reference to the component's own settings, so these assignments configure the component
    // directly and the send below takes no settings.
    TEmailSettings& m = nfe->EmailSettings();
    m.ServidorSmtp = QStringLiteral("smtp.planta.local");
    m.Porta = 587;
    m.EmailRemetente = QStringLiteral("nfe@planta.local");
    m.Usuario = QStringLiteral("nfe");
    m.Senha = QStringLiteral("SenhaSmtp!9");
    m.EmailDestinatario = QStringLiteral("cliente@exemplo.com");
    m.CC = QStringLiteral("copia@exemplo.com");
    m.Assunto = QStringLiteral("NF-e 80");
    m.Mensagem = QStringLiteral("Segue a NF-e");
    const QString xmlArquivo = QDir(pasta.path()).filePath(k + QStringLiteral("-nfe.xml"));
    nfe->EnviarNotaDestinatarioAnexos(pdf, xmlArquivo, damdfe);
    ASSERT_EQ(registro.emails().size(), 1u);
    const EmailEnviado& e = registro.emails()[0];
    EXPECT_EQ(e.servidor, "smtp.planta.local");
    EXPECT_EQ(e.porta, 587);
    EXPECT_EQ(e.destinatario, "cliente@exemplo.com");
    EXPECT_EQ(e.copia, "copia@exemplo.com");
    // Attachments are recorded in the order of the arguments.
    EXPECT_EQ(e.anexos, (QStringList{pdf, xmlArquivo, damdfe}));
    // The registry says only that a password was given. The loop below checks that its text did
    // not end up in another field, which works because the password is not empty: every string
    // contains the empty one.
    EXPECT_TRUE(e.senhaInformada);
    for (const QString& t : {e.servidor, e.remetente, e.usuario, e.destinatario, e.copia, e.copiaOculta, e.assunto, e.mensagem})
        EXPECT_FALSE(t.contains(m.Senha));

    EXPECT_THROW(nfe->EnviarNotaDestinatarioAnexos(pdf, QStringLiteral("/nao/existe.xml"), {}), Error);
    // Makes the next mail fail, and only that one, since the MDF-e mail sent after it goes
    // through.
    registro.falha(Operacao::Email, QStringLiteral("Falha na autenticação SMTP"));
    EXPECT_THROW(nfe->EnviarNotaDestinatarioAnexos(pdf, xmlArquivo, {}), Error);
    // The MDF-e component has settings of its own, so they are copied over. The address passed to
    // the call takes the place of the recipient in them, as the last check shows.
    mdfe->EmailSettings() = m;
    mdfe->EnviaEmailXMLMDFe(xmlArquivo, damdfe, QStringLiteral("transportadora@exemplo.com"));
    EXPECT_EQ(registro.emails().size(), 2u) << "the failures sent nothing";
    EXPECT_EQ(registro.emails().back().destinatario, "transportadora@exemplo.com");
}

// The fields of a record the reader filled.
QStringList preenchidos(const TRetornoManager& r)
{
    QStringList out;
    // Names are paired with pointers to the fields, so no text is copied. The pointers are valid
    // only while the record passed in exists.
    const std::pair<const char*, const QString*> campos[] = {
        {"recibo", &r.recibo}, {"protocolo", &r.protocolo}, {"chaveAcesso", &r.chaveAcesso}, {"codigoRetorno", &r.codigoRetorno},
        {"descricaoRetorno", &r.descricaoRetorno}, {"situacao", &r.situacao}, {"descricaoSituacao", &r.descricaoSituacao},
        {"dataCancelamento", &r.dataCancelamento}, {"dataAutorizacao", &r.dataAutorizacao},
        {"protocoloCancelamento", &r.protocoloCancelamento}, {"dataEncerramento", &r.dataEncerramento},
        {"protocoloEncerramento", &r.protocoloEncerramento},
    };
    for (const auto& [nome, valor] : campos)
        if (!valor->isEmpty())
            out << QLatin1String(nome);
    return out;
}

QStringList preenchidos(const TRetornoRecibo& r)
{
    QStringList out;
    // Each pair is deduced with the same type, a pointer to char and a pointer to QString,
    // whatever the length of the name. The braced list needs that to compile.
    for (const auto& [nome, valor] : {std::pair{"nRec", &r.nRec}, std::pair{"cStat", &r.cStat}, std::pair{"xMotivo", &r.xMotivo},
                                      std::pair{"dhRecbto", &r.dhRecbto}})
        if (!valor->isEmpty())
            out << QLatin1String(nome);
    // Uses the overload above for each document and prefixes its fields, so a protocol entry's
    // status is listed as protNFe.situacao. With several documents a name can be repeated, which
    // does no harm as the list is only searched.
    for (const TRetornoManager& e : r.protNFe)
        for (const QString& c : preenchidos(e))
            out << QStringLiteral("protNFe.") + c;
    return out;
}

// Takes the named element out of a sample file, whatever surrounds it there. A missing or empty
// file gives an empty string, which the tests turn into a failure naming the sample.
QString respostaDaAmostra(const QString& arquivo, const char* elemento)
{
    const QString texto = test::leArquivo(arquivo);
    if (texto.isEmpty())
        return {};
    pugi::xml_document d;
    xml::parse(d, texto);
    return xml::outerXml(xml::descendant(d.document_element(), elemento));
}

// Runs the simulated reply and the public sample through the same reader and compares which fields
// were filled, not their values.
TEST_F(Emissao, TheSimulatorsRepliesFillWhatThePublicSamplesFill)
{
    // This local hides the fixture's temporary folder of the same name, and the local recibo below
    // hides the helper function. That is why the receipt is read with lerRetornoEnvio here.
    const QString pasta = test::fixturePath(QStringLiteral("oca-l10n-brazil/l10n_br_nfe/tests/mocks/"));
    KAVRO_REQUIRE_FIXTURE(QDir(pasta).exists(), "oca-l10n-brazil/l10n_br_nfe/tests/mocks");
    const QString k = chave(100), cancelada = chave(101);
    const QString envio = enviaNFe(tx2NFe(k, 100) + tx2NFe(cancelada, 101));
    const QString recibo = nfe->ConsultarRecibo(lerRetornoEnvio(envio).recibo);
    // Has to come after the receipt is consulted and before the table is built, because the table
    // calls the component as it is initialised and its second consult must find the key cancelled.
    const QString cancelamento = nfe->CancelarNFeEvento(cancelada, {}, QStringLiteral("Pedido cancelado pelo cliente"), {}, 1, {}, {});
    const struct {
        const char* amostra;
        const char* elemento;
        QString simulada;
        TRetornoManager (*leitor)(const QString&);
    } casos[] = {
        {"retEnviNFe/lote_recebido.xml", "retEnviNFe", envio, lerRetornoEnvio},
        {"retConsSitNFe/autorizado.xml", "retConsSitNFe", nfe->ConsultarNF(k), lerRetornoSefaz},
        {"retConsSitNFe/cancelado.xml", "retConsSitNFe", nfe->ConsultarNF(cancelada), lerRetornoSefaz},
        {"retConsSitNFe/nao_consta_na_base.xml", "retConsSitNFe", nfe->ConsultarNF(chave(199)), lerRetornoSefaz},
        {"retConsStatServ/em_operacao.xml", "retConsStatServ", nfe->StatusDoServico(), lerRetornoStatus},
        {"retEnvEvento/nfe_cancelamento.xml", "retEnvEvento", cancelamento, lerRetornoEvento},
        {"retInutNFe/nfe_inutilizacao.xml", "retInutNFe",
         nfe->InutilizarNF({}, QStringLiteral("24"), kCnpj, QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("Numeracao pulada pelo sistema")),
         lerRetornoInutilizacao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.amostra);
        const QString amostra = respostaDaAmostra(pasta + QLatin1String(c.amostra), c.elemento);
        ASSERT_FALSE(amostra.isEmpty());
        const TRetornoManager publica = c.leitor(amostra), nossa = c.leitor(c.simulada);
        // The codes may differ as long as both convert to the same one-letter status. An empty
        // status is kept empty, since toInt would make it 0 and convert that.
        EXPECT_EQ(nossa.situacao.isEmpty() ? QString() : converterCStatSituacao(nossa.situacao.toInt()),
                  publica.situacao.isEmpty() ? QString() : converterCStatSituacao(publica.situacao.toInt()));
        // Goes one way only: what the sample fills, the simulator must fill too, but the simulator
        // may fill more.
        for (const QString& campo : preenchidos(publica))
            EXPECT_TRUE(preenchidos(nossa).contains(campo)) << campo.toStdString();
    }
    // Handled outside the table because its reader returns another type and takes a second
    // argument.
    const QString amostraRecibo = respostaDaAmostra(pasta + QStringLiteral("retConsReciNFe/autorizada.xml"), "retConsReciNFe");
    ASSERT_FALSE(amostraRecibo.isEmpty());
    const QStringList nossos = preenchidos(lerRetornoRecibo(recibo, 1));
    for (const QString& campo : preenchidos(lerRetornoRecibo(amostraRecibo, 1)))
        EXPECT_TRUE(nossos.contains(campo)) << campo.toStdString();
}

TEST_F(Emissao, TheKitRefusesABadBatch)
{
    // Each text breaks one rule of the format, and the conversion itself raises, so none of them
    // gets as far as signing.
    const struct {
        const char* caso;
        const char* tx2;
    } casos[] = {
        {"a line that is neither a command nor a field", "INCLUIR\nID_A03=NFe1\nlinha solta\nSALVAR\n"},
        {"a document without key", "INCLUIR\nnNF_B08=1\nSALVAR\n"},
        {"a document left open", "INCLUIR\nID_A03=NFe1\n"},
        {"no document", "Formato=tx2\n"},
    };
    for (const auto& c : casos)
        EXPECT_THROW(nfe->ConverterLoteParaXml(QLatin1String(c.tx2), lkTXTDataSet, {}), Error) << c.caso;
    // A company with no data, and so no certificate: creating the component works, and the error
    // comes only when it is asked to sign.
    ParametrosFiscaisEmpresa semEmpresa;
    const auto semCertificado = criaSpdNFeSimulado(semEmpresa, registro);
    EXPECT_THROW(semCertificado->AssinarNota(QStringLiteral("<NFe/>")), Error);
    // Conversion alone is not enough to send: EnviarNF raises for an XML that did not go through
    // AssinarNota.
    const QString naoAssinado = nfe->ConverterLoteParaXml(tx2NFe(chave(90), 90), lkTXTDataSet, {});
    EXPECT_THROW(nfe->EnviarNF(QStringLiteral("1"), naoAssinado, false), Error);
}

} // namespace

} // namespace kavro::edoc::simulador
