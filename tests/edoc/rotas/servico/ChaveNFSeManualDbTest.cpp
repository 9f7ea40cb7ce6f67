// The manual NFS-e key on both backends: the fiscal-document service's NFS-e table lives in a second
// database of its own, named by the setting "edoc/nfse_database"; the dialog is driven headless.
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_ConexoesAjuste.h"
#include "edoc/gerenciador/dialogos/U_eDocSetaChaveNFSe.h"
#include "platform/core/Clock.h"
#include "platform/core/ErrorHandler.h"
#include "platform/ui/DialogService.h"

#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDocSetaChaveNFSe;

// Drives the key dialog against a second database that plays the NFS-e service, then compares the
// service's table and the dialog's messages. SetUp creates that database with two rejected NFS-e;
// a test names it in the settings, fills the dialog and presses OK through confirma. The clock is
// fixed because the day becomes part of the stored protocol, and the message recorder lives as
// long as the fixture, so a test clears it between steps.
class ChaveNFSeManualDbTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        // Reached only when the base did not skip: a skip inside the base's SetUp returns from
        // that function alone, so it is tested here. The second database uses the same backend as
        // the first.
        servico_ = std::make_unique<TestDatabase>(GetParam());
        // The quoted name keeps its mixed case, so statements on this table have to quote it too.
        servico_->db().execNative(QStringLiteral("CREATE TABLE \"TspdNFSe\" (nrps VARCHAR(20), nnota VARCHAR(20),"
                                                 " nprotocolo VARCHAR(120), dtautorizacao DATE, codverificacao VARCHAR(40),"
                                                 " situacao VARCHAR(20))"));
        servico_->db().execNative(QStringLiteral("INSERT INTO \"TspdNFSe\" (nrps, situacao) VALUES ('315', 'REJEITADA')"));
        // The neighbour shows that applying a key to 315 leaves other rejected rows alone.
        servico_->db().execNative(QStringLiteral("INSERT INTO \"TspdNFSe\" (nrps, situacao) VALUES ('316', 'REJEITADA')"));
    }
    void TearDown() override
    {
        // The connections opened through the settings are closed first, since the database they
        // point to is removed next.
        core::fechaConexoesDosAjustes();
        servico_.reset();
        CoreDbTest::TearDown();
    }
    QStringList linhasServico() const
    {
        return linhas(servico_->db(), "SELECT nrps, nnota, nprotocolo, codverificacao, situacao FROM \"TspdNFSe\" ORDER BY nrps");
    }
    // OK pressed as the user does: a refusal leaves the dialog open.
    bool confirma(TF_eDocSetaChaveNFSe& f, const QString& chave)
    {
        f.edChave->setText(chave);
        f.show();
        f.B_OK->click();
        // The result is true when the dialog stayed open, that is when the key was refused; false
        // means accepted.
        const bool aberto = f.isVisible();
        f.hide();
        return aberto;
    }

    ScopedSettings ajustes_;
    std::unique_ptr<TestDatabase> servico_;
    ui::ScopedScriptedDialogs dialogos_;
    ScopedWorkstationClock relogio_{QDateTime(QDate(2026, 12, 17), QTime(10, 30))};
};

TEST_P(ChaveNFSeManualDbTest, TheKeyMarksTheRejectedNfseAsSentOnce)
{
    ajustes_.set(QLatin1String(core::kAjusteBancoNFSe), servico_->url());
    TF_eDocSetaChaveNFSe f;
    EXPECT_EQ(f.windowTitle(), "Informe Chave NFSe");
    EXPECT_FALSE(f.edNFSe->isEnabled());
    f.edNFSe->setText(QStringLiteral("315"));

    // seven characters are refused, eight accepted, quotes stored as typed
    EXPECT_TRUE(confirma(f, QStringLiteral("ABC-XYZ")));
    EXPECT_EQ(dialogos_.texts(), QStringList{"Informe a chave!"});
    dialogos_.clear();
    // Exactly eight characters, with a quote that would end an SQL literal if the text were pasted
    // into the statement.
    EXPECT_FALSE(confirma(f, QStringLiteral("AB'D-XY;")));
    EXPECT_EQ(dialogos_.texts(), QStringList{"Ok, chave aplicada!"});
    // The number is copied into nnota, and the protocol is the key followed by the fixed day at
    // midnight and a constant tail; the clock's 10:30 does not appear.
    EXPECT_EQ(linhasServico(), QStringList({"315|315|AB'D-XY;_17/12/2026 00:00:00_1_2705101||ENVIADA", "316||||REJEITADA"}));

    // a second application finds no rejected NFS-e: nothing changes and the dialog says so
    dialogos_.clear();
    // The row is now ENVIADA, so a search for a rejected 315 finds none and the first key
    // survives.
    TF_eDocSetaChaveNFSe outra;
    outra.edNFSe->setText(QStringLiteral("315"));
    EXPECT_TRUE(confirma(outra, QStringLiteral("ZZZZ-ZZZZ")));
    ASSERT_EQ(dialogos_.texts().size(), 1);
    EXPECT_TRUE(dialogos_.texts().at(0).contains("315"));
    EXPECT_EQ(linhasServico().at(0), "315|315|AB'D-XY;_17/12/2026 00:00:00_1_2705101||ENVIADA");
}

// A missing setting is reported as an error naming it, and the row stays rejected.
TEST_P(ChaveNFSeManualDbTest, WithoutTheSettingTheErrorNamesItAndTheDialogStaysOpen)
{
    TF_eDocSetaChaveNFSe f;
    f.edNFSe->setText(QStringLiteral("315"));
    EXPECT_TRUE(confirma(f, QStringLiteral("ABCD-XYZW")));
    ASSERT_EQ(dialogos_.shown().size(), 1u);
    EXPECT_EQ(dialogos_.shown().at(0).kind, ui::MessageKind::Error);
    EXPECT_TRUE(dialogos_.texts().at(0).contains("edoc/nfse_database"));
    EXPECT_EQ(linhasServico().at(0), "315||||REJEITADA");
}

KAVRO_DB_TEST_SUITE(ChaveNFSeManualDbTest);

} // namespace
} // namespace kavro::test
