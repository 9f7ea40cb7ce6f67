// The "Documento" tab of the payable-title detail form: the charge and date exits as a table of
// exits and resulting fields, the value exit of a new title in each currency, and the currency exit
// with its day quote, exchange-closing panel and currency panels.
#include "TelaTituloFalsa.h"
#include "TitulosPagarTeste.h"

#include "core/U_KAVRO_Sessao.h"
#include "payables/EncargosTituloPagar.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <functional>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Works on one stored title that SetUp creates afresh; lista_ holds the open query and tela
// records the focus, visibility and captions that the exits ask for.
class EncargosTituloPagarDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the insert below would still run.
        if (IsSkipped())
            return;
        // The tables below count on these numbers: 2 percent of 500 is 10, and the due date of 10
        // June is the last day accepted as a discount limit.
        titulo(1, 500, "2026-06-10");
    }
    db::Field& f(const char* nome) { return lista_.q.fieldByName(QLatin1String(nome)); }
    // Stores a quote under the server's date, the date the tests also give as issue date and
    // expect in the day quote. QString::arg writes the number with a decimal point in any locale,
    // as SQL needs.
    void quote(int indice, double valor)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.VALOR_INDICE (CODIGO_INDICE, DATA, VALOR) VALUES (%1, '%2', %3)")
                 .arg(indice)
                 .arg(core::dataServidor().date().toString(Qt::ISODate))
                 .arg(valor));
    }
    Lista lista_;
    TelaTituloFalsa tela;
};

TEST_P(EncargosTituloPagarDb, TheChargeExitsAndTheFieldsTheyLeave)
{
    // The fields in antes are written in list order before the exit runs, and depois lists only
    // the fields to check after it. A null foco leaves the focus unchecked.
    struct Caso {
        const char* nome;
        QList<QPair<const char*, QVariant>> antes;
        // Takes both the query and the screen, so that exits needing only the query fit the same
        // table.
        std::function<void(db::Query&, ITelaTituloDetalhe&)> exit;
        QList<QPair<const char*, QVariant>> depois;
        const char* foco;
    };
    const auto data = [](int d) { return QVariant(QDate(2026, 6, d)); };
    // In the first case JUROS_MORA 2 on a value of 500 gives MORA_DIARIA 500 * 2 / 100 = 10, and
    // the typed VALOR_JUROS of 7 drops to 0. The second case goes the other way: a typed value
    // empties both daily fields. An expected QVariant() means that the field must be Null, not
    // zero.
    const Caso casos[] = {
        {"a daily interest percent of 2 on 500",
         {{"JUROS_MORA", 2}, {"VALOR_JUROS", 7}},
         [](db::Query& q, ITelaTituloDetalhe&) { moraPercExit(q); },
         {{"MORA_DIARIA", 10}, {"VALOR_JUROS", 0}},
         nullptr},
        {"an interest value then clears both daily fields",
         {{"JUROS_MORA", 2}, {"MORA_DIARIA", 10}, {"VALOR_JUROS", 5}},
         [](db::Query& q, ITelaTituloDetalhe&) { valorJurosExit(q); },
         {{"MORA_DIARIA", 0}, {"JUROS_MORA", 0}, {"VALOR_JUROS", 5}},
         nullptr},
        {"a fine percent", {{"JUROS_MULTA", 2}}, [](db::Query& q, ITelaTituloDetalhe&) { multaPercExit(q); }, {{"MULTA", 10}}, nullptr},
        {"a daily discount clears the discount and its date",
         {{"DESCONTO", 10}, {"DATA_DESCONTO", data(5)}, {"DESCONTO_DIARIO", 2}},
         [](db::Query& q, ITelaTituloDetalhe&) { descontoDiarioExit(q); },
         {{"DESCONTO", 0}, {"DATA_DESCONTO", QVariant()}, {"DESCONTO_DIARIO", 2}},
         nullptr},
        {"a discount clears the daily discount",
         {{"DESCONTO", 10}, {"DESCONTO_DIARIO", 2}},
         [](db::Query& q, ITelaTituloDetalhe& t) { descontoExit(q, t); },
         {{"DESCONTO", 10}, {"DESCONTO_DIARIO", 0}},
         "DBComboBox1"},
        {"no discount clears its date",
         {{"DESCONTO", 0}, {"DATA_DESCONTO", data(5)}},
         [](db::Query& q, ITelaTituloDetalhe& t) { descontoExit(q, t); },
         {{"DATA_DESCONTO", QVariant()}},
         "DBEdit16"},
        {"the discount type with a discount",
         {{"DESCONTO", 10}, {"DESCONTO_DIARIO", 2}},
         [](db::Query& q, ITelaTituloDetalhe& t) { tipoDescontoExit(q, t); },
         {{"DESCONTO_DIARIO", 0}},
         "DBDateEdit4"},
        {"a discount limit after the due date",
         {{"DESCONTO", 10}, {"DATA_DESCONTO", data(11)}},
         [](db::Query& q, ITelaTituloDetalhe& t) { dataDescontoExit(q, t); },
         {{"DATA_DESCONTO", QVariant()}},
         "DBDateEdit4"},
        {"a discount limit on the due date stays",
         {{"DESCONTO", 10}, {"DATA_DESCONTO", data(10)}},
         [](db::Query& q, ITelaTituloDetalhe& t) { dataDescontoExit(q, t); },
         {{"DATA_DESCONTO", data(10)}},
         nullptr},
        {"the due date left empty takes the original",
         {{"DATA_VENCIMENTO", QVariant()}, {"DATA_VENCIMENTO_ORIGINAL", data(20)}},
         [](db::Query& q, ITelaTituloDetalhe& t) { vencimentoOriginalExit(q, t); },
         {{"DATA_VENCIMENTO", data(20)}},
         nullptr},
    };
    // Fixes the workstation at 1 June 2026, before every date in the table, so that the day of the
    // run has no influence there.
    ScopedWorkstationClock relogio(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Reopening the title, together with the cancel at the end of the loop, gives each case
        // the stored row, so the cases don't depend on their order.
        lista_.abre(1);
        lista_.q.edit();
        for (const auto& [campo, valor] : c.antes)
            f(campo).setValue(valor);
        // A new screen and a new dialog script for each case, so that the first focus and the list
        // of boxes belong to this exit alone.
        TelaTituloFalsa t;
        ui::ScopedScriptedDialogs d;
        c.exit(lista_.q, t);
        for (const auto& [campo, valor] : c.depois) {
            // Null is checked apart because a cleared date has to be Null, while a cleared amount
            // has to be 0. Dates go through the same float comparison as the amounts.
            if (valor.isNull())
                EXPECT_TRUE(f(campo).isNull()) << campo;
            else
                EXPECT_DOUBLE_EQ(f(campo).asFloat(), db::convert::toFloat(valor)) << campo;
        }
        // value(0) returns an empty text when no focus was asked for, so a missing focus fails the
        // comparison instead of reading past the list.
        if (c.foco) {
            EXPECT_EQ(t.focos.value(0), QLatin1String(c.foco));
        }
        // One case alone has to show a box; the others must stay silent, including those that
        // clear fields.
        if (QLatin1String(c.nome) == QLatin1String("a discount limit after the due date")) {
            ASSERT_EQ(d.shown().size(), 1u);
            EXPECT_EQ(d.shown()[0].text,
                      QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!"));
        } else {
            EXPECT_TRUE(d.shown().empty());
        }
        // The net value on the row must equal a fresh calculation from the same row, so an exit
        // that changes a charge and leaves VALOR_LIQUIDO stale fails here.
        EXPECT_DOUBLE_EQ(f("VALOR_LIQUIDO").asFloat(), calculaValorLiquidoTitulo(lista_.q));
        lista_.q.cancel();
    }
}

TEST_P(EncargosTituloPagarDb, NothingInBrowseState)
{
    // No edit() follows, so the exits meet a row in Browse and must return without changing the
    // state or moving the focus.
    lista_.abre(1);
    for (const auto& exit : std::initializer_list<std::function<void()>>{
             [&] { moraPercExit(lista_.q); }, [&] { valorJurosExit(lista_.q); }, [&] { multaPercExit(lista_.q); },
             [&] { descontoDiarioExit(lista_.q); }, [&] { descontoExit(lista_.q, tela); }, [&] { tipoDescontoExit(lista_.q, tela); },
             [&] { dataDescontoExit(lista_.q, tela); }, [&] { vencimentoExit(lista_.q, tela); }, [&] { taxaBoletoExit(lista_.q); }})
        exit();
    EXPECT_EQ(lista_.q.state(), db::DatasetState::Browse);
    EXPECT_TRUE(tela.focos.isEmpty());
}

TEST_P(EncargosTituloPagarDb, TheDueDateIsRequired)
{
    lista_.abre(1);
    lista_.q.edit();
    f("DATA_VENCIMENTO").clear();
    ui::ScopedScriptedDialogs d;
    // The message and the focus must both come before the throw, since Abort leaves the exit at
    // once. The date is cleared only in the edit buffer.
    EXPECT_THROW(vencimentoExit(lista_.q, tela), Abort);
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("Atenção! Informe a data de vencimento! ")});
    EXPECT_EQ(tela.focos.value(0), QStringLiteral("DBDateEdit3"));
}

// The percentages are kept as typed on screen; the amounts are stored in cents.
TEST_P(EncargosTituloPagarDb, ThePercentAmountsAreNotRoundedOnScreenAndReadBackInCents)
{
    lista_.abre(1);
    lista_.q.edit();
    f("VALOR").setAsFloat(333.33);
    f("JUROS_MORA").setAsFloat(1.5);
    moraPercExit(lista_.q);
    // 1.5 * 333.33 / 100 is 4.99995, and the field must hold it unrounded until the row is saved.
    EXPECT_DOUBLE_EQ(f("MORA_DIARIA").asFloat(), 1.5 * 333.33 / 100);
    lista_.grava();
    lista_.abre(1);
    // Only saving and reopening brings the cents: 4.99995 reads back as 5.00.
    EXPECT_DOUBLE_EQ(f("MORA_DIARIA").asFloat(), 5.0);
}

TEST_P(EncargosTituloPagarDb, TheValueExitOfANewTitleInEachCurrency)
{
    // The same index can be national or foreign, depending on nacional. With a foreign one
    // VALOR_TOTAL stays 100 in the title's currency, and VALOR_TITULO becomes 100 * 5.2 = 520.
    const struct {
        const char* nome;
        int nacional, indice;
        double cotacao, total, titulo;
    } casos[] = {
        {"national index with quote 1", 1, 1, 1, 100, 100},
        {"another index with quote 5.2", 1, 2, 5.2, 100, 520},
        {"the national currency has another code", 2, 1, 5.2, 100, 520},
        {"the national index of that installation", 2, 2, 1, 100, 100},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET MOEDA_NACIONAL = %1").arg(c.nacional));
        // Without the delete, the 5.2 stored for index 2 by the second case would still be there
        // in the fourth, which expects a quote of 1.
        exec("DELETE FROM KAVRO_FIN.VALOR_INDICE");
        // A quote of 1 is not stored: those cases check that the exit arrives at 1 with no row in
        // VALOR_INDICE.
        if (c.cotacao != 1)
            quote(c.indice, c.cotacao);
        Lista l;
        l.abre(1);
        l.q.append();
        l.q.fieldByName("CODIGO_INDICE").setAsFloat(c.indice);
        // Must be the date quote() writes, or the exit would look for the quote of another day.
        l.q.fieldByName("DATA_EMISSAO").setAsDate(core::dataServidor().date());
        l.q.fieldByName("VALOR").setAsFloat(100);
        int custos = 0;
        // The callback counts its calls, since the exit has to run it exactly once for each value
        // typed.
        valorExit(l.q, QStringLiteral("D"), [&] { ++custos; });
        EXPECT_EQ(custos, 1);
        EXPECT_DOUBLE_EQ(l.q.fieldByName("VALOR_TOTAL").asFloat(), c.total);
        EXPECT_DOUBLE_EQ(l.q.fieldByName("VALOR_TITULO").asFloat(), c.titulo);
        EXPECT_DOUBLE_EQ(l.q.fieldByName("VALOR_ATUALIZADO").asFloat(), 100 * c.cotacao);
        EXPECT_DOUBLE_EQ(l.q.fieldByName("VALOR_ABERTO").asFloat(), 100);
        EXPECT_DOUBLE_EQ(l.q.fieldByName("COTACAO_HOJE").asFloat(), c.cotacao);
        EXPECT_DOUBLE_EQ(l.q.fieldByName("VALOR_CAMBIO").asFloat(), c.cotacao);
        // Drops the appended row, so no case leaves a second title behind.
        l.q.cancel();
    }
}

TEST_P(EncargosTituloPagarDb, TheCurrencyExit)
{
    quote(2, 5.2);
    lista_.abre(1);
    lista_.q.edit();
    ui::ScopedScriptedDialogs d;
    // An empty typed code brings the message and the focus but no Abort: the panels are still set,
    // from the national currency that the row holds.
    indiceExit(lista_.q, tela, QString());
    EXPECT_EQ(d.texts(), QStringList{QStringLiteral("Moeda Inválida")});
    EXPECT_EQ(tela.focos.value(0), QStringLiteral("DBEdit4"));
    EXPECT_FALSE(tela.visivel(QStringLiteral("pnlFechamentoCambio"))) << "the exit goes on";

    f("CODIGO_INDICE").setAsFloat(2);
    // Set by hand to show the difference: a foreign currency keeps the closing value of 4.9, while
    // the return to the national one further down sets it to 0.
    f("VALOR_FECHAMENTO_CAMBIO").setAsFloat(4.9);
    indiceExit(lista_.q, tela, QStringLiteral("2"));
    EXPECT_EQ(f("DESCRICAO_INDICE").asString(), QStringLiteral("DOLAR"));
    // The day quote is text, with the server's date and three decimals after a comma, so 5.2
    // appears as "5,200".
    EXPECT_EQ(f("COTACAO_DIA").asString(), core::dataServidor().date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - 5,200"));
    EXPECT_TRUE(tela.visivel(QStringLiteral("lblCotacaoDia")));
    EXPECT_TRUE(tela.visivel(QStringLiteral("pnlFechamentoCambio")));
    EXPECT_TRUE(tela.visivel(QStringLiteral("pnlCotacao")));
    EXPECT_TRUE(tela.visivel(QStringLiteral("pnlMoedaEstrangeira")));
    EXPECT_EQ(tela.legendas.value(QStringLiteral("pnlMoedaEstrangeira")), QStringLiteral("US$"));
    EXPECT_DOUBLE_EQ(f("VALOR_FECHAMENTO_CAMBIO").asFloat(), 4.9);

    // Only the setting changes here; the next exit must already follow it, with the title neither
    // reopened nor changed.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET MOEDA_ESTRANGEIRA1 = 2");
    indiceExit(lista_.q, tela, QStringLiteral("2"));
    EXPECT_FALSE(tela.visivel(QStringLiteral("lblCotacaoDia"))) << "the first foreign currency shows no day quote";

    f("CODIGO_INDICE").setAsFloat(1);
    indiceExit(lista_.q, tela, QStringLiteral("1"));
    EXPECT_FALSE(tela.visivel(QStringLiteral("pnlFechamentoCambio")));
    EXPECT_FALSE(tela.visivel(QStringLiteral("pnlCotacao")));
    EXPECT_TRUE(tela.visivel(QStringLiteral("pnlMoedaNacional")));
    EXPECT_DOUBLE_EQ(f("VALOR_FECHAMENTO_CAMBIO").asFloat(), 0);
    f("CODIGO_INDICE").setAsFloat(2);
    // With VALOR_ABERTO at 0 the tab change has to reset COTACAO_HOJE from 5.2 to 0, though index
    // 2 still has its quote for the day.
    f("VALOR_ABERTO").setAsFloat(0);
    f("COTACAO_HOJE").setAsFloat(5.2);
    // A second screen, so that the panel and caption checked below can only come from the tab
    // change and not from the exits before it.
    TelaTituloFalsa aba;
    historicoPagamentoTabChange(lista_.q, aba);
    EXPECT_TRUE(aba.visivel(QStringLiteral("pnlCotacao")));
    EXPECT_EQ(aba.legendas.value(QStringLiteral("pnlMoedaEstrangeira")), QStringLiteral("US$"));
    EXPECT_DOUBLE_EQ(f("COTACAO_HOJE").asFloat(), 0) << "nothing open: no quote of today";
    EXPECT_DOUBLE_EQ(cotacaoIndice(2), 5.2);
    EXPECT_DOUBLE_EQ(cotacaoIndice(1), 1) << "a day without a quote";
    EXPECT_EQ(cifraIndice(1), QStringLiteral("R$"));
}

TEST_P(EncargosTituloPagarDb, ANationalTitleInBrowseIsPutIntoEditByTheClosingPanel)
{
    lista_.abre(1);
    // Unlike the exits above, this call opens the edit itself, because it has to write the zero
    // value and the empty date to the row.
    exibeFechamentoCambio(lista_.q, tela);
    EXPECT_EQ(lista_.q.state(), db::DatasetState::Edit);
    EXPECT_DOUBLE_EQ(f("VALOR_FECHAMENTO_CAMBIO").asFloat(), 0);
    EXPECT_TRUE(f("DATA_FECHAMENTO_CAMBIO").isNull());
}

// GoogleTest runs TEST_P bodies only for a suite that has been instantiated with its parameters.
KAVRO_DB_TEST_SUITE(EncargosTituloPagarDb);

} // namespace
} // namespace kavro::test
