// The native manager over the demo database as the clerk reads it: the NF-e tab's labels of the demo
// company's NF-e, the emission-mode box beside the document's own mode (also after "Resolve"), and the
// tab each of the manager's entries shows with its demo document. With KAVRO_SCREENSHOT_DIR set each
// entry's tab is saved there as "gerenciador-aba-<tab>.png" (run under Xvfb for a real picture).
#include "GerenciadorEdocDemoFixture.h"
#include "GerenciadorNativoTeste.h"
#include "PasseioReadme.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "platform/core/Clock.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

namespace kavro::test {
namespace {

class GerenciadorEdocDemoAbasDb : public GerenciadorEdocDemoFixture {
protected:
    int formaEmissao(int id) const
    {
        db::Query q(db());
        q.sql() << "SELECT FORMA_EMISSAO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID";
        q.paramByName("ID").setAsInteger(id);
        q.open();
        return q.field(0).asInteger();
    }
    static QString rotulo(QWidget& f, const char* nome)
    {
        auto* l = f.findChild<QLabel*>(QLatin1String(nome));
        return l ? l->text() : QStringLiteral("<sem %1>").arg(QLatin1String(nome));
    }
};

TEST_P(GerenciadorEdocDemoAbasDb, TheNFeTabShowsTheDemoNFeCounterpartValueAndMode)
{
    struct Caso {
        int numero;
        const char* entidade;
        const char* razaoSocial;
        const char* valor;
        const char* situacao;
        const char* modo;
    };
    const Caso casos[] = {
        {900001, "2001", "SUPERMERCADO BOM PREÇO LTDA", "5.210,40", "AUTORIZADA", "Normal"},
        {900002, "2002", "MARIA APARECIDA SOUZA", "389,90", "DIGITAÇÃO", "FS-DA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        ASSERT_NE(idNFe(c.numero), 0);
        ui::ScopedScriptedDialogs dialogs;
        QStringList lido;
        dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            for (const char* nome : {"DBTextEntidade", "DBTextRazaoSocial", "DBTextValor", "DBTextSituacao", "DBTextModo"})
                lido << rotulo(d, nome);
            return 0;
        });
        nativo()->gerenciarNFe(idNFe(c.numero));
        const QStringList esperado{QString::fromUtf8(c.entidade), QString::fromUtf8(c.razaoSocial), QString::fromUtf8(c.valor),
                                   QString::fromUtf8(c.situacao), QString::fromUtf8(c.modo)};
        EXPECT_EQ(lido.join(QLatin1Char('|')).toStdString(), esperado.join(QLatin1Char('|')).toStdString());
    }
}

// The box holds the mode of the next sends ("Normal", the first of the company's list); the tab's "Modo"
// is the document's own, read again after "Resolve". In typing the resolve is refused and nothing moves;
// in processing, an NF-e the authority does not know goes back to typing in the normal mode.
TEST_P(GerenciadorEdocDemoAbasDb, TheModeBoxIsTheNextSendsModeAndTheTabShowsTheDocumentsOwnAfterResolve)
{
    test::readmeDiz(test::passeioReadme(QStringLiteral("A demo NF-e sent")),
                    {"the tab's \"Modo\" is the document's own (FS-DA)", "the mode of the next sends (\"Normal\")"});
    kavro::setWorkstationPause([](int) {});
    struct Caso {
        const char* situacaoInicial;
        const char* situacaoDepois;
        const char* modoDepois;
        int formaDepois;
        const char* aviso;
    };
    const Caso casos[] = {
        {"D", "DIGITAÇÃO", "FS-DA", 5, "Atenção! Somente é permitido resolver NFe em Processamento!"},
        {"P", "DIGITAÇÃO", "Normal", 1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacaoInicial);
        const int id = idNFe(900002);
        {
            db::Query q(db());
            q.sql() << "UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = :S, FORMA_EMISSAO = 5 WHERE ID_NOTA_FISCAL = :ID";
            q.paramByName("S").setAsString(QLatin1String(c.situacaoInicial));
            q.paramByName("ID").setAsInteger(id);
            q.execSql();
        }
        ui::ScopedScriptedDialogs dialogs;
        QStringList antes, depois;
        QString progresso;
        dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
            antes << f.comboModo->currentText() << rotulo(f, "DBTextModo");
            f.btnResolve->click();
            depois << f.comboModo->currentText() << rotulo(f, "DBTextModo") << rotulo(f, "DBTextSituacao");
            progresso = f.RichProgresso->toPlainText();
            return 0;
        });
        nativo()->gerenciarNFe(id);
        EXPECT_EQ(antes.join(QLatin1Char('|')).toStdString(), "Normal|FS-DA");
        EXPECT_EQ(depois.join(QLatin1Char('|')).toStdString(), std::string("Normal|") + c.modoDepois + "|" + c.situacaoDepois)
            << progresso.toStdString();
        EXPECT_EQ(formaEmissao(id), c.formaDepois);
        if (*c.aviso)
            EXPECT_TRUE(dialogs.texts().join(QLatin1Char('|')).contains(QString::fromUtf8(c.aviso))) << dialogs.texts().join('|').toStdString();
        else
            EXPECT_TRUE(progresso.contains(QStringLiteral("Código 217"))) << progresso.toStdString();
    }
}

// Each entry of the manager shows its tab alone (the load list's adds the trip of its CT-e) with the
// demo's documents in its grid, as the grid paints them.
TEST_P(GerenciadorEdocDemoAbasDb, EachEntryShowsItsTabWithTheDemoDocuments)
{
    const int nfse = [this] {
        db::Query q(db());
        q.sql() << "SELECT ID_NOTA_FISCAL FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 810 AND NUMERO_DOCUMENTO = 8101";
        q.open();
        return q.eof() ? 0 : q.field(0).asInteger();
    }();
    ASSERT_NE(nfse, 0);
    struct Caso {
        const char* entrada;
        int empresa;
        int chave;
        QVariantList numeros;
        const char* aba;
        QStringList documentos;   // a cell of each row, in the grid's order
        std::function<void(edoc::GerenciadorEdocNativo&)> abre;
    };
    const Caso casos[] = {
        {"CT-e", 1, 15, {8203.0, 8205.0}, "CTe", {"8203", "8205"}, [](edoc::GerenciadorEdocNativo& g) { g.gerenciarCTe(); }},
        {"viagem", 1, 14, {8201.0}, "Viagem", {"8201", "8202"}, [](edoc::GerenciadorEdocNativo& g) { g.gerenciarViagem(); }},
        {"MDF-e", 1, 16, {79801.0, 79802.0}, "MDFe", {"79801", "79802"}, [](edoc::GerenciadorEdocNativo& g) { g.gerenciarMDFe(); }},
        {"romaneio", 1, 14, {9502.0}, "Romaneio", {"50106", "50107"}, [](edoc::GerenciadorEdocNativo& g) { g.gerenciarRomaneio(); }},
        {"NFS-e", 810, 41, {double(nfse)}, "NFSe", {"8101"}, [](edoc::GerenciadorEdocNativo& g) { g.gerenciarNFSe(41); }},
    };
    test::readmeDiz(test::passeioReadme(QStringLiteral("The inbound-invoice workspace")),
                    {"on its NF-e tab only", "on tab \"CTe\" CT-e 8203 and 8205", "on \"Viagem\" trip 8201 with CT-e 8201 and 8202",
                     "on \"MDFe\" manifests 79801 and 79802", "on \"Romaneio\" load list 9502 with NF-e 50106 and 50107 (company 1)",
                     "on \"NFSe\" NFS-e 8101 (company 810)"});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        core::limpaClausulaIn(c.chave);
        for (const QVariant& n : c.numeros)
            core::insereClausulaIn(c.chave, n.toDouble());
        ui::ScopedScriptedDialogs dialogs;
        QStringList abas, linhas;
        dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
            for (int i = 0; i < f.PageControl1->count(); ++i)
                if (f.PageControl1->isTabVisible(i))
                    abas << f.PageControl1->tabText(i);
            for (auto* grade : f.PageControl1->currentWidget()->findChildren<QTableView*>()) {
                QAbstractItemModel* m = grade->model();
                for (int r = 0; m && r < m->rowCount(); ++r) {
                    QStringList celulas;
                    for (int col = 1; col < m->columnCount(); ++col)
                        celulas << m->index(r, col).data(Qt::DisplayRole).toString();
                    linhas << celulas.join(QLatin1Char('|'));
                }
            }
            // under Xvfb, with KAVRO_SCREENSHOT_DIR set, the tab as the clerk sees it
            if (const QString pasta = qEnvironmentVariable("KAVRO_SCREENSHOT_DIR"); !pasta.isEmpty()) {
                QCoreApplication::processEvents();
                f.grab().save(QDir(pasta).filePath(QStringLiteral("gerenciador-aba-%1.png").arg(QLatin1String(c.aba))));
            }
            return 0;
        });
        auto g = nativo(c.empresa);
        ASSERT_NE(g, nullptr);
        c.abre(*g);
        core::limpaClausulaIn(c.chave);
        EXPECT_EQ(abas, QStringList{QLatin1String(c.aba)});
        ASSERT_EQ(linhas.size(), c.documentos.size()) << linhas.join(QStringLiteral(" // ")).toStdString();
        for (qsizetype i = 0; i < linhas.size(); ++i)
            EXPECT_TRUE(linhas[i].split(QLatin1Char('|')).contains(c.documentos[i])) << linhas[i].toStdString();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(GerenciadorEdocDemoAbasDb);

} // namespace kavro::test
