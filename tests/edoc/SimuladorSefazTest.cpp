// The tax-authority simulator and the reply readers together: each answer read back by the reader the
// workspace uses, the docZip round trip, the repeated events, the situations, the prints and what the
// simulator records.
#include "EdocTestSupport.h"
#include "ScopedSettings.h"
#include "Fixtures.h"
#include "TextoPdf.h"
#include "core/U_KAVRO_Pdf.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/simulator/DocZip.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Settings.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Desktop.h"
#include "platform/xml/Xml.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::core;
using namespace kavro::edoc;
using namespace kavro::edoc::simulador;
using kavro::test::kChaveCTe;
using kavro::test::kChaveNFe;

namespace {

// Each test gets its own registry and two components built over it. What a test loads with
// adicionaXml or scripts with responde and falha is what the components answer, and their calls
// come back through registro.envios(). The registry is declared before the components, so it is
// destroyed after them; keep that order, since both are made with it.
class Simulador : public ::testing::Test {
protected:
    void SetUp() override
    {
        registro.limpa();
        // Filled before the factories run, which take it as their first argument.
        // RecordsWhatItWasSent expects this CNPJ and UF back as those of the component, apart from
        // the CNPJ passed in a call.
        parametros.CNPJ = QStringLiteral("44555666000199");
        parametros.UF = QStringLiteral("SP");
        nfe = criaSpdNFeSimulado(parametros, registro);
        cte = criaSpdCTeSimulado(parametros, registro);
    }

    RegistroSefaz registro;
    ParametrosFiscaisEmpresa parametros;
    std::unique_ptr<TspdNFe> nfe;
    std::unique_ptr<TspdCTe> cte;
};

// The document a distribution reply carries, unpacked by the component.
QString documentoDistribuido(TspdNFe& c, const QString& resposta) { return c.DescompactarXMLZip(extrairDocZip(resposta)); }

// Reads two levels of status for each key: the reply's own cStat (138 with a document, 137
// without) and then the situation of the document packed inside it. The two must not be confused:
// a 138 says a document was found, and a cancelled NF-e still arrives in one.
TEST_F(Simulador, DistributionByKeyReadBackByTheConsultationReader)
{
    registro.adicionaXml(test::nfeProcessada());
    // The mark is set on the entry that adicionaXml returns, which is the one held by the
    // registry, so it counts for the queries made later.
    registro.adicionaXml(test::nfeProcessada(QStringLiteral("35240511222333000181550010000009991000009991")))
        .somenteResumo = true;
    // No summary mark here: being cancelled is enough for the reply to carry resNFe in place of
    // the procNFe that was loaded.
    registro.adicionaXml(test::nfeProcessada(QStringLiteral("35240511222333000181550010000008881000008882")),
                         Situacao::Cancelada);

    const struct {
        const char* caso;
        QString chave;
        QString cStat;           // of the reply
        QString schema;          // of its docZip ("": none)
        // The code depends on which document comes out: a procNFe gives its protocol's status,
        // 100, while a resNFe gives the summary's own situation, 1 or 3.
        QString situacao;        // of the unpacked document
        QString protocolo;
    } casos[] = {
        {"processed NF-e", kChaveNFe, "138", "procNFe_v4.00.xsd", "100", "135240000000123"},
        {"summary only", "35240511222333000181550010000009991000009991", "138", "resNFe_v1.01.xsd", "1", ""},
        {"cancelled: its summary says so", "35240511222333000181550010000008881000008882", "138", "resNFe_v1.01.xsd", "3", ""},
        {"unknown key", "35240511222333000181550010000007771000007773", "137", "", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString resposta = nfe->ConsultarDistribuicaoDFeChave(QStringLiteral("35"), parametros.CNPJ, c.chave);
        EXPECT_EQ(lerRetornoConsulta(resposta).situacao, c.cStat);
        pugi::xml_document d;
        xml::parse(d, resposta);
        // Looked for at any depth under the root, so the check does not depend on the elements
        // that wrap it. The unknown key has no such element, and its schema must then read as
        // empty.
        const pugi::xml_node docZip = xml::descendant(d.document_element(), "docZip");
        EXPECT_EQ(xml::attribute(docZip, "schema"), c.schema);
        // A 137 reply has nothing to unpack. The extraction must give an empty text and not raise,
        // and the case ends here because the checks below need a document.
        if (c.schema.isEmpty()) {
            EXPECT_TRUE(extrairDocZip(resposta).isEmpty());
            continue;
        }
        // The same reader is used on the reply and on the document inside it, so it has to
        // recognise the distribution reply, the processed NF-e and the summary.
        const auto lido = lerRetornoConsulta(documentoDistribuido(*nfe, resposta));
        EXPECT_EQ(lido.situacao, c.situacao);
        // The two summaries give no protocol in this table, so key, protocol and date are checked
        // on the processed NF-e alone. The reader returns the date as day/month/year with the
        // time, without the zone.
        if (!c.protocolo.isEmpty()) {
            EXPECT_EQ(lido.chaveAcesso, c.chave);
            EXPECT_EQ(lido.protocolo, c.protocolo);
            EXPECT_EQ(lido.dataAutorizacao, QStringLiteral("02/05/2024 10:05:00"));
        }
    }
}

// Compares the whole text and not a few fields, so a change of encoding, spacing or declaration
// along the packing and unpacking would show.
TEST_F(Simulador, DocZipRoundTripGivesTheDocumentBack)
{
    registro.adicionaXml(test::nfeProcessada());
    const QString resposta = nfe->ConsultarDistribuicaoDFeChave(QStringLiteral("35"), parametros.CNPJ, kChaveNFe);
    EXPECT_EQ(documentoDistribuido(*nfe, resposta), test::nfeProcessada());
    // gzip and Base64, as the published layout packs it
    EXPECT_TRUE(gunzip(QByteArray::fromBase64(extrairDocZip(resposta).toLatin1())).startsWith("<nfeProc"));
    // Two different failures must both end in kavro::Error: a text that is not Base64, and below
    // it a valid Base64 text whose bytes are not gzip.
    EXPECT_THROW(nfe->DescompactarXMLZip(QStringLiteral("não é base64!")), kavro::Error);
    EXPECT_THROW(nfe->DescompactarXMLZip(QString::fromLatin1(QByteArray("texto puro").toBase64())), kavro::Error);
}

// The rows share one registry and run in order, so they are steps and not independent cases: the
// 573 of the third row exists because the second row registered the same event. The first row does
// not cause it, being another event type on the same key.
TEST_F(Simulador, RecipientEventsAcceptedOnceAndRepeatedWith573)
{
    registro.adicionaXml(test::nfeProcessada());
    const struct {
        const char* caso;
        int evento;
        QString chave;
        QString cnpj;
        QString cStat;
    } casos[] = {
        {"awareness", manCiencia, kChaveNFe, "44555666000199", "135"},
        {"confirmation", manConfirmacao, kChaveNFe, "44555666000199", "135"},
        {"confirmation repeated", manConfirmacao, kChaveNFe, "44555666000199", "573"},
        {"unknown key", manConfirmacao, "35240511222333000181550010000007771000007773", "44555666000199", "217"},
        {"no author", manDesconhecimento, kChaveNFe, "", "999"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The sequence number stays at 1 in each row, so the repeated confirmation matches the
        // earlier one in type, key and sequence.
        const QString resposta = nfe->EnviarManifestacaoDestinatario(c.evento, c.chave, c.cnpj, QString(),
                                                                     QStringLiteral("2024-05-10T14:23:45"), 1,
                                                                     QStringLiteral("-03:00"), QStringLiteral("91"));
        const auto r = lerRetornoSefaz(resposta);
        EXPECT_EQ(r.situacao, c.cStat);
        EXPECT_FALSE(r.descricaoSituacao.isEmpty());
        // The key is expected in the refusals too, so the caller can tell which document a 217 or
        // a 999 is about.
        EXPECT_EQ(r.chaveAcesso, c.chave);
        // Compares two booleans, so it checks both directions: 135 must bring a protocol, and 573,
        // 217 and 999 must bring none.
        EXPECT_EQ(r.protocoloCancelamento.isEmpty(), c.cStat != QLatin1String("135")) << "a registered event has a protocol";
    }
}

// Sends the same disagreement twice and expects the second to be refused with 631, the code used
// here where the NF-e events answer 573. The list of expected codes is the order of the calls.
TEST_F(Simulador, CTeDisagreementAcceptedOnceThen631)
{
    registro.adicionaXml(test::cteProcessado());
    const QStringList esperados = {"135", "631"};
    for (const QString& esperado : esperados) {
        const auto r = lerRetornoEventoCTe(cte->EnviarDesacordo(kChaveCTe, QStringLiteral("2024-05-10T14:23:45-04:00"),
                                                                QStringLiteral("Serviço não contratado"), QStringLiteral("01")));
        EXPECT_EQ(r.situacao, esperado);
        EXPECT_EQ(r.chaveAcesso, kChaveCTe);
        // The refused repeat must carry a date as well, not just the accepted event.
        EXPECT_EQ(r.dataAutorizacao.isEmpty(), false);
    }
    // A key that was never loaded is refused with 217, whatever the registry holds for other keys.
    // The observation is empty here, and the unknown key still decides the answer.
    EXPECT_EQ(lerRetornoEventoCTe(cte->EnviarDesacordo(QStringLiteral("35240511222333000181570010000001111000001112"),
                                                       QStringLiteral("2024-05-10T14:23:45-03:00"), QString(),
                                                       QStringLiteral("01")))
                  .situacao,
              QStringLiteral("217"));
}

TEST_F(Simulador, CTeSituationAsScripted)
{
    const struct {
        Situacao situacao;
        QString cStat;
    } casos[] = {{Situacao::Autorizada, "100"}, {Situacao::Cancelada, "101"}, {Situacao::Denegada, "110"}};
    for (const auto& c : casos) {
        // The same key is loaded again on each pass, so the query must follow the latest load:
        // 100, then 101, then 110. An answer taken from the first load would fail on the second
        // pass.
        registro.adicionaXml(test::cteProcessado(), c.situacao);
        const QString resposta = cte->ConsultarCT(kChaveCTe);
        EXPECT_EQ(lerRetornoConsulta(resposta).situacao, c.cStat);
        // The same reply goes through the second reader, which gives the protocols. The
        // authorisation protocol stays in the three situations, and a cancellation protocol
        // appears for the cancelled one alone.
        const auto r = lerRetornoSefaz(resposta);
        EXPECT_EQ(r.protocolo, QStringLiteral("335240000000456"));
        EXPECT_EQ(r.protocoloCancelamento.isEmpty(), c.situacao != Situacao::Cancelada);
    }
    // The situation query answers an unknown key with 217, unlike the distribution, where a key or
    // NSU that finds nothing gives 137.
    EXPECT_EQ(lerRetornoConsulta(cte->ConsultarCT(QStringLiteral("35240511222333000181570010000001111000001112"))).situacao,
              QStringLiteral("217"));
}

// The registry gives each loaded document its NSU, so the test asks with the one it got back and
// does not assume a number. The second query uses an NSU that belongs to no document and must get
// 137.
TEST_F(Simulador, CTeDistributionBySpecificNsu)
{
    const QString nsu = registro.adicionaXml(test::cteProcessado()).nsu;
    const QString resposta = cte->ConsultarDistribuicaoDFe(QStringLiteral("35"), parametros.CNPJ, nkEspecifico, nsu);
    EXPECT_EQ(lerRetornoConsulta(resposta).situacao, QStringLiteral("138"));
    EXPECT_EQ(cte->DescompactarXMLZip(extrairDocZip(resposta)), test::cteProcessado());
    EXPECT_EQ(lerRetornoConsulta(cte->ConsultarDistribuicaoDFe(QStringLiteral("35"), parametros.CNPJ, nkEspecifico,
                                                               QStringLiteral("000000000000999")))
                  .situacao,
              QStringLiteral("137"));
}

// Makes the same query three times and gets three outcomes: the scripted 656, the scripted failure
// and then the loaded document. A script left in place after its call would show in the next one.
TEST_F(Simulador, ScriptedAnswersAndFailuresReplaceTheNextCallOnly)
{
    registro.adicionaXml(test::nfeProcessada());
    registro.responde(Operacao::DistribuicaoChave, QStringLiteral("656"), QStringLiteral("Rejeicao: Consumo Indevido"));
    const auto r = lerRetornoConsulta(nfe->ConsultarDistribuicaoDFeChave(QStringLiteral("35"), parametros.CNPJ, kChaveNFe));
    EXPECT_EQ(r.situacao, QStringLiteral("656"));
    EXPECT_EQ(r.descricaoSituacao, QStringLiteral("Rejeicao: Consumo Indevido"));
    // A failure differs from a rejection: no reply comes back at all and the call raises, which is
    // how a lost connection reaches the caller.
    registro.falha(Operacao::DistribuicaoChave, QStringLiteral("Falha de conexão com a SEFAZ"));
    EXPECT_THROW(nfe->ConsultarDistribuicaoDFeChave(QStringLiteral("35"), parametros.CNPJ, kChaveNFe), kavro::Error);
    // With both scripts used up, the NF-e loaded at the start is served again.
    EXPECT_EQ(lerRetornoConsulta(nfe->ConsultarDistribuicaoDFeChave(QStringLiteral("35"), parametros.CNPJ, kChaveNFe)).situacao,
              QStringLiteral("138"));
}

// Three different CNPJs are in play, the component's, the distribution's and the event author's,
// so a value recorded in the wrong field cannot pass unnoticed.
TEST_F(Simulador, RecordsWhatItWasSent)
{
    registro.adicionaXml(test::nfeProcessada());
    nfe->ConsultarDistribuicaoDFeChave(QStringLiteral("35"), QStringLiteral("11111111000191"), kChaveNFe);
    nfe->EnviarManifestacaoDestinatario(manConfirmacao, kChaveNFe, QStringLiteral("22222222000191"),
                                        QStringLiteral("Confirmação Manifesto"), QStringLiteral("2024-05-10T14:23:45"), 1,
                                        QStringLiteral("-04:00"), QStringLiteral("91"));
    cte->EnviarDesacordo(kChaveCTe, QStringLiteral("2024-05-10T14:23:45-03:00"), QStringLiteral("obs"), QStringLiteral("01"));

    // Both components write to the one registry, so the CT-e call is counted together with the two
    // NF-e calls. The assertion stops the test before entries are read by index.
    ASSERT_EQ(registro.envios().size(), 3u);
    const Envio& dist = registro.envios()[0];
    EXPECT_EQ(dist.operacao, Operacao::DistribuicaoChave);
    EXPECT_EQ(dist.orgao, QStringLiteral("35"));
    EXPECT_EQ(dist.cnpj, QStringLiteral("11111111000191"));
    EXPECT_EQ(dist.cnpjComponente, parametros.CNPJ);
    EXPECT_EQ(dist.ufComponente, QStringLiteral("SP"));
    const Envio& man = registro.envios(Operacao::Manifestacao).at(0);
    EXPECT_EQ(man.orgao, QStringLiteral("91"));
    EXPECT_EQ(man.cnpj, QStringLiteral("22222222000191"));
    EXPECT_EQ(man.tipoEvento, int(manConfirmacao));
    EXPECT_EQ(man.justificativa, QStringLiteral("Confirmação Manifesto"));
    // The NF-e event takes the local time and the zone as separate arguments and they are recorded
    // apart; the CT-e disagreement below carries its zone inside the date text.
    EXPECT_EQ(man.dataHoraEvento, QStringLiteral("2024-05-10T14:23:45"));
    EXPECT_EQ(man.fusoHorario, QStringLiteral("-04:00"));
    EXPECT_EQ(man.sequenciaEvento, QStringLiteral("1"));
    const Envio& des = registro.envios(Operacao::Desacordo).at(0);
    EXPECT_EQ(des.dataHoraEvento, QStringLiteral("2024-05-10T14:23:45-03:00"));
    // The CT-e sequence is a text and keeps its leading zero, while the NF-e one went in as the
    // number 1 and is recorded as 1 without padding.
    EXPECT_EQ(des.sequenciaEvento, QStringLiteral("01"));
}

QString textoPdf(const QString& arquivo) { return test::textoDoArquivoPdf(arquivo); }

// Covers one NF-e print and one CT-e print through the same checks, then what the registry noted
// of the export, and last the two ways an unusable document is refused.
TEST_F(Simulador, DanfeAndDacteAreOnePagePdfsNamingTheDocument)
{
    QTemporaryDir pasta;
    const QString danfe = pasta.filePath(kChaveNFe + QStringLiteral("-NFE.pdf"));
    const QString dacte = pasta.filePath(kChaveCTe + QStringLiteral("-CTE.pdf"));
    nfe->ExportarDanfe(QStringLiteral("1"), test::nfeProcessada(), QStringLiteral("Danfe/retrato.rtm"), 1, danfe, false);
    cte->ExportarDACTEParaPDF(test::cteProcessado(), QString(), dacte, 1);
    const struct {
        QString arquivo, titulo, chave;
    } casos[] = {{danfe, "DANFE", kChaveNFe}, {dacte, "DACTE", kChaveCTe}};
    for (const auto& c : casos) {
        // The page count comes from the core library and not from the extracted text, so it is
        // checked even where no text can be read.
        EXPECT_EQ(core::contaPaginasPdf(c.arquivo), 1);
        const QString texto = textoPdf(c.arquivo);
        // With no text extracted, the title, key and phrase checks are passed over for this file
        // and the loop goes on to the next.
        if (texto.isEmpty())
            continue;
        EXPECT_TRUE(texto.contains(c.titulo)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(c.chave)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("SEM VALOR FISCAL"))) << texto.toStdString();
    }
    EXPECT_EQ(registro.envios(Operacao::Danfe).at(0).arquivo, danfe);
    EXPECT_EQ(registro.envios(Operacao::Danfe).at(0).modelo, QStringLiteral("Danfe/retrato.rtm"));
    // A text that is not well-formed raises the XML error itself. The next line is well-formed but
    // is no NF-e, and must be refused too, with the general error.
    EXPECT_THROW(nfe->ExportarDanfe(QStringLiteral("1"), QStringLiteral("<a>"), QString(), 1, danfe, false), xml::XmlError);
    EXPECT_THROW(nfe->ExportarDanfe(QStringLiteral("1"), QStringLiteral("<a/>"), QString(), 1, danfe, false), kavro::Error);
}

// Every page the simulator writes, exported or printed, carries the component's phrase of a document
// without fiscal value, "SEM VALOR FISCAL" when the component has none: a simulated authorisation never
// has fiscal value, whatever environment the document names.
TEST_F(Simulador, EveryAuxiliaryDocumentCarriesThePhraseOfADocumentWithoutFiscalValue)
{
    // Each check here reads the text of a PDF, so without the tool the test is skipped and not
    // counted as passed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    // Printing leaves no path with the caller, so the printed file is found through the desktop
    // service that records it. With another service installed the cast gives null and the test
    // stops at the assertion.
    auto* gravador = dynamic_cast<ui::RecordingDesktopService*>(ui::installedDesktopService());
    ASSERT_NE(gravador, nullptr);
    QTemporaryDir pasta;
    // Puts the production environment (tpAmb 1) into the sample by replacing its tpNF element. The
    // sample must hold that exact element, because a replace that finds nothing leaves the text as
    // it was.
    const QString producao = test::nfeProcessada().replace(QStringLiteral("<tpNF>1</tpNF>"), QStringLiteral("<tpAmb>1</tpAmb><tpNF>1</tpNF>"));
    const struct Caso {
        const char* nome;
        QString frase;      // the component's FraseHomologacao
        QString esperada;
        // Runs inside the loop, after the case's phrase has been set on the components. Writing
        // the file while the table is built would use the phrase that was there before.
        std::function<QString()> escreve;   // the file written
    } casos[] = {
        {"danfe, the component's default", QStringLiteral("SEM VALOR FISCAL"), QStringLiteral("SEM VALOR FISCAL"),
         [&] {
             const QString a = pasta.filePath(QStringLiteral("a.pdf"));
             nfe->ExportarDanfe(QStringLiteral("1"), test::nfeProcessada(), QString(), 1, a, false);
             return a;
         }},
        {"danfe of production, no phrase set", QString(), QStringLiteral("SEM VALOR FISCAL"),
         [&] {
             const QString a = pasta.filePath(QStringLiteral("b.pdf"));
             nfe->ExportarDanfe(QStringLiteral("1"), producao, QString(), 1, a, false);
             return a;
         }},
        {"danfe printed, the plant's phrase", QStringLiteral("Documento de treinamento"), QStringLiteral("Documento de treinamento"),
         [&] {
             nfe->ImprimirDanfe(QStringLiteral("1"), test::nfeProcessada(), QString(), QString());
             return gravador->printed.isEmpty() ? QString() : gravador->printed.last();
         }},
        {"dacte", QStringLiteral("SEM VALOR FISCAL"), QStringLiteral("SEM VALOR FISCAL"),
         [&] {
             const QString a = pasta.filePath(QStringLiteral("c.pdf"));
             cte->ExportarDACTEParaPDF(test::cteProcessado(), QString(), a, 1);
             return a;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both components get the phrase, since the table does not say which of them a case writes
        // with.
        nfe->configuracao().FraseHomologacao = c.frase;
        cte->configuracao().FraseHomologacao = c.frase;
        const QString texto = textoPdf(c.escreve());
        EXPECT_TRUE(texto.contains(c.esperada)) << texto.toStdString();
    }
}

// Registering an implementation and choosing it are two steps: the simulator is registered from
// the start, yet nothing can be made until the setting names it. After that the test follows where
// the values of a made component come from, and then names that lead to no implementation.
TEST(FiscalComponentFactories, TheSettingChoosesTheImplementationAndThereIsNoDefault)
{
    test::ScopedSettings settings;
    const test::PastaConfiguracaoFiscal pasta(settings, QStringLiteral("[Componente]\nDiretorioTemplates=/modelos/\n"));
    // Clears the value held for the process, so that a choice left there does not answer for the
    // unset setting this test begins with.
    setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), QVariant());
    registraComponentesFiscais(QStringLiteral("simulador"), implementacaoSimulador());
    ParametrosFiscaisEmpresa p;
    p.CNPJ = QStringLiteral("44555666000199");
    p.UF = QStringLiteral("MT");
    // Differs on purpose from the folder in the configuration file. The component must come out
    // with /modelos/, so the file wins over the company's parameter, while CNPJ and UF come from
    // the parameters.
    p.diretorioTemplates = QStringLiteral("/outros/");

    // unset: every kind refuses with the one message, which names the setting
    EXPECT_TRUE(componentesFiscaisConfigurados().isEmpty());
    // The four kinds are wrapped as functions so that one loop can compare the message of each; a
    // plain throw check would not see the text. Reaching the line after cria() is itself the
    // failure.
    for (const auto& cria : std::vector<std::function<void()>>{[&] { criarSpdNFe(p); }, [&] { criarSpdCTe(p); },
                                                               [&] { criarSpdMDFe(p); }, [&] { criarSpdNFCe(p); }}) {
        try {
            cria();
            ADD_FAILURE() << "components made with no setting";
        } catch (const kavro::Error& e) {
            EXPECT_EQ(e.message(), mensagemSemComponentesFiscais());
        }
    }
    EXPECT_TRUE(mensagemSemComponentesFiscais().contains(QStringLiteral("edoc/componentes_fiscais")));
    EXPECT_THROW(exigeComponentesConfigurados(), kavro::Error);

    settings.set(QStringLiteral("edoc/componentes_fiscais"), QStringLiteral("simulador"));
    EXPECT_NO_THROW(exigeComponentesConfigurados());
    EXPECT_EQ(descricaoComponentesFiscais(), QStringLiteral("Simulador — sem valor fiscal"));
    const auto n = criarSpdNFe(p);
    EXPECT_EQ(n->GetCNPJ(), p.CNPJ);
    EXPECT_EQ(n->GetUF(), QStringLiteral("MT"));
    EXPECT_EQ(n->DiretorioTemplates(), QStringLiteral("/modelos/"));
    EXPECT_EQ(criarSpdCTe(p)->GetUF(), QStringLiteral("MT"));

    // a name with no library beside the plug-in, and one that is not a plain name
    for (const char* nome : {"tecnospeed", "../simulador", "/tmp/x"}) {
        settings.set(QStringLiteral("edoc/componentes_fiscais"), QString::fromLatin1(nome));
        EXPECT_THROW(criarSpdNFe(p), kavro::Error) << nome;
        EXPECT_THROW(criarSpdCTe(p), kavro::Error) << nome;
    }
    // The loop leaves its last name in the setting. The description gives back a name that it does
    // not know as it was written, without raising, although the factories refuse it.
    EXPECT_EQ(descricaoComponentesFiscais(), QStringLiteral("/tmp/x"));
}

// The order of the fields matters: the sample loops unpack an Amostra by position as text, key and
// status.
struct Amostra {
    QString texto, chave, cStat;
};

// The processed documents of the public samples, with the key and status their protocol carries.
std::vector<Amostra> documentosProcessados(const char* raiz, const char* prot, const char* chave)
{
    std::vector<Amostra> out;
    const QString pasta = test::fixturesDir();
    // Without the sample folder the result is empty, and the caller decides what that means.
    if (!QDir(pasta).exists())
        return out;
    QDirIterator it(pasta, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString texto = test::leArquivo(it.next());
        pugi::xml_document d;
        // The folder may hold XML that does not parse; such a file is passed over so that it
        // cannot end the search.
        try {
            xml::parse(d, texto);
        } catch (const xml::XmlError&) {
            continue;
        }
        if (xml::localName(d.document_element()) != QLatin1String(raiz))
            continue;
        // A document whose protocol or key is missing gives an empty k and is left out, since
        // nothing could later ask for it or compare it.
        const pugi::xml_node p = xml::descendant(d.document_element(), prot);
        const QString k = xml::textAt(p, chave);
        if (!k.isEmpty())
            out.push_back({texto, k, xml::textAt(p, "cStat")});
    }
    return out;
}

// Takes each sample through the full path: load, query, unpack and read back. The expected key,
// and for the NF-e the status, come from the sample's own protocol, so new samples need no change
// here. NF-e are asked for by key and CT-e by NSU, which covers both kinds of query.
TEST(SimuladorWithPublicSamples, ServesProcessedNFeAndCTe)
{
    const auto nfes = documentosProcessados("nfeProc", "infProt", "chNFe");
    const auto ctes = documentosProcessados("cteProc", "infProt", "chCTe");
    KAVRO_REQUIRE_FIXTURE(!nfes.empty() && !ctes.empty(), "processed NF-e and CT-e samples (nfelib, sped-da, brazilfiscalreport)");
    RegistroSefaz registro;
    ParametrosFiscaisEmpresa p;
    p.CNPJ = QStringLiteral("44555666000199");
    auto nfe = criaSpdNFeSimulado(p, registro);
    auto cte = criaSpdCTeSimulado(p, registro);
    for (const auto& [texto, chave, cStat] : nfes) {
        SCOPED_TRACE(chave.toStdString());
        registro.adicionaXml(texto);
        const QString resposta = nfe->ConsultarDistribuicaoDFeChave(QStringLiteral("91"), p.CNPJ, chave);
        // Stops the test when no document came, as the lines below would unpack an empty text.
        ASSERT_EQ(lerRetornoConsulta(resposta).situacao, QStringLiteral("138"));
        const auto r = lerRetornoConsulta(nfe->DescompactarXMLZip(extrairDocZip(resposta)));
        // Compared with the status found in the sample and not with a fixed 100, so a sample with
        // another status is served as it stands.
        EXPECT_EQ(r.situacao, cStat);
        EXPECT_EQ(r.chaveAcesso, chave);
        EXPECT_FALSE(r.protocolo.isEmpty());
        EXPECT_FALSE(r.dataAutorizacao.isEmpty());
    }
    for (const auto& [texto, chave, cStat] : ctes) {
        SCOPED_TRACE(chave.toStdString());
        const QString nsu = registro.adicionaXml(texto).nsu;
        const QString resposta = cte->ConsultarDistribuicaoDFe(QStringLiteral("91"), p.CNPJ, nkEspecifico, nsu);
        const auto r = lerRetornoSefaz(cte->DescompactarXMLZip(extrairDocZip(resposta)));
        EXPECT_EQ(r.chaveAcesso, chave);
        EXPECT_FALSE(r.protocolo.isEmpty());
    }
    EXPECT_GE(nfes.size() + ctes.size(), 2u);
}

} // namespace

namespace {

// Five calls, each with its own outcome: an accepted range, a reversed range, a scripted
// rejection, a scripted XML reply and a failure. Their order matters, because the count and the
// first recorded call are checked at the end.
TEST_F(Simulador, VoidingAnswersAProtocolARejectionOrAScriptedReply)
{
    const TRetornoManager r = lerRetornoInutilizacao(nfe->InutilizarNF({}, "24", "44555666000199", "55", "1", "10", "12", "motivo"));
    EXPECT_EQ(r.codigoRetorno, "102");
    EXPECT_FALSE(r.protocolo.isEmpty());
    // The range runs from 12 down to 10. The simulator checks this by itself, with no script, and
    // answers 243 without a protocol.
    const TRetornoManager invertida = lerRetornoInutilizacao(nfe->InutilizarNF({}, "24", "44555666000199", "55", "1", "12", "10", "motivo"));
    EXPECT_EQ(invertida.codigoRetorno, "243");
    EXPECT_TRUE(invertida.protocolo.isEmpty());
    registro.responde(Operacao::Inutilizacao, "241", "Rejeicao: Um numero da faixa ja foi utilizado");
    EXPECT_EQ(lerRetornoInutilizacao(nfe->InutilizarNF({}, "24", "1", "55", "1", "1", "1", "m")).descricaoRetorno,
              "Rejeicao: Um numero da faixa ja foi utilizado");
    // a reply in its SOAP envelope is answered by the message of its body
    registro.respondeXml(Operacao::Inutilizacao,
                         "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                         "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infInut><cStat>102</cStat><nProt>1351</nProt>"
                         "</infInut></retInutNFe></soap:Body></soap:Envelope>");
    const QString corpo = nfe->InutilizarNF({}, "24", "1", "55", "1", "1", "1", "m");
    // The text must begin at the reply element, so the envelope and its body are gone before the
    // caller, or the reader on the next line, sees it.
    EXPECT_TRUE(corpo.startsWith(QLatin1String("<retInutNFe"))) << corpo.toStdString();
    EXPECT_EQ(lerRetornoInutilizacao(corpo).protocolo, "1351");
    registro.falha(Operacao::Inutilizacao, "Certificado vencido");
    EXPECT_THROW(nfe->InutilizarNF({}, "24", "1", "55", "1", "1", "1", "m"), Error);
    // Five and not four: the call that raised was recorded as well.
    ASSERT_EQ(registro.envios(Operacao::Inutilizacao).size(), 5u);
    // The first call recorded is the accepted one, so the range must read 10 to 12, in the order
    // it was given.
    const Envio& e = registro.envios(Operacao::Inutilizacao).front();
    EXPECT_EQ(e.ano, "24");
    EXPECT_EQ(e.numeroInicial, "10");
    EXPECT_EQ(e.numeroFinal, "12");
    EXPECT_EQ(e.justificativa, "motivo");
}

} // namespace

// Builds the four kinds of component from the kit folder of the source tree and checks them
// through their common base, so a kind whose configuration file is missing or cannot be read shows
// here.
TEST(FiscalComponentFactories, TheKitFilesShippedBesideTheHostAreRead)
{
    test::ScopedSettings settings;
    // The folder is joined to the source path while compiling, which needs KAVRO_SOURCE_DIR to be
    // a string literal.
    settings.set(QStringLiteral("edoc/pasta_configuracao_fiscal"), QStringLiteral(KAVRO_SOURCE_DIR "/src/edoc/kit"));
    settings.set(QStringLiteral("edoc/componentes_fiscais"), QStringLiteral("simulador"));
    setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), QVariant());
    registraComponentesFiscais(QStringLiteral("simulador"), implementacaoSimulador());
    ParametrosFiscaisEmpresa p;
    p.CNPJ = QStringLiteral("44555666000199");
    p.UF = QStringLiteral("MT");
    p.caminhoCertificado = QStringLiteral("/cert/empresa.pfx");
    const std::unique_ptr<TspdComponente> componentes[] = {criarSpdNFe(p), criarSpdCTe(p), criarSpdMDFe(p), criarSpdNFCe(p)};
    for (const auto& c : componentes) {
        // A path here shows that a configuration file was found for this kind and that the
        // component was not made from the parameters alone.
        EXPECT_FALSE(c->configuracao().ArquivoConfiguracao.isEmpty());
        EXPECT_EQ(c->GetCNPJ(), p.CNPJ);
        EXPECT_EQ(c->GetUF(), QStringLiteral("MT"));
        // Whatever the kind, the component must start in the homologation environment and in
        // normal mode; none may come out set for production.
        EXPECT_EQ(c->Ambiente(), akHomologacao);
        EXPECT_EQ(c->ModoOperacao(), moNormal);
    }
}
