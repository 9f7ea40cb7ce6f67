// "&Gerar Nota Entrada" on both databases: the gates, the situation at the tax authority, the
// cancelled mark, the version check and what the third-generation import form receives.
#include "FakeFormularios.h"
#include "ImportacaoXmlTestSupport.h"
#include "inbound/workspace/ImportacaoNotaDestinada.h"
#include "platform/db/Transaction.h"
#include "platform/xml/Xml.h"

#include <QTextEdit>
#include <QToolButton>

using namespace kavro;
using namespace kavro::test;
using namespace kavro::inbound;

namespace {

// Fixture for the import of one checked invoice, from the list form's button to a fake import
// form. SetUp gives the supplier the CNPJ that the fake form reports as emitter, so the default
// path reaches the form; a test that wants a refusal spoils one of these. The tests insert rows,
// open the list, check a row and click, then read the outcome in the log text, the dialogs shown,
// the count of fake forms created and the tables. The fake forms live in `fakes`, which each test
// may reconfigure before it clicks.
class ImportacaoNotaDb : public ManifestacaoDb {
protected:
    void SetUp() override
    {
        ManifestacaoDb::SetUp();
        if (IsSkipped())
            return;
        // The supplier is found by this CNPJ: with the column set to NULL the import ends in
        // "Fornecedor não cadastrado!", as RefusalsOfTheDocument shows.
        exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '22333444000181' WHERE ID_ENTIDADE = 1001");
        fakes = std::make_unique<FakesFormularios>();
        // The fake form takes its emitter from here and not from the XML, so the value has to
        // equal the CPF_CNPJ written above.
        fakes->importacaoV3.configura = [](FakeImportacaoV3& f) { f.cnpjEmitente = QStringLiteral("22333444000181"); };
    }
    void TearDown() override
    {
        // Drops the fakes while the base fixture is still up. After a skipped SetUp the pointer is
        // null, and reset does nothing.
        fakes.reset();
        ManifestacaoDb::TearDown();
    }
    // Checks the row of the key and runs the import.
    void importa(inbound::TF_Nota_Entrada_Novo& f, const QString& chave)
    {
        // Localizar reads the list again, so rows inserted after the form was opened are there to
        // be checked. It has to come before marca, which works on the dataset that this click
        // fills.
        f.btnLocalizaClick(f.btnLocaliza);
        ManifestacaoDb::marca(f.Q_ImportaXML, chave);
        f.b_importa_notaClick(f.b_importa_nota);
    }
    // The key's XML stored as a download left it (row 100), read by the import form as a document.
    void guardaXmlLidoPeloFormulario(int id, const QString& chave, const QString& xml)
    {
        // Row 100 has to exist already, as it does after nfes(1): the insert points to it and the
        // update below flags it as downloaded. Calling this before the row is made would leave the
        // XML tied to no listed document.
        db::Query grava(db());
        grava.sql() << "INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO, TIPO_CONSULTA, ARQUIVO_XML)"
                    << " VALUES (:ID, :CHAVE, 100, 'NFE', :XML)";
        grava.paramByName("ID").setAsInteger(id);
        grava.paramByName("CHAVE").setAsString(chave);
        grava.paramByName("XML").setAsString(xml);
        grava.execSql();
        exec("UPDATE KAVRO_FIS.MDE_CONSULTARETORNO SET XML_DOWNLOAD = 'S' WHERE ID_MDECONSULTARETORNO = 100");
        // This replaces the callback set in SetUp instead of adding to it, so the emitter's CNPJ
        // has to be assigned again. The parsed document is thrown away: leXml is there only so
        // that errors raised by xml::parse come out of the form's reading.
        fakes->importacaoV3.configura = [](FakeImportacaoV3& f) {
            f.cnpjEmitente = QStringLiteral("22333444000181");
            f.leXml = [](const QString& texto) {
                pugi::xml_document d;
                xml::parse(d, texto);
            };
        };
    }
    QString situacaoMde(const QString& chave)
    {
        return valor("SELECT SITUACAO_NFE FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", chave).toString();
    }
    // Stays null when the base SetUp skips the test.
    std::unique_ptr<FakesFormularios> fakes;
};

// An NF-e component whose replies are no XML.
class NFeSemResposta : public edoc::TspdNFe {
public:
    QString CNPJ() const override { return kCgc1; }
    QString UF() const override { return QStringLiteral("SP"); }
    QString DiretorioTemplates() const override { return {}; }
    QString ConsultarDistribuicaoDFeChave(const QString&, const QString&, const QString&) override { return QStringLiteral("<html>502"); }
    QString DescompactarXMLZip(const QString&) override { return {}; }
    QString EnviarManifestacaoDestinatario(int, const QString&, const QString&, const QString&, const QString&, int,
                                           const QString&, const QString&) override
    {
        return {};
    }
    void ExportarDanfe(const QString&, const QString&, const QString&, int, const QString&, bool) override {}
};

} // namespace

TEST_P(ImportacaoNotaDb, GatesOfTheCheckedRows)
{
    // The rows are numbered from 100, so the three keys are rows 100, 101 and 102, and the update
    // below cancels the last one.
    const QStringList chaves = nfes(3);
    exec("UPDATE KAVRO_FIS.MDE_CONSULTARETORNO SET SITUACAO_NFE = 'CANCELADA' WHERE ID_MDECONSULTARETORNO = 102");
    inbound::TF_Nota_Entrada_Novo& f = lista();
    EXPECT_THROW(f.b_importa_notaClick(f.b_importa_nota), Abort);
    // Nothing checked is told in the log alone; the count of one dialog further down includes this
    // click and so proves it opened none.
    EXPECT_EQ(f.redtResultado->toPlainText(), "Nenhuma nota foi selecionada para gerar a entrada!");

    f.marcarTodosImportacao(1);   // two authorised and a cancelled one
    f.redtResultado->clear();
    EXPECT_THROW(f.b_importa_notaClick(f.b_importa_nota), Abort);
    // The second refusal is told twice, in the log and as a warning dialog with the same text.
    EXPECT_EQ(f.redtResultado->toPlainText(), "Não é permitido selecionar mais que 1 nota simultaneamente!");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().kind, ui::MessageKind::Warning);
    EXPECT_EQ(dialogs->shown().front().text, "Não é permitido selecionar mais que 1 nota simultaneamente!");
    EXPECT_EQ(fakes->importacaoV3.criados, 0);

    // one authorised beside the cancelled one: the authorised one goes to the form
    ManifestacaoDb::marca(f.Q_ImportaXML, chaves[1], 0);
    // Rows 100 and 102 are still checked here. The click gets through because the cancelled row
    // does not count towards the limit of one, so the limit applies to authorised rows and not to
    // check marks.
    f.b_importa_notaClick(f.b_importa_nota);
    ASSERT_EQ(fakes->importacaoV3.criados, 1);
    EXPECT_EQ(registro.envios(edoc::simulador::Operacao::DistribuicaoChave).front().chave, chaves[0]);
}

TEST_P(ImportacaoNotaDb, TheFormReceivesTheDocument)
{
    const QString chave = nfes(1).front();
    inbound::TF_Nota_Entrada_Novo& f = lista();
    importa(f, chave);
    // the XML was fetched first (the row had none), then handed over
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", chave), 1);
    ASSERT_EQ(fakes->importacaoV3.criados, 1);
    // The order matters: the form has its XML before ExecutaWS runs, and it is shown only after
    // that has finished.
    EXPECT_EQ(fakes->registro->chamadas, (QStringList{"TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.setXml",
                                                      "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.ExecutaWS(NFE)",
                                                      "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.ShowModal"}));
    // the form was released after it closed; its fields as it was shown
    EXPECT_EQ(dialogs->dialogsRun().size(), 1u);
    EXPECT_TRUE(f.vLimpaMemo);
    EXPECT_TRUE(f.redtResultado->toPlainText().isEmpty());   // the refresh after an import clears the log
}

// Work left open on the connection is committed once the gates pass, and the unit that opened it
// goes on: its rollback then covers only what came after.
TEST_P(ImportacaoNotaDb, WorkLeftOpenIsCommittedOnceTheGatesPass)
{
    const QString chave = nfes(1).front();
    inbound::TF_Nota_Entrada_Novo& f = lista();
    // Writes a row unrelated to the import, whose fate tells whether the open work was committed
    // or rolled back.
    auto escreve = [&](int codigo) {
        exec(QString("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (%1, 'PENDENTE', '1')").arg(codigo));
    };
    {
        db::Transaction aberta(db());
        escreve(61);
        // The gate refuses before the commit, so company 61 is still pending and the rollback
        // below removes it.
        EXPECT_THROW(f.b_importa_notaClick(f.b_importa_nota), Abort);   // nothing checked
        aberta.rollback();
    }
    // The helper binds its second argument to :chave whatever the column is; here it carries the
    // CGC "1" of the inserted row.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 61 AND CGC = :chave", "1"), 0);
    {
        db::Transaction aberta(db());
        escreve(62);
        importa(f, chave);
        EXPECT_EQ(fakes->importacaoV3.criados, 1);
        // The import commits the open work yet leaves a transaction open at depth 1, so the guard
        // `aberta` still has something to roll back.
        EXPECT_EQ(db().transactionDepth(), 1);
        aberta.rollback();
    }
    // Company 62 was written before the commit and survives the rollback, whereas 61, refused at
    // the gate, did not.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = 62 AND CGC = :chave", "1"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", chave), 0) << "fetched after the commit";
}

TEST_P(ImportacaoNotaDb, FieldsHandedToTheForm)
{
    const QString chave = nfes(1).front();
    xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo* visto = nullptr;
    // The values are copied while the form is on screen, since it is released once it closes.
    // Afterwards `visto` is only compared with null and must not be dereferenced.
    struct Campos {
        double empresa = 0, fornecedor = 0;
        QString uf, chave, especie, xml;
    } campos;
    // The callback runs in place of the user, at the moment the form is shown, when its fields
    // have been filled.
    dialogs->answerDialog([&](QDialog&) {
        visto = fakes->importacaoV3.ultimo;
        campos = {visto->CodigoEmpresa, visto->codigo_fornecedor, visto->UfEmpresa, visto->nChaveAcesso, visto->nEspecie,
                  visto->xml()};
        return int(QDialog::Accepted);
    });
    inbound::TF_Nota_Entrada_Novo& f = lista();
    importa(f, chave);
    ASSERT_NE(visto, nullptr);
    EXPECT_EQ(campos.empresa, 1);
    // The supplier code handed over is 101, not the entity's id 1001 that SetUp updates.
    EXPECT_EQ(campos.fornecedor, 101);
    EXPECT_EQ(campos.uf, "SP");
    EXPECT_EQ(campos.chave, chave);
    EXPECT_EQ(campos.especie, "NFE");
    EXPECT_TRUE(campos.xml.contains(chave));
}

TEST_P(ImportacaoNotaDb, RefusalsOfTheDocument)
{
    const QStringList chaves = nfes(4);
    // The event "3" is what makes the first key count as disowned; the other keys have no event.
    insereEvento(chaves[0], "3");
    inbound::TF_Nota_Entrada_Novo& f = lista();

    // disowned: refused with the key, the log kept
    importa(f, chaves[0]);
    EXPECT_TRUE(f.redtResultado->toPlainText().endsWith(mensagemEventoRecusado(chaves[0])));
    EXPECT_EQ(fakes->importacaoV3.criados, 0);

    // an emitter that is no supplier
    exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = NULL WHERE ID_ENTIDADE = 1001");
    // Unlike the disowned key, which returns normally, this refusal leaves the click as an Abort.
    EXPECT_THROW(importa(f, chaves[2]), Abort);
    EXPECT_TRUE(f.redtResultado->toPlainText().endsWith("Fornecedor não cadastrado! Chave de Acesso: " + chaves[2]));
    // The form is created before the supplier is looked up, so one exists by now even though the
    // import is refused.
    EXPECT_EQ(fakes->importacaoV3.criados, 1);
    EXPECT_TRUE(dialogs->dialogsRun().empty());   // made but never shown

    // an invoice of the key made since the list was read
    exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '22333444000181' WHERE ID_ENTIDADE = 1001");
    // The steps of importa are written out because the invoice must be inserted between reading
    // the list and clicking. The refusal then has to come from a check made at import time, not
    // from the list.
    f.btnLocalizaClick(f.btnLocaliza);
    ManifestacaoDb::marca(f.Q_ImportaXML, chaves[1]);
    insereNota({.empresa = 1, .numero = 777, .chave = chaves[1]});
    EXPECT_THROW(f.b_importa_notaClick(f.b_importa_nota), Abort);
    EXPECT_TRUE(f.redtResultado->toPlainText().contains("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema"));
    EXPECT_TRUE(f.redtResultado->toPlainText().contains("Documento: 777"));
    EXPECT_TRUE(dialogs->dialogsRun().empty());
}

// A stored NF-e nested 200,000 levels before <NFe> (as an import of old could store one): the form's
// reading refuses it with the limit, the log says so with the key, and the import stops.
TEST_P(ImportacaoNotaDb, AStoredDocumentNestedBeyondTheLimitIsRefusedWithTheLimit)
{
    const QString chave = nfes(1).front();
    QString profundo = nfeTeste(chave, kCgc1);
    const QString abertura = QStringLiteral("versao=\"4.00\">");
    // Both runs of tags go right after the first versao="4.00">, so they balance and the document
    // stays well formed. Depth is then the only ground for refusing it.
    profundo.insert(profundo.indexOf(abertura) + abertura.size(), QStringLiteral("<x>").repeated(200000) + QStringLiteral("</x>").repeated(200000));
    guardaXmlLidoPeloFormulario(950, chave, profundo);
    inbound::TF_Nota_Entrada_Novo& f = lista();
    EXPECT_THROW(importa(f, chave), Abort);
    const QString log = f.redtResultado->toPlainText();
    // The limit quoted is 256 levels, far below the 200,000 stored. On failure only the last 300
    // characters of the log are printed.
    EXPECT_TRUE(log.contains(QStringLiteral("256 níveis"))) << qPrintable(log.right(300));
    EXPECT_TRUE(log.contains(chave));
    EXPECT_TRUE(dialogs->dialogsRun().empty()) << "the form is never shown";
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", chave), 0);
}

// A stored NF-e broken inside a start tag: the form's log tells the fault and where it is in our words,
// never the parser's.
TEST_P(ImportacaoNotaDb, ABrokenStoredDocumentIsToldInPortugueseWithItsPosition)
{
    const QString chave = nfes(1).front();
    QString quebrado = nfeTeste(chave, kCgc1);
    const qsizetype inicio = quebrado.indexOf(QLatin1String("<infNFe"));
    // indexOf gives -1 when the tag is missing, and the insertion below would then break some
    // other place in the text.
    ASSERT_GT(inicio, 0);
    // "<infNFe" has 7 characters, so the stray sign lands right behind the element name, giving
    // "<infNFe<".
    quebrado.insert(inicio + 7, QLatin1Char('<'));
    guardaXmlLidoPeloFormulario(951, chave, quebrado);
    inbound::TF_Nota_Entrada_Novo& f = lista();
    EXPECT_THROW(importa(f, chave), Abort);
    const QStringList log = f.redtResultado->toPlainText().split('\n');
    // the position is the byte of the stray "<" in the document as read, counted from 1
    const qsizetype posicao = quebrado.left(inicio + 7).toUtf8().size() + 1;
    // The position counts UTF-8 bytes, not characters. If the tag began at index 100 with only
    // ASCII before it, the 107 bytes up to the stray sign would give position 108; each accented
    // letter before it would add one more.
    EXPECT_EQ(log.back().toStdString(), QStringLiteral("Erro ao importar XML: XML inválido: marca de abertura de elemento malformada (posição %1). - Chave de "
                                         "Acesso: %2")
                              .arg(posicao)
                              .arg(chave)
                              .toStdString());
    EXPECT_FALSE(f.redtResultado->toPlainText().contains(QLatin1String("Error parsing")));
}

TEST_P(ImportacaoNotaDb, CancelledCodesMarkTheRow)
{
    struct Caso {
        const char* cStat;       // the reply's status, or the summary's situation
        bool cancelada;
    } const casos[] = {{"653", true}, {"101", true}, {"135", true}, {"151", true}, {"2", true}, {"3", true},
                       {"100", false}, {"138", false}};
    // Each case takes its own number, from 500 to 507, so every key is new and no mark left by an
    // earlier case can affect the next.
    int n = 500;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cStat);
        const QString chave = nfes(1, n++).front();
        registro.responde(edoc::simulador::Operacao::DistribuicaoChave, QString::fromLatin1(c.cStat), "resposta");
        // Lets go of the form of the previous case, so that its log does not carry over into this
        // one.
        liberaForm();
        inbound::TF_Nota_Entrada_Novo& f = lista();
        // Some replies stop the import with Abort and others may let it run on. Either is accepted
        // here, because the case is judged by the mark on the row and by the log.
        try {
            importa(f, chave);
        } catch (const Abort&) {
        }
        // The mark has to be in the table even when the import was aborted, so it must not be lost
        // with the refusal.
        EXPECT_EQ(situacaoMde(chave), c.cancelada ? "CANCELADA" : "AUTORIZADA");
        if (c.cancelada) {
            EXPECT_TRUE(f.redtResultado->toPlainText().endsWith("Essa NFe foi cancelada na SEFAZ! Chave de acesso: " + chave));
        }
    }
}

TEST_P(ImportacaoNotaDb, AnUnreadableSituationStopsTheImport)
{
    const QString chave = nfes(1).front();
    inbound::TF_Nota_Entrada_Novo& f = lista();
    // The factory is shared by the whole process, so the old one is kept and put back.
    // EXPECT_THROW catches whatever the import throws, so the restoring line is reached even when
    // the expectation fails.
    const auto anteriores = edoc::fabricasComponentesFiscais().nfe;
    edoc::fabricasComponentesFiscais().nfe = [](int) { return std::unique_ptr<edoc::TspdNFe>(new NFeSemResposta); };
    EXPECT_THROW(importa(f, chave), Abort);
    edoc::fabricasComponentesFiscais().nfe = anteriores;
    EXPECT_TRUE(f.redtResultado->toPlainText().endsWith(
        "Não foi possível obter a situação do documento na SEFAZ. Tente novamente mais tarde. Chave de acesso: " + chave));
    // Not knowing the situation must not count as cancelled: the row keeps its state, no XML is
    // fetched and no form is created, so the user can try again later.
    EXPECT_EQ(situacaoMde(chave), "AUTORIZADA");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", chave), 0);
    EXPECT_EQ(fakes->importacaoV3.criados, 0);

    // a reply without any status neither passes
    registro.responde(edoc::simulador::Operacao::DistribuicaoChave, "", "");
    // This goes through the restored factory. The row is still listed as authorised after the
    // first attempt, so it can be checked a second time.
    EXPECT_THROW(importa(f, chave), Abort);
    EXPECT_EQ(fakes->importacaoV3.criados, 0);
}

TEST_P(ImportacaoNotaDb, VersionOfEachLayout)
{
    const QString gtve = chaveValida("33444555000181", 600, "64");
    // The row is needed by the last part of the test, where the refused document's key is marked
    // in this table.
    insereMde(600, 1, gtve, "CTE");
    PartesCTe p;
    struct Caso {
        const char* nome;
        QString texto, especie, esperado;
    } const casos[] = {
        {"NF-e 3.10", nfeTeste("1", kCgc1, "1", 1, "3.10"), "NFE", "3.10"},
        {"NF-e 4.00", nfeTeste("1", kCgc1), "NFE", "4.00"},
        {"NF-e 3.10 and 4.00", nfeTeste("1", kCgc1, "1", 1, "3.10").replace("<protNFe versao=\"3.10\"", "<protNFe versao=\"4.00\""),
         "NFE", "4.00"},
        {"NF-e 2.00", nfeTeste("1", kCgc1, "1", 1, "2.00"), "NFE", "2.00"},
        {"CT-e 3.00", cteTeste("1", p, "3.00"), "CTE", "3.00"},
        {"CT-e 4.00", cteTeste("1", p, "4.00"), "CTE", "4.00"},
        {"CT-e 2.00", cteTeste("1", p, "2.00"), "CTE", "2.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The function only reports the version and does not judge it: 2.00 comes back like the
        // others, and refusing it is left to the caller. When a 3.10 invoice carries a 4.00
        // protocol, 4.00 is the answer.
        EXPECT_EQ(verificarVersaoXml(c.texto, c.especie, "1", log()), c.esperado);
    }
    // the CT-e the import takes
    for (const char* v : {"3.00", "4.00"})
        EXPECT_NO_THROW(carregarXmlCTe(cteTeste("1", p, v), "CTE", "1", nullptr, log())) << v;
    // Empties the captured log so that the line read below can only come from the refused call.
    linhas.clear();
    EXPECT_THROW(carregarXmlCTe(cteTeste("1", p, "2.00"), "CTE", "1", nullptr, log()), Abort);
    EXPECT_EQ(linhas.back().texto, "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!");

    // a GTVe is marked and leaves the list
    linhas.clear();
    EXPECT_THROW(verificarVersaoXml("<GTVeProc versao=\"4.00\"><GTVe/></GTVeProc>", "CTE", gtve, log()), Abort);
    // The whole list is compared, so an extra line, a changed order or another colour fails too.
    EXPECT_EQ(linhas, std::vector<Linha>({{"Erro ao importar XML - Tipo GTVe!", CorMensagem::Vermelho},
                                           {"Chave de Acesso Removida da Listagem, Clique no botão Localizar para atualizar!",
                                            CorMensagem::Preto}}));
    // Three columns change together: the situation names the type, the XML is flagged as invalid
    // and the import is told to ignore the row.
    EXPECT_EQ(valor("SELECT SITUACAO_NFE FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", gtve).toString(), "GTVe");
    EXPECT_EQ(valor("SELECT ARQUIVO_XML_INVALIDO FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", gtve).toString(), "S");
    EXPECT_EQ(conta("SELECT IGNORAR_IMPORTACAO FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :chave", gtve), 1);
}

TEST_P(ImportacaoNotaDb, AnNFeOfAnOldLayoutIsRefusedBeforeAnyCheck)
{
    const QString chave = chaveValida("22333444000181", 700);
    // The simulator holds this 3.10 document for the key, so the import fetches it like any other
    // before looking at its version.
    registro.adicionaXml(nfeTeste(chave, kCgc1, "22333444000181", 1, "3.10"));
    insereMde(700, 1, chave);
    inbound::TF_Nota_Entrada_Novo& f = lista();
    EXPECT_THROW(importa(f, chave), Abort);
    const QStringList log = f.redtResultado->toPlainText().split('\n');
    ASSERT_GE(log.size(), 2);
    // Two lines are written for one refusal: the reason comes first, then the line for the
    // interrupted operation. The reason is therefore next to last.
    EXPECT_EQ(log[log.size() - 2], "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! Chave de Acesso: " + chave);
    EXPECT_EQ(log.back(), "Erro ao importar XML: Operação interrompida - Chave de Acesso: " + chave);
    EXPECT_EQ(fakes->importacaoV3.criados, 0);
}

// A listed document whose XML was never downloaded: the line says so, in Portuguese, with the key.
TEST_P(ImportacaoNotaDb, ADocumentWithoutItsXmlSaysItIsNotDownloaded)
{
    const QString chave = chaveValida("22333444000181", 710);
    insereMde(710, 1, chave);
    // Calls the import directly, because the button fetches a lacking XML first and would not
    // reach this state. No row in MDE_XMLNFE was inserted for the key.
    EXPECT_THROW(importarXmlNotaDestinada({.codigoEmpresa = 1, .ufEmpresa = QStringLiteral("SP"), .chave = chave, .especie = QStringLiteral("NFE")},
                                          nullptr, log()),
                 Abort);
    // Comparing the full list also proves that no second, generic error line follows the
    // explanation.
    EXPECT_EQ(linhas, std::vector<Linha>({{"O XML deste documento ainda não foi baixado; faça o download do XML antes de importar. "
                                           "Chave de Acesso: " + chave,
                                           CorMensagem::Vermelho}}));
    EXPECT_EQ(fakes->importacaoV3.criados, 0);
}

// The bodies above are parameterised, so they run only through this instantiation, once for each
// database; a new TEST_P on this fixture is picked up without further registration.
KAVRO_DB_TEST_SUITE(ImportacaoNotaDb);
