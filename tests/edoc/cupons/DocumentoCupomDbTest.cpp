// The coupon's TX2 document on both backends: header, totals, items, cash with change by layout,
// printer and e-mail lines, a coupon without items, an anonymous consumer.
#include "Golden.h"
#include "MundoFiscal.h"
#include "DataBaseDbTest.h"
#include "GerenciadoresCuponsTeste.h"

#include "edoc/motor/DocumentoCupom.h"
#include "platform/db/Query.h"
#include "platform/db/Field.h"

#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

using namespace kavro;
using kavro::edoc::TNFCe;
using kavro::edoc::TTipoEnvioNFCe;

namespace {

// Access key of coupon 7, stored in its CHAVE_ACESSO. It embeds the CNPJ 11222333000181, model 65,
// series 001 and number 000000007, so it has to agree with the company and coupon rows inserted
// below.
const QString kChaveCupom = QStringLiteral("23261211222333000181650010000000071000000075");

// Seeds the database in two layers. SetUp gives each test the minimum rows, and mundoGoldens adds
// the addresses, taxes, card and technical note that the golden texts need. The anonymous coupon
// test runs on the first layer alone, so a row moved from one layer to the other changes what that
// test sees.
class DocumentoCupomDb : public test::DataBaseDbTest {
protected:
    void SetUp() override
    {
        test::DataBaseDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped())
            return;
        // The only PARAMETROS row this fixture inserts. The tests switch layout and environment
        // with UPDATEs that have no WHERE, which relies on that.
        exec("INSERT INTO KAVRO_PDV.PARAMETROS (CODIGO_EMPRESA, IDENTIFICACAO_AMBIENTE_NFCE, VERSAO_XML, VERSAO_XML_NFCE) VALUES (1, 1, '4.00', '4.00')");
        exec("INSERT INTO KAVRO_PDV.PDV (SEQUENCIAL_PDV, CODIGO_EMPRESA, NFCE_IMPRESSORA, FORMA_IMPRESSAO) VALUES (1, 1, 'Balcao', 'E')");
        exec("INSERT INTO KAVRO_PDV.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO) VALUES (65, '65')");
        exec("INSERT INTO KAVRO_PDV.CLIENTE (ID_CLIENTE, RAZAO_SOCIAL) VALUES (10, 'Maria Souza')");
        // Coupon 7 is the identified case: it has a CPF, a client, an e-mail and change of 5.
        // Coupon 8 below leaves out all of these except a CPF of zeros.
        exec(QStringLiteral("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, NUMERO_CUPOM, SERIE, CPF, ID_CLIENTE,"
                            " ID_MODELO_DOCUMENTO_EFD, CHAVE_ACESSO, VALOR_TROCO, EMAIL) VALUES (7, 1, 1, 7, '1', '12345678909', 10, 65,"
                            " '%1', 5, 'maria@exemplo.com.br')")
                 .arg(kChaveCupom));
        // 2 x 22.5 gives 45, the same amount as the cash receipt below. The CST '102' and the
        // missing tax values hold only until mundoGoldens overwrites this item.
        exec("INSERT INTO KAVRO_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, SEQUENCIAL_PRODUTO, CODIGO_NATUREZA_OPERACAO,"
             " QUANTIDADE, VALOR_UNITARIO, ICMS_CST) VALUES (71, 7, 1, 300, 5102, 2, 22.5, '102')");
        exec("INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ) VALUES (1, 'Dinheiro', '01')");
        exec("INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, ORIGEM, VALOR) VALUES (1, 7, 1, 'M', 45)");
        // Coupon 8 has no client, item, receipt or e-mail, and its CPF is eleven zeros, which must
        // not appear in the document as a real one.
        exec("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, NUMERO_CUPOM, SERIE, CPF, CHAVE_ACESSO)"
             " VALUES (8, 1, 1, 8, '1', '00000000000', '23261211222333000181650010000000081000000081')");
    }

    // The company's address, the towns, the product and the coupons 7, 8 and 11 of the goldens.
    void mundoGoldens()
    {
        // the company's address and the towns by postal code; an identified consumer on a rural property
        exec("INSERT INTO KAVRO_PDV.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, INSCRICAO_ESTADUAL, ENDERECO, NUMERO, BAIRRO,"
             " CEP, FONE, UF, REGIME_TRIBUTARIO) VALUES (1, 'Frigorifico Exemplo', 'Casa de Carnes', '11.222.333/0001-81', '06.123.456-7',"
             " ' Rua das Flores ', '', 'Centro', '60000-000', '(85) 3222-1111', 'CE', 3)");
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (1, 'Fortaleza', 'CE', 2304400)");
        exec("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (2, 'Quixadá', 'CE', 2311306)");
        // A town is reached through its postal code: 60000000 leads to city 1 and 63900000 to city
        // 2. The codes are stored here without the hyphen that the company's own CEP carries.
        exec("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('60000000', 1)");
        exec("INSERT INTO KAVRO_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('63900000', 2)");
        test::MundoFiscal::fusoHorario(db());
        exec("INSERT INTO KAVRO_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME) VALUES (5102, 'VENDA DE MERCADORIA')");
        exec("INSERT INTO KAVRO_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, CEST) VALUES (1, '0201.30.00', '17.084.00')");
        exec("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL)"
             " VALUES (300, 1300, 'Picanha bovina', 'KG', 1)");
        // Fixes the issue date of both SetUp coupons, because the goldens compare the whole text
        // and a varying date would break them. Coupon 11 gets its date in its own insert.
        exec("UPDATE KAVRO_PDV.CUPOM SET DATA_EMISSAO = '2026-12-17 09:30:00', SEQUENCIAL_CATEGORIA_PEDIDO = NULL WHERE ID_CUPOM IN (7, 8)");
        // Turns item 71 into a fully taxed one. The base is 2 x 22.5 = 45; ICMS at 18% is 8.1, and
        // PIS at 1.65% is 0.7425, stored as 0.74.
        exec("UPDATE KAVRO_PDV.CUPOM_ITEM SET ICMS_CST = '000', ICMS_BASE_CALCULO = 45, ICMS_ALIQUOTA = 18, ICMS_VALOR = 8.1,"
             " PIS_CST = '01', PIS_BASE = 45, PIS_ALIQUOTA = 1.65, PIS_VALOR = 0.74, CODIGO_BARRA = '7891234567895' WHERE ID_CUPOM_ITEM = 71");
        // Belongs to client 10 and has a null NUMERO. Its postal code is that of Quixadá, so the
        // property's town differs from the company's.
        exec("INSERT INTO KAVRO_PDV.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, ID_CLIENTE, DESCRICAO, ENDERECO, NUMERO, BAIRRO, CEP, FONE)"
             " VALUES (5, 10, 'Fazenda Boa Vista', 'Estrada do Sertão km 12', NULL, 'Zona Rural', '63900000', '88 99999-0000')");
        exec("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, NUMERO_CUPOM, SERIE, CPF, ID_CLIENTE, ID_PROPRIEDADE_RURAL,"
             " ID_MODELO_DOCUMENTO_EFD, CHAVE_ACESSO, DATA_EMISSAO, VALOR_TROCO) VALUES (11, 1, 1, 11, '1', '12345678909', 10, 5, 65,"
             " '23261211222333000181650010000000111000000118', '2026-12-17 10:00:00', 0)");
        // 1.5 x 60 = 90, and 18% of 90 is 16.2. The card receipt below is also 90, so coupon 11
        // closes without change.
        exec("INSERT INTO KAVRO_PDV.CUPOM_ITEM (ID_CUPOM_ITEM, ID_CUPOM, SEQUENCIAL_INS, SEQUENCIAL_PRODUTO, CODIGO_NATUREZA_OPERACAO,"
             " QUANTIDADE, VALOR_UNITARIO, ICMS_CST, ICMS_BASE_CALCULO, ICMS_ALIQUOTA, ICMS_VALOR) VALUES (111, 11, 1, 300, 5102, 1.5, 60,"
             " '000', 90, 18, 16.2)");
        // a TEF card whose operator's description names the brand
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (50, 'Rede', '01.027.058/0001-91')");
        exec("INSERT INTO KAVRO_PDV.CARTAO_OPERADORA (ID_CARTAO_OPERADORA, DESCRICAO, NOME_ADMINISTRADORA, REDE, ID_ENTIDADE)"
             " VALUES (1, 'Debito Visa Electron', 'REDE', 'REDE', 50)");
        exec("INSERT INTO KAVRO_PDV.FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO, CODIGO_FORMA_PGTO_SEFAZ, TIPO_PAGAMENTO)"
             " VALUES (4, 'Cartão de débito', '04', 3)");
        // Ties the card case together: the receipt points to payment form 4 and to operator 1,
        // which points to entity 50. The TEF operation below refers back to this receipt by its
        // id.
        exec("INSERT INTO KAVRO_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, ID_FORMA_PAGAMENTO, ORIGEM, VALOR, PROTOCOLO_AUTORIZACAO,"
             " ID_CARTAO_OPERADORA) VALUES (111, 11, 4, 'T', 90, '778899', 1)");
        exec("INSERT INTO KAVRO_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TIPO_OPERACAO) VALUES (111, 111, 'CRT')");
        // This note is for environment 'P'. The tests that run in homologation insert their own
        // 'H' rows.
        exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
             " VALUES (1, '2020.006', 1.10, '65', 'P', '2021-04-05')");
        // the payment-form indicator the point of sale recorded: INDPAG_B05 of layout 3.10 only
        exec("UPDATE KAVRO_PDV.CUPOM SET INDICADOR_FORMA_PAGAMENTO = 0 WHERE ID_CUPOM = 7");
    }
};

TEST_P(DocumentoCupomDb, EachCouponMatchesItsGolden)
{
    mundoGoldens();

    struct Caso {
        double id;
        const char* versao;
        const char* golden;
    };
    // Coupon 7 appears twice with the same data, so any difference between its two goldens comes
    // from the layout version alone.
    const Caso casos[] = {{7, "4.00", "cupom_tx2_dinheiro_troco_400.tx2"},
                          {7, "3.10", "cupom_tx2_dinheiro_troco_310.tx2"},
                          {8, "4.00", "cupom_tx2_anonimo_sem_itens.tx2"},
                          {11, "4.00", "cupom_tx2_propriedade_cartao_tef.tx2"}};
    for (const Caso& c : casos) {
        // Both placeholders take the same version. Setting it for every case also keeps the 3.10
        // of the second case from leaking into the ones after it.
        exec(QStringLiteral("UPDATE KAVRO_PDV.PARAMETROS SET VERSAO_XML = '%1', VERSAO_XML_NFCE = '%1'").arg(QLatin1String(c.versao)));
        TNFCe r;
        edoc::gerarTX2Cupom(c.id, r, TTipoEnvioNFCe::teNFCE);
        // The list holds lines without terminators; the final newline makes the text match a
        // golden file that ends in one.
        const QString obtido = r.NFCe.join("\n") + "\n";
        EXPECT_TRUE(test::confereGolden(QStringLiteral("edoc/goldens"), QString::fromLatin1(c.golden), obtido));
    }
}

TEST_P(DocumentoCupomDb, EachManagersHomologationCouponOfAnIdentifiedConsumer)
{
    mundoGoldens();
    exec("UPDATE KAVRO_PDV.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFCE = 2");
    // Two versions of the same note, 1.10 and 1.00, are registered for 'H'. The native manager
    // must still write the intermediary indicator once, as the count at the end of the loop
    // checks.
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (9, '2020.006', 1.10, '65', 'H', '2021-04-05')");
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (10, '2020.006', 1.00, '65', 'H', '2021-04-05')");
    struct Caso {
        const char* gerenciador;
        TTipoEnvioNFCe tipo;
        const char* golden;
        // Expected consumer name without its tag. It replaces 'Maria Souza', the name stored for
        // client 10.
        const char* nome;
    };
    // an NF-e from a coupon is "NF-E ..." from both; the service manager names an NFC-e's consumer "NFC-E ..."
    const Caso casos[] = {
        {"nativo", TTipoEnvioNFCe::teNFCE, "cupom_tx2_homologacao_nfce_nativo.tx2", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
        {"servico", TTipoEnvioNFCe::teNFCE, "cupom_tx2_homologacao_nfce_servico.tx2",
         "NFC-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
        {"nativo", TTipoEnvioNFCe::TeNFE, "cupom_tx2_homologacao_nfe_nativo.tx2", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
        {"servico", TTipoEnvioNFCe::TeNFE, "cupom_tx2_homologacao_nfe_servico.tx2", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"},
    };
    for (const test::GerenciadorCupons& g : test::kGerenciadoresCupons) {
        std::unique_ptr<edoc::TF_eDoc_Base> m(g.cria());
        m->conexaoPontoVenda = db();
        m->lblAmbiente->setText(QStringLiteral("Homologação"));
        for (const Caso& c : casos) {
            // Cases are matched to managers by name, so a case whose name is not in
            // kGerenciadoresCupons would never run and would not fail.
            if (QLatin1String(c.gerenciador) != QLatin1String(g.nome))
                continue;
            TNFCe r;
            m->cupons().gerarDocumentoCupom(7, r, c.tipo, nullptr);
            const QString obtido = r.NFCe.join("\n") + "\n";
            EXPECT_TRUE(test::confereGolden(QStringLiteral("edoc/goldens"), QString::fromLatin1(c.golden), obtido));
            // value(0) yields an empty string when the tag is absent, so a missing line fails the
            // comparison instead of indexing out of range.
            EXPECT_EQ(r.NFCe.filter("XNOME_E04=").value(0), QStringLiteral("XNOME_E04=") + c.nome) << c.golden;
        }
        // an NF-e of the old layout: the intermediary indicator by the note alone, or (service) not at all
        exec("UPDATE KAVRO_PDV.PARAMETROS SET VERSAO_XML = '2.00'");
        // Only VERSAO_XML was lowered to 2.00. VERSAO_XML_NFCE stays at 4.00, as the document
        // requested here is an NF-e.
        TNFCe antigo;
        m->cupons().gerarDocumentoCupom(7, antigo, TTipoEnvioNFCe::TeNFE, nullptr);
        EXPECT_EQ(antigo.NFCe.filter("indIntermed_b25c=").size(), QLatin1String(g.nome) == QLatin1String("nativo") ? 1 : 0) << g.nome;
        // The next manager in the loop uses the same database and expects layout 4.00 for its
        // cases.
        exec("UPDATE KAVRO_PDV.PARAMETROS SET VERSAO_XML = '4.00'");
    }
}

TEST_P(DocumentoCupomDb, AnAnonymousCouponWithoutItemsHasHeaderTotalsAndNoRecipient)
{
    TNFCe r;
    edoc::gerarTX2Cupom(8, r, TTipoEnvioNFCe::teNFCE);
    EXPECT_EQ(r.NFCe.first(), "INCLUIR");
    EXPECT_EQ(r.NFCe.last(), "SALVAR");
    EXPECT_TRUE(r.NFCe.filter("INCLUIRITEM").isEmpty());
    // The "=" is appended so that only a written tag matches, not a longer name that starts the
    // same way.
    for (const char* tag : {"XNOME_E04", "XLGR_E06", "NRO_E07", "XMUN_E11", "FONE_E16", "ISUF_E18", "CPF_E03", "CNPJ_E02"})
        EXPECT_TRUE(r.NFCe.filter(QString::fromLatin1(tag) + "=").isEmpty()) << tag;
    // contains on the list compares whole lines, while filter, used around it, matches any part of
    // a line.
    EXPECT_TRUE(r.NFCe.contains("MODFRETE_X02=9"));
    EXPECT_TRUE(r.NFCe.filter("Email").isEmpty());

    // without the label the environment comes from the service's status text
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (9, '2020.006', 1.10, '65', 'H', '2021-04-05')");
    exec("INSERT INTO KAVRO_PDV.NOTA_TECNICA (ID_NOTA_TECNICA, CODIGO_TECNICO, VERSAO, MODELO_DOCUMENTO, AMBIENTE, DATA_VIGENCIA)"
         " VALUES (10, '2020.006', 1.00, '65', 'H', '2021-04-05')");
    edoc::ParametrosTX2Cupom p;
    p.ambiente.clear();
    // The parameter row still says environment 1 and only 'H' notes exist in this test, so the
    // indicator checked below can appear only if the environment was read from this text.
    p.statusNFCe = [] { return QStringLiteral("AMBIENTE=Homologacao MODOATUAL=Normal SCAN=   x NORMAL=   y"); };
    TNFCe h;
    edoc::gerarTX2Cupom(8, h, TTipoEnvioNFCe::teNFCE, p);
    EXPECT_TRUE(h.NFCe.contains("indIntermed_b25c=0")) << "the notes of environment H are in force";
}

// A point-of-sale function called as the documents call it: one row from DUAL, its arguments bound.
QVariant funcaoPdv(const QString& chamada, const QVariantList& argumentos)
{
    db::Query q;
    q.sql() << QStringLiteral("SELECT %1 AS VALOR FROM DUAL").arg(chamada);
    // Arguments are bound by position, not by name: in FORMAT_DATE_NFCE(:DATA, :UF) the first
    // value goes to :DATA. A list that is too short leaves the remaining parameters with an
    // invalid QVariant.
    for (int i = 0; i < q.paramCount(); ++i)
        q.param(i).setValue(argumentos.value(i));
    q.open();
    return q.field(0).value();
}

TEST_P(DocumentoCupomDb, ThePointOfSaleDateAndPaymentFormFunctions)
{
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF, FUSO_HORARIO) VALUES ('MS', '-04:00')");
    // PE has no FUSO_HORARIO, which covers the date written without an offset.
    exec("INSERT INTO KAVRO_MAT.ESTADO (UF) VALUES ('PE')");
    exec("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV, INDICADOR_FORMA_PAGAMENTO) VALUES (71, 1, 1, 1)");
    exec("INSERT INTO KAVRO_PDV.CUPOM (ID_CUPOM, CODIGO_EMPRESA, SEQUENCIAL_PDV) VALUES (72, 1, 1)");
    const QString data = QStringLiteral("KAVRO_PDV.FORMAT_DATE_NFCE(:DATA, :UF)");
    const QDateTime momento(QDate(2026, 12, 17), QTime(8, 5, 9));
    // The state's offset is appended and the clock time is not converted: 8:05:09 stays 08:05:09,
    // padded to two digits, followed by -04:00.
    EXPECT_EQ(funcaoPdv(data, {momento, QStringLiteral("MS")}).toString(), QStringLiteral("2026-12-17T08:05:09-04:00"));
    EXPECT_EQ(funcaoPdv(data, {momento, QStringLiteral("PE")}).toString(), QStringLiteral("2026-12-17T08:05:09"));
    EXPECT_TRUE(funcaoPdv(data, {QVariant(), QStringLiteral("MS")}).isNull());
    const QString forma = QStringLiteral("KAVRO_PDV.RETORNA_FORMA_PGTO_NFCE(:ID)");
    EXPECT_EQ(funcaoPdv(forma, {71}).toInt(), 1);
    // A coupon whose indicator is null and, on the next line, a coupon that does not exist must
    // both give null rather than 0, since 0 is itself a recorded indicator.
    EXPECT_TRUE(funcaoPdv(forma, {72}).isNull());
    EXPECT_TRUE(funcaoPdv(forma, {999}).isNull());
}

// TEST_P bodies run only once their fixture is instantiated with parameters, so this line has to
// name the same fixture as the tests above.
KAVRO_DB_TEST_SUITE(DocumentoCupomDb);

} // namespace
