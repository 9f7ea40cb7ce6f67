// The item editor's IPI, PIS/COFINS and ISS tabs and its ICMS exoneration, headless through the
// dialog service on both databases: the situation exits with their refusals and defaults, the
// credit base and type of the CFOP, the rate and base edits as one table, and the exoneration's
// controls and its refused gross-up.
#include "EditorItemTestSupport.h"

#include "inbound/editoritem/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QGridLayout>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Drives the tax handlers of the item editor on in-memory rows and checks the fields, widgets and
// messages they leave behind. The fixture seeds the lookup tables, fills one invoice row, one item
// row and one configuration row, and opens the form on them. Tests then write fields, call enter
// and exit handlers in that order, and read the result from the same item row. Steps within a test
// build on one another, because row and form live through the whole body. The names listed here
// become the item's numeric columns, flags included, and are declared Float.
const char* const kNumerosAbas[] = {
    "SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL", "VALOR_MERCADORIA", "VALOR_FRETE", "QUANTIDADE_CONVERSAO",
    "QUANTIDADE_UND", "VALOR_IPI", "VALOR_TOTAL", "VALOR_UNITARIO", "ICMS", "REDUCAO_ICMS", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE",
    "CODIGO_TIPO_TRIBUTACAO", "IPI", "BASE_CALCULO_IPI", "VALOR_IPI_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS",
    "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_ISS", "ALIQUOTA_ISS",
    "VALOR_ISS", "CREDITA_PIS", "CREDITA_COFINS", "CREDITA_IPI", "CREDITA_ICMS", "POSSUI_EXCECAO_BASE_PIS_COFINS", "DEDUZ_ICMS_BASE_PIS",
    "DEDUZ_ICMS_BASE_COFINS", "DEDUZ_FECP_BASE_PIS", "DEDUZ_FECP_BASE_COFINS", "CODIGO_NATUREZA_OPERACAO", "CODIGO_BASE_CREDITO",
    "CODIGO_TIPO_CREDITO", "ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO", "LIBERA_VALOR_DESONERACAO1", "POSSUI_RESOLUCAO_ICMS_SEFAZ",
    "LIBERADO_VALOR_IPI_NFE1", "LIBERADO_VALOR_PIS_NFE1", "LIBERADO_VALOR_COFINS_NFE1", "LIBERADO_VALOR_ISS1"};
// Situation codes are text because their leading zeros count: '040' and '00' would not survive a
// Float column.
const char* const kTextosAbas[] = {"CODIGO_SITUACAO_TRIBUTARIA", "SITUACAO_TRIBUTARIA_IPI", "SITUACAO_TRIBUTARIA_PIS",
                                   "SITUACAO_TRIBUTARIA_COFINS", "DESCRICAO_SITUACAO_IPI", "DESCRICAO_SITUACAO_PIS_COFINS",
                                   "DESCRICAO_BASE_CREDITO", "DESCRICAO_TIPO_CREDITO", "MOTIVO_DESONERACAO_ICMS",
                                   "COD_AJUSTE_ICMS_DESONERADO"};

// Leaves an item open in the editor with goods and tax bases of 1000, so that an amount reads as
// ten times its rate: 10 % gives 100 and 1.65 % gives 16.5. The helpers work on the item row the
// form was opened with.
class ItemEditorTaxTabsDb : public kavro::test::EditorItemLinhaDbTest {
protected:
    // The form reaches this row through the context pointer set in SetUp, so pais() can switch the
    // country while the editor is open.
    db::MemDataset configRow;
    // The context reads this through a lambda that captures the fixture, so a test changes the
    // answer by assigning here, without reopening the form.
    int solicitaBoletim = 0;

    // The order matters: database rows first, then the datasets, each with its columns declared
    // before open() and one row appended after it, and the form last, because it opens on the
    // values those rows hold.
    void SetUp() override
    {
        EditorItemLinhaDbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // statements below would still run.
        if (IsSkipped())
            return;
        // The rows are chosen for contrast. IPI '00' is an inbound situation ('E') and '50' an
        // outbound one ('S'). PIS/COFINS '50' holds a non-cumulative and a cumulative rate for
        // each tax: 1.65 against 0.65, and 7.6 against 3. Credit base 7 and credit type 8 are both
        // tied to CFOP 1101, the operation the item carries. The company starts with a Null
        // regime, which one test later sets to 2.
        const char* const linhas[] = {
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, CODIGO_TIPO_REDUCAO, DESCRICAO)"
            " VALUES ('040', 2, 0, 'Isenta')",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
            " TRIBUTADO_ALIQUOTA_ZERO) VALUES ('00', 'Entrada com crédito', 'E', 1, 0)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
            " TRIBUTADO_ALIQUOTA_ZERO) VALUES ('50', 'Saída tributada', 'S', 1, 0)",
            "INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
            " TRIBUTADO_ALIQUOTA_ZERO, INCIDE_CUSTO_MEDIO, ALIQ_PIS_NAO_CUMULATIVO, ALIQ_PIS_CUMULATIVO, ALIQ_COFINS_NAO_CUMULATIVO,"
            " ALIQ_COFINS_CUMULATIVO, POSSUI_EXCECAO_BASE_PIS_COFINS, DEDUZ_ICMS_BASE_PIS)"
            " VALUES ('50', 'Com crédito', 'E', 1, 0, 1, 1.65, 0.65, 7.6, 3, 1, 1)",
            "UPDATE KAVRO_FIS.EMPRESA SET INCIDENCIA_TRIB_PIS_COFINS = NULL, EXIGE_BENEFICIO_FISCAL_ICMS = 1 WHERE CODIGO_EMPRESA = 1",
            "INSERT INTO KAVRO_FIS.EMPRESA_BENEFICIO_ICMS (ID_EMPRESA_BENEFICIO_ICMS, CODIGO_EMPRESA, CODIGO_SITUACAO_TRIBUTARIA)"
            " VALUES (1, 1, '040')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (7, 'Insumos')",
            "INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (7, 1101)",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (8, 'Básico')",
            "INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (8, 1101)",
        };
        // The statements hold accented text such as 'Saída tributada', which the tests compare
        // with the descriptions they read, so it has to be decoded as UTF-8.
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));
        for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "SEQUENCIAL_CATEGORIA_ENTRADA",
                              "TOTAL_PRODUTOS", "ORGAO_PUBLICO"})
            notaRow.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : {"SITUACAO", "SUFRAMA", "UF_EMPRESA"})
            notaRow.addField(QString::fromLatin1(c), db::FieldType::String, 20);
        notaRow.addField(QStringLiteral("DATA_ENTRADA"), db::FieldType::Date);
        notaRow.addField(QStringLiteral("DATA_VALIDADE_SUFRAMA"), db::FieldType::Date);
        notaRow.open();
        notaRow.append();
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_FORNECEDOR", 901}, {"TOTAL_PRODUTOS", 1000},
                 {"SITUACAO", "A"}, {"UF_EMPRESA", "SP"}, {"DATA_ENTRADA", QDate(2026, 12, 1)}})
            notaRow.fieldByName(QString::fromLatin1(c)).setValue(v);
        for (const char* c : kNumerosAbas)
            itemRow.addField(QString::fromLatin1(c), db::FieldType::Float);
        for (const char* c : kTextosAbas)
            itemRow.addField(QString::fromLatin1(c), db::FieldType::String, 100);
        itemRow.open();
        itemRow.append();
        // The tax amounts are left out on purpose of this list: an amount that a test finds later
        // was not put there by the fixture. The PIS situation and its rates are filled in, so a
        // test of the defaults has to blank them first.
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"SEQUENCIAL_ITEM_ENTRADA", 901}, {"SEQUENCIAL_NOTA_ENTRADA", 900}, {"VALOR_MERCADORIA", 1000}, {"BASE_CALCULO_ICMS", 1000},
                 {"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"CODIGO_NATUREZA_OPERACAO", 1101}, {"SITUACAO_TRIBUTARIA_IPI", "00"},
                 {"IPI", 10}, {"BASE_CALCULO_IPI", 1000}, {"SITUACAO_TRIBUTARIA_PIS", "50"}, {"BASE_CALCULO_PIS", 1000},
                 {"BASE_CALCULO_COFINS", 1000}, {"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6},
                 {"BASE_CALCULO_ISS", 1000}, {"ALIQUOTA_ISS", 5}})
            itemRow.fieldByName(QString::fromLatin1(c)).setValue(v);
        configRow.addField(QStringLiteral("CODIGO_PAIS_EMPRESA"), db::FieldType::Float);
        configRow.addField(QStringLiteral("CALCULO_FATURAMENTO"), db::FieldType::String, 20);
        configRow.open();
        configRow.append();
        configRow.fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).setValue(1058);
        configRow.fieldByName(QStringLiteral("CALCULO_FATURAMENTO")).setValue(QStringLiteral("METODO_M"));
        configRow.post();
        abreFormNaLinha([this](ContextoEditorNota& c) {
            c.Q_ConfigKavro = &configRow;
            c.solicita_boletim_ocorrencia = [this] { return solicitaBoletim; };
        });
    }
    double num(const char* campo) { return itemRow.fieldByName(QString::fromLatin1(campo)).asFloat(); }
    QString txt(const char* campo) { return itemRow.fieldByName(QString::fromLatin1(campo)).asString(); }
    QCheckBox* caixa(const char* nome) { return form->findChild<QCheckBox*>(QString::fromLatin1(nome)); }
    void pais(double codigo)
    {
        // SetUp posted this row, so a change needs its own edit() and post().
        configRow.edit();
        configRow.fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).setValue(codigo);
        configRow.post();
    }
    // Types a situation into its edit and leaves it.
    void saiIpi(const char* situacao)
    {
        // Follows the order that moving the focus produces: enter, new value, exit. Whether the
        // situation counts as changed also depends on what form->pares holds, so tests that preset
        // a value call iniciaDoItem() to make the preset the old value.
        form->DBEdit38Enter(nullptr);
        poe("SITUACAO_TRIBUTARIA_IPI", situacao);
        form->DBEdit38Exit(nullptr);
    }
    void saiPisCofins(const char* situacao)
    {
        // Only the PIS situation is typed here; the COFINS one is left to the form.
        form->DBEdit51Enter(nullptr);
        poe("SITUACAO_TRIBUTARIA_PIS", situacao);
        form->DBEdit51Exit(nullptr);
    }
};

TEST_P(ItemEditorTaxTabsDb, AnIpiSituationNotForInbound)
{
    // any other country: the tab active, nothing else runs
    form->PageControl4->setCurrentIndex(0);
    // Reset right before the exit, so that the runs counted below belong to it alone.
    form->verificacoesSituacao = 0;
    // Situation '50' exists in the IPI table, so it is refused for its operation and not for being
    // unknown.
    saiIpi("50");
    // the check's message (the IPI box's reset runs the check once more)
    ASSERT_FALSE(dialogos->texts().isEmpty());
    for (const QString& t : dialogos->texts())
        EXPECT_TRUE(t.contains(QStringLiteral("não é de operações de entrada"))) << t.toStdString();
    EXPECT_EQ(form->PageControl4->currentWidget()->objectName(), QStringLiteral("TabSheet12"));
    EXPECT_EQ(form->verificacoesSituacao, 0);
    EXPECT_EQ(txt("DESCRICAO_SITUACAO_IPI"), QString());

    // 5860: the message, then the description and the engine
    pais(5860);
    dialogos->clear();
    // Takes the situation the field holds now as the old one. The exit that follows then sees no
    // change and skips the reset that would run the check again, which is why exactly one message
    // is expected.
    form->pares.iniciaDoItem(itemRow);
    saiIpi("50");
    EXPECT_EQ(dialogos->texts().size(), 1) << "unchanged: the exit's check only";
    EXPECT_EQ(txt("DESCRICAO_SITUACAO_IPI"), QStringLiteral("Saída tributada"));
    EXPECT_GE(form->verificacoesSituacao, 1);
}

TEST_P(ItemEditorTaxTabsDb, TheIpiSituationRecomputesItsBaseOnlyWhenChanged)
{
    // Blanks the situation and records the blank as the old value, so that "00", which the fixture
    // had already set, counts as new. The base of 400 is written afterwards and has to give way to
    // the goods value of 1000; at 10 % the amount is then 100.
    poe("SITUACAO_TRIBUTARIA_IPI", "");
    form->pares.iniciaDoItem(itemRow);
    poe("BASE_CALCULO_IPI", 400);
    saiIpi("00");
    EXPECT_DOUBLE_EQ(num("BASE_CALCULO_IPI"), 1000) << "a new situation: the base from the goods";
    EXPECT_DOUBLE_EQ(num("VALOR_IPI_NFE"), 100);
    EXPECT_EQ(txt("DESCRICAO_SITUACAO_IPI"), QStringLiteral("Entrada com crédito"));
    // By now "00" is the known situation, so the exit keeps the base of 400 and only the amount
    // follows it: 400 at 10 % is 40.
    poe("BASE_CALCULO_IPI", 400);
    saiIpi("00");
    EXPECT_DOUBLE_EQ(num("BASE_CALCULO_IPI"), 400) << "unchanged: the typed base stays";
    EXPECT_DOUBLE_EQ(num("VALOR_IPI_NFE"), 40);
    saiIpi("");
    EXPECT_EQ(txt("DESCRICAO_SITUACAO_IPI"), QString()) << "an empty edit clears the description";
}

TEST_P(ItemEditorTaxTabsDb, ThePisCofinsSituationSearchAndDefaults)
{
    // A blank situation, recorded as the old one, makes the search result a change, and the zero
    // rates make sure that the rates found below come from the seeded row.
    poe("SITUACAO_TRIBUTARIA_PIS", "");
    poe("ALIQUOTA_PERCENTUAL_PIS", 0);
    poe("ALIQUOTA_PERCENTUAL_COFINS", 0);
    form->pares.iniciaDoItem(itemRow);
    QString sql;
    // Replaces the search dialog: it keeps the SQL the form asked for and answers "50" as if the
    // user had picked it. Nothing filters the answer here, so the restriction to inbound
    // situations is checked in the SQL text.
    form->pesquisaItem = [&sql](const PedidoPesquisaItem& p) {
        sql = p.sql;
        return QVariant(QStringLiteral("50"));
    };
    form->DBEdit51Enter(nullptr);
    form->b_sit_pis_cofinsClick(nullptr);
    EXPECT_TRUE(sql.contains(QStringLiteral("OPERACAO = 'E'")));
    EXPECT_EQ(txt("SITUACAO_TRIBUTARIA_PIS"), QStringLiteral("50"));
    EXPECT_EQ(txt("SITUACAO_TRIBUTARIA_COFINS"), QStringLiteral("50")) << "the search writes both situations";
    EXPECT_EQ(txt("DESCRICAO_SITUACAO_PIS_COFINS"), QStringLiteral("Com crédito"));
    EXPECT_DOUBLE_EQ(num("ALIQUOTA_PERCENTUAL_PIS"), 1.65) << "non-cumulative for a Null regime";
    EXPECT_DOUBLE_EQ(num("ALIQUOTA_PERCENTUAL_COFINS"), 7.6);
    // The amount follows the rate that was just filled in: 1.65 % of the base of 1000.
    EXPECT_DOUBLE_EQ(num("VALOR_PIS_NFE"), 16.5);
    // The credit box ends up checked but disabled: the situation decides it, not the user.
    EXPECT_TRUE(caixa("cbPis")->isChecked());
    EXPECT_FALSE(caixa("cbPis")->isEnabled());
    EXPECT_EQ(num("CREDITA_COFINS"), 1);
    EXPECT_EQ(num("POSSUI_EXCECAO_BASE_PIS_COFINS"), 1);
    EXPECT_EQ(num("DEDUZ_ICMS_BASE_PIS"), 1);

    // unchanged: the rates stay as typed, the credit boxes and flags come again
    exec("UPDATE KAVRO_FIS.EMPRESA SET INCIDENCIA_TRIB_PIS_COFINS = 2 WHERE CODIGO_EMPRESA = 1");
    // Three fields are disturbed at once to tell their rules apart. The typed rate of 2 must
    // survive, while the credit flag and the ICMS deduction, both set to 0, must return to 1. The
    // regime has just become 2, so a rate of 0.65 here would mean that defaults were applied to an
    // unchanged situation.
    poe("ALIQUOTA_PERCENTUAL_PIS", 2);
    poe("CREDITA_PIS", 0);
    poe("DEDUZ_ICMS_BASE_PIS", 0);
    saiPisCofins("50");
    EXPECT_DOUBLE_EQ(num("ALIQUOTA_PERCENTUAL_PIS"), 2);
    EXPECT_EQ(num("CREDITA_PIS"), 1);
    EXPECT_EQ(num("DEDUZ_ICMS_BASE_PIS"), 1);

    // changed under the cumulative regime
    poe("SITUACAO_TRIBUTARIA_PIS", "");
    // The new regime counts only now. Recording the blank makes "50" a change again, and regime 2
    // picks the cumulative pair of the seeded row, 0.65 and 3, where Null picked 1.65 and 7.6.
    form->pares.iniciaDoItem(itemRow);
    saiPisCofins("50");
    EXPECT_DOUBLE_EQ(num("ALIQUOTA_PERCENTUAL_PIS"), 0.65);
    EXPECT_DOUBLE_EQ(num("ALIQUOTA_PERCENTUAL_COFINS"), 3);
}

TEST_P(ItemEditorTaxTabsDb, AClosedInvoiceGetsNeitherCreditsNorRates)
{
    // Situation and rate are prepared just as for a change on an open invoice, where the exit
    // would bring in 1.65 and check the box. Only "F" makes the difference, and the description is
    // filled in all the same.
    notaRow.fieldByName(QStringLiteral("SITUACAO")).setValue(QStringLiteral("F"));
    poe("SITUACAO_TRIBUTARIA_PIS", "");
    poe("ALIQUOTA_PERCENTUAL_PIS", 0);
    form->pares.iniciaDoItem(itemRow);
    saiPisCofins("50");
    EXPECT_EQ(num("ALIQUOTA_PERCENTUAL_PIS"), 0);
    EXPECT_FALSE(caixa("cbPis")->isChecked());
    EXPECT_EQ(num("CREDITA_PIS"), 0);
    EXPECT_EQ(txt("DESCRICAO_SITUACAO_PIS_COFINS"), QStringLiteral("Com crédito"));
}

TEST_P(ItemEditorTaxTabsDb, TheCreditBaseAndTypeOfTheCfop)
{
    // Pairs each code with its description and with its exit handler as a member pointer, so that
    // both fields go through the same steps. The valid codes are the ones SetUp links to CFOP
    // 1101.
    const struct {
        const char* campo;
        const char* descricao;
        double valido;
        void (TF_Nota_Entrada_Detalhe_Item_Novo::*saida)(QObject*);
    } creditos[] = {
        {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", 7, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit49Exit},
        {"CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO", 8, &TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit50Exit},
    };
    for (const auto& c : creditos) {
        SCOPED_TRACE(c.campo);
        // Cleared once per field, so the single message counted at the end also shows that the
        // valid code and the empty edit raised none.
        dialogos->clear();
        poe(c.campo, c.valido);
        (form.get()->*c.saida)(nullptr);
        EXPECT_NE(txt(c.descricao), QString());
        poe(c.campo, QVariant());
        (form.get()->*c.saida)(nullptr);
        EXPECT_EQ(txt(c.descricao), QString()) << "an empty edit clears its description";
        // An old description is planted so that its clearing can be seen. Code 99 is not seeded
        // for either field, and the description has to be emptied although the handler leaves by
        // throwing Abort.
        poe(c.descricao, "antiga");
        poe(c.campo, 99);
        EXPECT_THROW((form.get()->*c.saida)(nullptr), Abort);
        EXPECT_EQ(dialogos->texts().size(), 1) << "the check's message";
        EXPECT_EQ(txt(c.descricao), QString());
    }
}

TEST_P(ItemEditorTaxTabsDb, TheRateAndBaseExits)
{
    // edit, field, a new value; whether it was changed and the box checked; the boxes left checked,
    // the amounts let through, the unit cost run
    struct Caso {
        const char* edit;
        const char* campo;
        bool muda;
        bool marcada;
        std::vector<const char*> marcadasDepois;
        bool ipi, pis, cofins, iss;
        int valoresUnitarios;
    };
    const std::vector<const char*> todas = {"chkLiberadoIPI", "chkLiberadoPIS", "chkLiberadoCOFINS", "chkLiberadoISS"};
    // The rows separate three effects. A changed value unchecks the release boxes of the amounts
    // it feeds: the PIS base clears both the PIS and the COFINS box, the COFINS base only its own.
    // The flags let the same amounts through, whether the boxes were checked or not. The unit cost
    // runs once for the IPI, PIS and COFINS rates, for IPI even without a change, and not for the
    // bases or the ISS rate.
    const Caso casos[] = {
        {"DBEdit5", "IPI", true, true, {"chkLiberadoPIS", "chkLiberadoCOFINS", "chkLiberadoISS"}, true, false, false, false, 1},
        {"DBEdit5", "IPI", false, true, todas, false, false, false, false, 1},
        {"DBEdit5", "IPI", true, false, {}, true, false, false, false, 1},
        {"DBEdit47", "BASE_CALCULO_IPI", true, true, {"chkLiberadoPIS", "chkLiberadoCOFINS", "chkLiberadoISS"}, true, false, false, false, 0},
        {"DBEdit52", "BASE_CALCULO_PIS", true, true, {"chkLiberadoIPI", "chkLiberadoISS"}, false, true, true, false, 0},
        {"DBEdit52", "BASE_CALCULO_PIS", false, true, todas, false, false, false, false, 0},
        {"Edt_BaseCalculoCofins", "BASE_CALCULO_COFINS", true, true, {"chkLiberadoIPI", "chkLiberadoPIS", "chkLiberadoISS"}, false, false,
         true, false, 0},
        {"DBEdit53", "ALIQUOTA_PERCENTUAL_PIS", true, true, {"chkLiberadoIPI", "chkLiberadoCOFINS", "chkLiberadoISS"}, false, true, false,
         false, 1},
        {"DBEdit54", "ALIQUOTA_PERCENTUAL_COFINS", true, true, {"chkLiberadoIPI", "chkLiberadoPIS", "chkLiberadoISS"}, false, false, true,
         false, 1},
        {"DBEdit58", "BASE_CALCULO_ISS", true, true, {"chkLiberadoIPI", "chkLiberadoPIS", "chkLiberadoCOFINS"}, false, false, false, true,
         0},
        {"DBEdit59", "ALIQUOTA_ISS", true, false, {}, false, false, false, true, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.edit) + (c.muda ? " changed" : " unchanged") + (c.marcada ? ", boxes checked" : ""));
        for (const char* n : todas) {
            // With the signals blocked, preparing a box runs none of its handlers, which could
            // otherwise alter the item before the exit under test.
            const QSignalBlocker b(caixa(n));
            caixa(n)->setChecked(c.marcada);
        }
        // Counter and flags outlast a case, so they are reset to show only what this exit did.
        form->valoresUnitariosSaidaImposto = 0;
        form->flagsUltimaSaidaImposto = {};
        const QString edit = QString::fromLatin1(c.edit);
        form->entradaValorImposto(edit);
        // Adding 1 to whatever the field holds guarantees a difference although the cases share
        // one item row: the IPI rate goes from 10 to 11 in the first case and to 12 in the third.
        if (c.muda)
            poe(c.campo, num(c.campo) + 1);
        form->saidaValorImposto(edit);
        for (const char* n : todas) {
            // Compares the names as text; comparing the two const char pointers would compare
            // addresses.
            const bool esperada = std::find_if(c.marcadasDepois.begin(), c.marcadasDepois.end(),
                                               [n](const char* m) { return QLatin1String(m) == QLatin1String(n); })
                                  != c.marcadasDepois.end();
            EXPECT_EQ(caixa(n)->isChecked(), esperada) << n;
        }
        const FlagsVerificaSituacao& f = form->flagsUltimaSaidaImposto;
        EXPECT_EQ(f.atualiza_valor_ipi, c.ipi);
        EXPECT_EQ(f.atualiza_valor_pis, c.pis);
        EXPECT_EQ(f.atualiza_valor_cofins, c.cofins);
        EXPECT_EQ(f.atualiza_valor_iss, c.iss);
        EXPECT_EQ(form->valoresUnitariosSaidaImposto, c.valoresUnitarios);
    }
}

TEST_P(ItemEditorTaxTabsDb, TheExonerationRateExitAndARefusedGrossUp)
{
    poe("POSSUI_RESOLUCAO_ICMS_SEFAZ", 0);
    // Type 2 is the one seeded for '040', the item's situation. It is set by hand because no
    // situation exit runs in this test.
    form->V_CodigoTipoTributacao = 2;
    form->Edt_AliquotaDesoneracaoEnter(nullptr);
    // Without the resolution flag the value is a plain percentage, 7 % of 1000. The exit also
    // fills in the reason, which no step here writes.
    poe("ALIQUOTA_DESONERACAO", 7);
    form->Edt_AliquotaDesoneracaoExit(nullptr);
    EXPECT_DOUBLE_EQ(num("VALOR_DESONERACAO"), 70) << "by base, reason 9";
    EXPECT_EQ(txt("MOTIVO_DESONERACAO_ICMS"), QStringLiteral("9"));

    // The 70 from the first half is still in the field, so a refusal shows as that value kept,
    // together with exactly one warning.
    poe("POSSUI_RESOLUCAO_ICMS_SEFAZ", 1);
    form->Edt_AliquotaDesoneracaoEnter(nullptr);
    poe("ALIQUOTA_DESONERACAO", 100);
    form->Edt_AliquotaDesoneracaoExit(nullptr);
    EXPECT_DOUBLE_EQ(num("VALOR_DESONERACAO"), 70) << "a gross-up at 100 % keeps the value";
    ASSERT_EQ(dialogos->shown().size(), 1u);
    EXPECT_EQ(dialogos->shown().front().kind, ui::MessageKind::Warning);

    dialogos->clear();
    // The rate is still the refused 100. An exit that computed again would warn again, so the
    // empty dialog list shows that an unchanged rate ends the work early.
    form->Edt_AliquotaDesoneracaoEnter(nullptr);
    form->Edt_AliquotaDesoneracaoExit(nullptr);
    EXPECT_TRUE(dialogos->shown().empty()) << "an unchanged rate computes nothing";
}

TEST_P(ItemEditorTaxTabsDb, TheExonerationControls)
{
    auto* aliquota = form->findChild<QLineEdit*>(QStringLiteral("Edt_AliquotaDesoneracao"));
    ASSERT_NE(aliquota, nullptr);
    poe("ALIQUOTA_DESONERACAO", 7);
    poe("VALOR_DESONERACAO", 70);
    // The argument 0 means no special regime, so what opens the controls here is the occurrence
    // report together with a reason.
    solicitaBoletim = 1;
    poe("MOTIVO_DESONERACAO_ICMS", "9");
    form->configuraDesoneracao(0);
    EXPECT_TRUE(aliquota->isEnabled()) << "an occurrence-report item with a reason, no special regime";
    EXPECT_TRUE(caixa("chkLiberadaValorDesoneracao")->isEnabled());
    EXPECT_DOUBLE_EQ(num("VALOR_DESONERACAO"), 70);

    // With both conditions gone, the call does more than disable the edit: it also wipes the 7 and
    // the 70 written at the start.
    solicitaBoletim = 0;
    poe("MOTIVO_DESONERACAO_ICMS", QVariant());
    form->configuraDesoneracao(0);
    EXPECT_FALSE(aliquota->isEnabled());
    EXPECT_EQ(num("VALOR_DESONERACAO"), 0) << "neither: the three fields zeroed";
    EXPECT_EQ(num("ALIQUOTA_DESONERACAO"), 0);

    // The edit is still disabled from the step before, and 5 is planted as a value that a zeroing
    // would destroy. Either effect of a call that did its usual work would therefore show.
    form->V_TributacaoMonofasica = true;
    poe("VALOR_DESONERACAO", 5);
    form->configuraDesoneracao(1);
    EXPECT_FALSE(aliquota->isEnabled()) << "single-phase: nothing changes";
    EXPECT_DOUBLE_EQ(num("VALOR_DESONERACAO"), 5);
}

// Each "Libera" box sits in the row of the value it frees, on that value's tab, and no row of a
// tax tab is left empty between its fields.
TEST_P(ItemEditorTaxTabsDb, EachReleaseBoxStandsBesideTheValueItFrees)
{
    const struct {
        const char* caixa;
        const char* valor;
    } pares[] = {{"chkLiberadoICMS", "DBEdit44"}, {"chkLiberadoIPI", "DBEdit48"}, {"chkLiberadoPIS", "DBEdit56"},
                 {"chkLiberadoCOFINS", "DBEdit57"}, {"chkLiberadoISS", "DBEdit60"}};
    for (const auto& p : pares) {
        SCOPED_TRACE(p.caixa);
        QWidget* caixa = form->findChild<QWidget*>(QString::fromLatin1(p.caixa));
        QWidget* valor = form->findChild<QWidget*>(QString::fromLatin1(p.valor));
        ASSERT_NE(caixa, nullptr);
        ASSERT_NE(valor, nullptr);
        // A row number means something only within one grid, so box and value must share a parent
        // before their rows are compared.
        ASSERT_EQ(caixa->parentWidget(), valor->parentWidget());
        auto* grade = qobject_cast<QGridLayout*>(valor->parentWidget()->layout());
        ASSERT_NE(grade, nullptr);
        // The two rows start with different numbers, so they can become equal only through what
        // getItemPosition() writes.
        int linhaCaixa = -1, linhaValor = -2, c = 0, rs = 0, cs = 0;
        grade->getItemPosition(grade->indexOf(caixa), &linhaCaixa, &c, &rs, &cs);
        grade->getItemPosition(grade->indexOf(valor), &linhaValor, &c, &rs, &cs);
        EXPECT_EQ(linhaCaixa, linhaValor);
    }
    for (const char* aba : {"TabSheet12", "TabSheet13", "TabSheet14"}) {
        SCOPED_TRACE(aba);
        auto* grade = qobject_cast<QGridLayout*>(form->findChild<QWidget*>(QString::fromLatin1(aba))->layout());
        ASSERT_NE(grade, nullptr);
        QSet<int> usadas;
        // Collects only the row in which each item starts; a row covered merely by the span of an
        // item above it would count as empty.
        for (int i = 0; i < grade->count(); ++i) {
            int l = 0, c = 0, rs = 0, cs = 0;
            grade->getItemPosition(i, &l, &c, &rs, &cs);
            usadas.insert(l);
        }
        const int ultima = *std::max_element(usadas.begin(), usadas.end());
        // Stops at the last row in use, so that space below the fields is not taken for a gap.
        for (int l = 0; l <= ultima; ++l)
            EXPECT_TRUE(usadas.contains(l)) << "row " << l << " empty";
    }
}

TEST_P(ItemEditorTaxTabsDb, ThePresumedCreditRateOnTheEditor)
{
    // The rate is stored as a percentage and returned as a fraction: 7.6 comes back as 0.076,
    // compared with a tolerance because the value has no exact binary form. Only tax type 4 is
    // seeded, so type 3 finds nothing and gives 0.
    exec("INSERT INTO KAVRO_MAT.OBSERVACAO_IMPOSTO (ID_OBSERVACAO_IMPOSTO, SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO,"
         " CODIGO_TIPO_TRIBUTACAO, ALIQUOTA) VALUES (1, 1101, 4, 1, 7.6)");
    // The lookup gets its keys from the dataset passed in, so a small row of its own is enough.
    // The material column is declared but stays null.
    db::MemDataset linha;
    for (const char* c : {"CODIGO_MATERIAL", "CODIGO_EMPRESA", "CODIGO_NATUREZA_OPERACAO"})
        linha.addField(QString::fromLatin1(c), db::FieldType::Float);
    linha.open();
    linha.append();
    linha.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(1);
    linha.fieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO")).setValue(1101);
    TF_Nota_Entrada_Detalhe_Item_Novo& i = *form;
    EXPECT_NEAR(i.BuscaAliquotaPisCofins(linha, 4), 0.076, 1e-12);
    EXPECT_EQ(i.BuscaAliquotaPisCofins(linha, 3), 0);
}

// TEST_P only defines the bodies; they run once the suite is instantiated with parameters. A new
// test on this fixture needs no registration of its own.
KAVRO_DB_TEST_SUITE(ItemEditorTaxTabsDb);

} // namespace
