// A clerk's whole purchase invoice on a fresh demo database, on both backends, on the real forms of
// every room: the header typed after the workspace's "Novo", two items through the item editor (two
// CFOPs, ICMS and IPI typed on their tabs at two rates each), the tax lines regenerated, two payable
// titles through the title forms with the balance proposed each time, save, close, reopen, close, the
// plant's print, and the delete of another draft through the workspace's button with nothing of it
// left behind.
#include "FakeFormularios.h"
#include "FakeReclassificacao.h"
#include "NotaEntradaTestSupport.h"
#include "core/U_Utilitarios_Digitos.h"

#include "framework/FormFactory.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/item/FabricaItemNota.h"
#include "inbound/item/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/rules/InclusaoTitulosPagar.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Schema.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"
#include "platform/dotmatrix/DotMatrixPrinter.h"
#include "platform/dotmatrix/TextPages.h"
#include "payables/ITitulosPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "printing/ExportacoesImpressao.h"

#include <QAbstractButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;

namespace {

// What the clerk types for each item: the demo material in the plant's storeroom.
struct ItemDigitado {
    int material;
    int cfop;
    double quantidade, unitario;
    double icms, ipi;   // rates typed on the ICMS and IPI tabs
};
const ItemDigitado kItens[] = {
    {14002, 2101, 10, 10, 12, 5},    // goods 100: ICMS 12, IPI 5
    {14003, 2556, 20, 10, 7, 10},    // goods 200: ICMS 14, IPI 20
};
constexpr int kAlmoxarifado = 9854;   // the demo plant's storeroom of both materials

class NotaDoEscriturario : public kavro::test::NotaEntradaDbTest {
protected:
    kavro::test::FakesFormularios fakes;
    std::unique_ptr<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>> itemReal;
    std::unique_ptr<framework::ScopedFormFactory<payables::ITitulo_Pagar>> tituloReal;

    // The demo database as `--init` leaves it, the demo user signed in on the demo plant.
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::migrate(db(), db::embeddedMigrations(true));
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        db().session().userName = QStringLiteral("DEMO");
        db().session().company = 1;
        dialogs = std::make_unique<ui::ScopedScriptedDialogs>();
        // the plant types its taxes on the item's tabs: the demo's automatic entry taxes are off
        exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
        itemReal = std::make_unique<framework::ScopedFormFactory<INota_Entrada_Detalhe_Item_Novo>>(criaItemNota);
        tituloReal = std::make_unique<framework::ScopedFormFactory<payables::ITitulo_Pagar>>(payables::criaTituloPagar);
    }
    void TearDown() override
    {
        tituloReal.reset();
        itemReal.reset();
        NotaEntradaDbTest::TearDown();
    }
    QString tabela(const QString& sql, int nota) { return linhas(sql.arg(nota)).join(QLatin1Char(';')); }
    QString situacao(int nota)
    {
        return tabela(QStringLiteral("SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota);
    }
    static TF_Nota_Entrada_Detalhe_Item_Novo& item(QDialog& d) { return dynamic_cast<TF_Nota_Entrada_Detalhe_Item_Novo&>(d); }

    // "Adiciona registro " with the real item editor: material, storeroom and CFOP by their searches,
    // quantity and price typed, the ICMS situation and rate on the ICMS tab, the IPI situation by its
    // search and the rate on the IPI tab; then "Grava".
    void adicionaItem(TF_Nota_Entrada_Detalhe_Novo& e, const ItemDigitado& i)
    {
        bool mostrou = false;
        const size_t mensagensAntes = dialogs->shown().size();
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            mostrou = true;
            // a new item opens without a message (its PIS/COFINS situation 70 is known)
            EXPECT_EQ(dialogs->shown().size(), mensagensAntes) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            f.pesquisaItem = [&i](const PedidoPesquisaItem& p) -> QVariant {
                if (p.sql.contains(QStringLiteral("V_ALMOXARIFADO")))
                    return kAlmoxarifado;
                if (p.sql.contains(QStringLiteral("SITUACAO_TRIBUTARIA_IPI")))
                    return QStringLiteral("00");
                if (p.sql.contains(QStringLiteral("NATUREZA_OPERACAO")))
                    return i.cfop;
                return i.material;
            };
            // the PIS/COFINS situation first: the material's exit checks it
            f.MainTable->fieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_PIS")).setValue(QStringLiteral("98"));
            f.b_fornecedor->click();
            f.b_almoxarifado->click();
            f.b_cfop->click();
            db::Query& t = *f.MainTable;
            const double mercadoria = i.quantidade * i.unitario;
            for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, QVariant>>{
                     {"QUANTIDADE_CONVERSAO", i.quantidade}, {"QUANTIDADE", i.quantidade}, {"QUANTIDADE_UND", i.quantidade},
                     {"VALOR_UNITARIO_ITEM", i.unitario}, {"VALOR_MERCADORIA", mercadoria}, {"VALOR_TOTAL", mercadoria},
                     {"BASE_CALCULO_ICMS", mercadoria}})
                t.fieldByName(QString::fromLatin1(campo)).setValue(valor);
            f.DBEdit20Enter(nullptr);
            t.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).setValue(QStringLiteral("000"));
            f.DBEdit20Exit(nullptr);
            f.DBEdit4Enter(nullptr);
            t.fieldByName(QStringLiteral("ICMS")).setValue(i.icms);
            f.DBEdit4Exit(nullptr);
            f.DBEdit38Enter(nullptr);
            f.findChild<QToolButton*>(QStringLiteral("SpeedButton11"))->click();
            f.entradaValorImposto(QStringLiteral("DBEdit5"));
            t.fieldByName(QStringLiteral("IPI")).setValue(i.ipi);
            f.saidaValorImposto(QStringLiteral("DBEdit5"));
            f.B_Grava->click();
            EXPECT_FALSE(f.isVisible()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            return 1;
        });
        e.b_add_item->setEnabled(true);
        e.b_add_itemClick(e.b_add_item);
        EXPECT_TRUE(mostrou);
    }

    // "Novo" on the workspace: the header typed in the editor (company, category, supplier, the NF-e's
    // number, series, dates and its access key of the supplier's CNPJ) and "Grava". Answers the key.
    int digitaCabecalho(int numero)
    {
        inbound::TF_Nota_Entrada_Novo& f = formMostrado();
        abreTudo(f);
        const QDate hoje = QDate::currentDate();
        QString chave = QStringLiteral("50") + hoje.toString(QStringLiteral("yyMM")) + QStringLiteral("22333444000181") + QStringLiteral("55001")
                        + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("112345678");
        chave += QString::number(core::calculaDigitoModulo(chave, 11));
        bool mostrou = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [&](QDialog& d) {
            mostrou = true;
            auto& e = dynamic_cast<TF_Nota_Entrada_Detalhe_Novo&>(d);
            db::Query& n = *e.MainTable;
            EXPECT_EQ(n.state(), db::DatasetState::Insert);
            const size_t antes = dialogs->shown().size();
            n.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(1);
            e.DBEdit5Exit(nullptr);
            n.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setValue(2);
            e.DBEdit28Exit(nullptr);
            n.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(101);
            e.DBEdit1Exit(nullptr);
            n.fieldByName(QStringLiteral("ESPECIE")).setValue(QStringLiteral("NFE"));
            n.fieldByName(QStringLiteral("SERIE")).setValue(QStringLiteral("1"));
            n.fieldByName(QStringLiteral("NOTA_ENTRADA")).setValue(numero);
            n.fieldByName(QStringLiteral("DATA_EMISSAO")).setValue(hoje);
            n.fieldByName(QStringLiteral("DATA_ENTRADA")).setValue(hoje);
            n.fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).setValue(chave);
            e.DBEdit_ChaveAcessoNFeExit(nullptr);
            EXPECT_EQ(dialogs->shown().size(), antes) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            e.B_GravaClick(e.B_Grava);
            EXPECT_EQ(n.state(), db::DatasetState::Browse) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            return 1;
        });
        f.B_Novo->setEnabled(true);
        f.B_NovoClick(f.B_Novo);
        EXPECT_TRUE(mostrou);
        liberaForm();
        const QStringList chaves = linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA"
                                                         " WHERE NOTA_ENTRADA = %1 AND CODIGO_FORNECEDOR = 101 AND CHAVE_ACESSO_NFE = '%2'")
                                              .arg(numero)
                                              .arg(chave));
        EXPECT_EQ(chaves.size(), 1) << "the header saved once";
        return chaves.value(0).toInt();
    }

    // "+" on the editor's titles tab, on the real payable-title forms: the detail shows the balance the
    // invoice still has, takes `valor` and is saved. Answers the balance proposed.
    double adicionaTitulo(TF_Nota_Entrada_Detalhe_Novo& e, double valor)
    {
        double proposto = -1;
        dialogs->answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            db::Query& t = payables::F_Titulo_Pagar->Q_TituloPagar();
            proposto = t.fieldByName(QStringLiteral("VALOR")).asFloat();
            t.fieldByName(QStringLiteral("VALOR")).setValue(valor);
            d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
            return d.result();
        });
        e.b_add_vencimento->setEnabled(true);
        e.b_add_vencimento->click();
        return proposto;
    }
};

TEST_P(NotaDoEscriturario, ANewNfeWithTwoItemsTaxesAndTitlesIsSavedClosedReopenedClosedPrintedAndAnotherDraftDeleted)
{
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7301);
    ASSERT_NE(nota, 0);
    const QString itens = QStringLiteral(
        "SELECT CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_NATUREZA_OPERACAO, QUANTIDADE_UND, VALOR_MERCADORIA,"
        " CODIGO_SITUACAO_TRIBUTARIA, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS_NFE, SITUACAO_TRIBUTARIA_IPI, BASE_CALCULO_IPI, IPI, VALOR_IPI_NFE"
        "  FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY CODIGO_MATERIAL");
    const QString tributos = QStringLiteral(
        "SELECT CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO"
        "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND IMPOSTO_CREDITADO <> 0"
        " ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO");
    const QString titulos = QStringLiteral("SELECT NUMERO_TITULO, VALOR, SITUACAO FROM KAVRO_FIN.TITULO_PAGAR"
                                           " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY NUMERO_TITULO");
    // computed by hand: goods 100 + 200, ICMS 12 % of 100 and 7 % of 200, IPI 5 % of 100 and 10 % of 200
    const QString itensEsperados = QStringLiteral("14002|9854|2101|10|100|000|100|12|12|00|100|5|5;"
                                                  "14003|9854|2556|20|200|000|200|7|14|00|200|10|20");
    const QString tributosEsperados = QStringLiteral("1|1|2101|100|12|12;1|1|2556|200|7|14;2|1|2101|100|5|5;2|1|2556|200|10|20");
    const double total = 325;   // goods and IPI

    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (const ItemDigitado& i : kItens)
            adicionaItem(e, i);
        EXPECT_EQ(tabela(itens, nota).toStdString(), itensEsperados.toStdString());
        EXPECT_EQ(tabela(tributos, nota).toStdString(), tributosEsperados.toStdString()) << "one line a tax, type, CFOP and rate";
        EXPECT_EQ(e.Q_Item_Entrada.recordCount(), 2);


        // the document's totals typed in the header
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 300.0}, std::pair{"VALOR_IPI", 25.0}, std::pair{"VALOR_TOTAL", total}})
            e.MainTable->fieldByName(QString::fromLatin1(campo)).setValue(valor);
        // two titles on the title forms: "+" proposes the balance each time
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 125), total) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 200), 200) << "the second title's proposal";
        EXPECT_DOUBLE_EQ(valorUsadoNota(nota), total);
        // "Grava" without a divergence closes the invoice
        e.B_GravaClick(e.B_Grava);
        EXPECT_EQ(tabela(QStringLiteral("SELECT TOTAL_PRODUTOS, VALOR_IPI, VALOR_TOTAL, SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA"
                                        " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                         nota)
                      .toStdString(),
                  "300|25|325|F")
            << dialogs->texts().join(QLatin1Char('|')).toStdString()
            << tabela(QStringLiteral("SELECT TIPO, DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota).toStdString();
    });
    EXPECT_EQ(tabela(titulos, nota).toStdString(), "7301|125|;7301|200|");

    // reopen and close again through the editor's button
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Reabrir Nota");
        e.b_conferir_nota->click();
        EXPECT_EQ(situacao(nota).toStdString(), "A") << dialogs->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Fechar Nota");
        e.b_conferir_nota->click();
        EXPECT_EQ(situacao(nota).toStdString(), "F") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_EQ(tabela(itens, nota).toStdString(), itensEsperados.toStdString());
    EXPECT_EQ(tabela(tributos, nota).toStdString(), tributosEsperados.toStdString());
    EXPECT_EQ(tabela(titulos, nota).toStdString(), "7301|125|;7301|200|");
    // the print through a plant's export, to a text target
    std::vector<dotmatrix::DotMatrixJob> enviados;
    dotmatrix::DotMatrixPrinter impressora;
    impressora.Tag = 1;
    impressora.setHandOver([&](const dotmatrix::DotMatrixJob& j) { enviados.push_back(j); });
    const printing::TImpressaoNotaEntradaProc layout = printing::layoutDaExportacao(QStringLiteral("ex_imprime_nota_entrada_quelvaria"));
    ASSERT_NE(layout, nullptr);
    layout(nullptr, impressora, nota);
    ASSERT_EQ(enviados.size(), 1u) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const QString impresso = dotmatrix::toTextPages(enviados[0]);
    // the number, both CFOPs, the supplier, the items, ICMS 12 + 14 and IPI 5 + 20 in the totals
    for (const char* esperado : {"007301", "2101/2556", "00001001 - AGROPECUÁRIA BOA VISTA LTDA", "RAÇÃO DE CONFINAMENTO", "SAL MINERAL",
                                 "100,00", "200,00", "300,00", "26,00", "25,00", "325,00"})
        EXPECT_TRUE(impresso.contains(QString::fromUtf8(esperado))) << esperado << "\n" << impresso.toStdString();
    // another draft with an item, its tax lines and a title: the delete takes them all
    const int rascunho = digitaCabecalho(7302);
    ASSERT_NE(rascunho, 0);
    naTela(rascunho, [&](TF_Nota_Entrada_Detalhe_Novo& e) { adicionaItem(e, kItens[0]); });
    naTela(rascunho, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.MainTable->fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(105.0);
        adicionaTitulo(e, 105);
    });
    ASSERT_EQ(tabela(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), rascunho), "2");
    {
        inbound::TF_Nota_Entrada_Novo& f = form();
        abreTudo(f);
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, rascunho));
        // the workspace's delete button, its question answered Yes
        dialogs->clear();
        dialogs->setDefaultAnswer(ui::Button::Yes);
        f.B_Exclui->setEnabled(true);
        f.B_Exclui->click();
        dialogs->setDefaultAnswer(ui::Button::None);
        EXPECT_FALSE(dialogs->shown().empty()) << "the delete asks first";
    }
    for (const char* filho : {"KAVRO_MAT.NOTA_ENTRADA", "KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.TRIBUTACAO_ENTRADA", "KAVRO_FIN.TITULO_PAGAR",
                              "KAVRO_MAT.NOTA_ENTRADA_CUSTO", "KAVRO_MAT.VENCIMENTOS_NOTA"})
        EXPECT_EQ(tabela(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(filho) + QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), rascunho),
                  "0")
            << filho;
    // the closed invoice untouched
    EXPECT_EQ(situacao(nota).toStdString(), "F");
    EXPECT_EQ(tabela(itens, nota).toStdString(), itensEsperados.toStdString());
    EXPECT_EQ(tabela(titulos, nota).toStdString(), "7301|125|;7301|200|");
}

KAVRO_DB_TEST_SUITE(NotaDoEscriturario);

} // namespace
