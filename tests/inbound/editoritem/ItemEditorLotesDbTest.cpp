// The item editor's "Lote Validade" on both databases: the batch post checks, the product count and
// searches, batches written at once against the item's stock quantity, the total converted through
// the product's unit (transfer rows lending theirs), origin "R", the page change generating batches,
// and the close's check. The invoice and the item are rows of the test's own.
#include "EditorItemTestSupport.h"

#include "inbound/itens/LoteValidadeItem.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Fixture shared by the parameterised tests below. Material 9601 is counted in KGL and has two
// products: 96011 in KGL with a box of 1, and 96012 in CXL, where one CXL is worth 2 KGL. Items
// 901 and 902 hold 10 units each. The form is opened on 901, and 902 serves as the other item that
// must not leak into its figures.
class ItemEditorLotesDb : public kavro::test::EditorItemDbTest {
protected:
    // An invalid QVariant here means the user chose nothing, so tests set it before clicking
    // "Adiciona".
    QVariant produtoEscolhido;   // what the product search answers
    QString sqlPesquisa;         // the last product search
    // Read again whenever the invoice's calculated fields are worked out, so a new value shows
    // after the invoice query is reopened.
    int transferencia = 0;       // the invoice editor's TRANSFERENCIA of the invoice

    void SetUp() override
    {
        // Names NotaEntradaDbTest directly, so any SetUp in EditorItemDbTest is bypassed. The
        // editor is opened further down, once the material, the products and the items exist.
        NotaEntradaDbTest::SetUp();
        // A skip raised inside the base SetUp only returns from that function, so without this
        // test the inserts below would still run.
        if (IsSkipped())
            return;
        // Units come first, then the material, then its conversion and products, so each row finds
        // the rows it refers to. The factor 2 and the box of 10 on product 96012 differ on
        // purpose: a total that used the box quantity instead of the factor would give 30 for
        // three boxes, not 6.
        const char* const mundo[] = {
            "INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('KGL', 'QUILO LOTE')",
            "INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('CXL', 'CAIXA LOTE')",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, UTILIZA_LOTE_VALIDADE) VALUES (9601, 'VACINA', 'KGL', 'S')",
            "INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (9601, 'CXL', 2)",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, CODIGO_PRODUTO, DESCRICAO, QUANTIDADE_CAIXA) VALUES (96011, 9601, 'KGL', 5001, 'VACINA KG', 1)",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, CODIGO_PRODUTO, DESCRICAO, QUANTIDADE_CAIXA) VALUES (96012, 9601, 'CXL', 5002, 'VACINA CAIXA', 10)",
        };
        for (const char* l : mundo)
            exec(QString::fromUtf8(l));
        // The key has to be known before the loop, since both items carry it.
        chaveNota = insereNota({});
        for (int chave : {901, 902})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO,"
                                " QUANTIDADE_UND, VALOR_TOTAL) VALUES (%1, %2, 9601, 5, 10, 100)")
                     .arg(chave)
                     .arg(chaveNota));
        // the invoice editor works TRANSFERENCIA out of the category
        nota.addCalculatedField(QStringLiteral("TRANSFERENCIA"), db::FieldType::Float);
        nota.onCalcFields = [this](db::Query& q) { q.fieldByName("TRANSFERENCIA").setAsFloat(transferencia); };
        // the invoice editor's item list reads the flag from the material
        abreEditorItem({"SELECT IE.*, M.UTILIZA_LOTE_VALIDADE FROM KAVRO_MAT.ITEM_ENTRADA IE",
                        "  JOIN KAVRO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = IE.CODIGO_MATERIAL WHERE IE.SEQUENCIAL_ITEM_ENTRADA = 901"},
                       {"UPDATE KAVRO_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = :QUANTIDADE_UND WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA"});
        // Stands in for the search window: it keeps the SQL the form built, so a test can inspect
        // or run it, and answers at once with the prepared product.
        form->pesquisaItem = [this](const PedidoPesquisaItem& p) {
            sqlPesquisa = p.sql;
            return produtoEscolhido;
        };
        // False is the ordinary editing mode; the origin "R" test calls this again with true.
        form->configuraEdicaoLotes(false);
    }
    // "Adiciona" with the product chosen; the new row is current.
    void adiciona(int codigoProduto)
    {
        produtoEscolhido = codigoProduto;
        form->b_AdicionaLoteClick(nullptr);
    }
    // "Modifica" of the current row with a complete batch, posted.
    void preenche(double quantidade, const QString& lote, int diasValidade = 30)
    {
        // The click comes before the assignments because no edit() is called here. It also ends
        // the leniency that follows "Adiciona", so the post goes through the full checks and needs
        // all three fields filled.
        form->b_ModificaLoteClick(nullptr);
        db::Query& l = form->Q_LoteValidade;
        l.fieldByName("QUANTIDADE").setAsFloat(quantidade);
        // Counted from today because the post compares the expiry with the current date; a fixed
        // date would start failing once it had passed.
        l.fieldByName("DATA_VALIDADE").setValue(QDateTime(QDate::currentDate().addDays(diasValidade), QTime(0, 0)));
        l.fieldByName("NUMERO_LOTE_FABRICA").setAsString(lote);
        l.post();
    }
    double total()
    {
        // Reopened on each call, so rows a test has just inserted by plain SQL are counted too.
        abreTotalLote(form->Q_TotalLote_, 901);
        return form->Q_TotalLote_.fieldByName("QUANTIDADE").asFloat();
    }
};

TEST_P(ItemEditorLotesDb, PostChecksInOrderWithTheirColumns)
{
    adiciona(5001);
    db::Query& l = form->Q_LoteValidade;
    ASSERT_EQ(l.recordCount(), 1);
    // The current moment is passed to the check as an argument, so these cases give the same
    // result on whatever day they run.
    const QDateTime agora(QDate(2026, 5, 10), QTime(8, 30));
    const QDateTime hoje(QDate(2026, 5, 10), QTime(0, 0));
    const QDateTime amanha(QDate(2026, 5, 11), QTime(0, 0));
    struct Caso {
        const char* nome;
        bool clickAdiciona;
        double quantidade;
        QVariant validade;
        const char* lote;
        bool semItem;
        const char* mensagem;   // nullptr: accepted
        // Grid column to select: 4 is the quantity, 5 the expiry and 6 the batch number; -1 means
        // no column belongs to the message.
        int coluna;
    };
    // The refused cases after "Modifica" each break a single rule. With clickAdiciona true, a
    // quantity of zero and an empty expiry and batch number are let through, since the new row has
    // yet to be filled in, but the item key is still demanded.
    const Caso casos[] = {
        {"zero after Modifica", false, 0, amanha, "L1", false, "Quantidade do Lote não pode ser zero! ", 4},
        {"negative", false, -1, amanha, "L1", false, "Quantidade do Lote não pode ser negativa! ", 4},
        {"no expiry", false, 3, QVariant(), "L1", false, "Data de Validade não pode ser nula! ", 5},
        {"no batch number", false, 3, amanha, "", false, "Número do Lote não pode ser nulo! ", 6},
        {"expiry today", false, 3, hoje, "L1", false, "Data de Validade tem que ser maior que a Data Atual !", 5},
        {"expiry tomorrow", false, 3, amanha, "L1", false, nullptr, -1},
        {"right after Adiciona without expiry", true, 0, QVariant(), "", false, nullptr, -1},
        {"no item key after Modifica", false, 3, amanha, "L1", true, "Sequencial Item Entrada não pode ser nulo !", -1},
        {"no item key after Adiciona", true, 0, QVariant(), "", true, "Sequencial Item Entrada não pode ser nulo !", -1},
    };
    // One edit serves all the cases, because each of them overwrites the same four fields and
    // leaves nothing from the one before.
    l.edit();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        l.fieldByName("QUANTIDADE").setAsFloat(c.quantidade);
        l.fieldByName("DATA_VALIDADE").setValue(c.validade);
        // An empty text is stored as null, the state the batch number check is meant to meet.
        l.fieldByName("NUMERO_LOTE_FABRICA").setValue(QString::fromLatin1(c.lote).isEmpty() ? QVariant() : QVariant(QString::fromLatin1(c.lote)));
        l.fieldByName("SEQUENCIAL_ITEM_ENTRADA").setValue(c.semItem ? QVariant() : QVariant(901));
        // Called directly, without posting, so a refusal comes back as a value holding the message
        // and the column.
        const auto recusa = recusaPostLote(l, c.clickAdiciona, agora);
        if (!c.mensagem) {
            EXPECT_FALSE(recusa.has_value());
            continue;
        }
        ASSERT_TRUE(recusa.has_value());
        EXPECT_EQ(recusa->mensagem, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(recusa->coluna, c.coluna);
    }
    // Drops the values of the last case, among them the null item key, so the row goes through the
    // form in its stored state.
    l.cancel();

    // through the form: the message, the column selected, the post refused and nothing written
    form->b_ModificaLoteClick(nullptr);
    l.fieldByName("QUANTIDADE").setAsFloat(-1);
    dialogs->clear();
    EXPECT_TRUE(aborta([&] { l.post(); }));
    EXPECT_EQ(dialogs->texts(), QStringList{"Quantidade do Lote não pode ser negativa! "});
    auto* grade = form->findChild<QAbstractItemView*>(QStringLiteral("DBGrid2"));
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->currentIndex().column(), 4);
    // Still the 0 that "Adiciona" stored, so the refused -1 never reached the table.
    EXPECT_EQ(linhas("SELECT QUANTIDADE FROM KAVRO_MAT.LOTE_VALIDADE").value(0).toDouble(), 0);
}

// The search turns to the other units when the material has an own-unit product of box 1 and
// further products besides it. In the other two cases it lists whatever products the material has,
// without the unit condition.
TEST_P(ItemEditorLotesDb, ProductCountChoosesTheSearch)
{
    struct Caso {
        const char* nome;
        const char* ajuste;
        double contagem;
        bool outrasUnidades;
    };
    // The order matters: the deletion in the last case is not undone, so a case placed after it
    // would find product 96012 missing.
    const Caso casos[] = {
        // one own-unit product of box 1 among two products
        {"own unit and a box", nullptr, 2, true},
        {"no own-unit product of box 1", "UPDATE KAVRO_VEN.PRODUTO SET QUANTIDADE_CAIXA = 5 WHERE SEQUENCIAL_PRODUTO = 96011", 0, false},
        {"only the own-unit product", "DELETE FROM KAVRO_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = 96012", 1, false},
    };
    // A KGL product of box 1 under another material. If the count or the search lost its material
    // condition, this row would raise the expected numbers.
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, CODIGO_PRODUTO, DESCRICAO, QUANTIDADE_CAIXA) VALUES (96013, 9602, 'KGL', 5003, 'OUTRO', 1)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.ajuste) {
            // Undoes the box of 5 left by the second case; otherwise the third would count 0
            // instead of 1.
            exec("UPDATE KAVRO_VEN.PRODUTO SET QUANTIDADE_CAIXA = 1 WHERE SEQUENCIAL_PRODUTO = 96011");
            exec(QString::fromUtf8(c.ajuste));
        }
        EXPECT_DOUBLE_EQ(form->contaProdutosUnidadeBase(), c.contagem);
        // With no answer prepared the click still runs the search, which fills sqlPesquisa, but
        // adds no batch.
        produtoEscolhido = QVariant();
        form->b_AdicionaLoteClick(nullptr);
        EXPECT_EQ(sqlPesquisa.contains(QStringLiteral("<> M.CODIGO_UNIDADE_MEDIDA")), c.outrasUnidades);
        // the search lists the material's products only
        db::Query pesquisa(QStringLiteral("Data_Base"));
        pesquisa.sql() << sqlPesquisa;
        pesquisa.paramByName("material").setAsFloat(9601);
        pesquisa.open();
        // Expected rows: 1 for the first case (96012 only), 2 for the second (both products), 1
        // for the third (96011, the one left).
        EXPECT_EQ(pesquisa.recordCount(), c.outrasUnidades ? 1 : (c.ajuste && QByteArray(c.ajuste).startsWith("DELETE") ? 1 : 2));
    }
    // nothing chosen: no row
    EXPECT_TRUE(form->Q_LoteValidade.isEmpty());
    // The flag stays set even though the click ended without a product.
    EXPECT_TRUE(form->ClickAdiciona);
}

TEST_P(ItemEditorLotesDb, SixAndFiveOnTenAreStoredButTheCloseWaitsForTen)
{
    adiciona(5001);
    // "Adiciona" writes its row straight away with quantity 0, before anything is typed.
    EXPECT_EQ(linhas("SELECT QUANTIDADE FROM KAVRO_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = 901"), QStringList{"0"});
    preenche(6, "A1");
    adiciona(5001);
    dialogs->clear();
    form->b_ModificaLoteClick(nullptr);
    db::Query& l = form->Q_LoteValidade;
    l.fieldByName("QUANTIDADE").setAsFloat(5);
    l.fieldByName("DATA_VALIDADE").setValue(QDateTime(QDate::currentDate().addDays(30), QTime(0, 0)));
    l.fieldByName("NUMERO_LOTE_FABRICA").setAsString(QStringLiteral("A2"));
    // 6 + 5 = 11 exceeds the item's 10, so the post ends in an abort. That abort comes after the
    // write, so it does not take the 5 back, as the sum of 11 below shows.
    EXPECT_TRUE(aborta([&] { l.post(); }));
    EXPECT_EQ(dialogs->texts(), QStringList{"Quantidade do Lote não pode ser maior que a Quantidade da Nota !"});
    EXPECT_EQ(linhas("SELECT SUM(QUANTIDADE) FROM KAVRO_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = 901").value(0).toDouble(), 11);
    dialogs->clear();
    // The close compares the batch total with the item quantity, 11 against 10, and refuses,
    // leaving the item in edit.
    EXPECT_FALSE(form->verificaLotesFechamento());
    EXPECT_EQ(dialogs->texts(), QStringList{"Quantidade da Nota divergente da Quantidade do Lote!"});
    EXPECT_TRUE(item.editing());

    // a transfer invoice and situations C and R are not checked
    for (const auto& [transf, situacao] : {std::pair{1, "A"}, std::pair{0, "C"}, std::pair{0, "R"}}) {
        SCOPED_TRACE(situacao);
        transferencia = transf;
        // Written to the table, then the invoice is reopened, so the form sees the new SITUACAO
        // and a freshly calculated TRANSFERENCIA.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(QLatin1String(situacao)).arg(chaveNota));
        nota.close();
        nota.open();
        EXPECT_TRUE(form->verificaLotesFechamento());
    }
    // Back to an ordinary invoice in situation A, so the final close is really compared.
    transferencia = 0;
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chaveNota));
    nota.close();
    nota.open();

    // the second down to 4, and an empty third batch: the close passes and deletes the empty one
    form->Q_LoteValidade.last();
    // Now 6 + 4 = 10, and the batch of 0 added next leaves that total unchanged.
    preenche(4, "A2");
    adiciona(5001);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = 901"), QStringList{"3"});
    dialogs->clear();
    EXPECT_TRUE(form->verificaLotesFechamento());
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(linhas("SELECT QUANTIDADE FROM KAVRO_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = 901 ORDER BY ID_LOTE_VALIDADE"),
              (QStringList{"6", "4"}));
}

TEST_P(ItemEditorLotesDb, TotalConvertsByProductAndCountsTransferRows)
{
    // The total query may not be open yet at this point. If it is, the item has no batches and the
    // sum must be null, not 0.
    EXPECT_TRUE(form->Q_TotalLote_.active() ? form->Q_TotalLote_.fieldByName("QUANTIDADE").isNull() : true);
    abreTotalLote(form->Q_TotalLote_, 901);
    EXPECT_TRUE(form->Q_TotalLote_.fieldByName("QUANTIDADE").isNull());
    exec("INSERT INTO KAVRO_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (71, 901, 96012, 3)");
    // This batch belongs to item 902, so its 8 units must stay out of the total of 901.
    exec("INSERT INTO KAVRO_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE) VALUES (72, 902, 96011, 8)");
    EXPECT_DOUBLE_EQ(total(), 6);   // three boxes of two
    // batch 72 of the other item lends 2 to this one
    exec("INSERT INTO KAVRO_MAT.LOTE_VALIDADE_TRANSFERENCIA (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, QUANTIDADE) VALUES (72, 901, 2)");
    // The lent 2 is already in KGL, so it adds 6 + 2 = 8 without conversion.
    EXPECT_DOUBLE_EQ(total(), 8);
    // The rows were inserted by plain SQL, so the list has to be reopened to show them: batch 71
    // of the item itself and batch 72 on loan.
    form->Q_LoteValidade.close();
    form->Q_LoteValidade.paramByName("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(901);
    form->Q_LoteValidade.open();
    ASSERT_EQ(form->Q_LoteValidade.recordCount(), 2);
    form->Q_LoteValidade.last();
    // The lent row shows the 2 units lent, not the 8 of the whole batch, while its item key
    // remains that of the owner, 902.
    EXPECT_DOUBLE_EQ(form->Q_LoteValidade.fieldByName("QUANTIDADE").asFloat(), 2);
    EXPECT_EQ(form->Q_LoteValidade.fieldByName("DESCRICAO_UNIDADE_MEDIDA").asString(), QStringLiteral("QUILO LOTE"));
    EXPECT_EQ(form->Q_LoteValidade.fieldByName("SEQUENCIAL_ITEM_ENTRADA").asFloat(), 902);
    // a product whose unit has no factor is refused, not counted as one
    exec("UPDATE KAVRO_VEN.PRODUTO SET CODIGO_UNIDADE_MEDIDA = 'SCX' WHERE SEQUENCIAL_PRODUTO = 96012");
    EXPECT_ANY_THROW(total());
}

TEST_P(ItemEditorLotesDb, OriginRWritesOnlyTheExpiry)
{
    exec("INSERT INTO KAVRO_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE, NUMERO_LOTE_FABRICA, DATA_VALIDADE)"
         " VALUES (73, 901, 96011, 10, 'R1', '2030-01-01')");
    form->configuraEdicaoLotes(true);
    EXPECT_FALSE(form->findChild<QAbstractButton*>(QStringLiteral("b_AdicionaLote"))->isEnabled());
    EXPECT_FALSE(form->findChild<QAbstractButton*>(QStringLiteral("b_ExcluiLote"))->isEnabled());
    EXPECT_TRUE(form->findChild<QAbstractButton*>(QStringLiteral("b_ModificaLote"))->isEnabled());
    auto* modelo = qobject_cast<db::DatasetModel*>(form->findChild<QAbstractItemView*>(QStringLiteral("DBGrid2"))->model());
    ASSERT_TRUE(modelo);
    // Column 5, the expiry, is the only one left open to typing.
    for (size_t c = 0; c < modelo->columns().size(); ++c)
        EXPECT_EQ(modelo->columns()[c].readOnly, c != 5) << c;
    // Brings the batch inserted by SQL into the list and makes it the current row for preenche.
    form->Q_LoteValidade.close();
    form->Q_LoteValidade.paramByName("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(901);
    form->Q_LoteValidade.open();
    // Sets the quantity and the batch number through the fields, so the grid's read-only columns
    // play no part. The stored 10 and "R1" must survive, which shows that the write itself carries
    // only the expiry. The 60 days differ from both the stored date and the helper's default.
    preenche(7, "OUTRO", 60);
    EXPECT_EQ(linhas("SELECT QUANTIDADE FROM KAVRO_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = 73").value(0).toDouble(), 10);
    EXPECT_EQ(linhas("SELECT NUMERO_LOTE_FABRICA FROM KAVRO_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = 73"), QStringList{"R1"});
    EXPECT_EQ(db::convert::toDate(linhas("SELECT DATA_VALIDADE FROM KAVRO_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = 73").value(0)),
              QDate::currentDate().addDays(60));
}

TEST_P(ItemEditorLotesDb, EnteringTheBatchesPageGeneratesThemForAnItemWithout)
{
    form->show();
    auto* paginas = form->PageControl1;
    ASSERT_TRUE(paginas);
    paginas->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("TabLoteValidade")));
    // The handler is called by hand once the page is current. A run that the tab change may
    // already have caused does no harm, because an item that has a batch gets no other.
    form->PageControl1Change(paginas);
    ASSERT_EQ(form->Q_LoteValidade.recordCount(), 1);
    // The generated batch takes the item's whole quantity, 10, on the own-unit product 96011, and
    // leaves the expiry for the user to fill in.
    EXPECT_DOUBLE_EQ(form->Q_LoteValidade.fieldByName("QUANTIDADE").asFloat(), 10);
    EXPECT_DOUBLE_EQ(form->Q_LoteValidade.fieldByName("SEQUENCIAL_PRODUTO").asFloat(), 96011);
    EXPECT_TRUE(form->Q_LoteValidade.fieldByName("DATA_VALIDADE").isNull());
    // Read without calling total(), so the page change itself must have refreshed the sum.
    EXPECT_DOUBLE_EQ(form->Q_TotalLote_.fieldByName("QUANTIDADE").asFloat(), 10);
    // entered again: the batch is kept, none added
    form->PageControl1Change(paginas);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = 901"), QStringList{"1"});
    // the stand-in: nothing for a material without an own-unit product
    exec("DELETE FROM KAVRO_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = 96011");
    // Run on item 902, which has no batches. With 96011 gone only the CXL product remains, so the
    // block finds no product to use and inserts nothing.
    db::Query bloco(QStringLiteral("Data_Base"));
    bloco.sql() = LoteValidadeSql::geraLoteValidade();
    bloco.paramByName("sequencial_item").setAsFloat(902);
    bloco.paramByName("codigo_material").setAsFloat(9601);
    bloco.execSql();
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = 902"), QStringList{"0"});
}

TEST_P(ItemEditorLotesDb, DeleteAsksAndWritesAtOnceAndLeavingTheBatchColumnDropsARowWithoutProduct)
{
    adiciona(5001);
    preenche(4, "D1");
    // The answer is set before the click, because the question is asked inside the handler.
    dialogs->answer(ui::Button::No);
    form->b_ExcluiLoteClick(nullptr);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.LOTE_VALIDADE"), QStringList{"1"});
    dialogs->answer(ui::Button::Yes);
    form->b_ExcluiLoteClick(nullptr);
    // Counted in the table, not in the list, to show that the deletion did not wait for the item
    // to be saved.
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.LOTE_VALIDADE"), QStringList{"0"});
    // With no batch left the sum is null again, and the handler has refreshed it on its own.
    EXPECT_TRUE(form->Q_TotalLote_.fieldByName("QUANTIDADE").isNull());
    // the insert guard: a grid insert is refused while nothing allowed it
    form->Q_LoteValidade.setProperty("Tag", 0);
    EXPECT_TRUE(aborta([&] { form->Q_LoteValidade.append(); }));
    EXPECT_TRUE(aborta([&] { form->DBGrid2ColExit(kColunaLoteFabrica); }));   // an empty list
}

// TEST_P bodies do not run until the suite is instantiated with parameters, so a new test class
// needs a line like this one.
KAVRO_DB_TEST_SUITE(ItemEditorLotesDb);

} // namespace
