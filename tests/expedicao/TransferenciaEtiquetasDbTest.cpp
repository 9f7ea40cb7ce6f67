// The transfer of shipped boxes between orders on both backends, each with a master database of its
// own (a second SQLite file or a second PostgreSQL database made from the same schema): the look-ups,
// the mode of the form, the moves of every pair of sides with their copies, recounts and label-control
// rows, injected failures that must leave every box in exactly one database, and the undo.
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ConexoesAjuste.h"
#include "dbpackages/PKG_ITEM_PEDIDO_LOTE.h"
#include "dbpackages/PKG_RPL.h"
#include "expedicao/TransferenciaEtiquetas.h"
#include "expedicao/U_ExportacaoProdutosExpedidos.h"
#include "framework/widgets/NumEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::CaixaTransferencia;
using edoc::LadoTransferencia;
using edoc::TF_ExportacaoProdutosExpedidos;
using edoc::TransferenciaEtiquetas;

// Orders 100 (origin, local), 200 (destination, local), 300 (destination, master only), 400 (an origin
// in the master). Products 11 and 12 (codes 1011, 1012), kit 20 (code 1020) made of 21, made of 22.
class TransferenciaEtiquetasDbTest : public CoreDbTest {
protected:
    // Reference rows go into both databases, so product 11 or client 7 means the same on either
    // side. Orders do not: 100 and 200 exist only locally and 300 only in the master, so a look-up
    // that finds 300 must have reached the master.
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so the flag is tested here
        // before a second database is made.
        if (IsSkipped())
            return;
        mestre_ = std::make_unique<TestDatabase>(GetParam());
        // The code under test reaches the master through this setting, not through mestre_, so it
        // has to be in place before a form or a transfer asks for its connections.
        ajustes_.set(QLatin1String(core::kAjusteBancoMestre), mestre_->url());
        for (const db::Database& d : {db(), mestre()}) {
            ex(d, "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (7, 'FRIGORIFICO NORTE')");
            // Category 1 keeps consistency rows and category 2 does not. Order 100 takes category
            // 1, so moving a box out of it also has to clear that box's consistency row.
            ex(d, "INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, GERA_CONSISTENCIA_ENTRADA)"
                  " VALUES (1, 'VENDA', 1)");
            ex(d, "INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, GERA_CONSISTENCIA_ENTRADA)"
                  " VALUES (2, 'EXPORTACAO', 0)");
            produto(d, 11, 1011, "PICANHA");
            produto(d, 12, 1012, "FRALDINHA");
            produto(d, 20, 1020, "KIT CHURRASCO");
            produto(d, 21, 1021, "KIT CORTES");
            produto(d, 22, 1022, "MAMINHA");
            // Two links make a chain, 20 to 21 to 22, so a box of product 22 needs two steps up
            // before it matches an item of kit 20.
            ex(d, "INSERT INTO KAVRO_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE) VALUES (20, 21)");
            ex(d, "INSERT INTO KAVRO_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE) VALUES (21, 22)");
        }
        // Situation F passes for an origin but is refused for a destination, which is why order
        // 100 is F while the destinations 200 and 300 are A.
        pedido(db(), 100, "F", 1);
        item(db(), 1001, 100, 11);
        item(db(), 1002, 100, 12);
        caixa(db(), 1, 1001, "CX-0001", 11, 20.5);
        caixa(db(), 2, 1001, "CX-0002", 11, 19.5);
        caixa(db(), 3, 1002, "CX-0003", 12, 15.0);
        pedido(db(), 200, "A", 2);
        item(db(), 2001, 200, 11);
        item(db(), 2002, 200, 12);
        pedido(mestre(), 300, "A", 2);
        item(mestre(), 3001, 300, 11);
        item(mestre(), 3002, 300, 12);
        // The lots give each box a different SIF source: CX-0001 has a table item (4507) as well
        // as its own code (1111), CX-0003 has only its own code (2222), and CX-0002 has no lot at
        // all. They exist in the local database only.
        ex(db(), "INSERT INTO KAVRO_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SIF) VALUES (1, 1, '4507')");
        ex(db(), "INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_ITEM_TABELA_PCP, NUMERO_CAIXA, CODIGO_SIF)"
                 " VALUES (1, 1, 'CX-0001', '1111')");
        ex(db(), "INSERT INTO KAVRO_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, CODIGO_SIF) VALUES (2, 'CX-0003', '2222')");
    }
    // This also runs after a skipped SetUp, when mestre_ is still null and reset() does nothing.
    void TearDown() override
    {
        // The connections opened through the setting are closed before the master goes, because
        // PostgreSQL refuses to drop a database that still has sessions.
        core::fechaConexoesDosAjustes();
        mestre_.reset();
        CoreDbTest::TearDown();
    }

    // Valid only once SetUp has passed its skip check, since it dereferences mestre_ without a
    // test.
    const db::Database& mestre() const { return mestre_->db(); }
    // The statement is sent as plain text with no parameters, so callers must write their own
    // quotes around string literals.
    static void ex(const db::Database& d, const QString& sql)
    {
        db::Query q(d);
        q.sql() << sql;
        q.execSql();
    }
    // The marker %1 appears twice, so the sequence also becomes the material code: produto(d, 11,
    // 1011, "PICANHA") writes (11, 1011, 'PICANHA', 0, 11). ROMANEIO_COMPOSICAO starts at 0, and
    // tests that need a composed product switch it on with an UPDATE.
    static void produto(const db::Database& d, int seq, int codigo, const char* descricao, int composicao = 0)
    {
        ex(d, QStringLiteral("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, ROMANEIO_COMPOSICAO, CODIGO_MATERIAL)"
                             " VALUES (%1, %2, '%3', %4, %1)")
                  .arg(seq)
                  .arg(codigo)
                  .arg(QLatin1String(descricao))
                  .arg(composicao));
    }
    // One number serves as both key and order number, so the value typed into the form equals the
    // key seen in the tables. Client 7 must already exist for the client name to be found.
    static void pedido(const db::Database& d, int seq, const char* situacao, int categoria)
    {
        ex(d, QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO,"
                             " SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (%1, %1, 1, 7, '%2', %3)")
                  .arg(seq)
                  .arg(QLatin1String(situacao))
                  .arg(categoria));
    }
    static void item(const db::Database& d, int seq, int pedido, int produto)
    {
        ex(d, QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO)"
                             " VALUES (%1, %2, %3)")
                  .arg(seq)
                  .arg(pedido)
                  .arg(produto));
    }
    // The fixed values are picked to tell kept columns from changed ones after a copy to the other
    // database: 77, 0.3, 1 and 5 must survive, account entry 99 must come out empty, and LIBERADO
    // must turn from 0 into 1.
    static void caixa(const db::Database& d, int id, int item, const char* numero, int produto, double peso)
    {
        db::Query q(d);
        q.sql() << "INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, NUMERO_CAIXA,"
                   " SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, ID_LOTE, DATA_PRODUCAO, PESO_EMBALAGEM, DISTRIBUIDO,"
                   " CODIGO_ALMOXARIFADO, SEQUENCIAL_CONTA_CORRENTE, LIBERADO)"
                   " VALUES (:ID, :ITEM, :NUMERO, :PRODUTO, :PESO, 1, 77, :DATA, 0.3, 1, 5, 99, 0)";
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("ITEM").setAsInteger(item);
        q.paramByName("NUMERO").setAsString(QLatin1String(numero));
        q.paramByName("PRODUTO").setAsInteger(produto);
        q.paramByName("PESO").setAsFloat(peso);
        // Day and month differ, so a swap of the two would show when the date is read back as
        // 01/12/2026.
        q.paramByName("DATA").setAsDate(QDate(2026, 12, 1));
        q.execSql();
    }
    // The boxes of the database as "number|item", by number.
    static QStringList caixas(const db::Database& d)
    {
        db::Query q(d);
        // The item key is enough to tell the order, since no two orders of the fixture share one:
        // 1001 and 1002 belong to 100, 2001 and 2002 to 200, 3001 and 3002 to 300.
        q.sql() << "SELECT NUMERO_CAIXA, SEQUENCIAL_ITEM_PEDIDO FROM KAVRO_VEN.ITEM_PEDIDO_LOTE ORDER BY NUMERO_CAIXA";
        q.open();
        QStringList l;
        for (; !q.eof(); q.next())
            l << q.field(0).asString() + "|" + q.field(1).asString();
        return l;
    }
    // Control rows are read from the local database whichever way a box went, so a move to the
    // master is checked here too.
    QStringList controles() const
    {
        return linhas("SELECT NUMERO_CAIXA, SEQUENCIAL_PEDIDO_ORIGEM, SEQUENCIAL_PEDIDO_DESTINO, USUARIO_TRANSFERENCIA"
                      "  FROM KAVRO_VEN.CONTROLE_ETIQUETA ORDER BY NUMERO_CAIXA");
    }
    // Every box of a side's grid, as the transfer takes them.
    std::vector<CaixaTransferencia> caixasDe(const QString& link, double pedido)
    {
        // The link must name the database that holds the order. The product argument 0 means no
        // product filter, and the rows are copied into the vector, so the result stays usable
        // after the query is gone.
        db::Query q;
        edoc::GradeCaixas grade(q);
        grade.prepara(edoc::conexoesTransferencia(), link);
        grade.abre(pedido, 0);
        std::vector<CaixaTransferencia> c;
        for (q.first(); !q.eof(); q.next())
            c.push_back(edoc::caixaDaGrade(q));
        return c;
    }

    ScopedSettings ajustes_;
    std::unique_ptr<TestDatabase> mestre_;
    // Texts pile up over the whole test, so a test that checks several cases calls clear() between
    // them.
    ui::ScopedScriptedDialogs dialogos_;
};

TEST_P(TransferenciaEtiquetasDbTest, TheGridShowsEachBoxWithItsProductTextAndTheLocalSif)
{
    // The three boxes cover the SIF rule: 4507 wins over 1111 for CX-0001, CX-0002 without a lot
    // still appears with an empty SIF, and CX-0003 falls back to 2222. The product code is padded
    // to eight digits, 1011 giving 00001011.
    db::Query q;
    edoc::GradeCaixas grade(q);
    grade.prepara(edoc::conexoesTransferencia(), QStringLiteral("LOCAL"));
    grade.abre(100, 0);
    QStringList l;
    for (q.first(); !q.eof(); q.next())
        l << QStringList{q.fieldByName("TIPO").asString(), q.fieldByName("NUMERO_CAIXA").asString(),
                         q.fieldByName("PRODUTO").asString(), q.fieldByName("CODIGO_SIF").asString()}
                 .join('|');
    // the table item's SIF before the lot's own
    EXPECT_EQ(l, QStringList({"LOCAL|CX-0001|00001011 - PICANHA|4507", "LOCAL|CX-0002|00001011 - PICANHA|",
                              "LOCAL|CX-0003|00001012 - FRALDINHA|2222"}));
    // The filter takes the product code, 1012, and not the sequence 12, which leaves only CX-0003.
    grade.abre(100, 1012);
    EXPECT_EQ(q.recordCount(), 1);

    // a master order's boxes carry 'REMOTO' and still their local SIF
    caixa(mestre(), 9, 3001, "CX-0001", 11, 20.5);
    // The master's box has key 9 but the number of a local lot. As the lots are local, 4507 can
    // only come from matching the number across the two databases.
    grade.prepara(edoc::conexoesTransferencia(), QStringLiteral("REMOTO"));
    grade.abre(300, 0);
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("TIPO").asString(), "REMOTO");
    EXPECT_EQ(q.fieldByName("CODIGO_SIF").asString(), "4507");
}

TEST_P(TransferenciaEtiquetasDbTest, TheOrderAndItemLookUpsRefuseWithTheirMessages)
{
    // Order 600 has the same situation as order 100, which shows that F is refused because of the
    // side it is used on.
    pedido(db(), 500, "C", 2);
    pedido(db(), 600, "F", 2);
    struct Caso {
        const char* nome;
        // A destination of 0 or an item of -1 skips that step. The item cannot use 0 for this,
        // because 0 is the form's value for all items.
        double origem, destino, itemOrigem;
        const char* mensagem;  // empty: accepted
    };
    // Each refused case stops at its last filled step. Equal orders uses 200 because 100, being
    // invoiced, could be refused as a destination for that reason instead. Item 1022 is a real
    // product that order 100 simply has no item for.
    const Caso casos[] = {
        {"an invoiced origin is found", 100, 0, -1, ""},
        {"an unknown origin", 999, 0, -1, "Pedido Inexistente ou já Faturado!"},
        {"a cancelled destination", 100, 500, -1, "Pedido Inexistente, Cancelado ou já Faturado!"},
        {"an invoiced destination", 100, 600, -1, "Pedido Inexistente, Cancelado ou já Faturado!"},
        {"equal orders", 200, 200, -1, "Pedido de Origem e Destino iguais, verifique!"},
        {"an item not in the order", 100, 200, 1022, "Item Pedido inexistente!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos_.clear();
        // A new form for each case keeps the orders and links found by the previous one from
        // leaking in.
        TF_ExportacaoProdutosExpedidos f;
        QString mensagem;
        try {
            // Setting the value does not start the look-up. The form is not shown and no focus
            // moves, so the exit handler is called by hand, here and in the other tests.
            f.nedtPedOrigem->setValue(c.origem);
            f.nedtPedOrigemExit();
            if (c.destino != 0) {
                f.nedtPedDestino->setValue(c.destino);
                f.nedtPedDestinoExit();
            }
            if (c.itemOrigem >= 0) {
                f.Edt_ItemOrigem->setValue(c.itemOrigem);
                f.Edt_ItemOrigemExit();
            }
        } catch (const Abort&) {
            // value(0) yields an empty string when no dialog was shown, where at(0) would stop the
            // program.
            mensagem = dialogos_.texts().value(0);
        }
        EXPECT_EQ(mensagem, QString::fromUtf8(c.mensagem));
    }

    // an order only in the master is found there
    TF_ExportacaoProdutosExpedidos f;
    f.nedtPedOrigem->setValue(100);
    f.nedtPedOrigemExit();
    f.nedtPedDestino->setValue(300);
    f.nedtPedDestinoExit();
    EXPECT_EQ(f.linkPedidoOrigem(), "LOCAL");
    EXPECT_EQ(f.linkPedidoDestino(), "REMOTO");
    EXPECT_EQ(f.lblClienteDestino->text(), "FRIGORIFICO NORTE");
    // Product 12 exists in both databases, but the item of order 300 only in the master, so the
    // item look-up has to follow the link found for the order.
    f.Edt_ItemDestino->setValue(1012);
    f.Edt_ItemDestinoExit();
    EXPECT_EQ(f.lblItemDestino->text(), "FRALDINHA");
}

TEST_P(TransferenciaEtiquetasDbTest, AllItemsAreRefusedOnAnOriginWithComposedOrSimilarProducts)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        const char* mensagem;
    };
    // One product is enough to block the whole order: composed marks only 12 and leaves 11 plain,
    // while similar names only 11 as a substituted product.
    const Caso casos[] = {
        {"composed", "UPDATE KAVRO_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 1 WHERE SEQUENCIAL_PRODUTO = 12",
         "O Pedido Origem possui itens com produto composto! É necessário transferir item a item!"},
        {"similar", "INSERT INTO KAVRO_VEN.GRUPO_PRODUTO (SEQUENCIAL_PRODUTO, PRODUTO_SUBSTITUIDO) VALUES (99, 11)",
         "O Pedido Origem possui itens com produto similar! É necessário transferir item a item!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both conditions are reset before each case, otherwise the composed flag of the first
        // would still be set when the similar one is tried.
        ex(db(), "UPDATE KAVRO_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 0");
        ex(db(), "DELETE FROM KAVRO_VEN.GRUPO_PRODUTO");
        ex(db(), QString::fromUtf8(c.preparo));
        dialogos_.clear();
        TF_ExportacaoProdutosExpedidos f;
        f.nedtPedOrigem->setValue(100);
        f.nedtPedOrigemExit();
        f.Edt_ItemOrigem->setValue(0);
        EXPECT_THROW(f.Edt_ItemOrigemExit(), Abort);
        EXPECT_EQ(dialogos_.texts(), QStringList{QString::fromUtf8(c.mensagem)});
        // The refused item must not leave a description behind, as if it had been accepted.
        EXPECT_TRUE(f.lblItemOrigem->text().isEmpty());
        // one item at a time is allowed
        f.Edt_ItemOrigem->setValue(1011);
        // The same form goes on working after the Abort. Item 1011 shows CX-0001 and CX-0002, and
        // is allowed even in the similar case, where 11 is the substituted product itself.
        f.Edt_ItemOrigemExit();
        EXPECT_EQ(f.Q_Origem.recordCount(), 2);
    }
}

TEST_P(TransferenciaEtiquetasDbTest, AnOriginWithoutComposedProductsMovesWholeWhenTheFormOpens)
{
    // Starts as true so that the check below also fails if the form never opened and the callback
    // never ran.
    bool controlesLivres = true;
    // The callback runs while the form is open modally, in place of a user. The dialog it receives
    // is the form declared below, and the reference cast throws if another dialog turns up.
    dialogos_.answerDialog(QStringLiteral("TF_ExportacaoProdutosExpedidos"), [&](QDialog& d) {
        auto& f = dynamic_cast<TF_ExportacaoProdutosExpedidos&>(d);
        controlesLivres = f.nedtPedOrigem->isEnabled() || f.Edt_ItemOrigem->isEnabled() || f.btnRetornaTodos->isEnabled();
        // Closing comes before returning, so the form's closing code has run by the time
        // vFinalizadaTransferencia is read.
        f.close();
        return int(QDialog::Accepted);
    });
    TF_ExportacaoProdutosExpedidos f;
    f.SetarPedidoOrigemDestino(100, 200);
    EXPECT_FALSE(controlesLivres);
    EXPECT_TRUE(f.vFinalizadaTransferencia);
    // Boxes find their new item by product: 11 goes from 1001 to 2001 and 12 from 1002 to 2002.
    // The keys stay the same because the move is inside one database.
    EXPECT_EQ(caixas(db()), QStringList({"CX-0001|2001", "CX-0002|2001", "CX-0003|2002"}));
    EXPECT_TRUE(dialogos_.texts().isEmpty()) << dialogos_.texts().join('\n').toStdString();
    // both sides told, the destination items marked as shipped
    EXPECT_EQ(linhas("SELECT SEQUENCIAL_ITEM_PEDIDO, EXPEDIDO FROM KAVRO_VEN.ITEM_PEDIDO ORDER BY 1"),
              QStringList({"1001|0", "1002|0", "2001|1", "2002|1"}));
    // The first procedure receives a box key and the second an item key. Only presence is checked,
    // so extra calls or another order do not fail the test.
    const QStringList chamadas = dbpackages::PKG_ITEM_PEDIDO_LOTE::chamadasRegistradas(db());
    for (const char* c : {"atualiza_consist_item_recepcao(1)", "atualiza_item_pedido(2001)", "atualiza_item_pedido(2002)",
                          "atualiza_item_pedido(1001)", "atualiza_item_pedido(1002)"})
        EXPECT_TRUE(chamadas.contains(QLatin1String(c))) << c;
    EXPECT_EQ(controles(), QStringList({"CX-0001|100|200|JOAO", "CX-0002|100|200|JOAO", "CX-0003|100|200|JOAO"}));
}

TEST_P(TransferenciaEtiquetasDbTest, AnItemByItemOriginMovesTheSelectedBoxesAfterTheQuestion)
{
    ex(db(), "UPDATE KAVRO_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 1 WHERE SEQUENCIAL_PRODUTO = 12");
    // The row keys run against the box keys: row 1 belongs to CX-0002, whose own key is 2. A
    // delete that matched on the key instead of the box number would remove the wrong row.
    ex(db(), "INSERT INTO KAVRO_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PEDIDO, NUMERO_CAIXA)"
             " VALUES (1, 100, 'CX-0002')");
    ex(db(), "INSERT INTO KAVRO_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, SEQUENCIAL_PEDIDO, NUMERO_CAIXA)"
             " VALUES (2, 100, 'CX-0001')");
    bool concluida = true;
    dialogos_.answerDialog(QStringLiteral("TF_ExportacaoProdutosExpedidos"), [&](QDialog& d) {
        auto& f = dynamic_cast<TF_ExportacaoProdutosExpedidos&>(d);
        EXPECT_TRUE(f.Edt_ItemOrigem->isEnabled());
        f.Edt_ItemOrigem->setValue(1011);
        f.Edt_ItemOrigemExit();
        f.Edt_ItemDestino->setValue(1011);
        f.Edt_ItemDestinoExit();
        EXPECT_TRUE(f.btnInsereSelecionado->isEnabled());
        // the second box only, answered Yes
        f.grdOrigem->selectionModel()->select(f.grdOrigem->model()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The answer is queued before the click, because the handler asks its question and waits
        // for the reply before it returns.
        dialogos_.answer(ui::Button::Yes);
        f.btnInsereSelecionadoClick();
        // Both grids are read again after the move. The origin grid is limited to item 1011, so it
        // goes from two boxes to one and CX-0003 does not count.
        EXPECT_EQ(f.Q_Origem.recordCount(), 1);
        EXPECT_EQ(f.Q_Destino.recordCount(), 1);
        f.close();
        // CX-0001 and CX-0003 are still in the origin, so closing the form must not report the
        // transfer as finished.
        concluida = f.vFinalizadaTransferencia;
        return int(QDialog::Accepted);
    });
    TF_ExportacaoProdutosExpedidos f;
    f.SetarPedidoOrigemDestino(100, 200);
    EXPECT_TRUE(f.similarComposicao());
    EXPECT_FALSE(concluida);
    EXPECT_EQ(caixas(db()), QStringList({"CX-0001|1001", "CX-0002|2001", "CX-0003|1002"}));
    EXPECT_EQ(controles(), QStringList({"CX-0002|100|200|JOAO"}));
    // the category of order 100 keeps consistency rows: the moved box's go
    EXPECT_EQ(linhas("SELECT NUMERO_CAIXA FROM KAVRO_VEN.CONSISTENCIA_ITEM_RECEPCAO"), QStringList({"CX-0001"}));
    EXPECT_EQ(dialogos_.shown().at(0).caption, ".:: Confirmação ::.");
}

TEST_P(TransferenciaEtiquetasDbTest, ABoxGoesToTheMasterUnderANewKeyAndComesBack)
{
    TransferenciaEtiquetas t(edoc::conexoesTransferencia());
    const LadoTransferencia local{100, "LOCAL", 0};
    const LadoTransferencia remoto{300, "REMOTO", 0};
    // The grid is in box number order, so cutting the list to one leaves CX-0001, whose local key
    // is 1.
    std::vector<CaixaTransferencia> uma = caixasDe("LOCAL", 100);
    uma.resize(1);
    const auto ida = t.transfere(uma, local, remoto);
    ASSERT_EQ(ida.movidas.size(), 1u);
    // Key 1 is free in the empty master, so a key other than 1 shows that a new one was drawn and
    // the old one was not copied.
    EXPECT_NE(ida.movidas[0].idNovo, 1);
    EXPECT_EQ(caixas(db()), QStringList({"CX-0002|1001", "CX-0003|1002"}));
    EXPECT_EQ(caixas(mestre()), QStringList({"CX-0001|3001"}));
    // the copy mapping: kept, cleared and fixed columns
    EXPECT_EQ(linhas(mestre(), "SELECT ID_LOTE, PESO, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO_EMBALAGEM, DISTRIBUIDO,"
                               " CODIGO_ALMOXARIFADO, SEQUENCIAL_CONTA_CORRENTE, LIBERADO, USUARIO_CRIACAO"
                               "  FROM KAVRO_VEN.ITEM_PEDIDO_LOTE"),
              QStringList({"77|20.5|01/12/2026|11|1|0.3|1|5||1|JOAO"}));
    EXPECT_EQ(controles(), QStringList({"CX-0001|100|300|JOAO"}));
    // Replication mode must be off on both sides once the transfer returns, or later work there
    // would still run under it.
    EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(db()));
    EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(mestre()));
    // The calls are read on the connection that belongs to the setting, the one the transfer works
    // through, and not on the fixture's own mestre() connection.
    EXPECT_TRUE(dbpackages::PKG_ITEM_PEDIDO_LOTE::chamadasRegistradas(core::conexaoDoAjuste(core::kAjusteBancoMestre))
                    .contains("atualiza_item_pedido(3001)"));

    // back again: another new key on the local side, the control row removed
    const auto volta = t.transfere(caixasDe("REMOTO", 300), remoto, local);
    ASSERT_EQ(volta.movidas.size(), 1u);
    // Local key 1 became free when the box left, and it is still not given back to it.
    EXPECT_NE(volta.movidas[0].idNovo, 1);
    EXPECT_EQ(valor("SELECT ID_ITEM_PEDIDO_LOTE FROM KAVRO_VEN.ITEM_PEDIDO_LOTE WHERE NUMERO_CAIXA = 'CX-0001'").toDouble(),
              volta.movidas[0].idNovo);
    EXPECT_EQ(caixas(db()), QStringList({"CX-0001|1001", "CX-0002|1001", "CX-0003|1002"}));
    EXPECT_TRUE(caixas(mestre()).isEmpty());
    // A control row stands for a box away from its origin, so the return deletes the 100 to 300
    // row instead of adding one from 300 to 100.
    EXPECT_TRUE(controles().isEmpty());
}

TEST_P(TransferenciaEtiquetasDbTest, BoxesMoveInsideTheMasterAndOntoKitItems)
{
    // REMOTO -> REMOTO: an update on the master only
    pedido(mestre(), 400, "F", 2);
    item(mestre(), 4001, 400, 12);
    caixa(mestre(), 40, 4001, "CX-4000", 12, 10);
    TransferenciaEtiquetas t(edoc::conexoesTransferencia());
    // Order 300 has items for 11 and 12, so the box of product 12 must land on 3002.
    t.transfere(caixasDe("REMOTO", 400), {400, "REMOTO", 0}, {300, "REMOTO", 0});
    EXPECT_EQ(caixas(mestre()), QStringList({"CX-4000|3002"}));
    const db::Database m = core::conexaoDoAjuste(core::kAjusteBancoMestre);
    // The call carries key 40, the one the box had before: a move within one database updates the
    // row and makes no copy.
    EXPECT_TRUE(dbpackages::PKG_ITEM_PEDIDO_LOTE::chamadasRegistradas(m).contains("atualiza_consist_item_recepcao(40)"));
    EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(m));

    // a component's box lands on the kit item, one and two composition levels down
    pedido(db(), 700, "A", 2);
    item(db(), 7001, 700, 20);
    pedido(db(), 710, "F", 2);
    item(db(), 7101, 710, 21);
    item(db(), 7102, 710, 22);
    caixa(db(), 71, 7101, "CX-7101", 21, 5);
    caixa(db(), 72, 7102, "CX-7102", 22, 5);
    // Order 700 holds only kit 20. CX-7101 (product 21) reaches it in one step and CX-7102 in two,
    // by way of 22, 21 and 20. Both end on item 7001.
    t.transfere(caixasDe("LOCAL", 710), {710, "LOCAL", 0}, {700, "LOCAL", 0});
    EXPECT_EQ(caixas(db()).filter("CX-71"), QStringList({"CX-7101|7001", "CX-7102|7001"}));
}

TEST_P(TransferenciaEtiquetasDbTest, MissingProductsAreListedOnceAndTheMovedBoxesStillGetTheirRows)
{
    // Order 800 takes only product 11. That strands CX-0003 and CX-0004, which share product 12,
    // and CX-0005 of product 13: three boxes but only two products to report.
    pedido(db(), 800, "A", 2);
    item(db(), 8001, 800, 11);
    caixa(db(), 4, 1002, "CX-0004", 12, 14.0);
    produto(db(), 13, 1013, "ACEM");
    item(db(), 1003, 100, 13);
    caixa(db(), 5, 1003, "CX-0005", 13, 9.0);
    TransferenciaEtiquetas t(edoc::conexoesTransferencia());
    // A missing product does not throw. The boxes that fit are moved and the rest are reported
    // through the result.
    const auto r = t.transfere(caixasDe("LOCAL", 100), {100, "LOCAL", 0}, {800, "LOCAL", 0});
    EXPECT_EQ(r.mensagemProdutosFaltantes,
              "Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos."
              "\r00001012 - FRALDINHA\r00001013 - ACEM");
    EXPECT_EQ(caixas(db()).filter("|8001"), QStringList({"CX-0001|8001", "CX-0002|8001"}));
    EXPECT_EQ(controles(), QStringList({"CX-0001|100|800|JOAO", "CX-0002|100|800|JOAO"}));
}

TEST_P(TransferenciaEtiquetasDbTest, AFailureInTheMastersInsertLeavesBothSidesAsTheyWere)
{
    TransferenciaEtiquetas t(edoc::conexoesTransferencia());
    // The failure waits for the second copy, so one box has already been written to the master and
    // there is real work to roll back.
    int copias = 0;
    t.aoPassarEtapa = [&](const QString& etapa) {
        if (etapa == QLatin1String(edoc::kEtapaCopiaCaixa) && ++copias == 2)
            throw Error(QStringLiteral("ORA-00001: restrição exclusiva violada"));
    };
    EXPECT_THROW(t.transfere(caixasDe("LOCAL", 100), {100, "LOCAL", 0}, {300, "REMOTO", 0}), Error);
    EXPECT_EQ(caixas(db()), QStringList({"CX-0001|1001", "CX-0002|1001", "CX-0003|1002"}));
    EXPECT_TRUE(caixas(mestre()).isEmpty());
    EXPECT_TRUE(controles().isEmpty());
    const db::Database m = core::conexaoDoAjuste(core::kAjusteBancoMestre);
    EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(db()));
    EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(m));
    // A transaction left open would swallow the next statements on that connection, so both are
    // checked after the error.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_FALSE(m.inTransaction());
}

TEST_P(TransferenciaEtiquetasDbTest, AFailingSecondCommitTakesTheCopiesBackSoEachBoxIsInOneDatabase)
{
    struct Caso {
        const char* nome;
        bool paraMestre;
    };
    // Both directions run because the source and the target of the copies change sides, and the
    // take-back has to work on either.
    for (const Caso c : {Caso{"local to master", true}, Caso{"master to local", false}}) {
        SCOPED_TRACE(c.nome);
        // The previous case leaves its two boxes behind, and the next one reuses keys 1 and 2, so
        // both tables are emptied first.
        ex(db(), "DELETE FROM KAVRO_VEN.ITEM_PEDIDO_LOTE");
        ex(mestre(), "DELETE FROM KAVRO_VEN.ITEM_PEDIDO_LOTE");
        const db::Database& fonte = c.paraMestre ? db() : mestre();
        const int item = c.paraMestre ? 1001 : 3001;
        caixa(fonte, 1, item, "CX-0001", 11, 20.5);
        caixa(fonte, 2, item, "CX-0002", 11, 19.5);
        TransferenciaEtiquetas t(edoc::conexoesTransferencia());
        // By this step the first commit has gone through and a rollback can no longer undo it. The
        // copies have to be deleted again by a separate step.
        t.aoPassarEtapa = [](const QString& etapa) {
            if (etapa == QLatin1String(edoc::kEtapaSegundoCommit))
                throw Error(QStringLiteral("conexão perdida"));
        };
        // The local side is order 100 when it gives boxes and 200 when it receives them, since an
        // invoiced order is not a valid destination.
        const LadoTransferencia local{c.paraMestre ? 100.0 : 200.0, "LOCAL", 0};
        const LadoTransferencia remoto{300, "REMOTO", 0};
        QString erro;
        try {
            if (c.paraMestre)
                t.transfere(caixasDe("LOCAL", 100), local, remoto);
            else
                t.transfere(caixasDe("REMOTO", 300), remoto, local);
        } catch (const Error& e) {
            erro = e.message();
        }
        // The message must keep the original cause and also name the boxes concerned, so that the
        // user knows which ones to look at.
        EXPECT_TRUE(erro.contains("conexão perdida")) << erro.toStdString();
        EXPECT_TRUE(erro.contains("CX-0001, CX-0002")) << erro.toStdString();
        const QStringList esperado = {QStringLiteral("CX-0001|%1").arg(item), QStringLiteral("CX-0002|%1").arg(item)};
        // The source still has both boxes on their old item and the target has none, so neither
        // box is lost or doubled.
        EXPECT_EQ(caixas(fonte), esperado);
        EXPECT_TRUE(caixas(c.paraMestre ? mestre() : db()).isEmpty());
    }
}

TEST_P(TransferenciaEtiquetasDbTest, TheUndoMovesEveryBoxBackOrRefusesAnItemByItemOrderStillHoldingBoxes)
{
    {
        // nothing left: True, silently
        TF_ExportacaoProdutosExpedidos f;
        // Order 200 holds no boxes yet, so there is nothing to undo and that counts as success.
        EXPECT_TRUE(f.DesfazerTransferenciaPedidoOrigemDestino(100, 200));
        EXPECT_TRUE(dialogos_.texts().isEmpty());
    }
    TransferenciaEtiquetas t(edoc::conexoesTransferencia());
    t.transfere(caixasDe("LOCAL", 100), {100, "LOCAL", 0}, {200, "LOCAL", 0});
    ASSERT_EQ(controles().size(), 3);
    {
        // an item-by-item origin whose destination still holds boxes
        ex(db(), "UPDATE KAVRO_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 1 WHERE SEQUENCIAL_PRODUTO = 12");
        TF_ExportacaoProdutosExpedidos f;
        // Product 12 was marked as composed after the transfer, so order 100 now counts as item by
        // item while 200 still holds its three boxes. The undo refuses and moves nothing.
        EXPECT_FALSE(f.DesfazerTransferenciaPedidoOrigemDestino(100, 200));
        ASSERT_EQ(dialogos_.texts().size(), 1);
        EXPECT_TRUE(dialogos_.texts().at(0).startsWith("Não é possível prosseguir com o Cancelamento"));
        // With the flag back at 0 the same undo can return the order as a whole.
        ex(db(), "UPDATE KAVRO_VEN.PRODUTO SET ROMANEIO_COMPOSICAO = 0");
    }
    dialogos_.clear();
    TF_ExportacaoProdutosExpedidos f;
    EXPECT_TRUE(f.DesfazerTransferenciaPedidoOrigemDestino(100, 200));
    EXPECT_TRUE(dialogos_.texts().isEmpty()) << dialogos_.texts().join('\n').toStdString();
    // Each box is back on the item it started from, found again by its product.
    EXPECT_EQ(caixas(db()), QStringList({"CX-0001|1001", "CX-0002|1001", "CX-0003|1002"}));
    EXPECT_TRUE(controles().isEmpty());
}

// TEST_P only declares tests with a parameter. This line supplies the backends they run on.
KAVRO_DB_TEST_SUITE(TransferenciaEtiquetasDbTest);

} // namespace
} // namespace kavro::test
