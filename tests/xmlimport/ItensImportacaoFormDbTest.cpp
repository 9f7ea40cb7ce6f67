// The item grid of the third generation's form offscreen: the bands, F3 in the cells, the tax-rule
// viewer button and the cell drawing of a CT-e's referenced documents with its two panels.
#include "core/CoreDbTest.h"
#include "framework/widgets/FormFactory.h"
#include "framework/widgets/GradeBandas.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/IRegrasImpostoItem.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;
using Form = TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;

// Drives the import form with real key presses, clicks and painting, and checks what the user
// would see. The fixture builds the form and swaps its search dialog for a recorder, so that an F3
// shows up as one more entry in a list instead of a window. The rules viewer is likewise replaced
// by a fake that writes its arguments into a vector of the test. The document type lives in a
// variable outside the form: tests set it before a key or a repaint, and the tear-down clears it.
class RegrasImpostoFalsas : public inbound::INota_Entrada_Detalhe_Item_RegrasImposto {
public:
    // Not owned and read without a check, so it must be set before ChamaTela runs; the factory in
    // the viewer test does so.
    std::vector<double>* chamadas = nullptr;
    // Assigning replaces the whole vector, so it holds the arguments of the last call and stays
    // empty when there was none.
    void ChamaTela(double a, double b, double c) override { *chamadas = {a, b, c}; }
};

class ItensImportacaoFormDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base set-up only leaves that function; without this check the form
        // would still be built.
        if (IsSkipped())
            return;
        inbound::vImportacaoMultiCTe = false;
        forma_ = criaImportacaoV3(nullptr);
        // A cast to a reference throws when the form is of another class, so form_ is never left
        // null by a failed cast.
        form_ = &dynamic_cast<Form&>(forma_->form());
        // Set before any key is sent. The null QVariant returned stands for a search that brought
        // no choice.
        form_->motor().itens().abrePesquisaDialogo = [this](const PedidoPesquisaImportacao& p) {
            pedidos_.push_back(p);
            return QVariant();
        };
        grade_ = form_->findChild<framework::TcxGradeBandas*>(QStringLiteral("cxGrid1"));
    }
    void TearDown() override
    {
        // The form goes while the base fixture is still up; form_ and grade_ point into it and
        // must not be used after this.
        forma_.reset();
        // The variable outlives the form, so a type left here would reach the next test.
        U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML.clear();
        CoreDbTest::TearDown();
    }

    // Adds one posted item row. Its ICMS parameter id, 3, is the first value the viewer test
    // expects.
    void linha()
    {
        db::MemDataset& t = form_->motor().tabelas.RxMemoryData;
        t.append();
        t.fieldByName(QStringLiteral("ProdutoDe")).setAsString(QStringLiteral("A1"));
        t.fieldByName(QStringLiteral("id_parametro_imp_ent_ICMS")).setAsFloat(3);
        t.post();
    }
    // F3 on the cell of the field.
    void f3(const QString& campo)
    {
        // The key goes to the grid, not to a cell, so the field has to be the current one first.
        grade_->focaCampo(campo);
        QTest::keyClick(grade_, Qt::Key_F3);
    }

    // Sole owner of the form; the two plain pointers below are views into it.
    std::unique_ptr<INota_Entrada_DE_PARA_Produtos_V3_Novo> forma_;
    Form* form_ = nullptr;
    framework::TcxGradeBandas* grade_ = nullptr;
    std::vector<PedidoPesquisaImportacao> pedidos_;
};

TEST_P(ItensImportacaoFormDb, TheGridShowsItsBandsAndF3OpensOnlyTheSearchesItMay)
{
    ui::ScopedScriptedDialogs dialogos;
    linha();
    const int material = grade_->colunaDoCampo(QStringLiteral("ProdutoPara"));
    // The index feeds the band and header lookups below, so the test stops if the field has no
    // column.
    ASSERT_GE(material, 0);
    EXPECT_EQ(grade_->bandaDaColuna(material), QStringLiteral("Material"));
    EXPECT_EQ(grade_->model()->headerData(material, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(grade_->bandaDaColuna(grade_->colunaDoCampo(QStringLiteral("ReducaoIcms"))), QStringLiteral("ICMS"));
    U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML = QStringLiteral("NFe");
    f3(QStringLiteral("QtdeCxPc"));
    EXPECT_TRUE(pedidos_.empty());
    f3(QStringLiteral("UnidadeMaterial"));
    // The list is not emptied between presses, so counts add up: the unit searches for an NFe (1),
    // not for a CTe (still 1), while the material still searches for a CTe (2).
    EXPECT_EQ(pedidos_.size(), 1u);
    U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML = QStringLiteral("CTe");
    f3(QStringLiteral("UnidadeMaterial"));
    EXPECT_EQ(pedidos_.size(), 1u);
    f3(QStringLiteral("ProdutoPara"));
    EXPECT_EQ(pedidos_.size(), 2u);
    // A read-only column opens no editor.
    grade_->setSomenteLeitura(QStringLiteral("AplicacaoDireta"), true);
    grade_->focaCampo(QStringLiteral("AplicacaoDireta"));
    QTest::keyClick(grade_, Qt::Key_F2);
    EXPECT_FALSE(grade_->indexWidget(grade_->currentIndex()));
    EXPECT_EQ(grade_->findChildren<QLineEdit*>().size(), 0);
    grade_->setSomenteLeitura(QStringLiteral("AplicacaoDireta"), false);
    // The same key on the same cell now opens one editor, which shows that the read-only mark
    // alone held it back above.
    QTest::keyClick(grade_, Qt::Key_F2);
    EXPECT_EQ(grade_->findChildren<QLineEdit*>().size(), 1);
    EXPECT_TRUE(dialogos.shown().empty());
}

TEST_P(ItensImportacaoFormDb, TheViewerButtonShowsTheFocusedRowsRules)
{
    std::vector<double> chamadas;
    // The fake keeps the address of chamadas, which is declared first and therefore destroyed
    // after the factory.
    framework::ScopedFormFactory<inbound::INota_Entrada_Detalhe_Item_RegrasImposto> fabrica([&](QWidget*) {
        auto r = std::make_unique<RegrasImpostoFalsas>();
        r->chamadas = &chamadas;
        return r;
    });
    auto* botao = form_->findChild<QToolButton*>(QStringLiteral("btnVisualizaRegrasImpostos"));
    ASSERT_TRUE(botao);
    // With no item row yet, the click must not reach the viewer.
    botao->click();
    EXPECT_TRUE(chamadas.empty());
    linha();
    botao->click();
    // 3 is the ICMS parameter id from linha(); the other two arguments arrive as 0 because the row
    // sets no further parameter.
    EXPECT_EQ(chamadas, (std::vector<double>{3, 0, 0}));
}

TEST_P(ItensImportacaoFormDb, TheReferencedDocumentsOfACteAreDrawnWithTheirPanels)
{
    struct Caso {
        const char* nome;
        int naoEncontrada;
        const char* tipo;
        const char* situacao;
        DesenhoDocumentoReferenciado::Cor cor;
        const char* texto;   // of the not-found panel; nullptr: hidden
        bool saida;
    };
    // The not-found flag outweighs the status: a closed inbound note is red with flag 1 and plain
    // with flag 0. An outbound note is blue with its own panel at D and plain at I.
    const Caso casos[] = {
        {"not found", 1, "Não Encon.", "", DesenhoDocumentoReferenciado::Vermelho, "Documento Referenciado não encontrado", false},
        {"found but flagged", 1, "Entrada", "F", DesenhoDocumentoReferenciado::Vermelho,
         "Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada", false},
        {"open inbound", 0, "Entrada", "A", DesenhoDocumentoReferenciado::Vermelho,
         "Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada", false},
        {"closed inbound", 0, "Entrada", "F", DesenhoDocumentoReferenciado::Padrao, nullptr, false},
        {"unissued outbound", 0, "Saída", "D", DesenhoDocumentoReferenciado::Azul, nullptr, true},
        {"issued outbound", 0, "Saída", "I", DesenhoDocumentoReferenciado::Padrao, nullptr, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The types carry accents, as in "Saída", so the literals must be decoded as UTF-8 to
        // match.
        const DesenhoDocumentoReferenciado d = desenhoDocumentoReferenciado(c.naoEncontrada, QString::fromUtf8(c.tipo), QString::fromUtf8(c.situacao));
        EXPECT_EQ(d.cor, c.cor);
        EXPECT_EQ(d.mostraNaoEncontrado, c.texto != nullptr);
        EXPECT_EQ(d.textoNaoEncontrado, c.texto ? QString::fromUtf8(c.texto) : QString());
        EXPECT_EQ(d.mostraSaida, c.saida);
    }
    // Drawn on the form: a CT-e's grid shows the panels, an NF-e's draws its cells itself.
    db::MemDataset& docs = form_->motor().tabelas.RxMemoryDocRelacionados;
    docs.append();
    docs.fieldByName(QStringLiteral("NotaNaoEncontrada")).setAsInteger(0);
    docs.fieldByName(QStringLiteral("tipo_doc")).setAsString(QStringLiteral("Saída"));
    docs.fieldByName(QStringLiteral("situacao")).setAsString(QStringLiteral("D"));
    docs.post();
    auto* painelSaida = form_->findChild<QLabel*>(QStringLiteral("pnlDocRefNaoEncontradoSaida"));
    auto* painel = form_->findChild<QLabel*>(QStringLiteral("pnlDocRefNaoEncontrado"));
    auto* grade = form_->findChild<QTableView*>(QStringLiteral("dbgDocReferenciados"));
    ASSERT_TRUE(grade);
    // Gives the table an area to paint in; each grab() below renders it and so runs the cell
    // drawing.
    grade->resize(400, 200);
    U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML = QStringLiteral("NFe");
    (void)grade->grab();
    // isHidden reads the panel's own state, whereas isVisible would also be false under a parent
    // that is not shown.
    EXPECT_TRUE(painelSaida->isHidden());
    // The row is unchanged; only the type differs, so the next repaint alone brings the panel up.
    U_Nota_Entrada_DE_PARA_Produtos_V3_Novo::vTipoDocumentoXML = QStringLiteral("CTe");
    (void)grade->grab();
    EXPECT_FALSE(painelSaida->isHidden());
    EXPECT_TRUE(painel->isHidden());
    docs.append();
    docs.fieldByName(QStringLiteral("NotaNaoEncontrada")).setAsInteger(1);
    docs.fieldByName(QStringLiteral("tipo_doc")).setAsString(QStringLiteral("Não Encon."));
    docs.post();
    (void)grade->grab();
    EXPECT_FALSE(painel->isHidden());
    EXPECT_EQ(painel->text(), QStringLiteral("Documento Referenciado não encontrado"));
}

// TEST_P bodies run only for an instantiated suite, so this line must stay with the tests.
KAVRO_DB_TEST_SUITE(ItensImportacaoFormDb);

} // namespace
} // namespace kavro::test
