// Components configured for a company: the kind's file in the host's folder first, then the company's
// CNPJ, state, certificate and logo; the company's parameters read on both backends.
#include "EdocTestSupport.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Exceptions.h"
#include "SimuladorEscolhido.h"

#include <QDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Spliced into the SQL of SetUp as a quoted literal, so it must hold no single quote. It is
// distinctive enough that finding it in a log line or an error message can only mean a leak.
const QString kSenha = QStringLiteral("SenhaDoCertificado#77");

// A Qt message handler is a plain function pointer and can capture nothing, so the collected lines
// live in a static list. It outlives each test, which is why its user clears it first.
QStringList& linhasLog()
{
    static QStringList l;
    return l;
}

// Collects without forwarding: while it is installed, messages do not reach the previous handler.
void registraLog(QtMsgType, const QMessageLogContext&, const QString& texto) { linhasLog() << texto; }

class CriarSpdDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function; without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        test::escolheSimulador();
        // The registry is global and the password test leaves submissions and an expiry date in
        // it, so it is emptied before each test.
        edoc::simulador::RegistroSefaz::global().limpa();
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44.555.666/0001-99', 'MT')");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Filial', '44.555.666/0002-70', 'SP')");
        // Company 3 gets no PARAMETROS row on purpose; its CGC of '1' would show up if company
        // data were read without one.
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (3, 'Sem parâmetros', '1', 'RS')");
        exec("INSERT INTO KAVRO_MAT.ESTADO (UF, FUSO_HORARIO) VALUES ('MT', '-04:00')");
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, DIRETORIO_TEMPLATES, CAMINHO_CERTIFICADO,"
                            " SENHA_CERTIFICADO, ARQUIVO_LOGO, ARQUIVO_SERVIDORES_HOM, ARQUIVO_SERVIDORES_PROD, DIRETORIO_ESQUEMAS,"
                            " DIRETORIO_LOG, DIRETORIO_XML_DEST, TIPO_CERTIFICADO, IDENTIFICACAO_AMBIENTE_NFE)"
                            " VALUES (1, 'N', '/modelos-banco/', '/cert/matriz.pfx', '%1', '/logo/matriz.png', 'hom.ini', 'prod.ini',"
                            " '/esquemas/', '/log/', '/xml/', 'ckFile', 1)")
                 .arg(kSenha));
        // ARQUIVO_LOGO stays unset, which lets the configuration test see the file's logo survive
        // for this company.
        exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, CAMINHO_CERTIFICADO, SENHA_CERTIFICADO) VALUES (2, 'M', '/cert/filial.pfx', 'outra')");
    }

    ScopedSettings settings;
};

// Nearly every column holds a different value, so two columns swapped in the reading would fail
// here.
TEST_P(CriarSpdDb, TheCompanysParametersAreReadWithTheirWholeColumnList)
{
    const auto um = edoc::carregarParametrosEmpresa(1);
    // Stored as 44.555.666/0001-99; the punctuation is dropped on reading.
    EXPECT_EQ(um.CNPJ, QStringLiteral("44555666000199"));
    EXPECT_EQ(um.UF, QStringLiteral("MT"));
    EXPECT_EQ(um.mensageiro, QStringLiteral("N"));
    EXPECT_EQ(um.caminhoCertificado, QStringLiteral("/cert/matriz.pfx"));
    EXPECT_EQ(um.senhaCertificado, kSenha);
    EXPECT_EQ(um.arquivoLogo, QStringLiteral("/logo/matriz.png"));
    EXPECT_EQ(um.arquivoServidoresHom, QStringLiteral("hom.ini"));
    EXPECT_EQ(um.arquivoServidoresProd, QStringLiteral("prod.ini"));
    EXPECT_EQ(um.diretorioEsquemas, QStringLiteral("/esquemas/"));
    EXPECT_EQ(um.diretorioTemplates, QStringLiteral("/modelos-banco/"));
    EXPECT_EQ(um.diretorioLog, QStringLiteral("/log/"));
    EXPECT_EQ(um.diretorioXmlDestinatario, QStringLiteral("/xml/"));
    EXPECT_EQ(um.tipoCertificado, QStringLiteral("ckFile"));
    EXPECT_EQ(um.ambiente, QStringLiteral("1"));
    // Not a column of PARAMETROS: it comes from the ESTADO row matching the company's UF, here MT.
    EXPECT_EQ(um.fusoHorario, QStringLiteral("-04:00"));
    EXPECT_EQ(edoc::buscarFusoHorario(um.UF), QStringLiteral("-04:00"));
    // A missing parameters row is no error: the result comes back empty, even though company 3
    // exists in EMPRESA.
    const auto semLinha = edoc::carregarParametrosEmpresa(3);
    EXPECT_TRUE(semLinha.CNPJ.isEmpty());
    EXPECT_TRUE(semLinha.senhaCertificado.isEmpty());
}

TEST_P(CriarSpdDb, ConfigurationFromTheKindsFileAndThenTheCompany)
{
    const PastaConfiguracaoFiscal pasta(settings, QString());
    // CNPJ, UF, certificate and logo deliberately differ from the database values, so each check
    // tells which source won. The same text goes to all four kinds, which must therefore accept
    // the [NFe] section.
    const QString arquivo = QStringLiteral(
        "[Componente]\nAmbiente=Producao\nModoOperacao=FSDA\nDiretorioXml=/xml/nfe\nDiretorioTemplates=/modelos/\n"
        "CNPJ=99999999000191\nUF=RJ\nCaminhoCertificado=/cert/do-arquivo.pfx\n[Impressao]\nLogotipoEmitente=/logo/do-arquivo.png\n"
        "[NFe]\nIntervaloConsulta=5000\n");
    // Company 3 shows the finer rule: its empty CNPJ, UF and certificate replace the file's
    // 99999999000191, RJ and /cert/do-arquivo.pfx, while an empty logo leaves /logo/do-arquivo.png
    // in place.
    const struct {
        const char* caso;
        // Only null or not null matters; the "x" is never written anywhere.
        const char* arquivoKit;     // nullptr: no file
        int empresa;
        QString cnpj, uf, certificado, senha, logo, templates;
        edoc::TAmbiente ambiente;
    } casos[] = {
        {"no file: defaults, no company values", nullptr, 1, "", "", "", "", "", "", edoc::akHomologacao},
        {"file and company: the company wins", "x", 1, "44555666000199", "MT", "/cert/matriz.pfx", kSenha, "/logo/matriz.png",
         "/modelos/", edoc::akProducao},
        {"a company without logo keeps the file's", "x", 2, "44555666000270", "SP", "/cert/filial.pfx", "outra",
         "/logo/do-arquivo.png", "/modelos/", edoc::akProducao},
        {"a company without parameters row", "x", 3, "", "", "", "", "/logo/do-arquivo.png", "/modelos/", edoc::akProducao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The folder lasts for the whole test, so every case rewrites or removes all four files
        // and does not depend on the case before it.
        for (const char* nome : {"nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini", "nfceConfig.ini"}) {
            if (c.arquivoKit)
                pasta.escreve(QLatin1String(nome), arquivo);
            else
                pasta.remove(QLatin1String(nome));
        }
        // Must come after the files are in place, since the configuration is read while the
        // component is created.
        const std::unique_ptr<edoc::TspdComponente> componentes[] = {edoc::criarSpdNFe(c.empresa), edoc::criarSpdCTe(c.empresa),
                                                                     edoc::criarSpdMDFe(c.empresa), edoc::criarSpdNFCe(c.empresa)};
        for (const auto& k : componentes) {
            const edoc::ConfiguracaoSpd& cfg = k->configuracao();
            // Company 1 has a certificate and a CNPJ in the database, yet both stay empty: without
            // a file the company is not applied at all.
            if (!c.arquivoKit) {
                EXPECT_TRUE(cfg.ArquivoConfiguracao.isEmpty());
                EXPECT_TRUE(cfg.CaminhoCertificado.isEmpty());
                EXPECT_TRUE(k->GetCNPJ().isEmpty());
                EXPECT_EQ(k->ModoOperacao(), edoc::moNormal);
                continue;
            }
            EXPECT_EQ(k->GetCNPJ(), c.cnpj);
            EXPECT_EQ(k->GetUF(), c.uf);
            EXPECT_EQ(cfg.CaminhoCertificado, c.certificado);
            EXPECT_EQ(cfg.SenhaCertificado, c.senha);
            EXPECT_EQ(cfg.LogotipoEmitente, c.logo);
            // For company 1 the database says /modelos-banco/ and the file /modelos/; the latter
            // is expected.
            EXPECT_EQ(k->DiretorioTemplates(), c.templates) << "the folders come from the file, not from the company";
            EXPECT_EQ(k->Ambiente(), c.ambiente);
            EXPECT_EQ(k->ModoOperacao(), edoc::moFSDA);
            EXPECT_EQ(cfg.DiretorioXml, QStringLiteral("/xml/nfe"));
            EXPECT_FALSE(cfg.AtualizarArquivoServidores);
        }
    }
    // no file: the kinds' defaults
    for (const char* nome : {"nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini", "nfceConfig.ini"})
        pasta.remove(QLatin1String(nome));
    EXPECT_EQ(edoc::criarSpdNFe(1)->configuracao().VersaoManual, QStringLiteral("vm60"));
    EXPECT_EQ(edoc::criarSpdCTe(1)->configuracao().TipoCertificado, edoc::ckFile);
    // Company 1 is in MT, so SP can only be the default of this kind.
    EXPECT_EQ(edoc::criarSpdCTe(1)->GetUF(), QStringLiteral("SP"));
    EXPECT_EQ(edoc::criarSpdMDFe(1)->configuracao().MaxSizeLoteEnvio, 2048);
    EXPECT_EQ(edoc::criarSpdNFe(1)->configuracao().FraseHomologacao, QStringLiteral("SEM VALOR FISCAL"));
}

TEST_P(CriarSpdDb, EachKindReadsItsOwnFile)
{
    const PastaConfiguracaoFiscal pasta(settings, QString());
    // The kind's name goes into both the file name and the folder, so a component reading another
    // kind's file would return the wrong path.
    for (const char* tipo : {"nfe", "cte", "mdfe", "nfce"})
        pasta.escreve(QStringLiteral("%1Config.ini").arg(QLatin1String(tipo)), QStringLiteral("[Componente]\nDiretorioXml=/xml/%1\n").arg(QLatin1String(tipo)));
    EXPECT_EQ(edoc::criarSpdNFe(1)->DiretorioXmlDestinatario(), QStringLiteral("/xml/nfe"));
    EXPECT_EQ(edoc::criarSpdCTe(1)->DiretorioXmlTomadorServico(), QStringLiteral("/xml/cte"));
    EXPECT_EQ(edoc::criarSpdMDFe(1)->GetDiretorioXmlDestinatario(), QStringLiteral("/xml/mdfe"));
    EXPECT_EQ(edoc::criarSpdNFCe(1)->DiretorioXmlDestinatario(), QStringLiteral("/xml/nfce"));
}

// Both components are alive before the first check; if they shared configuration, creating the
// second would overwrite the first one's CNPJ and certificate.
TEST_P(CriarSpdDb, TwoStandAloneComponentsKeepTheirOwnCompany)
{
    const PastaConfiguracaoFiscal pasta(settings);
    const auto matriz = edoc::criarSpdNFe(1);
    const auto filial = edoc::criarSpdNFe(2);
    EXPECT_EQ(matriz->GetCNPJ(), QStringLiteral("44555666000199"));
    EXPECT_EQ(matriz->configuracao().CaminhoCertificado, QStringLiteral("/cert/matriz.pfx"));
    EXPECT_EQ(filial->GetCNPJ(), QStringLiteral("44555666000270"));
    EXPECT_EQ(filial->configuracao().CaminhoCertificado, QStringLiteral("/cert/filial.pfx"));
}

TEST_P(CriarSpdDb, AFileThatCannotBeReadRaises)
{
    const PastaConfiguracaoFiscal pasta(settings);
    // The directory cannot be created while a regular file holds that name.
    pasta.remove(QStringLiteral("nfeConfig.ini"));
    // Asserted because a path that does not exist would just give the defaults, and the throw
    // expected next would fail for the wrong reason.
    ASSERT_TRUE(QDir().mkpath(pasta.caminho(QStringLiteral("nfeConfig.ini"))));
    EXPECT_THROW(edoc::criarSpdNFe(1), Error) << "a folder in place of the file";
    EXPECT_NO_THROW(edoc::criarSpdCTe(1));
    // In turn: a line without an equals sign, an unknown environment name and an unknown operation
    // mode.
    for (const char* conteudo : {"[Componente]\nsem sinal de igual\n", "[Componente]\nAmbiente=Lua\n", "[Componente]\nModoOperacao=Turbo\n"}) {
        pasta.escreve(QStringLiteral("cteConfig.ini"), QLatin1String(conteudo));
        EXPECT_THROW(edoc::criarSpdCTe(1), Error) << conteudo;
    }
}

TEST_P(CriarSpdDb, TheCertificatePasswordGoesToTheComponentOnly)
{
    const PastaConfiguracaoFiscal pasta(settings);
    linhasLog().clear();
    // Installed before the component is created, so that messages from reading the configuration
    // are captured too.
    const QtMessageHandler anterior = qInstallMessageHandler(registraLog);
    QStringList erros;
    auto& registro = edoc::simulador::RegistroSefaz::global();
    const auto nfe = edoc::criarSpdNFe(1);
    EXPECT_EQ(nfe->configuracao().SenhaCertificado, kSenha);
    // The key carries company 1's CNPJ after 512405, and its note number 000000001 agrees with
    // nNF_B08.
    const QString tx2 = QStringLiteral("INCLUIR\nID_A03=NFe51240544555666000199550010000000011000000011\nnNF_B08=1\nSALVAR\n");
    const QString assinado = nfe->AssinarNota(nfe->ConverterLoteParaXml(tx2, edoc::lkTXTDataSet, QStringLiteral("pl_009o")));
    nfe->EnviarNF(QStringLiteral("1"), assinado, false);
    // Set only after the first signing and sending have succeeded, so that the next signing meets
    // an expired certificate and raises.
    registro.defineVencimentoCertificado(nfe->GetCNPJ(), QDate(2000, 1, 1));
    try {
        nfe->AssinarNota(assinado);
    } catch (const Error& e) {
        erros << e.message();
    }
    pasta.escreve(QStringLiteral("cteConfig.ini"), QStringLiteral("linha ruim\n"));
    try {
        edoc::criarSpdCTe(1);
    } catch (const Error& e) {
        erros << e.message();
    }
    // Restored before the ASSERT below, which leaves the test on failure and would otherwise keep
    // the collecting handler installed.
    qInstallMessageHandler(anterior);
    // One message from the expired certificate and one from the malformed file; a call that failed
    // to throw would leave the list short.
    ASSERT_EQ(erros.size(), 2);
    for (const QString& t : erros + linhasLog())
        EXPECT_FALSE(t.contains(kSenha)) << t.toStdString();
    // Covers what the simulator recorded from EnviarNF, field by field.
    for (const auto& e : registro.envios())
        for (const QString& campo : {e.cnpj, e.chave, e.justificativa, e.lote, e.modelo, e.arquivo, e.protocolo, e.modoOperacao})
            EXPECT_FALSE(campo.contains(kSenha));
}

// TEST_P bodies run only once their suite is instantiated, which happens here.
KAVRO_DB_TEST_SUITE(CriarSpdDb);

} // namespace
} // namespace kavro::test
