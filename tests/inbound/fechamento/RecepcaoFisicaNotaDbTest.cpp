// The products under each material of the physical receipt: one fixture row per source (receipt by
// material and by product, re-invoiced return item, return lot, complement invoice, emitted return
// invoice, stock adjustment), the parent-material rules, the "KG"-only weights and the rows dropped
// for want of a parent.
#include "NotaEntradaTestSupport.h"

#include "inbound/fechamento/RecepcaoFisicaNota.h"
#include "platform/db/Query.h"

using namespace kavro;
using kavro::test::Nota;

namespace {

class RecepcaoFisicaNotaDb : public test::NotaEntradaDbTest {
protected:
    // Invoice 9385: the kit 9381 (product 9382 in boxes, received by its composition: 2 of product
    // 9383, material 9384, in KG) and the rib 9385 (product 9386 in KG, counting shipped quantities).
    int notaComFontes()
    {
        const char* const linhas[] = {
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (9381, 'KIT CHURRASCO')",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (9384, 'PICANHA')",
            "INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (9385, 'COSTELA')",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, ROMANEIO_COMPOSICAO) "
            "VALUES (9382, 9381, 'CX', 1)",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA) VALUES (9383, 9384, 'KG')",
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, APURACAO_QUANTIDADE_EXPEDIDA) "
            "VALUES (9386, 9385, 'KG', 1)",
            "INSERT INTO KAVRO_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_COMPONENTE, QUANTIDADE) VALUES (9382, 9383, 2)",
        };
        for (const char* l : linhas)
            exec(QString::fromLatin1(l));
        Nota n;
        n.numero = 9385;
        const int nota = insereNota(n);
        Nota c;
        c.numero = 9391;
        c.situacao = QStringLiteral("F");
        const int complemento = insereNota(c);
        const QString porNota[] = {
            "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, VALOR_TOTAL) "
            "VALUES (9410, %1, 9381, 10)",
            "INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, VALOR_TOTAL) "
            "VALUES (9411, %1, 9385, 10)",
            // 1 and 2: the receipt of the invoice's number and series, from the supplier's entity
            "INSERT INTO KAVRO_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_DOCUMENTO, NUMERO_NOTA_ENTRADA, SERIE, "
            "ID_ENTIDADE) VALUES (9387, 1, 'N', 9385, '1', 1001)",
            "INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_MATERIAL, QUANTIDADE, PESO) VALUES (9387, 9385, 3, 30)",
            "INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_MATERIAL, QUANTIDADE, PESO) VALUES (9387, 9381, 1, 50)",
            "INSERT INTO KAVRO_VEN.ITEM_RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_ORIGEM, QUANTIDADE, PESO) "
            "VALUES (9387, 9386, 9383, 4, 12)",
            // 3 and 4: a return report of the invoice, an item invoiced again by weight, a lot
            "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA) "
            "VALUES (9388, 1, %1)",
            "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_PEDIDO (ID_BOLETIM_OCORRENCIA_DEV_PED, ID_BOLETIM_OCORRENCIA_DEV, "
            "SEQUENCIAL_PRODUTO, QUANTIDADE, REFATURAMENTO, RECEPCAO_FISICA, TIPO_UNIDADE, QUANTIDADE_EXPEDIDA) "
            "VALUES (9389, 9388, 9386, 7, 1, 0, 'P', 0)",
            "INSERT INTO KAVRO_VEN.BOLETIM_OCORRENCIA_DEV_PEDIDO (ID_BOLETIM_OCORRENCIA_DEV_PED, ID_BOLETIM_OCORRENCIA_DEV, "
            "SEQUENCIAL_PRODUTO, QUANTIDADE, REFATURAMENTO, RECEPCAO_FISICA, TIPO_UNIDADE) VALUES (9394, 9388, 9386, 99, 1, 1, 'P')",
            "INSERT INTO KAVRO_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV) VALUES (9390, 9388)",
            "INSERT INTO KAVRO_VEN.ITEM_LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (9390, 9386, 2, 5)",
            "INSERT INTO KAVRO_VEN.ITEM_LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (9390, 9383, 9, 9)",
            // 6: a return invoice whose output invoice is emitted
            "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, SITUACAO) VALUES (9392, 9392, '1', 1, 'I')",
            "INSERT INTO KAVRO_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) VALUES (9393, 9392)",
            "INSERT INTO KAVRO_MAT.ENTRADA_NOTA_DEVOLUCAO (SEQUENCIAL_NOTA_ENTRADA, ID_NOTA_DEVOLUCAO) VALUES (%1, 9393)",
            "INSERT INTO KAVRO_MAT.NOTA_DEVOLUCAO_ITEM (ID_NOTA_DEVOLUCAO, SEQUENCIAL_PRODUTO, QUANTIDADE_DIGITADA, "
            "QUANTIDADE_CAIXA_DIGITADA) VALUES (9393, 9386, 6, 2)",
            // 7: adjustments of the kit's component
            "INSERT INTO KAVRO_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE (ID_CONTA_CORRENTE_ESTOQUE_AJ, SEQUENCIAL_NOTA_ENTRADA, "
            "SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, OPERACAO, QUANTIDADE) VALUES (9413, %1, 9410, 9384, 'E', 1.5)",
            "INSERT INTO KAVRO_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE (ID_CONTA_CORRENTE_ESTOQUE_AJ, SEQUENCIAL_NOTA_ENTRADA, "
            "SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, OPERACAO, QUANTIDADE) VALUES (9414, %1, 9410, 9384, 'S', 0.5)",
        };
        for (const QString& l : porNota)
            exec(l.contains(QLatin1String("%1")) ? l.arg(nota) : l);
        // 5: the closed invoice that complements this one
        exec(QStringLiteral("UPDATE KAVRO_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = 9385, SERIE_COMPLEMENTO = '1' "
                            "WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(complemento));
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                            "VALOR_TOTAL, QUANTIDADE, QUANTIDADE_CAIXA) VALUES (9412, %1, 9385, 5, 4, 1)")
                 .arg(complemento));
        return nota;
    }
};

TEST_P(RecepcaoFisicaNotaDb, EachSourceUnderItsParentMaterial)
{
    const int nota = notaComFontes();
    db::Query q(db());
    q.sql() << inbound::sqlDivergenciaRecepcaoFisicaDet();
    q.paramByName("p_sequencial_nota").setAsFloat(nota);
    q.open();

    const QStringList colunas = {"CODIGO_MATERIAL_PAI", "CODIGO_MATERIAL", "UNIDADE", "QTDE_NOTA", "PESO_NOTA", "QTDE_RECEPCAO",
                                 "PESO_RECEPCAO", "QTDE_REFATURAMENTO", "PESO_REFATURAMENTO", "QTDE_AJUSTE_ENTRADA",
                                 "QTDE_AJUSTE_SAIDA", "QTDE_COMPLEMENTO", "PESO_COMPLEMENTO", "QTDE_DEVOLUCAO", "PESO_DEVOLUCAO"};
    QStringList linhas;
    for (q.first(); !q.eof(); q.next()) {
        QStringList l;
        for (const QString& c : colunas) {
            const db::Field& f = q.fieldByName(c);
            l << (f.dataType() == db::FieldType::String ? f.asString() : QString::number(f.asFloat()));
        }
        linhas << l.join(QLatin1Char(' '));
    }
    // parent, material, unit, invoice qty/kg, receipt, re-invoice, adjustments in/out, complement, return
    EXPECT_EQ(linhas, (QStringList{
                          // the kit itself: received by its composition (2), weighed in boxes (no kg)
                          "9381 9381 CX 0 0 2 0 0 0 0 0 0 0 0 0",
                          // its component received for another product, and adjusted
                          "9381 9384 KG 0 0 1 12 0 0 1.5 0.5 0 0 0 0",
                          // the rib: receipt 3 + lot 2, re-invoiced by weight, complement, return
                          "9385 9385 KG 0 0 5 35 1 7 0 0 1 4 2 6",
                      }));
}

TEST_P(RecepcaoFisicaNotaDb, NothingForAnInvoiceWithoutSources)
{
    Nota n;
    n.numero = 9396;
    const int nota = insereNota(n);
    db::Query q(db());
    q.sql() << inbound::sqlDivergenciaRecepcaoFisicaDet();
    q.paramByName("p_sequencial_nota").setAsFloat(nota);
    q.open();
    EXPECT_TRUE(q.isEmpty());
}

} // namespace

KAVRO_DB_TEST_SUITE(RecepcaoFisicaNotaDb);
