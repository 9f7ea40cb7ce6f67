// The taxes tab's decisions that need no database: the rounding of its checks and of a line's value, the CFOP picker's
// state rules, the buttons of both tax grids and the item search.
#include "inbound/itens/PesquisaItensNota.h"
#include "inbound/tributos/CfopNota.h"
#include "inbound/tributos/TributacaoNota.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

// The checks on an invoice's base rely on this rounding, so a change of rule moves the limit
// between an accepted and a refused amount.
TEST(TributacaoNota, ArredondaValorRoundsTheBinaryValueHalvesToEven)
{
    struct Caso {
        int casas;
        double valor;
        double esperado;
    };
    // 0.125 and 0.375 are exact in binary and so are true halves: the first goes down to 0.12 and
    // the second up to 0.38, each to the even digit. The sign makes no difference: -0.125 gives
    // -0.12. 1000.004 and 1000.006 are the amounts on either side of a total of 1000.00.
    const Caso casos[] = {
        {2, 1000.004, 1000.00}, {2, 1000.006, 1000.01}, {2, 0.125, 0.12}, {2, 0.375, 0.38},
        {2, 2.675, 2.67},       // its binary value lies just below 2.675
        {4, 1.23456, 1.2346},   {2, -0.125, -0.12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.casas << " " << c.valor);
        EXPECT_DOUBLE_EQ(arredondaValor(c.casas, c.valor), c.esperado);
    }
}

// A line's value, as both line dialogs write it: rate / 100 x base, not to the cent but at the
// column's six places, halves away from zero on the decimal value.
TEST(TributacaoNota, ALinesValueIsTheRateOverTheBaseAtSixPlaces)
{
    struct Caso {
        double base;
        double aliquota;
        double esperado;
    };
    // 1.0000005 at 100% has its half at the seventh decimal place and must give 1.000001, whatever
    // its binary value lies closest to. That is the opposite of arredondaValor, where 2.675 goes
    // down. A rate of 0 gives 0.
    const Caso casos[] = {
        {1000, 12, 120},
        {333.33, 7.65, 25.499745},      // 2,549.9745 / 100: not 25.50
        {1.0000005, 100, 1.000001},     // the half at the seventh place goes up
        {0.3333333, 3, 0.01},           // 0.009999999
        {250, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.base << " x " << c.aliquota);
        EXPECT_DOUBLE_EQ(valorImpostoLinha(c.base, c.aliquota), c.esperado);
    }
}

TEST(CfopNota, ExitAcceptsOrRefusesByTheStatesOfCompanyAndCounterpart)
{
    // The three refusals, one for each type of nature the states can call for: DE within the
    // state, EI with EX as the counterpart, FE for another state.
    const QString dentro = QStringLiteral("Não pode utilizar esta CFOP, pois não é de Dentro do Estado!");
    const QString exterior = QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação !");
    const QString fora = QStringLiteral("Não pode utilizar esta CFOP, pois não é Fora do Estado!");
    struct Caso {
        const char* ufEmpresa;
        const char* ufContraparte;
        const char* tipo;
        int frete;
        double pais;
        QString mensagem;  // empty: accepted
        bool ativaAba;
    };
    // The states are compared just for country 1058 and a non-freight invoice. With country 5860
    // or freight 1, pairs that would otherwise be refused are accepted, such as SP/SP with FE. Of
    // the three refusals, the one for another state is the one that also asks for the taxes tab to
    // be activated.
    const Caso casos[] = {
        {"SP", "SP", "FE", 0, 1058, dentro, false},  {"SP", "SP", "DE", 0, 1058, {}, false},
        {"SP", "EX", "DE", 0, 1058, exterior, false}, {"SP", "EX", "EI", 0, 1058, {}, false},
        {"SP", "MS", "DE", 0, 1058, fora, true},      {"SP", "MS", "FE", 0, 1058, {}, false},
        {"SP", "SP", "FE", 0, 5860, {}, false},       {"SP", "EX", "DE", 0, 5860, {}, false},
        {"SP", "SP", "EI", 1, 1058, {}, false},       {"SP", "MS", "DE", 1, 1058, {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.ufEmpresa << "/" << c.ufContraparte << " " << c.tipo << " frete " << c.frete << " pais " << c.pais);
        const EntradaCfop nota{c.frete, QString::fromLatin1(c.ufEmpresa), QString::fromLatin1(c.ufContraparte), c.pais};
        const std::optional<RecusaCfop> r = verificaNaturezaCfop(nota, {QString::fromLatin1(c.tipo), QStringLiteral("NATUREZA")});
        if (c.mensagem.isEmpty()) {
            EXPECT_FALSE(r.has_value());
        } else {
            // Ends the test if there is no refusal, because the next lines read through the
            // optional.
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->mensagem, c.mensagem);
            EXPECT_EQ(r->ativaAbaImpostos, c.ativaAba);
        }
    }
    EXPECT_EQ(mensagemCfopInexistente(), QStringLiteral("CFOP inexistente !"));
    // A blank text and a zero count as no CFOP, so the button stays disabled for them.
    for (const char* texto : {"", " ", "0"})
        EXPECT_FALSE(processarHabilitadoCfop(QString::fromLatin1(texto))) << texto;
    EXPECT_TRUE(processarHabilitadoCfop(QStringLiteral("1102")));
    // The search for a CFOP filters by this type, so it has to agree with the table above;
    // otherwise the picker would offer natures that the check then refuses.
    EXPECT_EQ(tipoNaturezaExigido("SP", "SP"), "DE");
    EXPECT_EQ(tipoNaturezaExigido("SP", "EX"), "EI");
    EXPECT_EQ(tipoNaturezaExigido("SP", "MS"), "FE");
}

TEST(TributacaoNota, MainGridButtonsFollowTheItemsTabAndTheLine)
{
    using T = AcaoTela::Tipo;
    // Builds an expected enable or disable action. The fourth member stays empty, and as whole
    // actions are compared, the routine must leave it empty too.
    const auto habilita = [](const char* nome, bool v) { return AcaoTela{T::Habilita, QString::fromLatin1(nome), v, {}}; };
    struct Caso {
        bool abaItens;
        bool linhas;
        const char* origem;
        AcoesTela esperado;
    };
    // On the items tab a line can be deleted just when its origin is M; an automatic line or an
    // empty grid disables both controls. Off that tab deletion is enabled even for origin A. The
    // add controls appear in the last case alone, and since the lists are compared whole, the
    // other cases must not touch them.
    const Caso casos[] = {
        {true, true, "A", {habilita("b_exclui_tributacao", false), habilita("MenuItem11", false)}},
        {true, true, "M", {habilita("b_exclui_tributacao", true), habilita("MenuItem11", true)}},
        {true, false, "", {habilita("b_exclui_tributacao", false), habilita("MenuItem11", false)}},
        {false, true, "A", {habilita("b_exclui_tributacao", true), habilita("MenuItem11", true)}},
        {false, false, "",
         {habilita("b_exclui_tributacao", true), habilita("MenuItem11", true), habilita("b_adiciona_tributacao", true),
          habilita("MenuItemAdicionaTributacao", true)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.abaItens << c.linhas << c.origem);
        EXPECT_EQ(botoesGridTributacao(c.abaItens, c.linhas, QString::fromLatin1(c.origem)), c.esperado);
    }
}

TEST(TributacaoNota, OtherTaxButtonsFollowTheOriginAndTheSituation)
{
    struct Caso {
        const char* origem;
        const char* situacao;
        bool modifica, exclui;
    };
    // An automatic line can be neither changed nor deleted. Other lines can be changed in the
    // situations tried here, but F and C rule out deletion: M with F gives true and false. An
    // empty origin is treated like a manual one.
    const Caso casos[] = {{"A", "A", false, false}, {"M", "A", true, true}, {"", "D", true, true},
                          {"M", "F", true, false},  {"M", "C", true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.origem << " " << c.situacao);
        const AcoesTela a = botoesOutraTributacao(QString::fromLatin1(c.origem), QString::fromLatin1(c.situacao));
        // The order is part of the contract: the modify button comes first, then the delete
        // button. The size is asserted so that the indexes below exist.
        ASSERT_EQ(a.size(), 2u);
        EXPECT_EQ(a[0].controle, "b_modifica_tributacao");
        EXPECT_EQ(a[0].valor, c.modifica);
        EXPECT_EQ(a[1].controle, "b_del_tributacao");
        EXPECT_EQ(a[1].valor, c.exclui);
    }
}

TEST(PesquisaItensNota, LocatesByCodeOrByTheNamesBeginningInAnyCase)
{
    db::MemDataset itens;
    itens.addField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), db::FieldType::Float);
    itens.addField(QStringLiteral("CODIGO_MATERIAL"), db::FieldType::Float);
    itens.addField(QStringLiteral("NOME_MATERIAL"), db::FieldType::String, 60);
    itens.open();
    // The order of the rows matters. Code 120 stands before 12, so a search for 12 that matched
    // just the beginning of the code would stop too early. Invoice 9261 has a 12 as well, which
    // must not be found for 9260.
    const struct {
        double nota, codigo;
        const char* nome;
    } linhas[] = {{9260, 5, "CAIXA PAPELAO"}, {9260, 120, "SAL GROSSO"}, {9260, 12, "CARNE BOVINA"}, {9261, 12, "OUTRA NOTA"}};
    for (const auto& l : linhas) {
        itens.append();
        itens.fieldByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(l.nota);
        itens.fieldByName("CODIGO_MATERIAL").setAsFloat(l.codigo);
        itens.fieldByName("NOME_MATERIAL").setAsString(QString::fromLatin1(l.nome));
        itens.post();
    }
    struct Caso {
        const char* campo;
        const char* texto;
        bool encontrou;
        double codigoAtual;   // where the grid stands afterwards
        bool invalido;
    };
    // The cases share one dataset and run in this order, so a failed search is expected to leave
    // the grid on 120, where the third case put it. 999 is a valid number that is not there, while
    // abc is reported as invalid. An empty description finds nothing, although every name begins
    // with an empty text.
    const Caso casos[] = {
        {"Código", "12", true, 12, false},     {"Descrição", "carne b", true, 12, false}, {"Descrição", "sal", true, 120, false},
        {"Código", "abc", false, 120, true},   {"Código", "999", false, 120, false},      {"Descrição", "", false, 120, false},
    };
    // Adding the rows left the dataset on the last one, which belongs to invoice 9261. The
    // searches start from a row of the invoice being searched.
    itens.first();
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.campo << " " << c.texto);
        const ResultadoPesquisaItens r = pesquisaItensNota(itens, 9260, QString::fromUtf8(c.campo), QString::fromLatin1(c.texto));
        EXPECT_EQ(r.encontrou, c.encontrou);
        EXPECT_EQ(r.codigoInvalido, c.invalido);
        EXPECT_FALSE(r.limpaTexto);
        EXPECT_EQ(itens.fieldByName("CODIGO_MATERIAL").asFloat(), c.codigoAtual);
        // Checked after failed searches too: the grid must not wander off to the other invoice's
        // row.
        EXPECT_EQ(itens.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat(), 9260);
    }
    EXPECT_EQ(mensagemCodigoPesquisaInvalido(), QStringLiteral("O valor inserido não é válido. Por favor, insira um número ou escolha a "
                                                              "opção \"DESCRIÇÃO\" no campo de Pesquisa"));
}
