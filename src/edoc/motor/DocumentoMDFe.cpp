/*
 * Builds the TX2 text of one manifest (MDF-e) from SQL whose column aliases are the tag names.
 * Small helpers compose the SQL, gruposMDFe arranges it into groups with parent and child rows,
 * and gerarTX2MDFe runs it all with one context of named values. The header is opened first
 * because it supplies the access key; the CSRT hash is made from that key, so the header may be
 * opened a second time. The groups follow, and the finished text is stored last.
 */
#include "edoc/motor/DocumentoMDFe.h"

#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/motor/DocumentoTX2.h"
#include "edoc/motor/IFiscalComponents.h"
#include "edoc/motor/NotaTecnicaEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

// Raised when the header query gives no row as well as when its row has no key.
const QString kFimChaveMDFe = QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!");

QString z(const QString& e, int n) { return zerosSqlTX2(e, n); }
// A whole number left-padded with zeros.
QString zn(const QString& e, int n) { return zerosSqlTX2(QStringLiteral("CAST(%1 AS INTEGER)").arg(e), n); }
QString num(const QString& e) { return numeroSqlTX2(e); }
QString inteiro(const QString& e) { return inteiroSqlTX2(e); }
QString dig(const QString& e) { return digitosSqlTX2(e); }
// flag("NT_2021_001") gives "CAST(:NT_2021_001 AS INTEGER) = 1". The name must be one of the
// values gerarTX2MDFe puts in the context as 1 or 0, so one SQL text serves both before and after
// a technical note takes effect.
QString flag(const char* nota) { return QStringLiteral("CAST(:%1 AS INTEGER) = 1").arg(QLatin1String(nota)); }

// One row per manifest. The inner join to PARAMETROS means that a company without parameters
// yields no header, which gerarTX2MDFe reports as a missing key; the fiscal classification is
// optional and only leaves the NCM empty.
QString sqlCabecalhoMDFe()
{
    // Each piece has its own markers, since arg() applies to its literal before the pieces are
    // joined. One arg() call takes nine texts at most, so %10 to %12 are filled by a second one.
    // Zero document counts become NULL instead of 0. The gross weight gets 0.0001 added, so a null
    // or zero weight is sent as 0.0001 and 1500 as 1500.0001. The id carries the prefix "MDFe",
    // which gerarTX2MDFe cuts off again.
    return QStringLiteral(
               "SELECT '3.00' AS \"versao_2\", 'MDFe' || M.CHAVE_ACESSO AS \"id_3\", %1 AS \"cUF_5\","
               " %2 AS \"tpAmb_6\", %3 AS \"tpEmit_7\","
               " CASE M.TIPO_TRANSPORTADOR WHEN 'ETC' THEN '1' WHEN 'TAC' THEN '2' WHEN 'CTC' THEN '3' END AS \"tpTransp_20\","
               " %4 AS \"mod_8\", M.SERIE AS \"serie_9\", %5 AS \"nMDF_10\", %6 AS \"cMDF_11\", %7 AS \"cDV_12\","
               " %8 AS \"modal_13\", CAST(:dhEmi AS VARCHAR(40)) AS \"dhEmi_14\", %9 AS \"tpEmis_15\", %10 AS \"procEmi_16\","
               " M.PROCESSO_EMISSAO_VERSAO AS \"verProc_17\", M.UF_CARREGAMENTO_INICIAL AS \"UFIni_18\","
               " M.UF_DESCARREGAMENTO_FINAL AS \"UFFim_19\", M.EMITENTE_CNPJ AS \"CNPJ_26\", M.EMITENTE_IE AS \"IE_27\","
               " M.EMITENTE_NOME AS \"xNome_28\", M.EMITENTE_FANTASIA AS \"xFant_29\", M.EMITENTE_LOGRADOURO AS \"xLgr_31\","
               " M.EMITENTE_NUMERO AS \"nro_32\", M.EMITENTE_COMPLEMENTO AS \"xCpl_33\", M.EMITENTE_BAIRRO AS \"xBairro_34\","
               " %11 AS \"cMun_35\", M.EMITENTE_MUNICIPIO_NOME AS \"xMun_36\", %12 AS \"CEP_37\", M.EMITENTE_UF AS \"UF_38\","
               " M.EMITENTE_FONE AS \"fone_39\", M.EMITENTE_EMAIL AS \"email_40\", M.PROCESSO_EMISSAO_VERSAO AS \"versaoModal_42\",")
               .arg(zn(QStringLiteral("M.EMITENTE_UF_CODIGO_IBGE"), 2), inteiro(QStringLiteral("M.TIPO_AMBIENTE")),
                    inteiro(QStringLiteral("M.TIPO_EMITENTE")), z(QStringLiteral("M.MODELO_CODIGO_DOCUMENTO"), 2),
                    inteiro(QStringLiteral("M.NUMERO_MDFE")), zn(QStringLiteral("M.ID_MDFE"), 8),
                    inteiro(QStringLiteral("M.CHAVE_ACESSO_DIGITO")), inteiro(QStringLiteral("M.MODALIDADE_TRANSPORTE")),
                    inteiro(QStringLiteral("M.FORMA_EMISSAO")))
               .arg(inteiro(QStringLiteral("M.PROCESSO_EMISSAO")), zn(QStringLiteral("M.EMITENTE_MUNICIPIO_CODIGO"), 7),
                    dig(QStringLiteral("M.EMITENTE_CEP")))
        + QStringLiteral(
               " CASE WHEN M.TOTAL_QUANTIDADE_CTE = 0 THEN NULL ELSE %1 END AS \"qCTe_69\","
               " CASE WHEN M.TOTAL_QUANTIDADE_CT = 0 THEN NULL ELSE %2 END AS \"qCT_70\","
               " CASE WHEN M.TOTAL_QUANTIDADE_NFE = 0 THEN NULL ELSE %3 END AS \"qNFe_71\","
               " CASE WHEN M.TOTAL_QUANTIDADE_NF = 0 THEN NULL ELSE %4 END AS \"qNF_72\","
               " %5 AS \"vCarga_73\", M.TOTAL_UNIDADE_MEDIDA_CARGA AS \"cUnid_74\", %6 AS \"qCarga_75\","
               " M.INFORMACAO_FISCO AS \"infAdFisco_79\", M.INFORMACAO_COMPLEMENTAR AS \"infCpl_80\", %7 AS \"tpCarga_200\","
               " M.PRODUTO_PREDOMINANTE AS \"xProd_201\", M.CEAN AS \"cEAN_202\", %8 AS \"NCM_203\", %9 AS \"CEP_204\",")
               .arg(inteiro(QStringLiteral("M.TOTAL_QUANTIDADE_CTE")), inteiro(QStringLiteral("M.TOTAL_QUANTIDADE_CT")),
                    inteiro(QStringLiteral("M.TOTAL_QUANTIDADE_NFE")), inteiro(QStringLiteral("M.TOTAL_QUANTIDADE_NF")),
                    num(QStringLiteral("M.TOTAL_VALOR_MERCADORIA_TRANSP")),
                    num(QStringLiteral("COALESCE(M.TOTAL_PESO_BRUTO_CARGA, 0) + 0.0001")), zn(QStringLiteral("M.TIPO_CARGA"), 2),
                    dig(QStringLiteral("CF.CODIGO_NCM")), dig(QStringLiteral("M.CEP_INICIAL")))
        + QStringLiteral(
               " %1 AS \"CEP_207\", P.CNPJ_RESP_TECNICO AS \"CNPJ_179\", P.CONTATO_RESP_TECNICO AS \"XCONTATO_180\","
               " P.EMAIL_RESP_TECNICO AS \"EMAIL_181\", P.FONE_RESP_TECNICO AS \"FONE_182\","
               " CASE WHEN P.ENVIA_HASH_RESP_TECNICO = 1 THEN %2 END AS \"idCSRT_183\","
               " CASE WHEN P.ENVIA_HASH_RESP_TECNICO = 1 THEN CAST(:hashCSRT AS VARCHAR(60)) END AS \"hashCSRT_184\","
               " M.ID_MDFE AS \"ID_MDFE\""
               " FROM KAVRO_FIS.V_MDFE M"
               " LEFT JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"
               " JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = M.CODIGO_EMPRESA"
               " WHERE M.ID_MDFE = :id_mdfe")
               .arg(dig(QStringLiteral("M.CEP_FINAL")), inteiro(QStringLiteral("P.ID_CSRT_RESP_TECNICO")));
}

// The owner lines of vehicle n of V_MDFE, only when it has another owner.
QString donoVeiculoMDFe(int n, const QStringList& tags)
{
    // For n = 1 this is "M.VEICULO1_", the start of the column names of that vehicle.
    const QString v = QStringLiteral("M.VEICULO%1_").arg(n);
    // A null mark counts as no other owner, and the owner columns are then NULL.
    const QString outro = QStringLiteral("COALESCE(%1OUTRO_PROPRIETARIO, 0) <> 0").arg(v);
    // tags holds seven names in a fixed order: CPF, CNPJ, RNTRC, name, IE, UF and owner type. An
    // owner of type 'F' fills the CPF column and one of type 'J' the CNPJ column. The text ends in
    // a comma, so the caller must add another column after it. The last tag needs its own arg()
    // call because the first already takes nine.
    return QStringLiteral(" CASE WHEN %1 AND %2PROPRIETARIO_TIPO = 'F' THEN %2PROPRIETARIO_CPF_CNPJ END AS \"%3\","
                          " CASE WHEN %1 AND %2PROPRIETARIO_TIPO = 'J' THEN %2PROPRIETARIO_CPF_CNPJ END AS \"%4\","
                          " CASE WHEN %1 THEN %5 END AS \"%6\", CASE WHEN %1 THEN %2PROPRIETARIO_NOME END AS \"%7\","
                          " CASE WHEN %1 THEN %2PROPRIETARIO_IE END AS \"%8\", CASE WHEN %1 THEN %2PROPRIETARIO_UF END AS \"%9\","
                          " CASE WHEN %1 THEN '2' END AS \"%10\",")
        .arg(outro, v, tags[0], tags[1], z(v + QStringLiteral("PROPRIETARIO_RNTRC"), 8), tags[2], tags[3], tags[4], tags[5])
        .arg(tags[6]);
}

// The towing vehicle is vehicle 1; a manifest without its code gives no row and so no group.
QString sqlRodoviarioMDFe()
{
    // The combination category is taken from the toll vouchers. MAX brings several vouchers down
    // to one value, as the subquery may return only one row, and the column stays NULL until NT
    // 2021.001 is in force.
    return QStringLiteral("SELECT %1 AS \"RNTRC_rodo_2\", M.VEICULO1_CODIGO AS \"cInt_rodo_5\", M.VEICULO1_PLACA AS \"placa_rodo_6\","
                          " %2 AS \"tara_rodo_7\", %3 AS \"capKG_rodo_8\", %4 AS \"capM3_rodo_9\",")
               .arg(z(QStringLiteral("M.RNTRC"), 8), inteiro(QStringLiteral("M.VEICULO1_TARA")),
                    inteiro(QStringLiteral("M.VEICULO1_CAPACIDADE_KG")), inteiro(QStringLiteral("M.VEICULO1_CAPACIDADE_M3")))
        + donoVeiculoMDFe(1, {QStringLiteral("CPF_rodo_28"), QStringLiteral("CNPJ_rodo_29"), QStringLiteral("RNTRC_rodo_11"),
                              QStringLiteral("xNome_rodo_30"), QStringLiteral("IE_rodo_31"), QStringLiteral("UF_rodo_32"),
                              QStringLiteral("tpProp_33")})
        + QStringLiteral(" M.VEICULO1_TIPO_RODADO AS \"tpRod_rodo_34\", M.VEICULO1_TIPO_CARROCERIA AS \"tpCar_rodo_35\","
                         " M.VEICULO1_UF AS \"UF_rodo_36\","
                         " CASE WHEN %1 THEN %2 END AS \"CATEGCOMBVEIC_RODO_213\", M.ID_MDFE AS \"ID_MDFE\""
                         " FROM KAVRO_FIS.V_MDFE M WHERE M.ID_MDFE = :id_mdfe AND M.VEICULO1_CODIGO IS NOT NULL")
              .arg(flag("NT_2021_001"),
                   zn(QStringLiteral("(SELECT MAX(VP.COMBINACAO_VEICULAR) FROM KAVRO_FIS.MDFE_VALE_PEDAGIO VP WHERE VP.ID_MDFE = M.ID_MDFE)"), 2));
}

// Vehicles 2 to 4 are columns of the same manifest row; this turns each filled one into a row of
// its own. With vehicles 2 and 4 filled, two rows come out, in that order.
QString sqlReboquesMDFe()
{
    QStringList partes;
    for (int n = 2; n <= 4; ++n) {
        const QString v = QStringLiteral("M.VEICULO%1_").arg(n);
        // The branches must give the same columns in the same order for UNION ALL, which holds
        // because one text builds all three. Only the prefix and the number change. ORDEM carries
        // the number n.
        partes << QStringLiteral("SELECT %1CODIGO AS \"cInt_rodo_16\", %1PLACA AS \"placa_rodo_17\", %2 AS \"tara_rodo_18\","
                                 " %3 AS \"capKG_rodo_19\", %4 AS \"capM3_rodo_20\",")
                          .arg(v, inteiro(v + QStringLiteral("TARA")), inteiro(v + QStringLiteral("CAPACIDADE_KG")),
                               inteiro(v + QStringLiteral("CAPACIDADE_M3")))
                + donoVeiculoMDFe(n, {QStringLiteral("CPF_rodo_37"), QStringLiteral("CNPJ_rodo_38"), QStringLiteral("RNTRC_rodo_22"),
                                      QStringLiteral("xNome_rodo_39"), QStringLiteral("IE_rodo_40"), QStringLiteral("UF_rodo_41"),
                                      QStringLiteral("tpProp_42")})
                + QStringLiteral(" %1TIPO_CARROCERIA AS \"tpCar_rodo_43\", %1UF AS \"UF_rodo_44\", %2 AS \"ORDEM\""
                                 " FROM KAVRO_FIS.V_MDFE M WHERE M.ID_MDFE = :id_mdfe AND %1CODIGO IS NOT NULL")
                      .arg(v)
                      .arg(n);
    }
    // The union is wrapped in an outer SELECT so that the sort covers all branches. "ORDEM" is
    // quoted as in the alias, because a quoted name is case-sensitive.
    return QStringLiteral("SELECT * FROM (") + partes.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") R ORDER BY \"ORDEM\"");
}

// A document group of an unloading town: the documents of one model kind in the town of the parent row.
QString sqlDocumentosDescargaMDFe(const QString& colunas, int modelo, const QString& juncao = {})
{
    // colunas must arrive with its own markers filled: a %1 left in it would be taken by the later
    // arg(modelo) in place of %3. The town code is bound from the parent row through the links set
    // in gruposMDFe. Without juncao the second marker simply becomes empty text.
    return QStringLiteral("SELECT %1, D.ID_MDFE_DOCUMENTO AS \"ID_MDFE_DOCUMENTO\" FROM KAVRO_FIS.MDFE_DOCUMENTO D"
                          " JOIN KAVRO_FIN.CIDADE C ON C.ID_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID %2"
                          " WHERE D.ID_MDFE = :id_mdfe AND D.MODELO_TIPO = %3 AND C.CODIGO_IBGE = :CODIGO_MUNICIPIO_IBGE"
                          " ORDER BY D.ID_MDFE_DOCUMENTO")
        .arg(colunas, juncao)
        .arg(modelo);
}

// The contracting parties only when the manifest has neither a complete CIOT nor a toll voucher.
QString sqlContratanteMDFe()
{
    // A CIOT suppresses the contracting parties only when both its registration and the CNPJ of
    // its responsible party are filled, the same test the CIOT group uses; a half-filled CIOT
    // therefore does not hide them. A toll voucher hides them whatever it contains. The contract
    // number and global value wait for NT 2022.001.
    return QStringLiteral("SELECT C.CPF_CONTRATANTE AS \"CPF_rodo_172\", C.CNPJ_CONTRATANTE AS \"CNPJ_rodo_173\","
                          " C.NOME_CONTRATANTE AS \"xNome_210\", C.ID_ESTRANGEIRO AS \"idEstrangeiro_211\","
                          " CASE WHEN %1 THEN C.NUMERO_CONTRATO END AS \"NroContrato_219\","
                          " CASE WHEN %1 THEN %2 END AS \"vContratoGlobal_220\", C.ID_MDFE_CONTRATANTE AS \"ID_MDFE_CONTRATANTE\""
                          " FROM KAVRO_FIS.MDFE_CONTRATANTE C WHERE C.ID_MDFE = :id_mdfe"
                          " AND NOT EXISTS (SELECT 1 FROM KAVRO_FIS.MDFE_CIOT CI WHERE CI.ID_MDFE = C.ID_MDFE"
                          "                 AND CI.REGISTRO_CIOT IS NOT NULL AND CI.CNPJ_RESPONSAVEL_CIOT IS NOT NULL)"
                          " AND NOT EXISTS (SELECT 1 FROM KAVRO_FIS.MDFE_VALE_PEDAGIO VP WHERE VP.ID_MDFE = C.ID_MDFE)"
                          " ORDER BY C.ID_MDFE_CONTRATANTE")
        .arg(flag("NT_2022_001"), num(QStringLiteral("C.VALOR_GLOBAL_CONTRATO")));
}

QString sqlPagamentoMDFe()
{
    // The PIX key replaces the bank data only once NT 2021.001 is in force. Before that, a stored
    // key is ignored and the bank, branch and CNPJIPEF columns are still filled.
    const QString pix = QStringLiteral("(%1 AND P.CHAVE_PIX IS NOT NULL)").arg(flag("NT_2021_001"));
    // The payer's document goes to one of three columns by entity type: 'F' to CPF, 'J' to CNPJ,
    // 'E' to the foreign id. The LEFT JOIN keeps a payment without a payer entity, with those
    // columns null. An advance is given only for payment type 1, with a missing amount as 0, and
    // the permission to anticipate it only when above zero.
    return QStringLiteral("SELECT E.NOME AS \"xnome_185\", CASE WHEN E.TIPO_ENTIDADE = 'F' THEN E.CPF_CNPJ END AS \"CPF_186\","
                          " CASE WHEN E.TIPO_ENTIDADE = 'J' THEN E.CPF_CNPJ END AS \"CNPJ_187\","
                          " CASE WHEN E.TIPO_ENTIDADE = 'E' THEN E.CPF_CNPJ END AS \"idEstrangeiro_188\", %1 AS \"vContrato_189\","
                          " CASE WHEN %2 AND P.TRANSPORTE_ALTO_DESEMPENHO = 1 THEN '1' END AS \"indAltoDesemp_214\","
                          " %3 AS \"indPag_190\", CASE WHEN %2 THEN P.CHAVE_PIX END AS \"PIX_215\","
                          " CASE WHEN %4 THEN NULL ELSE %5 END AS \"codBanco_191\","
                          " CASE WHEN %4 THEN NULL ELSE P.AGENCIA || COALESCE(P.DIGITO_AGENCIA, '') END AS \"codAgencia_192\","
                          " CASE WHEN %4 THEN NULL ELSE P.CNPJ_EPEF END AS \"CNPJIPEF_193\",")
               .arg(num(QStringLiteral("COALESCE(P.VALOR_CONTRATO, 0)")), flag("NT_2021_001"), inteiro(QStringLiteral("P.TIPO_PAGAMENTO")),
                    pix, z(QStringLiteral("P.CODIGO_BANCO"), 3))
        + QStringLiteral(" CASE WHEN %1 AND P.TIPO_PAGAMENTO = 1 THEN %2 END AS \"vAdiant_216\","
                         " CASE WHEN %3 AND P.PERMITE_ANTECIPAR_ADIANTAMENTO > 0 THEN %4 END AS \"indAntecipaAdiant_217\","
                         " CASE WHEN %3 THEN %5 END AS \"tpAntecip_218\", P.ID_MDFE_PAGAMENTO_FRETE AS \"ID_MDFE_PAGAMENTO_FRETE\""
                         " FROM KAVRO_FIS.MDFE_PAGAMENTO_FRETE P"
                         " LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_RESPONSAVEL_PAGAMENTO"
                         " WHERE P.ID_MDFE = :id_mdfe ORDER BY P.ID_MDFE_PAGAMENTO_FRETE")
              .arg(flag("NT_2021_002"), num(QStringLiteral("COALESCE(P.VALOR_ADIANTAMENTO, 0)")), flag("NT_2022_001"),
                   inteiro(QStringLiteral("P.PERMITE_ANTECIPAR_ADIANTAMENTO")),
                   inteiro(QStringLiteral("COALESCE(P.ANTECIPACAO_PARCELA, 0)")));
}

// The name is joined to both markers, so "infNFe" gives "incluirinfNFe" and "salvarinfNFe". Groups
// with upper-case markers call grupoTX2 directly.
GrupoTX2 grupoMDFe(const QString& nome, const QString& sql)
{
    return grupoTX2(sql, LinhasGrupoTX2::Todas, QStringLiteral("incluir") + nome, QStringLiteral("salvar") + nome);
}

// Lists the groups in the order they are handed to the writer, with unloading towns and insurance
// as parents of their own child groups. All queries take :id_mdfe except the endorsements, which
// bind the id of their insurance row.
std::vector<GrupoTX2> gruposMDFe()
{
    std::vector<GrupoTX2> g;
    // DISTINCT sends a town once although several loading places may lie in it. Its code is padded
    // to seven digits.
    g.push_back(grupoMDFe(QStringLiteral("infMunCarrega"),
                          QStringLiteral("SELECT DISTINCT %1 AS \"cMunCarrega_21\", SUBSTR(L.MUNICIPIO_NOME, 1, 60) AS \"xMunCarrega_22\","
                                         " L.ID_MDFE AS \"ID_MDFE\" FROM KAVRO_FIS.MDFE_LOCAL_CARREGAMENTO L WHERE L.ID_MDFE = :id_mdfe"
                                         " ORDER BY 1, 2")
                              .arg(zn(QStringLiteral("L.MUNICIPIO_CODIGO"), 7))));
    g.push_back(grupoMDFe(QStringLiteral("infPercurso"),
                          QStringLiteral("SELECT U.UF AS \"UFPer_24\", U.ID_MDFE_UF_PERCURSO AS \"ID_MDFE_UF_PERCURSO\""
                                         " FROM KAVRO_FIS.MDFE_UF_PERCURSO U WHERE U.ID_MDFE = :id_mdfe ORDER BY U.ID_MDFE_UF_PERCURSO")));
    // One row per unloading town, however many documents go there. As the grouping is by IBGE
    // code, the name needs MAX. The unpadded code is selected again under its own name for the
    // child queries to match against; documents whose town is not in CIDADE fall out through the
    // inner join.
    GrupoTX2 descarga = grupoMDFe(
        QStringLiteral("infMunDescarga"),
        QStringLiteral("SELECT %1 AS \"cMunDescarga_46\", MAX(C.DESCRICAO) AS \"xMunDescarga_47\", C.CODIGO_IBGE AS \"CODIGO_MUNICIPIO_IBGE\""
                       " FROM KAVRO_FIS.MDFE_DOCUMENTO D JOIN KAVRO_FIN.CIDADE C ON C.ID_CIDADE = D.MUNICIPIO_DESCARREGAMENTO_ID"
                       " WHERE D.ID_MDFE = :id_mdfe GROUP BY C.CODIGO_IBGE ORDER BY C.CODIGO_IBGE")
            .arg(zn(QStringLiteral("C.CODIGO_IBGE"), 7)));
    // Ties the :CODIGO_MUNICIPIO_IBGE of the child queries to the column of that name in the town
    // row.
    const std::vector<std::pair<QString, QString>> municipio{{QStringLiteral("CODIGO_MUNICIPIO_IBGE"), QStringLiteral("CODIGO_MUNICIPIO_IBGE")}};
    // Kind 1 is the CT-e. The key of the linked CT-e wins; the one kept in the document row serves
    // when no CT-e is linked, which is why the join is a LEFT JOIN.
    descarga.filhos.push_back(grupoMDFe(QStringLiteral("infCTe"),
                                        sqlDocumentosDescargaMDFe(QStringLiteral("COALESCE(CT.CHAVE_ACESSO, D.CHAVE_ACESSO) AS \"chCTe_49\""), 1,
                                                                  QStringLiteral("LEFT JOIN KAVRO_FIS.CTE CT ON CT.ID_CTE = D.ID_CTE"))));
    // Kind 2 has no electronic record to join, so number, series, date and value come from the
    // document row itself.
    descarga.filhos.push_back(grupoMDFe(
        QStringLiteral("infCT"),
        sqlDocumentosDescargaMDFe(QStringLiteral("%1 AS \"nCT_52\", D.SERIE AS \"serie_53\", D.DATA_EMISSAO AS \"dEmi_55\", %2 AS \"vCarga_56\"")
                                      .arg(inteiro(QStringLiteral("D.NUMERO_DOCUMENTO")), num(QStringLiteral("D.VALOR_TOTAL_CARGA"))),
                                  2)));
    // Kind 3 is the NF-e, with the same choice of key as the CT-e. The contingency key is sent
    // only for a note issued with form 5.
    descarga.filhos.push_back(grupoMDFe(
        QStringLiteral("infNFe"),
        sqlDocumentosDescargaMDFe(QStringLiteral("COALESCE(N.CHAVE_ACESSO, D.CHAVE_ACESSO) AS \"chNFe_58\","
                                                 " CASE WHEN N.FORMA_EMISSAO = 5 THEN N.CHAVE_ACESSO_CONTINGENCIA END AS \"SegCodBarra_59\""),
                                  3, QStringLiteral("LEFT JOIN KAVRO_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = D.ID_NOTA_FISCAL"))));
    // In kind 4 the CNPJ is the issuer's, while the UF is read from the unloading town joined as
    // C.
    descarga.filhos.push_back(grupoMDFe(
        QStringLiteral("infNF"),
        sqlDocumentosDescargaMDFe(QStringLiteral("D.EMITENTE_CNPJ AS \"CNPJ_61\", C.UF AS \"UF_62\", %1 AS \"nNF_63\", D.SERIE AS \"serie_64\","
                                                 " D.DATA_EMISSAO AS \"dEmi_65\", %2 AS \"vNF_66\", D.EMITENTE_PIN_SUFRAMA AS \"PIN_67\"")
                                      .arg(inteiro(QStringLiteral("D.NUMERO_DOCUMENTO")), num(QStringLiteral("D.VALOR_TOTAL_CARGA"))),
                                  4)));
    // All four kinds need the link, since each of their queries filters by the town of the parent
    // row.
    for (GrupoTX2& f : descarga.filhos)
        f.vinculos = municipio;
    // The move empties descarga, so its children and links must be complete before this point.
    g.push_back(std::move(descarga));
    g.push_back(grupoMDFe(QStringLiteral("lacres"), QStringLiteral("SELECT L.LACRE AS \"nLacre_77\", L.ID_MDFE_LACRE AS \"ID_MDFE_LACRE\""
                                                                   " FROM KAVRO_FIS.MDFE_LACRE L WHERE L.ID_MDFE = :id_mdfe ORDER BY L.ID_MDFE_LACRE")));
    g.push_back(grupoMDFe(QStringLiteral("Rodo"), sqlRodoviarioMDFe()));
    // Only complete CIOT rows are sent; keep this condition in step with the one in
    // sqlContratanteMDFe, which decides from it whether the contracting parties appear.
    g.push_back(grupoTX2(QStringLiteral("SELECT %1 AS \"CIOT_rodo_3\", C.CNPJ_RESPONSAVEL_CIOT AS \"CNPJ_rodo_161\", C.ID_MDFE_CIOT AS \"ID_MDFE_CIOT\""
                                        " FROM KAVRO_FIS.MDFE_CIOT C WHERE C.ID_MDFE = :id_mdfe AND C.REGISTRO_CIOT IS NOT NULL"
                                        " AND C.CNPJ_RESPONSAVEL_CIOT IS NOT NULL ORDER BY C.ID_MDFE_CIOT")
                             .arg(z(QStringLiteral("C.REGISTRO_CIOT"), 12)),
                         LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRINFCIOT"), QStringLiteral("SALVARINFCIOT")));
    g.push_back(grupoMDFe(QStringLiteral("condutor"),
                          QStringLiteral("SELECT C.NOME AS \"xNome_rodo_13\", C.CPF AS \"CPF_rodo_14\", C.ID_MDFE_MOTORISTA AS \"ID_MDFE_MOTORISTA\""
                                         " FROM KAVRO_FIS.MDFE_MOTORISTA C WHERE C.ID_MDFE = :id_mdfe ORDER BY C.ID_MDFE_MOTORISTA")));
    g.push_back(grupoMDFe(QStringLiteral("veicReboque"), sqlReboquesMDFe()));
    // The voucher type is sent only once NT 2021.001 is in force; the other columns do not depend
    // on it.
    g.push_back(grupoMDFe(QStringLiteral("disp"),
                          QStringLiteral("SELECT V.VALE_PEDAGIO_FORNECEDOR_CNPJ AS \"CNPJForn_rodo_25\", V.VALE_PEDAGIO_RESPONSAVEL_CNPJ AS \"CNPJPg_rodo_26\","
                                         " V.VALE_PEDAGIO_NUM_COMPROVANTE AS \"nCompra_rodo_27\", %1 AS \"vValePed_rodo_71\","
                                         " CASE WHEN %2 THEN V.TIPO END AS \"tpValePed_rodo_212\", V.ID_MDFE_VALE_PEDAGIO AS \"ID_MDFE_VALE_PEDAGIO\""
                                         " FROM KAVRO_FIS.MDFE_VALE_PEDAGIO V WHERE V.ID_MDFE = :id_mdfe ORDER BY V.ID_MDFE_VALE_PEDAGIO")
                              .arg(num(QStringLiteral("V.VALOR")), flag("NT_2021_001"))));
    g.push_back(grupoTX2(sqlContratanteMDFe(), LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRINFCONTRATANTE"),
                         QStringLiteral("SALVARINFCONTRATANTE")));
    // The stored codes 4 and 5 are sent as 1 and 2; other codes go out as whole numbers unchanged.
    GrupoTX2 seguro = grupoMDFe(
        QStringLiteral("seg"),
        QStringLiteral("SELECT CASE S.RESPONSAVEL_SEGURO WHEN 4 THEN '1' WHEN 5 THEN '2' ELSE %1 END AS \"respSeg_153\","
                       " S.CNPJ_RESPONSAVEL AS \"CNPJ_154\", S.NOME_SEGURADORA AS \"xSeg_156\", S.CNPJ_SEGURADORA AS \"CNPJ_157\","
                       " S.NUMERO_APOLICE AS \"nApol_158\", S.ID_MDFE_SEGURO AS \"ID_MDFE_SEGURO\""
                       " FROM KAVRO_FIS.MDFE_SEGURO S WHERE S.ID_MDFE = :id_mdfe ORDER BY S.ID_MDFE_SEGURO")
            .arg(inteiro(QStringLiteral("S.RESPONSAVEL_SEGURO"))));
    // Endorsements belong to one insurance row. The length test drops blank numbers and null ones
    // too, because a comparison with NULL is not true.
    GrupoTX2 averbacao = grupoTX2(QStringLiteral("SELECT A.NUMERO_AVERBACAO AS \"nAver_159\", A.ID_MDFE_SEGURO_AVERBACAO AS \"ID\""
                                                 " FROM KAVRO_FIS.MDFE_SEGURO_AVERBACAO A WHERE A.ID_MDFE_SEGURO = :ID_MDFE_SEGURO"
                                                 " AND LENGTH(TRIM(A.NUMERO_AVERBACAO)) > 0 ORDER BY A.ID_MDFE_SEGURO_AVERBACAO"),
                                  LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRNAVER"), QStringLiteral("SALVARNAVER"));
    // Supplies :ID_MDFE_SEGURO from the insurance row, so the parent query must keep selecting
    // that column under this alias.
    averbacao.vinculos = {{QStringLiteral("ID_MDFE_SEGURO"), QStringLiteral("ID_MDFE_SEGURO")}};
    seguro.filhos.push_back(std::move(averbacao));
    g.push_back(std::move(seguro));
    g.push_back(grupoMDFe(QStringLiteral("infPag"), sqlPagamentoMDFe()));
    // The components are a group beside infPag, not a child of it: the join through the payment
    // gathers those of all payments of the manifest, sorted by payment. Types absent from
    // V_TIPO_COMPONENTE_FRETE are left out.
    g.push_back(grupoMDFe(QStringLiteral("Comp"),
                          QStringLiteral("SELECT %1 AS \"tpComp_194\", %2 AS \"vComp_195\", SUBSTR(C.DESCRICAO, 1, 60) AS \"xComp_196\","
                                         " C.ID_MDFE_COMPONENTE_PAG_FRETE AS \"ID\" FROM KAVRO_FIS.MDFE_COMPONENTES_PAG_FRETE C"
                                         " JOIN KAVRO_FIS.MDFE_PAGAMENTO_FRETE P ON P.ID_MDFE_PAGAMENTO_FRETE = C.ID_MDFE_PAGAMENTO_FRETE"
                                         " WHERE P.ID_MDFE = :id_mdfe AND C.TIPO_COMPONENTE IN (SELECT T.CODIGO FROM KAVRO_FIS.V_TIPO_COMPONENTE_FRETE T)"
                                         " ORDER BY P.ID_MDFE_PAGAMENTO_FRETE, C.ID_MDFE_COMPONENTE_PAG_FRETE")
                              .arg(zn(QStringLiteral("C.TIPO_COMPONENTE"), 2), num(QStringLiteral("C.VALOR_COMPONENTE")))));
    // Instalments are numbered by due date, with the id deciding equal dates, so three of them go
    // out as 001, 002 and 003. The count runs over the whole manifest and does not restart at each
    // payment. Only payments of type 1 have instalments here.
    g.push_back(grupoMDFe(QStringLiteral("infPrazo"),
                          QStringLiteral("SELECT %1 AS \"nParcela_197\", X.DATA_VENCIMENTO AS \"dVenc_198\", %2 AS \"vParcela_199\", X.ID AS \"ID\""
                                         " FROM (SELECT PR.DATA_VENCIMENTO, PR.VALOR_CONTRATO, PR.ID_MDFE_PAGAMENTO_PRAZO AS ID,"
                                         "       ROW_NUMBER() OVER (ORDER BY PR.DATA_VENCIMENTO, PR.ID_MDFE_PAGAMENTO_PRAZO) AS RN"
                                         "       FROM KAVRO_FIS.MDFE_PAGAMENTO_PRAZO PR"
                                         "       JOIN KAVRO_FIS.MDFE_PAGAMENTO_FRETE P ON P.ID_MDFE_PAGAMENTO_FRETE = PR.ID_MDFE_PAGAMENTO_FRETE"
                                         "      WHERE P.ID_MDFE = :id_mdfe AND P.TIPO_PAGAMENTO = 1) X ORDER BY X.RN")
                              .arg(zn(QStringLiteral("X.RN"), 3), num(QStringLiteral("X.VALOR_CONTRATO")))));
    return g;
}

// The formatting shared by the header and all groups: dates without time and fixed decimals per
// tag. The keys must match the SQL aliases exactly, so a renamed alias loses its decimals.
AjusteTagsTX2 ajusteMDFe()
{
    AjusteTagsTX2 a;
    a.formatoData = QStringLiteral("yyyy-MM-dd");
    for (const char* c : {"vCarga_73", "vCarga_56", "vNF_66", "vValePed_rodo_71", "vContratoGlobal_220", "vContrato_189", "vAdiant_216",
                          "vComp_195", "vParcela_199"})
        a.casas.insert(QLatin1String(c), 2);
    // The weight needs four places to keep the 0.0001 added in the header query; with two, an
    // empty weight would become 0.00.
    a.casas.insert(QStringLiteral("qCarga_75"), 4);
    return a;
}

// Replaces the formatting of each group and goes down into its children, which would otherwise
// keep their own. The recursion ends at a group without children.
void ajustaGruposMDFe(std::vector<GrupoTX2>& grupos, const AjusteTagsTX2& ajuste)
{
    for (GrupoTX2& g : grupos) {
        g.ajuste = ajuste;
        ajustaGruposMDFe(g.filhos, ajuste);
    }
}

// The emission date-time with the zone of the company's state.
QString dataHoraEmissaoMDFe(double id_mdfe)
{
    db::Query q(QStringLiteral("Data_Base"));
    // The company is joined loosely, so a manifest whose company row is missing still has its date
    // read, only without a state.
    q.sql() << "SELECT M.DATA_EMISSAO, E.UF FROM KAVRO_FIS.MDFE M"
            << "  LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = M.CODIGO_EMPRESA"
            << " WHERE M.ID_MDFE = :id_mdfe";
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.open();
    // No manifest or no emission date gives an empty text, which is then bound as :dhEmi.
    if (q.eof() || q.field(0).isNull())
        return {};
    return core::formatarDataHoraFuso(q.field(0).asDateTime(), buscarFusoHorario(q.field(1).asString()));
}

} // namespace

// Returns whether the manifest exists. Both outputs are overwritten either way: an unknown id
// leaves 0 and an empty model, while a manifest without a model reports '58'.
bool buscarEmpresaModeloMDFe(double id_mdfe, double& empresa, QString& modelo)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT CODIGO_EMPRESA, COALESCE(MODELO_CODIGO_DOCUMENTO, '58') AS MODELO FROM KAVRO_FIS.MDFE WHERE ID_MDFE = :id_mdfe";
    q.paramByName("id_mdfe").setAsFloat(id_mdfe);
    q.open();
    empresa = q.eof() ? 0 : q.field(0).asFloat();
    modelo = q.eof() ? QString() : q.field(1).asString();
    return !q.eof();
}

// The same answer that gerarTX2MDFe binds as NT_2021_001, so callers and document agree on whether
// the note applies.
bool notaTecnica2021001Vigente(double id_mdfe, const QString& ambiente)
{
    return notaTecnicaVigente(QStringLiteral("2021.001"), 1.01, id_mdfe, ambiente);
}

// A failed write raises nothing and leaves the text in mdfe.MDFe untouched, so the caller cannot
// tell from this call whether the copy was stored.
void gravarTX2MDFe(const TMDFe& mdfe)
{
    try {
        db::Query q(QStringLiteral("Data_Base"));
        // Update and commit run in one block. The commit ends the transaction of the session that
        // runs it, so other pending changes of that session would be made permanent with it.
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_FIS.MDFE SET ARQUIVO_TX2 = :tx2 WHERE ID_MDFE = :id_mdfe;"
                << "  COMMIT;"
                << "END;";
        // The list is stored as one text with its lines separated by CR and LF.
        q.paramByName("tx2").setAsString(mdfe.MDFe.join(QStringLiteral("\r\n")));
        q.paramByName("id_mdfe").setAsInteger(mdfe.id_mdfe);
        q.execSql();
    } catch (...) {
        // the stored copy is for reference only
    }
}

void gerarTX2MDFe(TMDFe& mdfe, double lote, const ParametrosTX2MDFe& p)
{
    // Starts from an empty list, so a second call for the same manifest does not append to the
    // first text.
    mdfe.MDFe = QStringList();
    const double id = mdfe.id_mdfe;
    ContextoTX2 ctx{mdfe.MDFe, {}};
    ctx.valores.insert(QStringLiteral("id_mdfe"), mdfe.id_mdfe);
    // These three names are the ones flag() writes into the SQL. Each value is 1 or 0, decided for
    // this manifest and environment.
    ctx.valores.insert(QStringLiteral("NT_2021_001"), notaTecnica2021001Vigente(id, p.ambiente) ? 1 : 0);
    ctx.valores.insert(QStringLiteral("NT_2021_002"), notaTecnicaVigente(QStringLiteral("2021.002"), 1.02, id, p.ambiente) ? 1 : 0);
    ctx.valores.insert(QStringLiteral("NT_2022_001"), notaTecnicaVigente(QStringLiteral("2022.001"), 1.00, id, p.ambiente) ? 1 : 0);
    ctx.valores.insert(QStringLiteral("dhEmi"), dataHoraEmissaoMDFe(id));
    // The header query names :hashCSRT, but the hash needs the key that this very query returns.
    // An empty value stands there for the first opening.
    ctx.valores.insert(QStringLiteral("hashCSRT"), QString());
    const AjusteTagsTX2 ajuste = ajusteMDFe();

    // the header: this manifest's key first, then the hash of that key
    db::Query cab(ctx.banco);
    cab.sql() << sqlCabecalhoMDFe();
    abrirCabecalhoTX2(cab, ctx);
    // Skips the four letters "MDFe" and takes the 44 characters of the key. Without a row, or with
    // a null key, the result is empty and the check below stops before anything is written or
    // stored.
    mdfe.chave_acesso = cab.eof() ? QString() : cab.fieldByName(QStringLiteral("id_3")).asString().mid(4, 44);
    if (mdfe.chave_acesso.trimmed().isEmpty())
        throw Error(kFimChaveMDFe);
    {
        db::Query h(ctx.banco);
        h.sql() << "SELECT P.ENVIA_HASH_RESP_TECNICO FROM KAVRO_FIS.MDFE M"
                << "  JOIN KAVRO_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = M.CODIGO_EMPRESA WHERE M.ID_MDFE = :id_mdfe";
        h.paramByName("id_mdfe").setAsFloat(id);
        h.open();
        // Only companies with this setting at 1 send a hash; for the others the first opening of
        // the header is final.
        if (!h.eof() && h.field(0).asInteger() == 1) {
            // An empty CSRT is replaced by "1" before hashing.
            ctx.valores.insert(QStringLiteral("hashCSRT"), hashCSRTNFe(p.csrt.isEmpty() ? QStringLiteral("1") : p.csrt, mdfe.chave_acesso));
            // Opens the header again so that its row carries the hash; without this the
            // hashCSRT_184 column would keep the empty value bound the first time.
            abrirCabecalhoTX2(cab, ctx);
        }
    }
    // Fifteen significant digits keep a long batch number whole: 1234567 is written as such, where
    // the default six digits would give 1.23457e+06.
    mdfe.MDFe << QStringLiteral("incluirenviMDFe") << QStringLiteral("idLote=") + QString::number(lote, 'g', 15)
              << QStringLiteral("versao=3.00");
    // Reads the tags from the row cab stands on, so the query is closed only afterwards.
    adicionarTagsTX2(mdfe.MDFe, cab, ajuste);
    mdfe.MDFe << QStringLiteral("salvarenviMDFe");
    cab.close();

    std::vector<GrupoTX2> grupos = gruposMDFe();
    // Must run before the groups are written, because gruposMDFe builds them without this
    // formatting.
    ajustaGruposMDFe(grupos, ajuste);
    escreverGruposTX2(ctx, grupos);
    // Comes last, so an error in a group query leaves the stored text of the manifest as it was.
    gravarTX2MDFe(mdfe);
}

} // namespace kavro::edoc
