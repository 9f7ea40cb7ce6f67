// Fixture of the inbound items' rules: a material with its storerooms, the tax situations, CFOP and
// credits the fiscal checks accept, two entry categories (plain and import) and a fake item editor.
#pragma once

#include "FakeFormularios.h"
#include "core/CoreDbTest.h"
#include "inbound/itens/GravacaoItemEntrada.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"

#include <QStringList>
#include <memory>

namespace kavro::test {

// The same number names rows of different tables: 9700 is material, category and invoice, 9701 is
// storeroom and import category. SetUp writes these numbers out in its SQL, so a change here needs
// the same change there. They are doubles to suit the Float fields that hold the keys.
constexpr double kMaterialItens = 9700;
constexpr double kAlmoxarifadoItens = 9701;
// Inactive through its stock row for the material, which has ATIVO = 0; the storeroom's own row
// carries no such mark.
constexpr double kAlmoxarifadoInativo = 9702;
constexpr double kCategoriaItens = 9700;
constexpr double kCategoriaImportacao = 9701;
constexpr double kNotaItens = 9700;

// The invoice editor as the item's save sees it: the batch log; the fake item editor gives the
// context (and records the focus asked for).
class EditorItensDeTeste : public inbound::IEditorItensNota {
public:
    // Only keeps the message, so a test can tell from `logLote` what the save reported to the
    // batch, and in which order.
    void GravaLogErroMultiCTE(const QString& mensagem) override { logLote << mensagem; }

    QStringList logLote;
};

// Joins the database rows with the two fakes a save needs: `editor` takes the batch messages, and
// `itemEditor` stands for the item form and reports to `registro`. A test fills a MemDataset
// through defineNota for the invoice side. The fakes exist only between SetUp and TearDown.
class ItensNotaDbTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (9700, 'Parafuso', 'UN')");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9701, 'Central', 1)");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9702, 'Antigo', 1)");
        // The two storerooms differ for the checks in this flag alone: the material is active in
        // 9701 and inactive in 9702.
        exec("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (9700, 9701, 1)");
        exec("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (9700, 9702, 0)");
        // The four ST operation numbers all differ, 11 and 21 here, 12 and 22 for 1403, so a value
        // found in a result tells which CFOP and which column it came from.
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA, OPERACAO_ST_DIEF, "
             "OPERACAO_ST_DIEF_SEM) VALUES (1102, 'Compra', 'E', 'DE', 11, 21)");
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA, OPERACAO_ST_DIEF, "
             "OPERACAO_ST_DIEF_SEM) VALUES (1403, 'Compra ST', 'E', 'DE', 12, 22)");
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Revenda')");
        // Base 2 exists but the loop below ties it to no CFOP, which gives tests a credit base
        // that is registered yet does not belong to the CFOP.
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (2, 'Insumo')");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Básica')");
        for (const char* cfop : {"1102", "1403"}) {
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, %1)").arg(cfop));
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, %1)").arg(cfop));
        }
        // Untaxed situations, so that the rate checks of a taxed one stay out of the way.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO, "
             "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('090', 3, 0, 0, 0)");
        // Differs from '090' only in the reduction type, as '010' below differs only in tax
        // substitution. A test that changes the code thus changes one condition at a time.
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO, "
             "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('020', 3, 0, 0, 1)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO, "
             "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('010', 3, 0, 1, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
             "TRIBUTADO_ALIQUOTA_ZERO) VALUES ('03', 'E', 2, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
             "TRIBUTADO_ALIQUOTA_ZERO) VALUES ('70', 'E', 2, 0)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, IMPORTACAO, RESSARCIMENTO_ST) "
             "VALUES (9700, 'Compra', 0, 0)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, IMPORTACAO, RESSARCIMENTO_ST) "
             "VALUES (9701, 'Importação', 1, 0)");
        // Made first because the fake item editor is built on it. It is shared, so the recorded
        // calls remain readable after the editor is gone.
        registro = std::make_shared<RegistroChamadas>();
        itemEditor = std::make_unique<FakeItem>(registro);
        editor = std::make_unique<EditorItensDeTeste>();
    }
    void TearDown() override
    {
        // Reverse order of creation, and before the base closes its side. After a skipped SetUp
        // both pointers are null and reset does nothing.
        editor.reset();
        itemEditor.reset();
        CoreDbTest::TearDown();
    }

    // The invoice row as the browse form holds it.
    static void defineNota(db::MemDataset& nota)
    {
        // Expects a dataset without fields or rows, and leaves it open with one posted row. Being
        // static and in memory, it writes nothing to NOTA_ENTRADA.
        for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_EMPRESA", "CODIGO_FORNECEDOR", "SEQUENCIAL_CATEGORIA_ENTRADA",
                              "CODIGO_PAIS", "DESCONTOS", "TOTAL_PRODUTOS", "VALOR_SERVICO", "EXIGE_OS_MNT_APLICACAO_DIRETA"})
            nota.addField(QString::fromLatin1(c), db::FieldType::Float);
        nota.addField(QStringLiteral("FORMA_CALCULO_DIFAL"), db::FieldType::String, 1);
        nota.addField(QStringLiteral("SITUACAO"), db::FieldType::String, 1);
        // The fields have to be defined before the dataset opens, and the row appended before its
        // values are set.
        nota.open();
        nota.append();
        // DESCONTOS, VALOR_SERVICO and EXIGE_OS_MNT_APLICACAO_DIRETA get no value here; a test
        // that depends on one edits the row afterwards. The category is the plain one, so import
        // cases must change it to kCategoriaImportacao.
        const std::pair<const char*, QVariant> valores[] = {{"SEQUENCIAL_NOTA_ENTRADA", kNotaItens}, {"CODIGO_EMPRESA", 1},
                                                            {"CODIGO_FORNECEDOR", 9700}, {"SEQUENCIAL_CATEGORIA_ENTRADA", kCategoriaItens},
                                                            {"CODIGO_PAIS", 55}, {"FORMA_CALCULO_DIFAL", QStringLiteral("U")},
                                                            {"SITUACAO", QStringLiteral("A")}, {"TOTAL_PRODUTOS", 100.0}};
        for (const auto& [c, v] : valores)
            nota.fieldByName(QString::fromLatin1(c)).setValue(v);
        nota.post();
    }

    std::shared_ptr<RegistroChamadas> registro;
    std::unique_ptr<FakeItem> itemEditor;
    std::unique_ptr<EditorItensDeTeste> editor;
    // A direct member, so it is in place before SetUp starts and lasts until after TearDown.
    ui::ScopedScriptedDialogs dialogos;
};

} // namespace kavro::test
