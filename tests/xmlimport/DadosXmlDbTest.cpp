// The XML source dialog ("Dados XML") offscreen against the fake fiscal-document service: the
// configuration it refuses, an NF-e by its key with the request, the context and the checks against the
// company, the CT-e from a file of each layout and from a folder with its move, the developer mode and
// the user's preferences.
#include "CadastrosImportacaoTeste.h"
#include "FakeEdocService.h"
#include "FakeFormularios.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "framework/widgets/FramedForm.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "support/Fixtures.h"
#include "framework/widgets/FormFactory.h"
#include "xmlimport/U_Dados_XML_Novo.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xmlimport/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "DocumentosTeste.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// A well-formed 44-digit access key: state 35, March 2024, the emitter's CNPJ, model 55, series 1,
// number 123, and a last digit that is the modulo 11 check digit, here 5. Changing any digit means
// computing the last one again, or the dialog refuses the key.
const QString kChaveDados = QStringLiteral("35240311222333000181550010000001231000001235");

// The smallest reply these tests need: the key, the layout version and the two CNPJs, which match
// the supplier's entity and company 1. The version decides which form opens: 4.00 leads to the
// third generation and 3.10 to the second.
QString nfeDados(const QString& versao = QStringLiteral("4.00"))
{
    return QStringLiteral("<nfeProc versao=\"%2\"><NFe><infNFe Id=\"NFe%1\" versao=\"%2\"><emit><CNPJ>11222333000181</CNPJ></emit>"
                          "<dest><CNPJ>44555666000199</CNPJ></dest></infNFe></NFe></nfeProc>")
        .arg(kChaveDados, versao);
}

// Runs the source dialog from end to end with the HTTP service and the import forms faked. A test
// prepares the service's reply, passes the clerk's steps to usa(), and then reads three records:
// the requests that reached the service, the errors caught in erros, and the context of the form
// that opened in mostrado. By default the configuration is complete and the CNPJs agree, so a
// refusal comes from what the test itself changed.
class DadosXmlDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // This fixture derives from CoreDbTest directly, so it inserts the company, the entity and
        // the supplier itself.
        for (const QString& sql : cadastrosImportacaoTeste())
            exec(sql);
        db::Query q(db());
        // The group name holds an ampersand on purpose, to show that the request encodes its query
        // values. Environment 2 is the NF-e's test environment.
        q.sql() << "INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, XML_HOST, XML_PORTA, XML_GRUPO, XML_USUARIO, XML_SENHA, EDOC_DELIMITADOR,"
                << "  IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, 'http://127.0.0.1', :PORTA, 'PLANTAS & CIA', 'integra', 'segredo', '|', 2)";
        // The port is that of the running fake service, known only at run time, so it is bound as
        // a parameter.
        q.paramByName("PORTA").setAsFloat(servico.porta());
        q.execSql();
        // The faked forms report the CNPJs that the dialog compares with the supplier and the
        // company. These values pass both checks; a test that wants a refusal replaces the
        // function.
        fakes.importacaoV3.configura = [](FakeImportacaoV3& f) {
            f.cnpjEmitente = QStringLiteral("11222333000181");
            f.cnpjDestinatario = QStringLiteral("44555666000199");
        };
        fakes.importacaoV2.configura = [](FakeImportacaoV2& f) {
            f.cnpjEmitente = QStringLiteral("11222333000181");
            f.cnpjDestinatario = QStringLiteral("44555666000199");
        };
        // The dialog is created last, when its configuration rows, the fake service and the faked
        // forms are in place.
        dados.reset(framework::makeForm<TF_Dados_XML_Novo>());
    }
    void TearDown() override
    {
        // The dialog goes before the base tears down; after a skipped SetUp there is none and the
        // reset does nothing.
        dados.reset();
        CoreDbTest::TearDown();
    }
    // ImportaXML for company 1 with `passos` done by the user in the shown dialog; what stopped an import
    // lands in `erros` ("abort" for a silent stop).
    void usa(const std::function<void(TF_Dados_XML_Novo&)>& passos)
    {
        // The steps run while the dialog is shown, inside its scripted answer. Errors are caught
        // there and kept as text, so the dialog closes normally and the test can go on to check
        // the messages and the requests.
        dialogos.answerDialog<TF_Dados_XML_Novo>([&](TF_Dados_XML_Novo& d) {
            try {
                passos(d);
            } catch (const Abort&) {
                // A silent stop carries no message for the clerk, so a fixed word records that it
                // happened.
                erros << QStringLiteral("abort");
            } catch (const Error& e) {
                erros << e.message();
            }
            return int(QDialog::Rejected);
        });
        // A configuration error is raised from this call before the dialog is shown, so it does
        // not land in erros; the test of the configuration calls ImportaXML itself for that
        // reason.
        dados->ImportaXML(nullptr, 1);
    }
    // The import form of the generation as it was shown: its context.
    void registraMostrado(const char* nomeFormulario)
    {
        dialogos.onDialog(QString::fromLatin1(nomeFormulario), [this](QDialog&) {
            // The form has to be read while it is open, because the dialog lets go of it when it
            // closes.
            const IImportacaoXml* f = dados->formImportacao();
            // The order is company, state, access key and document kind; tests pick entries by
            // index. A list still empty after an import means that the form was not shown.
            mostrado = QStringList{QString::number(f->CodigoEmpresa), f->UfEmpresa, f->nChaveAcesso, f->nEspecie};
            xmlMostrado = f->xml();
            return int(QDialog::Accepted);
        });
    }
    void importaNFe(const QString& chave)
    {
        // Uses the source the dialog starts with, an NF-e by its key, and calls the button's
        // handler directly.
        usa([&](TF_Dados_XML_Novo& d) {
            d.edt_ChaveAcesso->setText(chave);
            d.B_ImportaClick(d.B_Importa);
        });
    }

    // Members are destroyed from the last to the first, so the dialog goes before the service, the
    // faked forms and the scripted answers it works with.
    ui::ScopedScriptedDialogs dialogos;
    FakesFormularios fakes;
    FakeEdocService servico;
    framework::FormPtr<TF_Dados_XML_Novo> dados;
    QStringList erros, mostrado;
    QString xmlMostrado;
};

// Starts with every setting null and fills in one per round. Each round must then complain about
// the next setting in the table, which fixes the order of the checks as well as their texts. After
// the last round ImportaXML is not called again, so no dialog may have run.
TEST_P(DadosXmlDb, AnIncompleteConfigurationIsRefusedInOrder)
{
    exec("UPDATE KAVRO_NFE.PARAMETROS SET XML_HOST = NULL, XML_PORTA = NULL, XML_GRUPO = NULL, XML_USUARIO = NULL, XML_SENHA = NULL,"
         " EDOC_DELIMITADOR = NULL");
    const struct {
        const char* coluna;
        const char* valor;
        const char* mensagem;
    } ordem[] = {{"XML_HOST", "'h'", "Atenção! Host não configurado!"},          {"XML_PORTA", "1", "Atenção! Porta não configurada!"},
                 {"XML_GRUPO", "'g'", "Atenção! Grupo não configurado!"},        {"XML_USUARIO", "'u'", "Atenção! Usuario não configurado!"},
                 {"XML_SENHA", "'s'", "Atenção! Senha não configurada!"},        {"EDOC_DELIMITADOR", "'|'", "Atenção! Delimitador não configurado!"}};
    for (const auto& o : ordem) {
        try {
            dados->ImportaXML(nullptr, 1);
            // A failure that does not end the test, so the remaining settings are still checked.
            ADD_FAILURE() << o.mensagem << " not raised";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(o.mensagem));
        }
        // The values are SQL literals that bring their own quotes, which is why the port is a bare
        // 1.
        exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET %1 = %2").arg(QLatin1String(o.coluna), QLatin1String(o.valor)));
    }
    EXPECT_TRUE(dialogos.dialogsRun().empty()) << "the dialog is not shown";
}

TEST_P(DadosXmlDb, AnNfeByItsKeyOpensItsGenerationWithTheContext)
{
    // The service must know the reply before the dialog asks for it.
    servico.respondeXml(kChaveDados, nfeDados());
    registraMostrado("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
    importaNFe(kChaveDados);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
    // The request is read by index just below, so its count is asserted first; it also proves that
    // one import asks once.
    ASSERT_EQ(servico.pedidos().size(), 1u);
    const PedidoHttp p = servico.pedidos()[0];
    EXPECT_EQ(p.caminho, QStringLiteral("/ManagerAPIWeb/nfe/xml"));
    EXPECT_EQ(p.consulta.value(QStringLiteral("ChaveNota")), kChaveDados);
    EXPECT_EQ(p.consulta.value(QStringLiteral("encode")), QStringLiteral("true"));
    EXPECT_EQ(p.consulta.value(QStringLiteral("grupo")), QStringLiteral("PLANTAS & CIA")) << "encoded, so it stays one value";
    EXPECT_EQ(p.consulta.value(QStringLiteral("cnpj")), QStringLiteral("44555666000199"));
    // The encoding, the CNPJ and the group travel as headers as well as in the query, and both
    // places are checked.
    EXPECT_EQ(p.cabecalho("encode"), QByteArray("true"));
    EXPECT_EQ(p.cabecalho("cnpj"), QByteArray("44555666000199"));
    EXPECT_EQ(p.cabecalho("grupo"), QByteArray("PLANTAS & CIA"));
    EXPECT_EQ(p.usuario, QStringLiteral("integra"));
    EXPECT_EQ(p.senha, QStringLiteral("segredo"));
    // MT comes from the company's own row, not from the document, which carries no state.
    EXPECT_EQ(mostrado, (QStringList{"1", "MT", kChaveDados, "NFE"}));
    EXPECT_EQ(xmlMostrado, nfeDados());
    EXPECT_EQ(fakes.importacaoV3.criados, 1);
    EXPECT_EQ(dados->formImportacao(), nullptr) << "released when it closes";
    EXPECT_TRUE(fakes.registro->chamadas.contains(QStringLiteral("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo.ExecutaWS(NFE)")));
}

TEST_P(DadosXmlDb, AKeyOfTheWrongShapeIsRefusedBeforeAnyRequest)
{
    // Three ways to be wrong: 43 digits, 44 digits ending in 6 where the check digit is 5, and 44
    // characters ending in text that would add a parameter to the query. The last one shows that
    // the length alone is not enough to accept a key.
    for (const QString& chave : {kChaveDados.left(43), kChaveDados.left(43) + QLatin1Char('6'), kChaveDados.left(40) + QStringLiteral("&g=x")}) {
        erros.clear();
        importaNFe(chave);
        EXPECT_EQ(erros, QStringList{QStringLiteral("abort")}) << chave.toStdString();
    }
    // Checked after the loop, so it covers the three attempts together.
    EXPECT_TRUE(servico.pedidos().empty());
}

TEST_P(DadosXmlDb, TheChecksAgainstTheReplyAndTheCompany)
{
    const QString versao310 = nfeDados(QStringLiteral("3.10"));
    const struct {
        const char* caso;
        std::function<void()> prepara;
        // Null where the text is checked by the case's own block further down, or where the form
        // opens. For the plain exception the reply's fields appear joined, without the configured
        // delimiter between them.
        const char* texto;        // the last message shown
        const char* titulo;
        bool mostrado;            // the import form shown
    } casos[] = {
        {"exception", [&] { servico.respondeXml(kChaveDados, QStringLiteral("EXCEPTION|E500|Falha no servidor")); },
         "EXCEPTIONE500Falha no servidor", "Erro ao importar XML", false},
        {"handle not found", [&] { servico.respondeXml(kChaveDados, QStringLiteral("EXCEPTION|EspdManNFeHandleNotFoundException|x")); },
         nullptr, "Erro ao importar XML", false},
        {"version", [&] { servico.respondeXml(kChaveDados, QStringLiteral("<nfeProc versao=\"1.10\"/>")); },
         "Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00 do layout da NFe!", "", false},
        {"duplicate", [&] {
             servico.respondeXml(kChaveDados, nfeDados());
             db::Query q(db());
             // An entry with the same access key is already stored. Its number 123 and its date
             // come back in the message, as 06/03/2024.
             q.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, CHAVE_ACESSO_NFE, DATA_ENTRADA)"
                     << " VALUES (77, 1, 123, :CHAVE, :DATA)";
             q.paramByName("CHAVE").setAsString(kChaveDados);
             q.paramByName("DATA").setAsDate(QDate(2024, 3, 6));
             q.execSql();
         },
         nullptr, "", false},
        {"recipient in production", [&] {
             servico.respondeXml(kChaveDados, nfeDados());
             exec("UPDATE KAVRO_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 1");
             // The faked form now reports a recipient that is not company 1. The dialog learns it
             // from the form, so this refusal comes after the form was created.
             fakes.importacaoV3.configura = [](FakeImportacaoV3& f) {
                 f.cnpjEmitente = QStringLiteral("11222333000181");
                 f.cnpjDestinatario = QStringLiteral("99888777000166");
             };
         },
         "CNPJ do Destinatário da Nota não confere com a Empresa selecionada.", "Erro", false},
        {"supplier", [&] {
             servico.respondeXml(kChaveDados, nfeDados());
             // Only the entity's CNPJ changes; supplier 10 keeps its own. The refusal therefore
             // shows that the emitter is looked up through the entity.
             exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '00000000000000' WHERE ID_ENTIDADE = 5");
         },
         "Fornecedor não cadastrado", "Importação XML", false},
        {"the second generation", [&] { servico.respondeXml(kChaveDados, versao310); }, nullptr, "", true},
    };
    // The recipient case overwrites this function, so the original is kept and put back before
    // every case.
    const auto configuraV3 = fakes.importacaoV3.configura;
    for (const auto& c : casos) {
        // Each case on the fixture's company, supplier and environment.
        exec("DELETE FROM KAVRO_MAT.NOTA_ENTRADA");
        exec("UPDATE KAVRO_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = 2");
        exec("UPDATE KAVRO_VEN.ENTIDADE SET CPF_CNPJ = '11222333000181' WHERE ID_ENTIDADE = 5");
        fakes.importacaoV3.configura = configuraV3;
        c.prepara();
        dialogos.clear();
        // Both forms are registered whatever the case, so a document that opened the wrong
        // generation, or opened one when it should be refused, is noticed through mostrado.
        registraMostrado("TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo");
        registraMostrado("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
        mostrado.clear();
        importaNFe(kChaveDados);
        const auto& vistos = dialogos.shown();
        EXPECT_EQ(!mostrado.isEmpty(), c.mostrado) << c.caso;
        if (!c.mostrado) {
            ASSERT_FALSE(vistos.empty()) << c.caso;
            if (c.texto) {
                EXPECT_EQ(vistos.back().text, QString::fromUtf8(c.texto)) << c.caso;
            }
            EXPECT_EQ(vistos.back().caption, QString::fromUtf8(c.titulo)) << c.caso;
            // The case names are also keys to the extra checks from here on: renaming a case in
            // the table without renaming it here would drop its checks without any failure.
            if (QLatin1String(c.caso) == QLatin1String("recipient in production")) {
                EXPECT_EQ(dados->formImportacao(), nullptr) << "the form is freed";
            }
        }
        if (QLatin1String(c.caso) == QLatin1String("handle not found")) {
            // The clerk sees the same notice twice, first as a warning and then as the import's
            // error.
            ASSERT_EQ(vistos.size(), 2u);
            EXPECT_EQ(vistos[0].kind, ui::MessageKind::Warning);
            EXPECT_EQ(vistos[0].text, avisoNotaNaoEncontradaServico());
            EXPECT_EQ(vistos[1].text, avisoNotaNaoEncontradaServico());
        }
        if (QLatin1String(c.caso) == QLatin1String("duplicate")) {
            EXPECT_EQ(vistos.back().text, QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\n\n"
                                                         "Documento: 123\nData de Entrada: ")
                                              + QDate(2024, 3, 6).toString(QStringLiteral("dd/MM/yyyy")));
        }
        if (QLatin1String(c.caso) == QLatin1String("the second generation")) {
            EXPECT_EQ(fakes.importacaoV2.criados, 1);
        }
    }
}

// The source dialog's road (an NF-e by its key from the fiscal-document service) into the real
// third-generation form: the engine's checks of the document and the company. What the clerk is
// shown, whether the form loaded the document, and that nothing is written even when the clerk then
// presses "Grava".
TEST_P(DadosXmlDb, TheServiceRoadChecksTheDocumentAndTheCompany)
{
    // Puts the real third-generation form in place of the faked one for this test, so the engine's
    // own checks run.
    framework::ScopedFormFactory<INota_Entrada_DE_PARA_Produtos_V3_Novo> real(criaImportacaoV3);
    // Adds fields to the invoice's identification group right after its number, leaving the rest
    // of the sample as it is.
    const auto comIde = [](const QString& campos) {
        return nfeTeste().replace(QStringLiteral("<nNF>123</nNF>"), QStringLiteral("<nNF>123</nNF>") + campos);
    };
    QString itens991 = nfeTeste();
    {
        // Cuts out the sample's single item, with its closing tag of six characters, and repeats
        // it 991 times numbered from 1. That is one more than the limit of 990, so the refusal
        // comes from the count and not from the items' content.
        const qsizetype inicio = itens991.indexOf(QStringLiteral("<det nItem=\"1\">"));
        const qsizetype fim = itens991.indexOf(QStringLiteral("</det>")) + 6;
        const QString det = itens991.mid(inicio, fim - inicio);
        QString itens;
        for (int i = 1; i <= 991; ++i)
            itens += QString(det).replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i));
        itens991.replace(inicio, fim - inicio, itens);
    }
    // The refusals quote the key inside the document, not the one typed to ask the service for it.
    // The size refusal carries no key.
    const QString chave = QStringLiteral(" Chave de Acesso: ") + kChaveNFeTeste;
    const QString homologacao = QStringLiteral("Documento emitido em ambiente de homologação - SEM VALOR FISCAL: não pode ser lançado numa "
                                               "empresa cujo ambiente da NF-e é produção.")
                              + chave;
    // This one is a question, not a refusal: the document is turned down because the scripted
    // answer is No.
    const QString entrada = QStringLiteral("O fornecedor emitiu este documento como nota de entrada (tpNF 0), e não como nota de saída. "
                                           "Deseja continuar a importação?");
    const struct {
        const char* caso;
        QString xml;
        int ambiente;          // the company's IDENTIFICACAO_AMBIENTE_NFE
        const char* cgc;       // the company's
        // With a limit of 1 MB, the case appends 1,048,576 spaces to the sample. Each space is one
        // byte, so the total is over the limit by exactly the size of the sample, and the message
        // must give that total in bytes.
        int limiteMb;          // importacao_xml/tamanho_maximo_mb; 0: unset
        QString visto;         // the text shown to the clerk; empty: nothing refused
        bool carregado;        // the form loaded the document
    } casos[] = {
        {"homologação, empresa em produção", comIde(QStringLiteral("<tpAmb>2</tpAmb>")), 1, "44555666000199", 0, homologacao, false},
        {"homologação, empresa em homologação", comIde(QStringLiteral("<tpAmb>2</tpAmb>")), 2, "44555666000199", 0, QString(), true},
        {"outro destinatário", nfeTeste(), 2, "99888777000166", 0,
         QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada.") + chave, false},
        {"tpNF 0, o escriturário não continua", comIde(QStringLiteral("<tpNF>0</tpNF>")), 2, "44555666000199", 0, entrada, false},
        {"991 itens", itens991, 2, "44555666000199", 0,
         QStringLiteral("O XML informado tem 991 itens: o leiaute da NF-e permite no máximo 990 itens (det).") + chave, false},
        {"acima do limite de tamanho", nfeTeste() + QString(1024 * 1024, QLatin1Char(' ')), 2, "44555666000199", 1,
         QStringLiteral("O XML informado tem %1 bytes: a importação aceita arquivos de até 1 MB.").arg(nfeTeste().toUtf8().size() + 1024 * 1024), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFE = %1").arg(c.ambiente));
        exec(QStringLiteral("UPDATE KAVRO_FIS.EMPRESA SET CGC = '%1' WHERE CODIGO_EMPRESA = 1").arg(QLatin1String(c.cgc)));
        // Created anew for each case, so the size limit of one does not reach the next.
        ScopedSettings configuracao;
        if (c.limiteMb)
            configuracao.set(QStringLiteral("importacao_xml/tamanho_maximo_mb"), c.limiteMb);
        servico.respondeXml(kChaveDados, c.xml);
        dialogos.clear();
        // Declines any question without an answer of its own, among them whether to go on with an
        // entry invoice.
        dialogos.setDefaultAnswer(ui::Button::No);
        erros.clear();
        bool carregado = false;
        dialogos.answerDialog<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>([&](TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& f) {
            // Read before the save is tried, and left false if the form does not open; the number
            // 123 is what a loaded sample puts in the state.
            carregado = f.motor().estado.NumeroNota == QLatin1String("123");
            try {
                f.setDataEntrada(QDate(2024, 3, 6));
                // The clerk presses save whatever happened before. How the save is refused does
                // not matter here, so both kinds of error are dropped; the counts below are the
                // real check.
                f.B_GravaClick(nullptr);
            } catch (const Abort&) {
            } catch (const Error&) {
            }
            return int(QDialog::Rejected);
        });
        importaNFe(kChaveDados);
        // A refusal may arrive as an error caught by usa() or as a message on the screen, so both
        // are gathered before the search.
        QStringList vistos = erros;
        for (const auto& m : dialogos.shown())
            vistos << m.text;
        const QString tudo = vistos.join(QLatin1Char('\n'));
        if (!c.visto.isEmpty()) {
            EXPECT_TRUE(vistos.contains(c.visto)) << tudo.toStdString();
        }
        for (const char* recusa : {"homologação", "Destinatário", "itens (det)", "bytes: a importação"})
            if (c.visto.isEmpty() || !c.visto.contains(QLatin1String(recusa))) {
                EXPECT_FALSE(tudo.contains(QLatin1String(recusa))) << tudo.toStdString();
            }
        EXPECT_EQ(carregado, c.carregado) << tudo.toStdString();
        // Holds for the document that loads as well: pressing save on it as it stands must leave
        // both tables empty.
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA"), 0);
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA"), 0);
    }
}

TEST_P(DadosXmlDb, ACteFileOpensTheGenerationOfItsLayout)
{
    const struct {
        const char* arquivo;
        // The layout of the sample decides the form. Three samples open a faked form, whose
        // context is checked; the last one goes to the real first-generation form, where the
        // error's caption is checked instead.
        const char* formulario;   // null: the real first generation, whose document checks refuse the sample
    } casos[] = {{"sped-da/examples/cte/fixtures/cte_hom_com_prot.xml", "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"},
                 {"brazilfiscalreport/tests/fixtures/dacte/dacte_icms_st.xml", "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"},
                 {"sped-da/examples/cte/fixtures/cte_hom_prot_canc.xml", "TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo"},
                 {"sped-nfe/tests/fixtures/xml/cte.xml", nullptr}};
    framework::ScopedFormFactory<TF_Nota_Entrada_DE_PARA_Produtos> primeira(criaImportacaoPrimeiraGeracao);
    for (const auto& c : casos) {
        const QString caminho = fixturePath(QString::fromLatin1(c.arquivo));
        KAVRO_REQUIRE_FIXTURE(QFile::exists(caminho), c.arquivo);
        dialogos.clear();
        erros.clear();
        mostrado.clear();
        if (c.formulario)
            registraMostrado(c.formulario);
        usa([&](TF_Dados_XML_Novo& d) {
            d.rbCTe->click();
            // The path is typed without its extension, so the dialog has to find the file with
            // .xml added.
            d.edt_ChaveAcesso->setText(caminho.chopped(4));   // without ".xml"
            d.B_ImportaClick(d.B_Importa);
        });
        if (c.formulario) {
            EXPECT_TRUE(erros.isEmpty()) << c.arquivo << ": " << erros.join(u'|').toStdString();
            // The size is asserted before the entries are read by index, and also tells that the
            // form was shown.
            ASSERT_EQ(mostrado.size(), 4) << c.arquivo;
            EXPECT_EQ(mostrado[3], QStringLiteral("CTE"));
            // A path was typed, not a key, so the 44 characters must come from the document.
            EXPECT_EQ(mostrado[2].size(), 44) << "the CT-e's own key";
        } else {
            ASSERT_FALSE(dialogos.shown().empty());
            EXPECT_EQ(dialogos.shown().back().caption, QStringLiteral("Erro ao Recuperar XML do Cte! "));
            EXPECT_FALSE(dialogos.shown().back().text.contains(QLatin1String("não está disponível"))) << "the first generation's own check";
            EXPECT_TRUE(mostrado.isEmpty());
        }
    }
}

TEST_P(DadosXmlDb, AFolderImportMovesItsFileAfterTheSave)
{
    ScopedSettings preferencias;
    QTemporaryDir dir;
    const QString chave = QStringLiteral("35240333444555000181570010000000451000000459");
    // Two files carry the same key and differ in their name and in a mark inside the XML. The mark
    // tells which one was imported, and the names tell which one was moved.
    for (const char* nome : {"a-", "b-"}) {
        QFile f(dir.filePath(QLatin1String(nome) + chave + QStringLiteral(".xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<cteProc versao=\"3.00\"><CTe><infCte Id=\"CTe%1\" versao=\"3.00\"/></CTe><!--%2--></cteProc>")
                    .arg(chave, QLatin1String(nome))
                    .toUtf8());
    }
    // Neither level of this folder exists yet, so the move has to create both.
    const QString backup = dir.filePath(QStringLiteral("movidos/cte"));
    registraMostrado("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo");
    usa([&](TF_Dados_XML_Novo& d) {
        d.rbCTe->click();
        d.rbPasta->click();
        EXPECT_EQ(d.lblComando->text(), QStringLiteral("Caminho"));
        EXPECT_FALSE(d.edtCaminhoBackup->isHidden());
        // Two fields with nearly the same name: with the folder source edt_ChaveAcesso holds the
        // folder, and edtChaveAcesso holds the key to look for in it.
        d.edt_ChaveAcesso->setText(dir.path());
        d.edtCaminhoBackup->setText(backup);
        d.edtChaveAcesso->setText(chave);
        d.B_ImportaClick(d.B_Importa);
        // The second generation's save moves it, through the dialog the workspace created.
        F_Dados_XML_Novo() = &d;
        // The move takes no argument and finds the dialog through the global pointer set above, so
        // that pointer must be in place first.
        moverXMLDadosXml();
        // The dialog belongs to the fixture; a pointer left behind would outlive it and reach the
        // tests that follow.
        F_Dados_XML_Novo() = nullptr;
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'|').toStdString();
    EXPECT_TRUE(xmlMostrado.contains(QLatin1String("b-"))) << "the later file of the folder";
    EXPECT_TRUE(QFile::exists(QDir(backup).filePath(QStringLiteral("b-") + chave + QStringLiteral(".xml"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b-") + chave + QStringLiteral(".xml"))));
    // The other file with the same key must stay: the move follows the file that was imported, not
    // every file that matches.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a-") + chave + QStringLiteral(".xml"))));
}

TEST_P(DadosXmlDb, TheDeveloperModeStartsOffAndTheFoldersAreRemembered)
{
    // The folders are saved as the user's preferences, so the test works on settings of its own.
    ScopedSettings preferencias;
    usa([&](TF_Dados_XML_Novo& d) {
        EXPECT_FALSE(d.modoDesenvolvedor());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Dados XML"));
        int tecla = Qt::Key_M;
        d.FormKeyDown(&d, tecla, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(d.modoDesenvolvedor());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Dados XML - Modo Desenvolvedor Ativado"));
        // The key is set again before each press, so the call does not depend on what the previous
        // one left in the variable.
        tecla = Qt::Key_M;
        d.FormKeyDown(&d, tecla, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Dados XML"));
        // A third press leaves the mode on when the dialog closes; without it the check at the
        // second showing would prove nothing.
        d.FormKeyDown(&d, tecla = Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        // Answers the folder picker that the button below opens, so it has to be queued before the
        // click.
        dialogos.answerFile(QStringLiteral("/dados/importar/lote7"));
        d.rbCTe->click();
        d.rbPasta->click();
        d.btnImportacaoPastaClick(d.btnImportacaoPasta);
        d.edtCaminhoBackup->setText(QStringLiteral("/dados/movidos"));
        // Setting the text moves no focus, so the exit that stores the backup folder is called by
        // hand.
        d.edtCaminhoBackupExit(d.edtCaminhoBackup);
    });
    EXPECT_EQ(TF_Dados_XML_Novo::carregarRegistro(QStringLiteral("caminho")), QStringLiteral("/dados/importar/lote7"));
    EXPECT_EQ(TF_Dados_XML_Novo::carregarRegistro(QStringLiteral("caminhoBackup")), QStringLiteral("/dados/movidos"));
    // Shown again: the mode is off, and the folder source comes back filled.
    usa([&](TF_Dados_XML_Novo& d) {
        EXPECT_FALSE(d.modoDesenvolvedor());
        d.rbCTe->click();
        // Goes through the file source first, so that choosing the folder is a real change and has
        // to fill both fields from the saved preferences.
        d.rbArquivo->click();
        d.rbPasta->click();
        EXPECT_EQ(d.edt_ChaveAcesso->text(), QStringLiteral("/dados/importar/lote7"));
        EXPECT_EQ(d.edtCaminhoBackup->text(), QStringLiteral("/dados/movidos"));
    });
}

// The database tests above run only through this instantiation of their suite.
KAVRO_DB_TEST_SUITE(DadosXmlDb);

} // namespace
} // namespace kavro::test
