// The "Importação XML" tab on both databases: the list and its conditions, ignoring, the manual
// import of files and the forced download from the tax-authority simulator.
#include "Fixtures.h"
#include "ImportacaoXmlTestSupport.h"
#include "OutraEstacao.h"
#include "ScopedSettings.h"
#include "core/ArquivoXmlFornecedor.h"
#include "inbound/sefaz/ManifestacaoDestinatario.h"
#include "inbound/workspace/DownloadXmlForcado.h"
#include "inbound/workspace/ImportacaoManualXml.h"
#include "inbound/workspace/U_HistoricoManifesto.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/MemDataset.h"
#include "platform/xml/Xml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QTest>
#include <QTableView>

using namespace kavro;
using namespace kavro::test;
using namespace kavro::inbound;

// Checks the import tab from two sides: through the form's own click handlers, and by calling
// importarXmlManual, buscarCnpjTomador and forcarDownloadXml directly. A test inserts MD-e rows,
// events and invoices first, then opens the form or runs the function, and compares the list, the
// log lines, the dialogs and the rows left in MDE_CONSULTARETORNO and MDE_XMLNFE. The fixtures
// lend shared state: dialogs holds queued answers and the texts shown, linhas collects the log,
// registro is the simulated tax authority. Answers have to be queued before the click that asks
// for them. The later tests send manifestation events from the same list and open the history of a
// key.
TEST_P(ImportacaoXmlDb, TheListAndItsConditions)
{
    // Each key stands for one reason to be listed or left out: an invoice, an old date, the
    // ignored flag, another company. Only comEventos and desacordo pass them all, so a condition
    // that stops working shows up as an extra key in the first list.
    const QString naNotaDeOutra = chaveValida("22333444000181", 1);
    const QString antiga = chaveValida("22333444000181", 2);
    const QString ignorada = chaveValida("22333444000181", 3);
    const QString comEventos = chaveValida("22333444000181", 4);
    const QString desacordo = chaveValida("22333444000181", 5, "57");
    const QString deOutraEmpresa = chaveValida("22333444000181", 6);
    insereMde(1, 1, naNotaDeOutra);
    // The invoice belongs to company 2 while the MD-e row belongs to company 1. The key still has
    // to leave the list, so the invoice condition must not be narrowed to the selected company.
    insereNota({.empresa = 2, .numero = 1, .chave = naNotaDeOutra});
    insereMde(2, 1, antiga, "NFE", 40);
    insereMde(3, 1, ignorada, "NFE", 0, 1);
    insereMde(4, 1, comEventos);
    // Event 2 goes in before event 1, so the last event is not the one with the highest code. A
    // query that took the maximum code would show 2 here instead of 1.
    insereEvento(comEventos, "2");
    insereEvento(comEventos, "1");
    insereMde(5, 1, desacordo, "CTE");
    insereEvento(desacordo, "CX");
    insereMde(6, 3, deOutraEmpresa);   // another CGC
    exec("INSERT INTO KAVRO_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, CTE_CHAVE_ACESSO, CTE_FINALIZADO) VALUES (1, '" + desacordo + "', 0)");

    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    mostraImportacao(f);
    f.btnLocalizaClick(f.btnLocaliza);
    db::Query& q = f.Q_ImportaXML;
    // The comparison covers the order as well as the content: comEventos, numbered 4, comes before
    // desacordo, numbered 5.
    EXPECT_EQ(colunaDaLista(q, "chave"), QStringList({comEventos, desacordo}));

    ASSERT_TRUE(q.locate("chave", comEventos));
    EXPECT_EQ(q.fieldByName("evento").asString(), "1");   // the last event
    EXPECT_EQ(q.fieldByName("MdeDescricao").asString(), "Confirmação da Operação");
    EXPECT_EQ(q.fieldByName("MDe").asString(), "Sim/Confirmado");
    EXPECT_EQ(q.fieldByName("nomeemitente").asString(), "FORNECEDOR DO MS");   // the supplier by tax id
    EXPECT_EQ(q.fieldByName("MultiCte").asString(), "Não");
    // The record number counts from 1 and the row drawing takes a row from 0, hence the
    // subtraction.
    EXPECT_EQ(f.desenhoLinhaXml(q.recNo() - 1).legenda, LegendaXml::Pendente);   // confirmed, awareness not registered
    ASSERT_TRUE(q.locate("chave", desacordo));
    EXPECT_EQ(q.fieldByName("MdeDescricao").asString(), "Cancelamento Desacordo");
    EXPECT_EQ(q.fieldByName("MDe").asString(), "Sim");
    EXPECT_EQ(q.fieldByName("MultiCte").asString(), "Sim");

    // a key search ignores the period
    f.ComboCampo->setCurrentIndex(int(CampoPesquisa::ChaveAcesso));
    // The field combo is set by the number of the enum value, so its items must stay in the order
    // of CampoPesquisa. The operator is looked up by its text and does not depend on the order.
    f.ComboOperador->setCurrentIndex(f.ComboOperador->findText("="));
    f.Word_Search->setText(antiga);
    f.btnLocalizaClick(f.btnLocaliza);
    EXPECT_EQ(colunaDaLista(q, "chave"), QStringList({antiga}));
    // ... but not the rule of the invoices
    f.Word_Search->setText(naNotaDeOutra);
    f.btnLocalizaClick(f.btnLocaliza);
    EXPECT_EQ(q.recordCount(), 0);
    // With the word left in place the following lists would still be filtered by that key and come
    // out empty.
    f.Word_Search->clear();

    // the ignored toggle lists only the ignored rows and switches the two buttons
    f.cbExibiDocumentosImportacaoXmllgnorada->setChecked(true);
    // No search is clicked after the toggle. The list was empty just before, so finding the
    // ignored row shows that the toggle itself runs the query again.
    EXPECT_EQ(colunaDaLista(q, "chave"), QStringList({ignorada}));
    EXPECT_TRUE(f.btnDesfazerIgnorarImportacao->isVisibleTo(&f));
    EXPECT_FALSE(f.btnIgnorarImportacao->isVisibleTo(&f));
    // undo asks first; No leaves the row ignored
    dialogs->answer(ui::Button::No);
    f.btnDesfazerIgnorarImportacaoClick(f.btnDesfazerIgnorarImportacao);
    EXPECT_EQ(conta("SELECT IGNORAR_IMPORTACAO FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", ignorada), 1);
    dialogs->answer(ui::Button::Yes);
    f.btnDesfazerIgnorarImportacaoClick(f.btnDesfazerIgnorarImportacao);
    EXPECT_EQ(dialogs->shown().back().text, "Deseja realmente desmarcar esse documento como \"Importação de XML ignorada\"?");
    // Once the flag is cleared the row no longer meets the condition of the ignored list, and the
    // list is read again without a search click.
    EXPECT_EQ(q.recordCount(), 0);
    f.cbExibiDocumentosImportacaoXmllgnorada->setChecked(false);
    // The row just released is back among the ordinary ones, ahead of the other two, which shows
    // that undoing restores it fully and not only in the ignored list.
    EXPECT_EQ(colunaDaLista(q, "chave"), QStringList({ignorada, comEventos, desacordo}));
    ASSERT_TRUE(q.locate("chave", desacordo));
    // Ignoring asks for confirmation just as undoing does, so an answer has to be waiting before
    // the click.
    dialogs->answer(ui::Button::Yes);
    f.btnIgnorarImportacaoClick(f.btnIgnorarImportacao);
    EXPECT_EQ(colunaDaLista(q, "chave"), QStringList({ignorada, comEventos}));
    EXPECT_EQ(conta("SELECT IGNORAR_IMPORTACAO FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", desacordo), 1);

    // "<Todas>": the message, and the list stays as it was
    dialogs->clear();
    // Code 0 selects the entry for all companies. The search needs one company, so it shows its
    // message and throws Abort before touching the dataset, which is why the two rows of the
    // previous search are still there.
    f.selecionaEmpresa(0);
    EXPECT_THROW(f.btnLocalizaClick(f.btnLocaliza), Abort);
    EXPECT_EQ(dialogs->texts(), QStringList({"Empresa não foi selecionada."}));
    EXPECT_EQ(colunaDaLista(q, "chave"), QStringList({ignorada, comEventos}));
}

// The rule about mixing species lives in the edit of the check field: when a row of the other
// species is already checked, the new check falls back to 0 and the reason goes to the log.
// Marking all rows by button goes round that rule, so an action that uses the marks has to check
// the species again itself, as the manifestation does.
TEST_P(ImportacaoXmlDb, CheckingAnotherSpeciesIsRefused)
{
    insereMde(1, 1, chaveValida("22333444000181", 1));
    insereMde(2, 1, chaveValida("22333444000181", 2, "57"), "CTE");
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    mostraImportacao(f);
    f.btnLocalizaClick(f.btnLocaliza);
    db::Query& q = f.Q_ImportaXML;
    ASSERT_TRUE(q.locate("especie", "NFE"));
    q.edit();
    q.fieldByName("check").setValue(1);
    q.post();
    ASSERT_TRUE(q.locate("especie", "CTE"));
    q.edit();
    q.fieldByName("check").setValue(1);
    q.post();
    // The value is read back after the post, from the same record. It has to be 0 in the dataset
    // itself, because contarMarcados and the actions work from the marks held there.
    EXPECT_EQ(q.fieldByName("check").asInteger(), 0);
    EXPECT_EQ(f.contarMarcados(), 1);
    EXPECT_EQ(f.redtResultado->toPlainText(), "Não é permitido selecionar NF-e e CTe simultaneamente!");
    // the buttons do not apply the rule
    f.marcarTodosImportacao(1);
    EXPECT_EQ(f.contarMarcados(), 2);
}

TEST_P(ImportacaoXmlDb, ManualImportOneFileACase)
{
    // two companies of one CGC: a new row goes to the lower code
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ID_PAIS) VALUES (7, 'FILIAL B', '55666777000181', 'SP', 1)");
    // Code 5 is inserted after code 7, so picking the first company inserted would give 7. The new
    // row is expected under 5, which only a choice by the lowest code yields.
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ID_PAIS) VALUES (5, 'FILIAL A', '55666777000181', 'SP', 1)");
    const QString cgc = QStringLiteral("55666777000181");
    const QString nova = chaveValida("22333444000181", 10);
    const QString cteDest = chaveValida("33444555000181", 11, "57");
    const QString cteOutro = chaveValida("33444555000181", 12, "57");
    const QString cteRem = chaveValida("33444555000181", 13, "57");
    const QString comNota = chaveValida("22333444000181", 14);
    const QString semXml = chaveValida("22333444000181", 15);
    QString digitoErrado = chaveValida("22333444000181", 16);
    // The last of the 44 characters is the check digit. Adding one modulo 10 always gives a
    // different digit, for example 4 becomes 5 and 9 becomes 0, so the key keeps its length and
    // fails on the digit alone.
    digitoErrado[43] = QChar(u'0' + (digitoErrado[43].digitValue() + 1) % 10);
    // This text has 18 characters, so it is refused by the length rule, with a message of its own,
    // and never reaches the check digit.
    const QString caminho = QStringLiteral("../../../tmp/saida");
    insereNota({.empresa = 2, .numero = 14, .chave = comNota});
    // Row 50 is an MD-e already known but without an XML. The import has to attach the file to
    // this row, which the count by ID_MDECONSULTARETORNO = 50 confirms at the end.
    insereMde(50, 1, semXml);

    PartesCTe remetente;
    // Without a toma the sender counts as the taker, so this CT-e is accepted because rem holds
    // the company's tax id. The other two documents keep the default toma, under which the
    // addressee decides.
    remetente.toma.reset();
    remetente.rem = cgc;
    PartesCTe tomadorDest;
    tomadorDest.dest = cgc;
    PartesCTe outroTomador;
    outroTomador.rem = cgc;   // the sender is ours, but toma3 names the addressee

    // The protocol carries a valid key but the NFe element itself is absent. The key is not taken
    // from the protocol alone: the expected log line has nothing between "chave " and " Tomador".
    // The empty taker is reported rather than the empty key, so the taker is compared before the
    // key is validated.
    const QString semPrincipal = QStringLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><protNFe><infProt><chNFe>")
                               + nova + QStringLiteral("</chNFe></infProt></protNFe></nfeProc>");
    const QString r = QStringLiteral("Não é permitido importar a chave ");
    // The cases share one database and run in this order. "XML already stored" sends the same text
    // as "new NF-e" and is refused only because that first case stored it, so moving or removing
    // the first one changes the result of the later one.
    struct Caso {
        const char* nome;
        QString texto;
        ResultadoImportacaoManual resultado;
        Linha linha;
    } const casos[] = {
        {"new NF-e", nfeTeste(nova, cgc), ResultadoImportacaoManual::Importada,
         {"Importada a chave " + nova + " com sucesso", CorMensagem::Verde}},
        {"CT-e taken by the addressee", cteTeste(cteDest, tomadorDest), ResultadoImportacaoManual::Importada,
         {"Importada a chave " + cteDest + " com sucesso", CorMensagem::Verde}},
        {"CT-e without toma3: the sender", cteTeste(cteRem, remetente, "4.00"), ResultadoImportacaoManual::Importada,
         {"Importada a chave " + cteRem + " com sucesso", CorMensagem::Verde}},
        {"existing invoice", nfeTeste(comNota, cgc), ResultadoImportacaoManual::PossuiNotaEntrada,
         {r + comNota + ", pois já possui uma nota de entrada", CorMensagem::Vermelho}},
        {"another taker", cteTeste(cteOutro, outroTomador), ResultadoImportacaoManual::TomadorDiferente,
         {r + cteOutro + " Tomador diferente da empresa selecionada", CorMensagem::Vermelho}},
        {"XML already stored", nfeTeste(nova, cgc), ResultadoImportacaoManual::PossuiDownload,
         {r + nova + " já possui download", CorMensagem::Vermelho}},
        {"MD-e row without XML", nfeTeste(semXml, cgc), ResultadoImportacaoManual::ImportadaRetornoDFe,
         {"Importada a chave " + semXml + " com retorno DFe com sucesso", CorMensagem::Verde}},
        // the fields stay empty, so the taker does not match
        {"no main node", semPrincipal, ResultadoImportacaoManual::TomadorDiferente,
         {r + " Tomador diferente da empresa selecionada", CorMensagem::Vermelho}},
        {"wrong check digit", nfeTeste(digitoErrado, cgc), ResultadoImportacaoManual::ChaveInvalida,
         {r + digitoErrado + ": Chave de Acesso Inválida!", CorMensagem::Vermelho}},
        {"a key with path parts", nfeTeste(caminho, cgc), ResultadoImportacaoManual::ChaveInvalida,
         {r + caminho + ": Chave de Acesso deve possuir 44 dígitos", CorMensagem::Vermelho}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both collectors are emptied for each case because the comparisons are exact: one log
        // line per file, and no dialog except for the file without its main node.
        linhas.clear();
        dialogs->clear();
        EXPECT_EQ(importarXmlManual(c.texto, cgc, log()), c.resultado);
        EXPECT_EQ(linhas, std::vector<Linha>({c.linha}));
        EXPECT_EQ(dialogs->texts(), c.texto == semPrincipal ? QStringList({"Erro ao encontrar a estrutura do XML."}) : QStringList());
    }

    // the new row of the NF-e
    db::Query m(db());
    // Both tables have a TIPO_CONSULTA, so the one of the XML is renamed to be checked on its own.
    // The join also makes the count stricter: one record means one MD-e row with one XML, even
    // though the same file was offered twice above.
    m.sql() << "SELECT M.*, X.ARQUIVO_XML, X.TIPO_CONSULTA TIPO_XML, X.ID_XMLNFE FROM KAVRO_FIS.MDE_CONSULTARETORNO M"
            << "  JOIN KAVRO_FIS.MDE_XMLNFE X ON X.ID_MDECONSULTARETORNO = M.ID_MDECONSULTARETORNO WHERE M.CHAVE = :chave";
    m.paramByName("chave").setAsString(nova);
    m.open();
    ASSERT_EQ(m.recordCount(), 1);
    EXPECT_EQ(m.fieldByName("CODIGO_EMPRESA").asInteger(), 5);
    EXPECT_EQ(m.fieldByName("NSU").asInteger(), 99999);
    EXPECT_EQ(m.fieldByName("HANDLE").asString(), "99999");
    EXPECT_EQ(m.fieldByName("ORIGEM_XML").asString(), "M");
    EXPECT_EQ(m.fieldByName("TIPO_CONSULTA").asString(), "NFE");
    EXPECT_EQ(m.fieldByName("TIPO_XML").asString(), "NFE");
    EXPECT_EQ(m.fieldByName("SITUACAO_NFE").asString(), "AUTORIZADA");
    EXPECT_EQ(m.fieldByName("DHEMI").asDateTime(), QDateTime(QDate(2026, 5, 2), QTime(10, 15, 30)));
    EXPECT_EQ(m.fieldByName("NNF").asInteger(), 321);
    EXPECT_DOUBLE_EQ(m.fieldByName("VALOR_TOTAL").asFloat(), 1500.75);
    EXPECT_EQ(m.fieldByName("WEBSERVICE_RETORNO").asString(), "Importaçao Manual");
    for (const char* s : {"CIENCIAOPERACAO_CONFIRMADA", "XML_DOWNLOAD", "XML_EXPORTADO"})
        EXPECT_EQ(m.fieldByName(s).asString(), "S") << s;
    EXPECT_EQ(m.fieldByName("ARQUIVO_XML_INVALIDO").asString(), "N");
    EXPECT_EQ(m.fieldByName("ARQUIVO_XML").asString(), nfeTeste(nova, cgc));   // the whole text, unchanged
    EXPECT_FALSE(m.fieldByName("ID_XMLNFE").isNull());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", cteDest), 1);
    // The species of the new row follows the document: CTE here, NFE for the invoice above.
    EXPECT_EQ(valor("SELECT TIPO_CONSULTA FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", cteDest).toString(), "CTE");
    // the existing row took the XML and no second row was made
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", semXml), 1);
    EXPECT_EQ(valor("SELECT ORIGEM_XML FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", semXml).toString(), "M");
    // The XML must hang on the row that was there before. A count by key alone would also accept
    // one tied to another MD-e row.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE ID_MDECONSULTARETORNO = 50 AND CHAVE = :chave", semXml), 1);
    // the refused files wrote nothing
    for (const QString& k : {cteOutro, comNota, digitoErrado, caminho})
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", k), 0) << k.toStdString();
}

// The manual import refuses a file nested beyond the limit before it stores anything, and takes a key
// written with blanks around it as the key.
TEST_P(ImportacaoXmlDb, ManualImportRefusesADeepFileAndTrimsTheKey)
{
    const QString cgc = QStringLiteral("55666777000181");
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ID_PAIS) VALUES (5, 'FILIAL A', '55666777000181', 'SP', 1)");
    const QString profunda = chaveValida("22333444000181", 40);
    QString texto = nfeTeste(profunda, cgc);
    const QString abertura = QStringLiteral("versao=\"4.00\">");
    // The blanketing elements go right after the opening tag that ends in the version attribute,
    // 200000 opened and 200000 closed, so the text stays well formed and only its depth is wrong.
    // If nfeTeste stopped writing that literal, indexOf would give -1 and the insertion would land
    // at position 13, inside the XML declaration, and the file would fail for another reason.
    texto.insert(texto.indexOf(abertura) + abertura.size(), QStringLiteral("<x>").repeated(200000) + QStringLiteral("</x>").repeated(200000));
    try {
        importarXmlManual(texto, cgc, log());
        // Reached only when the import returns normally. An exception of another type is not
        // caught here and fails the test too, so the refusal has to come as an XmlError.
        FAIL() << "imported";
    } catch (const xml::XmlError& e) {
        // Only the number is matched, so the message may be reworded as long as it still names the
        // limit.
        EXPECT_TRUE(e.message().contains(QStringLiteral("256"))) << qPrintable(e.message());
    }
    // Neither table may hold the key: the parse has to fail before the first insert, or an MD-e
    // row without its XML would be left behind.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", profunda), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", profunda), 0);

    const QString comBrancos = chaveValida("22333444000181", 41);
    QString espacada = nfeTeste(comBrancos, cgc);
    // A line break and two blanks go before the key, a blank and a tab after it. The replacement
    // relies on nfeTeste writing the element without blanks; otherwise nothing would be replaced
    // and the test would pass without proving the trim.
    espacada.replace("<chNFe>" + comBrancos + "</chNFe>", "<chNFe>\n  " + comBrancos + " \t</chNFe>");
    linhas.clear();
    EXPECT_EQ(importarXmlManual(espacada, cgc, log()), ResultadoImportacaoManual::Importada);
    EXPECT_EQ(linhas, std::vector<Linha>({{"Importada a chave " + comBrancos + " com sucesso", CorMensagem::Verde}}));
    // The search uses the bare key, so the row is found only if the trimmed form was stored, not
    // just logged.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", comBrancos), 1);
}

// Every party of the test CT-e has a tax id of its own, so the result tells which one was chosen:
// toma 0 gives the id ending in 101, 1 the one in 202, 2 the one in 303 and 3 the one in 404. A
// missing toma counts as 0. The values 4 and x lead to no party and give an empty text, not an
// error.
TEST(ImportacaoManualXml, TakerOfEachToma)
{
    struct Caso {
        std::optional<QString> toma;
        const char* esperado;
    } const casos[] = {
        {QString("0"), "90000000000101"}, {QString("1"), "90000000000202"}, {QString("2"), "90000000000303"},
        {QString("3"), "90000000000404"}, {std::nullopt, "90000000000101"}, {QString("4"), ""}, {QString("x"), ""},
    };
    for (const Caso& c : casos) {
        PartesCTe p;
        p.toma = c.toma;
        EXPECT_EQ(buscarCnpjTomador(cteTeste("1", p), "CTe"), c.esperado) << c.toma.value_or("none").toStdString();
    }
    // The key "1" is no valid key, and that does not matter here: finding the taker does not look
    // at the key. For an NF-e the result is the company the document was made out to.
    EXPECT_EQ(buscarCnpjTomador(nfeTeste("1", "12345678000199"), "NFe"), "12345678000199");
    // Text that cannot be parsed gives an empty taker and no exception, so a caller comparing it
    // with a company's tax id simply finds no match.
    EXPECT_EQ(buscarCnpjTomador("não é XML", "NFe"), "");
}

// Two files are chosen at once, the first for the selected company and the second for another one.
// The second is refused by a log line and does not undo the first. The import then refreshes the
// list by itself, which must not wipe the lines it has just written.
TEST_P(ImportacaoXmlDb, ManualImportFromTheFormKeepsItsLog)
{
    QTemporaryDir pasta;
    const QString a = chaveValida("22333444000181", 20);
    const QString b = chaveValida("22333444000181", 21);
    auto escreve = [&](const QString& nome, const QString& texto) {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        // The name is copied out before the local QFile is destroyed, and its destructor closes
        // the file. The content is therefore on disk by the time the form opens it.
        return f.fileName();
    };
    const QStringList arquivos{escreve("a.xml", nfeTeste(a, kCgc1)), escreve("b.xml", nfeTeste(b, "99999999000191"))};
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    mostraImportacao(f);
    // The test documents are dated 2 May 2026, so a period starting on 1 May takes them in.
    // Without a fixed start the list after the import would depend on the day the test runs.
    f.cxDataInicial->setDate(QDate(2026, 5, 1));   // the documents' emission
    f.btnLocalizaClick(f.btnLocaliza);
    // Queued just before the click, since the form asks for its files inside the handler. The
    // single request of kind OpenMany then shows that both files came from one dialog.
    dialogs->answerFiles(arquivos);
    f.btnImportarManualClick(f.btnImportarManual);
    ASSERT_EQ(dialogs->fileRequests().size(), 1u);
    EXPECT_EQ(dialogs->fileRequests().front().kind, ui::FileChooserKind::OpenMany);
    // the refresh after the import keeps the lines, the next one clears them
    EXPECT_EQ(f.redtResultado->toPlainText(), "Importada a chave " + a + " com sucesso\nNão é permitido importar a chave " + b
                                                  + " Tomador diferente da empresa selecionada");
    EXPECT_EQ(colunaDaLista(f.Q_ImportaXML, "chave"), QStringList({a}));
    ASSERT_TRUE(f.Q_ImportaXML.locate("chave", a));
    EXPECT_EQ(f.desenhoLinhaXml(f.Q_ImportaXML.recNo() - 1).legenda, LegendaXml::XmlBaixadoManual);
    // The flag stands at true once the import has ended, so the search that follows empties the
    // log. Left at false, the old lines would pile up under those of later searches.
    EXPECT_TRUE(f.vLimpaMemo);
    f.btnLocalizaClick(f.btnLocaliza);
    EXPECT_TRUE(f.redtResultado->toPlainText().isEmpty());
}

// Two clerks import one file at once, each on a workstation of his own: B's import holds the key
// inside its unit when A clicks; A waits for it, finds the XML B stored and is told it "já possui
// download". One MD-e row and one stored XML of the key; another file goes through meanwhile.
TEST_P(ImportacaoXmlDb, ManualImportOfOneFileOnTwoWorkstationsStoresItOnce)
{
    QTemporaryDir pasta;
    const QString chave = chaveValida("22333444000181", 30);
    const QString texto = nfeTeste(chave, kCgc1);
    QFile arquivo(pasta.filePath(QStringLiteral("nota30.xml")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(texto.toUtf8());
    // The object outlives the import, so it has to be closed by hand. Otherwise the last bytes
    // could still sit in its buffer when the form reads the file.
    arquivo.close();
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    mostraImportacao(f);
    // B writes its lines here and not in linhas, which keeps the two logs apart. They are read
    // only after termina(), when B's work is over.
    std::vector<Linha> deB;
    OutraEstacao b(database(), [&](const db::Database& d) {
        // B passes its own Database, so its import runs in a unit separate from the form's. Using
        // the form's connection there would remove the conflict the test is about.
        EXPECT_EQ(importarXmlManual(d, texto, kCgc1, [&](const QString& t, const QColor& c) { deB.push_back({t, c}); }),
                  ResultadoImportacaoManual::Importada);
    });
    dialogs->answerFiles({arquivo.fileName()});
    // B is released before the form's click, and the file answer is queued before both, so that
    // nothing but the click itself lies between B's start and A's attempt.
    b.solta();
    f.btnImportarManualClick(f.btnImportarManual);
    // An empty text means B ended without an error. It is checked before B's log, because a
    // failure over there would otherwise show up only as a missing line.
    EXPECT_EQ(b.termina(), QString());
    EXPECT_EQ(deB, std::vector<Linha>({{"Importada a chave " + chave + " com sucesso", CorMensagem::Verde}}));
    EXPECT_EQ(f.redtResultado->toPlainText(), "Não é permitido importar a chave " + chave + " já possui download");
    // The loser of the race gets an ordinary log line. A duplicate key reported by the database
    // would surface as an error instead, so no dialog may appear.
    EXPECT_EQ(dialogs->texts(), QStringList());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", chave), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", chave), 1);
    EXPECT_EQ(valor("SELECT ARQUIVO_XML FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", chave).toString(), texto);
}

// A supplier's file is read in the encoding it declares: a Latin-1 file declared so is imported with its
// text right and stored so that its bytes come back whole; the same bytes declared UTF-8, or with no
// declaration (UTF-8 by XML's rule), are refused naming the file, nothing stored, never a byte replaced.
TEST_P(ImportacaoXmlDb, ManualImportReadsTheFileInTheEncodingItDeclares)
{
    QTemporaryDir pasta;
    // This has to equal the declaration nfeTeste writes, character for character. If the two drift
    // apart the replacement finds nothing, and the cases run with the declaration they were meant
    // to change.
    const QString declaracaoUtf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    mostraImportacao(f);
    const struct {
        const char* caso;
        const char* declaracao;   // in place of the UTF-8 one
        int numero;
        QString recusa;           // the box shown, "%1" the file's name; empty: imported
    } casos[] = {
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 70, QString()},
        {"Latin-1 declared in single quotes and lower case", "<?xml version='1.0' encoding='iso-8859-1' ?>", 71, QString()},
        {"Latin-1 declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 72,
         QStringLiteral("O arquivo \"%1\" não pode ser importado: ele declara a codificação UTF-8, e o seu conteúdo não é válido nela.")},
        {"Latin-1 without a declaration", "", 73,
         QStringLiteral("O arquivo \"%1\" não pode ser importado: ele não declara a codificação, por isso é lido em UTF-8, e o seu conteúdo "
                        "não é válido em UTF-8.")},
        {"Latin-1 declared US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", 74,
         QStringLiteral("O arquivo \"%1\" não pode ser importado: ele declara a codificação US-ASCII, e o byte 0xCD na posição %2 não é válido nela.")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString chave = chaveValida("22333444000181", c.numero);
        // The new name brings in letters outside ASCII. Its first one, Í, is the single byte 0xCD
        // in Latin-1 and is followed by F, 0x46. In UTF-8 0xCD opens a sequence of two bytes whose
        // second must lie between 0x80 and 0xBF, so these bytes cannot be read as UTF-8.
        const QString texto = QString(nfeTeste(chave, kCgc1))
                                  .replace(declaracaoUtf8, QString::fromLatin1(c.declaracao))
                                  .replace(QStringLiteral("FORNECEDOR DO MS"), QStringLiteral("FRIGORÍFICO SÃO JOÃO"));
        const QByteArray bytes = texto.toLatin1();
        // toLatin1 puts a substitute in place of a character it cannot hold. The way back proves
        // nothing was lost, so any damage found later comes from the import and not from the
        // test's own conversion.
        ASSERT_EQ(QString::fromLatin1(bytes), texto);
        const QString nome = QStringLiteral("nota%1.xml").arg(c.numero);
        QFile arquivo(pasta.filePath(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(bytes);
        arquivo.close();
        dialogs->clear();
        f.redtResultado->clear();
        dialogs->answerFiles({arquivo.fileName()});
        f.btnImportarManual->click();
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(dialogs->texts(), QStringList());
            EXPECT_EQ(f.redtResultado->toPlainText(), "Importada a chave " + chave + " com sucesso");
            db::Query q(db());
            q.sql() << "SELECT X.ARQUIVO_XML, M.NOME_EMITENTE FROM KAVRO_FIS.MDE_XMLNFE X"
                    << "  JOIN KAVRO_FIS.MDE_CONSULTARETORNO M ON M.ID_MDECONSULTARETORNO = X.ID_MDECONSULTARETORNO WHERE X.CHAVE = :chave";
            q.paramByName("chave").setAsString(chave);
            q.open();
            ASSERT_FALSE(q.eof());
            // The document is checked in three ways: the text equals the original, it contains no
            // replacement character U+FFFD, and written out again it gives the same bytes.
            // NOME_EMITENTE shows that the fields taken from the XML were decoded properly too.
            const QString guardado = q.fieldByName(QStringLiteral("ARQUIVO_XML")).asString();
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOME_EMITENTE")).asString(), QStringLiteral("FRIGORÍFICO SÃO JOÃO"));
            EXPECT_EQ(guardado, texto);
            EXPECT_FALSE(guardado.contains(QChar(0xFFFD)));
            // The stored document, written in the encoding it declares, is the file byte for byte.
            EXPECT_EQ(core::bytesDocumentoXml(guardado), bytes);
            continue;
        }
        // The offset counts from 0 and is that of the first byte outside ASCII, which is the
        // position the US-ASCII refusal has to name.
        const qsizetype primeiro = bytes.indexOf('\xCD');
        const QString recusa = QString(c.recusa).arg(arquivo.fileName());
        // The first arg has filled %1 with the file's name. Only the US-ASCII text still has a %2,
        // and calling arg on a text without a marker makes Qt print a warning, hence the test
        // before the second call.
        EXPECT_EQ(dialogs->texts(), QStringList{recusa.contains(QLatin1String("%2")) ? recusa.arg(primeiro) : recusa});
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", chave), 0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", chave), 0);
    }
}

// A UTF-8 file that starts with a byte order mark is stored as the clerk's file holds it: the text
// read back, for the list's import to take, begins with the mark, and written again it is the file
// byte for byte.
TEST_P(ImportacaoXmlDb, ManualImportKeepsTheByteOrderMarkOfAUtf8File)
{
    QTemporaryDir pasta;
    const QString chave = chaveValida("22333444000181", 31);
    // The three bytes EF BB BF are U+FEFF in UTF-8. They are put before the encoded text, ahead of
    // the XML declaration.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + nfeTeste(chave, kCgc1).toUtf8();
    QFile arquivo(pasta.filePath(QStringLiteral("nota31.xml")));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(bytes);
    arquivo.close();
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    mostraImportacao(f);
    dialogs->answerFiles({arquivo.fileName()});
    f.btnImportarManual->click();
    EXPECT_EQ(f.redtResultado->toPlainText(), "Importada a chave " + chave + " com sucesso");
    const QString guardado = valor("SELECT ARQUIVO_XML FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", chave).toString();
    // Decoding that drops a leading mark would fail here, and the bytes written back would then be
    // three short.
    EXPECT_EQ(guardado, QChar(0xFEFF) + nfeTeste(chave, kCgc1));
    EXPECT_EQ(core::bytesDocumentoXml(guardado), bytes);
}

// A file above the bound of a supplier XML (importacao_xml/tamanho_maximo_mb, 20 MB unset) is refused
// by its size before it is read: the message names the file and the bound, nothing is stored, and the
// files after it are not taken. A file at the bound is imported.
TEST_P(ImportacaoXmlDb, ManualImportRefusesAFileAboveTheSizeBoundBeforeReadingIt)
{
    constexpr qint64 kMb = 1024 * 1024;
    QTemporaryDir pasta;
    // a valid NF-e padded with blanks to the size asked; a sparse file of zeros when `vazio` (never
    // written, so reading it would give a parse error, not the size refusal)
    auto arquivo = [&](const QString& nome, const QString& chave, qint64 tamanho, bool vazio) {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        if (vazio) {
            EXPECT_TRUE(f.resize(tamanho));
        } else {
            QByteArray texto = nfeTeste(chave, kCgc1).toUtf8();
            // Blanks after the root element are allowed in XML, so the padding changes the size
            // and not the document. It only works while the text is shorter than the size asked:
            // with a difference of zero or less the padding is empty and the file keeps its
            // natural size. The 2000 bytes of the following file therefore set a ceiling for
            // nfeTeste.
            texto.append(QByteArray(tamanho - texto.size(), ' '));
            f.write(texto);
        }
        return f.fileName();
    };
    // One key for the file that follows the large one, in every case. Its number, 60, stays clear
    // of the 50, 51 and 52 the large files get.
    const QString depois = chaveValida("22333444000181", 60);
    // The bound is inclusive: 1048576 bytes pass at 1 MB and 1048577 do not. The accepted case has
    // to stay last. There the import goes on to the following file, whose key the refused cases
    // expect to count zero times, so a refused case after it would fail.
    struct Caso {
        const char* nome;
        std::optional<int> limiteMb;   // the setting; none: unset
        qint64 tamanho;
        bool vazio;
        int limiteNaMensagem;          // 0: imported
    } const casos[] = {
        {"unset bound, 20 MB and one byte", std::nullopt, 20 * kMb + 1, true, 20},
        {"1 MB bound, 1 MB and one byte", 1, kMb + 1, false, 1},
        {"1 MB bound, exactly 1 MB", 1, kMb, false, 0},
    };
    inbound::TF_Nota_Entrada_Novo& f = formMostrado();
    mostraImportacao(f);
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Declared inside the loop so that it lives for one case only, and the bound set for one
        // does not reach the next.
        ScopedSettings configuracao;
        if (c.limiteMb)
            configuracao.set(QStringLiteral("importacao_xml/tamanho_maximo_mb"), *c.limiteMb);
        const QString chave = chaveValida("22333444000181", 50 + n);
        // The counter is raised here, after it gave the key its number: the first case uses key 50
        // with grande1.xml and seguinte1.xml. The next line has to use n as it stands so that both
        // names carry the same number.
        const QString grande = arquivo(QStringLiteral("grande%1.xml").arg(++n), chave, c.tamanho, c.vazio);
        const QString seguinte = arquivo(QStringLiteral("seguinte%1.xml").arg(n), depois, 2000, false);
        dialogs->clear();
        f.redtResultado->clear();
        dialogs->answerFiles({grande, seguinte});
        f.btnImportarManual->click();
        const int mdeDoGrande = conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", chave);
        if (c.limiteNaMensagem == 0) {
            EXPECT_EQ(dialogs->texts(), QStringList());
            EXPECT_EQ(mdeDoGrande, 1);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", chave), 1);
            continue;
        }
        // The three markers are filled in order: the full path of the file, its exact size in
        // bytes and the bound in whole MB. For the first case that is 20971521 bytes against 20
        // MB.
        EXPECT_EQ(dialogs->texts(), QStringList({QStringLiteral("O arquivo \"%1\" tem %2 bytes: a importação aceita arquivos XML de até %3 MB "
                                                                "(importacao_xml/tamanho_maximo_mb).")
                                                     .arg(grande)
                                                     .arg(c.tamanho)
                                                     .arg(c.limiteNaMensagem)}));
        EXPECT_EQ(mdeDoGrande, 0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", chave), 0);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", depois), 0);
        // The refusal is told in the dialog alone. No log line appears, neither for the large file
        // nor for the one after it.
        EXPECT_TRUE(f.redtResultado->toPlainText().isEmpty());
    }
}

// Runs real document layouts through the import, where the other tests use texts built by the
// helpers. Each sample is offered with a company registered for it, so the result depends on the
// document and not on a missing company.
TEST_P(ImportacaoXmlDb, PublicSamplesThroughTheManualImport)
{
    struct Amostra {
        const char* arquivo;
        const char* cgc;           // the company the sample is addressed to
        ResultadoImportacaoManual resultado;
    } const amostras[] = {
        {"nfelib/nfelib/nfe/samples/v4_0/leiauteNFe/41170706117473000150550010000463202612756525-procNFe.xml",
         "27373722000148", ResultadoImportacaoManual::Importada},
        // the takers of both CT-e are people (CPF): no company takes them
        {"sped-da/examples/cte/fixtures/cte_hom_com_prot.xml", "00000000000000", ResultadoImportacaoManual::TomadorDiferente},
        {"sped-da/examples/cte/fixtures/cte_hom_prot_canc.xml", "00971297000132", ResultadoImportacaoManual::TomadorDiferente},
        // an unprocessed NF-e 3.10 carries no protocol, so no key
        {"sped-nfe/tests/fixtures/xml/2017nfe_antiga_v310.xml", "02536490000170", ResultadoImportacaoManual::ChaveInvalida},
    };
    for (const Amostra& a : amostras) {
        SCOPED_TRACE(a.arquivo);
        const QString texto = leTexto(fixturePath(QString::fromUtf8(a.arquivo)));
        KAVRO_REQUIRE_FIXTURE(!texto.isEmpty(), a.arquivo);
        // The new code is the highest one plus 1, or 1 in an empty table, so each sample adds its
        // company without clashing with those of the fixture or of the samples before it.
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF, ID_PAIS) "
                            "SELECT COALESCE(MAX(CODIGO_EMPRESA), 0) + 1, 'AMOSTRA', '%1', 'PR', 1 FROM KAVRO_FIS.EMPRESA")
                 .arg(QString::fromUtf8(a.cgc)));
        linhas.clear();
        EXPECT_EQ(importarXmlManual(texto, QString::fromUtf8(a.cgc), log()), a.resultado);
        // Accepted or refused, a file leaves exactly one line in the log.
        ASSERT_EQ(linhas.size(), 1u);
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", "41170706117473000150550010000463202612756525"), 1);
    // The total is read from the sample itself, which checks that the amount is taken with its
    // decimals from a layout not written by the helpers.
    EXPECT_DOUBLE_EQ(valor("SELECT VALOR_TOTAL FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave",
                           "41170706117473000150550010000463202612756525")
                         .toDouble(),
                     84.90);
}

// Walks forcarDownloadXml through its outcomes on four documents: a complete NF-e, one available
// only as a summary, one the simulator does not know, and a CT-e. An NF-e is asked for by its key
// and a CT-e by its NSU. The two also differ on failure: the NF-e error is thrown on after being
// logged, while the CT-e error ends as a result value.
TEST_P(ImportacaoXmlDb, ForcedDownloadOnTheSimulator)
{
    const QString completa = chaveValida("22333444000181", 30);
    const QString resumo = chaveValida("22333444000181", 31);
    const QString desconhecida = chaveValida("22333444000181", 32);
    const QString cte = chaveValida("33444555000181", 33, "57");
    registro.adicionaXml(nfeTeste(completa, kCgc1));
    registro.adicionaXml(nfeTeste(resumo, kCgc1)).somenteResumo = true;
    // The NSU is the one the simulator assigned. The row and the request below hold it as a plain
    // number without leading zeros, so the padding seen in the request must come from the
    // download.
    const QString nsuCte = registro.adicionaXml(cteTeste(cte, PartesCTe{})).nsu;
    insereMde(1, 1, completa);
    insereMde(2, 1, resumo);
    // This key has an MD-e row but was not added to the simulator, which is what leads to
    // SemResposta.
    insereMde(3, 1, desconhecida);
    insereMde(4, 1, cte, "CTE", 0, 0, "A", QString::number(nsuCte.toLongLong()));
    // an empty stored XML of the key goes first, and a stale XML of the summary's key too
    exec("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO, TIPO_CONSULTA) VALUES (900, '" + completa + "', 1, 'NFE')");
    // Row 901 belongs to the summary's key and its id is never handed to the download. It still
    // has to be gone afterwards, so old XML is removed by key and not only through idXmlVazio.
    exec("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO, TIPO_CONSULTA, ARQUIVO_XML) VALUES (901, '" + resumo
         + "', 2, 'NFE', '<velho/>')");

    // Builds the line the download works from. The NSU defaults to 0 because an NF-e is looked up
    // by its key; the CT-e calls pass a real one.
    auto linha = [&](double id, const QString& chave, const char* especie, const QString& nsu = "0") {
        LinhaDownloadXml l;
        l.idMdeConsultaRetorno = id;
        l.chave = chave;
        l.especie = QString::fromLatin1(especie);
        l.codigoEmpresa = 1;
        l.nsu = nsu;
        l.cnpjEmpresa = kCgc1;
        return l;
    };
    // The three flags are joined into one text so that a single comparison covers them: SSS after
    // a complete download, NNN after a summary.
    const QString mde = QStringLiteral("SELECT CIENCIAOPERACAO_CONFIRMADA || XML_DOWNLOAD || XML_EXPORTADO FROM "
                                       "KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave");
    const QString retorno = QStringLiteral("SELECT WEBSERVICE_RETORNO FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave");
    const QString xmls = QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave");

    // An output of the call that tells the caller whether to stop. A finished download leaves it
    // false and a summary sets it to true. The test resets it before the next call, or the value
    // left by the summary would hide what that call does.
    bool aborta = false;
    LinhaDownloadXml l = linha(1, completa, "NFE");
    // Names the empty XML row to be removed. The count of 1 further down proves it was replaced:
    // with row 900 still there it would be 2.
    l.idXmlVazio = 900.0;
    EXPECT_EQ(forcarDownloadXml(l, log(), aborta), ResultadoDownloadXml::Baixado);
    EXPECT_FALSE(aborta);
    EXPECT_EQ(linhas, std::vector<Linha>({{"Executando download da NFe.", CorMensagem::Preto},
                                           {"Download da NFeNFE concluído.", CorMensagem::Verde}}));
    EXPECT_EQ(conta(xmls, completa), 1);
    EXPECT_TRUE(valor("SELECT ARQUIVO_XML FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", completa).toString().contains("<nfeProc"));
    EXPECT_EQ(valor(mde, completa).toString(), "SSS");
    EXPECT_EQ(valor(retorno, completa).toString(), "Download NFe gerado a partir da importação");
    const auto envios = registro.envios(edoc::simulador::Operacao::DistribuicaoChave);
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].orgao, "35");
    EXPECT_EQ(envios[0].cnpj, kCgc1);
    // One request, sent with the company's tax id and the key. It shows that the document was
    // fetched by key and in a single attempt.
    EXPECT_EQ(envios[0].chave, completa);

    linhas.clear();
    // The flag is set to S beforehand so that the NNN expected below proves the summary resets it.
    // With a value that was never S the check would show nothing.
    exec("UPDATE KAVRO_FIS.MDE_CONSULTARETORNO SET CIENCIAOPERACAO_CONFIRMADA = 'S' WHERE ID_MDECONSULTARETORNO = 2");
    EXPECT_EQ(forcarDownloadXml(linha(2, resumo, "NFE"), log(), aborta), ResultadoDownloadXml::Resumo);
    EXPECT_TRUE(aborta);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[1].cor, CorMensagem::Azul);
    EXPECT_TRUE(linhas[1].texto.startsWith("Xml completo ainda não disponível"));
    // The stale XML is gone and the summary is not stored in its place, so a later look at the
    // table cannot take either for the full document.
    EXPECT_EQ(conta(xmls, resumo), 0);
    EXPECT_EQ(valor(mde, resumo).toString(), "NNN");
    EXPECT_EQ(valor(retorno, resumo).toString(), "XML Resumo");

    // any other reply writes nothing
    aborta = false;
    linhas.clear();
    EXPECT_EQ(forcarDownloadXml(linha(3, desconhecida, "NFE"), log(), aborta), ResultadoDownloadXml::SemResposta);
    // The single line is the one written when the download starts. No result line follows when the
    // reply is neither a document nor a summary.
    EXPECT_EQ(linhas.size(), 1u);
    EXPECT_EQ(conta(xmls, desconhecida), 0);
    EXPECT_FALSE(aborta);

    // the NF-e error passes on after its line
    linhas.clear();
    // Makes the simulator's next reply to this operation an error. The log line has to be written
    // before the exception leaves the function, which is why it can still be read after the throw.
    registro.falha(edoc::simulador::Operacao::DistribuicaoChave, "sem conexão");
    EXPECT_THROW(forcarDownloadXml(linha(3, desconhecida, "NFE"), log(), aborta), Error);
    EXPECT_EQ(linhas.back(), (Linha{"Indisponibilidade na consulta com a Sefaz, aguarde e tente novamente mais tarde.",
                                    CorMensagem::Vermelho}));

    // the CT-e by its NSU, padded to 15 digits; its error is swallowed
    linhas.clear();
    EXPECT_EQ(forcarDownloadXml(linha(4, cte, "CTE", QString::number(nsuCte.toLongLong())), log(), aborta),
              ResultadoDownloadXml::Baixado);
    EXPECT_EQ(linhas.back(), (Linha{"Download da CTeCTE concluído.", CorMensagem::Verde}));
    // The request carries the NSU filled with zeros on the left up to 15 digits, although the line
    // held it without them.
    EXPECT_EQ(registro.envios(edoc::simulador::Operacao::DistribuicaoNSU).back().nsu, nsuCte.rightJustified(15, '0'));
    EXPECT_EQ(conta(xmls, cte), 1);
    // A CT-e download leaves WEBSERVICE_RETORNO empty, whereas the NF-e branch writes its text
    // there.
    EXPECT_TRUE(valor(retorno, cte).isNull());
    registro.falha(edoc::simulador::Operacao::DistribuicaoNSU, "sem conexão");
    linhas.clear();
    EXPECT_EQ(forcarDownloadXml(linha(4, cte, "CTE", "1"), log(), aborta), ResultadoDownloadXml::Falhou);
    EXPECT_EQ(linhas.back().cor, CorMensagem::Vermelho);
}

// Goes through the checks that stop a manifestation before its dialog opens: nothing marked,
// species mixed, too many keys and incomplete parameters. Each has its own text in the log. The
// refusals by rule end in Abort, and the missing parameter ends in an Error with a message.
TEST_P(ManifestacaoDb, RefusalsBeforeTheDialog)
{
    // One key more than the 50 allowed. With the CT-e below the list has 52 rows.
    const QStringList chaves = nfes(51);
    const QString cte = chaveValida("33444555000181", 300, "57");
    insereMde(300, 1, cte, "CTE");
    inbound::TF_Nota_Entrada_Novo& f = lista();
    db::Query& q = f.Q_ImportaXML;

    EXPECT_THROW(f.b_mdeClick(f.b_mde), Abort);
    EXPECT_EQ(f.redtResultado->toPlainText(), "Nenhuma nota foi selecionada para Manifestar!");

    // NF-e and CT-e together: refused before anything is sent as the wrong kind
    marca(q, chaves[0]);
    marca(q, cte);   // refused by the check's own rule
    EXPECT_EQ(f.contarMarcados(), 1);
    // Now all 52 rows are marked, which breaks both the species rule and the limit. The message
    // about the species is the one shown, so that check comes before the count. Unmarking the CT-e
    // afterwards leaves 51 and brings out the limit.
    f.marcarTodosImportacao(1);   // the buttons allow it
    EXPECT_THROW(f.b_mdeClick(f.b_mde), Abort);
    EXPECT_EQ(f.redtResultado->toPlainText(), "Não é permitido selecionar NF-e e CTe simultaneamente!");
    marca(q, cte, 0);
    // 51 keys
    EXPECT_THROW(f.b_mdeClick(f.b_mde), Abort);
    EXPECT_EQ(f.redtResultado->toPlainText(), "Selecione no mímino 1 chave e no máximo 50 chaves.");
    // Checked after all three refusals at once: no dialog was run and the simulator received no
    // request of any kind.
    EXPECT_TRUE(dialogs->dialogsRun().empty());
    EXPECT_TRUE(registro.envios().empty());

    // the store's parameters incomplete: the error ends the action, the password never shown
    exec("UPDATE KAVRO_NFE.PARAMETROS SET XML_GRUPO = NULL");
    // The marks have not been touched since the refusal of the 51 keys. The error about the
    // parameters comes first all the same, so they are loaded before the keys are counted.
    f.redtResultado->clear();
    try {
        f.b_mdeClick(f.b_mde);
        FAIL() << "no error";
    } catch (const Error& e) {
        // The exception and the log carry different texts: the exception names the company's tax
        // id, and the log names the parameter that was set to null.
        EXPECT_EQ(e.message(), "Atenção! Host não configurado para CNPJ 11222333000181");
    }
    EXPECT_EQ(f.redtResultado->toPlainText(), "Atenção! Grupo não configurado!");
    EXPECT_FALSE(f.redtResultado->toPlainText().contains("segredo"));
}

// Sends the largest number allowed, 50 keys. They must go as 50 separate requests, not as one
// batch, and each one leaves its own history row.
TEST_P(ManifestacaoDb, FiftyKeysSentOneByOne)
{
    const QStringList chaves = nfes(50);
    inbound::TF_Nota_Entrada_Novo& f = lista();
    f.marcarTodosImportacao(1);
    respondeDialogo(inbound::evConfirmacao);
    // The reference time is read from the database and not from the machine running the test,
    // because the two clocks may differ and the event has to follow the database's.
    db::Query agora(db());
    agora.sql() << "SELECT SYSDATE AGORA FROM DUAL";
    agora.open();
    const QDateTime antes = agora.fieldByName("AGORA").asDateTime();
    f.b_mdeClick(f.b_mde);

    EXPECT_EQ(oferecidos, (QStringList{"Conhecimento da Operação", "Confirmação da Operação", "Desconhecimento da Operação",
                                       "Operação não realizada"}));
    // For an NF-e the dialog opens on the first of the four events and leaves the choice to the
    // user. The CT-e test further down expects the opposite, a locked choice.
    EXPECT_EQ(preSelecionado, 0);
    EXPECT_FALSE(travado);
    EXPECT_EQ(fuso, "-03:00");
    const auto envios = registro.envios(edoc::simulador::Operacao::Manifestacao);
    ASSERT_EQ(envios.size(), 50u);
    QStringList enviadas;
    for (const auto& e : envios) {
        enviadas << e.chave;
        EXPECT_EQ(e.orgao, "91");
        EXPECT_EQ(e.tipoEvento, 1);
        EXPECT_EQ(e.cnpj, kCgc1);
        EXPECT_EQ(e.fusoHorario, "-03:00");
        EXPECT_TRUE(e.justificativa.isEmpty());
        // The date and time go without an offset, which travels in its own field, fusoHorario. The
        // CT-e disagreement does it differently and has the offset at the end of the time.
        ASSERT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$").match(e.dataHoraEvento).hasMatch())
            << e.dataHoraEvento.toStdString();
        const QDateTime quando = QDateTime::fromString(e.dataHoraEvento, Qt::ISODate);
        EXPECT_LE(std::abs(antes.secsTo(quando)), 120);   // the database's clock
    }
    // Both lists are sorted before being compared, since the order of sending is no part of what
    // is promised, only that each key goes exactly once.
    QStringList esperadas = chaves;
    enviadas.sort();
    esperadas.sort();
    EXPECT_EQ(enviadas, esperadas);
    EXPECT_EQ(historico().size(), 50);
    // A history entry reads key, event and user, parted by slashes: event 1 recorded for ANA.
    EXPECT_TRUE(historico().front().endsWith("/1/ANA"));
    EXPECT_FALSE(f.ProgressBar1->isVisible());
}

// Covers what happens when the keys of one action fare differently. A rejection by the authority
// affects its own key alone and the loop continues, while a communication error ends the action
// but keeps what was recorded before it.
TEST_P(ManifestacaoDb, RepliesRejectionsAndAnErrorMidway)
{
    const QStringList chaves = nfes(3);
    const QString desconhecida = chaveValida("22333444000181", 199);
    // This key is in the list but not among those nfes() prepares, so the simulator answers it
    // with a rejection.
    insereMde(199, 1, desconhecida);
    inbound::TF_Nota_Entrada_Novo& f = lista();

    // a confirmation sent twice: 135, then 573, both recorded
    for (int vez = 0; vez < 2; ++vez) {
        marca(f.Q_ImportaXML, chaves[0]);
        respondeDialogo(inbound::evConfirmacao);
        f.b_mdeClick(f.b_mde);
    }
    // The same key and event appear twice, so the history keeps one row per sending and does not
    // merge repeats.
    EXPECT_EQ(historico(), (QStringList{chaves[0] + "/1/ANA", chaves[0] + "/1/ANA"}));
    EXPECT_TRUE(f.redtResultado->toPlainText().startsWith("Chave: " + chaves[0] + "\nEnviando MDe a Sefaz...\nManifesto da Chave "
                                                          + chaves[0] + " - "));

    // an unknown key is rejected in red and the loop goes on; the justification goes with event 3
    exec("DELETE FROM KAVRO_NFE.HISTORICO_MANIFESTO");
    // Read again because the list takes a row's last event from the history, and that has just
    // been deleted.
    f.btnLocalizaClick(f.btnLocaliza);
    marca(f.Q_ImportaXML, desconhecida);
    marca(f.Q_ImportaXML, chaves[1]);
    respondeDialogo(inbound::evDesconhecimento, "mercadoria não pedida");
    f.b_mdeClick(f.b_mde);
    EXPECT_EQ(historico(), (QStringList{chaves[1] + "/3/ANA"}));
    EXPECT_EQ(registro.envios(edoc::simulador::Operacao::Manifestacao).back().justificativa, "mercadoria não pedida");
    const QStringList linhasLog = f.redtResultado->toPlainText().split('\n');
    // Three lines per key, as in the text compared above: the key, the sending and the reply. Two
    // keys make 6, so the rejected key is logged as fully as the accepted one.
    EXPECT_EQ(linhasLog.size(), 6);

    // an error stops at its key; the keys before it keep their rows
    exec("DELETE FROM KAVRO_NFE.HISTORICO_MANIFESTO");
    f.btnLocalizaClick(f.btnLocaliza);
    f.marcarTodosImportacao(1);
    // The replies are used up in the order they are set: the first key marked gets 135 and the
    // second gets the error.
    registro.responde(edoc::simulador::Operacao::Manifestacao, "135", "Evento registrado e vinculado a NF-e");
    registro.falha(edoc::simulador::Operacao::Manifestacao, "Falha de comunicação");
    respondeDialogo(inbound::evConhecimento);
    // Four keys are marked and the difference must be 2: the one accepted and the one that failed.
    // The other two are not tried. Counting from here leaves out the requests of the earlier
    // steps.
    const size_t antes = registro.envios(edoc::simulador::Operacao::Manifestacao).size();
    EXPECT_THROW(f.b_mdeClick(f.b_mde), Error);
    EXPECT_EQ(historico().size(), 1);
    EXPECT_TRUE(historico().front().endsWith("/2/ANA"));
    EXPECT_EQ(registro.envios(edoc::simulador::Operacao::Manifestacao).size() - antes, 2u);
    // The bar has to disappear on this path too, so hiding it cannot depend on the loop reaching
    // its end.
    EXPECT_FALSE(f.ProgressBar1->isVisible());
}

// For CT-e rows the event is not chosen freely but follows from the last event of the marked rows.
// None in disagreement leads to the disagreement, all of them to its cancellation, and a mixture
// is refused. In both allowed cases the dialog comes up with the event set and locked.
TEST_P(ManifestacaoDb, TheEventOfCteRowsFollowsTheirLastEvent)
{
    const QString a = chaveValida("33444555000181", 401, "57");
    const QString b = chaveValida("33444555000181", 402, "57");
    const QString c = chaveValida("33444555000181", 403, "57");
    // The number 399 is below the others, so with the newest key first this row comes last, after
    // 403, 402 and 401. That places a row without disagreement behind one that has it.
    const QString d = chaveValida("33444555000181", 399, "57");
    for (const QString& k : {a, b, c, d})
        registro.adicionaXml(cteTeste(k, PartesCTe{}));
    insereMde(401, 1, a, "CTE");
    insereMde(402, 1, b, "CTE");
    insereMde(403, 1, c, "CTE");
    insereMde(399, 1, d, "CTE");   // listed after c: compared with c's disagreement
    // c starts out in disagreement through this event, without any request having been sent for
    // it.
    insereEvento(c, "X");
    inbound::TF_Nota_Entrada_Novo& f = lista();

    // none in disagreement: "Desacordo", locked, sent and recorded as 'X'
    marca(f.Q_ImportaXML, a);
    marca(f.Q_ImportaXML, b);
    respondeDialogo(inbound::evDesacordo, "valor divergente");
    f.b_mdeClick(f.b_mde);
    EXPECT_EQ(preSelecionado, int(inbound::evDesacordo));
    EXPECT_TRUE(travado);
    SCOPED_TRACE(historico().join(", ").toStdString());
    EXPECT_EQ(historico(), (QStringList{c + "/X/ANA", b + "/X/ANA", a + "/X/ANA"}));   // after c's own, newest key first
    const auto desacordos = registro.envios(edoc::simulador::Operacao::Desacordo);
    ASSERT_EQ(desacordos.size(), 2u);
    EXPECT_TRUE(desacordos[0].dataHoraEvento.endsWith("-03:00"));
    EXPECT_EQ(desacordos[0].justificativa, "valor divergente");

    // a row in disagreement beside one that is not: refused
    f.btnLocalizaClick(f.btnLocaliza);
    // The list was searched again just before, so a and b now show their new event. d is then the
    // only row of the four without a disagreement, and marking it beside c makes the mixture.
    marca(f.Q_ImportaXML, d);
    marca(f.Q_ImportaXML, c);
    EXPECT_THROW(f.b_mdeClick(f.b_mde), Abort);
    EXPECT_TRUE(f.redtResultado->toPlainText().endsWith("As chaves selecionadas estão com situação MDe Diferentes. Por favor verifique!"));

    // only the ones in disagreement: their cancellation, which sends nothing
    marca(f.Q_ImportaXML, d, 0);
    // With d unmarked, the marks are on c and a, both in disagreement by now: c from the start and
    // a through the sending above.
    marca(f.Q_ImportaXML, a);
    oferecidos.clear();
    respondeDialogo(inbound::evCancelamentoDesacordo);
    f.b_mdeClick(f.b_mde);
    EXPECT_EQ(preSelecionado, int(inbound::evCancelamentoDesacordo));
    EXPECT_TRUE(travado);
    EXPECT_EQ(registro.envios(edoc::simulador::Operacao::Desacordo).size(), 2u);
    // Still the same three rows, c's own and those of b and a, so the cancellation adds nothing to
    // the history either.
    EXPECT_EQ(historico().size(), 3);
}

// Opens the history from the list and reads it while the dialog is up. Only the events of the
// current record may appear, so the event of the second key serves as the one that must stay out.
TEST_P(ManifestacaoDb, HistoryOfTheCurrentKey)
{
    const QStringList chaves = nfes(2);
    insereEvento(chaves[0], "2");
    insereEvento(chaves[0], "1");
    insereEvento(chaves[1], "3");
    inbound::TF_Nota_Entrada_Novo& f = lista();
    ASSERT_TRUE(f.Q_ImportaXML.locate("chave", chaves[0]));
    QStringList eventos;
    // Starts as true so that the false expected below can only come from the handler having run.
    bool sincronizaVisivel = true;
    dialogs->answerDialog<inbound::TF_HistoricoManifesto>([&](inbound::TF_HistoricoManifesto& h) {
        // The rows are copied out inside the handler, because the dialog and its query are gone
        // once it returns.
        for (int r = 0; r < h.Q_Historico.recordCount(); ++r)
            eventos << db::convert::toString(h.Q_Historico.valueAt(r, h.Q_Historico.fieldByName("descr_evento").index()));
        sincronizaVisivel = h.B_Grava->isVisibleTo(&h);
        return int(QDialog::Accepted);
    });
    f.cxEditRepository1ButtonItem1PropertiesButtonClick(nullptr);
    EXPECT_EQ(eventos, (QStringList{"Confirmação da Operação", "Ciência da Operação"}));   // newest first
    EXPECT_FALSE(sincronizaVisivel);   // only the invoice tab synchronises
    // The global pointer has to be cleared when the dialog closes, or the next user of it would
    // reach a destroyed form.
    EXPECT_EQ(inbound::F_HistoricoManifesto, nullptr);
}

// The "MDe" cell of a manifested row carries the history's button: a click on it opens the key's
// history; a click on the text, or where an unmanifested row has no button, opens nothing.
TEST_P(ManifestacaoDb, HistoryButtonOfTheMdeCell)
{
    const QStringList chaves = nfes(2);
    insereEvento(chaves[0], "2");
    inbound::TF_Nota_Entrada_Novo& f = lista();
    // A fixed, wide window keeps the cells large enough for the offsets used in the clicks to hit
    // what they are meant to.
    f.resize(1600, 900);
    QStringList abertos;
    dialogs->answerDialog<inbound::TF_HistoricoManifesto>([&](inbound::TF_HistoricoManifesto& h) {
        abertos << h.chave;
        return int(QDialog::Accepted);
    });
    int coluna = -1;
    // The column is found by the name of its field and not by a fixed number, so it may move in
    // the grid. A column may have no field, hence the test of the pointer before its name is read.
    for (int c = 0; c < f.view_ImportacaoXml->columnCount(); ++c)
        if (f.view_ImportacaoXml->fieldAt(c) && f.view_ImportacaoXml->fieldAt(c)->fieldName().compare("mdedescricao", Qt::CaseInsensitive) == 0)
            coluna = c;
    ASSERT_GE(coluna, 0);
    auto clica = [&](const QString& chave, bool noBotao) {
        int linha = -1;
        const int campoChave = f.Q_ImportaXML.fieldByName("chave").index();
        for (int r = 0; r < f.Q_ImportaXML.recordCount(); ++r)
            if (db::convert::toString(f.Q_ImportaXML.valueAt(r, campoChave)) == chave)
                linha = r;
        const QModelIndex i = f.view_ImportacaoXml->index(linha, coluna);
        // Scrolling has to come before visualRect, which gives an empty rectangle for a cell that
        // is out of view. The rectangle is in the viewport's coordinates, so the click goes to the
        // viewport and not to the table.
        f.grd_ImportacaoXml->scrollTo(i);
        const QRect celula = f.grd_ImportacaoXml->visualRect(i);
        // Eight pixels in from the right edge hits the button when there is one, and four from the
        // left edge hits the text. A change in the button's size or side has to be followed here.
        const QPoint ponto = noBotao ? QPoint(celula.right() - 8, celula.center().y()) : QPoint(celula.left() + 4, celula.center().y());
        QTest::mouseClick(f.grd_ImportacaoXml->viewport(), Qt::LeftButton, {}, ponto);
    };
    clica(chaves[0], false);
    EXPECT_TRUE(abertos.isEmpty()) << "the text is no button";
    clica(chaves[1], true);
    EXPECT_TRUE(abertos.isEmpty()) << "a key without events has no history button";
    // The click that works comes last. The list is never cleared, so a dialog opened by either
    // earlier click would still be in it and fail the comparison.
    clica(chaves[0], true);
    EXPECT_EQ(abertos, QStringList{chaves[0]});
}

// Tests written with TEST_P run only once their suite is instantiated, so both suites need their
// line here. The plain TEST on the taker does without.
KAVRO_DB_TEST_SUITE(ImportacaoXmlDb);
KAVRO_DB_TEST_SUITE(ManifestacaoDb);
