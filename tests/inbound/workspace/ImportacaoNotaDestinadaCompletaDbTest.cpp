// A public NF-e imported whole from the list of addressed documents: the third-generation form the
// factory makes, its category mapped and saved, the invoice closed by the workspace and confirmed.
#include "ImportacaoXmlTestSupport.h"
#include "OutraEstacaoImportacao.h"
#include "ScopedSettings.h"
#include "framework/widgets/FormFactory.h"
#include "platform/core/Exceptions.h"
#include "support/Fixtures.h"
#include "platform/db/MemDataset.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

using namespace kavro;
using namespace kavro::test;

namespace {

// Runs imports from the list of addressed documents through the real third-generation form and a
// real database, then checks what was stored. A test prepares the master data, puts the document
// in the list with listada or through a manual file, and arms gravaAoMostrar before it clicks the
// import. When the form opens, the armed callback fills it in, lets the test look at its engine
// and saves. Failures inside the form are collected in erros, since the callback lets neither
// Abort nor Error out. Tests that loop over cases have to clear that list, the dialogs and the
// document rows themselves.
const char* const kNfePublica = "nfelib/nfelib/nfe/samples/v4_0/leiauteNFe/35180834128745000152550010000476861118934859-nfe.xml";
// Files the sample in the list and finds the saved invoice again, so it has to be the key written
// in the sample's XML.
const QString kChavePublica = QStringLiteral("35180834128745000152550010000476861118934859");

// Adds to the base fixture the real import form, the master data the sample needs and the steps
// from the list to the saved invoice.
class ImportacaoCompletaDb : public ManifestacaoDb {
protected:
    // The rows of a statement (the fixture's own `linhas` is the result log).
    QStringList tabela(const char* sql) const { return DbTest::linhas(db(), QString::fromUtf8(sql)); }
    // The emitter as supplier 101, one material per supplier code and the category's mapping.
    void cadastros(const QString& texto)
    {
        // The company is the sample's recipient.
        exec("UPDATE KAVRO_FIS.EMPRESA SET CGC = '95398560000152' WHERE CODIGO_EMPRESA = 1");
        // Entity and supplier 101 both take the CNPJ of the sample's emitter, so that the import
        // can find the supplier from the document.
        exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '34128745000152' WHERE ID_ENTIDADE = 1001");
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET CGC = '34128745000152', UF = 'SP' WHERE CODIGO_FORNECEDOR = 101");
        // The entity's one supplier (104 shares it in the common data).
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET ID_ENTIDADE = 1002 WHERE CODIGO_FORNECEDOR = 104");
        // Category 40 ties the set-up together: the mappings of operations and tax situations
        // below belong to it, and the tests type it into the form.
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD) VALUES (40, 'REVENDA', 1)");
        exec("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('UN', 'Unidade')");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)");
        // Materials are numbered from 7000 in document order, one for each product code tag found.
        // The public sample has 41 items, which gives 7000 to 7040.
        int material = 7000;
        for (qsizetype i = texto.indexOf(QStringLiteral("<cProd>")); i >= 0; i = texto.indexOf(QStringLiteral("<cProd>"), i + 1)) {
            // Seven is the length of the opening tag, so the code runs from there to the next "<".
            // A product tag around A1 gives A1.
            const qsizetype inicio = i + 7;
            const QString codigo = texto.mid(inicio, texto.indexOf(QLatin1Char('<'), inicio) - inicio);
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, APLICACAO_DIRETA, CODIGO_ALMOXARIFADO)"
                                " VALUES (%1, 'Material %1', 'UN', 'D', 0, 1)").arg(material));
            // Each material gets a stock row in warehouse 1 and a conversion factor of 1 for UN,
            // so a quantity given in that unit stays as it is.
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (%1, 1)").arg(material));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL_UNIDADE_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (%1, 'UN', 1)").arg(material));
            // Links the supplier's own code to the new material; this row is what turns an item of
            // the XML into a material of the company. The code is filled in last, so a percent
            // sign in it is not taken for a placeholder.
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (%1, 101, '%2')")
                     .arg(material)
                     .arg(codigo));
            ++material;
        }
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (1102, 'Compra', 'FE', 'E')");
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES (1403, 'Compra ST', 'FE', 'E')");
        // Maps the supplier's operation to the company's entry operation within the category: 5101
        // becomes 1102 here and 5401 becomes 1403 below.
        exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
             " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 40, '5101', '1102')");
        exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
             " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (2, 40, '5401', '1403')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO) VALUES ('090', 'Outras', 3)");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, OPERACAO) VALUES ('49', 'Outras', 3, 'E')");
        exec("INSERT INTO KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, OPERACAO)"
             " VALUES ('98', 'Outras', 3, 'E')");
        // The counter runs on through three tables: 1 to 10 for the first mapping, 11 to 13 for
        // the IPI and 14 to 16 for PIS and COFINS. The ids need to be unique within their own
        // table only.
        int id = 1;
        // Codes are listed with three digits and with two, and each leads to the single target 090
        // inserted above. A code missing here would have no mapping in category 40.
        for (const char* de : {"000", "020", "040", "070", "500", "540", "00", "20", "40", "70"})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA)"
                                " VALUES (%1, 40, '%2', '090')").arg(id++).arg(QLatin1String(de)));
        for (const char* de : {"051", "053", "049"})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE,"
                                " CODIGO_SITUACAO_IPI_PARA) VALUES (%1, 40, '%2', '49')").arg(id++).arg(QLatin1String(de)));
        for (const char* de : {"01", "06", "09"})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.DEPARA_ST_PIS_COFINS (ID_DEPARA_ST_PIS_COFINS, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_PIS_COFINS_DE,"
                                " CODIGO_ST_PIS_COFINS_PARA) VALUES (%1, 40, '%2', '98')").arg(id++).arg(QLatin1String(de)));
    }
    // The addressed document with its XML already fetched, known to the tax authority.
    void listada(const QString& texto, const QString& chave, int id, const QString& especie, const QString& emitente)
    {
        registro.adicionaXml(texto);
        insereMde(id, 1, chave, especie);
        db::Query mde(db());
        // Marks the document as downloaded and names its emitter, so the row looks like one whose
        // XML was fetched earlier.
        mde.sql() << "UPDATE KAVRO_FIS.MDE_CONSULTARETORNO SET XML_DOWNLOAD = 'S', CNPJ_EMITENTE = :CNPJ WHERE ID_MDECONSULTARETORNO = :ID";
        mde.paramByName("CNPJ").setAsString(emitente);
        mde.paramByName("ID").setAsFloat(id);
        mde.execSql();
        db::Query grava(db());
        // The id is bound once and used for both the XML row and the MD-e row it belongs to. The
        // text is stored unchanged, which lets a test compare it with the XML kept in the invoice.
        grava.sql() << "INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO, TIPO_CONSULTA, ARQUIVO_XML)"
                    << " VALUES (:ID, :CHAVE, :ID, :ESPECIE, :XML)";
        grava.paramByName("ID").setAsFloat(id);
        grava.paramByName("CHAVE").setAsString(chave);
        grava.paramByName("ESPECIE").setAsString(especie);
        grava.paramByName("XML").setAsString(texto);
        grava.execSql();
    }
    // The import form, once shown, gets today as entry date and `categoria`, then saves; `lido` sees it
    // after the category's mapping. What stopped it lands in `erros`.
    void gravaAoMostrar(const QString& categoria, std::function<void(xmlimport::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo&)> lido)
    {
        // The callback is only stored here and runs later, when the form opens, so the category
        // and the function are captured by value. Locals that the function itself refers to must
        // live until the import click returns.
        dialogs->answerDialog([this, categoria, lido](QDialog& d) {
            auto* form = dynamic_cast<xmlimport::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo*>(&d);
            // A dialog of another type is answered with Rejected and is not touched.
            if (!form)
                return int(QDialog::Rejected);
            try {
                // The order matters: the exit handler maps the document by the category just
                // typed, the test's function then sees the mapped data, and the save comes last.
                form->setDataEntrada(hoje());
                form->setCategoriaEntrada(categoria);
                form->edt_CategoriaEntradaExit(nullptr);
                lido(*form);
                form->B_GravaClick(nullptr);
            } catch (const Abort&) {
                // An Abort is noted with the texts of the dialogs shown so far, because those hold
                // the reason; other errors bring their own message.
                erros << QStringLiteral("abort: ") + dialogs->texts().join(QStringLiteral(" | "));
            } catch (const Error& e) {
                erros << e.message();
            }
            // Accepted is returned after a failure too, so the outcome has to be judged from erros
            // and the database and not from the dialog's result.
            return int(QDialog::Accepted);
        });
    }
    // The document checked in the list and "Gerar Nota Entrada".
    void importaDaLista(const QString& chave)
    {
        inbound::TF_Nota_Entrada_Novo& f = lista();
        // The search comes first because the document can be marked only once it is in the list's
        // dataset.
        f.btnLocalizaClick(f.btnLocaliza);
        ManifestacaoDb::marca(f.Q_ImportaXML, chave);
        f.b_importa_notaClick(f.b_importa_nota);
    }
    // Grows with each failed save and is not emptied by the helpers.
    QStringList erros;
    // Installs the real form's factory for as long as the fixture lives, so the code under test
    // opens the form itself and not a fake.
    framework::ScopedFormFactory<xmlimport::INota_Entrada_DE_PARA_Produtos_V3_Novo> real_{xmlimport::criaImportacaoV3};
};

} // namespace

TEST_P(ImportacaoCompletaDb, ThePublicNfeBecomesAWholeInvoiceFromTheList)
{
    const QString texto = leTexto(fixturePath(QString::fromLatin1(kNfePublica)));
    // An empty text means the sample could not be read, and the checks below would then say
    // nothing about the import.
    KAVRO_REQUIRE_FIXTURE(!texto.isEmpty(), kNfePublica);
    cadastros(texto);
    listada(texto, kChavePublica, 300, QStringLiteral("NFE"), QStringLiteral("34128745000152"));
    // Starts at -1 so that a form that never opened can be told from one that mapped no items.
    int mapeados = -1;
    gravaAoMostrar(QStringLiteral("40"), [&](auto& form) { mapeados = form.motor().tabelas.RxMemoryData.recordCount(); });
    importaDaLista(kChavePublica);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(mapeados, 41);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", kChavePublica), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA I JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                    " WHERE N.CHAVE_ACESSO_NFE = :chave", kChavePublica),
              41);
    EXPECT_EQ(valor("SELECT NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", kChavePublica).toString(), QStringLiteral("47686"));
    // The header as the document states it, the whole XML kept.
    EXPECT_EQ(tabela("SELECT NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, TOTAL_PRODUTOS, DESCONTOS, SUBSTITUICAO_ICMS,"
                     " VALOR_TOTAL, IMPORTADA FROM KAVRO_MAT.NOTA_ENTRADA"),
              QStringList{QStringLiteral("47686|1|101|40|3115.23|126.89|263.58|3251.92|1")});
    EXPECT_EQ(valor("SELECT ARQUIVO_XML FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", kChavePublica).toString(), texto);
    // The one duplicate as its title.
    EXPECT_EQ(tabela("SELECT NUMERO_TITULO, VALOR, DATA_VENCIMENTO, CODIGO_FORNECEDOR, ORIGEM FROM KAVRO_FIN.TITULO_PAGAR"),
              QStringList{QStringLiteral("47686-1|3251.92|") + QDate(2018, 9, 19).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("|101|M")});
    // Closed by the workspace's editor: its items are its products and its title its total, nothing diverges.
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", kChavePublica).toString(), QStringLiteral("F"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D JOIN KAVRO_MAT.NOTA_ENTRADA N"
                    " ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA WHERE N.CHAVE_ACESSO_NFE = :chave", kChavePublica),
              0);
    // The success message is the sole text shown, so the import asked nothing and warned of
    // nothing on the way.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Documento 47686 - Dados Importados com sucesso.")});
    // The recipient's confirmation, once, in the history.
    EXPECT_EQ(historico(), QStringList{kChavePublica + QStringLiteral("/1/ANA")});
}

// Two clerks generate the invoice of one document, reached from the list or from a file imported by
// hand into it: the other workstation books it after this one's save checked the key and before it
// writes; this one is refused with that invoice named and nothing of it stays, the other's invoice
// and title alone.
TEST_P(ImportacaoCompletaDb, AnotherWorkstationBookingTheDocumentMidSaveLeavesOnlyItsInvoice)
{
    const QString texto = leTexto(fixturePath(QString::fromLatin1(kNfePublica)));
    KAVRO_REQUIRE_FIXTURE(!texto.isEmpty(), kNfePublica);
    cadastros(texto);
    // The second workstation needs a connection of its own, because a booking made on the first
    // one would not compete with its transaction. The guard below closes it on every way out, a
    // failed ASSERT included.
    const db::Database outra = database().openAnother(QStringLiteral("segunda_estacao"));
    const db::ScopeExit fecha{[] { db::Database::close(QStringLiteral("segunda_estacao")); }};
    // Sequence 9001 marks the other workstation's invoice, and yesterday's entry date must turn up
    // in the refusal this clerk gets.
    const NotaOutraEstacao deOutra{9001, QStringLiteral("47686"), hoje().addDays(-1), 3251.92};
    QTemporaryDir pasta;
    // Both rounds meet at the same list and the same save; they differ in how the document gets
    // there.
    for (const bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "arquivo importado à mão, depois a lista" : "documento da lista");
        // Rows that refer to others go first: titles before invoices, stored XMLs before their
        // MD-e rows. The second round thus starts without the invoice the first one left.
        for (const char* t : {"KAVRO_FIN.TITULO_PAGAR", "KAVRO_MAT.NOTA_ENTRADA", "KAVRO_FIS.MDE_XMLNFE", "KAVRO_FIS.MDE_CONSULTARETORNO"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        erros.clear();
        dialogs->clear();
        inbound::TF_Nota_Entrada_Novo& f = lista();
        if (manual) {
            // "Importar XML manual para base" with the supplier's file
            const QString caminho = pasta.filePath(QStringLiteral("nfe.xml"));
            QFile arquivo(caminho);
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
            arquivo.write(texto.toUtf8());
            arquivo.close();
            registro.adicionaXml(texto);
            // The answer to the file dialog has to be ready before the click that opens it.
            dialogs->answerFiles({caminho});
            f.btnImportarManual->click();
            // Stops the round when the file was not stored, showing the form's log, since the list
            // would have nothing to import.
            ASSERT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", kChavePublica), 1) << f.redtResultado->toPlainText().toStdString();
            // The sample was issued in 2018, so the list's start date is moved back to bring it
            // into range.
            f.cxDataInicial->setDate(QDate(2018, 8, 1));
        } else {
            listada(texto, kChavePublica, 300, QStringLiteral("NFE"), QStringLiteral("34128745000152"));
        }
        // Counts how often the save reaches the step watched below; one pass is expected.
        int vezes = 0;
        // On SQLite the import's unit holds the database's write lock from its start: the other
        // workstation's booking waits for it (briefly here) and is refused, and this clerk's invoice
        // is the one.
        ScopedSettings espera;
        espera.set(QStringLiteral("database/lock_timeout"), 150);
        QString recusaDaOutra;
        gravaAoMostrar(QStringLiteral("40"), [&](auto& form) {
            // Set after the mapping and before the save, from inside the armed callback. It lets
            // the other workstation act at an exact step of this save, with no threads or waiting
            // times to tune.
            form.motor().gravacao().observa = [&](const QString& passo, int) {
                // The counter is raised only when the step's name matches, because the second
                // condition is not evaluated otherwise. The first pass books the document and
                // later ones would just be counted.
                if (passo == QLatin1String("travaChave") && vezes++ == 0) {
                    try {
                        outraEstacaoImporta(outra, 1, kChavePublica, deOutra);
                    } catch (const Error& e) {
                        // Caught here so that the other workstation's refusal does not break into
                        // this clerk's save as if it were its own error.
                        recusaDaOutra = e.message();
                    }
                }
            };
        });
        // Repeats the steps of importaDaLista on the form already at hand, which keeps the start
        // date set for the manual round.
        f.btnLocalizaClick(f.btnLocaliza);
        ManifestacaoDb::marca(f.Q_ImportaXML, kChavePublica);
        f.b_importa_notaClick(f.b_importa_nota);
        EXPECT_EQ(vezes, 1);
        if (!isPostgres()) {
            EXPECT_EQ(recusaDaOutra, QStringLiteral("Outra sessão está gravando no banco de dados: o documento de chave de acesso %1 não "
                                                    "pôde ser importado agora. Tente de novo quando ela terminar.")
                                         .arg(kChavePublica));
            EXPECT_EQ(erros, QStringList{}) << erros.join(QLatin1Char('\n')).toStdString();
            const QStringList notas = tabela("SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA");
            ASSERT_EQ(notas.size(), 1);
            // The sole invoice must be this clerk's, whatever number it received; 9001 would mean
            // that the other booking had got through.
            EXPECT_FALSE(notas[0].startsWith(QStringLiteral("9001|"))) << notas[0].toStdString();
            // The part after OR is false for a real key and is there to use the parameter, which
            // the counting helper expects in the statement.
            EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 9001 OR :chave IS NULL", kChavePublica), 0);
            continue;
        }
        // Here the other workstation's booking succeeds in the middle of the save, so the refusal
        // falls on this clerk and names the invoice and its entry date.
        EXPECT_EQ(recusaDaOutra, QString());
        EXPECT_EQ(erros, QStringList{QStringLiteral("Erro ao importar nota 47686 - ") + recusaChaveImportada(QStringLiteral("47686"), deOutra.entrada)})
            << erros.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(tabela("SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA"), QStringList{QStringLiteral("9001|47686")});
        EXPECT_EQ(tabela("SELECT SEQUENCIAL_NOTA_ENTRADA, VALOR FROM KAVRO_FIN.TITULO_PAGAR"), QStringList{QStringLiteral("9001|3251.92")});
        // Counts the whole table: the other booking writes no items, so one found here would be
        // left over from the refused save.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE 1 = 1 OR :chave IS NULL", kChavePublica), 0);
        EXPECT_EQ(historico(), QStringList{}) << "no confirmation is sent for an invoice this clerk did not make";
    }
}

// The listed document refused before anything is written: addressed to another company, or issued in
// homologation for a company whose NF-e environment is production or unknown.
TEST_P(ImportacaoCompletaDb, ThePublicNfeOfAnotherRecipientOrWithoutFiscalValueIsRefused)
{
    const QString publica = leTexto(fixturePath(QString::fromLatin1(kNfePublica)));
    KAVRO_REQUIRE_FIXTURE(!publica.isEmpty(), kNfePublica);
    cadastros(publica);
    // Works on a copy, and the replacement changes each place where the environment is written as
    // 1, so the document does not contradict itself.
    const QString homologacao = QString(publica).replace(QStringLiteral("<tpAmb>1</tpAmb>"), QStringLiteral("<tpAmb>2</tpAmb>"));
    // Each case pairs a document with a company set-up. The first changes the recipient's company;
    // the other two keep the right company and vary its environment.
    const struct {
        const char* caso;
        QString texto;
        const char* cgcEmpresa;
        int ambiente;   // the company's IDENTIFICACAO_AMBIENTE_NFE; 0: no parameters row
        const char* mensagem;
    } casos[] = {
        {"outro destinatário", publica, "44555666000199", 2, "CNPJ do Destinatário da Nota não confere com a Empresa selecionada."},
        {"homologação", homologacao, "95398560000152", 1,
         "Documento emitido em ambiente de homologação - SEM VALOR FISCAL: não pode ser lançado numa empresa cujo ambiente da NF-e é produção."},
        {"homologação, empresa sem parâmetros", homologacao, "95398560000152", 0,
         "Documento emitido em ambiente de homologação - SEM VALOR FISCAL: não pode ser lançado numa empresa cujo ambiente da NF-e não é "
         "homologação nos parâmetros da NF-e."},
    };
    // Goes up with each case, so the rows of a new listing do not reuse the ids of the last one.
    int id = 300;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec(QStringLiteral("UPDATE KAVRO_FIS.EMPRESA SET CGC = '%1' WHERE CODIGO_EMPRESA = 1").arg(QLatin1String(c.cgcEmpresa)));
        // The parameters row is removed in each case, and with 0 it stays away. That gives the
        // case of an unknown environment, which is not the same as production.
        exec("DELETE FROM KAVRO_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        if (c.ambiente != 0)
            exec(QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, %1)").arg(c.ambiente));
        erros.clear();
        // One row a key in the MD-e list and in the stored XMLs: each case lists the document anew.
        exec("DELETE FROM KAVRO_FIS.MDE_XMLNFE");
        exec("DELETE FROM KAVRO_FIS.MDE_CONSULTARETORNO");
        listada(c.texto, kChavePublica, id++, QStringLiteral("NFE"), QStringLiteral("34128745000152"));
        // Nothing needs to be looked at before the save; the form is still filled in and told to
        // save, so the refusal has to come from the import.
        gravaAoMostrar(QStringLiteral("40"), [](auto&) {});
        importaDaLista(kChavePublica);
        EXPECT_TRUE(erros.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.mensagem))) << erros.join(QStringLiteral("\n")).toStdString();
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", kChavePublica), 0);
        // Items carry no key of their own, so the whole table is counted; no items are planted
        // before this test.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE 1 = 1 OR :chave IS NULL", kChavePublica), 0);
    }
}

// The manual-file road: the file chosen in "Importar XML manual para base", then taken from the list
// and saved through the real import form. The engine's checks of the document and the company on
// that road; a refused document writes no invoice and no item.
TEST_P(ImportacaoCompletaDb, TheManualFileRoadChecksTheDocumentAndTheCompany)
{
    const QString publica = leTexto(fixturePath(QString::fromLatin1(kNfePublica)));
    KAVRO_REQUIRE_FIXTURE(!publica.isEmpty(), kNfePublica);
    cadastros(publica);
    const QString homologacao = QString(publica).replace(QStringLiteral("<tpAmb>1</tpAmb>"), QStringLiteral("<tpAmb>2</tpAmb>"));
    // Turns the sample into a document its supplier issued as an inbound one, which leads to a
    // question and not to an outright refusal.
    const QString entrada = QString(publica).replace(QStringLiteral("<tpNF>1</tpNF>"), QStringLiteral("<tpNF>0</tpNF>"));
    const QString outroEspaco = QString(publica).replace(QStringLiteral("http://www.portalfiscal.inf.br/nfe"), QStringLiteral("http://example.invalid/not-nfe"));
    QString impostoDepoisDeFilho = publica;
    // The inner search starts the outer one at the first item, so the value changed is that item's
    // and not one of the totals. Seven is the tag's length. A value 10.00 becomes an empty child
    // element followed by -10.00, and the text after the child must still be read.
    impostoDepoisDeFilho.replace(impostoDepoisDeFilho.indexOf(QStringLiteral("<vICMS>"), impostoDepoisDeFilho.indexOf(QStringLiteral("<det "))), 7,
                                 QStringLiteral("<vICMS><x/>-"));
    // The sample's 41 items repeated to 991, numbered again.
    QString itens991 = publica;
    {
        // The block reaches from the first item to the end of the last closing tag, whose six
        // characters are added to the position found.
        const qsizetype inicio = publica.indexOf(QStringLiteral("<det nItem=\"1\">"));
        const qsizetype fim = publica.lastIndexOf(QStringLiteral("</det>")) + 6;
        const QString dets = publica.mid(inicio, fim - inicio);
        QStringList itens;
        // Cuts the block into single items. Each turn takes one item up to its closing tag and
        // moves to the next opening tag; a search that finds none gives -1 and ends the loop.
        for (qsizetype i = 0; i >= 0 && i < dets.size();) {
            const qsizetype f = dets.indexOf(QStringLiteral("</det>"), i) + 6;
            itens << dets.mid(dets.indexOf(QStringLiteral("<det "), i), f - dets.indexOf(QStringLiteral("<det "), i));
            i = dets.indexOf(QStringLiteral("<det "), f);
        }
        QString repetidos;
        for (int n = 0; n < 991; ++n) {
            // Walks through the 41 items again and again. Index 41 is the first item once more,
            // numbered 42, and index 990 is the seventh, numbered 991, one above the limit of 990.
            QString item = itens[n % itens.size()];
            // Replaces just the opening tag with its new number, so the numbering has no repeats
            // and the count is the one thing out of order.
            item.replace(0, item.indexOf(QLatin1Char('>')) + 1, QStringLiteral("<det nItem=\"%1\">").arg(n + 1));
            repetidos += item;
        }
        // The copy has not been changed yet, so the positions measured in the sample still fit it.
        itens991.replace(inicio, fim - inicio, repetidos);
    }
    const QString homologacaoRecusada = QStringLiteral("Documento emitido em ambiente de homologação - SEM VALOR FISCAL: não pode ser lançado numa "
                                                       "empresa cujo ambiente da NF-e é produção.");
    const QString perguntaEntrada = QStringLiteral("O fornecedor emitiu este documento como nota de entrada (tpNF 0), e não como nota de saída. "
                                                   "Deseja continuar a importação?");
    const struct {
        const char* caso;
        QString texto;
        const char* cgcEmpresa;
        int ambiente;          // the company's IDENTIFICACAO_AMBIENTE_NFE; 0: no parameters row
        int limiteMb;          // importacao_xml/tamanho_maximo_mb; 0: unset
        // May be a fragment of the text; it is looked for in the dialogs, the form's log and the
        // collected errors together. Empty means that no text is demanded.
        QString visto;         // a text the clerk is shown
        bool gravada;
    } casos[] = {
        {"homologação, empresa em produção", homologacao, "95398560000152", 1, 0, homologacaoRecusada, false},
        {"outro destinatário", publica, "44555666000199", 2, 0, QStringLiteral("Tomador diferente da empresa selecionada"), false},
        {"tpNF 0, o escriturário não continua", entrada, "95398560000152", 2, 0, perguntaEntrada, false},
        {"991 itens", itens991, "95398560000152", 2, 0,
         QStringLiteral("O XML informado tem 991 itens: o leiaute da NF-e permite no máximo 990 itens (det). Chave de Acesso: ") + kChavePublica, false},
        {"acima do limite de tamanho", publica, "95398560000152", 2, 1, QStringLiteral("a importação aceita arquivos XML de até 1 MB"), false},
        {"homologação, empresa sem parâmetros", homologacao, "95398560000152", 0, 0,
         QStringLiteral("não pode ser lançado numa empresa cujo ambiente da NF-e não é homologação nos parâmetros da NF-e."), false},
        {"outro espaço de nomes", outroEspaco, "95398560000152", 2, 0,
         QStringLiteral("O XML informado não é uma NF-e autorizada: o elemento \"nfeProc\" está no espaço de nomes \"http://example.invalid/not-nfe\", "
                        "e não no espaço de nomes da NF-e (\"http://www.portalfiscal.inf.br/nfe\")."),
         false},
        {"imposto depois de um elemento filho", impostoDepoisDeFilho, "95398560000152", 2, 0, QStringLiteral("item 1, campo \"vICMS\": o valor \"-"),
         false},
        {"homologação, empresa em homologação", homologacao, "95398560000152", 2, 0, QString(), true},
    };
    QTemporaryDir pasta;
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The stored XML goes before the MD-e row it refers to. Invoices are not deleted between
        // cases, so the one case that saves has to remain last in the table.
        exec("DELETE FROM KAVRO_FIS.MDE_XMLNFE");
        exec("DELETE FROM KAVRO_FIS.MDE_CONSULTARETORNO");
        exec(QStringLiteral("UPDATE KAVRO_FIS.EMPRESA SET CGC = '%1' WHERE CODIGO_EMPRESA = 1").arg(QLatin1String(c.cgcEmpresa)));
        exec("DELETE FROM KAVRO_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1");
        if (c.ambiente != 0)
            exec(QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, %1)").arg(c.ambiente));
        // Declared inside the loop so that a size limit set for one case is gone in the next.
        ScopedSettings configuracao;
        QByteArray bytes = c.texto.toUtf8();
        if (c.limiteMb) {
            configuracao.set(QStringLiteral("importacao_xml/tamanho_maximo_mb"), c.limiteMb);
            // Adds 1,048,576 spaces for a limit of 1 MB, so the file is over it by the length of
            // the document itself. Blanks after the last tag leave the XML well formed, and size
            // remains the only ground for refusal.
            bytes.append(QByteArray(qsizetype(c.limiteMb) * 1024 * 1024, ' '));
        }
        const QString caminho = pasta.filePath(QStringLiteral("nfe%1.xml").arg(++n));
        {
            QFile f(caminho);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        registro.adicionaXml(c.texto);
        erros.clear();
        dialogs->clear();
        // No is the answer for the inbound document, whose question must stop the import when
        // declined. The default is put back after the case.
        dialogs->setDefaultAnswer(c.texto == entrada ? ui::Button::No : ui::Button::None);
        // "Importar XML manual para base" with the file chosen, then the document from the list.
        inbound::TF_Nota_Entrada_Novo& f = lista();
        dialogs->answerFiles({caminho});
        f.btnImportarManual->click();
        QStringList vistos = dialogs->texts();
        vistos << f.redtResultado->toPlainText();
        // A document refused at the file step leaves no stored XML, so there is nothing to take
        // from the list. The checks after this block hold for both ways.
        if (conta("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE WHERE CHAVE = :chave", kChavePublica) == 1) {
            gravaAoMostrar(QStringLiteral("40"), [](auto&) {});
            // the list over the sample's emission (2018), the document checked, "Gerar Nota Entrada"
            f.cxDataInicial->setDate(QDate(2018, 8, 1));
            f.btnLocalizaClick(f.btnLocaliza);
            ManifestacaoDb::marca(f.Q_ImportaXML, kChavePublica);
            // A refusal at the click can come out as an Abort after its reason was shown. It is
            // swallowed here because the case is judged by the texts and the tables.
            try {
                f.b_importa_notaClick(f.b_importa_nota);
            } catch (const Abort&) {
            }
            vistos << dialogs->texts() << erros << f.redtResultado->toPlainText();
        }
        dialogs->setDefaultAnswer(ui::Button::None);
        const QString tudo = vistos.join(QLatin1Char('\n'));
        if (!c.visto.isEmpty()) {
            EXPECT_TRUE(tudo.contains(c.visto)) << tudo.toStdString();
        }
        // The accepted case is the sample in homologation for a company in homologation, so it
        // also proves that this road can reach a saved invoice and that the refusals are not
        // caused by the set-up.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", kChavePublica), c.gravada ? 1 : 0) << tudo.toStdString();
        if (!c.gravada) {
            EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA WHERE 1 = 1 OR :chave IS NULL", kChavePublica), 0);
        }
    }
}

TEST_P(ImportacaoCompletaDb, ThePublicDacteIsRefusedForItsProtocolOfAnotherKey)
{
    const char* const arquivo = "brazilfiscalreport/tests/fixtures/dacte/dacte_icms_st.xml";
    const QString texto = leTexto(fixturePath(QString::fromLatin1(arquivo)));
    KAVRO_REQUIRE_FIXTURE(!texto.isEmpty(), arquivo);
    // The key the document is listed under; the protocol inside the sample names a different one,
    // and that is the reason for the refusal.
    const QString chave = QStringLiteral("42240302484555000343570020003396861082134657");
    // The carrier as supplier 101.
    exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '92382301841312' WHERE ID_ENTIDADE = 1001");
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET CGC = '92382301841312', UF = 'SC' WHERE CODIGO_FORNECEDOR = 101");
    exec("UPDATE KAVRO_MAT.FORNECEDOR SET ID_ENTIDADE = 1002 WHERE CODIGO_FORNECEDOR = 104");
    // The invoice the freight refers to, booked and closed.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, CHAVE_ACESSO_NFE, SITUACAO)"
         " VALUES (900, 1, 8888, '02394910232349239234934138491040891884149930', 'F')");
    listada(texto, chave, 310, QStringLiteral("CTE"), QStringLiteral("92382301841312"));
    inbound::TF_Nota_Entrada_Novo& f = lista();
    f.btnLocalizaClick(f.btnLocaliza);
    ManifestacaoDb::marca(f.Q_ImportaXML, chave);
    // The sample's protocol carries a key of its own (34 digits): the document is not taken as authorised.
    EXPECT_THROW(f.b_importa_notaClick(f.b_importa_nota), Abort);
    EXPECT_TRUE(f.redtResultado->toPlainText().contains(
        QStringLiteral("Documento não autorizado na SEFAZ: o protocolo de autorização é de outra chave (4224030248244242523254224232424242)")))
        << f.redtResultado->toPlainText().toStdString();
    EXPECT_TRUE(dialogs->dialogsRun().empty()) << "the form is never shown";
    // The invoice planted above is still the only one, so the refused freight added none.
    EXPECT_EQ(tabela("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA"), QStringList{QStringLiteral("900")});
    EXPECT_EQ(historico(), QStringList{});
}

TEST_P(ImportacaoCompletaDb, AFreightCteFromTheListBecomesAWholeInvoiceWithItsReferencedInvoice)
{
    cadastraFreteCte();
    // The referenced invoice is the subject: the automatic entry taxes off (no company is selected on
    // the list, so the import has no company state to choose the rules by).
    exec("UPDATE KAVRO.CONFIG_KAVRO SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
    // Category 4 is told to relate documents, so that the invoice named in the CT-e is taken over
    // as a reference.
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET RELACIONAR_DOCUMENTOS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    // The goods the freight carried: an invoice of company 1, booked and closed.
    const QString chaveNfe = chaveValida(QStringLiteral("22333444000181"), 5150);
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR,"
                << "  CHAVE_ACESSO_NFE, SITUACAO, VALOR_TOTAL) VALUES (900, 1, 5150, '1', 101, :CHAVE, 'F', 1000)";
        q.paramByName("CHAVE").setAsString(chaveNfe);
        q.execSql();
        // Its fiscal document of the plant (an inbound one), which the reference links to.
        db::Query nf(db());
        // Its last value, 900, ties the fiscal document to the invoice planted above; the expected
        // reference below ends at that same 900.
        nf.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, SERIE, NUMERO_DOCUMENTO,"
                 << "  CHAVE_ACESSO, SEQUENCIAL_NOTA) VALUES (77, 1, 0, '55', '1', 5150, :CHAVE, 900)";
        nf.paramByName("CHAVE").setAsString(chaveNfe);
        nf.execSql();
    }
    // Key and XML are built from the same date and number, so that the document agrees with its
    // own key.
    const QString chave = chaveCteDoMes(hoje(), 73);
    const QString texto = cteFrete(chave, hoje(), 73, QStringLiteral("4.00"), {chaveNfe});
    listada(texto, chave, 320, QStringLiteral("CTE"), QStringLiteral("33444555000181"));
    // As a count of -1 it would show that the form was never reached, unlike 0, which would mean a
    // reference that was not loaded.
    int referenciados = -1;
    gravaAoMostrar(QStringLiteral("4"), [&](auto& form) { referenciados = form.motor().tabelas.RxMemoryDocRelacionados.recordCount(); });
    importaDaLista(chave);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(referenciados, 1);
    // Leaves out the planted invoice 900 and expects one row: number 73, supplier 103 and category
    // 4, with the freight's value of 350.1 as the total.
    EXPECT_EQ(tabela("SELECT NOTA_ENTRADA, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA, VALOR_TOTAL, IMPORTADA FROM KAVRO_MAT.NOTA_ENTRADA"
                     " WHERE SEQUENCIAL_NOTA_ENTRADA <> 900"),
              QStringList{QStringLiteral("73|103|4|350.1|1")});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA I JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
                    " WHERE N.CHAVE_ACESSO_NFE = :chave AND I.CODIGO_MATERIAL = 300", chave),
              1);
    EXPECT_EQ(valor("SELECT ARQUIVO_XML FROM KAVRO_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :chave", chave).toString(), texto);
    // The carried invoice, linked through its fiscal document; the new invoice relates to inbound documents.
    EXPECT_EQ(tabela("SELECT D.CHAVE_ACESSO, D.TIPO, D.MODELO, D.NOTA_ENTRADA_RELACIONADA, N.TIPO_DOCUMENTOS_RELACIONADOS"
                     "  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                     "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"),
              QStringList{chaveNfe + QStringLiteral("|E|NFE|900|NE")});
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Documento 73 - Dados Importados com sucesso.")});
    EXPECT_EQ(historico(), QStringList{}) << "a CT-e is never confirmed";
}

KAVRO_DB_TEST_SUITE(ImportacaoCompletaDb);
