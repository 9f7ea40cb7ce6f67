// The item editor's tax engine as its exits run it: how far a situation exit's cascade goes, the
// release boxes by hand and by code, the empty-field rule of the value edits, the header discount and
// the unit cost of each row a caller walks, the editor never shown.
#include "EditorItemTestSupport.h"

#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Runs the editor's recalculation through the handlers of its edits and boxes, and checks both the
// amounts and how often the engine ran. The fixture fills an invoice row and an item row and opens
// the form on them. Tests then change a field, call the handlers and, where the cascade matters,
// read verificacoesSituacao, which counts engine runs. That counter is set to 0 just before the
// step of interest, because writing a field such as VALOR_ICMS_NFE can itself start a run. The
// names here are the item's numeric columns, declared Float.
const char* const kCamposItemEditor[] = {
    "SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL", "VALOR_MERCADORIA", "VALOR_FRETE", "QUANTIDADE_CONVERSAO",
    "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM", "VALOR_DESCONTO_ITEM", "PERCENTUAL_DESCONTO_ITEM", "VALOR_IPI", "VALOR_TOTAL", "VALOR_UNITARIO",
    "ICMS", "REDUCAO_ICMS", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE", "CODIGO_TIPO_TRIBUTACAO", "VALOR_ICMS_DESTACADO_NFE", "IPI",
    "BASE_CALCULO_IPI", "VALOR_IPI_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE",
    "LIBERADO_VALOR_ICMS_NFE", "TRIBUTACAO_ALTERADA_MANUAL", "CREDITA_ICMS", "IMPRIME_OBS_LIVROS", "LIBERADO_VALOR_ICMS_NFE1",
    "LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_IPI_NFE1", "MODALIDADE_ICMS_ST"};

// Holds an item with situation "020" and 18 % on a base of 1000, so a recomputed ICMS value is
// 180. Tests plant other values, such as 50 or 77, to tell a kept value from a recomputed one.
class ItemEditorTaxesDb : public kavro::test::EditorItemLinhaDbTest {
protected:
    // Keeps the last answer the form gave through habilitaDescontoNota. It starts true so that the
    // first locking of the header discount shows.
    bool descontoHabilitado = true;

    void SetUp() override
    {
        EditorItemLinhaDbTest::SetUp();
        if (IsSkipped())
            return;
        // Situations '000' and '020' share taxation type 1 and differ in the reduction, while
        // '040' has type 2. Moving between the first two stays within taxed; going to or from
        // '040' crosses the border.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, CODIGO_TIPO_REDUCAO, DESCRICAO)"
             " VALUES ('000', 1, 0, 'Tributada')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, CODIGO_TIPO_REDUCAO, DESCRICAO)"
             " VALUES ('020', 1, 1, 'Com redução')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, CODIGO_TIPO_REDUCAO, DESCRICAO)"
             " VALUES ('040', 2, 0, 'Isenta')");
        // The header starts with supplier 901; switching it to 902, which has this flag set, adds
        // one run to the cascade.
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, LIMINAR_EXCLUIR_ICMS_BASE_PIS) VALUES (902, 'Liminar', 1)");
        for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "SEQUENCIAL_CATEGORIA_ENTRADA", "TOTAL_PRODUTOS",
                              "DESCONTOS", "DESPESAS_ACESSORIAS", "FRETE"})
            notaRow.addField(QString::fromLatin1(c), db::FieldType::Float);
        notaRow.addField(QStringLiteral("SITUACAO"), db::FieldType::String, 1);
        notaRow.open();
        notaRow.append();
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 901}, {"TOTAL_PRODUTOS", 1000},
                 {"SITUACAO", "A"}})
            notaRow.fieldByName(QString::fromLatin1(c)).setValue(v);
        for (const char* c : kCamposItemEditor)
            itemRow.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : {"CODIGO_SITUACAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA_IPI", "SITUACAO_TRIBUTARIA_PIS", "DESCRICAO_SITUACAO_TRIBUTARIA"})
            itemRow.addField(QString::fromLatin1(c), db::FieldType::String, 100);
        itemRow.open();
        itemRow.append();
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"SEQUENCIAL_ITEM_ENTRADA", 901}, {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"VALOR_MERCADORIA", 1000}, {"ICMS", 18},
                 {"CODIGO_TIPO_TRIBUTACAO", 1}, {"CODIGO_SITUACAO_TRIBUTARIA", "020"}, {"BASE_CALCULO_ICMS", 1000}})
            itemRow.fieldByName(QString::fromLatin1(c)).setValue(v);
        abreFormNaLinha([this](ContextoEditorNota& c) { c.habilitaDescontoNota = [this](bool h) { descontoHabilitado = h; }; });
    }
    double item(const char* campo) { return itemRow.fieldByName(QString::fromLatin1(campo)).asFloat(); }
    QCheckBox* caixa(const char* nome) { return form->findChild<QCheckBox*>(QString::fromLatin1(nome)); }
    // Leaves the ICMS situation changed from the one it holds to another.
    void trocaSituacao(const char* nova)
    {
        form->DBEdit20Enter(nullptr);
        poe("CODIGO_SITUACAO_TRIBUTARIA", nova);
        form->DBEdit20Exit(nullptr);
    }
    // Leaves the ICMS situation changed from "020" to "000"; answers how many times the engine ran.
    int saiSituacao()
    {
        form->DBEdit20Enter(nullptr);
        poe("CODIGO_SITUACAO_TRIBUTARIA", "000");
        // Reset after the write and before the exit, so that runs caused by entering or writing
        // are left out of the answer.
        form->verificacoesSituacao = 0;
        form->DBEdit20Exit(nullptr);
        return form->verificacoesSituacao;
    }
};

TEST_P(ItemEditorTaxesDb, TheSituationExitsCascadeEnds)
{
    // The exit computes 18 % of 1000. That changes VALOR_ICMS_NFE, whose follow-up runs the engine
    // a second time, and there the chain must stop; a higher count would mean that it feeds
    // itself.
    EXPECT_EQ(saiSituacao(), 2) << "the exit's run, then the value follow-up's";
    EXPECT_DOUBLE_EQ(item("VALOR_ICMS_NFE"), 180);
    EXPECT_DOUBLE_EQ(item("VALOR_ICMS_DESTACADO_NFE"), 180) << "a taxed situation highlights its value";
    EXPECT_EQ(itemRow.fieldByName(QStringLiteral("DESCRICAO_SITUACAO_TRIBUTARIA")).asString(), QStringLiteral("Tributada"));
}

TEST_P(ItemEditorTaxesDb, TheCascadeUnderAnInjunctionAndWithAnUnchangedValue)
{
    notaRow.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(902);
    EXPECT_EQ(saiSituacao(), 3) << "the injunction's own run after the follow-up";
    // The value is 180 from the first half. Putting "020" back and recording it makes "000" a
    // change again, but the engine then writes 180 over 180, so the follow-up has nothing to react
    // to and only the exit's own run remains.
    poe("CODIGO_SITUACAO_TRIBUTARIA", "020");
    form->pares.iniciaDoItem(itemRow);
    notaRow.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(901);
    EXPECT_EQ(saiSituacao(), 1) << "the value written is the one it held";
}

TEST_P(ItemEditorTaxesDb, ReleaseBoxesByCodeAndByHand)
{
    poe("CODIGO_SITUACAO_TRIBUTARIA", "000");
    poe("VALOR_ICMS_NFE", 50);
    poe("VALOR_IPI_NFE", 7);
    poe("LIBERADO_VALOR_ICMS_NFE", 1);
    QCheckBox* icms = caixa("chkLiberadoICMS");
    ASSERT_NE(icms, nullptr);
    icms->setChecked(true);
    // Cleared only after the fields are prepared, since writing VALOR_ICMS_NFE above can run the
    // engine too.
    form->verificacoesSituacao = 0;
    form->desmarcaLibera("chkLiberadoICMS");
    EXPECT_FALSE(icms->isChecked());
    EXPECT_EQ(form->verificacoesSituacao, 0) << "a change by code recomputes nothing";
    EXPECT_EQ(item("VALOR_ICMS_NFE"), 50);

    // desmarcaLibera() left the box unchecked, so calling the click handler now plays a user who
    // has just unchecked it. The planted 50 gives way to 180.
    form->chkLiberadoICMSClick(icms, true);
    EXPECT_GE(form->verificacoesSituacao, 1);
    EXPECT_DOUBLE_EQ(item("VALOR_ICMS_NFE"), 180) << "unchecked by hand: the value it guards";
    EXPECT_EQ(item("VALOR_IPI_NFE"), 7) << "and no other";

    poe("CODIGO_SITUACAO_TRIBUTARIA", "");
    // The box is checked by code first, as a click would leave it; the handler then has to undo
    // that and lock the value edit again.
    icms->setChecked(true);
    form->chkLiberadoICMSClick(icms, true);
    EXPECT_FALSE(icms->isChecked()) << "without a situation the box cannot stay checked";
    EXPECT_TRUE(form->findChild<QLineEdit*>(QStringLiteral("DBEdit44"))->isReadOnly());
}

TEST_P(ItemEditorTaxesDb, AnEmptyValueEditIsAChangeOnlyAfterAValue)
{
    auto* unitario = form->findChild<QWidget*>(QStringLiteral("DBEdit3"));
    ASSERT_NE(unitario, nullptr);
    QCheckBox* icms = caixa("chkLiberadoICMS");
    poe("CODIGO_SITUACAO_TRIBUTARIA", "000");
    poe("LIBERADO_VALOR_ICMS_NFE", 1);
    icms->setChecked(true);
    // The field is null both on entry and on exit, and both count as 0. The checked ICMS box is
    // the witness, because a changed unit value would uncheck it.
    poe("VALOR_UNITARIO_ITEM", QVariant());
    form->entradaValor("valor_unitario");
    form->saidaValor(unitario);
    EXPECT_TRUE(icms->isChecked()) << "empty after 0: no change";

    // Now the entry records 5, so the same null on exit is a move from 5 to 0.
    poe("VALOR_UNITARIO_ITEM", 5);
    form->entradaValor("valor_unitario");
    poe("VALOR_UNITARIO_ITEM", QVariant());
    form->saidaValor(unitario);
    EXPECT_FALSE(icms->isChecked()) << "empty after a value: a change to 0";
}

TEST_P(ItemEditorTaxesDb, TheHeaderDiscountFollowsTheItemDiscounts)
{
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_DESCONTO_ITEM) VALUES (911, 900, 10)");
    exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_DESCONTO_ITEM) VALUES (912, 900, 5)");
    // The value passed in replaces the stored one of that item: 911 holds 10 in the table but
    // counts as 7, and with the 5 of item 912 the total is 12, not 15 or 22. While items carry a
    // discount, the header's own is locked.
    form->configurarCampoDesconto(911, 7, QStringLiteral("S"));
    EXPECT_EQ(notaRow.fieldByName(QStringLiteral("DESCONTOS")).asFloat(), 12);
    EXPECT_FALSE(descontoHabilitado);
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_DESCONTO_ITEM = 0");
    // With the stored discounts at 0 the header opens again. A written total would be 0, so the 12
    // still in the field shows that the write was left out.
    form->configurarCampoDesconto(0, 0, QStringLiteral("N"));
    EXPECT_TRUE(descontoHabilitado);
    EXPECT_EQ(notaRow.fieldByName(QStringLiteral("DESCONTOS")).asFloat(), 12) << "\"N\" writes nothing";
}

TEST_P(ItemEditorTaxesDb, EachRowAWalkGivesGetsItsOwnUnitCost)
{
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, TOTAL_PRODUTOS) VALUES (900, 1, 901, 600)");
    // Items 921 to 923 carry goods of 100, 200 and 300, which add up to the header's 600, each
    // with a quantity of 2. One arg() call fills both places of %1, so the material gets the same
    // number as the item.
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                            " VALOR_MERCADORIA, QUANTIDADE_UND) VALUES (%1, 900, %1, %2, 2)")
                 .arg(920 + i)
                 .arg(100 * i));
    db::Query itens(db());
    itens.sql() << "SELECT SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, VALOR_MERCADORIA, QUANTIDADE_UND,"
                << " VALOR_UNITARIO FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 900 ORDER BY SEQUENCIAL_ITEM_ENTRADA";
    // The walk edits and posts within the open query, and the costs are read back from that same
    // query below.
    itens.setCachedUpdates(true);
    itens.open();
    notaRow.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setValue(600);
    for (itens.first(); !itens.eof(); itens.next()) {
        // The form computes on the table set here, so the row must be current and in edit state
        // before Valor_Unitario() writes its cost.
        form->setMainTable(&itens);
        itens.edit();
        form->Valor_Unitario(nullptr);
        itens.post();
    }
    QList<double> custos;
    for (itens.first(); !itens.eof(); itens.next())
        custos << itens.fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat();
    EXPECT_EQ(custos, (QList<double>{50, 100, 150})) << "each row its own goods over its own quantity";
    EXPECT_FALSE(form->isVisible());
}

TEST_P(ItemEditorTaxesDb, EveryChangeOfTheIcmsValueRunsItsFollowUpOnce)
{
    form->V_CodigoTipoTributacao = 1;
    form->verificacoesSituacao = 0;
    poe("VALOR_ICMS_NFE", 77);
    EXPECT_EQ(form->verificacoesSituacao, 1) << "a write by code outside the engine: the follow-up's run and no other";
    EXPECT_DOUBLE_EQ(item("VALOR_ICMS_DESTACADO_NFE"), 77);
    EXPECT_DOUBLE_EQ(item("VALOR_ICMS_NFE"), 77) << "the follow-up leaves the value";

    auto* valor = form->findChild<QLineEdit*>(QStringLiteral("DBEdit44"));
    ASSERT_NE(valor, nullptr);
    // setText() emits textChanged but not textEdited, so the follow-up answers to the text itself
    // and not only to typing. The counter was not reset: 2 means one more run.
    valor->setText(QStringLiteral("90"));
    EXPECT_EQ(form->verificacoesSituacao, 2) << "each change of the text";
    EXPECT_DOUBLE_EQ(item("VALOR_ICMS_DESTACADO_NFE"), 77) << "the field keeps its value until the exit writes it";

    // An open dataset with no row in edit or insert state holds the follow-up back: 60 is written,
    // yet the count stays at 2.
    db::MemDataset itensNota;
    itensNota.addField(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), db::FieldType::Float);
    itensNota.open();
    contextoEditorNota().Q_Item_Entrada = &itensNota;
    poe("VALOR_ICMS_NFE", 60);
    EXPECT_EQ(form->verificacoesSituacao, 2) << "nothing while the invoice's items are not being edited";
    // The context outlives this body while itensNota is local to it, so the pointer has to be
    // taken back here.
    contextoEditorNota().Q_Item_Entrada = nullptr;
}

TEST_P(ItemEditorTaxesDb, TheBookObservationFollowsTheTaxationTypes)
{
    QCheckBox* obs = caixa("ckImprimeObsLivros");
    ASSERT_NE(obs, nullptr);
    // Records '040', type 2, as the starting point, so the move to '000', type 1, goes from
    // untaxed to taxed. That crossing sets the box; the later move to '020' keeps type 1.
    poe("CODIGO_SITUACAO_TRIBUTARIA", "040");
    form->pares.iniciaDoItem(itemRow);
    trocaSituacao("000");
    EXPECT_TRUE(obs->isEnabled());
    EXPECT_TRUE(obs->isChecked()) << "untaxed to taxed with the rate edit locked";
    EXPECT_EQ(item("IMPRIME_OBS_LIVROS"), 1);

    trocaSituacao("020");
    EXPECT_TRUE(obs->isChecked()) << "taxed to taxed leaves it";
    trocaSituacao("040");
    EXPECT_TRUE(obs->isChecked()) << "away from taxed only runs the click, which acts while the editor shows";

    // The item stands on '040' again, so this repeats the first crossing. Only vHabilitaCheck
    // differs, and it turns the outcome round.
    form->vHabilitaCheck = true;
    trocaSituacao("000");
    EXPECT_FALSE(obs->isEnabled());
    EXPECT_FALSE(obs->isChecked()) << "with the rate edit open";
    EXPECT_EQ(item("IMPRIME_OBS_LIVROS"), 0);

    // With the rate edit locked, a crossing would check the box as it did at the start. The detour
    // through '040' prepares that crossing, and the box staying unchecked shows that "F" prevails.
    form->vHabilitaCheck = false;
    notaRow.fieldByName(QStringLiteral("SITUACAO")).setValue(QStringLiteral("F"));
    trocaSituacao("040");
    trocaSituacao("000");
    EXPECT_FALSE(obs->isEnabled()) << "an invoice in \"F\" disables it";
    EXPECT_FALSE(obs->isChecked()) << "and changes nothing";
}

TEST_P(ItemEditorTaxesDb, TheShowAppliesTheReleaseBoxesWithoutRecomputing)
{
    poe("CODIGO_SITUACAO_TRIBUTARIA", "000");
    poe("VALOR_ICMS_NFE", 50);
    poe("LIBERADO_VALOR_ICMS_NFE", 1);
    poe("LIBERADO_VALOR_IPI_NFE", 1);
    // The boxes follow their fields as these are written, with no click handler called. Both must
    // start checked, or the different outcomes below would prove nothing.
    ASSERT_TRUE(caixa("chkLiberadoICMS")->isChecked());
    ASSERT_TRUE(caixa("chkLiberadoIPI")->isChecked());
    form->verificacoesSituacao = 0;
    // ICMS has a situation and keeps its box and the planted 50, where a recomputation would give
    // 180. IPI has none, so it loses its box, its flag and its open edit.
    form->aplicaLiberaCampos();
    EXPECT_EQ(form->verificacoesSituacao, 0);
    EXPECT_DOUBLE_EQ(item("VALOR_ICMS_NFE"), 50) << "the released value stays";
    EXPECT_TRUE(caixa("chkLiberadoICMS")->isChecked());
    EXPECT_EQ(item("LIBERADO_VALOR_ICMS_NFE1"), 1);
    EXPECT_FALSE(form->findChild<QLineEdit*>(QStringLiteral("DBEdit44"))->isReadOnly());
    EXPECT_FALSE(caixa("chkLiberadoIPI")->isChecked()) << "no IPI situation: the box cannot stay checked";
    EXPECT_EQ(item("LIBERADO_VALOR_IPI_NFE1"), 0);
    EXPECT_TRUE(form->findChild<QLineEdit*>(QStringLiteral("DBEdit5"))->isReadOnly());

    auto* pauta = caixa("ckbBaseICMSSTPauta");
    ASSERT_NE(pauta, nullptr);
    EXPECT_EQ(pauta->parentWidget()->objectName(), QStringLiteral("TSICMSST")) << "on the tab \"ICMS ST\"";
    // The box follows the field, so writing 1 checks it without a click.
    poe("MODALIDADE_ICMS_ST", 1);
    EXPECT_TRUE(pauta->isChecked());
}

KAVRO_DB_TEST_SUITE(ItemEditorTaxesDb);

} // namespace
