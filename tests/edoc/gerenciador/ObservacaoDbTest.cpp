// The observation dialog on both backends, headless through the scripted dialogs, with a fake manager
// whose selection it asks for: one document or several (the question once), each kind's table and
// column, the read-only cancelled document, the empty text, a failing statement rolled back, and a
// caller's open transaction left open, and a text too long for its column refused by the memo's label.
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/dialogos/U_eDocObservacao.h"
#include "edoc/motor/IImplementsEdoc.h"
#include "framework/widgets/FramedForm.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDocObservacao;

// The manager: its marked NF-e or CT-e under IN-list key 1, returned as its selection reopened.
struct GerenciadorObservacaoFalso : edoc::IImplementsEdoc {
    // Both queries are written once and read their ids through IN-list key 1 when they are opened,
    // so changing the selection only takes new rows under that key and a reopening. The ORDER BY
    // fixes the order in which a caller meets the documents.
    explicit GerenciadorObservacaoFalso(const db::Database& d) : nfe(d), cte(d)
    {
        nfe.sql() << "SELECT nf.id_nota_fiscal FROM KAVRO_NFE.NOTA_FISCAL nf"
                  << " WHERE nf.id_nota_fiscal IN (SELECT ci.numero FROM KAVRO.CLAUSULA_IN ci WHERE ci.chave = 1)"
                  << " ORDER BY nf.id_nota_fiscal";
        cte.sql() << "SELECT c.id_cte FROM KAVRO_FIS.CTE c"
                  << " WHERE c.id_cte IN (SELECT ci.numero FROM KAVRO.CLAUSULA_IN ci WHERE ci.chave = 1) ORDER BY c.id_cte";
    }
    // The ids a test marks. They are NF-e or CT-e ids depending on which selection the dialog asks
    // for, so a test sets them together with the kind it opens.
    QList<int> marcados;
    QStringList chamadas;
    db::Query nfe;
    db::Query cte;

    // Rewrites key 1 with the marked ids and reopens the query, so each call reflects `marcados`
    // as it stands at that moment. With nothing marked the query comes back open and without rows.
    // The pointer still belongs to this object.
    db::Query* seleciona(db::Query& q, const char* nome)
    {
        // The name is kept so that a test can tell which selection was asked for, how often, or
        // that none was.
        chamadas << QLatin1String(nome);
        core::limpaClausulaIn(1);
        for (int id : marcados)
            core::insereClausulaIn(1, double(id));
        q.close();
        q.open();
        return &q;
    }
    // The rest of the interface only has to exist for the class to be created; these calls do
    // nothing and are not recorded.
    void parametroControleDataFaturamento(int, const QString&, int) override {}
    void gerenciarRomaneio() override {}
    void gerenciarCTe() override {}
    void gerenciarMDFe() override {}
    void gerenciarViagem() override {}
    void gerenciarNFSe(int) override {}
    void gerenciarOrdemCompra(int) override {}
    edoc::TNFe gerenciarNFe(int) override { return {}; }
    void fncSetIdentificador(const QString&) override {}
    void fncSetEmitenteCTe(double) override {}
    db::Query* selecionarNFe() override { return seleciona(nfe, "selecionarNFe"); }
    db::Query* selecionarCTe() override { return seleciona(cte, "selecionarCTe"); }
};

// Gives each note both an inbound and an outbound invoice with the text 'antes', so that a write
// into the wrong table or the wrong row can be seen. A test opens the observations of a kind,
// marks documents, creates the dialog and saves through grava.
class ObservacaoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // Comes after the skip check because the fake builds its queries on the open database.
        gerenciador = std::make_unique<GerenciadorObservacaoFalso>(db());
        // The keys are derived from the id: 901 gets inbound invoice 101 (901 - 800) and outbound
        // invoice 201 (901 - 700).
        for (int id : {901, 902, 903, 904}) {
            exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO) VALUES (%1, 1, 'A')").arg(id));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_FISCAL, OBSERVACOES_ADICIONAIS)"
                                " VALUES (%1, %2, 'antes')")
                     .arg(id - 800)
                     .arg(id));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, ID_NOTA_FISCAL, OBSERVACOES_CORPO)"
                                " VALUES (%1, %2, 'antes')")
                     .arg(id - 700)
                     .arg(id));
        }
        for (int id : {31, 32})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, OBSERVACOES_GERAIS) VALUES (%1, 1, 'antes')").arg(id));
        exec("INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, INFORMACAO_COMPLEMENTAR) VALUES (41, 1, 'antes')");
        // A second manifest, so that a test can show that the save reaches the current one and
        // leaves the other alone.
        exec("INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, INFORMACAO_COMPLEMENTAR) VALUES (42, 1, 'antes')");
    }

    // The manager's observation dataset: the text of the current document of a kind.
    void abreObservacoes(const QString& tipo, const QString& sql)
    {
        // The query stands in for the dataset that the manager passes to the dialog. Its text
        // column is named OBSERVACOES for each kind, whatever the column is called in the table,
        // and the kind is remembered for the next dialogo().
        observacoes = std::make_unique<db::Query>(db());
        observacoes->sql() << sql;
        observacoes->setCachedUpdates(true);
        observacoes->open();
        fonte = std::make_unique<db::DataSource>(observacoes.get());
        tipo_ = tipo;
    }
    // Creates and shows the dialog. The state, the kind, the database, the data source and the
    // manager are given before show(). The source and the manager are passed as plain pointers
    // that the fixture owns, so they outlive the form.
    framework::FormPtr<TF_eDocObservacao> dialogo(const QString& situacao = QStringLiteral("A"))
    {
        auto f = framework::makeOwnedForm<TF_eDocObservacao>();
        f->prc_set_situacaoDocumento(situacao);
        f->prc_set_tipoObservacao(tipo_);
        f->prc_set_database(db());
        f->prc_set_dsObservacoes(fonte.get());
        f->prc_set_telaEdoc(gerenciador.get());
        f->show();
        return f;
    }
    // Types a text and saves: the dialog closes.
    void grava(TF_eDocObservacao& f, const QString& texto)
    {
        // setPlainText also changes a read-only memo, which a user could not do. The check keeps
        // the loaded text in that case and the save goes on with it.
        if (!f.DBMemo1->isReadOnly())
            f.DBMemo1->setPlainText(texto);
        f.B_Grava->click();
        // Holds for the tests that answer No and for those where a statement fails: the dialog
        // closes there too, so a closed dialog alone does not mean that the text was written.
        EXPECT_FALSE(f.isVisible()) << "the dialog closes";
    }
    // One "id|text" entry per inbound invoice, in id order. A null is spelled out so that it
    // cannot be mistaken for an empty text.
    QStringList entradas() const
    {
        return linhas("SELECT ID_NOTA_FISCAL, COALESCE(OBSERVACOES_ADICIONAIS, '<null>') FROM KAVRO_MAT.NOTA_ENTRADA ORDER BY 1");
    }
    void abreNFe(int id)
    {
        abreObservacoes(QStringLiteral("ne"),
                        QStringLiteral("SELECT 'ne' TIPO, OBSERVACOES_ADICIONAIS OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA"
                                       " WHERE ID_NOTA_FISCAL = %1")
                            .arg(id));
    }
    // Statements that update the inbound invoice of NF-e 903 fail.
    void recusaNota903() const
    {
        // The native statements below do not go through the SQL translation, so the table's name
        // on the current backend is looked up here.
        const QString tabela = db::physicalName(QStringLiteral("KAVRO_MAT"), QStringLiteral("NOTA_ENTRADA"), db().backend());
        // PostgreSQL needs a function for the trigger to call, while SQLite takes the body inline.
        // ABORT there undoes only the failing statement, so the rows updated before it are undone
        // only if the dialog takes care of it.
        if (isPostgres()) {
            db().execNative(QStringLiteral("CREATE FUNCTION recusa_903() RETURNS trigger AS $$ BEGIN "
                                           "IF NEW.id_nota_fiscal = 903 THEN RAISE EXCEPTION 'observação recusada'; END IF; "
                                           "RETURN NEW; END $$ LANGUAGE plpgsql"));
            db().execNative(QStringLiteral("CREATE TRIGGER recusa_903 BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION recusa_903()").arg(tabela));
        } else {
            db().execNative(QStringLiteral("CREATE TRIGGER recusa_903 BEFORE UPDATE ON %1 WHEN NEW.id_nota_fiscal = 903 "
                                           "BEGIN SELECT RAISE(ABORT, 'observação recusada'); END")
                                .arg(tabela));
        }
    }

    // Records the message boxes and supplies the scripted answers, so the tests run without a
    // user.
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<GerenciadorObservacaoFalso> gerenciador;
    std::unique_ptr<db::Query> observacoes;
    // Points at the query in `observacoes` and is declared after it, so that it is destroyed
    // first.
    std::unique_ptr<db::DataSource> fonte;
    QString tipo_;
};

// With a single marked document the dialog writes at once. The other three invoices keep their
// text, which shows that the save follows the selection and not the whole table.
TEST_P(ObservacaoDb, OneSelectedInvoiceIsWrittenWithoutAQuestion)
{
    abreNFe(901);
    gerenciador->marcados = {901};
    auto f = dialogo();
    EXPECT_EQ(f->windowTitle(), "Observações");
    EXPECT_EQ(f->DBMemo1->toPlainText(), "antes");
    EXPECT_FALSE(f->DBMemo1->isReadOnly());
    // "antes" has five characters, so position 5 is right behind the last one.
    EXPECT_EQ(f->DBMemo1->textCursor().position(), 5) << "the caret at the end";
    grava(*f, "Entrega no portão 2");
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(gerenciador->chamadas, QStringList{"selecionarNFe"});
    EXPECT_EQ(entradas(), (QStringList{"901|Entrega no portão 2", "902|antes", "903|antes", "904|antes"}));
}

// Saves twice with the same three marked, first answering No and then Yes. 904 is not marked and
// has to keep its text both times.
TEST_P(ObservacaoDb, SeveralInvoicesAreWrittenAfterOneQuestion)
{
    abreNFe(901);
    gerenciador->marcados = {901, 902, 903};
    dialogos.answer(ui::Button::No);
    // The form returned by dialogo() is a temporary that lives until the end of this statement, so
    // it is destroyed only after grava has checked that it closed.
    grava(*dialogo(), "Carga refrigerada");
    ASSERT_EQ(dialogos.shown().size(), 1u);
    const ui::Message& m = dialogos.shown().front();
    // Compared literally, including its spelling and the carriage return between the two
    // sentences.
    EXPECT_EQ(m.text, "Atenção! Existe mais de uma NFe selecionada. Esta observação será aplicada em todas NFe´s selecionadas.\r"
                      "Cofirma a operação?");
    EXPECT_EQ(m.caption, "Atenção");
    EXPECT_EQ(m.kind, ui::MessageKind::Warning);
    // No is the default, so confirming without reading does not overwrite several documents.
    EXPECT_EQ(m.defaultButton, ui::Button::No);
    EXPECT_EQ(m.buttons, (std::vector<ui::Button>{ui::Button::Yes, ui::Button::No}));
    EXPECT_EQ(entradas(), (QStringList{"901|antes", "902|antes", "903|antes", "904|antes"})) << "No writes nothing";

    // Forgets the first question, so that the count below covers the second save alone.
    dialogos.clear();
    dialogos.answer(ui::Button::Yes);
    grava(*dialogo(), "Carga refrigerada");
    EXPECT_EQ(dialogos.shown().size(), 1u) << "asked once";
    EXPECT_EQ(entradas(), (QStringList{"901|Carga refrigerada", "902|Carga refrigerada", "903|Carga refrigerada", "904|antes"}));
}

// Goes through the CT-e, outbound and MDF-e kinds in one database, so each step also shows that
// the earlier ones did not spill into its table.
TEST_P(ObservacaoDb, EachKindWritesItsOwnTable)
{
    // CT-e: its own question
    abreObservacoes("ct", "SELECT 'ct' TIPO, OBSERVACOES_GERAIS OBSERVACOES FROM KAVRO_FIS.CTE WHERE ID_CTE = 31");
    // Both seeded CT-e are marked, which is what brings up the question.
    gerenciador->marcados = {31, 32};
    dialogos.answer(ui::Button::Yes);
    grava(*dialogo(), "Frete CIF");
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown().front().text,
              "Atenção! Existe mais de uma CTe selecionada. Esta observação será aplicada em todas CTe´s selecionadas.\r"
              "Cofirma a operação?");
    EXPECT_EQ(linhas("SELECT ID_CTE, OBSERVACOES_GERAIS FROM KAVRO_FIS.CTE ORDER BY 1"), (QStringList{"31|Frete CIF", "32|Frete CIF"}));

    // outbound invoice
    abreObservacoes("ns", "SELECT 'ns' TIPO, OBSERVACOES_CORPO OBSERVACOES FROM KAVRO_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = 902");
    gerenciador->marcados = {902};
    grava(*dialogo(), "Venda a prazo");
    // Lists the rows that no longer hold 'antes', so one result means that exactly one outbound
    // invoice was changed.
    EXPECT_EQ(linhas("SELECT ID_NOTA_FISCAL, OBSERVACOES_CORPO FROM KAVRO_MAT.NOTA_SAIDA WHERE OBSERVACOES_CORPO <> 'antes'"),
              QStringList{"902|Venda a prazo"});

    // MDF-e: back into the manifest of the observation row, never into an outbound invoice
    abreObservacoes("mdf", "SELECT 'mdf' TIPO, ID_MDFE, INFORMACAO_COMPLEMENTAR OBSERVACOES FROM KAVRO_FIS.MDFE ORDER BY ID_MDFE");
    // Moves to manifest 42. The save has to follow the current row of the dataset; if it took the
    // first one, 41 would change.
    observacoes->last();
    // Drops the calls of the CT-e and outbound steps. The mark on 902 stays, so an MDF-e save that
    // did use the selection would reach that invoice.
    gerenciador->chamadas.clear();
    grava(*dialogo(), "Percurso pela BR-163");
    EXPECT_TRUE(gerenciador->chamadas.isEmpty()) << "no selection is asked for an MDF-e";
    EXPECT_EQ(linhas("SELECT ID_MDFE, INFORMACAO_COMPLEMENTAR FROM KAVRO_FIS.MDFE ORDER BY 1"),
              (QStringList{"41|antes", "42|Percurso pela BR-163"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_SAIDA WHERE OBSERVACOES_CORPO = 'Percurso pela BR-163'"), QStringList{"0"});
    EXPECT_EQ(entradas(), (QStringList{"901|antes", "902|antes", "903|antes", "904|antes"}));
}

TEST_P(ObservacaoDb, ACancelledDocumentIsReadOnlyAndAnEmptyTextIsStoredAsNull)
{
    // Gives 901 a text of its own, so that it can be recognised wherever the save writes it.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES_ADICIONAIS = 'cancelada por erro' WHERE ID_NOTA_FISCAL = 901");
    abreNFe(901);
    gerenciador->marcados = {901, 902};
    dialogos.answer(ui::Button::Yes);
    // State 'C' makes the memo read-only, but the save button still works.
    auto f = dialogo(QStringLiteral("C"));
    EXPECT_TRUE(f->DBMemo1->isReadOnly());
    grava(*f, "ignorado");
    // "ignorado" was not typed, yet the save ran: the text loaded from 901 was applied to the
    // whole selection, so 902 now holds it as well. Only the editing is blocked, not the writing.
    EXPECT_EQ(entradas(), (QStringList{"901|cancelada por erro", "902|cancelada por erro", "903|antes", "904|antes"}));

    // an empty text binds as Null on both backends
    abreNFe(903);
    gerenciador->marcados = {903};
    grava(*dialogo(), QString());
    // IS NULL does not match an empty string, so a count of 1 proves that a real null was stored.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE ID_NOTA_FISCAL = 903 AND OBSERVACOES_ADICIONAIS IS NULL"),
              QStringList{"1"});
}

// The documents are written in id order, so 901 and 902 have already been updated when 903 is
// refused. Their old texts at the end show that the save was undone as a whole.
TEST_P(ObservacaoDb, AFailingStatementRollsTheSaveBack)
{
    recusaNota903();
    abreNFe(901);
    gerenciador->marcados = {901, 902, 903};
    dialogos.answer(ui::Button::Yes);
    grava(*dialogo(), "Carga refrigerada");
    // The question comes first and the error second, which is why the error is read from the back.
    ASSERT_EQ(dialogos.shown().size(), 2u);
    const ui::Message& erro = dialogos.shown().back();
    EXPECT_EQ(erro.kind, ui::MessageKind::Error);
    EXPECT_TRUE(erro.text.startsWith("Problemas ao gravar Observações!\r")) << erro.text.toStdString();
    EXPECT_TRUE(erro.text.contains("observação recusada")) << erro.text.toStdString();
    EXPECT_EQ(entradas(), (QStringList{"901|antes", "902|antes", "903|antes", "904|antes"}));
    // The dialog opened its own transaction here, and it must not leave it behind after the
    // failure.
    EXPECT_FALSE(db().inTransaction());
}

// When the caller already has a transaction, the dialog works inside it: it neither commits nor
// rolls back the caller's work, and the caller decides at the end.
TEST_P(ObservacaoDb, ACallersOpenTransactionStaysOpenAndUncommitted)
{
    abreNFe(901);
    gerenciador->marcados = {901};
    {
        db::Transaction doGerenciador(db());
        // An uncommitted change of the caller. Finding it intact after both saves shows that the
        // dialog left the outer work alone.
        exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES_ADICIONAIS = 'do gerenciador' WHERE ID_NOTA_FISCAL = 904");
        grava(*dialogo(), "Entrega no portão 2");
        EXPECT_TRUE(db().inTransaction());
        // Read over the same connection, which sees its own uncommitted rows.
        EXPECT_EQ(entradas(), (QStringList{"901|Entrega no portão 2", "902|antes", "903|antes", "904|do gerenciador"}));

        // a failed save undoes only its own statements
        recusaNota903();
        // 902 is updated before 903 is refused, so there is something to undo. The earlier text of
        // 901 and the caller's 904 have to survive that.
        gerenciador->marcados = {902, 903};
        dialogos.answer(ui::Button::Yes);
        grava(*dialogo(), "Carga refrigerada");
        EXPECT_TRUE(db().inTransaction());
        // On PostgreSQL an error blocks the transaction until it goes back to a savepoint, so this
        // query working at all shows that the dialog did so.
        EXPECT_EQ(entradas(), (QStringList{"901|Entrega no portão 2", "902|antes", "903|antes", "904|do gerenciador"}));
        // Takes back the caller's change, the dialog's first save and the trigger, which was
        // created inside the same transaction.
        doGerenciador.rollback();
    }
    EXPECT_EQ(entradas(), (QStringList{"901|antes", "902|antes", "903|antes", "904|antes"})) << "the dialog committed nothing";
}

// Each kind's column holds 4.000 characters as both backends count them (one outside the Basic
// Multilingual Plane is one): one more, pasted into the memo, is refused on save by the memo's label
// with the dialog still open and nothing written; the text cut to 4.000 is then saved whole.
TEST_P(ObservacaoDb, ATextLongerThanItsColumnIsRefusedByTheMemosLabel)
{
    // One character for the database but two UTF-16 units in a QString, which makes the two ways
    // of counting differ.
    const QString foraDoPlano = QString::fromUcs4(U"\U0001F402");
    // For each kind: the dataset that feeds the dialog, the query that reads the stored text back,
    // and the documents to mark. The MDF-e has none to mark because it is written from its own
    // row.
    struct Caso {
        const char* tipo;
        const char* observacoes;
        const char* gravado;
        QList<int> marcados;
    };
    const Caso casos[] = {
        {"ne", "SELECT 'ne' TIPO, OBSERVACOES_ADICIONAIS OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA WHERE ID_NOTA_FISCAL = 901",
         "SELECT OBSERVACOES_ADICIONAIS FROM KAVRO_MAT.NOTA_ENTRADA WHERE ID_NOTA_FISCAL = 901", {901}},
        {"ns", "SELECT 'ns' TIPO, OBSERVACOES_CORPO OBSERVACOES FROM KAVRO_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = 902",
         "SELECT OBSERVACOES_CORPO FROM KAVRO_MAT.NOTA_SAIDA WHERE ID_NOTA_FISCAL = 902", {902}},
        {"ct", "SELECT 'ct' TIPO, OBSERVACOES_GERAIS OBSERVACOES FROM KAVRO_FIS.CTE WHERE ID_CTE = 31",
         "SELECT OBSERVACOES_GERAIS FROM KAVRO_FIS.CTE WHERE ID_CTE = 31", {31}},
        {"mdf", "SELECT 'mdf' TIPO, ID_MDFE, INFORMACAO_COMPLEMENTAR OBSERVACOES FROM KAVRO_FIS.MDFE WHERE ID_MDFE = 41",
         "SELECT INFORMACAO_COMPLEMENTAR FROM KAVRO_FIS.MDFE WHERE ID_MDFE = 41", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        abreObservacoes(QString::fromLatin1(c.tipo), QString::fromLatin1(c.observacoes));
        gerenciador->marcados = c.marcados;
        dialogos.clear();
        auto f = dialogo();
        // Focus is only given to a widget in the active window, and a headless run has no window
        // manager to activate it.
        QApplication::setActiveWindow(f.get());
        // Replaces the whole content by an insertion at the selection, which is close to pasting
        // and differs from the setPlainText used by grava. Since it selects everything first, the
        // second use also removes the text that was too long.
        const auto cola = [&](const QString& texto) {
            f->DBMemo1->setFocus();
            f->DBMemo1->selectAll();
            f->DBMemo1->insertPlainText(texto);
        };
        // One character plus 4000 makes 4001, one more than the column takes and the number the
        // message has to name.
        cola(foraDoPlano + QString(4000, QLatin1Char('x')));
        f->B_Grava->click();
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown().front().kind, ui::MessageKind::Warning);
        EXPECT_EQ(dialogos.shown().front().text, "O campo \"Observações\" aceita no máximo 4000 caracteres e o texto informado tem 4001. "
                                                 "Por favor, verifique!");
        EXPECT_TRUE(f->isVisible()) << "the dialog stays open with the text to be shortened";
        // size() counts UTF-16 units, so the 4001 characters give 2 + 4000 = 4002. The full text
        // is still in the memo.
        EXPECT_EQ(f->DBMemo1->toPlainText().size(), 4002);
        EXPECT_EQ(linhas(QString::fromLatin1(c.gravado)), QStringList{"antes"}) << "nothing written";

        // One plus 3999 is exactly 4000 characters, but 4001 UTF-16 units. A limit checked with
        // size() would refuse this text.
        const QString cabe = foraDoPlano + QString(3999, QLatin1Char('x'));
        cola(cabe);
        f->B_Grava->click();
        EXPECT_FALSE(f->isVisible());
        // Still the one warning from the first attempt, so the second save raised no message.
        EXPECT_EQ(dialogos.shown().size(), 1u);
        // Compares the complete text, so a value cut on its way to the column would be noticed.
        EXPECT_EQ(linhas(QString::fromLatin1(c.gravado)), QStringList{cabe});
    }
}

KAVRO_DB_TEST_SUITE(ObservacaoDb);

} // namespace
} // namespace kavro::test
