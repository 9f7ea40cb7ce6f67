// The cancellation of NF-e through the simulator: the checks of the selection, the fates of the event
// and of the consult after it, the one unit of work of the package and the cancelled state (under the
// statement layer's fault injection), the coupon of an NFC-e, the consult road, the printed invoices,
// and the cancellation dialog with its reasons, transfers and callback.
#include "EdocTestSupport.h"
#include "GerenciadorNativoFixture.h"
#include "GerenciadorNativoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "dbpackages/PKG_CTE.h"
#include "dbpackages/PKG_NOTA_FISCAL.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/motor/fluxos/CancelamentoNFe.h"
#include "edoc/rotas/componente/CancelamentoNFeComponente.h"
#include "RotasGravadas.h"
#include "edoc/gerenciador/dialogos/RegrasDialogoCancelamento.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QGroupBox>
#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::CancelamentoNFe;
using edoc::ContextoCancelamentoNFe;
using edoc::DadosCancelamentoNFe;
using edoc::simulador::Operacao;

// Base fixture for the cancellation tests. It drives CancelamentoNFe with callbacks that record
// into members, and keeps one DadosCancelamentoNFe that the scripted dialog fills and the road
// reads. A test creates rows with nfe() and pedido(), scripts the simulated authority through
// registro(), sets the flags, builds the road with cancelamento(), and then compares the database
// columns, the recorded package calls and the coloured log lines.
class CancelamentoNFeDb : public GerenciadorNativoDb {
protected:
    void SetUp() override
    {
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked for here. Going on would use a form and a connection that may not have been
        // set up.
        GerenciadorNativoDb::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(xmls_.isValid());
        // QTemporaryDir::path() has no trailing separator, so it is added here. The folder belongs
        // to the fixture and is removed with it, so the XML files of one test do not reach the
        // next.
        form().spdNFe->configuracao().DiretorioXml = xmls_.path() + u'/';
        // The package calls are counted from the last clearing, so each test starts its count at
        // zero.
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
    }
    // Pads the number with zeros to 19 digits after 25 fixed ones, giving a 44-digit key: 101 ends
    // in 0000000000000000101. Different numbers give different keys, which is how a test finds its
    // own document in the simulator's registry.
    static QString chaveDe(int numero) { return QStringLiteral("2326121122233300018155001%1").arg(numero, 19, 10, QLatin1Char('0')); }

    // An NF-e of company 1, registered as authorised at the simulated authority when it is in A.
    void nfe(int id, int numero, const char* situacao, int forma = 1, int pedido = 0)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                   " SITUACAO, FORMA_EMISSAO, NOME_DEST, CHAVE_ACESSO, NUMERO_PROTOCOLO, DATA_CRIACAO, VALOR_TOTAL, SEQUENCIAL_NOTA)"
                   " VALUES (:id, 1, 1, 'NFE', '1', :numero, :situacao, :forma, 'Cliente', :chave, '135260000000001', :criacao, 100, :nota)";
        // The other values follow from the id: the creation time is 08:00:00 plus id seconds, so
        // two NF-e of a test differ in it, and the outgoing note's sequence is id * 10, the same
        // value the NOTA_SAIDA row below is keyed by.
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("forma").setAsInteger(forma);
        q.paramByName("chave").setAsString(chaveDe(numero));
        q.paramByName("criacao").setAsDateTime(QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(id));
        q.paramByName("nota").setAsInteger(id * 10);
        q.execSql();
        // The order reaches the NF-e through NOTA_SAIDA. With the default 0 no such row is written
        // and the NF-e has no order, which suits the tests that need neither a return occurrence
        // nor reader items.
        if (pedido > 0) {
            db::Query ns(db());
            ns.sql() << "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                        " VALUES (:ns, :numero, 1, :id, :pedido)";
            ns.paramByName("ns").setAsInteger(id * 10);
            ns.paramByName("numero").setAsInteger(numero);
            ns.paramByName("id").setAsInteger(id);
            ns.paramByName("pedido").setAsInteger(pedido);
            ns.execSql();
        }
        // The simulated authority must know the same key before an event or a consult can find the
        // document. NF-e inserted in another state, such as D or P, are left out of its registry.
        if (QLatin1String(situacao) == QLatin1String("A"))
            registro().adicionaXml(nfeProcessada(chaveDe(numero)));
    }
    // An approved order on load list `romaneio`; `leitor`: one item shipped by reader.
    void pedido(int sequencial, int romaneio, bool leitor, int expedidoRomaneio = 0)
    {
        // The order is approved ('A') and belongs to company 1. A test that needs another state
        // updates the row afterwards.
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE)"
                   " VALUES (:p, 1, 'A', :r, 1001)";
        q.paramByName("p").setAsInteger(sequencial);
        q.paramByName("r").setAsInteger(romaneio);
        q.execSql();
        // Orders may share a load list, so its row is inserted only once. The first call for a
        // list therefore fixes EXPEDIDO, and a later call with another value leaves it as it was.
        if (contagem(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = %1").arg(romaneio)) == 0)
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, EXPEDIDO) VALUES (%1, %2)").arg(romaneio).arg(expedidoRomaneio));
        db::Query i(db());
        i.sql() << "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, MODO_EMBARQUE)"
                   " VALUES (:i, :p, 501, :modo)";
        // The item's id is the order's number times ten, so order 7004 has item 70040. Tests that
        // add boxes to an item write that id by hand and depend on this rule.
        i.paramByName("i").setAsInteger(sequencial * 10);
        i.paramByName("p").setAsInteger(sequencial);
        i.paramByName("modo").setAsString(leitor ? QStringLiteral("L") : QStringLiteral("M"));
        i.execSql();
    }
    // Declaring exec here hides the base class's functions of that name, so the using declaration
    // below brings them back. Plain literals can then go straight to the base, while text built
    // with arg() is converted to UTF-8 first.
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;
    // The caller owns the query, and the dialog works on a plain pointer to it, so a test declares
    // the selection before the dialog and lets it live longer.
    std::unique_ptr<db::Query> selecao(const QVariantList& ids) { return selecaoNFeTeste(db(), ids); }

    // The road over the form's components, with the dialog answered by `dados_`.
    CancelamentoNFe cancelamento(bool confirmado = true, bool nfce = false)
    {
        // The callbacks capture this and dados is a pointer to the fixture's member, so the
        // returned road must not outlive the fixture. Several roads built in one test share the
        // same dados_, log_ and supplierPay_.
        ContextoCancelamentoNFe c;
        // Must be assigned before the route is built, because the next statement hands c.log to
        // it. In the other order the route would receive an empty function and its lines would not
        // reach log_.
        c.log = [this](const QString& t, const QColor& cor) { log_.push_back({t, cor}); };
        c.rota = rotaCancelamentoNFeComponente(form().spdNFe.get(), spdNFCe_.get(), nfce, c.log);
        c.formaEmissao = [this] { return formaAtual_; };
        // These two flags are read when the road is built, whereas the emission mode and
        // utilizaNFe_ are asked through lambdas later. A test therefore has to set sigsif_ and
        // guia_ before it calls cancelamento().
        c.validaSigSifApuracaoFechamentoAbate = sigsif_;
        c.existeGuiaRecolhimento = guia_;
        c.utilizaNFe = [this] { return utilizaNFe_; };
        c.codigoPais = [] { return 1058; };
        // Stands for the dialog by writing straight into dados_. The justification is filled in
        // even when confirmado is false, so in that case cancelamento_nota alone tells the road
        // that the user left.
        c.mostrarDialogo = [this, confirmado](const QString&) {
            dados_.justificativa = QStringLiteral("Cliente desistiu da compra");
            dados_.cancelamento_nota = confirmado;
        };
        c.cancelarFaturamentoSupplierPay = [this](double id) { supplierPay_.push_back(int(id)); };
        c.dados = &dados_;
        return CancelamentoNFe(std::move(c));
    }
    QString campo(int id, const char* coluna)
    {
        // The column name is spliced into the text because SQL cannot bind an identifier. A NULL
        // column comes back as an empty string, and the rollback checks rely on that when they
        // test isEmpty().
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %2").arg(QLatin1String(coluna)).arg(id)).toString();
    }
    QStringList linhas(const QColor& cor) const
    {
        // Empty texts are dropped, so spacing lines in the log do not count. The comparison is by
        // exact colour: red marks a refusal and dark green a success in these tests.
        QStringList r;
        for (const auto& [t, c] : log_)
            if (c == cor && !t.isEmpty())
                r << t;
        return r;
    }
    // Counts the calls recorded since the last clearing. The record outlasts a rollback: a refused
    // cancellation still counts 1 while the columns the package wrote are empty again.
    int chamadasPacote() const { return int(dbpackages::PKG_NOTA_FISCAL::chamadasCancelamento(db()).size()); }

    // Null unless a test builds the NFC-e component. It must be set before cancelamento(), which
    // passes on the pointer it finds at that moment.
    std::unique_ptr<edoc::TspdNFCe> spdNFCe_;
    QTemporaryDir xmls_;
    // Both the answer of the dialog and an output of the road, since the database routine writes
    // the justification it finally used back into it. Tests that run several cases reset it to {}
    // for each one.
    DadosCancelamentoNFe dados_;
    std::vector<std::pair<QString, QColor>> log_;
    std::vector<int> supplierPay_;
    // The emission mode the form is said to be in. NF-e are created in mode 1 as well, so they
    // match unless a test passes another one.
    int formaAtual_ = 1;
    // 1 takes the electronic road through the authority; 0 makes the walk treat the notes as
    // printed invoices, cancelled in the database without an event.
    int utilizaNFe_ = 1;
    bool sigsif_ = false;
    bool guia_ = false;
};

// --- The checks of the selection

TEST_P(CancelamentoNFeDb, TheChecksOfTheSelectionRefuseWithTheirMessages)
{
    // The return occurrence names order 9001, and the NF-e leads to that order through its
    // NOTA_SAIDA row. Without the last argument of nfe() the occurrence would not be found for
    // NF-e 1.
    nfe(1, 101, "A", 1, 9001);
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO)"
         " VALUES (1, 1, 9001)");
    nfe(2, 102, "A");
    nfe(3, 103, "D");
    // Emission mode 3 against the form's mode 1 is the mismatch that produces the SCAN message.
    nfe(4, 104, "A", 3);
    struct Caso {
        const char* nome;
        QVariantList ids;
        bool sigsif = false, guia = false;
        QStringList textos;   // the boxes in order; empty: passes
    };
    // The message shows the number padded to eight digits, so 101 becomes 00000101. The carriage
    // return and the spelling belong to the text, because the boxes are compared literally.
    const QString bo = QStringLiteral("Nota fiscal [00000101] \rcontem Ocorrencia de Devolução não podendo ser cancelada!");
    const std::vector<Caso> casos = {
        {"return occurrence alone", {1}, false, false, {bo, QStringLiteral("Atenção! Selecione uma nota para prosseguir! ")}},
        {"return occurrence beside an authorised one", {1, 2}, false, false, {bo}},
        {"one not authorised", {2, 3}, false, false,
         {QStringLiteral("Não é permitido o cancelamento da(s) nota(s) 103 pois somente é permitido o cancelamento de notas fiscais Autorizadas! ")}},
        {"SCAN", {4}, false, false,
         {QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe NFe selecionada transmitida em Contigência SCAN ")}},
        {"SIGSIF closed", {2}, true, false,
         {QStringLiteral("Atenção! Operação não permitida, Data de Abate está fechada na Apuração do Mapa de Abate SIGSIF. Caso seja necessário "
                         "reabra a apuração.!")}},
        {"collection guide", {2}, false, true,
         {QStringLiteral("Atenção! Operação não permitida, Nota(s) de Entrada de Acerto selecionada(s) possui(em) Guia(s) de Recolhimento de "
                         "ICMS vinculada(s). Deverá excluir todas as Guia Recolhimento ICMS Antes de prosseguir com o cancelamento.")}},
    };
    for (const Caso& c : casos) {
        // A new scripted service for each case keeps texts() down to the boxes of that case.
        ui::ScopedScriptedDialogs dialogs;
        // Set before cancelamento() is called below, since the road takes both values while it is
        // being built.
        sigsif_ = c.sigsif;
        guia_ = c.guia;
        auto s = selecao(c.ids);
        bool abortou = false;
        try {
            cancelamento().verificaSelecaoCancelamento(*s);
        } catch (const Abort&) {
            abortou = true;
        }
        EXPECT_EQ(dialogs.texts(), c.textos) << c.nome;
        // The occurrence box alone is a warning and lets the check finish. Alone in the selection,
        // NF-e 1 gives two boxes and an abort, as nothing is left to cancel; beside NF-e 2 it
        // gives one box and no abort. Another single box, such as the one for a closed SIGSIF,
        // aborts.
        EXPECT_EQ(abortou, c.textos.size() > 1 || (c.textos.size() == 1 && c.textos[0] != bo)) << c.nome;
    }
}

// Follows the warning of the previous test into the walk: the selection holds both NF-e, yet a
// single event reaches the authority and the one with the occurrence stays in A.
TEST_P(CancelamentoNFeDb, AReturnOccurrenceBesideAnAuthorisedNFeCancelsOnlyTheOther)
{
    nfe(1, 101, "A", 1, 9001);
    exec("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO)"
         " VALUES (1, 1, 9001)");
    nfe(2, 102, "A");
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({1, 2});
    auto c = cancelamento();
    // The check and the walk run on the same road and the same query, in this order, and the type
    // the check returns is what the walk receives. Calling the walk alone would leave out the
    // effect of the check on the selection.
    const QString tipo = c.verificaSelecaoCancelamento(*s);
    c.gerenciaCancelamento(*s, tipo);
    EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("A"));
    EXPECT_EQ(campo(2, "SITUACAO"), QStringLiteral("C"));
    EXPECT_EQ(registro().envios(Operacao::Cancelamento).size(), 1u);
}

// --- One NF-e at the authority

TEST_P(CancelamentoNFeDb, TheFatesOfTheEventAndOfTheConsult)
{
    struct Caso {
        const char* nome;
        // Prepares the simulator's answers. It runs after the NF-e is registered and before the
        // cancellation starts, so the scripted answers meet this case's requests.
        std::function<void()> roteiro;
        QString situacao;
        bool protocoloDoEvento = false;
        QString vermelha;   // the red line, when not cancelled
    };
    // The consult after the event decides the outcome. If it reports another state, the NF-e stays
    // in P even though the event was accepted. If it fails, the event's own answer decides: 135
    // cancels, while 573 leaves the NF-e in P.
    const std::vector<Caso> casos = {
        {"135 and consult C", [] {}, QStringLiteral("C"), false, {}},
        {"consult D", [] { registro().responde(Operacao::ConsultaDocumento, QStringLiteral("217"), QStringLiteral("Rejeicao: nao consta")); },
         QStringLiteral("P"), false, QStringLiteral("Evento registrado e vinculado a NF-e. Cancelamento registrado")},
        {"consult fails, 135 in the event", [] { registro().falha(Operacao::ConsultaDocumento, QStringLiteral("Tempo esgotado")); },
         QStringLiteral("C"), true, {}},
        {"consult fails, no 135", [] {
             registro().responde(Operacao::Cancelamento, QStringLiteral("573"), QStringLiteral("Rejeicao: Duplicidade de evento"));
             registro().falha(Operacao::ConsultaDocumento, QStringLiteral("Tempo esgotado"));
         },
         QStringLiteral("P"), false, QStringLiteral("Rejeicao: Duplicidade de evento. Cancelamento registrado")},
    };
    int id = 10;
    for (const Caso& c : casos) {
        // The id grows before its first use, so the cases take NF-e 11 to 14 with numbers 211 to
        // 214. A fresh NF-e per case keeps the state left by one from changing the next.
        ++id;
        nfe(id, 200 + id, "A");
        c.roteiro();
        // The recorders belong to the fixture and would otherwise carry lines, ids and package
        // calls over from the previous case into the exact comparisons below.
        log_.clear();
        supplierPay_.clear();
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
        ui::ScopedScriptedDialogs dialogs;
        // cancelarNFe is called directly here, so the test fills in the confirmation and the
        // justification itself before the call.
        dados_ = {};
        dados_.cancelamento_nota = true;
        dados_.justificativa = QStringLiteral("Cliente desistiu da compra");
        cancelamento().cancelarNFe(id);
        EXPECT_EQ(campo(id, "SITUACAO"), c.situacao) << c.nome;
        // Holds for the refused cases too: the package runs inside the unit of work before the
        // outcome is known, and the rollback then takes back what it wrote.
        EXPECT_EQ(chamadasPacote(), 1) << c.nome << ": the package runs once";
        if (c.situacao == QLatin1String("C")) {
            // The expected protocol is read from the simulator's registry instead of being written
            // here, because the simulator issues it. The pointer is null for an unknown key, hence
            // the ASSERT before it is used.
            const edoc::simulador::DocumentoSefaz* d = registro().documento(chaveDe(200 + id));
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(campo(id, "NUMERO_PROTOCOLO_CANCELAMENTO"), d->protocoloCancelamento) << c.nome;
            EXPECT_FALSE(campo(id, "DATA_CANCELAMENTO").isEmpty()) << c.nome;
            EXPECT_TRUE(campo(id, "XML_CANCELAMENTO").contains(chaveDe(200 + id))) << c.nome << ": the -caneve.xml text";
            EXPECT_EQ(campo(id, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Cliente desistiu da compra")) << c.nome;
            // The financing follow-up is told only about an NF-e that really ended in C. The else
            // branch checks that a refused one leaves the list empty.
            EXPECT_EQ(supplierPay_, std::vector<int>{id}) << c.nome;
            EXPECT_FALSE(linhas(Qt::darkGreen).isEmpty()) << c.nome;
            EXPECT_TRUE(linhas(Qt::red).isEmpty()) << c.nome;
        } else {
            EXPECT_TRUE(campo(id, "JUSTIFICATIVA_CANCELAMENTO").isEmpty()) << c.nome << ": the package's work rolled back";
            EXPECT_TRUE(campo(id, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty()) << c.nome;
            EXPECT_TRUE(supplierPay_.empty()) << c.nome;
            // Compares the whole list, so a second red line fails as well as a wrong text. The
            // joined lines in the message show what was logged instead.
            EXPECT_EQ(linhas(Qt::red), QStringList{c.vermelha}) << c.nome << linhas(Qt::red).join(QLatin1Char('|')).toStdString();
        }
        EXPECT_TRUE(dialogs.shown().empty()) << c.nome;
        const auto envios = registro().envios(Operacao::Cancelamento);
        // The list of events grows over the cases, so the last element belongs to this one. The
        // ASSERT is needed because back() on an empty vector is undefined.
        ASSERT_FALSE(envios.empty());
        EXPECT_EQ(envios.back().justificativa, QStringLiteral("Cliente desistiu da compra")) << c.nome;
        EXPECT_EQ(envios.back().fusoHorario, QStringLiteral("-03:00")) << c.nome;
        // The authorisation protocol that nfe() writes, which the event has to quote; it is not
        // the protocol of the cancellation.
        EXPECT_EQ(envios.back().protocolo, QStringLiteral("135260000000001")) << c.nome;
        EXPECT_EQ(envios.back().lote, QStringLiteral("1")) << c.nome;
    }
}

// A communication failure differs from a refusal: one error box is shown, the unit is rolled back
// and the exception still reaches the caller. The text depends on utilizaNFe_: with 1 it points to
// the red line in the progress field, with 0 it carries the error message itself.
TEST_P(CancelamentoNFeDb, AComponentErrorRollsBackWithTheBoxOfTheCompanysKindAndRaises)
{
    for (const int usaNFe : {1, 0}) {
        const int id = 20 + usaNFe;
        nfe(id, 300 + id, "A");
        registro().falha(Operacao::Cancelamento, QStringLiteral("Falha de comunicação com a SEFAZ"));
        utilizaNFe_ = usaNFe;
        dados_ = {};
        dados_.cancelamento_nota = true;
        dados_.justificativa = QStringLiteral("Cliente desistiu da compra");
        ui::ScopedScriptedDialogs dialogs;
        try {
            cancelamento().cancelarNFe(id);
            // Without this line the test would pass this point if the error were swallowed, since
            // the checks after the catch do not look at the exception.
            ADD_FAILURE() << "no exception";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Falha de comunicação com a SEFAZ"));
        }
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, ui::MessageKind::Error);
        EXPECT_EQ(dialogs.shown()[0].text,
                  usaNFe ? QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em vermelho no campo "
                                          "\"Progresso\" !")
                         : QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\rFalha de comunicação "
                                          "com a SEFAZ"));
        // P was committed before the authority was asked, so the rollback does not return the NF-e
        // to A. It stays in P because the outcome of the event is unknown.
        EXPECT_EQ(campo(id, "SITUACAO"), QStringLiteral("P"));
        EXPECT_TRUE(campo(id, "JUSTIFICATIVA_CANCELAMENTO").isEmpty());
    }
}

// Two ways for one NF-e of a selection not to be cancelled. A link to an authorised MDF-e skips
// that NF-e with a box and the walk goes on; an error from the component leaves the walk, so the
// notes behind it are not touched.
TEST_P(CancelamentoNFeDb, AnErrorEndsTheWalkAndAnMDFeLinkOnlySkipsItsNFe)
{
    nfe(31, 331, "A");
    nfe(32, 332, "A");
    nfe(33, 333, "A");
    exec("INSERT INTO KAVRO_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, SITUACAO_MDFE) VALUES (1, 1, 'A')");
    exec("INSERT INTO KAVRO_FIS.MDFE_DOCUMENTO (ID_MDFE, ID_NOTA_FISCAL) VALUES (1, 31)");
    {
        ui::ScopedScriptedDialogs dialogs;
        auto s = selecao({31, 32});
        // The type is passed by hand because this test does not run the check of the selection.
        cancelamento().gerenciaCancelamento(*s, QStringLiteral("0"));
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está "
                                                              "com a situação \"Autorizada\"!")});
        EXPECT_EQ(campo(31, "SITUACAO"), QStringLiteral("A"));
        EXPECT_EQ(campo(32, "SITUACAO"), QStringLiteral("C"));
    }
    exec("UPDATE KAVRO_FIS.MDFE SET SITUACAO_MDFE = 'C'");
    nfe(34, 334, "A");
    // The failure meets the event of NF-e 33, the first one walked. It ends in P, and 34, which
    // was not reached, is still in A.
    registro().falha(Operacao::Cancelamento, QStringLiteral("Sem conexão"));
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({33, 34});
    EXPECT_THROW(cancelamento().gerenciaCancelamento(*s, QStringLiteral("0")), Error);
    EXPECT_EQ(campo(33, "SITUACAO"), QStringLiteral("P"));
    EXPECT_EQ(campo(34, "SITUACAO"), QStringLiteral("A")) << "the NF-e after the error is not touched";
}

// Leaving the dialog comes before the first write. The NF-e does not even pass to P, and neither
// the package nor the authority is called, although the scripted dialog did fill in a
// justification.
TEST_P(CancelamentoNFeDb, LeavingTheDialogWritesNothing)
{
    nfe(41, 441, "A");
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({41});
    cancelamento(false).gerenciaCancelamento(*s, QStringLiteral("0"));
    EXPECT_EQ(campo(41, "SITUACAO"), QStringLiteral("A"));
    EXPECT_EQ(chamadasPacote(), 0);
    EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty());
}

// Every statement after the authority's answer may fail: either the whole unit is there or none of
// it, and the NF-e waits in P for the resolve.
TEST_P(CancelamentoNFeDb, AFailureAtAnyStatementLeavesNothingHalfDone)
{
    // The helper repeats the three steps below with a growing n, making a different statement fail
    // in each round: prepare, run, then check with a flag that tells whether the fault fired. The
    // result is the round that ran without a fault.
    const int semFalha = falhaEmCadaInstrucao(
        db(),
        [&](int n) {
            // Each round takes its own NF-e, such as 103 with number 1003 for n = 3, so what a
            // failed round leaves behind cannot help or hinder the next. dados_ is reset because
            // the road writes into it.
            nfe(100 + n, 1000 + n, "A");
            dados_ = {};
            dados_.cancelamento_nota = true;
            dados_.justificativa = QStringLiteral("Cliente desistiu da compra");
        },
        [&](int n) { cancelamento().cancelarNFe(100 + n); },
        [&](int n, bool disparou) {
            const int id = 100 + n;
            const QString situacao = campo(id, "SITUACAO");
            // The three columns must agree with the state: in C they are all filled, otherwise
            // they are all empty. A round may end in C although its fault fired, provided the unit
            // is complete.
            if (situacao == QLatin1String("C")) {
                EXPECT_FALSE(campo(id, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty()) << n;
                EXPECT_FALSE(campo(id, "XML_CANCELAMENTO").isEmpty()) << n;
                EXPECT_FALSE(campo(id, "JUSTIFICATIVA_CANCELAMENTO").isEmpty()) << n;
            } else {
                // A is accepted besides P because the fault may hit a statement before P is
                // committed.
                EXPECT_TRUE(situacao == QLatin1String("P") || situacao == QLatin1String("A")) << n << situacao.toStdString();
                EXPECT_TRUE(campo(id, "NUMERO_PROTOCOLO_CANCELAMENTO").isEmpty()) << n;
                EXPECT_TRUE(campo(id, "XML_CANCELAMENTO").isEmpty()) << n;
                EXPECT_TRUE(campo(id, "JUSTIFICATIVA_CANCELAMENTO").isEmpty()) << n;
                // A round without a fault has to end in C, so an NF-e left in P or A is accepted
                // only when the fault did fire.
                EXPECT_TRUE(disparou) << n;
            }
        });
    // Guards against an empty proof: if the road stopped after a few statements, the checks above
    // would pass without having covered the unit.
    EXPECT_GT(semFalha, 5) << "the run without a fault was reached";
}

// The coupon changes together with its NFC-e. When the event is accepted both go to C; when it is
// refused with 573 both keep A, and the package is not called at all.
TEST_P(CancelamentoNFeDb, TheCouponOfAnNFCeIsCancelledInsideTheUnitAndRolledBackWithIt)
{
    edoc::ParametrosFiscaisEmpresa parametros;
    parametros.CNPJ = QStringLiteral("11222333000181");
    parametros.UF = QStringLiteral("CE");
    // Built before the first cancelamento(), which hands the component's pointer to the route.
    spdNFCe_ = edoc::simulador::criaSpdNFCeSimulado(parametros);
    for (const bool cancelada : {true, false}) {
        const int id = cancelada ? 51 : 52;
        nfe(id, 500 + id, "A");
        // QString::arg replaces each occurrence of the lowest marker, so the single id fills both
        // the coupon's key and its link to the invoice.
        exec(QStringLiteral("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, SITUACAO, ID_NOTA_FISCAL) VALUES (%1, 1, 1, 'A', %1)")
                 .arg(id));
        if (!cancelada)
            registro().responde(Operacao::Cancelamento, QStringLiteral("573"), QStringLiteral("Rejeicao: Duplicidade de evento"));
        dados_ = {};
        dados_.cancelamento_nota = true;
        dados_.justificativa = QStringLiteral("Cliente desistiu da compra");
        ui::ScopedScriptedDialogs dialogs;
        cancelamento(true, true).cancelarNFe(id);
        const QString cupom = valor(QStringLiteral("SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1").arg(id)).toString();
        EXPECT_EQ(cupom, cancelada ? QStringLiteral("C") : QStringLiteral("A"));
        if (cancelada) {
            EXPECT_EQ(valor(QStringLiteral("SELECT CANCELAMENTO_MOTIVO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1").arg(id)).toString(),
                      QStringLiteral("Cliente desistiu da compra"));
        }
        EXPECT_EQ(campo(id, "SITUACAO"), cancelada ? QStringLiteral("C") : QStringLiteral("A")) << "the NFC-e road does not pass through P";
        EXPECT_EQ(chamadasPacote(), cancelada ? 1 : 0) << "the package runs once, with the cancelled state";
        // Clears the call of the accepted round, so that the refused one can be compared with 0.
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
    }
    // The refused event counts as sent too, which shows that the coupon of 52 was kept after the
    // authority's answer and not for lack of a request.
    EXPECT_EQ(registro().envios(Operacao::Cancelamento).size(), 2u);
}

// --- The database routines

TEST_P(CancelamentoNFeDb, TheJustificationFallsBackOnlyWhenNoneWasTyped)
{
    // The order of preference is the typed text, then the text stored in the note, then a fixed
    // sentence. NF-e 61 has a stored text and 62 starts without one.
    nfe(61, 661, "A");
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET JUSTIFICATIVA_CANCELAMENTO = 'Texto guardado da nota' WHERE ID_NOTA_FISCAL = 61");
    nfe(62, 662, "A");
    struct Caso {
        int id;
        QString digitada, enviada;
    };
    // Fifteen blanks count as nothing typed, so the first case takes the stored text. The second
    // has neither and gets the fixed sentence, which the call also stores in NF-e 62; the third
    // then shows that a typed text wins over that stored one.
    for (const Caso& c : {Caso{61, QStringLiteral("               "), QStringLiteral("Texto guardado da nota")},
                          Caso{62, QString(), QStringLiteral("Erro na Digitação da Nota Fiscal")},
                          Caso{62, QStringLiteral("Pedido digitado em dobro"), QStringLiteral("Pedido digitado em dobro")}}) {
        DadosCancelamentoNFe d;
        d.justificativa = c.digitada;
        edoc::cancelarNFeBanco(c.id, QDateTime(QDate(2026, 12, 2), QTime(9, 0)), d);
        // The routine writes its choice back into the structure, so the caller sees the same
        // justification that was saved in the row.
        EXPECT_EQ(d.justificativa, c.enviada);
        EXPECT_EQ(campo(c.id, "JUSTIFICATIVA_CANCELAMENTO"), c.enviada);
    }
}

// Fixes how the last argument of the package call is chosen. In grid mode the row's destination is
// sent, otherwise the dialog's. NULL is sent when neither holds one: dialog 0 and row 0 give NULL,
// whereas dialog 0 and row 8002 outside grid mode give 0.
TEST_P(CancelamentoNFeDb, TheReceptionAndDestinationGoNullOrByRow)
{
    nfe(71, 771, "A");
    struct Caso {
        const char* nome;
        int dado;
        QVariant daLinha;
        bool porLinha;
        QString esperado;   // the recorded argument
    };
    const std::vector<Caso> casos = {
        {"none", 0, 0, false, QStringLiteral("NULL")},
        {"the dialog's", 8001, 0, false, QStringLiteral("8001")},
        {"the row's in grid mode", 8001, 8002, true, QStringLiteral("8002")},
        {"the dialog's outside grid mode", 0, 8002, false, QStringLiteral("0")},
    };
    for (const Caso& c : casos) {
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
        DadosCancelamentoNFe d;
        d.justificativa = QStringLiteral("Cliente desistiu da compra");
        d.motivo = QStringLiteral("N");
        d.sequencial_pedido_destino = c.dado;
        edoc::LinhaCancelamentoNFe l;
        l.sequencial_pedido_destino = c.daLinha;
        l.variosDocumentosComLeitor = c.porLinha;
        edoc::cancelarNFeBanco(71, QDateTime(QDate(2026, 12, 2), QTime(9, 0)), d, l);
        const QStringList chamadas = dbpackages::PKG_NOTA_FISCAL::chamadasCancelamento(db());
        ASSERT_EQ(chamadas.size(), 1) << c.nome;
        // The destination closes the recorded call and the reception stands just before it. The
        // reception was not set in this test, so the text has to end in ", NULL, 8001)" for the
        // second case.
        EXPECT_TRUE(chamadas[0].endsWith(QStringLiteral(", NULL, ") + c.esperado + QLatin1Char(')'))) << c.nome << chamadas[0].toStdString();
        EXPECT_TRUE(chamadas[0].contains(QStringLiteral(", N, "))) << c.nome;
    }
}

// Covers the other way into C: a consult finds the cancellation at the authority while the NF-e
// waits in P. State, protocol, date, XML and package call are written as one unit.
TEST_P(CancelamentoNFeDb, TheConsultRoadRunsThePackageOnceWithTheCancelledState)
{
    nfe(81, 881, "P");
    DadosCancelamentoNFe d;
    // The date arrives as text with the day first, so 03/12/2026 is the third of December, as the
    // comparison with QDate(2026, 12, 3) below confirms.
    edoc::setarSituacaoNFeCancelada(81, QStringLiteral("135260000009999"), QStringLiteral("03/12/2026 10:11:12"), QStringLiteral("<procEvento/>"), d);
    EXPECT_EQ(campo(81, "SITUACAO"), QStringLiteral("C"));
    EXPECT_EQ(campo(81, "NUMERO_PROTOCOLO_CANCELAMENTO"), QStringLiteral("135260000009999"));
    EXPECT_EQ(campo(81, "XML_CANCELAMENTO"), QStringLiteral("<procEvento/>"));
    EXPECT_EQ(valor("SELECT DATA_CANCELAMENTO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 81").toDateTime(),
              QDateTime(QDate(2026, 12, 3), QTime(10, 11, 12)));
    EXPECT_EQ(chamadasPacote(), 1);
    // an unreadable date fails the unit: the package's work goes with it
    nfe(82, 882, "P");
    // A word in place of the date raises an Error. The state remains P and the justification is
    // empty, so the work of the package does not survive without the rest.
    EXPECT_THROW(edoc::setarSituacaoNFeCancelada(82, QStringLiteral("1"), QStringLiteral("amanhã"), QString(), d), Error);
    EXPECT_EQ(campo(82, "SITUACAO"), QStringLiteral("P"));
    EXPECT_TRUE(campo(82, "JUSTIFICATIVA_CANCELAMENTO").isEmpty());
}

// The CT-e has its own package and its own recorder of calls. No justification is typed here, so
// the routine puts the same fixed sentence into d as it does for an NF-e.
TEST_P(CancelamentoNFeDb, TheCTeRoutineWritesItsDateAndState)
{
    exec("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SITUACAO) VALUES (5, 1, 'A')");
    DadosCancelamentoNFe d;
    edoc::cancelarCTeBanco(5, QStringLiteral("04/12/2026 08:00:00"), d);
    EXPECT_EQ(valor("SELECT SITUACAO FROM KAVRO_FIS.CTE WHERE ID_CTE = 5").toString(), QStringLiteral("C"));
    EXPECT_EQ(valor("SELECT DATA_CANCELAMENTO FROM KAVRO_FIS.CTE WHERE ID_CTE = 5").toDateTime(), QDateTime(QDate(2026, 12, 4), QTime(8, 0)));
    EXPECT_EQ(dbpackages::PKG_CTE::chamadasCancelamento(db()), QStringList{QStringLiteral("CANCELAR_CTE(5, 04/12/2026 08:00:00, C)")});
    EXPECT_EQ(d.justificativa, QStringLiteral("Erro na Digitação da Nota Fiscal"));
}

// With utilizaNFe_ at 0 the walk leaves the authority out: NF-e 91, in A, gets the one package
// call and its justification, while 92, in D, is turned away with a box. No event is sent for
// either.
TEST_P(CancelamentoNFeDb, APrintedInvoiceIsCancelledInTheDatabaseOnly)
{
    nfe(91, 991, "A");
    nfe(92, 992, "D");
    utilizaNFe_ = 0;
    ui::ScopedScriptedDialogs dialogs;
    auto s = selecao({91, 92});
    cancelamento().gerenciaCancelamento(*s, QStringLiteral("0"));
    EXPECT_EQ(chamadasPacote(), 1);
    EXPECT_EQ(campo(91, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Cliente desistiu da compra"));
    EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!")});
}

// --- The dialog

TEST(RegrasDialogoCancelamento, TheJustificationNeedsFifteenCharactersAfterTrimming)
{
    // Length is measured after trimming. Fifteen digits pass and fourteen fail; fifteen blanks
    // trim to nothing, and the last text has sixteen characters but only ten once its blanks are
    // cut.
    EXPECT_TRUE(edoc::justificativaCancelamentoValida(QStringLiteral("123456789012345")));
    EXPECT_FALSE(edoc::justificativaCancelamentoValida(QStringLiteral("12345678901234")));
    EXPECT_FALSE(edoc::justificativaCancelamentoValida(QString(15, QLatin1Char(' '))));
    EXPECT_FALSE(edoc::justificativaCancelamentoValida(QStringLiteral("   1234567890   ")));
}

TEST(RegrasDialogoCancelamento, ThePanelsOfASelectionAndAReason)
{
    using edoc::SelecaoDialogoCancelamento;
    // The first two flags say whether the dialog was opened from the romaneio tab and whether
    // there are items shipped by reader; the number after them is how many NF-e carry such items.
    // Unless both flags are set, none of the optional panels appears.
    SelecaoDialogoCancelamento semLeitor{true, false, 0, {}};
    auto p = edoc::paineisAoMostrar(semLeitor);
    EXPECT_FALSE(p.motivo || p.recepcao || p.pedidoDestino || p.grade) << "no reader items";

    SelecaoDialogoCancelamento foraDoRomaneio{false, true, 1, {true, false}};
    p = edoc::paineisAoMostrar(foraDoRomaneio);
    EXPECT_FALSE(p.motivo || p.recepcao || p.pedidoDestino || p.grade) << "not from the romaneio tab";

    // With two NF-e the reason is asked first and the grid waits for it. "Novo Faturamento" opens
    // the grid with a destination and transfer columns per row, so the single transfer button
    // stays hidden.
    SelecaoDialogoCancelamento duas{true, true, 2, {false, false}};
    p = edoc::paineisAoMostrar(duas);
    EXPECT_TRUE(p.motivo);
    EXPECT_FALSE(p.grade);
    EXPECT_FALSE(edoc::paineisDoMotivo(duas, p, true, false).grade) << "Desistência da Venda";
    const auto novo = edoc::paineisDoMotivo(duas, p, false, true);
    EXPECT_TRUE(novo.grade) << "Novo Faturamento";
    EXPECT_TRUE(novo.colunaDestino);
    EXPECT_TRUE(novo.colunasTransferencia);
    EXPECT_FALSE(novo.botaoTransferencia);

    // With one NF-e there is no grid. Reception, destination and reason are offered at once,
    // giving up the sale enables the reception, and a new invoicing brings the transfer button.
    SelecaoDialogoCancelamento uma{true, true, 1, {true, false}};
    p = edoc::paineisAoMostrar(uma);
    EXPECT_TRUE(p.recepcao && p.pedidoDestino && p.motivo);
    EXPECT_TRUE(edoc::paineisDoMotivo(uma, p, true, false).recepcaoHabilitada);
    EXPECT_TRUE(edoc::paineisDoMotivo(uma, p, false, true).botaoTransferencia);
}

// Asks the database checks behind the destination field directly, without a dialog. Each order is
// built to differ from the plain 7002 in one respect, so the answers can be told apart.
TEST_P(CancelamentoNFeDb, TheDestinationChecksAsATable)
{
    pedido(7001, 70, true);                   // the NF-e's own order
    pedido(7002, 71, true);                   // approved, not shipped
    pedido(7003, 72, true, 1);                // its romaneio shipped, another order of it has boxes
    pedido(7004, 72, true, 1);
    // Item 70040 belongs to order 7004. For 7003 the boxes are therefore those of another order on
    // the same load list: expedidoPedido is 1 and expedidoPedidoAtual is 0, while for 7004 itself
    // the latter is 1.
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (1, 70040)");
    pedido(7005, 73, true);                   // a product group
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO) VALUES (501, 501, 0)");
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO) VALUES (502, 502, 1)");
    // Makes product 503 a member of a group. The item of 7005 is moved to it below, while 7002
    // keeps product 501, which this row does not mention.
    exec("INSERT INTO KAVRO_VEN.GRUPO_PRODUTO (SEQUENCIAL_PRODUTO, PRODUTO_SUBSTITUIDO) VALUES (503, 601)");
    exec("UPDATE KAVRO_VEN.ITEM_PEDIDO SET SEQUENCIAL_PRODUTO = 503 WHERE SEQUENCIAL_PEDIDO = 7005");
    pedido(7006, 74, true);                   // a composed product
    exec("UPDATE KAVRO_VEN.ITEM_PEDIDO SET SEQUENCIAL_PRODUTO = 502 WHERE SEQUENCIAL_PEDIDO = 7006");
    exec("UPDATE KAVRO_VEN.PEDIDO SET SITUACAO = 'F' WHERE SEQUENCIAL_PEDIDO = 7001");

    EXPECT_EQ(edoc::pedidoDestinoCancelamento(7002, 1).total, 1);
    EXPECT_EQ(edoc::pedidoDestinoCancelamento(7001, 1).total, 0) << "not approved";
    const auto expedido = edoc::pedidoDestinoCancelamento(7003, 1);
    EXPECT_EQ(expedido.expedido, 1);
    EXPECT_EQ(expedido.expedidoPedido, 1);
    EXPECT_EQ(expedido.expedidoPedidoAtual, 0);
    EXPECT_EQ(edoc::pedidoDestinoCancelamento(7004, 1).expedidoPedidoAtual, 1);
    EXPECT_TRUE(edoc::pedidoComGrupoProduto(7005));
    EXPECT_FALSE(edoc::pedidoComGrupoProduto(7002));
    EXPECT_TRUE(edoc::pedidoComComposicao(7006));
    EXPECT_FALSE(edoc::pedidoComComposicao(7002));
}

// The dialog over a selection of NF-e with reader items, from the romaneio tab.
class DialogoCancelamentoDb : public CancelamentoNFeDb {
protected:
    // Builds the dialog over a selection and replaces its two shipment routines with recorders.
    // The dialog keeps pointing to s, so s must outlive it. The callback copies the answer fields
    // out at once, as it also runs while the dialog is being destroyed.
    std::unique_ptr<edoc::TF_eDocNFeCancelamento> dialogo(db::Query& s, bool romaneio = true)
    {
        auto d = std::make_unique<edoc::TF_eDocNFeCancelamento>(nullptr, &s, form().Q_ParametrosVendas.get(), romaneio, [this](QObject* o) {
            auto* dd = qobject_cast<edoc::TF_eDocNFeCancelamento*>(o);
            retornos_.push_back({dd->vCancelar, dd->vMotivoCancelamento, dd->vRecepcaoFisica, dd->vPedidoDestino});
        });
        // Both hooks record the pair of origin and destination before they answer, so attempts
        // that are reported as failed are counted too.
        d->transferirExpedicao = [this](double o, double dd) {
            transferencias_.push_back({o, dd});
            return transferenciaFinaliza_;
        };
        d->desfazerExpedicao = [this](double o, double dd) {
            desfeitas_.push_back({o, dd});
            return desfazOk_;
        };
        d->ensureCreated();
        // The handler is called by hand because the dialog is not opened on screen. The tests ask
        // isVisibleTo() for the same reason: it tells whether a panel would be seen if the dialog
        // were shown, whereas isVisible() would be false.
        d->FormShow(d.get());
        return d;
    }
    // NF-e 1 (order 7001) and 2 (order 7003) with reader items; 7002 and 7004 approved destinations.
    std::unique_ptr<db::Query> duasNotasComLeitor()
    {
        pedido(7001, 70, true);
        pedido(7003, 72, true);
        pedido(7002, 71, true);
        pedido(7004, 73, true);
        nfe(1, 101, "A", 1, 7001);
        nfe(2, 102, "A", 1, 7003);
        return selecao({1, 2});
    }
    // One answer of the callback, copied by value so that it can still be read after the dialog is
    // gone.
    struct Retorno {
        bool cancelar;
        QString motivo;
        int recepcao, destino;
    };
    std::vector<Retorno> retornos_;
    std::vector<std::pair<double, double>> transferencias_, desfeitas_;
    // What the transfer and undo hooks report back. Tests switch desfazOk_ to false to see what
    // the dialog does when the shipment cannot be returned.
    bool transferenciaFinaliza_ = true;
    bool desfazOk_ = true;
};

// The callback runs once when the dialog is confirmed and again when it is destroyed, the second
// time with vCancelar false. Whoever receives it must use the first answer before the dialog is
// released.
TEST_P(DialogoCancelamentoDb, WithoutReaderItemsOnlyTheJustificationIsAskedAndTheCallbackAnswersTwice)
{
    nfe(1, 101, "A");
    auto s = selecao({1});
    auto d = dialogo(*s);
    EXPECT_FALSE(d->pnlMotivoCancelamento->isVisibleTo(d.get()));
    EXPECT_FALSE(d->pnlRecepcaoFisica->isVisibleTo(d.get()));
    EXPECT_FALSE(d->pnlPedidoDestino->isVisibleTo(d.get()));
    EXPECT_FALSE(d->pnlDocumentosItensLeitor->isVisibleTo(d.get()));
    struct Caso {
        QString texto;
        bool aceita;
    };
    for (const Caso& c : {Caso{QString(15, QLatin1Char(' ')), false}, Caso{QStringLiteral("12345678901234"), false},
                          Caso{QStringLiteral("Cliente desistiu"), true}}) {
        ui::ScopedScriptedDialogs dialogs;
        d->MemoJustificativaCancelamento->setPlainText(c.texto);
        // A refused justification may leave the handler through Abort after its box. The result is
        // judged by vCancelar and the box, so the exception itself is not required here.
        try {
            d->B_SairClick(d.get());
        } catch (const Abort&) {
        }
        EXPECT_EQ(d->vCancelar, c.aceita) << c.texto.toStdString();
        if (!c.aceita) {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("A justificativa deve conter mais de 15 caracteres!")});
        }
    }
    // Three attempts, one answer: the two refused texts did not reach the callback. The reason is
    // "D" although no reason panel was shown.
    ASSERT_EQ(retornos_.size(), 1u);
    EXPECT_TRUE(retornos_[0].cancelar);
    EXPECT_EQ(retornos_[0].motivo, QStringLiteral("D"));
    EXPECT_EQ(retornos_[0].recepcao, 0);
    EXPECT_EQ(retornos_[0].destino, 0);
    // Free() destroys the dialog itself, so the unique_ptr has to give up its pointer afterwards;
    // otherwise it would delete the object a second time at the end of the test.
    d->Free();
    d.release();
    ASSERT_EQ(retornos_.size(), 2u);
    EXPECT_FALSE(retornos_[1].cancelar) << "destroyed: not confirmed";
}

// Goes through the whole life of a transfer in one dialog: a destination equal to the origin is
// refused, confirming is blocked until the transfer is done, and changing the reason afterwards
// takes the shipment back.
TEST_P(DialogoCancelamentoDb, ANewInvoicingWaitsForItsTransferAndGivingUpUndoesIt)
{
    pedido(7001, 70, true);
    pedido(7002, 71, true);
    nfe(1, 101, "A", 1, 7001);
    auto s = selecao({1});
    auto d = dialogo(*s);
    EXPECT_TRUE(d->pnlMotivoCancelamento->isVisibleTo(d.get()));
    // QRadioButton::setChecked() does not emit clicked(), so the handler is called separately. The
    // order matters, because the handler has to find the button already checked.
    d->rdbNovoFaturamento->setChecked(true);
    d->rdbNovoFaturamentoClick();
    EXPECT_TRUE(d->btnTranferenciaExpedicao->isVisibleTo(d.get()));
    d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Faturar em outro pedido"));
    {
        ui::ScopedScriptedDialogs dialogs;
        d->edtPedidoDestino->setText(QStringLiteral("7001"));
        d->edtPedidoDestinoExit();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! ")});
    }
    d->edtPedidoDestino->setText(QStringLiteral("7002"));
    d->edtPedidoDestinoExit();
    {
        ui::ScopedScriptedDialogs dialogs;
        // The justification and the destination are both valid at this point, so the pending
        // transfer is what stops the confirmation.
        d->B_SairClick(d.get());
        EXPECT_FALSE(d->vCancelar) << "the transfer is not done";
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].startsWith(QStringLiteral("ATENÇÃO!\rNão é possível prosseguir com o Cancelamento")));
    }
    {
        ui::ScopedScriptedDialogs dialogs;
        d->btnTranferenciaExpedicaoClick();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Transferência Concluída")});
        EXPECT_TRUE(d->ckbRealizaTransferencia->isChecked());
    }
    ASSERT_EQ(transferencias_.size(), 1u);
    // Origin first, destination second: 7001 is the order of the NF-e itself and 7002 the one
    // typed.
    EXPECT_EQ(transferencias_[0], std::make_pair(7001.0, 7002.0));
    // "Desistência da Venda" undoes the finished transfer; a failed undo keeps "Novo Faturamento"
    desfazOk_ = false;
    d->rdbDesistenciaVenda->setChecked(true);
    // The undo is tried before the new reason is accepted. When it fails the handler aborts and
    // sets "Novo Faturamento" again, so the reason shown still agrees with the shipment that
    // remains transferred.
    EXPECT_THROW(d->rdbDesistenciaVendaClick(), Abort);
    EXPECT_TRUE(d->rdbNovoFaturamento->isChecked());
    desfazOk_ = true;
    d->rdbDesistenciaVenda->setChecked(true);
    d->rdbDesistenciaVendaClick();
    // Both the failed and the successful attempt are there, since the hook records before it
    // answers.
    ASSERT_EQ(desfeitas_.size(), 2u);
    EXPECT_EQ(desfeitas_.back(), std::make_pair(7001.0, 7002.0));
}

// Closing without confirming must not leave the items on the destination order, so FormClose
// undoes a finished transfer first.
TEST_P(DialogoCancelamentoDb, LeavingUndoesTheTransferAndAFailedUndoKeepsTheDialogOpen)
{
    pedido(7001, 70, true);
    pedido(7002, 71, true);
    nfe(1, 101, "A", 1, 7001);
    auto s = selecao({1});
    auto d = dialogo(*s);
    d->rdbNovoFaturamento->setChecked(true);
    d->rdbNovoFaturamentoClick();
    d->edtPedidoDestino->setText(QStringLiteral("7002"));
    d->edtPedidoDestinoExit();
    ui::ScopedScriptedDialogs dialogs;
    d->btnTranferenciaExpedicaoClick();
    desfazOk_ = false;
    framework::CloseAction acao = framework::CloseAction::caHide;
    // The action is passed by reference and is how the handler decides: caNone keeps the dialog
    // open after the failed undo, so the user can try again. It is set back to caHide below
    // because the first call changed it.
    d->FormClose(d.get(), acao);
    EXPECT_EQ(acao, framework::CloseAction::caNone) << "the failed undo keeps it open";
    desfazOk_ = true;
    acao = framework::CloseAction::caHide;
    d->FormClose(d.get(), acao);
    EXPECT_EQ(acao, framework::CloseAction::caHide);
    EXPECT_EQ(desfeitas_.size(), 2u);
    // Checked while the dialog still exists, as its destruction calls the callback once more.
    EXPECT_TRUE(retornos_.empty()) << "nothing confirmed";
}

// With two NF-e the destination and the transfer belong to the rows. The test fills the grid,
// transfers row by row, confirms, and then checks that the database call for each row carries that
// row's own destination.
TEST_P(DialogoCancelamentoDb, TwoNFeWithReaderItemsShowTheGridOnlyForANewInvoicingAndSendEachRowsDestination)
{
    auto s = duasNotasComLeitor();
    auto d = dialogo(*s);
    EXPECT_FALSE(d->pnlDocumentosItensLeitor->isVisibleTo(d.get()));
    d->rdbNovoFaturamento->setChecked(true);
    d->rdbNovoFaturamentoClick();
    EXPECT_TRUE(d->pnlDocumentosItensLeitor->isVisibleTo(d.get()));
    EXPECT_TRUE(d->vVariosDocumentosComLeitor) << "the flag follows the grid";
    // Edits the selection query itself, since the grid works on it. NF-e 1 goes to order 7002 and
    // NF-e 2 to 7004.
    for (s->first(); !s->eof(); s->next()) {
        s->edit();
        s->fieldByName("sequencial_pedido_destino").setAsInteger(s->fieldByName("id_nota_fiscal").asInteger() == 1 ? 7002 : 7004);
        s->post();
    }
    s->first();
    d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Faturar em outro pedido"));
    {
        ui::ScopedScriptedDialogs dialogs;
        d->B_SairClick(d.get());
        EXPECT_FALSE(d->vCancelar) << "rows not transferred";
    }
    for (s->first(); !s->eof(); s->next()) {
        ui::ScopedScriptedDialogs dialogs;
        // The button acts on the current record, so moving the query is enough to transfer one row
        // after the other.
        d->cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick();
    }
    d->B_SairClick(d.get());
    EXPECT_TRUE(d->vCancelar);
    // the database call of each row takes that row's destination
    for (s->first(); !s->eof(); s->next()) {
        dbpackages::PKG_NOTA_FISCAL::limpaChamadasCancelamento(db());
        DadosCancelamentoNFe dd;
        dd.justificativa = QStringLiteral("Faturar em outro pedido");
        // The dialog's own destination is passed along as well, to show that in grid mode the one
        // from the row is used instead.
        dd.sequencial_pedido_destino = d->vPedidoDestino;
        edoc::cancelarNFeBanco(s->fieldByName("id_nota_fiscal").asInteger(), QDateTime::currentDateTime(), dd,
                               edoc::linhaCancelamentoNFe(s.get(), d->vVariosDocumentosComLeitor));
        const QString esperado = s->fieldByName("id_nota_fiscal").asInteger() == 1 ? QStringLiteral("7002)") : QStringLiteral("7004)");
        // value(0) gives an empty string when no call was recorded, so the expectation fails
        // normally instead of reading outside the list.
        EXPECT_TRUE(dbpackages::PKG_NOTA_FISCAL::chamadasCancelamento(db()).value(0).endsWith(esperado));
    }
}

// --- The manager's "Cancela" and the printed road

class GerenciadorCancelamentoDb : public CancelamentoNFeDb {
protected:
    // Loads the given NF-e into the form's tab, so that a click on the button works on it. The
    // fixture goes through the manager's form and not through the road that cancelamento() builds.
    void abaNFe(int id) { abaNFeTeste(form(), id); }
    static void respondeDialogo(ui::ScriptedDialogService& dialogs, const QString& justificativa, bool confirma)
    {
        respondeDialogoCancelamento(dialogs, justificativa, confirma);
    }
};

// "Cancela" on the NF-e tab over the cancellation road the manager holds: a scripted one here, which
// writes nothing. The walk commits P, asks the road inside its unit of work and has the road record
// only a cancelled answer.
TEST_P(GerenciadorCancelamentoDb, CancelaRunsTheWalkOverTheCancellationRoadTheManagerHolds)
{
    const struct {
        const char* caso;
        int id;
        const char* resposta;
        // The requests the scripted road must receive, in order. The "grava" entry appears only
        // for the cancelled answer; a refusal ends after the question.
        QStringList pedidos;
        const char* vermelho;
    } casos[] = {
        {"cancelled", 11, "C", {"cancela 11 Nota emitida com valor errado", "grava 11"}, nullptr},
        {"refused", 12, "A", {"cancela 12 Nota emitida com valor errado"}, "Rejeição: prazo vencido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A dialog released with deleteLater() is destroyed only when its event is delivered, and
        // no event loop runs between the cases. Forcing it here makes the late callback of the old
        // dialog run before the next case fills in its answers.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the last case's dialog is gone
        nfe(c.id, 100 + c.id, "A");
        QStringList pedidos;
        // The factory and the road it makes hold references to this round's pedidos, so the route
        // has to be replaced in each round.
        trocaRota(form(), &edoc::RotasEdoc::cancelamentoNFe, [&]() -> std::unique_ptr<edoc::IRotaNFe> {
            auto r = std::make_unique<RotaNFeGravada>(pedidos);
            r->situacaoCancelamento = QLatin1String(c.resposta);
            return r;
        });
        abaNFe(c.id);
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        respondeDialogo(dialogs, QStringLiteral("Nota emitida com valor errado"), true);
        form().btnCancela->click();
        const QString log = form().RichProgresso->toPlainText();
        EXPECT_EQ(pedidos, c.pedidos) << log.toStdString();
        // P is expected even for the cancelled answer: the walk commits P itself, while C would
        // come from the road's record step, which here only notes the request.
        EXPECT_EQ(campo(c.id, "SITUACAO"), QStringLiteral("P")) << "committed before the road was asked; this road writes nothing";
        if (c.vermelho) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.vermelho))) << log.toStdString();
        }
        EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty()) << "nothing went to the components";
    }
}

// The whole way through the manager with the simulator behind it: question, dialog, event,
// consult, refreshed list and buttons. The one box expected is the question before the dialog.
TEST_P(GerenciadorCancelamentoDb, CancelaAsksShowsTheDialogAndCancelsTheNFeOfTheTab)
{
    nfe(1, 101, "A");
    std::vector<int> pontos;
    // The follow-ups of the manager, recorded.
    struct Acompanhamentos : edoc::IAcompanhamentosEdoc {
        std::vector<int>& pontos;
        explicit Acompanhamentos(std::vector<int>& p) : pontos(p) {}
        void cancelarFaturamentoSupplierPay(double id) override { pontos.push_back(int(id)); }
    };
    edoc::instalaFabricaAcompanhamentosEdoc([&pontos](edoc::TF_eDoc_Nativo&) { return std::make_unique<Acompanhamentos>(pontos); });
    // Puts an empty factory back even when an ASSERT leaves the test early. The installed lambda
    // refers to the local pontos and must not be called once the test has ended.
    struct Restaura {
        ~Restaura() { edoc::instalaFabricaAcompanhamentosEdoc({}); }
    } restaura;
    // Drops the follow-ups the form may already hold, so that they are made again by the factory
    // installed above.
    form().acompanhamentos.reset();
    abaNFe(1);
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Button::Yes);
    respondeDialogo(dialogs, QStringLiteral("Nota emitida com valor errado"), true);
    form().btnCancela->click();
    EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("C"));
    EXPECT_EQ(campo(1, "JUSTIFICATIVA_CANCELAMENTO"), QStringLiteral("Nota emitida com valor errado"));
    EXPECT_EQ(pontos, std::vector<int>{1});
    EXPECT_TRUE(form().GroupCancelamento->isVisibleTo(&form()));
    EXPECT_EQ(form().Q_NFe->fieldByName("SITUACAO").asString(), QStringLiteral("C")) << "the list shows the new state";
    EXPECT_TRUE(form().btnCancela->isEnabled()) << "the buttons are on again";
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?")});
    EXPECT_FALSE(form().dadosCancelamentoNFe.cancelamento_nota) << "the released dialog answered once more";
}

// Compares the two ways of not cancelling. Leaving the dialog keeps A and calls nothing; a
// communication error comes after P was committed, so P stays, the message is in the progress
// field, and the button is enabled again.
TEST_P(GerenciadorCancelamentoDb, LeavingTheDialogOrAnErrorCancelsNothing)
{
    nfe(1, 101, "A");
    abaNFe(1);
    {
        ui::ScopedScriptedDialogs dialogs;
        dialogs.answer(ui::Button::Yes);
        respondeDialogo(dialogs, QStringLiteral("Nota emitida com valor errado"), false);
        form().btnCancela->click();
        EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("A")) << "\"Sair\" writes nothing";
        EXPECT_EQ(chamadasPacote(), 0);
        EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty());
    }
    exec("UPDATE KAVRO_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 1");
    abaNFe(1);
    registro().falha(Operacao::Cancelamento, QStringLiteral("Sem conexão com a SEFAZ"));
    ui::ScopedScriptedDialogs dialogs;
    dialogs.answer(ui::Button::Yes);
    respondeDialogo(dialogs, QStringLiteral("Nota emitida com valor errado"), true);
    form().btnCancela->click();
    EXPECT_EQ(campo(1, "SITUACAO"), QStringLiteral("P"));
    EXPECT_TRUE(form().RichProgresso->toPlainText().contains(QStringLiteral("Sem conexão com a SEFAZ")));
    EXPECT_TRUE(form().btnCancela->isEnabled());
}

TEST_P(GerenciadorCancelamentoDb, ThePrintedRoadCancelsThroughTheDialogWithItsReprint)
{
    // The manager takes the printed road from this parameter, in contrast to the other tests,
    // which give the value through utilizaNFe_. No Yes is scripted, as this entry goes straight to
    // the dialog.
    exec("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_NFE = 0 WHERE CODIGO_EMPRESA = 1");
    nfe(1, 101, "A");
    ui::ScopedScriptedDialogs dialogs;
    respondeDialogo(dialogs, QStringLiteral("Nota impressa com erro"), true);
    auto s = selecao({1});
    EXPECT_TRUE(form().gerenciaCancelamentoImpressao(*s, 1));
    const QStringList chamadas = dbpackages::PKG_NOTA_FISCAL::chamadasCancelamento(db());
    ASSERT_EQ(chamadas.size(), 1);
    // Only the beginning is compared, up to the justification, because the arguments after it
    // include the time of the cancellation.
    EXPECT_TRUE(chamadas[0].startsWith(QStringLiteral("CANCELAR_NFE(1, 1, Nota impressa com erro, "))) << chamadas[0].toStdString();
    EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty());
}

// Reaches the destination checks through the field's exit handler. Each refusal aborts with its
// own text, and only the shipped load list also empties the field; the others leave the number for
// the user to correct.
TEST_P(DialogoCancelamentoDb, TheDestinationEditRefusesWithEachMessage)
{
    pedido(7001, 70, true);
    nfe(1, 101, "A", 1, 7001);
    pedido(7002, 71, true);
    exec("UPDATE KAVRO_VEN.PEDIDO SET SITUACAO = 'F' WHERE SEQUENCIAL_PEDIDO = 7002");
    pedido(7003, 72, true, 1);
    pedido(7004, 72, true, 1);
    exec("INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (1, 70040)");
    pedido(7005, 73, true);
    // Here product 501 is named as the replaced one, while the table test above used the other
    // column. An item counts as belonging to a group by either side of the row.
    exec("INSERT INTO KAVRO_VEN.GRUPO_PRODUTO (SEQUENCIAL_PRODUTO, PRODUTO_SUBSTITUIDO) VALUES (601, 501)");
    pedido(7006, 74, true);
    exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, ROMANEIO_COMPOSICAO) VALUES (502, 502, 1)");
    exec("UPDATE KAVRO_VEN.ITEM_PEDIDO SET SEQUENCIAL_PRODUTO = 502 WHERE SEQUENCIAL_PEDIDO = 7006");
    // Moves the items of the remaining orders to product 503, so that the group row naming 501
    // touches order 7005 alone and the earlier cases meet their own message first.
    exec("UPDATE KAVRO_VEN.ITEM_PEDIDO SET SEQUENCIAL_PRODUTO = 503 WHERE SEQUENCIAL_PEDIDO <> 7005 AND SEQUENCIAL_PEDIDO <> 7006");
    auto s = selecao({1});
    auto d = dialogo(*s);
    d->rdbNovoFaturamento->setChecked(true);
    d->rdbNovoFaturamentoClick();
    struct Caso {
        const char* destino;
        QString texto;
        bool esvazia;
    };
    // The texts for 7005 and 7006 differ in a trailing blank. The group check and the composition
    // check have separate messages, and the comparison is literal.
    const std::vector<Caso> casos = {
        {"7002", QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não está na "
                                "situação de Aprovado! Por favor, verifique!"), false},
        {"7003", QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, verifique!"), true},
        {"7005", QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a transferência "
                                "de produtos Expedidos manualmente! "), false},
        {"7006", QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a transferência "
                                "de produtos Expedidos manualmente!"), false},
    };
    for (const Caso& c : casos) {
        ui::ScopedScriptedDialogs dialogs;
        d->edtPedidoDestino->setText(QLatin1String(c.destino));
        EXPECT_THROW(d->edtPedidoDestinoExit(), Abort) << c.destino;
        EXPECT_EQ(dialogs.texts(), QStringList{c.texto}) << c.destino;
        EXPECT_EQ(d->edtPedidoDestino->text().isEmpty(), c.esvazia) << c.destino;
    }
}

// Changing the destination of a row already transferred must first take back the earlier transfer.
// If that fails, the row returns to the destination where the items really are, without a box, and
// Enter still moves on.
TEST_P(DialogoCancelamentoDb, EnterOnAChangedDestinationUndoesTheEarlierTransferAndKeepsItWhenTheUndoFails)
{
    auto s = duasNotasComLeitor();
    auto d = dialogo(*s);
    d->rdbNovoFaturamento->setChecked(true);
    d->rdbNovoFaturamentoClick();
    s->first();
    s->edit();
    // The state right after typing: the row already holds the new destination 7004, and the
    // finished flag says that a transfer to the earlier one exists and must be undone.
    s->fieldByName("sequencial_pedido_destino").setAsInteger(7004);
    s->fieldByName("finalizada_tranferencia_pedido").setAsInteger(1);
    s->post();
    desfazOk_ = false;
    ui::ScopedScriptedDialogs dialogs;
    // The arguments are the Enter key, the earlier destination and the new one. The undo therefore
    // goes to the pair 7001 and 7002, not to 7004.
    d->cxGrid2Level1NotasFatEditKeyDown(true, 7002, 7004);
    ASSERT_EQ(desfeitas_.size(), 1u);
    EXPECT_EQ(desfeitas_[0], std::make_pair(7001.0, 7002.0));
    EXPECT_EQ(s->fieldByName("id_nota_fiscal").asInteger(), 2) << "Enter moves to the next row";
    s->first();
    EXPECT_EQ(s->fieldByName("sequencial_pedido_destino").asInteger(), 7002) << "the failed undo restores the transferred destination";
    EXPECT_TRUE(dialogs.shown().empty());
}

// A TEST_P runs only for a suite that is instantiated by name, and a derived fixture does not
// inherit that from its base. A new fixture in this group needs a line of its own here.
KAVRO_DB_TEST_SUITE(CancelamentoNFeDb);
KAVRO_DB_TEST_SUITE(DialogoCancelamentoDb);
KAVRO_DB_TEST_SUITE(GerenciadorCancelamentoDb);

} // namespace
} // namespace kavro::test
