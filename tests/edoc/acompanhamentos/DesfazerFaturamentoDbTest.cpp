// "Desfazer Faturamento" of the load-list tab: the questions, the consignment stop, each marked row as
// one unit (package, ICMS-ST release and deletion, then the reclassification post, then the commit)
// under the statement layer's fault injection, and each row's own retained-ICMS-ST control.
#include "GerenciadorDocumentosTeste.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "dbpackages/PKG_NOTA_SAIDA.h"
#include "edoc/acompanhamentos/DocumentosEdoc.h"
#include "edoc/gerenciador/nativo/U_eDoc_Nativo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/StatementFaults.h"
#include "platform/ui/DialogService.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPushButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using edoc::TF_eDoc_Nativo;

// One number serves as order, NF-e and outbound invoice, so a test follows a row through its
// tables by a single id. pedido() and controle() write the rows and the small readers say what is
// left of them. A test then either calls edoc::desfazerFaturamentoLinha with a row built by
// linha(), or goes through the tab's button with comRomaneio().
class DesfazerFaturamentoDb : public GerenciadorDocumentosDb {
protected:
    void SetUp() override
    {
        GerenciadorDocumentosDb::SetUp();
        // A skip in the base set-up does not end this function by itself; without the return the
        // inserts below would still run.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, EXIGIR_CHAVE_ADIQUIRENTE_ROMAN) VALUES (1, 'Venda', 0)");
        // Category 2 differs from category 1, the default of pedido(), by
        // EXIGIR_CHAVE_ADIQUIRENTE_ROMAN = 1, one of the conditions of the consignment stop.
        exec("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, EXIGIR_CHAVE_ADIQUIRENTE_ROMAN) VALUES (2, 'Conta e ordem', 1)");
    }
    // An order of load list `romaneio` invoiced as NF-e `id` in typing (outbound invoice `id` too).
    void pedido(int romaneio, int id, bool reentrega, int categoria = 1)
    {
        // Orders may share a load list: pedido(300, ...) is called for 301, 302 and 303, and the
        // first call alone inserts ROMANEIO 300.
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) SELECT %1, 1 WHERE NOT EXISTS"
                            " (SELECT 1 FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = %1)")
                 .arg(romaneio));
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, REENTREGA,"
                            " SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (%1, %1, 1, %2, %3, %4)")
                 .arg(id)
                 .arg(romaneio)
                 .arg(reentrega ? 1 : 0)
                 .arg(categoria));
        exec(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, TIPO_DOCUMENTO, ESPECIE, SERIE, NUMERO_DOCUMENTO,"
                            " SITUACAO, FORMA_EMISSAO) VALUES (%1, 1, 1, 'NFE', '1', %1, 'D', 1)")
                 .arg(id));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL,"
                            " SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO) VALUES (%1, %1, 1, %1, %2, %1)")
                 .arg(id)
                 .arg(romaneio));
    }
    // The retained-ICMS-ST control of outbound invoice `nota` over inbound item (500 + nota) of 20 units,
    // another invoice (nota + 1000) using 6 of them.
    void controle(int nota)
    {
        // The ids are offsets of the invoice, so rows of different invoices do not meet: for nota
        // 201 the inbound item is 701, the invoice's own control 201 and the other invoice's
        // control 1201.
        const int entrada = 500 + nota;
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE)"
                            " VALUES (%1, %1, 7, 20)")
                 .arg(entrada));
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.CONTROLE_ICMSST_RETIDO (ID_CONTROLE_ICMSST_RETIDO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_MATERIAL, UNIDADES_UTILIZADAS, UNIDADES_DISPONIVEIS) VALUES (%1, %1, %2, 7, 4, 0)")
                 .arg(nota)
                 .arg(entrada));
        // Both controls start with 0 units available. Once the invoice's own control is gone this
        // one must show 14, the item's 20 units less its own 6, and not the 4 released units added
        // to 0.
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.CONTROLE_ICMSST_RETIDO (ID_CONTROLE_ICMSST_RETIDO, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_MATERIAL, UNIDADES_UTILIZADAS, UNIDADES_DISPONIVEIS) VALUES (%1, %1, %2, 7, 6, 0)")
                 .arg(nota + 1000)
                 .arg(entrada));
    }
    bool notaExiste(int nota) { return contagem(QStringLiteral("SELECT COUNT(1) FROM KAVRO_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = %1").arg(nota)) == 1; }
    int controles(int nota)
    {
        return contagem(QStringLiteral("SELECT COUNT(1) FROM KAVRO_VEN.CONTROLE_ICMSST_RETIDO WHERE SEQUENCIAL_NOTA_SAIDA = %1").arg(nota));
    }
    double disponiveisOutra(int nota)
    {
        return valor(QStringLiteral("SELECT UNIDADES_DISPONIVEIS FROM KAVRO_VEN.CONTROLE_ICMSST_RETIDO WHERE ID_CONTROLE_ICMSST_RETIDO = %1")
                         .arg(nota + 1000))
            .toDouble();
    }
    // The row is filled by hand instead of read from the tab's dataset. The consignment fields
    // keep their defaults, and a test that wants that stop sets them itself.
    static edoc::LinhaDesfazerFaturamento linha(int romaneio, int id, const char* reentrega = "Não")
    {
        edoc::LinhaDesfazerFaturamento l;
        l.sequencial_romaneio = romaneio;
        l.sequencial_pedido = id;
        l.sequencial_nota_saida = id;
        l.reentrega = QString::fromUtf8(reentrega);
        return l;
    }

    // The load-list tab over `romaneio`, with the rows of `marcadas` marked, running `corpo` while shown.
    void comRomaneio(int romaneio, const QList<int>& marcadas, ui::ScriptedDialogService& dialogs, const std::function<void(TF_eDoc_Nativo&)>& corpo)
    {
        // Key 14 of the IN-clause table names the load list the tab opens with, so it is written
        // before gerenciarRomaneio().
        core::insereClausulaIn(14, double(romaneio));
        // The handler is registered under the form's name before the form opens. It runs inside
        // the dialog and its 0 is the dialog's result, so corpo works on a form that is still
        // alive.
        dialogs.answerDialog(QStringLiteral("F_eDoc_Nativo"), [&](QDialog& d) {
            auto& f = static_cast<TF_eDoc_Nativo&>(d);
            db::Query& lista = *f.Q_Romaneio;
            // Each row gets an explicit SEL, 1 for the NF-e in marcadas and 0 for the others,
            // whatever the tab marked when it opened.
            for (lista.first(); !lista.eof(); lista.next()) {
                lista.edit();
                lista.fieldByName(QStringLiteral("SEL")).setAsInteger(marcadas.contains(lista.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger()) ? 1 : 0);
                lista.post();
            }
            corpo(f);
            return 0;
        });
        auto g = gerenciadorNativo(1);
        g->gerenciarRomaneio();
    }
};

// Run n works on load list, order and invoice 100 + n, so rows left by one run do not disturb the
// next. The three functions prepare the rows, undo them with a fault armed, and compare what is
// left.
TEST_P(DesfazerFaturamentoDb, UnderAFaultAtAnyStatementTheRowIsUndoneWholeOrNotAtAllAndPostedOnlyOnceDone)
{
    int postados = 0;
    const int semFalha = falhaEmCadaInstrucao(
        db(),
        [&](int n) {
            pedido(100 + n, 100 + n, false);
            controle(100 + n);
        },
        [&](int n) {
            edoc::desfazerFaturamentoLinha(linha(100 + n, 100 + n), [&](const QString& id, const QString& operacao) {
                // the database work of the row is done (in its own transaction) when the service hears of it
                EXPECT_FALSE(notaExiste(100 + n)) << n;
                EXPECT_EQ(controles(100 + n), 0) << n;
                EXPECT_EQ(disponiveisOutra(100 + n), 14.0) << n;
                EXPECT_EQ(id, QString::number(100 + n));
                EXPECT_EQ(operacao, QStringLiteral("D"));
                // A run whose commit fails after the post is counted too, so the test asks for at
                // least one post and not for as many posts as rows undone.
                ++postados;
            });
        },
        [&](int n, bool disparou) {
            // The invoice decides which of two pictures must hold in full: undone means no control
            // and 14 units available, intact means 1 control and 0 units. A mix would be a row
            // undone by halves.
            const bool desfeita = !notaExiste(100 + n);
            EXPECT_EQ(controles(100 + n), desfeita ? 0 : 1) << n;
            EXPECT_EQ(disponiveisOutra(100 + n), desfeita ? 14.0 : 0.0) << n;
            // A row may stay intact only because a fault struck; without this check a run that
            // quietly did nothing would pass.
            if (!desfeita) {
                EXPECT_TRUE(disparou) << n;
            }
        });
    EXPECT_GT(semFalha, 4) << "the run without a fault was reached";
    // every run that reached the post without a fault afterwards committed, or failed at the commit
    EXPECT_GE(postados, 1);
}

// The two errors come from opposite sides of the post: a refusal arrives when the database work
// has been done and must be taken back, a package error arrives earlier and must keep the post
// from going out.
TEST_P(DesfazerFaturamentoDb, ARefusedPostRollsTheRowBackAndAFailingPackagePostsNothing)
{
    pedido(200, 201, false);
    controle(201);
    EXPECT_THROW(edoc::desfazerFaturamentoLinha(linha(200, 201), [](const QString&, const QString&) {
                     throw Error(QStringLiteral("Erro ao comunicar com o WebHooks \rRecusado"));
                 }),
                 Error);
    EXPECT_TRUE(notaExiste(201));
    EXPECT_EQ(controles(201), 1);
    // 0 is the value controle() wrote; 14 here would mean that the release to the other invoice
    // outlived the rollback.
    EXPECT_EQ(disponiveisOutra(201), 0.0);

    bool postou = false;
    EXPECT_THROW(edoc::desfazerFaturamentoLinha(linha(200, 299), [&](const QString&, const QString&) { postou = true; }), Error);
    EXPECT_FALSE(postou) << "an order without an outbound invoice: the package refuses, nothing is posted";
}

TEST_P(DesfazerFaturamentoDb, AReDeliveryRowKeepsItsControlRows)
{
    pedido(210, 211, true);
    controle(211);
    // An empty function is passed, so the undo has to finish without a post to make.
    edoc::desfazerFaturamentoLinha(linha(210, 211, "Sim"), {});
    EXPECT_FALSE(notaExiste(211));
    EXPECT_EQ(controles(211), 1);
}

// The order of the cases matters: the first is answered No and leaves the three invoices in place,
// so the second can still undo them all.
TEST_P(DesfazerFaturamentoDb, ThreeReDeliveryOrdersAskOnlyWhenNotAllAreMarked)
{
    for (int id : {301, 302, 303})
        pedido(300, id, true);
    struct Caso {
        QList<int> marcadas;
        bool pergunta;
    } const casos[] = {{{301, 302}, true}, {{301, 302, 303}, false}};
    const QString reentrega = QStringLiteral("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?");
    for (const Caso& c : casos) {
        ui::ScopedScriptedDialogs dialogs;
        QStringList textos;
        comRomaneio(300, c.marcadas, dialogs, [&](TF_eDoc_Nativo& f) {
            dialogs.answer(ui::Button::Yes);
            dialogs.answer(ui::Button::No);   // the re-delivery question, when it comes
            // An Abort is swallowed here so that the texts are still copied and the checks below
            // decide the result.
            try {
                f.btnDesfazerClick();
            } catch (const Abort&) {
            }
            textos = dialogs.texts();
        });
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_EQ(textos.front(), QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?"));
        EXPECT_EQ(textos.contains(reentrega), c.pergunta);
        if (c.pergunta) {
            EXPECT_TRUE(notaExiste(301) && notaExiste(302) && notaExiste(303)) << "answered No: nothing undone";
        }
    }
    // all three marked: no question, each undone
    EXPECT_FALSE(notaExiste(301) || notaExiste(302) || notaExiste(303));
}

// Order 402 alone meets all the conditions: category 2, a referenced consignment note and the
// closing date, which the three orders share through their load list. It sits between two ordinary
// orders to show both what was done before the stop and what was not reached after it.
TEST_P(DesfazerFaturamentoDb, AClosedConsignmentStopsAtItsRowAfterTheEarlierRowsCommitted)
{
    pedido(400, 401, false);
    pedido(400, 402, false, 2);
    pedido(400, 403, false);
    exec("UPDATE KAVRO_VEN.ROMANEIO SET DATA_FECHAMENTO_REMESSA = '2026-12-01' WHERE SEQUENCIAL_ROMANEIO = 400");
    exec("UPDATE KAVRO_VEN.PEDIDO SET NOTA_REMESSA_REFERENCIADA = 1 WHERE SEQUENCIAL_PEDIDO = 402");
    ui::ScopedScriptedDialogs dialogs;
    QStringList textos;
    comRomaneio(400, {401, 402, 403}, dialogs, [&](TF_eDoc_Nativo& f) {
        dialogs.answer(ui::Button::Yes);
        EXPECT_THROW(f.btnDesfazerClick(), Abort);
        textos = dialogs.texts();
        EXPECT_TRUE(f.btnEnvia->isEnabled()) << "the buttons are on again";
    });
    EXPECT_FALSE(notaExiste(401));
    EXPECT_TRUE(notaExiste(402));
    EXPECT_TRUE(notaExiste(403));
    ASSERT_EQ(textos.size(), 2);
    EXPECT_EQ(textos.at(1), QStringLiteral("Atenção! Este Romaneio possui Remessa por Conta e Ordem fechada.\rÉ necessário \"desfazer o "
                                           "fechamento\" da Remessa por Conta e Ordem desse romaneio para cancelar o faturamento."));
    // The package was called for 401 alone, so row 402 was stopped before the package worked on
    // it, not rolled back afterwards.
    EXPECT_EQ(dbpackages::PKG_NOTA_SAIDA::chamadasDesfazerFaturamento(db()), (QStringList{"DESFAZER_FATURAMENTO(400, 401)"}));
}

// Only the second invoice has a control. A control read once, for the first row, would find
// nothing and leave that of 502 behind.
TEST_P(DesfazerFaturamentoDb, EachRowReadsTheControlOfItsOwnInvoice)
{
    pedido(500, 501, false);
    pedido(500, 502, false);
    controle(502);
    ui::ScopedScriptedDialogs dialogs;
    QStringList textos;
    comRomaneio(500, {501, 502}, dialogs, [&](TF_eDoc_Nativo& f) {
        dialogs.answer(ui::Button::Yes);
        f.btnDesfazerClick();
        textos = dialogs.texts();
    });
    EXPECT_EQ(textos.back(), QStringLiteral("Processamento Concluído!"));
    EXPECT_FALSE(notaExiste(501) || notaExiste(502));
    EXPECT_EQ(controles(502), 0) << "the second row's own control, though the first row has none";
    EXPECT_EQ(disponiveisOutra(502), 14.0);
}

TEST_P(DesfazerFaturamentoDb, ALoadListWithoutCTeLeavesTheTripFieldsAndOneWithCTeNamesItsTrip)
{
    pedido(600, 601, false);
    exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, CODIGO_EMPRESA) VALUES (77, 1)");
    ui::ScopedScriptedDialogs dialogs;
    QList<int> campos;
    comRomaneio(600, {}, dialogs, [&](TF_eDoc_Nativo& f) {
        // The form may already have taken 600 as the selected list while it opened; 0 makes the
        // next scroll treat it as a new one.
        f.v_sequencial_romaneio_selecionado = 0;
        f.Q_RomaneioAfterScroll(*f.Q_Romaneio);
        campos << f.v_id_viagem_romaneio << f.v_sequencial_romaneio_viagem << f.v_sequencial_romaneio_selecionado;
        // Order 601 is tied to trip 77 while the form still holds 600 as selected, so the scroll
        // that follows does not pick the trip up and both fields stay 0.
        exec("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE, SEQUENCIAL_PEDIDO) VALUES (1, 77, 5, 601)");
        f.Q_RomaneioAfterScroll(*f.Q_Romaneio);
        campos << f.v_id_viagem_romaneio << f.v_sequencial_romaneio_viagem;
        f.v_sequencial_romaneio_selecionado = 0;
        f.Q_RomaneioAfterScroll(*f.Q_Romaneio);
        campos << f.v_id_viagem_romaneio << f.v_sequencial_romaneio_viagem;
    });
    // the same load list scrolled again changes nothing; seen anew it finds its trip
    EXPECT_EQ(campos, (QList<int>{0, 0, 600, 0, 0, 77, 600}));
}

// The conditions are set on the row itself while the database knows nothing of a consignment, so
// the check goes by the row's fields. The same row first stops with Abort, then passes once the
// third argument is false.
TEST_P(DesfazerFaturamentoDb, TheServiceManagersUndoHasNoClosedConsignmentCheck)
{
    pedido(500, 501, false);
    edoc::LinhaDesfazerFaturamento l = linha(500, 501);
    l.exigir_chave_adiquirente_roman = 1;
    l.data_fechamento_remessa = QStringLiteral("2026-12-01");
    l.nota_remessa_referenciada = 1;
    ui::ScopedScriptedDialogs dialogs;
    EXPECT_THROW(edoc::desfazerFaturamentoLinha(l, {}), Abort);
    EXPECT_TRUE(notaExiste(501));
    edoc::desfazerFaturamentoLinha(l, {}, false);
    EXPECT_FALSE(notaExiste(501));
}

KAVRO_DB_TEST_SUITE(DesfazerFaturamentoDb);

} // namespace
} // namespace kavro::test
