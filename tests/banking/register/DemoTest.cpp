// The demo banks on both databases: the demo scripts apply over the schema, and the bank detail of
// the demo bank with a homologated account shows locked, with its default type in blue, its lines,
// products and statement mapping. Each tab is saved as a picture in the tests' output folder.
#include "CadastroTestSupport.h"

#include "banking/register/GradesCadastro.h"
#include "banking/register/U_Banco.h"
#include "banking/register/U_Banco_Detalhe.h"
#include "banking/register/U_TipoCodBar.h"
#include "platform/db/Schema.h"

#include <QColor>
#include <QDir>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kavro::banking::cadastro::test {
namespace {

class DemoDb : public CadastroDbTest {
protected:
    kavro::test::Contents contents() const override { return kavro::test::Contents::Demo; }
};

QString pastaSaida()
{
    const QString pasta = QStringLiteral(KAVRO_BINARY_DIR "/test-output/bankreg");
    QDir().mkpath(pasta);
    return pasta;
}

TEST_P(DemoDb, TheDemoBankOpensLockedWithItsTypesProductsAndStatementMapping)
{
    db::migrate(db(), db::embeddedMigrations(true));
    auto browse = framework::makeOwnedForm<TF_Banco>();
    browse->Q_Banco.open();
    EXPECT_GE(browse->Q_Banco.recordCount(), 5);
    ASSERT_TRUE(browse->Q_Banco.locate("CODIGO_BANCO", 237));
    EXPECT_EQ(browse->Q_Banco.fieldByName("NUMERO_CONTA").asString(), "12345-6");
    EXPECT_EQ(browse->Q_Banco.fieldByName("NOME_CONTA_CORRENTE").asString(), "Conta Movimento Bradesco");
    bool mostrado = false;
    dialogs->answerDialog<TF_Banco_Detalhe>([&](TF_Banco_Detalhe& d) {
        mostrado = true;
        EXPECT_TRUE(d.bancoBloqueado());
        EXPECT_EQ(d.Q_TipoCodBar.recordCount(), 2);
        EXPECT_EQ(d.modeloTipos()->data(d.modeloTipos()->index(0, 1), Qt::ForegroundRole).value<QColor>(),
                  QColor(Qt::blue));
        EXPECT_EQ(d.Q_Extrato_Bancario.recordCount(), 4);
        EXPECT_EQ(d.Q_Produto_Financeiro.recordCount(), 2);
        d.resize(720, 520);
        const QString pasta = pastaSaida();
        // the other type current, so that the default one shows in blue
        d.Q_TipoCodBar.last();
        for (int aba = 0; aba < d.PageControl1->count(); ++aba) {
            d.PageControl1->setCurrentIndex(aba);
            QCoreApplication::processEvents();
            EXPECT_TRUE(d.grab().save(QStringLiteral("%1/F_Banco_Detalhe-%2-%3.png")
                                          .arg(pasta, db::backendName(GetParam()))
                                          .arg(aba + 1)));
        }
        // the default type's lines cut bank, check digit, factor and amount, in both kinds
        dialogs->answerDialog<TF_TipoCodBar>([&](TF_TipoCodBar& t) {
            EXPECT_EQ(t.Grid_Linhas->modelo()->grupos(), (QStringList{"Código Barra", "Linha Digitável"}));
            EXPECT_EQ(t.Q_Config_Boleto.recordCount(), 8);
            t.resize(600, 360);
            QCoreApplication::processEvents();
            EXPECT_TRUE(t.grab().save(QStringLiteral("%1/F_TipoCodBar-%2.png").arg(pasta, db::backendName(GetParam()))));
            return int(QDialog::Rejected);
        });
        d.PageControl1->setCurrentIndex(2);
        d.Q_TipoCodBar.first();
        d.B_Modifica_TipoCodBar->click();
        return int(QDialog::Rejected);
    });
    browse->B_Altera->click();
    EXPECT_TRUE(mostrado);
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

} // namespace

KAVRO_DB_TEST_SUITE(DemoDb);

} // namespace kavro::banking::cadastro::test
