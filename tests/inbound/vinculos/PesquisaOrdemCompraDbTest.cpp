// The order search of the purchase-order link, the look-up of a typed number, the items made from an
// order and the invoice's totals from its linked orders, over a small world of orders.
#include "NotaEntradaTestSupport.h"
#include "dbpackages/PKG_ORDEM_COMPRA.h"
#include "inbound/vinculos/PesquisaOrdemCompra.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace kavro::test {
namespace {

// An order row for the tests. The defaults describe an order the search accepts, so a test names
// just the field it varies. Designated initialisers must follow the order of declaration, so
// moving a field can break the calls below.
struct OrdemTeste {
    int numero = 0;
    QString documento;
    // The supplier of the filter cases, with neither a head office nor branches, so that the group
    // rule adds no orders.
    int fornecedor = 9365;
    int empresa = 1;
    int enviada = 1;
    QString aprovada = QStringLiteral("S");
    bool baixada = false;
    // REAL has no value in VALOR_INDICE, so amounts stay as they are unless a test picks another
    // index.
    int indice = 9361;
    // Equals the default item, 10 at 100, but is not worked out from the items: a test with other
    // items keeps 1000 unless it says otherwise.
    double total = 1000;
    // Null means no expected delivery, which leaves the delay column null too.
    QVariant previsao{};
    // 0 stands for no purchase process: both process columns are then left without a value.
    int processo = 0;
    double descontos = 0, acrescimos = 0, ipi = 0;
};

// An item of an order. By default nothing of its 10 units has been received, so its order still
// has something pending.
struct ItemTeste {
    double quantidade = 10, recebida = 0, unitario = 100;
    // A number here, while the order's own approval is the text 'S' or 'N'.
    int aprovado = 1;
    int material = 9360;   // goods; 9361 a service
};

// Fixture for the order search and what is built on it. SetUp lays down suppliers, indexes and
// materials; each test adds its own orders, items and links.
class PesquisaOrdemCompraDbTest : public NotaEntradaDbTest {
protected:
    // The invoice's day. The index values in SetUp carry the same date, since the search converts
    // with the value of this day.
    QDate emissao{2026, 3, 10};

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // The skip in the base SetUp does not end this function, so it has to be tested before the
        // first insert.
        if (IsSkipped())
            return;
        // a head office with two branches, a supplier of another group, one without a head office, and
        // the supplier of the filter cases
        for (const char* s : {"(9360, 'MATRIZ', '77000000000100', NULL)", "(9361, 'FILIAL A', '77000000000200', '77000000000100')",
                              "(9362, 'FILIAL B', '77000000000300', '77000000000100')", "(9363, 'OUTRO', '88000000000100', NULL)",
                              "(9364, 'SOZINHO', '99000000000100', NULL)", "(9365, 'FILTROS', '99100000000100', NULL)"})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES %1")
                     .arg(QLatin1String(s)));
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (9360, 'DOLAR')");
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (9361, 'REAL')");
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (9362, 'ZERADO')");
        // Three indexes for three cases on the invoice's day: 9360 has the value 5, 9362 the value
        // 0, and 9361 has no row at all. The last two must both count as 1.
        exec("INSERT INTO KAVRO_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (9360, '2026-03-10', 5)");
        exec("INSERT INTO KAVRO_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (9362, '2026-03-10', 0)");
        exec("INSERT INTO KAVRO_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, DESCRICAO) VALUES (9360, 1, 'GERAL')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, TIPO_MATERIAL) VALUES (9360, 'PARAFUSO', 9360, 1, 'M')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, TIPO_MATERIAL) VALUES (9361, 'MANUTENCAO', 9360, 1, 'S')");
        // A material without a type, to show that the invoice totals count it as goods and not as
        // a service.
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, TIPO_MATERIAL) VALUES (9362, 'SEM TIPO', 9360, 1, NULL)");
    }

    // Inserts the order first and then its items, under year 2026. Without an item list it gets
    // one default item; the order's total is stored as given and not checked against the items.
    void ordem(const OrdemTeste& o, const std::vector<ItemTeste>& itens = {ItemTeste{}})
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, NUMERO_ORDEM, CODIGO_EMPRESA,"
                << " CODIGO_FORNECEDOR, DATA_EMISSAO, VALOR_TOTAL, CODIGO_INDICE, ENVIADA, APROVADO, DATA_BAIXA, PREVISAO_ENTREGA,"
                << " ANO_PROCESSO, NUMERO_PROCESSO, VALOR_DESCONTOS, VALOR_ACRESCIMOS, IPI)"
                << " VALUES (2026, :N, :DOC, :EMP, :F, :E, :T, :I, :ENV, :APR, :BX, :PREV, :ANO, :PROC, :DESC, :ACR, :IPI)";
        q.paramByName("N").setAsFloat(o.numero);
        q.paramByName("DOC").setAsString(o.documento);
        q.paramByName("EMP").setAsFloat(o.empresa);
        q.paramByName("F").setAsFloat(o.fornecedor);
        q.paramByName("E").setAsDate(QDate(2026, 3, 1));
        q.paramByName("T").setAsFloat(o.total);
        q.paramByName("I").setAsFloat(o.indice);
        q.paramByName("ENV").setAsFloat(o.enviada);
        q.paramByName("APR").setAsString(o.aprovada);
        // The type is set before the value because the value may be null, and a null carries no
        // type of its own. The same goes for the expected delivery and the process.
        q.paramByName("BX").setDataType(db::FieldType::Date);
        q.paramByName("BX").setValue(o.baixada ? QVariant(QDate(2026, 3, 5)) : QVariant());
        q.paramByName("PREV").setDataType(db::FieldType::Date);
        q.paramByName("PREV").setValue(o.previsao);
        q.paramByName("ANO").setDataType(db::FieldType::Float);
        q.paramByName("PROC").setDataType(db::FieldType::Float);
        // Process 801 gives 2026/801. Otherwise both parameters keep their type and have no value.
        if (o.processo) {
            q.paramByName("ANO").setAsFloat(2026);
            q.paramByName("PROC").setAsFloat(o.processo);
        }
        q.paramByName("DESC").setAsFloat(o.descontos);
        q.paramByName("ACR").setAsFloat(o.acrescimos);
        q.paramByName("IPI").setAsFloat(o.ipi);
        q.execSql();
        for (const ItemTeste& i : itens) {
            db::Query it(db());
            it.sql() << "INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
                     << " QUANTIDADE, QUANTIDADE_RECEBIDA, VALOR_UNITARIO, VALOR_TOTAL, APROVADO)"
                     << " VALUES (:S, 2026, :N, :M, :Q, :R, :U, :T, :A)";
            // Raised before use, so the first item gets 93601 and the keys go on across the orders
            // of a test without repeating.
            it.paramByName("S").setAsFloat(++item_);
            it.paramByName("N").setAsFloat(o.numero);
            it.paramByName("M").setAsFloat(i.material);
            it.paramByName("Q").setAsFloat(i.quantidade);
            it.paramByName("R").setAsFloat(i.recebida);
            it.paramByName("U").setAsFloat(i.unitario);
            // The item's total is derived from quantity and price, for example 2 at 100 gives 200.
            // The received quantity does not reduce it.
            it.paramByName("T").setAsFloat(i.quantidade * i.unitario);
            it.paramByName("A").setAsFloat(i.aprovado);
            it.execSql();
        }
    }
    // Writes the link row directly, without the handlers and checks of the entry screen. That lets
    // a test link an order to whichever invoice it needs.
    void vincula(int numeroOrdem, int nota)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                            " VALUES (%1, 2026, %2)")
                 .arg(nota)
                 .arg(numeroOrdem));
    }
    // The invoice as the search needs it, with the fixture's date. The last value, 1, matches the
    // default company of the test orders.
    inbound::NotaPesquisaOrdem nota(const char* cnpj) const { return {QString::fromLatin1(cnpj), emissao, 1}; }

    // The search's rows by document number.
    std::map<QString, std::map<QString, QVariant>> pesquisa(const inbound::NotaPesquisaOrdem& n)
    {
        // Prepare, set the SQL, bind, open: the test that reads the payment forms again follows
        // the same order on a query of its own.
        db::Query q(db());
        inbound::preparaPesquisaOrdem(q);
        q.sql() = QStringList{inbound::sqlPesquisaOrdemCompra()};
        inbound::vinculaPesquisaOrdem(q, n);
        q.open();
        std::map<QString, std::map<QString, QVariant>> linhas;
        for (q.first(); !q.eof(); q.next()) {
            // Rows are filed by document number, so two rows with the same document would share
            // one entry. The size of the map therefore counts documents, not rows.
            auto& l = linhas[q.fieldByName(QStringLiteral("Documento")).asString()];
            // Keeps each column as a QVariant under its name, so a null stays distinguishable from
            // 0 or an empty text.
            for (int i = 0; i < q.fieldCount(); ++i)
                l[q.field(i).fieldName()] = q.field(i).value();
        }
        return linhas;
    }
    // Reduces the search to the document numbers, for tests that ask only which orders come up.
    // Being a set, it compares without regard to the order of the rows.
    std::set<QString> documentos(const inbound::NotaPesquisaOrdem& n)
    {
        std::set<QString> r;
        for (const auto& [doc, l] : pesquisa(n))
            r.insert(doc);
        return r;
    }

private:
    int item_ = 93600;
};

// The orders differ only in their supplier and otherwise keep the defaults, so the group alone
// decides what each invoice finds.
TEST_P(PesquisaOrdemCompraDbTest, TheSearchFindsTheOrdersOfTheSuppliersGroup)
{
    ordem({.numero = 60, .documento = "OC-60", .fornecedor = 9360});
    ordem({.numero = 61, .documento = "OC-61", .fornecedor = 9361});
    ordem({.numero = 62, .documento = "OC-62", .fornecedor = 9362});
    ordem({.numero = 63, .documento = "OC-63", .fornecedor = 9363});
    ordem({.numero = 64, .documento = "OC-64", .fornecedor = 9364});
    // A branch finds as much as its head office. 77000000000200 is supplier 9361; its head office
    // 77000000000100 brings in OC-60, and through that head office also OC-62 of the other branch.
    const struct {
        const char* cnpj;
        std::set<QString> esperado;
    } casos[] = {
        {"99000000000100", {"OC-64"}},                     // no head office: its own orders
        {"77000000000100", {"OC-60", "OC-61", "OC-62"}},   // the head office: every branch
        {"77000000000200", {"OC-60", "OC-61", "OC-62"}},   // a branch: its head office and the other branch
        {"88000000000100", {"OC-63"}},                     // another group
    };
    for (const auto& c : casos)
        EXPECT_EQ(documentos(nota(c.cnpj)), c.esperado) << c.cnpj;
}

// Starts from an acceptable order, OC-70, and changes one thing in each of the others, so an order
// that wrongly appears or is missing points to its own filter.
TEST_P(PesquisaOrdemCompraDbTest, TheSearchLeavesOutWhatCannotBeReceived)
{
    // Two invoices that differ in their situation, because a link holds an order back only while
    // its invoice is still open.
    const int aberta = insereNota(Nota{.numero = 9370});
    const int fechada = insereNota(Nota{.numero = 9371, .situacao = QStringLiteral("F")});
    ordem({.numero = 70, .documento = "OC-70"});
    ordem({.numero = 71, .documento = "OC-71", .empresa = 2});
    // Ordered 10 and received 10: nothing is pending, so the order is left out.
    ordem({.numero = 72, .documento = "OC-72"}, {ItemTeste{.quantidade = 10, .recebida = 10}});
    ordem({.numero = 73, .documento = "OC-73", .enviada = 0});
    ordem({.numero = 74, .documento = "OC-74", .aprovada = QStringLiteral("N")});
    ordem({.numero = 75, .documento = "OC-75", .baixada = true});
    // The order itself is approved but its single item is not, which is enough to leave it out.
    ordem({.numero = 76, .documento = "OC-76"}, {ItemTeste{.aprovado = 0}});
    ordem({.numero = 77, .documento = "OC-77"});
    ordem({.numero = 78, .documento = "OC-78"});
    // The first item is complete and the second still lacks 1 of 5. One pending item keeps the
    // order in the search.
    ordem({.numero = 79, .documento = "OC-79"}, {ItemTeste{.quantidade = 10, .recebida = 10}, ItemTeste{.quantidade = 5, .recebida = 4}});
    // OC-77 hangs on the open invoice and is left out. OC-78 hangs on the closed one and is
    // offered again, as it still has quantity pending.
    vincula(77, aberta);
    vincula(78, fechada);
    EXPECT_EQ(documentos(nota("99100000000100")), (std::set<QString>{"OC-70", "OC-78", "OC-79"}));
}

// Checks the calculated columns with three orders: one with a quotation and a real index value,
// one with payment forms and an index of 0, and one with neither process nor expected delivery.
TEST_P(PesquisaOrdemCompraDbTest, TheSearchsColumnsDelayIndexFactorAndPaymentCondition)
{
    exec("INSERT INTO KAVRO_MAT.PROCESSO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2026, 801)");
    exec("INSERT INTO KAVRO_MAT.PROCESSO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2026, 802)");
    // Only process 801 has a quotation, so the payment text of 802 has to come from its payment
    // forms instead.
    exec("INSERT INTO KAVRO_MAT.COTACAO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2026, 801)");
    // Has 50 characters, so the search's cut at 40 shows: the expected text stops after ALMOXARI.
    exec("INSERT INTO KAVRO_MAT.CONDICAO_PAGAMENTO_COMPRA (CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) VALUES (9380, "
         "'30/60/90 DIAS APOS A ENTREGA NO ALMOXARIFADO CENTR')");
    exec("INSERT INTO KAVRO_MAT.COTACAO_COMPRA_FORNECEDOR (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_CONDICAO_PAGAMENTO)"
         " VALUES (2026, 801, 9365, 9380)");
    exec("INSERT INTO KAVRO_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (9381, '30 DIAS')");
    exec("INSERT INTO KAVRO_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (9382, 'A VISTA')");
    // The form due later is inserted first and has the lower code. The expected 'A VISTA / 30
    // DIAS' can then come only from sorting by due date.
    exec("INSERT INTO KAVRO_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_FORMA_PAGAMENTO, DATA_VENCIMENTO)"
         " VALUES (2026, 802, 9365, 9381, '2026-04-10')");
    exec("INSERT INTO KAVRO_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_FORMA_PAGAMENTO, DATA_VENCIMENTO)"
         " VALUES (2026, 802, 9365, 9382, '2026-03-10')");
    // another supplier's forms in the same process are not this order's
    exec("INSERT INTO KAVRO_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_FORMA_PAGAMENTO, DATA_VENCIMENTO)"
         " VALUES (2026, 802, 9363, 9382, '2026-03-01')");
    // The delay is counted from the day the test runs, so the expected deliveries are set relative
    // to today and not as fixed dates.
    const QDate hoje = QDate::currentDate();
    ordem({.numero = 80, .documento = "OC-80", .indice = 9360, .previsao = hoje.addDays(5), .processo = 801},
          {ItemTeste{.quantidade = 10, .recebida = 4, .unitario = 100}});
    ordem({.numero = 81, .documento = "OC-81", .indice = 9362, .previsao = hoje.addDays(-3), .processo = 802});
    ordem({.numero = 82, .documento = "OC-82", .indice = 9361});
    auto linhas = pesquisa(nota("99100000000100"));
    // Stops here if an order is missing, because the map's operator[] below would quietly add an
    // empty entry for it.
    ASSERT_EQ(linhas.size(), 3u);
    auto& a = linhas[QStringLiteral("OC-80")];
    EXPECT_EQ(a["Ordem Compra"].toString(), QStringLiteral("2026/80"));
    EXPECT_EQ(a["Processo Compra"].toString(), QStringLiteral("2026/801"));
    // A delivery still five days off gives 0, not a negative delay.
    EXPECT_EQ(a["Atraso"].toInt(), 0);
    EXPECT_DOUBLE_EQ(a["Valor"].toDouble(), 5000);         // the index's value of the invoice's day
    EXPECT_DOUBLE_EQ(a["Vr.Pendente"].toDouble(), 3000);   // 6 pending at 100, times 5
    // The order's total in its own index, before the factor of 5 is applied.
    EXPECT_DOUBLE_EQ(a["Valor Índice"].toDouble(), 1000);
    EXPECT_EQ(a["Índice"].toString(), QStringLiteral("DOLAR"));
    EXPECT_EQ(a["Prazo Pagamento"].toString(), QStringLiteral("30/60/90 DIAS APOS A ENTREGA NO ALMOXARI"));
    auto& b = linhas[QStringLiteral("OC-81")];
    // Expected three days ago, hence 3.
    EXPECT_EQ(b["Atraso"].toInt(), 3);
    EXPECT_DOUBLE_EQ(b["Valor"].toDouble(), 1000);         // an index value of 0 counts 1
    EXPECT_EQ(b["Prazo Pagamento"].toString(), QStringLiteral("A VISTA / 30 DIAS"));
    auto& c = linhas[QStringLiteral("OC-82")];
    EXPECT_DOUBLE_EQ(c["Valor"].toDouble(), 1000);         // no value that day counts 1
    EXPECT_TRUE(c["Processo Compra"].isNull());
    // Without an expected delivery the delay is null, which is not the same as 0, that is, on
    // time.
    EXPECT_TRUE(c["Atraso"].isNull());
    EXPECT_TRUE(c["Prazo Pagamento"].isNull());
    // The function takes the order number first and then the year. An unknown order gives an empty
    // text and no error; QString() also equals an empty non-null string, so the two are not told
    // apart here.
    EXPECT_EQ(dbpackages::PKG_ORDEM_COMPRA::CONCATENA_FORMA_PAGAMENTO(db(), 99999, 2026), QString());
}

// The payment forms are read once a result: a form added later shows at the next opening and at a
// refresh of the same query; a handler the caller set before still runs.
TEST_P(PesquisaOrdemCompraDbTest, ThePaymentFormsAreReadAgainForEachResult)
{
    exec("INSERT INTO KAVRO_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (9383, '30 DIAS')");
    // A form without a description still takes its place in the joined text, as an empty piece.
    exec("INSERT INTO KAVRO_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO) VALUES (9384, NULL)");
    const auto forma = [this](int processo, int codigo, const char* vencimento) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR,"
                            " CODIGO_FORMA_PAGAMENTO, DATA_VENCIMENTO) VALUES (2026, %1, 9365, %2, '%3')")
                 .arg(processo)
                 .arg(codigo)
                 .arg(QLatin1String(vencimento)));
    };
    // Orders 83 and 84 come from the process numbers less 720: 803 gives OC-83 and 804 gives
    // OC-84.
    for (int processo : {803, 804}) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.PROCESSO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO) VALUES (2026, %1)").arg(processo));
        ordem({.numero = processo - 720, .documento = QStringLiteral("OC-%1").arg(processo - 720), .processo = processo});
    }
    forma(803, 9383, "2026-04-10");
    db::Query q(db());
    int aberturas = 0;
    // Set before the query is prepared, so the preparation must keep this handler and not just put
    // its own in its place.
    q.beforeOpen = [&aberturas](db::Query&) { ++aberturas; };
    inbound::preparaPesquisaOrdem(q);
    q.sql() = QStringList{inbound::sqlPesquisaOrdemCompra()};
    inbound::vinculaPesquisaOrdem(q, nota("99100000000100"));
    // Goes through the open result again at each call and sorts the lines, so the check does not
    // depend on the order of the rows. A null payment text reads as empty, as in 'OC-84='.
    const auto prazos = [&q] {
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << q.fieldByName(QStringLiteral("Documento")).asString() + "=" + q.fieldByName(QStringLiteral("Prazo Pagamento")).asString();
        r.sort();
        return r;
    };
    q.open();
    EXPECT_EQ(prazos(), (QStringList{"OC-83=30 DIAS", "OC-84="}));
    // Due on 10 March, before the form of 10 April, so its empty text comes first and the result
    // starts with the separator: ' / 30 DIAS'.
    forma(803, 9384, "2026-03-10");   // without a description: an empty text, first by its due date
    q.close();
    q.open();
    EXPECT_EQ(prazos(), (QStringList{"OC-83= / 30 DIAS", "OC-84="}));
    // Added while the query is open. The refresh alone must bring it in, without closing the
    // query.
    forma(804, 9383, "2026-05-10");
    q.refresh();
    EXPECT_EQ(prazos(), (QStringList{"OC-83= / 30 DIAS", "OC-84=30 DIAS"}));
    // Two calls to open, two runs of the handler: the refresh does not fire it, so it cannot be
    // relied on to renew the forms there.
    EXPECT_EQ(aberturas, 2);
    // The function asked directly gives the same text as the search's column, leading separator
    // included.
    EXPECT_EQ(dbpackages::PKG_ORDEM_COMPRA::CONCATENA_FORMA_PAGAMENTO(db(), 83, 2026), QStringLiteral(" / 30 DIAS"));
}

// A number typed by hand must obey the same filters as the search, or it would let in an order the
// search does not offer.
TEST_P(PesquisaOrdemCompraDbTest, TheTypedNumberIsLookedUpUnderTheSearchsFilters)
{
    const int outraAberta = insereNota(Nota{.numero = 9390});
    // Two items on purpose: the look-up must still find one order, with the stored total of 1000
    // and not the 1200 the items add up to.
    ordem({.numero = 90, .documento = "OC-90"}, {ItemTeste{}, ItemTeste{.quantidade = 2}});
    ordem({.numero = 91, .documento = "OC-91", .empresa = 2});
    ordem({.numero = 92, .documento = "OC-92"});
    vincula(92, outraAberta);
    // The blanks around OC-90 are ignored. The others fail for their company, for the link to an
    // open invoice, for being empty and for not existing, and each gives `achou` false without an
    // error.
    const struct {
        const char* digitado;
        bool achou;
    } casos[] = {{"  OC-90 ", true}, {"OC-91", false}, {"OC-92", false}, {"", false}, {"OC-99", false}};
    for (const auto& c : casos) {
        const inbound::OrdemLocalizada o = inbound::localizaOrdemCompra(db(), nota("99100000000100"), QString::fromLatin1(c.digitado));
        EXPECT_EQ(o.achou, c.achou) << c.digitado;
        // The other fields are compared only for an order that was found; nothing is expected of
        // them otherwise.
        if (o.achou) {
            EXPECT_EQ(o.ano.toInt(), 2026);
            EXPECT_EQ(o.numero.toInt(), 90);
            EXPECT_EQ(o.data.toDate(), QDate(2026, 3, 1));
            EXPECT_DOUBLE_EQ(o.valor.toDouble(), 1000);
        }
    }
}

// Adds up the linked orders and writes the sums into an invoice row, once with discounts
// considered, once without, and once for an invoice with no orders.
TEST_P(PesquisaOrdemCompraDbTest, TheInvoiceTotalsComeFromItsLinkedOrders)
{
    // Adds the company's parameter row only if there is none. The UPDATE in the loop changes
    // nothing when the row is missing, and the discount setting would then have no effect.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA) SELECT 1 FROM KAVRO.CONFIG_KAVRO"
         " WHERE NOT EXISTS (SELECT 1 FROM KAVRO_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 1)");
    // Goods are 2 at 100 here plus the 300 of OC-101, whose material has no type: 500. The service
    // is 50, IPI 7 + 3 = 10, discounts 30 + 20 = 50, expenses 12. Both orders keep a stored total
    // of 1000, so these sums must come from the items.
    ordem({.numero = 100, .documento = "OC-100", .descontos = 30, .acrescimos = 12, .ipi = 7},
          {ItemTeste{.quantidade = 2, .unitario = 100}, ItemTeste{.quantidade = 1, .unitario = 50, .material = 9361}});
    ordem({.numero = 101, .documento = "OC-101", .descontos = 20, .ipi = 3},
          {ItemTeste{.quantidade = 1, .unitario = 300, .material = 9362}});
    const int comOrdens = insereNota(Nota{.numero = 9400});
    const int semOrdens = insereNota(Nota{.numero = 9401});
    vincula(100, comOrdens);
    vincula(101, comOrdens);
    // One expected result. The two flags tell whether the callback for the discount and the one
    // for the expenses ran, apart from the value left in the field.
    struct Caso {
        int nota;
        int consideraDesconto;
        double produtos, servicos, ipi, desconto, despesas;
        bool saidaDesconto, saidaDespesas;
    };
    const Caso casos[] = {
        {comOrdens, 1, 500, 50, 10, 50, 12, true, true},
        {comOrdens, 0, 500, 50, 10, 0, 12, true, true},   // services: the discount is written, as 0
        {semOrdens, 1, 0, 0, 0, 8, 9, false, false},     // discount and expenses untouched
    };
    for (const Caso& c : casos) {
        // The first two cases share an invoice, so the setting is added as the last digit to tell
        // them apart in a failure message.
        SCOPED_TRACE(c.nota * 10 + c.consideraDesconto);
        // Has to be written before the totals are taken, since the setting is read from the table
        // and not passed in.
        exec(QStringLiteral("UPDATE KAVRO_MAT.PARAMETRO_MATERIAIS SET CONSIDERA_DESC_OC_NE = %1 WHERE CODIGO_EMPRESA = 1").arg(c.consideraDesconto));
        // The linked orders are handed over as an open query with year and number, which is enough
        // for the totals to find each order and its items.
        db::Query ordens(db());
        ordens.sql() << "SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE"
                     << " WHERE SEQUENCIAL_NOTA_ENTRADA = :S ORDER BY NUMERO_ORDEM_COMPRA";
        ordens.paramByName("S").setAsFloat(c.nota);
        ordens.open();
        db::MemDataset notaRow;
        for (const char* f : {"TOTAL_PRODUTOS", "VALOR_SERVICO", "VALOR_IPI", "DESCONTOS", "DESPESAS_ACESSORIAS"})
            notaRow.addField(QString::fromLatin1(f), db::FieldType::Float);
        notaRow.open();
        notaRow.insert();
        // 99 is a marker: for the invoice without orders these three fields must become 0, so a
        // field that was skipped would show.
        for (const char* f : {"TOTAL_PRODUTOS", "VALOR_SERVICO", "VALOR_IPI"})
            notaRow.fieldByName(QString::fromLatin1(f)).setAsFloat(99);
        // 8 and 9 differ from each other and from the sums, so an untouched field can be told from
        // one that was written or swapped.
        notaRow.fieldByName(QStringLiteral("DESCONTOS")).setAsFloat(8);
        notaRow.fieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).setAsFloat(9);
        // Posted first, so the totals are applied to a row that is not being edited at that
        // moment.
        notaRow.post();
        bool desconto = false, despesas = false;
        // The callbacks only note that they ran. With the discount not considered, 0 is written
        // and its callback still runs; without orders neither callback runs.
        inbound::aplicaTotaisOrdensCompra(notaRow, inbound::totaisOrdensCompra(ordens), [&] { desconto = true; }, [&] { despesas = true; });
        EXPECT_DOUBLE_EQ(notaRow.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).asFloat(), c.produtos);
        EXPECT_DOUBLE_EQ(notaRow.fieldByName(QStringLiteral("VALOR_SERVICO")).asFloat(), c.servicos);
        EXPECT_DOUBLE_EQ(notaRow.fieldByName(QStringLiteral("VALOR_IPI")).asFloat(), c.ipi);
        EXPECT_DOUBLE_EQ(notaRow.fieldByName(QStringLiteral("DESCONTOS")).asFloat(), c.desconto);
        EXPECT_DOUBLE_EQ(notaRow.fieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).asFloat(), c.despesas);
        EXPECT_EQ(desconto, c.saidaDesconto);
        EXPECT_EQ(despesas, c.saidaDespesas);
    }
}

} // namespace

// Supplies the parameter values the TEST_P cases of this suite need in order to run.
KAVRO_DB_TEST_SUITE(PesquisaOrdemCompraDbTest);

} // namespace kavro::test
