// The files kept with a payable title through the detail form: the file asked before the
// description, a chosen file stored and opened byte for byte from the private folder, a change
// without a file keeping the bytes, an unreadable file leaving no row, stored names that would leave
// the folder or launch a program, the approval screen, and the invoice's attachment list.
#include "DetalheTituloTeste.h"

#include "core/U_KAVRO_Anexos.h"
#include "payables/AnexosTitulo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TempFolder.h"
#include "platform/db/Field.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolButton>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Drives the form's attachment handlers against the test database, with scripted dialogs in the
// user's place. The opener is replaced by one that only records the path, so a test can see what
// would have been launched. An answer has to be queued before the handler is called, because the
// handler runs its dialog before it returns. Results are read back by SQL, and rows are inserted
// directly when a test needs a stored name that no choice in the dialog produced.
class AnexosTituloDb : public DetalheTituloTeste {
protected:
    void SetUp() override
    {
        DetalheTituloTeste::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this check the
        // lines below would run on a fixture that was never completed.
        if (IsSkipped())
            return;
        // Title 1 receives the attachments; title 2 stays without any, which the approval test
        // relies on.
        titulo(1, 100, "2026-06-10");
        titulo(2, 200, "2026-06-11");
        // Returning true tells the caller that the file was opened, so the code under test follows
        // its success path without starting a program.
        detalhe->abridorAnexos = [this](const QString& caminho) {
            abertos << caminho;
            return true;
        };
    }
    void TearDown() override
    {
        liberaPastaTemporaria();
        DetalheTituloTeste::TearDown();
    }
    // Writes the file into the test's own source folder and returns its path. The QFile closes
    // when the function returns, so the bytes are on disk before a dialog reads them. A failed
    // open is recorded as a test failure but still returns the path.
    QString escolhido(const QString& nome, const QByteArray& bytes)
    {
        const QString caminho = origem.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return caminho;
    }
    // The id is a double because the tests read it with asFloat; arg writes a value such as 501
    // without decimals, so it fits the SQL text.
    QByteArray guardado(double id)
    {
        return valor(QStringLiteral("SELECT ARQUIVO FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = %1").arg(id)).toByteArray();
    }
    // Goes around the form and its file choice, so a name such as "..\\..\\x.sh" reaches the
    // opening code exactly as stored.
    void anexoGuardado(int id, int titulo, const QString& nome, const QByteArray& bytes)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR_ANEXOS (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO, ARQUIVO)"
                << " VALUES (:ID, :T, 'guardado', :NOME, :ARQUIVO)";
        q.paramByName("ID").setAsFloat(id);
        q.paramByName("T").setAsFloat(titulo);
        q.paramByName("NOME").setAsString(nome);
        q.paramByName("ARQUIVO").setAsBlob(bytes);
        q.execSql();
    }
    // The dialog answered: the file chosen (none when empty), the description typed, "Grava".
    void noDialogo(const QString& arquivo, const QString& descricao)
    {
        // The answer runs later, when the form shows its dialog, so both strings are captured by
        // copy; the references may point to temporaries that are gone by then.
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"), [=, this](QDialog& d) {
            auto& a = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(d);
            if (!arquivo.isEmpty()) {
                // Queued before the click, because the click itself asks for the file.
                dialogos.answerFile(arquivo);
                a.B_AnexoClick(a.B_Anexo);
            }
            // The description goes into the form's own dataset, whose current row is the one the
            // dialog edits.
            if (!descricao.isEmpty())
                detalhe->Q_TituloPagarAnexos.fieldByName(QStringLiteral("DESCRICAO")).setAsString(descricao);
            // A refused save throws. It is caught here so the form gets control back and the test
            // can go on to read the reason from recusas.
            try {
                a.B_GravaClick(a.B_Grava);
            } catch (const std::exception&) {
                // Keeps the last text shown. With no text the index is -1 and value gives an empty
                // string instead of failing.
                recusas << dialogos.texts().value(dialogos.texts().size() - 1);
            }
            return d.result();
        });
    }
    QTemporaryDir origem;
    QStringList abertos, recusas;
};

TEST_P(AnexosTituloDb, AFileIsAskedFirstThenTheChosenFileIsStoredAndOpenedByteForByte)
{
    // The length is explicit because the data holds a zero byte: 15 characters of text plus three
    // bytes make 18, and a plain C string would end at the 15th.
    const QByteArray bytes("%PDF-1.4 boleto\x00\x01\xff", 18);
    mostra(1, [&] {
        // The description is given, so the missing file is the only ground for refusal.
        noDialogo({}, QStringLiteral("Boleto do banco"));
        detalhe->B_AdicionaAnexosClick(nullptr);
        EXPECT_TRUE(recusas.value(0).contains(QStringLiteral("É Obrigatório anexar um arquivo"))) << "before the description";
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS"), 0);

        noDialogo(escolhido(QStringLiteral("relatorio final.rev.pdf"), bytes), QStringLiteral("Boleto do banco"));
        detalhe->B_AdicionaAnexosClick(nullptr);
        // Fatal, since the lines below read the current record; it leaves only this lambda, not
        // the whole test.
        ASSERT_EQ(detalhe->Q_TituloPagarAnexos.recordCount(), 1);
        const double id = detalhe->Q_TituloPagarAnexos.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).asFloat();
        EXPECT_EQ(guardado(id), bytes);
        EXPECT_EQ(detalhe->Q_TituloPagarAnexos.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(), QStringLiteral("relatorio final.rev.pdf"));
        EXPECT_TRUE(detalhe->B_ModificaAnexos->isEnabled());
        EXPECT_TRUE(detalhe->B_ExcluiAnexos->isEnabled());

        detalhe->abreAnexoTituloAtual();
        ASSERT_EQ(abertos.size(), 1);
        // Only the last dot survives as the extension; the blank and the inner dot become
        // underscores.
        EXPECT_EQ(QFileInfo(abertos[0]).fileName(), QStringLiteral("relatorio_final_rev.pdf"));
        EXPECT_EQ(QFileInfo(abertos[0]).absolutePath() + QLatin1Char('/'), buscarPastaTemporaria());
        QFile copia(abertos[0]);
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
        EXPECT_EQ(copia.readAll(), bytes);

        // a change of the description without a new file keeps the bytes
        noDialogo({}, QStringLiteral("Boleto corrigido"));
        detalhe->B_ModificaAnexosClick(nullptr);
        EXPECT_EQ(valor("SELECT DESCRICAO FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS").toString(), QStringLiteral("Boleto corrigido"));
        EXPECT_EQ(guardado(id), bytes);
    });
}

TEST_P(AnexosTituloDb, AnUnreadableFileLeavesNoRow)
{
    mostra(1, [&] {
        const QString perdido = escolhido(QStringLiteral("perdido.pdf"), "x");
        // Written out instead of using noDialogo, because the file has to disappear between the
        // click that chooses it and the click that saves.
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"), [&](QDialog& d) {
            auto& a = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos&>(d);
            dialogos.answerFile(perdido);
            a.B_AnexoClick(a.B_Anexo);
            QFile::remove(perdido);   // gone between the choice and the save
            detalhe->Q_TituloPagarAnexos.fieldByName(QStringLiteral("DESCRICAO")).setAsString(QStringLiteral("Contrato"));
            EXPECT_THROW(a.B_GravaClick(a.B_Grava), Error);
            EXPECT_TRUE(a.isVisible()) << "the dialog stays open";
            return d.result();
        });
        detalhe->B_AdicionaAnexosClick(nullptr);
    });
    // Counted after the form has finished, so a row written while closing would be noticed too.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR_ANEXOS"), 0);
}

TEST_P(AnexosTituloDb, StoredNamesStayInsideThePrivateFolderAndALauncherIsNotOpened)
{
    // The two names cover both separators: the backslash path must reduce to x.sh and the slash
    // path below to b.pdf.
    anexoGuardado(501, 1, QStringLiteral("..\\..\\x.sh"), "#!/bin/sh\necho oi\n");
    anexoGuardado(502, 1, QStringLiteral("a/b.pdf"), "%PDF-1.4");
    const QString pasta = buscarPastaTemporaria();
    // The copy is still written and its path returned; executavel and aberto report separately
    // that it is a launcher and that the opener was not called.
    const core::AnexoAberto script = abreAnexoTitulo(501, detalhe->abridorAnexos);
    EXPECT_EQ(script.caminho, QDir(pasta).filePath(QStringLiteral("x.sh")));
    EXPECT_TRUE(script.executavel);
    EXPECT_FALSE(script.aberto);
    EXPECT_TRUE(abertos.isEmpty()) << "the opener never saw the script";
    EXPECT_TRUE(dialogos.texts().value(0).contains(script.caminho)) << "the message says where it is";
    const core::AnexoAberto pdf = abreAnexoTitulo(502, detalhe->abridorAnexos);
    EXPECT_EQ(pdf.caminho, QDir(pasta).filePath(QStringLiteral("b.pdf")));
    EXPECT_EQ(abertos, QStringList{pdf.caminho});
    EXPECT_EQ(nomeLocalAnexoTitulo(QStringLiteral("relatorio final.rev.pdf")), QStringLiteral("relatorio_final_rev.pdf"));
    // Without a dot there is no extension to keep, and only the blank changes.
    EXPECT_EQ(nomeLocalAnexoTitulo(QStringLiteral("sem extensao")), QStringLiteral("sem_extensao"));
}

TEST_P(AnexosTituloDb, FromTheApprovalScreenTheButtonsAreOffAndADoubleClickOpensTheFile)
{
    anexoGuardado(501, 1, QStringLiteral("nota.pdf"), "%PDF-1.4");
    // Set before the form is shown, so the state of the buttons is worked out with it.
    detalhe->tela_aprovacao_titulo_chamou = QStringLiteral("SIM");
    mostra(1, [&] {
        detalhe->tabAnexosShow();
        EXPECT_FALSE(detalhe->B_AdicionaAnexos->isEnabled());
        EXPECT_FALSE(detalhe->B_ModificaAnexos->isEnabled());
        EXPECT_FALSE(detalhe->B_ExcluiAnexos->isEnabled());
        // the menu twins act only while their buttons do
        for (const char* item : {"MenuItem4", "MenuItem5", "MenuItem7"})
            detalhe->findChild<QAction*>(QLatin1String(item))->trigger();
        // The one opened file must come from this double click, as the menu items triggered before
        // it had to do nothing.
        detalhe->cxGridAnexosDblClick(nullptr);
        EXPECT_EQ(abertos.size(), 1);
    });
    // The single dialog is the detail form itself; an attachment dialog would make it two.
    EXPECT_TRUE(dialogos.dialogsRun().size() == 1) << "no attachment dialog";
    // The same form object is shown again, so the flag must be cleared for the normal case.
    detalhe->tela_aprovacao_titulo_chamou.clear();
    mostra(2, [&] {
        detalhe->tabAnexosShow();
        EXPECT_TRUE(detalhe->B_AdicionaAnexos->isEnabled());
        EXPECT_FALSE(detalhe->B_ModificaAnexos->isEnabled()) << "no attachments";
    });
}

TEST_P(AnexosTituloDb, TheInvoiceListShowsItsAttachmentsOrWarns)
{
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA) VALUES (900, 1, 55)");
    const QString aviso = QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos.");
    mostraAnexosNotaEntrada(900, detalhe->abridorAnexos, nullptr);
    EXPECT_EQ(dialogos.texts(), QStringList{aviso});
    EXPECT_TRUE(dialogos.dialogsRun().empty());

    // Tying title 1 to the invoice is what brings the title's own attachments into the invoice's
    // list.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 900 WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    anexoGuardado(501, 1, QStringLiteral("..\\boleto.pdf"), "%PDF-1.4 t");
    db::Query n(db());
    n.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_ANEXOS (ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA, DESCRICAO, NOME_ARQUIVO, ARQUIVO)"
            << " VALUES (601, 900, 'danfe', 'danfe.pdf', :A)";
    n.paramByName("A").setAsBlob("%PDF-1.4 n");
    n.execSql();
    // Drops the warning and the dialogs of the first call before the second is scripted.
    dialogos.clear();
    QStringList origens;
    dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada"), [&](QDialog& d) {
        auto& j = dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada&>(d);
        EXPECT_EQ(j.windowTitle(), QStringLiteral("Titulo Pagar Detalhe Anexos Nota Entrada"));
        // Opens each row as it reads its origin, so origens and abertos share the same order and
        // index 1 is the title's file in both.
        for (j.Q_NotaEntradaAnexos.first(); !j.Q_NotaEntradaAnexos.eof(); j.Q_NotaEntradaAnexos.next()) {
            origens << j.Q_NotaEntradaAnexos.fieldByName(QStringLiteral("ORIGEM")).asString();
            j.abreAnexoAtual();
        }
        return 0;
    });
    mostraAnexosNotaEntrada(900, detalhe->abridorAnexos, nullptr);
    EXPECT_EQ(origens, (QStringList{QStringLiteral("Nota Entrada"), QStringLiteral("Título - N1")}));
    ASSERT_EQ(abertos.size(), 2);
    for (const QString& a : abertos)
        EXPECT_EQ(QFileInfo(a).absolutePath() + QLatin1Char('/'), buscarPastaTemporaria()) << qPrintable(a);
    EXPECT_EQ(QFileInfo(abertos[1]).fileName(), QStringLiteral("boleto.pdf"));
}

KAVRO_DB_TEST_SUITE(AnexosTituloDb);

} // namespace
} // namespace kavro::test
