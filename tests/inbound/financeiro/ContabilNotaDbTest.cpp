/*
 * Database tests for choosing the account and the cost object of an entry invoice, by leaving the
 * edit or by using the search button. The fixture loads accounts and cost objects, then opens one
 * invoice as an editable dataset joined to their descriptions. Tests put a code in the dataset,
 * call the handler and check the message, the description and the control state. Refusals arrive
 * as a dialog text followed by Abort, and the search dialog is replaced by a function that runs
 * the SELECT and gives a fixed answer.
 */
#include "TitulosPagarTestSupport.h"
#include "inbound/financeiro/ContabilNota.h"

namespace kavro::test {
namespace {

class ContabilNotaDbTest : public TitulosPagarDbTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first, since it may skip the test. A skip only ends the base
        // SetUp, so this method has to check for it before using the database.
        TitulosPagarDbTest::SetUp();
        if (IsSkipped())
            return;
        // Account 4101 is usable, 4102 is inactive, 4103 is active but not financial, and 4104 is
        // usable like 4101 but gets two cost objects below.
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO) VALUES (4101, 'MANUTENCAO', 1, 1)");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO) VALUES (4102, 'ANTIGA', 1, 0)");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO) VALUES (4103, 'CONTABIL', 0, 1)");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO) VALUES (4104, 'RATEADA', 1, 1)");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (88, 'ABATE', 1)");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (89, 'DESOSSA', 1)");
        // The only inactive cost object, used for the refusal in sai24.
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (90, 'FECHADO', 0)");
        // CONTA holds the account code, which ties the chart to EMPENHO. Accounts 4102 and 4103
        // get no row in the chart.
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO)"
             " VALUES (9751, 1, 4101, 'MANUTENCAO', 1)");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO)"
             " VALUES (9754, 1, 4104, 'RATEADA', 1)");
        // One cost object for 4101 and two for 4104: this difference decides whether the handler
        // fills in the object itself or the user has to search.
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (9751, 88)");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (9754, 88)");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (9754, 89)");
        const int chave = nota(100);
        // The outer joins keep the invoice row while it has no account or cost object yet, and
        // provide the description columns that the tests read back.
        cabecalho.sql() << "SELECT N.*, E.DESCRICAO DESCRICAO_EMPENHO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO FROM KAVRO_MAT.NOTA_ENTRADA N"
                        << "  LEFT JOIN KAVRO_GER.EMPENHO E ON E.CODIGO_EMPENHO = N.CODIGO_EMPENHO"
                        << "  LEFT JOIN KAVRO_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = N.CODIGO_OBJETO_CUSTO"
                        << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :N";
        cabecalho.paramByName("N").setAsFloat(chave);
        upd.modifySQL() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET CODIGO_EMPENHO = :CODIGO_EMPENHO WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA";
        // Edits stay in the dataset, since no test applies them, and updatesPending can show
        // whether a handler left a change behind.
        cabecalho.setCachedUpdates(true);
        cabecalho.setUpdateObject(&upd);
        cabecalho.open();
    }
    QString sai23(int unificado, const QVariant& empenho)
    {
        // Clears the previous call's dialogs and focus count, so that each result belongs to this
        // call alone.
        dialogos().clear();
        focos = 0;
        // An earlier call can leave the dataset in edit state, so edit is called only when needed.
        if (!cabecalho.editing())
            cabecalho.edit();
        // The field is set before the handler runs, and the same value is passed as the edit's
        // text.
        cabecalho.fieldByName("CODIGO_EMPENHO").setValue(empenho);
        try {
            inbound::DBEdit23Exit(cabecalho, unificado, empenho.toString(), [this] { ++focos; });
        } catch (const Abort&) {
            // Abort means the handler refused the code, so the first dialog text becomes the
            // result; an accepted code gives an empty string.
            return dialogos().texts().value(0);
        }
        return {};
    }
    QString sai24(const QVariant& objeto)
    {
        dialogos().clear();
        if (!cabecalho.editing())
            cabecalho.edit();
        cabecalho.fieldByName("CODIGO_OBJETO_CUSTO").setValue(objeto);
        try {
            inbound::DBEdit24Exit(cabecalho, objeto.toString(), [this] { ++focos; });
        } catch (const Abort&) {
            return dialogos().texts().value(0);
        }
        return {};
    }

    // A search that runs its SELECT, notes the offered values and answers `resposta`.
    inbound::PesquisaContabil responde(QStringList& oferecidos, const QVariant& resposta)
    {
        // The list is captured by reference and must outlive the returned function, while the
        // answer is copied. The parameters are bound before the open, and coluna counts from 1
        // whereas field counts from 0.
        return [this, &oferecidos, resposta](const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula) {
            db::Query q(db());
            q.sql() << sql;
            vincula(q);
            q.open();
            for (q.first(); !q.eof(); q.next())
                oferecidos << q.field(coluna - 1).asString();
            return resposta;
        };
    }

    // Declared before cabecalho, which holds its address, so that it is destroyed after it.
    db::UpdateSQL upd;
    db::Query cabecalho{QStringLiteral("Data_Base")};
    int focos = 0;
};

TEST_P(ContabilNotaDbTest, TheAccountAndTheCostObjectAreChecked)
{
    struct Caso {
        int unificado;
        int empenho;
        QString mensagem;
    };
    // The unificado flag changes only the wording of these refusals, "Empenho" or "Conta
    // Contábil". An unknown account such as 9999 raises no message at all.
    const Caso casos[] = {
        {0, 4101, ""},
        {0, 4102, "Empenho Desativado!!"},
        {1, 4102, "Conta Contábil Desativada!!"},
        {0, 4103, "Empenho não ativado para Financeiro!!"},
        {1, 4103, "Conta Contábil não ativada para Financeiro!!"},
        {0, 9999, ""},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(sai23(c.unificado, c.empenho), c.mensagem) << c.empenho << "/" << c.unificado;
        // The focus callback runs exactly once on a refusal and not at all otherwise.
        EXPECT_EQ(focos, c.mensagem.isEmpty() ? 0 : 1) << c.empenho;
    }
    EXPECT_EQ(sai23(0, 4101), "");
    EXPECT_EQ(cabecalho.fieldByName("DESCRICAO_EMPENHO").asString(), "MANUTENCAO");
    EXPECT_EQ(sai24(88), "");
    EXPECT_EQ(cabecalho.fieldByName("DESCRICAO_OBJETO_CUSTO").asString(), "ABATE");
    EXPECT_EQ(sai24(90), "Objeto de Custo não esta Ativo!!");
    // A cost object that does not exist gets the same message as the inactive 90.
    EXPECT_EQ(sai24(777), "Objeto de Custo não esta Ativo!!");
}

TEST_P(ContabilNotaDbTest, LeavingTheEditsOutsideEditStateChangesNothing)
{
    // Both codes used here would be refused in edit state, so the absence of dialogs shows that
    // the handlers return before checking anything.
    cabecalho.cancel();
    inbound::DBEdit23Exit(cabecalho, 1, QStringLiteral("4102"), {});
    inbound::DBEdit24Exit(cabecalho, QStringLiteral("777"), {});
    EXPECT_TRUE(dialogos().texts().isEmpty());
    EXPECT_FALSE(cabecalho.editing());
    EXPECT_FALSE(cabecalho.updatesPending());
}

TEST_P(ContabilNotaDbTest, UnderTheUnifiedChartTheAccountDecidesTheCostObjects)
{
    // one cost object: filled and locked
    cabecalho.edit();
    cabecalho.fieldByName("CODIGO_EMPENHO").setAsFloat(4101);
    const auto conta = inbound::DBEdit23Exit(cabecalho, 1, QStringLiteral("4101"), {});
    // Asserted before the dereferences below, because the result and its controles can both be
    // empty.
    ASSERT_TRUE(conta && conta->controles);
    EXPECT_TRUE(conta->controles->somenteLeitura);
    EXPECT_FALSE(conta->controles->botaoHabilitado);
    // The object was never typed: 88 comes from the single cost object linked to account 4101.
    EXPECT_EQ(cabecalho.fieldByName("CODIGO_OBJETO_CUSTO").asInteger(), 88);

    // several: the search offers only those of the account
    cabecalho.fieldByName("CODIGO_EMPENHO").setAsFloat(4104);
    QStringList oferecidos;
    inbound::b_objeto_custoClick(cabecalho, 1,
                                 responde(oferecidos, 89.0),
                                 {});
    // Sorting makes the comparison independent of the order of the SELECT.
    oferecidos.sort();
    EXPECT_EQ(oferecidos, (QStringList{"88", "89"}));
    EXPECT_EQ(cabecalho.fieldByName("CODIGO_OBJETO_CUSTO").asInteger(), 89);
    EXPECT_EQ(cabecalho.fieldByName("DESCRICAO_OBJETO_CUSTO").asString(), "DESOSSA");
    // Without the unified chart the SELECT must not carry the "exists" condition, so the account
    // does not narrow the search.
    EXPECT_FALSE(inbound::sqlPesquisaObjetoCusto(false).contains("exists"));
}

TEST_P(ContabilNotaDbTest, TheAccountSearchOffersTheFinancialAccounts)
{
    for (int unificado : {0, 1}) {
        QStringList oferecidos;
        // The null answer stands for a search closed without a choice; only the offered rows
        // matter here. The inactive 4102 and the non-financial 4103 are missing in both modes.
        inbound::b_empenhoClick(cabecalho, unificado,
                                responde(oferecidos, QVariant()),
                                {});
        oferecidos.sort();
        EXPECT_EQ(oferecidos, (QStringList{"4101", "4104"})) << unificado;
    }
    // Inserted after the loop, whose lists would otherwise differ between the modes. Having no
    // CONTA_CONTABIL row, 4105 is offered only when unificado is 0.
    exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO) VALUES (4105, 'SEM PLANO', 1, 1)");
    QStringList semPlano, comPlano;
    for (auto [unificado, lista] : {std::pair{0, &semPlano}, std::pair{1, &comPlano}})
        inbound::b_empenhoClick(cabecalho, unificado,
                                responde(*lista, QVariant()),
                                {});
    EXPECT_TRUE(semPlano.contains("4105"));
    EXPECT_FALSE(comPlano.contains("4105"));
}

} // namespace

KAVRO_DB_TEST_SUITE(ContabilNotaDbTest);

} // namespace kavro::test
