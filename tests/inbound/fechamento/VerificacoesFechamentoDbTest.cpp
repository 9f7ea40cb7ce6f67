// The checks of closing and reopening an invoice against the database: finished inventories, closed
// tax assessments, the financial approval of the titles, the key's situation at the tax authority and
// the recipient's confirmation, the return lots and the receptions.
#include "FechamentoTestSupport.h"
#include "NotaEntradaTestSupport.h"
#include "inbound/fechamento/VerificacoesFechamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

using namespace kavro;
using namespace kavro::inbound;

namespace {

// Checks the rules that stop an invoice from being closed or reopened, by calling the checking
// functions directly against rows written by the test. The fixture adds an invoice with one item
// and a formatter for SQL moments to the connection, current day and dialog recorder of its base.
// Several tests walk a table of cases over a single invoice, so a round first clears or overwrites
// what the round before left. A refusal is recognised by the return value, by Abort and by the
// exact dialog text. The tax authority is played by a component object that holds prepared replies
// and lists the calls made to it.
class VerificacoesFechamentoDb : public test::NotaEntradaDbTest {
protected:
    // An invoice of company 1 with one item of material 6001 (product 6001), entered `dias` days ago.
    int notaComItem(int dias = 10, const char* estoque = "N")
    {
        // ATUALIZA_ESTOQUE_ENTRADA is the switch that matters here: with 'N' a finished inventory
        // can lock the invoice, with 'S' it does not. The keys 60 and 6001 are fixed, so a second
        // call within one test would try to insert the same rows again.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, "
                            "ATUALIZA_ESTOQUE_ENTRADA) VALUES (60, 'SEM ESTOQUE', '%1')")
                 .arg(QString::fromLatin1(estoque)));
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (6001, 'SAL GROSSO')");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (6001, 6001)");
        test::Nota n;
        n.categoria = 60;
        // The entry lies `dias` days before today, and the tests place their inventories and
        // assessments around that day, so whoever changes the offset must move those dates too.
        n.diasEntrada = dias;
        const int seq = insereNota(n);
        // The item takes the invoice's key as its own key as well, %1 standing for both. Through
        // material 6001 it leads to product 6001, which is what an inventory row refers to.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                            "VALOR_TOTAL) VALUES (%1, %1, 6001, 10)")
                 .arg(seq));
        return seq;
    }
    static QString momento(const QDate& dia, int hora)
    {
        // The quotes are part of the result, so it goes into a statement without further quoting.
        // The hour is padded to two digits: 1 March 2026 with hour 8 gives '2026-03-01 08:00:00'.
        return QStringLiteral("'%1 %2:00:00'").arg(dia.toString(Qt::ISODate)).arg(hora, 2, 10, QLatin1Char('0'));
    }
};

TEST_P(VerificacoesFechamentoDb, FinishedInventoriesAfterTheEntryLockTheInvoice)
{
    const int seq = notaComItem();
    // Must match the ten days that notaComItem uses by default, since the dates in the table count
    // from this day.
    const QDate entrada = hoje().addDays(-10);
    exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (61, 'CENTRAL', 1)");
    // Warehouse 62 belongs to company 2 while the invoice is of company 1, so a finished inventory
    // there must not lock it.
    exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (62, 'OUTRA PLANTA', 2)");
    exec("INSERT INTO KAVRO_PCP.PARAMETROS (CODIGO_EMPRESA, UTILIZA_DATA_BASE_INVENTARIO) VALUES (1, 0)");
    struct Caso {
        const char* nome;
        const char* acao;
        int dataBase;            // UTILIZA_DATA_BASE_INVENTARIO
        QString baseEstoque, fimContagem, criacao;   // SQL values
        // 2 is a finished inventory and 61 the warehouse of the invoice's company; a row that
        // departs from one of them isolates that single condition.
        int situacao = 2, almoxarifado = 61;
        bool travada;
    };
    // Days from the entry, then the hour: dia(-5, 8) is five days before the entry at 08:00.
    const auto dia = [&](int d, int h) { return momento(entrada.addDays(d), h); };
    // UTILIZA_DATA_BASE_INVENTARIO picks the deciding date: 1 the stock base date, 0 the end of
    // the count. In the first eight rows the other date points to the opposite outcome, so reading
    // the wrong one fails the row. Closing needs a later day: a base date at 15:00 on the entry
    // day does not lock. Reopening by base date locks from the entry day on, even at 00:00.
    // Reopening by count end also weighs the creation: an end at 18:00 on the entry day locks an
    // invoice created at 09:00 that day, but not one created two days later.
    const Caso casos[] = {
        {"close, base date the next day", "Fechar", 1, dia(1, 8), dia(-5, 8), dia(0, 9), 2, 61, true},
        {"close, base date the entry day", "Fechar", 1, dia(0, 15), dia(5, 8), dia(0, 9), 2, 61, false},
        {"close, count ended the next day", "Fechar", 0, dia(-5, 8), dia(1, 8), dia(0, 9), 2, 61, true},
        {"close, count ended the entry day", "Fechar", 0, dia(5, 8), dia(0, 18), dia(0, 9), 2, 61, false},
        {"reopen, base date the entry day", "Reabrir", 1, dia(0, 0), dia(-5, 8), dia(0, 9), 2, 61, true},
        {"reopen, base date the day before", "Reabrir", 1, dia(-1, 8), dia(5, 8), dia(0, 9), 2, 61, false},
        {"reopen, count ended the next day", "Reabrir", 0, dia(-5, 8), dia(1, 8), dia(0, 9), 2, 61, true},
        {"reopen, created that day before the count ended", "Reabrir", 0, dia(-5, 8), dia(0, 18), dia(0, 9), 2, 61, true},
        {"reopen, created after the count ended", "Reabrir", 0, dia(-5, 8), dia(0, 18), dia(2, 10), 2, 61, false},
        {"inventory not finished", "Fechar", 0, dia(-5, 8), dia(1, 8), dia(0, 9), 1, 61, false},
        {"warehouse of another company", "Fechar", 0, dia(-5, 8), dia(1, 8), dia(0, 9), 2, 62, false},
        {"another action", "Gravar", 0, dia(-5, 8), dia(1, 8), dia(0, 9), 2, 61, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Products go before the inventory they belong to. Both are rebuilt under key 77, the
        // number the message has to name.
        exec("DELETE FROM KAVRO_PCP.INVENTARIO_PRODUTO");
        exec("DELETE FROM KAVRO_PCP.INVENTARIO");
        exec(QStringLiteral("UPDATE KAVRO_PCP.PARAMETROS SET UTILIZA_DATA_BASE_INVENTARIO = %1").arg(c.dataBase));
        // Rewritten every round because one invoice serves all rows; otherwise the creation two
        // days after the entry, set for one row, would carry over into the next ones.
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET DATA_CRIACAO = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(c.criacao).arg(seq));
        exec(QStringLiteral("INSERT INTO KAVRO_PCP.INVENTARIO (ID_INVENTARIO, CODIGO_ALMOXARIFADO, SITUACAO, DATA_BASE_ESTOQUE, "
                            "DATA_FIM_CONTAGEM) VALUES (77, %1, %2, %3, %4)")
                 .arg(c.almoxarifado)
                 .arg(c.situacao)
                 .arg(c.baseEstoque, c.fimContagem));
        exec("INSERT INTO KAVRO_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (77, 6001)");
        // The recorder keeps earlier dialogs, so without this a locked row would leave its text
        // for the exact comparison of the next row.
        dialogs->clear();
        EXPECT_EQ(verificaInventarioFechado(QString::fromLatin1(c.acao), seq), c.travada);
        if (c.travada) {
            // The action goes into the text as it was passed, Fechar or Reabrir. Comparing the
            // whole list also proves that just one dialog appeared.
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Atenção! Não é possível ") + QString::fromLatin1(c.acao) +
                                                    QStringLiteral(" a Nota pois existe o Inventário 77 finalizado com data "
                                                                   "posterior a data de Entrada da Nota.")});
        } else {
            EXPECT_TRUE(dialogs->texts().isEmpty());
        }
    }
}

TEST_P(VerificacoesFechamentoDb, ACategoryThatUpdatesStockIsNeverLockedByAnInventory)
{
    // The inventory below would lock an invoice of category 'N': it is finished, lies in a
    // warehouse of company 1 and its count ended today, ten days after the entry. The 'S' is what
    // keeps this invoice free.
    const int seq = notaComItem(10, "S");
    exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (61, 'CENTRAL', 1)");
    exec("INSERT INTO KAVRO_PCP.PARAMETROS (CODIGO_EMPRESA, UTILIZA_DATA_BASE_INVENTARIO) VALUES (1, 0)");
    exec(QStringLiteral("INSERT INTO KAVRO_PCP.INVENTARIO (ID_INVENTARIO, CODIGO_ALMOXARIFADO, SITUACAO, DATA_FIM_CONTAGEM) "
                        "VALUES (77, 61, 2, %1)")
             .arg(momento(hoje(), 8)));
    exec("INSERT INTO KAVRO_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (77, 6001)");
    EXPECT_FALSE(verificaInventarioFechado(QStringLiteral("Fechar"), seq));
}

TEST_P(VerificacoesFechamentoDb, ClosedAssessmentsOfThePeriodRefuseTheReopen)
{
    const int seq = notaComItem();
    // The period runs from ten days before the entry up to today, ten days after it, so the entry
    // date lies well inside.
    const QString inicio = hoje().addDays(-20).toString(Qt::ISODate), fim = hoje().toString(Qt::ISODate);
    struct Caso {
        const char* nome;
        bool icms, pisCofins;
        QString mensagem;
    };
    const Caso casos[] = {
        {"both", true, true,
         QStringLiteral("Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste período já estão fechadas. "
                        "Por favor, reabra as apurações para prosseguir com a reabertura da Nota!")},
        {"ICMS/IPI", true, false,
         QStringLiteral("Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. "
                        "Por favor, reabra a apuração para prosseguir com a reabertura da Nota!")},
        {"PIS/COFINS", false, true,
         QStringLiteral("Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está fechada. "
                        "Por favor, reabra a apuração para prosseguir com a reabertura da Nota!")},
        {"none closed", false, false, {}},
    };
    // an open assessment of the period and a closed one of another company never count
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.APURACAO_ICMS (ID_APURACAO_ICMS, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL) "
                        "VALUES (1, 1, '%1', '%2')").arg(inicio, fim));
    // This row is closed and in the period, and only its company rules it out. A filled
    // DATA_FECHAMENTO is what makes an assessment closed; %2 serves for both the end of the period
    // and the closing.
    exec(QStringLiteral("INSERT INTO KAVRO_FIS.APURACAO_PIS_COFINS (ID_APURACAO_PIS_COFINS, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, "
                        "DATA_FECHAMENTO) VALUES (1, 2, '%1', '%2', '%2')").arg(inicio, fim));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Key 1 holds the open assessment and the other company's one from above. Only the rows
        // with key 2 belong to a case and are replaced, so the first two stay in place in every
        // round, including the one that expects no refusal.
        exec("DELETE FROM KAVRO_FIS.APURACAO_ICMS WHERE ID_APURACAO_ICMS > 1");
        exec("DELETE FROM KAVRO_FIS.APURACAO_PIS_COFINS WHERE ID_APURACAO_PIS_COFINS > 1");
        if (c.icms)
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.APURACAO_ICMS (ID_APURACAO_ICMS, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, "
                                "DATA_FECHAMENTO) VALUES (2, 1, '%1', '%2', '%2')").arg(inicio, fim));
        if (c.pisCofins)
            exec(QStringLiteral("INSERT INTO KAVRO_FIS.APURACAO_PIS_COFINS (ID_APURACAO_PIS_COFINS, CODIGO_EMPRESA, DATA_INICIAL, "
                                "DATA_FINAL, DATA_FECHAMENTO) VALUES (2, 1, '%1', '%2', '%2')").arg(inicio, fim));
        dialogs->clear();
        // The message doubles as the expected answer: an empty one means that the invoice may be
        // reopened and that no dialog appears.
        EXPECT_EQ(verificaApuracaoFechada(seq), !c.mensagem.isEmpty());
        EXPECT_EQ(dialogs->texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
    }
}

TEST_P(VerificacoesFechamentoDb, ApprovedTitlesRefuseTheReopenByTheCompanysRules)
{
    test::Nota n;
    const int seq = insereNota(n);
    exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO, NECESSITA_APROVACAO, "
         "ID_TIPO_ALCADA) VALUES (1, 'DP', 'DUPLICATA', 0, NULL)");
    // Species 1 needs no approval. Species 2 does, and its type 5 leads through ALCADA 50 to the
    // hierarchy rows, where ANA, the user these tests run as, may or may not have a level.
    exec("INSERT INTO KAVRO_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO, NECESSITA_APROVACAO, "
         "ID_TIPO_ALCADA) VALUES (2, 'AP', 'COM APROVACAO', 1, 5)");
    exec("INSERT INTO KAVRO_GER.TIPO_ALCADA (ID_TIPO_ALCADA, DESCRICAO) VALUES (5, 'PAGAMENTOS')");
    exec("INSERT INTO KAVRO_GER.ALCADA (ID_ALCADA, ID_TIPO_ALCADA, DESCRICAO) VALUES (50, 5, 'DIRETORIA')");
    exec("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME) VALUES (50, 'ANA', 'ANA')");
    struct Caso {
        const char* nome;
        // Handed over in this order as the company's rules, the second argument of the function
        // under test.
        int aprova, permite;
        int especie;             // the title's species
        const char* situacao;    // SITUACAO_APROVACAO
        const char* origem;
        const char* nivel;       // ANA's level in the approval chain; nullptr: none
        bool porVencimento;      // listed through the invoice's due dates (else by its own key)
        bool recusa;
    };
    // Situations A and V refuse the reopening, P and C do not. With both rules at 0, an approved
    // title whose species needs approval does not refuse. With `permite` at 1 such a title depends
    // on the user: level A lets the invoice reopen, level L or no level refuses. With `aprova` at
    // 1 the approved title of species 1 does not refuse either. A title of origin A is left out
    // although it is approved and tied to a due date of the invoice.
    const Caso casos[] = {
        {"approved, nothing needs approval", 0, 0, 1, "A", "N", nullptr, true, true},
        {"endorsed, by the title's key", 0, 0, 1, "V", "N", nullptr, false, true},
        {"pending", 0, 0, 1, "P", "N", nullptr, true, false},
        {"approved, the species needs approval", 0, 0, 2, "A", "N", nullptr, true, false},
        {"creator may approve, user has a level", 0, 1, 2, "A", "N", "A", true, false},
        {"creator may approve, user has no level", 0, 1, 2, "V", "N", nullptr, true, true},
        {"creator may approve, user is only a reader", 0, 1, 2, "A", "N", "L", true, true},
        {"approved on close", 1, 0, 1, "A", "N", nullptr, true, false},
        {"advance titles are not the invoice's", 0, 0, 1, "A", "A", nullptr, true, false},
        {"cancelled approval", 0, 0, 1, "C", "N", nullptr, true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM KAVRO_FIN.TITULO_PAGAR");
        exec("DELETE FROM KAVRO_MAT.VENCIMENTOS_NOTA");
        exec("DELETE FROM KAVRO_GER.ALCADA_HIERARQUIA");
        // Title 900 carries the invoice's key only when it is not reached through a due date.
        // Otherwise the column gets an unquoted NULL, and the row in VENCIMENTOS_NOTA is the sole
        // link between title and invoice.
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SITUACAO, ORIGEM, "
                            "SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (900, 1, 'A', '%1', %2, %3, '%4')")
                 .arg(QString::fromLatin1(c.origem))
                 .arg(c.porVencimento ? QStringLiteral("NULL") : QString::number(seq))
                 .arg(c.especie)
                 .arg(QString::fromLatin1(c.situacao)));
        if (c.porVencimento)
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA, "
                                "SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (1, %1, 900, 100)")
                     .arg(seq));
        // TIPO carries the level, and employee 50 is ANA. Without this row the user has no place
        // in the chain.
        if (c.nivel)
            exec(QStringLiteral("INSERT INTO KAVRO_GER.ALCADA_HIERARQUIA (ID_ALCADA_HIERARQUIA, ID_ALCADA, CODIGO_FUNCIONARIO, TIPO) "
                                "VALUES (1, 50, 50, '%1')")
                     .arg(QString::fromLatin1(c.nivel)));
        EXPECT_EQ(titulosAprovadosImpedemReabertura(seq, {c.aprova, c.permite}), c.recusa);
    }
    // a title that carries the key of an invoice with due dates is not one of its titles
    exec("DELETE FROM KAVRO_FIN.TITULO_PAGAR");
    // Relies on the last row of the table, which went through a due date: VENCIMENTOS_NOTA still
    // ties the invoice to title 900. Title 901 is approved and carries the invoice's key, so it
    // would refuse if it were counted. Ending the table with a row that has no due date would take
    // this premise away.
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SITUACAO, ORIGEM, "
                        "SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (901, 1, 'A', 'N', %1, 1, 'A')")
             .arg(seq));
    // Title 900 returns as pending, since the remaining due date points to it. A pending title
    // does not refuse, so a refusal here could only come from 901.
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SITUACAO, ORIGEM, "
                        "SEQUENCIAL_ESPECIE_TITULO, SITUACAO_APROVACAO) VALUES (900, 1, 'A', 'N', 1, 'P')"));
    EXPECT_FALSE(titulosAprovadosImpedemReabertura(seq, {0, 0}));
}

TEST_P(VerificacoesFechamentoDb, TheKeysSituationComesFromTheLastDocumentOrTheReply)
{
    test::ComponentesFechamento componentes;
    // The state may already be there, so it is removed first and its organ code set to 50, the
    // value the expected distribution call carries.
    exec("DELETE FROM KAVRO_MAT.ESTADO WHERE UF = 'MS'");
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, CODIGO_ORGAO_SEFAZ) VALUES ('MS', 'MATO GROSSO DO SUL', 50)");
    const QString chave = QStringLiteral("50260322333444000181550010000047111000047110");
    const auto resumo = [](const char* situacao) {
        return QStringLiteral("<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><chNFe>1</chNFe><cSitNFe>%1</cSitNFe></resNFe>")
            .arg(QString::fromLatin1(situacao));
    };
    // Maps the content of a docZip to the XML it unpacks to, so the replies need no compressed
    // data: Z1 gives situation 3, cancelled, and Z2 situation 1, authorised.
    componentes.descompactados = {{QStringLiteral("Z1"), resumo("3")}, {QStringLiteral("Z2"), resumo("1")}};
    const auto lote = [](const char* a, const char* b) {
        return QStringLiteral("<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>138</cStat><xMotivo>ok</xMotivo>"
                              "<loteDistDFeInt><docZip NSU=\"1\">%1</docZip><docZip NSU=\"2\">%2</docZip></loteDistDFeInt></retDistDFeInt>")
            .arg(QString::fromLatin1(a), QString::fromLatin1(b));
    };
    const QString semStatus = QStringLiteral(" não pode ser fechada: a situação na sefaz não pôde ser obtida!");
    struct Caso {
        const char* nome;
        QString especie, resposta;
        QString situacao;        // empty: refused
    };
    // In a lot the last docZip decides: Z1 then Z2 ends on situation 1 and gives AUTORIZADA, the
    // reverse order gives CANCELADA. Without documents the cStat of the reply decides: 137 counts
    // as authorised, 653 as cancelled, and 101 as cancelled for a CT-e. A reply that is not
    // well-formed XML, such as the unclosed retConsSitCTe, or one without cStat ends in a refusal.
    const Caso casos[] = {
        {"last document authorised", QStringLiteral("NFE"), lote("Z1", "Z2"), QStringLiteral("AUTORIZADA")},
        {"last document cancelled", QStringLiteral("NFE"), lote("Z2", "Z1"), QStringLiteral("CANCELADA")},
        {"reply without documents", QStringLiteral("NFE"),
         QStringLiteral("<retDistDFeInt><cStat>137</cStat><xMotivo>Nenhum documento</xMotivo></retDistDFeInt>"), QStringLiteral("AUTORIZADA")},
        {"cancellation status in the reply", QStringLiteral("NFE"), QStringLiteral("<retDistDFeInt><cStat>653</cStat></retDistDFeInt>"),
         QStringLiteral("CANCELADA")},
        {"not XML", QStringLiteral("NFE"), QStringLiteral("Erro de comunicação"), {}},
        {"no status", QStringLiteral("NFE"), QStringLiteral("<retDistDFeInt><xMotivo>?</xMotivo></retDistDFeInt>"), {}},
        {"CT-e cancelled", QStringLiteral("CTE"), QStringLiteral("<retConsSitCTe><cStat>101</cStat></retConsSitCTe>"),
         QStringLiteral("CANCELADA")},
        {"CT-e not XML", QStringLiteral("CTE"), QStringLiteral("<retConsSitCTe>"), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both services hold the same reply, so the result alone would not show which of them was
        // asked; the recorded call below does.
        componentes.distribuicao = componentes.consultaCTe = c.resposta;
        componentes.chamadas.clear();
        dialogs->clear();
        const ChaveFechamento nota{c.especie, chave, QStringLiteral("4711"), 2};
        if (c.situacao.isEmpty()) {
            // A refusal has two parts: Abort reaches the caller, and a single dialog names the
            // invoice and its key.
            EXPECT_THROW(consultaSituacaoSefaz(nota), Abort);
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nota de Entrada 4711, Chave de Acesso ") + chave + semStatus});
        } else {
            EXPECT_EQ(consultaSituacaoSefaz(nota), c.situacao);
            EXPECT_TRUE(dialogs->texts().isEmpty());
        }
        // Fatal on purpose, as the next check reads the first entry. Refused rows pass through
        // here too: a bad reply must not lead to a second call.
        ASSERT_EQ(componentes.chamadas.size(), 1);
        EXPECT_EQ(componentes.chamadas[0], c.especie == QLatin1String("NFE")
                                               ? QStringLiteral("distribuicao 2 50 11222333000262 ") + chave
                                               : QStringLiteral("cte 2 ") + chave);
    }
}

TEST_P(VerificacoesFechamentoDb, TheConfirmationIsSentOnceWithTheInvoicesCompany)
{
    test::ComponentesFechamento componentes;
    const QString chave = QStringLiteral("50260322333444000181550010000047111000047110");
    // The 2 at the end is the invoice's company. It has to return in the recorded call, together
    // with the registration 11222333000262.
    const ChaveFechamento nota{QStringLiteral("NFE"), chave, QStringLiteral("4711"), 2};
    // Runs the query again at each use, because the count is compared before and after each
    // sending. The user is part of the filter, so a confirmation recorded under another name would
    // not count.
    auto confirmacoes = [&] {
        db::Query q(db());
        q.sql() << "SELECT COUNT(*) N FROM KAVRO_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :CHAVE AND EVENTO = '1' AND USUARIO = 'ANA'";
        q.paramByName("CHAVE").setAsString(chave);
        q.open();
        return q.fieldByName("N").asInteger();
    };
    // rejected: the reason in the refusal, nothing recorded
    componentes.manifestacao = test::ComponentesFechamento::respostaEvento(QStringLiteral("596"), QStringLiteral("Evento fora do prazo"));
    // The reason in the reply ends up in the dialog. The rejected event must leave no row behind,
    // because the next step sends the same invoice again and expects it to go out.
    EXPECT_THROW(confirmaOperacaoSefaz(nota), Abort);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Nota de Entrada 4711, Chave de Acesso ") + chave +
                                            QStringLiteral(" não pode ser manifestada pelo seguinte motivo: Evento fora do prazo!")});
    EXPECT_EQ(confirmacoes(), 0);
    // a duplicate (573) is accepted and recorded like a registered event
    componentes.manifestacao = test::ComponentesFechamento::respostaEvento(QStringLiteral("573"), QStringLiteral("Duplicidade de evento"));
    // Drops whatever the rejected attempt recorded, so the size check below covers only the
    // accepted one.
    componentes.chamadas.clear();
    EXPECT_TRUE(confirmaOperacaoSefaz(nota));
    ASSERT_EQ(componentes.chamadas.size(), 1);
    EXPECT_EQ(componentes.chamadas[0], QStringLiteral("manifestacao 2 1 ") + chave + QStringLiteral(" 11222333000262 Confirmação Manifesto 1 91"));
    EXPECT_EQ(confirmacoes(), 1);
    componentes.chamadas.clear();
    // The prepared reply is still the accepted one, so a second sending would show up among the
    // calls. False, no call and a count still at 1 together show that nothing was repeated.
    EXPECT_FALSE(confirmaOperacaoSefaz(nota));
    EXPECT_TRUE(componentes.chamadas.isEmpty());
    EXPECT_EQ(confirmacoes(), 1);
}

TEST_P(VerificacoesFechamentoDb, ReturnLotsAndReceptionsEndAndReopen)
{
    test::Nota n;
    n.numero = 880;
    const int seq = insereNota(n);
    // Occurrence 70 ties the invoice to order 7000, the order of outgoing invoice 71 as well. Lots
    // 72 and 73 hang on this occurrence, while 74 names occurrence 99 and must stay out of the
    // result.
    exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, "
                        "SEQUENCIAL_NOTA_ENTRADA) VALUES (70, 7000, %1)").arg(seq));
    exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (71, 71, 7000)");
    exec("INSERT INTO KAVRO_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV) VALUES (72, 70)");
    exec("INSERT INTO KAVRO_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV) VALUES (73, 70)");
    exec("INSERT INTO KAVRO_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV) VALUES (74, 99)");
    const QVector<double> lotes = lotesDevolucaoNota(seq);
    EXPECT_EQ(lotes, (QVector<double>{72, 73}));
    // Reduces a row to key, date mark and user, in key order: an ended lot reads '72:data:ANA', an
    // open one '72:-:'. The date becomes a mark because the moment of ending differs from run to
    // run. Table and column names are put in as text, since SQL parameters cannot stand for
    // identifiers.
    auto fins = [&](const char* tabela, const char* chave) {
        db::Query q(db());
        q.sql() << QStringLiteral("SELECT %1 ID, DATA_FIM_PROCESSO, USUARIO_FIM_PROCESSO FROM %2 ORDER BY %1")
                       .arg(QString::fromLatin1(chave), QString::fromLatin1(tabela));
        q.open();
        QStringList r;
        for (q.first(); !q.eof(); q.next())
            r << QStringLiteral("%1:%2:%3")
                     .arg(q.fieldByName("ID").asInteger())
                     .arg(q.fieldByName("DATA_FIM_PROCESSO").isNull() ? QStringLiteral("-") : QStringLiteral("data"))
                     .arg(q.fieldByName("USUARIO_FIM_PROCESSO").asString());
        return r;
    };
    // Ending fills date and user only in the lots of the list, so 74 stays empty. The same list
    // with false clears both columns again.
    marcaFimProcessoLotes(lotes, true);
    EXPECT_EQ(fins("KAVRO_VEN.LOTE_DEVOLUCAO", "ID_LOTE_DEVOLUCAO"), (QStringList{"72:data:ANA", "73:data:ANA", "74:-:"}));
    marcaFimProcessoLotes(lotes, false);
    EXPECT_EQ(fins("KAVRO_VEN.LOTE_DEVOLUCAO", "ID_LOTE_DEVOLUCAO"), (QStringList{"72:-:", "73:-:", "74:-:"}));

    exec("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, NUMERO_NOTA_ENTRADA, SERIE, DATA_FIM_PROCESSO, "
         "USUARIO_FIM_PROCESSO) VALUES (1, 880, '1', '2026-03-01 10:00:00', 'BETO')");
    exec("INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, NUMERO_NOTA_ENTRADA, SERIE, DATA_FIM_PROCESSO, "
         "USUARIO_FIM_PROCESSO) VALUES (2, 880, '2', '2026-03-01 10:00:00', 'BETO')");
    // Receptions are matched by number and series, not by the invoice's key. Reception 2 shares
    // the number 880 but has series 2, so it keeps its date and BETO, while reception 1 loses
    // both.
    reabreRecepcaoProduto(880.0, QStringLiteral("1"));
    EXPECT_EQ(fins("KAVRO_VEN.RECEPCAO_PRODUTO", "ID_RECEPCAO_PRODUTO"), (QStringList{"1:-:", "2:data:BETO"}));
}

KAVRO_DB_TEST_SUITE(VerificacoesFechamentoDb);

} // namespace
