// The payable-title list on one fixture: the status combinations, a key search under "Abertos", the
// search operators, a user who sees only his own titles, the payment columns over two banks and the
// computed values.
#include "BancoDemoTeste.h"
#include "TitulosPagarTeste.h"

#include "core/U_KAVRO_TextoSQL.h"
#include "payables/TituloPagarSql.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// A search of the list: field, operator, case mode and word, and the keys it lists.
struct CasoPesquisa {
    const char* nome;
    // Position in camposPesquisaTitulos(), counted from 0; the operators on offer depend on it as
    // well.
    int campo;
    const char* operador;
    PesquisaTitulos::Caixa caixa;
    const char* palavra;
    // Compared as a list, so the order counts: earliest due date first.
    QList<int> chaves;
};

// Five titles placed around today, with João as the user. By due date they run 3 (-20 days), 2
// (-5), 4 (+3), then 1 and 5 (+10), which is the order the expected lists follow. Title 5 is there
// to stay out of them until its kind is allowed to him.
class ListaTitulosPagarDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        if (IsSkipped())
            return;
        // The 1 in VISUALIZAR_TITULO_PAGAR lets João see title 4, which Ana created; the test of
        // the missing right sets it to 0.
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR) VALUES (1, 'João', 'JOAO', 1)");
        // Due dates are counted from today, so "overdue" and "not due" hold on whatever day the
        // tests run.
        const QDate hoje = QDate::currentDate();
        const auto dia = [&](int d) { return hoje.addDays(d).toString(Qt::ISODate); };
        titulo(1, 500, dia(10));                                   // open, not due
        titulo(2, 1000, dia(-5));                                  // open, overdue
        // The last two arguments are a further column and its SQL value. The value goes into the
        // statement as written, so the date brings its own quotes.
        titulo(3, 1500, dia(-20), QStringLiteral("DATA_BAIXA"), QStringLiteral("'%1'").arg(dia(-19)));   // settled, past due
        titulo(4, 999.99, dia(3), QStringLiteral("DATA_BAIXA"), QStringLiteral("'%1'").arg(dia(-1)));    // settled, not due
        // Another supplier and another creator make title 4 the one that the supplier-code search
        // finds alone and that the user's restriction hides.
        exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 11, USUARIO_CRIACAO = 'ANA' WHERE SEQUENCIAL_TITULO_PAGAR = 4");
        titulo(5, 50, dia(10));
        exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_ESPECIE_TITULO = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 5");   // TIT: not his
    }
};

// The flags are open, settled and overdue. Overdue on its own or beside open adds title 2; beside
// settled without open it drops title 4, which is settled but not due: N,S,S gives 3 and 2. No
// flag at all lists the same four titles as all three.
TEST_P(ListaTitulosPagarDb, TheEightStatusCombinations)
{
    struct Caso {
        const char *a, *l, *v;
        QList<int> chaves;
    } casos[] = {{"S", "N", "N", {1}},       {"S", "S", "N", {3, 4, 1}}, {"S", "N", "S", {2, 1}}, {"N", "S", "N", {3, 4}},
                 {"N", "S", "S", {3, 2}},    {"N", "N", "S", {2}},    {"S", "S", "S", {3, 2, 4, 1}}, {"N", "N", "N", {3, 2, 4, 1}}};
    Lista l;
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(QLatin1String(c.a), QLatin1String(c.l), QLatin1String(c.v)).toStdString());
        l.abre(0, QLatin1String(c.a), QLatin1String(c.l), QLatin1String(c.v));
        EXPECT_EQ(l.chaves(), c.chaves);
    }
    // The last argument is the company; the same three flags with company 2 must find nothing.
    l.abre(0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"), 2);
    EXPECT_TRUE(l.chaves().isEmpty()) << "company 2 has none";
}

TEST_P(ListaTitulosPagarDb, AKeySearchKeepsTheStatusSections)
{
    Lista l;
    l.pesquisa.campo = 1;
    l.pesquisa.operador = QStringLiteral("=");
    l.pesquisa.palavra = QStringLiteral("3");
    l.abre(0, QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"));
    // The search narrows what the flags let through and does not replace them: title 3 matches the
    // key but is settled, so it stays out.
    EXPECT_TRUE(l.chaves().isEmpty()) << "a settled title under \"Abertos\"";
    l.abre(0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    EXPECT_EQ(l.chaves(), QList<int>{3});
    // The search is emptied first, because its criterion would otherwise still narrow the opening
    // by key that follows.
    l.pesquisa = {};
    l.abre(3);
    EXPECT_EQ(l.chaves(), QList<int>{3}) << "the editor's key opens it whatever its state";
}

TEST_P(ListaTitulosPagarDb, TheSearchOperators)
{
    // The mixed-case name is what the Identico case below needs: its word "Boi" is compared as
    // typed. Title 4 has supplier 11 and so is missing from that result.
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET NOME_FANTASIA = 'Boi Gordo' WHERE CODIGO_FORNECEDOR = 10");
    using Caixa = PesquisaTitulos::Caixa;
    // The value cases sit on the boundary: title 2 is exactly 1000, so ">=" includes it and "<"
    // leaves it out, while title 4 at 999.99 falls below. "1.000,00" must be read as one thousand,
    // with a dot for thousands and a comma for decimals. Title 5, worth 50, appears nowhere
    // because its kind is not allowed.
    const CasoPesquisa casos[] = {
        {"Valor >= 1000", 9, ">=", Caixa::Maiusculas, "1000", {3, 2}},
        {"Valor < 1.000,00", 9, "<", Caixa::Maiusculas, "1.000,00", {4, 1}},
        {"Valor <>", 9, "<>", Caixa::Maiusculas, "500", {3, 2, 4}},
        {"a due date", 7, "=", Caixa::Maiusculas, "", {1}},
        {"Contendo upper-cased", 2, "Contendo", Caixa::Maiusculas, " du ", {3, 2, 4, 1}},
        {"Finalizado on the number", 0, "Finalizado", Caixa::Maiusculas, "2", {2}},
        {"Iniciado on the trade name", 5, "Iniciado", Caixa::Identico, "Boi", {3, 2, 1}},
        {"the supplier code", 10, "=", Caixa::Maiusculas, "11", {4}},
    };
    const QString vencimento1 = QDate::currentDate().addDays(10).toString(QStringLiteral("dd/MM/yyyy"));
    Lista l;
    for (const CasoPesquisa& c : casos) {
        SCOPED_TRACE(c.nome);
        l.pesquisa.campo = c.campo;
        l.pesquisa.operador = QLatin1String(c.operador);
        l.pesquisa.caixa = c.caixa;
        // The due date depends on today and cannot stand in the table, so the case of field 7
        // takes its word from here, in day/month/year form.
        l.pesquisa.palavra = c.campo == 7 ? vencimento1 : QString::fromUtf8(c.palavra);
        // Each case starts from a fresh statement, so an operator put into the text by the case
        // before cannot carry over.
        l.q.sql() = sqlListaTitulosPagar();
        l.abre(0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
        EXPECT_EQ(l.chaves(), c.chaves);
    }
    l.pesquisa.campo = 9;
    l.pesquisa.operador = QStringLiteral(">=");
    l.pesquisa.palavra = QStringLiteral("mil");
    l.q.sql() = sqlListaTitulosPagar();
    // A word that cannot be read as a number raises an error on a value field instead of giving an
    // empty list.
    EXPECT_THROW(l.abre(0), Error) << "a word that is no number";
    QStringList sql = sqlListaTitulosPagar();
    // The operator becomes part of the SQL text and is not a bound value, so one outside the known
    // set has to be refused.
    EXPECT_THROW(aplicaOperadorCriterio(sql, QStringLiteral("CRITERIO-09"), QStringLiteral("; DROP")), Error);
    // A value field offers comparisons alone; a text field starts with "Contendo".
    EXPECT_EQ(operadoresPesquisaTitulos(9), (QStringList{"=", "<", "<=", ">", ">=", "<>"}));
    EXPECT_EQ(operadoresPesquisaTitulos(0).first(), QStringLiteral("Contendo"));
}

// Title 1 carries invoice 70 by its key (no due-date rows): orders 501 and 502; title 2 is a due date
// of invoice 71: order 502 again. Title 4 carries invoice 70 too but has a due-date row of invoice 72
// (no orders), so only its due dates count.
TEST_P(ListaTitulosPagarDb, TheSalesOrderReferencesAndTheirSearches)
{
    // Order 501 has both references; 502 has no client reference. That shows a null being left out
    // of the joined text: title 1 reads "CL-1" with no comma after it.
    exec("INSERT INTO KAVRO_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DESCRICAO, NUMERO_REFERENCIA_FRIGORIFICO, NUMERO_REFERENCIA_CLIENTE)"
         " VALUES (501, 'Exportação', 'FR-1', 'CL-1')");
    exec("INSERT INTO KAVRO_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DESCRICAO, NUMERO_REFERENCIA_FRIGORIFICO, NUMERO_REFERENCIA_CLIENTE)"
         " VALUES (502, 'Mercado interno', 'FR-2', NULL)");
    exec("INSERT INTO KAVRO_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (1, 501, 'INV-1')");
    exec("INSERT INTO KAVRO_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (2, 502, 'INV-2')");
    exec("INSERT INTO KAVRO_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (3, 502, 'INV-3')");
    // Invoice 1 is tied to note 70 twice. Title 1 must still read "501,502", so an order reached
    // by two ties counts once.
    for (const char* v : {"(1, 70, 1)", "(2, 70, 2)", "(3, 71, 3)", "(4, 70, 1)"})
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE) VALUES %1")
                 .arg(QLatin1String(v)));
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 70 WHERE SEQUENCIAL_TITULO_PAGAR IN (1, 4)");
    exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR) VALUES (1, 71, 2)");
    exec("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR) VALUES (2, 72, 4)");
    Lista l;
    l.abre(0);
    // The text "<null>" keeps a null column apart from an empty one. The row is found first, as
    // the field belongs to whichever row is current.
    const auto texto = [&l](int chave, const char* coluna) {
        EXPECT_TRUE(l.localiza(chave));
        const db::Field& f = l.q.fieldByName(QLatin1String(coluna));
        return f.isNull() ? QStringLiteral("<null>") : f.asString();
    };
    EXPECT_EQ(texto(1, "NUMERO_ORDEM_VENDA"), QStringLiteral("501,502"));
    EXPECT_EQ(texto(1, "NUMERO_REFERENCIA_FRIGORIFICO"), QStringLiteral("FR-1,FR-2"));
    EXPECT_EQ(texto(1, "NUMERO_REFERENCIA_CLIENTE"), QStringLiteral("CL-1"));
    EXPECT_EQ(texto(2, "NUMERO_ORDEM_VENDA"), QStringLiteral("502"));
    EXPECT_EQ(texto(2, "NUMERO_REFERENCIA_CLIENTE"), QStringLiteral("<null>"));
    EXPECT_EQ(texto(4, "NUMERO_ORDEM_VENDA"), QStringLiteral("<null>")) << "its due dates, not the invoice's key";
    // Title 3 has no entry note, so there is nothing to join and the column is null.
    EXPECT_EQ(texto(3, "NUMERO_ORDEM_VENDA"), QStringLiteral("<null>"));

    using Caixa = PesquisaTitulos::Caixa;
    // The search works on the joined text, not on single orders: "502" is contained in the texts
    // of titles 2 and 1, while "=" needs the whole "501,502". "fr-1" is upper-cased before it is
    // compared; the Identico cases leave their word as typed.
    const CasoPesquisa casos[] = {
        {"an order contained", 11, "Contendo", Caixa::Maiusculas, "502", {2, 1}},
        {"the whole text", 11, "=", Caixa::Maiusculas, "501,502", {1}},
        {"a plant reference, lower case typed", 12, "Iniciado", Caixa::Maiusculas, "fr-1", {1}},
        {"a client reference", 13, "Finalizado", Caixa::Identico, "-1", {1}},
        {"a client reference of none", 13, "Contendo", Caixa::Identico, "CL-2", {}},
    };
    for (const CasoPesquisa& c : casos) {
        SCOPED_TRACE(c.nome);
        // value() gives an empty text for a position past the end, so this fails cleanly if the
        // field is missing from the list.
        EXPECT_EQ(camposPesquisaTitulos().value(c.campo).isEmpty(), false);
        l.pesquisa.campo = c.campo;
        l.pesquisa.operador = QLatin1String(c.operador);
        l.pesquisa.caixa = c.caixa;
        l.pesquisa.palavra = QString::fromUtf8(c.palavra);
        l.q.sql() = sqlListaTitulosPagar();
        l.abre(0);
        EXPECT_EQ(l.chaves(), c.chaves);
    }
    EXPECT_EQ(camposPesquisaTitulos().mid(11), (QStringList{"No. Ordem Venda", "No. Referência Frigorifico", "No. Referência Cliente"}));
    EXPECT_EQ(operadoresPesquisaTitulos(11).first(), QStringLiteral("Contendo"));
}

TEST_P(ListaTitulosPagarDb, AUserWithoutTheRightSeesHisOwnTitles)
{
    exec("UPDATE KAVRO_RH.FUNCIONARIO SET VISUALIZAR_TITULO_PAGAR = 0");
    Lista l;
    l.abre(0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    EXPECT_EQ(l.chaves(), (QList<int>{3, 2, 1})) << "title 4 is Ana's";
    // A user without an employee row is treated like one whose right is 0: he sees the titles he
    // created.
    exec("DELETE FROM KAVRO_RH.FUNCIONARIO");
    l.abre(0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    EXPECT_EQ(l.chaves(), (QList<int>{3, 2, 1})) << "no employee row";
    // One row of kind and user admits title 5. It comes after title 1, which has the same due
    // date.
    exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO_USUARIO (ID_ESPECIE_TITULO, USUARIO) VALUES (2, 'JOAO')");
    l.abre(0, QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S"));
    EXPECT_EQ(l.chaves(), (QList<int>{3, 2, 1, 5})) << "TIT allowed now";
}

TEST_P(ListaTitulosPagarDb, PaymentColumnsOverTwoBanksAndTheComputedValues)
{
    exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (237, 'Bradesco')");
    exec("INSERT INTO KAVRO_FIN.BANCO (CODIGO_BANCO, NOME) VALUES (341, 'Itaú')");
    exec("INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO) VALUES (1, 237)");
    exec("INSERT INTO KAVRO_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO) VALUES (2, 341)");
    exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA) VALUES (1, 1, '111')");
    exec("INSERT INTO KAVRO_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA) VALUES (2, 2, '222')");
    exec("INSERT INTO KAVRO_FIN.MOVIMENTO_BANCARIO (ID_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO) VALUES (1, 1, 'TED', '55')");
    exec("INSERT INTO KAVRO_FIN.MOVIMENTO_BANCARIO (ID_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, ESPECIE, DOCUMENTO) VALUES (2, 2, 'CHQ', '66')");
    const QString ontem = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    // Payment i uses movement i, so title 2 is paid from both banks. One arg() call fills both
    // places of %1.
    for (int i : {1, 2})
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, ID_MOVIMENTO_BANCARIO,"
                            " DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (%1, 2, %1, '%2', 100, 100)")
                 .arg(i)
                 .arg(ontem));
    // Title 1 has a single payment, over movement 1, and so shows real codes where title 2 shows
    // the words for several.
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, ID_MOVIMENTO_BANCARIO,"
                        " DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (3, 1, 1, '%1', 200, 200)").arg(ontem));
    // The fine is there for the updated value of the overdue title 2: 1000 + 10 - 200 = 810. The
    // open value leaves the fine out: 1000 - 200 = 800.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET VALOR_PAGO = 200, MULTA = 10 WHERE SEQUENCIAL_TITULO_PAGAR = 2");
    Lista l;
    l.abre(0, QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("S"));
    ASSERT_TRUE(l.localiza(2));
    // Two different banks cannot be shown in one column, so a word takes the place of the code, in
    // the gender of its column.
    EXPECT_EQ(l.q.fieldByName("CODIGO_BANCO_PAGAMENTO").asString(), QStringLiteral("DIVERSOS"));
    EXPECT_EQ(l.q.fieldByName("CODIGO_AGENCIA_PAGAMENTO").asString(), QStringLiteral("DIVERSAS"));
    EXPECT_EQ(l.q.fieldByName("NUMERO_CONTA_PAGAMENTO").asString(), QStringLiteral("DIVERSAS"));
    EXPECT_EQ(l.q.fieldByName("DOCUMENTO_PAGAMENTO").asString(), QStringLiteral("DIVERSOS"));
    EXPECT_DOUBLE_EQ(l.q.fieldByName("VALOR_ABERTO").asFloat(), 800);
    EXPECT_DOUBLE_EQ(l.q.fieldByName("VALOR_ATUALIZADO").asFloat(), 1000 + 10 - 200) << "overdue: the fine, less what is settled";
    EXPECT_EQ(l.q.fieldByName("SITUACAO").asString(), QString());
    ASSERT_TRUE(l.localiza(1));
    EXPECT_EQ(l.q.fieldByName("CODIGO_BANCO_PAGAMENTO").asString(), QStringLiteral("237"));
    EXPECT_EQ(l.q.fieldByName("NUMERO_CONTA_PAGAMENTO").asString(), QStringLiteral("111"));
    EXPECT_EQ(l.q.fieldByName("DOCUMENTO_PAGAMENTO").asString(), QStringLiteral("(TED) 55"));
    // 500 less the payment of 200. This test sets VALOR_PAGO for title 2 alone, so here the open
    // value has to follow the payment row.
    EXPECT_DOUBLE_EQ(l.q.fieldByName("VALOR_ABERTO").asFloat(), 300);
    EXPECT_EQ(l.q.fieldByName("DESC_TIPO_DESCONTO").asString(), QStringLiteral("%"));
    EXPECT_TRUE(l.q.fieldByName("COTACAO_DIA").asString().endsWith(QStringLiteral(" - 1,000")));
}

TEST_P(ListaTitulosPagarDb, TheCompanyListInItsTextOrder)
{
    db::Query q(db());
    q.sql() = sqlEmpresasTitulos();
    // The sort is hung on afterOpen before the query opens, so it runs on the loaded rows. In text
    // order "(" comes before "<", which puts "<Todas>" after the companies.
    q.afterOpen = [](db::Query& e) { e.sortOnFields(QStringLiteral("RAZAO_SOCIAL"), false); };
    q.open();
    QStringList textos;
    for (q.first(); !q.eof(); q.next())
        textos << q.fieldByName("RAZAO_SOCIAL").asString();
    EXPECT_EQ(textos, (QStringList{"( 01) Matriz", "( 02) Filial", "<Todas>"}));
}

KAVRO_DB_TEST_SUITE(ListaTitulosPagarDb);

// Runs on the demo database; title 58001 and order 9350 are part of its data and are not inserted
// here.
class ListaTitulosPagarDemoDb : public BancoDemoTeste {};

TEST_P(ListaTitulosPagarDemoDb, TheDemoTitleBehindAnExportOrderShowsItsReferences)
{
    db::Query q{QStringLiteral("Data_Base")};
    db::UpdateSQL upd;
    ValoresListaTitulos valores;
    EstadoTituloFalso estado;
    // Prepares the query together with its update statements, computed values and title state; the
    // parameters can be bound after that.
    montaListaTitulosPagar(q, upd, valores, estado);
    // The key brings the list down to one row. The parameters are bound by hand here, because this
    // test does not use the list helper of the fixture above.
    q.paramByName(QStringLiteral("chave")).setAsFloat(58001);
    q.paramByName(QStringLiteral("empresa")).setAsFloat(0);
    for (const char* s : {"aberto", "liquidado", "vencido"})
        q.paramByName(QLatin1String(s)).setAsString(QStringLiteral("S"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_ORDEM_VENDA")).asString(), QStringLiteral("9350"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_REFERENCIA_FRIGORIFICO")).asString(), QStringLiteral("FRG-9350"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_REFERENCIA_CLIENTE")).asString(), QStringLiteral("PO-88123"));
}

KAVRO_DB_TEST_SUITE(ListaTitulosPagarDemoDb);

} // namespace
} // namespace kavro::test
