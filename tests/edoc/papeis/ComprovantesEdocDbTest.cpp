// The delivery receipts and the stub list of the selected NF-e: the pages of 13 lines, the traceability
// page, the payment-on-delivery receipt, a selection with an unprintable NF-e, the stub's bar code.
#include "GerenciadorDocumentosTeste.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/papeis/ComprovantesEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/papeis/U_eDoc_Impressao_Comprovantes.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "platform/db/Query.h"
#include "platform/report/Barcode.h"
#include "platform/report/Elements.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Fills the test database with notes, builds the papers from the current selection and compares
// the text found on their pages. nfe() writes the rows of one note, seleciona() makes it the
// selection, and the edoc functions then read that selection instead of taking ids, so both must
// run before a document is built. The two button tests go one layer higher and collect the output
// through callbacks in place of a printer. Page texts are joined with line breaks, so a search
// cannot match across two neighbouring texts.
QString textoComprovante(const report::Page& p) { return p.texts().join(QLatin1Char('\n')); }

class ComprovantesEdocDb : public GerenciadorDocumentosDb {
protected:
    // A skip raised in the base SetUp only leaves that function, so IsSkipped() has to be asked
    // here before any SQL runs.
    void SetUp() override
    {
        GerenciadorDocumentosDb::SetUp();
        if (IsSkipped())
            return;
        // The tests switch print options with UPDATE on company 1; without this row those
        // statements would change nothing and the options would stay off.
        exec("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA) VALUES (1)");
    }

    // NF-e `id` of order `id` with `itens` lines of 2 KG at 10.00 each.
    void nfe(int id, int itens, const char* situacao = "A", int forma = 1)
    {
        // One id serves as note id, document number, customer suffix and last digit of the key, so
        // a text on paper points back to its note: id 4 gives number 4 and "Cliente 4". The key is
        // a 30-digit prefix plus the id, shorter than a real 44-digit access key, so it is only
        // good for comparing as text.
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                            " SITUACAO, FORMA_EMISSAO, NOME_DEST, CHAVE_ACESSO) VALUES (%1, 1, 1, 'NFe', '1', %1, '%2', %3, 'Cliente %1',"
                            " '232612112223330001815500100000%1')")
                 .arg(id)
                 .arg(QLatin1String(situacao))
                 .arg(forma));
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA) VALUES (%1, %1, 1)").arg(id));
        // Ties the note to its order. The receipt is looked up by order while the tests select by
        // note, and this row carries both ids.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                            " VALUES (%1, %1, 1, %1, %1)")
                 .arg(id));
        // Item ids are id * 100 + i, so note 1 with 27 items takes 101 to 127 and note 2 starts at
        // 201. More than 100 items in one note would run into the ids of the next. Each line is
        // worth 2 × 10.00 = 20.00, the base for the expected totals.
        for (int i = 1; i <= itens; ++i)
            exec(QStringLiteral("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA,"
                                " QUANTIDADE, QUANTIDADE_VOLUMES, VALOR_UNITARIO) VALUES (%1, %2, %3, 'P%3', 'Produto %2-%3', 'KG', 2, 1, '10.00')")
                     .arg(id * 100 + i)
                     .arg(id)
                     .arg(i));
    }
    // Replaces the selection instead of adding to it, so a second call within one test does not
    // keep the notes of the first.
    static void seleciona(const QVariantList& ids)
    {
        edoc::limpaSelecaoEdoc();
        edoc::insereSelecaoEdoc(ids);
    }
};

TEST_P(ComprovantesEdocDb, TwentySevenItemsPrintPagesOfThirteenThirteenAndOne)
{
    // 27 is two full pages of 13 plus one line, which covers a full first page, a full middle page
    // and a last page with a single item.
    nfe(1, 27);
    seleciona({1});
    const std::vector<edoc::QuebraComprovante> quebras = edoc::quebrasComprovante(13);
    ASSERT_EQ(quebras.size(), 3u);
    EXPECT_EQ(quebras[0].inicio_selecao, 1);
    EXPECT_EQ(quebras[0].fim_selecao, 13);
    EXPECT_EQ(quebras[2].inicio_selecao, 27);
    // The end of a range is not cut to the number of items: the third one starts at 2 × 13 + 1 =
    // 27 and ends at 39, although item 27 is the last.
    EXPECT_EQ(quebras[2].fim_selecao, 39);
    // Every break carries the total number of pages, not just the last, as each page prints
    // "Página n de 3".
    for (const auto& q : quebras)
        EXPECT_EQ(q.quebra_final, 3);

    const report::Document d = edoc::documentoComprovante(13);
    ASSERT_EQ(d.pageCount(), 3);
    const int linhas[] = {13, 13, 1};
    for (int p = 0; p < 3; ++p) {
        // Both copies are on the same sheet, so each item is counted twice: 26 hits on the first
        // two pages and 2 on the last. The prefix "Produto 1-" matches every item of note 1
        // whatever its number.
        EXPECT_EQ(textoComprovante(d.pages[p]).count(QStringLiteral("Produto 1-")), 2 * linhas[p]) << "first and second copy: " << p;
        EXPECT_TRUE(textoComprovante(d.pages[p]).contains(QStringLiteral("1a. Via")) && textoComprovante(d.pages[p]).contains(QStringLiteral("2a. Via")))
            << p;
        EXPECT_TRUE(textoComprovante(d.pages[p]).contains(QStringLiteral("Página %1 de 3").arg(p + 1))) << p;
    }
    // the totals on the last page only, the continuation dots before it; 27 × 20.00
    EXPECT_TRUE(textoComprovante(d.pages[0]).contains(QStringLiteral("......")));
    EXPECT_FALSE(textoComprovante(d.pages[0]).contains(QStringLiteral("540,00")));
    EXPECT_TRUE(textoComprovante(d.pages[2]).contains(QStringLiteral("540,00")));
    EXPECT_FALSE(textoComprovante(d.pages[2]).contains(QStringLiteral("......")));
    EXPECT_TRUE(textoComprovante(d.pages[0]).contains(QStringLiteral("1a. Via")));
    EXPECT_TRUE(textoComprovante(d.pages[1]).contains(QStringLiteral("2a. Via")));
    // Building the document leaves the order of the note in CLAUSULA_IN; NUMERO 1 is the order
    // written by nfe(1, ...).
    EXPECT_EQ(contagem("SELECT COUNT(1) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 13 AND NUMERO = 1"), 1) << "the receipt's order under key 13";
}

TEST_P(ComprovantesEdocDb, TheTraceabilityStartsAPageAndWithoutItThePaymentReceiptShows)
{
    nfe(2, 3);
    seleciona({2});
    // Only the payment receipt is switched on at first, and three items leave room for it on the
    // single page.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET IMPRIME_RECIBO_PGTO_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1");
    report::Document d = edoc::documentoComprovante(13);
    ASSERT_EQ(d.pageCount(), 1);
    EXPECT_TRUE(textoComprovante(d.pages[0]).contains(QStringLiteral("RECIBO DE PAGAMENTO NA ENTREGA")));

    exec("UPDATE KAVRO_VEN.PARAMETROS SET IMP_RASTREAB_COMPROV_ENTREGA = 1 WHERE CODIGO_EMPRESA = 1");
    // SEQUENCIAL_PEDIDO 2 is the order created by nfe(2, ...). The payment option stays on from
    // the first half, so the second document shows what happens when both options are set.
    exec("INSERT INTO KAVRO_VEN.PEDIDO_RASTREABILIDADE (ID_PEDIDO_RASTREABILIDADE, SEQUENCIAL_PEDIDO, DATA_ABATE, LOTE_ABATE, PROPRIEDADE,"
         " MUNICIPIO_ORIGEM, UF_ORIGEM) VALUES (1, 2, '2026-12-01', 'L-77', 'Fazenda Boa Vista', 'Quixadá', 'CE')");
    d = edoc::documentoComprovante(13);
    ASSERT_EQ(d.pageCount(), 2);
    EXPECT_TRUE(textoComprovante(d.pages[1]).contains(QStringLiteral("RASTREABILIDADE")));
    EXPECT_TRUE(textoComprovante(d.pages[1]).contains(QStringLiteral("L-77")));
    // With both options on, the new page holds the traceability alone; the payment receipt must
    // not appear on it.
    EXPECT_FALSE(textoComprovante(d.pages[1]).contains(QStringLiteral("RECIBO DE PAGAMENTO NA ENTREGA")));
}

TEST_P(ComprovantesEdocDb, AnUnprintableNFeIsLeftOutAndNamedAfterTheOthersPrint)
{
    nfe(3, 2, "A");
    nfe(4, 2, "D");
    nfe(5, 2, "D", 5);   // in contingency: printable
    std::vector<report::Document> saidas;
    bool perguntou = false;
    edoc::ContextoComprovantesEdoc c;
    // The callback hands out a raw pointer, so the query is owned out here and outlives the call.
    // The next click replaces it.
    std::unique_ptr<db::Query> selecao;
    QVariantList ids{3, 4, 5};
    // Captures ids by reference, so the later change to {4} reaches the same context without
    // building a new one. The selection is also written afresh on every click.
    c.selecionarNFe = [&]() -> db::Query* {
        seleciona(ids);
        selecao = std::make_unique<db::Query>(db());
        selecao->sql() = edoc::sqlNFeSelecionada();
        selecao->open();
        return selecao.get();
    };
    c.geraDocSemValidadeFiscal = [](int) { return 0; };
    c.escolhe = [&]() -> std::optional<edoc::EscolhaComprovantes> {
        // Records that the options were asked for, which the second half needs to prove that the
        // question is skipped when nothing can be printed.
        perguntou = true;
        return edoc::EscolhaComprovantes{true, false, true};
    };
    c.saida = [&](report::Document d, bool naImpressora) {
        EXPECT_FALSE(naImpressora);
        saidas.push_back(std::move(d));
    };
    ui::ScopedScriptedDialogs dialogs;
    edoc::ComprovantesEdoc(c).btnComprovanteClick();
    EXPECT_TRUE(perguntou);
    ASSERT_EQ(saidas.size(), 1u);
    QString texto;
    for (const report::Page& p : saidas[0].pages)
        texto += textoComprovante(p);
    EXPECT_TRUE(texto.contains(QStringLiteral("Cliente 3")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Cliente 5")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Cliente 4")));
    // The number in the warning is the document number, equal to the id here. The second sentence
    // follows after a bare \r and is there only because notes 3 and 5 were printed.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Os Documentos 4 não serão impressos pois não se encontram Autorizados, Cancelados ou "
                                                          "Denegados!\rOS outros Documentos Selecionados foram impressos!")});

    // only unprintable ones: no dialog, the warning's first line only
    ids = {4};
    perguntou = false;
    // Drops the warning of the first click, so the list compared below holds only what the second
    // one shows.
    dialogs.clear();
    edoc::ComprovantesEdoc(c).btnComprovanteClick();
    EXPECT_FALSE(perguntou);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Os Documentos 4 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!")});
}

TEST_P(ComprovantesEdocDb, TheStubListCarriesTheKeyAsACode128BarCode)
{
    nfe(6, 1);
    nfe(7, 1);
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Outra')");
    // nfe() always writes company 1, so the note is moved afterwards. Both notes stay in the
    // selection below, and only the company can be what removes note 7 from the list.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET CODIGO_EMPRESA = 2 WHERE ID_NOTA_FISCAL = 7");
    // The stub list is fed directly under key 13 here, without seleciona().
    core::insereClausulaIn(13, 6.0);
    core::insereClausulaIn(13, 7.0);
    const std::unique_ptr<report::Report> r = edoc::relatorioCanhotos();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->dataSource()->rowCount(), 1) << "only the companies the user may see";
    EXPECT_EQ(r->dataSource()->value(0, QStringLiteral("CHAVE_ACESSO")).toString(), QStringLiteral("2326121122233300018155001000006"));
    EXPECT_EQ(r->dataSource()->value(0, QStringLiteral("SERIE_TEXTO")).toString(), QStringLiteral("SÉRIE : 1"));
    EXPECT_EQ(r->dataSource()->value(0, QStringLiteral("NUMERO_TEXTO")).toString(), QStringLiteral("No. 6"));
    const report::BarcodeElement* barra = nullptr;
    // Takes the first match over all detail bands, so the test does not depend on which band holds
    // the bar code.
    for (report::Band* b : r->details())
        if (!barra)
            barra = b->find<report::BarcodeElement>(QStringLiteral("ppBarCode"));
    ASSERT_NE(barra, nullptr);
    EXPECT_EQ(barra->type, report::BarcodeType::Code128);
    EXPECT_EQ(barra->field, QStringLiteral("CHAVE_ACESSO"));
    EXPECT_EQ(r->layout().pageCount(), 1);
}

TEST_P(ComprovantesEdocDb, TheManagersButtonReadsTheDialogsBoxesAndItsPreviewAfterItCloses)
{
    nfe(8, 2);
    ui::ScopedScriptedDialogs dialogs;
    std::vector<bool> saidas;
    // Both answers must be in place before gerenciarNFe(), which opens the manager; its script
    // clicks the receipt button, and that click opens this inner dialog while the manager is still
    // open.
    dialogs.answerDialog<edoc::TF_eDoc_Impressao_Comprovantes>([](edoc::TF_eDoc_Impressao_Comprovantes& d) {
        d.cbxComprovanteEntrega->setChecked(true);
        d.cbxRelacaoCanhotos->setChecked(false);
        d.B_VisualizaClick(nullptr);
        return d.result();
    });
    dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
        // The cast relies on the name given to answerDialog: the form registered as F_eDoc_Nativo
        // has to be a TF_eDoc_Nativo.
        auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
        // Set before the click, since the output is delivered during btnComprovanteClick(). Only
        // the printer flag is kept, so the final comparison checks the number of outputs and their
        // target together.
        f.saidaConferencia = [&](report::Document documento, bool naImpressora) {
            EXPECT_EQ(documento.title, QStringLiteral("Comprovante de Entrega"));
            saidas.push_back(naImpressora);
        };
        f.btnComprovanteClick();
        return 0;
    });
    gerenciadorNativo(1)->gerenciarNFe(8);
    EXPECT_EQ(saidas, std::vector<bool>{false}) << "the receipt previewed, no stub list";
}

KAVRO_DB_TEST_SUITE(ComprovantesEdocDb);

} // namespace
} // namespace kavro::test
