// The CT-e and trip tabs of the native manager: "Envia" in the order of the active tab's grid with the
// insurance after it, the marks of the grids and the buttons by species, the status refresh (the
// country 5860, the certificate), the mode change and the "Averbar Seguro" button's red line.
#include "EdocTestSupport.h"
#include "GerenciadorNativoFixture.h"
#include "RotasGravadas.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/dialogos/U_eDocNFeCancelamento.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "edoc/simulator/SimuladorSefaz.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::simulador::Operacao;

// The fixture seeds one trip and its CT-es, then opens the real manager form through naViagem,
// which runs the test's body as the scripted answer to that form. Inside the body a test marks
// grid rows and clicks buttons; afterwards it checks the database, the requests recorded by
// registro() and the insurance calls in averbados_. Anything needed from the form, such as the
// log, has to be copied out before the body returns.
class EnvioCTeGerenciadorDb : public GerenciadorNativoDb {
protected:
    void SetUp() override
    {
        GerenciadorNativoDb::SetUp();
        if (IsSkipped())
            return;
        // This CPF_CNPJ is the same number naViagem gives the CT-e component and the one under
        // which the status test registers a certificate expiry, so the three must change together.
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (701, 'Transportes do Frigorífico', '11222333000181')");
        exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA, DOCUMENTO_MANUAL)"
             " VALUES (1, 'Frete próprio', 0, 0)");
        // Category 2 differs from category 1 in DOCUMENTO_EMITIDO_FORA_SISTEMA, the flag that lets
        // a CT be cancelled in the button test.
        exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA, DOCUMENTO_MANUAL)"
             " VALUES (2, 'Emitido fora', 1, 0)");
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (81, 1, 701)");
    }
    // Declaring exec here hides the base overloads of that name; the using declaration below
    // brings the const char* form back.
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;
    static QString chaveDe(int numero) { return chaveCTeTeste(numero); }
    // A closed CT-e of the trip 81 (its own trip-order row).
    void cte(int id, int numero, const char* situacao = "D", const char* especie = "CTe", int categoria = 1)
    {
        // The access key is derived from the document number, so tests can predict it: CT-e 1 with
        // number 101 carries chaveDe(101). The row starts closed and with FORMA_EMISSAO 1, and has
        // no protocol number; the cancellation tests add that themselves.
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, EMITENTE_ID_ENTIDADE, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
                   " FORMA_EMISSAO, CHAVE_ACESSO, FECHADO, TIPO_CTE, ID_CATEGORIA_CTE)"
                   " VALUES (:id, 1, 701, :especie, '1', :numero, :situacao, 1, :chave, 1, 0, :categoria)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("numero").setAsInteger(numero);
        q.paramByName("situacao").setAsString(QLatin1String(situacao));
        q.paramByName("especie").setAsString(QLatin1String(especie));
        q.paramByName("chave").setAsString(chaveDe(numero));
        q.paramByName("categoria").setAsInteger(categoria);
        q.execSql();
        // The link row's key is 800 + id, so CT-e 3 gets 803. An id can be used once per test.
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE) VALUES (%1, 81, %2)")
                 .arg(800 + id)
                 .arg(id));
    }
    QString situacao(int id) { return valor(QStringLiteral("SELECT SITUACAO FROM KAVRO_FIS.CTE WHERE ID_CTE = %1").arg(id)).toString(); }
    // The manager on the trip 81, `corpo` run while it is shown.
    void naViagem(const std::function<void(edoc::TF_eDoc_Nativo&)>& corpo, bool abaCTe = false,
                  const std::function<void(edoc::TF_eDoc_Nativo&)>& antesDeExibir = {})
    {
        // The CT-e tab is opened over ids 1 to 9, whether or not they exist, so a test on that tab
        // must number its CT-es in this range. The trip tab is opened over trip 81, which finds
        // its CT-es by the link rows.
        if (abaCTe)
            for (int id = 1; id <= 9; ++id)
                core::insereClausulaIn(15, double(id));
        else
            core::insereClausulaIn(14, 81.0);
        ui::ScopedScriptedDialogs dialogs;
        // The pointer refers to a local of this call, so dialogos_ may be used just while naViagem
        // runs, in practice from inside the body.
        dialogos_ = &dialogs;
        bool mostrado = false;
        // The script is matched by the form's name, which is what makes the static_cast below
        // valid. It is registered before the manager opens the form, and the body runs within that
        // answer.
        dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            mostrado = true;
            auto& f = static_cast<edoc::TF_eDoc_Nativo&>(d);
            f.spdCTe->configuracao().CNPJ = QStringLiteral("11222333000181");
            f.spdCTe->configuracao().CaminhoCertificado = QStringLiteral("/certificados/frigo.pfx");
            f.spdCTe->configuracao().DiretorioXml = xmls_.path();
            // Stands in for the document builder: it looks up the CT-e's number and returns a
            // minimal text with the matching key. Id 1 with number 101 yields chaveDe(101), which
            // chavesConvertidas later reports.
            f.documentoTX2CTe = [this](edoc::TCTe& c) {
                const int numero = valor(QStringLiteral("SELECT NUMERO_DOCUMENTO FROM KAVRO_FIS.CTE WHERE ID_CTE = %1").arg(c.id_cte)).toInt();
                c.chave_acesso = chaveDe(numero);
                c.CTe = QStringList{QStringLiteral("incluirCTe"), QStringLiteral("id_3=CTe") + c.chave_acesso,
                                    QStringLiteral("nCT_12=") + QString::number(numero), QStringLiteral("salvarCTe")};
            };
            f.dadosValidacaoCTe = [](double) {
                edoc::DadosValidacaoCTe d;
                d.veiculos.push_back({{QStringLiteral("placa_334"), QStringLiteral("ABC1D23")}});
                return d;
            };
            // Each insurance call is recorded as a letter and the id: "A1" registers CT-e 1, "C1"
            // cancels its registration. The returned type says that no web service is used, so the
            // test needs no insurer to answer.
            f.enviarAverbacao = [this](bool cancelamento, double id) {
                averbados_ << QStringLiteral("%1%2").arg(cancelamento ? "C" : "A").arg(int(id));
                edoc::TXMLAverbacao r;
                r.tipoRetorno = edoc::TTipoRetorno::trNaoUtilizaWebService;
                return r;
            };
            corpo(f);
            return 0;
        });
        auto g = gerenciadorNativo(1);
        // This hook runs on the form before it is shown, for whatever the form consults while
        // opening, such as the status road's certificate notice and modes.
        if (antesDeExibir)
            antesDeExibir(*g->form());
        if (abaCTe)
            g->gerenciarCTe();
        else
            g->gerenciarViagem();
        // If the form never opened, the body and its expectations would not run and the test could
        // pass without checking anything; this catches that case.
        EXPECT_TRUE(mostrado);
    }
    static void marca(edoc::TF_eDoc_Nativo& f, int id_cte, bool marcada, bool abaCTe = false)
    {
        // Rows are read through the view's proxy, so they follow its sorting, while column numbers
        // come from the dataset model beneath. This holds as long as the proxy keeps the source's
        // column order. An id that is not in the grid changes nothing and raises no error.
        QAbstractItemModel* m = (abaCTe ? f.cxGridCTe : f.cxGridViagem)->model();
        auto* modelo = qobject_cast<db::DatasetModel*>(static_cast<QAbstractProxyModel*>(m)->sourceModel());
        const int colId = modelo->columnOfField(QStringLiteral("ID_CTE"));
        const int colSel = modelo->columnOfField(QStringLiteral("SEL"));
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, colId).data(Qt::EditRole).toInt() == id_cte)
                m->setData(m->index(r, colSel), marcada ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // The keys come back in the order the conversions were recorded, which is how the tests see
    // the order of sending.
    QStringList chavesConvertidas() const
    {
        QStringList r;
        for (const auto& e : registro().envios(Operacao::Conversao))
            r << e.chave;
        return r;
    }

    QStringList averbados_;
    ui::ScriptedDialogService* dialogos_ = nullptr;
    QTemporaryDir xmls_;
    QString log_;
};

TEST_P(EnvioCTeGerenciadorDb, OnTheTripTabTheTripGridDecidesTheOrderAndTheInsuranceFollows)
{
    cte(1, 101);
    cte(2, 102);
    cte(3, 103);
    naViagem([&](edoc::TF_eDoc_Nativo& f) {
        auto* modelo = qobject_cast<db::DatasetModel*>(static_cast<QAbstractProxyModel*>(f.cxGridViagem->model())->sourceModel());
        // Descending by number gives 103, 102, 101, the reverse of insertion, so insertion order
        // cannot pass for grid order. The rows arrive marked; unmarking CT-e 2 leaves 103 then
        // 101.
        f.cxGridViagem->sortByColumn(modelo->columnOfField(QStringLiteral("NUMERO_DOCUMENTO")), Qt::DescendingOrder);
        marca(f, 2, false);
        f.btnEnvia->click();
        log_ = f.RichProgresso->toPlainText();
    });
    EXPECT_EQ(chavesConvertidas(), (QStringList{chaveDe(103), chaveDe(101)})) << "the grid's order, the unmarked CT-e left out\n"
                                                                             << log_.toStdString();
    EXPECT_EQ(situacao(1), QStringLiteral("A"));
    EXPECT_EQ(situacao(2), QStringLiteral("D"));
    EXPECT_EQ(situacao(3), QStringLiteral("A"));
    // Only the presence of both registrations is checked, not their order.
    EXPECT_TRUE(averbados_.contains(QStringLiteral("A1")) && averbados_.contains(QStringLiteral("A3")))
        << averbados_.join(QLatin1Char(',')).toStdString() << log_.toStdString();
}

TEST_P(EnvioCTeGerenciadorDb, OnTheCTeTabTheCTeGridDecidesTheOrder)
{
    cte(1, 101);
    cte(2, 102);
    cte(3, 103);
    naViagem(
        [&](edoc::TF_eDoc_Nativo& f) {
            auto* modelo = qobject_cast<db::DatasetModel*>(static_cast<QAbstractProxyModel*>(f.cxGridCTe->model())->sourceModel());
            f.cxGridCTe->sortByColumn(modelo->columnOfField(QStringLiteral("NUMERO_DOCUMENTO")), Qt::DescendingOrder);
            // The last argument picks the CT-e grid instead of the trip grid. With CT-e 1
            // unmarked, the descending order leaves 103 then 102.
            marca(f, 1, false, true);
            f.btnEnvia->click();
        },
        true);
    EXPECT_EQ(chavesConvertidas(), (QStringList{chaveDe(103), chaveDe(102)}));
    EXPECT_EQ(situacao(1), QStringLiteral("D"));
}

// "Envia" on the CT-e tab with no certificate: the signature fails before anything is transmitted, so
// the CT-e keeps its state, transmitting user and emission form, and the log says why and that nothing
// was sent.
TEST_P(EnvioCTeGerenciadorDb, ASendThatFailsBeforeTransmittingLeavesTheCTeAsItWas)
{
    cte(1, 101);
    const auto estado = [this] { return estadoEnvioCTeTeste(db(), 1); };
    const std::string antes = estado();
    // Pinning the starting value keeps the later equality from passing on two equally empty
    // readings.
    EXPECT_EQ(antes, "D||1||");
    naViagem(
        [&](edoc::TF_eDoc_Nativo& f) {
            // naViagem has already set a certificate path, so it must be cleared inside the body,
            // before the click.
            f.spdCTe->configuracao().CaminhoCertificado.clear();
            f.btnEnvia->click();
            log_ = f.RichProgresso->toPlainText();
        },
        true);
    EXPECT_EQ(estado(), antes);
    EXPECT_TRUE(log_.contains(QStringLiteral("Certificado digital não configurado"))) << log_.toStdString();
    EXPECT_TRUE(log_.contains(QStringLiteral("Nada foi transmitido à SEFAZ: o CTe permanece como estava antes do envio."))) << log_.toStdString();
    EXPECT_TRUE(registro().envios(Operacao::Envio).empty()) << "nothing was transmitted";
}

TEST_P(EnvioCTeGerenciadorDb, TheGridMarksSetTheButtonsBySpecies)
{
    // The three rows cover the cases: an unsent CTe, a CT of the ordinary category, and a CT whose
    // category marks it as issued outside the system.
    cte(1, 101, "D", "CTe");
    cte(2, 102, "A", "CT");
    cte(3, 103, "A", "CT", 2);
    naViagem([&](edoc::TF_eDoc_Nativo& f) {
        // The buttons follow the marked rows, so each step takes the mark off one CT-e before
        // putting it on the next; otherwise two species would be judged together.
        marca(f, 1, false);
        marca(f, 2, true);
        EXPECT_TRUE(f.btnImprime->isEnabled());
        EXPECT_TRUE(f.btnPreview->isEnabled());
        for (QPushButton* b : {f.btnEnvia, f.btnResolve, f.btnCancela, f.btnEncerra, f.btnReenviaEmail, f.btnExportaXML, f.btnInutiliza,
                               f.btnDocumentos, f.btnCertificados})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(f.btnTermoCompromisso->isHidden());

        marca(f, 2, false);
        marca(f, 3, true);
        // CT-e 3 shares species and state with CT-e 2, so the category is what enables the
        // cancellation.
        EXPECT_TRUE(f.btnCancela->isEnabled()) << "a CT issued outside the system may be cancelled";
        EXPECT_FALSE(f.btnEnvia->isEnabled());

        marca(f, 3, false);
        marca(f, 1, true);
        EXPECT_TRUE(f.btnEnvia->isEnabled());
        EXPECT_TRUE(f.btnDocumentos->isEnabled());
    });
}

TEST_P(EnvioCTeGerenciadorDb, TheStatusRefreshKeepsTheButtonOffWithAnExpiredCertificateAndNeverRunsIn5860)
{
    cte(1, 101);
    naViagem([&](edoc::TF_eDoc_Nativo& f) {
        // Opening the form may already have changed the button and the timer. Both are put in the
        // opposite state before each refresh so that the checks measure this call.
        f.btnAtualizaStatus->setEnabled(true);
        f.TimerAtualizaStatus->stop();
        f.atualizarStatusFacade();
        EXPECT_FALSE(f.btnAtualizaStatus->isEnabled());
        EXPECT_TRUE(f.TimerAtualizaStatus->isActive()) << "a valid certificate re-enables it by the timer";
        EXPECT_TRUE(f.RichProgresso->toPlainText().contains(QStringLiteral("Consultando Status do Serviço...")));

        // The expiry is registered under the configured CNPJ and lies in the past. The refresh
        // still turns the button off, but this time does not start the timer that would turn it on
        // again.
        registro().defineVencimentoCertificado(QStringLiteral("11222333000181"), QDate(2020, 1, 1));
        f.btnAtualizaStatus->setEnabled(true);
        f.TimerAtualizaStatus->stop();
        f.atualizarStatusFacade();
        EXPECT_FALSE(f.btnAtualizaStatus->isEnabled());
        EXPECT_FALSE(f.TimerAtualizaStatus->isActive()) << "an expired certificate keeps it off";

        exec("UPDATE KAVRO.CONFIG_KAVRO SET CODIGO_PAIS_EMPRESA = 5860");
        // The earlier refreshes may have recorded queries, so the count is compared with its value
        // just before the call instead of zero. The button staying enabled shows that the refresh
        // stopped before touching it.
        const size_t consultas = registro().envios(Operacao::Status).size();
        f.btnAtualizaStatus->setEnabled(true);
        f.atualizarStatusFacade();
        EXPECT_EQ(registro().envios(Operacao::Status).size(), consultas);
        EXPECT_TRUE(f.btnAtualizaStatus->isEnabled());
    });
}

TEST_P(EnvioCTeGerenciadorDb, TheModeChangeAsATable)
{
    cte(1, 101);
    naViagem([&](edoc::TF_eDoc_Nativo& f) {
        struct Caso {
            const char* modo;
            edoc::TModoOperacao componente;
            bool grupo;
            QString aviso;
        };
        // The reason group is expected for SVC-RS and EPEC and stays hidden for FS-DA and Normal.
        // Normal comes last on purpose of the final check: the reason's index of -1 is read after
        // the loop, so reordering the rows would change what it proves.
        const std::vector<Caso> casos = {
            {"FS-DA", edoc::moFSDA, false,
             QStringLiteral("Modo de Emissão alterado com sucesso para Contingência FS-DA\rInforme o Motivo da Contingência.")},
            {"SVC-RS", edoc::moSVCRS, true,
             QStringLiteral("Modo de Emissão alterado com sucesso para Contingência SVC-RS\rInforme o Motivo da Contingência.")},
            {"EPEC", edoc::moEPEC, true,
             QStringLiteral("Modo de Emissão alterado com sucesso para Contingência EPEC\rInforme o Motivo da Contingência.")},
            {"Normal", edoc::moNormal, false, QStringLiteral("Modo de Emissão alterado com sucesso para Normal")},
        };
        for (const Caso& c : casos) {
            // A fresh script for each mode keeps texts() down to that mode's own notice.
            ui::ScopedScriptedDialogs dialogs;
            f.alterarModoCTe(QLatin1String(c.modo));
            EXPECT_EQ(f.spdCTe->ModoOperacao(), c.componente) << c.modo;
            EXPECT_EQ(f.GroupBoxMotivoContingencia->isVisibleTo(&f), c.grupo) << c.modo;
            EXPECT_EQ(dialogs.texts(), QStringList{c.aviso}) << c.modo;
        }
        EXPECT_EQ(f.ComboBoxMotivoContingencia->currentIndex(), -1) << "Normal clears the reason";
    });
}

TEST_P(EnvioCTeGerenciadorDb, TheInsuranceButtonWritesAFailureOutsideTheRunInRed)
{
    cte(1, 101, "A");
    naViagem([&](edoc::TF_eDoc_Nativo& f) {
        marca(f, 1, true);
        {
            // The inner block ends the fault before the second click, so the same button then
            // works normally.
            db::ScopedStatementFault falha(db(), 1);
            f.btnAverbarSeguro->click();
        }
        const QString log = f.RichProgresso->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("Iniciando processo de Averbação Seguro CTe..."))) << log.toStdString();
        // the statement layer's fault: the backend's I/O error or lost connection
        EXPECT_TRUE(log.contains(QStringLiteral("disk I/O error")) || log.contains(QStringLiteral("server closed the connection")))
            << "the failure is on screen: " << log.toStdString();
        // The failure struck before the insurance call, so nothing was recorded. The second click,
        // without marking again, then registers CT-e 1.
        EXPECT_TRUE(averbados_.isEmpty());

        f.btnAverbarSeguro->click();
        EXPECT_EQ(averbados_, QStringList{QStringLiteral("A1")});
    });
}

TEST_P(EnvioCTeGerenciadorDb, TheCancellationOfACTeRunsItsInsuranceAfterwards)
{
    cte(1, 101, "A");
    exec("UPDATE KAVRO_FIS.CTE SET NUMERO_PROTOCOLO = '323260000000101' WHERE ID_CTE = 1");
    // The processed XML is registered under the same key the row carries, chaveDe(101), so both
    // must use the same number.
    registro().adicionaXml(cteProcessado(chaveDe(101)));
    naViagem([&](edoc::TF_eDoc_Nativo& f) {
        marca(f, 1, true);
        // The click runs through its question and dialog before returning, so the answers have to
        // be queued first.
        dialogos_->answer(ui::Button::Yes);
        respondeDialogoCancelamento(*dialogos_, QStringLiteral("Frete lançado em duplicidade"), true);
        f.btnCancela->click();
        log_ = f.RichProgresso->toPlainText();
    });
    EXPECT_EQ(situacao(1), QStringLiteral("C"));
    EXPECT_EQ(averbados_, QStringList{QStringLiteral("C1")}) << "the registration of a cancelled CT-e is cancelled\n" << log_.toStdString();
}

// "Cancela" on the trip tab over the CT-e road the manager holds: a scripted one here. The form's
// question and dialog, then the workflow: P, the road's database side and request in one unit of
// work, and only a cancelling answer recorded.
TEST_P(EnvioCTeGerenciadorDb, CancelaRunsTheWorkflowOverTheRoadTheManagerHolds)
{
    // With answer 135 the road is also asked to complete, and the CT-e ends in C. With 573 the
    // requests stop after the cancellation itself and it stays in P. Just the last four characters
    // of the key are compared.
    const struct {
        const char* caso;
        int id;
        const char* codigo;
        QStringList pedidos;
        const char* situacao;
    } casos[] = {
        {"cancelled", 3, "135", {"banco 3 Frete lançado em duplicidade", "cancela 3 " + chaveDe(103).right(4), "completa 3"}, "C"},
        {"refused: left in P for the resolve", 4, "573", {"banco 4 Frete lançado em duplicidade", "cancela 4 " + chaveDe(104).right(4)}, "P"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the last case's manager is gone
        cte(c.id, 100 + c.id, "A");
        exec(QStringLiteral("UPDATE KAVRO_FIS.CTE SET NUMERO_PROTOCOLO = '323260000000101' WHERE ID_CTE = %1").arg(c.id));
        // The list is declared outside naViagem because the scripted road writes to it by
        // reference while the manager runs.
        QStringList pedidos;
        naViagem([&](edoc::TF_eDoc_Nativo& f) {
            trocaRota(f, &edoc::RotasEdoc::cte, [&]() -> std::unique_ptr<edoc::IRotaCTe> {
                auto r = std::make_unique<RotaCTeGravada>(pedidos);
                r->codigoCancelamento = QLatin1String(c.codigo);
                return r;
            });
            // CT-e 3 is still on the trip during the second case, so both marks are set
            // explicitly. In the first case CT-e 4 does not exist yet and its call does nothing.
            for (const int id : {3, 4})
                marca(f, id, id == c.id);
            dialogos_->answer(ui::Button::Yes);
            respondeDialogoCancelamento(*dialogos_, QStringLiteral("Frete lançado em duplicidade"), true);
            f.btnCancela->click();
            log_ = f.RichProgresso->toPlainText();
        });
        EXPECT_EQ(pedidos, c.pedidos) << log_.toStdString();
        EXPECT_EQ(situacao(c.id), QLatin1String(c.situacao)) << log_.toStdString();
        // The scripted road must be the sole receiver: a request recorded here would mean that the
        // form bypassed it.
        EXPECT_TRUE(registro().envios(Operacao::Cancelamento).empty()) << "nothing went to the components";
    }
}

// The trip tab over the status and CT-e roads the manager holds, scripted here: the mode box and the
// certificate notice are the status road's answers, the mode chosen is the form the send stamps, and
// "Envia" and "Resolve" run the CT-e workflow over the CT-e road.
TEST_P(EnvioCTeGerenciadorDb, TheTripTabRunsOverTheStatusAndCTeRoadsTheManagerHolds)
{
    cte(1, 101);
    cte(2, 102);
    QStringList status;
    QStringList pedidos;
    naViagem(
        [&](edoc::TF_eDoc_Nativo& f) {
            // These two requests were made while the form was opening, which is why the status
            // road is installed through the hook that runs before showing.
            EXPECT_EQ(status.mid(0, 2), (QStringList{QStringLiteral("certificado cte"), QStringLiteral("modos cte")}));
            QStringList itens;
            for (int i = 0; i < f.comboModo->count(); ++i)
                itens << f.comboModo->itemText(i);
            EXPECT_EQ(itens, (QStringList{QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-SP")}));
            EXPECT_EQ(f.Label22->text(), QStringLiteral("Situação SVC-SP"));
            EXPECT_EQ(f.lblInfoCertificado->text(), QStringLiteral("Certificado Digital vence em 5 dias"));
            EXPECT_EQ(f.lblInfoDataCertificado->text(), QStringLiteral("30/12/2026"));
            EXPECT_EQ(f.lblInfoDataCertificado->styleSheet(), QStringLiteral("color: red;"));

            trocaRota(f, &edoc::RotasEdoc::cte, [&]() -> std::unique_ptr<edoc::IRotaCTe> { return std::make_unique<RotaCTeGravada>(pedidos); });
            // the status road stays the scripted one
            edoc::RotasEdoc rotas = f.rotasComponentes();
            rotas.status = [&]() -> std::unique_ptr<edoc::IRotaStatusEdoc> { return std::make_unique<RotaStatusGravada>(status); };
            rotas.cte = [&]() -> std::unique_ptr<edoc::IRotaCTe> { return std::make_unique<RotaCTeGravada>(pedidos); };
            // instalaRotas takes a whole set, so the set starts from rotasComponentes() and both
            // scripted roads are put into it. Leaving out the status factory would send the mode's
            // question elsewhere.
            f.instalaRotas(std::move(rotas));
            marca(f, 1, true);
            marca(f, 2, false);
            // Index 2 is SVC-SP in the list checked above: Normal, FS-DA, SVC-SP.
            f.comboModo->setCurrentIndex(2);
            // The entries from opening the form are dropped, so the check after the click sees
            // what the send asked.
            status.clear();
            f.btnEnvia->click();
            EXPECT_TRUE(status.contains(QStringLiteral("forma cte 2 SVC-SP"))) << status.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(pedidos, QStringList{QStringLiteral("envio 1")}) << f.RichProgresso->toPlainText().toStdString();

            f.comboModo->setCurrentIndex(0);
            marca(f, 1, true);
            marca(f, 2, false);
            // Cleared after the send so that the final comparison lists the requests of "Resolve"
            // alone: consult, resolve, apply.
            pedidos.clear();
            f.btnResolve->click();
            log_ = f.RichProgresso->toPlainText() + dialogos_->texts().join(QLatin1Char('|'));
        },
        false,
        [&](edoc::TF_eDoc_Nativo& f) {
            trocaRota(f, &edoc::RotasEdoc::status, [&]() -> std::unique_ptr<edoc::IRotaStatusEdoc> {
                auto r = std::make_unique<RotaStatusGravada>(status);
                r->aviso.aviso = QStringLiteral("Certificado Digital vence em 5 dias");
                r->aviso.data = QStringLiteral("30/12/2026");
                r->aviso.dataVermelha = true;
                return r;
            });
        });
    // The value is read after "Resolve" ran with Normal chosen, so it also shows that resolving
    // does not overwrite the form stamped by the send.
    EXPECT_EQ(valor("SELECT FORMA_EMISSAO FROM KAVRO_FIS.CTE WHERE ID_CTE = 1").toInt(), 8) << "the status road's form of SVC-SP";
    EXPECT_EQ(situacao(2), QStringLiteral("D")) << "the unmarked CT-e is not sent";
    EXPECT_EQ(pedidos, (QStringList{QStringLiteral("consulta 1"), QStringLiteral("resolve 1"), QStringLiteral("aplica ")})) << log_.toStdString();
    EXPECT_TRUE(registro().envios(Operacao::Conversao).empty()) << "nothing went to the components";
}

// "Preview", "Reenvia Email" and "Exporta XML" on the CT-e tab over a scripted papers road: the form's
// checks and questions, then the road asked for the marked CT-e alone.
TEST_P(EnvioCTeGerenciadorDb, ThePapersOfTheCTeTabGoOverThePapersRoadTheManagerHolds)
{
    const struct {
        const char* caso;
        // A pointer to member lets one body click a different button in each case.
        QPushButton* edoc::TF_eDoc_Base::*botao;
        QStringList perguntas;
        QStringList pedidos;
    } casos[] = {
        {"preview", &edoc::TF_eDoc_Base::btnPreview, {}, {"preview cte 5"}},
        {"e-mail again", &edoc::TF_eDoc_Base::btnReenviaEmail, {"Deseja reenviar o email da CTe?"}, {"email cte 5"}},
        {"XML export", &edoc::TF_eDoc_Base::btnExportaXML, {"Deseja realmente Exportar o XML?"}, {"xml cte 5 /tmp/xmls"}},
    };
    // Both rows are inserted once, outside the loop, since repeating the insertion would reuse
    // their keys. CT-e 6 is there to show that an unmarked row is left out.
    cte(5, 105, "A");
    cte(6, 106, "A");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the last case's manager is gone
        QStringList pedidos, perguntas;
        naViagem(
            [&](edoc::TF_eDoc_Nativo& f) {
                trocaPapeis(f, pedidos);
                for (const int id : {5, 6})
                    marca(f, id, id == 5, true);
                // The texts gathered so far are dropped so that only this click's questions are
                // compared. The answers are queued after the clearing. Preview asks nothing, and
                // the folder shows up in the export's request alone.
                dialogos_->clear();
                dialogos_->answer(ui::Button::Yes);
                dialogos_->answerFile(QStringLiteral("/tmp/xmls"));
                (f.*c.botao)->click();
                perguntas = dialogos_->texts();
                log_ = f.RichProgresso->toPlainText();
            },
            true);
        EXPECT_EQ(pedidos, c.pedidos) << log_.toStdString();
        EXPECT_EQ(perguntas, c.perguntas) << log_.toStdString();
    }
}

KAVRO_DB_TEST_SUITE(EnvioCTeGerenciadorDb);

} // namespace
} // namespace kavro::test
