// The detail form's own datasets: the cancelled electronic payments and write-offs, the number of
// approvals, the approval history; the invoice's due-date list; the cheque request, the cost right,
// the minimum due-date term and the file-name rule.
#include "TitulosPagarTeste.h"

#include "payables/DadosDetalheTitulo.h"
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::payables;

// Test cases written with TEST_P run once for each database backend that the suite macro at the
// end supplies; the rows they need are inserted by each test itself.
class DadosDetalheTituloDb : public TitulosPagarTeste {
protected:
    // The values of a column, row by row, as text.
    static QStringList coluna(db::Query& q, const char* campo)
    {
        // The field is looked up once and the reference reused: inside the callback it gives the
        // value of row i. Null becomes the text "<null>", so an expectation can tell it from an
        // empty string.
        QStringList r;
        const db::Field& f = q.fieldByName(QLatin1String(campo));
        for (int i = 0; i < q.recordCount(); ++i)
            q.readRow(i, [&] { r << (f.isNull() ? QStringLiteral("<null>") : f.asString()); });
        return r;
    }
};

// The insertion order (1 to 5) differs from the expected order on purpose, so only sorting by
// cancellation date can produce the result.
TEST_P(DadosDetalheTituloDb, CancelledElectronicPaymentsNewestFirstDecoded)
{
    titulo(1, 100, "2026-06-10");
    // 1899-12-30 is day zero of OLE-style serial dates, so this row stands for a write-off date
    // that is stored but means no date.
    exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_PAGFOR (ID_HISTORICO_CANCELAMENTO_PAGFOR, SEQUENCIAL_TITULO_PAGAR, RETORNO,"
         " DATA_BAIXA, DATA_CANCELAMENTO) VALUES (1, 1, 'E', '1899-12-30', '2026-05-01 10:00:00')");
    exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_PAGFOR (ID_HISTORICO_CANCELAMENTO_PAGFOR, SEQUENCIAL_TITULO_PAGAR, RETORNO,"
         " DATA_BAIXA, DATA_CANCELAMENTO) VALUES (2, 1, 'R', '2026-05-03', '2026-05-04 10:00:00')");
    // The id fills both %1 places, the key and the day of the month: id 3 is cancelled on
    // 2026-04-03 and id 5 on 2026-04-05. That keeps these three older than rows 1 and 2. X is a
    // return code with no description.
    for (const auto& [id, retorno] : std::vector<std::pair<int, const char*>>{{3, "O"}, {4, "F"}, {5, "X"}})
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_PAGFOR (ID_HISTORICO_CANCELAMENTO_PAGFOR,"
                            " SEQUENCIAL_TITULO_PAGAR, RETORNO, DATA_CANCELAMENTO) VALUES (%1, 1, '%2', '2026-04-0%1 10:00:00')")
                 .arg(id)
                 .arg(QLatin1String(retorno)));
    // Belongs to title 2, so it must stay out of the list read for title 1; if the key filter were
    // lost, a 9 would turn up.
    exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_PAGFOR (ID_HISTORICO_CANCELAMENTO_PAGFOR, SEQUENCIAL_TITULO_PAGAR, RETORNO)"
         " VALUES (9, 2, 'O')");
    db::Query q;
    montaHistoricoCancelamentoPagFor(q);
    reabre(q, QStringLiteral("sequencial_titulo_pagar"), 1.0);
    // By cancellation date from the newest: 4 May (2), 1 May (1), then 5, 4 and 3 April.
    EXPECT_EQ(coluna(q, "ID_HISTORICO_CANCELAMENTO_PAGFOR"), (QStringList{"2", "1", "5", "4", "3"}));
    // In the same row order the codes are R, E, X, F, O. The unknown X must give Null, not the raw
    // letter.
    EXPECT_EQ(coluna(q, "DESCRICAO_RETORNO"), (QStringList{"Rejeitado", "Enviado", "<null>", "Finalizado", "OK"}));
    // Positions follow the sorted rows: index 1 is row 1 with the 1899 date, index 0 is row 2 with
    // 2026-05-03, which proves that real dates are not blanked as well.
    const QStringList baixas = coluna(q, "DATA_BAIXA");
    EXPECT_EQ(baixas.at(1), QStringLiteral("<null>")) << "a write-off date before 1900 is shown empty";
    EXPECT_NE(baixas.at(0), QStringLiteral("<null>"));
}

TEST_P(DadosDetalheTituloDb, CancelledWriteOffsOfPayablesOnly)
{
    exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO_LIQUIDA, TIPO, SEQUENCIAL_TITULO, DATA_CRIACAO,"
         " VALOR) VALUES (1, 'P', 7, '2026-05-01 08:00:00', 10)");
    // Shares number 7 with the two payables and is dated between them, so only TIPO keeps it out.
    // Without that condition the result would read 30, 20, 10.
    exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO_LIQUIDA, TIPO, SEQUENCIAL_TITULO, DATA_CRIACAO,"
         " VALOR) VALUES (2, 'R', 7, '2026-05-02 08:00:00', 20)");
    exec("INSERT INTO KAVRO_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO_LIQUIDA, TIPO, SEQUENCIAL_TITULO, DATA_CRIACAO,"
         " VALOR) VALUES (3, 'P', 7, '2026-05-03 08:00:00', 30)");
    db::Query q;
    montaHistoricoCancelamento(q);
    reabre(q, QStringLiteral("sequencial_titulo"), 7.0);
    EXPECT_EQ(coluna(q, "VALOR"), (QStringList{"30", "10"}));
}

TEST_P(DadosDetalheTituloDb, ApprovalCountNullCountsOneAndCodeZeroMeansEveryCompany)
{
    // Company 1 leaves the approval count Null while company 2 stores 1, so both ways of saying
    // one approval are present.
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA) VALUES (1)");
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, QTDE_APROVACAO_FINANCEIRA) VALUES (2, 1)");
    db::Query q;
    montaParametrosAprovacao(q);
    // Opens the same query again for each company, so every call also checks that the previous
    // company's result does not linger.
    const auto qtde = [&](const QVariant& empresa) {
        abreParametrosAprovacao(q, empresa);
        return q.fieldByName(QStringLiteral("QTDE_APROVACAO_FINANCEIRA")).asFloat();
    };
    EXPECT_EQ(qtde(1), 1) << "Null counts as 1";
    EXPECT_EQ(qtde(0), 1) << "every row 1 or Null: the tab stays hidden";
    // Now the companies differ: 1 is still Null and 2 holds 2. Each must give its own figure, and
    // the reading without a company must give 2, the larger.
    exec("UPDATE KAVRO_FIN.PARAMETROS SET QTDE_APROVACAO_FINANCEIRA = 2 WHERE CODIGO_EMPRESA = 2");
    EXPECT_EQ(qtde(1), 1);
    EXPECT_EQ(qtde(2), 2);
    EXPECT_EQ(qtde(QVariant()), 2) << "no company: every company's";
}

TEST_P(DadosDetalheTituloDb, ApprovalHistoryStartsWithTheCreation)
{
    titulo(1, 100, "2026-06-10");
    // Dated before all the approvals, so the creation row comes first in an ascending list.
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET DATA_CRIACAO = '2026-01-01 09:00:00' WHERE SEQUENCIAL_TITULO_PAGAR = 1");
    int id = 1;
    // One arg call fills both %1 places and increments id once: the third type, R, gets key 3 and
    // the date 2026-02-03. The dates therefore follow the order of this list.
    for (const char* tipo : {"V", "A", "R", "N", "X"})
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR_APROVACAO (ID_TITULO_PAGAR_APROVACAO, SEQUENCIAL_TITULO_PAGAR, TIPO,"
                            " USUARIO, DATA) VALUES (%1, 1, '%2', 'DIRETOR', '2026-02-0%1 10:00:00')")
                 .arg(id++)
                 .arg(QLatin1String(tipo)));
    db::Query q;
    montaHistoricoAprovacao(q);
    reabre(q, QStringLiteral("sequencial_titulo_pagar"), 1.0);
    // The creation line has no row in the approval table. After it come V, A, R, N and X, with the
    // unrecognised X described as pending.
    EXPECT_EQ(coluna(q, "DESCRICAO_TIPO"),
              (QStringList{"Criação", "Visto", "Aprovação", "Redirecionada", "Não Aprovado", "Pendente"}));
    // The inserted approvals all carry DIRETOR, so JOAO can only come from the title itself.
    EXPECT_EQ(coluna(q, "USUARIO").first(), QStringLiteral("JOAO"));
}

TEST_P(DadosDetalheTituloDb, InvoiceDueDatesEachTitleOnce)
{
    // The invoice that the three titles below reach by different routes.
    exec("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, VALOR_TOTAL) VALUES (50, 5001, 800)");
    // linked directly and through two due-date rows; linked directly only; named by a due-date row only
    titulo(1, 300, "2026-07-10", QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("50"));
    titulo(2, 200, "2026-06-10", QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), QStringLiteral("50"));
    titulo(3, 100, "2026-05-10");
    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET ORIGEM = 'T' WHERE SEQUENCIAL_TITULO_PAGAR = 3");
    // Due-date rows 1 and 2 both name title 1, which is also linked directly. A plain join would
    // list it more than once.
    for (const auto& [id, tit] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 3}})
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA,"
                            " SEQUENCIAL_TITULO_PAGAR, DATA_VENCIMENTO, VALOR) VALUES (%1, 50, %2, '2026-07-10', 100)")
                 .arg(id)
                 .arg(tit));
    // Pays 120 of the 300 of title 1, so its open amount must be 300 - 120 = 180 while the other
    // two stay fully open.
    exec("INSERT INTO KAVRO_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO)"
         " VALUES (1, 1, '2026-05-02', 120, 120)");
    db::Query q;
    montaVencimentosNotaEntrada(q);
    abreVencimentosNotaEntrada(q, 50);
    // by emission date (all the same), then due date
    EXPECT_EQ(coluna(q, "SEQUENCIAL_TITULO_PAGAR"), (QStringList{"3", "2", "1"}));
    // Title 3, with origin T, comes first because it is due first; the other two keep the origin
    // given by the helper.
    EXPECT_EQ(coluna(q, "ORIGEM"), (QStringList{"Contatos", "Outras Despesas", "Outras Despesas"}));
    EXPECT_EQ(coluna(q, "CODIGO_ESPECIE"), (QStringList{"DUP", "DUP", "DUP"}));
    EXPECT_EQ(coluna(q, "VALOR_ABERTO"), (QStringList{"100", "200", "180"}));
    EXPECT_EQ(coluna(q, "VALOR_LIQUIDADO"), (QStringList{"0", "0", "120"}));
    // The last row is title 1, whose value of 300 must be displayed with a decimal comma and two
    // places.
    q.last();
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALOR")).displayText(), QStringLiteral("300,00"));
    // The same query is opened again for a key without titles; the three earlier rows must be
    // gone.
    abreVencimentosNotaEntrada(q, 51);
    EXPECT_TRUE(q.isEmpty()) << "an invoice without titles";
}

TEST_P(DadosDetalheTituloDb, ChequeRequestAndCostRight)
{
    titulo(1, 100, "2026-06-10", QStringLiteral("PEDIDO_CHEQUE"), QStringLiteral("1"));
    titulo(2, 100, "2026-06-10");
    EXPECT_TRUE(pedidoChequeTitulo(1));
    EXPECT_FALSE(pedidoChequeTitulo(2));
    // A title that does not exist counts as having no cheque request, and the call must not throw.
    EXPECT_FALSE(pedidoChequeTitulo(99));
    // An unknown user gives an empty optional, which a caller can tell apart from a stored value.
    EXPECT_FALSE(alterarDistribuicaoUsuario(QStringLiteral("NINGUEM")).has_value());
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, USERNAME, ALTERAR_DISTRIBUICAO) VALUES (1, 'JOAO', 1)");
    EXPECT_EQ(alterarDistribuicaoUsuario(QStringLiteral("JOAO")), 1.0);
}

TEST_P(DadosDetalheTituloDb, MinimumDueDateTerm)
{
    titulo(1, 100, "2026-05-12");
    exec("INSERT INTO KAVRO_FIN.PARAMETROS (CODIGO_EMPRESA, DIAS_MINIMO_VENCIMENTO, ID_PARAMETRO) VALUES (1, 5, 10)");
    exec("INSERT INTO KAVRO_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO) VALUES (7, 'Obras')");
    // Ties title 1 to budget item 7. The item's own term, inserted later, is found through this
    // row and through parameters row 10.
    exec("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) VALUES (1, 1, 7, 100)");
    // Two days apart, below the company's term of 5, so the refusal message is due.
    const QDate emissao(2026, 5, 10), vencimento(2026, 5, 12);
    PrazoMinimoVencimento p = prazoMinimoVencimento(1, 1, 1, emissao, vencimento, true);
    EXPECT_EQ(p.minimo, 5);
    EXPECT_EQ(p.diferenca, 2);
    EXPECT_EQ(mensagemPrazoMinimo(p, false, false), QStringLiteral("O prazo de vencimento deve ser maior que 5 dias!"));
    EXPECT_TRUE(mensagemPrazoMinimo(p, true, false).isEmpty()) << "with conversion items";
    EXPECT_TRUE(mensagemPrazoMinimo(p, false, true).isEmpty()) << "the row modified";
    // a budget item's term replaces the company's while changes are pending
    exec("INSERT INTO KAVRO_FIN.PARAMETROS_EMPENHO (ID_PARAMETRO_EMPENHO, ID_PARAMETRO, CODIGO_EMPENHO, DIAS_MINIMO_VENCIMENTO)"
         " VALUES (1, 10, 7, 1)");
    // The last argument says whether changes are pending: with true the item's 1 day wins, with
    // false the company's 5 days still apply.
    EXPECT_EQ(prazoMinimoVencimento(1, 1, 1, emissao, vencimento, true).minimo, 1);
    EXPECT_EQ(prazoMinimoVencimento(1, 1, 1, emissao, vencimento, false).minimo, 5);
    EXPECT_EQ(prazoMinimoVencimento(1, 2, 1, emissao, vencimento, false).minimo, 0) << "no parameters row of the local";
}

TEST(LimpaNomeArquivo, ForbiddenCharactersBecomeUnderscores)
{
    // Thirteen separators, each replaced by exactly one underscore. The dot is among them, so an
    // extension has to be added after the name has been cleaned.
    EXPECT_EQ(limpaNomeArquivo(QStringLiteral("a b\"c%d*e,f.g/h:i<j>k?l\\m|n")), QStringLiteral("a_b_c_d_e_f_g_h_i_j_k_l_m_n"));
    // Hyphen, underscore, accented letters and # must pass through unchanged.
    EXPECT_EQ(limpaNomeArquivo(QStringLiteral("Nota-fiscal_Ação#1")), QStringLiteral("Nota-fiscal_Ação#1"));
}

// A TEST_P body runs only once its suite is instantiated, so this line is needed for the database
// tests above; the plain TEST does not depend on it.
KAVRO_DB_TEST_SUITE(DadosDetalheTituloDb);

} // namespace
} // namespace kavro::test
