// The payable-title list form as the invoice editor drives it through the factory: a new title takes
// its key from the sequence, is saved through the cached updates, found again by its key with the
// optional section on and completed in the detail form; a title the user may not see is not found;
// the list form shown by itself opens on "<Todas>" with the open titles.
#include "TitulosPagarTeste.h"

#include "core/U_KAVRO_TextoSQL.h"
#include "framework/widgets/FormFactory.h"
#include "payables/ITitulosPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Runs the real forms: on top of the base's companies, species and suppliers it registers the form
// factory and gives JOAO an employee row that lets him see titles.
class TitulosPagarDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        // A skip raised in the base's SetUp only returns from that function, so it has to be
        // checked again here before touching the database.
        if (IsSkipped())
            return;
        // Must come before a test asks FormFactory for ITitulo_Pagar.
        registraTitulosPagar();
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR) VALUES (1, 'João', 'JOAO', 1)");
    }

    // Reopens the list's own query for one key. The query is closed first so the new parameters
    // take effect on open; its SQL text is left alone, so macros switched by the caller stay as
    // set.
    static void abre(ITitulo_Pagar& t, double chave)
    {
        db::Query& q = t.Q_TituloPagar();
        q.close();
        q.paramByName("chave").setAsFloat(chave);
        q.paramByName("empresa").setAsFloat(0);
        q.paramByName("Usuario").setAsString(QStringLiteral("JOAO"));
        // With the three statuses on, an empty result can only come from the key or from what the
        // user may see, not from the title's status.
        for (const char* s : {"aberto", "liquidado", "vencido"})
            q.paramByName(QString::fromLatin1(s)).setAsString(QStringLiteral("S"));
        q.open();
    }
};

TEST_P(TitulosPagarDb, NewTitleSavedFoundByItsKeyAndCompletedInTheDetailForm)
{
    ui::ScopedScriptedDialogs dialogos;
    auto titulos = framework::FormFactory<ITitulo_Pagar>::create();
    EXPECT_EQ(titulos->v_origem, QStringLiteral("O"));
    EXPECT_EQ(titulos->form().windowTitle(), QStringLiteral("Título a Pagar"));
    titulos->SQL_INICIAL_Filtro = titulos->Q_TituloPagar().sqlText();
    titulos->Q_Empresa().open();
    EXPECT_EQ(titulos->Q_Empresa().recordCount(), 3) << "<Todas> and the two companies of the user";
    // No title is stored yet, so key 1 opens the dataset empty but active, ready for the append
    // below.
    abre(*titulos, 1);
    EXPECT_TRUE(titulos->Q_TituloPagar().isEmpty());
    titulos->titulo = 1;

    db::Query& q = titulos->Q_TituloPagar();
    q.append();
    // The key is already there after append, before any post; it is kept because the row is looked
    // up by it once the dataset has been reopened.
    const double chave = q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    EXPECT_GT(chave, 0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(), 1) << "the first company of the list";
    q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(10);
    q.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).setValue(QStringLiteral("Frigorífico"));
    q.fieldByName(QStringLiteral("DATA_VENCIMENTO")).setValue(QDate::currentDate().addDays(20));
    q.fieldByName(QStringLiteral("VALOR")).setValue(1500.0);
    q.post();
    {
        // The order matters: the cached rows are written, the transaction commits, and only then
        // does commitUpdates let go of the pending changes. Dropping them earlier would lose the
        // edits if the write failed.
        db::Transaction t(db());
        q.applyUpdates();
        t.commit();
    }
    q.commitUpdates();

    // Found again by its key with the optional section switched on, then completed by the user.
    q.close();
    // The section is switched while the query is closed, so the changed SQL is what the next open
    // runs.
    core::alternaMacrosSQL(q, {QStringLiteral("CRITERIO-01")}, true);
    abre(*titulos, chave);
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).asString(), QStringLiteral("Frigorífico"));
    // The detail form works on this same dataset, so the record is put in edit before the form
    // opens and the number is later set through q.
    q.edit();
    IF_Titulo_Pagar_Detalhe& detalhe = titulos->F_Titulo_Pagar_Detalhe();
    EXPECT_EQ(detalhe.form().windowTitle(), QStringLiteral("Título Pagar Detalhe"));
    detalhe.AtivaOuDesativa = 1;
    detalhe.controle(QStringLiteral("B_Novo"))->hide();
    detalhe.Novo1()->setEnabled(false);
    detalhe.controle(QStringLiteral("RG_Origem"))->setEnabled(false);
    // The answer is registered before ShowModal, which does not return until the dialog has been
    // closed.
    dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
        q.fieldByName(QStringLiteral("NUMERO_TITULO")).setValue(QStringLiteral("123/1"));
        d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
        return d.result();
    });
    detalhe.ShowModal();
    // Read back with a separate statement, so it proves the number reached the table and not just
    // the dataset.
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave)).toString(),
              QStringLiteral("123/1"));
    // two saves: the opening of its modalities stores the uncovered amount, then the user's
    EXPECT_EQ(valor(QStringLiteral("SELECT VERSAO_REGISTRO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave)).toDouble(),
              2);
}

TEST_P(TitulosPagarDb, ATitleTheUserMayNotSeeIsNotFound)
{
    // Title 77 differs from a visible one by its company alone: species 1 is allowed to JOAO, but
    // company 3 is not among his.
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, VALOR, CODIGO_INDICE,"
         " SEQUENCIAL_ESPECIE_TITULO) VALUES (77, 3, 3, 10, 1, 1)");
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, VALOR, CODIGO_INDICE,"
         " SEQUENCIAL_ESPECIE_TITULO, DATA_BAIXA) VALUES (78, 1, 1, 10, 1, 1, '2024-01-01')");
    // The reverse of 77: company 1 is allowed, while species 2 has no row for JOAO in
    // ESPECIE_TITULO_USUARIO.
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, VALOR, CODIGO_INDICE,"
         " SEQUENCIAL_ESPECIE_TITULO) VALUES (79, 1, 1, 10, 1, 2)");
    auto titulos = framework::FormFactory<ITitulo_Pagar>::create();
    abre(*titulos, 77);
    EXPECT_TRUE(titulos->Q_TituloPagar().isEmpty()) << "another company";
    abre(*titulos, 79);
    EXPECT_TRUE(titulos->Q_TituloPagar().isEmpty()) << "a species the user may not use";
    // The counterpart of the two refusals: allowed company and allowed species, so even a settled
    // title is returned when asked for by key.
    abre(*titulos, 78);
    EXPECT_EQ(titulos->Q_TituloPagar().recordCount(), 1) << "a settled title by its key";
}

TEST_P(TitulosPagarDb, ShownByItselfTheListOpensOnAllCompaniesWithTheOpenTitles)
{
    // One title per status: 1 open and due in five days, 2 open and five days overdue, 3 settled.
    // Due dates are relative to today so the statuses hold whenever the test runs.
    titulo(1, 100, QDate::currentDate().addDays(5).toString(Qt::ISODate));
    titulo(2, 200, QDate::currentDate().addDays(-5).toString(Qt::ISODate));
    titulo(3, 300, QDate::currentDate().addDays(5).toString(Qt::ISODate), QStringLiteral("DATA_BAIXA"), QStringLiteral("'2026-01-02'"));
    ui::ScopedScriptedDialogs dialogos;
    // Built directly as the concrete class and not through the factory, which is why v_origem is
    // "T" here and "O" in the first test.
    auto lista = framework::makeOwnedForm<TF_Titulo_Pagar>();
    dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar"), [&](QDialog& d) {
        auto* f = static_cast<TF_Titulo_Pagar*>(&d);
        EXPECT_EQ(f->Combo_Empresa->currentText(), QStringLiteral("<Todas>"));
        EXPECT_EQ(f->v_origem, QStringLiteral("T"));
        EXPECT_EQ(f->Q_TituloPagar().recordCount(), 1) << "open and not yet due";
        // The click ticks the overdue box and leaves the settled one clear. Unticking CB_PagFor
        // does not undo that, so the search that follows finds titles 1 and 2.
        f->CB_PagFor->click();
        EXPECT_TRUE(f->CB_Vencidos->isChecked());
        EXPECT_FALSE(f->CB_Liquidados->isChecked());
        f->CB_PagFor->setChecked(false);
        f->B_Pesquisa->click();
        EXPECT_EQ(f->Q_TituloPagar().recordCount(), 2) << "open, due or not";
        // Choosing the search field resets the operator to "=", so the operator has to be set
        // after the field. With ">= 150" title 1 (100) drops out, title 2 (200) stays, and title 3
        // (300) is still excluded as settled.
        f->ComboBox1->setCurrentIndex(9);
        EXPECT_EQ(f->ComboBox2->currentText(), QStringLiteral("="));
        f->ComboBox2->setCurrentText(QStringLiteral(">="));
        f->Word_Search->setText(QStringLiteral("150"));
        f->B_Pesquisa->click();
        EXPECT_EQ(f->Q_TituloPagar().recordCount(), 1);
        // the list's own delete refuses an invoice's title
        exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET ORIGEM = 'M'");
        // Searching again reloads the rows, so the delete sees the origin 'M' just written by the
        // statement above.
        f->Word_Search->clear();
        f->B_Pesquisa->click();
        // Queued before the click, because the delete asks its question while the click is still
        // running. Even with Yes given, the three titles remain.
        dialogos.answer(ui::Button::Yes);
        f->B_Exclui->click();
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.TITULO_PAGAR"), 3);
        return 0;
    });
    lista->ShowModal();
    EXPECT_TRUE(dialogos.texts().contains(QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, "
                                                          "Adiantamentos e Conversão por suas respectivas Telas!")));
}

// TEST_P only defines test bodies; they run once their suite is instantiated, so a new fixture
// needs its own line like this.
KAVRO_DB_TEST_SUITE(TitulosPagarDb);

} // namespace
} // namespace kavro::test
