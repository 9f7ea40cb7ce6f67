// The tax lines of an invoice on both databases: the regeneration that keeps the lines typed by hand,
// the two grids' SELECTs and update objects, the other-tax checks, the configured observation, the
// credited transfer ICMS, the CFOP look-up and search, and the apportionment table.
#include "TestDatabase.h"

#include "inbound/custos/TabelaRateioNota.h"
#include "inbound/itens/RecalculoItensNota.h"
#include "inbound/tributos/CfopNota.h"
#include "inbound/tributos/TributacaoNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <QLocale>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::DbTest;

namespace {

// Both numbers are also written out in SetUp's INSERT statements, so a change here must be made
// there too. The first invoice has category 1 and two items; the second has category 4, whose
// FRETE flag is 1, a total of 300 and no items.
constexpr int kNota = 9260;       // an invoice of goods, VALOR_TOTAL 1000
constexpr int kNotaFrete = 9261;  // a freight invoice

} // namespace

// Each test starts from the same small set of rows, and the expected texts and amounts below are
// worked out from those rows. A changed rate, name or category in SetUp therefore shows up as
// failures in several tests. Tax lines are not among the seeded rows: a test writes its own with
// linha, through a grid or by regeneration.
class TributacaoNotaDb : public DbTest {
protected:
    // The base class goes first because it provides the connection that db() and exec use. The
    // rows, the alias and the scripted dialogs all depend on it.
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp leaves just that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        // Some routines called below, such as regeraTributacaoItens and descricaoTabelaRateio, are
        // given no connection as an argument. The alias makes the test's own connection available
        // by name.
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        // Rows come after the ones they refer to: countries before companies, categories before
        // invoices, invoices before items. The items are chosen to be added up by hand: 600 + 400
        // gives the invoice total of 1000, ICMS is 12% of 600 = 72 and 7% of 400 = 28, and IPI is
        // 5% of 600 = 30, with none on the second item. Retention code 8045 exists but is not
        // linked to tax type 20, which gives the checks a known code they must refuse.
        const char* const linhas[] = {
            "INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, CODIGO_PAIS_EMPRESA) VALUES (1, 1058)",
            "INSERT INTO KAVRO_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (1, 55, 'BRASIL')",
            "INSERT INTO KAVRO_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (2, 600, 'PARAGUAI')",
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ID_PAIS) VALUES (1, 'PLANTA UM', 1)",
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, ID_PAIS) VALUES (2, 'PLANTA DOIS', 1)",
            "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (1, 'COMPRA')",
            "INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, FRETE) VALUES (4, 'FRETE', 1)",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
            " VALUES (1102, 'COMPRA PARA COMERCIALIZACAO', 'DE', 'E')",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
            " VALUES (2102, 'COMPRA DE OUTRO ESTADO', 'FE', 'E')",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
            " VALUES (3102, 'COMPRA DO EXTERIOR', 'EI', 'E')",
            "INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
            " VALUES (5102, 'VENDA', 'DE', 'S')",
            // tax types: the main ones, a withholding (IRRF), one whose base accumulates (INSS) and one
            // of a single category (FUNRURAL)
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE) VALUES (1, 'ICMS', 0)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE) VALUES (2, 'IPI', 0)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE) VALUES (11, 'ISS', 0)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE) VALUES (20, 'IRRF', 1)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, BASE_CALCULO_CUMULATIVA)"
            " VALUES (21, 'INSS', 0, 1)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, PERMITIR_TODAS_CATEGORIAS)"
            " VALUES (22, 'FUNRURAL', 0, 0)",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA (CODIGO_TIPO_IMPOSTO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (22, 4)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 1)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 11)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 20)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 21)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 22)",
            "INSERT INTO KAVRO_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (2, 1)",
            "INSERT INTO KAVRO_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO) VALUES (7, '1708', 'SERVICOS')",
            "INSERT INTO KAVRO_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO) VALUES (8, '8045', 'COMISSOES')",
            "INSERT INTO KAVRO_FIS.TIPO_IMPOSTO_RET_PERMITIDO (CODIGO_TIPO_IMPOSTO, ID_TIPO_RETENCAO_IRRF) VALUES (20, 7)",
            "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, SEQUENCIAL_CATEGORIA_ENTRADA,"
            " SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL) VALUES (9260, 1, 9260, '1', 1, 'A', 1000, 1000)",
            "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, SEQUENCIAL_CATEGORIA_ENTRADA,"
            " SITUACAO, TOTAL_PRODUTOS, VALOR_TOTAL) VALUES (9261, 1, 9261, '1', 4, 'A', 300, 300)",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (10, 'CARNE BOVINA', 'KG')",
            // two taxed items of two CFOPs
            "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
            " VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS, BASE_CALCULO_IPI, IPI, VALOR_IPI)"
            " VALUES (9262, 9260, 10, 1, 600, 1102, 600, 12, 72, 600, 5, 30)",
            "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE_UND,"
            " VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO_ICMS, ICMS, VALOR_ICMS)"
            " VALUES (9263, 9260, 10, 1, 400, 2102, 400, 7, 28)",
        };
        for (const char* l : linhas)
            exec(QString::fromUtf8(l));
        dialogos = std::make_unique<ui::ScopedScriptedDialogs>();
    }
    // Runs after a skipped SetUp as well, when dialogos is still null and the alias was never set.
    // Resetting a null pointer does nothing.
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the alias has to go before the base class gives up
        // the connection it refers to.
        dialogos.reset();
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }

    // Writes a tax line straight into the table, past the grids and their checks. Base 100 and
    // rate 10 are fixed and valor is stored as given, so the three need not agree. A null origem
    // becomes SQL NULL, not an empty text, and cfop goes in without quotes as a number.
    void linha(int id, int nota, int tipo, int tributacao, const char* origem, double valor, const char* cfop = "1102")
    {
        exec(QString("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                     " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO,"
                     " ORIGEM) VALUES (%1, %2, %3, %4, %5, 100, 10, %6, %7)")
                 .arg(id)
                 .arg(nota)
                 .arg(tipo)
                 .arg(tributacao)
                 .arg(QString::fromLatin1(cfop))
                 .arg(valor)
                 .arg(origem ? QString("'%1'").arg(QString::fromLatin1(origem)) : QStringLiteral("NULL")));
    }
    // The invoice's lines without their keys, in a stable order.
    QStringList linhasNota(int nota)
    {
        // Keys are left out so that lines written again under new keys still compare equal. Each
        // row comes back as one text with its columns joined by a bar, for example
        // 1|1|1102|600|72|A. Sorting by origin first puts the automatic lines (A) ahead of the
        // manual ones (M).
        return linhas(QString("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO,"
                              " IMPOSTO_CREDITADO, ORIGEM FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                              " ORDER BY ORIGEM, CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO")
                          .arg(nota));
    }
    // A grid of the tab opened for the invoice.
    void abreGrid(db::Query& q, const QStringList& sql, int nota, int frete, double pais = 55)
    {
        // The parameters belong to the statement's text, so they are bound after the SQL is set
        // and before the query is opened.
        q.close();
        q.sql() = sql;
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(nota);
        q.paramByName("frete").setAsFloat(frete);
        // findParam gives null where the statement has no such parameter, so one helper can open
        // both grids' SELECTs. The two parameters above are bound without a test because both
        // statements have them.
        if (db::Param* p = q.findParam("codigo_pais"))
            p->setAsFloat(pais);
        q.open();
    }
    // Leaves the query past its last row. A caller that wants to read fields afterwards must go
    // back with first(), as the grid test does.
    QStringList coluna(db::Query& q, const char* campo)
    {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(campo).asString();
        return out;
    }

    std::unique_ptr<ui::ScopedScriptedDialogs> dialogos;
};

TEST_P(TributacaoNotaDb, RegenerationGivesTheSameAutomaticLinesAndKeepsTheManualOnes)
{
    // a main line and an other-tax line typed by hand, both through their grids' update objects
    db::Query principal(db());
    db::UpdateSQL updPrincipal;
    preencheUpdGridTributacao(updPrincipal);
    abreGrid(principal, sqlGridTributacao(), kNota, 0);
    // With cached updates the posted line waits in memory until applyUpdates sends it through the
    // update object, and commitUpdates then clears the cache. Without applyUpdates the
    // regeneration below would find no manual line in the table to keep.
    principal.setCachedUpdates(true);
    principal.setUpdateObject(&updPrincipal);
    principal.append();
    // Fills in what a typed line needs beyond the fields set here. The origin M is not set by the
    // test, yet it is what saves the line from the regeneration. No credited value is typed
    // either, and the line is expected to be stored with 0.
    novaLinhaTributacao(principal, kNota);
    principal.fieldByName("CODIGO_TIPO_IMPOSTO").setAsFloat(2);
    principal.fieldByName("CODIGO_TIPO_TRIBUTACAO").setAsFloat(3);
    principal.fieldByName("CODIGO_NATUREZA_OPERACAO").setAsFloat(1102);
    principal.fieldByName("BASE_CALCULO").setAsFloat(50);
    principal.post();
    principal.applyUpdates();
    principal.commitUpdates();

    db::Query outra(db());
    db::UpdateSQL updOutra;
    preencheUpdOutraTributacao(updOutra);
    abreGrid(outra, sqlOutraTributacao(), kNota, 0);
    outra.setCachedUpdates(true);
    outra.setUpdateObject(&updOutra);
    outra.append();
    // The CFOP is passed in here, while the main grid's line has it set as a field. The taxation
    // type is not set by the test, and the stored line is expected to carry 1.
    novaLinhaOutraTributacao(outra, kNota, QStringLiteral("1102"));
    outra.fieldByName("CODIGO_TIPO_IMPOSTO").setAsFloat(21);
    outra.fieldByName("BASE_CALCULO").setAsFloat(200);
    outra.fieldByName("IMPOSTO_CREDITADO").setAsFloat(22);
    outra.post();
    outra.applyUpdates();
    outra.commitUpdates();
    // a line of an older program without origin counts as generated
    linha(9270, kNota, 21, 1, nullptr, 5);

    // Run twice on purpose. The first run builds the lines from the items, and the second must
    // give the same list, which would fail if automatic lines were added without removing the
    // earlier ones or if a manual line were lost or doubled.
    regeraTributacaoNota(db(), kNota);
    const QStringList primeira = linhasNota(kNota);
    regeraTributacaoNota(db(), kNota);
    EXPECT_EQ(linhasNota(kNota), primeira);
    EXPECT_EQ(primeira, (QStringList{"1|1|1102|600|72|A", "1|1|2102|400|28|A", "2|1|1102|600|30|A", "2|3|1102|50|0|M",
                                     "21|1|1102|200|22|M"}));
    // the items' save and recalculation regenerate through the same routine
    db::MemDataset nota;
    // The key is the one field this dataset has, so the routine can take nothing else about the
    // invoice from it.
    nota.addField(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), db::FieldType::Float);
    nota.open();
    nota.append();
    nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(kNota);
    // Counts the notices so the test can require exactly one for a regeneration. A missing notice
    // would leave an editor showing the old lines.
    struct EditorDeTeste : IEditorItensNota {
        int avisos = 0;
        void aposRegenerarTributacao() override { ++avisos; }
    } editor;
    regeraTributacaoItens(nota, editor);
    EXPECT_EQ(editor.avisos, 1);
    EXPECT_EQ(linhasNota(kNota), primeira);
    // the other invoice is left alone
    EXPECT_TRUE(linhasNota(kNotaFrete).isEmpty());
}

TEST_P(TributacaoNotaDb, GridsNameTheTaxByCountryAndMoveTheFreightInvoicesIss)
{
    // Both invoices get the same three taxes, so a difference between their grids comes from the
    // freight flag and not from the data. The ids are built from the invoice number, 92601 to
    // 92603 and 92611 to 92613, and cannot collide.
    for (int nota : {kNota, kNotaFrete}) {
        linha(nota * 10 + 1, nota, 1, 1, "A", 10);
        linha(nota * 10 + 2, nota, 11, 1, "A", 3);
        linha(nota * 10 + 3, nota, 20, 1, "M", 2);
    }
    // The two countries act on different grids: paisConfiguracao is written to the configuration
    // row, while paisEmpresa is bound as a parameter of the other-tax SELECT.
    struct Caso {
        int nota, frete;
        double paisConfiguracao, paisEmpresa;
        QStringList principal;   // TIPO_IMPOSTO
        QStringList outras;      // NOME_IMPOSTO
    };
    // With 5860 configured, tax type 1 is called IVA in the main grid instead of ICMS. The freight
    // invoice's ISS leaves the main grid for the other one. With company country 600 the other
    // grid also lists ICMS and ISS, while the main grid stays as it was. Order counts in the
    // comparison: the main grid's names are alphabetical, and the other grid's follow the type
    // numbers 1, 11, 20.
    const Caso casos[] = {
        {kNota, 0, 1058, 55, {"ICMS", "ISS"}, {"IRRF"}},
        {kNota, 0, 5860, 55, {"ISS", "IVA"}, {"IRRF"}},
        {kNotaFrete, 1, 1058, 55, {"ICMS"}, {"ISS", "IRRF"}},
        {kNota, 0, 1058, 600, {"ICMS", "ISS"}, {"ICMS", "ISS", "IRRF"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.nota << " pais " << c.paisConfiguracao << "/" << c.paisEmpresa);
        // Needs no WHERE because SetUp writes a single configuration row. The value stays for the
        // next round of the loop, so each case sets its own.
        exec(QString("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = %1").arg(c.paisConfiguracao));
        db::Query principal(db());
        abreGrid(principal, sqlGridTributacao(), c.nota, c.frete);
        EXPECT_EQ(coluna(principal, "TIPO_IMPOSTO"), c.principal);
        db::Query outras(db());
        abreGrid(outras, sqlOutraTributacao(), c.nota, c.frete, c.paisEmpresa);
        EXPECT_EQ(coluna(outras, "NOME_IMPOSTO"), c.outras);
        // the view gives the line its taxation text and its CFOP's name
        principal.first();
        // True whichever tax sorts first, because linha gave these lines taxation 1 and CFOP 1102.
        EXPECT_EQ(principal.fieldByName("TRIBUTACAO").asString(), "Tributado");
        EXPECT_EQ(principal.fieldByName("DESCRICAO_NATUREZA_OPERACAO").asString(), "COMPRA PARA COMERCIALIZACAO");
    }
}

TEST_P(TributacaoNotaDb, OtherTaxChecksRefuseInOrderWithTheirMessagesAndFocus)
{
    // The message shows the total with two decimals and no thousands separator, in the notation of
    // the current locale. Taking the separator out of the formatted text keeps the test
    // independent of the machine's language: 1.000,00 becomes 1000,00 and 1,000.00 becomes
    // 1000.00.
    const QString total1000 = QLocale().toString(1000.0, 'f', 2).remove(QLocale().groupSeparator());
    struct Caso {
        const char* nome;
        int nota;
        int tipo;
        double base;
        const char* codigoRetencao;
        bool retencaoVisivel;
        std::optional<RecusaTributacao> recusa;
        QVariant destacado;     // after the checks
        QVariant idRetencao;
    };
    using C = RecusaTributacao::Caixa;
    const QString invalido = QStringLiteral("Tipo imposto inválido !");
    // Builds the expected refusal for a base that is too high. The base appears as typed, with all
    // its decimals and the locale's decimal point, while the total has two: 1000.006 against
    // 1000.00.
    const auto base = [&](const char* texto) {
        return RecusaTributacao{C::Aviso,
                                QStringLiteral("ATENÇÃO: a base de cálculo informada (%1) está maior que o total da nota (%2)")
                                    .arg(QString::fromLatin1(texto).replace('.', QLocale().decimalPoint()), total1000),
                                QStringLiteral("DBEdit1")};
    };
    // The tax type is judged first, then the retention code, then the base. The base is rounded to
    // cents before it is compared: 1000.004 becomes 1000.00 and passes, 1000.006 becomes 1000.01
    // and is refused. Type 21 is accepted with 5000 because its base accumulates. An empty
    // retention code is refused just where the field is visible, which is why the base cases for
    // type 20 get past that check without one.
    const Caso casos[] = {
        {"ICMS is not another tax in Brazil", kNota, 1, 10, "", false, RecusaTributacao{C::Erro, invalido, "DBEdit4"}, 1, {}},
        {"ISS only on a freight invoice", kNota, 11, 10, "", false, RecusaTributacao{C::Erro, invalido, "DBEdit4"}, 1, {}},
        {"ISS of a freight invoice", kNotaFrete, 11, 10, "", false, std::nullopt, 1, {}},
        {"a type of another category", kNota, 22, 10, "", false, RecusaTributacao{C::Erro, invalido, "DBEdit4"}, 1, {}},
        {"a type of this category", kNotaFrete, 22, 10, "", false, std::nullopt, 1, {}},
        {"a withholding is never shown", kNota, 20, 10, "1708", true, std::nullopt, 0, 7},
        {"missing retention code", kNota, 20, 10, "", true,
         RecusaTributacao{C::Aviso, QStringLiteral("Atenção! É obrigatório informar o Código de Retenção. Por favor verifique."), {}}, 0, {}},
        {"a retention code the type does not permit", kNota, 20, 10, "8045", true,
         RecusaTributacao{C::Aviso,
                          QStringLiteral("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!"),
                          {}},
         0, {}},
        {"a base at the total to the cent", kNota, 20, 1000.004, "", false, std::nullopt, 0, {}},
        {"a base above the total", kNota, 20, 1000.006, "", false, base("1000.006"), 0, {}},
        {"an accumulating base may exceed it", kNota, 21, 5000, "", false, std::nullopt, 1, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        db::Query outra(db());
        abreGrid(outra, sqlOutraTributacao(), c.nota, c.nota == kNotaFrete ? 1 : 0);
        outra.setCachedUpdates(true);
        outra.append();
        novaLinhaOutraTributacao(outra, c.nota, QString());
        outra.fieldByName("CODIGO_TIPO_IMPOSTO").setAsFloat(c.tipo);
        outra.fieldByName("BASE_CALCULO").setAsFloat(c.base);
        // A left-over id that the checks must not keep. They are expected to replace it with 7
        // when code 1708 is given and to clear it when there is no code.
        outra.fieldByName("ID_TIPO_RETENCAO_IRRF").setAsFloat(99);
        // Looks at the first character: an empty text leaves the field unset instead of writing an
        // empty string into it.
        if (*c.codigoRetencao)
            outra.fieldByName("CODIGO_RETENCAO").setAsString(QString::fromLatin1(c.codigoRetencao));
        // The checks take the invoice's total, category and freight flag from here. The total is
        // 1000 for both invoices although the freight one is stored with 300; its cases use a base
        // of 10, so the difference does not matter to them.
        ContextoOutraTributacao contexto;
        contexto.codigoPais = 55;
        contexto.ehFrete = c.nota == kNotaFrete ? 1 : 0;
        contexto.categoria = c.nota == kNotaFrete ? 4 : 1;
        contexto.valorTotalNota = 1000.00;
        contexto.codigoRetencaoVisivel = c.retencaoVisivel;
        EXPECT_EQ(verificaOutraTributacao(db(), outra, contexto), c.recusa);
        // A refused tax type ends the checks before the fields below have a settled value, so they
        // are not compared. The unposted line goes away with the query at the end of the round.
        if (c.recusa && c.recusa->mensagem == invalido)
            continue;
        // Already decided when the retention code is refused: both of those cases expect 0 here,
        // because type 20 is a withholding.
        EXPECT_EQ(outra.fieldByName("DESTACADO").value().toInt(), c.destacado.toInt());
        // After a retention refusal the id is left unchecked; it is compared for accepted lines
        // and for the refused base, which comes after the code was looked up.
        if (!c.recusa || c.recusa->foco == QLatin1String("DBEdit1")) {
            // idRetencao just tells whether an id is expected at all; the number compared is the
            // literal 7.0, a double like the field's value. A case with another id would need a
            // change here too.
            EXPECT_EQ(outra.fieldByName("ID_TIPO_RETENCAO_IRRF").value(), c.idRetencao.isNull() ? QVariant() : QVariant(7.0));
        }
        outra.cancel();
    }
}

TEST_P(TributacaoNotaDb, NewMainLineKeepsATypedObservationOrTakesTheConfiguredOne)
{
    exec("INSERT INTO KAVRO_MAT.OBSERVACAO_IMPOSTO (ID_OBSERVACAO_IMPOSTO, SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO,"
         " CODIGO_TIPO_TRIBUTACAO, CODIGO_EMPRESA, OBSERVACAO) VALUES (1, 1102, 1, 1, NULL, 'ICMS DE TODAS')");
    exec("INSERT INTO KAVRO_MAT.OBSERVACAO_IMPOSTO (ID_OBSERVACAO_IMPOSTO, SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO,"
         " CODIGO_TIPO_TRIBUTACAO, CODIGO_EMPRESA, OBSERVACAO) VALUES (2, 1102, 2, 3, 2, 'IPI DA PLANTA DOIS')");
    struct Caso {
        double cfop, tipo, tributacao, empresa;
        const char* esperado;
    };
    // The first text has no company and so answers for companies 1 and 2. The second belongs to
    // company 2, and company 1 gets an empty text for the same tax. Another CFOP (2102) or another
    // taxation (2) finds nothing either.
    const Caso casos[] = {{1102, 1, 1, 1, "ICMS DE TODAS"}, {1102, 1, 1, 2, "ICMS DE TODAS"}, {1102, 2, 3, 2, "IPI DA PLANTA DOIS"},
                          {1102, 2, 3, 1, ""},              {2102, 1, 1, 1, ""},              {1102, 1, 2, 1, ""}};
    for (const Caso& c : casos)
        EXPECT_EQ(Observacao_Imposto(db(), c.cfop, c.tipo, c.tributacao, c.empresa), QString::fromLatin1(c.esperado))
            << c.cfop << " " << c.tipo << " " << c.tributacao << " " << c.empresa;

    struct CasoLinha {
        const char* digitada;   // nullptr: none typed
        int tributacao;
        const char* observacao;
        const char* texto;
    };
    // The typed text wins although a configured one exists for the same CFOP, tax and taxation.
    // Taxation 4 has no configured text, so the observation stays empty while the taxation's name
    // is still filled in.
    const CasoLinha linhas[] = {{"DIGITADA", 1, "DIGITADA", "Tributado"}, {nullptr, 1, "ICMS DE TODAS", "Tributado"},
                                {nullptr, 4, "", "Diferença"}};
    for (const CasoLinha& c : linhas) {
        SCOPED_TRACE(c.observacao);
        db::Query grid(db());
        abreGrid(grid, sqlGridTributacao(), kNota, 0);
        grid.setCachedUpdates(true);
        grid.append();
        novaLinhaTributacao(grid, kNota);
        EXPECT_EQ(grid.fieldByName("ORIGEM").asString(), "M");
        grid.fieldByName("CODIGO_TIPO_IMPOSTO").setAsFloat(1);
        grid.fieldByName("CODIGO_TIPO_TRIBUTACAO").setAsFloat(c.tributacao);
        if (c.digitada)
            grid.fieldByName("OBSERVACOES").setAsString(QString::fromLatin1(c.digitada));
        // The look-up is handed over as a function, so the routine itself needs no connection.
        // COMPRA is deliberately not the name stored for CFOP 1102: finding it in the line shows
        // that the name comes from this argument and not from the table.
        antesGravarLinhaTributacao(grid, {QStringLiteral("1102"), QStringLiteral("COMPRA")}, [&] {
            return Observacao_Imposto(db(), 1102, 1, c.tributacao, 1);
        });
        EXPECT_EQ(grid.fieldByName("OBSERVACOES").asString(), QString::fromLatin1(c.observacao));
        EXPECT_EQ(grid.fieldByName("TRIBUTACAO").asString(), QString::fromUtf8(c.texto));
        EXPECT_EQ(grid.fieldByName("CODIGO_NATUREZA_OPERACAO").asFloat(), 1102);
        EXPECT_EQ(grid.fieldByName("DESCRICAO_NATUREZA_OPERACAO").asString(), "COMPRA");
        grid.cancel();
    }
}

TEST_P(TributacaoNotaDb, TransferIcmsSumsOnlyPositiveNonExemptIcms)
{
    // The invoice's items carry ICMS of 72 and 28, but no tax line exists yet, so the result is 0:
    // the sum is over tax lines, not items. An SQL sum over no rows is null and has to come back
    // as 0 here.
    EXPECT_EQ(ValorNotaTransferenciaICMS(db(), kNota), 0.0);
    EXPECT_EQ(ValorNotaTransferenciaICMS(db(), 0), 0.0);
    linha(9271, kNota, 1, 1, "A", 72.5);
    linha(9272, kNota, 1, 3, "M", 10);
    linha(9273, kNota, 1, 2, "A", 40);    // exempt
    linha(9274, kNota, 1, 4, "A", -5);    // not positive
    linha(9275, kNota, 2, 1, "A", 30);    // IPI
    linha(9276, kNotaFrete, 1, 1, "A", 99);
    // 72.5 + 10, the manual line with taxation 3 included. Counting the exempt line would give
    // 122.5, and counting the negative one 77.5.
    EXPECT_DOUBLE_EQ(ValorNotaTransferenciaICMS(db(), kNota), 82.5);
    EXPECT_EQ(ValorNotaTransferenciaICMS(db(), -1), 0.0);
}

TEST_P(TributacaoNotaDb, CfopLookUpAndSearchOfferOnlyTheNaturesOfEachCase)
{
    // An assertion that ends the test, because the next lines read through the optional.
    ASSERT_TRUE(leNaturezaCfop(db(), 2102).has_value());
    EXPECT_EQ(leNaturezaCfop(db(), 2102)->tipoNatureza, "FE");
    EXPECT_EQ(leNaturezaCfop(db(), 2102)->nome, "COMPRA DE OUTRO ESTADO");
    EXPECT_FALSE(leNaturezaCfop(db(), 9999).has_value());
    struct Caso {
        bool frete;
        const char* ufEmpresa;
        const char* ufContraparte;
        QStringList codigos;
    };
    // Nature 5102 is of type DE but an exit (OPERACAO S), so it appears neither for SP/SP nor for
    // freight. Freight offers the three entry natures whatever the states, sorted by name: DE
    // OUTRO ESTADO, DO EXTERIOR, PARA COMERCIALIZACAO.
    const Caso casos[] = {{false, "SP", "SP", {"1102"}},
                          {false, "SP", "EX", {"3102"}},
                          {false, "SP", "MS", {"2102"}},
                          {true, "SP", "SP", {"2102", "3102", "1102"}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.frete << c.ufEmpresa << c.ufContraparte);
        db::Query q(db());
        q.sql() << sqlPesquisaCfop(c.frete);
        // The freight statement is opened without this parameter, since it does not filter by the
        // type of nature.
        if (!c.frete)
            q.paramByName("TIPO_NATUREZA").setAsString(tipoNaturezaExigido(c.ufEmpresa, c.ufContraparte));
        q.open();
        EXPECT_EQ(coluna(q, "Código"), c.codigos);
    }
}

TEST_P(TributacaoNotaDb, ApportionmentTableSplitsTheValueToTheCentAfterTheQuestion)
{
    exec("INSERT INTO KAVRO_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (9265, 'TRES SETORES')");
    // Three shares of 33.3333 add up to 99.9999, so the split cannot come out even and a missing
    // cent has to be placed somewhere.
    for (int i = 0; i < 3; ++i)
        exec(QString("INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO,"
                     " CODIGO_EMPENHO, PERCENTUAL) VALUES (%1, 9265, %2, 3, 33.3333)")
                 .arg(9280 + i)
                 .arg(70 + i));
    EXPECT_EQ(descricaoTabelaRateio(QStringLiteral("9265")), "TRES SETORES");
    EXPECT_EQ(descricaoTabelaRateio(QStringLiteral("9266")), "");

    // Holds just the key and the entry date. The value to split, 1000, is not in it and has to
    // come from the stored invoice.
    db::MemDataset nota;
    nota.addField("SEQUENCIAL_NOTA_ENTRADA", db::FieldType::Float);
    nota.addField("DATA_ENTRADA", db::FieldType::Date);
    nota.open();
    nota.append();
    nota.fieldByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(kNota);
    nota.fieldByName("DATA_ENTRADA").setAsDate(QDate(2026, 3, 10));
    const QString distribuicao = QString("SELECT CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, ORIGEM FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO"
                                         " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY CODIGO_OBJETO_CUSTO")
                                     .arg(kNota);
    // Records the two callbacks in the order they are called, which lets the test tell a save
    // before the question from one after it.
    QStringList passos;
    const auto grava = [&] { passos << "grava"; };
    const auto reabre = [&] { passos << "reabre"; };

    // an entry date before the cost-system date: refused before anything is saved
    EXPECT_THROW(aplicaTabelaRateio(db(), nota, "9265", "TRES SETORES", QDate(2026, 3, 11), grava, reabre), Abort);
    EXPECT_EQ(dialogos->shown().back().text, "Data de Entrada menor que a Data do Sistema de Custo!!!");
    // The entry date, 10 March, is one day before the cost-system date. The refusal must come
    // before the save callback, or a rejected invoice would already have been stored.
    EXPECT_TRUE(passos.isEmpty());

    // No: saved first, nothing written
    dialogos->answer(ui::Button::No);
    // The two dates are equal here and the question is reached, so just an earlier entry date is
    // refused.
    EXPECT_FALSE(aplicaTabelaRateio(db(), nota, "9265", "TRES SETORES", QDate(2026, 3, 10), grava, reabre));
    EXPECT_EQ(dialogos->shown().back().text, "Deseja incluir a Distribuição Financeira com base na Tabela TRES SETORES?");
    EXPECT_EQ(passos, QStringList{"grava"});
    EXPECT_TRUE(linhas(distribuicao).isEmpty());

    // a table that is not a number writes nothing
    passos.clear();
    // A null cost-system date does not stop the routine with the date refusal; the error comes
    // from the table's text.
    EXPECT_THROW(aplicaTabelaRateio(db(), nota, "abc", "", QDate(), grava, reabre), Error);
    EXPECT_TRUE(linhas(distribuicao).isEmpty());

    // Yes: the stand-in writes the shares, adding up to the value to the cent; the list is reopened
    passos.clear();
    dialogos->answer(ui::Button::Yes);
    EXPECT_TRUE(aplicaTabelaRateio(db(), nota, "9265", "TRES SETORES", QDate(), grava, reabre));
    EXPECT_EQ(passos, (QStringList{"grava", "reabre"}));
    // A third of 1000 rounds to 333.33, and three of them give 999.99. The missing cent goes to
    // the first share, which makes 333.34 and a sum of exactly 1000.00. The shares are stored with
    // origin M.
    EXPECT_EQ(linhas(distribuicao), (QStringList{"70|3|333.34|M", "71|3|333.33|M", "72|3|333.33|M"}));
}

// Tests written with TEST_P do not run until their suite is instantiated with its parameters, so
// the tests above depend on this line.
KAVRO_DB_TEST_SUITE(TributacaoNotaDb);
