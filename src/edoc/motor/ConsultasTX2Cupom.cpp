// The tag queries of the coupon's TX2 document (point-of-sale connection). What the header repeats
// per coupon (the new layout, the emission date-time with the state's zone, the nature of operation,
// the note 2020.006) is bound as parameters; numbers take the decimals of casasTX2Cupom.
#include "edoc/motor/DocumentoCupom.h"
#include "edoc/motor/DocumentoTX2.h"

namespace kavro::edoc {
namespace {

// The test for a coupon with no identified customer, spliced into many CASE conditions of the
// header query, which must alias the coupon table as C. With a NULL document the comparison is
// unknown, so a CASE falls to its ELSE and the address tags are still written; it is the eleven
// zeros that blank them.
const QString kAnonimoCupom = QStringLiteral("C.CPF = '00000000000'");

// The recipient place: the rural property when the coupon has one, else the customer.
QString localCupom(const char* coluna, const char* propriedade = nullptr)
{
    // The choice rests on the coupon pointing to a property, not on the column being filled: a
    // property without a street gives NULL and does not fall back to the customer's street. The
    // query must join PROPRIEDADE_RURAL as PR and CLIENTE as CLI.
    return QStringLiteral("CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.%1 ELSE CLI.%2 END")
        .arg(QLatin1String(propriedade ? propriedade : coluna), QLatin1String(coluna));
}

// A phone: none when blank, else characters 2 to 12 of its digits padded with zeros to 12.
QString foneCupom(const QString& fone)
{
    // The blank test looks at the raw text and the result at the digits, so a phone of mere
    // punctuation passes the test and goes on to the padding. With the zero in front, 11900001111
    // becomes 011900001111 and positions 2 to 12 give the eleven digits back.
    return QStringLiteral("CASE WHEN COALESCE(TRIM(%1), '') = '' THEN NULL ELSE SUBSTR(%2, 2, 11) END")
        .arg(fone, zerosSqlTX2(digitosSqlTX2(fone), 12));
}

// The expressions are gathered in a list, joined with commas and put before the FROM; a CASE
// without an ELSE leaves a tag that does not apply NULL. The aliases are quoted because their
// exact spelling, case included, is also the key into casasTX2Cupom, so a new numeric tag needs an
// entry there too.
QString cabecalhoTX2Cupom()
{
    // The kind of document moves several tags at once: series and number come from SERIE and
    // NUMERO_CUPOM for an NFCE but from SERIE_NFE and NUMERO_DOCUMENTO otherwise, and TPIMP_B21 is
    // 4 against 1.
    const QString nfce = QStringLiteral("CAST(:PTIPO_ENVIO AS VARCHAR(4)) = 'NFCE'");
    // Splits the emission time between two tags: with 1 DHEMI_B09 takes :PDHEMI and DEMI_B09 is
    // NULL, with 0 the reverse. Empty text becomes NULL in both.
    const QString novo = QStringLiteral(":novoLayout = 1");
    const QString naoAnonimo = QStringLiteral("NOT (%1)").arg(kAnonimoCupom);
    // True also for a coupon without a property, since the LEFT JOIN then leaves PR.CNPJ NULL.
    // C.CPF holds either kind of document, told apart by length: 14 characters go to CNPJ_E02,
    // fewer to CPF_E03. A property with its own CNPJ takes over CNPJ_E02 and empties CPF_E03,
    // provided C.CPF is filled.
    const QString semCnpjPropriedade = QStringLiteral("COALESCE(PR.CNPJ, '') = ''");
    const QString ie = digitosSqlTX2(QStringLiteral("COALESCE(C.INSCRICAO_ESTADUAL, CLI.INSCRICAO_ESTADUAL)"));
    // Shared by two tags so that they agree: in the new layout, for a document other than NFCE, an
    // empty registration leaves IE_E17 NULL and gives INDIEDEST_E16A '2' instead of '1'. Customers
    // of type E or F, or with CONTRIBUINTE_ICMS = 0, have already received '9' before this test is
    // reached.
    const QString ieVazia = QStringLiteral("(COALESCE(%1, '') = '' OR UPPER(%1) IN ('ISENTO', 'ISENTA'))").arg(ie);
    // A template whose placeholder stands twice and is filled later with CODIGO_IBGE, DESCRICAO or
    // UF. It switches on the same condition as localCupom, so city and street come from the same
    // place; change the two together.
    const QString cidadeLocal = QStringLiteral("CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN CIDP.%1 ELSE CIDC.%1 END");
    QStringList c;
    // The order of the WHENs matters in XNOME_E04: a coupon with no document, or the anonymous
    // one, gets no name even in environment 2, where the NFC-E wording needs both the NFCE kind
    // and :PNOME_HOMOLOGACAO_NFCE = 1 and the NF-E wording covers the rest. CUF_B02 is the first
    // two digits of the company city's code, 35 from 3550308.
    c << QStringLiteral("CAST(:PTIPO_ENVIO AS VARCHAR(4)) || C.CHAVE_ACESSO AS \"ID_A03\"")
      << QStringLiteral("CASE WHEN CAST(:PTIPO_ENVIO AS VARCHAR(4)) = 'NFE' THEN P.VERSAO_XML ELSE P.VERSAO_XML_NFCE END AS \"VERSAO_A02\"")
      << QStringLiteral("SUBSTR(%1, 1, 2) AS \"CUF_B02\"").arg(inteiroSqlTX2(QStringLiteral("CIDE.CODIGO_IBGE")))
      << QStringLiteral("COALESCE(C.SENHA_CHAVE_ACESSO, %1) AS \"CNF_B03\"").arg(inteiroSqlTX2(QStringLiteral("C.ID_CUPOM")))
      << QStringLiteral("NULLIF(CAST(:PNATOP AS VARCHAR(220)), '') AS \"NATOP_B04\"")
      << QStringLiteral("CASE WHEN CAST(:PVERSAO_XML_NFE AS VARCHAR(5)) = '3.10' THEN NULLIF(CAST(:PINDPAG AS VARCHAR(2)), '') END"
                        " AS \"INDPAG_B05\"")
      << QStringLiteral("M.CODIGO AS \"MOD_B06\"")
      << QStringLiteral("CASE WHEN %1 THEN C.SERIE ELSE C.SERIE_NFE END AS \"SERIE_B07\"").arg(nfce)
      << QStringLiteral("CASE WHEN %1 THEN %2 ELSE C.NUMERO_DOCUMENTO END AS \"NNF_B08\"").arg(nfce, inteiroSqlTX2(QStringLiteral("C.NUMERO_CUPOM")))
      << QStringLiteral("CASE WHEN %1 THEN NULLIF(CAST(:PDHEMI AS VARCHAR(30)), '') END AS \"DHEMI_B09\"").arg(novo)
      << QStringLiteral("CASE WHEN NOT (%1) THEN NULLIF(CAST(:PDEMI AS VARCHAR(30)), '') END AS \"DEMI_B09\"").arg(novo)
      << QStringLiteral("'1' AS \"TPNF_B11\"") << QStringLiteral("CASE WHEN %1 THEN '1' END AS \"IDDEST_B11A\"").arg(novo)
      << QStringLiteral("%1 AS \"CMUNFG_B12\"").arg(inteiroSqlTX2(QStringLiteral("CIDE.CODIGO_IBGE")))
      << QStringLiteral("CASE WHEN %1 THEN '4' ELSE '1' END AS \"TPIMP_B21\"").arg(nfce)
      << QStringLiteral("C.TIPO_EMISSAO_NFCE AS \"TPEMIS_B22\"") << QStringLiteral("SUBSTR(C.CHAVE_ACESSO, 44, 1) AS \"CDV_B23\"")
      << QStringLiteral("P.IDENTIFICACAO_AMBIENTE_NFCE AS \"TPAMB_B24\"") << QStringLiteral("'1' AS \"FINNFE_B25\"")
      << QStringLiteral("CASE WHEN %1 THEN '1' END AS \"INDFINAL_B25A\"").arg(novo)
      << QStringLiteral("CASE WHEN %1 THEN '1' END AS \"INDPRES_B25B\"").arg(novo)
      << QStringLiteral("CASE WHEN :nt2020006_110 = 1 AND (:PINTERMEDIADOR_NOVO_LAYOUT = 0 OR %1) THEN COALESCE(CAT.UTILIZA_INTERMEDIADOR, 0) END"
                        " AS \"indIntermed_b25c\"")
             .arg(novo)
      << QStringLiteral("'0' AS \"PROCEMI_B26\"") << QStringLiteral("'0' AS \"VERPROC_B27\"")
      << QStringLiteral("%1 AS \"CNPJ_C02\"").arg(zerosSqlTX2(digitosSqlTX2(QStringLiteral("E.CGC")), 14))
      << QStringLiteral("E.RAZAO_SOCIAL AS \"XNOME_C03\"") << QStringLiteral("E.NOME_FANTASIA AS \"XFANT_C04\"")
      << QStringLiteral("TRIM(E.ENDERECO) AS \"XLGR_C06\"") << QStringLiteral("COALESCE(NULLIF(TRIM(E.NUMERO), ''), 'SN') AS \"NRO_C07\"")
      << QStringLiteral("TRIM(E.BAIRRO) AS \"XBAIRRO_C09\"")
      << QStringLiteral("%1 AS \"CMUN_C10\"").arg(inteiroSqlTX2(QStringLiteral("CIDE.CODIGO_IBGE")))
      << QStringLiteral("TRIM(CIDE.DESCRICAO) AS \"XMUN_C11\"") << QStringLiteral("COALESCE(E.UF, CIDE.UF) AS \"UF_C12\"")
      << QStringLiteral("REPLACE(E.CEP, '-', '') AS \"CEP_C13\"") << QStringLiteral("'1058' AS \"CPAIS_C14\"")
      << QStringLiteral("'BRASIL' AS \"XPAIS_C15\"") << QStringLiteral("%1 AS \"FONE_C16\"").arg(foneCupom(QStringLiteral("E.FONE")))
      << QStringLiteral("COALESCE(%1, '') AS \"IE_C17\"").arg(digitosSqlTX2(QStringLiteral("E.INSCRICAO_ESTADUAL")))
      << QStringLiteral("E.REGIME_TRIBUTARIO AS \"CRT_C21\"")
      << QStringLiteral("CASE WHEN %1 THEN CASE WHEN LENGTH(C.CPF) = 14 AND %2 AND COALESCE(CLI.UF, '') <> 'EX' THEN C.CPF END"
                        " WHEN C.CPF IS NOT NULL THEN %3 END AS \"CNPJ_E02\"")
             .arg(semCnpjPropriedade, naoAnonimo, digitosSqlTX2(QStringLiteral("PR.CNPJ")))
      << QStringLiteral("CASE WHEN %1 AND LENGTH(C.CPF) < 14 AND %2 AND COALESCE(CLI.UF, '') <> 'EX' THEN C.CPF END AS \"CPF_E03\"")
             .arg(semCnpjPropriedade, naoAnonimo)
      << QStringLiteral("CASE WHEN C.CPF IS NULL OR %1 THEN NULL"
                        " WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND :PNOME_HOMOLOGACAO_NFCE = 1 AND %2"
                        " THEN 'NFC-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'"
                        " WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'"
                        " ELSE CLI.RAZAO_SOCIAL END AS \"XNOME_E04\"")
             .arg(kAnonimoCupom, nfce)
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE TRIM(%2) END AS \"XLGR_E06\"").arg(kAnonimoCupom, localCupom("ENDERECO"))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE COALESCE(NULLIF(TRIM(%2), ''), 'S/N') END AS \"NRO_E07\"").arg(kAnonimoCupom, localCupom("NUMERO"))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE TRIM(%2) END AS \"XBAIRRO_E09\"").arg(kAnonimoCupom, localCupom("BAIRRO"))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE %2 END AS \"CMUN_E10\"")
             .arg(kAnonimoCupom, inteiroSqlTX2(cidadeLocal.arg(QStringLiteral("CODIGO_IBGE"))))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE TRIM(%2) END AS \"XMUN_E11\"").arg(kAnonimoCupom, cidadeLocal.arg(QStringLiteral("DESCRICAO")))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE %2 END AS \"UF_E12\"").arg(kAnonimoCupom, cidadeLocal.arg(QStringLiteral("UF")))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE REPLACE(%2, '-', '') END AS \"CEP_E13\"").arg(kAnonimoCupom, localCupom("CEP"))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE '1058' END AS \"CPAIS_E14\"").arg(kAnonimoCupom)
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE 'BRASIL' END AS \"XPAIS_E15\"").arg(kAnonimoCupom)
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE %2 END AS \"FONE_E16\"").arg(kAnonimoCupom, foneCupom(localCupom("FONE")))
      << QStringLiteral("CASE WHEN %1 THEN NULL WHEN %2 THEN CASE WHEN %3 THEN NULL ELSE %4 END ELSE %4 END AS \"IE_E17\"")
             .arg(nfce, novo, ieVazia, ie)
      << QStringLiteral("CASE WHEN %1 THEN CASE WHEN CAST(:PVERSAO_XML AS VARCHAR(5)) = '3.00' THEN NULL ELSE '9' END"
                        " WHEN %2 THEN CASE WHEN CLI.TIPO_CLIENTE IN ('E', 'F') OR CLI.CONTRIBUINTE_ICMS = 0 THEN '9'"
                        " WHEN %3 THEN '2' ELSE '1' END END AS \"INDIEDEST_E16A\"")
             .arg(nfce, novo, ieVazia)
      << QStringLiteral("CASE WHEN %1 THEN NULL WHEN COALESCE(TRIM(CLI.SUFRAMA), '') <> '' THEN CLI.SUFRAMA END AS \"ISUF_E18\"").arg(kAnonimoCupom)
      << QStringLiteral("C.OBSERVACOES AS \"INFCPL_Z03\"")
      << QStringLiteral("CASE WHEN %1 AND CAST(:PVERSAO_XML AS VARCHAR(5)) <> '3.10' THEN %2 END AS \"VICMSDESON_W04A\"")
             .arg(nfce, numeroSqlTX2(QStringLiteral("COALESCE((SELECT SUM(D.VALOR_DESONERACAO_BENEFICIO) FROM KAVRO_PDV.CUPOM_ITEM D"
                                                    " WHERE D.ID_CUPOM = C.ID_CUPOM), 0)")))
      << QStringLiteral("CASE WHEN CAST(:PVERSAO_XML AS VARCHAR(5)) = '3.10' THEN NULL ELSE '0.00' END AS \"VFCP_W04H\"")
      << QStringLiteral("P.CNPJ_RESP_TECNICO AS \"CNPJ_ZD02\"") << QStringLiteral("P.CONTATO_RESP_TECNICO AS \"XCONTATO_ZD04\"")
      << QStringLiteral("P.EMAIL_RESP_TECNICO AS \"EMAIL_ZD05\"") << QStringLiteral("P.FONE_RESP_TECNICO AS \"FONE_ZD06\"")
      << QStringLiteral("C.ID_CUPOM AS \"ID_CUPOM\"");
    // LEFT JOINs keep the coupon's row when the customer, the property or a postcode is missing.
    // Three chains run from postcode to city: CIDE for the company, CIDC for the customer, CIDP
    // for the property. The company's postcode loses its hyphen before the lookup, while the other
    // two are compared as stored.
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(", "))
        + QStringLiteral(" FROM KAVRO_PDV.CUPOM C"
                         " LEFT JOIN KAVRO_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
                         " LEFT JOIN KAVRO_PDV.CATEGORIA_PEDIDO CAT ON CAT.SEQUENCIAL_CATEGORIA_PEDIDO = C.SEQUENCIAL_CATEGORIA_PEDIDO"
                         " LEFT JOIN KAVRO_PDV.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD"
                         " LEFT JOIN KAVRO_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
                         " LEFT JOIN KAVRO_FIN.CEP CEPE ON CEPE.CEP = REPLACE(E.CEP, '-', '')"
                         " LEFT JOIN KAVRO_FIN.CIDADE CIDE ON CIDE.ID_CIDADE = CEPE.CODIGO_CIDADE"
                         " LEFT JOIN KAVRO_PDV.CLIENTE CLI ON CLI.ID_CLIENTE = C.ID_CLIENTE"
                         " LEFT JOIN KAVRO_FIN.CEP CEPC ON CEPC.CEP = CLI.CEP"
                         " LEFT JOIN KAVRO_FIN.CIDADE CIDC ON CIDC.ID_CIDADE = CEPC.CODIGO_CIDADE"
                         " LEFT JOIN KAVRO_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL"
                         " LEFT JOIN KAVRO_FIN.CEP CEPP ON CEPP.CEP = PR.CEP"
                         " LEFT JOIN KAVRO_FIN.CIDADE CIDP ON CIDP.ID_CIDADE = CEPP.CODIGO_CIDADE"
                         " WHERE C.ID_CUPOM = :P_ID_CUPOM");
}

// Origins 0 to 2 followed by 00, 10, 20, 51, 70 or 90, plus 900. The totals sum base and tax over
// these codes and the items write VBC_N15 and VICMS_N17 for the same ones, so one edit here keeps
// both in step. The brackets belong to the constant, which is used directly after IN.
const QString kTributadosCupom = QStringLiteral(
    "('000', '010', '020', '051', '070', '090', '100', '110', '120', '151', '170', '190', '200', '210', '220', '251', '270', '290',"
    " '900')");
const QString kSubstituicaoCupom = QStringLiteral(
    "('010', '030', '070', '090', '110', '130', '170', '190', '201', '202', '210', '230', '270', '290', '900')");

// An aggregate without GROUP BY, hence a single row. Columns that do not come from the items, such
// as the company's regime, are wrapped in MAX because a plain column cannot stand beside SUM; as
// the query is held to one coupon, MAX gives back that coupon's value.
QString totaisTX2Cupom()
{
    const QString bruto = QStringLiteral("I.QUANTIDADE * I.VALOR_UNITARIO");
    // A bare sum of two terms, so it needs brackets where it is subtracted, as in VNF_W16: with
    // discounts 5 and 3 on 100, 100 - (5 + 3) is 92, while 100 - 5 + 3 would give 98. COALESCE on
    // each term keeps one missing discount from making the sum NULL.
    const QString desconto = QStringLiteral("COALESCE(I.VALOR_DESCONTO, 0) + COALESCE(I.VALOR_DESCONTO_VENDA, 0)");
    const QString acrescimo = QStringLiteral("COALESCE(I.VALOR_ACRESCIMO, 0) + COALESCE(I.VALOR_ACRESCIMO_VENDA, 0)");
    // ELSE 0 rather than NULL because the value is also a term of VNF_W16, where a NULL would make
    // the whole item vanish from the sum. The base and tax columns below can do without the ELSE,
    // as SUM skips NULL.
    const QString st = QStringLiteral("CASE WHEN I.ICMS_CST IN %1 THEN I.ICMS_VALOR_ST ELSE 0 END").arg(kSubstituicaoCupom);
    const QString soma = QStringLiteral("COALESCE(SUM(%1), 0)");
    // Fields that go with other versions are NULL for 3.10 and a fixed '0.00' otherwise. This test
    // reads :PVERSAO_XML_NFE, whereas several tags of the header query test :PVERSAO_XML.
    const QString v310 = QStringLiteral("CAST(:PVERSAO_XML_NFE AS VARCHAR(5)) = '3.10'");
    QStringList c;
    // VBC_W03 is zero when the items' bases add up to nothing, or when the company is of regime 1
    // and :PEXISTECST900 is 0. VNF_W16 is worked out per item and then summed: 2 x 50 gross,
    // discounts 5 and 3, substitution tax 4, surcharge 1 and IPI 2 make 100 - 8 + 4 + 1 + 2 = 99.
    c << QStringLiteral("CASE WHEN COALESCE(SUM(I.ICMS_BASE_CALCULO), 0) = 0 OR (MAX(E.REGIME_TRIBUTARIO) = 1 AND :PEXISTECST900 = 0)"
                        " THEN '0.00' ELSE %1 END AS \"VBC_W03\"")
             .arg(numeroSqlTX2(soma.arg(QStringLiteral("CASE WHEN I.ICMS_CST IN %1 THEN I.ICMS_BASE_CALCULO END").arg(kTributadosCupom))))
      << QStringLiteral("%1 AS \"VICMS_W04\"")
             .arg(numeroSqlTX2(soma.arg(QStringLiteral("CASE WHEN I.ICMS_CST IN %1 THEN I.ICMS_VALOR END").arg(kTributadosCupom))))
      << QStringLiteral("%1 AS \"VBCST_W05\"")
             .arg(numeroSqlTX2(soma.arg(QStringLiteral("CASE WHEN I.ICMS_CST IN %1 THEN I.ICMS_BASE_ST END").arg(kSubstituicaoCupom))))
      << QStringLiteral("%1 AS \"VST_W06\"").arg(numeroSqlTX2(soma.arg(st)))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE '0.00' END AS \"VFCPST_W06A\"").arg(v310)
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE '0.00' END AS \"VFCPSTRET_W06B\"").arg(v310)
      << QStringLiteral("%1 AS \"VPROD_W07\"").arg(numeroSqlTX2(soma.arg(bruto)))
      << QStringLiteral("%1 AS \"VII_W11\"").arg(numeroSqlTX2(soma.arg(QStringLiteral("I.IPI_VALOR"))))
      << QStringLiteral("%1 AS \"VIPI_W12\"").arg(numeroSqlTX2(soma.arg(QStringLiteral("I.IPI_VALOR"))))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE '0.00' END AS \"VIPIDEVOL_W12A\"").arg(v310)
      << QStringLiteral("%1 AS \"VPIS_W13\"").arg(numeroSqlTX2(soma.arg(QStringLiteral("I.PIS_VALOR"))))
      << QStringLiteral("%1 AS \"VCOFINS_W14\"").arg(numeroSqlTX2(soma.arg(QStringLiteral("I.COFINS_VALOR"))))
      << QStringLiteral("%1 AS \"VOUTRO_W15\"").arg(numeroSqlTX2(soma.arg(acrescimo)))
      << QStringLiteral("%1 AS \"VDESC_W10\"").arg(numeroSqlTX2(soma.arg(desconto)))
      << QStringLiteral("%1 AS \"VNF_W16\"")
             .arg(numeroSqlTX2(soma.arg(QStringLiteral("%1 - (%2) + %3 + %4 + COALESCE(I.IPI_VALOR, 0)").arg(bruto, desconto, st, acrescimo))))
      << QStringLiteral("%1 AS \"vTotTrib_W16a\"")
             .arg(numeroSqlTX2(QStringLiteral("CASE WHEN MAX(C.VALOR_APROXIMADO_TRIBUTOS) > 0 THEN MAX(C.VALOR_APROXIMADO_TRIBUTOS)"
                                              " ELSE COALESCE(MAX(C.VALOR_TOTAL_TRIBUTOS), 0) END")))
      << QStringLiteral("%1 AS \"vICMSDeson_W04a\"").arg(numeroSqlTX2(soma.arg(QStringLiteral("I.VALOR_DESONERACAO_BENEFICIO"))))
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE '0.00' END AS \"VFCP_W04H\"").arg(v310)
      << QStringLiteral("'0.00' AS \"VFRETE_W08\"") << QStringLiteral("'0.00' AS \"VSEG_W09\"") << QStringLiteral("'9' AS \"MODFRETE_X02\"")
      << QStringLiteral("MAX(C.ID_CUPOM) AS \"ID_CUPOM\"");
    // The items come in by LEFT JOIN so that a coupon without any still has a row to aggregate:
    // ID_CUPOM and the regime keep their values beside zero totals.
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(", "))
        + QStringLiteral(" FROM KAVRO_PDV.CUPOM C LEFT JOIN KAVRO_PDV.CUPOM_ITEM I ON I.ID_CUPOM = C.ID_CUPOM"
                         " LEFT JOIN KAVRO_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA WHERE C.ID_CUPOM = :P_ID_CUPOM");
}

// The columns of several tax groups stand side by side and the item's ICMS_CST decides which are
// filled. The conditions are named first and combined below, so editing one of the lists moves the
// tags that use it together.
QString itensTX2Cupom()
{
    // The first character is the origin and the other two the CST, so 220 is origin 2 with CST 20.
    // The codes of `simples` do not pass: 101, 102, 201 and 202 end in 01 or 02, and 500 and 900
    // start with 5 and 9. CST_N12 and CSOSN_N12A are therefore not filled on the same item.
    const QString normal = QStringLiteral("(SUBSTR(I.ICMS_CST, 1, 1) IN ('0', '1', '2') AND SUBSTR(I.ICMS_CST, 2, 2) IN"
                                          " ('00', '10', '20', '30', '40', '41', '50', '51', '60', '70', '90'))");
    const QString simples = QStringLiteral("I.ICMS_CST IN ('101', '102', '201', '202', '500', '900')");
    const QString layout4 = QStringLiteral(":layout3 = 0");
    const QString deson = QStringLiteral(
        "I.ICMS_CST IN ('020', '030', '040', '041', '050', '070', '090', '120', '130', '140', '141', '150', '170', '190', '220', '230',"
        " '240', '241', '250', '270', '290')");
    const QString stItem = QStringLiteral(
        "I.ICMS_CST IN ('010', '030', '070', '110', '130', '170', '190', '201', '202', '210', '230', '270', '290', '900')");
    const QString reducao = QStringLiteral(
        "I.ICMS_CST IN ('020', '051', '070', '090', '120', '151', '170', '190', '220', '251', '270', '290', '900')");
    // A coupon without TIPO_NOTA counts as NFCE and gets no IPI tags. The text has no OR in it,
    // which lets the lines below append AND without brackets.
    const QString ipi = QStringLiteral("COALESCE(C.TIPO_NOTA, 'NFCE') <> 'NFCE'");
    // Template over the tax name. Codes 01 and 02, and those outside the list such as 49 or 99,
    // are taxed by base and rate; 03 goes by quantity; 04 and 06 to 09 fill none of the amounts. A
    // NULL code leaves the amounts NULL.
    const QString pisBase = QStringLiteral("(I.%1_CST IN ('01', '02') OR I.%1_CST NOT IN ('01', '02', '03', '04', '06', '07', '08', '09'))");
    // With no ELSE, a condition that is false or unknown yields NULL. The condition stands alone
    // between WHEN and THEN, so it may carry an OR at its top level.
    auto se = [](const QString& condicao, const QString& valor, const char* tag) {
        return QStringLiteral("CASE WHEN %1 THEN %2 END AS \"%3\"").arg(condicao, valor, QLatin1String(tag));
    };
    auto n = numeroSqlTX2;
    QStringList c;
    // In environment 2 the item with the lowest SEQUENCIAL_INS has its description replaced by the
    // fixed wording. NCM loses its dots and is filled to 8 digits, 0201.30.00 becoming 02013000,
    // except the value 99, which stays as it is; CEST is treated alike with 7. Origin 9 is written
    // as '0' in ORIG_N11.
    c << QStringLiteral("I.RN AS \"NITEM_H02\"")
      << QStringLiteral("CASE WHEN :layout3 = 1 THEN ' ' ELSE I.CODIGO_BARRA END AS \"CEAN_I03\"")
      << QStringLiteral("%1 AS \"CPROD_I02\"").arg(inteiroSqlTX2(QStringLiteral("PR.CODIGO_PRODUTO")))
      << QStringLiteral("CASE WHEN PAR.IDENTIFICACAO_AMBIENTE_NFCE = 2 AND I.SEQUENCIAL_INS = (SELECT MIN(X.SEQUENCIAL_INS)"
                        " FROM KAVRO_PDV.CUPOM_ITEM X WHERE X.ID_CUPOM = I.ID_CUPOM)"
                        " THEN 'NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL' ELSE PR.DESCRICAO END AS \"XPROD_I04\"")
      << QStringLiteral("CASE WHEN CF.CODIGO_NCM = '99' THEN '99' ELSE %1 END AS \"NCM_I05\"")
             .arg(zerosSqlTX2(QStringLiteral("REPLACE(CF.CODIGO_NCM, '.', '')"), 8))
      << se(QStringLiteral("CF.CEST IS NOT NULL"), zerosSqlTX2(QStringLiteral("REPLACE(CF.CEST, '.', '')"), 7), "CEST_I05c")
      << se(layout4, QStringLiteral("I.CODIGO_BENEFICIO_ICMS"), "cBenef_I05f")
      << QStringLiteral("%1 AS \"CFOP_I08\"").arg(inteiroSqlTX2(QStringLiteral("I.CODIGO_NATUREZA_OPERACAO")))
      << QStringLiteral("PR.CODIGO_UNIDADE_MEDIDA AS \"UCOM_I09\"") << QStringLiteral("%1 AS \"QCOM_I10\"").arg(n(QStringLiteral("I.QUANTIDADE")))
      << QStringLiteral("%1 AS \"VUNCOM_I10A\"").arg(n(QStringLiteral("I.VALOR_UNITARIO")))
      << QStringLiteral("%1 AS \"VPROD_I11\"").arg(n(QStringLiteral("I.QUANTIDADE * I.VALOR_UNITARIO")))
      << se(layout4, QStringLiteral("I.CODIGO_BARRA"), "cEANTrib_I12")
      << QStringLiteral("PR.CODIGO_UNIDADE_MEDIDA AS \"UTRIB_I13\"") << QStringLiteral("%1 AS \"QTRIB_I14\"").arg(n(QStringLiteral("I.QUANTIDADE")))
      << QStringLiteral("%1 AS \"VUNTRIB_I14A\"").arg(n(QStringLiteral("I.VALOR_UNITARIO")))
      << se(QStringLiteral("%1 OR %2").arg(normal, simples),
            QStringLiteral("CASE WHEN I.ORIGEM = 9 THEN '0' ELSE %1 END").arg(inteiroSqlTX2(QStringLiteral("I.ORIGEM"))), "ORIG_N11")
      << se(normal, QStringLiteral("SUBSTR(I.ICMS_CST, 2, 2)"), "CST_N12")
      << se(QStringLiteral("I.ICMS_CST IN %1").arg(kTributadosCupom), inteiroSqlTX2(QStringLiteral("I.ORIGEM")), "MODBC_N13")
      << se(QStringLiteral("I.ICMS_CST IN %1").arg(kTributadosCupom), n(QStringLiteral("I.ICMS_BASE_CALCULO")), "VBC_N15")
      << se(QStringLiteral("I.ICMS_CST IN %1").arg(kTributadosCupom), n(QStringLiteral("I.ICMS_ALIQUOTA")), "PICMS_N16")
      << se(QStringLiteral("I.ICMS_CST IN %1").arg(kTributadosCupom), n(QStringLiteral("I.ICMS_VALOR")), "VICMS_N17")
      << se(QStringLiteral("%1 AND %2 AND I.VALOR_DESONERACAO_BENEFICIO > 0").arg(layout4, deson), n(QStringLiteral("I.VALOR_DESONERACAO_BENEFICIO")),
            "vICMSDeson_N28a")
      << se(QStringLiteral("%1 AND ((SUBSTR(I.ICMS_CST, 1, 1) BETWEEN '0' AND '8' AND SUBSTR(I.ICMS_CST, 2, 2) IN ('30', '40', '41', '51')"
                           " AND I.VALOR_DESONERACAO_BENEFICIO IS NOT NULL) OR (I.CODIGO_BENEFICIO_ICMS IS NOT NULL"
                           " AND I.VALOR_DESONERACAO_BENEFICIO IS NOT NULL AND I.ICMS_MODALIDADE IS NOT NULL))")
                .arg(layout4),
            QStringLiteral("I.ICMS_MODALIDADE"), "MOTDESICMS_N28")
      << se(stItem, QStringLiteral("I.ICMS_MODALIDADE"), "MODBCST_N18")
      << se(QStringLiteral("I.ICMS_CST IN ('201', '202')"), n(QStringLiteral("I.ICMS_MVA_ST")), "PMVAST_N19")
      << se(stItem, n(QStringLiteral("I.ICMS_BASE_ST")), "VBCST_N21") << se(stItem, n(QStringLiteral("I.ICMS_ALIQUOTA")), "PICMSST_N22")
      << se(stItem, n(QStringLiteral("I.ICMS_VALOR_ST")), "VICMSST_N23")
      << se(QStringLiteral("%1 AND COALESCE(I.ICMS_REDUCAO_BASE, 0) <> 0").arg(reducao), n(QStringLiteral("I.ICMS_REDUCAO_BASE")), "PREDBC_N14")
      << se(simples, QStringLiteral("I.ICMS_CST"), "CSOSN_N12A")
      << se(QStringLiteral("I.ICMS_CST IN ('101', '201', '900') AND COALESCE(I.ICMS_ALIQUOTA, 0) <> 0"), n(QStringLiteral("I.ICMS_ALIQUOTA")),
            "PCREDSN_N29")
      << se(QStringLiteral("I.ICMS_CST IN ('101', '201', '900') AND COALESCE(I.ICMS_VALOR, 0) <> 0"), n(QStringLiteral("I.ICMS_VALOR")),
            "VCREDICMSSN_N30")
      << se(ipi, QStringLiteral("'999'"), "CENQ_O06")
      << se(ipi + QStringLiteral(" AND I.IPI_VALOR > 0"), QStringLiteral("SUBSTR(I.IPI_CST, 2, 2)"), "CST_O09")
      << se(ipi + QStringLiteral(" AND I.IPI_VALOR > 0"), n(QStringLiteral("I.IPI_BASE")), "vBC_O10")
      << se(ipi + QStringLiteral(" AND I.IPI_VALOR > 0"), n(QStringLiteral("I.IPI_ALIQUOTA")), "pIPI_O13")
      << se(ipi + QStringLiteral(" AND I.IPI_VALOR > 0"), n(QStringLiteral("I.IPI_VALOR")), "vIPI_O14");
    // The second entry is the group letter, giving CST_Q06 for PIS and CST_S06 for COFINS. The
    // other tags can differ in number too, VPIS_Q09 against VCOFINS_S11, so they are spelled out
    // by the conditionals instead of being composed.
    const std::pair<const char*, const char*> contribuicoes[] = {{"PIS", "Q"}, {"COFINS", "S"}};
    for (const auto& [imposto, grupo] : contribuicoes) {
        const QString t = QLatin1String(imposto);
        const bool pis = t == QLatin1String("PIS");
        c << QStringLiteral("I.%1_CST AS \"CST_").arg(t) + QLatin1String(grupo) + QStringLiteral("06\"")
          << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"%3\"").arg(pisBase.arg(t), n(QStringLiteral("I.%1_BASE").arg(t)),
                                                                      pis ? QStringLiteral("VBC_Q07") : QStringLiteral("VBC_S07"))
          << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"%3\"").arg(pisBase.arg(t), n(QStringLiteral("I.%1_ALIQUOTA").arg(t)),
                                                                      pis ? QStringLiteral("PPIS_Q08") : QStringLiteral("PCOFINS_S08"))
          << QStringLiteral("CASE WHEN %1 OR I.%2_CST = '03' THEN %3 END AS \"%4\"")
                 .arg(pisBase.arg(t), t, n(QStringLiteral("I.%1_VALOR").arg(t)), pis ? QStringLiteral("VPIS_Q09") : QStringLiteral("VCOFINS_S11"))
          << QStringLiteral("CASE WHEN I.%1_CST = '03' THEN %2 END AS \"%3\"")
                 .arg(t, n(QStringLiteral("I.QUANTIDADE")), pis ? QStringLiteral("QBCPROD_Q10") : QStringLiteral("QBCPROD_S09"))
          << QStringLiteral("CASE WHEN I.%1_CST = '03' THEN %2 END AS \"%3\"")
                 .arg(t, n(QStringLiteral("I.%1_VALOR").arg(t)), pis ? QStringLiteral("VALIQPROD_Q11") : QStringLiteral("VALIQPROD_S10"));
    }
    c << se(QStringLiteral("COALESCE(I.VALOR_DESCONTO, 0) + COALESCE(I.VALOR_DESCONTO_VENDA, 0) <> 0"),
            n(QStringLiteral("COALESCE(I.VALOR_DESCONTO, 0) + COALESCE(I.VALOR_DESCONTO_VENDA, 0)")), "VDESC_I17")
      << se(QStringLiteral("COALESCE(I.VALOR_ACRESCIMO, 0) + COALESCE(I.VALOR_ACRESCIMO_VENDA, 0) <> 0"),
            n(QStringLiteral("COALESCE(I.VALOR_ACRESCIMO, 0) + COALESCE(I.VALOR_ACRESCIMO_VENDA, 0)")), "VOUTRO_I17A")
      << QStringLiteral("'1' AS \"INDTOT_I17B\"")
      << QStringLiteral("%1 AS \"vTotTrib_M02\"")
             .arg(n(QStringLiteral("CASE WHEN I.VALOR_APROXIMADO_TRIBUTOS > 0 THEN I.VALOR_APROXIMADO_TRIBUTOS"
                                   " ELSE COALESCE(I.VALOR_TOTAL_TRIBUTOS, 0) END")))
      << QStringLiteral("I.ID_CUPOM AS \"ID_CUPOM\"");
    // The subquery filters the coupon before numbering, so RN runs 1, 2, 3 within it and becomes
    // the item number; ID_CUPOM_ITEM breaks ties of SEQUENCIAL_INS, which keeps the numbering the
    // same from run to run. PR is the product here, not the rural property it names in the header
    // query.
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(", "))
        + QStringLiteral(" FROM (SELECT X.*, ROW_NUMBER() OVER (ORDER BY X.SEQUENCIAL_INS, X.ID_CUPOM_ITEM) AS RN"
                         " FROM KAVRO_PDV.CUPOM_ITEM X WHERE X.ID_CUPOM = :P_ID_CUPOM) I"
                         " JOIN KAVRO_PDV.CUPOM C ON C.ID_CUPOM = I.ID_CUPOM"
                         " LEFT JOIN KAVRO_PDV.PARAMETROS PAR ON PAR.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
                         " LEFT JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                         " LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = PR.ID_CLASSIFICACAO_FISCAL"
                         " ORDER BY I.RN");
}

} // namespace

// The texts depend on nothing that changes from coupon to coupon, since those values are bound as
// parameters. They are built on the first call and handed out by reference; C++ runs such a static
// initialisation once even when threads arrive together.
const ConsultasTX2Cupom& consultasTX2Cupom()
{
    static const ConsultasTX2Cupom consultas = [] {
        ConsultasTX2Cupom c;
        c.cabecalho = cabecalhoTX2Cupom();
        c.totais = totaisTX2Cupom();
        c.itens = itensTX2Cupom();
        c.extra = QStringLiteral("SELECT %1 AS \"ValorTroco\", ID_CUPOM FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM")
                      .arg(numeroSqlTX2(QStringLiteral("COALESCE(VALOR_TROCO, 0)")));
        return c;
    }();
    return consultas;
}

// Amounts and unit prices take 2 decimals, rates and quantities 4. The key must match the query's
// alias letter for letter, as QHash compares strings with case, and a tag in neither list has no
// entry at all.
const QHash<QString, int>& casasTX2Cupom()
{
    static const QHash<QString, int> casas = [] {
        QHash<QString, int> h;
        // Two spellings of one tag stand here because the header query calls it VICMSDESON_W04A
        // and the totals query vICMSDeson_W04a; without either, that query's column would lose its
        // decimals.
        for (const char* t : {"VICMSDESON_W04A", "VBC_W03", "VICMS_W04", "VBCST_W05", "VST_W06", "VPROD_W07", "VII_W11", "VIPI_W12",
                              "VPIS_W13", "VCOFINS_W14", "VOUTRO_W15", "VDESC_W10", "VNF_W16", "vTotTrib_W16a", "vICMSDeson_W04a",
                              "VUNCOM_I10A", "VPROD_I11", "VUNTRIB_I14A", "VBC_N15", "VICMS_N17", "vICMSDeson_N28a", "VBCST_N21",
                              "VICMSST_N23", "VCREDICMSSN_N30", "vBC_O10", "vIPI_O14", "VBC_Q07", "VPIS_Q09", "VALIQPROD_Q11",
                              "VBC_S07", "VCOFINS_S11", "VALIQPROD_S10", "VDESC_I17", "VOUTRO_I17A", "vTotTrib_M02", "ValorTroco"})
            h.insert(QLatin1String(t), 2);
        for (const char* t : {"QCOM_I10", "QTRIB_I14", "PICMS_N16", "PMVAST_N19", "PICMSST_N22", "PREDBC_N14", "PCREDSN_N29",
                              "pIPI_O13", "PPIS_Q08", "QBCPROD_Q10", "PCOFINS_S08", "QBCPROD_S09"})
            h.insert(QLatin1String(t), 4);
        return h;
    }();
    return casas;
}

} // namespace kavro::edoc
