// The terminals' emission type with its log on both backends, and the server's date.
#include "core/CoreDbTest.h"
#include "edoc/motor/TipoEmissaoPdv.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::edoc;

// Drives the emission-type update and its log insert against a seeded terminal table, then reads
// both tables back as text rows. SetUp plants six terminals that differ where it matters: 7, 8 and
// 9 are active and online, 10 is inactive, 11 is offline and 12 belongs to company 2. The single
// test moves company 1 to type 9, logs the change made by terminal 8, then returns to type 1, so
// each step reads what the one before it wrote.
class TipoEmissaoPdvDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so without this check
        // the inserts would still run.
        if (IsSkipped())
            return;
        const struct {
            int pdv, empresa, ativo;
            const char* modo;
        } pdvs[] = {{7, 1, 1, "ONLINE"}, {8, 1, 1, "ONLINE"}, {9, 1, 1, "ONLINE"}, {10, 1, 0, "ONLINE"}, {11, 1, 1, "OFFLINE"}, {12, 2, 1, "ONLINE"}};
        for (const auto& p : pdvs)
            exec(QStringLiteral("INSERT INTO KAVRO_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, ATIVO, MODO_INTEGRACAO, TIPO_EMISSAO) VALUES (%1, %2, %3, '%4', '1')")
                     .arg(p.pdv)
                     .arg(p.empresa)
                     .arg(p.ativo)
                     .arg(QLatin1String(p.modo)));
    }
};

TEST_P(TipoEmissaoPdvDb, TheActiveTerminalsTakeTheTypeAndEachOnlineOneLogsIt)
{
    const QDateTime contingencia(QDate(2026, 12, 17), QTime(8, 30));
    atualizarTipoEmissaoPDVs(db(), QStringLiteral("9"), 1, QStringLiteral("Queda da internet; 'aspas'"), contingencia);
    // Terminal 11 is offline yet takes the type; 10 (inactive) and 12 (company 2) keep '1'.
    EXPECT_EQ(DbTest::linhas(db(), QStringLiteral("SELECT SEQUENCIAL_PDV, TIPO_EMISSAO, CONTINGENCIA_MOTIVO FROM KAVRO_PDV.PDV "
                                                  "WHERE TIPO_EMISSAO = '9' ORDER BY SEQUENCIAL_PDV")),
              (QStringList{"7|9|Queda da internet; 'aspas'", "8|9|Queda da internet; 'aspas'", "9|9|Queda da internet; 'aspas'",
                           "11|9|Queda da internet; 'aspas'"}));
    const QString longo(300, QLatin1Char('x'));
    inserirLogTipoEmissao(db(), {8, 9, 55, 1, longo, QStringLiteral("ANA"), QStringLiteral("OFFLINE")});
    const QStringList log = DbTest::linhas(db(), QStringLiteral("SELECT SEQUENCIAL_PDV, MOTIVO, TIPO_EMISSAO, USUARIO, ID_USUARIO, CONTINGENCIA_FORMA"
                                                                " FROM KAVRO_PDV.PDV_LOG_TIPO_EMISSAO ORDER BY SEQUENCIAL_PDV"));
    // The rows are 7, 8 and 9: terminal 11 took the type but is not logged. The assert stops here
    // on another size, since log[0] to log[2] are indexed below.
    ASSERT_EQ(log.size(), 3) << log.join(u'\n').toStdString();
    EXPECT_EQ(log[1], QStringLiteral("8|") + longo.left(256) + QStringLiteral("|9|ANA|55|OFFLINE")) << "the changing terminal: the reason alone";
    // The prefix takes 43 of the 256 characters, which leaves room for 213 of the 300 x's.
    const QString outro = (QStringLiteral("Tipo Emissão Alterado pelo PDV:  8 Motivo: ") + longo).left(256);
    EXPECT_EQ(log[0], QStringLiteral("7|") + outro + QStringLiteral("|9|ANA|55|OFFLINE"));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("9|Tipo Emissão Alterado pelo PDV:  8 Motivo: xxx")));
    // The log's date is the terminal's contingency date.
    EXPECT_EQ(DbTest::linhas(db(), QStringLiteral("SELECT COUNT(*) FROM KAVRO_PDV.PDV_LOG_TIPO_EMISSAO L JOIN KAVRO_PDV.PDV P"
                                                  " ON P.SEQUENCIAL_PDV = L.SEQUENCIAL_PDV WHERE L.DATA = P.CONTINGENCIA_DATA")),
              QStringList{QStringLiteral("3")});
    // Back to normal: no contingency date.
    atualizarTipoEmissaoPDVs(db(), QStringLiteral("1"), 1, QString(), QDateTime());
    // The four are 7, 8, 9 and 11.
    EXPECT_EQ(DbTest::linhas(db(), QStringLiteral("SELECT COUNT(*) FROM KAVRO_PDV.PDV WHERE CONTINGENCIA_DATA IS NULL AND CODIGO_EMPRESA = 1 AND ATIVO = 1")),
              QStringList{QStringLiteral("4")});
    EXPECT_TRUE(fDataServidor(db()).isValid());
}

KAVRO_DB_TEST_SUITE(TipoEmissaoPdvDb);

} // namespace
} // namespace kavro::test
