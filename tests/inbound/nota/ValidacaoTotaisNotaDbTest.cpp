// The close's evaluation of an invoice's figures: the items' goods against the header's products, the
// titles against the total, on invoices whose items carry IPI, ICMS-ST, freight and discounts, and
// invoices without items. Each case states the figures of the supplier's document.
#include "TestDatabase.h"

#include "inbound/fechamento/AvaliacaoDivergencias.h"
#include "platform/db/Query.h"

#include <vector>

using namespace kavro;
using kavro::test::DbTest;

namespace {

struct ItemCaso {
    double mercadoria;        // VALOR_MERCADORIA, net of the item's discount
    double ipi = 0, st = 0;   // VALOR_IPI, VALOR_ICMS_ST
    double descontoValor = 0, descontoPercentual = 0;
    double frete = 0;         // VALOR_FRETE
    double quantidade = 1;
    bool comOrdem = false;    // linked to the order item 1 (10 at 345.00 = 3,450.00)
};

struct CasoValidacao {
    const char* nome;
    int categoria;            // 1 purchase, 2 complement, 3 ICMS transfer
    double produtos, frete, ipi, st, descontos;
    std::vector<ItemCaso> itens;
    double titulos;
    const char* situacao;
    QStringList divergencias; // DESCRICAO|VALOR_A|VALOR_B
};

// VALOR_TOTAL of the header: products + freight + IPI + ICMS-ST - discounts
double totalNota(const CasoValidacao& c) { return c.produtos + c.frete + c.ipi + c.st - c.descontos; }

const QString kSomaItens = QStringLiteral("Soma dos itens difere do total dos produtos da nota");
const QString kSemItens = QStringLiteral("Nota sem itens e sem valor de produtos: informe os itens antes de fechar a nota");

const std::vector<CasoValidacao>& casos()
{
    static const std::vector<CasoValidacao> c{
        // 10 kg at 345.00
        {"goods only", 1, 3450, 0, 0, 0, 0, {{3450, 0, 0, 0, 0, 0, 10}}, 3450, "F", {}},
        // 1,850.00 without IPI and 1,600.00 with IPI 5 % = 80.00: total 3,530.00
        {"IPI", 1, 3450, 0, 80, 0, 0, {{1850}, {1600, 80}}, 3530, "F", {}},
        // goods 2,000.00, ICMS-ST 150.00: total 2,150.00
        {"ICMS-ST", 1, 2000, 0, 0, 150, 0, {{2000, 0, 150}}, 2150, "F", {}},
        // goods 1,000.00, IPI 10 % = 100.00; ST base (1,000 + 100) x 1.40 = 1,540.00,
        // ST 1,540 x 18 % - 1,000 x 12 % = 277.20 - 120.00 = 157.20: total 1,257.20
        {"IPI and ICMS-ST", 1, 1000, 0, 100, 157.20, 0, {{1000, 100, 157.20}}, 1257.20, "F", {}},
        // 20 x 55.00 = 1,100.00 less 10 % (110.00) = 990.00; 5 x 40.00 = 200.00 less 15.00 = 185.00;
        // products 1,300.00 gross, discounts 125.00: total 1,175.00
        {"discount", 1, 1300, 0, 0, 0, 125, {{990, 0, 0, 0, 10, 0, 20}, {185, 0, 0, 15, 0, 0, 5}}, 1175, "F", {}},
        // goods 500.00, the item's freight 35.00: total 535.00
        {"freight", 1, 500, 35, 0, 0, 0, {{500, 0, 0, 0, 0, 35}}, 535, "F", {}},
        // the order's 10 at 345.00 with IPI 5 % = 172.50: the price is the goods', 345.00
        {"IPI at the order's price", 1, 3450, 0, 172.50, 0, 0, {{3450, 172.50, 0, 0, 0, 0, 10, true}}, 3622.50, "F", {}},
        // products typed 3,500.00 against items of 3,450.00 (and their IPI of 80.00)
        {"goods off the products", 1, 3500, 0, 80, 0, 0, {{1850}, {1600, 80}}, 3580, "D",
         {kSomaItens + "|3500|3450"}},
        // the titles 10.00 short of 1,257.20
        {"titles short", 1, 1000, 0, 100, 157.20, 0, {{1000, 100, 157.20}}, 1247.20, "D",
         {QStringLiteral("Soma dos títulos a pagar difere do valor total da nota|1257.2|1247.2")}},
        // header values and titles of 700.00 but no item: refused on every category, the complement and
        // the ICMS transfer among them (their documents carry items too)
        {"no items", 1, 700, 0, 0, 0, 0, {}, 700, "D", {kSomaItens + "|700|0"}},
        {"no items, complement", 2, 700, 0, 0, 0, 0, {}, 700, "D", {kSomaItens + "|700|0"}},
        {"no items, ICMS transfer", 3, 700, 0, 0, 0, 0, {}, 700, "D", {kSomaItens + "|700|0"}},
        // no products but a freight of 50.00 and its title
        {"no items, freight only", 1, 0, 50, 0, 0, 0, {}, 50, "D", {kSemItens + "|0|0"}},
        {"no items, ICMS transfer of no value", 3, 0, 0, 0, 0, 0, {}, 0, "D", {kSemItens + "|0|0"}},
        {"no items, no value", 1, 0, 0, 0, 0, 0, {}, 0, "D", {kSemItens + "|0|0"}},
    };
    return c;
}

class ValidacaoTotaisNotaDb : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (10, 'CARNE BOVINA', 'KG')");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_TITULO_PAGAR,"
             " NOTA_COMPLEMENTO, ESTOQUE) VALUES (1, 'COMPRA', 1, 0, 1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_TITULO_PAGAR,"
             " NOTA_COMPLEMENTO, ESTOQUE) VALUES (2, 'COMPLEMENTO', 1, 1, 0)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_TITULO_PAGAR,"
             " NOTA_COMPLEMENTO, NOTA_TRANSFERENCIA_ICMS, ESTOQUE) VALUES (3, 'TRANSFERENCIA ICMS', 0, 0, 1, 0)");
        exec("INSERT INTO KAVRO_MAT.ORDEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA) VALUES (2026, 1, 1)");
        exec("INSERT INTO KAVRO_MAT.ITEM_COMPRA (SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_MATERIAL,"
             " QUANTIDADE, VALOR_TOTAL) VALUES (1, 2026, 1, 10, 10, 3450)");
    }
    void grava(const QString& sql, const QVariantMap& valores) const
    {
        db::Query q(db());
        q.sql() << sql;
        for (auto it = valores.begin(); it != valores.end(); ++it)
            q.paramByName(it.key()).setValue(it.value());
        q.execSql();
    }
    void insere(int nota, const CasoValidacao& c) const
    {
        grava("INSERT INTO KAVRO_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE,"
              " SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, FRETE, VALOR_IPI, SUBSTITUICAO_ICMS, DESCONTOS, VALOR_TOTAL)"
              " VALUES (:NOTA, 1, :NUMERO, '1', :CATEGORIA, 'A', :PRODUTOS, :FRETE, :IPI, :ST, :DESCONTOS, :TOTAL)",
              {{"NOTA", nota}, {"NUMERO", nota + 7000}, {"CATEGORIA", c.categoria}, {"PRODUTOS", c.produtos},
               {"FRETE", c.frete}, {"IPI", c.ipi}, {"ST", c.st}, {"DESCONTOS", c.descontos}, {"TOTAL", totalNota(c)}});
        int n = 0;
        for (const ItemCaso& i : c.itens)
            grava("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                  " QUANTIDADE_UND, UNIDADE_ENTRADA, VALOR_MERCADORIA, VALOR_IPI, VALOR_ICMS_ST, VALOR_DESCONTO_ITEM,"
                  " PERCENTUAL_DESCONTO_ITEM, VALOR_FRETE, VALOR_TOTAL, SEQUENCIAL_ITEM_COMPRA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA)"
                  " VALUES (:ITEM, :NOTA, 10, :QUANTIDADE, 'KG', :MERCADORIA, :IPI, :ST, :DESCONTO, :PERCENTUAL, :FRETE,"
                  " :TOTAL, :ITEM_COMPRA, :ANO, :ORDEM)",
                  {{"ITEM", nota * 10 + ++n}, {"NOTA", nota}, {"QUANTIDADE", i.quantidade}, {"MERCADORIA", i.mercadoria},
                   {"IPI", i.ipi}, {"ST", i.st}, {"DESCONTO", i.descontoValor}, {"PERCENTUAL", i.descontoPercentual},
                   {"FRETE", i.frete}, {"TOTAL", i.mercadoria + i.ipi + i.st},
                   {"ITEM_COMPRA", i.comOrdem ? QVariant(1) : QVariant()}, {"ANO", i.comOrdem ? QVariant(2026) : QVariant()},
                   {"ORDEM", i.comOrdem ? QVariant(1) : QVariant()}});
        grava("INSERT INTO KAVRO_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, VALOR, SITUACAO, ORIGEM, SEQUENCIAL_NOTA_ENTRADA)"
              " VALUES (:NOTA, :VALOR, 'A', 'M', :NOTA)",
              {{"NOTA", nota}, {"VALOR", c.titulos}});
    }
    QStringList divergencias(int nota) const
    {
        db::Query q(db());
        q.sql() << "SELECT DESCRICAO, VALOR_A, VALOR_B FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA"
                << " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY DESCRICAO";
        q.paramByName("NOTA").setAsFloat(nota);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString() + '|' + q.field(1).asString() + '|' + q.field(2).asString();
        return out;
    }
};

TEST_P(ValidacaoTotaisNotaDb, TaxesFreightAndDiscountsNeverMakeASoundInvoiceDiverge)
{
    int nota = 100;
    for (const CasoValidacao& c : casos()) {
        SCOPED_TRACE(c.nome);
        insere(++nota, c);
        const inbound::AvaliacaoDivergencias a = inbound::avaliaDivergencias(db(), nota, {});
        EXPECT_EQ(a.situacao.situacao, c.situacao);
        EXPECT_EQ(divergencias(nota), c.divergencias);
    }
}

} // namespace

KAVRO_DB_TEST_SUITE(ValidacaoTotaisNotaDb);
