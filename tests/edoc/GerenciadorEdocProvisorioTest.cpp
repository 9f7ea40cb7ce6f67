// The stand-in fiscal-document manager: the document's key and state shown, its record returned.
#include "TestDatabase.h"

#include "edoc/GerenciadorEdocProvisorio.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QLabel>

using namespace kavro;
using kavro::test::DbTest;

class GerenciadorEdocProvisorio : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::Database::setAlias(QStringLiteral("Data_Base"), db());
        exec("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, EMITENTE, ESPECIE, SERIE, NUMERO_DOCUMENTO, "
             "SITUACAO, CHAVE_ACESSO) VALUES (7, 2, 0, 'NFE', '1', 900001, 'A', '35261211222333000262550010009000011000000017')");
    }
    void TearDown() override
    {
        db::Database::removeAlias(QStringLiteral("Data_Base"));
        DbTest::TearDown();
    }
};

TEST_P(GerenciadorEdocProvisorio, ShowsTheDocumentAndReturnsItsState)
{
    // Id 8 is never inserted: the dialog must still open, say that the document was not found, and
    // leave key and state empty.
    struct Caso {
        int id;
        const char* situacao;
        const char* descricao;
        const char* chave;
        const char* documento;
    } const casos[] = {
        {7, "A", "Autorizada", "35261211222333000262550010009000011000000017", "NFE 900001/1"},
        {8, "", "", "", "Documento 8 não encontrado"},
    };
    for (const Caso& c : casos) {
        // A new script and fresh strings for each case keep the first document's labels from
        // satisfying the second.
        ui::ScopedScriptedDialogs dialogs;
        QString titulo, chave, documento, origem;
        dialogs.answerDialog("F_eDoc", [&](QDialog& d) {
            titulo = d.windowTitle();
            chave = d.findChild<QLabel*>("lblChaveAcesso")->text();
            documento = d.findChild<QLabel*>("lblDocumento")->text();
            origem = d.findChild<QLabel*>("lblIdentificador")->text();
            return 0;
        });
        // Built for company 2, the one that owns the inserted row.
        edoc::GerenciadorEdocProvisorio gerenciador(2);
        gerenciador.fncSetIdentificador(edoc::kIdentificadorNotaEntrada);
        const edoc::TNFe nfe = gerenciador.gerenciarNFe(c.id);
        EXPECT_EQ(titulo, "Gerenciador e-Doc");
        EXPECT_EQ(chave, c.chave);
        // The expected text contains an accented letter, so it is decoded explicitly as UTF-8.
        EXPECT_EQ(documento, QString::fromUtf8(c.documento));
        EXPECT_EQ(origem, "Ex_F_Nota_Entrada_Novo");
        EXPECT_EQ(nfe.id_nota, c.id);
        EXPECT_EQ(nfe.situacao, c.situacao);
        EXPECT_EQ(nfe.descricao_situacao, c.descricao);
        // The key reaches only the dialog's label: even for document 7 these three fields of the
        // record come back empty.
        EXPECT_TRUE(nfe.chave_acesso.isEmpty() && nfe.NFe.isEmpty() && nfe.descricaoFormaEmissao.isEmpty());
    }
}

KAVRO_DB_TEST_SUITE(GerenciadorEdocProvisorio);
