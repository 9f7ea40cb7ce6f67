/*
 * Database tests for changing and deleting the payable titles of an entry invoice. Each test
 * inserts an invoice and its titles, opens the editor on it, then calls modificaTituloPagar or
 * excluiTituloPagar. The outcome is read from the tables, the dialog texts, the calls recorded by
 * the fake title form and the editor's own flags. What deletion does depends on the title's origin
 * and on the invoice: an own title is removed, one consumed from elsewhere is only unlinked.
 */
#include "TitulosPagarTestSupport.h"
#include "inbound/financeiro/AlteracaoTitulosPagar.h"
#include "inbound/financeiro/InclusaoTitulosPagar.h"

namespace kavro::test {
namespace {

class AlteracaoTitulosDbTest : public TitulosPagarDbTest {
protected:
    // A title of the invoice: its own (origin "M") or of another origin consumed through VENCIMENTOS_NOTA.
    void titulo(int nota, int chave, const QString& origem, double valor, bool consumido = false)
    {
        // Company 1 and supplier 101 are fixed. Each arg call fills the lowest marker still left,
        // so the calls must stay in the order key, value, origin, invoice.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, VALOR, ORIGEM,"
                            " SEQUENCIAL_NOTA_ENTRADA) VALUES (%1, 1, 101, %2, '%3', %4)")
                 .arg(chave)
                 .arg(valor)
                 .arg(origem)
                 .arg(nota));
        // The link row reuses the title's key as its own key, which is why %1 stands twice and one
        // arg call fills both. The full value counts as paid.
        if (consumido)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA,"
                                " SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, VALOR_PAGO) VALUES (%1, %2, %1, 101, %3)")
                     .arg(chave)
                     .arg(nota)
                     .arg(valor));
    }
    // "key:origin:linked" of each title 9750-9799, and the VENCIMENTOS_NOTA rows left.
    QStringList estado()
    {
        // The key range limits the result to titles inserted with these fixed keys; a title
        // generated under a key outside it does not show up here.
        db::Query q(db());
        q.sql() << "SELECT T.SEQUENCIAL_TITULO_PAGAR, T.ORIGEM, T.SEQUENCIAL_NOTA_ENTRADA,"
                << " (SELECT COUNT(*) FROM KAVRO_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) VN"
                << "  FROM KAVRO_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR BETWEEN 9750 AND 9799"
                << " ORDER BY T.SEQUENCIAL_TITULO_PAGAR";
        q.open();
        QStringList out;
        // The invoice key differs from run to run, so the link is reduced to "nota" or "-". An
        // advance still linked through one VENCIMENTOS_NOTA row reads "9752:A:nota:1", and
        // "9752:A:-:0" once unlinked.
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(q.field(0).asInteger())
                       .arg(q.field(1).asString(), q.field(2).isNull() ? QStringLiteral("-") : QStringLiteral("nota"))
                       .arg(q.field(3).asInteger());
        return out;
    }
    // Moves the editor's title cursor, which decides the title a deletion acts on. The helper
    // returns void because ASSERT_TRUE needs that.
    void naLinha(int chave) { ASSERT_TRUE(editor.titulos.locate("SEQUENCIAL_TITULO_PAGAR", chave)); }
    // The title form's list finds no title (the user may not see it).
    void semDireitos()
    {
        // The earlier configuration is copied before the assignment replaces it, and runs first so
        // that the SELECT exists when the false condition is appended. That SELECT has to end
        // inside its WHERE clause.
        auto anterior = fakes->tituloPagar.configura;
        fakes->tituloPagar.configura = [anterior](FakeTituloPagar& f) {
            anterior(f);
            f.titulos.sql() << " AND 1 = 0";
        };
    }
};

TEST_P(AlteracaoTitulosDbTest, TitlesTheUserMayNotSeeAreNeitherChangedNorDeleted)
{
    const int n = nota(100);
    titulo(n, 9750, "M", 100);
    editor.abre(n);
    semDireitos();
    inbound::modificaTituloPagar(editor);
    inbound::excluiTituloPagar(editor);
    // One refusal for each call, in call order, with different wording for changing and deleting.
    EXPECT_EQ(dialogos().texts(), (QStringList{"Usuário não possui direitos para alterar este vencimento !",
                                               "Usuário não possui direitos para excluir este vencimento !"}));
    EXPECT_EQ(estado(), QStringList{"9750:M:nota:0"});
    // A refused change or deletion leaves the editor in "Modifica" with exclui still set.
    EXPECT_EQ(editor.estado_.flag, "Modifica");
    EXPECT_TRUE(editor.exclui);
}

TEST_P(AlteracaoTitulosDbTest, ChangingLocksTheTitleOfAClosedInvoice)
{
    struct Caso {
        QString situacao;
        int fechado;
    };
    // Of the four situations only "A" opens the detail form with v_nota_entrada_fechado=0; "F",
    // "C" and "R" all pass 1.
    for (const Caso& c : {Caso{"A", 0}, Caso{"F", 1}, Caso{"C", 1}, Caso{"R", 1}}) {
        const int n = nota(100);
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(c.situacao).arg(n));
        // Key 9750 is used again in each round, so the title of the previous round must go before
        // the next insert.
        exec(QStringLiteral("DELETE FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9750"));
        titulo(n, 9750, "M", 100);
        editor.abre(n);
        // Drops the calls recorded so far, leaving only those of modificaTituloPagar to compare.
        fakes->registro->chamadas.clear();
        inbound::modificaTituloPagar(editor);
        EXPECT_EQ(fakes->registro->chamadas,
                  (QStringList{"TF_Titulo_Pagar.B_AlteraClick",
                               QStringLiteral("F_Titulo_Pagar_Detalhe.ShowModal(AtivaOuDesativa=0,v_nota_entrada_fechado=%1)").arg(c.fechado)}))
            << c.situacao.toStdString();
    }
}

TEST_P(AlteracaoTitulosDbTest, AnOwnTitleIsDeletedThroughTheTitleForm)
{
    const int n = nota(200);
    titulo(n, 9750, "M", 100);
    titulo(n, 9751, "M", 100);
    editor.abre(n);
    // Moves to the second title, so that 9750 surviving proves the deletion follows the cursor and
    // does not take the first row.
    naLinha(9751);
    inbound::excluiTituloPagar(editor);
    EXPECT_EQ(estado(), QStringList{"9750:M:nota:0"});
    EXPECT_EQ(editor.titulos.recordCount(), 1);
    EXPECT_EQ(editor.habilitacoes, 1);
    EXPECT_TRUE(editor.exclui);
}

TEST_P(AlteracaoTitulosDbTest, AnAdvanceIsUnlinkedOnlyAfterTheUsersYes)
{
    const int n = nota(200);
    titulo(n, 9752, "A", 80, true);
    editor.abre(n);
    // With No, both the title's link to the invoice and its VENCIMENTOS_NOTA row stay.
    dialogos().answer(ui::Button::No);
    inbound::excluiTituloPagar(editor);
    EXPECT_EQ(dialogos().texts(), QStringList{"Deseja DESVINCULAR o título de adiantamento da Nota?"});
    EXPECT_EQ(estado(), QStringList{"9752:A:nota:1"});

    dialogos().answer(ui::Button::Yes);
    inbound::excluiTituloPagar(editor);
    // After Yes the title itself survives with its origin; only the invoice key and the
    // VENCIMENTOS_NOTA row are gone. The editor's list is then empty, which also turns exclui off.
    EXPECT_EQ(estado(), QStringList{"9752:A:-:0"});
    EXPECT_TRUE(editor.titulos.isEmpty());
    EXPECT_FALSE(editor.exclui);
}

TEST_P(AlteracaoTitulosDbTest, AContractInstalmentIsUnlinkedWithoutAQuestion)
{
    const int n = nota(200);
    titulo(n, 9753, "T", 120, true);
    editor.abre(n);
    // Origin "T" takes the same unlinking path as an advance, but no dialog appears.
    inbound::excluiTituloPagar(editor);
    EXPECT_TRUE(dialogos().texts().isEmpty());
    EXPECT_EQ(estado(), QStringList{"9753:T:-:0"});
}

TEST_P(AlteracaoTitulosDbTest, AnAutomaticFreightInvoiceLosesOrUnlinksAllItsTitlesAtOnce)
{
    regraFrete({50, 50});
    const int n = nota(300);
    titulo(n, 9754, "A", 100, true);
    titulo(n, 9755, "T", 50, true);
    editor.abre(n);
    inbound::InclusaoTitulosPagar(editor).executa();
    // Two titles were inserted as consumed, so executa must have added two more, matching the two
    // entries of regraFrete.
    ASSERT_EQ(titulosDaNota(n).size(), 4);
    editor.titulos.first();
    // A single call from the first row has to clear all four titles, and without the question that
    // an advance such as 9754 would otherwise raise.
    inbound::excluiTituloPagar(editor);
    EXPECT_TRUE(dialogos().texts().isEmpty());
    EXPECT_EQ(titulosDaNota(n), QStringList{});
    // The consumed titles remain in the table without links, while the generated ones no longer
    // belong to the invoice.
    EXPECT_EQ(estado(), (QStringList{"9754:A:-:0", "9755:T:-:0"}));
    // The cost rows of origin 'T' must disappear together with the titles.
    db::Query custo(db());
    custo.sql() << "SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND ORIGEM = 'T'";
    custo.paramByName("N").setAsFloat(n);
    custo.open();
    EXPECT_EQ(custo.field(0).asInteger(), 0);
    EXPECT_TRUE(editor.titulos.isEmpty());
}

} // namespace

// TEST_P bodies run only for an instantiated suite, so the fixture needs this line.
KAVRO_DB_TEST_SUITE(AlteracaoTitulosDbTest);

} // namespace kavro::test
