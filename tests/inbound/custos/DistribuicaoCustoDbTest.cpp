/*
 * Runs the rules for distributing an invoice's cost over accounts and cost objects against a real
 * database. The fixture seeds employees, accounts, cost objects and a small chart, then opens the
 * invoice's cost rows in a query with cached updates. Most tests insert rows by plain SQL, call a
 * rule function on the current row and compare the text that recusa captures. The rules read the
 * open datasets, so the helpers reopen them after each insert, and a test that needs a given row
 * must move the cursor to it first. One test at the end is pure arithmetic and needs no database.
 */
#include "TitulosPagarTestSupport.h"
#include "framework/widgets/FormFactory.h"
#include "inbound/custos/DistribuicaoCusto.h"

namespace kavro::test {
namespace {

using inbound::CampoCusto;

// Fixture holding one invoice of 1000, its cost rows and the dialog the row checks consult. The
// base class supplies the editor with its title list, the scripted dialogs and exec.
class DistribuicaoCustoDbTest : public TitulosPagarDbTest {
protected:
    void SetUp() override
    {
        TitulosPagarDbTest::SetUp();
        // A skip in the base SetUp leaves just that function, so it has to be asked for again
        // here; otherwise the inserts would run without a usable database.
        if (IsSkipped())
            return;
        // The first flag lets the employee change and delete distributions; the second, 0 here,
        // would let him do so even with approved titles. The rights test flips both.
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO)"
             " VALUES (9750, 'ANA', 'ANA', 1, 0)");
        // Account 4101 hangs on the group of type D and 4102 on the one of type R, which is what
        // makes 4102 fail the group check.
        exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (9750, 'DESPESAS', 'D')");
        exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (9751, 'RECEITAS', 'R')");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO)"
             " VALUES (4101, 'MANUTENCAO', 1, 1, 9750)");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO)"
             " VALUES (4102, 'VENDAS', 1, 1, 9751)");
        exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, TIPO_EMPENHO_FINANCEIRO, ATIVO, CODIGO_GRUPO_EMPENHO)"
             " VALUES (4100, 'GRUPO DE CONTAS', 1, 1, 9750)");
        // Both cost objects are active, but just 88 is linked to the employee and to account 4101.
        // That leaves 89 as the one not permitted.
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (88, 'ABATE', 1)");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (89, 'DESOSSA', 1)");
        exec("INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (88, 9750)");
        exec("INSERT INTO KAVRO_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (4101, 1, 88)");
        // the chart: 4100 has the sub-account 4101; 4101 takes cost object 88
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO) VALUES (9750, 1, 4100, 'GRUPO')");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ID_CONTA_CONTABIL_PAI, POSSUI_CENTRO_CUSTO)"
             " VALUES (9751, 1, 4101, 'MANUTENCAO', 9750, 1)");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (9751, 88)");
        // The invoice total of 1000 is the base of the balances below: 399.99 distributed leaves
        // 600.01.
        chave = nota(1000);
        distribuicao.sql() = inbound::DistribuicaoCustoSql::distribuicaoCusto();
        inbound::DistribuicaoCustoSql::preparaUpdDistribuicaoCusto(upd);
        // With cached updates an appended row stays in memory, so tests can fill it, check it and
        // cancel it without touching the table.
        distribuicao.setCachedUpdates(true);
        distribuicao.setUpdateObject(&upd);
        abreDistribuicao();
        // The factory returns the interface; the row-check test casts it to FakeCusto to set the
        // dialog's state directly.
        dialogo = framework::FormFactory<inbound::INota_Entrada_Detalhe_Custo_Novo>::create();
    }
    // Closing first lets the key be bound again and makes the query fetch rows that were inserted
    // by SQL behind its back.
    void abreDistribuicao()
    {
        distribuicao.close();
        distribuicao.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(chave);
        distribuicao.open();
    }
    // Inserts a cost row directly, past the rules under test, with cost object 88 each time. The
    // reopening puts the new row in the dataset the rules read.
    void linha(int id, double valor, const QString& origem = QStringLiteral("M"), int empenho = 4101)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO,"
                            " CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (%1, %2, %3, 88, %4, '%5')")
                 .arg(id)
                 .arg(chave)
                 .arg(empenho)
                 .arg(valor)
                 .arg(origem));
        abreDistribuicao();
    }
    // Adds a title of 10 to the invoice and reloads the editor, since the checks look at
    // editor.titulos and not at the table. The two-string arg fills %2 with the origin and %3 with
    // the approval state, in the reverse order of the parameters.
    void tituloAprovado(int seq, const QString& situacao, const QString& origem)
    {
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, ORIGEM, SITUACAO_APROVACAO,"
                            " SEQUENCIAL_NOTA_ENTRADA, DATA_VENCIMENTO) VALUES (%1, 1, 10, '%2', '%3', %4, NULL)")
                 .arg(seq)
                 .arg(origem, situacao)
                 .arg(chave));
        editor.abre(chave);
    }
    // The message of a refused check; empty when it passes.
    QString recusa(const std::function<void()>& f)
    {
        // Texts of an earlier check must go, or the first entry read below could belong to that
        // one.
        dialogos().clear();
        try {
            f();
        } catch (const Abort&) {
            // A refusal without a message gets its own marker, so it can't be mistaken for a check
            // that passed. Exceptions other than Abort go through and fail the test.
            return dialogos().texts().value(0, QStringLiteral("(silêncio)"));
        }
        return {};
    }

    int chave = 0;
    // Declared before the query that keeps a pointer to it: members are destroyed in reverse
    // order, so the query goes first.
    db::UpdateSQL upd;
    db::Query distribuicao{QStringLiteral("Data_Base")};
    std::unique_ptr<inbound::INota_Entrada_Detalhe_Custo_Novo> dialogo;
};

TEST_P(DistribuicaoCustoDbTest, ANewRowProposesExactlyWhatIsLeft)
{
    linha(9760, 399.99);
    distribuicao.append();
    // 1000 less the 399.99 of the stored row gives 600.01, and the new row is marked as manual
    // with origin M.
    inbound::novaLinhaDistribuicao(distribuicao, chave);
    EXPECT_DOUBLE_EQ(distribuicao.fieldByName("VALOR").asFloat(), 600.01);
    EXPECT_EQ(distribuicao.fieldByName("ORIGEM").asString(), "M");
    distribuicao.cancel();

    // an ICMS transfer of total 0 distributes its credited ICMS
    exec("UPDATE KAVRO_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_TRANSFERENCIA_ICMS = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    const int transferencia = nota(0);
    // Two tax rows differ in CODIGO_TIPO_TRIBUTACAO. The one with 1 counts and the one with 2 does
    // not, so 180.50 is expected and not 279.50.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
                        " CODIGO_TIPO_TRIBUTACAO, IMPOSTO_CREDITADO) VALUES (9761, %1, 1, 1, 180.50)").arg(transferencia));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO,"
                        " CODIGO_TIPO_TRIBUTACAO, IMPOSTO_CREDITADO) VALUES (9762, %1, 1, 2, 99)").arg(transferencia));
    EXPECT_DOUBLE_EQ(inbound::totalCusto(transferencia).aDistribuir, 180.50);
}

// The check takes the cost system's date, the entry date and the pair of distributed and remaining
// amounts.
TEST_P(DistribuicaoCustoDbTest, AddingIsRefusedWithNothingLeftOrBeforeTheCostSystem)
{
    const QDate entrada(2026, 12, 1);
    // The entry is one day older than the cost system's date, so it is refused although 100 is
    // left.
    EXPECT_EQ(recusa([&] { inbound::verificaInclusaoDistribuicao({2026, 12, 2}, entrada, {0, 100}); }),
              "Data de Entrada menor que a Data do Sistema de Custo!!!");
    // Equal dates pass the first rule, which lets the missing balance be the reason of the
    // refusal.
    EXPECT_EQ(recusa([&] { inbound::verificaInclusaoDistribuicao({2026, 12, 1}, entrada, {1000, 0}); }),
              "Não há mais Saldo a ser Distribuído!!!");
    // An empty system date switches the date rule off. Nothing left is no obstacle either while
    // nothing has been distributed, as with an invoice of total 0.
    EXPECT_EQ(recusa([&] { inbound::verificaInclusaoDistribuicao({}, entrada, {0, 0}); }), "");
    // The same refusal with the pair computed from the database: 1000 of 1000 distributed.
    linha(9760, 1000);
    EXPECT_EQ(recusa([&] { inbound::verificaInclusaoDistribuicao({}, entrada, inbound::totalCusto(chave)); }),
              "Não há mais Saldo a ser Distribuído!!!");
}

TEST_P(DistribuicaoCustoDbTest, RowsOfTheItemsCanBeNeitherChangedNorDeleted)
{
    // Origin A marks a row that comes from the items. Changing it gives a message, while deleting
    // it is refused silently.
    linha(9760, 100, "A", 4102);
    EXPECT_EQ(recusa([&] { inbound::verificaAlteracaoDistribuicao(distribuicao, editor.titulos, chave); }),
              "Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item.\r"
              "Caso deseje alterá-lo, verifique as configurações de Conta Contábil e Objeto de Custo do Material!");
    EXPECT_FALSE(inbound::excluiHabilitadoCusto(distribuicao.fieldByName("ORIGEM").asString()));
    EXPECT_EQ(recusa([&] { inbound::verificaExclusaoDistribuicao(distribuicao, editor.titulos); }), "(silêncio)");

    // a manual row of an account the items' distribution also charges
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA) VALUES (9770, %1)").arg(chave));
    exec("INSERT INTO KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO,"
         " CODIGO_EMPENHO, VALOR) VALUES (9770, 9770, 88, 4101, 50)");
    linha(9761, 50, "M", 4101);
    // The check judges the current row, so the cursor must stand on the manual one and not on the
    // item row inserted before.
    ASSERT_TRUE(distribuicao.locate("ID_NOTA_ENTRADA_CUSTO", 9761));
    // The ending of this text differs from the first refusal, which shows that the shared account
    // 4101 was the cause and not the origin.
    EXPECT_EQ(recusa([&] { inbound::verificaAlteracaoDistribuicao(distribuicao, editor.titulos, chave); }),
              "Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item. "
              "Por favor, altere a distribuição pelo item !");
}

TEST_P(DistribuicaoCustoDbTest, TheEmployeesRightsAndTheApprovedTitles)
{
    linha(9760, 100);
    EXPECT_EQ(recusa([&] { inbound::verificaAlteracaoDistribuicao(distribuicao, editor.titulos, chave); }), "");
    // Without this right both changing and deleting are refused, each with its own text.
    exec("UPDATE KAVRO_RH.FUNCIONARIO SET PERMITE_EXCLUIR_DISTRIB_FIN = 0");
    EXPECT_EQ(recusa([&] { inbound::verificaAlteracaoDistribuicao(distribuicao, editor.titulos, chave); }),
              "Usuário não possui permissão para alterar a Distribuição Financeira !");
    EXPECT_EQ(recusa([&] { inbound::verificaExclusaoDistribuicao(distribuicao, editor.titulos); }),
              "Usuário não possui permissão para excluir a Distribuição Financeira !");
    // An employee that can't be found counts as one without the right.
    exec("DELETE FROM KAVRO_RH.FUNCIONARIO");
    EXPECT_EQ(recusa([&] { inbound::verificaExclusaoDistribuicao(distribuicao, editor.titulos); }),
              "Usuário não possui permissão para excluir a Distribuição Financeira !");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO)"
         " VALUES (9750, 'ANA', 'ANA', 1, 0)");

    // payment approval: an approved title anywhere in the list blocks; origin "P" never does
    exec("UPDATE KAVRO.CONFIG_KAVRO SET APROVACAO_PAGAMENTO = 1");
    // Neither title blocks: the first is approved but has origin P, the second has origin M but
    // state N.
    tituloAprovado(9780, "A", "P");
    tituloAprovado(9781, "N", "M");
    EXPECT_EQ(recusa([&] { inbound::verificaAlteracaoDistribuicao(distribuicao, editor.titulos, chave); }), "");
    tituloAprovado(9782, "V", "M");
    // The blocking title was added third. Starting from row 1 and from row 3 shows that the whole
    // list is searched, whatever the cursor points at.
    for (int linhaAtual : {1, 3}) {
        editor.titulos.setRecNo(linhaAtual);
        EXPECT_EQ(recusa([&] { inbound::verificaAlteracaoDistribuicao(distribuicao, editor.titulos, chave); }),
                  "Usuário não possui permissão para alterar a Distribuição Financeira de Títulos Aprovados ou Vistados !")
            << linhaAtual;
        EXPECT_EQ(recusa([&] { inbound::verificaExclusaoDistribuicao(distribuicao, editor.titulos); }),
                  "Usuário não possui permissão para excluir a Distribuição Financeira de Títulos Aprovados ou Vistados !")
            << linhaAtual;
        // The search must put the cursor back, or the user's selected title would change with a
        // mere check.
        EXPECT_EQ(editor.titulos.recNo(), linhaAtual);
    }
    // The second right lifts the block although the title with state V is still in the list.
    exec("UPDATE KAVRO_RH.FUNCIONARIO SET ALTERAR_DISTRIBUICAO = 1");
    EXPECT_EQ(recusa([&] { inbound::verificaExclusaoDistribuicao(distribuicao, editor.titulos); }), "");
}

TEST_P(DistribuicaoCustoDbTest, TheRowChecksInBothChartModes)
{
    auto* custo = dynamic_cast<FakeCusto*>(dialogo.get());
    // An ASSERT is needed here because the cases below dereference the pointer.
    ASSERT_NE(custo, nullptr);
    struct Caso {
        const char* nome;
        int unificado;             // the editor's and the dialog's chart mode
        int empenho, objeto;       // 0: none
        int conta;                 // CONTA typed; 0: none
        int possuiCabecalho;       // possui_objeto_custo of the header's account
        // An empty list means that the dialog's account query gets no record.
        std::vector<double> contaDialogo;  // possui_objeto_custo, possui_centro_custo, codigo_conta_contabil
        QString mensagem;
        // Empty when the refusal moves the focus nowhere, which holds for several of the refusals
        // too.
        std::optional<CampoCusto> foco;
    };
    // The first five cases use the classic chart, the others the unified one. Cost object 89 shows
    // how the header matters: with one cost object in the header's account it passes, with two it
    // is refused as not the user's, and with none the missing link to the account is reported.
    const Caso casos[] = {
        {"allowed cost object of the account", 0, 4101, 88, 0, 0, {}, "", {}},
        {"a cost object not the user's", 0, 4101, 89, 0, 0, {}, "Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!",
         CampoCusto::ObjetoCusto},
        {"an account of the wrong group", 0, 4102, 0, 0, 0, {},
         "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !", {}},
        {"an unknown chart account", 0, 4101, 0, 9999, 0, {}, "Conta Contábil inválida !", CampoCusto::Conta},
        {"a chart account with sub-accounts", 0, 4101, 0, 4100, 0, {}, "Conta Contábil não é do último nível !", CampoCusto::Conta},
        {"unified: allowed", 1, 4101, 88, 4101, 2, {1, 1, 9751}, "", {}},
        {"unified: not the user's, the header has one cost object", 1, 4101, 89, 0, 1, {0, 1, 9751}, "", {}},
        {"unified: not the user's, the header has several", 1, 4101, 89, 0, 2, {2, 1, 9751},
         "Objeto Custo e Conta Contábil não cadastrados ou não permitido para o usuário!", CampoCusto::ObjetoCusto},
        {"unified: a cost object not linked to the account", 1, 4101, 89, 0, 0, {1, 1, 9751},
         "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ", {}},
        {"unified: an account without cost objects", 1, 4101, 88, 0, 0, {0, 0, 9751},
         "Objeto de Custo não Permitido! A Conta Contábil 4101 não requer Objeto de Custo! Verifique o Cadastro de Plano de Contas !", {}},
        {"unified: an account not of the last level", 1, 4100, 0, 0, 0, {0, 1, 9750},
         "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! "
         "É necessário configurá-la no cadastro de Plano de Contas! ",
         {}},
    };
    for (const Caso& c : casos) {
        custo->plano_contas_unificado = c.unificado;
        // Reopening drops the record appended for the previous case, so no case sees another one's
        // account.
        custo->contaContabil.close();
        custo->contaContabil.open();
        if (!c.contaDialogo.empty())
            custo->contaContabil.appendRecord({c.contaDialogo[0], c.contaDialogo[1], c.contaDialogo[2]});
        distribuicao.append();
        // The defaults come first and the case's values overwrite them; a 0 in the case leaves the
        // field as the defaults left it.
        inbound::novaLinhaDistribuicao(distribuicao, chave);
        if (c.empenho)
            distribuicao.fieldByName("CODIGO_EMPENHO").setAsFloat(c.empenho);
        if (c.objeto)
            distribuicao.fieldByName("CODIGO_OBJETO_CUSTO").setAsFloat(c.objeto);
        if (c.conta)
            distribuicao.fieldByName("CONTA").setAsFloat(c.conta);
        std::optional<CampoCusto> focado;
        const inbound::LinhaCusto contexto{double(chave), 1, c.unificado, c.possuiCabecalho, custo->plano_contas_unificado,
                                           [custo](double codigoEmpenho) {
                                               custo->verifica_conta_contabil(codigoEmpenho);
                                               return inbound::contaDialogoCusto(custo->Q_ContaContabil());
                                           }};
        EXPECT_EQ(recusa([&] { inbound::verificaLinhaDistribuicao(distribuicao, contexto, [&](CampoCusto f) { focado = f; }); }),
                  c.mensagem)
            << c.nome;
        EXPECT_EQ(focado, c.foco) << c.nome;
        // A passing check also writes to the row: the typed account 4101 is resolved to its ledger
        // id 9751.
        if (c.mensagem.isEmpty() && c.conta) {
            EXPECT_EQ(distribuicao.fieldByName("CODIGO_CONTA_CONTABIL").asInteger(), 9751) << c.nome;
        }
        // The row must not stay in the cached set, or the next case would start with it.
        distribuicao.cancel();
    }
}

// Without rows the result is 150, which equals 301 / 2 cut to an integer, where the row formula
// would give 96. Rows count up to ten, so 25 rows give 20 + 60 + 18 + 190 - 2 = 286. The last line
// shows a lower limit: the formula gives 18 and 115 comes back.
TEST(DistribuicaoCustoAltura, TheGroupBoxHeight)
{
    EXPECT_EQ(inbound::alturaGrupoCusto(301, 0, 20, 60, 18, 19), 150);
    EXPECT_EQ(inbound::alturaGrupoCusto(301, 3, 20, 60, 18, 19), 20 + 60 + 18 + 3 * 19 - 2);
    EXPECT_EQ(inbound::alturaGrupoCusto(301, 25, 20, 60, 18, 19), 20 + 60 + 18 + 10 * 19 - 2);
    EXPECT_EQ(inbound::alturaGrupoCusto(301, 1, 5, 5, 5, 5), 115);
}

} // namespace

// A TEST_P body runs only when its suite is instantiated; the plain TEST above needs no such line.
KAVRO_DB_TEST_SUITE(DistribuicaoCustoDbTest);

} // namespace kavro::test
