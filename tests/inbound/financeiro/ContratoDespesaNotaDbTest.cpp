/*
 * Database tests for linking an entry invoice to a contract and to one of its instalments, which
 * are payable titles of origin 'T'. The fixture creates an open and a settled contract and leaves
 * an invoice dataset in edit state, with the contract and instalment data joined in. Tests call
 * the search and exit handlers on that dataset and check which fields they fill or clear. The
 * contract comes first, because finding an instalment depends on it. Refusals show one dialog and
 * throw Abort.
 */
#include "TitulosPagarTestSupport.h"
#include "inbound/financeiro/ContratoDespesaNota.h"

namespace kavro::test {
namespace {

class ContratoDespesaDbTest : public TitulosPagarDbTest {
protected:
    void SetUp() override
    {
        TitulosPagarDbTest::SetUp();
        // A skip in the base SetUp does not end this one, so nothing may touch the database before
        // this check.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIN.TIPO_CONTRATO (TIPO_CONTRATO, DESCRICAO) VALUES ('LO', 'LOCACAO')");
        exec("INSERT INTO KAVRO_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, CODIGO_EMPRESA, CODIGO_FORNECEDOR, TIPO_CONTRATO)"
             " VALUES (9760, 'ALUGUEL', 1, 101, 'LO')");
        exec("INSERT INTO KAVRO_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, CODIGO_EMPRESA, CODIGO_FORNECEDOR, TIPO_CONTRATO)"
             " VALUES (9761, 'QUITADO', 1, 101, 'LO')");
        // Contract 9760 has two unpaid instalments, due in 10 and 40 days, while the only one of
        // 9761 is already paid. That alone makes 9761 a settled contract for the searches.
        parcela(9770, 9760, "P-1", 500, 10);
        parcela(9771, 9760, "P-2", 500, 40);
        parcela(9772, 9761, "Q-1", 300, 10, true);
        chave = nota(500);
        // The outer joins keep the invoice row while it has no contract or instalment. The joined
        // columns hold the description, number and value that the handlers fill.
        lista.sql() << "SELECT N.*, CO.DESCRICAO DESCRICAO_CONTRATO, TP.NUMERO_TITULO, TP.VALOR VALOR_TITULO"
                    << "  FROM KAVRO_MAT.NOTA_ENTRADA N"
                    << "  LEFT JOIN KAVRO_FIN.CONTRATO CO ON CO.ID_CONTRATO = N.ID_CONTRATO"
                    << "  LEFT JOIN KAVRO_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = N.SEQUENCIAL_TITULO_PAGAR"
                    << " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :N";
        lista.paramByName("N").setAsFloat(chave);
        // Only the three columns of NOTA_ENTRADA itself are written back; the joined columns
        // belong to other tables.
        updLista.modifySQL() << "UPDATE KAVRO_MAT.NOTA_ENTRADA SET ID_CONTRATO = :ID_CONTRATO, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,"
                             << " VENCIMENTO_PARCELA = :VENCIMENTO_PARCELA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA";
        lista.setCachedUpdates(true);
        lista.setUpdateObject(&updLista);
        lista.open();
        // The tests write to fields straight away, so the dataset is left in edit state.
        lista.edit();
    }
    void parcela(int seq, int contrato, const char* numero, double valor, int dias, bool liquidada = false)
    {
        db::Query q(db());
        q.sql() << "INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR,"
                << " ORIGEM, ID_CONTRATO, DATA_VENCIMENTO, DATA_BAIXA) VALUES (:S, 1, 101, :NUM, :V, 'T', :C, :VENC, :BAIXA)";
        q.paramByName("S").setAsFloat(seq);
        q.paramByName("NUM").setAsString(QLatin1String(numero));
        q.paramByName("V").setAsFloat(valor);
        q.paramByName("C").setAsFloat(contrato);
        // Due dates are relative to hoje(), so the expected dates hold on whatever day the tests
        // run.
        q.paramByName("VENC").setAsDate(hoje().addDays(dias));
        // The type is set first, so that an unpaid instalment binds its null as a date.
        q.paramByName("BAIXA").setDataType(db::FieldType::Date);
        q.paramByName("BAIXA").setValue(liquidada ? QVariant(hoje()) : QVariant());
        q.execSql();
    }
    // Runs the search's SELECT as the dialog would and answers the first row's column.
    inbound::PesquisaContrato primeiraLinha(QStringList& vistos)
    {
        // Notes the first column of each row offered, but answers with the column the handler
        // asked for, counted from 1. The loop ends past the last row, hence the second first(). An
        // empty result answers null, as if nothing had been chosen.
        return [this, &vistos](const QString& sql, int coluna, const std::function<void(db::Query&)>& vincula) {
            db::Query q(db());
            q.sql() << sql;
            vincula(q);
            q.open();
            for (q.first(); !q.eof(); q.next())
                vistos << q.field(0).asString();
            q.first();
            return q.isEmpty() ? QVariant() : q.field(coluna - 1).value();
        };
    }
    QString campo(const char* nome) { return lista.fieldByName(QLatin1String(nome)).asString(); }

    int chave = 0;
    // Declared before lista, which holds its address, so that it is destroyed after it.
    db::UpdateSQL updLista;
    db::Query lista{QStringLiteral("Data_Base")};
};

TEST_P(ContratoDespesaDbTest, TheSearchesOfferOnlyWhatIsPendingAndFillTheBox)
{
    // an instalment held by another invoice is not offered
    const int outra = nota(100);
    // Links instalment 9771 to the other invoice, which leaves 9770 as the only one on offer for
    // contract 9760.
    exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET SEQUENCIAL_TITULO_PAGAR = 9771 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(outra));
    QStringList contratos, parcelas;
    inbound::btnContratoClick(lista, primeiraLinha(contratos));
    // Contract 9761 is missing because it has nothing left to pay.
    EXPECT_EQ(contratos, QStringList{"9760"});
    EXPECT_EQ(campo("ID_CONTRATO"), "9760");
    EXPECT_EQ(campo("DESCRICAO_CONTRATO"), "ALUGUEL");
    // Relies on the ID_CONTRATO just filled by the contract search; without it this call would be
    // refused.
    inbound::btnParcelaClick(lista, primeiraLinha(parcelas));
    EXPECT_EQ(parcelas, QStringList{"9770"});
    // One choice fills the key, number, value and due date, all from title 9770: "P-1", 500 and
    // ten days from today.
    EXPECT_EQ(campo("SEQUENCIAL_TITULO_PAGAR"), "9770");
    EXPECT_EQ(campo("NUMERO_TITULO"), "P-1");
    EXPECT_DOUBLE_EQ(lista.fieldByName("VALOR_TITULO").asFloat(), 500);
    EXPECT_EQ(lista.fieldByName("VENCIMENTO_PARCELA").asDate(), hoje().addDays(10));
    EXPECT_TRUE(dialogos().texts().isEmpty());
}

TEST_P(ContratoDespesaDbTest, AnInstalmentTypedByNumberIsLookedUpInItsContract)
{
    lista.fieldByName("ID_CONTRATO").setAsFloat(9760);
    lista.fieldByName("NUMERO_TITULO").setAsString("P-2");
    // The number is looked up within contract 9760, where "P-2" is title 9771. The handler returns
    // the instalment's value and also stores its key.
    EXPECT_DOUBLE_EQ(inbound::edtParcelaExit(lista).toDouble(), 500);
    EXPECT_EQ(campo("SEQUENCIAL_TITULO_PAGAR"), "9771");
    // a settled contract has no description
    lista.fieldByName("ID_CONTRATO").setAsFloat(9761);
    // The code 9761 exists, but with no unpaid instalment the exit handler finds no description
    // for it.
    inbound::edtContratoExit(lista);
    EXPECT_TRUE(lista.fieldByName("DESCRICAO_CONTRATO").isNull());
}

TEST_P(ContratoDespesaDbTest, EachRefusalClearsWhatDependsOnIt)
{
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        std::function<void()> acao;
        QString mensagem;
        QStringList limpos;
    };
    QStringList nada;
    // In each row prepara breaks one precondition, acao calls the handler, and limpos names the
    // fields that must be null afterwards. A missing supplier clears the contract and the
    // instalment data, a missing contract only instalment fields. The late due date lists no
    // field, so only its message and the Abort are checked.
    const Caso casos[] = {
        {"contract search without supplier", [this] { lista.fieldByName("CODIGO_FORNECEDOR").clear(); },
         [this, &nada] { inbound::btnContratoClick(lista, primeiraLinha(nada)); }, "É necessário informar o fornecedor!",
         {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"}},
        {"contract exit without supplier",
         [this] {
             lista.fieldByName("CODIGO_FORNECEDOR").clear();
             // Gives the contract field a value, so that finding it null later proves the handler
             // cleared it.
             lista.fieldByName("ID_CONTRATO").setAsFloat(9760);
         },
         [this] { inbound::edtContratoExit(lista); }, "É necessário informar o fornecedor!",
         {"ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"}},
        {"instalment search without contract", [this] { lista.fieldByName("NUMERO_TITULO").setAsString("P-1"); },
         [this, &nada] { inbound::btnParcelaClick(lista, primeiraLinha(nada)); },
         "É necessário informar o contrato antes de pesquisar a parcela!", {"NUMERO_TITULO"}},
        {"instalment exit without contract",
         [this] {
             lista.fieldByName("NUMERO_TITULO").setAsString("P-1");
             // The key is set as well, because the exit handler must clear it together with the
             // number.
             lista.fieldByName("SEQUENCIAL_TITULO_PAGAR").setAsFloat(9770);
         },
         [this] { inbound::edtParcelaExit(lista); }, "É necessário informar o contrato!",
         {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_TITULO"}},
        {"an instalment due before the entry date",
         [this] { lista.fieldByName("VENCIMENTO_PARCELA").setAsDate(lista.fieldByName("DATA_ENTRADA").asDate().addDays(-1)); },
         [this] { inbound::edtDataVencimentoExit(lista, 1); },
         "Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!", {}},
    };
    for (const Caso& c : casos) {
        dialogos().clear();
        // Cancelling discards the previous row's changes, such as the cleared supplier, so each
        // case starts from the stored invoice.
        lista.cancel();
        lista.edit();
        // The value starts non-null, otherwise the check that it was cleared would pass without
        // the handler doing anything.
        lista.fieldByName("VALOR_TITULO").setAsFloat(1);
        c.prepara();
        // The message alone is not enough: Abort has to leave the handler so that the caller stops
        // too.
        EXPECT_THROW(c.acao(), Abort) << c.nome;
        EXPECT_EQ(dialogos().texts(), QStringList{c.mensagem}) << c.nome;
        for (const QString& l : c.limpos)
            EXPECT_TRUE(lista.fieldByName(l).isNull()) << c.nome << " " << l.toStdString();
    }
    // The refused searches delivered no row to the search function.
    EXPECT_TRUE(nada.isEmpty());
}

TEST_P(ContratoDespesaDbTest, NothingRunsOutsideAnOpenInvoice)
{
    // On an open invoice the missing supplier and the due date in 2000 would each be refused. With
    // "F" neither handler shows a dialog, and an Abort would fail the test because nothing catches
    // it here.
    lista.fieldByName("SITUACAO").setAsString("F");
    lista.fieldByName("CODIGO_FORNECEDOR").clear();
    lista.fieldByName("VENCIMENTO_PARCELA").setAsDate(QDate(2000, 1, 1));
    QStringList nada;
    inbound::btnContratoClick(lista, primeiraLinha(nada));
    inbound::edtDataVencimentoExit(lista, 1);
    EXPECT_TRUE(dialogos().texts().isEmpty());
}

} // namespace

// Without this line gtest would have no instance of the TEST_P cases above to run.
KAVRO_DB_TEST_SUITE(ContratoDespesaDbTest);

} // namespace kavro::test
