/*
 * Runs the adding of payable titles to an entry invoice against a real database and checks which
 * titles result. A test inserts its invoice and related rows, lets adiciona() run the code under
 * test, then reads the stored titles back or looks at the values the detail form showed. Those
 * values are copied by a dialog handler while the form is open, so the handler has to be
 * registered before the adding starts. The freight tests also make statements or a procedure fail,
 * to prove that the instalments are stored together or not at all.
 */
#include "TitulosPagarTestSupport.h"
#include "inbound/financeiro/InclusaoTitulosPagar.h"
#include "inbound/financeiro/ParcelasFrete.h"
#include "platform/db/FollowUps.h"
#include "platform/db/StatementFaults.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/Transaction.h"

#include <QDialog>

namespace kavro::test {
namespace {

using inbound::InclusaoTitulosPagar;

// Holds the helpers shared by these tests. The editor comes from the base fixture and lives
// through the whole test, so flags set on it carry over from one adiciona() to the next until the
// test resets them.
class InclusaoTitulosDbTest : public TitulosPagarDbTest {
protected:
    // Builds a new InclusaoTitulosPagar for each call, so nothing but the editor and the database
    // links two calls in the same test.
    void adiciona()
    {
        InclusaoTitulosPagar inclusao(editor);
        inclusao.executa();
    }
    // A withheld tax of the invoice: a type that makes no title of its own, or one that does.
    void retido(int chave, double valor, int tipo = 9751, int geraTitulo = 0)
    {
        // The type number is used three times: as key of the tax type, as key of the taxation row
        // and as the link between them. Two calls in one test therefore need different types, or
        // the rows deleted in between. It also forms the description, so type 9752 is shown as
        // "RETIDO 9752".
        exec(QStringLiteral("INSERT INTO KAVRO_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, GERA_TITULO_PAGAR,"
                            " CONSIDERA_VALOR_FINANCEIRO) VALUES (%1, 'RETIDO %1', 1, %2, 0)")
                 .arg(tipo)
                 .arg(geraTitulo));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                            " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, IMPOSTO_CREDITADO) VALUES (%1, %2, %1, 1, %3)")
                 .arg(tipo)
                 .arg(chave)
                 .arg(valor));
    }
    // The values the title form showed: VALOR, DATA_VENCIMENTO (days after entry), DESCONTO, DESC_TIPO_DESCONTO.
    struct Formulario {
        bool mostrado = false;
        double valor = 0;
        qint64 diasVencimento = 0;
        QVariant desconto, dataDesconto, tipoDesconto;
        double chave = 0;
    };
    // Registers the handler and returns at once; nothing is captured yet. The values arrive when
    // adiciona() opens the form, and are read through formulario() afterwards.
    Formulario capturaFormulario(const QDate& entrada)
    {
        auto f = std::make_shared<Formulario>();
        dialogos().answerDialog(QStringLiteral("F_Titulo_Pagar_Detalhe"), [this, f, entrada](QDialog&) {
            // The last created form is looked up inside the handler, because the form does not
            // exist yet when the handler is registered.
            db::Query& t = fakes->tituloPagar.ultimo->titulos;
            f->mostrado = true;
            f->valor = t.fieldByName("VALOR").asFloat();
            // Counted from the entry date, so a due date before the entry gives a negative number.
            f->diasVencimento = entrada.daysTo(t.fieldByName("DATA_VENCIMENTO").asDate());
            f->desconto = t.fieldByName("DESCONTO").value();
            f->dataDesconto = t.fieldByName("DATA_DESCONTO").value();
            f->tipoDesconto = t.fieldByName("DESC_TIPO_DESCONTO").value();
            f->chave = t.fieldByName("SEQUENCIAL_TITULO_PAGAR").asFloat();
            return 1;
        });
        // The handler and the fixture share one object, which is how values written during the
        // dialog reach formulario(). Another capture puts a fresh object here, so mostrado starts
        // false again.
        capturado_ = f;
        return {};
    }
    // Needs an earlier capturaFormulario(); before that the pointer is null.
    const Formulario& formulario() const { return *capturado_; }
    QDate entrada() const { return editor.nota.fieldByName("DATA_ENTRADA").asDate(); }

private:
    std::shared_ptr<Formulario> capturado_;
};

// Each case prepares an invoice that must be refused, and is checked three ways: the adding ends
// with Abort, the first message is the expected text, and the invoice has no title.
TEST_P(InclusaoTitulosDbTest, RefusalsEndTheAddingWithTheirMessage)
{
    struct Caso {
        const char* nome;
        // Returns the key of the invoice it made, which the loop uses to look for titles.
        std::function<int()> prepara;
        QString mensagem;
    };
    const Caso casos[] = {
        {"items with a cost divergence",
         [this] {
             // The message lists the codes joined by a comma, hence "(501,502)" in the expected
             // text.
             editor.divergentes = {QStringLiteral("501"), QStringLiteral("502")};
             return nota(100);
         },
         "Existem os itens (501,502) com divergência de rateio de custo. Necessário ajustar antes de adicionar os títulos a pagar!"},
        {"a withheld tax without title parameters",
         [this] {
             // Both types generate a title. 9752 has no parameters at all and 9753 has them just
             // for company 2, yet both are listed: parameters of another company do not count.
             const int n = nota(100);
             retido(n, 5, 9752, 1);
             retido(n, 5, 9753, 1);
             exec("INSERT INTO KAVRO_FIS.TIPO_IMPOSTO_TITULO (CODIGO_TIPO_IMPOSTO, CODIGO_EMPRESA) VALUES (9753, 2)");
             return n;
         },
         "Configure os parâmetros para Geração do Título a Pagar Em Detalhes do Cadastro Tipo Imposto!\rTipo Imposto: "
         "\r9752-RETIDO 9752\r9753-RETIDO 9753"},
        {"total and used both zero", [this] { return nota(0); },
         "Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!"},
        {"an ICMS transfer without credited ICMS",
         [this] {
             // The transfer flag alone does not help: without a credited ICMS amount the zero
             // total is refused with the same message as an ordinary invoice.
             editor.estado_.NFE_transferenciaICMS = 1;
             return nota(0);
         },
         "Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!"},
        {"used above the total",
         [this] {
             // The advance is worth 150, but what the invoice takes of it is VALOR_PAGO. That is
             // 100.01 against a total of 100, so one cent too much is enough for the refusal.
             const int n = nota(100);
             exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, ORIGEM) VALUES (9760, 1, 150, 'A')");
             exec(QStringLiteral("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA,"
                                   " SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (9760, %1, 9760, 100.01)").arg(n));
             return n;
         },
         "Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!"},
        {"a client that is not a supplier",
         [this] {
             // Client 201 exists as an entity but is related to type 2 alone. The invoice is built
             // by hand because it needs a client instead of a supplier, so it also has to be
             // opened in the editor here.
             Nota n;
             n.fornecedor = 0;
             n.cliente = 201;
             const int chave = insereNota(n);
             exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (9761, 'CLIENTE', 201)");
             exec("INSERT INTO KAVRO_VEN.TIPO_ENTIDADE (CODIGO_TIPO_ENTIDADE, DESCRICAO) VALUES (2, 'CLIENTE')");
             exec("INSERT INTO KAVRO_VEN.RELACIONAMENTO_ENTIDADE (ID_ENTIDADE, CODIGO_TIPO_ENTIDADE) VALUES (9761, 2)");
             editor.abre(chave);
             return chave;
         },
         "Atenção! Este cliente não é um fornecedor!"},
    };
    for (const Caso& c : casos) {
        // Drops the messages of the case before, so that the first text below belongs to this one.
        dialogos().clear();
        const int chave = c.prepara();
        EXPECT_THROW(adiciona(), Abort) << c.nome;
        // value(0) gives an empty string when no message was shown, so a missing message fails the
        // comparison instead of reading past the end of the list.
        EXPECT_EQ(dialogos().texts().value(0), c.mensagem) << c.nome;
        EXPECT_TRUE(titulosDaNota(chave).isEmpty()) << c.nome;
        // Without these resets the divergent items would refuse the later cases with the first
        // message, and the transfer flag would stay set for them.
        editor.divergentes.clear();
        editor.estado_ = {};
    }
}

TEST_P(InclusaoTitulosDbTest, AnIcmsTransferOfTotalZeroUsesItsCreditedIcms)
{
    editor.estado_.NFE_transferenciaICMS = 1;
    // The invoice total is zero, so the 250.40 the form proposes can come from nowhere but this
    // amount.
    editor.icmsTransferencia = 250.40;
    nota(0);
    capturaFormulario(entrada());
    adiciona();
    EXPECT_TRUE(formulario().mostrado);
    EXPECT_DOUBLE_EQ(formulario().valor, 250.40);
}

// What the titles already take: a cancelled title takes nothing, so "+" proposes the total again;
// an advance part it consumes and a withheld tax's title are counted as before.
TEST_P(InclusaoTitulosDbTest, ACancelledTitleTakesNothingOfTheTotal)
{
    // The open title of 400 leaves 1000 - 400 = 600 to propose. Once its SITUACAO is 'C' the same
    // title counts as nothing and the proposal is 1000 again.
    const int n = nota(1000);
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, ORIGEM, SITUACAO,"
                        " SEQUENCIAL_NOTA_ENTRADA) VALUES (9781, 1, 400, 'M', 'A', %1)").arg(n));
    capturaFormulario(entrada());
    adiciona();
    EXPECT_DOUBLE_EQ(formulario().valor, 600);

    exec("UPDATE KAVRO_FIN.TITULO_PAGAR SET SITUACAO = 'C' WHERE SEQUENCIAL_TITULO_PAGAR = 9781");
    capturaFormulario(entrada());
    adiciona();
    EXPECT_DOUBLE_EQ(formulario().valor, 1000);

    // 250 of an advance, a title of a withheld tax (not counted) and an open title of 100
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, ORIGEM) VALUES (9782, 1, 300, 'A')");
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_VENCIMENTO_NOTA, SEQUENCIAL_NOTA_ENTRADA,"
                        " SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (9782, %1, 9782, 250)").arg(n));
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, ORIGEM,"
                        " SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TRIBUTACAO_ENTRADA) VALUES (9783, 1, 30, 'M', %1, 1)").arg(n));
    exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, VALOR, ORIGEM,"
                        " SEQUENCIAL_NOTA_ENTRADA) VALUES (9784, 1, 100, 'M', %1)").arg(n));
    // 250 of the advance, not its full 300, plus the open 100 make 350. The withheld tax's 30 and
    // the cancelled 400 stay out, and the form below proposes 1000 - 350 = 650.
    EXPECT_DOUBLE_EQ(inbound::valorUsadoNota(n), 350);
    capturaFormulario(entrada());
    adiciona();
    EXPECT_DOUBLE_EQ(formulario().valor, 650);
}

// The carrier's rule creates the instalments directly, without the title form. Each is read back
// as text and compared with the expected value, approval and days.
TEST_P(InclusaoTitulosDbTest, FreightInstalmentsFollowTheCarriersRule)
{
    struct Caso {
        const char* nome;
        std::vector<double> percentuais;
        QString criterio;
        double total;
        double retidoNota;
        QStringList titulos;   // value|approval|days
    };
    // With 15 withheld, 1000 - 15 = 985 is shared: 30% is 295.50 and 40% is 394.00. For 1000.01,
    // 33.33% gives 333.30 twice, and the last instalment takes the rest, 1000.01 - 666.60 =
    // 333.41. Under criterion S the first of three is approved, but a single instalment is not.
    const Caso casos[] = {
        {"thirds", {30, 30, 40}, "T", 1000.00, 0, {"300.00||30", "300.00||60", "400.00||90"}},
        {"thirds with withheld taxes", {30, 30, 40}, "T", 1000.00, 15.00, {"295.50||30", "295.50||60", "394.00||90"}},
        {"a cent more", {33.33, 33.33, 33.34}, "T", 1000.01, 0, {"333.30||30", "333.30||60", "333.41||90"}},
        {"criterion S approves the first of three", {30, 30, 40}, "S", 1000.00, 0, {"300.00|A|30", "300.00||60", "400.00||90"}},
        {"criterion S approves none of one", {100}, "S", 80.00, 0, {"80.00||30"}},
    };
    for (const Caso& c : casos) {
        // Clears the rule of the case before, so that regraFrete() can insert its own and no older
        // percentages take part.
        exec("DELETE FROM KAVRO_VEN.TRANSP_PARAMETROS_PARCELAS");
        exec("DELETE FROM KAVRO_VEN.TRANSP_PARAMETROS_REGRAS");
        exec("DELETE FROM KAVRO_VEN.TRANSPORTADORA");
        // Taxation rows name a tax type, so they go before the types. With both gone, retido() can
        // use its default type again.
        exec("DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA");
        exec("DELETE FROM KAVRO_FIS.TIPO_IMPOSTO");
        regraFrete(c.percentuais, c.criterio);
        const int chave = nota(c.total);
        if (c.retidoNota > 0)
            retido(chave, c.retidoNota);
        adiciona();
        EXPECT_EQ(titulosDaNota(chave), c.titulos) << c.nome;
        // Proves that the title form was never created, so no value went through the user.
        EXPECT_EQ(fakes->tituloPagar.criados, 0) << c.nome;
        EXPECT_EQ(editor.titulos.recordCount(), c.titulos.size()) << c.nome;
        // each value reads back as its cents
        for (editor.titulos.first(); !editor.titulos.eof(); editor.titulos.next()) {
            const double v = editor.titulos.fieldByName("VALOR").asFloat();
            // Compared exactly, without a tolerance: a tiny remainder left by the subtraction for
            // the last instalment would fail here, although it would not show in two decimals.
            EXPECT_EQ(v, std::round(v * 100) / 100) << c.nome;
        }
    }
}

// Fails the cost of the third instalment (then runs the stand-in for the others).
struct FalhaTerceiroCusto {
    // A static counter, so the registered procedure can count without holding a pointer to this
    // object. The constructor sets it back to zero for each use.
    static int& chamadas()
    {
        static int n = 0;
        return n;
    }
    FalhaTerceiroCusto()
    {
        nome = QStringLiteral("KAVRO_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR");
        // Copies the procedure now registered, which must exist since the result is dereferenced.
        // The lambda keeps a copy of its own and calls that, not the name, which would lead back
        // to itself.
        anterior = *db::findProcedure(nome);
        chamadas() = 0;
        db::registerProcedure(nome, [a = anterior](const db::Database& d, db::ProcedureArgs& args) {
            if (++chamadas() == 3)
                throw Error(QStringLiteral("custo indisponível"));
            a(d, args);
        });
    }
    // The registry outlives the test, so the former procedure has to go back even when an
    // expectation fails. The object must stay in scope for as long as the failure is wanted.
    ~FalhaTerceiroCusto() { db::registerProcedure(nome, anterior); }
    QString nome;
    db::Procedure anterior;
};

TEST_P(InclusaoTitulosDbTest, AFailureAtTheThirdInstalmentLeavesNone)
{
    regraFrete({30, 30, 40});
    const int chave = nota(1000);
    FalhaTerceiroCusto falha;
    EXPECT_THROW(adiciona(), Error);
    // Exactly three calls: two instalments got their cost before the failure, the adding stopped
    // there, and both were undone with the third.
    EXPECT_EQ(FalhaTerceiroCusto::chamadas(), 3);
    EXPECT_TRUE(titulosDaNota(chave).isEmpty());
    exec("SELECT 1 FROM KAVRO.DUAL");   // the connection is usable and outside any transaction
    EXPECT_FALSE(db().inTransaction());
}

// The freight instalments with each statement failing in turn: none of them, or all of them and a
// message saying they were generated and naming the step after their commit that did not run.
TEST_P(InclusaoTitulosDbTest, EveryStatementOfTheFreightTitlesFailingLeavesNoneOrSaysTheyWereGenerated)
{
    regraFrete({30, 30, 40});
    int desfeitas = 0, gravadasComMensagem = 0;
    // Lets statement 1 fail, then 2, and so on, until a run ends without reaching the chosen
    // statement. That last run is the complete one and ends the loop.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        // Bounds the loop, which would otherwise run on for ever if a fault fired every time.
        ASSERT_LT(n, 300) << "the titles were never generated";
        // Each round gets its own invoice, made before the fault is set up, so that the statements
        // of the preparation are not counted or hit.
        const int chave = nota(1000);
        QString mensagem;
        bool seguimento = false, disparou = false;
        {
            // The inner block ends the fault before the checks below, whose own queries must not
            // fail. That is also why fired() is copied out while the object still exists.
            db::ScopedStatementFault falha(db(), n);
            try {
                // FollowUpError has its own handler ahead of Error, because it means the titles
                // are already committed, whereas an ordinary Error must leave none.
                adiciona();
            } catch (const db::FollowUpError& e) {
                seguimento = true;
                mensagem = e.message();
            } catch (const Error& e) {
                mensagem = e.message();
            } catch (const Abort&) {
                // Gives this outcome a text too, since the next check takes an empty message to
                // mean that nothing went wrong.
                mensagem = QStringLiteral("(abort)");
            }
            disparou = falha.fired();
        }
        // Holds in both directions: a failed statement is never passed over in silence, and a run
        // without one reports no error.
        EXPECT_EQ(disparou, !mensagem.isEmpty()) << mensagem.toStdString();
        EXPECT_FALSE(db().inTransaction());
        const QStringList titulos = titulosDaNota(chave);
        // All three titles must exist when nothing failed or when a step after the commit did; any
        // other failure must leave none. A partial set fails either way.
        if (!disparou || seguimento) {
            EXPECT_EQ(titulos, (QStringList{"300.00||30", "300.00||60", "400.00||90"}));
        } else {
            EXPECT_EQ(titulos, QStringList());
        }
        if (!disparou)
            break;
        if (!seguimento) {
            ++desfeitas;
            continue;
        }
        ++gravadasComMensagem;
        // The message names the invoice's number as well as its key, so the number is read from
        // the table.
        const QString numero = linhas(QStringLiteral("SELECT NOTA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1")
                                          .arg(chave))
                                   .value(0);
        EXPECT_TRUE(mensagem.startsWith(QStringLiteral("Os títulos a pagar da nota de entrada %1 (sequencial %2) foram gerados, mas a etapa \"")
                                            .arg(numero)
                                            .arg(chave)))
            << mensagem.toStdString();
    }
    // Guards the loop itself: failures must have been seen both before the commit and after it, or
    // one of the two branches was never tested.
    EXPECT_GT(desfeitas, 3);
    EXPECT_GT(gravadasComMensagem, 0);
}

// Calls geraParcelasFrete() directly, inside a transaction opened by the test, and proves that it
// neither commits nor rolls back the caller's work.
TEST_P(InclusaoTitulosDbTest, InsideAnOpenTransactionTheCallersWorkStaysUncommitted)
{
    regraFrete({50, 50});
    const int chave = nota(100.25);
    db::Query regra(db());
    // The rule is read with the same SQL the production code offers, then handed over as an open
    // query together with the invoice data.
    regra.sql() = inbound::SqlTitulosNota::verificaTransportadora();
    regra.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(chave);
    regra.open();
    inbound::NotaParcelasFrete dados;
    dados.sequencialNota = chave;
    dados.empresa = 1;
    dados.categoria = 1;
    dados.dataEntrada = entrada();
    dados.fornecedor = 101;
    dados.empresaLocal = 1;
    dados.restante = 100.25;
    {
        db::Transaction chamador(db());
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET OBSERVACOES = 'DO CHAMADOR' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
        inbound::geraParcelasFrete(regra, dados);
        EXPECT_TRUE(db().inTransaction());
        // Half of 100.25 is 50.125, which rounds to the even cent 50.12; the last instalment takes
        // the remaining 50.13. The titles are visible here because the query runs on the same
        // connection.
        EXPECT_EQ(titulosDaNota(chave), (QStringList{"50.12||30", "50.13||60"}));
        // One rollback must remove both the titles and the caller's update. Had the titles been
        // committed on their own, the text 'DO CHAMADOR' would have been stored with them.
        chamador.rollback();
    }
    EXPECT_TRUE(titulosDaNota(chave).isEmpty());
    db::Query obs(db());
    obs.sql() << "SELECT OBSERVACOES FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N";
    obs.paramByName("N").setAsFloat(chave);
    obs.open();
    EXPECT_TRUE(obs.field(0).isNull());
}

TEST_P(InclusaoTitulosDbTest, AFreightSpeciesTheUserMayNotUseIsRefusedBeforeAnyTitle)
{
    regraFrete({100});
    // With no row left, no species is permitted for the user, including the one of the freight
    // rule.
    exec("DELETE FROM KAVRO_FIN.ESPECIE_TITULO_USUARIO");
    const int chave = nota(100);
    EXPECT_THROW(adiciona(), Abort);
    // Compares the whole list, so a second message would fail as well.
    EXPECT_EQ(dialogos().texts(), QStringList{"Espécie de Título não permitida para o usuário! Por favor, verifique!"});
    EXPECT_TRUE(titulosDaNota(chave).isEmpty());
}

// Two purchase orders each have an advance: 2026/11 one of 200 without a settlement date, 2026/12
// one of 150 settled today. Just the second may be tied to the invoice without asking.
TEST_P(InclusaoTitulosDbTest, OnlyTheSettledAdvanceOfAnOrderIsLinkedAndAnnounced)
{
    const int chave = nota(1000);
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                        " VALUES (%1, 2026, 11)").arg(chave));
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                        " VALUES (%1, 2026, 12)").arg(chave));
    exec("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR, ORIGEM)"
         " VALUES (9770, 1, 101, 'AD-11', 200, 'A')");
    db::Query liquidado(db());
    liquidado.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO,"
                    << " VALOR, ORIGEM, DATA_BAIXA) VALUES (9771, 1, 101, 'AD-12', 150, 'A', :BAIXA)";
    liquidado.paramByName("BAIXA").setAsDate(hoje());
    liquidado.execSql();
    exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (9770, 2026, 11)");
    exec("INSERT INTO KAVRO_FIN.ADIANTAMENTO_FORNECEDOR (SEQUENCIAL_TITULO_PAGAR, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (9771, 2026, 12)");
    // nota() opened the invoice before its orders and advances existed, so it is opened again once
    // they are stored.
    editor.abre(chave);
    // Gives the fake form a real query over the supplier's advances that have no invoice yet. An
    // advance drops out of this list as soon as it is linked.
    fakes->adiantamento.configura = [](FakeTituloAdiantamento& f) {
        f.lista.sql() = QStringList{
            "SELECT T.*, AF.ANO_ORDEM_COMPRA, AF.NUMERO_ORDEM_COMPRA FROM KAVRO_FIN.TITULO_PAGAR T",
            "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR",
            "  JOIN KAVRO_FIN.ADIANTAMENTO_FORNECEDOR AF ON AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR",
            " WHERE F.CGC = :CGC_FORNECEDOR AND T.CODIGO_EMPRESA = :CODIGO_EMPRESA AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL",
            " ORDER BY AF.ANO_ORDEM_COMPRA, AF.NUMERO_ORDEM_COMPRA"};
    };
    capturaFormulario(entrada());
    adiciona();
    EXPECT_EQ(dialogos().texts().value(0),
              "Atenção! Adiantamento gerado a partir da Ordem de Compra 2026/12 incluído automaticamente.\rTítulo: AD-12 Valor Compensado: 150,00");
    db::Query vinculo(db());
    vinculo.sql() << "SELECT SEQUENCIAL_TITULO_PAGAR FROM KAVRO_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND ORIGEM = 'A'";
    vinculo.paramByName("N").setAsFloat(chave);
    vinculo.open();
    ASSERT_EQ(vinculo.recordCount(), 1);
    EXPECT_EQ(vinculo.field(0).asInteger(), 9771);
    // the unsettled one is still listed, so the dialog shows it; the new title takes what is left
    EXPECT_EQ(fakes->registro->chamadas.count("TF_Nota_Entrada_Detalhe_Titulo_Adiantamento.ShowModal"), 1);
    // 1000 less the linked 150 leaves 850; the unsettled 200 is not deducted.
    EXPECT_DOUBLE_EQ(formulario().valor, 850.00);
}

} // namespace

KAVRO_DB_TEST_SUITE(InclusaoTitulosDbTest);

} // namespace kavro::test
