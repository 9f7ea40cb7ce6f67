// The first generation's form offscreen, driven as its caller drives it: made by its factory, the
// document bound and loaded, the category's exit, the orders with their items on "Itens Compra",
// F3, and the save with its report.
#include "DocumentosPrimeiraGeracao.h"
#include "GravacaoImportacaoTeste.h"
#include "framework/widgets/FormFactory.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Prepares just enough master data for one supplier item to be mapped to a material, then drives
// the form by calling its handlers directly, in the order a user would trigger them. Each test
// binds company, species, key and XML, lets ExecutaWS read the document, sets the entry date and
// category, and runs the category's exit, which fills the engine's in-memory rows. The tests then
// edit those rows as the grid would and check both the form's widgets and, after a save, the
// database. Dialogs are scripted throughout, so every box shown can be read back as text.
class ImportacaoPrimeiraGeracaoFormDb : public GravacaoImportacaoDb {
protected:
    void SetUp() override
    {
        GravacaoImportacaoDb::SetUp();
        // A skip raised in the base SetUp only returns from that call, so it has to be tested
        // here; otherwise the inserts below would run without a prepared database.
        if (IsSkipped())
            return;
        // Ties the supplier's code A1 to material 100; this link is how the item's ProdutoPara
        // becomes 100 at the category's exit.
        exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR)"
             " VALUES (1, 100, 10, 'A1')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (100, 'KG', 1)");
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (1102, 'Compra', 'FE', 'E')");
        // The conversions are stored per category: 5102 becomes 1102 only under category 4, the
        // one the tests enter.
        exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
             " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 4, '5102', '1102')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 1)");
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA)"
             " VALUES (1, 4, '000', '000')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('49', 'E', 3)");
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE,"
             " CODIGO_SITUACAO_IPI_PARA) VALUES (1, 4, '049', '49')");
        // The situation exists, but unlike the tables above it gets no conversion row, so
        // CofinsPara has to be filled in by the test.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('50', 'E', 1)");
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, CODIGO_FORNECEDOR) VALUES (2024, 7, 1, 10)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE,"
             " CODIGO_UNIDADE_MEDIDA, VALOR_UNITARIO, VALOR_TOTAL) VALUES (1, 2024, 7, 100, 10, 'KG', 100, 1000)");
        // Material 101 is on the order but not on the one-item invoice, so the order lists two
        // items while only one can be received.
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE,"
             " CODIGO_UNIDADE_MEDIDA, VALOR_UNITARIO, VALOR_TOTAL) VALUES (2, 2024, 7, 101, 2, 'KG', 5, 10)");
    }

    // A handler as the form's button runs it; a refusal fails with the boxes shown.
    static void executa(ui::ScriptedDialogService& d, const std::function<void()>& f, const char* passo)
    {
        // Catches everything, an Abort included, and records a non-fatal failure: the test goes
        // on, so later failures may only follow from this one. The step's name and the texts of
        // the boxes tell where it began.
        try {
            f();
        } catch (...) {
            ADD_FAILURE() << passo << ": " << d.texts().join(QStringLiteral(" / ")).toStdString();
        }
    }
    std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos> formulario()
    {
        // The factory is registered only for the scope of this function; the form is created
        // before it goes and lives on with the caller.
        framework::ScopedFormFactory<TF_Nota_Entrada_DE_PARA_Produtos> fabrica(criaImportacaoPrimeiraGeracao);
        return framework::FormFactory<TF_Nota_Entrada_DE_PARA_Produtos>::create(nullptr);
    }
};

TEST_P(ImportacaoPrimeiraGeracaoFormDb, anNfeIsLoadedLinkedToAnOrderAndSaved)
{
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos> f = formulario();
    // The unit's global pointer follows the form's lifetime: set once the form is made, null again
    // after the reset at the end of this test.
    EXPECT_EQ(U_Nota_Entrada_DE_PARA_Produtos::F_Nota_Entrada_DE_PARA_Produtos, f.get());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Importação de XML"));
    EXPECT_EQ(f->objectName(), QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos"));
    EXPECT_EQ(f->B_Grava->text(), QStringLiteral("&Grava"));
    EXPECT_EQ(f->findChild<QTabWidget*>(QStringLiteral("pgcItens"))->tabText(0), QStringLiteral("Itens Nota"));
    EXPECT_EQ(f->findChild<QTabWidget*>(QStringLiteral("pgcItens"))->tabText(1), QStringLiteral("Itens Compra"));

    f->CodigoEmpresa = 1;
    f->nEspecie = QStringLiteral("NFE");
    f->nChaveAcesso = kChaveNFeTeste;
    PartesNFe p;
    p.cobr = QStringLiteral("<cobr><dup><nDup>001</nDup><dVenc>2024-04-05</dVenc><vDup>1000.00</vDup></dup></cobr>");
    f->setXml(nfeTeste(p));
    f->ExecutaWS();
    EXPECT_EQ(f->CNPJEmitente, QStringLiteral("11222333000181"));
    EXPECT_TRUE(f->CNPJTipoCTe.isEmpty());
    f->FormShow(nullptr);
    EXPECT_EQ(f->findChild<QTabWidget*>(QStringLiteral("pgcItens"))->height(), 347);
    EXPECT_TRUE(f->findChild<QTabWidget*>(QStringLiteral("pgcItens"))->isTabVisible(1));
    // The form is never shown in this test, so isVisible would be false for any child; isHidden
    // tells whether the group itself was hidden.
    EXPECT_FALSE(f->findChild<QGroupBox*>(QStringLiteral("grpOrdemCompra"))->isHidden());
    f->setDataEmissao(QDate(2024, 3, 5));
    f->setDataEntrada(QDate(2024, 3, 10));
    f->setCategoriaEntrada(QStringLiteral("4"));
    executa(dialogos, [&] { f->edt_CategoriaEntradaExit(nullptr); }, "edt_CategoriaEntradaExit");
    ASSERT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(QStringLiteral(" / ")).toStdString();
    db::MemDataset& itens = f->motor().tabelas.RxMemoryData;
    ASSERT_EQ(itens.recordCount(), 1);
    // Field reads and edits act on the current row, so the cursor is put on the single row first.
    itens.first();
    EXPECT_EQ(itens.fieldByName(QStringLiteral("ProdutoPara")).asString(), QStringLiteral("100"));
    EXPECT_EQ(itens.fieldByName(QStringLiteral("CfopPara")).asString(), QStringLiteral("1102"));
    // The supplier's item had no PIS/COFINS and the material no warehouse: the user picks them.
    itens.edit();
    itens.fieldByName(QStringLiteral("CofinsPara")).setValue(QStringLiteral("50"));
    itens.post();

    // F3 in the unit column opens the unit search of an NF-e.
    int pesquisas = 0;
    // Replaces the search dialog with a fixed answer, year/number of the order in SetUp. It serves
    // the order button twice below, before the F3 check installs its own.
    f->motor().itens().abrePesquisaDialogo = [&](const PedidoPesquisaImportacao&) {
        ++pesquisas;
        return QVariant(QStringLiteral("2024/7"));
    };
    executa(dialogos, [&] { f->B_OrdemCompraClick(nullptr); }, "B_OrdemCompraClick");
    EXPECT_EQ(f->findChild<QPlainTextEdit*>(QStringLiteral("Memo_OrdemCompra"))->toPlainText(), QStringLiteral("2024/7"));
    db::Query& compra = f->qryItensCompra();
    ASSERT_EQ(compra.recordCount(), 2);
    compra.first();
    EXPECT_EQ(compra.fieldByName(QStringLiteral("ORDEM_COMPRA")).asString(), QStringLiteral("2024/7"));
    EXPECT_EQ(compra.fieldByName(QStringLiteral("DESCRICAO_MATERIAL")).asString(), QStringLiteral("Material 100"));
    // displayText gives the value as the grid formats it, 1000 as 1.000,00, so this checks the
    // field's display format and not only the amount.
    EXPECT_EQ(compra.fieldByName(QStringLiteral("VALOR_TOTAL")).displayText(), QStringLiteral("1.000,00"));
    executa(dialogos, [&] { f->B_LimpaOCClick(nullptr); }, "B_LimpaOCClick");
    EXPECT_EQ(f->qryItensCompra().recordCount(), 0);
    // Clearing the orders must also leave no rows under key 0 in this table, not just an empty
    // list on screen.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 0"), 0);
    // The order is picked again after the clearing because the save below is expected to record a
    // delivery against it.
    executa(dialogos, [&] { f->B_OrdemCompraClick(nullptr); }, "B_OrdemCompraClick");
    EXPECT_EQ(f->qryItensCompra().recordCount(), 2);
    pesquisas = 0;
    // Now the search returns an invalid QVariant, so nothing is chosen; with the counter back at
    // zero, the count of 1 can only come from F3.
    f->motor().itens().abrePesquisaDialogo = [&](const PedidoPesquisaImportacao&) {
        ++pesquisas;
        return QVariant();
    };
    EXPECT_TRUE(f->teclaItens(QStringLiteral("UnidadeMaterial"), Qt::Key_F3));
    EXPECT_EQ(pesquisas, 1);

    // The order's pick refilled the row's warehouse (none for this material): the user types it.
    itens.edit();
    itens.fieldByName(QStringLiteral("CodigoAlmoxarifado")).setAsFloat(1);
    itens.post();
    executa(dialogos, [&] { f->B_GravaClick(f->B_Grava); }, "B_GravaClick");
    // Compares the whole list, so a warning from any earlier step would fail here as well as a
    // missing success message.
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Dados Importados com sucesso.")});
    EXPECT_EQ(notas(), 1);
    EXPECT_EQ(itensGravados(), 1);
    // One delivery although the order lists two items: only material 100 is on the invoice.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE"), 1);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR"), 1);
    EXPECT_FALSE(f->B_Grava->isEnabled());
    f.reset();
    EXPECT_EQ(U_Nota_Entrada_DE_PARA_Produtos::F_Nota_Entrada_DE_PARA_Produtos, nullptr);
}

// A document of many items shows, on the form's waiting panel, the item at hand while its items are
// read (the category's exit) and while they are saved; the panel is hidden again after the last one.
TEST_P(ImportacaoPrimeiraGeracaoFormDb, aDocumentOfManyItemsShowsItsProgress)
{
    constexpr int kItens = 60;
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos> f = formulario();
    QLabel* painel = f->findChild<QLabel*>(QStringLiteral("pnlGerandoNota"));
    ASSERT_NE(painel, nullptr);
    EXPECT_TRUE(painel->isHidden());
    // What the panel shows after each step of the engine.
    QStringList vistos;
    // Keeps the form's own callback before replacing it. The wrapper calls it first and reads the
    // panel afterwards; without that call the panel would never change.
    const auto mostra = f->motor().progresso;
    ASSERT_TRUE(bool(mostra));
    f->motor().progresso = [&](const QString& etapa, int item, int total) {
        mostra(etapa, item, total);
        vistos << (painel->isVisible() ? painel->text() : QStringLiteral("(oculto) ") + painel->text());
    };
    f->CodigoEmpresa = 1;
    f->nEspecie = QStringLiteral("NFE");
    f->nChaveAcesso = kChaveNFeTeste;
    QString xml = nfeTeste();
    const qsizetype inicio = xml.indexOf(QStringLiteral("<det nItem=\"1\">"));
    // The 6 is the length of the closing tag, so the cut takes in the whole item element.
    const qsizetype fim = xml.indexOf(QStringLiteral("</det>")) + 6;
    const QString det = xml.mid(inicio, fim - inicio);
    // Each item a material of its own, so that the save has as many items.
    QString dets;
    for (int i = 1; i <= kItens; ++i) {
        // Numbers run from 1001 to 1060, clear of materials 100 and 101; they also serve as the
        // supplier link's key, where SetUp already uses 1.
        const int material = 1000 + i;
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES (%1, 'Material %1', 'KG', 'D')")
                 .arg(material));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (%1, 1)").arg(material));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (%1, 'KG', 1)").arg(material));
        // One arg call fills both places of the lowest marker: for i = 1 the row is 1001, 1001,
        // 10, 'B1'.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (SEQUENCIAL_MATERIAL_FORNECEDOR, CODIGO_MATERIAL, CODIGO_FORNECEDOR,"
                            " CODIGO_MATERIAL_FORNECEDOR) VALUES (%1, %1, 10, 'B%2')")
                 .arg(material)
                 .arg(i));
        // replace changes the string in place, so each round works on a fresh copy of the
        // untouched item; item 2 gets nItem 2 and code B2, matching its link above.
        dets += QString(det)
                    .replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i))
                    .replace(QStringLiteral("<cProd>A1</cProd>"), QStringLiteral("<cProd>B%1</cProd>").arg(i));
    }
    // The positions found earlier still hold because the XML has not been touched since; the
    // single item gives way to all sixty.
    xml.replace(inicio, fim - inicio, dets);
    f->setXml(xml);
    f->ExecutaWS();
    // Needed here, unlike in the other tests: the panel's isVisible can only be true while its
    // window is shown.
    f->show();
    f->setDataEmissao(QDate(2024, 3, 5));
    f->setDataEntrada(QDate(2024, 3, 10));
    f->setCategoriaEntrada(QStringLiteral("4"));
    executa(dialogos, [&] { f->edt_CategoriaEntradaExit(nullptr); }, "edt_CategoriaEntradaExit");
    const auto passos = [&](const char* etapa) {
        QStringList r;
        // Stops at 59 on purpose: at the step for item 60 the panel is already hidden and back to
        // its resting text, so the list is 59 progress lines and one hidden one.
        for (int i = 1; i < kItens; ++i)
            r << QStringLiteral("Aguarde, %1: %2 de %3").arg(QLatin1String(etapa)).arg(i).arg(kItens);
        r << QStringLiteral("(oculto) Aguarde, criando nota!");
        return r;
    };
    EXPECT_EQ(vistos, passos("lendo os itens"));
    // The user completes each row in the grid as in the one-item import, then saves.
    db::MemDataset& itens = f->motor().tabelas.RxMemoryData;
    ASSERT_EQ(itens.recordCount(), kItens);
    for (itens.first(); !itens.eof(); itens.next()) {
        itens.edit();
        itens.fieldByName(QStringLiteral("CofinsPara")).setValue(QStringLiteral("50"));
        itens.fieldByName(QStringLiteral("CodigoAlmoxarifado")).setAsFloat(1);
        itens.post();
    }
    // Drops the reading stage's steps so that the next comparison covers the save alone.
    vistos.clear();
    executa(dialogos, [&] { f->B_GravaClick(f->B_Grava); }, "B_GravaClick");
    EXPECT_EQ(itensGravados(), kItens) << dialogos.texts().join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(vistos, passos("gravando os itens"));
    EXPECT_TRUE(painel->isHidden());
}

TEST_P(ImportacaoPrimeiraGeracaoFormDb, aCte104HidesTheOrdersNamesItsPayerAndTakesNoF3)
{
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<TF_Nota_Entrada_DE_PARA_Produtos> f = formulario();
    f->CodigoEmpresa = 1;
    f->nEspecie = QStringLiteral("CTE");
    f->nChaveAcesso = kChaveCTeTeste;
    PartesCTe104 p;
    // Payer code 3 is what ExecutaWS turns into "Destinatario" in CNPJTipoCTe, a field that holds
    // the payer's role and not a number.
    p.tomador = QStringLiteral("<toma3><toma>3</toma></toma3>");
    p.cobr = QStringLiteral("<cobr><dup><nDup>1</nDup><dVenc>2024-04-05</dVenc><vDup>100.01</vDup></dup></cobr>");
    f->setXml(cte104Teste(p));
    f->ExecutaWS();
    EXPECT_EQ(f->CNPJEmitenteCTe, QStringLiteral("44555666000199"));
    EXPECT_EQ(f->CNPJTipoCTe, QStringLiteral("Destinatario"));
    f->FormShow(nullptr);
    // The tabs shrink from the 347 of an NF-e to 135, as the order page and the order group are
    // both hidden for a CT-e.
    EXPECT_EQ(f->findChild<QTabWidget*>(QStringLiteral("pgcItens"))->height(), 135);
    EXPECT_FALSE(f->findChild<QTabWidget*>(QStringLiteral("pgcItens"))->isTabVisible(1));
    EXPECT_TRUE(f->findChild<QGroupBox*>(QStringLiteral("grpOrdemCompra"))->isHidden());
    EXPECT_EQ(U_Nota_Entrada_DE_PARA_Produtos::vTipoDocumentoXML, QStringLiteral("CTe"));
    f->setDataEntrada(QDate(2024, 3, 10));
    f->setCategoriaEntrada(QStringLiteral("4"));
    executa(dialogos, [&] { f->edt_CategoriaEntradaExit(nullptr); }, "edt_CategoriaEntradaExit");
    int pesquisas = 0;
    f->motor().itens().abrePesquisaDialogo = [&](const PedidoPesquisaImportacao&) {
        ++pesquisas;
        return QVariant();
    };
    // The same column and key that opened a search for the NF-e are left unhandled here; the
    // counter proves that no dialog was opened either.
    EXPECT_FALSE(f->teclaItens(QStringLiteral("UnidadeMaterial"), Qt::Key_F3));
    EXPECT_EQ(pesquisas, 0);
    // A title's supplier that does not exist: the box of "Títulos" and the value refused.
    db::MemDataset& titulos = f->motor().tabelas.RxMTitulos;
    ASSERT_FALSE(titulos.isEmpty());
    titulos.first();
    titulos.edit();
    // The refusal comes at the assignment itself, before any post; the cancel that follows takes
    // the row out of edit mode.
    EXPECT_THROW(titulos.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(999), Abort);
    titulos.cancel();
    // Stops the test if no box was shown, since back() on an empty list is undefined.
    ASSERT_FALSE(dialogos.shown().empty());
    EXPECT_EQ(dialogos.shown().back().text, QStringLiteral("Fornecedor não existe!"));
    EXPECT_EQ(dialogos.shown().back().caption, QStringLiteral("Títulos"));
}

KAVRO_DB_TEST_SUITE(ImportacaoPrimeiraGeracaoFormDb);

} // namespace
} // namespace kavro::test
