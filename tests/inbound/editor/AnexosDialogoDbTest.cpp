// The attachment dialog opened from the invoice editor's attachments tab: the file chosen and its
// bytes stored after the save, the description changed alone, cancel and the size limit, and the
// attachment opened again as a private copy.
#include "CabecalhoNotaTestSupport.h"
#include "ScopedSettings.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "platform/core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using inbound::TF_Nota_Entrada_Detalhe_Anexos_Novo;
using inbound::TF_Nota_Entrada_Detalhe_Novo;

namespace {

// Drives the real attachment dialog over one invoice. Source files are written to a temporary
// folder, comDialogo opens the dialog from the editor, and armazenado reads the resulting rows
// straight from the table.
class AnexosDialogo : public CabecalhoNotaDbTest {
protected:
    // Supplies the function that creates the real dialog, so the editor's click handlers open the
    // class that comDialogo casts to.
    framework::ScopedFormFactory<inbound::INota_Entrada_Detalhe_Anexos_Novo> real{inbound::criaNota_Entrada_Detalhe_Anexos_Novo};
    // The folder and the files in it are deleted with the fixture, so a path from arquivo() holds
    // for one test.
    QTemporaryDir pasta;
    int chave = 0;

    void SetUp() override
    {
        CabecalhoNotaDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone; without this check the insert
        // below would still run.
        if (IsSkipped())
            return;
        ASSERT_TRUE(pasta.isValid());
        chave = insereNota({.numero = 9800});
    }
    // Writes a source file and returns its path. The QFile closes on return, so the bytes are on
    // disk before the dialog reads them. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value.
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = QDir(pasta.path()).filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    // The dialog from the attachments tab: a new attachment, or the change of the first one.
    void comDialogo(bool novo, const std::function<void(TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Anexos_Novo&)>& noDialogo,
                    const std::function<void(TF_Nota_Entrada_Detalhe_Novo&)>& depois = {})
    {
        liberaForm();
        altera(chave, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            e.B_AdicionaAnexos->setEnabled(true);
            e.B_ModificaAnexos->setEnabled(true);
            bool mostrou = false;
            // The answer is registered before the click because the dialog runs inside the click
            // handler. `mostrou` matters: if the dialog did not open, the expectations in
            // `noDialogo` would be skipped unnoticed.
            dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Anexos_Novo"), [&](QDialog& d) {
                mostrou = true;
                noDialogo(e, dynamic_cast<TF_Nota_Entrada_Detalhe_Anexos_Novo&>(d));
                return 0;
            });
            if (novo)
                e.B_AdicionaAnexosClick(e.B_AdicionaAnexos);
            else
                e.B_ModificaAnexosClick(e.B_ModificaAnexos);
            EXPECT_TRUE(mostrou);
            if (depois)
                depois(e);
            // The invoice's edit is dropped here, yet the tests still find the attachment
            // afterwards: its save does not wait for the invoice to be posted. `depois` runs
            // before this point, with the editor still open.
            e.MainTable->cancel();
            e.close();
        });
    }
    // A new attachment may already be in edit, while a stored one has to be put in edit first,
    // hence the test before edit().
    static void descreve(TF_Nota_Entrada_Detalhe_Anexos_Novo& d, const QString& texto)
    {
        if (!d.MainTable->editing())
            d.MainTable->edit();
        d.MainTable->fieldByName(QStringLiteral("DESCRICAO")).setAsString(texto);
    }
    // Gives one "name|description|bytes" line per row, using a query apart from the dialog's
    // dataset. There is no ORDER BY, which is enough while the tests expect at most one row.
    QStringList armazenado()
    {
        db::Query q(db());
        q.sql() << "SELECT NOME_ARQUIVO, DESCRICAO, ARQUIVO FROM KAVRO_MAT.NOTA_ENTRADA_ANEXOS WHERE SEQUENCIAL_NOTA_ENTRADA = :S";
        q.paramByName("S").setAsFloat(chave);
        q.open();
        QStringList linhas;
        for (q.first(); !q.eof(); q.next())
            linhas << q.field(0).asString() + QLatin1Char('|') + q.field(1).asString() + QLatin1Char('|') +
                          QString::fromUtf8(q.field(2).asBytes());
        return linhas;
    }
};

// The second choice must replace both name and bytes, so "dois" is stored and not "um". The accent
// in the file name also has to survive the trip to the database.
TEST_P(AnexosDialogo, AFileChosenTwiceStoresTheSecondAndADescriptionChangeKeepsIt)
{
    const QString primeiro = arquivo(QStringLiteral("primeiro.pdf"), "um");
    const QString segundo = arquivo(QStringLiteral("boleto março.pdf"), "dois");
    comDialogo(true, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Anexos_Novo& d) {
        EXPECT_TRUE(d.arquivoAnexado.isEmpty());
        EXPECT_TRUE(d.edtArquivo->isReadOnly());
        dialogs->answerFile(primeiro);
        d.B_Anexo->click();
        dialogs->answerFile(segundo);
        d.B_Anexo->click();
        EXPECT_EQ(d.arquivoAnexado, segundo);
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("boleto março.pdf"));
        // cancel keeps name and path
        dialogs->answerFile(QString());
        d.B_Anexo->click();
        EXPECT_EQ(d.arquivoAnexado, segundo);
        EXPECT_EQ(d.MainTable->fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("boleto março.pdf"));
        descreve(d, QStringLiteral("BOLETO"));
        d.B_GravaClick(d.B_Grava);
        EXPECT_FALSE(d.isVisible());
        EXPECT_TRUE(d.arquivoAnexado.isEmpty());
    });
    EXPECT_EQ(armazenado(), QStringList{QStringLiteral("boleto março.pdf|BOLETO|dois")});
    // Two choices and one cancelled request make three.
    ASSERT_EQ(dialogs->fileRequests().size(), 3u);
    EXPECT_EQ(dialogs->fileRequests()[0].filter, QStringLiteral("*.*|*.*"));

    QFile::remove(segundo);   // the stored bytes are the database's own
    comDialogo(false, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Anexos_Novo& d) {
        // The path starts empty when an attachment is changed, and saving with it empty must leave
        // the stored name and bytes alone.
        EXPECT_TRUE(d.arquivoAnexado.isEmpty());
        descreve(d, QStringLiteral("BOLETO DE MARÇO"));
        d.B_GravaClick(d.B_Grava);
    });
    EXPECT_EQ(armazenado(), QStringList{QStringLiteral("boleto março.pdf|BOLETO DE MARÇO|dois")});
}

TEST_P(AnexosDialogo, AFileAboveTheLimitIsRefusedAndNothingChanges)
{
    test::ScopedSettings ajustes;   // a settings file of this test's own
    ajustes.set(QStringLiteral("anexos/tamanho_maximo_mb"), 1);
    EXPECT_EQ(inbound::tamanhoMaximoAnexoMb(), 1);
    // With a limit of 1 MB, 1024 * 1024 = 1048576 bytes pass and 1048577 are refused.
    const QString grande = arquivo(QStringLiteral("grande.iso"), QByteArray(1024 * 1024 + 1, 'x'));
    const QString limite = arquivo(QStringLiteral("limite.bin"), QByteArray(1024 * 1024, 'y'));
    comDialogo(true, [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Anexos_Novo& d) {
        // Clearing first leaves the refusal as the one message to compare.
        dialogs->clear();
        dialogs->answerFile(grande);
        d.B_Anexo->click();
        EXPECT_EQ(mensagens(), QStringList{inbound::msgAnexoGrandeDemais(grande, 1)});
        EXPECT_TRUE(d.arquivoAnexado.isEmpty());
        EXPECT_TRUE(d.MainTable->fieldByName(QStringLiteral("NOME_ARQUIVO")).isNull());
        dialogs->answerFile(limite);   // exactly the limit passes
        d.B_Anexo->click();
        EXPECT_EQ(d.arquivoAnexado, limite);
        // Dropping the accepted file's row unsaved is why the table must be empty afterwards.
        d.MainTable->cancel();
    });
    EXPECT_TRUE(armazenado().isEmpty());
    // A setting that is not a number falls back to 50.
    ajustes.set(QStringLiteral("anexos/tamanho_maximo_mb"), QStringLiteral("muito"));
    EXPECT_EQ(inbound::tamanhoMaximoAnexoMb(), 50);
}

TEST_P(AnexosDialogo, AnAttachmentSavedAndOpenedLandsAsAPrivateNonExecutableCopy)
{
    const QString planilha = arquivo(QStringLiteral("custos.csv"), "a;b\n1;2\n");
    QStringList abertos;
    comDialogo(
        true,
        [&](TF_Nota_Entrada_Detalhe_Novo&, TF_Nota_Entrada_Detalhe_Anexos_Novo& d) {
            dialogs->answerFile(planilha);
            d.B_Anexo->click();
            descreve(d, QStringLiteral("CUSTOS"));
            d.B_GravaClick(d.B_Grava);
        },
        [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            // Takes the place of the program that would open the file: it records the path it was
            // given and reports success.
            e.abridorAnexos = [&](const QString& caminho) {
                abertos << caminho;
                return true;
            };
            ASSERT_EQ(e.Q_NotaEntradaAnexos.recordCount(), 1);
            e.cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(nullptr);
        });
    // The assertion on recordCount leaves just the lambda it stands in. This one stops the test
    // before first() is called on an empty list.
    ASSERT_EQ(abertos.size(), 1);
    const QFileInfo copia(abertos.first());
    EXPECT_EQ(copia.fileName(), QStringLiteral("custos.csv"));
    EXPECT_NE(QFileInfo(planilha).absolutePath(), copia.absolutePath());
    // The mask picks the three execute bits and reading by others; none of the four may be set on
    // the copy.
    EXPECT_EQ(copia.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    QFile f(copia.absoluteFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a;b\n1;2\n"));
}

KAVRO_DB_TEST_SUITE(AnexosDialogo);

} // namespace
