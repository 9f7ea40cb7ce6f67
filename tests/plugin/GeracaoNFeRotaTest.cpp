// The print button of the workspace on the demo invoices, through the plug-in's installed NF-e
// generation: the category's warning, then the file written for a company of emitter type 2.
#include "TestDatabase.h"

#include "core/U_KAVRO_Sessao.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Clock.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogService.h"
#include "plugin/Library.h"

#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kavro;
using kavro::test::DbTest;

class GeracaoNFeRota : public DbTest {
protected:
    kavro::test::Contents contents() const override { return kavro::test::Contents::Demo; }
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::migrate(db(), db::embeddedMigrations(true));   // the demo rows on the migrated schema
        plugin::ensureLoaded();
    }
    void TearDown() override
    {
        plugin::LibExit();
        DbTest::TearDown();
    }
};

TEST_P(GeracaoNFeRota, ThePrintButtonHandsTheDemoInvoiceToTheGenerator)
{
    db().session().userName = QStringLiteral("DEMO");
    db().session().company = 1;
    plugin::DBSync(database().connectionName());
    ui::ScopedScriptedDialogs dialogos;
    ui::ScopedRecordingDesktop desktop;
    // The print dialog confirmed as it stands (its own rules are the printing tests').
    dialogos.onDialog(QStringLiteral("TF_Nota_Entrada_Impressao"), [](QDialog&) { return int(QDialog::Accepted); });
    {
        ScopedWorkstationClock relogio(core::dataServidor());
        plugin::Ex_F_Nota_Entrada_Novo(false);
    }
    inbound::TF_Nota_Entrada_Novo* f = inbound::F_Nota_Entrada_Novo;
    ASSERT_NE(f, nullptr);
    auto abreNota = [&](double numero) {
        db::Query& q = f->Q_Nota_Entrada;
        q.close();
        q.paramByName("codigo_empresa").setAsFloat(0);
        for (const char* p : {"aberta", "divergente", "advertencia", "cancelada", "denegada", "ag_analise", "analisado", "fechada"})
            q.paramByName(p).setAsString(QStringLiteral("S"));
        q.paramByName("chave").setAsFloat(0);
        q.paramByName("eliminar_filtro_data").setAsFloat(1);
        q.paramByName("data_inicial").setAsDate(QDate::currentDate());
        q.paramByName("data_final").setAsDate(QDate::currentDate());
        q.open();
        return q.locate(QStringLiteral("NOTA_ENTRADA"), numero);
    };
    // An invoice of a category that does not print.
    ASSERT_TRUE(abreNota(45990));
    f->utiliza_nfe = 1;
    f->tipo_ambiente = 1;   // the NF-e alone, no layout print after it
    f->b_imprime_nota->click();
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Não foi possível gerar o arquivo NF-e!\rA opção Imprime notas do cadastro de "
                                                           "Categoria de nota de entrada, codigo 2, deve ser marcada.")});

    // The category prints and the company writes the text layout: the file of the demo invoice.
    QTemporaryDir pasta;
    db::Query ajuste(db());
    ajuste.sql() << "UPDATE KAVRO_VEN.PARAMETROS SET TIPO_EMISSOR = 2, PASTA_DESTINO_NFE = :P WHERE CODIGO_EMPRESA = 1";
    ajuste.paramByName("P").setAsString(pasta.path());
    ajuste.execSql();
    db::Query categoria(db());
    categoria.sql() << "UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET IMPRIME_NOTA_DEVOLUCAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2";
    categoria.execSql();
    dialogos.clear();
    dialogos.onDialog(QStringLiteral("TF_Nota_Entrada_Impressao"), [](QDialog&) { return int(QDialog::Accepted); });
    ASSERT_TRUE(abreNota(45990));
    f->utiliza_nfe = 1;
    f->tipo_ambiente = 1;
    f->b_imprime_nota->click();
    const QStringList arquivos = QDir(pasta.path()).entryList(QDir::Files);
    ASSERT_EQ(arquivos.size(), 1) << dialogos.texts().join(" | ").toStdString();
    EXPECT_TRUE(arquivos.first().startsWith(QStringLiteral("NFe_45990-45990_DEMO_")));
    ASSERT_EQ(dialogos.texts().size(), 1);
    EXPECT_TRUE(dialogos.texts().first().startsWith(QStringLiteral("Arquivo ") + arquivos.first() + QStringLiteral(" gerado com sucesso!")));
    delete inbound::F_Nota_Entrada_Novo;
}

KAVRO_DB_TEST_SUITE(GeracaoNFeRota);
