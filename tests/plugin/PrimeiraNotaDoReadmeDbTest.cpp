// The README's first invoice typed as its walk says, and the same item opened again from "Itens".
#include "NotaDoEscriturario.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;
using namespace kavro::test::escriturario;

namespace {

// The README's first invoice, as it says, with the demo's automatic entry taxes on: the header with
// the paper's totals, the feed through the item editor (its taxes from the rules), the cost line on
// "Distribuição Financeira" with the value proposed, the title with its due date typed, "Grava".
// By hand: 500 kg × 2,00 = 1.000,00; rules 3620 (CFOP 2101, ICMS 12 % = 120,00, credited), 3616 (IPI
// 5 % = 50,00, credited) and 3603 (PIS 1,65 % = 16,50 and COFINS 7,6 % = 76,00, credited); the paper's
// IPI of the item typed in "Valor IPI"; the paper's total 1.050,00, distributed whole and in one title.
// Unit cost: (1.000,00 + 50,00 − 50,00 − 120,00 − 16,50 − 76,00) / 500 = 1,575. Right after the price
// the box reads 1,66 = (1.000,00 − 50,00 − 120,00) / 500: the price's exit costs the item before it
// recomputes its taxes, so PIS and COFINS are still 0 and the IPI not yet typed.
class PrimeiraNotaDoReadme : public NotaDoEscriturario {
protected:
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Custo_Novo>> custoReal;
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>> adiantamentoReal;
    void SetUp() override
    {
        NotaDoEscriturario::SetUp();
        if (IsSkipped())
            return;
        // the demo's own start of the automatic entry taxes, as `--init` leaves it
        db::Query q(db());
        q.sql() << "UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = :inicio";
        q.paramByName("inicio").setAsDate(QDate::currentDate().addDays(-3650));
        q.execSql();
        custoReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Custo_Novo>>(criaNota_Entrada_Detalhe_Custo_Novo);
        adiantamentoReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento>>(
            criaNota_Entrada_Detalhe_Titulo_Adiantamento);
    }
    // The feed as the paper reads it: material and storeroom by their searches, quantity, price (the
    // unit cost read right after it) and the item's IPI in "Valor IPI".
    void digitaRacao(TF_Nota_Entrada_Detalhe_Item_Novo& f, QString* custoAposPreco = nullptr)
    {
        f.pesquisaItem = [](const PedidoPesquisaItem& p) -> QVariant {
            return p.sql.contains(QStringLiteral("V_ALMOXARIFADO")) ? QVariant(kAlmoxarifado) : QVariant(14002);
        };
        f.b_fornecedor->click();
        f.b_almoxarifado->click();
        digita(f, "QUANTIDADE_CONVERSAO", brasileiro(500));
        digita(f, "VALOR_UNITARIO_ITEM", brasileiro(2));
        if (custoAposPreco)
            *custoAposPreco = f.DBEdit10->text();
        digita(f, "VALOR_IPI", brasileiro(50));
    }
    void TearDown() override
    {
        adiantamentoReal.reset();
        custoReal.reset();
        NotaDoEscriturario::TearDown();
    }
};

TEST_P(PrimeiraNotaDoReadme, TheFirstInvoiceOfTheReadmeIsTypedDistributedGivenItsTitleAndClosed)
{
    test::readmeDiz(test::passeioReadme(QStringLiteral("A first invoice on the demo data")),
                    {"\"Novo\"", "category 2", "supplier 101", "\"Valor Produtos\"", "\"IPI\"", "\"Valor Total\"", "material 14002",
                     "storeroom 9854", "500 kg × 2,00", "IPI 50,00 and 1.050,00", "\"Valor IPI\" (50,00",
                     "rules 3620 and 3616", "PIS/COFINS rule 3603", "PIS 16,50, COFINS 76,00", "reads 1,66 right after the price",
                     "1,575 once \"Valor IPI\" is typed", "\"Financeiro\"", "\"Distribuição Financeira\" \"+\"", "empenho 3205",
                     "cost object 20", "the value proposed", "the titles' \"+\"", "\"Sair\"", "dd/mm/aaaa", "\"Grava\" closes the invoice (F)"});
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7302);
    ASSERT_NE(nota, 0);
    double proposto = -1;
    QString valorNaCaixa;
    bool focoNoValor = false;
    QString tituloProposto, custoAposPreco, custoAposIpi;
    bool tituloAberto = false;
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // the paper's totals in the header
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 1000.0}, std::pair{"VALOR_IPI", 50.0}, std::pair{"VALOR_TOTAL", 1050.0}})
            digita(e, campo, brasileiro(valor));
        // the feed through the item editor: material and storeroom by their searches, quantity, price and
        // the item's IPI, as the paper reads them
        bool mostrou = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            mostrou = true;
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            digitaRacao(f, &custoAposPreco);
            custoAposIpi = f.DBEdit10->text();
            f.B_Grava->click();
            EXPECT_FALSE(f.isVisible()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            return 1;
        });
        e.b_add_item->click();
        EXPECT_TRUE(mostrou);
        // "Financeiro": the cost line with the value proposed, empenho and cost object typed
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Custo_Novo"), [&](QDialog& d) {
            auto& c = dynamic_cast<TF_Nota_Entrada_Detalhe_Custo_Novo&>(d);
            proposto = c.MainTable->fieldByName(QStringLiteral("VALOR")).asFloat();
            // the value box, where the dialog opens, reads the proposal as the grid shows it
            valorNaCaixa = c.DBEdit4->text();
            focoNoValor = c.focusWidget() == c.DBEdit4;
            digita(c, "CODIGO_EMPENHO", QStringLiteral("3205"));
            digita(c, "CODIGO_OBJETO_CUSTO", QStringLiteral("20"));
            c.B_Grava->click();
            return d.result();
        });
        ASSERT_TRUE(e.b_AdicionaCusto->isEnabled()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        e.b_AdicionaCusto->click();
        // the titles' "+": the supplier's open advances first ("Sair"), then the title with its due date
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [&](QDialog& d) {
            d.findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
            return 0;
        });
        dialogs->answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            db::Query& t = payables::F_Titulo_Pagar->Q_TituloPagar();
            tituloProposto = t.fieldByName(QStringLiteral("VALOR")).asString();
            digita(d, "DATA_VENCIMENTO", QDate::currentDate().addDays(30).toString(QStringLiteral("ddMMyyyy")), &t);
            d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
            return d.result();
        });
        tituloAberto = e.b_add_vencimento->isEnabled();
        ASSERT_TRUE(tituloAberto) << "the titles' \"+\" opens once the whole value is distributed "
                                  << dialogs->texts().join(QLatin1Char('|')).toStdString();
        e.b_add_vencimento->click();
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(custoAposPreco.toStdString(), "1,6600000");
    EXPECT_EQ(custoAposIpi.toStdString(), "1,5750000");
    EXPECT_DOUBLE_EQ(proposto, 1050);
    EXPECT_EQ(valorNaCaixa.toStdString(), "1.050,00");
    EXPECT_TRUE(focoNoValor);
    EXPECT_EQ(tituloProposto.toStdString(), "1050");
    EXPECT_EQ(tabela(QStringLiteral("SELECT CODIGO_MATERIAL, CODIGO_NATUREZA_OPERACAO, VALOR_MERCADORIA, ICMS, VALOR_ICMS_NFE, IPI, VALOR_IPI_NFE,"
                                    "       ID_PARAMETRO_IMP_ENT_ICMS, ID_PARAMETRO_IMP_ENT_IPI FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "14002|2101|1000|12|120|5|50|3620|3616");
    // the item's IPI in its total and its cost, the rules' credits taken off
    EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR_IPI, VALOR_TOTAL, VALOR_PIS_NFE, VALOR_COFINS_NFE, CREDITA_ICMS, CREDITA_IPI, CREDITA_PIS,"
                                    "       CREDITA_COFINS, ID_PARAMETRO_IMP_ENT_PISCOFINS, VALOR_UNITARIO FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "50|1050|16.5|76|1|1|1|1|3603|1.575");
    // the clerk's cost line (M) is the invoice's whole distribution; the title's cost follows it
    EXPECT_EQ(tabela(QStringLiteral("SELECT ORIGEM, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "M|3205|20|1050");
    EXPECT_EQ(tabela(QStringLiteral("SELECT C.CODIGO_EMPENHO, C.CODIGO_OBJETO_CUSTO, C.VALOR FROM KAVRO_FIN.CUSTO_TITULO_PAGAR C"
                                    " JOIN KAVRO_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR"
                                    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "3205|20|1050");
    EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR, DATA_VENCIMENTO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota).toStdString(),
              "1050|" + QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy")).toStdString());
    EXPECT_EQ(situacao(nota).toStdString(), "F") << dialogs->texts().join(QLatin1Char('|')).toStdString()
                                                << tabela(QStringLiteral("SELECT TIPO, DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
                                                                         " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                                                          nota)
                                                       .toStdString();
}

// The README's first feed typed by hand and saved, then opened twice from the "Itens" tab and saved
// as it stands. Its PIS/COFINS situation (50, of rule 3603) does not enter the average cost, and
// opening a stored item runs that situation's exit: "PIS (-)" and "COFINS (-)" are unticked, their
// flags stored 0 and the item costed again without them. By hand: 1.000,00 + IPI 50,00 − the IPI
// credit 50,00 − the ICMS credit 120,00 = 880,00; 880,00 / 500 = 1,76; the first save's
// (880,00 − 16,50 − 76,00) / 500 = 1,575.
TEST_P(PrimeiraNotaDoReadme, AReopenedItemTakesItsPisCofinsCreditsFromItsSituation)
{
    test::readmeDiz(test::passeioReadme(QStringLiteral("A first invoice on the demo data")),
                    {"Opened again from \"Itens\", the item reads 1,76", "\"PIS (-)\" and \"COFINS (-)\" unticked",
                     "saved so, it stores 1,76"});
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7306);
    ASSERT_NE(nota, 0);
    const QString custo = QStringLiteral("SELECT CREDITA_PIS, CREDITA_COFINS, VALOR_PIS_NFE, VALOR_COFINS_NFE, VALOR_UNITARIO"
                                         " FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1");
    std::vector<std::string> abertos, salvos;
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 1000.0}, std::pair{"VALOR_IPI", 50.0}, std::pair{"VALOR_TOTAL", 1050.0}})
            digita(e, campo, brasileiro(valor));
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            digitaRacao(f);
            f.B_Grava->click();
            return 1;
        });
        e.b_add_item->click();
        salvos.push_back(tabela(custo, nota).toStdString());
        for (int vez = 0; vez < 2; ++vez) {
            e.PageControl1->setCurrentWidget(e.TabSheetItens);
            dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
                TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
                std::string lido = f.DBEdit10->text().toStdString();
                for (const char* caixa : {"cbPis", "cbCofins"})
                    lido += f.findChild<QCheckBox*>(QString::fromLatin1(caixa))->isChecked() ? std::string(" ") + caixa : "";
                abertos.push_back(lido);
                f.B_Grava->click();
                EXPECT_FALSE(f.isVisible()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
                return 1;
            });
            ASSERT_TRUE(e.b_modifica_item->isEnabled());
            e.b_modifica_item->click();
            salvos.push_back(tabela(custo, nota).toStdString());
        }
    });
    EXPECT_EQ(abertos, (std::vector<std::string>{"1,7600000", "1,7600000"}));
    EXPECT_EQ(salvos, (std::vector<std::string>{"1|1|16.5|76|1.575", "0|0|16.5|76|1.76", "0|0|16.5|76|1.76"}));
}

KAVRO_DB_TEST_SUITE(PrimeiraNotaDoReadme);

} // namespace
