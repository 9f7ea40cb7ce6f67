// The category's panels over the database: the return reports offered to the supplier as a customer,
// a report paid by card, the animal orders (one row an order), the supplier's open contracts, an
// instalment and its due date against the entry date.
#include "CadastrosImportacaoTeste.h"
#include "DocumentosTeste.h"
#include "FakeAreaTrabalhoNota.h"
#include "core/CoreDbTest.h"
#include "platform/db/MemDataset.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MotorImportacaoXml.h"
#include "xmlimport/PaineisCategoria.h"

#include <gtest/gtest.h>

namespace kavro::test {
namespace {

using namespace kavro::xmlimport;

// Supplies each panel test with a loaded note and with rows chosen so that one reason at a time
// keeps a report or contract out of a search. The search window is replaced by a callback that
// records the request and answers with resposta_; linhas() can then run the recorded SQL to see
// what the user would have been offered.
class PaineisCategoriaDb : public ImportacaoEmpresaDb {
protected:
    void SetUp() override
    {
        ImportacaoEmpresaDb::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the
        // inserts would go on although the base had skipped.
        if (IsSkipped())
            return;
        // The supplier is customer 50; customer 51 is a branch of it; 52 is someone else.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (50, 'Frigorífico Exemplo', '11222333000181', 5)");
        // The branch has a CNPJ of its own and is tied to customer 50 only through CGC_MATRIZ, so
        // report 2 is listed only if the search follows that column.
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, CGC_MATRIZ) VALUES (51, 'Frigorífico Filial', '11222333000262', '11222333000181')");
        exec("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC) VALUES (52, 'Outro cliente', '99888777000166')");
        // The id serves as SEQUENCIAL_PEDIDO too, so report 1 belongs to order 1 and report 2 to
        // order 2; the outgoing note below and the card test rely on this. The vinculado argument
        // goes into NOTA_ENTRADA, where 1 marks a report already linked.
        auto bo = [&](int id, int cliente, const char* operacao, int vinculado, int itens) {
            exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, DATA, SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, CODIGO_EMPRESA,"
                                " OPERACAO, GERA_RECEPCAO_FISICA, NOTA_ENTRADA) VALUES (%1, '2024-03-01', %1, %2, 1, '%3', 1, %4)")
                     .arg(id)
                     .arg(cliente)
                     .arg(QLatin1String(operacao))
                     .arg(vinculado));
            // Item ids are ten times the report id plus the index, so report 1 gets 10 and 11. Ten
            // or more items on one report would run into the ids of the next.
            for (int i = 0; i < itens; ++i)
                exec(QStringLiteral("INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, QUANTIDADE)"
                                    " VALUES (%1, %2, 1)")
                         .arg(id * 10 + i)
                         .arg(id));
        };
        bo(1, 50, "P", 0, 2);   // offered
        bo(2, 51, "I", 0, 1);   // offered: a branch of the customer
        bo(3, 50, "R", 0, 1);   // operation R
        bo(4, 50, "I", 1, 1);   // already linked
        bo(5, 52, "I", 0, 1);   // another customer
        bo(6, 50, "I", 0, 0);   // no items
        // Shares order 1 with report 1, which is how the number 4321 reaches the NF column of the
        // added row.
        exec("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (1, 4321, 1)");
        // Contracts: 7 of supplier 10 with an open and a settled title, 8 of 10 all settled, 9 of supplier 11.
        exec("INSERT INTO KAVRO_FIN.TIPO_CONTRATO (TIPO_CONTRATO, DESCRICAO) VALUES ('DE', 'Despesas')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (11, 'Outro fornecedor', '55444333000122')");
        for (auto [c, f] : {std::pair{7, 10}, {8, 10}, {9, 11}})
            exec(QStringLiteral("INSERT INTO KAVRO_FIN.CONTRATO (ID_CONTRATO, DESCRICAO, CODIGO_EMPRESA, CODIGO_FORNECEDOR, TIPO_CONTRATO)"
                                " VALUES (%1, 'Contrato %1', 1, %2, 'DE')")
                     .arg(c)
                     .arg(f));
        // A null baixa writes an unquoted NULL and leaves the title open; a date settles it. Each
        // title is stored under supplier 10, including the one of contract 9, so only the
        // contract's own row says that contract 9 belongs to supplier 11.
        auto titulo = [&](int seq, int contrato, const char* numero, const char* vencimento, const char* baixa) {
            exec(QStringLiteral("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR,"
                                " DATA_VENCIMENTO, DATA_BAIXA, ID_CONTRATO) VALUES (%1, 1, 10, '%2', 1234.5, '%3', %4, %5)")
                     .arg(seq)
                     .arg(QLatin1String(numero), QLatin1String(vencimento), baixa ? QStringLiteral("'%1'").arg(QLatin1String(baixa)) : QStringLiteral("NULL"))
                     .arg(contrato));
        };
        titulo(71, 7, "CT7-1", "2024-03-12", nullptr);
        titulo(72, 7, "CT7-2", "2024-02-12", "2024-02-12");
        titulo(81, 8, "CT8-1", "2024-03-12", "2024-03-01");
        titulo(91, 9, "CT9-1", "2024-03-12", nullptr);
        motor_ = motorTeste(nfeTeste(), QStringLiteral("NFE"), tipo_);
        motor_->CarregaDadosNotaFiscal();
        // The same day as the due date of title CT7-1, which puts the due date check exactly on
        // its limit.
        motor_->tela.dataEntrada = QDate(2024, 3, 12);
        // Stands in for the user's choice: the value returned is taken as the key of the chosen
        // row. It reads resposta_ at the moment of the call, so a test sets the answer before the
        // click.
        paineis().abrePesquisa = [this](const PedidoPesquisaImportacao& p) {
            pedidos_.push_back(p);
            return resposta_;
        };
    }
    void TearDown() override
    {
        // The engine is released before the base takes the test environment down. After a skipped
        // SetUp the pointer is null and reset() does nothing.
        motor_.reset();
        CoreDbTest::TearDown();
    }
    PaineisCategoria& paineis() { return motor_->paineis(); }
    // The first column of the rows a search request lists.
    QStringList linhas(const PedidoPesquisaImportacao& p)
    {
        // Runs the request as the panel built it, with its own values bound, so the filter is
        // tested apart from the scripted answer, which could name a row that the list does not
        // hold.
        db::Query q(db());
        q.sql() << p.sql;
        vinculaValores(q, p.valores);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }

    QString tipo_;
    std::unique_ptr<MotorImportacaoXml> motor_;
    std::vector<PedidoPesquisaImportacao> pedidos_;
    QVariant resposta_;
};

TEST_P(PaineisCategoriaDb, boletinsDoFornecedorComoClienteEOLinhaLida)
{
    ui::ScopedScriptedDialogs dialogos;
    resposta_ = 1;
    paineis().btnAdicionaBOClick();
    ASSERT_EQ(pedidos_.size(), 1u);
    EXPECT_TRUE(pedidos_[0].sql.contains(QStringLiteral("/*PRG #1754*/")));
    // Report 3 drops out for its operation, 4 for its link and 5 for its customer. Report 6 is
    // offered although it has no items; that is found out only when it is chosen.
    EXPECT_EQ(linhas(pedidos_[0]), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("6")}));
    db::MemDataset& bo = motor_->tabelas.RxMemoryBO;
    ASSERT_EQ(bo.recordCount(), 1);
    EXPECT_EQ(bo.fieldByName(QStringLiteral("TIPO_DEVOLUCAO")).asString(), QStringLiteral("Parcial"));
    EXPECT_EQ(bo.fieldByName(QStringLiteral("DESC_RECEPCAO_FISICA")).asString(), QStringLiteral("Sim"));
    // The number comes from the outgoing note of the report's order, not from the report itself.
    EXPECT_EQ(bo.fieldByName(QStringLiteral("NF")).asFloat(), 4321);
    EXPECT_EQ(motor_->estado.ClienteBOCodigo, 50);
    // A report without items adds nothing.
    resposta_ = 6;
    // The earlier row has to survive the refused report, hence the count of 1 again.
    paineis().btnAdicionaBOClick();
    EXPECT_EQ(bo.recordCount(), 1);
    EXPECT_EQ(dialogos.texts().last(), QStringLiteral("Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. "));
    // Removal asks first.
    dialogos.answer(ui::Button::No);
    paineis().btnExcluiBOClick();
    EXPECT_EQ(bo.recordCount(), 1);
    dialogos.answer(ui::Button::Yes);
    paineis().btnExcluiBOClick();
    EXPECT_EQ(bo.recordCount(), 0);
}

TEST_P(PaineisCategoriaDb, fornecedorQueNaoEClienteNaoAdicionaBoletim)
{
    ui::ScopedScriptedDialogs dialogos;
    // Removes customer 50, the only one inserted here with an ID_ENTIDADE. The branch, customer
    // 51, remains but does not stand in for the supplier, so the click ends in a warning before
    // any search is opened.
    exec("DELETE FROM KAVRO_FIN.CLIENTE WHERE ID_ENTIDADE = 5");
    paineis().btnAdicionaBOClick();
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("Cliente não encontrado! ")});
    EXPECT_TRUE(pedidos_.empty());
    EXPECT_EQ(motor_->estado.ClienteBOCodigo, 0);
}

TEST_P(PaineisCategoriaDb, boletimDePedidoPagoComCartao)
{
    exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (1, 'Cartão', 'CT')");
    exec("INSERT INTO KAVRO_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (2, 'Boleto', 'CO')");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA) VALUES (1, 1, 1)");
    exec("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, ID_ESPECIE_COBRANCA) VALUES (2, 1, 2)");
    // Report 2 comes from order 2, whose payment kind has type CO, so note 500 does not count as
    // paid by card yet.
    exec("UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = 500 WHERE ID_BOLETIM_OCORRENCIA_DEV = 2");
    EXPECT_FALSE(PaineisCategoria::existeBOPedidoCartao(500));
    // Note 500 now has two reports, one from an order with type CT and one without; a single card
    // order is enough for true.
    exec("UPDATE KAVRO_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = 500 WHERE ID_BOLETIM_OCORRENCIA_DEV = 1");
    EXPECT_TRUE(PaineisCategoria::existeBOPedidoCartao(500));
}

TEST_P(PaineisCategoriaDb, ordemDeAnimaisAdicionadaDuasVezesDaUmaLinha)
{
    ui::ScopedScriptedDialogs dialogos;
    exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (30, 'José Pecuarista', '12345678909')");
    exec("INSERT INTO KAVRO_PEC.PECUARISTA (ID_PECUARISTA, ID_ENTIDADE) VALUES (3, 30)");
    exec("INSERT INTO KAVRO_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_ENTIDADE, DESCRICAO) VALUES (4, 30, 'Fazenda Boa Água')");
    exec("INSERT INTO KAVRO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PECUARISTA, ID_PROPRIEDADE_RURAL, DATA_EMISSAO, VALOR_TOTAL)"
         " VALUES (40, 3, 4, '2024-03-01', 1234567.8)");
    exec("INSERT INTO KAVRO_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, ID_PECUARISTA, ID_PROPRIEDADE_RURAL, DATA_EMISSAO, VALOR_TOTAL)"
         " VALUES (41, 3, 4, '2024-03-02', 0)");
    resposta_ = 40;
    paineis().btnAdicionaOcAnimaisClick();
    // The second click chooses order 40 again. The table must still hold one row, since a repeated
    // order is not added twice.
    paineis().btnAdicionaOcAnimaisClick();
    db::MemDataset& oc = motor_->tabelas.RxMemoryOcAnimais;
    ASSERT_EQ(oc.recordCount(), 1);
    EXPECT_EQ(oc.fieldByName(QStringLiteral("PECUARISTA")).asString(), QStringLiteral("José Pecuarista"));
    EXPECT_EQ(oc.fieldByName(QStringLiteral("PROPRIEDADE")).asString(), QStringLiteral("Fazenda Boa Água"));
    EXPECT_DOUBLE_EQ(oc.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), 1234567.8);
    // Orders without value are not offered.
    EXPECT_EQ(linhas(pedidos_[0]), QStringList{QStringLiteral("40")});
    // Fixes which column the search starts on; a column added to or taken from the query may
    // require this number to change with it.
    EXPECT_EQ(pedidos_[0].colunaPadrao, 4);
    EXPECT_EQ(formataMascaraFM(1234567.8, false), QStringLiteral("1.234.567,80"));
    // The flag decides whether a zero is written before the comma when the whole part is zero: 0.5
    // gives ",50" without it and "0,50" with it.
    EXPECT_EQ(formataMascaraFM(0.5, false), QStringLiteral(",50"));
    EXPECT_EQ(formataMascaraFM(0.5, true), QStringLiteral("0,50"));
}

TEST_P(PaineisCategoriaDb, contratosDoFornecedorComValorPendente)
{
    ui::ScopedScriptedDialogs dialogos;
    resposta_ = 7;
    paineis().btnContratoClick();
    ASSERT_EQ(pedidos_.size(), 1u);
    // Contract 7 has one open and one settled title and is listed once; contract 8 has only a
    // settled one, and 9 is another supplier's.
    EXPECT_EQ(linhas(pedidos_[0]), QStringList{QStringLiteral("7")});
    EXPECT_EQ(paineis().contrato.txtContrato, QStringLiteral("Contrato 7"));
    EXPECT_TRUE(paineis().contrato.focoParcela);
    // Typed by hand: a settled contract and another supplier's are refused.
    for (const char* c : {"8", "9"}) {
        paineis().contrato.edtContrato = QLatin1String(c);
        paineis().edtContratoExit();
        EXPECT_TRUE(paineis().contrato.txtContrato.isEmpty()) << c;
        EXPECT_TRUE(paineis().contrato.edtContrato.isEmpty()) << c;
    }
    // Without a supplier the search only warns.
    motor_->estado.codFornec = 0;
    paineis().btnContratoClick();
    EXPECT_EQ(dialogos.texts().last(), QStringLiteral("É necessário informar o fornecedor!"));
    // The count is still that of the first click: neither the typed codes nor the click without a
    // supplier opened a search.
    EXPECT_EQ(pedidos_.size(), 1u);
}

TEST_P(PaineisCategoriaDb, parcelaDoContratoEVencimentoContraAEntrada)
{
    ui::ScopedScriptedDialogs dialogos;
    // Created before the click and never passed to the panels, yet it receives the title number
    // checked below, so it has to be alive while the instalment is chosen.
    FakeAreaTrabalhoNota area;
    // Without a contract the instalment search only warns.
    paineis().btnParcelaClick();
    EXPECT_EQ(dialogos.texts(), QStringList{QStringLiteral("É necessário informar o contrato antes de pesquisar a parcela!")});
    EXPECT_TRUE(pedidos_.empty());
    paineis().contrato.edtContrato = QStringLiteral("7");
    resposta_ = 71;
    paineis().btnParcelaClick();
    ASSERT_EQ(pedidos_.size(), 1u);
    // Title 72 belongs to the same contract but has a settlement date, so only 71 is offered.
    EXPECT_EQ(linhas(pedidos_[0]), QStringList{QStringLiteral("71")});
    EXPECT_EQ(motor_->estado.NumeroTitulo, QStringLiteral("CT7-1"));
    EXPECT_EQ(paineis().contrato.edtParcela, QStringLiteral("CT7-1"));
    EXPECT_EQ(paineis().contrato.txtValor, QStringLiteral("1.234,50"));
    EXPECT_EQ(paineis().contrato.edtDataVencimento, QDate(2024, 3, 12));
    EXPECT_EQ(area.v_numero_titulo, QStringLiteral("CT7-1"));
    // The due date against the entry date, while the category uses the contract.
    motor_->estado.contrato_despesa = 1;
    // Due date and entry date are both 12 March: equal dates are accepted. One day earlier, 11
    // March, is refused with the warning.
    EXPECT_TRUE(paineis().edtDataVencimentoExit());
    paineis().contrato.edtDataVencimento = QDate(2024, 3, 11);
    EXPECT_FALSE(paineis().edtDataVencimentoExit());
    EXPECT_EQ(dialogos.texts().last(),
              QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!"));
    // The due date is still the refused 11 March; with the flag at 0 the dates are no longer
    // compared and the same value passes.
    motor_->estado.contrato_despesa = 0;
    EXPECT_TRUE(paineis().edtDataVencimentoExit());
}

KAVRO_DB_TEST_SUITE(PaineisCategoriaDb);

} // namespace
} // namespace kavro::test
