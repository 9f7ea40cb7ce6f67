// The item editor's material exit on both databases: the material's data into a new item (unknown,
// blocked, IVA, warehouse, cost discount, service, composition, a returned product's name), the
// automatic entry taxes applied through the edits' own exits and locked, missing and failing rules,
// an unchanged existing item; the rule viewer and the missing-rule dialog headless.
#include "NotaEntradaTestSupport.h"

#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editoritem/U_MsgRegraNaoLocalizada.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "inbound/itens/ItensNotaEntrada.h"
#include "inbound/tributos/U_RegraImpostoEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/db/SqlTranslator.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Fixture for the material exit. The note and the configuration are in-memory rows, while the
// items come from a real query, so the look-ups run against the database under test. The form
// reaches the note and configuration through the shared contextoEditorNota(). A test sets up its
// rules, calls sai() with a material code, then reads the item row, the recorded dialog texts and
// faltas.
class ItemEditorRegrasDb : public kavro::test::NotaEntradaDbTest {
protected:
    db::MemDataset notaRow;
    db::MemDataset config;
    // The form and the shared context hold pointers to these members, so they are declared before
    // the form and outlive it.
    db::Query itens{QStringLiteral("Data_Base")};
    db::UpdateSQL updItens;
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_Novo> form;
    std::unique_ptr<ui::ScopedScriptedDialogs> dialogos;
    // One entry for each time the form reports rules it did not find, for example "IPI". An empty
    // list means the report was not raised.
    QStringList faltas;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip raised in the base SetUp does not leave this function by itself, so it has to be
        // tested before the database is touched.
        if (IsSkipped())
            return;
        // Created before the form, so that messages are recorded as text instead of opening a
        // window that would wait for a user.
        dialogos = std::make_unique<ui::ScopedScriptedDialogs>();
        // Each material stands for one case: 9900 is complete, 9901 blocked, 9902 has a warehouse
        // of company 2 and no stock, 9903 has no warehouse, 9904 has stock rows, 9905 is a service
        // and 9906 a composed product. Changing a shared row such as 9900 therefore affects
        // several tests.
        const char* const linhas[] = {
            "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, DEVOLUCAO) VALUES (50, 'Compra', 0)",
            "INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9910, 'Central', 1)",
            "INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9911, 'Insumos', 1)",
            "INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9912, 'Manutenção', 1)",
            "INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9920, 'Filial', 2)",
            "INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')",
            "INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM) VALUES (77, '0201.30.00')",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO, CODIGO_ALMOXARIFADO,"
            " ID_CLASSIFICACAO_FISCAL, DESTACA_IPI_BASE_CALCULO_ICMS) VALUES (9900, 'Parafuso', 'UN', 'M', 'D', 9910, 77, 1)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO, CODIGO_ALMOXARIFADO)"
            " VALUES (9901, 'Bloqueado', 'UN', 'M', 'B', 9910)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO, CODIGO_ALMOXARIFADO)"
            " VALUES (9902, 'Da filial', 'UN', 'M', 'D', 9920)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO) VALUES (9903, 'Sem almoxarifado', 'UN', 'M', 'D')",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO, CODIGO_ALMOXARIFADO)"
            " VALUES (9904, 'Com estoque', 'UN', 'M', 'D', 9920)",
            "INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (9904, 9912, 1)",
            "INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (9904, 9911, 1)",
            "INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (9904, 9910, 0)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO, CODIGO_ALMOXARIFADO)"
            " VALUES (9905, 'Serviço', 'UN', 'S', 'D', 9910)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, TIPO_MATERIAL, SITUACAO, CODIGO_ALMOXARIFADO)"
            " VALUES (9906, 'Picanha', 'UN', 'P', 'D', 9910)",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, DESCRICAO_FATURAMENTO,"
            " DESCRICAO_EXPORTACAO, SUBSTITUICAO_PIS_COFINS) VALUES (99061, 9906, 'UN', 'PICANHA FAT', 'PICANHA EXP', 1)",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, SUBSTITUICAO_PIS_COFINS)"
            " VALUES (99001, 9900, 'UN', 0)",
            "INSERT INTO KAVRO_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE) VALUES (99061, 99001)",
            "INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, DESCONTO_AUTOMATICO_CUSTO, PERCENTUAL_DESCONTO_CUSTO) VALUES (1, 1, 3.5)",
            "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_ENTRADA)"
            " VALUES (81, 8100, 700)",
            "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PRODUTO)"
            " VALUES (811, 81, 99061)",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES (1102, 'Compra no estado', 'E', 'DE')",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES (5102, 'Venda', 'S', 'DS')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Base 1')",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (5, 'Tipo 5')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1102)",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (5, 1102)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, CODIGO_TIPO_REDUCAO, DESCRICAO)"
            " VALUES ('000', 1, 0, 'Tributada')",
        };
        // The literals hold accented text such as 'Manutenção', so they are decoded as UTF-8 and
        // not as Latin-1.
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));

        // The fields must exist before the dataset is opened. The totals, discounts, freight and
        // extra expenses get no value below and stay null.
        for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "CODIGO_CLIENTE", "SEQUENCIAL_CATEGORIA_ENTRADA",
                              "NATUREZA_ESTABELECIMENTO", "ENQUADRAMENTO", "TRANSFERENCIA", "TOTAL_PRODUTOS", "DESCONTOS", "FRETE",
                              "DESPESAS_ACESSORIAS"})
            notaRow.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : {"UF_EMPRESA", "UF_CLIENTE_FORNECEDOR", "SITUACAO", "NOME_CATEGORIA", "RAZAO_SOCIAL_FORNECEDOR"})
            notaRow.addField(QString::fromLatin1(c), db::FieldType::String, 100);
        notaRow.addField(QStringLiteral("DATA_ENTRADA"), db::FieldType::DateTime);
        notaRow.open();
        notaRow.append();
        // These values are what the rules are matched on: category 50 and SP to SP fit rule 31,
        // and the entry date of 2025-06-10 falls after the start date that ligaRegras() writes.
        // Nature 1 and tax regime 2 are read back as texts in the dialog test.
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"SEQUENCIAL_NOTA_ENTRADA", 700}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 101}, {"CODIGO_CLIENTE", 0},
                 {"SEQUENCIAL_CATEGORIA_ENTRADA", 50}, {"NATUREZA_ESTABELECIMENTO", 1}, {"ENQUADRAMENTO", 2}, {"TRANSFERENCIA", 0},
                 {"UF_EMPRESA", "SP"}, {"UF_CLIENTE_FORNECEDOR", "SP"}, {"SITUACAO", "A"}, {"NOME_CATEGORIA", "Compra"},
                 {"DATA_ENTRADA", QDateTime(QDate(2025, 6, 10), QTime(23, 59))}})
            notaRow.fieldByName(QString::fromLatin1(c)).setValue(v);
        notaRow.post();
        // With this country the material exit gives no IVA warning. The last step of the material
        // data test changes the value to get one.
        config.addField(QStringLiteral("CODIGO_PAIS_EMPRESA"), db::FieldType::Float);
        config.open();
        config.append();
        config.fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).setValue(1058);
        config.post();

        montaItensNotaEntrada(itens, updItens);
        // No item belongs to note -1, so the query opens with its fields but without rows, ready
        // for append().
        itens.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(-1);
        itens.open();
        // The context is shared by all tests in the process, so it is emptied before being filled
        // and nothing from an earlier test stays in it.
        contextoEditorNota() = {};
        contextoEditorNota().Q_Nota_Entrada = &notaRow;
        contextoEditorNota().Q_ConfigKavro = &config;
        // Accepts every positive warehouse code and gives an empty name for the rest, so the tests
        // look at which warehouse was chosen and not at its validation.
        contextoEditorNota().ValidaAlmoxarifado = [](double a, double, double) { return a > 0 ? QStringLiteral("Almox") : QString(); };
        contextoEditorNota().descontoNotaHabilitado = [] { return true; };
        contextoEditorNota().habilitaDescontoNota = [](bool) {};
        form = std::make_unique<TF_Nota_Entrada_Detalhe_Item_Novo>();
        // The table has to be attached before novoItem() starts a row, because the form reads and
        // writes the item through it.
        form->setMainTable(&itens);
        form->executaVerificaSituacao = true;   // as after the show
        // Takes the place of the modal dialog and records its flags. Flags of true, false, true
        // give "ICMS PIS/COFINS"; a lone IPI gives "IPI", the trailing space being trimmed.
        form->mostraRegraNaoLocalizada = [this](bool icms, bool ipi, bool pis) {
            faltas << QStringLiteral("%1%2%3").arg(icms ? "ICMS " : "").arg(ipi ? "IPI " : "").arg(pis ? "PIS/COFINS" : "").trimmed();
        };
        // Leaves the table inserting, so a test can call sai() at once.
        novoItem();
    }
    // The form goes first because it points to the items, then the context lets go of the
    // in-memory rows, and the base class closes last. After a skipped SetUp the pointers are null
    // and the resets do nothing.
    void TearDown() override
    {
        form.reset();
        contextoEditorNota() = {};
        dialogos.reset();
        NotaEntradaDbTest::TearDown();
    }
    // Starts a clean item of note 700. A row still being edited is cancelled, so its values are
    // dropped and key 701 can be used again for the next case.
    void novoItem()
    {
        if (itens.editing())
            itens.cancel();
        itens.append();
        poe("SEQUENCIAL_ITEM_ENTRADA", 701);
        poe("SEQUENCIAL_NOTA_ENTRADA", 700);
    }
    // Writes straight to the field, past the edits, so no exit handler is called by the helper
    // itself.
    void poe(const char* campo, const QVariant& v) { itens.fieldByName(QString::fromLatin1(campo)).setValue(v); }
    QVariant item(const char* campo) { return itens.fieldByName(QString::fromLatin1(campo)).value(); }
    QWidget* controle(const char* nome) { return form->controle(QString::fromLatin1(nome)); }
    // Leaves the material field with the code; true when the exit aborted.
    bool sai(int material)
    {
        // Puts the code both in the field and in the edit's text, as typing would, and then calls
        // the exit by hand, because the editor is not shown and gets no focus events.
        poe("CODIGO_MATERIAL", material);
        if (auto* e = qobject_cast<QLineEdit*>(form->DBEdit1))
            e->setText(QString::number(material));
        try {
            // Abort is the one exception taken as a refusal; any other escapes and fails the test.
            form->DBEdit1Exit(form->DBEdit1);
        } catch (const Abort&) {
            return true;
        }
        return false;
    }
    // Switches the automatic entry taxes on from a date before the note's, and ties supplier 101
    // to entity 5, which the IPI and PIS/COFINS rules name. The tests that expect rules call this
    // before sai(); the material data test leaves it out.
    void ligaRegras()
    {
        exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = '2025-01-01'");
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (5, 'Fornecedor')");
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET ID_ENTIDADE = 5 WHERE CODIGO_FORNECEDOR = 101");
    }
    // Rule 31: category 50 from SP to SP, with a rate of 12 and ICMS credit. The CFOP is spliced
    // in unquoted, so it must be numeric text. No reduction is given, which is why the reduction
    // edit stays open later.
    void regraIcms(const char* cfop = "1102")
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM,"
                            " UF_DESTINO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA, CREDITA_ICMS, ALIQUOTA_DIFERENCIAL)"
                            " VALUES (31, 50, 'SP', 'SP', %1, '000', 12, 1, 0)")
                 .arg(QLatin1String(cfop)));
    }
    // Rule 32 is matched by category and entity, so it needs the link made in ligaRegras().
    void regraIpi() { exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, ID_ENTIDADE, ALIQUOTA) VALUES (32, 50, 5, 0)"); }
    // Rule 33 also names fiscal classification 77, which of the materials here belongs to 9900.
    // Its credit type is 0, so a credit type of 5 on the item must have come from the CFOP.
    void regraPis()
    {
        exec("INSERT INTO KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL,"
             " ID_ENTIDADE, CODIGO_TIPO_CREDITO) VALUES (33, 50, 77, 5, 0)");
    }
};

// Runs without entry rules, so what is checked comes from the material exit alone. Each case
// begins with a new item, because values left by the previous material would hide a field that was
// not filled.
TEST_P(ItemEditorRegrasDb, MaterialDataOfANewItem)
{
    // No material 9999 is inserted, so the exit must stop with its message.
    EXPECT_TRUE(sai(9999));
    EXPECT_EQ(dialogos->texts(), QStringList{"Código Informado não é um material cadastrado!"});

    // The warehouse choice, in order of preference. For 9904 the own warehouse 9920 is of company
    // 2, so the stock rows decide: 9910 is the lowest but inactive, leaving 9911 and 9912, and
    // 9911 wins. As 9912 is inserted first, taking the first row inserted would give the wrong
    // answer.
    const struct {
        int material;
        QVariant almoxarifado;   // Null: refused
        const char* caso;
    } almoxarifados[] = {{9900, 9910, "the material's own, of the company"},
                         {9904, 9911, "the lowest active stock row of the company"},
                         {9902, 9920, "the material's own of another company without stock rows"},
                         {9903, QVariant(), "none: refused"}};
    for (const auto& a : almoxarifados) {
        // Recorded texts pile up across calls, so they are cleared to compare the whole list for
        // this case.
        dialogos->clear();
        novoItem();
        const bool abortou = sai(a.material);
        EXPECT_EQ(abortou, a.almoxarifado.isNull()) << a.caso;
        if (a.almoxarifado.isNull())
            EXPECT_EQ(dialogos->texts(), QStringList{"Este material não possui almoxarifado !"});
        else
            EXPECT_EQ(item("CODIGO_ALMOXARIFADO").toInt(), a.almoxarifado.toInt()) << a.caso;
    }

    // A blocked material warns but does not abort, unlike an unknown one, and its data is still
    // copied to the item.
    dialogos->clear();
    novoItem();
    EXPECT_FALSE(sai(9901));
    EXPECT_EQ(dialogos->texts(), QStringList{"Código informado pertence a um material Bloqueado, verifique!"}) << "the exit goes on";
    EXPECT_EQ(item("NOME_MATERIAL").toString(), QStringLiteral("Bloqueado"));

    novoItem();
    EXPECT_FALSE(sai(9900));
    EXPECT_EQ(item("NOME_MATERIAL").toString(), QStringLiteral("Parafuso"));
    EXPECT_EQ(item("UNIDADE_ENTRADA").toString(), QStringLiteral("UN"));
    // The same classification is kept in two forms: the code with its dots, and the digits alone.
    EXPECT_EQ(item("CODIGO_NCM").toString(), QStringLiteral("0201.30.00"));
    EXPECT_EQ(item("NCM").toString(), QStringLiteral("02013000"));
    EXPECT_EQ(item("ID_CLASSIFICACAO_FISCAL").toInt(), 77);
    EXPECT_EQ(item("DESTACA_IPI_BASE_CALCULO_ICMS").toInt(), 1);
    EXPECT_EQ(item("percentual_desconto").toDouble(), 3.5) << "the company's cost discount";
    // 9900 is a component of another product but has no components itself, so the boxes are shown
    // as whole numbers. 9906 has a row in COMPOSICAO and gets two decimals.
    EXPECT_EQ(itens.fieldByName(QStringLiteral("QUANTIDADE_CAIXA")).displayFormat, QStringLiteral(",0"));

    novoItem();
    EXPECT_FALSE(sai(9906));
    EXPECT_EQ(item("percentual_desconto").toDouble(), 0) << "a product with PIS/COFINS substitution: no discount";
    EXPECT_EQ(itens.fieldByName(QStringLiteral("QUANTIDADE_CAIXA")).displayFormat, QStringLiteral(",0.00")) << "composition";
    EXPECT_EQ(item("NOME_MATERIAL").toString(), QStringLiteral("Picanha")) << "no current report in the invoice editor";
    // A return report held in memory. Report 81 joins note 700, order 8100 and product 99061,
    // which lets the exit take the name from the product instead of the material.
    db::MemDataset bo;
    bo.addField(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), db::FieldType::Float);
    bo.open();
    bo.append();
    bo.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setValue(81);
    bo.post();
    contextoEditorNota().Q_BO = &bo;
    novoItem();
    EXPECT_FALSE(sai(9906));
    EXPECT_EQ(item("NOME_MATERIAL").toString(), QStringLiteral("PICANHA FAT")) << "the report's product, not in a container";
    // The container row matches both the report's order 8100 and the product, and that pair turns
    // the name from the billing description to the export one.
    exec("INSERT INTO KAVRO_VEN.CONTAINER_PRODUTO (SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (8100, 99061)");
    novoItem();
    EXPECT_FALSE(sai(9906));
    EXPECT_EQ(item("NOME_MATERIAL").toString(), QStringLiteral("PICANHA EXP")) << "the export description of a container's product";
    // The context points to a local dataset, so it is cleared before the dataset goes out of scope
    // and before the later cases, which expect no report.
    contextoEditorNota().Q_BO = nullptr;

    novoItem();
    EXPECT_FALSE(sai(9905));
    EXPECT_EQ(item("APLICACAO_DIRETA").toInt(), 1) << "a service is a direct application";

    dialogos->clear();
    // The other country makes the exit look for IVA parameters. The fixture inserts none for 9900,
    // so a warning follows, but the exit does not abort.
    config.edit();
    config.fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).setValue(5860);
    config.post();
    novoItem();
    EXPECT_FALSE(sai(9900));
    // An ASSERT, because the next line reads the first text and must not run on an empty list.
    ASSERT_EQ(dialogos->texts().size(), 1);
    EXPECT_EQ(dialogos->texts()[0], QStringLiteral("ATENÇÃO! \rO Produto informado 9900 - Parafuso\r não possui Parametros IVA cadastrado "
                                                    "para o mesmo! Por favor, verifique!"));
    EXPECT_EQ(item("CODIGO_MATERIAL").toInt(), 9900) << "the material stays";
}

// All three rules fit material 9900, so the exit should fill the item, run the handlers of the
// fields it fills and lock the edits that the rules decide.
TEST_P(ItemEditorRegrasDb, TheRulesAppliedThroughTheExitsAndLocked)
{
    ligaRegras();
    regraIcms();
    regraIpi();
    regraPis();
    // Set to zero just before the exit, so that a count above zero can be put down to this exit
    // and not to building the form.
    form->verificacoesSituacao = 0;
    EXPECT_FALSE(sai(9900));
    // Joining the texts makes a failure print the unexpected messages themselves.
    EXPECT_EQ(dialogos->texts().join(QLatin1Char('|')).toStdString(), "");
    EXPECT_TRUE(faltas.isEmpty());
    EXPECT_TRUE(form->vImpostoEntradaAutomatico);
    EXPECT_EQ(item("ID_PARAMETRO_IMP_ENT_ICMS").toInt(), 31);
    EXPECT_EQ(item("ID_PARAMETRO_IMP_ENT_IPI").toInt(), 32);
    EXPECT_EQ(item("ID_PARAMETRO_IMP_ENT_PISCOFINS").toInt(), 33);
    EXPECT_EQ(item("CODIGO_NATUREZA_OPERACAO").toInt(), 1102);
    EXPECT_EQ(item("CODIGO_BASE_CREDITO").toInt(), 1) << "the CFOP exit brought its credit base";
    EXPECT_EQ(item("CODIGO_TIPO_CREDITO").toInt(), 5) << "and its credit type";
    EXPECT_EQ(item("CODIGO_SITUACAO_TRIBUTARIA").toString(), QStringLiteral("000"));
    EXPECT_GT(form->verificacoesSituacao, 0) << "the situation's exit ran the engine";
    EXPECT_EQ(item("ICMS").toDouble(), 12);
    EXPECT_EQ(item("CREDITA_ICMS").toInt(), 1);
    // Edits whose value came from a rule are locked; the reduction in DBEdit16 has none in rule 31
    // and can still be typed.
    EXPECT_FALSE(controle("DBEdit18")->isEnabled());
    EXPECT_FALSE(controle("b_cfop")->isEnabled());
    EXPECT_FALSE(controle("DBEdit20")->isEnabled());
    EXPECT_FALSE(controle("DBEdit4")->isEnabled());
    EXPECT_TRUE(controle("DBEdit16")->isEnabled()) << "no reduction in the rule: open";
    EXPECT_FALSE(controle("cbIcms")->isEnabled());
    // isVisibleTo() asks whether the button would show along with the form. isVisible() would be
    // false here because the form itself is not shown.
    EXPECT_TRUE(controle("btnVisualizaRegrasImpostos")->isVisibleTo(form.get()));

    // an existing item left unchanged: the material data not read again, the rules fetched again
    itens.post();
    // Posting and editing again turns the new item into a stored one. The rule's rate then goes
    // from 12 to 7, so finding 7 on the item proves that the rules were fetched again although the
    // material did not change.
    itens.edit();
    exec("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS SET ALIQUOTA = 7");
    dialogos->clear();
    EXPECT_FALSE(sai(9900));
    EXPECT_EQ(item("ICMS").toDouble(), 7);
    EXPECT_EQ(item("ID_PARAMETRO_IMP_ENT_IPI").toInt(), 32) << "with the counterpart's entity";
}

// Three ways for the rules to fail: one not found, one found but refused by the CFOP checks, and a
// look-up that raises an error. The report of rules not found belongs to the first case alone; the
// other two give a message and abort.
TEST_P(ItemEditorRegrasDb, MissingAndFailingRules)
{
    ligaRegras();
    regraIcms();
    regraPis();
    EXPECT_FALSE(sai(9900));
    // A rule that is not found does not abort the exit; it is reported through the callback with
    // just its own flag.
    EXPECT_EQ(faltas, QStringList{"IPI"}) << "only the IPI rule missing";
    EXPECT_EQ(item("ID_PARAMETRO_IMP_ENT_ICMS").toInt(), 31) << "the ICMS rule's id stays";
    EXPECT_TRUE(item("CODIGO_NATUREZA_OPERACAO").isNull()) << "every rule-driven field cleared";
    EXPECT_TRUE(item("CODIGO_SITUACAO_TRIBUTARIA").isNull());
    EXPECT_TRUE(item("ICMS").isNull());
    // DBEdit16 is locked here as well, though it stayed open when all the rules were found: with
    // one rule absent nothing may be typed in these edits.
    for (const char* c : {"DBEdit18", "DBEdit20", "DBEdit4", "DBEdit16", "DBEdit5", "DBEdit53"})
        EXPECT_FALSE(controle(c)->isEnabled()) << c << " locked";

    // a rule's CFOP that fails the CFOP checks
    faltas.clear();
    // With the IPI rule present, all three are found, so the failure below can come from the CFOP
    // alone.
    regraIpi();
    // 5102 is registered with operation 'S', while 1102 has 'E', so the CFOP's own exit refuses
    // it. That gives the first message and an Abort, which the rule step wraps in the second
    // message before aborting in turn.
    exec("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS SET CODIGO_NATUREZA_OPERACAO = 5102");
    dialogos->clear();
    novoItem();
    EXPECT_TRUE(sai(9900));
    const QStringList textos = dialogos->texts();
    ASSERT_EQ(textos.size(), 2) << textos.join(QLatin1Char('|')).toStdString();
    // The tail is taken from Abort itself, so the expectation follows the exception's text.
    EXPECT_EQ(textos[1], QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS para entrada desse produto: \r") +
                             QString::fromUtf8(Abort().what()));
    EXPECT_TRUE(item("CODIGO_NATUREZA_OPERACAO").isNull());
    EXPECT_TRUE(faltas.isEmpty());

    // a look-up whose statement fails (its table gone): the database's message, not the dialog
    exec("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS SET CODIGO_NATUREZA_OPERACAO = 1102");
    // The physical name is built for the backend in use, because the suite runs on both databases.
    // The ICMS rule was put back to 1102 first, so the IPI look-up is the step that fails.
    db().execNative(QStringLiteral("DROP TABLE ") +
                    db::physicalName(QStringLiteral("KAVRO_FIS"), QStringLiteral("PARAMETRO_IMP_ENT_IPI"), db().backend()));
    dialogos->clear();
    novoItem();
    EXPECT_TRUE(sai(9900));
    const QString prefixo = QStringLiteral("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \r");
    // value(0) gives an empty string when nothing was recorded, so the check fails instead of
    // reading past the list. The two databases word the error differently, so the test asks for
    // the prefix and for some text after it.
    const QString erro = dialogos->texts().value(0);
    EXPECT_TRUE(erro.startsWith(prefixo) && erro.size() > prefixo.size()) << erro.toStdString();
    EXPECT_TRUE(faltas.isEmpty());
}

// Rules with telling values are stored first, then the viewer is opened on their ids and the
// dialog is filled from the note and item rows.
TEST_P(ItemEditorRegrasDb, TheViewerAndTheDialog)
{
    ligaRegras();
    // The single-phase mark belongs to the situation and not to the rule, so the "Sim" in the grid
    // shows that the viewer follows the rule to its situation.
    exec("UPDATE KAVRO_FIS.SITUACAO_TRIBUTARIA SET TRIBUTACAO_MONOFASICA = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'");
    regraIcms();
    // No WHERE is needed, as rule 31 is the one row in the table. A rate of 1234.5 shows both the
    // thousands point and the two decimals: "1.234,50".
    exec("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS SET NATUREZA_ESTABELECIMENTO = 3, ENQUADRAMENTO_ESTABELECIMENTO = 2, ALIQUOTA = 1234.5,"
         " DIFAL_FORMA_CALCULO = 'D', ID_CLASSIFICACAO_FISCAL = 77");
    regraPis();
    exec("UPDATE KAVRO_FIS.PARAMETRO_IMP_ENT_PISCOFINS SET ENQUADRAMENTO_ESTABELECIMENTO = 3, ALIQUOTA_PIS = 1.65");
    TF_Nota_Entrada_Detalhe_Item_RegrasImposto viewer;
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Regras de Impostos de Entrada"));
    EXPECT_EQ(viewer.size(), QSize(1128, 632));
    // Integer arithmetic: (1128 - 100) / 3 is 342, so the IPI box may be at most 312 wide and the
    // ICMS box 362.
    EXPECT_EQ(viewer.GroupBoxIPI->maximumWidth(), (1128 - 100) / 3 - 30);
    EXPECT_EQ(viewer.GroupBoxICMS->maximumWidth(), (1128 - 100) / 3 + 20);
    bool visto = false;
    // The handler runs while the viewer is open, and the grids are read there by row title. It
    // must be registered before ChamaTela(), which opens the dialog.
    dialogos->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](QDialog&) {
        const auto v = [&](QTableWidget* g, const char* t) { return TF_Nota_Entrada_Detalhe_Item_RegrasImposto::valorGrade(*g, QString::fromUtf8(t)); };
        EXPECT_EQ(v(viewer.GridICMS, "Código Regra"), QStringLiteral("31"));
        EXPECT_EQ(v(viewer.GridICMS, "Categoria"), QStringLiteral("Compra"));
        EXPECT_EQ(v(viewer.GridICMS, "Natureza"), QStringLiteral("Operador Logístico"));
        EXPECT_EQ(v(viewer.GridICMS, "Enquadramento"), QStringLiteral("Simples Nacional"));
        EXPECT_EQ(v(viewer.GridICMS, "NCM"), QStringLiteral("0201.30.00"));
        EXPECT_EQ(v(viewer.GridICMS, "Alíquota"), QStringLiteral("1.234,50"));
        EXPECT_EQ(v(viewer.GridICMS, "Forma Cálculo"), QStringLiteral("Base Dupla (Por Dentro)"));
        EXPECT_EQ(v(viewer.GridICMS, "Monofásico"), QStringLiteral("Sim"));
        // Nothing stored by the test sets a reduction reason or a destination percentage, so this
        // line and the next show what the viewer prints for them.
        EXPECT_EQ(v(viewer.GridICMS, "Motivo Redução ad rem"), QStringLiteral("Outros"));
        EXPECT_EQ(v(viewer.GridICMS, "Percentual Destino"), QStringLiteral("0"));
        EXPECT_EQ(v(viewer.GridIPI, "Código Regra"), QString()) << "an id of 0: an empty column";
        EXPECT_EQ(v(viewer.GridPISCOFINS, "Enquadramento"), QStringLiteral("Consumidor Final"));
        EXPECT_EQ(v(viewer.GridPISCOFINS, "Alíquota PIS"), QStringLiteral("1,65"));
        // Without this mark a viewer that did not open would skip every check in the handler and
        // the test would still pass.
        visto = true;
        return int(QDialog::Rejected);
    });
    // The ids go in the order ICMS, IPI, PIS/COFINS; the 0 leaves the IPI grid without a rule.
    viewer.ChamaTela(31, 0, 33);
    EXPECT_TRUE(visto);

    TF_MsgRegraNaoLocalizada msg(&notaRow, &itens);
    EXPECT_EQ(msg.windowTitle(), QStringLiteral("ATENÇÃO"));
    EXPECT_EQ(msg.size(), QSize(618, 498));
    // The flags have the same order as in the form's callback, ICMS, IPI, PIS/COFINS, so here the
    // IPI box is the one hidden.
    msg.preparaTela(true, false, true);
    // isHidden() reads the box's own state, which works although the dialog is not shown.
    EXPECT_FALSE(msg.GroupBoxICMS->isHidden());
    EXPECT_TRUE(msg.GroupBoxIPI->isHidden());
    EXPECT_FALSE(msg.GroupBoxPISCOFINS->isHidden());
    // These texts come from the note row: nature 1 reads "Distribuidor" and tax regime 2 "Simples
    // Nacional".
    EXPECT_EQ(msg.edtNaturezaICMS->text(), QStringLiteral("Distribuidor")) << "the nature stays in its box";
    EXPECT_EQ(msg.edtEnquadramentoICMS->text(), QStringLiteral("Simples Nacional"));
    EXPECT_EQ(msg.edtEnquadramentoPISCOFINS->text(), QStringLiteral("Simples Nacional"));
}

KAVRO_DB_TEST_SUITE(ItemEditorRegrasDb);

} // namespace
