// The workspace's ways to the tax authority with no fiscal components chosen: the distribution consult
// of a received document, the forced XML download (which would first remove the key's empty XML row)
// and the DANFE/DACTE export (which would first list the keys) each refuse with the one message that
// names the setting, log nothing and leave the whole database as it was, on both backends.
#include "ImportacaoXmlTestSupport.h"
#include "InstantaneoBanco.h"
#include "SimuladorEscolhido.h"
#include "edoc/rotas/componente/ComponentesFiscais.h"
#include "inbound/workspace/DownloadXmlForcado.h"
#include "inbound/workspace/ExportacaoDocumentos.h"
#include "inbound/workspace/ImportacaoNotaDestinada.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::inbound;

class SemComponentesWorkspaceDb : public ImportacaoXmlDb {};

TEST_P(SemComponentesWorkspaceDb, TheConsultTheDownloadAndTheExportRefuseAndWriteNothing)
{
    const QString chave = chaveValida("22333444000181", 71);
    insereMde(1, 1, chave);
    exec("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO, TIPO_CONSULTA, ARQUIVO_XML) VALUES (900, '" + chave
         + "', 1, 'NFE', NULL)");
    QTemporaryDir pasta;
    const SemComponentesFiscais semComponentes;

    const struct {
        const char* nome;
        std::function<void()> executa;
    } operacoes[] = {
        {"the distribution consult of an NF-e", [&] { consultarSituacaoSefaz(QStringLiteral("NFE"), 1, chave, log()); }},
        {"the distribution consult of a CT-e", [&] { consultarSituacaoSefaz(QStringLiteral("CTE"), 1, chave, log()); }},
        {"the forced download",
         [&] {
             LinhaDownloadXml l;
             l.idMdeConsultaRetorno = 1;
             l.chave = chave;
             l.especie = QStringLiteral("NFE");
             l.codigoEmpresa = 1;
             l.nsu = QStringLiteral("0");
             l.cnpjEmpresa = kCgc1;
             l.idXmlVazio = 900.0;
             bool aborta = false;
             forcarDownloadXml(l, log(), aborta);
         }},
        {"the DANFE export",
         [&] {
             PedidoDanfe p;
             p.codigoEmpresa = 1;
             p.autorizados = 1;
             p.chaves = {chave};
             p.pasta = pasta.path();
             p.abreArquivo = [](const QString&) { return true; };
             exportarDanfeDacte(p);
         }},
    };
    for (const auto& o : operacoes) {
        SCOPED_TRACE(o.nome);
        esperaRecusaSemComponentes(db(), o.executa);
    }
    EXPECT_TRUE(linhas.empty());
    EXPECT_TRUE(registro.envios().empty());
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
}

} // namespace

KAVRO_DB_TEST_SUITE(SemComponentesWorkspaceDb);

} // namespace kavro::test
