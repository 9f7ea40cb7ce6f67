// The service manager TF_eDoc over the fiscal-document service's face on 127.0.0.1: the factory's "M"
// maker, the presence while shown, the preparation of the connection, the entry operations, the mode
// read when shown, the certificate notice, the e-doc printer preference and what the face receives.
#include "MundoFiscal.h"
#include "EdocTestSupport.h"
#include "FakeEdocService.h"
#include "GerenciadorNativoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/quadro/CaixaModoEdoc.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/dialogos/U_eDocContingenciaEPEC.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/motor/ConsultasGerenciadorEdoc.h"
#include "edoc/motor/SituacaoNFe.h"
#include "edoc/motor/SqlGerenciadorEdoc.h"
#include "edoc/papeis/PreferenciaImpressoraEdoc.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc;

// Runs TF_eDoc and its connection against a fake HTTP service and checks what the form shows, what
// the database keeps and which requests arrived. The fixture seeds company 1 and points its
// parameters at the fake's port. A test takes a manager from the factory and either runs an
// operation, inspecting the form from a scripted answer while it is open, or calls the form's
// methods directly after preparado has opened the NF-e list. The fake keeps its requests, so tests
// clear them before a step they count. The plain TESTs near the end check the address, TLS and
// printer rules without a database.
const QString kCnpjServico = QStringLiteral("11222333000181");
// The '#' shows whether the password was encoded: the cookie built from it must hold Segredo%231.
const QString kSenhaServico = QStringLiteral("Segredo#1");

class GerenciadorEdocServicoDb : public CoreDbTest {
protected:
    // The steps build on one another: the base opens the database, the service maker is installed,
    // and the company's parameters then receive the fake's port and the same password the fake was
    // given. A different password on either side would break the match between client and service.
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // The base may have skipped the test, and its return does not end this function; the
        // statements below need a database.
        if (IsSkipped())
            return;
        preparaGerenciadorNativoTeste(db());
        edoc::instalaGerenciadorEdocServico();
        face.defineCredenciais(kCnpjServico, QStringLiteral("FRIGO"), QStringLiteral("edoc"), kSenhaServico);
        MundoFiscal::emissao(db(), OpcoesMundoFiscal().emissaoServico(int(face.porta()), kSenhaServico));
        // this company's contingency reasons and printers
        exec("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_MOTIVOS_CONTINGENCIA = 'Falta de energia; SEFAZ fora do ar;',"
             " IMPRESSORAS_EDOC = 'Impressora Padrão eDoc; Expedição ;; Faturamento' WHERE CODIGO_EMPRESA = 1");
        // ID_ENTIDADE 55 is the value the printer preference test later finds on the row saved for
        // this user.
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, ID_ENTIDADE) VALUES (900, 'João', 'joao', 55)");
        // The column list is shared by the two inserts below, which append just their values; a
        // column added here needs a value in both.
        const char* nfe = "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                          " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, CHAVE_ACESSO, ORIGEM, SEQUENCIAL_NOTA, VALOR_TOTAL, NOME_DEST,"
                          " NUMERO_PROTOCOLO, USUARIO_CRIACAO) VALUES ";
        // Note 10 has situation 'A', an access key and a protocol, so it serves as the finished
        // document of most tests.
        exec(QString::fromLatin1(nfe)
             + "(10, 1, 1, '55', 'NFE', '1', 101, 'A', 1, '23261211222333000181550010000001011000001015', 'A', 900, 1234.5, 'Atacado Sul',"
               " '123456789012345', 'JOAO')");
        // Note 11 has situation 'D' and neither key nor protocol. The unreachable-service test
        // tries to send it, and the purchase order test uses it as the reversed note.
        exec(QString::fromLatin1(nfe) + "(11, 1, 1, '55', 'NFE', '1', 102, 'D', 1, NULL, 'P', NULL, 30, 'Atacado Sul', NULL, 'JOAO')");
        // an inbound NF-e imported from its issuer's XML
        exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ID_NOTA_FISCAL, IMPORTADA, ESPECIE, NOTA_ENTRADA,"
             " CHAVE_ACESSO_NFE, SITUACAO) VALUES (600, 1, 30, 1, 'nfe', 456, '23261299888777000166550010000004561000004567', 'F')");
    }
    void TearDown() override
    {
        // Released forms wait for a deferred delete, which needs an event loop or this call.
        // Running it first destroys them while the database their queries use is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        edoc::instalaFabricaGerenciadorServico({});
        CoreDbTest::TearDown();
    }

    // Asks the factory for the company's manager and hands it back under its concrete type, so
    // that tests can reach form() and the gerenciar operations. The cast also checks that the
    // maker for 'M' was the one chosen.
    static std::unique_ptr<edoc::GerenciadorEdocServico> servico(double empresa = 1)
    {
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, empresa);
        auto* s = dynamic_cast<edoc::GerenciadorEdocServico*>(g.get());
        EXPECT_NE(s, nullptr);
        // Ownership passes to the unique_ptr returned below; without the release, g would delete
        // the same object on leaving.
        g.release();
        return std::unique_ptr<edoc::GerenciadorEdocServico>(s);
    }

    // The requests of the face on a path (and its query), in order.
    std::vector<PedidoHttp> pedidosEm(const QString& caminho, const QString& parametro = {}) const
    {
        std::vector<PedidoHttp> r;
        // The path must match exactly, while the parameter is looked for anywhere in the request
        // target without regard to case, so "getconfig" also finds GETCONFIG. The matches are
        // copies and stay valid after limpaPedidos.
        for (const PedidoHttp& p : face.pedidos())
            if (p.caminho == caminho && (parametro.isEmpty() || p.alvo.contains(parametro, Qt::CaseInsensitive)))
                r.push_back(p);
        return r;
    }

    // A form with the NF-e list of company 1 open and its connection prepared.
    static TF_eDoc* preparado(edoc::GerenciadorEdocServico& g, int id = 10)
    {
        // The manager owns the form, so the pointer returned here is good only while the caller
        // keeps g.
        TF_eDoc* f = g.form();
        abaNFeTesteServico(*f, id);
        // A null value means no named issuer: the cookie then carries the company's own CNPJ, as
        // the cookie test shows.
        f->setarParametrosEDoc(QVariant());
        return f;
    }
    // Puts the form in the state an NF-e operation would give it, without showing it. The current
    // tab matters because the form picks the document kind from it, as the mode test shows by
    // switching tabs.
    static void abaNFeTesteServico(TF_eDoc& f, int id)
    {
        for (QWidget* aba : {f.TabSheetCTe, f.TabSheetViagem, f.TabSheetMDFe, f.TabSheetNFSe})
            f.PageControl1->setTabVisible(f.PageControl1->indexOf(aba), false);
        f.PageControl1->setCurrentWidget(f.TabSheetNFe);
        // Closing before the parameter changes and opening afterwards makes a second call load
        // another note, as when a test goes from note 10 to note 40.
        f.Q_NFe->close();
        f.Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id);
        f.Q_NFe->open();
    }

    ScopedSettings settings;
    // Members are built before SetUp runs, so the port is already known when the company's
    // parameters are written.
    FakeEdocService face;
};

// Makes two managers for the same company, shows the second and follows its form from creation to
// deletion. The global F_eDoc must name the newest form, still name it during the show and be null
// afterwards.
TEST_P(GerenciadorEdocServicoDb, TheFactoryMakesANewServiceFormPerUseAndItIsPresentOnlyWhileShown)
{
    // Company 2 has the messenger 'N', so the same factory call must take the other branch and
    // give the native manager.
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Nativa', '2', 'SP')");
    exec("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO) VALUES (2, 'N')");
    auto primeiro = servico();
    auto segundo = servico();
    ASSERT_TRUE(primeiro->form() && segundo->form());
    EXPECT_NE(primeiro->form(), segundo->form()) << "two calls, two forms";
    EXPECT_EQ(edoc::F_eDoc, segundo->form());
    EXPECT_EQ(primeiro->form()->windowTitle(), QStringLiteral("Gerenciador e-Doc"));
    EXPECT_EQ(primeiro->form()->findChild<QComboBox*>(QStringLiteral("cmbImpressoras")), nullptr) << "no workstation printer box";
    EXPECT_NE(primeiro->form()->findChild<QCheckBox*>(QStringLiteral("CheckUtilizaImpressaoEdoc")), nullptr);
    {
        // The inner block destroys the native manager before the service form is shown, so the two
        // do not overlap.
        edoc::GerenciadorEdoc nativa = edoc::criarGerenciadorEdocEmpresa(false, 2);
        EXPECT_NE(dynamic_cast<edoc::GerenciadorEdocNativo*>(nativa.get()), nullptr) << "another MENSAGEIRO gets the native manager";
    }

    ui::ScopedScriptedDialogs dialogs;
    // A QPointer turns null when the form is deleted, which lets the last line observe the
    // deletion; a raw pointer would dangle.
    QPointer<TF_eDoc> form = segundo->form();
    bool presente = false, global = false;
    // The answer runs while the form is open and returns the dialog's result. What it sees goes
    // into outer variables, because the state is gone once gerenciarNFe returns.
    dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog&) {
        const banking::boletos::GerenciadorBoleto aberto = form->gerenciadorBoleto();
        // Presence means two things here: progress messages go to this very form, and the form
        // reports that it is showing.
        presente = aberto.progresso.sink() == form.data() && form->Showing();
        global = edoc::F_eDoc == form.data();
        // Sending one message proves that the sink works, since the text must arrive in the form's
        // progress box.
        aberto.progresso(QStringLiteral("Boleto enviado"), Qt::darkGreen);
        EXPECT_EQ(form->RichProgresso->toPlainText(), QStringLiteral("Boleto enviado"));
        return 0;
    });
    const edoc::TNFe r = segundo->gerenciarNFe(10);
    EXPECT_TRUE(presente);
    EXPECT_TRUE(global);
    EXPECT_EQ(r.id_nota, 10);
    EXPECT_EQ(r.situacao, QStringLiteral("A"));
    // The first manager and its form are still alive at this point, yet the global is cleared and
    // not handed back to them.
    EXPECT_EQ(edoc::F_eDoc, nullptr);
    // The operation only schedules the deletion; the form disappears when the deferred deletes are
    // processed here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// Opens one own note and one imported note through the same steps and compares the panels shown
// and the requests made. The certificate is asked for in the first case alone, while the mode is
// read in both.
TEST_P(GerenciadorEdocServicoDb, TheOwnNFeAsksTheCertificateAndTheImportedViewDoesNot)
{
    // An expiry 120 days ahead lies beyond the warning range, which ends at 49 days, so no notice
    // disturbs the layout being checked.
    face.defineVencimentoCertificado(kCnpjServico, QDate::currentDate().addDays(120).toString(QStringLiteral("dd/MM/yyyy")) + " 10:00:00");
    // Three defaults are the opposite of what the own note must show (certificado, painel1 and
    // impressao), so an answer that did not run would fail the test instead of passing it.
    struct Visto {
        bool certificado = false, painel1 = false, impressao = true, grupoEdoc = true;
        int altura = 0;
        QStringList modos, motivos;
    };
    // Each call uses a fresh manager and dialog script. The identifier must be set before
    // gerenciarNFe, because it decides between the own view (empty) and the imported view.
    const auto abre = [&](int id, const QString& identificador) {
        Visto v;
        ui::ScopedScriptedDialogs dialogs;
        auto g = servico();
        g->fncSetIdentificador(identificador);
        dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
            auto& f = static_cast<TF_eDoc&>(d);
            v.certificado = f.pnlVerificaCertificado->isVisible();
            v.painel1 = f.Panel1->isVisible();
            v.impressao = f.Pnl_Impressao->isVisible();
            v.grupoEdoc = f.GroupBoxEdoc->isVisible();
            v.altura = f.height();
            for (int i = 0; i < f.comboModo->count(); ++i)
                v.modos << f.comboModo->itemText(i);
            for (int i = 0; i < f.ComboBoxMotivoContingencia->count(); ++i)
                v.motivos << f.ComboBoxMotivoContingencia->itemText(i);
            return 0;
        });
        g->gerenciarNFe(id);
        // shown() holds the message boxes, so this also proves that opening the note raised no
        // warning or error.
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join('|').toStdString();
        return v;
    };

    const Visto propria = abre(10, QString());
    EXPECT_TRUE(propria.certificado);
    EXPECT_TRUE(propria.painel1);
    EXPECT_FALSE(propria.impressao);
    EXPECT_GE(propria.altura, 605);
    EXPECT_EQ(propria.motivos, (QStringList{"Falta de energia", "SEFAZ fora do ar"}));
    EXPECT_EQ(propria.modos, (QStringList{"Normal", "FS-DA", "SCAN", "EPEC"})) << "no mode list before the show: the resource's items";
    const auto certificados = pedidosEm(QStringLiteral("/ManagerAPIWeb/nfe/modo"), QStringLiteral("GETVENCIMENTOCERTIFICADO"));
    // ASSERT stops the test here, since front() on an empty vector in the next lines would be
    // undefined.
    ASSERT_EQ(certificados.size(), 1u);
    EXPECT_EQ(certificados.front().consulta.value(QStringLiteral("Grupo")), QStringLiteral("FRIGO"));
    EXPECT_EQ(certificados.front().consulta.value(QStringLiteral("CNPJ")), kCnpjServico);
    EXPECT_EQ(pedidosEm(QStringLiteral("/ManagerAPIWeb/nfe/status")).size(), 0u) << "no status consult before the show";
    EXPECT_EQ(pedidosEm(QStringLiteral("/ManagerAPIWeb/nfe/modo"), QStringLiteral("getconfig")).size(), 1u) << "the mode read when shown";

    // Without this, the requests of the own view would be counted again for the imported one.
    face.limpaPedidos();
    // Note 30 is the one the fixture's inbound entry 600 refers to, marked there as imported.
    const Visto importada = abre(30, edoc::kIdentificadorNotaEntrada);
    EXPECT_FALSE(importada.certificado);
    EXPECT_FALSE(importada.impressao);
    EXPECT_FALSE(importada.grupoEdoc);
    EXPECT_GE(importada.altura, 531);
    EXPECT_TRUE(pedidosEm(QStringLiteral("/ManagerAPIWeb/nfe/modo"), QStringLiteral("GETVENCIMENTOCERTIFICADO")).empty());
    EXPECT_EQ(pedidosEm(QStringLiteral("/ManagerAPIWeb/nfe/modo"), QStringLiteral("getconfig")).size(), 1u) << "also in the imported view";
}

// Key 14 of KAVRO.CLAUSULA_IN holds the temporary id list of a load. Both blocks start with a
// leftover row and run gerenciarRomaneio, first with an empty list and then with a failing query,
// and the key must be clear after either.
TEST_P(GerenciadorEdocServicoDb, TheLoadListEndsWithKey14ClearedAndTheQueriesClosed)
{
    const auto chaves14 = [&] { return contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 14")); };
    ui::ScopedScriptedDialogs dialogs;
    {
        // The value planted beforehand gives the zero below its meaning: it proves a deletion and
        // not merely that nothing was inserted.
        core::insereClausulaIn(14, 9999.0);
        auto g = servico();
        TF_eDoc* f = g->form();
        QPointer<TF_eDoc> vivo = f;
        abaNFeTesteServico(*f, 10);
        g->gerenciarRomaneio();
        EXPECT_EQ(chaves14(), 0) << "after an empty list";
        // The form is already released but its deferred delete has not run, so its queries can
        // still be examined.
        ASSERT_TRUE(vivo);
        for (db::Query* q : {f->Q_NFe.get(), f->Q_Romaneio.get(), f->Q_Parametros.get(), f->Q_ParametrosVendas.get()})
            EXPECT_FALSE(q->active());
    }
    {
        core::insereClausulaIn(14, 9999.0);
        auto g = servico();
        TF_eDoc* f = g->form();
        abaNFeTesteServico(*f, 10);
        // Replacing the SQL with a table that does not exist makes the load itself throw, so the
        // cleanup has to happen on the way out of the exception.
        f->Q_Romaneio->sql().clear();
        f->Q_Romaneio->sql() << "SELECT * FROM KAVRO_NFE.TABELA_QUE_NAO_EXISTE";
        EXPECT_ANY_THROW(g->gerenciarRomaneio());
        EXPECT_EQ(chaves14(), 0) << "after an error";
    }
}

// Builds purchase order 77 with one settlement that has a normal note and a reversed one, then
// checks the list rows and the mode box at two moments: during the show and after it.
TEST_P(GerenciadorEdocServicoDb, ThePurchaseOrderGetsTheServicesModeListAfterTheShow)
{
    // Entry 500 ties note 10 to settlement 1, and the settlement to order 77; this is the one row
    // the service's list must return.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ID_NOTA_FISCAL) VALUES (500, 1, 10)");
    exec("INSERT INTO KAVRO_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, ENCERRADO) VALUES (1, 77, 1)");
    exec("INSERT INTO KAVRO_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, TIPO_NOTA) VALUES (1, 500, 'F')");
    // a reversed note of the settlement: the native list's, not the service's
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ID_NOTA_FISCAL) VALUES (501, 1, 11)");
    // Entry 501 hangs on the same settlement but through the reversed-notes table, so a query has
    // to read that table to see it.
    exec("INSERT INTO KAVRO_PEC.ACERTO_NOTAS_ESTORNADAS (ID_ACERTO_NOTAS_ESTORNADAS, ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 1, 501)");
    ui::ScopedScriptedDialogs dialogs;
    auto g = servico();
    TF_eDoc* f = g->form();
    QStringList durante;
    int linhasLista = -1;
    // The box still has its resource items at this moment, so they are copied now and compared
    // with the second reading below.
    dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog&) {
        for (int i = 0; i < f->comboModo->count(); ++i)
            durante << f->comboModo->itemText(i);
        linhasLista = f->Q_OrdemCompra->recordCount();
        // The service's NF-e query has no IS_NFCE column, so form code that runs with it cannot
        // count on that field.
        EXPECT_EQ(f->Q_NFe->findField(QStringLiteral("IS_NFCE")), nullptr);
        return 0;
    });
    QPointer<TF_eDoc> vivo = f;
    g->gerenciarOrdemCompra(77);
    EXPECT_EQ(durante, (QStringList{"Normal", "FS-DA", "SCAN", "EPEC"})) << "no mode list before the show";
    EXPECT_EQ(linhasLista, 1) << "the three branches of the service's list";
    // Running the native SQL on the same rows is the control: its 2 against the service's 1 shows
    // that the reversed note was seeded correctly and left out by the service's query.
    db::Query nativa(db());
    nativa.sql() << edoc::sqlGerenciadorOrdemCompra();
    nativa.paramByName(QStringLiteral("id_ordem_compra_gado")).setAsInteger(77);
    nativa.open();
    EXPECT_EQ(nativa.recordCount(), 2) << "the native list also has the reversed note";
    // released, not yet deleted: what the operation left after the show
    ASSERT_TRUE(vivo);
    QStringList depois;
    for (int i = 0; i < f->comboModo->count(); ++i)
        depois << f->comboModo->itemText(i);
    // Only the third entry changes, from SCAN to SVC-RS, so the same index 2 names a different
    // mode before and after the load.
    EXPECT_EQ(depois, (QStringList{"Normal", "FS-DA", "SVC-RS", "EPEC"}));
    // The operation leaves the order's dataset in edit state; a maintainer who closes or posts it
    // earlier would change this.
    EXPECT_EQ(f->Q_OrdemCompra->state(), db::DatasetState::Edit);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
}

// Checks the two directions of the mode box without a show: the entries that are loaded, and the
// emission code each index gives. NF-e and CT-e use separate lists, so an index has a meaning only
// together with the list last loaded.
TEST_P(GerenciadorEdocServicoDb, TheServiceModeListsAndEmissionForms)
{
    auto g = servico();
    TF_eDoc* f = preparado(*g);
    f->carregarModosNFe();
    QStringList modos;
    for (int i = 0; i < f->comboModo->count(); ++i)
        modos << f->comboModo->itemText(i);
    EXPECT_EQ(modos, (QStringList{"Normal", "FS-DA", "SVC-RS", "EPEC"})) << "Ceará's SVC";
    // The codes do not follow the order of the box: for an NF-e index 2 gives 7 and index 3 gives
    // 4.
    struct Caso {
        int indice;
        int codigo;
        const char* descricao;
    } const nfe[] = {{0, 1, "Normal"}, {1, 5, "FS-DA"}, {2, 7, "SVC-RS"}, {3, 4, "EPEC"}};
    for (const Caso& c : nfe) {
        f->comboModo->setCurrentIndex(c.indice);
        edoc::TFormaEmissao forma;
        f->formaEmissaoNFe(forma);
        EXPECT_EQ(forma.codigo, c.codigo) << c.descricao;
        EXPECT_EQ(forma.descricao, QLatin1String(c.descricao));
    }
    // The CT-e list must be loaded before its forms are read. It differs in the last place, where
    // index 3 is SVC-SP with code 8 instead of EPEC with code 4.
    f->carregarModosCTe();
    const Caso cte[] = {{0, 1, "Normal"}, {1, 5, "FS-DA"}, {2, 7, "SVC-RS"}, {3, 8, "SVC-SP"}};
    for (const Caso& c : cte) {
        f->comboModo->setCurrentIndex(c.indice);
        edoc::TFormaEmissao forma;
        f->formaEmissaoCTe(forma);
        EXPECT_EQ(forma.codigo, c.codigo) << c.descricao;
        EXPECT_EQ(forma.descricao, QLatin1String(c.descricao));
    }
    // FS-DA not allowed: its entry marked disabled
    f->vPermiteContigenciaFSDA = false;
    // The marking is part of the entry's text, so a change of the permission shows only after the
    // list is loaded again. The entry stays in place, which keeps the indexes of the later modes.
    f->carregarModosNFe();
    EXPECT_EQ(f->comboModo->itemText(1), QStringLiteral("FS-DA (Desabilitado)"));
}

// Has the service report a series of modes and reads the box while the form is open, then calls
// lerModoAtual directly to show that the current tab decides which mode is asked for.
TEST_P(GerenciadorEdocServicoDb, TheModeInForceWhenShownAsATableOfBoxItems)
{
    // FSDA and FS share index 1, and SVCRS and SVCAN share index 2. An unknown word ends at
    // Normal, without the contingency reason group.
    struct Caso {
        const char* modo;
        int indice;
        bool grupo;
    } const casos[] = {{"NORMAL", 0, false}, {"FSDA", 1, true}, {"FS", 1, true}, {"SVCRS", 2, true}, {"SVCAN", 2, true}, {"EPEC", 3, true},
                       {"DESCONHECIDO", 0, false}};
    for (const Caso& c : casos) {
        // The mode is read when the form is shown, so the fake must know it before gerenciarNFe is
        // called.
        face.defineModo(QStringLiteral("nfe"), QLatin1String(c.modo));
        ui::ScopedScriptedDialogs dialogs;
        auto g = servico();
        // The -1 and the two true values would fail the checks below if the answer did not run.
        int indice = -1;
        bool grupo = false, falha = true, semControle = true;
        dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
            auto& f = static_cast<TF_eDoc&>(d);
            indice = f.comboModo->currentIndex();
            grupo = f.GroupBoxMotivoContingencia->isVisible();
            falha = f.pnlStatusComunicacaoManager->isVisible();
            semControle = f.FSemControle;
            return 0;
        });
        g->gerenciarNFe(10);
        EXPECT_EQ(indice, c.indice) << c.modo;
        EXPECT_EQ(grupo, c.grupo) << c.modo;
        EXPECT_FALSE(falha) << c.modo;
        EXPECT_FALSE(semControle) << c.modo;
    }

    // the MDF-e tab asks the MDF-e mode, the CT-e context the CT-e's
    auto g = servico();
    TF_eDoc* f = preparado(*g);
    // preparado hid this tab, and it has to be visible again before it can become the current one.
    f->PageControl1->setTabVisible(f->PageControl1->indexOf(f->TabSheetMDFe), true);
    f->PageControl1->setCurrentWidget(f->TabSheetMDFe);
    face.limpaPedidos();
    face.defineModo(QStringLiteral("mdfe"), QStringLiteral("CONTINGENCIA"));
    // The index is fixed by hand so that the check after the read starts from a known value.
    f->comboModo->setCurrentIndex(0);
    f->lerModoAtual();
    EXPECT_EQ(pedidosEm(QStringLiteral("/ManagerAPIWeb/mdfe/modo"), QStringLiteral("getconfig")).size(), 1u);
    EXPECT_EQ(f->comboModo->currentIndex(), 0) << "a value of no entry leaves the box";
    f->PageControl1->setTabVisible(f->PageControl1->indexOf(f->TabSheetCTe), true);
    f->PageControl1->setCurrentWidget(f->TabSheetCTe);
    // The requests need no clearing here: the MDF-e read went to another path, so the count on the
    // CT-e path still starts at zero.
    face.defineModo(QStringLiteral("cte"), QStringLiteral("FSDA"));
    f->lerModoAtual();
    EXPECT_EQ(pedidosEm(QStringLiteral("/ManagerAPIWeb/cte/modo"), QStringLiteral("getconfig")).size(), 1u);
    EXPECT_EQ(f->comboModo->currentIndex(), 1) << "the CT-e contingency selects FS-DA";
    // The form is not shown in this half, so isVisible would be false whatever the group's own
    // state; isVisibleTo tells whether it would appear along with the form.
    EXPECT_TRUE(f->GroupBoxMotivoContingencia->isVisibleTo(f));
    EXPECT_FALSE(f->FSemControle);
}

// Moves the company to a port where nobody listens and checks the consequences: the failure panel
// appears, the form is marked as without control, and the two buttons refuse on their own.
TEST_P(GerenciadorEdocServicoDb, AnUnreachableServiceLeavesTheFormWithoutControl)
{
    const QString semServidor = FakeHttpServer::enderecoSemServidor();
    // Just the port is taken from the dead address. The update comes before the form prepares its
    // connection, which reads the parameters from the table.
    exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_PORTA = %1 WHERE CODIGO_EMPRESA = 1").arg(QUrl(semServidor).port()));
    ui::ScopedScriptedDialogs dialogs;
    auto g = servico();
    QString painel;
    bool semControle = false, visivel = false;
    TF_eDoc* f = g->form();
    dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog&) {
        painel = f->MemoMensagemFalhaComunicacao->toPlainText().trimmed();
        visivel = f->pnlStatusComunicacaoManager->isVisible();
        semControle = f->FSemControle;
        // "Envia" and "Resolve" refuse without a request
        EXPECT_THROW(f->btnEnviaClick(), Abort);
        // Abort is thrown after the message has been given. EXPECT_THROW catches it here, so it
        // does not escape from the scripted answer and the form can close normally.
        EXPECT_THROW(f->btnResolveClick(), Abort);
        return 0;
    });
    g->gerenciarNFe(11);
    EXPECT_TRUE(visivel);
    EXPECT_TRUE(semControle);
    EXPECT_TRUE(painel.startsWith(QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [")))
        << painel.toStdString();
    EXPECT_TRUE(painel.endsWith(QLatin1Char(']')));
    // the refusal in our words, never the transfer library's
    EXPECT_TRUE(painel.contains(QStringLiteral(": a conexão foi recusada pelo servidor (verifique o endereço, a porta e se o serviço está "
                                               "ativo).]")))
        << painel.toStdString();
    for (const char* ingles : {"Connection", "refused", "Couldn't", "Failed"})
        EXPECT_FALSE(painel.contains(QLatin1String(ingles))) << ingles;
    EXPECT_FALSE(painel.contains(kSenhaServico));
    // The messages of both refusals were collected during the show, so they are checked together,
    // and none of them may carry the password.
    const QStringList textos = dialogs.texts();
    EXPECT_TRUE(textos.contains(QStringLiteral("Atenção! \"Não poder ser efetuado o Envio do Documento Fiscal\"! Processo sem Controle.")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Atenção! \"Não poder ser efetuado o Evento de Resolver\"! Processo sem Controle.")));
    for (const QString& t : textos)
        EXPECT_FALSE(t.contains(kSenhaServico)) << t.toStdString();
    // The fake still listens on its own port, so an empty list means that nothing fell back to the
    // earlier address.
    EXPECT_TRUE(face.pedidos().empty());
}

// Prepares a form with company 1, then switches it to a note of company 2 whose parameters are
// incomplete. One error must name the first missing value, and the connection must be left empty
// instead of keeping company 1's credentials.
TEST_P(GerenciadorEdocServicoDb, EachMissingParameterInOrderClearsTheConnection)
{
    // The rows follow the order in which the form checks the parameters, and the loop below relies
    // on that order.
    struct Caso {
        const char* coluna;
        const char* mensagem;
    } const casos[] = {{"EDOC_HOST", "Atenção! Host não configurado!"},         {"EDOC_PORTA", "Atenção! Porta não configurada!"},
                       {"EDOC_GRUPO", "Atenção! Grupo não configurado!"},       {"EDOC_USUARIO", "Atenção! Usuario não configurado!"},
                       {"EDOC_SENHA", "Atenção! Senha não configurada!"},       {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"}};
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, UF) VALUES (2, 'Filial', '11.222.333/0002-62', 'CE')");
    // Note 40 belongs to company 2; opening it is what makes setarParametrosEDoc read the other
    // company's parameters.
    exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, NUMERO_DOCUMENTO) VALUES (40, 2, 'D', 401)");
    // Pass i starts from a complete row and clears column i and those after it. With i = 2 the
    // host and port remain, the group, user, password and delimiter are null, and the message must
    // be about the group.
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        exec("DELETE FROM KAVRO_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 2");
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                            " EDOC_SENHA, EDOC_DELIMITADOR) VALUES (2, 'M', 'http://127.0.0.1', %1, 'FILIAL', 'edoc2', 'Outra#2', '|')")
                 .arg(face.porta()));
        // this one and every later one missing: the first in order is named
        for (std::size_t j = i; j < std::size(casos); ++j)
            exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET %1 = NULL WHERE CODIGO_EMPRESA = 2").arg(QLatin1String(casos[j].coluna)));
        ui::ScopedScriptedDialogs dialogs;
        auto g = servico();
        TF_eDoc* f = preparado(*g);
        // The clearing proves something only if the connection was configured before, so the test
        // stops here if it was not.
        ASSERT_TRUE(f->servico.configurada());
        // Requests made while preparing for company 1 are dropped, so the empty list at the end
        // concerns company 2 alone.
        face.limpaPedidos();
        abaNFeTesteServico(*f, 40);
        f->setarParametrosEDoc(QVariant());
        ASSERT_EQ(dialogs.shown().size(), 1u) << casos[i].coluna;
        EXPECT_EQ(dialogs.shown().front().kind, ui::MessageKind::Error);
        // The text is a fixed heading, a carriage return and the specific reason, and the whole of
        // it is compared.
        EXPECT_EQ(dialogs.shown().front().text,
                  QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r")
                      + QString::fromUtf8(casos[i].mensagem));
        EXPECT_EQ(dialogs.shown().front().caption, QStringLiteral("Gerenciador e-Doc"));
        EXPECT_FALSE(f->servico.configurada()) << casos[i].coluna;
        EXPECT_TRUE(f->delimitador().isEmpty());
        EXPECT_TRUE(f->servico.cookie().isEmpty());
        // the earlier company's service gets nothing
        EXPECT_ANY_THROW(f->servico.get(QStringLiteral("/ManagerAPIWeb/nfe/status")));
        EXPECT_TRUE(face.pedidos().empty()) << casos[i].coluna;
    }
}

// Calls the preparation twice on one form: a null issuer gives the company's CNPJ and a named one
// replaces it. Group, user and password stay the same, so the cookie differs in a single field.
TEST_P(GerenciadorEdocServicoDb, ANamedIssuerGoesInTheCookie)
{
    auto g = servico();
    TF_eDoc* f = preparado(*g);
    // cookie() gives the percent-encoded form, with '#' written as %23 and a closing semicolon.
    EXPECT_EQ(f->servico.cookie(), QByteArray("ManagerAPIWeb=cnpj=11222333000181&grupo=FRIGO&usuario=edoc&senha=Segredo%231;"));
    f->setarParametrosEDoc(QStringLiteral("99888777000166"));
    EXPECT_EQ(f->servico.cookie(), QByteArray("ManagerAPIWeb=cnpj=99888777000166&grupo=FRIGO&usuario=edoc&senha=Segredo%231;"));
    EXPECT_EQ(f->servico.ServerURL, QStringLiteral("http://127.0.0.1:%1").arg(face.porta()));
}

// Sends three kinds of body and two reads, then compares the raw bytes, the headers and the
// cookies that arrived. The last part drops a reply to check the failure text and that the request
// is not sent twice.
TEST_P(GerenciadorEdocServicoDb, BodiesHeadersAndCookiesAsTheServiceReceivesThem)
{
    // the face accepts any cookie here: the percent-encoded password is the client's
    FakeEdocService aberto;
    // The company's port now leads to the local fake, so it must be changed before preparado reads
    // it.
    exec(QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_PORTA = %1 WHERE CODIGO_EMPRESA = 1").arg(aberto.porta()));
    aberto.rota("GET", QStringLiteral("/ManagerAPIWeb/teste/sessao"), [](const PedidoHttp&) {
        RespostaHttp r;
        r.corpo = "ok";
        // Two cookies come back: a new session one, which the client must keep, and one with the
        // name of the credentials' cookie, which it must ignore.
        r.cabecalhos = {{"Set-Cookie", "SESSAOEDOC=abc123; Path=/; HttpOnly"}, {"Set-Cookie", "ManagerAPIWeb=roubado"}};
        return r;
    });
    auto g = servico();
    TF_eDoc* f = preparado(*g);
    aberto.respondeEnvia(QStringLiteral("OK|"));
    // The accents, the space and the '=' and '&' inside a value are the characters that tell
    // correct form encoding from plain joining.
    const QStringList tx2{QStringLiteral("NumLote=1"), QStringLiteral("xNome=Açougue São João"), QStringLiteral("obs=a=b&c")};
    // The lines are joined with CR LF and encoded as the value of the single field "arquivo", so
    // the service decodes them as one text.
    f->servico.post(QStringLiteral("/ManagerAPIWeb/nfe/envia"), edoc::corpoArquivoServico(tx2));
    // The block body has no field name: the text is encoded whole, and even its first '=' becomes
    // %3D.
    f->servico.post(QStringLiteral("/ManagerAPIWeb/nfe/envia"), edoc::corpoBlocoServico({QStringLiteral("ChaveNota=1"), QStringLiteral("Texto=x y")}));
    // A plain list keeps its names and values as separate fields, joined with '&' and with the '='
    // left as it is.
    f->servico.post(QStringLiteral("/ManagerAPIWeb/nfe/envia"), {QStringLiteral("Grupo=FRIGO"), QStringLiteral("CNPJ=1")});
    f->servico.get(QStringLiteral("/ManagerAPIWeb/teste/sessao"));
    f->servico.get(QStringLiteral("/ManagerAPIWeb/nfe/status"));

    // envios() holds the posts to the envia path, so it has three entries although five requests
    // were made.
    const auto envios = aberto.envios();
    ASSERT_EQ(envios.size(), 3u);
    // In the encoded text a space becomes '+', the line break %0D%0A and the 'ç' its two UTF-8
    // bytes %C3%A7, while a=b&c becomes a%3Db%26c.
    EXPECT_EQ(envios[0].pedido.corpo,
              QByteArray("arquivo=NumLote%3D1%0D%0AxNome%3DA%C3%A7ougue+S%C3%A3o+Jo%C3%A3o%0D%0Aobs%3Da%3Db%26c"));
    EXPECT_EQ(envios[0].formulario.value(QStringLiteral("arquivo")), tx2.join(QStringLiteral("\r\n")));
    EXPECT_EQ(envios[1].pedido.corpo, QByteArray("ChaveNota%3D1%0D%0ATexto%3Dx+y"));
    EXPECT_EQ(envios[2].pedido.corpo, QByteArray("Grupo=FRIGO&CNPJ=1"));
    for (const auto& e : envios) {
        EXPECT_EQ(e.pedido.cabecalho("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        EXPECT_EQ(e.pedido.cabecalho("Accept"), QByteArray("*/*"));
        EXPECT_EQ(e.pedido.cabecalho("Content-Language"), QByteArray("pt-br"));
    }
    // The last request came after the session cookie was received, so it is the one that must
    // carry both cookies.
    const PedidoHttp status = aberto.pedidos().back();
    EXPECT_EQ(status.cabecalho("Cookie").toStdString(),
              "ManagerAPIWeb=cnpj=11222333000181&grupo=FRIGO&usuario=edoc&senha=Segredo#1; SESSAOEDOC=abc123;")
        << "the service's cookie kept and sent back; its credentials' cookie is never replaced";
    // Addresses tend to end up in logs, so neither the password nor the session value may be part
    // of a request target.
    for (const PedidoHttp& p : aberto.pedidos()) {
        EXPECT_FALSE(p.alvo.contains(QStringLiteral("Segredo"))) << p.alvo.toStdString();
        EXPECT_FALSE(p.alvo.contains(QStringLiteral("abc123")));
    }

    // a reply dropped after the service processed it: a transport failure with the client's text
    aberto.derrubaProximaResposta(QStringLiteral("/ManagerAPIWeb/nfe/status"));
    // The count is taken before the call so that the final check can tell one request from a
    // repeated one.
    const std::size_t antes = aberto.pedidos().size();
    try {
        f->servico.get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        // Reaching this line means the lost reply was taken as a success; FAIL ends the test
        // there.
        FAIL() << "a dropped reply raises";
    } catch (const http::HttpError& e) {
        EXPECT_FALSE(exceptionMessage(e).contains(QStringLiteral("Segredo")));
        EXPECT_FALSE(exceptionMessage(e).contains(QStringLiteral("abc123")));
    }
    EXPECT_EQ(aberto.pedidos().size(), antes + 1) << "the request reached the service";
}

// Downloads a file from the address the service gave and then tries one on another host. The first
// is saved unchanged and without credentials; the second raises an Error before any file exists.
TEST_P(GerenciadorEdocServicoDb, AFileTheServiceAnswersIsFetchedOnlyFromTheCompanysService)
{
    face.rota("GET", QStringLiteral("/arquivos/danfe-101.pdf"), [](const PedidoHttp&) {
        RespostaHttp r;
        // The length is given explicitly because the body contains a zero byte: 14 characters, the
        // zero and 5 more make 20. Without it the array would end at the zero.
        r.corpo = QByteArray("%PDF-1.4 danfe\0bytes", 20);
        r.tipo = "application/pdf";
        return r;
    });
    auto g = servico();
    TF_eDoc* f = preparado(*g);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("101.pdf"));
    // On success the method returns the path it was given, so a caller can open the file directly
    // from the result.
    EXPECT_EQ(f->baixarArquivoEdoc(face.url() + QStringLiteral("/arquivos/danfe-101.pdf"), arquivo), arquivo);
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), QByteArray("%PDF-1.4 danfe\0bytes", 20)) << "kept byte for byte";
    // The download is the last request the fake received, so back() is the one whose cookie has to
    // be empty.
    const PedidoHttp pedido = face.pedidos().back();
    EXPECT_TRUE(pedido.cabecalho("Cookie").isEmpty()) << "the credentials stay with the service's requests";
    EXPECT_THROW(f->baixarArquivoEdoc(QStringLiteral("http://outro.host.local/danfe.pdf"), pasta.filePath(QStringLiteral("x.pdf"))), Error);
    // The refusal comes early enough that not even an empty file is left behind.
    EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("x.pdf"))));
}

// Covers the reading of a service reply in four parts: a table of situations, the individual
// fields, the XML cut from the tail, and montarRetornoNFe, which adds explanations or asks the
// service again. The last lines check the exception reply.
TEST_P(GerenciadorEdocServicoDb, TheConsultLineAndTheResultBuilder)
{
    auto g = servico();
    TF_eDoc* f = preparado(*g);
    // In a 44-digit key, digits 21 and 22 are the model, digit 35 the emission form and the last
    // one the check digit. Here they are 55, 1 and 5.
    const QString chave = QStringLiteral("23261211222333000181550010000001011000001015");
    const QString chaveEpec = QStringLiteral("23261211222333000181550010000001014000001019");   // form 4
    const auto linha = [](const QStringList& campos) { return campos.join(QLatin1Char('|')); };
    // Builds a reply of twelve fields in which the key, the reason and the situation vary. The
    // twelfth is empty, so the joined line ends with the delimiter.
    const auto campos12 = [&](const QString& k, const QString& motivo, const QString& situacao) {
        return QStringList{"135000000000001", k, "100", motivo, situacao, "1", "c@x.test", "", "16/12/2026 10:00:00", "101", "1", ""};
    };
    // The aba flags tell which tab the reply belongs to. Left empty they stand for the NF-e, the
    // first one is the MDF-e, and the second, used further down, is the CT-e.
    struct Caso {
        const char* nome;
        QString linha;
        edoc::AbaRetornoServico aba;
        QString situacao;
        bool epec;
    } const casos[] = {
        {"duplicity", linha(campos12(chave, "Rejeicao: Duplicidade de NF-e", "REJEITADA")), {}, "P", false},
        {"refused", linha(campos12(chave, "Rejeicao: CFOP invalido", "REJEITADA")), {}, "D", false},
        {"EPEC by the key's form", linha(campos12(chaveEpec, "Rejeicao: nada", "REJEITADA")), {}, "P", true},
        {"EPEC word", linha(campos12(chave, "Evento EPEC registrado", "REJEITADA")), {}, "P", true},
        {"voided authorised", linha(campos12(chave, "Uso AUTORIZADO", "INUTILIZADA")), {}, "INUTILIZADA", false},
        {"received", linha(campos12(chave, "Lote recebido", "RECEBIDA")), {}, "RECEBIDA", false},
        {"authorised", linha(campos12(chave, "Autorizado o uso", "AUTORIZADA")), {}, "A", false},
        {"later date, NF-e tab", linha(campos12(chave, "Data POSTERIOR A DATA/HORA", "ENVIADA")), {}, "ENVIADA", false},
        {"later date, MDF-e tab", linha(campos12(chave, "Data POSTERIOR A DATA/HORA", "ENVIADA")), {true, false, false}, "P", false},
        {"registered", linha(campos12(chave, "", "REGISTRADA")), {}, "REGISTRADA", false},
    };
    // The reason can outweigh the reported situation. REJEITADA gives "D" for an invalid CFOP, but
    // "P" when the text says duplicity or EPEC or when the key has emission form 4. A later-date
    // text turns ENVIADA into "P" on the MDF-e tab but not on the NF-e tab.
    for (const Caso& c : casos) {
        const core::TRetornoManager r = edoc::normalizarRetornoServico(c.linha, QStringLiteral("|"), 10, c.aba);
        EXPECT_EQ(r.situacao, c.situacao) << c.nome;
        EXPECT_EQ(r.EPEC, c.epec) << c.nome;
        EXPECT_EQ(r.id_documento, 10) << c.nome;
    }
    // The form's own method is used here; it supplies the delimiter read from the parameters and
    // the tab that is current.
    const core::TRetornoManager lido = f->normalizarRetorno(linha(campos12(chave, "Autorizado", "AUTORIZADA")), 10);
    EXPECT_EQ(lido.protocolo, QStringLiteral("135000000000001"));
    // Check digit, emission form and model are taken from the key, not from fields of the line.
    EXPECT_EQ(lido.digitoChaveAcesso, QStringLiteral("5"));
    EXPECT_EQ(lido.formaEmissao, QStringLiteral("1"));
    EXPECT_EQ(lido.modeloDocumento, QStringLiteral("55"));
    EXPECT_EQ(lido.numero_documento, QStringLiteral("101"));
    EXPECT_EQ(lido.dataAutorizacao, QStringLiteral("16/12/2026 10:00:00"));
    EXPECT_EQ(lido.descricaoSituacao, edoc::descricaoSituacao(QStringLiteral("A")));
    EXPECT_TRUE(lido.xmlDestinatario.isEmpty()) << "a line that ends with its twelfth field";

    // the recipient XML: nine characters dropped, cut after its proc tag; a field without the tag none
    const QString xml = QStringLiteral("<?xml v?><nfeProc><NFe/></nfeProc> resto");
    QStringList comXml = campos12(chave, "Autorizado", "AUTORIZADA");
    // As the thirteenth field, the XML starts with the nine characters of <?xml v?>, which are
    // dropped; the text after </nfeProc> is cut as well.
    comXml << xml;
    EXPECT_EQ(f->normalizarRetorno(linha(comXml), 10).xmlDestinatario, QStringLiteral("<nfeProc><NFe/></nfeProc>"));
    comXml.last() = QStringLiteral("<?xml v?><nfeProc><NFe/>");
    EXPECT_TRUE(f->normalizarRetorno(linha(comXml), 10).xmlDestinatario.isEmpty()) << "no closing tag: fetched by key later";
    comXml.last() = QStringLiteral("<?xml v?><cteProc><CTe/></cteProc>|x");
    // The flags are passed by hand because the form is on the NF-e tab; the CT-e flag makes the
    // cut look for </cteProc> instead of </nfeProc>.
    EXPECT_EQ(edoc::normalizarRetornoServico(linha(comXml), QStringLiteral("|"), 10, {false, true, false}).xmlDestinatario,
              QStringLiteral("<cteProc><CTe/></cteProc>"))
        << "the CT-e cut; the delimiter inside the XML is the XML's";
    QStringList mdfe = campos12(chave, "Encerrado", "ENCERRADA");
    // For an MDF-e the two extra fields are the closing date and the closing protocol, in the
    // places where the other documents carry their XML.
    mdfe << "17/12/2026 08:00:00" << "PROTENC";
    const core::TRetornoManager encerrado = edoc::normalizarRetornoServico(linha(mdfe), QStringLiteral("|"), 3, {true, false, false});
    EXPECT_EQ(encerrado.situacao, QStringLiteral("E"));
    EXPECT_EQ(encerrado.protocoloEncerramento, QStringLiteral("PROTENC"));

    // the builder: an EPEC registration, a 468 of an EPEC key, and the reconsult through the face
    const core::TRetornoManager epec = f->montarRetornoNFe(10, chave, false, QStringLiteral("EPEC"),
                                                           linha(campos12(chave, "124 EPEC ENVIADO", "REJEITADA")));
    // The code field of the line says 100, yet the result is 124: for an EPEC registration the
    // code comes from the start of the reason text.
    EXPECT_EQ(epec.codigoRetorno, QStringLiteral("124"));
    EXPECT_EQ(epec.situacao, QStringLiteral("P"));
    EXPECT_EQ(epec.descricaoSituacao, QStringLiteral("Processamento"));
    EXPECT_EQ(epec.descricaoRetorno, QStringLiteral("NFe emitida em Contingência EPEC"));
    EXPECT_EQ(epec.descricaoFormaEmissao, QStringLiteral("EPEC"));
    // Index 2 is the return code. The advice to wait is tied to code 468 together with a key of
    // emission form 4.
    QStringList espera = campos12(chaveEpec, "Rejeicao: aguarde", "REJEITADA");
    espera[2] = QStringLiteral("468");
    // The advice is appended after a carriage return, so the check looks at the end and leaves the
    // service's own reason in front of it.
    EXPECT_TRUE(f->montarRetornoNFe(10, chaveEpec, false, QStringLiteral("Normal"), linha(espera))
                    .descricaoRetorno.endsWith(QStringLiteral("\rPor Favor Aguarde o Compartilhamento do Evento EPEC pela Sefaz Nacional e "
                                                              "Realize a Trasmissão da NFe Novamente.")));
    face.respondeConsultaNFe(chave, linha(campos12(chave, "Autorizado o uso", "AUTORIZADA")));
    face.limpaPedidos();
    // With the third argument true, the line passed in is not used: the text "ignorada" could not
    // give a situation. The builder asks the service by key and reads that reply.
    const core::TRetornoManager reconsultado = f->montarRetornoNFe(10, chave, true, QStringLiteral("Normal"), QStringLiteral("ignorada"));
    EXPECT_EQ(reconsultado.situacao, QStringLiteral("A"));
    EXPECT_EQ(reconsultado.id_documento, 10);
    const auto consultas = pedidosEm(QStringLiteral("/ManagerAPIWeb/nfe/consulta"));
    ASSERT_EQ(consultas.size(), 1u);
    EXPECT_EQ(FakeEdocService::filtroConsulta(consultas.front()), QStringLiteral("chave=") + chave);
    EXPECT_TRUE(consultas.front().alvo.contains(QStringLiteral("limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao")));

    // an exception reply, in any letter case, raises the code and the text
    try {
        // The prefix is in lower case on purpose for the letter-case rule. Of the two parts after
        // it, the name and the text, the error message is made by joining them with a space.
        f->validaException(QStringLiteral("exception|EspdManNFeHandleNotFoundException|Nota não encontrada"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(exceptionMessage(e), QStringLiteral("EspdManNFeHandleNotFoundException Nota não encontrada"));
    }
}

// Gives the certificate check several expiry dates and reads the two labels, then an exception
// reply, the NFS-e address and the phrase a status reply uses for an expired certificate.
TEST_P(GerenciadorEdocServicoDb, TheCertificateNoticeThroughTheService)
{
    // Dates are computed from today, so the cases keep their distance in days whenever the test
    // runs.
    const auto hojeMais = [](int dias) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy")) + " 23:59:59"; };
    // The limit lies between the second and third rows: 49 days still gives a red notice, 50 gives
    // none. A past date counts as expired, and an empty reply gives a text without red.
    struct Caso {
        const char* nome;
        QString resposta;
        QString aviso;
        bool vermelho;
    } const casos[] = {
        {"today", hojeMais(0), QStringLiteral("O Certificado Digital Vence Hoje!"), true},
        {"49 days", hojeMais(49), QStringLiteral("Faltam 49 Dia(s) para vencer o Certificado Digital!"), true},
        {"50 days", hojeMais(50), QString(), false},
        {"expired", hojeMais(-3), QStringLiteral("O Certificado Digital expirou!"), true},
        {"empty", QString(), QStringLiteral("Data de Validade do Certificado não encontrada!"), false},
    };
    auto g = servico();
    TF_eDoc* f = preparado(*g);
    // The same form serves all the cases, so their order matters: 50 days comes after two red ones
    // and the empty reply after the expired one, which also proves that the red is taken back.
    for (const Caso& c : casos) {
        ui::ScopedScriptedDialogs dialogs;
        face.defineVencimentoCertificado(kCnpjServico, c.resposta);
        f->lblInfoDataCertificado->clear();
        f->VerificaVencimentoCertificado(QStringLiteral("nfe"));
        EXPECT_EQ(f->lblInfoCertificado->text(), c.aviso) << c.nome;
        EXPECT_EQ(f->lblInfoDataCertificado->styleSheet().contains(QStringLiteral("red")), c.vermelho) << c.nome;
        // An empty reply has no date to show, so the text of the date label is compared only for
        // the others.
        if (!c.resposta.isEmpty()) {
            EXPECT_EQ(f->lblInfoDataCertificado->text(), c.resposta) << c.nome;
        }
        EXPECT_TRUE(dialogs.shown().empty()) << c.nome;
    }
    // an exception reply: the error box, nothing raised
    {
        ui::ScopedScriptedDialogs dialogs;
        face.excecaoVencimentoCertificado(kCnpjServico, QStringLiteral("EspdManCertificadoException"), QStringLiteral("Sem certificado"));
        // The exception reply is caught inside the method and turned into a message box, so a
        // certificate problem does not stop the code that called it.
        EXPECT_NO_THROW(f->VerificaVencimentoCertificado(QStringLiteral("cte")));
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown().front().kind, ui::MessageKind::Error);
        EXPECT_EQ(dialogs.shown().front().text, QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o cadastro "
                                                               "no Manager eDoc!\rEspdManCertificadoException Sem certificado"));
    }
    // the NFS-e form names the company's town first
    face.limpaPedidos();
    // This replaces the exception reply set above; otherwise the NFS-e call would end in the error
    // box.
    face.defineVencimentoCertificado(kCnpjServico, hojeMais(200));
    f->VerificaVencimentoCertificado(QStringLiteral("nfse"));
    const auto nfse = pedidosEm(QStringLiteral("/ManagerAPIWeb/nfse/modo"));
    ASSERT_EQ(nfse.size(), 1u);
    EXPECT_TRUE(nfse.front().alvo.contains(QStringLiteral("?GETVENCIMENTOCERTIFICADO&nomecidade=Fortaleza&Grupo=FRIGO&CNPJ=11222333000181")))
        << nfse.front().alvo.toStdString();

    // the expired-certificate phrase of a status reply: "Atenção! " and 43 characters on the panel
    EXPECT_TRUE(f->verificaCertificadoVencidoStatus(QStringLiteral("AMBIENTE=Homologacao CERTIFICADO VENCIDO EM 01/12/2026 10:00:00 MODOATUAL=Normal")));
    // The phrase itself has 42 characters. The forty-third is the blank after the time, which
    // trimmed() removes here.
    EXPECT_EQ(f->MemoMensagemFalhaComunicacao->toPlainText().trimmed(), QStringLiteral("Atenção! CERTIFICADO VENCIDO EM 01/12/2026 10:00:00"));
}

// Follows one user's preference row through three forms, one after another: created on close,
// changed by choosing a printer, and kept or cleared on save. Each block depends on the row the
// previous one left.
TEST_P(GerenciadorEdocServicoDb, ThePrinterPreferenceRows)
{
    // no row: unchecked and hidden; closing inserts a row of 0 and no printer
    {
        auto g = servico();
        TF_eDoc* f = preparado(*g);
        f->carregarPreferenciaImpressora();
        EXPECT_FALSE(f->CheckUtilizaImpressaoEdoc->isChecked());
        EXPECT_FALSE(f->ComboBoxImpressoras->isVisibleTo(f));
        bool fecha = false;
        // The close query both saves the preference and allows the close; fecha starts false, so
        // the true comes from the handler.
        f->FormCloseQuery(f, fecha);
        EXPECT_TRUE(fecha);
        EXPECT_EQ(linhas(QStringLiteral("SELECT UTILIZA_IMPRESSAO_EDOC, COALESCE(IMPRESSORA, '-'), ID_ENTIDADE FROM KAVRO.USUARIO_PREFERENCIAS")),
                  QStringList{"0|-|55"});
    }
    // three pieces with a blank one, the saved printer the third: two names, the second selected
    exec("UPDATE KAVRO.USUARIO_PREFERENCIAS SET UTILIZA_IMPRESSAO_EDOC = 1, IMPRESSORA = 'Faturamento'");
    exec("UPDATE KAVRO_NFE.PARAMETROS SET IMPRESSORAS_EDOC = 'Expedição; ;Faturamento'");
    {
        auto g = servico();
        TF_eDoc* f = preparado(*g);
        f->carregarPreferenciaImpressora();
        EXPECT_TRUE(f->CheckUtilizaImpressaoEdoc->isChecked());
        EXPECT_TRUE(f->ComboBoxImpressoras->isVisibleTo(f));
        // The blank piece between the semicolons is dropped, so "Faturamento", third in the text,
        // is at index 1 in the box.
        ASSERT_EQ(f->ComboBoxImpressoras->count(), 2);
        EXPECT_EQ(f->ComboBoxImpressoras->itemText(0), QStringLiteral("Expedição"));
        EXPECT_EQ(f->ComboBoxImpressoras->currentIndex(), 1);
        EXPECT_EQ(f->impressoraEdoc(), QStringLiteral("Faturamento"));
        f->ComboBoxImpressoras->setCurrentIndex(0);
        // Setting the index in code does not run the close-up handler, and impressoraEdoc depends
        // on what that handler stores.
        f->ComboBoxImpressorasCloseUp();
        EXPECT_TRUE(f->impressoraEdoc().isEmpty()) << "the first entry is the service's default";
        f->gravarPreferenciaImpressora();
        // The row keeps the name of the first entry even though impressoraEdoc gives an empty one
        // for it: what is saved is the choice, not what is sent.
        EXPECT_EQ(linhas(QStringLiteral("SELECT IMPRESSORA FROM KAVRO.USUARIO_PREFERENCIAS")), QStringList{"Expedição"});
    }
    // an empty list with the box checked: the list is empty and the save keeps the printer
    exec("UPDATE KAVRO_NFE.PARAMETROS SET IMPRESSORAS_EDOC = NULL");
    {
        auto g = servico();
        TF_eDoc* f = preparado(*g);
        f->carregarPreferenciaImpressora();
        EXPECT_TRUE(f->CheckUtilizaImpressaoEdoc->isChecked());
        EXPECT_EQ(f->ComboBoxImpressoras->count(), 0);
        // With no entries there is no current name to save. Writing an empty one would lose the
        // user's printer because of a list that may come back.
        f->gravarPreferenciaImpressora();
        EXPECT_EQ(linhas(QStringLiteral("SELECT UTILIZA_IMPRESSAO_EDOC, IMPRESSORA FROM KAVRO.USUARIO_PREFERENCIAS")), QStringList{"1|Expedição"});
        // unchecking clears the printer on save
        f->CheckUtilizaImpressaoEdoc->setChecked(false);
        // setChecked does not emit clicked(), so the handler that hides the list is called
        // directly.
        f->CheckUtilizaImpressaoEdocClick();
        EXPECT_FALSE(f->ComboBoxImpressoras->isVisibleTo(f));
        f->gravarPreferenciaImpressora();
        EXPECT_EQ(linhas(QStringLiteral("SELECT UTILIZA_IMPRESSAO_EDOC, COALESCE(IMPRESSORA, '-') FROM KAVRO.USUARIO_PREFERENCIAS")),
                  QStringList{"0|-"});
    }
}

// With EPEC control on and an interval of 0, the steps after the show stop at a warning. The test
// proves it by what those steps would have changed, then tries the transmission with the box
// outside Normal.
TEST_P(GerenciadorEdocServicoDb, TheEpecIntervalZeroStopsTheShowAndTheListRefusesOutsideNormal)
{
    exec("UPDATE KAVRO_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 0");
    // The table forbids FS-DA, yet the form must still have its initial true; that difference
    // shows the permission was not read.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET PERMITE_CONTIGENCIA_FSDA = 0");
    ui::ScopedScriptedDialogs dialogs;
    auto g = servico();
    // These start with the opposite of the expected results, so they fail if the scripted answer
    // does not run.
    bool timer = true, desenho = true, permite = false;
    dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDoc&>(d);
        timer = f.TimerStandBy->isActive();
        desenho = dynamic_cast<edoc::DesenhoModoEdoc*>(f.comboModo->itemDelegate()) != nullptr;
        permite = f.vPermiteContigenciaFSDA;
        // "Transmitir" outside Normal refuses
        f.comboModo->setCurrentIndex(3);
        // Index 3 is EPEC, so the button gives its message and aborts; the message is looked for
        // after the show.
        EXPECT_THROW(f.btnContingenciaClick(), Abort);
        return 0;
    });
    g->gerenciarNFe(10);
    EXPECT_FALSE(timer);
    EXPECT_FALSE(desenho) << "the show ended at the warning: the FS-DA permission was never read";
    EXPECT_TRUE(permite);
    EXPECT_TRUE(dialogs.texts().contains(edoc::kAvisoIntervaloEPEC));
    EXPECT_TRUE(dialogs.texts().contains(
        QStringLiteral("A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique")));
}

} // namespace

// The contingency test at the end is also a TEST_P of this suite. GoogleTest joins tests and
// parameters by suite name, so its place after this line does not matter.
KAVRO_DB_TEST_SUITE(GerenciadorEdocServicoDb);

// The address rule and the TLS of the service connection, without a database.
TEST(ConexaoServicoEdoc, TheAddressByTheOneRule)
{
    // A host without a scheme gets https, and an explicit http is kept. Outer blanks go and
    // capitals become small. In "httpedoc.local" the first letters are part of the name, because a
    // scheme needs its "://".
    struct Caso {
        const char* host;
        const char* esperado;
    } const casos[] = {{"edoc.planta.local", "https://edoc.planta.local:8443"},
                       {"https://edoc.planta.local", "https://edoc.planta.local:8443"},
                       {"http://127.0.0.1", "http://127.0.0.1:8443"},
                       {"  EDOC.Planta.Local ", "https://edoc.planta.local:8443"},
                       {"httpedoc.local", "https://httpedoc.local:8443"}};
    for (const Caso& c : casos) {
        edoc::ConexaoServicoEdoc conexao;
        // The fields go by position: host, port, group, user, password and delimiter come first,
        // and the first two form the address.
        conexao.configura({QLatin1String(c.host), QStringLiteral("8443"), QStringLiteral("G"), QStringLiteral("u"), QStringLiteral("s"),
                           QStringLiteral("|"), QStringLiteral("1")});
        EXPECT_EQ(conexao.ServerURL, QLatin1String(c.esperado)) << c.host;
    }
}

// Contacts one TLS server twice: with its own certificate in the setting, and with that of another
// server. The first call gets its reply; the second fails in the handshake, before the request and
// its credentials are sent.
TEST(ConexaoServicoEdoc, OverTlsOnlyACertificateTrustedThroughTheSettingAnswers)
{
    ScopedSettings settings;
    FakeHttpServer servidor(FakeHttpServer::Tls::Sim);
    // The second server is never contacted; it only supplies a certificate that does not match the
    // first one.
    FakeHttpServer outro(FakeHttpServer::Tls::Sim);
    servidor.rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/status"), [](const PedidoHttp&) {
        RespostaHttp r;
        r.corpo = "AMBIENTE=Producao";
        return r;
    });
    const edoc::ParametrosServicoEdoc p{QStringLiteral("127.0.0.1"), QString::number(servidor.porta()), QStringLiteral("FRIGO"),
                                        QStringLiteral("edoc"), QStringLiteral("Segredo#1"), QStringLiteral("|"), QStringLiteral("1")};
    // The setting is written before the connection is configured and used, and the second case
    // builds a new connection after changing it.
    settings.set(QStringLiteral("edoc/arquivo_ca"), servidor.arquivoCertificado());
    edoc::ConexaoServicoEdoc confiavel;
    confiavel.configura(p);
    EXPECT_TRUE(confiavel.ServerURL.startsWith(QStringLiteral("https://127.0.0.1:")));
    EXPECT_EQ(confiavel.get(QStringLiteral("/ManagerAPIWeb/nfe/status")), QStringLiteral("AMBIENTE=Producao"));

    settings.set(QStringLiteral("edoc/arquivo_ca"), outro.arquivoCertificado());
    edoc::ConexaoServicoEdoc recusada;
    recusada.configura(p);
    // The successful call above left a request in the server's list, which would spoil the final
    // check.
    servidor.limpaPedidos();
    try {
        recusada.get(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        FAIL() << "a certificate of another authority is refused";
    } catch (const http::HttpError& e) {
        // The kind separates a certificate problem from an ordinary connection failure, so callers
        // can tell them apart.
        EXPECT_EQ(e.kind(), http::HttpError::Kind::Tls);
        EXPECT_FALSE(exceptionMessage(e).contains(QStringLiteral("Segredo")));
        EXPECT_FALSE(exceptionMessage(e).contains(QStringLiteral("ManagerAPIWeb=")));
    }
    EXPECT_TRUE(servidor.pedidos().empty()) << "nothing reached the server";
}

TEST(PreferenciaImpressoraEdoc, TheListAndTheChosenPrinter)
{
    // Names are trimmed and blank pieces dropped. If the saved printer occurs twice, the last
    // place wins: "A;B;A" with A gives 2. An unknown printer selects the first entry, and a list
    // without names gives -1.
    struct Caso {
        const char* lista;
        const char* atual;
        QStringList nomes;
        int indice;
    } const casos[] = {{"Impressora Padrão eDoc; Expedição ;; Faturamento", "Faturamento",
                        {"Impressora Padrão eDoc", "Expedição", "Faturamento"}, 2},
                       {"A;B;A", "A", {"A", "B", "A"}, 2},
                       {"A;B", "Outra", {"A", "B"}, 0},
                       {"", "A", {}, -1},
                       {" ; ", "", {}, -1}};
    for (const Caso& c : casos) {
        const edoc::ListaImpressorasEdoc l = edoc::listaImpressorasEdoc(QString::fromUtf8(c.lista), QString::fromUtf8(c.atual));
        EXPECT_EQ(l.nomes, c.nomes) << c.lista;
        EXPECT_EQ(l.indice, c.indice) << c.lista;
    }
    // A name is sent only when the box is checked and the index is above 0. Index 0 and an
    // unchecked box both give an empty name, which leaves the choice to the service.
    EXPECT_EQ(edoc::impressoraEdocEscolhida(true, 1, QStringLiteral("Expedição")), QStringLiteral("Expedição"));
    EXPECT_TRUE(edoc::impressoraEdocEscolhida(true, 0, edoc::kImpressoraPadraoEdoc).isEmpty());
    EXPECT_TRUE(edoc::impressoraEdocEscolhida(false, 1, QStringLiteral("Expedição")).isEmpty());
}

// "Contingência" (the alert of EPEC NF-e not authorised) opens its list once a click, in Normal mode.
TEST_P(GerenciadorEdocServicoDb, TheContingencyButtonOpensTheEpecListOnceAClick)
{
    // The interval has to be above zero, because 0 ends the show at a warning before the alert is
    // prepared.
    exec("UPDATE KAVRO_NFE.PARAMETROS SET ATIVA_CONTROLE_EPEC = 1, CONTROLE_EPEC_INTERVALO = 5 WHERE CODIGO_EMPRESA = 1");
    // Situation 'P' with emission form 4 makes note 10 a pending EPEC note, which is what the
    // alert looks for.
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'P', FORMA_EMISSAO = 4 WHERE ID_NOTA_FISCAL = 10");
    ui::ScopedScriptedDialogs dialogs;
    auto g = servico();
    bool alerta = false;
    int listas = 0;
    dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
        auto& f = static_cast<TF_eDoc&>(d);
        // The button refuses outside Normal, so the box is set to index 0 before the click.
        f.comboModo->setCurrentIndex(0);
        alerta = f.pnlAlerta->isVisible() && f.btnContingencia->isEnabled();
        // every showing of the list counts
        dialogs.onDialog(QString::fromLatin1(edoc::TF_eDocContingenciaEPEC::staticMetaObject.className()), [&](QDialog&) {
            // The list is a second dialog opened from within the answer to the first, so its own
            // answer has to be registered before the click.
            ++listas;
            return 0;
        });
        // click() does nothing on a disabled button, so the enabled state recorded above is also a
        // condition for the count.
        f.btnContingencia->click();
        return 0;
    });
    g->gerenciarNFe(10);
    EXPECT_TRUE(alerta) << "the alert of the pending EPEC NF-e shows its button";
    // A handler connected twice, by name and by hand for example, would open the list twice and
    // give 2 here.
    EXPECT_EQ(listas, 1);
}

} // namespace kavro::test
