// Export and listing of a dataset grid: the cells take the fields' own types, not the texts the
// grid displays, and the listing prints what the grid shows.
#include "PrintTestSupport.h"
#include "TestDatabase.h"
#include "framework/forms/C_Print_Form5.h"
#include "framework/widgets/DBGrid.h"
#include "framework/report/ModeloGrade.h"
#include "framework/report/U_Listagem5.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/ui/DialogService.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavro;
using namespace kavro::framework;

namespace {

// Checks that one open query, seen through a DatasetModel, reaches two outputs with the right form
// of each value. SetUp creates a table and inserts two rows, the second with a null VALOR. The
// test first reads the column types derived from the model, then exports the model to a workbook
// and compares raw cell contents. The same model is then put behind a grid and printed, and here
// the page must hold the display texts. The query must stay open throughout, since the model, the
// export and the listing all work from it.
class PrintDatasetDb : public kavro::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // table would be created on a connection that was not set up.
        if (IsSkipped())
            return;
        const QString ddl = QStringLiteral(
            "CREATE TABLE KAVRO.TESTE_IMPRESSAO (ID NUMBER(10) PRIMARY KEY, CNPJ VARCHAR2(14), "
            "VALOR NUMBER(15,2), EMISSAO DATE);");
        for (auto& st : db::parseSchemaScript(ddl))
            for (auto& native : db::ddlFor(st, GetParam()))
                db().execNative(native);
        // The leading zero matters: a cell written as a number would lose it, and the test would
        // see 1234567000189.
        insere(1, QStringLiteral("01234567000189"), 1234.5, QDate(2024, 3, 5));
        insere(2, QStringLiteral("00987654000121"), QVariant(), QDate(2024, 3, 6));
    }

    void insere(int id, const QString& cnpj, const QVariant& valor, const QDate& emissao)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO.TESTE_IMPRESSAO (ID, CNPJ, VALOR, EMISSAO) VALUES (:ID, :CNPJ, :VALOR, :EMISSAO)";
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("CNPJ").setAsString(cnpj);
        // The type is declared before the value because the second row passes an empty QVariant,
        // which carries no type of its own.
        q.paramByName("VALOR").setDataType(db::FieldType::Float);
        q.paramByName("VALOR").setValue(valor);
        q.paramByName("EMISSAO").setAsDate(emissao);
        q.execSql();
    }
};

TEST_P(PrintDatasetDb, SpreadsheetCellsFollowTheFieldsAndTheListingPrintsTheGridsTexts)
{
    db::Query q(db());
    q.sql() << "SELECT ID, CNPJ, VALOR, EMISSAO FROM KAVRO.TESTE_IMPRESSAO ORDER BY ID";
    q.open();
    db::DatasetModel modelo(&q);
    ASSERT_EQ(modelo.columnCount(), 4);

    const core::DadosGrade dados = dadosPlanilha(modelo);
    ASSERT_EQ(dados.colunas.size(), 4u);
    EXPECT_EQ(dados.colunas[1].tipo, core::TipoCampoGrade::Texto);
    EXPECT_EQ(dados.colunas[2].tipo, core::TipoCampoGrade::Decimal);
    EXPECT_EQ(dados.colunas[3].tipo, core::TipoCampoGrade::Data);

    ui::ScopedScriptedDialogs dialogos;
    dialogos.setDefaultAnswer(ui::Button::No);
    FormPtr<TF_Print_Form5> form(makeForm<TF_Print_Form5>());
    QTemporaryDir pasta;
    const QString xlsx = pasta.filePath(QStringLiteral("dataset.xlsx"));
    form->exportar_excel2(&modelo, xlsx);
    const QHash<QString, framework::test::Celula> celulas = framework::test::celulasPlanilha(xlsx);
    ASSERT_FALSE(celulas.isEmpty());
    EXPECT_EQ(celulas[QStringLiteral("B2")].tipo, QStringLiteral("s"));
    EXPECT_EQ(celulas[QStringLiteral("B2")].valor, QStringLiteral("01234567000189"));
    EXPECT_EQ(celulas[QStringLiteral("B3")].valor, QStringLiteral("00987654000121"));
    // An empty type marks a number, but a missing cell would also read as empty here, so the value
    // check on the next line is what proves the cell exists.
    EXPECT_EQ(celulas[QStringLiteral("C2")].tipo, QString());
    EXPECT_EQ(celulas[QStringLiteral("C2")].valor, QStringLiteral("1234.5"));
    EXPECT_FALSE(celulas.contains(QStringLiteral("C3"))) << "a null value leaves the cell empty";
    // The date is stored as a spreadsheet day number: 1 January 2024 is 45292, and 5 March is 64
    // days later, giving 45356.
    EXPECT_EQ(celulas[QStringLiteral("D2")].valor, QStringLiteral("45356"));

    TDBGrid grade;
    grade.setModel(&modelo);
    TF_Listagem5 listagem;
    listagem.fonteLogotipo = [] { return std::optional<QImage>(); };
    listagem.CriaRelatorio(&grade);
    const report::Document doc = listagem.prepara();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList textos = doc.pages[0].texts();
    // The expected texts come from the model itself, so the check holds whatever number and date
    // format the display uses.
    const QString valorNaGrade = modelo.data(modelo.index(0, 2), Qt::DisplayRole).toString();
    const QString dataNaGrade = modelo.data(modelo.index(0, 3), Qt::DisplayRole).toString();
    EXPECT_TRUE(textos.contains(QStringLiteral("01234567000189"))) << textos.join(u'|').toStdString();
    EXPECT_TRUE(textos.contains(valorNaGrade)) << valorNaGrade.toStdString();
    EXPECT_TRUE(textos.contains(dataNaGrade)) << dataNaGrade.toStdString();
}

KAVRO_DB_TEST_SUITE(PrintDatasetDb);

} // namespace
