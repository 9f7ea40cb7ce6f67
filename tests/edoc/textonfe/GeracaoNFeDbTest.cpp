// The NF-e text generation of inbound invoices on both backends, headless through the scripted
// dialogs and the recording desktop: the file and its stored copy, the not-generated dialog, the
// conference print and the transmission question, the failures with their texts, and the hand-off
// of the print route.
#include "NFeTextoTestSupport.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/RegistrosNFeTexto.h"
#include "edoc/papeis/RelatorioConferenciaNFe.h"
#include "edoc/textonfe/GeracaoNFeEntrada.h"
#include "edoc/textonfe/GeracaoNFeNotaEntrada.h"
#include "edoc/textonfe/TextoNFeEntrada.h"
#include "edoc/textonfe/U_NFe.h"
#include "edoc/textonfe/U_NFe_Msg.h"
#include "framework/report/U_Preview.h"
#include "platform/report/Renderer.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

namespace kavro::test {
namespace {

using edoc::TF_NFe;
using edoc::TF_NFe_Msg;

// Runs the generator over the invoices of criaNotasNFe and compares what it leaves behind: files
// in a temporary folder, database rows, dialog texts, opened URLs and the number of previews.
// SetUp inserts the data, sets emitter type 2 without the conference print and installs the
// preview handler. A test then changes rows or calls parametros again before it calls gera, and
// scripted answers have to be set before the run that asks for them. Some tests go round the form
// and call the conference report, its calculated columns or the hand-off directly.
class GeracaoNFeDb : public NFeTextoDbTest {
protected:
    void SetUp() override
    {
        NFeTextoDbTest::SetUp();
        // A skip raised in the base set-up only leaves that function, so the flag has to be asked
        // here before the database is touched.
        if (IsSkipped())
            return;
        // The rows come first because parametros is an UPDATE: without the PARAMETROS row inserted
        // here it would change nothing and the emitter type would stay unset.
        criaNotasNFe();
        ASSERT_TRUE(pasta.isValid());
        parametros(2, pasta.path(), 0);
        // The preview is counted and closed at once as rejected, so a run with the conference
        // print does not wait for a user.
        dialogos.onDialog(QStringLiteral("TF_Preview"), [this](QDialog&) {
            ++previews;
            return int(QDialog::Rejected);
        });
    }
    // Changes the parameters of company 1 and may be called again within a test, before the run
    // that should see the new values. IP_NFE is stored with blanks at both ends, and the
    // transmission test expects them gone from the opened URL.
    void parametros(int tipo, const QString& destino, int conferencia) const
    {
        db::Query q(db());
        q.sql() << "UPDATE KAVRO_VEN.PARAMETROS SET TIPO_EMISSOR = :T, PASTA_DESTINO_NFE = :P, IMPRIME_DANFE_CONFERENCIA = :C,"
                   " IP_NFE = ' 10.0.0.5 ', PORTA_NFE = 8080 WHERE CODIGO_EMPRESA = 1";
        q.paramByName("T").setAsInteger(tipo);
        q.paramByName("P").setAsString(destino);
        q.paramByName("C").setAsInteger(conferencia);
        q.execSql();
    }
    // One run of the generator over one invoice, as the hand-off makes it.
    TF_NFe::Resultado gera(double nota)
    {
        TF_NFe form;
        form.show();
        // The braces clear the whole list, so the places after the first hold no leftover that
        // could pass for an invoice number.
        edoc::TNronf notas{};
        notas[0] = qint64(nota);
        form.gerarNFe(notas, 1, QStringLiteral("ES"), -1, 1);
        EXPECT_FALSE(form.isVisible()) << "the generator closes its form";
        // The result goes out by value because the form is destroyed when this function ends.
        return form.resultado();
    }
    QStringList arquivos() const { return QDir(pasta.path()).entryList(QDir::Files, QDir::Name); }
    // Reads one column of the stored copy. The column name is spliced into the SQL, and the key is
    // formatted as a double with six significant digits, so 5001 arrives exactly but an id of
    // seven digits would be rounded.
    QString copia(double nota, const char* coluna) const
    {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.ARQUIVO_TEXTO_NFE_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %2")
                         .arg(QLatin1String(coluna))
                         .arg(nota))
            .toString();
    }
    // The NF-e row of invoice 5001 (7001) with two items, and a second NF-e (7002) without items.
    void insereNFe() const
    {
        // Invoice 5001 already carries ID_NOTA_FISCAL 7001 from criaNotasNFe, so this row is what
        // its conference print finds.
        exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO,"
             " DATA_EMISSAO, VALOR_TOTAL, ID_ENTIDADE_DEST) VALUES (7001, 1, 0, '1', 123, '2026-12-01', 1505.5, 10)");
        // The recipient is entity 11, a natural person, so that the print has a CPF to format
        // beside the CNPJ of entity 10.
        exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO,"
             " DATA_EMISSAO, VALOR_TOTAL, ID_ENTIDADE_DEST) VALUES (7002, 1, 1, '1', 124, '2026-12-03', 800, 11)");
        // The unit value is given as text with a decimal point; the print test expects it back as
        // 1.234,5678.
        exec("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, NCM, CST_ICMS,"
             " CFOP, UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, TOTAL_ITEM) VALUES (1, 7001, 1, '100', 'Boi gordo', '01022990',"
             " '000', '1101', 'CB', 2, '1234.5678', 2469.14)");
        // NCM, tax code, unit and values stay NULL, so the print also has to cope with an item
        // that has little more than a description.
        exec("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO, DESCRICAO, QUANTIDADE)"
             " VALUES (2, 7001, 2, '101', 'Sal mineral', 1)");
    }

    ui::ScopedScriptedDialogs dialogos;
    ui::ScopedRecordingDesktop desktop;
    // The folder is removed with its contents when the fixture goes, and every test gets a new
    // fixture, so the file counts start from zero.
    QTemporaryDir pasta;
    int previews = 0;
};

// A full run for type 2, then a second run over the same invoice. The expected text comes from
// textoArquivo, the same builder the file is compared with, so this test checks name, encoding,
// storage and messages rather than the records themselves.
TEST_P(GeracaoNFeDb, EmitterTypeTwoWritesTheFileAndKeepsTheCopy)
{
    const auto primeiro = gera(5001);
    const QStringList nomes = arquivos();
    ASSERT_EQ(nomes.size(), 1);
    // Invoice number 123 appears twice, followed by the session user and a stamp of 14 digits,
    // which is why the name can only be matched by a pattern.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^NFe_123-123_JOAO_\\d{14}\\.txt$")).match(nomes.first()).hasMatch()) << nomes.first().toStdString();
    EXPECT_EQ(primeiro.arquivo, QDir(pasta.path()).filePath(nomes.first()));
    QFile arquivo(primeiro.arquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    EXPECT_TRUE(bytes.startsWith("NOTA FISCAL|1|\r"));
    // The builder is run again over key 1 and its text encoded as Windows-1252; the stored copy
    // below is compared with the same text before encoding.
    EXPECT_EQ(bytes, edoc::textoWindows1252(textoArquivo({5001})));
    EXPECT_EQ(copia(5001, "NFE"), textoArquivo({5001}));
    EXPECT_EQ(copia(5001, "USUARIO_CRIACAO"), QStringLiteral("JOAO"));
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Arquivo ") + nomes.first() + QStringLiteral(" gerado com sucesso!\rSalvo em: ")
                                            + pasta.path()});
    // A successful run clears its rows under key 2; the test with the unwritable folder shows that
    // a failed one leaves them.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 2"), 0);
    EXPECT_EQ(previews, 0);

    // Again, a second later, by another user with a changed invoice: the copy is updated, a second file written.
    const QString criacao = copia(5001, "DATA_CRIACAO");
    // The wait is longer than a second so that DATA_CRIACAO differs between the runs even where it
    // is kept in whole seconds.
    QThread::msleep(1100);
    db().session().userName = QStringLiteral("MARIA");
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = 'Segunda via' WHERE SEQUENCIAL_NOTA_ENTRADA = 5001");
    gera(5001);
    EXPECT_EQ(arquivos().size(), 2);
    EXPECT_TRUE(arquivos().contains(nomes.first()));
    // There is one row per invoice: the second run overwrites the copy, while the first file stays
    // in the folder beside the new one.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 1);
    EXPECT_TRUE(copia(5001, "NFE").contains(QStringLiteral("Segunda via")));
    EXPECT_EQ(copia(5001, "USUARIO_CRIACAO"), QStringLiteral("MARIA"));
    EXPECT_NE(copia(5001, "DATA_CRIACAO"), criacao);
}

// The new CEP has no row in KAVRO_FIN.CEP, which is enough for the note query to drop invoice
// 5001. The run then gives no file and no message box, only the dialog that lists the invoice.
TEST_P(GeracaoNFeDb, AnInvoiceTheNoteQueryLeavesOutIsListed)
{
    exec("UPDATE KAVRO_VEN.ENTIDADE SET CEP = '88888888' WHERE ID_ENTIDADE = 10");
    QStringList linha;
    QList<int> alturas;
    QStringList legendas;
    // The handler stores what it sees in the variables above, and they are compared after the run.
    // If the dialog never came up, the empty lists would fail those comparisons.
    dialogos.answerDialog<TF_NFe_Msg>([&](TF_NFe_Msg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Atenção"));
        EXPECT_EQ(d.Grid->rowCount(), 1);
        for (int c = 0; c < 3; ++c)
            linha << d.Grid->item(0, c)->text();
        alturas << d.height();
        legendas << d.B_Dica->text();
        // The hint button is a toggle: the first click opens the hint and raises the height from
        // 233 to 370, the second takes it back to 233. The caption changes with it.
        d.B_Dica->click();
        alturas << d.height();
        legendas << d.B_Dica->text();
        // isVisibleTo asks whether the group would show if its dialog did, so the check also holds
        // when the dialog itself is not on screen.
        EXPECT_TRUE(d.GroupDica->isVisibleTo(&d));
        d.B_Dica->click();
        alturas << d.height();
        legendas << d.B_Dica->text();
        d.B_OK->click();
        return d.result();
    });
    const auto r = gera(5001);
    EXPECT_TRUE(r.arquivo.isEmpty());
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_TRUE(dialogos.texts().isEmpty()) << dialogos.texts().join(" | ").toStdString();
    // The number is padded to nine digits and the series to three, so 123 and '1' become 000000123
    // and 001.
    EXPECT_EQ(linha, (QStringList{QStringLiteral("Nota: 000000123"), QStringLiteral("Série: 001"),
                                  QStringLiteral("Destinatário: 10 - Agropecuária São José Ltda")}));
    EXPECT_EQ(alturas, (QList<int>{233, 370, 233}));
    EXPECT_EQ(legendas, (QStringList{QStringLiteral("Dica >>"), QStringLiteral("Dica <<"), QStringLiteral("Dica >>")}));
}

// Without a PARAMETROS row the run ends quietly: no file, no copy, no message and no preview.
TEST_P(GeracaoNFeDb, ACompanyWithoutParametersWritesNothing)
{
    exec("DELETE FROM KAVRO_VEN.PARAMETROS");
    gera(5001);
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_TRUE(dialogos.shown().empty());
    EXPECT_TRUE(dialogos.dialogsRun().empty());
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 0);
}

// Three runs on one fixture, so the counters add up: previews go 1, 2, 3, while the texts stop at
// 2 because the last run asks nothing.
TEST_P(GeracaoNFeDb, EmitterTypeOneShowsTheConferencePrintAndOffersTheTransmission)
{
    insereNFe();
    parametros(1, pasta.path(), 1);
    dialogos.answer(ui::Button::Yes);
    gera(5001);
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 0);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("NF-e(s) gerada(s) com sucesso!\rDeseja transmití-la(s)?")});
    ASSERT_EQ(desktop.opened.size(), 1u);
    // The URL is built from IP_NFE without its blanks and from PORTA_NFE, both set in parametros.
    EXPECT_EQ(desktop.opened.front().toString(), QStringLiteral("http://10.0.0.5:8080/kavro-nfe/"));

    // No: nothing opened.
    dialogos.answer(ui::Button::No);
    gera(5001);
    EXPECT_EQ(dialogos.texts().size(), 2);
    EXPECT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(previews, 2);

    // An invoice without an NF-e row: the print finds nothing and no question comes.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_NOTA_FISCAL = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 5001");
    // The preview is still shown for an empty print, so its counter rises to 3; the question
    // depends on conferenciaEncontrou, which is false here.
    const auto r = gera(5001);
    EXPECT_FALSE(r.conferenciaEncontrou);
    EXPECT_EQ(previews, 3);
    EXPECT_EQ(dialogos.texts().size(), 2);
}

// The report takes its NF-e ids from key 2 of CLAUSULA_IN, so the test fills that key itself and
// needs no run of the generator.
TEST_P(GeracaoNFeDb, TheConferencePrintLaysOutEachNoteOnItsOwnPages)
{
    insereNFe();
    core::limpaClausulaIn(2);
    core::insereClausulaIn(2, 7001.0);
    core::insereClausulaIn(2, 7002.0);
    // The time is passed in instead of read from the clock, which lets the test look for 14:35 in
    // the printed text.
    const auto c = edoc::documentoConferenciaNFe(db(), std::nullopt, QTime(14, 35));
    EXPECT_EQ(c.notas, 2);
    ASSERT_GE(c.documento.pageCount(), 2);
    QTemporaryDir saida;
    const QString pdf = saida.filePath(QStringLiteral("conferencia.pdf"));
    ASSERT_TRUE(report::writePdf(c.documento, pdf));
    // Reading the PDF back needs pdftotext. The checks that work without it, the page count and
    // the writing of the PDF, therefore stand before the skip.
    const QString texto = framework::test::textoPdf(pdf);
    if (texto.isEmpty())
        GTEST_SKIP() << "pdftotext missing";
    for (const char* rotulo : {"NOME/RAZÂO SOCIAL", "MINICIPIO", "Cálculo do Imposto", "Fatura", "Data Vencimento",
                               "Dados do Produto/Serviço", "Dados Adicionais", "FRETE POR CONTA", "1-Emitente"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(rotulo))) << rotulo;
    EXPECT_TRUE(texto.contains(QStringLiteral("22.333.444/0001-81")));   // the recipient's CNPJ formatted
    EXPECT_TRUE(texto.contains(QStringLiteral("123.456.789-09")));       // the second recipient's CPF
    EXPECT_TRUE(texto.contains(QStringLiteral("1.234,5678")));           // the unit value read with its point
    EXPECT_TRUE(texto.contains(QStringLiteral("14:35")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Agropecuária São José Ltda")));
    // Each note begins a page: the second recipient is not on the first page.
    const QStringList paginas = texto.split(u'\f');
    // pdftotext ends a page with a form feed, so the first part of the split is the first page.
    ASSERT_GE(paginas.size(), 2);
    EXPECT_FALSE(paginas.first().contains(QStringLiteral("D'Ávila")));
    EXPECT_TRUE(texto.contains(QStringLiteral("D'Ávila")));

    // Nothing under key 2: an empty report and no row.
    core::limpaClausulaIn(2);
    EXPECT_EQ(edoc::documentoConferenciaNFe(db(), std::nullopt, QTime(14, 35)).notas, 0);
}

TEST_P(GeracaoNFeDb, TheInstalmentsAreNumberedInTheirOrderAndTheConferencePrintShowsTheNumbers)
{
    // NF-e 7001: four instalments typed out of order, one of zero; NF-e 7002 numbers its own from 001
    insereNFe();
    // By due date and then id, 12 and 15 share 2027-01-16 and become 001 and 002, 11 follows as
    // 003, and 14 without a date closes as 004. Instalment 13 is worth zero and gets no number. 16
    // belongs to the other NF-e and starts at 001.
    const char* faturas[] = {
        "(11, 7001, '2027-03-15', '300.00')", "(12, 7001, '2027-01-16', '200.00')", "(13, 7001, '2027-02-15', '0.00')",
        "(14, 7001, NULL, '100.00')",         "(15, 7001, '2027-01-16', '250.00')", "(16, 7002, '2027-05-10', '800.00')",
    };
    for (const char* f : faturas)
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.FATURA_NOTA (ID_FATURA_NOTA, ID_NOTA_FISCAL, DATA_VENCIMENTO, VALOR_DUPLICATA) VALUES %1")
                 .arg(QLatin1String(f))
                 .toUtf8()
                 .constData());
    // COALESCE turns a missing number into a dash, so that instalment 13 is visible in the
    // comparison.
    EXPECT_EQ(linhas("SELECT ID_FATURA_NOTA, COALESCE(NDUP, '-') FROM KAVRO_NFE.VW_FATURA2 ORDER BY ID_FATURA_NOTA"),
              QStringList({"11|003", "12|001", "13|-", "14|004", "15|002", "16|001"}))
        << "by due date, then id, one without a date last; an instalment of zero has no number";

    core::limpaClausulaIn(2);
    core::insereClausulaIn(2, 7001.0);
    const auto c = edoc::documentoConferenciaNFe(db(), std::nullopt, QTime(14, 35));
    ASSERT_EQ(c.notas, 1);
    // the "Fatura" column in the order of the numbers, the instalment of zero last and unnumbered
    const QStringList textos = c.documento.pages.front().texts();
    // Both columns hold five lines. The number column ends in a line break because its fifth line,
    // next to the value 0,00, is empty.
    EXPECT_TRUE(textos.contains(QStringLiteral("001\n002\n003\n004\n"))) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("200,00\n250,00\n300,00\n100,00\n0,00")));
}

// Feeds the calculated columns from a SELECT of constants, so the rules are tested one by one
// without any NF-e rows.
TEST_P(GeracaoNFeDb, TheConferenceColumnsAreComputedAfterTheRowsAreRead)
{
    // The first three fields are pieces of SQL put in without quotes, so "NULL" becomes a real
    // NULL. The other three are the expected results; an empty QVariant stands for a column that
    // must be null.
    struct Caso {
        const char* tipo;
        const char* modalidade;
        const char* forma;
        int tipoNota;
        QVariant modalidadeFretes;
        const char* faturamento;
    };
    const Caso casos[] = {
        {"0", "0", "0", 2, 1, "PAGAMENTO A VISTA"},
        {"1", "1", "1", 1, 2, "PAGAMENTO A PRAZO"},
        {"1", "5", "2", 1, QVariant(), "OUTROS"},
        {"NULL", "NULL", "NULL", 1, QVariant(), ""},
    };
    for (const Caso& c : casos) {
        db::Query q(db());
        // The calculated columns are set up before the query is opened; the SQL text is then
        // replaced by the constants below.
        edoc::preparaRelatorioConferenciaNFe(q, QTime(9, 5));
        // The markers are filled by number and not by position: forma goes to %3, although it
        // stands before %2 in the text.
        q.sql() = QStringList{QStringLiteral(
            "SELECT %1 AS TIPO_DOCUMENTO, 42 AS ID_NOTA_FISCAL, '1133334444' AS FONE_EMIT, '11222333000181' AS CNPJ_EMIT,"
            " '12345678909' AS CPF_CNPJ_TRANS, '123' AS CNPJ_CPF_DEST, '01001000' AS CEP_EMIT, 'SÃO PAULO' AS MUNICIPIO_EMIT,"
            " 'SP' AS UF_EMIT, 'Rua A' AS LOGRADOURO_EMIT, '10' AS NUMERO_EMIT, 'Centro' AS BAIRRO_EMIT, 'Rua B' AS LOGRADOURO_DEST,"
            " '20' AS NUMERO_DEST, %3 AS FORMA_PAGAMENTO, '2026-12-01' AS DATA_EMISSAO, '2026-12-02' AS DATA_SAIDA_ENTRADA,"
            " %2 AS MODALIDADE_FRETE FROM DUAL").arg(QLatin1String(c.tipo), QLatin1String(c.modalidade), QLatin1String(c.forma))};
        q.open();
        EXPECT_EQ(q.fieldByName("TIPO_NOTA").asInteger(), c.tipoNota) << c.tipo;
        // Null is compared first and the number only read when one is expected: modalities 0 and 1
        // give 1 and 2, while 5 and NULL give null.
        EXPECT_EQ(q.fieldByName("MODALIDADE_FRETES").value().isNull(), c.modalidadeFretes.isNull()) << c.modalidade;
        if (!c.modalidadeFretes.isNull()) {
            EXPECT_EQ(q.fieldByName("MODALIDADE_FRETES").asInteger(), c.modalidadeFretes.toInt());
        }
        EXPECT_EQ(q.fieldByName("DESCRICAO_FATURAMENTO").asString(), QString::fromUtf8(c.faturamento));
        // The id is padded with zeros to eight digits, so 42 becomes 00000042.
        EXPECT_EQ(q.fieldByName("NOTA_SAIDA").asString(), QStringLiteral("00000042"));
        EXPECT_EQ(q.fieldByName("FONE_EMITENTE").asString(), QStringLiteral("FONE: 1133334444"));
        EXPECT_EQ(q.fieldByName("CNPJ_EMITENTE").asString(), QStringLiteral("11.222.333/0001-81"));
        EXPECT_EQ(q.fieldByName("CPF_CNPJ_TRANSPORTADORA").asString(), QStringLiteral("123.456.789-09"));
        // Fourteen digits get the CNPJ mask and eleven the CPF mask; 123 has neither length and
        // comes back as it was.
        EXPECT_EQ(q.fieldByName("CNPJ_CPF_DESTINATARIO").asString(), QStringLiteral("123"));
        EXPECT_EQ(q.fieldByName("ENDERECO_MUNICIPIO").asString(), QStringLiteral("01001000 SÃO PAULO SP"));
        EXPECT_EQ(q.fieldByName("ENDERECO_REMETENTE").asString(), QStringLiteral("Rua A 10  Centro"));
        EXPECT_EQ(q.fieldByName("ENDERECO_DESTINATARIO").asString(), QStringLiteral("Rua B,20"));
        EXPECT_EQ(q.fieldByName("HORA_SAIDA").asString(), QStringLiteral("09:05"));
        EXPECT_EQ(q.fieldByName("DATA_EMISSAO_NOTA").asDate(), QDate(2026, 12, 1));
        EXPECT_EQ(q.fieldByName("DATA_SAIDA_ENTRADA_NOTA").asDate(), QDate(2026, 12, 2));
    }
}

// The form is driven directly instead of through gera, because gera expects it to be closed and
// here the error must leave it open.
TEST_P(GeracaoNFeDb, AFolderThatCannotBeWrittenNamesTheFileAndTheFolder)
{
    insereNFe();
    // This subfolder is never created, so opening the file in it fails on any platform and under
    // any user.
    const QString ausente = pasta.filePath(QStringLiteral("nao/existe"));
    parametros(2, ausente, 1);
    TF_NFe form;
    form.show();
    edoc::TNronf notas{};
    notas[0] = 5001;
    try {
        form.gerarNFe(notas, 1, QStringLiteral("ES"), -1, 1);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(" - Erro ao salvar o arquivo: NFe_123-123_JOAO_"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("\rVerifique se o caminho ") + ausente + QStringLiteral(" está acessível.\r")));
    }
    EXPECT_TRUE(form.isVisible()) << "the form stays open until the caller releases it";
    // The copy is stored and key 2 still filled when the error arrives: both steps come before the
    // file is written, and the clearing of the key after it is not reached.
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ARQUIVO_TEXTO_NFE_ENTRADA"), 1);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 2"), 1);
    EXPECT_EQ(previews, 0);
}

TEST_P(GeracaoNFeDb, FailingQueriesGiveTheirWrappedTexts)
{
    // Returns the text of the error, or an empty string when none was raised, which then fails the
    // startsWith checks.
    auto mensagem = [this] {
        TF_NFe form;
        edoc::TNronf notas{};
        notas[0] = 5001;
        try {
            form.gerarNFe(notas, 1, QStringLiteral("ES"), -1, 1);
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    // A table dropped under the query (DDL goes to the connection as it stands).
    auto remove = [this](const char* esquema, const char* tabela) {
        QSqlQuery q(db().qt());
        // PostgreSQL has real schemas; the other backend keeps the schema as a prefix of the table
        // name, joined by two underscores.
        const QString nome = isPostgres() ? QStringLiteral("%1.%2").arg(QLatin1String(esquema), QLatin1String(tabela))
                                          : QStringLiteral("%1__%2").arg(QLatin1String(esquema), QLatin1String(tabela));
        // PostgreSQL refuses to drop a table that other objects depend on unless CASCADE is given.
        // A failed ASSERT here leaves only the lambda, not the test.
        ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE ") + nome + (isPostgres() ? QStringLiteral(" CASCADE") : QString())))
            << q.lastError().text().toStdString();
    };
    // The order of the two drops matters. The notes are read before the items, so the item error
    // can only be seen while the note query still works; with both tables gone the note error
    // comes first.
    remove("kavro_fis", "classificacao_fiscal");
    EXPECT_TRUE(mensagem().startsWith(QStringLiteral(" - Erro ao selecionar os dados do(s) item(ns) da nota: \r")));
    remove("kavro_pec", "propriedade_rural");
    EXPECT_TRUE(mensagem().startsWith(QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s): \r")));
}

// IMPRIME_NOTA and the category are constants in the SELECT, so both branches can be tried on one
// invoice without changing its category; the 7 returns in the message.
TEST_P(GeracaoNFeDb, TheHandOffWarnsWhenTheCategoryDoesNotPrint)
{
    db::Query nota(db());
    nota.sql() << "SELECT NE.SEQUENCIAL_NOTA_ENTRADA, 0 AS IMPRIME_NOTA, 7 AS SEQUENCIAL_CATEGORIA_ENTRADA"
               << "  FROM KAVRO_MAT.NOTA_ENTRADA NE WHERE NE.SEQUENCIAL_NOTA_ENTRADA = 5001";
    nota.open();
    edoc::GeracaoNFeNotaEntrada().geraNFe(nota);
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Não foi possível gerar o arquivo NF-e!\rA opção Imprime notas do cadastro de "
                                                           "Categoria de nota de entrada, codigo 7, deve ser marcada.")});
    EXPECT_TRUE(arquivos().isEmpty());

    // With IMPRIME_NOTA 1 the generator runs on the invoice's key.
    db::Query imprime(db());
    imprime.sql() << "SELECT NE.SEQUENCIAL_NOTA_ENTRADA, 1 AS IMPRIME_NOTA, 1 AS SEQUENCIAL_CATEGORIA_ENTRADA"
                  << "  FROM KAVRO_MAT.NOTA_ENTRADA NE WHERE NE.SEQUENCIAL_NOTA_ENTRADA = 5001";
    imprime.open();
    // The first hand-off wrote nothing, so the single file counted below comes from this call.
    edoc::GeracaoNFeNotaEntrada().geraNFe(imprime);
    EXPECT_EQ(arquivos().size(), 1);
}

KAVRO_DB_TEST_SUITE(GeracaoNFeDb);

} // namespace
} // namespace kavro::test
