// The item editor's "Patrimônio" on both databases: the tab's item save and its CIAP-versus-unit-value
// refusal, the existing asset of operation "R" and the aggregate (written-off assets unknown),
// "Gerar Parcelas" with its refusals and the instalment check of the save, the close's asset walk.
#include "EditorItemTestSupport.h"

#include "platform/db/Field.h"

#include <QTabWidget>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// The tests share one invoice item, 981, which SetUp stores and opens in the editor. They type
// into the dataset `item`, call the form's handlers directly, and then read either the fields or
// the table. A field check alone does not show that something was stored.
class ItemEditorPatrimonioDb : public kavro::test::EditorItemDbTest {
protected:
    // SetUp hands its address to the form. completas() counts whole saves, so a tab save leaves it
    // at 0 while modos still records that a save took place.
    test::GravacoesItemDeTeste gravacoes;   // the item's saves

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this test the inserts
        // below would go on without a usable database.
        if (IsSkipped())
            return;
        chaveNota = insereNota({});
        // The entry date sets the month of the first CIAP instalment: 2026-11-20 gives 11/2026.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET DATA_ENTRADA = '2026-11-20' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chaveNota));
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (9801, 'COMPRESSOR')");
        // Ids and codes differ on purpose (9810 against 810), so a handler that stored the code
        // where the id belongs would be noticed. Asset 810 is in use, while 811 carries a
        // write-off date and is also the highest code.
        exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO, RESPONSAVEL, VIDA_UTIL) VALUES (9810, 810, 1, 'CAMARA FRIA', 'JOAO', 10)");
        exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO, DATA_BAIXA) VALUES (9811, 811, 1, 'BAIXADO', '2025-01-10')");
        // The CIAP base of 120 is below the unit value of 1000, so the item starts in a state that
        // the tab's save accepts. Over 48 instalments it divides exactly into 2.50. The instalment
        // count is left null.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
                            " VALOR_UNITARIO_ITEM, VALOR_BASE_CIAP_BEM, GERAR_CIAP_BEM, DESCRICAO_BEM) VALUES (981, %1, 9801, 1, 1000, 120, 1, 'COMPRESSOR')")
                 .arg(chaveNota));
        // the invoice editor's item list reads the codes of the existing asset and of the aggregate by their ids
        abreEditorItem({"SELECT IE.*, E.CODIGO_BEM, A.CODIGO_BEM CODIGO_AGREGADO, A.DESCRICAO DESC_AGREGADO FROM KAVRO_MAT.ITEM_ENTRADA IE",
                        "  LEFT JOIN KAVRO_FIS.BEM E ON E.ID_BEM = IE.ID_BEM",
                        "  LEFT JOIN KAVRO_FIS.BEM A ON A.ID_BEM = IE.ID_AGREGADO WHERE IE.SEQUENCIAL_ITEM_ENTRADA = 981"},
                       {"UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_BASE_CIAP_BEM = :VALOR_BASE_CIAP_BEM,",
                        " NUMERO_PARCELA_CIAP_BEM = :NUMERO_PARCELA_CIAP_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA"});
        form->editorItens = &gravacoes;
        // An empty optional carries no refusal, so this hook lets the item's post go ahead.
        contextoEditorNota().BeforePostItemEntrada = [] { return std::optional<RecusaItem>(); };
        form->controle_patrimonial = 1;
        form->vOperacaoControlePatrimonial = QStringLiteral("A");
        form->validaBaseCiap = true;
    }
};

TEST_P(ItemEditorPatrimonioDb, TheTabsSaveRefusesACiapBaseNotBelowTheUnitValue)
{
    // This is the boundary case: 1000 is not below 1000, so an equal base is refused as well. One
    // cent less, 999.99, passes further down.
    item.fieldByName("VALOR_BASE_CIAP_BEM").setAsFloat(1000);
    EXPECT_TRUE(aborta([&] { form->gravaItemPatrimonio(); }));
    EXPECT_EQ(dialogs->texts(),
              QStringList{"ATENÇÃO! O valor ICMS unitário do CIAP 1.000,00 (Aba Patrimônio) deve ser menor que o valor unitário do item 1.000,00"});
    // The table still holds 120, so the refusal comes before anything is written, although the
    // field already has 1000.
    EXPECT_EQ(linhas("SELECT VALOR_BASE_CIAP_BEM FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 981").value(0).toDouble(), 120);
    item.fieldByName("VALOR_BASE_CIAP_BEM").setAsFloat(999.99);
    form->gravaItemPatrimonio();
    EXPECT_EQ(linhas("SELECT VALOR_BASE_CIAP_BEM FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 981").value(0).toDouble(), 999.99);
    EXPECT_EQ(gravacoes.completas(), 0);   // the item's own checks were off
    EXPECT_FALSE(gravacoes.modos.empty());
    // The save posts the record and puts the dataset back in edit, so typing can go on in the tab.
    EXPECT_TRUE(item.editing());
    // the next save is the item's whole save again
    form->PostaRegistro();
    EXPECT_EQ(gravacoes.completas(), 1);
}

TEST_P(ItemEditorPatrimonioDb, GeneratingInstalmentsAndTheirCheckOnSave)
{
    dialogs->clear();
    // The stored row has a base of 120 but no count, so the missing count is what stops the click.
    EXPECT_TRUE(aborta([&] { form->bGerarParcelasClick(nullptr); }));
    EXPECT_EQ(dialogs->texts(), QStringList{"O número de parcelas do CIAP deve ser informado. Por favor verifique!"});
    item.fieldByName("NUMERO_PARCELA_CIAP_BEM").setAsFloat(48);
    // With the count now filled, a base of 0 takes the click on to its second refusal.
    item.fieldByName("VALOR_BASE_CIAP_BEM").setAsFloat(0);
    dialogs->clear();
    EXPECT_TRUE(aborta([&] { form->bGerarParcelasClick(nullptr); }));
    EXPECT_EQ(dialogs->texts(), QStringList{"O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!"});
    // none generated yet: the save is stopped
    item.fieldByName("VALOR_BASE_CIAP_BEM").setAsFloat(120);
    dialogs->clear();
    // This check answers with false and a message. It does not abort as the click does, so its
    // caller must look at the result.
    EXPECT_FALSE(form->validaSomaParcelaCIAPBem());
    EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("As parcelas do CIAP não foram geradas.")));
    form->bGerarParcelasClick(nullptr);
    ASSERT_EQ(form->Q_CiapBem.recordCount(), 48);
    form->Q_CiapBem.first();
    // MES and ANO are separate fields. The 48 months run as 2 in 2026, 36 in 2027 to 2029 and 10
    // in 2030, which makes the last one 10/2030.
    EXPECT_EQ(form->Q_CiapBem.fieldByName("MES").asString() + "/" + form->Q_CiapBem.fieldByName("ANO").asString(), QStringLiteral("11/2026"));
    form->Q_CiapBem.last();
    EXPECT_EQ(form->Q_CiapBem.fieldByName("MES").asString() + "/" + form->Q_CiapBem.fieldByName("ANO").asString(), QStringLiteral("10/2030"));
    dialogs->clear();
    EXPECT_TRUE(form->validaSomaParcelaCIAPBem());
    EXPECT_TRUE(dialogs->texts().isEmpty());
    // one instalment edited off in the fourth decimal: the save is stopped with the sum message
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = VALOR + 0.0001 WHERE NUMERO_PARCELA = 7");
    EXPECT_FALSE(form->validaSomaParcelaCIAPBem());
    EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("A Soma das parcelas do CIAP (R$ 120,00)")));
    // "R" is not checked
    form->vOperacaoControlePatrimonial = QStringLiteral("R");
    // The wrong instalment is still stored, so true here comes from the operation and not from a
    // matching sum.
    EXPECT_TRUE(form->validaSomaParcelaCIAPBem());
}

TEST_P(ItemEditorPatrimonioDb, TypedExistingAssetAndAggregateIgnoreWrittenOffOnes)
{
    form->vOperacaoControlePatrimonial = QStringLiteral("R");
    // Asset 811 exists, so the id stays null because of its write-off date. The description typed
    // for the item must survive the failed lookup.
    item.fieldByName("CODIGO_BEM").setAsFloat(811);
    form->DBEdit29Exit(nullptr);
    EXPECT_TRUE(item.fieldByName("ID_BEM").isNull());
    EXPECT_EQ(item.fieldByName("DESCRICAO_BEM").asString(), QStringLiteral("COMPRESSOR"));
    item.fieldByName("CODIGO_BEM").setAsFloat(810);
    form->DBEdit29Exit(nullptr);
    // The typed code 810 is resolved to the id 9810, and the asset's description and responsible
    // person replace those of the item.
    EXPECT_EQ(item.fieldByName("ID_BEM").asFloat(), 9810);
    EXPECT_EQ(item.fieldByName("DESCRICAO_BEM").asString(), QStringLiteral("CAMARA FRIA"));
    EXPECT_EQ(item.fieldByName("RESPONSAVEL_BEM").asString(), QStringLiteral("JOAO"));

    item.fieldByName("CODIGO_AGREGADO").setAsFloat(811);
    form->DBEdit35Exit(nullptr);
    EXPECT_TRUE(item.fieldByName("ID_AGREGADO").isNull());
    item.fieldByName("CODIGO_AGREGADO").setAsFloat(810);
    form->DBEdit35Exit(nullptr);
    EXPECT_EQ(item.fieldByName("ID_AGREGADO").asFloat(), 9810);
    EXPECT_EQ(item.fieldByName("DESC_AGREGADO").asString(), QStringLiteral("CAMARA FRIA"));
    // An emptied code must also clear the id and the description, or the item would stay tied to
    // the aggregate chosen before.
    item.fieldByName("CODIGO_AGREGADO").setValue(QVariant());
    form->DBEdit35Exit(nullptr);
    EXPECT_TRUE(item.fieldByName("ID_AGREGADO").isNull());
    EXPECT_TRUE(item.fieldByName("DESC_AGREGADO").isNull());
}

TEST_P(ItemEditorPatrimonioDb, TheCloseAsksAboutADifferentSumThenWalksTheAssets)
{
    exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (85, 'ABATE', 1)");
    // The asset already belongs to item 981 but has no cost object. That is the column the walk
    // fills in.
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA, SEQUENCIAL_ITEM_ENTRADA) VALUES (9820, 820, 1, 981)");
    // The location row asks for 2 units while the item buys 1, and this difference raises the
    // question.
    exec("INSERT INTO KAVRO_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE) VALUES (1, 981, 85, 2)");
    item.fieldByName("QUANTIDADE_CONVERSAO").setAsFloat(1);
    dialogs->answer(ui::Button::No);
    EXPECT_FALSE(form->distribuiBensLocalizacao());
    EXPECT_EQ(dialogs->texts(), QStringList{"A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser igual a "
                                            "quantidade Compra do Item da Nota! Deseja continuar?"});
    // Answering No leaves before an asset is touched; the null cost object reads back as an empty
    // string.
    EXPECT_EQ(linhas("SELECT CODIGO_OBJETO_CUSTO FROM KAVRO_FIS.BEM WHERE ID_BEM = 9820"), QStringList{""});
    dialogs->answer(ui::Button::Yes);
    EXPECT_TRUE(form->distribuiBensLocalizacao());
    // After Yes the walk goes on in spite of the difference, and the single asset takes cost
    // object 85 from the location row.
    EXPECT_EQ(linhas("SELECT CODIGO_OBJETO_CUSTO FROM KAVRO_FIS.BEM WHERE ID_BEM = 9820"), QStringList{"85"});
}

TEST_P(ItemEditorPatrimonioDb, RegistrationRowsNumberedNeitherAddedNorRemovedAndStoredAtOnce)
{
    // The table is changed behind the open dataset, so the item is cancelled, reopened and put in
    // edit again. Otherwise GerarBem would work with the old quantity of 1 and no initial code.
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 3, CODIGO_BEM_INICIAL = 900 WHERE SEQUENCIAL_ITEM_ENTRADA = 981");
    item.cancel();
    item.close();
    item.open();
    item.edit();
    EXPECT_TRUE(form->GerarBem());
    db::Query& placas = form->Q_SeriePlaca();
    // The query is closed before its parameter changes and then opened again, so that it fetches
    // the rows GerarBem has just stored.
    placas.close();
    placas.paramByName("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(981);
    placas.open();
    ASSERT_EQ(placas.recordCount(), 3);
    QStringList numeros;
    for (placas.first(); !placas.eof(); placas.next())
        numeros << placas.fieldByName("SEQ").asString() + ":" + placas.fieldByName("CODIGO_BEM").asString();
    // Each pair is sequence and asset code. A quantity of 3 starting at 900 gives 900, 901 and
    // 902.
    EXPECT_EQ(numeros, (QStringList{"1:900", "2:901", "3:902"}));
    // The number of rows follows the item's quantity, so both adding and deleting a row abort;
    // only the contents can be edited.
    EXPECT_TRUE(aborta([&] { placas.append(); }));
    placas.first();
    EXPECT_TRUE(aborta([&] { placas.deleteRecord(); }));
    placas.edit();
    placas.fieldByName("NUMERO_SERIE").setAsString(QStringLiteral("SN-1"));
    placas.fieldByName("NUMERO_PLACA_REGISTRO").setAsString(QStringLiteral("PL-1"));
    placas.post();
    // Posting the row is enough to reach the table: the item itself has not been saved here.
    EXPECT_EQ(linhas("SELECT NUMERO_SERIE || '/' || NUMERO_PLACA_REGISTRO FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE NUMERO_SERIE IS NOT NULL"),
              QStringList{"SN-1/PL-1"});
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 981"), QStringList{"3"});
    // Code 900 was free, so GerarBem keeps it instead of moving the item to another one.
    EXPECT_EQ(item.fieldByName("CODIGO_BEM_INICIAL").asFloat(), 900);
}

TEST_P(ItemEditorPatrimonioDb, InitialCodeProposedAndCheckedInTheCompanyCategoryRateLocksTheLife)
{
    // the proposal: the highest code plus 1, 1 on an empty table
    form->DBEdit34Enter(nullptr);
    // The highest code is 811, which belongs to the written-off asset, so such assets count
    // towards the proposal: 811 + 1 = 812.
    EXPECT_EQ(item.fieldByName("CODIGO_BEM_INICIAL").asFloat(), 812);
    exec("DELETE FROM KAVRO_FIS.BEM");
    // The field is emptied so that the 1 can only come from a new proposal and not from the 812
    // left by the first.
    item.fieldByName("CODIGO_BEM_INICIAL").setValue(QVariant());
    form->DBEdit34Enter(nullptr);
    EXPECT_EQ(item.fieldByName("CODIGO_BEM_INICIAL").asFloat(), 1);
    // a code of the same company is refused, one of another company is not
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA) VALUES (9830, 830, 1)");
    exec("INSERT INTO KAVRO_FIS.BEM (ID_BEM, CODIGO_BEM, CODIGO_EMPRESA) VALUES (9831, 831, 2)");
    item.fieldByName("CODIGO_BEM_INICIAL").setAsFloat(830);
    dialogs->clear();
    EXPECT_TRUE(aborta([&] { form->DBEdit34Exit(nullptr); }));
    EXPECT_EQ(dialogs->texts(), QStringList{"O Código do Bem informado já existe! Por favor verifique"});
    item.fieldByName("CODIGO_BEM_INICIAL").setAsFloat(831);
    dialogs->clear();
    form->DBEdit34Exit(nullptr);
    EXPECT_TRUE(dialogs->texts().isEmpty());
    // and the save moves it to the next free code, written back
    EXPECT_TRUE(form->GerarBem());
    // The save looks more widely than the field's exit. Code 831 belongs to company 2 and passed
    // the exit, yet GerarBem treats it as taken and moves on to 832.
    EXPECT_EQ(item.fieldByName("CODIGO_BEM_INICIAL").asFloat(), 832);

    exec("INSERT INTO KAVRO_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO, CALCULAR_DEPRECIACAO, TAXA_DEPRECIACAO) VALUES (61, 'MAQUINAS', 1, 10)");
    exec("INSERT INTO KAVRO_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO, CALCULAR_DEPRECIACAO, TAXA_DEPRECIACAO) VALUES (62, 'MOVEIS', 1, 0)");
    item.fieldByName("ID_CATEGORIA_BEM").setAsFloat(61);
    form->DBEdit22Exit(nullptr);
    EXPECT_DOUBLE_EQ(item.fieldByName("TAXA_DEPRECIACAO_BEM").asFloat(), 10);
    // The useful life is 100 divided by the rate: 100 / 10 = 10.
    EXPECT_DOUBLE_EQ(item.fieldByName("VIDA_UTIL_BEM").asFloat(), 10);
    for (const char* nome : {"DBEditVidaUtil", "DBEditTaxaDepreciacao"}) {
        QWidget* w = form->controle(QString::fromLatin1(nome));
        // The lookup is by name, so the pointer is asserted before use; a null one would crash the
        // run instead of failing the test.
        ASSERT_TRUE(w) << nome;
        EXPECT_FALSE(w->isEnabled()) << nome;
    }
    // This category has a rate of 0 and so gives no life to impose. Both edits must open again
    // after category 61 had locked them.
    item.fieldByName("ID_CATEGORIA_BEM").setAsFloat(62);
    form->DBEdit22Exit(nullptr);
    for (const char* nome : {"DBEditVidaUtil", "DBEditTaxaDepreciacao"}) {
        QWidget* w = form->controle(QString::fromLatin1(nome));
        ASSERT_TRUE(w) << nome;
        EXPECT_TRUE(w->isEnabled()) << nome;
    }
    item.fieldByName("TAXA_DEPRECIACAO_BEM").setAsFloat(20);
    form->DBEdit31Exit(nullptr);
    // With a typed rate of 20 the life is 100 / 20 = 5.
    EXPECT_DOUBLE_EQ(item.fieldByName("VIDA_UTIL_BEM").asFloat(), 5);
    // A rate of 0 would divide by zero, so the life is set to 0 instead.
    item.fieldByName("TAXA_DEPRECIACAO_BEM").setAsFloat(0);
    form->DBEdit31Exit(nullptr);
    EXPECT_DOUBLE_EQ(item.fieldByName("VIDA_UTIL_BEM").asFloat(), 0);
}

// The tests above are parameterised and need this instantiation: googletest does not run a TEST_P
// suite that has none.
KAVRO_DB_TEST_SUITE(ItemEditorPatrimonioDb);

} // namespace
