// A clerk's whole purchase invoice on a fresh demo database, on both backends, on the real forms of
// every room: the header typed after the workspace's "Novo", two items through the item editor (two
// CFOPs, ICMS and IPI typed on their tabs at two rates each), the tax lines regenerated, two payable
// titles through the title forms with the balance proposed each time, save, close, reopen, close, the
// plant's print, and the delete after reopening through the workspace's button with nothing of it
// left behind; an invoice with ICMS-ST and a discount; wrong figures kept in "D".
#include "NotaDoEscriturario.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;
using namespace kavro::test::escriturario;

namespace {

TEST_P(NotaDoEscriturario, ANewNfeWithTwoItemsTaxesAndTitlesIsSavedClosedReopenedClosedPrintedReopenedAndDeleted)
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

    // the editor's figures before "Grava", by hand: goods quantity × price, ICMS and IPI at their rates
    const QStringList figuras[] = {{"10", "100", "100", "12", "100", "5"}, {"20", "200", "200", "14", "200", "20"}};
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (size_t n = 0; n < std::size(kItens); ++n)
            adicionaItem(e, kItens[n], [&](TF_Nota_Entrada_Detalhe_Item_Novo& f) {
                QStringList vistas;
                for (const char* c : {"QUANTIDADE_UND", "VALOR_MERCADORIA", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "BASE_CALCULO_IPI", "VALOR_IPI_NFE"})
                    vistas << f.MainTable->fieldByName(QString::fromLatin1(c)).asString();
                EXPECT_EQ(vistas, figuras[n]) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            });
        EXPECT_EQ(tabela(itens, nota).toStdString(), itensEsperados.toStdString());
        EXPECT_EQ(tabela(tributos, nota).toStdString(), tributosEsperados.toStdString()) << "one line a tax, type, CFOP and rate";
        EXPECT_EQ(e.Q_Item_Entrada.recordCount(), 2);


        // the document's totals typed in the header
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 300.0}, std::pair{"VALOR_IPI", 25.0}, std::pair{"VALOR_TOTAL", total}})
            digita(e, campo, brasileiro(valor));
        // two titles on the title forms: "+" proposes the balance each time
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 125), total) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 200), 200) << "the second title's proposal";
        EXPECT_DOUBLE_EQ(valorUsadoNota(nota), total);
        // "Grava" without a divergence closes the invoice, and says so
        dialogs->clear();
        e.B_GravaClick(e.B_Grava);
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nota 7301 fechada.")});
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
    // reopened, the invoice is deleted through the workspace's button: nothing of it is left
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Reabrir Nota");
        e.b_conferir_nota->click();
    });
    ASSERT_EQ(situacao(nota).toStdString(), "A") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    {
        inbound::TF_Nota_Entrada_Novo& f = form();
        abreTudo(f);
        ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, nota));
        // the workspace's delete button, its question answered Yes
        dialogs->clear();
        dialogs->setDefaultAnswer(ui::Button::Yes);
        f.B_Exclui->setEnabled(true);
        f.B_Exclui->click();
        dialogs->setDefaultAnswer(ui::Button::None);
        EXPECT_FALSE(dialogs->shown().empty()) << "the delete asks first";
    }
    for (const char* filho : {"KAVRO_MAT.NOTA_ENTRADA", "KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.TRIBUTACAO_ENTRADA", "KAVRO_FIN.TITULO_PAGAR",
                              "KAVRO_MAT.NOTA_ENTRADA_CUSTO", "KAVRO_MAT.VENCIMENTOS_NOTA", "KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"})
        EXPECT_EQ(tabela(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(filho) + QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota),
                  "0")
            << filho << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

// An item with ICMS-ST and one with a discount, typed in the item editor; the invoice closes.
// The entry date of a new invoice stays open until it has titles: after its first item, on the
// items tab, on the financial tab and back, it reads the same.
TEST_P(NotaDoEscriturario, ANewInvoicesEntryDateReadsAlikeOnEveryTabAfterItsFirstItem)
{
    QStringList vistas;
    const int nota = digitaCabecalho(7306, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        adicionaItem(e, kItens[0]);
        ASSERT_EQ(e.Q_Item_Entrada.recordCount(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        const auto entrada = [&] {
            QCoreApplication::processEvents();
            vistas << e.PageControl1->currentWidget()->objectName()
                          + (e.DBDateEdit1->isEnabled() && !e.DBDateEdit1->isReadOnly() ? QStringLiteral(" aberta") : QStringLiteral(" travada"));
        };
        entrada();
        for (QWidget* aba : {static_cast<QWidget*>(e.TabSheetCusto), static_cast<QWidget*>(e.TabSheetItens)}) {
            QTest::mouseClick(e.PageControl1->tabBar(), Qt::LeftButton, {}, e.PageControl1->tabBar()->tabRect(e.PageControl1->indexOf(aba)).center());
            entrada();
        }
    });
    ASSERT_NE(nota, 0);
    EXPECT_EQ(vistas.join(QStringLiteral(", ")).toStdString(), "TabSheetItens aberta, TabSheetCusto aberta, TabSheetItens aberta");
}

TEST_P(NotaDoEscriturario, AnInvoiceWithIcmsStAndADiscountCloses)
{
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7304);
    ASSERT_NE(nota, 0);
    // 10 × 20,00 = 200,00 with ICMS 12 % (24,00), IPI 5 % (10,00) and the supplier's ICMS-ST: base
    // 300,00 at 18 % = 54,00 less the own ICMS 24,00 = 30,00; 5 × 40,00 = 200,00 less a discount of
    // 10,00 = 190,00 with ICMS 7 % of 190,00 (13,30) and no IPI
    const ItemDigitado itens[] = {{14002, 2101, 10, 20, 12, 5, "010", "00", 0, 300, 18, 30},
                                  {14003, 2556, 5, 40, 7, 0, "000", "49", 10}};
    const QStringList figuras[] = {{"10", "200", "200", "24", "10", "30", "0"}, {"5", "190", "190", "13.3", "0", "0", "10"}};
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (size_t n = 0; n < std::size(itens); ++n)
            adicionaItem(e, itens[n], [&](TF_Nota_Entrada_Detalhe_Item_Novo& f) {
                QStringList vistas;
                for (const char* c : {"QUANTIDADE_UND", "VALOR_MERCADORIA", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "VALOR_IPI_NFE",
                                      "VALOR_ICMS_ST", "VALOR_DESCONTO_ITEM"})
                    vistas << f.MainTable->fieldByName(QString::fromLatin1(c)).asString();
                EXPECT_EQ(vistas, figuras[n]) << dialogs->texts().join(QLatin1Char('|')).toStdString();
            });
        // the item's discount is the header's, its edit locked
        EXPECT_DOUBLE_EQ(e.MainTable->fieldByName(QStringLiteral("DESCONTOS")).asFloat(), 10);
        // goods 400,00 gross, less 10,00, IPI 10,00 and ICMS-ST 30,00: 430,00
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 400.0}, std::pair{"VALOR_IPI", 10.0},
                                           std::pair{"SUBSTITUICAO_ICMS", 30.0}, std::pair{"VALOR_TOTAL", 430.0}})
            digita(e, campo, brasileiro(valor));
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 230), 430);
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 200), 200);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(tabela(QStringLiteral("SELECT TOTAL_PRODUTOS, DESCONTOS, VALOR_IPI, SUBSTITUICAO_ICMS, VALOR_TOTAL, SITUACAO"
                                    "  FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "400|10|10|30|430|F")
        << dialogs->texts().join(QLatin1Char('|')).toStdString()
        << tabela(QStringLiteral("SELECT DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota).toStdString();
    EXPECT_EQ(tabela(QStringLiteral("SELECT CODIGO_MATERIAL, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, BASE_CALCULO_ICMS, VALOR_ICMS_NFE,"
                                    "       BASE_CALCULO_ICMS_ST, ALIQUOTA_ICMS_ST, VALOR_ICMS_ST"
                                    "  FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY CODIGO_MATERIAL"),
                     nota)
                  .toStdString(),
              "14002|200|0|200|24|300|18|30;14003|190|10|190|13.3|0|0|0");
    EXPECT_EQ(tabela(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO"
                                    "  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND CODIGO_TIPO_IMPOSTO IN (1, 2)"
                                    "   AND IMPOSTO_CREDITADO <> 0 ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO"),
                     nota)
                  .toStdString(),
              "1|2101|200|12|24;1|2556|190|7|13.3;2|2101|200|5|10");
}

// The title form of a new title, as a clerk fills it: the due date typed first (the original due
// date, where the form puts the focus), then the value. The title keeps that date as both its
// original and its current due date.
TEST_P(NotaDoEscriturario, TheFirstDueDateTypedIntoANewTitleIsKept)
{
    const int nota = digitaCabecalho(7305);
    ASSERT_NE(nota, 0);
    const QDate vencimento = QDate::currentDate().addDays(20);
    QString focoInicial;
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        digita(e, "TOTAL_PRODUTOS", brasileiro(100));
        digita(e, "VALOR_TOTAL", brasileiro(100));
        dialogs->answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
            db::Query& t = payables::F_Titulo_Pagar->Q_TituloPagar();
            // the form comes up with the focus in the original due date: the clerk types at once
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            QWidget* foco = QApplication::focusWidget();
            EXPECT_NE(foco, nullptr);
            if (!foco)
                return 0;
            focoInicial = foco->objectName();
            QTest::keyClicks(foco, vencimento.toString(QStringLiteral("ddMMyyyy")));
            QTest::keyClick(foco, Qt::Key_Tab);
            digita(d, "VALOR", brasileiro(100), &t);
            d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
            return d.result();
        });
        e.b_add_vencimento->setEnabled(true);
        e.b_add_vencimento->click();
    });
    EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO FROM KAVRO_FIN.TITULO_PAGAR"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                     nota)
                  .toStdString(),
              "100|" + vencimento.toString(QStringLiteral("dd/MM/yyyy")).toStdString() + "|"
                  + vencimento.toString(QStringLiteral("dd/MM/yyyy")).toStdString())
        << dialogs->texts().join(QLatin1Char('|')).toStdString() << " focus " << focoInicial.toStdString();
}

// A wrong figure keeps the invoice in "D" with its divergence: titles short of the total, then an
// item changed after the invoice was closed and reopened.
TEST_P(NotaDoEscriturario, AWrongFigureKeepsTheInvoiceDivergent)
{
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7303);
    ASSERT_NE(nota, 0);
    const QString divergencias = QStringLiteral("SELECT DESCRICAO FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = %1");
    // goods 100 + 200, IPI 5 + 20: total 325; titles 125 + 150 = 275, 50 short
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (const ItemDigitado& i : kItens)
            adicionaItem(e, i);
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 300.0}, std::pair{"VALOR_IPI", 25.0}, std::pair{"VALOR_TOTAL", 325.0}})
            digita(e, campo, brasileiro(valor));
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 125), 325);
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 150), 200);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(situacao(nota).toStdString(), "D") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tabela(divergencias, nota).toStdString(), "Soma dos títulos a pagar difere do valor total da nota");
    // the third title takes the 50 proposed and the invoice closes
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 50), 50);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(situacao(nota).toStdString(), "F") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tabela(divergencias, nota), QString());
    // reopened, the first item's quantity typed 12 instead of 10: goods 120 + 200 = 320 against the header's 300
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.b_conferir_nota->text().toStdString(), "&Reabrir Nota");
        e.b_conferir_nota->click();
        ASSERT_EQ(situacao(nota).toStdString(), "A") << dialogs->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(e.Q_Item_Entrada.locate(QStringLiteral("CODIGO_MATERIAL"), kItens[0].material));
        bool mostrou = false;
        dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo"), [&](QDialog& d) {
            mostrou = true;
            TF_Nota_Entrada_Detalhe_Item_Novo& f = item(d);
            digita(f, "QUANTIDADE_CONVERSAO", brasileiro(12));
            EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("VALOR_MERCADORIA")).asString(), "120");
            f.B_Grava->click();
            return 1;
        });
        e.b_modifica_item->setEnabled(true);
        e.b_modifica_item->click();
        EXPECT_TRUE(mostrou);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(situacao(nota).toStdString(), "D") << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tabela(divergencias, nota).toStdString(), "Soma dos itens difere do total dos produtos da nota");
}

// A text typed wider than its column, in the item editor (the item's details, 500) and in the title
// detail (the title's observation, 4,000): the save refuses it naming the field, the form keeps what
// was typed, and the next "Grava" with the text mended goes through with no other session claimed.
TEST_P(NotaDoEscriturario, AnItemAndATitleTextWiderThanItsColumnAreRefusedAndTheNextSaveGoesThrough)
{
    test::FakeReclassificacao webhook;
    const int nota = digitaCabecalho(7305);
    ASSERT_NE(nota, 0);
    const auto mensagens = [&] { return dialogs->texts().join(QLatin1Char('|')); };
    const auto recusa = [](const char* campo, int largura, int digitados) {
        return QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres e o texto informado tem %3. Por favor, verifique!")
            .arg(QString::fromUtf8(campo))
            .arg(largura)
            .arg(digitados);
    };
    const QString detalhes = QStringLiteral("Lote 12, validade em março");
    const QString observacao = QStringLiteral("Pagar por boleto");
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        // goods 100, IPI 5 % = 5: total 105
        adicionaItem(e, kItens[0], [&](TF_Nota_Entrada_Detalhe_Item_Novo& f) {
            dialogs->clear();
            digitaMemo(*f.DBMemo1, QString(501, QLatin1Char('d')));
            f.B_Grava->click();
            EXPECT_TRUE(dialogs->texts().contains(recusa("Detalhes", 500, 501))) << mensagens().toStdString();
            EXPECT_TRUE(f.isVisible()) << "the editor stays on the item";
            EXPECT_EQ(tabela(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota), "0");
            EXPECT_EQ(f.MainTable->fieldByName(QStringLiteral("VALOR_MERCADORIA")).asString(), "100") << "what was typed is kept";
            dialogs->clear();
            digitaMemo(*f.DBMemo1, detalhes);
        });
        EXPECT_FALSE(mensagens().contains(QStringLiteral("outra sessão"))) << mensagens().toStdString();
        EXPECT_EQ(tabela(QStringLiteral("SELECT DETALHES, VALOR_MERCADORIA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota),
                  detalhes + "|100");
        for (const auto& [campo, valor] : {std::pair{"TOTAL_PRODUTOS", 100.0}, std::pair{"VALOR_IPI", 5.0}, std::pair{"VALOR_TOTAL", 105.0}})
            digita(e, campo, brasileiro(valor));
        int gravacoes = 0;
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 105,
                                        [&](QDialog& d) {
                                            auto* memo = d.findChild<framework::TDBMemo*>(QStringLiteral("edmObservacao"));
                                            ASSERT_NE(memo, nullptr);
                                            dialogs->clear();
                                            digitaMemo(*memo, QString(4001, QLatin1Char('o')));
                                            d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
                                            ++gravacoes;
                                            EXPECT_TRUE(dialogs->texts().contains(recusa("Observação", 4000, 4001))) << mensagens().toStdString();
                                            EXPECT_TRUE(d.isVisible()) << "the detail stays on the title";
                                            // the title the "+" made keeps what it had: nothing of the text
                                            EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR, OBSERVACAO FROM KAVRO_FIN.TITULO_PAGAR"
                                                                            " WHERE SEQUENCIAL_NOTA_ENTRADA = %1"),
                                                             nota),
                                                      "105|");
                                            dialogs->clear();
                                            digitaMemo(*memo, observacao);
                                        }),
                         105);
        EXPECT_EQ(gravacoes, 1);
        EXPECT_FALSE(mensagens().contains(QStringLiteral("outra sessão"))) << mensagens().toStdString();
        EXPECT_EQ(tabela(QStringLiteral("SELECT VALOR, OBSERVACAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = %1"), nota),
                  "105|" + observacao);
        e.B_GravaClick(e.B_Grava);
    });
    EXPECT_EQ(situacao(nota).toStdString(), "F") << mensagens().toStdString();
}

// "+" on the titles of an invoice that delivers two purchase orders, each with a settled advance of
// the supplier: both advances are linked and announced on the real forms, the advance list is not
// offered (nothing of the supplier is left open in it), and the new title proposes what they left.
TEST_P(NotaDoEscriturario, ThePlusLinksTheSettledAdvanceOfEachDeliveredOrder)
{
    framework::ScopedFormFactory<INota_Entrada_Detalhe_Titulo_Adiantamento> adiantamentoReal{criaNota_Entrada_Detalhe_Titulo_Adiantamento};
    const int nota = linhas(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 45871"))
                         .value(0)
                         .toInt();
    ASSERT_NE(nota, 0);
    // 45871 (186,420.50, order 2026/1401) before its title was made, now delivering 2026/1402 too;
    // supplier 101's advances AD-1401 of 1,000.00 and AD-1402 of 500.00, both settled
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA_CUSTO SET SEQUENCIAL_TITULO_PAGAR = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 14001");
    exec("DELETE FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 14001");
    exec("DELETE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 14001");
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                        " VALUES (%1, 2026, 1402)")
             .arg(nota));
    for (const auto& [titulo, numero, valor, ordem] : {std::tuple{126101, "AD-1401", 1000, 1401}, std::tuple{126102, "AD-1402", 500, 1402}}) {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR,"
                            " ORIGEM, SITUACAO, DATA_BAIXA) VALUES (%1, 1, 101, '%2', %3, 'A', 'A', CURRENT_DATE)")
                 .arg(titulo)
                 .arg(QLatin1String(numero))
                 .arg(valor));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA,"
                            " VALOR_ADIANTAMENTO, CODIGO_EMPRESA) VALUES (%1, 2026, %2, %3, 1)")
                 .arg(titulo)
                 .arg(ordem)
                 .arg(valor));
    }
    int listaOferecida = 0;
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento"), [&](QDialog&) {
        ++listaOferecida;
        return 0;
    });
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.PageControl1->setCurrentWidget(e.TabSheetCusto);
        dialogs->clear();
        // 186,420.50 less the two advances of 1,500.00
        EXPECT_DOUBLE_EQ(adicionaTitulo(e, 184920.50), 184920.50) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    });
    EXPECT_EQ(dialogs->texts().mid(0, 2),
              QStringList({"Atenção! Adiantamento gerado a partir da Ordem de Compra 2026/1401 incluído automaticamente.\r"
                           "Título: AD-1401 Valor Compensado: 1000,00",
                           "Atenção! Adiantamento gerado a partir da Ordem de Compra 2026/1402 incluído automaticamente.\r"
                           "Título: AD-1402 Valor Compensado: 500,00"}));
    EXPECT_EQ(listaOferecida, 0) << "the supplier has no other open advance to offer";
    EXPECT_EQ(tabela(QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO FROM KAVRO_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                    "   AND SEQUENCIAL_TITULO_PAGAR IN (126101, 126102) ORDER BY 1"),
                     nota)
                  .toStdString(),
              "126101|1000;126102|500");
    EXPECT_DOUBLE_EQ(valorUsadoNota(nota), 186420.50);
}


// Workstation B imports the supplier's NF-e: its unit holds the company's key and has written the
// invoice and its title when the clerk on A types the same NF-e by hand and saves. A's save waits for
// the hold, finds B's invoice once B commits and is refused; the key has one invoice and one title.
TEST_P(NotaDoEscriturario, TheSameNfeTypedWhileAnotherWorkstationImportsItIsRefusedOnceItCommits)
{
    const int numero = 7311;
    const QString chave = chaveDaNota(numero);
    // B's unit, begun once the clerk has typed the header (on SQLite A's "Novo" takes its numbers
    // from the database, which B's unit would keep waiting).
    const double modelo = modeloCategoria2();
    const auto importacaoDeB = [&](const db::Database& d) { importaNaOutraEstacao(d, numero, chave, modelo); };
    std::unique_ptr<test::OutraEstacao> b;
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    abreTudo(f);
    bool mostrou = false;
    dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Novo"), [&](QDialog& d) {
        mostrou = true;
        auto& e = dynamic_cast<TF_Nota_Entrada_Detalhe_Novo&>(d);
        digitaCabecalhoSemGravar(e, numero);
        const size_t antes = dialogs->shown().size();
        b = std::make_unique<test::OutraEstacao>(database(), importacaoDeB);
        b->solta();
        EXPECT_THROW(e.B_GravaClick(e.B_Grava), Abort);
        EXPECT_EQ(dialogs->texts().mid(int(antes)),
                  QStringList{QStringLiteral("Já existe uma Nota Fiscal lançada com o mesmo fornecedor, número, série, modelo e chave de "
                                             "acesso! Por favor verifique!")});
        EXPECT_EQ(e.MainTable->state(), db::DatasetState::Insert);
        return 0;
    });
    f.B_Novo->setEnabled(true);
    f.B_NovoClick(f.B_Novo);
    ASSERT_TRUE(mostrou);
    EXPECT_EQ(b->termina(), QString());
    liberaForm();
    EXPECT_EQ(linhas(QStringLiteral("SELECT NOTA_ENTRADA, IMPORTADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(chave)),
              QStringList{QStringLiteral("7311|1")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT T.VALOR FROM KAVRO_FIN.TITULO_PAGAR T JOIN KAVRO_MAT.NOTA_ENTRADA N"
                                    " ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA WHERE N.CHAVE_ACESSO_NFE = '%1'")
                         .arg(chave)),
              QStringList{QStringLiteral("500")});
}

// The clerk corrects the key of a saved NF-e to the one another workstation's import is writing for
// the same document: the save waits for that import's hold and is refused once it commits; the invoice
// keeps its key, the other one is the key's only invoice.
TEST_P(NotaDoEscriturario, AKeyTypedOverASavedInvoiceWhileAnotherWorkstationImportsItIsRefused)
{
    const int numero = 7321;
    const int nota = digitaCabecalho(numero);
    ASSERT_NE(nota, 0);
    const QString antiga = chaveDaNota(numero), nova = chaveDaNota(numero, QStringLiteral("87654321"));
    const double modelo = modeloCategoria2();
    std::unique_ptr<test::OutraEstacao> b;
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        digita(e, "CHAVE_ACESSO_NFE", nova);
        const size_t antes = dialogs->shown().size();
        b = std::make_unique<test::OutraEstacao>(database(), [&](const db::Database& d) { importaNaOutraEstacao(d, numero, nova, modelo); });
        b->solta();
        EXPECT_THROW(e.B_GravaClick(e.B_Grava), Abort);
        EXPECT_EQ(dialogs->texts().mid(int(antes)),
                  QStringList{QStringLiteral("Já existe uma Nota Fiscal lançada com o mesmo fornecedor, número, série, modelo e chave de "
                                             "acesso! Por favor verifique!")});
    });
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->termina(), QString());
    liberaForm();
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_ACESSO_NFE FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota)),
              QStringList{antiga});
    EXPECT_EQ(linhas(QStringLiteral("SELECT IMPORTADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = '%1'").arg(nova)),
              QStringList{QStringLiteral("1")});
}

// The demo as `--init` leaves it agrees with itself: the keys with their invoices on the day it was
// made, the CFOPs with the parties' states, a stock row for every material in every storeroom of the
// user's companies, active parties, both kinds of category, and the open invoices listed.
TEST_P(NotaDoEscriturario, TheDemoAgreesWithItself)
{
    QStringList falhas;
    const QStringList notas = linhas(QStringLiteral(
        "SELECT NOTA_ENTRADA, SERIE, DATA_EMISSAO, CHAVE_ACESSO_NFE FROM KAVRO_MAT.NOTA_ENTRADA"
        " WHERE CHAVE_ACESSO_NFE IS NOT NULL AND DATA_EMISSAO IS NOT NULL"));
    EXPECT_GE(notas.size(), 30);
    for (const QString& linha : notas) {
        const QStringList c = linha.split(QLatin1Char('|'));
        const QString chave = c[3];
        if (chave.size() != 44)
            continue;
        const QDate emissao = QDate::fromString(c[2], QStringLiteral("dd/MM/yyyy"));
        if (chave.mid(2, 4) != emissao.toString(QStringLiteral("yyMM")) || chave.mid(22, 3).toInt() != c[1].toInt()
            || chave.mid(25, 9).toLongLong() != c[0].toLongLong()
            || chave.right(1).toInt() != core::calculaDigitoModulo(chave.left(43), 11))
            falhas << linha;
    }
    // an item's CFOP starts with 1 from the company's own state, 2 from another
    falhas << linhas(QStringLiteral(
        "SELECT N.NOTA_ENTRADA, I.CODIGO_NATUREZA_OPERACAO FROM KAVRO_MAT.ITEM_ENTRADA I"
        "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
        "  JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
        "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
        " WHERE N.CODIGO_EMPRESA BETWEEN 1 AND 5 AND E.UF IS NOT NULL"
        "   AND ((E.UF = F.UF AND I.CODIGO_NATUREZA_OPERACAO >= 2000) OR (E.UF <> F.UF AND I.CODIGO_NATUREZA_OPERACAO < 2000))"));
    falhas << linhas(QStringLiteral(
        "SELECT 'sem estoque', M.CODIGO_MATERIAL, A.CODIGO_ALMOXARIFADO FROM KAVRO_MAT.MATERIAL M, KAVRO_MAT.ALMOXARIFADO A"
        " WHERE M.SITUACAO = 'D' AND A.CODIGO_EMPRESA BETWEEN 1 AND 5 AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.ESTOQUE S"
        "   WHERE S.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND S.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND S.ATIVO = 1)"));
    falhas << linhas(QStringLiteral(
        "SELECT 'empresa sem almoxarifado', E.CODIGO_EMPRESA FROM KAVRO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA BETWEEN 1 AND 5"
        "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.ALMOXARIFADO A WHERE A.CODIGO_EMPRESA = E.CODIGO_EMPRESA)"));
    for (const char* parte : {"KAVRO_FIN.CLIENTE", "KAVRO_VEN.TRANSPORTADORA", "KAVRO_RH.FUNCIONARIO", "KAVRO_MAT.FORNECEDOR"})
        falhas << linhas(QStringLiteral("SELECT '%1 inativo', P.ID_ENTIDADE FROM %1 P WHERE NOT EXISTS"
                                        " (SELECT 1 FROM KAVRO_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = P.ID_ENTIDADE AND E.ATIVA = 1)")
                             .arg(QString::fromLatin1(parte)));
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_ENTRADA, ESTOQUE FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
                                    " WHERE SEQUENCIAL_CATEGORIA_ENTRADA IN (2, 7) ORDER BY 1")),
              (QStringList{"2|1", "7|0"}));

    // the browse form as it opens: the open invoices of the last 60 days of the user's companies
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    QStringList listadas;
    for (f.Q_Nota_Entrada.first(); !f.Q_Nota_Entrada.eof(); f.Q_Nota_Entrada.next())
        listadas << f.Q_Nota_Entrada.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString();
    for (const char* numero : {"45871", "46500", "46520", "88140", "778812"})
        EXPECT_TRUE(listadas.contains(QString::fromLatin1(numero))) << numero << " " << listadas.join(QLatin1Char(' ')).toStdString();
    liberaForm();
}

KAVRO_DB_TEST_SUITE(NotaDoEscriturario);

} // namespace
