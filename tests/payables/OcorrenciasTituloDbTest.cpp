// The occurrences of a payable title: the grants of an occurrence kind, the exit by complement type,
// the save and deletion rules with their messages, the delete button's rights, and through the
// detail form an occurrence that changes the title's number, reloaded with nothing pending.
#include "BancoDemoTeste.h"
#include "DetalheTituloTeste.h"
#include "TelaTituloFalsa.h"

#include "payables/OcorrenciasTitulo.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QLineEdit>
#include <optional>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Fixture that runs the history rules without the detail form. SetUp stores two titles and seven
// kinds and mounts the history query. A test then calls abreHistorico, or novo for a row already
// in insert, before it touches a field.
class OcorrenciasTituloDb : public DetalheTituloTeste {
protected:
    void SetUp() override
    {
        DetalheTituloTeste::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be tested here.
        // Otherwise the inserts below would go on without the database the base prepares.
        if (IsSkipped())
            return;
        // Title 1 carries a bank number because kind 2 proposes it on exit. Title 2 gets none and
        // serves the tests that must leave title 1 alone.
        titulo(1, 100, "2026-06-10", "NUMERO_TITULO_BANCO", "'BCO-1'");
        titulo(2, 200, "2026-06-11");
        // the kinds: (id, description, complement, type, field, updates the title)
        exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO,"
             " ATUALIZA_TITULO) VALUES (1, 'Troca do número', 1, 'C', 'U', 1)");
        // Differs from kind 1 only in the field letter: with 'U' the exit proposes the title's
        // number, with 'R' its bank number. Both update the title, which makes them subject to the
        // newest-first deletion rule.
        exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO,"
             " ATUALIZA_TITULO) VALUES (2, 'Troca do número no banco', 1, 'C', 'R', 1)");
        exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO,"
             " ATUALIZA_TITULO) VALUES (3, 'Protesto', 1, 'D', 'G', 0)");
        exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO,"
             " ATUALIZA_TITULO) VALUES (4, 'Aviso', 1, 'V', 'G', 0)");
        // The complement flag is 0 while the type is still 'C', so this kind shows that the flag
        // is decisive and not the type alone. Kind 6 has the same type and field with the flag at
        // 1.
        exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO,"
             " ATUALIZA_TITULO) VALUES (5, 'Contato', 0, 'C', 'G', 0)");
        exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO,"
             " ATUALIZA_TITULO) VALUES (6, 'Cobrança', 1, 'C', 'G', 0)");
        exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO,"
             " ATUALIZA_TITULO) VALUES (7, 'Restrita', 1, 'C', 'G', 0)");
        // A single grant to somebody else is enough to close kind 7 to JOAO, the session's user.
        // The other kinds have no grant rows and stay open to everyone.
        exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR_USUARIO (ID_OCORRENCIA_PAGAR, USUARIO) VALUES (7, 'MARIA')");
        // The callback names title 1, the title abreHistorico opens by default. The tests never
        // fill in a new row's title themselves, yet the saved row is found again under title 1.
        montaHistoricoOcorrencia(historico, upd, [] { return 1.0; });
        // Built here and not with the fixture object, so that it comes after the base's
        // preparation and not at all in a skipped run.
        lista.emplace();
    }

    // A history row of title 1 stored directly.
    void registro(int id, int ocorrencia, const QString& criacao, const QString& extra = {}, const QString& valores = {})
    {
        // Plain SQL, so none of the query's save rules run, and rows the save would refuse can be
        // stored. Each arg() fills the lowest marker left, hence the order of the calls, and %4
        // serves both dates. `extra` and `valores` must name the same number of columns in the
        // same order: row 12 passes three columns and the values 5, 'A' and the '(CVF)' text.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, SEQUENCIAL_TITULO_PAGAR,"
                            " ID_OCORRENCIA_PAGAR, COMPLEMENTO, USUARIO, DATA, DATA_CRIACAO%1) VALUES (%2, 1, %3, 'x', 'JOAO', '%4', '%4'%5)")
                 .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra)
                 .arg(id)
                 .arg(ocorrencia)
                 .arg(criacao)
                 .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }
    void abreHistorico(double titulo = 1)
    {
        // Closed first so that open() runs the select again with the parameter just set. The tests
        // also use this after a save or a deletion, to judge what the database holds and not what
        // the query still had in memory.
        historico.close();
        historico.paramByName(QStringLiteral("sequencial_titulo_pagar")).setAsFloat(titulo);
        historico.open();
    }
    // Moves the cursor as well as answering. Deletions and the button's checks work on the current
    // record, so the result should be tested before them.
    bool localiza(int id) { return historico.locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), double(id)); }
    // A new row of `ocorrencia` with the exit run over the double, against the list's title 1.
    void novo(int ocorrencia, TelaTituloFalsa& tela, QString& complemento)
    {
        // The order matters: the exit reads the kind from the current history row and the title's
        // numbers from the list's query, so both must be in place before it runs. The row is left
        // in insert, also when the exit throws Abort, and the caller has to post or cancel it.
        abreHistorico();
        historico.append();
        historico.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setAsFloat(ocorrencia);
        lista->abre(1);
        // Plays the part of the form's complement edit: it notes the proposed text and stores it
        // in the field, as typing would. For kinds 4 and 5 the field ends as "." while nothing was
        // proposed, so there the dot comes from the exit itself.
        ocorrenciaExit(historico, lista->q, tela, [&](const QString& t) {
            complemento = t;
            historico.fieldByName(QStringLiteral("COMPLEMENTO")).setAsString(t);
        });
    }

    // Has no select of its own until SetUp mounts it, and shows no title until abreHistorico sets
    // the parameter.
    db::Query historico{QStringLiteral("Data_Base")};
    db::UpdateSQL upd;
    std::optional<Lista> lista;
};

TEST_P(OcorrenciasTituloDb, PermissionOfAKindByItsGrants)
{
    // Asks the database function directly, for the session's user. Each call runs a new select, so
    // a grant inserted between two calls is seen.
    const auto permissao = [&](int id) {
        return valor(QStringLiteral("SELECT KAVRO_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(%1) P FROM DUAL").arg(id)).toDouble();
    };
    EXPECT_EQ(permissao(1), 1) << "no grants: everyone";
    EXPECT_EQ(permissao(7), 0) << "granted to another user";
    // Added beside MARIA's grant, not in its place: one matching row among several is enough. The
    // blanks and small letters check that names are compared in a normal form.
    exec("INSERT INTO KAVRO_FIN.OCORRENCIA_PAGAR_USUARIO (ID_OCORRENCIA_PAGAR, USUARIO) VALUES (7, ' joao ')");
    EXPECT_EQ(permissao(7), 1) << "the user among the grants, trimmed and in any case";
}

TEST_P(OcorrenciasTituloDb, TheExitByComplementType)
{
    // One row per kind of SetUp. Kinds 5 and 6 differ only in the complement flag, and that alone
    // changes the colour from FaceBotao to Menu and the proposal from "." to nothing.
    struct Caso {
        int ocorrencia;
        const char* complementoGravado;   // COMPLEMENTO after the exit
        const char* proposto;             // what went into the complement edit
        bool habilitado;
        // White goes with an enabled edit. The two disabled looks tell a kind that has no
        // complement (Menu) from one whose complement the exit fills in (FaceBotao).
        CorControle cor;
        const char* mascara;
    } casos[] = {
        {1, "N1", "N1", true, CorControle::Branco, ""},            // the title's number
        {2, "BCO-1", "BCO-1", true, CorControle::Branco, ""},      // its bank number
        {3, "", "", true, CorControle::Branco, "!99/99/0000;0;"},  // a date
        {4, ".", "", false, CorControle::FaceBotao, ""},           // "V": no complement asked
        {5, ".", "", false, CorControle::Menu, ""},                // a kind without complement
        {6, ".", ".", false, CorControle::FaceBotao, ""},          // "C" with "G"
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ocorrencia);
        // A new double for each kind, so a colour or mask set for the previous kind cannot satisfy
        // this one's checks.
        TelaTituloFalsa tela;
        QString proposto;
        novo(c.ocorrencia, tela, proposto);
        EXPECT_EQ(historico.fieldByName(QStringLiteral("COMPLEMENTO")).asString(), QString::fromUtf8(c.complementoGravado));
        EXPECT_EQ(proposto, QString::fromUtf8(c.proposto));
        EXPECT_EQ(tela.habilitado(kEditComplemento), c.habilitado);
        EXPECT_EQ(tela.cores.value(kEditComplemento), c.cor);
        EXPECT_EQ(tela.mascaras.value(kEditComplemento), QString::fromUtf8(c.mascara));
        // The new row has not been through the select that joins the catalogue, so a description
        // at this point was put there by the exit.
        EXPECT_FALSE(historico.fieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).asString().isEmpty());
        // True for kinds 4, 5 and 6. The dot counts as a complement, so the save's demand for one
        // stays quiet; with an empty field the same save is refused.
        if (QLatin1String(c.complementoGravado) == QLatin1String(".")) {
            historico.post();
            EXPECT_TRUE(dialogos.texts().isEmpty()) << "saved without asking";
        }
        // Drops the row of kinds 1 to 3, which is still in insert. The rows posted for the others
        // were not applied, so they do not reach the table.
        historico.cancel();
    }
    // With the date mask the separators are not stored and eight digits remain; without a mask the
    // text passes unchanged, slashes included.
    EXPECT_EQ(complementoDaMascara(QStringLiteral("12/05/2026"), kMascaraData), QStringLiteral("12052026"));
    EXPECT_EQ(complementoDaMascara(QStringLiteral("12/05"), QString()), QStringLiteral("12/05"));
}

TEST_P(OcorrenciasTituloDb, TheExitAndTheSaveRefuseAKindTheUserMayNotUse)
{
    const QString texto = QStringLiteral("Operação não permitida! Usuário: \"JOAO\", não tem permissão na oocorrencia a pagar: \"Restrita\".  "
                                         "Por favor, verifique!");
    TelaTituloFalsa tela;
    QString proposto;
    // Abort comes out of the exit after the row was appended and its kind set. The row therefore
    // stays in insert, and the second half of the test saves that same row.
    EXPECT_THROW(novo(7, tela, proposto), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{texto});
    EXPECT_EQ(tela.focos, QStringList{kEditOcorrencia});
    // Without this the exit's message would still be in the list and the save could not be shown
    // to give exactly one of its own.
    dialogos.clear();
    // Filled in so that a missing complement cannot be the reason for the refusal below: only the
    // grant is left to fail.
    historico.fieldByName(QStringLiteral("COMPLEMENTO")).setAsString(QStringLiteral("x"));
    EXPECT_THROW(historico.post(), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{texto});
    EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Error);
}

TEST_P(OcorrenciasTituloDb, TheSaveAsksForTheComplementAndRefusesAnUnknownCode)
{
    abreHistorico();
    historico.append();
    historico.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setAsFloat(6);
    // The exit is deliberately not run here. It would have put "." into the complement of kind 6
    // and the save would have passed.
    EXPECT_THROW(historico.post(), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Por Favor informe o Complemento!")});
    EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Warning);
    dialogos.clear();
    // a code the catalogue lacks: the history, which joins the catalogue, could never show the row
    historico.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setAsFloat(99);
    // The refused row is still in insert and is used again. With a complement present, only the
    // unknown code can stop the save.
    historico.fieldByName(QStringLiteral("COMPLEMENTO")).setAsString(QStringLiteral("x"));
    TelaTituloFalsa tela;
    lista->abre(1);
    // For an unknown code the exit neither throws nor shows a message; it only leaves the
    // description empty. The single message expected below therefore belongs to the save.
    ocorrenciaExit(historico, lista->q, tela, [](const QString&) {});
    EXPECT_TRUE(historico.fieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).asString().isEmpty());
    EXPECT_THROW(historico.post(), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Ocorrência 99 não cadastrada. Por favor, verifique!")});
    historico.cancel();
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_OCORRENCIA"), 0);
}

TEST_P(OcorrenciasTituloDb, TheNewRowAndItsStatementsAsStored)
{
    abreHistorico();
    historico.append();
    // The key is given at append, before any save. Starting at 100000 keeps it apart from the
    // small ids that registro stores by hand.
    EXPECT_GE(historico.fieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA")).asFloat(), 100000);
    EXPECT_EQ(historico.fieldByName(QStringLiteral("USUARIO")).asString(), QStringLiteral("JOAO"));
    EXPECT_EQ(historico.fieldByName(QStringLiteral("DATA")).asDateTime().time(), QTime(0, 0));
    historico.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setAsFloat(6);
    historico.fieldByName(QStringLiteral("COMPLEMENTO")).setAsString(QStringLiteral("ligação"));
    // Longer than the 250 characters of the display column, so the reopened row shows the cut: 300
    // written, 250 shown.
    historico.fieldByName(QStringLiteral("OBSERVACAO")).setAsString(QString(300, QLatin1Char('o')));
    historico.post();
    // post() only puts the row in the cache, applyUpdates() writes it and commitUpdates() then
    // clears the cache, so the three go in this order.
    historico.applyUpdates();
    historico.commitUpdates();
    // Read back from the table: the description now comes from the catalogue and the short
    // observation from the select, not from values left in the query.
    abreHistorico();
    ASSERT_EQ(historico.recordCount(), 1);
    EXPECT_EQ(historico.fieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).asString(), QStringLiteral("Cobrança"));
    EXPECT_EQ(historico.fieldByName(QStringLiteral("OBSERVACAO_MOSTRAR")).asString().size(), 250);
    EXPECT_FALSE(historico.fieldByName(QStringLiteral("DATA_CRIACAO")).isNull());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = 'N1'"), 1) << "a kind that updates nothing";
}

TEST_P(OcorrenciasTituloDb, DeletionRulesAndTheButtonsRights)
{
    // Rows 10 and 11 are of kinds that update the title, row 12 is marked as automatic by its
    // (CVF) text, and row 13 is tied to a logistics occurrence. The dates rise with the ids, which
    // gives the deletion rule its order.
    registro(10, 1, "2026-05-01 08:00:00");
    registro(11, 2, "2026-05-02 08:00:00");
    registro(12, 6, "2026-05-03 08:00:00", "SEQUENCIAL_NOTA_ENTRADA, ORIGEM, OBSERVACAO", "5, 'A', '(CVF) vencimento fixo'");
    registro(13, 6, "2026-05-04 08:00:00");
    exec("INSERT INTO KAVRO_FIN.OCORRENCIA_LOGISTICA (ID_OCORRENCIA_LOGISTICA, ID_HISTORICO_OCORRENCIA) VALUES (77, 13)");
    abreHistorico();
    ASSERT_EQ(historico.recordCount(), 4);
    // Returns the first message of a refused deletion, or an empty text when it went through. The
    // dialogs are cleared on entry so that each call reports only its own message.
    const auto exclui = [&](int id) {
        dialogos.clear();
        EXPECT_TRUE(localiza(id));
        try {
            historico.deleteRecord();
            historico.applyUpdates();
            historico.commitUpdates();
            return QString();
        } catch (const Abort&) {
            return dialogos.texts().value(0);
        }
    };
    EXPECT_TRUE(exclui(12).startsWith(QStringLiteral("Operação não Permitida. A Ocorrência foi gerada automaticamente"))) << "(CVF)";
    // Row 10 is refused because of row 11, although one changes the number and the other the bank
    // number. Rows 12 and 13 are newer still but do not block row 11 below, since their kind
    // updates no title.
    EXPECT_TRUE(exclui(10).startsWith(QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas"))) << "the older";
    EXPECT_EQ(exclui(11), QString()) << "the newest instruction first";
    abreHistorico();
    EXPECT_EQ(exclui(10), QString()) << "then the older";
    // Four rows stored, 11 and 10 deleted: the automatic row and the logistics row remain.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_OCORRENCIA"), 2);

    // the button's checks: the logistics row, the employee's right, the kind's grant
    abreHistorico();
    dialogos.clear();
    ASSERT_TRUE(localiza(13));
    // The two checks are independent: this one looks at the user's rights and passes for a
    // logistics row, which the next one then refuses.
    EXPECT_NO_THROW(confereDireitoExclusaoOcorrencia(historico));
    EXPECT_THROW(confereOcorrenciaLogistica(historico), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (77). "
                                                           "Por favor, efetue a exclusão pela tela de Ocorrência de Logística.")});
    const QString semDireito = QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !");
    // An employee without the right and a user with no employee row get the same answer. The
    // update has to come first, because after the delete there is no row left to change.
    for (const char* funcionario : {"UPDATE KAVRO_RH.FUNCIONARIO SET PERMITE_EXCLUIR_OCORRENCIA = 0",
                                    "DELETE FROM KAVRO_RH.FUNCIONARIO"}) {
        SCOPED_TRACE(funcionario);
        exec(QString::fromLatin1(funcionario));
        dialogos.clear();
        EXPECT_THROW(confereDireitoExclusaoOcorrencia(historico), Abort);
        EXPECT_EQ(dialogos.texts(), QStringList{semDireito});
        EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Information);
    }
    // Puts the employee back with the right, so that the refusal of row 14 can only come from the
    // grants of its kind.
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_EXCLUIR_OCORRENCIA) VALUES (1, 'João', 'JOAO', 1)");
    // Stored directly because the save would refuse kind 7 to JOAO.
    registro(14, 7, "2026-05-05 08:00:00");
    abreHistorico();
    ASSERT_TRUE(localiza(14));
    dialogos.clear();
    EXPECT_THROW(confereDireitoExclusaoOcorrencia(historico), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Operação não permitida! Usuário: \"JOAO\", não tem permissão na Ocorrência à "
                                                           "pagar.  Por favor, verifique!")});
}

// The whole road through the detail form: the dialog records a number change, the database
// changes the title, the header shows the stored number with nothing pending.
class OcorrenciasDetalheDb : public OcorrenciasTituloDb {
protected:
    // The dialog answered: the kind typed, its exit, the complement typed when given, then "Grava".
    void registraNoDialogo(int ocorrencia, const QString& complemento = {})
    {
        // Must be called before the click that opens the dialog: the answer is queued here and
        // runs once the dialog is up.
        dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"), [=, this](QDialog& d) {
            auto& o = dynamic_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia&>(d);
            // The dialog works on the detail form's own history query, so the kind is set on the
            // row that the add button has just begun.
            detalhe->Q_HistoricoOcorrencia.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setAsFloat(ocorrencia);
            // Called by hand because the kind was set in code and no focus left the edit. It must
            // come before the complement, or its proposal would replace the typed text.
            o.DBEdit1Exit();
            // the user goes on to the complement
            o.AdrockMaskEdit1->setFocus();
            // An empty argument keeps what the exit proposed, which is how the tests of kind 4 get
            // their dot.
            if (!complemento.isEmpty())
                o.AdrockMaskEdit1->setText(complemento);
            o.B_GravaClick(o.B_Grava);
            return d.result();
        });
    }
};

TEST_P(OcorrenciasDetalheDb, ANumberChangeIsReloadedWithNothingPending)
{
    // The checks run inside the callback, while the detail form exists; `detalhe` and `formLista`
    // are used only there.
    mostra(1, [&] {
        db::Query& t = formLista->Q_TituloPagarLista;
        EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_LIQUIDO")).asFloat(), 100);
        // paid in part meanwhile: the reload reads the title's values anew too
        exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_LIQUIDO)"
             " VALUES (1, 1, '2026-05-01', 40)");
        registraNoDialogo(1, QStringLiteral("NOVO-77"));
        detalhe->b_add_ocorrenciaClick(nullptr);
        // 100 less the 40 paid in the meantime. The reload takes in more than the field the
        // occurrence changed.
        EXPECT_EQ(t.fieldByName(QStringLiteral("VALOR_LIQUIDO")).asFloat(), 60);
        EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("NOVO-77"));
        EXPECT_EQ(detalhe->findChild<framework::TDBEdit*>(QStringLiteral("DBEdit1"))->text(), QStringLiteral("NOVO-77"));
        EXPECT_TRUE(t.editing()) << "back in edit";
        EXPECT_FALSE(t.updatesPending());
        EXPECT_EQ(detalhe->Q_HistoricoOcorrencia.recordCount(), 1);
        EXPECT_EQ(detalhe->Q_HistoricoOcorrencia.fieldByName(QStringLiteral("COMPLEMENTO")).asString(), QStringLiteral("NOVO-77"));
        // the number came from the database, not from the screen
        EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 1").toString(),
                  QStringLiteral("NOVO-77"));
        // a bank-number change a minute later; deleting the older first is refused, the newer goes
        exec("UPDATE KAVRO_FIN.HISTORICO_OCORRENCIA SET DATA_CRIACAO = '2026-01-02 08:00:00'");
        // The first row has just been dated back, so the two creation times cannot coincide and it
        // is clear which occurrence is the older.
        registraNoDialogo(2, QStringLiteral("BCO-9"));
        detalhe->b_add_ocorrenciaClick(nullptr);
        EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString(), QStringLiteral("BCO-9"));
        ASSERT_EQ(detalhe->Q_HistoricoOcorrencia.recordCount(), 2);
        // The history lists the oldest first, so first() is the number change and last() the
        // bank-number change.
        detalhe->Q_HistoricoOcorrencia.first();
        dialogos.clear();
        // Answers the confirmation. The refusal is shown after it, which is why the check below
        // looks at the last message and not the first.
        dialogos.answer(ui::Button::Yes);
        EXPECT_THROW(detalhe->b_del_ocorrenciaClick(nullptr), Abort);
        EXPECT_TRUE(dialogos.texts().last().startsWith(QStringLiteral("Exclusão Não Permitida!")));
        // Reopened after the refused deletion, so the next attempt starts from the stored rows.
        detalhe->Q_HistoricoOcorrencia.close();
        detalhe->Q_HistoricoOcorrencia.open();
        detalhe->Q_HistoricoOcorrencia.last();
        dialogos.answer(ui::Button::Yes);
        detalhe->b_del_ocorrenciaClick(nullptr);
        // Only the occurrence goes. The title keeps BCO-9 and does not return to its former BCO-1.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_OCORRENCIA"), 1);
        EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString(), QStringLiteral("BCO-9")) << "nothing changed back";
        EXPECT_FALSE(t.updatesPending());
        // the reloaded values are the record's stored state: dropping the edit keeps them
        t.cancel();
        EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("NOVO-77"));
        EXPECT_EQ(t.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString(), QStringLiteral("BCO-9"));
    });
}

TEST_P(OcorrenciasDetalheDb, AVOccurrenceStoresADotWithoutAsking)
{
    mostra(2, [&] {
        registraNoDialogo(4);
        detalhe->b_add_ocorrenciaClick(nullptr);
        EXPECT_EQ(valor("SELECT COMPLEMENTO FROM KAVRO_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 2").toString(), QStringLiteral("."));
        // Kind 4 does not update the title, so the dot must not reach the title's number.
        EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2").toString(), QStringLiteral("N2"));
    });
    EXPECT_FALSE(dialogos.texts().contains(QStringLiteral("Por Favor informe o Complemento!")));
}

// In return mode the deletion waits in the cache and is written by the title's save; a save that
// fails keeps it pending for the next one.
TEST_P(OcorrenciasDetalheDb, InReturnModeTheDeletionIsWrittenWithTheTitle)
{
    mostra(2, [&] {
        registraNoDialogo(4);
        detalhe->b_add_ocorrenciaClick(nullptr);
        ASSERT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 2"), 1);
        // Switched on only after the occurrence was added and found in the table, so that the
        // deletion alone runs in this mode.
        formLista->utiliza_devolucao = 1;
        db::Query& t = formLista->Q_TituloPagarLista;
        dialogos.clear();
        detalhe->b_del_ocorrenciaClick(nullptr);
        EXPECT_TRUE(dialogos.shown().empty()) << "deleted without the dialog's question";
        EXPECT_EQ(detalhe->Q_HistoricoOcorrencia.recordCount(), 0);
        EXPECT_TRUE(detalhe->Q_HistoricoOcorrencia.updatesPending());
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 2"), 1) << "not yet written";

        // a title save that fails writes nothing and keeps the deletion
        t.fieldByName(QStringLiteral("NUMERO_TITULO")).setAsString(QStringLiteral("N2-DEV"));
        // The real rules are kept aside while a rule that throws takes their place, so the save
        // fails before the title is written. They have to be back before the second save.
        const auto regras = t.beforePost;
        t.beforePost = [](db::Query&) { throw DatabaseError(QStringLiteral("falha simulada"), {}); };
        EXPECT_ANY_THROW(detalhe->Gravar(t));
        t.beforePost = regras;
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 2"), 1);
        EXPECT_TRUE(detalhe->Q_HistoricoOcorrencia.updatesPending());

        // The failed save may or may not have left the title in edit, and calling edit() only when
        // needed covers both cases.
        if (!t.editing())
            t.edit();
        // One call writes both: the new number and the deletion that waited in the history's
        // cache. That is why the table's count falls to 0 only now.
        detalhe->Gravar(t);
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 2"), 0);
        EXPECT_FALSE(detalhe->Q_HistoricoOcorrencia.updatesPending());
        EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2").toString(), QStringLiteral("N2-DEV"));
        // Back to the normal mode before the callback returns and the form goes on to close.
        formLista->utiliza_devolucao = 0;
    });
}

// The demo database as `--init` leaves it: the demo title's history, its rules and its file.
class OcorrenciasDemoDb : public BancoDemoTeste {};

TEST_P(OcorrenciasDemoDb, TheDemoTitlesHistoryKeepsItsLogisticsAndAutomaticRows)
{
    db::Query h{QStringLiteral("Data_Base")};
    db::UpdateSQL upd;
    // The demo title is named twice, here for new rows and below as the select's parameter, and
    // the two must agree.
    montaHistoricoOcorrencia(h, upd, [] { return 120001.0; });
    h.paramByName(QStringLiteral("sequencial_titulo_pagar")).setAsFloat(120001);
    h.open();
    ASSERT_EQ(h.recordCount(), 3);
    QStringList descricoes;
    // Collected in the order of the select, so the comparison below checks the sorting as well as
    // the contents.
    for (h.first(); !h.eof(); h.next())
        descricoes << h.fieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).asString();
    EXPECT_EQ(descricoes, (QStringList{QStringLiteral("Alteração do número do título"), QStringLiteral("Entrega pela logística"),
                                       QStringLiteral("Vencimento em dia fixo")}));
    // Counted from 0, this is the second row, the logistics one. The user may delete occurrences
    // in general, yet this row belongs to another screen.
    h.moveTo(1);
    EXPECT_NO_THROW(confereDireitoExclusaoOcorrencia(h)) << "DEMO may delete occurrences";
    EXPECT_THROW(confereOcorrenciaLogistica(h), Abort);
    h.last();
    EXPECT_THROW(h.deleteRecord(), Abort) << "(CVF)";
    const auto permissao = [&](int id) {
        db::Query p{QStringLiteral("Data_Base")};
        p.sql() << QStringLiteral("SELECT KAVRO_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(%1) P FROM DUAL").arg(id);
        p.open();
        return p.field(0).asFloat();
    };
    EXPECT_EQ(permissao(45002), 1);
    // The function follows the session's user at the time of the call, so the same kind goes from
    // 1 to 0. This comes last because the earlier checks rely on DEMO.
    db().session().userName = QStringLiteral("OUTRO");
    EXPECT_EQ(permissao(45002), 0);
}

KAVRO_DB_TEST_SUITE(OcorrenciasDemoDb);
KAVRO_DB_TEST_SUITE(OcorrenciasTituloDb);
// Needs its own line although the fixture derives from OcorrenciasTituloDb: GoogleTest
// instantiates parameterized tests by suite name, and a base's instantiation does not cover those
// of a derived fixture.
KAVRO_DB_TEST_SUITE(OcorrenciasDetalheDb);

} // namespace
} // namespace kavro::test
