// The XML import's folder preferences in the installation's settings file: a write adds or changes only
// its own line; the administrator's comments and secrets stay as they were.
#include "ScopedSettings.h"

#include "platform/core/Settings.h"
#include "xmlimport/U_Dados_XML_Novo.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavro::xmlimport {
namespace {
namespace preferenciasxml {

QByteArray conteudo()
{
    QFile f(settingsFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(PreferenciasXml, TheFoldersAreWrittenWithoutTouchingTheRestOfTheFile)
{
    test::ScopedSettings ajustes;
    const QByteArray administrador = "# senhas: não compartilhe\n[database]\npassword=Pa,ss;w0rd\n[sat]\nsenha=a\"b=c d#e;f,g\n";
    {
        QFile f(settingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(administrador);
    }
    TF_Dados_XML_Novo::salvarRegistro(QStringLiteral("/dados/importar, lote;7"), QStringLiteral("caminho"));
    const QByteArray linha = "Quorvane\\preferencias\\NotaEntradaImportacaoXML\\caminho=";
    EXPECT_EQ(conteudo(), administrador + "\n[Software]\n" + linha + "/dados/importar, lote;7\n");
    TF_Dados_XML_Novo::salvarRegistro(QStringLiteral("/dados/movidos"), QStringLiteral("caminho"));
    EXPECT_EQ(conteudo(), administrador + "\n[Software]\n" + linha + "/dados/movidos\n");
    EXPECT_EQ(TF_Dados_XML_Novo::carregarRegistro(QStringLiteral("caminho")), QStringLiteral("/dados/movidos"));
    EXPECT_EQ(setting(QStringLiteral("database/password")).toString(), QStringLiteral("Pa,ss;w0rd"));
    EXPECT_EQ(setting(QStringLiteral("sat/senha")).toString(), QStringLiteral("a\"b=c d#e;f,g"));
}

} // namespace preferenciasxml
} // namespace
} // namespace kavro::xmlimport
