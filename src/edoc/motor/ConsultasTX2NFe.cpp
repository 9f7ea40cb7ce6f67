// The tag queries of the NF-e document over the plant's views. Each of the header and item queries
// has a half for layout 3.x and one for 4.x, joined by a union and chosen by :layout3. Numbers leave
// the database as numbers; their decimals are the writer's (casasTX2NFe).
#include "edoc/motor/DocumentoNFe.h"

namespace kavro::edoc {
namespace {

QString numeroTX2NFe(const QString& expressao)
{
    return numeroSqlTX2(expressao);
}

// The code of the item as CST: any origin 0-8 followed by one of the two-digit codes, not a CSOSN.
QString cstTX2NFe(const QString& lista)
{
    // `lista` is a list of quoted two-digit codes, and the query must alias the header N and the
    // item I. The exclusion by regime is needed because codes overlap: 300 is origin 3 with CST 00
    // for a company of regime 3, but a CSOSN for one of regime 1, and without the first test it
    // would match '00'. A code starting with 9 is refused for any regime, so 900 has to be added
    // by the caller.
    return QStringLiteral("(NOT (N.REGIME_TRIBUTARIO = 1 AND I.CST_ICMS IN ('101', '102', '103', '201', '202', '203', '300', '400',"
                          " '500', '900')) AND SUBSTR(I.CST_ICMS, 1, 1) <> '9' AND SUBSTR(I.CST_ICMS, 2, 2) IN (%1))")
        .arg(lista);
}

// The GTIN-14 check: fourteen digits whose last is the check digit of the first thirteen (weights 3
// and 1 from the left). The sum's last digit is read from its text (the SQL layer divides exactly).
QString gtinValidoTX2NFe(const QString& ean)
{
    // Taking the ten digits away one after another leaves an empty text when there was nothing but
    // digits, and the final expression tests that by its length. The nesting repeats no operand,
    // so the SQL grows by a single REPLACE per digit.
    QString resto = ean;
    for (int d = 0; d <= 9; ++d)
        resto = QStringLiteral("REPLACE(%1, '%2', '')").arg(resto).arg(d);
    QStringList termos;
    // Odd positions weigh 3 and even ones 1. For 1234567890123 the odd digits add up to 29 and the
    // even ones to 22, so the sum is 3 x 29 + 22 = 109.
    for (int i = 1; i <= 13; ++i)
        termos << QStringLiteral("CAST(SUBSTR(%1, %2, 1) AS INTEGER) * %3").arg(ean).arg(i).arg(i % 2 == 1 ? 3 : 1);
    // At most 7 x 9 x 3 + 6 x 9 = 243, so ten characters are ample. As text, the last character
    // gives the units digit, 9 for a sum of 109, without relying on a remainder or an integer
    // division.
    const QString soma = QStringLiteral("CAST(%1 AS VARCHAR(10))").arg(termos.join(QStringLiteral(" + ")));
    const QString unidade = QStringLiteral("SUBSTR(%1, LENGTH(%1), 1)").arg(soma);
    // The units digit 0 needs its own branch, since 10 - 0 would be 10 and match no single digit;
    // otherwise 109 gives 10 - 9 = 1, which makes 12345678901231 valid. The CASTs stand inside the
    // branch that has already checked length and digits, so letters do not reach them. A NULL
    // barcode falls to the ELSE and counts as not valid. The outer comparison with 1 turns the
    // result into a condition usable after WHEN.
    return QStringLiteral("(CASE WHEN LENGTH(%1) = 14 AND LENGTH(%2) = 0 THEN CASE WHEN CAST(SUBSTR(%1, 14, 1) AS INTEGER) ="
                          " CASE WHEN %3 = '0' THEN 0 ELSE 10 - CAST(%3 AS INTEGER) END THEN 1 ELSE 0 END ELSE 0 END = 1)")
        .arg(ean, resto, unidade);
}

// A plate as the layout takes it: upper case without "-", blanks and ".".
QString placaTX2NFe(const QString& expressao)
{
    // abc-1d23 becomes ABC1D23. The trailer lookup applies this to both sides of its comparison,
    // so plates stored with different punctuation still meet; changing it here changes the two
    // sides together.
    return QStringLiteral("UPPER(REPLACE(REPLACE(REPLACE(%1, '-', ''), ' ', ''), '.', ''))").arg(expressao);
}

QString zerosTX2NFe(const QString& expressao, int n)
{
    return zerosSqlTX2(expressao, n);
}

// Called once for each layout, and the two results are joined by UNION ALL, which pairs columns by
// position. Both halves must therefore list the same number of columns in the same order, and a
// tag that one layout lacks is written as NULL under its alias instead of being left out. The
// filter on :layout3 at the end lets one of the halves return the row.
QString cabecalhoTX2NFe(bool v3)
{
    // When the vehicle's plates may be sent. With :NAO_ENVIA_TRANSP = 0, layout 3.x sends them for
    // any destination, while 4.x sends them within the state or abroad, so an invoice from SP to
    // RJ carries them in 3.x and not in 4.x. With another value both want the same state and the
    // same city. The outer brackets matter because the trailer's conditions append AND to this
    // text.
    const QString placas =
        v3 ? QStringLiteral("(:NAO_ENVIA_TRANSP = 0 OR (N.UF_DEST = N.UF_EMIT AND UPPER(N.MUNICIPIO_DEST) = UPPER(N.MUNICIPIO_EMIT)))")
           : QStringLiteral("((:NAO_ENVIA_TRANSP = 0 AND (N.UF_DEST = 'EX' OR N.UF_DEST = N.UF_EMIT))"
                            " OR (:NAO_ENVIA_TRANSP <> 0 AND N.UF_DEST = N.UF_EMIT AND UPPER(N.MUNICIPIO_DEST) = UPPER(N.MUNICIPIO_EMIT)))");
    // A template over the column of base or tax. The ordinary ICMS total is '0' when the column is
    // NULL, when a company of regime 1 has no item that :existeCST900 signals, or when the
    // document is flagged as single-phase. The ORs are not bracketed, so the text has to stand
    // alone after WHEN, as it does in both uses.
    const QString semIcms = QStringLiteral(
        "N.%1 IS NULL OR (N.REGIME_TRIBUTARIO = 1 AND :existeCST900 = 0) OR :existeCSTMonofasica = 1");
    // One condition for the three tags of the interstate share (W04c, W04e and W04g), so they
    // appear or stay away together. Layout 4.x also asks for the :consumidorInterestadual flag,
    // where 3.x is content with an amount above zero.
    const QString interUf = v3 ? QStringLiteral("COALESCE(N.VALOR_ICMS_INTER_UF_DESTINO, 0) > 0")
                               : QStringLiteral(":consumidorInterestadual = 1 AND COALESCE(N.VALOR_ICMS_INTER_UF_DESTINO, 0) > 0");
    // True when there is no carrier to describe, and then the carrier's tags are NULL. A foreign
    // carrier has no Brazilian document but must still show its name and address, hence the
    // exception for state EX; COALESCE lets a missing state count as not foreign.
    const QString transp = QStringLiteral("(N.CPF_CNPJ_TRANS IS NULL AND COALESCE(N.UF, '') <> 'EX')");
    // The withheld transport ICMS is one group of six tags, X12 to X17, and this amount opens or
    // closes them as a whole.
    const QString retTransp = QStringLiteral("COALESCE(N.VALOR_ICMS_RET_TRANSP, 0) <> 0");
    // The identifier and the hash of the technical contact need both switches, and both tags use
    // this same text so that one is not opened without the other. The hash itself arrives as a
    // bound parameter and is NULL when empty.
    const QString hash = QStringLiteral(":envia_hash_resp_tecnico = 1 AND :nt2020005_120 = 1");
    // A template: %1 is the column tested and %2 the expression written; the alias is added behind
    // it by the lines that use it. On a document flagged as single-phase the tags are opened
    // whatever the amount, otherwise by an amount above zero.
    const QString mono = QStringLiteral("CASE WHEN COALESCE(N.%1, 0) > 0 OR :existeCSTMonofasica = 1 THEN %2 END");
    // the trailer of the outbound invoice's load list (its master's for a transhipment), the second
    // before the first; without a load list the NF-e's own trailer
    const QString reboque = placaTX2NFe(QStringLiteral(
        "CASE WHEN RR.SEQUENCIAL_ROMANEIO IS NULL THEN N.PLACA_REBOQUE ELSE COALESCE(NULLIF(TRIM(RR.PLACA_CARRETA2), ''),"
        " RR.PLACA_CARRETA) END"));
    QStringList c;
    // In 4.x the poverty-fund part (FCP) is taken out of the ICMS amounts and shown in its own
    // tag: VALOR_ICMS 200 with VALOR_FCP 20 gives vICMS_W04 180. The flag :existeCSTMonofasica,
    // which sets vBC_W03 and vICMS_W04 to '0', moves the same two columns into qBCMono_W06b1 and
    // vICMSMono_W06c. A recipient with no document, or from abroad, has a single blank in
    // CNPJ_E02; the foreign document goes to idEstrangeiro_E03a.
    c << QStringLiteral("P.VERSAO_XML AS \"versao_A02\"")
      << QStringLiteral("'NFe' || N.CHAVE_ACESSO AS \"ID_A03\"")
      << QStringLiteral("N.CODIGO_UF AS \"cUF_B02\"")
      << QStringLiteral("COALESCE(N.SENHA_CHAVE_ACESSO, %1) AS \"cNF_B03\"").arg(inteiroSqlTX2(QStringLiteral("N.ID_NOTA")))
      << QStringLiteral("N.NATUREZA_OPERACAO AS \"natOp_B04\"")
      << (v3 ? QStringLiteral("N.FORMA_PAGAMENTO AS \"indPag_B05\"") : QStringLiteral("NULL AS \"indPag_B05\""))
      << QStringLiteral("N.MODELO_DOCUMENTO AS \"mod_B06\"") << QStringLiteral("N.SERIE AS \"serie_B07\"")
      << QStringLiteral("N.NUMERO_DOCUMENTO AS \"nNF_B08\"") << QStringLiteral("N.DATA_EMISSAOH AS \"dhEmi_B09\"")
      << QStringLiteral("N.DATA_SAIDA_ENTRADAH AS \"dhSaiEnt_B10\"") << QStringLiteral("N.TIPO_DOCUMENTO AS \"tpNF_B11\"")
      << QStringLiteral(":idDest AS \"idDest_B11a\"") << QStringLiteral("N.CODIGO_MUNICIPIO_FG AS \"cMunFG_B12\"")
      << QStringLiteral("1 AS \"tpImp_B21\"") << QStringLiteral("N.FORMA_EMISSAO AS \"tpEmis_B22\"")
      << QStringLiteral("N.DIGITO_CHAVE_ACESSO AS \"cDV_B23\"") << QStringLiteral("P.IDENTIFICACAO_AMBIENTE_NFE AS \"tpAmb_B24\"")
      << QStringLiteral("N.FINALIDADE AS \"finNFe_B25\"") << QStringLiteral(":indFinal AS \"indFinal_B25a\"")
      << QStringLiteral("CASE WHEN N.FINALIDADE IN (2, 3) THEN 0 ELSE 9 END AS \"indPres_B25b\"")
      << QStringLiteral("CASE WHEN %1 AND COALESCE(N.FINALIDADE, 1) NOT IN (2, 3) THEN CASE WHEN N.TIPO_DOCUMENTO = 1"
                        " THEN COALESCE(N.UTILIZA_INTERMEDIADOR, 0) ELSE 0 END END AS \"indIntermed_b25c\"")
             .arg(v3 ? QStringLiteral("(:nt2020006_110 = 1 OR :nt2020006_100 = 1)") : QStringLiteral(":nt2020006_110 = 1"))
      << QStringLiteral("0 AS \"procEmi_B26\"") << QStringLiteral("P.VERSAO_PROCEDIMENTO AS \"verProc_B27\"")
      << QStringLiteral("N.DATA_CONTINGENCIA AS \"dhCont_B28\"") << QStringLiteral("N.JUSTIFICATIVA_CONTINGENCIA AS \"xJust_B29\"")
      << QStringLiteral("CASE WHEN COALESCE(N.TIPO_PESSOA_EMIT, 'J') <> 'F' THEN N.DOCUMENTO_EMIT END AS \"CNPJ_C02\"")
      << QStringLiteral("CASE WHEN N.TIPO_PESSOA_EMIT = 'F' THEN N.DOCUMENTO_EMIT END AS \"CPF_C02a\"")
      << QStringLiteral("N.NOME_EMIT AS \"xNome_C03\"") << QStringLiteral("N.FANTASIA_EMIT AS \"xFant_C04\"")
      << QStringLiteral("N.LOGRADOURO_EMIT AS \"xLgr_C06\"") << QStringLiteral("N.NUMERO_EMIT AS \"nro_C07\"")
      << QStringLiteral("N.BAIRRO_EMIT AS \"xBairro_C09\"") << QStringLiteral("N.CODIGO_MUNICIPIO_FG AS \"cMun_C10\"")
      << QStringLiteral("N.MUNICIPIO_EMIT AS \"xMun_C11\"") << QStringLiteral("N.UF_EMIT AS \"UF_C12\"")
      << QStringLiteral("N.CEP_EMIT AS \"CEP_C13\"") << QStringLiteral("N.FONE_EMIT AS \"fone_C16\"")
      << QStringLiteral("N.IE_EMIT AS \"IE_C17\"") << QStringLiteral("N.REGIME_TRIBUTARIO AS \"CRT_C21\"")
      << QStringLiteral("CASE WHEN COALESCE(N.DOCUMENTO_DEST, '') = '' OR N.UF_DEST = 'EX' THEN ' '"
                        " WHEN LENGTH(N.DOCUMENTO_DEST) = 14 THEN N.DOCUMENTO_DEST END AS \"CNPJ_E02\"")
      << QStringLiteral("CASE WHEN COALESCE(N.UF_DEST, '') <> 'EX' AND LENGTH(N.DOCUMENTO_DEST) < 14 THEN N.DOCUMENTO_DEST END"
                        " AS \"CPF_E03\"")
      << QStringLiteral("CASE WHEN N.UF_DEST = 'EX' THEN N.DOCUMENTO_DEST END AS \"idEstrangeiro_E03a\"")
      << QStringLiteral("CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFE = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'"
                        " ELSE N.NOME_DEST END AS \"xNome_E04\"")
      << QStringLiteral("N.LOGRADOURO_DEST AS \"xLgr_E06\"") << QStringLiteral("N.NUMERO_DEST AS \"nro_E07\"")
      << QStringLiteral("NULL AS \"xCpl_E08\"") << QStringLiteral("N.BAIRRO_DEST AS \"xBairro_E09\"")
      << QStringLiteral("N.MUNICIPIO_DEST AS \"xMun_E11\"") << QStringLiteral("N.UF_DEST AS \"UF_E12\"")
      << QStringLiteral("N.CEP_DEST AS \"CEP_E13\"") << QStringLiteral("N.TELEFONE_DEST AS \"fone_E16\"")
      << QStringLiteral("N.IDENTIFICACAO_IE_DESTINATARIO AS \"indIEDest_E16a\"")
      << QStringLiteral("CASE WHEN COALESCE(TRIM(N.INSCRICAO_ESTADUAL_DEST), '') = '' OR N.IDENTIFICACAO_IE_DESTINATARIO IN (9, 2)"
                        " THEN NULL ELSE N.INSCRICAO_ESTADUAL_DEST END AS \"IE_E17\"")
      << QStringLiteral("CASE WHEN COALESCE(TRIM(C.SUFRAMA), '') <> '' THEN C.SUFRAMA END AS \"ISUF_E18\"")
      << QStringLiteral("SUBSTR(TRIM(C.E_MAIL), 1, 60) AS \"email_E19\"")
      << QStringLiteral("CASE WHEN %1 THEN '0' ELSE %2 END AS \"vBC_W03\"")
             .arg(semIcms.arg(QStringLiteral("BASE_CALCULO_ICMS")), numeroTX2NFe(QStringLiteral("N.BASE_CALCULO_ICMS")))
      << QStringLiteral("CASE WHEN %1 THEN '0' ELSE %2 END AS \"vICMS_W04\"")
             .arg(semIcms.arg(QStringLiteral("VALOR_ICMS")),
                  numeroTX2NFe(v3 ? QStringLiteral("N.VALOR_ICMS") : QStringLiteral("N.VALOR_ICMS - COALESCE(N.VALOR_FCP, 0)")))
      << QStringLiteral("%1 AS \"vICMSDeson_W04a\"").arg(numeroTX2NFe(QStringLiteral("N.VALOR_ICMS_DESONERADO")))
      << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"vFCPUFDest_W04c\"").arg(interUf, numeroTX2NFe(QStringLiteral("N.VALOR_FCP_UF_DESTINO")))
      << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"vICMSUFDest_W04e\"")
             .arg(interUf, numeroTX2NFe(QStringLiteral("N.VALOR_ICMS_INTER_UF_DESTINO")))
      << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"vICMSUFRemet_W04g\"")
             .arg(interUf, numeroTX2NFe(QStringLiteral("N.VALOR_ICMS_INTER_UF_REMETENTE")))
      << (v3 ? QStringLiteral("NULL AS \"vFCP_W04H\"")
             : QStringLiteral("CASE WHEN :consumidorInterestadual = 1 THEN '0' ELSE %1 END AS \"vFCP_W04H\"")
                   .arg(numeroTX2NFe(QStringLiteral("COALESCE(N.VALOR_FCP, 0)"))))
      << QStringLiteral("CASE WHEN N.BASE_CALCULO_ICMS_ST IS NULL THEN '0' ELSE %1 END AS \"vBCST_W05\"")
             .arg(numeroTX2NFe(QStringLiteral("N.BASE_CALCULO_ICMS_ST")))
      << QStringLiteral("CASE WHEN N.VALOR_ICMS_ST IS NULL THEN '0' ELSE %1 END AS \"vST_W06\"")
             .arg(numeroTX2NFe(v3 ? QStringLiteral("N.VALOR_ICMS_ST")
                                  : QStringLiteral("N.VALOR_ICMS_ST - COALESCE(N.VALOR_FCP_ST, 0) - COALESCE(N.VALOR_FCP_ST_RETIDO, 0)")))
      << (v3 ? QStringLiteral("NULL AS \"vFCPST_W06A\"")
             : QStringLiteral("%1 AS \"vFCPST_W06A\"").arg(numeroTX2NFe(QStringLiteral("COALESCE(N.VALOR_FCP_ST, 0)"))))
      << (v3 ? QStringLiteral("NULL AS \"vFCPSTRet_W06B\"")
             : QStringLiteral("%1 AS \"vFCPSTRet_W06B\"").arg(numeroTX2NFe(QStringLiteral("COALESCE(N.VALOR_FCP_ST_RETIDO, 0)"))))
      << QStringLiteral("CASE WHEN :existeCSTMonofasica = 1 THEN %1 END AS \"qBCMono_W06b1\"")
             .arg(numeroTX2NFe(QStringLiteral("N.BASE_CALCULO_ICMS")))
      << QStringLiteral("CASE WHEN :existeCSTMonofasica = 1 THEN %1 END AS \"vICMSMono_W06c\"")
             .arg(numeroTX2NFe(QStringLiteral("N.VALOR_ICMS")))
      << mono.arg(QStringLiteral("QTD_BC_MONO_RETENCAO"), numeroTX2NFe(QStringLiteral("N.QTD_BC_MONO_RETENCAO"))) + QStringLiteral(" AS \"qBCMonoReten_W06c1\"")
      << mono.arg(QStringLiteral("VALOR_ICMS_MONO_RETENCAO"), numeroTX2NFe(QStringLiteral("N.VALOR_ICMS_MONO_RETENCAO"))) + QStringLiteral(" AS \"vICMSMonoReten_W06d\"")
      << mono.arg(QStringLiteral("QTD_BC_MONO_RETIDO"), numeroTX2NFe(QStringLiteral("N.QTD_BC_MONO_RETIDO"))) + QStringLiteral(" AS \"qBCMonoRet_W06d1\"")
      << mono.arg(QStringLiteral("VALOR_ICMS_MONO_RETIDO"), numeroTX2NFe(QStringLiteral("N.VALOR_ICMS_MONO_RETIDO"))) + QStringLiteral(" AS \"vICMSMonoRet_W06e\"");
    // Totals that need no rule beyond a default, paired as column of the view and tag. A total
    // with a condition of its own, such as the ICMS ones above, does not belong in this table.
    const std::pair<const char*, const char*> totais[] = {
        {"TOTAL_PRODUTOS", "vProd_W07"}, {"VALOR_FRETE", "vFrete_W08"}, {"VALOR_SEGURO", "vSeg_W09"},
        {"VALOR_DESCONTO", "vDesc_W10"}, {"VALOR_II", "vII_W11"}, {"VALOR_IPI", "vIPI_W12"},
        {"VALOR_IPI_DEVOLVIDO", "vIPIDevol_W12a"}, {"VALOR_PIS", "vPIS_W13"}, {"VALOR_COFINS", "vCOFINS_W14"},
        {"DESPESAS_ACESSORIAS", "vOutro_W15"}, {"VALOR_TOTAL", "vNF_W16"}, {"VALOR_TOTAL_TRIBUTOS", "vTotTrib_W16a"}};
    // A NULL total is written as '0', so these tags have a value on any invoice; zero and missing
    // look the same in the document.
    for (const auto& [coluna, tag] : totais)
        c << QStringLiteral("CASE WHEN N.%1 IS NULL THEN '0' ELSE %2 END AS \"%3\"")
                 .arg(QLatin1String(coluna), numeroTX2NFe(QStringLiteral("N.") + QLatin1String(coluna)), QLatin1String(tag));
    // The carrier's document goes to CNPJ_X04 with 14 characters and to CPF_X05 with fewer, so the
    // two are not filled together. A blank document or a carrier of state EX leaves both NULL.
    c << QStringLiteral("N.MODALIDADE_FRETE AS \"modFrete_X02\"")
      << QStringLiteral("CASE WHEN COALESCE(N.CPF_CNPJ_TRANS, '') = '' OR N.UF = 'EX' THEN NULL WHEN LENGTH(N.CPF_CNPJ_TRANS) = 14"
                        " THEN N.CPF_CNPJ_TRANS END AS \"CNPJ_X04\"")
      << QStringLiteral("CASE WHEN COALESCE(N.CPF_CNPJ_TRANS, '') = '' OR N.UF = 'EX' THEN NULL WHEN LENGTH(N.CPF_CNPJ_TRANS) < 14"
                        " THEN N.CPF_CNPJ_TRANS END AS \"CPF_X05\"");
    // N.UF is the carrier's state here, as its tag UF_X10 shows; the issuer's and the recipient's
    // states are UF_EMIT and UF_DEST. The condition in `transp` reads the same column.
    const std::pair<const char*, const char*> transportadora[] = {
        {"XNOME_TRANS", "xNome_X06"}, {"IE_TRANS", "IE_X07"}, {"XENDER_TRANS", "xEnder_X08"}, {"XMUN_TRANS", "xMun_X09"}, {"UF", "UF_X10"}};
    for (const auto& [coluna, tag] : transportadora)
        c << QStringLiteral("CASE WHEN %1 THEN NULL ELSE N.%2 END AS \"%3\"").arg(transp, QLatin1String(coluna), QLatin1String(tag));
    // With a load list the trailer's state is looked up in EQUIPAMENTO by its cleaned plate, and
    // MIN holds the subquery to one value if several vehicles share it; a plate that is not found
    // gives NULL, and N.UF_REBOQUE serves just the case without a load list. placa_X23 is a single
    // blank when there is a trailer record but its plate is empty.
    c << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"vServ_X12\"").arg(retTransp, numeroTX2NFe(QStringLiteral("N.VALOR_SERVICO_TRANSP")))
      << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"vBCRet_X13\"").arg(retTransp, numeroTX2NFe(QStringLiteral("N.BASE_ICMS_RET_TRANSP")))
      << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"pICMSRet_X14\"").arg(retTransp, numeroTX2NFe(QStringLiteral("N.ALIQUOTA_ICMS_RET_TRANSP")))
      << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"vICMSRet_X15\"").arg(retTransp, numeroTX2NFe(QStringLiteral("N.VALOR_ICMS_RET_TRANSP")))
      << QStringLiteral("CASE WHEN %1 THEN N.CFOP_TRANSP END AS \"CFOP_X16\"").arg(retTransp)
      << QStringLiteral("CASE WHEN %1 THEN N.CODIGO_MUNICIPIO_FG END AS \"cMunFG_X17\"").arg(retTransp)
      << QStringLiteral("CASE WHEN %1 THEN N.PLACA END AS \"placa_X19\"").arg(placas)
      << QStringLiteral("CASE WHEN %1 AND N.PLACA IS NOT NULL THEN N.UF_PLACA END AS \"UF_X20\"").arg(placas)
      << QStringLiteral("CASE WHEN %1 THEN N.RNTC END AS \"RNTC_X21\"").arg(placas)
      << QStringLiteral("CASE WHEN %1 AND (RR.SEQUENCIAL_ROMANEIO IS NOT NULL OR N.PLACA_REBOQUE IS NOT NULL)"
                        " THEN COALESCE(NULLIF(%2, ''), ' ') END AS \"placa_X23\"")
             .arg(placas, reboque)
      << QStringLiteral("CASE WHEN %1 AND RR.SEQUENCIAL_ROMANEIO IS NOT NULL THEN (SELECT MIN(EQ.UF_PLACA) FROM KAVRO_FRO.EQUIPAMENTO EQ"
                        " WHERE %2 = %3) WHEN %1 AND N.PLACA_REBOQUE IS NOT NULL THEN N.UF_REBOQUE END AS \"UF_X24\"")
             .arg(placas, placaTX2NFe(QStringLiteral("EQ.NUMERO_PLACA")), reboque)
      << QStringLiteral("%1 AS \"qVol_X27\"").arg(numeroTX2NFe(QStringLiteral("N.QUANTIDADE_VOLUMES")))
      << QStringLiteral("N.ESPECIE_VOLUMES AS \"esp_X28\"") << QStringLiteral("N.MARCA AS \"marca_X29\"")
      << QStringLiteral("%1 AS \"pesoL_X31\"").arg(numeroTX2NFe(QStringLiteral("N.PESO_LIQUIDO")))
      << QStringLiteral("%1 AS \"pesoB_X32\"").arg(numeroTX2NFe(QStringLiteral("N.PESO_BRUTO")))
      << QStringLiteral("N.NUMERO_LACRE AS \"nLacre_X34\"")
      << QStringLiteral("N.INFORMACOES_ADICIONAIS_FISCO AS \"infAdFisco_Z02\"")
      << QStringLiteral("N.INFORMACOES_COMPLEMENTARES AS \"infCpl_Z03\"")
      << QStringLiteral("NULLIF(CAST(:impressora_edoc AS VARCHAR(250)), '') AS \"impressora\"");
    // Six columns in both branches, in the same order. Layout 3.x has no technical contact, but
    // its half comes first in the union and gives the result its column names, so the aliases are
    // needed even on the NULLs.
    if (v3)
        c << QStringLiteral("NULL AS \"CNPJ_ZD02\"") << QStringLiteral("NULL AS \"XCONTATO_ZD04\"") << QStringLiteral("NULL AS \"EMAIL_ZD05\"")
          << QStringLiteral("NULL AS \"FONE_ZD06\"") << QStringLiteral("NULL AS \"idCSRT_ZD08\"") << QStringLiteral("NULL AS \"hashCSRT_ZD09\"");
    else
        c << QStringLiteral("P.CNPJ_RESP_TECNICO AS \"CNPJ_ZD02\"") << QStringLiteral("P.CONTATO_RESP_TECNICO AS \"XCONTATO_ZD04\"")
          << QStringLiteral("P.EMAIL_RESP_TECNICO AS \"EMAIL_ZD05\"") << QStringLiteral("P.FONE_RESP_TECNICO AS \"FONE_ZD06\"")
          << QStringLiteral("CASE WHEN %1 THEN P.ID_CSRT_RESP_TECNICO END AS \"idCSRT_ZD08\"").arg(hash)
          << QStringLiteral("CASE WHEN %1 THEN NULLIF(CAST(:hashCSRT AS VARCHAR(100)), '') END AS \"hashCSRT_ZD09\"").arg(hash);
    c << QStringLiteral("N.ID_NOTA AS \"ID_NOTA\"");
    // The subquery SR reduces the outbound invoices to one load list per NF-e, the lowest, so that
    // the join cannot multiply the header row. RR is the list actually read: the master's when R0
    // is a transhipment that names one, else R0 itself. A note whose VISUALIZAR is not 1 returns
    // no header. The closing arg applies to this last literal alone, as a member call binds
    // tighter than +, and sets the layout of this half.
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(", "))
        + QStringLiteral(" FROM KAVRO_NFE.VW_NFE2 N"
                         " LEFT JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                         " LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE_DEST"
                         " LEFT JOIN (SELECT S.ID_NOTA_FISCAL, MIN(S.SEQUENCIAL_ROMANEIO) AS SEQUENCIAL_ROMANEIO FROM KAVRO_MAT.NOTA_SAIDA S"
                         " WHERE S.SEQUENCIAL_ROMANEIO IS NOT NULL GROUP BY S.ID_NOTA_FISCAL) SR ON SR.ID_NOTA_FISCAL = N.ID_NOTA"
                         " LEFT JOIN KAVRO_VEN.ROMANEIO R0 ON R0.SEQUENCIAL_ROMANEIO = SR.SEQUENCIAL_ROMANEIO"
                         " LEFT JOIN KAVRO_VEN.ROMANEIO RR ON RR.SEQUENCIAL_ROMANEIO = CASE WHEN COALESCE(R0.TRANSBORDO_CARGA, 0) = 1"
                         " AND R0.SEQUENCIAL_ROMANEIO_MESTRE IS NOT NULL THEN R0.SEQUENCIAL_ROMANEIO_MESTRE ELSE R0.SEQUENCIAL_ROMANEIO END"
                         " WHERE N.ID_NOTA = :id_nota AND N.VISUALIZAR = 1 AND :layout3 = %1")
              .arg(v3 ? 1 : 0);
}

// Works like the header query: one half per layout with the same columns in the same positions,
// NULL standing in for a tag the layout lacks. Most of the rules are named conditions on the CST,
// combined with `se` further down, so one edit to a condition reaches the tags that share it.
QString itensTX2NFe(bool v3)
{
    // A code counts as CSOSN just for a company of regime 1, because 300 or 400 could also be read
    // as an origin followed by 00. When this holds, CST_N12 is NULL, orig_N11 is '0' and the whole
    // code goes to CSOSN_N12a.
    const QString csosn = QStringLiteral("(N.REGIME_TRIBUTARIO = 1 AND I.CST_ICMS IN ('101', '102', '103', '201', '202', '203', '300',"
                                         " '400', '500', '900'))");
    // The codes with an ICMS base of their own. 900 is added outside cstTX2NFe, which refuses
    // codes starting with 9 and would otherwise drop it.
    const QString base = QStringLiteral("(%1 OR I.CST_ICMS = '900')").arg(cstTX2NFe(QStringLiteral("'00', '10', '20', '51', '70', '90'")));
    const QString st = QStringLiteral("(%1 OR I.CST_ICMS IN ('203', '900'))").arg(cstTX2NFe(QStringLiteral("'10', '30', '70', '90'")));
    // A template completed with a list of codes by the lines that use it. On a sale flagged by
    // :consumidorInterestadual these FCP tags stay closed; the fund's share for the destination
    // state has its own tags, such as vFCPUFDest_NA13.
    const QString fcp = QStringLiteral(":consumidorInterestadual = 0 AND %1 AND COALESCE(I.PERCENTUAL_FCP, 0) <> 0");
    const QString fcpSt = cstTX2NFe(QStringLiteral("'10', '30', '70', '90'"));
    const QString st60 = cstTX2NFe(QStringLiteral("'60'"));
    // Tests for NULL, not for zero: an exempted amount recorded as 0 still opens the tags that
    // combine this with a list of codes.
    const QString deson = QStringLiteral("I.VALOR_ICMS_DESONERADO IS NOT NULL");
    const QString desonTodos = cstTX2NFe(QStringLiteral("'20', '30', '40', '41', '50', '51', '70', '90'"));
    // The full code is compared, so this holds for origin 0 alone, unlike the conditions made by
    // cstTX2NFe, which accept origins 0 to 8. An amount of 0 or NULL counts as not deferred.
    const QString diferido = QStringLiteral("I.CST_ICMS = '051' AND COALESCE(I.VALOR_ICMS_DIFERIDO, 0) > 0");
    const QString mono = QStringLiteral("COALESCE(I.TRIBUTACAO_MONOFASICA, 0) = 1");
    // Opens the group for the destination state's share, tags NA03 to NA17. A rate above zero is
    // enough in 3.x, while 4.x also wants the interstate-consumer flag, in the same way as the
    // header's totals.
    const QString na = v3 ? QStringLiteral("COALESCE(I.ALIQUOTA_INTERNA_UF_DESTINO, 0) > 0")
                          : QStringLiteral(":consumidorInterestadual = 1 AND COALESCE(I.ALIQUOTA_INTERNA_UF_DESTINO, 0) > 0");
    // A template over the tax name. Codes 01 and 02, and those outside the list such as 49 or 99,
    // have a base and a rate; with 04 or 06 to 09 the code is written alone.
    const QString pisBase = QStringLiteral("(I.CST_%1 IN ('01', '02') OR I.CST_%1 NOT IN ('01', '02', '03', '04', '06', '07', '08', '09'))");
    // The same rule widened by 03: an item taxed by quantity has no base or rate in the tags above
    // but does have a tax amount.
    const QString pisValor = QStringLiteral("(I.CST_%1 IN ('01', '02', '03') OR I.CST_%1 NOT IN ('01', '02', '03', '04', '06', '07', '08', '09'))");
    // The commercial unit price wins and the plain one is the fallback. Quantity follows the same
    // preference in qCom_I10 and vProd_I11, so price and quantity refer to the same unit when both
    // commercial columns are filled.
    const QString unidade = QStringLiteral("COALESCE(I.VALOR_UNITARIO_COMERCIAL, I.VALOR_UNITARIO)");
    // No ELSE, so a condition that is false or unknown gives NULL. The condition is put bare
    // between WHEN and THEN; a text with an OR at its top level is fine here but needs brackets
    // before an AND is appended to it.
    auto se = [](const QString& condicao, const QString& valor, const char* tag) {
        return QStringLiteral("CASE WHEN %1 THEN %2 END AS \"%3\"").arg(condicao, valor, QLatin1String(tag));
    };
    // Holds the place of a tag that this layout lacks. Leaving the column out would shift the ones
    // after it against the other half of the union.
    auto nulo = [](const char* tag) { return QStringLiteral("NULL AS \"%1\"").arg(QLatin1String(tag)); };
    auto n = numeroTX2NFe;
    // an item invoiced in boxes (the installation's switch, a product counted by shipment in packages)
    const QString caixa = QStringLiteral(
        "(:faturaCaixas = 1 AND COALESCE(PR.APURACAO_QUANTIDADE_EXPEDIDA, 0) > 0 AND COALESCE(PR.QUANTIDADE_EMBALAGEM, 0) > 1)");
    QStringList c;
    // For boxes, quantity is divided and price multiplied by the package size: 240 pieces at 2.50
    // in boxes of 12 become 20 CX at 30.00, both worth 600. The factor 1.0 keeps an integer
    // quantity from being divided as integers. qTrib_I14 and vUnTrib_I14a stay in the taxable
    // unit. In 4.x a box takes its GTIN-14 if the check digit holds, then the EAN, then 'SEM
    // GTIN'. A return of type V writes quantity 0, and a manual invoice with a discount recomputes
    // vProd_I11 from quantity and price.
    c << QStringLiteral("I.RN AS \"nItem_H02\"") << QStringLiteral("I.CODIGO_PRODUTO AS \"cProd_I02\"")
      << (v3 ? QStringLiteral("CASE WHEN COALESCE(TRIM(I.EAN), '') = '' THEN ' ' ELSE I.EAN END AS \"cEAN_I03\"")
             : QStringLiteral("CASE WHEN %1 THEN COALESCE(CASE WHEN %2 THEN I.EAN14_CAIXA END, NULLIF(TRIM(I.EAN), ''), 'SEM GTIN')"
                              " ELSE COALESCE(NULLIF(TRIM(I.DUN14), ''), NULLIF(TRIM(I.EAN), ''), 'SEM GTIN') END AS \"cEAN_I03\"")
                   .arg(caixa, gtinValidoTX2NFe(QStringLiteral("I.EAN14_CAIXA"))))
      << se(QStringLiteral(":nt2020005_100 = 1"), QStringLiteral("I.CODIGO_BARRA"), "cBarra_I03a")
      << QStringLiteral("CASE WHEN I.CODIGO_PRODUTO_CLIENTE IS NOT NULL THEN I.CODIGO_PRODUTO_CLIENTE || ' - ' || I.DESCRICAO"
                        " ELSE I.DESCRICAO END AS \"xProd_I04\"")
      << QStringLiteral("I.NCM AS \"NCM_I05\"") << QStringLiteral("I.CEST AS \"CEST_I05c\"")
      << (v3 ? nulo("indEscala_I05d") : se(QStringLiteral("I.CEST IS NOT NULL"), QStringLiteral("'S'"), "indEscala_I05d"))
      << (v3 ? nulo("cBenef_I05f") : QStringLiteral("I.CODIGO_BENEFICIO AS \"cBenef_I05f\""))
      << QStringLiteral("I.CFOP AS \"CFOP_I08\"")
      << QStringLiteral("CASE WHEN %1 THEN 'CX' ELSE COALESCE(I.UNIDADE_COMERCIAL, I.UNIDADE_MEDIDA) END AS \"uCom_I09\"").arg(caixa)
      << QStringLiteral("CASE WHEN I.TIPO_DEVOLUCAO = 'V' THEN '0' WHEN %1 THEN %2 ELSE %3 END AS \"qCom_I10\"")
             .arg(caixa, n(QStringLiteral("COALESCE(I.QUANTIDADE_COMERCIAL, I.QUANTIDADE) * 1.0 / PR.QUANTIDADE_EMBALAGEM")),
                  n(QStringLiteral("COALESCE(I.QUANTIDADE_COMERCIAL, I.QUANTIDADE)")))
      << QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END AS \"vUnCom_I10a\"")
             .arg(caixa, decimaisSqlTX2(QStringLiteral("CAST(%1 AS NUMERIC(21, 10)) * PR.QUANTIDADE_EMBALAGEM").arg(unidade), 10), unidade)
      << QStringLiteral("CASE WHEN N.ORIGEM = 'A' AND COALESCE(I.VALOR_DESCONTO, 0) > 0 THEN %1 ELSE %2 END AS \"vProd_I11\"")
             .arg(n(QStringLiteral("COALESCE(I.QUANTIDADE_COMERCIAL, I.QUANTIDADE) * CAST(%1 AS NUMERIC(25, 10))").arg(unidade)),
                  n(QStringLiteral("I.TOTAL_ITEM")))
      << (v3 ? QStringLiteral("CASE WHEN COALESCE(TRIM(I.EAN), '') = '' THEN ' ' ELSE I.EAN END AS \"cEANTrib_I12\"")
             : QStringLiteral("COALESCE(NULLIF(TRIM(I.EAN), ''), 'SEM GTIN') AS \"cEANTrib_I12\""))
      << se(QStringLiteral(":nt2020005_100 = 1"), QStringLiteral("TRIM(I.CODIGO_BARRA)"), "cBarraTrib_I71")
      << QStringLiteral("COALESCE(I.UNIDADE_TRIBUTAVEL, I.UNIDADE_COMERCIAL, I.UNIDADE_MEDIDA) AS \"uTrib_I13\"")
      << QStringLiteral("CASE WHEN I.TIPO_DEVOLUCAO = 'V' THEN '0' ELSE %1 END AS \"qTrib_I14\"")
             .arg(n(QStringLiteral("COALESCE(I.QUANTIDADE_TRIBUTAVEL, I.QUANTIDADE_COMERCIAL, I.QUANTIDADE)")))
      << QStringLiteral("COALESCE(I.VALOR_UNITARIO_TRIBUTAVEL, %1) AS \"vUnTrib_I14a\"").arg(unidade)
      << se(QStringLiteral("COALESCE(I.VALOR_FRETE, 0) <> 0"), n(QStringLiteral("I.VALOR_FRETE")), "vFrete_I15")
      << QStringLiteral("%1 AS \"vSeg_I16\"").arg(n(QStringLiteral("I.VALOR_SEGURO")))
      << QStringLiteral("%1 AS \"vDesc_I17\"").arg(n(QStringLiteral("I.VALOR_DESCONTO")))
      << QStringLiteral("%1 AS \"vOutro_I17a\"").arg(n(QStringLiteral("I.VALOR_OUTROS")))
      << QStringLiteral("I.INDICADOR_TOTAL AS \"indTot_I17b\"")
      << QStringLiteral("SUBSTR(TRIM(I.NUMERO_PEDIDO_CLIENTE), 1, 15) AS \"xPED_I60\"")
      << QStringLiteral("%1 AS \"nItemPed_I61\"").arg(zerosTX2NFe(QStringLiteral("COALESCE(I.ITEM_PEDIDO_CLIENTE, I.RN)"), 6))
      << se(QStringLiteral("COALESCE(I.PERCENTUAL_DEVOLUCAO, 0) <> 0"), n(QStringLiteral("I.PERCENTUAL_DEVOLUCAO")), "pDevol_UA02")
      << se(QStringLiteral("COALESCE(I.VALOR_IPI_DEVOLVIDO, 0) <> 0"), n(QStringLiteral("I.VALOR_IPI_DEVOLVIDO")), "vIPIDevol_UA04")
      << QStringLiteral("I.INFORMACOES_ADICIONAIS AS \"infAdProd_V01\"")
      << QStringLiteral("CASE WHEN SUBSTR(I.CST_ICMS, 1, 1) = '9' OR %1 THEN '0' ELSE SUBSTR(I.CST_ICMS, 1, 1) END AS \"orig_N11\"").arg(csosn)
      << QStringLiteral("CASE WHEN %1 THEN NULL ELSE SUBSTR(I.CST_ICMS, 2, 2) END AS \"CST_N12\"").arg(csosn)
      << se(QStringLiteral("I.CST_ICMS IN ('101', '102', '201', '202', '900') OR %1").arg(csosn), QStringLiteral("I.CST_ICMS"), "CSOSN_N12a")
      << QStringLiteral("CASE WHEN %1 OR I.CST_ICMS IN ('002', '015', '053', '061') THEN NULL ELSE I.MODALIDADE_BC END AS \"modBC_N13\"")
             .arg(cstTX2NFe(QStringLiteral("'30', '40', '41', '50', '60'")))
      << se(QStringLiteral("(%1 OR I.CST_ICMS = '900') AND COALESCE(I.PERCENTUAL_REDUCAO_BC, 0) <> 0")
                .arg(cstTX2NFe(QStringLiteral("'20', '51', '70', '90'"))),
            n(QStringLiteral("I.PERCENTUAL_REDUCAO_BC")), "pRedBC_N14");
    // CST 51 may come with the tax wholly deferred; with a base of zero its base, rate and amount
    // are left out together, while the other codes write them even at zero.
    const QString comBase = QStringLiteral("%1 AND NOT (%2 AND COALESCE(I.BASE_CALCULO_ICMS, 0) = 0)").arg(base, cstTX2NFe(QStringLiteral("'51'")));
    // In 4.x rate and amount are shown without the fund's part, as in the header: with a base of
    // 1000, a rate of 20 including 2 of FCP gives pICMS_N16 18 and vICMS_N17 180. In 3.x, which
    // has no tags for the fund, the full 20 and 200 stay.
    c << se(comBase, n(QStringLiteral("I.BASE_CALCULO_ICMS")), "vBC_N15")
      << se(comBase, n(v3 ? QStringLiteral("I.ALIQUOTA_ICMS") : QStringLiteral("I.ALIQUOTA_ICMS - COALESCE(I.PERCENTUAL_FCP, 0)")), "pICMS_N16")
      << se(comBase, n(v3 ? QStringLiteral("I.VALOR_ICMS") : QStringLiteral("I.VALOR_ICMS - COALESCE(I.VALOR_FCP, 0)")), "vICMS_N17");
    // The base of the fund is left out for CST 00, whose list lacks it, while rate and amount
    // include 00. The three NULLs of 3.x stand in the same order as the three tags of 4.x.
    if (v3)
        c << nulo("vBCFCP_N17a") << nulo("pFCP_N17b") << nulo("vFCP_N17c");
    else
        c << se(fcp.arg(cstTX2NFe(QStringLiteral("'10', '20', '51', '70', '90'"))), n(QStringLiteral("I.BASE_FCP")), "vBCFCP_N17a")
          << se(fcp.arg(cstTX2NFe(QStringLiteral("'00', '10', '20', '51', '70', '90'"))), n(QStringLiteral("I.PERCENTUAL_FCP")), "pFCP_N17b")
          << se(fcp.arg(cstTX2NFe(QStringLiteral("'00', '10', '20', '51', '70', '90'"))), n(QStringLiteral("I.VALOR_FCP")), "vFCP_N17c");
    // Base and rate of the substitution tax wait for VALOR_ICMS_ST to be filled; the amount tag
    // asks for the code alone. pMVAST_N19 is written in 4.x and goes with base modality 4, the one
    // that works with a margin. As with the item's own ICMS, 4.x takes the fund's part out of rate
    // and amount.
    c << se(st, QStringLiteral("I.MODALIDADE_BC_ST"), "modBCST_N18")
      << (v3 ? nulo("pMVAST_N19")
             : se(st + QStringLiteral(" AND I.MODALIDADE_BC_ST = 4 AND I.MVA_ST IS NOT NULL"), n(QStringLiteral("I.MVA_ST")), "pMVAST_N19"))
      << se(QStringLiteral("(%1 OR I.CST_ICMS = '900') AND COALESCE(I.PERCENTUAL_REDUCAO_BC_ST, 0) <> 0")
                .arg(cstTX2NFe(QStringLiteral("'30', '70', '90'"))),
            n(QStringLiteral("I.PERCENTUAL_REDUCAO_BC_ST")), "pRedBCST_N20")
      << se(st + QStringLiteral(" AND I.VALOR_ICMS_ST IS NOT NULL"), n(QStringLiteral("I.BASE_CALCULO_ICMS_ST")), "vBCST_N21")
      << se(st + QStringLiteral(" AND I.VALOR_ICMS_ST IS NOT NULL"),
            n(v3 ? QStringLiteral("I.ALIQUOTA_ICMS_ST") : QStringLiteral("I.ALIQUOTA_ICMS_ST - COALESCE(I.PERCENTUAL_FCP_ST, 0)")), "pICMSST_N22")
      << se(st, n(v3 ? QStringLiteral("I.VALOR_ICMS_ST") : QStringLiteral("I.VALOR_ICMS_ST - COALESCE(I.VALOR_FCP_ST, 0)")), "vICMSST_N23");
    // For CST 60 the layouts read different columns. 3.x fills N26 and N27 from the item's
    // substitution base and tax and writes zeros in N31 and N32; 4.x fills N26 and N27 from the
    // retained amounts and puts the item's own in N31 and N32. The exempted ICMS is N27a in 3.x
    // and N28a in 4.x, with a NULL in the other place. Both branches hold twenty columns in one
    // order; insert or move a tag in both at once.
    if (v3)
        c << nulo("vBCFCPST_N23a") << nulo("pFCPST_N23b") << nulo("vFCPST_N23d")
          << se(st60, QStringLiteral("COALESCE(%1, '0.00')").arg(n(QStringLiteral("I.BASE_CALCULO_ICMS_ST"))), "vBCSTRet_N26")
          << se(st60, QStringLiteral("COALESCE(%1, '0.00')").arg(n(QStringLiteral("I.VALOR_ICMS_ST"))), "vICMSSTRet_N27")
          << se(st60, QStringLiteral("'0.00'"), "vBCSTDest_N31") << se(st60, QStringLiteral("'0.00'"), "vICMSSTDest_N32")
          << nulo("pST_N26a") << nulo("vICMSSubstituto_N26b") << nulo("vBCFCPSTRet_N27a") << nulo("pFCPSTRet_N27b")
          << nulo("vFCPSTRet_N27d") << QStringLiteral("%1 AS \"vICMSDeson_N27a\"").arg(n(QStringLiteral("I.VALOR_ICMS_DESONERADO")))
          << nulo("vICMSDeson_N28a")
          << se(desonTodos + QStringLiteral(" AND ") + deson, QStringLiteral("I.MOTIVO_DESONERACAO"), "motDesICMS_N28")
          << nulo("indDeduzDeson_N28b") << nulo("VICMSOP_N16A") << nulo("PDIF_N16B") << nulo("VICMSDIF_N16C") << nulo("cBenefRBC_N14a");
    else
        c << se(fcpSt, n(QStringLiteral("I.BASE_FCP_ST")), "vBCFCPST_N23a") << se(fcpSt, n(QStringLiteral("I.PERCENTUAL_FCP_ST")), "pFCPST_N23b")
          << se(fcpSt, n(QStringLiteral("I.VALOR_FCP_ST")), "vFCPST_N23d")
          << se(st60, QStringLiteral("COALESCE(%1, '0.00')").arg(n(QStringLiteral("I.BASE_ICMS_ST_RETIDO"))), "vBCSTRet_N26")
          << se(st60, QStringLiteral("COALESCE(%1, '0.00')").arg(n(QStringLiteral("I.VALOR_ICMS_ST_RETIDO"))), "vICMSSTRet_N27")
          << se(st60, QStringLiteral("COALESCE(%1, '0.00')").arg(n(QStringLiteral("I.BASE_CALCULO_ICMS_ST"))), "vBCSTDest_N31")
          << se(st60, QStringLiteral("COALESCE(%1, '0.00')").arg(n(QStringLiteral("I.VALOR_ICMS_ST"))), "vICMSSTDest_N32")
          << se(st60, n(QStringLiteral("I.ALIQUOTA_ST_CONSUMIDOR")), "pST_N26a")
          << se(st60, n(QStringLiteral("I.VALOR_ICMS_SUBSTITUTO")), "vICMSSubstituto_N26b")
          << se(st60, n(QStringLiteral("I.BASE_FCP_ST_RETIDO")), "vBCFCPSTRet_N27a")
          << se(st60, n(QStringLiteral("I.PERCENTUAL_FCP_ST_RETIDO")), "pFCPSTRet_N27b")
          << se(st60, n(QStringLiteral("I.VALOR_FCP_ST_RETIDO")), "vFCPSTRet_N27d") << nulo("vICMSDeson_N27a")
          << se(cstTX2NFe(QStringLiteral("'20', '30', '40', '41', '50', '70', '90'")) + QStringLiteral(" AND ") + deson,
                n(QStringLiteral("I.VALOR_ICMS_DESONERADO")), "vICMSDeson_N28a")
          << se(QStringLiteral("((%1 OR I.CST_ICMS = '090') AND %2) OR (I.CODIGO_BENEFICIO IS NOT NULL AND %2 AND I.MOTIVO_DESONERACAO IS NOT NULL)")
                    .arg(cstTX2NFe(QStringLiteral("'30', '40', '41', '51'")), deson),
                QStringLiteral("I.MOTIVO_DESONERACAO"), "motDesICMS_N28")
          << se(QStringLiteral(":nt2023004_111 = 1 AND ") + desonTodos + QStringLiteral(" AND ") + deson,
                QStringLiteral("CASE WHEN I.MOTIVO_DESONERACAO = 7 THEN 1 ELSE 0 END"), "indDeduzDeson_N28b")
          << se(diferido, n(QStringLiteral("COALESCE(I.VALOR_ICMS_OPERACAO, 0)")), "VICMSOP_N16A")
          << se(diferido, n(QStringLiteral("COALESCE(I.PERCENTUAL_DIFERIMENTO, 0)")), "PDIF_N16B")
          << se(diferido, n(QStringLiteral("COALESCE(I.VALOR_ICMS_DIFERIDO, 0)")), "VICMSDIF_N16C")
          << se(diferido + QStringLiteral(" AND COALESCE(I.PERCENTUAL_REDUCAO_BC, 0) > 0 AND :nt2019001_162 = 1"),
                QStringLiteral("COALESCE(N.CODIGO_AJUSTE_BENEFICIO, '0')"), "cBenefRBC_N14a");
    // Single-phase codes 002, 015 and 053 share the item's own quantity, rate and tax. The item
    // must also be flagged in TRIBUTACAO_MONOFASICA and have an amount, so the code by itself does
    // not open the tags.
    const QString monoProprio = QStringLiteral("I.CST_ICMS IN ('002', '015', '053') AND %1 AND I.VALOR_ICMS_MONO IS NOT NULL").arg(mono);
    // Code 015 adds its retention to the tags above, 053 its deferral, while 061 has a group of
    // its own for tax already withheld. An item of code 015 can thus fill N37a to N39 and N39a to
    // N48 on one row.
    const QString monoRetencao = QStringLiteral("I.CST_ICMS = '015' AND %1 AND I.VALOR_ICMS_MONO_RETENCAO IS NOT NULL").arg(mono);
    const QString monoDiferido = QStringLiteral("I.CST_ICMS = '053' AND %1").arg(mono);
    const QString monoRetido = QStringLiteral("I.CST_ICMS = '061' AND %1").arg(mono);
    // The credit of the simplified regime is written for 101, 201 and 900, rate and amount each on
    // its own test against zero. For IPI the CST is written on any item, but base, rate and amount
    // need GRUPO_IPI to be '07'.
    c << se(monoProprio, n(QStringLiteral("I.QTD_BC_MONO")), "qBCMono_N37a") << se(monoProprio, n(QStringLiteral("I.ALIQUOTA_AD_REM")), "adRemICMS_N38")
      << se(monoProprio, n(QStringLiteral("I.VALOR_ICMS_MONO")), "vICMSMono_N39")
      << se(monoRetencao, n(QStringLiteral("I.QTD_BC_MONO_RETENCAO")), "qBCMonoReten_N39a")
      << se(monoRetencao, n(QStringLiteral("I.ALIQUOTA_AD_REM_RETENCAO")), "adRemICMSReten_N40")
      << se(monoRetencao, n(QStringLiteral("I.VALOR_ICMS_MONO_RETENCAO")), "vICMSMonoReten_N41")
      << se(monoRetencao, n(QStringLiteral("I.PERCENTUAL_REDUCAO_AD_REM")), "pRedAdRem_N47")
      << se(monoRetencao, QStringLiteral("I.MOTIVO_REDUCAO_AD_REM"), "motRedAdRem_N48")
      << se(monoDiferido, n(QStringLiteral("I.VALOR_ICMS_MONO_OPERACAO")), "vICMSMonoOP_N41a")
      << se(monoDiferido, n(QStringLiteral("I.PERCENTUAL_DIFERIMENTO_MONO")), "pDif_n42")
      << se(monoDiferido, n(QStringLiteral("I.VALOR_ICMS_MONO_DIFERIDO")), "vICMSMonoDif_N43")
      << se(monoRetido, n(QStringLiteral("I.QTD_BC_MONO_RETIDO")), "qBCMonoRet_N43a")
      << se(monoRetido, n(QStringLiteral("I.ALIQUOTA_AD_REM_RETIDO")), "adRemICMSRet_N44")
      << se(monoRetido, n(QStringLiteral("I.VALOR_ICMS_MONO_RETIDO")), "vICMSMonoRet_N45")
      << se(QStringLiteral("I.CST_ICMS IN ('101', '201', '900') AND COALESCE(I.ALIQUOTA_CREDITO_SN, 0) <> 0"),
            n(QStringLiteral("I.ALIQUOTA_CREDITO_SN")), "pCredSN_N29")
      << se(QStringLiteral("I.CST_ICMS IN ('101', '201', '900') AND COALESCE(I.VALOR_CREDITO_SN, 0) <> 0"),
            n(QStringLiteral("I.VALOR_CREDITO_SN")), "vCredICMSSN_N30")
      << se(QStringLiteral("I.CODIGO_ENQUADRAMENTO_IPI IS NOT NULL"), zerosTX2NFe(QStringLiteral("I.CODIGO_ENQUADRAMENTO_IPI"), 3), "cEnq_O06")
      << QStringLiteral("I.CST_IPI AS \"CST_O09\"")
      << se(QStringLiteral("I.GRUPO_IPI = '07'"), n(QStringLiteral("I.BASE_CALCULO_IPI")), "vBC_O10")
      << se(QStringLiteral("I.GRUPO_IPI = '07'"), n(QStringLiteral("I.ALIQUOTA_IPI")), "pIPI_O13")
      << se(QStringLiteral("I.GRUPO_IPI = '07'"), n(QStringLiteral("I.VALOR_IPI")), "vIPI_O14");
    // An import duty other than zero opens its four tags together; customs expenses and IOF then
    // default to 0 so that none of the four is missing because of a NULL there.
    const QString ii = QStringLiteral("COALESCE(I.VALOR_II, 0) <> 0");
    c << se(ii, n(QStringLiteral("I.BASE_CALCULO_II")), "vBC_P02") << se(ii, n(QStringLiteral("COALESCE(I.DESPESAS_ADUANEIRAS, 0)")), "vDespAdu_P03")
      << se(ii, n(QStringLiteral("I.VALOR_II")), "vII_P04") << se(ii, n(QStringLiteral("COALESCE(I.VALOR_IOF, 0)")), "vIOF_P05");
    // The letter goes into the tag of the tax code, CST_Q06 or CST_S06. The remaining tags are
    // chosen by the conditionals, since their numbers and capitals do not follow one pattern, as
    // vPIS_Q09 and vcofins_S11 show; casasTX2NFe repeats these spellings.
    const std::pair<const char*, const char*> contribuicoes[] = {{"PIS", "Q"}, {"COFINS", "S"}};
    for (const auto& [imposto, grupo] : contribuicoes) {
        const QString t = QLatin1String(imposto);
        const bool pis = t == QLatin1String("PIS");
        const QString cstTag = QStringLiteral("CST_") + QLatin1String(grupo) + QStringLiteral("06");
        // Three situations come out of one pass: codes with a base fill base, rate and amount; 03
        // fills quantity, the per-quantity tag and amount; the others leave everything but the
        // code NULL.
        c << QStringLiteral("I.CST_%1 AS \"%2\"").arg(t, cstTag)
          << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"%3\"").arg(pisBase.arg(t), n(QStringLiteral("I.BASE_CALCULO_") + t),
                                                                      pis ? QStringLiteral("vBC_Q07") : QStringLiteral("vBC_S07"))
          << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"%3\"").arg(pisBase.arg(t), n(QStringLiteral("I.ALIQUOTA_") + t),
                                                                      pis ? QStringLiteral("pPis_Q08") : QStringLiteral("pcofins_S08"))
          << QStringLiteral("CASE WHEN I.CST_%1 = '03' THEN %2 END AS \"%3\"").arg(t, n(QStringLiteral("I.QUANTIDADE")),
                                                                                   pis ? QStringLiteral("qBCProd_Q10") : QStringLiteral("qBCProd_S09"))
          << QStringLiteral("CASE WHEN I.CST_%1 = '03' THEN %2 END AS \"%3\"").arg(t, n(QStringLiteral("I.VALOR_") + t),
                                                                                   pis ? QStringLiteral("vAliqProd_Q11") : QStringLiteral("vAliqProd_S10"))
          << QStringLiteral("CASE WHEN %1 THEN %2 END AS \"%3\"").arg(pisValor.arg(t), n(QStringLiteral("I.VALOR_") + t),
                                                                      pis ? QStringLiteral("vPIS_Q09") : QStringLiteral("vcofins_S11"));
    }
    // Both NULL and '0' mean that the product has no fuel code, and the fuel tags then stay
    // closed.
    const QString anp = QStringLiteral("COALESCE(I.CODIGO_ANP, '0') <> '0'");
    // The state of consumption defaults to the recipient's state. In 4.x the base of the
    // destination's fund, NA04, repeats the ICMS base of NA03 but just when there is a fund
    // amount; 3.x has no such tag. ID_ITEM_NOTA comes last and carries the key that the per-item
    // queries take as :id_item_nota.
    c << se(anp, QStringLiteral("I.CODIGO_ANP"), "cProdANP_LA02") << se(anp, QStringLiteral("I.DESCRICAO_ANP"), "descANP_LA03")
      << se(anp, n(QStringLiteral("I.PERCENTUAL_BIODIESEL")), "pBio_LA17")
      << se(anp, QStringLiteral("COALESCE(I.UF_CONSUMO, N.UF_DEST)"), "UFCons_LA06")
      << QStringLiteral("I.NUMERO_RECOPI AS \"nRECOPI_LB01\"")
      << QStringLiteral("CASE WHEN I.VALOR_TOTAL_TRIBUTOS IS NULL THEN '0' ELSE %1 END AS \"vTotTrib_M02\"")
             .arg(n(QStringLiteral("I.VALOR_TOTAL_TRIBUTOS")))
      << se(na, n(QStringLiteral("I.BASE_ICMS_UF_DESTINO")), "vBCUFDest_NA03")
      << (v3 ? nulo("vBCFCPUfDest_NA04")
             : se(na + QStringLiteral(" AND COALESCE(I.VALOR_FCP_UF_DESTINO, 0) <> 0"), n(QStringLiteral("I.BASE_ICMS_UF_DESTINO")), "vBCFCPUfDest_NA04"))
      << se(na, n(QStringLiteral("I.PERCENTUAL_FCP_UF_DESTINO")), "pFCPUFDest_NA05")
      << se(na, n(QStringLiteral("I.ALIQUOTA_INTERNA_UF_DESTINO")), "pICMSUFDest_NA07")
      << se(na, n(QStringLiteral("I.ALIQUOTA_INTERESTADUAL")), "pICMSInter_NA09")
      << se(na, n(QStringLiteral("I.PERCENTUAL_PARTILHA")), "pICMSInterPart_NA11")
      << se(na, n(QStringLiteral("I.VALOR_FCP_UF_DESTINO")), "vFCPUFDest_NA13")
      << se(na, n(QStringLiteral("I.VALOR_ICMS_UF_DESTINO")), "vICMSUFDest_NA15")
      << se(na, n(QStringLiteral("I.VALOR_ICMS_UF_REMETENTE")), "vICMSUFRemet_NA17")
      << QStringLiteral("I.ID_ITEM_NOTA AS \"ID_ITEM_NOTA\"");
    // RN is numbered inside the subquery, after the filter on the invoice, so it runs from 1
    // without gaps even if NUMERO_ITEM repeats or skips; the item's id settles ties. EAN14_CAIXA
    // is limited to the invoice's company and to standard '14', and MAX picks one code when the
    // product has several. There is no ORDER BY here because this is one half of a union, which is
    // sorted as a whole where the halves are joined.
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(", "))
        + QStringLiteral(" FROM (SELECT X.*, ROW_NUMBER() OVER (ORDER BY X.NUMERO_ITEM, X.ID_ITEM_NOTA) AS RN,"
                         " (SELECT MAX(PE.CODIGO_EAN) FROM KAVRO_VEN.PRODUTO_EAN PE JOIN KAVRO_NFE.NOTA_FISCAL NE"
                         " ON NE.ID_NOTA_FISCAL = X.ID_NOTA_FISCAL WHERE PE.SEQUENCIAL_PRODUTO = X.CODIGO_PRODUTO_VENDA"
                         " AND PE.CODIGO_EMPRESA = NE.CODIGO_EMPRESA AND PE.PADRAO_EAN = '14') AS EAN14_CAIXA"
                         " FROM KAVRO_NFE.VW_ITEM_NFE2 X WHERE X.ID_NOTA_FISCAL = :id_nota_fiscal) I"
                         " JOIN KAVRO_NFE.VW_NFE2 N ON N.ID_NOTA = I.ID_NOTA_FISCAL"
                         " LEFT JOIN KAVRO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = I.CODIGO_PRODUTO_VENDA"
                         " WHERE :layout3 = %1")
              .arg(v3 ? 1 : 0);
}

// The keys already written into the NF-e (IN-list key 33) are left out by every query but the
// complement's and the fiscal-printer one's.
QString foraDaChave33(const QString& chave)
{
    // A NULL key equals no row of the list, so NOT EXISTS holds and the row is kept; a query that
    // must not return empty keys needs its own IS NOT NULL. The list has to be up to date before
    // each of these queries runs, or a key written by an earlier one would come again.
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM KAVRO.CLAUSULA_IN K WHERE K.CHAVE = 33 AND K.CARACTER = %1)").arg(chave);
}

// The key of an inbound invoice (alias `ne`): its own, else its NF-e's (alias `nf`).
QString chaveNotaEntradaTX2NFe(const QString& ne, const QString& nf)
{
    // A key made of blanks is treated as missing, so it does not hide the one on the NF-e. The
    // result may still be NULL, and the NF-e has to be joined with LEFT JOIN for invoices that
    // have none.
    return QStringLiteral("COALESCE(NULLIF(TRIM(%1.CHAVE_ACESSO_NFE), ''), %2.CHAVE_ACESSO)").arg(ne, nf);
}

// The export items (X) of the NF-e's items (I of the NF-e N): a manual invoice's own (origin "A"),
// else those of its order's items of the same material (origin "F").
QString itensExportacaoTX2NFe()
{
    return QStringLiteral(
        "KAVRO_NFE.NOTA_FISCAL N JOIN KAVRO_NFE.ITEM_NOTA I ON I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
        " JOIN KAVRO_VEN.ITEM_EXPORTACAO X ON ((N.ORIGEM = 'A' AND X.ID_ITEM_NOTA = I.ID_ITEM_NOTA) OR (N.ORIGEM = 'F'"
        " AND X.SEQUENCIAL_ITEM_PEDIDO IN (SELECT IP.SEQUENCIAL_ITEM_PEDIDO FROM KAVRO_MAT.NOTA_SAIDA SX"
        " JOIN KAVRO_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = SX.SEQUENCIAL_PEDIDO"
        " JOIN KAVRO_VEN.PRODUTO PX ON PX.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO"
        " JOIN KAVRO_VEN.PRODUTO PI ON PI.SEQUENCIAL_PRODUTO = I.CODIGO_PRODUTO_VENDA"
        " WHERE SX.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND PX.CODIGO_MATERIAL = PI.CODIGO_MATERIAL)))");
}

// The orders whose goods an inbound invoice (an expression of its sequence) returns: by its return
// incident report, or through the outbound invoices listed among its documents.
QString pedidosDevolvidosTX2NFe(const QString& notaEntrada)
{
    // UNION without ALL removes an order found by both roads. The text is meant for an IN (...)
    // and uses the expression twice; when that expression is NULL neither half finds a row and no
    // order is added.
    return QStringLiteral("SELECT B.SEQUENCIAL_PEDIDO FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B WHERE B.SEQUENCIAL_NOTA_ENTRADA = %1"
                          " UNION SELECT SD.SEQUENCIAL_PEDIDO FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                          " JOIN KAVRO_MAT.NOTA_SAIDA SD ON SD.SEQUENCIAL_NOTA_SAIDA = D.NOTA_SAIDA_RELACIONADA"
                          " WHERE D.SEQUENCIAL_NOTA_ENTRADA = %1")
        .arg(notaEntrada);
}

// The year and month of a date as the published layout's AAMM.
QString aammTX2NFe(const QString& data)
{
    // The cast must give the date as year-month-day text with separators: characters 3 and 4 are
    // then the last two digits of the year, 6 and 7 the month.
    return QStringLiteral("SUBSTR(CAST(%1 AS VARCHAR(10)), 3, 2) || SUBSTR(CAST(%1 AS VARCHAR(10)), 6, 2)").arg(data);
}

// excluiEscritas false: no query leaves out the keys already written (the service manager's document).
QStringList referenciadasTX2NFe(bool excluiEscritas)
{
    // The lambda takes the name of the function so that the queries below read the same in both
    // modes; inside it the function has to be reached as edoc::foraDaChave33, since the bare name
    // now means the lambda. '1 = 1' keeps the surrounding AND well formed when nothing is to be
    // excluded.
    const auto foraDaChave33 = [excluiEscritas](const QString& chave) {
        return excluiEscritas ? edoc::foraDaChave33(chave) : QStringLiteral("1 = 1");
    };
    const QString d = QStringLiteral("KAVRO_NFE.NOTA_FISCAL_DEVOLUCAO D JOIN KAVRO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL");
    // Leaves out references in situation C or X, a missing situation counting as A, and model 2D,
    // which the fiscal-printer query returns on its own.
    const QString valido = QStringLiteral("COALESCE(D.SITUACAO, 'A') NOT IN ('C', 'X') AND COALESCE(D.MODELO_DOCUMENTO, '') <> '2D'");
    const QString entrada = QStringLiteral("(COALESCE(D.ORIGEM, '') IN ('FE', 'ES') AND COALESCE(D.EMITENTE, 0) = 1)");
    // By key or as a producer invoice: the two conditions are also used negated below. Each column
    // that may be NULL is wrapped in COALESCE or tested with IS NULL, because NOT of an unknown is
    // unknown again and the row would fall through all the branches.
    const QString porChave = QStringLiteral("(COALESCE(D.SITUACAO, '') = 'A' OR (D.CHAVE_ACESSO IS NOT NULL AND %1))").arg(entrada);
    const QString produtor = QStringLiteral("(COALESCE(D.ESPECIE, '') = 'NFP' OR (D.CHAVE_ACESSO IS NULL AND %1))").arg(entrada);
    const QString doc = digitosSqlTX2(QStringLiteral("D.CPF_CNPJ"));
    // A NULL or blank series is written as '0'; the other queries of references use the same
    // default.
    const QString serie = QStringLiteral("CASE WHEN D.SERIE IS NULL OR TRIM(D.SERIE) = '' THEN '0' ELSE D.SERIE END");
    // a return (purpose 4): by key, as a producer invoice, or as a model 01 reference; a complementary or
    // adjustment NF-e (purpose 2 or 3): an NF-e by its key, the others by their key as refCTe and a
    // producer invoice or paper document also as a model 04 reference
    const QString f4 = QStringLiteral("N.FINALIDADE = 4");
    const QString f23 = QStringLiteral("N.FINALIDADE IN (2, 3)");
    const QString chave55 = QStringLiteral("(COALESCE(D.MODELO_DOCUMENTO, '55') = '55' AND D.CHAVE_ACESSO IS NOT NULL)");
    // For purpose 4 the three forms exclude each other: by key first, then producer invoice, and
    // what remains is this model 01 reference. An entry in situation A thus goes by key even if
    // its kind is NFP.
    const QString nf = QStringLiteral("(%1 AND NOT %2 AND NOT %3)").arg(f4, porChave, produtor);
    // The producer form serves both cases: a return that does not go by key, and a purpose 2 or 3
    // document that is not an NF-e with key. In the second case the row may also have its key in
    // refCTe_BA19.
    const QString nfp = QStringLiteral("((%1 AND NOT %2 AND %3) OR (%4 AND NOT %5 AND %3))").arg(f4, porChave, produtor, f23, chave55);
    const QString aamm = aammTX2NFe(QStringLiteral("D.DATA_EMISSAO"));
    const QString numero = inteiroSqlTX2(QStringLiteral("D.NUMERO_DOCUMENTO"));
    // One row per referenced document with the columns of the possible forms side by side, those
    // not used being NULL. It is put together from pieces, each with its own arg call, so the
    // numbers of the placeholders start again in each piece and must not be read across them.
    // Models 2B, 59 and 65 are filtered out because the coupon queries below return them; a row
    // without a key passes the exclusion test explicitly.
    const QString devolucao =
        QStringLiteral("SELECT CASE WHEN %1 AND %2 AND COALESCE(D.MODELO_DOCUMENTO, '55') = '55' THEN D.CHAVE_ACESSO"
                       " WHEN %3 AND %4 THEN D.CHAVE_ACESSO END AS \"refNFe_BA02\",")
            .arg(f4, porChave, f23, chave55)
        + QStringLiteral(" CASE WHEN %1 THEN D.CODIGO_UF END AS \"cUF_BA04\", CASE WHEN %1 THEN %2 END AS \"AAMM_BA05\","
                         " CASE WHEN %1 THEN %3 END AS \"CNPJ_BA06\", CASE WHEN %1 THEN '01' END AS \"mod_BA07\","
                         " CASE WHEN %1 THEN %4 END AS \"serie_BA08\", CASE WHEN %1 THEN %5 END AS \"nNF_BA09\",")
              .arg(nf, aamm, doc, serie, numero)
        + QStringLiteral(" CASE WHEN %1 THEN D.CODIGO_UF END AS \"cUF_BA11\", CASE WHEN %1 THEN %2 END AS \"AAMM_BA12\","
                         " CASE WHEN %1 AND LENGTH(%3) = 14 THEN %3 END AS \"CNPJ_BA13\","
                         " CASE WHEN %1 AND LENGTH(%3) < 14 THEN %3 END AS \"CPF_BA14\","
                         " CASE WHEN %1 THEN COALESCE(NULLIF(TRIM(D.INSCRICAO_ESTADUAL), ''), 'ISENTO') END AS \"IE_BA15\","
                         " CASE WHEN %1 THEN CASE WHEN %6 OR COALESCE(D.ESPECIE, '') = 'NFP' THEN '04' ELSE '01' END END AS \"mod_BA16\","
                         " CASE WHEN %1 THEN %4 END AS \"serie_BA17\", CASE WHEN %1 THEN %5 END AS \"nNF_BA18\",")
              .arg(nfp, aamm, doc, serie, numero, f23)
        + QStringLiteral(" CASE WHEN %1 AND %2 AND D.MODELO_DOCUMENTO = '57' THEN D.CHAVE_ACESSO"
                         " WHEN %3 AND NOT %4 THEN D.CHAVE_ACESSO END AS \"refCTe_BA19\",")
              .arg(f4, porChave, f23, chave55)
        + QStringLiteral(" D.ID_NOTA_FISCAL_DEVOLUCAO AS \"ID_REFERENCIA\" FROM %1"
                         " WHERE D.ID_NOTA_FISCAL = :id_nota AND N.FINALIDADE IN (2, 3, 4) AND %2"
                         " AND COALESCE(D.MODELO_DOCUMENTO, '') NOT IN ('2B', '59', '65') AND (D.CHAVE_ACESSO IS NULL OR %3)"
                         " ORDER BY D.ID_NOTA_FISCAL_DEVOLUCAO")
              .arg(d, valido, foraDaChave33(QStringLiteral("D.CHAVE_ACESSO")));
    // returned fiscal-printer coupons (models 2D and 2B)
    const QString ecf = QStringLiteral(
        "SELECT D.MODELO_DOCUMENTO AS \"mod_BA21\", %1 AS \"nECF_BA22\", %2 AS \"nCOO_BA23\","
        " D.ID_NOTA_FISCAL_DEVOLUCAO AS \"ID_REFERENCIA\" FROM %3"
        " WHERE D.ID_NOTA_FISCAL = :id_nota AND D.MODELO_DOCUMENTO IN ('2D', '2B') AND COALESCE(D.SITUACAO, 'A') NOT IN ('C', 'X')"
        " ORDER BY D.ID_NOTA_FISCAL_DEVOLUCAO")
                            .arg(zerosSqlTX2(QStringLiteral("COALESCE(D.SERIE, '0')"), 3), inteiroSqlTX2(QStringLiteral("D.NUMERO_DOCUMENTO")), d);
    // returned electronic coupons (models 59 and 65) by their key
    const QString cupom = QStringLiteral(
        "SELECT D.CHAVE_ACESSO AS \"refNFe_BA02\", D.ID_NOTA_FISCAL_DEVOLUCAO AS \"ID_REFERENCIA\" FROM %1"
        " WHERE D.ID_NOTA_FISCAL = :id_nota AND D.MODELO_DOCUMENTO IN ('59', '65') AND D.CHAVE_ACESSO IS NOT NULL"
        " AND COALESCE(D.SITUACAO, 'A') NOT IN ('C', 'X') AND %2 ORDER BY D.ID_NOTA_FISCAL_DEVOLUCAO")
                              .arg(d, foraDaChave33(QStringLiteral("D.CHAVE_ACESSO")));
    // the producer invoices: by key, else as a producer-invoice reference; then those its inbound
    // invoice lists among its documents (kind "P"), as a producer-invoice reference of the rural
    // property with their key when they have one
    const QString semChave = QStringLiteral("P.CHAVE_ACESSO IS NULL");
    // A producer invoice with a key returns the key alone, as the descriptive columns are all tied
    // to its absence. The placeholders are not numbered in order of appearance: %5, the state
    // code, stands in the first line and %4, the exclusion test, in the last. There is no ORDER
    // BY, since another SELECT is joined on behind.
    const QString notasProdutor = QStringLiteral(
        "SELECT P.CHAVE_ACESSO AS \"refNFe_BA02\", CASE WHEN %1 THEN %5 END AS \"cUF_BA11\","
        " CASE WHEN %1 THEN %2 END AS \"AAMM_BA12\", CASE WHEN %1 AND LENGTH(P.CPF_CNPJ) = 14 THEN P.CPF_CNPJ END AS \"CNPJ_BA13\","
        " CASE WHEN %1 AND LENGTH(P.CPF_CNPJ) < 14 THEN P.CPF_CNPJ END AS \"CPF_BA14\","
        " CASE WHEN %1 THEN COALESCE(NULLIF(TRIM(P.INSCRICAO_ESTADUAL), ''), 'ISENTO') END AS \"IE_BA15\","
        " CASE WHEN %1 THEN P.MODELO_DOCUMENTO END AS \"mod_BA16\", CASE WHEN %1 THEN COALESCE(P.SERIE, '0') END AS \"serie_BA17\","
        " CASE WHEN %1 THEN %3 END AS \"nNF_BA18\", P.ID_NOTA_FISCAL_PRODUTOR AS \"ID_REFERENCIA\""
        " FROM KAVRO_NFE.VW_NOTA_FISCAL_PRODUTOR2 P WHERE P.ID_NOTA_FISCAL = :id_nota AND (P.CHAVE_ACESSO IS NULL OR %4)")
                                      .arg(semChave, aammTX2NFe(QStringLiteral("P.DATA_EMISSAO")), inteiroSqlTX2(QStringLiteral("P.NUMERO_DOCUMENTO")),
                                           foraDaChave33(QStringLiteral("P.CHAVE_ACESSO")), inteiroSqlTX2(QStringLiteral("P.CODIGO_UF")));
    // The property's CNPJ takes precedence over the producer's document: when it is there, the
    // CNPJ column gets it and the CPF column stays NULL. Otherwise the producer's digits go to one
    // or the other by their length, 14 or fewer.
    const QString cnpjPropriedade = digitosSqlTX2(QStringLiteral("PR.CNPJ_PROPRIEDADE"));
    const QString docProdutor = digitosSqlTX2(QStringLiteral("E.CPF_CNPJ"));
    const QString comCnpj = QStringLiteral("COALESCE(%1, '') <> ''").arg(cnpjPropriedade);
    // Ten columns without aliases, matched by position with those of notasProdutor, which names
    // them. Unlike there, the descriptive columns are filled even when the invoice has a key.
    // Model 6 is written as 04, and the state code is the first two digits of the property's city
    // code. The constant added to the id places these rows after the others in the common order.
    const QString documentosProdutor =
        QStringLiteral("SELECT D.NP_CHAVE_ACESSO, SUBSTR(%1, 1, 2), %2, CASE WHEN %3 THEN %4 WHEN LENGTH(%5) = 14 THEN %5 END,"
                       " CASE WHEN NOT (%3) AND LENGTH(%5) < 14 THEN %5 END,"
                       " COALESCE(NULLIF(%6, ''), 'ISENTO'), %7, COALESCE(NULLIF(%8, ''), '0'), %9,")
            .arg(inteiroSqlTX2(QStringLiteral("CID.CODIGO_IBGE")), aammTX2NFe(QStringLiteral("D.NP_DATA_EMISSAO")), comCnpj, cnpjPropriedade,
                 docProdutor, digitosSqlTX2(QStringLiteral("PR.INSCRICAO_PRODUTOR")),
                 zerosSqlTX2(QStringLiteral("CASE WHEN D.NP_MODELO_DOCUMENTO_FISCAL = 6 THEN 4 ELSE D.NP_MODELO_DOCUMENTO_FISCAL END"), 2),
                 digitosSqlTX2(QStringLiteral("D.NP_SERIE")), inteiroSqlTX2(QStringLiteral("D.NP_NUMERO_NOTA_FISCAL_PRODUTOR")))
        + QStringLiteral(" 1000000000000 + D.ID_NOTA_ENTRADA_DOCUMENTOS FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                         " JOIN KAVRO_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
                         " LEFT JOIN KAVRO_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = D.NP_ID_PROPRIEDADE_RURAL"
                         " LEFT JOIN KAVRO_FIN.CEP CEP ON CEP.CEP = PR.CEP LEFT JOIN KAVRO_FIN.CIDADE CID ON CID.ID_CIDADE = CEP.CODIGO_CIDADE"
                         " LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = COALESCE(D.NP_ID_ENTIDADE, PR.ID_ENTIDADE)"
                         " WHERE NE.ID_NOTA_FISCAL = :id_nota AND D.TIPO = 'P' AND D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NOT NULL"
                         " AND (D.NP_CHAVE_ACESSO IS NULL OR %1)")
              .arg(foraDaChave33(QStringLiteral("D.NP_CHAVE_ACESSO")));
    // Column 10 is the reference id; a union is sorted by position here because the second SELECT
    // gives its columns no names. The order holds while the ids of the first table stay below
    // 1000000000000.
    const QString produtores = notasProdutor + QStringLiteral(" UNION ALL ") + documentosProdutor + QStringLiteral(" ORDER BY 10");
    // an inbound NF-e complementing an earlier inbound invoice of the same supplier: that invoice's key;
    // in layout 4.x without one, a model 01 reference for a complementary NF-e of a model 01/1A invoice
    // and a producer-invoice reference (model 04) for an adjustment NF-e
    const QString semChaveComplemento = QStringLiteral("(O.CHAVE_ACESSO_NFE IS NULL AND :layout3 = 0)");
    // Purposes 2 and 3 separate the two forms, so one row cannot fill both. With a missing
    // document model the IN is unknown and the model 01 form stays closed, as a CASE takes unknown
    // for no.
    const QString nfComplemento = QStringLiteral("(%1 AND N.FINALIDADE = 2 AND M.CODIGO IN ('01', '1A'))").arg(semChaveComplemento);
    const QString nfpComplemento = QStringLiteral("(%1 AND N.FINALIDADE = 3)").arg(semChaveComplemento);
    const QString docFornecedor = digitosSqlTX2(QStringLiteral("F.CGC"));
    const QString aammComplemento = aammTX2NFe(QStringLiteral("O.DATA_EMISSAO"));
    const QString numeroComplemento = inteiroSqlTX2(QStringLiteral("O.NOTA_ENTRADA"));
    // O is the earlier invoice, found by supplier, number and series, with a missing series equal
    // to an empty one. The inequality on the sequence keeps an invoice from being its own
    // complement. The WHERE asks for a key or one of the two forms, otherwise a row with nothing
    // but NULLs and an id would go out. Here no key already written is left out.
    const QString complemento =
        QStringLiteral("SELECT O.CHAVE_ACESSO_NFE AS \"refNFe_BA02\", CASE WHEN %1 THEN UF.CODIGO_ORGAO_SEFAZ END AS \"cUF_BA04\","
                       " CASE WHEN %1 THEN %2 END AS \"AAMM_BA05\", CASE WHEN %1 THEN %3 END AS \"CNPJ_BA06\","
                       " CASE WHEN %1 THEN '01' END AS \"mod_BA07\", CASE WHEN %1 THEN COALESCE(O.SERIE, '0') END AS \"serie_BA08\","
                       " CASE WHEN %1 THEN %4 END AS \"nNF_BA09\",")
            .arg(nfComplemento, aammComplemento, docFornecedor, numeroComplemento)
        + QStringLiteral(" CASE WHEN %1 THEN UF.CODIGO_ORGAO_SEFAZ END AS \"cUF_BA11\", CASE WHEN %1 THEN %2 END AS \"AAMM_BA12\","
                         " CASE WHEN %1 AND LENGTH(%3) = 14 THEN %3 END AS \"CNPJ_BA13\","
                         " CASE WHEN %1 AND LENGTH(%3) < 14 THEN %3 END AS \"CPF_BA14\","
                         " CASE WHEN %1 THEN COALESCE(NULLIF(TRIM(F.INSCRICAO_ESTADUAL), ''), 'ISENTO') END AS \"IE_BA15\","
                         " CASE WHEN %1 THEN '04' END AS \"mod_BA16\", CASE WHEN %1 THEN COALESCE(O.SERIE, '0') END AS \"serie_BA17\","
                         " CASE WHEN %1 THEN %4 END AS \"nNF_BA18\", O.SEQUENCIAL_NOTA_ENTRADA AS \"ID_REFERENCIA\"")
              .arg(nfpComplemento, aammComplemento, docFornecedor, numeroComplemento)
        + QStringLiteral(" FROM KAVRO_MAT.NOTA_ENTRADA NE JOIN KAVRO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = NE.ID_NOTA_FISCAL"
                         " JOIN KAVRO_MAT.NOTA_ENTRADA O ON O.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR AND O.NOTA_ENTRADA = NE.NOTA_COMPLEMENTO"
                         " AND COALESCE(O.SERIE, '') = COALESCE(NE.SERIE_COMPLEMENTO, '') AND O.SEQUENCIAL_NOTA_ENTRADA <> NE.SEQUENCIAL_NOTA_ENTRADA"
                         " LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = O.ID_MODELO_DOCUMENTO_EFD"
                         " LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = O.CODIGO_FORNECEDOR"
                         " LEFT JOIN KAVRO_MAT.ESTADO UF ON UF.UF = F.UF"
                         " WHERE NE.ID_NOTA_FISCAL = :id_nota AND N.TIPO_DOCUMENTO = 0"
                         " AND (O.CHAVE_ACESSO_NFE IS NOT NULL OR %1 OR %2) ORDER BY O.SEQUENCIAL_NOTA_ENTRADA")
              .arg(nfComplemento, nfpComplemento);
    // an inbound invoice: the outbound invoices listed among its documents (NF-e of model 55, not
    // cancelled nor refused), except the one it returns
    const QString entradaDocumentos = QStringLiteral(
        "SELECT NF.CHAVE_ACESSO AS \"refNFe_BA02\", D.ID_NOTA_ENTRADA_DOCUMENTOS AS \"ID_REFERENCIA\""
        " FROM KAVRO_MAT.NOTA_ENTRADA NE"
        " JOIN KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D ON D.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"
        " JOIN KAVRO_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = D.NOTA_SAIDA_RELACIONADA"
        " JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL"
        " WHERE NE.ID_NOTA_FISCAL = :id_nota AND NF.CHAVE_ACESSO IS NOT NULL AND COALESCE(NF.MODELO_DOCUMENTO, '55') = '55'"
        " AND COALESCE(NF.SITUACAO, 'D') NOT IN ('C', 'G', 'X') AND (NE.NOTA_SAIDA IS NULL OR S.NOTA_SAIDA IS NULL"
        " OR S.NOTA_SAIDA <> NE.NOTA_SAIDA) AND %1 ORDER BY D.ID_NOTA_ENTRADA_DOCUMENTOS")
                                          .arg(foraDaChave33(QStringLiteral("NF.CHAVE_ACESSO")));
    // an outbound invoice: the keys listed among its documents, or those of the NF-e they point to;
    // for a batch-export category, the outbound invoices of its export items (one row a key)
    const QString chaveSaida = QStringLiteral("COALESCE(NULLIF(TRIM(D.CHAVE_ACESSO), ''), NF.CHAVE_ACESSO)");
    // The first SELECT takes the documents listed on the invoice, a blank key falling back to the
    // linked NF-e's. The second is active with :exportacaoLoteEXP = 1 and groups by key, since
    // several export items can belong to one invoice. Its ids are raised by 1000000000000 so that
    // listed documents come first. NULL keys are dropped at the outer level, where both SELECTs
    // pass.
    const QString saidaDocumentos = QStringLiteral(
        "SELECT RS.CHAVE AS \"refNFe_BA02\", RS.ID AS \"ID_REFERENCIA\" FROM (SELECT %1 AS CHAVE, D.ID_NOTA_SAIDA_DOCUMENTOS AS ID"
        " FROM KAVRO_MAT.NOTA_SAIDA S JOIN KAVRO_MAT.NOTA_SAIDA_DOCUMENTOS D ON D.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA"
        " LEFT JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL WHERE S.ID_NOTA_FISCAL = :id_nota"
        " UNION ALL SELECT XL.CHAVE, 1000000000000 + MIN(XL.ID) FROM (SELECT NFL.CHAVE_ACESSO AS CHAVE, X.ID_ITEM_EXPORTACAO AS ID"
        " FROM %2 JOIN KAVRO_MAT.NOTA_SAIDA SL ON SL.SEQUENCIAL_NOTA_SAIDA = X.SEQUENCIAL_NOTA_SAIDA"
        " JOIN KAVRO_NFE.NOTA_FISCAL NFL ON NFL.ID_NOTA_FISCAL = SL.ID_NOTA_FISCAL"
        " WHERE N.ID_NOTA_FISCAL = :id_nota AND N.TIPO_DOCUMENTO = 1 AND :exportacaoLoteEXP = 1) XL GROUP BY XL.CHAVE) RS"
        " WHERE RS.CHAVE IS NOT NULL AND %3 ORDER BY RS.ID")
                                        .arg(chaveSaida, itensExportacaoTX2NFe(), foraDaChave33(QStringLiteral("RS.CHAVE")));
    // the inbound invoices bought for indirect export that fill the containers of the orders chosen
    // by `pedidos` (an expression of the SELECT's own tables), one row a key; `outras` adds rows
    // (CHAVE, ID) of other roads
    auto notasContainers = [&foraDaChave33](const QString& de, const QString& pedidos, const QString& condicao, const QString& outras = {}) {
        // %6 lies inside the derived table, right behind the WHERE of the first SELECT, so
        // `outras` has to begin with UNION ALL and return exactly the two columns CHAVE and ID;
        // left empty it changes nothing. Grouping outside merges a key found in several containers
        // or by both roads and keeps its lowest id, by which the rows are sorted. The one arg call
        // inserts the SQL pieces without searching them for further placeholders.
        return QStringLiteral(
                   "SELECT RC.CHAVE AS \"refNFe_BA02\", MIN(RC.ID) AS \"ID_REFERENCIA\" FROM (SELECT %1 AS CHAVE,"
                   " CN.ID_CONTAINER_NOTA_ENTRADA AS ID FROM %2"
                   " JOIN KAVRO_VEN.CONTAINER_PRODUTO CP ON CP.SEQUENCIAL_PEDIDO IN (%3)"
                   " JOIN KAVRO_VEN.CONTAINER_NOTA_ENTRADA CN ON CN.ID_CONTAINER_PRODUTO = CP.ID_CONTAINER_PRODUTO"
                   " JOIN KAVRO_MAT.NOTA_ENTRADA NC ON NC.SEQUENCIAL_NOTA_ENTRADA = CN.SEQUENCIAL_NOTA_ENTRADA"
                   " LEFT JOIN KAVRO_NFE.NOTA_FISCAL NFC ON NFC.ID_NOTA_FISCAL = NC.ID_NOTA_FISCAL WHERE %4%6) RC"
                   " WHERE RC.CHAVE IS NOT NULL AND %5 GROUP BY RC.CHAVE ORDER BY 2")
            .arg(chaveNotaEntradaTX2NFe(QStringLiteral("NC"), QStringLiteral("NFC")), de, pedidos, condicao,
                 foraDaChave33(QStringLiteral("RC.CHAVE")), outras);
    };
    // a normal outbound NF-e: those of its sales order, and for an indirect-export category those of
    // the export items of its items; closed or with their NF-e authorised
    const QString vendaNormal = QStringLiteral("N.TIPO_DOCUMENTO = 1 AND COALESCE(N.FINALIDADE, 1) = 1");
    // A template over two aliases, the inbound invoice and its NF-e. The NF-e comes from a LEFT
    // JOIN, so for an invoice without one the second test is unknown and the first decides.
    const QString fechadaOuAutorizada = QStringLiteral("(%1.SITUACAO = 'F' OR %2.SITUACAO = 'A')");
    // Two roads lead to the keys: the containers of the invoice's sales order, for any normal
    // outbound NF-e, and the export items, when :exportacaoIndiretaEXP is 1. Both repeat the
    // invoice filter and the closed-or-authorised test, as the WHERE of one SELECT does not reach
    // the other. The raised ids put the export items after the containers unless a key comes by
    // both.
    const QString exportacaoIndireta = notasContainers(
        QStringLiteral("KAVRO_NFE.NOTA_FISCAL N JOIN KAVRO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"),
        QStringLiteral("S.SEQUENCIAL_PEDIDO"),
        QStringLiteral("N.ID_NOTA_FISCAL = :id_nota AND %1 AND %2").arg(vendaNormal, fechadaOuAutorizada.arg(QStringLiteral("NC"), QStringLiteral("NFC"))),
        QStringLiteral(" UNION ALL SELECT %1, 1000000000000 + X.ID_ITEM_EXPORTACAO FROM %2"
                       " JOIN KAVRO_MAT.NOTA_ENTRADA NX ON NX.SEQUENCIAL_NOTA_ENTRADA = X.SEQUENCIAL_NOTA_ENTRADA"
                       " LEFT JOIN KAVRO_NFE.NOTA_FISCAL NFX ON NFX.ID_NOTA_FISCAL = NX.ID_NOTA_FISCAL"
                       " WHERE N.ID_NOTA_FISCAL = :id_nota AND %3 AND :exportacaoIndiretaEXP = 1 AND %4")
            .arg(chaveNotaEntradaTX2NFe(QStringLiteral("NX"), QStringLiteral("NFX")), itensExportacaoTX2NFe(), vendaNormal,
                 fechadaOuAutorizada.arg(QStringLiteral("NX"), QStringLiteral("NFX"))));
    // an inbound invoice returning goods of an order, by its return incident report or the outbound
    // invoices listed among its documents
    const QString devolucaoExportacaoIndireta = notasContainers(
        QStringLiteral("KAVRO_MAT.NOTA_ENTRADA NE"), pedidosDevolvidosTX2NFe(QStringLiteral("NE.SEQUENCIAL_NOTA_ENTRADA")),
        QStringLiteral("NE.ID_NOTA_FISCAL = :id_nota AND NC.SEQUENCIAL_NOTA_ENTRADA <> NE.SEQUENCIAL_NOTA_ENTRADA"));
    // the order of the writer: complement, indirect export, return, entry documents, exit documents,
    // fiscal-printer coupons, electronic coupons, producer invoices, return of an indirect export
    return {complemento, exportacaoIndireta, devolucao, entradaDocumentos, saidaDocumentos, ecf, cupom, produtores,
            devolucaoExportacaoIndireta};
}

// The item's indirect-export rows (nRE, chNFe, qExport), for an outbound NF-e: the export items of an
// indirect-export category with the keys of their inbound invoices, those of a batch-export category
// with the keys of their outbound invoices; the inbound invoices of the containers marked for
// indirect export of the item's order (or of the order a return, purpose 4, gives back), the item's
// quantity (a manual invoice's exported quantity) shared among them, each share cut to 4 decimals
// and the rest on the first; then the rows recorded on the item.
// comDevolucao false: the containers of a return's (purpose 4) returned orders are left out (the
// service manager's document).
QString exportacaoIndiretaTX2NFe(bool comDevolucao)
{
    // Used by the two SELECTs over export items. Inbound invoices yield nothing there; the
    // container rows filter the item themselves, and the recorded rows do not look at the document
    // type.
    const QString saida = QStringLiteral("I.ID_ITEM_NOTA = :id_item_nota AND N.TIPO_DOCUMENTO = 1");
    // This SELECT stands first in the union and so names the columns NRE, CHAVE, QTD and ID for
    // those after it. The LEFT JOINs keep an export item without an inbound invoice, its key then
    // being NULL. The registration is cut to 12 characters.
    const QString indireta = QStringLiteral(
        "SELECT SUBSTR(X.REGISTRO_EXPORTACAO, 1, 12) AS NRE, %1 AS CHAVE, X.QUANTIDADE_EXPORTADA AS QTD,"
        " 1000000000000 + X.ID_ITEM_EXPORTACAO AS ID FROM %2"
        " LEFT JOIN KAVRO_MAT.NOTA_ENTRADA NX ON NX.SEQUENCIAL_NOTA_ENTRADA = X.SEQUENCIAL_NOTA_ENTRADA"
        " LEFT JOIN KAVRO_NFE.NOTA_FISCAL NFX ON NFX.ID_NOTA_FISCAL = NX.ID_NOTA_FISCAL WHERE %3 AND :exportacaoIndiretaEXP = 1")
                                 .arg(chaveNotaEntradaTX2NFe(QStringLiteral("NX"), QStringLiteral("NFX")), itensExportacaoTX2NFe(), saida);
    // The same four columns for a batch export, with the outbound invoice's key. The multiples of
    // 1000000000000 added to the ids, one more for each source, make a sort by id keep the sources
    // apart and in this order.
    const QString lote = QStringLiteral(
        "SELECT SUBSTR(X.REGISTRO_EXPORTACAO, 1, 12), NFL.CHAVE_ACESSO, X.QUANTIDADE_EXPORTADA, 2000000000000 + X.ID_ITEM_EXPORTACAO"
        " FROM %1 LEFT JOIN KAVRO_MAT.NOTA_SAIDA SL ON SL.SEQUENCIAL_NOTA_SAIDA = X.SEQUENCIAL_NOTA_SAIDA"
        " LEFT JOIN KAVRO_NFE.NOTA_FISCAL NFL ON NFL.ID_NOTA_FISCAL = SL.ID_NOTA_FISCAL WHERE %2 AND :exportacaoLoteEXP = 1")
                             .arg(itensExportacaoTX2NFe(), saida);
    // Correlated with the N of the query it is put into, so it works just where the NF-e carries
    // that alias.
    const QString pedidosVenda = QStringLiteral("SELECT S.SEQUENCIAL_PEDIDO FROM KAVRO_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL");
    // The CASE gives NULL for a purpose other than 4, and the returned orders then add nothing.
    // MIN brings the subquery to a single value if several inbound invoices share the NF-e. The
    // UNION keeps an order from counting twice when it is found both as sold and as returned.
    const QString pedidos = !comDevolucao ? pedidosVenda
                                          : pedidosVenda + QStringLiteral(" UNION ")
                                                + pedidosDevolvidosTX2NFe(QStringLiteral(
                                                    "(CASE WHEN N.FINALIDADE = 4 THEN (SELECT MIN(NE.SEQUENCIAL_NOTA_ENTRADA) FROM KAVRO_MAT.NOTA_ENTRADA NE"
                                                    " WHERE NE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) END)"));
    // in ten-thousandths: Q4 the quantity, QT the rows, the share (Q4 - Q4 % QT) / QT
    const QString containers = QStringLiteral(
        "SELECT C.NRE, C.CHAVE, ((C.Q4 - C.Q4 % C.QT) / C.QT + CASE WHEN C.RN = 1 THEN C.Q4 % C.QT ELSE 0 END) / 10000,"
        " 3000000000000 + C.ID FROM (SELECT G.NRE, G.CHAVE, G.ID, ROW_NUMBER() OVER (ORDER BY G.ID) AS RN, COUNT(*) OVER () AS QT,"
        " CAST(ROUND(G.QTD * 10000) AS BIGINT) AS Q4 FROM (SELECT H.NRE, H.CHAVE, MIN(H.ID) AS ID, MIN(H.QTD) AS QTD FROM ("
        "SELECT %1 AS NRE, %2 AS CHAVE, CN.ID_CONTAINER_NOTA_ENTRADA AS ID,"
        " CASE WHEN N.ORIGEM = 'A' THEN COALESCE(I.QUANTIDADE_EXPORTADA, I.QUANTIDADE) ELSE I.QUANTIDADE END AS QTD"
        " FROM KAVRO_NFE.ITEM_NOTA I JOIN KAVRO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL"
        " JOIN KAVRO_VEN.CONTAINER_PRODUTO CP ON CP.SEQUENCIAL_PRODUTO = I.CODIGO_PRODUTO_VENDA"
        " AND COALESCE(CP.EXPORTACAO_INDIRETA, 0) = 1 AND CP.SEQUENCIAL_PEDIDO IN (%3)"
        " JOIN KAVRO_VEN.CONTAINER_NOTA_ENTRADA CN ON CN.ID_CONTAINER_PRODUTO = CP.ID_CONTAINER_PRODUTO"
        " JOIN KAVRO_MAT.NOTA_ENTRADA NC ON NC.SEQUENCIAL_NOTA_ENTRADA = CN.SEQUENCIAL_NOTA_ENTRADA"
        " LEFT JOIN KAVRO_NFE.NOTA_FISCAL NFC ON NFC.ID_NOTA_FISCAL = NC.ID_NOTA_FISCAL WHERE I.ID_ITEM_NOTA = :id_item_nota) H"
        " WHERE H.CHAVE IS NOT NULL GROUP BY H.NRE, H.CHAVE) G) C")
                                   .arg(zerosTX2NFe(QStringLiteral("COALESCE(CP.NUMERO_RE, '')"), 12),
                                        chaveNotaEntradaTX2NFe(QStringLiteral("NC"), QStringLiteral("NFC")), pedidos);
    // Rows entered on the item itself. They are taken as recorded, key and quantity included, and
    // sorted last by the highest offset.
    const QString registradas = QStringLiteral(
        "SELECT SUBSTR(E.REGISTRO_EXPORTACAO, 1, 12), E.CHAVE_ACESSO, E.QUANTIDADE, 4000000000000 + E.ID_ITEM_NOTA_EXPORTACAO_IND"
        " FROM KAVRO_NFE.ITEM_NOTA_EXPORTACAO_INDIRETA E WHERE E.ID_ITEM_NOTA = :id_item_nota");
    // Rows from the four sources are put one after another and none are merged, so a key known to
    // two sources appears twice. In the container rows a quantity of 10 over three invoices is
    // 100000 ten-thousandths; the remainder by 3 is 1, each share is 33333, and the first row
    // takes the extra one: 3.3334, 3.3333 and 3.3333, which add up to 10 again.
    return QStringLiteral("SELECT U.NRE AS \"nRE_I53\", U.CHAVE AS \"chNFe_I54\", %1 AS \"qExport_I55\", U.ID AS \"ID_EXPORTACAO\""
                          " FROM (%2 UNION ALL %3 UNION ALL %4 UNION ALL %5) U ORDER BY U.ID")
        .arg(numeroTX2NFe(QStringLiteral("U.QTD")), indireta, lote, containers, registradas);
}

} // namespace

// Builds the texts on the first call and hands out the same object afterwards. Whatever differs
// between invoices, layouts and technical notes is bound as a parameter, which is why one set of
// texts can serve them all; a value spliced in here would be frozen for the life of the process.
const ConsultasTX2NFe& consultasTX2NFe()
{
    static const ConsultasTX2NFe consultas = [] {
        ConsultasTX2NFe c;
        // The 3.x half stands first and so gives the result its column names. Both halves are in
        // the statement at each run and the bound :layout3 silences one of them.
        c.tags = cabecalhoTX2NFe(true) + QStringLiteral(" UNION ALL ") + cabecalhoTX2NFe(false);
        // The order of this list is the order in which the references are to be run: a query
        // leaves out the keys that those before it have written.
        c.referenciadas = referenciadasTX2NFe(true);
        // the shipping state and place: the foreign-trade view's, or a manual export NF-e's own (purpose 2,
        // or purpose 1 of an "EXP" category with a shipping place); none when the containers of the
        // NF-e's order went on an invoice of a sales order of kind "FE"
        const QString manual = QStringLiteral(
            "N.ORIGEM = 'A' AND SUBSTR(N.NATUREZA_OPERACAO, 1, 1) = '7' AND (N.FINALIDADE = 2 OR (N.FINALIDADE = 1"
            " AND :categoriaEXP = 1 AND COALESCE(TRIM(N.LOCAL_EMBARQUE), '') <> ''))");
        // The view's state and place win, and the invoice's own fill in when `manual` holds. The
        // WHERE repeats that condition with the demand for a state or a place, so a manual invoice
        // with neither returns no row instead of an empty one. The first two columns are NULL on
        // purpose and keep the older pair of tags in the result beside the newer pair.
        c.exportacao = QStringLiteral(
            "SELECT NULL AS \"UFEmbarq_ZA02\", NULL AS \"xLocEmbarq_ZA03\","
            " COALESCE(X.UF_EMBARQUE, CASE WHEN %1 THEN N.UF_EMBARQUE END) AS \"UFSaidaPais_ZA02\","
            " COALESCE(X.LOCAL_EMBARQUE, CASE WHEN %1 THEN N.LOCAL_EMBARQUE END) AS \"xLocExporta_ZA03\", N.ID_NOTA_FISCAL AS \"ID_NOTA\""
            " FROM KAVRO_NFE.NOTA_FISCAL N LEFT JOIN KAVRO_NFE.VW_COMERCIO_EXTERIOR2 X ON X.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
            " WHERE N.ID_NOTA_FISCAL = :id_nota AND (X.ID_NOTA_FISCAL IS NOT NULL OR (%1 AND (N.UF_EMBARQUE IS NOT NULL"
            " OR COALESCE(TRIM(N.LOCAL_EMBARQUE), '') <> ''))) AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_SAIDA S"
            " JOIN KAVRO_VEN.CONTAINER_PRODUTO CP ON CP.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
            " JOIN KAVRO_MAT.NOTA_SAIDA SC ON SC.SEQUENCIAL_NOTA_SAIDA = CP.SEQUENCIAL_NOTA_SAIDA"
            " JOIN KAVRO_VEN.PEDIDO PC ON PC.SEQUENCIAL_PEDIDO = SC.SEQUENCIAL_PEDIDO"
            " WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL AND PC.TIPO_PEDIDO = 'FE')")
                           .arg(manual);
        // the first of: the sales order's observation (an NF-e of origin "F"), the early-slaughter map
        // of the inbound invoice's cattle settlement, the coverage value of the order's containers
        c.observacaoContribuinte = QStringLiteral(
            "SELECT O.XCAMPO AS \"xCampo_Z05\", O.XTEXTO AS \"xTexto_Z06\", O.ORDEM AS \"ORDEM\" FROM ("
            "SELECT 'Filial' AS XCAMPO, P.OBS_CONT AS XTEXTO, 1 AS ORDEM FROM KAVRO_NFE.NOTA_FISCAL N"
            " JOIN KAVRO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
            " JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
            " WHERE N.ID_NOTA_FISCAL = :id_nota AND N.ORIGEM = 'F' AND COALESCE(TRIM(P.OBS_CONT), '') <> ''"
            " UNION ALL SELECT 'Precoce_MS', A.NUMERO_MAPA_PRECOCE, 2 FROM KAVRO_MAT.NOTA_ENTRADA NE"
            " JOIN KAVRO_PEC.ACERTO_NOTA_FISCAL AN ON AN.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"
            " JOIN KAVRO_PEC.ACERTO A ON A.ID_ACERTO = AN.ID_ACERTO"
            " WHERE NE.ID_NOTA_FISCAL = :id_nota AND COALESCE(TRIM(A.NUMERO_MAPA_PRECOCE), '') <> ''"
            " UNION ALL SELECT 'ValorContainer', %1, 3 FROM (SELECT SUM(CP.VALOR_COBERTURA) AS VALOR FROM KAVRO_MAT.NOTA_SAIDA S"
            " JOIN KAVRO_VEN.CONTAINER_PRODUTO CP ON CP.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO WHERE S.ID_NOTA_FISCAL = :id_nota) VC"
            " WHERE VC.VALOR > 0) O ORDER BY O.ORDEM")
                                       .arg(decimaisSqlTX2(QStringLiteral("VC.VALOR"), 2));
        // the container product of the item's sales order: its drawback act and export registration
        c.exportacaoItem = QStringLiteral(
            "SELECT CP.DRAWBACK AS \"nDraw_I51\", CP.NUMERO_RE AS \"nRE_I53\", NULL AS \"chNFe_I54\", NULL AS \"qExport_I55\","
            " I.ID_ITEM_NOTA AS \"id_item_nota\" FROM KAVRO_NFE.ITEM_NOTA I"
            " JOIN KAVRO_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL"
            " JOIN KAVRO_VEN.CONTAINER_PRODUTO CP ON CP.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
            " AND CP.SEQUENCIAL_PRODUTO = I.CODIGO_PRODUTO_VENDA"
            " WHERE I.ID_ITEM_NOTA = :id_item_nota ORDER BY CP.ID_CONTAINER_PRODUTO");
        // The digits of the person's document decide the tag: 14 go to CNPJ_GA02 and fewer to
        // CPF_GA03. A person without a document still returns a row with both tags NULL.
        c.autorizadosXml = QStringLiteral(
            "SELECT CASE WHEN LENGTH(%1) = 14 THEN %1 END AS \"CNPJ_GA02\", CASE WHEN LENGTH(%1) < 14 THEN %1 END AS \"CPF_GA03\","
            " A.ID_NOTA_FISCAL_AUTORIZA_XML AS \"ID_AUTORIZA\" FROM KAVRO_NFE.NOTA_FISCAL_AUTORIZA_XML A"
            " JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = A.ID_ENTIDADE WHERE A.ID_NOTA_FISCAL = :id_nota"
            " ORDER BY A.ID_NOTA_FISCAL_AUTORIZA_XML")
                               .arg(digitosSqlTX2(QStringLiteral("E.CPF_CNPJ")));
        // The sort belongs to the union as a whole and uses position 1, the item number RN, so
        // items are written in the order in which they are numbered.
        c.itens = itensTX2NFe(true) + QStringLiteral(" UNION ALL ") + itensTX2NFe(false) + QStringLiteral(" ORDER BY 1");
        // The cast makes the test on VDUP numeric, and invoices whose amount is not above zero
        // bring no billing data. A blank discount becomes '0.00'. Rows are sorted by due date; the
        // instalments have their own query below.
        c.fatura = QStringLiteral(
            "SELECT F.NFAT AS \"nFat_Y03\", F.VORIG AS \"vOrig_Y04\", COALESCE(NULLIF(TRIM(F.VDESC), ''), '0.00') AS \"vDesc_Y05\","
            " F.VLIQ AS \"vLiq_Y06\", F.ID_NOTA_FISCAL AS \"ID_NOTA\" FROM KAVRO_NFE.VW_FATURA2 F"
            " WHERE F.ID_NOTA_FISCAL = :id_nota AND CAST(F.VDUP AS NUMERIC(15, 2)) > 0 ORDER BY F.DVENC, F.ID_FATURA_NOTA");
        // the view numbers the instalments above zero
        c.duplicatas = QStringLiteral(
            "SELECT D.NDUP AS \"nDup_Y08\", D.DVENC AS \"dVenc_Y09\", D.VDUP AS \"vDup_Y10\", D.ID_FATURA_NOTA AS \"ID_FATURA\""
            " FROM KAVRO_NFE.VW_FATURA2 D WHERE D.ID_NOTA_FISCAL = :id_nota AND D.NDUP IS NOT NULL ORDER BY D.NDUP");
        // Limited to inbound invoices and to declarations with a number. Intermediation type 1 has
        // no third party, so its document and state stay NULL. With :nt2023004_111 = 1 the third
        // party's document is divided by kind of person, J or missing in cnpj_I23d and F in
        // CPF_I23d1, and the state EX is suppressed; without the switch it goes to cnpj_I23d
        // whatever the kind. The AFRMM amount goes with transport route 1.
        c.declaracaoImportacao = QStringLiteral(
            "SELECT D.NUMERO_DI AS \"nDI_I19\", D.DATA_DESEMBARACO AS \"dDI_I20\","
            " D.LOCAL_DESEMBARACO AS \"xLocDesemb_I21\", D.UF_DESEMBARACO AS \"UFDesemb_I22\","
            " D.DATA_DESEMBARACO AS \"dDesemb_I23\", D.VIA_TRANSPORTE AS \"tpViaTransp_I23a\","
            " CASE WHEN D.VIA_TRANSPORTE = 1 THEN %1 END AS \"vAFRMM_I23b\", D.TIPO_INTERMEDIACAO AS \"tpIntermedio_I23c\","
            " CASE WHEN D.TIPO_INTERMEDIACAO = 1 THEN NULL WHEN :nt2023004_111 = 1 AND COALESCE(D.TIPO_PESSOA_EXPORTADOR, 'J') <> 'J'"
            " THEN NULL ELSE D.CPF_CNPJ_EXPORTADOR END AS \"cnpj_I23d\","
            " CASE WHEN D.TIPO_INTERMEDIACAO <> 1 AND :nt2023004_111 = 1 AND D.TIPO_PESSOA_EXPORTADOR = 'F' THEN D.CPF_CNPJ_EXPORTADOR"
            " END AS \"CPF_I23d1\","
            " CASE WHEN D.TIPO_INTERMEDIACAO = 1 THEN NULL WHEN :nt2023004_111 = 1 AND D.UF_TERCEIRO = 'EX' THEN NULL"
            " ELSE D.UF_TERCEIRO END AS \"ufTerceiro_I23e\", D.ID_ENTIDADE_EXPORTADOR AS \"cExportador_I24\","
            " D.ID_ITEM_NOTA_DI AS \"ID_DI\" FROM KAVRO_NFE.ITEM_NOTA_DI D"
            " JOIN KAVRO_NFE.ITEM_NOTA I ON I.ID_ITEM_NOTA = D.ID_ITEM_NOTA"
            " JOIN KAVRO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL"
            " WHERE D.ID_ITEM_NOTA = :id_item_nota AND N.TIPO_DOCUMENTO = 0 AND D.NUMERO_DI IS NOT NULL ORDER BY D.ID_ITEM_NOTA_DI")
                                     .arg(numeroTX2NFe(QStringLiteral("COALESCE(I.DESPESAS_ADUANEIRAS, 0)")));
        // nSeqAdic_I27 is counted over the additions of the whole item, in the order of their
        // numbers and then ids, because the subquery filters by item before numbering. A discount
        // of zero or NULL leaves its tag out.
        c.adicoesDI = QStringLiteral(
            "SELECT A.NUMERO_ADICAO AS \"nAdicao_I26\", A.RN AS \"nSeqAdic_I27\", A.CODIGO_FABRICANTE AS \"cFabricante_I28\","
            " CASE WHEN COALESCE(A.VALOR_DESCONTO, 0) <> 0 THEN %1 END AS \"vDescDI_I29\", I.NUMERO_DRAWBACK AS \"nDraw_I29a\","
            " A.ID_ITEM_NOTA_DI_ADICAO AS \"ID_ADICAO\""
            " FROM (SELECT X.*, ROW_NUMBER() OVER (ORDER BY X.NUMERO_ADICAO, X.ID_ITEM_NOTA_DI_ADICAO) AS RN"
            " FROM KAVRO_NFE.ITEM_NOTA_DI_ADICAO X WHERE X.ID_ITEM_NOTA = :id_item_nota) A"
            " JOIN KAVRO_NFE.ITEM_NOTA I ON I.ID_ITEM_NOTA = A.ID_ITEM_NOTA ORDER BY A.RN")
                          .arg(numeroTX2NFe(QStringLiteral("A.VALOR_DESCONTO")));
        // Needs layout 4.x, the switch :nt2019001_162 and an amount above zero. When one of them
        // fails the query returns no row, so the group is absent as a whole.
        c.creditoPresumido = QStringLiteral(
            "SELECT I.CODIGO_CREDITO_PRESUMIDO AS \"cCredPresumido_I05h\", %1 AS \"pCredPresumido_I05i\","
            " %2 AS \"vCredPresumido_I05j\", I.ID_ITEM_NOTA AS \"ID_ITEM_NOTA\" FROM KAVRO_NFE.ITEM_NOTA I"
            " WHERE I.ID_ITEM_NOTA = :id_item_nota AND I.VALOR_CREDITO_PRESUMIDO > 0 AND :layout3 = 0 AND :nt2019001_162 = 1")
                                 .arg(numeroTX2NFe(QStringLiteral("COALESCE(I.PERCENTUAL_CREDITO_PRESUMIDO, 0)")),
                                      numeroTX2NFe(QStringLiteral("COALESCE(I.VALOR_CREDITO_PRESUMIDO, 0)")));
        // With true, an item of a return also gets the containers of the orders it gives back; the
        // service set replaces this text with the narrower one.
        c.exportacaoIndireta = exportacaoIndiretaTX2NFe(true);
        // the drawback act of the item's service item, else of its order item, else the item's own
        c.drawback = QStringLiteral(
            "SELECT COALESCE(NULLIF(TRIM(S.NUMERO_DRAWNBACK), ''), NULLIF(TRIM(P.NUMERO_DRAWNBACK), ''), I.NUMERO_DRAWBACK)"
            " FROM KAVRO_NFE.ITEM_NOTA I LEFT JOIN KAVRO_MAT.ITEM_NOTA_SERVICO S ON S.SEQUENCIAL_ITEM_NOTA_SERVICO = I.SEQUENCIAL_ITEM_NOTA_SERVICO"
            " LEFT JOIN KAVRO_VEN.ITEM_PEDIDO P ON P.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO WHERE I.ID_ITEM_NOTA = :id_item_nota");
        // the producing states of the item's product: that of the outbound invoice's product item, of
        // its service item, of the inbound item's material (its first product), else the item's own
        c.origemCombustivel = QStringLiteral(
            "SELECT COALESCE(O.INDICADOR_IMPORTACAO, 0) AS \"indImport_LA19\", O.CODIGO_UF AS \"cUFOrig_LA20\","
            " %1 AS \"pOrig_LA21\", O.ID_PRODUTO_ORIGEM_COMBUSTIVEL AS \"ID_ORIGEM\" FROM KAVRO_NFE.ITEM_NOTA I"
            " LEFT JOIN KAVRO_VEN.ITEM_SAIDA_PRODUTO SP ON SP.ID_ITEM_SAIDA_PRODUTO = I.ID_ITEM_SAIDA_PRODUTO"
            " LEFT JOIN KAVRO_MAT.ITEM_NOTA_SERVICO SS ON SS.SEQUENCIAL_ITEM_NOTA_SERVICO = I.SEQUENCIAL_ITEM_NOTA_SERVICO"
            " LEFT JOIN KAVRO_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA"
            " JOIN KAVRO_VEN.PRODUTO_ORIGEM_COMBUSTIVEL O ON O.CODIGO_PRODUTO = COALESCE(SP.SEQUENCIAL_PRODUTO, SS.SEQUENCIAL_PRODUTO,"
            " (SELECT MIN(PM.SEQUENCIAL_PRODUTO) FROM KAVRO_VEN.PRODUTO PM WHERE PM.CODIGO_MATERIAL = IE.CODIGO_MATERIAL),"
            " I.CODIGO_PRODUTO_VENDA)"
            " WHERE I.ID_ITEM_NOTA = :id_item_nota ORDER BY O.ID_PRODUTO_ORIGEM_COMBUSTIVEL")
                                  .arg(numeroTX2NFe(QStringLiteral("O.PERCENTUAL_ORIGEM")));
        return c;
    }();
    return consultas;
}

// The set for the service manager's document, alike in everything except the references and the
// indirect-export rows. A new query added to the common set is inherited here without further
// work.
const ConsultasTX2NFe& consultasTX2NFeServico()
{
    static const ConsultasTX2NFe consultas = [] {
        // A copy, so the two replacements below leave the shared set untouched. The call also
        // builds the common set first if nobody has asked for it yet.
        ConsultasTX2NFe c = consultasTX2NFe();
        // With false the exclusion of written keys becomes '1 = 1', so the same key can come from
        // more than one of the nine queries.
        c.referenciadas = referenciadasTX2NFe(false);
        c.exportacaoIndireta = exportacaoIndiretaTX2NFe(false);
        return c;
    }();
    return consultas;
}

// The decimals are kept apart from the SQL, whose numbers leave unformatted. Keys must repeat the
// aliases exactly, mixed capitals included, as in pcofins_S08 or VICMSOP_N16A. The unit prices
// vUnCom_I10a and vUnTrib_I14a are in neither list; for boxes the query itself sets ten decimals.
const QHash<QString, int>& casasTX2NFe()
{
    static const QHash<QString, int> casas = [] {
        QHash<QString, int> h;
        // Two decimals for the amounts of money. pDevol_UA02 stands among them although it is a
        // percentage, so the first letter of a tag is no guide to its list.
        for (const char* t : {"vBC_W03", "vICMS_W04", "vICMSDeson_W04a", "vFCPUFDest_W04c", "vICMSUFDest_W04e", "vICMSUFRemet_W04g",
                              "vFCP_W04H", "vBCST_W05", "vST_W06", "vFCPST_W06A", "vFCPSTRet_W06B", "vICMSMono_W06c",
                              "vICMSMonoReten_W06d", "vICMSMonoRet_W06e", "vProd_W07", "vFrete_W08", "vSeg_W09", "vDesc_W10",
                              "vII_W11", "vIPI_W12", "vIPIDevol_W12a", "vPIS_W13", "vCOFINS_W14", "vOutro_W15", "vNF_W16",
                              "vTotTrib_W16a", "vServ_X12", "vBCRet_X13", "vICMSRet_X15", "vProd_I11", "vFrete_I15", "vSeg_I16",
                              "vDesc_I17", "vOutro_I17a", "pDevol_UA02", "vIPIDevol_UA04", "vBC_N15", "vICMS_N17", "vBCFCP_N17a",
                              "vFCP_N17c", "vBCST_N21", "vICMSST_N23", "vBCFCPST_N23a", "vFCPST_N23d", "vBCSTRet_N26",
                              "vICMSSTRet_N27", "vBCSTDest_N31", "vICMSSTDest_N32", "vICMSSubstituto_N26b", "vBCFCPSTRet_N27a",
                              "vFCPSTRet_N27d", "vICMSDeson_N27a", "vICMSDeson_N28a", "VICMSOP_N16A", "VICMSDIF_N16C",
                              "vICMSMono_N39", "vICMSMonoReten_N41", "vICMSMonoOP_N41a", "vICMSMonoDif_N43", "vICMSMonoRet_N45",
                              "vCredICMSSN_N30", "vBC_O10", "vIPI_O14", "vBC_P02", "vDespAdu_P03", "vII_P04", "vIOF_P05",
                              "vBC_Q07", "vPIS_Q09", "vBC_S07", "vcofins_S11", "vTotTrib_M02", "vBCUFDest_NA03",
                              "vBCFCPUfDest_NA04", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17", "vAFRMM_I23b",
                              "vDescDI_I29", "vCredPresumido_I05j"})
            h.insert(QLatin1String(t), 2);
        // Four decimals for quantities, weights and rates. The per-quantity tags vAliqProd_Q11 and
        // vAliqProd_S10 belong here too, despite the v of an amount.
        for (const char* t : {"qBCMono_W06b1", "qBCMonoReten_W06c1", "qBCMonoRet_W06d1", "pICMSRet_X14", "qVol_X27", "pesoL_X31",
                              "pesoB_X32", "qCom_I10", "qTrib_I14", "pRedBC_N14", "pICMS_N16", "pFCP_N17b", "pMVAST_N19",
                              "pRedBCST_N20", "pICMSST_N22", "pFCPST_N23b", "pST_N26a", "pFCPSTRet_N27b", "PDIF_N16B",
                              "qBCMono_N37a", "adRemICMS_N38", "qBCMonoReten_N39a", "adRemICMSReten_N40", "pRedAdRem_N47",
                              "pDif_n42", "qBCMonoRet_N43a", "adRemICMSRet_N44", "pCredSN_N29", "pIPI_O13", "pPis_Q08",
                              "qBCProd_Q10", "vAliqProd_Q11", "pcofins_S08", "qBCProd_S09", "vAliqProd_S10", "pBio_LA17",
                              "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09", "pICMSInterPart_NA11",
                              "pCredPresumido_I05i", "qExport_I55", "pOrig_LA21"})
            h.insert(QLatin1String(t), 4);
        return h;
    }();
    return casas;
}

} // namespace kavro::edoc
