// The exports of the "Importação XML" tab: the XML folder tree and the DANFE/DACTE through the
// tax-authority simulator, on both databases.
#include "ImportacaoXmlTestSupport.h"
#include "inbound/workspace/ExportacaoDocumentos.h"
#include "inbound/workspace/U_Nota_Entrada_ExportarXml.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "platform/office/OdtDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <map>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using namespace kavro::inbound;

namespace {

// Gives the file's bytes, or an empty array when it can't be opened, so a missing file and an
// empty one look the same; comparing with non-empty content also proves that the file exists.
QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Plants a file, creating its parent folders first because QFile does not create them. A failed
// ASSERT_TRUE returns from this helper alone: the calling test goes on, with the failure recorded.
void escreve(const QString& caminho, const QByteArray& dados)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// Seeds documents and builds export requests for the tests below. Files the export asks to open
// are collected in abertos, so no viewer starts and a test can check what would have been shown.
class ExportacaoDb : public ImportacaoXmlDb {
protected:
    // A stored XML of the key, listed as an authorised row (or in the situation given).
    void documento(int id, const QString& chave, const QString& especie, const QString& situacao = QStringLiteral("AUTORIZADA"))
    {
        // The row has to exist before the UPDATE below can give it its situation and mark its XML
        // as downloaded.
        insereMde(id, 1, chave, especie);
        exec(QString("UPDATE KAVRO_FIS.MDE_CONSULTARETORNO SET SITUACAO_NFE = '%1', XML_DOWNLOAD = 'S' WHERE ID_MDECONSULTARETORNO = %2")
                 .arg(situacao)
                 .arg(id));
        db::Query q(db());
        // :ID stands twice in the VALUES, so the one value set below becomes both the XML's own id
        // and its link to the MDE_CONSULTARETORNO row.
        q.sql() << "INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO, TIPO_CONSULTA, ARQUIVO_XML)"
                << " VALUES (:ID, :CHAVE, :ID, :ESPECIE, :XML)";
        q.paramByName("ID").setAsFloat(id);
        q.paramByName("CHAVE").setAsString(chave);
        q.paramByName("ESPECIE").setAsString(especie);
        // Any especie other than "NFE" gets a CT-e body, so the value must match the kind of key
        // passed in.
        q.paramByName("XML").setAsString(especie == "NFE" ? nfeTeste(chave, kCgc1) : cteTeste(chave, PartesCTe{}));
        q.execSql();
    }
    // Counts the rows the export may have left in CLAUSULA_IN under 25. The "-" only fills the
    // bound parameter; a null CARACTER is not counted, since a comparison with null is not true in
    // SQL.
    int listaDanfe() { return conta("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 25 AND CARACTER <> :chave", "-"); }
    // autorizados is given apart from chaves because the two may differ: a cancelled document is
    // in the list but not in the number.
    PedidoDanfe pedido(int autorizados, const QStringList& chaves, const QString& pasta)
    {
        PedidoDanfe p;
        p.codigoEmpresa = 1;
        p.autorizados = autorizados;
        p.chaves = chaves;
        p.pasta = pasta;
        // A fixed clock makes the file names predictable: 4 May 2026, 13:07:09 becomes
        // 04052026130709 in them.
        p.agora = QDateTime(QDate(2026, 5, 4), QTime(13, 7, 9));
        // Returning true reports the file as opened. The lambda holds this, so the request must
        // not be used after the fixture is gone.
        p.abreArquivo = [this](const QString& a) {
            abertos << a;
            return true;
        };
        return p;
    }
    QStringList abertos;
};

} // namespace

// Runs on a dataset in memory, without a database. Each of the three notes takes another path:
// checked and new, not checked, and checked with its file already on disk.
TEST(ExportacaoXml, TreeExistingFilesAndChecks)
{
    QTemporaryDir base;
    const QString k1 = chaveValida("22333444000181", 1);
    const QString k2 = chaveValida("22333444000181", 2);
    const QString k3 = chaveValida("22333444000181", 3);
    db::MemDataset notas;
    notas.addField("CHECK", db::FieldType::Integer);
    notas.addField("CHAVE", db::FieldType::String, 44);
    notas.addField("DATA_ENTRADA", db::FieldType::DateTime);
    notas.addField("DOWNLOAD", db::FieldType::String, 4000);
    notas.open();
    auto linha = [&](int check, const QString& chave, const QDate& entrada, const QString& xml) {
        notas.append();
        notas.fieldByName("CHECK").setValue(check);
        notas.fieldByName("CHAVE").setValue(chave);
        notas.fieldByName("DATA_ENTRADA").setValue(QDateTime(entrada, QTime(0, 0)));
        notas.fieldByName("DOWNLOAD").setValue(xml);
        notas.post();
    };
    // 31 January and 1 February lie on the two sides of a month's end, which shows that the folder
    // comes from DATA_ENTRADA: 2026-01 for the first note, 2026-02 for the other two.
    linha(1, k1, QDate(2026, 1, 31), "<a/>");
    linha(0, k2, QDate(2026, 2, 1), "<b/>");
    linha(1, k3, QDate(2026, 2, 1), "<c/>");
    // moveTo counts from 0 and recNo from 1, so this is the row that recNo must give as 2 after
    // the export.
    notas.moveTo(1);
    const QString pastaJan = base.filePath("11222333000181/2026-01");
    const QString pastaFev = base.filePath("11222333000181/2026-02");
    escreve(pastaFev + "/NF" + k3 + ".xml", "<antigo/>");

    // The base path ends in a slash here and has none in the second call below; the expected paths
    // hold a single separator.
    const QStringList gravados = exportarXmlNotas(notas, base.path() + "/", "11222333000181");
    // Only files really written are returned: k3 was checked, but its file existed, so it is
    // missing from the list.
    EXPECT_EQ(gravados, QStringList({pastaJan + "/NF" + k1 + ".xml"}));
    EXPECT_EQ(conteudo(pastaJan + "/NF" + k1 + ".xml"), "<a/>");
    EXPECT_EQ(conteudo(pastaFev + "/NF" + k3 + ".xml"), "<antigo/>");   // never written over
    EXPECT_FALSE(QFileInfo::exists(pastaFev + "/NF" + k2 + ".xml"));     // not checked
    // The check is cleared on k3 too, although its file was left alone: a skipped note counts as
    // dealt with.
    for (int r = 0; r < notas.recordCount(); ++r)
        EXPECT_EQ(notas.valueAt(r, notas.fieldByName("CHECK").index()).toInt(), 0) << r;
    EXPECT_EQ(notas.recNo(), 2);   // back on the row it started on

    // a stored key that is no access key writes nothing outside the tree
    notas.first();
    notas.edit();
    notas.fieldByName("CHECK").setValue(1);
    notas.fieldByName("CHAVE").setValue("../../../../tmp/fora");
    notas.post();
    try {
        exportarXmlNotas(notas, base.path(), "11222333000181");
        // Reached only if the export did not throw. The try block is used in place of EXPECT_THROW
        // because the message is checked as well.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("../../../../tmp/fora")) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(base.filePath("NF../../../../tmp/fora.xml")));
}

TEST_P(ExportacaoDb, OneDocumentGivesItsPdfAndAMergedCopy)
{
    QTemporaryDir pasta;
    const QString nfe = chaveValida("22333444000181", 10);
    const QString cancelada = chaveValida("33444555000181", 11, "57");
    documento(10, nfe, "NFE");
    documento(11, cancelada, "CTE", "CANCELADA");
    // the cancelled one goes with it but does not count
    const ResultadoDanfe r = exportarDanfeDacte(pedido(1, {nfe, cancelada}, pasta.path()));
    // Sorted so that the check does not depend on the order in which the documents were exported.
    QStringList pdfs = r.pdfs;
    pdfs.sort();
    SCOPED_TRACE(pdfs.join(", ").toStdString());
    EXPECT_EQ(pdfs, QStringList({pasta.filePath(nfe + "-NFE.pdf"), pasta.filePath(cancelada + "-CTE.pdf")}));
    for (const QString& p : pdfs)
        EXPECT_TRUE(conteudo(p).startsWith("%PDF")) << p.toStdString();
    // The archive depends on the authorised number, not on the number of PDFs: two files came out,
    // but autorizados is 1.
    EXPECT_TRUE(r.arquivoZip.isEmpty());
    // Stops the test here if nothing was opened, since back() on an empty list is undefined.
    ASSERT_FALSE(abertos.isEmpty());
    EXPECT_EQ(abertos.back(), r.copiaUnida);
    EXPECT_EQ(QFileInfo(r.copiaUnida).fileName(), "Danfe04052026130709.pdf");
    EXPECT_TRUE(QFileInfo::exists(r.copiaUnida));
    EXPECT_EQ(listaDanfe(), 0);
    const auto danfes = registro.envios(edoc::simulador::Operacao::Danfe);
    // Two documents were exported but one send is recorded under Danfe: the CT-e does not go
    // through this operation.
    ASSERT_EQ(danfes.size(), 1u);
    EXPECT_EQ(danfes[0].lote, "1");
    EXPECT_EQ(danfes[0].formato, 1);
    // With no row in KAVRO_NFE.PARAMETROS for the company, the default portrait template is used.
    EXPECT_TRUE(danfes[0].modelo.endsWith("Danfe/retrato.rtm"));

    // the company's own template
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, ARQUIVO_RTM) VALUES (1, '/modelos/danfe.rtm')");
    // The folder still holds this key's PDF from the first export; the document is nevertheless
    // sent again, now with the company's template.
    exportarDanfeDacte(pedido(1, {nfe}, pasta.path()));
    EXPECT_EQ(registro.envios(edoc::simulador::Operacao::Danfe).back().modelo, "/modelos/danfe.rtm");
}

// Two authorised documents switch the result from loose PDFs to one archive, and nothing is opened
// afterwards.
TEST_P(ExportacaoDb, SeveralGoIntoOneArchiveNamedWithTheTime)
{
    QTemporaryDir pasta;
    const QString a = chaveValida("22333444000181", 20);
    const QString b = chaveValida("33444555000181", 21, "57");
    documento(20, a, "NFE");
    documento(21, b, "CTE");
    const ResultadoDanfe r = exportarDanfeDacte(pedido(2, {a, b}, pasta.path()));
    EXPECT_EQ(r.arquivoZip, pasta.filePath("ArquivosCompactados - 04052026130709.zip"));
    const auto entradas = office::readArchive(conteudo(r.arquivoZip));
    QStringList nomes;
    for (const auto& e : entradas) {
        nomes << e.name;
        EXPECT_TRUE(e.data.startsWith("%PDF"));
    }
    nomes.sort();
    EXPECT_EQ(nomes, QStringList({a + "-NFE.pdf", b + "-CTE.pdf"}));
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(a + "-NFE.pdf")));   // only the archive in the folder
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_EQ(listaDanfe(), 0);
}

TEST_P(ExportacaoDb, AFailingDocumentStopsTheExport)
{
    QTemporaryDir pasta;
    const QString a = chaveValida("22333444000181", 30);
    documento(30, a, "NFE");
    // Makes the simulator refuse the DANFE with this text, which must reach the user at the end of
    // the export's own message.
    registro.falha(edoc::simulador::Operacao::Danfe, "modelo ausente");
    try {
        exportarDanfeDacte(pedido(1, {a}, pasta.path()));
        FAIL() << "no error";
    } catch (const Error& e) {
        // Compared as a whole, so the leading space and the \r before the simulator's text are
        // part of what is expected.
        EXPECT_EQ(e.message(), " Falha ao obter a DANFE/DACTE da NFe/CTe!\rmodelo ausente");
    }
    // The key list must be emptied on the error path too, or its rows would stay behind for a
    // later export.
    EXPECT_EQ(listaDanfe(), 0);
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_P(ExportacaoDb, TheButtonOnTheList)
{
    QTemporaryDir pasta;
    const QString a = chaveValida("22333444000181", 40);
    const QString b = chaveValida("22333444000181", 41);
    documento(40, a, "NFE");
    documento(41, b, "NFE");
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    mostraImportacao(f);
    // The search fills the list; without it there would be no rows to mark below.
    f.btnLocalizaClick(f.btnLocaliza);
    // With nothing marked the click ends in Abort, and the reason is written to the result box,
    // not shown in a dialog.
    EXPECT_THROW(f.btnArquivoRTMClick(f.btnArquivoRTM), Abort);
    EXPECT_EQ(f.redtResultado->toPlainText(), "Nenhuma nota foi selecionada para gerar a entrada!");
    f.marcarTodosImportacao(1);
    // The answer is set before the click because the folder chooser is asked for during it.
    dialogs->cancelFile();
    f.btnArquivoRTMClick(f.btnArquivoRTM);   // the folder chooser cancelled: nothing
    EXPECT_TRUE(registro.envios(edoc::simulador::Operacao::Danfe).empty());
    dialogs->answerFile(pasta.path());
    f.btnArquivoRTMClick(f.btnArquivoRTM);
    EXPECT_EQ(registro.envios(edoc::simulador::Operacao::Danfe).size(), 2u);
    EXPECT_EQ(dialogs->texts().back(), "Danfe/Dactes(s) exportado(s) com sucesso!");
    // Two documents give one archive and no loose PDF. The button uses a time the test does not
    // set, so only the start of the name is checked.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).front().startsWith("ArquivosCompactados - "));
}

TEST_P(ExportacaoDb, TheExportDialog)
{
    QTemporaryDir base;
    const QString comXml = chaveValida("22333444000181", 50);
    const QString semXml = chaveValida("22333444000181", 51);
    insereNota({.numero = 50, .diasEntrada = 0, .chave = comXml});
    insereNota({.numero = 51, .diasEntrada = 0, .chave = semXml});
    // Only comXml gets a stored XML, so the dialog must list it and leave semXml out.
    exec("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, TIPO_CONSULTA, ARQUIVO_XML) VALUES (1, '" + comXml + "', 'NFE', '<nfeProc/>')");
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    QStringList listadas, mensagens;
    bool respondido = false;
    // The lambda runs while the dialog is open, inside btnExportarXMLClick below, and plays the
    // user's part.
    dialogs->answerDialog<inbound::TF_Nota_Entrada_ExportarXml>([&](inbound::TF_Nota_Entrada_ExportarXml& d) {
        // Shows that the lambda ran at all: if the dialog never opened, the checks inside it would
        // be skipped without a failure.
        respondido = true;
        for (int r = 0; r < d.Q_Nota_Entrada.recordCount(); ++r)
            listadas << db::convert::toString(d.Q_Nota_Entrada.valueAt(r, d.Q_Nota_Entrada.fieldByName("CHAVE").index()));
        // nothing checked; then no base path; then exported
        EXPECT_THROW(d.B_GravaClick(d.B_Grava), Abort);
        d.marcarTodosExportacao(1);
        EXPECT_THROW(d.B_GravaClick(d.B_Grava), Abort);
        exec("INSERT INTO KAVRO_FIS.PARAMETRO_LIVROS (CODIGO_EMPRESA, CAMINHO_BASE) VALUES (1, '" + base.path() + "')");
        // The base path was added while the dialog was open, so its data is refreshed and the rows
        // are marked again before the third try.
        d.AtualizaDados();
        d.marcarTodosExportacao(1);
        dialogs->answer(ui::Button::Yes);
        d.B_GravaClick(d.B_Grava);
        EXPECT_EQ(d.contarSelecionadosExportacao(), 0);
        return int(QDialog::Accepted);
    });
    f.btnExportarXMLClick(f.btnExportarXML);
    ASSERT_TRUE(respondido);
    EXPECT_EQ(listadas, QStringList({comXml}));
    // diasEntrada is 0, so the note was entered today and its folder is the current month's.
    const QString arquivo = base.filePath("11222333000181/" + hoje().toString("yyyy-MM") + "/NF" + comXml + ".xml");
    EXPECT_EQ(conteudo(arquivo), "<nfeProc/>");
    // One text for each step, in order: the two refusals, the question answered with Yes, and the
    // success message.
    EXPECT_EQ(dialogs->texts(), (QStringList{"Não há notas fiscais selecionadas.",
                                             "É necessário configurar o Caminho Base na aba \"Importação XML\" dos Parâmetros Fiscais.",
                                             "Deseja exportar o arquivo XML das Notas selecionadas?",
                                             "Arquivos exportados com sucesso no caminho \"" + base.path() + "\"!"}));
}

// The export dialog's grid: the columns of the browse form's list, each row in the colour of its
// situation's legend (the browse form's box colours), and the formats of a company of country 5860.
TEST_P(ExportacaoDb, TheExportDialogsColumnsLegendsAndFormats)
{
    const QString divergente = chaveValida("22333444000181", 60);
    const QString emAnalise = chaveValida("22333444000181", 61);
    insereNota({.numero = 60, .situacao = "D", .diasEntrada = 0, .chave = divergente, .importada = 1});
    insereNota({.numero = 61, .situacao = "O", .diasEntrada = 0, .chave = emAnalise});
    insereEvento(divergente, "2");
    insereEvento(divergente, "1");
    for (const QString& k : {divergente, emAnalise})
        exec("INSERT INTO KAVRO_FIS.MDE_XMLNFE (CHAVE, TIPO_CONSULTA, ARQUIVO_XML) VALUES ('" + k + "', 'NFE', '<nfeProc/>')");
    exec("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = 5860");
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA_PARAMETROS SET MASCARA_NUMERO_DOCUMENTO = '000-000-0000000' WHERE CODIGO_EMPRESA = 1");
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    // These variables live outside the lambda because the dialog's values are read while it is
    // open and compared after it has closed.
    QStringList titulos;
    std::map<QString, QString> linhaDivergente;
    QColor corDivergente, corEmAnalise, legendaDivergentes;
    QString formatoNumero, formatoValor, mascaraChave;
    dialogs->answerDialog<inbound::TF_Nota_Entrada_ExportarXml>([&](inbound::TF_Nota_Entrada_ExportarXml& d) {
        for (int c = 0; c < d.view_NotasEntrada->columnCount(); ++c)
            titulos << d.view_NotasEntrada->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        db::Query& q = d.Q_Nota_Entrada;
        for (int r = 0; r < q.recordCount(); ++r) {
            const QString chave = db::convert::toString(q.valueAt(r, q.fieldByName("CHAVE").index()));
            (chave == divergente ? corDivergente : corEmAnalise) = d.corDaLinha(r);
        }
        // Puts the cursor on the divergent note, since fieldByName reads the current row, unlike
        // valueAt, which takes a row number.
        EXPECT_TRUE(q.locate("CHAVE", divergente));
        for (const char* campo : {"DESC_SITUACAO", "IMPORTADA_D", "MDE", "ULTIMO_EVENTO", "CODIGO_MODELO_DOCUMENTO"})
            linhaDivergente[campo] = q.fieldByName(campo).asString();
        legendaDivergentes = d.lbDivergentes->palette().color(QPalette::WindowText);
        formatoNumero = q.fieldByName("NOTA_ENTRADA").displayFormat;
        formatoValor = q.fieldByName("VALOR_TOTAL").displayFormat;
        mascaraChave = q.fieldByName("CHAVE_ACESSO_NFE").editFormat;
        return int(QDialog::Accepted);
    });
    f.btnExportarXMLClick(f.btnExportarXML);
    EXPECT_EQ(titulos, (QStringList{" ", "Emp.", "Mod.", "Esp.", "Série", "Documento", "Situação", "Modo", "Categoria", "Remetente",
                                    "Razão Social", "Emissão", "Entrada", "Valor Total", "Chave de Acesso", "Importada", "Criação",
                                    "MDe"}));
    EXPECT_EQ(linhaDivergente["IMPORTADA_D"], "Sim");
    EXPECT_EQ(linhaDivergente["MDE"], "Sim/Confirmado");
    EXPECT_EQ(linhaDivergente["ULTIMO_EVENTO"], "Confirmação da Operação");
    EXPECT_FALSE(linhaDivergente["DESC_SITUACAO"].isEmpty());
    // The dialog's legend must match the browse form's box, and the row's colour must match that
    // legend, so all three agree.
    EXPECT_EQ(legendaDivergentes, f.corDaCaixa(CaixaSituacao::Divergentes));
    EXPECT_EQ(corDivergente, legendaDivergentes);
    EXPECT_NE(corDivergente, QColor(Qt::black)) << "the box's colour comes from the database";
    EXPECT_EQ(corEmAnalise, QColor(Qt::black)) << "no legend for a row awaiting analysis";
    EXPECT_EQ(formatoNumero, "000-000-0000000");
    EXPECT_EQ(formatoValor, "###,###,##0.00");
    // The nines add up to the 44 digits of an access key: 2+4+14 for the first groups up to the
    // CNPJ, then 2+3+9+9+1.
    EXPECT_EQ(mascaraChave, "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
}

KAVRO_DB_TEST_SUITE(ExportacaoDb);
