/*
 * Checks what a new payable title holds at the moment its detail form opens: value, due date,
 * discount, and whether it is already stored. Each test prepares an invoice, registers an observer
 * for the form, runs the adding and then looks at the snapshot the observer took. The second
 * fixture builds on the first and switches on financial compensation, to follow open receivables
 * from the question put to the user to the rows that tie them to the new title.
 */
#include "TitulosPagarTestSupport.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "inbound/financeiro/InclusaoTitulosPagar.h"

#include <QDialog>

namespace kavro::test {
namespace {

// The title through the payable-title forms: what the new title holds when its detail form opens.
class TituloFormularioDbTest : public TitulosPagarDbTest {
protected:
    // The defaults of -999 and -1 cannot be mistaken for a real result, since zero days and zero
    // stored titles are both valid outcomes.
    struct Mostrado {
        bool visto = false;
        double chave = 0, valor = 0;
        qint64 diasVencimento = -999;
        QVariant desconto, tipoDesconto;
        QDate dataDesconto;
        int gravados = -1;       // titles of the invoice in the database at that moment
    };
    // Returns a snapshot that stays empty until the form opens, because the handler shares the
    // object and fills it later. Call it before adiciona(), and check visto before trusting the
    // other fields.
    std::shared_ptr<Mostrado> observaDetalhe(int nota)
    {
        auto m = std::make_shared<Mostrado>();
        dialogos().onDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [this, m, nota](QDialog&) {
            db::Query& t = fakes->tituloPagar.ultimo->titulos;
            m->visto = true;
            m->chave = t.fieldByName("SEQUENCIAL_TITULO_PAGAR").asFloat();
            m->valor = t.fieldByName("VALOR").asFloat();
            m->diasVencimento = entrada().daysTo(t.fieldByName("DATA_VENCIMENTO").asDate());
            m->desconto = t.fieldByName("DESCONTO").value();
            m->tipoDesconto = t.fieldByName("DESC_TIPO_DESCONTO").value();
            m->dataDesconto = t.fieldByName("DATA_DESCONTO").asDate();
            // Counted inside the handler, so it tells whether the title was stored before the form
            // opened and not what happened after it closed.
            m->gravados = titulosDaNota(nota).size();
            return 1;
        });
        return m;
    }
    void adiciona()
    {
        inbound::InclusaoTitulosPagar inclusao(editor);
        inclusao.executa();
    }
    QDate entrada() const { return editor.nota.fieldByName("DATA_ENTRADA").asDate(); }
    // A delivered purchase order of the invoice (company 1, supplier 101).
    void ordem(int nota, int numero, double valorTotal = 0)
    {
        // The order number doubles as the number of its purchase process, which is how prazo()
        // finds the same order. Commitment 77 is fixed and is read back in the cost test.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR,"
                            " ANO_PROCESSO, NUMERO_PROCESSO, VALOR_TOTAL, CODIGO_EMPENHO) VALUES (2026, %1, 1, 101, 2026, %1, %2, 77)")
                 .arg(numero)
                 .arg(valorTotal));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                            " VALUES (%1, 2026, %2)").arg(nota).arg(numero));
    }
    // Payment terms of the order's process: days after the issue date.
    void prazo(int numero, int dias)
    {
        // The number is used again as the code of the payment form, so each order can have one set
        // of terms.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.FORMA_PAGAMENTO (CODIGO_FORMA_PAGAMENTO, DESCRICAO, DIAS) VALUES (%1, 'PRAZO', %2)").arg(numero).arg(dias));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.PAGAMENTO_COMPRA (ANO_PROCESSO, NUMERO_PROCESSO, CODIGO_FORNECEDOR, CODIGO_FORMA_PAGAMENTO)"
                            " VALUES (2026, %1, 101, %1)").arg(numero));
    }
    void diasMinimo(int dias)
    {
        // Adds a row for company 1 and replaces nothing, so a test that calls it repeatedly has to
        // empty the table in between.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, DIAS_MINIMO_VENCIMENTO) VALUES (1, %1)").arg(dias));
    }
};

// The due date is the later of two: with a minimum of 10 days, terms of 5 give 10 and terms of 20
// give 20. With neither, the title falls due on the entry date.
TEST_P(TituloFormularioDbTest, TheDueDateIsTheMinimumOrTheLaterOfThePaymentTerms)
{
    struct Caso {
        const char* nome;
        int minimo;      // days; 0: no parameter
        int termos;      // days of the order's terms; -1: no order
        qint64 dias;
        // "S" is expected whenever the order has terms, even where the minimum of 10 days wins
        // over terms of 5.
        QString insere;
    };
    const Caso casos[] = {
        {"minimum days only", 10, -1, 10, ""},
        {"terms earlier than the minimum", 10, 5, 10, "S"},
        {"terms later than the minimum", 10, 20, 20, "S"},
        {"neither", 0, -1, 0, ""},
    };
    // Raised for each case with an order, since the rows of earlier cases stay in the database and
    // their keys may not repeat.
    int numero = 20;
    for (const Caso& c : casos) {
        // A minimum of 0 stands for no row at all, so the row of the case before has to go.
        exec("DELETE FROM KAVRO_FIN.PARAMETROS");
        if (c.minimo)
            diasMinimo(c.minimo);
        const int chave = nota(1000);
        if (c.termos >= 0) {
            ++numero;
            ordem(chave, numero);
            prazo(numero, c.termos);
            // Opens the invoice again, because its order was added after nota() had opened it.
            editor.abre(chave);
        }
        auto m = observaDetalhe(chave);
        adiciona();
        ASSERT_TRUE(m->visto) << c.nome;
        EXPECT_EQ(m->diasVencimento, c.dias) << c.nome;
        EXPECT_EQ(editor.estado_.InsereDataVencimentoTitulo, c.insere) << c.nome;
        EXPECT_DOUBLE_EQ(m->valor, 1000) << c.nome;
        EXPECT_EQ(m->gravados, 0) << c.nome << ": nothing stored before the user saves";
        dialogos().clear();
    }
}

// The invoice reaches its sales order through the return bulletin, and from there the payment
// condition and the item discounts. Of the discounts 1.5 and 2.5 the title gets 2.5, neither their
// sum nor their mean.
TEST_P(TituloFormularioDbTest, TheContractDiscountIsAPercentageNeverDatedBeforeToday)
{
    struct Caso {
        const char* nome;
        int diasEntrada;
        int diasCondicao;
        QDate dataDesconto;    // null: the due date
    };
    // An entry 1 day ago plus 28 days falls due in 27 days, and the discount ends on that date. An
    // entry 40 days ago fell due 12 days ago, so the discount is dated today instead.
    const Caso casos[] = {
        {"due after today", 1, 28, {}},
        {"due before today", 40, 28, hoje()},
    };
    exec("UPDATE KAVRO_VEN.PARAMETROS SET GERA_DESC_TIT_ACORDO_COMERCIAL = 1 WHERE CODIGO_EMPRESA = 1");
    exec("INSERT INTO KAVRO_VEN.CONDICAO_PAGAMENTO (CODIGO_CONDICAO_PAGAMENTO, DESCRICAO) VALUES (9781, 'CONDICAO')");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CONDICAO_PAGAMENTO) VALUES (9780, 1, 9781)");
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, DESCONTO_CONTRATUAL) VALUES (9780, 9780, 1.5)");
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, DESCONTO_CONTRATUAL) VALUES (9781, 9780, 2.5)");
    int boletim = 9780;
    for (const Caso& c : casos) {
        exec("DELETE FROM KAVRO_VEN.PARCELA_CONDICAO");
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PARCELA_CONDICAO (CODIGO_CONDICAO_PAGAMENTO, QUANTIDADE_DIAS) VALUES (9781, %1)").arg(c.diasCondicao));
        // A second instalment 30 days later; the expected due date follows the first one, 28 days
        // after entry and not 58.
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PARCELA_CONDICAO (CODIGO_CONDICAO_PAGAMENTO, QUANTIDADE_DIAS) VALUES (9781, %1)").arg(c.diasCondicao + 30));
        const int chave = nota(1000, c.diasEntrada);
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_ENTRADA)"
                            " VALUES (%1, 9780, %2)").arg(++boletim).arg(chave));
        auto m = observaDetalhe(chave);
        adiciona();
        ASSERT_TRUE(m->visto) << c.nome;
        EXPECT_EQ(m->diasVencimento, c.diasCondicao) << c.nome;
        EXPECT_DOUBLE_EQ(m->desconto.toDouble(), 2.5) << c.nome;
        EXPECT_EQ(m->tipoDesconto.toString(), "%") << c.nome;
        EXPECT_EQ(m->dataDesconto, c.dataDesconto.isNull() ? entrada().addDays(c.diasCondicao) : c.dataDesconto) << c.nome;
        EXPECT_EQ(editor.estado_.InsereDataVencimentoTitulo, "S") << c.nome;
        dialogos().clear();
    }
}

// The opposite of the usual course: with automatic insertion on, the title and its cost row are
// already in the database when the user first sees the form.
TEST_P(TituloFormularioDbTest, AutomaticInsertionStoresTheTitleWithItsCostShareBeforeTheFormOpens)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET INSERE_TITULO_AUTOMATICO_NF = 1");
    db::Query inicio(db());
    inicio.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET DATA_SISTEMA_CUSTO_NE = :D";
    // Dates the start of the cost system 30 days back.
    inicio.paramByName("D").setAsDate(hoje().addDays(-30));
    inicio.execSql();
    exec("UPDATE KAVRO_FIS.EMPRESA SET CODIGO_OBJETO_CUSTO = 88 WHERE CODIGO_EMPRESA = 1");
    const int chave = nota(1000);
    ordem(chave, 31, 500);
    // 975.31 already consumed by an advance: the new title is 24.69
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, ORIGEM) VALUES (9790, 1, 975.31, 'A')");
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR,"
                        " VALOR_PAGO) VALUES (9790, %1, 9790, 975.31)").arg(chave));
    editor.abre(chave);
    auto m = observaDetalhe(chave);
    adiciona();
    ASSERT_TRUE(m->visto);
    // One title is stored for the invoice at this point, where the tests without the setting
    // expect none. The advance of 975.31 is not counted.
    EXPECT_EQ(m->gravados, 1);
    // Compared in whole cents, because 1000 - 975.31 is not exactly 24.69 in binary.
    EXPECT_EQ(std::llround(m->valor * 100), 2469);
    db::Query custo(db());
    custo.sql() << "SELECT CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T";
    custo.paramByName("T").setAsFloat(m->chave);
    custo.open();
    ASSERT_EQ(custo.recordCount(), 1);
    // Cost object 88 comes from the company and commitment 77 from the order.
    EXPECT_EQ(custo.field(0).asInteger(), 88);
    EXPECT_EQ(custo.field(1).asInteger(), 77);
    // The order's 500 is half of the invoice's 1000, so its share is half of 24.69: 12.345, stored
    // as 12.35.
    EXPECT_DOUBLE_EQ(custo.field(2).asFloat(), 12.35);
}

class CompensacaoTitulosDbTest : public TituloFormularioDbTest {
protected:
    void SetUp() override
    {
        TituloFormularioDbTest::SetUp();
        // A skip in the base SetUp() returns from that method alone, so this one has to stop as
        // well before it uses the database.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, UTILIZA_COMPENSACAO_FINANCEIRA) VALUES (1, 1)");
    }
    void receber(int chave, double valor, bool liquidado)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, CODIGO_CLIENTE, VALOR, DATA_BAIXA)"
                << " VALUES (:C, 1, 101, :V, :B)";
        q.paramByName("C").setAsFloat(chave);
        q.paramByName("V").setAsFloat(valor);
        // The type is set first because an empty QVariant, used for an open receivable, carries
        // none of its own.
        q.paramByName("B").setDataType(db::FieldType::Date);
        q.paramByName("B").setValue(liquidado ? QVariant(hoje()) : QVariant());
        q.execSql();
    }
    // Compensation rows of the invoice: "receivable>title", by receivable.
    QStringList compensacoes(int nota)
    {
        db::Query q(db());
        q.sql() << "SELECT SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR FROM KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO"
                << " WHERE SEQUENCIAL_NOTA_ENTRADA = :N ORDER BY SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR";
        q.paramByName("N").setAsFloat(nota);
        q.open();
        QStringList out;
        // A row without a title is written with "-", so a receivable that was chosen but never
        // tied to a title shows up in the comparison.
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1>%2").arg(q.field(0).asInteger()).arg(q.field(1).isNull() ? QStringLiteral("-") : q.field(1).asString());
        return out;
    }
    // Must match the question to the letter: contains() on a string list compares whole texts.
    static constexpr const char* pergunta = "Existem Títulos a Receber abertos a compensar. Deseja utiliza-los?";
};

// Runs twice: a settled receivable alone brings no question, then an open one does. Answering No
// must still keep the compensation form from being created.
TEST_P(CompensacaoTitulosDbTest, TheOfferComesOnlyWithOpenReceivables)
{
    receber(9791, 40, true);
    nota(1000);
    // Key 0 will do, as this test ignores the snapshot and just needs the form to be answered.
    observaDetalhe(0);
    adiciona();
    EXPECT_FALSE(dialogos().texts().contains(pergunta));
    EXPECT_EQ(fakes->compensacao.criados, 0);

    receber(9792, 40, false);
    dialogos().clear();
    observaDetalhe(0);
    dialogos().answer(ui::Button::No);
    nota(1000);
    adiciona();
    EXPECT_TRUE(dialogos().texts().contains(pergunta));
    EXPECT_EQ(fakes->compensacao.criados, 0);
}

TEST_P(CompensacaoTitulosDbTest, TheChosenReceivablesGoToTheNewTitle)
{
    receber(9793, 40, false);
    receber(9794, 60, false);
    const int chave = nota(1000);
    // the dialog records the receivables chosen (one of the two)
    fakes->compensacao.configura = [](FakeTitulosCompensacao& f) { f.inserir = true; };
    dialogos().answer(ui::Button::Yes);
    dialogos().answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulos_Compensacao"), [this, chave](QDialog&) {
        // Plays the user's choice of 9794 out of two: its key goes into the IN clause list and a
        // row without a title is stored. The adding must then fill in the new title on that row
        // and leave 9793 alone.
        core::insereClausulaIn(3, 9794.0);
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER) VALUES (%1, 9794)").arg(chave));
        return 1;
    });
    auto m = observaDetalhe(chave);
    adiciona();
    EXPECT_TRUE(editor.estado_.InseriuCompensacao);
    EXPECT_EQ(fakes->compensacao.criados, 1);
    // The key is held as a double, and arg() would write a large one with an exponent, so it is
    // cast to an integer first.
    EXPECT_EQ(compensacoes(chave), QStringList{QStringLiteral("9794>%1").arg(qint64(m->chave))});
}

TEST_P(CompensacaoTitulosDbTest, WithoutAChoiceTheCompensatedReceivablesAlsoGoToTheNewTitle)
{
    receber(9795, 40, false);
    const int chave = nota(1000);
    // The receivable is already tied to title 9700. That row must stay, and the new title must get
    // a row of its own.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_COMPENSACAO (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_TITULO_PAGAR)"
                        " VALUES (%1, 9795, 9700)").arg(chave));
    dialogos().answer(ui::Button::No);
    auto m = observaDetalhe(chave);
    adiciona();
    EXPECT_FALSE(editor.estado_.InseriuCompensacao);
    QStringList esperado{"9795>9700", QStringLiteral("9795>%1").arg(qint64(m->chave))};
    QStringList lido = compensacoes(chave);
    // The query orders by number while these are texts: "9795>10001" sorts before "9795>9700".
    // Sorting both lists the same way keeps the comparison independent of the new key.
    esperado.sort();
    lido.sort();
    EXPECT_EQ(lido, esperado);
}

} // namespace

// TEST_P cases belong to the suite they name, so the derived fixture does not repeat those of its
// base and needs a line of its own.
KAVRO_DB_TEST_SUITE(TituloFormularioDbTest);
KAVRO_DB_TEST_SUITE(CompensacaoTitulosDbTest);

} // namespace kavro::test
