// The financial cost line and the equipment history dialogs: the account's rule for the line's cost
// object by state and account, the show by the invoice's situation, the exits' refusals; the asset
// looked up among the invoice's item cost rows and its note kept whole; on both databases.
#include "core/CoreDbTest.h"
#include "framework/search/C_PesquisaGlobal2.h"
#include "framework/widgets/FormFactory.h"
#include "framework/search/SearchDialogs.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "inbound/custos/ContasCustoNota.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::inbound;

// Fixture for the tests of both dialogs: SetUp fills tables with a small chart of accounts, cost
// objects and user grants, then builds two in-memory datasets, nota for the invoice and linha for
// its cost line. The shared editor context points at nota, so the dialogs see the invoice there,
// while each test hands linha or its own dataset to the dialog. Codes are chosen so that each row
// breaks one rule at a time; changing one can alter the expected lists of several tests.
class CustoEquipamentoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // CoreDbTest::SetUp may skip the test, which only marks it. Without this return the
        // inserts below would still run.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (1, 'Matriz', '44555666000199')");
        exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'Despesas', 'D')");
        exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (2, 'Receitas', 'R')");
        // 100: one cost object; 200: two; 300: no cost centre; 400: no accounting account; 500: a
        // group account with a child; 600: a revenue group.
        for (const char* e : {"(100, 'Manutenção', 1)", "(200, 'Energia', 1)", "(300, 'Fretes', 1)", "(400, 'Sem conta', 1)",
                              "(500, 'Grupo', 1)", "(501, 'Filha', 1)", "(600, 'Vendas', 2)"})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO) VALUES %1").arg(QLatin1String(e)));
        // Each tuple is key, company, account number, description, parent key and cost-centre
        // flag. The key is ten times the number, so 501 has key 5010, and its parent 5000 makes
        // 500 a group. There is no tuple for 400, which is how it ends up without an accounting
        // account.
        for (const char* c : {"(1000, 1, 100, 'Manutenção', NULL, 1)", "(2000, 1, 200, 'Energia', NULL, 1)", "(3000, 1, 300, 'Fretes', NULL, 0)",
                              "(5000, 1, 500, 'Grupo', NULL, 1)", "(5010, 1, 501, 'Filha', 5000, 1)", "(6000, 1, 600, 'Vendas', NULL, 0)"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ID_CONTA_CONTABIL_PAI,"
                                " POSSUI_CENTRO_CUSTO) VALUES %1")
                     .arg(QLatin1String(c)));
        // 9 is active but tied to no account and no user, so it serves as the old value a line
        // holds before a rule runs. 10 is the inactive one and 11 belongs to another user.
        for (const char* o : {"(7, 'Abate', 1)", "(8, 'Desossa', 1)", "(9, 'Antigo', 1)", "(10, 'Inativo', 0)", "(11, 'De outro', 1)"})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES %1").arg(QLatin1String(o)));
        // Account 1000 has the single object 7, which can be filled in without asking. Account
        // 2000 has 7 and 8, so the choice stays with the user.
        for (const char* x : {"(1000, 7)", "(2000, 7)", "(2000, 8)"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES %1").arg(QLatin1String(x)));
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (1, 'João', 'JOAO')");
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (2, 'Maria', 'MARIA')");
        // The expected results take João, employee 1, as the current user. He holds 7, 8 and the
        // inactive 10; 11 is granted to Maria alone.
        for (const char* u : {"(7, 1)", "(8, 1)", "(10, 1)", "(11, 2)"})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES %1").arg(QLatin1String(u)));
        // These are the classic chart's ties, and just ledger account 300 has them. 7 passes every
        // check, 10 fails for being inactive and 11 for being another user's. 8 is left out on
        // purpose: João holds it, but 300 does not offer it.
        for (const char* u : {"(300, 1, 7)", "(300, 1, 10)", "(300, 1, 11)"})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES %1").arg(QLatin1String(u)));

        nota.addField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), db::FieldType::Float);
        nota.addField(QStringLiteral("CODIGO_EMPRESA"), db::FieldType::Float);
        nota.addField(QStringLiteral("SITUACAO"), db::FieldType::String, 20);
        nota.open();
        nota.append();
        // This 500 is the invoice's number. It has nothing to do with account 500 of the chart,
        // though the two appear in the same tests.
        nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(500);
        nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(1);
        nota.fieldByName(QStringLiteral("SITUACAO")).setValue(QStringLiteral("A"));
        nota.post();
        for (const char* c : {"CODIGO_EMPENHO", "CODIGO_OBJETO_CUSTO", "CONTA", "VALOR"})
            linha.addField(QString::fromLatin1(c), db::FieldType::Float);
        linha.addField(QStringLiteral("CODIGO_CONTA_CONTABIL"), db::FieldType::Float);
        for (const char* c : {"DESCRICAO_EMPENHO", "DESCRICAO_OBJETO_CUSTO", "DESCRICAO_CONTA_CONTABIL"})
            linha.addField(QString::fromLatin1(c), db::FieldType::String, 150);
        linha.open();
        contextoEditorNota() = {};
        // The context is shared state outside the fixture and keeps a bare pointer to a member of
        // it. It is emptied first so nothing from an earlier test remains, and TearDown empties it
        // again before nota is destroyed.
        contextoEditorNota().Q_Nota_Entrada = &nota;
        framework::criaDialogosPesquisa();
    }
    void TearDown() override
    {
        contextoEditorNota() = {};
        // The search dialogs are created at the end of SetUp, which a skipped test never reaches,
        // so they are released only when the test was not skipped. The context above is reset in
        // either case.
        if (!IsSkipped())
            framework::liberaDialogosPesquisa();
        CoreDbTest::TearDown();
    }
    // The dialog on a new line, past its show.
    void abreLinhaNova(TF_Nota_Entrada_Detalhe_Custo_Novo& d)
    {
        d.MainTable = &linha;
        d.fonte().setDataSet(&linha);
        // The exits check nothing while this flag is false. Setting it by hand stands for a show
        // that has already run, so a test can call the handlers without opening the dialog.
        d.vchecaFormShow = true;
        linha.append();
    }
    // Changes the invoice's situation through edit and post, leaving nota in browse state with the
    // new value on its one row. Tests must call it before the dialog method that is to see the
    // change.
    void situacao(const char* s)
    {
        nota.edit();
        nota.fieldByName(QStringLiteral("SITUACAO")).setValue(QString::fromLatin1(s));
        nota.post();
    }

    db::MemDataset nota;
    db::MemDataset linha;
    // Records the messages and answers the dialogs by script, so no test waits for a user.
    // Messages pile up until clear() is called, which is why the loops clear it before checking
    // for an exact list or for silence.
    ui::ScopedScriptedDialogs dialogos;
};

TEST_P(CustoEquipamentoDb, TheAccountFillsClearsOrFreesTheLinesCostObjectAsTheLineMayBeWritten)
{
    // Insere is a new line, AlteraOutra an existing line whose account was changed, and
    // AlteraMesma an existing line that keeps its account.
    enum class Estado { Insere, AlteraOutra, AlteraMesma };
    struct Caso {
        Estado estado;
        int empenho;
        const char* situacao = "A";
        double conta;         // CONTA afterwards
        QVariant objeto;      // CODIGO_OBJETO_CUSTO afterwards (9 kept)
        bool travado;         // the cost object's edit read-only and its button off
    };
    const QVariant nulo;
    // For a new or changed line, 100 fills in its one object 7, 200 leaves 9 for the user to
    // choose, and 300 and 400 clear it. A line that keeps its account keeps both 55 and 9, yet the
    // edit is still locked for 100 and 300. Under situations F, C and R nothing is written and
    // nothing is locked, even for accounts that would do both under A.
    const std::vector<Caso> casos = {
        {Estado::Insere, 100, "A", 100, 7, true},       {Estado::AlteraOutra, 100, "A", 100, 7, true},
        {Estado::AlteraMesma, 100, "A", 55, 9, true},   {Estado::Insere, 200, "A", 200, 9, false},
        {Estado::AlteraMesma, 200, "A", 55, 9, false},  {Estado::Insere, 300, "A", 300, nulo, true},
        {Estado::AlteraOutra, 300, "A", 300, nulo, true}, {Estado::AlteraMesma, 300, "A", 55, 9, true},
        {Estado::Insere, 400, "A", 400, nulo, true},    {Estado::Insere, 100, "F", 55, 9, false},
        {Estado::Insere, 300, "C", 55, 9, false},       {Estado::Insere, 300, "R", 55, 9, false},
    };
    auto d = std::make_unique<TF_Nota_Entrada_Detalhe_Custo_Novo>();
    d->MainTable = &linha;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(int(c.estado)) + " " + std::to_string(c.empenho) + " " + c.situacao);
        situacao(c.situacao);
        // The previous case leaves linha in insert or edit state. The pending row is dropped
        // first, then the posted ones are deleted, so each case starts from a single fresh row.
        linha.cancel();
        while (!linha.isEmpty())
            linha.deleteRecord();
        linha.append();
        // 55 and 9 are marker values that no rule in this test produces. Finding them afterwards
        // proves the call left the field alone, rather than writing the same value again.
        linha.fieldByName(QStringLiteral("CONTA")).setValue(55);
        linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(9);
        if (c.estado != Estado::Insere) {
            linha.post();
            linha.edit();
        }
        linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(c.empenho);
        // The value 1 matches no account, so it reads as a changed account. A new line gets equal
        // old and new accounts and is still expected to be filled: for 100, CONTA goes from 55 to
        // 100. The insert state alone is therefore enough to apply the rule.
        d->old_conta = c.estado == Estado::AlteraOutra ? 1 : c.empenho;
        d->new_conta = c.empenho;
        // One dialog serves all the cases, so a lock from the case before would carry over.
        // Starting from an unlocked edit and button means that a lock seen below was set by this
        // call.
        d->DBEdit1->setReadOnly(false);
        d->b_ObjetoCusto->setEnabled(true);

        d->verifica_conta_contabil(c.empenho);
        // The query must be open after every call, including those for closed situations where the
        // line is not touched, since other code reads its fields later.
        EXPECT_EQ(d->Q_ContaContabil().active(), true);
        EXPECT_DOUBLE_EQ(linha.fieldByName(QStringLiteral("CONTA")).asFloat(), c.conta);
        // Null is compared separately, so that a cleared cost object is not confused with a
        // numeric zero.
        EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value().isNull(), c.objeto.isNull());
        if (!c.objeto.isNull()) {
            EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), c.objeto.toInt());
        }
        EXPECT_EQ(d->DBEdit1->isReadOnly(), c.travado);
        EXPECT_EQ(d->b_ObjetoCusto->isEnabled(), !c.travado);
    }
    // What the editor's row check reads of it.
    situacao("A");
    // The last case left the invoice as R, so the situation goes back to A before this call.
    d->verifica_conta_contabil(100);
    db::Query& cc = d->Q_ContaContabil();
    EXPECT_EQ(cc.fieldByName(QStringLiteral("possui_objeto_custo")).asInteger(), 1);
    EXPECT_EQ(cc.fieldByName(QStringLiteral("possui_centro_custo")).asInteger(), 1);
    EXPECT_EQ(cc.fieldByName(QStringLiteral("codigo_conta_contabil")).asInteger(), 1000);
    // DESCRICAO here is the cost object's description, Abate for object 7, and not the account's
    // own, which is Manutenção.
    EXPECT_EQ(cc.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Abate"));
}

TEST_P(CustoEquipamentoDb, TheShowFollowsTheChartAndTheInvoicesSituation)
{
    linha.append();
    linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(300);
    linha.fieldByName(QStringLiteral("VALOR")).setValue(10);
    linha.post();
    struct Caso {
        const char* situacao;
        int unificado;
        bool entradas, gravar;
    };
    // A opens both the entries and the saving, F closes both, while C and R close the entries but
    // still allow saving. The chart flag alternates between the cases to check the label and the
    // accounting account's visibility along with it.
    for (const Caso& c : {Caso{"A", 1, true, true}, Caso{"F", 0, false, false}, Caso{"C", 1, false, true}, Caso{"R", 0, false, true}}) {
        SCOPED_TRACE(c.situacao);
        situacao(c.situacao);
        // The configuration is a single row read by the dialog, so it is replaced before the
        // dialog of each case is built and shown.
        exec("DELETE FROM KAVRO.CONFIG_KAVRO");
        exec(QStringLiteral("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, PLANO_CONTAS_UNIFICADO) VALUES (1, %1)").arg(c.unificado));
        TF_Nota_Entrada_Detalhe_Custo_Novo d;
        // Both values are set to the opposite of what an open invoice should show. Under A the
        // edit must come back enabled, and in every case the show must set the flag to true.
        d.vchecaFormShow = false;
        d.DBEdit2->setEnabled(false);   // as left by a closed invoice
        bool mostrou = false;
        // The answer is registered before AlteraRegistro, because that call opens the dialog and
        // runs this function while it is up. Returning 0 closes it as rejected.
        dialogos.answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Custo_Novo"), [&](QDialog&) {
            mostrou = true;
            EXPECT_EQ(d.plano_contas_unificado, c.unificado);
            EXPECT_EQ(d.Label2->text(), c.unificado ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho"));
            EXPECT_EQ(d.contaContabilVisivel(), c.unificado == 0);
            EXPECT_EQ(d.DBEdit2->isEnabled(), c.entradas);
            EXPECT_EQ(d.B_Grava->isEnabled(), c.gravar);
            EXPECT_EQ(d.B_Novo->isEnabled(), c.gravar);
            // 300 is the account of the row posted at the start. The show has to remember it as
            // the old one, since the account rule later compares it with the new one.
            EXPECT_DOUBLE_EQ(d.old_conta, 300);
            EXPECT_TRUE(d.vchecaFormShow);
            return 0;
        });
        d.AlteraRegistro(linha);
        // The checks above sit inside the answer and would be passed over without a sound if the
        // dialog never opened. This one makes that a failure.
        EXPECT_TRUE(mostrou);
    }
}

TEST_P(CustoEquipamentoDb, ExitsRefuseWhatTheChartDoesNotOfferWithTheirMessages)
{
    TF_Nota_Entrada_Detalhe_Custo_Novo d;
    d.MainTable = &linha;
    d.vchecaFormShow = true;
    linha.append();
    struct Caso {
        int unificado;
        int empenho;
        QString mensagem;   // empty: accepted
    };
    const QString contaRecusada = QStringLiteral("Esta conta contábil pode não estar cadastrada, pode não estar ativa ou não estar marcada como "
                                                 "visível para o módulo financeiro! Verifique o cadastro de Conta Contábil!");
    const QString empenhoRecusado = QStringLiteral("Este empenho pode não estar cadastrado ou então não permitido para o usuário, pode não "
                                                   "estar ativo ou não ser um empenho financeiro! Verifique no cadastro de empenho!");
    // In the unified chart 100 and the child 501 pass, while 500 is a group, 600 is revenue and
    // 400 has no accounting account. In the classic chart the verdict turns on the user's ties:
    // 300 has one and passes, but 100, accepted a moment before, has none and is refused.
    for (const Caso& c : {Caso{1, 100, {}}, Caso{1, 501, {}}, Caso{1, 500, contaRecusada}, Caso{1, 600, contaRecusada},
                          Caso{1, 400, contaRecusada}, Caso{0, 300, {}}, Caso{0, 100, empenhoRecusado}}) {
        SCOPED_TRACE(std::to_string(c.unificado) + " " + std::to_string(c.empenho));
        dialogos.clear();
        d.plano_contas_unificado = c.unificado;
        d.DBEdit1->setEnabled(true);
        // The handler is called directly, with no typing or change of focus, so the code is put
        // both in the row and in the edit's text beforehand.
        linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(c.empenho);
        d.DBEdit2->setText(QString::number(c.empenho));
        if (c.mensagem.isEmpty()) {
            d.DBEdit2Exit(d.DBEdit2);
            EXPECT_TRUE(dialogos.shown().empty());
            EXPECT_FALSE(linha.fieldByName(QStringLiteral("DESCRICAO_EMPENHO")).asString().isEmpty());
        } else {
            // A refusal is exactly one warning followed by Abort, so code that calls an exit must
            // expect the exception and not just a message.
            EXPECT_THROW(d.DBEdit2Exit(d.DBEdit2), Abort);
            EXPECT_EQ(dialogos.texts(), QStringList{c.mensagem});
            EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Warning);
        }
    }

    // The cost object: the user's, active, of the ledger account (classic) or of the account (unified).
    struct Objeto {
        int unificado;
        int empenho;
        int objeto;
        QString mensagem;
    };
    const QString naoPermitido = QStringLiteral("Objeto Custo não cadastrado ou não permitido para o usuário!");
    const QString inativo = QStringLiteral("Objeto de Custo não esta Ativo!!");
    // For ledger account 300, 11 is another user's and 8 is not tied to the account, and both get
    // the general refusal. 10 is tied and granted but inactive, so it gets its own message. In the
    // unified chart the same 10 gets the general refusal, as account 200 does not list it.
    for (const Objeto& o : {Objeto{0, 300, 7, {}}, Objeto{0, 300, 11, naoPermitido}, Objeto{0, 300, 10, inativo}, Objeto{0, 300, 8, naoPermitido},
                            Objeto{1, 200, 8, {}}, Objeto{1, 200, 10, naoPermitido}}) {
        SCOPED_TRACE(std::to_string(o.unificado) + " " + std::to_string(o.objeto));
        dialogos.clear();
        d.plano_contas_unificado = o.unificado;
        linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(o.empenho);
        linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(o.objeto);
        d.DBEdit1->setEnabled(true);
        d.DBEdit1->setText(QString::number(o.objeto));
        if (o.mensagem.isEmpty()) {
            d.DBEdit1Exit(d.DBEdit1);
            EXPECT_TRUE(dialogos.shown().empty());
        } else {
            EXPECT_THROW(d.DBEdit1Exit(d.DBEdit1), Abort);
            EXPECT_EQ(dialogos.texts(), QStringList{o.mensagem});
        }
    }

    // Silent until the show has run.
    dialogos.clear();
    // 600 was refused above in the unified chart. With the flag off the same exit neither warns
    // nor throws, so values loaded before the show raise no messages.
    d.vchecaFormShow = false;
    d.plano_contas_unificado = 1;
    linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(600);
    d.DBEdit2Exit(d.DBEdit2);
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_P(CustoEquipamentoDb, EquipmentIsOneOfTheInvoicesItemCostRowsAndItsNoteIsKeptWhole)
{
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (71, 500)");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (72, 501)");
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (81, 1001, 'Serra de carcaça')");
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO) VALUES (82, 1002, 'Câmara fria')");
    // The link from asset to invoice runs through the item: asset 81 is on cost row 91 of item 71,
    // which belongs to invoice 500. Asset 82 goes through item 72 to invoice 501, so it exists but
    // is not in this invoice.
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, ID_BEM) VALUES (91, 71, 81)");
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, ID_BEM) VALUES (92, 72, 82)");
    db::MemDataset historico;
    for (const char* c : {"CODIGO_BEM", "ID_BEM"})
        historico.addField(QString::fromLatin1(c), db::FieldType::Float);
    historico.addField(QStringLiteral("DESCRICAO"), db::FieldType::String, 200);
    historico.addField(QStringLiteral("OBSERVACOES"), db::FieldType::String, 4000);
    historico.open();
    historico.append();
    TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo d;
    d.MainTable = &historico;
    d.fonte().setDataSet(&historico);

    historico.fieldByName(QStringLiteral("CODIGO_BEM")).setValue(1002);   // another invoice's
    EXPECT_THROW(d.DBEdit4Exit(d.DBEdit4), Abort);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Bem Inválido! Não existe lançamento para o mesmo nesta nota !")});
    EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Information);

    dialogos.clear();
    // The user enters the asset's visible code, 1001, and the exit must fill in the key, 81, and
    // the description from the row it found.
    historico.fieldByName(QStringLiteral("CODIGO_BEM")).setValue(1001);
    d.DBEdit4Exit(d.DBEdit4);
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(historico.fieldByName(QStringLiteral("ID_BEM")).asInteger(), 81);
    EXPECT_EQ(historico.fieldByName(QStringLiteral("DESCRICAO")).asString(), QStringLiteral("Serra de carcaça"));

    d.DBMemo1->setPlainText(QString(600, QLatin1Char('n')));
    // The expected size is the dialog's own limit, not the 600 characters given nor the 4000 the
    // field was declared with.
    EXPECT_EQ(d.DBMemo1->toPlainText().size(), TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::kLimiteObservacoes);
}

// The values of one column of the search the dialog opens; picks the row holding `escolhe`, or
// cancels when it is Null.
struct PesquisaCustoVista {
    QStringList valores;
    QString coluna;
    QVariant escolhe;
};

// The answer keeps a reference to v, so v must outlive the search and is filled only once the
// dialog opens. The values are collected before the choice is looked at, so a cancelled search
// still reports its whole list. They come in the query's order, and tests sort them where the
// order is not part of the rule.
void respondePesquisaCusto(ui::ScopedScriptedDialogs& dialogos, PesquisaCustoVista& v)
{
    dialogos.answerDialog<framework::TF_PesquisaGlobal2>([&v](framework::TF_PesquisaGlobal2& f) {
        v.valores.clear();
        for (f.Query.first(); !f.Query.eof(); f.Query.next())
            v.valores << f.Query.fieldByName(v.coluna).asString();
        if (v.escolhe.isNull())
            return int(QDialog::Rejected);
        for (f.Query.first(); !f.Query.eof(); f.Query.next())
            if (f.Query.fieldByName(v.coluna).asString() == v.escolhe.toString())
                break;
        // The loop above leaves the query on the chosen row, and the form's own button then
        // confirms it as a user would. If no row matches, the query is at its end when the button
        // is clicked.
        f.B_OK->click();
        return int(QDialog::Accepted);
    });
}

TEST_P(CustoEquipamentoDb, SearchesOfferWhatTheExitsAcceptAndTheClassicChartFindsTheAccount)
{
    // Each string splits into a key and an already quoted classification, so v[1] goes into the
    // SQL as it stands.
    for (const char* c : {"1000, '3.1.01'", "2000, '3.1.02'", "3000, '3.2.01'", "5000, '3.9'", "5010, '3.9.01'", "6000, '4.1.01'"}) {
        const QStringList v = QString::fromLatin1(c).split(QStringLiteral(", "));
        exec(QStringLiteral("UPDATE KAVRO_FIS.CONTA_CONTABIL SET CLASSIFICACAO = %1 WHERE ID_CONTA_CONTABIL = %2").arg(v[1], v[0]));
    }
    // 700 inactive, 800 another company's
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, CLASSIFICACAO) VALUES (7000, 1, 700, 'Antiga', 0, '3.0.01')");
    // The classifications of 700 and 800 come before all the others, so either would appear at the
    // head of the list if the active or company filter let it through.
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ATIVA, CLASSIFICACAO) VALUES (8000, 2, 800, 'Alheia', 1, '3.0.02')");

    TF_Nota_Entrada_Detalhe_Custo_Novo d;
    abreLinhaNova(d);
    PesquisaCustoVista v;

    // The ledger accounts: unified, the last-level accounts of a financial expense group; classic, the user's.
    d.plano_contas_unificado = 1;
    v = {{}, QStringLiteral("Conta Contábil"), 100};
    respondePesquisaCusto(dialogos, v);
    d.b_empenhoClick(d.b_empenho);
    v.valores.sort();
    EXPECT_EQ(v.valores, (QStringList{"100", "200", "300", "501"}));
    EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asInteger(), 100);
    EXPECT_TRUE(linha.fieldByName(QStringLiteral("DESCRICAO_EMPENHO")).asString().startsWith(QStringLiteral("Manuten")));
    // Choosing the account also applies the account rule to the new line: 100 has one cost object,
    // so 7 arrives without a second search.
    EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asInteger(), 7);
    // a cancelled search changes nothing
    v = {{}, QStringLiteral("Conta Contábil"), QVariant()};
    respondePesquisaCusto(dialogos, v);
    d.b_empenhoClick(d.b_empenho);
    EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).asInteger(), 100);

    d.plano_contas_unificado = 0;
    v = {{}, QStringLiteral("Código Empenho"), QVariant()};
    respondePesquisaCusto(dialogos, v);
    d.b_empenhoClick(d.b_empenho);
    // Only 300 has ties to the user's cost objects, so it is the whole classic list. The code
    // column has another title here, hence the different name given to the answer.
    EXPECT_EQ(v.valores, QStringList{"300"});

    // The cost objects: the user's active ones, of the ledger account (classic) or of an account with several (unified).
    struct Objetos {
        int unificado;
        int empenho;
        QStringList lista;
    };
    // Account 100 has just object 7 tied to it, yet its search offers all the user's active
    // objects, 7 and 8. The account's ties narrow the list only when there are several.
    for (const Objetos& o : {Objetos{0, 300, {"7"}}, Objetos{1, 200, {"7", "8"}}, Objetos{1, 100, {"7", "8"}}}) {
        SCOPED_TRACE(std::to_string(o.unificado) + " " + std::to_string(o.empenho));
        d.plano_contas_unificado = o.unificado;
        linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(o.empenho);
        v = {{}, QStringLiteral("Código"), QVariant()};
        respondePesquisaCusto(dialogos, v);
        d.b_ObjetoCustoClick(d.b_ObjetoCusto);
        v.valores.sort();
        EXPECT_EQ(v.valores, o.lista);
    }
    // Until now the user's active objects and those of account 200 were the same two, so the lists
    // could not tell which rule applied. With 11 granted as well, the user has three and the
    // account must still give two.
    exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (11, 1)");
    linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(200);
    v = {{}, QStringLiteral("Código"), QVariant()};
    respondePesquisaCusto(dialogos, v);
    d.b_ObjetoCustoClick(d.b_ObjetoCusto);
    v.valores.sort();
    EXPECT_EQ(v.valores, (QStringList{"7", "8"}));   // the account's two, not the user's third
    // 11 is tied to ledger account 300, so leaving the grant in place would make it valid in the
    // classic steps that follow.
    exec("DELETE FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO WHERE CODIGO_OBJETO_CUSTO = 11 AND CODIGO_FUNCIONARIO = 1");

    // The accounting accounts: active, last level, of the company, by classification; the exit the same.
    d.plano_contas_unificado = 0;
    linha.fieldByName(QStringLiteral("CONTA")).clear();
    v = {{}, QStringLiteral("Conta"), 300};
    respondePesquisaCusto(dialogos, v);
    d.b_ContaContabilClick(d.b_ContaContabil);
    // Not sorted, because the order by classification is part of what is checked. 600 appears too:
    // this search does not leave out revenue accounts, unlike the ledger account search in the
    // unified chart.
    EXPECT_EQ(v.valores, (QStringList{"100", "200", "300", "501", "600"}));
    EXPECT_EQ(linha.fieldByName(QStringLiteral("CONTA")).asInteger(), 300);
    EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).asInteger(), 3000);
    EXPECT_EQ(linha.fieldByName(QStringLiteral("DESCRICAO_CONTA_CONTABIL")).asString(), QStringLiteral("Fretes"));
    // In turn these are an inactive account, another company's, a group and one that does not
    // exist. All get the same message, and the key stays at 3000 from the earlier choice even
    // though CONTA already holds the refused number.
    for (int conta : {700, 800, 500, 999}) {
        SCOPED_TRACE(conta);
        dialogos.clear();
        linha.fieldByName(QStringLiteral("CONTA")).setValue(conta);
        EXPECT_THROW(d.DBEdit3Exit(d.DBEdit3), Abort);
        EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Conta contábil não cadastrada ou inativa!")});
        EXPECT_EQ(dialogos.shown().at(0).kind, ui::MessageKind::Warning);
        EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).asInteger(), 3000);
    }

    // The classic chart's account of the ledger account: tied directly, else of the company and cost
    // object, else the account of the same number; set by both exits.
    struct Ligacao {
        const char* empenho;   // EMPENHO.CODIGO_CONTA_CONTABIL
        const char* objeto;    // EMPENHO_CONTA.CODIGO_CONTA_CONTABIL for (300, 1, 7)
        int conta, chave;
    };
    dialogos.clear();
    // With no direct tie the cost object's account 6000 gives 600; with neither tie, number 300
    // finds its namesake 3000; with both, the direct 2000 wins and gives 200. The texts go into
    // the SQL unquoted, so "NULL" becomes a real null.
    for (const Ligacao& l : {Ligacao{"NULL", "6000", 600, 6000}, Ligacao{"NULL", "NULL", 300, 3000}, Ligacao{"2000", "6000", 200, 2000}}) {
        SCOPED_TRACE(std::string(l.empenho) + " " + l.objeto);
        exec(QStringLiteral("UPDATE KAVRO_GER.EMPENHO SET CODIGO_CONTA_CONTABIL = %1 WHERE CODIGO_EMPENHO = 300").arg(QLatin1String(l.empenho)));
        exec(QStringLiteral("UPDATE KAVRO_GER.EMPENHO_CONTA SET CODIGO_CONTA_CONTABIL = %1 WHERE CODIGO_EMPENHO = 300 AND CODIGO_OBJETO_CUSTO = 7")
                 .arg(QLatin1String(l.objeto)));
        // The first pass leaves through the ledger account and the second through the cost object.
        // Number and key are cleared each time, or the second pass could succeed on what the first
        // one wrote.
        for (int saida = 0; saida < 2; ++saida) {
            linha.fieldByName(QStringLiteral("CONTA")).clear();
            linha.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).clear();
            linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(300);
            linha.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(7);
            d.DBEdit1->setEnabled(true);
            d.DBEdit2->setText(QStringLiteral("300"));
            d.DBEdit1->setText(QStringLiteral("7"));
            if (saida == 0)
                d.DBEdit2Exit(d.DBEdit2);
            else
                d.DBEdit1Exit(d.DBEdit1);
            EXPECT_EQ(linha.fieldByName(QStringLiteral("CONTA")).asInteger(), l.conta) << saida;
            EXPECT_EQ(linha.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).asInteger(), l.chave) << saida;
        }
    }
    EXPECT_TRUE(dialogos.shown().empty());
    // The last case left account 300 tied to 2000, so the tie is removed before the next steps.
    exec("UPDATE KAVRO_GER.EMPENHO SET CODIGO_CONTA_CONTABIL = NULL");

    // A related invoice narrows the unified chart to the accounts of its distribution, search and exit alike.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA) VALUES (1, 500, 600)");
    // 600 is the related invoice's number here, not the revenue account. Its cost rows name only
    // account 200, so that is all the searches may offer, and 100, accepted earlier, is now
    // refused.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, VALOR) VALUES (1, 600, 200, 10)");
    d.plano_contas_unificado = 1;
    v = {{}, QStringLiteral("Conta Contábil"), QVariant()};
    respondePesquisaCusto(dialogos, v);
    d.b_empenhoClick(d.b_empenho);
    EXPECT_EQ(v.valores, QStringList{"200"});
    dialogos.clear();
    linha.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(100);
    d.DBEdit1->setEnabled(true);
    d.DBEdit2->setText(QStringLiteral("100"));
    EXPECT_THROW(d.DBEdit2Exit(d.DBEdit2), Abort);
    EXPECT_EQ(dialogos.texts().size(), 1);
    d.plano_contas_unificado = 0;
    v = {{}, QStringLiteral("Conta"), QVariant()};
    respondePesquisaCusto(dialogos, v);
    d.b_ContaContabilClick(d.b_ContaContabil);
    EXPECT_EQ(v.valores, QStringList{"200"});
}

TEST_P(CustoEquipamentoDb, AnInvoiceOthersNameTakesItsItemsStockExpenseAccounts)
{
    // another invoice names this one; its diesel's group expense account is 300 for the company and
    // 100 for the company it is a branch of
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA) VALUES (1, 900, 500)");
    exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_GRUPO, CODIGO_FAMILIA) VALUES (77, 'DIESEL', 3, 4)");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL) VALUES (71, 500, 77)");
    exec("INSERT INTO KAVRO_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (9, 1)");
    // The columns run family then group, while the MATERIAL insert gives group then family; both
    // describe group 3 of family 4. Swapping them in one place would break the match and empty the
    // expected lists.
    exec("INSERT INTO KAVRO_MAT.GRUPO_CONTA_CONTABIL (CODIGO_EMPRESA, CODIGO_FAMILIA, CODIGO_GRUPO, CONTA_DESPESA_ESTOQUE) VALUES (1, 4, 3, 300)");
    exec("INSERT INTO KAVRO_MAT.GRUPO_CONTA_CONTABIL (CODIGO_EMPRESA, CODIGO_FAMILIA, CODIGO_GRUPO, CONTA_DESPESA_ESTOQUE) VALUES (9, 4, 3, 100)");
    EXPECT_DOUBLE_EQ(notaReferenciadaCusto(500), 2);

    TF_Nota_Entrada_Detalhe_Custo_Novo d;
    abreLinhaNova(d);
    PesquisaCustoVista v;
    // the ledger accounts by the company's group account only; the accounting accounts by its parent's too
    d.plano_contas_unificado = 1;
    v = {{}, QStringLiteral("Conta Contábil"), QVariant()};
    respondePesquisaCusto(dialogos, v);
    d.b_empenhoClick(d.b_empenho);
    EXPECT_EQ(v.valores, QStringList{"300"});
    v = {{}, QStringLiteral("Conta"), QVariant()};
    respondePesquisaCusto(dialogos, v);
    d.b_ContaContabilClick(d.b_ContaContabil);
    v.valores.sort();
    EXPECT_EQ(v.valores, (QStringList{"100", "300"}));
    // the editor's reference state, when it gives one, is the one used
    contextoEditorNota().notaReferenciada = [] { return 0.0; };
    v = {{}, QStringLiteral("Conta Contábil"), QVariant()};
    respondePesquisaCusto(dialogos, v);
    d.b_empenhoClick(d.b_empenho);
    v.valores.sort();
    EXPECT_EQ(v.valores, (QStringList{"100", "200", "300", "501"}));
}

// TEST_P only defines the test bodies; they run once the suite is instantiated with its
// parameters, which this line does for the fixture.
KAVRO_DB_TEST_SUITE(CustoEquipamentoDb);

} // namespace
} // namespace kavro::test
