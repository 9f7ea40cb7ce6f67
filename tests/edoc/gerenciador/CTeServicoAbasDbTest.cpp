// The tabs of the service manager on CT-e: the buttons, print label and settings after a tab change,
// scrolling inside one romaneio, the marks of a grid into IN-list key 1, the observations refused, and
// the insurance button refused without the service.
#include "EdocTestSupport.h"
#include "FakeEdocServiceCTe.h"
#include "GerenciadorServicoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "platform/db/DatasetModel.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QAbstractProxyModel>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc;

// Opens the service manager on trip 81, which holds three CT-e, and checks how the form behaves as
// tabs, marks and rows change. SetUp writes the CT-e (1 and 2 in D, 3 in A), and naViagem puts the
// trip in IN-list key 14, opens the form through a scripted dialog and runs the test's body while
// it is shown. Rows are ticked through the grid's own model, and requests are counted on the fake
// service. The last test skips the dialog and reads the form from the manager object.
class CTeServicoAbasDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // The follow-up interface is instantiated as it is, since these tests record none of its
        // points.
        preparaGerenciadorServicoTeste(db(), face_, QStringLiteral("11222333000181"),
                                       QStringLiteral("Segredo#Abas3"), [](TF_eDoc&) { return std::make_unique<edoc::IAcompanhamentosEdoc>(); });
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (701, 'Transportes do Frigorífico', '11222333000181')");
        exec("INSERT INTO KAVRO_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DESCRICAO, DOCUMENTO_EMITIDO_FORA_SISTEMA, DOCUMENTO_MANUAL)"
             " VALUES (1, 'Frete próprio', 0, 0)");
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA, ID_EMITENTE) VALUES (81, 1, 701)");
        // Gives numbers 901 to 903. Having both situations in one trip is what lets the
        // observations test mix an editable CT-e with an authorised one.
        for (int id = 1; id <= 3; ++id)
            cte(id, 900 + id, id == 3 ? "A" : "D");
    }
    void TearDown() override
    {
        limpaGerenciadorServicoTeste();
        CoreDbTest::TearDown();
    }
    // Takes the statements assembled as QString and hands them on as UTF-8. The using declaration
    // after it keeps the base class's overloads visible, which this one would otherwise hide.
    void exec(const QString& sql) { CoreDbTest::exec(sql.toUtf8().constData()); }
    using CoreDbTest::exec;
    // Writes the CT-e and its link to trip 81. The link's id is 800 plus the CT-e's, so CT-e 2
    // gets link 802, and without it the CT-e would not belong to the trip.
    void cte(int id, int numero, const char* situacao)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, EMITENTE_ID_ENTIDADE, ESPECIE, SERIE, NUMERO_DOCUMENTO, SITUACAO,"
                            " FORMA_EMISSAO, CHAVE_ACESSO, FECHADO, TIPO_CTE, ID_CATEGORIA_CTE) VALUES (%1, 1, 701, 'CTe', '1', %2, '%3', 1, '%4', 1, 0, 1)")
                 .arg(id)
                 .arg(numero)
                 .arg(QLatin1String(situacao))
                 .arg(chaveCTeTeste(numero)));
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE) VALUES (%1, 81, %2)")
                 .arg(800 + id)
                 .arg(id));
    }
    // The flag matters as much as the body: if the form never opened, the body's assertions would
    // never run and the test would pass, so the last check makes that a failure.
    void naViagem(const std::function<void(TF_eDoc&, ui::ScriptedDialogService&)>& corpo)
    {
        // The trip has to be in the IN list before gerenciarViagem, which takes no argument to
        // tell it which trip to show.
        core::insereClausulaIn(14, 81.0);
        ui::ScopedScriptedDialogs dialogs;
        bool mostrado = false;
        dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
            mostrado = true;
            corpo(static_cast<TF_eDoc&>(d), dialogs);
            return 0;
        });
        edoc::criarGerenciadorEdocEmpresa(false, 1)->gerenciarViagem();
        EXPECT_TRUE(mostrado);
    }
    // Ticks a row as a user would, by setting the check state through the grid's model. Column
    // positions come from the source model and are used on the proxy, so the proxy must keep the
    // column order. An id that is not in the grid changes nothing.
    static void marca(TF_eDoc& f, int id_cte, bool marcada)
    {
        QAbstractItemModel* m = f.cxGridViagem->model();
        auto* modelo = qobject_cast<db::DatasetModel*>(static_cast<QAbstractProxyModel*>(m)->sourceModel());
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, modelo->columnOfField(QStringLiteral("ID_CTE"))).data(Qt::EditRole).toInt() == id_cte)
                m->setData(m->index(r, modelo->columnOfField(QStringLiteral("SEL"))), marcada ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // Counts all status requests since the fake service started, so a caller has to compare the
    // values before and after a step.
    int pedidosStatusCTe() const
    {
        int n = 0;
        for (const PedidoHttp& p : face_.pedidos())
            n += p.caminho == QLatin1String("/ManagerAPIWeb/cte/status") ? 1 : 0;
        return n;
    }

    ScopedSettings settings_;
    FakeEdocServiceCTe face_;
};

// Each expected row lists the label and the visibility of six buttons. Only the loan and
// commitment buttons differ between the two tabs; the label and the service request differ as
// well.
TEST_P(CTeServicoAbasDb, TheButtonsAndLabelAfterATabChange)
{
    naViagem([this](TF_eDoc& f, ui::ScriptedDialogService&) {
        struct Caso {
            QWidget* aba;
            const char* rotulo;
            bool comprovante, termo, encerra, certificados, preview, inutiliza;
        };
        for (const Caso& caso : {Caso{f.TabSheetRomaneio, "DAMDFE", true, true, false, false, true, true},
                                 Caso{f.TabSheetViagem, "DACTE", false, false, false, false, true, true}}) {
            SCOPED_TRACE(caso.rotulo);
            f.PageControl1->setTabVisible(f.PageControl1->indexOf(caso.aba), true);
            // Enabled by hand so that both tab changes start from the same state of the button.
            f.btnAtualizaStatus->setEnabled(true);
            // Taken right before the change, because opening the form may have asked for the
            // status already.
            const int status = pedidosStatusCTe();
            // the tab change itself runs the set-up
            f.PageControl1->setCurrentWidget(caso.aba);
            EXPECT_EQ(f.LblDanfeDacte->text(), QLatin1String(caso.rotulo));
            EXPECT_EQ(f.LblDanfeDacte->x(), 273);
            EXPECT_EQ(f.btnImprime->x(), 274);
            // Visibility is asked relative to the form, so the answer does not depend on whether
            // the form itself is on the screen.
            EXPECT_EQ(f.btnComprovante->isVisibleTo(&f), caso.comprovante);
            EXPECT_EQ(f.btnTermoCompromisso->isVisibleTo(&f), caso.termo);
            EXPECT_EQ(f.btnEncerra->isVisibleTo(&f), caso.encerra);
            EXPECT_EQ(f.btnCertificados->isVisibleTo(&f), caso.certificados);
            EXPECT_EQ(f.btnPreview->isVisibleTo(&f), caso.preview);
            EXPECT_EQ(f.btnInutiliza->isVisibleTo(&f), caso.inutiliza);
            EXPECT_TRUE(f.btnDocumentos->isVisibleTo(&f));
            // the trip tab asks the service for the CT-e status; the romaneio tab loads the NF-e modes
            EXPECT_EQ(pedidosStatusCTe() - status, caso.aba == f.TabSheetViagem ? 1 : 0);
            // The contents of the mode box tell which list was loaded: the last entry is EPEC for
            // the NF-e modes, and the entry at index 3 is SVC-SP for the CT-e modes.
            if (caso.aba == f.TabSheetRomaneio) {
                EXPECT_EQ(f.comboModo->itemText(f.comboModo->count() - 1), QStringLiteral("EPEC"));
            } else {
                EXPECT_EQ(f.comboModo->itemText(3), QStringLiteral("SVC-SP"));
            }
        }
    });
}

TEST_P(CTeServicoAbasDb, OneMarkedRowOfThreeAndTheObservationsRefused)
{
    naViagem([](TF_eDoc& f, ui::ScriptedDialogService& dialogs) {
        // SEL starts on for the CT-e in typing: 1 and 2; 2 taken off
        marca(f, 2, false);
        // Key 1 is emptied first so that the rows read back can only come from
        // selecionarCTeViagem.
        core::limpaClausulaIn(1);
        f.selecionarCTeViagem();
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << "SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1";
        q.open();
        QStringList chaves;
        for (; !q.eof(); q.next())
            chaves << q.field(0).asString();
        EXPECT_EQ(chaves, QStringList{QStringLiteral("1")});

        // CT-e 1 in D and CT-e 3 in A are now ticked together; one that is not in typing is enough
        // to refuse the pair.
        marca(f, 3, true);
        EXPECT_THROW(f.btnObservacoesViagemClick(), Abort);
        EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!")))
            << dialogs.texts().join('\n').toStdString();
        // With no row left ticked, the same button is refused with another message.
        marca(f, 1, false);
        marca(f, 3, false);
        EXPECT_THROW(f.btnObservacoesViagemClick(), Abort);
        EXPECT_TRUE(dialogs.texts().contains(QStringLiteral("Selecione um conhecimento para prosseguir!")));
    });
}

TEST_P(CTeServicoAbasDb, ScrollingInsideOneRomaneioDoesNotReopenTheTripList)
{
    naViagem([](TF_eDoc& f, ui::ScriptedDialogService&) {
        db::Query romaneio(QStringLiteral("Data_Base"));
        // Two rows with the same romaneio, 55, and different notes, so moving between them is a
        // scroll that does not change the romaneio.
        romaneio.sql() << "SELECT 55 AS SEQUENCIAL_ROMANEIO, 1 AS ID_NOTA_FISCAL FROM DUAL UNION ALL SELECT 55, 2 FROM DUAL";
        romaneio.open();
        f.Q_RomaneioAfterScroll(romaneio);
        EXPECT_EQ(f.v_sequencial_romaneio_selecionado, 55);
        const bool abertaAntes = f.Q_Viagem->active();
        // Closed by hand between the two scrolls. A handler that reopened the list would leave it
        // active, which an already open list could not show.
        f.Q_Viagem->close();
        romaneio.next();
        f.Q_RomaneioAfterScroll(romaneio);
        EXPECT_FALSE(f.Q_Viagem->active()) << "the same romaneio: nothing reopened";
        (void)abertaAntes;
    });
}

TEST_P(CTeServicoAbasDb, TheInsuranceButtonRefusesWithoutTheService)
{
    naViagem([](TF_eDoc& f, ui::ScriptedDialogService& dialogs) {
        f.FSemControle = true;
        f.btnAverbarSeguroClick();
        EXPECT_TRUE(dialogs.texts().contains(
            QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle.")));
    });
}

TEST_P(CTeServicoAbasDb, TheIssuerGivenByTheCallerChangesNothing)
{
    edoc::GerenciadorEdoc g = edoc::criarGerenciadorEdocEmpresa(false, 1);
    auto* servico = dynamic_cast<edoc::GerenciadorEdocServico*>(g.get());
    // Stops the test if the manager is not the service one, since the next lines use the pointer.
    ASSERT_NE(servico, nullptr);
    g->fncSetEmitenteCTe(701);
    // Entity 701 exists in the database, so the zero is not owed to an unknown issuer.
    EXPECT_EQ(servico->form()->FEmitente_CTe, 0.0);
}

KAVRO_DB_TEST_SUITE(CTeServicoAbasDb);

} // namespace
} // namespace kavro::test
