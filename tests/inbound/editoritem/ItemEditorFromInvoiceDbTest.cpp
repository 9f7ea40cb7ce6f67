// The item editor opened from the invoice editor through its real factory, headless through the
// dialog service, on both databases: a clerk adds an item (material, warehouse, CFOP, quantity and
// price) and saves it; changes it; drops a new one with "No"; and three items shown in a row keep
// nothing of each other.
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"

#include "framework/widgets/FormFactory.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/editoritem/FabricaItemNota.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/StatementFaults.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;

namespace {

// The fixture joins the invoice editor's database world to the real item form, so a click in the
// invoice editor goes through the item dialog down to rows of ITEM_ENTRADA and TRIBUTACAO_ENTRADA.
// A test inserts an invoice, opens its editor with naTela, sets a script with answerDialog and
// then calls the button's handler; the script runs inside that call, while the item dialog is up.
// Scripts fill the item through escolhe and digita and press its own buttons, and linhas reads the
// stored result back. The script has to be in place before the handler is called.
class ItemEditorFromInvoice : public kavro::test::NotaEntradaDbTest {
protected:
    kavro::test::FakesFormularios fakes;
    // Held by pointer because the registration must begin after the base SetUp and end before the
    // base TearDown, which a plain member could not do.
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>> itemReal;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts below would run without a usable database.
        if (IsSkipped())
            return;
        // While this object lives, asking for the item editor's interface yields the real form
        // built by criaItemNota.
        itemReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>>(criaItemNota);
        // The codes here are the ones escolhe answers with and digita types: material 9290,
        // warehouse 9291, CFOP 2102 and the tax situations. The ESTOQUE row ties the material to
        // the warehouse, and the two credit rows tie CFOP 2102 to credit base 1 and credit type 1.
        // Rows that carry another row's code come after that row; keep that order when adding to
        // the list.
        const char* const linhas[] = {
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL) VALUES (9290, 'Parafuso', 'UN', 'M')",
            "INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9291, 'Central', 1)",
            "INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (9290, 9291, 1)",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES (2102, 'Compra fora', 'E', 'FE')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Revenda')",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Básica')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 2102)",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 2102)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO, "
            "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('090', 3, 0, 0, 0)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO)"
            " VALUES ('03', 'E', 2, 0)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
            "TRIBUTADO_ALIQUOTA_ZERO) VALUES ('70', 'E', 2, 0)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
            " TRIBUTADO_ALIQUOTA_ZERO) VALUES ('00', 'Entrada com crédito', 'E', 1, 0)",
            "UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1",
        };
        // The literals hold accented text such as 'Básica', so they are read as UTF-8; a Latin-1
        // conversion would store other characters.
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));
    }
    void TearDown() override
    {
        // The registration goes first, in the reverse order of SetUp, so the factory is back to
        // what it was when the base starts to clean up.
        itemReal.reset();
        NotaEntradaDbTest::TearDown();
    }
    // The scripted search: the material, warehouse and CFOP a clerk picks.
    static QVariant escolhe(const PedidoPesquisaItem& p)
    {
        // The answer is chosen by the table name found in the search's SQL, and the first match
        // wins. A changed table or view name in the form's search would fall through to the
        // material.
        if (p.sql.contains(QStringLiteral("V_ALMOXARIFADO")))
            return 9291;
        // Returned as text, since the situation code has a leading zero that a number would lose.
        if (p.sql.contains(QStringLiteral("SITUACAO_TRIBUTARIA_IPI")))
            return QStringLiteral("00");
        if (p.sql.contains(QStringLiteral("NATUREZA_OPERACAO")))
            return 2102;
        // The default: whatever search matched nothing above gets the material, so a new kind of
        // search needs its own branch before this one.
        return 9290;
    }
    static TF_Nota_Entrada_Detalhe_Item_Novo& item(QDialog& d) { return dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(d); }
    // Writes straight into the dataset and does not itself call the edits' enter and exit
    // handlers, so callers also give the amounts that belong together. QMap walks its keys in
    // sorted order, not in the order written in the braces: VALOR_MERCADORIA is set before
    // VALOR_TOTAL wherever each one stands in the list.
    static void digita(TF_Nota_Entrada_Detalhe_Item_Novo& f, const QMap<QString, QVariant>& valores)
    {
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            f.MainTable->fieldByName(it.key()).setValue(it.value());
    }
};

// The three dialogs share one open invoice editor and build on each other: the edit needs the row
// saved first, and the dropped item is proved by the count staying at that one row.
TEST_P(ItemEditorFromInvoice, AClerkAddsAnItemChangesItAndDropsANewOneWithNo)
{
    // Only the number is named and the other members keep their defaults. The returned key is what
    // the queries below filter on.
    const int nota = insereNota({.numero = 4801});
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // "Adiciona registro ": material, warehouse, CFOP by search, then quantity and price typed
        bool mostrou = false;
        // Set before the click, because the dialog opens and closes inside b_add_itemClick. The
        // flag mostrou is needed since expectations in a script that did not run would fail
        // nothing.
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            mostrou = true;
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            // The form works on the invoice editor's own dataset, not on a copy, which is why the
            // saved item shows up in e.Q_Item_Entrada without a reload by the test.
            EXPECT_EQ(f.MainTable, &e.Q_Item_Entrada);
            EXPECT_EQ(f.MainTable->state(), db::DatasetState::Insert);
            // Replaced before the first click, so the search buttons get their answers from
            // escolhe.
            f.pesquisaItem = escolhe;
            // Despite its name, this button searches the material: the 9290 it is answered with
            // ends in CODIGO_MATERIAL.
            f.b_fornecedor->click();
            f.b_almoxarifado->click();
            f.b_cfop->click();
            // The test did not type this name. It comes from the seeded warehouse row 9291, so it
            // shows that the click looked the code up and did not just store it.
            EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("NOME_ALMOXARIFADO")).asString(), QStringLiteral("Central"));
            // Comes from the BASE_CREDITO_CFOP row that links 2102 to base 1, so the CFOP click
            // ran its lookup too.
            EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("CODIGO_BASE_CREDITO")).asFloat(), 1);
            // The figures agree with each other: 4 units at 25 make 100, and 12 % of the base 100
            // is an ICMS of 12.
            digita(f, {{"QUANTIDADE_CONVERSAO", 4}, {"QUANTIDADE", 4}, {"QUANTIDADE_UND", 4}, {"VALOR_UNITARIO_ITEM", 25},
                       {"VALOR_MERCADORIA", 100}, {"VALOR_TOTAL", 100}, {"CODIGO_SITUACAO_TRIBUTARIA", "090"},
                       {"SITUACAO_TRIBUTARIA_IPI", "03"}, {"BASE_CALCULO_ICMS", 100}, {"ICMS", 12}, {"VALOR_ICMS", 12}});
            // Saving closes the dialog from within the script; a form still visible afterwards
            // would mean that the save was refused.
            f.B_Grava->click();
            EXPECT_FALSE(f.isVisible());
            return 1;
        });
        // The button is switched on by hand and its handler called directly, so the test does not
        // hang on the enabled state the screen left it in.
        e.b_add_item->setEnabled(true);
        e.b_add_itemClick(e.b_add_item);
        EXPECT_TRUE(mostrou);
        // linhas gives one string for a row with its columns joined by "|", so a single-element
        // list also checks that exactly one item was stored.
        EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_NATUREZA_OPERACAO, VALOR_MERCADORIA"
                                        "  FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                             .arg(nota)),
                  QStringList{"9290|9291|2102|100"});
        EXPECT_EQ(e.Q_Item_Entrada.recordCount(), 1);
        // the invoice's tax lines regenerated from the saved item
        EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, ORIGEM FROM KAVRO_MAT.TRIBUTACAO_ENTRADA"
                                        " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY CODIGO_TIPO_IMPOSTO")
                             .arg(nota)),
                  QStringList{"1|2102|A"});

        // "Modifica registro ": the saved item in edit, its material locked
        mostrou = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            mostrou = true;
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            // Edit and not Insert: the dialog opened on the row saved above, so leaving it must
            // not remove that row.
            EXPECT_EQ(f.MainTable->state(), db::DatasetState::Edit);
            EXPECT_FALSE(f.b_fornecedor->isEnabled());
            // pares holds the values the item had when the form opened, under lower-case field
            // names. The old total is the 100 stored by the first dialog.
            EXPECT_TRUE(f.pares.contem(QStringLiteral("valor_total")));
            EXPECT_EQ(f.pares.antigo(QStringLiteral("valor_total")).toDouble(), 100);
            f.B_Sair->click();   // nothing typed: "No" keeps the row as it is
            return 0;
        });
        // Queued before the handler is called, because the question is asked while the dialog is
        // closing inside that call.
        dialogs->answer(ui::Button::No);
        e.b_modifica_item->setEnabled(true);
        e.b_modifica_itemClick(e.b_modifica_item);
        EXPECT_TRUE(mostrou);

        // a new item closed with "No" before a material: dropped
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            // Leaves before any search, so this script needs no pesquisaItem.
            item(d).B_Sair->click();
            return 0;
        });
        dialogs->answer(ui::Button::No);
        e.b_add_itemClick(e.b_add_item);
        EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota)),
                  QStringList{"1"});
        // The table alone is not enough: an inserted row left behind in the dataset would raise
        // this count while the database still held one item.
        EXPECT_EQ(e.Q_Item_Entrada.recordCount(), 1);
    });
}

// Checks the whole path of the rate difference: the two typed rates give the difference fields,
// the button gives the split, and the save stores both groups in one row.
TEST_P(ItemEditorFromInvoice, AnInterstateItemIsSavedWithItsDifalAndItsSplit)
{
    // The stored item is expected to carry this 'D', although the script does not write the field.
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'D' WHERE CODIGO_FORNECEDOR = 101");
    const int nota = insereNota({.numero = 4802});
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            f.pesquisaItem = escolhe;
            f.b_fornecedor->click();
            f.b_almoxarifado->click();
            f.b_cfop->click();
            // 10 units at 100 make 1000. The DIFAL fields are inputs of the split further down:
            // rates 18 and 12, a share of 40 % and a poverty rate of 2 %.
            digita(f, {{"QUANTIDADE_CONVERSAO", 10}, {"QUANTIDADE", 10}, {"QUANTIDADE_UND", 10}, {"VALOR_UNITARIO_ITEM", 100},
                       {"VALOR_MERCADORIA", 1000}, {"VALOR_TOTAL", 1000}, {"CODIGO_SITUACAO_TRIBUTARIA", "090"},
                       {"SITUACAO_TRIBUTARIA_IPI", "03"}, {"BASE_CALCULO_ICMS", 1000}, {"ID_CLASSIFICACAO_FISCAL", 3},
                       {"DIFAL_ALIQUOTA_ICMS_DESTINO", 18}, {"DIFAL_ALIQUOTA_INTERESTADUAL", 12}, {"DIFAL_PERCENTUAL_PARTILHA", 40},
                       {"DIFAL_PERCENTUAL_POBREZA", 2}});
            // the clerk types the two rates of the item's difference, then splits it on the tab "DIFAL"
            f.Edt_AliquotaEstadoOrigemEnter(nullptr);
            f.MainTable->fieldByName(QStringLiteral("ALIQUOTA_ESTADO_ORIGEM")).setValue(12);
            f.Edt_AliquotaEstadoOrigemExit(nullptr);
            f.DBEdit37Enter(nullptr);
            f.MainTable->fieldByName(QStringLiteral("ALIQUOTA_ICMS_INTERNO")).setValue(18);
            f.DBEdit37Exit(nullptr);
            // Pressed after both rates and the share are in, since the split is worked out from
            // them.
            f.btnCalculoDifalClick(nullptr);
            f.B_Grava->click();
            return 1;
        });
        e.b_add_item->setEnabled(true);
        e.b_add_itemClick(e.b_add_item);
        // Checked by hand: 18 - 12 = 6. 1000 less its 12 % is 880, and 880 / 0.82 is 1073.17; 18 %
        // of that less 120 is 73.17. For the split, 880 / (1 - 0.18 - 0.02) is 1100. The rise of
        // 100 holds the 20, which is 2 % of 1000, and the other 80 is shared 40 to 60 into 32 and
        // 48.
        EXPECT_EQ(linhas(QStringLiteral("SELECT DIFERENCIAL_ALIQUOTA, BASE_DIFERENCIAL_ALIQUOTA, VALOR_DIFERENCIAL_ALIQUOTA, FORMA_CALCULO_DIFAL,"
                                        "       DIFAL_BASE_ICMS_DESTINO, DIFAL_VALOR_ICMS_DESTINO, DIFAL_VALOR_ICMS_INICIO,"
                                        "       DIFAL_VALOR_COMBATE_POBREZA"
                                        "  FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                             .arg(nota)),
                  QStringList{"6|1073.17|73.17|D|1100|32|48|20"});
    });
}

// The counterpart of the typed tests: here the situations, the CFOP and the ICMS rate must come
// from the rules, so the script types quantities and amounts but none of those.
TEST_P(ItemEditorFromInvoice, WithAutomaticEntryTaxesTheMaterialBringsItsRulesIntoTheSavedItem)
{
    // Counted back from hoje(), so the automatic entry has already begun whatever day the test
    // runs.
    exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = '%1'").arg(hoje().addDays(-30).toString(Qt::ISODate)));
    // The two states are read from the supplier and company rows, so the rule matches this pair
    // whatever states the base data gives them. The ids 41, 42 and 43 of the three rules differ so
    // that the saved item shows which rule filled which tax.
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO,"
         " CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, CREDITA_ICMS)"
         " SELECT 41, 1, F.UF, E.UF, 2102, '000', 12, 1 FROM KAVRO_MAT.FORNECEDOR F, KAVRO_FIS.EMPRESA E"
         " WHERE F.CODIGO_FORNECEDOR = 101 AND E.CODIGO_EMPRESA = 1");
    // SetUp has '090' but not '000', which the ICMS rule above names.
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO, SUBSTITUICAO_TRIBUTARIA,"
         " CODIGO_TIPO_REDUCAO) VALUES ('000', 1, 0, 0, 0)");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_TRIBUTARIA)"
         " VALUES (42, 1, '03')");
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA,"
         " CODIGO_SITUACAO_TRIBUTARIA) VALUES (43, 1, '70')");
    const int nota = insereNota({.numero = 4803});
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        bool mostrou = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            mostrou = true;
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            f.pesquisaItem = escolhe;
            EXPECT_TRUE(f.vImpostoEntradaAutomatico) << "on from the show";
            EXPECT_FALSE(f.b_cfop->isEnabled());
            // One click does here what takes three in the other tests: the material brings its
            // warehouse and, through the ICMS rule, its CFOP.
            f.b_fornecedor->click();
            // Compared as one joined string, so a failure prints the unexpected messages
            // themselves.
            EXPECT_EQ(dialogs->texts().join(QLatin1Char('|')).toStdString(), "");
            EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat(), 9291) << "the stock row's warehouse";
            EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("CODIGO_BASE_CREDITO")).asFloat(), 1) << "the rule's CFOP ran its exit";
            EXPECT_FALSE(f.b_cfop->isEnabled()) << "a rule's CFOP is locked";
            digita(f, {{"QUANTIDADE_CONVERSAO", 4}, {"QUANTIDADE", 4}, {"QUANTIDADE_UND", 4}, {"VALOR_UNITARIO_ITEM", 25},
                       {"VALOR_MERCADORIA", 100}, {"VALOR_TOTAL", 100}, {"BASE_CALCULO_ICMS", 100}, {"VALOR_ICMS", 12}});
            f.B_Grava->click();
            EXPECT_FALSE(f.isVisible()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            return 1;
        });
        e.b_add_item->setEnabled(true);
        e.b_add_itemClick(e.b_add_item);
        EXPECT_TRUE(mostrou);
        // Read in column order: CFOP 2102, situation 000 and rate 12 from rule 41, IPI situation
        // 03 from rule 42, PIS situation 70 from rule 43, then the three rule ids and the credit
        // flag 1 of the ICMS rule.
        EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, SITUACAO_TRIBUTARIA_IPI,"
                                        " SITUACAO_TRIBUTARIA_PIS, ID_PARAMETRO_IMP_ENT_ICMS, ID_PARAMETRO_IMP_ENT_IPI,"
                                        " ID_PARAMETRO_IMP_ENT_PISCOFINS, CREDITA_ICMS"
                                        "  FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                             .arg(nota))
                      .join(QLatin1Char(';'))
                      .toStdString(),
                  "2102|000|12|03|70|41|42|43|1");
    });
}

// Saves the same item twice, first with a failing statement and then without, and does not retype
// anything in between.
TEST_P(ItemEditorFromInvoice, ASaveWhoseStatementFailsRollsBackAndKeepsWhatWasTyped)
{
    const int nota = insereNota({.numero = 4802});
    // Built outside the editor because it is used both inside the script and after the screen has
    // closed.
    const QString gravados = QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota);
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            f.pesquisaItem = escolhe;
            f.b_fornecedor->click();
            f.b_almoxarifado->click();
            f.b_cfop->click();
            digita(f, {{"QUANTIDADE_CONVERSAO", 2}, {"QUANTIDADE", 2}, {"QUANTIDADE_UND", 2}, {"VALOR_UNITARIO_ITEM", 30},
                       {"VALOR_MERCADORIA", 60}, {"VALOR_TOTAL", 60}, {"CODIGO_SITUACAO_TRIBUTARIA", "090"},
                       {"SITUACAO_TRIBUTARIA_IPI", "03"}});
            {
                // The fault ends with this block, so the second save meets a working database.
                // fired() matters: a save stopped earlier by a check would also leave zero rows
                // and would look like a rollback.
                db::ScopedStatementFault falha(db(), 1);
                f.B_Grava->click();
                EXPECT_TRUE(falha.fired());
            }
            EXPECT_EQ(linhas(gravados), QStringList{"0"}) << "rolled back";
            EXPECT_TRUE(f.MainTable->editing()) << "the item back in edit";
            EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("VALOR_MERCADORIA")).asFloat(), 60) << "with what was typed";
            // Works only because the dataset is in edit again with its values; the same record is
            // posted now.
            f.B_Grava->click();
            EXPECT_EQ(linhas(gravados), QStringList{"1"});
            return 1;
        });
        e.b_add_item->setEnabled(true);
        e.b_add_itemClick(e.b_add_item);
    });
    // Asked again once the editor is closed: the failed attempt left no second row and closing did
    // not undo the good one.
    EXPECT_EQ(linhas(gravados), QStringList{"1"});
}

TEST_P(ItemEditorFromInvoice, IpiTypedOnItsTabAtTwoRatesReachesTheItemsAndTheTaxLines)
{
    const int nota = insereNota({.numero = 4803});
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // goods 100 at IPI 5 %, goods 200 at IPI 10 %: the situation by its search, the rate typed
        for (const auto& [mercadoria, aliquota] : {std::pair{100.0, 5.0}, std::pair{200.0, 10.0}}) {
            // A new script is set for each pass because each item opens its own dialog. m and a
            // are copies of the structured binding, which not every compiler lets a lambda capture
            // by reference.
            dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&, m = mercadoria, a = aliquota](QDialog& d) {
                TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
                f.pesquisaItem = escolhe;
                f.b_fornecedor->click();
                f.b_almoxarifado->click();
                f.b_cfop->click();
                digita(f, {{"QUANTIDADE_CONVERSAO", 1}, {"QUANTIDADE", 1}, {"QUANTIDADE_UND", 1}, {"VALOR_UNITARIO_ITEM", m},
                           {"VALOR_MERCADORIA", m}, {"VALOR_TOTAL", m}, {"CODIGO_SITUACAO_TRIBUTARIA", "090"}});
                f.DBEdit38Enter(nullptr);
                // Found by its object name; the search behind it is answered with '00', the IPI
                // situation seeded with taxation type 1.
                f.findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->click();
                EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("BASE_CALCULO_IPI")).asFloat(), m) << "the new situation's base";
                // The rate is written between the enter and exit calls, both told which edit they
                // stand for. The exit works out the value: 5 % of 100 is 5, and 10 % of 200 is 20.
                f.entradaValorImposto(QStringLiteral("DBEdit5"));
                f.MainTable->fieldByName(QStringLiteral("IPI")).setValue(a);
                f.saidaValorImposto(QStringLiteral("DBEdit5"));
                EXPECT_DOUBLE_EQ(f.MainTable->fieldByName(QStringLiteral("VALOR_IPI_NFE")).asFloat(), m * a / 100);
                f.B_Grava->click();
                EXPECT_FALSE(f.isVisible());
                return 1;
            });
            e.b_add_item->setEnabled(true);
            e.b_add_itemClick(e.b_add_item);
        }
        EXPECT_EQ(linhas(QStringLiteral("SELECT SITUACAO_TRIBUTARIA_IPI, IPI, BASE_CALCULO_IPI, VALOR_IPI_NFE FROM KAVRO_MAT.ITEM_ENTRADA"
                                        " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY SEQUENCIAL_ITEM_ENTRADA")
                             .arg(nota)),
                  (QStringList{"00|5|100|5", "00|10|200|20"}));
        // The rates stay apart: base 100 gives a credit of 5 and base 200 a credit of 20, in two
        // rows. Ordering by rate makes the comparison stable. The expected lists stand in
        // parentheses because the macro would otherwise split them at the comma.
        EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, ALIQUOTA, BASE_CALCULO, IMPOSTO_CREDITADO"
                                        "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND CODIGO_TIPO_IMPOSTO = 2"
                                        " ORDER BY ALIQUOTA")
                             .arg(nota)),
                  (QStringList{"1|2102|5|100|5", "1|2102|10|200|20"}))
            << "one IPI line a rate, with the tab's value";
    });
}

// TEST_P only defines the tests; without an instantiation for this fixture they would not run.
KAVRO_DB_TEST_SUITE(ItemEditorFromInvoice);

} // namespace
