// The database itself keeps one live invoice of a company's access key, one MD-e row and one stored
// XML of a key: a second row written by a road that takes no hold is refused, with the document named,
// and nothing of it stays. A database that already repeats them is not changed by the update that
// adds the indexes: it names the repeated rows.
#include "NotaEntradaTestSupport.h"

#include "inbound/nota/TravaChaveNota.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

using namespace kavro;
using kavro::test::Nota;

namespace {

class ChaveUnicaNotaDb : public test::NotaEntradaDbTest {
protected:
    int conta(const QString& sql) { return linhas(sql).value(0).toInt(); }
};

const QString kChave = QStringLiteral("50260322333444000181550010000047111000047110");

TEST_P(ChaveUnicaNotaDb, ASecondLiveInvoiceOfTheCompanysKeyIsRefusedByTheDatabase)
{
    const QString repetida = QStringLiteral("Já existe uma nota de entrada desta empresa com a chave de acesso %1. Nada foi gravado. "
                                            "Por favor verifique!")
                                 .arg(kChave);
    struct Caso {
        const char* nome;
        Nota primeira, segunda;
        bool recusada;
    };
    Nota a;
    a.numero = 4711;
    a.chave = kChave;
    auto com = [](Nota n, auto&& muda) {
        muda(n);
        return n;
    };
    const Caso casos[] = {
        {"the same key and company", a, com(a, [](Nota& n) { n.numero = 4712; }), true},
        {"the first one closed", com(a, [](Nota& n) { n.situacao = QStringLiteral("F"); }), a, true},
        {"the same key in another company", a, com(a, [](Nota& n) { n.empresa = 2; }), false},
        {"the first one cancelled", com(a, [](Nota& n) { n.situacao = QStringLiteral("C"); }), a, false},
        {"the first one denied", com(a, [](Nota& n) { n.situacao = QStringLiteral("R"); }), a, false},
        {"neither has a key", com(a, [](Nota& n) { n.chave.clear(); }), com(a, [](Nota& n) { n.chave.clear(); }), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec(QStringLiteral("DELETE FROM KAVRO_MAT.NOTA_ENTRADA"));
        insereNota(c.primeira);
        QString recusa;
        try {
            inbound::gravaComChaveUnica(c.segunda.chave, [&] { insereNota(c.segunda); });
        } catch (const Error& e) {
            recusa = e.message();
        }
        EXPECT_EQ(recusa, c.recusada ? repetida : QString());
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA")), c.recusada ? 1 : 2);
    }
}

TEST_P(ChaveUnicaNotaDb, TheMdeListAndTheStoredXmlsTakeOneRowOfAKey)
{
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE) VALUES (1, 1, '%1')").arg(kChave));
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO) VALUES (1, '%1', 1)").arg(kChave));
    const QString segundas[] = {
        QStringLiteral("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE) VALUES (2, 2, '%1')"),
        QStringLiteral("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO) VALUES (2, '%1', 1)"),
    };
    for (const QString& sql : segundas) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_THROW(exec(sql.arg(kChave)), DatabaseError);
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIS.MDE_CONSULTARETORNO")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIS.MDE_XMLNFE")), 1);
    // another key goes in
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO) VALUES (3, '%1', 1)")
             .arg(QString(kChave).replace(40, 4, QStringLiteral("9999"))));
}

TEST_P(ChaveUnicaNotaDb, TheUpdateOverRepeatedRowsNamesThemAndChangesNothing)
{
    // A database of before the indexes: two live invoices of one key in company 1 (a third one
    // cancelled, one in company 2) and the key's XML stored twice.
    const struct {
        const char* esquema;
        const char* indice;
    } indices[] = {{"kavro_mat.", "ux_nota_entrada_empresa_chave"}, {"kavro_fis.", "ux_mde_consultaretorno_chave"}, {"kavro_fis.", "ux_mde_xmlnfe_chave"}};
    for (const auto& i : indices)
        db().execNative(QStringLiteral("DROP INDEX %1%2").arg(isPostgres() ? QLatin1String(i.esquema) : QLatin1String(), QLatin1String(i.indice)));
    int sequenciais[4];
    for (int i = 0; i < 4; ++i) {
        Nota n;
        n.numero = 4711;
        n.chave = kChave;
        n.situacao = i == 2 ? QStringLiteral("C") : QStringLiteral("A");
        n.empresa = i == 3 ? 2 : 1;
        sequenciais[i] = insereNota(n);
    }
    for (int id : {7, 8})
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE) VALUES (%1, '%2')").arg(id).arg(kChave));
    db::Migration atualizacao;
    for (const db::Migration& m : db::embeddedMigrations(false))
        if (m.name.contains(QLatin1String("unique_document_keys")))
            atualizacao = m;
    ASSERT_FALSE(atualizacao.script.isEmpty());
    atualizacao.version = 9001;
    atualizacao.name = QStringLiteral("9001_unique_document_keys.sql");
    // the update's refusal, empty when it went through
    const auto aplica = [&] {
        try {
            db::migrate(db(), {atualizacao});
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(aplica(), QStringLiteral("A atualização 9001_unique_document_keys.sql do banco de dados não foi aplicada: o índice único "
                                     "UX_NOTA_ENTRADA_EMPRESA_CHAVE não pode ser criado porque KAVRO_MAT.NOTA_ENTRADA tem linhas "
                                     "repetidas em (CODIGO_EMPRESA, TRIM(CHAVE_ACESSO_NFE)). Corrija as linhas e atualize de novo.\n"
                                     "1 / %1 (2 linhas: SEQUENCIAL_NOTA_ENTRADA %2, %3)")
                          .arg(kChave)
                          .arg(sequenciais[0])
                          .arg(sequenciais[1]));
    // nothing of the update stays: the rows repeat as before, and it is not recorded
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE) VALUES (9, '%1')").arg(kChave));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.SCHEMA_MIGRATIONS WHERE VERSION = 9001")), 0);
    // once the invoices are mended the stored XMLs are named in their turn
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(sequenciais[1]));
    EXPECT_EQ(aplica(), QStringLiteral("A atualização 9001_unique_document_keys.sql do banco de dados não foi aplicada: o índice único "
                                     "UX_MDE_XMLNFE_CHAVE não pode ser criado porque KAVRO_FIS.MDE_XMLNFE tem linhas repetidas em "
                                     "(CHAVE). Corrija as linhas e atualize de novo.\n%1 (3 linhas)")
                          .arg(kChave));
}

KAVRO_DB_TEST_SUITE(ChaveUnicaNotaDb);

} // namespace
