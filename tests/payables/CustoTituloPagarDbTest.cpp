// The cost distribution of a payable title without its forms: the user's rights as a table, the
// share's save rules in both chart modes, the minimum term, the invoice lock, the new share's
// value, the total check, the apportionment table and the stand-ins that write shares.
#include "TitulosPagarTeste.h"

#include "payables/CustoTituloPagar.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Sequences.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Fixture for the share tests. SetUp fills the tables and ties three objects together: custo holds
// the shares of title 1 as a dataset, conta follows the unified account, and titulo1 describes the
// title to the save rules. A test changes titulo1 or conta, posts through posta() and reads back
// the message or the stored rows.
class CustoTituloPagarDb : public TitulosPagarTeste {
protected:
    void SetUp() override
    {
        TitulosPagarTeste::SetUp();
        // A skip raised in the base SetUp only returns from that function. Without this check the
        // inserts below would still run, with no usable database behind them.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN, ALTERAR_DISTRIBUICAO)"
             " VALUES (1, 'João', 'JOAO', 1, 1)");
        exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'Despesas', 'D')");
        exec("INSERT INTO KAVRO_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (2, 'Receitas', 'R')");
        // Each empenho but 3101 and 3105 is there to break one rule: 3102 belongs to the revenue
        // group, 3103 gets no EMPENHO_CONTA row, 3104 is inactive and 3107 has a child account in
        // the unified chart. 3105 is a second valid one, for tests that need a change of empenho.
        for (const char* e : {"(3101, 'Material de consumo', 1, 1, 1)", "(3102, 'Receita de venda', 1, 1, 2)", "(3103, 'Sem objeto', 1, 1, 1)",
                              "(3104, 'Inativo', 0, 1, 1)", "(3105, 'Manutenção', 1, 1, 1)",
                              "(3107, 'Sintética', 1, 1, 1)"})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO, CODIGO_GRUPO_EMPENHO)"
                                " VALUES %1").arg(QLatin1String(e)));
        // Object 12 is inactive and is also left out of the employee's objects below. Object 13 is
        // active and belongs to the employee but has no EMPENHO_CONTA row, so the classic chart
        // never ties it to an empenho.
        for (const char* o : {"(10, 'Abate', 1)", "(11, 'Desossa', 1)", "(12, 'Parado', 0)", "(13, 'Graxaria', 1)"})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES %1").arg(QLatin1String(o)));
        for (int o : {10, 11, 13})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (%1, 1)").arg(o));
        for (const char* ec : {"(3101, 1, 10)", "(3101, 1, 11)", "(3101, 1, 0)", "(3101, 1, 12)", "(3102, 1, 10)", "(3104, 1, 10)",
                               "(3105, 1, 10)"})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.EMPENHO_CONTA (CODIGO_EMPENHO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES %1").arg(QLatin1String(ec)));
        // the unified chart: 3101 of company 1 takes objects 10, 11 and 12; 3109 (no empenho) takes 13;
        // 3101 of company 3 takes 13; 3107 has a child account
        for (const char* c : {"(500, 1, 3101, 'Consumo', NULL, 1)", "(501, 1, 3109, 'Outra', NULL, 1)", "(503, 3, 3101, 'Consumo 3', NULL, 1)",
                              "(504, 1, 3107, 'Sintética', NULL, 0)", "(505, 1, 3108, 'Analítica', 504, 0)"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, ID_CONTA_CONTABIL_PAI,"
                                " POSSUI_CENTRO_CUSTO) VALUES %1").arg(QLatin1String(c)));
        for (const char* l : {"(500, 10)", "(500, 11)", "(500, 12)", "(501, 13)", "(503, 13)"})
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES %1").arg(QLatin1String(l)));
        // Stores the title whose key, value and due date the later checks rely on: 1000 is the
        // amount to distribute, and the date is the one repeated in titulo1.
        titulo(1, 1000, "2026-03-10");
        // new share keys above the ones the tests write
        db::Migration m;
        m.version = 9441;
        m.name = QStringLiteral("9441_chaves_teste.sql");
        // The restart at 1000 leaves the low keys to rows inserted by hand. The apportionment test
        // uses this gap to tell a key drawn from the sequence from one written by a test.
        m.script = QStringLiteral("ALTER SEQUENCE KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR RESTART WITH 1000;\n");
        db::migrate(db(), {m});
        montaCustoTituloPagar(custo, upd);
        // A plain pointer to the fixture's own dataset: conta writes the cost object into the
        // current share through it, so custo has to stay alive as long as conta is used.
        conta.custo = &custo;
        conta.empresa = 1;
        // Runs the save rules at every post. The lambda captures the fixture and not copies, so a
        // test may change titulo1 or conta after SetUp and the next post is judged by the new
        // values. A refused share leaves through Abort, before the row is accepted.
        custo.beforePost = [this](db::Query& q) { verificaCustoTitulo(q, titulo1, conta); };
        abreCustos();
        // Filled by hand and not read from the database. A test that wants the rules to see
        // another invoice, origin or settlement date changes this object, not just the table.
        titulo1.titulo = 1;
        titulo1.empresa = 1;
        titulo1.empresaLocal = 1;
        titulo1.fornecedor = 10;
        titulo1.numeroTitulo = QStringLiteral("N1");
        titulo1.origem = QStringLiteral("M");
        titulo1.emissao = QDate(2026, 1, 1);
        titulo1.vencimento = QDate(2026, 3, 10);
    }

    // Also called in the middle of a test, to bring in shares inserted by direct SQL, which an
    // already open dataset would not show. The parameter is bound between close and open so that
    // the new read uses it.
    void abreCustos()
    {
        custo.close();
        custo.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(1);
        custo.open();
    }

    // Posts a new share of the title; the last message's kind and text, empty when it was saved.
    std::pair<ui::MessageKind, QString> posta(const QVariant& empenho, const QVariant& objeto, double valor = 100)
    {
        // Collects the messages in place of real dialogs, so a refusal can be read after the call
        // and nothing waits for a user.
        ui::ScopedScriptedDialogs d;
        custo.insert();
        // A key is drawn even when the share is refused afterwards, which leaves gaps. Keys still
        // rise from post to post, so ordering by them gives the posting order.
        custo.fieldByName(QStringLiteral("ID_CUSTO_TITULO_PAGAR")).setAsFloat(db::nextSequenceValue(db(), QStringLiteral("KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR")));
        custo.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(1);
        custo.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setValue(empenho);
        custo.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(objeto);
        custo.fieldByName(QStringLiteral("VALOR")).setAsFloat(valor);
        // In the unified mode the account is looked up before posting, because the save rules
        // receive this same conta along with the title. The call comes after the fields are
        // filled, as it works on the current share. A null empenho reaches it as 0.
        if (conta.unificado == 1)
            conta.verifica_conta_contabil(empenho.toDouble());
        // Abort is the expected way out of a refusal and says nothing itself; the result comes
        // from the collected messages. Any other exception passes through and fails the test.
        try {
            custo.post();
        } catch (const Abort&) {
        }
        // A refused post leaves the dataset in insert state. Cancelling drops that row, so the
        // next call starts afresh and a later applyUpdates writes accepted shares alone.
        if (custo.state() == db::DatasetState::Insert)
            custo.cancel();
        // With no message the kind is a mere filler, so callers compare the text first and look at
        // the kind only when there is text.
        if (d.shown().empty())
            return {ui::MessageKind::Information, QString()};
        return {d.shown().back().kind, d.shown().back().text};
    }

    db::Query custo{QStringLiteral("Data_Base")};
    db::UpdateSQL upd;
    ContaCustoTitulo conta;
    TituloCusto titulo1;
};

// The two digits of funcionario are PERMITE_EXCLUIR_DISTRIB_FIN and ALTERAR_DISTRIBUICAO. The
// first is needed for all three actions, not just for deleting. The second counts only when
// approval is on, the situation is A or V and the origin is not P: "1, 0" is refused for A with
// origin M, yet passes for A with origin P.
TEST_P(CustoTituloPagarDb, RightsAsATable)
{
    struct Caso {
        const char* nome;
        const char* funcionario;   // the employee row's rights, or none
        int aprovacao;
        const char* situacao;
        const char* origem;
        const char* mensagem;      // the refusal after "Usuário não possui permissão para excluir a Distribuição Financeira"
    };
    const Caso casos[] = {
        {"sem permissão", "0, 1", 0, "", "M", " !"},
        {"sem funcionário", nullptr, 0, "", "M", " !"},
        {"sem aprovação", "1, 0", 0, "A", "M", nullptr},
        {"pendente", "1, 0", 1, "N", "M", nullptr},
        {"previsão", "1, 0", 1, "A", "P", nullptr},
        {"aprovado sem direito", "1, 0", 1, "A", "M", " de Títulos Aprovados ou Vistados !"},
        {"vistado sem direito", "1, 0", 1, "V", "D", " de Títulos Aprovados ou Vistados !"},
        {"aprovado com direito", "1, 1", 1, "A", "M", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both tables are emptied and written again for every case, so the case without an
        // employee row really has none and the approval setting is never inherited.
        exec("DELETE FROM KAVRO_RH.FUNCIONARIO");
        exec("DELETE FROM KAVRO.CONFIG_KAVRO");
        exec(QStringLiteral("INSERT INTO KAVRO.CONFIG_KAVRO (ID_CONFIG, MOEDA_NACIONAL, APROVACAO_PAGAMENTO) VALUES (1, 1, %1)").arg(c.aprovacao));
        if (c.funcionario)
            exec(QStringLiteral("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, PERMITE_EXCLUIR_DISTRIB_FIN,"
                                " ALTERAR_DISTRIBUICAO) VALUES (1, 'João', 'JOAO', %1)").arg(QLatin1String(c.funcionario)));
        // The three actions must give the same answer for the same rights; just the verb in the
        // message changes, which is why it is put together from palavra.
        for (const auto& [acao, palavra] : {std::pair{AcaoDistribuicao::Adicionar, "adicionar"}, std::pair{AcaoDistribuicao::Alterar, "alterar"},
                                            std::pair{AcaoDistribuicao::Excluir, "excluir"}}) {
            ui::ScopedScriptedDialogs d;
            // Starts as false so that a refusal counts the same whether the function returns false
            // or leaves through Abort.
            bool permitido = false;
            try {
                permitido = verificaPermissaoDistribuicao(acao, QLatin1String(c.situacao), QLatin1String(c.origem));
            } catch (const Abort&) {
            }
            if (!c.mensagem) {
                EXPECT_TRUE(permitido) << palavra;
                EXPECT_TRUE(d.shown().empty()) << palavra;
                continue;
            }
            EXPECT_FALSE(permitido);
            // An assertion and not an expectation: reading front() of an empty list would be
            // undefined. It also fixes that a refusal shows one message, not one per failed rule.
            ASSERT_EQ(d.shown().size(), 1u) << palavra;
            EXPECT_EQ(d.shown().front().kind, ui::MessageKind::Information);
            EXPECT_EQ(d.shown().front().text, QStringLiteral("Usuário não possui permissão para ") + QLatin1String(palavra)
                                                  + QStringLiteral(" a Distribuição Financeira") + QString::fromUtf8(c.mensagem));
        }
    }
}

TEST_P(CustoTituloPagarDb, SaveRulesOfTheClassicChartInOrder)
{
    struct Caso {
        const char* nome;
        const char* preparo;
        QVariant empenho, objeto;
        ui::MessageKind tipo;
        const char* texto;
    };
    // The rows follow the order in which the rules answer, and each share passes the rules above
    // its own. Pair 3101 and 12 appears twice: normally the user's object rule stops it, while
    // under METODO_C a different rule with a slightly different text does. The last row shows that
    // a share may have no object at all.
    const Caso casos[] = {
        {"empenho do usuário", nullptr, 3103, QVariant(), ui::MessageKind::Warning, "Empenho Inexistente ou não permitido para o usuário!"},
        {"objeto do usuário", nullptr, 3101, 12, ui::MessageKind::Warning, "Objeto Custo Inexistente ou não permitido para o usuário!"},
        {"empenho inativo do objeto", nullptr, 3104, 10, ui::MessageKind::Warning, "Empenho não cadastrado ou não permitido para o objeto de custo!"},
        {"objeto atribuído (método C)", "UPDATE KAVRO.CONFIG_KAVRO SET CALCULO_FATURAMENTO = 'METODO_C'", 3101, 12, ui::MessageKind::Warning,
         "Objeto Custo não cadastrado ou não permitido para o usuário!"},
        {"grupo do empenho", nullptr, 3102, 10, ui::MessageKind::Error,
         "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"},
        {"aceito", nullptr, 3101, 10, ui::MessageKind::Information, ""},
        {"aceito sem objeto", nullptr, 3101, QVariant(), ui::MessageKind::Information, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the method before each case, or the METODO_C set by one row would change the
        // answer of the rows after it.
        exec("UPDATE KAVRO.CONFIG_KAVRO SET CALCULO_FATURAMENTO = NULL");
        if (c.preparo)
            exec(QLatin1String(c.preparo));
        const auto [tipo, texto] = posta(c.empenho, c.objeto);
        EXPECT_EQ(texto, QString::fromUtf8(c.texto));
        if (*c.texto) {
            EXPECT_EQ(tipo, c.tipo);
        }
    }
    // Accepted shares wait in the dataset's cache until here. The update sends them to the table
    // and the commit then clears the pending state. Two rows come out of seven attempts, which
    // shows that no refused share stayed behind; the empty place in "3101||100" is the null
    // object.
    custo.applyUpdates();
    custo.commitUpdates();
    EXPECT_EQ(linhas("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM KAVRO_FIN.CUSTO_TITULO_PAGAR ORDER BY ID_CUSTO_TITULO_PAGAR"),
              (QStringList{"3101|10|100", "3101||100"}));
}

TEST_P(CustoTituloPagarDb, SaveRulesOfTheUnifiedChartInOrder)
{
    titulo1.planoContasUnificado = 1;
    // The mode is kept in two places, in the title for the save rules and in conta for the account
    // lookup that posta() makes. Both have to be switched on together.
    conta.unificado = 1;
    struct Caso {
        const char* nome;
        const char* preparo;
        QVariant empenho, objeto;
        ui::MessageKind tipo;
        const char* texto;
    };
    // Object 13 is used twice to separate two rules. With account 503 stripped of its objects, no
    // account numbered 3101 takes 13 and the first warning comes. With that row present, company
    // 3's account satisfies that rule, but company 1's account 500 takes only 10, 11 and 12, so
    // the later company check refuses with an error.
    const Caso casos[] = {
        {"conta do usuário", "DELETE FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO", 3101, 10, ui::MessageKind::Warning,
         "Conta Contábil Inexistente ou não permitida para o usuário!"},
        {"objeto do usuário", nullptr, 3101, 12, ui::MessageKind::Warning,
         "Objeto Custo não permitido para o usuário ou Objeto de Custo não configurado para a conta, verifique no Plano de Contas Unificado, "
         "aba Objeto Custo!"},
        {"conta do objeto", "DELETE FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO WHERE ID_CONTA_CONTABIL = 503", 3101, 13, ui::MessageKind::Warning,
         "Conta Contábil não cadastrada ou não permitida para o objeto de custo!"},
        {"objeto atribuído (método C)", "UPDATE KAVRO.CONFIG_KAVRO SET CALCULO_FATURAMENTO = 'METODO_C'", 3101, 12, ui::MessageKind::Warning,
         "Objeto Custo não cadastrado ou não permitido para o usuário!"},
        {"grupo do empenho", nullptr, 3102, QVariant(), ui::MessageKind::Error,
         "O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !"},
        {"objeto de outra conta da empresa", nullptr, 3101, 13, ui::MessageKind::Error,
         "Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "},
        {"conta com filhas", nullptr, 3107, QVariant(), ui::MessageKind::Error,
         "Conta Contábil inválida ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "},
        {"aceito", nullptr, 3101, 11, ui::MessageKind::Information, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // each case on the fixture's rows
        exec("UPDATE KAVRO.CONFIG_KAVRO SET CALCULO_FATURAMENTO = NULL");
        // Deletes before inserting so that the rows exist exactly once, whether or not the
        // previous case removed them. Anything else a new case deletes in its preparation has to
        // be restored here too.
        exec("DELETE FROM KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO");
        for (int o : {10, 11, 13})
            exec(QStringLiteral("INSERT INTO KAVRO_GER.OBJETO_CUSTO_FUNCIONARIO (CODIGO_OBJETO_CUSTO, CODIGO_FUNCIONARIO) VALUES (%1, 1)").arg(o));
        exec("DELETE FROM KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO WHERE ID_CONTA_CONTABIL = 503");
        exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (503, 13)");
        if (c.preparo)
            exec(QLatin1String(c.preparo));
        const auto [tipo, texto] = posta(c.empenho, c.objeto);
        EXPECT_EQ(texto, QString::fromUtf8(c.texto));
        if (*c.texto) {
            EXPECT_EQ(tipo, c.tipo);
        }
    }
}

// The number of objects tied to the account decides. Account 3103 takes one object, so 10 is
// replaced by 11 together with its description. Account 3101 takes three, so the choice is free
// and the 11 already there stays. Account 3107 has none, so the field is cleared.
TEST_P(CustoTituloPagarDb, TheUnifiedAccountFixesOrClearsTheObject)
{
    conta.unificado = 1;
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO) VALUES (506, 1, 3103, 'Um', 1)");
    exec("INSERT INTO KAVRO_FIS.CONTA_CONTABIL_OBJETO_CUSTO (ID_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (506, 11)");
    // The dataset must be in insert state first, because asking for the state also writes into the
    // current share.
    custo.insert();
    // A value other than the expected 11, so that the check below proves the field was written.
    custo.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(10);
    EXPECT_EQ(conta.estado(3103), ContaCustoTitulo::Objeto::Fixo);
    EXPECT_EQ(custo.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asFloat(), 11);
    EXPECT_EQ(custo.fieldByName(QStringLiteral("DESCRICAO_OBJETO_CUSTO")).asString(), QStringLiteral("Desossa"));
    EXPECT_EQ(conta.estado(3101), ContaCustoTitulo::Objeto::Livre);
    EXPECT_EQ(custo.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).asFloat(), 11);
    EXPECT_EQ(conta.estado(3107), ContaCustoTitulo::Objeto::Nenhum);
    EXPECT_TRUE(custo.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).isNull());
    custo.cancel();
}

TEST_P(CustoTituloPagarDb, MinimumTermWithAndWithoutARelease)
{
    // The general minimum of 90 days. Its ID_PARAMETRO 7 is what the row for a single empenho
    // refers to further down.
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, DIAS_MINIMO_VENCIMENTO, ID_PARAMETRO) VALUES (1, 90, 7)");
    const QString prazo = QStringLiteral("O prazo de vencimento deve ser maior que 90 dias!");
    // 68 days from the issue to the due date
    auto r = posta(3101, 10);
    EXPECT_EQ(r.first, ui::MessageKind::Information);
    EXPECT_EQ(r.second, prazo);
    // The release repeats the title's company, supplier, number and due date and names the user,
    // and with it the same share passes. It lifts the minimum for this title without touching the
    // parameter.
    exec("INSERT INTO KAVRO_FIN.LIBERACAO_VENCIMENTO_PAGAR (ID_LIBERACAO_VENCIMENTO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
         " USUARIO_LIBERADO, DATA_VENCIMENTO) VALUES (1, 1, 10, 'N1', 'JOAO', '2026-03-10')");
    EXPECT_EQ(posta(3101, 10).second, QString());
    exec("DELETE FROM KAVRO_FIN.LIBERACAO_VENCIMENTO_PAGAR");
    // a settled title ignores the general parameter, an empenho parameter of 0 or more still applies
    titulo1.baixa = QDate(2026, 3, 1);
    EXPECT_EQ(posta(3101, 10).second, QString());
    exec("INSERT INTO KAVRO_FIN.PARAMETROS_EMPENHO (ID_PARAMETRO, CODIGO_EMPENHO, DIAS_MINIMO_VENCIMENTO) VALUES (7, 3101, 70)");
    // The title is still settled at this point, so the 90 is out of play and the refusal comes
    // from the empenho's own 70: 68 days fall short of it.
    EXPECT_EQ(posta(3101, 10).second, QStringLiteral("O prazo de vencimento deve ser maior que 70 dias!"));
    exec("UPDATE KAVRO_FIN.PARAMETROS_EMPENHO SET DIAS_MINIMO_VENCIMENTO = 0");
    // The settlement is removed so that the general 90 would refuse the share again. That it
    // passes shows the 0 taking the place of the 90, and not merely being skipped.
    titulo1.baixa = QDate();
    EXPECT_EQ(posta(3101, 10).second, QString()) << "0 replaces the general 90";
    // A negative value hands the decision back to the general parameter, so the message names 90
    // again. Zero and -1 therefore must not be treated alike: one means no minimum, the other
    // means not configured.
    exec("UPDATE KAVRO_FIN.PARAMETROS_EMPENHO SET DIAS_MINIMO_VENCIMENTO = -1");
    EXPECT_EQ(posta(3101, 10).second, prazo) << "-1 stands for none";
}

TEST_P(CustoTituloPagarDb, TheInvoiceLockKeepsEmpenhoAndObject)
{
    // The lock needs this date together with an invoice of the title entered on or after it; the
    // invoice below, of February, is past it.
    exec("UPDATE KAVRO.CONFIG_KAVRO SET DATA_SISTEMA_CUSTO_NE = '2026-01-01'");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ORIGEM, DATA_ENTRADA, VALOR_TOTAL) VALUES (70, 1, 'M', '2026-02-01', 1000)");
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR)"
         " VALUES (1, 1, 3101, 10, 1000)");
    titulo1.notaEntrada = 70.0;
    abreCustos();
    const QString trava = QStringLiteral("Operação não permitida ! Para ajustar a Distribuição Financeira de Títulos originados de Notas de "
                                         "Entrada, é necessário ajustar a Distribuição Financeira da Nota!");
    // Changes one field of the current share and returns the last message, or an empty text when
    // the post went through. A refused edit is cancelled, which restores the stored values, so the
    // calls that follow all start from an unchanged empenho and object.
    const auto altera = [&](const char* campo, const QVariant& valor) {
        ui::ScopedScriptedDialogs d;
        custo.edit();
        custo.fieldByName(QLatin1String(campo)).setValue(valor);
        try {
            custo.post();
        } catch (const Abort&) {
        }
        if (custo.editing())
            custo.cancel();
        return d.shown().empty() ? QString() : d.shown().back().text;
    };
    EXPECT_EQ(posta(3101, 10).second, trava);
    EXPECT_EQ(altera("CODIGO_EMPENHO", 3105), trava);
    EXPECT_EQ(altera("CODIGO_OBJETO_CUSTO", 11), trava);
    // The lock covers what is charged and where, not the amount or the note: both of these edits
    // pass on a share whose empenho and object were just refused.
    EXPECT_EQ(altera("VALOR", 900), QString());
    EXPECT_EQ(altera("OBSERVACAO", QStringLiteral("ajuste")), QString());
    {
        ui::ScopedScriptedDialogs d;
        // Deleting has its own check, to be called before the row is removed, since beforePost
        // does not run on a deletion. It shows the same text and then leaves through Abort.
        EXPECT_THROW(verificaExclusaoCustoTitulo(titulo1), Abort);
        ASSERT_EQ(d.shown().size(), 1u);
        EXPECT_EQ(d.shown().front().kind, ui::MessageKind::Error);
        EXPECT_EQ(d.shown().front().text, trava);
    }
    // Stores the two accepted edits. The row keeps 3101 and 10 next to the new 900 and the note,
    // so the refused edits left no trace in the cache.
    custo.applyUpdates();
    custo.commitUpdates();
    EXPECT_EQ(linhas("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, OBSERVACAO FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"),
              QStringList{"3101|10|900|ajuste"});
    // an invoice entered before the cost system's date, or a title of another origin, is not locked
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET DATA_ENTRADA = '2025-12-31'");
    EXPECT_FALSE(travaNotaCustoTitulo(titulo1));
    // The limit itself counts: an invoice entered on the very day of the cost date is locked, one
    // entered the day before is not.
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA SET DATA_ENTRADA = '2026-01-01'");
    EXPECT_TRUE(travaNotaCustoTitulo(titulo1));
    // The invoice is still linked and inside the date here, so the origin alone releases the
    // title.
    titulo1.origem = QStringLiteral("T");
    EXPECT_FALSE(travaNotaCustoTitulo(titulo1));
}

TEST_P(CustoTituloPagarDb, ANewShareProposesWhatIsLeftAndTheHistoryTakesItsKey)
{
    exec("INSERT INTO KAVRO_FIS.HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO) VALUES (40, 7, 'Compra a prazo')");
    db::Query totais{QStringLiteral("Data_Base")};
    montaTotalCusto(totais);
    custo.insert();
    // Called after insert(), because it fills the new row. It also loads totais, which the warning
    // further down reads without opening it again.
    novoCustoTitulo(custo, totais, 1, 1000, QStringLiteral("#,##0.00"));
    EXPECT_EQ(custo.fieldByName(QStringLiteral("VALOR")).asFloat(), 1000) << "no share: the title's value";
    custo.fieldByName(QStringLiteral("CODIGO_EMPENHO")).setAsFloat(3101);
    custo.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setAsFloat(10);
    custo.fieldByName(QStringLiteral("VALOR")).setAsFloat(600);
    // Only the code 7 is typed. The stored row has ID_HISTORICO 40, so the key is looked up from
    // the code on the way to the table.
    custo.fieldByName(QStringLiteral("CODIGO_HISTORICO")).setAsFloat(7);
    custo.post();
    // Written to the table before the next proposal, because totais is a separate query and could
    // not count a share still held in custo's cache. With 600 stored, 1000 - 600 leaves the 400
    // proposed next.
    custo.applyUpdates();
    custo.commitUpdates();
    EXPECT_EQ(linhas("SELECT VALOR, ID_HISTORICO FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"), QStringList{"600|40"});
    custo.insert();
    novoCustoTitulo(custo, totais, 1, 1000, QStringLiteral("#,##0.00"));
    EXPECT_EQ(custo.fieldByName(QStringLiteral("VALOR")).asFloat(), 400) << "A_DISTRIBUIR";
    EXPECT_EQ(totais.fieldByName(QStringLiteral("A_DISTRIBUIR")).displayText(), QStringLiteral("400,00"));
    custo.cancel();
    EXPECT_EQ(avisoFaltaDistribuir(totais, 1000), QStringLiteral("Atenção! Faltam 400 a serem distribuídos na apuração dos custos!!!"));
    exec("DELETE FROM KAVRO_FIN.CUSTO_TITULO_PAGAR");
    // With the shares deleted the totals offer nothing to subtract, and the warning falls back on
    // the value passed in. The amount is written plainly, with a decimal comma but no grouping or
    // padding: 1000,5 and not 1.000,50.
    abreTotalCusto(totais, 1, QString());
    EXPECT_EQ(avisoFaltaDistribuir(totais, 1000.5), QStringLiteral("Atenção! Faltam 1000,5 a serem distribuídos na apuração dos custos!!!"));
    // A title of value 0 has nothing to distribute and gives no warning, even without any share.
    EXPECT_EQ(avisoFaltaDistribuir(totais, 0), QString());
}

TEST_P(CustoTituloPagarDb, TheTotalCheckComparesTwoDecimalTexts)
{
    // The species must demand the apportionment, or every check below would end before the sum is
    // compared.
    exec("UPDATE KAVRO_FIN.ESPECIE_TITULO SET OBRIGATORIO_RATEIO_CUSTO_PAGAR = 1 WHERE CODIGO_ESPECIE = 'DUP'");
    // Replaces all the shares by the given values, numbered from 1. Each value is written with two
    // decimals, so the table holds exact cents whatever the double looked like.
    const auto custos = [&](std::initializer_list<double> valores) {
        exec("DELETE FROM KAVRO_FIN.CUSTO_TITULO_PAGAR");
        int id = 0;
        for (double v : valores)
            exec(QStringLiteral("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR)"
                                " VALUES (%1, 1, 3101, %2)").arg(++id).arg(v, 0, 'f', 2));
    };
    custos({1000, 234.56});
    EXPECT_FALSE(verificaRateio(true, 1, 1234.56, QStringLiteral("DUP")));
    // As doubles, 0.10 + 0.20 is slightly more than 0.30 and a direct comparison would report a
    // difference. As texts with two decimals both read 0,30, and the check has nothing to say.
    custos({0.10, 0.20});
    EXPECT_FALSE(verificaRateio(true, 1, 0.30, QStringLiteral("DUP")));
    custos({1000, 234.55});
    EXPECT_EQ(verificaRateio(true, 1, 1234.56, QStringLiteral("DUP")).value_or(QString()),
              QStringLiteral("O total do rateio custo ( 1.234,55 ) não confere com o \r\nvalor do título ( 1.234,56 ) !"));
    // A title without shares counts as a sum of 0,00 and is refused with the usual text, not
    // treated as a missing value.
    custos({});
    EXPECT_EQ(verificaRateio(true, 1, 10, QStringLiteral("DUP")).value_or(QString()),
              QStringLiteral("O total do rateio custo ( 0,00 ) não confere com o \r\nvalor do título ( 10,00 ) !"));
    EXPECT_FALSE(verificaRateio(false, 1, 10, QStringLiteral("DUP"))) << "not editing";
    // a species without the requirement, or a value of 0, never reads the sum
    {
        // The fault is armed for the second statement. The species is looked up first and the sum
        // would come next, so a fault that never fires proves that the check stopped after the
        // lookup.
        db::ScopedStatementFault falha(db(), 2);
        EXPECT_FALSE(verificaRateio(true, 1, 10, QStringLiteral("TIT")));
        EXPECT_FALSE(falha.fired());
    }
    {
        // Armed for the first statement: with a value of 0 not even the species is looked up.
        db::ScopedStatementFault falha(db(), 1);
        EXPECT_FALSE(verificaRateio(true, 1, 0, QStringLiteral("DUP")));
        EXPECT_FALSE(falha.fired());
    }
}

TEST_P(CustoTituloPagarDb, TheApportionmentTableReplacesTheShares)
{
    exec("INSERT INTO KAVRO_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (5, 'Abate e desossa')");
    // The two items have PERCENTUAL 1 and 2, which do not add up to 100. They work as weights over
    // their own total of 3, which is where the thirds in the expected values come from.
    exec("INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, PERCENTUAL)"
         " VALUES (1, 5, 10, 3101, 1)");
    exec("INSERT INTO KAVRO_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, PERCENTUAL)"
         " VALUES (2, 5, 11, 3101, 2)");
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) VALUES (1, 1, 3101, 1000)");
    EXPECT_EQ(descricaoTabelaRateio(5), QStringLiteral("Abate e desossa"));
    {
        ui::ScopedScriptedDialogs d;
        // Blank text means that no table was chosen and gives no value and no message. Text that
        // is not a number shows an error and aborts. The single message counted below belongs to
        // the second call, so it also shows that the first one stayed silent.
        EXPECT_FALSE(idTabelaRateio(QStringLiteral("  ")));
        EXPECT_THROW(idTabelaRateio(QStringLiteral("5a")), Abort);
        ASSERT_EQ(d.shown().size(), 1u);
        EXPECT_EQ(d.shown().front().kind, ui::MessageKind::Error);
        EXPECT_EQ(idTabelaRateio(QStringLiteral("5")).value_or(0), 5);
    }
    {
        ui::ScopedScriptedDialogs d;
        // The answer has to be queued before the call that asks. After a No the function returns
        // false, and the count below shows that the old share was not deleted ahead of the
        // question.
        d.answer(ui::Button::No);
        EXPECT_FALSE(aplicaTabelaRateio(5, QStringLiteral("Abate e desossa"), 1));
        EXPECT_EQ(d.shown().front().text, QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela Abate e desossa?"));
    }
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"), 1);
    ui::ScopedScriptedDialogs d;
    d.answer(ui::Button::Yes);
    EXPECT_TRUE(aplicaTabelaRateio(5, QStringLiteral("Abate e desossa"), 1));
    // 1000 x 1/3 and 2/3 to the cent, the rest on the largest share
    EXPECT_EQ(linhas("SELECT CODIGO_OBJETO_CUSTO, VALOR FROM KAVRO_FIN.CUSTO_TITULO_PAGAR ORDER BY CODIGO_OBJETO_CUSTO"),
              (QStringList{"10|333.33", "11|666.67"}));
    // The lowest key is checked, so this holds for both new shares, and it also shows that the old
    // share with key 1 is gone.
    EXPECT_GE(contagem("SELECT MIN(ID_CUSTO_TITULO_PAGAR) FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"), 1000) << "keys from the sequence";
}

TEST_P(CustoTituloPagarDb, TheInvoiceRegenerationWritesTheTitlesShares)
{
    exec("UPDATE KAVRO.CONFIG_KAVRO SET DATA_SISTEMA_CUSTO_NE = '2026-01-01'");
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, ORIGEM, DATA_ENTRADA, VALOR_TOTAL, CODIGO_EMPENHO,"
         " CODIGO_OBJETO_CUSTO) VALUES (70, 1, 'M', '2026-02-01', 1000, 3101, 10)");
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = 70");
    // A deliberately wrong share, with another empenho and a value of 5, so that the result can
    // come only from the invoice's own empenho and object and not from what was there.
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) VALUES (1, 1, 3102, 5)");
    // only an invoice title without shares or with a changed value, issued inside the cost date
    EXPECT_TRUE(regeneraCustoNota(70.0, false, false, QDate(2026, 1, 1)));
    EXPECT_TRUE(regeneraCustoNota(70.0, true, true, QDate(2026, 1, 2)));
    EXPECT_FALSE(regeneraCustoNota(70.0, true, false, QDate(2026, 1, 2)));
    EXPECT_FALSE(regeneraCustoNota(70.0, false, true, QDate(2025, 12, 31)));
    EXPECT_FALSE(regeneraCustoNota(QVariant(), false, true, QDate(2026, 1, 2)));
    geraCustoNota(70, 1, QDate(2026, 3, 10));
    EXPECT_EQ(linhas("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR FROM KAVRO_FIN.CUSTO_TITULO_PAGAR"), QStringList{"3101|10|1000"});
    // The regeneration writes on both sides: besides the title's share, the invoice gets a cost
    // row of origin T pointing back to the title with the same value.
    EXPECT_EQ(linhas("SELECT ORIGEM, VALOR FROM KAVRO_MAT.NOTA_ENTRADA_CUSTO WHERE SEQUENCIAL_TITULO_PAGAR = 1"), QStringList{"T|1000"});
}

TEST_P(CustoTituloPagarDb, TheShareAccountLabelFollowsTheEmpenhoAccount)
{
    // Two accounts are set for the same empenho, one on its row for object 10 and one on the
    // empenho itself. The label takes the first for object 10 and falls back on the second for
    // object 11, whose row has none. Empenho 3102 has neither and gives an empty label.
    exec("UPDATE KAVRO_GER.EMPENHO_CONTA SET CODIGO_CONTA_CONTABIL = 500 WHERE CODIGO_EMPENHO = 3101 AND CODIGO_OBJETO_CUSTO = 10");
    exec("UPDATE KAVRO_GER.EMPENHO SET CODIGO_CONTA_CONTABIL = 501 WHERE CODIGO_EMPENHO = 3101");
    EXPECT_EQ(legendaContaContabil(3101, 1, 10), QStringLiteral("3101 - Consumo"));
    EXPECT_EQ(legendaContaContabil(3101, 1, 11), QStringLiteral("3109 - Outra")) << "the empenho's own account";
    EXPECT_EQ(legendaContaContabil(3102, 1, 10), QString());
    // Without the parameter row the history stays hidden; it takes the row with value 1 to show
    // it.
    EXPECT_FALSE(mostraHistoricoContabil());
    exec("INSERT INTO KAVRO_FIS.PARAMETRO_CONTABIL (NOME, VALOR_N) VALUES ('p$_visualiza_historico_titulo_pagar', 1)");
    EXPECT_TRUE(mostraHistoricoContabil());
    EXPECT_EQ(descricaoEmpenhoTitulo(0, 3101, 1).toString(), QStringLiteral("(3101) Material de consumo"));
    EXPECT_TRUE(descricaoEmpenhoTitulo(0, 3103, 1).isNull()) << "not reached through the user's objects";
    EXPECT_EQ(descricaoObjetoTitulo(0, 10, 3101, 1, 0, 0).toString(), QStringLiteral("Abate"));
    // Object 13 belongs to the user and is active, so the missing link to empenho 3101 is what
    // leaves the description null.
    EXPECT_TRUE(descricaoObjetoTitulo(0, 13, 3101, 1, 0, 0).isNull()) << "not tied to the empenho";
}

TEST_P(CustoTituloPagarDb, TheKeySequenceStandsAboveTheStoredKeys)
{
    // the automatic insertion and every stand-in take keys from one sequence
    db::Migration m;
    m.version = 9442;
    m.name = QStringLiteral("9442_sobe_chaves.sql");
    // The insert has to come first in the script, because the restart looks at the highest key
    // stored at that moment. SetUp had put the sequence at 1000; with a share 50000 in the table
    // the next key must be 50001, or new shares would in time run into stored ones.
    m.script = QStringLiteral("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (50000, 1, 1);\n"
                              "ALTER SEQUENCE KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR RESTART ABOVE KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR);\n");
    db::migrate(db(), {m});
    EXPECT_EQ(db::nextSequenceValue(db(), QStringLiteral("KAVRO_FIN.SQ_CUSTO_TITULO_PAGAR")), 50001);
}

// Supplies the parameter values for the suite. The TEST_P bodies above have none of their own and
// would not run without it.
KAVRO_DB_TEST_SUITE(CustoTituloPagarDb);

} // namespace
} // namespace kavro::test
