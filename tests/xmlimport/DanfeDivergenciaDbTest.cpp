// The import forms' DANFE against a fake fiscal-document service and its file server, and the day's
// divergence report on both backends.
#include "FakeAreaTrabalhoNota.h"
#include "FakeEdocService.h"
#include "core/CoreDbTest.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/http/HttpClient.h"
#include "xmlimport/DanfeImportacao.h"
#include "xmlimport/RelatorioDivergenciaXml.h"
#include "framework/report/QueryReportSource.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The same key goes into the request's ChaveNota parameter and into the name of the saved PDF, so
// the tests build both expectations from this one constant.
const QString kChaveDanfe = QStringLiteral("35240311222333000181550010000001231000001235");

// A file that can't be opened reads as empty bytes, so a missing PDF shows up as a failed
// comparison in the calling test.
QByteArray leArquivoDanfe(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fiscal-document service answers the DANFE's address; the file server serves what the test gives.
struct Servicos {
    FakeEdocService edoc;
    FakeHttpServer arquivos;
    RespostaHttp pdf;
    // The route's lambda captures this and copies pdf at the moment of a request. A test can
    // therefore change pdf between two calls and the next download sees the change, but the object
    // must stay where it was built.
    Servicos()
    {
        arquivos.rota("GET", QStringLiteral("/danfe.pdf"), [this](const PedidoHttp&) { return pdf; });
        pdf.corpo = "%PDF-1.4 danfe";
        pdf.tipo = "application/pdf";
        // The first server's answer is an address on the second one, so showing a DANFE takes two
        // requests: one for the address, one for the bytes.
        edoc.respondeImpressao(arquivos.url() + QStringLiteral("/danfe.pdf"));
    }
};

// The tests drive mostraDanfe with a service description and a recording opener. The description
// comes either from the workspace's connection, set by servicoDaAreaDeTrabalho(), or from the
// company's parameters when a test leaves the workspace as it is.
class DanfeDb : public CoreDbTest {
protected:
    // The workspace's address and answer function have to be in place before
    // servicoDanfeDaEmpresa(1) is called. The answer function sends a real HTTP request to the
    // fake service, so the address it returns has travelled the whole way.
    ServicoDanfe servicoDaAreaDeTrabalho()
    {
        area.ServerURL = servicos.edoc.url();
        area.respostaServidor = [this](const QString& url) {
            http::Request r;
            r.url = url;
            return QString::fromUtf8(http::send(r).body);
        };
        return servicoDanfeDaEmpresa(1);
    }
    QStringList abertos;
    // Stands in for the system's viewer: it records the path and reports success, so the length of
    // abertos is the number of times a file was opened.
    std::function<bool(const QString&)> abre = [this](const QString& f) {
        abertos << f;
        return true;
    };
    Servicos servicos;
    FakeAreaTrabalhoNota area;
};

TEST_P(DanfeDb, TheServicesAddressGivesAFreshPdfInThePrivateFolder)
{
    const ServicoDanfe servico = servicoDaAreaDeTrabalho();
    const QString arquivo = mostraDanfe(kChaveDanfe, servico, abre);
    // Compared before the second call further down, so the list holds the one request of the first
    // call.
    EXPECT_EQ(area.urlsPedidas, QStringList{servicos.edoc.url() + QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + kChaveDanfe + QStringLiteral("&Url=1")});
    // The name is the key plus its extension, with nothing random in it. That is why a second call
    // for the same key must land on the same path and replace the contents.
    EXPECT_EQ(arquivo, buscarPastaTemporaria() + kChaveDanfe + QStringLiteral(".pdf"));
    EXPECT_EQ(abertos, QStringList{arquivo});
    EXPECT_EQ(leArquivoDanfe(arquivo), QByteArray("%PDF-1.4 danfe"));
    // Twice: the same file written again and opened again.
    servicos.pdf.corpo = "%PDF-1.4 segunda";
    EXPECT_EQ(mostraDanfe(kChaveDanfe, servico, abre), arquivo);
    EXPECT_EQ(leArquivoDanfe(arquivo), QByteArray("%PDF-1.4 segunda"));
    EXPECT_EQ(abertos.size(), 2);
}

TEST_P(DanfeDb, AFailedOrForeignDownloadOpensNothing)
{
    const ServicoDanfe servico = servicoDaAreaDeTrabalho();
    const QString arquivo = mostraDanfe(kChaveDanfe, servico, abre);   // an older file of that name
    // The successful call above has recorded its own opening, which would make the isEmpty checks
    // below fail.
    abertos.clear();
    // A case spoils one part of a working setup: the status, the body, the scheme of the address,
    // or the address itself.
    const struct {
        const char* caso;
        std::function<void()> prepara;
    } casos[] = {
        {"error status", [this] { servicos.pdf.status = 404; }},
        {"not a PDF", [this] { servicos.pdf.corpo = "<html>login</html>"; }},
        {"a file address", [this] { servicos.edoc.respondeImpressao(QStringLiteral("file:///etc/passwd")); }},
        {"no address", [this] { servicos.edoc.respondeImpressao(QStringLiteral("Chave nao encontrada")); }},
    };
    for (const auto& c : casos) {
        // Undoes the case before. Without it the 404 of the first case would still be set in the
        // second, which would then fail for the status and not for its HTML body.
        servicos.pdf = RespostaHttp{200, "%PDF-1.4 danfe", "application/pdf", {}};
        servicos.edoc.respondeImpressao(servicos.arquivos.url() + QStringLiteral("/danfe.pdf"));
        c.prepara();
        EXPECT_THROW(mostraDanfe(kChaveDanfe, servico, abre), Error) << c.caso;
        EXPECT_TRUE(abertos.isEmpty()) << c.caso;
    }
    // Had the HTML page been written to disk before it was recognised as no PDF, the login page
    // would be read here.
    EXPECT_EQ(leArquivoDanfe(arquivo), QByteArray("%PDF-1.4 danfe")) << "the older file is neither replaced nor reopened";
    // The service refusing the key raises its client's error.
    area.respostaServidor = [](const QString&) -> QString { throw Error(QStringLiteral("O serviço de documentos fiscais respondeu HTTP 500.")); };
    // This time the failure comes from the first request, before there is an address to download
    // from.
    EXPECT_THROW(mostraDanfe(kChaveDanfe, servico, abre), Error);
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_P(DanfeDb, WithoutTheWorkspacesConnectionTheCompanysParametersPrepareIt)
{
    // The CGC is stored with its punctuation on purpose: the cnpj header checked below must carry
    // the digits alone.
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44.555.666/0001-99', 'MT')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, XML_GRUPO, XML_USUARIO, XML_SENHA, EDOC_DELIMITADOR) VALUES (1, 'PLANTAS', 'integra', 'segredo', '|')");
    try {
        // The parameters just written have group, user and password but no host, and that is
        // refused while the service is being prepared, before a DANFE is asked for.
        servicoDanfeDaEmpresa(1);
        FAIL() << "a missing host is refused";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Atenção! Host não configurado!"));
    }
    // The address reads scheme, host, port with colons between them, so pieces 0 to 1 are the
    // scheme and the host. The port goes into its own column.
    const QString host = servicos.edoc.url().section(QLatin1Char(':'), 0, 1);
    const int porta = servicos.edoc.porta();
    db::Query q(db());
    q.sql() << "UPDATE KAVRO_NFE.PARAMETROS SET XML_HOST = :HOST, XML_PORTA = :PORTA WHERE CODIGO_EMPRESA = 1";
    q.paramByName("HOST").setAsString(host);
    q.paramByName("PORTA").setAsFloat(porta);
    q.execSql();
    const ServicoDanfe servico = servicoDanfeDaEmpresa(1);
    // Host and port, read back from their two columns, must join into exactly the address they
    // were cut from.
    EXPECT_EQ(servico.servidor, servicos.edoc.url());
    mostraDanfe(kChaveDanfe, servico, abre);
    // One request in total also shows that the refused attempt above sent nothing. The assertion
    // stops the test before the index below could run past the end.
    ASSERT_EQ(servicos.edoc.pedidos().size(), 1u);
    const PedidoHttp p = servicos.edoc.pedidos()[0];
    EXPECT_EQ(p.consulta.value(QStringLiteral("ChaveNota")), kChaveDanfe);
    EXPECT_EQ(p.usuario, QStringLiteral("integra"));
    EXPECT_EQ(p.senha, QStringLiteral("segredo"));
    // 44.555.666/0001-99 in the table becomes 44555666000199 in the header.
    EXPECT_EQ(p.cabecalho("cnpj"), QByteArray("44555666000199"));
    EXPECT_EQ(p.cabecalho("grupo"), QByteArray("PLANTAS"));
    EXPECT_EQ(abertos.size(), 1);
}

KAVRO_DB_TEST_SUITE(DanfeDb);

class DivergenciaDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so without this check
        // the inserts below would still run.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Matriz Frigorífica')");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Filial')");
        exec("INSERT INTO KAVRO_MAT.DIVERGENCIAS_SEFAZ (CODIGO_RETORNO_SEFAZ, DESCRICAO_SEFAZ) VALUES (1, 'Primeira divergência')");
        exec("INSERT INTO KAVRO_MAT.DIVERGENCIAS_SEFAZ (CODIGO_RETORNO_SEFAZ, DESCRICAO_SEFAZ) VALUES (2, 'Segunda divergência')");
        // For company 1 on dia the report must find rows 1 and 2: midnight is the first instant of
        // the day, 15:42 has a time part that an equality with the bare date would miss. Row 3
        // differs by company, and row 4 lies one minute before the day begins.
        divergencia(1, 1, QDateTime(dia, QTime(0, 0)), "CHAVE-MEIA-NOITE", 1);
        divergencia(2, 1, QDateTime(dia, QTime(15, 42)), "CHAVE-TARDE", 2);
        divergencia(3, 2, QDateTime(dia, QTime(10, 0)), "CHAVE-FILIAL", 1);
        divergencia(4, 1, QDateTime(dia.addDays(-1), QTime(23, 59)), "CHAVE-ONTEM", 1);
    }
    void divergencia(int id, int empresa, const QDateTime& quando, const char* chave, int codigo)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.DIVERGENCIA_XML (ID_DIVERGENCIA_XML, CODIGO_EMPRESA, DATA_IMPORTACAO, USUARIO_IMPORTACAO, CHAVE_NFE,"
                << "  CODIGO_RETORNO_SEFAZ) VALUES (:ID, :EMPRESA, :QUANDO, 'ANA', :CHAVE, :CODIGO)";
        q.paramByName("ID").setAsFloat(id);
        q.paramByName("EMPRESA").setAsFloat(empresa);
        q.paramByName("QUANDO").setAsDateTime(quando);
        q.paramByName("CHAVE").setAsString(QString::fromLatin1(chave));
        q.paramByName("CODIGO").setAsFloat(codigo);
        q.execSql();
    }
    // A fixed day keeps the rows and the expected result independent of the clock.
    const QDate dia{2026, 12, 16};
};

TEST_P(DivergenciaDb, TheDaysRowsWhateverTheirTimeAndNoOthers)
{
    db::Query q(db());
    montaConsultaDivergencia(q);
    abreConsultaDivergencia(q, 1, dia);
    QStringList chaves;
    for (; !q.eof(); q.next())
        chaves << q.fieldByName("CHAVE_NFE").asString();
    // The order of the rows is not what is checked here, so it is taken out of the comparison.
    chaves.sort();
    EXPECT_EQ(chaves, (QStringList{"CHAVE-MEIA-NOITE", "CHAVE-TARDE"}));

    // The loop above left the query at its end; the report has to start from the first row.
    q.first();
    framework::QueryReportSource fonte(&q);
    RelatorioDivergenciaXml r(fonte);
    int logos = 0;
    r.fonteLogotipo = [&logos] {
        ++logos;
        return std::optional<QImage>(QImage(10, 10, QImage::Format_RGB32));
    };
    int usuarios = 0;
    // The counter is part of the text, so a label reading ANA1 or ANA2 tells which call produced
    // it.
    r.fonteUsuario = [&usuarios] { return QStringLiteral("ANA%1").arg(++usuarios); };
    const report::Document doc = r.imprime();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList t = doc.pages[0].texts();
    // The list's contains compares whole entries, so an expected text must stand on the page as a
    // text of its own and not as part of a longer one.
    for (const char* esperado : {"RELATÓRIO DE DIVERGENCIAS DA IMPORTAÇÃO DO XML DA NFe - ENTRADA", "Empresa:", "Matriz Frigorífica",
                                 "Data Importação", "Usuário", "Cód. Divergencia", "Descrição Divergencia", "Chave NFe", "CHAVE-TARDE",
                                 "Segunda divergência", "Usuário: ANA1", "Emissão:", "Página 1 de 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << " in " << t.join(u'|').toStdString();
    // Printing the same report object again separates what is kept between prints from what is
    // asked for anew.
    r.imprime();
    EXPECT_EQ(logos, 1) << "the logo once a report";
    EXPECT_EQ(usuarios, 2) << "the user label each time";
    EXPECT_EQ(r.ppLabel2->text, QStringLiteral("Usuário: ANA2"));
}

TEST_P(DivergenciaDb, AnEmptyDayStillPrintsItsHeadings)
{
    db::Query q(db());
    montaConsultaDivergencia(q);
    // Five days later none of the four rows of SetUp matches, so the query opens already at its
    // end.
    abreConsultaDivergencia(q, 1, dia.addDays(5));
    EXPECT_TRUE(q.eof());
    framework::QueryReportSource fonte(&q);
    RelatorioDivergenciaXml r(fonte);
    // An empty optional means that there is no logo, and the page must still be printed.
    r.fonteLogotipo = [] { return std::optional<QImage>(); };
    r.fonteUsuario = [] { return QStringLiteral("ANA"); };
    const report::Document doc = r.imprime();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList t = doc.pages[0].texts();
    for (const char* esperado : {"Data Importação", "Chave NFe", "Usuário: ANA"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado;
}

KAVRO_DB_TEST_SUITE(DivergenciaDb);

} // namespace
} // namespace kavro::test
