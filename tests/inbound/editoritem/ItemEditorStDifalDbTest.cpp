// The item editor's ST, single-phase fuel and DIFAL controls as the tax engine and the exits run
// them, the editor never shown: the ST groups of a substitution situation, the DIFAL group of an
// "FE" CFOP, a stored item's switch to or from a single-phase situation, the single-phase release
// boxes by hand, and "Calcular" of the tab "DIFAL" with its warnings.
#include "EditorItemTestSupport.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// The item fields created as Float, flags and codes included; those holding text are added apart
// in SetUp. A field that a test reads or writes by name must be in one of the two lists.
const char* const kCamposItemSt[] = {
    "SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL", "VALOR_MERCADORIA", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND",
    "ICMS", "REDUCAO_ICMS", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "CODIGO_TIPO_TRIBUTACAO", "VALOR_ICMS_DESTACADO_NFE", "ICMS_DIFERIDO",
    "ID_CLASSIFICACAO_FISCAL", "CODIGO_NATUREZA_OPERACAO", "ALIQUOTA_ESTADO_ORIGEM", "ALIQUOTA_ICMS_INTERNO", "DIFERENCIAL_ALIQUOTA",
    "BASE_DIFERENCIAL_ALIQUOTA", "VALOR_DIFERENCIAL_ALIQUOTA", "LIBERA_BASE_DIF_ALIQUOTA", "DIFAL_BASE_ICMS_DESTINO",
    "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "DIFAL_ALIQUOTA_INTERESTADUAL",
    "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_PERCENTUAL_POBREZA", "DIFAL_VALOR_COMBATE_POBREZA",
    "BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "BASE_CALCULO_ICMS_ST_RETIDO",
    "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO", "FORMATO_ICMS_ST_RETIDO", "QBCMONORETEN",
    "ADREMICMSRETEN", "VICMSMONORETEN", "QBCMONORET", "ADREMICMSRET", "VICMSMONORET", "VICMSMONOOP", "VICMSMONODIF",
    "PERCENTUAL_INDICE_MISTURA", "PERCENTUAL_DESTINO", "MOTREDADREM", "LIBERA_QBCMONORETEN", "LIBERA_VICMSMONORETEN", "LIBERA_QBCMONORET",
    "LIBERA_VICMSMONORET", "CODIGO_PRODUTO_ANP"};

// Fixture with the note and the item both as in-memory rows, while situations, CFOPs, supplier and
// product are read from the database. Tests change fields with poe() and call the form's handlers
// directly, in the order in which focus would have raised them.
class ItemEditorStDifalDb : public kavro::test::EditorItemLinhaDbTest {
protected:
    void SetUp() override
    {
        EditorItemLinhaDbTest::SetUp();
        if (IsSkipped())
            return;
        // Three situations differ in one mark each: '000' is plain, '010' has tax substitution and
        // '015' is single-phase. Tests move between kinds by changing the code alone.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, DESCRICAO)"
             " VALUES ('000', 1, 0, 'Tributada')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, DESCRICAO)"
             " VALUES ('010', 1, 1, 'Com ST')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, TRIBUTACAO_MONOFASICA, DESCRICAO)"
             " VALUES ('015', 1, 1, 'Monofásica')");
        // The two CFOPs share a name and differ in type: 2556 is 'FE' and opens the DIFAL group,
        // 1556 is 'EN' and closes it.
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA) VALUES (2556, 'Uso e consumo', 'FE')");
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA) VALUES (1556, 'Uso e consumo', 'EN')");
        // The calculation form 'U' is stored on the supplier, and the first test expects to find
        // it on the item.
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, FORMA_CALCULO_DIFAL) VALUES (901, 'Fornecedor', 'U')");
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (80, 'Combustível', 'L')");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, CODIGO_PRODUTO_ANP) VALUES (800, 80, 'L', 1)");
        for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "SEQUENCIAL_CATEGORIA_ENTRADA", "TOTAL_PRODUTOS"})
            notaRow.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : {"SITUACAO", "UF_EMPRESA", "UF_CLIENTE_FORNECEDOR"})
            notaRow.addField(QString::fromLatin1(c), db::FieldType::String, 2);
        notaRow.open();
        notaRow.append();
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 901}, {"TOTAL_PRODUTOS", 1000},
                 {"SITUACAO", "A"}, {"UF_EMPRESA", "SP"}, {"UF_CLIENTE_FORNECEDOR", "MS"}})
            notaRow.fieldByName(QString::fromLatin1(c)).setValue(v);
        for (const char* c : kCamposItemSt)
            itemRow.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : {"CODIGO_SITUACAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA_IPI", "SITUACAO_TRIBUTARIA_PIS", "DESCRICAO_SITUACAO_TRIBUTARIA",
                              "FORMA_CALCULO_DIFAL", "CODIGO_UNIDADE_MEDIDA"})
            itemRow.addField(QString::fromLatin1(c), db::FieldType::String, 100);
        itemRow.open();
        itemRow.append();
        // The base figures for the worked results below: goods of 1000, an origin rate of 12 and
        // an internal rate of 18. The row is left inserting, so it counts as a new item until
        // armazenado() is called.
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"SEQUENCIAL_ITEM_ENTRADA", 901}, {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"VALOR_MERCADORIA", 1000}, {"ICMS", 12},
                 {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"BASE_CALCULO_ICMS", 1000}, {"CODIGO_MATERIAL", 80}, {"ID_CLASSIFICACAO_FISCAL", 3},
                 {"CODIGO_NATUREZA_OPERACAO", 2556}, {"ALIQUOTA_ESTADO_ORIGEM", 12}, {"ALIQUOTA_ICMS_INTERNO", 18}})
            itemRow.fieldByName(QString::fromLatin1(c)).setValue(v);
        // Called last, so the form opens on a row that already has its values.
        abreFormNaLinha();
    }
    double item(const char* campo) { return itemRow.fieldByName(QString::fromLatin1(campo)).asFloat(); }
    // The name must be that of a control in the form, because callers use the result without
    // testing it for null.
    QWidget* w(const char* nome) { return form->findChild<QWidget*>(QString::fromLatin1(nome)); }
    // The item as a stored row being changed.
    void armazenado()
    {
        // Post followed by edit takes the row from inserting to editing, the state by which the
        // situation's exit treats it as a stored item.
        itemRow.post();
        itemRow.edit();
    }
};

// Runs the engine twice on the same item, first with substitution and an FE CFOP, then with
// neither, to show that the groups close again as well as open.
TEST_P(ItemEditorStDifalDb, TheEngineSetsTheStGroupsAndTheDifalGroup)
{
    poe("CODIGO_SITUACAO_TRIBUTARIA", "010");
    poe("FORMATO_ICMS_ST_RETIDO", 1);
    poe("VALOR_ICMS_ST_RETIDO", 15);
    form->verificaSituacao(FlagsVerificaSituacao{});
    // Under a substitution situation the retained format is cleared and its box closed, but the
    // retained value of 15 is left alone.
    EXPECT_TRUE(itemRow.fieldByName(QStringLiteral("FORMATO_ICMS_ST_RETIDO")).isNull());
    EXPECT_DOUBLE_EQ(item("VALOR_ICMS_ST_RETIDO"), 15);
    EXPECT_FALSE(w("DBLCBFormatoICMSST")->isEnabled());
    EXPECT_TRUE(w("DbEdtBaseCalculoAproveitamentoICMSST")->isEnabled());
    EXPECT_TRUE(w("DBEdit37")->isEnabled()) << "an FE CFOP opens the DIFAL group";
    EXPECT_FALSE(w("DBEdit45")->isEnabled());
    EXPECT_EQ(itemRow.fieldByName(QStringLiteral("FORMA_CALCULO_DIFAL")).asString(), QStringLiteral("U"));

    // The format is still null from the first run, which is why the retained edits close here.
    poe("CODIGO_SITUACAO_TRIBUTARIA", "000");
    poe("CODIGO_NATUREZA_OPERACAO", 1556);
    form->verificaSituacao(FlagsVerificaSituacao{});
    EXPECT_FALSE(w("DbEdtValorSAproveitamentoICMSST")->isEnabled()) << "no format: the retained edits closed";
    EXPECT_FALSE(w("DbEdtBaseCalculoAproveitamentoICMSST")->isEnabled());
    EXPECT_FALSE(w("DBEdit37")->isEnabled());
    EXPECT_FALSE(w("DBEditBASEDIFERENCIAL")->isEnabled());
}

// A stored item may not cross between single-phase and other situations in either direction, while
// a new one may. The flag for the original kind is set by hand to try both directions on one row.
TEST_P(ItemEditorStDifalDb, AStoredItemCannotSwitchKindsOfSituation)
{
    armazenado();
    form->V_SituacaoTributariaIcmsOrigemMonofasica = true;
    form->DBEdit20Enter(nullptr);
    poe("CODIGO_SITUACAO_TRIBUTARIA", "000");
    // Zeroed after the set-up, so that a count still at 0 shows the refusal came before any
    // recalculation.
    form->verificacoesSituacao = 0;
    EXPECT_THROW(form->DBEdit20Exit(nullptr), Abort);
    ASSERT_EQ(dialogos->texts().size(), 1);
    EXPECT_TRUE(dialogos->texts().front().contains(QStringLiteral("é de Tributação Monofásica e não pode ser modificada")));
    EXPECT_EQ(form->verificacoesSituacao, 0) << "nothing recomputed";
    EXPECT_EQ(itemRow.fieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA")).asString(), QStringLiteral("000")) << "the typed situation stays";

    // The opposite direction: the original is not single-phase and the typed '015' is.
    form->V_SituacaoTributariaIcmsOrigemMonofasica = false;
    poe("CODIGO_SITUACAO_TRIBUTARIA", "015");
    EXPECT_THROW(form->DBEdit20Exit(nullptr), Abort);
    EXPECT_TRUE(dialogos->texts().back().contains(QStringLiteral("NÃO é de Tributação Monofásica")));

    // Cancelling and appending gives a new row, so the code refused just above is now accepted and
    // the rate's label changes to suit it.
    itemRow.cancel();
    itemRow.append();
    poe("CODIGO_SITUACAO_TRIBUTARIA", "015");
    EXPECT_NO_THROW(form->DBEdit20Exit(nullptr)) << "a new item takes any situation";
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("Valor ad rem"));
}

// The mixture index gives the retained base: 25 percent of 1000 is 250. Once the box is ticked the
// typed 100 is kept and the value follows from it, 100 x 1.2 = 120.
TEST_P(ItemEditorStDifalDb, ASinglePhaseBoxByHandKeepsItsValue)
{
    poe("CODIGO_SITUACAO_TRIBUTARIA", "015");
    poe("CODIGO_UNIDADE_MEDIDA", "L");
    poe("QUANTIDADE_CONVERSAO", 1000);
    poe("QUANTIDADE_UND", 1000);
    poe("ICMS", 1.2);
    poe("ADREMICMSRETEN", 1.2);
    poe("PERCENTUAL_INDICE_MISTURA", 25);
    form->calculaIcmsMonofasico();
    EXPECT_DOUBLE_EQ(item("QBCMONORETEN"), 250);
    auto* caixa = form->findChild<QCheckBox*>(QStringLiteral("CkB_Libera_qBCMonoReten"));
    ASSERT_NE(caixa, nullptr);
    caixa->setChecked(true);
    // The typed base goes in before the handler runs, because the handler recalculates and the
    // test is about what that leaves in place.
    poe("QBCMONORETEN", 100);
    form->CkB_Libera_qBCMonoRetenClick(caixa, true);
    EXPECT_DOUBLE_EQ(item("LIBERA_QBCMONORETEN"), 1);
    EXPECT_DOUBLE_EQ(item("QBCMONORETEN"), 100) << "the typed base survives the recalculation";
    EXPECT_DOUBLE_EQ(item("VICMSMONORETEN"), 120) << "and the value follows it";
    EXPECT_FALSE(form->findChild<QLineEdit*>(QStringLiteral("BEdt_qBCMonoReten"))->isReadOnly());
    // Unticking hands the base back to the calculation, so the typed 100 gives way to 250.
    caixa->setChecked(false);
    form->CkB_Libera_qBCMonoRetenClick(caixa, true);
    EXPECT_DOUBLE_EQ(item("QBCMONORETEN"), 250);
}

// Three presses of the button with end rates of none, 100 and 18. The recorded texts are not
// cleared between them, so the count goes to 1, then 2, and stays at 2 when the calculation
// succeeds.
TEST_P(ItemEditorStDifalDb, CalcularWarnsOfAMissingOrImpossibleEndRate)
{
    poe("DIFAL_ALIQUOTA_INTERESTADUAL", 12);
    poe("DIFAL_VALOR_ICMS_DESTINO", 5);
    form->btnCalculoDifalClick(nullptr);
    EXPECT_EQ(dialogos->texts(), QStringList{QStringLiteral("A Alíquota UF Término não foi informada.\rPor Favor Verifique!")});
    // Without an end rate the old result of 5 is wiped, whereas the rate of 100 below is refused
    // and leaves the 5 standing.
    EXPECT_DOUBLE_EQ(item("DIFAL_VALOR_ICMS_DESTINO"), 0);

    poe("DIFAL_ALIQUOTA_ICMS_DESTINO", 100);
    poe("DIFAL_VALOR_ICMS_DESTINO", 5);
    form->btnCalculoDifalClick(nullptr);
    EXPECT_EQ(dialogos->texts().size(), 2);
    EXPECT_DOUBLE_EQ(item("DIFAL_VALOR_ICMS_DESTINO"), 5) << "refused: the values stay";

    // The difference of 18 - 12 is 6 percent, or 60 on 1000. A share of 40 percent gives the
    // destination 24 and leaves the origin 36.
    poe("DIFAL_ALIQUOTA_ICMS_DESTINO", 18);
    poe("DIFAL_PERCENTUAL_PARTILHA", 40);
    form->btnCalculoDifalClick(nullptr);
    EXPECT_EQ(dialogos->texts().size(), 2);
    EXPECT_DOUBLE_EQ(item("DIFAL_VALOR_ICMS_DESTINO"), 24);
    EXPECT_DOUBLE_EQ(item("DIFAL_VALOR_ICMS_INICIO"), 36);
}

// Each rate is changed between its enter and exit handlers, as in real use. The first change gives
// 18 - 7 = 11 percent, which on a base of 1000 is 110.
TEST_P(ItemEditorStDifalDb, TheRateExitsRecomputeTheItemsDifal)
{
    form->Edt_AliquotaEstadoOrigemEnter(nullptr);
    poe("ALIQUOTA_ESTADO_ORIGEM", 7);
    form->Edt_AliquotaEstadoOrigemExit(nullptr);
    EXPECT_DOUBLE_EQ(item("DIFERENCIAL_ALIQUOTA"), 11);
    EXPECT_DOUBLE_EQ(item("BASE_DIFERENCIAL_ALIQUOTA"), 1000);
    EXPECT_DOUBLE_EQ(item("VALOR_DIFERENCIAL_ALIQUOTA"), 110);

    // With the base released, the typed 500 is not replaced by the goods value of 1000: 17 - 7 =
    // 10 percent of 500 is 50.
    auto* libera = form->findChild<QCheckBox*>(QStringLiteral("CKLIBERABASEDIF"));
    libera->setChecked(true);
    form->CKLIBERABASEDIFClick(true);
    poe("BASE_DIFERENCIAL_ALIQUOTA", 500);
    form->DBEdit37Enter(nullptr);
    poe("ALIQUOTA_ICMS_INTERNO", 17);
    form->DBEdit37Exit(nullptr);
    EXPECT_DOUBLE_EQ(item("BASE_DIFERENCIAL_ALIQUOTA"), 500) << "the released base kept";
    EXPECT_DOUBLE_EQ(item("VALOR_DIFERENCIAL_ALIQUOTA"), 50);

    // With the CFOP emptied, the rate goes back to 18. A recalculation would give 11 percent of
    // 500, that is 55, so the 50 shows that none took place.
    poe("CODIGO_NATUREZA_OPERACAO", QVariant());
    form->DBEdit37Enter(nullptr);
    poe("ALIQUOTA_ICMS_INTERNO", 18);
    form->DBEdit37Exit(nullptr);
    EXPECT_DOUBLE_EQ(item("VALOR_DIFERENCIAL_ALIQUOTA"), 50) << "without a CFOP nothing is recomputed";
}

KAVRO_DB_TEST_SUITE(ItemEditorStDifalDb);

} // namespace
