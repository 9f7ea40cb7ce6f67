// The invoice editor's payable-titles tab on the real title forms, as the plug-in's load stage
// installs them: it adds a title (with and without the automatic insertion), changes one (another
// company's is not found) and deletes one.
#include "TitulosPagarTestSupport.h"
#include "framework/widgets/FormFactory.h"
#include "inbound/financeiro/AlteracaoTitulosPagar.h"
#include "inbound/financeiro/InclusaoTitulosPagar.h"
#include "payables/ITitulosPagar.h"
#include "payables/U_Titulo_Pagar.h"

#include <QAbstractButton>
#include <QDialog>

namespace kavro::test {
namespace {

// Both tests share one scripted-dialog object and the base's editor. An answer has to be queued
// before the call that opens the dialog, because the call does not return until the dialog has
// been answered.
class TitulosPagarPluginDb : public TitulosPagarDbTest {
protected:
    void SetUp() override
    {
        TitulosPagarDbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so without this check the
        // inserts below would still run.
        if (IsSkipped())
            return;
        payables::registraTitulosPagar();
        exec("INSERT INTO KAVRO_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (1, 'REAL')");
        exec("UPDATE KAVRO_VEN.ENTIDADE SET ATIVA = 1");
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, VISUALIZAR_TITULO_PAGAR) VALUES (1, 'Ana', 'ANA', 1)");
    }
    // The detail form's save clicked, after `antes` ran on the list's title.
    void gravaNoDetalhe(std::function<void(db::Query&)> antes = {})
    {
        // The script runs later, when the detail form opens, so it keeps its own copy of antes.
        dialogos().answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [antes](QDialog& d) {
            db::Query& t = payables::F_Titulo_Pagar->Q_TituloPagar();
            if (antes)
                antes(t);
            // The click runs the form's own save before result() is read, so the dialog closes
            // with the outcome the form set and not one chosen here.
            d.findChild<QAbstractButton*>(QStringLiteral("B_Grava"))->click();
            return d.result();
        });
    }
    void adiciona()
    {
        inbound::InclusaoTitulosPagar inclusao(editor);
        inclusao.executa();
    }
    QVariant doTitulo(const char* coluna, double chave)
    {
        return valorDe(QStringLiteral("SELECT %1 FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %2").arg(QLatin1String(coluna)).arg(chave));
    }
    // Gives a null value both when no row matches and when the column is null. The delete test
    // relies on the first case. Each call opens a new query, so it sees the stored row and not the
    // editor's dataset.
    QVariant valorDe(const QString& sql)
    {
        db::Query q(db());
        q.sql() << sql;
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }
};

TEST_P(TitulosPagarPluginDb, TheEditorAddsATitleOnTheRealForms)
{
    for (const int automatico : {0, 1}) {
        SCOPED_TRACE(automatico);
        exec(QStringLiteral("UPDATE KAVRO.CONFIG_KAVRO SET INSERE_TITULO_AUTOMATICO_NF = %1").arg(automatico));
        const int n = nota(1000);
        QString estadoNoDetalhe;
        // The references captured here stay valid because adiciona() runs the dialog within the
        // same pass.
        gravaNoDetalhe([&](db::Query& t) {
            estadoNoDetalhe = t.state() == db::DatasetState::Insert ? QStringLiteral("insert") : QStringLiteral("edit");
            EXPECT_EQ(t.fieldByName("ORIGEM").asString(), QStringLiteral("M"));
            EXPECT_EQ(t.fieldByName("VALOR").asFloat(), 1000);
            EXPECT_EQ(t.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asFloat(), n);
            t.fieldByName("OBSERVACAO").setAsString(QStringLiteral("pelo detalhe"));
        });
        adiciona();
        // The string stays empty if the detail form never opened, so this also proves that the
        // script ran. With automatic insertion the title already exists and is edited; without it
        // the form is still inserting.
        EXPECT_EQ(estadoNoDetalhe, automatico ? QStringLiteral("edit") : QStringLiteral("insert"));
        const QStringList titulos = titulosDaNota(n);
        // Exactly one title: the automatic insertion followed by the detail's save must not leave
        // two. A failure prints the dialogs that were shown.
        ASSERT_EQ(titulos.size(), 1) << dialogos().texts().join(QLatin1Char('|')).toStdString();
        const double chave = valorDe(QStringLiteral("SELECT MAX(SEQUENCIAL_TITULO_PAGAR) FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                                         .arg(n))
                                 .toDouble();
        EXPECT_EQ(doTitulo("OBSERVACAO", chave).toString(), QStringLiteral("pelo detalhe"));
        EXPECT_EQ(doTitulo("USUARIO_CRIACAO", chave).toString(), QStringLiteral("ANA"));
        EXPECT_EQ(doTitulo("TIPO_DESCONTO", chave).toString(), QStringLiteral("P"));
        EXPECT_EQ(payables::F_Titulo_Pagar, nullptr) << "the list form is freed";
    }
}

TEST_P(TitulosPagarPluginDb, TheEditorChangesAndDeletesTitlesOnTheRealForms)
{
    // Both titles belong to this invoice, so the editor lists them together; 9770 is of company 1
    // and 9771 of company 3. They are inserted before the editor opens the invoice.
    const int n = nota(1000);
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR,"
                        " VALOR, ORIGEM, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO,"
                        " NUMERO_TITULO, TIPO_DESCONTO) VALUES (9770, 1, 1, 101, 400, 'M', %1, 9750, 1, '2026-01-02', '2026-02-02', 'A', 'P')")
             .arg(n));
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR,"
                        " VALOR, ORIGEM, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ESPECIE_TITULO, CODIGO_INDICE, DATA_EMISSAO, DATA_VENCIMENTO,"
                        " NUMERO_TITULO, TIPO_DESCONTO) VALUES (9771, 3, 3, 101, 100, 'M', %1, 9750, 1, '2026-01-02', '2026-02-02', 'B', 'P')")
             .arg(n));
    editor.abre(n);

    // The calls below take only the editor, so the row the cursor stands on decides which title
    // they act on.
    ASSERT_TRUE(editor.titulos.locate("SEQUENCIAL_TITULO_PAGAR", 9770));
    gravaNoDetalhe([](db::Query& t) {
        EXPECT_EQ(t.state(), db::DatasetState::Edit);
        t.fieldByName("NUMERO_TITULO").setAsString(QStringLiteral("A-1"));
    });
    inbound::modificaTituloPagar(editor);
    EXPECT_EQ(doTitulo("NUMERO_TITULO", 9770).toString(), QStringLiteral("A-1"));

    ASSERT_TRUE(editor.titulos.locate("SEQUENCIAL_TITULO_PAGAR", 9771));
    // No detail answer is queued, since a title of company 3 must end in the message and not in
    // the form.
    inbound::modificaTituloPagar(editor);
    EXPECT_TRUE(dialogos().texts().contains(QStringLiteral("Usuário não possui direitos para alterar este vencimento !")));

    // The cursor still stands on 9771, so it has to go back or the delete would aim at the wrong
    // title.
    ASSERT_TRUE(editor.titulos.locate("SEQUENCIAL_TITULO_PAGAR", 9770));
    dialogos().answer(ui::Button::Yes);
    inbound::excluiTituloPagar(editor);
    // The column read is the key itself, so null here means the row is gone.
    EXPECT_TRUE(doTitulo("SEQUENCIAL_TITULO_PAGAR", 9770).isNull()) << dialogos().texts().join(QLatin1Char('|')).toStdString();
}

KAVRO_DB_TEST_SUITE(TitulosPagarPluginDb);

} // namespace
} // namespace kavro::test
