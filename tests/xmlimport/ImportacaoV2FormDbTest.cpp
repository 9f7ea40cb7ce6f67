// The second generation's form offscreen, driven as the batch CT-e import drives it: its caption and
// screen, and a CT-e of three components mapped to three lines with this generation's
// policy.
#include "DocumentosTeste.h"
#include "Fixtures.h"
#include "core/CoreDbTest.h"
#include "framework/widgets/GradeBandas.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Exceptions.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/PesquisaImportacao.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Seeds what the second-generation cases need: company 1, the carrier Rodomar as entity 6 and
// supplier 20 under CNPJ 33444555000181, and entry category 4. The cases then build the form
// through criaImportacaoV2 and never show it, calling its event handlers directly. Where the
// interface does not reach far enough, they cast to the concrete form and work on its motor(),
// which holds the datasets, the item logic and the save.
class ImportacaoV2FormDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here too; otherwise the inserts below would run in a case already marked as skipped.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (1, 'Matriz', '44555666000199', 'MT')");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (20, 'Transportes Rodomar', '33444555000181', 6)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (4, 'Fretes')");
    }
};

TEST_P(ImportacaoV2FormDb, loteCTeDeTresComponentesDaTresLinhas)
{
    ui::ScopedScriptedDialogs dialogos;
    // Set before the form is created, because the point is that creation leaves it alone. The
    // third generation's creation clears the same flag.
    inbound::vImportacaoMultiCTe = true;
    std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V2_Novo> f = criaImportacaoV2(nullptr);
    // motor() is reached through the concrete class, hence the cast; a null result stops the case
    // before the pointer is used.
    auto* v2 = dynamic_cast<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo*>(f.get());
    ASSERT_NE(v2, nullptr);
    // This generation's creation keeps the batch flag.
    EXPECT_TRUE(inbound::vImportacaoMultiCTe);
    EXPECT_EQ(f->form().windowTitle(), QStringLiteral("Importação de XML CTe 2.00 e NFe 3.10"));
    EXPECT_EQ(f->form().objectName(), QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo"));
    for (const char* g : {"grpBoletimOcorrencia", "grpOrdemCompraAnimais", "grpContratoDespesas"})
        EXPECT_TRUE(f->form().findChild<QGroupBox*>(QLatin1String(g))->isHidden()) << g;

    f->CodigoEmpresa = 1;
    f->nChaveAcesso = kChaveCTeTeste;
    f->nEspecie = QStringLiteral("CTE");
    QString cte = cteTeste();
    // Swaps the single 90.00 component for three: 117.78 + 4.24 + 13.11 = 135.13. QString::replace
    // leaves the text as it is when nothing matches, so if cteTeste() words its component
    // differently, the failure only appears further down, in the list of line descriptions.
    cte.replace(QStringLiteral("<Comp><xNome>FRETE</xNome><vComp>90.00</vComp></Comp>"),
                QStringLiteral("<Comp><xNome>FPESO</xNome><vComp>117.78</vComp></Comp><Comp><xNome>FVALOR</xNome><vComp>4.24</vComp></Comp>"
                               "<Comp><xNome>PEDAGIO</xNome><vComp>13.11</vComp></Comp>"));
    f->setXml(cte);
    f->ExecutaWS(QStringLiteral("CTE"));
    EXPECT_EQ(f->CNPJEmitente, QStringLiteral("33444555000181"));
    // Called by hand in place of ShowModal, so the showing logic runs without a modal loop that
    // somebody would have to close.
    f->FormShow(nullptr);
    f->setDataEmissao(QDate(2024, 3, 5));
    f->setDataEntrada(QDate(2024, 3, 5));
    f->setCategoriaEntrada(QStringLiteral("4"));
    // Assigning the category does not leave the field, so the exit handler is called explicitly.
    // The item rows are read only after it.
    f->edt_CategoriaEntradaExit(nullptr);
    db::MemDataset& itens = v2->motor().tabelas.RxMemoryData;
    QStringList linhas;
    // Collects the descriptions in dataset order, so the single comparison of the joined text
    // checks the number of lines, their names and their sequence together.
    for (itens.first(); !itens.eof(); itens.next())
        linhas << itens.fieldByName(QStringLiteral("ProdutoDescricao")).asString();
    EXPECT_EQ(linhas.join(QLatin1Char(',')), QStringLiteral("FPESO,FVALOR,PEDAGIO"));
    EXPECT_EQ(U_Nota_Entrada_DE_PARA_Produtos_V2_Novo::vTipoDocumentoXML, QStringLiteral("CTe"));
    // A title's supplier that does not exist: this generation's box of "Títulos", the value refused.
    db::MemDataset& titulos = v2->motor().tabelas.RxMTitulos;
    // The row is opened only to have a field to assign. Supplier 20 is the one registered, so 999
    // is refused during the assignment itself, and cancel() then discards the unfinished row.
    titulos.append();
    EXPECT_THROW(titulos.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(999), Abort);
    titulos.cancel();
    // Abort carries no message to compare, so the reason is looked up among the recorded dialogs.
    // The assertion comes first because back() on an empty list is undefined.
    ASSERT_FALSE(dialogos.shown().empty());
    EXPECT_EQ(dialogos.shown().back().text, QStringLiteral(" - Fornecedor não existe!"));
    EXPECT_EQ(dialogos.shown().back().caption, QStringLiteral("Títulos"));
    // The flag is global to the process; left on, it would change how later cases report their
    // errors.
    inbound::vImportacaoMultiCTe = false;
}

TEST_P(ImportacaoV2FormDb, theWaitingPanelFloatsAt400By264)
{
    std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V2_Novo> f = criaImportacaoV2(nullptr);
    auto* v2 = dynamic_cast<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo*>(f.get());
    ASSERT_NE(v2, nullptr);
    auto* painel = f->form().findChild<QLabel*>(QStringLiteral("pnlGerandoNota"));
    ASSERT_NE(painel, nullptr);
    // isHidden() reads the widget's own hidden state. isVisible() would be of no use here: it is
    // false for every child of a form that has not been shown, whatever the panel's state.
    EXPECT_TRUE(painel->isHidden());
    v2->motor().gravacao().aguarde(true);
    EXPECT_FALSE(painel->isHidden());
    // The position is relative to the panel's parent, not to the screen.
    EXPECT_EQ(painel->pos(), QPoint(400, 264));
    v2->motor().gravacao().aguarde(false);
    EXPECT_TRUE(painel->isHidden());
}

TEST_P(ImportacaoV2FormDb, theOrdersAreTheLinesOfItsMemo)
{
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V2_Novo> f = criaImportacaoV2(nullptr);
    auto* v2 = dynamic_cast<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo*>(f.get());
    ASSERT_NE(v2, nullptr);
    QDialog& tela = f->form();
    EXPECT_TRUE(tela.findChild<QGroupBox*>(QStringLiteral("grpOrdemCompra"))->isHidden()) << "no order grid";
    auto* memo = tela.findChild<QPlainTextEdit*>(QStringLiteral("Memo_OrdemCompra"));
    auto* pesquisa = tela.findChild<QToolButton*>(QStringLiteral("B_OrdemCompra"));
    auto* limpa = tela.findChild<QToolButton*>(QStringLiteral("B_LimpaOC"));
    ASSERT_TRUE(memo && pesquisa && limpa);
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_EQ(limpa->toolTip(), QStringLiteral("Limpar"));
    EXPECT_EQ(tela.findChild<QGroupBox*>(QStringLiteral("grpMemoOrdemCompra"))->title(), QStringLiteral("Ordem Compra"));
    // Each pick of the search is a line, in the order picked; a cancelled search adds none.
    QStringList respostas{QStringLiteral("2024/15"), QStringLiteral("2024/16"), QString()};
    // Replaces the search dialog with canned answers. The three clicks take "2024/15", "2024/16"
    // and an empty string in turn, and the empty one becomes an invalid QVariant, which stands for
    // a cancelled search. takeFirst() needs a non-empty list, so a further click would require a
    // further answer.
    v2->motor().itens().abrePesquisaDialogo = [&](const PedidoPesquisaImportacao&) {
        const QString r = respostas.takeFirst();
        return r.isEmpty() ? QVariant() : QVariant(r);
    };
    for (int i = 0; i < 3; ++i)
        pesquisa->click();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("2024/15\n2024/16"));
    // The orders live both in the memo widget and in the item logic's list, so adding and clearing
    // are checked on both sides.
    EXPECT_EQ(v2->motor().itens().Memo_OrdemCompra, (QStringList{"2024/15", "2024/16"}));
    limpa->click();
    EXPECT_EQ(memo->toPlainText(), QString());
    EXPECT_TRUE(v2->motor().itens().Memo_OrdemCompra.isEmpty());
    // The item grid: no remittance-note or box-quantity column, "Ap.D", rates of two decimals.
    auto* grade = tela.findChild<framework::TcxGradeBandas*>(QStringLiteral("cxGrid1"));
    ASSERT_NE(grade, nullptr);
    // A negative index means that the grid has no column for the field.
    EXPECT_LT(grade->colunaDoCampo(QStringLiteral("NotaRemessa")), 0);
    EXPECT_LT(grade->colunaDoCampo(QStringLiteral("QtdeCxPc")), 0);
    const int aplicacao = grade->colunaDoCampo(QStringLiteral("AplicacaoDireta"));
    // Has to hold before the index is used to ask the model for the header text.
    ASSERT_GE(aplicacao, 0);
    EXPECT_EQ(grade->model()->headerData(aplicacao, Qt::Horizontal).toString(), QStringLiteral("Ap.D"));
    EXPECT_EQ(v2->motor().tabelas.RxMemoryData.fieldByName(QStringLiteral("AliquotaCofins")).displayFormat, QStringLiteral(",00.00"));
    EXPECT_TRUE(dialogos.shown().empty()) << dialogos.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_P(ImportacaoV2FormDb, thePublicOldDocumentsAreRefusedByTheDocumentChecks)
{
    // Each row gives the fixture, the species, the key handed to the form and the whole refusal
    // text. The CT-e row hands over no key, so the key in its message has to come from the
    // document itself.
    const struct {
        const char* arquivo;
        const char* especie;
        const char* chave;
        const char* recusa;
    } casos[] = {
        // a bare NF-e 3.10, without its authorization protocol
        {"sped-nfe/tests/fixtures/xml/2017nfe_antiga_v310.xml", "NFE", "35170358716523000119550010000000301000000300",
         "Documento não autorizado na SEFAZ: o XML não traz um protocolo de autorização válido. Chave de Acesso: "
         "35170358716523000119550010000000301000000300"},
        // a CT-e 2.00 with its cancellation event
        {"sped-da/examples/cte/fixtures/cte_hom_prot_canc.xml", "CTE", "",
         "Documento cancelado na SEFAZ: o XML traz o evento de cancelamento. Chave de Acesso: 41160379569018000169570010000010031820538334"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        QFile arquivo(fixturePath(QString::fromLatin1(c.arquivo)));
        KAVRO_REQUIRE_FIXTURE(arquivo.open(QIODevice::ReadOnly), c.arquivo);
        // Dialogs and form are made anew for each document, so no message or state from one
        // refusal reaches the next.
        ui::ScopedScriptedDialogs dialogos;
        std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V2_Novo> f = criaImportacaoV2(nullptr);
        f->CodigoEmpresa = 1;
        f->nEspecie = QString::fromLatin1(c.especie);
        f->nChaveAcesso = QString::fromLatin1(c.chave);
        f->setXml(QString::fromUtf8(arquivo.readAll()));
        QString erro;
        // The refusal is expected as an Error with its text. Should it arrive as an Abort instead,
        // the dialog texts are kept behind "<abort> ", so the comparison fails but still shows
        // what the form said.
        try {
            f->ExecutaWS(QString::fromLatin1(c.especie));
        } catch (const Error& e) {
            erro = e.message();
        } catch (const Abort&) {
            erro = QStringLiteral("<abort> ") + dialogos.texts().join(QLatin1Char('|'));
        }
        EXPECT_EQ(erro.toStdString(), c.recusa);
        // Checked inside the loop, so a row written by either document is reported under that
        // document's trace.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA").toInt(), 0);
    }
}

KAVRO_DB_TEST_SUITE(ImportacaoV2FormDb);

} // namespace
} // namespace kavro::test
