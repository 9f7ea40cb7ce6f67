// Around the save of an invoice: the delete guard, the after-post updates, the origin walk, the
// table lock of an own return and the own numbering.
#include "RegrasNotaEntradaTestSupport.h"

#include "platform/db/Transaction.h"

using namespace kavro;
using kavro::test::EditorDeTeste;
using kavro::test::Nota;
using kavro::test::desvinculos;

namespace {

// Adds nothing to the base fixture, which supplies abre(), liberaForm(), the dialogs recorder and
// the editor settings. The separate name gives these tests a suite of their own, which the macro
// at the end of the file refers to.
class GravacaoNotaEntradaDb : public test::RegrasNotaEntradaDbTest {};

// Two halves on one open form: with an order row the delete aborts, and once that row is gone the
// same delete passes. The guard therefore has to look at the order table at each delete, not just
// when the form opens.
TEST_P(GravacaoNotaEntradaDb, DeleteRefusedWhileDeliveredOrdersExist)
{
    const int chave = insereNota(Nota{});
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, "
                        "NUMERO_ORDEM_COMPRA) VALUES (%1, 2026, 31)").arg(chave));
    inbound::TF_Nota_Entrada_Novo& f = abre();
    db::Query& q = f.Q_Nota_Entrada;
    ASSERT_TRUE(posiciona(q, chave));
    // The refusal comes from deleteRecord itself, before applyUpdates sends anything, so the
    // record can still be found in the dataset afterwards.
    EXPECT_THROW(q.deleteRecord(), Abort);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().kind, ui::MessageKind::Error);
    EXPECT_EQ(dialogs->shown().front().text.toStdString(),
              "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE EXCLUIR A NOTA");
    EXPECT_TRUE(posiciona(q, chave));

    exec(QStringLiteral("DELETE FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
    q.deleteRecord();
    q.applyUpdates();
    // A separate query asks the database itself, because q would show the row as gone even if the
    // delete were only pending in its cache.
    db::Query r(db());
    r.sql() << QStringLiteral("SELECT COUNT(*) N FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :K");
    r.paramByName("K").setAsFloat(chave);
    r.open();
    EXPECT_EQ(r.fieldByName("N").asInteger(), 0);
}

TEST_P(GravacaoNotaEntradaDb, DeleteTakesTheChildrenAlongOrRefusesLeavingEverything)
{
    // One row per outcome. The empty mensagem picks the branch that expects success; a filled one
    // is both the expected refusal and its exact text.
    struct Caso {
        const char* nome;
        QString preparo;   // %1 the invoice key
        QString mensagem;  // empty: the delete goes through
    };
    // The SQL relies on the keys built in the loop below: %1 * 10 is the invoice's own title, and
    // %1 * 10 + 1 avoids the document row already stored under %1 * 10. A single arg(chave) fills
    // every %1 in the text.
    const Caso casos[] = {
        {"a draft with open titles", QString(), QString()},
        {"closed", "UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = %1",
         "Não é possível excluir uma nota fechada. Reabra a nota antes de excluí-la."},
        {"a paid title", "UPDATE KAVRO_FIN.TITULO_PAGAR SET DATA_BAIXA = CURRENT_DATE, VALOR_PAGO = 100 WHERE SEQUENCIAL_TITULO_PAGAR = %1 * 10",
         "Não foi possível excluir a nota porque possui títulos a pagar pagos ou aprovados para pagamento."},
        {"named by another invoice",
         "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA_RELACIONADA)"
         " VALUES (%1 * 10 + 1, 1, %1)",
         "Não foi possível excluir a nota porque ela está relacionada em outra nota de entrada."},
    };
    // every child of the invoice in the tables the delete clears or unlinks
    const auto filhosNota = [this](int chave) {
        // Each entry is the table name, a colon and the count, such as "KAVRO_MAT.ITEM_ENTRADA:1",
        // so a failed comparison names the table that differs.
        QStringList r;
        for (const char* tabela : {"KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.TRIBUTACAO_ENTRADA", "KAVRO_MAT.NOTA_ENTRADA_CUSTO",
                                   "KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS", "KAVRO_MAT.VENCIMENTOS_NOTA", "KAVRO_FIN.TITULO_PAGAR"})
            r << QString::fromLatin1(tabela) + QStringLiteral(":") +
                     linhas(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SEQUENCIAL_NOTA_ENTRADA = %2").arg(QLatin1String(tabela)).arg(chave))
                         .join(QString());
        // This table is counted by item key, not by invoice key, so the count depends on the item
        // having been inserted as chave * 10. With another key scheme it would read 0 and prove
        // nothing.
        r << QStringLiteral("KAVRO_MAT.ITEM_ENTRADA_BEM:") +
                 linhas(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave * 10))
                     .join(QString());
        // Same indirection through the title: the cost row hangs on title chave * 10. Counting by
        // that key finds it even if the title is deleted and the cost row is left behind.
        r << QStringLiteral("KAVRO_FIN.CUSTO_TITULO_PAGAR:") +
                 linhas(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave * 10))
                     .join(QString());
        return r;
    };
    int numero = 500;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Nota n;
        // Refused invoices stay in the database for the following cases, so each case takes its
        // own number: 501, 502, 503, 504.
        n.numero = ++numero;
        const int chave = insereNota(n);
        // One key serves in all the child tables, and the advance takes the next one. Invoice 7
        // would get children 70 and advance 71, invoice 8 children 80 and advance 81, so cases
        // never collide.
        const int filho = chave * 10;
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL) VALUES (%1, %2, 100)")
                 .arg(filho).arg(chave));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA_BEM (ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA, NUMERO) VALUES (%1, %1, 1)")
                 .arg(filho));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM) VALUES (%1, %2, 1, 100, 12, 12, 'A')")
                 .arg(filho).arg(chave));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA) VALUES (%1, %2)")
                 .arg(filho).arg(chave));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, CHAVE_ACESSO)"
                            " VALUES (%1, %2, 'X')").arg(filho).arg(chave));
        // its own title, and an advance it consumes
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA)"
                            " VALUES (%1, 100, 'A', 'M', %2)").arg(filho).arg(chave));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (%1, %1, 100)")
                 .arg(filho));
        exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA)"
                            " VALUES (%1 + 1, 30, 'A', 'A', %2)").arg(filho).arg(chave));
        // Mind the placeholder order: %1 is the invoice and %2 the child key, though %2 comes
        // first in VALUES. The row points at title filho + 1, the advance, and uses up its whole
        // value of 30.
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA,"
                            " SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (%2, %1, %2 + 1, 30)").arg(chave).arg(filho));
        // Has to follow the inserts: the paid-title case is an UPDATE on a title that must already
        // exist, otherwise it would change no row and the delete would go through.
        if (!c.preparo.isEmpty())
            exec(c.preparo.arg(chave));
        // Taken after the preparation, so that the comparison after a refusal shows only what the
        // attempted delete changed.
        const QStringList antes = filhosNota(chave);
        dialogs->clear();
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = f.Q_Nota_Entrada;
        ASSERT_TRUE(posiciona(q, chave));
        // Delete and applyUpdates share one transaction, as children and invoice must go together.
        // An Abort from either step leaves the lambda before commit.
        const auto exclui = [&] {
            db::Transaction t(db());
            q.deleteRecord();
            q.applyUpdates();
            t.commit();
        };
        if (c.mensagem.isEmpty()) {
            exclui();
            EXPECT_TRUE(linhas(QStringLiteral("SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)).isEmpty());
            // The colon in ":0" matters, since a count of 10 also ends in 0. For the titles, zero
            // covers both outcomes: the invoice's own title is deleted, while the advance only
            // loses its link. The check after the loop tells them apart: "30|" is the value 30
            // followed by an empty invoice column.
            for (const QString& l : filhosNota(chave))
                EXPECT_TRUE(l.endsWith(QStringLiteral(":0"))) << l.toStdString();
            // the advance stays, free for another invoice
            EXPECT_EQ(linhas(QStringLiteral("SELECT VALOR, SEQUENCIAL_NOTA_ENTRADA FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1")
                                 .arg(filho + 1)),
                      QStringList({"30|"}));
        } else {
            EXPECT_THROW(exclui(), Abort);
            ASSERT_FALSE(dialogs->shown().empty());
            EXPECT_EQ(dialogs->shown().back().text, c.mensagem);
            // Drops whatever the failed attempt left pending in the dataset before the tables are
            // compared with the earlier counts.
            q.cancelUpdates();
            EXPECT_EQ(filhosNota(chave), antes);
            // filhosNota counts only children, so the invoice row needs its own check.
            EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)),
                      QStringList({"1"}));
        }
        liberaForm();
    }
}

// "Exclui" on an invoice that may not go says why at once: no question first, nothing deleted.
TEST_P(GravacaoNotaEntradaDb, DeleteOfAClosedInvoiceIsRefusedBeforeTheQuestion)
{
    Nota n;
    n.numero = 601;
    const int chave = insereNota(n);
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
    dialogs->clear();
    inbound::TF_Nota_Entrada_Novo& f = abre();
    ASSERT_TRUE(posiciona(f.Q_Nota_Entrada, chave));
    // Yes is prepared on purpose: if the question did come first, it would be accepted and the
    // test would notice, as the list of texts below must hold the refusal and nothing else.
    dialogs->answer(ui::Button::Yes);
    // Enabled by hand so that the click reaches the handler whatever state the form gave the
    // button; the refusal under test is the handler's, not a greyed-out button.
    f.B_Exclui->setEnabled(true);
    f.B_Exclui->click();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Não é possível excluir uma nota fechada. Reabra a nota antes de excluí-la.")});
    EXPECT_EQ(linhas(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)),
              QStringList({"1"}));
    dialogs->clear();
    liberaForm();
}

// The report goes from 'P' to 'I' only when the invoice is closed and its category is not the
// printed one. The other two cases each break one of these conditions and expect 'P' to stay.
TEST_P(GravacaoNotaEntradaDb, ClosedInvoiceMarksItsOccurrenceReportUsed)
{
    struct Caso {
        const char* nome;
        QString situacao;
        int categoria;
        QString esperado;
    };
    const Caso casos[] = {
        {"closed, not printed by the plant", "F", 1, "I"},
        {"open", "A", 1, "P"},
        {"closed, printed by the plant", "F", 9, "P"},
    };
    int boletim = 70;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Incremented before use, giving 71, 72 and 73. The same value is the report key and the
        // invoice number, so each case has a fresh report still at 'P'.
        ++boletim;
        exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SITUACAO) VALUES (%1, 'P')")
                 .arg(boletim));
        Nota n;
        n.numero = boletim;
        n.situacao = c.situacao;
        n.categoria = c.categoria;
        n.boletim = boletim;
        const int chave = insereNota(n);
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = f.Q_Nota_Entrada;
        ASSERT_TRUE(posiciona(q, chave));
        q.edit();
        // An unrelated field is edited: the invoice already has its final status when loaded, so
        // the report must be updated by posting a closed invoice, not by the act of closing it.
        q.fieldByName("OBSERVACOES").setAsString(QStringLiteral("revisada"));
        // No applyUpdates follows. The report's new status has to be written by the post itself,
        // while the edit of the invoice stays in the cache until cancelUpdates discards it.
        q.post();
        db::Query r(db());
        r.sql() << QStringLiteral("SELECT SITUACAO FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = :B");
        r.paramByName("B").setAsFloat(boletim);
        r.open();
        EXPECT_EQ(r.fieldByName("SITUACAO").asString(), c.esperado);
        q.cancelUpdates();
        liberaForm();
    }
}

TEST_P(GravacaoNotaEntradaDb, OriginWalkEndsAtTheFirstInvoiceOfItsChain)
{
    // Both categories carry the complement flag; 13 is also a return, which moves the other party
    // from supplier to client.
    categoria(12, "NOTA_COMPLEMENTO = 1");
    categoria(13, "NOTA_COMPLEMENTO = 1, DEVOLUCAO = 1");
    // number -> origin it names, supplier 101 (client 201 for the returns)
    struct Linha {
        int numero;
        int origem;
        bool devolucao;
    };
    // Three chains and a dead end: 12 to 11 to 10, the loop 20 and 21, 31 to 30, and 40 naming a
    // 99 that is never inserted. Inside this test the array hides the linhas() query helper used
    // by the others.
    const Linha linhas[] = {{10, 0, false}, {11, 10, false}, {12, 11, false}, {20, 21, false}, {21, 20, false},
                            {30, 0, true},  {31, 30, true},  {40, 99, false}};
    QHash<int, int> chaves;
    for (const Linha& l : linhas) {
        Nota n;
        n.numero = l.numero;
        n.categoria = l.devolucao ? 13 : 12;
        n.fornecedor = l.devolucao ? 0 : 101;
        n.cliente = l.devolucao ? 201 : 0;
        chaves[l.numero] = insereNota(n);
        // An origin of 0 leaves the columns as inserted. Links go by number and series, not by
        // key, which lets 20 name 21 before 21 exists. Here NOTA_COMPLEMENTO holds an invoice
        // number, while in the category it is a flag.
        if (l.origem)
            exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = %1, SERIE_COMPLEMENTO = '1' "
                                "WHERE SEQUENCIAL_NOTA_ENTRADA = %2")
                     .arg(l.origem)
                     .arg(chaves[l.numero]));
    }
    struct Caso {
        const char* nome;
        int inicio;
        int fim;
    };
    // In the loop, 20 leads to 21, which names 20 again; the walk must stop at 21 instead of
    // circling. For 40 the origin is not found, so the starting invoice is itself the result.
    const Caso casos[] = {
        {"chain of three", 12, 10},
        {"origin without origin", 11, 10},
        {"no origin", 10, 10},
        {"origin that does not exist", 40, 40},
        {"two invoices naming each other", 20, 21},
        {"return by its client", 31, 30},
    };
    inbound::TF_Nota_Entrada_Novo& f = abre();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Linha* l = std::find_if(std::begin(linhas), std::end(linhas), [&](const Linha& x) { return x.numero == c.inicio; });
        // Describes the starting invoice only, with its first hop. From 12 it names 11; that 11 in
        // turn names 10 has to be looked up during the walk.
        inbound::TRetornoNFOrigemP nf;
        nf.codigo_empresa = 1;
        nf.sequencial_nota_entrada = chaves[c.inicio];
        nf.cod_cli_for = l->devolucao ? 201 : 101;
        nf.devolucao = l->devolucao ? 1 : 0;
        nf.Nota_Entrada = c.inicio;
        nf.Serie = QStringLiteral("1");
        nf.Nota_Complemento = l->origem;
        nf.Serie_Complemento = l->origem ? QStringLiteral("1") : QString();
        const inbound::TRetornoNFOrigemP r = f.BuscaNFOrigem(nf);
        EXPECT_EQ(int(r.sequencial_nota_entrada), chaves[c.fim]);
        EXPECT_EQ(int(r.Nota_Entrada), c.fim);
        // The party must come back unchanged, as a chain stays with one supplier or one client.
        EXPECT_EQ(int(r.cod_cli_for), l->devolucao ? 201 : 101);
    }
}

// A second session probes the lock twice per case: between post and applyUpdates, where only a
// production return the plant prints may block it, and after the commit, where nothing may.
TEST_P(GravacaoNotaEntradaDb, OwnReturnLocksTheInvoiceTablesUntilItsSaveEnds)
{
    categoria(16, "DEVOLUCAO = 1, IMPRIME_NOTA_DEVOLUCAO = 1");
    categoria(17, "DEVOLUCAO = 1");
    // Without the divergence console the post writes nothing else (SQLite locks the whole database
    // for a transaction that wrote).
    exec("UPDATE KAVRO_MAT.NOTA_ENTRADA_PARAMETROS SET UTILIZA_CONSOLE_DIVERGENCIA = 0");
    const QStringList tabelas{QStringLiteral("KAVRO_MAT.NOTA_SAIDA"), QStringLiteral("KAVRO_MAT.NOTA_ENTRADA")};
    // Upper limit for the probe's wait. The lock is held by this same thread, so without a limit
    // the blocked case would hang forever.
    const std::chrono::milliseconds espera(200);
    // The probe needs a session of its own, since a session is not stopped by locks it holds
    // itself.
    db::Database outra = database().openAnother(QStringLiteral("outra_sessao"));
    const db::ScopeExit fecha{[] { db::Database::close(QStringLiteral("outra_sessao")); }};
    // Whether the other session can take the lock now.
    auto outraBloqueia = [&] {
        db::Transaction t(outra);
        try {
            db::lockTablesExclusive(outra, tabelas, espera);
        } catch (const db::TableLockTimeout&) {
            return false;
        }
        // Gives the lock back at once; otherwise the probe would stand in the way of the save it
        // is observing, which still has to apply its updates.
        t.rollback();
        return true;
    };
    struct Caso {
        const char* nome;
        int categoria;
        int ambiente;
        bool bloqueia;
    };
    // The second and third cases each change one condition of the first, the environment or the
    // category, so a lock taken on one condition alone would show up.
    const Caso casos[] = {
        {"own return, NF-e in production", 16, 1, true},
        {"own return, NF-e in homologation", 16, 2, false},
        {"return the plant does not print", 17, 1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        editor = EditorDeTeste();
        editor.cliente = true;
        inbound::TF_Nota_Entrada_Novo& f = abre();
        // Set on the open form before the post, because the post is where the decision to lock is
        // made.
        f.utiliza_nfe = 1;
        f.tipo_ambiente = c.ambiente;
        db::Query& q = novaNota(f);
        q.fieldByName("CODIGO_CLIENTE").setAsFloat(201);
        q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(c.categoria);
        {
            // The lock lives as long as this transaction, so it must enclose the post as well as
            // applyUpdates. Ending it in between would let another session in before the invoice
            // is written.
            db::Transaction gravacao(db());
            q.post();
            EXPECT_EQ(outraBloqueia(), !c.bloqueia);
            q.applyUpdates();
            gravacao.commit();
            // Runs after the database commit, so the dataset forgets its pending changes only once
            // they are stored.
            q.commitUpdates();
        }
        EXPECT_TRUE(outraBloqueia());
        liberaForm();
    }
}

TEST_P(GravacaoNotaEntradaDb, InvoiceThePlantPrintsTakesTheNextNumberOfItsKind)
{
    categoria(16, "DEVOLUCAO = 1, IMPRIME_NOTA_DEVOLUCAO = 1");
    // The counters start a hundred apart so that the resulting number reveals which one was used:
    // 101 comes from NE, 201 from NEP and 301 from DS.
    exec("INSERT INTO KAVRO_MAT.NUMERACAO_NFE (CODIGO_EMPRESA, TIPO_NOTA, ULTIMO_NUMERO) VALUES (1, 'NE', 100)");
    exec("INSERT INTO KAVRO_MAT.NUMERACAO_NFE (CODIGO_EMPRESA, TIPO_NOTA, ULTIMO_NUMERO) VALUES (1, 'NEP', 200)");
    exec("INSERT INTO KAVRO_MAT.NUMERACAO_NFE (CODIGO_EMPRESA, TIPO_NOTA, ULTIMO_NUMERO) VALUES (1, 'DS', 300)");
    struct Caso {
        const char* nome;
        int categoria;
        int produtorRural;
        int imprime;
        int numero;          // NOTA_ENTRADA after the post
    };
    // Order matters: the cases share the counters, so the second inbound invoice gets 102 only
    // because the one before it moved NE to 101. The last case expects 4711, outside all three
    // ranges, showing that no counter was touched.
    const Caso casos[] = {
        {"return", 16, 0, 1, 301},
        {"rural producer", 9, 1, 1, 201},
        {"inbound invoice", 9, 0, 1, 101},
        {"second inbound invoice", 9, 0, 1, 102},
        {"invoice the plant does not print", 1, 0, 0, 4711},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        editor = EditorDeTeste();
        editor.cliente = c.categoria == 16;
        editor.produtorRural = c.produtorRural;
        dialogs->clear();
        inbound::TF_Nota_Entrada_Novo& f = abre();
        db::Query& q = novaNota(f);
        q.fieldByName("CODIGO_CLIENTE").setAsFloat(201);
        q.fieldByName("SERIE").setAsString(QStringLiteral("920"));
        q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(c.categoria);
        q.fieldByName("IMPRIME_NOTA").setAsFloat(c.imprime);
        q.post();
        // Read before applyUpdates, so the number must already be assigned during the post.
        EXPECT_EQ(q.fieldByName("NOTA_ENTRADA").asInteger(), c.numero);
        q.applyUpdates();
        q.commitUpdates();
        liberaForm();
    }
}

} // namespace

// TEST_P only defines the tests; they need this instantiation to get their parameter and run.
KAVRO_DB_TEST_SUITE(GravacaoNotaEntradaDb);
