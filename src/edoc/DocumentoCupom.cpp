/*
 * Turns one PDV coupon into the TX2 lines of an NFC-e or an NF-e. gerarTX2Cupom reads the coupon's
 * settings once, puts the query parameters into a context built on the record's line list, and
 * writes the header, totals and item groups from the queries. Payments, printer and e-mail lines
 * follow, then SALVAR. The order of the steps is the order of the lines in the document.
 */
#include "edoc/DocumentoCupom.h"

#include "edoc/DocumentoTX2.h"
#include "edoc/GruposPagamentoTX2.h"
#include "edoc/PagamentosTX2.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

// The coupon's values that steer gerarTX2Cupom outside the group queries; they stay empty when the
// coupon has no row.
struct DadosCupomTX2 {
    QString versaoNFe, versaoNFCe, email, impressora, formaImpressao, chave;
};

// The LEFT JOINs keep the coupon's row even when its company has no parameters or its PDV is not
// registered; the columns of the absent side are then null.
DadosCupomTX2 dadosCupomTX2(const QString& banco, double id_cupom)
{
    db::Query q(banco);
    q.sql() << QStringLiteral(
        "SELECT P.VERSAO_XML, P.VERSAO_XML_NFCE, C.EMAIL, PDV.NFCE_IMPRESSORA, PDV.FORMA_IMPRESSAO, C.CHAVE_ACESSO"
        "  FROM KAVRO_PDV.CUPOM C"
        "  LEFT JOIN KAVRO_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
        "  LEFT JOIN KAVRO_PDV.PDV PDV ON PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV"
        " WHERE C.ID_CUPOM = :id_cupom");
    q.paramByName(QStringLiteral("id_cupom")).setAsFloat(id_cupom);
    q.open();
    DadosCupomTX2 d;
    if (q.isEmpty())
        return d;
    // Trimmed because gerarTX2Cupom compares the versions with the exact texts "4.00" and "3.10";
    // a padded value would match neither.
    d.versaoNFe = q.field(0).asString().trimmed();
    d.versaoNFCe = q.field(1).asString().trimmed();
    d.email = q.field(2).asString();
    d.impressora = q.field(3).asString();
    d.formaImpressao = q.field(4).asString();
    d.chave = q.field(5).asString();
    return d;
}

} // namespace

// Built on the first call and kept for the life of the program, so callers may hold the reference.
// gerarTX2Cupom falls back on these queries when its parameters bring none.
const ConsultasTX2Cupom& consultasTX2Cupom()
{
    static const ConsultasTX2Cupom consultas = [] {
        ConsultasTX2Cupom c;
        // PTIPO_ENVIO picks version, series and number for the kind of document. An 11-digit CPF
        // goes to CPF_E03 and a 14-digit value to CNPJ_E02, while '00000000000' leaves both null
        // along with the name. In environment 2 the fixed homologation text replaces the
        // customer's name.
        c.cabecalho = QStringLiteral(
            "SELECT CAST(:PTIPO_ENVIO AS VARCHAR(4)) || C.CHAVE_ACESSO AS \"ID_A03\","
            " CASE WHEN CAST(:PTIPO_ENVIO AS VARCHAR(4)) = 'NFE' THEN P.VERSAO_XML ELSE P.VERSAO_XML_NFCE END AS \"VERSAO_A02\","
            " M.CODIGO AS \"MOD_B06\","
            " CASE WHEN CAST(:PTIPO_ENVIO AS VARCHAR(4)) = 'NFCE' THEN C.SERIE ELSE C.SERIE_NFE END AS \"SERIE_B07\","
            " CASE WHEN CAST(:PTIPO_ENVIO AS VARCHAR(4)) = 'NFCE' THEN CAST(CAST(C.NUMERO_CUPOM AS INTEGER) AS VARCHAR(20)) ELSE C.NUMERO_DOCUMENTO END"
            " AS \"NNF_B08\", '1' AS \"TPNF_B11\","
            " CASE WHEN CAST(:PTIPO_ENVIO AS VARCHAR(4)) = 'NFCE' THEN '4' ELSE '1' END AS \"TPIMP_B21\","
            " C.TIPO_EMISSAO_NFCE AS \"TPEMIS_B22\", SUBSTR(C.CHAVE_ACESSO, 44, 1) AS \"CDV_B23\","
            " P.IDENTIFICACAO_AMBIENTE_NFCE AS \"TPAMB_B24\", '1' AS \"FINNFE_B25\","
            " CASE WHEN C.CPF = '00000000000' THEN NULL WHEN LENGTH(C.CPF) = 14 THEN C.CPF END AS \"CNPJ_E02\","
            " CASE WHEN C.CPF = '00000000000' THEN NULL WHEN LENGTH(C.CPF) < 14 THEN C.CPF END AS \"CPF_E03\","
            " CASE WHEN C.CPF = '00000000000' OR C.CPF IS NULL THEN NULL"
            "      WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'"
            "      ELSE CLI.RAZAO_SOCIAL END AS \"XNOME_E04\","
            " C.OBSERVACOES AS \"INFCPL_Z03\", C.ID_CUPOM AS \"ID_CUPOM\""
            " FROM KAVRO_PDV.CUPOM C"
            " LEFT JOIN KAVRO_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
            " LEFT JOIN KAVRO_PDV.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD"
            " LEFT JOIN KAVRO_PDV.CLIENTE CLI ON CLI.ID_CLIENTE = C.ID_CLIENTE"
            " WHERE C.ID_CUPOM = :P_ID_CUPOM");
        // Two units at 10.00 with a discount of 1.50 and a surcharge of 0.50 give VPROD 20.00,
        // VDESC 1.50 and VNF 19.00. COALESCE matters here: one null discount or surcharge would
        // otherwise drop that item from the VNF sum. MAX returns the coupon's id without needing a
        // GROUP BY.
        c.totais = QStringLiteral(
            "SELECT SUM(I.QUANTIDADE * I.VALOR_UNITARIO) AS \"VPROD_W07\","
            " SUM(COALESCE(I.VALOR_DESCONTO, 0) + COALESCE(I.VALOR_DESCONTO_VENDA, 0)) AS \"VDESC_W10\","
            " SUM(I.QUANTIDADE * I.VALOR_UNITARIO - COALESCE(I.VALOR_DESCONTO, 0) - COALESCE(I.VALOR_DESCONTO_VENDA, 0)"
            "     + COALESCE(I.VALOR_ACRESCIMO, 0) + COALESCE(I.VALOR_ACRESCIMO_VENDA, 0)) AS \"VNF_W16\","
            " '9' AS \"MODFRETE_X02\", MAX(C.ID_CUPOM) AS \"ID_CUPOM\""
            " FROM KAVRO_PDV.CUPOM C LEFT JOIN KAVRO_PDV.CUPOM_ITEM I ON I.ID_CUPOM = C.ID_CUPOM"
            " WHERE C.ID_CUPOM = :P_ID_CUPOM");
        c.itens = QStringLiteral(
            "SELECT I.SEQUENCIAL_INS AS \"NITEM_H02\", I.SEQUENCIAL_PRODUTO AS \"CPROD_I02\","
            " I.CODIGO_NATUREZA_OPERACAO AS \"CFOP_I08\", I.QUANTIDADE AS \"QCOM_I10\", I.VALOR_UNITARIO AS \"VUNCOM_I10A\","
            " I.ICMS_CST AS \"CSOSN_N12A\", '1' AS \"INDTOT_I17B\", I.ID_CUPOM AS \"ID_CUPOM\""
            " FROM KAVRO_PDV.CUPOM_ITEM I WHERE I.ID_CUPOM = :P_ID_CUPOM ORDER BY I.SEQUENCIAL_INS");
        c.extra = QStringLiteral("SELECT VALOR_TROCO AS \"ValorTroco\", ID_CUPOM FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM");
        return c;
    }();
    return consultas;
}

// Replaces the record's lines and key. An unknown coupon raises nothing here by itself: the key
// simply ends up empty.
void gerarTX2Cupom(double id_cupom, TNFCe& registro, TTipoEnvioNFCe tipo, const ParametrosTX2Cupom& p)
{
    const ConsultasTX2Cupom& c = p.consultas ? *p.consultas : consultasTX2Cupom();
    const bool nfe = tipo == TTipoEnvioNFCe::TeNFE;
    const DadosCupomTX2 d = dadosCupomTX2(p.banco, id_cupom);
    registro.NFCe = QStringList{QStringLiteral("INCLUIR")};
    ContextoTX2 ctx{registro.NFCe, {}, p.banco};
    // The group queries find their parameters by these names, so a renamed parameter must change
    // here and in the SQL together.
    ctx.valores.insert(QStringLiteral("P_ID_CUPOM"), id_cupom);
    ctx.valores.insert(QStringLiteral("PTIPO_ENVIO"), nfe ? QStringLiteral("NFE") : QStringLiteral("NFCE"));
    ctx.valores.insert(QStringLiteral("AMBIENTE"), p.ambiente);
    ctx.valores.insert(QStringLiteral("PVERSAO_XML"), d.versaoNFCe);

    std::vector<GrupoTX2> grupos;
    grupos.push_back(grupoTX2(c.cabecalho, LinhasGrupoTX2::Primeira));
    grupos.push_back(grupoTX2(c.totais, LinhasGrupoTX2::Primeira));
    // One INCLUIRITEM/SALVARITEM pair per item row, unlike the header and totals, which take the
    // first row and have no delimiters.
    grupos.push_back(grupoTX2(c.itens, LinhasGrupoTX2::Todas, QStringLiteral("INCLUIRITEM"), QStringLiteral("SALVARITEM")));
    escreverGruposTX2(ctx, grupos);
    // An NFC-e gets its payments whatever its version; an NF-e gets them only at exactly "4.00".
    if (!nfe || d.versaoNFe == QLatin1String("4.00"))
        incluirPagamentosCupom(registro.NFCe, id_cupom, ParametrosPagamentosTX2{p.ambiente, p.banco, p.logVermelho});
    // The printer line needs three things: an NFC-e, print form "E" and a printer set on the PDV.
    if (!nfe && d.formaImpressao == QLatin1String("E") && !d.impressora.isEmpty())
        registro.NFCe << QStringLiteral("Impressora=") + d.impressora;
    registro.NFCe << linhasEmailCupom(d.email, nfe ? TipoEnvioEmailCupom::NFe : TipoEnvioEmailCupom::NFCe);
    registro.NFCe << QStringLiteral("SALVAR");
    if (d.versaoNFe == QLatin1String("3.10"))
        escreverGrupoTX2(ctx, grupoTX2(c.extra, LinhasGrupoTX2::Primeira));
    registro.chave_acesso = d.chave;
}

} // namespace kavro::edoc
