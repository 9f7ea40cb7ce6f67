// The import save's second half over the database: the payable titles with their cost and approval,
// the referenced documents, the stored XML and the CT-e parameters.
#include "GravacaoImportacaoTeste.h"
#include "core/U_KAVRO_Sessao.h"
#include "dbpackages/PKG_RPL.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/Transaction.h"
#include "support/Fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// One row of the payable-title table, filled by position in the tests: supplier, due date, value,
// approved, advance, key of an existing title. So {10, 20 March, 400, 1, 1, 700} is an approved
// advance pointing at title 700, and {10, 20 March, 500} is a plain new title, not approved.
struct Titulo {
    double fornecedor = 10;
    QDate vencimento;
    double valor = 0;
    int aprovado = 0;
    int adiantamento = 0;
    double sequencialTitulo = 0;
};

// Adds the title rows to the import fixture and reads back what the save made of them. The engine
// does not exist until prepara() has run, so a test calls salvaNfe() or prepara() first, then
// writes titles, then calls grava().
class GravacaoTitulosDb : public GravacaoImportacaoDb {
protected:
    // Replaces whatever titles the engine holds with these rows, in the order given. The order
    // matters to the tests, which hand rows over out of due-date order to see the save sort them.
    void escreveTitulos(const std::vector<Titulo>& titulos)
    {
        db::MemDataset& t = motor_->tabelas.RxMTitulos;
        t.emptyTable();
        for (const Titulo& l : titulos) {
            t.append();
            t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(l.fornecedor);
            t.fieldByName(QStringLiteral("DataVencimento")).setAsDate(l.vencimento);
            t.fieldByName(QStringLiteral("Valor")).setAsFloat(l.valor);
            t.fieldByName(QStringLiteral("Aprovado")).setAsInteger(l.aprovado);
            t.fieldByName(QStringLiteral("Adiantamento")).setAsInteger(l.adiantamento);
            // A key of 0 means a new title: the field is left unset instead of being written as 0,
            // so just the rows that stand for an existing title carry a key.
            if (l.sequencialTitulo != 0)
                t.fieldByName(QStringLiteral("SequencialTitulo")).setAsFloat(l.sequencialTitulo);
            t.post();
        }
    }
    // Finds a title by its number, which for new titles is the invoice number and the position, as
    // in 123-2. An existing advance keeps its own number and has to be read by key instead.
    QVariant titulo(const char* coluna, const QString& numero)
    {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = '%2'").arg(QLatin1String(coluna), numero));
    }
    // The query has no condition, so it relies on the save's invoice being the single row in the
    // table. Tests that save repeatedly delete the earlier invoice first.
    double novaChave() { return valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA").toDouble(); }
    // Adds up the cost rows of origin 'T' that belong to one title. With no rows SUM yields NULL,
    // which becomes 0 here, so a missing cost shows up as a wrong amount. The key is formatted
    // without decimals or exponent to stay a plain integer in the SQL.
    double custoDoTitulo(const QVariant& chave)
    {
        return valor(QStringLiteral("SELECT SUM(VALOR) FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE ORIGEM = 'T' AND SEQUENCIAL_TITULO_PAGAR = %1")
                         .arg(chave.toDouble(), 0, 'f', 0))
            .toDouble();
    }
    // A saved NF-e of the test document with its one item.
    MotorImportacaoXml& salvaNfe(const QString& vNF = QStringLiteral("1000.00"))
    {
        // Prepares the engine on the document and writes the item, but leaves the call to grava()
        // to the test, so that titles or related documents can be added in between. The vNF
        // argument sets the document's total, which the tests match to the sum of their titles.
        PartesNFe p;
        p.vNF = vNF;
        MotorImportacaoXml& m = prepara(nfeTeste(p));
        // One empty row takes every default of escreveItens: material 100, quantity 10, value
        // 1000.
        escreveItens({{}});
        return m;
    }
};

// ---------------------------------------------------------------------------------------------
// Titles

TEST_P(GravacaoTitulosDb, newTitlesAreNumberedInDueDateOrderWithTheirColumnsAndCost)
{
    // Gives the company a default title kind of 3, which the new titles are expected to carry in
    // SEQUENCIAL_ESPECIE_TITULO.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, SEQUENCIAL_ESPECIE_DEFAULT) VALUES (1, 3)");
    // The collection place is looked up by user and company, so the row is written for the
    // session's user. The value 8 differs from company 1, which lets the test tell the collecting
    // company from the invoice's own.
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.PARAMETRO_LOCAL_COBRANCA (USUARIO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL) VALUES ('%1', 1, 8)")
             .arg(core::usuarioAtual().trimmed()));
    // The total is the sum of the three titles below: 1234.56 + 100 + 100 = 1434.56.
    MotorImportacaoXml& m = salvaNfe(QStringLiteral("1434.56"));
    // Written with due dates of 3, 1 and 2 October, so numbering by row order would give 123-1 to
    // the wrong title. Two rows share the value 100 and differ in date and approval, which shows
    // that the approval follows its own row through the sort.
    escreveTitulos({{10, QDate(2024, 10, 3), 1234.56, 0}, {10, QDate(2024, 10, 1), 100, 1}, {10, QDate(2024, 10, 2), 100, 0}});
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR"), 3);
    const struct {
        const char* numero;
        QDate vencimento;
        double valor;
        bool aprovado;
    } esperados[] = {{"123-1", QDate(2024, 10, 1), 100, true}, {"123-2", QDate(2024, 10, 2), 100, false}, {"123-3", QDate(2024, 10, 3), 1234.56, false}};
    // Each title is looked up by its expected number, so a wrong numbering makes the date and
    // value checks fail.
    for (const auto& x : esperados) {
        SCOPED_TRACE(x.numero);
        const QString n = QLatin1String(x.numero);
        EXPECT_EQ(db::convert::toDate(titulo("DATA_VENCIMENTO", n)), x.vencimento);
        EXPECT_EQ(db::convert::toDate(titulo("DATA_VENCIMENTO_ORIGINAL", n)), x.vencimento);
        // The title's issue date is 10 March, the entry date set by prepara(), and not 5 March,
        // the document's own issue date.
        EXPECT_EQ(db::convert::toDate(titulo("DATA_EMISSAO", n)), QDate(2024, 3, 10));
        EXPECT_DOUBLE_EQ(titulo("VALOR", n).toDouble(), x.valor);
        EXPECT_DOUBLE_EQ(titulo("SEQUENCIAL_NOTA_ENTRADA", n).toDouble(), novaChave());
        EXPECT_EQ(titulo("ORIGEM", n).toString(), QStringLiteral("M"));
        EXPECT_EQ(titulo("NUMERO_TITULO_BANCO", n).toString(), QStringLiteral("."));
        EXPECT_EQ(titulo("SEQUENCIAL_ESPECIE_TITULO", n).toInt(), 3);
        // Compared with the saved header instead of a fixed number, since the rule under test is
        // that title and invoice share the same index.
        EXPECT_EQ(titulo("CODIGO_INDICE", n).toInt(), cabecalho("CODIGO_INDICE").toInt());
        EXPECT_EQ(titulo("CODIGO_EMPRESA", n).toInt(), 1);
        EXPECT_EQ(titulo("CODIGO_EMPRESA_LOCAL", n).toInt(), 8);
        EXPECT_EQ(titulo("CODIGO_FORNECEDOR", n).toInt(), 10);
        EXPECT_DOUBLE_EQ(titulo("VALOR_PAGO", n).toDouble(), 0);
        // Compares two booleans, so it fails both when the approved title lacks 'A' and when one
        // of the others has it. What an unapproved title holds instead is left open.
        EXPECT_EQ(titulo("SITUACAO_APROVACAO", n).toString() == QLatin1String("A"), x.aprovado);
        EXPECT_DOUBLE_EQ(custoDoTitulo(titulo("SEQUENCIAL_TITULO_PAGAR", n)), x.valor);
    }
    // The approval runs in replication mode, and a successful save must leave that mode switched
    // off on the connection.
    EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(db::Database::named(QStringLiteral("Data_Base"))));
    Q_UNUSED(m);
}

// An advance is a title that exists before the invoice. The save must link it to the new invoice
// and give it its cost, not insert it again, while it still counts as a position in the numbering.
TEST_P(GravacaoTitulosDb, anAdvanceIsLinkedAndANewTitleTakesThePositionAfterIt)
{
    // Creates title 700 with a value of 400, the one that the second row below refers to by key.
    for (const QString& s : adiantamentoTeste(700, 400, 2024, 1, false))
        exec(s);
    salvaNfe();
    // Without a collection place the company collects.
    escreveTitulos({{10, QDate(2024, 3, 25), 600, 1}, {10, QDate(2024, 3, 20), 400, 1, 1, 700}});
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
    // The link is the invoice's key written into the existing title; its number AD-700 stays as it
    // was.
    EXPECT_DOUBLE_EQ(valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 700").toDouble(), novaChave());
    EXPECT_EQ(valor("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 700").toString(), QStringLiteral("AD-700"));
    EXPECT_DOUBLE_EQ(custoDoTitulo(700), 400);
    EXPECT_EQ(valor("SELECT SITUACAO_APROVACAO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 700").toString(), QStringLiteral("A"));
    // The advance and the one new title. A third row would mean that the advance had been inserted
    // a second time.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR"), 2);
    // By due date the advance of 20 March comes first and uses up position 1, so the title of 25
    // March becomes 123-2 although it was entered first.
    EXPECT_DOUBLE_EQ(titulo("VALOR", QStringLiteral("123-2")).toDouble(), 600);
    EXPECT_EQ(titulo("SITUACAO_APROVACAO", QStringLiteral("123-2")).toString(), QStringLiteral("A"));
    EXPECT_EQ(titulo("CODIGO_EMPRESA_LOCAL", QStringLiteral("123-2")).toInt(), 1);
    EXPECT_DOUBLE_EQ(custoDoTitulo(titulo("SEQUENCIAL_TITULO_PAGAR", QStringLiteral("123-2"))), 600);
}

// Both cases fail after the save has started its work, and each must leave the database as it was
// before: no invoice, no cost, no new title and the advance still unlinked.
TEST_P(GravacaoTitulosDb, aTitleRefusedInsideTheUnitRollsEverythingBack)
{
    const QString inativo = QStringLiteral(" - Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    const QString totalZero = QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
    struct Caso {
        const char* nome;
        QString vNF;
        std::vector<Titulo> titulos;
        QString erro;
    };
    // The first case is refused because an advance is added to an invoice with a total of 0. In
    // the second the first title is acceptable and the second row is refused, so the rollback also
    // has to cover what came before the refusal.
    const std::vector<Caso> casos = {
        {"advance with a total of 0", QStringLiteral("0.00"), {{10, QDate(2024, 3, 20), 0, 0, 1, 700}}, totalZero},
        {"inactive supplier on the second row", QStringLiteral("1000.00"), {{10, QDate(2024, 3, 20), 500}, {20, QDate(2024, 3, 21), 500}}, inativo},
    };
    for (const QString& s : adiantamentoTeste(700, 400, 2024, 1, false))
        exec(s);
    // Entity 6 is the one behind supplier 20, so supplier 10 and the first case are not affected.
    exec("UPDATE KAVRO_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 6");
    // The cases share one database with no cleaning in between; this works because a refused save
    // leaves nothing behind for the next one.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        salvaNfe(c.vNF);
        escreveTitulos(c.titulos);
        ui::ScopedScriptedDialogs dialogos;
        // Accepts the question about a title whose supplier is not the invoice's. It is scripted
        // for both cases, though just the second has such a row.
        dialogos.answer(ui::Button::Yes);   // the other supplier's title
        // The whole text is compared: the prefix with the invoice number that the save puts around
        // an error, followed by the original message unchanged.
        EXPECT_EQ(grava(), QStringLiteral("Erro ao importar nota 123 - ") + c.erro);
        EXPECT_EQ(notas(), 0);
        // The one title left is advance 700, which was there before the save.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR"), 1);
        EXPECT_TRUE(valor("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 700").isNull());
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO"), 0);
        // The rollback concerns the database; the titles entered in memory must survive it.
        EXPECT_EQ(motor_->tabelas.RxMTitulos.recordCount(), int(c.titulos.size()));
    }
}

// Makes the approval fail while replication mode is on. The mode has to be switched off on the
// error path too, or later work on the same connection would still run in it.
TEST_P(GravacaoTitulosDb, theReplicationModeIsOffAfterTheApprovalFails)
{
    salvaNfe();
    escreveTitulos({{10, QDate(2024, 3, 20), 1000, 1}});
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    bool dentro = false;
    // The observer is called at the save's named steps. At the approval it first records whether
    // the mode is on, then arms the statement fault, so the failure falls inside the replication
    // section. It refers to local variables, so the save must run within this test body.
    motor_->gravacao().observa = [&](const QString& passo, int) {
        if (passo == QLatin1String("aprovacao")) {
            dentro = dbpackages::PKG_RPL::emModoReplicacao(d);
            db::StatementFaults::arm(d, 1);
        }
    };
    ui::ScopedScriptedDialogs dialogos;
    const QString erro = grava();
    // Disarmed before the checks below, whose own queries would otherwise be exposed to a fault
    // the save had not used up.
    db::StatementFaults::disarm(d);
    // Shows that the observer was reached and that the mode really was on. Without this, the check
    // that it is off afterwards would also pass if the approval had never run.
    EXPECT_TRUE(dentro);
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Erro ao importar nota 123 - "))) << erro.toStdString();
    EXPECT_FALSE(dbpackages::PKG_RPL::emModoReplicacao(d));
    EXPECT_EQ(notas(), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR"), 0);
}

// ---------------------------------------------------------------------------------------------
// Referenced documents

TEST_P(GravacaoTitulosDb, theReferencedDocumentsAndTheInvoicesKind)
{
    // The three keys stand for an inbound invoice (ke), an outbound one (ks) and one with no row
    // in the invoice table (ki).
    const QString ke = QStringLiteral("35240399888777000166550020000088881000088882");
    const QString ks = QStringLiteral("35240399888777000166550020000099991000099993");
    const QString ki = QStringLiteral("35240399888777000166550020000011111000011110");
    // The document type decides the side: 0 links the key to inbound invoice 900, and 1, in the
    // next row, to outbound invoice 901.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CHAVE_ACESSO, CODIGO_EMPRESA, TIPO_DOCUMENTO, SEQUENCIAL_NOTA) VALUES (77, '" + ke
         + "', 1, 0, 900)");
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CHAVE_ACESSO, CODIGO_EMPRESA, TIPO_DOCUMENTO, SEQUENCIAL_NOTA) VALUES (78, '" + ks
         + "', 1, 1, 901)");
    // Number, series, kind and date agree with what every document row below carries, so the value
    // alone decides whether this producer invoice matches.
    exec("INSERT INTO KAVRO_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, ESPECIE, SERIE, NUMERO_NOTA, DATA_EMISSAO, VALOR_TOTAL)"
         " VALUES (55, 'NFP', '2', 4321, '2024-03-01', 850.00)");
    struct Doc {
        QString chave, mod, valor;
    };
    // One expected row of the related-documents table. A null variant means the column must be
    // NULL, not 0.
    struct Esperado {
        const char* tipo;
        QVariant entrada, saida;
        QString chave, modelo;
        QVariant produtor, numero;
    };
    struct Caso {
        const char* nome;
        QVariant relacionar;
        std::vector<Doc> docs;
        std::vector<Esperado> linhas;
        QString tipoNota;   // empty: as the header insert wrote it
    };
    const QVariant nulo;
    const std::vector<Caso> casos = {
        {"category 0", 0, {{ke, {}, {}}}, {}, {}},
        {"category null", nulo, {{ke, {}, {}}}, {}, {}},
        {"inbound then outbound",
         1,
         {{ke, {}, {}}, {ks, {}, {}}},
         {{"E", 900, nulo, ke, "NFE", nulo, nulo}, {"S", nulo, 901, ks, "NFE", nulo, nulo}},
         QStringLiteral("NS")},
        {"outbound then inbound",
         1,
         {{ks, {}, {}}, {ke, {}, {}}},
         {{"S", nulo, 901, ks, "NFE", nulo, nulo}, {"E", 900, nulo, ke, "NFE", nulo, nulo}},
         QStringLiteral("NE")},
        {"a match, then a key the plant did not issue",
         1,
         {{ks, {}, {}}, {ki, {}, {}}},
         {{"S", nulo, 901, ks, "NFE", nulo, nulo}, {"I", nulo, nulo, {}, {}, nulo, nulo}},
         QStringLiteral("NS")},
        {"a key the plant did not issue alone", 1, {{ki, {}, {}}}, {{"I", nulo, nulo, {}, {}, nulo, nulo}}, {}},
        {"producer invoice, value 0 ignored", 1, {{{}, QStringLiteral("04"), QStringLiteral("0")}}, {{"R", nulo, nulo, {}, "NFP", 55, nulo}}, {}},
        {"producer invoice of another value", 1, {{{}, QStringLiteral("4"), QStringLiteral("850.01")}}, {{"I", nulo, nulo, {}, "NFP", nulo, 4321}}, {}},
        {"producer invoice of its value", 1, {{{}, QStringLiteral("4"), QStringLiteral("850.00")}}, {{"R", nulo, nulo, {}, "NFP", 55, nulo}}, {}},
        {"no key, model 55", 1, {{{}, QStringLiteral("55"), QStringLiteral("0")}}, {{"", nulo, nulo, {}, {}, nulo, nulo}}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Related documents and items go before the invoice they refer to. The invoice itself must
        // go too, as novaChave() and cabecalho() expect a single one.
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS");
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        // NULL needs its own statement: toInt() on a null variant gives 0, which would turn this
        // case into a repeat of the one before. The setting is written before salvaNfe(), because
        // preparing the engine already runs the category's exit.
        if (c.relacionar.isNull())
            exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = NULL WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
        else
            exec(QStringLiteral("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = %1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4")
                     .arg(c.relacionar.toInt()));
        MotorImportacaoXml& m = salvaNfe();
        db::MemDataset& docs = m.tabelas.RxMemoryDocRelacionados;
        docs.emptyTable();
        // Key, model and value vary by case; the remaining fields are fixed to those of the
        // producer invoice, with the date as day/month/year text.
        for (const Doc& d : c.docs) {
            docs.append();
            docs.fieldByName(QStringLiteral("chaveacesso")).setAsString(d.chave);
            docs.fieldByName(QStringLiteral("Mod")).setAsString(d.mod);
            docs.fieldByName(QStringLiteral("Valor")).setAsString(d.valor);
            docs.fieldByName(QStringLiteral("serie")).setAsString(QStringLiteral("2"));
            docs.fieldByName(QStringLiteral("especie")).setAsString(QStringLiteral("NFP"));
            docs.fieldByName(QStringLiteral("DataEmissao")).setAsString(QStringLiteral("01/03/2024"));
            docs.fieldByName(QStringLiteral("Nota")).setAsFloat(4321);
            docs.post();
        }
        ui::ScopedScriptedDialogs dialogos;
        const QString erro = grava();
        ASSERT_TRUE(erro.isEmpty()) << erro.toStdString();
        db::Query q(db::Database::named(QStringLiteral("Data_Base")));
        q.sql() << "SELECT * FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS ORDER BY ID_NOTA_ENTRADA_DOCUMENTOS";
        q.open();
        // Stops the case on a wrong count, since the loop below pairs rows and expectations by
        // position, in the order the rows were written.
        ASSERT_EQ(q.recordCount(), int(c.linhas.size()));
        for (const Esperado& x : c.linhas) {
            EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat(), novaChave());
            EXPECT_EQ(q.fieldByName(QStringLiteral("TIPO")).asString(), QLatin1String(x.tipo));
            // NULL and value are checked separately, because a null expectation converts to 0 and
            // would not differ from a stored 0 in the number check alone.
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOTA_ENTRADA_RELACIONADA")).value().isNull(), x.entrada.isNull());
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOTA_ENTRADA_RELACIONADA")).asFloat(), x.entrada.toDouble());
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).value().isNull(), x.saida.isNull());
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).asFloat(), x.saida.toDouble());
            EXPECT_EQ(q.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString(), x.chave);
            EXPECT_EQ(q.fieldByName(QStringLiteral("MODELO")).asString(), x.modelo);
            EXPECT_EQ(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).asFloat(), x.produtor.toDouble());
            EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asFloat(), x.numero.toDouble());
            // Number, series and date only for a paper document not found.
            EXPECT_EQ(q.fieldByName(QStringLiteral("SERIE")).value().isNull(), x.numero.isNull());
            EXPECT_EQ(q.fieldByName(QStringLiteral("DATA_EMISSAO")).value().isNull(), x.numero.isNull());
            q.next();
        }
        if (c.tipoNota.isEmpty())
            EXPECT_TRUE(cabecalho("TIPO_DOCUMENTOS_RELACIONADOS").isNull());   // as the header's insert left it
        else
            EXPECT_EQ(cabecalho("TIPO_DOCUMENTOS_RELACIONADOS").toString(), c.tipoNota);
    }
}

// ---------------------------------------------------------------------------------------------
// The stored XML and the CT-e parameters

TEST_P(GravacaoTitulosDb, theXmlIsStoredWholeInAUnitOfItsOwn)
{
    // The invoice is inserted directly, so storing the XML is tested apart from the rest of the
    // save.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SITUACAO) VALUES (900, 1, 1, 'A')");
    MotorImportacaoXml& m = prepara();
    const QString arquivoXml = QStringLiteral("SELECT ARQUIVO_XML FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 900");
    // Lengths on both sides of 5000 characters and one far above it. The letter takes two bytes in
    // UTF-8, so 4999 characters are 9998 bytes, and a size counted in bytes or a cut in the middle
    // of a character would show in the comparison.
    for (int tamanho : {4999, 5000, 200000}) {
        SCOPED_TRACE(tamanho);
        m.xml = QString(tamanho, QChar(u'ç'));
        m.gravacao().gravaArquivoXML(900);
        EXPECT_EQ(valor(arquivoXml).toString(), m.xml);
    }
    QFile arquivo(fixturePath(QStringLiteral("sped-da/tests/fixtures/xml/nfe.xml")));
    KAVRO_REQUIRE_FIXTURE(arquivo.open(QIODevice::ReadOnly), "sped-da/tests/fixtures/xml/nfe.xml");
    m.xml = QString::fromUtf8(arquivo.readAll());
    // Makes sure that the fixture is on the long side of the 5000-character boundary as well.
    ASSERT_GE(m.xml.size(), 5000);
    m.gravacao().gravaArquivoXML(900);
    EXPECT_EQ(valor(arquivoXml).toString(), m.xml);

    // Inside a caller's transaction: the caller's work is neither committed nor lost.
    const db::Database d = db::Database::named(QStringLiteral("Data_Base"));
    // The text stored so far, which must come back when the caller rolls back.
    const QString guardado = valor(arquivoXml).toString();
    // The rollback pass has to come first: the committed pass replaces the stored text, and the
    // saved copy would then no longer be the expected value.
    for (const bool confirma : {false, true}) {
        SCOPED_TRACE(confirma);
        m.xml = confirma ? QStringLiteral("<confirmado/>") : QStringLiteral("<desfeito/>");
        {
            // Leaving the block without commit() rolls the transaction back, which is how the
            // first pass undoes its work.
            db::Transaction chamador(d);
            exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'X' WHERE SEQUENCIAL_NOTA_ENTRADA = 900");
            m.gravacao().gravaArquivoXML(900);
            // The caller's transaction must still be open after the call, with its uncommitted
            // change visible. A commit or rollback inside gravaArquivoXML would break one of these
            // two checks.
            EXPECT_TRUE(d.inTransaction());
            EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 900").toString(), QStringLiteral("X"));
            if (confirma)
                chamador.commit();
        }
        EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 900").toString(),
                  confirma ? QStringLiteral("X") : QStringLiteral("A"));
        // Rolled back with the caller, or durable with it.
        EXPECT_EQ(valor(arquivoXml).toString(), confirma ? m.xml : guardado);
        // Puts the status back to 'A', which matters after the committed pass; after the rollback
        // it already is.
        exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 900");
    }
}

// The save remembers a CT-e item's material and tax settings under the category and the
// upper-cased description. The steps build on each other: the parameter rows pile up from save to
// save, and the counts follow that order.
TEST_P(GravacaoTitulosDb, aCteRemembersItsItemOncePerCategoryAndDescription)
{
    // Saves one CT-e on a fresh engine and returns the error text. Earlier items and invoices are
    // deleted so that item() reads the latest save, while the parameter table is left alone
    // because its growth is what the test measures.
    auto salvaCte = [&](int categoria, const QString& descricao) {
        exec("DELETE FROM KAVRO_MAT.ITEM_ENTRADA");
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        prepara(cteTeste(), QStringLiteral("CTE"), categoria);
        escreveItens({{{"ProdutoDescricao", descricao}, {"ProdutoPara", "101"}, {"UnidadeMaterial", "UN"}, {"CfopDe", "5353"},
                       {"CfopPara", "2353"}, {"IcmsPara", "090"}, {"IpiPara", "03"}, {"CofinsPara", "70"}, {"AliquotaIcms", 12.0}}});
        ui::ScopedScriptedDialogs dialogos;
        return grava();
    };
    auto linhas = [&] { return contagem("SELECT COUNT(*) FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE"); };
    // An empty text means that the save went through.
    ASSERT_EQ(salvaCte(7, QStringLiteral("Frete peso")), QString());
    ASSERT_EQ(linhas(), 1);
    EXPECT_EQ(valor("SELECT MATERIAL_DESCRICAO_DE FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toString(), QStringLiteral("FRETE PESO"));
    EXPECT_EQ(valor("SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toInt(), 7);
    EXPECT_EQ(valor("SELECT CODIGO_MATERIAL FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toInt(), 101);
    // From here the remembered values are compared with the saved item, not with literals, so they
    // must be what the item really received. This has to happen before the next save deletes that
    // item.
    EXPECT_EQ(valor("SELECT UNIDADE_MEDIDA FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toString(), item("CODIGO_UNIDADE_MEDIDA").toString());
    EXPECT_EQ(valor("SELECT CST_ICMS FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toString(), item("CODIGO_SITUACAO_TRIBUTARIA").toString());
    EXPECT_DOUBLE_EQ(valor("SELECT ALIQUOTA_ICMS FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toDouble(), item("ALIQUOTA_ICMS_NFE").toDouble());
    EXPECT_EQ(valor("SELECT CST_IPI FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toString(), item("SITUACAO_TRIBUTARIA_IPI").toString());
    EXPECT_EQ(valor("SELECT CST_PIS_COFINS FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toString(), item("SITUACAO_TRIBUTARIA_PIS").toString());
    EXPECT_DOUBLE_EQ(valor("SELECT ALIQUOTA_PIS FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toDouble(), item("ALIQUOTA_PIS").toDouble());
    EXPECT_DOUBLE_EQ(valor("SELECT ALIQUOTA_COFINS FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE").toDouble(), item("ALIQUOTA_COFINS").toDouble());
    // The same description in another case: found, nothing written.
    ASSERT_EQ(salvaCte(7, QStringLiteral("FRETE Peso")), QString());
    EXPECT_EQ(linhas(), 1);
    // Another category: a second row.
    ASSERT_EQ(salvaCte(4, QStringLiteral("frete peso")), QString());
    EXPECT_EQ(linhas(), 2);
    // Another description right after: its own row (no marker stops it).
    ASSERT_EQ(salvaCte(7, QStringLiteral("Frete valor")), QString());
    EXPECT_EQ(linhas(), 3);
    // A row whose material is gone is not found: the pair is written again.
    exec("DELETE FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE WHERE MATERIAL_DESCRICAO_DE = 'FRETE VALOR'");
    // Material 999 is not among 100 to 102, the ones the fixture creates, so this row has the
    // right category and description but no material behind it.
    exec("INSERT INTO KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE (ID_PARAMETRO_IMPORT_XML_CTE, SEQUENCIAL_CATEGORIA_ENTRADA, MATERIAL_DESCRICAO_DE,"
         " CODIGO_MATERIAL) VALUES (1, 7, 'FRETE VALOR', 999)");
    ASSERT_EQ(salvaCte(7, QStringLiteral("Frete valor")), QString());
    // The planted row and the newly written one: the old row is neither reused nor replaced.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE WHERE MATERIAL_DESCRICAO_DE = 'FRETE VALOR'"), 2);
}

// The TEST_P bodies above do not run without an instantiation, which this line supplies for the
// suite.
KAVRO_DB_TEST_SUITE(GravacaoTitulosDb);

} // namespace
} // namespace kavro::test
