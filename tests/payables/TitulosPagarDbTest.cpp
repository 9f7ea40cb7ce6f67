// The payable-title stand-in as the invoice editor drives it: a new title takes its key from the
// sequence, is saved through the cached updates, found again by its key with the optional section on,
// and completed in the detail form.
#include "core/CoreDbTest.h"
#include "core/U_KAVRO_TextoSQL.h"
#include "framework/FormFactory.h"
#include "payables/ITitulosPagar.h"
#include "payables/TitulosPagarProvisorio.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

class TitulosPagarDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        registraTitulosPagarProvisorios();
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Matriz')");
        exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Outra')");
        exec("INSERT INTO KAVRO.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('JOAO', 1)");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (10, 'Frigorífico')");
    }

    static void abre(ITitulo_Pagar& t, double chave)
    {
        db::Query& q = t.Q_TituloPagar();
        q.close();
        q.paramByName("chave").setAsFloat(chave);
        q.paramByName("empresa").setAsFloat(0);
        q.paramByName("Usuario").setAsString(QStringLiteral("JOAO"));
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
    titulos->SQL_INICIAL_Filtro = titulos->Q_TituloPagar().sql().join(QLatin1Char('\n'));
    titulos->Q_Empresa().open();
    EXPECT_EQ(titulos->Q_Empresa().recordCount(), 2) << "<Todas> and the permitted company";
    abre(*titulos, 1);
    EXPECT_TRUE(titulos->Q_TituloPagar().isEmpty());
    titulos->titulo = 1;

    db::Query& q = titulos->Q_TituloPagar();
    q.append();
    const double chave = q.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat();
    EXPECT_GT(chave, 0);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ORIGEM")).asString(), QStringLiteral("M"));
    q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(1);
    q.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(10);
    q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(500);
    q.fieldByName(QStringLiteral("DATA_VENCIMENTO")).setValue(QDate(2030, 1, 10));
    q.fieldByName(QStringLiteral("VALOR")).setValue(1500.0);
    q.post();
    {
        db::Transaction t(db());
        q.applyUpdates();
        t.commit();
    }
    q.commitUpdates();

    // Found again by its key with the optional section switched on, then completed by the user.
    q.close();
    core::alternaMacrosSQL(q, {QStringLiteral("CRITERIO-01")}, true);
    abre(*titulos, chave);
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")).asString(), QStringLiteral("Frigorífico"));
    q.edit();
    IF_Titulo_Pagar_Detalhe& detalhe = titulos->F_Titulo_Pagar_Detalhe();
    detalhe.AtivaOuDesativa = 1;
    detalhe.controle(QStringLiteral("B_Novo"))->hide();
    detalhe.Novo1()->setEnabled(false);
    detalhe.controle(QStringLiteral("RG_Origem"))->setEnabled(false);
    dialogos.answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](QDialog& d) {
        q.fieldByName(QStringLiteral("NUMERO_TITULO")).setValue(QStringLiteral("123/1"));
        d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
        return d.result();
    });
    detalhe.ShowModal();
    EXPECT_EQ(valor(QStringLiteral("SELECT NUMERO_TITULO FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave)).toString(),
              QStringLiteral("123/1"));
}

TEST_P(TitulosPagarDb, ATitleTheUserMayNotSeeIsNotFound)
{
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR) VALUES (77, 2, 10)");
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, DATA_BAIXA) VALUES (78, 1, 10, '2024-01-01')");
    auto titulos = framework::FormFactory<ITitulo_Pagar>::create();
    abre(*titulos, 77);
    EXPECT_TRUE(titulos->Q_TituloPagar().isEmpty()) << "another company";
    abre(*titulos, 78);
    EXPECT_EQ(titulos->Q_TituloPagar().recordCount(), 1) << "a settled title by its key";
}

KAVRO_DB_TEST_SUITE(TitulosPagarDb);

} // namespace
} // namespace kavro::test
