// The service manager's cancellation dialog over the manager shown: its selection and parameters,
// the reasons whenever the romaneio tab is shown, and the answers of "&OK", "&Sair" and the window's
// close to the manager's cancellation data.
#include "DocumentosServicoTeste.h"
#include "ScopedSettings.h"
#include "core/CoreDbTest.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "edoc/gerenciador/servico/U_eDoc.h"
#include "edoc/gerenciador/dialogos/U_eDocCancelamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QLineEdit>
#include <QCheckBox>
#include <QTabWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDocCancelamento;

// Each test seeds one NF-e, points the manager's selection at it, builds the dialog by hand and
// calls its handlers directly. The answer is then read back from form().dadosCancelamentoNFe,
// which belongs to the manager's form and so outlives the dialog. No test runs the dialog modally,
// so each must call Release and flush the deferred deletion itself.
class DialogoCancelamentoServicoDb : public DocumentosServicoDb {
protected:
    void SetUp() override
    {
        DocumentosServicoDb::SetUp();
        // A fatal failure in the base SetUp merely returns from that function, so without this
        // check the next line could use a manager that was never made.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(edoc::F_eDoc, gerenciador_->form());
    }

    // NF-e `id` of company 1 in A, invoiced from order `pedido` whose one item is shipped by reader.
    void nfeComLeitor(int id, int pedido)
    {
        // Keys derive from the arguments: order 7001 gets item 70010, NF-e 9601 gets note 96010.
        // Each test therefore needs its own order and NF-e numbers.
        db::Query p(db());
        p.sql() << "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, SITUACAO, SEQUENCIAL_ROMANEIO, CODIGO_CLIENTE)"
                   " VALUES (:p, 1, 'A', 70, 1001)";
        p.paramByName("p").setAsInteger(pedido);
        p.execSql();
        db::Query i(db());
        i.sql() << "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, MODO_EMBARQUE)"
                   " VALUES (:i, :p, 501, 'L')";
        i.paramByName("i").setAsInteger(pedido * 10);
        i.paramByName("p").setAsInteger(pedido);
        i.execSql();
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                   " SITUACAO, FORMA_EMISSAO, NOME_DEST, VALOR_TOTAL, SEQUENCIAL_NOTA)"
                   " VALUES (:id, 1, 1, 'NFE', '1', :id, 'A', 1, 'Cliente', 100, :nota)";
        q.paramByName("id").setAsInteger(id);
        q.paramByName("nota").setAsInteger(id * 10);
        q.execSql();
        db::Query ns(db());
        // This row ties the NF-e to its order; its key id * 10 repeats the SEQUENCIAL_NOTA stored
        // on the NF-e.
        ns.sql() << "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO)"
                    " VALUES (:ns, :id, 1, :id, :pedido)";
        ns.paramByName("ns").setAsInteger(id * 10);
        ns.paramByName("id").setAsInteger(id);
        ns.paramByName("pedido").setAsInteger(pedido);
        ns.execSql();
    }
    // The manager's selection on `id`, its NF-e tab active, the romaneio tab shown or hidden.
    void selecionaNaAbaNFe(int id, bool romaneioExibido)
    {
        TF_eDoc& f = form();
        // Visibility is set before the current tab is chosen, because hiding a current tab makes
        // Qt move to another one.
        f.PageControl1->setTabVisible(f.PageControl1->indexOf(f.TabSheetRomaneio), romaneioExibido);
        f.PageControl1->setCurrentWidget(f.TabSheetNFe);
        // Emptying the selection first leaves just this id when a test calls the helper
        // repeatedly. Both queries are closed and reopened so that they read the new selection and
        // any parameter updated just before.
        edoc::limpaSelecaoEdoc();
        edoc::insereSelecaoEdoc({id});
        f.Q_NFeSelecionada->close();
        f.Q_NFeSelecionada->open();
        f.Q_ParametrosVendas->close();
        f.Q_ParametrosVendas->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
        f.Q_ParametrosVendas->open();
    }
    // The dialog made as the facade makes it, the facade's data set before showing.
    TF_eDocCancelamento* dialogo(int imprime = 0)
    {
        form().dadosCancelamentoNFe = {};
        // The text "antes" is a marker: finding it afterwards proves that the dialog did not write
        // its own data.
        form().dadosCancelamentoNFe.justificativa = QStringLiteral("antes");
        auto* d = new TF_eDocCancelamento(&form());
        d->imprime = imprime;
        d->transferirExpedicao = [](double, double) { return true; };
        d->desfazerExpedicao = [](double, double) { return true; };
        d->ensureCreated();
        // FormShow is called by hand since nothing here shows the window. For the same reason the
        // tests ask isVisibleTo(d), as isVisible() is false for children of an unshown window.
        d->FormShow(d);
        return d;
    }

};

TEST_P(DialogoCancelamentoServicoDb, TheReasonsApplyWheneverTheRomaneioTabIsShownEvenWithTheNFeTabActive)
{
    nfeComLeitor(9601, 7001);
    for (const bool exibido : {true, false}) {
        selecionaNaAbaNFe(9601, exibido);
        auto* d = dialogo();
        EXPECT_EQ(d->vNotaFaturamento, exibido);
        EXPECT_EQ(d->pnlMotivoCancelamento->isVisibleTo(d), exibido);
        EXPECT_EQ(d->pnlPedidoDestino->isVisibleTo(d), exibido);
        d->Release();
        // No event loop runs here to carry out deferred deletions, so they are delivered
        // explicitly and the dialog is gone before the next one is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(DialogoCancelamentoServicoDb, OkAnswersTheManagerWithTheDialogsValuesAndTheReprintByTheCompanysKind)
{
    nfeComLeitor(9602, 7002);
    struct Caso {
        QString justificativa;
        int utilizaNFe, imprime;
        bool aceita;
        int reimprime;
    };
    // The first text has 14 characters and is refused; the other has 26 and is accepted. With
    // imprime at 1 in each case, the reprint is answered as 1 just where UTILIZA_NFE is 0.
    for (const Caso& c : {Caso{QStringLiteral("12345678901234"), 1, 1, false, 0}, Caso{QStringLiteral("Cliente desistiu da compra"), 1, 1, true, 0},
                          Caso{QStringLiteral("Cliente desistiu da compra"), 0, 1, true, 1}}) {
        // The update has to precede selecionaNaAbaNFe, which reopens the parameters query.
        exec(QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET UTILIZA_NFE = %1 WHERE CODIGO_EMPRESA = 1").arg(c.utilizaNFe).toUtf8().constData());
        selecionaNaAbaNFe(9602, false);
        auto* d = dialogo(c.imprime);
        d->MemoJustificativaCancelamento->setPlainText(c.justificativa);
        ui::ScopedScriptedDialogs dialogs;
        // A refusal may leave the handler through Abort; catching it lets the checks below run for
        // both outcomes.
        try {
            d->B_SairClick(d);
        } catch (const Abort&) {
        }
        const edoc::DadosCancelamentoNFe& dados = form().dadosCancelamentoNFe;
        EXPECT_EQ(dados.cancelamento_nota, c.aceita) << c.justificativa.toStdString();
        EXPECT_EQ(d->vConfirma, c.aceita);
        if (c.aceita) {
            EXPECT_EQ(dados.justificativa, c.justificativa);
            // No reason is picked in this test, so "D" is what an untouched dialog answers.
            EXPECT_EQ(dados.motivo, QStringLiteral("D"));
            EXPECT_EQ(dados.reimprime, c.reimprime) << "UTILIZA_NFE " << c.utilizaNFe;
            EXPECT_TRUE(form().Q_NFeSelecionada->filter().isEmpty()) << "the filter removed";
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("A justificativa deve conter mais de 15 caracteres!")});
            EXPECT_EQ(dados.justificativa, QStringLiteral("antes"));
        }
        d->Release();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Checked again once the dialog is destroyed, so a destructor that overwrote an accepted
        // answer would be caught.
        EXPECT_EQ(form().dadosCancelamentoNFe.cancelamento_nota, c.aceita) << "the destruction answers nothing";
    }
}

TEST_P(DialogoCancelamentoServicoDb, SairAnswersNotCancelledWithTheMemoAndTheReasonsValues)
{
    nfeComLeitor(9603, 7003);
    selecionaNaAbaNFe(9603, true);
    auto* d = dialogo(1);
    d->rdbNovoFaturamento->setChecked(true);
    // setChecked does not emit clicked, so the radio button's handler has to be called separately.
    d->rdbNovoFaturamentoClick();
    d->edtPedidoDestino->setText(QStringLiteral("7099"));
    // This text has 14 characters, the length "&OK" refuses, yet leaving copies it without the
    // length check.
    d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Ainda pensando"));
    d->SpeedButton3Click();
    const edoc::DadosCancelamentoNFe& dados = form().dadosCancelamentoNFe;
    EXPECT_FALSE(dados.cancelamento_nota);
    EXPECT_EQ(dados.justificativa, QStringLiteral("Ainda pensando"));
    EXPECT_EQ(dados.motivo, QStringLiteral("N"));
    EXPECT_EQ(dados.sequencial_pedido_destino, 7099);
    // The dialog was made with imprime at 1, so the zero comes from leaving without cancelling.
    EXPECT_EQ(dados.reimprime, 0);
    EXPECT_FALSE(form().Q_NFeSelecionada->filtered());
    d->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(DialogoCancelamentoServicoDb, TheWindowsCloseLeavesTheFacadesValues)
{
    nfeComLeitor(9604, 7004);
    selecionaNaAbaNFe(9604, false);
    auto* d = dialogo();
    d->MemoJustificativaCancelamento->setPlainText(QStringLiteral("Texto nunca confirmado"));
    // Closing runs neither button's handler, so the memo's text must not reach the manager.
    d->close();
    d->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form().dadosCancelamentoNFe.cancelamento_nota);
    EXPECT_EQ(form().dadosCancelamentoNFe.justificativa, QStringLiteral("antes"));
}

KAVRO_DB_TEST_SUITE(DialogoCancelamentoServicoDb);

} // namespace
} // namespace kavro::test
