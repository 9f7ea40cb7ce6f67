// The show and close decisions of the invoice editor, apart from its controls.
#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/nota/ExibicaoNotaDetalhe.h"

#include <gtest/gtest.h>

using namespace kavro::inbound::exibicao;
using kavro::inbound::estadoFinalTela;
using kavro::inbound::botoesSituacaoNota;
using kavro::inbound::situacaoBloqueiaNota;

// Checks decision functions that take plain codes, flags and dates and return which controls show,
// where they sit and what caption they carry, without building a form. The wider rules are laid
// out as tables of cases, looped over with a trace that names the failing row; the narrower ones
// are single calls. The tests keep no state between them, so their order does not matter. The
// button rules alone pass through a second step, which turns the list of button states into a
// lookup by control name before it is checked.
TEST(ExibicaoNotaDetalhe, NumberFieldsByConfiguration)
{
    struct Caso {
        int visualizaComplemento, documentoNota;
        bool documento, complemento, separador;
        int esquerdaDocumento, ordemDocumento, esquerdaComplemento, ordemComplemento;
    };
    // The separator shows in the one row where both fields are visible, {1, 0}. Positions and tab
    // orders follow documentoNota alone and are set for hidden fields too: {0, 0} still places the
    // hidden complement at 316 with order 4.
    const Caso casos[] = {
        {0, 0, true, false, false, 240, 3, 316, 4},
        {1, 0, true, true, true, 240, 3, 316, 4},
        // the complement takes the document's place and tab order
        {0, 1, false, false, false, 316, 4, 240, 3},
        {1, 1, false, true, false, 316, 4, 240, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.visualizaComplemento << "/" << c.documentoNota);
        const NumerosNota n = numerosNota(c.visualizaComplemento, c.documentoNota);
        EXPECT_EQ(n.documentoVisivel, c.documento);
        EXPECT_EQ(n.complementoVisivel, c.complemento);
        EXPECT_EQ(n.separadorVisivel, c.separador);
        EXPECT_EQ(n.esquerdaDocumento, c.esquerdaDocumento);
        EXPECT_EQ(n.ordemDocumento, c.ordemDocumento);
        EXPECT_EQ(n.esquerdaComplemento, c.esquerdaComplemento);
        EXPECT_EQ(n.ordemComplemento, c.ordemComplemento);
    }
}

TEST(ExibicaoNotaDetalhe, FinancialDistributionByTheCostSystemDate)
{
    const QDate dia(2026, 3, 10);
    struct Caso {
        const char* nome;
        bool nova;
        QDate sistema, entrada;
        bool visivel, bloqueiaTitulos;
    };
    // A new invoice needs just the system date and ignores the entry date; an existing one needs
    // an entry date on or after it. The title buttons are blocked for the new invoice only. A null
    // QDate sorts before valid dates, so a bare "entrada >= sistema" would show the group in the
    // last row: the missing system date needs its own check.
    const Caso casos[] = {
        {"new, date set", true, dia, {}, true, true},
        {"new, no date", true, {}, dia, false, false},
        {"existing, entered that day", false, dia, dia, true, false},
        {"existing, entered later", false, dia, dia.addDays(1), true, false},
        {"existing, entered before", false, dia, dia.addDays(-1), false, false},
        {"existing, no entry date", false, dia, {}, false, false},
        {"existing, no date", false, {}, dia, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const GrupoCusto g = grupoCusto(c.nova, c.sistema, c.entrada);
        EXPECT_EQ(g.visivel, c.visivel);
        EXPECT_EQ(g.bloqueiaBotoesTitulos, c.bloqueiaTitulos);
    }
}

TEST(ExibicaoNotaDetalhe, CaptionsByChartOfAccountsAndCountry)
{
    EXPECT_EQ(legendasEmpenho(1).legenda, "Conta Contábil");
    EXPECT_FALSE(legendasEmpenho(1).colunasContaVisiveis);
    EXPECT_EQ(legendasEmpenho(0).legenda, "Empenho");
    EXPECT_TRUE(legendasEmpenho(0).colunasContaVisiveis);

    // One code puts the same text in both captions. The other names the whole tax group but
    // returns an empty column caption.
    EXPECT_EQ(legendasPais(5860).grupoImpostos, "IVA");
    EXPECT_EQ(legendasPais(5860).colunaValorTotalItens, "IVA");
    EXPECT_EQ(legendasPais(1058).grupoImpostos, "ICMS/IPI/PIS/COFINS/ISS");
    EXPECT_TRUE(legendasPais(1058).colunaValorTotalItens.isEmpty());
}

TEST(ExibicaoNotaDetalhe, ButtonsBySituationAndOrigin)
{
    struct Caso {
        const char* situacao;
        bool baixar, conferir, protocolo, editavel;
    };
    // Just "V" enables b_baixar and just "F" enables btnProtocolo. "O" shows that locking the
    // invoice and enabling b_conferir_nota are separate decisions: it is locked, yet can still be
    // checked.
    const Caso casos[] = {
        {"A", false, true, false, true}, {"D", false, true, false, true}, {"V", true, true, false, true},
        {"L", false, true, false, true}, {"F", false, true, true, false}, {"C", false, false, false, false},
        {"R", false, false, false, false}, {"O", false, true, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        const auto b = estadoFinalTela(botoesSituacaoNota(QString::fromLatin1(c.situacao)));
        EXPECT_EQ(b.at(QStringLiteral("b_baixar")).habilitado, c.baixar);
        // b_reabrir has no column in the table because it comes out disabled in all eight
        // situations.
        EXPECT_EQ(b.at(QStringLiteral("b_reabrir")).habilitado, false);
        EXPECT_EQ(b.at(QStringLiteral("b_conferir_nota")).habilitado, c.conferir);
        EXPECT_EQ(b.at(QStringLiteral("btnProtocolo")).habilitado, c.protocolo);
        EXPECT_EQ(situacaoBloqueiaNota(QString::fromLatin1(c.situacao)), !c.editavel);
    }

    // Origin "R" switches off both groups whatever the second argument adds; with "M" that
    // argument alone decides the title buttons.
    EXPECT_FALSE(botoesOrigem(QStringLiteral("R"), 0).botoesTitulos);
    EXPECT_FALSE(botoesOrigem(QStringLiteral("R"), 0).ordensEItens);
    EXPECT_TRUE(botoesOrigem(QStringLiteral("M"), 0).botoesTitulos);
    EXPECT_TRUE(botoesOrigem(QStringLiteral("M"), 0).ordensEItens);
    EXPECT_FALSE(botoesOrigem(QStringLiteral("M"), 1).botoesTitulos);   // asset ICMS credit
}

TEST(ExibicaoNotaDetalhe, PanelsOfTheCategory)
{
    // The flags rank from left to right: the first wins over the other two, and the second over
    // the third, so at most one panel is chosen.
    EXPECT_TRUE(paineisComissao(true, true, true).contaCorrente);
    EXPECT_FALSE(paineisComissao(true, true, true).fechamentoEntidade);
    EXPECT_EQ(paineisComissao(false, true, true).tituloFechamento, "Fechamento Comissão Compra");
    EXPECT_EQ(paineisComissao(false, false, true).tituloFechamento, "Fechamento Frete Compra");
    const PaineisComissao nenhum = paineisComissao(false, false, false);
    EXPECT_FALSE(nenhum.contaCorrente || nenhum.fechamentoEntidade);

    // Visible needs the first value at 1 and both others at 0; each of the three refusals breaks
    // one of these conditions.
    EXPECT_TRUE(solicitanteVisivel(1, 0, 0));
    EXPECT_FALSE(solicitanteVisivel(0, 0, 0));
    EXPECT_FALSE(solicitanteVisivel(1, 1, 0));
    EXPECT_FALSE(solicitanteVisivel(1, 0, 1));
}

TEST(ExibicaoNotaDetalhe, ReceivablesTabOnlyForCompensatingCompaniesAndNoReturn)
{
    const TitulosReceber sim = titulosReceber(1, 0, 401);
    EXPECT_TRUE(sim.visivel);
    // 200 is what integer halving of 401 gives, the half pixel dropped. The height is the same
    // whether or not the tab shows.
    EXPECT_EQ(sim.alturaGrupoCusto, 200);
    EXPECT_TRUE(sim.tituloGrupoTitulos.isEmpty());
    // Either condition hides the tab by itself: a return in a compensating company, or a company
    // that does not compensate.
    for (const auto& [compensa, devolucao] : {std::pair{1, 1}, std::pair{0, 0}}) {
        const TitulosReceber nao = titulosReceber(compensa, devolucao, 401);
        EXPECT_FALSE(nao.visivel);
        EXPECT_EQ(nao.alturaGrupoCusto, 200);
        // The blanks around the caption are part of the expected text.
        EXPECT_EQ(nao.tituloGrupoTitulos, " Títulos a Pagar ");
    }
}

TEST(ExibicaoNotaDetalhe, CloseQuestions)
{
    struct Caso {
        const char* nome;
        bool abaVisivel;
        QVariant invoices, total;
        bool pergunta;
    };
    // A difference of one cent either way asks. The sum of thirds is added in binary floating
    // point and may miss 100.00 in its last bits, so amounts have to be compared as cents. A null
    // sum counts as nothing to compare, not as zero, and does not ask.
    const Caso casos[] = {
        {"one cent more", true, 100.00, 100.01, true},
        {"one cent less", true, 100.02, 100.01, true},
        {"equal", true, 100.00, 100.00, false},
        {"a sum of thirds", true, 33.33 + 33.33 + 33.34, 100.00, false},
        {"tab hidden", false, 100.00, 100.01, false},
        {"nothing summed", true, QVariant(), 100.01, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(perguntaDespesasInvoices(c.abaVisivel, c.invoices, c.total), c.pergunta);
    }
    // The flag silences the question even in situation "D"; without it, "V" still does not ask.
    EXPECT_TRUE(perguntaDivergencias(false, QStringLiteral("D")));
    EXPECT_FALSE(perguntaDivergencias(true, QStringLiteral("D")));
    EXPECT_FALSE(perguntaDivergencias(false, QStringLiteral("V")));
}
