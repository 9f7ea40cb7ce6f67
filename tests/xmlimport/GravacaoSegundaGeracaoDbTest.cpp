// The second generation's save over the database, against the third's where they differ: the end
// inside the unit (the XML, the source file's move, the average cost), the workspace reopened on the
// open invoice, the refusals of the entity and of the quantities in boxes, the item columns, the
// aggregation and the titles' collecting company.
#include "FakeAreaTrabalhoNota.h"
#include "FakeFormularios.h"
#include "GravacaoImportacaoTeste.h"
#include "inbound/nota/ContextoEditorNota.h"
#include "xmlimport/IDadosXml.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// The workspace's source dialog with its file move recorded (or failing).
class DadosXmlComMovimento : public QDialog, public IDadosXml {
public:
    void ImportaXML(QObject*, const QVariant&) override {}
    // The call is counted before the hook runs, so a move that throws is counted too. What the
    // hook throws goes on to the save, which is how a failing move is simulated.
    void moverXML() override
    {
        ++movimentos;
        if (aoMover)
            aoMover();
    }
    int movimentos = 0;
    // Empty by default, in which case the move succeeds without touching any file.
    std::function<void()> aoMover;
};

// Adds to the common fixture what the second generation needs around the save: a workspace with
// its browse and item queries, a source dialog that records the move, and a log of the callbacks.
// Tests that compare generations switch geracao_ themselves.
class GravacaoSegundaGeracaoDb : public GravacaoImportacaoDb {
protected:
    void SetUp() override
    {
        // The base may skip the test, and a skip inside a called SetUp does not end this one.
        // Without the check the lines below would go on with a fixture that is not ready.
        GravacaoImportacaoDb::SetUp();
        if (IsSkipped())
            return;
        geracao_ = &segundaGeracao();
        area_ = std::make_unique<FakeAreaTrabalhoNota>();
        // The filter parameters are compared with fixed values, so the query returns the invoice
        // just when the save has switched the date filter off and set all six situations to 'S'.
        // If one is forgotten the list is empty, and the tests that read the new key from it fail.
        area_->Q_Nota_Entrada.sql()
            << "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.SITUACAO, C.DEVOLUCAO FROM KAVRO_MAT.NOTA_ENTRADA N"
            << "  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
            << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            << "   AND :ELIMINAR_FILTRO_DATA = 1 AND :ABERTA = 'S' AND :DIVERGENTE = 'S' AND :FECHADA = 'S' AND :ADVERTENCIA = 'S'"
            << "   AND :CANCELADA = 'S' AND :DENEGADA = 'S'";
        area_->Q_Empresa.sql() << "SELECT CODIGO_EMPRESA, CGC CNPJ FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1";
        area_->Q_Empresa.open();
        // Takes the invoice key as a parameter and returns the items in the order of their own
        // keys, which gives the pass over the items a fixed order.
        area_->editor.Q_Item_Entrada.sql() << "SELECT SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, VALOR_UNITARIO FROM KAVRO_MAT.ITEM_ENTRADA"
                                           << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY SEQUENCIAL_ITEM_ENTRADA";
        // The editor's item rules write the posted unit value.
        area_->editor.Q_Item_Entrada.setCachedUpdates(true);
        // The item key is formatted with no exponent and no decimals. By default arg writes a
        // double with six significant digits, so a key such as 1234567 would become 1.23457e+06
        // and no longer match its row.
        area_->editor.Q_Item_Entrada.afterPost = [this](db::Query& q) {
            exec(QStringLiteral("UPDATE KAVRO_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = %1 WHERE SEQUENCIAL_ITEM_ENTRADA = %2")
                     .arg(q.fieldByName(QStringLiteral("VALOR_UNITARIO")).asFloat())
                     .arg(q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).asFloat(), 0, 'f', 0));
        };
        // The workspace keeps a plain pointer to a member of the fixture, so it must not be used
        // once the fixture is gone.
        area_->F_Dados_XML_Novo = &dadosXml_;
    }
    void TearDown() override
    {
        // The workspace goes first because its queries use what the base class tears down. Members
        // are also destroyed in reverse order, so without this reset the workspace would outlive
        // the dialog it points to.
        area_.reset();
        GravacaoImportacaoDb::TearDown();
    }

    // Prepares a save for the generation currently in geracao_ and hooks its end. It does not
    // clear the tables: a test that saves more than once has to do that itself or use
    // preparaNaGeracao.
    MotorImportacaoXml& preparaSegunda(const std::vector<Linha>& rows = {{}}, int categoria = 4)
    {
        MotorImportacaoXml& m = prepara(nfeTeste(), QStringLiteral("NFE"), categoria);
        escreveItens(rows);
        // Both callbacks write to the same list, so a test can check their order as well as their
        // number.
        m.gravacao().aguarde = [this](bool v) { eventos_ << (v ? QStringLiteral("aguarde") : QStringLiteral("pronto")); };
        m.gravacao().fechaFormulario = [this] { eventos_ << QStringLiteral("fechado"); };
        return m;
    }
    // The next run of a table: no invoice left, the generation's engine on new rows.
    MotorImportacaoXml& preparaNaGeracao(const GeracaoImportacao& geracao, const std::vector<Linha>& rows, int categoria = 4)
    {
        // Items are deleted before their invoices. Lookup tables, categories and conversions are
        // left alone, so what a test sets up once stays valid for all of its runs.
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        // Has to come before preparaSegunda, which builds the engine for the generation found
        // here.
        geracao_ = &geracao;
        return preparaSegunda(rows, categoria);
    }
    // "SC" of material 100 holds 25 KG; IPI "50" taxed, ICMS "040" not taxed, PIS/COFINS "50" taxed; the
    // materials add their IPI to the ICMS base.
    void cadastraSituacoes()
    {
        // Meant to be called once per test, before its loop: the rows have fixed keys and
        // preparaNaGeracao does not remove them, so a second call would insert them again.
        exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR, UNIDADE_DEFAULT) VALUES (100, 'SC', 25, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('50', 'Tributada', 1)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA)"
             " VALUES ('040', 'Isenta', 2, 0)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, CODIGO_TIPO_TRIBUTACAO,"
             " TRIBUTADO_ALIQUOTA_ZERO, INCIDE_CUSTO_MEDIO) VALUES ('50', 'Crédito', 1, 0, 0)");
        // Without a filter, so it holds for each material and the cases may use 100 and 101 alike.
        exec("UPDATE KAVRO_MAT.MATERIAL SET DESTACA_IPI_BASE_CALCULO_ICMS = 1");
    }
    // Expects exactly one invoice in the table, since the query names none. The key is a double
    // because the datasets are compared through asFloat.
    double novaChave() { return valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA").toDouble(); }

    std::unique_ptr<FakeAreaTrabalhoNota> area_;
    DadosXmlComMovimento dadosXml_;
    QStringList eventos_;
};

// Follows a successful save to its end: the stored XML, the file's move, the reopened list, the
// editor, the callbacks and the final message.
TEST_P(GravacaoSegundaGeracaoDb, theInvoiceStaysOpenAndTheEditorOpensOnIt)
{
    MotorImportacaoXml& m = preparaSegunda();
    // The file is moved inside the unit, with the XML already stored.
    QString xmlNoMovimento;
    // The column is read at the moment of the move. Finding the text there proves the order: the
    // XML is stored first and the file moved afterwards.
    dadosXml_.aoMover = [&] { xmlNoMovimento = valor("SELECT ARQUIVO_XML FROM KAVRO_MAT.NOTA_ENTRADA").toString(); };
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava().toStdString(), "");
    EXPECT_EQ(dadosXml_.movimentos, 1);
    EXPECT_EQ(xmlNoMovimento, m.xml);
    EXPECT_EQ(cabecalho("SITUACAO").toString(), QStringLiteral("A"));
    EXPECT_EQ(cabecalho("ARQUIVO_XML").toString(), m.xml);
    // Not closed, not confirmed: the browse form reshown (for the average cost, then after the commit)
    // and the editor opened on the new invoice.
    EXPECT_EQ(area_->chamadas, (QStringList{"FormShow", "FormShow", "B_AlteraClick"}));
    // The 0 says that category 4 is not a return, so the editor works with a supplier. The mode is
    // set before the record is opened for change.
    EXPECT_EQ(area_->editor.chamadas.join(QLatin1Char(',')).toStdString(), "HabilitaFornecedorOuCliente(0),AlteraRegistro");
    EXPECT_EQ(area_->editor.devolucao, 0);
    // The editor is handed the key of the new invoice, and the list below has to stand on the same
    // one; otherwise the editor would open another record.
    EXPECT_EQ(area_->editor.SequenceNotaEntradaImportacao, novaChave());
    EXPECT_EQ(area_->editor.solicita_boletim_ocorrencia, 0);
    EXPECT_EQ(area_->Q_Nota_Entrada.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(), novaChave());
    EXPECT_EQ(area_->editor.Q_Item_Entrada.recordCount(), 1);
    // The invoice stays open, so no call goes out to the manifestation service.
    EXPECT_TRUE(manifestacao_.chamadas.isEmpty());
    EXPECT_TRUE(vNotaGeradaImportacaoXML);
    EXPECT_TRUE(m.gravacao().notaGravada);
    // The waiting state begins and ends before the form is closed, each of them once.
    EXPECT_EQ(eventos_, (QStringList{"aguarde", "pronto", "fechado"}));
    ASSERT_EQ(dialogos.shown().size(), 1u);
    EXPECT_EQ(dialogos.shown()[0].text, QStringLiteral("Documento 123 - Dados Importados com sucesso."));
    EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral("Informação"));
}

TEST_P(GravacaoSegundaGeracaoDb, theAverageCostNarrowsTheBrowseFormsCompaniesToTheSessions)
{
    // A second company makes the narrowing visible: with one company, "1" and "1;2" could not be
    // told apart.
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Filial', '44555666000270', 'SP')");
    db().session().company = 1;
    // Two conditions have to hold together. The first case has both and ends with the session's
    // company alone; each of the others lacks one and keeps both companies.
    const struct {
        const char* nome;
        bool areaTrabalho;
        bool custoMedio;
        const char* empresas;
    } casos[] = {
        {"called as the workspace, with the average cost", true, true, "1"},
        {"without the average cost", true, false, "1;2"},
        {"not called as the workspace", false, true, "1;2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        // A run may leave the query narrowed, so it is rebuilt for each case. The new text has no
        // filter, unlike the one from SetUp, which returns company 1 alone.
        area_->Q_Empresa.close();
        area_->Q_Empresa.sql().clear();
        area_->Q_Empresa.sql() << "SELECT CODIGO_EMPRESA, CGC CNPJ FROM KAVRO_FIS.EMPRESA";
        area_->Q_Empresa.open();
        area_->telaChamadaNotaEntrada = c.areaTrabalho;
        MotorImportacaoXml& m = preparaSegunda();
        // Set at this step to override what the items have decided, so that each case runs with
        // the flag it names.
        m.gravacao().observa = [&m, &c](const QString& passo, int) {
            if (passo == QLatin1String("objetosCusto"))
                m.estado.geraCustoMedio = c.custoMedio;
        };
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava().toStdString(), "");
        QStringList empresas;
        db::Query& q = area_->Q_Empresa;
        // Reads the list as the save left it. The query has no order of its own, so the names are
        // sorted before the comparison.
        for (q.first(); !q.eof(); q.next())
            empresas << q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString();
        empresas.sort();
        EXPECT_EQ(empresas.join(QLatin1Char(';')).toStdString(), c.empresas);
        // The list still on the new invoice for the editor.
        EXPECT_EQ(area_->Q_Nota_Entrada.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(), novaChave());
    }
}

// An older layout of the document must end like the current one: an open invoice with its XML, its
// item and the usual message.
TEST_P(GravacaoSegundaGeracaoDb, aProcessedNfe310BecomesAnOpenInvoice)
{
    QString nfe310 = nfeTeste();
    nfe310.replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"3.10\""));
    // A replacement that finds nothing leaves the text as it was, and the test would then run on
    // 4.00 without anyone noticing.
    ASSERT_TRUE(nfe310.contains(QStringLiteral("versao=\"3.10\"")));
    // Goes through the base helper, so the end of the save runs here without the callbacks that
    // preparaSegunda installs.
    MotorImportacaoXml& m = prepara(nfe310);
    escreveItens({{}});
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava().toStdString(), "");
    // One row in one comparison: number 123, still open, products of 1000 and no service value.
    EXPECT_EQ(linhas("SELECT NOTA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_SERVICO FROM KAVRO_MAT.NOTA_ENTRADA"),
              QStringList{QStringLiteral("123|A|1000|0")});
    EXPECT_EQ(cabecalho("ARQUIVO_XML").toString(), m.xml);
    EXPECT_EQ(itensGravados(), 1);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Documento 123 - Dados Importados com sucesso.")});
}

// Two late failures, one in the file's move and one while the average cost passes over the items.
// In both, the XML already written has to disappear with the invoice.
TEST_P(GravacaoSegundaGeracaoDb, aFailureBeforeTheCommitTakesTheStoredXmlWithIt)
{
    // Each failure comes after the XML is stored, and checks that it was.
    QString xmlNaFalha;
    // Reads the column through the open transaction before throwing. After the rollback there
    // would be no row left to prove that the XML had been stored.
    auto falha = [&](const QString& texto) {
        xmlNaFalha = valor("SELECT ARQUIVO_XML FROM KAVRO_MAT.NOTA_ENTRADA").toString();
        throw Error(texto);
    };
    const struct {
        const char* nome;
        std::function<void(MotorImportacaoXml&)> prepara;
        QString mensagem;
    } casos[] = {
        {"the file's move", [&](MotorImportacaoXml&) { dadosXml_.aoMover = [&] { falha(QStringLiteral("pasta de backup sem acesso")); }; },
         QStringLiteral("pasta de backup sem acesso")},
        {"the average cost's item",
         [&](MotorImportacaoXml& m) {
             // The first case left a move that fails. It is removed so that this save gets past
             // the move and reaches the items.
             dadosXml_.aoMover = {};
             // Turning the average cost on is what sends the items through the editor's dataset,
             // where the handler below refuses the post.
             m.gravacao().observa = [&m](const QString& passo, int) {
                 if (passo == QLatin1String("objetosCusto"))
                     m.estado.geraCustoMedio = true;
             };
             area_->editor.Q_Item_Entrada.beforePost = [&](db::Query&) { falha(QStringLiteral("item recusado")); };
         },
         QStringLiteral("item recusado")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The log and the captured text are reset, so that a case cannot pass on what the one
        // before it left.
        eventos_.clear();
        xmlNaFalha.clear();
        MotorImportacaoXml& m = preparaSegunda();
        c.prepara(m);
        ui::ScopedScriptedDialogs dialogos;
        EXPECT_EQ(grava().toStdString(), (QStringLiteral("Importação não realizada!\r\r") + c.mensagem).toStdString());
        // The start of the text is enough to tell the stored XML from an empty column.
        EXPECT_EQ(xmlNaFalha.left(40).toStdString(), m.xml.left(40).toStdString());
        EXPECT_EQ(notas(), 0);
        EXPECT_EQ(itensGravados(), 0);
        // What belongs to the end of a successful save must not have happened: no mark as saved,
        // no editor opened, no callback run and no message shown.
        EXPECT_FALSE(m.gravacao().notaGravada);
        EXPECT_FALSE(area_->chamadas.contains(QStringLiteral("B_AlteraClick")));
        EXPECT_TRUE(eventos_.isEmpty());
        EXPECT_TRUE(dialogos.shown().empty()) << dialogos.texts().join(QLatin1Char('\n')).toStdString();
    }
}

TEST_P(GravacaoSegundaGeracaoDb, theAverageCostPassesEveryItemThroughTheItemEditor)
{
    // The record is shared with the fake item editor, so the test can read and clear the calls
    // while the editor goes on writing to it.
    auto registro = std::make_shared<RegistroChamadas>();
    FakeItem editorItem(registro);
    // A value that none of the rows has, so finding it in the table proves that it came from the
    // editor.
    editorItem.valorUnitario = 42.5;
    // The workspace points to an object of this test, which has to live through both saves.
    area_->editor.itemEditor = &editorItem;
    for (const bool credita : {false, true}) {
        SCOPED_TRACE(credita ? "a credited tax" : "no credited tax");
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        registro->chamadas.clear();
        // Two rows of different materials become two items, which allows "every item" to be told
        // from "the first item".
        MotorImportacaoXml& m = preparaSegunda({{{"ProdutoPara", "100"}}, {{"ProdutoPara", "101"}, {"id_item", 2}}});
        // The save marks the import when it meets a taxed situation; here the mark is set by hand
        // after the items, so that both outcomes run on the same rows.
        m.gravacao().observa = [&m, credita](const QString& passo, int) {
            if (passo == QLatin1String("objetosCusto"))
                m.estado.geraCustoMedio = credita;
        };
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava().toStdString(), "");
        const QStringList valores = linhas("SELECT CODIGO_MATERIAL, VALOR_UNITARIO FROM KAVRO_MAT.ITEM_ENTRADA ORDER BY CODIGO_MATERIAL");
        if (credita) {
            // One call for each of the two items.
            EXPECT_EQ(registro->chamadas.count(QStringLiteral("TF_Nota_Entrada_Detalhe_Item_Novo.Valor_Unitario")), 2) << registro->chamadas.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(editorItem.mainTable, &area_->editor.Q_Item_Entrada);
            EXPECT_EQ(area_->editor.MainTable, &area_->Q_Nota_Entrada);
            // The editor's value reaches the table through the post handler set up by the fixture,
            // which writes it to each item's row.
            EXPECT_EQ(valores, (QStringList{"100|42.5", "101|42.5"}));
        } else {
            EXPECT_TRUE(registro->chamadas.isEmpty()) << registro->chamadas.join(QLatin1Char(',')).toStdString();
            // Without a credited tax the unit value is the one from the import: 1000 of goods
            // divided by a quantity of 10 gives 100.
            EXPECT_EQ(valores, (QStringList{"100|100", "101|100"}));
        }
    }
}

TEST_P(GravacaoSegundaGeracaoDb, theEntityAndTheTitlesSupplierAreRefusedInBoxes)
{
    // A case may change an entity, choose the category and add a title; tipo is the kind of box in
    // which the refusal has to appear.
    struct Caso {
        const char* nome;
        const char* sql;
        int categoria;
        bool titulo;
        ui::MessageKind tipo;
        QString texto;
    };
    // The blank at the end is part of the text, and there is no " - " in front of it as in the
    // refusal of a return. Both are compared exactly.
    const QString inativo = QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    const Caso casos[] = {
        {"a return without client", "", 6, false, ui::MessageKind::Information,
         QStringLiteral(" - Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente.")},
        {"an inactive entity", "UPDATE KAVRO_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 5", 4, false, ui::MessageKind::Error, inativo},
        {"a title of an inactive supplier", "UPDATE KAVRO_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 6", 4, true, ui::MessageKind::Error,
         inativo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Takes back what the case before deactivated, so that each run has one cause. An empty
        // statement leaves all entities active.
        exec("UPDATE KAVRO_VEN.ENTIDADE SET ATIVA = 1");
        if (*c.sql)
            exec(QLatin1String(c.sql));
        // The refused saves write nothing, so the runs follow each other without clearing the
        // tables.
        MotorImportacaoXml& m = preparaSegunda({{{"ProdutoValor", 1000.0}}}, c.categoria);
        db::MemDataset& t = m.tabelas.RxMTitulos;
        t.emptyTable();
        if (c.titulo) {
            t.append();
            // A title of supplier 20, whose entity is 6, while the document's own entity 5 stays
            // active: the check covers the titles' suppliers too.
            t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(20);
            t.fieldByName(QStringLiteral("Valor")).setAsFloat(1000);
            t.fieldByName(QStringLiteral("DataVencimento")).setAsDate(QDate(2024, 4, 10));
            t.post();
        }
        ui::ScopedScriptedDialogs dialogos;
        EXPECT_EQ(grava(), QStringLiteral("Importação não realizada!\r\r") + c.texto);
        // For the title case this also means that no question about a different supplier comes
        // first.
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].kind, c.tipo);
        EXPECT_EQ(dialogos.shown()[0].text, c.texto);
        if (c.tipo == ui::MessageKind::Information) {
            EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral("Informação"));
        }
        EXPECT_EQ(notas(), 0);
    }
}

TEST_P(GravacaoSegundaGeracaoDb, aReturnItemWithoutQuantityStopsOnlyTheSecondGeneration)
{
    // Makes entity 5 a client, so the return passes the check of the entity and the save gets as
    // far as the quantities.
    exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (50, 'Frigorífico Exemplo', '11222333000181', 5)");
    const QString texto = QStringLiteral(" - Atenção! Existem itens sem quantidade informada!\r\nPara gravar o item é necessário que a quantidade "
                                         "esteja preenchida! Por Favor Verifique os itens!");
    // The third generation runs first and saves. The helper then removes its invoice, so the
    // second is stopped by the quantity and not by the key.
    for (const GeracaoImportacao* g : {&terceiraGeracao(), &segundaGeracao()}) {
        const bool segunda = g == &segundaGeracao();
        SCOPED_TRACE(segunda ? "second" : "third");
        // Both quantities are zero, the document's and the converted one, so the save has nothing
        // to fall back on. Category 6 makes it a return.
        preparaNaGeracao(*g, {{{"QuantidadeConvertida", 0}, {"ProdutoQtde", 0}}}, 6);
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        if (segunda) {
            EXPECT_EQ(erro, QStringLiteral("Importação não realizada!\r\r") + texto);
            ASSERT_EQ(dialogos.shown().size(), 1u);
            EXPECT_EQ(dialogos.shown()[0].text, texto);
            EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral("Informação"));
            EXPECT_EQ(notas(), 0);
        } else {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(notas(), 1);
        }
    }
}

TEST_P(GravacaoSegundaGeracaoDb, theUnitConversionKeepsTheUnitAsTheDocumentWroteIt)
{
    // The document writes "sc"; the material already converts "SC".
    exec("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR, UNIDADE_DEFAULT) VALUES (100, 'SC', 25, 0)");
    const struct {
        const GeracaoImportacao* geracao;
        const char* esperado;
    } casos[] = {
        // Upper-cased: the "SC" row takes the new factor.
        {&terceiraGeracao(), "SC|50"},
        // As written: a row of its own, "SC" untouched.
        {&segundaGeracao(), "SC|25;sc|50"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        // Puts the table back to its starting point, since the run before may have set "SC" to 50
        // or added an "sc" row.
        exec("DELETE FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO WHERE CODIGO_MATERIAL = 100 AND UNIDADE = 'sc'");
        exec("UPDATE KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO SET FATOR = 25 WHERE CODIGO_MATERIAL = 100 AND UNIDADE = 'SC'");
        geracao_ = c.geracao;
        // The factor 50 differs from the stored 25, so the result shows which row the save wrote
        // to.
        preparaSegunda({{{"UnidadeMedida", "sc"}, {"FatorConversao", 50}}});
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava().toStdString(), "");
        // Ordering by factor puts the untouched "SC" at 25 before the new "sc" at 50. With a
        // single row there is nothing to order.
        EXPECT_EQ(linhas("SELECT UNIDADE, FATOR FROM KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO"
                         " WHERE CODIGO_MATERIAL = 100 AND UNIDADE IN ('SC', 'sc') ORDER BY FATOR")
                      .join(QLatin1Char(';')).toStdString(),
                  c.esperado);
    }
}

TEST_P(GravacaoSegundaGeracaoDb, theTransportModeTheBoxQuantityAndTheRetainedStAreLeftOut)
{
    // The category is given a transport mode so that there is something to carry over; otherwise
    // an empty column would say nothing about the second generation.
    exec("INSERT INTO KAVRO_MAT.MODALIDADE_TRANSPORTE (ID_MODALIDADE_TRANSPORTE, DESCRICAO) VALUES (3, 'Rodoviário')");
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET ID_MODALIDADE_TRANSPORTE = 3 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    // Four different figures, so that a value written to the wrong column shows up in the
    // comparison.
    const Linha linha{{"QtdeCxPc", 3}, {"BASE_CALCULO_ICMS_ST_RETIDO", 50.0}, {"VALOR_ICMS_ST_RETIDO", 5.0}, {"ALIQUOTA_ICMS_ST_RETIDO", 10.0}};
    const struct {
        const GeracaoImportacao* geracao;
        const char* cabecalho;
        const char* item;
    } casos[] = {
        {&terceiraGeracao(), "3", "3|50|10|5"},
        {&segundaGeracao(), "", "|||"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        preparaNaGeracao(*c.geracao, {linha});
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava().toStdString(), "");
        EXPECT_EQ(linhas("SELECT ID_MODALIDADE_TRANSPORTE FROM KAVRO_MAT.NOTA_ENTRADA").join(QLatin1Char(';')).toStdString(), c.cabecalho);
        // The columns come out as box quantity, base, rate and value, hence 3, 50, 10 and 5. Empty
        // columns give empty text between the bars, so "|||" is one row with four of them.
        EXPECT_EQ(linhas("SELECT QUANTIDADE_CAIXA, BASE_CALCULO_ICMS_ST_RETIDO, ALIQUOTA_ICMS_ST_RETIDO, VALOR_ICMS_ST_RETIDO"
                         " FROM KAVRO_MAT.ITEM_ENTRADA")
                      .join(QLatin1Char(';'))
                      .toStdString(),
                  c.item);
    }
}

TEST_P(GravacaoSegundaGeracaoDb, theUnitIsCheckedAsWrittenAndRefusedInABox)
{
    for (const GeracaoImportacao* g : {&terceiraGeracao(), &segundaGeracao()}) {
        SCOPED_TRACE(g->nomeFormulario().toStdString());
        // The unit is written in lower case. The third generation accepts it; the second looks for
        // it exactly as written and does not find it.
        preparaNaGeracao(*g, {{{"UnidadeMaterial", "kg"}}});
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        if (g == &terceiraGeracao()) {
            EXPECT_EQ(erro.toStdString(), "");
            EXPECT_EQ(notas(), 1);
            continue;
        }
        const QString texto = QStringLiteral(" - Unidade de Medida informada não existe! Por Favor verifique!");
        EXPECT_EQ(erro, QStringLiteral("Importação não realizada!\r\r") + texto);
        ASSERT_EQ(dialogos.shown().size(), 1u);
        EXPECT_EQ(dialogos.shown()[0].text, texto);
        // This refusal carries a caption of its own, unlike the "Informação" of the return and
        // quantity boxes.
        EXPECT_EQ(dialogos.shown()[0].caption, QStringLiteral("Nota Entrada"));
        EXPECT_EQ(notas(), 0);
    }
}

TEST_P(GravacaoSegundaGeracaoDb, theItemColumnsDifferFromTheThirdGeneration)
{
    cadastraSituacoes();
    // The converted quantity of 90 is chosen to disagree with the unit's factor: 4 SC of 25 KG are
    // 100. The stock quantity therefore shows which of the two a generation used. The goods keep
    // their default of 1000, to which an IPI of 50 may or may not be added.
    const Linha linha{{"ProdutoQtde", 4},      {"QuantidadeConvertida", 90}, {"UnidadeMaterial", "SC"}, {"ValorIPI", 50.0},
                      {"AliquotaIPI", 5.0},    {"BaseCalculoIPI", 1000.0},    {"IpiPara", "50"},         {"IcmsPara", "040"},
                      {"CofinsPara", "50"},    {"AliquotaPis", 1.65},         {"AliquotaCofins", 7.6}};
    // The expected strings follow this order, so a column added here needs its figure at the same
    // place in both cases.
    const char* colunas = "VALOR_TOTAL, QUANTIDADE, QUANTIDADE_CONVERSAO, QUANTIDADE_UND, CREDITA_IPI, CREDITA_ICMS, CREDITA_PIS,"
                          " CREDITA_COFINS, DESTACA_IPI_BASE_CALCULO_ICMS, LIBERADO_VALOR_PIS_NFE, LIBERADO_VALOR_COFINS_NFE";
    const struct {
        const GeracaoImportacao* geracao;
        QString esperado;
    } casos[] = {
        // The category's flags (IPI 0, ICMS 1), the stock quantity as converted, the IPI in the total.
        {&terceiraGeracao(), QStringLiteral("1050|90|4|90|0|1|0|0|1|0|0")},
        // The taxation's flags, 4 SC of 25 KG, no IPI in the total, PIS/COFINS released.
        {&segundaGeracao(), QStringLiteral("1000|90|4|100|1|0|1|1|0|1|1")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString());
        preparaNaGeracao(*c.geracao, {linha});
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava().toStdString(), "");
        EXPECT_EQ(linhas(QStringLiteral("SELECT %1 FROM KAVRO_MAT.ITEM_ENTRADA").arg(QLatin1String(colunas))).join(QLatin1Char(';')).toStdString(), c.esperado.toStdString());
    }
    // A category that asks for the stock quantity keeps the converted one.
    exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
    exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
    // Affects the last save alone, as the loop is over. The tables were cleared by hand because
    // preparaSegunda does not do it.
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_QTDE_AUX_MOV_ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    // The loop ended on the second generation, so geracao_ already points to it.
    preparaSegunda({linha});
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava().toStdString(), "");
    // 90 instead of the 100 that the same row gave in the loop.
    EXPECT_EQ(item("QUANTIDADE_UND").toDouble(), 90);
}

// The item's IPI on both generations, with and without automatic taxes: 1.000,00 of goods at an IPI
// of 5 % on a taxed situation, 50,00 by hand. Under automatic taxes the line carries the rule's rate
// and no value of the document, so the item's IPI is the one computed from the rate; without them it
// is the document's own (48,00 here, while the fiscal value is recomputed from the rate). The third
// generation adds the item's IPI to its total, the second never does.
TEST_P(GravacaoSegundaGeracaoDb, theItemsIpiAndTotalByGenerationAndAutomaticTaxes)
{
    // Brings in the taxed situation "50" that the row names, so that the IPI rate has an effect.
    cadastraSituacoes();
    const struct {
        const GeracaoImportacao* geracao;
        bool automatico;
        const char* esperado;   // VALOR_IPI, VALOR_IPI_NFE, VALOR_TOTAL
    } casos[] = {
        {&terceiraGeracao(), true, "50|50|1050"},
        {&segundaGeracao(), true, "50|50|1000"},
        {&terceiraGeracao(), false, "48|50|1048"},
        {&segundaGeracao(), false, "48|50|1000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.geracao->nomeFormulario().toStdString() + (c.automatico ? " automatic" : " typed"));
        // Clears what an earlier save wrote before the next engine is prepared.
        apagaGravacao();
        // The line has no IPI value at first; it is added just for the typed case. Under automatic
        // taxes 5 % of 1000 gives 50, otherwise the 48 of the document stands, and the third
        // generation's total becomes 1050 or 1048.
        Linha linha{{"ProdutoValor", 1000.0}, {"AliquotaIPI", 5.0}, {"IpiPara", "50"}};
        if (!c.automatico)
            linha.insert(QStringLiteral("ValorIPI"), 48.0);
        MotorImportacaoXml& m = preparaNaGeracao(*c.geracao, {linha});
        // Set after the preparation and before the save, which is when it is read.
        m.estado.vImpostoEntradaAutomatico = c.automatico;
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava().toStdString(), "");
        EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR_IPI, VALOR_IPI_NFE, VALOR_TOTAL FROM KAVRO_MAT.ITEM_ENTRADA")).join(QLatin1Char(';')).toStdString(),
                  c.esperado);
    }
}

// Every column the second generation writes with its items, against its goldens: taxed IPI, ICMS not
// taxed and PIS/COFINS credited by the taxation, a stock quantity by the unit's factor; a remittance
// note, box quantity and retained ST left out; a row without quantity and an automatic tax rule.
TEST_P(GravacaoSegundaGeracaoDb, theItemRowsAsWritten)
{
    cadastraSituacoes();
    // The name of a case is also the name of its golden, so renaming one means renaming the other.
    const struct {
        const char* nome;
        std::vector<Linha> linhas;
        bool automatico;
    } casos[] = {
        {"segunda_tributacao",
         {{{"ProdutoQtde", 4}, {"QuantidadeConvertida", 90}, {"UnidadeMaterial", "SC"}, {"ValorIPI", 50.0}, {"AliquotaIPI", 5.0},
           {"BaseCalculoIPI", 1000.0}, {"IpiPara", "50"}, {"IcmsPara", "040"}, {"CofinsPara", "50"}, {"AliquotaPis", 1.65},
           {"AliquotaCofins", 7.6}, {"SequencialNotaSaida", 71}, {"QtdeCxPc", 2}, {"VALOR_ICMS_ST_RETIDO", 3.0}},
          {{"ProdutoPara", "101"}, {"ProdutoValor", 250.0}, {"DescontoItem", 2.5}, {"ValorFrete", 4.0}, {"AliquotaIcms", 12}, {"ValorIcms", 30.0},
           {"id_item", 2}}},
         false},
        {"segunda_automatico",
         {{{"ProdutoValor", 100.0}, {"AliquotaIcms", 12}, {"id_parametro_imp_ent_ICMS", 77}, {"FORMATO_ICMS_ST_RETIDO", 2}}},
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        apagaGravacao();
        MotorImportacaoXml& m = preparaNaGeracao(segundaGeracao(), c.linhas);
        // In the automatic case the row names the tax rule by its id, 77, and the engine has to be
        // in that mode for the rule to count.
        m.estado.vImpostoEntradaAutomatico = c.automatico;
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava().toStdString(), "");
        // Compares the rows now in the table with the golden of that name, so each run has to
        // start from cleared tables.
        EXPECT_TRUE(confereLinhasGravadas(QLatin1String(c.nome)));
    }
}

// Rows of the same material are put together even when another material stands between them, and
// each group becomes one item.
TEST_P(GravacaoSegundaGeracaoDb, oneItemPerAggregatedRow)
{
    // Two rows of material 100 around one of 101.
    preparaSegunda({{{"ProdutoPara", "100"}, {"ProdutoValor", 600.0}},
                    {{"ProdutoPara", "101"}, {"id_item", 2}},
                    {{"ProdutoPara", "100"}, {"ProdutoValor", 400.0}, {"id_item", 3}}});
    ui::ScopedScriptedDialogs dialogos;
    ASSERT_EQ(grava().toStdString(), "");
    // Material 100 gets 600 + 400 = 1000 and a quantity of 10 + 10 = 20; material 101 keeps its
    // own 1000 and 10.
    EXPECT_EQ(linhas("SELECT CODIGO_MATERIAL, VALOR_MERCADORIA, QUANTIDADE FROM KAVRO_MAT.ITEM_ENTRADA ORDER BY CODIGO_MATERIAL"),
              (QStringList{"100|1000|20", "101|1000|10"}));
    // The aggregated rows are still in memory after a successful save, one per material.
    EXPECT_EQ(motor_->tabelas.RxMemoryDataAux.recordCount(), 2);
}

TEST_P(GravacaoSegundaGeracaoDb, theTitlesCollectingCompanyFallsBackToThePayablesParameter)
{
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Filial Cobrança')");
    // The parameter of company 1 names company 3 as the place of collection. The category and the
    // title name none, so the parameter is what the second generation falls back on.
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL_TIT_PAGAR) VALUES (1, 3)");
    for (const GeracaoImportacao* g : {&terceiraGeracao(), &segundaGeracao()}) {
        const bool segunda = g == &segundaGeracao();
        SCOPED_TRACE(segunda ? "second" : "third");
        // The titles are read below without a filter, so one left by the first run could be taken
        // for the new one.
        exec("DELETE FROM KAVRO_FIN.TITULO_PAGAR");
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        geracao_ = g;
        MotorImportacaoXml& m = preparaSegunda();
        db::MemDataset& t = m.tabelas.RxMTitulos;
        t.emptyTable();
        t.append();
        // A title of the document's own supplier for the full 1000, so that neither the supplier
        // nor the total stops the save.
        t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(m.estado.codFornec);
        t.fieldByName(QStringLiteral("Valor")).setAsFloat(1000);
        t.fieldByName(QStringLiteral("DataVencimento")).setAsDate(QDate(2024, 4, 10));
        t.post();
        ui::ScopedScriptedDialogs dialogos;
        ASSERT_EQ(grava().toStdString(), "");
        // The second generation follows the parameter to company 3; the third stays with the
        // invoice's own company, 1.
        EXPECT_EQ(valor("SELECT CODIGO_EMPRESA_LOCAL FROM KAVRO_FIN.TITULO_PAGAR").toInt(), segunda ? 3 : 1);
    }
}

TEST_P(GravacaoSegundaGeracaoDb, aCfopOfTheWrongOperationIsAWarningAndASilentStop)
{
    // By the CFOP table, codes starting with 5 leave within the state and those starting with 2
    // enter from another state. An entry for 5102 therefore has to begin with 1, and 2102 is
    // refused.
    const QString fim = QStringLiteral("O CFOP informado 2102 está inválido para esta operação! Somente é permitido gravar CFOP de Entrada "
                                       "para utilização Dentro do Estado! Por favor, verifique!");
    // Both generations refuse the invoice, so nothing has to be cleared between the runs.
    for (const GeracaoImportacao* g : {&terceiraGeracao(), &segundaGeracao()}) {
        const bool segunda = g == &segundaGeracao();
        SCOPED_TRACE(segunda ? "second" : "third");
        geracao_ = g;
        preparaSegunda({{{"CfopDe", "5102"}, {"CfopPara", "2102"}}});
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        EXPECT_EQ(notas(), 0);
        if (segunda) {
            // The reason is in the warning box, so the error behind the frame carries just the
            // general text of an interrupted operation.
            EXPECT_EQ(erro.toStdString(), "Importação não realizada!\r\rOperação interrompida");
            ASSERT_EQ(dialogos.shown().size(), 1u);
            EXPECT_EQ(dialogos.shown()[0].kind, ui::MessageKind::Warning);
            EXPECT_EQ(dialogos.shown()[0].text.toStdString(), fim.toStdString());
        } else {
            // Here it is the other way round: the reason travels in the error and no box is
            // opened.
            EXPECT_EQ(erro.toStdString(), (QStringLiteral("Erro ao importar nota 123 -  - ") + fim).toStdString());
            EXPECT_TRUE(dialogos.shown().empty());
        }
    }
}

// The derived fixture is a suite of its own, so the registration of GravacaoImportacaoDb does not
// cover it. Without this line its parameterised tests would have no backend to run on.
KAVRO_DB_TEST_SUITE(GravacaoSegundaGeracaoDb);

} // namespace
} // namespace kavro::test
