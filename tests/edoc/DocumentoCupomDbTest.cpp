// The coupon's TX2 document on both backends: header, totals, items, cash with change by layout,
// printer and e-mail lines, a coupon without items, an anonymous consumer.
#include "DataBaseDbTest.h"

#include "edoc/DocumentoCupom.h"

#include <gtest/gtest.h>

using namespace kavro;
using kavro::edoc::TNFCe;
using kavro::edoc::TTipoEnvioNFCe;

namespace {

// The key agrees with coupon 7: after the CNPJ come model 65, series 001 and number 000000007. The
// document repeats it behind the prefix NFCE in its ID line.
const QString kChaveCupom = QStringLiteral("23261211222333000181650010000000071000000075");

// Two coupons cover the two ends: 7 has a customer, an item, a cash receipt, change and an e-mail,
// while 8 has only its header columns.
class DocumentoCupomDb : public test::DataBaseDbTest {
protected:
    void SetUp() override
    {
        test::DataBaseDbTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be asked
        // for again before the inserts.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_PDV.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFCE, VERSAO_XML, VERSAO_XML_NFCE) VALUES (1, 1, '4.00', '4.00')");
        exec("INSERT INTO KAVRO_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, NFCE_IMPRESSORA, FORMA_IMPRESSAO) VALUES (1, 1, 'Balcao', 'E')");
        exec("INSERT INTO KAVRO_PDV.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (65, '65')");
        exec("INSERT INTO KAVRO_PDV.CLIENTE (ID_CLIENTE, RAZAO_SOCIAL) VALUES (10, 'Maria Souza')");
        exec(QStringLiteral("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, NUMERO_CUPOM, SERIE, CPF, ID_CLIENTE,"
                            " ID_MODELO_DOCUMENTO_EFD, CHAVE_ACESSO, VALOR_TROCO, EMAIL) VALUES (7, 1, 1, 7, '1', '12345678909', 10, 65,"
                            " '%1', 5, 'maria@exemplo.com.br')")
                 .arg(kChaveCupom));
        // The item gives the totals expected below: 2 x 22.5 = 45, found again in VPROD_W07 and
        // VNF_W16.
        exec("INSERT INTO KAVRO_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, SEQUENCIAL_PRODUTO, CODIGO_NATUREZA_OPERACAO,"
             " QUANTIDADE, VALOR_UNITARIO, ICMS_CST) VALUES (71, 7, 1, 300, 5102, 2, 22.5, '102')");
        exec("INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (1, 'Dinheiro', '01')");
        // The receipt holds the net 45, and the change of 5 is on the coupon itself. The amount
        // handed over, 50, is stored nowhere and has to be derived.
        exec("INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, ORIGEM, VALOR) VALUES (1, 7, 1, 'M', 45)");
        // A CPF of zeros and no ID_CLIENTE make the consumer anonymous. No items, receipts or
        // e-mail are inserted for this coupon either.
        exec("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, NUMERO_CUPOM, SERIE, CPF, CHAVE_ACESSO)"
             " VALUES (8, 1, 1, 8, '1', '00000000000', '23261211222333000181650010000000081000000081')");
    }
};

TEST_P(DocumentoCupomDb, AnIdentifiedConsumerPaysCashWithChangeIn400And310)
{
    TNFCe r;
    edoc::gerarTX2Cupom(7, r, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(r.chave_acesso, kChaveCupom);
    // The lines are compared joined into one text, so their order and count matter as much as
    // their values.
    const QStringList cabecalho = {"INCLUIR", "ID_A03=NFCE" + kChaveCupom, "VERSAO_A02=4.00", "MOD_B06=65", "SERIE_B07=1", "NNF_B08=7",
                                   "TPNF_B11=1", "TPIMP_B21=4", "TPEMIS_B22=1", "CDV_B23=5", "TPAMB_B24=1", "FINNFE_B25=1",
                                   "CPF_E03=12345678909", "XNOME_E04=Maria Souza", "VPROD_W07=45", "VDESC_W10=0", "VNF_W16=45",
                                   "MODFRETE_X02=9", "INCLUIRITEM", "NITEM_H02=1", "CPROD_I02=300", "CFOP_I08=5102", "QCOM_I10=2",
                                   "VUNCOM_I10A=22.5", "CSOSN_N12A=102", "INDTOT_I17B=1", "SALVARITEM"};
    const QStringList fim = {"Impressora=Balcao", "EmailDestinatario=maria@exemplo.com.br", "Assunto= Você recebeu uma NFC-e!",
                             "Texto=Segue em anexo o XML e o PDF da NFC-e", "AnexaPDF=1", "SALVAR"};
    // Layout 4.00 states the amount handed over and the change separately: 45 + 5 = 50.00 paid and
    // 5.00 back.
    const QStringList pagamento400 = {"INCLUIRPARTE=YA", "tPag_YA02=01", "vPag_YA03=50.00", "vTroco_YA09=5.00", "SALVARPARTE=YA"};
    EXPECT_EQ(r.NFCe.join("\n").toStdString(), (cabecalho + pagamento400 + fim).join("\n").toStdString());

    // Both version columns change together, and a fresh TNFCe is filled so that no line of the
    // first document can remain.
    exec("UPDATE KAVRO_PDV.PARAMETROS SET VERSAO_XML = '3.10', VERSAO_XML_NFCE = '3.10'");
    TNFCe r310;
    edoc::gerarTX2Cupom(7, r310, TTipoEnvioNFCe::teNFCE);
    QStringList esperado = cabecalho;
    // Index 2 is the version line of cabecalho; a line added before it there would shift this
    // position.
    esperado[2] = "VERSAO_A02=3.10";
    // Layout 3.10 keeps the net 45.00 and has no change line in the payment part. The change
    // follows as ValorTroco=5, after the closing SALVAR.
    const QStringList pagamento310 = {"INCLUIRPARTE=YA", "tPag_YA02=01", "vPag_YA03=45.00", "SALVARPARTE=YA"};
    EXPECT_EQ(r310.NFCe.join("\n").toStdString(), (esperado + pagamento310 + fim + QStringList{"ValorTroco=5"}).join("\n").toStdString());
}

TEST_P(DocumentoCupomDb, AnAnonymousCouponWithoutItemsHasHeaderTotalsAndNoRecipient)
{
    TNFCe r;
    edoc::gerarTX2Cupom(8, r, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(r.NFCe.first(), "INCLUIR");
    EXPECT_EQ(r.NFCe.last(), "SALVAR");
    EXPECT_TRUE(r.NFCe.filter("INCLUIRITEM").isEmpty());
    // The recipient's lines carry E03 and E04 in their names, so the fragment _E0 finds CPF and
    // name alike; on failure the whole document is printed.
    EXPECT_TRUE(r.NFCe.filter("_E0").isEmpty()) << r.NFCe.join("\n").toStdString();
    EXPECT_TRUE(r.NFCe.contains("MODFRETE_X02=9"));
    EXPECT_TRUE(r.NFCe.filter("Email").isEmpty());
}

KAVRO_DB_TEST_SUITE(DocumentoCupomDb);

} // namespace
