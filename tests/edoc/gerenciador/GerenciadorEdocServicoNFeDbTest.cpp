// The NF-e road on the service manager's form: "Envia" on the NF-e tab through the face, the EPEC list
// opened from TF_eDoc resolving its rows through the service and copying the manager's log, and the
// follow-up points after a send.
#include "EdocTestSupport.h"
#include "FakeEdocServiceNFe.h"
#include "GerenciadorServicoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocContingenciaEPEC.h"
#include "framework/widgets/FramedForm.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc;

// The same fourteen digits sit inside the keys that chaveDe() builds, so the company prepared in
// SetUp and the issuer in the access keys agree. Change both together.
const QString kCnpjFormServico = QStringLiteral("11222333000181");
// Distinctive on purpose of the search: the "Envia" test looks for this exact text in the progress
// log and fails if it turns up there.
const QString kSenhaFormServico = QStringLiteral("Segredo#Form9");

// Records the follow-up calls in the order they arrive instead of carrying them out. The list is
// borrowed, not owned: it has to be set before the first call and must outlive this object.
struct AcompanhamentosFormServico : edoc::IAcompanhamentosEdoc {
    QStringList* chamadas = nullptr;
    void enviarFaturamentoSupplierPay() override { *chamadas << "faturamentoSupplierPay"; }
    void processarBoletosPorTipoRemessa(db::Query&) override { *chamadas << "boletosPorTipoRemessa"; }
    // The id comes as a double and is written without decimals when whole, so 41 is recorded as
    // "cancelaSupplierPay 41", the text the EPEC test searches for.
    void cancelarFaturamentoSupplierPay(double id) override { *chamadas << QStringLiteral("cancelaSupplierPay %1").arg(id); }
};

class GerenciadorEdocServicoNFeDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be checked again
        // here before the database is used.
        if (IsSkipped())
            return;
        // The factory makes a new recorder on each call, but they all write to the fixture's one
        // list, so a test reads the calls in a single sequence.
        preparaGerenciadorServicoTeste(db(), face_, kCnpjFormServico, kSenhaFormServico, [this](TF_eDoc&) {
            auto a = std::make_unique<AcompanhamentosFormServico>();
            a->chamadas = &chamadas_;
            return a;
        });
        // The recipient that nfe() refers to in ID_ENTIDADE_DEST; the notes are inserted with this
        // same 1001.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (1001, 'Cliente Exemplo', 500)");
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, so this is also reached when the
        // preparation above was not. It goes before the base teardown, while the fixture's members
        // still exist.
        limpaGerenciadorServicoTeste();
        CoreDbTest::TearDown();
    }
    // Builds a 44-digit key from a fixed 26-digit start, the number in 8 digits, the emission form
    // and the number again in 9. For 41 and '4' the tail is 00000041, 4, 000000041. The last digit
    // comes from the number and is not a computed check digit.
    static QString chaveDe(int numero, QChar forma = QLatin1Char('1'))
    {
        return QStringLiteral("23261211222333000181550010%1%2%3").arg(numero, 8, 10, QLatin1Char('0')).arg(forma).arg(numero, 9, 10, QLatin1Char('0'));
    }
    // Inserts one NF-e of company 1 whose id doubles as its document number. The emission form
    // goes in twice, as the column and as the digit in the key, and the caller has to keep the two
    // equal.
    void nfe(int id, const char* situacao, int forma, QChar formaChave)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, MODELO_DOCUMENTO, ESPECIE, SERIE,"
                   " NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO, ID_ENTIDADE_DEST, NOME_DEST, CHAVE_ACESSO, ORIGEM, VALOR_TOTAL,"
                   " USUARIO_CRIACAO, DATA_CRIACAO)"
                   " VALUES (:id, 1, 1, '55', 'NFE', '1', :id, :situacao, :forma, 1001, 'Cliente Exemplo', :chave, 'F', 100, 'JOAO', :criacao)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("forma").setAsInteger(forma);
        q.paramByName("chave").setAsString(chaveDe(id, formaChave));
        // The creation time is id seconds after 08:00, so note 41 gets 08:00:41 and notes with
        // different ids never tie. The month matches the 2612 in the key.
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(id));
        q.execSql();
    }
    QString coluna(int id, const char* nome) { return colunaNFeTeste(db(), id, nome); }
    // Asks for company 1's manager and hands it over as the service type. The cast is made while g
    // still owns the object and release() follows, so there is one owner at each moment.
    static std::unique_ptr<edoc::GerenciadorEdocServico> servico()
    {
        edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
        auto* s = dynamic_cast<edoc::GerenciadorEdocServico*>(g.get());
        EXPECT_NE(s, nullptr);
        g.release();
        return std::unique_ptr<edoc::GerenciadorEdocServico>(s);
    }
    // Leaves the form on the NF-e tab with a single note loaded. The pointer returned comes from
    // the manager, so the tests keep g alive for as long as they use it.
    static TF_eDoc* naAbaNFe(edoc::GerenciadorEdocServico& g, int id)
    {
        TF_eDoc* f = g.form();
        for (QWidget* aba : {f->TabSheetCTe, f->TabSheetViagem, f->TabSheetMDFe, f->TabSheetNFSe})
            f->PageControl1->setTabVisible(f->PageControl1->indexOf(aba), false);
        f->PageControl1->setCurrentWidget(f->TabSheetNFe);
        // The query is closed before the id changes and opened again after it, so the rows come
        // from the new id.
        f->Q_NFe->close();
        f->Q_NFe->paramByName(QStringLiteral("id_nota_fiscal")).setAsInteger(id);
        f->Q_NFe->open();
        f->setarParametrosEDoc(QVariant());
        return f;
    }

    // Members are destroyed in reverse order, so the settings declared first outlive the fake
    // service and the list of calls.
    ScopedSettings settings_;
    FakeEdocServiceNFe face_;
    QStringList chamadas_;
};

TEST_P(GerenciadorEdocServicoNFeDb, TheEpecListOpenedFromTheServiceManagerResolvesItsRowsThroughTheServiceAndCopiesTheLog)
{
    nfe(41, "P", 4, QLatin1Char('4'));
    nfe(42, "P", 4, QLatin1Char('4'));
    face_.registraAutorizada(chaveDe(41, QLatin1Char('4')), QStringLiteral("41"));
    auto g = servico();
    TF_eDoc* f = naAbaNFe(*g, 41);
    ui::ScopedScriptedDialogs dialogos;
    auto lista = framework::makeOwnedForm<edoc::TF_eDocContingenciaEPEC>(*f);
    lista->show();
    lista->b_ResolverClick(nullptr);

    EXPECT_EQ(coluna(41, "SITUACAO"), QStringLiteral("A")) << lista->RichProgresso->toPlainText().toStdString();
    EXPECT_EQ(coluna(41, "NUMERO_PROTOCOLO"), face_.nfe(chaveDe(41, QLatin1Char('4')))->protocolo);
    EXPECT_TRUE(coluna(41, "ARQUIVO_NFE").startsWith(QLatin1String("<nfeProc")));
    // the service does not know 42: the resolve request answers "not found" and it goes back to D
    EXPECT_EQ(coluna(42, "SITUACAO"), QStringLiteral("D"));
    // Only 42 needed a resolve request; 41, registered above as authorised, was settled without
    // one.
    EXPECT_EQ(face_.chavesRecebidas(QStringLiteral("/ManagerAPIWeb/nfe/resolve")), QStringList{chaveDe(42, QLatin1Char('4'))});
    EXPECT_TRUE(face_.chavesRecebidas(QStringLiteral("/ManagerAPIWeb/nfe/descarta")).isEmpty());
    const QString progresso = lista->RichProgresso->toPlainText();
    EXPECT_TRUE(progresso.contains(QLatin1String("Consultando NFe ...")));
    EXPECT_TRUE(progresso.contains(QLatin1String("EspdManNFeHandleNotFoundException")));
    EXPECT_EQ(lista->RichProgresso->document()->lastBlock().text(), QStringLiteral("Processo Concluído"));
    EXPECT_TRUE(chamadas_.contains(QStringLiteral("cancelaSupplierPay 41")));
}

TEST_P(GerenciadorEdocServicoNFeDb, EnviaOnTheNFeTabSendsTheBatchThroughTheServiceAndRunsTheFollowUps)
{
    nfe(43, "D", 1, QLatin1Char('1'));
    auto g = servico();
    TF_eDoc* f = naAbaNFe(*g, 43);
    ui::ScopedScriptedDialogs dialogos;
    // Marks the note the way a tick in the grid would: SEL is edited and posted on the first row
    // before the button is pressed.
    f->Q_NFe->first();
    f->Q_NFe->edit();
    f->Q_NFe->fieldByName(QStringLiteral("SEL")).setAsInteger(1);
    f->Q_NFe->post();
    f->btnEnvia->click();
    EXPECT_EQ(coluna(43, "SITUACAO"), QStringLiteral("A")) << f->RichProgresso->toPlainText().toStdString();
    ASSERT_EQ(face_.lotes().size(), 1u);
    EXPECT_EQ(face_.lotes()[0].chaves, QStringList{chaveDe(43)});
    // The whole list is compared, so an extra follow-up such as the SupplierPay invoicing would
    // fail here as well as a missing one.
    EXPECT_EQ(chamadas_, QStringList{"boletosPorTipoRemessa"}) << "no invoicing follow-ups outside the load list";
    EXPECT_FALSE(f->RichProgresso->toPlainText().contains(kSenhaFormServico));
    EXPECT_TRUE(f->btnEnvia->isEnabled());
}

// The service's NF-e modes and status on the form: the list by the company's svc column with FS-DA
// disabled when not allowed, FS-DA asked as "FSDA" with the reason group and its text, a refused change
// (the box, then a status refresh), EPEC stopping the timer, an expired certificate keeping "Atualiza" off.
TEST_P(GerenciadorEdocServicoNFeDb, TheModesAndTheStatusThroughTheService)
{
    nfe(44, "D", 1, QLatin1Char('1'));
    auto g = servico();
    TF_eDoc* f = naAbaNFe(*g, 44);
    ui::ScopedScriptedDialogs dialogos;
    // Reads the box from top to bottom, so the comparisons below check the order of the modes and
    // not just their presence.
    const auto itens = [f] {
        QStringList l;
        for (int i = 0; i < f->comboModo->count(); ++i)
            l << f->comboModo->itemText(i);
        return l;
    };
    // The flag takes effect when the list is loaded, hence the second carregarModosNFe() after it
    // changes.
    f->vPermiteContigenciaFSDA = false;
    f->carregarModosNFe();
    EXPECT_EQ(itens(), (QStringList{"Normal", "FS-DA (Desabilitado)", "SVC-RS", "EPEC"})) << "a company in CE falls back on SVC-RS";
    f->vPermiteContigenciaFSDA = true;
    f->carregarModosNFe();
    EXPECT_EQ(itens(), (QStringList{"Normal", "FS-DA", "SVC-RS", "EPEC"}));

    f->alterarModoNFe(QStringLiteral("FS-DA"));
    EXPECT_TRUE(face_.pedidos().back().alvo.endsWith(QLatin1String("/ManagerAPIWeb/nfe/modo?Modo=FSDA"))) << face_.pedidos().back().alvo.toStdString();
    EXPECT_FALSE(f->GroupBoxMotivoContingencia->isHidden());
    // The dialog service keeps its texts for the whole test, so the boxes are read by position: 0
    // for FS-DA, 1 for Normal, 2 for the refused change.
    EXPECT_EQ(dialogos.texts().value(0), QStringLiteral("Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência."));
    f->alterarModoNFe(QStringLiteral("Normal"));
    EXPECT_TRUE(f->GroupBoxMotivoContingencia->isHidden());
    EXPECT_EQ(dialogos.texts().value(1), QStringLiteral("Modo de Emissão alterado com sucesso para Normal"));

    // a refused change: the error box with the service's text, then the status is asked again
    face_.rota("GET", QStringLiteral("/ManagerAPIWeb/nfe/modo"), [this](const PedidoHttp&) {
        RespostaHttp r;
        r.corpo = face_.excecao(QStringLiteral("EspdManNFeModoException"), QStringLiteral("Modo não permitido")).toUtf8();
        return r;
    });
    // With the earlier requests dropped, position 0 is the mode change and position 1 the status
    // request that follows it.
    face_.limpaPedidos();
    f->comboModo->setCurrentIndex(0);
    f->btnAtualizaStatus->setEnabled(true);
    f->alterarModoNFe(QStringLiteral("SVC-RS"));
    ASSERT_GE(face_.pedidos().size(), 2u);
    EXPECT_TRUE(face_.pedidos().at(0).alvo.endsWith(QLatin1String("?Modo=SVCRS")));
    EXPECT_EQ(face_.pedidos().at(1).caminho, QStringLiteral("/ManagerAPIWeb/nfe/status"));
    EXPECT_EQ(dialogos.texts().value(2), QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r"
                                                        "EspdManNFeModoException Modo não permitido"));

    // EPEC at the service stops the refresh timer
    face_.defineModo(QStringLiteral("nfe"), QStringLiteral("EPEC"));
    f->comboModo->setCurrentIndex(0);
    f->btnAtualizaStatus->setEnabled(true);
    // Started by hand so that finding it stopped afterwards can only be the work of the refresh.
    f->TimerAtualizaStatus->start();
    f->atualizarStatusNFe();
    EXPECT_FALSE(f->TimerAtualizaStatus->isActive());

    // an expired certificate in the status: nothing else happens and "Atualiza" stays off
    face_.defineModo(QStringLiteral("nfe"), QStringLiteral("Normal"));
    // The lookup ignores its argument and answers 10 January 2026 whatever it is asked about.
    face_.ligaSefaz({{}, [](const QString&) { return QDate(2026, 1, 10); }});
    f->comboModo->setCurrentIndex(0);
    f->btnAtualizaStatus->setEnabled(true);
    // Emptied beforehand, because a refresh that reloaded the modes would leave items in the box
    // and the count of 0 below would fail.
    f->comboModo->clear();
    f->atualizarStatusNFe();
    EXPECT_FALSE(f->btnAtualizaStatus->isEnabled());
    EXPECT_EQ(f->comboModo->count(), 0) << "the mode list is not refreshed";
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters.
KAVRO_DB_TEST_SUITE(GerenciadorEdocServicoNFeDb);

} // namespace
} // namespace kavro::test
