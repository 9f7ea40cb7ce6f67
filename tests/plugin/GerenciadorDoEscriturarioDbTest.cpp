// A clerk sends the demo's NF-e from the workspace on a fresh demo database, on both backends, as the
// README's walk says: the customer's return 900002 in the list, "eDoc", the manager on its NF-e
// tab naming the simulator, "Envia" (authorised by the simulator), "Imprime" (the DANFE on the
// component's printer) and "Cancela" with its justification typed.
#include "EscriturarioDemoDb.h"
#include "PasseioReadme.h"
#include "ScopedSettings.h"
#include "SimuladorEscolhido.h"
#include "TextoPdf.h"

#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Clock.h"
#include "platform/core/Settings.h"
#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QToolButton>
#include <QTemporaryDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kavro;

namespace {

// The fixture adds the simulator, a private folder of component files and the native managers to
// the demo database; the test then sends, prints and cancels one NF-e through the real forms. The
// dialogs are scripted from the outside in: the manager's handler runs during the click on "eDoc",
// and registers the cancellation form's handler before pressing "Cancela". Within the handler the
// test reads the document's situation from the database after each step into locals, and most
// checks follow once the manager has closed. SetUp changes state shared by the whole process, such
// as the component setting, the simulator's registry and the workstation pause, so TearDown has to
// undo what would reach later tests.
class GerenciadorDoEscriturario : public kavro::test::EscriturarioDemoDb {
protected:
    QVariant componentesAntes;
    test::ScopedSettings settings;
    QTemporaryDir instalacao;

    // The demo database as `--init` leaves it, the fiscal components the README's walk names (the
    // simulator) and the component files of the installation.
    void SetUp() override
    {
        EscriturarioDemoDb::SetUp();
        if (IsSkipped())
            return;
        // Read before escolheSimulador selects the simulator, so that TearDown can put back the
        // earlier choice.
        componentesAntes = setting(QStringLiteral("edoc/componentes_fiscais"));
        // the component files as the build puts them beside kavro-host, in a folder of the test's
        // own (their XML folder is under it)
        for (const char* nome : {"nfeConfig.ini", "cteConfig.ini", "mdfeConfig.ini", "nfceConfig.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(KAVRO_BINARY_DIR "/bin/") + QLatin1String(nome), instalacao.filePath(QLatin1String(nome))));
        settings.set(QStringLiteral("edoc/pasta_configuracao_fiscal"), instalacao.path());
        kavro::test::escolheSimulador();
        // the managers as the plug-in's load stage installs them
        edoc::instalaGerenciadoresEdoc();
        edoc::instalaAcompanhamentosEdocNativo();
        // The registry is global to the process, and the test expects exactly one print in it;
        // without clearing, prints from the run on the other backend would be counted too.
        edoc::simulador::RegistroSefaz::global().limpa();
        // Pauses become a call that does nothing, so the test does not wait in real time.
        kavro::setWorkstationPause([](int) {});
    }
    void TearDown() override
    {
        kavro::setWorkstationPause({});
        edoc::instalaFabricaGerenciadorEdoc({});
        // The setting goes back first and the components are installed after it, so that the
        // installation works from the restored choice and not from the simulator.
        setProcessSetting(QStringLiteral("edoc/componentes_fiscais"), componentesAntes);
        edoc::instalaComponentesFiscais();
        NotaEntradaDbTest::TearDown();
    }
    // Reads the given columns of NF-e 900002 afresh from the database, joined by "|" in the order
    // asked. Only the first row counts, and with no row the result is an empty string, so a
    // comparison with a situation letter fails instead of crashing.
    QString nfe(const char* colunas)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = 1 AND NUMERO_DOCUMENTO = 900002").arg(QLatin1String(colunas));
        q.open();
        QStringList c;
        for (int i = 0; !q.eof() && i < q.fieldCount(); ++i)
            c << q.field(i).asString();
        return c.join(QLatin1Char('|'));
    }
};

TEST_P(GerenciadorDoEscriturario, TheDemoNFeIsSentPrintedAndCancelledFromTheWorkspace)
{
    const QString passeio = test::passeioReadme(QStringLiteral("A demo NF-e sent"));
    // The README's walk is checked for the labels and steps used below, so a change of its wording
    // fails here even if the forms still work.
    test::readmeDiz(passeio, {"customer's return 900002", "\"eDoc\"", "\"Simulador — sem valor fiscal\"", "\"Envia\"", "\"AUTORIZADA\"",
                              "\"Imprime\"", "\"SEM VALOR FISCAL\"", "\"Cancela\"", "\"Sim\"", "more than 15 characters", "\"OK\"", "\"CANCELADA\"",
                              "--componentes-fiscais simulador"});
    // The starting situation is pinned, so that the later "A" and "C" are shown to come from the
    // clicks.
    EXPECT_EQ(nfe("SITUACAO").toStdString(), "D");

    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    db::Query q(db());
    q.sql() << "SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 900002";
    q.open();
    ASSERT_FALSE(q.eof());
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, q.field(0).asInteger())) << "the return is in the workspace's list as it opens";

    // Declared outside the handler because it fills them by reference while the manager is open;
    // the expectations read them afterwards.
    QString componentes, aposEnvio, aposCancelamento, progresso, danfe;
    size_t impressoes = 0;
    bool soNFe = false;
    dialogs->answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        auto& g = static_cast<edoc::TF_eDoc_Nativo&>(d);
        componentes = g.lblComponentes->text();
        int visiveis = 0;
        for (int i = 0; i < g.PageControl1->count(); ++i)
            visiveis += g.PageControl1->isTabVisible(i) ? 1 : 0;
        // Both halves are needed: one visible tab could be the wrong one, and the NF-e tab could
        // be current with others beside it.
        soNFe = visiveis == 1 && g.PageControl1->currentWidget() == g.TabSheetNFe;
        g.btnEnvia->click();
        aposEnvio = nfe("SITUACAO");
        const auto* gravador = dynamic_cast<ui::RecordingDesktopService*>(ui::installedDesktopService());
        // The count before the click tells whether this print added a file; only then is the last
        // entry read, which also avoids calling last() on an empty list. Without a recording
        // desktop both steps are skipped and danfe stays empty.
        const qsizetype impressosAntes = gravador ? gravador->printed.size() : 0;
        g.btnImprime->click();
        impressoes = edoc::simulador::RegistroSefaz::global().impressoes().size();
        if (gravador && gravador->printed.size() > impressosAntes)
            danfe = test::textoDoArquivoPdf(gravador->printed.last());
        // Copied while the manager is still open, to explain a failure in the checks made after it
        // closes.
        progresso = g.RichProgresso->toPlainText() + QStringLiteral(" || ") + dialogs->texts().join(QLatin1Char('|'));
        // the cancellation's justification typed and "OK"
        dialogs->answerDialog(QStringLiteral("F_eDocNFeCancelamento"), [&](QDialog& c) {
            auto& cancelamento = static_cast<edoc::TF_eDocNFeCancelamento&>(c);
            // "OK" shows the confirmation's icon, "Sair" the close icon
            const auto imagem = [&](const QIcon& i) { return i.pixmap(16, 16).toImage(); };
            // Icons have no comparison of their own, so each is rendered at 16 by 16 and compared
            // as an image, with the dialog's own style as the reference.
            const QImage ok = imagem(c.style()->standardIcon(QStyle::SP_DialogOkButton));
            const QImage fecha = imagem(c.style()->standardIcon(QStyle::SP_DialogCloseButton));
            // If the style drew both icons alike, the two comparisons that follow would prove
            // nothing.
            EXPECT_NE(ok, fecha);
            EXPECT_EQ(imagem(cancelamento.B_Sair->icon()), ok);
            EXPECT_EQ(imagem(cancelamento.SpeedButton3->icon()), fecha);
            cancelamento.MemoJustificativaCancelamento->setFocus();
            // 35 characters, above the README's "more than 15 characters".
            QTest::keyClicks(cancelamento.MemoJustificativaCancelamento, QStringLiteral("Devolucao registrada em duplicidade"));
            // In this form B_Sair is the button that confirms, as its icon check shows;
            // SpeedButton3 is the one that leaves.
            cancelamento.B_Sair->click();
            return c.result();
        });
        // Stands for the clerk's "Sim" to whatever the cancellation asks. It is set back to None
        // right after the click, so later questions do not get a silent yes.
        dialogs->setDefaultAnswer(ui::Button::Yes);
        g.btnCancela->click();
        dialogs->setDefaultAnswer(ui::Button::None);
        aposCancelamento = nfe("SITUACAO");
        return 0;
    });
    f.BtneDoc->click();
    EXPECT_EQ(componentes.toStdString(), "Simulador — sem valor fiscal");
    EXPECT_TRUE(soNFe) << "the manager shows the NF-e tab alone";
    EXPECT_EQ(aposEnvio.toStdString(), "A") << progresso.toStdString() << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(impressoes, 1u) << progresso.toStdString();
    // Without pdftotext on the machine the text of the DANFE is not checked; the print itself is
    // still proved by the simulator's count.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        EXPECT_TRUE(danfe.contains(QStringLiteral("DANFE"))) << danfe.toStdString();
        EXPECT_TRUE(danfe.contains(QStringLiteral("SEM VALOR FISCAL"))) << "the simulator's DANFE has no fiscal value\n" << danfe.toStdString();
    }
    EXPECT_EQ(aposCancelamento.toStdString(), "C") << progresso.toStdString() << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // A cancelled document must still carry a protocol number.
    EXPECT_FALSE(nfe("NUMERO_PROTOCOLO").isEmpty());
}

KAVRO_DB_TEST_SUITE(GerenciadorDoEscriturario);

} // namespace
