// The demo trip of the tannery (company 6, through the service, layout "3.00"): its two CT-e are listed
// marked and go in one batch with their real documents and e-mail line, each authorised with its XML.
#include "BancoDemoTeste.h"
#include "EdocTestSupport.h"
#include "FakeEdocServiceCTe.h"
#include "ScopedSettings.h"
#include "TestDatabase.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/gerenciador/fabrica/U_ControleTipoDocumento.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

// Sends a trip of the demo database through the service manager and checks what reached the fake
// service and what was stored. SetUp installs the service manager and points company 6 at the fake
// service, with the same credentials on both sides. The test puts the trip in IN-list key 14,
// opens the manager, reads the list, presses the send button and then compares the batch and the
// two CT-e rows. TearDown lets pending form deletions run before it removes the factory.
class CTeServicoDemoDb : public BancoDemoDb {
protected:
    void SetUp() override
    {
        BancoDemoDb::SetUp();
        if (IsSkipped())
            return;
        edoc::instalaGerenciadorEdocServico();
        // Group, user and password here must equal the ones written to the parameters just below,
        // as the form logs in with the stored ones.
        face_.defineCredenciais(QStringLiteral("11222333000181"), QStringLiteral("CURTUME"), QStringLiteral("edoc"), QStringLiteral("Demo#Cte1"));
        db::Query q(db());
        q.sql() << "UPDATE KAVRO_NFE.PARAMETROS SET EDOC_HOST = 'http://127.0.0.1', EDOC_PORTA = :porta, EDOC_GRUPO = 'CURTUME',"
                   " EDOC_USUARIO = 'edoc', EDOC_SENHA = 'Demo#Cte1', EDOC_DELIMITADOR = '|' WHERE CODIGO_EMPRESA = 6";
        // The fake service chooses its port at run time, so the port cannot be part of the fixed
        // text.
        q.paramByName("porta").setAsInteger(face_.porta());
        q.execSql();
    }
    void TearDown() override
    {
        // Qt carries out deleteLater only when events are processed. Forcing it here destroys such
        // forms while the database and the fake service still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        edoc::instalaFabricaGerenciadorServico({});
        BancoDemoDb::TearDown();
    }
    // the demo's tannery
    int empresaDemo() const override { return 6; }
    // A column name cannot be bound as a parameter, so it goes into the text, while the id is
    // bound. A missing row gives an empty string.
    QString campo(int id, const char* coluna)
    {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT %1 FROM KAVRO_FIS.CTE WHERE ID_CTE = :id").arg(QLatin1String(coluna));
        q.paramByName("id").setAsInteger(id);
        q.open();
        return q.eof() ? QString() : q.field(0).asString();
    }

    ScopedSettings settings_;
    FakeEdocServiceCTe face_;
};

TEST_P(CTeServicoDemoDb, TheDemoTripsTwoCTeGoInOneBatchWithTheirDocumentsAndEmailLine)
{
    ui::ScopedScriptedDialogs dialogs;
    QVariantList viagem;
    QString log;
    dialogs.answerDialog(QStringLiteral("F_eDoc"), [&](QDialog& d) {
        auto& f = static_cast<edoc::TF_eDoc&>(d);
        // Read before the send, because the send may change the rows and their marks. Each row
        // adds two values, its id and then its mark.
        for (f.Q_Viagem->first(); !f.Q_Viagem->eof(); f.Q_Viagem->next())
            viagem << f.Q_Viagem->fieldByName(QStringLiteral("ID_CTE")).asInteger() << f.Q_Viagem->fieldByName(QStringLiteral("SEL")).asInteger();
        f.btnEnvia->click();
        // The text is copied while the form is alive; the assertions that print it run after it
        // has closed.
        log = f.RichProgresso->toPlainText();
        return 0;
    });
    // Must come before gerenciarViagem, which finds the trip through this key.
    core::insereClausulaIn(14, 9750.0);
    edoc::criarGerenciadorEdocEmpresa(false, 6)->gerenciarViagem();
    EXPECT_EQ(viagem, (QVariantList{9751, 1, 9752, 1}));
    const auto lotes = face_.lotesCTe();
    // Exactly one batch is required before its first element is read; the form's log explains a
    // failure.
    ASSERT_EQ(lotes.size(), 1u) << log.toStdString();
    EXPECT_TRUE(lotes.front().cabecalho);
    EXPECT_EQ(lotes.front().versao, QStringLiteral("3.00"));
    // The number sits inside the key: 9751 appears as 000009751 and again near the end as
    // 00009751. The order of the two keys must follow the list's.
    EXPECT_EQ(lotes.front().chaves, (QStringList{QStringLiteral("23261211222333000181570010000097511000097515"),
                                                 QStringLiteral("23261211222333000181570010000097521000097520")}));
    ASSERT_EQ(lotes.front().emails.size(), 2);
    // The line may hold several addresses separated by commas, so the test looks for one whole
    // entry and not for part of the text.
    for (const QString& emails : lotes.front().emails)
        EXPECT_TRUE(emails.split(QLatin1Char(',')).contains(QStringLiteral("fretes@boavista.demo"))) << emails.toStdString();
    for (int id : {9751, 9752}) {
        EXPECT_EQ(campo(id, "SITUACAO"), QStringLiteral("A")) << id << log.toStdString();
        EXPECT_TRUE(campo(id, "ARQUIVO_CTE").contains(QStringLiteral("</cteProc>"))) << id;
    }
}

KAVRO_DB_TEST_SUITE(CTeServicoDemoDb);

} // namespace
} // namespace kavro::test
