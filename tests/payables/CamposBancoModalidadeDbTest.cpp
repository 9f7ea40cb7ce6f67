// The modality form's bank fields and coded look-ups through the real edits' exits, buttons and F3:
// the paying bank, the supplier's bank by default, the credit and collection pages' exits, the
// bar-code type, the payment parameter, the Unibanco pickers, the CitiBank branch, the register.
#include "ModalidadeFormTeste.h"

#include "banking/register/ICadastroBancos.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/SearchDialogs.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Sistema.h"
#include "payables/CamposBancoModalidade.h"
#include "payables/LeitorCodBarModalidade.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QComboBox>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Drives the edits' OnExit handlers, the search buttons and F3 on a real form over a test
// database, and reads the result back from the row in edit, the labels and the recorded message
// boxes. A test puts a title row in edit, writes the columns directly, then leaves an edit by
// name. Searches run modally, so their answers must be queued before the click that opens them.
// The rows added in SetUp differ in the electronic payment flag, layout and standard bar-code
// type, and the expected values below depend on those differences.
class CamposBancoModalidadeDb : public ModalidadeFormTeste {
protected:
    void SetUp() override
    {
        ModalidadeFormTeste::SetUp();
        // A skip in the base SetUp does not stop this method by itself; without the return the
        // inserts below would run with the test already skipped.
        if (IsSkipped())
            return;
        // Created before a test can click a search button and released in TearDown, so the dialogs
        // last for one test.
        framework::criaDialogosPesquisa();
        // Bank 399 has a layout but no electronic payment flag, so it proves that the flag alone
        // can refuse a bank.
        exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR) VALUES (399, 'HSBC', 'PAGFOR')");
        // Bank 1 is the reverse of 399: the flag is set, but the layout is two blanks. It appears
        // in the search and is still refused on the exit.
        exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME, LEIAUTE_PAGFOR, REMESSA_PAGAMENTO_ELETRONICO) VALUES (1, 'Brasil', '  ', 'r')");
        exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (104, 'Caixa')");
        // Bank 341 has a standard type, 12, and a second one, 13, to tell a kept type from a
        // replaced one. Bank 104 starts without a standard, and its type 22 lacks the word "caixa"
        // so that the word search can leave it out.
        for (const char* t : {"(12, 341, 'ITAU PADRAO', 1)", "(13, 341, 'ITAU OUTRO', 0)", "(20, 104, 'CAIXA BOLETO', 0)",
                              "(21, 104, 'CAIXA CONVENIO', 0)", "(22, 104, 'OUTRO LEIAUTE', 0)"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES %1")
                     .arg(QLatin1String(t)));
        exec("INSERT INTO KAVRO_RH.PARAMETRO_PAGAMENTO_INSS (ID_PARAMETRO_PAGAMENTO_INSS, CODIGO, DESCRICAO) VALUES (7, '2100', 'Empresas em Geral CNPJ')");
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too, so this also runs when the dialogs
        // were not created.
        framework::liberaDialogosPesquisa();
        ModalidadeFormTeste::TearDown();
    }

    // Looks up by Qt object name and gives null when there is no such edit, so a renamed widget
    // shows up as a null here.
    framework::TDBEdit* edit(const char* nome) { return f->findChild<framework::TDBEdit*>(QLatin1String(nome)); }
    QToolButton* botao(const char* nome) { return f->findChild<QToolButton*>(QLatin1String(nome)); }
    // A missing label gives a marker text instead of an empty one, otherwise the checks for an
    // empty label would pass on a label that does not exist.
    QString rotulo(const char* nome)
    {
        auto* l = f->findChild<QLabel*>(QLatin1String(nome));
        return l ? l->text() : QStringLiteral("<sem rótulo>");
    }
    // Leaves the edit; false when its exit refused (a silent abort).
    bool sai(const char* nome)
    {
        framework::TDBEdit* e = edit(nome);
        EXPECT_NE(e, nullptr) << nome;
        // An edit without an exit handler counts as accepted. A missing edit also returns true,
        // but the expectation above has already failed the test.
        if (!e || !e->OnExit)
            return true;
        try {
            // The handler is called directly, so no focus has to move and the form need not be the
            // active window. Exceptions other than Abort pass on to the test.
            e->OnExit(e);
        } catch (const Abort&) {
            return false;
        }
        return true;
    }
    void poe(const char* coluna, const QVariant& v)
    {
        // Null goes through clear, so that the column becomes truly Null and not an empty string
        // or 0; several exits treat these differently.
        if (v.isNull())
            campo(coluna).clear();
        else
            campo(coluna).setValue(v);
    }
    // A stored row of title 1 in edit.
    void emEdicao(const QString& colunas = QStringLiteral("CODIGO_BANCO_MODALIDADE"), const QString& valores = QStringLiteral("341"))
    {
        // The row is stored before the data set is opened, so that opening finds it and it can
        // then be put in edit by its number.
        linha(10, colunas, valores);
        abre();
        edita(10);
    }
    // Answers the next search of the first dialog: the column's values offered go to `oferecidos`, the
    // row whose column holds `escolha` is chosen, none (cancel) for Null; the statement sent is kept.
    void responde(const char* coluna, const QVariant& escolha, QStringList* oferecidos = nullptr, QString* sql = nullptr,
                  QVariant* banco = nullptr)
    {
        // The lambda runs later, inside the click that opens the dialog, so it captures by value.
        // The pointers handed in must still be valid then, which holds for locals of the calling
        // test.
        dialogos.answerDialog<framework::TF_PesquisaGlobal>([=](framework::TF_PesquisaGlobal& p) {
            if (sql)
                *sql = p.Query.sql().join(QLatin1Char(' '));
            if (banco)
                *banco = p.Query.paramByName(QStringLiteral("codigo_banco")).value();
            const QString nome = QString::fromUtf8(coluna);
            // Reading the rows leaves the cursor at the end; the locate below moves it to the
            // chosen row before the dialog is accepted.
            if (oferecidos)
                for (p.Query.first(); !p.Query.eof(); p.Query.next())
                    *oferecidos << p.Query.fieldByName(nome).asString();
            // A value that is not among the rows ends as a cancel, so a wrong choice in a test
            // shows up as a field left unchanged.
            if (escolha.isNull() || !p.Query.locate(nome, escolha))
                return int(QDialog::Rejected);
            return int(QDialog::Accepted);
        });
    }
    void f3(QWidget* w, Qt::KeyboardModifiers shift = Qt::ShiftModifier)
    {
        QKeyEvent k(QEvent::KeyPress, Qt::Key_F3, shift);
        // sendEvent delivers the key before it returns, so clicks and dialogs can be checked right
        // after the call.
        QApplication::sendEvent(w, &k);
    }
};

TEST_P(CamposBancoModalidadeDb, ThePayingBankAsATable)
{
    emEdicao();
    // The columns after the bank give the state once the edit is left. The layout "anterior" and
    // the name "Itaú" are the starting values, so finding them again means that no look-up ran.
    const struct {
        const char* nome;
        QVariant banco;
        bool aceito;
        const char* nomeBanco;   // nullptr: BANCO_MODALIDADE Null
        const char* leiaute;
        const char* aba;         // the tab shown, "" none
    } casos[] = {
        {"electronic payment and a layout", 341, true, "Itaú", "CNAB 240", "TabItau"},
        {"no electronic payment", 399, false, nullptr, "", ""},
        {"a blank layout (the name is written before the layout is read)", 1, false, "Brasil", "  ", ""},
        {"unknown", 999, false, nullptr, "", ""},
        {"0: no look-up", 0, true, "Itaú", "anterior", ""},
        {"empty: no look-up", QVariant(), true, "Itaú", "anterior", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos.clear();
        // Name and layout are reset for each case, so that a value left by the case before cannot
        // pass for a result of this one. For 399 the name must turn Null and the layout empty; for
        // 0 both must stay.
        poe("BANCO_MODALIDADE", QStringLiteral("Itaú"));
        f->leiaute_pagfor = QStringLiteral("anterior");
        poe("CODIGO_BANCO_MODALIDADE", c.banco);
        EXPECT_EQ(sai("DBEdit2"), c.aceito);
        if (c.aceito) {
            EXPECT_TRUE(dialogos.shown().empty());
        } else {
            // The three refusals share one text: flag missing, layout blank and bank unknown are
            // not told apart for the user.
            EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Banco não Localizado! Por favor, verifique!")});
        }
        if (c.nomeBanco)
            EXPECT_EQ(campo("BANCO_MODALIDADE").asString(), QString::fromUtf8(c.nomeBanco));
        else
            EXPECT_TRUE(campo("BANCO_MODALIDADE").isNull());
        EXPECT_EQ(f->leiaute_pagfor, QLatin1String(c.leiaute));
        // Goes through the whole table of bank tabs, so it also catches a tab of an earlier bank
        // left visible. After 341 shows TabItau, the refused 399 must hide it again.
        for (const BancoAba& b : bancosAbas())
            EXPECT_EQ(f->abasBanco.visivel(QLatin1String(b.aba)), QLatin1String(b.aba) == QLatin1String(c.aba)) << b.aba;
        // The typed code stays in the row even when the exit refuses it, so the user can correct
        // it.
        EXPECT_EQ(campo("CODIGO_BANCO_MODALIDADE").value(), c.banco);
    }
    // the search lists only the banks with electronic payment and runs the exit
    QStringList bancos;
    responde("Código", 341, &bancos);
    poe("CODIGO_BANCO_MODALIDADE", QVariant());
    // The code was emptied first, so both the 341 and the name checked below come from this click:
    // the code from the chosen row, the name from the exit run after it.
    botao("SpeedButton6")->click();
    bancos.sort();
    // The codes are sorted as text, which puts "41" after "341". Banks 104 and 399 are absent
    // because they lack the flag, while 1 is listed since its blank layout is not part of the
    // search's condition.
    EXPECT_EQ(bancos, (QStringList{"1", "237", "341", "41"}));
    EXPECT_EQ(campo("CODIGO_BANCO_MODALIDADE").asFloat(), 341);
    EXPECT_EQ(campo("BANCO_MODALIDADE").asString(), QStringLiteral("Itaú"));
    // a cancelled search changes nothing and runs no exit
    responde("Código", QVariant());
    // The name "x" could not survive the exit for bank 341, which would write "Itaú", so it
    // reveals an exit run after a cancel.
    poe("BANCO_MODALIDADE", QStringLiteral("x"));
    botao("SpeedButton6")->click();
    EXPECT_EQ(campo("CODIGO_BANCO_MODALIDADE").asFloat(), 341);
    EXPECT_EQ(campo("BANCO_MODALIDADE").asString(), QStringLiteral("x"));
}

TEST_P(CamposBancoModalidadeDb, TheSuppliersBankByDefault)
{
    // The supplier gets a bank of its own and an entity. The entity matters further down, when the
    // bank is removed and the default has to come from the entity's account.
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET CODIGO_BANCO = 341, ID_ENTIDADE = 5001 WHERE CODIGO_FORNECEDOR = 10");
    // Title 10 stores a supplier's bank, 41, and title 11 stores none; the two rows separate the
    // stored value from the default when editing.
    linha(10, "CODIGO_BANCO_MODALIDADE, CODIGO_BANCO_FORNECEDOR", "341, 41");
    linha(11, "CODIGO_BANCO_MODALIDADE", "341");
    abre();
    // Takes a new title through the paying bank's exit and returns the supplier's bank and its
    // name, with -1 for Null. The insert is cancelled, so one call leaves nothing for the next.
    const auto novo = [&](const QVariant& digitado) {
        m().insert();
        poe("CODIGO_BANCO_FORNECEDOR", digitado);
        poe("BANCO_CREDITO", QVariant());
        // The paying bank must be one that the exit accepts, as the expectation on the next line
        // requires; 341 has both the flag and a layout.
        poe("CODIGO_BANCO_MODALIDADE", 341);
        EXPECT_TRUE(sai("DBEdit2"));
        const QVariant v = campo("CODIGO_BANCO_FORNECEDOR").value();
        const QString nome = campo("BANCO_CREDITO").asString();
        m().cancel();
        return std::pair{v.isNull() ? -1 : v.toInt(), nome};
    };
    EXPECT_EQ(novo(QVariant()), (std::pair{341, QStringLiteral("Itaú")}));
    EXPECT_EQ(novo(41), (std::pair{41, QStringLiteral("Banrisul")}));   // a bank typed stays
    // no bank of the supplier's own: its entity's active account
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET CODIGO_BANCO = NULL WHERE CODIGO_FORNECEDOR = 10");
    exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ENTIDADE_FAVORECIDO, CODIGO_BANCO, ATIVA)"
         " VALUES (990001, 5001, 5001, 237, 1)");
    // With the supplier's own bank now Null, 237 can only come from the account of entity 5001.
    EXPECT_EQ(novo(QVariant()).first, 237);
    // in edit: the stored bank replaces one typed; with none stored, the supplier's default
    edita(10);
    // Bank 104 stands for a value typed over the stored one. Unlike in an insert, where a typed 41
    // stays, the exit in edit brings back the stored 41.
    poe("CODIGO_BANCO_FORNECEDOR", 104);
    EXPECT_TRUE(sai("DBEdit2"));
    EXPECT_EQ(campo("CODIGO_BANCO_FORNECEDOR").asFloat(), 41);
    EXPECT_EQ(campo("BANCO_CREDITO").asString(), QStringLiteral("Banrisul"));
    m().cancel();
    edita(11);
    poe("CODIGO_BANCO_FORNECEDOR", 104);
    EXPECT_TRUE(sai("DBEdit2"));
    // Title 11 has no stored bank, so the typed 104 gives way to the supplier's default, which is
    // 237 here because the supplier's own 341 was removed above.
    EXPECT_EQ(campo("CODIGO_BANCO_FORNECEDOR").asFloat(), 237);
}

TEST_P(CamposBancoModalidadeDb, TheCreditPagesExitsPerFamily)
{
    emEdicao();
    const QVariant nulo;
    // In the name column an empty string asks for an empty text, while Null asks for the field to
    // be really Null. Bank 999 shows how the pages differ: DBEdit19 empties the name silently,
    // dbeCodBancoFornBradesco adds a box and goes on, edtSafraBancoFornecedor shows a box and
    // refuses.
    const struct {
        const char* edit;
        QVariant banco;
        QVariant nome;            // BANCO_CREDITO after ("antes": unchanged); Null: cleared
        const char* caixa;        // "" none
        bool aceito;
        const char* camara;       // CODIGO_COMPENSACAO after, from "700"
    } casos[] = {
        {"DBEdit19", 341, "Itaú", "", true, "700"},
        {"DBEdit19", 999, "", "", true, "700"},
        {"DBEdit6", 0, "antes", "", true, "700"},
        {"DBEdit6", 237, "Bradesco", "", true, "700"},
        {"dbeCodBancoForn", 1, "Brasil", "", true, ""},
        {"dbeCodBancoForn", 341, "Itaú", "", true, "700"},
        {"dbeCodBancoFornReal", nulo, nulo, "", true, "700"},
        {"dbeCodBancoFornItau", 999, "", "", true, "700"},
        {"dbeCodBancoFornBradesco", 999, "", "Banco não encontrado. Verifique!", true, "700"},
        {"dbeCodBancoFornBradesco", 237, "Bradesco", "", true, "700"},
        {"edtSafraBancoFornecedor", 999, nulo, "Banco do Fornecedor não Localizado! Por favor, verifique!", false, "700"},
        {"edtBanrisulBancoFornecedor", nulo, "antes", "", true, "700"},
        {"DBEdit156", 41, "Banrisul", "", true, "700"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.banco.toString().toStdString());
        dialogos.clear();
        // Name and clearing code start from known marks. "antes" surviving means that the exit did
        // no look-up, and "700" is lost in a single case, bank 1 left through dbeCodBancoForn.
        poe("BANCO_CREDITO", QStringLiteral("antes"));
        poe("CODIGO_COMPENSACAO", QStringLiteral("700"));
        poe("CODIGO_BANCO_FORNECEDOR", c.banco);
        EXPECT_EQ(sai(c.edit), c.aceito);
        if (c.nome.isNull())
            EXPECT_TRUE(campo("BANCO_CREDITO").isNull()) << campo("BANCO_CREDITO").asString().toStdString();
        else
            EXPECT_EQ(campo("BANCO_CREDITO").asString(), c.nome.toString());
        // Joining the texts lets one comparison cover both outcomes: an empty string means no box,
        // and a second box would show up behind a bar.
        EXPECT_EQ(dialogos.texts().join(QLatin1Char('|')), QString::fromUtf8(c.caixa));
        if (!dialogos.shown().empty()) {
            EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Error);
        }
        // Checked in every case, because clearing this code is particular to one combination of
        // edit and bank: the same edit with bank 341 must leave "700" alone.
        EXPECT_EQ(campo("CODIGO_COMPENSACAO").asString(), QLatin1String(c.camara));
    }
    // the DDA page's panel for the bank
    for (const auto& [banco, mostra] : std::vector<std::pair<QVariant, bool>>{{237, false}, {nulo, false}, {104, true}}) {
        poe("CODIGO_BANCO_FORNECEDOR", banco);
        sai("DBEdit115");
        // Both the form's own record of visibility and the widget are checked, since the two could
        // drift apart. isHidden is used because isVisible would also be false when a parent is not
        // shown.
        EXPECT_EQ(f->abasBanco.visivel(QStringLiteral("Panel14")), mostra) << banco.toString().toStdString();
        EXPECT_EQ(!f->findChild<QWidget*>(QStringLiteral("Panel14"))->isHidden(), mostra);
    }
    // the DOC page's search runs the credit page's exit
    responde("Código", 237);
    // The name is emptied so that "Bradesco" below proves the exit ran after the search; the
    // search alone would only account for the code.
    poe("BANCO_CREDITO", QVariant());
    botao("SpeedButton3")->click();
    EXPECT_EQ(campo("CODIGO_BANCO_FORNECEDOR").asFloat(), 237);
    EXPECT_EQ(campo("BANCO_CREDITO").asString(), QStringLiteral("Bradesco"));
}

TEST_P(CamposBancoModalidadeDb, TheCollectionPagesBringTheStandardType)
{
    emEdicao();
    // NovoCodBanco holds the bank seen by the last collection exit. With 0 there, 341 counts as
    // changed and its standard type is brought in.
    f->NovoCodBanco = 0;
    poe("CODIGO_BANCO_FORNECEDOR", 341);
    poe("ID_TIPO_CODBAR", QVariant());
    EXPECT_TRUE(sai("dbtCodBancoFornItau"));
    // Type 12 is chosen over 13 because it is the one marked as standard for bank 341.
    EXPECT_EQ(campo("ID_TIPO_CODBAR").asFloat(), 12);
    EXPECT_EQ(rotulo("lblTipoCodBarItau"), QStringLiteral("ITAU PADRAO"));
    EXPECT_EQ(rotulo("lblBancoFornItau"), QStringLiteral("Itaú"));
    EXPECT_EQ(f->NovoCodBanco, 341);
    // left again unchanged: the type kept, only the check again
    poe("ID_TIPO_CODBAR", 13);
    EXPECT_TRUE(sai("dbtCodBancoFornItau"));
    // The bank equals NovoCodBanco, so type 13 is not overwritten by the standard 12; the check
    // still runs and refreshes the label.
    EXPECT_EQ(campo("ID_TIPO_CODBAR").asFloat(), 13);
    EXPECT_EQ(rotulo("lblTipoCodBarItau"), QStringLiteral("ITAU OUTRO"));
    // a bank without a standard type keeps the old id; the label looks among the new bank's types
    poe("CODIGO_BANCO_FORNECEDOR", 41);
    EXPECT_TRUE(sai("dbtCodBancoFornItau"));
    EXPECT_EQ(campo("ID_TIPO_CODBAR").asFloat(), 13);
    // Type 13 belongs to bank 341, so looking it up under bank 41 finds nothing and the label goes
    // empty although the id stays.
    EXPECT_EQ(rotulo("lblTipoCodBarItau"), QString());
    EXPECT_EQ(rotulo("lblBancoFornItau"), QStringLiteral("Banrisul"));
    EXPECT_EQ(f->NovoCodBanco, 41);
    // an empty bank: the warning, whether or not a type is set
    for (const QVariant& tipo : {QVariant(13), QVariant()}) {
        // The boxes are cleared in each round, so the count of one below belongs to this exit
        // alone.
        dialogos.clear();
        poe("CODIGO_BANCO_FORNECEDOR", QVariant());
        poe("ID_TIPO_CODBAR", tipo);
        EXPECT_FALSE(sai("dbtCodBancoFornItau"));
        // An assertion that ends the test, because the lines below index the first box and would
        // read past the end if there were none.
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Informe o banco do fornecedor/pagamento para continuar!"));
        EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral(".:: Advertência ::."));
        EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
    }
    // a bank changed on the credit page counts as changed at the next collection exit
    exec("UPDATE KAVRO_FIN.TIPO_CODBAR SET CODIGO_BARRA_PADRAO = 1 WHERE ID_TIPO_CODBAR = 21");
    poe("CODIGO_BANCO_FORNECEDOR", 341);
    poe("ID_TIPO_CODBAR", 12);
    // Brings NovoCodBanco back to 341, the starting point for the bank change made on the other
    // page.
    EXPECT_TRUE(sai("dbtCodBancoFornItau"));
    poe("CODIGO_BANCO_FORNECEDOR", 104);
    // This is the credit page's edit, dbe, not the collection page's dbt. Its exit leaves
    // NovoCodBanco at 341, and that difference is what makes the next collection exit see a
    // change.
    EXPECT_TRUE(sai("dbeCodBancoFornItau"));
    EXPECT_EQ(f->NovoCodBanco, 341);
    EXPECT_TRUE(sai("dbtCodBancoFornItau"));
    // Type 21 replaces 12 because it has just been made the standard of bank 104; with
    // NovoCodBanco already at 104 the old id would have stayed.
    EXPECT_EQ(campo("ID_TIPO_CODBAR").asFloat(), 21);
    EXPECT_EQ(rotulo("lblTipoCodBarItau"), QStringLiteral("CAIXA CONVENIO"));
    // the CNAB 240 page of 237 tells of a bank not found and goes on
    dialogos.clear();
    poe("CODIGO_BANCO_FORNECEDOR", 999);
    // The same missing bank does not refuse this page's exit: the box is shown, the label emptied
    // and the user may move on.
    EXPECT_TRUE(sai("dbtCodBancoFornBradesco"));
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Banco não encontrado. Verifique!")});
    EXPECT_EQ(rotulo("lblBancoFornBradesco"), QString());
}

TEST_P(CamposBancoModalidadeDb, TheTypeSearchAndCheck)
{
    emEdicao();
    poe("CODIGO_BANCO_FORNECEDOR", 104);
    QStringList tipos;
    QString sql;
    QVariant banco;
    // Answered by hand instead of through responde, because a word has to be typed and searched
    // before the rows are read.
    dialogos.answerDialog<framework::TF_PesquisaGlobal>([&](framework::TF_PesquisaGlobal& p) {
        sql = p.Query.sql().join(QLatin1Char(' '));
        banco = p.Query.paramByName(QStringLiteral("codigo_banco")).value();
        p.Word_Search->setText(QStringLiteral("caixa"));
        p.B_Pesquisa->click();
        for (p.Query.first(); !p.Query.eof(); p.Query.next())
            tipos << p.Query.fieldByName(QStringLiteral("Código")).asString();
        EXPECT_TRUE(p.Query.locate(QStringLiteral("Código"), 20));
        return int(QDialog::Accepted);
    });
    botao("psqTipoCodBarItau")->click();
    // The bank travels as a parameter and its number must not appear in the statement text; the
    // next line checks that the parameter really carries it.
    EXPECT_FALSE(sql.contains(QStringLiteral("104")));
    EXPECT_EQ(banco.toInt(), 104);
    tipos.sort();
    // Types 12 and 13 are out because of their bank, 22 because of the word. Typing "caixa" in
    // small letters finds "CAIXA", so the search ignores case.
    EXPECT_EQ(tipos, (QStringList{"20", "21"}));
    EXPECT_EQ(campo("ID_TIPO_CODBAR").asFloat(), 20);
    // The label is filled by the type's check, so this shows that the search runs it after writing
    // the id.
    EXPECT_EQ(rotulo("lblTipoCodBarItau"), QStringLiteral("CAIXA BOLETO"));
    // another bank's type typed by hand: no box, an empty label, the grid for that id
    dialogos.clear();
    // Type 12 exists, but under bank 341, while the row's bank is still 104.
    poe("ID_TIPO_CODBAR", 12);
    EXPECT_TRUE(sai("dbtTipoCodBarItau"));
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(rotulo("lblTipoCodBarItau"), QString());
    // an empty bank: refused before any statement, the search not opened
    poe("CODIGO_BANCO_FORNECEDOR", QVariant());
    // Counted before the two clicks, so that the dialogs run earlier in this test do not disturb
    // the comparison.
    const size_t abertos = dialogos.dialogsRun().size();
    botao("btnSofisaTipoCodigoBarra")->click();
    botao("psqTipoCodBarBB")->click();
    EXPECT_EQ(dialogos.dialogsRun().size(), abertos);
    EXPECT_EQ(campo("ID_TIPO_CODBAR").asFloat(), 12);
}

TEST_P(CamposBancoModalidadeDb, ThePaymentParameters)
{
    emEdicao(QStringLiteral("CODIGO_BANCO_MODALIDADE, ID_PARAMETRO_PAGAMENTO_INSS"), QStringLiteral("341, 7"));
    // The row stores only the id 7; the code 2100 is filled in from it when the title is opened
    // for editing.
    EXPECT_EQ(campo("CODIGO_PARAMETRO_PAG_INSS").asString(), QStringLiteral("2100"));
    // Leaves one edit with a given code and checks id, description, code and boxes. The id starts
    // at 99 and the description at "antes", so untouched, cleared and found can be told apart.
    const auto confere = [&](const char* edit, const QVariant& codigo, const QVariant& id, const QString& descricao, const QStringList& caixas) {
        SCOPED_TRACE(std::string(edit) + " " + codigo.toString().toStdString());
        dialogos.clear();
        poe("ID_PARAMETRO_PAGAMENTO_INSS", 99);
        poe("DESCRICAO_PARAMETRO_PAG_INSS", QStringLiteral("antes"));
        poe("CODIGO_PARAMETRO_PAG_INSS", codigo);
        EXPECT_TRUE(sai(edit));
        // A found id is converted to an integer before comparing, while Null stays an empty
        // variant, so that an id of 0 would not pass for Null.
        EXPECT_EQ(campo("ID_PARAMETRO_PAGAMENTO_INSS").value().isNull() ? QVariant() : QVariant(campo("ID_PARAMETRO_PAGAMENTO_INSS").asInteger()), id);
        EXPECT_EQ(campo("DESCRICAO_PARAMETRO_PAG_INSS").asString(), descricao);
        // The code stays as typed even when unknown; just the id and the description are cleared.
        EXPECT_EQ(campo("CODIGO_PARAMETRO_PAG_INSS").value(), codigo);
        EXPECT_EQ(dialogos.texts(), caixas);
    };
    const QStringList nada, naoLocalizado{QStringLiteral("Atenção! \rCódigo de Pagamento não localizado!")};
    // The three edits follow one rule: "0" and empty skip the look-up and leave the id at 99, an
    // unknown code clears id and description with a box, and 2100 gives id 7.
    for (const char* e : {"dbtCodigoPagamentoItau", "edtBanrisulTributoCodPagamento", "Edt_CodigoPagamentoSicoob"}) {
        confere(e, QStringLiteral("0"), 99, QStringLiteral("antes"), nada);
        confere(e, QVariant(), 99, QStringLiteral("antes"), nada);
        confere(e, QStringLiteral("9999"), QVariant(), QString(), naoLocalizado);
        confere(e, QStringLiteral("2100"), 7, QStringLiteral("Empresas em Geral CNPJ"), nada);
    }
    // the HSBC credit page: no box; an unknown code leaves no id behind
    confere("DBEdit11", QStringLiteral("9999"), QVariant(), QString(), nada);
    confere("DBEdit11", QStringLiteral("2100"), 7, QStringLiteral("Empresas em Geral CNPJ"), nada);
    // The label follows the row's description, so it is checked after the code that was found.
    EXPECT_EQ(rotulo("dbtDescricaoPagamentoHSBC"), QStringLiteral("Empresas em Geral CNPJ"));
    // a database error reaches the caller; the row keeps its values
    db().execNative(isPostgres() ? "ALTER TABLE kavro_rh.parametro_pagamento_inss RENAME COLUMN descricao TO descricao_x"
                                 : "ALTER TABLE kavro_rh__parametro_pagamento_inss RENAME COLUMN DESCRICAO TO DESCRICAO_X");
    // The renamed column makes the look-up fail in the database. The name is not put back in this
    // test, so checks that need the look-up to work belong above this point.
    for (const char* e : {"dbtCodigoPagamentoItau", "DBEdit11"}) {
        poe("ID_PARAMETRO_PAGAMENTO_INSS", 99);
        poe("DESCRICAO_PARAMETRO_PAG_INSS", QStringLiteral("antes"));
        poe("CODIGO_PARAMETRO_PAG_INSS", QStringLiteral("2100"));
        // Called directly, not through sai, which would turn an Abort into a return value.
        EXPECT_THROW(edit(e)->OnExit(edit(e)), std::exception) << e;
        // The old id and description must survive, which means the exit may not clear them before
        // the look-up has succeeded.
        EXPECT_EQ(campo("ID_PARAMETRO_PAGAMENTO_INSS").asInteger(), 99);
        EXPECT_EQ(campo("DESCRICAO_PARAMETRO_PAG_INSS").asString(), QStringLiteral("antes"));
    }
}

TEST_P(CamposBancoModalidadeDb, UnibancoAndCitiBankPickersAndTheRegister)
{
    emEdicao(QStringLiteral("CODIGO_BANCO_MODALIDADE"), QStringLiteral("409"));
    responde("Código", QStringLiteral("2208"));
    botao("psqCodPagGPSUnb")->click();
    EXPECT_EQ(campo("CODIGO_RECEITA_TRIBUTO").asString(), QStringLiteral("2208"));
    responde("Código", QStringLiteral("2208"));
    botao("psqTipoDocUnb")->click();
    // The row is found by its code 2208 but the field receives "6": this picker writes another
    // value than the one it was searched by.
    EXPECT_EQ(campo("TIPO_DOCUMENTO").asString(), QStringLiteral("6"));
    // the branch: picked without its check; the check on leaving the edit
    responde("Código", QStringLiteral("010"));
    botao("psqFilialCitiBank")->click();
    EXPECT_EQ(campo("CODIGO_FILIAL").asString(), QStringLiteral("010"));
    // The label stays empty after the pick, since the check belongs to the edit's exit and not to
    // the search.
    EXPECT_EQ(rotulo("lblFilialCitiBank"), QString());
    sai("dbeFilialCitiBank");
    EXPECT_EQ(rotulo("lblFilialCitiBank"), QStringLiteral("CURITUBA"));
    // Code "099" comes right after a filled label, so it proves that an unknown branch clears the
    // old name.
    for (const QVariant& codigo : {QVariant(QStringLiteral("099")), QVariant()}) {
        poe("CODIGO_FILIAL", codigo);
        sai("dbeFilialCitiBank");
        EXPECT_EQ(rotulo("lblFilialCitiBank"), QString());
    }
    // each register button opens the register once
    int aberturas = 0;
    // Replaces the opening of the register with a counter, so no real window appears during the
    // test.
    banking::cadastro::instalaCadastroBancos([&aberturas](QWidget*) { ++aberturas; });
    // The installed function holds a reference to the local counter. The guard removes it even
    // when the assertion in the loop ends the test early.
    const auto restaura = qScopeGuard([] { banking::cadastro::instalaCadastroBancos({}); });
    // Walks the form's own table of buttons, so a button added there is covered without a change
    // here.
    for (const BotaoCadastroBanco& b : botoesCadastroBanco()) {
        SCOPED_TRACE(b.botao);
        const int antes = aberturas;
        QToolButton* bt = botao(b.botao);
        ASSERT_NE(bt, nullptr);
        bt->click();
        EXPECT_EQ(aberturas, antes + 1);
    }
}

TEST_P(CamposBancoModalidadeDb, F3ByEachFieldsRule)
{
    emEdicao();
    int cliques = 0;
    QToolButton* contado = nullptr;
    QMetaObject::Connection conta;
    // Sends F3 to the edit with the given enabled and visible states and returns how many clicks
    // its button gave. A missing widget gives -1, which no case expects.
    const auto conta3 = [&](const char* e, const char* b, bool editHab, bool botaoHab, bool botaoVis, Qt::KeyboardModifiers shift) {
        QToolButton* bt = botao(b);
        QWidget* ed = edit(e);
        EXPECT_TRUE(bt && ed) << e;
        if (!bt || !ed)
            return -1;
        // Connects again only when the button changes; a second connection on the same button
        // would count one click twice.
        if (contado != bt) {
            QObject::disconnect(conta);
            conta = QObject::connect(bt, &QToolButton::clicked, [&cliques] { ++cliques; });
            contado = bt;
        }
        ed->setEnabled(editHab);
        bt->setEnabled(botaoHab);
        bt->setHidden(!botaoVis);
        const int antes = cliques;
        // An Abort raised while F3 is handled is swallowed, so that the states below are restored
        // and the next case starts from the same form.
        try {
            f3(ed, shift);
        } catch (const Abort&) {
        }
        ed->setEnabled(true);
        bt->setEnabled(true);
        bt->setHidden(false);
        return cliques - antes;
    };
    // The cases vary one state at a time to separate the rules. QAbstractButton::click does
    // nothing on a disabled button, so the rows that expect 1 with a disabled button need F3 to
    // raise clicked some other way.
    const struct {
        const char* edit;
        const char* botao;
        bool editHab, botaoHab, botaoVis;
        int cliques;
    } casos[] = {
        {"dbeCodBancoForn", "psqBancoBB1", true, false, true, 1},             // plain: always
        {"dbtCodBancoFornBB", "psqBancoBB", false, true, true, 0},           // edit enabled
        {"dbtCodBancoFornBB", "psqBancoBB", true, false, true, 1},
        {"dbeCodBancoFornReal", "psqBancoReal1", true, false, true, 0},      // button enabled
        {"dbeCodBancoFornReal", "psqBancoReal1", true, true, true, 1},
        {"edtSofisaTipoCodBarraTT", "btnSofisaTipoCodigoBarra", true, true, false, 0},   // button visible
        {"edtSofisaTipoCodBarraTT", "btnSofisaTipoCodigoBarra", true, false, true, 1},
        {"dbtCodigoPagamentoItau", "psqCodigoPagamentoItau", true, true, false, 0},      // enabled and visible
        {"dbtCodigoPagamentoItau", "psqCodigoPagamentoItau", true, false, true, 0},
        {"dbtCodigoPagamentoItau", "psqCodigoPagamentoItau", true, true, true, 1},
        {"DBEdTipoCodBarSicoob", "SpBTipoCodigoBarraSicoob", true, true, true, 0},       // no F3
        {"dbeFilialCitiBank", "psqFilialCitiBank", true, false, false, 1},
    };
    for (const auto& c : casos)
        EXPECT_EQ(conta3(c.edit, c.botao, c.editHab, c.botaoHab, c.botaoVis, Qt::ShiftModifier), c.cliques)
            << c.edit << " " << c.editHab << c.botaoHab << c.botaoVis;
    // Plain F3 and F3 with Ctrl and Alt count as well, so the handler must not look at the
    // modifiers.
    EXPECT_EQ(conta3("dbeCodBancoForn", "psqBancoBB1", true, true, true, Qt::NoModifier), 1);
    EXPECT_EQ(conta3("dbeCodBancoForn", "psqBancoBB1", true, true, true, Qt::ControlModifier | Qt::AltModifier), 1);
    // The counting lambda refers to a local of this test, while its connection would last as long
    // as the button.
    QObject::disconnect(conta);
    // a favoured party of the title's own disables psqBancoReal1: F3 in its edit does nothing
    m().cancel();
    // The favoured party, 11, now differs from the title's supplier, 10.
    lista->Q_TituloPagarLista.fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).setAsFloat(11);
    edita(10);
    // The show is what applies the buttons' enabled state, so it has to run after the row is in
    // edit with the new favoured party.
    f->FormShow(nullptr);
    EXPECT_FALSE(botao("psqBancoReal1")->isEnabled());
    EXPECT_FALSE(botao("SpeedButton29")->isEnabled());
    // Not every bank search is blocked by the favoured party; this one stays open to the user.
    EXPECT_TRUE(botao("btnSafraBancoFornecedor")->isEnabled());
    const size_t abertos = dialogos.dialogsRun().size();
    f3(edit("dbeCodBancoFornReal"));
    EXPECT_EQ(dialogos.dialogsRun().size(), abertos);
}

// The show's clearing of the slip entries and layout groups, the favoured party's name exits that set
// the person kind, and a collection page's grid value edit writing back into the row.
TEST_P(CamposBancoModalidadeDb, EntriesClearedNameExitsAndTheGridValueEdit)
{
    // One type with a single slip field gives a grid of exactly one row, whose target column is
    // CODIGO_BANCO.
    exec("INSERT INTO KAVRO_FIN.TIPO_CODBAR (ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO) VALUES (9001, 237, 'Cobrança', 1)");
    exec("INSERT INTO KAVRO_FIN.CONFIG_BOLETO (SEQUENCIAL_CONFIG_BOLETO, ID_TIPO_CODBAR, CODIGO_BANCO, TIPO, ORDEM, NOME_CAMPO, DESCRICAO,"
         " POSICAO, TAMANHO) VALUES (1, 9001, 237, 0, 1, 'CODIGO_BANCO', 'Banco', 1, 3)");
    emEdicao(QStringLiteral("CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, ID_TIPO_CODBAR"), QStringLiteral("237, '31', 9001"));
    auto* entrada = f->findChild<QLineEdit*>(QStringLiteral("edtCodBarBB"));
    // This local hides the fixture's member of the same name for the rest of the test.
    auto* lista = f->findChild<QLineEdit*>(QStringLiteral("edtBanrisulCodBarraTT"));
    ASSERT_TRUE(entrada && lista);
    entrada->setText(QStringLiteral("123"));
    lista->setText(QStringLiteral("456"));
    auto* grupo = f->findChild<QWidget*>(QStringLiteral("rgTipoLayoutBB"));
    ASSERT_NE(grupo, nullptr);
    // The second item is chosen first, since a group already at 0 could not show that the clearing
    // resets it.
    grupo->findChild<QButtonGroup*>(QStringLiteral("itens"))->button(1)->setChecked(true);
    EXPECT_EQ(f->itemGrupoPagina(QStringLiteral("rgTipoLayoutBB")), 1);
    f->limpaEntradasCodigoBarra();
    EXPECT_TRUE(entrada->text().isEmpty());
    EXPECT_EQ(lista->text(), QStringLiteral("456")) << "the list-driven banks' entries are not the show's";
    EXPECT_EQ(f->itemGrupoPagina(QStringLiteral("rgTipoLayoutBB")), 0);

    for (const char* nome : {"DBEdit32", "DBEdit4", "edtSofisaFavorecido", "edtBanrisulFavorecido", "edtSafraFavorecido"}) {
        SCOPED_TRACE(nome);
        // a name gives an empty kind "F"; a company's "J" stays
        poe("TIPO_PESSOA_FAVORECIDO", QVariant());
        // With neither kind nor name the exit must leave the kind Null; the name is what triggers
        // the "F".
        poe("RAZAO_SOCIAL_FAVORECIDO", QVariant());
        sai(nome);
        EXPECT_TRUE(campo("TIPO_PESSOA_FAVORECIDO").isNull());
        poe("RAZAO_SOCIAL_FAVORECIDO", QStringLiteral("Fulano"));
        sai(nome);
        EXPECT_EQ(campo("TIPO_PESSOA_FAVORECIDO").asString(), QStringLiteral("F"));
        poe("TIPO_PESSOA_FAVORECIDO", QStringLiteral("J"));
        sai(nome);
        EXPECT_EQ(campo("TIPO_PESSOA_FAVORECIDO").asString(), QStringLiteral("J"));
    }

    // the Pagfor page's grid: a value typed in its edit reaches the row's column on leaving it
    f->leiaute_pagfor = QStringLiteral("PAGFOR");
    f->montaGridCamposBoleto();
    // Matches the one CONFIG_BOLETO row stored above for type 9001, and stops the test if the grid
    // has no row to edit.
    ASSERT_EQ(f->Q_Grid.recordCount(), 1);
    auto* valor = edit("dbeCampoBoletoBrd");
    ASSERT_NE(valor, nullptr);
    EXPECT_NE(f->findChild<QWidget*>(QStringLiteral("grdCampoBoleto_TabSheet_terceiro")), nullptr);
    f->Q_Grid.edit();
    // Sets the value in the grid's own data set, as typing in the edit would; the title's row
    // changes only when the edit is left.
    f->Q_Grid.fieldByName(QStringLiteral("VALOR_CAMPO")).setAsString(QStringLiteral("104"));
    sai("dbeCampoBoletoBrd");
    // The exit takes the target column from the grid row, so the text "104" ends up as a number in
    // the title's CODIGO_BANCO.
    EXPECT_EQ(campo("CODIGO_BANCO").asFloat(), 104);
    for (const char* nome : {"dbeCampoBoletoBB", "DBEdit157", "DBEdit184", "edtSofisaCampoCodBarraTT", "dbeCampoBoletouCtb"})
        EXPECT_NE(edit(nome), nullptr) << nome;
}

KAVRO_DB_TEST_SUITE(CamposBancoModalidadeDb);

// The station's parameters: values outside each column's list keep the port's, stop bits and parity
// take their last choice.
TEST(LeitorCodBarModalidade, StationParametersIntoThePort)
{
    using namespace kavro::serial;
    // One configuration goes through the four calls below, so a value that is refused keeps what
    // the call before left there. The order of the calls is part of the test.
    ConfiguracaoPortaSerial c;
    aplicaParametrosLeitor(c, {QStringLiteral("/dev/ttyUSB0"), 115200, 9, 2, QStringLiteral("Impar"), QStringLiteral("Xon")});
    EXPECT_EQ(c.porta, QStringLiteral("/dev/ttyUSB0"));
    // The rate 115200 is outside the list, so the starting 9600 stays; likewise 9 data bits leave
    // 8 and "Xon" leaves hardware flow control.
    EXPECT_EQ(c.velocidade, 9600);
    EXPECT_EQ(c.bitsDados, 8);
    EXPECT_EQ(c.parada, BitsParada::Dois);
    // Parity does not keep the old value: a text that is not recognised falls to the last choice,
    // so the missing accent gives Espaco.
    EXPECT_EQ(c.paridade, Paridade::Espaco) << "Impar without its accent";
    EXPECT_EQ(c.fluxo, ControleFluxo::Hardware);
    aplicaParametrosLeitor(c, {QStringLiteral("COM3"), 19200, 7, 1.5, QString::fromUtf8("Ímpar"), QStringLiteral("Software")});
    EXPECT_EQ(c.velocidade, 19200);
    EXPECT_EQ(c.bitsDados, 7);
    EXPECT_EQ(c.parada, BitsParada::UmEMeio);
    EXPECT_EQ(c.paridade, Paridade::Impar);
    EXPECT_EQ(c.fluxo, ControleFluxo::Software);
    aplicaParametrosLeitor(c, {QStringLiteral("COM3"), 2400, 5, 0, QStringLiteral("Marca"), QStringLiteral("Nenhum")});
    // Stop bits of 0 match no choice and fall to the last one, Dois, replacing the 1.5 set by the
    // call before.
    EXPECT_EQ(c.parada, BitsParada::Dois);
    EXPECT_EQ(c.paridade, Paridade::Marca);
    EXPECT_EQ(c.fluxo, ControleFluxo::Nenhum);
    aplicaParametrosLeitor(c, {QStringLiteral("COM3"), 2400, 5, 1, QStringLiteral("Par"), QVariant()});
    EXPECT_EQ(c.parada, BitsParada::Um);
    EXPECT_EQ(c.paridade, Paridade::Par);
    EXPECT_EQ(c.fluxo, ControleFluxo::Nenhum) << "an empty flow keeps the port's";
}

TEST(LeitorCodBarModalidade, TheEntryOfAReading)
{
    // The bank chooses the entry. For 33, 237 and 756, release form 11 leads to a different entry
    // than the others shown, and for 237 with form 11 the layout decides between two pages. An
    // empty result means that the bank has no entry.
    const struct {
        QVariant banco;
        const char* modalidade;
        const char* leiaute;
        const char* entrada;
    } casos[] = {
        {1, "11", "", "edtCodBarBB"},
        {33, "11", "", "edtCodBarraSantanderCtaTriComCodigoBarra"},
        {33, "16", "", "edtCodBarSantander"},
        {237, "30", "CNAB 240", "edtCodBarBradesco"},
        {237, "11", "CNAB 240", "edtCodBarraBradescoCtaTriComCodigoBarra"},
        {237, "11", "PAGFOR", "ed_Codigo_Barra"},
        {756, "11", "", "EdtCodBarraSicoobCtaTriComCodigoBarra"},
        {756, "30", "", "EdtCodBarraSicoob"},
        {422, "11", "", "edtSafraCodBarraTT"},
        {QStringLiteral("745"), "081", "", "edtCodBarCtb"},
        {104, "30", "", ""},
        {QVariant(), "30", "", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(entradaLeitorCodBar(c.banco, QLatin1String(c.modalidade), QLatin1String(c.leiaute)), QLatin1String(c.entrada))
            << c.banco.toString().toStdString() << " " << c.modalidade;
}

// A port of the test's own: what the form set and did, and the bytes the test makes it receive.
class PortaFalsa : public serial::PortaSerial {
public:
    using serial::PortaSerial::PortaSerial;
    bool aberta_ = false;
    // When set, opening fails after it has been logged, like a device held by another program.
    bool recusa = false;
    // The log of openings and closings in order, with port and rate, so a test can check the
    // sequence and not just the final state.
    QStringList feitos;
    void abre() override
    {
        feitos << QStringLiteral("abre %1 %2").arg(configuracao.porta).arg(configuracao.velocidade);
        if (recusa)
            throw Error(QStringLiteral("porta ocupada"));
        // The state changes before the signal, so a listener that asks aberta() already gets the
        // new answer.
        aberta_ = true;
        emit conexaoMudou(true);
    }
    void fecha() override
    {
        // Closing a closed port logs nothing and emits nothing, so the log holds real changes
        // only.
        if (!aberta_)
            return;
        feitos << QStringLiteral("fecha");
        aberta_ = false;
        emit conexaoMudou(false);
    }
    bool aberta() const override { return aberta_; }
    // The bytes may be any piece of a line; joining the pieces and finding the line's end is left
    // to the receiver.
    void recebe(const QByteArray& b) { emit dadosRecebidos(b); }
};

// Runs the form with a false serial port, so that readings can be sent as bytes and the port's
// openings checked without a device. The factory hands the port to the form and keeps a plain
// pointer for the test.
class LeitorCodBarModalidadeDb : public ModalidadeFormTeste {
protected:
    void SetUp() override
    {
        // Installed before the base SetUp, because the port is already made by the time the test
        // body starts; a later factory would come too late.
        serial::instalaFabricaPortaSerial([this](QObject* dono) {
            auto p = std::make_unique<PortaFalsa>(dono);
            // Ownership goes to the caller of the factory. This pointer is for the test's use and
            // is valid only as long as that owner keeps the port.
            porta = p.get();
            return p;
        });
        ModalidadeFormTeste::SetUp();
    }
    void TearDown() override
    {
        // The factory captured this fixture, so it is removed before the fixture goes away.
        serial::instalaFabricaPortaSerial({});
        ModalidadeFormTeste::TearDown();
    }
    // The text must hold the six reader values in the order of the columns, quoted as SQL needs.
    // The row is tied to the current company and to the terminal's name in capitals.
    void parametros(const QString& valores)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_PCP.PARAMETRO_BALANCA (CODIGO_EMPRESA, ESTACAO, PORTA_LEITOR, BITS_SEGUNDOS_LEITOR,"
                            " BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR) VALUES (%1, '%2', %3)")
                 .arg(db::convert::toLargeInt(core::empresaAtual()))
                 .arg(core::nomeTerminal().toUpper(), valores));
    }
    QString rotulo(const char* pagina)
    {
        auto* l = f->findChild<QLabel*>(QStringLiteral("lblLeitor_") + QLatin1String(pagina));
        return l ? l->text() : QStringLiteral("<sem rótulo>");
    }
    // Filled by the factory, so it is null until a port has been made.
    PortaFalsa* porta = nullptr;
};

TEST_P(LeitorCodBarModalidadeDb, TheShowOpensThePortAndReadingsGoToTheBanksEntry)
{
    ASSERT_NE(porta, nullptr);
    linha(10, "CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO", "237, '30'");
    abre();
    edita(10);
    // no parameter row: no message, the port closed; "&Leitor" offers the design's COM2 at 9600
    f->FormShow(nullptr);
    // No opening was tried, and closing a port that is not open leaves no entry in the log.
    EXPECT_TRUE(porta->feitos.isEmpty());
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_EQ(rotulo("TabSheet_terceiro"), QStringLiteral("Leitor CodBar desativado"));
    // Just one page's label has changed so far; this one keeps its plain text until the port's
    // state really changes, as the check after the opening shows.
    EXPECT_EQ(rotulo("TabDupBancariaBradesco"), QStringLiteral("Leitor CodBar"));
    QString oferecida;
    // The answer first reads what the dialog offers, then picks 4800, a rate different from the
    // offered one, so the opening proves that the choice was used.
    dialogos.answerDialog(QStringLiteral("DialogoPortaSerial"), [&oferecida](QDialog& d) {
        oferecida = d.findChild<QLineEdit*>(QStringLiteral("edtPorta"))->text() + QLatin1Char(' ')
            + d.findChild<QComboBox*>(QStringLiteral("cmbVelocidade"))->currentText();
        d.findChild<QComboBox*>(QStringLiteral("cmbVelocidade"))->setCurrentText(QStringLiteral("4800"));
        return int(QDialog::Accepted);
    });
    f->B_Leitor->click();
    EXPECT_EQ(oferecida, QStringLiteral("COM2 9600"));
    EXPECT_EQ(porta->feitos, QStringList{QStringLiteral("abre COM2 4800")});
    EXPECT_EQ(rotulo("TabDupBancariaBradesco"), QStringLiteral("Leitor CodBar ativado"));
    EXPECT_EQ(rotulo("TabSheet_terceiro"), QStringLiteral("Leitor CodBar ativado"));

    // the station's row: closed and opened again with a rate outside the list kept
    parametros(QStringLiteral("'/dev/ttyUSB0', 115200, 8, 1, 'Nenhum', 'Nenhum'"));
    porta->feitos.clear();
    f->FormShow(nullptr);
    // The port is closed first so that the new settings take effect on opening. The row's 115200
    // is outside the list, so the 4800 chosen in the dialog remains.
    EXPECT_EQ(porta->feitos, (QStringList{"fecha", "abre /dev/ttyUSB0 4800"}));
    EXPECT_EQ(porta->configuracao.fluxo, serial::ControleFluxo::Nenhum);

    // bank 237 "CNAB 240", release form 30: the title page's entry; blanks dropped; a line split in two
    f->leiaute_pagfor = QStringLiteral("CNAB 240");
    // Two leading blanks and no line end: nothing may be delivered yet. The second piece adds
    // "00", a blank and the line end, which makes 44 + 2 = 46 digits in the entry.
    porta->recebe("  23793381286000782713695000063305975520000370");
    porta->recebe("00 \r\n");
    EXPECT_EQ(f->findChild<QLineEdit*>(QStringLiteral("edtCodBarBradesco"))->text(),
              QStringLiteral("2379338128600078271369500006330597552000037000"));
    // release form 11: the bill page's entry writes the row's bar code and checks it as a typed one
    campo("MODALIDADE_PAGAMENTO").setAsString(QStringLiteral("11"));
    porta->recebe("83690000001234501382025031512345678901234567\r\n");
    EXPECT_EQ(campo("CODIGO_BARRA_BOLETO").asString(), QStringLiteral("83690000001234501382025031512345678901234567"));
    // The line is the 44 digits in four blocks of 11, each followed by its check digit:
    // 83690000001 gets 6, 23450138202 gets 7, 50315123456 gets 7 and 78901234567 gets 2, 48 digits
    // in all.
    EXPECT_EQ(campo("LINHA_DIGITAVEL_BOLETO").asString(), QStringLiteral("836900000016234501382027503151234567789012345672"));
    // The amount comes from digits 5 to 15 of the bar code, 00000012345 in cents, which is 123.45.
    EXPECT_DOUBLE_EQ(campo("VALOR").asFloat(), 123.45);
    EXPECT_TRUE(dialogos.shown().empty());
    // a misread digit: the check's message, the row as it was
    porta->recebe("83690000001234501382025031512345678901234568\r\n");
    // The reading differs from the good one in its last digit alone, 8 for 7, which is enough for
    // the check digit to fail.
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Atenção! Dígito Verificador não confere!")});
    EXPECT_EQ(campo("CODIGO_BARRA_BOLETO").asString(), QStringLiteral("83690000001234501382025031512345678901234567"));
    EXPECT_EQ(campo("LINHA_DIGITAVEL_BOLETO").asString(), QStringLiteral("836900000016234501382027503151234567789012345672"));
    dialogos.clear();
    // a bank without an entry
    campo("CODIGO_BANCO_MODALIDADE").setAsFloat(104);
    // Bank 104 has no entry for readings, so the line has nowhere to go and the user is told so.
    porta->recebe("123\r\n");
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Atenção!\rInforme o Banco da Modalidade para Ler o Codbar!")});
    EXPECT_EQ(dialogos.shown().back().kind, ui::MessageKind::Error);

    // a port that will not open: the box, the port closed, the form usable
    dialogos.clear();
    porta->recusa = true;
    f->FormShow(nullptr);
    EXPECT_EQ(dialogos.texts(), QStringList{mensagemFalhaLeitorCodBar()});
    // The show closed the open port before trying again, and the failed attempt must not leave it
    // marked as open.
    EXPECT_FALSE(porta->aberta());
    EXPECT_EQ(rotulo("TabDupBancariaBB"), QStringLiteral("Leitor CodBar desativado"));
    // the settings button swallows the same failure
    dialogos.clear();
    f->B_Leitor->click();
    // The port still refuses to open, so the empty list shows that this path stays silent where
    // the show gives a box.
    EXPECT_TRUE(dialogos.shown().empty());
    m().cancel();
}

KAVRO_DB_TEST_SUITE(LeitorCodBarModalidadeDb);

} // namespace
} // namespace kavro::test
