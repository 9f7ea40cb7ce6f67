// The items tab of the invoice editor on both databases: what Q_Item_Entrada reads, the new row's
// defaults, the post written at once (or not), the deletion of marked rows with their dependent
// rows and questions, the marking of every row and the header values the tab refreshes.
#include "FakeFormularios.h"
#include "NotaEntradaTestSupport.h"
#include "OutraEstacao.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "core/VersaoRegistro.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/itens/ItensNotaEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/Sequences.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"

#include <QToolButton>

#include <functional>

using namespace kavro;
using namespace kavro::inbound;
using kavro::test::Nota;

namespace {

constexpr int kMaterialAba = 9290;
constexpr int kAlmoxarifadoAba = 9291;

class ItensNotaEditor : public kavro::test::NotaEntradaDbTest {
protected:
    kavro::test::FakesFormularios fakes;

    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (9290, 'Parafuso', 'UN')");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9291, 'Central', 1)");
        exec("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, ATIVO) VALUES (9290, 9291, 1)");
        // what the fiscal checks of a Brazilian invoice accept
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, OPERACAO, TIPO_NATUREZA) VALUES (1102, 'Compra', 'E', 'DE')");
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Revenda')");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Básica')");
        exec("INSERT INTO KAVRO_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1102)");
        exec("INSERT INTO KAVRO_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, 1102)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO, "
             "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('090', 3, 0, 0, 0)");
        for (const char* ipi : {"03", "003"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
                                "TRIBUTADO_ALIQUOTA_ZERO) VALUES ('%1', 'E', 2, 0)").arg(QLatin1String(ipi)));
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
             "TRIBUTADO_ALIQUOTA_ZERO) VALUES ('70', 'E', 2, 0)");
    }

    void item(int nota, int chave, double valor, const QString& extras = {}, const QString& valores = {})
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                            " CODIGO_ALMOXARIFADO, QUANTIDADE_UND, VALOR_TOTAL, VALOR_MERCADORIA, VALOR_UNITARIO_ITEM%4)"
                            " VALUES (%1, %2, 9290, 9291, 2, %3, %3, %3%5)")
                 .arg(chave)
                 .arg(nota)
                 .arg(valor)
                 .arg(extras, valores));
    }
    // An invoice of three items whose first carries credits (ICMS "010", a substitution), so that the
    // close's unit-cost walk runs: goods 100, 200 and 300 at ICMS 12 %, 12 % and 7 %; ST 6.00 on the
    // first, freight 2.50 on the second; the header's products 600.
    int notaParaCaminhada(int numero, int primeiraChave)
    {
        if (linhas("SELECT 1 FROM KAVRO_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = '010'").isEmpty())
            exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO, "
                 "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('010', 3, 0, 1, 0)");
        const int nota = insereNota({.numero = numero});
        const QString colunas = QStringLiteral(", UTILIZACAO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI,"
                                               " SITUACAO_TRIBUTARIA_PIS, CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO, BASE_CALCULO_ICMS, ICMS,"
                                               " VALOR_ICMS_NFE, BASE_CALCULO_ICMS_ST, ALIQUOTA_ICMS_ST, VALOR_ICMS_ST, VALOR_FRETE");
        item(nota, primeiraChave, 100, colunas, QStringLiteral(", 'C', 1102, '010', '03', '70', 1, 1, 100, 12, 12, 100, 18, 6, 0"));
        item(nota, primeiraChave + 1, 200, colunas, QStringLiteral(", 'C', 1102, '090', '03', '70', 1, 1, 200, 12, 24, 0, 0, 0, 2.5"));
        item(nota, primeiraChave + 2, 300, colunas, QStringLiteral(", 'C', 1102, '090', '03', '70', 1, 1, 300, 7, 21, 0, 0, 0, 0"));
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 600 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(nota));
        return nota;
    }
    QStringList itensGravados(int nota)
    {
        return linhas(QStringLiteral("SELECT SEQUENCIAL_ITEM_ENTRADA FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
                                     " ORDER BY SEQUENCIAL_ITEM_ENTRADA")
                          .arg(nota));
    }
    // A post the item editor makes, with the row's values.
    // The item editor's save of the current row with the values typed: the item's save on the editor.
    static void posta(TF_Nota_Entrada_Detalhe_Novo& e, const QMap<QString, QVariant>& valores)
    {
        e.Q_Item_Entrada.edit();
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            e.Q_Item_Entrada.fieldByName(it.key()).setValue(it.value());
        // what the item editor computes before its save, then the save
        e.itemNota()->antesDeGravarItem();
        e.gravaItem(e.Q_Item_Entrada, e.itemNota()->contextoGravacao());
    }
    QStringList chamadasItem() const { return fakes.registro->chamadas; }
    // Another workstation's invoice of company 1 (key and number `nota`, entered `dias` days ago) with
    // one item of the tab's material, committed on its own connection.
    void entradaNaOutraEstacao(const db::Database& outra, int nota, int dias, double quantidade, double valor)
    {
        db::Transaction t(outra);
        db::Query q(outra);
        q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, DATA_ENTRADA, SITUACAO)"
                << " VALUES (:NOTA, 1, :NOTA, :ENTRADA, 'A')";
        q.paramByName("NOTA").setAsFloat(nota);
        q.paramByName("ENTRADA").setAsDate(hoje().addDays(-dias));
        q.execSql();
        db::Query i(outra);
        i.sql() << "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                << " CODIGO_ALMOXARIFADO, QUANTIDADE_UND, VALOR_TOTAL) VALUES (:NOTA + 1, :NOTA, 9290, 9291, :QUANTIDADE, :VALOR)";
        i.paramByName("NOTA").setAsFloat(nota);
        i.paramByName("QUANTIDADE").setAsFloat(quantidade);
        i.paramByName("VALOR").setAsFloat(valor);
        i.execSql();
        t.commit();
    }
};

TEST_P(ItensNotaEditor, TheItemsQueryReadsTheAddedColumns)
{
    const int nota = insereNota({.numero = 1});
    exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (9290, 101, 'A-1')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (9290, 101, 'B-2')");
    exec("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (9290, 999, 'Z-9')");
    // DIFAL without the origin's rate: the origin's rate is the internal one less the difference
    item(nota, 9300, 100, ", DIFERENCIAL_ALIQUOTA, ALIQUOTA_ICMS_INTERNO, LIBERADO_VALOR_ICMS_NFE", ", 6, 18, NULL");
    item(nota, 9301, 50, ", DIFERENCIAL_ALIQUOTA, ALIQUOTA_ICMS_INTERNO, ALIQUOTA_ESTADO_ORIGEM, LIBERADO_VALOR_ICMS_NFE", ", 6, 18, 7, 1");
    item(nota, 9302, 30, ", DIFERENCIAL_ALIQUOTA, ALIQUOTA_ICMS_INTERNO", ", 0, 18");

    db::Query itens(db());
    db::UpdateSQL upd;
    montaItensNotaEntrada(itens, upd);
    itens.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(nota);
    itens.open();
    ASSERT_EQ(itens.recordCount(), 3);
    struct Caso {
        int chave;
        QVariant origem;
        double liberado;
    };
    const Caso casos[] = {{9300, 12.0, 0}, {9301, QVariant(), 1}, {9302, QVariant(), 0}};
    // the average cost of the company's items of the material: (100 + 50 + 30) / 6
    const double custo = 180.0 / 6;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        ASSERT_TRUE(itens.locate("SEQUENCIAL_ITEM_ENTRADA", c.chave));
        EXPECT_EQ(itens.fieldByName("ALIQUOTAESTADOORIGEM").value().isNull(), c.origem.isNull());
        if (!c.origem.isNull()) {
            EXPECT_DOUBLE_EQ(itens.fieldByName("ALIQUOTAESTADOORIGEM").asFloat(), c.origem.toDouble());
        }
        EXPECT_EQ(itens.fieldByName("LIBERADO_VALOR_ICMS_NFE1").asFloat(), c.liberado);
        EXPECT_EQ(itens.fieldByName("MATERIAL").asString(), "009290 - Parafuso");
        EXPECT_EQ(itens.fieldByName("ALMOXARIFADO").asString(), "9291 - Central");
        EXPECT_EQ(itens.fieldByName("NOME_MATERIAL").asString(), "Parafuso");
        EXPECT_EQ(itens.fieldByName("CODIGO_MATERIAL_FORNECEDOR").asString(), "B-2");
        EXPECT_EQ(itens.fieldByName("SELECIONADO").asFloat(), 0);
        EXPECT_NEAR(itens.fieldByName("CUSTO_MEDIO").asFloat(), custo, 1e-9);
    }

    // a returned product is named as it was sold
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, DESCRICAO_FATURAMENTO, DESCRICAO_EXPORTACAO,"
         " PRODUTO_CONTAINER) VALUES (9292, 9290, 'Parafuso faturado', 'Screw', 0)");
    exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, "
                        "SEQUENCIAL_PEDIDO, OPERACAO) VALUES (9293, %1, 77, 'I')")
             .arg(nota));
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
         "SEQUENCIAL_PRODUTO) VALUES (9294, 9293, 9292)");
    for (const auto& [container, nome] : {std::pair{0, "Parafuso faturado"}, std::pair{1, "Screw"}}) {
        exec(QStringLiteral("UPDATE KAVRO_VEN.PRODUTO SET PRODUTO_CONTAINER = %1 WHERE SEQUENCIAL_PRODUTO = 9292").arg(container));
        itens.close();
        itens.open();
        EXPECT_EQ(itens.fieldByName("NOME_MATERIAL").asString(), nome);
        EXPECT_EQ(itens.fieldByName("DESC_BOLETIM").asString(), "Pedido: 77 - Integral");
    }
    formataItensNotaEntrada(itens);
    EXPECT_EQ(itens.fieldByName("VALOR_UNITARIO_ITEM").displayFormat, ",0.0000000");
    EXPECT_EQ(itens.fieldByName("CUSTO_MEDIO").displayFormat, "###,##0.000000");
    EXPECT_EQ(itens.fieldByName("QUANTIDADE_CAIXA").displayFormat, ",0");
}

TEST_P(ItensNotaEditor, ANewItemTakesItsDefaultsAndIsWrittenAtOnce)
{
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITA_ICMS = 0, CREDITA_IPI = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    const int nota = insereNota({.numero = 2});
    item(nota, 9303, 10, ", CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA", ", 1102, '090'");
    struct Caso {
        int paisEmpresa;
        QString cstIpi;
    };
    for (const Caso& c : {Caso{1058, QString()}, Caso{5860, QStringLiteral("003")}}) {
        SCOPED_TRACE(c.paisEmpresa);
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = %1").arg(c.paisEmpresa));
        fakes.registro->chamadas.clear();
        double nova = 0;
        naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            QMap<QString, QVariant> digitados = {{"CODIGO_MATERIAL", kMaterialAba}, {"CODIGO_ALMOXARIFADO", kAlmoxarifadoAba},
                                                 {"QUANTIDADE_UND", 1}, {"QUANTIDADE_CONVERSAO", 1}, {"VALOR_UNITARIO_ITEM", 40},
                                                 {"VALOR_MERCADORIA", 40}, {"VALOR_TOTAL", 40}, {"VALOR_ICMS_ST", 12.34},
                                                 {"FORMATO_ICMS_ST_RETIDO", 1}, {"VALOR_ICMS_ST_RETIDO", 1},
                                                 {"VALOR_FRETE", 5}, {"CODIGO_BASE_CREDITO", 1}, {"CODIGO_TIPO_CREDITO", 1}};
            // the IPI situation is typed unless the new row came with one
            if (c.cstIpi.isEmpty())
                digitados.insert("SITUACAO_TRIBUTARIA_IPI", "03");
            fakes.item.ultimo->padrao.valores = digitados;
            e.b_add_item->setEnabled(true);
            e.b_add_item->click();
            EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
            ASSERT_TRUE(e.Q_Item_Entrada.locate("VALOR_TOTAL", 40));
            nova = e.Q_Item_Entrada.fieldByName("SEQUENCIAL_ITEM_ENTRADA").asFloat();
            // the invoice's totals took the new item
            EXPECT_DOUBLE_EQ(e.MainTable->fieldByName("SUBSTITUICAO_ICMS").asFloat(), 12.34);
            EXPECT_DOUBLE_EQ(e.MainTable->fieldByName("FRETE").asFloat(), 5);
        });
        ASSERT_GT(nova, 0);
        EXPECT_TRUE(chamadasItem().contains("TF_Nota_Entrada_Detalhe_Item_Novo.DBEdit18Exit"));
        // read back from the table, before any save of the invoice by the test
        const QStringList gravado = linhas(QStringLiteral("SELECT CREDITA_ICMS, CREDITA_IPI, CODIGO_NATUREZA_OPERACAO,"
                                                          " CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_ICMS, SITUACAO_TRIBUTARIA_PIS,"
                                                          " SITUACAO_TRIBUTARIA_COFINS, SITUACAO_TRIBUTARIA_IPI, MOTREDADREM, UTILIZACAO"
                                                          " FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = %1")
                                               .arg(nova));
        ASSERT_EQ(gravado.size(), 1);
        EXPECT_EQ(gravado.first(), QStringLiteral("0|1|1102|090|090|70|70|%1|9|C").arg(c.cstIpi.isEmpty() ? QStringLiteral("03") : c.cstIpi));
        EXPECT_EQ(linhas(QStringLiteral("SELECT SUBSTITUICAO_ICMS, FRETE FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                             .arg(nota)),
                  QStringList{"12.34|5"});
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(nova));
    }
}

TEST_P(ItensNotaEditor, APostWritesAtOnceOnlyAPricedItemAndAClickOnTheBoxNothing)
{
    const int nota = insereNota({.numero = 3});
    item(nota, 9304, 10,
         ", UTILIZACAO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS,"
         " CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO",
         ", 'C', 1102, '090', '03', '70', 1, 1");
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.Q_Item_Entrada.recordCount(), 1);
        // one state: the editor's flags are the items' rules' own
        IEditorItensNota& regras = e;
        EXPECT_EQ(&regras.vSelecao, &e.vSelecao);
        EXPECT_EQ(&static_cast<IEditorRecalculoItens&>(e).new_descontos, &e.new_descontos);

        // the automatic tax lines are made again after a post, those typed by hand stay
        const auto linhaAntiga = [&] {
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                                " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, ORIGEM) VALUES (9299, %1, 1, 1, 'A')")
                     .arg(nota));
        };
        const auto linhas9299e9298 = [&] {
            return linhas("SELECT SEQUENCIAL_TRIBUTACAO_ENTRADA FROM KAVRO_MAT.TRIBUTACAO_ENTRADA"
                          " WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA IN (9298, 9299) ORDER BY 1");
        };
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, ORIGEM) VALUES (9298, %1, 2, 1, 'M')")
                 .arg(nota));
        linhaAntiga();
        fakes.registro->chamadas.clear();
        e.Q_Item_Entrada.edit();
        e.Q_Item_Entrada.fieldByName("SELECIONADO").setValue(1);
        e.Q_Item_Entrada.post();
        EXPECT_TRUE(chamadasItem().isEmpty()) << chamadasItem().join('\n').toStdString();
        EXPECT_FALSE(e.Q_Item_Entrada.updatesPending());
        EXPECT_EQ(e.Q_Item_Entrada.fieldByName("SELECIONADO").asFloat(), 1);
        EXPECT_EQ(linhas9299e9298(), (QStringList{"9298", "9299"}));   // nothing regenerated

        posta(e, {{"VALOR_TOTAL", 25}, {"VALOR_MERCADORIA", 25}, {"VALOR_UNITARIO_ITEM", 12.5}});
        EXPECT_EQ(linhas9299e9298(), QStringList{"9298"});
        EXPECT_FALSE(e.Q_Item_Entrada.updatesPending());
        EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR_TOTAL FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9304")),
                  QStringList{"25"});
        EXPECT_TRUE(chamadasItem().contains("TF_Nota_Entrada_Detalhe_Item_Novo.Valor_Unitario"));

        // without a price the row waits for the invoice's save
        linhaAntiga();
        posta(e, {{"VALOR_TOTAL", 0}, {"VALOR_MERCADORIA", 0}, {"VALOR_UNITARIO_ITEM", 0}});
        EXPECT_TRUE(e.Q_Item_Entrada.updatesPending());
        EXPECT_EQ(linhas9299e9298(), QStringList{"9298"});
        EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR_TOTAL FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9304")),
                  QStringList{"25"});
        e.Q_Item_Entrada.cancelUpdates();
    });
}

// The stored rows of an invoice without their keys: its items, its tax lines and its header's sums.
QStringList linhasSemChaves(const db::Database& banco, int nota)
{
    QStringList saida;
    const std::pair<const char*, const char*> tabelas[] = {
        {"SELECT * FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY SEQUENCIAL_ITEM_ENTRADA", "item"},
        {"SELECT * FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1"
         " ORDER BY CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, ALIQUOTA", "tributacao"},
        {"SELECT TOTAL_PRODUTOS, DESCONTOS, VALOR_TOTAL, SUBSTITUICAO_ICMS, FRETE, VALOR_IMPOSTO_IMPORTACAO, QBCMONORETEN,"
         " VICMSMONORETEN FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1", "nota"},
    };
    for (const auto& [sql, tabela] : tabelas) {
        db::Query q(banco);
        q.sql() << QString::fromLatin1(sql).arg(nota);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList valores;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QString nome = q.field(i).fieldName().toUpper();
                if (nome != QLatin1String("SEQUENCIAL_ITEM_ENTRADA") && nome != QLatin1String("SEQUENCIAL_NOTA_ENTRADA")
                    && nome != QLatin1String("SEQUENCIAL_TRIBUTACAO_ENTRADA"))
                    valores << nome + QLatin1Char('=') + q.field(i).asString();
            }
            saida << QLatin1String(tabela) + QLatin1Char(':') + valores.join(QLatin1Char('|'));
        }
    }
    return saida;
}

// The close's unit-cost walk over a three-item invoice writes each item through the item's save and
// then makes the tax lines and the sums once: the same rows as writing each item with what follows
// it (the road of one item's save), with one generation of the lines instead of three.
TEST_P(ItensNotaEditor, TheUnitCostWalkWritesTheItemsThenTheTaxLinesAndSumsOnce)
{
    const auto notaDeTresItens = [this](int numero, int primeiraChave) { return notaParaCaminhada(numero, primeiraChave); };
    const auto chavesTributacao = [&] { return db::nextSequenceValue(db(), QStringLiteral("KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA")); };

    // one item after the other, each with what follows it, as the item's save alone does
    const int umAUm = notaDeTresItens(31, 9310);
    double antes = chavesTributacao();
    naTela(umAUm, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        ASSERT_EQ(e.Q_Item_Entrada.recordCount(), 3);
        for (e.Q_Item_Entrada.first(); !e.Q_Item_Entrada.eof(); e.Q_Item_Entrada.next())
            e.gravaCustoItem(e.Q_Item_Entrada, {});
    });
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
    // three generations of the two ICMS lines (12 % and 7 %)
    EXPECT_EQ(chavesTributacao() - antes - 1, 6);

    const int caminhada = notaDeTresItens(32, 9320);
    antes = chavesTributacao();
    fakes.registro->chamadas.clear();
    naTela(caminhada, [&](TF_Nota_Entrada_Detalhe_Novo& e) { e.atualizaDadosCustoMedioUnitario(); });
    EXPECT_EQ(chamadasItem().count(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo.Valor_Unitario")), 3) << "each item costed";
    EXPECT_EQ(chavesTributacao() - antes - 1, 2) << "one generation";

    const QStringList esperado = linhasSemChaves(db(), umAUm);
    EXPECT_EQ(linhasSemChaves(db(), caminhada).join(u'\n').toStdString(), esperado.join(u'\n').toStdString());
    // the sums by hand: ST 6.00, freight 2.50, the total 600 + 2.50 + 6.00
    EXPECT_TRUE(esperado.contains(QStringLiteral("nota:TOTAL_PRODUTOS=600|DESCONTOS=0|VALOR_TOTAL=608.5|SUBSTITUICAO_ICMS=6|FRETE=2.5|"
                                                 "VALOR_IMPOSTO_IMPORTACAO=0|QBCMONORETEN=0|VICMSMONORETEN=0")))
        << esperado.join(u'\n').toStdString();
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, ALIQUOTA, BASE_CALCULO, IMPOSTO_CREDITADO FROM KAVRO_MAT.TRIBUTACAO_ENTRADA"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY 1, 2").arg(caminhada)),
              (QStringList{"1|7|300|21", "1|12|300|36"}));
}

// Each statement of the close's unit-cost walk failing in turn: the items, the tax lines and the
// header's sums stay as they were (the items and what follows them are one unit of work), until a run
// goes through and writes them.
TEST_P(ItensNotaEditor, AFaultAtAnyStatementOfTheUnitCostWalkLeavesItemsTaxLinesAndTotalsAsBefore)
{
    const int nota = notaParaCaminhada(33, 9330);
    const QStringList antes = linhasSemChaves(db(), nota);
    int falhas = 0;
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            ASSERT_LT(n, 400) << "the walk never ran through";
            bool falhou = false;
            {
                db::ScopedStatementFault falha(db(), n);
                try {
                    e.atualizaDadosCustoMedioUnitario();
                } catch (const Error&) {
                    falhou = true;
                }
                EXPECT_EQ(falhou, falha.fired());
            }
            EXPECT_EQ(db().transactionDepth(), 0);
            if (!falhou)
                break;
            ++falhas;
            EXPECT_EQ(linhasSemChaves(db(), nota).join(u'\n').toStdString(), antes.join(u'\n').toStdString());
        }
    });
    EXPECT_GT(falhas, 10);
    EXPECT_EQ(linhas(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, ALIQUOTA, BASE_CALCULO, IMPOSTO_CREDITADO FROM KAVRO_MAT.TRIBUTACAO_ENTRADA"
                                    " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY 1, 2").arg(nota)),
              (QStringList{"1|7|300|21", "1|12|300|36"}));
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR_TOTAL, SUBSTITUICAO_ICMS, FRETE FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                         .arg(nota)),
              QStringList{"608.5|6|2.5"});
}

// The ICMS situation's reduction check on the invoice's items, as the close's unit-cost walk meets it.
constexpr const char* kReducaoSemAliquota =
    "Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota de Redução.";

// The three-item invoice whose first and last items share their CFOP, credits and IPI and PIS/COFINS
// situations, and whose middle item has an ICMS situation with a reduction but no reduction rate: the
// walk stops at that item with the check's refusal (the first and the last alike are read once), and
// nothing of the walk stays written, the first item included.
TEST_P(ItensNotaEditor, TheUnitCostWalkStopsAtTheItemACheckRefusesAndWritesNothing)
{
    exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO, "
         "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('020', 3, 0, 0, 1)");
    const int nota = notaParaCaminhada(34, 9340);
    exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET CODIGO_SITUACAO_TRIBUTARIA = '020' WHERE SEQUENCIAL_ITEM_ENTRADA = 9341");
    const QStringList antes = linhasSemChaves(db(), nota);
    const double chavesAntes = db::nextSequenceValue(db(), QStringLiteral("KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA"));
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        EXPECT_THROW(e.atualizaDadosCustoMedioUnitario(), Abort);
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(e.Q_Item_Entrada.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asInteger(), 9341) << "the refused item";
    });
    EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(kReducaoSemAliquota)});
    EXPECT_EQ(linhasSemChaves(db(), nota).join(u'\n').toStdString(), antes.join(u'\n').toStdString());
    EXPECT_EQ(db::nextSequenceValue(db(), QStringLiteral("KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA")), chavesAntes + 1) << "no tax lines made";
}

// The fiscal rows a walk reads once are read again by the next walk: another workstation gives the
// ICMS situation "090" of the second and third items a reduction type between two walks over the same
// invoice; the first walk went through, the second stops at the second item.
TEST_P(ItensNotaEditor, AnotherWorkstationsChangeToATaxSituationCountsFromTheNextWalk)
{
    const int nota = notaParaCaminhada(35, 9350);
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.atualizaDadosCustoMedioUnitario();
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
        {
            test::OutraEstacao outra(database(), [](const db::Database& d) {
                db::Query q(d);
                q.sql() << "UPDATE KAVRO_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_REDUCAO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '090'";
                q.execSql();
            });
            EXPECT_TRUE(outra.termina().isEmpty());
        }
        EXPECT_THROW(e.atualizaDadosCustoMedioUnitario(), Abort);
        EXPECT_EQ(e.Q_Item_Entrada.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asInteger(), 9351);
    });
    EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(kReducaoSemAliquota)});
}

// A walk over items that already hold what their saves write sends none of them again: a second
// walk leaves the rows as the first left them, their versions included; after a change to the second
// item stored in between (its usage emptied, its version moved on as a save does), the third walk
// writes that item alone, its usage "C" again, and the rows are the first walk's but for its version.
TEST_P(ItensNotaEditor, AWalkWritesOnlyTheItemsWhoseSaveChangesThem)
{
    const int nota = notaParaCaminhada(36, 9360);
    const auto versoes = [&] {
        return linhas(QStringLiteral("SELECT SEQUENCIAL_ITEM_ENTRADA, NVL(VERSAO_REGISTRO, 0) FROM KAVRO_MAT.ITEM_ENTRADA"
                                     " WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY 1").arg(nota));
    };
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        e.atualizaDadosCustoMedioUnitario();
        EXPECT_EQ(versoes(), (QStringList{"9360|1", "9361|1", "9362|1"}));
        const QStringList primeira = linhasSemChaves(db(), nota);

        e.atualizaDadosCustoMedioUnitario();
        EXPECT_EQ(linhasSemChaves(db(), nota).join(u'\n').toStdString(), primeira.join(u'\n').toStdString());

        exec("UPDATE KAVRO_MAT.ITEM_ENTRADA SET UTILIZACAO = NULL, VERSAO_REGISTRO = 2 WHERE SEQUENCIAL_ITEM_ENTRADA = 9361");
        e.atualizaDadosCustoMedioUnitario();
        EXPECT_EQ(versoes(), (QStringList{"9360|1", "9361|3", "9362|1"}));
        QStringList esperado = primeira;
        esperado[1].replace(QStringLiteral("VERSAO_REGISTRO=1"), QStringLiteral("VERSAO_REGISTRO=3"));
        EXPECT_EQ(linhasSemChaves(db(), nota).join(u'\n').toStdString(), esperado.join(u'\n').toStdString());
    });
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

TEST_P(ItensNotaEditor, MarkedItemsAreDeletedOneByOneWithTheirQuestions)
{
    struct Caso {
        const char* nome;
        int importada;
        std::vector<int> marcados;      // item keys marked (9305, 9306, 9307)
        bool etiquetaNo9306;            // printed labels on the second item
        std::vector<bool> respostas;    // Yes/No to the questions in order
        const char* mensagem;
        std::vector<int> ficam;
    };
    const Caso casos[] = {
        {"none marked", 0, {}, false, {}, "Não há ítens selecionados!", {9305, 9306, 9307}},
        {"imported, one unmarked", 1, {9305, 9306}, false, {},
         "Atenção! \r\nSelecione Todos os itens para realizar a exclusão.\r\nNão é permitido excluir itens individuais quando a "
         "Nota Fiscal for importada por XML",
         {9305, 9306, 9307}},
        {"imported, all marked", 1, {9305, 9306, 9307}, false, {true}, "Deseja excluir todos os registros selecionados?", {}},
        {"No to the label question", 0, {9305, 9306, 9307}, true, {true, false}, nullptr, {9306, 9307}},
        {"No to the confirmation", 0, {9305}, false, {false}, nullptr, {9305, 9306, 9307}},
    };
    int numero = 10;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int nota = insereNota({.numero = numero++, .importada = c.importada});
        for (int chave : {9305, 9306, 9307})
            item(nota, chave, 10);
        exec("INSERT INTO KAVRO_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO) VALUES (9308, 9306, 1)");
        if (c.etiquetaNo9306)
            exec("INSERT INTO KAVRO_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, ETIQUETA_IMPRESSA) VALUES (9309, 9306, 1)");
        naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            for (int chave : c.marcados) {
                ASSERT_TRUE(e.Q_Item_Entrada.locate("SEQUENCIAL_ITEM_ENTRADA", chave));
                e.vSelecao = true;
                posta(e, {{"SELECIONADO", 1}});
            }
            dialogs->clear();
            for (bool r : c.respostas)
                dialogs->answer(r ? ui::Button::Yes : ui::Button::No);
            e.b_exclui_item->setEnabled(true);
            e.b_exclui_item->click();
            if (c.mensagem) {
                EXPECT_TRUE(dialogs->texts().contains(QString::fromUtf8(c.mensagem))) << dialogs->texts().join('\n').toStdString();
            }
        });
        QStringList esperados;
        for (int chave : c.ficam)
            esperados << QString::number(chave);
        EXPECT_EQ(itensGravados(nota), esperados);
        // the asked-about item keeps its dependent rows; a deleted one loses them
        const bool adicaoFica = std::find(c.ficam.begin(), c.ficam.end(), 9306) != c.ficam.end();
        EXPECT_EQ(linhas("SELECT ID_ITEM_ENTRADA_ADICAO FROM KAVRO_MAT.ITEM_ENTRADA_ADICAO").size(), adicaoFica ? 1 : 0);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA_ADICAO");
        exec("DELETE FROM KAVRO_MAT.LOTE_VALIDADE");
    }
}

TEST_P(ItensNotaEditor, MarkingEveryItemChecksAndWritesNothing)
{
    const int nota = insereNota({.numero = 20});
    for (int chave : {9310, 9311})
        item(nota, chave, 10);
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        fakes.registro->chamadas.clear();
        e.b_MarcarTodos->click();
        EXPECT_TRUE(chamadasItem().isEmpty()) << chamadasItem().join('\n').toStdString();
        EXPECT_FALSE(e.vSelecao);
        for (e.Q_Item_Entrada.first(); !e.Q_Item_Entrada.eof(); e.Q_Item_Entrada.next())
            EXPECT_EQ(e.Q_Item_Entrada.fieldByName("SELECIONADO").asFloat(), 1);
        e.b_DesmarcarTodos->click();
        e.b_exclui_item->setEnabled(true);
        e.b_exclui_item->click();
        EXPECT_EQ(dialogs->texts().value(0), "Não há ítens selecionados!");
    });
    EXPECT_EQ(itensGravados(nota), (QStringList{"9310", "9311"}));
}

TEST_P(ItensNotaEditor, TheLastItemTakesTheDifalTitlesOnlyWhenTheCompanyAsks)
{
    int numero = 30;
    for (int gera : {1, 0}) {
        SCOPED_TRACE(gera);
        exec("DELETE FROM KAVRO_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 1");
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, GERAR_TITULO_PAGAR_DIFAL) VALUES (1, %1)").arg(gera));
        const int nota = insereNota({.numero = numero++});
        item(nota, 9312, 10);
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, ORIGEM) VALUES (9313, %1, 1, 4, 'M')")
                 .arg(nota));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, VALOR,"
                            " SEQUENCIAL_TRIBUTACAO_ENTRADA) VALUES (9314, %1, 6, 9313)")
                 .arg(nota));
        naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            e.vSelecao = true;
            posta(e, {{"SELECIONADO", 1}});
            dialogs->answer(ui::Button::Yes);
            e.b_exclui_item->setEnabled(true);
            e.b_exclui_item->click();
        });
        EXPECT_TRUE(itensGravados(nota).isEmpty());
        EXPECT_EQ(linhas("SELECT SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9314").size(),
                  gera == 1 ? 0 : 1);
        exec("DELETE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9314");
        exec("DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = 9313");
    }
}

TEST_P(ItensNotaEditor, HeaderValueExitsRecomputeTheTotalAndTheProductsOfAReturnLock)
{
    const int nota = insereNota({.numero = 40});
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        db::Query& n = *e.MainTable;
        if (!n.editing())
            n.edit();
        n.fieldByName("TOTAL_PRODUTOS").setValue(1000.0);
        n.fieldByName("FRETE").setValue(50.0);
        n.fieldByName("VALOR_IPI").setValue(10.0);
        n.fieldByName("VALOR_IMPOSTO_IMPORTACAO").setValue(300.0);
        e.DBEdit7Exit(e.DBEdit7);
        EXPECT_DOUBLE_EQ(e.new_total_produtos, 1000);
        struct Caso {
            double desconto;
            double total;
            bool descontoItem;   // the item editor's own discount edits
        };
        for (const Caso& c : {Caso{20, 1040, false}, Caso{0, 1060, true}}) {
            SCOPED_TRACE(c.desconto);
            n.fieldByName("DESCONTOS").setValue(c.desconto);
            e.DBEdit8Exit(e.DBEdit8);
            EXPECT_DOUBLE_EQ(n.fieldByName("VALOR_TOTAL").asFloat(), c.total);
            EXPECT_DOUBLE_EQ(e.new_descontos, c.desconto);
            for (const char* nome : {"DBEdit12", "DBEdit17"})
                EXPECT_EQ(fakes.item.ultimo->controle(QString::fromLatin1(nome))->isEnabled(), c.descontoItem) << nome;
        }

        // a return whose category asks for occurrence reports types its products anew, unless one is linked
        e.FsolicitarBoletimOcorrencia = 1;
        e.DBEdit7Enter(e.DBEdit7);
        EXPECT_DOUBLE_EQ(n.fieldByName("TOTAL_PRODUTOS").asFloat(), 0);
        EXPECT_DOUBLE_EQ(e.old_total_produtos, 1000);
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA, OPERACAO)"
                            " VALUES (9315, %1, 'I')")
                 .arg(nota));
        n.fieldByName("TOTAL_PRODUTOS").setValue(700.0);
        EXPECT_THROW(e.DBEdit7Enter(e.DBEdit7), Abort);
        EXPECT_DOUBLE_EQ(n.fieldByName("TOTAL_PRODUTOS").asFloat(), 700);
        EXPECT_TRUE(dialogs->texts().contains(QStringLiteral(
            "Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada ")));
        n.cancel();
    });
}

TEST_P(ItensNotaEditor, TheOrderHistoryButtonShowsOnlyForAnItemOfTheInvoicesOrders)
{
    exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL, QUANTIDADE,"
         " VALOR_TOTAL) VALUES (9316, 2026, 9317, 9290, 5, 50)");
    exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA) VALUES (2026, 9317, 1)");
    struct Caso {
        const char* nome;
        bool ligada;
        bool visivel;
    };
    int numero = 50;
    for (const Caso& c : {Caso{"without orders", false, false}, Caso{"with the item's order", true, true}}) {
        SCOPED_TRACE(c.nome);
        const int nota = insereNota({.numero = numero++});
        item(nota, 9318 + numero, 10);
        if (c.ligada)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                                " VALUES (%1, 2026, 9317)")
                     .arg(nota));
        fakes.registro->chamadas.clear();
        QVariant ordem, material;
        naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
            EXPECT_EQ(!e.b_Historico_OC->isHidden(), c.visivel);
            dialogs->answerDialog(QStringLiteral("TF_Nota_Entrada_Detalhe_OC_Novo"), [&](QDialog&) {
                db::Query& notas = fakes.historicoOrdemCompra.ultimo->notas;
                ordem = notas.paramByName("NUMERO_ORDEM_COMPRA").value();
                material = notas.paramByName("CODIGO_MATERIAL").value();
                return 0;
            });
            if (!e.b_Historico_OC->isHidden())
                e.b_Historico_OCClick(e.b_Historico_OC);
        });
        EXPECT_EQ(chamadasItem().contains("TF_Nota_Entrada_Detalhe_OC_Novo.ShowModal"), c.visivel);
        EXPECT_EQ(ordem.toDouble(), c.visivel ? 9317 : 0);
        EXPECT_EQ(material.toDouble(), c.visivel ? kMaterialAba : 0);
    }
}

TEST_P(ItensNotaEditor, ChangingAnItemKeepsItsMaterialAndWritesTheChange)
{
    const int nota = insereNota({.numero = 60});
    item(nota, 9319, 10,
         ", UTILIZACAO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS,"
         " CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO",
         ", 'C', 1102, '090', '03', '70', 1, 1");
    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        kavro::test::FakeItem& ie = *fakes.item.ultimo;
        ie.controle("b_fornecedor")->setEnabled(true);
        ie.controle("DBEdit11")->setEnabled(false);
        ie.padrao.valores = {{"VALOR_TOTAL", 30}, {"VALOR_MERCADORIA", 30}, {"VALOR_UNITARIO_ITEM", 15}};
        vNotaGeradaImportacaoXML = true;
        e.b_modifica_item->click();
        EXPECT_FALSE(vNotaGeradaImportacaoXML);
        EXPECT_TRUE(e.Q_Item_Entrada.fieldByName("CODIGO_MATERIAL").readOnly);
        // off while the item is changed, back after its post outside grade purchases
        EXPECT_TRUE(ie.controle("b_fornecedor")->isEnabled());
        EXPECT_TRUE(ie.controle("DBEdit11")->isEnabled());
        EXPECT_TRUE(chamadasItem().contains("TF_Nota_Entrada_Detalhe_Item_Novo.AlteraRegistro(Q_Item_Entrada)"));
        EXPECT_TRUE(chamadasItem().contains("TF_Nota_Entrada_Detalhe_Item_Novo.atualizaDadosBemPatrimonio"));
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
    });
    EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR_TOTAL FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9319")),
              QStringList{"30"});
}

// The figures of a reading stay while the dataset writes what they do not sum, and are read again
// once it writes what they sum. The invoice's item of 2 units for 100.00 and another invoice's 2 for
// 60.00: 160 / 4 = 40. Another workstation then enters 4 units for 40.00: a write of the selection
// box keeps 40; the item changed to 140.00 and written gives (140 + 60 + 40) / 8 = 30.
TEST_P(ItensNotaEditor, TheAverageCostIsReadAgainOnlyWhenAWriteChangesWhatItSums)
{
    item(insereNota({.numero = 65, .situacao = QStringLiteral("F"), .diasEntrada = 3}), 9323, 60);
    const int nota = insereNota({.numero = 66});
    item(nota, 9324, 100);
    const db::Database outra = database().openAnother(QStringLiteral("segunda_estacao"));
    const db::ScopeExit fecha{[] { db::Database::close(QStringLiteral("segunda_estacao")); }};

    db::Query itens(db());
    db::UpdateSQL upd;
    montaItensNotaEntrada(itens, upd);
    itens.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(nota);
    itens.open();
    EXPECT_EQ(itens.fieldByName("CUSTO_MEDIO").asFloat(), 40);
    entradaNaOutraEstacao(outra, 9332, 2, 4, 40);
    const auto grava = [&](const char* campo, const QVariant& valor) {
        itens.edit();
        itens.fieldByName(QLatin1String(campo)).setValue(valor);
        // the editor's check before each post: the row's version as stored
        core::confereVersaoRegistro(itens, core::TabelaVersionada::ItemEntrada, QStringLiteral("alterado"));
        itens.post();
        itens.applyUpdates();
        itens.commitUpdates();
        itens.recalculateFields();
        return itens.fieldByName("CUSTO_MEDIO").asFloat();
    };
    EXPECT_EQ(grava("SELECIONADO", 1), 40);
    EXPECT_EQ(grava("VALOR_TOTAL", 140), 30);
    itens.close();
    itens.open();
    EXPECT_EQ(itens.fieldByName("CUSTO_MEDIO").asFloat(), 30);
}

// The average cost the items show: the company's entries of the material up to today, read when the
// rows are read. A closed invoice of 4 units for 100.00, a cancelled one that does not count and this
// invoice's two items of 2 units, 10.00 and 20.00: (100 + 10 + 20) / (4 + 2 + 2) = 16.25. Changed to
// 30.00 by the item editor: (100 + 30 + 20) / 8 = 18.75. Another workstation's invoice of 2 units for
// 50.00, entered while the editor shows the items, counts from the next reading: (150 + 50) / 10 = 20.
TEST_P(ItensNotaEditor, TheAverageCostIsTheCompanysEntriesWhenTheItemsAreRead)
{
    const QString fiscais = QStringLiteral(
        ", UTILIZACAO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS,"
        " CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO");
    const QString valoresFiscais = QStringLiteral(", 'C', 1102, '090', '03', '70', 1, 1");
    const auto itemDeQuatro = [&](int nota, int chave, double valor) {
        item(nota, chave, valor);
        exec(QStringLiteral("UPDATE KAVRO_MAT.ITEM_ENTRADA SET QUANTIDADE_UND = 4 WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave));
    };
    itemDeQuatro(insereNota({.numero = 61, .situacao = QStringLiteral("F"), .diasEntrada = 10}), 9321, 100);
    itemDeQuatro(insereNota({.numero = 62, .situacao = QStringLiteral("C"), .diasEntrada = 5}), 9322, 1000);
    const int nota = insereNota({.numero = 63});
    item(nota, 9319, 10, fiscais, valoresFiscais);
    item(nota, 9320, 20, fiscais, valoresFiscais);
    const db::Database outra = database().openAnother(QStringLiteral("segunda_estacao"));
    const db::ScopeExit fecha{[] { db::Database::close(QStringLiteral("segunda_estacao")); }};

    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        const auto custos = [&] {
            QList<double> c;
            for (e.Q_Item_Entrada.first(); !e.Q_Item_Entrada.eof(); e.Q_Item_Entrada.next())
                c << e.Q_Item_Entrada.fieldByName("CUSTO_MEDIO").asFloat();
            e.Q_Item_Entrada.first();
            return c;
        };
        ASSERT_EQ(custos(), (QList<double>{16.25, 16.25}));

        kavro::test::FakeItem& ie = *fakes.item.ultimo;
        ie.padrao.valores = {{"VALOR_TOTAL", 30}, {"VALOR_MERCADORIA", 30}, {"VALOR_UNITARIO_ITEM", 15}};
        e.b_modifica_item->click();
        ASSERT_EQ(linhas(QStringLiteral("SELECT VALOR_TOTAL FROM KAVRO_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9319")),
                  QStringList{"30"});
        EXPECT_EQ(custos(), (QList<double>{18.75, 18.75}));

        // the other workstation's invoice, committed on its own connection
        entradaNaOutraEstacao(outra, 9330, 1, 2, 50);
        EXPECT_EQ(custos(), (QList<double>{18.75, 18.75}));
        ie.padrao.valores = {{"VALOR_TOTAL", 30}, {"VALOR_MERCADORIA", 30}, {"VALOR_UNITARIO_ITEM", 15}};
        e.b_modifica_item->click();
        EXPECT_EQ(custos(), (QList<double>{20, 20}));
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
    });
}

// Each material of the invoice shows its own average, all read with the rows. An earlier closed
// invoice: bolts 4 units for 100.00, nuts 5 for 50.00, washers 0 units for 70.00 (no quantity: left
// out); a cancelled one: nuts 1 for 1,000.00 (left out). This invoice: bolts 2 for 10.00, nuts 5 for
// 25.00, bolts 2 for 20.00, washers 3 for 30.00, rivets 0 for 40.00. Bolts (100 + 10 + 20) / 8 =
// 16.25, nuts (50 + 25) / 10 = 7.5, washers 30 / 3 = 10, rivets nothing counted: 0.
TEST_P(ItensNotaEditor, EachMaterialOfTheInvoiceShowsItsOwnAverageCost)
{
    for (const auto& [codigo, nome] : {std::pair{9295, "Porca"}, std::pair{9296, "Arruela"}, std::pair{9297, "Rebite"}})
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (%1, '%2', 'UN')")
                 .arg(codigo)
                 .arg(QLatin1String(nome)));
    const auto itemDe = [&](int nota, int chave, int material, double quantidade, double valor) {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                            " CODIGO_ALMOXARIFADO, QUANTIDADE_UND, VALOR_TOTAL, VALOR_MERCADORIA, VALOR_UNITARIO_ITEM)"
                            " VALUES (%1, %2, %3, 9291, %4, %5, %5, %5)")
                 .arg(chave)
                 .arg(nota)
                 .arg(material)
                 .arg(quantidade)
                 .arg(valor));
    };
    const int fechada = insereNota({.numero = 71, .situacao = QStringLiteral("F"), .diasEntrada = 10});
    itemDe(fechada, 9336, 9290, 4, 100);
    itemDe(fechada, 9337, 9295, 5, 50);
    itemDe(fechada, 9338, 9296, 0, 70);
    itemDe(insereNota({.numero = 72, .situacao = QStringLiteral("C"), .diasEntrada = 5}), 9339, 9295, 1, 1000);
    const int nota = insereNota({.numero = 73});
    itemDe(nota, 9341, 9290, 2, 10);
    itemDe(nota, 9342, 9295, 5, 25);
    itemDe(nota, 9343, 9290, 2, 20);
    itemDe(nota, 9344, 9296, 3, 30);
    itemDe(nota, 9345, 9297, 0, 40);

    naTela(nota, [&](TF_Nota_Entrada_Detalhe_Novo& e) {
        QList<double> custos;
        for (e.Q_Item_Entrada.first(); !e.Q_Item_Entrada.eof(); e.Q_Item_Entrada.next())
            custos << e.Q_Item_Entrada.fieldByName("CUSTO_MEDIO").asFloat();
        EXPECT_EQ(custos, (QList<double>{16.25, 7.5, 16.25, 10, 0}));
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
    });
}

} // namespace

KAVRO_DB_TEST_SUITE(ItensNotaEditor);
