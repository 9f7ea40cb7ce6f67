// The composer on screen, driven offscreen through the dialog service: the automatic addresses of
// processes 1, 2 and another, the sender list, the marks, the stored text appended, the extra-address
// search without the process's type, the attachments, and the Send with its confirmation, its
// no-recipient warning, a failed validation that closes the form and a full send.
#include "IntegracaoTestSupport.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/search/SearchDialogs.h"
#include "integrations/U_Notify.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::integrations;

namespace {

// Seeds three processes, stored texts, typed e-mail addresses and an employee login, then drives
// the composer and compares what it shows and stores. Each case opens the form through abre with
// the shared entidades list, clicks buttons or calls the click handlers directly, and reads the
// result from qryDestinatario, the widgets, the recorded dialog texts or the tables. A dialog's
// answer has to be queued before the action that opens it, because the handler waits for the
// dialog inside the call. destinatarios flattens the recipient rows to text, so one comparison
// covers their content, order and marks.
class NotifyFormDb : public test::IntegracaoDbTest {
protected:
    void SetUp() override
    {
        test::IntegracaoDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so the flag is tested here
        // before any insert runs.
        if (IsSkipped())
            return;
        db().session().userName = QStringLiteral("ANA");
        exec("INSERT INTO KAVRO.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, REMETENTE_DEFAULT) VALUES (1, 'boletos@frigo.com.br')");
        exec("INSERT INTO KAVRO.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, REMETENTE_DEFAULT) VALUES (2, 'compras@frigo.com.br')");
        exec("INSERT INTO KAVRO.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, REMETENTE_DEFAULT) VALUES (7, 'avisos@frigo.com.br')");
        // Text 12 belongs to process 2: a search from process 1 that ignored the process would
        // count 2 rows instead of the expected 1.
        exec("INSERT INTO KAVRO.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (11, 1, 'Boleto <NUM>', 'Segue o boleto.')");
        exec("INSERT INTO KAVRO.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (12, 2, 'Pedido', 'Segue o pedido.')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (5001, 501, 'BOA VISTA')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (5002, 502, 'RODOMAR')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (5003, 503, 'ANA FUNCIONARIA')");
        // BOA VISTA has two FI addresses, one CP and one without a type, so process 1 joins two,
        // process 2 takes one and the untyped one reaches neither. RODOMAR has only a CO address,
        // which leaves its recipient row empty in processes 1, 2 and 7.
        const char* emails[][3] = {{"5001", "FI", "fin@boavista.com.br"}, {"5001", "CP", "compras@boavista.com.br"},
                                   {"5001", "FI", "cobranca@boavista.com.br"}, {"5001", "", "geral@boavista.com.br"},
                                   {"5002", "CO", "comercial@rodomar.com.br"}, {"5003", "PE", "ana@frigo.com.br"}};
        // Ids follow the array order, and the FI addresses are expected joined in that order: fin
        // (1) before cobranca (3).
        int id = 1;
        // A filled type gets its quotes inside the argument and an empty one becomes a bare NULL;
        // quotes in the template would store the word NULL as text.
        for (const auto& e : emails)
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) "
                                "VALUES (%1, %2, %3, '%4')")
                     .arg(id++)
                     .arg(QLatin1String(e[0]), *e[1] ? QStringLiteral("'%1'").arg(QLatin1String(e[1])) : QStringLiteral("NULL"),
                          QLatin1String(e[2])));
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, ID_ENTIDADE) VALUES (91, 'ANA', ' ANA ', 5003)");
        // 9999 has no row in ENTIDADE, and the expected lists hold only 501 and 502: an id that
        // matches nothing gives no recipient.
        for (double e : {5001.0, 5002.0, 9999.0}) {
            auto ent = std::make_shared<TEntidade>();
            ent->idEntidade = e;
            // The tag's value is the entity id, so the subject stored for entity 5001 ends as
            // "Boleto 5001", even when the tag is typed in lower case.
            ent->adicionarTag(QStringLiteral("<NUM>"), e);
            entidades.push_back(ent);
        }
    }
    void TearDown() override
    {
        // A search dialog carries its own Query, so the dialogs are released while the base
        // fixture is still up.
        framework::liberaDialogosPesquisa();
        test::IntegracaoDbTest::TearDown();
    }

    // The form is filled but not shown, so a test that checks closing calls show itself. The
    // literal 1 comes back as CODIGO_EMPRESA in the stored notification.
    framework::FormPtr<TF_Notify> abre(double processo, bool anexos = true)
    {
        auto f = framework::makeOwnedForm<TF_Notify>();
        f->gerenciarNotificacoes(processo, QStringLiteral("KAVRO_FIN.TITULO_RECEBER"), entidades, 1, anexos);
        return f;
    }

    // CODIGO|RAZAO|EMAIL|SELECIONADO of each recipient row.
    static QStringList destinatarios(TF_Notify& f)
    {
        QStringList out;
        db::Query& q = f.qryDestinatario;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(q.fieldByName("CODIGO_CLIENTE").asString(), q.fieldByName("RAZAO_SOCIAL").asString(),
                            q.fieldByName("EMAIL").asString(), q.fieldByName("SELECIONADO").asString());
        // The walk moves the form's own cursor and leaves it on the first row, so a test that
        // needs another row must position it after calling this.
        q.first();
        return out;
    }

    // The elements are shared pointers, so a form that changes an entity changes the one seen
    // here; the send test uses this to look at ListaTags afterwards.
    TListaEntidades entidades;
};

TEST_P(NotifyFormDb, AutomaticAddressesOfEachProcessAndTheSenders)
{
    ui::ScopedScriptedDialogs dialogs;
    auto f1 = abre(1);
    // RODOMAR keeps a marked row with an empty address; an entity is not dropped for lack of one.
    EXPECT_EQ(destinatarios(*f1), (QStringList{"501|BOA VISTA|fin@boavista.com.br;cobranca@boavista.com.br|1", "502|RODOMAR||1"}));
    QStringList remetentes;
    for (int i = 0; i < f1->cmbRemetente->count(); ++i)
        remetentes << f1->cmbRemetente->itemText(i);
    EXPECT_EQ(remetentes, (QStringList{"boletos@frigo.com.br", "ana@frigo.com.br"}));
    EXPECT_EQ(f1->cmbRemetente->currentText(), QStringLiteral("boletos@frigo.com.br"));
    EXPECT_FALSE(f1->pnlAnexo->isHidden());
    EXPECT_EQ(f1->meMensagens->height(), 248);

    auto f2 = abre(2, false);
    EXPECT_EQ(destinatarios(*f2), (QStringList{"501|BOA VISTA|compras@boavista.com.br|1", "502|RODOMAR||1"}));
    EXPECT_TRUE(f2->pnlAnexo->isHidden());
    // Without the attachment panel the message box grows by 130, from 248 to 378.
    EXPECT_EQ(f2->meMensagens->height(), 378);

    auto f7 = abre(7);
    // Process 7 has no address type of its own, so even BOA VISTA, with four stored addresses,
    // starts empty.
    EXPECT_EQ(destinatarios(*f7), (QStringList{"501|BOA VISTA||1", "502|RODOMAR||1"}));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

// The blocks build on one another: the marks end with both rows set, and the address checks
// further down expect that trailing 1.
TEST_P(NotifyFormDb, MarksStoredTextAndExtraAddresses)
{
    ui::ScopedScriptedDialogs dialogs;
    auto f = abre(1);
    f->b_DesmarcarTodos->click();
    EXPECT_EQ(destinatarios(*f), (QStringList{"501|BOA VISTA|fin@boavista.com.br;cobranca@boavista.com.br|0", "502|RODOMAR||0"}));
    f->qryDestinatario.first();
    // Imitates an edit in the grid. With only the first row marked, the inversion has one row of
    // each kind to flip: 1 and 0 become 0 and 1.
    f->qryDestinatario.edit();
    f->qryDestinatario.fieldByName("SELECIONADO").setValue(1);
    f->qryDestinatario.post();
    f->b_InverterSelecao->click();
    // The greedy pattern removes everything up to the last bar, which leaves only SELECIONADO.
    EXPECT_EQ(destinatarios(*f).replaceInStrings(QRegularExpression("^.*\\|"), ""), (QStringList{"0", "1"}));
    f->b_SelecionarTodos->click();
    EXPECT_EQ(destinatarios(*f).replaceInStrings(QRegularExpression("^.*\\|"), ""), (QStringList{"1", "1"}));

    // the stored texts of the process; the chosen one's message is appended
    f->meMensagens->setPlainText(QStringLiteral("Olá."));
    // The lambda runs inside btnLocalizarAssuntoClick, in place of the user. It has to return the
    // dialog's result, which the click on B_OK has set by then.
    dialogs.answerDialog<framework::TF_PesquisaGlobal2>([](framework::TF_PesquisaGlobal2& p) {
        EXPECT_EQ(p.Query.recordCount(), 1);
        p.Query.first();
        p.B_OK->click();
        return p.result();
    });
    f->btnLocalizarAssuntoClick();
    // The subject arrives with its tag unexpanded; the entity's value appears only in the row that
    // the send stores.
    EXPECT_EQ(f->edtAssunto->text(), QStringLiteral("Boleto <NUM>"));
    EXPECT_EQ(f->meMensagens->toPlainText(), QStringLiteral("Olá.\nSegue o boleto."));

    // the extra addresses of the current row leave out the process's type; a missing type is "Pessoal"
    QStringList oferecidos;
    dialogs.answerDialog<framework::TF_PesquisaGlobal2>([&](framework::TF_PesquisaGlobal2& p) {
        for (p.Query.first(); !p.Query.eof(); p.Query.next())
            oferecidos << p.Query.fieldByName("Email").asString() + "|" + p.Query.fieldByName("Tipo de Email").asString();
        p.Query.first();
        // The eof test ends the walk if the address is not offered; without it the loop would
        // never stop.
        while (!p.Query.eof() && p.Query.fieldByName("Email").asString() != "geral@boavista.com.br")
            p.Query.next();
        p.B_OK->click();
        return p.result();
    });
    // The search works on the current recipient row, so the cursor goes to BOA VISTA first.
    f->qryDestinatario.first();
    f->btnEmailDestinatarioClick();
    // The order in which the search lists its rows is not under test, so it is evened out before
    // comparing.
    oferecidos.sort();
    EXPECT_EQ(oferecidos, (QStringList{"compras@boavista.com.br|Compras", "geral@boavista.com.br|Pessoal"}));
    EXPECT_EQ(destinatarios(*f)[0], QStringLiteral("501|BOA VISTA|fin@boavista.com.br;cobranca@boavista.com.br;geral@boavista.com.br|1"));
    // cancelled: the row stays as it was
    dialogs.answerDialog<framework::TF_PesquisaGlobal2>([](framework::TF_PesquisaGlobal2&) { return int(QDialog::Rejected); });
    f->btnEmailDestinatarioClick();
    EXPECT_EQ(destinatarios(*f)[0], QStringLiteral("501|BOA VISTA|fin@boavista.com.br;cobranca@boavista.com.br;geral@boavista.com.br|1"));

    // any other process offers every type
    auto f7 = abre(7);
    oferecidos.clear();
    dialogs.answerDialog<framework::TF_PesquisaGlobal2>([&](framework::TF_PesquisaGlobal2& p) {
        oferecidos << QString::number(p.Query.recordCount());
        return int(QDialog::Rejected);
    });
    f7->btnEmailDestinatarioClick();
    // Both FI addresses count here too, which gives 4 where process 1 offered 2.
    EXPECT_EQ(oferecidos, QStringList{"4"});
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
}

TEST_P(NotifyFormDb, AttachmentsAndTheDuplicateWarning)
{
    QTemporaryDir pasta;
    const QString caminho = QDir(pasta.path()).filePath("boleto.pdf");
    {
        // The inner scope closes the file, so its bytes are on disk before the form reads the
        // size.
        QFile a(caminho);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly));
        // 1025 bytes is one more than 1 Kb and must still show as "1 Kb", so the size is not
        // rounded up.
        a.write(QByteArray(1025, 'x'));
    }
    ui::ScopedScriptedDialogs dialogs;
    auto f = abre(1);
    // Two answers are queued, one for each call of btnAnexarArquivoClick; the second file is
    // created only after the first call.
    dialogs.answerFile(caminho);
    dialogs.answerFile(QDir(pasta.path()).filePath("BOLETO.PDF"));
    f->btnAnexarArquivoClick();
    ASSERT_EQ(f->lvAnexos->topLevelItemCount(), 1);
    EXPECT_EQ(f->lvAnexos->topLevelItem(0)->text(0), QStringLiteral("boleto.pdf"));
    EXPECT_EQ(f->lvAnexos->topLevelItem(0)->text(1), QStringLiteral("1 Kb"));
    // the same name in another letter case is the same attachment (a file that does not exist is not offered)
    QFile::copy(caminho, QDir(pasta.path()).filePath("BOLETO.PDF"));
    f->btnAnexarArquivoClick();
    EXPECT_EQ(f->lvAnexos->topLevelItemCount(), 1);
    // The tree and listaAnexos must stay in step: the rejected file enters neither.
    EXPECT_EQ(f->listaAnexos.size(), 1u);
    EXPECT_EQ(dialogs.texts(), QStringList{"ATENÇÃO: O Arquivo \" BOLETO.PDF\" já foi anexado. Por favor verifique."});
    // the double click opens the file with its program; with no item chosen, nothing
    ui::ScopedRecordingDesktop desktop;
    f->lvAnexosDblClick();
    EXPECT_TRUE(desktop.opened.empty());
    // Attaching left no current item, as the empty list above shows, so the row is chosen by hand.
    f->lvAnexos->setCurrentItem(f->lvAnexos->topLevelItem(0));
    f->lvAnexosDblClick();
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0].toLocalFile(), caminho);
    f->btnRemoverAnexoClick();
    EXPECT_EQ(f->lvAnexos->topLevelItemCount(), 0);
    EXPECT_TRUE(f->listaAnexos.empty());
}

// Four sends: declined, nobody marked, an address lacking, complete. The third closes f, so the
// last one needs a new form.
TEST_P(NotifyFormDb, SendWithConfirmationWarningsAndClose)
{
    ui::ScopedScriptedDialogs dialogs;
    auto f = abre(1);
    // isVisible can only tell that a send closed the form if it was shown before.
    f->show();
    f->edtAssunto->setText(QStringLiteral("Boleto <num>"));
    f->meMensagens->setPlainText(QStringLiteral("Segue."));

    dialogs.answer(ui::Button::No);
    f->btnEnviarClick();
    EXPECT_EQ(dialogs.texts(), QStringList{"Deseja Enviar as Notificações?"});
    EXPECT_TRUE(f->isVisible());

    dialogs.clear();
    f->b_DesmarcarTodos->click();
    dialogs.answer(ui::Button::Yes);
    f->btnEnviarClick();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Deseja Enviar as Notificações?",
                                            "ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."}));
    EXPECT_TRUE(f->isVisible());

    // RODOMAR has no address: the validation fails and the form closes without a row
    dialogs.clear();
    // This marks RODOMAR again. BOA VISTA has a valid address, yet nothing is stored for it
    // either: one empty address stops the whole send.
    f->b_SelecionarTodos->click();
    dialogs.answer(ui::Button::Yes);
    f->btnEnviarClick();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Deseja Enviar as Notificações?", "É Necessário informar o Email para a Entidade: 5002 - RODOMAR!"}));
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(linhas("SELECT ID_NOTIFICACAO FROM KAVRO.NOTIFICACAO").isEmpty());

    // a typed address for BOA VISTA is saved under the process's type; the rows are written
    auto g = abre(1);
    g->show();
    g->edtAssunto->setText(QStringLiteral("Boleto <num>"));
    g->meMensagens->setPlainText(QStringLiteral("Segue."));
    // Both rows start marked, so this clears both; only BOA VISTA is marked again, and RODOMAR's
    // empty address no longer blocks the send.
    g->b_InverterSelecao->click();
    g->qryDestinatario.first();
    g->qryDestinatario.edit();
    g->qryDestinatario.fieldByName("SELECIONADO").setValue(1);
    // One address is already stored under FI and the other is new, typed in mixed case.
    g->qryDestinatario.fieldByName("EMAIL").setValue("fin@boavista.com.br;Novo@BoaVista.com.br");
    g->qryDestinatario.post();
    dialogs.clear();
    dialogs.answer(ui::Button::Yes);
    g->btnEnviarClick();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Deseja Enviar as Notificações?", "Notificações Geradas com Sucesso!"}));
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(linhas("SELECT REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, TABELA, CHAVE, CODIGO_EMPRESA FROM KAVRO.NOTIFICACAO"),
              QStringList{"boletos@frigo.com.br|fin@boavista.com.br;Novo@BoaVista.com.br|Boleto 5001|Segue.|KAVRO_FIN.TITULO_RECEBER|5001|1"});
    // Only the new address is added, in lower case. fin is not doubled, and cobranca, absent from
    // the typed text, is not deleted.
    EXPECT_EQ(linhas("SELECT EMAIL FROM KAVRO_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 5001 AND TIPO_MAIL = 'FI' ORDER BY ID_ENTIDADE_EMAIL"),
              (QStringList{"fin@boavista.com.br", "cobranca@boavista.com.br", "novo@boavista.com.br"}));
    // The send empties its own list and leaves the caller's entity with the single tag it came
    // with.
    EXPECT_TRUE(g->listaNotificacoes.empty());
    EXPECT_EQ(entidades[0]->ListaTags.size(), 1u);
}

// TEST_P cases run only when their suite is instantiated, so a new fixture needs such a line of
// its own.
KAVRO_DB_TEST_SUITE(NotifyFormDb);

} // namespace
